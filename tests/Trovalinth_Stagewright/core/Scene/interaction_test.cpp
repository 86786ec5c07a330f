// Clicks in the editor scene, the element menu, the scroll arrows, selecting by id, copy, cut, paste
// and delete, removing elements, and adding elements and background images from the object library.

#include "scene_support.h"

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Scene/SKLabel.h"
#include "Trovalinth_Stagewright/Scene/copiedElement.h"
#include "Trovalinth_Stagewright/Scene/elementMenu.h"
#include "Trovalinth_Stagewright/Scene/navigationNode.h"

#include "platform/foundation/output.h"
#include "platform/foundation/scheduler.h"
#include "platform/scene/physics.h"

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

// Picks the entry at `choice` (nothing when absent) and keeps what was shown.
struct ScriptedMenu : ElementMenuPresenter {
    ScriptedMenu() { installElementMenuPresenter(this); }
    ~ScriptedMenu() override { installElementMenuPresenter(nullptr); }
    void popUp(const ElementMenu& menu, platform::SKView*, const platform::SKMouseEvent&,
               std::function<void(const NodeMenuItem&)> choose) override {
        shown.push_back(menu);
        later = choose;
        if (choice && *choice < menu.items.size()) choose(menu.items[*choice]);
    }
    std::optional<size_t> choice;
    std::vector<ElementMenu> shown;
    // The last menu's chooser, for a choice made after the scene changed.
    std::function<void(const NodeMenuItem&)> later;
};

// An element of the kind in a layer, its centre at `at`.
std::shared_ptr<elementNode> element(const std::shared_ptr<SKNode>& layer, sceneObjectType type,
                                     const std::string& name, CGPoint at, CGSize size = {40, 40}) {
    auto node = plainElement(type, size);
    node->name = name;
    node->position = at;
    layer->addChild(node);
    return node;
}

std::vector<std::string> titles(const ElementMenu& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items)
        out.push_back(item.title);
    return out;
}

// A presented scene of 400 x 300 centred on its origin.
struct ClickFixture {
    ClickFixture() : t({400, 300}) {
        t.scene->present(nullptr, {400, 300});
        t.scene->positionNavigationNodes();
    }
    ~ClickFixture() { t.scene->dismiss(); }
    TestWorkspace ws;
    TabWithScene t;
    ScriptedMenu menu;
};

} // namespace

TEST(SceneClicks, OneElementIsSelectedAtOnceSeveralAreOffered) {
    ClickFixture f;
    auto rock = element(f.t.scene->obstacleNodes, sceneObjectType::obstacles, "rock-node", {0, 0});
    rock->property_objectName = "Rock";
    rock->zPosition = 2;
    auto log = element(f.t.scene->obstacleNodes, sceneObjectType::obstacles, "log-node", {10, 0});
    log->property_objectName = "Log";
    auto sky = element(f.t.scene->backgroundNodes, sceneObjectType::background, "sky", {0, 0}, {400, 300});

    // Only the rock under the pointer (the background is not offered): selected without a menu.
    f.t.scene->mouseDownAtScenePoint({-15, 0});
    EXPECT_TRUE(f.menu.shown.empty());
    EXPECT_EQ(f.t.tab->selectedObject().name, "rock-node");
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::Selected);
    EXPECT_TRUE(rock->childNode("glow"));

    // Both obstacles: the menu lists them frontmost first, and the choice selects the log.
    f.menu.choice = 1;
    sceneSettings().setSelectedInspectorTabButton(2);
    platform::CapturedOutput output;
    f.t.scene->mouseDownAtScenePoint({5, 0});
    ASSERT_EQ(f.menu.shown.size(), 1u);
    EXPECT_EQ(f.menu.shown[0].title, "Object Menu");
    EXPECT_EQ(f.menu.shown[0].header, "Element");
    EXPECT_EQ(titles(f.menu.shown[0]),
              (std::vector<std::string>{"Name: Rock (obstacles)", "Name: Log (obstacles)"}));
    EXPECT_EQ(f.menu.shown[0].items[1].nodeId, "log-node");
    EXPECT_EQ(f.menu.shown[0].items[1].nodeType, sceneObjectType::obstacles);
    EXPECT_EQ(f.t.tab->selectedObject().name, "log-node");
    EXPECT_FALSE(rock->childNode("glow")) << "the click ended the earlier selection";
    EXPECT_EQ(sceneSettings().selectedInspectorTabButton(), -1);
    const auto& lines = output.lines();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "menu name clicked: Optional(\"log-node\")") !=
                lines.end());
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "menu type clicked: Optional(obstacles)") !=
                lines.end());

    // The menu closed without a choice selects nothing.
    f.menu.choice.reset();
    f.t.scene->mouseDownAtScenePoint({5, 0});
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::NotSelected);
    EXPECT_EQ(f.t.tab->selectedObject().name, "");

    // Only the background: taken directly; empty space (outside the background) clears the selection.
    sky->alpha = 0.2;
    f.t.scene->mouseDownAtScenePoint({150, 100});
    EXPECT_EQ(f.t.tab->selectedObject().name, "sky");
    EXPECT_EQ(sky->alpha, 1.0);
    sky->removeFromParent();
    f.t.scene->mouseDownAtScenePoint({150, 100});
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::NotSelected);
    EXPECT_EQ(f.menu.shown.size(), 2u);
}

