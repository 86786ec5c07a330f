#pragma once
// The system calls that atomicWrite makes (platform/foundation/files.h) go through one place, where a
// test may make any of them fail as a disk or a file system would: full part way, broken, or without a
// call at all; or make one wait, as a slow disk would, to see what another save does meanwhile. And a
// reader's look at a file comes before its open through one place, where a test may change the file.

#include <chrono>
#include <functional>
#include <string>

namespace platform::files {

enum class FileCall {
    create,          // open() of the new file beside the target, or of a new file's name made first (below)
    write,           // write() of the new content into it
    stat,            // fstat(), and the last look at a first save's placeholder before the rename over it
    chown,           // fchown()
    chmod,           // fchmod()
    readAttributes,  // listxattr(), getxattr() and their fd forms
    setAttribute,    // fsetxattr(), fremovexattr()
    sync,            // fsync(), fdatasync(), of a file or a folder
    rename,          // rename(), or the putting in place of a new file without replacing (below)
    renameExclusive, // renameat2() that replaces nothing, asked first when a new file may replace nothing
    link,            // link() of a new file's name, where the system cannot rename without replacing
    open,            // open() of the target to hold it or write it over, or of its folder to sync it
    lock,            // flock() of the target, which the save holds while it replaces or rewrites it, or
                     // of the name a new file takes where it may replace nothing and cannot be linked
    allocate,        // fallocate()
    read,            // pread() of the new file, to write it over the target
    writeOver,       // pwrite() into the target
    truncate,        // ftruncate()
    close,           // close() (a failed one still closes)
    remove,          // unlink() of what the save made beside the target, once it is done with it, and of
                     // a new file's old name once it is linked in place
};

// Asked before each call: an errno value for the call to fail with instead of being made, or 0 for it
// to be made.
using FileCallFault = std::function<int(FileCall)>;
// Installs a fault for the whole process (empty: every call is made) and returns the one it replaces.
FileCallFault setFileCallFault(FileCallFault fault);
// A new file put where nothing may be replaced goes in with renameExclusive; where the file system
// refuses that (EINVAL, ENOSYS), with link then remove; where it has no links either (EPERM, EOPNOTSUPP,
// ENOSYS, EMLINK), its name is made first as a placeholder (create, exclusively), held (lock), looked at
// (stat), and the new file renamed over that name of its own (rename). A test reaches each way by failing
// the ones before it.
// Called with the path each time refusalToRead has looked at what is there, after the look and before
// whoever asked opens the file (openForReading, and so every reader; the workspace database's layer): a
// test may put something else in the file's place at that very moment, to see that what was opened is
// what decides. Installs it for the whole process, any thread may call it (empty: nothing is called),
// and returns the one it replaces.
using BetweenLookAndOpen = std::function<void(const std::string& path)>;
BetweenLookAndOpen setBetweenLookAndOpen(BetweenLookAndOpen hook);
// The same, called by openForReading once it has opened the file and before it decides on what it
// opened: a test may put a regular file back in the place of what was opened, to see that the decision is
// made on the descriptor, not on the path. keptCopies calls it too, once it has opened the file it holds
// while it reads the folder, and before it locks it: a test may put another file in its place there. So
// does the sweep of what cut-short writes left, once it holds a leftover and before its last look at it.
BetweenLookAndOpen setBetweenOpenAndDecision(BetweenLookAndOpen hook);
// Makes takeAwayAbandonedWritesOnce read the folder again at every file's next save, as a new run would.
void forgetTidiedFiles();
// How long a save waits for another save of the same file to finish before it gives up (FileError::busy;
// a few seconds unless set); returns the wait it replaces.
std::chrono::milliseconds setSaveLockWait(std::chrono::milliseconds wait);
// Told, on the saving thread, when a save starts to wait for another save of the file at `path` to finish
// (`waiting` true) and when that wait ends, whichever way (false): the application shows meanwhile that
// it is busy. Installed for the whole process (empty: nobody is told); returns the one it replaces.
using SaveWaitNotice = std::function<void(const std::string& path, bool waiting)>;
SaveWaitNotice setSaveWaitNotice(SaveWaitNotice notice);

} // namespace platform::files
