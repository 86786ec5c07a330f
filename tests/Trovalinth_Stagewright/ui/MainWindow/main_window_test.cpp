#include "../ui_support.h"
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/MainWindow/navigationViewEdit.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"
#include "platform/scene/view/skview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace stagewright;

namespace {

// A main window on its own editor state: temporary user defaults, the workspace globals cleared, the
// access prompt scripted, and three tabs opened from the fixture level file (the second one dirty).
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        ASSERT_TRUE(folder.isValid());
        workingSpacePath.clear();
        firstTimeViewDisplayed = true;
        workspacePathMissing = false;
        prompt = std::make_shared<ScriptedAccessPrompt>();
        OpenPanelManager::setApplicationPrompt(prompt);
        suppressPermissionPanel = false;
        savedOpener = FooterView::folderOpener();
        savedChooser = MainMenu_Mac::folderChooser();
        savedFirstUse = MainMenu_Mac::firstUseFactory();
        MainMenu_Mac::folderChooser() = [this](QWidget*, const std::string& directory,
                                               std::function<void(const FolderChooserAnswer&)> done) {
            choosers.push_back(directory);
            pendingChooser = std::move(done);
        };
        settings = std::make_unique<SceneSettings>();
        // The start-up read the (empty) store: a later run unless a test says otherwise.
        firstTimeViewDisplayed = true;
        workspacePathMissing = false;
    }

    void TearDown() override {
        window.reset();
        settings.reset();
        test::flush();
        FooterView::folderOpener() = savedOpener;
        MainMenu_Mac::folderChooser() = savedChooser;
        MainMenu_Mac::firstUseFactory() = savedFirstUse;
        OpenPanelManager::setApplicationPrompt(nullptr);
        suppressPermissionPanel = true;
        workingSpacePath.clear();
        firstTimeViewDisplayed = true;
        workspacePathMissing = false;
        Theme::setDark(false);
    }

    std::string levelFile(const std::string& name) {
        QDir(folder.path()).mkpath("My Levels");
        const std::string target = folder.path().toStdString() + "/My Levels/" + name + ".plist";
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/records/level_full.plist");
        EXPECT_TRUE(bytes);
        EXPECT_TRUE(platform::files::atomicWrite(target, bytes.value_or("")));
        return target;
    }

    // Three tabs on fixture levels, "Forest" selected at the end, "Caves" dirty.
    void openThreeTabs() {
        const UUID placeholder = settings->projectTabs().front()->id();
        for (const char* name : {"Meadow", "Caves", "Forest"}) {
            const auto result = settings->openLevel(levelFile(name));
            ASSERT_TRUE(result.opened) << result.message;
        }
        if (settings->projectTabs().size() == 4) settings->closeProjectTab(placeholder);
        ASSERT_EQ(settings->projectTabs().size(), 3u);
        settings->selectTab(settings->projectTabs()[2]);
        settings->projectTabs()[1]->setIsProjectDirty(true);
        test::flush();
    }

    void makeWindow(bool show = true) {
        window = std::make_unique<MainMenu_Mac>(*settings);
        window->resize(1100, 620);
        if (show) {
            window->show();
            QCoreApplication::processEvents();
        }
        test::flush();
    }

    projectTabPtr tab(size_t i) const { return settings->projectTabs().at(i); }

    // The three fixture tabs with the sample workspace's level shown in the last one, so that the shots
    // show a level as it is edited.
    void openSampleLevel() {
        openThreeTabs();
        const std::string sample = folder.path().toStdString() + "/Sample/";
        ASSERT_TRUE(prepareSampleWorkspace(sample));
        ASSERT_TRUE(settings->openWorkspace(sample));
        const auto shown = settings->openLevel(sample + std::string(sampleLevelPath));
        ASSERT_TRUE(shown.opened) << shown.message;
        settings->closeProjectTab(tab(2)->id());
        ASSERT_EQ(settings->projectTabs().size(), 3u);
        settings->selectTab(settings->projectTabs().back());
        settings->setScrollerViewSize({874, 402});
    }

    // The floating panel's content and the rectangles of its plate and of the scene host, in the main
    // window's coordinates.
    navigationViewEdit* panelContent() const {
        FloatingWindowController* controller = window->floatingController();
        return controller ? controller->window()->findChild<navigationViewEdit*>() : nullptr;
    }
    QRect plateRect() const {
        QWidget* plate = panelContent()->plate();
        return QRect(plate->mapTo(window.get(), QPoint(0, 0)), plate->size());
    }
    QRect sceneHostRect() const {
        QWidget* area = window->workspaceArea();
        return QRect(area->mapTo(window.get(), QPoint(0, 0)), area->size());
    }
    void resizeWindow(QSize size) {
        window->resize(size);
        QCoreApplication::processEvents();
        test::flush();
    }

    QTemporaryDir folder;
    std::shared_ptr<ScriptedAccessPrompt> prompt;
    std::unique_ptr<SceneSettings> settings;
    std::unique_ptr<MainMenu_Mac> window;
    TemporaryUserDefaults defaults;
    platform::CapturedOutput output;
    std::vector<std::string> choosers;
    std::function<void(const FolderChooserAnswer&)> pendingChooser;

private:
    std::function<void(const std::string&)> savedOpener;
    std::function<void(QWidget*, const std::string&, std::function<void(const FolderChooserAnswer&)>)>
        savedChooser;
    std::function<QDialog*(SceneSettings&, QWidget*)> savedFirstUse;
};

// --- scene host

