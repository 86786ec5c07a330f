// The scene view draws on demand: every edit that changes what the scene shows is in the next frame the
// view paints, whichever way the user made it, with nothing else asking for a repaint; and a view with
// nothing to move stops its frame timer until the next change.

#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorToolbar.h"
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Shared.h"
#include "Trovalinth_Stagewright/Views/MainWindow/ScenePopovers.h"
#include "Trovalinth_Stagewright/Views/MainWindow/navigationViewEdit.h"
#include "Trovalinth_Stagewright/Views/Panels/DevicePanel.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "app_fixture.h"
#include "platform/foundation/files.h"
#include "platform/scene/physics.h"
#include "platform/scene/view/skview.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace stagewright {
namespace {

class SceneFramesTest : public test::SampleAppTest {
protected:
    void openSampleLevel(bool hidePanel = true) {
        ASSERT_NO_FATAL_FAILURE(SampleAppTest::openSampleLevel(hidePanel));
        ASSERT_TRUE(view());
    }

    platform::SKView* view() const {
        auto* area = app->mainWindow()->findChild<projectWorkspaceArea*>();
        return area && selected() ? area->sceneView(selected()->id()) : nullptr;
    }

    // Frames on a clock of the test's own, one sixtieth of a second each, until the view stops them
    // (false when it does not within a minute of scene time); then the last frame's paint.
    bool settle() {
        platform::SKView* v = view();
        v->clock = [this] { return now; };
        for (int i = 0; i < 3600 && v->isRunningFrames(); ++i) {
            now += 1.0 / 60;
            v->stepFrame();
        }
        QCoreApplication::processEvents();
        test::flush();
        QCoreApplication::processEvents();
        return !v->isRunningFrames();
    }

    // What keeps the frames going: the nodes running actions and the dynamic bodies still moving.
    std::string busyNodes() const {
        std::string busy;
        std::function<void(const platform::SKNode&)> visit = [&](const platform::SKNode& node) {
            const platform::SKPhysicsBody* body = node.physicsBody.get();
            const bool moving = body && body->isDynamic && !body->isResting();
            if (node.hasActions() || moving)
                busy += " '" + node.name + "'" + (node.hasActions() ? " acting" : "") +
                        (moving ? " moving at " + std::to_string(node.position.x) + "," +
                                      std::to_string(node.position.y)
                                : "");
            for (const auto& child : node.children())
                visit(*child);
        };
        visit(scene());
        return busy;
    }

    // What the view painted last, read back from the window's backing store (the part of the view the
    // window shows). Reading it paints nothing.
    QImage painted() const {
        platform::SKView* v = view();
        QWidget* top = v->window();
        const QRect shown = v->visibleRegion().boundingRect();
        const QPoint at = v->mapTo(top, shown.topLeft());
        return top->windowHandle()
            ->screen()
            ->grabWindow(top->winId(), at.x(), at.y(), shown.width(), shown.height())
            .toImage();
    }

    // Waits (at most a second, the event loop running as in the application) for the view's next paint.
    // (A scene switch may show another view, which has painted nothing yet.)
    bool nextPaint(const platform::SKView* before, uint64_t after) const {
        if (view() != before) after = 0;
        QElapsedTimer waited;
        waited.start();
        while (view()->framesPainted() <= after && waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return view()->framesPainted() > after;
    }

    double now = 1000;
};

// Each way of editing, in turn, on the sample level: the view at rest (its timer stopped, its last frame
// painted), the edit made as the user makes it, then the event loop runs until the view paints, which it
// must do by itself within a second, and what it painted differs from what it showed before. Edits that
// change nothing the scene shows leave the picture as it was.
TEST_F(SceneFramesTest, EveryEditIsInTheNextPaintedFrame) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    ASSERT_TRUE(settle()) << "the sample level never comes to rest:" << busyNodes();
    const std::string duplicate = dir.path().toStdString() + "/Meadow copy.plist";