TEST(SceneClicks, MenuTitlesRepeatedCopiesAndHeadlessScenes) {
    ClickFixture f;
    auto bare = element(f.t.scene->coinNodes, sceneObjectType::coin, "bare", {0, 0});
    bare->property_sceneObjectType.reset();
    auto original = element(f.t.scene->coinNodes, sceneObjectType::coin, "coin-1", {-100, 0});
    auto copy = element(f.t.scene->coinNodes, sceneObjectType::coin, "coin-1-copy", {0, 0});
    copy->repeatedNode = true;
    copy->repeatParentNode = "coin-1";
    copy->property_objectName = "Gold";

    f.menu.choice = 0;
    f.t.scene->mouseDownAtScenePoint({0, 0});
    ASSERT_EQ(f.menu.shown.size(), 1u);
    EXPECT_EQ(titles(f.menu.shown[0]), (std::vector<std::string>{"Name: Gold (coin)", "Name:  (none)"}));
    EXPECT_EQ(f.t.tab->selectedObject().name, "coin-1") << "a repeated copy stands for its original";
    EXPECT_EQ(f.t.scene->nodeSelectedName, "coin-1-copy");

    // A copy clicked alone also selects its original.
    bare->removeFromParent();
    f.t.scene->mouseDownAtScenePoint({0, 0});
    EXPECT_EQ(f.t.tab->selectedObject().name, "coin-1");

    // Not presented: no menu.
    f.t.scene->coinNodes->addChild(bare);
    f.t.scene->dismiss();
    f.t.scene->mouseDownAtScenePoint({0, 0});
    EXPECT_EQ(f.menu.shown.size(), 1u);
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::NotSelected);
    f.t.scene->present(nullptr, {400, 300});
}

// The original of a repeated copy and the element of a menu entry are looked up as the scene is when
// they are wanted: after the original was replaced or renamed, and after the entry's element left.
TEST(SceneClicks, CopiesAndMenuEntriesFindTheirElementAsTheSceneIsNow) {
    ClickFixture f;
    auto original = element(f.t.scene->coinNodes, sceneObjectType::coin, "coin-1", {-100, 0});
    auto copy = element(f.t.scene->coinNodes, sceneObjectType::coin, "coin-1-copy", {0, 0});
    copy->repeatedNode = true;
    copy->repeatParentNode = "coin-1";
    f.t.scene->mouseDownAtScenePoint({0, 0});
    EXPECT_EQ(f.t.scene->selectedElementNode(), original);

    // The original gone and its name taken by an element of another layer: the copy stands for that one.
    original->removeFromParent();
    auto successor = element(f.t.scene->obstacleNodes, sceneObjectType::obstacles, "coin-1", {-150, 0});
    f.t.scene->mouseDownAtScenePoint({0, 0});
    EXPECT_EQ(f.t.scene->selectedElementNode(), successor);

    // No element carries the name any more: the copy itself; the name back, its element again.
    successor->name = "renamed";
    f.t.scene->mouseDownAtScenePoint({0, 0});
    EXPECT_EQ(f.t.tab->selectedObject().name, "coin-1-copy");
    successor->name = "coin-1";
    f.t.scene->mouseDownAtScenePoint({0, 0});
    EXPECT_EQ(f.t.scene->selectedElementNode(), successor);

    // Two obstacles under the point; the log's entry is chosen only after the log left the scene.
    element(f.t.scene->obstacleNodes, sceneObjectType::obstacles, "rock", {0, 100});
    auto log = element(f.t.scene->obstacleNodes, sceneObjectType::obstacles, "log", {10, 100});
    f.t.scene->mouseDownAtScenePoint({5, 100});
    ASSERT_EQ(f.menu.shown.size(), 1u);
    const auto& items = f.menu.shown[0].items;
    ASSERT_EQ(items.size(), 2u);
    const NodeMenuItem logEntry = items[0].nodeId == "log" ? items[0] : items[1];
    ASSERT_EQ(logEntry.nodeId, "log");
    log->removeFromParent();
    f.menu.later(logEntry);
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::NotSelected) << "the entry's element is gone";
    auto newLog = element(f.t.scene->characterNodes, sceneObjectType::character, "log", {300, 0});
    f.menu.later(logEntry);
    EXPECT_EQ(f.t.scene->selectedElementNode(), newLog);
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::Selected);
}

