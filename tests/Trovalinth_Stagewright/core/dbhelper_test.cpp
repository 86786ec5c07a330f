/*
 * Exercises DBHelper, which keeps a workspace's SQLite database holding a version row, the editor
 * settings and the recently opened documents. The Database fixture opens editor.xspace in a
 * temporary folder before each test and closes it afterwards. Most tests first call createTables
 * inside a CapturedOutput, so its echoed statements stay out of later checks. Tests inspect the
 * tables through raw queries made by rows and run, next to the helper's own readers, and compare
 * the printed lines where the helper echoes its statements. A final test covers the static parser
 * for the comma-separated debug option text.
 */
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "platform/foundation/output.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace stagewright;

namespace {

using Lines = std::vector<std::string>;

// A workspace folder in a temporary directory, and a helper with an open connection to its
// database.
class Database : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        folder = temp.path().toStdString() + "/";
        open();
    }
    // closeDatabase takes the helper and clears its connection; closing when none is open prints
    // nothing, so tests that close early still tear down quietly.
    void TearDown() override { closeDatabase(db); }

    void open() {
        platform::CapturedOutput quiet;
        // Passing true makes the open print its success line; the quiet capture swallows it here.
        db.dbConnection = db.openDatabase(true, folder, "editor.xspace");
        ASSERT_TRUE(db.dbConnection);
    }
    // The rows of a query, each as its column texts ("NULL" for a NULL).
    std::vector<Lines> rows(const std::string& sql) {
        std::vector<Lines> out;
        sqlite::Statement statement = db.dbConnection.prepare(sql);
        EXPECT_TRUE(statement) << sql;
        // Reads every result row and turns each column into text, so whole tables can be compared
        // as vectors of strings.
        while (statement.step() == SQLITE_ROW) {
            Lines row;
            for (int c = 0; c < sqlite3_column_count(statement.get()); ++c)
                row.push_back(statement.columnIsNull(c) ? "NULL" : statement.columnText(c));
            out.push_back(row);
        }
        return out;
    }
    void run(const std::string& sql) {
        sqlite::Statement statement = db.dbConnection.prepare(sql);
        ASSERT_TRUE(statement) << sql;
        // Only statements that finish in a single step fit here; a query that returns rows would
        // fail this check.
        ASSERT_EQ(statement.step(), SQLITE_DONE) << sql;
    }
    std::vector<std::string> recentNames() {
        // Reading recent documents may print lines; the quiet capture keeps them away from the
        // surrounding test's checks.
        platform::CapturedOutput quiet;
        std::vector<std::string> names;
        for (const recentDocumentItem& item : db.readRecentDocuments())
            names.push_back(item.name);
        return names;
    }

    QTemporaryDir temp;
    std::string folder;
    DBHelper db;
};

// The Settings row written by insertDefaultSettings, as rows reports it: the Id, then the eight
// setting columns in table order, the last being empty debug options.
const Lines defaultRow = {"1",          "png",       "wav",           "x2", "landscape",
                          "aspectFill", "{0.5,0.5}", "{874.0,402.0}", ""};

} // namespace

