#pragma once
// Physics bodies, joints, contacts and the physics world of a scene (simulated with Box2D).
//
// Units: positions and sizes in points, 150 points to the metre; velocities in points per second;
// gravity in metres per second squared (default (0, -9.8)); mass in kilograms with density 1 per
// square metre, so a 150 x 150 body weighs 1; impulses in kilogram-points per second (an impulse of
// m x v changes the velocity of a body of mass m by v points per second). Speeds above 9,000 points
// per second are held at that.
//
// A body belongs to the node whose physicsBody it is. The world takes in the bodies of its scene as they
// are at the start of every step (it looks for them in the tree again only after bodies joined or left
// the tree or a node was given another body), so a body can be assigned, replaced or removed at any time
// (also inside a contact callback): the simulation's own bodies are made, changed and destroyed only
// between steps, and contacts are delivered after the step. Dynamic bodies write their position and
// rotation back to their nodes after each step; the other bodies follow their nodes. When every body of
// the world moved by the same amount since the last step (a layer holding them all scrolled), nothing
// moved against anything else: the simulation goes on as before, dynamic bodies moving with their nodes.
// A body sits at its node's position whatever the node's anchor point. Degenerate shapes are skipped.
//
// Collision rules (32-bit masks): a body is pushed by another only when its collisionBitMask has a bit
// of the other's categoryBitMask; a contact is reported when either body's categoryBitMask meets the
// other's contactTestBitMask. At least one of the two bodies must be dynamic.

#include "platform/geometry/geometry.h"
#include "platform/geometry/path.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace platform {

class SKNode;
class SKScene;
class SKTexture;
class SKPhysicsWorld;
struct SKPhysicsBodyImpl;
struct SKPhysicsWorldImpl;

// One primitive of a body, in the node's coordinates (points).
struct SKPhysicsShape {
    enum class Kind { circle, polygon, edge };
    Kind kind = Kind::polygon;
    CGPoint center;              // circle
    CGFloat radius = 0;          // circle
    std::vector<CGPoint> points; // polygon (convex, counter-clockwise, 3 to 8 points) or edge (2 points)
};

// Counts a change of a body's setting (every body's).
void countPhysicsSettingChange();

// A body's setting: it reads as its value and is assigned as one. Every change of any body's setting
// is counted, so that while none changes the world takes every body's settings as it gave them last,
// without reading each.
template <typename T> class SKPhysicsSetting {
public:
    explicit SKPhysicsSetting(T value) : value_(value) {}
    SKPhysicsSetting(const SKPhysicsSetting&) = default;
    SKPhysicsSetting& operator=(const SKPhysicsSetting& other) { return *this = other.value_; }
    SKPhysicsSetting& operator=(T value) {
        if (!(value_ == value)) {
            value_ = value;
            countPhysicsSettingChange();
        }
        return *this;
    }
    operator T() const { return value_; }
    SKPhysicsSetting& operator|=(T bits) requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>) {
        return *this = static_cast<T>(value_ | bits);
    }
    SKPhysicsSetting& operator&=(T bits) requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>) {
        return *this = static_cast<T>(value_ & bits);
    }

private:
    T value_;
};

class SKPhysicsBody : public std::enable_shared_from_this<SKPhysicsBody> {
public:
    // --- constructors (shapes in the node's coordinates, centred on its position)
    // A rectangle of `size` centred on the origin or on `center`.
    static std::shared_ptr<SKPhysicsBody> rectangleOf(CGSize size);
    static std::shared_ptr<SKPhysicsBody> rectangleOf(CGSize size, CGPoint center);
    static std::shared_ptr<SKPhysicsBody> circleOfRadius(CGFloat radius);
    static std::shared_ptr<SKPhysicsBody> circleOfRadius(CGFloat radius, CGPoint center);
    // A line from one point to another (no area, no mass of its own).
    static std::shared_ptr<SKPhysicsBody> edgeFrom(CGPoint from, CGPoint to);
    // Edges around a rectangle.
    static std::shared_ptr<SKPhysicsBody> edgeLoopFrom(const CGRect& rect);
    // The polygon through the points (either winding); a concave outline is split into convex pieces.
    static std::shared_ptr<SKPhysicsBody> polygonFrom(const std::vector<CGPoint>& points);
    // The polygon of each subpath of the path (curves flattened; open subpaths are closed).
    static std::shared_ptr<SKPhysicsBody> polygonFrom(const CGPath& path);
    // One body made of the shapes of all the bodies, in order (possibly none); the parts' own settings
    // are not taken over.
    static std::shared_ptr<SKPhysicsBody> bodies(const std::vector<std::shared_ptr<SKPhysicsBody>>& parts);
    // The outline of the texture's pixels whose alpha is above `alphaThreshold` (0...1), stretched to
    // `size` and centred on the origin. Null for a missing, fully transparent or zero-size texture.
    static std::shared_ptr<SKPhysicsBody> texture(const std::shared_ptr<SKTexture>& texture, CGSize size);
    static std::shared_ptr<SKPhysicsBody> texture(const std::shared_ptr<SKTexture>& texture,
                                                  float alphaThreshold, CGSize size);