TEST(SceneScrolling, SetScenePositionMovesTheNineScrolledLayers) {
    TabWithScene t;
    t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{300, 20});
    EXPECT_EQ(t.tab->scenePosition(), (CGPoint{300, 20}));
    for (const auto& layer : t.scene->scrolledLayers())
        EXPECT_EQ(layer->position, (CGPoint{-300, -20})) << layer->name;
    EXPECT_EQ(t.scene->scrolledLayers().size(), 9u);
    EXPECT_EQ(t.scene->backgroundNodes->position, (CGPoint{0, 0}));

    t.scene->setScenePosition(publishedElementList::position, CGPoint{1, 1});
    EXPECT_EQ(t.tab->scenePosition(), (CGPoint{300, 20}));
    t.scene->setScenePosition(publishedElementList::scenePosition, std::string("far"));
    EXPECT_EQ(t.tab->scenePosition(), (CGPoint{0, 0}));
    EXPECT_EQ(t.scene->obstacleNodes->position, (CGPoint{0, 0}));
}

TEST(SceneScrolling, ArrowsStepOnceThenRepeatFasterTheLongerTheyAreHeld) {
    platform::ManualScheduler clock;
    TabWithScene t({400, 300});
    t.scene->positionNavigationNodes();
    const auto arrowAt = [&](const char* name) -> CGPoint { return t.scene->childNode(name)->position; };

    // A short click on the left arrow: one step of 50 to the right, recorded on release.
    t.scene->mouseDownAtScenePoint(arrowAt("navLeft"));
    EXPECT_EQ(t.scene->obstacleNodes->position.x, 50);
    clock.advance(0.3);
    t.scene->mouseUpAtScenePoint(arrowAt("navLeft"));
    EXPECT_EQ(t.tab->scenePosition(), (CGPoint{-50, 0}));
    t.scene->update(0);
    EXPECT_EQ(t.scene->positionXCount->text, "X: -50.0  Y: 0.0");
    clock.advance(2);
    EXPECT_EQ(t.scene->obstacleNodes->position.x, 50) << "the late repeat finds the arrow released";
    EXPECT_EQ(clock.pending(), 0u);

    // Holding the right arrow: 50 at once, then from 0.7 s one step every 0.1 s.
    t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{0, 0});
    t.scene->mouseDownAtScenePoint(arrowAt("navRight"));
    std::vector<double> steps{-t.scene->obstacleNodes->position.x};
    clock.advance(0.65);
    EXPECT_EQ(t.scene->obstacleNodes->position.x, -50);
    double before = t.scene->obstacleNodes->position.x;
    for (int i = 0; i < 33; ++i) {
        clock.advance(0.1);
        steps.push_back(before - t.scene->obstacleNodes->position.x);
        before = t.scene->obstacleNodes->position.x;
    }
    std::vector<double> expected{50};
    for (int i = 1; i <= 33; ++i)
        expected.push_back(i <= 11 ? 50 : i <= 21 ? 100 : i <= 31 ? 500 : 2500);
    EXPECT_EQ(steps, expected);
    for (const auto& layer : t.scene->scrolledLayers())
        EXPECT_EQ(layer->position, t.scene->obstacleNodes->position) << layer->name;
    EXPECT_EQ(t.scene->backgroundNodes->position, (CGPoint{0, 0}));

    t.scene->mouseUpAtScenePoint(arrowAt("navRight"));
    EXPECT_EQ(t.tab->scenePosition().x, -t.scene->obstacleNodes->position.x);
    const double stopped = t.scene->obstacleNodes->position.x;
    clock.advance(1);
    EXPECT_EQ(t.scene->obstacleNodes->position.x, stopped);

    // Up and down move the other axis.
    t.scene->mouseDownAtScenePoint(arrowAt("navTop"));
    t.scene->mouseUpAtScenePoint(arrowAt("navTop"));
    EXPECT_EQ(t.scene->obstacleNodes->position.y, -50);
    t.scene->mouseDownAtScenePoint(arrowAt("navBottom"));
    t.scene->mouseUpAtScenePoint(arrowAt("navBottom"));
    EXPECT_EQ(t.scene->obstacleNodes->position.y, 0);
    EXPECT_EQ(t.tab->scenePosition().y, 0);
    EXPECT_FALSE(std::signbit(t.tab->scenePosition().y)) << "no negative zero";
    clock.advance(1);
}

