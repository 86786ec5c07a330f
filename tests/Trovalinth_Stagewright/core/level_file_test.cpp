#include "another_user.h"
#include "model_fixture.h"

#include "Trovalinth/Globals/libraryversion.h"
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "platform/foundation/files.h"
#include "tests/pipes.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stagewright;
using stagewright::testing::ModelTest;

namespace {

class LevelFileTest : public ModelTest {
protected:
    // The fixture level file, copied into the test's folder.
    std::string fixture(const std::string& name = "Level Full.plist") {
        const std::string target = path(name);
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/records/level_full.plist");
        EXPECT_TRUE(bytes);
        EXPECT_TRUE(platform::files::atomicWrite(target, bytes.value_or("")));
        return target;
    }

    static SceneConfig decodeFile(const std::string& file) {
        auto bytes = platform::files::readFile(file);
        EXPECT_TRUE(bytes) << file;
        auto decoded = decodeRecord<SceneConfig>(bytes.value_or(""));
        EXPECT_TRUE(decoded.ok()) << decoded.error();
        return decoded.ok() ? *decoded : SceneConfig();
    }

    static GameSound sound(bool withId) {
        GameSound s;
        s.type = "touch";
        s.filename = "ding";
        s.fileExtension = "wav";
        if (withId) s.id = UUID();
        return s;
    }
};

// What a save leaves out: the ground sections' device positions.
std::vector<Level> withoutGroundPositions(std::vector<Level> levels) {
    for (Level& level : levels)
        if (level.ground)
            for (GroundSection& section : *level.ground)
                if (section.devices)
                    for (DeviceProperties& device : *section.devices)
                        device.position.reset();
    return levels;
}

} // namespace

