#pragma once
// What opening a level shows otherwise than its file describes, told to the user in words. While an
// OpenNotices lives (on the main thread), each element the scene shows differently from its record
// adds one sentence naming the element and why; whoever opened the level hands them on in one alert.
// Without one, nothing is collected (the diagnostic line is printed either way). Scopes nest: the
// innermost collects.

#include <cstddef>
#include <string>
#include <vector>

namespace stagewright {

class OpenNotices {
public:
    OpenNotices();
    ~OpenNotices();
    OpenNotices(const OpenNotices&) = delete;
    OpenNotices& operator=(const OpenNotices&) = delete;

    // Adds a sentence to the open scope; the same sentence twice is kept once. Takes about the same
    // time however many sentences the scope holds.
    static void add(std::string notice);

    // The sentences in the order they came.
    const std::vector<std::string>& notices() const { return notices_; }

    // The slots the look-ups of every sentence added so far have looked at, for tests: a few a sentence
    // however many are kept, so it grows with the sentences added, not with their square.
    size_t slotsLookedAt() const { return slotsLookedAt_; }

private:
    // Keeps the sentence unless it has it already.
    void keep(std::string notice);
    // Doubles the slots (16 at first), each kept sentence moved to its place in them.
    void growSlots();

    std::vector<std::string> notices_;
    // A hashed set of the sentences kept: a slot holds a sentence's hash and its place in notices_
    // counted from 1 (0 for an empty slot). A sentence's slot is the first empty one or its own from
    // its hash on (open addressing); at most half of the slots are used, so a look-up ends soon.
    struct Slot {
        size_t hash = 0;
        size_t place = 0;
    };
    std::vector<Slot> slots_;
    size_t slotsLookedAt_ = 0;
    OpenNotices* outer_ = nullptr;
};

// The alert text for the notices of one opened file: a line naming the file, then one sentence a line,
// at most `shown` of them, and "and N more." for the rest.
std::string openNoticesMessage(const std::string& file, const std::vector<std::string>& notices,
                               size_t shown = 12);

// The kind of an element as a user reads it: "Obstacle", "Coin", ... ("Element" when it has none).
std::string elementKindName(const std::string& typeName);

} // namespace stagewright