TEST(SelectById, SelectsByKindAndIdScrollingWhenOutOfSight) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    auto near = element(t.scene->obstacleNodes, sceneObjectType::obstacles, "near", {50, 0});
    auto far = element(t.scene->obstacleNodes, sceneObjectType::obstacles, "far", {1234.56, 10.04});

    t.scene->selectElement("0:near");
    EXPECT_EQ(t.tab->selectedObject().name, "near");
    EXPECT_EQ(t.tab->scenePosition(), (CGPoint{0, 0}));

    t.scene->selectElement("0:far");
    EXPECT_EQ(t.tab->selectedObject().name, "far");
    EXPECT_EQ(t.tab->scenePosition(), (CGPoint{1234.6, 10}));
    EXPECT_EQ(t.scene->obstacleNodes->position, (CGPoint{-1234.6, -10}));
    EXPECT_FALSE(near->childNode("glow"));
    EXPECT_TRUE(far->activelySelected);

    // The frame is taken in the scene's coordinates: scrolled away, the near element is out of sight
    // although its own frame in its layer still overlaps the scene's.
    t.scene->selectElement("0:near");
    EXPECT_EQ(t.scene->obstacleNodes->position, (CGPoint{-50, 0}));
    // And scrolled so that the far one is in view, no scroll happens.
    t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{1200, 0});
    t.scene->selectElement("0:far");
    EXPECT_EQ(t.tab->scenePosition(), (CGPoint{1200, 0}));

    // Unknown kinds look up by node name; malformed texts and a selection in progress do nothing.
    t.scene->selectElement("42:near");
    EXPECT_EQ(t.tab->selectedObject().name, "near");
    for (const char* text : {"near", "0:near:x", ":", "0::"}) {
        t.scene->selectElement(std::string(text));
        EXPECT_EQ(t.tab->selectedObject().name, "near") << text;
    }
    t.tab->setElementPhase(selectionPhase::BeingSelected);
    t.scene->selectElement("0:far");
    EXPECT_EQ(t.tab->selectedObject().name, "near");
}

// The node list's tag names the element as the scene is now: an element renamed since the last choice
// answers to its new name only, and one added since is found.
TEST(SelectById, FollowsRenamesAndElementsAddedSinceTheLastChoice) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    auto rock = element(t.scene->obstacleNodes, sceneObjectType::obstacles, "rock", {0, 0});
    t.scene->selectElement("0:rock");
    EXPECT_EQ(t.tab->selectedObject().name, "rock");

    rock->name = "stone";
    auto added = element(t.scene->coinNodes, sceneObjectType::coin, "coin", {20, 0});
    t.scene->selectElement("0:rock");
    EXPECT_EQ(t.tab->selectedObject().name, "rock") << "no element answers to the old name";
    t.scene->selectElement("4:coin");
    EXPECT_EQ(t.scene->selectedElementNode(), added);
    t.scene->selectElement("0:stone");
    EXPECT_EQ(t.scene->selectedElementNode(), rock);
}

TEST(SelectById, BackgroundsByTheirImageIdUnpinnedLayerFirst) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    const platform::UUID id;
    auto pinned = element(t.scene->pinnedBackgroundNodes, sceneObjectType::background, "pinned", {0, 0});
    pinned->backgroundAssociatedId = id;
    t.scene->selectElement("7:" + id.uuidString());
    EXPECT_EQ(t.tab->selectedObject().name, "pinned");

    auto unpinned = element(t.scene->backgroundNodes, sceneObjectType::background, "unpinned", {0, 0});
    unpinned->backgroundAssociatedId = id;
    t.scene->selectElement("7:" + id.uuidString());
    EXPECT_EQ(t.tab->selectedObject().name, "unpinned");

    // An id that is no UUID finds a background without an associated id.
    auto plain = element(t.scene->backgroundNodes, sceneObjectType::background, "plain", {0, 0});
    t.scene->selectElement("7:not-an-id");
    EXPECT_EQ(t.tab->selectedObject().name, "plain");
}

