#include "Trovalinth_Stagewright/Model/DBHelper.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <QTimer>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

namespace stagewright {

namespace {

constexpr std::array<std::string_view, 3> tableNames{"DbVersion", "Documents", "Settings"};

bool isTable(std::string_view name) {
    for (std::string_view table : tableNames)
        if (table == name) return true;
    return false;
}

// The first column of the last row the statement yields; 0 when it yields none. `failed` (when given)
// tells whether the statement stopped on an error rather than at its end.
int64_t lastCount(sqlite::Statement& statement, bool* failed = nullptr) {
    int64_t count = 0;
    int step = SQLITE_ROW;
    while ((step = statement.step()) == SQLITE_ROW)
        count = statement.columnInt64(0);
    if (failed) *failed = step != SQLITE_DONE;
    return count;
}

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

enum class Health { sound, damaged, held };

bool isBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Whether the database file is damaged (not a database at all, or malformed; `reason` says how), or
// held by another connection past the busy timeout, which is no damage.
Health health(const sqlite::Connection& connection, std::string& reason) {
    sqlite::Statement check = connection.prepare("PRAGMA quick_check;");
    const int code = check ? check.step() : sqlite3_errcode(connection.get());
    if (code == SQLITE_ROW) {
        reason = check.columnText(0);
        return reason == "ok" ? Health::sound : Health::damaged;
    }
    reason = connection.errorMessage();
    return isDamage(code) ? Health::damaged : isBusy(code) ? Health::held : Health::sound;
}

// A name beside the file that nothing has: "<file>.damaged-<UTC date and time>", numbered when taken.
std::string asideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; platform::files::exists(name); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Has the database write its changes to a log beside it: a change is appended without a sync, and
// the log is folded into the file when the last connection closes. An application that dies keeps
// every change; a machine that loses power may lose the last ones, never the file's soundness. Left in
// the file's own mode (another editor may be in the midst of using it) when the log cannot be had.
void writeAheadLogged(const sqlite::Connection& connection) {
    sqlite::Statement mode = connection.prepare("PRAGMA journal_mode = WAL;");
    if (!mode || mode.step() != SQLITE_ROW || mode.columnText(0) != "wal") return;
    sqlite3_exec(connection.get(), "PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
}

template <class E> E caseOr(const std::string& name, E fallback) {
    return trovalinth::from<E>(name).value_or(fallback);
}

} // namespace

sqlite::Connection DBHelper::openDatabase(bool showSuccess, const std::string& folder,
                                          const std::string& name) {
    const std::string folderPath = locationPath(folder);
    workspace_ = folderPath;
    if (folderPath.empty() || folderPath.front() != '/') {
        platform::printLine("error opening database");
        return {};
    }
    const std::string path = platform::files::join(folderPath, name);
    DatabaseHold::letGoOfMoved(path);
    // A device, a pipe or a socket in the place of the database, or of a file SQLite keeps beside it, is
    // not opened (SQLite refuses it too), and said so.
    for (const char* companion : {"", "-wal", "-journal", "-shm"}) {
        const std::string file = path + companion;
        const std::error_code refused = platform::files::refusalToRead(file);
        if (refused != platform::files::FileError::notRegular) continue;
        platform::printLine("error opening database");
        const std::string text = platform::files::failureText(refused);
        DatabaseProblems::shared().add(workspace_,
                                       "The workspace database \"" + path + "\" could not be opened: " +
                                           (file == path ? text
                                                         : "\"" + file + "\", which it keeps beside it, is" +
                                                               text.substr(text.find(" is") + 3)));
        return {};
    }
    int result = SQLITE_OK;
    sqlite::Connection connection = sqlite::Connection::open(path, result);
    if (!connection) {
        platform::printLine("error opening database");
        // A folder that is not there holds no workspace: whoever asked reports that.
        if (platform::files::isDirectory(folderPath))
            DatabaseProblems::shared().add(workspace_,
                                           "The workspace database \"" + path +
                                               "\" could not be opened: " + sqlite3_errstr(result) + ".");
        return {};
    }
    // The repairs run on the new connection as this helper's own.
    sqlite::Connection previous = std::exchange(dbConnection, std::move(connection));
    std::string reason;
    switch (health(dbConnection, reason)) {
    case Health::damaged:
        dbConnection = rebuildDamaged(std::move(dbConnection), path, reason);
        break;
    case Health::held:
        // Waited for once: the task's statements fail at once and are reported, rather than each
        // waiting again while the editor stands still.
        sqlite3_busy_timeout(dbConnection.get(), 0);
        break;
    case Health::sound:
        writeAheadLogged(dbConnection);
        restoreMissingTables();
        break;
    }
    connection = std::exchange(dbConnection, std::move(previous));
    if (connection && showSuccess)
        platform::printLine("Successfully opened connection to database at " + path + " " + dbPath);
    return connection;
}

sqlite::Connection DBHelper::rebuildDamaged(sqlite::Connection damaged, const std::string& path,
                                            const std::string& reason) {
    damaged = sqlite::Connection();
    DatabaseHold::letGoOfDamaged(path);
    const std::string aside = asideName(path);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        platform::printLine("error opening database");
        DatabaseProblems::shared().add(
            workspace_, "The workspace database \"" + path + "\" is damaged (" + reason +
                            ") and could not be set aside: " + platform::files::failureText(ec));
        return {};
    }
    // What SQLite kept beside the damaged file belongs to it.
    for (const char* companion : {"-journal", "-wal"})
        if (platform::files::exists(path + companion))
            std::filesystem::rename(path + companion, aside + companion, ec);
    std::filesystem::remove(path + "-shm", ec);
    int result = SQLITE_OK;
    dbConnection = sqlite::Connection::open(path, result);
    if (!dbConnection) {
        platform::printLine("error opening database");
        DatabaseProblems::shared().add(workspace_,
                                       "The workspace database \"" + path +
                                           "\" could not be made again: " + sqlite3_errstr(result) + ".");
        return {};
    }
    writeAheadLogged(dbConnection);
    createTables();
    DatabaseProblems::shared().add(
        workspace_,
        "The workspace database was damaged (" + reason + "). It was set aside as \"" + aside +
            "\" and a new one was made: the list of recent level files is empty and the workspace "
            "settings are back at their defaults.");
    return std::move(dbConnection);
}

void DBHelper::restoreMissingTables() {
    const std::array<std::string_view, 3> statements{createDbVersion, createDocuments, createSettings};
    std::vector<size_t> missing;
    for (size_t i = 0; i < tableNames.size(); ++i) {
        sqlite::Statement find =
            dbConnection.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                 "AND name = ?;");
        bool failed = !find;
        find.bind(1, tableNames[i]);
        const int64_t count = find ? lastCount(find, &failed) : 0;
        // A database that cannot be looked at now (another editor holds it) is left as it is.
        if (failed) return;
        if (count == 0) missing.push_back(i);
    }
    // A new (empty) database is made whole by createTables.
    if (missing.empty() || missing.size() == tableNames.size()) return;
    for (const size_t i : missing) {
        createTable(tableNames[i], statements[i]);
        DatabaseProblems::shared().add(workspace_, "The table \"" + std::string(tableNames[i]) +
                                                       "\" was missing from the workspace database and has "
                                                       "been made again.");
        if (tableNames[i] == "DbVersion")
            executeStatement("INSERT INTO DbVersion (version) VALUES ( ? );", {std::string(schemaVersion)});
        if (tableNames[i] == "Settings") insertDefaultSettings();
    }
}

