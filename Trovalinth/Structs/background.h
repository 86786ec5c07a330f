#pragma once
// A level's background layers with their pinned ranges, and its ground sections.

#include "Trovalinth/Structs/behaviour.h"
#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/gamesound.h"

namespace trovalinth {

// A range of positions ("0...0") over which a background layer is pinned. Ranges order by their
// lower bound alone (0 when the text is absent or does not read as a range); equality takes every
// field, so two ranges can be neither less nor greater than each other and still be unequal.
struct PinnedRange {
    using Self = PinnedRange;
    std::optional<UUID> id = UUID();
    std::optional<std::string> range;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(range)};
    }
};
TROVALINTH_EQUALITY(PinnedRange)

bool operator<(const PinnedRange& a, const PinnedRange& b);
inline bool operator>(const PinnedRange& a, const PinnedRange& b) {
    return b < a;
}
inline bool operator<=(const PinnedRange& a, const PinnedRange& b) {
    return !(b < a);
}
inline bool operator>=(const PinnedRange& a, const PinnedRange& b) {
    return !(a < b);
}

struct BackgroundImage {
    using Self = BackgroundImage;
    std::optional<UUID> id = UUID();
    std::optional<bool> isVisible;
    std::optional<std::string> image;
    std::optional<double> speed;
    std::optional<std::string> scrollOrientation; // a scrollOrientationType case name
    std::optional<bool> pinned;
    std::optional<std::vector<PinnedRange>> pinnedRanges;
    std::optional<double> zPosition;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{
            PLIST_FIELD(id),           PLIST_FIELD(isVisible),         PLIST_FIELD(image),
            PLIST_FIELD(speed),        PLIST_FIELD(scrollOrientation), PLIST_FIELD(pinned),
            PLIST_FIELD(pinnedRanges), PLIST_FIELD(zPosition)};
    }
};
TROVALINTH_EQUALITY(BackgroundImage)

struct Background {
    using Self = Background;
    std::optional<std::vector<BackgroundImage>> backgrounds = std::vector<BackgroundImage>{};
    std::optional<std::vector<GameSound>> soundEffects = std::vector<GameSound>{};

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(backgrounds), PLIST_FIELD(soundEffects)};
    }
};
TROVALINTH_EQUALITY(Background)

struct GroundSection {
    using Self = GroundSection;
    std::optional<UUID> id = UUID();
    std::optional<bool> isVisible;
    std::optional<std::string> distance;
    std::optional<std::string> image;
    std::optional<std::string> groundType; // a groundBaseType case name
    std::optional<std::string> imageBottomLayer;
    std::optional<int64_t> repeatCount;
    std::optional<std::string> groundPhysicsAngleType;
    std::optional<bool> stack;
    std::optional<std::string> anchorPoint;
    std::optional<double> zPosition;
    std::optional<std::vector<DeviceProperties>> devices;
    std::optional<std::vector<ExtraProperties>> extraProperties;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),
                                          PLIST_FIELD(isVisible),
                                          PLIST_FIELD(distance),
                                          PLIST_FIELD(image),
                                          PLIST_FIELD(groundType),
                                          PLIST_FIELD(imageBottomLayer),
                                          PLIST_FIELD(repeatCount),
                                          PLIST_FIELD(groundPhysicsAngleType),
                                          PLIST_FIELD(stack),
                                          PLIST_FIELD(anchorPoint),
                                          PLIST_FIELD(zPosition),
                                          PLIST_FIELD(devices),
                                          PLIST_FIELD(extraProperties)};
    }
};

} // namespace trovalinth

PLIST_HASHABLE(trovalinth::PinnedRange);
PLIST_HASHABLE(trovalinth::BackgroundImage);
PLIST_HASHABLE(trovalinth::Background);
