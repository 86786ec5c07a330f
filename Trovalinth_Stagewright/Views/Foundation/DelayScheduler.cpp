/*
 * Runs work after a delay given in seconds, through one shared scheduler per process: the timer
 * version starts a single-shot QTimer per token, while the manual version keeps its own clock that
 * only advance moves. Each schedule returns a new token for cancel, and cancelling a token whose
 * work already ran does nothing.
 */
#include "Trovalinth_Stagewright/Views/Foundation/DelayScheduler.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace stagewright {

std::shared_ptr<DelayScheduler>& DelayScheduler::shared() {
    static std::shared_ptr<DelayScheduler> scheduler = std::make_shared<TimerDelayScheduler>();
    return scheduler;
}

DelayScheduler::Token TimerDelayScheduler::schedule(double seconds, std::function<void()> work) {
    const Token token = next_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // Rounds to whole milliseconds and clamps negative delays to zero, e.g. 0.25 s gives 250 ms
    // and -1 s gives 0.
    timer->setInterval(std::max(0, int(std::lround(seconds * 1000))));
    connect(timer, &QTimer::timeout, this, [this, token, timer, work = std::move(work)] {
        // Erased before work runs, so the work may schedule again or cancel its own token
        // harmlessly; deleteLater because the timer is still emitting.
        timers_.erase(token);
        timer->deleteLater();
        work();
    });
    timers_[token] = timer;
    timer->start();
    return token;
}

void TimerDelayScheduler::cancel(Token token) {
    const auto found = timers_.find(token);
    if (found == timers_.end()) return;
    // Deleting the timer also drops its connection, so the work never runs.
    delete found->second;
    timers_.erase(found);
}

DelayScheduler::Token ManualDelayScheduler::schedule(double seconds, std::function<void()> work) {
    const Token token = next_++;
    items_[token] = Item{now_ + std::max(0.0, seconds), std::move(work)};
    return token;
}

void ManualDelayScheduler::cancel(Token token) {
    items_.erase(token);
}

double ManualDelayScheduler::nextDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [token, item] : items_)
        due = std::min(due, item.due);
    return due;
}

void ManualDelayScheduler::advance(double seconds) {
    const double target = now_ + seconds;
    // Items fall due in due order (ties in scheduling order); work may schedule or cancel others.
    for (;;) {
        auto next = items_.end();
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->second.due <= target && (next == items_.end() || it->second.due < next->second.due))
                next = it;
        if (next == items_.end()) break;
        // The clock steps to each item's due time before its work runs, so work scheduling more is
        // timed from there and still runs if due by target.
        now_ = next->second.due;
        std::function<void()> work = std::move(next->second.work);
        items_.erase(next);
        work();
    }
    now_ = target;
}

} // namespace stagewright
