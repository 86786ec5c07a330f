// The sentences an open collects (OpenNotices): each kept once, in the order it first came; the
// innermost of nested scopes collects; without a scope nothing is kept. Many sentences are kept as
// readily as a few: each is looked up in a few steps however many are kept.

#include "Trovalinth_Stagewright/Model/OpenNotices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace stagewright;

using Notices = std::vector<std::string>;

TEST(OpenNotices, TheSameSentenceTwiceIsKeptOnceInTheOrderItFirstCame) {
    const OpenNotices notices;
    OpenNotices::add("Coin \"Coin\" at (40.0, 0.0): its repeat count 1000000000 asks for too much.");
    OpenNotices::add("Obstacle \"Crate\" at (0.0, 0.0): no definition.");
    OpenNotices::add("Coin \"Coin\" at (40.0, 0.0): its repeat count 1000000000 asks for too much.");
    OpenNotices::add("A.");
    OpenNotices::add("Obstacle \"Crate\" at (0.0, 0.0): no definition.");
    OpenNotices::add("");
    OpenNotices::add("");
    EXPECT_EQ(notices.notices(),
              (Notices{"Coin \"Coin\" at (40.0, 0.0): its repeat count 1000000000 asks for too much.",
                       "Obstacle \"Crate\" at (0.0, 0.0): no definition.", "A.", ""}));
}

TEST(OpenNotices, TheInnermostScopeCollects) {
    const OpenNotices outer;
    OpenNotices::add("one");
    {
        const OpenNotices inner;
        // What the outer scope has is not the inner one's: it keeps "one" too.
        OpenNotices::add("two");
        OpenNotices::add("one");
        OpenNotices::add("two");
        EXPECT_EQ(inner.notices(), (Notices{"two", "one"}));
        EXPECT_EQ(outer.notices(), Notices{"one"});
    }
    // The inner scope gone, the outer one collects again.
    OpenNotices::add("three");
    OpenNotices::add("one");
    EXPECT_EQ(outer.notices(), (Notices{"one", "three"}));
}

TEST(OpenNotices, NothingIsKeptWithoutAScope) {
    OpenNotices::add("before");
    {
        const OpenNotices notices;
        EXPECT_TRUE(notices.notices().empty());
        OpenNotices::add("during");
        EXPECT_EQ(notices.notices(), Notices{"during"});
    }
    OpenNotices::add("after");
    const OpenNotices later;
    EXPECT_TRUE(later.notices().empty());
}

// ... and each sentence added is looked up among those kept in a few steps, however many there are:
// a look-up that went through the sentences kept would take 20,000 sentences 200 million steps.
TEST(OpenNotices, ManySentencesAreEachKeptOnceInOrder) {
    const OpenNotices notices;
    constexpr int count = 20000;
    Notices expected;
    size_t added = 0;
    for (int i = 0; i < count; ++i) {
        expected.push_back("Coin \"Coin\" at (" + std::to_string(i * 40) + ".0, 0.0).");
        OpenNotices::add(expected.back());
        // Every tenth sentence comes again at once, and an early one every so often.
        if (i % 10 == 0) OpenNotices::add(expected.back());
        if (i % 1000 == 999) OpenNotices::add(expected[static_cast<size_t>(i / 2)]);
        added += 1 + (i % 10 == 0) + (i % 1000 == 999);
    }
    EXPECT_EQ(notices.notices(), expected);
    EXPECT_GE(notices.slotsLookedAt(), added) << "every sentence added is looked up";
    EXPECT_LE(notices.slotsLookedAt(), 4 * added) << "a few steps a sentence";
}
