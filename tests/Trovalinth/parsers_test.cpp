/*
 * Tests the text parsers and case-list helpers used for config strings. They cover pairs, ranges
 * and rounded numbers, random points drawn through a replaceable integer source, comma lists, enum
 * name lookups, Unicode trimming and collision bitmasks. Most tests run a table of inputs against
 * expected values and stream the quoted input into each failure message. ScriptedRandom stands in
 * for the random source, so draws are fixed and the bounds asked for can be checked.
 */
#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/textparsers.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <limits>

using namespace trovalinth;

namespace {

// The random tests pass draws as fractions of this value. Judging by the expected points, a draw d
// maps a range to lower + (upper - lower) * d / 2^53.
constexpr uint64_t twoTo53 = uint64_t{1} << 53;

// Hands out scripted draws and records the bounds asked for.
struct ScriptedRandom {
    // Consumed front first, one entry per call, so each test queues exactly the draws it expects
    // to be taken.
    std::deque<uint64_t> draws;
    // The bound passed on each call, in call order, so a test can check how many draws were taken
    // and with what bound.
    std::vector<uint64_t> bounds;
    // The lambda captures this, so the ScriptedRandom must outlive every use of the returned
    // source.
    RandomIntegerSource source() {
        return [this](uint64_t bound) {
            bounds.push_back(bound);
            const uint64_t r = draws.front();
            draws.pop_front();
            return r;
        };
    }
};

} // namespace

// One table feeds toCGPoint, toCGSize and toCGVector, so all three must parse the same way. A
// wrong component count gives (0, 0). An unreadable single component becomes 0 alone, as in
// "{abc,4}" giving (0, 4). Braces are dropped wherever they appear.
TEST(TextParsers, Pairs) {
    const struct {
        const char* text;
        double x, y;
    } cases[] = {
        {"{0.5,0.5}", 0.5, 0.5}, {"{0, 0}", 0, 0},  {"10,20", 10, 20}, {"{ 1.5 , -2 }", 1.5, -2},
        {"{1,2,3}", 0, 0},       {"{5}", 0, 0},     {"", 0, 0},        {",5,", 0, 0},
        {"{,3,4}", 3, 4},        {"{abc,4}", 0, 4}, {"{1,\t2}", 1, 0}, {"{1e3,-0x10}", 1000, -16},
        {"}1{,{2}", 1, 2},       {"{1,2 x}", 1, 0}, {"{1,2\n}", 1, 0}, {"{1.5.5,2}", 0, 2},
        {"{{{7}}},,,8", 7, 8},   {"{,}", 0, 0},     {"{1,,2}", 1, 2},  {"{+1,-.5}", 1, -0.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCGPoint(c.text), (CGPoint{c.x, c.y})) << '"' << c.text << '"';
        EXPECT_EQ(toCGSize(c.text), (CGSize{c.x, c.y})) << '"' << c.text << '"';
        EXPECT_EQ(toCGVector(c.text), (CGVector{c.x, c.y})) << '"' << c.text << '"';
    }
    // Checked with isinf and isnan because nan never compares equal to itself.
    const CGPoint special = toCGPoint("{inf,nan}");
    EXPECT_TRUE(std::isinf(special.x));
    EXPECT_TRUE(std::isnan(special.y));
}

// The second argument is the number of decimal places, and negative values round to tens or
// hundreds. So 1234.5 at -2 gives 1200, and 1.25 at 1 gives 1.3 (or -1.3 for -1.25).
TEST(TextParsers, PositionsRoundHalvesAwayFromZero) {
    EXPECT_EQ(toCGPosition("{1.25,-1.25}", 1), (CGPoint{1.3, -1.3}));
    EXPECT_EQ(toCGPosition("{1234.5,abc}", -2), (CGPoint{1200, 0}));
    EXPECT_EQ(toCGPosition("{1,2,3}", 1), (CGPoint{0, 0}));
    EXPECT_EQ(toCGPosition("{0.123456,7}", 3), (CGPoint{0.123, 7}));
}

