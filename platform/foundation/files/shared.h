#pragma once
// What the parts of the file layer share, and nothing outside it includes. The rule they all keep is
// written at the head of platform/foundation/files.h.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <cerrno>
#include <climits>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::files::detail {

// --- test points (calls.cpp)

// The fault a test installed on the system calls (empty: none).
FileCallFault& installedFault();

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
int closed(int fd);

// What a test installed to be called between a reader's look and its open, and between the open and the
// decision on what was opened (setBetweenLookAndOpen, setBetweenOpenAndDecision); a flag's cost otherwise.
void calledBetweenLookAndOpen(const std::string& path);
void calledBetweenOpenAndDecision(const std::string& path);

// --- small shared pieces

inline std::error_code lastError() {
    return {errno, std::generic_category()};
}

// True when the two are one file (or one link): the same device and inode.
inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the two times are the same to the nanosecond.
inline bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when the two looks saw one file with one content: the same file, size and change times. A program
// that writes a file without a lock changes its size or its times (a rewrite of the same size, the times).
inline bool sameContent(const struct stat& a, const struct stat& b) {
    return sameFile(a, b) && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
}

// The folder a path's file is in ("." for a bare name).
inline std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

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

// The links a chain may pass through, as many as the system follows in a path.
constexpr int maxLinks = 40;

// --- attributes (attributes.cpp)

// A file's extended attributes (its access control list among them), names with their values.
using Attributes = std::vector<std::pair<std::string, std::string>>;
// The attributes of the file at `path` (a link is not followed), or of the open file `fd` when `path` is
// null. Nothing when they cannot all be read; none on a file system that has none.
std::optional<Attributes> attributesOf(const char* path, int fd);
// Gives the new file `fd` the mode and every extended attribute of the file at `old`; true when it has
// them all, as asked back.
bool giveAttributes(int fd, const std::filesystem::path& old, mode_t mode);
// Gives the new file `to` what of the owner, group, mode, times and extended attributes of the file
// `from` (`info` what it is) the system lets it have. None of them failing is an error.
void keepWhatMayBeKept(int from, int to, const struct stat& info);

// --- names (names.cpp)

constexpr std::string_view savedSuffix = ".saved";
constexpr std::string_view temporarySuffix = ".tmp";
// The name of a file made beside the file `name` (keptCopyName says exactly how).
std::string besideName(const std::string& name, std::string_view suffix, std::string_view digits);
// True when `candidate` is besideName(name, suffix, the digits it ends in).
bool isBesideName(std::string_view candidate, const std::string& name, std::string_view suffix);
// Digits that tell a file made beside another from the others made there.
std::string randomDigits();
// Makes a new file beside the file `name` in `folder` under a temporary file's name (`temp` receives
// it), locked (flock) for as long as a descriptor of it is open. The descriptor, or -1 with errno.
int newTemporary(const std::filesystem::path& folder, const std::string& name, mode_t mode,
                 std::filesystem::path& temp);
// Takes away a file the caller made beside the file `name` in `folder`, and only that; one that bears a
// kept copy's name (`named`) and will not go is renamed to a temporary file's name first.
void takeAway(const std::filesystem::path& file, bool named, const std::filesystem::path& folder,
              const std::string& name);
// Syncs the folder, so that the names made in it last past a stop of the machine.
std::error_code syncFolder(const std::filesystem::path& folder);
// Tells the sweep (takeAwayAbandonedWritesOnce) that a write in `folder` left something of its own
// behind, so that the next save there reads the folder again.
void leftSomethingIn(const std::filesystem::path& folder);

// --- the first write (first_saves.cpp)

// What renameWithoutReplacing does with the old name where it can only link the new one and the old one
// will not go.
enum class OldName {
    mayStay, // a temporary file's name: left as a second name of the file, for the sweep
    mustGo,  // a name somebody uses (a move): the new name goes again, and the rename fails
};
// Renames `from` to `to` unless something is there already (then EEXIST): what is there stays.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                           OldName old = OldName::mayStay);
// True for the name a first save made where it can neither rename without replacing nor link: an empty
// regular file with no permission to read, execute or write for anyone but its owner's write.
bool isPlaceholder(const struct stat& info);

// --- holds (holds.cpp)

// How long a save waits for another save of the same file to finish before it gives up.
std::chrono::milliseconds& lockWait();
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
// holds it; once the lock is had, the path must still name the file locked. No error with `hold.fd` -1
// when nothing is there; FileError::busy when the other save does not finish in time.
std::error_code takeHold(const std::filesystem::path& target, Hold& hold);

// --- the atomic write (write.cpp)

// Copies the bytes from `begin` to `end` of the file `from` to the same place in the file `to`.
std::error_code copyRange(int from, int to, off_t begin, off_t end);

} // namespace platform::files::detail
