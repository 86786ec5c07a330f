// Selecting an element into the tab's inspector models, the scene helpers, and rebuilding the ground.

#include "scene_support.h"

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "platform/scene/effect.h"
#include "platform/scene/physics.h"

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

// An element node of a kind in the layer of its kind, named, with a body.
std::shared_ptr<elementNode> placed(TabWithScene& t, sceneObjectType type, const std::string& name,
                                    CGSize size = {40, 20}) {
    // The body uses fixed masks of 2, 64 and 64, and it is dynamic.
    auto node = plainElement(type, size);
    node->name = name;
    node->createPhysicsBody(2, 64, 64, false, true);
    // Ground and background nodes go in their own layers; every other kind, coins included, goes
    // in the obstacle layer.
    std::shared_ptr<SKNode> layer = t.scene->obstacleNodes;
    if (type == sceneObjectType::ground) layer = t.scene->groundNodes;
    if (type == sceneObjectType::background) layer = t.scene->backgroundNodes;
    layer->addChild(node);
    return node;
}

// The model the selection fills, with the values made fresh (random identifiers) taken from what it
// produced.
selectedObjectModel expectedObject(const projectTab& tab, const elementNode& node) {
    // The fields holding fresh random identifiers are copied from what the tab produced, so the
    // comparison skips them. The position and size texts fit a 40 x 20 node at the origin.
    selectedObjectModel o;
    o.effectSelected = tab.selectedObject().effectSelected;
    o.backgroundSelectedId = tab.selectedObject().backgroundSelectedId;
    o.physics.id = tab.selectedObject().physics.id;
    o.type = node.elementType();
    o.name = node.name;
    // The position text puts a space before the closing brace.
    o.real_Position = "{0, 0 }";
    o.displayedSize = "{40, 20 }";
    o.alpha = 1;
    o.isDynamic = true;
    return o;
}

void expectSameModel(const selectedObjectModel& actual, const selectedObjectModel& expected) {
    // Field by field, so a failure names the field.
    platform::plist::forEachField(actual, expected, [](const char* key, const auto& a, const auto& b) {
        // Each field is compared on its own, so a failure names the field that differs.
        EXPECT_TRUE(platform::plist::valueEqual(a, b)) << "field " << key;
    });
}

} // namespace

// selectNode prints a Start line and an END line, opens the inspector and sets the phase to
// Selected. Position 120.4, 56.6 rounds to "{120, 57 }". The lines are checked only by their ends
// because of the text before them.
TEST(Selection, CommonFieldsPhaseGlowAndLog) {
    TestWorkspace ws;
    TabWithScene t;
    auto node = placed(t, sceneObjectType::coin, "coin-1");
    node->position = {120.4, 56.6};
    node->zPosition = 7;
    node->alpha = 0.5;
    node->imageOverride = "gold";
    node->property_objectName = "Gold";
    node->property_useGravity = true;
    // The inspector is shut first, so when it reads true afterwards, selectNode is what opened it.
    sceneSettings().setIsInspectorPresented(false);

    platform::CapturedOutput output;
    t.scene->selectNode(node);
    ASSERT_EQ(output.lines().size(), 2u);
    EXPECT_TRUE(output.lines()[0].ends_with(": Start"));
    EXPECT_TRUE(output.lines()[1].ends_with(": END"));
    EXPECT_TRUE(sceneSettings().isInspectorPresented());
    EXPECT_EQ(t.tab->elementPhase(), selectionPhase::Selected);

    const auto& o = t.tab->selectedObject();
    EXPECT_EQ(o.name, "coin-1");
    EXPECT_EQ(o.type, sceneObjectType::coin);
    EXPECT_EQ(o.real_Position, "{120, 57 }");
    EXPECT_EQ(o.displayedSize, "{40, 20 }");
    EXPECT_EQ(o.zPosition, 7);
    EXPECT_EQ(o.alpha, 0.5);
    EXPECT_TRUE(o.useGravity);
    EXPECT_TRUE(o.isDynamic);
    EXPECT_EQ(o.image, "gold");
    EXPECT_EQ(o.property_objectName, "Gold");
    // The effect selection is a 36-character identifier text, made fresh on each selection.
    EXPECT_EQ(o.effectSelected.size(), 36u);

    // The glow is a child at depth -1, which puts it beneath the sprite, and it holds a single
    // effect node.
    auto glow = node->childNode("glow");
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->zPosition, -1);
    ASSERT_EQ(glow->children().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::SKEffectNode>(glow->children()[0]));
    EXPECT_FALSE(node->activelySelected) << "only selectElement marks the node";

    // Selecting it again changes nothing and prints nothing.
    node->alpha = 0.25;
    platform::CapturedOutput again;
    t.scene->selectNode(node);
    EXPECT_TRUE(again.lines().empty());
    EXPECT_EQ(t.tab->selectedObject().alpha, 0.5);
    // After the phase changed it is selected anew, with one glow.
    t.tab->setElementPhase(selectionPhase::NotSelected);
    t.scene->selectNode(node);
    EXPECT_EQ(t.tab->selectedObject().alpha, 0.25);
    int glows = 0;
    for (const auto& child : node->children())
        glows += child->name == "glow";
    EXPECT_EQ(glows, 1);
}