TEST_F(MainWindowTest, OnlyTheSelectedTabsViewIsShownAndRunningAndAClickSwitches) {
    openThreeTabs();
    makeWindow();
    projectWorkspaceArea* area = window->workspaceArea();
    ASSERT_EQ(area->viewCount(), 3);
    auto check = [&](size_t selected) {
        for (size_t i = 0; i < 3; ++i) {
            platform::SKView* view = area->sceneView(tab(i)->id());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->isVisibleTo(window.get()), i == selected) << i;
            EXPECT_EQ(view->isPaused(), i != selected) << i;
            EXPECT_NE(view->scene(), nullptr);
            EXPECT_EQ(view->preferredFramesPerSecond(), 60);
            EXPECT_TRUE(view->shouldCullNonVisibleNodes);
            EXPECT_EQ(view->cornerRadius(), 12);
        }
    };
    check(2);
    platform::SKView* first = area->sceneView(tab(0)->id());
    const auto firstScene = first->scene();

    test::click(window->tabStrip()->tabButton(tab(0)->id()));
    EXPECT_EQ(settings->tabSelected(), tab(0)->id());
    EXPECT_EQ(settings->selectedProjectTab(), tab(0));
    EXPECT_EQ(window->selectedTab(), tab(0));
    check(0);
    // Keyed by id: the same view and scene come back to the front, state kept.
    EXPECT_EQ(area->sceneView(tab(0)->id()), first);
    EXPECT_EQ(first->scene(), firstScene);
}

TEST_F(MainWindowTest, ViewsAreFramedToTheirSceneAndTheContentToTheScrollerSize) {
    openThreeTabs();
    makeWindow();
    platform::SKView* view = window->workspaceArea()->sceneView(tab(2)->id());
    const auto scene = view->scene();
    EXPECT_EQ(view->size(), QSize(int(scene->size.width), int(scene->size.height)));
    EXPECT_EQ(view->pos(), QPoint(0, 0));
    settings->setScrollerViewSize({1024, 768});
    test::flush();
    EXPECT_EQ(window->workspaceArea()->content()->size(), QSize(1024, 768));
}

TEST_F(MainWindowTest, ATabWithNoSceneShowsAnEmptySceneOfTheFallbackSize) {
    // Until the editor scene exists every tab shows the fallback; afterwards a new tab has a scene.
    for (const UUID& id : {settings->projectTabs().front()->id(), UUID()}) {
        const auto scene = sceneForTab(*settings, id);
        ASSERT_NE(scene, nullptr);
        if (id == UUID() || !settings->projectTabs().front()->currentScene()) {
            EXPECT_EQ(scene->size.width, 500);
            EXPECT_EQ(scene->size.height, 400);
        }
    }
}

TEST_F(MainWindowTest, ZoomTable) {
    makeWindow();
    platform::SKView* view = window->workspaceArea()->sceneView(settings->selectedProjectTab()->id());
    ASSERT_NE(view, nullptr);
    const QSize framed = view->size();
    const struct {
        const char* text;
        double zoom;
    } cases[] = {{"1.00", 1.0}, {"0.5", 0.5}, {"1.257", 1.26}, {"2", 2.0}, {"abc", 0.0}, {"", 0.0}};
    for (const auto& c : cases) {
        settings->setScaledValue(c.text);
        test::flush();
        EXPECT_DOUBLE_EQ(view->zoom(), c.zoom) << c.text;
        EXPECT_DOUBLE_EQ(zoomFactor(c.text), c.zoom) << c.text;
    }
    // The scene keeps its view's size; the widget is that frame scaled, and positions in it go back
    // through the inverse from its top-left corner.
    settings->setScaledValue("0.5");
    test::flush();
    EXPECT_EQ(view->size(), framed / 2);
    EXPECT_EQ(view->frame().size, (platform::CGSize{double(framed.width()), double(framed.height())}));
    EXPECT_EQ(view->scene()->viewSize(), view->frame().size);
    EXPECT_EQ(view->unzoomed(QPointF(10, 20)), QPointF(20, 40));
    settings->setScaledValue("1.00");
    test::flush();
    EXPECT_EQ(view->size(), framed);
    EXPECT_EQ(view->unzoomed(QPointF(10, 20)), QPointF(10, 20));
}

TEST_F(MainWindowTest, WindowAccessorReportsItsWindowOnceOnALaterTurn) {
    QWidget host;
    std::vector<QWidget*> reports;
    new WindowAccessor([&](QWidget* w) { reports.push_back(w); }, &host);
    EXPECT_TRUE(reports.empty()); // never during creation
    std::vector<QWidget*> loose;
    auto* alone = new WindowAccessor([&](QWidget* w) { loose.push_back(w); });
    QCoreApplication::processEvents();
    host.resize(300, 200);
    host.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], &host);
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0], nullptr);
    delete alone;
}

// --- tab strip

TEST_F(MainWindowTest, TabStripShowsOneButtonPerTabInOrderWithTheDirtyMark) {
    openThreeTabs();
    makeWindow();
    SegmentedControlView* strip = window->tabStrip();
    const std::vector<UUID> ids = {tab(0)->id(), tab(1)->id(), tab(2)->id()};
    EXPECT_EQ(strip->buttonIds(), ids);
    EXPECT_EQ(strip->tabButton(ids[0])->text(), "Meadow");
    EXPECT_EQ(strip->tabButton(ids[1])->text(), "Caves*");
    tab(1)->setIsProjectDirty(false);
    test::flush();
    EXPECT_EQ(strip->tabButton(ids[1])->text(), "Caves");
}

