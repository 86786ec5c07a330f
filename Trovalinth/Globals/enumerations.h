#pragma once
// The engine's vocabulary: 28 enumerations whose case names are the words that configuration files,
// settings and pickers use. Each enumeration is declared once from its case list, so the enumerator
// identifiers, the case names and the raw values cannot drift apart. The generic operations
// (allCases, toString, rawValue, fromRawValue, from) live in enumeration.h.

#include "Trovalinth/Globals/enumeration.h"
#include "platform/geometry/geometry.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace trovalinth {

namespace detail {

// Raw value rules, each a function of the case's index in the case list (from 0) and its name.
struct PositionRaw { // first case 1
    constexpr int32_t operator()(size_t index, std::string_view) const {
        return static_cast<int32_t>(index + 1);
    }
};
struct Position64Raw { // first case 1, 64-bit
    constexpr int64_t operator()(size_t index, std::string_view) const {
        return static_cast<int64_t>(index + 1);
    }
};
struct PositionMinusOneRaw { // first case 0
    constexpr int32_t operator()(size_t index, std::string_view) const { return static_cast<int32_t>(index); }
};
struct SingleBitRaw { // first case 1, then 2, 4, 8 ...
    constexpr uint32_t operator()(size_t index, std::string_view) const { return uint32_t{1} << index; }
};
struct NameRaw { // the case name itself
    constexpr std::string_view operator()(size_t, std::string_view name) const { return name; }
};

template <class E, class Rule, size_t N>
constexpr auto makeCases(const std::array<std::string_view, N>& names, Rule rule) {
    using Raw = decltype(rule(size_t{0}, std::string_view{}));
    std::array<EnumCase<E, Raw>, N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = {static_cast<E>(i), names[i], rule(i, names[i])};
    return out;
}

} // namespace detail

#define TROVALINTH_ENUMERATOR(name) name,
#define TROVALINTH_CASE_NAME(name) std::string_view{#name},

// Declares `enum class E` with the listed cases in order and its case table with the raw value rule.
#define TROVALINTH_ENUMERATION(E, RULE, LIST)                                                                \
    enum class E { LIST(TROVALINTH_ENUMERATOR) };                                                            \
    template <> struct EnumTraits<E> {                                                                       \
        static constexpr auto cases =                                                                        \
            detail::makeCases<E>(std::array{LIST(TROVALINTH_CASE_NAME)}, detail::RULE{});                    \
        using RawType = decltype(cases[0].raw);                                                              \
    }

// clang-format off
// ---------------------------------------------------------------------------------------------------
// The case lists, in the order in which the library declares the enumerations.

#define TROVALINTH_CASES_siblingType(X) X(child) X(none) X(parent)
TROVALINTH_ENUMERATION(siblingType, PositionRaw, TROVALINTH_CASES_siblingType);

#define TROVALINTH_CASES_characterType(X) \
    X(animal) X(backgroundAnimal) X(human) X(humanProjectile) X(mystic) X(mysticProjectile)
TROVALINTH_ENUMERATION(characterType, PositionRaw, TROVALINTH_CASES_characterType);

#define TROVALINTH_CASES_clubAttachment(X) \
    X(spikeBlock) X(spikeWithRocks) X(spikeCircle) X(spikelessRocks) X(rockWeight)
TROVALINTH_ENUMERATION(clubAttachment, PositionRaw, TROVALINTH_CASES_clubAttachment);

// Kinds of configuration file a loader reads (raw values are never used).
#define TROVALINTH_CASES_configType(X) X(app) X(characters) X(level) X(objects) X(obstacles)
TROVALINTH_ENUMERATION(configType, PositionRaw, TROVALINTH_CASES_configType);

