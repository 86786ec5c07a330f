// Plain reads: looks at what a path names, the one open every reader makes, and whole-file reads.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/files/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

using namespace detail;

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
    std::error_code refused;
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            refused = std::error_code(EISDIR, std::generic_category());
        else if (!S_ISREG(info.st_mode))
            refused = FileError::notRegular;
        else if (isPlaceholder(info))
            refused = FileError::saving;
    }
    calledBetweenLookAndOpen(path);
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
        // A first save's placeholder that only its owner may open is one too.
        if (struct stat info{};
            error == std::errc::permission_denied && ::stat(path.c_str(), &info) == 0 && isPlaceholder(info))
            error = FileError::saving;
        return -1;
    }
    calledBetweenOpenAndDecision(path);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        error = {errno, std::generic_category()};
    else if (S_ISDIR(info.st_mode))
        error = {EISDIR, std::generic_category()};
    else if (!S_ISREG(info.st_mode))
        error = make_error_code(FileError::notRegular);
    else if (isPlaceholder(info))
        error = FileError::saving;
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

std::optional<std::string> readWholeFile(const std::string& path, std::error_code& error) {
    const int fd = openForReadingWhole(path, error);
    if (fd < 0) return std::nullopt;
    return readOpened(fd, error);
}

} // namespace platform::files
