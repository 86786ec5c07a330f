#pragma once
// The workspace settings database "editor.xspace": the schema version, the ten most recently used
// level files and one row of workspace settings. A DBHelper serves one task: the user creates it,
// opens the connection, runs its operations and closes the connection again:
//
//     DBHelper db;
//     db.dbConnection = db.openDatabase(true, workingSpacePath, "editor.xspace");
//     db.createTables();
//     currentAppConfig = db.readSettings();
//     closeDatabase(db);
//
// Statements never carry values in their text: values are bound, column names come only from
// settingsNames and table names only from the three tables below. Failures print one line (as
// listed per operation) and give the operation's fallback; nothing is thrown. Every failure is also
// handed to DatabaseProblems, which tells the user.
//
// Changes are written to a log beside the file (write-ahead), without a sync of their own.
// A database another editor holds is waited for (a busy timeout). A damaged file (not a database, or
// malformed) is set aside beside it, renamed and never deleted, and a new one is made; a table that
// went missing from a database that has the others is made again.

#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/EditorRecords.h"
#include "Trovalinth_Stagewright/Model/SQLite.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// The Settings columns updateSetting can change; raw values 0...7. The order differs from the
// table's column order (defaultSceneSize is fourth here), which nothing relies on.
#define STAGEWRIGHT_CASES_DBHelperSettingsName(X)                                                            \
    X(defaultImageType)                                                                                      \
    X(defaultSoundType)                                                                                      \
    X(defaultImageScale)                                                                                     \
    X(defaultSceneSize) X(defaultSceneOrientation) X(defaultScaleMode) X(defaultAnchorPoint) X(debugOptions)
STAGEWRIGHT_ENUMERATION(DBHelperSettingsName, PositionMinusOneRaw, STAGEWRIGHT_CASES_DBHelperSettingsName);

namespace stagewright {

// What went wrong with workspace databases, for the user. Problems are gathered and handed on once
// per turn of the event loop, one report per workspace, so that a burst of failed statements makes
// one alert; a message repeated within a report is listed once with its count.
class DatabaseProblems : public QObject {
    Q_OBJECT
public:
    static DatabaseProblems& shared();
    // Records a problem of the database in the workspace folder.
    void add(const std::string& workspace, const std::string& message);
    // The problems not yet reported, per workspace (tests look at them without an event loop).
    const std::map<std::string, std::vector<std::string>>& pending() const { return pending_; }
    // Reports the pending problems now.
    void flush();
    // The alert text of one report: the workspace named, then one line per problem.
    static QString message(const QString& workspace, const QStringList& problems);

signals:
    void report(const QString& workspace, const QStringList& problems);

private:
    std::map<std::string, std::vector<std::string>> pending_;
    bool scheduled_ = false;
};

class DBHelper {
public:
    using settingsNames = DBHelperSettingsName;

    // The three tables and the statements that create them.
    static constexpr std::string_view createDbVersion =
        "CREATE TABLE IF NOT EXISTS DbVersion (Id INTEGER PRIMARY KEY, version STRING);";
    static constexpr std::string_view createDocuments =
        "CREATE TABLE IF NOT EXISTS Documents (Id INTEGER PRIMARY KEY, folderPath TEXT, name TEXT, "
        "createdDate "
        "TEXT DEFAULT CURRENT_TIMESTAMP);";
    static constexpr std::string_view createSettings =
        "CREATE TABLE IF NOT EXISTS Settings (Id INTEGER PRIMARY KEY, defaultImageType STRING, "
        "defaultSoundType "
        "STRING, defaultImageScale STRING, defaultSceneOrientation STRING, defaultScaleMode STRING, "
        "defaultAnchorPoint STRING, defaultSceneSize STRING, debugOptions STRING);";
    static constexpr std::string_view schemaVersion = "1.0.0";
    // Recent documents kept.
    static constexpr int recentDocumentLimit = 10;

    DBHelper() = default;

    // The database file's name (used in the opening message).
    const std::string dbPath = "editor.xspace";
    // The connection every operation runs on: empty until the user stores what openDatabase gave.
    sqlite::Connection dbConnection;