TEST(EditCommands, CopyPasteKeepsADetachedSnapshot) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    auto rock = element(t.scene->obstacleNodes, sceneObjectType::obstacles, "rock", {0.04, 0});
    rock->obstacleOverrides = trovalinth::Obstacle{};
    rock->obstacleOverrides->elementName = "Rock";
    rock->devices = std::vector{device("defaultDevice", "{0,0}", "{40,40}")};
    rock->soundEffects = std::vector<trovalinth::GameSound>(1);
    rock->property_objectName = "Rock";
    rock->zPosition = 12;
    rock->createPhysicsBody(2, 64, 8, true, true);
    t.select("rock");

    t.scene->copySelectedElement();
    const auto buffer = sceneSettings().objectToCopy();
    ASSERT_TRUE(buffer);
    EXPECT_NE(buffer, rock) << "the buffer holds a copy, not the element";
    EXPECT_FALSE(buffer->parent());

    // Deleting (or editing) the original leaves the copy whole.
    t.scene->deleteSelectedElement(false);
    EXPECT_FALSE(rock->parent());
    EXPECT_FALSE(rock->obstacleOverrides);
    EXPECT_TRUE(t.tab->isProjectDirty());
    EXPECT_EQ(sceneSettings().objectToCopy(), buffer) << "Delete leaves the buffer alone";

    t.tab->setIsProjectDirty(false);
    t.scene->pasteElement();
    t.scene->pasteElement();
    ASSERT_EQ(t.scene->obstacleNodes->children().size(), 2u);
    EXPECT_TRUE(t.tab->isProjectDirty());
    for (const auto& child : t.scene->obstacleNodes->children()) {
        auto pasted = std::dynamic_pointer_cast<elementNode>(child);
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->name.size(), 36u);
        EXPECT_EQ(pasted->property_objectName, "Rock");
        ASSERT_TRUE(pasted->obstacleOverrides);
        EXPECT_EQ(pasted->obstacleOverrides->elementName, "Rock");
        EXPECT_EQ(pasted->texture.get(), rock->texture.get());
        EXPECT_EQ(pasted->size, (CGSize{40, 40}));
        EXPECT_EQ(pasted->zPosition, 12);
        ASSERT_TRUE(pasted->soundEffects);
        EXPECT_EQ(pasted->soundEffects->size(), 1u);
        ASSERT_TRUE(pasted->physicsBody);
        EXPECT_EQ(pasted->physicsBody->categoryBitMask, 2u);
        EXPECT_EQ(pasted->physicsBody->contactTestBitMask, 64u);
        EXPECT_EQ(pasted->physicsBody->collisionBitMask, 8u);
        EXPECT_TRUE(pasted->physicsBody->affectedByGravity);
        // The source stood at x 0.0 (to one decimal): the copy starts 100 points right of it.
        ASSERT_TRUE(pasted->devices);
        EXPECT_EQ((*pasted->devices)[0].position, "{100.0,0.0}");
        EXPECT_EQ((*pasted->devices)[0].size, "{40,40}");
    }
    EXPECT_NE(t.scene->obstacleNodes->children()[0]->name, t.scene->obstacleNodes->children()[1]->name);
}

TEST(EditCommands, PasteOffsetsCutGroundAndEmptyBuffers) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    // Scrolled by 300: the paste starts at x 300, which is not the source's x.
    t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{300, 0});
    auto shield = element(t.scene->shieldsNodes, sceneObjectType::shield, "shield", {20, 0});
    shield->devices = std::vector{device("defaultDevice", "{20,0}")};
    t.select("shield");

    // Cut: the element leaves, the buffer keeps its copy, and Paste builds from it.
    t.scene->deleteSelectedElement(true);
    EXPECT_FALSE(shield->parent());
    EXPECT_TRUE(t.tab->isProjectDirty());
    ASSERT_TRUE(sceneSettings().objectToCopy());
    t.scene->pasteElement();
    ASSERT_EQ(t.scene->shieldsNodes->children().size(), 1u);
    auto pasted = std::dynamic_pointer_cast<elementNode>(t.scene->shieldsNodes->children()[0]);
    EXPECT_EQ((*pasted->devices)[0].position, "{300.0,0.0}");
    EXPECT_FALSE(pasted->physicsBody) << "no body on the source, none on the copy";

    // A pasted ground section is numbered after the sections present.
    auto ground = element(t.scene->groundNodes, sceneObjectType::ground, "g1", {0, 0});
    element(t.scene->groundNodes, sceneObjectType::ground, "g2", {40, 0});
    ground->groundSection = trovalinth::GroundSection{};
    t.select("g1");
    t.scene->copySelectedElement();
    t.scene->pasteElement();
    ASSERT_EQ(t.scene->groundNodes->children().size(), 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<elementNode>(t.scene->groundNodes->children()[2])->sequenceId, 3);

    // Backgrounds are not pasted; Cut and Copy with nothing selected empty the buffer.
    auto sky = element(t.scene->backgroundNodes, sceneObjectType::background, "sky", {0, 0});
    t.select("sky");
    t.scene->copySelectedElement();
    t.scene->pasteElement();
    EXPECT_EQ(t.scene->backgroundNodes->children().size(), 1u);
    t.select("nothing");
    t.scene->deleteSelectedElement(true);
    EXPECT_FALSE(sceneSettings().objectToCopy());
    const size_t layerCount = t.scene->groundNodes->children().size();
    t.scene->pasteElement();
    EXPECT_EQ(t.scene->groundNodes->children().size(), layerCount);
}

