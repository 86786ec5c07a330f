// The parsers of the texts records keep (positions, sizes, ranges, lists, integers, number formats)
// on any text, each with its round trip: what a parser reads, written in its form, reads the same.

#include "fuzzsupport.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/numbertext.h"

using namespace trovalinth;
using fuzzsupport::sameNumber;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const CGPoint point = toCGPoint(text);
    const CGPoint again = toCGPoint(pointText(point.x, point.y));
    if (!sameNumber(point.x, again.x) || !sameNumber(point.y, again.y)) fuzzsupport::fail("point round trip");
    (void)toCGSize(text);
    (void)toCGVector(text);
    (void)toCGPosition(text, static_cast<int64_t>(size % 7) - 3);

    const auto ints = toIntRange(text);
    if (ints.lowerBound > ints.upperBound) fuzzsupport::fail("an integer range upside down");
    if (toIntRange(std::to_string(ints.lowerBound) + "..." + std::to_string(ints.upperBound)) != ints)
        fuzzsupport::fail("integer range round trip");
    const auto reals = toCGFloatRange(text);
    const auto realsAgain = toCGFloatRange(platform::numberText(reals.lowerBound) + "..." +
                                           platform::numberText(reals.upperBound));
    if (!sameNumber(reals.lowerBound, realsAgain.lowerBound) ||
        !sameNumber(reals.upperBound, realsAgain.upperBound))
        fuzzsupport::fail("real range round trip");

    uint64_t draws = 0;
    (void)toRandomCGPoint(text, 2,
                          [&](uint64_t bound) { return (draws++ * 0x9E3779B97F4A7C15ull) % (bound + 1); });
    (void)toFloat(text, 3);

    if (const auto v = intValue(text)) {
        if (intValue(std::to_string(*v)) != v) fuzzsupport::fail("integer round trip");
    }
    const auto pieces = toList(text);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i)
        joined += (i ? "," : "") + pieces[i];
    if (joined != text) fuzzsupport::fail("list round trip");

    (void)collisionBitwiseOr(text);
    (void)collisionBitwiseAnd(text);
    for (typeList kind : allCases<typeList>())
        (void)typeToList(text, kind);

    // The text as a number format: used only when it takes one double and its fields are small.
    const std::string formatted = format(1.5, text);
    if (formatted.size() > text.size() + 400) fuzzsupport::fail("a format grew beyond its fields");
    return 0;
}
