#pragma once
// The simulation side of bodies and the world (Box2D). Included by the physics sources only.

#include "platform/scene/physics.h"

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// The simulation's length unit. Its tolerances (contact skin, the margin its broad phase keeps around
// each shape, sleeping speeds) are made for bodies of about a unit across, while scene bodies are often
// a few tens of points: a unit of half a metre (75 points) keeps those tolerances small against the
// bodies (a skin of 0.75 points) and its speed limit (two units a step, 9,000 points per second at 60
// steps a second) above the speeds scenes use. Everything a caller sees stays in points, metres and
// kilograms.
inline constexpr double kUnitsPerMetre = 2.0;
inline constexpr double kPointsPerUnit = kPointsPerMetre / kUnitsPerMetre;
// Densities given to the simulation keep mass = density x area in square metres.
inline constexpr double kDensityScale = 1.0 / (kUnitsPerMetre * kUnitsPerMetre);

// A shape as the simulation takes it.
using SimulationShape = std::variant<b2CircleShape, b2PolygonShape, b2EdgeShape>;

// The simulation's shapes for a body's shapes at a node scale of (sx, sy), in their order; degenerate
// ones are left out.
std::vector<SimulationShape> simulationShapes(const std::vector<SKPhysicsShape>& shapes, double sx,
                                              double sy);

// The shapes of a body, which nobody changes once the body is made: a body made of one other body's
// shapes shares them with it (the editor gives every element of one picture and size the same outline).
// Shared shapes also share the simulation's shapes made of them, for the scale last asked for.
class SKPhysicsShapes {
public:
    SKPhysicsShapes() = default;
    explicit SKPhysicsShapes(std::vector<SKPhysicsShape> shapes)
        : shared_(std::make_shared<const Shared>(std::move(shapes))) {}
    const std::vector<SKPhysicsShape>& list() const {
        static const std::vector<SKPhysicsShape> none;
        return shared_ ? shared_->list : none;
    }
    std::vector<SKPhysicsShape>::const_iterator begin() const { return list().begin(); }
    std::vector<SKPhysicsShape>::const_iterator end() const { return list().end(); }
    // simulationShapes() of the shapes at a node scale of (sx, sy).
    std::shared_ptr<const std::vector<SimulationShape>> simulated(double sx, double sy) const;

private:
    struct Shared {
        explicit Shared(std::vector<SKPhysicsShape> shapes) : list(std::move(shapes)) {}
        const std::vector<SKPhysicsShape> list;
        // The simulation's shapes last made for bodies sharing the list, and the scale they were made for.
        mutable double sx = 0, sy = 0;
        mutable std::shared_ptr<const std::vector<SimulationShape>> simulated;
    };
    std::shared_ptr<const Shared> shared_;
};

inline b2Vec2 toUnits(CGPoint p) {
    return b2Vec2(static_cast<float>(p.x / kPointsPerUnit), static_cast<float>(p.y / kPointsPerUnit));
}
inline CGPoint toPoints(const b2Vec2& v) {
    return {v.x * kPointsPerUnit, v.y * kPointsPerUnit};
}

struct SKPhysicsBodyImpl {
    // Live simulation state (while the body is in a world). What every step reads of a still body
    // comes first, together in one cache line: the world goes through all of them.
    SKPhysicsWorldImpl* world = nullptr;
    b2Body* body = nullptr;
    const SKNode* nodeSeen = nullptr; // the node `node` was taken from
    uint64_t seenInStep = 0;
    uint64_t settingsSeen = 0; // physicsSettingChanges() when its settings were last given
    int32_t link = -1;         // its node's entry of its world's `links` in this step
    // A body that is not dynamic stays static in the simulation until its node moves or it is given a
    // velocity; it follows its node as a kinematic body from then on.
    bool following = false;
    bool placeValid = false; // `place` is where its node stands unless the node or an ancestor moved
    int32_t movingSlot = -1; // its entry of its world's `moving` (-1: none)
    int32_t bodySlot = -1;   // its entry of its world's `bodies` (-1: in no world)
    // Whether `applied` holds the settings given to the simulation, and what a still body reads of
    // them (its pinned setting with them).
    bool appliedValid = false, appliedDynamic = true, appliedPinned = false, appliedPrecise = false;
    uint64_t movedInStep = 0; // the step in which its node was found moved against the simulation
    std::weak_ptr<SKNode> node;
    // The other settings as last given to the simulation.
    struct Applied {
        bool affectedByGravity = true, allowsRotation = true;
        uint32_t category = 0, collision = 0, contact = 0;
        double restitution = 0, friction = 0, linearDamping = 0, angularDamping = 0, density = 0;
    } applied;
    // Requests made while the body is not in a world, kept apart (most bodies never have any).
    struct Requests {
        std::optional<CGVector> velocity; // points per second
        std::optional<double> angularVelocity;
        CGVector impulse; // kilogram-points per second
        double angularImpulse = 0;
        CGVector force;
        double torque = 0;
    };
    std::unique_ptr<Requests> pending;
    Requests& requests() {
        if (!pending) pending = std::make_unique<Requests>();
        return *pending;
    }