void DBHelper::reportFailure(std::string_view sql) {
    reportFailure(sql, dbConnection.errorMessage());
}

void DBHelper::reportFailure(std::string_view sql, const std::string& reason) {
    // Without a connection every statement fails: the failed open has been reported.
    if (!dbConnection) return;
    std::string text(sql.substr(0, 80));
    if (text.size() < sql.size()) text += "...";
    DatabaseProblems::shared().add(workspace_, "\"" + text + "\" failed: " + reason);
    // Once another editor has held the database past the wait, the rest of this task does not wait
    // again: one wait, not one per statement, before the user hears of it.
    if (isBusy(sqlite3_errcode(dbConnection.get())) || reason == sqlite3_errstr(SQLITE_BUSY))
        sqlite3_busy_timeout(dbConnection.get(), 0);
}

void DBHelper::createTables() {
    if (versionExists(std::string(schemaVersion))) return;
    createTable("DbVersion", createDbVersion);
    createTable("Documents", createDocuments);
    createTable("Settings", createSettings);
    if (!versionExists(std::string(schemaVersion)))
        executeStatement("INSERT INTO DbVersion (version) VALUES ( ? );", {std::string(schemaVersion)});
    insertDefaultSettings();
}

void DBHelper::createTable(std::string_view tableName, std::string_view statement) {
    if (!isTable(tableName)) {
        platform::printLine("CREATE TABLE statement could not be prepared.");
        return;
    }
    sqlite::Statement create = dbConnection.prepare(statement);
    if (!create) {
        platform::printLine("CREATE TABLE statement could not be prepared.");
        reportFailure(statement);
        return;
    }
    if (create.step() != SQLITE_DONE) {
        platform::printLine(std::string(tableName) + " table could not be created.");
        reportFailure(statement);
    }
}

