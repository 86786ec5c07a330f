#pragma once
// One sound effect: which file plays, in which role and how.

#include "Trovalinth/Structs/recordsupport.h"

namespace trovalinth {

struct GameSound {
    using Self = GameSound;
    std::optional<UUID> id;
    std::string type;          // a soundBiteType case name
    std::string filename;      // without extension
    std::string fileExtension; // a soundType case name, without the dot
    std::optional<double> volume = 0.5;
    std::optional<bool> waitForCompletion = true;

    // Every field as given: absent texts become empty, absent volume and waitForCompletion stay absent.
    static GameSound make(std::optional<UUID> id, std::optional<std::string> type,
                          std::optional<std::string> filename, std::optional<std::string> fileExtension,
                          std::optional<double> volume, std::optional<bool> waitForCompletion) {
        GameSound s;
        s.id = id;
        s.type = type.value_or("");
        s.filename = filename.value_or("");
        s.fileExtension = fileExtension.value_or("");
        s.volume = volume;
        s.waitForCompletion = waitForCompletion;
        return s;
    }

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),       PLIST_FIELD(type),
                                          PLIST_FIELD(filename), PLIST_FIELD(fileExtension),
                                          PLIST_FIELD(volume),   PLIST_FIELD(waitForCompletion)};
    }
};
TROVALINTH_EQUALITY(GameSound)

} // namespace trovalinth

PLIST_HASHABLE(trovalinth::GameSound);
