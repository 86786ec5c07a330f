// The physics world of a scene: finds the scene's bodies before each step, steps the simulation,
// writes dynamic bodies back to their nodes and queues contacts for delivery after the step.
#include "platform/scene/physics.h"

#include "platform/audio/audionode.h"
#include "platform/scene/node.h"
#include "platform/scene/physicsinternal.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {

namespace {

constexpr double kStep = 1.0 / 60.0; // longest simulated step
constexpr int kMaxSteps = 8;         // a longer frame loses the time beyond this many steps
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// However short a step's time, it makes this many bodies entering the simulation (a world of ordinary
// size is made in one step on any machine); more while within half its time budget.
constexpr size_t kBodiesMadeAtLeast = 512;
// How far ahead a pass over every body asks for the memory it reads (bodies and nodes lie all over).
constexpr size_t kAhead = 8;
// The most nodes (layers) moving in one step that can still count as a scroll of all the bodies.
constexpr size_t kMostScrolledLayers = 64;

SKPhysicsBodyImpl* implOf(b2Body* body) {
    return body ? reinterpret_cast<SKPhysicsBodyImpl*>(body->GetUserData().pointer) : nullptr;
}

SKPhysicsBodyImpl* implOf(b2Fixture* fixture) {
    return fixture ? implOf(fixture->GetBody()) : nullptr;
}

// An entry leaves the world's `suspended`.
void unsuspend(const SKPhysicsWorldImpl::Suspended& s) {
    for (auto* impl : {implOf(s.a), implOf(s.b)})
        if (impl) --impl->suspendedContacts;
}

std::shared_ptr<SKPhysicsBody> sharedOf(SKPhysicsBodyImpl* impl) {
    return impl && impl->owner ? impl->owner->weak_from_this().lock() : nullptr;
}

std::pair<SKPhysicsBodyImpl*, SKPhysicsBodyImpl*> pairKey(SKPhysicsBodyImpl* a, SKPhysicsBodyImpl* b) {
    return std::less<SKPhysicsBodyImpl*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

using Placement = SKPhysicsBodyImpl::Place;

Placement placementOf(const SKNode& node) {
    const SKTransform t = node.transformToRoot();
    Placement p;
    p.position = {t.tx, t.ty};
    const double sx = std::hypot(t.a, t.b);
    p.angle = std::atan2(t.b, t.a);
    p.scaleX = sx;
    p.scaleY = sx > 0 ? (t.a * t.d - t.b * t.c) / sx : 0;
    return p;
}

bool samePlacement(const Placement& a, const Placement& b) {
    return a.position == b.position && a.angle == b.angle && a.scaleX == b.scaleX && a.scaleY == b.scaleY;
}

bool finitePlacement(const Placement& p) {
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.angle) &&
           std::isfinite(p.scaleX) && std::isfinite(p.scaleY);
}

} // namespace

// --- Box2D callbacks: they only read settings and queue what happened.

class SKPhysicsWorldImpl::Filter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
        auto* a = implOf(fixtureA);
        auto* b = implOf(fixtureB);
        if (!a || !b || !a->owner || !b->owner) return false;
        const SKPhysicsBody& x = *a->owner;
        const SKPhysicsBody& y = *b->owner;
        return pushedBy(x, y) || pushedBy(y, x) || reportsContact(x, y);
    }
};

class SKPhysicsWorldImpl::Listener : public b2ContactListener, public b2DestructionListener {
public:
    explicit Listener(SKPhysicsWorldImpl& w) : world(w) {}
    SKPhysicsWorldImpl& world;

    void BeginContact(b2Contact* contact) override {
        auto* a = implOf(contact->GetFixtureA());
        auto* b = implOf(contact->GetFixtureB());
        if (!a || !b || a == b) return;
        if (resumes(contact)) return;
        auto& pair = world.pairFor(pairKey(a, b))->second;
        if (++pair.touching != 1) return;
        auto bodyA = sharedOf(a), bodyB = sharedOf(b);
        if (!bodyA || !bodyB) return;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        const int n = std::max(0, contact->GetManifold()->pointCount);
        CGPoint point = world.origin;
        for (int i = 0; i < n; ++i) {
            point.x += wm.points[i].x * kPointsPerUnit / n;
            point.y += wm.points[i].y * kPointsPerUnit / n;
        }
        pair.point = point;
        pair.normal = {wm.normal.x, wm.normal.y};
        pair.reported = reportsContact(*bodyA, *bodyB);
        if (!pair.reported) return;
        PendingContact pending;
        pending.begin = true;
        pending.contact = {bodyA, bodyB, point, pair.normal, 0};
        pair.pendingBegin = world.pending.size();
        world.pairsWithPendingBegin.push_back(pairKey(a, b));
        world.pending.push_back(std::move(pending));
    }

    void EndContact(b2Contact* contact) override {
        auto* a = implOf(contact->GetFixtureA());
        auto* b = implOf(contact->GetFixtureB());
        if (!a || !b || a == b) return;
        if (world.retyping == a || world.retyping == b) {
            world.suspended.push_back({contact->GetFixtureA(), contact->GetFixtureB()});
            ++a->suspendedContacts;
            ++b->suspendedContacts;
            return;
        }
        world.endContact(a, b);
    }

    // A contact found again after its body turned kinematic carries on where it was.
    bool resumes(b2Contact* contact) {
        auto& list = world.suspended;
        if (list.empty()) return false;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        for (size_t i = 0; i < list.size(); ++i) {
            if ((list[i].a == fa && list[i].b == fb) || (list[i].a == fb && list[i].b == fa)) {
                unsuspend(list[i]);
                list[i] = list.back();
                list.pop_back();
                return true;
            }
        }
        return false;
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        auto* a = implOf(contact->GetFixtureA());
        auto* b = implOf(contact->GetFixtureB());
        if (!a || !b || !a->owner || !b->owner) {
            contact->SetEnabled(false);
            return;
        }
        // Only contacts that push both ways are solved by the simulation; a one-sided push is
        // applied after the step, and a contact that pushes neither way is only reported.
        const bool pushA = pushedBy(*a->owner, *b->owner), pushB = pushedBy(*b->owner, *a->owner);
        if (pushA && pushB) return;
        // A body that is not dynamic never gives way, so pushing only the other one is what the
        // simulation does anyway.
        const bool dynamicA = contact->GetFixtureA()->GetBody()->GetType() == b2_dynamicBody;
        const bool dynamicB = contact->GetFixtureB()->GetBody()->GetType() == b2_dynamicBody;
        if ((pushA && !pushB && !dynamicB) || (pushB && !pushA && !dynamicA)) return;
        contact->SetEnabled(false);
        if (pushA != pushB) world.oneSided.push_back(contact);
    }

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        if (world.pairsWithPendingBegin.empty()) return; // only this step's begins take impulses
        auto* a = implOf(contact->GetFixtureA());
        auto* b = implOf(contact->GetFixtureB());
        if (!a || !b) return;
        auto it = world.pairs.find(pairKey(a, b));
        if (it == world.pairs.end() || !it->second.pendingBegin) return;
        double sum = 0;
        for (int i = 0; i < impulse->count; ++i)
            sum += impulse->normalImpulses[i];
        const size_t index = *it->second.pendingBegin;
        if (index < world.pending.size())
            world.pending[index].contact.collisionImpulse += sum * kPointsPerUnit;
    }

    void SayGoodbye(b2Joint* joint) override {
        auto* pin = reinterpret_cast<SKPhysicsJointPin*>(joint->GetUserData().pointer);
        if (pin) {
            pin->joint_ = nullptr;
            pin->world_ = nullptr;
        }
    }
    void SayGoodbye(b2Fixture*) override {}
};

// --- world implementation

SKPhysicsWorldImpl::SKPhysicsWorldImpl(SKPhysicsWorld* o) : owner(o) {}