TEST_F(LevelFileTest, OpenSaveAndOpenAgain) {
    const std::string file = fixture();
    const SceneConfig original = decodeFile(file);
    ASSERT_TRUE(original.levels && !original.levels->empty());

    SceneSettings settings;
    const OpenLevelResult opened = settings.openLevel(file);
    ASSERT_TRUE(opened.opened) << opened.message;
    EXPECT_TRUE(printed("Success: " + fileURLText(file)));
    const auto tab = settings.selectedProjectTab();
    EXPECT_EQ(tab->name(), "Level Full");
    EXPECT_EQ(tab->filePath(), file);
    EXPECT_FALSE(tab->isProjectDirty());
    EXPECT_EQ(settings.tabSelected(), tab->id());
    EXPECT_EQ(settings.projectTabs().size(), 2u); // "Initialization" is no untitled tab: it stays
    EXPECT_EQ(tab->schemaVersion(), *original.schema->schemaVersion);
    EXPECT_EQ(tab->apiVersion(), original.schema->apiVersion.value_or(LibraryVersion::currentVersion()));
    ASSERT_EQ(tab->levelConfig().size(), original.levels->size());
    EXPECT_NE(tab->levelConfig()[0].id, (*original.levels)[0].id); // new level ids at every open
    EXPECT_EQ(tab->levelSelected(), *tab->levelConfig()[0].id);
    EXPECT_EQ(tab->levelListDropdownValues().size(), tab->levelConfig().size());

    // Saved, the file holds the tab's levels apart from the ground positions, stamped with the library.
    const std::string saved = path("Saved.plist");
    const SaveResult result = settings.saveLevel(saved);
    ASSERT_TRUE(result.saved) << (result.errors.empty() ? "" : result.errors[0]);
    const SceneConfig written = decodeFile(saved);
    ASSERT_TRUE(written.schema);
    EXPECT_EQ(written.schema->schemaVersion, LibraryVersion::currentVersion());
    EXPECT_EQ(written.schema->apiVersion, LibraryVersion::currentVersion());
    ASSERT_TRUE(written.levels);
    EXPECT_TRUE(platform::plist::valueEqual(*written.levels, withoutGroundPositions(tab->levelConfig())));
    // Byte for byte the file of that record (written straight from the tab's levels, without a copy).
    SceneConfig expected;
    expected.schema = written.schema;
    expected.levels = withoutGroundPositions(tab->levelConfig());
    const auto expectedBytes = encodeRecordXML(expected);
    ASSERT_TRUE(expectedBytes);
    EXPECT_EQ(platform::files::readFile(saved).value_or(""), std::string(expectedBytes->view()));
    // ... which the tab still has.
    bool tabHasPositions = false;
    for (const Level& level : tab->levelConfig())
        if (level.ground)
            for (const GroundSection& s : *level.ground)
                if (s.devices)
                    for (const DeviceProperties& d : *s.devices)
                        tabHasPositions = tabHasPositions || d.position.has_value();
    EXPECT_TRUE(tabHasPositions);

    // The engine's loader reads the written file unchanged.
    const Configuration loaded = loadConfiguration(saved, configType::level);
    const auto* engineConfig = std::get_if<SceneConfig>(&loaded);
    ASSERT_TRUE(engineConfig);
    EXPECT_TRUE(platform::plist::valueEqual(*engineConfig, written));

    // Opened again (its tab closed first: an open tab would only be shown), it equals the first open
    // apart from the level and level-wide sound ids.
    auto first = withoutGroundPositions(tab->levelConfig());
    settings.closeProjectTab(tab->id());
    ASSERT_TRUE(settings.openLevel(saved).opened);
    ASSERT_NE(settings.selectedProjectTab(), tab);
    auto again = settings.selectedProjectTab()->levelConfig();
    ASSERT_EQ(again.size(), first.size());
    auto forget = [](std::vector<Level>& levels) {
        for (Level& level : levels) {
            level.id.reset();
            for (auto* sounds : {level.background ? &level.background->soundEffects : nullptr,
                                 level.checkpoints ? &level.checkpoints->soundEffects : nullptr,
                                 level.coins ? &level.coins->soundEffects : nullptr,
                                 level.artifacts ? &level.artifacts->soundEffects : nullptr,
                                 level.shields ? &level.shields->soundEffects : nullptr,
                                 level.levelEnd ? &level.levelEnd->soundEffects : nullptr})
                if (sounds && *sounds)
                    for (GameSound& s : **sounds)
                        s.id.reset();
        }
    };
    forget(again);
    forget(first);
    EXPECT_TRUE(platform::plist::valueEqual(again, first));
}

TEST_F(LevelFileTest, TheNormalisationPass) {
    Level level;
    Background background;
    background.soundEffects = std::vector<GameSound>{sound(false), sound(true), sound(false)};
    level.background = background;
    LevelEndData phaseEnd;
    phaseEnd.soundEffects = std::vector<GameSound>{sound(true), sound(false)};
    level.phaseEnd = phaseEnd;
    GroundSection noDepth, zeroDepth;
    noDepth.zPosition.reset();
    zeroDepth.zPosition = 0;
    level.ground = std::vector<GroundSection>{noDepth, zeroDepth};
    ObstacleLevelItem placed;
    Obstacle definition;
    const UUID kept = *definition.id;
    AnimationProperty animation;
    animation.id.reset();
    CycleEndProperties withId, withoutId;
    withoutId.id.reset();
    const UUID entryId = *withId.id;
    animation.cycleEndProperties = std::vector<CycleEndProperties>{withId, withoutId};
    definition.animation = animation;
    placed.properties = definition;
    ObstacleLevelItem bare; // no definition: nothing is created
    level.obstacles = std::vector<ObstacleLevelItem>{placed, bare};
    CharacterLevelItem character;
    character.elementName = "c";
    character.name = "c";
    character.zPosition = 0;
    Character who;
    who.id.reset();
    character.properties = who;
    level.characters = std::vector<CharacterLevelItem>{character};

    std::vector<Level> levels{level};
    const auto before = levels[0];
    normalizeLevels(levels);
    const Level& after = levels[0];
    EXPECT_NE(after.id, before.id);
    const auto& sounds = *after.background->soundEffects;
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_TRUE(sounds[0].id && sounds[1].id && sounds[2].id);
    EXPECT_NE(sounds[1].id, (*before.background->soundEffects)[1].id);
    EXPECT_NE(sounds[0].id, sounds[2].id);
    EXPECT_EQ((*after.phaseEnd->soundEffects)[0].id, (*before.phaseEnd->soundEffects)[0].id);
    EXPECT_FALSE((*after.phaseEnd->soundEffects)[1].id);
    EXPECT_EQ((*after.ground)[0].zPosition, 50.0);
    EXPECT_EQ((*after.ground)[1].zPosition, 0.0);
    const Obstacle& obstacle = *(*after.obstacles)[0].properties;
    EXPECT_EQ(obstacle.id, kept);
    EXPECT_TRUE(obstacle.animation->id);
    EXPECT_EQ((*obstacle.animation->cycleEndProperties)[0].id, entryId);
    EXPECT_TRUE((*obstacle.animation->cycleEndProperties)[1].id);
    EXPECT_FALSE((*after.obstacles)[1].properties);
    EXPECT_TRUE((*after.characters)[0].properties->id);
    EXPECT_FALSE(after.checkpoints);
}

