/*
 * Two flat records that element records embed: DeviceProperties holds per-device geometry
 * overrides as optional texts plus one number, and CollisionDetection holds category lists. Each
 * names its fields to platform::plist through fieldList in declaration order, so a field added to
 * a struct but not to its list is unknown to code that walks the list. Only CollisionDetection
 * carries an id and sets isIdentifiable.
 */
#pragma once
// Per-device overrides and collision categories, carried by many element records.

#include "Trovalinth/Structs/recordsupport.h"

namespace trovalinth {

// One per-device override entry for the devices named in `deviceName` (a comma list of deviceName
// case names). Geometry is kept as text.
struct DeviceProperties {
    using Self = DeviceProperties;
    std::optional<std::string> altPosition;
    std::optional<std::string> deviceName;
    std::optional<std::string> digitSize;
    std::optional<std::string> distance;
    std::optional<std::string> offsetEdge;
    // fontSize is the only numeric field here; every other override stays text.
    std::optional<double> fontSize;
    std::optional<std::string> offsetHealthBar;
    std::optional<std::string> offset;
    std::optional<std::string> position;
    std::optional<std::string> randomPositionRange;
    std::optional<std::string> selectorSize;
    std::optional<std::string> size;

    // Each argument becomes the field of the same name; randomPositionRange stays absent.
    static DeviceProperties make(std::optional<std::string> deviceName, std::optional<std::string> position,
                                 std::optional<std::string> size, std::optional<std::string> offset,
                                 std::optional<std::string> offsetEdge, std::optional<std::string> distance,
                                 std::optional<double> fontSize, std::optional<std::string> digitSize,
                                 std::optional<std::string> selectorSize,
                                 std::optional<std::string> altPosition,
                                 std::optional<std::string> offsetHealthBar) {
        // make's parameters run in a different order from the fields (deviceName first,
        // altPosition near the end), so callers must follow the parameter list, not the
        // declarations; two swapped texts still compile.
        DeviceProperties d;
        d.deviceName = std::move(deviceName);
        d.position = std::move(position);
        d.size = std::move(size);
        d.offset = std::move(offset);
        d.offsetEdge = std::move(offsetEdge);
        d.distance = std::move(distance);
        // fontSize is copied rather than moved, since it holds only a double.
        d.fontSize = fontSize;
        d.digitSize = std::move(digitSize);
        d.selectorSize = std::move(selectorSize);
        d.altPosition = std::move(altPosition);
        d.offsetHealthBar = std::move(offsetHealthBar);
        return d;
    }

    // All twelve fields are listed, randomPositionRange included, so this list covers it even
    // though make never fills it.
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(altPosition),     PLIST_FIELD(deviceName),
                                          PLIST_FIELD(digitSize),       PLIST_FIELD(distance),
                                          PLIST_FIELD(offsetEdge),      PLIST_FIELD(fontSize),
                                          PLIST_FIELD(offsetHealthBar), PLIST_FIELD(offset),
                                          PLIST_FIELD(position),        PLIST_FIELD(randomPositionRange),
                                          PLIST_FIELD(selectorSize),    PLIST_FIELD(size)};
    }
};
TROVALINTH_EQUALITY(DeviceProperties)

// Collision categories as three comma lists of collisionTypes case names.
struct CollisionDetection {
    using Self = CollisionDetection;
    // The id starts engaged with UUID() rather than absent, so a default-built record already has
    // one.
    std::optional<UUID> id = UUID();
    std::optional<std::string> category;
    std::optional<std::string> contact;
    std::optional<std::string> collision;

    // Marks the record as having an id; DeviceProperties declares no such flag.
    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(category), PLIST_FIELD(contact),
                                          PLIST_FIELD(collision)};
    }
};
TROVALINTH_EQUALITY(CollisionDetection)

} // namespace trovalinth

PLIST_HASHABLE(trovalinth::DeviceProperties);
PLIST_HASHABLE(trovalinth::CollisionDetection);
