#pragma once
// The physics-shape editor's own shape list: one flat, editable value per shape, which the editor
// fills from an element's engine physics record when it opens and turns back into a fresh record on
// Apply. Coordinates are the engine's own numbers, measured from the centre of the element's picture,
// x to the right and y up; nothing here converts them.

#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"
#include "platform/plist/coding.h"
#include "platform/plist/fields.h"

#include <optional>
#include <string>
#include <vector>

// clang-format off
// The kind of a shape; raw values 1...5, written as the raw value.
#define STAGEWRIGHT_CASES_physicsType(X) X(edge) X(polygon) X(radius) X(rect) X(none)
STAGEWRIGHT_ENUMERATION(physicsType, PositionRaw, STAGEWRIGHT_CASES_physicsType);

// The shape the canvas tool creates (none: the selection tool); raw values 1...5.
#define STAGEWRIGHT_CASES_insertType(X) X(rectangle) X(radius) X(edge) X(polygon) X(none)
STAGEWRIGHT_ENUMERATION(insertType, PositionRaw, STAGEWRIGHT_CASES_insertType);
// clang-format on

namespace stagewright {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGSize;
using platform::UUID;

// The kind of shape a tool creates (none for the selection tool). By meaning: the two enumerations
// list their kinds in different orders.
physicsType shapeKind(insertType tool);

// One polygon vertex.
struct pointInternal {
    using Self = pointInternal;
    UUID id;
    CGPoint point;

    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(point)};
    }
    friend bool operator==(const pointInternal& a, const pointInternal& b) {
        return platform::plist::fieldsEqual(a, b);
    }
};

// One editable shape. Every shape carries all eleven fields; those foreign to its kind hold zeros
// and an empty vertex list, and `direction` is none except for polygons.
struct physicsElement {
    using Self = physicsElement;
    UUID id;
    physicsType type = physicsType::none;
    std::vector<actionType> action;
    pathDirection direction = pathDirection::none;
    std::string framesAffected;        // verbatim; empty: none given
    CGPoint startPoint;                // edge
    CGPoint endPoint;                  // edge
    CGSize size;                       // rect
    CGPoint center;                    // rect (and a circle's stored centre)
    CGFloat radius = 0;                // radius
    std::vector<pointInternal> points; // polygon, in drawing order

    static constexpr auto fieldList() {
        return platform::plist::FieldList{
            PLIST_FIELD(id),        PLIST_FIELD(type),           PLIST_FIELD(action),
            PLIST_FIELD(direction), PLIST_FIELD(framesAffected), PLIST_FIELD(startPoint),
            PLIST_FIELD(endPoint),  PLIST_FIELD(size),           PLIST_FIELD(center),
            PLIST_FIELD(radius),    PLIST_FIELD(points)};
    }
    // All eleven fields, in declaration order.
    friend bool operator==(const physicsElement& a, const physicsElement& b) {
        return platform::plist::fieldsEqual(a, b);
    }
    // By the case names of the kinds as text ("edge" < "none" < "polygon" < "radius" < "rect"); this
    // is not the order of the shape list (see sortByKind).
    friend bool operator<(const physicsElement& a, const physicsElement& b);
};

// The kind order of the shape list: edges, polygons, circles, rectangles, then shapes of kind none;
// stable. Run after every addition of shapes, never after an edit.
void sortByKind(std::vector<physicsElement>& shapes);

// One entry of the tool menu.
struct insertItem {
    UUID id;
    std::string name;
    std::string icon; // a symbol name
    insertType type = insertType::none;
};

// The tool menu's five entries, in menu order, each with a fresh id: "Selection", "Rectangle",
// "Radius", "Edge", "Polygon".
std::vector<insertItem> insertMenuItems();

} // namespace stagewright

PLIST_HASHABLE(stagewright::pointInternal);
PLIST_HASHABLE(stagewright::physicsElement);
