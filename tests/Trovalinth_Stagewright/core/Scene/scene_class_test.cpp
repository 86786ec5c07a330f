// The editor scene: layers, arrows and label, clearing, the position label, snap contacts, mouse-up.

#include "scene_support.h"

#include "Trovalinth_Stagewright/Scene/SKLabel.h"
#include "Trovalinth_Stagewright/Scene/navigationNode.h"

#include "platform/scene/physics.h"

#include <cmath>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

// Collects the names of the node's direct children in tree order, so a single comparison checks
// both which children exist and the order they were added in.
std::vector<std::string> childNames(const SKNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.children())
        names.push_back(child->name);
    return names;
}

} // namespace

// The plain initialiser prints one line, then adds children in a fixed order. First come ten empty
// layers, then the four arrows, then the position label, which is last.
TEST(SceneClass, PlainInitialiserBuildsTenLayersThenArrowsAndLabel) {
    platform::CapturedOutput output;
    auto scene = sceneEditor::make();
    // Capturing starts before make, so the line printed by the constructor is the only output.
    EXPECT_EQ(output.lines(), std::vector<std::string>{"Into new scene"});

    EXPECT_EQ(childNames(*scene),
              (std::vector<std::string>{"backgroundNodes", "pinnedBackgroundNodes", "obstacleNodes",
                                        "characterNodes", "groundNodes", "coinsNodes", "artifactsNodes",
                                        "checkpointsNodes", "navigationNodes", "shieldsNodes", "navLeft",
                                        "navRight", "navTop", "navBottom", "positionXCount"}));
    // The first ten children are the layers. Each one must be exactly an SKNode at depth 1 at the
    // origin with no children.
    for (size_t i = 0; i < 10; ++i) {
        const auto& layer = scene->children()[i];
        const SKNode& node = *layer;
        // typeid on a reference to a polymorphic object gives its dynamic type, so a layer made as
        // a subclass of SKNode would fail here.
        EXPECT_EQ(typeid(node), typeid(SKNode)) << layer->name;
        EXPECT_EQ(layer->zPosition, 1.0);
        EXPECT_EQ(layer->position, (CGPoint{0, 0}));
        EXPECT_TRUE(layer->children().empty());
    }
    EXPECT_EQ(scene->layers()[0], scene->backgroundNodes);
    EXPECT_FALSE(scene->backgroundNodes->isUserInteractionEnabled);
    EXPECT_TRUE(scene->isUserInteractionEnabled);
    // The scene is its own contact delegate; the snap tests further down depend on this to see
    // floor contacts.
    EXPECT_EQ(scene->physicsWorld->contactDelegate, scene.get());
    ASSERT_TRUE(scene->backgroundList);
    EXPECT_EQ(*scene->backgroundList, trovalinth::Background{});

    // A new scene has size (0, 0): the arrows and label stand at their offsets from (0, 0).
    const std::pair<const char*, CGPoint> arrows[] = {
        {"navLeft", {60, 80}}, {"navRight", {180, 80}}, {"navTop", {120, 110}}, {"navBottom", {120, 50}}};
    // Example: navLeft is placed at offset (60, 80) from the frame corner, and with size (0, 0)
    // that corner is the origin.
    for (const auto& [name, at] : arrows) {
        auto arrow = std::dynamic_pointer_cast<navigationNode>(scene->childNode(name));
        ASSERT_TRUE(arrow) << name;
        EXPECT_EQ(arrow->position, at) << name;
        EXPECT_EQ(arrow->size, (CGSize{50, 50}));
        // A depth of 1000000 keeps the arrows and the label above the layers, which sit at depth
        // 1.
        EXPECT_EQ(arrow->zPosition, 1000000);
        EXPECT_TRUE(arrow->isUserInteractionEnabled);
        EXPECT_TRUE(arrow->moveDirection.has_value());
    }
    ASSERT_TRUE(scene->positionXCount);
    EXPECT_EQ(scene->positionXCount->text, "X: 0.0  Y: 0.0");
    EXPECT_EQ(scene->positionXCount->position, (CGPoint{220, 90}));
    EXPECT_EQ(scene->positionXCount->zPosition, 1000000);
    EXPECT_EQ(scene->positionXCount.get(), scene->childNode("positionXCount").get());

    // Field defaults.
    EXPECT_EQ(scene->sceneSize, (CGSize{0, 0}));
    EXPECT_EQ(scene->sceneScaleMode, platform::SKSceneScaleMode::aspectFit);
    EXPECT_EQ(scene->sceneAnchorPoint, (CGPoint{0.5, 0.5}));
    EXPECT_EQ(scene->sceneOrientation, trovalinth::sceneOrientationType::landscape);
    EXPECT_EQ(scene->levelEndX, 0);
    EXPECT_TRUE(scene->groundBaseVariants.empty());
    // Each new scene gets its own id, so a second scene made here must differ.
    EXPECT_NE(scene->id, sceneEditor::make()->id);
    // A scene cleared with false gives up its layers and its world, as the clearing tests below
    // show.
    scene->clearScene(false);
}

