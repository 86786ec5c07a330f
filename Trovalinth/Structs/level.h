/*
 * A Level nests records from the level item, background, checkpoint and collectible headers, and
 * the file roots gather Levels, obstacle definitions, character definitions or title-scene
 * content. Each record lists its fields to platform::plist through fieldList in declaration order.
 * SceneConfig, ObstacleConfig and CharacterConfig each pair an optional Schema with one optional
 * list; TitleSceneConfig has no Schema.
 */
#pragma once
// Levels, their settings, and the roots of the configuration files.

#include "Trovalinth/Structs/background.h"
#include "Trovalinth/Structs/checkpoints.h"
#include "Trovalinth/Structs/collectibles.h"
#include "Trovalinth/Structs/levelitems.h"

namespace trovalinth {

// The orientation and scale texts are plain strings with defaults, so settings built in code start
// as horizontal, landscape and aspectFill rather than empty.
struct LevelSettings {
    using Self = LevelSettings;
    std::optional<UUID> id = UUID();
    std::string scrollOrientation = "horizontal"; // a scrollOrientationType case name
    std::optional<std::string> fontColor;
    std::string sceneOrientation = "landscape"; // a sceneOrientationType case name
    std::string scaleMode = "aspectFill";       // a scale-mode name, read without regard to case
    std::optional<std::string> size;
    std::optional<std::string> anchorPoint;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),         PLIST_FIELD(scrollOrientation),
                                          PLIST_FIELD(fontColor),  PLIST_FIELD(sceneOrientation),
                                          PLIST_FIELD(scaleMode),  PLIST_FIELD(size),
                                          PLIST_FIELD(anchorPoint)};
    }
};
TROVALINTH_EQUALITY(LevelSettings)

struct Level {
    using Self = Level;
    std::optional<UUID> id = UUID();
    // settings is the only part of a Level that is not optional, so each Level carries a
    // LevelSettings, with its defaults if nothing else is set.
    LevelSettings settings;
    std::optional<Background> background;
    std::optional<std::vector<GroundSection>> ground;
    std::optional<std::vector<ObstacleLevelItem>> obstacles;
    std::optional<CheckPointData> checkpoints;
    // levelEnd and phaseEnd share the LevelEndData type; only their field names tell them apart in
    // a file.
    std::optional<LevelEndData> levelEnd;
    std::optional<LevelEndData> phaseEnd;
    std::optional<std::vector<CharacterLevelItem>> characters;
    std::optional<Coins> coins;
    std::optional<Shields> shields;
    std::optional<Artifacts> artifacts;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{
            PLIST_FIELD(id),       PLIST_FIELD(settings),  PLIST_FIELD(background),
            PLIST_FIELD(ground),   PLIST_FIELD(obstacles), PLIST_FIELD(checkpoints),
            PLIST_FIELD(levelEnd), PLIST_FIELD(phaseEnd),  PLIST_FIELD(characters),
            PLIST_FIELD(coins),    PLIST_FIELD(shields),   PLIST_FIELD(artifacts)};
    }
};

// The versions a file was written with.
struct Schema {
    using Self = Schema;
    // Both versions are free text; nothing here compares or checks them.
    std::optional<std::string> schemaVersion;
    std::optional<std::string> apiVersion;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(schemaVersion), PLIST_FIELD(apiVersion)};
    }
};

// Root of a level file.
struct SceneConfig {
    using Self = SceneConfig;
    std::optional<Schema> schema;
    std::optional<std::vector<Level>> levels;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(schema), PLIST_FIELD(levels)};
    }
};

// Root of the workspace's obstacle list.
struct ObstacleConfig {
    using Self = ObstacleConfig;
    std::optional<Schema> schema;
    std::optional<std::vector<Obstacle>> obstacles;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(schema), PLIST_FIELD(obstacles)};
    }
};

// Root of the workspace's character list.
struct CharacterConfig {
    using Self = CharacterConfig;
    std::optional<Schema> schema;
    std::optional<std::vector<Character>> characters;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(schema), PLIST_FIELD(characters)};
    }
};

// Unlike the other three roots, it holds no Schema: only background sounds and the characters
// placed on the title scene as level items.
struct TitleSceneConfig {
    using Self = TitleSceneConfig;
    std::optional<std::vector<GameSound>> backgroundSounds;
    std::optional<std::vector<CharacterLevelItem>> titleSceneCharacters;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(backgroundSounds), PLIST_FIELD(titleSceneCharacters)};
    }
};

} // namespace trovalinth

// The only PLIST_HASHABLE in this file; Level and the root records get none here.
PLIST_HASHABLE(trovalinth::LevelSettings);
