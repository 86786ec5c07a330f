// Ground placement and the obstacle body's category rules.

#include "Trovalinth/Globals/engineglobals.h"
#include "Trovalinth/Helpers/ObstacleCreationHelper.h"
#include "platform/foundation/output.h"

#include <gtest/gtest.h>

using namespace trovalinth;

namespace {

// Restores levelEndPoint after a test that assigns it.
struct LevelEndGuard {
    // The value is copied when the guard is built, so declare the guard before the test assigns
    // levelEndPoint; the destructor restores it even after a failed EXPECT, so later tests see the
    // original value.
    CGPoint saved = levelEndPoint;
    ~LevelEndGuard() { levelEndPoint = saved; }
};

// Each call builds a fresh scene, so one test's children or flags never reach another.
std::shared_ptr<AppSharedSceneBase> groundScene() {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{1000, 500});
    // Ground at 100 from 0 to 500, at 30 from 500 on.
    scene->groundBaseVariants = {CGRect{{0, 100}, {500, 20}}, CGRect{{500, 30}, {1000, 20}}};
    return scene;
}

} // namespace

// Gravity lifts the element off the ground only for an anchor y of exactly 0.5 (half the height,
// 20) or 1 (the full 40). Anchor y 0, 0.25 and 0.50001 sit on the ground itself. Without gravity
// the configured y 60 is kept. Each expected y is therefore ground or 60, plus lift, plus the
// offset 7.
TEST(RuntimePlacement, AnchorLiftTable) {
    auto scene = groundScene();
    struct Row {
        CGPoint anchor;
        bool gravity;
        double y;
    };
    // Height 40, ground 100 at x = 50, offset (3, 7).
    const std::vector<Row> table = {
        {{0.5, 0.5}, true, 100 + 20 + 7}, {{0, 0.5}, true, 100 + 20 + 7}, {{0, 1}, true, 100 + 40 + 7},
        {{0.5, 0}, true, 100 + 7},        {{1, 0}, true, 100 + 7},        {{0.5, 0.25}, true, 100 + 7},
        {{0.5, 0.5}, false, 60 + 7},      {{0, 1}, false, 60 + 7},        {{0.5, 0.50001}, true, 100 + 7},
    };
    for (const auto& row : table) {
        const CGPoint p = getConvertedPosition(CGPoint{50, 60}, CGSize{10, 40}, row.anchor, row.gravity,
                                               CGPoint{3, 7}, *scene, *scene);
        // x is 50 plus the offset 3 in every row, so the anchor's x never shifts the element.
        EXPECT_EQ(p, (CGPoint{53, row.y})) << platform::description(row.anchor) << " gravity " << row.gravity;
    }
}

TEST(RuntimePlacement, GroundLookedUpBeforeTheOffset) {
    auto scene = groundScene();
    // x 490 is on the first section; the offset carries the element onto the second, but the ground
    // height is taken where it was configured.
    const CGPoint p = getConvertedPosition(CGPoint{490, 0}, CGSize{10, 10}, CGPoint{0.5, 0}, true,
                                           CGPoint{20, 0}, *scene, *scene);
    // The ground is 100, read at x 490, and anchor y 0 adds no lift. x becomes 490 + 20 = 510,
    // even though the ground there would be 30.
    EXPECT_EQ(p, (CGPoint{510, 100}));
}

TEST(RuntimePlacement, LevelEndSentinels) {
    LevelEndGuard guard;
    auto scene = groundScene();
    // Never assigned: x becomes 0 before the ground is looked up (ground 100 there).
    levelEndPoint = CGPoint{0, 0};
    EXPECT_EQ(getConvertedPosition(CGPoint{1000000000, 5}, CGSize{10, 10}, CGPoint{0.5, 0}, true, CGPoint{},
                                   *scene, *scene),
              (CGPoint{0, 100}));
    levelEndPoint = CGPoint{700, 250};
    // x 1000000000 is replaced by the end point's 700, which lies on the second section. Gravity
    // then puts y on ground 30, and the end point's own y 250 goes unused.
    EXPECT_EQ(getConvertedPosition(CGPoint{1000000000, 5}, CGSize{10, 10}, CGPoint{0.5, 0}, true, CGPoint{},
                                   *scene, *scene),
              (CGPoint{700, 30}));
    // Each coordinate on its own; the bound itself stays.
    EXPECT_EQ(getConvertedPosition(CGPoint{999999998, 999999999}, CGSize{}, CGPoint{}, false, CGPoint{1, 1},
                                   *scene, *scene),
              (CGPoint{999999999, 251}));
}

