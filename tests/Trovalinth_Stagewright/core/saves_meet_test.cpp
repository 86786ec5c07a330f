// Two editors on one workspace, where their reads and saves meet: a level or a list opened while another
// user's save writes it over in place, and two saves of a level whose file was removed while it was open.

#include "model_fixture.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "scratch_folder.h"
#include "tests/file_calls.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace stagewright;
using file_calls::Pause;
using platform::files::FileCall;
using stagewright::testing::ModelTest;

namespace {

// Lets the save stopped by `pause` go as soon as anyone starts to wait for it, for as long as it lives.
class LetGoWhenWaitedFor {
public:
    explicit LetGoWhenWaitedFor(Pause& pause)
        : previous_(platform::files::setSaveWaitNotice([this, &pause](const std::string&, bool waiting) {
              if (!waiting) return;
              waited = true;
              pause.letGo();
          })) {}
    ~LetGoWhenWaitedFor() { platform::files::setSaveWaitNotice(std::move(previous_)); }
    LetGoWhenWaitedFor(const LetGoWhenWaitedFor&) = delete;
    LetGoWhenWaitedFor& operator=(const LetGoWhenWaitedFor&) = delete;
    std::atomic<bool> waited{false};

private:
    platform::files::SaveWaitNotice previous_;
};

class SavesMeetTest : public ModelTest {
protected:
    std::string level() {
        const std::string file = path("Level.plist");
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/records/level_full.plist");
        EXPECT_TRUE(bytes);
        EXPECT_TRUE(platform::files::atomicWrite(file, bytes.value_or("")));
        return file;
    }
    // The level file with the first level's font colour set to `marker`, padded with a comment to `size`
    // bytes where given, so that two versions may have one length.
    static std::string withFontColor(const std::string& file, const std::string& marker, size_t size = 0) {
        auto decoded = decodeRecord<SceneConfig>(platform::files::readFile(file).value_or(""));
        EXPECT_TRUE(decoded.ok());
        SceneConfig config = decoded.ok() ? *decoded : SceneConfig();
        if (config.levels && !config.levels->empty()) config.levels->front().settings.fontColor = marker;
        const auto bytes = encodeRecordXML(config);
        std::string text = bytes ? std::string(bytes->view()) : std::string();
        if (size > text.size() + 7) text += "<!--" + std::string(size - text.size() - 7, ' ') + "-->";
        return text;
    }
    static std::string fontColorOf(const std::string& file) {
        auto decoded = decodeRecord<SceneConfig>(platform::files::readFile(file).value_or(""));
        if (!decoded.ok() || !decoded->levels || decoded->levels->empty()) return "";
        return decoded->levels->front().settings.fontColor.value_or("");
    }
    static std::string fontColorShown(SceneSettings& settings) {
        const projectTabPtr tab = settings.selectedProjectTab();
        if (!tab || tab->levelConfig().empty()) return "";
        return tab->levelConfig().front().settings.fontColor.value_or("");
    }
};

} // namespace

