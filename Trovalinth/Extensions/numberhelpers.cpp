#include "Trovalinth/Extensions/numberhelpers.h"

#include "platform/foundation/numbertext.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace trovalinth {

namespace {

// Width and precision beyond this make a format unusable (it would ask for a buffer of that size).
constexpr size_t largestField = 64;

// Skips the digits at i; false when they give a number above the largest field.
bool fieldWithinBound(std::string_view format, size_t& i) {
    size_t value = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
        value = value * 10 + static_cast<size_t>(format[i] - '0');
        if (value > largestField) return false;
        ++i;
    }
    return true;
}

// True when the format holds at most one conversion, a floating-point one that takes a double, and
// otherwise only "%%"; its width and precision at most the largest field.
bool takesOneDouble(std::string_view format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        if (!fieldWithinBound(format, i)) return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (!fieldWithinBound(format, i)) return false;
        }
        if (i < format.size() && format[i] == 'l') ++i; // "%lf" is a double too
        if (i >= format.size() || std::string_view("fFeEgGaA").find(format[i]) == std::string_view::npos)
            return false;
        ++conversions;
    }
    return conversions <= 1;
}

} // namespace

std::string format(double value, std::string_view pattern) {
    const std::string text(pattern);
    // A NUL byte would cut the format short of what was checked.
    if (text.find('\0') != std::string::npos || !takesOneDouble(text)) return text;
    return platform::formatC(text.c_str(), value);
}

double rounded(double value, int64_t toPlaces) {
    const double factor = std::pow(10.0, static_cast<double>(toPlaces));
    return std::round(value * factor) / factor;
}

std::string pointText(double a, double b) {
    auto part = [](double v) {
        std::string t = platform::numberText(v);
        std::erase(t, ',');
        return t;
    };
    return "{" + part(a) + "," + part(b) + "}";
}

std::pair<CGFloat, CGFloat> absoluteDistance(CGPoint p, CGPoint q) {
    return {std::abs(q.x - p.x), std::abs(q.y - p.y)};
}

std::string timeText(int64_t seconds) {
    const long long minutes = (seconds / 60) % 60;
    const long long secs = seconds % 60;
    const long long hours = seconds / 3600;
    if (seconds < 3600) return platform::formatC("%02lld:%02lld", minutes, secs);
    return platform::formatC("%02lld:%02lld:%02lld", hours, minutes, secs);
}

int64_t saturatingAdd(int64_t value, int64_t delta) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(value, delta, &sum)) return sum;
    return delta > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t saturatingSubtract(int64_t value, int64_t delta) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(value, delta, &difference)) return difference;
    return delta < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

} // namespace trovalinth