TEST_F(MainWindowTest, ClosingACleanTabIsImmediateAndADirtyOneAsksFirst) {
    openThreeTabs();
    makeWindow();
    SegmentedControlView* strip = window->tabStrip();
    const UUID clean = tab(2)->id(), dirty = tab(1)->id();

    test::click(strip->closeBox(clean));
    ASSERT_EQ(settings->projectTabs().size(), 2u);
    EXPECT_EQ(strip->alert(), nullptr);
    EXPECT_EQ(settings->selectedProjectTab(), tab(0)); // the first tab, not a neighbour
    EXPECT_EQ(window->workspaceArea()->viewCount(), 2);
    EXPECT_EQ(window->workspaceArea()->sceneView(clean), nullptr);

    // Cancel keeps the dirty tab.
    test::click(strip->closeBox(dirty));
    QMessageBox* alert = strip->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Changes have been made.");
    EXPECT_EQ(alert->informativeText(), "Do you want to discard them?");
    EXPECT_EQ(strip->sceneToClose(), dirty);
    QTest::keyClick(alert, Qt::Key_Escape);
    test::flush();
    EXPECT_EQ(settings->projectTabs().size(), 2u);
    EXPECT_TRUE(tab(1)->isProjectDirty());

    // Discard closes it without saving.
    test::click(strip->closeBox(dirty));
    alert = strip->alert();
    ASSERT_NE(alert, nullptr);
    auto* discard = alert->findChild<QPushButton*>("discardButton");
    ASSERT_NE(discard, nullptr);
    EXPECT_EQ(alert->buttonRole(discard), QMessageBox::DestructiveRole);
    QTest::mouseClick(discard, Qt::LeftButton);
    test::flush();
    ASSERT_EQ(settings->projectTabs().size(), 1u);
    EXPECT_EQ(settings->projectTabs()[0]->name(), "Meadow");

    // The last tab closed leaves one new untitled tab, selected.
    test::click(strip->closeBox(tab(0)->id()));
    ASSERT_EQ(settings->projectTabs().size(), 1u);
    EXPECT_EQ(settings->selectedProjectTab(), tab(0));
    EXPECT_EQ(strip->buttonIds(), std::vector<UUID>{tab(0)->id()});
}

// More tabs than the strip shows at once: the strip scrolls, and every title keeps its whole width,
// also after a title grows (the changed mark) and after the event loop has laid everything out.
TEST_F(MainWindowTest, OverflowingTabsKeepTheirWholeTitles) {
    openThreeTabs();
    makeWindow();
    for (int i = 0; i < 14; ++i)
        settings->newLevel();
    test::flush();
    QCoreApplication::processEvents();
    SegmentedControlView* strip = window->tabStrip();
    const auto squeezed = [&] {
        std::string cut;
        for (const UUID& id : strip->buttonIds()) {
            const QToolButton* title = strip->tabButton(id);
            if (title->width() < title->sizeHint().width())
                cut += " '" + title->text().toStdString() + "' " + std::to_string(title->width()) + " of " +
                       std::to_string(title->sizeHint().width());
        }
        return cut;
    };
    ASSERT_EQ(squeezed(), "");
    for (size_t i = 0; i < settings->projectTabs().size(); i += 2)
        tab(i)->setIsProjectDirty(true);
    test::flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(squeezed(), "") << "after the changed marks";
    tab(3)->setName("A level with a much longer name than the others");
    test::flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(squeezed(), "") << "after a rename";

    // The selected tab is scrolled into view, whichever it is; a wheel turned over the strip scrolls it.
    auto* scroll = strip->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const auto inView = [&](size_t i) {
        const QToolButton* title = strip->tabButton(tab(i)->id());
        return scroll->viewport()->rect().contains(
            QRect(title->mapTo(scroll->viewport(), QPoint(0, 0)), title->size()));
    };
    const size_t last = settings->projectTabs().size() - 1;
    EXPECT_TRUE(inView(last)) << "a new level's tab";
    EXPECT_FALSE(inView(0));
    for (const size_t i : {size_t(0), size_t(9), last}) {
        settings->selectTab(tab(i));
        test::flush();
        EXPECT_TRUE(inView(i)) << "tab " << i << " selected";
    }
    const int before = scroll->horizontalScrollBar()->value();
    QWheelEvent wheel(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_LT(scroll->horizontalScrollBar()->value(), before) << "a wheel turned up scrolls back";

    settings->selectTab(tab(9));
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        test::flush();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(window.get(), dark ? "tabs-overflow-dark" : "tabs-overflow-light"));
    }
}

// Tabs that come as others go within one pass (a level opened in place of the untitled tab) take the
// rows of the tabs that went, and new rows are made only for the others: every row shows its own
// tab's title, in the tabs' order, and its clicks act on its own tab.
TEST_F(MainWindowTest, TabsThatComeAsOthersGoTakeTheirRows) {
    openThreeTabs();
    makeWindow();
    SegmentedControlView* strip = window->tabStrip();
    const UUID gone = tab(2)->id();
    QToolButton* title = strip->tabButton(gone);
    QToolButton* close = strip->closeBox(gone);
    ASSERT_TRUE(title && close);
    {
        const UpdateGuard guard;
        settings->closeProjectTab(gone);
        settings->newLevel();
        settings->newLevel();
    }
    test::flush();
    ASSERT_EQ(settings->projectTabs().size(), 4u);
    std::vector<UUID> ids;
    for (size_t i = 0; i < 4; ++i)
        ids.push_back(tab(i)->id());
    EXPECT_EQ(strip->buttonIds(), ids);
    EXPECT_EQ(strip->tabButton(gone), nullptr);
    // One of the two new tabs has the row of the tab that went.
    EXPECT_TRUE(strip->tabButton(ids[2]) == title || strip->tabButton(ids[3]) == title);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(strip->tabButton(ids[i])->text().remove('*'), QString::fromStdString(tab(i)->name()));
        test::click(strip->tabButton(ids[i]));
        EXPECT_EQ(settings->tabSelected(), ids[i]);
    }

    // The close box of the row taken over closes the tab that has it.
    const UUID owner = strip->tabButton(ids[2]) == title ? ids[2] : ids[3];
    EXPECT_EQ(strip->closeBox(owner), close);
    test::click(close);
    ASSERT_EQ(settings->projectTabs().size(), 3u);
    EXPECT_EQ(strip->tabButton(owner), nullptr);
    for (const projectTabPtr& left : settings->projectTabs())
        EXPECT_NE(left->id(), owner);
}

