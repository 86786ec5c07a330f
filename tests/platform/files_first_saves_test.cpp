// A new file put where nothing may be replaced, on every kind of file system: one that renames without
// replacing, one that can only link, and one that has neither. And the readers, the copies' look and the
// tidying of what cut-short writes left, each beside a save that is going on.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "scratch_folder.h"
#include "tests/file_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using file_calls::contentOf;
using file_calls::Pause;
using file_calls::stillNothingThere;
using file_calls::WaitSeen;
using files::FileCall;

namespace {

// The ways a file system offers to put a new file where nothing may be replaced, as a fault on the calls
// makes the ones before each refuse.
struct Way {
    const char* name;
    files::FileCallFault refuses;
    // The calls at which a save is stopped (which, nth), each in a round of its own.
    std::vector<std::pair<FileCall, int>> stops;
};

std::vector<Way> ways() {
    return {
        {"a rename that replaces nothing", {}, {{FileCall::rename, 1}, {FileCall::renameExclusive, 1}}},
        {"links only",
         [](FileCall call) { return call == FileCall::renameExclusive ? EINVAL : 0; },
         {{FileCall::rename, 1}, {FileCall::link, 1}}},
        {"neither a rename that replaces nothing nor links",
         [](FileCall call) {
             return call == FileCall::renameExclusive ? EINVAL : call == FileCall::link ? EPERM : 0;
         },
         // Before the name is made (the second create: the first is the new content's), once it is
         // made and before it is held, and at the rename over it.
         {{FileCall::rename, 1}, {FileCall::create, 2}, {FileCall::lock, 1}}},
    };
}

} // namespace

// Two first saves of one file at once, one of them stopped at each step of putting its file in place:
// exactly one says saved, the file holds what it wrote, the other is refused as for a changed file, and
// nothing is left beside the file. Whatever the file system offers.
TEST(FirstSaves, NeverBothSaySavedWhateverTheFileSystemOffers) {
    for (const Way& way : ways()) {
        for (const auto& [call, nth] : way.stops) {
            SCOPED_TRACE(std::string(way.name) + ", stopped at call " + std::to_string(int(call)) + " #" +
                         std::to_string(nth));
            const scratch::Folder scratch("sw_first_ways_");
            const fs::path file = scratch.dir / "Level.plist";
            std::error_code slowError, quickError;
            bool slowSaved = false, quickSaved = false;
            {
                Pause stopped(call, nth, way.refuses);
                std::thread slow([&] {
                    slowSaved =
                        files::atomicWrite(file.string(), "slow", &slowError, nullptr, stillNothingThere);
                });
                EXPECT_TRUE(stopped.reached());
                quickSaved =
                    files::atomicWrite(file.string(), "quick", &quickError, nullptr, stillNothingThere);
                stopped.letGo();
                slow.join();
            }
            EXPECT_NE(slowSaved, quickSaved)
                << "slow: " << slowError.message() << "; quick: " << quickError.message();
            EXPECT_EQ(slowSaved ? quickError : slowError, files::FileError::changed);
            EXPECT_EQ(contentOf(file), slowSaved ? "slow" : "quick");
            EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
        }
    }
}

