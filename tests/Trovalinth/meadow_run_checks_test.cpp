// The example game's checks of a run's frames, given records of runs that went wrong in one way each:
// each wrong record gives its own failure line (and only that one), and the records of runs that went
// right give none.

#include "meadow/run_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A headless run of 120 frames that went right: the clock advanced 1/60 s a frame, the lift moved from
// the second frame on, a character reported touching the ground and stands on it.
meadow::RunRecord rightRun() {
    // Every row of the table starts from this baseline and changes only the fields its case names.
    meadow::RunRecord run;
    run.asked = 120;
    run.headless = true;
    run.frames = 120;
    run.firstTime = 0;
    // The clock covers the gaps between frames, not the frames themselves: 120 frames have 119
    // gaps, so 119 × 1/60 s ≈ 1.983 s, which is the figure the clock failure lines quote as
    // expected.
    run.lastTime = 119 / 60.0;
    // Frames count from one here; the cases use 0 for an obstacle that never moved or turned.
    run.firstMoved = 2;
    // Only the second entry pairs the ground with a character; the cases below expect pairs such
    // as ground / player or ground / OBJECT_Lift_1.0 not to count.
    run.contacts = {"player / ENEMY_Bee", "ground / ENEMY_Snail_snail1"};
    // One character that is in the scene, with its bottom and the ground both at 20 and a fall
    // speed of 0, as the failure lines of later cases print.
    run.falling = {{"ENEMY_Snail_snail1", true, 20, 20, 0}};
    return run;
}

} // namespace

