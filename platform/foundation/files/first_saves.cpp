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

bool isPlaceholder(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0 && (info.st_mode & 07577) == 0;
}

namespace {

// A placeholder may be opened by its owner to hold it, and read by nobody.
constexpr mode_t placeholderMode = S_IWUSR;

// The third way: the name `to` is made first, exclusively and as a placeholder, and held while `from`
// is renamed over it. It goes again only while it is held and still names the placeholder made.
int renameOverPlaceholder(const fs::path& from, const fs::path& to) {
    const int name = made(FileCall::create, [&] {
        return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                      placeholderMode);
    });
    if (name < 0) return -1;
    const Descriptor reserved{name};
    // Held as a save holds a file. Until then a save that finds it may take it for one a killed save
    // left: that save holds it then, and takes it away or puts its own file over it; this one gives up.
    const auto deadline = std::chrono::steady_clock::now() + lockWait();
    for (;;) {
        if (made(FileCall::lock, [&] { return ::flock(name, LOCK_EX | LOCK_NB); }) == 0) break;
        if (errno == EINTR) continue;
        // A file system that keeps no locks: the name is only made.
        if (errno != EWOULDBLOCK) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Another holds it past the wait: it is theirs now, to put their file over or take away.
            errno = EEXIST;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct stat mine {};
    if (::fstat(name, &mine) != 0) return -1;
    // The last look before the rename, under the hold.
    struct stat there {};
    if (made(FileCall::stat, [&] { return ::lstat(to.c_str(), &there); }) != 0) {
        const int code = errno;
        // Gone: a save that held it before this one took it away, and puts its own file there.
        if (code == ENOENT) {
            errno = EEXIST;
            return -1;
        }
        // A look that failed is told as itself; the placeholder goes once a second look finds it.
        if (::lstat(to.c_str(), &there) == 0 && sameFile(there, mine)) ::unlink(to.c_str());
        errno = code;
        return -1;
    }
    // Another file in its place (a save that held it wrote it, or a program that asks nothing put one
    // there): that stays.
    if (!sameFile(there, mine)) {
        errno = EEXIST;
        return -1;
    }
    if (made(FileCall::rename, [&] { return ::rename(from.c_str(), to.c_str()); }) == 0) return 0;
    const int code = errno;
    if (::lstat(to.c_str(), &there) == 0 && sameFile(there, mine)) ::unlink(to.c_str());
    errno = code;
    return -1;
}

} // namespace

// Renames `from` to `to` unless something is there already (then EEXIST): what is there stays. Three
// ways, asked in turn: a rename that replaces nothing; where the file system cannot (EINVAL, ENOSYS),
// a link of the new name, then the old one taken away; where it has no links either (EPERM,
// EOPNOTSUPP, ENOSYS, EMLINK), a placeholder (renameOverPlaceholder).
int renameWithoutReplacing(const fs::path& from, const fs::path& to, OldName old) {
    if (made(FileCall::renameExclusive, [&] {
            return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        }) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (made(FileCall::link, [&] { return ::link(from.c_str(), to.c_str()); }) == 0) {
        // Asked twice: an error that passes leaves no second name behind.
        for (int tries = 0; tries < 2; ++tries)
            if (made(FileCall::remove, [&] { return ::unlink(from.c_str()); }) == 0 || errno == ENOENT)
                return 0;
        const int code = errno;
        if (old == OldName::mayStay) {
            // A temporary file's name, a second name of the file now, for the sweep to take away.
            leftSomethingIn(folderOf(from));
            return 0;
        }
        // A name somebody uses: the file keeps the one it had, and the new one goes again.
        struct stat linked {
        }, had{};
        if (::lstat(to.c_str(), &linked) == 0 && ::lstat(from.c_str(), &had) == 0 && sameFile(linked, had))
            ::unlink(to.c_str());
        errno = code;
        return -1;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return -1;
    return renameOverPlaceholder(from, to);
}

} // namespace detail

} // namespace platform::files
