#pragma once
// The public obstacle builder: one Obstacle record turned into a ready obstacle node.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "Trovalinth/Structs/obstacle.h"

#include <memory>

namespace platform {
class SKNode;
}

namespace trovalinth {

// Builds the obstacle node of `ld` for the running device, placed in `node`'s coordinate space
// (standing on the scene's ground when it uses gravity), named "OBJECT_" (or "MIRAGE_") + the record's
// name + "_" + its x, with its records, child sprites, body, animation, constant sounds and rotation.
// Returns the node without a parent, or for a rotation about a pin the parent node holding it; the
// caller adds it to its tree. Never fails: absent values take their defaults; a count of hits below 0
// is used as 0 and told with the line "allowedTimesToHit: <count> is out of range, using 0" while the
// scene logs debug messages.
std::shared_ptr<SKSpriteNode2dBase> CreateObstacleHelper(const Obstacle& ld, const platform::SKNode& node,
                                                         const std::shared_ptr<AppSharedSceneBase>& scene);

} // namespace trovalinth
