// The inspector pane in the editor's shared state: the strip's segments and the toolbar's tiles per
// element kind, the shared tab index and the content that follows it alone, the two sheets with the
// floating panel around them, the ground rows, the Actions menu on the scene of a sample level, the
// preview's reads and access, and screenshots.

#include "../ui_support.h"
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorToolbar.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "platform/foundation/output.h"
#include "shared_sample_level.h"

#include <QDialog>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace stagewright;

namespace {

void sendEnter(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &enter);
}

std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<platform::SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> found;
    if (!layer) return found;
    for (const auto& child : layer->children())
        if (auto node = std::dynamic_pointer_cast<elementNode>(child)) found.push_back(node);
    return found;
}

// The editor's one shared state (the scene's copy buffer and tab index live there) with the sample
// workspace's level open in a tab of its own, the workspace access scripted, and a pane.
class InspectorPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        ASSERT_TRUE(folder.isValid());
        savedCheck = WorkspaceAccessGate::check();
        WorkspaceAccessGate::check() = [this](const std::string&) -> std::optional<std::string> {
            ++accessAsked;
            return refusal;
        };
        ASSERT_NO_FATAL_FAILURE(test::openSharedSampleLevel(folder, workspace, settings, tab, scene));
    }

    void TearDown() override {
        pane.reset();
        panel.reset();
        test::closeSharedSampleLevel(settings, tab, savedCheck);
    }

    void makePane() {
        pane = std::make_unique<InspectorView>(*settings);
        pane->resize(InspectorView::idealWidth, 760);
        pane->show();
        QCoreApplication::processEvents();
        test::flush();
    }

    // The floating panel, shown, as the main window makes it.
    FloatingWindowController* showPanel() {
        panel = std::make_unique<FloatingWindowController>(QPoint(40, 40), new QWidget);
        panel->setIsVisible(true);
        panel->orderFront();
        settings->setFloatingWindowController(panel.get());
        return panel.get();
    }

    void setKind(sceneObjectType kind) {
        selectedObjectModel model = tab->selectedObject();
        model.type = kind;
        tab->setSelectedObject(model);
        test::flush();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<elementNode> first(const std::shared_ptr<platform::SKNode>& layer) {
        const auto found = elements(layer);
        return found.empty() ? nullptr : found.front();
    }

    void select(const std::shared_ptr<elementNode>& node) {
        ASSERT_TRUE(node);
        scene->selectNode(node);
        test::flush();
        QCoreApplication::processEvents();
    }

    // Selects the first element of the layer whose picture is a file in the kind's image folder.
    void selectWithPicture(const std::shared_ptr<platform::SKNode>& layer, const std::string& folder) {
        for (const auto& node : elements(layer)) {
            select(node);
            const std::string& image = tab->selectedObject().image;
            const std::string file = workspace + "Assets/Images/" + folder + "/" + image + ".png";
            if (!image.empty() && QFileInfo::exists(QString::fromStdString(file))) return;
        }
        ADD_FAILURE() << "no element with a picture in " << folder;
    }

    std::vector<QString> offeredSegments() const {
        std::vector<QString> shown;
        for (int i = 0; i < InspectorView::tabCount; ++i)
            if (!pane->segment(i)->isHidden()) shown.push_back(pane->segment(i)->text());
        return shown;
    }
    int checkedSegment() const {
        for (int i = 0; i < InspectorView::tabCount; ++i)
            if (pane->segment(i)->isChecked()) return i;
        return -1;
    }
    InspectorToolbar* bar() const { return pane->toolbar(); }

    // Opens the Actions menu from the tile's label and chooses the item.
    void choose(const QString& item) {
        test::click(bar()->actionsTile());
        QMenu* menu = bar()->actionsMenu();
        ASSERT_TRUE(menu->isVisible());
        QAction* action = menu->findChild<QAction*>(item);
        ASSERT_TRUE(action);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        test::flush();
        EXPECT_FALSE(menu->isVisible());
    }

    QTemporaryDir folder;
    TemporaryUserDefaults defaults;
    std::string workspace;
    SceneSettings* settings = nullptr;
    projectTabPtr tab;
    std::shared_ptr<sceneEditor> scene;
    std::unique_ptr<InspectorView> pane;
    std::unique_ptr<FloatingWindowController> panel;
    int accessAsked = 0;
    std::optional<std::string> refusal;

private:
    WorkspaceAccessGate::Check savedCheck;
};

