// Physics bodies: shapes, settings, mass and motion. The world's side is in physicsworld.cpp.
#include "platform/scene/physics.h"

#include "platform/scene/physicsinternal.h"
#include "platform/scene/physicsoutline.h"
#include "platform/scene/renderer.h"
#include "platform/scene/texture.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

namespace platform {

namespace {

bool finite(CGPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Returns the area in square metres: the size in points is divided by kPointsPerMetre squared, so
// a circle of radius r points gives pi·r²/kPointsPerMetre². Edges add nothing, so a body made only
// of edges has zero area, and mass() then uses massWithoutArea.
double shapeArea(const SKPhysicsShape& s) {
    constexpr double perSquareMetre = kPointsPerMetre * kPointsPerMetre;
    switch (s.kind) {
    case SKPhysicsShape::Kind::circle:
        return std::numbers::pi * s.radius * s.radius / perSquareMetre;
    case SKPhysicsShape::Kind::polygon:
        return std::abs(polygonArea(s.points)) / perSquareMetre;
    case SKPhysicsShape::Kind::edge:
        return 0;
    }
    // Reached only for a kind value outside the three enumerators, which counts as no area.
    return 0;
}

// Distinct points in order (the closing repeat of the first point dropped).
std::vector<CGPoint> distinctRun(const std::vector<CGPoint>& points) {
    // Non-finite points are skipped, and a point equal to the one kept just before it is dropped.
    // For example, {A, A, B, C, A} becomes {A, B, C, A}, and the loop below then strips the
    // closing A to leave {A, B, C}.
    std::vector<CGPoint> out;
    for (const auto& p : points) {
        if (!finite(p)) continue;
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    }
    // Consecutive repeats are already gone, so this loop only trims a tail that equals the first
    // point. At least one point is always kept.
    while (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    return out;
}

// Takes every consecutive triple, wrapping around, and computes the z of the cross product of
// edges ab and bc. Only a negative value, a clockwise turn, fails. Collinear triples pass, so a
// square with an extra point partway along one side still counts. For example, (0,0),(1,0),(1,1)
// gives 1·1 − 0·0 = 1.
bool isConvexCCW(const std::vector<CGPoint>& poly) {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const CGPoint& a = poly[i];
        const CGPoint& b = poly[(i + 1) % n];
        const CGPoint& c = poly[(i + 2) % n];
        if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < 0) return false;
    }
    return true;
}

// Convex hull (monotone chain), counter-clockwise, collinear points dropped.
template <class P, class X, class Y> std::vector<P> hull(std::vector<P> pts, X x, Y y) {
    // The monotone chain needs points in order of x, then y. Fewer than three points come back
    // sorted but otherwise untouched.
    std::sort(pts.begin(), pts.end(),
              [&](const P& a, const P& b) { return x(a) < x(b) || (x(a) == x(b) && y(a) < y(b)); });
    if (pts.size() < 3) return pts;
    // Gives the cross product of OA and OB, widened to double so that float inputs such as b2Vec2
    // are subtracted in double precision.
    auto cross = [&](const P& o, const P& a, const P& b) {
        return (double(x(a)) - x(o)) * (double(y(b)) - y(o)) - (double(y(a)) - y(o)) * (double(x(b)) - x(o));
    };
    // The lower and upper chains together push at most about twice the point count, so this buffer
    // never has to grow.
    std::vector<P> h(2 * pts.size());
    std::size_t k = 0;
    // Lower chain: points are popped while the last two and the new point fail to make a strict
    // left turn. Because the test is <= 0, collinear points are dropped too.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // Upper chain: walks back from the second-to-last point. The bound t = k + 1 stops the pops
    // from eating into the finished lower chain.
    for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The last point pushed is the first point again, so it is cut off. For example, the unit
    // square sorted as (0,0),(0,1),(1,0),(1,1) ends as (0,0),(1,0),(1,1),(0,1).
    h.resize(k > 0 ? k - 1 : 0);
    return h;
}

// Pieces with fewer than three points are skipped. Each remaining piece becomes one polygon shape
// with its points copied unchanged.
std::vector<SKPhysicsShape> polygonShapes(const std::vector<OutlinePolygon>& pieces) {
    std::vector<SKPhysicsShape> shapes;
    for (const auto& piece : pieces) {
        if (piece.size() < 3) continue;
        SKPhysicsShape s;
        s.kind = SKPhysicsShape::Kind::polygon;
        s.points = piece;
        shapes.push_back(std::move(s));
    }
    return shapes;
}

} // namespace

// --- constructors

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::withShapes(std::vector<SKPhysicsShape> shapes) {
    // The area is summed over all shapes, so a body built from several pieces gets their total,
    // and mass() derives from it.
    auto body = std::make_shared<SKPhysicsBody>();
    auto& impl = *body->impl_;
    impl.shapes = SKPhysicsShapes(std::move(shapes));
    impl.area = 0;
    for (const auto& s : impl.shapes)
        impl.area += shapeArea(s);
    return body;
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::rectangleOf(CGSize size) {
    return rectangleOf(size, {0, 0});
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::rectangleOf(CGSize size, CGPoint center) {
    // Half-extents come from absolute sizes, so a negative width gives the same rectangle. A zero,
    // NaN or infinite size, or a non-finite center, gives a body with no shapes. For example, size
    // 4×2 at center (1,1) gives corners (−1,0), (3,0), (3,2), (−1,2).
    const double w = std::abs(size.width) / 2, h = std::abs(size.height) / 2;
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !finite(center))
        return withShapes({});
    SKPhysicsShape s;
    s.kind = SKPhysicsShape::Kind::polygon;
    s.points = {{center.x - w, center.y - h},
                {center.x + w, center.y - h},
                {center.x + w, center.y + h},
                {center.x - w, center.y + h}};
    return withShapes({s});
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::circleOfRadius(CGFloat radius) {
    return circleOfRadius(radius, {0, 0});
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::circleOfRadius(CGFloat radius, CGPoint center) {
    // The negated comparison also rejects a NaN radius, giving an empty body.
    if (!(radius > 0) || !std::isfinite(radius) || !finite(center)) return withShapes({});
    SKPhysicsShape s;
    s.kind = SKPhysicsShape::Kind::circle;
    s.center = center;
    s.radius = radius;
    return withShapes({s});
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::edgeFrom(CGPoint from, CGPoint to) {
    // A zero-length or non-finite edge gives an empty body rather than a degenerate shape.
    if (from == to || !finite(from) || !finite(to)) return withShapes({});
    SKPhysicsShape s;
    s.kind = SKPhysicsShape::Kind::edge;
    s.points = {from, to};
    return withShapes({s});
}

// Corners run in order around the rectangle, and each side becomes one edge. Zero-length sides are
// skipped, so a rect of width 5 and height 0 gives two edges over the same segment, (0,0)→(5,0)
// and (5,0)→(0,0).
std::shared_ptr<SKPhysicsBody> SKPhysicsBody::edgeLoopFrom(const CGRect& rect) {
    const CGPoint c[4] = {{rect.minX(), rect.minY()},
                          {rect.maxX(), rect.minY()},
                          {rect.maxX(), rect.maxY()},
                          {rect.minX(), rect.maxY()}};
    std::vector<SKPhysicsShape> shapes;
    for (int i = 0; i < 4; ++i) {
        if (c[i] == c[(i + 1) % 4] || !finite(c[i])) continue;
        SKPhysicsShape s;
        s.kind = SKPhysicsShape::Kind::edge;
        s.points = {c[i], c[(i + 1) % 4]};
        shapes.push_back(std::move(s));
    }
    return withShapes(std::move(shapes));
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::polygonFrom(const std::vector<CGPoint>& points) {
    // The outline must keep at least three distinct points and a nonzero area; a NaN area also
    // fails the test below. A negative area is reversed so the turn test in isConvexCCW sees left
    // turns.
    std::vector<CGPoint> poly = distinctRun(points);
    if (poly.size() < 3) return withShapes({});
    const double area = polygonArea(poly);
    if (!(std::abs(area) > 0)) return withShapes({});
    if (area < 0) std::reverse(poly.begin(), poly.end());
    // A convex outline small enough for one piece becomes a single shape. Anything else is handed
    // to convexPieces, and each piece it returns with three or more points becomes a polygon
    // shape.
    if (poly.size() <= kMaxOutlinePieceVertices && isConvexCCW(poly))
        return withShapes(polygonShapes({poly}));
    if (!isSimplePolygon(poly)) {
        // A self-crossing outline: its convex hull is the closest sound body.
        poly = hull(
            poly, [](const CGPoint& p) { return p.x; }, [](const CGPoint& p) { return p.y; });
        if (poly.size() < 3) return withShapes({});
    }
    return withShapes(polygonShapes(convexPieces({poly})));
}

std::shared_ptr<SKPhysicsBody>
SKPhysicsBody::bodies(const std::vector<std::shared_ptr<SKPhysicsBody>>& parts) {
    // The shapes of one body are shared, not copied.
    if (parts.size() == 1 && parts.front()) {
        auto body = std::make_shared<SKPhysicsBody>();
        body->impl_->shapes = parts.front()->impl_->shapes;
        body->impl_->area = parts.front()->impl_->area;
        return body;
    }
    // Null parts are skipped. Zero parts, all-null parts, or a single null part all end up here as
    // an empty body, and withShapes recomputes the area.
    std::vector<SKPhysicsShape> shapes;
    for (const auto& part : parts) {
        if (!part) continue;
        shapes.insert(shapes.end(), part->impl_->shapes.begin(), part->impl_->shapes.end());
    }
    return withShapes(std::move(shapes));
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::polygonFrom(const CGPath& path) {
    std::vector<SKPhysicsShape> shapes;
    // Each polyline goes through the point-list polygonFrom, so a line that fails its checks adds
    // no shapes. All the resulting pieces are collected into one body.
    for (const auto& line : path.polylines()) {
        auto part = polygonFrom(line.points);
        shapes.insert(shapes.end(), part->impl_->shapes.begin(), part->impl_->shapes.end());
    }
    return withShapes(std::move(shapes));
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::texture(const std::shared_ptr<SKTexture>& texture,
                                                      CGSize size) {
    // Uses a threshold of zero.
    return SKPhysicsBody::texture(texture, 0.0f, size);
}

std::shared_ptr<SKPhysicsBody> SKPhysicsBody::texture(const std::shared_ptr<SKTexture>& texture,
                                                      float alphaThreshold, CGSize size) {
    // Unlike the other constructors, this returns nullptr rather than an empty body, both for a
    // null texture and when no outline pieces are found.
    if (!texture) return nullptr;
    auto pieces = textureOutlinePieces(texture->image(), alphaThreshold, size);
    if (pieces.empty()) return nullptr;
    return withShapes(polygonShapes(pieces));
}

// --- life

SKPhysicsBody::SKPhysicsBody() : impl_(std::make_unique<SKPhysicsBodyImpl>()) {
    // The back-pointer lets allContactedBodies get from the simulation's user data to the public
    // body.
    impl_->owner = this;
}

SKPhysicsBody::~SKPhysicsBody() = default;

const std::vector<SKPhysicsShape>& SKPhysicsBody::shapes() const {
    return impl_->shapes.list();
}

// Circles are drawn as an ellipse in their bounding square, polygons as closed line paths, and
// edges as open ones.
std::vector<CGPath> SKPhysicsBody::outlinePaths() const {
    std::vector<CGPath> paths;
    for (const auto& s : impl_->shapes) {
        switch (s.kind) {
        case SKPhysicsShape::Kind::circle:
            paths.push_back(
                CGPath::ellipse({s.center.x - s.radius, s.center.y - s.radius, 2 * s.radius, 2 * s.radius}));
            break;
        case SKPhysicsShape::Kind::polygon:
            paths.push_back(CGPath::lines(s.points, true));
            break;
        case SKPhysicsShape::Kind::edge:
            paths.push_back(CGPath::lines(s.points, false));
            break;
        }
    }
    return paths;
}

namespace {
// The view's physics overlay draws the outlines of the bodies' shapes.
const bool outlineProviderInstalled = [] {
    // Runs during static initialisation of this file, so the overlay can get outlines without any
    // explicit setup call.
    setPhysicsOutlineProvider([](const SKPhysicsBody& body) { return body.outlinePaths(); });
    return true;
}();
} // namespace

// --- mass

CGFloat SKPhysicsBody::area() const {
    return impl_->area;
}

CGFloat SKPhysicsBody::mass() const {
    // With area, mass follows density: area 2 and density 3 give 6. Without area (edges only, or
    // no shapes), the explicitly set mass is used, and it is zero until set.
    if (impl_->area > 0) return density * impl_->area;
    return impl_->massWithoutArea.value_or(0);
}

void SKPhysicsBody::setMass(CGFloat mass) {
    // Negative or non-finite values are ignored. With area, setting the mass rewrites the density,
    // so mass 6 on area 2 sets density 3 and mass() returns 6 again.
    if (!std::isfinite(mass) || mass < 0) return;
    if (impl_->area > 0)
        density = mass / impl_->area;
    else
        impl_->massWithoutArea = mass;
}

// --- settings

namespace {
// Only a running total. Relaxed ordering is enough because no other memory is published through
// it.
std::atomic<uint64_t> settingChanges{0};
} // namespace

// Each call adds one, so a reader can compare two values from physicsSettingChanges to see whether
// any change happened in between.
void countPhysicsSettingChange() {
    settingChanges.fetch_add(1, std::memory_order_relaxed);
}

uint64_t physicsSettingChanges() {
    return settingChanges.load(std::memory_order_relaxed);
}

// --- motion

namespace {
std::atomic<uint64_t> motionRequestsOutside{0};
} // namespace

uint64_t motionRequestsOutsideWorlds() {
    return motionRequestsOutside.load(std::memory_order_relaxed);
}

// Each motion setter and apply call comes here after its finiteness check. A body in a world is
// reported to that world; otherwise the call is only counted.
void SKPhysicsBodyImpl::motionRequested() {
    if (world)
        world->noteMoving(*this);
    else
        motionRequestsOutside.fetch_add(1, std::memory_order_relaxed);
}

// Converts from simulation units to points with kPointsPerUnit. Before a simulated body exists, it
// reports the pending request, or zero.
CGVector SKPhysicsBody::velocity() const {
    if (impl_->body) {
        const b2Vec2 v = impl_->body->GetLinearVelocity();
        return {v.x * kPointsPerUnit, v.y * kPointsPerUnit};
    }
    return impl_->pending ? impl_->pending->velocity.value_or(CGVector{}) : CGVector{};
}

void SKPhysicsBody::setVelocity(CGVector v) {
    // Non-finite input returns before any motion is noted.
    if (!std::isfinite(v.dx) || !std::isfinite(v.dy)) return;
    impl_->motionRequested();
    // A pending velocity replaces any earlier request instead of adding to it, unlike impulses and
    // forces.
    if (impl_->body) {
        // A static body cannot take a velocity: it turns kinematic.
        if ((v.dx != 0 || v.dy != 0) && impl_->body->GetType() == b2_staticBody && impl_->world)
            impl_->world->startFollowing(*impl_);
        impl_->body->SetLinearVelocity(toUnits({v.dx, v.dy}));
    } else {
        impl_->requests().velocity = v;
    }
}

CGFloat SKPhysicsBody::angularVelocity() const {
    // No scale is applied, because radians per second do not depend on the points-per-unit factor.
    if (impl_->body) return impl_->body->GetAngularVelocity();
    return impl_->pending ? impl_->pending->angularVelocity.value_or(0) : 0;
}

void SKPhysicsBody::setAngularVelocity(CGFloat w) {
    if (!std::isfinite(w)) return;
    impl_->motionRequested();
    if (impl_->body) {
        if (w != 0 && impl_->body->GetType() == b2_staticBody && impl_->world)
            impl_->world->startFollowing(*impl_);
        impl_->body->SetAngularVelocity(static_cast<float>(w));
    } else {
        impl_->requests().angularVelocity = w;
    }
}

void SKPhysicsBody::applyImpulse(CGVector impulse) {
    if (!std::isfinite(impulse.dx) || !std::isfinite(impulse.dy)) return;
    impl_->motionRequested();
    if (impl_->body) {
        // Only dynamic bodies take impulses; on static or kinematic bodies the impulse is dropped
        // after the motion is noted. Before the body exists, impulses add up: (1,0) then (2,3)
        // store (3,3).
        if (impl_->body->GetType() == b2_dynamicBody)
            impl_->body->ApplyLinearImpulseToCenter(toUnits({impulse.dx, impulse.dy}), true);
        return;
    }
    auto& pending = impl_->requests().impulse;
    pending.dx += impulse.dx;
    pending.dy += impulse.dy;
}

void SKPhysicsBody::applyAngularImpulse(CGFloat impulse) {
    if (!std::isfinite(impulse)) return;
    impl_->motionRequested();
    // Angular impulse scales with length squared, so a value of 2·perSquareUnit reaches Box2D as
    // 2.
    constexpr double perSquareUnit = kPointsPerUnit * kPointsPerUnit;
    if (impl_->body) {
        if (impl_->body->GetType() == b2_dynamicBody)
            impl_->body->ApplyAngularImpulse(static_cast<float>(impulse / perSquareUnit), true);
        return;
    }
    impl_->requests().angularImpulse += impulse;
}

void SKPhysicsBody::applyForce(CGVector force) {
    if (!std::isfinite(force.dx) || !std::isfinite(force.dy)) return;
    impl_->motionRequested();
    if (impl_->body) {
        // As with impulses, forces act only on dynamic bodies, and pending forces are summed.
        if (impl_->body->GetType() == b2_dynamicBody)
            impl_->body->ApplyForceToCenter(toUnits({force.dx, force.dy}), true);
        return;
    }
    auto& pending = impl_->requests().force;
    pending.dx += force.dx;
    pending.dy += force.dy;
}

void SKPhysicsBody::applyTorque(CGFloat torque) {
    if (!std::isfinite(torque)) return;
    impl_->motionRequested();
    // Torque is scaled down by the same squared factor as angular impulse.
    constexpr double perSquareUnit = kPointsPerUnit * kPointsPerUnit;
    if (impl_->body) {
        if (impl_->body->GetType() == b2_dynamicBody)
            impl_->body->ApplyTorque(static_cast<float>(torque / perSquareUnit), true);
        return;
    }
    impl_->requests().torque += torque;
}

bool SKPhysicsBody::isResting() const {
    // A body that has no simulated counterpart is never resting.
    return impl_->body && !impl_->body->IsAwake();
}

// --- relations

std::shared_ptr<SKNode> SKPhysicsBody::node() const {
    // The node is held weakly, so this returns null once the node is gone.
    return impl_->node.lock();
}

std::vector<std::shared_ptr<SKPhysicsBody>> SKPhysicsBody::allContactedBodies() const {
    std::vector<std::shared_ptr<SKPhysicsBody>> out;
    if (!impl_->body) return out;
    // Box2D keeps a contact for every pair of fixtures whose bounds overlap. Only touching
    // contacts count, and because one pair of bodies can touch through several fixtures,
    // duplicates are filtered out below.
    for (b2ContactEdge* e = impl_->body->GetContactList(); e; e = e->next) {
        if (!e->contact->IsTouching()) continue;
        auto* other = reinterpret_cast<SKPhysicsBodyImpl*>(e->other->GetUserData().pointer);
        if (!other || !other->owner) continue;
        // Yields a body only while some shared_ptr still owns it; otherwise that contact is
        // skipped.
        auto shared = other->owner->weak_from_this().lock();
        if (!shared || std::find(out.begin(), out.end(), shared) != out.end()) continue;
        out.push_back(std::move(shared));
    }
    return out;
}

// --- the simulation's shapes

namespace {

// Builds valid Box2D polygon points from a shape's points scaled by (sx, sy): welds points closer than
// the simulation's tolerance and takes the convex hull. Nothing when the polygon is degenerate.
std::optional<std::vector<b2Vec2>> simulationPolygon(const std::vector<CGPoint>& points, double sx,
                                                     double sy) {
    // Scaling happens before welding, so a strongly shrunk shape can lose points: a point within
    // b2_linearSlop of any kept point is dropped.
    std::vector<b2Vec2> welded;
    const float weld = b2_linearSlop;
    for (const auto& p : points) {
        const b2Vec2 v = toUnits({p.x * sx, p.y * sy});
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return std::nullopt;
        bool unique = true;
        for (const auto& w : welded)
            if (b2DistanceSquared(v, w) < weld * weld) unique = false;
        if (unique) welded.push_back(v);
    }
    auto h = hull(
        welded, [](const b2Vec2& v) { return v.x; }, [](const b2Vec2& v) { return v.y; });
    // A hull with more vertices than Box2D allows is rejected rather than trimmed.
    if (h.size() < 3 || h.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return std::nullopt;
    double area = 0;
    // Shoelace sum: the counter-clockwise hull gives twice its area as a positive value. Any edge
    // shorter than the slop rejects the whole polygon.
    for (std::size_t i = 0; i < h.size(); ++i) {
        const b2Vec2& a = h[i];
        const b2Vec2& b = h[(i + 1) % h.size()];
        if (b2DistanceSquared(a, b) < weld * weld) return std::nullopt;
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    // The threshold is in square simulation units.
    if (!(area / 2 > 1e-6)) return std::nullopt;
    return h;
}

} // namespace

std::vector<SimulationShape> simulationShapes(const std::vector<SKPhysicsShape>& shapes, double sx,
                                              double sy) {
    std::vector<SimulationShape> out;
    out.reserve(shapes.size());
    // Exactly one negative scale reverses the winding: sx = −1, sy = 1 is mirrored, while sx = sy
    // = −1 is a half-turn and is not.
    const bool mirrored = (sx < 0) != (sy < 0);
    for (const auto& shape : shapes) {
        switch (shape.kind) {
        case SKPhysicsShape::Kind::circle: {
            // Circles take the larger absolute scale, so sx = 2, sy = 1 gives radius 2r rather
            // than an ellipse. Radii at or below b2_linearSlop are dropped.
            const double r = shape.radius * std::max(std::abs(sx), std::abs(sy)) / kPointsPerUnit;
            if (!(r > b2_linearSlop) || !std::isfinite(r)) break;
            b2CircleShape circle;
            circle.m_p = toUnits({shape.center.x * sx, shape.center.y * sy});
            circle.m_radius = static_cast<float>(r);
            out.emplace_back(circle);
            break;
        }
        case SKPhysicsShape::Kind::polygon: {
            std::vector<CGPoint> pts = shape.points;
            if (mirrored) std::reverse(pts.begin(), pts.end());
            auto vertices = simulationPolygon(pts, sx, sy);
            if (!vertices) break;
            b2PolygonShape polygon;
            polygon.Set(vertices->data(), static_cast<int32>(vertices->size()));
            out.emplace_back(polygon);
            break;
        }
        case SKPhysicsShape::Kind::edge: {
            // An edge needs exactly two points and a length above the slop; otherwise it is left
            // out.
            if (shape.points.size() != 2) break;
            const b2Vec2 a = toUnits({shape.points[0].x * sx, shape.points[0].y * sy});
            const b2Vec2 b = toUnits({shape.points[1].x * sx, shape.points[1].y * sy});
            if (!(b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop)) break;
            b2EdgeShape edge;
            edge.SetTwoSided(a, b);
            out.emplace_back(edge);
            break;
        }
        }
    }
    return out;
}

std::shared_ptr<const std::vector<SimulationShape>> SKPhysicsShapes::simulated(double sx, double sy) const {
    // With no shared list, an empty vector is returned.
    if (!shared_) return std::make_shared<const std::vector<SimulationShape>>();
    // Shapes of one body alone are made for it and not kept.
    if (shared_.use_count() == 1)
        return std::make_shared<const std::vector<SimulationShape>>(simulationShapes(shared_->list, sx, sy));
    // Only one cached result is kept per shared list, keyed on the last scale. A different sx or
    // sy rebuilds and replaces it, while callers still holding the earlier pointer keep their own
    // copy.
    const Shared& s = *shared_;
    // A single mutex serialises cache building for every shared shape list.
    static std::mutex making; // (shapes are rarely made on two threads at once)
    std::lock_guard lock(making);
    if (!s.simulated || s.sx != sx || s.sy != sy) {
        s.simulated = std::make_shared<const std::vector<SimulationShape>>(simulationShapes(s.list, sx, sy));
        s.sx = sx;
        s.sy = sy;
    }
    return s.simulated;
}

} // namespace platform