    struct Edit {
        const char* what;
        std::function<void()> prepare; // made before the view comes to rest
        std::function<void()> edit;
        bool shows = true; // whether the edit changes what the scene shows
    };
    const Edit edits[] = {
        {"an element added from the object library", [] {},
         [&] {
             auto* library = app->mainWindow()->findChild<BodyContainerView*>();
             ASSERT_TRUE(library);
             library->setSelectedType("coin");
             test::flush();
             const auto cells = library->cells();
             ASSERT_FALSE(cells.empty());
             test::click(cells.front());
         }},
        {"Edit > Paste",
         [&] {
             select(sceneObjectType::obstacles);
             app->action("Copy")->trigger();
             test::flush();
         },
         [&] { app->action("Paste")->trigger(); }},
        {"the inspector's Actions > Paste", [] {},
         [&] {
             QMenu* menu = inspector()->toolbar()->actionsMenu();
             ASSERT_TRUE(menu);
             for (QAction* action : menu->actions())
                 if (action->text() == "Paste") action->trigger();
         }},
        {"Edit > Cut", [&] { select(sceneObjectType::obstacles); }, [&] { app->action("Cut")->trigger(); }},
        {"Edit > Delete", [&] { select(sceneObjectType::coin); }, [&] { app->action("Delete")->trigger(); }},
        {"File > Duplicate...", [&] { dialogs->exportFile = duplicate; },
         [&] { app->action("Duplicate...")->trigger(); }, false},
        {"Hide Background? on", [] {},
         [&] {
             auto* panel = app->mainWindow()->findChild<navigationViewEdit*>();
             ASSERT_TRUE(panel);
             test::click(panel->backgroundSwitch());
         }},
        {"Hide Background? off", [] {},
         [&] { test::click(app->mainWindow()->findChild<navigationViewEdit*>()->backgroundSwitch()); }},
        {"a level-property change (the scene's anchor point)", [] {},
         [&] {
             sceneSizeSelectionView popover(settings(), selected());
             test::flush();
             selected()->setSelectedAnchorPoint({0.25, 0.5});
             test::flush();
         }},
        {"the physics-shape editor's Apply", [&] { select(sceneObjectType::obstacles); },
         [&] {
             Binding<bool> presented = Binding<bool>::state(false);
             QPointer<imagePhysicsView> sheet =
                 presentImagePhysicsForElement(settings(), presented, app->mainWindow());
             ASSERT_TRUE(sheet);
             test::flush();
             if (!sheet->state().physicsElements.empty()) sheet->state().physicsElements.pop_back();
             test::click(sheet->applyButton());
         },
         false},
        {"a decimal stepper row (Alpha)", [&] { selectWithRows(sceneObjectType::obstacles, 0); },
         [&] { editSelected([](selectedObjectModel& m) { m.alpha = 0.3; }); }},
        {"a switch row (stacked coins)", [&] { selectWithRows(sceneObjectType::coin, 0); },
         [&] { editSelected([](selectedObjectModel& m) { m.stacked = !m.stacked; }); }},
        {"a point row (the device's position: a move)",
         [&] { selectWithRows(sceneObjectType::obstacles, 2); },
         [&] {
             editDevice([](selectedDeviceModel& m) { m.position = {m.position.x + 60, m.position.y + 40}; });
         }},
        {"a size row (the device's size)",
         [&] {
             // The row edits only while the chosen device holds a size of its own: switched on as the
             // user does, with its add button.
             selectWithRows(sceneObjectType::obstacles, 2);
             auto* panel = app->mainWindow()->findChild<deviceSpecificPropertyView*>();
             ASSERT_TRUE(panel && panel->row(publishedElementList::size));
             if (!panel->row(publishedElementList::size)->isOverridden())
                 test::click(panel->row(publishedElementList::size)->overrideButton());
             ASSERT_TRUE(panel->row(publishedElementList::size)->editor());
         },
         [&] {
             editDevice([](selectedDeviceModel& m) {
                 m.size = {m.size.width * 2 + 40, m.size.height * 2 + 40};
             });
         }},
        {"a whole-number row (a coin's repeat count)", [&] { selectWithRows(sceneObjectType::coin, 0); },
         [&] { editSelected([](selectedObjectModel& m) { m.repeatCount = m.repeatCount + 3; }); }},
        {"a whole-number row drawn nowhere (hits)", [&] { selectWithRows(sceneObjectType::obstacles, 0); },
         [&] { editSelected([](selectedObjectModel& m) { m.allowedTimesToHit = m.allowedTimesToHit + 4; }); },
         false},
        {"a scene switch (File > New Level)", [] {}, [&] { app->action("New Level")->trigger(); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        ASSERT_NO_FATAL_FAILURE(e.prepare());
        ASSERT_TRUE(settle());
        const QImage before = painted();
        const platform::SKView* shown = view();
        const uint64_t paints = shown->framesPainted();
        ASSERT_NO_FATAL_FAILURE(e.edit());
        if (!e.shows) {
            nextPaint(shown, paints);
            EXPECT_EQ(painted(), before) << "the picture changed";
            continue;
        }
        ASSERT_TRUE(nextPaint(shown, paints)) << "not drawn";
        EXPECT_NE(painted(), before) << "drawn without the change";
    }
}

// At rest, the sample level's view runs no frames: its timer stays stopped while the event loop runs.
// A change starts the frames again, and they stop once more when it has settled.
TEST_F(SceneFramesTest, AnIdleViewStopsItsTimerUntilTheNextChange) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel(false));
    ASSERT_TRUE(settle()) << "the sample level never comes to rest:" << busyNodes();
    const uint64_t frames = view()->framesRun();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(view()->isRunningFrames());
    EXPECT_EQ(view()->framesRun(), frames) << "frames ran while nothing changed";