    // Opens (creating when missing) the file `name` in the folder. Prints "error opening database"
    // and gives an empty connection on failure (also for a folder that is not an absolute path: no
    // database is made relative to the working directory); on success, when asked, prints
    // "Successfully opened connection to database at <path> editor.xspace". A damaged file is set
    // aside and replaced by a new database with the three tables; tables missing from a database
    // that has the others are made again. Both are reported.
    sqlite::Connection openDatabase(bool showSuccess, const std::string& folder, const std::string& name);

    // Creates the tables, the version row and the default settings row, unless version 1.0.0 is
    // already recorded.
    void createTables();
    // Runs one CREATE statement; `tableName` names one of the three tables (for its message).
    void createTable(std::string_view tableName, std::string_view statement);
    // Prints "ExecuteStatement: <sql>" (with the bound values written in), runs the statement once
    // and prints "Data is not updated in table" when it did not complete. True when it ran.
    bool executeStatement(std::string_view sql, const std::vector<std::string>& values = {});
    bool versionExists(const std::string& version);
    // The number of rows of one of the three tables (0 for any other name or on failure); prints
    // "Query: <sql> - Count: <n>".
    int64_t rowCount(std::string_view table);
    // Records a used level file as the newest entry (an earlier entry of the same file goes) and
    // keeps the ten newest.
    void addRecentDocument(const std::string& folderPath, const std::string& name);
    bool documentExists(const std::string& folderPath, const std::string& name);
    // Sets one setting of the settings row.
    void updateSetting(settingsNames setting, const std::string& value);
    // The recent level files, newest first (the later entry first among equal times); rows
    // without a name or folder are skipped.
    std::vector<recentDocumentItem> readRecentDocuments();
    // The workspace settings of the settings row, each column falling back to its default.
    appConfig readSettings();
    // Inserts the default settings row when the table holds none.
    void insertDefaultSettings();

    // The debug options of a comma list: empty pieces skipped, blanks and tabs trimmed, unknown
    // names skipped, repeats kept.
    static std::vector<DebugOption> parseDebugOptions(std::string_view text);

private:
    // Hands a failed statement to DatabaseProblems: the statement's first words and SQLite's reason.
    void reportFailure(std::string_view sql);
    void reportFailure(std::string_view sql, const std::string& reason);
    // Sets the damaged file aside and opens a new one in its place, with the three tables.
    sqlite::Connection rebuildDamaged(sqlite::Connection damaged, const std::string& path,
                                      const std::string& reason);
    // Makes again the tables missing from a database that has some of them.
    void restoreMissingTables();

    // The workspace folder of the open database (for the reports).
    std::string workspace_;
};

// Keeps the database of a workspace folder open while it lives (the workspace open in the editor), on
// a silent connection of its own. While it is held, a task's connection finds the database's log ready
// and leaves it unfolded when it closes, so a task's changes reach the disk without a sync; the log is
// folded into the file (and removed) when the hold goes. Every task lets go first of a held file that
// was moved or replaced, so that the file standing at the path is taken as it is.
class DatabaseHold {
public:
    // Holds nothing when the folder has no database file.
    explicit DatabaseHold(const std::string& folder);
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    // Lets go of the holds of the database at the path whose file is no longer the one there, its
    // log folded into it.
    static void letGoOfMoved(const std::string& path);
    // Lets go of the holds of the damaged database at the path, which is set aside with its log as
    // they are.
    static void letGoOfDamaged(const std::string& path);

private:
    // Whether the held file left its path (moved, replaced or removed).
    bool moved() const;
    // Closes the connection, folding the log into the file when asked. The log and index of a file that
    // left its path are folded into it and removed, so that no other file at the path reads them.
    void letGo(bool fold);

    std::string path_;
    sqlite::Connection connection_;
    // The log and index beside the file as the hold found them ("-wal", "-shm"; none when missing).
    std::vector<std::pair<std::string, std::optional<std::pair<dev_t, ino_t>>>> companions_;
};

// Closes the helper's connection; prints "error closing database" when SQLite refuses.
void closeDatabase(DBHelper& db);

} // namespace stagewright
