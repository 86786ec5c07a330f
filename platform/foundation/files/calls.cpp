// The points where tests step in: the fault on the system calls a save makes, and the calls a test may
// have made between a reader's look, its open and its decision.

#include "platform/foundation/files/shared.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include <unistd.h>

namespace platform::files {

namespace {

// What a test has called at a point of a read (setBetweenLookAndOpen, setBetweenOpenAndDecision), and
// whether anything is: asked on every read, it costs a flag unless a test installed one.
struct ReadHook {
    std::mutex guard;
    BetweenLookAndOpen hook;
    std::atomic<bool> hooked{false};

    BetweenLookAndOpen set(BetweenLookAndOpen replacement) {
        const std::lock_guard lock(guard);
        hooked = bool(replacement);
        return std::exchange(hook, std::move(replacement));
    }
    void operator()(const std::string& path) {
        if (!hooked) return;
        BetweenLookAndOpen called;
        {
            const std::lock_guard lock(guard);
            called = hook;
        }
        if (called) called(path);
    }
};

ReadHook betweenLookAndOpen;
ReadHook betweenOpenAndDecision;

} // namespace

namespace detail {

FileCallFault& installedFault() {
    static FileCallFault fault;
    return fault;
}

int closed(int fd) {
    const FileCallFault& fault = installedFault();
    const int injected = fault ? fault(FileCall::close) : 0;
    const int result = ::close(fd);
    if (injected == 0) return result;
    errno = injected;
    return -1;
}

void calledBetweenLookAndOpen(const std::string& path) {
    betweenLookAndOpen(path);
}

void calledBetweenOpenAndDecision(const std::string& path) {
    betweenOpenAndDecision(path);
}

} // namespace detail

BetweenLookAndOpen setBetweenLookAndOpen(BetweenLookAndOpen hook) {
    return betweenLookAndOpen.set(std::move(hook));
}

BetweenLookAndOpen setBetweenOpenAndDecision(BetweenLookAndOpen hook) {
    return betweenOpenAndDecision.set(std::move(hook));
}

FileCallFault setFileCallFault(FileCallFault fault) {
    return std::exchange(detail::installedFault(), std::move(fault));
}

} // namespace platform::files
