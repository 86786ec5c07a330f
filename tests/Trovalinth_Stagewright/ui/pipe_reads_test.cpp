// No read waits for ever: a pipe in the place of any kind of file the editor or the engine reads (and a
// link to one) is refused at once, in words, or read as a missing file where a missing file has a
// fallback. Each read runs under a time limit; one that waited on its pipe is let go past the limit and
// fails. The editor starts with its settings file a pipe, and says why its settings were not read.

#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/App/ShellServices.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/App/TextDocument.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/HelpTopic.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "another_user.h"
#include "platform/audio/audio.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"
#include "platform/scene/texture.h"
#include "tests/Trovalinth_Stagewright/ui/ui_support.h"
#include "tests/pipes.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stagewright;
namespace fs = std::filesystem;

namespace {

const std::string notRegular =
    "The file is not a regular file (a device, a pipe or a socket): it is left as it is.";

// The lines printed while `read` runs, joined.
std::string printedBy(const std::function<void()>& read) {
    const platform::CapturedOutput output;
    read();
    std::string lines;
    for (const std::string& line : output.lines())
        lines += (lines.empty() ? "" : "\n") + line;
    return lines;
}

// The database's problems not yet told, and forgets them.
std::string takeDatabaseProblems() {
    std::string told;
    for (const auto& [workspace, problems] : DatabaseProblems::shared().pending())
        for (const std::string& problem : problems)
            told += problem;
    const platform::CapturedOutput quiet;
    DatabaseProblems::shared().flush();
    return told;
}

// What SQLite answers when it opens the database at `path` and reads it, asked in a process of its own
// (SQLite would wait on a pipe for ever where no other writer can let it go): "refused it", "read it", or
// "waited" when that process had to be ended.
std::string sqliteAnswer(const std::string& path) {
    const pid_t child = ::fork();
    if (child < 0) return "could not be asked";
    if (child == 0) {
        int result = SQLITE_OK;
        const sqlite::Connection connection = sqlite::Connection::open(path, result);
        sqlite::Statement statement = connection.prepare("SELECT count(*) FROM sqlite_master;");
        ::_exit(statement && statement.step() == SQLITE_ROW ? 2 : 1);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + pipes::readLimit;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return "waited";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 2 ? "read it" : "refused it";
}

} // namespace

// Each reader, with a pipe (or a link to one) where it reads its file: the read ends at once, and what it
// gives is what the editor gives for such a file. `folder` is a folder of the row's own; the pipe is
// "<folder>/<name>".
TEST(NoReadWaits, APipeInPlaceOfEachKindOfFileIsRefusedAtOnce) {
    TemporaryUserDefaults defaults;
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    struct Row {
        const char* kind;
        std::string name;
        std::function<std::string(const std::string& folder, const std::string& path)> read;
        std::function<std::string(const std::string& folder, const std::string& path)> expected;
        // What is in the folder besides the pipe.
        std::function<void(const std::string& folder)> prepare = nullptr;
    };
    const auto same = [](std::string text) {
        return [text](const std::string&, const std::string&) { return text; };
    };
    const std::vector<Row> rows = {
        {"the settings file", "Stagewright.conf",
         [](const std::string&, const std::string& path) {
             UserDefaults store(QString::fromStdString(path));
             return store.takeReadFailure().value_or(QStringLiteral("read")).toStdString();
         },
         same(notRegular)},
        {"a level", "Level.plist",
         [](const std::string&, const std::string& path) {
             std::string reason;
             return readLevelPlist(path, nullptr, &reason) ? std::string("read") : reason;
         },
         [](const std::string&, const std::string& path) {
             return "\"" + path + "\" is not a regular file (a device, a pipe or a socket)";
         }},
        {"a workspace list", "ObstacleList.plist",
         [](const std::string&, const std::string& path) {
             std::string failure;
             printedBy([&] { readWorkspaceList(path, configType::obstacles, failure); });
             forgetWorkspaceLists();
             return failure;
         },
         same(notRegular)},
        {"the workspace database", "editor.xspace",
         [](const std::string& folder, const std::string&) {
             DBHelper db;
             bool opened = false;
             printedBy([&] { opened = bool(db.openDatabase(false, folder, "editor.xspace")); });
             return (opened ? "opened: " : "not opened: ") + takeDatabaseProblems() + " SQLite " +
                    sqliteAnswer(folder + "/editor.xspace");
         },
         [](const std::string& folder, const std::string&) {
             return "not opened: The workspace database \"" + folder +
                    "/editor.xspace\" could not be opened: " + notRegular + " SQLite refused it";
         }},
        {"the workspace database's log", "editor.xspace-wal",
         [](const std::string& folder, const std::string&) {
             DBHelper db;
             std::string read;
             printedBy([&] {
                 db.dbConnection = db.openDatabase(false, folder, "editor.xspace");
                 read = db.dbConnection ? std::to_string(db.readRecentDocuments().size()) + " recent files"
                                        : std::string("not opened");
                 closeDatabase(db);
             });
             return read + ": " + takeDatabaseProblems() + " SQLite " +
                    sqliteAnswer(folder + "/editor.xspace");
         },
         [](const std::string& folder, const std::string& path) {
             return "not opened: The workspace database \"" + folder +
                    "/editor.xspace\" could not be opened: \"" + path +
                    "\", which it keeps beside it, is not a regular file (a device, a pipe or a socket): it "
                    "is "
                    "left as it is. SQLite refused it";
         },
         [](const std::string& folder) {
             DBHelper db;
             printedBy([&] {
                 db.dbConnection = db.openDatabase(false, folder, "editor.xspace");
                 db.createTables();
                 db.addRecentDocument(folder + "/", "Level.plist");
                 closeDatabase(db);
             });
         }},
        {"a picture", "Picture.png",
         [](const std::string&, const std::string& path) {
             return NSImage::fromFile(path) ? "a picture" : "no picture";
         },
         same("no picture")},
        {"a texture", "Picture.png",
         [](const std::string& folder, const std::string&) {
             const std::string root = platform::SKResources::root();
             platform::SKResources::setRoot(folder);
             const bool placeholder = platform::SKTexture::named("Picture")->isPlaceholder();
             platform::SKResources::setRoot(root);
             return placeholder ? "the placeholder" : "a picture";
         },
         same("the placeholder")},
        {"a sound", "Sound.wav",
         [](const std::string&, const std::string& path) {
             const auto playback = platform::audio::makeQtAudioBackend()->play("Sound.wav", path, false, 1);
             return playback->isPlaying() ? "playing" : "ended at once";
         },
         same("ended at once")},
        {"the help topics", "Help.plist",
         [](const std::string&, const std::string& path) {
             size_t topics = 0;
             const std::string printed =
                 printedBy([&] { topics = loadHelpTopics(QString::fromStdString(path)).size(); });
             return std::to_string(topics) + " topics: " + printed;
         },
         same("0 topics: Help configuration error: " + notRegular)},
        {"a font", "Font.ttf",
         [](const std::string&, const std::string& path) {
             bool loaded = true;
             const std::string printed =
                 printedBy([&] { loaded = Theme::loadFont(QString::fromStdString(path)); });
             return (loaded ? "loaded: " : "not loaded: ") + printed;
         },
         [](const std::string&, const std::string& path) {
             return "not loaded: Theme: cannot load the font " + path +
                    " (install the package fonts-dejavu-core); using the default font";
         }},
        {"a text document", "Exported.plist",
         [](const std::string&, const std::string& path) {
             TextDocumentError error{};
             return TextDocument::read(path, &error) ? "read" : "not read";
         },
         same("not read")},
        {"a template to copy", "ObjectList.plist",
         [](const std::string& folder, const std::string& path) {
             std::string error;
             const CopyOutcome outcome = copyBundledFile(path, folder + "/Copy.plist", &error);
             return std::string(outcome == CopyOutcome::failed ? "failed: " : "done: ") + error +
                    (fs::exists(folder + "/Copy.plist") ? " (a copy made)" : "");
         },
         [](const std::string&, const std::string& path) {
             return "failed: cannot read " + path + ": " + notRegular;
         }},
        {"a game's configuration", "Level.plist",
         [](const std::string&, const std::string& path) {
             trovalinth::Configuration result;
             const std::string printed =
                 printedBy([&] { result = trovalinth::loadConfiguration(path, configType::level); });
             return std::string(std::holds_alternative<trovalinth::EmptyConfiguration>(result) ? "empty: "
                                                                                               : "read: ") +
                    printed;
         },
         [](const std::string&, const std::string& path) {
             return "empty: Configuration error (" + trovalinth::fileURLText(path) + "): \"" + path +
                    "\" is not a regular file (a device, a pipe or a socket)";
         }},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        for (const bool throughALink : {false, true}) {
            SCOPED_TRACE(std::string(row.kind) + (throughALink ? ", through a link" : ""));
            const std::string folder =
                scratch.path().toStdString() + "/" + std::to_string(i) + (throughALink ? "l" : "");
            ASSERT_TRUE(fs::create_directory(folder));
            if (row.prepare) row.prepare(folder);
            const std::string pipe = folder + "/" + (throughALink ? "The pipe" : row.name);
            ASSERT_TRUE(pipes::make(pipe));
            if (throughALink) fs::create_symlink("The pipe", folder + "/" + row.name);
            const std::string path = folder + "/" + row.name;
            std::string outcome;
            EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {pipe}, [&] {
                outcome = row.read(folder, path);
            })) << "the read waited on the pipe";
            EXPECT_EQ(outcome, row.expected(folder, path));
            EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo) << "the pipe is left as it is";
        }
    }
}

