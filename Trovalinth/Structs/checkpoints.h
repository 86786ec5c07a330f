/*
 * Records for a level's checkpoints and for the windows shown at the end of a level or phase.
 * CheckPointData holds the shared image and sounds plus the list of CheckPointLocation entries.
 * LevelEndData holds a window of WindowItem entries together with the characters, obstacles and
 * sounds it shows, drawing on level-item records from levelitems.h. Most members are optional; a
 * few are plain values that always exist.
 */
#pragma once
// A level's checkpoints and the windows shown at the end of a level or phase.

#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/gamesound.h"
#include "Trovalinth/Structs/levelitems.h"

namespace trovalinth {

struct CheckPointLocation {
    using Self = CheckPointLocation;
    std::optional<std::string> elementName;
    std::optional<std::string> image;
    std::optional<bool> isVisible;
    // A plain double defaulting to 0 rather than optional, so a location always holds a depth even
    // when none is set.
    double zPosition = 0;
    std::optional<std::vector<DeviceProperties>> devices;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(elementName), PLIST_FIELD(image),
                                          PLIST_FIELD(isVisible), PLIST_FIELD(zPosition),
                                          PLIST_FIELD(devices)};
    }
};

struct CheckPointData {
    using Self = CheckPointData;
    std::optional<std::string> image;
    std::optional<int64_t> animateFromImage;
    std::optional<std::vector<GameSound>> soundEffects;
    // The places where this checkpoint appears, each with its own name, image and depth.
    std::optional<std::vector<CheckPointLocation>> locations;

    // Each argument as given, except that an absent image is stored as the empty text.
    static CheckPointData make(std::optional<std::string> image, std::optional<int64_t> animateFromImage,
                               std::optional<std::vector<GameSound>> soundEffects,
                               std::optional<std::vector<CheckPointLocation>> locations) {
        CheckPointData c;
        // For example, make(std::nullopt, 3, std::nullopt, std::nullopt) stores image as "" and
        // animateFromImage as 3, and leaves the two lists absent.
        c.image = image.value_or("");
        c.animateFromImage = animateFromImage;
        c.soundEffects = std::move(soundEffects);
        c.locations = std::move(locations);
        return c;
    }

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(image), PLIST_FIELD(animateFromImage),
                                          PLIST_FIELD(soundEffects), PLIST_FIELD(locations)};
    }
};

struct FontInfo {
    using Self = FontInfo;
    std::optional<std::string> fontName;
    std::optional<double> fontSize;
    std::optional<std::string> fontColor;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(fontName), PLIST_FIELD(fontSize),
                                          PLIST_FIELD(fontColor)};
    }
};

struct WindowItem {
    using Self = WindowItem;
    // A plain string, so every window item has a type, unlike its optional image and text.
    std::string type; // a windowItemType case name
    std::optional<std::string> image;
    std::optional<std::string> text;
    // Font name, size and colour for the text member; the colour is held as text.
    std::optional<FontInfo> fontInfo;
    // Like CheckPointLocation, a plain double with a default of 0.
    double zPosition = 0;
    std::optional<std::vector<DeviceProperties>> devices;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(type),      PLIST_FIELD(image),
                                          PLIST_FIELD(text),      PLIST_FIELD(fontInfo),
                                          PLIST_FIELD(zPosition), PLIST_FIELD(devices)};
    }
};

struct LevelEndData {
    using Self = LevelEndData;
    std::optional<std::string> windowOffset;
    // Optional here, unlike the zPosition of each WindowItem it contains.
    std::optional<double> zPosition;
    std::optional<std::vector<WindowItem>> windowItems;
    // Level-item records from levelitems.h, rather than full Character records.
    std::optional<std::vector<CharacterLevelItem>> characters;
    std::optional<std::vector<ObstacleLevelItem>> obstacles;
    std::optional<std::vector<GameSound>> soundEffects;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(windowOffset), PLIST_FIELD(zPosition),
                                          PLIST_FIELD(windowItems),  PLIST_FIELD(characters),
                                          PLIST_FIELD(obstacles),    PLIST_FIELD(soundEffects)};
    }
};

} // namespace trovalinth