// An element selected again takes back the glow it had, with the picture blurred for it, while its
// picture and size are as they were; the scene keeps the last two glows it made.
TEST(Selection, ReselectingTakesBackTheGlowMadeForTheSamePicture) {
    // When an element is selected again with the same picture and size, it gets back the glow
    // object it had before. Selecting another element takes that glow off the first one.
    TestWorkspace ws;
    TabWithScene t;
    auto first = placed(t, sceneObjectType::shield, "first");
    auto second = placed(t, sceneObjectType::shield, "second");
    auto third = placed(t, sceneObjectType::shield, "third");
    const auto select = [&](const std::shared_ptr<elementNode>& node) {
        t.scene->selectNode(node);
        const auto glow = node->childNode("glow");
        EXPECT_TRUE(glow);
        return glow;
    };
    const auto firstGlow = select(first), secondGlow = select(second);
    EXPECT_NE(firstGlow, secondGlow);
    // Reselecting the first element returns the very same glow pointer.
    EXPECT_EQ(select(first), firstGlow);
    EXPECT_FALSE(second->childNode("glow"));
    EXPECT_EQ(select(second), secondGlow);

    // Resized: a glow of the new size.
    first->size = {first->size.width + 10, first->size.height};
    const auto resized = select(first);
    EXPECT_NE(resized, firstGlow);
    ASSERT_EQ(resized->children().size(), 1u);
    // The glow's only child is the effect node, and the effect node's child is the sprite copy
    // that gets blurred.
    const auto copy =
        std::dynamic_pointer_cast<platform::SKSpriteNode>(resized->children()[0]->children()[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->size, first->size);
    EXPECT_EQ(copy->texture.get(), first->texture.get());
    // Two glows made since the second element's: it gets a new one.
    select(third);
    EXPECT_NE(select(second), secondGlow);
    // The third's glow is still cached and is attached back to the third.
    EXPECT_EQ(select(third)->parent(), third.get());
}

// Ending a selection takes the glow from the elements of its own scene only; selecting another element
// moves the glow there.
TEST(Selection, EndingASelectionTakesTheGlowOfItsSceneOnly) {
    // Each of the two tabs has its own scene. Ending or moving a selection in one scene does not
    // touch the glow in the other.
    TestWorkspace ws;
    TabWithScene one, two;
    auto first = placed(one, sceneObjectType::shield, "first");
    auto second = placed(one, sceneObjectType::shield, "second");
    auto other = placed(two, sceneObjectType::shield, "other");
    one.scene->selectNode(first);
    two.scene->selectNode(other);
    ASSERT_TRUE(first->childNode("glow"));
    ASSERT_TRUE(other->childNode("glow"));

    one.scene->selectNode(second);
    EXPECT_FALSE(first->childNode("glow"));
    EXPECT_TRUE(second->childNode("glow"));
    EXPECT_TRUE(other->childNode("glow"));

    one.scene->removeSelectionGlow();
    EXPECT_FALSE(second->childNode("glow"));
    EXPECT_TRUE(other->childNode("glow"));
    two.scene->removeSelectionGlow();
    EXPECT_FALSE(other->childNode("glow"));
}

// Each coordinate rounds half to even and keeps the sign of zero. So -0.4 gives "-0", 10.5 gives
// 10, 11.5 gives 12 and -2.5 gives -2.
TEST(Selection, PositionTextsRoundEachCoordinate) {
    TestWorkspace ws;
    TabWithScene t;
    const std::pair<CGPoint, const char*> cases[] = {
        {{120.4, 56.6}, "{120, 57 }"}, {{-0.4, 10.5}, "{-0, 10 }"}, {{11.5, -2.5}, "{12, -2 }"}};
    int i = 0;
    for (const auto& [at, text] : cases) {
        auto node = placed(t, sceneObjectType::shield, "n" + std::to_string(i++));
        node->position = at;
        t.scene->selectNode(node);
        EXPECT_EQ(t.tab->selectedObject().real_Position, text);
    }
}

// Obstacle override fields are copied into the model, and comma-separated lists become enum lists.
// A node with no override still gets usePhysics on, an empty class list and isVisible true.
TEST(Selection, ObstacleTable) {
    TestWorkspace ws;
    TabWithScene t;
    auto node = placed(t, sceneObjectType::obstacles, "rock-1");
    trovalinth::Obstacle r;
    r.objectClassType = "barrel,bridge";
    r.collisionMasks = trovalinth::CollisionDetection{};
    r.collisionMasks->category = "floor,humanPlayer";
    r.collisionMasks->contact = "enemyTouch";
    r.rotationProperties = trovalinth::RotationProperties{};
    r.rotationProperties->rotation = 45;
    r.rotationProperties->rotateDuration = 2;
    r.rotationProperties->rotateForever = true;
    r.rotationProperties->rotateType = "pendulum";
    r.isVisible = false;
    r.usePrecision = true;
    r.objectActsOn = "hero";
    r.callbackFunction = "hit";
    r.repeatCount = 4;
    node->obstacleOverrides = r;
    node->soundEffects = std::vector<trovalinth::GameSound>(2);
    node->physics = trovalinth::PhysicsProperty{};
    node->physics->radiuses = std::vector<trovalinth::RadiusPhysics>(1);
    t.scene->selectNode(node);

    selectedObjectModel e = expectedObject(*t.tab, *node);
    e.usePhysics = true;
    // The class list is parsed with the editor's own list parser, and the result must have two
    // entries.
    e.objectClassType = editValueOr(stringList("barrel,bridge", stringListKind::objectClassList),
                                    std::vector<trovalinth::objectClassType>{});
    EXPECT_EQ(e.objectClassType.size(), 2u);
    e.category = {trovalinth::collisionTypes::floor, trovalinth::collisionTypes::humanPlayer};
    e.soundEffects = *node->soundEffects;
    e.physics = *node->physics;
    e.rotation = 45;
    e.rotateDuration = 2;
    e.rotateForever = true;
    e.rotateType = trovalinth::rotationType::pendulum;
    e.isVisible = false;
    e.usePrecision = true;
    e.objectActsOn = "hero";
    e.callbackFunction = "hit";
    e.repeatCount = 4;
    expectSameModel(t.tab->selectedObject(), e);

    // Without an override record.
    auto bare = placed(t, sceneObjectType::obstacles, "rock-2");
    t.scene->selectNode(bare);
    selectedObjectModel b = expectedObject(*t.tab, *bare);
    b.usePhysics = true;
    b.objectClassType = {};
    b.isVisible = true;
    expectSameModel(t.tab->selectedObject(), b);
}

// Each block is one element kind with its override record. The model takes the kind's fields and
// isVisible, which is true when the record does not set it.
TEST(Selection, CharacterCollectiblesAndGroundTables) {
    TestWorkspace ws;
    TabWithScene t;
    {
        auto node = placed(t, sceneObjectType::character, "hero-1");
        node->characterOverrides = trovalinth::Character{};
        node->characterOverrides->collisionMasks = trovalinth::CollisionDetection{};
        node->characterOverrides->collisionMasks->contact = "enemyTouch";
        // Names that match no collision case are dropped, which leaves only floor.
        node->characterOverrides->collisionMasks->collision = "floor,noSuchCase";
        node->charClassType = trovalinth::characterClassType::enemy;
        t.scene->selectNode(node);
        selectedObjectModel e = expectedObject(*t.tab, *node);
        e.objectClassType = {};
        e.charClassType = trovalinth::characterClassType::enemy;
        e.contact = {trovalinth::collisionTypes::enemyTouch};
        e.collision = {trovalinth::collisionTypes::floor};
        e.isVisible = true;
        expectSameModel(t.tab->selectedObject(), e);
    }
    {
        auto node = placed(t, sceneObjectType::coin, "coin-1");
        node->coinOverrides = trovalinth::Coin{};
        node->coinOverrides->stack = true;
        node->coinOverrides->repeatCount = 3;
        node->coinOverrides->isVisible = false;
        t.scene->selectNode(node);
        selectedObjectModel e = expectedObject(*t.tab, *node);
        e.stacked = true;
        e.repeatCount = 3;
        e.isVisible = false;
        expectSameModel(t.tab->selectedObject(), e);
    }
    {
        auto node = placed(t, sceneObjectType::shield, "shield-1");
        node->shieldOverrides = trovalinth::Shield{};
        node->shieldOverrides->timed = 15;
        t.scene->selectNode(node);
        selectedObjectModel e = expectedObject(*t.tab, *node);
        e.timed = 15;
        e.isVisible = true;
        expectSameModel(t.tab->selectedObject(), e);
    }
    {
        auto node = placed(t, sceneObjectType::artifact, "gem-1");
        node->artifactOverrides = trovalinth::Artifact{};
        node->artifactOverrides->objectClassType = "barrel";
        t.scene->selectNode(node);
        selectedObjectModel e = expectedObject(*t.tab, *node);
        e.objectClassType = {trovalinth::objectClassType::barrel};
        e.isVisible = true;
        expectSameModel(t.tab->selectedObject(), e);
    }
    {
        auto node = placed(t, sceneObjectType::checkpoint, "flag-1");
        node->checkPointOverrides = trovalinth::CheckPointLocation{};
        node->checkPointOverrides->isVisible = false;
        t.scene->selectNode(node);
        selectedObjectModel e = expectedObject(*t.tab, *node);
        e.isVisible = false;
        expectSameModel(t.tab->selectedObject(), e);
    }
    {
        // For ground, the section's image and depth replace the node's image override and
        // zPosition. Its distance text "{250,0}" is parsed into a vector.
        auto node = placed(t, sceneObjectType::ground, "ground-1");
        node->imageOverride = "ignored";
        node->zPosition = 100;
        trovalinth::GroundSection g;
        g.image = "dirt";
        g.groundType = "Lava";
        g.distance = "{250,0}";
        g.imageBottomLayer = "rock";
        g.repeatCount = 2;
        g.groundPhysicsAngleType = "angle,mirage";
        g.stack = true;
        g.zPosition = 3;
        node->groundSection = g;
        t.scene->selectNode(node);
        selectedObjectModel e = expectedObject(*t.tab, *node);
        e.isVisible = true;
        e.zPosition = 3;
        e.groundType = trovalinth::groundBaseType::Lava;
        e.distance = {250, 0};
        e.image = "dirt";
        e.imageBottomLayer = "rock";
        e.repeatCount = 2;
        e.groundPhysicsAngleType = {trovalinth::groundPhysicsAngleType::angle,
                                    trovalinth::groundPhysicsAngleType::mirage};
        e.stacked = true;
        expectSameModel(t.tab->selectedObject(), e);
    }
}

// Selecting a background dims every other background node to 0.2 and sets the chosen one to 1.0.
// The model is then filled from the background image whose id matches.
TEST(Selection, BackgroundTableAndDimming) {
    TestWorkspace ws;
    TabWithScene t;
    auto other = placed(t, sceneObjectType::background, "sky");
    auto node = placed(t, sceneObjectType::background, "hills");
    node->alpha = 0.3;
    trovalinth::BackgroundImage image;
    image.image = "hills";
    image.pinned = true;
    image.scrollOrientation = "vertical";
    image.speed = 2;
    trovalinth::PinnedRange withRange, without;
    // The range "10...20" gives a lower bound of 10 and an upper bound of 20. An entry with no
    // range gets an upper bound of 0, and one with no id is given an id.
    withRange.range = "10...20";
    without.range.reset();
    without.id.reset();
    image.pinnedRanges = std::vector{withRange, without};
    t.scene->backgroundList->backgrounds = std::vector{image};
    node->backgroundAssociatedId = image.id;
    t.scene->selectNode(node);

    EXPECT_EQ(other->alpha, 0.2);
    EXPECT_EQ(node->alpha, 1.0);
    const auto& o = t.tab->selectedObject();
    EXPECT_EQ(o.backgroundSelectedId, *image.id);
    EXPECT_EQ(o.image, "hills");
    EXPECT_TRUE(o.pinned);
    EXPECT_EQ(o.backgroundScrollOrientation, trovalinth::scrollOrientationType::vertical);
    EXPECT_EQ(o.speed, 2);
    EXPECT_EQ(o.zPosition, 1.0) << "an absent depth gives 1.0";
    EXPECT_TRUE(o.isVisible);
    ASSERT_EQ(o.pinnedRanges.size(), 2u);
    EXPECT_EQ(o.pinnedRanges[0].id, withRange.id);
    EXPECT_EQ(o.pinnedRanges[0].lowerBound, 10);
    EXPECT_EQ(o.pinnedRanges[0].upperBound, 20);
    EXPECT_TRUE(o.pinnedRanges[1].id);
    EXPECT_EQ(o.pinnedRanges[1].upperBound, 0);

    // An id no image carries: only the alphas change.
    t.tab->setElementPhase(selectionPhase::NotSelected);
    // An id that no image carries: the image comes from the node's override, pinned is false, and
    // the model's background id is not the node's id.
    node->backgroundAssociatedId = platform::UUID();
    node->imageOverride = "own";
    t.scene->selectNode(node);
    EXPECT_EQ(t.tab->selectedObject().image, "own");
    EXPECT_NE(t.tab->selectedObject().backgroundSelectedId, *node->backgroundAssociatedId);
    EXPECT_FALSE(t.tab->selectedObject().pinned);

    // Ending the selection gives every background node full opacity again.
    other->alpha = 0.3;
    // Restoring opacity sets every background node back to 1, ends the selection and clears the
    // selected name.
    t.scene->restoreFullOpacity();
    EXPECT_EQ(other->alpha, 1.0);
    EXPECT_EQ(t.tab->elementPhase(), selectionPhase::NotSelected);
    EXPECT_EQ(t.tab->selectedObject().name, "");
}

// Only an entry named exactly "defaultDevice" is used, wherever it sits in the list;
// "defaultDevice,iPad" does not match. The ratio is width over height, so 64 / 32 gives 2, and the
// {0,40} case expects 0.025, which is 1/40. With no such entry, or no size, the size is (0, 0) and
// the ratio is 1.
TEST(Selection, DeviceModelFromTheDefaultDeviceEntry) {
    TestWorkspace ws;
    TabWithScene t;
    struct Case {
        std::vector<trovalinth::DeviceProperties> devices;
        CGSize size;
        double ratio;
        std::vector<publishedElementList> inherited;
    };
    auto entry = [](const std::string& name, std::optional<std::string> size) {
        trovalinth::DeviceProperties d;
        d.deviceName = name;
        d.size = std::move(size);
        return d;
    };
    const Case cases[] = {
        {{entry("defaultDevice", "{64,32}")}, {64, 32}, 2, {publishedElementList::size}},
        {{entry("defaultDevice", "{0,40}")}, {0, 40}, 0.025, {publishedElementList::size}},
        {{entry("defaultDevice", std::nullopt)}, {0, 0}, 1, {}},
        {{entry("iPad", "{64,32}")}, {0, 0}, 1, {}},
        {{entry("defaultDevice,iPad", "{64,32}")}, {0, 0}, 1, {}},
        {{entry("iPad", "{1,1}"), entry("defaultDevice", "{100,50}")},
         {100, 50},
         2,
         {publishedElementList::size}},
    };
    int i = 0;
    for (const auto& c : cases) {
        auto node = placed(t, sceneObjectType::coin, "c" + std::to_string(i++));
        node->devices = c.devices;
        t.scene->selectNode(node);
        const auto& d = t.tab->selectedDeviceObject();
        EXPECT_EQ(d.size, c.size);
        EXPECT_DOUBLE_EQ(d.aspectRatio, c.ratio);
        EXPECT_EQ(d.inherited, c.inherited);
        // Without a random range in the entry, the model shows the text of a zero range.
        EXPECT_EQ(d.randomPositionRange, "<0...0>,<0...0>");
        EXPECT_EQ(d.nameSelected, trovalinth::deviceName::defaultDevice);
    }

    // Every field, in the inspector's order; selectElement leaves the random range out.
    trovalinth::DeviceProperties full;
    full.deviceName = "defaultDevice";
    full.altPosition = "{1,2}";
    full.distance = "{3,4}";
    full.offset = "{5,6}";
    full.position = "{7.26,8.04}";
    full.randomPositionRange = "<1...2>,<3...4>";
    full.offsetEdge = "{9,10}";
    full.fontSize = 11;
    full.offsetHealthBar = "{12,13}";
    full.size = "{14,7}";
    full.selectorSize = "{15,16}";
    full.digitSize = "{17,18}";
    auto node = placed(t, sceneObjectType::coin, "full");
    node->devices = std::vector{full};
    t.scene->selectNode(node);
    selectedDeviceModel expected;
    expected.altPosition = {1, 2};
    expected.distance = {3, 4};
    expected.offset = {5, 6};
    // Positions are rounded to one decimal, so 7.26 becomes 7.3 and 8.04 becomes 8.0.
    expected.position = {7.3, 8.0};
    expected.randomPositionRange = "<1...2>,<3...4>";
    expected.offsetEdge = {9, 10};
    expected.fontSize = 11;
    expected.offsetHealthBar = {12, 13};
    expected.size = {14, 7};
    expected.selectorSize = {15, 16};
    expected.digitSize = {17, 18};
    expected.aspectRatio = 2;
    using P = publishedElementList;
    expected.inherited = {
        P::altPosition, P::distance, P::offset,          P::position, P::randomPositionRange,
        P::offsetEdge,  P::fontSize, P::offsetHealthBar, P::size,     P::selectorSize,
        P::digitSize};
    EXPECT_TRUE(t.tab->selectedDeviceObject() == expected);

    t.tab->setElementPhase(selectionPhase::NotSelected);
    // selectElement called directly leaves the random range empty and out of the inherited list.
    node->selectElement();
    EXPECT_EQ(t.tab->selectedDeviceObject().randomPositionRange, "");
    expected.randomPositionRange.clear();
    std::erase(expected.inherited, P::randomPositionRange);
    EXPECT_TRUE(t.tab->selectedDeviceObject() == expected);
}

// A base definition found in the workspace list by name wins over the node's override, so
// usePhysics is false. Its defaultDevice entry, found after the iPad one, becomes the base device
// entry.
TEST(Selection, BaseDefinitionOfTheElement) {
    TestWorkspace ws;
    TabWithScene t;
    trovalinth::Obstacle base;
    base.elementName = "rock";
    base.usePhysics = false;
    base.devices = std::vector{device("iPad", "{1,1}"), device("defaultDevice", "{2,2}")};
    workspaceObstacles = {base};
    trovalinth::GenericObject coinObject;
    // A coin record named "rock" is also in the workspace; the coin case below shows that a
    // definition of another type is not taken.
    coinObject.elementName = "rock";
    coinObject.sceneObjectType = "coin";
    workspaceObjects = {coinObject};

    auto node = placed(t, sceneObjectType::obstacles, "o1");
    node->defaultViewProperties = ElementDefinition(base);
    node->obstacleOverrides = trovalinth::Obstacle{};
    node->obstacleOverrides->usePhysics = true;
    t.scene->selectNode(node);
    EXPECT_FALSE(t.tab->selectedObject().usePhysics) << "the base definition wins";
    ASSERT_TRUE(t.tab->selectedDeviceObject().devicesDefaultBase);
    EXPECT_EQ(t.tab->selectedDeviceObject().devicesDefaultBase->position, "{2,2}");
    ASSERT_TRUE(t.tab->selectedObject().defaultViewProperties);

    // A definition name that matches no workspace obstacle, no override: physics on, no base entry.
    trovalinth::Obstacle unknown;
    unknown.elementName = "gone";
    auto orphan = placed(t, sceneObjectType::obstacles, "o2");
    orphan->defaultViewProperties = ElementDefinition(unknown);
    t.scene->selectNode(orphan);
    EXPECT_TRUE(t.tab->selectedObject().usePhysics);
    EXPECT_FALSE(t.tab->selectedDeviceObject().devicesDefaultBase);

    // A coin's definition of another type is not taken.
    auto coin = placed(t, sceneObjectType::coin, "c1");
    coin->defaultViewProperties = ElementDefinition(base);
    t.scene->selectNode(coin);
    EXPECT_FALSE(t.tab->selectedObject().defaultViewProperties);
    EXPECT_FALSE(t.tab->selectedObject().usePhysics);
}

// A plain obstacle leaves the animation model at its defaults, apart from the fresh physics id.
// For an animated node, texts are parsed and the first cycle-end entry fills the End fields.
TEST(Selection, AnimationModel) {
    TestWorkspace ws;
    TabWithScene t;
    auto plain = placed(t, sceneObjectType::obstacles, "plain");
    t.scene->selectNode(plain);
    selectedAnimationModel fresh;
    fresh.End_physics.id = t.tab->selectedAnimationObject().End_physics.id;
    EXPECT_TRUE(t.tab->selectedAnimationObject() == fresh);

    auto node = placed(t, sceneObjectType::obstacles, "animated");
    trovalinth::AnimationProperty x;
    x.velocity = "{3,-4}";
    x.animationFrameStart = 2;
    x.horizontalFlip = true;
    x.waitPerAnimationFrame = trovalinth::WaitPerAnimationFrame{};
    x.waitPerAnimationFrame->idle = 0.5;
    x.delays = trovalinth::Delays{};
    x.delays->fade = 1.5;
    x.delays->fadeRange = "1...2";
    trovalinth::CycleEndProperties first, noId, last;
    first.atlasName = "boom";
    first.fadeObstacle = true;
    first.zPosition = 9;
    first.objectClassType = "barrel";
    first.collisionMasks = trovalinth::CollisionDetection{};
    first.collisionMasks->category = "floor";
    noId.id.reset();
    last.devices = std::vector{device("defaultDevice", std::nullopt, "{10,20}")};
    x.cycleEndProperties = std::vector{first, noId, last};
    node->animationOverrides = x;
    t.scene->selectNode(node);

    const auto& a = t.tab->selectedAnimationObject();
    EXPECT_EQ(a.animationFrequency, "none");
    EXPECT_EQ(a.moveDirection, "") << "an absent move direction is the empty text";
    EXPECT_EQ(a.velocity, (platform::CGVector{3, -4}));
    EXPECT_EQ(a.animationFrameStart, 2);
    EXPECT_TRUE(a.horizontalFlip);
    EXPECT_EQ(a.waitPerFrame_idle, 0.5);
    EXPECT_EQ(a.delay_fade, 1.5);
    // The fade range "1...2" splits into a lower bound of 1 and an upper bound of 2.
    EXPECT_EQ(a.delay_fadeRange_lower, 1);
    EXPECT_EQ(a.delay_fadeRange_upper, 2);
    EXPECT_EQ(a.delay_initialRange_upper, 0);
    // The cycle-end entry without an id does not appear in the list.
    EXPECT_EQ(a.End_List, (std::vector<std::string>{first.id->uuidString(), last.id->uuidString()}));
    EXPECT_EQ(a.End_SelectedId, first.id->uuidString());
    EXPECT_EQ(a.End_atlasName, "boom");
    EXPECT_TRUE(a.End_fadeObstacle);
    EXPECT_EQ(a.End_zPosition, 9);
    EXPECT_EQ(a.End_objectClassType, std::vector{trovalinth::objectClassType::barrel});
    EXPECT_EQ(a.End_category, std::vector{trovalinth::collisionTypes::floor});
    EXPECT_TRUE(a.End_contact.empty());
    // On the first selection the first entry has no device list yet, so its size is (0, 0) and its
    // ratio is 0.
    EXPECT_EQ(a.End_size, (CGSize{0, 0}));
    EXPECT_EQ(a.End_aspectRatio, 0);

    // Every entry without a device list got the default device's entry; the last kept its own.
    const auto& entries = *node->animationOverrides->cycleEndProperties;
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(entries[i].devices);
        ASSERT_EQ(entries[i].devices->size(), 1u);
        EXPECT_EQ((*entries[i].devices)[0].deviceName, "defaultDevice");
        EXPECT_EQ((*entries[i].devices)[0].size, "{0,0}");
    }
    EXPECT_EQ((*entries[2].devices)[0].size, "{10,20}");

    // Selected again, the first entry now has its default entry: size (0, 0), ratio 1.
    t.tab->setElementPhase(selectionPhase::NotSelected);
    t.scene->selectNode(node);
    // The entry now has a size of (0, 0), which gives a ratio of 1.
    EXPECT_EQ(t.tab->selectedAnimationObject().End_aspectRatio, 1);
}

