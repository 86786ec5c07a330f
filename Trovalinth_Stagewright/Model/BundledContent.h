#pragma once
// The content the editor carries inside itself, as Qt resources compiled into stagewright_core: the
// templates a new workspace is made from ("ObjectList.plist", "CharacterList.plist",
// "ObstacleList.plist" and "placeholder.png" under ":/Templates") and the sample workspace shown to a
// new user (under ":/SampleWorkspace", in a workspace's own folder layout).
//
// Resource paths (":/...") open with Qt's file classes, not with the C library: copy a resource out
// with copyBundledFile() before handing it to code that reads plain files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stagewright {

inline constexpr std::string_view templatesResourceFolder = ":/Templates";
inline constexpr std::string_view sampleWorkspaceResourceFolder = ":/SampleWorkspace";
// The sample workspace's level, relative to the workspace folder.
inline constexpr std::string_view sampleLevelPath = "Levels/Meadow.plist";

// The resource path of the bundled template `name` + "." + `ext` (resourceURL("ObjectList", "plist")
// gives ":/Templates/ObjectList.plist"); nothing when there is no such resource, or when the name or
// the extension is empty or not a plain file name.
std::optional<std::string> resourceURL(std::string_view name, std::string_view ext);

enum class CopyOutcome {
    copied, // the file was written
    kept,   // something of that name was already there and was left alone
    failed, // nothing was written (the reason goes to `error`)
};

// Copies one file (a resource path or a plain path) to `destination`, whose folder must exist. Never
// replaces or follows anything already at `destination` (a file, a folder, a link), also when it
// appears while copying: the copy is written beside it and only then given its name. The copy is
// readable and writable by its owner, whatever the source's permissions (resources are read-only).
CopyOutcome copyBundledFile(const std::string& source, const std::string& destination,
                            std::string* error = nullptr);

struct SampleCopyResult {
    int copied = 0;                  // files written
    int kept = 0;                    // files left as they were because something was there already
    std::vector<std::string> errors; // one line for every file or folder that could not be made
    bool ok() const { return errors.empty(); }
};

// Copies the embedded sample workspace into `folder` (created when missing), file by file: missing
// folders are made, nothing that exists is replaced, every new copy is made writable. A failure is
// recorded and the copy goes on with the next file, so one bad entry never costs the rest.
SampleCopyResult copySampleWorkspace(const std::string& folder);

} // namespace stagewright
