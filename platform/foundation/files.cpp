#include "platform/foundation/files.h"
#include "platform/foundation/filecalls.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <random>
#include <stdexcept>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool copyWithoutOverwrite(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (fs::exists(to, ec)) return false;
    return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::error_code refusalToRead(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    return S_ISDIR(info.st_mode) ? std::error_code(EISDIR, std::generic_category())
                                 : make_error_code(FileError::notRegular);
}

int openForReading(const std::string& path, std::error_code& error) {
    // Some devices act when they are opened: what is one already is refused before the open.
    error = refusalToRead(path);
    if (error) return -1;
    // Opened without waiting: a pipe would otherwise hold the open, then the read, until something
    // writes into it. What was opened decides.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = {errno, std::generic_category()};
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        error = {errno, std::generic_category()};
    else if (S_ISDIR(info.st_mode))
        error = {EISDIR, std::generic_category()};
    else if (!S_ISREG(info.st_mode))
        error = make_error_code(FileError::notRegular);
    if (error) {
        ::close(fd);
        return -1;
    }
    // A regular file's reads never wait anyway; the flag goes so that whoever is handed the descriptor
    // finds it as an ordinary open leaves it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> readFile(const std::string& path) {
    std::error_code ignored;
    return readFile(path, ignored);
}

