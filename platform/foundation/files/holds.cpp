// Holds: the lock a save takes on the file it writes, and the shared one a reader of a whole file takes.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/files/shared.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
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

std::chrono::milliseconds& detail::lockWait() {
    static std::chrono::milliseconds wait{5000};
    return wait;
}

namespace {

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

} // namespace

// Takes the hold on the regular file at `target` (not a link), waiting (lockWait) while another save
// holds it. Once the lock is had, the path must still name the file locked: another save may have put
// a new file in its place meanwhile, which is then the one held. No error with `hold.fd` -1 when
// nothing is there; FileError::busy when the other save does not finish in time.
std::error_code detail::takeHold(const fs::path& target, Hold& hold) {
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
            const std::error_code refused = lastError();
            // A first save's placeholder that only its owner may open: waited for as that save is.
            if (struct stat there{};
                (refused == std::errc::permission_denied || refused == std::errc::operation_not_permitted) &&
                ::lstat(target.c_str(), &there) == 0 && isPlaceholder(there)) {
                waiting.begin();
                if (std::chrono::steady_clock::now() >= deadline) return FileError::busy;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            return refused;
        }
        hold.fd = fd;
        if (made(FileCall::stat, [&] { return ::fstat(fd, &hold.info); }) != 0) return lastError();
        if (!S_ISREG(hold.info.st_mode)) return FileError::notRegular;
        bool locked = true;
        for (;;) {
            if (made(FileCall::lock, [&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) break;
            if (errno == EINTR) continue;
            // A file system that keeps no locks: the save goes on without one.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) {
                locked = false;
                break;
            }
            if (errno != EWOULDBLOCK) return lastError();
            waiting.begin();
            if (std::chrono::steady_clock::now() >= deadline) return FileError::busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const bool placeholder = isPlaceholder(hold.info);
        if (!locked && !placeholder) return {};
        struct stat now {};
        const bool named = ::lstat(target.c_str(), &now) == 0 && sameFile(now, hold.info);
        if (named && !placeholder) return {};
        // A first save's placeholder, held now: the save that made it is gone, or has not held it yet and
        // gives up when it finds it gone. Its holder takes it away, and nothing is there.
        if (named) ::unlink(target.c_str());
        // Another file is there now (or nothing): the hold goes to it.
        ::close(std::exchange(hold.fd, -1));
        hold.info = {};
        if (named) return {};
    }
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
        // A first save's placeholder is waited for as a save is.
        if (fd < 0 && error == FileError::saving && std::chrono::steady_clock::now() < deadline) {
            waiting.begin();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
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

} // namespace platform::files
