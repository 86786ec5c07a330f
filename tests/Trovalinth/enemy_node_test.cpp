// The enemy node: creation, the state machine on a manual clock, facing, chasing within the band,
// the animation watchdog, the update callback, the state animations, bodies and masks, the health bar
// and the sound action.

#include "enemy_support.h"

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "platform/audio/audio.h"
#include "platform/scene/actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace enemytest;
using platform::SKPhysicsShape;

namespace {

// Mask values expected on a body hidden behind its obstacle in HiddenBehindItsObstacle. kFloor is
// also the collision mask of the unhidden body, and kNone reappears in
// ConfiguredMasksAndTheNoneBit.
constexpr uint32_t kNone = 0x40;
constexpr uint32_t kFloor = 0x20;
constexpr uint32_t kFloorAboveGround = 0x20000;

// True when childNode finds a node of that name.
bool hasChild(const platform::SKNode& node, const std::string& name) {
    return node.childNode(name) != nullptr;
}

// Builds a square polygon of side 2 × half, centred on the node, for the given actions text and
// facing. std::to_string writes six decimals, so half 10 gives points such as
// "{-10.000000,-10.000000}", ordered lower left, lower right, upper right, upper left. Twice half
// is the width that widthOfBody measures.
PolyPhysics square(const std::string& action, const std::string& direction, CGFloat half = 10) {
    const std::string h = std::to_string(half), m = std::to_string(-half);
    return PolyPhysics::make(direction,
                             {Point::make("{" + m + "," + m + "}"), Point::make("{" + h + "," + m + "}"),
                              Point::make("{" + h + "," + h + "}"), Point::make("{" + m + "," + h + "}")},
                             action, std::nullopt);
}

} // namespace

// --- creation

TEST(EnemyNode, CreationForms) {
    // Four factories are checked: by image name, by texture, by image name without a position, and
    // by colour.
    Resources resources;
    resources.atlas("Bat_IdleBlinking", 2, 60, 40);
    auto scene = makeScene();

    // The arguments, in order: atlas, name, position, size, anchor, z, scene, allowed hits, health
    // bar offset and gravity. A size of (0, 0) is replaced by the texture's 60 by 40.
    auto byImage = SKSpriteNodeEnemy2dBase::withImageName("Bat_IdleBlinking", "Bat", {10, 20}, {0, 0},
                                                          {0.5, 0}, 3, scene, 3, {1, 2}, true);
    EXPECT_EQ(byImage->size, (CGSize{60, 40}));
    EXPECT_EQ(byImage->texture, scene->retrieveTextureList("Bat_IdleBlinking").front());
    EXPECT_EQ(byImage->position, (CGPoint{10, 20}));
    EXPECT_EQ(byImage->anchorPoint, (CGPoint{0.5, 0}));
    EXPECT_EQ(byImage->zPosition, 3);
    EXPECT_EQ(byImage->name, "Bat");
    EXPECT_TRUE(byImage->isUserInteractionEnabled);
    EXPECT_EQ(byImage->gameScene, scene);
    // In these checks only this form starts hitsRemaining at the allowed count; the other three
    // leave it at 0.
    EXPECT_EQ(byImage->allowedTimesToHit, 3);
    EXPECT_EQ(byImage->hitsRemaining, 3);
    EXPECT_EQ(byImage->offsetHealthBar, (CGPoint{1, 2}));
    EXPECT_TRUE(byImage->useGravity);
    EXPECT_TRUE(hasChild(*byImage, "healthBox"));
    // Own fields.
    EXPECT_TRUE(byImage->animateDeath);
    EXPECT_TRUE(byImage->completeVariable);
    EXPECT_EQ(byImage->executeState, enemyStateType::Idle);
    EXPECT_EQ(byImage->imageBase, "");
    EXPECT_EQ(byImage->timeHit, 0);
    EXPECT_EQ(byImage->target, nullptr);

    auto texture = scene->retrieveTexture("Bat_IdleBlinking");
    // Here the given size (0, 40) is kept, unlike byImage's zero size.
    auto byTexture = SKSpriteNodeEnemy2dBase::withTexture(texture, "T", {5, 5}, {0, 40}, {0.5, 0.5}, 0, scene,
                                                          3, {0, 0}, false);
    EXPECT_EQ(byTexture->size, (CGSize{0, 40}));
    EXPECT_EQ(byTexture->allowedTimesToHit, 3);
    EXPECT_EQ(byTexture->hitsRemaining, 0);

    // There is no position argument, so the node sits at the origin and gets no health bar.
    auto unplaced = SKSpriteNodeEnemy2dBase::withImageNameUnplaced("Bat_IdleBlinking", "U", {30, 30},
                                                                   {0.5, 0.5}, 0, scene, 1, {0, 0}, false);
    EXPECT_EQ(unplaced->position, (CGPoint{0, 0}));
    EXPECT_EQ(unplaced->size, (CGSize{30, 30}));
    EXPECT_EQ(unplaced->hitsRemaining, 0);
    EXPECT_FALSE(hasChild(*unplaced, "healthBox"));

    // withColor takes the size before the position. The size (0, 0) stays and the position is (7,
    // 8). The node has no texture but still gets a health bar.
    auto coloured = SKSpriteNodeEnemy2dBase::withColor(platform::SKColor::redColor(), {0, 0}, {7, 8}, "C",
                                                       {0.5, 0.5}, 0, scene, 2, {0, 0}, false);
    EXPECT_EQ(coloured->texture, nullptr);
    EXPECT_EQ(coloured->size, (CGSize{0, 0}));
    EXPECT_EQ(coloured->position, (CGPoint{7, 8}));
    EXPECT_EQ(coloured->hitsRemaining, 0);
    EXPECT_TRUE(hasChild(*coloured, "healthBox"));
}

