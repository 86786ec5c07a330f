/*
 * Maps canvas tools to shape kinds, orders shapes either by kind name as text (operator<) or by
 * the kind's declared position (sortByKind), and builds the tool menu's entries.
 */
#include "Trovalinth_Stagewright/Model/PhysicsShapes.h"

#include <algorithm>

namespace stagewright {

physicsType shapeKind(insertType tool) {
    switch (tool) {
    case insertType::rectangle:
        return physicsType::rect;
    case insertType::radius:
        return physicsType::radius;
    case insertType::edge:
        return physicsType::edge;
    case insertType::polygon:
        return physicsType::polygon;
    // The selection tool, and any value no case matches, fall through to none.
    case insertType::none:
        break;
    }
    return physicsType::none;
}

bool operator<(const physicsElement& a, const physicsElement& b) {
    return toString(a.type) < toString(b.type);
}

void sortByKind(std::vector<physicsElement>& shapes) {
    // The comparison uses the enumeration's declaration position, so none sorts last; stable_sort
    // keeps shapes of one kind in their existing relative order.
    std::stable_sort(shapes.begin(), shapes.end(), [](const physicsElement& a, const physicsElement& b) {
        return static_cast<int>(a.type) < static_cast<int>(b.type);
    });
}

std::vector<insertItem> insertMenuItems() {
    return {
        {UUID(), "Selection", "hand.tap", insertType::none},
        {UUID(), "Rectangle", "rectangle", insertType::rectangle},
        {UUID(), "Radius", "circle", insertType::radius},
        {UUID(), "Edge", "line.3.horizontal.decrease", insertType::edge},
        {UUID(), "Polygon", "octagon", insertType::polygon},
    };
}

} // namespace stagewright
