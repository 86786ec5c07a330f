#pragma once
// Number texts, printed and read alike whatever the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <locale.h>

namespace platform {

// Shortest round-trip text of a double: integral values keep ".0",
// decimal notation for 1e-4 <= |x| < 2^53, exponent form outside ("1e-05", "1e+16"),
// "-0.0", "inf", "-inf", "nan".
std::string numberText(double value);

// printf-style formatting under the C locale (so "%.2f" always uses a point).
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Locale-free number parsing that must consume the whole text: strtod's grammar under the C locale
// (optional sign, exponent, hexadecimal, inf, nan) without leading blanks; integers are an optional sign
// and decimal digits within the 64-bit range.
std::optional<double> parseDouble(std::string_view text);
std::optional<int64_t> parseInt64(std::string_view text);

// Switches the calling thread to the C locale for its lifetime (libraries that read or print
// numbers through the process locale are called under it).
class CLocaleGuard {
public:
    CLocaleGuard();
    ~CLocaleGuard();
    CLocaleGuard(const CLocaleGuard&) = delete;
    CLocaleGuard& operator=(const CLocaleGuard&) = delete;

private:
    locale_t previous_;
};

} // namespace platform