// A file put there by a program that asks nothing, between a save's look and its putting its own file in
// place, stays; so does a folder, which is told as one. On every way.
TEST(FirstSaves, WhatAnotherProgramPutThereStays) {
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.name);
        const scratch::Folder scratch("sw_first_other_");
        const fs::path file = scratch.dir / "Level.plist";
        const fs::path folder = scratch.dir / "Folder.plist";
        for (const bool asFolder : {false, true}) {
            const fs::path& at = asFolder ? folder : file;
            const file_calls::Faults meanwhile([&](FileCall call) {
                if (call == FileCall::rename && !fs::exists(at)) {
                    if (asFolder)
                        fs::create_directory(at);
                    else
                        std::ofstream(at) << "theirs";
                }
                return way.refuses ? way.refuses(call) : 0;
            });
            std::error_code error;
            EXPECT_FALSE(files::atomicWrite(at.string(), "mine", &error));
            EXPECT_EQ(error, asFolder ? std::error_code(EISDIR, std::generic_category())
                                      : std::error_code(files::FileError::changed));
        }
        // Where the name is made first: one put in its place before the new file goes there stays too.
        if (way.stops.back().first == FileCall::lock) {
            const fs::path made = scratch.dir / "Made.plist";
            const fs::path theirs = scratch.dir / "theirs";
            const file_calls::Faults meanwhile([&](FileCall call) {
                if (call == FileCall::lock && fs::exists(made) && fs::file_size(made) == 0) {
                    std::ofstream(theirs) << "theirs";
                    fs::rename(theirs, made);
                }
                return way.refuses(call);
            });
            std::error_code error;
            EXPECT_FALSE(files::atomicWrite(made.string(), "mine", &error));
            EXPECT_EQ(error, files::FileError::changed);
            EXPECT_EQ(contentOf(made), "theirs");
            fs::remove(made);
        }
        EXPECT_EQ(contentOf(file), "theirs");
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_EQ(files::listFolder(scratch.dir.string()),
                  (std::vector<std::string>{"Folder.plist", "Level.plist"}));
    }
}

// Where a file system can only link, a new file's old name that will not go once at first is taken away
// all the same; one that will not go at all is left as a second name of the file, which the next tidying
// takes away, leaving the file as it is.
TEST(FirstSaves, ALinkedFileKeepsNoSecondName) {
    const scratch::Folder scratch("sw_first_link_");
    const fs::path file = scratch.dir / "Level.plist";
    const auto linksOnly = [](int removals) {
        auto failed = std::make_shared<int>(0);
        return [failed, removals](FileCall call) {
            if (call == FileCall::renameExclusive) return EINVAL;
            if (call == FileCall::remove && (*failed)++ < removals) return EIO;
            return 0;
        };
    };
    {
        const file_calls::Faults once(linksOnly(1));
        ASSERT_TRUE(files::atomicWrite(file.string(), "first"));
    }
    EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
    fs::remove(file);
    {
        const file_calls::Faults always(linksOnly(1000));
        ASSERT_TRUE(files::atomicWrite(file.string(), "second"));
    }
    EXPECT_EQ(contentOf(file), "second");
    EXPECT_EQ(files::listFolder(scratch.dir.string()).size(), 2u);
    files::takeAwayAbandonedWrites(file.string());
    EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
    EXPECT_EQ(contentOf(file), "second");
}

// Readers share the file: one reading it holds nobody else who reads it. A reader that waited for a save
// that replaced the file reads what that save put in place, not the file it found.
TEST(Files, ReadersShareAFileAndFollowAReplacingSave) {
    const scratch::Folder scratch("sw_readers_");
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "before"));
    {
        // Another reader holds the file as readers do.
        const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
        WaitSeen waits;
        std::error_code error;
        EXPECT_EQ(files::readWholeFile(file.string(), error).value_or("<none>"), "before") << error.message();
        EXPECT_FALSE(waits.seen()) << "a reader waited for another reader";
        ::close(other);
    }

    // A save that replaces the file, stopped after it took hold of it and before it renames its new file.
    Pause stopped(FileCall::rename);
    bool saved = false;
    std::thread saving([&] { saved = files::atomicWrite(file.string(), "after"); });
    ASSERT_TRUE(stopped.reached());
    std::optional<std::string> read;
    std::error_code error;
    EXPECT_TRUE(file_calls::waitedWhileStopped(stopped, [&] {
        read = files::readWholeFile(file.string(), error);
    })) << "the reader did not wait for the save";
    saving.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(read.value_or("<none>"), "after") << error.message();
}

