/*
 * Records for an animation's frame timing, its pauses and fades, and the effects run when a cycle
 * ends, with every coded member optional. AnimationProperty is the root: it nests one
 * WaitPerAnimationFrame, one Delays, a list of CycleEndProperties and a PhysicsProperty.
 * CycleEndProperties and AnimationProperty also reach into records from physics.h and
 * deviceproperties.h. Each record hands its members to the property-list coder through fieldList,
 * gets equality from TROVALINTH_EQUALITY, and is passed to PLIST_HASHABLE at the end of the file.
 */
#pragma once
// Animation timing, movement and end-of-cycle effects.

#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/physics.h"

namespace trovalinth {

// Seconds each texture frame stays on screen, by state.
struct WaitPerAnimationFrame {
    using Self = WaitPerAnimationFrame;
    // The default is a default-constructed UUID rather than absent, so a record built in code
    // already holds an id value before anything is decoded into it.
    std::optional<UUID> id = UUID();
    std::optional<double> initial;
    std::optional<double> idle;
    std::optional<double> move;
    std::optional<double> attack;
    std::optional<double> toss;
    std::optional<double> cycleEnd;

    // This flag is set on all four records of this file, and each of them also has an id member.
    static constexpr bool isIdentifiable = true;
    // Lists every member once, in declaration order; a member added to the struct but not named
    // here is left out of whatever uses this list.
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),      PLIST_FIELD(initial), PLIST_FIELD(idle),
                                          PLIST_FIELD(move),    PLIST_FIELD(attack),  PLIST_FIELD(toss),
                                          PLIST_FIELD(cycleEnd)};
    }
};
TROVALINTH_EQUALITY(WaitPerAnimationFrame)

// Pauses and fades in seconds, with random ranges as text ("0.5...2").
struct Delays {
    using Self = Delays;
    std::optional<UUID> id = UUID();
    // Each number below has a text range member of the same stem further down (fade with
    // fadeRange, idle with idleRange, and so on). Both may be present in one record, and nothing
    // in this file picks one over the other.
    std::optional<double> fade;
    std::optional<double> initial;
    std::optional<double> idle;
    std::optional<double> movement;
    std::optional<double> cycleEnd;
    std::optional<std::string> fadeRange;
    std::optional<std::string> initialRange;
    std::optional<std::string> idleRange;
    std::optional<std::string> movementRange;
    std::optional<std::string> cycleEndRange;

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),           PLIST_FIELD(fade),
                                          PLIST_FIELD(initial),      PLIST_FIELD(idle),
                                          PLIST_FIELD(movement),     PLIST_FIELD(cycleEnd),
                                          PLIST_FIELD(fadeRange),    PLIST_FIELD(initialRange),
                                          PLIST_FIELD(idleRange),    PLIST_FIELD(movementRange),
                                          PLIST_FIELD(cycleEndRange)};
    }
};
TROVALINTH_EQUALITY(Delays)

// One effect run at the end of an animation cycle.
struct CycleEndProperties {
    using Self = CycleEndProperties;
    std::optional<UUID> id = UUID();
    // The affected obstacle is named by text, not held as a reference, so the name has to match an
    // obstacle found elsewhere.
    std::optional<std::string> obstacleAffected;
    std::optional<bool> fadeObstacle;
    std::optional<std::string> atlasName;
    std::optional<std::string> objectClassType;
    // CollisionDetection and PhysicsProperty come from physics.h.
    std::optional<CollisionDetection> collisionMasks;
    std::optional<bool> removeFromParentAtEnd;
    std::optional<double> animationDuration;
    std::optional<std::string> callbackFunction;
    std::optional<double> zPosition;
    // A list of per-device records, absent when the file gives none.
    std::optional<std::vector<DeviceProperties>> devices;
    std::optional<PhysicsProperty> physics;

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),
                                          PLIST_FIELD(obstacleAffected),
                                          PLIST_FIELD(fadeObstacle),
                                          PLIST_FIELD(atlasName),
                                          PLIST_FIELD(objectClassType),
                                          PLIST_FIELD(collisionMasks),
                                          PLIST_FIELD(removeFromParentAtEnd),
                                          PLIST_FIELD(animationDuration),
                                          PLIST_FIELD(callbackFunction),
                                          PLIST_FIELD(zPosition),
                                          PLIST_FIELD(devices),
                                          PLIST_FIELD(physics)};
    }
};
TROVALINTH_EQUALITY(CycleEndProperties)

struct AnimationProperty {
    using Self = AnimationProperty;
    std::optional<UUID> id = UUID();
    std::optional<std::string> frequency;     // an animationFrequency case name
    std::optional<std::string> moveDirection; // an animationMoveDirection case name
    std::optional<bool> flipImage;
    // Velocity is kept as text, unlike the timing members, which are doubles.
    std::optional<std::string> velocity;
    // A whole frame index held as a 64-bit integer.
    std::optional<int64_t> animationFrameStart;
    std::optional<bool> changePhysics;
    std::optional<bool> noPhysicsFirstFrame;
    std::optional<bool> noPhysicsLastFrame;
    std::optional<bool> horizontalFlip;
    std::optional<bool> verticalFlip;
    std::optional<WaitPerAnimationFrame> waitPerAnimationFrame;
    std::optional<Delays> delays;
    // Because this is a list, one cycle end can carry several effects, each with its own id.
    std::optional<std::vector<CycleEndProperties>> cycleEndProperties;
    std::optional<PhysicsProperty> physics;

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),
                                          PLIST_FIELD(frequency),
                                          PLIST_FIELD(moveDirection),
                                          PLIST_FIELD(flipImage),
                                          PLIST_FIELD(velocity),
                                          PLIST_FIELD(animationFrameStart),
                                          PLIST_FIELD(changePhysics),
                                          PLIST_FIELD(noPhysicsFirstFrame),
                                          PLIST_FIELD(noPhysicsLastFrame),
                                          PLIST_FIELD(horizontalFlip),
                                          PLIST_FIELD(verticalFlip),
                                          PLIST_FIELD(waitPerAnimationFrame),
                                          PLIST_FIELD(delays),
                                          PLIST_FIELD(cycleEndProperties),
                                          PLIST_FIELD(physics)};
    }
};
TROVALINTH_EQUALITY(AnimationProperty)

} // namespace trovalinth

// Each of the four records of this file is passed to this macro once.
PLIST_HASHABLE(trovalinth::WaitPerAnimationFrame);
PLIST_HASHABLE(trovalinth::Delays);
PLIST_HASHABLE(trovalinth::CycleEndProperties);
PLIST_HASHABLE(trovalinth::AnimationProperty);