TEST_F(Database, ANewWorkspaceGetsTheThreeTablesAndTheDefaultRows) {
    platform::CapturedOutput out;
    // On a fresh database createTables makes the three tables in this order, then adds the version
    // row. After finding Settings empty it adds the default settings row, and each step prints the
    // line checked below.
    db.createTables();
    EXPECT_EQ(
        rows("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
        (std::vector<Lines>{
            {"DbVersion", "CREATE TABLE DbVersion (Id INTEGER PRIMARY KEY, version STRING)"},
            {"Documents", "CREATE TABLE Documents (Id INTEGER PRIMARY KEY, folderPath TEXT, name TEXT, "
                          "createdDate TEXT DEFAULT CURRENT_TIMESTAMP)"},
            {"Settings", "CREATE TABLE Settings (Id INTEGER PRIMARY KEY, defaultImageType STRING, "
                         "defaultSoundType STRING, defaultImageScale STRING, defaultSceneOrientation STRING, "
                         "defaultScaleMode STRING, defaultAnchorPoint STRING, defaultSceneSize STRING, "
                         "debugOptions STRING)"},
        }));
    EXPECT_EQ(rows("SELECT * FROM DbVersion"), (std::vector<Lines>{{"1", "1.0.0"}}));
    EXPECT_EQ(rows("SELECT * FROM Settings"), std::vector<Lines>{defaultRow});
    EXPECT_EQ(
        out.lines(),
        (Lines{
            "ExecuteStatement: INSERT INTO DbVersion (version) VALUES ( '1.0.0' );",
            "Query: select count(*) from Settings ; - Count: 0",
            "ExecuteStatement: INSERT INTO Settings (defaultImageType, defaultSoundType, defaultImageScale, "
            "defaultSceneOrientation, defaultScaleMode, defaultAnchorPoint, defaultSceneSize, debugOptions) "
            "VALUES ('png', 'wav', 'x2', 'landscape', 'aspectFill', '{0.5,0.5}', '{874.0,402.0}', '' );"}));

    // Again: an existing database of this version is left as it is.
    platform::CapturedOutput again;
    // A second call finds version 1.0.0 already present and does nothing: it prints nothing and
    // adds no rows.
    db.createTables();
    EXPECT_TRUE(again.lines().empty());
    EXPECT_EQ(rows("SELECT * FROM DbVersion"), (std::vector<Lines>{{"1", "1.0.0"}}));
    EXPECT_EQ(rows("SELECT * FROM Settings"), std::vector<Lines>{defaultRow});
}

TEST_F(Database, OpeningAndClosingPrintTheirLines) {
    closeDatabase(db);
    platform::CapturedOutput out;
    // The success message repeats the file name after the full path.
    db.dbConnection = db.openDatabase(true, folder, "editor.xspace");
    EXPECT_EQ(out.lines(), Lines{"Successfully opened connection to database at " + folder +
                                 "editor.xspace editor.xspace"});
    closeDatabase(db);
    // A successful close prints nothing.
    EXPECT_EQ(out.lines().size(), 1u);
    // Passing false opens the same file without printing.
    db.dbConnection = db.openDatabase(false, folder, "editor.xspace");
    EXPECT_TRUE(db.dbConnection);
    EXPECT_EQ(out.lines().size(), 1u);

    // A statement still open keeps SQLite from closing the connection.
    {
        sqlite::Statement open = db.dbConnection.prepare("SELECT 1;");
        // The live statement makes the close fail, and the helper prints the error; the connection
        // is still there for the next close, which succeeds once the statement has been destroyed.
        closeDatabase(db);
        EXPECT_EQ(out.lines().back(), "error closing database");
    }
    closeDatabase(db);
    EXPECT_FALSE(db.dbConnection);
}

// With no workspace folder (or one that cannot hold the file) there is no database, and every
// operation gives its fallback; nothing is created in the working directory.
TEST_F(Database, WithoutADatabaseEveryOperationFallsBack) {
    closeDatabase(db);
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::create_directory(folder + "cwd");
    // Working inside an empty folder makes any file created from a relative path visible, which
    // is_empty checks after the loop.
    ASSERT_EQ(::chdir((folder + "cwd").c_str()), 0);
    platform::CapturedOutput out;
    // An empty folder, a relative folder and a folder that does not exist each fail to open and
    // print the same error.
    for (const std::string& where : {std::string(), std::string("relative/"), folder + "missing/folder/"}) {
        db.dbConnection = db.openDatabase(true, where, "editor.xspace");
        EXPECT_FALSE(db.dbConnection) << where;
        EXPECT_EQ(out.lines().back(), "error opening database");
    }
    EXPECT_TRUE(std::filesystem::is_empty("."));
    // The previous working directory comes back before the fallbacks are checked.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);

    // Without a connection these calls have nothing to write to; the readers below confirm that
    // nothing was stored.
    db.createTables();
    db.addRecentDocument("/a/", "one.plist");
    db.updateSetting(DBHelper::settingsNames::debugOptions, "showsFPS");
    EXPECT_TRUE(db.readRecentDocuments().empty());
    // Reading recent documents reports that its query could not be prepared.
    EXPECT_EQ(out.lines().back(), "SELECT statement could not be prepared");
    // Settings fall back to the defaults, the existence checks to false and the row count to zero.
    EXPECT_EQ(db.readSettings(), defaultAppConfig());
    EXPECT_FALSE(db.versionExists("1.0.0"));
    EXPECT_FALSE(db.documentExists("/a/", "one.plist"));
    EXPECT_EQ(db.rowCount("Settings"), 0);
    const size_t printed = out.lines().size();
    closeDatabase(db); // nothing to close
    // Closing a missing connection prints nothing.
    EXPECT_EQ(out.lines().size(), printed);
}

TEST_F(Database, AKnownVersionWithAnEmptySettingsTableStaysEmpty) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
    }
    // Empties Settings but leaves the version row in place.
    run("DELETE FROM Settings;");
    platform::CapturedOutput quiet;
    // Because the version row matches, createTables skips the default insert even though Settings
    // is empty.
    db.createTables();
    EXPECT_TRUE(rows("SELECT * FROM Settings").empty());
    const appConfig settings = db.readSettings();
    // With no row, readSettings returns the defaults spelled out below; darkMode is not a column
    // and stays false.
    EXPECT_EQ(settings, defaultAppConfig());
    EXPECT_EQ(settings.base.defaultImageType, imageType::png);
    EXPECT_EQ(settings.base.defaultSoundType, soundType::wav);
    EXPECT_EQ(settings.base.defaultImageScale, imageScaling::x2);
    EXPECT_EQ(settings.base.defaultSceneOrientation, sceneOrientationType::landscape);
    EXPECT_EQ(settings.base.defaultScaleMode, "aspectFill");
    EXPECT_EQ(settings.base.defaultAnchorPoint, (platform::CGPoint{0.5, 0.5}));
    EXPECT_EQ(settings.base.defaultSceneSize, (platform::CGSize{874, 402}));
    EXPECT_TRUE(settings.debugOptions.empty());
    EXPECT_FALSE(settings.base.darkMode);

    // Resetting the settings as the settings window does.
    db.executeStatement("DELETE FROM Settings;");
    // Settings has no rows before this, so the insert leaves exactly one.
    db.insertDefaultSettings();
    EXPECT_EQ(rows("SELECT * FROM Settings").size(), 1u);
}

