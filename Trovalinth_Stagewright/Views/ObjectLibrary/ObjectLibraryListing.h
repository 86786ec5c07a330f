#pragma once
// What the object library lists: its eight tabs, and for a tab the workspace definitions of its kind
// with the values their cards show, sorted by name, and the filter that hides some of them. No
// widgets here, so the benchmark and the tests can drive it directly.

#include "Trovalinth/Globals/enumerations.h"
#include "platform/foundation/uuid.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace stagewright {

// The library's tabs, in the order they stand in its strip.
const std::array<trovalinth::sceneObjectType, 8>& objectLibraryKinds();

// One listed definition: where it stands in its workspace list, the fields the click needs, and the
// card's seven inputs with their replacements for absent fields.
struct objectLibraryEntry {
    // Its position in the workspace list it comes from, and its id there (absent in some files).
    size_t sourceIndex = 0;
    std::optional<platform::UUID> id;
    std::optional<std::string> elementName;
    std::optional<std::string> sceneObjectTypeText;

    std::string buttonTitle;
    std::string buttonImage;
    std::optional<std::string> buttonImageType;
    std::string buttonClass;
    bool buttonUseGravity = false;
    bool buttonIsDynamic = false;
    trovalinth::sceneObjectType valType = trovalinth::sceneObjectType::none;

    // The name in canonical composition (NFC), what the filter is matched against; null when absent.
    QString canonicalName;

    friend bool operator==(const objectLibraryEntry& a, const objectLibraryEntry& b) {
        return a.sourceIndex == b.sourceIndex && a.id == b.id && a.elementName == b.elementName &&
               a.sceneObjectTypeText == b.sceneObjectTypeText && a.buttonTitle == b.buttonTitle &&
               a.buttonImage == b.buttonImage && a.buttonImageType == b.buttonImageType &&
               a.buttonClass == b.buttonClass && a.buttonUseGravity == b.buttonUseGravity &&
               a.buttonIsDynamic == b.buttonIsDynamic && a.valType == b.valType;
    }
};

// The definitions a tab lists, read now from its workspace list (the object list for every kind but
// obstacles and characters, which have lists of their own): those whose kind text is exactly the
// kind's type name, in ascending order of their name ("None" for an unnamed one) compared by code
// point after canonical composition, equal names in list order.
std::vector<objectLibraryEntry> objectLibraryEntries(trovalinth::sceneObjectType kind);

// The filter text as it is matched (canonical composition; never trimmed).
QString canonicalFilter(const QString& filter);
// Whether the entry shows under the filter (given by canonicalFilter): always while the filter is
// empty; otherwise only a named entry whose name holds the filter, case-sensitive.
bool objectLibraryShows(const objectLibraryEntry& entry, const QString& filter);

} // namespace stagewright