TEST(EnemyNode, HealthBarLayouts) {
    Resources resources;
    auto scene = makeScene();
    struct Case {
        int64_t hits;
        CGFloat width;
        std::vector<CGFloat> xs;
    };
    // Bar layout by allowed hits: frame widths of 25, 38 and 50 for 2, 3 and 4 hits. Segments are
    // 8 by 18, spaced 10 apart around 0, with at most four of them, so 5 hits lays out like 4.
    for (const Case& c : std::vector<Case>{
             {2, 25, {-5, 5}}, {3, 38, {-10, 0, 10}}, {4, 50, {-15, -5, 5, 15}}, {5, 50, {-15, -5, 5, 15}}}) {
        auto enemy = SKSpriteNodeEnemy2dBase::withColor(platform::SKColor::redColor(), {60, 40}, {0, 0}, "E",
                                                        {0.5, 0.5}, 4, scene, c.hits, {3, -2}, false);
        auto frame = std::dynamic_pointer_cast<platform::SKSpriteNode>(enemy->childNode("healthBox"));
        ASSERT_NE(frame, nullptr) << c.hits;
        EXPECT_EQ(frame->size, (CGSize{c.width, 25})) << c.hits;
        // The frame sits at the health bar offset (3, -2) raised by half the node's height: 40 / 2
        // = 20, giving (3, 18).
        EXPECT_EQ(frame->position, (CGPoint{3, -2 + 20})) << c.hits;
        // The frame's z is one above the node's 4, and each segment's z is one above the frame's.
        EXPECT_EQ(frame->zPosition, 5);
        ASSERT_EQ(frame->children().size(), c.xs.size()) << c.hits;
        for (size_t k = 0; k < c.xs.size(); ++k) {
            auto segment = std::dynamic_pointer_cast<platform::SKSpriteNode>(frame->children()[k]);
            // Segments are named health1, health2 and so on, in child order.
            EXPECT_EQ(segment->name, "health" + std::to_string(k + 1));
            EXPECT_EQ(segment->position, (CGPoint{c.xs[k], 0}));
            EXPECT_EQ(segment->size, (CGSize{8, 18}));
            EXPECT_EQ(segment->zPosition, 6);
        }
    }
    // Each call adds another bar.
    auto enemy = makeEnemy(scene, {0, 0}, chaser(), 2);
    enemy->displayHealthBox();
    EXPECT_EQ(enemy->nodesMatching("healthBox").size(), 2u);
}