SKPhysicsWorldImpl::~SKPhysicsWorldImpl() {
    for (auto* body : bodies) {
        body->world = nullptr;
        body->body = nullptr;
        body->fixturesBuilt = false;
        body->partners.clear();
    }
    bodies.clear();
    // (a body let go of while listed as moving may join another world, and be listed there)
    moving.clear();
    for (auto& joint : joints) {
        joint->joint_ = nullptr;
        joint->world_ = nullptr;
    }
    // The simulation frees its own bodies and joints without calling back.
    world.reset();
}

void SKPhysicsWorldImpl::ensureWorld() {
    if (world) return;
    world = std::make_unique<b2World>(b2Vec2(0, -9.8f));
    listener = std::make_unique<Listener>(*this);
    filter = std::make_unique<Filter>();
    world->SetContactListener(listener.get());
    world->SetDestructionListener(listener.get());
    world->SetContactFilter(filter.get());
    b2BodyDef def;
    def.type = b2_staticBody;
    ground = world->CreateBody(&def);
}

void SKPhysicsWorldImpl::endContact(SKPhysicsBodyImpl* a, SKPhysicsBodyImpl* b) {
    auto it = pairs.find(pairKey(a, b));
    if (it == pairs.end()) return;
    if (--it->second.touching > 0) return;
    const auto pair = it->second;
    releasePair(it);
    if (!pair.reported) return;
    auto bodyA = sharedOf(a), bodyB = sharedOf(b);
    if (!bodyA || !bodyB) return;
    PendingContact ended;
    ended.begin = false;
    ended.contact = {bodyA, bodyB, pair.point, pair.normal, 0};
    pending.push_back(std::move(ended));
}

void SKPhysicsWorldImpl::startFollowing(SKPhysicsBodyImpl& body) {
    if (!body.body || body.following) return;
    body.following = true;
    if (body.body->GetType() != b2_staticBody || !world || world->IsLocked()) return;
    // Turned off and on around the change, the body has its contacts found again at the start of the
    // next step, before anything is solved.
    retyping = &body;
    body.body->SetEnabled(false);
    body.body->SetType(b2_kinematicBody);
    body.body->SetEnabled(true);
    retyping = nullptr;
}

void SKPhysicsWorldImpl::endSuspended() {
    auto list = std::move(suspended);
    suspended.clear();
    for (const auto& s : list) {
        unsuspend(s);
        auto* a = implOf(s.a);
        auto* b = implOf(s.b);
        if (a && b && a != b) endContact(a, b);
    }
    list.clear();
    suspended.swap(list); // keeps the buffer
}

namespace {

// Settles, in one pass, the contacts waiting for bodies whose fixtures are about to go (those of
// which `going` holds): they end with them.
template <typename Going> void dropSuspended(SKPhysicsWorldImpl& w, bool report, Going going) {
    auto& list = w.suspended;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        auto* a = implOf(list[i].a);
        auto* b = implOf(list[i].b);
        if (!going(a) && !going(b)) {
            list[kept++] = list[i];
            continue;
        }
        unsuspend(list[i]);
        if (report && a && b && a != b) w.endContact(a, b);
    }
    list.resize(kept);
}

void dropSuspendedOf(SKPhysicsWorldImpl& w, SKPhysicsBodyImpl& body, bool report) {
    if (body.suspendedContacts > 0)
        dropSuspended(w, report, [&](const SKPhysicsBodyImpl* impl) { return impl == &body; });
}

} // namespace

SKPhysicsWorldImpl::PairMap::iterator SKPhysicsWorldImpl::pairFor(const PairKey& key) {
    auto it = pairs.lower_bound(key);
    if (it != pairs.end() && it->first == key) return it;
    key.first->partners.push_back(key.second);
    key.second->partners.push_back(key.first);
    if (sparePairs.empty()) return pairs.emplace_hint(it, key, Pair{});
    auto node = std::move(sparePairs.back());
    sparePairs.pop_back();
    node.key() = key;
    node.mapped() = Pair{};
    return pairs.insert(it, std::move(node));
}

SKPhysicsWorldImpl::PairMap::iterator SKPhysicsWorldImpl::releasePair(PairMap::iterator it) {
    auto next = std::next(it);
    auto unlink = [](SKPhysicsBodyImpl* body, const SKPhysicsBodyImpl* partner) {
        auto& list = body->partners;
        auto found = std::find(list.begin(), list.end(), partner);
        *found = list.back();
        list.pop_back();
    };
    unlink(it->first.first, it->first.second);
    unlink(it->first.second, it->first.first);
    sparePairs.push_back(pairs.extract(it));
    return next;
}

void SKPhysicsWorldImpl::clearPendingBegins() {
    for (const auto& key : pairsWithPendingBegin) {
        auto it = pairs.find(key);
        if (it != pairs.end()) it->second.pendingBegin.reset();
    }
    pairsWithPendingBegin.clear();
}

void SKPhysicsWorldImpl::forgetPairsOf(SKPhysicsBodyImpl* body) {
    while (!body->partners.empty())
        releasePair(pairs.find(pairKey(body, body->partners.back())));
}

void SKPhysicsWorldImpl::destroyBody(SKPhysicsBodyImpl* body, bool reportEnds) {
    if (body->body && world) {
        if (!reportEnds) {
            // Contacts of a body that no longer exists are dropped silently, and its simulation body
            // goes before the next step with the others gone by then (the simulation searches its
            // buffer of moved shapes for each body destroyed; a scene taken down lets go of its whole
            // simulation at once).
            forgetPairsOf(body);
            body->body->GetUserData().pointer = 0;
            graveyard.push_back(body->body);
        } else {
            dropSuspendedOf(*this, *body, true);
            if (world->IsLocked()) {
                // Never inside the simulation's step: the body goes before the next one.
                body->body->GetUserData().pointer = 0;
                graveyard.push_back(body->body);
            } else {
                world->DestroyBody(body->body); // ends its contacts (reported through EndContact)
            }
        }
    }
    forgetPairsOf(body);
    body->body = nullptr;
    body->fixturesBuilt = false;
    body->appliedValid = false;
    body->following = false;
    body->placeValid = false;
    body->world = nullptr;
    bodies.remove(*body);
    moving.remove(*body);
    left = true;
    ++stillChanges;
}

void SKPhysicsWorldImpl::buryDead() {
    if (graveyard.empty() || !world) return;
    // The contacts waiting for dead bodies end unreported (a dead body's user data is cleared).
    if (!suspended.empty()) dropSuspended(*this, false, [](const SKPhysicsBodyImpl* impl) { return !impl; });
    if (bodies.empty()) {
        // No joint is left either: a joint's bodies live as long as it is in the world.
        world.reset();
        ground = nullptr;
    } else {
        for (b2Body* dead : graveyard)
            world->DestroyBody(dead);
    }
    graveyard.clear();
}

void SKPhysicsWorldImpl::destroyJoint(SKPhysicsJointPin& joint) {
    if (joint.joint_ && world) world->DestroyJoint(static_cast<b2Joint*>(joint.joint_));
    joint.joint_ = nullptr;
    joint.world_ = nullptr;
}

SKPhysicsBodyImpl::~SKPhysicsBodyImpl() {
    detach(false);
}

void SKPhysicsBodyImpl::detach(bool reportEnds) {
    if (world) world->destroyBody(this, reportEnds);
    world = nullptr;
    body = nullptr;
}

// --- the world

SKPhysicsWorld::SKPhysicsWorld() : impl_(std::make_unique<SKPhysicsWorldImpl>(this)) {}

SKPhysicsWorld::~SKPhysicsWorld() = default;

void SKPhysicsWorld::add(const std::shared_ptr<SKPhysicsJointPin>& joint) {
    if (!joint) return;
    auto& joints = impl_->joints;
    if (std::find(joints.begin(), joints.end(), joint) == joints.end()) joints.push_back(joint);
}

