// The enemy node attacking and dying: projectile names and the one-at-a-time rule, bodies, masks and
// impulses of projectiles, the death timeline, a dead enemy staying dead, and bodies replaced while
// contacts are being delivered.

#include "enemy_support.h"

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "platform/scene/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace enemytest;

namespace {

// Baseline projectile used by most tests. It has one circle of radius 5, z position 4, two object
// classes, and one velocity range of 0...1000 with impulse {10,4}. Tests copy it and change single
// fields.
ProjectileProperties rock(const std::string& image = "Rock") {
    ProjectileProperties p;
    p.image = image;
    PhysicsProperty physics;
    physics.radiuses =
        std::vector<RadiusPhysics>{RadiusPhysics::make(5, "{3,3}", std::nullopt, std::nullopt)};
    p.physics = physics;
    p.zPosition = 4;
    p.objectClassType = "barrier,coin";
    VelocityRangeProperties range;
    range.range = "0...1000";
    range.velocity = "{10, 4}";
    p.velocityRanges = std::vector<VelocityRangeProperties>{range};
    return p;
}

// Takes the chaser record and replaces only its projectile list.
Character thrower(std::vector<ProjectileProperties> projectiles) {
    Character c = chaser();
    c.projectiles = std::move(projectiles);
    return c;
}

// Collects child names that start with PROJECTILE_, in child order. rfind at position 0 acts as a
// prefix test.
std::vector<std::string> projectileNames(const platform::SKNode& parent) {
    std::vector<std::string> names;
    for (const auto& child : parent.children())
        if (child->name.rfind("PROJECTILE_", 0) == 0) names.push_back(child->name);
    return names;
}

} // namespace

// --- projectiles

TEST(EnemyAttack, ProjectileNamesOneOfANameAtATime) {
    // Projectile names are PROJECTILE_Bat_ followed by an index. A name already in the scene is
    // not fired again.
    Resources resources;
    resources.atlas("Rock", 2, 10, 10);
    Stage level(resources, thrower({rock(), rock()}));
    auto& enemy = *level.enemy;
    level.targetAt(300);

    // One call fires every listed projectile whose name is free: here both, as indexes 0 and 1.
    enemy.sendProjectile();
    EXPECT_EQ(projectileNames(*level.scene),
              (std::vector<std::string>{"PROJECTILE_Bat_0", "PROJECTILE_Bat_1"}));

    // Both still there: nothing is fired.
    enemy.sendProjectile();
    EXPECT_EQ(projectileNames(*level.scene).size(), 2u);

    // Only the second left: index 0 is fired again, the second (now index 1) is skipped.
    level.scene->childNode("PROJECTILE_Bat_0")->removeFromParent();
    enemy.sendProjectile();
    auto names = projectileNames(*level.scene);
    // The re-fired node is added after the surviving one, so child order no longer follows the
    // index; sorting makes the comparison order-free.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PROJECTILE_Bat_0", "PROJECTILE_Bat_1"}));

    // Only the first left: the first is skipped and the second takes index 0, which exists.
    level.scene->childNode("PROJECTILE_Bat_1")->removeFromParent();
    enemy.sendProjectile();
    EXPECT_EQ(projectileNames(*level.scene), (std::vector<std::string>{"PROJECTILE_Bat_0"}));
}