namespace {

// What SQLite answers, asked in a process of its own (as sqliteAnswer), when the database at `path` (a
// regular file) makes way, at the first look the editor's layer takes at it, for `swap` (renamed into
// its place): "refused it", "read it", or "waited". As the user `uid` where it is not -1.
std::string sqliteAnswerWhenSwapped(const std::string& path, const std::string& swap, uid_t uid) {
    const pid_t child = ::fork();
    if (child < 0) return "could not be asked";
    if (child == 0) {
        if (uid != uid_t(-1) && (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
                                 ::setresuid(uid, uid, uid) != 0))
            ::_exit(3);
        platform::files::setBetweenLookAndOpen([&, done = false](const std::string& looked) mutable {
            if (looked == path && !std::exchange(done, true) && ::rename(swap.c_str(), path.c_str()) != 0)
                ::_exit(4);
        });
        int result = SQLITE_OK;
        const sqlite::Connection connection = sqlite::Connection::open(path, result);
        sqlite::Statement statement = connection.prepare("SELECT count(*) FROM sqlite_master;");
        ::_exit(statement && statement.step() == SQLITE_ROW ? 2 : 1);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + pipes::readLimit;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return "waited";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status)) return "ended by a signal";
    switch (WEXITSTATUS(status)) {
    case 1:
        return "refused it";
    case 2:
        return "read it";
    case 3:
        return "could not become the user";
    default:
        return "could not swap";
    }
}

} // namespace

