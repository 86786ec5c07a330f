#pragma once
// Level files: what an open does to the levels read from a file, and how a tab's levels are written.

#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace stagewright {

// The pass an open runs over the levels read from a file, in place: every level and every sound
// effect of its background, checkpoints, coins, artifacts, shields and level end gets a new id;
// ground sections without a depth get 50; obstacle and character definitions, their animations and
// their animations' cycle-end entries get an id where they have none. Absent parts stay absent. Items
// that share an id (background images, ground sections, obstacle and character records) keep it, and
// each shared id is reported in one line.
void normalizeLevels(std::vector<Level>& levels);

// Writes the levels to the file as an XML property list: the running library's version in both schema
// fields, and the ground sections' device positions left out (the levels given are neither changed nor
// copied). The write goes through platform::files::atomicWrite: one that fails leaves the old file as it
// was, or, where another user's file was written over in place and that was cut short, names the
// complete copy kept beside it. The result names why it failed (a full disk says so; a file that may not
// be written, "The file is read-only.", or a device, a pipe or a socket, is left as it is, mode and all),
// or carries the stamp of what was written. A file replaced keeps its mode, owner, group and extended
// attributes. The path is taken as the bytes it is.
// With `unchangedFrom`, the file is written only while it is still the one that stamp was taken of
// (changeSince), decided once the write holds the file, so that no other save comes between the
// decision and the write: a file another editor or program changed is left as it is, and the result
// says so (changedOnDisk, "The level file "…" was changed by another program.").
SaveResult writeLevelFile(const std::vector<Level>& levels, const std::string& path,
                          const std::optional<FileStamp>& unchangedFrom = std::nullopt);

// The stamp of a file's bytes.
FileStamp stampOf(std::string_view bytes);
// True when the file at the path is no longer the one the stamp was taken of. A file that is gone
// counts as unchanged (there is nothing to overwrite); one that cannot be read counts as changed.
bool changedSince(const std::string& path, const FileStamp& stamp);
// The decision a save makes once it holds the file: no error while the file is still the one the
// stamp was taken of, or is gone; FileError::changed when its bytes differ; the read's own error when
// it cannot be read (an I/O error is not taken for another program's change).
std::error_code changeSince(const std::string& path, const FileStamp& stamp);
// The look a save takes before it makes anything, at what costs no read: FileError::changed when the
// file at the path is not of the size the stamp was taken of; EISDIR for a folder, FileError::notRegular
// for a device, a pipe or a socket; the look's own error when the file cannot be looked at (EACCES,
// ELOOP, EIO), which is not taken for another program's change. A file that is gone counts as unchanged.
// The same size is left to the decision the save makes once it holds the file (changeSince).
std::error_code sizeChangeSince(const std::string& path, const FileStamp& stamp);
// True when the two paths name one file (the same file reached through links counts), or, for files
// that are not there, the same location.
bool sameFile(const std::string& a, const std::string& b);

// saveLevelPlist(tab:url:): writes the tab's levels (none when there is no tab) to the file; without a
// file, (false, ["File name not specified."]). `unchangedFrom` as writeLevelFile takes it.
SaveResult saveLevelPlist(const projectTab* tab, const std::optional<std::string>& url,
                          const std::optional<FileStamp>& unchangedFrom = std::nullopt);

// readLevelPlist(url:tab:): decodes the file into the tab (its levels, or none when the file is no
// level file; the file's versions, or the library's for those it lacks; the stamp of what was read)
// and remembers the file's folder. Throws when the folder cannot be remembered; the tab keeps what was read.
// Returns whether the file decoded as a level file; when it did not, `reason` (when given) says why, and the
// line "Configuration error (<file URL>): <reason>" is printed.
bool readLevelPlist(const std::string& url, projectTab* tab, std::string* reason = nullptr);

} // namespace stagewright