bool DBHelper::executeStatement(std::string_view sql, const std::vector<std::string>& values) {
    sqlite::Statement statement = dbConnection.prepare(sql);
    for (size_t i = 0; statement && i < values.size(); ++i)
        statement.bind(static_cast<int>(i + 1), values[i]);
    platform::printLine("ExecuteStatement: " + (statement ? statement.expandedSQL() : std::string(sql)));
    if (!statement) {
        reportFailure(sql);
        return false;
    }
    const int step = statement.step();
    if (step == SQLITE_DONE) return true;
    platform::printLine("Data is not updated in table");
    if (step != SQLITE_ROW) reportFailure(sql);
    return step == SQLITE_ROW;
}

bool DBHelper::versionExists(const std::string& version) {
    sqlite::Statement statement =
        dbConnection.prepare("SELECT count(version) FROM DbVersion WHERE version = ?;");
    if (!statement) return false;
    statement.bind(1, version);
    return lastCount(statement) > 0;
}

int64_t DBHelper::rowCount(std::string_view table) {
    if (!isTable(table)) {
        platform::printLine("Query: refused for the unknown table \"" + std::string(table) + "\" - Count: 0");
        return 0;
    }
    const std::string sql = "select count(*) from " + std::string(table) + " ;";
    sqlite::Statement statement = dbConnection.prepare(sql);
    bool failed = !statement;
    const int64_t count = statement ? lastCount(statement, &failed) : 0;
    if (failed) reportFailure(sql);
    platform::printLine("Query: " + sql + " - Count: " + std::to_string(count));
    return count;
}

bool DBHelper::documentExists(const std::string& folderPath, const std::string& name) {
    static constexpr std::string_view sql =
        "select count(*) from Documents WHERE name = ? AND folderPath = ?;";
    sqlite::Statement statement = dbConnection.prepare(sql);
    if (!statement) {
        reportFailure(sql);
        return false;
    }
    statement.bind(1, name);
    statement.bind(2, folderPath);
    bool failed = false;
    const int64_t count = lastCount(statement, &failed);
    if (failed) reportFailure(sql);
    return count > 0;
}