// The point is worked out in the scene, then converted into the layer at (100, 50) scaled by 2:
// ((300 - 100) / 2, (90 - 50) / 2) = (100, 20).
TEST(RuntimePlacement, ConvertedIntoTheTargetNode) {
    auto scene = groundScene();
    auto layer = platform::SKNode::node();
    layer->position = {100, 50};
    layer->setScale(2);
    scene->addChild(layer);
    const CGPoint p = getConvertedPosition(CGPoint{300, 90}, CGSize{10, 10}, CGPoint{0.5, 0.5}, false,
                                           CGPoint{}, *layer, *scene);
    EXPECT_EQ(p, (CGPoint{100, 20}));
}

TEST(RuntimePlacement, AbsentPositionAndDebugMessage) {
    auto scene = groundScene();
    scene->logDebugMessages = true;
    auto layer = platform::SKNode::node();
    layer->position = {100, 50};
    scene->addChild(layer);
    {
        platform::CapturedOutput out;
        // With no configured position the result is (0, 0) and nothing is logged, despite logging
        // being on and the offset being nonzero.
        EXPECT_EQ(getConvertedPosition(std::nullopt, CGSize{10, 10}, CGPoint{0.5, 0.5}, true, CGPoint{1, 1},
                                       *layer, *scene),
                  (CGPoint{0, 0}));
        EXPECT_TRUE(out.lines().empty());
    }
    platform::CapturedOutput out;
    getConvertedPosition(CGPoint{12, 0.5}, CGSize{10, 40}, CGPoint{0.5, 0}, true, CGPoint{-1, 2}, *scene,
                         *scene);
    // One call writes exactly one line listing every input, with each number shown to one decimal
    // place.
    ASSERT_EQ(out.lines().size(), 1u);
    EXPECT_EQ(out.lines()[0],
              "originalPosition: (12.0, 0.5) \nsize: (10.0, 40.0) \nanchorPoint: (0.5, 0.0) \n"
              "useGravity: true \noffset: (-1.0, 2.0)\n");
    // The flag is read on each call, so clearing it silences the very next one.
    scene->logDebugMessages = false;
    platform::CapturedOutput quiet;
    getConvertedPosition(CGPoint{12, 0.5}, CGSize{10, 40}, CGPoint{0.5, 0}, true, CGPoint{-1, 2}, *scene,
                         *scene);
    EXPECT_TRUE(quiet.lines().empty());
}

// A non-empty configured category list decides over movement and classes. Otherwise a move with
// any nonzero component gives 8, whatever the classes. Only when there is no move does the last
// class pick the mask, and no classes at all gives 0.
TEST(RuntimeObstacleBody, CategoryTable) {
    using C = collisionTypes;
    using O = objectClassType;
    struct Row {
        std::vector<C> category;
        CGPoint move;
        std::vector<O> classes;
        uint32_t expected;
    };
    const std::vector<Row> table = {
        {{C::floor, C::staticObjectBody}, {40, 0}, {O::barrier}, 0x22}, // the configuration wins
        {{}, {40, 0}, {O::barrier}, 8},                                 // a moving obstacle
        {{}, {0, -1}, {}, 8},
        {{}, {}, {O::barrier, O::coin}, 2}, // the last class decides
        {{}, {}, {O::coin, O::barrier}, 0x4000},
        {{}, {}, {O::tutorialGroundSlam}, 0x4000},
        {{}, {}, {O::tutorialRopeJump}, 0x4000},
        {{}, {}, {O::floorAboveGround}, 0x20000},
        {{}, {}, {O::floorSubstitute}, 0x20},
        {{}, {}, {O::hideOnTouch}, 4},
        {{}, {}, {O::none}, 2},
        {{}, {}, {}, 0},
    };
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& row = table[i];
        EXPECT_EQ(obstacleCategoryBitMask(row.category, row.move, row.classes), row.expected) << "row " << i;
    }
}