void SKPhysicsWorld::remove(const std::shared_ptr<SKPhysicsJointPin>& joint) {
    auto& joints = impl_->joints;
    auto it = std::find(joints.begin(), joints.end(), joint);
    if (it == joints.end()) return;
    impl_->destroyJoint(**it);
    joints.erase(it);
}

void SKPhysicsWorld::removeAllJoints() {
    for (auto& joint : impl_->joints)
        impl_->destroyJoint(*joint);
    impl_->joints.clear();
}

std::shared_ptr<SKPhysicsBody> SKPhysicsWorld::body(CGPoint at) const {
    const b2Vec2 p = impl_->toSimulation(at);
    for (auto* impl : impl_->bodies) {
        if (!impl->body) continue;
        for (b2Fixture* f = impl->body->GetFixtureList(); f; f = f->GetNext())
            if (f->TestPoint(p)) return sharedOf(impl);
    }
    return nullptr;
}

namespace {

// The bodies of a node's descendants, depth-first pre-order, and the nodes on the way to them
// (entering only subtrees that have bodies). `link`: the node's entry of the links.
void collectBodies(const SKNode& node, int32_t link, SKPhysicsWorldImpl& w) {
    for (const auto& child : node.children()) {
        const SKNode& c = *child;
        if (c.bodiesInSubtree() == 0) continue;
        const auto own = static_cast<int32_t>(w.links.size());
        const size_t listedBefore = w.listed.size();
        w.links.push_back({&c, link, 0, 0, w.step, 0, c.position, c.zRotation, c.xScale, c.yScale});
        if (c.physicsBody) {
            auto* impl = SKPhysicsWorldImpl::implOfBody(*c.physicsBody);
            if (impl->seenInStep != w.step) w.listed.push_back({child.get(), c.physicsBody.get(), impl, own});
            impl->seenInStep = w.step; // one body on two nodes: the first wins
        }
        if (!c.children().empty()) collectBodies(c, own, w);
        auto& l = w.links[static_cast<size_t>(own)];
        l.end = static_cast<int32_t>(w.links.size());
        l.bodies = static_cast<uint32_t>(w.listed.size() - listedBefore);
    }
}

// Whether a link's node moved, turned or scaled since the link last took it in.
bool linkMoved(const SKPhysicsWorldImpl::Link& l) {
    const SKNode& n = *l.node;
    return !(n.position == l.position) || n.zRotation != l.zRotation || n.xScale != l.xScale ||
           n.yScale != l.yScale;
}

// Takes in where the link's node stands when it moved since the last step, noting the link as moved and,
// while every link moved so far in this step was noted (`noted`: no more than a scroll can have), as a
// mover.
bool noteLinkMoved(SKPhysicsWorldImpl& w, size_t i, bool& noted) {
    auto& l = w.links[i];
    if (!linkMoved(l)) return false;
    const SKNode& n = *l.node;
    noted = noted && w.movers.size() < kMostScrolledLayers;
    if (noted)
        w.movers.push_back({i,
                            {n.position.x - l.position.x, n.position.y - l.position.y},
                            n.zRotation != l.zRotation || n.xScale != l.xScale || n.yScale != l.yScale});
    l.position = n.position;
    l.zRotation = n.zRotation;
    l.xScale = n.xScale;
    l.yScale = n.yScale;
    l.movedInStep = w.step;
    w.linksMarked = true;
    return true;
}

// When the outermost movers moved by translations alone that move the bodies under them by the same
// amount in the scene, with every listed body under one of them and none on them (layers holding all
// the bodies scrolled), that amount. Movers inside those moved by themselves in the same step (a node
// put elsewhere while the layers scroll): their links, and those below them, are marked as moved on
// their own. `written`: a link below one the last step wrote a place back to did not move by itself (it
// moved with its parent, by more than a scroll).
std::optional<CGVector> scrollOfMovers(SKPhysicsWorldImpl& w, bool noted, bool written) {
    const auto& movers = w.movers;
    if (movers.empty() || !noted || written) return std::nullopt;
    // The outermost moved nodes hold every body between them (their entries' ranges do not overlap: the
    // links are in tree order, and so are the movers), and none has a body of its own.
    size_t held = 0, after = 0;
    std::optional<CGVector> shift;
    for (const auto& m : movers) {
        if (m.index < after) continue; // (inside one before)
        const auto& l = w.links[m.index];
        if (m.turned || l.node->physicsBody) return std::nullopt;
        after = static_cast<size_t>(l.end);
        held += l.bodies;
        const SKTransform t = l.node->parent()->transformToRoot();
        const CGVector moved{t.a * m.by.dx + t.c * m.by.dy, t.b * m.by.dx + t.d * m.by.dy};
        constexpr double kSame = 1e-6; // points: far below what the simulation resolves
        if (!std::isfinite(moved.dx) || !std::isfinite(moved.dy) ||
            (shift && (std::abs(moved.dx - shift->dx) > kSame || std::abs(moved.dy - shift->dy) > kSame)))
            return std::nullopt;
        if (!shift) shift = moved;
    }
    if (held != w.listed.size()) return std::nullopt;
    after = 0;
    size_t markedUntil = 0;
    for (const auto& m : movers) {
        const auto end = static_cast<size_t>(w.links[m.index].end);
        if (m.index >= after) {
            after = end;
            continue;
        }
        for (size_t j = std::max(m.index, markedUntil); j < end; ++j)
            w.links[j].ownMoveInStep = w.step;
        markedUntil = std::max(markedUntil, end);
    }
    return shift;
}

// Notes which of the links moved (or had an ancestor move) since the last step, going through them all;
// returns the scroll of all the bodies they moved by, if any (see scrollOfMovers()).
std::optional<CGVector> noteMovedLinks(SKPhysicsWorldImpl& w) {
    w.movers.clear();
    bool noted = true, written = false;
    for (size_t i = 0; i < w.links.size(); ++i) {
        if (i + kAhead < w.links.size()) __builtin_prefetch(&w.links[i + kAhead].node->position);
        if (noteLinkMoved(w, i, noted)) continue;
        auto& l = w.links[i];
        if (l.parent < 0) continue;
        const auto& parent = w.links[static_cast<size_t>(l.parent)];
        const bool wasWritten = parent.writtenInStep == w.lastStep;
        written = written || wasWritten;
        if (parent.movedInStep == w.step || wasWritten) {
            l.movedInStep = w.step;
            w.linksMarked = true;
        }
    }
    return scrollOfMovers(w, noted, written);
}

// The same, going through only the links that may have moved, in order (`w.maybeMoved`: those whose
// nodes were moved since the last step and those the last step wrote a place back to), and those below
// the ones that did.
std::optional<CGVector> noteMovedLinksAmong(SKPhysicsWorldImpl& w) {
    w.movers.clear();
    bool noted = true, written = false;
    size_t markedUntil = 0; // the links before this one below a moved one are marked
    for (const uint32_t i : w.maybeMoved) {
        const bool moved = noteLinkMoved(w, i, noted);
        const auto& l = w.links[i];
        const bool wasWritten = l.writtenInStep == w.lastStep;
        if (!moved && !wasWritten) continue;
        const auto end = static_cast<size_t>(l.end);
        for (size_t j = std::max<size_t>(i + 1, markedUntil); j < end; ++j)
            w.links[j].movedInStep = w.step;
        markedUntil = std::max(markedUntil, end);
        w.linksMarked = true;
        for (size_t child = i + 1; wasWritten && child < end; child = static_cast<size_t>(w.links[child].end))
            written = written || !linkMoved(w.links[child]);
    }
    return scrollOfMovers(w, noted, written);
}

// Lists in `w.maybeMoved` the links that may have moved since the last step when the moves since are
// known: false when they are not (too many moves since).
bool listMaybeMoved(SKPhysicsWorldImpl& w, uint64_t moves) {
    if (moves - w.linkMovesSeen > kBodyNodeMovesKept) return false;
    auto& index = w.linkOfNode;
    if (index.empty()) {
        index.reserve(w.links.size());
        for (size_t i = 0; i < w.links.size(); ++i)
            index.push_back({w.links[i].node, static_cast<uint32_t>(i)});
        std::sort(index.begin(), index.end());
    }
    auto& list = w.maybeMoved;
    list.assign(w.writtenAbove.begin(), w.writtenAbove.end());
    for (uint64_t n = w.linkMovesSeen; n < moves; ++n) {
        const SKNode* node = bodyNodeMoved(n);
        auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(node, uint32_t{0}));
        for (; it != index.end() && it->first == node; ++it)
            list.push_back(it->second);
    }
    // (a node moved meanwhile on another thread may have taken the place of one read above)
    if (bodyNodeMoves() - w.linkMovesSeen > kBodyNodeMovesKept) return false;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return true;
}

