// The workspace's lists are never written over with less than they hold. Every writer of a list (the
// list writer, the permission manager's list writes and the physics-shape editor's Apply on a base
// definition) writes onto each list of the sample workspace when it was damaged before the open (cut
// short, or a value that does not read) and when another program changed it after the open. A damaged
// list is named at the open with the reader's reason and refused by every writer; a list changed since
// the open is refused by the writers of the whole list, and Apply changes only its one definition in what
// the file holds now. The words the user gets are exact, and every definition on disk survives.

#include "model_fixture.h"

#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/PhysicsShapeEditing.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/plist/plist.h"
#include "tests/file_calls.h"
#include "tests/pipes.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stagewright;
using stagewright::testing::ModelTest;

namespace {

constexpr const char* changedWords =
    "Another program changed it since the workspace was opened. The editor does not write over that "
    "change; open the workspace again to read it.";

std::string unreadWords(const std::string& reason) {
    return "It could not be read when the workspace was opened: " + reason +
           " The editor does not write over it; mend the file and open the workspace again.";
}

// One list of the sample workspace.
struct List {
    configType type;
    std::string name;       // "ObstacleList"
    sceneObjectType kind;   // of its definitions in a level
    std::string definition; // the first definition's name
};

const std::vector<List> lists = {
    {configType::obstacles, "ObstacleList", sceneObjectType::obstacles, "Crate"},
    {configType::characters, "CharacterList", sceneObjectType::character, "Slime"},
    {configType::objects, "ObjectList", sceneObjectType::background, "Sky"},
};

// What happened to the list file between the sample's copy and the write.
enum class Damage { truncated, badValue, changedSinceOpen };

// Calls `each` with every definition of a list file, in order; false when the file does not read.
template <class Each> bool eachDefinition(const std::string& bytes, configType type, Each&& each) {
    std::string failure;
    const Configuration decoded = trovalinth::decodeConfiguration(bytes, type, failure);
    if (!failure.empty()) return false;
    const auto all = [&](const auto& list) {
        for (const auto& definition : list)
            each(definition.elementName.value_or(""), definition.physics);
    };
    if (const auto* characters = std::get_if<CharacterConfig>(&decoded))
        all(characters->characters.value_or(std::vector<Character>{}));
    if (const auto* obstacles = std::get_if<ObstacleConfig>(&decoded))
        all(obstacles->obstacles.value_or(std::vector<Obstacle>{}));
    if (const auto* objects = std::get_if<std::vector<GenericObject>>(&decoded)) all(*objects);
    return true;
}

// The definitions' names a list file holds, in order; nothing when it does not read.
std::optional<std::vector<std::string>> namesIn(const std::string& bytes, configType type) {
    std::vector<std::string> names;
    if (!eachDefinition(bytes, type, [&](const std::string& name, const auto&) { names.push_back(name); }))
        return std::nullopt;
    return names;
}

// The physics of the first definition named `name` in a list file, and whether there is one.
std::optional<std::optional<PhysicsProperty>> physicsIn(const std::string& bytes, configType type,
                                                        const std::string& name) {
    std::optional<std::optional<PhysicsProperty>> found;
    eachDefinition(bytes, type, [&](const std::string& named, const std::optional<PhysicsProperty>& physics) {
        if (!found && named == name) found = physics;
    });
    return found;
}

// What another program did to a list file after the open.
enum class Edit {
    // A definition added at the end (a copy of the first, renamed "Added"), the last one's picture
    // changed to "changedElsewhere".
    definitionAdded,
    // The last definition's name changed in one letter, in place: the file keeps its length.
    sameLength,
};

// The last definition renamed in one letter ("Platform" to "Platforb"), nothing else changed.
std::string renamedInPlace(std::string bytes) {
    const size_t key = bytes.rfind("<key>elementName</key>");
    EXPECT_NE(key, std::string::npos);
    const size_t end = bytes.find("</string>", key);
    char& last = bytes[end - 1];
    last = last == 'b' ? 'c' : 'b';
    return bytes;
}

// The list file as another program leaves it after `what`.
std::string editedByAnotherProgram(const std::string& bytes, configType type, Edit what) {
    if (what == Edit::sameLength) return renamedInPlace(bytes);
    std::string failure;
    Configuration decoded = trovalinth::decodeConfiguration(bytes, type, failure);
    const auto edit = [](auto& list) {
        auto added = list.front();
        added.elementName = "Added";
        added.id = UUID();
        list.back().image = "changedElsewhere";
        list.push_back(added);
    };
    platform::plist::Result<platform::plist::Bytes> encoded =
        platform::plist::Result<platform::plist::Bytes>::failure("");
    if (auto* characters = std::get_if<CharacterConfig>(&decoded)) {
        edit(*characters->characters);
        encoded = trovalinth::encodeRecordXML(*characters);
    } else if (auto* obstacles = std::get_if<ObstacleConfig>(&decoded)) {
        edit(*obstacles->obstacles);
        encoded = trovalinth::encodeRecordXML(*obstacles);
    } else {
        auto& objects = std::get<std::vector<GenericObject>>(decoded);
        edit(objects);
        encoded = trovalinth::encodeRecordXML(objects);
    }
    EXPECT_TRUE(encoded) << failure;
    return std::string(encoded->view());
}

class WorkspaceListWriters : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        workspace = path("SampleWorkspace/");
        const SampleCopyResult copied = copySampleWorkspace(workspace);
        ASSERT_TRUE(copied.ok());
        for (const List& list : lists)
            pristine.push_back(read(listPath(list)));
        tab = projectTab::make(UUID(), "Level");
    }
    void TearDown() override {
        tab->clearSelection();
        tab.reset();
        settings.reset();
        ModelTest::TearDown();
    }

    std::string listPath(const List& list) const { return workspace + "Assets/" + list.name + ".plist"; }

    std::string read(const std::string& file) const { return platform::files::readFile(file).value_or(""); }

    // The list file damaged before the open; the reader's reason for it, from the open's message.
    void damageBeforeOpen(const List& list, Damage damage) {
        std::string bytes = read(listPath(list));
        if (damage == Damage::truncated) bytes.resize(bytes.size() - 40);
        if (damage == Damage::badValue) {
            // "oops" in the first number; the object list, which has none, gets it for its first text.
            const size_t real = bytes.find("<real>");
            if (real != std::string::npos) {
                bytes.replace(real + 6, bytes.find("</real>", real) - real - 6, "oops");
            } else {
                const size_t text = bytes.find("<string>");
                ASSERT_NE(text, std::string::npos);
                bytes.replace(text, bytes.find("</string>", text) + 9 - text, "<real>oops</real>");
            }
        }
        ASSERT_TRUE(platform::files::atomicWrite(listPath(list), bytes));
    }

    void open() {
        settings = std::make_unique<SceneSettings>();
        ASSERT_TRUE(settings->openWorkspace(workspace));
    }

    // The element of the list's first definition selected in the tab, as a level's element has it.
    void select(const List& list) {
        selectedObjectModel object;
        object.type = list.kind;
        object.name = "node1";
        if (list.type == configType::obstacles) {
            Obstacle own;
            own.elementName = list.definition;
            object.defaultViewProperties = own;
        } else if (list.type == configType::characters) {
            Character own;
            own.elementName = list.definition;
            object.defaultViewProperties = own;
        } else {
            GenericObject own;
            own.elementName = list.definition;
            object.defaultViewProperties = own;
        }
        tab->setSelectedObject(object);
    }

    static PhysicsProperty drawnShapes() {
        PhysicsProperty p;
        p.rectangles =
            std::vector{RectanglePhysics::make("{30,20}", std::nullopt, std::nullopt, std::nullopt)};
        return p;
    }

    // One writer of a list: whether it wrote, and the words the user (or the caller) is given.
    struct Writer {
        std::string name;
        bool wholeList; // writes the whole list held in memory
        std::function<std::pair<bool, std::string>(const List&)> write;
    };

    std::vector<Writer> writersOf(const List& list) {
        std::vector<Writer> writers;
        writers.push_back({"list writer", true, [this](const List& l) {
                               std::string failure;
                               const bool done =
                                   writeConfigPlist(workspace + "Assets/", l.name, "plist", l.type, failure);
                               return std::pair{done, failure};
                           }});
        const auto byPermissionManager = [this](bool obstacles) {
            return [this, obstacles](const List&) {
                std::optional<std::string> failure;
                const bool granted = obstacles
                                         ? permissionManager().writeObstacleList(workspace, true, failure)
                                         : permissionManager().writeObjectList(workspace, true, failure);
                const bool plain = obstacles ? permissionManager().writeObstacleList(workspace, true)
                                             : permissionManager().writeObjectList(workspace, true);
                EXPECT_EQ(plain, granted && !failure) << "the two forms answer alike";
                return std::pair{granted && !failure, failure.value_or("")};
            };
        };
        if (list.type == configType::obstacles)
            writers.push_back({"permission manager", true, byPermissionManager(true)});
        if (list.type == configType::objects)
            writers.push_back({"permission manager", true, byPermissionManager(false)});
        writers.push_back({"Apply", false, [this](const List& l) {
                               select(l);
                               PhysicsSheetState state;
                               state.editBaseElement = true;
                               state.physicsElements.push_back(
                                   shapeFromRectangle((*drawnShapes().rectangles)[0]));
                               const PhysicsApplyResult result = applyPhysics(state, tab.get());
                               EXPECT_EQ(result.fileName, result.stored ? "" : l.name + ".plist");
                               return std::pair{result.stored, result.reason};
                           }});
        return writers;
    }

    // The sample's lists as they were copied.
    void restoreLists() {
        for (size_t i = 0; i < lists.size(); ++i)
            ASSERT_TRUE(platform::files::atomicWrite(listPath(lists[i]), pristine[i]));
    }

    std::string workspace;
    std::vector<std::string> pristine;
    std::unique_ptr<SceneSettings> settings;
    projectTabPtr tab;
};