TEST_F(MainWindowTest, EveryChangeOfTheSelectedIdSelectsThatTabAndEmptiesTheNodeSelection) {
    openThreeTabs();
    makeWindow();
    settings->setNodeListItemSelected("node");
    test::flush();
    // Reselecting the selected id changes nothing.
    test::click(window->tabStrip()->tabButton(tab(2)->id()));
    EXPECT_EQ(settings->nodeListItemSelected(), "node");
    // Any source: set from the model.
    settings->setTabSelected(tab(1)->id());
    test::flush();
    EXPECT_EQ(settings->selectedProjectTab(), tab(1));
    EXPECT_EQ(settings->nodeListItemSelected(), "");
    // An id that no tab has selects none.
    settings->setNodeListItemSelected("again");
    settings->setTabSelected(UUID());
    test::flush();
    EXPECT_EQ(settings->selectedProjectTab(), nullptr);
    EXPECT_EQ(settings->nodeListItemSelected(), "");
}

// --- top row and floating panel

TEST_F(MainWindowTest, FloatingPanelIsCreatedOnceAtTheStoredPositionAndThenReused) {
    const struct {
        std::optional<double> x, y;
        QPoint origin;
    } cases[] = {{0.0, 250.0, {320, 250}}, {std::nullopt, std::nullopt, {320, 320}}, {40.0, 60.0, {40, 60}}};
    for (const auto& c : cases) {
        TemporaryUserDefaults store;
        if (c.x) UserDefaults::standard().setDouble("menuPosX_navViewEdit", *c.x);
        if (c.y) UserDefaults::standard().setDouble("menuPosY_navViewEdit", *c.y);
        SceneSettings model;
        MainMenu_Mac main(model);
        main.resize(1300, 700);
        main.show();
        main.showFloatingMenu();
        auto* controller = main.floatingController();
        ASSERT_NE(controller, nullptr);
        // An overlay of the main window, not a window of its own.
        QWidget* panel = controller->window();
        EXPECT_FALSE(panel->isWindow());
        EXPECT_EQ(panel->parentWidget(), &main);
        EXPECT_EQ(panel->geometry(), QRect(c.origin, QSize(510, 300)));
        EXPECT_TRUE(controller->isVisible());
        EXPECT_TRUE(panel->isVisible());
        // Shown again: the same panel, not moved, to the front.
        UserDefaults::standard().setDouble("menuPosX_navViewEdit", 900);
        main.hideFloatingMenu();
        main.showFloatingMenu();
        EXPECT_EQ(main.floatingController(), controller);
        EXPECT_EQ(panel->pos(), c.origin);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(model.findChildren<FloatingWindowController*>().size(), 1);
    }
}

// Only the panel's plate takes the mouse: a click in the rest of its rectangle, expanded or collapsed,
// reaches the scene under it and selects the element there.
TEST_F(MainWindowTest, ClicksBesideTheFloatingPanelsPlateSelectTheElementUnderThem) {
    UserDefaults::standard().setDouble("menuPosX_navViewEdit", 100);
    UserDefaults::standard().setDouble("menuPosY_navViewEdit", 120);
    const projectTabPtr shown = settings->selectedProjectTab();
    ASSERT_TRUE(shown && shown->currentScene());
    const auto scene = shown->currentScene();
    scene->size = {874, 402};
    scene->positionNavigationNodes();
    makeWindow();
    window->resize(1300, 700);
    QCoreApplication::processEvents();
    test::flush();
    FloatingWindowController* controller = window->floatingController();
    ASSERT_TRUE(controller);
    QWidget* panel = controller->window();
    auto* content = panel->findChild<navigationViewEdit*>();
    ASSERT_TRUE(content);
    platform::SKView* view = window->workspaceArea()->sceneView(shown->id());
    ASSERT_TRUE(view);

    for (const bool collapsed : {false, true}) {
        if (content->isCollapsed() != collapsed) test::click(content->chevron());
        QCoreApplication::processEvents();
        const QRect plate(content->plate()->mapTo(window.get(), QPoint(0, 0)), content->plate()->size());
        // Inside the panel's rectangle, below (or, collapsed, beside) its plate, over the scene.
        const QPoint at = collapsed ? QPoint(plate.right() + 80, plate.top() + 20)
                                    : QPoint(panel->geometry().center().x(), plate.bottom() + 40);
        ASSERT_TRUE(panel->geometry().contains(at)) << collapsed;
        ASSERT_FALSE(plate.adjusted(-8, -8, 8, 8).contains(at)) << collapsed;
        const QPoint inView = view->mapFrom(window.get(), at);
        ASSERT_TRUE(view->rect().contains(inView)) << collapsed;

        const std::string name = collapsed ? "under the collapsed panel" : "under the panel";
        auto element = elementNode::make(nullptr, platform::SKColor::redColor(), {40, 40});
        element->name = name;
        element->property_objectName = name;
        element->property_sceneObjectType = trovalinth::sceneObjectType::obstacles;
        element->zPosition = 500;
        const platform::CGPoint point = scene->convertPointFromView({double(inView.x()), double(inView.y())});
        element->position = {point.x - scene->obstacleNodes->position.x,
                             point.y - scene->obstacleNodes->position.y};
        scene->obstacleNodes->addChild(element);

        // Sent to the window as a pointer would: Qt finds the widget under the point.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        test::flush();
        EXPECT_EQ(shown->selectedObject().name, name) << collapsed;
        EXPECT_EQ(shown->elementPhase(), selectionPhase::Selected) << collapsed;
        element->removeFromParent();
    }
    if (content->isCollapsed()) test::click(content->chevron());
}

