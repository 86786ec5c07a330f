#pragma once
// The file layer's calls as a test steers them: a fault installed for a while, a save stopped at one of
// its calls, the time a save waits for another, and another save holding a file's lock.

#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace file_calls {

// What a file holds, or "<unreadable>".
inline std::string contentOf(const std::filesystem::path& file) {
    return platform::files::readFile(file.string()).value_or("<unreadable>");
}

// The check of a writer that read no file and must not write over one another made meanwhile.
inline std::error_code stillNothingThere(const std::string& held) {
    std::error_code error;
    if (platform::files::readFile(held, error)) return platform::files::FileError::changed;
    return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
}

// Installs a fault on the file layer's calls for as long as it lives.
class Faults {
public:
    explicit Faults(platform::files::FileCallFault fault)
        : previous_(platform::files::setFileCallFault(std::move(fault))) {}
    ~Faults() { platform::files::setFileCallFault(std::move(previous_)); }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

private:
    platform::files::FileCallFault previous_;
};

// A fault that makes the first chmod of a save fail as it fails for a user who may not give the new file
// the old one's attributes: the save then rewrites the file in place, as it does another user's file.
inline platform::files::FileCallFault rewritesInPlace() {
    auto refused = std::make_shared<std::atomic<bool>>(false);
    return [refused](platform::files::FileCall call) {
        return call == platform::files::FileCall::chmod && !refused->exchange(true) ? EPERM : 0;
    };
}

// Stops the `nth` call of `which` that a thread other than the one that made the Pause makes (the save
// under test, on a thread of its own), before the call is made, until it is let go; every other call is
// made, after `also` has had its say (a fault for the whole run).
class Pause {
public:
    explicit Pause(platform::files::FileCall which, int nth = 1, platform::files::FileCallFault also = {})
        : which_(which), nth_(nth), also_(std::move(also)),
          faults_([this](platform::files::FileCall call) { return steer(call); }) {}
    ~Pause() { letGo(); }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
    // Waits until the save has come to the call (a while at most): false if it never did.
    bool reached() {
        std::unique_lock lock(guard_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return reached_; });
    }
    bool wasReached() {
        const std::lock_guard lock(guard_);
        return reached_;
    }
    bool wasLetGo() {
        const std::lock_guard lock(guard_);
        return let_;
    }
    void letGo() {
        const std::lock_guard lock(guard_);
        let_ = true;
        changed_.notify_all();
    }

private:
    int steer(platform::files::FileCall call) {
        if (call == which_ && std::this_thread::get_id() != owner_) {
            std::unique_lock lock(guard_);
            if (++seen_ == nth_) {
                reached_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return let_; });
            }
        }
        return also_ ? also_(call) : 0;
    }
    const std::thread::id owner_ = std::this_thread::get_id();
    const platform::files::FileCall which_;
    const int nth_;
    const platform::files::FileCallFault also_;
    std::mutex guard_;
    std::condition_variable changed_;
    int seen_ = 0;
    bool reached_ = false;
    bool let_ = false;
    Faults faults_;
};

// Sets how long a save waits for another, for as long as it lives.
class LockWait {
public:
    explicit LockWait(std::chrono::milliseconds wait) : previous_(platform::files::setSaveLockWait(wait)) {}
    ~LockWait() { platform::files::setSaveLockWait(previous_); }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    std::chrono::milliseconds previous_;
};

// Holds an exclusive lock on a file, as a save of it does, until it is let go.
class OtherSave {
public:
    explicit OtherSave(const std::filesystem::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) ADD_FAILURE() << "could not lock " << file;
    }
    ~OtherSave() { letGo(); }
    OtherSave(const OtherSave&) = delete;
    OtherSave& operator=(const OtherSave&) = delete;
    void letGo() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

// Whether a wait notice said that someone waits, for as long as it lives.
class WaitSeen {
public:
    WaitSeen()
        : previous_(platform::files::setSaveWaitNotice([this](const std::string&, bool waiting) {
              const std::lock_guard lock(guard_);
              if (waiting) seen_ = true;
              changed_.notify_all();
          })) {}
    ~WaitSeen() { platform::files::setSaveWaitNotice(std::move(previous_)); }
    WaitSeen(const WaitSeen&) = delete;
    WaitSeen& operator=(const WaitSeen&) = delete;
    // Waits until someone waits or `done` holds (a while at most).
    bool waitOr(const std::atomic<bool>& done) {
        std::unique_lock lock(guard_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return seen_ || done.load(); });
        return seen_;
    }
    bool seen() {
        const std::lock_guard lock(guard_);
        return seen_;
    }
    void wake() {
        const std::lock_guard lock(guard_);
        changed_.notify_all();
    }

private:
    platform::files::SaveWaitNotice previous_;
    std::mutex guard_;
    std::condition_variable changed_;
    bool seen_ = false;
};

// Runs `act` on a thread of its own while `stopped` holds a save (or a move) at one of its calls, until
// `act` waits for that one (the wait notice says so) or ends; then lets it go, and returns once `act` has
// ended: whether it waited.
template <class Act> bool waitedWhileStopped(Pause& stopped, Act act) {
    WaitSeen waits;
    std::atomic<bool> done{false};
    std::thread acting([&] {
        act();
        done = true;
        waits.wake();
    });
    const bool waited = waits.waitOr(done);
    stopped.letGo();
    acting.join();
    return waited;
}

} // namespace file_calls
