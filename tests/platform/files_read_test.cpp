// What openForReading, the one way every file is opened to be read, opens: a regular file, through links,
// and nothing else. A pipe, a socket or a device node (and a link to one) is refused at once, saying so,
// and a folder or nothing there each with its own error; readFile and the Qt readers' files answer alike.

#include "platform/foundation/files.h"
#include "platform/foundation/qtfiles.h"
#include "platform/foundation/uuid.h"
#include "scratch_folder.h"
#include "tests/pipes.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <system_error>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Scratch : scratch::Folder {
    Scratch() : Folder("sw_reads_") {}
};

using scratch::makeSocket;

} // namespace

// A pipe or a device node put in a file's place between the look at it and its open, as another
// program may at any moment, is refused all the same, in each way a file is opened to be read, and
// nothing waits: what was opened decides (opened without waiting, and its kind asked of the descriptor).
// The device has the null device's numbers: read, it would give an empty file.
TEST(Files, WhatIsPutInAFilesPlaceBetweenTheLookAndTheOpenIsRefused) {
    const Scratch scratch;
    const std::error_code refused = files::FileError::notRegular;
    const struct {
        const char* name;
        std::function<bool(const fs::path&)> make;
    } kinds[] = {
        {"a pipe", [](const fs::path& at) { return pipes::make(at.string()); }},
        {"a device node",
         [](const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }},
    };
    // Each way a file is opened to be read: the error it gives, and whether it gave anything.
    const struct {
        const char* name;
        std::function<bool(const std::string& path, std::error_code& error)> read;
    } readers[] = {
        {"openForReading",
         [](const std::string& path, std::error_code& error) {
             const int fd = files::openForReading(path, error);
             if (fd >= 0) ::close(fd);
             return fd >= 0;
         }},
        {"readFile", [](const std::string& path,
                        std::error_code& error) { return files::readFile(path, error).has_value(); }},
        {"fileForReading",
         [](const std::string& path, std::error_code& error) {
             return bool(files::fileForReading(QString::fromStdString(path), error));
         }},
        {"fileBytes",
         [](const std::string& path, std::error_code& error) {
             return files::fileBytes(QString::fromStdString(path), error).has_value();
         }},
    };
    std::vector<std::string> notMade;
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const auto& kind = kinds[i];
        const fs::path at = scratch.dir / (std::to_string(i) + ".plist");
        const auto make = [&kind](const std::string& path) { return kind.make(path); };
        // Only what the machine cannot make is skipped; asked before the reads, not from their swaps.
        if (!pipes::canMake(make, (scratch.dir / "probe").string())) {
            notMade.push_back(kind.name);
            continue;
        }
        pipes::SwapAtTheLook swap(at.string(), make);
        for (const auto& reader : readers) {
            SCOPED_TRACE(std::string(kind.name) + ", " + reader.name);
            swap.reset();
            std::error_code error;
            bool given = true;
            EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {at.string()}, [&] {
                given = reader.read(at.string(), error);
            })) << "the read waited";
            EXPECT_TRUE(swap.put()) << "no swap: the read did not look at the file before it opened it";
            EXPECT_EQ(error, refused);
            EXPECT_FALSE(given);
        }
    }
    if (!notMade.empty())
        GTEST_SKIP() << "the user running the test may not make " << notMade.front() << " here";
}

// The decision is made on what was opened, not on what the path names afterwards: a pipe or a device put
// in a file's place between the look and the open, and a regular file put back before the decision, is
// still refused.
TEST(Files, WhatWasOpenedDecidesNotWhatThePathNamesAfterwards) {
    const Scratch scratch;
    const struct {
        const char* name;
        std::function<bool(const std::string&)> make;
    } kinds[] = {
        {"a pipe", [](const std::string& at) { return pipes::make(at); }},
        {"a device node",
         [](const std::string& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }},
    };
    std::vector<std::string> notMade;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Only what the machine cannot make is skipped; asked before the read, not from its swap.
        if (!pipes::canMake(kind.make, (scratch.dir / "probe").string())) {
            notMade.push_back(kind.name);
            continue;
        }
        const std::string at = (scratch.dir / "Level.plist").string();
        pipes::SwapAtTheLook swap(at, kind.make);
        int putBack = 0;
        const files::BetweenLookAndOpen previous =
            files::setBetweenOpenAndDecision([&](const std::string& path) {
                if (path != at || putBack++ > 0) return;
                ::unlink(at.c_str());
                EXPECT_TRUE(files::atomicWrite(at, "level"));
            });
        std::error_code error;
        std::optional<std::string> read;
        EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {at}, [&] { read = files::readFile(at, error); }))
            << "the read waited";
        files::setBetweenOpenAndDecision(previous);
        EXPECT_TRUE(swap.put()) << "no swap: the read did not look at the file before it opened it";
        EXPECT_EQ(putBack, 1);
        EXPECT_EQ(error, files::FileError::notRegular);
        EXPECT_EQ(read, std::nullopt);
        // The regular file now there is read as such.
        EXPECT_EQ(files::readFile(at), "level");
    }
    if (!notMade.empty())
        GTEST_SKIP() << "the user running the test may not make " << notMade.front() << " here";
}