// Checks the node a projectile becomes: where it is added, its sprite settings, its physics body,
// its frame animation, and what firing does to the thrower's own contact mask.
TEST(EnemyAttack, ProjectileNodeBodyAndMasks) {
    Resources resources;
    resources.atlas("Rock", 3, 10, 10);
    CollisionDetection masks;
    masks.category = "enemyTouch";
    masks.contact = "humanPlayer,projectileThrown,floor";
    masks.collision = "floor";
    Stage level(resources, thrower({rock()}));
    auto& enemy = *level.enemy;
    enemy.collisionMasks = masks;
    level.targetAt(500);
    level.frame(); // idle body with the configured masks
    // 0x821 is the idle body's contact mask built from the three configured names. After a shot,
    // only its 0x800 part remains on the thrower.
    ASSERT_EQ(enemy.physicsBody->contactTestBitMask, 0x821u);

    enemy.sendProjectile();
    auto projectile =
        std::dynamic_pointer_cast<SKSpriteNode2dBase>(level.scene->childNode("PROJECTILE_Bat_0"));
    ASSERT_NE(projectile, nullptr);
    // Projectiles are added as siblings of the enemy, not as its children, so they move
    // independently of it.
    EXPECT_EQ(projectile->parent(), enemy.parent());
    EXPECT_EQ(projectile->position, (CGPoint{500, 290}));
    EXPECT_EQ(projectile->size, (CGSize{10, 10})) << "no size: the first frame's";
    EXPECT_EQ(projectile->zPosition, 4);
    EXPECT_EQ(projectile->anchorPoint, (CGPoint{0.5, 0.5}));
    // One hit per projectile.
    EXPECT_EQ(projectile->allowedTimesToHit, 1);
    EXPECT_EQ(projectile->objectClassType,
              (std::vector<objectClassType>{objectClassType::barrier, objectClassType::coin}));
    ASSERT_NE(projectile->physicsBody, nullptr);
    const auto& body = *projectile->physicsBody;
    EXPECT_EQ(body.categoryBitMask, 0x800u);
    EXPECT_EQ(body.collisionBitMask, 0x20u);
    // Projectiles are dynamic, fall with gravity and may rotate; their collision mask holds only
    // the 0x20 bit.
    EXPECT_EQ(body.contactTestBitMask, 0x20020u);
    EXPECT_TRUE(body.isDynamic);
    EXPECT_TRUE(body.affectedByGravity);
    EXPECT_TRUE(body.allowsRotation);
    ASSERT_EQ(body.shapes().size(), 1u);
    EXPECT_EQ(body.shapes()[0].kind, platform::SKPhysicsShape::Kind::circle);
    EXPECT_EQ(body.shapes()[0].center, (CGPoint{0, 0})) << "a circle's centre is not used";
    EXPECT_NE(projectile->action("PROJECTILE_Bat_0"), nullptr) << "its frames play once";
    // The thrower keeps only its projectile bit of its contact mask.
    EXPECT_EQ(enemy.physicsBody->contactTestBitMask, 0x800u);

    // The frames play once and the last one stays.
    level.run(0.5);
    // The frame action removes itself once it has played, after the atlas's three frames have run.
    EXPECT_EQ(projectile->action("PROJECTILE_Bat_0"), nullptr);
    // The projectile keeps showing the atlas's final texture.
    EXPECT_EQ(projectile->texture, level.scene->retrieveTextureList("Rock").back());
}

// Edge coordinates of -9999 as a start and 9999 as an end are replaced by half the enemy's size on
// that axis. The expectations show (-9999,0)→(-30,0) and (9999,9999)→(30,20).
TEST(EnemyAttack, ProjectileShapesWithEdgeMarkers) {
    Resources resources;
    ProjectileProperties p = rock();
    PhysicsProperty physics;
    physics.edges =
        std::vector<EdgePhysics>{EdgePhysics::make("{-9999,0}", "{9999,0}", std::nullopt, std::nullopt),
                                 EdgePhysics::make("{0,-9999}", "{9999,9999}", std::nullopt, std::nullopt),
                                 EdgePhysics::make("{9999,0}", "{-9999,5}", std::nullopt, std::nullopt)};
    physics.rectangles =
        std::vector<RectanglePhysics>{RectanglePhysics::make("{4,2}", "{1,1}", std::nullopt, std::nullopt)};
    // An empty polygon list adds no shape, so the four shapes are one rectangle plus the three
    // edges.
    physics.polygons = std::vector<PolyPhysics>{};
    p.physics = physics;
    Stage level(resources, thrower({p}));
    level.targetAt(300);
    level.enemy->sendProjectile();
    auto projectile = level.scene->childNode("PROJECTILE_Bat_0");
    ASSERT_NE(projectile->physicsBody, nullptr);
    const auto& shapes = projectile->physicsBody->shapes();
    ASSERT_EQ(shapes.size(), 4u);
    // The rectangle comes before the edges.
    EXPECT_EQ(shapes[0].kind, platform::SKPhysicsShape::Kind::polygon);
    using Kind = platform::SKPhysicsShape::Kind;
    ASSERT_EQ(shapes[1].kind, Kind::edge);
    EXPECT_EQ(shapes[1].points, (std::vector<CGPoint>{{-30, 0}, {30, 0}})) << "the enemy is 60 wide";
    EXPECT_EQ(shapes[2].points, (std::vector<CGPoint>{{0, -20}, {30, 20}}));
    // Only a start of -9999 and an end of 9999 are markers.
    EXPECT_EQ(shapes[3].points, (std::vector<CGPoint>{{9999, 0}, {-9999, 5}}));
}