// Where a body's node stood when its place was last worked out, moved on by the scrolls since.
Placement placeNow(const SKPhysicsWorldImpl& w, const SKPhysicsBodyImpl& impl) {
    Placement p = impl.place;
    p.position.x += w.drift.dx - impl.placeDrift.dx;
    p.position.y += w.drift.dy - impl.placeDrift.dy;
    return p;
}

void setPlace(const SKPhysicsWorldImpl& w, SKPhysicsBodyImpl& impl, const Placement& place) {
    impl.place = place;
    impl.placeDrift = w.drift;
}

uint64_t nextStepNumber() {
    static uint64_t counter = 0;
    return ++counter;
}

// Builds the simulation's fixtures for the body's shapes at a node scale.
void buildFixtures(SKPhysicsBodyImpl& impl, const SKPhysicsBody& settings, double sx, double sy) {
    b2Body* body = impl.body;
    if (impl.world) dropSuspendedOf(*impl.world, impl, true);
    while (b2Fixture* f = body->GetFixtureList())
        body->DestroyFixture(f);
    // The fixtures are made without their density, which would have the simulation work out the body's
    // mass again over all its fixtures as each is made: they take it after, and the mass is worked out
    // once, as the body's settings are given (as they always are after this).
    b2FixtureDef def;
    def.restitutionThreshold = static_cast<float>(kUnitsPerMetre); // bounces below 1 m/s are damped
    def.friction = static_cast<float>(settings.friction);
    def.restitution = static_cast<float>(settings.restitution);
    const auto shapes = impl.shapes.simulated(sx, sy);
    for (const auto& shape : *shapes) {
        def.shape = std::visit([](const b2Shape& s) { return &s; }, shape);
        body->CreateFixture(&def);
    }
    const auto density = static_cast<float>(std::max(0.0, double(settings.density)) * kDensityScale);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        f->SetDensity(density);
    impl.builtScaleX = sx;
    impl.builtScaleY = sy;
    impl.fixturesBuilt = true;
    if (impl.world) ++impl.world->stillChanges;
    impl.appliedValid = false;
}

void applyMass(SKPhysicsBodyImpl& impl, const SKPhysicsBody& settings) {
    b2Body* body = impl.body;
    body->ResetMassData();
    if (body->GetType() == b2_dynamicBody && impl.area <= 0 && impl.massWithoutArea &&
        *impl.massWithoutArea > 0) {
        b2MassData data;
        body->GetMassData(&data);
        data.mass = static_cast<float>(*impl.massWithoutArea);
        body->SetMassData(&data);
    }
    (void)settings;
}

// Gives the simulation the body's current settings, changing only what changed.
void applySettings(SKPhysicsBodyImpl& impl, const SKPhysicsBody& s) {
    auto& a = impl.applied;
    impl.settingsSeen = physicsSettingChanges();
    impl.appliedPinned = s.pinned;
    if (impl.appliedValid && impl.appliedDynamic == s.isDynamic &&
        a.affectedByGravity == s.affectedByGravity && a.allowsRotation == s.allowsRotation &&
        impl.appliedPrecise == s.usesPreciseCollisionDetection && a.category == s.categoryBitMask &&
        a.collision == s.collisionBitMask && a.contact == s.contactTestBitMask &&
        a.restitution == s.restitution && a.friction == s.friction && a.linearDamping == s.linearDamping &&
        a.angularDamping == s.angularDamping && a.density == s.density)
        return; // as most bodies are in most frames
    b2Body* body = impl.body;
    const bool fresh = !impl.appliedValid;
    bool massChanged = fresh;
    if (fresh || impl.appliedDynamic != s.isDynamic) {
        body->SetType(s.isDynamic ? b2_dynamicBody : impl.following ? b2_kinematicBody : b2_staticBody);
        massChanged = true;
        if (impl.world) ++impl.world->stillChanges;
    }
    if (fresh || a.affectedByGravity != s.affectedByGravity)
        body->SetGravityScale(s.affectedByGravity ? 1.0f : 0.0f);
    if (fresh || a.allowsRotation != s.allowsRotation) body->SetFixedRotation(!s.allowsRotation);
    if (fresh || impl.appliedPrecise != s.usesPreciseCollisionDetection)
        body->SetBullet(s.usesPreciseCollisionDetection);
    if (fresh || a.linearDamping != s.linearDamping)
        body->SetLinearDamping(static_cast<float>(s.linearDamping));
    if (fresh || a.angularDamping != s.angularDamping)
        body->SetAngularDamping(static_cast<float>(s.angularDamping));
    // (Fresh fixtures were just built with this material and density.)
    const bool material = !fresh && (a.friction != s.friction || a.restitution != s.restitution);
    const bool density = !fresh && a.density != s.density;
    const bool masks = !fresh && (a.category != s.categoryBitMask || a.collision != s.collisionBitMask ||
                                  a.contact != s.contactTestBitMask);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (material) {
            f->SetFriction(static_cast<float>(s.friction));
            f->SetRestitution(static_cast<float>(s.restitution));
        }
        if (density) f->SetDensity(static_cast<float>(std::max(0.0, double(s.density)) * kDensityScale));
        if (masks) f->Refilter();
    }
    if (masks && impl.world) impl.world->filtersChanged = true;
    if (density) massChanged = true;
    if (massChanged) applyMass(impl, s);
    impl.appliedDynamic = s.isDynamic;
    a.affectedByGravity = s.affectedByGravity;
    a.allowsRotation = s.allowsRotation;
    impl.appliedPrecise = s.usesPreciseCollisionDetection;
    a.category = s.categoryBitMask;
    a.collision = s.collisionBitMask;
    a.contact = s.contactTestBitMask;
    a.restitution = s.restitution;
    a.friction = s.friction;
    a.linearDamping = s.linearDamping;
    a.angularDamping = s.angularDamping;
    a.density = s.density;
    impl.appliedValid = true;
}

void applyPending(SKPhysicsBodyImpl& impl) {
    if (!impl.pending) return;
    const auto requests = std::move(impl.pending);
    b2Body* body = impl.body;
    constexpr double perSquareUnit = kPointsPerUnit * kPointsPerUnit;
    if (requests->velocity)
        body->SetLinearVelocity(toUnits({requests->velocity->dx, requests->velocity->dy}));
    if (requests->angularVelocity) body->SetAngularVelocity(static_cast<float>(*requests->angularVelocity));
    if (body->GetType() == b2_dynamicBody) {
        const CGVector impulse = requests->impulse, force = requests->force;
        if (impulse.dx != 0 || impulse.dy != 0)
            body->ApplyLinearImpulseToCenter(toUnits({impulse.dx, impulse.dy}), true);
        if (requests->angularImpulse != 0)
            body->ApplyAngularImpulse(static_cast<float>(requests->angularImpulse / perSquareUnit), true);
        if (force.dx != 0 || force.dy != 0) body->ApplyForceToCenter(toUnits({force.dx, force.dy}), true);
        if (requests->torque != 0)
            body->ApplyTorque(static_cast<float>(requests->torque / perSquareUnit), true);
    }
}

