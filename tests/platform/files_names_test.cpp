// The sweep of what cut-short writes left: its last look under its own hold, and how often a save reads
// its folder for it (at a file's first save in a run, and again after a write there left something behind).

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "scratch_folder.h"
#include "tests/file_calls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using file_calls::contentOf;
using files::FileCall;

namespace {

// The temporaries beside `file` that writes of it left.
std::vector<std::string> temporariesOf(const fs::path& file) {
    std::vector<std::string> found;
    const std::string prefix = "." + file.filename().string() + ".tmp";
    for (const std::string& name : files::listFolder(file.parent_path().string()))
        if (name.starts_with(prefix)) found.push_back(name);
    return found;
}

// A save of `file` killed (SIGKILL) as it was about to put its new file in place, in a process of its own.
void killedSave(const fs::path& file) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::setFileCallFault([](FileCall call) {
            if (call == FileCall::rename) ::raise(SIGKILL);
            return 0;
        });
        files::atomicWrite(file.string(), "cut short");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// A save as the level and list writers make it.
void save(const fs::path& file, const std::string& content) {
    ASSERT_TRUE(files::atomicWrite(file.string(), content));
    files::takeAwayAbandonedWritesOnce(file.string());
}

} // namespace

// A leftover that another file takes the place of between the sweep's lock and its last look stays: the
// sweep takes away only what it holds.
TEST(Sweep, TakesAwayOnlyWhatItHolds) {
    const scratch::Folder scratch("sw_sweep_look_");
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "level"));
    const fs::path leftover = scratch.dir / ".Level.plist.tmp42";
    std::ofstream(leftover) << "abandoned";
    const files::BetweenLookAndOpen previous = files::setBetweenOpenAndDecision([&](const std::string& at) {
        if (at != leftover.string()) return;
        const fs::path theirs = scratch.dir / "theirs";
        std::ofstream(theirs) << "theirs";
        fs::rename(theirs, leftover);
    });
    files::takeAwayAbandonedWrites(file.string());
    files::setBetweenOpenAndDecision(previous);
    EXPECT_EQ(contentOf(leftover), "theirs");
}

// What a killed save left goes at the next run's first save beside it; within a run a save reads its
// folder once, and again only after a write there left something of its own behind.
TEST(Sweep, AKilledSavesTemporaryGoesAtTheNextRunsSave) {
    const scratch::Folder scratch("sw_sweep_runs_");
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "level"));
    killedSave(file);
    ASSERT_EQ(temporariesOf(file).size(), 1u);
    // This process has saved nothing in the folder yet: its first save there is a new run's.
    save(file, "first");
    EXPECT_TRUE(temporariesOf(file).empty());

    // Killed again within this run: the folder is not read again at every save.
    killedSave(file);
    save(file, "second");
    EXPECT_EQ(temporariesOf(file).size(), 1u);
    // The next run's first save takes it away.
    files::forgetTidiedFiles();
    save(file, "third");
    EXPECT_TRUE(temporariesOf(file).empty());
    EXPECT_EQ(contentOf(file), "third");

    // Another file's first save in the run reads the folder for its own leftovers, though the folder was
    // read for this one's.
    const fs::path other = scratch.dir / "Other.plist";
    ASSERT_TRUE(files::atomicWrite(other.string(), "other"));
    killedSave(other);
    ASSERT_EQ(temporariesOf(other).size(), 1u);
    save(other, "other saved");
    EXPECT_TRUE(temporariesOf(other).empty());

    // A write that left a name of its own behind (a second name it could not take away, where the
    // system only links) has the next save read the folder again.
    {
        const file_calls::Faults linksOnly([](FileCall call) {
            return call == FileCall::renameExclusive ? EINVAL : call == FileCall::remove ? EIO : 0;
        });
        fs::remove(file);
        ASSERT_TRUE(files::atomicWrite(file.string(), "linked"));
    }
    EXPECT_EQ(temporariesOf(file).size(), 1u);
    save(file, "fourth");
    EXPECT_TRUE(temporariesOf(file).empty());
    EXPECT_EQ(contentOf(file), "fourth");
}