// selectElement first ends the other selection and then selects. The tab's phase changes to
// NotSelected and then to Selected, and the glow moves to the new node.
TEST(Selection, SelectElementEndsTheOtherSelection) {
    TestWorkspace ws;
    TabWithScene t;
    auto first = placed(t, sceneObjectType::obstacles, "first");
    auto second = placed(t, sceneObjectType::obstacles, "second");
    t.scene->selectNode(first);
    ASSERT_TRUE(first->childNode("glow"));

    std::vector<selectionPhase> phases;
    QObject::connect(t.tab.get(), &projectTab::elementPhaseChanged,
                     [&] { phases.push_back(t.tab->elementPhase()); });
    second->selectElement();
    EXPECT_FALSE(first->childNode("glow"));
    EXPECT_TRUE(second->childNode("glow"));
    EXPECT_TRUE(second->activelySelected);
    EXPECT_EQ(phases, (std::vector{selectionPhase::NotSelected, selectionPhase::Selected}));
    EXPECT_EQ(t.tab->selectedObject().name, "second");

    // selectNode on a node that already has a glow leaves another node's glow in place.
    auto third = placed(t, sceneObjectType::obstacles, "third");
    // A node that already has a child named glow, made by hand.
    third->addChild([] {
        auto glow = SKNode::node();
        glow->name = "glow";
        return glow;
    }());
    // Selecting a node that already has a glow does not remove the glow of the earlier selection;
    // only removeSelectionGlow does that.
    t.scene->selectNode(third);
    EXPECT_TRUE(second->childNode("glow"));
    t.scene->removeSelectionGlow();
    EXPECT_FALSE(second->childNode("glow"));

    // Every glow the editor gave goes, whichever way it came: a selection, an edit renewing it, a
    // selection from the node list; ending the selection leaves none in the level.
    t.scene->selectNode(first);
    renewSelectionGlow(*first);
    third->selectElement();
    EXPECT_FALSE(first->childNode("glow"));
    t.scene->selectNode(second);
    renewSelectionGlow(*second);
    t.scene->removeSelectionGlow();
    for (const auto& node : {first, second})
        EXPECT_FALSE(node->childNode("glow")) << node->name;
}

