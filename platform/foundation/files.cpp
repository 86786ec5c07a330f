#include "platform/foundation/files.h"
#include "platform/foundation/filecalls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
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

namespace {

// What a test has called at a point of a read (setBetweenLookAndOpen, setBetweenOpenAndDecision), and
// whether anything is: asked on every read, it costs a flag unless a test installed one.
struct ReadHook {
    std::mutex guard;
    BetweenLookAndOpen hook;
    std::atomic<bool> hooked{false};

    BetweenLookAndOpen set(BetweenLookAndOpen replacement) {
        const std::lock_guard lock(guard);
        hooked = bool(replacement);
        return std::exchange(hook, std::move(replacement));
    }
    void operator()(const std::string& path) {
        if (!hooked) return;
        BetweenLookAndOpen called;
        {
            const std::lock_guard lock(guard);
            called = hook;
        }
        if (called) called(path);
    }
};

ReadHook betweenLookAndOpen;
ReadHook betweenOpenAndDecision;

} // namespace

BetweenLookAndOpen setBetweenLookAndOpen(BetweenLookAndOpen hook) {
    return betweenLookAndOpen.set(std::move(hook));
}

BetweenLookAndOpen setBetweenOpenAndDecision(BetweenLookAndOpen hook) {
    return betweenOpenAndDecision.set(std::move(hook));
}

