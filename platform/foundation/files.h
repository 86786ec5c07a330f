#pragma once
// File-system helpers used by loaders and the editor.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::files {

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool createDirectory(const std::string& path);
// Copies a file; never overwrites an existing destination (returns false then).
bool copyWithoutOverwrite(const std::string& from, const std::string& to);
// Names of the entries of a folder in ascending name order (empty when it cannot be read).
std::vector<std::string> listFolder(const std::string& path);
std::optional<std::string> readFile(const std::string& path);
// True for an existing file that may not be written: the process lacks write permission (or the file is
// immutable), or nobody has it (no write permission bit at all). The latter counts for a privileged
// process too, which the system would let write anything: whoever took every write bit away meant the
// file to stay as it is. A symbolic link answers for the file it names. False when nothing is there.
bool isReadOnlyFile(const std::string& path);
// Why the editor refuses to write a file (the errors' category is fileErrorCategory()).
enum class FileError {
    readOnly = 1, // the file is read-only (isReadOnlyFile): it is left as it is
    linkLoop,     // the symbolic link's chain leads round in a loop, or through too many links
};
const std::error_category& fileErrorCategory();
std::error_code make_error_code(FileError error);
// The file a path names for a write: the path itself when it is not a symbolic link, otherwise the
// end of its chain of links, whether anything is there or not (a dangling link names where it
// points). Each link is read as the system reads it: a relative one from the link's own folder. A
// chain that leads round in a loop, or through more than 40 links, names nothing: the result is
// empty and `error` is FileError::linkLoop (failureText: "The link leads round in a loop, or through
// too many other links."). atomicWrite follows links through it, and refusalToWrite asks it, so the
// writers that cannot go through atomicWrite (QSaveFile follows a chain itself, the same way, but
// would put a plain file in the place of a loop) refuse the same chains.
std::string linkDestination(const std::string& path, std::error_code& error);
// The one decision whether a file may be written over: FileError::linkLoop for a link whose chain
// ends nowhere (linkDestination), FileError::readOnly for a file that is read-only (isReadOnlyFile;
// through links, the file at the end of the chain), no error otherwise (nothing there yet, or a file
// that may be written). atomicWrite asks it before anything is written; a writer that cannot go
// through atomicWrite (a download streamed into a QSaveFile, the settings written by QSettings) asks it
// too, so every file the editor writes answers alike, and none puts a plain file in a link's place.
std::error_code refusalToWrite(const std::string& path);
// Writes through a temporary file in the same folder, then renames it over the target,
// so an interrupted write never leaves a damaged file. Paths are taken as the bytes they are, whatever
// their encoding. `error` (when given) receives why a write failed.
// A symbolic link stays the link it was, pointing where it did: the file at the end of its chain
// (linkDestination) is the one written, made there when it is not there yet (a dangling link). A link
// whose destination's folder does not exist fails ("The folder does not exist."), a chain that ends
// nowhere is refused (FileError::linkLoop); either way nothing is made and the link is left as it is.
// A read-only target (refusalToWrite, for a link the file it leads to) is refused before anything is
// made: it keeps its content and mode, nothing is left beside it, and `error` is FileError::readOnly
// (failureText: "The file is read-only.").
// A file that is replaced keeps its permissions, and its owner and group where the system lets the
// writer give them to the new file: root keeps both, the file's owner keeps the group when they are a
// member of it (otherwise the group becomes the writer's own). A writer that may write another user's file
// but cannot give it that owner (an ordinary user) never leaves it to them: once the new content is
// all written and synced beside it (so a full disk is found before the file is touched), the file is
// rewritten in place (written over from the start, cut to the new length, synced) and the temporary
// file removed. That keeps its owner, group, mode and hard links, but is not atomic: a write cut short
// part way (the machine stopped, the owner's quota or the disk filled up meanwhile) leaves the file
// damaged. In every case a write that fails leaves nothing beside the file.
bool atomicWrite(const std::string& path, std::string_view bytes, std::error_code* error = nullptr);
// Writes one piece of the file; false once writing failed.
using PieceWriter = std::function<bool(std::string_view piece)>;
// The same, for content made while it is written: `produce` hands it over in pieces and says whether
// it is all there. When it is not (its result is false, `error` then says ECANCELED unless a write
// failed), nothing is replaced.
bool atomicWrite(const std::string& path, const std::function<bool(const PieceWriter&)>& produce,
                 std::error_code* error = nullptr);
// A sentence saying why a file operation failed, for the user: a full disk or quota says so, a
// read-only file (FileError::readOnly) "The file is read-only.", a link's chain that ends nowhere
// (FileError::linkLoop, or the system's ELOOP) "The link leads round in a loop, or through too many
// other links.", the other errors give the system's own text.
std::string failureText(const std::error_code& error);
// Joins a folder and a name with one separator.
std::string join(const std::string& folder, const std::string& name);
// True for a plain file name: not empty, no path separator, not "." or "..", no "..".
bool isPlainName(std::string_view name);

} // namespace platform::files

template <> struct std::is_error_code_enum<platform::files::FileError> : std::true_type {};