    SKPhysicsBody* owner = nullptr;
    SKPhysicsShapes shapes;
    double area = 0;                       // square metres
    std::optional<double> massWithoutArea; // set mass of a body without area
    // The other bodies of the world's `pairs` this body is in: a body leaving the world lets go of its
    // pairs by looking each up, never by going through every pair.
    std::vector<SKPhysicsBodyImpl*> partners;
    int suspendedContacts = 0;  // entries of the world's `suspended` it is in
    bool fixturesBuilt = false; // (at `builtScaleX` and `builtScaleY`, below)
    // The node's place in the scene as last worked out (or after the step wrote a dynamic body back to
    // it): position, rotation and scale of its transform to the root; moved on since by its world's
    // `drift` less `placeDrift` (see placeNow()).
    struct Place {
        CGPoint position;
        double angle = 0;
        double scaleX = 1, scaleY = 1;
    } place;
    CGVector placeDrift;
    // The node transform the fixtures were built for (scale only) and last written or read.
    double builtScaleX = 1, builtScaleY = 1;
    CGPoint writtenPosition; // node's position as last written back or read
    double writtenRotation = 0;
    double rotationOffset = 0; // body angle minus node zRotation
    b2Vec2 placedPosition;     // where the body was put or last read from (a body that has not
    float placedAngle = 0;     // moved since leaves its node's exact values alone)

    ~SKPhysicsBodyImpl();
    void detach(bool reportEnds);
    // A velocity, impulse or force was asked for.
    void motionRequested();
};

// A begin or end waiting for delivery.
struct PendingContact {
    bool begin = true;
    SKPhysicsContact contact;
};

// Bodies listed in no particular order, each knowing its entry (its `Slot`, -1 when not listed): a body
// is added, taken out and told to be listed in constant time (a scene taken down lets go of every
// body it has).
template <int32_t SKPhysicsBodyImpl::*Slot> class BodyList {
public:
    void add(SKPhysicsBodyImpl& body) {
        if (body.*Slot >= 0) return;
        body.*Slot = static_cast<int32_t>(bodies_.size());
        bodies_.push_back(&body);
    }
    void remove(SKPhysicsBodyImpl& body) {
        if (body.*Slot < 0) return;
        SKPhysicsBodyImpl* last = bodies_.back();
        bodies_[static_cast<size_t>(body.*Slot)] = last;
        last->*Slot = body.*Slot;
        bodies_.pop_back();
        body.*Slot = -1;
    }
    void clear() {
        for (SKPhysicsBodyImpl* body : bodies_)
            body->*Slot = -1;
        bodies_.clear();
    }
    size_t size() const { return bodies_.size(); }
    bool empty() const { return bodies_.empty(); }
    auto begin() const { return bodies_.begin(); }
    auto end() const { return bodies_.end(); }

private:
    std::vector<SKPhysicsBodyImpl*> bodies_;
};

struct SKPhysicsWorldImpl {
    SKPhysicsWorld* owner = nullptr;
    std::unique_ptr<b2World> world;
    b2Body* ground = nullptr; // a static body for pins
    uint64_t step = 0;        // this step's number, unique across worlds
    uint64_t lastStep = 0;    // the number of this world's step before
    // Since the step before: the settings of all bodies as they were then (physicsSettingChanges()),
    // whether the simulation stepped, whether a body of this world was asked to move or left it.
    uint64_t settingsThen = 0;
    bool stepped = false, asked = false, left = false;
    // Bodies of the tree wait to enter the simulation: the last step made as many as its time allowed.
    // The simulation does not step until every one of them is in (nothing may fall through a body not
    // made yet).
    bool waiting = false;
    // Where the simulation's origin stands in the scene. When every body of the world moved by the same
    // amount since the last step (a layer holding them all scrolled), the origin moves instead of each
    // body: nothing moved against anything else.
    CGPoint origin;
    b2Vec2 toSimulation(CGPoint scenePoint) const {
        return toUnits({scenePoint.x - origin.x, scenePoint.y - origin.y});
    }
    CGPoint toScene(const b2Vec2& v) const {
        const CGPoint p = toPoints(v);
        return {p.x + origin.x, p.y + origin.y};
    }
    // How far the places of all bodies moved in steps where nodes above them all moved by the same
    // translation (layers scrolled): such a step moves the origin and leaves each body as it is, but
    // those whose own nodes (or nodes between them and the layers) moved as well.
    CGVector drift;
    // The bodies in the simulation.
    BodyList<&SKPhysicsBodyImpl::bodySlot> bodies;
    std::vector<std::shared_ptr<SKPhysicsJointPin>> joints;
    std::vector<PendingContact> pending;
    bool filtersChanged = false; // a body's masks changed in this step

