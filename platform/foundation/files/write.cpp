// The atomic write: a complete new copy renamed over the file, or written over it in place, under the
// save's hold; and the decision whether a file may be written at all.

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

using namespace detail;

bool isReadOnlyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // The effective ids decide, as they do for the write itself.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return false;
    return errno == EACCES || errno == EPERM;
}

namespace detail {

std::error_code copyRange(int from, int to, off_t begin, off_t end) {
    char chunk[1 << 16];
    for (off_t offset = begin; offset < end;) {
        const ssize_t n = made(FileCall::read, [&] {
            return ::pread(from, chunk, size_t(std::min<off_t>(sizeof chunk, end - offset)), offset);
        });
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastError();
        if (n == 0) return std::make_error_code(std::errc::io_error);
        for (ssize_t done = 0; done < n;) {
            const ssize_t m = made(FileCall::writeOver, [&] {
                return ::pwrite(to, chunk + done, size_t(n - done), offset + done);
            });
            if (m < 0 && errno == EINTR) continue;
            if (m < 0) return lastError();
            if (m == 0) return std::make_error_code(std::errc::io_error);
            done += m;
        }
        offset += n;
    }
    return {};
}

} // namespace detail

namespace {

// Writes what the file `from` holds over the start of the file `target`, cuts the target there and
// syncs it: the target stays the file it was (owner, group, mode, attributes, hard links). Not a byte
// of it changes until the room for the new bytes is certain: taken beforehand where the file system
// can (fallocate), otherwise, for content longer than the file, by writing the new content's tail past
// the file's end first (which leaves its content as it was, and is cut back off when it fails). The
// file opened must be `held`, the one the save holds: one something else put there meanwhile is left
// as it is (FileError::changed). No error, or why it failed; `touched` then says whether the target may
// have been changed.
std::error_code rewriteInPlace(int from, const fs::path& target, const struct stat& held, bool& touched) {
    touched = false;
    struct stat content {};
    if (made(FileCall::stat, [&] { return ::fstat(from, &content); }) != 0) return lastError();
    const off_t size = content.st_size;
    // Not blocking: whatever is there now is looked at before it is written.
    const int to = made(FileCall::open, [&] {
        return ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    });
    if (to < 0) return lastError();
    std::error_code code;
    struct stat old {};
    if (made(FileCall::stat, [&] { return ::fstat(to, &old); }) != 0)
        code = lastError();
    else if (!S_ISREG(old.st_mode))
        code = FileError::notRegular;
    else if (!sameFile(old, held))
        code = FileError::changed;
    // Room for the new bytes, taken beforehand where the file system can.
    int allocated = 0;
    if (!code && size > 0) {
        do
            allocated =
                made(FileCall::allocate, [&] { return ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size); });
        while (allocated != 0 && errno == EINTR);
    }
    if (!code && allocated != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            code = lastError();
        } else if (size > old.st_size) {
            // The file system cannot take room beforehand: the file grows to the new length first,
            // synced, so that a full disk or quota is found past its old end.
            code = copyRange(from, to, old.st_size, size);
            if (!code && made(FileCall::sync, [&] { return ::fdatasync(to); }) != 0) code = lastError();
            if (code && (made(FileCall::truncate, [&] { return ::ftruncate(to, old.st_size); }) != 0 ||
                         made(FileCall::sync, [&] { return ::fsync(to); }) != 0))
                touched = true;
        }
    }
    if (!code) {
        touched = true;
        code = copyRange(from, to, 0, size);
        if (!code && made(FileCall::truncate, [&] { return ::ftruncate(to, size); }) != 0) code = lastError();
        if (!code && made(FileCall::sync, [&] { return ::fsync(to); }) != 0) code = lastError();
    }
    if (closed(to) != 0 && !code) code = lastError();
    return code;
}

} // namespace

