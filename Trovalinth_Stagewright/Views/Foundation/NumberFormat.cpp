/*
 * Turns doubles and 64-bit integers into locale text and reads text back into numbers. A double
 * goes through shownDigits, which takes the shortest round-trip digits from std::to_chars, places
 * the decimal point by the exponent and rounds half-even on the digit strings. layOut then adds
 * the sign, the grouping, the decimal point and the locale's digits, and rounded() reparses the
 * same digits without a locale. Parsing goes through QLocale, refusing group separators when
 * grouping is off, and refusal() reads a rejected text again to tell why it was refused.
 */
#include "Trovalinth_Stagewright/Views/Foundation/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace stagewright {

namespace {

// Adds one to the decimal digits, carrying to the left ("199" -> "200", "99" -> "100").
void incrementDigits(std::string& digits) {
    // Walks from the last digit: each 9 becomes 0 and carries, and the first other digit takes the
    // one and ends the walk.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    // Every digit was a 9 and is now 0, so the carry becomes a new leading digit.
    digits.insert(digits.begin(), '1');
}

QString layOut(bool negative, std::string integer, const std::string& fraction, bool grouping,
               const QLocale& locale) {
    const QString zero = locale.zeroDigit();
    // Maps an ASCII digit onto the locale's digits by its offset from the locale's zero; a zero
    // that is ASCII, or that takes more than one UTF-16 unit, leaves the digit as ASCII.
    auto digit = [&](char c) -> QString {
        if (zero == QLatin1String("0") || zero.size() != 1) return QString(QLatin1Char(c));
        return QString(QChar(zero[0].unicode() + (c - '0')));
    };
    QString out;
    if (negative) out += locale.negativeSign();
    const QString group = locale.groupSeparator();
    for (size_t i = 0; i < integer.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" gets one before index 1 and one before index 4, giving 1,234,567.
        if (grouping && i > 0 && (integer.size() - i) % 3 == 0) out += group;
        out += digit(integer[i]);
    }
    if (!fraction.empty()) {
        out += locale.decimalPoint();
        for (char c : fraction)
            out += digit(c);
    }
    return out;
}

// A finite value's magnitude as format() shows it: the integer digits and the fraction digits, after
// rounding the shortest round-trip digits half-even to the maximum fraction digits and dropping
// trailing zeros down to the minimum.
struct ShownDigits {
    std::string integer, fraction;
};

ShownDigits shownDigits(double value, int minimumFractionDigits, int maximumFractionDigits) {
    // A negative maximum counts as 0, and the minimum is held within 0 to the maximum, so the
    // minimum never asks for more digits than the maximum allows.
    const int maxFraction = std::max(0, maximumFractionDigits);
    const int minFraction = std::clamp(minimumFractionDigits, 0, maxFraction);

    // Shortest round-trip digits d.ddd and the exponent of the first one.
    char buffer[64];
    // Scientific form has exactly one digit before the point and then an exponent: 1500 gives
    // "1.5e+03", 0.125 gives "1.25e-01" and zero gives "0e+00".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    const int exponent = std::stoi(text.substr(e + 1));

    std::string integer, fraction;
    // Traced: 0.125 has exponent -1, so point is 0, the integer is "0" and the fraction is "125";
    // 0.00125 has point -2, which gives the fraction "00125".
    const int point = exponent + 1; // digits before the decimal point
    if (point <= 0) {
        integer = "0";
        fraction = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        // 1500 has digits "15" and point 4, so two zeros pad the integer to "1500" and there is no
        // fraction.
        integer = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        integer = digits.substr(0, static_cast<size_t>(point));
        fraction = digits.substr(static_cast<size_t>(point));
    }

    // Half-even rounding on the decimal digits.
    if (fraction.size() > static_cast<size_t>(maxFraction)) {
        const char next = fraction[static_cast<size_t>(maxFraction)];
        const bool restNonZero =
            fraction.find_first_not_of('0', static_cast<size_t>(maxFraction) + 1) != std::string::npos;
        fraction.resize(static_cast<size_t>(maxFraction));
        // When no fraction digit is kept, the parity that breaks a tie is that of the last integer
        // digit.
        const char kept = fraction.empty() ? integer.back() : fraction.back();
        // Rounds up when the first dropped digit is above 5, is a 5 with something nonzero after
        // it, or is exactly 5 after an odd digit: with two places 0.125 stays 0.12 and 0.135
        // becomes 0.14; with no places 2.5 gives 2 and 9.5 gives 10.
        const bool up = next > '5' || (next == '5' && (restNonZero || (kept - '0') % 2 == 1));
        if (up) {
            // The integer and fraction are incremented together so a carry can cross the point.
            // The fraction keeps its length and the integer takes the rest, which may have grown
            // by a digit: "9" and "99" become "10" and "00".
            std::string all = integer + fraction;
            incrementDigits(all);
            integer = all.substr(0, all.size() - fraction.size());
            fraction = all.substr(all.size() - fraction.size());
        }
    }
    // Trailing zeros, including any that a carry left, are dropped down to the minimum, and a
    // shorter fraction is then padded up to it.
    while (fraction.size() > static_cast<size_t>(minFraction) && fraction.back() == '0')
        fraction.pop_back();
    if (fraction.size() < static_cast<size_t>(minFraction))
        fraction.append(static_cast<size_t>(minFraction) - fraction.size(), '0');
    if (integer.empty()) integer = "0";
    return {integer, fraction};
}

// More fraction digits than any double's shortest digits need in decimal notation (the smallest
// subnormal needs 324).
constexpr int kEveryFractionDigit = 1024;

} // namespace