// Small lookup helpers. Where several levels or records match, these cases show which one is
// returned, and what an absent tab, name or id gives.
TEST(SceneHelpers, LookupRules) {
    TestWorkspace ws;
    TabWithScene t;
    trovalinth::Level anonymous, first, second;
    anonymous.id.reset();
    second.id = first.id;
    second.settings.size = "{1,1}";
    t.tab->setLevelConfig({anonymous, first, second});
    t.tab->setLevelSelected(*first.id);
    // The first and second levels share an id, and the first of them is the one returned, which is
    // why no size is set.
    ASSERT_TRUE(selectedLevel(t.tab->levelConfig(), t.tab.get()));
    EXPECT_FALSE(selectedLevel(t.tab->levelConfig(), t.tab.get())->settings.size.has_value());
    // With no tab, the level returned is the one that has no id.
    EXPECT_FALSE(selectedLevel(t.tab->levelConfig(), nullptr)->id) << "no tab: the first level without id";

    std::vector<trovalinth::DeviceProperties> devices{device("none"), device("DefaultDevice"), device("iPad"),
                                                      device("defaultDevice", "{1,1}"),
                                                      device("defaultDevice", "{2,2}")};
    devices[2].deviceName.reset();
    // The match is case-sensitive, skips the entry with no name, and takes the first of the two
    // defaultDevice entries, at index 3.
    EXPECT_EQ(defaultDeviceIndex(devices), 3);
    EXPECT_EQ(defaultDeviceEntry(devices)->position, "{1,1}");
    // The edits' lookup finds the element's own default entry, not the engine global's "none".
    EXPECT_EQ(engineDefaultDeviceIndex(devices), 3);
    // Looking up "iPad" in the device list finds nothing.
    EXPECT_EQ(firstRecord("iPad", devices), std::nullopt);

    trovalinth::Obstacle unnamed, emptyName, rock;
    emptyName.elementName = "";
    rock.elementName = "rock";
    // An empty name finds a record whose name is the empty text.
    EXPECT_EQ(firstRecord("", std::vector{unnamed, emptyName, rock})->elementName, "");
    EXPECT_EQ(firstRecord("rock", std::vector{unnamed, emptyName, rock})->elementName, "rock");

    trovalinth::BackgroundImage withId, withoutId;
    withoutId.id.reset();
    withoutId.image = "no id";
    auto node = plainElement(sceneObjectType::background, {1, 1});
    // With this node, or with no node at all, the image without an id is the one found.
    EXPECT_EQ(associatedBackgroundImage({withId, withoutId}, node.get())->image, "no id");
    EXPECT_EQ(associatedBackgroundImage({withId, withoutId}, nullptr)->image, "no id");

    trovalinth::CycleEndProperties a, none, b;
    none.id.reset();
    selectedAnimationModel model;
    model.End_List = {"kept"};
    // New ids are appended after the entry already in the list, and entries with no id are
    // skipped.
    appendCycleEndIds({a, none, b}, model);
    EXPECT_EQ(model.End_List, (std::vector<std::string>{"kept", a.id->uuidString(), b.id->uuidString()}));
    selectedAnimationModel editing;
    editing.End_SelectedId = b.id->uuidString();
    t.tab->setSelectedAnimationObject(editing);
    // With a tab, the entry whose id equals the tab's End_SelectedId is chosen; with no tab, the
    // entry with no id is returned.
    EXPECT_EQ(selectedCycleEnd({a, none, b}, t.tab.get())->id, b.id);
    EXPECT_EQ(selectedCycleEnd({a, none, b}, nullptr)->id, std::nullopt);

    std::vector<std::shared_ptr<elementNode>> nodes;
    for (std::optional<int64_t> key :
         {std::optional<int64_t>(2), std::optional<int64_t>(), std::optional<int64_t>(1),
          std::optional<int64_t>(0), std::optional<int64_t>(-1)}) {
        auto n = plainElement(sceneObjectType::ground, {1, 1});
        n->sequenceId = key;
        n->name = key ? std::to_string(*key) : "absent";
        nodes.push_back(n);
    }
    // The keys come out as -1, then the absent key, then 0, 1 and 2.
    sortGroundNodesBySequence(nodes);
    std::vector<std::string> order;
    for (const auto& n : nodes)
        order.push_back(n->name);
    EXPECT_EQ(order, (std::vector<std::string>{"-1", "absent", "0", "1", "2"}));

    auto dimmed = SKNode::node();
    // Dimming sets a node's alpha to 0.2.
    dimNodes({dimmed});
    EXPECT_EQ(dimmed->alpha, 0.2);
}