TEST_F(Database, SettingsReadEachColumnWithItsFallback) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
    }
    struct Case {
        const char* column;
        const char* text; // NULL for nullptr
        std::function<void(const appConfig&)> check;
    };
    // Each case sets one column and checks how readSettings reads it. Names are matched
    // case-sensitively, so PNG and Portrait fall back. Unknown or NULL enum text gives png, wav,
    // x2 or landscape. The scale mode is taken verbatim, with NULL giving empty text. A NULL or
    // unreadable point or size gives zeros rather than the defaults.
    const std::vector<Case> cases = {
        {"defaultImageType", "jpeg",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultImageType, imageType::jpeg); }},
        {"defaultImageType", "PNG",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultImageType, imageType::png); }},
        {"defaultImageType", nullptr,
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultImageType, imageType::png); }},
        {"defaultSoundType", "m4a",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultSoundType, soundType::m4a); }},
        {"defaultSoundType", "ogg",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultSoundType, soundType::wav); }},
        {"defaultImageScale", "x3",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultImageScale, imageScaling::x3); }},
        {"defaultImageScale", "",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultImageScale, imageScaling::x2); }},
        {"defaultSceneOrientation", "portrait",
         [](const appConfig& c) {
             EXPECT_EQ(c.base.defaultSceneOrientation, sceneOrientationType::portrait);
         }},
        {"defaultSceneOrientation", "Portrait",
         [](const appConfig& c) {
             EXPECT_EQ(c.base.defaultSceneOrientation, sceneOrientationType::landscape);
         }},
        {"defaultScaleMode", "resizeFill",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultScaleMode, "resizeFill"); }},
        {"defaultScaleMode", "whatever",
         [](const appConfig& c) { EXPECT_EQ(c.base.defaultScaleMode, "whatever"); }},
        {"defaultScaleMode", nullptr, [](const appConfig& c) { EXPECT_EQ(c.base.defaultScaleMode, ""); }},
        {"defaultAnchorPoint", "{0.25,1}",
         [](const appConfig& c) {
             EXPECT_EQ(c.base.defaultAnchorPoint, (platform::CGPoint{0.25, 1}));
         }},
        {"defaultAnchorPoint", nullptr,
         [](const appConfig& c) {
             EXPECT_EQ(c.base.defaultAnchorPoint, (platform::CGPoint{0, 0}));
         }},
        {"defaultSceneSize", "{1024.0,768.0}",
         [](const appConfig& c) {
             EXPECT_EQ(c.base.defaultSceneSize, (platform::CGSize{1024, 768}));
         }},
        {"defaultSceneSize", "{1,2,3}",
         [](const appConfig& c) {
             EXPECT_EQ(c.base.defaultSceneSize, (platform::CGSize{0, 0}));
         }},
        {"debugOptions", "showsFPS, showsPhysics",
         [](const appConfig& c) {
             EXPECT_EQ(c.debugOptions,
                       (std::vector<DebugOption>{DebugOption::showsFPS, DebugOption::showsPhysics}));
         }},
        {"debugOptions", nullptr, [](const appConfig& c) { EXPECT_TRUE(c.debugOptions.empty()); }},
    };
    for (const Case& c : cases) {
        sqlite::Statement update =
            db.dbConnection.prepare("UPDATE Settings SET " + std::string(c.column) + " = ?;");
        // Leaving the parameter unbound stores NULL, since SQLite binds NULL to parameters that
        // were never bound.
        if (c.text) update.bind(1, std::string_view(c.text));
        ASSERT_EQ(update.step(), SQLITE_DONE);
        // Finalizing releases the statement before the helper reads the table.
        update.finalize();
        platform::CapturedOutput quiet;
        const appConfig settings = db.readSettings();
        SCOPED_TRACE(std::string(c.column) + " = " + (c.text ? c.text : "NULL"));
        c.check(settings);
        EXPECT_FALSE(settings.base.darkMode);
        // The table goes back to a single default row, so each case changes exactly one column.
        run("DELETE FROM Settings;");
        db.insertDefaultSettings();
    }

    // With several rows the last one read decides.
    run("INSERT INTO Settings (defaultImageType) VALUES ('gif');");
    platform::CapturedOutput quiet;
    // gif comes from the added row, the one read last.
    EXPECT_EQ(db.readSettings().base.defaultImageType, imageType::gif);
}

