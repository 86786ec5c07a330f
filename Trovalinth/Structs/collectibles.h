/*
 * Records for a level's collectibles, plus one run-time tally. Each kind comes as a pair: a single
 * item (Coin, Shield, Artifact) and a group that holds the list of items together with a shared
 * image and sound effects. The group types Shields and Artifacts also provide make builders. None
 * of these records has an id member. TotalCoins differs from the rest because it has no fieldList.
 */
#pragma once
// A level's coins, shields and artifacts, and a run-time coin tally.

#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/gamesound.h"

namespace trovalinth {

// Members are listed in alphabetical order, and fieldList keeps that same order.
struct Coin {
    using Self = Coin;
    std::optional<std::vector<DeviceProperties>> devices;
    std::optional<std::string> elementName;
    std::optional<std::string> image;
    std::optional<bool> isVisible;
    // repeatCount and stack describe placing copies of the coin; both are optional.
    std::optional<int64_t> repeatCount;
    std::optional<bool> stack;
    std::optional<bool> useGravity;
    std::optional<double> zPosition;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(devices),     PLIST_FIELD(elementName),
                                          PLIST_FIELD(image),       PLIST_FIELD(isVisible),
                                          PLIST_FIELD(repeatCount), PLIST_FIELD(stack),
                                          PLIST_FIELD(useGravity),  PLIST_FIELD(zPosition)};
    }
};

struct Coins {
    using Self = Coins;
    std::optional<std::vector<Coin>> coins;
    std::optional<std::string> image;
    // The starting coin count, held as a 64-bit integer.
    std::optional<int64_t> startCoinNumber;
    // Repeat distance is held as text, not as a number.
    std::optional<std::string> repeatDistance;
    std::optional<std::vector<GameSound>> soundEffects;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(coins), PLIST_FIELD(image),
                                          PLIST_FIELD(startCoinNumber), PLIST_FIELD(repeatDistance),
                                          PLIST_FIELD(soundEffects)};
    }
};

struct Shield {
    using Self = Shield;
    std::optional<std::string> image;
    std::optional<std::vector<DeviceProperties>> devices;
    std::optional<std::string> elementName;
    std::optional<bool> isVisible;
    // A number of seconds if present; absent when the shield has no time limit set.
    std::optional<double> timed;
    std::optional<double> zPosition;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(image),       PLIST_FIELD(devices),
                                          PLIST_FIELD(elementName), PLIST_FIELD(isVisible),
                                          PLIST_FIELD(timed),       PLIST_FIELD(zPosition)};
    }
};

struct Shields {
    using Self = Shields;
    std::optional<std::string> image;
    std::optional<std::vector<Shield>> shields;
    std::optional<std::vector<GameSound>> soundEffects;

    // Moves each argument straight into the member of the same name; nothing is defaulted or
    // checked.
    static Shields make(std::optional<std::string> image, std::optional<std::vector<Shield>> shields,
                        std::optional<std::vector<GameSound>> soundEffects) {
        Shields s;
        s.image = std::move(image);
        s.shields = std::move(shields);
        s.soundEffects = std::move(soundEffects);
        return s;
    }

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(image), PLIST_FIELD(shields),
                                          PLIST_FIELD(soundEffects)};
    }
};

struct Artifact {
    using Self = Artifact;
    // Artifact alone among these items has an alpha member and an objectClassType member.
    std::optional<double> alpha;
    std::optional<std::vector<DeviceProperties>> devices;
    std::optional<std::string> elementName;
    std::optional<std::string> image;
    std::optional<bool> isVisible;
    std::optional<std::string> objectClassType;
    std::optional<double> zPosition;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(alpha),       PLIST_FIELD(devices),
                                          PLIST_FIELD(elementName), PLIST_FIELD(image),
                                          PLIST_FIELD(isVisible),   PLIST_FIELD(objectClassType),
                                          PLIST_FIELD(zPosition)};
    }
};

struct Artifacts {
    using Self = Artifacts;
    std::optional<std::vector<Artifact>> artifacts;
    std::optional<std::string> image;
    std::optional<std::vector<GameSound>> soundEffects;
    // Listed last here, and it also comes last in fieldList.
    std::optional<int64_t> startArtifactNumber;

    // Leaves image absent.
    static Artifacts make(std::optional<std::vector<Artifact>> artifacts,
                          std::optional<int64_t> startArtifactNumber,
                          std::optional<std::vector<GameSound>> soundEffects) {
        Artifacts a;
        a.artifacts = std::move(artifacts);
        // Copied as given, so an absent start number stays absent.
        a.startArtifactNumber = startArtifactNumber;
        a.soundEffects = std::move(soundEffects);
        return a;
    }

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(artifacts), PLIST_FIELD(image),
                                          PLIST_FIELD(soundEffects), PLIST_FIELD(startArtifactNumber)};
    }
};

// Coins used and collected during a run; kept in memory only, never coded.
struct TotalCoins {
    // Both counters start at 0, and no code in this file changes either of them.
    int64_t coinsUsed = 0;
    int64_t totalCollected = 0;
};

} // namespace trovalinth
