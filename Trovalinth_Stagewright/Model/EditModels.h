/*
 * Declares the inspector's edit models as plain structs, the element-definition variant, and the
 * plist coding of a closed range of doubles. Each model names its stored members in fieldList(),
 * and its operator== hands the comparison to platform::plist::fieldsEqual, so a new member belongs
 * in fieldList as well. pinnedRangeValue also defines an ordering by lower bound for sorting
 * ranges. The closed-range coding is specialized here and implemented in EditModels.cpp.
 */
#pragma once
// The inspector's edit models: plain values that a tab holds for the selected element (its own
// properties, one device's override, its animation and selected cycle-end entry) and for the level
// properties panel. A reader works on a copy; a change reaches others when the changed copy is
// stored back into the tab. A default-constructed model is the empty model.

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"
#include "platform/plist/coding.h"
#include "platform/plist/fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace stagewright {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGSize;
using platform::CGVector;
using platform::UUID;

// The element definition a selected element instantiates: an entry of the workspace's object,
// character or obstacle list. Works with std::get_if, std::holds_alternative and std::visit.
struct ElementDefinition : std::variant<GenericObject, Character, Obstacle> {
    using std::variant<GenericObject, Character, Obstacle>::variant;
    // Same kind and equal fields.
    friend bool operator==(const ElementDefinition& a, const ElementDefinition& b);
};

// One pinned range of a background image, as the inspector edits it.
struct pinnedRangeValue {
    using Self = pinnedRangeValue;
    // The optional holds a value by default, so a default-constructed range has an identifier
    // rather than none.
    std::optional<UUID> id = UUID();
    // The whole range is kept next to the two separate bounds. The ordering operators read only
    // the lowerBound member, never range.
    ClosedRange<CGFloat> range;
    CGFloat lowerBound = 0;
    CGFloat upperBound = 0;

    // Lists the four members in declaration order, for fieldsEqual and the plist coding.
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(range), PLIST_FIELD(lowerBound),
                                          PLIST_FIELD(upperBound)};
    }
    // Every field: both identifiers absent or both equal, both ends of the range, both bounds.
    friend bool operator==(const pinnedRangeValue& a, const pinnedRangeValue& b) {
        return platform::plist::fieldsEqual(a, b);
    }
    // By lower bound only.
    friend bool operator<(const pinnedRangeValue& a, const pinnedRangeValue& b) {
        // For example, ranges with lower bounds 0 and 5 sort 0 first. Two ranges with the same
        // lowerBound are neither less than each other, yet they can still be unequal under ==, so
        // a sort leaves their relative order open.
        return a.lowerBound < b.lowerBound;
    }
    // These three are built from <, so they agree with it and not with ==. For example, a <= b and
    // b <= a can both hold for two unequal ranges with the same lower bound.
    friend bool operator>(const pinnedRangeValue& a, const pinnedRangeValue& b) { return b < a; }
    friend bool operator<=(const pinnedRangeValue& a, const pinnedRangeValue& b) { return !(b < a); }
    friend bool operator>=(const pinnedRangeValue& a, const pinnedRangeValue& b) { return !(a < b); }
};

