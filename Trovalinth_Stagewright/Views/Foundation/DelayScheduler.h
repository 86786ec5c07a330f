#pragma once
// Work run once after a delay, cancellable: the views' timers go through this, so tests advance a
// manual clock instead of sleeping. The shared scheduler runs on the main thread's event loop; a test
// installs a ManualDelayScheduler in its place.

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace stagewright {

class DelayScheduler {
public:
    using Token = uint64_t;

    virtual ~DelayScheduler() = default;
    // Runs `work` once, `seconds` from now; the token cancels it.
    virtual Token schedule(double seconds, std::function<void()> work) = 0;
    // Cancels a pending work item; an unknown or finished token does nothing.
    virtual void cancel(Token token) = 0;

    // The scheduler views use (a QTimer-based one until replaced).
    static std::shared_ptr<DelayScheduler>& shared();
};

// On the event loop with single-shot timers.
class TimerDelayScheduler : public QObject, public DelayScheduler {
    Q_OBJECT
public:
    Token schedule(double seconds, std::function<void()> work) override;
    void cancel(Token token) override;

private:
    std::map<Token, QObject*> timers_;
    Token next_ = 1;
};

// A clock that moves only when told: advance() runs the items that fall due, in due order.
class ManualDelayScheduler : public DelayScheduler {
public:
    Token schedule(double seconds, std::function<void()> work) override;
    void cancel(Token token) override;

    void advance(double seconds);
    double now() const { return now_; }
    // Work items still waiting, and when the next one is due (infinity: none).
    size_t pendingCount() const { return items_.size(); }
    double nextDue() const;

private:
    struct Item {
        double due;
        std::function<void()> work;
    };
    std::map<Token, Item> items_;
    Token next_ = 1;
    double now_ = 0;
};

} // namespace stagewright