TEST_F(LevelFileTest, SavingWithoutAFile) {
    projectTab tab(UUID(), "t");
    const SaveResult result = saveLevelPlist(&tab, std::nullopt);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.errors, std::vector<std::string>{"File name not specified."});

    // No tab: a file with an empty level list.
    ASSERT_TRUE(saveLevelPlist(nullptr, path("empty.plist")).saved);
    const SceneConfig empty = decodeFile(path("empty.plist"));
    ASSERT_TRUE(empty.levels);
    EXPECT_TRUE(empty.levels->empty());
}

TEST_F(LevelFileTest, AWriteThatFailsSaysWhy) {
    const std::string target = path("Taken.plist");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(target))); // a folder stands where the file would go
    projectTab tab(UUID(), "t");
    const SaveResult result = saveLevelPlist(&tab, target);
    EXPECT_FALSE(result.saved);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find(target), std::string::npos);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(target)).isDir());

    // A text XML cannot hold fails the save, names where it is, and the old file stays as it was.
    const std::string kept = path("Kept.plist");
    ASSERT_TRUE(platform::files::atomicWrite(kept, "old"));
    Level level;
    level.settings.fontColor = std::string("red\0blue", 8);
    tab.setLevelConfig({level});
    const SaveResult refused = saveLevelPlist(&tab, kept);
    EXPECT_FALSE(refused.saved);
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_NE(refused.errors[0].find("levels[0].settings.fontColor"), std::string::npos) << refused.errors[0];
    EXPECT_EQ(platform::files::readFile(kept), "old");
    tab.setLevelConfig({});

    // Over an existing file, a successful write replaces it whole.
    const std::string file = path("Level.plist");
    ASSERT_TRUE(platform::files::atomicWrite(file, "old"));
    ASSERT_TRUE(saveLevelPlist(&tab, file).saved);
    EXPECT_NE(platform::files::readFile(file), "old");
}