// The panel's shadow looks as a drop shadow effect draws it (blur 16, 2 down, black at 90 of 255), and
// follows the plate as it grows and shrinks.
TEST_F(MainWindowTest, TheFloatingPanelsShadowFollowsItsPlate) {
    // A content of the panel's shape: a translucent plate with a margin around it for the shadow.
    struct Content {
        QWidget* widget = new QWidget;
        QWidget* plate = new QWidget(widget);
        Content() {
            widget->setAttribute(Qt::WA_TranslucentBackground);
            auto* layout = new QHBoxLayout(widget);
            layout->setContentsMargins(6, 6, 6, 6);
            layout->addWidget(plate, 0, Qt::AlignLeft | Qt::AlignTop);
            plate->setObjectName(QStringLiteral("navigationPlate"));
            plate->setStyleSheet(
                QStringLiteral("background: rgba(246, 246, 246, 224); border-radius: 12px;"));
            plate->setFixedSize(400, 180);
        }
    };
    const auto host = [] {
        auto widget = std::make_unique<QWidget>();
        widget->setStyleSheet(QStringLiteral("background: rgb(80, 160, 220);"));
        widget->resize(600, 400);
        return widget;
    };
    const QPoint origin(40, 30);
    // The panel, and beside it the same content under the effect (in a panel of its own, unmasked).
    auto panelHost = host(), referenceHost = host();
    Content shown, reference;
    FloatingWindowController controller(origin, shown.widget, nullptr, panelHost.get());
    auto* effect = new QGraphicsDropShadowEffect(reference.widget);
    effect->setBlurRadius(16);
    effect->setOffset(0, 2);
    effect->setColor(QColor(0, 0, 0, 90));
    reference.widget->setGraphicsEffect(effect);
    auto* referencePanel = new QWidget(referenceHost.get());
    (new QHBoxLayout(referencePanel))->setContentsMargins(0, 0, 0, 0);
    referencePanel->layout()->addWidget(reference.widget);
    referencePanel->setGeometry(QRect(origin, controller.window()->size()));
    panelHost->show();
    referenceHost->show();
    controller.orderFront();

    for (const QSize plate : {QSize(400, 180), QSize(60, 60), QSize(480, 240)}) {
        shown.plate->setFixedSize(plate);
        reference.plate->setFixedSize(plate);
        QCoreApplication::processEvents();
        const QImage drawn = panelHost->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected = referenceHost->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Where the panel is drawn: its plate and the shadow's margin around it.
        const QRect area =
            QRect(shown.plate->mapTo(panelHost.get(), QPoint(0, 0)), plate).adjusted(-6, -6, 6, 6);
        int largest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(largest, 2) << plate.width() << "x" << plate.height();
        // The shadow darkens the host under the margin below the plate.
        const QRgb under = drawn.pixel(area.center().x(), area.bottom() - 2);
        EXPECT_LT(qBlue(under), 220) << plate.width() << "x" << plate.height();
    }
}

// The panel stays over the scene host: a smaller window pushes its plate in, a larger one brings it
// back to where it was placed; expanding near an edge keeps the plate inside too.
TEST_F(MainWindowTest, TheFloatingPanelStaysOverTheSceneAsTheWindowResizes) {
    UserDefaults::standard().setDouble("menuPosX_navViewEdit", 700);
    UserDefaults::standard().setDouble("menuPosY_navViewEdit", 420);
    settings->setIsInspectorPresented(false);
    makeWindow();
    resizeWindow({1300, 700});
    ASSERT_TRUE(panelContent());
    QWidget* panel = window->floatingController()->window();
    EXPECT_EQ(panel->pos(), QPoint(700, 420));
    EXPECT_TRUE(sceneHostRect().contains(plateRect()));

    for (const QSize size : {QSize(1000, 560), QSize(640, 360)}) {
        resizeWindow(size);
        EXPECT_TRUE(sceneHostRect().contains(plateRect())) << size.width();
        // Pushed in no further than needed: the plate touches the scene host's right and bottom edges.
        EXPECT_EQ(plateRect().right() + 6, sceneHostRect().right()) << size.width();
        EXPECT_EQ(plateRect().bottom() + 6, sceneHostRect().bottom()) << size.width();
    }
    // The library column narrows the scene host from the left.
    resizeWindow({1000, 560});
    window->toggleObjectLibrary();
    test::flush();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sceneHostRect().contains(plateRect()));

    // Collapsed in a large window it goes back to its place; expanded there near the edges it keeps
    // inside, and collapsed again it is back at its place.
    window->toggleObjectLibrary();
    resizeWindow({1300, 700});
    EXPECT_EQ(panel->pos(), QPoint(700, 420));
    test::click(panelContent()->chevron());
    resizeWindow({900, 500});
    EXPECT_TRUE(sceneHostRect().contains(plateRect()));
    test::click(panelContent()->chevron());
    QCoreApplication::processEvents();
    EXPECT_FALSE(panelContent()->isCollapsed());
    EXPECT_TRUE(sceneHostRect().contains(plateRect()));
    resizeWindow({1300, 700});
    EXPECT_EQ(panel->pos(), QPoint(700, 420));
    // Nothing of this is a move by the user: the stored origin is the one it was created at.
    EXPECT_EQ(UserDefaults::standard().doubleForKey("menuPosX_navViewEdit"), 700);
    EXPECT_EQ(UserDefaults::standard().doubleForKey("menuPosY_navViewEdit"), 420);
}

