// The workspace database when things go wrong: another editor holding it is waited for, a damaged file
// is set aside (never deleted) and a new one made, a table that went missing is made again, and every
// failed statement is handed on to be told to the user, a burst of them as one report.

#include "model_fixture.h"

#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "platform/foundation/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

using namespace stagewright;
using stagewright::testing::ModelTest;

namespace {

class WorkspaceDatabaseTrouble : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        DatabaseProblems::shared().flush();
        workspace = path("Game/");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(workspace)));
        ASSERT_TRUE(createWorkspace(workspace));
        database = workspace + "editor.xspace";
    }
    void TearDown() override {
        DatabaseProblems::shared().flush();
        ModelTest::TearDown();
    }
    // Runs statements on a connection of the test's own (another program).
    void run(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    std::vector<std::string> problems() const {
        const auto& pending = DatabaseProblems::shared().pending();
        const auto found = pending.find(workspace);
        return found == pending.end() ? std::vector<std::string>{} : found->second;
    }
    // The number a query of the test's own connection gives.
    int64_t count(const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        const int64_t n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return n;
    }
    // The files beside the database that hold a set-aside copy.
    std::vector<std::string> setAside() const {
        std::vector<std::string> names;
        for (const std::string& name : platform::files::listFolder(workspace))
            if (name.starts_with("editor.xspace.damaged-")) names.push_back(name);
        return names;
    }
    // A level file in the workspace, opened in `settings`: it is recorded among the recent files.
    std::string level(const std::string& name) {
        const std::string file = workspace + "Levels/" + name;
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/records/level_full.plist");
        EXPECT_TRUE(platform::files::atomicWrite(file, bytes.value_or("")));
        return file;
    }

    std::string workspace;
    std::string database;
};

TEST_F(WorkspaceDatabaseTrouble, ADatabaseAnotherEditorHoldsIsWaitedForOnce) {
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(workspace));
    const std::chrono::milliseconds timeout(sqlite::Connection::busyTimeoutMilliseconds);
    // Another editor writes for a moment, then for longer than the wait.
    for (const std::chrono::milliseconds held : {std::chrono::milliseconds(300), 2 * timeout}) {
        SCOPED_TRACE(std::to_string(held.count()) + " ms");
        run("DELETE FROM Documents;");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
        std::thread release([other, held] {
            std::this_thread::sleep_for(held);
            sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
        });
        const auto started = std::chrono::steady_clock::now();
        const bool opened = settings.openLevel(level(std::to_string(held.count()) + ".plist")).opened;
        const auto waited = std::chrono::steady_clock::now() - started;
        release.join();
        sqlite3_close(other);
        // The level opens either way.
        ASSERT_TRUE(opened);
        if (held < timeout) {
            // The recording waited for the other editor rather than failing.
            ASSERT_EQ(settings.recentDocumentItemsList().size(), 1u);
            EXPECT_EQ(settings.recentDocumentItemsList()[0].name, std::to_string(held.count()) + ".plist");
            EXPECT_TRUE(problems().empty());
            continue;
        }
        // Not recorded, and told so naming the lock, after one wait rather than one per statement.
        EXPECT_EQ(count("SELECT count(*) FROM Documents;"), 0);
        const auto told = problems();
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told[0].find("locked"), std::string::npos) << told[0];
        EXPECT_GE(waited, timeout);
        EXPECT_LT(waited, 2 * timeout);
    }
}

// One of several editors on one workspace, run by the test below as a process of its own: once told to
// start, it opens the level files its environment names one after another; each is recorded among the
// workspace's recent files, and no statement fails.
TEST_F(WorkspaceDatabaseTrouble, EditorOnASharedWorkspace) {
    const char* shared = std::getenv("STAGEWRIGHT_SHARED_WORKSPACE");
    if (!shared) GTEST_SKIP() << "run by SeveralEditorsOnOneWorkspaceLoseNoStatement";
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(shared));
    const std::string start = std::string(shared) + "start";
    for (int wait = 0; !platform::files::exists(start) && wait < 6000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::istringstream files(std::getenv("STAGEWRIGHT_SHARED_WORKSPACE_LEVELS"));
    for (std::string file; std::getline(files, file);) {
        ASSERT_TRUE(settings.openLevel(file).opened) << file;
        const auto& pending = DatabaseProblems::shared().pending();
        ASSERT_TRUE(pending.empty()) << file << ": " << pending.begin()->second.front();
    }
    EXPECT_FALSE(printed("Data is not updated in table"));
}

