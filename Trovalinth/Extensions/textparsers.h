#pragma once
// Parsers for the texts in which configuration records keep positions, sizes, vectors, ranges and
// random position ranges. They never report an error: a text that does not fit its form yields a
// fixed fallback ((0, 0), 0...0, 0, nothing or an empty list).

#include "platform/geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovalinth {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGSize;
using platform::CGVector;

// A closed range lowerBound...upperBound; the parsers only ever produce lowerBound <= upperBound.
template <class T> struct ClosedRange {
    T lowerBound{};
    T upperBound{};
    friend constexpr bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

// Pairs: "{0.5,0.5}", "10,20", "{ 1.5 , -2 }". Braces and spaces are ignored; a text that does not
// split at "," into exactly two pieces gives (0, 0); a piece that is no number gives 0 for its own
// coordinate.
CGPoint toCGPoint(std::string_view text);
CGSize toCGSize(std::string_view text);
CGVector toCGVector(std::string_view text);
// The pair with both coordinates rounded to that many decimal places.
CGPoint toCGPosition(std::string_view text, int64_t places);

// Ranges: "0...0", "<2...5>", "1,000...2,500". A malformed range, or one whose lower bound exceeds
// its upper, gives 0...0.
ClosedRange<CGFloat> toCGFloatRange(std::string_view text);
ClosedRange<int64_t> toIntRange(std::string_view text);

// Draws an integer uniformly, without bias, from 0 to bound inclusive.
using RandomIntegerSource = std::function<uint64_t(uint64_t bound)>;
// The system's random source (a generator per thread, seeded from the operating system).
uint64_t systemRandomInteger(uint64_t bound);

// A point drawn from a random position range "{<0...10>,<5...5>}": x from the first range, then y
// from the second, both rounded to that many places. A range whose width is not finite counts as 0...0.
CGPoint toRandomCGPoint(std::string_view text, int64_t places);
CGPoint toRandomCGPoint(std::string_view text, int64_t places, const RandomIntegerSource& random);

// The whole text as a number rounded to that many places; 0 when it is no number.
CGFloat toFloat(std::string_view text, int64_t places);

// The whole text as an integer ("42", "-7", "+3"); nothing when it is no integer.
std::optional<int64_t> intValue(std::string_view text);

// The pieces between commas, untrimmed, empty pieces kept; the empty text gives the empty list.
std::vector<std::string> toList(std::string_view text);

// The text with a trailing "/" (unchanged when it already ends with one).
std::string ensureSeparator(std::string_view text);

} // namespace trovalinth
