/*
 * One flat record gathers everything an obstacle definition may set: placement, image, physics
 * switches, hit rules, class and callback texts, plus nested physics shapes, collision categories,
 * animation, per-device overrides, projectiles, rotation, siblings and sounds. Every field other
 * than the four heap-held parts is a std::optional held inline. fieldList names all fields to
 * platform::plist in declaration order, and isIdentifiable marks the record as carrying an id.
 */
#pragma once
// The definition of one obstacle or level object. Its large parts that most obstacles leave out
// (physics, collision masks, animation and rotation) are kept on the heap.

#include "Trovalinth/Structs/animation.h"
#include "Trovalinth/Structs/behaviour.h"
#include "Trovalinth/Structs/gamesound.h"
#include "Trovalinth/Structs/projectiles.h"

namespace trovalinth {

struct Obstacle {
    using Self = Obstacle;
    // The id starts engaged with UUID(), so an Obstacle embedded in a level item carries an id of
    // its own.
    std::optional<UUID> id = UUID();
    std::optional<std::string> elementName;
    std::optional<std::string> sceneObjectType;
    std::optional<std::string> name;
    // zPosition, alpha and colorBlendFactor are doubles; repeatCount and allowedTimesToHit are
    // whole numbers held as int64_t.
    std::optional<double> zPosition;
    std::optional<std::string> anchorPoint;
    std::optional<std::string> image;
    std::optional<std::string> imageType;
    std::optional<bool> stack;
    std::optional<int64_t> repeatCount;
    std::optional<bool> usePhysics;
    std::optional<bool> useGravity;
    std::optional<bool> isDynamic;
    std::optional<bool> usePrecision;
    std::optional<bool> isVisible;
    std::optional<double> alpha;
    std::optional<bool> darken;
    std::optional<double> colorBlendFactor;
    std::optional<int64_t> allowedTimesToHit;
    std::optional<std::string> damageDirection;
    std::optional<bool> isPinned;
    std::optional<std::string> objectClassType;
    std::optional<std::string> hidesBehindObject;
    // maximumDistance is kept as text, not as a number.
    std::optional<std::string> maximumDistance;
    std::optional<std::string> objectActsOn;
    std::optional<std::string> callbackFunction;
    std::optional<bool> allowHeroAttach;
    // An empty std::optional vector costs only a vector's size, but each HeapOptional here costs
    // one pointer when absent and holds its record on the heap when present.
    HeapOptional<PhysicsProperty> physics;
    HeapOptional<CollisionDetection> collisionMasks;
    HeapOptional<AnimationProperty> animation;
    // devices, extraProperties, projectiles, siblings and soundEffects are lists; absent and
    // present-but-empty are distinct states of each.
    std::optional<std::vector<DeviceProperties>> devices;
    std::optional<std::vector<ExtraProperties>> extraProperties;
    std::optional<std::vector<ProjectileProperties>> projectiles;
    // rotationProperties is the fourth heap-held part; copying an Obstacle copies each present
    // heap part deeply.
    HeapOptional<RotationProperties> rotationProperties;
    std::optional<std::vector<SiblingProperties>> siblings;
    std::optional<std::vector<GameSound>> soundEffects;

    static constexpr bool isIdentifiable = true;
    // Lists all 36 fields in declaration order; a field added to the struct but not here is
    // unknown to code that walks this list.
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),
                                          PLIST_FIELD(elementName),
                                          PLIST_FIELD(sceneObjectType),
                                          PLIST_FIELD(name),
                                          PLIST_FIELD(zPosition),
                                          PLIST_FIELD(anchorPoint),
                                          PLIST_FIELD(image),
                                          PLIST_FIELD(imageType),
                                          PLIST_FIELD(stack),
                                          PLIST_FIELD(repeatCount),
                                          PLIST_FIELD(usePhysics),
                                          PLIST_FIELD(useGravity),
                                          PLIST_FIELD(isDynamic),
                                          PLIST_FIELD(usePrecision),
                                          PLIST_FIELD(isVisible),
                                          PLIST_FIELD(alpha),
                                          PLIST_FIELD(darken),
                                          PLIST_FIELD(colorBlendFactor),
                                          PLIST_FIELD(allowedTimesToHit),
                                          PLIST_FIELD(damageDirection),
                                          PLIST_FIELD(isPinned),
                                          PLIST_FIELD(objectClassType),
                                          PLIST_FIELD(hidesBehindObject),
                                          PLIST_FIELD(maximumDistance),
                                          PLIST_FIELD(objectActsOn),
                                          PLIST_FIELD(callbackFunction),
                                          PLIST_FIELD(allowHeroAttach),
                                          PLIST_FIELD(physics),
                                          PLIST_FIELD(collisionMasks),
                                          PLIST_FIELD(animation),
                                          PLIST_FIELD(devices),
                                          PLIST_FIELD(extraProperties),
                                          PLIST_FIELD(projectiles),
                                          PLIST_FIELD(rotationProperties),
                                          PLIST_FIELD(siblings),
                                          PLIST_FIELD(soundEffects)};
    }
};

} // namespace trovalinth
