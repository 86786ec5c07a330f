/*
 * Turns the texts of property-list reals, integers, dates and base64 data into values, with one
 * stateless function for each kind. Reals, integers and dates are trimmed of surrounding blanks
 * first, while base64 skips blanks anywhere in its text. On failure the real and integer readers
 * put a message with the quoted text into `problem`, while the date and base64 readers only signal
 * failure.
 */
#include "platform/plist/numbers.h"

#include "platform/foundation/numbertext.h"

#include <charconv>
#include <limits>

namespace platform::plist::numbers {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text for a message: quoted, and cut short when long.
std::string quoted(std::string_view s) {
    // A 50-byte text gives its first 40 bytes followed by three dots, all inside the quotes.
    constexpr size_t longest = 40;
    if (s.size() <= longest) return "\"" + std::string(s) + "\"";
    return "\"" + std::string(s.substr(0, longest)) + "...\"";
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 stands for no digit: it is at least every base used, so the caller's base check rejects
    // the character.
    return 99;
}

} // namespace

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<double> readReal(std::string_view text, std::string& problem) {
    const std::string_view t = trimmed(text);
    if (t.empty()) {
        problem = "empty real";
        return std::nullopt;
    }
    // The common decimal forms directly; signs in front and hexadecimal through strtod's grammar.
    double v = 0;
    // from_chars must consume the whole trimmed text; a partial parse such as "1.5x", a leading
    // "+" or an out-of-range error falls through to parseDouble.
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && ptr == t.data() + t.size()) return v;
    if (auto parsed = parseDouble(t)) return parsed;
    problem = "misformatted real " + quoted(t);
    return std::nullopt;
}

std::optional<Integer> readInteger(std::string_view text, std::string& problem) {
    const std::string_view t = trimmed(text);
    if (t.empty()) {
        problem = "empty integer";
        return std::nullopt;
    }
    std::string_view digits = t;
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    unsigned base = 10;
    // The sign is stripped before the prefix is looked for, so "-0x10" reads as -16; a bare "0x"
    // is too short for the prefix, stays decimal and fails on the 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty()) {
        problem = "misformatted integer " + quoted(t);
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char c : digits) {
        const int d = digitValue(c);
        if (d >= static_cast<int>(base)) {
            problem = "misformatted integer " + quoted(t);
            return std::nullopt;
        }
        // This tests magnitude * base + d > 2^64 - 1, rearranged so the test itself cannot wrap.
        // Overflow is only noted, so a bad character later in the text is still reported as
        // misformatted.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / base)
            overflow = true;
        magnitude = magnitude * base + static_cast<uint64_t>(d);
    }
    constexpr uint64_t largestSigned = std::numeric_limits<int64_t>::max();
    // A negative magnitude may reach 2^63 exactly: "-9223372036854775808" passes and wraps to
    // -2^63 below, while one more fails.
    if (overflow || (negative && magnitude > largestSigned + 1)) {
        problem = "integer out of range " + quoted(t);
        return std::nullopt;
    }
    if (negative) return Integer{static_cast<int64_t>(0 - magnitude), false};
    // Values above 2^63 - 1 keep their bits and set the unsigned flag: "18446744073709551615"
    // gives bits -1 with isUnsigned true.
    return Integer{static_cast<int64_t>(magnitude), magnitude > largestSigned};
}

std::optional<double> readDate(std::string_view text) {
    const std::string_view t = trimmed(text);
    // 2001-01-01T00:00:00Z
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != 'Z')
        return std::nullopt;
    auto number = [&](size_t at, size_t length) -> int {
        int v = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > lengths[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    // Days from 1970-01-01 of the civil date (proleptic Gregorian calendar).
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = int64_t{era} * 146097 + dayOfEra - 719468;
    constexpr int64_t from1970To2001 = 978307200;
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - from1970To2001);
}

bool readBase64(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int filled = 0;  // sextets in the current group
    int padding = 0; // '=' seen
    for (char c : text) {
        if (isBlank(c)) continue;
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            // Only the last one or two of a final group.
            if (filled < 2) return false;
            // The '=' counts as a zero sextet so the group completes, and the count decides how
            // many bytes leave it: "TQ==" yields the single byte "M".
            ++padding;
            v = 0;
        } else {
            return false;
        }
        if (padding && c != '=') return false; // a character after the padding
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++filled == 4) {
            out += static_cast<char>(group >> 16);
            if (padding < 2) out += static_cast<char>(group >> 8);
            if (padding < 1) out += static_cast<char>(group);
            group = 0;
            filled = 0;
            if (padding) padding = 3; // the data is complete
        }
    }
    // A group left short, as in the unpadded "TQ", fails; an empty or all-blank text succeeds with
    // no bytes.
    return filled == 0;
}

} // namespace platform::plist::numbers
