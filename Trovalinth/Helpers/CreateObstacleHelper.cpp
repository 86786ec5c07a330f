/*
 * Builds an obstacle or object sprite node from one Obstacle record, in the numbered steps below.
 * Defaults are resolved first, one image is picked from a comma list, and the mask texts become
 * lists of collisionTypes. The node is then created, placed in node's space with
 * getConvertedPosition, named, and given child sprites and move ranges; it may also lock the
 * scene's alternate scene. Body, animation, constant audio and rotation come last, and the node
 * that buildObstacleRotation returns is the result.
 */
#include "Trovalinth/Helpers/CreateObstacleHelper.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Extensions/valuelimits.h"
#include "Trovalinth/Helpers/ObstacleCreationHelper.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"
#include "platform/scene/sprite.h"

#include <algorithm>
#include <limits>
#include <variant>

namespace trovalinth {

namespace {

// Reads one point field for the running device; an absent list or a value that is not a point
// gives (0, 0).
CGPoint pointValue(const std::optional<std::vector<DeviceProperties>>& devices, fieldList key) {
    if (!devices) return {};
    const DeviceValue value = deviceValue(*devices, key);
    if (const auto* p = std::get_if<CGPoint>(&value)) return *p;
    return {};
}

// Same for sizes; a (0, 0) size later makes placement use the node's own size.
CGSize sizeValue(const std::optional<std::vector<DeviceProperties>>& devices, fieldList key) {
    if (!devices) return {};
    const DeviceValue value = deviceValue(*devices, key);
    if (const auto* s = std::get_if<CGSize>(&value)) return *s;
    return {};
}

// One of the comma-separated image names, chosen at random (empty parts dropped).
std::string chooseImageName(const std::string& image) {
    // Text without a comma is returned unchanged, the empty text included. For "rock1,,rock2" the
    // empty middle part is dropped and the index is drawn with systemRandomInteger(1).
    if (image.find(',') == std::string::npos) return image;
    std::vector<std::string> parts;
    for (auto& part : toList(image))
        if (!part.empty()) parts.push_back(std::move(part));
    // A text of commas only gives the empty image name.
    if (parts.empty()) return "";
    return parts[static_cast<size_t>(systemRandomInteger(parts.size() - 1))];
}

std::vector<collisionTypes> collisionList(const std::optional<std::string>& text) {
    // An absent mask text gives an empty list.
    if (!text) return {};
    return typeToList<typeList::collisionType>(*text);
}

std::optional<std::string> extraValue(const std::optional<std::vector<ExtraProperties>>& extras,
                                      const std::string& key) {
    if (!extras) return std::nullopt;
    // The first entry whose name equals key wins; later entries of that name are ignored.
    for (const auto& entry : *extras)
        if (entry.name == key) return entry.value;
    return std::nullopt;
}

bool contains(const std::vector<objectClassType>& list, objectClassType value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

std::shared_ptr<SKSpriteNode2dBase>
CreateObstacleHelper(const Obstacle& ld, const platform::SKNode& node,
                     const std::shared_ptr<AppSharedSceneBase>& sceneArgument) {
    // A game always passes its scene; without one the node gets a fresh scene of its own.
    const std::shared_ptr<AppSharedSceneBase> scene =
        sceneArgument ? sceneArgument : std::make_shared<AppSharedSceneBase>();

    // 1. Values with their defaults.
    const bool usePhysics = ld.usePhysics.value_or(true);
    // Gravity and dynamics default to on here; the character builder treats an absent gravity flag
    // differently.
    const bool useGravity = ld.useGravity.value_or(true);
    const bool isDynamic = ld.isDynamic.value_or(true);
    const bool isPinned = ld.isPinned.value_or(false);
    const CGPoint moveDistance = toCGPoint(ld.maximumDistance.value_or(""));
    const std::string objectActsOn = ld.objectActsOn.value_or("");
    const std::string callbackFunction = ld.callbackFunction.value_or("");
    const CGFloat alpha = ld.alpha.value_or(1.0);
    const bool darken = ld.darken.value_or(false);
    const CGPoint anchorPoint = ld.anchorPoint ? toCGPoint(*ld.anchorPoint) : CGPoint{0.5, 0.5};
    CGSize size = sizeValue(ld.devices, fieldList::size);
    const CGPoint offset = pointValue(ld.devices, fieldList::offset);
    const CGFloat zPosition = ld.zPosition.value_or(0);
    // The blend factor matters only when darken tints the node black.
    const CGFloat colorBlendFactor = ld.colorBlendFactor.value_or(0.5);
    // A count of hits below 0 has no meaning (0 already makes every hit the last).
    const int64_t allowedTimesToHit =
        limitedCount("allowedTimesToHit", ld.allowedTimesToHit.value_or(1), 0,
                     std::numeric_limits<int64_t>::max(), scene->logDebugMessages);
    const CGPoint offsetHealthBar = pointValue(ld.devices, fieldList::offsetHealthBar);
    const bool usePrecision = ld.usePrecision.value_or(false);
    // A direction text that names no case counts as absent.
    const pathDirection damageDirection =
        from<pathDirection>(ld.damageDirection.value_or("all")).value_or(pathDirection::all);
    const CGPoint randomPosition = pointValue(ld.devices, fieldList::randomPositionRange);
    const CGPoint configuredPosition = pointValue(ld.devices, fieldList::position);

    // 2. Image name.
    const std::string imageName = chooseImageName(ld.image.value_or(""));

    // 3. Collision lists.
    std::vector<collisionTypes> category, contact, collision;
    if (ld.collisionMasks) {
        category = collisionList(ld.collisionMasks->category);
        contact = collisionList(ld.collisionMasks->contact);
        collision = collisionList(ld.collisionMasks->collision);
    }

    // 4. Rotation and extra values.
    const RotationProperties rotationValues = ld.rotationProperties.value_or(RotationProperties{});
    const bool rotateForever = rotationValues.rotateForever.value_or(false);
    const CGFloat rotation = rotationValues.rotation.value_or(0);
    const CGFloat rotateDuration = rotationValues.rotateDuration.value_or(0);
    const rotationType rotateType =
        from<rotationType>(rotationValues.rotateType.value_or("none")).value_or(rotationType::none);
    const bool rotationPin = rotationValues.rotationPin.value_or(false);
    const CGFloat rotateDelay = rotationValues.rotateDelay.value_or(0);
    // Extra values are looked up by exact name; AltStepNumber defaults to "1" and is used by the
    // alternate scene classes.
    const std::string altStepNumber = extraValue(ld.extraProperties, "AltStepNumber").value_or("1");
    const std::string falseImage = extraValue(ld.extraProperties, "falseImage").value_or("");
    const CGSize falseImageSize = toCGSize(extraValue(ld.extraProperties, "falseImageSize").value_or(""));
    const CGPoint falseImagePosition =
        toCGPosition(extraValue(ld.extraProperties, "falseImagePosition").value_or(""), 1);

    // 5. The node.
    auto obstacle = SKSpriteNode2dBase::withImageName(imageName, "", CGPoint{0, 0}, size, anchorPoint,
                                                      zPosition, scene, allowedTimesToHit, offsetHealthBar);

    // 6.-7. Random displacement.
    const CGPoint displaced{configuredPosition.x + randomPosition.x, configuredPosition.y + randomPosition.y};
    // The debug lines show the displaced position before placement converts it.
    if (scene->logDebugMessages) {
        platform::printLine("name: " + ld.name.value_or("no name"));
        platform::printLine("position: " + platform::description(displaced) +
                            " - rangePosition: " + platform::description(randomPosition));
    }

    // 8.-9. Size and placement.
    if (size.width == 0 && size.height == 0) size = obstacle->size;
    // The range is added as it stands: position (100, 0) with range (20, 0) is placed from (120,
    // 0). A (0, 0) size was replaced above by the size withImageName gave the node, but only for
    // this placement; the node's size is not changed.
    const CGPoint converted =
        getConvertedPosition(displaced, size, anchorPoint, useGravity, offset, node, *scene);

    // 10.-11. Object classes and name. A record without a name gives an empty middle part.
    const std::vector<objectClassType> classes =
        typeToList<typeList::objectClassType>(ld.objectClassType.value_or(""));
    // The prefix switches when any listed class is mirage.
    const std::string prefix = contains(classes, objectClassType::mirage) ? "MIRAGE_" : "OBJECT_";
    // The placed x ends the name, so two records with the same name at different x get different
    // node names.
    const std::string nodeName = prefix + ld.name.value_or("") + "_" + platform::numberText(converted.x);

    // 12. Fields.
    obstacle->name = nodeName;
    // The starting position is the placed point, not the configured one.
    obstacle->position = converted;
    obstacle->startingPosition = obstacle->position;
    obstacle->objectActsOn = objectActsOn;
    obstacle->callbackFunction = callbackFunction;
    obstacle->alpha = alpha;
    obstacle->damageDirection = damageDirection;
    obstacle->hidesBehindObject = ld.hidesBehindObject.value_or("");
    obstacle->extraProperties = ld.extraProperties;
    // Cycle-end properties come only from the animation record; without one the list is empty.
    obstacle->cycleEndProperties = (ld.animation && ld.animation->cycleEndProperties)
                                       ? *ld.animation->cycleEndProperties
                                       : std::vector<CycleEndProperties>{};

    // 13. Tint.
    if (darken) {
        // Darkening blends black at colorBlendFactor, which is 0.5 unless the record sets it.
        obstacle->color = platform::SKColor::blackColor();
        obstacle->colorBlendFactor = colorBlendFactor;
    }

    // 14.-15. Records.
    obstacle->soundEffects = ld.soundEffects.value_or(std::vector<GameSound>{});
    obstacle->obstacleProperties = ld;
    if (scene->logDebugMessages)
        platform::printLine("OBJECT: " + obstacle->name +
                            "  position: " + platform::description(obstacle->position));

    // 16. Child siblings.
    if (ld.siblings) {
        for (const auto& sibling : *ld.siblings) {
            // Only siblings typed child are added; absent, unknown or parent types are skipped.
            const auto type = from<siblingType>(sibling.siblingType.value_or(""));
            if (type != siblingType::child) continue;
            auto child = platform::SKSpriteNode::withImageNamed(sibling.image.value_or(""));
            child->name = "child_" + obstacle->name;
            // Size and position come from the sibling's own device list and are (0, 0) when
            // absent; the position is given in the obstacle's space, as its child.
            child->size = sizeValue(sibling.devices, fieldList::size);
            child->position = pointValue(sibling.devices, fieldList::position);
            // Children share the obstacle's anchor point.
            child->anchorPoint = anchorPoint;
            child->zPosition = sibling.zPosition.value_or(0);
            obstacle->addChild(child);
        }
    }

    // 17. False image.
    if (!falseImage.empty()) {
        auto child = platform::SKSpriteNode::withImageNamed(falseImage);
        child->name = "falseImage_" + obstacle->name;
        child->size = falseImageSize;
        child->position = falseImagePosition;
        child->anchorPoint = anchorPoint;
        child->zPosition = zPosition + 1;
        obstacle->addChild(child);
    }

    // 18. Move ranges.
    obstacle->distanceXRange = {std::min(converted.x, converted.x + moveDistance.x),
                                std::max(converted.x, converted.x + moveDistance.x)};
    // min and max keep each range ordered when the distance is negative. For x 300, a distance of
    // -100 gives 200...300, a distance of 100 gives 300...400, and a zero distance gives a single
    // point.
    obstacle->distanceYRange = {std::min(converted.y, converted.y + moveDistance.y),
                                std::max(converted.y, converted.y + moveDistance.y)};

    // 19. Object classes; the alpha once more.
    obstacle->objectClassType = classes;
    // Only a record that sets alpha writes it again; otherwise the value from step 12 stands.
    if (ld.alpha) obstacle->alpha = *ld.alpha;

    // 20. Alternate scene.
    if (contains(classes, objectClassType::alternateScene)) obstacle->extra = altStepNumber;
    // A lock also marks the scene locked and records the placed x as the lock's end. A record with
    // both classes writes the same step number twice.
    if (contains(classes, objectClassType::alternateSceneLock)) {
        obstacle->extra = altStepNumber;
        scene->alternateSceneLocked = true;
        scene->alternateSceneLockedEndX = converted.x;
    }

    // 21. Body.
    if (usePhysics)
        buildObstacleBody(*obstacle, ld, imageName, category, contact, collision, moveDistance, isDynamic,
                          useGravity, usePrecision, isPinned);

    // 22. Animation.
    obstacle->animate();

    // 23. Constant sounds.
    if (ld.soundEffects) {
        // A record with sounds passes only those typed exactly "constant", possibly none. A record
        // without sounds passes nullopt instead.
        std::vector<GameSound> constant;
        for (const auto& sound : *ld.soundEffects)
            if (sound.type == "constant") constant.push_back(sound);
        obstacle->addConstantAudio(constant);
    } else {
        obstacle->addConstantAudio(std::nullopt);
    }

    // 24.-25. Rotation.
    return buildObstacleRotation(obstacle, ld, rotateForever, rotation, rotateDuration, rotateType,
                                 rotationPin, rotateDelay, anchorPoint, zPosition, useGravity, node, scene);
}

} // namespace trovalinth
