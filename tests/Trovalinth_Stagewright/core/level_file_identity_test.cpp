// One file, one truth: a file open in a tab is shown again rather than read into a second tab, a save
// never overwrites unasked what another program (or another tab) wrote since the tab read the file, a
// tab follows a new file only once its save there succeeded, and a path is the bytes it was opened from.

#include "model_fixture.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "tests/file_calls.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace stagewright;
using stagewright::testing::ModelTest;

namespace {

class LevelFileIdentityTest : public ModelTest {
protected:
    // The fixture level file, copied into the test's folder under the name given (any bytes).
    std::string fixture(const std::string& name = "Level.plist") {
        const std::string target = path(name);
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/records/level_full.plist");
        EXPECT_TRUE(bytes);
        EXPECT_TRUE(platform::files::atomicWrite(target, bytes.value_or("")));
        return target;
    }
    // The level file another program writes: the first level with another font colour.
    static std::string rewritten(const std::string& file, const std::string& marker) {
        auto decoded = decodeRecord<SceneConfig>(platform::files::readFile(file).value_or(""));
        EXPECT_TRUE(decoded.ok());
        SceneConfig config = decoded.ok() ? *decoded : SceneConfig();
        if (config.levels && !config.levels->empty()) config.levels->front().settings.fontColor = marker;
        const auto bytes = encodeRecordXML(config);
        return bytes ? std::string(bytes->view()) : std::string();
    }
    static std::string fontColorOf(const std::string& file) {
        auto decoded = decodeRecord<SceneConfig>(platform::files::readFile(file).value_or(""));
        if (!decoded.ok() || !decoded->levels || decoded->levels->empty()) return "";
        return decoded->levels->front().settings.fontColor.value_or("");
    }
    // An edit of the shown tab: a level added.
    static void edit(SceneSettings& settings) {
        settings.addNewLevel();
        settings.selectedProjectTab()->setIsProjectDirty(true);
    }
};

TEST_F(LevelFileIdentityTest, AFileOpenInATabIsShownNotOpenedAgain) {
    const std::string file = fixture();
    std::filesystem::create_directory_symlink(path(), path("link"));
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    const projectTabPtr first = settings.selectedProjectTab();
    edit(settings);
    settings.newLevel();
    const size_t tabs = settings.projectTabs().size();

    // The same file, also spelled otherwise or reached through a link: its tab comes forward with its
    // edits, and nothing is read.
    for (const std::string& same : {file, path("./Level.plist"), path("link/Level.plist")}) {
        settings.newLevel();
        const projectTabPtr other = settings.selectedProjectTab();
        const OpenLevelResult again = settings.openLevel(same);
        EXPECT_TRUE(again.opened) << same;
        EXPECT_EQ(settings.selectedProjectTab(), first) << same;
        EXPECT_EQ(settings.tabSelected(), first->id());
        EXPECT_TRUE(first->isProjectDirty());
        settings.closeProjectTab(other->id());
        EXPECT_EQ(settings.projectTabs().size(), tabs) << same;
    }
}

TEST_F(LevelFileIdentityTest, ASaveAsksBeforeOverwritingWhatAnotherProgramWrote) {
    const std::string file = fixture();
    // The file as this editor writes it, so that a marker of the same length keeps its size.
    const std::string ours = fontColorOf(file);
    const std::string base = rewritten(file, ours);
    const std::string sameSize = rewritten(file, std::string(ours.size(), 'x'));
    ASSERT_EQ(sameSize.size(), base.size());
    const std::string longer = rewritten(file, ours + " and more");
    const struct {
        const char* what;
        std::string bytes; // written by the other program; empty: the file is removed
        bool changed;
    } cases[] = {
        {"the same bytes written again", base, false},
        {"other bytes of the same size", sameSize, true},
        {"a longer file", longer, true},
        {"the file removed", "", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::files::atomicWrite(file, base));
        SceneSettings settings;
        ASSERT_TRUE(settings.openLevel(file).opened);
        const projectTabPtr tab = settings.selectedProjectTab();
        edit(settings);
        if (c.bytes.empty())
            std::filesystem::remove(file);
        else
            ASSERT_TRUE(platform::files::atomicWrite(file, c.bytes));

        const SaveResult result = settings.saveLevel(std::nullopt);
        EXPECT_EQ(result.changedOnDisk, c.changed) << c.what;
        EXPECT_EQ(result.saved, !c.changed) << c.what;
        if (!c.changed) continue;
        // Nothing was written: the other program's file is as it wrote it, the tab keeps its changes.
        EXPECT_EQ(platform::files::readFile(file), c.bytes) << c.what;
        EXPECT_TRUE(tab->isProjectDirty());
        EXPECT_EQ(tab->filePath(), file);
        // Asked again without an answer, the same; told to overwrite, the editor's version is written, and
        // from then on that is the file the tab knows.
        EXPECT_TRUE(settings.saveLevel(std::nullopt).changedOnDisk);
        const SaveResult overwritten = settings.saveLevel(std::nullopt, true);
        ASSERT_TRUE(overwritten.saved) << c.what;
        EXPECT_EQ(fontColorOf(file), ours) << c.what;
        EXPECT_FALSE(tab->isProjectDirty());
        edit(settings);
        EXPECT_TRUE(settings.saveLevel(std::nullopt).saved) << c.what;
    }
}

// What tells a file changed is its size and the SHA-256 digest of its bytes: the published digests of
// the empty text, of "abc" (one block) and of a million "a"s (many blocks), and a change of one byte in
// the middle of a large file changes the stamp.
TEST(FileStampTest, TheStampIsTheSizeAndTheSha256OfTheBytes) {
    const auto hex = [](const std::string& bytes) {
        std::string text;
        for (const unsigned char byte : bytes) {
            constexpr char digits[] = "0123456789abcdef";
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text;
    };
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        const FileStamp stamp = stampOf(c.bytes);
        EXPECT_EQ(stamp.size, c.bytes.size());
        EXPECT_EQ(hex(stamp.hash), c.digest) << c.bytes.size() << " bytes";
    }
    std::string changed(1000000, 'a');
    changed[500000] = 'b';
    EXPECT_NE(stampOf(changed), stampOf(cases[2].bytes));
}

TEST_F(LevelFileIdentityTest, TwoTabsOnOneFileDoNotWipeEachOther) {
    const std::string file = fixture();
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    const projectTabPtr first = settings.selectedProjectTab();
    edit(settings);

    // A second tab saved onto the first tab's file (Duplicate... there) is written ...
    settings.newLevel();
    const projectTabPtr second = settings.selectedProjectTab();
    ASSERT_TRUE(settings.saveLevel(file).saved);
    EXPECT_EQ(second->filePath(), file);
    const auto secondsFile = platform::files::readFile(file);

    // ... and the first tab's save asks rather than wiping it.
    settings.selectTab(first);
    const SaveResult result = settings.saveLevel(std::nullopt);
    EXPECT_TRUE(result.changedOnDisk);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(platform::files::readFile(file), secondsFile);
    EXPECT_TRUE(first->isProjectDirty());
}

TEST_F(LevelFileIdentityTest, ATabFollowsANewFileOnlyOnceItsSaveSucceeded) {
    const std::string file = fixture();
    ASSERT_TRUE(std::filesystem::create_directory(path("Taken.plist")));
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    const projectTabPtr tab = settings.selectedProjectTab();
    edit(settings);

    for (const std::string& failing : {path("missing folder/Level.plist"), path("Taken.plist")}) {
        const SaveResult result = settings.saveLevel(failing);
        EXPECT_FALSE(result.saved) << failing;
        EXPECT_FALSE(result.errors.empty()) << failing;
        EXPECT_EQ(tab->filePath(), file) << failing;
        EXPECT_TRUE(tab->isProjectDirty());
    }
    // The next Save goes to the file the tab came from.
    ASSERT_TRUE(settings.saveLevel(std::nullopt).saved);
    EXPECT_EQ(decodeRecord<SceneConfig>(*platform::files::readFile(file))->levels->size(),
              tab->levelConfig().size());

    const std::string copy = path("Copy.plist");
    ASSERT_TRUE(settings.saveLevel(copy).saved);
    EXPECT_EQ(tab->filePath(), copy);
}

TEST_F(LevelFileIdentityTest, AFileNameThatIsNotUtf8SavesBackToItself) {
    const std::string name = "Level \xff\xfe.plist";
    const std::string file = fixture(name);
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    const projectTabPtr tab = settings.selectedProjectTab();
    EXPECT_EQ(tab->filePath(), file);
    edit(settings);
    ASSERT_TRUE(settings.saveLevel(std::nullopt).saved);

    EXPECT_EQ(decodeRecord<SceneConfig>(*platform::files::readFile(file))->levels->size(),
              tab->levelConfig().size());
    // No second file beside it (a name with U+FFFD in place of the bytes).
    EXPECT_EQ(platform::files::listFolder(path()), std::vector<std::string>{name});
}

TEST(FileFailures, AFullDiskSaysSo) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ENOSPC, "The disk is full."},       {EDQUOT, "The disk quota is used up."},
        {EROFS, "The disk is read-only."},   {EACCES, "Permission denied."},
        {EISDIR, "A folder is in the way."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::files::failureText(std::error_code(c.code, std::generic_category())), c.text);
    const std::string other = platform::files::failureText(std::error_code(EIO, std::generic_category()));
    EXPECT_FALSE(other.empty());
    EXPECT_EQ(other.find("Unknown"), std::string::npos) << other;
}

