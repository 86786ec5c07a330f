// What happens where two of the file layer's users meet on one file: two saves of a file that is not
// there yet, a read while a save writes the file over, and a move while something is saved.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "scratch_folder.h"
#include "tests/file_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using file_calls::Pause;
using files::FileCall;

using file_calls::contentOf;
using file_calls::stillNothingThere;

// A file that is not there when two saves decide: the one stopped just before it puts its new file in
// place finds the other's file there and is refused as for a changed file; the other's content stays. Never
// do both say saved while one is lost.
TEST(Files, TwoSavesOfAFileThatIsNotThereYetNeverLoseOne) {
    const scratch::Folder scratch("sw_first_saves_");
    const fs::path file = scratch.dir / "Stagewright.conf";
    Pause atRename(FileCall::rename);
    std::error_code slowError;
    bool slowSaved = false;
    std::thread slow([&] {
        slowSaved = files::atomicWrite(file.string(), "slow", &slowError, nullptr, stillNothingThere);
    });
    EXPECT_TRUE(atRename.reached());
    std::error_code quickError;
    const bool quickSaved =
        files::atomicWrite(file.string(), "quick", &quickError, nullptr, stillNothingThere);
    atRename.letGo();
    slow.join();

    EXPECT_TRUE(quickSaved) << quickError.message();
    EXPECT_FALSE(slowSaved);
    EXPECT_EQ(slowError, files::FileError::changed);
    EXPECT_EQ(contentOf(file), "quick");
    // Nothing of the refused save is left beside the file.
    EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Stagewright.conf"});

    // A file put where a save found none, by a program that asks nothing, is not replaced either.
    const fs::path other = scratch.dir / "Other.plist";
    {
        Pause late(FileCall::rename);
        std::error_code error;
        bool saved = true;
        std::thread saving([&] { saved = files::atomicWrite(other.string(), "mine", &error); });
        EXPECT_TRUE(late.reached());
        std::ofstream(other) << "theirs";
        late.letGo();
        saving.join();
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, files::FileError::changed);
        EXPECT_EQ(files::failureText(error),
                  "The file was changed by another program since it was read: it is left as it is.");
    }
    EXPECT_EQ(contentOf(other), "theirs");
    // A file that is there is replaced as ever (a Save As over a file chosen in the dialog).
    EXPECT_TRUE(files::atomicWrite(other.string(), "replaced"));
    EXPECT_EQ(contentOf(other), "replaced");
}

