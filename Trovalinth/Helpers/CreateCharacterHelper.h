#pragma once
// The character builder: turns one character of a level into a ready enemy node.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNodeEnemy2dBase.h"
#include "Trovalinth/Structs/character.h"
#include "Trovalinth/Structs/levelitems.h"

#include <memory>

namespace platform {
class SKNode;
class SKSpriteNode;
} // namespace platform

namespace trovalinth {

// Builds the enemy node of `levelItem` (where the character stands in this level, its name, z position
// and level-specific overrides in `properties`) from the character definition `element`:
// - the overrides are merged into a copy of the element (the caller's records are not changed): the
//   move direction, the per-device entries (named devices appended, the default entry merged field
//   by field), object class, gravity, collision texts, image direction and target distances;
// - size, offset and position come from the merged per-device list for the running device (size
//   96 x 96 when none or (0, 0)); the position is placed with the ground placement, in `node`'s space;
// - the node is named "ENEMY_<TYPE>_<name>" ("MIRAGE_..." for the mirage class), shows the first frame
//   of the atlas "<image>_<starting action>" and starts in Initial when the record has an initial
//   action, else in Idle; `target` becomes its target.
// The node is returned without a parent. Prints "name: <name>" while the scene logs debug messages,
// and "allowedTimesToHit: <count> is out of range, using 0" for a count of hits below 0 (used as 0).
// Never fails: absent values take their defaults; a record without an image uses the empty image
// name, an empty atlas the atlas name itself, and an object class text that names no class leaves the
// class enemyOneSlash (or, for the override's, the element's class).
SKSpriteNodeEnemy2dBase::Ptr CreateCharacterHelper(const CharacterLevelItem& levelItem,
                                                   const Character& element,
                                                   std::shared_ptr<platform::SKSpriteNode> target,
                                                   const platform::SKNode& node,
                                                   const std::shared_ptr<AppSharedSceneBase>& scene);

} // namespace trovalinth