// Device models; the raw value text differs from the case name for none, defaultDevice and
// iPhoneSE3rdGen, so its table is written out.
// clang-format on
enum class deviceName {
    none,
    defaultDevice,
    iPhone15,
    iPhone15Pro,
    iPhone15ProMax,
    iPhone15Plus,
    iPhone16,
    iPhone16e,
    iPhone16Pro,
    iPhone16ProMax,
    iPhone16Plus,
    iPhone17,
    iPhone17Pro,
    iPhone17ProMax,
    iPhoneAir,
    iPhoneSE3rdGen,
    iPad,
};
template <> struct EnumTraits<deviceName> {
    using RawType = std::string_view;
    static constexpr std::array<EnumCase<deviceName, RawType>, 17> cases = {{
        {deviceName::none, "none", "None"},
        {deviceName::defaultDevice, "defaultDevice", "DefaultDevice"},
        {deviceName::iPhone15, "iPhone15", "iPhone15"},
        {deviceName::iPhone15Pro, "iPhone15Pro", "iPhone15Pro"},
        {deviceName::iPhone15ProMax, "iPhone15ProMax", "iPhone15ProMax"},
        {deviceName::iPhone15Plus, "iPhone15Plus", "iPhone15Plus"},
        {deviceName::iPhone16, "iPhone16", "iPhone16"},
        {deviceName::iPhone16e, "iPhone16e", "iPhone16e"},
        {deviceName::iPhone16Pro, "iPhone16Pro", "iPhone16Pro"},
        {deviceName::iPhone16ProMax, "iPhone16ProMax", "iPhone16ProMax"},
        {deviceName::iPhone16Plus, "iPhone16Plus", "iPhone16Plus"},
        {deviceName::iPhone17, "iPhone17", "iPhone17"},
        {deviceName::iPhone17Pro, "iPhone17Pro", "iPhone17Pro"},
        {deviceName::iPhone17ProMax, "iPhone17ProMax", "iPhone17ProMax"},
        {deviceName::iPhoneAir, "iPhoneAir", "iPhoneAir"},
        {deviceName::iPhoneSE3rdGen, "iPhoneSE3rdGen", "iPhoneSE3rdgen"},
        {deviceName::iPad, "iPad", "iPad"},
    }};
};

// clang-format off
#define TROVALINTH_CASES_sceneOrientationType(X) X(portrait) X(landscape)
TROVALINTH_ENUMERATION(sceneOrientationType, PositionRaw, TROVALINTH_CASES_sceneOrientationType);

#define TROVALINTH_CASES_enemyStateType(X) X(Attack) X(Die) X(Idle) X(Initial) X(Jump) X(Move) X(None)
TROVALINTH_ENUMERATION(enemyStateType, PositionRaw, TROVALINTH_CASES_enemyStateType);

#define TROVALINTH_CASES_executeStateType(X) \
    X(Climb) X(Die) X(GroundSlam) X(Idle) X(IdleBlinking) X(IdleClimb) X(IdleSlashing) X(IdleThrow) \
    X(Initial) X(Jump) X(Move) X(RunSlashing) X(RunThrow)
TROVALINTH_ENUMERATION(executeStateType, PositionRaw, TROVALINTH_CASES_executeStateType);

// The fields of a per-device entry that an entry can override.
#define TROVALINTH_CASES_fieldList(X) \
    X(altPosition) X(digitSize) X(distance) X(offsetEdge) X(fontSize) X(offsetHealthBar) X(offset) \
    X(position) X(randomPositionRange) X(selectorSize) X(size)
TROVALINTH_ENUMERATION(fieldList, PositionRaw, TROVALINTH_CASES_fieldList);

#define TROVALINTH_CASES_groundBaseType(X) \
    X(BrightWater) X(Ground) X(Lava) X(MuddyWater) X(None) X(Spike) X(ToxicGreen) X(Water)
TROVALINTH_ENUMERATION(groundBaseType, Position64Raw, TROVALINTH_CASES_groundBaseType);

#define TROVALINTH_CASES_groundPhysicsAngleType(X) \
    X(additionalFloorTile) X(angle) X(angleEndRight) X(angleStartLeft) X(edgeStraightDownLeft) \
    X(edgeStraightDownRight) X(mirage) X(none)
TROVALINTH_ENUMERATION(groundPhysicsAngleType, NameRaw, TROVALINTH_CASES_groundPhysicsAngleType);

#define TROVALINTH_CASES_imageScaling(X) X(none) X(x1) X(x2) X(x3)
TROVALINTH_ENUMERATION(imageScaling, PositionRaw, TROVALINTH_CASES_imageScaling);

#define TROVALINTH_CASES_imageType(X) X(gif) X(jpg) X(jpeg) X(png) X(svg) X(none)
TROVALINTH_ENUMERATION(imageType, PositionRaw, TROVALINTH_CASES_imageType);

