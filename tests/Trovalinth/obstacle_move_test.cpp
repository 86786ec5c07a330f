// The obstacle node's move animation on a manual clock: positions over time per direction, flips,
// fades, drops, the end-of-cycle effect of up/down moves, and the action keys.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "obstacle_support.h"
#include "platform/scene/physics.h"

#include <gtest/gtest.h>

using namespace trovalinth;
using namespace obstacletest;
using platform::CGPoint;

namespace {

// A record with a move: direction, per-device distance and delays.
Obstacle moving(const std::string& direction, const std::string& distance, std::optional<double> movement,
                std::optional<double> cycleEnd = std::nullopt, std::optional<double> fade = std::nullopt) {
    // Builds a "once" record for node "mover" with one device, whose distance is the given string,
    // and the three delays; an absent delay stays absent.
    Obstacle o;
    o.name = "mover";
    o.devices = std::vector<DeviceProperties>{defaultDevice(distance)};
    AnimationProperty a;
    a.frequency = "once";
    a.moveDirection = direction;
    Delays d;
    d.movement = movement;
    d.cycleEnd = cycleEnd;
    d.fade = fade;
    a.delays = d;
    o.animation = a;
    return o;
}

// Node "mover" at (100, 200) unless told otherwise, added to the scene so its move runs on the
// scene's clock.
struct Mover {
    ManualScene s;
    std::shared_ptr<SKSpriteNode2dBase> node;
    explicit Mover(const Obstacle& record, CGPoint at = {100, 200}) {
        node = makeNode(s.scene, "mover", at);
        node->obstacleProperties = record;
        s.scene->addChild(node);
    }
    // Runs the clock to t, then reads the position.
    CGPoint at(double t) {
        s.runUntil(t);
        return node->position;
    }
    double alphaAt(double t) {
        s.runUntil(t);
        return node->alpha;
    }
};

} // namespace

// Every case uses movement 1, so the first leg covers its distance in a second: left at 0.5 is 100
// - 40 / 2 = 80. bothWithHorizontalFlip goes right 40 by 1.0, then 80 left in the next second (100
// at 1.5, 60 at 2.0), and stays there.
TEST(ObstacleMove, PositionsOverTimePerDirection) {
    struct Case {
        std::string direction;
        std::string distance;
        std::vector<std::pair<double, CGPoint>> expected; // node starts at (100, 200), movement 1
    };
    const std::vector<Case> cases = {
        {"upDown",
         "{0,30}",
         {{0.5, {100, 215}}, {1.0, {100, 230}}, {2.0, {100, 230}}, {2.6, {100, 215}}, {3.1, {100, 200}}}},
        {"left", "{40,0}", {{0.5, {80, 200}}, {1.0, {60, 200}}, {3.0, {60, 200}}}},
        {"right", "{40,0}", {{0.5, {120, 200}}, {1.0, {140, 200}}}},
        {"down", "{0,30}", {{0.5, {100, 185}}, {1.0, {100, 200}}}}, // snaps back to y0 at the end
        {"bothWithHorizontalFlip",
         "{40,0}",
         {{0.5, {120, 200}}, {1.0, {140, 200}}, {1.5, {100, 200}}, {2.0, {60, 200}}, {2.5, {60, 200}}}},
        {"none", "{40,40}", {{1.0, {100, 200}}}},
        {"sideways", "{40,40}", {{1.0, {100, 200}}}}, // no case: wait and cycle end only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        Mover m(moving(c.direction, c.distance, 1.0));
        m.node->animateOnce();
        for (const auto& [t, p] : c.expected) {
            const CGPoint got = m.at(t);
            EXPECT_NEAR(got.x, p.x, 1e-6) << "t=" << t;
            EXPECT_NEAR(got.y, p.y, 1e-6) << "t=" << t;
        }
    }
}

TEST(ObstacleMove, UpDownWaitsMoveTimeAndIdleBeforeReturning) {
    // upDown, distance (0, 30), movement 1, idle wait absent (0.1), no cycle-end delay: up in 1, wait
    // 1, wait 0.1, back in 1.
    Mover m(moving("upDown", "{0,30}", 1.0));
    m.node->animateOnce();
    EXPECT_NEAR(m.at(2.1).y, 230, 1e-6);
    // 0.25 s into the return, which starts at 2.1: 230 - 30 × 0.25 = 222.5.
    EXPECT_NEAR(m.at(2.35).y, 222.5, 1e-6);
    EXPECT_NEAR(m.at(3.1).y, 200, 1e-6);
    EXPECT_NEAR(m.at(4.0).y, 200, 1e-6) << "runs once";
}