// A save on a full disk: run by the test below as a process of its own, in a small file system of its
// own whose folder its environment names. The save fails saying so and leaves the file as it was; once
// there is room again it goes through.
TEST_F(LevelFileIdentityTest, SaveOnAFullDisk) {
    const char* disk = std::getenv("STAGEWRIGHT_FULL_DISK");
    if (!disk) GTEST_SKIP() << "run by ASaveOnAFullDiskSaysSo";
    const std::string file = std::string(disk) + "/Level.plist";
    const auto original = platform::files::readFile(fixture());
    ASSERT_TRUE(original && platform::files::atomicWrite(file, *original));
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    edit(settings);
    // Everything left is taken.
    const std::string filler = std::string(disk) + "/filler";
    {
        std::FILE* out = std::fopen(filler.c_str(), "wb");
        ASSERT_TRUE(out);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
        }
        std::fclose(out);
    }

    const SaveResult full = settings.saveLevel(std::nullopt);
    EXPECT_FALSE(full.saved);
    ASSERT_EQ(full.errors.size(), 1u);
    EXPECT_NE(full.errors[0].find("The disk is full."), std::string::npos) << full.errors[0];
    EXPECT_EQ(platform::files::readFile(file), original);
    EXPECT_TRUE(settings.selectedProjectTab()->isProjectDirty());

    std::filesystem::remove(filler);
    EXPECT_TRUE(settings.saveLevel(std::nullopt).saved);
    EXPECT_EQ(decodeRecord<SceneConfig>(*platform::files::readFile(file))->levels->size(),
              settings.selectedProjectTab()->levelConfig().size());
}