// --- the state machine

TEST(EnemyNode, StateTableNear200Attack50) {
    // As the test's name says, chaser's distances put near at 200 and attack at 50. targetAt
    // places the target that far along x from the enemy, which starts at x 500.
    Resources resources;
    Stage level(resources, chaser());
    auto& enemy = *level.enemy;

    // 120 is inside near but beyond attack, so Idle becomes Move.
    level.targetAt(120);
    level.frame();
    EXPECT_EQ(enemy.executeState, enemyStateType::Move);

    const CGFloat before = enemy.position.x;
    level.frame();
    level.frame(); // a step started in one frame has moved the node by the next
    EXPECT_EQ(enemy.executeState, enemyStateType::Move);
    EXPECT_GT(enemy.position.x, before) << "chases the target";

    // 40 is within attack, so Move becomes Attack.
    level.targetAt(40);
    level.frame();
    EXPECT_EQ(enemy.executeState, enemyStateType::Attack);

    // States move back as well: Attack returns to Move at 120, and Move returns to Idle at 250,
    // beyond near.
    level.targetAt(120);
    level.frame();
    EXPECT_EQ(enemy.executeState, enemyStateType::Move);

    level.targetAt(250);
    level.frame();
    EXPECT_EQ(enemy.executeState, enemyStateType::Idle);
}

// At exactly the attack distance, neither change happens. Move would need the target nearer than
// 50 to attack, and Attack would need it farther than 50 to move, so the current state is kept.
TEST(EnemyNode, DistanceEqualToTheAttackDistanceKeepsTheState) {
    Resources resources;
    Character record = chaser();
    record.targetDistances->moveSpeed = 0; // standing still keeps the distances exact
    Stage level(resources, record);
    auto& enemy = *level.enemy;

    level.targetAt(50);
    enemy.executeState = enemyStateType::Move;
    level.frame();
    EXPECT_EQ(enemy.executeState, enemyStateType::Move);

    enemy.executeState = enemyStateType::Attack;
    level.frame();
    EXPECT_EQ(enemy.executeState, enemyStateType::Attack);
}

// An empty record has no distances. The node never leaves Idle and never moves from 500, but it
// still turns to face a target on its left (xScale -1).
TEST(EnemyNode, WithoutDistancesTheEnemyOnlyWatches) {
    Resources resources;
    Character record;
    Stage level(resources, record);
    level.targetAt(-1);
    level.run(0.2);
    EXPECT_EQ(level.enemy->executeState, enemyStateType::Idle);
    EXPECT_EQ(level.enemy->xScale, -1);
    EXPECT_EQ(level.enemy->position.x, 500);
}

// Without a target, update does nothing at all. No animation or dying action is started, even in
// Die, the node is not removed, and no callback is sent even though one is named.
TEST(EnemyNode, WithoutTargetNothingHappens) {
    Resources resources;
    Stage level(resources, chaser());
    level.enemy->target.reset();
    level.enemy->callbackFunction = "onBat";
    level.enemy->executeState = enemyStateType::Die;
    level.run(0.1);
    EXPECT_EQ(level.enemy->action(level.enemy->animationKey()), nullptr);
    EXPECT_EQ(level.enemy->action(level.enemy->dyingKey()), nullptr);
    EXPECT_EQ(level.enemy->parent(), level.scene.get());
    EXPECT_TRUE(level.game->calls.empty());
}