// Editors on one workspace, each a process of its own opening level files as fast as it can: every
// opening is recorded, none is lost unseen.
TEST_F(WorkspaceDatabaseTrouble, SeveralEditorsOnOneWorkspaceLoseNoStatement) {
    constexpr int perEditor = 6;
    for (const int editors : {2, 4}) {
        SCOPED_TRACE(std::to_string(editors) + " editors");
        run("DELETE FROM Documents;");
        std::filesystem::remove(workspace + "start");
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int e = 0; e < editors; ++e) {
            QString files;
            for (int i = 0; i < perEditor; ++i)
                files += QString::fromStdString(level(std::to_string(editors) + "-" + std::to_string(e) +
                                                      "-" + std::to_string(i) + ".plist") +
                                                "\n");
            processes.push_back(std::make_unique<QProcess>());
            stagewright::testing::startEditorProcess(
                *processes.back(), QStringLiteral("WorkspaceDatabaseTrouble.EditorOnASharedWorkspace"),
                {{QStringLiteral("STAGEWRIGHT_SHARED_WORKSPACE"), QString::fromStdString(workspace)},
                 {QStringLiteral("STAGEWRIGHT_SHARED_WORKSPACE_LEVELS"), files}});
        }
        for (const auto& process : processes)
            ASSERT_TRUE(process->waitForStarted());
        ASSERT_TRUE(platform::files::atomicWrite(workspace + "start", ""));
        for (const auto& process : processes) {
            ASSERT_TRUE(process->waitForFinished(300000));
            const std::string printed = process->readAll().toStdString();
            EXPECT_EQ(process->exitCode(), 0) << printed;
            EXPECT_NE(printed.find("[       OK ] WorkspaceDatabaseTrouble.EditorOnASharedWorkspace"),
                      std::string::npos)
                << printed;
        }
        // The table started empty and keeps the newest rows, so the newest row's id counts the recordings.
        EXPECT_EQ(count("SELECT max(Id) FROM Documents;"), editors * perEditor);
        EXPECT_EQ(count("SELECT count(*) FROM Documents;"), DBHelper::recentDocumentLimit);
    }
}

TEST_F(WorkspaceDatabaseTrouble, ADamagedDatabaseIsSetAsideAndMadeAgain) {
    const auto intact = platform::files::readFile(database);
    ASSERT_TRUE(intact && intact->size() > 4096);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", std::string(5000, 'g')},
        {"truncated", intact->substr(0, intact->size() - 2048)},
        {"a damaged page", intact->substr(0, 4096) + std::string(intact->size() - 4096, '\x55')},
    };
    for (const auto& c : cases) {
        for (const std::string& name : setAside())
            std::filesystem::remove(workspace + name);
        ASSERT_TRUE(platform::files::atomicWrite(database, c.bytes));
        SceneSettings settings;
        ASSERT_TRUE(settings.openWorkspace(workspace)) << c.what;

        // The damaged file is kept as it was, beside the workspace's new database ...
        const auto aside = setAside();
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(platform::files::readFile(workspace + aside[0]), c.bytes) << c.what;
        // ... which works: it records what is opened, and holds the default settings.
        ASSERT_TRUE(settings.openLevel(level("One.plist")).opened);
        EXPECT_EQ(settings.recentDocumentItemsList().size(), 1u) << c.what;
        DBHelper db;
        db.dbConnection = db.openDatabase(true, workspace, "editor.xspace");
        EXPECT_TRUE(db.versionExists("1.0.0"));
        EXPECT_EQ(db.rowCount("Settings"), 1);
        closeDatabase(db);

        // The user is told, once, naming the copy.
        const auto told = problems();
        ASSERT_EQ(told.size(), 1u) << c.what << ": " << (told.empty() ? "" : told.back());
        EXPECT_NE(told[0].find("damaged"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(aside[0]), std::string::npos) << told[0];
        DatabaseProblems::shared().flush();
    }
}

