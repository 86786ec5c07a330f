/*
 * Gives the shared level-object node its physics bodies. Every addPhysics variant builds one body
 * from its own kind of input: a texture outline, a rectangle, an edge, a circle, a polygon list or
 * ready-made bodies. It stores that body as physicsBody and hands the same masks and flags to
 * buildPhysicsProperties, which applies them to whatever body was just made. The polygon variant
 * turns each record entry into a closed path through polygonPath. Each usable path becomes a
 * polygon body, and these are joined into one compound body.
 */
#include "Trovalinth/Classes/SKSpriteNodeSharedBase.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "platform/geometry/path.h"
#include "platform/scene/texture.h"

namespace trovalinth {

using platform::SKPhysicsBody;

SKSpriteNodeSharedBase::SKSpriteNodeSharedBase(std::shared_ptr<platform::SKTexture> texture,
                                               platform::SKColor color, CGSize size)
    : platform::SKSpriteNode(std::move(texture), color, size),
      gameScene(std::make_shared<AppSharedSceneBase>()), sequence(platform::SKAction::sequence({})) {}

SKSpriteNodeSharedBase::~SKSpriteNodeSharedBase() = default;

// --- physics bodies

void SKSpriteNodeSharedBase::addPhysics(std::shared_ptr<platform::SKTexture> texture, CGSize size,
                                        uint32_t categoryBitMask, std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    // A fully transparent texture yields no body. physicsBody is then null, and
    // buildPhysicsProperties returns without setting anything.
    physicsBody = SKPhysicsBody::texture(texture, size);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::addPhysics(const std::string& imageName, uint32_t categoryBitMask,
                                        std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    // A name that finds no image (or reaches outside the resources) gives the platform's placeholder.
    physicsBody = SKPhysicsBody::texture(platform::SKTexture::named(imageName), size);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::addPhysics(CGSize bodySize, uint32_t categoryBitMask,
                                        std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    // The body is exactly bodySize, whatever the sprite's own size is.
    physicsBody = SKPhysicsBody::rectangleOf(bodySize);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::addPhysics(CGPoint edgeFrom, CGPoint edgeTo, uint32_t categoryBitMask,
                                        std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    physicsBody = SKPhysicsBody::edgeFrom(edgeFrom, edgeTo);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::addPhysicsEdges(const BodyList& edges, uint32_t categoryBitMask,
                                             std::optional<uint32_t> collisionBitMask,
                                             std::optional<uint32_t> contactBitMask, bool isDynamic,
                                             bool useGravity, bool allowsRotation, bool usePrecision,
                                             bool isPinned) {
    // Identical to the bodies variant: the list is joined as given, whatever kind of bodies it
    // holds.
    physicsBody = SKPhysicsBody::bodies(edges);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::addPhysics(const BodyList& bodies, uint32_t categoryBitMask,
                                        std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    physicsBody = SKPhysicsBody::bodies(bodies);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

namespace {

// The value that, in a polygon point's text, stands for the texture's left or bottom edge.
inline constexpr CGFloat kEdgeMarker = -9999;

// The path of a polygon entry in the node's coordinates: its points read to the nearest tenth, each
// -9999 coordinate replaced by the texture's left or bottom edge, closed.
platform::CGPath polygonPath(const PolyPhysics& polygon, CGSize textureSize) {
    platform::CGPath path;
    // A polygon without points gives an empty path, which the caller skips.
    if (polygon.points.empty()) return path;
    // The path starts where its first line goes: the first point with its markers replaced. (A start
    // at the raw marker would add a vertex 9999 points away from the texture.)
    bool first = true;
    for (const auto& point : polygon.points) {
        // With a 64 by 32 texture, a point read as (-9999, 10) becomes (-32, 10). A marker only
        // ever becomes the negative half size.
        CGPoint p = toCGPosition(point.point, 1);
        if (p.x == kEdgeMarker) p.x = -0.5 * textureSize.width;
        if (p.y == kEdgeMarker) p.y = -0.5 * textureSize.height;
        // The first point is both moved to and lined to, which gives a zero-length first segment.
        if (first) path.move(p);
        path.addLine(p);
        first = false;
    }
    // Closing joins the last point back to the first, so an entry need not repeat its first point.
    path.closeSubpath();
    return path;
}

} // namespace

void SKSpriteNodeSharedBase::addPhysics(const std::vector<PolyPhysics>& polygons, uint32_t categoryBitMask,
                                        std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    // The markers stand for the texture's edges; a node without a texture uses its own size.
    const CGSize textureSize = texture ? texture->size() : size;
    BodyList parts;
    // Entries are added in order, so the compound body's shapes follow the record's order.
    for (const auto& polygon : polygons) {
        // An entry without points has no outline and adds no body; too few distinct points make a
        // body without shapes, which the simulation skips.
        const auto path = polygonPath(polygon, textureSize);
        if (path.isEmpty()) continue;
        // When polygonFrom gives no body, the entry is left out instead of being stored as null.
        if (auto body = SKPhysicsBody::polygonFrom(path)) parts.push_back(std::move(body));
    }
    // The parts, possibly none, replace any earlier body as one compound body.
    physicsBody = SKPhysicsBody::bodies(parts);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::addPhysics(CGFloat radius, CGPoint center, uint32_t categoryBitMask,
                                        std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    // Only a centre of exactly (0, 0) uses the origin-centred form. Any offset, however small, is
    // passed on.
    physicsBody = center == CGPoint{0, 0} ? SKPhysicsBody::circleOfRadius(radius)
                                          : SKPhysicsBody::circleOfRadius(radius, center);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::addPhysics(CGSize rectangle, CGPoint center, uint32_t categoryBitMask,
                                        std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned) {
    // Same choice as for the circle: an offset centre gives an off-centre rectangle.
    physicsBody = center == CGPoint{0, 0} ? SKPhysicsBody::rectangleOf(rectangle)
                                          : SKPhysicsBody::rectangleOf(rectangle, center);
    buildPhysicsProperties(categoryBitMask, collisionBitMask, contactBitMask, isDynamic, useGravity,
                           allowsRotation, usePrecision, isPinned);
}

void SKSpriteNodeSharedBase::buildPhysicsProperties(uint32_t categoryBitMask,
                                                    std::optional<uint32_t> collisionBitMask,
                                                    std::optional<uint32_t> contactBitMask, bool isDynamic,
                                                    bool useGravity, bool allowsRotation, bool usePrecision,
                                                    bool isPinned) {
    // A variant whose body could not be made leaves physicsBody null, and then no flag is set.
    if (!physicsBody) return;
    SKPhysicsBody& body = *physicsBody;
    // A body that is not dynamic is not moved by the simulation, so gravity and impulses do not
    // move it either.
    body.isDynamic = isDynamic;
    body.pinned = isPinned;
    body.affectedByGravity = useGravity;
    body.categoryBitMask = categoryBitMask;
    // An absent mask becomes 0. A body given no contact mask reports no contacts, and one without
    // a collision mask passes through everything.
    body.contactTestBitMask = contactBitMask.value_or(0);
    body.collisionBitMask = collisionBitMask.value_or(0);
    body.allowsRotation = allowsRotation;
    body.usesPreciseCollisionDetection = usePrecision;
    // Restitution 0 means the body does not bounce in collisions.
    body.restitution = 0;
}

} // namespace trovalinth
