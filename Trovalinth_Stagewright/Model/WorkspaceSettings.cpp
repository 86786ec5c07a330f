#include "Trovalinth_Stagewright/Model/WorkspaceSettings.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"

#include <functional>

namespace stagewright {

namespace {

constexpr const char* databaseName = "editor.xspace";

// Runs the body inside access to the open workspace's folder; false when none is open or the folder
// could not be reached.
bool inOpenWorkspace(const std::function<void(const std::string&)>& body) {
    // No workspace: there is no folder to write in (never the process's working directory).
    if (workingSpacePath.empty()) return false;
    const std::string folder = workingSpacePath;
    bool ran = false;
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(folder, true, [&] {
            body(folder);
            ran = true;
        });
    } catch (const std::exception&) {
        // The folder is gone or the user refused access: nothing is written.
    }
    return ran;
}

} // namespace

void updateWorkspaceSetting(const std::string& folder, DBHelper::settingsNames setting,
                            const std::string& value) {
    DBHelper db;
    db.dbConnection = db.openDatabase(true, folder, databaseName);
    db.updateSetting(setting, value);
    closeDatabase(db);
}

void resetWorkspaceSettings(const std::string& folder) {
    DBHelper db;
    db.dbConnection = db.openDatabase(true, folder, databaseName);
    db.executeStatement("DELETE FROM Settings;");
    db.insertDefaultSettings();
    currentAppConfig = db.readSettings();
    closeDatabase(db);
}

bool writeWorkspaceSetting(DBHelper::settingsNames setting, const std::string& value) {
    return inOpenWorkspace(
        [&](const std::string& folder) { updateWorkspaceSetting(folder, setting, value); });
}

bool resetOpenWorkspaceSettings() {
    return inOpenWorkspace([](const std::string& folder) { resetWorkspaceSettings(folder); });
}

} // namespace stagewright
