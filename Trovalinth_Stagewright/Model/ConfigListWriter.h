#pragma once
// The workspace's character, obstacle and object lists on disk: reading them when the workspace opens,
// and writing them back to their files in the form the workspace load reads: "CharacterList" a
// CharacterConfig, "ObstacleList" an ObstacleConfig (both without a schema), "ObjectList" the array of
// objects. A file is replaced atomically.
//
// What the workspace read of each list file is remembered, and every writer asks one decision before
// it writes (refusalToWriteList): a list that could not be read is never written over (the editor holds
// an empty list in its place, so writing it would empty the file), and the whole list held in memory is
// not written over a file that another program changed since it was read (that change would be lost).
// A change of one definition (writeDefinitionPhysics) reads such a file again and changes only that
// definition in what it holds now. Whether the file still holds what the writer read is decided again
// once the write holds the file (platform::files::atomicWrite's check), so that another editor's save
// or a file another program put in its place while this write waited is never written over.

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth/Structs/records.h"

#include <optional>
#include <string>

namespace stagewright {

// Reads the workspace list file of `type` (characters, obstacles or objects) at `path` and remembers
// what it held, for the writers. A file that cannot be read or decoded (a device, a pipe or a socket is
// not read, and said so), or whose root dictionary holds other keys but not the list's ("characters",
// "obstacles"), gives the empty result with the reason in `failure` (a sentence for the user), and the
// list is remembered as not read: no writer writes over it until the workspace is read again. The list's
// key is optional: an empty list under it, a root with only its "schema" and an empty root dictionary
// are each an empty list that was read.
trovalinth::Configuration readWorkspaceList(const std::string& path, trovalinth::configType type,
                                            std::string& failure);
// Forgets what was read of every list (a workspace is about to be read, or none is open).
void forgetWorkspaceLists();

// The one decision whether the whole list of `type` held in memory may be written to `path`: why not
// (a sentence for the user), or nothing when it may. A list file the workspace read is refused when it
// could not be read, or when its content is no longer what the editor read or last wrote. A file the
// workspace did not read (another folder) is the caller's own.
std::optional<std::string> refusalToWriteList(const std::string& path, trovalinth::configType type);

// Writes the list of `type` from the workspace globals to the file `folder` + `name` + "." + `ext`
// (the folder text is joined as it stands, so it ends with "/"). True when written, and for a type
// that has no list; false after printing "Configuration error (<name>): <reason>" when the file
// could not be written or was refused (refusalToWriteList); the file on disk is then untouched.
bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      trovalinth::configType type);
// The same, also giving the reason when the file could not be written.
bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      trovalinth::configType type, std::string& failure);

// Replaces the physics of the first definition named `elementName` in the workspace list file of `type`
// in `folder` ("<folder>CharacterList.plist", "ObstacleList.plist" or "ObjectList.plist"), and of the
// first one so named in the list held in memory. When the file still holds what the editor read or
// last wrote, the list in memory is written; when another program changed it since, the file is read
// again and only that definition changes in what it holds now (the list in memory keeps the rest as it
// was read). A file that another save changes between that read and this write (found once the write
// holds the file) is read again and the change made anew on what it holds then, a few times at most,
// so that both saves' definitions are in the file. Nothing is written, and the reason is given, when
// the list could not be read, the file no longer reads, it holds no definition of that name, other saves
// kept changing it, or the write fails; memory is then as it was.
std::optional<std::string> writeDefinitionPhysics(const std::string& folder, trovalinth::configType type,
                                                  const std::string& elementName,
                                                  const std::optional<trovalinth::PhysicsProperty>& physics);

// The file name of the list of `type` ("CharacterList.plist", "ObstacleList.plist", "ObjectList.plist").
std::string workspaceListFileName(trovalinth::configType type);

} // namespace stagewright