void DBHelper::addRecentDocument(const std::string& folderPath, const std::string& name) {
    // The three changes are one transaction: one sync of the file instead of one per statement.
    sqlite::Transaction transaction(dbConnection);
    if (dbConnection && !transaction.open()) {
        reportFailure("BEGIN IMMEDIATE;", transaction.failure());
        return;
    }
    if (documentExists(folderPath, name))
        executeStatement("DELETE FROM Documents WHERE (folderPath = ? AND name = ?);", {folderPath, name});
    executeStatement("INSERT INTO Documents (folderPath, name) VALUES (?, ? );", {folderPath, name});
    // Every row that is not among the newest is dropped; among equal times the later entry is newer.
    executeStatement(
        "DELETE FROM Documents WHERE Id NOT IN (SELECT Id FROM Documents ORDER BY createdDate DESC, "
        "Id DESC LIMIT " +
        std::to_string(recentDocumentLimit) + ");");
    if (!transaction.commit()) reportFailure("COMMIT;", transaction.failure());
}

void DBHelper::updateSetting(settingsNames setting, const std::string& value) {
    // The column name comes from the enumeration, never from outside text.
    executeStatement("UPDATE Settings SET " + std::string(trovalinth::toString(setting)) + " = ? ;", {value});
}

std::vector<recentDocumentItem> DBHelper::readRecentDocuments() {
    static constexpr std::string_view sql = "SELECT * FROM Documents ORDER BY createdDate DESC, Id DESC;";
    sqlite::Statement statement = dbConnection.prepare(sql);
    if (!statement) {
        platform::printLine("SELECT statement could not be prepared");
        reportFailure(sql);
        return {};
    }
    std::vector<recentDocumentItem> items;
    int step = SQLITE_ROW;
    while ((step = statement.step()) == SQLITE_ROW) {
        recentDocumentItem item;
        item.folderPath = statement.columnText(1);
        item.name = statement.columnText(2);
        if (item.folderPath.empty() || item.name.empty()) continue;
        items.push_back(std::move(item));
    }
    if (step != SQLITE_DONE) reportFailure(sql);
    return items;
}

appConfig DBHelper::readSettings() {
    appConfig config = defaultAppConfig();
    static constexpr std::string_view sql = "SELECT * FROM Settings;";
    sqlite::Statement statement = dbConnection.prepare(sql);
    if (!statement) {
        platform::printLine("SELECT statement could not be prepared");
        reportFailure(sql);
        return config;
    }
    // With several rows the last one read decides.
    int step = SQLITE_ROW;
    while ((step = statement.step()) == SQLITE_ROW) {
        BaseConfig& base = config.base;
        base.defaultImageType = caseOr(statement.columnText(1), imageType::png);
        base.defaultSoundType = caseOr(statement.columnText(2), soundType::wav);
        base.defaultImageScale = caseOr(statement.columnText(3), imageScaling::x2);
        base.defaultSceneOrientation = caseOr(statement.columnText(4), sceneOrientationType::landscape);
        base.defaultScaleMode = statement.columnText(5);
        base.defaultAnchorPoint = trovalinth::toCGPoint(statement.columnText(6));
        base.defaultSceneSize = trovalinth::toCGSize(statement.columnText(7));
        config.debugOptions = parseDebugOptions(statement.columnText(8));
    }
    if (step != SQLITE_DONE) reportFailure(sql);
    config.base.darkMode = false;
    return config;
}

void DBHelper::insertDefaultSettings() {
    if (rowCount("Settings") != 0) return;
    const platform::CGSize size = screenSize(deviceName::defaultDevice);
    executeStatement(
        "INSERT INTO Settings (defaultImageType, defaultSoundType, defaultImageScale, "
        "defaultSceneOrientation, defaultScaleMode, defaultAnchorPoint, defaultSceneSize, debugOptions) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ? );",
        {std::string(name(imageType::png)), std::string(name(soundType::wav)),
         std::string(name(imageScaling::x2)), std::string(toString(sceneOrientationType::landscape)),
         std::string(description(SKSceneScaleMode::aspectFill)), "{0.5,0.5}",
         trovalinth::pointText(size.width, size.height), ""});
}