TEST_F(Database, UpdatingASettingChangesItsOwnColumn) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
    }
    // Each setting paired with its position in a rows result, where position 0 is the Id; the
    // positions follow the table's columns, not the enum's raw values.
    const std::vector<std::pair<DBHelper::settingsNames, int>> columns = {
        {DBHelper::settingsNames::defaultImageType, 1},
        {DBHelper::settingsNames::defaultSoundType, 2},
        {DBHelper::settingsNames::defaultImageScale, 3},
        {DBHelper::settingsNames::defaultSceneOrientation, 4},
        {DBHelper::settingsNames::defaultScaleMode, 5},
        {DBHelper::settingsNames::defaultAnchorPoint, 6},
        {DBHelper::settingsNames::defaultSceneSize, 7},
        {DBHelper::settingsNames::debugOptions, 8},
    };
    for (const auto& [setting, column] : columns) {
        platform::CapturedOutput out;
        // Quotes in the value are doubled in the echoed statement, but the row stores the text
        // unchanged.
        db.updateSetting(setting, "it's 'quoted'");
        EXPECT_EQ(out.lines(), Lines{"ExecuteStatement: UPDATE Settings SET " +
                                     std::string(toString(setting)) + " = 'it''s ''quoted''' ;"});
        Lines expected = defaultRow;
        // Only the column for this setting differs from the default row.
        expected[static_cast<size_t>(column)] = "it's 'quoted'";
        EXPECT_EQ(rows("SELECT * FROM Settings"), std::vector<Lines>{expected}) << toString(setting);
        run("DELETE FROM Settings;");
        platform::CapturedOutput quiet;
        db.insertDefaultSettings();
    }
    platform::CapturedOutput quiet;
    // There is no space after the comma, and the parser still reads both options.
    db.updateSetting(DBHelper::settingsNames::debugOptions, "showsFPS,showsQuadCount");
    EXPECT_EQ(db.readSettings().debugOptions,
              (std::vector<DebugOption>{DebugOption::showsFPS, DebugOption::showsQuadCount}));
}

