// Every file the editor writes refuses a target that may not be written, through the one decision
// (platform::files::refusalToWrite, asked by atomicWrite): a plain atomicWrite, a level file (the writer
// and a tab's Save), each workspace list (the list writer, the permission manager's bookkeeping and the
// physics-shape editor's Apply of a base definition) and the settings (UserDefaults). Each kind is
// written onto a file without write bits (refused, also for root) and, where the test can change its
// user, onto root's 0644 file as another user: the write reports failure with "The file is read-only.",
// the file keeps its content and mode, nothing is left beside it, and the editor's changed mark (the
// tab's, the definition's shapes) stays as it was, and set settings still read back. The same writers
// write the file once it may be written again.

#include "another_user.h"
#include "model_fixture.h"

#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/PhysicsShapeEditing.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "platform/foundation/files.h"
#include "platform/plist/plist.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stagewright;
using stagewright::testing::ModelTest;
namespace fs = std::filesystem;

namespace {

constexpr const char* readOnlyWords = "The file is read-only.";

// What one write reported.
struct Outcome {
    bool done = false;
    std::string words;    // what the user is told (or what the caller is given to tell)
    bool markKept = true; // the editor's changed mark is as it was before the write
};

class ReadOnlyTargets : public ModelTest {
protected:
    // One kind of file the editor writes.
    struct Writer {
        std::string name;
        std::string file;
        // The words a refusal of `file` gives.
        std::string refusal;
        // Makes the file as the editor would have it before the write (default: some bytes).
        std::function<void(const std::string& file)> prepare;
        std::function<Outcome(const std::string& file)> write;
        // How the file prepare made starts.
        std::string keptStart = "kept";
    };