QString NumberFormat::format(double value, const QLocale& locale) const {
    // Not a number and the infinities bypass the digit path; only the minus sign of negative
    // infinity comes from the locale.
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? locale.negativeSign() + QStringLiteral("∞") : QStringLiteral("∞");
    const ShownDigits shown = shownDigits(value, minimumFractionDigits, maximumFractionDigits);
    // The sign and the magnitude's digits are laid out separately, with the sign taken from the
    // original value by signbit.
    return layOut(std::signbit(value), shown.integer, shown.fraction, usesGroupingSeparator, locale);
}

QString NumberFormat::formatInFull(double value, const QLocale& locale) const {
    NumberFormat full = *this;
    // When the minimum is larger it also becomes the maximum, because shownDigits would otherwise
    // clamp the minimum down to the maximum.
    full.maximumFractionDigits = std::max(kEveryFractionDigit, minimumFractionDigits);
    return full.format(value, locale);
}

QString NumberFormat::formatInFull(int64_t value, const QLocale& locale) const {
    // An integer has no digits to round away, so its full form is the same as format()'s.
    return format(value, locale);
}

double NumberFormat::rounded(double value) const {
    if (!std::isfinite(value)) return value;
    const ShownDigits shown = shownDigits(value, minimumFractionDigits, maximumFractionDigits);
    // The shown digits are rebuilt with a plain '-' and '.' whatever the locale, because
    // from_chars reads only that form: 0.125 with two places is rebuilt as "0.12" and reads back
    // as 0.12.
    const std::string text = (std::signbit(value) ? "-" : "") + shown.integer +
                             (shown.fraction.empty() ? std::string() : "." + shown.fraction);
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

QString NumberFormat::format(int64_t value, const QLocale& locale) const {
    // Negating in unsigned arithmetic gives the magnitude even for the lowest int64, whose
    // negation has no int64: -9223372036854775808 gives 9223372036854775808.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const int minFraction = std::max(0, minimumFractionDigits);
    // A whole number has no fraction of its own, so the fraction is just the minimum's count of
    // zeros.
    return layOut(value < 0, std::to_string(magnitude), std::string(static_cast<size_t>(minFraction), '0'),
                  usesGroupingSeparator, locale);
}

std::optional<double> NumberFormat::parse(const QString& text, const QLocale& locale) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QLocale reader = locale;
    // With grouping off, group separators are refused, so in an English locale "1,000" is no
    // number rather than a thousand.
    reader.setNumberOptions(usesGroupingSeparator ? QLocale::DefaultNumberOptions
                                                  : QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(trimmed, &ok);
    // Text that the locale reads as an infinity or as not a number is refused as well, so callers
    // only ever get finite values.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int64_t> NumberFormat::parseInteger(const QString& text, const QLocale& locale) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QLocale reader = locale;
    reader.setNumberOptions(usesGroupingSeparator ? QLocale::DefaultNumberOptions
                                                  : QLocale::RejectGroupSeparator);
    bool ok = false;
    // The integer reading comes first because it keeps every digit of values beyond a double's
    // precision. Only text that fails it goes through parse(), which accepts forms such as "3.0"
    // and "1e3".
    const qlonglong whole = reader.toLongLong(trimmed, &ok);
    if (ok) return static_cast<int64_t>(whole);
    const std::optional<double> value = parse(trimmed, locale);
    // 2^63 is the first double beyond the range.
    if (!value || std::trunc(*value) != *value || *value >= 9223372036854775808.0 ||
        *value < -9223372036854775808.0)
        return std::nullopt;
    // By this point the value is whole and lies from -2^63 up to, but not including, 2^63, so the
    // conversion is exact.
    return static_cast<int64_t>(*value);
}

NumberRefusal NumberFormat::refusal(const QString& text, bool integer, const QLocale& locale) const {
    const QString trimmed = text.trimmed();
    // Empty or all-blank text counts as no number, just as parse() refuses it.
    if (trimmed.isEmpty()) return NumberRefusal::notANumber;
    QLocale reader = locale;
    reader.setNumberOptions(usesGroupingSeparator ? QLocale::DefaultNumberOptions
                                                  : QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(trimmed, &ok);
    // A number past the largest double reads as an infinity that fails; "inf" itself reads fine.
    if (!ok && std::isinf(value)) return NumberRefusal::tooLarge;
    if (!ok || !std::isfinite(value)) return NumberRefusal::notANumber;
    // Only an integer field refuses a fraction such as "2.5".
    if (integer && std::trunc(value) != value) return NumberRefusal::notWhole;
    // What remains: for parseInteger, a whole number outside the 64-bit range such as "1e30"; for
    // parse, a finite number that parse would have read, where the answer means nothing.
    return NumberRefusal::tooLarge;
}

} // namespace stagewright