TEST(Files, OnlyARegularFileIsOpenedForReadingAndNothingWaits) {
    const Scratch scratch;
    const std::string notRegular =
        "The file is not a regular file (a device, a pipe or a socket): it is left as it is.";
    const std::error_code none, missing = std::make_error_code(std::errc::no_such_file_or_directory),
                                folder = std::make_error_code(std::errc::is_a_directory),
                                refused = files::FileError::notRegular;
    const struct {
        const char* name;
        std::function<bool(const fs::path&)> make; // false: the user running the test may not make it
        std::error_code error;                     // none: opened, and read as "level"
    } rows[] = {
        {"a regular file", [](const fs::path& at) { return files::atomicWrite(at.string(), "level"); }, none},
        {"nothing", [](const fs::path&) { return true; }, missing},
        {"a folder", [](const fs::path& at) { return files::createDirectory(at.string()); }, folder},
        {"a pipe", [](const fs::path& at) { return pipes::make(at.string()); }, refused},
        {"a socket", makeSocket, refused},
        // The null device's numbers: harmless should anything ever open it.
        {"a device node",
         [](const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; },
         refused},
    };
    std::vector<std::string> notMade;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        const fs::path at = scratch.dir / (std::to_string(i) + ".plist");
        if (!row.make(at)) {
            notMade.push_back(row.name);
            continue;
        }
        const fs::path link = scratch.dir / (std::to_string(i) + " link.plist");
        fs::create_symlink(at.filename(), link);
        for (const fs::path& path : {at, link}) {
            SCOPED_TRACE(std::string(row.name) + (path == link ? ", through a link" : ""));
            const std::vector<std::string> released = {at.string()};
            std::error_code error, readError, qtError, bytesError;
            int fd = -1;
            std::optional<std::string> read;
            std::unique_ptr<QFile> file;
            std::optional<QByteArray> bytes;
            const QString name = QString::fromStdString(path.string());
            EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, released, [&] {
                fd = files::openForReading(path.string(), error);
                read = files::readFile(path.string(), readError);
                file = files::fileForReading(name, qtError);
                bytes = files::fileBytes(name, bytesError);
            })) << "a read waited";
            EXPECT_EQ(error, row.error);
            EXPECT_EQ(readError, row.error);
            EXPECT_EQ(qtError, row.error);
            EXPECT_EQ(bytesError, row.error);
            if (row.error == refused) {
                EXPECT_EQ(files::failureText(error), notRegular);
                EXPECT_EQ(files::refusalToRead(path.string()), refused);
            }
            if (row.error) {
                EXPECT_EQ(fd, -1);
                EXPECT_EQ(read, std::nullopt);
                EXPECT_FALSE(file);
                EXPECT_EQ(bytes, std::nullopt);
                continue;
            }
            ASSERT_GE(fd, 0);
            char got[16] = {};
            EXPECT_EQ(::read(fd, got, sizeof got), 5) << "reads as usual";
            EXPECT_EQ(std::string(got), "level");
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "left as an ordinary open leaves it";
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
            EXPECT_EQ(read, "level");
            ASSERT_TRUE(file);
            EXPECT_EQ(file->readAll(), "level");
            EXPECT_EQ(bytes, QByteArray("level"));
        }
    }
    if (!notMade.empty())
        GTEST_SKIP() << "the user running the test may not make " << notMade.front() << " here";
}
