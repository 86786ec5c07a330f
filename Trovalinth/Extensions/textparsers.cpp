/*
 * Turns the texts of configuration records into points, sizes, vectors, ranges and numbers. Each
 * parser strips its decoration characters with removingAll, cuts the rest with splitDroppingEmpty
 * and reads the pieces through the platform number parsers, falling back to zero values when the
 * piece count or a number is wrong. Random points reuse the range parser for each coordinate and
 * draw through a RandomIntegerSource. The short overload passes the per-thread system generator; a
 * caller may pass its own.
 */
#include "Trovalinth/Extensions/textparsers.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "platform/foundation/numbertext.h"

#include <cmath>
#include <random>

namespace trovalinth {

namespace {

// Drops every character found in the set: "{ 1.5 , -2 }" with "{} " becomes "1.5,-2".
std::string removingAll(std::string_view text, std::string_view characters) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (characters.find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

// Cut at every occurrence of the separator, scanning from the left, dropping pieces of length zero.
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Runs of separators give no pieces: ",1,,2," split at "," gives "1" and "2".
    while (start <= text.size()) {
        const size_t at = text.find(separator, start);
        const size_t end = at == std::string_view::npos ? text.size() : at;
        if (end > start) pieces.push_back(text.substr(start, end - start));
        if (at == std::string_view::npos) break;
        start = at + separator.size();
    }
    return pieces;
}

struct Pair {
    CGFloat first = 0;
    CGFloat second = 0;
};

Pair readPair(std::string_view text) {
    const std::string stripped = removingAll(text, "{} ");
    const auto pieces = splitDroppingEmpty(stripped, ",");
    // Three numbers, or one, give (0, 0); "1,x" gives (1, 0), since only the bad piece falls back.
    if (pieces.size() != 2) return {};
    return {platform::parseDouble(pieces[0]).value_or(0), platform::parseDouble(pieces[1]).value_or(0)};
}

template <class T, class Read> ClosedRange<T> readRange(std::string_view text, Read read) {
    const std::string stripped = removingAll(text, "<>");
    const auto pieces = splitDroppingEmpty(stripped, "...");
    if (pieces.size() != 2) return {};
    // Commas inside a bound are thousands separators: "1,000...2,500" reads as 1000...2500. Four
    // dots, as in "2....5", split into "2" and ".5".
    const auto lower = read(removingAll(pieces[0], ","));
    if (!lower) return {};
    const auto upper = read(removingAll(pieces[1], ","));
    if (!upper) return {};
    if (!(*lower <= *upper)) return {}; // also refuses a not-a-number bound
    return {*lower, *upper};
}

// Doubles hold every integer up to 2^53 exactly, so r times 2^-53 is an exact fraction in [0, 1).
constexpr uint64_t twoTo53 = uint64_t{1} << 53;

CGFloat draw(const ClosedRange<CGFloat>& range, const RandomIntegerSource& random) {
    const CGFloat width = range.upperBound - range.lowerBound;
    if (!std::isfinite(width)) return 0; // no defined draw: read as 0...0
    const uint64_t r = random(twoTo53);
    // The inclusive top draw lands exactly on the upper bound. For 0...10, r = 2^52 gives 0 + 10 *
    // 0.5 = 5.
    if (r >= twoTo53) return range.upperBound;
    return range.lowerBound + width * (static_cast<CGFloat>(r) * 0x1p-53);
}

} // namespace

CGPoint toCGPoint(std::string_view text) {
    const Pair p = readPair(text);
    return {p.first, p.second};
}

CGSize toCGSize(std::string_view text) {
    const Pair p = readPair(text);
    return {p.first, p.second};
}

CGVector toCGVector(std::string_view text) {
    const Pair p = readPair(text);
    return {p.first, p.second};
}

CGPoint toCGPosition(std::string_view text, int64_t places) {
    const Pair p = readPair(text);
    return {rounded(p.first, places), rounded(p.second, places)};
}

ClosedRange<CGFloat> toCGFloatRange(std::string_view text) {
    return readRange<CGFloat>(text, [](const std::string& piece) { return platform::parseDouble(piece); });
}

ClosedRange<int64_t> toIntRange(std::string_view text) {
    return readRange<int64_t>(text, [](const std::string& piece) { return platform::parseInt64(piece); });
}

uint64_t systemRandomInteger(uint64_t bound) {
    // The generator is seeded once per thread, and the distribution includes bound itself.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_int_distribution<uint64_t>(0, bound)(generator);
}

CGPoint toRandomCGPoint(std::string_view text, int64_t places) {
    return toRandomCGPoint(text, places, systemRandomInteger);
}

CGPoint toRandomCGPoint(std::string_view text, int64_t places, const RandomIntegerSource& random) {
    const std::string stripped = removingAll(text, "{} ");
    const auto pieces = splitDroppingEmpty(stripped, ",");
    if (pieces.size() != 2) return {};
    // A coordinate that is not a range, such as the bare "3" in "{3,<0...1>}", parses as 0...0 and
    // draws 0. x draws before y, so a scripted source answers them in that order.
    const auto xRange = toCGFloatRange(pieces[0]);
    const auto yRange = toCGFloatRange(pieces[1]);
    const CGFloat x = draw(xRange, random);
    const CGFloat y = draw(yRange, random);
    return {rounded(x, places), rounded(y, places)};
}

CGFloat toFloat(std::string_view text, int64_t places) {
    return rounded(platform::parseDouble(text).value_or(0), places);
}

std::optional<int64_t> intValue(std::string_view text) {
    return platform::parseInt64(text);
}

std::vector<std::string> toList(std::string_view text) {
    std::vector<std::string> out;
    // Unlike splitDroppingEmpty, this keeps empty pieces: "a,,b," gives "a", "", "b", "", and ","
    // alone gives two empty texts.
    if (text.empty()) return out;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            break;
        }
        out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

std::string ensureSeparator(std::string_view text) {
    std::string out(text);
    // The empty text becomes "/".
    if (out.empty() || out.back() != '/') out.push_back('/');
    return out;
}

} // namespace trovalinth