namespace {

// A level of three solid ground sections (the second hidden in the level) shown in the scene.
struct GroundFixture {
    // The dirt image is 200 x 100 and the rock image is 100 x 100. The hidden section builds no
    // node, so loading the level gives three ground nodes.
    GroundFixture() {
        ws.addImage(sceneObjectType::ground, "dirt", 200, 100);
        ws.addImage(sceneObjectType::ground, "rock", 100, 100);
        trovalinth::GroundSection a, hidden, b, c;
        a.image = "dirt";
        hidden.image = "rock";
        hidden.isVisible = false;
        b.image = "rock";
        c.image = "dirt";
        c.repeatCount = 2;
        level.ground = std::vector{a, hidden, b, c};
        t.tab->setLevelConfig({level});
        t.tab->setLevelSelected(*level.id);
        t.scene->loadLevel(level.id);
    }
    std::vector<std::shared_ptr<elementNode>> groundNodes() const {
        std::vector<std::shared_ptr<elementNode>> out;
        for (const auto& child : t.scene->groundNodes->children())
            out.push_back(std::dynamic_pointer_cast<elementNode>(child));
        return out;
    }
    TestWorkspace ws;
    TabWithScene t;
    trovalinth::Level level;
};

} // namespace

// With reselect on, reloadGround first writes node edits back into the level, then rebuilds with
// new names. It then selects the node at the same place in the layer, which is the third here.
TEST(ReloadGround, WritesBackRebuildsAndReselectsByPosition) {
    GroundFixture f;
    auto before = f.groundNodes();
    ASSERT_EQ(before.size(), 3u);
    f.t.scene->selectNode(before[2]);
    // An edit of the last section's repeat count, made on its node.
    before[2]->groundSection->repeatCount = 3;
    before[0]->devices = std::vector{device("defaultDevice", std::nullopt, std::nullopt, "{5,0}")};

    f.t.scene->reloadGround(true);
    const auto after = f.groundNodes();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[2]->name, before[2]->name) << "rebuilt nodes have new names";
    // This is the size of the last section once its repeat count has been edited to 3.
    EXPECT_EQ(after[2]->size, (CGSize{300, 50}));
    EXPECT_EQ(f.t.tab->selectedObject().name, after[2]->name);
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::Selected);
    EXPECT_TRUE(after[2]->activelySelected);

    // The level holds the edits made on the nodes.
    const auto& ground = *f.t.tab->selectedLevel()->ground;
    // The level still has all four sections, the hidden one included, so front() and back() are
    // the first and last sections.
    ASSERT_GE(ground.size(), 3u);
    EXPECT_EQ(ground.back().repeatCount, 3);
    ASSERT_TRUE(ground.front().devices);
    ASSERT_EQ(ground.front().devices->size(), 1u);
    EXPECT_EQ((*ground.front().devices)[0].offset, "{5,0}");
}