// The copies a failed open names: none while the file's path names another file than the one locked
// (a save put a new one in its place and another save holds that, writing it over from its own copy).
TEST(Files, KeptCopiesNameNoCopyOfASaveThatHoldsANewFile) {
    const scratch::Folder scratch("sw_copies_new_");
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    const fs::path running = scratch.dir / files::keptCopyName("Level.plist", "123");
    int holding = -1;
    const files::BetweenLookAndOpen previous = files::setBetweenOpenAndDecision([&](const std::string& at) {
        if (at != file.string() || holding >= 0) return;
        const fs::path fresh = scratch.dir / "fresh";
        std::ofstream(fresh) << "new";
        fs::rename(fresh, file);
        holding = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ::flock(holding, LOCK_EX | LOCK_NB);
        std::ofstream(running) << "being written";
    });
    const std::vector<files::KeptCopy> copies = files::keptCopies(file.string());
    files::setBetweenOpenAndDecision(previous);
    ASSERT_GE(holding, 0) << "keptCopies opened nothing";
    ::close(holding);
    EXPECT_TRUE(copies.empty()) << "named " << copies.front().path;
    // Once nobody holds the file, the copy is named.
    EXPECT_EQ(files::keptCopyOf(file.string()).value_or(""), running.string());
}

// The tidying of what cut-short writes left takes only regular files so named whose writer is gone: not a
// link so named (nor what it leads to), not one a write going on holds, also between that write's close
// of it and its rename.
TEST(Files, TidyingTakesOnlyWhatAbandonedWritesLeft) {
    const scratch::Folder scratch("sw_tidy_");
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "level"));
    const fs::path abandoned = scratch.dir / ".Level.plist.tmp111";
    const fs::path held = scratch.dir / ".Level.plist.tmp222";
    const fs::path link = scratch.dir / ".Level.plist.tmp333";
    const fs::path aimed = scratch.dir / "Aimed.txt";
    const fs::path unlike = scratch.dir / ".Level.plist.tmpx";
    for (const fs::path& made : {abandoned, held, aimed, unlike})
        std::ofstream(made) << "x";
    fs::create_symlink("Aimed.txt", link);
    const int holding = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holding, LOCK_EX | LOCK_NB), 0);
    files::takeAwayAbandonedWrites(file.string());
    ::close(holding);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(aimed), "x");
    EXPECT_TRUE(fs::exists(unlike));
    fs::remove(held);
    fs::remove(link);
    fs::remove(unlike);
    fs::remove(aimed);

    // Another process's tidying comes while a write stands between the close of its new file and the
    // rename: the write still puts its file in place.
    {
        const file_calls::Faults tidying([&](FileCall call) {
            if (call == FileCall::rename) files::takeAwayAbandonedWrites(file.string());
            return 0;
        });
        std::error_code error;
        EXPECT_TRUE(files::atomicWrite(file.string(), "written", &error)) << error.message();
    }
    EXPECT_EQ(contentOf(file), "written");
    EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
}

// A move to another file system copies the file under a temporary name beside its destination: a save
// there that tidies what cut-short writes left, while the copy is being made, leaves it to the move.
TEST(Files, TidyingLeavesTheCopyOfAMoveGoingOn) {
    const scratch::Folder here("sw_tidy_move_");
    const scratch::OtherFileSystem there("sw_tidy_move_");
    ASSERT_FALSE(there.dir.empty());
    const fs::path from = here.dir / "Level.plist";
    const fs::path to = there.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(from.string(), "level"));
    // Asked at the rename that puts the copy in place, after the copy's checked close.
    const file_calls::Faults tidying([&](FileCall call) {
        if (call == FileCall::rename) files::takeAwayAbandonedWrites(to.string());
        return 0;
    });
    std::error_code error;
    EXPECT_TRUE(files::moveWithoutReplacing(from.string(), to.string(), error)) << error.message();
    EXPECT_EQ(contentOf(to), "level");
    EXPECT_FALSE(fs::exists(from));
}

namespace {

// A file system that neither renames without replacing nor links: a first save makes a placeholder.
int noRenameNorLinks(FileCall call) {
    return call == FileCall::renameExclusive ? EINVAL : call == FileCall::link ? EPERM : 0;
}

} // namespace

