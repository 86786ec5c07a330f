// Placing element nodes from their records, and the resize handle's drag.

#include "scene_support.h"

#include "Trovalinth_Stagewright/Scene/shapeNode.h"

#include "Trovalinth/Globals/engineglobals.h"
#include "platform/scene/physics.h"

#include <numbers>

using namespace scenetest;
using trovalinth::sceneObjectType;

namespace {

// Checks placeFromRecord, which sets an element node's position from its first device record and,
// for obstacles and coins, its rotation and stack copies. It also checks the sizer shapeNode,
// which resizes its parent element while it is dragged. The helper at wraps one defaultDevice
// record with a position and offset. PlacedNode and HandleFixture put a node into a TabWithScene's
// obstacle layer, and PlacedNode's ground runs at y 50 from x 0 to 1000, which is where the
// gravity cases land. Handle tests call mouseDown, mouseDragged and mouseUp in that order, because
// the press state recorded on mouseDown is what a drag resizes from.
std::vector<trovalinth::DeviceProperties> at(const std::string& position,
                                             const std::string& offset = "{0,0}") {
    return {device("defaultDevice", position, std::nullopt, offset)};
}

// A node of the kind, size and anchor, inside a scene layer whose ground is 50 high from x 0 to 1000.
struct PlacedNode {
    // The ground base is set before the node joins the layer. With inScene false the node has no
    // scene, which covers the outside cases.
    PlacedNode(sceneObjectType type, CGSize size, CGPoint anchor = {0.5, 0.5}, bool inScene = true) {
        t.scene->groundBaseVariants = {CGRect{{0, 50}, {1000, 0}}};
        node = plainElement(type, size);
        node->anchorPoint = anchor;
        if (inScene) t.scene->obstacleNodes->addChild(node);
    }
    TabWithScene t;
    std::shared_ptr<elementNode> node;
};

} // namespace

TEST(Placement, ByKindAndGravity) {
    struct Case {
        const char* what;
        sceneObjectType type;
        CGPoint anchor;
        bool gravity;
        std::string position, offset;
        CGPoint expected;
        bool inScene = true;
    };
    // Worked numbers for a 30x40 node: the checkpoint with no gravity gets 200 + 20 (half its
    // height) = 220. On the ground it gets 50 + 20 = 70. With anchor (0, 1) on the ground it gets
    // 50 + 40 × 1 = 90. The obstacle with offset {10,5} and no gravity lands at (100 + 10 + 10,
    // 200 + 5 + 5) = (120, 210).
    const Case cases[] = {
        {"checkpoint", sceneObjectType::checkpoint, {0.5, 0.5}, false, "{100,200}", "{0,0}", {100, 220}},
        {"checkpoint on ground",
         sceneObjectType::checkpoint,
         {0.5, 0.5},
         true,
         "{100,200}",
         "{0,0}",
         {100, 70}},
        {"shield", sceneObjectType::shield, {0.5, 0.5}, false, "{10,20}", "{1,2}", {11, 42}},
        {"obstacle, offset twice",
         sceneObjectType::obstacles,
         {0.5, 0.5},
         false,
         "{100,200}",
         "{10,5}",
         {120, 210}},
        {"obstacle on ground",
         sceneObjectType::obstacles,
         {0.5, 0.5},
         true,
         "{100,200}",
         "{10,5}",
         {120, 75}},
        {"anchor (0, 1)", sceneObjectType::obstacles, {0.0, 1.0}, true, "{100,200}", "{0,0}", {100, 90}},
        {"anchor (0, 0.5)", sceneObjectType::character, {0.0, 0.5}, true, "{100,200}", "{0,0}", {100, 70}},
        {"anchor (0.5, 0)", sceneObjectType::obstacles, {0.5, 0.0}, true, "{100,200}", "{0,0}", {100, 50}},
        {"no gravity no share",
         sceneObjectType::character,
         {0.0, 1.0},
         false,
         "{100,200}",
         "{0,0}",
         {100, 200}},
        {"level end x", sceneObjectType::obstacles, {0.5, 0.5}, false, "{999999999,200}", "{7,0}", {7, 200}},
        {"level end y", sceneObjectType::obstacles, {0.5, 0.5}, false, "{10,999999999}", "{0,0}", {10, 0}},
        {"outside a scene",
         sceneObjectType::obstacles,
         {0.5, 0.5},
         true,
         "{100,200}",
         "{0,3}",
         {100, 23},
         false},
        {"coin on ground", sceneObjectType::coin, {0.5, 0.5}, true, "{100,0}", "{0,4}", {100, 74}},
        {"coin in the air", sceneObjectType::coin, {0.5, 0.5}, false, "{100,10}", "{0,4}", {100, 14}},
        {"artifact in the air", sceneObjectType::artifact, {0.5, 0.5}, false, "{100,10}", "{0,4}", {100, 18}},
        {"artifact on ground", sceneObjectType::artifact, {0.5, 0.5}, false, "{100,0}", "{0,4}", {100, 74}},
        {"artifact outside",
         sceneObjectType::artifact,
         {0.5, 0.5},
         false,
         "{100,0}",
         "{0,4}",
         {100, 28},
         false},
    };
    // placeFromRecord runs twice on the same node, so the result must be computed from the record
    // and not from the position already set.
    for (const auto& c : cases) {
        PlacedNode p(c.type, {30, 40}, c.anchor, c.inScene);
        p.node->property_useGravity = c.gravity;
        p.node->devices = at(c.position, c.offset);
        p.node->placeFromRecord();
        EXPECT_EQ(p.node->position, c.expected) << c.what;
        p.node->placeFromRecord();
        EXPECT_EQ(p.node->position, c.expected) << c.what << " (twice)";
    }
}