TEST_F(InspectorPaneTest, SegmentsAndTilesFollowTheSelectedKind) {
    makePane();
    struct Case {
        sceneObjectType kind;
        std::vector<QString> segments;
        bool physicsTiles;
        bool groundTile;
    };
    const std::vector<Case> cases = {
        {sceneObjectType::obstacles, {"Primary", "Device", "Animation", "Sounds"}, true, false},
        {sceneObjectType::character, {"Primary", "Device", "Animation", "Sounds"}, true, false},
        {sceneObjectType::ground, {"Primary", "Device"}, false, true},
        {sceneObjectType::background, {"Background", "Sounds"}, false, false},
        {sceneObjectType::coin, {"Primary", "Device", "Sounds"}, false, false},
        {sceneObjectType::levelEnd, {"Primary", "Device", "Sounds"}, false, false},
        {sceneObjectType::none, {"Primary", "Device", "Sounds"}, false, false},
    };
    for (const Case& c : cases) {
        setKind(c.kind);
        const std::string kind(trovalinth::toString(c.kind));
        EXPECT_EQ(offeredSegments(), c.segments) << kind;
        EXPECT_EQ(bool(bar()->physicsTile()), c.physicsTiles) << kind;
        EXPECT_EQ(bool(bar()->baseElementsTile()), c.physicsTiles) << kind;
        EXPECT_EQ(bool(bar()->groundTile()), c.groundTile) << kind;
        ASSERT_TRUE(bar()->actionsTile()) << kind;
        // Left to right: the preview, the kind's tiles, and the Actions tile at the far end.
        const int actionsLeft = bar()->actionsTile()->geometry().left();
        EXPECT_GE(bar()->actionsTile()->geometry().right(), bar()->width() - 12) << kind;
        if (c.physicsTiles) {
            EXPECT_LT(bar()->preview()->geometry().right(), bar()->physicsTile()->geometry().left());
            EXPECT_LT(bar()->physicsTile()->geometry().right(), bar()->baseElementsTile()->geometry().left());
            EXPECT_LT(bar()->baseElementsTile()->geometry().right() + 20, actionsLeft)
                << "free space between";
            EXPECT_EQ(bar()->physicsTile()->size(), QSize(80, 80));
            EXPECT_EQ(bar()->baseElementsTile()->size(), QSize(90, 80));
        }
        if (c.groundTile) {
            EXPECT_LT(bar()->preview()->geometry().right(), bar()->groundTile()->geometry().left());
            EXPECT_EQ(bar()->groundTile()->size(), QSize(80, 80));
            EXPECT_EQ(bar()->groundTile()->captions(), (QStringList{"Ground", "Sort Order"}));
        }
    }
    EXPECT_EQ(bar()->actionsTile()->size(), QSize(100, 100));
    EXPECT_EQ(pane->width(), InspectorView::idealWidth);
}

TEST_F(InspectorPaneTest, TheSharedIndexAloneChoosesTheContent) {
    makePane();
    // At start-up no segment is chosen and the content area is empty.
    EXPECT_EQ(settings->selectedInspectorTabButton(), -1);
    EXPECT_EQ(checkedSegment(), -1);
    EXPECT_FALSE(pane->content());

    // Selecting an element chooses no tab.
    select(first(scene->obstacleNodes));
    EXPECT_EQ(tab->selectedObject().type, sceneObjectType::obstacles);
    EXPECT_EQ(settings->selectedInspectorTabButton(), -1);
    EXPECT_FALSE(pane->content());

    test::click(pane->segment(0));
    EXPECT_EQ(settings->selectedInspectorTabButton(), 0);
    EXPECT_EQ(checkedSegment(), 0);
    QPointer<QWidget> primary = pane->content();
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->parentWidget(), pane->contentArea());
    // Clicking the chosen segment again keeps it chosen and the content as it is.
    test::click(pane->segment(0));
    EXPECT_EQ(checkedSegment(), 0);
    EXPECT_EQ(pane->content(), primary);

    // A background selected other than by a click in the scene: the strip offers its two tabs, none
    // chosen, and the Primary content stays.
    select(first(scene->backgroundNodes));
    EXPECT_EQ(offeredSegments(), (std::vector<QString>{"Background", "Sounds"}));
    EXPECT_EQ(checkedSegment(), -1);
    EXPECT_EQ(pane->content(), primary);
    EXPECT_EQ(pane->contentIndex(), 0);

    test::click(pane->segment(4));
    EXPECT_EQ(settings->selectedInspectorTabButton(), 4);
    EXPECT_FALSE(primary) << "the content of the index left goes";
    QPointer<QWidget> sounds = pane->content();
    ASSERT_TRUE(sounds);

    // A mouse-down in the scene resets the index: the content area is empty again.
    platform::SKMouseEvent down;
    down.scene = scene.get();
    down.locationInScene = {-100000, -100000};
    scene->mouseDown(down);
    test::flush();
    EXPECT_EQ(settings->selectedInspectorTabButton(), -1);
    EXPECT_FALSE(sounds);
    EXPECT_FALSE(pane->content());

    // The index survives hiding the inspector (a new pane) and is the content's only guide; coming back
    // to an index makes its content anew.
    test::click(pane->segment(1));
    select(first(scene->obstacleNodes));
    pane.reset();
    makePane();
    EXPECT_EQ(settings->selectedInspectorTabButton(), 1);
    EXPECT_EQ(pane->contentIndex(), 1);
    EXPECT_TRUE(pane->content());
    EXPECT_EQ(checkedSegment(), -1) << "Background is not offered for an obstacle";

    // Any other value: an empty area and no segment chosen.
    settings->setSelectedInspectorTabButton(7);
    test::flush();
    EXPECT_FALSE(pane->content());
    EXPECT_EQ(checkedSegment(), -1);
}

