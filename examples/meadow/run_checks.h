#pragma once
// The checks of the example game's frames, over what the game noted of them: a record of the run rather
// than the scene itself, so that the checks can be given any record, a wrong one as well as the one a
// run made.

#include "platform/foundation/numbertext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace meadow {

// A character that falls (its body is affected by gravity), as it was after the frames.
struct FallingCharacter {
    std::string name;
    bool inScene = true;  // it still had a parent
    double bottom = 0;    // its bottom edge
    double ground = 0;    // the ground's top edge at its place
    double fallSpeed = 0; // its vertical speed, in points a second
};

// What the game noted of a run's frames.
struct RunRecord {
    int asked = 0;                             // the frames the run was to take
    bool headless = false;                     // without a window, where the clock advances 1/60 s a frame
    int frames = 0;                            // the frames that ran
    std::optional<double> firstTime, lastTime; // the clock time the first and the last frame were given
    int firstMoved = 0; // the first frame at whose end an obstacle stood or turned otherwise (0: none)
    std::vector<std::string> contacts;     // "nameA / nameB", in the order they began
    std::vector<FallingCharacter> falling; // every character that falls
};

// A clock time in seconds, to the millisecond.
inline std::string seconds(double time) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f s", time);
    return buffer;
}

inline bool near(double a, double b, double tolerance = 0.01) {
    return std::abs(a - b) <= tolerance;
}

// What is wrong with the run, a line for each failed check, in the order they are made; none for a run
// that passed. As many frames ran as were asked for, their clock advanced (headless, by 1/60 s a frame),
// the characters that fall stand on the ground (not sunk into it, not falling through it, still), and when
// time passed between the frames (two or more of them), an obstacle moved or turned in them and the world
// reported contacts between the characters and the ground. One frame alone takes no time: nothing moves
// in it and the world does not step.
inline std::vector<std::string> runFailures(const RunRecord& run) {
    std::vector<std::string> failures;
    const auto expect = [&](bool ok, const std::string& what) {
        if (!ok) failures.push_back(what);
    };
    expect(run.frames == run.asked,
           "ran " + std::to_string(run.frames) + " frames of " + std::to_string(run.asked));
    const double advanced = run.firstTime && run.lastTime ? *run.lastTime - *run.firstTime : 0;
    const std::string over = " over " + std::to_string(run.frames) + " frames";
    if (run.headless) {
        const double expected = (run.frames - 1) / 60.0;
        expect(near(advanced, expected, 1e-9), "the frames' clock advanced " + seconds(advanced) + over +
                                                   ", not " + seconds(expected) + " (1/60 s a frame)");
    } else if (run.frames > 1) {
        expect(advanced > 0, "the frames' clock did not advance" + over);
    }
    for (const FallingCharacter& character : run.falling) {
        const std::string what = "character \"" + character.name + "\"";
        expect(character.inScene, what + " left the scene");
        expect(near(character.bottom, character.ground, 3) && std::abs(character.fallSpeed) < 5,
               what + " not resting on the ground: bottom at " + platform::numberText(character.bottom) +
                   ", ground at " + platform::numberText(character.ground) + ", falling at " +
                   platform::numberText(character.fallSpeed) + " points/s");
    }
    expect(!run.falling.empty(), "no character stands on the ground");
    if (run.frames < 2) return failures;
    // The actions ran: an obstacle (the lift) moved or turned in some frame.
    expect(run.firstMoved > 0,
           "no obstacle moved or turned in any of the " + std::to_string(run.frames) + " frames");
    const bool groundContact =
        std::any_of(run.contacts.begin(), run.contacts.end(), [](const std::string& c) {
            return c.find("ground") != std::string::npos && c.find("ENEMY_") != std::string::npos;
        });
    expect(groundContact, "no contact between a character and the ground reported (" +
                              std::to_string(run.contacts.size()) + " contacts)");
    return failures;
}

} // namespace meadow