// Where the system can neither rename without replacing nor link, the placeholder a first save makes
// first is never read as the file: made but not yet held, and held before the rename over it, a reader
// is refused as for a save going on, a whole-file reader waits and then reads the whole new content, the
// copies' look names nothing, and another save waits for it and gives up once its wait is over.
TEST(FirstSaves, APlaceholderIsNeverReadAsTheFile) {
    // Made and not yet held (the first lock), and held with the rename over it to come (the second
    // rename: the first is the save's own call that asks for the ways).
    for (const auto& [call, nth] : {std::pair{FileCall::lock, 1}, std::pair{FileCall::rename, 2}}) {
        SCOPED_TRACE(std::to_string(int(call)) + " #" + std::to_string(nth));
        const scratch::Folder scratch("sw_placeholder_read_");
        const fs::path file = scratch.dir / "Level.plist";
        Pause stopped(call, nth, noRenameNorLinks);
        bool saved = false;
        std::thread saving([&] { saved = files::atomicWrite(file.string(), "whole"); });
        ASSERT_TRUE(stopped.reached());
        std::error_code error;
        EXPECT_FALSE(files::readFile(file.string(), error));
        EXPECT_EQ(error, files::FileError::saving);
        EXPECT_TRUE(files::keptCopies(file.string()).empty());
        if (call == FileCall::rename) {
            // Held: another save waits for it, and gives up untouched once its wait is over.
            const file_calls::LockWait briefly(std::chrono::milliseconds(200));
            std::error_code otherError;
            EXPECT_FALSE(files::atomicWrite(file.string(), "other", &otherError, nullptr, stillNothingThere));
            EXPECT_EQ(otherError, files::FileError::busy);
        }
        std::optional<std::string> read;
        EXPECT_TRUE(file_calls::waitedWhileStopped(stopped, [&] {
            read = files::readWholeFile(file.string(), error);
        })) << "the reader did not wait for the placeholder";
        saving.join();
        EXPECT_TRUE(saved);
        EXPECT_EQ(read.value_or("<none>"), "whole") << error.message();
        EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
    }
}

// Each refusal of a way leads to the next, and only those: a rename that replaces nothing refused with
// EINVAL or ENOSYS links; a link refused with EPERM, EOPNOTSUPP, ENOSYS or EMLINK makes a placeholder;
// any other error fails the save, which leaves nothing.
TEST(FirstSaves, EachRefusalLeadsToTheNextWay) {
    const struct {
        int renameRefused;
        int linkRefused;
        bool links;
        bool placeholder;
        int fails;
    } rows[] = {
        {EINVAL, 0, true, false, 0},         {ENOSYS, 0, true, false, 0},     {EINVAL, EPERM, true, true, 0},
        {EINVAL, EOPNOTSUPP, true, true, 0}, {ENOSYS, ENOSYS, true, true, 0}, {EINVAL, EMLINK, true, true, 0},
        {EIO, 0, false, false, EIO},         {EINVAL, EIO, true, false, EIO},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.renameRefused) + ", " + std::to_string(row.linkRefused));
        const scratch::Folder scratch("sw_first_errnos_");
        const fs::path file = scratch.dir / "Level.plist";
        int links = 0, creates = 0;
        std::error_code error;
        bool saved = false;
        {
            const file_calls::Faults refusing([&](FileCall call) {
                if (call == FileCall::renameExclusive) return row.renameRefused;
                if (call == FileCall::link) return ++links, row.linkRefused;
                if (call == FileCall::create) ++creates;
                return 0;
            });
            saved = files::atomicWrite(file.string(), "saved", &error);
        }
        EXPECT_EQ(links > 0, row.links);
        // The new content's file is the first create; a placeholder the second.
        EXPECT_EQ(creates > 1, row.placeholder);
        EXPECT_EQ(saved, row.fails == 0) << error.message();
        if (row.fails) {
            EXPECT_EQ(error, std::error_code(row.fails, std::generic_category()));
            EXPECT_TRUE(files::listFolder(scratch.dir.string()).empty());
        } else {
            EXPECT_EQ(contentOf(file), "saved");
            EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
        }
    }
}

