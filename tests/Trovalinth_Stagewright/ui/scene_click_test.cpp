// Clicks on the editor scene in a scene view: an element under the pointer becomes the selection,
// and overlapping elements pop up the element menu.

#include "Trovalinth_Stagewright/core/Scene/scene_support.h"
#include "ui_support.h"

#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "Trovalinth_Stagewright/Views/MainWindow/ElementMenuPopup.h"

#include "platform/scene/view/skview.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace scenetest;
using trovalinth::sceneObjectType;

namespace {

// Builds a 60×60 obstacle element and sets the name as both its node name and its object name,
// which is the name `selectedObject()` reports. It places the node at the given scene point and
// adds it under the scene's obstacle layer. The node is returned so a test can read its children
// or set its zPosition.
std::shared_ptr<elementNode> obstacle(TabWithScene& t, const std::string& name, CGPoint at) {
    auto node = plainElement(sceneObjectType::obstacles, {60, 60});
    node->name = name;
    node->property_objectName = name;
    node->position = at;
    t.scene->obstacleNodes->addChild(node);
    return node;
}

// Where a scene point is drawn in the view.
QPoint inView(const sceneEditor& scene, CGPoint p) {
    // `convertPointToView` maps scene coordinates into the view's pixel space. `lround` rounds to
    // the nearest pixel rather than truncating, so a view x of 149.6 clicks pixel 150, not 149.
    const CGPoint v = scene.convertPointToView(p);
    return QPoint(static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)));
}

} // namespace

TEST(SceneView, ClickingAnElementSelectsIt) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    // The scale mode and the navigation-node layout are set before any click, so the conversion
    // `inView` uses is the one in effect while the view draws.
    t.scene->scaleMode = platform::SKSceneScaleMode::aspectFit;
    t.scene->positionNavigationNodes();
    // The two obstacles are 200 apart and each is 60 wide, so a click at either one's point hits
    // only that one. The later click at (0, 120) hits neither.
    auto left = obstacle(t, "left", {-100, 0});
    auto right = obstacle(t, "right", {100, 0});

    platform::SKView view;
    view.resize(400, 300);
    // The view must present the scene and be shown before the clicks, because `QTest` delivers
    // each click to the view widget.
    view.presentScene(t.scene);
    view.show();

    QTest::mouseClick(&view, Qt::LeftButton, {}, inView(*t.scene, {100, 0}));
    EXPECT_EQ(t.tab->selectedObject().name, "right");
    EXPECT_EQ(t.tab->elementPhase(), selectionPhase::Selected);
    // A child named "glow" marks the selected element. The checks below show that the glow moves
    // from right to left and is gone after the click in empty space.
    EXPECT_TRUE(right->childNode("glow"));
    EXPECT_TRUE(stagewright::test::saveScreenshot(&view, "editor-scene-clicked-element"));

    QTest::mouseClick(&view, Qt::LeftButton, {}, inView(*t.scene, {-100, 0}));
    EXPECT_EQ(t.tab->selectedObject().name, "left");
    EXPECT_FALSE(right->childNode("glow"));

    // Empty space ends the selection.
    QTest::mouseClick(&view, Qt::LeftButton, {}, inView(*t.scene, {0, 120}));
    EXPECT_EQ(t.tab->elementPhase(), selectionPhase::NotSelected);
    EXPECT_FALSE(left->childNode("glow"));
    // Presents nullptr so the view no longer holds the scene when both leave scope.
    view.presentScene(nullptr);
}

TEST(SceneView, TheElementMenuListsTheElementsAndSelectsTheChoice) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    // Front and back are 20 apart with 60-wide frames. The test expects the click at x = 10 to lie
    // in both, so it opens the menu. zPosition 5 puts front above back.
    obstacle(t, "front", {0, 0})->zPosition = 5;
    obstacle(t, "back", {20, 0});

    // The pop-up as the application shows it: a header, a separator, one entry per element.
    ElementMenu menu;
    menu.title = "Object Menu";
    menu.header = "Element";
    NodeMenuItem first("Name: front (obstacles)"), second("Name: back (obstacles)");
    first.nodeId = "front";
    second.nodeId = "back";
    menu.items = {first, second};
    std::optional<std::string> chosen;
    QWidget parent;
    QMenu* popup =
        ElementMenuPopup::build(menu, &parent, [&](const NodeMenuItem& item) { chosen = item.nodeId; });
    const auto actions = popup->actions();
    // There are four actions: the disabled header, the separator, then one entry per item in the
    // order of `items`. So index 3 is the second item, "back".
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Element");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Name: front (obstacles)");
    // `trigger()` runs the callback with that entry's item, which records its nodeId. The menu
    // does not need to be shown for this.
    actions[3]->trigger();
    EXPECT_EQ(chosen, "back");

    // A click over both in a view opens the pop-up; its choice selects the element.
    platform::SKView view;
    view.resize(400, 300);
    view.presentScene(t.scene);
    view.show();
    // The presenter is set to nullptr and then the pop-up is installed. The same nullptr call at
    // the end restores this state for later tests.
    installElementMenuPresenter(nullptr);
    installElementMenuPopup();
    QTest::mouseClick(&view, Qt::LeftButton, {}, inView(*t.scene, {10, 0}));
    // `findChild` finds the pop-up only because it is created as a descendant of the view.
    QMenu* shown = view.findChild<QMenu*>();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->actions().size(), 4);
    EXPECT_EQ(shown->actions()[3]->text(), "Name: back (obstacles)");
    shown->actions()[3]->trigger();
    EXPECT_EQ(t.tab->selectedObject().name, "back");
    shown->close();
    installElementMenuPresenter(nullptr);
    view.presentScene(nullptr);
}

TEST(SceneView, ThePanelsOperationsReachTheScene) {
    TestWorkspace ws;
    TabWithScene t({400, 300});
    // `addElement` chooses the node's name itself, so the test reads the name back from the
    // layer's only child.
    const SceneOperations ops = SceneOperations::standard();
    ops.addElement(*t.scene, "Crate", sceneObjectType::obstacles);
    ASSERT_EQ(t.scene->obstacleNodes->children().size(), 1u);
    const std::string name = t.scene->obstacleNodes->children()[0]->name;
    // `selectElement` is given the element's name with the prefix "0:".
    ops.selectElement(*t.scene, "0:" + name);
    EXPECT_EQ(t.tab->selectedObject().name, name);
    ops.addBackground(*t.scene, "Sky");
    EXPECT_EQ(t.scene->backgroundList->backgrounds->size(), 1u);
    // A scene position of x = 30 moves the obstacle layer to x = -30, so the content scrolls the
    // opposite way. The unpinned background layer stays at the origin.
    ops.setScenePosition(*t.scene, publishedElementList::scenePosition, CGPoint{30, 0});
    EXPECT_EQ(t.scene->obstacleNodes->position, (CGPoint{-30, 0}));
    EXPECT_EQ(t.scene->backgroundNodes->position, (CGPoint{0, 0})) << "the unpinned background never scrolls";
}
