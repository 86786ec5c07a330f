/*
 * Checks that writeConfigPlist turns the character, obstacle and object lists held in the
 * workspace globals into plist files that load back equal. It also covers empty lists, other
 * config types, folder text without a final slash, failed writes, and values XML cannot carry. The
 * ListWriting fixture fills those globals from fixture files in SetUp, after its members have
 * copied the values found before. TearDown puts those copies and workingSpacePath back, so each
 * test may change the globals freely. The last test drives the same writing through the permission
 * manager.
 */
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <QTemporaryDir>

#include <filesystem>

#include <gtest/gtest.h>

using namespace stagewright;
namespace fs = std::filesystem;

namespace {

// Records compared field by field (not every record kind offers ==).
template <class T>
bool sameRecords(const std::optional<std::vector<T>>& read, const std::vector<T>& expected) {
    // A missing list or one of another length fails at once; otherwise records are paired by
    // index, so their order must match as well as their fields.
    if (!read || read->size() != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (!platform::plist::fieldsEqual((*read)[i], expected[i])) return false;
    return true;
}

// The fixture lists loaded into the workspace globals, an "Assets" folder to write them to, and the
// globals restored afterwards.
class ListWriting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // The trailing slash matters: the writer joins folder, name and extension as plain text,
        // as TheFolderTextIsJoinedAsItStands shows.
        assets = temp.path().toStdString() + "/Assets/";
        fs::create_directories(assets);
        const std::string fixtures = std::string(TROVALINTH_FIXTURES) + "/loaders/";
        // value() throws if the loaded configuration has no characters list, so a broken fixture
        // stops the test here rather than leaving the globals half filled.
        workspaceCharacters = std::get<CharacterConfig>(
                                  loadConfiguration(fixtures + "CharacterList.plist", configType::characters))
                                  .characters.value();
        workspaceObstacles = std::get<ObstacleConfig>(
                                 loadConfiguration(fixtures + "ObstacleList.plist", configType::obstacles))
                                 .obstacles.value();
        workspaceObjects = configurationList<GenericObject>(
            loadConfiguration(fixtures + "ObjectList.plist", configType::objects));
        ASSERT_FALSE(workspaceCharacters.empty());
        ASSERT_FALSE(workspaceObstacles.empty());
        ASSERT_FALSE(workspaceObjects.empty());
    }
    void TearDown() override {
        workspaceCharacters = savedCharacters;
        workspaceObstacles = savedObstacles;
        workspaceObjects = savedObjects;
        workingSpacePath = savedPath;
    }

    QTemporaryDir temp;
    std::string assets;
    // Member initializers run when the fixture is built, before SetUp overwrites the globals, so
    // these copies hold the values found beforehand and TearDown restores them.
    std::vector<Character> savedCharacters = workspaceCharacters;
    std::vector<Obstacle> savedObstacles = workspaceObstacles;
    std::vector<GenericObject> savedObjects = workspaceObjects;
    std::string savedPath = workingSpacePath;
};

} // namespace

TEST_F(ListWriting, EachListReadsBackEqual) {
    platform::CapturedOutput out;
    ASSERT_TRUE(writeConfigPlist(assets, "CharacterList", "plist", configType::characters));
    ASSERT_TRUE(writeConfigPlist(assets, "ObstacleList", "plist", configType::obstacles));
    ASSERT_TRUE(writeConfigPlist(assets, "ObjectList", "plist", configType::objects));
    // Three successful writes print nothing at all.
    EXPECT_TRUE(out.lines().empty());

    const auto characters = loadConfiguration("CharacterList", "plist", assets, configType::characters);
    ASSERT_TRUE(std::holds_alternative<CharacterConfig>(characters));
    // The written character list carries no schema entry.
    EXPECT_EQ(std::get<CharacterConfig>(characters).schema, std::nullopt);
    EXPECT_TRUE(sameRecords(std::get<CharacterConfig>(characters).characters, workspaceCharacters));
    const auto obstacles = loadConfiguration("ObstacleList", "plist", assets, configType::obstacles);
    ASSERT_TRUE(std::holds_alternative<ObstacleConfig>(obstacles));
    EXPECT_TRUE(sameRecords(std::get<ObstacleConfig>(obstacles).obstacles, workspaceObstacles));
    EXPECT_EQ(configurationList<GenericObject>(
                  loadConfiguration("ObjectList", "plist", assets, configType::objects)),
              workspaceObjects);

    const std::string xml = platform::files::readFile(assets + "ObjectList.plist").value();
    // rfind with position 0 only matches at the very start, so this checks that the file begins
    // with the XML declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
}

