/*
 * Tests the editor's workspace globals and helpers: the built-in app config and empty workspace
 * collections, how configured debug options turn into sprite-view flags, how enum and string lists
 * turn into comma-separated text and back, and the file queries and listers behind the asset
 * browsers. A test that changes currentAppConfig or workingSpacePath holds a SavedGlobals so later
 * tests start from the defaults. The file tests build their folders under a QTemporaryDir and
 * capture printed output to check which failures are reported.
 */
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "platform/foundation/output.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace stagewright;
namespace fs = std::filesystem;

namespace stagewright {
// A value that differs is shown in its text form.
static void PrintTo(const EditValue& value, std::ostream* out) {
    *out << description(value);
}
} // namespace stagewright

namespace {

// Restores the workspace globals a test changes.
struct SavedGlobals {
    // Copies both globals on construction, and the destructor writes them back, so they are
    // restored even when an ASSERT leaves the test early.
    SavedGlobals() : config(currentAppConfig), path(workingSpacePath) {}
    ~SavedGlobals() {
        currentAppConfig = config;
        workingSpacePath = path;
    }
    appConfig config;
    std::string path;
};

void touch(const std::string& path) {
    // Writes one byte so the file exists and is not empty; the temporary stream closes at the end
    // of the statement.
    std::ofstream(path) << "x";
}

// Flattens rows to "name|type" so one vector comparison checks both the order and how each name
// was split, e.g. "a.b.png" gives "a.b|png".
std::vector<std::string> names(const std::vector<fileItem>& items) {
    std::vector<std::string> out;
    for (const fileItem& item : items)
        out.push_back(item.name + "|" + item.type);
    return out;
}

} // namespace

// Holds no SavedGlobals and expects the globals to equal the defaults, so it depends on every
// other test having restored what it changed.
TEST(EditorGlobals, TheBuiltInSettingsAreInForceUntilAWorkspaceLoads) {
    const appConfig config = defaultAppConfig();
    EXPECT_FALSE(config.base.darkMode);
    EXPECT_EQ(config.base.defaultImageType, imageType::png);
    EXPECT_EQ(config.base.defaultSoundType, soundType::wav);
    EXPECT_EQ(config.base.defaultImageScale, imageScaling::x2);
    EXPECT_EQ(config.base.defaultSceneOrientation, sceneOrientationType::landscape);
    EXPECT_EQ(config.base.defaultScaleMode, "aspectFill");
    EXPECT_EQ(config.base.defaultAnchorPoint, (platform::CGPoint{0.5, 0.5}));
    EXPECT_EQ(config.base.defaultSceneSize, (platform::CGSize{874, 402}));
    EXPECT_TRUE(config.debugOptions.empty());
    EXPECT_EQ(currentAppConfig, config);
    EXPECT_EQ(workingSpacePath, "");
    EXPECT_TRUE(workspaceObjects.empty());
    EXPECT_TRUE(workspaceCharacters.empty());
    EXPECT_TRUE(workspaceObstacles.empty());
    EXPECT_TRUE(workspaceLibraryObjects.empty());
}

TEST(EditorGlobals, DebugOptionsBecomeViewOptions) {
    SavedGlobals saved;
    using O = platform::SKViewDebugOption;
    // An empty list and a list holding only none both give raw value 0, so none adds no flag.
    currentAppConfig.debugOptions = {};
    EXPECT_EQ(spriteViewDebugOptions().rawValue, 0u);
    currentAppConfig.debugOptions = {DebugOption::none};
    EXPECT_EQ(spriteViewDebugOptions().rawValue, 0u);
    const std::pair<DebugOption, O> pairs[] = {
        {DebugOption::showsFPS, O::showsFPS},
        {DebugOption::showsDrawCount, O::showsDrawCount},
        {DebugOption::showsFields, O::showsFields},
        {DebugOption::showsNodeCount, O::showsNodeCount},
        {DebugOption::showsQuadCount, O::showsQuadCount},
        {DebugOption::showsPhysics, O::showsPhysics},
    };
    for (const auto& [option, viewOption] : pairs) {
        // Each option is repeated and paired with none, yet the expected set holds exactly one
        // flag: duplicates collapse and none adds nothing. toString labels a failing case.
        currentAppConfig.debugOptions = {option, option, DebugOption::none};
        platform::SKViewDebugOptions expected;
        expected.insert(viewOption);
        EXPECT_EQ(spriteViewDebugOptions(), expected) << toString(option);
    }
    // Two options combine into one set, and an option not listed (showsFields) stays out.
    currentAppConfig.debugOptions = {DebugOption::showsPhysics, DebugOption::showsFPS};
    EXPECT_TRUE(spriteViewDebugOptions().contains(O::showsPhysics));
    EXPECT_TRUE(spriteViewDebugOptions().contains(O::showsFPS));
    EXPECT_FALSE(spriteViewDebugOptions().contains(O::showsFields));
}