// A list that could not be read is named once at the open, with the reader's reason, and no writer
// writes over it: its bytes stay as they were.
TEST_F(WorkspaceListWriters, AListThatCouldNotBeReadIsNamedAndNeverWrittenOver) {
    // The reader's reasons for the sample's lists damaged so.
    struct Case {
        Damage damage;
        const char* name;
        std::vector<std::string> reasons; // for the obstacle, character and object lists
    };
    const std::string invalid = "The data is not a valid property list: ";
    const std::vector<Case> cases = {
        {Damage::truncated,
         "cut short",
         {invalid + "unclosed token on line 364.", invalid + "unclosed token on line 309.",
          invalid + "unclosed token on line 276."}},
        {Damage::badValue,
         "a bad value",
         {invalid + "misformatted real \"oops\" on line 153.",
          invalid + "misformatted real \"oops\" on line 67.",
          invalid + "misformatted real \"oops\" on line 7."}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < lists.size(); ++i) {
            const List& list = lists[i];
            SCOPED_TRACE(list.name + " " + c.name);
            restoreLists();
            damageBeforeOpen(list, c.damage);
            const std::string damaged = read(listPath(list));
            open();
            const std::string told = c.reasons[i];
            EXPECT_EQ(
                settings->takeUnreadListsMessage(),
                "\u201C" + list.name + ".plist\u201D could not be read: " + told +
                    "\nIts definitions are not shown, and the editor does not write over the file. Mend it "
                    "(or put back a copy) and open the workspace again.");
            EXPECT_FALSE(settings->takeUnreadListsMessage()) << "told once";
            EXPECT_TRUE(printed("Configuration error (" + list.name + ".plist): " + told));
            for (const Writer& writer : writersOf(list)) {
                SCOPED_TRACE(writer.name);
                const auto [done, words] = writer.write(list);
                EXPECT_FALSE(done);
                EXPECT_EQ(words, unreadWords(told));
                EXPECT_EQ(read(listPath(list)), damaged) << "the file is as it was";
            }
            tab->clearSelection();
        }
    }
}

