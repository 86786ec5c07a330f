/*
 * Tests how a workspace folder is created from the templates and then opened. createWorkspace lays
 * out the folders and copies the template files. SceneSettings::openWorkspace fills the global
 * object, obstacle and character lists and builds workspaceLibraryObjects from them in that order.
 * loadAssetLists lists the open workspace's sound and image files. The fixture adds a folder
 * snapshot, used to prove that a repeated or failed creation touched nothing, a count of the
 * object list read through the configuration loader, and a write helper that fails the test when a
 * write fails.
 */
#include "model_fixture.h"

#include "Trovalinth/Loaders/configloader.h"
#include "platform/foundation/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>
#include <map>

using namespace stagewright;
using stagewright::testing::ModelTest;

namespace {

class WorkspaceTest : public ModelTest {
protected:
    // Every item below the folder with its size (files) or "dir".
    std::map<std::string, std::string> snapshot(const std::string& folder) const {
        // Keys are paths relative to the folder: with folder "/t/Game/", the entry
        // "/t/Game/Levels" is stored as "Levels".
        std::map<std::string, std::string> out;
        // Hidden entries count too, and subdirectories are walked, so any item created anywhere
        // below the folder changes the map.
        QDirIterator it(QString::fromStdString(folder),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const std::string key = info.filePath().toStdString().substr(folder.size());
            // The database is compared only by its presence, never by its size or modification
            // time.
            if (info.fileName() == "editor.xspace") {
                out[key] = "database";
                continue;
            }
            // A file's value joins its size and modification time, so rewriting a file with the
            // same number of bytes still changes the snapshot.
            out[key] = info.isDir()
                           ? "dir"
                           : std::to_string(info.size()) + info.lastModified().toString().toStdString();
        }
        return out;
    }

    // The number of entries of the workspace's object list file.
    static size_t objectListSize(const std::string& ws) {
        // The expected count comes from the file itself through the loader, so the tests do not
        // depend on how many entries the template holds.
        return configurationList<GenericObject>(
                   loadConfiguration(ws + "Assets/ObjectList.plist", configType::objects))
            .size();
    }

    void writeFile(const std::string& file, const std::string& text) {
        // A failed ASSERT here returns only from this helper; the test is marked failed, but the
        // caller goes on.
        ASSERT_TRUE(platform::files::atomicWrite(file, text)) << file;
    }

    // These are the ten kind folders that creation must make under Assets/Images.
    const char* kinds[10] = {"Obstacles", "Characters", "Checkpoints", "Coins",    "Shields",
                             "Artifacts", "Ground",     "Backgrounds", "LevelEnd", "PhaseEnd"};
};

// The first obstacle sets most fields and the second only a name, so decoding must fill in every
// absent field.
const char* const kObstacles = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>obstacles</key><array>
<dict><key>id</key><string>11111111-1111-4111-8111-111111111111</string><key>elementName</key><string>spikes</string>
<key>objectClassType</key><string>stoneSpike</string><key>image</key><string>spikes_1</string>
<key>sceneObjectType</key><string>obstacles</string><key>useGravity</key><true/><key>isDynamic</key><false/>
<key>zPosition</key><real>3</real></dict>
<dict><key>elementName</key><string>barrel</string></dict>
</array></dict></plist>)";

// A single character entry, so its place in the library can be checked by index.
const char* const kCharacters = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>characters</key><array>
<dict><key>elementName</key><string>bat</string><key>sceneObjectType</key><string>character</string></dict>
</array></dict></plist>)";

} // namespace

// Creation into an existing empty folder must produce the listed files and the kind folders. A
// second run must leave the snapshot equal and print no error line.
TEST_F(WorkspaceTest, LayoutFromTheTemplates) {
    const std::string ws = path("Game/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    EXPECT_TRUE(createWorkspace(ws));
    for (const char* item :
         {"editor.xspace", "Levels", "Assets/ObjectList.plist", "Assets/CharacterList.plist",
          "Assets/ObstacleList.plist", "Assets/Sounds", "Assets/Images/Extras/placeholder.png"})
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ws + item))) << item;
    for (const char* kind : kinds)
        EXPECT_TRUE(QFileInfo(QString::fromStdString(ws + "Assets/Images/" + kind)).isDir()) << kind;
    // Copies of the application's (read-only) resources can be changed.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(ws + "Assets/ObjectList.plist")).isWritable());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(ws + "Assets/Images/Extras/placeholder.png")).isWritable());

    // A second run changes nothing.
    const auto before = snapshot(ws);
    EXPECT_TRUE(createWorkspace(ws));
    EXPECT_EQ(snapshot(ws), before);
    EXPECT_FALSE(printedStartingWith("error"));
}

