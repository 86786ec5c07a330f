#pragma once
// Numbers read from records brought into the range their use can take. A value that has to move is
// reported, when `report` is true (the builders and nodes pass their scene's logDebugMessages), with
// one line: "<field>: <value> is out of range, using <used>" ("nothing" when the value is dropped).

#include <cstdint>
#include <optional>
#include <string_view>

namespace trovalinth {

// The line itself (for a value refused in a way of its own).
void reportOutOfRange(std::string_view field, std::string_view value, std::string_view used);

// The count itself when it lies in [lowest, highest], else the nearer bound.
int64_t limitedCount(std::string_view field, int64_t value, int64_t lowest, int64_t highest, bool report);

// A sound's volume as the audio node takes it: 0 to 1, values beyond moved to the nearer end; not a
// number gives nothing (the sound keeps its own volume).
std::optional<float> limitedVolume(std::string_view field, double value, bool report);

} // namespace trovalinth
