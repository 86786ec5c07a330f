#include "Trovalinth_Stagewright/Model/DBHelper.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <sqlite3.h>

#include <array>

namespace stagewright {

namespace {

constexpr std::array<std::string_view, 3> tableNames{"DbVersion", "Documents", "Settings"};

bool isTable(std::string_view name) {
    for (std::string_view table : tableNames)
        if (table == name) return true;
    return false;
}

// The first column of the last row the statement yields; 0 when it yields none.
int64_t lastCount(sqlite::Statement& statement) {
    int64_t count = 0;
    while (statement.step() == SQLITE_ROW)
        count = statement.columnInt64(0);
    return count;
}

template <class E> E caseOr(const std::string& name, E fallback) {
    return trovalinth::from<E>(name).value_or(fallback);
}

} // namespace

sqlite::Connection DBHelper::openDatabase(bool showSuccess, const std::string& folder,
                                          const std::string& name) {
    const std::string folderPath = locationPath(folder);
    if (folderPath.empty() || folderPath.front() != '/') {
        platform::printLine("error opening database");
        return {};
    }
    const std::string path = platform::files::join(folderPath, name);
    int result = SQLITE_OK;
    sqlite::Connection connection = sqlite::Connection::open(path, result);
    if (!connection) {
        platform::printLine("error opening database");
        return {};
    }
    if (showSuccess)
        platform::printLine("Successfully opened connection to database at " + path + " " + dbPath);
    return connection;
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
        return;
    }
    if (create.step() != SQLITE_DONE)
        platform::printLine(std::string(tableName) + " table could not be created.");
}

void DBHelper::executeStatement(std::string_view sql, const std::vector<std::string>& values) {
    sqlite::Statement statement = dbConnection.prepare(sql);
    for (size_t i = 0; statement && i < values.size(); ++i)
        statement.bind(static_cast<int>(i + 1), values[i]);
    platform::printLine("ExecuteStatement: " + (statement ? statement.expandedSQL() : std::string(sql)));
    if (statement && statement.step() != SQLITE_DONE) platform::printLine("Data is not updated in table");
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
    const int64_t count = statement ? lastCount(statement) : 0;
    platform::printLine("Query: " + sql + " - Count: " + std::to_string(count));
    return count;
}

bool DBHelper::documentExists(const std::string& folderPath, const std::string& name) {
    sqlite::Statement statement =
        dbConnection.prepare("select count(*) from Documents WHERE name = ? AND folderPath = ?;");
    if (!statement) return false;
    statement.bind(1, name);
    statement.bind(2, folderPath);
    return lastCount(statement) > 0;
}

void DBHelper::addRecentDocument(const std::string& folderPath, const std::string& name) {
    if (documentExists(folderPath, name))
        executeStatement("DELETE FROM Documents WHERE (folderPath = ? AND name = ?);", {folderPath, name});
    executeStatement("INSERT INTO Documents (folderPath, name) VALUES (?, ? );", {folderPath, name});
    // Every row that is not among the newest is dropped; among equal times the later entry is newer.
    executeStatement(
        "DELETE FROM Documents WHERE Id NOT IN (SELECT Id FROM Documents ORDER BY createdDate DESC, "
        "Id DESC LIMIT " +
        std::to_string(recentDocumentLimit) + ");");
}

void DBHelper::updateSetting(settingsNames setting, const std::string& value) {
    // The column name comes from the enumeration, never from outside text.
    executeStatement("UPDATE Settings SET " + std::string(trovalinth::toString(setting)) + " = ? ;", {value});
}

std::vector<recentDocumentItem> DBHelper::readRecentDocuments() {
    sqlite::Statement statement =
        dbConnection.prepare("SELECT * FROM Documents ORDER BY createdDate DESC, Id DESC;");
    if (!statement) {
        platform::printLine("SELECT statement could not be prepared");
        return {};
    }
    std::vector<recentDocumentItem> items;
    while (statement.step() == SQLITE_ROW) {
        recentDocumentItem item;
        item.folderPath = statement.columnText(1);
        item.name = statement.columnText(2);
        if (item.folderPath.empty() || item.name.empty()) continue;
        items.push_back(std::move(item));
    }
    return items;
}

appConfig DBHelper::readSettings() {
    appConfig config = defaultAppConfig();
    sqlite::Statement statement = dbConnection.prepare("SELECT * FROM Settings;");
    if (!statement) {
        platform::printLine("SELECT statement could not be prepared");
        return config;
    }
    // With several rows the last one read decides.
    while (statement.step() == SQLITE_ROW) {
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

void closeDatabase(DBHelper& db) {
    if (db.dbConnection.close() != SQLITE_OK) platform::printLine("error closing database");
}

} // namespace stagewright
