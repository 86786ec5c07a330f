#pragma once
// File-system helpers used by loaders and the editor.
//
// THE RULE OF HOLDS AND NAMES. Every function here keeps it, and so must any new way of reading,
// writing, moving or tidying: read it before adding one, and give each way a test that reaches it
// (the fault points in filecalls.h).
//
// 1. Who holds what, from when to when. A hold is an flock on an open descriptor; the system lets it
//    go when the process ends, however it ends.
//    - A save (atomicWrite) holds the file it writes, exclusively, from before it decides anything
//      about it (its HeldFileCheck) until its new file is in place or it has failed (takeHold). Where
//      nothing is there, nothing is held, and the new file goes in only where nothing came meanwhile.
//    - A move holds the file it moves (for a link, the file the link leads to) as a save does, from
//      before it looks at what it moves until the old name is gone or the move has failed.
//    - A whole-file reader (openForReadingWhole) holds the file shared while it reads it; keptCopies
//      holds it shared while it reads the folder.
//    - What a write or a move makes beside a file (its temporary, a move's copy) is held exclusively
//      by its maker from the moment it is made until it is in place or taken away (newTemporary).
//    - The name a first save makes first where the system can neither rename without replacing nor
//      link (its placeholder) is held by that save from just after it is made until its new file is
//      renamed over it or the placeholder is taken away.
// 2. When a name may go. A name is taken away (unlinked or renamed over) only by whoever holds what it
//    names, after a last look, under that hold, that the name still names what is held. The sweep of
//    what cut-short writes left takes a temporary only once it holds it itself (its maker is gone), and
//    a save takes away a placeholder only once it holds it (its first save is gone). A check that
//    decides an act is made under the act's hold, and made again at the last moment before anything is
//    removed: a move's source goes only while it is the same file, of the same size and change times,
//    as what was copied.
// 3. What a reader may see. Never a name that is not yet a whole file: new content is made under a
//    temporary name and renamed into place whole, or written over the file in place under the save's
//    hold, which whole-file readers wait for. A placeholder (an empty file with no permission but its
//    owner's to write, isPlaceholder) is never read as the file: every reader refuses it as a save
//    that is going on (FileError::saving), and a whole-file reader first waits for it as for a save.
// 4. What a save may read. Its own file and the names it makes, never a whole folder. A whole folder is
//    read only where something went wrong or a run begins: keptCopies at an open that failed, the
//    settings store's start, and takeAwayAbandonedWritesOnce at a file's first save in a run (and again
//    after a write in its folder left something of its own behind).
//
// Where each mechanism lives (platform/foundation/files/, their shared pieces in files/shared.h), with
// the tests that reach it (tests/platform/):
//    read.cpp         plain reads, the one open every reader makes          files_read_test.cpp
//    holds.cpp        a save's hold, a whole-file reader's hold             files_saves_meet_test.cpp,
//                                                                           files_wait_notice_test.cpp
//    names.cpp        names of temporaries and kept copies, the sweep       files_names_test.cpp
//    first_saves.cpp  a new file where nothing may be replaced (3 ways)     files_first_saves_test.cpp
//    attributes.cpp   owner, group, mode, extended attributes, times        files_write_test.cpp
//    write.cpp        the atomic write, in place or by rename               files_write_test.cpp
//    move.cpp         Move To, on one file system or across two             files_move_test.cpp
//    kept_copies.cpp  copies rewrites in place left, and their words        files_kept_copies_test.cpp
//    errors.cpp       the file errors and the words that tell them          files_write_test.cpp
//    calls.cpp        the test points of filecalls.h                        tests/file_calls.h