TEST_F(InspectorPaneTest, SheetsHideAndRestoreTheFloatingPanel) {
    FloatingWindowController* floating = showPanel();
    makePane();
    select(first(scene->obstacleNodes));

    // Physics: the sheet opens at its fixed size and the panel goes while it is up.
    test::click(bar()->physicsTile());
    EXPECT_TRUE(pane->isImagePhysicsPresented());
    QPointer<QDialog> physics = pane->imagePhysicsSheet();
    ASSERT_TRUE(physics);
    EXPECT_TRUE(physics->isVisible());
    EXPECT_EQ(physics->windowModality(), Qt::WindowModal);
    EXPECT_EQ(physics->size(), QSize(900, 600));
    EXPECT_FALSE(floating->isVisible());
    EXPECT_FALSE(floating->window()->isVisible());
    EXPECT_FALSE(settings->popoutMenuDisplayed());
    // Esc dismisses it; the panel comes back.
    QTest::keyClick(physics, Qt::Key_Escape);
    test::flush();
    EXPECT_FALSE(pane->isImagePhysicsPresented());
    EXPECT_FALSE(pane->imagePhysicsSheet());
    EXPECT_TRUE(floating->isVisible());
    EXPECT_TRUE(floating->window()->isVisible());
    EXPECT_TRUE(settings->popoutMenuDisplayed());

    // Base Properties, closed by its own finish.
    test::click(bar()->baseElementsTile());
    QPointer<QDialog> base = pane->baseElementsSheet();
    ASSERT_TRUE(base);
    EXPECT_TRUE(pane->isShowBaseElementsPresented());
    EXPECT_EQ(base->size(), QSize(900, 600));
    EXPECT_FALSE(floating->isVisible());
    base->reject();
    test::flush();
    EXPECT_FALSE(pane->isShowBaseElementsPresented());
    EXPECT_TRUE(floating->isVisible());

    // A panel not visible at the click is shown by it.
    floating->setIsVisible(false);
    floating->orderOut();
    test::click(bar()->physicsTile());
    EXPECT_TRUE(floating->isVisible());
    QTest::keyClick(pane->imagePhysicsSheet(), Qt::Key_Escape);
    test::flush();

    // Hidden by its own button: the sheets open and close, the panel and its flag stay as they are.
    floating->setIsVisible(false);
    floating->orderOut();
    settings->setMenuHiddenByButton(true);
    settings->setPopoutMenuDisplayed(true);
    test::click(bar()->baseElementsTile());
    ASSERT_TRUE(pane->baseElementsSheet());
    EXPECT_FALSE(floating->isVisible());
    EXPECT_TRUE(settings->popoutMenuDisplayed());
    QTest::keyClick(pane->baseElementsSheet(), Qt::Key_Escape);
    test::flush();
    EXPECT_FALSE(pane->baseElementsSheet());
    EXPECT_FALSE(floating->isVisible());
    EXPECT_TRUE(settings->popoutMenuDisplayed());

    // Without a controller the tiles still open their sheets and lower the flag.
    settings->setMenuHiddenByButton(false);
    settings->setFloatingWindowController(nullptr);
    test::click(bar()->physicsTile());
    EXPECT_TRUE(pane->imagePhysicsSheet());
    EXPECT_FALSE(settings->popoutMenuDisplayed());
    // A pane built again starts with its flags down; its sheet went with the old one.
    pane.reset();
    makePane();
    EXPECT_FALSE(pane->isImagePhysicsPresented());
    EXPECT_FALSE(pane->isShowBaseElementsPresented());
}

