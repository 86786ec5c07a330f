#pragma once
// Pipes in files' places (there before a read, or put there as it opens), and reads of them that must end
// in time. A read that waited on a pipe would
// hold the test for ever; a watchdog lets the pipes go once the time is up (each is opened for writing
// and closed again, which ends a wait in an open and then in a read), so that such a read ends, late,
// and the test fails instead of hanging.

#include "platform/foundation/filecalls.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace pipes {

// A pipe (a FIFO) at `path`.
inline bool make(const std::string& path) {
    return ::mkfifo(path.c_str(), 0666) == 0;
}

// Lets go of a reader waiting on the pipe: one waiting in its open for a writer gets one, and then the
// end of the data once that writer is gone. Nothing happens when nobody is reading it.
inline void release(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

// Whether `work` (run on this thread) ended within `limit`. Past the limit the pipes are let go, again
// and again, until it ends.
inline bool endsWithin(std::chrono::milliseconds limit, const std::vector<std::string>& pipes,
                       const std::function<void()>& work) {
    std::mutex guard;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(guard);
        if (ended.wait_for(lock, limit, [&] { return done; })) return;
        while (!done) {
            lock.unlock();
            for (const std::string& pipe : pipes)
                release(pipe);
            lock.lock();
            ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
        }
    });
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto took = std::chrono::steady_clock::now() - start;
    {
        const std::lock_guard lock(guard);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    return took < limit;
}

// The time a read that does not wait is given: far longer than any of them takes under the sanitizers.
inline constexpr std::chrono::milliseconds readLimit{5000};

// Whether the user running the test may make what `make` makes (a pipe, a device node) here: made at
// `probe` and removed again. Asked before a test that puts it in a file's place, which skips only what
// the machine truly cannot make; a swap not made after that is a failure of the code under test.
inline bool canMake(const std::function<bool(const std::string&)>& make, const std::string& probe) {
    if (!make(probe)) return false;
    ::unlink(probe.c_str());
    return true;
}

// For as long as it lives: at the first look a reader takes at `path` (once refusalToRead has looked,
// before the file is opened; platform/foundation/filecalls.h) the regular file there makes way for what
// `put` puts there (a pipe, a device node), which only what is opened then can tell.
class SwapAtTheLook {
public:
    SwapAtTheLook(std::string path, std::function<bool(const std::string&)> put,
                  std::string content = "level")
        : path_(std::move(path)), put_(std::move(put)), content_(std::move(content)),
          previous_(platform::files::setBetweenLookAndOpen([this](const std::string& looked) {
              if (looked != path_ || looks_++ != 0) return;
              ::unlink(path_.c_str());
              swapped_ = put_(path_);
          })) {
        reset();
    }
    ~SwapAtTheLook() { platform::files::setBetweenLookAndOpen(std::move(previous_)); }
    SwapAtTheLook(const SwapAtTheLook&) = delete;
    SwapAtTheLook& operator=(const SwapAtTheLook&) = delete;
    // A regular file at the path again, not yet looked at.
    void reset() {
        ::unlink(path_.c_str());
        writeFile();
        looks_ = 0;
        swapped_ = false;
    }
    // Whether the swap was made.
    bool put() const { return swapped_; }

private:
    void writeFile() const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        for (size_t done = 0; done < content_.size();) {
            const ssize_t n = ::write(fd, content_.data() + done, content_.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::close(fd);
    }

    std::string path_;
    std::function<bool(const std::string&)> put_;
    std::string content_;
    std::atomic<int> looks_{0};
    std::atomic<bool> swapped_{false};
    platform::files::BetweenLookAndOpen previous_;
};

// What a settings lock, a reader or a writer must never wait on, each as `make` puts it at a path: a pipe,
// a folder an hour old (what takes a folder for a lock left behind tries to remove it), the null device's
// node (mknod, which needs the right to make device nodes; /dev/zero, read as a lock file is, would grow
// the reader for ever) and a link to the null device. `kind` is how the editor names it.
struct NotAFile {
    const char* name;
    const char* kind;
    std::function<bool(const std::string& path)> make;
};

inline std::vector<NotAFile> notAFileKinds() {
    return {
        {"a pipe", "a pipe", [](const std::string& path) { return make(path); }},
        {"a folder an hour old", "a folder",
         [](const std::string& path) {
             std::error_code error;
             std::filesystem::create_directory(path, error);
             std::filesystem::last_write_time(
                 path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), error);
             return !error;
         }},
        {"a device node", "a device",
         [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }},
        {"a link to a device", "a link to a device",
         [](const std::string& path) { return ::symlink("/dev/null", path.c_str()) == 0; }},
    };
}

} // namespace pipes