// For ground and background, placeFromRecord leaves the position, the rotation and the children
// made by addStackNode (two here) as they were.
TEST(Placement, GroundAndBackgroundStayWhereTheyAre) {
    for (auto type : {sceneObjectType::ground, sceneObjectType::background}) {
        PlacedNode p(type, {30, 40});
        p.node->position = {5, 6};
        p.node->zRotation = 1;
        p.node->devices = at("{100,200}");
        p.node->addStackNode(false, 3, {});
        p.node->placeFromRecord();
        EXPECT_EQ(p.node->position, (CGPoint{5, 6}));
        EXPECT_EQ(p.node->zRotation, 1);
        EXPECT_EQ(p.node->children().size(), 2u);
    }
}

// Without devices the checkpoint goes to the origin, raised by half its 40 height.
TEST(Placement, NoDevicesMeansTheOrigin) {
    PlacedNode p(sceneObjectType::checkpoint, {30, 40});
    p.node->placeFromRecord();
    EXPECT_EQ(p.node->position, (CGPoint{0, 20}));
}

// An obstacle without rotation overrides is reset to 0. A rotation of 90 is read as degrees and
// becomes pi/2 radians, and rotateForever keeps the current zRotation.
TEST(Placement, ObstacleRotation) {
    PlacedNode p(sceneObjectType::obstacles, {30, 40});
    p.node->devices = at("{0,0}");
    p.node->zRotation = 0.25;
    p.node->placeFromRecord();
    EXPECT_EQ(p.node->zRotation, 0) << "no rotation settings";

    p.node->rotationOverrides = trovalinth::RotationProperties{};
    p.node->rotationOverrides->rotation = 90;
    p.node->placeFromRecord();
    EXPECT_DOUBLE_EQ(p.node->zRotation, std::numbers::pi / 2);

    p.node->zRotation = 0.25;
    p.node->rotationOverrides->rotateForever = true;
    p.node->placeFromRecord();
    EXPECT_EQ(p.node->zRotation, 0.25);

    // A character is never turned.
    PlacedNode c(sceneObjectType::character, {30, 40});
    c.node->zRotation = 0.5;
    c.node->rotationOverrides = trovalinth::RotationProperties{};
    c.node->rotationOverrides->rotation = 90;
    c.node->placeFromRecord();
    EXPECT_EQ(c.node->zRotation, 0.5);
}

// The level must be configured and selected for its repeatDistance to be read. A repeatCount of 3
// gives two stack copies, at x 50 and 100.
TEST(Placement, CoinStackCopiesUseTheLevelsRepeatDistance) {
    PlacedNode p(sceneObjectType::coin, {20, 20});
    trovalinth::Level level;
    level.coins = trovalinth::Coins{};
    level.coins->repeatDistance = "{40.04,0}";
    p.t.tab->setLevelConfig({level});
    p.t.tab->setLevelSelected(*level.id);
    p.node->devices = at("{100,50}");
    p.node->coinOverrides = trovalinth::Coin{};
    p.node->coinOverrides->repeatCount = 3;
    p.node->addStackNode(true, 5, {});
    p.node->placeFromRecord();
    ASSERT_EQ(p.node->children().size(), 2u);
    EXPECT_EQ(p.node->children()[0]->position, (CGPoint{50, 0}));
    EXPECT_EQ(p.node->children()[1]->position, (CGPoint{100, 0}));

    // A count of 0 keeps whatever copies there are.
    p.node->coinOverrides->repeatCount = 0;
    p.node->addStackNode(true, 3, {});
    p.node->placeFromRecord();
    EXPECT_EQ(p.node->children().size(), 4u);

    // Without a level (or outside a scene) the distance is (0, 0).
    p.t.tab->setLevelSelected(platform::UUID());
    p.node->removeStackNodes();
    p.node->coinOverrides->repeatCount = 2;
    p.node->placeFromRecord();
    ASSERT_EQ(p.node->children().size(), 1u);
    EXPECT_EQ(p.node->children()[0]->position, (CGPoint{10, 0}));
}

