/*
 * Checks the number helpers against tables of inputs and expected results: one-conversion
 * formatting and its refusals, locale independence, rounding, point and time text, distances,
 * angles, saturating sums and flag conversions.
 */
#include "Trovalinth/Extensions/numberhelpers.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace trovalinth;

// A pattern is filled in only when it has exactly one conversion that takes a double; any other
// pattern comes back unchanged, as the marked cases show.
TEST(NumberHelpers, FormatAppliesOneFloatingConversion) {
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {12.6, "%.0f", "13"},      {-0.2, "%.0f", "-0"},
        {2.5, "%.0f", "2"}, // half-even on the binary value, as printf does
        {3.14159, "%.2f", "3.14"}, {1.5, "x=%6.2lf%%", "x=  1.50%"},
        {1e6, "%g", "1e+06"},      {7, "no conversion", "no conversion"},
        {7, "%d", "%d"},       // cannot take a double
        {7, "%s", "%s"},       // cannot take a double
        {7, "%f %f", "%f %f"}, // only one value
        {7, "%*f", "%*f"},     // width from an argument
        {7, "%Lf", "%Lf"},     // long double
        {7, "100%", "100%"},   // dangling percent
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, c.format), c.text) << c.format;
}

TEST(NumberHelpers, FormatRefusesFieldsTooWideToPrint) {
    // Width and precision up to 64 are used; beyond, the pattern is returned as it is (it asked for
    // a buffer of its width: gigabytes for "%.999999999f").
    EXPECT_EQ(format(1.5, "%.64f").size(), 66u);
    // At the limit, "%.64f" of 1.5 gives "1." and 64 digits, 66 characters, and "%64.1f" pads to
    // exactly 64.
    EXPECT_EQ(format(1.5, "%64.1f").size(), 64u);
    // One past the limit, in width or precision, is refused.
    for (const char* pattern : {"%.999999999f", "%.65f", "%65f", "%999999999999999999999.1f", "x%0100.2f"})
        EXPECT_EQ(format(1.5, pattern), pattern);
}

// Under a locale with a comma as decimal separator the output must still use a point; skipped
// where that locale is missing.
TEST(NumberHelpers, FormatIgnoresTheProcessLocale) {
    // Copied because the buffer setlocale returns may be overwritten by the next call.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    EXPECT_EQ(format(2.25, "%.2f"), "2.25");
    EXPECT_EQ(pointText(2.25, -0.5), "{2.25,-0.5}");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberHelpers, RoundedToPlaces) {
    const struct {
        double value;
        int64_t places;
        double expected;
    } cases[] = {
        {1.25, 1, 1.3},   {1.24, 1, 1.2},   {7.5, 0, 8},     {-2.5, 0, -3},       {2.5, 0, 3},
        {1234, -2, 1200}, {1250, -2, 1300}, {1.005, 2, 1.0}, {3.14159, 2, 3.14},  {0, 3, 0},
        {-1.25, 1, -1.3}, {0.5, 0, 1},      {-0.4, 0, -0.0}, {123.456, 1, 123.5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rounded(c.value, c.places), c.expected) << c.value << " " << c.places;
}

// Coordinates use the shortest text that reads back the same, with ".0" on whole numbers and
// exponent form for very large or small ones.
TEST(NumberHelpers, PointText) {
    EXPECT_EQ(pointText(0.5, 0.5), "{0.5,0.5}");
    EXPECT_EQ(pointText(2, 3), "{2.0,3.0}");
    EXPECT_EQ(pointText(-1.25, 0), "{-1.25,0.0}");
    EXPECT_EQ(pointText(100000, 0), "{100000.0,0.0}");
    EXPECT_EQ(pointText(0.1 + 0.2, 1e16), "{0.30000000000000004,1e+16}");
    EXPECT_EQ(pointText(-0.0, 0.00001), "{-0.0,1e-05}");
}

// Per axis: |3 - -1| = 4 and |-4 - 6| = 10.
TEST(NumberHelpers, AbsoluteDistanceIsSymmetricAndNonNegative) {
    const CGPoint p{3, -4}, q{-1, 6};
    EXPECT_EQ(absoluteDistance(p, q), (std::pair<CGFloat, CGFloat>{4, 10}));
    EXPECT_EQ(absoluteDistance(q, p), absoluteDistance(p, q));
    EXPECT_EQ(absoluteDistance(p, p), (std::pair<CGFloat, CGFloat>{0, 0}));
}

// Exact equality is expected; integers convert as doubles, while a float stays a float.
TEST(NumberHelpers, AngleConversions) {
    EXPECT_EQ(degreesToRadians(180), 3.141592653589793);
    EXPECT_EQ(degreesToRadians(int64_t{90}), 3.141592653589793 / 2);
    EXPECT_EQ(radiansToDegrees(1), 57.29577951308232);
    EXPECT_EQ(degreesToRadians(180.0), 3.141592653589793);
    EXPECT_EQ(radiansToDegrees(3.141592653589793), 180.0);
    // A float stays a float.
    static_assert(std::is_same_v<decltype(degreesToRadians(1.0f)), float>);
    static_assert(std::is_same_v<decltype(degreesToRadians(1)), double>);
    EXPECT_EQ(degreesToRadians(180.0f), 3.14159265f);
}

// Hours appear only from 3600 on and are not capped, so 360000 gives 100:00:00.
TEST(NumberHelpers, TimeText) {
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},       {59, "00:59"},      {60, "01:00"},         {3599, "59:59"},
        {3600, "01:00:00"}, {3661, "01:01:01"}, {360000, "100:00:00"}, {86400, "24:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeText(c.seconds), c.text) << c.seconds;
}

// Sums clamp to the int64 range instead of wrapping: 0 - min, truly max + 1, gives max, while max
// + min = -1 needs no clamp.
TEST(NumberHelpers, SaturatingSumsStopAtTheLimits) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t value, delta, sum, difference;
    };
    const Case cases[] = {
        {2, 3, 5, -1},      {max, 1, max, max - 1}, {max, max, max, 0},  {min, -1, min, min + 1},
        {min, min, min, 0}, {0, min, min, max},     {-1, min, min, max}, {max, min, -1, max},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturatingAdd(c.value, c.delta), c.sum) << c.value << " + " << c.delta;
        EXPECT_EQ(saturatingSubtract(c.value, c.delta), c.difference) << c.value << " - " << c.delta;
    }
}

TEST(NumberHelpers, IntegerAndFlagConversions) {
    EXPECT_TRUE(boolValue(-1));
    EXPECT_TRUE(boolValue(2));
    EXPECT_FALSE(boolValue(0));
    EXPECT_EQ(intValue(true), 1);
    EXPECT_EQ(intValue(false), 0);
}
