// Delayed and repeating work on a clock that the test moves.

#include "platform/foundation/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::ManualScheduler;
using platform::scheduler;

TEST(ManualScheduler, RunsJobsWhenTheyFallDueInTimeOrder) {
    ManualScheduler clock;
    // Constructing a ManualScheduler installs it as the process's scheduler.
    EXPECT_EQ(&scheduler(), &clock) << "installed while it lives";
    std::vector<std::string> ran;
    scheduler().after(0.6, [&] { ran.push_back("late"); });
    scheduler().after(0.2, [&] { ran.push_back("early"); });
    const auto tick = scheduler().every(0.25, [&] { ran.push_back("tick@" + std::to_string(clock.now())); });
    // Jobs due at 0.2, 0.25 and 0.5 run in time order; "late" at 0.6 waits. Each tick sees now()
    // at its own due time, not at the end of the advance.
    clock.advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "tick@0.250000", "tick@0.500000"}));
    ran.clear();
    scheduler().cancel(tick);
    clock.advance(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"late"}));
    // The cancelled repeating job no longer counts as pending.
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(ManualScheduler, JobsScheduleAndCancelFromInsideAJob) {
    ManualScheduler clock;
    int ticks = 0;
    platform::Scheduler::Token repeat = 0;
    // Ten steps of 0.1 s reach a job due at 1 s, and a repeating job can stop itself.
    scheduler().after(0.3, [&] {
        repeat = scheduler().every(0.1, [&] {
            if (++ticks == 5) scheduler().cancel(repeat);
        });
    });
    for (int i = 0; i < 10; ++i)
        clock.advance(0.1);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(clock.pending(), 0u);
    // Token 0 and a token already cancelled are passed to cancel again; the test only expects the
    // calls to pass without failing.
    scheduler().cancel(0);
    scheduler().cancel(repeat);
}

TEST(ManualScheduler, UninstallsItself) {
    platform::Scheduler* before = &scheduler();
    {
        ManualScheduler clock;
        EXPECT_NE(&scheduler(), before);
    }
    // Destroying the clock puts back the scheduler that was installed before it.
    EXPECT_EQ(&scheduler(), before);
}
