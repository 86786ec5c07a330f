/*
 * Records that an element's definition nests: projectiles with their own image, physics,
 * per-device overrides and velocity bands, and sibling sprites with overrides. None carries an id
 * or isIdentifiable flag, and each names its fields to platform::plist through fieldList in
 * declaration order.
 */
#pragma once
// Projectiles an element fires, and sibling sprites drawn with an obstacle.

#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/physics.h"

namespace trovalinth {

// A range of horizontal distances ("0...300") and the launch velocity ("{3,4}") within it.
struct VelocityRangeProperties {
    using Self = VelocityRangeProperties;
    std::optional<std::string> range;
    std::optional<std::string> velocity;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(range), PLIST_FIELD(velocity)};
    }
};

struct ProjectileProperties {
    using Self = ProjectileProperties;
    std::optional<std::string> image;
    std::optional<std::string> imageDirection;
    std::optional<std::string> objectClassType;
    std::optional<std::string> type;
    std::optional<double> zPosition;
    std::optional<std::vector<DeviceProperties>> devices;
    // physics is a plain std::optional, so a projectile holds its PhysicsProperty inline even when
    // absent, unlike Obstacle's heap-held one.
    std::optional<PhysicsProperty> physics;
    // The bands are kept in list order; nothing here sorts them or checks them for overlap.
    std::optional<std::vector<VelocityRangeProperties>> velocityRanges;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(image),           PLIST_FIELD(imageDirection),
                                          PLIST_FIELD(objectClassType), PLIST_FIELD(type),
                                          PLIST_FIELD(zPosition),       PLIST_FIELD(devices),
                                          PLIST_FIELD(physics),         PLIST_FIELD(velocityRanges)};
    }
};

struct SiblingProperties {
    using Self = SiblingProperties;
    std::optional<std::string> image;
    std::optional<double> zPosition;
    std::optional<std::string> siblingType; // a siblingType case name
    std::optional<std::vector<DeviceProperties>> devices;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(image), PLIST_FIELD(zPosition),
                                          PLIST_FIELD(siblingType), PLIST_FIELD(devices)};
    }
};

} // namespace trovalinth