// Behaviour classes of obstacles, objects, projectiles, artifacts and cycle-end effects.
// Not strictly alphabetical: floatIslandDisappear follows floatingBomb, rotatingBlade precedes
// ropePlatform.
#define TROVALINTH_CASES_objectClassType(X) \
    X(alternateScene) X(alternateSceneLock) X(artifact1) X(artifact2) X(artifact3) X(barrel) \
    X(barrelDamaged) X(barrier) X(blackBouncibleFlyingBomb) X(bladePost) X(bombExplosion) X(boulderDrop) \
    X(boulderDropStop) X(bouncingCactus) X(bouncingMushroom) X(bouncingMushroomBrown) X(bridge) \
    X(bucketDrop) X(cartWithWheels) X(caveCart) X(checkpoint) X(coin) X(conveyor) X(conveyorPlatform) \
    X(crateDamaged) X(darknessEnd) X(darknessLighted) X(darknessStart) X(dropBlock) X(dropRotatingObject) \
    X(enemyArrow) \
    X(enemyFireball) X(enemyOneSlash) X(fallingBomb) X(fallingChandelier) X(fallingDrip) \
    X(fallingStoneTrap) X(floatingAttackWeapon) X(floatingBomb) X(floatIslandDisappear) X(floorAboveGround) \
    X(floorSubstitute) X(healthBanana) X(heroArrow) X(heroFireball) X(hideOnTouch) X(hollowTree) \
    X(keepAwayKing) X(killingBladePost) X(killingContraption) X(lever) X(mirage) X(mirageLightBeam) \
    X(movingPlatform) X(none) X(parachuteBomb) X(pendulumSwing) X(puzzlePiece1) X(puzzlePiece2) \
    X(puzzlePiece3) X(redBouncibleFlyingBomb) X(rope) X(rotatingBlade) X(ropePlatform) X(shield) \
    X(shieldTimed) X(shopEncountered) X(shopEntered) X(springboardMushroom) X(springboardMushroomRed) \
    X(stoneSpike) X(swingingBlade) X(tntBarrel) X(tornado) X(trapDoor) X(tutorialGroundSlam) \
    X(tutorialJump) X(tutorialRopeJump) X(tutorialSlash) X(tutorialTouched) X(winchOscillate)
TROVALINTH_ENUMERATION(objectClassType, PositionMinusOneRaw, TROVALINTH_CASES_objectClassType);

#define TROVALINTH_CASES_pathDirection(X) \
    X(all) X(both) X(bothStartLeft) X(bothStartRight) X(bottom) X(down) X(downLeft) X(downRight) \
    X(downSwipe) X(jump) X(left) X(none) X(reset) X(right) X(top) X(up) X(upDown) X(upLeft) X(upRight) \
    X(upSwipe)
TROVALINTH_ENUMERATION(pathDirection, PositionRaw, TROVALINTH_CASES_pathDirection);

#define TROVALINTH_CASES_animationMoveDirection(X) \
    X(all) X(bothWithHorizontalFlip) X(custom) X(down) X(downLeft) X(downRight) X(gravityDrop) \
    X(gravityDropWithCollision) X(left) X(leftRight) X(none) X(right) X(up) X(upDown) X(upLeft) \
    X(upRight)
TROVALINTH_ENUMERATION(animationMoveDirection, PositionRaw, TROVALINTH_CASES_animationMoveDirection);

#define TROVALINTH_CASES_projectileType(X) \
    X(arrow) X(bullet) X(fireBall) X(laser) X(light) X(none) X(ray) X(spell) X(water)
TROVALINTH_ENUMERATION(projectileType, PositionRaw, TROVALINTH_CASES_projectileType);

#define TROVALINTH_CASES_rotationType(X) X(clockwise) X(counterClockwise) X(pendulum) X(none)
TROVALINTH_ENUMERATION(rotationType, PositionRaw, TROVALINTH_CASES_rotationType);

#define TROVALINTH_CASES_scrollOrientationType(X) X(both) X(horizontal) X(vertical)
TROVALINTH_ENUMERATION(scrollOrientationType, PositionRaw, TROVALINTH_CASES_scrollOrientationType);

#define TROVALINTH_CASES_soundBiteType(X) \
    X(constant) X(attack) X(die) X(touch) X(background) X(onDemand) X(other) X(turnPage) \
    X(menuButtonTouched) X(optionSliderValueChanged) X(none)
TROVALINTH_ENUMERATION(soundBiteType, PositionRaw, TROVALINTH_CASES_soundBiteType);

#define TROVALINTH_CASES_soundType(X) \
    X(aac) X(ac3) X(adts) X(aiff) X(au) X(avi) X(caf) X(mp3) X(mp4) X(m4a) X(sd2) X(snd) X(wav) X(none)
TROVALINTH_ENUMERATION(soundType, PositionRaw, TROVALINTH_CASES_soundType);

#define TROVALINTH_CASES_actionType(X) X(all) X(attack) X(death) X(idle) X(initial) X(move) X(none) X(toss)
TROVALINTH_ENUMERATION(actionType, PositionRaw, TROVALINTH_CASES_actionType);