// Uses a plain image instead of an atlas; with physics reset the body outline comes from the
// image. The body still gets the projectile masks.
TEST(EnemyAttack, ProjectileWithoutShapesTakesItsImageOutline) {
    Resources resources;
    resources.image_("Rock", 12, 12);
    ProjectileProperties p = rock();
    p.physics.reset();
    Stage level(resources, thrower({p}));
    level.targetAt(300);
    level.enemy->sendProjectile();
    auto projectile = level.scene->childNode("PROJECTILE_Bat_0");
    ASSERT_NE(projectile->physicsBody, nullptr);
    EXPECT_FALSE(projectile->physicsBody->shapes().empty());
    EXPECT_EQ(projectile->physicsBody->categoryBitMask, 0x800u);
    EXPECT_EQ(projectile->physicsBody->contactTestBitMask, 0x20020u);
}

// Every range is inclusive at both ends, and the last range containing the distance gives the
// impulse. For 80 and 100, both ranges match and b wins. For 20, only a matches. For 400, nothing
// matches and the impulse is zero.
TEST(EnemyAttack, ImpulseFromTheLastMatchingRange) {
    ProjectileProperties p;
    VelocityRangeProperties a, b;
    a.range = "0...100";
    a.velocity = "{5,0}";
    b.range = "50...300";
    b.velocity = "{9,2}";
    p.velocityRanges = std::vector<VelocityRangeProperties>{a, b};
    EXPECT_EQ(projectileImpulse(p, 80), (CGVector{9, 2}));
    EXPECT_EQ(projectileImpulse(p, 20), (CGVector{5, 0}));
    EXPECT_EQ(projectileImpulse(p, 100), (CGVector{9, 2}));
    EXPECT_EQ(projectileImpulse(p, 300), (CGVector{9, 2}));
    EXPECT_EQ(projectileImpulse(p, 400), (CGVector{0, 0}));

    VelocityRangeProperties open, silent;
    open.velocity = "{1,1}"; // no range: 0...10000
    silent.range = "0...50"; // no velocity: (0, 0)
    p.velocityRanges = std::vector<VelocityRangeProperties>{open};
    EXPECT_EQ(projectileImpulse(p, 10000), (CGVector{1, 1}));
    EXPECT_EQ(projectileImpulse(p, 10001), (CGVector{0, 0}));
    p.velocityRanges = std::vector<VelocityRangeProperties>{open, silent};
    // silent is the last match for 20, and its missing velocity gives zero. The lookup does not
    // fall back to open's {1,1}.
    EXPECT_EQ(projectileImpulse(p, 20), (CGVector{0, 0}));
    // With no ranges at all, the impulse is zero.
    p.velocityRanges.reset();
    EXPECT_EQ(projectileImpulse(p, 20), (CGVector{0, 0}));
}

// The x impulse is negated when the target lies on the side opposite to the enemy's facing. A
// left-facing enemy with the target at +300 throws backwards in x; y is never flipped.
TEST(EnemyAttack, ImpulseDirectionByFacingAndTargetSide) {
    Resources resources;
    struct Case {
        pathDirection direction;
        CGFloat dx;
        bool negated;
    };
    for (const Case& c : std::vector<Case>{{pathDirection::left, 300, true},
                                           {pathDirection::left, -300, false},
                                           {pathDirection::right, 300, false},
                                           {pathDirection::right, -300, true}}) {
        ProjectileProperties p = rock();
        VelocityRangeProperties range;
        range.velocity = "{0.3, 0.2}"; // about (86, 57) points per second for this mass
        p.velocityRanges = std::vector<VelocityRangeProperties>{range};
        Stage level(resources, thrower({p}));
        // Zero gravity leaves the vertical velocity equal to the impulse divided by the mass,
        // after one frame.
        level.scene->physicsWorld->gravity = {0, 0};
        level.enemy->direction = c.direction;
        level.targetAt(c.dx);
        level.enemy->sendProjectile();
        auto projectile = level.scene->childNode("PROJECTILE_Bat_0");
        level.frame();
        const CGVector v = projectile->physicsBody->velocity();
        // The expected velocity is impulse / mass, so mass is read from the body rather than
        // hard-coded. The tolerance is 1% of that value.
        const CGFloat mass = projectile->physicsBody->mass();
        // One step of damping takes a little off.
        EXPECT_NEAR(v.dx, (c.negated ? -0.3 : 0.3) / mass, 0.01 * 0.3 / mass)
            << toString(c.direction) << " " << c.dx;
        EXPECT_NEAR(v.dy, 0.2 / mass, 0.01 * 0.2 / mass);
    }
}

