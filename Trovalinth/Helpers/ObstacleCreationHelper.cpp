#include "Trovalinth/Helpers/ObstacleCreationHelper.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Globals/engineglobals.h"
#include "platform/foundation/output.h"
#include "platform/scene/node.h"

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

} // namespace trovalinth