std::vector<DebugOption> DBHelper::parseDebugOptions(std::string_view text) {
    return trovalinth::caseList<DebugOption>(text);
}

DatabaseProblems& DatabaseProblems::shared() {
    static DatabaseProblems* const problems = new DatabaseProblems();
    return *problems;
}

void DatabaseProblems::add(const std::string& workspace, const std::string& message) {
    pending_[workspace].push_back(message);
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, &DatabaseProblems::flush);
}

void DatabaseProblems::flush() {
    scheduled_ = false;
    const auto batch = std::exchange(pending_, {});
    for (const auto& [workspace, messages] : batch) {
        // Each message once, in the order first seen, with how often it came.
        std::vector<std::pair<std::string, int>> counted;
        for (const std::string& message : messages) {
            auto it = std::find_if(counted.begin(), counted.end(),
                                   [&](const auto& c) { return c.first == message; });
            if (it == counted.end())
                counted.emplace_back(message, 1);
            else
                ++it->second;
        }
        QStringList lines;
        for (const auto& [message, count] : counted)
            lines << QString::fromStdString(message) +
                         (count > 1 ? QStringLiteral(" (%1 times)").arg(count) : QString());
        emit report(QString::fromStdString(workspace), lines);
    }
}

QString DatabaseProblems::message(const QString& workspace, const QStringList& problems) {
    return QStringLiteral("The database of the workspace \"%1\" could not do everything asked of it:\n")
               .arg(workspace) +
           problems.join(QLatin1Char('\n'));
}

namespace {

std::vector<DatabaseHold*>& liveHolds() {
    static std::vector<DatabaseHold*> holds;
    return holds;
}

// The file at the path (its device and number), or none.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

} // namespace

DatabaseHold::DatabaseHold(const std::string& folder)
    : path_(platform::files::join(locationPath(folder), "editor.xspace")) {
    liveHolds().push_back(this);
    if (!platform::files::exists(path_)) return;
    int result = SQLITE_OK;
    connection_ = sqlite::Connection::open(path_, result);
    if (!connection_) return;
    // It never waits for another editor; it holds the database from its first read on.
    sqlite3_busy_timeout(connection_.get(), 0);
    sqlite::Statement read = connection_.prepare("SELECT count(*) FROM sqlite_master;");
    read.step();
    for (const char* companion : {"-wal", "-shm"})
        companions_.emplace_back(companion, fileIdentity(path_ + companion));
}

DatabaseHold::~DatabaseHold() {
    std::erase(liveHolds(), this);
    letGo(true);
}

bool DatabaseHold::moved() const {
    int moved = 0;
    sqlite3_file_control(connection_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    return moved != 0;
}

void DatabaseHold::letGo(bool fold) {
    if (!connection_) return;
    const bool away = moved();
    if (fold && away) {
        // SQLite folds no log into a file that left its path, and the log beside the path would be
        // read into whatever file stands there now: it is folded into the held file here, and goes.
        sqlite3_wal_checkpoint_v2(connection_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        fold = false;
    }
    if (!fold) sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    connection_ = sqlite::Connection();
    if (!away) return;
    std::error_code ec;
    for (const auto& [companion, identity] : companions_)
        if (identity && fileIdentity(path_ + companion) == identity)
            std::filesystem::remove(path_ + companion, ec);
}

void DatabaseHold::letGoOfMoved(const std::string& path) {
    for (DatabaseHold* hold : liveHolds())
        if (hold->path_ == path && hold->connection_ && hold->moved()) hold->letGo(true);
}

void DatabaseHold::letGoOfDamaged(const std::string& path) {
    for (DatabaseHold* hold : liveHolds())
        if (hold->path_ == path) hold->letGo(false);
}

void closeDatabase(DBHelper& db) {
    if (db.dbConnection.close() != SQLITE_OK) platform::printLine("error closing database");
}

} // namespace stagewright