// A contact that pushes only one of its bodies: the simulation did not solve it, so the pushed body
// is moved out of the other and loses its speed towards it, as against an immovable body.
void solveOneSided(SKPhysicsWorldImpl& w) {
    // Contacts are destroyed only at the start of a step, so those noted during it are still there.
    auto& list = w.oneSided;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    for (b2Contact* c : list) {
        if (!c->IsTouching()) continue;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        auto* a = implOf(fa);
        auto* b = implOf(fb);
        if (!a || !b || !a->owner || !b->owner) continue;
        const bool pushA = pushedBy(*a->owner, *b->owner), pushB = pushedBy(*b->owner, *a->owner);
        if (pushA == pushB) continue;
        b2Body* pushed = pushA ? fa->GetBody() : fb->GetBody();
        b2Body* other = pushA ? fb->GetBody() : fa->GetBody();
        if (pushed->GetType() != b2_dynamicBody) continue;
        b2Manifold manifold;
        const b2Transform& xfA = fa->GetBody()->GetTransform();
        const b2Transform& xfB = fb->GetBody()->GetTransform();
        c->Evaluate(&manifold, xfA, xfB);
        if (manifold.pointCount <= 0) continue;
        b2WorldManifold wm;
        wm.Initialize(&manifold, xfA, fa->GetShape()->m_radius, xfB, fb->GetShape()->m_radius);
        const b2Vec2 dir = pushA ? -wm.normal : wm.normal; // away from the other body
        float separation = wm.separations[0];
        b2Vec2 point = wm.points[0];
        for (int i = 1; i < manifold.pointCount; ++i) {
            separation = std::min(separation, wm.separations[i]);
            point = 0.5f * (point + wm.points[i]);
        }
        const float depth = -separation - b2_linearSlop;
        if (depth > 0) pushed->SetTransform(pushed->GetPosition() + depth * dir, pushed->GetAngle());
        const b2Vec2 vp = pushed->GetLinearVelocity();
        const b2Vec2 vo = other->GetLinearVelocityFromWorldPoint(point);
        const b2Vec2 rel = vp - vo;
        const float vn = b2Dot(rel, dir);
        if (vn >= 0) continue;
        // Slow impacts (under 1 m/s) do not bounce, as in the simulation's own contacts.
        const float threshold = std::min(fa->GetRestitutionThreshold(), fb->GetRestitutionThreshold());
        const float e = -vn > threshold ? std::max(fa->GetRestitution(), fb->GetRestitution()) : 0.0f;
        const float mu = std::sqrt(fa->GetFriction() * fb->GetFriction());
        const float dvn = -vn * (1 + e);
        b2Vec2 tangent = rel - vn * dir;
        const float vt = tangent.Normalize();
        const float newVt = std::max(0.0f, vt - mu * dvn);
        pushed->SetLinearVelocity(vo + (-e * vn) * dir + newVt * tangent);
        auto it = w.pairs.find(pairKey(a, b));
        if (it != w.pairs.end() && it->second.pendingBegin && *it->second.pendingBegin < w.pending.size())
            w.pending[*it->second.pendingBegin].contact.collisionImpulse +=
                pushed->GetMass() * dvn * kPointsPerUnit;
    }
}

} // namespace

