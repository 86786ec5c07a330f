/*
 * Turns obstacle records into scene nodes. getConvertedPosition places a configured point,
 * standing on the scene's ground when gravity applies, in the space of the node that will hold it.
 * buildObstacleBody picks the body's category through obstacleCategoryBitMask and its shapes
 * through obstacleShapeBodies, then hands both to addPhysics on the node. buildObstacleRotation
 * attaches the turning actions; for a pinned rotation it builds a parent and a pivot around the
 * node, placing the parent through getConvertedPosition. The only state they share is the scene
 * passed in, which supplies the ground height and the debug flag, and the node being built.
 */
#include "Trovalinth/Helpers/ObstacleCreationHelper.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Globals/engineglobals.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"
#include "platform/scene/actions.h"
#include "platform/scene/node.h"
#include "platform/scene/physics.h"

#include <numbers>

namespace trovalinth {

namespace {

// How far an element that stands on the ground is lifted above it, by its anchor point.
CGFloat anchorLift(CGPoint anchorPoint, CGSize size) {
    // Anchors are compared exactly. With a height of 80, the anchor (0.5, 0.5) gives a lift of 40
    // and (0, 1) gives 80; an anchor such as (0.5, 0) or (0.49, 0.5) gives 0.
    if (anchorPoint == CGPoint{0.5, 0.5} || anchorPoint == CGPoint{0, 0.5}) return size.height / 2;
    if (anchorPoint == CGPoint{0, 1}) return size.height;
    return 0;
}

} // namespace

CGPoint getConvertedPosition(const std::optional<CGPoint>& originalPosition, CGSize size, CGPoint anchorPoint,
                             bool useGravity, CGPoint offset, const platform::SKNode& node,
                             AppSharedSceneBase& scene) {
    // An absent position returns the origin as is: nothing is printed and nothing is converted
    // into `node`'s space.
    if (!originalPosition) return {0, 0};
    if (scene.logDebugMessages) {
        using platform::description;
        platform::printLine("originalPosition: " + description(*originalPosition) + " \n" + "size: " +
                            description(size) + " \n" + "anchorPoint: " + description(anchorPoint) + " \n" +
                            "useGravity: " + (useGravity ? "true" : "false") + " \n" +
                            "offset: " + description(offset) + "\n");
    }
    // The lift is only used on the gravity path; without gravity the configured y is kept.
    const CGFloat lift = useGravity ? anchorLift(anchorPoint, size) : 0;
    // The ground is looked up at the resolved x before the offset is added. For example, a
    // resolved position (300, 50), offset (10, 5), height 80, centred anchor and ground 100 at x
    // 300 give (310, 100 + 40 + 5 = 145).
    const CGPoint position = resolvingLevelEnd(*originalPosition);
    const CGFloat x = position.x + offset.x;
    const CGFloat y =
        useGravity ? scene.determineGroundBaseY(position.x) + lift + offset.y : position.y + offset.y;
    // Conversion comes last, so the offset and the lift are measured in scene units, not in
    // `node`'s units.
    return node.convertFrom({x, y}, scene);
}

uint32_t obstacleCategoryBitMask(const std::vector<collisionTypes>& category, CGPoint moveDistance,
                                 const std::vector<objectClassType>& objectClasses) {
    // Configured categories win outright and are ORed together; the move distance and the classes
    // are then ignored.
    if (!category.empty()) return collisionBitwiseOr(category);
    // Any non-zero move distance, in either axis, marks the body as movable before the classes are
    // looked at.
    if (!(moveDistance == CGPoint{0, 0})) return rawValue(collisionTypes::staticObjectMovable);
    if (objectClasses.empty()) return 0;
    // Only the last class decides. For example, [hideOnTouch, barrier] gives
    // staticObjectSpecialHandling.
    switch (objectClasses.back()) {
    case objectClassType::barrier:
    case objectClassType::tutorialGroundSlam:
    case objectClassType::tutorialRopeJump:
        return rawValue(collisionTypes::staticObjectSpecialHandling);
    case objectClassType::floorAboveGround:
        return rawValue(collisionTypes::floorAboveGround);
    case objectClassType::floorSubstitute:
        return rawValue(collisionTypes::floor);
    case objectClassType::hideOnTouch:
        return rawValue(collisionTypes::staticObjectTouched);
    default:
        return rawValue(collisionTypes::staticObjectBody);
    }
}

SKSpriteNodeSharedBase::BodyList obstacleShapeBodies(const PhysicsProperty& physics, CGSize nodeSize) {
    using platform::SKPhysicsBody;
    SKSpriteNodeSharedBase::BodyList bodies;
    if (physics.edges) {
        for (const auto& edge : *physics.edges) {
            CGPoint start = toCGPoint(edge.startPoint);
            CGPoint end = toCGPoint(edge.endPoint);
            // For example, with a node width of 200, a start x of -9999 becomes -100; a start x of
            // -9998 is kept as it is.
            if (start.x == -9999) start.x = -nodeSize.width / 2;
            if (end.x == 9999) end.x = nodeSize.width / 2;
            if (start.y == -9999) start.y = -nodeSize.height / 2;
            if (end.y == 9999) end.y = nodeSize.height / 2;
            bodies.push_back(SKPhysicsBody::edgeFrom(start, end));
        }
    }
    if (physics.radiuses)
        for (const auto& circle : *physics.radiuses)
            bodies.push_back(SKPhysicsBody::circleOfRadius(circle.radius));
    if (physics.rectangles)
        for (const auto& rect : *physics.rectangles)
            bodies.push_back(SKPhysicsBody::rectangleOf(toCGSize(rect.size),
                                                        rect.center ? toCGPoint(*rect.center) : CGPoint{}));
    return bodies;
}

void buildObstacleBody(SKSpriteNodeSharedBase& obstacleNode, const Obstacle& record,
                       const std::string& imageName, const std::vector<collisionTypes>& category,
                       const std::vector<collisionTypes>& contact,
                       const std::vector<collisionTypes>& collision, CGPoint moveDistance, bool isDynamic,
                       bool useGravity, bool usePrecision, bool isPinned) {
    const uint32_t categoryMask =
        obstacleCategoryBitMask(category, moveDistance, obstacleNode.objectClassType);
    // Without a physics record the list stays empty, so the body falls back to the outline of
    // `imageName`.
    const auto bodies = record.physics ? obstacleShapeBodies(*record.physics, obstacleNode.size)
                                       : SKSpriteNodeSharedBase::BodyList{};
    const uint32_t collisionMask = collisionBitwiseOr(collision);
    const uint32_t contactMask = collisionBitwiseOr(contact);
    // A mask that comes out as 0 is passed as absent rather than as 0.
    const auto collisionArg = collisionMask == 0 ? std::nullopt : std::optional<uint32_t>(collisionMask);
    const auto contactArg = contactMask == 0 ? std::nullopt : std::optional<uint32_t>(contactMask);
    if (!bodies.empty())
        obstacleNode.addPhysics(bodies, categoryMask, collisionArg, contactArg, isDynamic, useGravity, false,
                                usePrecision, isPinned);
    else
        obstacleNode.addPhysics(imageName, categoryMask, collisionArg, contactArg, isDynamic, useGravity,
                                false, usePrecision, isPinned);
    // The vector comparison only matches a single class. [springboardMushroom, barrier] keeps its
    // mass, and so does a node whose body was not created.
    if (obstacleNode.objectClassType == std::vector<objectClassType>{objectClassType::springboardMushroom} &&
        obstacleNode.physicsBody)
        obstacleNode.physicsBody->setMass(10000);
}

namespace {

// An absent device list, or a value held as another type, gives a default-constructed T, such as a
// zero CGSize.
template <class T>
T deviceValueOr(const std::optional<std::vector<DeviceProperties>>& devices, fieldList key) {
    if (!devices) return T{};
    const DeviceValue value = deviceValue(*devices, key);
    if (const T* v = std::get_if<T>(&value)) return *v;
    return T{};
}

} // namespace

std::shared_ptr<SKSpriteNode2dBase>
buildObstacleRotation(const std::shared_ptr<SKSpriteNode2dBase>& obstacleNode, const Obstacle& record,
                      bool rotateForever, CGFloat rotation, CGFloat rotateDuration, rotationType rotateType,
                      bool rotationPin, CGFloat rotateDelay, CGPoint anchorPoint, CGFloat zPosition,
                      bool useGravity, const platform::SKNode& node,
                      const std::shared_ptr<AppSharedSceneBase>& scene) {
    using platform::SKAction;
    // The angle is in radians, so 90 degrees gives about 1.5708.
    const CGFloat angle = rotation * std::numbers::pi / 180;
    const CGFloat duration = rotateDuration;

    // A fixed rotation sets both the stored degrees and the radians and starts no action.
    if (!rotateForever) {
        obstacleNode->rotation = rotation;
        obstacleNode->zRotation = angle;
        return obstacleNode;
    }
    if (!rotationPin) {
        // Without a pin no delay is used. A pendulum swings by the angle and back with no pauses,
        // and any other type keeps turning by the angle, so it spins.
        if (rotateType == rotationType::pendulum)
            obstacleNode->run(SKAction::repeatForever(
                SKAction::sequence({SKAction::rotate(angle, duration), SKAction::rotate(-angle, duration)})));
        else
            obstacleNode->run(SKAction::repeatForever(SKAction::rotate(angle, duration)));
        return obstacleNode;
    }

    // A rotation about a pin held by a parent node.
    obstacleNode->zPosition = -1;
    // The search stops at the first sibling typed "parent". With none, the parent has an empty
    // image, a zero size and the configured position (0, 0).
    const SiblingProperties* parentSibling = nullptr;
    if (record.siblings)
        for (const auto& sibling : *record.siblings)
            if (sibling.siblingType.value_or("") == "parent") {
                parentSibling = &sibling;
                break;
            }
    const std::string image = parentSibling ? parentSibling->image.value_or("") : "";
    const auto devices = parentSibling ? parentSibling->devices : std::nullopt;
    const CGSize siblingSize = deviceValueOr<CGSize>(devices, fieldList::size);
    const CGPoint siblingPosition = deviceValueOr<CGPoint>(devices, fieldList::position);
    // siblingPosition always reaches getConvertedPosition as a present value, so even a missing
    // sibling is ground-placed at x 0 rather than taking the absent-position shortcut.
    const CGPoint placed = getConvertedPosition(siblingPosition, siblingSize, anchorPoint, useGravity,
                                                CGPoint{0, 0}, node, *scene);
    // The name uses the configured x, not the converted one.
    const std::string name =
        "OBJECT_rotate_" + record.name.value_or("") + "_" + platform::numberText(siblingPosition.x);
    auto parent = SKSpriteNode2dBase::withImageName(image, name, placed, CGSize{0, 0}, anchorPoint, zPosition,
                                                    scene, 1, CGPoint{0, 0});
    parent->size = siblingSize;

    auto pivot = platform::SKNode::node();
    pivot->position = {0, 0};
    pivot->zPosition = -1;
    // The node is detached first, so the pivot is its only parent even if it had already been
    // added elsewhere.
    obstacleNode->removeFromParent();
    pivot->addChild(obstacleNode);
    // For example, a rotation of 45, a duration of 2 and a delay of 1 give a pendulum cycle of 2 +
    // 1 + 2 + 1 = 6 seconds, and 3 seconds per step otherwise.
    if (rotateType == rotationType::pendulum)
        pivot->run(SKAction::repeatForever(
            SKAction::sequence({SKAction::rotate(angle, duration), SKAction::wait(rotateDelay),
                                SKAction::rotate(-angle, duration), SKAction::wait(rotateDelay)})));
    else
        pivot->run(SKAction::repeatForever(
            SKAction::sequence({SKAction::rotate(angle, duration), SKAction::wait(rotateDelay)})));
    parent->addChild(pivot);
    // The caller must add this parent to its tree, not the obstacle node, which now sits two
    // levels below it.
    return parent;
}

} // namespace trovalinth