// The selected element's own properties.
struct selectedObjectModel {
    using Self = selectedObjectModel;
    // Absent when the element has no definition, in which case pickerValue returns the empty text
    // for every selector.
    std::optional<ElementDefinition> defaultViewProperties;
    std::string property_objectName;
    std::string property_elementName;
    std::string displayedSize; // "{w, h }" without decimals
    sceneObjectType type = sceneObjectType::none;
    std::string real_Position; // same form as displayedSize
    std::string image;
    pathDirection imageDirection = pathDirection::none;
    CGFloat zPosition = 0;
    std::string name;
    bool usePhysics = false;
    bool useGravity = false;
    bool isDynamic = false;
    // Defaults to 0, so a default model reads as fully transparent until it is filled.
    CGFloat alpha = 0;
    std::string objectActsOn;
    std::string callbackFunction;
    // Defaults to a one-element list holding none, not to an empty list. A default model therefore
    // compares unequal to one whose list was emptied; groundPhysicsAngleType below works the same
    // way.
    std::vector<trovalinth::objectClassType> objectClassType{trovalinth::objectClassType::none};
    std::vector<collisionTypes> contact;
    std::vector<collisionTypes> category;
    std::vector<collisionTypes> collision;
    std::vector<trovalinth::groundPhysicsAngleType> groundPhysicsAngleType{
        trovalinth::groundPhysicsAngleType::none};
    groundBaseType groundType = groundBaseType::Ground;
    std::string imageBottomLayer;
    // A size here, while selectedDeviceModel's distance is a point.
    CGSize distance;
    CGFloat timed = 0;
    int64_t repeatCount = 0;
    bool stacked = false;
    // The only count whose default is 1 rather than 0.
    int64_t allowedTimesToHit = 1;
    std::vector<GameSound> soundEffects;
    GameSound effect;
    std::string effectSelected;
    PhysicsProperty physics;
    CGFloat rotation = 0;
    bool rotateForever = false;
    CGFloat rotateDuration = 0;
    bool rotationPin = false;
    rotationType rotateType = rotationType::none;
    CGFloat rotateDelay = 0;
    CGFloat rotateCount = 0;
    CGFloat randomDistanceStart = 0;
    CGFloat randomDistanceEnd = 0;
    bool usePrecision = false;
    bool isVisible = false;
    bool darken = false;
    characterClassType charClassType = characterClassType::friendly;
    UUID backgroundSelectedId;
    bool pinned = false;
    scrollOrientationType backgroundScrollOrientation = scrollOrientationType::horizontal;
    CGFloat speed = 0;
    // The ordering operators above can sort these by lower bound.
    std::vector<pinnedRangeValue> pinnedRanges;

    // One property of the definition, as the definition stores it (the empty text when there is no
    // definition or the property is absent).
    std::string pickerValue(defaultValueType selector) const;