TEST_F(WorkspaceDatabaseTrouble, ADroppedTableIsMadeAgain) {
    for (const char* table : {"Documents", "Settings", "DbVersion"}) {
        run(std::string("DROP TABLE ") + table + ";");
        SceneSettings settings;
        ASSERT_TRUE(settings.openWorkspace(workspace)) << table;
        ASSERT_TRUE(settings.openLevel(level(std::string(table) + ".plist")).opened);
        EXPECT_EQ(settings.recentDocumentItemsList().front().name, std::string(table) + ".plist") << table;
        DBHelper db;
        db.dbConnection = db.openDatabase(true, workspace, "editor.xspace");
        EXPECT_TRUE(db.versionExists("1.0.0")) << table;
        EXPECT_EQ(db.rowCount("Settings"), 1) << table;
        closeDatabase(db);
        EXPECT_TRUE(setAside().empty());
        const auto told = problems();
        ASSERT_EQ(told.size(), 1u) << table;
        EXPECT_NE(told[0].find(table), std::string::npos) << told[0];
        DatabaseProblems::shared().flush();
    }
}

TEST_F(WorkspaceDatabaseTrouble, FailedStatementsAreToldOnceNamingTheWorkspace) {
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(workspace));
    // Another program makes the recording fail.
    run("CREATE TRIGGER refuse BEFORE INSERT ON Documents BEGIN SELECT RAISE(ABORT, 'refused here'); END;");
    std::vector<std::pair<QString, QStringList>> reports;
    QObject receiver;
    QObject::connect(
        &DatabaseProblems::shared(), &DatabaseProblems::report, &receiver,
        [&](const QString& where, const QStringList& told) { reports.emplace_back(where, told); });
    ASSERT_TRUE(settings.openLevel(level("One.plist")).opened);
    ASSERT_TRUE(settings.openLevel(level("Two.plist")).opened);
    EXPECT_TRUE(settings.recentDocumentItemsList().empty());

    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 1u);
    const QString where = reports[0].first;
    const QStringList told = reports[0].second;
    EXPECT_EQ(where, QString::fromStdString(workspace));
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains("refused here")) << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith("(2 times)")) << told[0].toStdString();
    const QString alert = DatabaseProblems::message(where, told);
    EXPECT_TRUE(alert.contains(QString::fromStdString(workspace)));
    EXPECT_TRUE(alert.contains("refused here"));
}

// An editor that records level files and dies without closing anything, run by the test below as a
// process of its own.
TEST_F(WorkspaceDatabaseTrouble, EditorThatDies) {
    const char* shared = std::getenv("STAGEWRIGHT_DYING_WORKSPACE");
    if (!shared) GTEST_SKIP() << "run by RecordingsOutliveTheEditorAndEndInTheFileAlone";
    auto* settings = new SceneSettings;
    ASSERT_TRUE(settings->openWorkspace(shared));
    std::istringstream files(std::getenv("STAGEWRIGHT_DYING_WORKSPACE_LEVELS"));
    for (std::string file; std::getline(files, file);)
        ASSERT_TRUE(settings->openLevel(file).opened) << file;
    std::_Exit(0);
}

