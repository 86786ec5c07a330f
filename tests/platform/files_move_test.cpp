// Move To as the file layer does it (moveWithoutReplacing): the last look before the source goes, a
// file system that can only link, relative links that move to another folder, and a link that another
// program points elsewhere while the move waits for a save.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "scratch_folder.h"
#include "tests/file_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using file_calls::contentOf;
using files::FileCall;

namespace {

// Writes `bytes` over the start of the file in place, as a program that takes no lock does.
void writeInPlace(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    ::close(fd);
}

} // namespace

// A program that takes no lock writes the level while a move to another file system copies it, syncs
// the copy, puts it in place or syncs its folder: whether it appends or rewrites bytes of the same size,
// the move says the file was changed, nothing is left at the destination, and the level keeps the change.
TEST(Moves, ASourceWrittenAfterItWasCopiedStaysWithTheChange) {
    const scratch::Folder here("sw_move_last_look_");
    const scratch::OtherFileSystem there("sw_move_last_look_");
    ASSERT_FALSE(there.dir.empty());
    const fs::path from = here.dir / "Level.plist";
    const fs::path to = there.dir / "Level.plist";
    const std::string content(64 * 1024, 'x');
    const std::string rewritten = "y" + content.substr(1);
    const struct Change {
        const char* what;
        std::function<void()> make;
        std::string left;
    } changes[] = {
        {"a byte appended", [&] { std::ofstream(from, std::ios::app) << "z"; }, content + "z"},
        {"the same size rewritten", [&] { writeInPlace(from, "y"); }, rewritten},
    };
    // The calls of a move across: the copy is read, synced (the first sync), put in place (the second
    // rename: the first is the one the other file system refuses), and its folder synced (the second sync).
    const struct {
        const char* when;
        FileCall at;
        int nth;
    } moments[] = {
        {"while it is copied", FileCall::read, 1},
        {"at the copy's sync", FileCall::sync, 1},
        {"at the copy's rename", FileCall::rename, 2},
        {"at the folder's sync", FileCall::sync, 2},
    };
    for (const auto& moment : moments) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + " " + moment.when);
            ASSERT_TRUE(files::atomicWrite(from.string(), content));
            // Times well in the past, so that a write within the system's clock tick still changes them.
            const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), past, 0), 0);
            int calls = 0;
            std::error_code error;
            {
                const file_calls::Faults changing([&](FileCall call) {
                    if (call == moment.at && ++calls == moment.nth) change.make();
                    return 0;
                });
                EXPECT_FALSE(files::moveWithoutReplacing(from.string(), to.string(), error));
            }
            EXPECT_GE(calls, moment.nth);
            EXPECT_EQ(error, files::FileError::changed);
            EXPECT_TRUE(files::listFolder(there.dir.string()).empty());
            EXPECT_EQ(contentOf(from), change.left);
        }
    }
    // Unchanged, it moves.
    ASSERT_TRUE(files::atomicWrite(from.string(), content));
    std::error_code error;
    EXPECT_TRUE(files::moveWithoutReplacing(from.string(), to.string(), error)) << error.message();
    EXPECT_EQ(contentOf(to), content);
    EXPECT_FALSE(fs::exists(from));
}

// Where the file system can only link, a level whose old name will not go keeps it: the new name goes
// again and the move fails with the system's error, within a folder and into another.
TEST(Moves, OnAFileSystemThatOnlyLinksAnOldNameThatWillNotGoFailsTheMove) {
    const scratch::Folder scratch("sw_move_links_");
    const fs::path from = scratch.dir / "Level.plist";
    fs::create_directory(scratch.dir / "Other");
    for (const fs::path& to : {scratch.dir / "Moved.plist", scratch.dir / "Other" / "Level.plist"}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(files::atomicWrite(from.string(), "level"));
        std::error_code error;
        {
            const file_calls::Faults linksOnly([](FileCall call) {
                return call == FileCall::renameExclusive ? EINVAL : call == FileCall::remove ? EIO : 0;
            });
            EXPECT_FALSE(files::moveWithoutReplacing(from.string(), to.string(), error));
        }
        EXPECT_EQ(error, std::error_code(EIO, std::generic_category()));
        EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
        EXPECT_EQ(contentOf(from), "level");
        struct stat info {};
        ASSERT_EQ(::stat(from.c_str(), &info), 0);
        EXPECT_EQ(info.st_nlink, 1u);
        // Where the old name goes, it moves.
        {
            const file_calls::Faults linksOnly(
                [](FileCall call) { return call == FileCall::renameExclusive ? EINVAL : 0; });
            EXPECT_TRUE(files::moveWithoutReplacing(from.string(), to.string(), error)) << error.message();
        }
        EXPECT_EQ(contentOf(to), "level");
        EXPECT_FALSE(fs::exists(from));
        fs::remove(to);
    }
}

