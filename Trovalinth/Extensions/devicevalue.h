#pragma once
// The per-device value lookup: from a `devices` list of DeviceProperties, the value of one field for
// the device the game runs on, read into a point, a size or a number.
//
// Precedence: the first entry listing runningDevice, else the first listing the global
// defaultDevice, else the first listing the case deviceName::defaultDevice, else the zero value. An
// entry counts when it has the field; a present text that does not read still wins and gives its
// parser's fallback. The two globals are read once at the start of every lookup; nothing is cached.

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/deviceproperties.h"
#include "platform/geometry/geometry.h"

#include <variant>
#include <vector>

namespace platform {
class SKNode;
class SKScene;
} // namespace platform

namespace trovalinth {

// altPosition, distance, offsetEdge, offsetHealthBar, offset, position and randomPositionRange give
// a CGPoint; digitSize, selectorSize and size a CGSize; fontSize a number.
using DeviceValue = std::variant<platform::CGPoint, platform::CGSize, platform::CGFloat>;

DeviceValue deviceValue(const std::vector<DeviceProperties>& devices, fieldList key);

// As above, except that position and altPosition come from the entry listing the case defaultDevice
// alone ((0, 0) without one), taken in the scene's coordinates and converted into the node's.
DeviceValue deviceValue(const std::vector<DeviceProperties>& devices, fieldList key,
                        const platform::SKScene& scene, const platform::SKNode& convertTo);

// The devices an entry serves, read from its deviceName comma list; an entry without the text
// serves no device.
std::vector<deviceName> devicesOf(const DeviceProperties& entry);

} // namespace trovalinth