void SKPhysicsWorld::simulate(SKScene& scene, double dt) {
    auto& w = *impl_;
    w.buryDead();
    w.ensureWorld();
    w.lastStep = w.step;
    w.step = nextStepNumber();
    w.filtersChanged = false;
    w.world->SetGravity(b2Vec2(static_cast<float>(gravity.dx * kUnitsPerMetre),
                               static_cast<float>(gravity.dy * kUnitsPerMetre)));

    // Audio nodes start and stop with the presented scene they are in.
    syncAudioNodes();

    // 1. The bodies in the tree now, looked for again only when bodies joined or left the tree or a
    // node was given another body since they were last listed.
    auto& listed = w.listed;
    const bool relisted = w.listedScene != &scene || w.listedVersion != scene.bodiesVersion();
    if (relisted) {
        listed.clear();
        w.links.clear();
        listed.reserve(scene.bodiesInSubtree());
        if (scene.physicsBody) {
            listed.push_back({scene.weak_from_this().expired() ? nullptr : &scene, scene.physicsBody.get(),
                              scene.physicsBody->impl_.get(), -1});
            scene.physicsBody->impl_->seenInStep = w.step;
        }
        collectBodies(scene, -1, w);
        w.listedScene = &scene;
        w.listedVersion = scene.bodiesVersion();
        ++w.stillChanges; // (a body may have moved to another node's subtree)
    }
    // A scroll moves every body's place and the simulation's origin with them: the bodies themselves stay
    // as they are, but those whose nodes moved by themselves as well, which are placed as they stand.
    // Only the links whose nodes were moved since the last step, and those that step wrote a place back
    // to with links below them, are gone through (with the links below those that moved), unless there
    // were too many: then all of them are.
    w.linksMarked = relisted;
    std::optional<CGVector> scroll;
    if (const uint64_t moves = bodyNodeMoves(); relisted) {
        w.linkOfNode.clear();
    } else if (w.linksUnknown) {
        scroll = noteMovedLinks(w);
    } else if (moves != w.linkMovesSeen || !w.writtenAbove.empty()) {
        scroll = listMaybeMoved(w, moves) ? noteMovedLinksAmong(w) : noteMovedLinks(w);
    }
    w.writtenAbove.clear();
    w.linksUnknown = false;
    if (scroll) {
        w.drift = {w.drift.dx + scroll->dx, w.drift.dy + scroll->dy};
        w.origin = {w.origin.x + scroll->dx, w.origin.y + scroll->dy};
    }
    auto& found = w.found;
    found.clear();
    auto& dynamic = w.dynamic;
    dynamic.clear();
    // Where each body's node stands is worked out again only for nodes that moved (or whose ancestors
    // did). A still body whose node stands where it stood only takes its settings: one that is not
    // dynamic, or a dynamic one asleep. The others are kept in `found` for what follows. When every
    // body already in the simulation moved by the same amount, the simulation's origin moves with them
    // and none of them is touched.
    const uint64_t settingChanges = physicsSettingChanges();
    size_t alreadyHere = 0, moved = 0;
    bool together = true, precise = false;
    CGVector shift{};
    // A body the last step found still stays so, without its being read, while nothing it depends on
    // changed since.
    const bool asBefore = !relisted && w.settingsThen == settingChanges && !w.asked && !w.left;
    const bool sleepersAsBefore = asBefore && !w.stepped;
    w.settingsThen = settingChanges;
    w.asked = w.left = false;
    // Whether the node of a listed body, or one above it, moved in this step.
    const auto movedNow = [&w](const SKPhysicsWorldImpl::Found& f) {
        return f.link >= 0 && w.linksMarked && w.links[static_cast<size_t>(f.link)].movedInStep == w.step;
    };
    // Whether it moved by itself (not only with the layers) in a step they scrolled.
    const auto movedByItself = [&w](const SKPhysicsWorldImpl::Found& f) {
        return f.link >= 0 && w.links[static_cast<size_t>(f.link)].ownMoveInStep == w.step;
    };
    for (size_t i = 0; i < listed.size(); ++i) {
        auto& f = listed[i];
        if (asBefore && f.still && (sleepersAsBefore || !f.asleep) && !movedNow(f)) {
            if (f.writesBack) dynamic.push_back({f.node, f.impl});
            precise = precise || f.precise;
            ++alreadyHere;
            continue;
        }
        f.still = false;
        if (i + kAhead < listed.size()) __builtin_prefetch(listed[i + kAhead].impl);
        SKPhysicsBody& body = *f.body;
        auto& impl = *f.impl;
        impl.seenInStep = w.step;
        impl.link = f.link;
        // (while the listing holds, a node seen before is the same node, alive)
        if (f.node && (impl.nodeSeen != f.node || (relisted && impl.node.expired()))) {
            impl.node = f.node->weak_from_this();
            impl.nodeSeen = f.node;
        }
        // The settings of a body none of whose settings changed since they were last given to the
        // simulation are those (no body's setting changed since: most frames).
        const bool known = impl.appliedValid && impl.settingsSeen == settingChanges;
        const bool isDynamic = known ? impl.appliedDynamic : bool(body.isDynamic);
        const bool pinned = known ? impl.appliedPinned : bool(body.pinned);
        // Dynamic bodies write their place back to their nodes after a step, in tree order.
        const bool writesBack = f.node && isDynamic && !pinned;
        if (writesBack) dynamic.push_back({f.node, &impl});
        const bool here = impl.world == &w && impl.body;
        alreadyHere += impl.world == &w;
        // Where a body's node stands is known when neither it nor an ancestor moved, or (just listed)
        // when its place is still the one worked out, or when a scroll alone moved it.
        bool placeKnown = false;
        if (f.node && here && impl.placeValid) {
            if (relisted)
                placeKnown = samePlacement(placementOf(*f.node), placeNow(w, impl));
            else if (!movedNow(f))
                placeKnown = true;
            else if (scroll && !movedByItself(f))
                placeKnown = true; // (where it stands in the simulation, the origin moved with it)
        }
        if (placeKnown) {
            const bool still = !isDynamic && !impl.appliedDynamic && !impl.following;
            const bool dynamicStill = isDynamic && impl.appliedDynamic && !pinned;
            if ((still || dynamicStill) && impl.appliedValid) {
                // (requests made of a body in the simulation go to it at once: none is pending)
                if (!known) applySettings(impl, body);
                if (still || !impl.body->IsAwake()) {
                    precise = precise || impl.appliedPrecise;
                    f.still = true;
                    f.asleep = !still;
                    f.writesBack = writesBack;
                    f.precise = impl.appliedPrecise;
                    continue;
                }
            }
            found.push_back(f);
            continue;
        }
        found.push_back(f);
        if (!here) continue; // (placed as it enters the simulation, below)
        const Placement before = placeNow(w, impl);
        setPlace(w, impl, f.node ? placementOf(*f.node) : Placement{});
        impl.placeValid = f.node != nullptr;
        impl.movedInStep = w.step;
        const CGVector by{impl.place.position.x - before.position.x,
                          impl.place.position.y - before.position.y};
        if (moved++ == 0) shift = by;
        constexpr double kSame = 1e-6; // points and radians: far below what the simulation resolves
        together = together && finitePlacement(impl.place) && std::abs(by.dx - shift.dx) <= kSame &&
                   std::abs(by.dy - shift.dy) <= kSame &&
                   std::abs(impl.place.angle - before.angle) <= kSame && impl.place.scaleX == before.scaleX &&
                   impl.place.scaleY == before.scaleY;
    }
    together = together && moved > 0 && moved == alreadyHere && (shift.dx != 0 || shift.dy != 0);
    if (together) w.origin = {w.origin.x + shift.dx, w.origin.y + shift.dy};

    // 2. Bodies that left the tree (or were replaced on a live node) leave the simulation.
    if (alreadyHere != w.bodies.size()) {
        for (const auto& f : listed)
            f.impl->seenInStep = w.step; // (those passed over above too)
        w.gone.clear();
        for (auto* impl : w.bodies)
            if (impl->seenInStep != w.step) w.gone.push_back(impl);
        if (!w.suspended.empty())
            dropSuspended(w, true,
                          [&](const SKPhysicsBodyImpl* impl) { return impl && impl->seenInStep != w.step; });
        for (auto* impl : w.gone)
            impl->detach(true);
    }

    // 3. New bodies enter; the others take their settings and, when not dynamic, their node's place.
    // A body is written to the simulation only when its node (or an ancestor) moved. Making many bodies
    // takes long (a large level's first step): past half the time budget, the rest wait for the next
    // steps, and the simulation does not step until they are all in.
    auto& followers = w.followers;
    followers.clear();
    const auto making = std::chrono::steady_clock::now();
    size_t made = 0;
    w.waiting = false;
    for (const auto& f : found) {
        SKPhysicsBody& body = *f.body;
        auto& impl = *f.impl;
        if (impl.world && impl.world != &w) impl.detach(true);
        if (!impl.body) {
            if (!w.waiting && stepTimeBudget > 0 && made >= kBodiesMadeAtLeast && made % 64 == 0)
                w.waiting = std::chrono::duration<double>(std::chrono::steady_clock::now() - making).count() >
                            stepTimeBudget / 2;
            if (w.waiting) continue;
            ++made;
            setPlace(w, impl, f.node ? placementOf(*f.node) : Placement{});
            impl.placeValid = f.node != nullptr;
            impl.movedInStep = w.step;
        }
        const bool unchanged = impl.body && (together || impl.movedInStep != w.step);
        if (impl.body) precise = precise || body.usesPreciseCollisionDetection;
        const Placement place = placeNow(w, impl);
        if (!unchanged && !finitePlacement(place)) {
            impl.placeValid = false;
            continue;
        }
        const b2Vec2 target = w.toSimulation(place.position);
        const float angle = static_cast<float>(place.angle);
        if (!impl.body) {
            b2BodyDef def;
            def.type = body.isDynamic ? b2_dynamicBody : b2_staticBody;
            def.position = target;
            def.angle = angle;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&impl);
            impl.body = w.world->CreateBody(&def);
            ++w.stillChanges;
            impl.world = &w;
            impl.following = false;
            w.bodies.add(impl);
            buildFixtures(impl, body, place.scaleX, place.scaleY);
            applySettings(impl, body);
            applyPending(impl);
            if (f.node) {
                impl.writtenPosition = f.node->position;
                impl.writtenRotation = f.node->zRotation;
                impl.rotationOffset = place.angle - f.node->zRotation;
            }
            impl.placedPosition = impl.body->GetPosition();
            impl.placedAngle = impl.body->GetAngle();
            precise = precise || body.usesPreciseCollisionDetection;
            continue;
        }
        if (!unchanged && (std::abs(place.scaleX - impl.builtScaleX) > 1e-9 ||
                           std::abs(place.scaleY - impl.builtScaleY) > 1e-9))
            buildFixtures(impl, body, place.scaleX, place.scaleY);
        applySettings(impl, body);
        applyPending(impl);
        if (!f.node) continue;
        if (body.isDynamic && !body.pinned) {
            // Moved by code or an action since the last step: the body goes where its node is.
            if (!(f.node->position == impl.writtenPosition) || f.node->zRotation != impl.writtenRotation) {
                impl.body->SetTransform(target, angle);
                impl.body->SetAwake(true);
                impl.writtenPosition = f.node->position;
                impl.writtenRotation = f.node->zRotation;
                impl.rotationOffset = place.angle - f.node->zRotation;
                impl.placedPosition = impl.body->GetPosition();
                impl.placedAngle = impl.body->GetAngle();
            }
        } else if (body.isDynamic) {
            followers.push_back({&impl, target, angle}); // pinned
        } else {
            // A body where its node is, not moving: nothing to do. One that is static in the simulation
            // turns kinematic the first time its node moves.
            b2Body* b = impl.body;
            const b2Vec2 to = unchanged ? b->GetPosition() : target;
            const float turn = unchanged ? b->GetAngle() : angle;
            if (b->GetPosition() == to && b->GetAngle() == turn &&
                b->GetLinearVelocity().LengthSquared() == 0 && b->GetAngularVelocity() == 0)
                continue;
            if (b->GetType() == b2_staticBody) w.startFollowing(impl);
            followers.push_back({&impl, to, turn});
        }
    }

    // Joints whose bodies are both in this world.
    bool jointsMade = false;
    for (auto& joint : w.joints) {
        if (joint->joint_ || !joint->bodyA || !joint->bodyB) continue;
        auto* a = joint->bodyA->impl_.get();
        auto* b = joint->bodyB->impl_.get();
        if (a->world != &w || b->world != &w || !a->body || !b->body || a == b) continue;
        b2RevoluteJointDef def;
        def.Initialize(a->body, b->body, w.toSimulation(joint->anchor));
        def.enableLimit = joint->shouldEnableLimits;
        def.lowerAngle = static_cast<float>(std::min(joint->lowerAngleLimit, joint->upperAngleLimit));
        def.upperAngle = static_cast<float>(std::max(joint->lowerAngleLimit, joint->upperAngleLimit));
        def.enableMotor = joint->rotationSpeed != 0 || joint->frictionTorque > 0;
        def.motorSpeed = static_cast<float>(joint->rotationSpeed);
        def.maxMotorTorque = static_cast<float>(
            joint->rotationSpeed != 0 ? 1e6 : joint->frictionTorque / (kPointsPerUnit * kPointsPerUnit));
        def.userData.pointer = reinterpret_cast<uintptr_t>(joint.get());
        joint->joint_ = w.world->CreateJoint(&def);
        joint->world_ = &w;
        jointsMade = true;
    }

    // Bodies are checked where they stand after each step (fast small bodies may pass through thin
    // ones) unless a body asks for precise collision detection.
    w.world->SetContinuousPhysics(precise);

    // 4. Step.
    const double simulated = std::min(std::max(0.0, dt), kStep * kMaxSteps);
    const int steps =
        simulated > 0 && !w.waiting ? std::max(1, static_cast<int>(std::ceil(simulated / kStep - 1e-9))) : 0;
    const double h = steps > 0 ? simulated / steps : 0;
    for (auto& f : followers) {
        b2Body* body = f.impl->body;
        if (f.impl->owner->pinned && f.impl->owner->isDynamic) continue;
        const b2Vec2 delta = f.target - body->GetPosition();
        const float turn = f.angle - body->GetAngle();
        if (delta.x == 0 && delta.y == 0 && turn == 0) {
            if (body->GetLinearVelocity().LengthSquared() > 0 || body->GetAngularVelocity() != 0) {
                body->SetLinearVelocity(b2Vec2_zero);
                body->SetAngularVelocity(0);
            }
            continue;
        }
        ++w.stillChanges;
        if (steps == 0) {
            body->SetTransform(f.target, f.angle);
            continue;
        }
        body->SetLinearVelocity(static_cast<float>(1.0 / simulated) * delta);
        body->SetAngularVelocity(static_cast<float>(turn / simulated));
    }
    // With every body asleep or still, nothing moved and no contact to filter again, a step would
    // change nothing: the simulation is left alone (the bodies that are not dynamic and did not move
    // are the ones found in the tree before this).
    bool resting = followers.empty() && w.suspended.empty() && !w.filtersChanged && !jointsMade;
    for (size_t i = 0; resting && i < found.size(); ++i) {
        const b2Body* b = found[i].impl->body;
        resting = !b || b->GetType() == b2_staticBody || !b->IsAwake();
    }
    const bool stepped = steps > 0 && !resting;
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < steps && !resting; ++i) {
        if (i > 0 && stepTimeBudget > 0) {
            // Another step as long as the ones so far would end past the budget: the rest is lost.
            const double spent =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            if (spent + spent / i > stepTimeBudget) break;
        }
        for (auto& f : followers) {
            if (!(f.impl->owner->pinned && f.impl->owner->isDynamic)) continue;
            f.impl->body->SetLinearVelocity(b2Vec2_zero);
        }
        w.oneSided.clear();
        w.world->Step(static_cast<float>(h), kVelocityIterations, kPositionIterations);
        // The first step found again the contacts of bodies turned kinematic: the others ended.
        if (!w.suspended.empty()) w.endSuspended();
        solveOneSided(w);
        w.oneSided.clear();
        for (auto& f : followers) {
            if (!(f.impl->owner->pinned && f.impl->owner->isDynamic)) continue;
            f.impl->body->SetTransform(f.target, f.impl->body->GetAngle());
            f.impl->body->SetLinearVelocity(b2Vec2_zero);
        }
    }
    if (steps == 0) w.world->ClearForces(); // each step clears them (a body pushed is awake)
    // Bodies made or moved in a frame that simulated no time wait in the broad phase's buffer of moved
    // shapes, which every body destroyed before the next step searches through: taking a scene of many
    // bodies down would cost the square of their number. Pairing them now empties it, as the next step
    // would first do (the pairs touch, and are reported, only in a step).
    if (steps == 0 || resting) const_cast<b2ContactManager&>(w.world->GetContactManager()).FindNewContacts();

    // 5. Followers land exactly on their nodes; dynamic bodies write back.
    for (auto& f : followers) {
        b2Body* body = f.impl->body;
        if (f.impl->owner->pinned && f.impl->owner->isDynamic) {
            if (auto node = f.impl->node.lock(); node && node->parent()) {
                node->zRotation = body->GetAngle() - f.impl->rotationOffset;
                f.impl->writtenRotation = node->zRotation;
                w.noteWritten(*f.impl, *node);
            }
            continue;
        }
        if (!(body->GetPosition() == f.target) || body->GetAngle() != f.angle)
            body->SetTransform(f.target, f.angle);
        if (body->GetLinearVelocity().LengthSquared() > 0 || body->GetAngularVelocity() != 0) {
            body->SetLinearVelocity(b2Vec2_zero);
            body->SetAngularVelocity(0);
        }
    }
    for (size_t i = 0; stepped && i < dynamic.size(); ++i) { // (without a step, none of them moved)
        SKNode* node = dynamic[i].first;
        auto& impl = *dynamic[i].second;
        if (!impl.body || impl.world != &w || !impl.owner->isDynamic || impl.owner->pinned) continue;
        SKNode* parent = node->parent();
        if (!parent) continue;
        if (impl.body->GetPosition() == impl.placedPosition && impl.body->GetAngle() == impl.placedAngle)
            continue;
        impl.placedPosition = impl.body->GetPosition();
        impl.placedAngle = impl.body->GetAngle();
        const CGPoint scenePoint = w.toScene(impl.body->GetPosition());
        node->position = parent->transformToRoot().inverted().apply(scenePoint);
        node->zRotation = impl.body->GetAngle() - impl.rotationOffset;
        impl.writtenPosition = node->position;
        impl.writtenRotation = node->zRotation;
        w.noteWritten(impl, *node);
        setPlace(w, impl, placementOf(*node));
    }
    w.clearPendingBegins();
    w.listMoving(scene, stepped);
    w.stepped = stepped;
    w.linkMovesSeen = bodyNodeMoves();
}

