// What a save that waits for another save of its file tells while it waits (the wait notice, which the
// editor shows as a sign that it is busy).

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "scratch_folder.h"
#include "tests/file_calls.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using file_calls::OtherSave;

// The notices told while it lives, each with the path; `atBegin` runs when a wait begins.
class Notices {
public:
    explicit Notices(std::function<void()> atBegin = nullptr)
        : previous_(files::setSaveWaitNotice([this, atBegin](const std::string& path, bool waiting) {
              told.emplace_back(path, waiting);
              if (waiting && atBegin) atBegin();
          })) {}
    ~Notices() { files::setSaveWaitNotice(std::move(previous_)); }
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;
    std::vector<std::pair<std::string, bool>> told;

private:
    files::SaveWaitNotice previous_;
};

} // namespace

// A save that finds another save holding its file tells that it waits, once, naming the file it waits
// for (for a link, the file the link leads to), before it waits, and that the wait ended once it is
// over: whether the other save lets go within the wait (the save then writes) or not (it gives up). A
// save that does not wait tells nothing.
TEST(Files, ASaveTellsWhileItWaitsForAnother) {
    const scratch::Folder scratch("sw_wait_");
    const fs::path file = scratch.dir / "Level.plist";
    const fs::path link = scratch.dir / "Link.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    fs::create_symlink("Level.plist", link);
    const std::vector<std::pair<std::string, bool>> wait = {{file.string(), true}, {file.string(), false}};
    {
        const Notices notices;
        EXPECT_TRUE(files::atomicWrite(file.string(), "mine"));
        EXPECT_TRUE(notices.told.empty());
    }
    for (const fs::path& target : {file, link}) {
        SCOPED_TRACE(target.filename().string());
        {
            // Let go of as soon as the save tells that it waits (the usual wait, which this never nears).
            OtherSave other(file);
            const Notices notices([&other] { other.letGo(); });
            std::error_code error;
            EXPECT_TRUE(files::atomicWrite(target.string(), "new", &error)) << files::failureText(error);
            EXPECT_EQ(notices.told, wait);
        }
        {
            const std::chrono::milliseconds before = files::setSaveLockWait(std::chrono::milliseconds(200));
            const OtherSave other(file);
            const Notices notices;
            std::error_code error;
            EXPECT_FALSE(files::atomicWrite(target.string(), "given up", &error));
            files::setSaveLockWait(before);
            EXPECT_EQ(error, files::FileError::busy);
            EXPECT_EQ(notices.told, wait);
        }
        EXPECT_EQ(files::readFile(file.string()), "new");
    }
}
