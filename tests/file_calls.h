#pragma once
// The file layer's calls as a test steers them: a fault installed for a while, the time a save waits for
// another, and another save holding a file's lock.

#include "platform/foundation/filecalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace file_calls {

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

} // namespace file_calls