TEST(MeadowRunChecks, EachWrongRecordGivesItsOwnLine) {
    using Run = meadow::RunRecord;
    // Each row names a case, changes a copy of the right run, and lists the exact failure lines
    // expected in their order; an empty list means the run must pass.
    const struct {
        const char* name;
        std::function<void(Run&)> change;
        std::vector<std::string> failures;
    } cases[] = {
        {"a run that went right", [](Run&) {}, {}},
        {"a frame fewer than asked",
         [](Run& run) {
             run.frames = 119;
             // The last time moves back with the frame count (118 gaps for 119 frames), so only
             // the frame-count line is expected and the clock check still passes.
             run.lastTime = 118 / 60.0;
         },
         {"ran 119 frames of 120"}},
        {"a frame more than asked",
         [](Run& run) {
             run.frames = 121;
             // 121 frames have 120 gaps, so 120/60 keeps the clock right and leaves the count as
             // the only failure.
             run.lastTime = 120 / 60.0;
         },
         {"ran 121 frames of 120"}},
        {"headless, a clock that stood still",
         [](Run& run) { run.lastTime = 0; },
         {"the frames' clock advanced 0.000 s over 120 frames, not 1.983 s (1/60 s a frame)"}},
        {"headless, a clock a frame ahead",
         [](Run& run) { run.lastTime = 120 / 60.0; },
         {"the frames' clock advanced 2.000 s over 120 frames, not 1.983 s (1/60 s a frame)"}},
        {"headless, a clock at 1/30 s a frame",
         [](Run& run) { run.lastTime = 119 / 30.0; },
         {"the frames' clock advanced 3.967 s over 120 frames, not 1.983 s (1/60 s a frame)"}},
        {"headless, a clock that went back",
         [](Run& run) { run.lastTime = -119 / 60.0; },
         {"the frames' clock advanced -1.983 s over 120 frames, not 1.983 s (1/60 s a frame)"}},
        {"headless, frames given no time",
         [](Run& run) {
             run.firstTime.reset();
             // With neither end of the clock known, the advance is reported as 0.000 s, the same
             // line a clock that stood still gives.
             run.lastTime.reset();
         },
         {"the frames' clock advanced 0.000 s over 120 frames, not 1.983 s (1/60 s a frame)"}},
        {"headless, a clock off by a millionth of a second",
         [](Run& run) { *run.lastTime += 1e-6; },
         {"the frames' clock advanced 1.983 s over 120 frames, not 1.983 s (1/60 s a frame)"}},
        {"in a view, a clock that stood still",
         [](Run& run) {
             // Outside a headless run the pace is not checked: this case and the next fail only
             // because the last time is not after the first.
             run.headless = false;
             run.firstTime = 5;
             run.lastTime = 5;
         },
         {"the frames' clock did not advance over 120 frames"}},
        {"in a view, a clock that went back",
         [](Run& run) {
             run.headless = false;
             run.firstTime = 5;
             run.lastTime = 4;
         },
         {"the frames' clock did not advance over 120 frames"}},
        {"in a view, a clock at any pace",
         [](Run& run) {
             run.headless = false;
             run.firstTime = 100;
             // Half a second over 119 gaps is far from 1/60 s a frame, yet no line is expected
             // because the run is not headless.
             run.lastTime = 100.5;
         },
         {}},
        {"nothing moved",
         [](Run& run) { run.firstMoved = 0; },
         {"no obstacle moved or turned in any of the 120 frames"}},
        {"no contact reported",
         [](Run& run) { run.contacts.clear(); },
         {"no contact between a character and the ground reported (0 contacts)"}},
        {"contacts, none between a character and the ground",
         [](Run& run) {
             // Three contacts are reported, but none pairs the ground with a character, so the
             // line carries the count 3.
             run.contacts = {"player / ENEMY_Bee", "ground / player", "ground / OBJECT_Lift_1.0"};
         },
         {"no contact between a character and the ground reported (3 contacts)"}},
        {"a character that left the scene",
         [](Run& run) { run.falling[0].inScene = false; },
         {"character \"ENEMY_Snail_snail1\" left the scene"}},
        {"a character sunk into the ground",
         [](Run& run) { run.falling[0].bottom = 16.5; },
         {"character \"ENEMY_Snail_snail1\" not resting on the ground: bottom at 16.5, ground at 20.0, "
          "falling at 0.0 points/s"}},
        {"a character above the ground",
         [](Run& run) { run.falling[0].bottom = 23.5; },
         {"character \"ENEMY_Snail_snail1\" not resting on the ground: bottom at 23.5, ground at 20.0, "
          "falling at 0.0 points/s"}},
        {"a character still falling",
         [](Run& run) { run.falling[0].fallSpeed = -5; },
         {"character \"ENEMY_Snail_snail1\" not resting on the ground: bottom at 20.0, ground at 20.0, "
          "falling at -5.0 points/s"}},
        {"a character near the ground and nearly still",
         [](Run& run) {
             // Three points below the ground with a fall speed of 4.9 still counts as resting,
             // while a bottom 3.5 off either way (16.5 or 23.5) or a speed of -5 fails; together
             // the cases bound the allowed gap and speed.
             run.falling[0].bottom = 17;
             run.falling[0].fallSpeed = 4.9;
         },
         {}},
        {"no character that falls",
         [](Run& run) { run.falling.clear(); },
         {"no character stands on the ground"}},
        // One frame takes no time: nothing moves in it and the world reports nothing.
        {"one frame",
         [](Run& run) {
             // One frame has no gaps, so the expected clock is 0 × 1/60 s = 0 and a last time of 0
             // passes; no movement or contact is demanded for a single frame.
             run.asked = run.frames = 1;
             run.lastTime = 0;
             run.firstMoved = 0;
             run.contacts.clear();
         },
         {}},
        {"one frame in a view",
         [](Run& run) {
             // First and last time both stay 0 here, which in a view would read as a clock that
             // did not advance, yet a single frame gives no line.
             run.headless = false;
             run.asked = run.frames = 1;
             run.lastTime = 0;
             run.firstMoved = 0;
             run.contacts.clear();
         },
         {}},
        {"two frames and nothing moved",
         [](Run& run) {
             // Two frames are enough for movement to be demanded, unlike one; the clock covers one
             // gap, 1/60 s, so only the movement line is expected.
             run.asked = run.frames = 2;
             run.lastTime = 1 / 60.0;
             run.firstMoved = 0;
         },
         {"no obstacle moved or turned in any of the 2 frames"}},
        {"everything wrong",
         [](Run& run) {
             // With 7 frames the expected clock is 6 × 1/60 = 0.100 s, while the last time stays
             // at 119/60 ≈ 1.983 s from the baseline.
             run.frames = 7;
             run.firstMoved = 0;
             run.contacts.clear();
             run.falling[0].inScene = false;
             // The frog stands correctly, so no "no character stands" line appears even though the
             // snail left the scene.
             run.falling.push_back({"ENEMY_Frog_frog1", true, 20, 20, 0});
         },
         {"ran 7 frames of 120",
          "the frames' clock advanced 1.983 s over 7 frames, not 0.100 s (1/60 s a frame)",
          "character \"ENEMY_Snail_snail1\" left the scene",
          "no obstacle moved or turned in any of the 7 frames",
          "no contact between a character and the ground reported (0 contacts)"}},
    };
    // A fresh right run for each row keeps one case's changes out of the next; SCOPED_TRACE names
    // the row in any failure.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        meadow::RunRecord run = rightRun();
        row.change(run);
        // ElementsAreArray demands the same lines in the same order, with nothing extra. The
        // millionth-of-a-second case thus expects a failure whose two figures both print as 1.983
        // s, so the check is finer than the printed value.
        EXPECT_THAT(meadow::runFailures(run), ::testing::ElementsAreArray(row.failures));
    }
}
