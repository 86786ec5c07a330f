#pragma once
// The editor's small value records: the workspace settings, one asset file, one device's scene size,
// one recent level file, one row of a tab's level picker and one row of the ground sort-order sheet.
//
// Each lists its fields once (fieldList); equality compares every field in declaration order (texts
// under Unicode canonical equivalence), hashing feeds every field, and the coded records write every
// key and require every key when read (keys that are no field are ignored). Ordered records compare
// by one key only, so two records that differ elsewhere are neither less nor greater.

#include "Trovalinth/Structs/baseconfig.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"
#include "platform/plist/fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stagewright {

using platform::CGSize;
using platform::UUID;

// Text order: Unicode scalar order of the canonically composed texts, case-sensitive, no locale
// rules ("Zebra" < "apple"); equal texts are not less.
bool textLess(std::string_view a, std::string_view b);

// The workspace settings in force: the engine's workspace defaults and the debug overlays switched on.
struct appConfig {
    using Self = appConfig;
    BaseConfig base;
    std::vector<DebugOption> debugOptions;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(base), PLIST_FIELD(debugOptions)};
    }
    friend bool operator==(const appConfig& a, const appConfig& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

// One asset file of the workspace, as the lister found it.
struct fileItem {
    using Self = fileItem;
    std::string folder; // the folder text given to the lister
    std::string name;   // the file name without its last extension
    std::string type;   // the last extension, as spelled on disk
    trovalinth::sceneObjectType sceneObjectType = trovalinth::sceneObjectType::none; // none for sounds
    UUID tag;                                                                        // fresh for every row

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(folder), PLIST_FIELD(name), PLIST_FIELD(type),
                                          PLIST_FIELD(sceneObjectType), PLIST_FIELD(tag)};
    }
    friend bool operator==(const fileItem& a, const fileItem& b) {
        return platform::plist::fieldsEqual(a, b);
    }
    // By name only.
    friend bool operator<(const fileItem& a, const fileItem& b) { return textLess(a.name, b.name); }
    friend bool operator>(const fileItem& a, const fileItem& b) { return b < a; }
    friend bool operator<=(const fileItem& a, const fileItem& b) { return !(b < a); }
    friend bool operator>=(const fileItem& a, const fileItem& b) { return !(a < b); }
};

// Sorts rows by name, keeping the given order among equal names.
void sortFileItems(std::vector<fileItem>& items);

// The scene size used for one device.
struct sceneSizes {
    using Self = sceneSizes;
    deviceName name = deviceName::none;
    CGSize size;
    UUID tag;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(name), PLIST_FIELD(size), PLIST_FIELD(tag)};
    }
    friend bool operator==(const sceneSizes& a, const sceneSizes& b) {
        return platform::plist::fieldsEqual(a, b);
    }
    // By the device's case name only.
    friend bool operator<(const sceneSizes& a, const sceneSizes& b) {
        return textLess(toString(a.name), toString(b.name));
    }
    friend bool operator>(const sceneSizes& a, const sceneSizes& b) { return b < a; }
    friend bool operator<=(const sceneSizes& a, const sceneSizes& b) { return !(b < a); }
    friend bool operator>=(const sceneSizes& a, const sceneSizes& b) { return !(a < b); }
};

// One recently opened level file: the file's name and the folder that holds it (ending with "/").
struct recentDocumentItem {
    using Self = recentDocumentItem;
    std::string name;
    std::string folderPath;
    UUID tag;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(name), PLIST_FIELD(folderPath), PLIST_FIELD(tag)};
    }
    friend bool operator==(const recentDocumentItem& a, const recentDocumentItem& b) {
        return platform::plist::fieldsEqual(a, b);
    }
    // By name only.
    friend bool operator<(const recentDocumentItem& a, const recentDocumentItem& b) {
        return textLess(a.name, b.name);
    }
    friend bool operator>(const recentDocumentItem& a, const recentDocumentItem& b) { return b < a; }
    friend bool operator<=(const recentDocumentItem& a, const recentDocumentItem& b) { return !(b < a); }
    friend bool operator>=(const recentDocumentItem& a, const recentDocumentItem& b) { return !(a < b); }
};

// One row of a tab's level picker: its text and the id of the level it stands for. Not coded.
struct levelPickerModel {
    using Self = levelPickerModel;
    std::string name;
    UUID tag;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(name), PLIST_FIELD(tag)};
    }
    friend bool operator==(const levelPickerModel& a, const levelPickerModel& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

// One row of the ground sort-order sheet, identified by `id` (the ground section's id). Not coded.
struct groundOrderItem {
    using Self = groundOrderItem;
    UUID id;
    std::string image;
    std::string name; // the ground node's name, by which the row finds its node again
    bool stacked = false;
    int64_t repeatCount = 0;
    std::string filename;
    groundBaseType groundType = groundBaseType::Ground;
    CGSize distance;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{
            PLIST_FIELD(id),          PLIST_FIELD(image),    PLIST_FIELD(name),       PLIST_FIELD(stacked),
            PLIST_FIELD(repeatCount), PLIST_FIELD(filename), PLIST_FIELD(groundType), PLIST_FIELD(distance)};
    }
    friend bool operator==(const groundOrderItem& a, const groundOrderItem& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

} // namespace stagewright

PLIST_HASHABLE(stagewright::fileItem);
PLIST_HASHABLE(stagewright::sceneSizes);
PLIST_HASHABLE(stagewright::recentDocumentItem);
PLIST_HASHABLE(stagewright::levelPickerModel);
PLIST_HASHABLE(stagewright::groundOrderItem);