// The checked values fit this cycle: fade in over 0 to 0.5, then right 50 over 2 s to 150 at 2.5,
// fade out by 3.0, wait until 4.0, fade in by 4.5, left 100 over 2 s to 50 at 6.5, fade out by
// 7.0, and wait until 8.0.
TEST(ObstacleMove, LeftRightWorkedExampleFadesAndLoops) {
    Mover m(moving("leftRight", "{50,0}", 2.0, 1.0, 0.5));
    // Starts transparent so the fade-in can be read: 0.25 s into a 0.5 s fade gives alpha 0.5.
    m.node->alpha = 0;
    m.node->animateForever();
    EXPECT_NEAR(m.alphaAt(0.25), 0.5, 1e-6);
    EXPECT_NEAR(m.alphaAt(0.5), 1.0, 1e-6);
    EXPECT_NEAR(m.at(1.5).x, 125, 1e-6);
    EXPECT_NEAR(m.at(2.5).x, 150, 1e-6);
    EXPECT_NEAR(m.alphaAt(2.75), 0.5, 1e-6);
    EXPECT_NEAR(m.alphaAt(4.0), 0.0, 1e-6);
    EXPECT_NEAR(m.at(5.5).x, 100, 1e-6);
    EXPECT_NEAR(m.at(6.5).x, 50, 1e-6);
    // A cycle takes 8 seconds; the second travels between 50 and 150.
    EXPECT_NEAR(m.at(8.0 + 0.5 + 1.0).x, 100, 1e-6);
    EXPECT_NEAR(m.at(8.0 + 2.5).x, 150, 1e-6);
}

// Without a fade delay no time goes to fading: right 50 in 1 s (125 at 0.5), then back across 100
// in the next second, so x is 100 at 1.5. Alpha is never touched.
TEST(ObstacleMove, LeftRightWithoutFadeTakesNoTimeForFades) {
    Mover m(moving("leftRight", "{50,0}", 1.0));
    m.node->animateOnce();
    EXPECT_NEAR(m.at(0.5).x, 125, 1e-6);
    EXPECT_NEAR(m.at(1.5).x, 100, 1e-6);
    EXPECT_EQ(m.node->alpha, 1.0);
}

// By the first frame, flipImage true sets yScale to -1, and false or absent sets it to 1,
// overwriting the 5.
TEST(ObstacleMove, FlipSetsVerticalScaleBeforeMoving) {
    for (std::optional<bool> flip :
         {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        auto record = moving("left", "{40,0}", 1.0);
        record.animation->flipImage = flip;
        Mover m(record);
        m.node->yScale = 5;
        m.node->animateOnce();
        m.at(0);
        EXPECT_EQ(m.node->yScale, flip.value_or(false) ? -1 : 1);
    }
}

// Movement 0 with a 1 s cycle-end delay; the checks show the drop under way by 1.1 and undone by
// 2.1.
TEST(ObstacleMove, GravityDropAndReset) {
    {
        // No body: only the waits and the return to the start take effect.
        Mover m(moving("gravityDrop", "{0,0}", 0, 1.0));
        m.node->animateForever();
        m.at(0.5);
        // Moved by hand; the return to the start still happens without a body.
        m.node->position = {7, 7};
        EXPECT_EQ(m.at(2.1).x, 100);
    }
    {
        Mover m(moving("gravityDrop", "{0,0}", 0, 1.0));
        m.node->physicsBody = platform::SKPhysicsBody::rectangleOf({10, 10});
        // Static and without gravity at first, so the checks at 1.1 and 2.1 show the drop turning
        // both on and the reset turning both off.
        m.node->physicsBody->isDynamic = false;
        m.node->physicsBody->affectedByGravity = false;
        m.node->animateOnce();
        m.at(1.1);
        EXPECT_TRUE(m.node->physicsBody->isDynamic);
        EXPECT_TRUE(m.node->physicsBody->affectedByGravity);
        m.at(2.1);
        EXPECT_FALSE(m.node->physicsBody->isDynamic);
        EXPECT_FALSE(m.node->physicsBody->affectedByGravity);
        EXPECT_EQ(m.node->position, (CGPoint{100, 200}));
    }
    {
        // With collision: drops every cycle, never reset by this sequence.
        Mover m(moving("gravityDropWithCollision", "{0,0}", 0, 1.0));
        m.node->physicsBody = platform::SKPhysicsBody::rectangleOf({10, 10});
        m.node->physicsBody->isDynamic = false;
        m.node->animateForever();
        m.at(1.1);
        EXPECT_TRUE(m.node->physicsBody->isDynamic);
        // Made static again by hand; the next cycle turns it dynamic once more.
        m.node->physicsBody->isDynamic = false;
        m.at(2.1);
        EXPECT_TRUE(m.node->physicsBody->isDynamic);
    }
}

// An empty cycle-end list acts like none: the node goes up 30 in 1 s, snaps back and starts over,
// reaching 200 + 30 × 0.2 = 206 at 1.2.
TEST(ObstacleMove, UpWithEmptyCycleEndListMovesAndSnapsBackVisible) {
    auto record = moving("up", "{0,30}", 1.0);
    record.animation->cycleEndProperties = std::vector<CycleEndProperties>{};
    Mover m(record);
    m.node->animateForever();
    EXPECT_NEAR(m.at(0.5).y, 215, 1e-6);
    m.node->alpha = 0.3;
    // Cycle over at 1.0: snap back to y0; the next cycle restores the build-time alpha.
    EXPECT_NEAR(m.at(1.0).y, 200, 1e-6);
    EXPECT_NEAR(m.at(1.2).y, 206, 1e-6);
    EXPECT_EQ(m.node->alpha, 1.0);
}

// With an entry, the cycle end hides the node, returns it to the start and shows "mover_end" at
// (100, 230), where the node stopped. That node is sized by the entry's device and carries the
// node's masks and static flag; its two frames over 0.2 s are gone by 2.0.
TEST(ObstacleMove, UpWithCycleEndEntryHidesNodeAndPlaysEndNode) {
    auto record = moving("up", "{0,30}", 1.0, 0.5);
    CycleEndProperties entry;
    entry.atlasName = "boom";
    entry.animationDuration = 0.2;
    entry.devices = std::vector<DeviceProperties>{defaultDevice(std::nullopt, "{16,12}")};
    record.animation->cycleEndProperties = std::vector<CycleEndProperties>{entry};
    Mover m(record);
    // Cached after the node is built but before the animation starts.
    m.s.scene->cachedNodes->emplace(
        "boom", AppSharedSceneBase::TextureList{textureOfSize(4, 4), textureOfSize(5, 5)});
    m.node->physicsBody = platform::SKPhysicsBody::rectangleOf({10, 10});
    m.node->physicsBody->categoryBitMask = 0x8;
    m.node->physicsBody->collisionBitMask = 0x1;
    m.node->physicsBody->contactTestBitMask = 0x4;
    m.node->physicsBody->isDynamic = false;
    m.node->animateOnce();
    m.at(1.5);
    EXPECT_EQ(m.node->alpha, 0);
    EXPECT_EQ(m.node->position, (CGPoint{100, 200}));
    auto end = std::dynamic_pointer_cast<SKSpriteNode2dBase>(m.s.scene->childNode("mover_end"));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->position, (CGPoint{100, 230}));
    EXPECT_EQ(end->size, (platform::CGSize{16, 12}));
    EXPECT_EQ(end->zPosition, 1);
    ASSERT_NE(end->physicsBody, nullptr);
    EXPECT_EQ(end->physicsBody->categoryBitMask, 0x8u);
    EXPECT_EQ(end->physicsBody->collisionBitMask, 0x1u);
    EXPECT_EQ(end->physicsBody->contactTestBitMask, 0x4u);
    EXPECT_FALSE(end->physicsBody->isDynamic);
    m.at(2.0);
    EXPECT_EQ(m.s.scene->childNode("mover_end"), nullptr) << "removed after its frames";
}