    // Body pairs in contact: how many fixture pairs touch, and whether the begin was reported.
    struct Pair {
        int touching = 0;
        bool reported = false;
        CGPoint point;                      // where the contact began (scene coordinates)
        CGVector normal;                    // its normal then
        std::optional<size_t> pendingBegin; // index into `pending` of this step's begin
    };
    using PairKey = std::pair<SKPhysicsBodyImpl*, SKPhysicsBodyImpl*>;
    using PairMap = std::map<PairKey, Pair>;
    PairMap pairs;
    // Nodes of pairs that ended, reused for the next ones (contacts come and go every frame).
    std::vector<PairMap::node_type> sparePairs;
    PairMap::iterator pairFor(const PairKey& key);
    PairMap::iterator releasePair(PairMap::iterator it);
    // The contacts being delivered (a kept buffer that trades places with `pending`).
    std::vector<PendingContact> delivering;
    bool deliveringNow = false;
    std::vector<std::pair<SKPhysicsBodyImpl*, SKPhysicsBodyImpl*>> pairsWithPendingBegin;
    // Bodies let go of since the last step, destroyed before the next one.
    std::vector<b2Body*> graveyard;
    // Contacts of the current step that push only one of their bodies.
    std::vector<b2Contact*> oneSided;
    // A static body turning kinematic loses its contacts in the simulation, which finds them again in
    // the next step: those that were touching wait here, unreported, to be matched when they come back.
    SKPhysicsBodyImpl* retyping = nullptr;
    struct Suspended {
        b2Fixture* a;
        b2Fixture* b;
    };
    std::vector<Suspended> suspended;
    // Kept between steps (no allocation once grown): the bodies found in the tree, those gone, the
    // bodies that follow their nodes this step and the dynamic ones.
    struct Found {
        SKNode* node; // null for a root held by no shared pointer
        SKPhysicsBody* body;
        SKPhysicsBodyImpl* impl;
        int32_t link; // the node's entry of `links`; -1 for the root
        // A body the last step found still (asleep when `asleep`), which stays so while its node,
        // the settings of all bodies and what was asked of this world's bodies stay the same; whether it
        // writes back to its node after a step, and asks for precise collision detection.
        bool still = false, asleep = false, writesBack = false, precise = false;
    };
    // The bodies of the tree of `listedScene` when its bodies' version was `listedVersion`, in tree
    // order (a body on two nodes listed once, with the first), and those of them a step works on.
    std::vector<Found> listed;
    const SKScene* listedScene = nullptr;
    uint64_t listedVersion = 0;
    std::vector<Found> found;
    // The nodes between the listed bodies and the root (the bodies' nodes and their ancestors, each
    // once, a parent before its children) as they stood at the last step, and the step in which each
    // last moved or had an ancestor move. While the listing holds, so does the tree between them (a
    // node leaving takes the bodies under it along, and the listing with them). A place the step
    // wrote back to a body's node is taken in at once: the node's body stays as it is, the bodies
    // under it are placed again at the next step.
    struct Link {
        const SKNode* node;
        int32_t parent;  // -1 under the root
        int32_t end;     // the entry after its subtree's
        uint32_t bodies; // listed bodies in its subtree
        uint64_t movedInStep;
        uint64_t writtenInStep = 0;
        CGPoint position;
        double zRotation, xScale, yScale;
        // The step in which it, or a node above it, moved by itself inside layers that scrolled.
        uint64_t ownMoveInStep = 0;
    };
    std::vector<Link> links;
    // bodyNodeMoves() when the links last took in where their nodes stand (at the end of a step, the
    // places it wrote back included): the moves counted since are those of the nodes that may have moved
    // (see bodyNodeMoved()). The links with links below them that the step wrote a place back to (those
    // below moved with them), and whether it wrote one it did not take in. Together with the nodes of
    // the links, by node (made when first needed after a listing), they give the links that may have
    // moved before a step (`maybeMoved`, in order).
    uint64_t linkMovesSeen = 0;
    std::vector<uint32_t> writtenAbove;
    bool linksUnknown = false;
    std::vector<std::pair<const SKNode*, uint32_t>> linkOfNode;
    std::vector<uint32_t> maybeMoved;
    // Whether a link was noted as moved in this step.
    bool linksMarked = false;
    // The links that moved by themselves in this step, by how much (in their parents' space) and
    // whether they also turned or scaled.
    struct Mover {
        size_t index;
        CGVector by;
        bool turned;
    };
    std::vector<Mover> movers;
    std::vector<SKPhysicsBodyImpl*> gone;
    struct Follow {
        SKPhysicsBodyImpl* impl;
        b2Vec2 target;
        float angle;
    };
    std::vector<Follow> followers;
    std::vector<std::pair<SKNode*, SKPhysicsBodyImpl*>> dynamic; // dynamic bodies the step writes back
    // The dynamic bodies that may be moving, for the view to tell whether it needs frames: those awake
    // after the last step of `movingScene` (its bodies' version then `movingVersion`) and those asked
    // to move since. `movingUnknown`: a dynamic body of the tree is not in the simulation.
    BodyList<&SKPhysicsBodyImpl::movingSlot> moving;
    const SKScene* movingScene = nullptr;
    uint64_t movingVersion = 0;
    uint64_t movingRequests = 0; // motionRequestsOutsideWorlds() then
    bool movingUnknown = false;
    // Counts the changes that may move the bodies that are not dynamic in the simulation: a body made or
    // let go of, the bodies of the tree listed again, a body's fixtures built again or its type changed,
    // one that follows its node moved. While it stays the same, so do they (a scroll moves only the
    // origin). The last answer of
    // lowestStillBodyBelow() is kept with the count and the question it answered.
    uint64_t stillChanges = 0;
    struct LowestStill {
        uint64_t changes = 0;
        float below = 0;
        const SKNode* except = nullptr;
        std::optional<float> lowest; // (units)
    };
    std::optional<LowestStill> lowestStill;