TEST(EditCommands, RemoveElementEmptiesAndDetachesTheNode) {
    TestWorkspace ws;
    TabWithScene t;
    auto coin = element(t.scene->coinNodes, sceneObjectType::coin, "coin", {0, 0});
    coin->coinOverrides = trovalinth::Coin{};
    coin->devices = std::vector{device("defaultDevice")};
    coin->soundEffects = std::vector<trovalinth::GameSound>{};
    coin->createPhysicsBody(2, 0, 0, false, false);
    coin->addChild(SKNode::node());
    coin->defaultViewProperties = ElementDefinition(trovalinth::GenericObject{});
    t.scene->removeElement(coin);
    EXPECT_FALSE(coin->parent());
    EXPECT_FALSE(coin->coinOverrides);
    EXPECT_FALSE(coin->devices);
    EXPECT_FALSE(coin->soundEffects);
    EXPECT_FALSE(coin->physicsBody);
    EXPECT_TRUE(coin->children().empty());
    EXPECT_TRUE(coin->defaultViewProperties) << "the definition stays";
    t.scene->removeElement(nullptr);
}

namespace {

trovalinth::GenericObject object(const std::string& name, const std::string& kind, const std::string& image) {
    trovalinth::GenericObject o;
    o.elementName = name;
    o.sceneObjectType = kind;
    o.image = image;
    return o;
}

std::shared_ptr<elementNode> onlyChild(const std::shared_ptr<SKNode>& layer) {
    EXPECT_EQ(layer->children().size(), 1u);
    return layer->children().empty() ? nullptr
                                     : std::dynamic_pointer_cast<elementNode>(layer->children().back());
}

} // namespace