std::optional<std::string> readFile(const std::string& path, std::error_code& error) {
    const int fd = openForReading(path, error);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    ::fstat(fd, &info);
    // A file larger than the memory to be had cannot be read either.
    std::optional<std::string> result;
    try {
        std::string bytes;
        bytes.reserve(static_cast<size_t>(info.st_size));
        char chunk[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = {errno, std::generic_category()};
                break;
            }
            if (n == 0) {
                result = std::move(bytes);
                break;
            }
            bytes.append(chunk, static_cast<size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    } catch (const std::length_error&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    ::close(fd);
    return result;
}

bool isReadOnlyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // The effective ids decide, as they do for the write itself.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return false;
    return errno == EACCES || errno == EPERM;
}

namespace {

// The links a chain may pass through, as many as the system follows in a path.
constexpr int maxLinks = 40;

FileCallFault& installedFault() {
    static FileCallFault fault;
    return fault;
}

// The call, made unless the installed fault fails it (then -1, with errno set).
template <class Call> auto made(FileCall which, Call&& call) -> decltype(call()) {
    if (const FileCallFault& fault = installedFault())
        if (const int code = fault(which)) {
            errno = code;
            return -1;
        }
    return call();
}

// Closes `fd` whatever the fault says; 0, or -1 with errno set.
int closed(int fd) {
    const FileCallFault& fault = installedFault();
    const int injected = fault ? fault(FileCall::close) : 0;
    const int result = ::close(fd);
    if (injected == 0) return result;
    errno = injected;
    return -1;
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// A file's extended attributes (its access control list among them), names with their values.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// The bytes `get(buffer, size)` gives, asked again while they grow between the two calls (as
// listxattr and getxattr give them); nothing with errno set when the call fails.
template <class Get> std::optional<std::string> attributeBytes(Get get) {
    for (;;) {
        const ssize_t size = made(FileCall::readAttributes, [&] { return get(nullptr, size_t(0)); });
        if (size < 0) return std::nullopt;
        std::string bytes(size_t(size), '\0');
        const ssize_t got = made(FileCall::readAttributes, [&] { return get(bytes.data(), bytes.size()); });
        if (got >= 0) {
            bytes.resize(size_t(got));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;
    }
}

// The attributes of the file at `path` (a link is not followed: the path is never one), or of the open
// file `fd` when `path` is null. Nothing when they cannot all be read; none on a file system that has
// none.
std::optional<Attributes> attributesOf(const char* path, int fd) {
    const auto names = attributeBytes([&](char* buffer, size_t size) {
        return path ? ::llistxattr(path, buffer, size) : ::flistxattr(fd, buffer, size);
    });
    if (!names) {
        if (errno == ENOTSUP) return Attributes{};
        return std::nullopt;
    }
    Attributes attributes;
    for (size_t at = 0; at < names->size();) {
        const std::string name(names->c_str() + at);
        at += name.size() + 1;
        if (name.empty()) continue;
        const auto value = attributeBytes([&](char* buffer, size_t size) {
            return path ? ::lgetxattr(path, name.c_str(), buffer, size)
                        : ::fgetxattr(fd, name.c_str(), buffer, size);
        });
        if (!value) {
            // Gone since the list was read.
            if (errno == ENODATA) continue;
            return std::nullopt;
        }
        attributes.emplace_back(name, *value);
    }
    return attributes;
}

// The access control list is kept as this attribute; the mode's group bits are its mask.
constexpr const char* accessList = "system.posix_acl_access";

const std::string* valueOf(const Attributes& attributes, std::string_view name) {
    for (const auto& [n, value] : attributes)
        if (n == name) return &value;
    return nullptr;
}

// Gives the new file `fd` the mode and every extended attribute of the file at `old`, so that nobody
// may read or write it after the save who could not before. The mode comes first, the access control
// list last (setting the list sets the mode's group bits to its mask); a list the folder handed the new
// file is taken away when the old file has none. True when the new file has them all, as asked back.
bool giveAttributes(int fd, const fs::path& old, mode_t mode) {
    const std::optional<Attributes> theirs = attributesOf(old.c_str(), -1);
    if (!theirs) return false;
    if (!valueOf(*theirs, accessList) &&
        made(FileCall::setAttribute, [&] { return ::fremovexattr(fd, accessList); }) != 0 &&
        errno != ENODATA && errno != ENOTSUP)
        return false;
    if (made(FileCall::chmod, [&] { return ::fchmod(fd, mode); }) != 0) return false;
    const std::optional<Attributes> mine = attributesOf(nullptr, fd);
    if (!mine) return false;
    Attributes given = *theirs;
    std::stable_partition(given.begin(), given.end(), [](const auto& a) { return a.first != accessList; });
    for (const auto& attribute : given) {
        const std::string& name = attribute.first;
        const std::string& value = attribute.second;
        // One the new file has already (a security label given alike) is left as it is.
        if (const std::string* has = valueOf(*mine, name); has && *has == value) continue;
        if (made(FileCall::setAttribute,
                 [&] { return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0); }) != 0)
            return false;
    }
    struct stat now {};
    if (made(FileCall::stat, [&] { return ::fstat(fd, &now); }) != 0 || (now.st_mode & 07777) != mode)
        return false;
    const std::optional<Attributes> kept = attributesOf(nullptr, fd);
    if (!kept) return false;
    for (const auto& [name, value] : *theirs)
        if (const std::string* has = valueOf(*kept, name); !has || *has != value) return false;
    return true;
}

// Copies the bytes from `begin` to `end` of the file `from` to the same place in the file `to`.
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

// Writes what the file `from` holds over the start of the file `target`, cuts the target there and
// syncs it: the target stays the file it was (owner, group, mode, attributes, hard links). Not a byte
// of it changes until the room for the new bytes is certain: taken beforehand where the file system
// can (fallocate), otherwise, for content longer than the file, by writing the new content's tail past
// the file's end first (which leaves its content as it was, and is cut back off when it fails). No
// error, or why it failed; `touched` then says whether the target may have been changed.
std::error_code rewriteInPlace(int from, const fs::path& target, bool& touched) {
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

// Syncs the folder, so that the names made in it last past a stop of the machine.
std::error_code syncFolder(const fs::path& folder) {
    const int fd =
        made(FileCall::open, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    // A folder the writer may write in but not read is left to keep its names as it keeps them; so is
    // one on a file system that cannot sync a folder.
    if (fd < 0) return errno == EACCES || errno == EPERM ? std::error_code() : lastError();
    std::error_code code;
    if (made(FileCall::sync, [&] { return ::fsync(fd); }) != 0 && errno != EINVAL) code = lastError();
    closed(fd);
    return code;
}

// The name a rewrite in place gives the complete new content beside the file while it writes the file
// over, kept there when the rewrite is cut short; `digits` tell it from others.
std::string keptCopyName(const std::string& name, const std::string& digits) {
    return "." + name + ".saved" + digits;
}

// The complete copies that rewrites in place left beside the file `target` (not a link): regular files
// named as keptCopyName names them.
std::vector<fs::path> keptCopiesOf(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string start = keptCopyName(target.filename().string(), "");
    std::vector<fs::path> copies;
    std::error_code ec;
    for (const std::string& name : listFolder(folder.string())) {
        if (!name.starts_with(start) || name.size() == start.size() ||
            !std::all_of(name.begin() + std::ptrdiff_t(start.size()), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const fs::path copy = folder / name;
        if (fs::is_regular_file(fs::symlink_status(copy, ec))) copies.push_back(copy);
    }
    return copies;
}

class FileErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "platform::files"; }
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
        case FileError::readOnly:
            return "The file is read-only.";
        case FileError::linkLoop:
            return "The link leads round in a loop, or through too many other links.";
        case FileError::notRegular:
            return "The file is not a regular file (a device, a pipe or a socket): it is left as it is.";
        }
        return "Unknown file error.";
    }
};

} // namespace

FileCallFault setFileCallFault(FileCallFault fault) {
    return std::exchange(installedFault(), std::move(fault));
}

const std::error_category& fileErrorCategory() {
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), fileErrorCategory()};
}