TEST(EditorGlobals, CommaSeparatedTextsOfLists) {
    struct Case {
        EditValue value;
        std::string text;
    };
    // Only lists of the four listed enum kinds and lists of strings are joined; any other vector
    // kind, a plain string or a single enum gives "". Strings are joined as they are, so {"a b",
    // "", "c"} becomes "a b,,c".
    const std::vector<Case> cases = {
        {std::vector<objectClassType>{objectClassType::barrier, objectClassType::mirage}, "barrier,mirage"},
        {std::vector<DebugOption>{DebugOption::showsFPS, DebugOption::showsPhysics}, "showsFPS,showsPhysics"},
        {std::vector<collisionTypes>{collisionTypes::floor, collisionTypes::humanPlayer},
         "floor,humanPlayer"},
        {std::vector<actionType>{actionType::idle, actionType::attack}, "idle,attack"},
        {std::vector<std::string>{"a b", "", "c"}, "a b,,c"},
        {std::vector<objectClassType>{}, ""},
        {std::vector<std::string>{}, ""},
        {std::vector<deviceName>{deviceName::iPad}, ""},                         // a list of no listed kind
        {std::vector<groundPhysicsAngleType>{groundPhysicsAngleType::none}, ""}, // the same
        {std::string("barrier"), ""},                                            // no list at all
        {objectClassType::barrier, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commaSeparatedString(c.value), c.text) << description(c.value);
}

TEST(EditorGlobals, StringListsReadCaseNames) {
    EXPECT_EQ(stringList("", stringListKind::objectClassList), EditValue(std::vector<objectClassType>{}));
    EXPECT_EQ(stringList("", stringListKind::groundAngleList),
              EditValue(std::vector<groundPhysicsAngleType>{}));
    EXPECT_EQ(stringList("barrier,mirage", stringListKind::objectClassList),
              EditValue(std::vector<objectClassType>{objectClassType::barrier, objectClassType::mirage}));
    // Pieces are not trimmed; a piece that names no case is left out.
    EXPECT_EQ(stringList("barrier,,mirage,", stringListKind::objectClassList),
              EditValue(std::vector<objectClassType>{objectClassType::barrier, objectClassType::mirage}));
    // " mirage" keeps its leading space, names no case and is dropped, leaving only barrier.
    EXPECT_EQ(stringList("barrier, mirage", stringListKind::objectClassList),
              EditValue(std::vector<objectClassType>{objectClassType::barrier}));
    // Uses the first and last angle cases rather than spelled names, and puts back before front to
    // check that the text's order is kept.
    const auto angles = allCases<groundPhysicsAngleType>();
    const std::string text =
        std::string(toString(angles.back())) + "," + std::string(toString(angles.front()));
    EXPECT_EQ(stringList(text, stringListKind::groundAngleList),
              EditValue(std::vector<groundPhysicsAngleType>{angles.back(), angles.front()}));
}

TEST(EditorGlobals, FileQueries) {
    QTemporaryDir temp;
    const std::string root = temp.path().toStdString();
    fs::create_directories(root + "/Folder/sub");
    touch(root + "/Folder/b.png");
    touch(root + "/Folder/a.png");
    touch(root + "/plain.txt");

    EXPECT_TRUE(directoryExists(root + "/Folder"));
    // A trailing separator still counts as the directory.
    EXPECT_TRUE(directoryExists(root + "/Folder/"));
    EXPECT_FALSE(directoryExists(root + "/plain.txt"));
    EXPECT_FALSE(directoryExists(root + "/missing"));
    EXPECT_FALSE(directoryExists(""));

    // Printed lines are collected from here on. The next two queries print nothing: a.png is
    // returned though b.png was made first, so the pick goes by name, and a folder holding only
    // sub-folders gives nullopt quietly.
    platform::CapturedOutput out;
    EXPECT_EQ(getFirstFileInDirectory(root + "/Folder/"), root + "/Folder/a.png");
    fs::create_directories(root + "/OnlyFolders/aa");
    EXPECT_EQ(getFirstFileInDirectory(root + "/OnlyFolders/"), std::nullopt);
    EXPECT_TRUE(out.lines().empty());
    // A missing folder prints one line; rfind(prefix, 0) == 0 checks that the line starts with the
    // prefix.
    EXPECT_EQ(getFirstFileInDirectory(root + "/missing/"), std::nullopt);
    ASSERT_EQ(out.lines().size(), 1u);
    EXPECT_EQ(out.lines()[0].rfind("Error getFirstFileInDirectory: ", 0), 0u);
    // A regular file given as the folder also fails and prints, making the second line.
    EXPECT_EQ(getFirstFileInDirectory(root + "/plain.txt"), std::nullopt);
    EXPECT_EQ(out.lines().size(), 2u);
}

TEST(EditorGlobals, TheListerKeepsImagesOrSoundsSortedByName) {
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString() + "/Assets/Images/Obstacles";
    fs::create_directories(folder + "/animated");
    // A directory named folder.png is listed as "folder|png", so entries are picked by name, not
    // by whether they are files.
    fs::create_directories(folder + "/folder.png");
    // Of these names, png, jpg, gif, svg and jpeg are kept as images; "ROCK.PNG", txt, no
    // extension, ".bak", "none" and mp4a are left out. Sorting is by bytes, so "." comes before
    // "Z" and "Z" before "a".
    for (const char* name : {"rock.png", "Zebra.jpg", "apple.gif", "ROCK.PNG", "vector.svg", "photo.jpeg",
                             "readme.txt", "noextension", ".hidden.png", "a.b.png", "tune.m4a", "tune.mp4a",
                             "tune.wav", "rock.png.bak", "icon.none"})
        touch(folder + "/" + name);

    platform::CapturedOutput out;
    const auto images = listFileItems(folder, fileListKind::images, sceneObjectType::obstacles);
    EXPECT_EQ(names(images),
              (std::vector<std::string>{".hidden|png", "Zebra|jpg", "a.b|png", "apple|gif", "folder|png",
                                        "photo|jpeg", "rock|png", "vector|svg"}));
    for (const fileItem& item : images) {
        EXPECT_EQ(item.folder, folder);
        EXPECT_EQ(item.sceneObjectType, sceneObjectType::obstacles);
    }
    // Each row gets its own tag, even within one listing.
    EXPECT_NE(images[0].tag, images[1].tag);

    const auto sounds = listFileItems(folder + "/", fileListKind::sounds, sceneObjectType::none);
    EXPECT_EQ(names(sounds), (std::vector<std::string>{"tune|m4a", "tune|wav"}));
    // The folder field keeps the path as it was passed, trailing separator included.
    EXPECT_EQ(sounds[0].folder, folder + "/");

    // Two listings give rows that differ by tag only.
    const auto again = listFileItems(folder, fileListKind::images, sceneObjectType::obstacles);
    EXPECT_NE(again[0], images[0]);
    // Rows from two listings are unequal by tag, yet neither orders before the other, so ordering
    // ignores the tag.
    EXPECT_FALSE(again[0] < images[0] || images[0] < again[0]);

    // Unlike getFirstFileInDirectory, a missing folder gives an empty list and prints nothing.
    EXPECT_TRUE(listFileItems(folder + "/missing", fileListKind::images, sceneObjectType::none).empty());
    EXPECT_TRUE(out.lines().empty());
}

// With no workspace open the relative folders built from the empty workspace path list nothing,
// even where the working directory holds such folders.
TEST(EditorGlobals, RelativePathsFindNothing) {
    QTemporaryDir temp;
    const std::string cwd = fs::current_path().string();
    // chdir changes the whole process's working directory, so the old one is put back at the end.
    ASSERT_EQ(::chdir(temp.path().toUtf8().constData()), 0);
    fs::create_directories("Assets/Images/Obstacles/sub");
    touch("Assets/Images/Obstacles/rock.png");
    touch("Assets/Images/Obstacles/sub/frame.png");
    EXPECT_TRUE(
        listFileItems("Assets/Images/Obstacles", fileListKind::images, sceneObjectType::obstacles).empty());
    // The relative path names a folder that exists under the working directory, yet it is reported
    // as missing.
    EXPECT_FALSE(directoryExists("Assets/Images/Obstacles/sub"));
    platform::CapturedOutput out;
    EXPECT_EQ(getFirstFileInDirectory("Assets/Images/Obstacles/sub/"), std::nullopt);
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}