// A drag moves the panel over the scene and stops at the scene host's edge; the stored origin is where
// the panel is.
TEST_F(MainWindowTest, ADragMovesTheFloatingPanelInsideTheSceneHost) {
    UserDefaults::standard().setDouble("menuPosX_navViewEdit", 300);
    UserDefaults::standard().setDouble("menuPosY_navViewEdit", 200);
    settings->setIsInspectorPresented(false);
    makeWindow();
    resizeWindow({1300, 700});
    ASSERT_TRUE(panelContent());
    QWidget* panel = window->floatingController()->window();
    QWidget* plate = panelContent()->plate();
    const auto mouse = [&](QEvent::Type type, QPoint global) {
        QMouseEvent event(type, plate->mapFromGlobal(QPointF(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(plate, &event);
    };
    const QPoint start = plate->mapToGlobal(QPoint(4, 4));
    mouse(QEvent::MouseButtonPress, start);
    mouse(QEvent::MouseMove, start + QPoint(12, 0)); // the first step moves nothing
    mouse(QEvent::MouseMove, start + QPoint(112, 50));
    EXPECT_EQ(panel->pos(), QPoint(400, 250));
    mouse(QEvent::MouseMove, start + QPoint(2000, 2000));
    EXPECT_TRUE(sceneHostRect().contains(plateRect()));
    EXPECT_EQ(plateRect().right() + 6, sceneHostRect().right());
    EXPECT_EQ(plateRect().bottom() + 6, sceneHostRect().bottom());
    EXPECT_EQ(UserDefaults::standard().doubleForKey("menuPosX_navViewEdit"), panel->x());
    EXPECT_EQ(UserDefaults::standard().doubleForKey("menuPosY_navViewEdit"), panel->y());
    // Back from the edge by the mouse's movement, not by what the mouse went past it.
    const QPoint atEdge = panel->pos();
    mouse(QEvent::MouseMove, start + QPoint(1900, 1950));
    EXPECT_EQ(panel->pos(), atEdge - QPoint(100, 50));
    mouse(QEvent::MouseButtonRelease, start + QPoint(1900, 1950));
}

// The panel is part of the window: pressing its plate or its chevron leaves the keyboard focus where it
// was, its position field takes the keys when clicked, and its menus open and choose.
TEST_F(MainWindowTest, TheFloatingPanelsControlsWorkAndLeaveTheFocusAlone) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    settings->setIsInspectorPresented(true);
    makeWindow();
    resizeWindow({1300, 700});
    navigationViewEdit* content = panelContent();
    ASSERT_TRUE(content);
    // An element selected: the inspector's Primary tab shows its Name field.
    const auto scene = settings->selectedProjectTab()->currentScene();
    const auto layer = scene->elementLayer(trovalinth::sceneObjectType::obstacles);
    ASSERT_TRUE(layer && !layer->children().empty());
    scene->selectNode(std::dynamic_pointer_cast<elementNode>(layer->children().front()));
    test::flush();
    auto* inspector = window->findChild<InspectorView*>();
    ASSERT_TRUE(inspector);
    test::click(inspector->segment(0));
    QLineEdit* elsewhere = test::shownField(window.get(), QStringLiteral("objectName"));
    ASSERT_TRUE(elsewhere);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    elsewhere->setFocus();
    ASSERT_TRUE(elsewhere->hasFocus());

    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, plateRect().topLeft() + QPoint(6, 6));
    test::click(content->chevron());
    EXPECT_TRUE(content->isCollapsed());
    test::click(content->chevron());
    EXPECT_FALSE(content->isCollapsed());
    EXPECT_TRUE(elsewhere->hasFocus());

    // The position field: clicked, it has the keys; Return commits the scene position.
    NumberField* x = content->positionStepper()->xField();
    QTest::mouseClick(x, Qt::LeftButton, {}, x->rect().center());
    EXPECT_TRUE(x->hasFocus());
    test::typeInto(x, "150");
    EXPECT_EQ(settings->selectedProjectTab()->scenePosition().x, 150);

    // The menus open where they are clicked and choose.
    QComboBox* scaling = content->scalingPicker();
    QTest::mouseClick(scaling, Qt::LeftButton, {}, scaling->rect().center());
    QCoreApplication::processEvents();
    QWidget* popup = scaling->view()->window();
    ASSERT_TRUE(popup->isVisible());
    // From "100%" two rows down to "150%", and Return.
    EXPECT_EQ(scaling->view()->currentIndex().data().toString(), "100%");
    QTest::keyClick(scaling->view(), Qt::Key_Down);
    QTest::keyClick(scaling->view(), Qt::Key_Down);
    QTest::keyClick(scaling->view(), Qt::Key_Return);
    test::flush();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(settings->scaledValue(), "1.50");
    QComboBox* nodes = content->nodeListPicker();
    QTest::mouseClick(nodes, Qt::LeftButton, {}, nodes->rect().center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(nodes->view()->window()->isVisible());
    nodes->hidePopup();
}

TEST_F(MainWindowTest, ToggleFloatingMenuHidesAndShowsThePanel) {
    MainMenu_Mac main(*settings);
    // Before the panel exists only the flags move.
    const bool displayed = settings->popoutMenuDisplayed();
    main.toggleFloatingMenu();
    EXPECT_EQ(settings->popoutMenuDisplayed(), !displayed);
    EXPECT_FALSE(settings->menuHiddenByButton());
    EXPECT_EQ(main.floatingController(), nullptr);

    main.showFloatingMenu();
    auto* controller = main.floatingController();
    QTest::mouseClick(main.topButton("Toggle Floating Menu"), Qt::LeftButton);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(controller->window()->isVisibleTo(&main));
    EXPECT_TRUE(settings->menuHiddenByButton());
    QTest::mouseClick(main.topButton("Toggle Floating Menu"), Qt::LeftButton);
    EXPECT_TRUE(controller->isVisible());
    EXPECT_TRUE(controller->window()->isVisibleTo(&main));
    EXPECT_FALSE(settings->menuHiddenByButton());
}

TEST_F(MainWindowTest, TopRowButtonsToggleTheLibraryAndInspectorAndAddALevel) {
    makeWindow();
    for (const char* name :
         {"Toggle Object Library", "Toggle Floating Menu", "Add new level", "Toggle Object Properties"}) {
        QToolButton* b = window->topButton(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->toolTip(), name);
    }
    EXPECT_EQ(window->isShowingLeftSidebar(), NavigationSplitViewVisibility::detailOnly);
    test::click(window->topButton("Toggle Object Library"));
    EXPECT_EQ(window->isShowingLeftSidebar(), NavigationSplitViewVisibility::automatic);
    EXPECT_TRUE(window->librarySlot()->isVisible());
    window->setIsShowingLeftSidebar(NavigationSplitViewVisibility::all);
    window->toggleObjectLibrary();
    EXPECT_EQ(window->isShowingLeftSidebar(), NavigationSplitViewVisibility::detailOnly);
    EXPECT_FALSE(window->librarySlot()->isVisible());

    const bool inspector = settings->isInspectorPresented();
    test::click(window->topButton("Toggle Object Properties"));
    EXPECT_EQ(settings->isInspectorPresented(), !inspector);
    EXPECT_EQ(window->inspectorSlot()->isVisible(), !inspector);

    const size_t tabs = settings->projectTabs().size();
    test::click(window->topButton("Add new level"));
    ASSERT_EQ(settings->projectTabs().size(), tabs + 1);
    EXPECT_EQ(settings->selectedProjectTab(), settings->projectTabs().back());
    EXPECT_EQ(window->selectedTab(), settings->projectTabs().back());
    EXPECT_EQ(window->workspaceArea()->viewCount(), int(tabs + 1));
}

// --- first use and the workspace prompt

TEST_F(MainWindowTest, FirstRunShowsTheSheetAndHidesThePanelUntilItCloses) {
    firstTimeViewDisplayed = false;
    workspacePathMissing = true;
    QPointer<QDialog> sheet;
    MainMenu_Mac::firstUseFactory() = [&](SceneSettings&, QWidget* parent) {
        sheet = new QDialog(parent);
        return sheet.data();
    };
    makeWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(window->showingFirstUse());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("firstTimeViewDisplayed"));
    auto* controller = window->floatingController();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_TRUE(choosers.empty()); // the sheet takes the chooser's place
    EXPECT_FALSE(workspacePathMissing);
    EXPECT_TRUE(firstTimeViewDisplayed);

    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(window->showingFirstUse());
    EXPECT_TRUE(controller->isVisible());
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(MainWindowTest, ALaterRunWithoutAWorkspaceOffersTheChooserOnce) {
    workspacePathMissing = true;
    bool sheetMade = false;
    MainMenu_Mac::firstUseFactory() = [&](SceneSettings&, QWidget*) -> QDialog* {
        sheetMade = true;
        return nullptr;
    };
    makeWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheetMade);
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_TRUE(window->showOpenWorkPanel());
    auto* controller = window->floatingController();
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(workspacePathMissing);

    // Cancel: the panel comes back, nothing opens.
    pendingChooser(std::nullopt);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(window->showOpenWorkPanel());

    // An empty list opens nothing; an error is printed.
    window->openWorkspaceChosen(std::vector<std::string>{});
    EXPECT_TRUE(workingSpacePath.empty());
    window->openWorkspaceChosen(std::string("The chooser failed."));
    EXPECT_NE(std::find(output.lines().begin(), output.lines().end(), "The chooser failed."),
              output.lines().end());

    // Never again in this run.
    window->promptForWorkspaceIfNeeded(nullptr);
    EXPECT_EQ(choosers.size(), 1u);
}

// --- footer

TEST_F(MainWindowTest, FooterShortensTheWorkspacePathByUserPerceivedCharacters) {
    const QString e = QStringLiteral("e\u0301"); // one character, two code units
    const struct {
        QString path;
        QString shown;
    } cases[] = {
        {QString(80, 'a'), QString(80, 'a')},
        {QStringLiteral("b") + QString(80, 'a'), QStringLiteral("...") + QString(80, 'a')},
        {e.repeated(80), e.repeated(80)},
        {QStringLiteral("x") + e.repeated(80), QStringLiteral("...") + e.repeated(80)},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FooterView::shortenedPath(c.path), c.shown) << c.path.toStdString();
}

TEST_F(MainWindowTest, FooterLabelsTooltipsAndClicksOpenOnlyExistingFolders) {
    std::vector<std::string> opened;
    FooterView::folderOpener() = [&](const std::string& folder) { opened.push_back(folder); };
    openThreeTabs();
    const std::string workspace = folder.path().toStdString() + "/";
    workingSpacePath = workspace;
    makeWindow();
    FooterView* footer = window->footer();
    footer->refresh();
    EXPECT_EQ(footer->levelLabel()->text(), "Level: Forest");
    const std::string file = folder.path().toStdString() + "/My Levels/Forest.plist";
    EXPECT_EQ(footer->levelLabel()->textLabel()->toolTip().toStdString(), file);
    EXPECT_EQ(footer->workspaceLabel()->text().toStdString(), "Workspace: " + workspace);

    test::click(footer->levelLabel()->textLabel());
    test::click(footer->workspaceLabel()->textLabel());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], folder.path().toStdString() + "/My Levels/");
    EXPECT_EQ(opened[1], workspace);

    // A URL text loses its escapes.
    tab(2)->setFilePath("file://" + QUrl::toPercentEncoding(QString::fromStdString(file), "/").toStdString());
    footer->refresh();
    EXPECT_EQ(footer->levelLabel()->textLabel()->toolTip().toStdString(), file);

    // A workspace that is gone: the access fails with a printed error and nothing opens; an empty path
    // does nothing at all.
    workingSpacePath = folder.path().toStdString() + "/Gone/";
    footer->openWorkspaceFolder();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(std::any_of(output.lines().begin(), output.lines().end(),
                            [](const std::string& l) { return l.starts_with("Error: "); }));
    workingSpacePath.clear();
    const size_t lines = output.lines().size();
    footer->openWorkspaceFolder();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(output.lines().size(), lines);
}

