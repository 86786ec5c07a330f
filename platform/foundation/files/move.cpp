// Moving a file or a link to another name, on one file system or across two, replacing nothing.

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

namespace {

// True when the two paths name one folder, however they name it.
bool sameFolder(const fs::path& a, const fs::path& b) {
    struct stat one {
    }, other{};
    return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &other) == 0 && sameFile(one, other);
}

// Takes away what is at `path` if it is what a move made there (`arrived`), and nothing else.
void takeAwayIfMade(const fs::path& path, const struct stat& arrived) {
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && sameFile(there, arrived)) ::unlink(path.c_str());
}

// Copies the regular file open as `from` (`info` what it is) whole to a new file beside `to`, synced
// and given what of its attributes may be kept, and puts that at `to` without replacing anything; the
// folder is synced so that the name lasts. `arrived` then receives what was made there. A file written
// meanwhile by a program that takes no lock (its size or times are no longer those it had) is not
// what was copied: FileError::changed. When it fails, nothing it made is left.
std::error_code copyAcross(int from, const struct stat& info, const fs::path& to, struct stat& arrived) {
    const fs::path folder = folderOf(to);
    const std::string name = to.filename().string();
    fs::path temp;
    const int out = newTemporary(folder, name, 0600, temp);
    if (out < 0) return lastError();
    // Locked until it is in place, past the checked close below.
    const Descriptor keeper{::fcntl(out, F_DUPFD_CLOEXEC, 0)};
    std::error_code code = copyRange(from, out, 0, info.st_size);
    struct stat after {};
    if (!code && ::fstat(from, &after) != 0)
        code = lastError();
    else if (!code && !sameContent(after, info))
        code = FileError::changed;
    if (!code) keepWhatMayBeKept(from, out, info);
    if (!code && made(FileCall::sync, [&] { return ::fsync(out); }) != 0) code = lastError();
    if (!code && ::fstat(out, &arrived) != 0) code = lastError();
    if (closed(out) != 0 && !code) code = lastError();
    if (!code && made(FileCall::rename, [&] { return renameWithoutReplacing(temp, to); }) != 0)
        code = errno == EEXIST ? make_error_code(FileError::exists) : lastError();
    if (code) {
        ::unlink(temp.c_str());
        return code;
    }
    if ((code = syncFolder(folder))) takeAwayIfMade(to, arrived);
    return code;
}

// Where a relative link in `fromFolder` whose content is `points` leads, as a link in `toFolder` must
// say it: from the real paths of both folders, so that it never runs through the folder it left
// (which may go once it is empty). The folders on its way are taken as the system takes them (links and
// ".." included) while its last part stays as it is, so that a link to a link still leads through that
// one. Relative to `toFolder` where the folder it leads into and `toFolder` are on one file system,
// absolute otherwise.
fs::path pointsFrom(const fs::path& points, const fs::path& fromFolder, const fs::path& toFolder,
                    std::error_code& code) {
    const fs::path realFrom = fs::canonical(fromFolder, code);
    if (code) return {};
    const fs::path realTo = fs::canonical(toFolder, code);
    if (code) return {};
    const fs::path last = points.filename();
    const fs::path leadsTo = last.empty() || last == "." || last == ".."
                                 ? fs::weakly_canonical(realFrom / points, code)
                                 : fs::weakly_canonical(realFrom / points.parent_path(), code) / last;
    if (code) return {};
    struct stat into {
    }, here{};
    if (::stat(leadsTo.parent_path().c_str(), &into) == 0 && ::stat(realTo.c_str(), &here) == 0 &&
        into.st_dev == here.st_dev) {
        const fs::path relative = leadsTo.lexically_relative(realTo);
        if (!relative.empty()) return relative;
    }
    return leadsTo;
}

// Makes at `to` a new symbolic link that leads where a link in `fromFolder` whose content is `points`
// leads (pointsFrom, for a relative one). It is made beside `to` and put there without replacing
// anything; the folder is synced so that the name lasts. `arrived` then receives what was made there.
// When it fails, nothing it made is left.
std::error_code linkAcross(fs::path points, const fs::path& fromFolder, const fs::path& to,
                           struct stat& arrived) {
    const fs::path folder = folderOf(to);
    std::error_code code;
    if (points.is_relative()) {
        points = pointsFrom(points, fromFolder, folder, code);
        if (code) return code;
    }
    fs::path temp;
    for (int tries = 0;; ++tries) {
        temp = folder / besideName(to.filename().string(), temporarySuffix, randomDigits());
        if (made(FileCall::create, [&] { return ::symlink(points.c_str(), temp.c_str()); }) == 0) break;
        if (errno != EEXIST || tries == 8) return lastError();
    }
    if (made(FileCall::rename, [&] { return renameWithoutReplacing(temp, to); }) != 0) {
        code = errno == EEXIST ? make_error_code(FileError::exists) : lastError();
        ::unlink(temp.c_str());
        return code;
    }
    if (::lstat(to.c_str(), &arrived) != 0) return lastError();
    if ((code = syncFolder(folder))) takeAwayIfMade(to, arrived);
    return code;
}

} // namespace