TEST(EnemyNode, FacingTowardsTheTarget) {
    Resources resources;
    // A default record: the node stays Idle, so only its facing changes.
    Stage level(resources, Character{});
    auto& enemy = *level.enemy;
    struct Case {
        pathDirection direction;
        CGFloat dx;
        CGFloat xScale;
    };
    // With direction right, xScale follows the side the target is on; with direction left, it is
    // reversed. A target straight ahead (dx 0) counts as on the right, giving 1 for right and -1
    // for left.
    for (const Case& c : std::vector<Case>{{pathDirection::right, 30, 1},
                                           {pathDirection::right, -30, -1},
                                           {pathDirection::right, 0, 1},
                                           {pathDirection::left, -30, 1},
                                           {pathDirection::left, 30, -1},
                                           {pathDirection::left, 0, -1}}) {
        enemy.direction = c.direction;
        level.targetAt(c.dx);
        level.frame();
        EXPECT_EQ(enemy.xScale, c.xScale) << toString(c.direction) << " " << c.dx;
    }
}

TEST(EnemyNode, ChaseStepsWithinTheBandOnly) {
    Resources resources;
    {
        // A target at 45 degrees: a step of cos(45) x speed.
        Stage level(resources, chaser());
        level.enemy->executeState = enemyStateType::Move;
        // The target is 100 to the right and 100 up, so the x step is moveSpeed × cos 45°. The
        // expected 500 + √2 means a step of √2 on x, which fits a moveSpeed of 2.
        level.target->position = {level.enemy->position.x + 100, level.enemy->position.y + 100};
        level.frame();
        level.frame(); // the move of the first frame completes in this one
        EXPECT_NEAR(level.enemy->position.x, 500 + std::sqrt(2.0), 1e-6);
    }
    {
        // No range: a band of width 0 at the start; the node does not walk.
        Character record = chaser();
        // Without a maximum range, the band is the starting x alone, so any step would leave it.
        record.targetDistances->maximumRange.reset();
        Stage level(resources, record);
        // At 120 away the node enters Move, yet it stays at 500.
        level.targetAt(120);
        level.run(0.3);
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Move);
        EXPECT_EQ(level.enemy->position.x, 500);
    }
    {
        // Outside its band (-600...400) the node cannot step, not even back towards it.
        Stage level(resources, chaser());
        level.enemy->startingPosition = {-100, 300};
        // The target is 100 to the left: within near and beyond attack.
        level.targetAt(-100);
        level.run(0.2);
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Move);
        EXPECT_EQ(level.enemy->position.x, 500);
    }
    {
        // A step that would end beyond the band (460...500) is dropped; one that stays inside is made.
        Character record = chaser();
        // The band is the start x ± half the range's x, so 480 ± 20 gives 460 to 500.
        record.targetDistances->maximumRange = "{40, 0}";
        record.targetDistances->attack = "{0, 0}";
        record.targetDistances->moveSpeed = 15;
        Stage level(resources, record, {490, 300});
        level.enemy->startingPosition = {480, 300};
        // The target is 9.5 to the right and attack is 0. A 15-point step would end at 505, beyond
        // 500, so none is made and the node stays at 490.
        level.target->position = {499.5, 300};
        level.run(0.2);
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Move);
        EXPECT_EQ(level.enemy->position.x, 490);
        // Now the target is to the left: 490 − 15 = 475 is still inside the band, so the step is
        // made.
        level.target->position = {470, 300};
        level.frame();
        level.frame();
        EXPECT_EQ(level.enemy->position.x, 475);
    }
}