std::error_code refusalToRead(const std::string& path) {
    struct stat info {};
    std::error_code refused;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        refused = S_ISDIR(info.st_mode) ? std::error_code(EISDIR, std::generic_category())
                                        : make_error_code(FileError::notRegular);
    betweenLookAndOpen(path);
    return refused;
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
    betweenOpenAndDecision(path);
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

namespace {

// The bytes of the regular file open as `fd`, which it closes; nothing, with `error` saying why, when
// they cannot all be read.
std::optional<std::string> readOpened(int fd, std::error_code& error) {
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

} // namespace

std::optional<std::string> readFile(const std::string& path, std::error_code& error) {
    const int fd = openForReading(path, error);
    if (fd < 0) return std::nullopt;
    return readOpened(fd, error);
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

// True when the two are one file (or one link): the same device and inode.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

// The longest a name in a folder may be, in bytes.
constexpr size_t longestName = NAME_MAX;

// A digest of a whole name (FNV-1a, 64 bits), as 16 lowercase hexadecimal digits: what tells the cut
// names of two files apart whose names begin alike.
std::string nameDigest(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The name of a file made beside the file `name`: "." + name + suffix + digits where that fits in a
// folder; otherwise the name's first bytes, its digest and a dash before the digits (keptCopyName says
// exactly how).
std::string besideName(const std::string& name, std::string_view suffix, std::string_view digits) {
    std::string made;
    made.reserve(longestName);
    made += '.';
    if (1 + name.size() + suffix.size() + digits.size() <= longestName) {
        made += name;
    } else {
        const std::string digest = nameDigest(name);
        const size_t fixed = 1 + 1 + digest.size() + suffix.size() + 1 + digits.size();
        // Digits too many for any name to fit leave nothing of it (no file is so named).
        size_t keep = fixed < longestName ? longestName - fixed : 0;
        // Not in the middle of a character (UTF-8): its leading byte goes too.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        made.append(name, 0, keep);
        made += '.';
        made += digest;
        made += suffix;
        made += '-';
        made += digits;
        return made;
    }
    made += suffix;
    made += digits;
    return made;
}

constexpr std::string_view savedSuffix = ".saved";
constexpr std::string_view temporarySuffix = ".tmp";

// A descriptor of the caller's own, closed when it goes (-1: none).
struct Descriptor {
    explicit Descriptor(int owned) : fd(owned) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    const int fd;
};

// Digits that tell a file made beside another from the others made there.
std::string randomDigits() {
    std::random_device device;
    return std::to_string(device());
}

std::chrono::milliseconds& lockWait();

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

// Takes away a file the save made beside the file `name` in `folder`, and only that. One that will not
// go (an I/O error) while it bears a kept copy's name (keptCopyName: `named`) takes a temporary file's
// name, never one that is taken, and is tried again under it: a copy of a save that finished, or of one
// that touched nothing, is never left to be taken for the content of a save that did not finish.
void takeAway(const fs::path& file, bool named, const fs::path& folder, const std::string& name) {
    if (made(FileCall::remove, [&] { return ::unlink(file.c_str()); }) == 0 || errno == ENOENT || !named)
        return;
    for (int tries = 0; tries < 8; ++tries) {
        const fs::path temp = folder / besideName(name, temporarySuffix, randomDigits());
        if (made(FileCall::rename, [&] { return renameWithoutReplacing(file, temp); }) == 0) {
            made(FileCall::remove, [&] { return ::unlink(temp.c_str()); });
            return;
        }
        if (errno != EEXIST) return;
    }
}

// Makes a new file beside the file `name` in `folder`, under a temporary file's name (`temp` receives
// it), and locks it (flock) so that whoever tidies what cut-short writes left takes it only once its
// writer is gone: the lock lasts while a descriptor of it is open. A name another took hold of before the
// lock, or took away meanwhile, is left to them, and another is taken. The descriptor, or -1 with errno.
int newTemporary(const fs::path& folder, const std::string& name, mode_t mode, fs::path& temp) {
    for (int tries = 0;; ++tries) {
        temp = folder / besideName(name, temporarySuffix, randomDigits());
        const int fd = made(FileCall::create, [&] {
            return ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        });
        if (fd < 0 && (errno != EEXIST || tries == 8)) return -1;
        struct stat info {};
        if (fd >= 0 && !((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
                         (::fstat(fd, &info) == 0 && info.st_nlink == 0)))
            return fd;
        if (fd >= 0) ::close(fd);
        if (tries == 8) {
            errno = EEXIST;
            return -1;
        }
    }
}

// How long a save waits for another save of the same file to finish before it gives up.
std::chrono::milliseconds& lockWait() {
    static std::chrono::milliseconds wait{5000};
    return wait;
}

SaveWaitNotice& waitNotice() {
    static SaveWaitNotice notice;
    return notice;
}

// Tells the wait notice that a save waits for another, once, and that the wait ended when it goes.
class Waiting {
public:
    explicit Waiting(const fs::path& target) : target_(target) {}
    ~Waiting() {
        if (told_) told_(target_.string(), false);
    }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
    void begin() {
        if (began_) return;
        began_ = true;
        told_ = waitNotice();
        if (told_) told_(target_.string(), true);
    }

private:
    const fs::path& target_;
    bool began_ = false;
    SaveWaitNotice told_;
};

// A save's hold on the file it writes: an exclusive lock on the open file (flock), which the system
// drops when the process ends however it ends. `fd` is -1 when there is no file to hold; `info` is what
// the held file is. On a file system that keeps no locks the file is held open without one.
struct Hold {
    int fd = -1;
    struct stat info {};
    Hold() = default;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
        if (fd >= 0) ::close(fd);
    }
};

// Takes the hold on the regular file at `target` (not a link), waiting (lockWait) while another save
// holds it. Once the lock is had, the path must still name the file locked: another save may have put
// a new file in its place meanwhile, which is then the one held. No error with `hold.fd` -1 when
// nothing is there; FileError::busy when the other save does not finish in time.
std::error_code takeHold(const fs::path& target, Hold& hold) {
    const auto deadline = std::chrono::steady_clock::now() + lockWait();
    Waiting waiting(target);
    for (;;) {
        // Opened to write where it may be (a file system that emulates these locks with byte-range
        // ones grants an exclusive lock only to a writer), to read otherwise; never waiting on what
        // may be there now.
        int fd = made(FileCall::open, [&] {
            return ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        });
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == ETXTBSY || errno == EROFS))
            fd = made(FileCall::open, [&] {
                return ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
            });
        if (fd < 0) {
            if (errno == ENOENT) return {};
            if (errno == ENXIO) return FileError::notRegular; // a pipe with nobody reading it
            return lastError();
        }
        hold.fd = fd;
        if (made(FileCall::stat, [&] { return ::fstat(fd, &hold.info); }) != 0) return lastError();
        if (!S_ISREG(hold.info.st_mode)) return FileError::notRegular;
        for (;;) {
            if (made(FileCall::lock, [&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) break;
            if (errno == EINTR) continue;
            // A file system that keeps no locks: the save goes on without one.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return {};
            if (errno != EWOULDBLOCK) return lastError();
            waiting.begin();
            if (std::chrono::steady_clock::now() >= deadline) return FileError::busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        struct stat now {};
        if (::lstat(target.c_str(), &now) == 0 && sameFile(now, hold.info)) return {};
        // Another file is there now (or nothing): the hold goes to it.
        ::close(std::exchange(hold.fd, -1));
        hold.info = {};
    }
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
        case FileError::busy:
            return "Another save of this file is still going on: the file is left as it is.";
        case FileError::changed:
            return "The file was changed by another program since it was read: it is left as it is.";
        case FileError::saving:
            return "Another save of this file is still going on: it could not be read; try again once that "
                   "save has finished.";
        case FileError::exists:
            return "Something is already there: it is left as it is.";
        }
        return "Unknown file error.";
    }
};

} // namespace

FileCallFault setFileCallFault(FileCallFault fault) {
    return std::exchange(installedFault(), std::move(fault));
}

std::chrono::milliseconds setSaveLockWait(std::chrono::milliseconds wait) {
    return std::exchange(lockWait(), wait);
}

SaveWaitNotice setSaveWaitNotice(SaveWaitNotice notice) {
    return std::exchange(waitNotice(), std::move(notice));
}

int openForReadingWhole(const std::string& path, std::error_code& error) {
    const fs::path target(path);
    const auto deadline = std::chrono::steady_clock::now() + lockWait();
    Waiting waiting(target);
    for (;;) {
        const int fd = openForReading(path, error);
        if (fd < 0) return -1;
        bool locked = false;
        for (;;) {
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
                locked = true;
                break;
            }
            if (errno == EINTR) continue;
            // A file system that keeps no locks: the file is read as it is.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) break;
            if (errno != EWOULDBLOCK) {
                error = lastError();
                ::close(fd);
                return -1;
            }
            waiting.begin();
            if (std::chrono::steady_clock::now() >= deadline) {
                error = FileError::saving;
                ::close(fd);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!locked) return fd;
        // A save that replaced the file while this one waited put a new one in the path's place: that
        // is the one to read. One moved away is read as it was opened.
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || sameFile(named, opened))
            return fd;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            error = FileError::saving;
            return -1;
        }
    }
}

