// The complete copies that rewrites in place left beside a file, and the words that name them.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/files/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::files {

using namespace detail;

std::vector<KeptCopy> keptCopies(const std::string& path) {
    std::error_code ec;
    std::string destination = linkDestination(path, ec);
    if (ec) destination = path;
    const fs::path target(destination);
    const fs::path folder = folderOf(target);
    const std::string fileName = target.filename().string();
    // A save that is writing the file over holds it, and the copy it writes from is its own, not one
    // a save that did not finish left: while a save holds the file, no copy is named. The file is held
    // shared while the folder is read, so that no save begins meanwhile.
    // A first save's placeholder there is a save going on too.
    int held = -1;
    if (struct stat info{}; ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        if (isPlaceholder(info)) return {};
        held = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    const Descriptor release{held};
    if (held >= 0) {
        calledBetweenOpenAndDecision(target.string());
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
        // A placeholder that a save killed while it named its copy left holds nothing: it is no copy.
        if (::lstat(copy.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || isPlaceholder(info)) continue;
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

} // namespace platform::files
