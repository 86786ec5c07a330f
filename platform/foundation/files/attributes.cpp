// What a file is besides its bytes: owner, group, mode, extended attributes and times, given to a new
// file that takes its place.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/files/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

namespace detail {

namespace {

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

} // namespace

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

namespace {

// The access control list is kept as this attribute; the mode's group bits are its mask.
constexpr const char* accessList = "system.posix_acl_access";

const std::string* valueOf(const Attributes& attributes, std::string_view name) {
    for (const auto& [n, value] : attributes)
        if (n == name) return &value;
    return nullptr;
}

} // namespace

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

} // namespace detail

} // namespace platform::files