TEST_F(InspectorPaneTest, GroundSortOrderAsksForTheGroundRowsOnly) {
    FloatingWindowController* floating = showPanel();
    makePane();
    select(first(scene->groundNodes));
    ASSERT_TRUE(bar()->groundTile());
    settings->setIsGroundInspectorPresented(false);
    test::click(bar()->groundTile());
    QCoreApplication::processEvents();
    EXPECT_TRUE(settings->isGroundInspectorPresented());
    EXPECT_EQ(settings->groundOrderItems().size(), elements(scene->groundNodes).size());
    EXPECT_TRUE(floating->isVisible()) << "the panel is left alone";
    EXPECT_FALSE(pane->isImagePhysicsPresented());
    settings->setIsGroundInspectorPresented(false);
}

TEST_F(InspectorPaneTest, ActionsMenuCutsCopiesPastesAndDeletes) {
    makePane();
    QMenu* menu = bar()->actionsMenu();
    // The items, in order, always enabled.
    QStringList items;
    for (QAction* action : menu->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_EQ(items, (QStringList{"Cut", "Copy", "Paste", "-", "Delete"}));
    // Only the tile's label opens the menu.
    QTest::mouseClick(bar()->actionsTile(), Qt::LeftButton, {}, QPoint(4, 50));
    EXPECT_FALSE(menu->isVisible());

    const size_t obstacles = elements(scene->obstacleNodes).size();
    const auto rock = first(scene->obstacleNodes);
    select(rock);
    tab->setIsProjectDirty(false);

    // Copy takes a detached snapshot; Delete removes the element and leaves the buffer; Paste brings
    // back what was copied.
    choose("Copy");
    const auto buffer = settings->objectToCopy();
    ASSERT_TRUE(buffer);
    EXPECT_NE(buffer, rock);
    EXPECT_FALSE(tab->isProjectDirty());
    choose("Delete");
    EXPECT_EQ(elements(scene->obstacleNodes).size(), obstacles - 1);
    EXPECT_FALSE(rock->parent());
    EXPECT_EQ(settings->objectToCopy(), buffer);
    EXPECT_TRUE(tab->isProjectDirty());
    tab->setIsProjectDirty(false);
    choose("Paste");
    ASSERT_EQ(elements(scene->obstacleNodes).size(), obstacles);
    EXPECT_EQ(elements(scene->obstacleNodes).back()->property_objectName, rock->property_objectName);
    EXPECT_TRUE(tab->isProjectDirty());

    // Cut then Paste: the element leaves and a copy of it comes back.
    const auto second = elements(scene->obstacleNodes).front();
    select(second);
    tab->setIsProjectDirty(false);
    choose("Cut");
    EXPECT_FALSE(second->parent());
    EXPECT_TRUE(tab->isProjectDirty());
    ASSERT_TRUE(settings->objectToCopy());
    EXPECT_NE(settings->objectToCopy(), second);
    choose("Paste");
    EXPECT_EQ(elements(scene->obstacleNodes).size(), obstacles);

    // Copy with nothing selected empties the buffer, so Paste adds nothing.
    select(first(scene->obstacleNodes));
    selectedObjectModel none = tab->selectedObject();
    none.name = "no such element";
    tab->setSelectedObject(none);
    choose("Copy");
    EXPECT_FALSE(settings->objectToCopy());
    choose("Paste");
    EXPECT_EQ(elements(scene->obstacleNodes).size(), obstacles);
}

TEST_F(InspectorPaneTest, ActionsWithoutASceneDoNothing) {
    makePane();
    select(first(scene->obstacleNodes));
    choose("Copy");
    const auto buffer = settings->objectToCopy();
    ASSERT_TRUE(buffer);
    const auto keep = scene;
    tab->setCurrentScene(nullptr);
    const size_t obstacles = elements(keep->obstacleNodes).size();
    for (const char* item : {"Cut", "Copy", "Paste", "Delete"})
        choose(item);
    EXPECT_EQ(settings->objectToCopy(), buffer);
    EXPECT_EQ(elements(keep->obstacleNodes).size(), obstacles);
}

TEST_F(InspectorPaneTest, PreviewIsReadOncePerImageAndAsksOnceAfterARefusal) {
    makePane();
    InspectorPreview* preview = bar()->preview();
    selectWithPicture(scene->groundNodes, "Ground");
    const std::string image = tab->selectedObject().image;
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(preview->image());
    EXPECT_LE(preview->image()->size().width, 60);
    EXPECT_LE(preview->image()->size().height, 60);
    const int reads = preview->reads();
    const int asked = accessAsked;

    // Repaints and unrelated changes read nothing.
    for (int i = 0; i < 3; ++i)
        pane->grab();
    settings->setSelectedInspectorTabButton(2);
    tab->setIsProjectDirty(true);
    selectedObjectModel moved = tab->selectedObject();
    moved.zPosition += 1;
    tab->setSelectedObject(moved);
    test::flush();
    EXPECT_EQ(preview->reads(), reads);
    EXPECT_EQ(accessAsked, asked);

    // A missing file shows the placeholder; so do names that would leave the kind's image folder, even
    // to a picture that is there.
    const auto showImage = [&](const std::string& name) {
        selectedObjectModel model = tab->selectedObject();
        model.image = name;
        tab->setSelectedObject(model);
    };
    showImage("missing_picture");
    ASSERT_TRUE(preview->image());
    const QImage placeholder = preview->image()->representation();
    showImage(image);
    EXPECT_NE(preview->image()->representation(), placeholder);
    for (const char* name : {"../Coins/coin", "Coins/coin", "..\\coin", ".."}) {
        showImage(name);
        ASSERT_TRUE(preview->image()) << name;
        EXPECT_EQ(preview->image()->representation(), placeholder) << name;
    }

    // A refused folder: one line, an empty preview, and no more asking for this workspace.
    refusal = "The user cancelled.";
    WorkspaceAccessGate::shared().reset();
    platform::CapturedOutput out;
    const int before = accessAsked;
    showImage(image);
    EXPECT_FALSE(preview->image());
    EXPECT_EQ(out.lines(), std::vector<std::string>{"loadNSImagePreview: The user cancelled."});
    pane->grab();
    select(first(scene->coinNodes));
    select(first(scene->obstacleNodes));
    EXPECT_EQ(accessAsked, before + 1);
    refusal.reset();
}

TEST_F(InspectorPaneTest, ATileThatGoesWhileHoveredGivesTheCursorBack) {
    makePane();
    select(first(scene->obstacleNodes));
    sendEnter(bar()->physicsTile());
    QCoreApplication::processEvents();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    select(first(scene->coinNodes));
    EXPECT_FALSE(bar()->physicsTile());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(InspectorPaneTest, ThePaneSitsInTheMainWindowsInspectorColumn) {
    MainMenu_Mac window(*settings);
    window.resize(1300, 760);
    window.show();
    settings->setIsInspectorPresented(false);
    test::flush();
    EXPECT_FALSE(window.inspectorSlot()->findChild<InspectorView*>());
    select(first(scene->obstacleNodes));
    EXPECT_TRUE(settings->isInspectorPresented()) << "selecting from the scene shows the inspector";
    test::flush();
    QPointer<InspectorView> shown = window.inspectorSlot()->findChild<InspectorView*>();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->width(), InspectorView::idealWidth);
    settings->setIsInspectorPresented(false);
    test::flush();
    EXPECT_FALSE(shown) << "hiding the inspector drops the pane with its flags";
    settings->setIsInspectorPresented(true);
    test::flush();
    EXPECT_TRUE(window.inspectorSlot()->findChild<InspectorView*>());
    settings->setIsInspectorPresented(false);
    test::flush();
}

// Whether b comes after a when read top to bottom, a line at a time (controls side by side on one line
// left to right).
bool readsAfter(const QRect& a, const QRect& b) {
    if (b.top() > a.bottom()) return true;
    if (a.top() > b.bottom()) return false;
    return b.left() > a.left();
}

// The keyboard through the Primary tab: from the Name field, Tab visits every control of the rows that
// can take the focus (the Class Type dropdown among them), in the order they are shown, also when rows
// were made after the others (another kind selected before, a section closed and opened); Backtab goes back
// the same way. Each control shows a focus mark while it has the focus. Screenshots with the dropdown
// focused, in both appearances.
TEST_F(InspectorPaneTest, TabGoesThroughTheRowsAsShownAndEachControlShowsTheFocus) {
    makePane();
    // A ground element first: the obstacle's rows that a ground element has not are made after the others.
    select(first(scene->groundNodes));
    settings->setSelectedInspectorTabButton(0);
    test::flush();
    select(first(scene->obstacleNodes));
    auto* list = pane->findChild<primaryPropertyListView*>();
    ASSERT_TRUE(list);
    SectionHeader* common = list->sectionHeader(primaryPropertyListView::Section::common);
    ASSERT_TRUE(common);
    test::click(common);
    ASSERT_FALSE(list->expanded(primaryPropertyListView::Section::common).get());
    test::click(common);
    ASSERT_TRUE(list->expanded(primaryPropertyListView::Section::common).get());
    QCoreApplication::processEvents();

    QLineEdit* name = test::shownField(pane.get(), QStringLiteral("objectName"));
    ASSERT_TRUE(name);
    QWidget* classType = nullptr;
    for (auto* dropdown : pane->findChildren<MultiSelectDropdownBase*>())
        if (dropdown->title() == "Class Type (object)") classType = dropdown->button();
    ASSERT_TRUE(classType);

    QApplication::setActiveWindow(pane.get());
    name->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), name);
    std::vector<QWidget*> visited{name};
    std::vector<QImage> focused{name->grab().toImage()};
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        test::flush();
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now);
        if (now == name) break;
        ASSERT_TRUE(list->isAncestorOf(now)) << now->metaObject()->className();
        ASSERT_EQ(std::count(visited.begin(), visited.end(), now), 0) << "visited twice before the end";
        visited.push_back(now);
        focused.push_back(now->grab().toImage());
    }
    ASSERT_EQ(QApplication::focusWidget(), name) << "Tab comes round to the Name field";

    // Every control of the list that takes the focus from the keyboard, and no other.
    std::vector<QWidget*> controls;
    for (QWidget* w : list->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            controls.push_back(w);
    std::vector<QWidget*> sortedVisited = visited;
    std::sort(sortedVisited.begin(), sortedVisited.end());
    std::sort(controls.begin(), controls.end());
    EXPECT_EQ(sortedVisited, controls);
    EXPECT_NE(std::find(visited.begin(), visited.end(), classType), visited.end());

    // In the order shown.
    const auto place = [list](QWidget* w) { return QRect(w->mapTo(list, QPoint(0, 0)), w->size()); };
    for (size_t i = 1; i < visited.size(); ++i)
        EXPECT_TRUE(readsAfter(place(visited[i - 1]), place(visited[i])))
            << visited[i - 1]->metaObject()->className() << " then " << visited[i]->metaObject()->className()
            << " at " << i;

    // A focus mark: each control is drawn otherwise while it has the focus.
    name->clearFocus();
    for (size_t i = 0; i < visited.size(); ++i)
        EXPECT_NE(visited[i]->grab().toImage(), focused[i])
            << visited[i]->metaObject()->className() << " " << visited[i]->objectName().toStdString();

    // Backtab goes back the same way.
    visited.front()->setFocus(Qt::TabFocusReason);
    for (size_t i = visited.size(); i-- > 1;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        test::flush();
        EXPECT_EQ(QApplication::focusWidget(), visited[i]) << i;
    }

    for (const bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        test::flush();
        QCoreApplication::processEvents();
        QWidget* dropdown = nullptr;
        for (auto* d : pane->findChildren<MultiSelectDropdownBase*>())
            if (d->title() == "Class Type (object)") dropdown = d->button();
        ASSERT_TRUE(dropdown);
        dropdown->setFocus(Qt::TabFocusReason);
        test::flush();
        EXPECT_TRUE(dropdown->hasFocus());
        EXPECT_TRUE(test::saveScreenshot(pane.get(), dark ? QStringLiteral("inspector-focus-dark")
                                                          : QStringLiteral("inspector-focus")));
    }
}

TEST_F(InspectorPaneTest, Screenshots) {
    makePane();
    settings->setSelectedInspectorTabButton(0);
    for (const auto& [layer, folder, name] :
         {std::tuple{scene->obstacleNodes, "", QStringLiteral("inspector-pane-obstacle")},
          std::tuple{scene->groundNodes, "Ground", QStringLiteral("inspector-pane-ground")}}) {
        // An obstacle shows its own picture only when the level overrides it (the placeholder here).
        if (std::string(folder).empty())
            select(first(layer));
        else
            selectWithPicture(layer, folder);
        for (bool dark : {false, true}) {
            // As the application does: the setting and the theme change together.
            settings->setIsDark(dark);
            Theme::setDark(dark);
            test::flush();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(test::saveScreenshot(pane.get(), dark ? name + QStringLiteral("-dark") : name));
        }
    }
}

} // namespace