TEST(AddElement, EachKindLandsInItsLayerWithItsDeviceEntry) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    ws.addImage(sceneObjectType::obstacles, "rock", 40, 20);
    ws.addImage(sceneObjectType::checkpoint, "flag", 200, 50);
    trovalinth::Obstacle rock;
    rock.elementName = "Rock";
    rock.sceneObjectType = "obstacles";
    rock.image = "rock";
    rock.useGravity = true;
    rock.isDynamic = true;
    rock.objectClassType = "barrel,bridge";
    rock.devices = std::vector{device("defaultDevice", std::nullopt, "{60,30}")};
    workspaceObstacles = {rock};
    trovalinth::Character hero;
    hero.elementName = "Hero";
    hero.sceneObjectType = "character";
    hero.useGravity = false;
    hero.isDynamic = true;
    workspaceCharacters = {hero};
    workspaceObjects = {object("Flag", "checkpoint", "flag"), object("Gold", "coin", "")};
    t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{-120, 0});

    t.scene->addElement("Rock", sceneObjectType::obstacles);
    auto node = onlyChild(t.scene->obstacleNodes);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->size, (CGSize{60, 30}));
    EXPECT_EQ(node->zPosition, 100);
    EXPECT_EQ(node->imageOverride, "rock");
    EXPECT_EQ(node->property_objectName, "Rock");
    EXPECT_TRUE(node->property_useGravity);
    EXPECT_EQ(node->obstacleOverrides->objectClassType, "barrel,bridge");
    ASSERT_EQ(node->devices->size(), 1u);
    const auto& entry = (*node->devices)[0];
    EXPECT_EQ(entry.deviceName, "defaultDevice");
    EXPECT_EQ(entry.size, "{60.0,30.0}");
    EXPECT_EQ(entry.position, "{120.0,0.0}") << "the scroll offset, made positive";
    EXPECT_EQ(entry.offset, "{0,0}");
    EXPECT_FALSE(entry.altPosition);
    ASSERT_TRUE(node->physicsBody);
    EXPECT_TRUE(node->physicsBody->isDynamic);
    EXPECT_EQ(node->physicsBody->categoryBitMask,
              trovalinth::rawValue(trovalinth::collisionTypes::staticObjectBody));
    EXPECT_EQ(node->physicsBody->collisionBitMask, trovalinth::rawValue(trovalinth::collisionTypes::floor))
        << "it stands on the floor, as in an opened level";
    EXPECT_TRUE(t.tab->isProjectDirty());

    // A character has its definition's gravity (the one an opened level gives it; none of its own in
    // its record) and, as there, a dynamic body; its class is friendly.
    t.scene->addElement("Hero", sceneObjectType::character);
    node = onlyChild(t.scene->characterNodes);
    EXPECT_FALSE(node->property_useGravity);
    EXPECT_EQ(node->characterOverrides->useGravity, std::nullopt);
    ASSERT_TRUE(node->physicsBody);
    EXPECT_FALSE(node->physicsBody->affectedByGravity);
    EXPECT_EQ(node->charClassType, trovalinth::characterClassType::friendly);
    EXPECT_EQ(node->characterOverrides->objectClassType, "none");
    workspaceCharacters.front().useGravity = true;
    t.scene->addElement("Hero", sceneObjectType::character);
    node = std::dynamic_pointer_cast<elementNode>(t.scene->characterNodes->children().back());
    ASSERT_TRUE(node && node->physicsBody);
    EXPECT_TRUE(node->property_useGravity);
    EXPECT_TRUE(node->physicsBody->affectedByGravity);
    EXPECT_EQ(node->characterOverrides->useGravity, std::nullopt);
    // A definition that names no gravity: none, and the record says so (the game would otherwise
    // stand the character on the ground where its y is 0).
    workspaceCharacters.front().useGravity.reset();
    t.scene->addElement("Hero", sceneObjectType::character);
    node = std::dynamic_pointer_cast<elementNode>(t.scene->characterNodes->children().back());
    ASSERT_TRUE(node && node->physicsBody);
    EXPECT_FALSE(node->property_useGravity);
    EXPECT_FALSE(node->physicsBody->affectedByGravity);
    EXPECT_EQ(node->characterOverrides->useGravity, false);

    // No size in the definition: the workspace picture fitted into 100 x 100.
    t.scene->addElement("Flag", sceneObjectType::checkpoint);
    node = onlyChild(t.scene->checkpointNodes);
    EXPECT_EQ(node->size, (CGSize{100, 25}));
    EXPECT_EQ((*node->devices)[0].size, "{100.0,25.0}");

    // A coin without a size stays 0 x 0 at depth 50; an empty image shows the placeholder.
    t.scene->addElement("Gold", sceneObjectType::coin);
    node = onlyChild(t.scene->coinNodes);
    EXPECT_EQ(node->size, (CGSize{0, 0}));
    EXPECT_EQ(node->zPosition, 50);
    EXPECT_EQ(node->imageOverride, "placeholder");

    // An unknown name: placeholder, no classes, no gravity.
    t.scene->addElement("Nowhere", sceneObjectType::artifact);
    node = onlyChild(t.scene->artifactNodes);
    EXPECT_EQ(node->imageOverride, "placeholder");
    EXPECT_EQ(node->artifactOverrides->objectClassType, "");
    EXPECT_FALSE(node->property_useGravity);
    EXPECT_FALSE(node->defaultViewProperties);
    EXPECT_EQ(node->size, (CGSize{100, 100})) << "the placeholder fitted into 100 x 100";

    t.scene->addElement("Nowhere", sceneObjectType::shield);
    EXPECT_TRUE(onlyChild(t.scene->shieldsNodes));

    // Kinds without a layer leave the scene as it was, and the tab clean.
    t.tab->setIsProjectDirty(false);
    size_t before = 0;
    t.scene->enumerateChildNodes("//*", [&](SKNode&, bool&) { ++before; });
    t.scene->addElement("Nowhere", sceneObjectType::levelEnd);
    size_t after = 0;
    t.scene->enumerateChildNodes("//*", [&](SKNode&, bool&) { ++after; });
    EXPECT_EQ(after, before);
    EXPECT_FALSE(t.tab->isProjectDirty());
}