TEST(EnemyNode, NearnessWithinTheRangeBand) {
    Resources resources;
    {
        // The target outside the band is not near, however close.
        Character record = chaser();
        // With range {100, 0} and start 500, the band is 450 to 550 with both ends included. A
        // target at 550 is near and one at 560 is not, though both are within 200.
        record.targetDistances->maximumRange = "{100, 0}";
        Stage level(resources, record);
        level.target->position = {560, 300};
        level.frame();
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Idle);
        level.target->position = {550, 300};
        level.frame();
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Move);
    }
    {
        // A range with x 0 and y not 0: the band is the start x alone.
        Character record = chaser();
        // The y of 5 plays no part. The band is x 500 alone, so 500 is near and 501 is not.
        record.targetDistances->maximumRange = "{0, 5}";
        Stage level(resources, record);
        level.target->position = {501, 300};
        level.frame();
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Idle);
        level.target->position = {500, 300};
        level.frame();
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Move);
    }
    {
        // A negative range holds nothing.
        Character record = chaser();
        // A negative range x leaves no x in the band, not even the start's own 500.
        record.targetDistances->maximumRange = "{-100, 0}";
        Stage level(resources, record);
        level.target->position = {500, 300};
        level.frame();
        EXPECT_EQ(level.enemy->executeState, enemyStateType::Idle);
    }
}

// --- watchdog, entry animation, callback

TEST(EnemyNode, WatchdogStartsTheIdleAnimation) {
    Resources resources;
    Stage level(resources, chaser());
    auto& enemy = *level.enemy;
    level.targetAt(500);
    // Before the first frame the node has neither an animation nor a body. The first update starts
    // the state animation and builds the body along with it.
    EXPECT_EQ(enemy.action(enemy.animationKey()), nullptr);
    EXPECT_EQ(enemy.physicsBody, nullptr);
    level.frame();
    EXPECT_NE(enemy.action(enemy.animationKey()), nullptr);
    EXPECT_NE(enemy.physicsBody, nullptr);

    // Gone again: back at the next frame, whatever the state.
    enemy.executeState = enemyStateType::None;
    enemy.removeAction(enemy.animationKey());
    level.frame();
    EXPECT_NE(enemy.action(enemy.animationKey()), nullptr);
}