// While a workspace is open its recordings wait in the database's log (no sync of the file for each
// level opened); they outlive an editor that dies, and reach the database file itself, with nothing
// left beside it, once the workspace is let go.
TEST_F(WorkspaceDatabaseTrouble, RecordingsOutliveTheEditorAndEndInTheFileAlone) {
    run("DELETE FROM Documents;");
    const std::string log = database + "-wal";
    // The names recorded in the copy of the file alone, newest first.
    const auto recorded = [&] {
        const std::string copy = path("copy.xspace");
        std::filesystem::remove(copy);
        std::filesystem::copy_file(database, copy);
        DBHelper db;
        db.dbConnection = db.openDatabase(true, path(), "copy.xspace");
        std::vector<std::string> names;
        for (const recentDocumentItem& item : db.readRecentDocuments())
            names.push_back(item.name);
        closeDatabase(db);
        return names;
    };

    QProcess dying;
    stagewright::testing::startEditorProcess(
        dying, QStringLiteral("WorkspaceDatabaseTrouble.EditorThatDies"),
        {{QStringLiteral("STAGEWRIGHT_DYING_WORKSPACE"), QString::fromStdString(workspace)},
         {QStringLiteral("STAGEWRIGHT_DYING_WORKSPACE_LEVELS"),
          QString::fromStdString(level("Died1.plist") + "\n" + level("Died2.plist"))}});
    ASSERT_TRUE(dying.waitForFinished(300000));
    const std::string printed = dying.readAll().toStdString();
    ASSERT_EQ(dying.exitCode(), 0) << printed;
    ASSERT_EQ(printed.find("[  FAILED  ]"), std::string::npos) << printed;
    // What it recorded is read from the log it left (and folded into the file as that connection closes).
    EXPECT_EQ(count("SELECT count(*) FROM Documents WHERE name IN ('Died1.plist', 'Died2.plist');"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM pragma_quick_check WHERE quick_check = 'ok';"), 1);

    {
        SceneSettings settings;
        ASSERT_TRUE(settings.openWorkspace(workspace));
        EXPECT_EQ(recorded(), (std::vector<std::string>{"Died2.plist", "Died1.plist"}));
        ASSERT_TRUE(settings.openLevel(level("One.plist")).opened);
        ASSERT_TRUE(settings.openLevel(level("Two.plist")).opened);
        ASSERT_EQ(settings.recentDocumentItemsList().size(), 4u);
        // Not folded into the file at every recording.
        EXPECT_EQ(recorded(), (std::vector<std::string>{"Died2.plist", "Died1.plist"}));
    }
    EXPECT_FALSE(platform::files::exists(log));
    EXPECT_FALSE(platform::files::exists(database + "-shm"));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"Two.plist", "One.plist", "Died2.plist", "Died1.plist"}));
    EXPECT_TRUE(problems().empty());
}

// A database file replaced by another program while the workspace is open (a copy put back, a folder
// synchronised) is the one the next recording goes to, whole: nothing of the log of the file it
// replaced is read into it.
TEST_F(WorkspaceDatabaseTrouble, ADatabaseReplacedWhileTheWorkspaceIsOpenIsTakenAsItStands) {
    const std::string other = path("Other/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    ASSERT_TRUE(createWorkspace(other));
    {
        DBHelper db;
        db.dbConnection = db.openDatabase(true, other, "editor.xspace");
        db.addRecentDocument(other + "Levels/", "Kept.plist");
        closeDatabase(db);
    }
    const auto replacement = platform::files::readFile(other + "editor.xspace");
    ASSERT_TRUE(replacement);

    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(workspace));
    for (const char* name : {"One.plist", "Two.plist", "Three.plist"})
        ASSERT_TRUE(settings.openLevel(level(name)).opened);
    ASSERT_TRUE(platform::files::atomicWrite(database, *replacement));
    ASSERT_TRUE(settings.openLevel(level("Four.plist")).opened);

    std::vector<std::string> names;
    for (const recentDocumentItem& item : settings.recentDocumentItemsList())
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Four.plist", "Kept.plist"}));
    EXPECT_EQ(count("SELECT count(*) FROM pragma_quick_check WHERE quick_check = 'ok';"), 1);
    EXPECT_TRUE(problems().empty());
}

} // namespace