// The size initialiser builds no layers, no background list and no contact delegate. It also
// prints nothing, unlike the plain one.
TEST(SceneClass, SizeInitialiserMakesNoLayers) {
    platform::CapturedOutput output;
    auto scene = sceneEditor::make(CGSize{800, 600});
    EXPECT_TRUE(output.lines().empty());
    EXPECT_TRUE(scene->children().empty());
    EXPECT_FALSE(scene->backgroundList);
    EXPECT_FALSE(scene->obstacleNodes);
    EXPECT_EQ(scene->physicsWorld->contactDelegate, nullptr);
    EXPECT_EQ(scene->anchorPoint, (CGPoint{0.5, 0.5}));
    EXPECT_EQ(scene->levelEndX, 0);
    // Operations on absent layers add nothing and do not fail.
    scene->updatePositionLabel();
    scene->clearScene(false);
}

// The anchor point is (0.5, 0.5), so a 1000 x 500 frame has its lower-left corner at (-500, -250).
// Each arrow keeps its offset from that corner, so navLeft ends up at (-440, -170).
TEST(SceneClass, PositionNavigationNodesFollowsTheFrame) {
    auto scene = sceneEditor::make();
    scene->size = {1000, 500};
    scene->positionNavigationNodes();
    EXPECT_EQ(scene->childNode("navLeft")->position, (CGPoint{-500 + 60, -250 + 80}));
    EXPECT_EQ(scene->childNode("navBottom")->position, (CGPoint{-500 + 120, -250 + 50}));
    EXPECT_EQ(scene->positionXCount->position, (CGPoint{-500 + 220, -250 + 90}));
    scene->clearScene(false);
}

// clearScene(true) empties each layer but keeps it attached, and leaves the snap list alone.
// clearScene(false) detaches and nulls the layers, detaches the label and empties the snap list.
TEST(SceneClass, ClearSceneKeepingOrDroppingLayers) {
    TabWithScene t;
    auto& scene = *t.scene;
    // Each layer is given one child so that the emptiness checked after clearing means something.
    for (const auto& layer : scene.layers())
        layer->addChild(SKNode::node());
    auto marked = plainElement(sceneObjectType::obstacles, {10, 10});
    scene.nodeIntersected.push_back(marked);

    scene.clearScene(true);
    for (const auto& layer : scene.layers()) {
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->parent(), &scene);
        EXPECT_TRUE(layer->children().empty());
    }
    EXPECT_EQ(scene.nodeIntersected.size(), 1u);

    // Copying the layer pointers keeps them alive after the scene lets them go, so their parent
    // can still be checked.
    auto layersBefore = scene.layers();
    scene.clearScene(false);
    for (const auto& layer : scene.layers())
        EXPECT_FALSE(layer);
    for (const auto& layer : layersBefore)
        EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_EQ(scene.positionXCount->parent(), nullptr);
    EXPECT_TRUE(scene.nodeIntersected.empty());
    // The arrows stay; a cleared scene builds nothing into its absent layers.
    EXPECT_TRUE(scene.childNode("navLeft"));
    // With the layers null, addCoin places nothing. The four arrows remain, and the label was
    // already detached, which gives 4 children.
    scene.addCoin(trovalinth::Coin{}, trovalinth::Coins{}, {});
    EXPECT_EQ(scene.children().size(), 4u);
}

