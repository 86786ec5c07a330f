#pragma once
// Delayed and repeating work on the main thread (the platform's delayed main-queue work and run-loop
// timers), behind one interface so that tests move time forward instead of waiting for it.

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class Scheduler {
public:
    // Names one scheduled job; 0 names none.
    using Token = uint64_t;

    virtual ~Scheduler() = default;
    // Runs `work` once, `seconds` from now.
    virtual Token after(double seconds, std::function<void()> work) = 0;
    // Runs `work` every `seconds`, the first time `seconds` from now, until the job is cancelled.
    virtual Token every(double seconds, std::function<void()> work) = 0;
    // Forgets the job; a job that already ran, or 0, is ignored. A job may cancel itself while it runs.
    virtual void cancel(Token token) = 0;
};

// The scheduler in use: timers of the application's event loop, unless another one was installed.
Scheduler& scheduler();
// Installs a scheduler (not owned); nullptr goes back to the event loop's.
void installScheduler(Scheduler* scheduler);

// Time that moves only when told to. Installs itself while it lives.
class ManualScheduler : public Scheduler {
public:
    ManualScheduler();
    ~ManualScheduler() override;
    ManualScheduler(const ManualScheduler&) = delete;
    ManualScheduler& operator=(const ManualScheduler&) = delete;

    Token after(double seconds, std::function<void()> work) override;
    Token every(double seconds, std::function<void()> work) override;
    void cancel(Token token) override;

    // Moves time forward by `seconds`, running each job when it falls due, earliest first (jobs due
    // at the same time in the order they were scheduled); jobs scheduled meanwhile run too when they
    // fall due within the step.
    void advance(double seconds);
    double now() const { return now_; }
    // Jobs waiting to run.
    size_t pending() const { return jobs_.size(); }

private:
    struct Job {
        Token token;
        double due;
        double interval; // 0: runs once
        std::function<void()> work;
    };
    std::vector<Job> jobs_;
    double now_ = 0;
    Token next_ = 1;
};

} // namespace platform
