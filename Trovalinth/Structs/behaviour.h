#pragma once
// Behaviour beyond image and position: named extra values, rotation, an enemy's animation atlases
// and its target distances.

#include "Trovalinth/Structs/recordsupport.h"

namespace trovalinth {

// A free name and value pair.
struct ExtraProperties {
    using Self = ExtraProperties;
    std::string name;
    std::string value;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(name), PLIST_FIELD(value)};
    }
};

struct RotationProperties {
    using Self = RotationProperties;
    std::optional<double> rotation; // degrees
    std::optional<bool> rotateForever;
    std::optional<double> rotateDuration;
    std::optional<bool> rotationPin;
    std::optional<std::string> rotateType; // a rotationType case name
    std::optional<double> rotateDelay;
    std::optional<double> rotateCount;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(rotation),       PLIST_FIELD(rotateForever),
                                          PLIST_FIELD(rotateDuration), PLIST_FIELD(rotationPin),
                                          PLIST_FIELD(rotateType),     PLIST_FIELD(rotateDelay),
                                          PLIST_FIELD(rotateCount)};
    }
};

// Atlas names of an enemy's animations by state (the part after the image name and "_").
struct Actions {
    using Self = Actions;
    std::optional<std::string> initial;
    std::optional<std::string> idle;
    std::optional<std::string> move;
    std::optional<std::string> attack;
    std::optional<std::string> toss;
    std::optional<std::string> death;

    static Actions make(std::optional<std::string> initial, std::optional<std::string> idle,
                        std::optional<std::string> move, std::optional<std::string> attack,
                        std::optional<std::string> toss, std::optional<std::string> death) {
        Actions a;
        a.initial = std::move(initial);
        a.idle = std::move(idle);
        a.move = std::move(move);
        a.attack = std::move(attack);
        a.toss = std::move(toss);
        a.death = std::move(death);
        return a;
    }

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(initial), PLIST_FIELD(idle), PLIST_FIELD(move),
                                          PLIST_FIELD(attack),  PLIST_FIELD(toss), PLIST_FIELD(death)};
    }
};

// Distances (point texts, of which the x counts) and speed of an enemy's reaction to its target.
struct TargetDistances {
    using Self = TargetDistances;
    std::optional<UUID> id = UUID();
    std::optional<std::string> maximumRange;
    std::optional<std::string> near;
    std::optional<std::string> move;
    std::optional<std::string> attack;
    std::optional<std::string> toss;
    std::optional<double> moveSpeed;

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),       PLIST_FIELD(maximumRange), PLIST_FIELD(near),
                                          PLIST_FIELD(move),     PLIST_FIELD(attack),       PLIST_FIELD(toss),
                                          PLIST_FIELD(moveSpeed)};
    }
};
TROVALINTH_EQUALITY(TargetDistances)

} // namespace trovalinth

PLIST_HASHABLE(trovalinth::TargetDistances);
