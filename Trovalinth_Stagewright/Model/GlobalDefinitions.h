#pragma once
// The editor's workspace-wide state and the small helpers that the model, the scene and the panels
// share: the scene view's debug options, comma texts of inspector values and back, and the file
// queries and the asset lister behind the image and sound lists.
//
// Everything here belongs to the main thread. Paths are file-system paths; a helper given a relative
// path finds nothing there (no workspace means no files, never the process's working directory).

#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/EditorRecords.h"
#include "platform/scene/renderer.h"

#include <optional>
#include <string>
#include <vector>

namespace stagewright {

// The workspace settings in force: the built-in defaults until a workspace's settings row replaces
// them (defaultAppConfig()).
extern appConfig currentAppConfig;
// The open workspace folder, ending with "/"; empty while none is open.
extern std::string workingSpacePath;
// The workspace's object, character and obstacle lists, and the object-library entries built from
// them when the workspace loads (a summary of each definition: its id, name, kind, class, picture and
// physics flags, and for the object list's own entries their picture's type).
extern std::vector<GenericObject> workspaceObjects;
extern std::vector<Character> workspaceCharacters;
extern std::vector<Obstacle> workspaceObstacles;
extern std::vector<GenericObject> workspaceLibraryObjects;

// png, wav, x2, landscape, "aspectFill", anchor (0.5, 0.5), 874 x 402, dark mode off, no debug options.
appConfig defaultAppConfig();

// Which files the asset lister keeps.
enum class fileListKind { images, sounds };
// Which enumeration stringList() reads.
enum class stringListKind { objectClassList, groundAngleList };

// The scene view's debug options for currentAppConfig.debugOptions (none adds nothing).
platform::SKViewDebugOptions spriteViewDebugOptions();

// The case names (or texts) of a list of objectClassType, DebugOption, collisionTypes, actionType
// or text values joined by "," without blanks; the empty text for an empty list and for a value of
// any other kind.
std::string commaSeparatedString(const EditValue& from);

// True only when a folder exists at the (absolute) path.
bool directoryExists(const std::string& path);

// The first entry of the folder, in name order, that is not a folder; nothing when there is none.
// A folder that cannot be listed prints "Error getFirstFileInDirectory: " and the reason.
std::optional<std::string> getFirstFileInDirectory(const std::string& path);

// The comma-separated case names as a list of objectClassType (objectClassList) or of
// groundPhysicsAngleType (groundAngleList), in text order. Pieces are not trimmed; a piece that names
// no case (the empty piece after a trailing ",", say) is skipped. The empty text gives an empty list.
EditValue stringList(const std::string& from, stringListKind kind);

// The image files (extensions gif, jpg, jpeg, png, svg) or sound files (the sound types' names) of a
// folder, as rows sorted by name (stable). Extensions are compared exactly (case-sensitive); hidden
// entries count; a folder that cannot be listed gives no rows and prints nothing.
std::vector<fileItem> listFileItems(const std::string& folder, fileListKind kind, sceneObjectType objectType);

} // namespace stagewright