// --- screenshots

TEST_F(MainWindowTest, Screenshots) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    makeWindow();
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        test::flush();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(window.get(), dark ? "main-window-dark" : "main-window-light"));
    }
}

// The floating panel over the sample level in both appearances: expanded, collapsed, and with each of
// its menus open (the menu drawn where it opens over the window).
TEST_F(MainWindowTest, FloatingPanelScreenshots) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    UserDefaults::standard().setDouble("menuPosX_navViewEdit", 380);
    UserDefaults::standard().setDouble("menuPosY_navViewEdit", 300);
    makeWindow();
    resizeWindow({1300, 700});
    navigationViewEdit* content = panelContent();
    ASSERT_TRUE(content);
    const auto shootWithMenu = [&](QComboBox* picker, const QString& name) {
        picker->showPopup();
        QCoreApplication::processEvents();
        QWidget* popup = picker->view()->window();
        ASSERT_TRUE(popup->isVisible()) << name.toStdString();
        QPixmap shot = window->grab();
        QPainter painter(&shot);
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)),
                           popup->grab());
        painter.end();
        picker->hidePopup();
        EXPECT_TRUE(shot.save(test::screenshotPath(name))) << name.toStdString();
    };
    for (const bool dark : {false, true}) {
        settings->setIsDark(dark);
        test::flush();
        QCoreApplication::processEvents();
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        EXPECT_TRUE(test::saveScreenshot(window.get(), "floating-panel-expanded" + look));
        shootWithMenu(content->nodeListPicker(), "floating-panel-node-list" + look);
        shootWithMenu(content->scalingPicker(), "floating-panel-scaling" + look);
        test::click(content->chevron());
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(window.get(), "floating-panel-collapsed" + look));
        test::click(content->chevron());
    }
    settings->setIsDark(false);
    test::flush();
}

} // namespace