// A relative link moved to another folder leads to its file from its new folder, never through the one
// it left: that folder may go once it is empty. Deeper, shallower, into a folder reached through a link,
// and to another file system (where it leads by the absolute real path).
TEST(Moves, AMovedRelativeLinkLeadsFromItsNewFolder) {
    const scratch::Folder scratch("sw_move_relative_");
    const fs::path root = fs::canonical(scratch.dir);
    fs::create_directories(root / "data");
    ASSERT_TRUE(files::atomicWrite((root / "data" / "real.plist").string(), "real"));
    fs::create_directories(root / "levels");
    fs::create_directory_symlink("levels", root / "alias");
    const scratch::OtherFileSystem there("sw_move_relative_");
    ASSERT_FALSE(there.dir.empty());
    const struct {
        const char* what;
        fs::path to;
        fs::path leads;
    } cases[] = {
        {"shallower", root / "levels" / "Link.plist", "../data/real.plist"},
        {"deeper", root / "deep" / "a" / "b" / "Link.plist", "../../../data/real.plist"},
        {"through a linked folder", root / "alias" / "Link.plist", "../data/real.plist"},
        {"to another file system", there.dir / "Link.plist", root / "data" / "real.plist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path left = root / "levels" / "x";
        fs::create_directories(left);
        fs::create_directories(c.to.parent_path());
        const fs::path link = left / "Link.plist";
        fs::create_symlink("../../data/real.plist", link);
        std::error_code error;
        ASSERT_TRUE(files::moveWithoutReplacing(link.string(), c.to.string(), error)) << error.message();
        EXPECT_EQ(fs::read_symlink(c.to), c.leads);
        // The folder it left goes; the link still leads to its file, and a save through it writes that one.
        fs::remove(left);
        EXPECT_EQ(contentOf(c.to), "real");
        ASSERT_TRUE(files::atomicWrite(c.to.string(), "saved", &error)) << files::failureText(error);
        EXPECT_EQ(contentOf(root / "data" / "real.plist"), "saved");
        ASSERT_TRUE(files::atomicWrite((root / "data" / "real.plist").string(), "real"));
        fs::remove(c.to);
    }
    // A save through a link whose file's folder is missing names that folder.
    const fs::path dangling = root / "Dangling.plist";
    fs::create_symlink("gone/real.plist", dangling);
    std::error_code error;
    EXPECT_FALSE(files::atomicWrite(dangling.string(), "x", &error));
    EXPECT_EQ(files::failureText(error, {}, dangling.string()),
              "The folder \"" + (root / "gone").string() + "\" does not exist.");
    EXPECT_EQ(files::failureText(error), "The folder does not exist.");
}

// A link that another program points elsewhere while the move waits for a save of the file it led to is
// left as that program left it: the move says the file was changed and makes nothing.
TEST(Moves, ALinkPointedElsewhereWhileTheMoveWaitsStays) {
    const scratch::Folder scratch("sw_move_repointed_");
    const fs::path real = scratch.dir / "real.plist";
    const fs::path other = scratch.dir / "other.plist";
    ASSERT_TRUE(files::atomicWrite(real.string(), "real"));
    ASSERT_TRUE(files::atomicWrite(other.string(), "other"));
    const fs::path link = scratch.dir / "Link.plist";
    fs::create_symlink("real.plist", link);
    const fs::path to = scratch.dir / "Moved.plist";
    file_calls::OtherSave saving(real);
    file_calls::WaitSeen waits;
    std::atomic<bool> done{false};
    bool moved = true;
    std::error_code error;
    std::thread moving([&] {
        moved = files::moveWithoutReplacing(link.string(), to.string(), error);
        done = true;
        waits.wake();
    });
    EXPECT_TRUE(waits.waitOr(done)) << "the move did not wait for the save";
    const fs::path repointed = scratch.dir / "Repointed";
    fs::create_symlink("other.plist", repointed);
    fs::rename(repointed, link);
    saving.letGo();
    moving.join();
    EXPECT_FALSE(moved);
    EXPECT_EQ(error, files::FileError::changed);
    EXPECT_EQ(fs::read_symlink(link), "other.plist");
    EXPECT_FALSE(fs::exists(fs::symlink_status(to)));
}
