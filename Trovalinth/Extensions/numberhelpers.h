#pragma once
// Small pure helpers for numbers, points, angles and times.

#include "platform/geometry/geometry.h"

#include <concepts>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

namespace trovalinth {

using platform::CGFloat;
using platform::CGPoint;

// The printf-style format applied to the value as its single floating-point argument, without
// localisation ("%.0f" shows a coordinate as a whole number). A format with any other conversion, or
// more than one, or a width or precision above 64, cannot take the value and is returned unchanged.
std::string format(double value, std::string_view pattern);

// The value rounded to that many decimal places, halves away from zero; negative places round to tens,
// hundreds and so on.
double rounded(double value, int64_t toPlaces);

// "{a,b}" with each number in its shortest round-trip text ("{2.0,3.0}", "{0.5,0.5}").
std::string pointText(double a, double b);

// The distance between two points along x, then along y; both never negative.
std::pair<CGFloat, CGFloat> absoluteDistance(CGPoint p, CGPoint q);

// Angles: an integer converts to a double; a floating-point value keeps its own kind.
// Multiplication first, division last.
template <std::integral I> double degreesToRadians(I degrees) {
    return static_cast<double>(degrees) * std::numbers::pi / 180.0;
}
template <std::integral I> double radiansToDegrees(I radians) {
    return static_cast<double>(radians) * 180.0 / std::numbers::pi;
}
template <std::floating_point F> F degreesToRadians(F degrees) {
    return degrees * std::numbers::pi_v<F> / F(180);
}
template <std::floating_point F> F radiansToDegrees(F radians) {
    return radians * F(180) / std::numbers::pi_v<F>;
}

// "mm:ss" below an hour, "hh:mm:ss" from an hour on (hours not wrapped), each field two digits at least.
std::string timeText(int64_t seconds);

// value + delta and value - delta, stopping at the 64-bit limits instead of overflowing.
int64_t saturatingAdd(int64_t value, int64_t delta);
int64_t saturatingSubtract(int64_t value, int64_t delta);

// Integer and flag conversions. (The flag overload only takes a real bool, so a text never converts
// into it by accident.)
inline bool boolValue(int64_t value) {
    return value != 0;
}
template <std::same_as<bool> B> int64_t intValue(B value) {
    return value ? 1 : 0;
}

} // namespace trovalinth
