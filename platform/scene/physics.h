#pragma once
// Physics bodies, contacts and the physics world of a scene.

#include "platform/geometry/geometry.h"

#include <memory>

namespace platform {

class SKNode;
class SKScene;

class SKPhysicsBody {
public:
    virtual ~SKPhysicsBody() = default;
    // The node the body belongs to (a non-owning back-pointer).
    SKNode* node = nullptr;
};

struct SKPhysicsContact {
    std::shared_ptr<SKPhysicsBody> bodyA;
    std::shared_ptr<SKPhysicsBody> bodyB;
    CGPoint contactPoint;
    CGVector contactNormal;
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
    virtual ~SKPhysicsWorld() = default;
    CGVector gravity{0, -9.8};
    CGFloat speed = 1;
    // Not owned; the scene often is its own delegate.
    SKPhysicsContactDelegate* contactDelegate = nullptr;

    // The scene's frame loop calls these in turn: one simulation step of dt seconds, then the
    // contacts that began or ended during it, in order.
    void simulate(SKScene& scene, double dt);
    void deliverContacts(SKScene& scene);
};

} // namespace platform