// A pipe or a device node put in a file's place between the look at it and its open, as another
// program may at any moment, is refused all the same by the workspace database's layer and by the sound
// player, and nothing waits: what was opened decides. The database is asked in a process of its own, as
// this process's user and as one who may only read the pipe (whom SQLite's own layer would open it for
// reading, which waits for a writer); the pipe is 0444, the device has the null device's numbers (read,
// it would give an empty database, and play an empty sound).
TEST(NoReadWaits, WhatIsPutInAFilesPlaceBetweenTheLookAndTheOpenIsRefused) {
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Others may make and rename files in it (the database's other user).
    fs::permissions(scratch.path().toStdString(), fs::perms(0777));
    const struct {
        const char* name;
        std::function<bool(const std::string& at)> make;
    } kinds[] = {
        {"a pipe",
         [](const std::string& at) {
             return ::mkfifo(at.c_str(), 0444) == 0 && ::chmod(at.c_str(), 0444) == 0;
         }},
        {"a device node",
         [](const std::string& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }},
    };
    const std::string otherUser = another_user::whyNot(65534, 65534);
    std::vector<std::string> notRun;
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const auto& kind = kinds[i];
        const std::string folder = scratch.path().toStdString() + "/" + std::to_string(i);
        ASSERT_TRUE(fs::create_directory(folder));
        fs::permissions(folder, fs::perms(0777));
        // Only what the machine cannot make is skipped; asked before the reads, not from their swaps.
        if (!pipes::canMake(kind.make, folder + "/probe")) {
            notRun.push_back(std::string("the user running the test may not make ") + kind.name + " here");
            continue;
        }
        for (const uid_t uid : {uid_t(-1), uid_t(65534)}) {
            SCOPED_TRACE(std::string(kind.name) + " in the database's place" +
                         (uid == uid_t(-1) ? "" : ", as user 65534"));
            if (uid != uid_t(-1) && !otherUser.empty()) {
                notRun.push_back(otherUser);
                continue;
            }
            const std::string path = folder + "/editor.xspace", swap = folder + "/swap";
            {
                int result = SQLITE_OK;
                sqlite::Connection made = sqlite::Connection::open(path, result);
                ASSERT_TRUE(made);
                ASSERT_EQ(sqlite3_exec(made.get(), "CREATE TABLE t (x);", nullptr, nullptr, nullptr),
                          SQLITE_OK);
            }
            fs::permissions(path, fs::perms(0666));
            ASSERT_TRUE(kind.make(swap));
            EXPECT_EQ(sqliteAnswerWhenSwapped(path, swap, uid), "refused it");
            EXPECT_FALSE(fs::exists(fs::symlink_status(swap))) << "not swapped";
            fs::remove(path);
            fs::remove(swap);
        }
        // The sound player, here.
        SCOPED_TRACE(std::string(kind.name) + " in the sound's place");
        const std::string sound = folder + "/Sound.wav";
        pipes::SwapAtTheLook swap(sound, kind.make, "RIFF");
        std::string outcome;
        EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {sound}, [&] {
            const auto playback = platform::audio::makeQtAudioBackend()->play("Sound.wav", sound, false, 1);
            outcome = playback->isPlaying() ? "playing" : "ended at once";
        })) << "the player waited";
        EXPECT_TRUE(swap.put()) << "no swap: the player did not look at the sound before it opened it";
        EXPECT_EQ(outcome, "ended at once");
    }
    if (!notRun.empty()) GTEST_SKIP() << notRun.front() << ": those rows were not run";
}

