/*
 * Collects the sentences opening a level produces into the innermost live OpenNotices scope, and
 * turns them into alert text. Constructing a scope makes it current and remembers the outer one;
 * destroying it restores that outer one, so scopes must end in reverse of the order they began.
 * add forwards to the current scope or drops the sentence when there is none. keep stores
 * sentences in arrival order in notices_ and uses slots_ as an open-addressing set of their hashes
 * to drop duplicates.
 */
#include "Trovalinth_Stagewright/Model/OpenNotices.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace stagewright {

namespace {

// The top of the scope chain, shared by every OpenNotices; nullptr means no scope is open and add
// keeps nothing.
OpenNotices*& current() {
    static OpenNotices* scope = nullptr;
    return scope;
}

} // namespace

OpenNotices::OpenNotices() : outer_(current()) {
    current() = this;
}

OpenNotices::~OpenNotices() {
    current() = outer_;
}

void OpenNotices::add(std::string notice) {
    if (OpenNotices* scope = current()) scope->keep(std::move(notice));
}

void OpenNotices::keep(std::string notice) {
    // Grows before inserting so that at most half the slots are used after it: with 8 kept and 16
    // slots, (8 + 1) * 2 = 18 > 16 doubles to 32. The first call, with no slots, makes 16, so the
    // size is always a power of two and the mask works.
    if ((notices_.size() + 1) * 2 > slots_.size()) growSlots();
    const size_t hash = std::hash<std::string>{}(notice);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        ++slotsLookedAt_;
        if (slot.place == 0) {
            notices_.push_back(std::move(notice));
            // place is the size after the push, i.e. the index counted from 1, so 0 can mark an
            // empty slot.
            slot = {hash, notices_.size()};
            return;
        }
        // The stored hash is compared first; the text is compared only when the hashes agree.
        if (slot.hash == hash && notices_[slot.place - 1] == notice) return;
    }
}

void OpenNotices::growSlots() {
    // Stored hashes are reused, and kept sentences are all distinct, so reinsertion only needs the
    // first empty slot.
    std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.place == 0) continue;
        size_t i = slot.hash & mask;
        while (slots_[i].place != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

std::string openNoticesMessage(const std::string& file, const std::vector<std::string>& notices,
                               size_t shown) {
    const size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string message = "Some elements of \"" + name +
                          "\" are shown differently from what the file says. Opening changed nothing in "
                          "the file: what it says of them is saved back as it is unless you edit them.\n";
    const size_t listed = std::min(shown, notices.size());
    for (size_t i = 0; i < listed; ++i)
        message += "\n" + notices[i];
    // With shown 12 and 15 notices, 12 lines are listed, then "and 3 more.".
    if (notices.size() > listed) message += "\nand " + std::to_string(notices.size() - listed) + " more.";
    return message;
}

std::string elementKindName(const std::string& typeName) {
    static const std::pair<const char*, const char*> names[] = {
        {"obstacles", "Obstacle"}, {"character", "Character"},   {"checkpoint", "Checkpoint"},
        {"coin", "Coin"},          {"shield", "Shield"},         {"artifact", "Artifact"},
        {"ground", "Ground"},      {"background", "Background"}, {"levelEnd", "Level end"},
        {"phaseEnd", "Phase end"},
    };
    for (const auto& [type, name] : names)
        if (typeName == type) return name;
    // Any type name not in the table, the empty one included, reads as "Element".
    return "Element";
}

} // namespace stagewright