    auto crate = element(sceneObjectType::obstacles);
    ASSERT_TRUE(crate);
    crate->position = {crate->position.x + 10, crate->position.y};
    EXPECT_TRUE(view()->isRunningFrames());
    EXPECT_TRUE(settle());
    EXPECT_FALSE(view()->isRunningFrames());
}

// The sample's Bee does not collide with the floor. Given gravity with the inspector's switch, it falls
// through the ground and out of the level; there the scene holds it, and the view stops its frames as it
// does for a level at rest. The Bee stays an element of the level: its record keeps its place, which a
// save writes, and with its gravity switched off again it stands there once more.
TEST_F(SceneFramesTest, AnElementFallingOutOfTheLevelLetsTheViewRest) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    ASSERT_TRUE(settle()) << "the sample level never comes to rest:" << busyNodes();
    std::shared_ptr<elementNode> bee;
    for (const auto& child : scene().characterNodes->children())
        if (auto node = std::dynamic_pointer_cast<elementNode>(child);
            node && node->property_objectName == "Bee")
            bee = node;
    ASSERT_TRUE(bee);
    const platform::CGPoint placed = bee->position.get();
    scene().selectNode(bee);
    test::flush();
    test::click(inspector()->segment(0));
    editSelected([](selectedObjectModel& m) { m.useGravity = true; });
    ASSERT_TRUE(bee->physicsBody && bee->physicsBody->affectedByGravity);
    EXPECT_TRUE(view()->isRunningFrames());
    EXPECT_TRUE(settle()) << "the view never comes to rest:" << busyNodes();
    // The sample level's limit: 1,000 points below its pit saw's body (its picture's outline, about y
    // -130, reaches -165), which lies lower than its ground (-105). The Bee is held in the frame that
    // takes it past it.
    EXPECT_NEAR(scene().fallLimit(), -1165, 1e-3);
    EXPECT_LT(bee->position.y, -1165);
    EXPECT_GT(bee->position.y, -1165 - 60);

    const std::string saved = dir.path().toStdString() + "/Fallen.plist";
    ASSERT_TRUE(settings().saveLevel(saved).saved);
    const auto bytes = platform::files::readFile(saved);
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("<string>{1680.0,60.0}</string>"), std::string::npos);

    editSelected([](selectedObjectModel& m) { m.useGravity = false; });
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(placed));
    EXPECT_TRUE(settle());
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(placed));
}

} // namespace
} // namespace stagewright
