/*
 * The record for one character: text members name its image, type and class, flags set visibility
 * and physics use, and nested records describe collisions, target distances, actions, animation
 * and physics. Every member is optional, so a file may leave out any key. fieldList hands the
 * property-list coder each member once, in declaration order.
 */
#pragma once
// The definition of one character. Its large parts that many characters leave out (collision masks,
// target distances, actions, animation and physics) are kept on the heap.

#include "Trovalinth/Structs/animation.h"
#include "Trovalinth/Structs/behaviour.h"
#include "Trovalinth/Structs/gamesound.h"
#include "Trovalinth/Structs/projectiles.h"

namespace trovalinth {

struct Character {
    using Self = Character;
    std::optional<UUID> id = UUID();
    std::optional<std::string> elementName;
    std::optional<std::string> anchorPoint;
    std::optional<std::string> image;
    std::optional<std::string> imageType;
    std::optional<std::string> imageDirection;
    std::optional<bool> isVisible;
    std::optional<std::string> characterType;
    std::optional<std::string> objectClassType;
    // HeapOptional is used here rather than std::optional, yet fieldList lists it just like the
    // std::optional members around it.
    HeapOptional<CollisionDetection> collisionMasks;
    std::optional<std::string> sceneObjectType;
    std::optional<std::string> callbackFunction;
    // A whole count held as a 64-bit integer.
    std::optional<int64_t> allowedTimesToHit;
    std::optional<bool> useGravity;
    std::optional<bool> isDynamic;
    std::optional<bool> usePrecision;
    HeapOptional<TargetDistances> targetDistances;
    HeapOptional<Actions> actions;
    // AnimationProperty comes from animation.h, so each character can carry its own frame timing,
    // delays and cycle-end effects.
    HeapOptional<AnimationProperty> animation;
    HeapOptional<PhysicsProperty> physics;
    std::optional<std::vector<DeviceProperties>> devices;
    std::optional<std::vector<ExtraProperties>> extraProperties;
    // A list of ProjectileProperties records from projectiles.h.
    std::optional<std::vector<ProjectileProperties>> projectiles;
    std::optional<std::vector<GameSound>> soundEffects;

    // Character has an id member and is marked identifiable, while the collectible records have
    // neither an id nor this flag.
    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),
                                          PLIST_FIELD(elementName),
                                          PLIST_FIELD(anchorPoint),
                                          PLIST_FIELD(image),
                                          PLIST_FIELD(imageType),
                                          PLIST_FIELD(imageDirection),
                                          PLIST_FIELD(isVisible),
                                          PLIST_FIELD(characterType),
                                          PLIST_FIELD(objectClassType),
                                          PLIST_FIELD(collisionMasks),
                                          PLIST_FIELD(sceneObjectType),
                                          PLIST_FIELD(callbackFunction),
                                          PLIST_FIELD(allowedTimesToHit),
                                          PLIST_FIELD(useGravity),
                                          PLIST_FIELD(isDynamic),
                                          PLIST_FIELD(usePrecision),
                                          PLIST_FIELD(targetDistances),
                                          PLIST_FIELD(actions),
                                          PLIST_FIELD(animation),
                                          PLIST_FIELD(physics),
                                          PLIST_FIELD(devices),
                                          PLIST_FIELD(extraProperties),
                                          PLIST_FIELD(projectiles),
                                          PLIST_FIELD(soundEffects)};
    }
};

} // namespace trovalinth