// Without reselect, the selection ends and pinned background nodes get full opacity again.
TEST(ReloadGround, WithoutReselectOrWithoutALevel) {
    GroundFixture f;
    auto before = f.groundNodes();
    f.t.scene->selectNode(before[1]);
    auto background = plainElement(sceneObjectType::background, {5, 5});
    background->alpha = 0.2;
    f.t.scene->pinnedBackgroundNodes->addChild(background);
    f.t.scene->reloadGround(false);
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::NotSelected);
    EXPECT_EQ(f.t.tab->selectedObject().name, "");
    EXPECT_EQ(background->alpha, 1.0);
    EXPECT_EQ(f.groundNodes().size(), 3u);

    // A level whose ground became shorter: the remembered place is gone, nothing is selected.
    auto nodes = f.groundNodes();
    f.t.scene->selectNode(nodes[2]);
    nodes[1]->removeFromParent();
    nodes[2]->removeFromParent();
    // The write-back takes in the removed nodes, so the rebuild makes one node. Index 2 is then
    // gone and nothing is selected.
    f.t.scene->reloadGround(true);
    EXPECT_EQ(f.groundNodes().size(), 1u);
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::NotSelected);

    // No level of that id: the layer keeps its nodes.
    f.t.tab->setLevelSelected(platform::UUID());
    const auto kept = f.groundNodes();
    f.t.scene->reloadGround(false);
    EXPECT_EQ(f.groundNodes(), kept);
}