    SKPhysicsBody();
    ~SKPhysicsBody();
    SKPhysicsBody(const SKPhysicsBody&) = delete;
    SKPhysicsBody& operator=(const SKPhysicsBody&) = delete;

    // --- settings (taking effect at the next step)
    SKPhysicsSetting<bool> isDynamic{true};
    SKPhysicsSetting<bool> affectedByGravity{true};
    SKPhysicsSetting<bool> allowsRotation{true};
    // Held at its node's position (it may still turn).
    SKPhysicsSetting<bool> pinned{false};
    SKPhysicsSetting<bool> usesPreciseCollisionDetection{false};
    SKPhysicsSetting<uint32_t> categoryBitMask{0xFFFFFFFF};
    SKPhysicsSetting<uint32_t> collisionBitMask{0xFFFFFFFF};
    SKPhysicsSetting<uint32_t> contactTestBitMask{0};
    SKPhysicsSetting<CGFloat> restitution{0.2};
    SKPhysicsSetting<CGFloat> friction{0.2};
    SKPhysicsSetting<CGFloat> linearDamping{0.1};
    SKPhysicsSetting<CGFloat> angularDamping{0.1};
    // Kilograms per square metre; setting the mass changes it.
    SKPhysicsSetting<CGFloat> density{1};

    // --- mass
    // Square metres covered by the shapes (edges cover none).
    CGFloat area() const;
    // density x area; a body without area reports the mass last set on it (0 by default).
    CGFloat mass() const;
    void setMass(CGFloat mass);

    // --- motion
    CGVector velocity() const;
    void setVelocity(CGVector velocity);
    // Radians per second.
    CGFloat angularVelocity() const;
    void setAngularVelocity(CGFloat angularVelocity);
    // Changes the velocity by impulse / mass (a body not yet in a world takes it when it enters one).
    void applyImpulse(CGVector impulse);
    void applyAngularImpulse(CGFloat impulse);
    // A force for the next step (kilogram-points per second squared).
    void applyForce(CGVector force);
    void applyTorque(CGFloat torque);
    bool isResting() const;

    // --- relations
    // The node whose body this is (set when the world takes the body in).
    std::shared_ptr<SKNode> node() const;
    // The bodies touching this one now (one entry per body).
    std::vector<std::shared_ptr<SKPhysicsBody>> allContactedBodies() const;
    // The shapes, in the node's coordinates.
    const std::vector<SKPhysicsShape>& shapes() const;
    // The shapes' outlines as paths in the node's coordinates (the view's physics overlay draws them).
    std::vector<CGPath> outlinePaths() const;

private:
    friend struct SKPhysicsWorldImpl;
    friend class SKPhysicsWorld;
    static std::shared_ptr<SKPhysicsBody> withShapes(std::vector<SKPhysicsShape> shapes);
    std::unique_ptr<SKPhysicsBodyImpl> impl_;
};

using SKPhysicsBodyPtr = std::shared_ptr<SKPhysicsBody>;

// A pin joint: the two bodies turn about a shared anchor point (scene coordinates).
class SKPhysicsJointPin {
public:
    static std::shared_ptr<SKPhysicsJointPin> joint(std::shared_ptr<SKPhysicsBody> bodyA,
                                                    std::shared_ptr<SKPhysicsBody> bodyB, CGPoint anchor);
    std::shared_ptr<SKPhysicsBody> bodyA;
    std::shared_ptr<SKPhysicsBody> bodyB;
    CGPoint anchor;
    bool shouldEnableLimits = false;
    CGFloat lowerAngleLimit = 0;
    CGFloat upperAngleLimit = 0;
    // Radians per second the joint drives body B at (0: not driven).
    CGFloat rotationSpeed = 0;
    CGFloat frictionTorque = 0;
    // The angle between the bodies (0 until the world has made the joint).
    CGFloat angle() const;

private:
    friend struct SKPhysicsWorldImpl;
    friend class SKPhysicsWorld;
    void* joint_ = nullptr; // the simulation's joint while it exists
    SKPhysicsWorldImpl* world_ = nullptr;
};

