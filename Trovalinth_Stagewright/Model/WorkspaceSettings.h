#pragma once
// Writing the open workspace's defaults back to its settings database ("editor.xspace"), as the
// Settings window does: one column at a time, or the whole row back to the defaults. Each call opens
// the database, runs its statements with bound values and closes it again.

#include "Trovalinth_Stagewright/Model/DBHelper.h"

#include <string>

namespace stagewright {

// Sets one column of the Settings row of the database in `folder`.
void updateWorkspaceSetting(const std::string& folder, DBHelper::settingsNames setting,
                            const std::string& value);

// Empties the Settings table, inserts the default row and makes currentAppConfig what the table then
// holds.
void resetWorkspaceSettings(const std::string& folder);

// The same on the open workspace (workingSpacePath), inside access to its folder. Nothing happens
// while no workspace is open; a folder that cannot be reached, or a refused access prompt, writes
// nothing and is not reported. True when the body ran.
bool writeWorkspaceSetting(DBHelper::settingsNames setting, const std::string& value);
bool resetOpenWorkspaceSettings();

} // namespace stagewright
