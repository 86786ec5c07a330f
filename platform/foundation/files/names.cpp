// The names of what a write makes beside a file (temporaries and kept copies), making and taking away
// those files, syncing the folder that holds them, and the sweep of what cut-short writes left.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/files/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

using namespace detail;

namespace detail {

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

namespace {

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

} // namespace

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

std::string randomDigits() {
    std::random_device device;
    return std::to_string(device());
}

// Takes away a file the save made beside the file `name` in `folder`, and only that. One that will not
// go (an I/O error) while it bears a kept copy's name (keptCopyName: `named`) takes a temporary file's
// name, never one that is taken, and is tried again under it: a copy of a save that finished, or of one
// that touched nothing, is never left to be taken for the content of a save that did not finish.
void takeAway(const fs::path& file, bool named, const fs::path& folder, const std::string& name) {
    if (made(FileCall::remove, [&] { return ::unlink(file.c_str()); }) == 0 || errno == ENOENT) return;
    // Whatever stays is the sweep's at the next save in the folder.
    leftSomethingIn(folder);
    if (!named) return;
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

} // namespace detail

std::string keptCopyName(const std::string& name, const std::string& digits) {
    return besideName(name, savedSuffix, digits);
}

bool isKeptCopyName(std::string_view candidate, const std::string& name) {
    return isBesideName(candidate, name, savedSuffix);
}

void takeAwayAbandonedWrites(const std::string& path) {
    std::error_code ec;
    const fs::path target = linkDestination(path, ec);
    if (ec) return;
    const fs::path folder = folderOf(target);
    const std::string name = target.filename().string();
    // The folder's entries are looked at as they come, in no order: only the few that match are opened.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) return;
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view entryName = entry->d_name;
        const bool temporary = isBesideName(entryName, name, temporarySuffix);
        if (!temporary && !isBesideName(entryName, name, savedSuffix)) continue;
        const fs::path leftover = folder / fs::path(entryName);
        // Only a regular file is opened (never waiting, never through a link): a temporary, or a
        // placeholder that a save killed while it named its kept copy left (which only its owner may open,
        // to write). It goes only while its lock can be had (its writer is gone) and the name still names
        // what was locked.
        struct stat there {};
        if (::lstat(leftover.c_str(), &there) != 0 || !S_ISREG(there.st_mode)) continue;
        if (!temporary && !isPlaceholder(there)) continue;
        const Descriptor opened{::open(leftover.c_str(), (temporary ? O_RDONLY : O_WRONLY) | O_CLOEXEC |
                                                             O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
        struct stat info {};
        if (opened.fd < 0 || ::fstat(opened.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            (!temporary && !isPlaceholder(info)) || ::flock(opened.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        calledBetweenOpenAndDecision(leftover.string());
        // The last look, under the hold.
        if (::lstat(leftover.c_str(), &there) == 0 && sameFile(there, info)) ::unlink(leftover.c_str());
    }
}

namespace {

// The files whose leftovers were taken away in this run, by the path a save named them with (another
// spelling of one file only has its folder read once more).
struct Tidied {
    std::mutex guard;
    std::set<std::string> files;
};

Tidied& tidied() {
    static Tidied done;
    return done;
}

} // namespace

void detail::leftSomethingIn(const fs::path& folder) {
    const std::lock_guard lock(tidied().guard);
    std::erase_if(tidied().files, [&](const std::string& file) { return folderOf(file) == folder; });
}

void takeAwayAbandonedWritesOnce(const std::string& path) {
    std::error_code ec;
    const fs::path target = linkDestination(path, ec);
    if (ec) return;
    {
        const std::lock_guard lock(tidied().guard);
        if (!tidied().files.insert(target.string()).second) return;
    }
    takeAwayAbandonedWrites(target.string());
}

void forgetTidiedFiles() {
    const std::lock_guard lock(tidied().guard);
    tidied().files.clear();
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