using SKPhysicsJointPtr = std::shared_ptr<SKPhysicsJointPin>;

struct SKPhysicsContact {
    std::shared_ptr<SKPhysicsBody> bodyA;
    std::shared_ptr<SKPhysicsBody> bodyB;
    // Scene coordinates.
    CGPoint contactPoint;
    // Unit vector from body A towards body B.
    CGVector contactNormal;
    // The impulse of the collision (kilogram-points per second); 0 for contacts that do not push.
    CGFloat collisionImpulse = 0;
};

class SKPhysicsContactDelegate {
public:
    virtual ~SKPhysicsContactDelegate() = default;
    virtual void didBegin(const SKPhysicsContact&) {}
    virtual void didEnd(const SKPhysicsContact&) {}
};

class SKPhysicsWorld {
public:
    SKPhysicsWorld();
    virtual ~SKPhysicsWorld();
    SKPhysicsWorld(const SKPhysicsWorld&) = delete;
    SKPhysicsWorld& operator=(const SKPhysicsWorld&) = delete;

    // Metres per second squared.
    CGVector gravity{0, -9.8};
    CGFloat speed = 1;
    // Not owned; the scene often is its own delegate.
    SKPhysicsContactDelegate* contactDelegate = nullptr;
    // The wall-clock time (seconds) one simulate() may spend stepping; 0 for no limit. A frame whose
    // steps would run past it steps fewer times (at least once), losing the rest of its time, so that
    // a world too slow to keep up slows down instead of stretching every frame (the view sets it from
    // its frame rate). Bodies entering the simulation are made for up to half of it (a few hundred at
    // least): when more are waiting, they enter in the next frames, and the world does not step, its
    // frames' time lost, until all are in (a large level's first frames).
    double stepTimeBudget = 0;

    void add(const std::shared_ptr<SKPhysicsJointPin>& joint);
    void remove(const std::shared_ptr<SKPhysicsJointPin>& joint);
    void removeAllJoints();

    // The scene's frame loop calls these in turn: one simulation step of dt seconds, then the
    // contacts that began or ended during it, in order.
    void simulate(SKScene& scene, double dt);
    void deliverContacts(SKScene& scene);

    // The body whose shapes contain the point (scene coordinates), the first found; null when none.
    std::shared_ptr<SKPhysicsBody> body(CGPoint at) const;

    // Whether a dynamic body of the scene's tree outside paused nodes is moving (awake, with a speed),
    // told from the bodies awake after this world's last step of the scene and those asked to move
    // since; nothing when that does not tell (the scene's bodies changed since, or a body in no world
    // was asked to move). True while bodies of the scene wait to enter the simulation.
    std::optional<bool> bodiesMoving(const SKScene& scene) const;
    // The bodies bodiesMoving() looks at, put in `bodies` (emptied first), in no particular order: the
    // dynamic bodies awake after this world's last step of the scene and those asked to move since (a
    // body the step left asleep did not move). False, `bodies` left empty, when that does not tell:
    // where bodiesMoving() gives nothing, and while bodies of the scene wait to enter the simulation.
    bool movingBodies(const SKScene& scene, std::vector<SKPhysicsBody*>& bodies) const;

    // The lowest point (scene coordinates) of the bodies in the simulation that are not dynamic and
    // reach below `y`, as they stood at this world's last step, but those of `except` and the nodes under
    // it; nothing when none does. Only the shapes below `y` are looked at (the simulation finds them in
    // its index of shapes), and the answer is kept until a body that is not dynamic moves, enters, leaves
    // or changes its type or shapes: asked again and again, it costs nothing more.
    std::optional<CGFloat> lowestStillBodyBelow(CGFloat y, const SKNode* except = nullptr) const;

private:
    friend class SKPhysicsBody;
    friend struct SKPhysicsBodyImpl;
    friend class SKPhysicsJointPin;
    std::unique_ptr<SKPhysicsWorldImpl> impl_;
};

// Points per metre of the simulation.
inline constexpr double kPointsPerMetre = 150.0;

} // namespace platform
