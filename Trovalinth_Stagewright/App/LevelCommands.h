#pragma once
// The File commands' shared steps, for the menu bar and the file command bar alike: opening a level file
// with its failure told to the user, and saving with a question first when another program changed the
// file.

#include "Trovalinth_Stagewright/App/ShellServices.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace stagewright {

// Opens the level file (or shows the tab that has it open). When it does not open, the alert
// "Open Failed" gives the reader's reason; when it opened with elements shown differently from their
// records, the alert "Some Elements Are Shown Differently" lists them. True when it opened.
bool openLevelFile(SceneSettings& settings, ShellDialogs& dialogs, QWidget* parent, const std::string& url);

// Saves the shown tab (to `to` when given). When the file changed on disk since the tab read or last
// wrote it, the user is asked first: "Overwrite" saves over it, "Keep Unsaved" writes nothing and leaves
// the tab marked changed. A failed save shows the alert "Save Failed" with its messages. The outcome is
// printed: "Success save" or "Failed to save" for a save in place, "Success: " or "Failed to save: " and
// the file's URL for a save to `to`. `done` gets the result, after the question when one was asked.
void saveLevelFile(SceneSettings& settings, ShellDialogs& dialogs, QWidget* parent,
                   const std::optional<std::string>& to, std::function<void(const SaveResult&)> done);

// "The save failed with the following errors:" on the first line, then one message per line.
QString saveErrorsMessage(const std::vector<std::string>& errors);

} // namespace stagewright
