#pragma once
// What the builders share when they turn configuration records into nodes: placing a configured
// position on the ground of the level scene, and giving an obstacle its physics body and rotation.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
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

// The bodies of an obstacle's configured shapes, edges first, then circles, then rectangles (its
// polygons are not used). An edge start x (y) of exactly -9999 becomes minus half the node's width
// (height), an end x (y) of exactly 9999 plus half of it; circles are centred on the node whatever
// their centre; rectangles are centred on their centre ((0, 0) when absent).
SKSpriteNodeSharedBase::BodyList obstacleShapeBodies(const PhysicsProperty& physics, CGSize nodeSize);

// Gives an obstacle node its body: a compound body of its configured shapes, or the outline of its
// image when it has none; the category as obstacleCategoryBitMask gives it, the collision and contact
// masks from their lists (absent when empty), no rotation by forces. A node whose only object class is
// springboardMushroom gets a mass of 10000.
void buildObstacleBody(SKSpriteNodeSharedBase& obstacleNode, const Obstacle& record,
                       const std::string& imageName, const std::vector<collisionTypes>& category,
                       const std::vector<collisionTypes>& contact,
                       const std::vector<collisionTypes>& collision, CGPoint moveDistance, bool isDynamic,
                       bool useGravity, bool usePrecision, bool isPinned);

// --- obstacle rotation

// Makes an obstacle turn and gives the node the builder returns. With `rotation` in degrees, the
// angle a = rotation x pi / 180 and the duration d = rotateDuration:
// - not forever: the node keeps `rotation` and is turned to a; the node itself is returned;
// - forever without a pin: the node turns by a over d seconds forever, or for a pendulum by a and back
//   by -a; the node itself is returned;
// - forever about a pin: the node (z position -1) becomes the grandchild of a parent node made from
//   the record's first "parent" sibling (its image, size and ground-placed position), named
//   "OBJECT_rotate_" + the record's name + "_" + the x of the sibling's configured position; the
//   plain node between them (z position -1) turns by a over d and waits rotateDelay, forever, or for
//   a pendulum turns by a, waits, turns by -a and waits. The parent node is returned.
std::shared_ptr<SKSpriteNode2dBase>
buildObstacleRotation(const std::shared_ptr<SKSpriteNode2dBase>& obstacleNode, const Obstacle& record,
                      bool rotateForever, CGFloat rotation, CGFloat rotateDuration, rotationType rotateType,
                      bool rotationPin, CGFloat rotateDelay, CGPoint anchorPoint, CGFloat zPosition,
                      bool useGravity, const platform::SKNode& node,
                      const std::shared_ptr<AppSharedSceneBase>& scene);

} // namespace trovalinth