void SKPhysicsWorldImpl::noteWritten(const SKPhysicsBodyImpl& body, const SKNode& node) {
    const auto link = static_cast<size_t>(body.link);
    if (body.link < 0 || link >= links.size() || links[link].node != &node) {
        linksUnknown = true; // (where the node stands is not taken in: the next step looks at every link)
        return;
    }
    auto& l = links[link];
    l.position = node.position;
    l.zRotation = node.zRotation;
    l.writtenInStep = step;
    if (static_cast<size_t>(l.end) > link + 1) writtenAbove.push_back(static_cast<uint32_t>(link));
}

void SKPhysicsWorldImpl::noteMoving(SKPhysicsBodyImpl& body) {
    asked = true;
    moving.add(body);
}

void SKPhysicsWorldImpl::listMoving(const SKScene& scene, bool stepped) {
    moving.clear();
    movingScene = &scene;
    movingVersion = scene.bodiesVersion();
    movingRequests = motionRequestsOutsideWorlds();
    movingUnknown = false;
    // Dynamic bodies awake: those the step went through (the others were asleep and stood still), and
    // those a step could have woken.
    for (const auto& f : found) {
        auto& impl = *f.impl;
        if (!f.body->isDynamic) continue;
        if (!impl.body || impl.world != this)
            movingUnknown = true; // not in the simulation (a place it cannot take): only its velocity tells
        else if (impl.body->IsAwake())
            moving.add(impl);
    }
    for (size_t i = 0; stepped && i < dynamic.size(); ++i) {
        auto& impl = *dynamic[i].second;
        if (impl.body && impl.world == this && impl.body->IsAwake()) moving.add(impl);
    }
}

