/*
 * Builds a library tab's entries from the global workspace lists. entryOf keeps the records of the
 * tab's kind and fills the shared card fields, and the caller adds the image type and physics
 * flags from its own list. The result is sorted by canonical name through a key vector, so each
 * entry is moved once.
 */
#include "Trovalinth_Stagewright/Views/ObjectLibrary/ObjectLibraryListing.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"

#include <algorithm>

namespace stagewright {

using trovalinth::sceneObjectType;

// Built on the first call and shared by every caller for the rest of the program's run.
const std::array<sceneObjectType, 8>& objectLibraryKinds() {
    static const std::array<sceneObjectType, 8> kinds = {
        sceneObjectType::background, sceneObjectType::ground,     sceneObjectType::obstacles,
        sceneObjectType::character,  sceneObjectType::coin,       sceneObjectType::shield,
        sceneObjectType::artifact,   sceneObjectType::checkpoint,
    };
    return kinds;
}

namespace {

QString canonical(const std::string& text) {
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C);
}

// The fields every list shares; the flags and the image type are set by the caller.
template <class Record>
std::optional<objectLibraryEntry> entryOf(const Record& record, size_t index, sceneObjectType kind) {
    // Records without a kind text, or whose text names another kind, are skipped; absent names,
    // images and classes get the card's fallback texts.
    if (!record.sceneObjectType || fromRawName(*record.sceneObjectType) != kind) return std::nullopt;
    objectLibraryEntry entry;
    entry.sourceIndex = index;
    entry.id = record.id;
    entry.elementName = record.elementName;
    entry.sceneObjectTypeText = record.sceneObjectType;
    entry.buttonTitle = record.elementName.value_or("None");
    entry.buttonImage = record.image.value_or("placeholder");
    entry.buttonClass = record.objectClassType.value_or("none");
    entry.valType = kind;
    // Only named records get a canonical name; unnamed ones sort as "None" and are hidden by any
    // non-empty filter.
    if (record.elementName) entry.canonicalName = canonical(*record.elementName);
    return entry;
}

} // namespace

std::vector<objectLibraryEntry> objectLibraryEntries(sceneObjectType kind) {
    std::vector<objectLibraryEntry> entries;
    if (kind == sceneObjectType::obstacles) {
        for (size_t i = 0; i < workspaceObstacles.size(); ++i)
            if (auto entry = entryOf(workspaceObstacles[i], i, kind)) {
                // Obstacle and character entries always look up png pictures; absent flags count
                // as false.
                entry->buttonImageType = "png";
                entry->buttonUseGravity = workspaceObstacles[i].useGravity.value_or(false);
                entry->buttonIsDynamic = workspaceObstacles[i].isDynamic.value_or(false);
                entries.push_back(std::move(*entry));
            }
    } else if (kind == sceneObjectType::character) {
        for (size_t i = 0; i < workspaceCharacters.size(); ++i)
            if (auto entry = entryOf(workspaceCharacters[i], i, kind)) {
                entry->buttonImageType = "png";
                entry->buttonUseGravity = workspaceCharacters[i].useGravity.value_or(false);
                entry->buttonIsDynamic = workspaceCharacters[i].isDynamic.value_or(false);
                entries.push_back(std::move(*entry));
            }
    } else {
        for (size_t i = 0; i < workspaceObjects.size(); ++i)
            if (auto entry = entryOf(workspaceObjects[i], i, kind)) {
                // Other objects take the image type from their own record.
                entry->buttonImageType = workspaceObjects[i].imageType;
                entry->buttonUseGravity = workspaceObjects[i].useGravity.value_or(false);
                entry->buttonIsDynamic = workspaceObjects[i].isDynamic.value_or(false);
                entries.push_back(std::move(*entry));
            }
    }

    // UTF-8 bytes compare in code point order.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const objectLibraryEntry& entry = entries[i];
        // An unnamed entry sorts under "None", so it ties with an entry named "None" and, since
        // "N" comes before lower-case letters, stands ahead of a name like "apple".
        keys.emplace_back(entry.elementName ? entry.canonicalName.toStdString() : std::string("None"), i);
    }
    // Stable sort keeps list order among equal names; for example, names "b", unnamed, "a" come
    // out as unnamed, "a", "b".
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<objectLibraryEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(entries[key.second]));
    return sorted;
}

QString canonicalFilter(const QString& filter) {
    return filter.normalized(QString::NormalizationForm_C);
}

bool objectLibraryShows(const objectLibraryEntry& entry, const QString& filter) {
    // The filter is expected to be canonical already; it is matched against the name's canonical
    // form, so differently composed accents still match.
    if (filter.isEmpty()) return true;
    if (!entry.elementName) return false;
    return entry.canonicalName.contains(filter, Qt::CaseSensitive);
}

} // namespace stagewright
