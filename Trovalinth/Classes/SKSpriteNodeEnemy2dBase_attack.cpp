// The enemy node attacking (its projectiles) and dying (the death sequence).

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "Trovalinth/Classes/SKSpriteNodeEnemy2dBase.h"
#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/scene/actions.h"
#include "platform/scene/physics.h"

#include <cmath>
#include <variant>

namespace trovalinth {

using platform::SKAction;
using platform::SKPhysicsBody;

namespace {

// Launches an enemy's projectiles and plays its death. performAttack makes one sprite per
// configured projectile entry and gives it a body, taken from projectileBodies or traced from its
// image. It then adds the sprite to the enemy's parent and pushes it with the impulse that
// projectileImpulse picks for the distance to the target. performDeath freezes the body and runs a
// single keyed sequence. That sequence knocks the enemy back, blinks it, optionally animates it,
// throws it up and then down off the screen, and finally removes it from its parent.
constexpr uint32_t kFloor = rawValue(collisionTypes::floor);
constexpr uint32_t kNone = rawValue(collisionTypes::none);
constexpr uint32_t kEnemyTouch = rawValue(collisionTypes::enemyTouch);
constexpr uint32_t kProjectileThrown = rawValue(collisionTypes::projectileThrown);
constexpr uint32_t kFloorAboveGround = rawValue(collisionTypes::floorAboveGround);

// The bodies of a projectile's shapes: circles (centred on it), rectangles, then edges, whose -9999
// start and 9999 end coordinates stand for the thrower's half width or height.
SKSpriteNodeSharedBase::BodyList projectileBodies(const ProjectileProperties& projectile,
                                                  CGSize throwerSize) {
    SKSpriteNodeSharedBase::BodyList bodies;
    // Without a physics record the list is empty, and performAttack then falls back to the image
    // outline.
    if (!projectile.physics) return bodies;
    const PhysicsProperty& physics = *projectile.physics;
    if (physics.radiuses)
        for (const auto& circle : *physics.radiuses)
            bodies.push_back(SKPhysicsBody::circleOfRadius(circle.radius));
    if (physics.rectangles)
        for (const auto& rectangle : *physics.rectangles) {
            const CGPoint center = rectangle.center ? toCGPoint(*rectangle.center) : CGPoint{0, 0};
            bodies.push_back(SKPhysicsBody::rectangleOf(toCGSize(rectangle.size), center));
        }
    if (physics.edges)
        for (const auto& edge : *physics.edges) {
            CGPoint start = toCGPoint(edge.startPoint);
            CGPoint end = toCGPoint(edge.endPoint);
            // Only a start of -9999 and an end of 9999 are replaced. With a thrower 60 wide, an
            // edge from x -9999 to 9999 becomes -30 to 30.
            if (start.x == -9999) start.x = throwerSize.width * -0.5;
            if (end.x == 9999) end.x = throwerSize.width * 0.5;
            if (start.y == -9999) start.y = throwerSize.height * -0.5;
            if (end.y == 9999) end.y = throwerSize.height * 0.5;
            bodies.push_back(SKPhysicsBody::edgeFrom(start, end));
        }
    return bodies;
}

} // namespace

CGVector projectileImpulse(const ProjectileProperties& projectile, CGFloat d) {
    CGVector impulse{0, 0};
    if (!projectile.velocityRanges) return impulse;
    for (const auto& entry : *projectile.velocityRanges) {
        // An entry without a range applies from 0 to 10000.
        const auto range = entry.range ? toCGFloatRange(*entry.range) : ClosedRange<CGFloat>{0, 10000};
        // Every matching entry overwrites the impulse, so the last one wins. With 0..100 giving
        // (5, 5) and 50..200 giving (8, 3), a distance of 75 gives (8, 3). If nothing matches, the
        // result is (0, 0).
        if (range.lowerBound <= d && d <= range.upperBound)
            impulse = entry.velocity ? toCGVector(*entry.velocity) : CGVector{0, 0};
    }
    return impulse;
}

void SKSpriteNodeEnemy2dBase::sendProjectile() {
    // Throwing goes through the same path as an attack.
    performAttack();
}

void SKSpriteNodeEnemy2dBase::performAttack() {
    if (!characterProperties || !characterProperties->projectiles) return;
    // Projectiles go into the enemy's parent: an enemy outside the tree throws nothing.
    platform::SKNode* parentNode = parent();
    if (!parentNode) return;

    int64_t index = 0;
    for (const ProjectileProperties& p : *characterProperties->projectiles) {
        const std::string projectileName = "PROJECTILE_" + name + "_" + std::to_string(index);
        // A projectile still in the parent under this name is not thrown again.
        if (parentNode->childNode(projectileName)) continue;

        CGSize projectileSize{0, 0};
        if (p.devices) {
            const DeviceValue value = deviceValue(*p.devices, fieldList::size);
            // A device value that is not a size leaves the projectile 0 by 0.
            if (const auto* s = std::get_if<CGSize>(&value)) projectileSize = *s;
        }
        const auto classes = typeToList<typeList::objectClassType>(p.objectClassType.value_or(""));
        const CGFloat z = p.zPosition.value_or(0);
        const std::string image = p.image.value_or("");

        auto projectile = SKSpriteNode2dBase::withImageNameUnplaced(
            image, projectileName, projectileSize, CGPoint{0.5, 0.5}, z, gameScene, 1, CGPoint{0, 0});
        projectile->objectClassType = classes;
        // The projectile starts 10 points below the enemy's centre. Since both nodes share the
        // same parent, this is in the same coordinates.
        projectile->position = {position.x, position.y - 10};

        const auto bodies = projectileBodies(p, size);
        // Shapes from the record take precedence. Without any, the body is traced from the
        // projectile image's opaque outline.
        if (!bodies.empty())
            projectile->addPhysics(bodies, kProjectileThrown, kFloor, kEnemyTouch | kFloor, true, true, true,
                                   false, false);
        else
            projectile->addPhysics(image, kProjectileThrown, kFloor, kEnemyTouch | kFloor, true, true, true,
                                   false, false);
        // This replaces the contact mask just set: the projectile reports contacts with both floor
        // types instead of the enemy-touch bit.
        if (projectile->physicsBody) projectile->physicsBody->contactTestBitMask = kFloor | kFloorAboveGround;
        // ANDing keeps at most the projectile bit of the enemy's own contact mask and drops every
        // other contact it had.
        if (physicsBody) physicsBody->contactTestBitMask &= kProjectileThrown;

        CGVector impulse = projectileImpulse(p, targetDistance());
        const CGFloat tx = target ? target->position.x : 0;
        const pathDirection side = tx < position.x ? pathDirection::left : pathDirection::right;
        // The configured dx is flipped when the enemy faces away from the target. For example, a
        // target at x 50, an enemy at x 100 and a facing of right give a negated dx. Without a
        // target, the target's x counts as 0.
        if (direction != side) impulse.dx = -impulse.dx;

        const auto frames = gameScene->retrieveTextureList(image);
        // One pass of the image's frames at 0.1 s each, keyed by the projectile's name.
        if (!frames.empty())
            projectile->run(SKAction::sequence({SKAction::animate(frames, 0.1, false, false)}),
                            projectileName);

        parentNode->addChild(projectile);
        // The impulse is applied once, after the projectile is in the parent. The body is dynamic
        // and under gravity, so the simulation carries it from there.
        if (projectile->physicsBody) projectile->physicsBody->applyImpulse(impulse);
        ++index;
    }
}

void SKSpriteNodeEnemy2dBase::performDeath() {
    const std::string key = dyingKey();
    // A death already running is left alone, so repeated hits do not restart it.
    if (action(key)) return;

    const std::string deathText =
        characterProperties && characterProperties->actions && characterProperties->actions->death
            ? *characterProperties->actions->death
            : std::string("Die");
    const std::string atlasName = imageBase + "_" + deathText;

    // Stops the state animation and every other running action before the sequence starts.
    removeAllActions();

    // The body stops moving, interacts with nothing but the floor and is no longer moved by the
    // simulation, so only the actions below place the node.
    if (physicsBody) {
        physicsBody->setVelocity({0, 0});
        physicsBody->categoryBitMask = kNone;
        physicsBody->collisionBitMask = kFloor;
        physicsBody->contactTestBitMask = kNone;
        physicsBody->isDynamic = false;
        physicsBody->affectedByGravity = false;
    }

    const CGFloat startY = position.y;
    std::vector<std::shared_ptr<SKAction>> steps;
    // Knocks the enemy back 30 points over 0.5 s, away from the damage direction: damage to the
    // right moves it left.
    steps.push_back(SKAction::moveBy(damageDirection == pathDirection::right ? -30 : 30, 0, 0.5));
    steps.push_back(SKAction::wait(0.1));
    // Ten blinks of 0.05 s each, 0.5 s in all.
    steps.push_back(SKAction::repeat(
        SKAction::sequence({SKAction::fadeAlpha(0.1, 0.025), SKAction::fadeAlpha(1.0, 0.025)}), 10));
    if (animateDeath) {
        // Without a record the frame time is the empty record's: 0.
        CGFloat timePerFrame = 0;
        if (characterProperties && characterProperties->animation &&
            characterProperties->animation->waitPerAnimationFrame &&
            characterProperties->animation->waitPerAnimationFrame->move)
            timePerFrame = *characterProperties->animation->waitPerAnimationFrame->move;
        steps.push_back(
            SKAction::animate(gameScene->retrieveTextureList(atlasName), timePerFrame, false, false));
    } else {
        // A no-op takes the animation's place when the death is not animated.
        steps.push_back(SKAction::run([] {}));
    }
    // A hop to 80 points above the starting height, then a fall to y -1000, taking 1.2 s together.
    steps.push_back(SKAction::moveToY(startY + 80, 0.2));
    steps.push_back(SKAction::moveToY(-1000, 1.0));
    // The closure holds only a weak reference, so the queued action does not keep the node alive,
    // and it does nothing once the node is gone.
    std::weak_ptr<platform::SKNode> weakSelf = weak_from_this();
    steps.push_back(SKAction::run([weakSelf] {
        auto self = std::static_pointer_cast<SKSpriteNodeEnemy2dBase>(weakSelf.lock());
        if (!self) return;
        // Keep the node alive while it leaves its parent.
        self->removeFromParent();
        // With completeVariable set, the scene's collision direction and damage flag are reset as
        // the enemy leaves.
        if (self->completeVariable && self->gameScene) {
            self->gameScene->collisionDirection = pathDirection::none;
            self->gameScene->damageOccurred = false;
        }
    }));
    run(SKAction::sequence(std::move(steps)), key);
}

} // namespace trovalinth
