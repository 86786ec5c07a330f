// Delayed and repeating work: on the event loop's timers, or on a clock that tests move.

#include "platform/foundation/scheduler.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace platform {

namespace {

// Each job owns a QTimer stored under its token, and removing that entry is what forgets the job.
class EventLoopScheduler final : public Scheduler {
public:
    Token after(double seconds, std::function<void()> work) override {
        return start(seconds, std::move(work), true);
    }
    Token every(double seconds, std::function<void()> work) override {
        return start(seconds, std::move(work), false);
    }
    // Tokens start at 1 and finished one-shot jobs are erased, so 0, unknown and spent tokens all
    // return here.
    void cancel(Token token) override {
        auto found = timers_.find(token);
        if (found == timers_.end()) return;
        found->second->stop();
        // The timer may be the one whose signal is being delivered: let the event loop delete it.
        found->second.release()->deleteLater();
        timers_.erase(found);
    }

private:
    Token start(double seconds, std::function<void()> work, bool once) {
        const Token token = next_++;
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(once);
        QObject::connect(timer.get(), &QTimer::timeout, [this, token, once, work = std::move(work)] {
            // The work is copied first so that it still runs from a local once cancel has taken
            // the timer out of timers_.
            const std::function<void()> run = work;
            if (once) cancel(token);
            run();
        });
        // A negative delay is treated as zero, and milliseconds are rounded; for example, 0.0015 s
        // becomes 2 ms.
        timer->start(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000)));
        timers_.emplace(token, std::move(timer));
        return token;
    }

    std::map<Token, std::unique_ptr<QTimer>> timers_;
    Token next_ = 1;
};

// A null pointer here means the event-loop scheduler is in use.
Scheduler*& installed() {
    static Scheduler* current = nullptr;
    return current;
}

} // namespace

Scheduler& scheduler() {
    if (Scheduler* current = installed()) return *current;
    // The event-loop scheduler is built lazily, on the first call made while nothing is installed.
    static EventLoopScheduler eventLoop;
    return eventLoop;
}

void installScheduler(Scheduler* scheduler) {
    installed() = scheduler;
}

ManualScheduler::ManualScheduler() {
    installScheduler(this);
}

ManualScheduler::~ManualScheduler() {
    // Only a scheduler that is still installed is cleared, so one installed later is left alone.
    if (installed() == this) installScheduler(nullptr);
}

Scheduler::Token ManualScheduler::after(double seconds, std::function<void()> work) {
    // An interval of 0 marks a one-shot job, and a negative delay makes it due now.
    jobs_.push_back({next_, now_ + std::max(0.0, seconds), 0, std::move(work)});
    return next_++;
}

Scheduler::Token ManualScheduler::every(double seconds, std::function<void()> work) {
    // The floor keeps a zero or negative period from being read as a one-shot job.
    const double interval = std::max(seconds, 1e-9);
    jobs_.push_back({next_, now_ + interval, interval, std::move(work)});
    return next_++;
}

void ManualScheduler::cancel(Token token) {
    std::erase_if(jobs_, [&](const Job& job) { return job.token == token; });
}

void ManualScheduler::advance(double seconds) {
    // Small tolerance, so that ten steps of 0.1 s reach a job due at 1 s.
    const double until = now_ + seconds + 1e-9;
    for (;;) {
        // The earliest due job is chosen, and a tie goes to the lower token, which is the one
        // scheduled first. The search is repeated on each pass because a job may add or cancel
        // jobs.
        auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.token < b.token;
        });
        if (next == jobs_.end() || next->due > until) break;
        now_ = std::max(now_, next->due);
        // The work is copied before its entry is moved or erased, because work() may change jobs_
        // and invalidate next.
        const std::function<void()> work = next->work;
        if (next->interval > 0)
            next->due += next->interval;
        else
            jobs_.erase(next);
        work();
    }
    // The clock ends at the requested time without the tolerance. For example, after ten steps of
    // 0.1 s, now is about 1 even though floating error left it just short.
    now_ = std::max(now_, until - 1e-9);
}

} // namespace platform