// Calling animateOnce and then animateForever leaves all four keys running together, each prefixed
// by the node's name; animType follows the last call.
TEST(ObstacleMove, KeysBelongToTheNodeAndAreReplaced) {
    Mover m(moving("right", "{40,0}", 1.0));
    m.s.scene->cachedNodes->emplace(
        "frames", AppSharedSceneBase::TextureList{textureOfSize(4, 4), textureOfSize(5, 5)});
    m.node->obstacleProperties->image = "frames";
    m.node->animateOnce();
    m.node->animateForever();
    EXPECT_EQ(m.node->animType, animationFrequency::foreverAutomatically);
    for (const char* key : {".animateOnce", ".moveOnce", ".animateForever", ".moveForever"})
        EXPECT_NE(m.node->action(std::string("mover") + key), nullptr) << key;

    // Starting again rebuilds from the node's current position and replaces the running move.
    m.at(0.5);
    m.node->animateOnce();
    m.node->removeAction("mover.moveForever");
    EXPECT_NEAR(m.at(1.5).x, 120 + 40, 1e-6);

    // A second node of the same name runs under equal keys without disturbing the first.
    auto twin = makeNode(m.s.scene, "mover", {0, 0});
    twin->obstacleProperties = m.node->obstacleProperties;
    m.s.scene->addChild(twin);
    twin->animateOnce();
    EXPECT_NE(m.node->action("mover.animateOnce"), nullptr);

    m.node->removeAnimation();
    EXPECT_FALSE(m.node->hasActions());
}

// Without a record, or with an animation but no devices list, nothing is queued; an empty devices
// list is enough for moveForever to run.
TEST(ObstacleMove, NoRecordNoAnimationOrNoDevicesStartNothing) {
    ManualScene s;
    auto node = makeNode(s.scene, "idle", {0, 0});
    node->animateOnce();
    EXPECT_FALSE(node->hasActions());
    node->obstacleProperties = Obstacle{};
    node->obstacleProperties->animation = AnimationProperty{};
    node->animateForever();
    EXPECT_FALSE(node->hasActions()) << "no devices list";
    node->obstacleProperties->devices = std::vector<DeviceProperties>{};
    node->animateForever();
    EXPECT_NE(node->action("idle.moveForever"), nullptr) << "a missing distance moves nowhere, but runs";
}