std::string linkDestination(const std::string& path, std::error_code& error) {
    error.clear();
    fs::path current(path);
    for (int links = 0;; ++links) {
        // What is not a link (or cannot be looked at) is where the chain ends; whatever is wrong there
        // is for the write to find.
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
    // A device, a pipe or a socket is not put aside for a plain file (a folder is for the write to find).
    struct stat info {};
    if (::stat(destination.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return FileError::notRegular;
    if (isReadOnlyFile(destination)) return FileError::readOnly;
    return {};
}

bool atomicWrite(const std::string& path, std::string_view bytes, std::error_code* error,
                 std::string* keptCopy) {
    return atomicWrite(
        path, [bytes](const PieceWriter& write) { return write(bytes); }, error, keptCopy);
}

bool atomicWrite(const std::string& path, const std::function<bool(const PieceWriter&)>& produce,
                 std::error_code* error, std::string* keptCopy) {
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
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    const std::string digits = std::to_string(rd());
    const fs::path temp = folder / ("." + target.filename().string() + ".tmp" + digits);
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // Read too, for a file rewritten in place from it. One that is to replace a file is the writer's
    // alone until it has that file's mode and access list: nobody reads the new content there who may
    // not read the file.
    const int fd = made(FileCall::create, [&] {
        return ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0644);
    });
    if (fd < 0) return failed(lastError());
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
        fs::remove(temp, ec);
        throw;
    }
    // The new file takes the old one's owner, group, mode and attributes (its access list among them)
    // where the system lets it: root all of them, the owner the rest when they are a member of the
    // file's group. Then it replaces the old file. Where it cannot have them all, the old file is
    // rewritten in place from it, and keeps them: its owner may still write it, and nobody else may
    // read or write it who could not before. The attributes are given after the content is written,
    // which would take the set-id bits and a file's capabilities away.
    bool inPlace = false;
    if (!code && replacing) {
        struct stat mine {};
        if (made(FileCall::stat, [&] { return ::fstat(fd, &mine); }) != 0)
            code = lastError();
        else if ((mine.st_uid != existing.st_uid || mine.st_gid != existing.st_gid) &&
                 made(FileCall::chown, [&] { return ::fchown(fd, existing.st_uid, existing.st_gid); }) != 0)
            inPlace = true;
        if (!code && !inPlace && !giveAttributes(fd, target, existing.st_mode & 07777)) inPlace = true;
        // The copy that the file is rewritten from stays the writer's alone.
        if (!code && inPlace && made(FileCall::chmod, [&] { return ::fchmod(fd, 0600); }) != 0)
            code = lastError();
    }
    // The whole content is on the disk before the target is touched: a full disk is found here.
    if (!code && made(FileCall::sync, [&] { return ::fsync(fd); }) != 0) code = lastError();
    fs::path copy = temp;
    bool touched = false;
    if (!code && inPlace) {
        // Complete and synced, it takes a name that says so, for whoever finds it after a rewrite
        // that was cut short (keptCopyOf).
        const fs::path complete = folder / keptCopyName(target.filename().string(), digits);
        if (made(FileCall::rename, [&] { return ::rename(temp.c_str(), complete.c_str()); }) != 0) {
            code = lastError();
        } else {
            copy = complete;
            code = syncFolder(folder);
        }
        if (!code) code = rewriteInPlace(fd, target, touched);
    }
    // The copy was synced before the file was rewritten from it: its close tells nothing more.
    if (closed(fd) != 0 && !code && !inPlace) code = lastError();
    if (!code && !inPlace &&
        made(FileCall::rename, [&] { return ::rename(temp.c_str(), target.c_str()); }) != 0)
        code = lastError();
    // A file that may have been partly written over keeps its complete new content beside it.
    if (code && touched) {
        if (keptCopy) *keptCopy = copy.string();
    } else if (code || inPlace) {
        fs::remove(copy, ec);
    }
    if (code) return failed(code);
    // The file now holds content newer than any copy an earlier rewrite left beside it: such a copy is
    // taken away, so that an open that fails later never names content older than the file's.
    for (const fs::path& stale : keptCopiesOf(target))
        fs::remove(stale, ec);
    return true;
}

std::optional<std::string> keptCopyOf(const std::string& path) {
    std::error_code ec;
    std::string destination = linkDestination(path, ec);
    if (ec) destination = path;
    std::optional<std::string> newest;
    fs::file_time_type newestTime;
    for (const fs::path& copy : keptCopiesOf(destination)) {
        const fs::file_time_type time = fs::last_write_time(copy, ec);
        if (ec) continue;
        if (!newest || time >= newestTime) {
            newest = copy.string();
            newestTime = time;
        }
    }
    return newest;
}

namespace {

// Why a file operation failed, in a sentence.
std::string causeText(const std::error_code& error) {
    if (error.category() == fileErrorCategory()) return error.message();
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
        case ENOSPC:
            return "The disk is full.";
        case EDQUOT:
            return "The disk quota is used up.";
        case EROFS:
            return "The disk is read-only.";
        case EACCES:
        case EPERM:
            return "Permission denied.";
        case ENOENT:
            return "The folder does not exist.";
        case EISDIR:
            return "A folder is in the way.";
        case ELOOP:
            // A folder on the way that is such a link.
            return make_error_code(FileError::linkLoop).message();
        default:
            break;
        }
    }
    std::string text = error.message();
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

} // namespace

std::string failureText(const std::error_code& error, const std::string& keptCopy) {
    std::string text = causeText(error);
    if (!keptCopy.empty())
        text +=
            " The file may be left partly written; its complete new content is kept in \"" + keptCopy + "\".";
    return text;
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos &&
           name != ".";
}

} // namespace platform::files