    void SetUp() override {
        ModelTest::SetUp();
        workingSpacePath = path("Game/");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(workingSpacePath + "Assets")));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("Levels"))));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("Settings"))));

        Obstacle rock;
        rock.elementName = "rock";
        rock.physics = shapes();
        workspaceObstacles = {rock};
        Character hero;
        hero.elementName = "hero";
        hero.physics = shapes();
        workspaceCharacters = {hero};
        GenericObject coin;
        coin.elementName = "coin";
        coin.physics = shapes();
        workspaceObjects = {coin};
        tab = projectTab::make(UUID(), "Level");
    }
    void TearDown() override {
        tab->clearSelection();
        settings.reset();
        ModelTest::TearDown();
    }

    static PhysicsProperty shapes() {
        PhysicsProperty p;
        p.radiuses = std::vector{RadiusPhysics::make(8, std::nullopt, std::nullopt, std::nullopt)};
        return p;
    }

    // The base definition of `kind` named `name` selected in the tab, as the physics-shape editor's
    // base presenter has it.
    void select(sceneObjectType kind, ElementDefinition definition) {
        selectedObjectModel object;
        object.type = kind;
        object.name = "node1";
        object.defaultViewProperties = std::move(definition);
        object.physics = shapes();
        tab->setSelectedObject(object);
    }

    // The physics-shape editor's Apply on a base definition (every shape removed); the mark is the
    // definition's shapes in memory, which must still be what the file holds.
    Outcome applyToBase(sceneObjectType kind, std::optional<PhysicsProperty> definitionShapes) {
        PhysicsSheetState state;
        state.editBaseElement = true;
        const PhysicsApplyResult result = applyPhysics(state, tab.get());
        std::optional<PhysicsProperty> now = workspaceObjects[0].physics;
        if (kind == sceneObjectType::obstacles) now = workspaceObstacles[0].physics;
        if (kind == sceneObjectType::character) now = workspaceCharacters[0].physics;
        const bool same = now.has_value() == definitionShapes.has_value() &&
                          (!now || platform::plist::fieldsEqual(*now, *definitionShapes));
        return {result.stored, "\u201C" + result.fileName + "\u201D could not be written: " + result.reason,
                result.stored ? !same : same};
    }

    std::vector<Writer> writers() {
        const std::string assets = workingSpacePath + "Assets/";
        const auto listRefusal = [](const std::string& file) {
            return "The file \"" + file + "\" couldn't be saved: " + readOnlyWords;
        };
        const auto configList = [](const char* name, configType type) {
            return [name, type](const std::string& file) {
                std::string failure;
                const bool done = writeConfigPlist(parentOf(file), name, "plist", type, failure);
                return Outcome{done, failure};
            };
        };
        std::vector<Writer> all;
        const std::string plain = path("plain.txt");
        all.push_back({"atomicWrite", plain, readOnlyWords, nullptr, [](const std::string& file) {
                           std::error_code error;
                           const bool done = platform::files::atomicWrite(file, "replaced", &error);
                           return Outcome{done, done ? "" : platform::files::failureText(error)};
                       }});
        all.push_back(
            {"atomicWrite in pieces", plain, readOnlyWords, nullptr, [](const std::string& file) {
                 std::error_code error;
                 bool asked = false;
                 const bool done = platform::files::atomicWrite(
                     file,
                     [&](const platform::files::PieceWriter& write) {
                         asked = true;
                         return write("re") && write("placed");
                     },
                     &error);
                 // A refused file is not even made: its content is never asked for.
                 return Outcome{done, done ? "" : platform::files::failureText(error), done == asked};
             }});
        const std::string level = path("Levels/Level.plist");
        const std::string levelRefusal =
            "The level file \"" + level + "\" could not be written: " + readOnlyWords;
        all.push_back({"level file", level, levelRefusal, nullptr, [](const std::string& file) {
                           const SaveResult result = writeLevelFile({newLevelRecord()}, file);
                           return Outcome{result.saved, result.errors.empty() ? "" : result.errors[0]};
                       }});
        // The tab's Save: the file is the tab's own (written by it before), the tab changed since.
        all.push_back({"level tab's Save", level, levelRefusal,
                       [this](const std::string& file) {
                           settings = std::make_unique<SceneSettings>();
                           settings->newLevel();
                           ASSERT_TRUE(settings->saveLevel(file).saved);
                       },
                       [this](const std::string&) {
                           const projectTabPtr shown = settings->selectedProjectTab();
                           std::vector<Level> levels = shown->levelConfig();
                           levels.push_back(newLevelRecord());
                           shown->setLevelConfig(std::move(levels));
                           shown->setIsProjectDirty(true);
                           SaveResult result = settings->saveLevel(std::nullopt);
                           // A file no longer as the tab wrote it is asked about first: "Overwrite".
                           if (result.changedOnDisk) result = settings->saveLevel(std::nullopt, true);
                           return Outcome{result.saved, result.errors.empty() ? "" : result.errors[0],
                                          shown->isProjectDirty() != result.saved};
                       },
                       "<?xml"});
        for (const auto& [name, type] : {std::pair{"CharacterList", configType::characters},
                                         std::pair{"ObstacleList", configType::obstacles},
                                         std::pair{"ObjectList", configType::objects}}) {
            const std::string file = assets + name + ".plist";
            all.push_back({std::string(name) + " (list writer)", file, listRefusal(file), nullptr,
                           configList(name, type)});
        }
        all.push_back({"ObstacleList (permission manager)", assets + "ObstacleList.plist",
                       listRefusal(assets + "ObstacleList.plist"), nullptr, [](const std::string&) {
                           std::optional<std::string> failure;
                           const bool granted =
                               permissionManager().writeObstacleList(workingSpacePath, true, failure);
                           const bool done = permissionManager().writeObstacleList(workingSpacePath, true);
                           return Outcome{granted && done && !failure, failure.value_or(""), true};
                       }});
        all.push_back({"ObjectList (permission manager)", assets + "ObjectList.plist",
                       listRefusal(assets + "ObjectList.plist"), nullptr, [](const std::string&) {
                           std::optional<std::string> failure;
                           const bool granted =
                               permissionManager().writeObjectList(workingSpacePath, true, failure);
                           const bool done = permissionManager().writeObjectList(workingSpacePath, true);
                           return Outcome{granted && done && !failure, failure.value_or(""), true};
                       }});
        const auto applyRefusal = [&](const std::string& name) {
            return "\u201C" + name +
                   ".plist\u201D could not be written: " + listRefusal(assets + name + ".plist");
        };
        all.push_back({"physics Apply on a base obstacle", assets + "ObstacleList.plist",
                       applyRefusal("ObstacleList"),
                       [this](const std::string& file) {
                           select(sceneObjectType::obstacles, Obstacle(workspaceObstacles[0]));
                           ASSERT_TRUE(platform::files::atomicWrite(file, "kept"));
                       },
                       [this](const std::string&) {
                           return applyToBase(sceneObjectType::obstacles, workspaceObstacles[0].physics);
                       }});
        all.push_back({"physics Apply on a base character", assets + "CharacterList.plist",
                       applyRefusal("CharacterList"),
                       [this](const std::string& file) {
                           select(sceneObjectType::character, Character(workspaceCharacters[0]));
                           ASSERT_TRUE(platform::files::atomicWrite(file, "kept"));
                       },
                       [this](const std::string&) {
                           return applyToBase(sceneObjectType::character, workspaceCharacters[0].physics);
                       }});
        all.push_back({"physics Apply on a base object", assets + "ObjectList.plist",
                       applyRefusal("ObjectList"),
                       [this](const std::string& file) {
                           select(sceneObjectType::coin, GenericObject(workspaceObjects[0]));
                           ASSERT_TRUE(platform::files::atomicWrite(file, "kept"));
                       },
                       [this](const std::string&) {
                           return applyToBase(sceneObjectType::coin, workspaceObjects[0].physics);
                       }});
        // The settings, written when asked and when the store goes; what the user is told is the reason
        // the failure handler was given (each time it was told). The mark: the set values read back.
        all.push_back({"settings", path("Settings/UserDefaults.ini"), readOnlyWords,
                       [](const std::string& file) {
                           ASSERT_TRUE(platform::files::atomicWrite(file, "kept=settings\n"));
                       },
                       [](const std::string& file) {
                           QStringList told;
                           const UserDefaults::FailureHandler previous = std::exchange(
                               UserDefaults::failureHandler(),
                               [&told](const QString&, const QString& reason) { told << reason; });
                           Outcome outcome;
                           {
                               UserDefaults store(QString::fromStdString(file));
                               store.setString("workingSpacePath", "/a/Work/");
                               outcome.done = store.synchronize();
                               store.setBool("isDark", true);
                               outcome.markKept = store.stringForKey("workingSpacePath") == "/a/Work/" &&
                                                  store.boolForKey("isDark");
                           }
                           UserDefaults::failureHandler() = previous;
                           outcome.words = told.join(QStringLiteral(" / ")).toStdString();
                           return outcome;
                       }});
        return all;
    }

    static std::string parentOf(const std::string& file) { return file.substr(0, file.rfind('/') + 1); }

    // The names in the file's folder, hidden ones too (a temporary file left beside it would show).
    static QStringList folderEntries(const std::string& file) {
        return QDir(QString::fromStdString(parentOf(file))).entryList(QDir::Files | QDir::Hidden);
    }

    void prepare(const Writer& writer) {
        fs::remove(writer.file);
        if (writer.prepare)
            writer.prepare(writer.file);
        else
            ASSERT_TRUE(platform::files::atomicWrite(writer.file, "kept: " + writer.name));
    }

    std::unique_ptr<SceneSettings> settings;
    std::shared_ptr<projectTab> tab;
};