std::optional<bool> SKPhysicsWorld::bodiesMoving(const SKScene& scene) const {
    const auto& w = *impl_;
    if (w.waiting && w.listedScene == &scene) return true; // (frames must come to make them)
    if (w.movingScene != &scene || w.movingVersion != scene.bodiesVersion() || w.movingUnknown ||
        w.movingRequests != motionRequestsOutsideWorlds())
        return std::nullopt;
    for (const auto* impl : w.moving) {
        const SKPhysicsBody& body = *impl->owner;
        if (!body.isDynamic || body.isResting()) continue;
        const CGVector v = body.velocity();
        if (v.dx == 0 && v.dy == 0 && body.angularVelocity() == 0) continue;
        if (&body == scene.physicsBody.get() && !scene.isPaused) return true;
        const auto node = impl->node.lock();
        for (const SKNode* n = node.get(); n && !n->isPaused; n = n->parent())
            if (n == &scene) return true;
    }
    return false;
}

bool SKPhysicsWorld::movingBodies(const SKScene& scene, std::vector<SKPhysicsBody*>& bodies) const {
    bodies.clear();
    const auto& w = *impl_;
    if (w.waiting || w.movingScene != &scene || w.movingVersion != scene.bodiesVersion() || w.movingUnknown ||
        w.movingRequests != motionRequestsOutsideWorlds())
        return false;
    bodies.reserve(w.moving.size());
    for (const auto* impl : w.moving)
        if (impl->owner) bodies.push_back(impl->owner);
    return true;
}

std::optional<CGFloat> SKPhysicsWorld::lowestStillBodyBelow(CGFloat y, const SKNode* except) const {
    auto& w = *impl_;
    if (!w.world || !std::isfinite(y)) return std::nullopt;
    constexpr double kFar = 1e30; // (units: far past any place a body can take, well within a float)
    const double units = std::min((y - w.origin.y) / kPointsPerUnit, kFar);
    if (units < -kFar) return std::nullopt;
    const auto below = static_cast<float>(units);
    const auto answer = [&w](const std::optional<float>& lowest) -> std::optional<CGFloat> {
        if (!lowest) return std::nullopt;
        return *lowest * kPointsPerUnit + w.origin.y;
    };
    if (const auto& kept = w.lowestStill;
        kept && kept->changes == w.stillChanges && kept->below == below && kept->except == except)
        return answer(kept->lowest);
    // Every shape whose box reaches below y, wherever it lies across (the simulation's boxes are a little
    // larger than the shapes: each shape's own lowest point is held against y again).
    class Lowest : public b2QueryCallback {
    public:
        Lowest(float below, const SKNode* except) : below_(below), except_(except) {}
        bool ReportFixture(b2Fixture* fixture) override {
            const SKPhysicsBodyImpl* impl = implOf(fixture);
            if (!impl || !impl->owner || fixture->GetBody()->GetType() == b2_dynamicBody) return true;
            // (from the shape itself: a polygon's box takes in the skin the simulation keeps around it)
            const float bottom = bottomOf(*fixture->GetShape(), fixture->GetBody()->GetTransform());
            if (bottom < below_ && (!lowest || bottom < *lowest) && counts(*impl)) lowest = bottom;
            return true;
        }
        std::optional<float> lowest;

    private:
        static float bottomOf(const b2Shape& shape, const b2Transform& at) {
            switch (shape.GetType()) {
            case b2Shape::e_circle: {
                const auto& circle = static_cast<const b2CircleShape&>(shape);
                return b2Mul(at, circle.m_p).y - circle.m_radius;
            }
            case b2Shape::e_polygon: {
                const auto& polygon = static_cast<const b2PolygonShape&>(shape);
                float bottom = b2Mul(at, polygon.m_vertices[0]).y;
                for (int32 i = 1; i < polygon.m_count; ++i)
                    bottom = std::min(bottom, b2Mul(at, polygon.m_vertices[i]).y);
                return bottom;
            }
            case b2Shape::e_edge: {
                const auto& edge = static_cast<const b2EdgeShape&>(shape);
                return std::min(b2Mul(at, edge.m_vertex1).y, b2Mul(at, edge.m_vertex2).y);
            }
            default: {
                b2AABB box;
                shape.ComputeAABB(&box, at, 0);
                return box.lowerBound.y;
            }
            }
        }
        bool counts(const SKPhysicsBodyImpl& impl) const {
            if (!except_) return true;
            const auto node = impl.node.lock();
            for (const SKNode* n = node.get(); n; n = n->parent())
                if (n == except_) return false;
            return true;
        }
        float below_;
        const SKNode* except_;
    };
    Lowest query(below, except);
    b2AABB box;
    box.lowerBound = b2Vec2(static_cast<float>(-kFar), static_cast<float>(-kFar));
    box.upperBound = b2Vec2(static_cast<float>(kFar), below);
    w.world->QueryAABB(&query, box);
    w.lowestStill = SKPhysicsWorldImpl::LowestStill{w.stillChanges, below, except, query.lowest};
    return answer(query.lowest);
}

void SKPhysicsWorld::deliverContacts(SKScene&) {
    auto& w = *impl_;
    // Taken out first: callbacks may replace bodies, change the tree or start more contacts. The taken
    // list trades places with a kept one, so neither is allocated again every frame (a delivery
    // started from a callback uses a list of its own).
    std::vector<PendingContact> own;
    const bool nested = w.deliveringNow;
    auto& batch = nested ? own : w.delivering;
    batch.swap(w.pending);
    w.clearPendingBegins();
    w.deliveringNow = true;
    struct Done {
        SKPhysicsWorldImpl& w;
        std::vector<PendingContact>& batch;
        bool nested;
        ~Done() {
            batch.clear();
            if (!nested) w.deliveringNow = false;
        }
    } done{w, batch, nested};
    for (const auto& p : batch) {
        if (!contactDelegate) break;
        if (p.begin)
            contactDelegate->didBegin(p.contact);
        else
            contactDelegate->didEnd(p.contact);
    }
}

// --- joints

std::shared_ptr<SKPhysicsJointPin> SKPhysicsJointPin::joint(std::shared_ptr<SKPhysicsBody> bodyA,
                                                            std::shared_ptr<SKPhysicsBody> bodyB,
                                                            CGPoint anchor) {
    auto j = std::make_shared<SKPhysicsJointPin>();
    j->bodyA = std::move(bodyA);
    j->bodyB = std::move(bodyB);
    j->anchor = anchor;
    return j;
}

CGFloat SKPhysicsJointPin::angle() const {
    return joint_ ? static_cast<b2RevoluteJoint*>(static_cast<b2Joint*>(joint_))->GetJointAngle() : 0.0;
}

} // namespace platform