// A scene cleared for good (its tab closed, another level shown) lets its simulation go at once with
// every body in it, before its nodes go; a body whose node outlives the scene is then in no world, and
// the scene keeps an empty world of its own. A scene emptied to be refilled keeps its world.
TEST(SceneClass, ClearingForGoodLetsTheWorldGoAtOnce) {
    TabWithScene t;
    auto& scene = *t.scene;
    const auto placed = [&](CGPoint at) {
        auto node = plainElement(sceneObjectType::obstacles, {20, 20});
        node->position = at;
        node->physicsBody = platform::SKPhysicsBody::rectangleOf({20, 20});
        node->physicsBody->isDynamic = false;
        scene.obstacleNodes->addChild(node);
        // One simulation step puts the body into the world, so it can be found at its position.
        scene.physicsWorld->simulate(scene, 1.0 / 60);
        EXPECT_EQ(scene.physicsWorld->body(at), node->physicsBody);
        return node;
    };

    // A weak pointer lets the test see whether the scene alone kept the first world alive.
    const std::weak_ptr<platform::SKPhysicsWorld> first = scene.physicsWorld;
    placed({100, 50});
    scene.clearScene(true);
    // Clearing in order to refill keeps the same world.
    EXPECT_EQ(scene.physicsWorld, first.lock());

    // The test holds this node, so it outlives the layers that clearScene(false) lets go.
    const auto kept = placed({200, 50});
    scene.clearScene(false);
    // Once the world has expired, the scene no longer holds it and no other owner does either.
    EXPECT_TRUE(first.expired());
    ASSERT_TRUE(scene.physicsWorld);
    EXPECT_EQ(scene.physicsWorld->contactDelegate, nullptr);
    // The replacement world starts empty and has no delegate, so the kept body is not in it.
    EXPECT_EQ(scene.physicsWorld->body({200, 50}), nullptr);
    scene.physicsWorld->simulate(scene, 1.0 / 60);
    // The node that outlived the scene's layers lets its body go without a world.
    EXPECT_EQ(kept->parent(), nullptr);
    // The body is dropped after its world has already gone.
    kept->physicsBody.reset();
}

// The label shows the negated position of the navigation layer, with one decimal. A layer at
// (-250, 12.5) reads "X: 250.0  Y: -12.5". Negative zero reads 0.0, and -1e16 is printed in
// exponent form.
TEST(SceneClass, PositionLabelShowsTheNegatedScrollPosition) {
    struct Case {
        CGPoint layer;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0}, "X: 0.0  Y: 0.0"},       {{-250, 12.5}, "X: 250.0  Y: -12.5"},
        {{-0.0, 0.0}, "X: 0.0  Y: 0.0"},  {{50, -0.1}, "X: -50.0  Y: 0.1"},
        {{-1e16, 0}, "X: 1e+16  Y: 0.0"},
    };
    auto scene = sceneEditor::make();
    for (const auto& c : cases) {
        scene->navigationNodes->position = c.layer;
        // update is what refreshes the label after the layer has moved.
        scene->update(0);
        EXPECT_EQ(scene->positionXCount->text, c.text);
    }
    scene->clearScene(false);
    // Without a navigation layer the label shows zeros.
    scene->updatePositionLabel();
    EXPECT_EQ(scene->positionXCount->text, "X: 0.0  Y: 0.0");
}

TEST(SceneClass, DidMovePrintsSceneAndViewSize) {
    auto scene = sceneEditor::make();
    scene->size = {874, 402};
    // Capturing starts after make, so only the line printed by present is seen. Both sizes are
    // printed with one decimal.
    platform::CapturedOutput output;
    scene->present(nullptr, {1000, 500});
    EXPECT_EQ(output.lines(),
              std::vector<std::string>{"SCENE size: (874.0, 402.0)\n  View size: (1000.0, 500.0)"});
    scene->dismiss();
    scene->clearScene(false);
}

namespace {

// Two floor-category element nodes overlapping in a presented scene; the second's body is dynamic so
// that the contact is reported.
struct SnapFixture {
    // The frame is large and gravity is zero, so the bodies stay where the test puts them. Both
    // sections are 100 x 40 and floor-category, and only the second is dynamic.
    SnapFixture() {
        t.scene->size = {2000, 2000};
        t.scene->physicsWorld->gravity = {0, 0};
        first = plainElement(sceneObjectType::ground, {100, 40});
        second = plainElement(sceneObjectType::ground, {100, 40});
        const uint32_t floor = trovalinth::rawValue(trovalinth::collisionTypes::floor);
        first->createPhysicsBody(floor, floor, 0, false, false);
        second->createPhysicsBody(floor, floor, 0, false, true);
        t.scene->groundNodes->addChild(first);
        t.scene->groundNodes->addChild(second);
        // The scene is presented so that tick advances its physics world.
        t.scene->present(nullptr, {2000, 2000});
    }
    // Dismissing ends the presentation before the tab and its scene are destroyed.
    ~SnapFixture() { t.scene->dismiss(); }
    // Each frame ticks once and then moves the clock forward by 1/60.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            t.scene->tick(clock);
            clock += 1.0 / 60;
        }
    }
    TabWithScene t;
    std::shared_ptr<elementNode> first, second;
    double clock = 0;
};

} // namespace