    // Names every member in declaration order, including defaultViewProperties.
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(defaultViewProperties),
                                          PLIST_FIELD(property_objectName),
                                          PLIST_FIELD(property_elementName),
                                          PLIST_FIELD(displayedSize),
                                          PLIST_FIELD(type),
                                          PLIST_FIELD(real_Position),
                                          PLIST_FIELD(image),
                                          PLIST_FIELD(imageDirection),
                                          PLIST_FIELD(zPosition),
                                          PLIST_FIELD(name),
                                          PLIST_FIELD(usePhysics),
                                          PLIST_FIELD(useGravity),
                                          PLIST_FIELD(isDynamic),
                                          PLIST_FIELD(alpha),
                                          PLIST_FIELD(objectActsOn),
                                          PLIST_FIELD(callbackFunction),
                                          PLIST_FIELD(objectClassType),
                                          PLIST_FIELD(contact),
                                          PLIST_FIELD(category),
                                          PLIST_FIELD(collision),
                                          PLIST_FIELD(groundPhysicsAngleType),
                                          PLIST_FIELD(groundType),
                                          PLIST_FIELD(imageBottomLayer),
                                          PLIST_FIELD(distance),
                                          PLIST_FIELD(timed),
                                          PLIST_FIELD(repeatCount),
                                          PLIST_FIELD(stacked),
                                          PLIST_FIELD(allowedTimesToHit),
                                          PLIST_FIELD(soundEffects),
                                          PLIST_FIELD(effect),
                                          PLIST_FIELD(effectSelected),
                                          PLIST_FIELD(physics),
                                          PLIST_FIELD(rotation),
                                          PLIST_FIELD(rotateForever),
                                          PLIST_FIELD(rotateDuration),
                                          PLIST_FIELD(rotationPin),
                                          PLIST_FIELD(rotateType),
                                          PLIST_FIELD(rotateDelay),
                                          PLIST_FIELD(rotateCount),
                                          PLIST_FIELD(randomDistanceStart),
                                          PLIST_FIELD(randomDistanceEnd),
                                          PLIST_FIELD(usePrecision),
                                          PLIST_FIELD(isVisible),
                                          PLIST_FIELD(darken),
                                          PLIST_FIELD(charClassType),
                                          PLIST_FIELD(backgroundSelectedId),
                                          PLIST_FIELD(pinned),
                                          PLIST_FIELD(backgroundScrollOrientation),
                                          PLIST_FIELD(speed),
                                          PLIST_FIELD(pinnedRanges)};
    }
    // Field-wise through the field list, so the definition and pinnedRanges take part in the
    // comparison too.
    friend bool operator==(const selectedObjectModel& a, const selectedObjectModel& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

// The selected element's override for one device: the parsed values of that device's entry.
struct selectedDeviceModel {
    using Self = selectedDeviceModel;
    // Defaults to the default device's entry.
    deviceName nameSelected = deviceName::defaultDevice;
    // The definition's first entry for "defaultDevice", when there is one.
    std::optional<DeviceProperties> devicesDefaultBase;
    CGPoint altPosition;
    // A point here, unlike the object model's size-typed distance.
    CGPoint distance;
    CGPoint offset;
    CGPoint offsetHealthBar;
    CGPoint position;
    CGSize size;
    CGSize digitSize;
    CGPoint offsetEdge;
    CGFloat fontSize = 0;
    int64_t numberOfParts = 0;
    CGSize selectorSize;
    // Held as text, not parsed into numbers.
    std::string randomPositionRange;
    // The properties the shown device's entry sets itself (the device panel shows their editors).
    std::vector<publishedElementList> inherited;
    // A plain number, defaulting to 0.
    CGFloat aspectRatio = 0;

    static constexpr auto fieldList() {
        // Names all sixteen members, including devicesDefaultBase and inherited.
        return platform::plist::FieldList{PLIST_FIELD(nameSelected), PLIST_FIELD(devicesDefaultBase),
                                          PLIST_FIELD(altPosition),  PLIST_FIELD(distance),
                                          PLIST_FIELD(offset),       PLIST_FIELD(offsetHealthBar),
                                          PLIST_FIELD(position),     PLIST_FIELD(size),
                                          PLIST_FIELD(digitSize),    PLIST_FIELD(offsetEdge),
                                          PLIST_FIELD(fontSize),     PLIST_FIELD(numberOfParts),
                                          PLIST_FIELD(selectorSize), PLIST_FIELD(randomPositionRange),
                                          PLIST_FIELD(inherited),    PLIST_FIELD(aspectRatio)};
    }
    // Field-wise, so two overrides showing different devices are never equal.
    friend bool operator==(const selectedDeviceModel& a, const selectedDeviceModel& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

// The selected element's animation and its selected cycle-end entry (the End_ fields).
struct selectedAnimationModel {
    using Self = selectedAnimationModel;
    // Held as text, so from<animationFrequency>(name) turns it back into a case. The default
    // "none" is used as a case name.
    std::string animationFrequency = "none"; // an animationFrequency case name
    // Like animationFrequency, a case name held as text and read back with
    // from<animationMoveDirection>.
    std::string moveDirection = "none";      // an animationMoveDirection case name
    CGPoint randomDistanceFromBase;
    bool changePhysics = false;
    bool noPhysicsFirstFrame = false;
    bool noPhysicsLastFrame = false;
    int64_t animationFrameStart = 0;
    bool horizontalFlip = false;
    bool verticalFlip = false;
    // A vector, while selectedObjectModel::pickerValue reads the definition's velocity as text.
    CGVector velocity;
    std::string callbackFunction;
    CGPoint target_maximumRange;
    CGPoint target_near;
    CGPoint target_move;
    CGPoint target_attack;
    CGPoint target_toss;
    CGFloat target_moveSpeed = 0;
    CGFloat waitPerFrame_initial = 0;
    CGFloat waitPerFrame_idle = 0;
    CGFloat waitPerFrame_move = 0;
    CGFloat waitPerFrame_attack = 0;
    CGFloat waitPerFrame_toss = 0;
    CGFloat waitPerFrame_cycleEnd = 0;
    CGFloat delay_fade = 0;
    CGFloat delay_initial = 0;
    CGFloat delay_idle = 0;
    CGFloat delay_cycleEnd = 0;
    CGFloat delay_movement = 0;
    // Each delay range is two separate numbers. The lower-not-above-upper check belongs only to
    // the ClosedRange<double> coding further down, and these fields do not pass through it.
    CGFloat delay_initialRange_lower = 0;
    CGFloat delay_initialRange_upper = 0;
    CGFloat delay_idleRange_lower = 0;
    CGFloat delay_idleRange_upper = 0;
    CGFloat delay_cycleEndRange_lower = 0;
    CGFloat delay_cycleEndRange_upper = 0;
    CGFloat delay_movementRange_lower = 0;
    CGFloat delay_movementRange_upper = 0;
    CGFloat delay_fadeRange_lower = 0;
    CGFloat delay_fadeRange_upper = 0;
    // Identifier texts of the cycle-end entries, in list order.
    std::vector<std::string> End_List;
    // Held as text, in the same form as the identifier texts of End_List.
    std::string End_SelectedId;
    std::string End_obstacleAffected;
    bool End_fadeObstacle = false;
    std::string End_atlasName;
    // Starts empty, unlike selectedObjectModel's objectClassType, which starts as [none].
    std::vector<trovalinth::objectClassType> End_objectClassType;
    // The three collision lists of the selected entry, in the same element type as the element's
    // own lists.
    std::vector<collisionTypes> End_contact;
    std::vector<collisionTypes> End_category;
    std::vector<collisionTypes> End_collision;
    bool End_removeFromParentAtEnd = false;
    CGFloat End_animationDuration = 0;
    CGFloat End_zPosition = 0;
    PhysicsProperty End_physics;
    // The entry's size and aspect ratio are stored separately, and nothing here derives one from
    // the other.
    CGSize End_size;
    CGFloat End_aspectRatio = 0;
    // The published properties of the animation and its entry, in the same vocabulary as
    // selectedDeviceModel::inherited.
    std::vector<publishedElementList> inherited;

    static constexpr auto fieldList() {
        // Names every member in declaration order, from the animation settings through the End_
        // fields to inherited.
        return platform::plist::FieldList{PLIST_FIELD(animationFrequency),
                                          PLIST_FIELD(moveDirection),
                                          PLIST_FIELD(randomDistanceFromBase),
                                          PLIST_FIELD(changePhysics),
                                          PLIST_FIELD(noPhysicsFirstFrame),
                                          PLIST_FIELD(noPhysicsLastFrame),
                                          PLIST_FIELD(animationFrameStart),
                                          PLIST_FIELD(horizontalFlip),
                                          PLIST_FIELD(verticalFlip),
                                          PLIST_FIELD(velocity),
                                          PLIST_FIELD(callbackFunction),
                                          PLIST_FIELD(target_maximumRange),
                                          PLIST_FIELD(target_near),
                                          PLIST_FIELD(target_move),
                                          PLIST_FIELD(target_attack),
                                          PLIST_FIELD(target_toss),
                                          PLIST_FIELD(target_moveSpeed),
                                          PLIST_FIELD(waitPerFrame_initial),
                                          PLIST_FIELD(waitPerFrame_idle),
                                          PLIST_FIELD(waitPerFrame_move),
                                          PLIST_FIELD(waitPerFrame_attack),
                                          PLIST_FIELD(waitPerFrame_toss),
                                          PLIST_FIELD(waitPerFrame_cycleEnd),
                                          PLIST_FIELD(delay_fade),
                                          PLIST_FIELD(delay_initial),
                                          PLIST_FIELD(delay_idle),
                                          PLIST_FIELD(delay_cycleEnd),
                                          PLIST_FIELD(delay_movement),
                                          PLIST_FIELD(delay_initialRange_lower),
                                          PLIST_FIELD(delay_initialRange_upper),
                                          PLIST_FIELD(delay_idleRange_lower),
                                          PLIST_FIELD(delay_idleRange_upper),
                                          PLIST_FIELD(delay_cycleEndRange_lower),
                                          PLIST_FIELD(delay_cycleEndRange_upper),
                                          PLIST_FIELD(delay_movementRange_lower),
                                          PLIST_FIELD(delay_movementRange_upper),
                                          PLIST_FIELD(delay_fadeRange_lower),
                                          PLIST_FIELD(delay_fadeRange_upper),
                                          PLIST_FIELD(End_List),
                                          PLIST_FIELD(End_SelectedId),
                                          PLIST_FIELD(End_obstacleAffected),
                                          PLIST_FIELD(End_fadeObstacle),
                                          PLIST_FIELD(End_atlasName),
                                          PLIST_FIELD(End_objectClassType),
                                          PLIST_FIELD(End_contact),
                                          PLIST_FIELD(End_category),
                                          PLIST_FIELD(End_collision),
                                          PLIST_FIELD(End_removeFromParentAtEnd),
                                          PLIST_FIELD(End_animationDuration),
                                          PLIST_FIELD(End_zPosition),
                                          PLIST_FIELD(End_physics),
                                          PLIST_FIELD(End_size),
                                          PLIST_FIELD(End_aspectRatio),
                                          PLIST_FIELD(inherited)};
    }
    // Field-wise, so a change to any End_ field makes the whole animation model unequal.
    friend bool operator==(const selectedAnimationModel& a, const selectedAnimationModel& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

// The level properties panel's record, created and reset with the other models.
struct selectedLevelExtendedPropertiesModel {
    using Self = selectedLevelExtendedPropertiesModel;
    // The identifier is held as text, not as a UUID.
    std::string id;
    // Qualified with trovalinth:: so that the member named soundBiteType does not hide its own
    // type.
    trovalinth::soundBiteType soundBiteType = trovalinth::soundBiteType::none;
    std::string filename;
    // Defaults to the none case, like soundBiteType.
    soundType fileExtension = soundType::none;
    CGFloat volume = 0;
    bool waitForCompletion = false;
    int64_t startArtifactNumber = 0;
    int64_t startCoinNumber = 0;
    // Size, image and repeat distance are held as texts. Only startRepeatImage is numeric.
    std::string size;
    std::string image;
    std::string repeatDistance;
    CGFloat startRepeatImage = 0;

    // Names all twelve members in declaration order.
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),
                                          PLIST_FIELD(soundBiteType),
                                          PLIST_FIELD(filename),
                                          PLIST_FIELD(fileExtension),
                                          PLIST_FIELD(volume),
                                          PLIST_FIELD(waitForCompletion),
                                          PLIST_FIELD(startArtifactNumber),
                                          PLIST_FIELD(startCoinNumber),
                                          PLIST_FIELD(size),
                                          PLIST_FIELD(image),
                                          PLIST_FIELD(repeatDistance),
                                          PLIST_FIELD(startRepeatImage)};
    }
    // Field-wise, through fieldsEqual.
    friend bool operator==(const selectedLevelExtendedPropertiesModel& a,
                           const selectedLevelExtendedPropertiesModel& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

} // namespace stagewright

namespace platform::plist {

// A closed range of numbers as the platform codes it: [lowerBound, upperBound]; reading refuses a
// range whose lower bound exceeds its upper.
template <> struct Coding<trovalinth::ClosedRange<double>> {
    // Writes a two-element array of reals, lower bound first.
    static Value encode(const trovalinth::ClosedRange<double>& range);
    // Returns false, and leaves out unchanged, for a non-array, a wrong element count, a
    // non-number element or a lower bound above the upper bound.
    static bool decode(Node n, trovalinth::ClosedRange<double>& out, Decoder& d);
};

} // namespace platform::plist
