// Numbers in fields: display rounding, grouping and separators, and what parsing refuses.
#include "Trovalinth_Stagewright/Views/Foundation/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace stagewright;

namespace {

// Both locales run every case: US English writes a point before the decimals and commas between
// groups of three, and German swaps the two, so each expectation also checks that the separators
// follow the locale.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// One row of the display table: the value, the range of decimals handed to fractionDigits, whether
// groups are separated, and the text expected in each locale.
struct FormatCase {
    double value;
    int minDigits, maxDigits;
    bool grouping;
    const char* english;
    const char* german;
};

// Rounding goes to at most maxDigits and pads to minDigits; ties go to the even digit. For
// example, 0.125 and 0.375 are exact in binary, so they are true ties: the 2 stays (0.12) and the
// 7 goes up to 8 (0.38). In the same way, 2.5 gives 2 and 3.5 gives 4, while 9.96 at one decimal
// becomes 10.0, whose zero is dropped because minDigits is 0.
TEST(NumberFormat, DisplayTable) {
    const FormatCase cases[] = {
        {2, 1, 1, true, "2.0", "2,0"}, // exactly the minimum of decimals
        {0.98, 2, 2, true, "0.98", "0,98"},
        {1.03, 2, 2, true, "1.03", "1,03"},  // shortest digits first: no 1.0300000000000000266
        {0.125, 2, 2, true, "0.12", "0,12"}, // half-even on the decimal digits
        {0.375, 2, 2, true, "0.38", "0,38"},
        {2.5, 0, 0, false, "2", "2"},
        {3.5, 0, 0, false, "4", "4"},
        {2.6, 0, 0, false, "3", "3"},
        {2, 0, 1, false, "2", "2"}, // no minimum: whole numbers without a fraction
        {7.25, 0, 1, false, "7.2", "7,2"},
        {9.96, 0, 1, false, "10", "10"},        // carry into the integer part
        {12000, 0, 1, false, "12000", "12000"}, // no grouping where switched off
        {1234567.891, 2, 2, true, "1,234,567.89", "1.234.567,89"},
        {-1234.5, 1, 1, true, "-1,234.5", "-1.234,5"},
        {-0.4, 0, 0, false, "-0", "-0"}, // the sign stays, as the formatter showed it
        {0.00001, 1, 3, true, "0.0", "0,0"},
        {1e20, 0, 0, true, "100,000,000,000,000,000,000", "100.000.000.000.000.000.000"},
    };
    // Each row gets a format of its own, and the value is streamed after each expectation so a
    // failure names its row.
    for (const FormatCase& c : cases) {
        const NumberFormat f = NumberFormat::fractionDigits(c.minDigits, c.maxDigits, c.grouping);
        EXPECT_EQ(f.format(c.value, english).toStdString(), c.english) << c.value;
        EXPECT_EQ(f.format(c.value, german).toStdString(), c.german) << c.value;
    }
    // The expected maximum ends in 807, and no double holds 2^63 - 1, so this text can only come
    // out if the integer reaches format without first being rounded to a double. The minimum,
    // -2^63, is exact either way.
    const NumberFormat whole = NumberFormat::fractionDigits(0, 0, true);
    EXPECT_EQ(whole.format(std::numeric_limits<int64_t>::max(), english).toStdString(),
              "9,223,372,036,854,775,807");
    EXPECT_EQ(whole.format(std::numeric_limits<int64_t>::min(), english).toStdString(),
              "-9,223,372,036,854,775,808");
    // NaN is spelled out rather than turned into a number or an empty text.
    EXPECT_EQ(whole.format(std::nan(""), english).toStdString(), "NaN");
}

// In full: every shortest round-trip digit, none rounded away, with the format's minimum of decimals,
// grouping and separators (a field's message about a limit). Rounded: the number the field shows.
TEST(NumberFormat, InFullAndRoundedTable) {
    // A null english text means the in-full text is not compared for that row and only rounded is
    // checked; rounded is the number the field shows under that format.
    const struct {
        double value;
        int minDigits, maxDigits;
        bool grouping;
        const char* english;
        const char* german;
        double rounded;
    } cases[] = {
        {-0.5, 0, 0, false, "-0.5", "-0,5", -0.0},
        {123456.25, 0, 1, false, "123456.25", "123456,25", 123456.2},
        {0.125, 2, 2, true, "0.125", "0,125", 0.12},
        {1, 2, 2, true, "1.00", "1,00", 1},
        {1000, 0, 0, true, "1,000", "1.000", 1000},
        {-1234.5678, 1, 1, true, "-1,234.5678", "-1.234,5678", -1234.6},
        {220.00000476837158, 0, 1, false, "220.00000476837158", "220,00000476837158", 220},
        {-80.87502121925354, 0, 1, false, "-80.87502121925354", "-80,87502121925354", -80.9},
        {0.1 + 0.2, 0, 1, false, "0.30000000000000004", "0,30000000000000004", 0.3},
        {1e-7, 0, 1, false, "0.0000001", "0,0000001", 0},
        {5e-324, 0, 1, false, nullptr, nullptr, 0},
        {1e20, 0, 1, false, "100000000000000000000", "100000000000000000000", 1e20},
    };
    // Worked rows: 123456.25 is an exact tie at one decimal and rounds to the even 123456.2; -0.5
    // at no decimals rounds to zero but keeps its minus sign; 1e-7 at one decimal is 0.
    for (const auto& c : cases) {
        const NumberFormat f = NumberFormat::fractionDigits(c.minDigits, c.maxDigits, c.grouping);
        if (c.english) {
            EXPECT_EQ(f.formatInFull(c.value, english).toStdString(), c.english) << c.value;
            EXPECT_EQ(f.formatInFull(c.value, german).toStdString(), c.german) << c.value;
        }
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the next check compares the sign bits on
        // their own.
        EXPECT_EQ(f.rounded(c.value), c.rounded) << c.value;
        EXPECT_EQ(std::signbit(f.rounded(c.value)), std::signbit(c.rounded)) << c.value;
    }
    // The smallest double in full: every one of its 324 decimals.
    const QString smallest = NumberFormat::coordinate().formatInFull(5e-324, english);
    // The expected text is "0." followed by 323 zeros and a 5, which is 324 decimals. The format
    // only allows one decimal, so in full ignores maxDigits.
    EXPECT_EQ(smallest, QStringLiteral("0.") + QString(323, QLatin1Char('0')) + QStringLiteral("5"));
    EXPECT_EQ(
        NumberFormat::fractionDigits(0, 0, true).formatInFull(std::numeric_limits<int64_t>::min(), english),
        "-9,223,372,036,854,775,808");
    // Infinities and NaN pass through rounded unchanged instead of being clamped or zeroed.
    EXPECT_TRUE(std::isinf(NumberFormat::coordinate().rounded(-std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(NumberFormat::coordinate().rounded(std::nan(""))));
    // Formats compare by value, so the coordinate format is exactly the plain format with no
    // minimum decimals, one decimal at most and no grouping.
    EXPECT_EQ(NumberFormat::coordinate(), NumberFormat::fractionDigits(0, 1, false));
}

// parse accepts a number only if the entire text reads as one in the given locale and format;
// otherwise it returns nullopt.
TEST(NumberFormat, ParsingTakesTheWholeTextInTheLocale) {
    const NumberFormat grouped = NumberFormat::fractionDigits(2, 2, true);
    const NumberFormat plain = NumberFormat::fractionDigits(0, 1, false);
    // The case keeps references to the two formats declared just above, which outlive the array
    // and the loop.
    struct ParseCase {
        const NumberFormat& format;
        const QLocale& locale;
        const char* text;
        std::optional<double> expected;
    };
    // Surrounding spaces and an exponent are accepted, and nan and inf are refused. The plain
    // format in German refuses "1.5" because the point is the German group separator and that
    // format has no grouping.
    const ParseCase cases[] = {
        {grouped, english, "0.5", 0.5},
        {grouped, english, " 1,234.5 ", 1234.5},
        {grouped, german, "1.234,5", 1234.5},
        {grouped, german, "0,5", 0.5},
        {grouped, english, "-3", -3},
        {grouped, english, "1e3", 1000},
        {grouped, english, "", std::nullopt},
        {grouped, english, "abc", std::nullopt},
        {grouped, english, "12abc", std::nullopt}, // the whole text or nothing
        {grouped, english, "1.5.2", std::nullopt},
        {grouped, english, "nan", std::nullopt},
        {grouped, english, "inf", std::nullopt},
        {plain, english, "1,000", std::nullopt}, // no grouping: a group separator is no number
        {plain, german, "1,5", 1.5},
        {plain, german, "1.5", std::nullopt},
    };
    // parse returns std::optional<double>, so refusals compare equal to nullopt.
    for (const ParseCase& c : cases)
        EXPECT_EQ(c.format.parse(QString::fromUtf8(c.text), c.locale), c.expected) << c.text;

    // parseInteger accepts "3.0" because it is a whole value, but refuses "2.5". It also refuses
    // 9223372036854775808, one past the int64 maximum, and 1e30, far beyond it.
    const NumberFormat whole = NumberFormat::fractionDigits(0, 0, true);
    EXPECT_EQ(whole.parseInteger(QStringLiteral("1,234"), english), 1234);
    EXPECT_EQ(whole.parseInteger(QStringLiteral("3.0"), english), 3);
    EXPECT_EQ(whole.parseInteger(QStringLiteral("9223372036854775807"), english),
              std::numeric_limits<int64_t>::max());
    EXPECT_EQ(whole.parseInteger(QStringLiteral("2.5"), english), std::nullopt);
    EXPECT_EQ(whole.parseInteger(QStringLiteral("9223372036854775808"), english), std::nullopt);
    EXPECT_EQ(whole.parseInteger(QStringLiteral("1e30"), english), std::nullopt);
}

} // namespace