// A coin with gravity rests on the ground, and is written so (y 0, x to one decimal): added where the view
// is scrolled to, or pasted where the paste location (a point in the air) puts it, it stands at once where
// a save and an open put it. A coin without gravity keeps the place it is pasted at.
TEST(AddElement, ACoinWithGravityAddedOrPastedRestsOnTheGround) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    trovalinth::GenericObject gold = object("Gold", "coin", "");
    gold.useGravity = true;
    gold.devices = std::vector{device("defaultDevice", std::nullopt, "{20,20}")};
    workspaceObjects = {gold};
    t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{-120.46, 0});
    t.scene->addElement("Gold", sceneObjectType::coin);
    const auto added = onlyChild(t.scene->coinNodes);
    ASSERT_TRUE(added && added->property_useGravity);
    EXPECT_EQ((*added->devices)[0].position, std::string("{120.5,0.0}"));
    EXPECT_EQ(added->position.get(), (CGPoint{120.5, 10}));

    for (const bool gravity : {true, false}) {
        SCOPED_TRACE(gravity ? "pasted with gravity" : "pasted without");
        t.scene->coinNodes->removeAllChildren();
        auto coin = element(t.scene->coinNodes, sceneObjectType::coin, "coin", {20, 10}, {20, 20});
        coin->coinOverrides = trovalinth::Coin{};
        coin->property_useGravity = gravity;
        coin->devices = std::vector{device("defaultDevice", "{20.0,0.0}")};
        t.select("coin");
        t.scene->copySelectedElement();
        sceneSettings().setObjectToPasteLocation(CGPoint{10.46, 80});
        t.scene->pasteElement();
        sceneSettings().setObjectToPasteLocation(std::nullopt);
        ASSERT_EQ(t.scene->coinNodes->children().size(), 2u);
        const auto pasted = std::dynamic_pointer_cast<elementNode>(t.scene->coinNodes->children()[1]);
        ASSERT_TRUE(pasted && pasted->devices);
        // (the paste location is moved by the scroll, 120.46)
        EXPECT_EQ((*pasted->devices)[0].position, std::string(gravity ? "{130.9,0.0}" : "{130.92,80.0}"));
        EXPECT_NEAR(pasted->position.x, 130.9, 1e-9); // (a position is read to one decimal)
        EXPECT_EQ(pasted->position.y, gravity ? 10 : 80);
    }
}

TEST(AddElement, GroundSectionsFollowTheLastAndRebuildTheGround) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    ws.addImage(sceneObjectType::ground, "dirt", 128, 64);
    workspaceObjects = {object("Dirt", "ground", "dirt")};
    workspaceObjects[0].groundType = "Bogus";
    trovalinth::Level level;
    level.ground = std::vector<trovalinth::GroundSection>{};
    t.tab->setLevelConfig({level});
    t.tab->setLevelSelected(*level.id);
    t.scene->loadLevel(level.id); // the scene writes back only into the level it shows

    t.scene->addElement("Dirt", sceneObjectType::ground);
    ASSERT_EQ(t.scene->groundNodes->children().size(), 1u);
    // The rebuild wrote the new section into the level first.
    const auto& ground = *t.tab->selectedLevel()->ground;
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0].image, "dirt");
    EXPECT_EQ(ground[0].groundType, "Ground") << "a text naming no ground kind";
    EXPECT_FALSE(ground[0].distance);
    EXPECT_TRUE(t.tab->isProjectDirty());

    t.scene->addElement("Dirt", sceneObjectType::ground);
    EXPECT_EQ(t.tab->selectedLevel()->ground->size(), 2u);
    EXPECT_EQ(t.scene->groundNodes->children().size(), 2u);
}

TEST(AddBackground, AppendsToTheScenesBackgroundList) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    ws.addImage(sceneObjectType::background, "hills", 40, 30);
    workspaceObjects = {object("Hills", "obstacles", "rock"), object("Hills", "background", "hills"),
                        object("Hills", "background", "other"), object("Empty", "background", "")};
    ASSERT_TRUE(t.scene->backgroundList && t.scene->backgroundList->backgrounds);
    t.scene->addBackground("Hills");
    t.scene->addBackground("Hills");
    t.scene->addBackground("Empty");
    const auto& images = *t.scene->backgroundList->backgrounds;
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].image, "hills");
    EXPECT_EQ(images[0].zPosition, 1);
    EXPECT_EQ(images[1].zPosition, 2);
    EXPECT_NE(images[0].id, images[1].id);
    EXPECT_EQ(images[2].image, "placeholder");
    EXPECT_EQ(images[2].isVisible, true);
    EXPECT_EQ(images[2].pinned, false);
    EXPECT_EQ(images[2].speed, 0);
    EXPECT_FALSE(images[2].scrollOrientation);
    EXPECT_FALSE(t.scene->backgroundNodes->children().empty()) << "the layers were rebuilt";
    EXPECT_TRUE(t.tab->isProjectDirty());

    // No image list: nothing is added.
    t.scene->backgroundList->backgrounds.reset();
    t.scene->addBackground("Hills");
    EXPECT_FALSE(t.scene->backgroundList->backgrounds);
}