// The bodies are 100 wide, so an offset of 30 still overlaps. Compared with the first, a second
// whose middle lies to the left snaps right, and one to the right or level with it snaps top. When
// the second is selected, the first becomes the marked node and snaps right.
TEST(SceneClass, SnapContactMarksTheSecondNode) {
    struct Case {
        double firstX, secondX;
        bool secondSelected;
        trovalinth::pathDirection expected;
        bool firstIsTarget;
    };
    const Case cases[] = {
        {0, -30, false, trovalinth::pathDirection::right, false}, // second's middle left of first's
        {0, 30, false, trovalinth::pathDirection::top, false},    // right of it: top, not left
        {0, 0, false, trovalinth::pathDirection::top, false},     // equal middles
        {0, 30, true, trovalinth::pathDirection::right, true},    // selected second is the reference
    };
    for (const auto& c : cases) {
        SnapFixture f;
        f.first->position = {c.firstX, 0};
        f.second->position = {c.secondX, 0};
        f.second->activelySelected = c.secondSelected;
        // Two frames give the world a step in which to report the contact before the checks run.
        f.frames(2);
        auto target = c.firstIsTarget ? f.first : f.second;
        auto other = c.firstIsTarget ? f.second : f.first;
        // Exactly one node is listed per contact, and only that node carries the marker image.
        ASSERT_EQ(f.t.scene->nodeIntersected.size(), 1u) << c.secondX;
        EXPECT_EQ(f.t.scene->nodeIntersected[0], target);
        EXPECT_EQ(target->snaptoLocation, c.expected);
        EXPECT_TRUE(target->childNode("snapToImage"));
        EXPECT_FALSE(other->childNode("snapToImage"));
    }
}

// The marker stays while the bodies touch and is not listed twice. It goes once they are apart,
// and comes back with a new contact.
TEST(SceneClass, SnapMarkerGoesOnceNothingIsTouched) {
    SnapFixture f;
    f.second->position = {30, 0};
    f.frames(2);
    ASSERT_TRUE(f.second->childNode("snapToImage"));
    f.frames(2);
    EXPECT_TRUE(f.second->childNode("snapToImage")) << "still touching";
    EXPECT_EQ(f.t.scene->nodeIntersected.size(), 1u) << "each contact lists its node once";

    // At x = 500 the 100-wide bodies no longer overlap; three frames let the end of contact be
    // seen.
    f.second->position = {500, 0};
    f.frames(3);
    EXPECT_FALSE(f.second->childNode("snapToImage"));
    EXPECT_TRUE(f.t.scene->nodeIntersected.empty()) << "a node whose marker went is no longer asked";

    f.second->position = {30, 0};
    f.frames(2);
    EXPECT_TRUE(f.second->childNode("snapToImage")) << "a new contact marks it again";
    EXPECT_EQ(f.t.scene->nodeIntersected.size(), 1u);
}

// A category with any bit besides floor gives no snap at all.
TEST(SceneClass, SnapIgnoresOtherCategories) {
    SnapFixture f;
    const uint32_t floor = trovalinth::rawValue(trovalinth::collisionTypes::floor);
    // The second node gets a body whose category is floor plus one more bit, while its contact
    // mask stays floor.
    f.second->createPhysicsBody(floor | 2, floor, 0, false, true);
    f.frames(2);
    EXPECT_TRUE(f.t.scene->nodeIntersected.empty());
}

