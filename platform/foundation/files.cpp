#include "platform/foundation/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <stdexcept>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in || isDirectory(path)) return std::nullopt;
    // A file larger than the memory to be had cannot be read either.
    try {
        std::string bytes;
        std::error_code error;
        if (const auto size = fs::file_size(path, error); !error) bytes.reserve(size);
        char chunk[1 << 16];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            bytes.append(chunk, static_cast<size_t>(in.gcount()));
        if (in.bad()) return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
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

// Writes what the file `from` holds over the start of the file `target`, cuts the target there and
// syncs it: the target stays the file it was (owner, group, mode, hard links). 0, or why it failed.
int rewriteInPlace(int from, const fs::path& target) {
    struct stat made {};
    if (::fstat(from, &made) != 0) return errno;
    const off_t size = made.st_size;
    const int to = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (to < 0) return errno;
    int code = 0;
    // Room for the new bytes is taken first where the system can: a disk, or a quota of the file's
    // owner, that cannot hold them is found before a byte of the file changes.
    if (size > 0 && ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT))
        code = errno;
    char chunk[1 << 16];
    for (off_t offset = 0; code == 0 && offset < size;) {
        const ssize_t n = ::pread(from, chunk, size_t(std::min<off_t>(sizeof chunk, size - offset)), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            code = n < 0 ? errno : EIO;
            break;
        }
        for (ssize_t done = 0; code == 0 && done < n;) {
            const ssize_t m = ::pwrite(to, chunk + done, size_t(n - done), offset + done);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) {
                code = m < 0 ? errno : EIO;
                break;
            }
            done += m;
        }
        offset += n;
    }
    if (code == 0 && ::ftruncate(to, size) != 0) code = errno;
    if (code == 0 && ::fsync(to) != 0) code = errno;
    if (::close(to) != 0 && code == 0) code = errno;
    return code;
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
        }
        return "Unknown file error.";
    }
};

} // namespace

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
    if (isReadOnlyFile(destination)) return FileError::readOnly;
    return {};
}

bool atomicWrite(const std::string& path, std::string_view bytes, std::error_code* error) {
    return atomicWrite(
        path, [bytes](const PieceWriter& write) { return write(bytes); }, error);
}

bool atomicWrite(const std::string& path, const std::function<bool(const PieceWriter&)>& produce,
                 std::error_code* error) {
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
    // place, but it is not replaced.
    if (const std::error_code refused = refusalToWrite(target.string())) return failed(refused);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    const fs::path temp = folder / ("." + target.filename().string() + ".tmp" + std::to_string(rd()));
    struct stat existing {};
    const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // Read too, for a file rewritten in place from it.
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return failed(std::error_code(errno, std::generic_category()));
    int code = 0;
    // The new file takes the old one's owner and group where the system lets it (root both, a member
    // of the file's group that group). Where it keeps the owner, it replaces the old file; where it
    // cannot, the old file is rewritten in place from it, so that its owner may still write it.
    bool inPlace = false;
    if (replacing) {
        struct stat made {};
        if (::fstat(fd, &made) != 0)
            code = errno;
        else if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
                 ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            inPlace = made.st_uid != existing.st_uid;
        // After the change of owner, which may take the set-id bits away.
        if (code == 0 && !inPlace && ::fchmod(fd, existing.st_mode & 07777) != 0) code = errno;
    }
    const PieceWriter write = [&](std::string_view bytes) {
        size_t written = 0;
        while (code == 0 && written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                code = n < 0 ? errno : EIO;
                break;
            }
            written += static_cast<size_t>(n);
        }
        return code == 0;
    };
    // Content that was not all given leaves the target as it was.
    try {
        if (code == 0 && !produce(write) && code == 0) code = ECANCELED;
    } catch (...) {
        ::close(fd);
        fs::remove(temp, ec);
        throw;
    }
    // The whole content is on the disk before the target is touched: a full disk is found here.
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (code == 0 && inPlace) code = rewriteInPlace(fd, target);
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && !inPlace) {
        fs::rename(temp, target, ec);
        if (ec) code = ec.value();
    }
    if (code != 0 || inPlace) fs::remove(temp, ec);
    if (code != 0) return failed(std::error_code(code, std::generic_category()));
    return true;
}

std::string failureText(const std::error_code& error) {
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