#include <chrono>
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
// True for a regular file (through links); false for a folder, a device, a pipe, a socket or nothing.
bool isRegularFile(const std::string& path);
// Opens a file to read it, without ever waiting: the one way the editor and the engine open a file they
// read (readFile, the pictures, sounds, fonts, documents, lists, levels and settings all go through it;
// a database, which may not be opened twice, through the look it takes first, refusalToRead).
// Only a regular file is opened (a link answers for the file it leads to). The decision is made on what
// was opened (its fstat), so a pipe put in the file's place between a look and the open cannot hold the
// reader; a device, a pipe or a socket already there is not opened at all. Returns the descriptor (reads
// block as usual, closed on exec) for the caller to close; -1 otherwise, with `error` saying why: the
// system's error (ENOENT when nothing is there, EACCES, ELOOP, ...), EISDIR for a folder,
// FileError::notRegular for a device, a pipe or a socket, and FileError::saving for the placeholder of a
// first save going on (the rule at the head of this file): that is never read as the file.
int openForReading(const std::string& path, std::error_code& error);
// The look openForReading takes before it opens: FileError::notRegular for a device, a pipe or a socket,
// EISDIR for a folder, no error otherwise (a regular file, nothing there, a path that cannot be looked
// at). For a file no second descriptor may be opened on: the process's locks on a file go when any of
// its descriptors for it is closed, so a database open in the process is looked at, not opened.
std::error_code refusalToRead(const std::string& path);
// The bytes of a regular file (through links); nothing when it cannot be read, and for a folder, a
// device, a pipe or a socket, which are never waited on (openForReading). `error` (in the second form)
// says why it could not be read.
std::optional<std::string> readFile(const std::string& path);
std::optional<std::string> readFile(const std::string& path, std::error_code& error);
// openForReading, for a reader that takes the file whole while saves may be going on: the file opened
// is locked shared (flock) until the descriptor is closed, so no save can touch it while it is read. A
// save of it that is going on (a first save's placeholder included) is waited for, as long as one save
// waits for another (the wait notice told meanwhile); one that takes longer gives up with FileError::saving
// ("Another save of this file is still going on: it could not be read; try again once that save has
// finished."). Where the save put a new file in the path's place meanwhile, that one is opened: what is read
// is the content before a save or after it, never part of one. A file system that keeps no locks is read
// without one. Never to be asked on the thread of a save for the file that save holds (its HeldFileCheck
// reads with readFile): it would wait for itself.
int openForReadingWhole(const std::string& path, std::error_code& error);
// readFile through openForReadingWhole.
std::optional<std::string> readWholeFile(const std::string& path, std::error_code& error);
// True for an existing file that may not be written: the process lacks write permission (or the file is
// immutable), or nobody has it (no write permission bit at all). The latter counts for a privileged
// process too, which the system would let write anything: whoever took every write bit away meant the
// file to stay as it is. A symbolic link answers for the file it names. False when nothing is there.
bool isReadOnlyFile(const std::string& path);
// Why the editor refuses to write a file (the errors' category is fileErrorCategory()).
enum class FileError {
    readOnly = 1, // the file is read-only (isReadOnlyFile): it is left as it is
    linkLoop,     // the symbolic link's chain leads round in a loop, or through too many links
    notRegular,   // a device, a pipe or a socket is there, not a regular file: it is left as it is
    busy,         // another save of the file did not finish in time: the file is left as it is
    changed,      // the file is no longer what the writer read (HeldFileCheck), or another program put a
                  // file in its place during a rewrite in place: it is left as it is
    saving,       // a reader waited too long for a save of the file to finish: nothing was read
    exists,       // a move found something at its destination: that stays as it is, and so does the file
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
// ends nowhere (linkDestination), FileError::notRegular for a device, a pipe or a socket (which a
// write would put a plain file in the place of), FileError::readOnly for a file that is read-only
// (isReadOnlyFile); through links, the file at the end of the chain. No error otherwise (nothing there
// yet, a file that may be written, or a folder, which the write itself finds in the way). atomicWrite
// asks it before anything is written; a writer that cannot go through atomicWrite (a download streamed
// into a QSaveFile, the settings written by QSettings) asks it too, so every file the editor writes
// answers alike, and none puts a plain file in a link's place or in a pipe's.
std::error_code refusalToWrite(const std::string& path);
// Writes a file through a complete new copy made beside it. Where the writer can give that copy all of
// the file's attributes (below), it is renamed over the file: a write that fails or is cut short at any
// point then leaves the old file or the new one, never a mix. Where it cannot, the file is rewritten in
// place, which is not atomic: what holds then is said below. Paths are taken as the bytes they are,
// whatever their encoding. `error` (when given) receives why a write failed.
// A symbolic link stays the link it was, pointing where it did: the file at the end of its chain
// (linkDestination) is the one written, made there when it is not there yet (a dangling link). A link
// whose destination's folder does not exist fails ("The folder does not exist."), a chain that ends
// nowhere is refused (FileError::linkLoop); either way nothing is made and the link is left as it is.
// A target that refusalToWrite refuses (for a link, the file it leads to) is refused before anything is
// made: it stays as it is, nothing is left beside it, and `error` says why: FileError::readOnly
// ("The file is read-only."), FileError::notRegular for a device, a pipe or a socket.
// A save of a file that exists holds an exclusive lock on it (flock, which the system drops when the
// process ends) from before it touches the file until it is done, so two saves of one file never run
// at once, whether they replace it or rewrite it in place, in one process or in several: the later
// one waits for the other to finish, and then writes the file that is there (a new one the other put
// in its place included). One that waits more than a few seconds gives up with FileError::busy
// ("Another save of this file is still going on: the file is left as it is."), having touched nothing.
// A rewrite in place that finds another file put in the file's place meanwhile by a program that takes
// no lock gives up too, touching neither, with FileError::changed ("The file was changed by another
// program since it was read: it is left as it is."). A file system that keeps no locks is written
// without one.
// The temporary file of a write that replaces a file is the writer's alone (0600) until it has that
// file's attributes. A file that is replaced keeps its owner, group, mode and extended attributes (its
// access control list among them): nobody may read or write it after the write who could not before.
// Where the writer cannot give the new file all of them (an ordinary user saving another user's file,
// an owner not in the file's group, an attribute the system does not let them set), the file is
// rewritten in place instead, from the new content written and synced beside it, so it stays the file
// it was (owner, group, mode, attributes, hard links). Not a byte of the file changes until the room
// for the new content is certain (taken beforehand, or, where the file system cannot, by growing the
// file past its old end first), so a full disk or quota leaves it as it was. A rewrite that fails or is
// cut short once the file was touched leaves the file partly written, and the complete new content
// beside it, the writer's alone (0600), named as keptCopyName names it; `keptCopy` (when given) then
// receives its path, for failureText to name. In every other case a write that fails leaves nothing
// beside the file. A write takes away only what it made itself: whatever else is beside the file
// (copies earlier or other saves left, files named alike) stays, and a write that succeeds never reads
// the folder. A copy of its own that will not go (an I/O error) is left under a temporary file's name,
// never under a kept copy's. The names it makes beside the file fit in a folder whatever the file's
// name's length. The temporary file a write makes is locked (flock) as soon as it is made, until the
// write is done, so that a write cut short (its process killed) is told from one going on: a lock on it
// can be had once its writer is gone.
// A save of a file that is not there when it holds (a first save, or one whose file was removed) puts
// the new file in place only if nothing has come there meanwhile: a file another save made there is
// left as it is, and the save gives up with FileError::changed, as for a file changed since it was read,
// so that its writer may read what is there and decide again. That holds on every file system: where it
// cannot rename without replacing, the new file is linked in place; where it has no links either, the
// file's name is made first, exclusively, as a placeholder (isPlaceholder) and held (as a save holds a
// file) while the new file is renamed over it, so that a save or a reader that comes meanwhile waits for
// it or is refused, and never reads it as the file. A placeholder a killed save left is taken away by the
// next save, once it holds it.
// Asked by a write once it holds the file (its lock had, the path checked to name the file locked) and
// before the file is touched, with the path of the file it writes (for a link, the file the chain
// leads to; nothing may be there, and then what the check decides holds unless a file comes there
// before the new one is put in place, which refuses the write as above): whether the write may go on. An
// error refuses the write, which then leaves the file as it is, makes nothing beside it and returns that
// error (FileError::changed for a file that is no longer what the writer read, "The file was changed by
// another program since it was read: it is left as it is."). A writer that read the file to change part of
// it, or that must not write over what another program wrote, decides there, so that no other save can come
// between its decision and its write.
using HeldFileCheck = std::function<std::error_code(const std::string& heldPath)>;
bool atomicWrite(const std::string& path, std::string_view bytes, std::error_code* error = nullptr,
                 std::string* keptCopy = nullptr, const HeldFileCheck& check = {});
// Writes one piece of the file; false once writing failed.
using PieceWriter = std::function<bool(std::string_view piece)>;
// The same, for content made while it is written: `produce` hands it over in pieces and says whether
// it is all there. When it is not (its result is false, `error` then says ECANCELED unless a write
// failed), nothing is replaced.
bool atomicWrite(const std::string& path, const std::function<bool(const PieceWriter&)>& produce,
                 std::error_code* error = nullptr, std::string* keptCopy = nullptr,
                 const HeldFileCheck& check = {});
// The name of the complete new content that a rewrite in place keeps beside the file named `name`
// (keptCopy): "." + name + ".saved" + digits (one or more ASCII digits, which tell it from others), as
// long as that is at most 255 bytes, the longest name a folder takes. For a longer name, "." + the
// name's first bytes + "." + a digest of the whole name (16 lowercase hexadecimal digits of its 64-bit
// FNV-1a hash) + ".saved-" + digits: as many of the first bytes as make the whole 255 bytes, one fewer
// for every byte at the cut that continues a UTF-8 character (10xxxxxx), so that no character is cut in
// two (the whole is then up to 3 bytes shorter). Two long names that begin alike so take copy names
// that differ, and no name that fits takes the form of a cut one (its digits follow ".saved", a cut
// one's a dash). The temporary file a write makes is named alike, with ".tmp" for ".saved".
std::string keptCopyName(const std::string& name, const std::string& digits);
// True when `candidate` is such a copy's name for the file named `name`: it ends in one or more digits,
// and keptCopyName(name, those digits) is `candidate`.
bool isKeptCopyName(std::string_view candidate, const std::string& name);
// Takes away the temporary files that writes of the file at `path` (for a link, the file it leads to)
// left beside it when they were cut short (their process killed, the machine stopped): the regular files
// named as atomicWrite names its temporary files, whose lock can be had (a write that is going on holds
// its own), and the placeholders named as kept copies that saves killed while they named a copy left.
// Nothing else is touched, and one that cannot be locked (a file system that keeps no locks) stays. It
// reads the whole folder (in no order, opening only the names that match): the settings store asks it
// when it starts; the level and list writers ask takeAwayAbandonedWritesOnce.
void takeAwayAbandonedWrites(const std::string& path);
// The same, as the level and list writers ask it once a save of the file has finished: the folder is read
// only at the file's first save in a run (a process's life), and again after a write in that folder left
// something of its own behind (a temporary that would not go). What a killed save left is so taken away
// at the next run's first save of the file, and a save otherwise reads nothing of its folder.
void takeAwayAbandonedWritesOnce(const std::string& path);
// A complete copy of new content that a rewrite in place left beside a file when it could not finish
// writing the file over.
struct KeptCopy {
    std::string path;
    // When it was last written: when the save that left it had written it whole.
    std::chrono::system_clock::time_point made;
    // Whose it is (the user whose save left it), by id and by name (empty when the system knows none).
    unsigned owner = 0;
    std::string ownerName;
    // Whether this process may read it: a copy is its writer's alone.
    bool readable = false;
};
// The complete copies that rewrites in place left beside the file at `path` (for a link, the file it
// leads to), newest first: the regular files, not links, named exactly as keptCopyName names them
// (".<name>.saved" and one or more digits, for a name that fits). It reads the whole folder, so it is asked
// when a file could not be opened, never at a save.
std::vector<KeptCopy> keptCopies(const std::string& path);
// The path of the newest of keptCopies(path), or nothing.
std::optional<std::string> keptCopyOf(const std::string& path);
// The copies named in the words of a failed open, newest first, each path between `open` and `close`
// (quotation marks) with when it was made as a local date and time and, for one this process may not
// read, whose it is: for one copy "A save that did not finish left the complete content it was writing
// in "…" (made 5 March 2024 at 14:07:09)", for more "Saves that did not finish left the complete
// content they were writing in 2 files, newest first: "…" (made …), "…" (made … by nobody; you cannot
// read it)". No full stop: the caller adds what to do. Empty for no copy.
std::string keptCopiesText(const std::vector<KeptCopy>& copies, std::string_view open,
                           std::string_view close);
// Moves the file at `from` (a link moves as the link it is) to `to`, never replacing anything there:
// what is at `to` stays, and the move fails with FileError::exists ("Something is already there: it is
// left as it is."). The move holds the file as a save does (for a link, the file it leads to) from
// before it looks at what it moves until it is done: a save of it that is going on is finished first
// (FileError::busy when it does not finish in time), and what moves is what the path names once the
// file is held, the file that save put in its place included; no save writes it while it moves, a save
// begun meanwhile waits for the move. Within one file system the file is renamed; where the system can
// only link the new name, an old name that will not go makes the new one go again, and the move fails
// with the system's error. A relative link leads from its own folder: one moved to another folder is
// made anew beside the destination, leading to the same file from the real path of its new folder
// (relative where the two are on one file system, absolute otherwise, and never through the folder it
// left), and put in place without replacing anything, as it is across file systems; one moved within
// its folder is renamed. Across file systems a file is copied whole beside the destination, synced,
// given the owner, group, mode, times and extended attributes the system lets it keep, and put in place.
// Only then is what is at `from` taken away, and only while that path still names what was moved, as it
// was copied (the same file, size and change times, looked at last of all, under the hold). Another file
// put there meanwhile by a program that takes no lock, or the file written by one since it was copied
// (while it was read, synced or put in place), stays as it is: what the move made at `to` is taken away,
// and the move fails with FileError::changed ("The file was changed by another program since it was
// read: it is left as it is."). A file that cannot be taken away stays too, what the move made is taken
// away, and the move fails with the system's error. One that is gone from `from` by then has moved. A
// move that fails leaves `from` as it was and takes away whatever it made at `to`. `error` says why it
// failed.
bool moveWithoutReplacing(const std::string& from, const std::string& to, std::error_code& error);
// A sentence saying why a file operation failed, for the user: a full disk or quota says so, a
// read-only file (FileError::readOnly) "The file is read-only.", a link's chain that ends nowhere
// (FileError::linkLoop, or the system's ELOOP) "The link leads round in a loop, or through too many
// other links.", a device, a pipe or a socket (FileError::notRegular) "The file is not a regular file
// (a device, a pipe or a socket): it is left as it is.", another save going on (FileError::busy)
// "Another save of this file is still going on: the file is left as it is.", a file changed since it
// was read (FileError::changed) "The file was changed by another program since it was read: it is left
// as it is.", a read that waited too long for a save (FileError::saving) "Another save of this file is
// still going on: it could not be read; try again once that save has finished.", a move's destination
// taken (FileError::exists) "Something is already there: it is left as it is.", the other errors give
// the system's own text.
// With the `keptCopy` a failed atomicWrite gave, it adds that the file may be left partly written and
// where its complete new content is kept. With the `path` that was written, a folder that does not exist
// is named: "The folder "…" does not exist." (for a link, the folder of the file the link leads to).
std::string failureText(const std::error_code& error, const std::string& keptCopy = {},
                        const std::string& path = {});
// Joins a folder and a name with one separator.
std::string join(const std::string& folder, const std::string& name);
// True for a plain file name: not empty, no path separator, not "." or "..", no "..".
bool isPlainName(std::string_view name);

} // namespace platform::files

template <> struct std::is_error_code_enum<platform::files::FileError> : std::true_type {};