// Because an Assets folder already exists, its object list keeps the text "mine" and no character
// list is added. The placeholder image and the kind folders are still created.
TEST_F(WorkspaceTest, AnExistingAssetsFolderKeepsItsLists) {
    const std::string ws = path("Old/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws + "Assets")));
    writeFile(ws + "Assets/ObjectList.plist", "mine");
    EXPECT_TRUE(createWorkspace(ws));
    EXPECT_EQ(platform::files::readFile(ws + "Assets/ObjectList.plist"), "mine");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ws + "Assets/CharacterList.plist")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ws + "Assets/Images/Extras/placeholder.png")));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(ws + "Assets/Images/PhaseEnd")).isDir());
}

TEST_F(WorkspaceTest, AMissingTemplateCreatesNothing) {
    const std::string templates = path("templates/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(templates)));
    for (const char* name : {"ObjectList.plist", "ObstacleList.plist", "placeholder.png"})
        writeFile(templates + name, "x");
    // The template root lacks CharacterList.plist, so one source file is missing.
    setWorkspaceTemplateRoot(templates);
    const std::string ws = path("New/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    // Creation fails with exactly one error line, and the empty snapshot shows that nothing was
    // written before the missing template was found.
    EXPECT_FALSE(createWorkspace(ws));
    EXPECT_EQ(output.lines(), std::vector<std::string>{"Error: Source File not found."});
    EXPECT_TRUE(snapshot(ws).empty());
}

TEST_F(WorkspaceTest, AFailedCreationIsNotOpened) {
    // The chosen path is a plain file, so a workspace cannot be made there.
    writeFile(path("plain file"), "x");
    SceneSettings settings;
    EXPECT_FALSE(settings.createAndOpenWorkspace(path("plain file")));
    // A failed creation sets no global path, stores no default and prints no selection line.
    EXPECT_TRUE(workingSpacePath.empty());
    EXPECT_FALSE(defaults.defaults().stringForKey("workingSpacePath"));
    EXPECT_FALSE(printedStartingWith("Selected workspace: "));
}

TEST_F(WorkspaceTest, OpeningFillsTheGlobalsAndTheLibraryInOrder) {
    const std::string ws = path("Game/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws));
    writeFile(ws + "Assets/ObstacleList.plist", kObstacles);
    writeFile(ws + "Assets/CharacterList.plist", kCharacters);

    SceneSettings settings;
    const size_t printedBefore = output.lines().size();
    // An absent path is refused without printing anything.
    EXPECT_FALSE(settings.openWorkspace(std::nullopt));
    EXPECT_EQ(output.lines().size(), printedBefore);
    ASSERT_TRUE(settings.openWorkspace(ws));
    EXPECT_EQ(workingSpacePath, ws);
    EXPECT_EQ(defaults.defaults().stringForKey("workingSpacePath"), ws);
    EXPECT_TRUE(printed("Selected workspace: " + ws + "\n  initial path: " + ws + "\n  urlPath: " + ws));
    // The library holds the objects first, then both obstacles, then the one character. With 5
    // objects, for example, the library has 8 entries: spikes at 5, barrel at 6 and bat at 7.
    const size_t objects = objectListSize(ws); // the template's object list
    ASSERT_GT(objects, 0u);
    EXPECT_EQ(workspaceObjects.size(), objects);
    ASSERT_EQ(workspaceObstacles.size(), 2u);
    ASSERT_EQ(workspaceCharacters.size(), 1u);
    ASSERT_EQ(workspaceLibraryObjects.size(), objects + 3);
    EXPECT_EQ(workspaceLibraryObjects[objects - 1].elementName, workspaceObjects[objects - 1].elementName);
    const GenericObject& spikes = workspaceLibraryObjects[objects];
    EXPECT_EQ(spikes.elementName, "spikes");
    // The id string from the plist is parsed into the id and can be read back unchanged.
    EXPECT_EQ(spikes.id->uuidString(), "11111111-1111-4111-8111-111111111111");
    EXPECT_EQ(spikes.objectClassType, "stoneSpike");
    EXPECT_EQ(spikes.image, "spikes_1");
    EXPECT_EQ(spikes.sceneObjectType, "obstacles");
    EXPECT_EQ(spikes.useGravity, true);
    EXPECT_EQ(spikes.isDynamic, false);
    // devices is absent from the plist, so the decoded value stays empty.
    EXPECT_FALSE(spikes.devices);
    EXPECT_EQ(workspaceLibraryObjects[objects + 1].elementName, "barrel");
    EXPECT_EQ(workspaceLibraryObjects[objects + 2].elementName, "bat");
    // The folder is remembered.
    EXPECT_TRUE(bookmarksManager().findBookmark(ws + "Levels/x.plist"));
}

TEST_F(WorkspaceTest, AMissingObjectListLeavesOnlyTheSummaries) {
    const std::string ws = path("Game/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws));
    writeFile(ws + "Assets/ObstacleList.plist", kObstacles);
    QFile::remove(QString::fromStdString(ws + "Assets/ObjectList.plist"));
    // Three stale entries are left in the global list. After the open the list is empty, so
    // opening replaces the earlier contents instead of appending to them.
    workspaceObjects.resize(3);
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(ws));
    EXPECT_TRUE(workspaceObjects.empty());
    // With no object list, the library holds only the two obstacles followed by the characters.
    EXPECT_EQ(workspaceLibraryObjects.size(), 2u + workspaceCharacters.size());
    EXPECT_EQ(workspaceLibraryObjects[0].elementName, "spikes");
}

TEST_F(WorkspaceTest, ReopeningAtStartUp) {
    // A folder name with "%" and blanks reopens: the path is stored as it is.
    const std::string ws = path("50% done/My Game");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws + "/"));
    // The stored path has no trailing "/", and the blank and "%" in it test that it is read as a
    // plain path.
    defaults.defaults().setString("workingSpacePath", ws); // without the final "/"
    // Constructing SceneSettings reopens the stored workspace. Both the global path and the stored
    // default gain the final "/", while the printed initial path shows the value as it was stored.
    SceneSettings settings;
    EXPECT_FALSE(workspacePathMissing);
    EXPECT_EQ(workingSpacePath, ws + "/");
    EXPECT_EQ(defaults.defaults().stringForKey("workingSpacePath"), ws + "/");
    EXPECT_TRUE(
        printed("Selected workspace: " + ws + "/\n  initial path: " + ws + "\n  urlPath: " + ws + "/"));
    EXPECT_EQ(workspaceObjects.size(), objectListSize(ws + "/"));
    EXPECT_EQ(settings.projectTabs().size(), 1u);

    // Asking to reopen with no path fails.
    EXPECT_FALSE(settings.reopenWorkspace(std::nullopt));
}

TEST_F(WorkspaceTest, OpeningAWorkspaceChosenAsAFileURL) {
    const std::string ws = path("a b/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws));
    SceneSettings settings;
    // FullyEncoded turns the blank into "%20", so opening must decode the URL back to the local
    // path.
    const std::string url =
        "file://" + QUrl::fromLocalFile(QString::fromStdString(ws)).path(QUrl::FullyEncoded).toStdString();
    ASSERT_TRUE(settings.openWorkspace(url));
    EXPECT_EQ(workingSpacePath, ws);
    // Only the plain path is stored, never the URL form.
    EXPECT_EQ(defaults.defaults().stringForKey("workingSpacePath"), ws); // one form: the plain path
}

TEST_F(WorkspaceTest, AssetListsFollowTheWorkspaceFolders) {
    const std::string ws = path("Game/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws));
    // skip.mp4a and upper.PNG are not expected in the lists below, so only these exact extensions
    // count, in lowercase.
    for (const char* file : {"Assets/Sounds/b.wav", "Assets/Sounds/a.m4a", "Assets/Sounds/skip.mp4a",
                             "Assets/Images/Coins/gold.png", "Assets/Images/Obstacles/rock.png",
                             "Assets/Images/Obstacles/Box.jpg", "Assets/Images/Obstacles/upper.PNG"})
        writeFile(ws + file, "x");
    SceneSettings settings;
    // Nothing has been opened yet, so both lists stay empty.
    settings.loadAssetLists(); // no workspace open: nothing is listed
    EXPECT_TRUE(settings.audioList().empty());
    EXPECT_TRUE(settings.imageList().empty());

    ASSERT_TRUE(settings.openWorkspace(ws));
    settings.loadAssetLists();
    std::vector<std::string> sounds, images;
    for (const auto& f : settings.audioList()) {
        // Every sound must carry no scene type and point at the Sounds folder.
        sounds.push_back(f.name + "." + f.type);
        EXPECT_EQ(f.sceneObjectType, sceneObjectType::none);
        EXPECT_EQ(f.folder, ws + "Assets/Sounds/");
    }
    for (const auto& f : settings.imageList())
        images.push_back(std::string(toString(f.sceneObjectType)) + "/" + f.name + "." + f.type);
    EXPECT_EQ(sounds, (std::vector<std::string>{"a.m4a", "b.wav"}));
    // Obstacles first (case order of the kinds), each folder sorted by name; the placeholder's folder is
    // no kind's.
    EXPECT_EQ(images, (std::vector<std::string>{"obstacles/Box.jpg", "obstacles/rock.png", "coin/gold.png"}));

    // The lists are rebuilt, not appended to.
    settings.loadAssetLists();
    // A third call keeps 2 sounds and 3 images.
    EXPECT_EQ(settings.audioList().size(), 2u);
    EXPECT_EQ(settings.imageList().size(), 3u);
}

// An object list of many empty definitions ("<dict/>", seven bytes each) opens, and its records cost
// memory in proportion to the list's bytes: the definitions keep their large, mostly absent parts on
// the heap, so the list decodes within a quarter of the reader's bound of 256 bytes built per byte
// read, and the library's copy of each holds only what the library shows.
TEST_F(WorkspaceTest, AnObjectListOfManyEmptyEntriesOpensInProportionToItsBytes) {
    const std::string ws = path("Many/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws));
    // Each "<dict/>" is 7 bytes, so the list exceeds 700000 bytes and the bound passed below
    // exceeds 44.8 million.
    constexpr size_t empty = 100000;
    std::string list =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
        "<dict><key>elementName</key><string>crate</string><key>imageType</key><string>jpg</string>"
        "<key>sceneObjectType</key><string>obstacles</string>"
        "<key>physics</key><dict/></dict>";
    for (size_t i = 0; i < empty; ++i)
        list += "<dict/>";
    list += "</array></plist>";
    writeFile(ws + "Assets/ObjectList.plist", list);

    // What decoding builds, as the decoder counts it: within 64 bytes per byte of the list.
    auto document = platform::plist::Document::parse(list);
    ASSERT_TRUE(document) << document.error();
    const auto decoded =
        platform::plist::decode<std::vector<GenericObject>>(document->root(), 64 * list.size());
    ASSERT_TRUE(decoded) << decoded.error();
    // The crate plus every empty entry makes 100001 records.
    EXPECT_EQ(decoded->size(), empty + 1);

    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(ws));
    ASSERT_EQ(workspaceObjects.size(), empty + 1);
    // The workspace's own copy keeps the empty physics dictionary as a present value.
    EXPECT_TRUE(workspaceObjects[0].physics);
    ASSERT_EQ(workspaceLibraryObjects.size(),
              empty + 1 + workspaceObstacles.size() + workspaceCharacters.size());
    // The library's copy: what a cell shows and a click needs, not the physics.
    const GenericObject& crate = workspaceLibraryObjects[0];
    EXPECT_EQ(crate.id, workspaceObjects[0].id);
    EXPECT_EQ(crate.elementName, "crate");
    EXPECT_EQ(crate.imageType, "jpg");
    EXPECT_EQ(crate.sceneObjectType, "obstacles");
    EXPECT_FALSE(crate.physics);
    // Every empty definition has an id of its own.
    EXPECT_TRUE(workspaceLibraryObjects[empty].id);
    EXPECT_NE(workspaceLibraryObjects[empty].id, workspaceLibraryObjects[1].id);
}