namespace {

// Only the scene and the scene location are set; the handle reads the pointer from these.
platform::SKMouseEvent eventAt(const platform::SKScene& scene, CGPoint inScene) {
    platform::SKMouseEvent e;
    e.scene = &scene;
    e.locationInScene = inScene;
    return e;
}

// An obstacle of 100 x 50 at the scene's origin with its handle and a body.
struct HandleFixture {
    // The body is created before the node joins the obstacle layer. Release tests compare the
    // rebuilt body with it.
    HandleFixture(sceneObjectType type = sceneObjectType::obstacles) {
        node = plainElement(type, {100, 50});
        handle = shapeNode::makeSizer(50);
        node->addChild(handle);
        node->createPhysicsBody(2 | 32, 64, 2, true, false);
        t.scene->obstacleNodes->addChild(node);
    }
    // Only the y coordinate is sent, so drags are purely vertical at x 0.
    void drag(double ly) { handle->mouseDragged(eventAt(*t.scene, {0, ly})); }
    TabWithScene t;
    std::shared_ptr<elementNode> node;
    std::shared_ptr<shapeNode> handle;
};

} // namespace

// Pressing at the handle logs imageRatio 2.0 (100 / 50). Dragging to y 55 is 30 above the press at
// 25, so the height becomes 50 + 30 = 80, the width 80 × 2 = 160, and the handle moves to half the
// height, 40.
TEST(ResizeHandle, DragKeepsTheProportion) {
    HandleFixture f;
    platform::CapturedOutput output;
    f.handle->mouseDown(eventAt(*f.t.scene, {0, 25}));
    EXPECT_EQ(output.lines(), std::vector<std::string>{"imageRatio: 2.0"});
    ASSERT_TRUE(f.handle->press());
    EXPECT_EQ(f.handle->press()->startingSize, (CGSize{100, 50}));
    EXPECT_EQ(f.handle->press()->startingPosition, (CGPoint{0, 25}));

    f.drag(55);
    EXPECT_EQ(f.node->size, (CGSize{160, 80}));
    EXPECT_EQ(f.handle->position, (CGPoint{0, 40}));
    EXPECT_TRUE(f.handle->isDragging);
    // The scroll of the layer does not matter: the pointer is read in the element's own space.
    f.t.scene->obstacleNodes->position = {-300, 0};
    f.drag(55);
    EXPECT_EQ(f.node->size, (CGSize{160, 80}));
}

// Dragging to -35 is 60 below the press, which would give a height of -10. The height is held at 1
// instead, the width follows the ratio to 2, and the handle sits at 0.5.
TEST(ResizeHandle, HeightNeverReachesZero) {
    HandleFixture f;
    f.handle->mouseDown(eventAt(*f.t.scene, {0, 25}));
    f.drag(-35);
    EXPECT_EQ(f.node->size, (CGSize{2, 1}));
    EXPECT_EQ(f.handle->position, (CGPoint{0, 0.5}));
    f.handle->mouseUp(eventAt(*f.t.scene, {0, -35}));
    EXPECT_TRUE(f.node->physicsBody);
}

// With a height of 0 the ratio is 0, so the width stays 100 and only the height follows the drag,
// 0 + 30 = 30.
TEST(ResizeHandle, ElementWithoutHeightKeepsItsWidth) {
    HandleFixture f;
    f.node->size = {100, 0};
    f.handle->position = {0, 0};
    f.handle->mouseDown(eventAt(*f.t.scene, {0, 0}));
    ASSERT_TRUE(f.handle->press());
    EXPECT_EQ(f.handle->press()->imageRatio, 0);
    f.drag(30);
    EXPECT_EQ(f.node->size, (CGSize{100, 30}));
}

// Dragging writes the element's position, rounded, into the tab's selected object as "{120, 81 }".
TEST(ResizeHandle, WritesThePositionTextIntoTheOwningTab) {
    HandleFixture f;
    f.node->position = {120.4, 80.6};
    f.handle->mouseDown(eventAt(*f.t.scene, {120.4, 80.6 + 25}));
    f.handle->mouseDragged(eventAt(*f.t.scene, {120.4, 80.6 + 30}));
    EXPECT_EQ(f.t.tab->selectedObject().real_Position, "{120, 81 }");
}