// A level far larger than what is written at a time: the file holds the same bytes as the whole text
// would, its stamp is theirs (also when it is read back); a text XML cannot hold at the level's end leaves
// the old file and no leftover beside it, whatever was written before it.
TEST_F(LevelFileTest, ALargeLevelIsWrittenAsItWouldBeWhole) {
    Level level;
    level.obstacles.emplace();
    for (int i = 0; i < 3000; ++i) {
        ObstacleLevelItem item;
        item.elementName = "Rock";
        item.name = "Rock " + std::to_string(i);
        item.zPosition = i;
        Obstacle own;
        own.devices = std::vector{DeviceProperties::make(
            "defaultDevice", "{" + std::to_string(i) + ", 10}", "{64, 64}", std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
        item.properties = own;
        level.obstacles->push_back(std::move(item));
    }
    const std::vector<Level> levels{level};
    SceneConfig expected;
    Schema schema;
    schema.apiVersion = LibraryVersion::currentVersion();
    schema.schemaVersion = LibraryVersion::currentVersion();
    expected.schema = schema;
    expected.levels = levels;
    const auto whole = encodeRecordXML(expected);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->size(), 1000000u);

    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path("Large"))));
    const std::string file = path("Large/Level.plist");
    const SaveResult written = writeLevelFile(levels, file);
    ASSERT_TRUE(written.saved);
    const auto bytes = platform::files::readFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(*bytes == std::string_view(whole->view()));
    ASSERT_TRUE(written.written);
    EXPECT_TRUE(*written.written == stampOf(*bytes));
    // Read back (a piece at a time), it is stamped the same.
    projectTab reader(UUID(), "large");
    ASSERT_TRUE(readLevelPlist(file, &reader));
    EXPECT_EQ(reader.levelConfig().front().obstacles->size(), 3000u);
    ASSERT_TRUE(reader.diskStamp());
    EXPECT_TRUE(*reader.diskStamp() == *written.written);
    // One that fails to decode at its start is stamped whole all the same.
    std::string broken = *bytes;
    broken.replace(broken.find("<dict>"), 6, "<dicx>");
    ASSERT_TRUE(platform::files::atomicWrite(path("Broken.plist"), broken));
    projectTab brokenReader(UUID(), "broken");
    EXPECT_FALSE(readLevelPlist(path("Broken.plist"), &brokenReader));
    ASSERT_TRUE(brokenReader.diskStamp());
    EXPECT_TRUE(*brokenReader.diskStamp() == stampOf(broken));

    std::vector<Level> refused = levels;
    refused[0].obstacles->back().name = std::string("bad\0name", 8);
    const SaveResult failed = writeLevelFile(refused, file);
    EXPECT_FALSE(failed.saved);
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_NE(failed.errors[0].find("levels[0].obstacles[2999].name"), std::string::npos) << failed.errors[0];
    EXPECT_TRUE(platform::files::readFile(file) == bytes);
    EXPECT_EQ(QDir(QString::fromStdString(path("Large"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A pipe named as a level is not opened (reading it would wait for a writer for ever): the open fails
// at once, saying why. Under a time limit, past which the pipe is let go: a read that waited fails.
TEST_F(LevelFileTest, APipeIsNotOpenedAsALevel) {
    const std::string pipe = path("Pipe.plist");
    ASSERT_TRUE(pipes::make(pipe));
    projectTab reader(UUID(), "pipe");
    std::string reason;
    bool read = true;
    EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {pipe}, [&] {
        read = readLevelPlist(pipe, &reader, &reason);
    })) << "the read waited on the pipe";
    EXPECT_FALSE(read);
    EXPECT_NE(reason.find("is not a regular file (a device, a pipe or a socket)"), std::string::npos)
        << reason;
}

TEST_F(LevelFileTest, TheNewLevelRecord) {
    currentAppConfig.base.defaultSceneOrientation = sceneOrientationType::landscape;
    currentAppConfig.base.defaultScaleMode = "aspectFit";
    currentAppConfig.base.defaultSceneSize = {1024, 768};
    currentAppConfig.base.defaultAnchorPoint = {0.5, 0.5};
    const Level a = newLevelRecord(), b = newLevelRecord();
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.settings.id, b.settings.id);
    EXPECT_EQ(a.settings.scrollOrientation, "horizontal");
    EXPECT_EQ(a.settings.sceneOrientation, "landscape");
    EXPECT_EQ(a.settings.scaleMode, "aspectFit");
    EXPECT_EQ(a.settings.size, "{1024.0,768.0}");
    EXPECT_EQ(a.settings.anchorPoint, "{0.5,0.5}");
    EXPECT_FALSE(a.settings.fontColor);

    std::string xml(encodeRecord(a).view());
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\t'; });
    for (const char* absent : {"<key>ground</key>", "<key>levelEnd</key>", "<key>phaseEnd</key>",
                               "<key>fontColor</key>", "<key>image</key>", "<key>startArtifactNumber</key>"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
    for (const char* present :
         {"<key>obstacles</key><array/>", "<key>characters</key><array/>",
          "<key>startCoinNumber</key><integer>0</integer>",
          "<key>repeatDistance</key><string>{10, 10}</string>", "<key>locations</key><array/>",
          "<key>backgrounds</key>", "<key>shields</key>", "<key>artifacts</key>"})
        EXPECT_NE(xml.find(present), std::string::npos) << present << "\n" << xml;
}

TEST_F(LevelFileTest, AddingALevelKeepsTheEditedOne) {
    SceneSettings settings;
    settings.newLevel();
    settings.addNewLevel();
    settings.addNewLevel();
    const auto tab = settings.selectedProjectTab();
    const UUID selected = tab->levelSelected();
    settings.addNewLevel();
    EXPECT_EQ(tab->levelConfig().size(), 4u);
    EXPECT_EQ(tab->levelSelected(), selected);
    EXPECT_EQ(tab->levelListDropdownValues().size(), 4u);
}

TEST_F(LevelFileTest, AFileThatDoesNotLoadLeavesNoTab) {
    SceneSettings settings;
    settings.closeProjectTab(settings.projectTabs()[0]->id()); // leaves "Untitled 1"
    const auto untitled = settings.projectTabs()[0];
    ASSERT_TRUE(platform::files::atomicWrite(path("broken.plist"), "not a property list"));
    for (const std::string& file : {path("missing.plist"), path("broken.plist")}) {
        const OpenLevelResult result = settings.openLevel(file);
        EXPECT_FALSE(result.opened);
        EXPECT_NE(result.message.find(file), std::string::npos) << result.message;
        ASSERT_EQ(settings.projectTabs().size(), 1u);
        EXPECT_EQ(settings.projectTabs()[0], untitled); // the untitled tab stays
        EXPECT_EQ(settings.selectedProjectTab(), untitled);
        EXPECT_TRUE(printed("Failed to open: " + fileURLText(file)));
    }
    // A level file that is really empty (no first save's placeholder) is told as what it is not.
    ASSERT_TRUE(platform::files::atomicWrite(path("empty.plist"), ""));
    const OpenLevelResult empty = settings.openLevel(path("empty.plist"));
    EXPECT_FALSE(empty.opened);
    EXPECT_NE(empty.message.find("not a valid property list"), std::string::npos) << empty.message;
    // A level file without levels does not open either.
    ASSERT_TRUE(platform::files::atomicWrite(
        path("none.plist"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>levels</key><array/>"
                            "</dict></plist>"));
    EXPECT_FALSE(settings.openLevel(path("none.plist")).opened);
    EXPECT_EQ(settings.projectTabs().size(), 1u);
}

TEST_F(LevelFileTest, TheLoneUntitledTabIsReplacedOnlyWhenClean) {
    const std::string file = fixture();
    {
        SceneSettings settings;
        settings.closeProjectTab(settings.projectTabs()[0]->id());
        ASSERT_EQ(settings.projectTabs()[0]->name(), "Untitled 1");
        ASSERT_TRUE(settings.openLevel(file).opened);
        ASSERT_EQ(settings.projectTabs().size(), 1u);
        EXPECT_EQ(settings.projectTabs()[0]->name(), "Level Full");
    }
    {
        SceneSettings settings;
        settings.closeProjectTab(settings.projectTabs()[0]->id());
        settings.projectTabs()[0]->setIsProjectDirty(true); // changes are never dropped
        ASSERT_TRUE(settings.openLevel(file).opened);
        ASSERT_EQ(settings.projectTabs().size(), 2u);
        EXPECT_EQ(settings.projectTabs()[0]->name(), "Untitled 1");
        EXPECT_EQ(settings.selectedProjectTab()->name(), "Level Full");
    }
    {
        SceneSettings settings;
        settings.closeProjectTab(settings.projectTabs()[0]->id());
        settings.newLevel(); // two tabs: none is replaced
        ASSERT_TRUE(settings.openLevel(file).opened);
        EXPECT_EQ(settings.projectTabs().size(), 3u);
    }
}

TEST_F(LevelFileTest, OpenedFilesAreTheWorkspacesRecentDocuments) {
    const std::string ws = path("Game/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws + "Levels")));
    ASSERT_TRUE(createWorkspace(ws));
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(ws));
    EXPECT_TRUE(settings.recentDocumentItemsList().empty());

    const std::string source = fixture();
    std::vector<std::string> files;
    for (int i = 0; i < 11; ++i) {
        const std::string file = ws + "Levels/Level " + std::to_string(i) + ".plist";
        ASSERT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(file)));
        files.push_back(file);
    }
    ASSERT_TRUE(settings.openLevel(files[0]).opened);
    ASSERT_EQ(settings.recentDocumentItemsList().size(), 1u);
    EXPECT_EQ(settings.recentDocumentItemsList()[0].name, "Level 0.plist");
    EXPECT_EQ(settings.recentDocumentItemsList()[0].folderPath, ws + "Levels/");

    for (int i = 1; i < 11; ++i)
        ASSERT_TRUE(settings.openLevel(files[i]).opened);
    ASSERT_EQ(settings.recentDocumentItemsList().size(), 10u); // the ten newest
    EXPECT_EQ(settings.recentDocumentItemsList()[0].name, "Level 10.plist");
    ASSERT_TRUE(settings.openLevel(files[5]).opened); // again: to the top, no duplicate
    EXPECT_EQ(settings.recentDocumentItemsList().size(), 10u);
    EXPECT_EQ(settings.recentDocumentItemsList()[0].name, "Level 5.plist");
    int fives = 0;
    for (const auto& item : settings.recentDocumentItemsList())
        fives += item.name == "Level 5.plist";
    EXPECT_EQ(fives, 1);

    // The list is the workspace's: it comes back when the workspace is opened again.
    SceneSettings later;
    ASSERT_TRUE(later.openWorkspace(ws));
    EXPECT_EQ(later.recentDocumentItemsList().size(), 10u);
    later.clearRecentDocuments(ws);
    EXPECT_TRUE(later.recentDocumentItemsList().empty());
    SceneSettings cleared;
    ASSERT_TRUE(cleared.openWorkspace(ws));
    EXPECT_TRUE(cleared.recentDocumentItemsList().empty());

    // A save does not touch the list.
    ASSERT_TRUE(settings.openLevel(files[1]).opened);
    const auto before = settings.recentDocumentItemsList();
    ASSERT_TRUE(settings.saveLevel(path("elsewhere.plist")).saved);
    EXPECT_EQ(settings.recentDocumentItemsList(), before);
}

TEST_F(LevelFileTest, TheWorkspaceSettingsGiveNewLevelsTheirDefaults) {
    const std::string ws = path("Game/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws));
    {
        DBHelper db;
        db.dbConnection = db.openDatabase(true, ws, "editor.xspace");
        db.updateSetting(DBHelper::settingsNames::defaultSceneSize, "{1024.0,768.0}");
        db.updateSetting(DBHelper::settingsNames::defaultScaleMode, "resizeFill");
        closeDatabase(db);
    }
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(ws));
    EXPECT_EQ(currentAppConfig.base.defaultSceneSize, (CGSize{1024, 768}));
    settings.newLevel();
    const auto tab = settings.selectedProjectTab();
    EXPECT_EQ(tab->levelConfig()[0].settings.size, "{1024.0,768.0}");
    EXPECT_EQ(tab->levelConfig()[0].settings.scaleMode, "resizeFill");
}

// A level file its owner made read-only stays as it is: the writer refuses it with "The file is
// read-only." (also for a privileged process, which the system would let write anyway), leaving its
// content and mode, and nothing beside it. A file that may be written keeps its mode when replaced.
TEST_F(LevelFileTest, AReadOnlyLevelFileIsNotReplaced) {
    const std::string file = fixture("Locked.plist");
    const auto before = platform::files::readFile(file);
    const std::vector<Level> levels{newLevelRecord()};
    struct Case {
        std::filesystem::perms mode;
        bool refused;
    };
    using std::filesystem::perms;
    for (const Case& c : {Case{perms::owner_read | perms::group_read | perms::others_read, true},
                          Case{perms::owner_read, true},
                          Case{perms::owner_read | perms::owner_write | perms::group_read, false},
                          Case{perms::owner_read | perms::owner_write, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ASSERT_TRUE(platform::files::atomicWrite(file, *before));
        std::filesystem::permissions(file, c.mode);
        EXPECT_EQ(platform::files::isReadOnlyFile(file), c.refused);
        const SaveResult result = writeLevelFile(levels, file);
        EXPECT_EQ(result.saved, !c.refused);
        if (c.refused) {
            EXPECT_EQ(result.errors,
                      std::vector<std::string>{"The level file \"" + file +
                                               "\" could not be written: The file is read-only."});
            EXPECT_TRUE(platform::files::readFile(file) == before);
        } else {
            EXPECT_FALSE(platform::files::readFile(file) == before);
        }
        EXPECT_EQ(std::filesystem::status(file).permissions(), c.mode);
        EXPECT_EQ(QDir(QString::fromStdString(path(""))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Locked.plist"});
        std::filesystem::permissions(file, perms::owner_read | perms::owner_write);
    }
    // Through a link, the file it names answers; nothing there yet is no refusal.
    std::filesystem::permissions(file, perms::owner_read);
    std::filesystem::create_symlink(file, path("Link.plist"));
    EXPECT_TRUE(platform::files::isReadOnlyFile(path("Link.plist")));
    EXPECT_FALSE(writeLevelFile(levels, path("Link.plist")).saved);
    EXPECT_FALSE(platform::files::isReadOnlyFile(path("New.plist")));
    EXPECT_FALSE(platform::files::isReadOnlyFile(path("")));
    std::filesystem::permissions(file, perms::owner_read | perms::owner_write);
}

// A user without write permission on a file (another user's, in a folder everyone may write) cannot
// have it replaced either, though the folder would let the rename through. Run as another user in a
// child process where the test can change its user.
TEST_F(LevelFileTest, AnotherUsersLevelFileIsNotReplaced) {
    if (const std::string why = another_user::whyNot(65534, 65534); !why.empty()) GTEST_SKIP() << why;
    constexpr uid_t nobody = 65534;
    const std::string folder = path("Shared");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Everyone may pass through the test's folder and write in this one (no sticky bit).
    std::filesystem::permissions(path(""), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string theirs = folder + "/Theirs.plist";
    const std::string open = folder + "/Open.plist";
    ASSERT_TRUE(platform::files::atomicWrite(theirs, "kept"));
    ASSERT_TRUE(platform::files::atomicWrite(open, "replaced"));
    std::filesystem::permissions(theirs, std::filesystem::perms(0644));
    std::filesystem::permissions(open, std::filesystem::perms(0666));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only checks and writes, then ends without running anything of the parent's.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(10);
        const std::vector<Level> levels{newLevelRecord()};
        const SaveResult refused = writeLevelFile(levels, theirs);
        if (refused.saved) ::_exit(11);
        if (refused.errors.size() != 1 ||
            refused.errors[0].find("The file is read-only.") == std::string::npos)
            ::_exit(12);
        if (!writeLevelFile(levels, open).saved) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not change user, 11: replaced, 12: wrong reason, "
                                         "13: a writable file not saved";
    EXPECT_EQ(platform::files::readFile(theirs), "kept");
    EXPECT_EQ(std::filesystem::status(theirs).permissions(), std::filesystem::perms(0644));
    EXPECT_NE(platform::files::readFile(open), "replaced");
}

// A file that cannot be looked at (a link that leads round in a loop, a file in a folder the user may not
// search) or whose bytes cannot be read (the same size, but the user may not read it) is never taken for
// the one the stamp was taken of: a save must not write over what it cannot tell from it. A file as it
// was written is unchanged, and one that is gone too (there is nothing to write over). Asked as user
// 65534 in a child process where the test runs as root (whom permissions do not stop), as the test's
// own user otherwise.
TEST_F(LevelFileTest, AFileThatCannotBeSizedOrReadIsNotTakenAsUnchanged) {
    namespace fs = std::filesystem;
    const std::vector<Level> levels{newLevelRecord()};
    // Everyone may pass through the test's folder.
    fs::permissions(path(""), fs::perms::others_exec, fs::perm_options::add);
    const std::string open = path("Open"), closed = path("Closed");
    ASSERT_TRUE(fs::create_directory(open) && fs::create_directory(closed));
    fs::permissions(open, fs::perms(0755));
    const auto written = [&](const std::string& file) {
        const SaveResult result = writeLevelFile(levels, file);
        EXPECT_TRUE(result.saved && result.written) << file;
        fs::permissions(file, fs::perms(0644));
        return result.written.value_or(FileStamp{});
    };
    const struct {
        const char* name;
        std::string file;
        FileStamp stamp;
        bool changed;
        bool asAnotherUser; // needs a user whom permissions stop
    } rows[] = {
        {"a file as it was written", open + "/Level.plist", written(open + "/Level.plist"), false, false},
        {"a file that is gone", open + "/Gone.plist", written(open + "/Gone.plist"), false, false},
        {"a link that leads round in a loop", open + "/Loop.plist", written(open + "/Loop.plist"), true,
         false},
        {"a file in a folder the user may not search", closed + "/Level.plist",
         written(closed + "/Level.plist"), true, true},
        {"a file of the same size the user may not read", open + "/Unreadable.plist",
         written(open + "/Unreadable.plist"), true, true},
    };
    fs::remove(open + "/Gone.plist");
    fs::remove(open + "/Loop.plist");
    fs::create_symlink("Loop.plist", open + "/Loop.plist");
    fs::permissions(closed, fs::perms(0600)); // read and write, but no search
    fs::permissions(open + "/Unreadable.plist", fs::perms(0));

    // Each row's answer, as the user whom permissions stop.
    std::vector<int> answers;
    const auto ask = [&] {
        std::vector<char> told;
        for (const auto& row : rows)
            told.push_back(changedSince(row.file, row.stamp) ? 1 : 0);
        return told;
    };
    std::string whyNotAsked;
    if (::geteuid() != 0) {
        for (const char answer : ask())
            answers.push_back(answer);
    } else if ((whyNotAsked = another_user::whyNot(65534, 65534)).empty()) {
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child only asks and tells, then ends without running anything of the parent's.
            if (!another_user::become(65534, 65534)) ::_exit(10);
            const std::vector<char> answered = ask();
            const bool sent = ::write(told[1], answered.data(), answered.size()) == ssize_t(answered.size());
            ::_exit(sent ? 0 : 11);
        }
        ::close(told[1]);
        char answered[std::size(rows)] = {};
        const ssize_t read = ::read(told[0], answered, sizeof answered);
        ::close(told[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "10: could not change user";
        ASSERT_EQ(read, ssize_t(sizeof answered));
        for (const char answer : answered)
            answers.push_back(answer);
    } else {
        // Root, whom permissions do not stop: only the rows that do not need them.
        for (const char answer : ask())
            answers.push_back(answer);
    }
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        if (!whyNotAsked.empty() && rows[i].asAnotherUser) continue;
        EXPECT_EQ(answers[i] != 0, rows[i].changed);
    }
    fs::permissions(closed, fs::perms(0755));
    if (!whyNotAsked.empty()) GTEST_SKIP() << whyNotAsked << ": the rows that need permissions were not run";
}
