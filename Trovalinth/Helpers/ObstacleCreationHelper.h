#pragma once
// What the builders share when they turn configuration records into nodes: placing a configured
// position on the ground of the level scene, and giving an obstacle its physics body and rotation.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNodeSharedBase.h"
#include "Trovalinth/Globals/enumerations.h"
#include "platform/geometry/geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {
class SKNode;
}

namespace trovalinth {

// --- ground placement

// A configured position (scene coordinates) turned into the position of a node that will be added
// to `node`: the offset is added; an element that uses gravity stands on the scene's ground at its
// x, lifted so that its bottom edge meets the ground (half its height for the anchors (0.5, 0.5)
// and (0, 0.5), its whole height for (0, 1), nothing for any other anchor); coordinates above the
// level-end bound become those of levelEndPoint; the result is converted into `node`'s space.
// An absent position gives (0, 0). Prints its arguments while the scene logs debug messages.
CGPoint getConvertedPosition(const std::optional<CGPoint>& originalPosition, CGSize size, CGPoint anchorPoint,
                             bool useGravity, CGPoint offset, const platform::SKNode& node,
                             AppSharedSceneBase& scene);

// --- obstacle body

// The category of an obstacle's body: the configured categories when there are any; otherwise
// staticObjectMovable for an obstacle that moves; otherwise by the last of its object classes
// (barrier and the ground-slam and rope-jump tutorials: staticObjectSpecialHandling;
// floorAboveGround: floorAboveGround; floorSubstitute: floor; hideOnTouch: staticObjectTouched;
// any other class: staticObjectBody; no class: 0).
uint32_t obstacleCategoryBitMask(const std::vector<collisionTypes>& category, CGPoint moveDistance,
                                 const std::vector<objectClassType>& objectClasses);

} // namespace trovalinth
