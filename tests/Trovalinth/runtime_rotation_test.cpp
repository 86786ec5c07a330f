// The obstacle rotation step: a fixed angle, endless turns and pendulums, and turns about a pin.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "Trovalinth/Helpers/ObstacleCreationHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace trovalinth;

namespace {

constexpr double kPi = std::numbers::pi;

// Each test gets its own presented scene with one ground rectangle from x -500 to 500, so gravity
// places obstacles on y -300. Actions advance only when runUntil ticks the scene.
struct Level {
    std::shared_ptr<AppSharedSceneBase> scene = std::make_shared<AppSharedSceneBase>(CGSize{1000, 600});
    // Seconds of the last frame ticked. runUntil continues from here, so calls must ask for
    // ascending times.
    double clock = 0;
    bool started = false;
    Level() {
        scene->groundBaseVariants = {CGRect{{-500, -300}, {1000, 100}}}; // ground at -300
        scene->present(nullptr, scene->size);
    }
    // Nodes hold their scene and the scene holds its nodes: the level ends by letting go of them.
    ~Level() { scene->removeAllChildren(); }
    // Runs frames of 1/100 s from 0 up to `until` seconds (actions start on the first frame at 0).
    void runUntil(double until) {
        if (!started) {
            scene->tick(0);
            started = true;
        }
        // Steps of 0.01 accumulate rounding error. The 1e-9 margin stops the loop once clock is
        // within rounding of until, and min makes the last frame land exactly on until.
        while (clock + 1e-9 < until) {
            clock = std::min(until, clock + 0.01);
            scene->tick(clock);
        }
    }
    // Each call makes a new 40 by 40 sprite at (10, 20) with a centred anchor and z 3. The pinned
    // tests expect that position to survive wrapping.
    std::shared_ptr<SKSpriteNode2dBase> obstacle() {
        return SKSpriteNode2dBase::withImageName("rock", "OBJECT_rock_0.0", CGPoint{10, 20}, CGSize{40, 40},
                                                 CGPoint{0.5, 0.5}, 3, scene, 1, CGPoint{});
    }
};

// The parent sibling's default device supplies the wrapper's x (120.04) and size (30 by 40).
// Without that sibling the wrapper gets x 0, zero size and the origin.
Obstacle pinnedRecord(bool withParent) {
    Obstacle record;
    record.name = "wheel";
    SiblingProperties child;
    child.siblingType = "child";
    child.image = "spoke";
    SiblingProperties parent;
    parent.siblingType = "parent";
    parent.image = "axle";
    parent.devices = std::vector<DeviceProperties>{DeviceProperties::make(
        "defaultDevice", "{120.04,50}", "{30,40}", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
    record.siblings =
        withParent ? std::vector<SiblingProperties>{child, parent} : std::vector<SiblingProperties>{child};
    return record;
}

} // namespace

TEST(RuntimeObstacleRotation, FixedAngle) {
    Level level;
    auto node = level.obstacle();
    // With the first flag false the node is only turned: rotation holds 90 degrees and zRotation
    // pi / 2. No action is added, and the node is returned unwrapped whatever the rotation type
    // says.
    auto result = buildObstacleRotation(node, Obstacle{}, false, 90, 2, rotationType::pendulum, true, 1,
                                        {0.5, 0.5}, 3, false, *level.scene, level.scene);
    EXPECT_EQ(result, node);
    EXPECT_EQ(node->rotation, 90);
    EXPECT_DOUBLE_EQ(node->zRotation, kPi / 2);
    EXPECT_FALSE(node->hasActions());
    EXPECT_EQ(node->parent(), nullptr);
}

TEST(RuntimeObstacleRotation, EndlessTurnAndPendulum) {
    Level level;
    auto turning = level.obstacle();
    auto swinging = level.obstacle();
    // Both take 1 s per 90 degrees. Clockwise keeps adding, reaching 45, 135 and 180 degrees at
    // 0.5, 1.5 and 2 s. The pendulum reaches 90 at 1 s, then swings back through 45 to 0.
    EXPECT_EQ(buildObstacleRotation(turning, Obstacle{}, true, 90, 1, rotationType::clockwise, false, 5, {},
                                    0, false, *level.scene, level.scene),
              turning);
    EXPECT_EQ(buildObstacleRotation(swinging, Obstacle{}, true, 90, 1, rotationType::pendulum, false, 5, {},
                                    0, false, *level.scene, level.scene),
              swinging);
    EXPECT_EQ(turning->rotation, 0); // only the fixed angle sets the rotation field
    level.scene->addChild(turning);
    level.scene->addChild(swinging);
    level.runUntil(0.5);
    EXPECT_NEAR(turning->zRotation, kPi / 4, 1e-6);
    EXPECT_NEAR(swinging->zRotation, kPi / 4, 1e-6);
    level.runUntil(1.5);
    EXPECT_NEAR(turning->zRotation, 3 * kPi / 4, 1e-6);
    EXPECT_NEAR(swinging->zRotation, kPi / 4, 1e-6); // on its way back
    level.runUntil(2);
    EXPECT_NEAR(turning->zRotation, kPi, 1e-6);
    EXPECT_NEAR(swinging->zRotation, 0, 1e-6);
}

TEST(RuntimeObstacleRotation, PinnedRotationTree) {
    Level level;
    auto node = level.obstacle();
    auto result = buildObstacleRotation(node, pinnedRecord(true), true, 45, 1, rotationType::clockwise, true,
                                        0.5, {0.5, 0.5}, 3, true, *level.scene, level.scene);
    // Here a new wrapper comes back holding an unnamed pivot at its origin, and the pivot holds
    // the obstacle. Both inner nodes are drawn at z -1, and the action goes on the pivot rather
    // than the obstacle.
    ASSERT_NE(result, node);
    // The sibling's configured x, rounded to the nearest tenth and written as numberText writes it.
    EXPECT_EQ(result->name, "OBJECT_rotate_wheel_120.0");
    EXPECT_EQ(result->size, (CGSize{30, 40}));
    // Ground placement with the obstacle's anchor and gravity: ground -300 + half the height 40.
    EXPECT_EQ(result->position, (CGPoint{120, -280}));
    EXPECT_EQ(result->zPosition, 3);
    EXPECT_EQ(result->anchorPoint, (CGPoint{0.5, 0.5}));
    EXPECT_EQ(result->allowedTimesToHit, 1);
    ASSERT_EQ(result->children().size(), 1u);
    const auto pivot = result->children()[0];
    EXPECT_EQ(pivot->name, "");
    EXPECT_EQ(pivot->position, (CGPoint{0, 0}));
    EXPECT_EQ(pivot->zPosition, -1);
    ASSERT_EQ(pivot->children().size(), 1u);
    EXPECT_EQ(pivot->children()[0], node);
    EXPECT_EQ(node->zPosition, -1);
    EXPECT_EQ(node->position, (CGPoint{10, 20})); // keeps its own position
    EXPECT_FALSE(node->hasActions());

    // The pivot turns by 45 degrees over 1 s, then rests 0.5 s.
    level.scene->addChild(result);
    level.runUntil(1);
    EXPECT_NEAR(pivot->zRotation, kPi / 4, 1e-6);
    // The first turn ends at 1 s and the rest lasts until 1.5 s, so 1.4 still reads pi / 4. The
    // second turn runs from 1.5 to 2.5 s and reaches pi / 2.
    level.runUntil(1.4);
    EXPECT_NEAR(pivot->zRotation, kPi / 4, 1e-6);
    level.runUntil(2.5);
    EXPECT_NEAR(pivot->zRotation, kPi / 2, 1e-6);
    // Only the pivot turns; the obstacle's own angle stays 0.
    EXPECT_EQ(node->zRotation, 0);
}

TEST(RuntimeObstacleRotation, PinnedWithoutParentSibling) {
    Level level;
    auto node = level.obstacle();
    // Without a parent sibling the wrapper still forms, even with rotation type none. Its name
    // uses x 0.0, and it keeps zero size and the origin rather than a ground position, despite
    // gravity.
    auto result = buildObstacleRotation(node, pinnedRecord(false), true, 45, 1, rotationType::none, true, 0,
                                        {0.5, 0.5}, 3, false, *level.scene, level.scene);
    EXPECT_EQ(result->name, "OBJECT_rotate_wheel_0.0");
    EXPECT_EQ(result->size, (CGSize{0, 0}));
    EXPECT_EQ(result->position, (CGPoint{0, 0}));
    ASSERT_EQ(result->children().size(), 1u);
    EXPECT_EQ(result->children()[0]->children()[0], node);
}

TEST(RuntimeObstacleRotation, PinnedPendulumWithoutDelay) {
    Level level;
    auto node = level.obstacle();
    auto result = buildObstacleRotation(node, pinnedRecord(true), true, 30, 1, rotationType::pendulum, true,
                                        0, {0.5, 0.5}, 3, false, *level.scene, level.scene);
    level.scene->addChild(result);
    const auto pivot = result->children()[0];
    // Turn, zero wait, turn back, zero wait: a full swing every 2 s.
    const std::vector<std::pair<double, double>> table = {{0.5, 15}, {1, 30},   {1.5, 15},
                                                          {2, 0},    {2.5, 15}, {3, 30}};
    // Rows must run in ascending time because runUntil never goes back.
    for (const auto& [t, degrees] : table) {
        level.runUntil(t);
        EXPECT_NEAR(pivot->zRotation, degrees * kPi / 180, 1e-6) << "t = " << t;
    }
}