// A level opened while another user's save writes it over in place (stopped before its first write,
// between two pieces of a file over 64 KiB, and before the cut) waits for that save and opens what it
// wrote; never a mix, never a message that names the copy that save writes from. An open that waits
// longer than the bound says so in words.
TEST_F(SavesMeetTest, ALevelOpenedDuringARewriteGetsOneWholeVersion) {
    const std::string file = level();
    const std::string big = withFontColor(file, "#000000", 200 * 1024);
    struct Case {
        const char* where;
        FileCall call;
        int nth;
        size_t newSize; // 0: the length of the old file
    } cases[] = {
        {"before the first write", FileCall::writeOver, 1, 0},
        {"between two pieces", FileCall::writeOver, 2, 0},
        {"before the cut", FileCall::truncate, 1, 100 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(platform::files::atomicWrite(file, big));
        const std::string next = withFontColor(file, "#123456", c.newSize ? c.newSize : big.size());
        Pause stopped(c.call, c.nth, file_calls::rewritesInPlace());
        std::thread saving([&] { EXPECT_TRUE(platform::files::atomicWrite(file, next)); });
        EXPECT_TRUE(stopped.reached());
        SceneSettings settings;
        OpenLevelResult opened;
        {
            const LetGoWhenWaitedFor letGo(stopped);
            opened = settings.openLevel(file);
            EXPECT_TRUE(letGo.waited);
        }
        stopped.letGo();
        saving.join();
        ASSERT_TRUE(opened.opened) << opened.message;
        EXPECT_EQ(fontColorShown(settings), "#123456");
    }

    // A save that does not finish in time: the open says so, and names no copy.
    ASSERT_TRUE(platform::files::atomicWrite(file, big));
    const file_calls::LockWait shortWait(std::chrono::milliseconds(100));
    Pause stopped(FileCall::writeOver, 2, file_calls::rewritesInPlace());
    std::thread saving(
        [&] { platform::files::atomicWrite(file, withFontColor(file, "#654321", big.size())); });
    EXPECT_TRUE(stopped.reached());
    SceneSettings settings;
    const OpenLevelResult opened = settings.openLevel(file);
    stopped.letGo();
    saving.join();
    EXPECT_FALSE(opened.opened);
    EXPECT_EQ(opened.message,
              "The level file \"" + file + "\" could not be opened: \"" + file +
                  "\" could not be read: Another save of this file is still going on: it could "
                  "not be read; try again once that save has finished.");
}

// A workspace list read while another user's save (a physics Apply) writes it over in place gets one
// whole version, and the list is not held as unread; past the bound the words say why.
TEST_F(SavesMeetTest, AListReadDuringARewriteGetsOneWholeVersion) {
    const std::string workspace = path("SampleWorkspace/");
    ASSERT_TRUE(copySampleWorkspace(workspace).ok());
    const std::string list = workspace + "Assets/ObstacleList.plist";
    const std::string before = platform::files::readFile(list).value_or("");
    ASSERT_FALSE(before.empty());
    // Two versions of one length past 64 KiB, told apart by a comment after the list.
    std::string failure;
    const std::string padded = before + "<!--" + std::string(100 * 1024, 'a') + "-->";
    const std::string next = before + "<!--" + std::string(100 * 1024, 'b') + "-->";
    for (const auto& [call, nth] : {std::pair{FileCall::writeOver, 2}, std::pair{FileCall::truncate, 1}}) {
        ASSERT_TRUE(platform::files::atomicWrite(list, padded));
        forgetWorkspaceLists();
        Pause stopped(call, nth, file_calls::rewritesInPlace());
        std::thread saving([&] { EXPECT_TRUE(platform::files::atomicWrite(list, next)); });
        EXPECT_TRUE(stopped.reached());
        failure.clear();
        trovalinth::Configuration read;
        {
            const LetGoWhenWaitedFor letGo(stopped);
            read = readWorkspaceList(list, trovalinth::configType::obstacles, failure);
            EXPECT_TRUE(letGo.waited);
        }
        stopped.letGo();
        saving.join();
        EXPECT_EQ(failure, "");
        EXPECT_FALSE(refusalToWriteList(list, trovalinth::configType::obstacles));
    }

    ASSERT_TRUE(platform::files::atomicWrite(list, padded));
    forgetWorkspaceLists();
    const file_calls::LockWait shortWait(std::chrono::milliseconds(100));
    Pause stopped(FileCall::writeOver, 2, file_calls::rewritesInPlace());
    std::thread saving([&] { platform::files::atomicWrite(list, next); });
    EXPECT_TRUE(stopped.reached());
    failure.clear();
    readWorkspaceList(list, trovalinth::configType::obstacles, failure);
    stopped.letGo();
    saving.join();
    EXPECT_EQ(failure,
              "Another save of this file is still going on: it could not be read; try again once that "
              "save has finished.");
}

// Two editors with one level open, its file removed meanwhile, both saving: the one that comes second
// finds the other's new file and is asked (changed on disk), whichever of them was slowed at the last
// step; never do both say saved while the file holds one.
TEST_F(SavesMeetTest, TwoSavesOfALevelWhoseFileWasRemovedNeverBothSaySaved) {
    const std::string file = level();
    SceneSettings first, second;
    ASSERT_TRUE(first.openLevel(file).opened);
    ASSERT_TRUE(second.openLevel(file).opened);
    std::filesystem::remove(file);
    const size_t levels = first.selectedProjectTab()->levelConfig().size();
    // The first adds one level, the second two.
    first.addNewLevel();
    first.selectedProjectTab()->setIsProjectDirty(true);
    second.addNewLevel();
    second.addNewLevel();
    second.selectedProjectTab()->setIsProjectDirty(true);

    SaveResult slow, quick;
    {
        Pause atRename(FileCall::rename);
        std::thread saving([&] { slow = first.saveLevel(std::nullopt); });
        EXPECT_TRUE(atRename.reached());
        quick = second.saveLevel(std::nullopt);
        atRename.letGo();
        saving.join();
    }
    EXPECT_TRUE(quick.saved);
    EXPECT_FALSE(slow.saved);
    EXPECT_TRUE(slow.changedOnDisk);
    const auto decoded = decodeRecord<SceneConfig>(platform::files::readFile(file).value_or(""));
    ASSERT_TRUE(decoded.ok() && decoded->levels);
    EXPECT_EQ(decoded->levels->size(), levels + 2);
    EXPECT_TRUE(first.selectedProjectTab()->isProjectDirty());
}

// A save of a level nobody changed reads the file once, under its hold; the look before costs no read and
// leaves a change of the same size to the decision under the hold. What cannot be read there is told as
// what it is, not as another program's change.
TEST_F(SavesMeetTest, ASaveReadsItsFileOnceAndTellsAReadFailureAsItself) {
    const std::string file = level();
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    settings.addNewLevel();
    settings.selectedProjectTab()->setIsProjectDirty(true);
    std::vector<std::string> reads;
    platform::files::BetweenLookAndOpen previous =
        platform::files::setBetweenLookAndOpen([&](const std::string& read) { reads.push_back(read); });
    EXPECT_TRUE(settings.saveLevel(std::nullopt).saved);
    platform::files::setBetweenLookAndOpen(std::move(previous));
    EXPECT_EQ(reads, std::vector<std::string>{file});

    // The decision under the hold, and the look before it.
    const std::string bytes = platform::files::readFile(file).value_or("");
    const FileStamp stamp = stampOf(bytes);
    std::string sameSize = bytes;
    sameSize[sameSize.size() / 2] ^= 1;
    const std::string folder = path("Folder.plist");
    std::filesystem::create_directory(folder);
    const std::string gone = path("Gone.plist");
    const std::string other = path("Other.plist");
    const std::string loop = path("Loop.plist");
    std::filesystem::create_symlink("Loop.plist", loop);
    const std::error_code changed = platform::files::FileError::changed;
    const std::error_code isFolder(EISDIR, std::generic_category());
    const std::error_code looping(ELOOP, std::generic_category());
    const std::error_code notRegular = platform::files::FileError::notRegular;
    const std::string pipe = path("Pipe.plist");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string socket = path("Socket.plist");
    ASSERT_TRUE(scratch::makeSocket(socket));
    struct Case {
        const char* what;
        std::string content; // written to `other` first, unless empty
        std::string at;
        std::error_code decided;
        std::error_code looked;
    } cases[] = {
        {"the same bytes", bytes, other, {}, {}},
        {"other bytes of the same size", sameSize, other, changed, {}},
        {"a longer file", bytes + " ", other, changed, changed},
        {"no file", "", gone, {}, {}},
        {"a folder", "", folder, isFolder, isFolder},
        {"a link that leads round in a loop", "", loop, looping, looping},
        {"a pipe", "", pipe, notRegular, notRegular},
        {"a socket", "", socket, notRegular, notRegular},
        {"a device", "", "/dev/null", notRegular, notRegular},
    };
    for (const Case& c : cases) {
        if (!c.content.empty()) ASSERT_TRUE(platform::files::atomicWrite(c.at, c.content));
        EXPECT_EQ(changeSince(c.at, stamp), c.decided) << c.what;
        EXPECT_EQ(sizeChangeSince(c.at, stamp), c.looked) << c.what;
    }

    // Through a save: a level's file that cannot be looked at is told as what it is.
    {
        SceneSettings looped;
        const std::string looper = path("Looper.plist");
        ASSERT_TRUE(platform::files::atomicWrite(looper, bytes));
        ASSERT_TRUE(looped.openLevel(looper).opened);
        looped.addNewLevel();
        looped.selectedProjectTab()->setIsProjectDirty(true);
        std::filesystem::remove(looper);
        std::filesystem::create_symlink("Looper.plist", looper);
        const SaveResult refused = looped.saveLevel(std::nullopt);
        EXPECT_FALSE(refused.saved);
        EXPECT_FALSE(refused.changedOnDisk);
        ASSERT_EQ(refused.errors.size(), 1u);
        EXPECT_EQ(refused.errors.front(), "The level file \"" + looper +
                                              "\" could not be written: The link "
                                              "leads round in a loop, or through too many other links.");
        EXPECT_TRUE(std::filesystem::is_symlink(looper));
    }

    // Through a save: the level's file put aside for a folder as the save reads it under its hold.
    settings.addNewLevel();
    settings.selectedProjectTab()->setIsProjectDirty(true);
    previous = platform::files::setBetweenLookAndOpen([&](const std::string& read) {
        if (read != file || std::filesystem::is_directory(read)) return;
        std::filesystem::rename(read, path("Aside.plist"));
        std::filesystem::create_directory(read);
    });
    const SaveResult failed = settings.saveLevel(std::nullopt);
    platform::files::setBetweenLookAndOpen(std::move(previous));
    EXPECT_FALSE(failed.saved);
    EXPECT_FALSE(failed.changedOnDisk);
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_EQ(failed.errors.front(),
              "The level file \"" + file + "\" could not be written: A folder is in the way.");
}

// What writes cut short left beside a level or a list (their new content under a temporary name) goes
// when the file is next saved; a write going on keeps its own, and nothing else beside the file goes.
TEST_F(SavesMeetTest, ASaveTakesAwayWhatCutShortWritesLeft) {
    const std::string file = level();
    const std::string lists = path("Lists/");
    std::filesystem::create_directories(lists);
    const std::string list = lists + "ObstacleList.plist";
    ASSERT_TRUE(writeConfigPlist(lists, "ObstacleList", "plist", trovalinth::configType::obstacles));
    for (const std::string& saved : {file, list}) {
        SCOPED_TRACE(saved);
        const std::filesystem::path folder = std::filesystem::path(saved).parent_path();
        const std::string name = std::filesystem::path(saved).filename().string();
        const std::filesystem::path abandoned = folder / ("." + name + ".tmp1234");
        const std::filesystem::path going = folder / ("." + name + ".tmp5678");
        const std::filesystem::path copy = folder / platform::files::keptCopyName(name, "42");
        for (const auto& made : {abandoned, going, copy})
            ASSERT_TRUE(platform::files::atomicWrite(made.string(), "left"));
        const int holding = ::open(going.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(holding, LOCK_EX | LOCK_NB), 0);
        // The save is a new run's first beside the file, which reads the folder for what is left there.
        platform::files::forgetTidiedFiles();
        if (saved == file) {
            SceneSettings settings;
            ASSERT_TRUE(settings.openLevel(file).opened);
            settings.addNewLevel();
            settings.selectedProjectTab()->setIsProjectDirty(true);
            EXPECT_TRUE(settings.saveLevel(std::nullopt).saved);
        } else {
            EXPECT_TRUE(writeConfigPlist(lists, "ObstacleList", "plist", trovalinth::configType::obstacles));
        }
        ::close(holding);
        EXPECT_FALSE(std::filesystem::exists(abandoned));
        EXPECT_TRUE(std::filesystem::exists(going));
        EXPECT_TRUE(std::filesystem::exists(copy));
        EXPECT_TRUE(std::filesystem::exists(saved));
    }
}