// A placeholder held past a first save's wait by another (a save that found it first) is left to its
// holder: the first save gives up within its wait, neither taking it away nor renaming over it, and no
// reader reads it. Once its holder lets go, the next save replaces it.
TEST(FirstSaves, APlaceholderHeldByAnotherIsLeftToIt) {
    const scratch::Folder scratch("sw_placeholder_held_");
    const fs::path file = scratch.dir / "Level.plist";
    const file_calls::LockWait briefly(std::chrono::milliseconds(200));
    int holder = -1;
    std::error_code error;
    {
        const file_calls::Faults takenFirst([&](FileCall call) {
            if (call == FileCall::lock && holder < 0) {
                holder = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
                EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
            }
            return noRenameNorLinks(call);
        });
        EXPECT_FALSE(files::atomicWrite(file.string(), "mine", &error));
    }
    ASSERT_GE(holder, 0) << "no placeholder was made";
    EXPECT_EQ(error, files::FileError::changed);
    struct stat held {
    }, there{};
    ASSERT_EQ(::fstat(holder, &held), 0);
    ASSERT_EQ(::lstat(file.c_str(), &there), 0) << "the placeholder was taken away from its holder";
    EXPECT_TRUE(held.st_dev == there.st_dev && held.st_ino == there.st_ino) << "renamed over";
    EXPECT_EQ(there.st_size, 0);
    std::error_code readError;
    EXPECT_FALSE(files::readWholeFile(file.string(), readError));
    EXPECT_EQ(readError, files::FileError::saving);
    ::close(holder);
    {
        const file_calls::Faults ways(noRenameNorLinks);
        EXPECT_TRUE(files::atomicWrite(file.string(), "next", &error, nullptr, stillNothingThere))
            << error.message();
    }
    EXPECT_EQ(contentOf(file), "next");
    EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
}

// A look at the placeholder that fails once it is held, and a rename over it that fails, are told as
// themselves, and the placeholder goes: nothing is left at the file's name or beside it.
TEST(FirstSaves, APlaceholderGoesWhenItsSaveFails) {
    for (const FileCall failing : {FileCall::stat, FileCall::rename}) {
        SCOPED_TRACE(int(failing));
        const scratch::Folder scratch("sw_placeholder_fails_");
        const fs::path file = scratch.dir / "Level.plist";
        bool held = false;
        std::error_code error;
        {
            const file_calls::Faults faults([&](FileCall call) {
                if (call == FileCall::lock) held = true;
                if (held && call == failing) return EIO;
                return noRenameNorLinks(call);
            });
            EXPECT_FALSE(files::atomicWrite(file.string(), "x", &error));
        }
        EXPECT_TRUE(held);
        EXPECT_EQ(error, std::error_code(EIO, std::generic_category()));
        EXPECT_TRUE(files::listFolder(scratch.dir.string()).empty());
    }
}

// What a killed first save left: its placeholder at the file's name, and one at a kept copy's name (a
// rewrite in place killed while it named its complete copy). Neither is read as content; the next save
// replaces the first, the tidying takes the second away. An empty file that is no placeholder reads as
// the empty file it is.
TEST(FirstSaves, APlaceholderAKilledSaveLeftIsNeverRead) {
    const scratch::Folder scratch("sw_placeholder_left_");
    const fs::path file = scratch.dir / "Level.plist";
    const auto placeholder = [](const fs::path& at) {
        const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0200);
        ASSERT_GE(fd, 0);
        ::close(fd);
    };
    placeholder(file);
    std::error_code error;
    EXPECT_FALSE(files::readFile(file.string(), error));
    EXPECT_EQ(error, files::FileError::saving);
    {
        const file_calls::LockWait briefly(std::chrono::milliseconds(100));
        EXPECT_FALSE(files::readWholeFile(file.string(), error));
        EXPECT_EQ(error, files::FileError::saving);
    }
    EXPECT_TRUE(files::atomicWrite(file.string(), "saved", &error, nullptr, stillNothingThere))
        << error.message();
    EXPECT_EQ(contentOf(file), "saved");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(
        info.st_mode & 0777, 0644u & ~[] {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            return mask;
        }());

    const fs::path copy = scratch.dir / files::keptCopyName("Level.plist", "123");
    placeholder(copy);
    EXPECT_TRUE(files::keptCopies(file.string()).empty());
    files::takeAwayAbandonedWrites(file.string());
    EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});

    for (const mode_t mode : {0644u, 0600u}) {
        const fs::path empty = scratch.dir / ("Empty" + std::to_string(mode));
        const int fd = ::open(empty.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(files::readFile(empty.string()).value_or("<none>"), "");
    }
}
