#pragma once
// Pipes in files' places, and reads of them that must end in time. A read that waited on a pipe would
// hold the test for ever; a watchdog lets the pipes go once the time is up (each is opened for writing
// and closed again, which ends a wait in an open and then in a read), so that such a read ends, late,
// and the test fails instead of hanging.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace pipes