std::string linkDestination(const std::string& path, std::error_code& error) {
    error.clear();
    fs::path current(path);
    for (int links = 0;; ++links) {
        // What is not a link (or cannot be looked at) is where the chain ends; whatever is wrong
        // there is for the write to find.
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
        if (links == maxLinks) {
            error = FileError::linkLoop;
            return {};
        }
        const fs::path next = fs::read_symlink(current, error);
        if (error) return {};
        // Not made lexically normal: ".." in the link is taken from where its folder really is, as
        // the system takes it.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

std::error_code refusalToWrite(const std::string& path) {
    std::error_code error;
    const std::string destination = linkDestination(path, error);
    if (error) return error;
    // A device, a pipe or a socket is not put aside for a plain file (a folder is for the write to
    // find).
    struct stat info {};
    const bool looked = ::stat(destination.c_str(), &info) == 0;
    if (looked && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return FileError::notRegular;
    // A first save's placeholder is not the file: the write waits for that save (takeHold).
    if (looked && isPlaceholder(info)) return {};
    if (isReadOnlyFile(destination)) return FileError::readOnly;
    return {};
}

bool atomicWrite(const std::string& path, std::string_view bytes, std::error_code* error,
                 std::string* keptCopy, const HeldFileCheck& check) {
    return atomicWrite(
        path, [bytes](const PieceWriter& write) { return write(bytes); }, error, keptCopy, check);
}

bool atomicWrite(const std::string& path, const std::function<bool(const PieceWriter&)>& produce,
                 std::error_code* error, std::string* keptCopy, const HeldFileCheck& check) {
    if (keptCopy) keptCopy->clear();
    const auto failed = [error](std::error_code code) {
        if (error) *error = code;
        return false;
    };
    // A link stays a link: the file at the end of its chain is the one written, also when nothing is
    // there yet. A chain that ends nowhere is refused before anything is made.
    std::error_code ec;
    const fs::path target = linkDestination(path, ec);
    if (ec) return failed(ec);
    // A file made read-only is meant to stay as it is: the folder may well let a new file take its
    // place, but it is not replaced. Nor is what is not a plain file.
    if (const std::error_code refused = refusalToWrite(target.string())) return failed(refused);
    const fs::path folder = folderOf(target);
    const std::string name = target.filename().string();
    struct stat existing {};
    const bool existed =
        ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && !isPlaceholder(existing);
    // Read too, for a file rewritten in place from it. One that is to replace a file is the writer's
    // alone until it has that file's mode and access list: nobody reads the new content there who may
    // not read the file. A name another save took meanwhile is left to it.
    // It is locked while the write lives (a second descriptor keeps the lock past the checked close
    // of the first, until the rename), so that whoever tidies what writes cut short left beside a
    // file takes only those whose writer is gone. One that another took hold of before the lock, or
    // took away meanwhile, is left to them, and another name is taken.
    fs::path temp;
    const int fd = newTemporary(folder, name, existed ? 0600 : 0644, temp);
    if (fd < 0) return failed(lastError());
    const Descriptor keeper{::fcntl(fd, F_DUPFD_CLOEXEC, 0)};
    std::error_code code;
    const PieceWriter write = [&](std::string_view bytes) {
        size_t written = 0;
        while (!code && written < bytes.size()) {
            const ssize_t n = made(
                FileCall::write, [&] { return ::write(fd, bytes.data() + written, bytes.size() - written); });
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                code = n < 0 ? lastError() : std::make_error_code(std::errc::io_error);
                break;
            }
            written += static_cast<size_t>(n);
        }
        return !code;
    };
    // Content that was not all given leaves the target as it was.
    try {
        if (!produce(write) && !code) code = std::make_error_code(std::errc::operation_canceled);
    } catch (...) {
        closed(fd);
        takeAway(temp, false, folder, name);
        throw;
    }
    // From here until it is done the save holds the file it replaces or rewrites, so that no other
    // save of it runs at the same time: one that is going on is waited for, a while.
    Hold hold;
    if (!code) code = takeHold(target, hold);
    // Whether the file is still what the writer read is decided now that no other save can come
    // between the decision and the write.
    if (!code && check) code = check(target.string());
    const bool replacing = !code && hold.fd >= 0;
    // The new file takes the old one's owner, group, mode and attributes (its access list among them)
    // where the system lets it: root all of them, the owner the rest when they are a member of the
    // file's group. Then it replaces the old file. Where it cannot have them all, the old file is
    // rewritten in place from it, and keeps them: its owner may still write it, and nobody else may
    // read or write it who could not before. The attributes are given after the content is written,
    // which would take the set-id bits and a file's capabilities away.
    bool inPlace = false;
    if (replacing) {
        const struct stat& old = hold.info;
        struct stat mine {};
        if (made(FileCall::stat, [&] { return ::fstat(fd, &mine); }) != 0)
            code = lastError();
        else if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
                 made(FileCall::chown, [&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0)
            inPlace = true;
        if (!code && !inPlace && !giveAttributes(fd, target, old.st_mode & 07777)) inPlace = true;
        // The copy that the file is rewritten from stays the writer's alone, also when it was given
        // part of the file's attributes (its mode among them) before one failed.
        if (!code && inPlace && made(FileCall::chmod, [&] { return ::fchmod(fd, 0600); }) != 0)
            code = lastError();
    }
    // A file that was there when the save began but is gone now is made again with the mode it had,
    // not left the writer's alone.
    if (!code && !replacing && existed &&
        made(FileCall::chmod, [&] { return ::fchmod(fd, existing.st_mode & 07777); }) != 0)
        code = lastError();
    // The whole content is on the disk before the target is touched: a full disk is found here.
    if (!code && made(FileCall::sync, [&] { return ::fsync(fd); }) != 0) code = lastError();
    fs::path copy = temp;
    bool touched = false;
    if (!code && inPlace) {
        // Complete and synced, it takes a name that says so, for whoever finds it after a rewrite
        // that was cut short (keptCopyOf); never one that is taken.
        for (int tries = 0;; ++tries) {
            const fs::path complete = folder / keptCopyName(name, randomDigits());
            if (made(FileCall::rename, [&] { return renameWithoutReplacing(temp, complete); }) == 0) {
                copy = complete;
                code = syncFolder(folder);
                break;
            }
            if (errno != EEXIST || tries == 8) {
                code = lastError();
                break;
            }
        }
        if (!code) code = rewriteInPlace(fd, target, hold.info, touched);
    }
    // The copy was synced before the file was rewritten from it: its close tells nothing more.
    if (closed(fd) != 0 && !code && !inPlace) code = lastError();
    // Where nothing was there to hold, nothing may be replaced: a file another save put there since
    // is left to it, and this save is refused as for a file changed since it was read.
    if (!code && !inPlace && made(FileCall::rename, [&] {
                                 return replacing ? ::rename(temp.c_str(), target.c_str())
                                                  : renameWithoutReplacing(temp, target);
                             }) != 0) {
        struct stat there {};
        code = errno != EEXIST ? lastError()
               : ::lstat(target.c_str(), &there) == 0 && S_ISDIR(there.st_mode)
                   ? std::error_code(EISDIR, std::generic_category())
                   : make_error_code(FileError::changed);
    }
    // A file that may have been partly written over keeps its complete new content beside it. Only
    // what this save made is taken away: whatever else is beside the file stays.
    if (code && touched) {
        if (keptCopy) *keptCopy = copy.string();
    } else if (code || inPlace) {
        takeAway(copy, copy != temp, folder, name);
    }
    if (code) return failed(code);
    return true;
}

} // namespace platform::files
