/*
 * Routes diagnostic lines to a replaceable sink, guarded by a mutex, or to standard output when
 * the sink is empty. CapturedOutput installs a collecting sink and restores the previous one when
 * destroyed.
 */
#include "platform/foundation/output.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
PrintSink& currentSink() {
    static PrintSink sink;
    return sink;
}
} // namespace

void printLine(std::string_view line) {
    // The sink is copied under the lock and called outside it, so a sink can print or swap sinks
    // without deadlocking.
    PrintSink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

PrintSink setPrintSink(PrintSink sink) {
    std::lock_guard lock(sinkMutex());
    PrintSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

CapturedOutput::CapturedOutput() {
    previous_ = setPrintSink([this](std::string_view line) { lines_.emplace_back(line); });
}

CapturedOutput::~CapturedOutput() {
    setPrintSink(std::move(previous_));
}

} // namespace platform