// A size from the projectile's device entries replaces the 10x10 size of the atlas frame.
TEST(EnemyAttack, ProjectileSizeFromItsDevices) {
    Resources resources;
    resources.atlas("Rock", 1, 10, 10);
    ProjectileProperties p = rock();
    p.devices = std::vector<DeviceProperties>{DeviceProperties::make(
        "defaultDevice", std::nullopt, "{16,8}", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
    Stage level(resources, thrower({p}));
    level.targetAt(300);
    level.enemy->sendProjectile();
    auto projectile =
        std::dynamic_pointer_cast<platform::SKSpriteNode>(level.scene->childNode("PROJECTILE_Bat_0"));
    EXPECT_EQ(projectile->size, (CGSize{16, 8}));
}

// An enemy with no projectiles stays in Attack for 0.1 s without firing. An enemy with no parent
// has nowhere to add a projectile, so sendProjectile adds nothing.
TEST(EnemyAttack, NoProjectilesNoParentNoAttack) {
    Resources resources;
    {
        Stage level(resources, chaser());
        level.targetAt(30);
        level.enemy->executeState = enemyStateType::Attack;
        level.run(0.1);
        EXPECT_TRUE(projectileNames(*level.scene).empty());
    }
    {
        Stage level(resources, thrower({rock()}));
        level.enemy->removeFromParent();
        level.enemy->sendProjectile();
        EXPECT_TRUE(projectileNames(*level.scene).empty());
    }
}

TEST(EnemyAttack, AttackStateFiresAgainOnceTheProjectileIsGone) {
    Resources resources;
    resources.atlas("Rock", 1, 10, 10);
    Stage level(resources, thrower({rock()}));
    level.targetAt(30);
    level.frame(); // Idle -> Move
    level.frame(); // Move -> Attack
    ASSERT_EQ(level.enemy->executeState, enemyStateType::Attack);
    // The first frame in Attack fires one projectile.
    level.frame();
    ASSERT_EQ(projectileNames(*level.scene).size(), 1u);
    auto first = level.scene->childNode("PROJECTILE_Bat_0");
    // While PROJECTILE_Bat_0 is still in the scene, the Attack state keeps the same node and fires
    // nothing new.
    level.run(0.2);
    EXPECT_EQ(level.scene->childNode("PROJECTILE_Bat_0"), first);
    first->removeFromParent();
    // Once it is gone, the next frame fires a fresh node that reuses index 0.
    level.frame();
    auto second = level.scene->childNode("PROJECTILE_Bat_0");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

// --- death

TEST(EnemyDeath, Timeline) {
    // Follows the whole death sequence. Knock-back of 0.5 s and a 0.1 s wait end at 0.6 s.
    // Blinking of 10 x 0.05 s ends at 1.1 s. Three death frames end at 1.4 s, the 0.2 s hop at 1.6
    // s, and the 1 s fall at 2.6 s, when the enemy is removed.
    Resources resources;
    resources.atlas("Bat_Die", 3);
    Character record = chaser();
    AnimationProperty animation;
    WaitPerAnimationFrame waits;
    waits.move = 0.1;
    animation.waitPerAnimationFrame = waits;
    record.animation = animation;
    Stage level(resources, record);
    auto& enemy = *level.enemy;
    auto enemyPtr = level.enemy;
    // The scene's collision flags are set so the test can check below that the sequence clears
    // them at the end.
    level.scene->collisionDirection = pathDirection::left;
    level.scene->damageOccurred = true;
    level.targetAt(120);
    level.frame();
    level.frame();
    ASSERT_EQ(enemy.executeState, enemyStateType::Move);

    // Entering Die replaces the body with a static, gravity-free one in category 0x40 and stops
    // the state animation.
    enemy.executeState = enemyStateType::Die;
    level.frame(); // t = 0: the sequence starts
    EXPECT_NE(enemy.action(enemy.dyingKey()), nullptr);
    EXPECT_EQ(enemy.action(enemy.animationKey()), nullptr);
    const CGPoint start = enemy.position;
    ASSERT_NE(enemy.physicsBody, nullptr);
    EXPECT_EQ(enemy.physicsBody->categoryBitMask, 0x40u);
    EXPECT_EQ(enemy.physicsBody->collisionBitMask, 0x20u);
    EXPECT_EQ(enemy.physicsBody->contactTestBitMask, 0x40u);
    EXPECT_FALSE(enemy.physicsBody->isDynamic);
    EXPECT_FALSE(enemy.physicsBody->affectedByGravity);

    // Knock-back: 30 to the left (damage from the right) over 0.5 s, then a wait of 0.1 s.
    level.run(0.55);
    EXPECT_NEAR(enemy.position.x, start.x - 30, 1e-9);
    // Blinking: 10 x (0.025 down to 0.1, 0.025 back to 1) from 0.6 s to 1.1 s.
    CGFloat minAlpha = 1;
    // Blinking changes alpha every 0.025 s, so alpha is sampled each frame to catch a low point
    // that one long run would skip.
    while (level.clock->now < 1.09) {
        level.frame();
        minAlpha = std::min<CGFloat>(minAlpha, enemy.alpha);
    }
    EXPECT_LT(minAlpha, 0.6);
    // The death animation, 3 frames of 0.1 s, from 1.1 s; then the hop (0.2 s) and the fall (1 s).
    level.run(0.12);
    const auto frames = level.scene->retrieveTextureList("Bat_Die");
    EXPECT_EQ(enemy.alpha, 1);
    EXPECT_EQ(enemy.texture, frames[0]);
    CGFloat top = enemy.position.y;
    // Checked on every frame: a dying enemy's update must not restore its state animation or its
    // state body.
    while (level.clock->now < 2.5) {
        level.frame();
        top = std::max(top, enemy.position.y);
        ASSERT_EQ(enemy.action(enemy.animationKey()), nullptr)
            << "a dying enemy gets no state animation back";
        ASSERT_EQ(enemy.physicsBody->categoryBitMask, 0x40u) << "nor its body";
    }
    EXPECT_EQ(enemy.texture, frames[2]);
    // The hop's peak is sampled frame by frame, so it may miss the exact top by a little.
    EXPECT_NEAR(top, start.y + 80, 1.5);
    EXPECT_EQ(enemy.parent(), level.scene.get());
    level.run(0.2);
    EXPECT_EQ(enemy.parent(), nullptr) << "removed at 2.6 s";
    // The fall ends at y = -1000.
    EXPECT_NEAR(enemy.position.y, -1000, 1e-9);
    // With completeVariable at its default, removal clears both scene flags set at the start.
    EXPECT_EQ(level.scene->collisionDirection, pathDirection::none);
    EXPECT_FALSE(level.scene->damageOccurred);
}

TEST(EnemyDeath, VariantsOfTheSequence) {
    Resources resources;
    {
        // Damage from another side pushes the other way; without the death animation the blinking
        // goes straight into the hop; completeVariable false keeps the scene's flags.
        Stage level(resources, chaser());
        auto& enemy = *level.enemy;
        enemy.damageDirection = pathDirection::left;
        enemy.animateDeath = false;
        enemy.completeVariable = false;
        level.scene->collisionDirection = pathDirection::left;
        level.scene->damageOccurred = true;
        level.targetAt(500);
        enemy.executeState = enemyStateType::Die;
        level.frame();
        const CGPoint start = enemy.position;
        level.run(0.55);
        EXPECT_NEAR(enemy.position.x, start.x + 30, 1e-9);
        // Without the death animation, blinking ends at 1.1 s and the 0.2 s hop ends at 1.3 s,
        // near its peak. Frame stepping explains the wide tolerance.
        level.run(0.55 + 0.2); // 1.3 s: the hop ended at exactly 1.3 s
        EXPECT_NEAR(enemy.position.y, start.y + 80, 20);
        EXPECT_GT(enemy.position.y, start.y + 40);
        // 2.4 s is past the fall's end at 2.3 s, so the enemy is gone. Its scene flags stay set
        // because completeVariable is false.
        level.run(1.1);
        EXPECT_EQ(enemy.parent(), nullptr);
        EXPECT_EQ(level.scene->collisionDirection, pathDirection::left);
        EXPECT_TRUE(level.scene->damageOccurred);
    }
    {
        // A second start during the sequence changes nothing.
        Stage level(resources, chaser());
        auto& enemy = *level.enemy;
        level.targetAt(500);
        enemy.executeState = enemyStateType::Die;
        level.frame();
        auto sequence = enemy.action(enemy.dyingKey());
        level.run(0.3);
        const CGPoint midway = enemy.position;
        // A direct update while Die is running keeps the same dying action and does not move the
        // enemy, so the sequence is not restarted.
        enemy.update();
        EXPECT_EQ(enemy.action(enemy.dyingKey()), sequence);
        EXPECT_EQ(enemy.position, midway);
    }
    {
        // Without a target the enemy does not start dying.
        Stage level(resources, chaser());
        // Without a target, a Die state never starts the dying action.
        level.enemy->target.reset();
        level.enemy->executeState = enemyStateType::Die;
        level.run(0.2);
        EXPECT_EQ(level.enemy->action(level.enemy->dyingKey()), nullptr);
    }
}

// A game that reacts to a contact by changing the enemy's state rebuilds its body while the world
// delivers contacts; the simulation goes on with the new body.
namespace {

// A contact delegate that forces state changes from inside didBeginContact. Setting Idle with the
// target 100 away makes update switch to Move and rebuild the body; the first new body is recorded
// in replaced.
struct StateChangeOnContact : SceneBaseContactDelegate {
    std::weak_ptr<SKSpriteNodeEnemy2dBase> enemy;
    int begins = 0;
    std::shared_ptr<platform::SKPhysicsBody> replaced;
    void didBeginContact(const platform::SKPhysicsContact&) override {
        ++begins;
        auto e = enemy.lock();
        if (!e) return;
        const platform::SKPhysicsBodyPtr before = e->physicsBody;
        e->target->position = {e->position.x + 100, e->position.y}; // near: Idle -> Move
        e->executeState = enemyStateType::Idle;
        e->update();
        if (e->physicsBody != before) replaced = e->physicsBody;
        // And once more: a second replacement in the same delivery.
        e->removeAction(e->animationKey());
        e->update();
    }
    void didEndContact(const platform::SKPhysicsContact&) override {}
};

} // namespace

// The enemy is a 40x40 square in idle, move and attack. Its masks name floor, and the floor edge
// at y = 0 has category 0x20, so landing on it delivers the contacts that trigger the delegate.
TEST(EnemyContacts, BodyReplacedDuringContactDelivery) {
    Resources resources;
    Character record = chaser();
    PhysicsProperty physics;
    physics.polygons = std::vector<PolyPhysics>{PolyPhysics::make(
        "both",
        {Point::make("{-20,-20}"), Point::make("{20,-20}"), Point::make("{20,20}"), Point::make("{-20,20}")},
        "idle,move,attack", std::nullopt)};
    record.physics = physics;
    CollisionDetection masks;
    masks.category = "enemyTouch";
    masks.contact = "floor";
    masks.collision = "floor";
    Stage level(resources, record, {500, 100}, {900, 100});
    level.scene->physicsWorld->gravity = {0, -9.8};
    auto& enemy = *level.enemy;
    enemy.collisionMasks = masks;
    enemy.useGravity = true;
    auto floor = platform::SKNode::node();
    floor->physicsBody = platform::SKPhysicsBody::edgeFrom({-2000, 0}, {2000, 0});
    floor->physicsBody->isDynamic = false;
    floor->physicsBody->categoryBitMask = 0x20;
    level.scene->addChild(floor);
    auto contacts = std::make_shared<StateChangeOnContact>();
    contacts->enemy = level.enemy;
    level.scene->contactDelegate = contacts;

    // Two seconds give the enemy time to fall onto the floor and for at least one contact to
    // begin.
    level.run(2.0);
    EXPECT_GE(contacts->begins, 1);
    ASSERT_NE(contacts->replaced, nullptr);
    // The enemy rests on the floor with its new body, half its 40 points above it (and the
    // simulation's thin skins).
    EXPECT_NEAR(enemy.position.y, 20, 4.0);
    // After the replacements, the enemy's current body has category 0x400.
    EXPECT_EQ(enemy.physicsBody->categoryBitMask, 0x400u);
    // Detaches the delegate before the stage is torn down, so it receives no further contacts.
    level.scene->contactDelegate.reset();
}