namespace {

// Records the zoom at each paint of a widget.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(platform::SKView* view) : view_(view) { view->installEventFilter(this); }
    std::vector<double> zooms;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::Paint) zooms.push_back(view_->zoom());
        return false;
    }

private:
    platform::SKView* view_;
};

} // namespace

// A change of scale paints the scene view afresh at that scale, even when its frames had come to rest:
// the whole scene, scaled, fills the larger scene area.
TEST_F(MainWindowTest, ChoosingAScaleRepaintsTheRestingSceneAtThatScale) {
    openSampleLevel();
    makeWindow();
    window->resize(1300, 700);
    QCoreApplication::processEvents();
    test::flush();
    platform::SKView* view = window->workspaceArea()->sceneView(settings->selectedProjectTab()->id());
    ASSERT_TRUE(view && view->scene());
    // The level's running actions held still, so that its frames come to rest.
    view->scene()->isPaused = true;
    for (int i = 0; i < platform::SKView::settleFrames + 1; ++i)
        view->stepFrame();
    ASSERT_FALSE(view->isRunningFrames());
    QCoreApplication::processEvents();
    const QSize framed = view->size();
    const QImage before = view->grab().toImage();
    PaintRecorder painted(view);

    QComboBox* scaling = panelContent()->scalingPicker();
    scaling->setCurrentIndex(scaling->findText("150%"));
    emit scaling->activated(scaling->currentIndex());
    test::flush();
    QCoreApplication::processEvents();
    ASSERT_EQ(settings->scaledValue(), "1.50");
    ASSERT_FALSE(painted.zooms.empty()) << "not painted";
    EXPECT_EQ(painted.zooms.back(), 1.5);
    EXPECT_EQ(view->size(), framed * 1.5);
    EXPECT_EQ(window->workspaceArea()->content()->size(), framed * 1.5);
    // What stood at a point of the scene now stands at 1.5 times that point (give or take the
    // smoothing of the scaled pictures).
    const QImage after = view->grab().toImage();
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               24;
    };
    for (const QPoint at : {QPoint(100, 60), QPoint(300, 200), QPoint(500, 300), QPoint(700, 380)}) {
        EXPECT_TRUE(near(after.pixelColor(at * 1.5), before.pixelColor(at))) << at.x() << "," << at.y();
    }
    for (const bool dark : {false, true}) {
        settings->setIsDark(dark);
        test::flush();
        test::saveScreenshot(window.get(), dark ? "scaled-150-dark" : "scaled-150-light");
    }
    settings->setIsDark(false);
}