bool moveWithoutReplacing(const std::string& fromText, const std::string& toText, std::error_code& error) {
    error.clear();
    const fs::path from(fromText), to(toText);
    struct stat entry {};
    if (::lstat(from.c_str(), &entry) != 0) {
        error = lastError();
        return false;
    }
    const bool isLink = S_ISLNK(entry.st_mode);
    // Held as a save holds it (a link, the file it leads to): a save going on finishes first, and none
    // begins until the file is moved.
    fs::path written = from;
    if (isLink) {
        written = linkDestination(fromText, error);
        if (error) return false;
    }
    Hold hold;
    if ((error = takeHold(written, hold))) return false;
    if (!isLink && hold.fd < 0) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    // What moves is what the path names once the file is held: a save that finished while the move
    // waited put its new file there, and that is the one moved (and taken away here). Whatever else
    // came there meanwhile (a file for a link, a link for a file, a link that leads elsewhere now) is
    // left as it is.
    struct stat moving {};
    if (::lstat(from.c_str(), &moving) != 0) {
        error = lastError();
        return false;
    }
    if (bool(S_ISLNK(moving.st_mode)) != isLink || (!isLink && !sameFile(moving, hold.info)) ||
        (isLink && linkDestination(fromText, error) != written.string())) {
        if (!error) error = FileError::changed;
        return false;
    }
    const fs::path fromFolder = folderOf(from);
    const fs::path toFolder = folderOf(to);
    fs::path points;
    if (isLink) {
        points = fs::read_symlink(from, error);
        if (error) return false;
    }
    // A relative link leads from its own folder: in another folder, renamed as it is, it would lead
    // elsewhere. It is made anew there instead, as across file systems.
    const bool relinked = isLink && points.is_relative() && !sameFolder(fromFolder, toFolder);
    if (!relinked) {
        if (made(FileCall::rename, [&] { return renameWithoutReplacing(from, to, OldName::mustGo); }) == 0) {
            // Moved: whether the folders' names last past a stop of the machine is the system's to keep.
            (void)syncFolder(toFolder);
            if (fromFolder != toFolder) (void)syncFolder(fromFolder);
            return true;
        }
        if (errno == EEXIST) {
            error = FileError::exists;
            return false;
        }
        if (errno != EXDEV) {
            error = lastError();
            return false;
        }
    }
    // Another file system, or a relative link to another folder: what moves is made whole at `to`
    // before it goes from here.
    struct stat arrived {
    }, copied{};
    if (isLink) {
        if ((error = linkAcross(points, fromFolder, to, arrived))) return false;
    } else {
        const int source = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat opened {};
        if (source < 0 || ::fstat(source, &opened) != 0) {
            error = lastError();
            if (source >= 0) ::close(source);
            return false;
        }
        copied = opened;
        if (!sameFile(opened, hold.info))
            error = FileError::changed;
        else
            error = copyAcross(source, opened, to, arrived);
        ::close(source);
        if (error) return false;
    }
    // What is here goes only while the path still names what was moved, as it was copied: the last look,
    // under the hold. Another file that a program which takes no lock put there meanwhile stays, and so
    // does the file that such a program wrote since it was copied (its size or change times differ), and
    // the file when it cannot be taken away: what the move made at `to` goes then, and the move fails.
    // One that is gone already has moved.
    struct stat now {};
    if (::lstat(from.c_str(), &now) != 0) {
        if (errno != ENOENT) error = lastError();
    } else if (!sameFile(now, moving) || (!isLink && !sameContent(now, copied))) {
        error = FileError::changed;
    } else if (made(FileCall::remove, [&] { return ::unlink(from.c_str()); }) != 0) {
        error = lastError();
    }
    if (error) {
        takeAwayIfMade(to, arrived);
        (void)syncFolder(toFolder);
        return false;
    }
    (void)syncFolder(fromFolder);
    return true;
}

} // namespace platform::files
