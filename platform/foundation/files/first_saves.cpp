// Putting a new file where nothing may be replaced, on every kind of file system.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/files/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

namespace detail {

// Renames `from` to `to` unless something is there already (then EEXIST): what is there stays. A file
// system that cannot rename so links the new name, which fails as well where the name is taken, and
// takes the old one away; where that will not go (asked twice), the old name is left as a second name
// of the new file, for the writers' tidying of what writes left (takeAwayAbandonedWrites) to take away
// when the file is next saved. A file system that has no links either has the
// name `to` made exclusively (which fails where it is taken) and held while `from` is renamed over it:
// a save that comes meanwhile finds that name and waits for it or is refused, and nothing another put
// there is ever replaced.
int renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (made(FileCall::renameExclusive, [&] {
            return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        }) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (made(FileCall::link, [&] { return ::link(from.c_str(), to.c_str()); }) == 0) {
        // Asked twice: an error that passes leaves no second name behind.
        for (int tries = 0; tries < 2; ++tries)
            if (made(FileCall::remove, [&] { return ::unlink(from.c_str()); }) == 0 || errno == ENOENT) break;
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return -1;
    // Made as a new file is (a save that takes it for the file gives its own the same mode).
    const int name = made(FileCall::create, [&] {
        return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    });
    if (name < 0) return -1;
    const Descriptor reserved{name};
    struct stat mine {};
    if (::fstat(name, &mine) != 0) {
        const int code = errno;
        ::unlink(to.c_str());
        errno = code;
        return -1;
    }
    // The name is held as a save holds a file, so that a save or a reader that found it waits until the
    // new file is there. One that took hold of it first is waited for: it may write it (then it is no
    // longer this name's, and the new file is refused below) or let it go.
    const auto deadline = std::chrono::steady_clock::now() + lockWait();
    bool waitedOut = false;
    for (;;) {
        if (made(FileCall::lock, [&] { return ::flock(name, LOCK_EX | LOCK_NB); }) == 0) break;
        if (errno == EINTR) continue;
        // A file system that keeps no locks: the name is only made.
        if (errno != EWOULDBLOCK) break;
        if ((waitedOut = std::chrono::steady_clock::now() >= deadline)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto stillMine = [&] {
        struct stat there {};
        return ::lstat(to.c_str(), &there) == 0 && sameFile(there, mine);
    };
    // Another file in its place now (a save that held the name wrote it, or a program that asks
    // nothing put one there): that stays. So does the name another still holds: it is taken.
    if (!stillMine()) {
        errno = EEXIST;
        return -1;
    }
    if (waitedOut) {
        ::unlink(to.c_str());
        errno = EEXIST;
        return -1;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    const int code = errno;
    if (stillMine()) ::unlink(to.c_str());
    errno = code;
    return -1;
}

} // namespace detail

} // namespace platform::files