    class Listener;
    class Filter;
    std::unique_ptr<Listener> listener;
    std::unique_ptr<Filter> filter;

    static SKPhysicsBodyImpl* implOfBody(const SKPhysicsBody& body) { return body.impl_.get(); }

    explicit SKPhysicsWorldImpl(SKPhysicsWorld* o);
    ~SKPhysicsWorldImpl();
    void ensureWorld();
    void forgetPairsOf(SKPhysicsBodyImpl* body);
    void clearPendingBegins();
    void destroyBody(SKPhysicsBodyImpl* body, bool reportEnds);
    // Destroys the bodies let go of since the last step: the whole simulation at once when no body is
    // left in it.
    void buryDead();
    void destroyJoint(SKPhysicsJointPin& joint);
    // Turns a body that is static in the simulation kinematic, its contacts carrying on unreported.
    void startFollowing(SKPhysicsBodyImpl& body);
    // Contacts that did not come back after a body turned kinematic have ended.
    void endSuspended();
    void endContact(SKPhysicsBodyImpl* a, SKPhysicsBodyImpl* b);
    // A body was asked to move; one may be moving.
    void noteMoving(SKPhysicsBodyImpl& body);
    // The step wrote a place back to the body's node.
    void noteWritten(const SKPhysicsBodyImpl& body, const SKNode& node);
    void listMoving(const SKScene& scene, bool stepped);
};

// How many times any body's setting changed.
uint64_t physicsSettingChanges();

// How many times a body in no world was asked for a velocity, an impulse or a force.
uint64_t motionRequestsOutsideWorlds();

// Whether body a is pushed by body b, and whether a contact between them is reported.
inline bool pushedBy(const SKPhysicsBody& a, const SKPhysicsBody& b) {
    return (a.collisionBitMask & b.categoryBitMask) != 0;
}
inline bool reportsContact(const SKPhysicsBody& a, const SKPhysicsBody& b) {
    return (a.categoryBitMask & b.contactTestBitMask) != 0 || (b.categoryBitMask & a.contactTestBitMask) != 0;
}

} // namespace platform