std::optional<std::string> readWholeFile(const std::string& path, std::error_code& error) {
    const int fd = openForReadingWhole(path, error);
    if (fd < 0) return std::nullopt;
    return readOpened(fd, error);
}

std::string keptCopyName(const std::string& name, const std::string& digits) {
    return besideName(name, savedSuffix, digits);
}

namespace {

// True when `candidate` is the name besideName gives a file made beside the file `name` with `suffix`:
// it ends in one or more digits, and besideName(name, suffix, those digits) is `candidate`.
bool isBesideName(std::string_view candidate, const std::string& name, std::string_view suffix) {
    size_t digits = 0;
    while (digits < candidate.size() && candidate[candidate.size() - 1 - digits] >= '0' &&
           candidate[candidate.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0) return false;
    return candidate == besideName(name, suffix, candidate.substr(candidate.size() - digits));
}

} // namespace

bool isKeptCopyName(std::string_view candidate, const std::string& name) {
    return isBesideName(candidate, name, savedSuffix);
}

void takeAwayAbandonedWrites(const std::string& path) {
    std::error_code ec;
    const fs::path target = linkDestination(path, ec);
    if (ec) return;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    // The folder's entries are looked at as they come, in no order: only the few that match are opened.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view entryName = entry->d_name;
        if (!isBesideName(entryName, name, temporarySuffix)) continue;
        const fs::path leftover = folder / fs::path(entryName);
        // Only a regular file is opened (never waiting, never through a link), and it goes only while its
        // lock can be had (its writer is gone) and the name still names what was locked.
        struct stat there {};
        if (::lstat(leftover.c_str(), &there) != 0 || !S_ISREG(there.st_mode)) continue;
        const Descriptor opened{
            ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
        struct stat info {};
        if (opened.fd >= 0 && ::fstat(opened.fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(opened.fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(leftover.c_str(), &there) == 0 &&
            sameFile(there, info))
            ::unlink(leftover.c_str());
    }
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
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    struct stat existing {};
    const bool existed = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // Read too, for a file rewritten in place from it. One that is to replace a file is the writer's
    // alone until it has that file's mode and access list: nobody reads the new content there who may
    // not read the file. A name another save took meanwhile is left to it.
    // It is locked while the write lives (a second descriptor keeps the lock past the checked close of
    // the first, until the rename), so that whoever tidies what writes cut short left beside a file
    // takes only those whose writer is gone. One that another took hold of before the lock, or took away
    // meanwhile, is left to them, and another name is taken.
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
    // From here until it is done the save holds the file it replaces or rewrites, so that no other save
    // of it runs at the same time: one that is going on is waited for, a while.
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

// Gives the new file `to` what of the owner, group, mode, times and extended attributes of the file
// `from` (`info` what it is) the system lets it have: the owner and group first (root may give both, a
// member of the file's group that one), then the mode, which a change of owner would take the set-id
// bits from, the attributes with the access list last (setting it sets the mode's group bits to its
// mask), and the times. None of them failing stops a move: the content is what must arrive.
void keepWhatMayBeKept(int from, int to, const struct stat& info) {
    if (::fchown(to, info.st_uid, info.st_gid) != 0) (void)::fchown(to, uid_t(-1), info.st_gid);
    (void)::fchmod(to, info.st_mode & 07777);
    if (const std::optional<Attributes> attributes = attributesOf(nullptr, from)) {
        Attributes given = *attributes;
        std::stable_partition(given.begin(), given.end(),
                              [](const auto& a) { return a.first != accessList; });
        for (const auto& [name, value] : given)
            (void)::fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    (void)::futimens(to, times);
}

// True when the two times are the same to the nanosecond.
bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Copies the regular file open as `from` (`info` what it is) whole to a new file beside `to`, synced
// and given what of its attributes may be kept, and puts that at `to` without replacing anything; the
// folder is synced so that the name lasts. `arrived` then receives what was made there. A file written
// meanwhile by a program that takes no lock (its size or times are no longer those it had) is not
// what was copied: FileError::changed. When it fails, nothing it made is left.
std::error_code copyAcross(int from, const struct stat& info, const fs::path& to, struct stat& arrived) {
    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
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
    else if (!code && (after.st_size != info.st_size || !sameTime(after.st_mtim, info.st_mtim) ||
                       !sameTime(after.st_ctim, info.st_ctim)))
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

// Makes at `to` a new symbolic link that leads where a link in `fromFolder` whose content is `points`
// leads: a relative one is made to lead from the absolute path of `fromFolder` (not made lexically
// normal, so that ".." is taken from where that folder really is, as the system takes it). It is made
// beside `to` and put there without replacing anything; the folder is synced so that the name lasts.
// `arrived` then receives what was made there. When it fails, nothing it made is left.
std::error_code linkAcross(fs::path points, const fs::path& fromFolder, const fs::path& to,
                           struct stat& arrived) {
    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    std::error_code code;
    if (points.is_relative()) {
        const fs::path absolute = fs::absolute(fromFolder, code);
        if (code) return code;
        points = absolute / points;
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
    const fs::path fromFolder = from.has_parent_path() ? from.parent_path() : fs::path(".");
    const fs::path toFolder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    fs::path points;
    if (isLink) {
        points = fs::read_symlink(from, error);
        if (error) return false;
    }
    // A relative link leads from its own folder: in another folder, renamed as it is, it would lead
    // elsewhere. It is made anew there instead, as across file systems.
    const bool relinked = isLink && points.is_relative() && !sameFolder(fromFolder, toFolder);
    if (!relinked) {
        if (made(FileCall::rename, [&] { return renameWithoutReplacing(from, to); }) == 0) {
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
    struct stat arrived {};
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
        if (!sameFile(opened, hold.info))
            error = FileError::changed;
        else
            error = copyAcross(source, opened, to, arrived);
        ::close(source);
        if (error) return false;
    }
    // What is here goes only while the path still names what was moved. Another file that a program
    // which takes no lock put there meanwhile stays, and so does the file when it cannot be taken away:
    // what the move made at `to` goes then, and the move fails. One that is gone already has moved.
    struct stat now {};
    if (::lstat(from.c_str(), &now) != 0) {
        if (errno != ENOENT) error = lastError();
    } else if (!sameFile(now, moving)) {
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

std::vector<KeptCopy> keptCopies(const std::string& path) {
    std::error_code ec;
    std::string destination = linkDestination(path, ec);
    if (ec) destination = path;
    const fs::path target(destination);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string fileName = target.filename().string();
    // A save that is writing the file over holds it, and the copy it writes from is its own, not one
    // a save that did not finish left: while a save holds the file, no copy is named. The file is held
    // shared while the folder is read, so that no save begins meanwhile.
    int held = -1;
    if (struct stat info{}; ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        held = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const Descriptor release{held};
    if (held >= 0) {
        betweenOpenAndDecision(target.string());
        int locked = 0;
        do
            locked = ::flock(held, LOCK_SH | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0 && errno == EWOULDBLOCK) return {};
        struct stat opened {
        }, named{};
        if (locked == 0 && ::fstat(held, &opened) == 0 && ::stat(target.c_str(), &named) == 0 &&
            !sameFile(opened, named))
            return {};
    }
    std::vector<std::pair<KeptCopy, timespec>> found;
    // Only the names that match are kept from the folder's entries, however many there are.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) return {};
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        if (!isKeptCopyName(name, fileName)) continue;
        KeptCopy copy;
        copy.path = (folder / fs::path(name)).string();
        struct stat info {};
        if (::lstat(copy.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // Whether it may be read is asked of the system by opening it (never waiting, never through a
        // link), which counts access lists as well as the mode.
        const int fd = ::open(copy.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        copy.readable = fd >= 0;
        if (fd >= 0) ::close(fd);
        copy.made = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        copy.owner = info.st_uid;
        std::vector<char> buffer(16384);
        passwd account{};
        passwd* user = nullptr;
        if (::getpwuid_r(info.st_uid, &account, buffer.data(), buffer.size(), &user) == 0 && user &&
            user->pw_name)
            copy.ownerName = user->pw_name;
        found.emplace_back(std::move(copy), info.st_mtim);
    }
    // Newest first to the nanosecond the file system keeps; copies made at once in name order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.tv_sec != b.second.tv_sec) return a.second.tv_sec > b.second.tv_sec;
        if (a.second.tv_nsec != b.second.tv_nsec) return a.second.tv_nsec > b.second.tv_nsec;
        return a.first.path < b.first.path;
    });
    std::vector<KeptCopy> copies;
    copies.reserve(found.size());
    for (auto& [copy, time] : found)
        copies.push_back(std::move(copy));
    return copies;
}

std::optional<std::string> keptCopyOf(const std::string& path) {
    std::vector<KeptCopy> copies = keptCopies(path);
    if (copies.empty()) return std::nullopt;
    return std::move(copies.front().path);
}

namespace {

// When a copy was made, as a local date and time: "5 March 2024 at 14:07:09".
std::string madeText(std::chrono::system_clock::time_point made) {
    static constexpr const char* months[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(made));
    std::tm local{};
    if (!::localtime_r(&seconds, &local)) return "at an unknown time";
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return std::to_string(local.tm_mday) + " " + months[local.tm_mon % 12] + " " +
           std::to_string(local.tm_year + 1900) + " at " + clock;
}

// One copy in the words: its path quoted, when it was made, and whose it is where it may not be read.
std::string copyText(const KeptCopy& copy, std::string_view open, std::string_view close) {
    std::string text = std::string(open) + copy.path + std::string(close) + " (made " + madeText(copy.made);
    if (!copy.readable)
        text += " by " + (copy.ownerName.empty() ? "user " + std::to_string(copy.owner) : copy.ownerName) +
                "; you cannot read it";
    return text + ")";
}

} // namespace

std::string keptCopiesText(const std::vector<KeptCopy>& copies, std::string_view open,
                           std::string_view close) {
    if (copies.empty()) return {};
    if (copies.size() == 1)
        return "A save that did not finish left the complete content it was writing in " +
               copyText(copies.front(), open, close);
    std::string text = "Saves that did not finish left the complete content they were writing in " +
                       std::to_string(copies.size()) + " files, newest first: ";
    for (size_t i = 0; i < copies.size(); ++i)
        text += (i ? ", " : "") + copyText(copies[i], open, close);
    return text;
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