TEST_F(ListWriting, AnEmptyListIsWrittenAsAnEmptyArray) {
    workspaceCharacters.clear();
    ASSERT_TRUE(writeConfigPlist(assets, "CharacterList", "plist", configType::characters));
    const std::string xml = platform::files::readFile(assets + "CharacterList.plist").value();
    // An emptied list still writes its key, followed by a self-closing empty array, rather than
    // leaving the key out.
    EXPECT_NE(xml.find("<key>characters</key>\n\t<array/>"), std::string::npos) << xml;
    const auto read = loadConfiguration("CharacterList", "plist", assets, configType::characters);
    EXPECT_TRUE(sameRecords(std::get<CharacterConfig>(read).characters, std::vector<Character>{}));
}

TEST_F(ListWriting, OtherTypesWriteNothing) {
    for (configType type : {configType::app, configType::level}) {
        // For the app and level types the writer has no list to write: it reports success and
        // creates no file.
        EXPECT_TRUE(writeConfigPlist(assets, "Other", "plist", type));
        EXPECT_FALSE(fs::exists(assets + "Other.plist"));
    }
}

TEST_F(ListWriting, TheFolderTextIsJoinedAsItStands) {
    // Dropping the final slash gives a folder text ending in Assets, so the written path becomes
    // AssetsCharacterList.plist beside the folder, not inside it.
    const std::string withoutSeparator = assets.substr(0, assets.size() - 1);
    ASSERT_TRUE(writeConfigPlist(withoutSeparator, "CharacterList", "plist", configType::characters));
    EXPECT_TRUE(fs::exists(temp.path().toStdString() + "/AssetsCharacterList.plist"));
    EXPECT_FALSE(fs::exists(assets + "CharacterList.plist"));
}

TEST_F(ListWriting, AFailedWriteIsReportedAndLeavesTheFileAlone) {
    platform::CapturedOutput out;
    // The folder does not exist, so the write fails and prints exactly one line that starts with
    // the list name.
    EXPECT_FALSE(writeConfigPlist(assets + "missing/", "CharacterList", "plist", configType::characters));
    ASSERT_EQ(out.lines().size(), 1u);
    EXPECT_EQ(out.lines()[0].rfind("Configuration error (CharacterList): ", 0), 0u) << out.lines()[0];

    // No workspace: the relative folder is refused, not written in the working directory.
    EXPECT_FALSE(writeConfigPlist("Assets/", "ObjectList", "plist", configType::objects));
    // The refused relative write adds exactly one more error line, and no file appears under the
    // working directory.
    EXPECT_EQ(out.lines().size(), 2u);
    EXPECT_EQ(out.lines()[1].rfind("Configuration error (ObjectList): ", 0), 0u);
    EXPECT_FALSE(fs::exists("Assets/ObjectList.plist"));
}

TEST_F(ListWriting, AListXMLCannotHoldIsNotWritten) {
    ASSERT_TRUE(platform::files::atomicWrite(assets + "CharacterList.plist", "old"));
    // An eight-byte name with an embedded NUL character, which an XML plist cannot represent.
    workspaceCharacters[0].elementName = std::string("bad\0name", 8);
    platform::CapturedOutput out;
    EXPECT_FALSE(writeConfigPlist(assets, "CharacterList", "plist", configType::characters));
    ASSERT_EQ(out.lines().size(), 1u);
    // The error names the offending field by its path: list key, index, then field name.
    EXPECT_EQ(out.lines()[0].rfind("Configuration error (CharacterList): characters[0].elementName: ", 0), 0u)
        << out.lines()[0];
    // The earlier content survives, so the failing value is caught before anything reaches the
    // file.
    EXPECT_EQ(platform::files::readFile(assets + "CharacterList.plist"), "old");
}

TEST_F(ListWriting, ThePermissionManagerWritesTheObstacleAndObjectLists) {
    // Unlike the other tests, this one sets the workspace folder; the lists come out in its Assets
    // subfolder, which is where assets points.
    workingSpacePath = temp.path().toStdString() + "/";
    EXPECT_TRUE(permissionManager().writeObstacleList(workingSpacePath, true));
    EXPECT_TRUE(permissionManager().writeObjectList(workingSpacePath, true));
    EXPECT_TRUE(sameRecords(
        std::get<ObstacleConfig>(loadConfiguration("ObstacleList", "plist", assets, configType::obstacles))
            .obstacles,
        workspaceObstacles));
    EXPECT_EQ(configurationList<GenericObject>(
                  loadConfiguration("ObjectList", "plist", assets, configType::objects)),
              workspaceObjects);
    // Only the two lists asked for are written; the character list stays absent.
    EXPECT_FALSE(fs::exists(assets + "CharacterList.plist"));
}