// A list file that decodes but holds no list the editor reads (its root holds other keys and not the
// list's: its key spelt otherwise, or another list's content) is a list not read: named at the open with
// the reason, and refused by every writer. The list's key is optional: an empty list under its key, a root
// with only its schema and an empty root are each an empty list that was read: nothing is told, and the
// writers of the whole list write it.
TEST_F(WorkspaceListWriters, AListFileWithoutItsListIsNotReadButAnEmptyListIs) {
    const auto replaced = [](std::string bytes, const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return bytes.replace(at, from.size(), to);
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const std::string noObstacles =
        "Its root dictionary has no \u201Cobstacles\u201D key, so it holds no obstacle list.";
    const std::string noCharacters =
        "Its root dictionary has no \u201Ccharacters\u201D key, so it holds no character list.";
    struct Case {
        size_t list; // in lists
        const char* name;
        std::function<std::string()> content;
        std::optional<std::string> reason; // nothing: an empty list that was read
    };
    const std::vector<Case> cases = {
        {0, "key spelt otherwise",
         [&] { return replaced(pristine[0], "<key>obstacles</key>", "<key>Obstacles</key>"); }, noObstacles},
        {0, "the character list's content", [&] { return pristine[1]; }, noObstacles},
        {0, "the object list's content", [&] { return pristine[2]; },
         "Expected a dictionary, found an array."},
        {0, "a schema and a key spelt otherwise",
         [&] { return head + "<dict><key>schema</key><dict/><key>Obstacles</key><array/></dict></plist>"; },
         noObstacles},
        {1, "key spelt otherwise",
         [&] { return replaced(pristine[1], "<key>characters</key>", "<key>character</key>"); },
         noCharacters},
        {1, "the obstacle list's content", [&] { return pristine[0]; }, noCharacters},

        {2, "the obstacle list's content", [&] { return pristine[0]; },
         "Expected an array, found a dictionary."},
        {0, "an empty list", [&] { return head + "<dict><key>obstacles</key><array/></dict></plist>"; },
         std::nullopt},
        {1, "an empty list", [&] { return head + "<dict><key>characters</key><array/></dict></plist>"; },
         std::nullopt},
        {2, "an empty list", [&] { return head + "<array/></plist>"; }, std::nullopt},
        {0, "only a schema", [&] { return head + "<dict><key>schema</key><dict/></dict></plist>"; },
         std::nullopt},
        {1, "only a schema", [&] { return head + "<dict><key>schema</key><dict/></dict></plist>"; },
         std::nullopt},
        {0, "an empty dictionary", [&] { return head + "<dict/></plist>"; }, std::nullopt},
        {1, "an empty dictionary", [&] { return head + "<dict/></plist>"; }, std::nullopt},
    };
    for (const Case& c : cases) {
        const List& list = lists[c.list];
        SCOPED_TRACE(list.name + " holding " + c.name);
        restoreLists();
        const std::string content = c.content();
        ASSERT_TRUE(platform::files::atomicWrite(listPath(list), content));
        open();
        const size_t held = list.type == configType::obstacles    ? workspaceObstacles.size()
                            : list.type == configType::characters ? workspaceCharacters.size()
                                                                  : workspaceObjects.size();
        EXPECT_EQ(held, 0u) << "no definition of it is shown";
        if (c.reason) {
            EXPECT_EQ(
                settings->takeUnreadListsMessage(),
                "\u201C" + list.name + ".plist\u201D could not be read: " + *c.reason +
                    "\nIts definitions are not shown, and the editor does not write over the file. Mend it "
                    "(or put back a copy) and open the workspace again.");
            EXPECT_TRUE(printed("Configuration error (" + list.name + ".plist): " + *c.reason));
        } else {
            EXPECT_FALSE(settings->takeUnreadListsMessage());
        }
        for (const Writer& writer : writersOf(list)) {
            SCOPED_TRACE(writer.name);
            const auto [done, words] = writer.write(list);
            if (c.reason) {
                EXPECT_FALSE(done);
                EXPECT_EQ(words, unreadWords(*c.reason));
                EXPECT_EQ(read(listPath(list)), content) << "the file is as it was";
            } else if (writer.wholeList) {
                EXPECT_TRUE(done) << words;
                EXPECT_EQ(namesIn(read(listPath(list)), list.type), std::vector<std::string>{})
                    << "written as the empty list it is";
            } else {
                EXPECT_FALSE(done);
                EXPECT_EQ(words, "It holds no " +
                                     std::string(list.type == configType::obstacles    ? "obstacle"
                                                 : list.type == configType::characters ? "character"
                                                                                       : "object") +
                                     " named \u201C" + list.definition + "\u201D, so nothing was written.");
            }
        }
        tab->clearSelection();
        if (!c.reason) {
            open();
            EXPECT_FALSE(settings->takeUnreadListsMessage()) << "what was written reads again";
        }
    }
}

// A list file that is a pipe, a socket or a device node (or a link to a pipe) is not read (a pipe would
// hold the open for ever): it is named at the open as a file that is not a regular one, every writer
// refuses it with those words, and it stays what it was.
TEST_F(WorkspaceListWriters, AListFileThatIsNotARegularFileIsNamedAsOneAndLeftAsItIs) {
    const std::string words =
        "The file is not a regular file (a device, a pipe or a socket): it is left as it is.";
    const auto socketAt = [](const std::string& at) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (at.size() >= sizeof address.sun_path) return false;
        std::copy(at.begin(), at.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return bound;
    };
    const struct {
        const char* name;
        std::function<bool(const std::string& at, const std::string& pipe)> make;
    } nodes[] = {
        {"a pipe", [](const std::string& at, const std::string&) { return pipes::make(at); }},
        {"a link to a pipe",
         [](const std::string& at, const std::string& pipe) {
             return pipes::make(pipe) && ::symlink(pipe.c_str(), at.c_str()) == 0;
         }},
        {"a socket", [&](const std::string& at, const std::string&) { return socketAt(at); }},
        // The null device's numbers: harmless should anything ever open it.
        {"a device node",
         [](const std::string& at, const std::string&) {
             return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
         }},
    };
    std::vector<std::string> notMade;
    for (const auto& node : nodes) {
        for (const List& list : lists) {
            SCOPED_TRACE(list.name + " " + node.name);
            const std::string at = listPath(list), pipe = workspace + "Assets/pipe";
            std::filesystem::remove(at);
            if (!node.make(at, pipe)) {
                notMade.push_back(node.name);
                restoreLists();
                continue;
            }
            const auto kind = std::filesystem::symlink_status(at).type();
            std::optional<std::string> told;
            EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {at, pipe}, [&] {
                open();
                told = settings->takeUnreadListsMessage();
            })) << "the open waited on the pipe";
            EXPECT_EQ(told,
                      "\u201C" + list.name + ".plist\u201D could not be read: " + words +
                          "\nIts definitions are not shown, and the editor does not write over the file. "
                          "Mend it (or put back a copy) and open the workspace again.");
            for (const Writer& writer : writersOf(list)) {
                SCOPED_TRACE(writer.name);
                bool done = true;
                std::string refusal;
                EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {at, pipe},
                                              [&] { std::tie(done, refusal) = writer.write(list); }));
                EXPECT_FALSE(done);
                EXPECT_EQ(refusal, unreadWords(words));
                EXPECT_EQ(std::filesystem::symlink_status(at).type(), kind) << "left as it is";
            }
            tab->clearSelection();
            std::filesystem::remove(at);
            std::filesystem::remove(pipe);
            restoreLists();
        }
    }
    if (!notMade.empty())
        GTEST_SKIP() << "the user running the test may not make " << notMade.front() << " here";
}