// As the user running the editor, root included: a file without any write bit is refused by every
// writer, and written by each once its owner may write it again.
TEST_F(ReadOnlyTargets, EveryWriterRefusesAFileWithoutWriteBits) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        ASSERT_NO_FATAL_FAILURE(prepare(writer));
        const auto before = platform::files::readFile(writer.file);
        ASSERT_TRUE(before);
        const QStringList entries = folderEntries(writer.file);
        const fs::perms readOnly = fs::perms(0444);
        fs::permissions(writer.file, readOnly);

        const Outcome refused = writer.write(writer.file);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.words, writer.refusal);
        EXPECT_TRUE(refused.markKept);
        EXPECT_EQ(platform::files::readFile(writer.file), before);
        EXPECT_EQ(fs::status(writer.file).permissions(), readOnly);
        EXPECT_EQ(folderEntries(writer.file), entries);

        // Its owner may write it again: the same writer replaces it, and it keeps that mode.
        const fs::perms writable = fs::perms(0644);
        fs::permissions(writer.file, writable);
        const Outcome written = writer.write(writer.file);
        EXPECT_TRUE(written.done) << written.words;
        EXPECT_TRUE(written.markKept);
        EXPECT_NE(platform::files::readFile(writer.file), before);
        EXPECT_EQ(fs::status(writer.file).permissions(), writable);
        EXPECT_EQ(folderEntries(writer.file), entries);
    }
}

