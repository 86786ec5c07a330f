#pragma once
// Numbers in text fields, as the editor's decimal number formatter shows and reads them.
// Display: the value's shortest round-trip digits, rounded half-even to the maximum fraction digits,
// trailing zeros dropped down to the minimum; groups of three in the integer part when grouping is on;
// separators from the locale. Parsing follows the locale and must take the whole text (blanks around
// it aside); anything else is refused.

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace stagewright {

// Why a text is no number a field can take.
enum class NumberRefusal {
    notANumber, // not a number in the locale (an empty text included)
    notWhole,   // a fraction where whole numbers are asked for
    tooLarge,   // a number beyond what the field's type holds
};

struct NumberFormat {
    int minimumFractionDigits = 0;
    int maximumFractionDigits = 0;
    bool usesGroupingSeparator = true;

    // The decimal style's own settings: grouping on, up to three fraction digits.
    static NumberFormat decimal() { return {0, 3, true}; }
    static NumberFormat fractionDigits(int minimum, int maximum, bool grouping) {
        return {minimum, maximum, grouping};
    }
    // Coordinates wherever the editor shows them (the fields of the point, vector, size and point-range
    // steppers, the node list's positions): at most one decimal, no grouping.
    static NumberFormat coordinate() { return {0, 1, false}; }

    QString format(double value, const QLocale& locale = QLocale()) const;
    QString format(int64_t value, const QLocale& locale = QLocale()) const;
    // The value with every one of its shortest round-trip digits, none rounded away: what a field's
    // message says of a limit, which the field itself may show rounded. The minimum fraction digits,
    // grouping and separators are format()'s.
    QString formatInFull(double value, const QLocale& locale = QLocale()) const;
    QString formatInFull(int64_t value, const QLocale& locale = QLocale()) const;
    // The number format() shows for the value, as a number (0.125 with two places is 0.12); infinities
    // and not a number stay as they are.
    double rounded(double value) const;
    // A finite number, or nothing when the text is no number in this locale.
    std::optional<double> parse(const QString& text, const QLocale& locale = QLocale()) const;
    // A whole number within the 64-bit range ("3.0" is 3; "2.5" and "1e30" are refused).
    std::optional<int64_t> parseInteger(const QString& text, const QLocale& locale = QLocale()) const;
    // Why parse (integer false) or parseInteger (integer true) gives nothing for the text; meaningless
    // for a text they read.
    NumberRefusal refusal(const QString& text, bool integer, const QLocale& locale = QLocale()) const;

    friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

} // namespace stagewright