// Two lists not read (one missing, one cut short) are named together, each with its reason, in one
// message; the missing one is not made by a writer either.
TEST_F(WorkspaceListWriters, EveryListNotReadIsNamedInOneMessage) {
    ASSERT_TRUE(QFile::remove(QString::fromStdString(listPath(lists[1]))));
    damageBeforeOpen(lists[2], Damage::truncated);
    open();
    EXPECT_EQ(
        settings->takeUnreadListsMessage(),
        "\u201CObjectList.plist\u201D could not be read: The data is not a valid property list: unclosed "
        "token on line 276.\n\u201CCharacterList.plist\u201D could not be read: There is no such file.\n"
        "Their definitions are not shown, and the editor does not write over these files. Mend them (or "
        "put back copies) and open the workspace again.");
    for (const Writer& writer : writersOf(lists[1])) {
        const auto [done, words] = writer.write(lists[1]);
        EXPECT_FALSE(done) << writer.name;
        EXPECT_EQ(words, unreadWords("There is no such file.")) << writer.name;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(listPath(lists[1])))) << writer.name;
    }
    EXPECT_TRUE(workspaceObstacles.size() > 0) << "the list that was read is there";
}

// A list cut short by saves that did not finish, with the complete content they left beside it, is
// named at the open with where that content is: every copy, newest first, with when it was made, and
// what to do, which is to copy its content into the list (a copy is its saver's alone: in the list's
// place it would lock the list's owner and group out).
TEST_F(WorkspaceListWriters, AListASaveCutShortNamesTheCompleteCopiesItLeft) {
    const std::string path = listPath(lists[0]);
    const auto whole = platform::files::readFile(path);
    ASSERT_TRUE(whole);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::string copy = folder + "/.ObstacleList.plist.saved7";
    const std::string older = folder + "/.ObstacleList.plist.saved42";
    ASSERT_TRUE(platform::files::atomicWrite(path, whole->substr(0, whole->size() / 2)));
    const auto made = [](const std::string& file, const std::string& bytes, const QDateTime& when) {
        QFile stamped(QString::fromStdString(file));
        ASSERT_TRUE(stamped.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(stamped.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
        ASSERT_TRUE(stamped.flush());
        ASSERT_TRUE(stamped.setFileTime(when, QFileDevice::FileModificationTime));
    };
    made(copy, *whole, QDateTime(QDate(2024, 11, 26), QTime(9, 0, 0)));
    made(older, "older", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const std::string notRead = "\u201CObstacleList.plist\u201D could not be read: ";
    const std::string advice = "\nIts definitions are not shown, and the editor does not write over the "
                               "file. Mend it (or put back a "
                               "copy) and open the workspace again.";

    open();
    std::string message = settings->takeUnreadListsMessage().value_or("");
    EXPECT_TRUE(message.starts_with(notRead)) << message;
    EXPECT_TRUE(message.ends_with(
        ". Saves that did not finish left the complete content they were writing in 2 files, newest first: "
        "\u201C" +
        copy + "\u201D (made 26 November 2024 at 09:00:00), \u201C" + older +
        "\u201D (made 5 March 2024 at 14:07:09). Copy the content of the one to keep into this file and open "
        "the workspace again." +
        advice))
        << message;

    ASSERT_TRUE(QFile::remove(QString::fromStdString(older)));
    open();
    message = settings->takeUnreadListsMessage().value_or("");
    EXPECT_TRUE(message.starts_with(notRead)) << message;
    EXPECT_TRUE(message.ends_with(". A save that did not finish left the complete content it was writing in "
                                  "\u201C" +
                                  copy +
                                  "\u201D (made 26 November 2024 at 09:00:00); copy its content into this "
                                  "file and open the workspace again." +
                                  advice))
        << message;
}

// A write of a list cut short once it began to write the file over in place (where the writer cannot
// give a new file the list's owner, group and mode; here its mode cannot be given, and an I/O error cuts
// the file to its length) names in its words where the complete new content is: a copy beside the list,
// the writer's alone, holding every definition. Every writer of each list.
TEST_F(WorkspaceListWriters, AListWriteCutShortInPlaceNamesItsCopy) {
    for (const List& list : lists) {
        for (const Writer& writer : writersOf(list)) {
            SCOPED_TRACE(list.name + " by the " + writer.name);
            restoreLists();
            open();
            select(list);
            const std::vector<std::string> names = *namesIn(read(listPath(list)), list.type);
            std::vector<std::string> copies;
            std::pair<bool, std::string> outcome;
            {
                // The new file's mode cannot be given (the first chmod of each write), so the list is
                // rewritten in place; cutting it to its length fails.
                bool firstChmod = true;
                const platform::files::FileCallFault previous =
                    platform::files::setFileCallFault([&](platform::files::FileCall call) {
                        using platform::files::FileCall;
                        if (call == FileCall::create) firstChmod = true;
                        if (call == FileCall::chmod && std::exchange(firstChmod, false)) return EPERM;
                        return call == FileCall::truncate ? EIO : 0;
                    });
                outcome = writer.write(list);
                platform::files::setFileCallFault(previous);
            }
            for (const platform::files::KeptCopy& copy : platform::files::keptCopies(listPath(list)))
                copies.push_back(copy.path);
            ASSERT_FALSE(copies.empty()) << "no copy kept";
            EXPECT_FALSE(outcome.first);
            // The words name a copy that is there (the permission manager writes twice: one of its two).
            const auto named = std::find_if(copies.begin(), copies.end(), [&](const std::string& copy) {
                return outcome.second == "The file \"" + listPath(list) +
                                             "\" couldn't be saved: Input/output error. The file may be left "
                                             "partly written; its complete new content is kept in \"" +
                                             copy + "\".";
            });
            EXPECT_TRUE(named != copies.end()) << outcome.second;
            for (const std::string& copy : copies) {
                EXPECT_EQ(namesIn(read(copy), list.type), names) << copy;
                EXPECT_EQ(std::filesystem::status(copy).permissions(), std::filesystem::perms(0600)) << copy;
                std::filesystem::remove(copy);
            }
            tab->clearSelection();
        }
    }
}

// The physics of the first definition named `name` in the list of `type` in memory (the list the editor
// shows and places definitions from), and whether there is one.
std::optional<std::optional<PhysicsProperty>> physicsInMemory(configType type, const std::string& name) {
    const auto first = [&](const auto& list) -> std::optional<std::optional<PhysicsProperty>> {
        for (const auto& definition : list)
            if (definition.elementName == name) return definition.physics;
        return std::nullopt;
    };
    if (type == configType::characters) return first(workspaceCharacters);
    if (type == configType::obstacles) return first(workspaceObstacles);
    return first(workspaceObjects);
}

// A list another program changed after the open keeps that change, whether it changed the file's length
// or not: the writers of the whole list refuse it, and Apply changes its one definition in what the file
// holds now and in memory.
TEST_F(WorkspaceListWriters, AListChangedSinceTheOpenKeepsTheOtherProgramsChange) {
    for (const Edit edit : {Edit::definitionAdded, Edit::sameLength})
        for (const List& list : lists) {
            SCOPED_TRACE(list.name +
                         (edit == Edit::sameLength ? " renamed in place" : " with a definition added"));
            restoreLists();
            open();
            EXPECT_FALSE(settings->takeUnreadListsMessage());
            const std::string before = read(listPath(list));
            const std::string changed = editedByAnotherProgram(before, list.type, edit);
            ASSERT_TRUE(platform::files::atomicWrite(listPath(list), changed));
            const std::vector<std::string> names = *namesIn(changed, list.type);
            ASSERT_NE(names, namesIn(before, list.type));
            if (edit == Edit::definitionAdded) ASSERT_EQ(names.back(), "Added");
            if (edit == Edit::sameLength) ASSERT_EQ(changed.size(), before.size());
            const std::optional<PhysicsProperty> shapesBefore = *physicsInMemory(list.type, list.definition);
            for (const Writer& writer : writersOf(list)) {
                SCOPED_TRACE(writer.name);
                const auto [done, words] = writer.write(list);
                const std::string now = read(listPath(list));
                EXPECT_EQ(namesIn(now, list.type), names) << "every definition on disk survives";
                if (edit == Edit::definitionAdded)
                    EXPECT_NE(now.find("changedElsewhere"), std::string::npos)
                        << "the other program's change stays";
                const auto inMemory = physicsInMemory(list.type, list.definition);
                ASSERT_TRUE(inMemory);
                if (writer.wholeList) {
                    EXPECT_FALSE(done);
                    EXPECT_EQ(words, changedWords);
                    EXPECT_EQ(now, changed);
                    EXPECT_TRUE(platform::plist::valueEqual(*inMemory, shapesBefore))
                        << "nothing changed in memory";
                } else {
                    EXPECT_TRUE(done) << words;
                    const auto physics = physicsIn(now, list.type, list.definition);
                    ASSERT_TRUE(physics && *physics);
                    ASSERT_TRUE((*physics)->rectangles);
                    EXPECT_EQ((*physics)->rectangles->size(), 1u);
                    EXPECT_EQ((*(*physics)->rectangles)[0].size, "{30.0,20.0}");
                    // The editor shows and places the definition with its new shapes.
                    EXPECT_TRUE(platform::plist::valueEqual(*inMemory, *physics))
                        << "the definition in memory has the shapes written";
                }
            }
            // After Apply the list in memory is no longer the whole file: the writers of the whole list still
            // refuse, and a second Apply still changes only its definition.
            for (const Writer& writer : writersOf(list)) {
                const std::string before = read(listPath(list));
                const auto [done, words] = writer.write(list);
                EXPECT_EQ(done, !writer.wholeList) << writer.name << ": " << words;
                EXPECT_EQ(namesIn(read(listPath(list)), list.type), names);
                if (writer.wholeList) EXPECT_EQ(read(listPath(list)), before);
            }
            tab->clearSelection();
        }
}

// An untouched list is written as before, and an Apply for a definition the file no longer holds (another
// program removed it) writes nothing and says so.
TEST_F(WorkspaceListWriters, AnUntouchedListIsWrittenAndAMissingDefinitionIsTold) {
    open();
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        const std::vector<std::string> names = *namesIn(read(listPath(list)), list.type);
        for (const Writer& writer : writersOf(list)) {
            const auto [done, words] = writer.write(list);
            EXPECT_TRUE(done) << writer.name << ": " << words;
            EXPECT_EQ(namesIn(read(listPath(list)), list.type), names);
        }
        tab->clearSelection();
    }
    // The obstacle list without its first definition, written by another program.
    const List& obstacles = lists[0];
    std::string failure;
    Configuration decoded =
        trovalinth::decodeConfiguration(read(listPath(obstacles)), obstacles.type, failure);
    auto& config = std::get<ObstacleConfig>(decoded);
    config.obstacles->erase(config.obstacles->begin());
    const auto encoded = trovalinth::encodeRecordXML(config);
    ASSERT_TRUE(encoded);
    const std::string without(encoded->view());
    ASSERT_TRUE(platform::files::atomicWrite(listPath(obstacles), without));
    const Writer apply = writersOf(obstacles).back();
    const auto [done, words] = apply.write(obstacles);
    EXPECT_FALSE(done);
    EXPECT_EQ(words,
              "It holds no obstacle named \u201C" + obstacles.definition + "\u201D, so nothing was written.");
    EXPECT_EQ(read(listPath(obstacles)), without);
}

using file_calls::Faults;

// A list that a program taking no lock puts in the file's place while a writer is about to take the
// file's lock (after the writer read it and found it as the editor read it) keeps that program's change:
// the writers of the whole list refuse it in the same words as a change found before, and Apply changes
// its one definition in what the file holds now.
TEST_F(WorkspaceListWriters, AListPutInPlaceWhileAWriterTakesTheFileKeepsTheOtherProgramsChange) {
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        for (const Writer& writer : writersOf(list)) {
            SCOPED_TRACE(writer.name);
            restoreLists();
            open();
            const std::string changed =
                editedByAnotherProgram(read(listPath(list)), list.type, Edit::definitionAdded);
            const std::vector<std::string> names = *namesIn(changed, list.type);
            std::pair<bool, std::string> outcome;
            {
                const Faults faults([&, first = true](platform::files::FileCall call) mutable {
                    if (call == platform::files::FileCall::lock && std::exchange(first, false)) {
                        std::ofstream(path("theirs.tmp"), std::ios::binary) << changed;
                        std::filesystem::rename(path("theirs.tmp"), listPath(list));
                    }
                    return 0;
                });
                outcome = writer.write(list);
            }
            const auto [done, words] = outcome;
            const std::string now = read(listPath(list));
            EXPECT_EQ(namesIn(now, list.type), names) << "every definition on disk survives";
            EXPECT_NE(now.find("changedElsewhere"), std::string::npos) << "the other program's change stays";
            if (writer.wholeList) {
                EXPECT_FALSE(done);
                EXPECT_EQ(words, changedWords);
                EXPECT_TRUE(now == changed) << "the file is as the other program left it";
            } else {
                EXPECT_TRUE(done) << words;
                const auto physics = physicsIn(now, list.type, list.definition);
                ASSERT_TRUE(physics && *physics && (*physics)->rectangles);
                EXPECT_EQ((*(*physics)->rectangles)[0].size, "{30.0,20.0}");
            }
            tab->clearSelection();
        }
    }
}

// A change of one definition whose list other saves change at every try (each time after the change
// read the file and before it holds it) is made again on what they wrote, a bounded number of times
// (five), and then given up in words: nothing of it is written, and the file is as the last of them
// left it. Past twenty tries the others stop, so a change that tried for ever would end, written.
TEST_F(WorkspaceListWriters, AChangeOfADefinitionWhoseListKeepsChangingGivesUpInWords) {
    PhysicsProperty shapes;
    shapes.rectangles =
        std::vector{RectanglePhysics::make("{41.0,42.0}", std::nullopt, std::nullopt, std::nullopt)};
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        restoreLists();
        open();
        const std::string assets = workspace + "Assets/";
        const std::string file = listPath(list);
        const std::vector<std::string> before = *namesIn(read(file), list.type);
        const auto physicsBefore = physicsIn(read(file), list.type, list.definition);
        ASSERT_TRUE(physicsBefore);
        // Another save, taking no lock, puts the list with its last definition renamed in one letter in
        // the file's place as each try makes its new file.
        int tries = 0;
        std::string theirs;
        std::optional<std::string> failure;
        {
            const Faults faults([&](platform::files::FileCall call) {
                if (call != platform::files::FileCall::create || ++tries > 20) return 0;
                theirs = renamedInPlace(read(file));
                std::ofstream(path("theirs.tmp"), std::ios::binary) << theirs;
                std::filesystem::rename(path("theirs.tmp"), file);
                return 0;
            });
            failure = writeDefinitionPhysics(assets, list.type, list.definition, shapes);
        }
        EXPECT_EQ(tries, 5);
        ASSERT_TRUE(failure) << "written after " << tries << " tries";
        EXPECT_EQ(*failure, "Other saves kept changing it while the editor wrote it, so nothing was written; "
                            "apply again.");
        EXPECT_EQ(read(file), theirs) << "the file is as the last other save left it";
        EXPECT_EQ(physicsIn(read(file), list.type, list.definition), physicsBefore);
        EXPECT_EQ(namesIn(read(file), list.type)->size(), before.size());
        // Nothing the tries made is left beside the list.
        for (const auto& entry : std::filesystem::directory_iterator(assets))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// Two editors that each change a different definition of one list at once (each Apply in a process of
// its own, the first slowed while it holds the file, the second started then) leave both definitions
// changed in the file: the second, which read the file before the first wrote it, finds that once it
// holds the file, reads it again and changes its definition in what the first wrote.
TEST_F(WorkspaceListWriters, TwoEditorsChangingTwoDefinitionsOfOneListAtOnceKeepBoth) {
    const auto shapes = [](const char* size) {
        PhysicsProperty p;
        p.rectangles = std::vector{RectanglePhysics::make(size, std::nullopt, std::nullopt, std::nullopt)};
        return p;
    };
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        restoreLists();
        open();
        const std::vector<std::string> names = *namesIn(read(listPath(list)), list.type);
        ASSERT_GE(names.size(), 2u);
        const std::string firstName = names.front(), secondName = names.back();
        ASSERT_NE(firstName, secondName);
        const std::string assets = workspace + "Assets/";

        int holding[2];
        ASSERT_EQ(::pipe(holding), 0);
        const pid_t first = ::fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            // The first editor: slowed once it holds the file, just before its new content goes in place.
            platform::files::setFileCallFault([&](platform::files::FileCall call) {
                if (call == platform::files::FileCall::rename) {
                    const char byte = 1;
                    if (::write(holding[1], &byte, 1) != 1) ::_exit(3);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                }
                return 0;
            });
            ::_exit(writeDefinitionPhysics(assets, list.type, firstName, shapes("{11.0,12.0}")) ? 1 : 0);
        }
        pollfd waitFor{holding[0], POLLIN, 0};
        char byte = 0;
        EXPECT_TRUE(::poll(&waitFor, 1, 60'000) == 1 && ::read(holding[0], &byte, 1) == 1)
            << "the first editor did not get to hold the file";
        const std::optional<std::string> failure =
            writeDefinitionPhysics(assets, list.type, secondName, shapes("{21.0,22.0}"));
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        ::close(holding[0]);
        ::close(holding[1]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "1: the first editor's write failed";
        EXPECT_FALSE(failure) << *failure;

        const std::string now = read(listPath(list));
        EXPECT_EQ(namesIn(now, list.type), names);
        for (const auto& [name, size] :
             {std::pair{firstName, "{11.0,12.0}"}, std::pair{secondName, "{21.0,22.0}"}}) {
            const auto physics = physicsIn(now, list.type, name);
            ASSERT_TRUE(physics && *physics && (*physics)->rectangles) << name;
            EXPECT_EQ((*(*physics)->rectangles)[0].size, size) << name;
        }
    }
}

} // namespace
