#include "Trovalinth/Helpers/ObstacleCreationHelper.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Globals/engineglobals.h"
#include "platform/foundation/output.h"
#include "platform/scene/node.h"
#include "platform/scene/physics.h"

namespace trovalinth {

namespace {

// How far an element that stands on the ground is lifted above it, by its anchor point.
CGFloat anchorLift(CGPoint anchorPoint, CGSize size) {
    if (anchorPoint == CGPoint{0.5, 0.5} || anchorPoint == CGPoint{0, 0.5}) return size.height / 2;
    if (anchorPoint == CGPoint{0, 1}) return size.height;
    return 0;
}

} // namespace

CGPoint getConvertedPosition(const std::optional<CGPoint>& originalPosition, CGSize size, CGPoint anchorPoint,
                             bool useGravity, CGPoint offset, const platform::SKNode& node,
                             AppSharedSceneBase& scene) {
    if (!originalPosition) return {0, 0};
    if (scene.logDebugMessages) {
        using platform::description;
        platform::printLine("originalPosition: " + description(*originalPosition) + " \n" + "size: " +
                            description(size) + " \n" + "anchorPoint: " + description(anchorPoint) + " \n" +
                            "useGravity: " + (useGravity ? "true" : "false") + " \n" +
                            "offset: " + description(offset) + "\n");
    }
    const CGFloat lift = useGravity ? anchorLift(anchorPoint, size) : 0;
    const CGPoint position = resolvingLevelEnd(*originalPosition);
    const CGFloat x = position.x + offset.x;
    const CGFloat y =
        useGravity ? scene.determineGroundBaseY(position.x) + lift + offset.y : position.y + offset.y;
    return node.convertFrom({x, y}, scene);
}

uint32_t obstacleCategoryBitMask(const std::vector<collisionTypes>& category, CGPoint moveDistance,
                                 const std::vector<objectClassType>& objectClasses) {
    if (!category.empty()) return collisionBitwiseOr(category);
    if (!(moveDistance == CGPoint{0, 0})) return rawValue(collisionTypes::staticObjectMovable);
    if (objectClasses.empty()) return 0;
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
    const auto bodies = record.physics ? obstacleShapeBodies(*record.physics, obstacleNode.size)
                                       : SKSpriteNodeSharedBase::BodyList{};
    const uint32_t collisionMask = collisionBitwiseOr(collision);
    const uint32_t contactMask = collisionBitwiseOr(contact);
    const auto collisionArg = collisionMask == 0 ? std::nullopt : std::optional<uint32_t>(collisionMask);
    const auto contactArg = contactMask == 0 ? std::nullopt : std::optional<uint32_t>(contactMask);
    if (!bodies.empty())
        obstacleNode.addPhysics(bodies, categoryMask, collisionArg, contactArg, isDynamic, useGravity, false,
                                usePrecision, isPinned);
    else
        obstacleNode.addPhysics(imageName, categoryMask, collisionArg, contactArg, isDynamic, useGravity,
                                false, usePrecision, isPinned);
    if (obstacleNode.objectClassType == std::vector<objectClassType>{objectClassType::springboardMushroom} &&
        obstacleNode.physicsBody)
        obstacleNode.physicsBody->setMass(10000);
}

} // namespace trovalinth