TEST_F(Database, SettingsNamesAreTheColumnsInTheirOwnOrder) {
    // Raw values 0 to 7 give these names in order; the enum puts defaultSceneSize fourth, while
    // the table holds it in the seventh setting column.
    const char* names[] = {
        "defaultImageType",        "defaultSoundType", "defaultImageScale",  "defaultSceneSize",
        "defaultSceneOrientation", "defaultScaleMode", "defaultAnchorPoint", "debugOptions"};
    ASSERT_EQ(caseCount<DBHelper::settingsNames>(), 8u);
    for (int32_t i = 0; i < 8; ++i) {
        const auto setting = fromRawValue<DBHelper::settingsNames>(i);
        ASSERT_TRUE(setting);
        EXPECT_EQ(toString(*setting), names[i]);
    }
    // One past the last raw value has no case.
    EXPECT_EQ(fromRawValue<DBHelper::settingsNames>(8), std::nullopt);
}

TEST_F(Database, RecentDocumentsKeepTheTenNewestNewestFirst) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
        // Twelve entries added back to back, which the helper trims to ten.
        for (int i = 1; i <= 12; ++i)
            db.addRecentDocument("/levels/", "level" + std::to_string(i) + ".plist");
    }
    // Added within the same second: the later entry is the newer.
    EXPECT_EQ(recentNames(),
              (std::vector<std::string>{"level12.plist", "level11.plist", "level10.plist", "level9.plist",
                                        "level8.plist", "level7.plist", "level6.plist", "level5.plist",
                                        "level4.plist", "level3.plist"}));
    // The two oldest rows are deleted from the table, not just left out of the read.
    EXPECT_EQ(rows("SELECT count(*) FROM Documents"), (std::vector<Lines>{{"10"}}));

    // A file used again moves to the top, once.
    {
        platform::CapturedOutput quiet;
        // Re-adding a listed file neither adds a second row nor pushes the oldest out: level3 is
        // still the last of ten.
        db.addRecentDocument("/levels/", "level5.plist");
        EXPECT_TRUE(db.documentExists("/levels/", "level5.plist"));
        // A match needs both the folder and the name.
        EXPECT_FALSE(db.documentExists("/other/", "level5.plist"));
    }
    const auto names = recentNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "level5.plist");
    EXPECT_EQ(std::count(names.begin(), names.end(), "level5.plist"), 1);
    EXPECT_EQ(names.back(), "level3.plist");
}

TEST_F(Database, RecentDocumentsFollowTheirTimes) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
    }
    // Rows of earlier runs: the order is by time, not by insertion.
    for (int i = 0; i < 12; ++i) {
        // Days run from 12 down to 1, so old0 is the newest old row and old11 the oldest, the
        // reverse of insertion order.
        const int day = 12 - i;
        run("INSERT INTO Documents (folderPath, name, createdDate) VALUES ('/old/', 'old" +
            std::to_string(i) + ".plist', '2020-01-" + (day < 10 ? "0" : "") + std::to_string(day) +
            " 10:00:00');");
    }
    {
        platform::CapturedOutput quiet;
        // The new row gets the current time and sorts first; of the twelve old rows only old0 to
        // old8 fit into the ten shown.
        db.addRecentDocument("/new/", "new.plist");
    }
    EXPECT_EQ(recentNames(), (std::vector<std::string>{"new.plist", "old0.plist", "old1.plist", "old2.plist",
                                                       "old3.plist", "old4.plist", "old5.plist", "old6.plist",
                                                       "old7.plist", "old8.plist"}));
    const auto items = [&] {
        platform::CapturedOutput quiet;
        return db.readRecentDocuments();
    }();
    EXPECT_EQ(items.front().folderPath, "/new/");
    // Each entry gets its own tag.
    EXPECT_NE(items[0].tag, items[1].tag);
}

TEST_F(Database, RowsWithoutANameOrFolderAreSkipped) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
    }
    // A NULL name, a NULL folder and an empty folder each make the reader skip the row; only
    // z.plist has both parts.
    run("INSERT INTO Documents (folderPath, name) VALUES ('/a/', NULL);");
    run("INSERT INTO Documents (folderPath, name) VALUES (NULL, 'x.plist');");
    run("INSERT INTO Documents (folderPath, name) VALUES ('', 'y.plist');");
    run("INSERT INTO Documents (folderPath, name) VALUES ('/a/', 'z.plist');");
    EXPECT_EQ(recentNames(), std::vector<std::string>{"z.plist"});
}