TEST_F(LevelFileIdentityTest, ASaveOnAFullDiskSaysSo) {
    // A small file system mounted for the second process alone (in user and mount namespaces of its own).
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) GTEST_SKIP() << "unshare is not installed";
    const std::string disk = path("disk");
    ASSERT_TRUE(std::filesystem::create_directory(disk));
    QProcess second;
    stagewright::testing::startEditorProcess(
        second, QStringLiteral("LevelFileIdentityTest.SaveOnAFullDisk"),
        {{QStringLiteral("STAGEWRIGHT_FULL_DISK"), QString::fromStdString(disk)}},
        {unshare, QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
         QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount -t tmpfs -o size=1m none \"$0\" || exit 77; exec \"$@\""),
         QString::fromStdString(disk)});
    ASSERT_TRUE(second.waitForFinished(120000));
    const std::string printed = second.readAll().toStdString();
    if (second.exitCode() == 77) GTEST_SKIP() << "no file system of its own may be mounted here: " << printed;
    EXPECT_EQ(second.exitCode(), 0) << printed;
    EXPECT_NE(printed.find("[       OK ] LevelFileIdentityTest.SaveOnAFullDisk"), std::string::npos)
        << printed;
}

TEST_F(LevelFileIdentityTest, ASaveKeepsTheFilesPermissions) {
    const std::string file = fixture();
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    edit(settings);
    ASSERT_TRUE(settings.saveLevel(std::nullopt).saved);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

// A second editor: run by the tests below as a process of its own (this executable again), it opens the
// level file named in its environment, edits it and saves. With a marker file named, its save makes that
// file once it holds the level file and is about to put its new content in place, and goes on a moment
// later.
TEST_F(LevelFileIdentityTest, SecondEditorProcess) {
    const char* file = std::getenv("STAGEWRIGHT_SECOND_EDITOR_FILE");
    if (!file) GTEST_SKIP() << "run by SecondProcessesSaveIsNotWipedUnasked";
    const char* marker = std::getenv("STAGEWRIGHT_SECOND_EDITOR_HOLDING");
    if (marker)
        platform::files::setFileCallFault([marker = std::string(marker)](platform::files::FileCall call) {
            if (call == platform::files::FileCall::rename) {
                std::ofstream(marker) << "holding";
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            return 0;
        });
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    std::vector<Level> levels = settings.selectedProjectTab()->levelConfig();
    levels.front().settings.fontColor = "second editor";
    settings.selectedProjectTab()->setLevelConfig(levels);
    settings.selectedProjectTab()->setIsProjectDirty(true);
    ASSERT_TRUE(settings.saveLevel(std::nullopt).saved);
}

TEST_F(LevelFileIdentityTest, ASecondProcessesSaveIsNotWipedUnasked) {
    const std::string file = fixture();
    SceneSettings settings;
    ASSERT_TRUE(settings.openLevel(file).opened);
    edit(settings);

    QProcess second;
    stagewright::testing::startEditorProcess(
        second, QStringLiteral("LevelFileIdentityTest.SecondEditorProcess"),
        {{QStringLiteral("STAGEWRIGHT_SECOND_EDITOR_FILE"), QString::fromStdString(file)}});
    ASSERT_TRUE(second.waitForFinished(120000));
    ASSERT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    ASSERT_EQ(fontColorOf(file), "second editor");

    const SaveResult result = settings.saveLevel(std::nullopt);
    EXPECT_TRUE(result.changedOnDisk);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(fontColorOf(file), "second editor");
}

using file_calls::Faults;

// A save that found the file as the tab read it when it began, but that another save gets to first, is
// decided once it holds the file: another editor's save that holds the file while this one waits for it,
// and a new file that a program taking no lock puts in the file's place, are each asked about
// (changedOnDisk) and stay as they were written; whether this save would replace the file or rewrite it
// in place. Told to overwrite, the editor's version is written.
TEST_F(LevelFileIdentityTest, ASaveThatAnotherSaveGetsToFirstAsks) {
    using platform::files::FileCall;
    const std::string file = fixture();
    const std::string ours = fontColorOf(file);
    const std::string marker = path("holding");
    for (const bool inPlace : {false, true})
        for (const bool anotherEditor : {true, false}) {
            SCOPED_TRACE(std::string(anotherEditor ? "another editor's save" : "a file put in place") +
                         (inPlace ? ", rewritten in place" : ", replaced"));
            const std::string base = rewritten(file, ours);
            ASSERT_TRUE(platform::files::atomicWrite(file, base));
            std::filesystem::remove(marker);
            SceneSettings settings;
            ASSERT_TRUE(settings.openLevel(file).opened);
            const projectTabPtr tab = settings.selectedProjectTab();
            edit(settings);
            const std::string theirs = rewritten(file, "put in place");

            QProcess second;
            SaveResult result;
            {
                // The wait for the other save is counted from before it was started here.
                const std::chrono::milliseconds wait =
                    platform::files::setSaveLockWait(std::chrono::minutes(2));
                // The other save is made as this one is about to take the file's lock, the first time.
                const Faults faults([&, first = true](FileCall call) mutable {
                    if (call == FileCall::lock && std::exchange(first, false)) {
                        if (anotherEditor) {
                            stagewright::testing::startEditorProcess(
                                second, QStringLiteral("LevelFileIdentityTest.SecondEditorProcess"),
                                {{QStringLiteral("STAGEWRIGHT_SECOND_EDITOR_FILE"),
                                  QString::fromStdString(file)},
                                 {QStringLiteral("STAGEWRIGHT_SECOND_EDITOR_HOLDING"),
                                  QString::fromStdString(marker)}});
                            // Until it holds the file (or has ended).
                            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                            while (!std::filesystem::exists(marker) &&
                                   second.state() != QProcess::NotRunning &&
                                   std::chrono::steady_clock::now() < until)
                                second.waitForFinished(10);
                            EXPECT_TRUE(std::filesystem::exists(marker)) << second.readAll().toStdString();
                        } else {
                            std::ofstream(path("theirs.tmp"), std::ios::binary) << theirs;
                            std::filesystem::rename(path("theirs.tmp"), file);
                        }
                    }
                    return inPlace && call == FileCall::setAttribute ? EPERM : 0;
                });
                result = settings.saveLevel(std::nullopt);
                platform::files::setSaveLockWait(wait);
            }
            if (anotherEditor) {
                ASSERT_TRUE(second.waitForFinished(120000));
                ASSERT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
            }
            EXPECT_TRUE(result.changedOnDisk);
            EXPECT_FALSE(result.saved);
            EXPECT_EQ(result.errors, std::vector<std::string>{"The level file \"" + file +
                                                              "\" was changed by another program."});
            EXPECT_EQ(fontColorOf(file), anotherEditor ? "second editor" : "put in place");
            if (!anotherEditor) EXPECT_EQ(platform::files::readFile(file), theirs);
            EXPECT_TRUE(tab->isProjectDirty());
            std::vector<std::string> left = platform::files::listFolder(path());
            std::erase_if(left, [](const std::string& name) { return name.starts_with(".Level"); });
            EXPECT_EQ(left.size(), platform::files::listFolder(path()).size()) << "nothing left beside it";

            const SaveResult overwritten = settings.saveLevel(std::nullopt, true);
            EXPECT_TRUE(overwritten.saved);
            EXPECT_EQ(fontColorOf(file), ours);
        }
}

// The editor's own saves one after another never ask, whether each replaces the file or rewrites it in
// place: each save leaves the tab with the stamp of what it wrote, and the next one, which finds that
// once it holds the file, writes.
TEST_F(LevelFileIdentityTest, TheEditorsOwnSavesInARowNeverAsk) {
    using platform::files::FileCall;
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced");
        const std::string file = fixture();
        const Faults faults(
            [inPlace](FileCall call) { return inPlace && call == FileCall::setAttribute ? EPERM : 0; });
        SceneSettings settings;
        ASSERT_TRUE(settings.openLevel(file).opened);
        const projectTabPtr tab = settings.selectedProjectTab();
        for (int save = 0; save < 3; ++save) {
            edit(settings);
            const SaveResult result = settings.saveLevel(std::nullopt);
            EXPECT_TRUE(result.saved) << save << ": " << description(result);
            EXPECT_FALSE(result.changedOnDisk) << save;
            EXPECT_FALSE(tab->isProjectDirty());
            ASSERT_TRUE(tab->diskStamp());
            EXPECT_EQ(*tab->diskStamp(), stampOf(platform::files::readFile(file).value_or("")));
        }
        settings.closeProjectTab(tab->id());
    }
}

} // namespace