#define TROVALINTH_CASES_characterClassType(X) X(alien) X(enemy) X(friendly) X(ghost) X(none)
TROVALINTH_ENUMERATION(characterClassType, PositionRaw, TROVALINTH_CASES_characterClassType);

// Physics categories: each case is one bit of a 32-bit mask (none is a bit like any other).
#define TROVALINTH_CASES_collisionTypes(X) \
    X(humanPlayer) X(staticObjectBody) X(staticObjectTouched) X(staticObjectMovable) \
    X(staticObjectBouncible) X(floor) X(none) X(objectCausesDamageAllSides) X(objectCausesDeath) \
    X(collectibleTouched) X(enemyTouch) X(projectileThrown) X(surroundingsContact) X(objectRope) \
    X(staticObjectSpecialHandling) X(floatingFloor) X(objectToObject) X(floorAboveGround) \
    X(objectCausesDamageAllSidesIgnoreCollision)
TROVALINTH_ENUMERATION(collisionTypes, SingleBitRaw, TROVALINTH_CASES_collisionTypes);

#define TROVALINTH_CASES_animationFrequency(X) \
    X(custom) X(foreverAutomatically) X(foreverResetManual) X(never) X(none) X(once)
TROVALINTH_ENUMERATION(animationFrequency, PositionRaw, TROVALINTH_CASES_animationFrequency);

#define TROVALINTH_CASES_windowItemType(X) \
    X(artifact) X(artifactCount) X(coin) X(coinCount) X(description) X(map) X(other) X(replay) X(time) \
    X(timeCount) X(title) X(window)
TROVALINTH_ENUMERATION(windowItemType, PositionRaw, TROVALINTH_CASES_windowItemType);

// Kinds of scene element.
#define TROVALINTH_CASES_sceneObjectType(X) \
    X(obstacles) X(character) X(checkpoint) X(coin) X(shield) X(artifact) X(ground) X(background) \
    X(levelEnd) X(phaseEnd) X(none)
TROVALINTH_ENUMERATION(sceneObjectType, PositionMinusOneRaw, TROVALINTH_CASES_sceneObjectType);

// Kinds of event for which a scene node calls back into the game.
#define TROVALINTH_CASES_callbackType(X) X(contact) X(cycleEnd) X(update)
TROVALINTH_ENUMERATION(callbackType, PositionRaw, TROVALINTH_CASES_callbackType);

// clang-format on

// ---------------------------------------------------------------------------------------------------
// The scene scale mode, integer-backed (fill 0 ... resizeFill 3); its text form is stored in settings
// and configuration. A value outside 0...3 can exist (cast from an integer) and reads "unknown".
#define TROVALINTH_CASES_SKSceneScaleMode(X) X(fill) X(aspectFill) X(aspectFit) X(resizeFill)
TROVALINTH_ENUMERATION(SKSceneScaleMode, PositionMinusOneRaw, TROVALINTH_CASES_SKSceneScaleMode);

// "fill", "aspectFill", "aspectFit", "resizeFill", or "unknown" for any other integer value.
std::string_view description(SKSceneScaleMode mode);
// Case-insensitive, whole text: "fill", "aspectfill", "aspectfit", "resizefill"; anything else
// (the empty text included) gives aspectFill.
SKSceneScaleMode scaleModeFromString(std::string_view text);

// ---------------------------------------------------------------------------------------------------
// Texts of sceneObjectType.

// The case name.
std::string_view typeName(sceneObjectType type);
// The kind's sub-folder of a workspace's image folder ("Obstacles", "Characters" ...).
std::string_view pluralName(sceneObjectType type);
// Labels of the editor's object-library tabs.
std::string_view title(sceneObjectType type);
std::string_view caption(sceneObjectType type);
// A system symbol image name (empty for none).
std::string_view symbolName(sceneObjectType type);

// "Portrait" / "Landscape".
std::string_view title(sceneOrientationType type);

// Devices: display name and screen size in points, long side first.
std::string_view displayName(deviceName device);
platform::CGSize screenSize(deviceName device);
// A comma list of device case names (parts not trimmed) to the devices in text order; parts that name
// no device are skipped; an empty result is the list holding none.
std::vector<deviceName> deviceNameList(std::string_view from);

// Case names as text, used where the editor writes settings and file names.
inline std::string_view name(characterClassType value) {
    return toString(value);
}
inline std::string_view name(imageType value) {
    return toString(value);
}
inline std::string_view name(imageScaling value) {
    return toString(value);
}
inline std::string_view name(soundType value) {
    return toString(value);
}
inline std::string_view name(soundBiteType value) {
    return toString(value);
}

} // namespace trovalinth
