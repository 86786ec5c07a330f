/*
 * Placements of obstacle and character definitions in a level. Each item names its element and
 * instance and may embed a whole definition as properties; fieldList lists its fields to
 * platform::plist in declaration order.
 */
#pragma once
// Obstacles and characters placed in a level.

#include "Trovalinth/Structs/character.h"
#include "Trovalinth/Structs/obstacle.h"

namespace trovalinth {

struct ObstacleLevelItem {
    using Self = ObstacleLevelItem;
    std::string elementName;
    std::string name;
    // zPosition is a plain double defaulting to 0, while the embedded Obstacle keeps its own
    // optional zPosition.
    double zPosition = 0;
    std::optional<bool> isVisible;
    std::optional<Obstacle> properties;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(elementName), PLIST_FIELD(name), PLIST_FIELD(zPosition),
                                          PLIST_FIELD(isVisible), PLIST_FIELD(properties)};
    }
};

struct CharacterLevelItem {
    using Self = CharacterLevelItem;
    std::string elementName;
    std::string name;
    std::optional<std::string> sceneObjectType;
    std::optional<std::string> charClassType;
    double zPosition = 0;
    std::optional<bool> isVisible;
    std::optional<std::string> hidesBehindObject;
    // properties embeds an entire Character definition by value, so each placed character holds
    // its own copy.
    std::optional<Character> properties;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(elementName),       PLIST_FIELD(name),
                                          PLIST_FIELD(sceneObjectType),   PLIST_FIELD(charClassType),
                                          PLIST_FIELD(zPosition),         PLIST_FIELD(isVisible),
                                          PLIST_FIELD(hidesBehindObject), PLIST_FIELD(properties)};
    }
};

} // namespace trovalinth