namespace {

// The alerts the editor shows, as "title|text".
struct RecordedAlerts : ShellDialogs {
    std::vector<QString> alerts;
    std::optional<std::string> chooseFolder(QWidget*, const QString&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseLevelFile(QWidget*, const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseExportFile(QWidget*, const std::string&, const std::string&,
                                                const QString&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseMoveDestination(QWidget*, const std::string&) override {
        return std::nullopt;
    }
    void askDiscardChanges(QWidget*, std::function<void(bool)> answer) override { answer(true); }
    void showAlert(QWidget*, const QString& title, const QString& text) override {
        alerts.push_back(title + u'|' + text);
    }
    void askOverwriteChangedFile(QWidget*, const QString&, std::function<void(bool)> answer) override {
        answer(false);
    }
};

// Runs one test of this program (`test`, its name under NoReadWaits) in a process of its own with the
// settings folders of `home`, which stand for the user's (XDG_CONFIG_HOME `config`, the system's in
// "system", the data in "data"), and `extra` added to its environment. What it printed, once it passed;
// nothing after a failure, which `stuck` names when the process did not end in time.
std::optional<std::string> runOnItsOwn(const QString& test, const QString& home, const QString& config,
                                       const QProcessEnvironment& extra, const char* stuck) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/system"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(extra);
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=NoReadWaits.") + test});
    if (!editor.waitForStarted()) {
        ADD_FAILURE() << "the test's own process did not start";
        return std::nullopt;
    }
    // Far longer than the start takes under the sanitizers: past it, the editor waits.
    if (!editor.waitForFinished(60000)) {
        editor.kill();
        editor.waitForFinished();
        ADD_FAILURE() << stuck << "\n" << editor.readAll().toStdString();
        return std::nullopt;
    }
    const std::string printed = editor.readAll().toStdString();
    EXPECT_EQ(editor.exitCode(), 0) << printed;
    EXPECT_NE(printed.find("[       OK ] NoReadWaits." + test.toStdString()), std::string::npos) << printed;
    return printed;
}

} // namespace

// The editor as the program starts it, in a process of its own run by the test below: its window shows,
// and the settings' alerts it gives are those its environment names (none when it names none). A setting
// changed then is not written (nor told again) while the settings file is not a regular file.
TEST(NoReadWaits, EditorStartedWithAPipeAmongItsSettingsFiles) {
    const char* told = std::getenv("STAGEWRIGHT_SETTINGS_ALERT");
    if (!told) GTEST_SKIP() << "run by TheEditorStartsWithAPipeAmongItsSettingsFiles";
    auto dialogs = std::make_shared<RecordedAlerts>();
    std::unique_ptr<StagewrightApp> app = startEditor(false, false, dialogs, nullptr);
    for (int i = 0; i < 5; ++i) {
        test::flush();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(app->mainWindow()->isVisible());
    std::vector<std::string> settingsAlerts;
    for (const QString& alert : dialogs->alerts)
        if (alert.startsWith(QStringLiteral("Settings"))) settingsAlerts.push_back(alert.toStdString());
    EXPECT_EQ(settingsAlerts, *told ? std::vector<std::string>{told} : std::vector<std::string>{});
    if (std::getenv("STAGEWRIGHT_SETTINGS_READ")) {
        EXPECT_TRUE(UserDefaults::standard().boolForKey("readBack"));
        EXPECT_TRUE(UserDefaults::standard().boolForKey("fromFallback"));
    }
    const size_t alerts = dialogs->alerts.size();
    UserDefaults::standard().setBool("changed", true);
    EXPECT_EQ(UserDefaults::standard().synchronize(), !*told);
    EXPECT_EQ(dialogs->alerts.size(), alerts) << "told once";
    app.reset();
}

// The settings file a pipe, or a link to one, or another file QSettings reads along with it (the
// organisation's) a pipe: the editor starts all the same. Its own file unread is told in words, when the
// window first shows: the editor runs on its defaults, and what is changed lasts for the run; the
// organisation's file is read as if it were not there, and the other files read along with it (the
// system's) are read all the same. The pipe stays a pipe.
TEST(NoReadWaits, TheEditorStartsWithAPipeAmongItsSettingsFiles) {
    const QString unread = QStringLiteral(
        "Settings Not Read|Your settings could not be read from \"%1\". The file is not a regular file (a "
        "device, a pipe or a socket): it is left as it is. The editor started with its default settings, and "
        "what you change in them (the appearance, the workspace to reopen, the folders you allowed) lasts "
        "only until the editor quits.");
    const struct {
        const char* name;
        bool link;         // the settings file a link to the pipe
        bool organization; // the pipe in the organisation's file's place, the settings file a regular one
    } rows[] = {
        {"the settings file a pipe", false, false},
        {"the settings file a link to a pipe", true, false},
        {"the organisation's settings file a pipe", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString config = home.path() + QStringLiteral("/config");
        const QString settings = config + QStringLiteral("/Trovalinth/Stagewright.conf");
        ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/Trovalinth")));
        const QString pipe = row.organization ? config + QStringLiteral("/Trovalinth.conf")
                             : row.link       ? home.path() + QStringLiteral("/pipe")
                                              : settings;
        ASSERT_TRUE(pipes::make(pipe.toStdString()));
        if (row.link) fs::create_symlink(pipe.toStdString(), settings.toStdString());
        if (row.organization) {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[General]\nreadBack=true\n");
            // The application's file in the system's configuration folder.
            ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/system/Trovalinth")));
            QFile system(home.path() + QStringLiteral("/system/Trovalinth/Stagewright.conf"));
            ASSERT_TRUE(system.open(QIODevice::WriteOnly));
            system.write("[General]\nfromFallback=true\n");
        }
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("STAGEWRIGHT_SETTINGS_ALERT"),
                     row.organization ? QString() : unread.arg(settings));
        if (row.organization) extra.insert(QStringLiteral("STAGEWRIGHT_SETTINGS_READ"), QStringLiteral("1"));
        if (!runOnItsOwn(QStringLiteral("EditorStartedWithAPipeAmongItsSettingsFiles"), home.path(), config,
                         extra, "the editor did not start: it waits on the pipe"))
            continue;
        EXPECT_EQ(fs::symlink_status(pipe.toStdString()).type(), fs::file_type::fifo);
    }
}

// The editor as the program starts it, in a process of its own run by the test below, with something
// that is not a file at its settings' lock path. Its window shows and keeps answering past the write of
// what its start set (the first use's flag, written half a second after the start). The user is told
// once that the settings cannot be saved, naming the lock file; the settings were read, and what is set
// reads back for the run.
TEST(NoReadWaits, EditorStartedWithALockFileThatIsNotAFile) {
    const char* told = std::getenv("STAGEWRIGHT_LOCK_ALERT");
    if (!told) GTEST_SKIP() << "run by TheEditorStartsWithALockFileThatIsNotAFile";
    auto dialogs = std::make_shared<RecordedAlerts>();
    std::unique_ptr<StagewrightApp> app = startEditor(false, false, dialogs, nullptr);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        test::flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("readBack"));
    EXPECT_TRUE(UserDefaults::standard().boolForKey("firstTimeViewDisplayed"));
    std::vector<std::string> settingsAlerts;
    for (const QString& alert : dialogs->alerts)
        if (alert.startsWith(QStringLiteral("Settings"))) settingsAlerts.push_back(alert.toStdString());
    EXPECT_EQ(settingsAlerts, std::vector<std::string>{told});
    const size_t alerts = dialogs->alerts.size();
    UserDefaults::standard().setBool("changed", true);
    EXPECT_FALSE(UserDefaults::standard().synchronize());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("changed"));
    EXPECT_EQ(dialogs->alerts.size(), alerts) << "told once";
    app.reset();
}

// A pipe, a folder (an hour old, as a stale lock is) or a device node, or a link to a device, at the
// settings' lock path (the settings file's path and ".lock"), where a program that writes the settings
// with QSettings waits for ever: the editor starts, answers, quits, and says once that its settings
// cannot be saved. The lock path and the settings file are left as they were.
TEST(NoReadWaits, TheEditorStartsWithALockFileThatIsNotAFile) {
    const QString notSaved = QStringLiteral(
        "Settings Not Saved|Your settings could not be saved to \"%1\". Its lock file \"%1.lock\" is %2, "
        "not a file: it is left as it is. Remove it, and your settings can be saved again. What you change "
        "in them (the appearance, the workspace to reopen, the folders you allowed) lasts only until the "
        "editor quits.");
    for (const pipes::NotAFile& row : pipes::notAFileKinds()) {
        SCOPED_TRACE(row.name);
        const QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString config = home.path() + QStringLiteral("/config");
        const QString settings = config + QStringLiteral("/Trovalinth/Stagewright.conf");
        ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/Trovalinth")));
        {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[General]\nreadBack=true\n");
        }
        const std::string settingsPath = QFile::encodeName(settings).toStdString();
        const std::string lock = settingsPath + ".lock";
        if (!row.make(lock)) {
            // Only a privileged process may make a device node.
            ASSERT_EQ(errno, EPERM) << std::strerror(errno);
            std::printf("[ SKIPPED  ] %s: this process may not make a device node (%s)\n", row.name,
                        std::strerror(errno));
            continue;
        }
        const auto lockState = [&] {
            struct stat info {};
            return ::lstat(lock.c_str(), &info) == 0
                       ? std::tuple(info.st_mode, info.st_ino, info.st_mtim.tv_sec, info.st_rdev)
                       : std::tuple(mode_t(0), ino_t(0), time_t(0), dev_t(0));
        };
        const auto lockBefore = lockState();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("STAGEWRIGHT_LOCK_ALERT"),
                     notSaved.arg(settings, QString::fromLatin1(row.kind)));
        if (!runOnItsOwn(QStringLiteral("EditorStartedWithALockFileThatIsNotAFile"), home.path(), config,
                         extra, "the editor stopped answering: it waits on its settings' lock path"))
            continue;
        EXPECT_EQ(lockState(), lockBefore) << "the lock path is left as it was";
        EXPECT_EQ(platform::files::readFile(settingsPath), "[General]\nreadBack=true\n");
    }
}