// A range is "lower...upper" with optional angle brackets and thousands commas. Reversed, partial,
// spaced or nan bounds give {0, 0}. "0....5" splits as 0 and .5, giving {0, 0.5}.
TEST(TextParsers, NumberRanges) {
    using R = ClosedRange<CGFloat>;
    const struct {
        const char* text;
        R expected;
    } cases[] = {
        {"0...0", {0, 0}},     {"<2...5>", {2, 5}},        {"1,000...2,500", {1000, 2500}},
        {"-3...-1", {-3, -1}}, {"2...2", {2, 2}},          {"5...2", {0, 0}},
        {"...2", {0, 0}},      {"1...2...3", {0, 0}},      {"1 ... 2", {0, 0}},
        {"", {0, 0}},          {"<<1>...<2>>", {1, 2}},    {"1......2", {1, 2}},
        {"1....2", {0, 0}}, // 1 and .2
        {"0....5", {0, 0.5}},  {"0.5...2", {0.5, 2}},      {"nan...1", {0, 0}},
        {"1...nan", {0, 0}},   {"a...1", {0, 0}},          {",...1", {0, 0}},
        {"1...2 ", {0, 0}},    {"1e2...1e3", {100, 1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toCGFloatRange(c.text), c.expected) << '"' << c.text << '"';
    // Infinite bounds are kept as they are rather than rejected.
    const auto infinite = toCGFloatRange("-inf...inf");
    EXPECT_TRUE(std::isinf(infinite.lowerBound) && infinite.lowerBound < 0);
    EXPECT_TRUE(std::isinf(infinite.upperBound) && infinite.upperBound > 0);
}

// Integer ranges reject decimals, a leading space and doubled signs. INT64_MAX is accepted, but
// one past it gives {0, 0}.
TEST(TextParsers, IntegerRanges) {
    using R = ClosedRange<int64_t>;
    const struct {
        const char* text;
        R expected;
    } cases[] = {
        {"1...10", {1, 10}},
        {"+1...+3", {1, 3}},
        {"1.5...3", {0, 0}},
        {"<1,000...2,000>", {1000, 2000}},
        {"-5...-5", {-5, -5}},
        {"10...1", {0, 0}},
        {",...3", {0, 0}},
        {"1...9223372036854775807", {1, INT64_MAX}},
        {"1...9223372036854775808", {0, 0}},
        {"1...", {0, 0}},
        {" 1...2", {0, 0}},
        {"+-1...3", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toIntRange(c.text), c.expected) << '"' << c.text << '"';
}

// x is drawn before y, and each draw is asked for with bound 2^53.
TEST(TextParsers, RandomPointsDrawXThenYFromTheirRanges) {
    ScriptedRandom random;
    random.draws = {0, twoTo53};
    EXPECT_EQ(toRandomCGPoint("{<0...10>,<5...7>}", 1, random.source()), (CGPoint{0, 7}));
    EXPECT_EQ(random.bounds, (std::vector<uint64_t>{twoTo53, twoTo53}));

    // 100 + 100 * 1/2 = 150 for x, and 0 + 4 * 1/4 = 1 for y.
    random.draws = {twoTo53 / 2, twoTo53 / 4};
    EXPECT_EQ(toRandomCGPoint("{100...200, <0...4>}", 1, random.source()), (CGPoint{150, 1}));

    // 10 * 1/3 = 3.333..., rounded to two places, gives 3.33.
    random.draws = {twoTo53 / 3, 0};
    EXPECT_EQ(toRandomCGPoint("{<0...10>,<5...5>}", 2, random.source()), (CGPoint{3.33, 5}));

    // Unreadable texts draw nothing meaningful and give (0, 0).
    for (const char* text : {"{<0...10>}", "", "{1,2,3}", "{<5...2>,<abc>}"}) {
        // The queue is refilled on each pass, so draws left over from one text never reach the
        // next.
        random.draws = {twoTo53, twoTo53};
        EXPECT_EQ(toRandomCGPoint(text, 1, random.source()), (CGPoint{0, 0})) << text;
    }
}

// Degenerate ranges must give their exact bound. The loop checks that real draws stay inside [0,
// 10], and the last check allows the bound itself.
TEST(TextParsers, RandomPointsWithTheSystemSource) {
    EXPECT_EQ(toRandomCGPoint("{<0...0>,<0...0>}", 1), (CGPoint{0, 0}));
    EXPECT_EQ(toRandomCGPoint("{<1...1>,<2...2>}", 1), (CGPoint{1, 2}));
    for (int i = 0; i < 200; ++i) {
        const CGPoint p = toRandomCGPoint("{<0...10>,<5...5>}", 3);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 10);
        EXPECT_EQ(p.y, 5);
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_LE(systemRandomInteger(3), 3u);
}

// An x range whose width is not finite contributes 0, while y still draws normally: <1...3> at
// half gives 2.
TEST(TextParsers, RandomRangeOfInfiniteWidthCountsAsZero) {
    ScriptedRandom random;
    random.draws = {twoTo53 / 2, twoTo53 / 2};
    EXPECT_EQ(toRandomCGPoint("{<-inf...inf>,<1...3>}", 1, random.source()), (CGPoint{0, 2}));
    random.draws = {twoTo53, twoTo53};
    // 1e308 - (-1e308) overflows to infinity, so this x range also counts as zero width.
    EXPECT_EQ(toRandomCGPoint("{<-1e308...1e308>,<inf...inf>}", 1, random.source()), (CGPoint{0, 0}));
}

// toFloat rejects any surrounding space and rounds halves away from zero (-2.5 gives -3). "1.005"
// gives 1.0 because its binary value lies just below 1.005.
TEST(TextParsers, RoundedNumbersAndIntegers) {
    EXPECT_EQ(toFloat("3.14159", 2), 3.14);
    EXPECT_EQ(toFloat("abc", 2), 0);
    EXPECT_EQ(toFloat(" 1", 2), 0);
    EXPECT_EQ(toFloat("1 ", 2), 0);
    EXPECT_EQ(toFloat("1.005", 2), 1.0);
    EXPECT_EQ(toFloat("-2.5", 0), -3);
    EXPECT_EQ(toFloat("1e3", 0), 1000);

    // Only a plain decimal with at most one sign is accepted; hex, decimals and spaces give
    // nullopt. The whole int64 range is accepted and nothing beyond it.
    const struct {
        const char* text;
        std::optional<int64_t> expected;
    } ints[] = {
        {"42", 42},
        {"-0", 0},
        {"+3", 3},
        {"-7", -7},
        {"4 2", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-3", std::nullopt},
        {"-+3", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"1.0", std::nullopt},
        {" 1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : ints)
        EXPECT_EQ(intValue(c.text), c.expected) << '"' << c.text << '"';
}

// toList splits at every comma without trimming. An empty text gives no items, but "," gives two
// empty ones.
TEST(TextParsers, CommaListsAndPaths) {
    using L = std::vector<std::string>;
    EXPECT_EQ(toList(""), L{});
    EXPECT_EQ(toList("a,b,c"), (L{"a", "b", "c"}));
    EXPECT_EQ(toList("a, b"), (L{"a", " b"}));
    EXPECT_EQ(toList("a,,b"), (L{"a", "", "b"}));
    EXPECT_EQ(toList(","), (L{"", ""}));
    EXPECT_EQ(toList("a,"), (L{"a", ""}));

    // A slash is appended only when missing, so an empty path becomes "/".
    EXPECT_EQ(ensureSeparator("Levels"), "Levels/");
    EXPECT_EQ(ensureSeparator("Levels/"), "Levels/");
    EXPECT_EQ(ensureSeparator(""), "/");
}

// Name lookup is exact and case-sensitive, with no trimming.
TEST(CaseLists, FromAndToString) {
    EXPECT_EQ(from<deviceName>("iPhone15"), deviceName::iPhone15);
    EXPECT_EQ(from<deviceName>("defaultDevice"), deviceName::defaultDevice);
    EXPECT_EQ(from<deviceName>("DefaultDevice"), std::nullopt);
    EXPECT_EQ(from<deviceName>("iphone15"), std::nullopt);
    EXPECT_EQ(from<deviceName>(" iPhone15"), std::nullopt);
    EXPECT_EQ(toString(collisionTypes::humanPlayer), "humanPlayer");

    EXPECT_EQ(allCases<typeList>().size(), 5u);
    EXPECT_EQ(fromRawValue<typeList>("collisionType"), typeList::collisionType);
    EXPECT_EQ(fromRawValue<typeList>("collisionTypes"), std::nullopt);
    EXPECT_EQ(rawValue(typeList::deviceNameType), "deviceNameType");
}

TEST(CaseLists, TypeToList) {
    using C = std::vector<collisionTypes>;
    // Items are trimmed and empty items skipped.
    EXPECT_EQ(typeToList<typeList::collisionType>("humanPlayer, floor"),
              (C{collisionTypes::humanPlayer, collisionTypes::floor}));
    EXPECT_EQ(typeToList<typeList::collisionType>("humanPlayer,,floor"),
              (C{collisionTypes::humanPlayer, collisionTypes::floor}));
    EXPECT_EQ(typeToList<typeList::collisionType>(""), C{});
    // Items that name no case (blanks only, unknown, wrong case, a line break) are skipped.
    EXPECT_EQ(typeToList<typeList::collisionType>("  ,floor,Floor,nothing,\tnone\t,floor\n"),
              (C{collisionTypes::floor, collisionTypes::none}));

    // An empty result becomes {none} for objectClassType and groundPhysicsAngleType, but stays
    // empty for collision, device and action lists. Duplicates are kept.
    EXPECT_EQ(typeToList<typeList::objectClassType>(""), std::vector<objectClassType>{objectClassType::none});
    EXPECT_EQ(typeToList<typeList::objectClassType>("nothing, ,"),
              std::vector<objectClassType>{objectClassType::none});
    EXPECT_EQ(typeToList<typeList::groundPhysicsAngleType>(""),
              std::vector<groundPhysicsAngleType>{groundPhysicsAngleType::none});
    EXPECT_EQ(typeToList<typeList::objectClassType>("coin,coin"),
              (std::vector<objectClassType>{objectClassType::coin, objectClassType::coin}));
    EXPECT_EQ(typeToList<typeList::deviceNameType>(""), std::vector<deviceName>{});
    EXPECT_EQ(typeToList<typeList::deviceNameType>("iPad, iPhone16e"),
              (std::vector<deviceName>{deviceName::iPad, deviceName::iPhone16e}));
    EXPECT_EQ(typeToList<typeList::actionType>("idle,toss"),
              (std::vector<actionType>{actionType::idle, actionType::toss}));
    EXPECT_EQ(typeToList<typeList::actionType>("x"), std::vector<actionType>{});

    const TypeListValue dynamic = typeToList("angle,mirage", typeList::groundPhysicsAngleType);
    ASSERT_TRUE(std::holds_alternative<std::vector<groundPhysicsAngleType>>(dynamic));
    EXPECT_EQ(
        std::get<std::vector<groundPhysicsAngleType>>(dynamic),
        (std::vector<groundPhysicsAngleType>{groundPhysicsAngleType::angle, groundPhysicsAngleType::mirage}));
    // The variant index must equal each kind's enum value, so the order of the variant's
    // alternatives has to follow typeList.
    for (auto kind : allCases<typeList>())
        EXPECT_EQ(typeToList("", kind).index(), static_cast<size_t>(kind));
}

// Trimming removes space separators, including multibyte ones, and tabs, but leaves line breaks
// and zero width characters.
TEST(CaseLists, TrimmingCoversUnicodeSpaceSeparators) {
    EXPECT_EQ(trimmingSpaces("\xC2\xA0 floor\xE2\x80\x83\t"), "floor");
    EXPECT_EQ(trimmingSpaces("\xE3\x80\x80\xE2\x80\xAF"
                             "a b\xE2\x81\x9F\xE1\x9A\x80"),
              "a b");
    EXPECT_EQ(trimmingSpaces("\nfloor"), "\nfloor");
    EXPECT_EQ(trimmingSpaces("\xE2\x80\x8B"
                             "floor"),
              "\xE2\x80\x8B"
              "floor"); // zero width space is no Zs
    EXPECT_EQ(trimmingSpaces(" \t "), "");
    // 33 is humanPlayer (1) | floor (32), matching the mask table below.
    EXPECT_EQ(collisionBitwiseOr("\xE2\x80\x80humanPlayer\xC2\xA0,\xE3\x80\x80"
                                 "floor"),
              33u);
}

// The or-mask joins the bits of every known name. Unknown names are skipped, so
// "humanPlayer,nothing" gives 1 for both masks. "humanPlayer,floor" and-ed gives 1 & 32 = 0.
TEST(CaseLists, CollisionMasks) {
    const struct {
        const char* text;
        uint32_t orMask, andMask;
    } cases[] = {
        {"humanPlayer,floor", 33, 0},
        {"humanPlayer, floor", 33, 0},
        {"humanPlayer,nothing", 1, 1},
        {"floor,floor", 32, 32},
        {"none", 64, 64},
        {"", 0, 0},
        {"nothing,else", 0, 0},
        {",,enemyTouch,", 1024, 1024},
        {"objectCausesDamageAllSidesIgnoreCollision", 262144, 262144},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(collisionBitwiseOr(c.text), c.orMask) << c.text;
        EXPECT_EQ(collisionBitwiseAnd(c.text), c.andMask) << c.text;
    }
    // All cases or-ed give 2^19 - 1, so together they set each of bits 0 to 18 and no higher bit.
    std::string all;
    for (auto c : allCases<collisionTypes>())
        all += std::string(toString(c)) + ",";
    EXPECT_EQ(collisionBitwiseOr(all), 524287u);

    // 2 | 1024 = 1026. A list of another enum type contributes no bits.
    EXPECT_EQ(collisionBitwiseOr(
                  std::vector<collisionTypes>{collisionTypes::staticObjectBody, collisionTypes::enemyTouch}),
              1026u);
    EXPECT_EQ(collisionBitwiseOr(std::vector<collisionTypes>{}), 0u);
    EXPECT_EQ(collisionBitwiseOr(typeToList("floor,humanPlayer", typeList::collisionType)), 33u);
    EXPECT_EQ(collisionBitwiseOr(typeToList("coin", typeList::objectClassType)), 0u);
}

// Matching is a case-insensitive substring test, including non-ASCII letters. An empty keyword
// list never matches.
TEST(CaseLists, KeywordContains) {
    EXPECT_TRUE(keywordContains({"Barrel", "Coin"}, "bar"));
    EXPECT_FALSE(keywordContains({"Coin"}, "bar"));
    EXPECT_TRUE(keywordContains({"Coin", "BIG BARREL"}, "Barrel"));
    EXPECT_TRUE(keywordContains({"ÄPFEL"}, "äpf"));
    EXPECT_FALSE(keywordContains({}, "a"));
}