TEST(EnemyNode, InitialRunsTheEntryAnimationBesideTheStateAnimation) {
    Resources resources;
    resources.atlas("Bat_Enter", 1);
    resources.atlas("Bat_IdleBlinking", 2);
    Character record = chaser();
    record.actions =
        Actions::make("Enter", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    Stage level(resources, record);
    auto& enemy = *level.enemy;
    // Initial with a target 500 away. The first frame starts the entry animation under initialKey
    // and moves the state to Idle, whose animation runs beside it.
    enemy.executeState = enemyStateType::Initial;
    enemy.direction = pathDirection::left;
    level.targetAt(500);
    level.frame();
    EXPECT_EQ(enemy.executeState, enemyStateType::Idle);
    EXPECT_NE(enemy.action(enemy.animationKey()), nullptr);
    EXPECT_NE(enemy.action(enemy.initialKey()), nullptr);
    // Its first step faces the node by its direction (left: -1), until the next facing.
    EXPECT_EQ(enemy.xScale, -1);
    level.run(1.0);
    EXPECT_NE(enemy.action(enemy.initialKey()), nullptr) << "the entry animation keeps running";
    EXPECT_NE(enemy.action(enemy.animationKey()), nullptr);
}

TEST(EnemyNode, InitialWithoutAnInitialAtlasGoesStraightToIdle) {
    Resources resources;
    // chaser's record names no initial action. So Initial moves straight to Idle, and nothing is
    // placed under initialKey.
    Stage level(resources, chaser());
    level.enemy->executeState = enemyStateType::Initial;
    level.targetAt(500);
    level.frame();
    EXPECT_EQ(level.enemy->executeState, enemyStateType::Idle);
    EXPECT_EQ(level.enemy->action(level.enemy->initialKey()), nullptr);
}

TEST(EnemyNode, UpdateCallback) {
    Resources resources;
    Stage level(resources, chaser());
    level.targetAt(500);
    level.frame();
    EXPECT_TRUE(level.game->calls.empty()) << "no callback while callbackFunction is empty";

    // Once a callback name is set, each update sends "update onBat" to the custom delegate, once
    // per frame.
    level.enemy->callbackFunction = "onBat";
    level.frame();
    level.frame();
    ASSERT_EQ(level.game->calls, (std::vector<std::string>{"update onBat", "update onBat"}));
    // std::any_cast needs the exact stored type and throws std::bad_any_cast otherwise. So the
    // node must be passed as std::shared_ptr<platform::SKNode>, not as its enemy type.
    auto object = std::any_cast<std::shared_ptr<platform::SKNode>>(level.game->objects.front());
    EXPECT_EQ(object.get(), level.enemy.get());

    // No delegate: nothing sent, nothing fails.
    level.scene->customDelegate.reset();
    level.enemy->update();
}

// --- state animations, bodies and masks

TEST(EnemyNode, AnimationAtlasChoice) {
    Resources resources;
    resources.atlas("Bat_Walk", 2);
    resources.atlas("Bat_Fly", 2);
    Character record = chaser();
    record.actions =
        Actions::make(std::nullopt, "Walk,Fly", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    Stage level(resources, record);
    auto& enemy = *level.enemy;
    const auto walk = level.scene->retrieveTextureList("Bat_Walk");
    const auto fly = level.scene->retrieveTextureList("Bat_Fly");
    std::set<std::string> seen;
    // Each round forces Idle and puts the target 120 away, so the next frame is a fresh change
    // from Idle to Move that picks one of the names in "Walk,Fly". The second frame lets that
    // atlas's texture show. Up to 60 rounds are allowed for both atlases to turn up.
    for (int i = 0; i < 60 && seen.size() < 2; ++i) {
        enemy.executeState = enemyStateType::Idle;
        level.targetAt(120); // Idle -> Move: the move animation of the idle text
        level.frame();
        ASSERT_EQ(enemy.executeState, enemyStateType::Move);
        level.frame();
        if (enemy.texture == walk[0] || enemy.texture == walk[1])
            seen.insert("Walk");
        else if (enemy.texture == fly[0] || enemy.texture == fly[1])
            seen.insert("Fly");
        else
            ADD_FAILURE() << "a texture of neither atlas";
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Walk", "Fly"}));
}

// "Walk," is not split at its trailing comma: the whole text gives the atlas "Bat_Walk,", and
// "Bat_Walk" is never asked for.
TEST(EnemyNode, AnimationAtlasWithTrailingCommaIsOneName) {
    Resources resources;
    Character record = chaser();
    record.actions =
        Actions::make(std::nullopt, "Walk,", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    Stage level(resources, record);
    level.targetAt(500);
    level.frame();
    EXPECT_EQ(level.scene->cachedNodes->count("Bat_Walk,"), 1u);
    EXPECT_EQ(level.scene->cachedNodes->count("Bat_Walk"), 0u);
}

TEST(EnemyNode, AnimationFramesAndCyclePause) {
    Resources resources;
    resources.atlas("Bat_IdleBlinking", 2);
    Character record = chaser();
    AnimationProperty animation;
    WaitPerAnimationFrame waits;
    waits.idle = 0.1;
    animation.waitPerAnimationFrame = waits;
    Delays delays;
    delays.cycleEnd = 0.5;
    animation.delays = delays;
    // Two frames of 0.1 s each and a 0.5 s pause after the last make a cycle of 0.7 s. Frame 1
    // shows from 0 to 0.1 s, and frame 2 from 0.1 s until 0.7 s.
    record.animation = animation;
    Stage level(resources, record);
    const auto frames = level.scene->retrieveTextureList("Bat_IdleBlinking");
    level.targetAt(500);
    level.frame();
    EXPECT_EQ(level.enemy->texture, frames[0]);
    // About 0.17 s has passed, past 0.1, so the second frame shows.
    level.run(0.15);
    EXPECT_EQ(level.enemy->texture, frames[1]);
    level.run(0.5); // 0.67 s: inside the pause, the last frame stays
    EXPECT_EQ(level.enemy->texture, frames[1]);
    level.run(0.1); // 0.77 s: the next cycle
    EXPECT_EQ(level.enemy->texture, frames[0]);
}

TEST(EnemyNode, BodiesFromThePolygonsOfStateAndFacing) {
    Resources resources;
    Character record = chaser();
    PhysicsProperty physics;
    physics.polygons =
        std::vector<PolyPhysics>{square("idle,move", "right", 10), square("attack", "both", 12),
                                 square("idle", "left", 14), square("idle", "sideways", 16)};
    record.physics = physics;
    Stage level(resources, record);
    auto& enemy = *level.enemy;
    // Returns twice the largest x over all shape points, which is the square's width. It gives −1
    // when there is no body and 0 for a body with no shapes.
    auto widthOfBody = [&]() -> CGFloat {
        if (!enemy.physicsBody) return -1;
        const auto& shapes = enemy.physicsBody->shapes();
        if (shapes.empty()) return 0;
        CGFloat maxX = -1e9;
        for (const SKPhysicsShape& s : shapes)
            for (const CGPoint& p : s.points)
                maxX = std::max(maxX, p.x);
        return maxX * 2;
    };

    level.targetAt(300); // far, on the right: the idle body facing right
    level.frame();
    // Idle facing right uses the half-10 square, width 20.
    EXPECT_EQ(widthOfBody(), 20);

    level.targetAt(-300); // facing left; the body changes only with the animation
    level.frame();
    EXPECT_EQ(enemy.xScale, -1);
    EXPECT_EQ(widthOfBody(), 20);
    // Removing the animation makes the next frame restart it. That rebuilds the body for idle
    // facing left: the half-14 square, width 28.
    enemy.removeAction(enemy.animationKey());
    level.frame();
    EXPECT_EQ(widthOfBody(), 28) << "idle facing left";

    level.targetAt(-120); // Move, facing left: no move polygon on that side
    level.frame();
    ASSERT_EQ(enemy.executeState, enemyStateType::Move);
    ASSERT_NE(enemy.physicsBody, nullptr);
    // Move facing left: "idle,move" serves only the right side, so a body is made but it holds no
    // shapes.
    EXPECT_TRUE(enemy.physicsBody->shapes().empty());

    level.targetAt(-30); // Attack: "both" serves either side
    level.frame();
    ASSERT_EQ(enemy.executeState, enemyStateType::Attack);
    EXPECT_EQ(widthOfBody(), 24);

    // The body built here is dynamic, cannot rotate and has zero restitution.
    EXPECT_TRUE(enemy.physicsBody->isDynamic);
    EXPECT_FALSE(enemy.physicsBody->allowsRotation);
    EXPECT_EQ(enemy.physicsBody->restitution, 0);
}

TEST(EnemyNode, ConfiguredMasksAndTheNoneBit) {
    Resources resources;
    Character record = chaser();
    CollisionDetection masks;
    masks.category = "enemyTouch";
    masks.contact = "humanPlayer,none";
    masks.collision = "floor,none";
    for (bool gravity : {false, true}) {
        Stage level(resources, record);
        level.enemy->collisionMasks = masks;
        level.enemy->useGravity = gravity;
        level.targetAt(500);
        level.frame();
        ASSERT_NE(level.enemy->physicsBody, nullptr);
        // enemyTouch maps to 0x400. "humanPlayer,none" gives 0x41, the 0x1 of humanPlayer together
        // with kNone's 0x40.
        EXPECT_EQ(level.enemy->physicsBody->categoryBitMask, 0x400u);
        EXPECT_EQ(level.enemy->physicsBody->contactTestBitMask, 0x41u);
        // The none bit of "floor,none" survives in collision only with gravity: 0x60 is kFloor
        // with kNone, and 0x20 is kFloor alone.
        EXPECT_EQ(level.enemy->physicsBody->collisionBitMask, gravity ? 0x60u : 0x20u);
        // affectedByGravity follows useGravity.
        EXPECT_EQ(level.enemy->physicsBody->affectedByGravity, gravity);
    }
}

TEST(EnemyNode, HiddenBehindItsObstacle) {
    Resources resources;
    resources.image_("wall", 100, 50);
    Character record = chaser();
    CollisionDetection masks;
    masks.category = "enemyTouch";
    masks.contact = "humanPlayer";
    masks.collision = "floor";
    // The wall is 100 wide and centred at x 500, so it spans 450 to 550. The enemy at 520 lies
    // inside that span, and the one at 560 lies beyond it.
    for (CGFloat enemyX : {520.0, 560.0}) {
        Stage level(resources, record, {enemyX, 300});
        auto wall = SKSpriteNode2dBase::withImageName("wall", "OBJECT_Wall_500", {500, 300}, {100, 50},
                                                      {0.5, 0.5}, 0, level.scene, 1, {0, 0});
        auto layer = platform::SKNode::node();
        layer->addChild(wall);
        level.scene->addChild(layer);
        level.enemy->collisionMasks = masks;
        // The obstacle is looked up as "OBJECT_" + hidesBehindObject, which is the wall's name.
        level.enemy->hidesBehindObject = "Wall_500";
        level.targetAt(500);
        level.frame();
        const auto& body = *level.enemy->physicsBody;
        // Behind the wall, category and contact become kNone, and collision adds kFloorAboveGround
        // to kFloor. Beside the wall, the configured enemyTouch, humanPlayer and floor bits apply.
        if (enemyX == 520) {
            EXPECT_EQ(body.categoryBitMask, kNone);
            EXPECT_EQ(body.collisionBitMask, kFloor | kFloorAboveGround);
            EXPECT_EQ(body.contactTestBitMask, kNone);
        } else {
            EXPECT_EQ(body.categoryBitMask, 0x400u);
            EXPECT_EQ(body.collisionBitMask, kFloor);
            EXPECT_EQ(body.contactTestBitMask, 0x1u);
        }
    }
    {
        // Another class of node under that name does not hide the enemy.
        Stage level(resources, record, {520, 300});
        // Same name and place as the wall, but a plain SKSpriteNode rather than an
        // SKSpriteNode2dBase, so the configured category stays.
        auto plain = platform::SKSpriteNode::withColor(platform::SKColor::grayColor(), {100, 50});
        plain->name = "OBJECT_Wall_500";
        plain->position = {500, 300};
        level.scene->addChild(plain);
        level.enemy->collisionMasks = masks;
        level.enemy->hidesBehindObject = "Wall_500";
        level.targetAt(500);
        level.frame();
        EXPECT_EQ(level.enemy->physicsBody->categoryBitMask, 0x400u);
    }
}

TEST(EnemyNode, SoundEffectAction) {
    Resources resources;
    // Records the file names played while ScopedAudioBackend has it installed.
    auto backend = std::make_shared<platform::audio::RecordingAudioBackend>();
    platform::audio::ScopedAudioBackend scoped(backend);
    Stage level(resources, chaser());
    const GameSound hit = GameSound::make(std::nullopt, "attack", "hit", "wav", 0.3, std::nullopt);

    // Built while sound effects are off, this action stays silent even though it runs after they
    // are turned back on. The setting counts at the moment the action is made.
    level.scene->soundFxEnabled = false;
    auto silent = level.enemy->soundEffectAction(hit);
    ASSERT_NE(silent, nullptr);
    level.scene->soundFxEnabled = true;
    // With no sound given, the result is still an action, one that plays nothing.
    auto none = level.enemy->soundEffectAction(std::nullopt);
    ASSERT_NE(none, nullptr);
    level.enemy->run(silent);
    level.enemy->run(none);
    level.frame();
    EXPECT_TRUE(backend->fileNames().empty());

    // The sound is played as "<name>.<type>", so "hit" of type "wav" becomes "hit.wav".
    level.enemy->run(level.enemy->soundEffectAction(hit));
    level.frame();
    EXPECT_EQ(backend->fileNames(), (std::vector<std::string>{"hit.wav"}));
}