// Values are bound, never spliced into the statement: quotes and SQL in names are stored as text.
TEST_F(Database, ValuesWithQuotesAndSQLAreStoredIntact) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
    }
    // A folder with single and double quotes, and a name that would end an SQL string literal and
    // start another statement.
    const std::string folderPath = "/Users/o'brien/It's \"mine\"/";
    const std::string name = "x'); DROP TABLE Documents; --.plist";
    platform::CapturedOutput out;
    db.addRecentDocument(folderPath, name);
    EXPECT_TRUE(db.documentExists(folderPath, name));
    const auto items = db.readRecentDocuments();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].folderPath, folderPath);
    EXPECT_EQ(items[0].name, name);
    // The echo shows the text with its quotes doubled, while the stored values read back above are
    // exactly the originals.
    EXPECT_EQ(out.lines()[0],
              "ExecuteStatement: INSERT INTO Documents (folderPath, name) VALUES ('/Users/o''brien/"
              "It''s \"mine\"/', 'x''); DROP TABLE Documents; --.plist' );");
    // Adding the same folder and name again keeps a single row.
    db.addRecentDocument(folderPath, name);
    EXPECT_EQ(db.readRecentDocuments().size(), 1u);
    EXPECT_EQ(db.rowCount("Documents"), 1);
}

TEST_F(Database, OnlyTheThreeTablesAreCounted) {
    {
        platform::CapturedOutput quiet;
        db.createTables();
    }
    platform::CapturedOutput out;
    EXPECT_EQ(db.rowCount("Settings"), 1);
    EXPECT_EQ(db.rowCount("DbVersion"), 1);
    EXPECT_EQ(db.rowCount("Documents"), 0);
    // Only the three table names are accepted; any other text, including a name with a statement
    // appended or the SQLite schema table, counts as zero.
    EXPECT_EQ(db.rowCount("Settings; DROP TABLE Settings"), 0);
    EXPECT_EQ(db.rowCount("sqlite_master"), 0);
    EXPECT_EQ(out.lines()[0], "Query: select count(*) from Settings ; - Count: 1");
    // Settings still holds its row after the odd names were tried.
    EXPECT_EQ(rows("SELECT count(*) FROM Settings"), (std::vector<Lines>{{"1"}}));
}

TEST_F(Database, ExecuteStatementReportsWhatDidNotComplete) {
    platform::CapturedOutput out;
    db.executeStatement("DELETE FROM Nowhere;"); // cannot be prepared: only echoed
    db.executeStatement("SELECT 1;");            // gives a row, so it does not complete at once
    db.executeStatement("CREATE TABLE T (x);");
    // Each call echoes its statement first. Only the SELECT, which stops with a row, adds the
    // not-updated line, and the CREATE completes without one.
    EXPECT_EQ(out.lines(), (Lines{"ExecuteStatement: DELETE FROM Nowhere;", "ExecuteStatement: SELECT 1;",
                                  "Data is not updated in table", "ExecuteStatement: CREATE TABLE T (x);"}));
}

TEST(DebugOptionsText, ParsesCommaListsForgivingly) {
    using D = DebugOption;
    struct Case {
        const char* text;
        std::vector<D> options;
    };
    // Entries are split at commas and trimmed of spaces and tabs. Empty entries and unknown or
    // wrongly cased names are dropped, and duplicates are kept. A trailing newline is not trimmed,
    // so showsFPS followed by one is unknown.
    const Case cases[] = {
        {"", {}},
        {",", {}},
        {"showsFPS", {D::showsFPS}},
        {"showsFPS,", {D::showsFPS}},
        {"showsFPS, showsPhysics", {D::showsFPS, D::showsPhysics}},
        {"\tshowsNodeCount \t,,showsFields", {D::showsNodeCount, D::showsFields}},
        {"showsFPS,showsFPS", {D::showsFPS, D::showsFPS}},
        {"ShowsFPS,showsDrawCount", {D::showsDrawCount}},
        {"   ,none", {D::none}},
        {"showsFPS\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBHelper::parseDebugOptions(c.text), c.options) << c.text;
}