// A read made while another user's save writes the file over in place waits for that save and gets its
// whole content, wherever the save was stopped: before its first write, between two pieces of a large
// file rewritten with content of the same length, and before the file is cut to its new length. A read
// that waits longer than a save waits for another is told so in words, and reads nothing.
TEST(Files, AReadNeverSeesARewriteInProgress) {
    const scratch::Folder scratch("sw_read_rewrite_");
    const fs::path file = scratch.dir / "Level.plist";
    struct Case {
        const char* where;
        FileCall call;
        int nth;
        size_t newSize;
    };
    const size_t oldSize = 200 * 1024;
    const Case cases[] = {
        {"before the first write", FileCall::writeOver, 1, 150 * 1024},
        {"between two pieces", FileCall::writeOver, 2, oldSize},
        {"before the cut", FileCall::truncate, 1, 100 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string before(oldSize, 'o');
        const std::string after(c.newSize, 'n');
        ASSERT_TRUE(files::atomicWrite(file.string(), before));
        std::optional<std::string> read;
        std::error_code readError;
        {
            Pause stopped(c.call, c.nth, file_calls::rewritesInPlace());
            bool saved = false;
            std::thread saving([&] { saved = files::atomicWrite(file.string(), after); });
            EXPECT_TRUE(stopped.reached());
            file_calls::waitedWhileStopped(stopped,
                                           [&] { read = files::readWholeFile(file.string(), readError); });
            saving.join();
            EXPECT_TRUE(saved);
        }
        ASSERT_TRUE(read) << readError.message();
        EXPECT_TRUE(*read == before || *read == after)
            << "read " << read->size() << " bytes, " << std::count(read->begin(), read->end(), 'n') << " new";
        EXPECT_EQ(contentOf(file), after);
    }

    // A save that does not finish within the wait: the read gives up in words.
    ASSERT_TRUE(files::atomicWrite(file.string(), std::string(oldSize, 'o')));
    const file_calls::LockWait shortWait(std::chrono::milliseconds(100));
    Pause stopped(FileCall::writeOver, 2, file_calls::rewritesInPlace());
    std::thread saving([&] { files::atomicWrite(file.string(), std::string(oldSize, 'n')); });
    EXPECT_TRUE(stopped.reached());
    std::error_code error;
    EXPECT_FALSE(files::readWholeFile(file.string(), error));
    EXPECT_EQ(error, files::FileError::saving);
    EXPECT_EQ(files::failureText(error),
              "Another save of this file is still going on: it could not be read; try "
              "again once that save has finished.");
    // Nor are the complete new content it writes from taken for what a save that did not finish left.
    EXPECT_TRUE(files::keptCopies(file.string()).empty());
    stopped.letGo();
    saving.join();
}

// A move never replaces what is at its destination, also what came there between the look and the move,
// and a move of a file that a save is writing waits for that save: what arrives is what it wrote.
TEST(Files, AMoveNeverReplacesAndWaitsForASave) {
    const scratch::Folder scratch("sw_move_");
    const fs::path from = scratch.dir / "Level.plist";
    const fs::path to = scratch.dir / "Moved.plist";
    ASSERT_TRUE(files::atomicWrite(from.string(), "level"));

    std::ofstream(to) << "there";
    std::error_code error;
    EXPECT_FALSE(files::moveWithoutReplacing(from.string(), to.string(), error));
    EXPECT_EQ(error, files::FileError::exists);
    EXPECT_EQ(files::failureText(error), "Something is already there: it is left as it is.");
    EXPECT_EQ(contentOf(to), "there");
    EXPECT_EQ(contentOf(from), "level");
    fs::remove(to);

    // Put there by another program just before the move's own rename.
    {
        const file_calls::Faults late([&](FileCall call) {
            if (call == FileCall::rename && !fs::exists(to)) std::ofstream(to) << "came meanwhile";
            return 0;
        });
        EXPECT_FALSE(files::moveWithoutReplacing(from.string(), to.string(), error));
        EXPECT_EQ(error, files::FileError::exists);
    }
    EXPECT_EQ(contentOf(to), "came meanwhile");
    EXPECT_EQ(contentOf(from), "level");
    fs::remove(to);

    // A save of the file going on: the move waits, then moves what the save wrote, and takes the file
    // away here, within one file system and across two (where what the save wrote is copied).
    const scratch::OtherFileSystem other("sw_move_");
    ASSERT_FALSE(other.dir.empty());
    for (const fs::path& destination : {to, other.dir / "Moved.plist"}) {
        SCOPED_TRACE(destination);
        ASSERT_TRUE(files::atomicWrite(from.string(), "level"));
        Pause stopped(FileCall::rename);
        bool saved = false;
        std::thread saving([&] { saved = files::atomicWrite(from.string(), "saved meanwhile"); });
        EXPECT_TRUE(stopped.reached());
        bool moved = false;
        EXPECT_TRUE(file_calls::waitedWhileStopped(stopped, [&] {
            moved = files::moveWithoutReplacing(from.string(), destination.string(), error);
        })) << "the move did not wait for the save";
        saving.join();
        EXPECT_TRUE(saved);
        EXPECT_TRUE(moved) << error.message();
        EXPECT_EQ(contentOf(destination), "saved meanwhile");
        EXPECT_FALSE(fs::exists(fs::symlink_status(from)));
    }
}

// A move to another file system (a memory file system) makes the file whole there, with its mode and
// times, before it takes it away here, and holds the file all the while; a relative link still leads
// where it led. One that fails on the way, or finds the file changed by a program that takes no lock,
// leaves the file where it was and nothing at the destination.
TEST(Files, AMoveAcrossFileSystemsArrivesWholeOrNotAtAll) {
    const scratch::Folder here("sw_move_across_");
    const scratch::OtherFileSystem there("sw_move_across_");
    ASSERT_FALSE(there.dir.empty());
    const fs::path from = here.dir / "Level.plist";
    const fs::path to = there.dir / "Level.plist";
    const std::string content(300 * 1024, 'x');
    ASSERT_TRUE(files::atomicWrite(from.string(), content));
    ::chmod(from.c_str(), 0640);
    const timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ::utimensat(AT_FDCWD, from.c_str(), times, 0);

    std::error_code error;
    // The copy is not synced (the first sync), or its name in the folder is not (the second): nothing
    // arrives, and the file stays.
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        int syncs = 0;
        const file_calls::Faults noSync(
            [&](FileCall call) { return call == FileCall::sync && ++syncs == failing ? EIO : 0; });
        EXPECT_FALSE(files::moveWithoutReplacing(from.string(), to.string(), error));
        EXPECT_EQ(error, std::error_code(EIO, std::generic_category()));
        EXPECT_TRUE(files::listFolder(there.dir.string()).empty());
        EXPECT_EQ(contentOf(from), content);
    }

    ASSERT_TRUE(files::moveWithoutReplacing(from.string(), to.string(), error)) << error.message();
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(contentOf(to), content);
    struct stat moved {};
    ASSERT_EQ(::stat(to.c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 07777, 0640u);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(files::listFolder(there.dir.string()), std::vector<std::string>{"Level.plist"});

    // Not replaced there either.
    ASSERT_TRUE(files::atomicWrite(from.string(), "second"));
    EXPECT_FALSE(files::moveWithoutReplacing(from.string(), to.string(), error));
    EXPECT_EQ(error, files::FileError::exists);
    EXPECT_EQ(contentOf(to), content);
    EXPECT_EQ(contentOf(from), "second");

    // A relative link keeps leading to its file.
    const fs::path link = here.dir / "Link.plist";
    fs::create_symlink("Level.plist", link);
    const fs::path linkThere = there.dir / "Link.plist";
    ASSERT_TRUE(files::moveWithoutReplacing(link.string(), linkThere.string(), error)) << error.message();
    EXPECT_TRUE(fs::is_symlink(linkThere));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(contentOf(linkThere), "second");

    // A file that cannot be taken away here stays, and nothing is left there.
    const fs::path stays = there.dir / "Stays.plist";
    {
        const file_calls::Faults noRemove([](FileCall call) { return call == FileCall::remove ? EIO : 0; });
        EXPECT_FALSE(files::moveWithoutReplacing(from.string(), stays.string(), error));
    }
    EXPECT_EQ(error, std::error_code(EIO, std::generic_category()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(stays)));
    EXPECT_EQ(contentOf(from), "second");

    // The file is held while it is copied: a save begun meanwhile waits for the move, and writes only
    // once the move is done (a new file here, the one moved being gone).
    {
        const fs::path held = there.dir / "Held.plist";
        Pause copying(FileCall::read);
        bool moved = false;
        std::thread moving([&] { moved = files::moveWithoutReplacing(from.string(), held.string(), error); });
        EXPECT_TRUE(copying.reached());
        bool savedDuringTheCopy = false;
        EXPECT_TRUE(file_calls::waitedWhileStopped(copying, [&] {
            EXPECT_TRUE(files::atomicWrite(from.string(), "saved meanwhile"));
            savedDuringTheCopy = !copying.wasLetGo();
        })) << "the save did not wait for the move";
        moving.join();
        EXPECT_FALSE(savedDuringTheCopy);
        EXPECT_TRUE(moved) << error.message();
        EXPECT_EQ(contentOf(held), "second");
        EXPECT_EQ(contentOf(from), "saved meanwhile");
    }
}

// A file that a program which takes no lock changes while a move copies it to another file system, or
// replaces before the move takes it away, stays as that program left it: nothing is left at the
// destination, and the move says the file was changed.
TEST(Files, AMoveAcrossFileSystemsLeavesAFileChangedWhileItIsCopied) {
    const scratch::Folder here("sw_move_changed_");
    const scratch::OtherFileSystem there("sw_move_changed_");
    ASSERT_FALSE(there.dir.empty());
    const fs::path from = here.dir / "Level.plist";
    const fs::path to = there.dir / "Level.plist";
    const std::string content(300 * 1024, 'x');
    const auto replace = [&] {
        const fs::path other = here.dir / "Other.plist";
        std::ofstream(other) << "another program's";
        fs::rename(other, from);
    };
    const auto append = [&] { std::ofstream(from, std::ios::app) << "more"; };
    // The move's own calls: its first rename is the one the other file system refuses, its second puts
    // the copy in place.
    const struct {
        const char* what;
        FileCall at;
        int nth;
        std::function<void()> change;
        std::string left;
    } cases[] = {
        {"another file put in its place while it is copied", FileCall::read, 1, replace, "another program's"},
        {"another file put in its place once it is copied", FileCall::rename, 2, replace,
         "another program's"},
        {"written to in place while it is copied", FileCall::read, 1, append, content + "more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files::atomicWrite(from.string(), content));
        int calls = 0;
        std::error_code error;
        {
            const file_calls::Faults changing([&](FileCall call) {
                if (call == c.at && ++calls == c.nth) c.change();
                return 0;
            });
            EXPECT_FALSE(files::moveWithoutReplacing(from.string(), to.string(), error));
        }
        EXPECT_GE(calls, c.nth);
        EXPECT_EQ(error, files::FileError::changed);
        EXPECT_EQ(files::failureText(error),
                  "The file was changed by another program since it was read: it is left as it is.");
        EXPECT_TRUE(files::listFolder(there.dir.string()).empty());
        const std::string left = contentOf(from);
        EXPECT_TRUE(left == c.left) << left.size() << " bytes left, " << c.left.size() << " expected";
        EXPECT_EQ(files::listFolder(here.dir.string()), std::vector<std::string>{"Level.plist"});
    }
}

// A relative link leads from its folder: moved to another folder, on the same file system or another,
// it still leads to its file, and a save through it writes that file; moved within its folder it is
// renamed as it is.
TEST(Files, AMovedRelativeLinkLeadsWhereItLed) {
    const scratch::Folder here("sw_move_link_");
    const scratch::OtherFileSystem other("sw_move_link_");
    ASSERT_FALSE(other.dir.empty());
    const fs::path real = here.dir / "data" / "real.plist";
    const fs::path link = here.dir / "x" / "Level.plist";
    fs::create_directories(real.parent_path());
    const struct {
        const char* what;
        fs::path to;
    } cases[] = {
        {"within its folder", here.dir / "x" / "Renamed.plist"},
        {"to a folder at another depth", here.dir / "y" / "z" / "Level.plist"},
        {"to another file system", other.dir / "y" / "z" / "Level.plist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files::atomicWrite(real.string(), "real"));
        fs::create_directories(link.parent_path());
        fs::create_directories(c.to.parent_path());
        fs::create_symlink("../data/real.plist", link);
        std::error_code error;
        ASSERT_TRUE(files::moveWithoutReplacing(link.string(), c.to.string(), error)) << error.message();
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
        EXPECT_TRUE(fs::is_symlink(c.to));
        EXPECT_EQ(contentOf(c.to), "real");
        // Within its folder it is the same link.
        if (c.to.parent_path() == link.parent_path()) EXPECT_EQ(fs::read_symlink(c.to), "../data/real.plist");
        ASSERT_TRUE(files::atomicWrite(c.to.string(), "saved through the link", &error)) << error.message();
        EXPECT_EQ(contentOf(real), "saved through the link");
        EXPECT_TRUE(fs::is_symlink(c.to));
        EXPECT_EQ(files::listFolder(c.to.parent_path().string()),
                  std::vector<std::string>{c.to.filename().string()});
        EXPECT_EQ(files::listFolder(real.parent_path().string()), std::vector<std::string>{"real.plist"});
        fs::remove(c.to);
    }

    // Another link put in its place while the new one is made stays, and nothing is left at the
    // destination.
    fs::create_symlink("../data/real.plist", link);
    const fs::path to = here.dir / "y" / "z" / "Level.plist";
    std::error_code error;
    {
        std::atomic<bool> replaced{false};
        const file_calls::Faults replacing([&](FileCall call) {
            if (call == FileCall::create && !replaced.exchange(true)) {
                fs::create_symlink("real.plist", here.dir / "x" / "Other.plist");
                fs::rename(here.dir / "x" / "Other.plist", link);
            }
            return 0;
        });
        EXPECT_FALSE(files::moveWithoutReplacing(link.string(), to.string(), error));
    }
    EXPECT_EQ(error, files::FileError::changed);
    EXPECT_EQ(fs::read_symlink(link), "real.plist");
    EXPECT_TRUE(files::listFolder(to.parent_path().string()).empty());
}
