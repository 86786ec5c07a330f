/*
 * Each shape record (edge, circle by radius, rectangle, polygon) carries an id, optional action
 * and framesAffected texts, and its own geometry; PhysicsProperty gathers them in four optional
 * lists. The make helpers set only the geometry, action and frame fields they are given, so id
 * keeps its UUID() initialiser. Every record here sets isIdentifiable and goes through
 * TROVALINTH_EQUALITY and PLIST_HASHABLE, and fieldList names each field to platform::plist in
 * declaration order.
 */
#pragma once
// Physics shapes: edges, circles, rectangles and polygons, in the node's own coordinates, with
// points and sizes kept as text ("{12.5,-40}").

#include "Trovalinth/Structs/recordsupport.h"

namespace trovalinth {

struct EdgePhysics {
    using Self = EdgePhysics;
    std::optional<UUID> id = UUID();
    std::optional<std::string> action; // actionType case names joined with ","
    // startPoint and endPoint are required texts, so a default-built edge has both empty until
    // they are set.
    std::string startPoint;
    std::string endPoint;
    std::optional<std::string> framesAffected; // frame numbers joined with ","

    // Parameters put geometry first, then action and framesAffected, unlike the field order;
    // EdgePhysics::make("{0,0}", "{100,0}", std::nullopt, std::nullopt) gives an edge with no
    // action or frames.
    static EdgePhysics make(std::string startPoint, std::string endPoint, std::optional<std::string> action,
                            std::optional<std::string> framesAffected) {
        EdgePhysics e;
        e.startPoint = std::move(startPoint);
        e.endPoint = std::move(endPoint);
        e.action = std::move(action);
        e.framesAffected = std::move(framesAffected);
        return e;
    }

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(action), PLIST_FIELD(startPoint),
                                          PLIST_FIELD(endPoint), PLIST_FIELD(framesAffected)};
    }
};
TROVALINTH_EQUALITY(EdgePhysics)

// A polygon vertex.
struct Point {
    using Self = Point;
    std::optional<UUID> id = UUID();
    // A vertex has its own id and action, but make sets only the point, so both stay at their
    // defaults: id holds UUID() and action is absent.
    std::optional<std::string> action;
    std::string point;

    static Point make(std::string point) {
        Point p;
        p.point = std::move(point);
        return p;
    }

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(action), PLIST_FIELD(point)};
    }
};
TROVALINTH_EQUALITY(Point)

struct PolyPhysics {
    using Self = PolyPhysics;
    std::optional<UUID> id = UUID();
    std::optional<std::string> action;
    std::string direction; // a pathDirection case name
    // Vertices are a required list of Point records, each with its own id; the type allows an
    // empty list.
    std::vector<Point> points;
    std::optional<std::string> framesAffected;

    static PolyPhysics make(std::string direction, std::vector<Point> points,
                            std::optional<std::string> action, std::optional<std::string> framesAffected) {
        PolyPhysics p;
        p.direction = std::move(direction);
        // The vertices come in by value and are moved in, so passing a temporary list avoids
        // copying every Point.
        p.points = std::move(points);
        p.action = std::move(action);
        p.framesAffected = std::move(framesAffected);
        return p;
    }

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(action), PLIST_FIELD(direction),
                                          PLIST_FIELD(points), PLIST_FIELD(framesAffected)};
    }
};
TROVALINTH_EQUALITY(PolyPhysics)

struct RadiusPhysics {
    using Self = RadiusPhysics;
    std::optional<UUID> id = UUID();
    std::optional<std::string> action;
    // radius is a number defaulting to 0, unlike the text geometry of the other shapes; center is
    // optional.
    double radius = 0;
    std::optional<std::string> center;
    std::optional<std::string> framesAffected;

    static RadiusPhysics make(double radius, std::optional<std::string> center,
                              std::optional<std::string> action, std::optional<std::string> framesAffected) {
        RadiusPhysics r;
        r.radius = radius;
        r.center = std::move(center);
        r.action = std::move(action);
        r.framesAffected = std::move(framesAffected);
        return r;
    }

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(action), PLIST_FIELD(radius),
                                          PLIST_FIELD(center), PLIST_FIELD(framesAffected)};
    }
};
TROVALINTH_EQUALITY(RadiusPhysics)

struct RectanglePhysics {
    using Self = RectanglePhysics;
    std::optional<UUID> id = UUID();
    std::optional<std::string> action;
    // size is required text while center is optional, as for RadiusPhysics.
    std::string size;
    std::optional<std::string> center;
    std::optional<std::string> framesAffected;

    static RectanglePhysics make(std::string size, std::optional<std::string> center,
                                 std::optional<std::string> action,
                                 std::optional<std::string> framesAffected) {
        RectanglePhysics r;
        r.size = std::move(size);
        r.center = std::move(center);
        r.action = std::move(action);
        r.framesAffected = std::move(framesAffected);
        return r;
    }

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(action), PLIST_FIELD(size),
                                          PLIST_FIELD(center), PLIST_FIELD(framesAffected)};
    }
};
TROVALINTH_EQUALITY(RectanglePhysics)

// A set of shapes making up one compound body.
struct PhysicsProperty {
    using Self = PhysicsProperty;
    // Any of the four lists may be absent or empty, so a body with no shapes at all can be
    // represented.
    std::optional<UUID> id = UUID();
    std::optional<std::vector<EdgePhysics>> edges;
    std::optional<std::vector<RadiusPhysics>> radiuses;
    std::optional<std::vector<RectanglePhysics>> rectangles;
    std::optional<std::vector<PolyPhysics>> polygons;

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id), PLIST_FIELD(edges), PLIST_FIELD(radiuses),
                                          PLIST_FIELD(rectangles), PLIST_FIELD(polygons)};
    }
};
TROVALINTH_EQUALITY(PhysicsProperty)

} // namespace trovalinth

PLIST_HASHABLE(trovalinth::EdgePhysics);
PLIST_HASHABLE(trovalinth::Point);
PLIST_HASHABLE(trovalinth::PolyPhysics);
PLIST_HASHABLE(trovalinth::RadiusPhysics);
PLIST_HASHABLE(trovalinth::RectanglePhysics);
PLIST_HASHABLE(trovalinth::PhysicsProperty);