// A socket where the file should be is refused by every writer in words, and left as it is. (The
// refusal is one check for a device, a pipe and a socket; a socket is the one no reader can open.)
TEST_F(ReadOnlyTargets, EveryWriterRefusesWhatIsNotARegularFile) {
    const std::string words =
        "The file is not a regular file (a device, a pipe or a socket): it is left as it is.";
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        ASSERT_NO_FATAL_FAILURE(prepare(writer));
        fs::remove(writer.file);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (writer.file.size() >= sizeof address.sun_path)
            GTEST_SKIP() << "the test's folder's path is too long to make a socket in it";
        std::copy(writer.file.begin(), writer.file.end(), address.sun_path);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(socket);
        const std::vector<std::string> entries = platform::files::listFolder(parentOf(writer.file));

        const Outcome refused = writer.write(writer.file);
        EXPECT_FALSE(refused.done);
        std::string refusal = writer.refusal;
        refusal.replace(refusal.find(readOnlyWords), std::string(readOnlyWords).size(), words);
        EXPECT_EQ(refused.words, refusal);
        EXPECT_TRUE(refused.markKept);
        EXPECT_TRUE(fs::is_socket(fs::symlink_status(writer.file)));
        EXPECT_EQ(platform::files::listFolder(parentOf(writer.file)), entries);
        fs::remove(writer.file);
    }
}

// As another user, on a file of root's that only root may write (0644) in folders everyone may write
// (no sticky bit), so the rename would go through: every writer refuses it all the same. Run in a child
// process that changes its user, where the test can (as root).
TEST_F(ReadOnlyTargets, EveryWriterRefusesAnotherUsersFile) {
    if (const std::string why = another_user::whyNot(65534, 65534); !why.empty()) GTEST_SKIP() << why;
    constexpr uid_t nobody = 65534;
    const std::vector<Writer> all = writers();
    // Everyone may write in the test's folder and in the files' folders.
    for (const char* folder : {"", "Game", "Game/Assets", "Levels", "Settings"})
        fs::permissions(path(folder), fs::perms::all);
    // A file of root's that everyone may write, as a check that the child does write where it may.
    const std::string open = path("Levels/Open.plist");
    ASSERT_TRUE(platform::files::atomicWrite(open, "replaced"));
    fs::permissions(open, fs::perms(0666));

    // Each writer's file as the editor would have it, root's and 0644; the child writes one kind after
    // the other, so each is prepared just before.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // The child prepares as root, then writes as nobody; it ends without running anything of the
        // parent's. It tells each outcome on a line: the name, done, mark kept, the words.
        const auto tell = [&](const std::string& line) {
            const std::string text = line + "\n";
            if (::write(report[1], text.data(), text.size()) != ssize_t(text.size())) ::_exit(3);
        };
        try {
            for (const Writer& writer : all) {
                prepare(writer);
                fs::permissions(writer.file, fs::perms(0644));
                if (::setegid(nobody) != 0 || ::seteuid(nobody) != 0) ::_exit(10);
                const Outcome outcome = writer.write(writer.file);
                if (::seteuid(0) != 0 || ::setegid(0) != 0) ::_exit(11);
                tell(writer.name + "|" + (outcome.done ? "1" : "0") + (outcome.markKept ? "1" : "0") + "|" +
                     outcome.words + "|" +
                     platform::files::readFile(writer.file).value_or("(none)").substr(0, 12) + "|" +
                     std::to_string(int(fs::status(writer.file).permissions())) + "|" +
                     folderEntries(writer.file).join(',').toStdString());
            }
        } catch (...) {
            ::_exit(4);
        }
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(12);
        if (!platform::files::atomicWrite(open, "written")) ::_exit(13);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string lines;
    char chunk[4096];
    for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        lines.append(chunk, size_t(n));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "3: could not report, 4: an exception, 10-12: could not change user, "
           "13: a file everyone may write not written";
    EXPECT_EQ(platform::files::readFile(open), "written");

    std::istringstream in(lines);
    size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
        ASSERT_LT(i, all.size());
        const Writer& writer = all[i];
        SCOPED_TRACE(writer.name);
        // The bytes the writer started from: what prepare made (the tab's own level, or "kept...").
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '|');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 6u) << line;
        EXPECT_EQ(fields[0], writer.name);
        EXPECT_EQ(fields[1], "01") << "refused, the mark kept";
        EXPECT_EQ(fields[2], writer.refusal);
        EXPECT_TRUE(fields[3].starts_with(writer.keptStart)) << fields[3];
        EXPECT_EQ(fields[4], std::to_string(0644));
        EXPECT_EQ(QString::fromStdString(fields[5]).split(',').filter(QRegularExpression("^\\.")),
                  QStringList())
            << "nothing left beside the file";
    }
    EXPECT_EQ(i, all.size());
}

} // namespace
