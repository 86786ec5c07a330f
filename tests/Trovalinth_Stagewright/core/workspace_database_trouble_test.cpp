// The workspace database when things go wrong: another editor holding it is waited for, a damaged file
// is set aside (never deleted) and a new one made, a table that went missing is made again, and every
// failed statement is handed on to be told to the user, a burst of them as one report.

#include "model_fixture.h"

#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "platform/foundation/files.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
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

TEST_F(WorkspaceDatabaseTrouble, ADatabaseAnotherEditorHoldsIsWaitedFor) {
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(workspace));
    // Another editor writes for a moment; the open's recording waits for it rather than failing.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    const bool opened = settings.openLevel(level("One.plist")).opened;
    release.join();
    sqlite3_close(other);
    ASSERT_TRUE(opened);
    ASSERT_EQ(settings.recentDocumentItemsList().size(), 1u);
    EXPECT_EQ(settings.recentDocumentItemsList()[0].name, "One.plist");
    EXPECT_TRUE(problems().empty());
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

} // namespace
