#pragma once
// Writing the workspace's character, obstacle and object lists back to their files, in the form the
// workspace load reads: "CharacterList" a CharacterConfig, "ObstacleList" an ObstacleConfig (both
// without a schema), "ObjectList" the array of objects. The file is replaced atomically.

#include "Trovalinth/Globals/enumerations.h"

#include <string>

namespace stagewright {

// Writes the list of `type` from the workspace globals to the file `folder` + `name` + "." + `ext`
// (the folder text is joined as it stands, so it ends with "/"). True when written, and for a type
// that has no list; false after printing "Configuration error (<name>): <reason>" when the file
// could not be written (the file on disk is then untouched).
bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      trovalinth::configType type);
// The same, also giving the reason when the file could not be written.
bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      trovalinth::configType type, std::string& failure);

} // namespace stagewright
