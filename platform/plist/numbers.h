#pragma once
// The texts of XML property-list elements that are not texts themselves: reals, integers, dates and
// base64 data, each read whole (blanks around the value allowed, nothing else).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::plist::numbers {

// Without the blanks (space, tab, line feed, carriage return) at either end.
std::string_view trimmed(std::string_view s);

// A real: strtod's grammar in the C locale (signs, exponents, hexadecimal, "inf", "infinity",
// "nan"). Nothing, with the reason in `problem`, for an empty or misformatted text.
std::optional<double> readReal(std::string_view text, std::string& problem);

// An integer: its 64 bits, and whether they hold an unsigned value above 2^63 - 1.
struct Integer {
    int64_t bits;
    bool isUnsigned;
};

// An integer: one optional sign, then "0x" and hexadecimal digits or decimal digits (leading zeros
// included); from -2^63 to 2^64 - 1.
std::optional<Integer> readInteger(std::string_view text, std::string& problem);

// A date in the form 2001-01-01T00:00:00Z, as seconds from 2001-01-01 00:00:00 UTC.
std::optional<double> readDate(std::string_view text);

// Base64 with blanks anywhere, padded to whole groups of four.
bool readBase64(std::string_view text, std::string& out);

} // namespace platform::plist::numbers