// Release rebuilds the body with the same category and contact masks; its area follows the new
// 160x80. Only the device entry whose names include defaultDevice gets the new size. The iPad-only
// entry stays without a size, and positions are kept.
TEST(ResizeHandle, ReleaseRebuildsTheBodyAndStoresTheSize) {
    HandleFixture f;
    f.node->devices =
        std::vector{device("iPad", "{1,1}"), device("defaultDevice,iPad", "{5,5}", "{100.0,50.0}")};
    f.handle->mouseDown(eventAt(*f.t.scene, {0, 25}));
    f.drag(55);
    f.handle->mouseUp(eventAt(*f.t.scene, {0, 55}));
    EXPECT_FALSE(f.handle->isDragging);
    ASSERT_TRUE(f.node->physicsBody);
    EXPECT_EQ(f.node->physicsBody->categoryBitMask, 2u | 32u);
    EXPECT_EQ(f.node->physicsBody->contactTestBitMask, 64u);
    EXPECT_EQ(f.node->physicsBody->collisionBitMask, 64u);
    EXPECT_TRUE(f.node->physicsBody->affectedByGravity);
    EXPECT_FALSE(f.node->physicsBody->isDynamic);
    EXPECT_NEAR(f.node->physicsBody->area(), 160.0 * 80 / (150.0 * 150), 1e-6);
    // The new size is the element's default-device size, as a size edit in the inspector would be.
    EXPECT_EQ((*f.node->devices)[0].size, std::nullopt);
    EXPECT_EQ((*f.node->devices)[1].size, "{160.0,80.0}");
    EXPECT_EQ((*f.node->devices)[1].position, "{5,5}");
}

// With no devices, release creates a single defaultDevice entry. A drag of +10 gives height 60 and
// width 120.
TEST(ResizeHandle, ReleaseMakesTheDefaultDeviceEntryWhenThereIsNone) {
    HandleFixture f;
    f.node->devices.reset();
    f.handle->mouseDown(eventAt(*f.t.scene, {0, 25}));
    f.drag(35);
    f.handle->mouseUp({});
    ASSERT_TRUE(f.node->devices);
    ASSERT_EQ(f.node->devices->size(), 1u);
    EXPECT_EQ((*f.node->devices)[0].deviceName, "defaultDevice");
    EXPECT_EQ((*f.node->devices)[0].size, "{120.0,60.0}");
}

// A ground element resizes but keeps its stored size record. A handle of type right leaves the
// size, the body and the position text untouched.
TEST(ResizeHandle, GroundKeepsItsSizeRecordAndRightHandlesDoNothing) {
    HandleFixture ground(sceneObjectType::ground);
    ground.node->devices = std::vector{device("defaultDevice", "{0,0}", "{10.0,10.0}")};
    ground.handle->mouseDown(eventAt(*ground.t.scene, {0, 25}));
    ground.drag(55);
    ground.handle->mouseUp({});
    EXPECT_EQ((*ground.node->devices)[0].size, "{10.0,10.0}");

    HandleFixture f;
    f.handle->sizeType = shapeNode::SizerType::right;
    platform::SKPhysicsBodyPtr body = f.node->physicsBody;
    f.handle->mouseDown(eventAt(*f.t.scene, {0, 25}));
    f.drag(55);
    f.handle->mouseUp({});
    EXPECT_EQ(f.node->size, (CGSize{100, 50}));
    EXPECT_EQ(f.node->physicsBody, body);
    EXPECT_EQ(f.t.tab->selectedObject().real_Position, "");
}

// A press and release with no drag keeps the same body, adds no devices and does not mark the
// project dirty.
TEST(ResizeHandle, AClickWithoutDragChangesNothing) {
    HandleFixture f;
    platform::SKPhysicsBodyPtr body = f.node->physicsBody;
    f.handle->mouseDown(eventAt(*f.t.scene, {0, 25}));
    f.handle->mouseUp({});
    EXPECT_EQ(f.node->physicsBody, body);
    EXPECT_FALSE(f.node->devices);
    EXPECT_FALSE(f.t.tab->isProjectDirty());
}

// The scene is given a size before routing. The press at {3, 28} reaches the handle through the
// scene, and the drag to 55 gives the same 160x80 as a direct drag.
TEST(ResizeHandle, IsReachedThroughTheScenesMouseRouting) {
    HandleFixture f;
    f.t.scene->size = {400, 400};
    f.t.scene->mouseDownAtScenePoint({3, 28});
    f.t.scene->mouseDraggedAtScenePoint({3, 55});
    f.t.scene->mouseUpAtScenePoint({3, 55});
    EXPECT_EQ(f.node->size, (CGSize{160, 80}));
    EXPECT_TRUE(f.t.tab->isProjectDirty()) << "a resize is a change of the level";
}
