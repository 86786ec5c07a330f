/*
 * Turns doubles into text and back without depending on the process locale. numberText builds its
 * output from std::to_chars, which ignores the locale. formatC and parseDouble run the C library
 * under one shared C locale object, either for the thread through CLocaleGuard or passed directly
 * to strtod_l. parseInt64 relies on std::from_chars, which also ignores the locale.
 */
#include "platform/foundation/numbertext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// The locale object is created on the first call and kept for the life of the process, so every
// caller shares the same one.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

// uselocale returns the thread's locale from before the switch, and the destructor puts it back,
// so guards nest.
CLocaleGuard::CLocaleGuard() : previous_(uselocale(cLocale())) {}
CLocaleGuard::~CLocaleGuard() {
    uselocale(previous_);
}

std::string numberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+02".
    char buf[64];
    // The buffer is ample for any double in scientific form; for example, 123.45 gives
    // "1.2345e+02", which is split below into digits "12345" and exponent 2.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    // from_chars for integers accepts no '+' sign, so it is stepped over; a '-' is read as part of
    // the number.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    // Tracing the decimal branch: 123.45 gives pointAt 3, inside the digits, so "123.45". 1500
    // ("1.5e+03") gives pointAt 4, so "15" is padded to "1500.0". 0.00012 ("1.2e-04") gives
    // pointAt -3, so "0.00012".
    if (magnitude >= 1e-4 && magnitude < 9007199254740992.0) {
        const int pointAt = exponent + 1; // digits before the decimal point
        if (pointAt <= 0) {
            out += "0.";
            out.append(static_cast<size_t>(-pointAt), '0');
            out += digits;
        } else if (static_cast<size_t>(pointAt) >= digits.size()) {
            out += digits;
            out.append(static_cast<size_t>(pointAt) - digits.size(), '0');
            out += ".0";
        } else {
            out += digits.substr(0, static_cast<size_t>(pointAt));
            out += '.';
            out += digits.substr(static_cast<size_t>(pointAt));
        }
        return out;
    }
    // Exponent form keeps one digit before the point and pads the exponent to at least two digits,
    // as in 1e-05 or 1.5e+16.
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += exp;
    return out;
}

std::string formatC(const char* format, ...) {
    CLocaleGuard guard;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // A first call with no buffer only measures the length. It reads a copy of the arguments
    // because a va_list cannot be walked twice.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // A negative result (a formatting error) or a zero length yields an empty string.
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

std::optional<double> parseDouble(std::string_view text) {
    // strtod's grammar in the C locale (signs, exponents, hexadecimal, inf and nan), but no leading
    // blanks and nothing left over.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    // strtod_l needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double v = strtod_l(copy.c_str(), &end, cLocale());
    // Any unread trailing character rejects the text, and so does text with no number at all,
    // which leaves end at the start.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return v;
}

std::optional<int64_t> parseInt64(std::string_view text) {
    // from_chars rejects a leading '+', so one is removed here; "+-5" and "++5" are then both
    // refused.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt; // one sign only
    }
    if (text.empty() || text.front() == '+') return std::nullopt;
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value outside the 64-bit range sets an error code and is refused.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace platform
