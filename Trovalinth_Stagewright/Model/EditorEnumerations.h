#pragma once
// The editor's own vocabularies: the properties an inspector row edits, the lists a picker shows, the
// scene view's debug overlays, whose sounds a sound editor edits, which scene operation receives an
// edit, and which property of an element definition a base-value row reads.
//
// They use the engine's enumeration machinery (Trovalinth/Globals/enumeration.h): allCases<E>(),
// toString(e), rawValue(e), fromRawValue<E>(raw) and from<E>(name) work on them as on the engine's own,
// and in coded records they are written as their raw values (Trovalinth/Structs/enumcoding.h).

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/enumcoding.h"

// Declares `enum class stagewright::E` with the listed cases in order, and its case table with the
// raw value rule (one of the engine's rules in trovalinth::detail). Used at global scope.
#define STAGEWRIGHT_ENUMERATION(E, RULE, LIST)                                                               \
    namespace stagewright {                                                                                  \
    enum class E { LIST(TROVALINTH_ENUMERATOR) };                                                            \
    }                                                                                                        \
    template <> struct trovalinth::EnumTraits<stagewright::E> {                                              \
        static constexpr auto cases = trovalinth::detail::makeCases<stagewright::E>(                         \
            std::array{LIST(TROVALINTH_CASE_NAME)}, trovalinth::detail::RULE{});                             \
        using RawType = decltype(cases[0].raw);                                                              \
    }

// clang-format off

// The property an inspector row edits; raw values 1...114 in this order. 1-58 are properties of a
// level element, 59 widthChanged, 60-72 animation settings, 73-78 the wait per frame of each
// animation state, 79-93 delays and the bounds of delay ranges, 94-99 target distances and the
// target move speed, 100-114 the cycle-end list and the fields of one entry.
#define STAGEWRIGHT_CASES_publishedElementList(X) \
    X(type) X(position) X(size) X(offset) X(offsetEdge) X(elementName) X(zPosition) X(observedname) \
    X(uuid) X(usePhysics) X(useGravity) X(isDynamic) X(alpha) X(darken) X(objectClassType) \
    X(objectActsOn) X(callbackFunction) X(category) X(contact) X(collision) X(image) X(imageDirection) \
    X(scenePosition) X(repeatCount) X(stack) X(timed) X(background) X(speed) X(deviceName) X(sound) \
    X(pinned) X(backgroundScrollOrientation) X(groundType) X(distance) X(numberOfParts) X(fontSize) \
    X(digitSize) X(selectorSize) X(altPosition) X(randomPositionRange) X(groundPhysicsAngleType) \
    X(rotation) X(rotateForever) X(rotateDuration) X(rotationPin) X(rotateType) X(rotateDelay) \
    X(rotateCount) X(usePrecision) X(isVisible) X(physics) X(lowerBound) X(upperBound) X(addRange) \
    X(deleteRange) X(allowedTimesToHit) X(offsetHealthBar) X(charClassType) X(widthChanged) \
    X(animationFrequency) X(moveDirection) X(fadeTimeLengthRangeLower) X(fadeTimeLengthRangeUpper) \
    X(changePhysics) X(noPhysicsFirstFrame) X(noPhysicsLastFrame) X(animationFrameStart) \
    X(horizontalFlip) X(verticalFlip) X(velocity) X(resetPositionOnContact) X(animationCallbackFunction) \
    X(waitPerFrame_initial) X(waitPerFrame_idle) X(waitPerFrame_move) X(waitPerFrame_attack) \
    X(waitPerFrame_toss) X(waitPerFrame_cycleEnd) X(delay_fade) X(delay_initial) X(delay_idle) \
    X(delay_cycleEnd) X(delay_movement) X(delay_initialRange_lower) X(delay_initialRange_upper) \
    X(delay_idleRange_lower) X(delay_idleRange_upper) X(delay_cycleEndRange_lower) \
    X(delay_cycleEndRange_upper) X(delay_movementRange_lower) X(delay_movementRange_upper) \
    X(delay_fadeRange_lower) X(delay_fadeRange_upper) X(target_maximumRange) X(target_near) \
    X(target_attack) X(target_move) X(target_toss) X(target_moveSpeed) X(End_list_add) \
    X(End_list_delete) X(End_SelectedId) X(End_obstacleEffected) X(End_fadeObstacle) X(End_atlasName) \
    X(End_objectClassType) X(End_category) X(End_contact) X(End_collision) X(End_removeFromParentAtEnd) \
    X(End_animationDuration) X(End_zPosition) X(End_physics) X(End_size)
STAGEWRIGHT_ENUMERATION(publishedElementList, PositionRaw, STAGEWRIGHT_CASES_publishedElementList);

// The list a picker popover shows; raw values 1...24 (64-bit).
#define STAGEWRIGHT_CASES_pickerType(X) \
    X(None) X(NodeList) X(SceneList) X(BackgroundList) X(objectClassTypeList) X(GroundAngleList) \
    X(SoundsList) X(soundBiteTypeList) X(AudioExtensionList) X(ImageList) X(AudioList) X(DeviceList) \
    X(Scaled) X(GroundType) X(CollisionTypes) X(Contact) X(Category) X(Collision) X(RotationTypes) \
    X(ScrollOrientation) X(CharClassType) X(Direction) X(AnimationFrequency) X(AnimationMoveDirection)
STAGEWRIGHT_ENUMERATION(pickerType, Position64Raw, STAGEWRIGHT_CASES_pickerType);

// The scene view's debug overlays; raw values are the case names.
#define STAGEWRIGHT_CASES_DebugOption(X) \
    X(none) X(showsFPS) X(showsDrawCount) X(showsFields) X(showsNodeCount) X(showsQuadCount) X(showsPhysics)
STAGEWRIGHT_ENUMERATION(DebugOption, NameRaw, STAGEWRIGHT_CASES_DebugOption);

// Whose sound list a sound editor edits; raw values 1...8.
#define STAGEWRIGHT_CASES_soundPropertyType(X) \
    X(object) X(background) X(coin) X(artifact) X(shield) X(checkpoint) X(levelEnd) X(phaseEnd)
STAGEWRIGHT_ENUMERATION(soundPropertyType, PositionRaw, STAGEWRIGHT_CASES_soundPropertyType);

// Which edit model an inspector row edits, and so which scene operation receives its edits; raw values
// 1...4.
#define STAGEWRIGHT_CASES_modelType(X) X(Animation) X(AnimationCycleEnd) X(Devices) X(Primary)
STAGEWRIGHT_ENUMERATION(modelType, PositionRaw, STAGEWRIGHT_CASES_modelType);

// The property of an element definition that a base-value row shows (selectedObjectModel::pickerValue).
#define STAGEWRIGHT_CASES_defaultValueType(X) \
    X(elementName) X(objectClassType) X(contact) X(category) X(collision) X(moveDirection) X(velocity)
STAGEWRIGHT_ENUMERATION(defaultValueType, PositionRaw, STAGEWRIGHT_CASES_defaultValueType);

// clang-format on

namespace stagewright {

// The engine's vocabulary, visible in the editor's namespace.
using namespace trovalinth;

// The generic operations of the enumerations, declared here as well so that they keep working for the
// editor's enumerations (found by argument-dependent lookup in this namespace) next to any overload of
// the same name the editor adds.
using trovalinth::allCases;
using trovalinth::caseCount;
using trovalinth::from;
using trovalinth::fromRawValue;
using trovalinth::rawValue;
using trovalinth::toString;

} // namespace stagewright