// mouseUp clears activelySelected only on the node the tab has selected. Here that happens only
// for the non-repeated obstacle, while the background and the repeated coin stay active.
TEST(SceneClass, MouseUpEndsTheActiveSelection) {
    struct Case {
        sceneObjectType type;
        bool repeated;
        bool staysActive;
    };
    const Case cases[] = {{sceneObjectType::obstacles, false, false},
                          {sceneObjectType::background, false, true},
                          {sceneObjectType::coin, true, true}};
    for (const auto& c : cases) {
        TabWithScene t;
        auto node = plainElement(c.type, {10, 10});
        node->name = "picked";
        node->repeatedNode = c.repeated;
        node->activelySelected = true;
        t.scene->obstacleNodes->addChild(node);
        // The tab has no node of this name selected yet, so the flag stays as it is.
        t.scene->mouseUp({});
        EXPECT_TRUE(node->activelySelected) << "not selected yet";
        t.select("picked");
        t.scene->mouseUp({});
        EXPECT_EQ(node->activelySelected, c.staysActive);
    }
}

// The coin layer comes after the obstacle layer in tree order, so of two nodes with the same name
// the one in the coin layer wins. A name no node has gives null.
TEST(SceneClass, SelectedElementNodeIsTheLastMatchInTreeOrder) {
    TabWithScene t;
    auto first = plainElement(sceneObjectType::obstacles, {10, 10});
    auto second = plainElement(sceneObjectType::coin, {10, 10});
    first->name = second->name = "same";
    t.scene->obstacleNodes->addChild(first);
    t.scene->coinNodes->addChild(second);
    t.select("same");
    EXPECT_EQ(t.scene->selectedElementNode(), second);
    t.select("other");
    EXPECT_EQ(t.scene->selectedElementNode(), nullptr);
}

// The node found for a name is given again without a walk only while it keeps that name and stays in
// the scene; otherwise the tree is searched afresh.
TEST(SceneClass, TheRememberedElementFollowsRenamesAndRemovals) {
    TabWithScene t;
    auto rock = plainElement(sceneObjectType::obstacles, {10, 10});
    rock->name = "rock";
    t.scene->obstacleNodes->addChild(rock);
    t.select("rock");
    EXPECT_EQ(t.scene->selectedElementNode(), rock);
    EXPECT_EQ(t.scene->rememberedElement("rock"), rock);

    // Renamed: the old name finds nothing, the new one finds it.
    rock->name = "stone";
    // Once the node has been renamed, looking up the old name no longer returns the remembered
    // node.
    EXPECT_EQ(t.scene->rememberedElement("rock"), nullptr);
    EXPECT_EQ(t.scene->selectedElementNode(), nullptr);
    t.select("stone");
    EXPECT_EQ(t.scene->selectedElementNode(), rock);

    // Taken out of the scene, and another node of that name placed: the new one is found.
    rock->removeFromParent();
    // A node taken out of the scene is no longer returned for its name, even though its name is
    // unchanged.
    EXPECT_EQ(t.scene->rememberedElement("stone"), nullptr);
    auto other = plainElement(sceneObjectType::coin, {10, 10});
    other->name = "stone";
    t.scene->coinNodes->addChild(other);
    // A fresh search finds the new node that has the same name.
    EXPECT_EQ(t.scene->selectedElementNode(), other);
    other->removeFromParent();
    EXPECT_EQ(t.scene->selectedElementNode(), nullptr);
}

// A menu item starts with only its title; the default one has no node id either.
TEST(SceneClass, NodeMenuItemStartsEmpty) {
    NodeMenuItem item("Obstacle: rock");
    EXPECT_EQ(item.title, "Obstacle: rock");
    EXPECT_FALSE(item.nodeId);
    EXPECT_FALSE(item.nodeType);
    EXPECT_FALSE(NodeMenuItem{}.nodeId);
}

// Each segment covers the half-open range [x, x + width). Where segments overlap, the one later in
// the list decides. So x = 50 falls in both the first and second segments and gives 20. x = 150 is
// outside both and gives 0, and a segment of zero width covers nothing.
TEST(SceneClass, GroundHeightIsTheLastCoveringSegment) {
    auto scene = sceneEditor::make(CGSize{100, 100});
    EXPECT_EQ(scene->determineGroundBaseY(5), 0);
    scene->groundBaseVariants = {CGRect{{0, 10}, {100, 0}}, CGRect{{50, 20}, {100, 0}},
                                 CGRect{{300, 30}, {0, 0}}};
    const std::pair<double, double> cases[] = {{-1, 0},  {0, 10},     {49.9, 10}, {50, 20},
                                               {99, 20}, {149.9, 20}, {150, 0},   {300, 0}};
    for (const auto& [x, y] : cases)
        EXPECT_EQ(scene->determineGroundBaseY(x), y) << x;
}
