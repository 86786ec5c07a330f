/*
 * Clamps numbers from records to the range their consumer accepts and, when asked, prints one line
 * per moved value through platform::printLine.
 */
#include "Trovalinth/Extensions/valuelimits.h"

#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"

#include <cmath>
#include <string>

namespace trovalinth {

void reportOutOfRange(std::string_view field, std::string_view value, std::string_view used) {
    platform::printLine(std::string(field) + ": " + std::string(value) + " is out of range, using " +
                        std::string(used));
}

int64_t limitedCount(std::string_view field, int64_t value, int64_t lowest, int64_t highest, bool report) {
    if (value >= lowest && value <= highest) return value;
    // A value below the range takes lowest and one above takes highest. For field "count", 12 in
    // [0, 10] becomes 10 and prints "count: 12 is out of range, using 10".
    const int64_t used = value < lowest ? lowest : highest;
    if (report) reportOutOfRange(field, std::to_string(value), std::to_string(used));
    return used;
}

std::optional<float> limitedVolume(std::string_view field, double value, bool report) {
    if (value >= 0 && value <= 1) return static_cast<float>(value);
    // Not a number fails both comparisons above. It is tested before clamping, since NaN < 0 is
    // false and the value would otherwise become 1.
    if (std::isnan(value)) {
        if (report) reportOutOfRange(field, platform::numberText(value), "nothing");
        return std::nullopt;
    }
    const float used = value < 0 ? 0.0f : 1.0f;
    if (report) reportOutOfRange(field, platform::numberText(value), platform::numberText(used));
    return used;
}

} // namespace trovalinth
