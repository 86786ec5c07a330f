// The scene view widget: presentation, the frame loop, painting, pausing and mouse events.
#include "platform/scene/actions.h"
#include "platform/scene/physics.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"
#include "platform/scene/view/skview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

class LogScene : public SKScene {
public:
    explicit LogScene(CGSize size) : SKScene(size) {}
    std::vector<std::string> log;
    SKView* movedTo = nullptr;
    int updates = 0;
    double lastTime = -1;
    void didMove(SKView* view) override {
        movedTo = view;
        log.push_back("didMove");
    }
    void willMove(SKView*) override { log.push_back("willMove"); }
    void update(double t) override {
        ++updates;
        lastTime = t;
    }
    void mouseDown(const SKMouseEvent& e) override { record("down", e); }
    void mouseDragged(const SKMouseEvent& e) override { record("dragged", e); }
    void mouseUp(const SKMouseEvent& e) override { record("up", e); }
    void record(const char* what, const SKMouseEvent& e) {
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(e.locationInScene.x)) + "," +
                      std::to_string(static_cast<int>(e.locationInScene.y)));
    }
};

void send(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(SKViewWidget, PresentsScenesAndDismissesThePreviousOne) {
    SKView view;
    view.resize(200, 100);
    auto first = std::make_shared<LogScene>(CGSize{100, 50});
    view.presentScene(first);
    EXPECT_EQ(first->view(), &view);
    EXPECT_EQ(first->movedTo, &view);
    EXPECT_TRUE(first->isPresented());
    EXPECT_EQ(view.frame(), (CGRect{0, 0, 200, 100}));

    auto second = std::make_shared<LogScene>(CGSize{100, 50});
    second->scaleMode = SKSceneScaleMode::resizeFill;
    view.presentScene(second);
    EXPECT_EQ(first->log, (std::vector<std::string>{"didMove", "willMove"}));
    EXPECT_EQ(first->view(), nullptr);
    EXPECT_FALSE(first->isPresented());
    EXPECT_EQ(second->size, (CGSize{200, 100})); // resize-fill takes the view's size
    view.resize(300, 120);
    view.stepFrame(); // a hidden widget's size reaches the scene with the next frame
    EXPECT_EQ(second->size, (CGSize{300, 120}));
}

TEST(SKViewWidget, FramesFollowTheClockAndStopWhilePaused) {
    SKView view;
    view.resize(100, 100);
    double now = 5.0;
    view.clock = [&] { return now; };
    view.setPaused(true); // frames only when asked
    auto scene = std::make_shared<LogScene>(CGSize{100, 100});
    auto node = SKNode::node();
    scene->addChild(node);
    node->run(SKAction::moveBy(10, 0, 1));
    view.presentScene(scene);

    view.stepFrame();
    EXPECT_EQ(scene->updates, 0); // paused
    view.setPaused(false);
    view.stepFrame();
    EXPECT_EQ(scene->updates, 1);
    EXPECT_EQ(scene->lastTime, 5.0);
    now = 5.5;
    view.stepFrame();
    EXPECT_NEAR(node->position.x, 5, 1e-9);
    view.setPaused(true);
    now = 100; // a long pause does not count as action time
    view.setPaused(false);
    view.stepFrame();
    now = 100.25;
    view.stepFrame();
    EXPECT_NEAR(node->position.x, 7.5, 1e-9);
}

TEST(SKViewWidget, TheTimerDrivesFrames) {
    SKView view;
    view.resize(50, 50);
    auto scene = std::make_shared<LogScene>(CGSize{50, 50});
    view.presentScene(scene);
    EXPECT_EQ(view.preferredFramesPerSecond(), 60);
    QElapsedTimer waited;
    waited.start();
    while (scene->updates < 3 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(scene->updates, 3);
}

// Frames on demand: the timer stops once nothing has changed for a few frames; a change from outside
// the frame loop, the mouse and a resize start it again, and it goes on while an action runs or a
// button is held.
TEST(SKViewWidget, FramesStopWhenNothingChangesAndComeBackWhenAsked) {
    SKView view;
    view.resize(50, 50);
    view.show(); // a hidden widget hears of its resize only when shown
    double now = 1.0;
    view.clock = [&] { return now; };
    auto scene = std::make_shared<LogScene>(CGSize{50, 50});
    view.presentScene(scene);
    EXPECT_TRUE(view.isRunningFrames());
    const auto settle = [&] {
        for (int i = 0; i < SKView::settleFrames; ++i) {
            now += 1.0 / 60;
            view.stepFrame();
        }
    };
    settle();
    EXPECT_FALSE(view.isRunningFrames());

    // An action started while idle: frames run until it has ended, and the idle time is no action time.
    auto node = SKNode::node();
    scene->addChild(node);
    now += 10;
    node->run(SKAction::moveBy(30, 0, 0.5));
    view.requestFrames();
    EXPECT_TRUE(view.isRunningFrames());
    view.stepFrame();
    EXPECT_NEAR(node->position.x, 0, 1e-9);
    for (int i = 0; i < 2 * SKView::settleFrames && node->hasActions(); ++i) {
        now += 0.02;
        view.stepFrame();
        EXPECT_TRUE(view.isRunningFrames());
    }
    EXPECT_NEAR(node->position.x, 30, 1e-9);
    settle();
    EXPECT_FALSE(view.isRunningFrames());

    // A button held in the view keeps the frames going (a drag, a held arrow) until it is released.
    send(view, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    settle();
    settle();
    EXPECT_TRUE(view.isRunningFrames());
    send(view, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_FALSE(view.isRunningFrames());

    view.resize(60, 60);
    EXPECT_TRUE(view.isRunningFrames());
    settle();
    EXPECT_FALSE(view.isRunningFrames());

    // Paused, nothing asks for frames; unpaused, they run.
    view.setPaused(true);
    view.requestFrames();
    EXPECT_FALSE(view.isRunningFrames());
    view.setPaused(false);
    EXPECT_TRUE(view.isRunningFrames());
    view.presentScene(nullptr);
}

// A change of the presented scene made outside its frames is drawn and starts the frames, with no call
// of its own: a node added, moved, hidden, re-textured or taken out, an action started, a pause lifted,
// a body given. A run of changes asks once; what the frames themselves change asks for nothing, so the
// frames still come to rest.
TEST(SKViewWidget, ChangesOutsideTheFramesAreDrawnAndStartThem) {
    SKView view;
    view.resize(60, 60);
    view.show();
    double now = 1.0;
    view.clock = [&] { return now; };
    auto scene = std::make_shared<LogScene>(CGSize{60, 60});
    view.presentScene(scene);
    const auto settle = [&] {
        for (int i = 0; i < 10 * SKView::settleFrames && view.isRunningFrames(); ++i) {
            now += 1.0 / 60;
            view.stepFrame();
        }
        QApplication::processEvents(); // the last frame's paint
        ASSERT_FALSE(view.isRunningFrames());
    };
    ASSERT_NO_FATAL_FAILURE(settle());

    auto red = QImage(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    auto blue = red.copy();
    blue.fill(Qt::blue);
    auto sprite = SKSpriteNode::make(SKTexture::withImage(red), SKColor::whiteColor(), {20, 20});
    auto layer = SKNode::node();
    scene->addChild(layer);
    ASSERT_NO_FATAL_FAILURE(settle());

    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<void()> before = [] {};
    };
    const Change changes[] = {
        {"a node added", [&] { layer->addChild(sprite); }},
        {"a node moved",
         [&] {
             sprite->position = {10, 5};
         }},
        {"a layer moved",
         [&] {
             layer->position = {-5, 0};
         }},
        {"a node hidden", [&] { sprite->isHidden = true; }},
        {"a node shown", [&] { sprite->isHidden = false; }},
        {"a node re-textured", [&] { sprite->texture = SKTexture::withImage(blue); }},
        {"a node made larger",
         [&] {
             sprite->size = {30, 30};
         }},
        {"a node faded", [&] { sprite->alpha = 0.5; }},
        {"an action started", [&] { sprite->run(SKAction::moveBy(5, 0, 0.1)); }},
        {"a body given",
         [&] {
             auto body = SKPhysicsBody::rectangleOf({20, 20});
             body->isDynamic = false;
             sprite->physicsBody = body;
         }},
        {"a pause lifted", [&] { layer->isPaused = false; }, [&] { layer->isPaused = true; }},
        {"the scene's own field", [&] { scene->alpha = 0.9; }},
        {"a node taken out", [&] { sprite->removeFromParent(); }},
    };
    for (const auto& change : changes) {
        change.before();
        ASSERT_NO_FATAL_FAILURE(settle()) << change.what;
        const uint64_t painted = view.framesPainted(), heard = view.changesHeard();
        change.make();
        EXPECT_EQ(view.changesHeard(), heard + 1) << change.what;
        EXPECT_TRUE(view.isRunningFrames()) << change.what;
        QApplication::processEvents();
        EXPECT_GT(view.framesPainted(), painted) << change.what << ": not drawn";
        ASSERT_NO_FATAL_FAILURE(settle()) << change.what;
    }

    // Many changes at once ask once, until the next frame or paint.
    const uint64_t heard = view.changesHeard();
    for (int i = 0; i < 100; ++i) {
        auto node = SKNode::node();
        node->position = {double(i), 0};
        layer->addChild(node);
    }
    EXPECT_EQ(view.changesHeard(), heard + 1);
    ASSERT_NO_FATAL_FAILURE(settle());

    // What a frame changes (here its update() moving a node every frame) is the frame loop's to judge:
    // it asks for nothing, and the frames stop once nothing needs them.
    struct Mover : LogScene {
        using LogScene::LogScene;
        SKNodePtr moved = SKNode::node();
        void update(double t) override {
            LogScene::update(t);
            moved->position = {t, 0};
        }
    };
    auto moving = std::make_shared<Mover>(CGSize{60, 60});
    moving->addChild(moving->moved);
    view.presentScene(moving);
    const uint64_t before = view.changesHeard();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(view.changesHeard(), before);

    // A paused view draws the change but runs no frames; a scene no longer presented tells nobody.
    view.setPaused(true);
    const uint64_t painted = view.framesPainted();
    moving->moved->position = {-10, -10};
    EXPECT_FALSE(view.isRunningFrames());
    QApplication::processEvents();
    EXPECT_GT(view.framesPainted(), painted);
    view.setPaused(false);
    ASSERT_NO_FATAL_FAILURE(settle());
    view.presentScene(scene);
    ASSERT_NO_FATAL_FAILURE(settle());
    const uint64_t heardNow = view.changesHeard();
    moving->moved->position = {3, 3};
    moving->addChild(SKNode::node());
    EXPECT_EQ(view.changesHeard(), heardNow);
    EXPECT_FALSE(view.isRunningFrames());
    view.presentScene(nullptr);
}

TEST(SKViewWidget, FramesRunWhileABodyMovesOutsidePausedNodes) {
    SKView view;
    view.resize(50, 50);
    double now = 1.0;
    view.clock = [&] { return now; };
    auto scene = std::make_shared<LogScene>(CGSize{50, 50});
    auto ground = SKNode::node();
    ground->physicsBody = SKPhysicsBody::edgeFrom({-500, 0}, {500, 0});
    ground->physicsBody->isDynamic = false;
    scene->addChild(ground);
    auto layer = SKNode::node();
    scene->addChild(layer);
    auto box = SKNode::node();
    box->position = {0, 100};
    box->physicsBody = SKPhysicsBody::rectangleOf({20, 20});
    layer->addChild(box);
    view.presentScene(scene);
    const auto frame = [&] {
        now += 1.0 / 60;
        view.stepFrame();
    };

    // Falling, then at rest.
    frame();
    frame();
    EXPECT_TRUE(view.needsFrames());
    for (int i = 0; i < 600 && !box->physicsBody->isResting(); ++i)
        frame();
    ASSERT_TRUE(box->physicsBody->isResting());
    EXPECT_FALSE(view.needsFrames());
    EXPECT_NEAR(box->position.y, 10, 2);

    // Pushed between frames, it moves at once; under a paused node, it does not count.
    box->physicsBody->applyImpulse({0, 5});
    EXPECT_TRUE(view.needsFrames());
    frame();
    EXPECT_TRUE(view.needsFrames());
    layer->isPaused = true;
    EXPECT_FALSE(view.needsFrames());
    layer->isPaused = false;
    EXPECT_TRUE(view.needsFrames());
    // A moving body taken out of the scene does not count either; the others still do, whichever goes
    // first.
    std::vector<SKNodePtr> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(SKNode::node());
        others.back()->position = {100.0 + 40 * i, 300};
        others.back()->physicsBody = SKPhysicsBody::rectangleOf({20, 20});
        layer->addChild(others.back());
    }
    frame();
    box->removeFromParent();
    EXPECT_TRUE(view.needsFrames());
    for (const size_t gone : {1, 0, 2}) {
        EXPECT_TRUE(view.needsFrames());
        others[gone]->removeFromParent();
        others[gone].reset(); // its body goes with it
        frame();
    }
    EXPECT_FALSE(view.needsFrames());

    // A body given a velocity before its first step counts, and so do a running action's node and the
    // scene's own moving body.
    auto thrown = SKNode::node();
    thrown->physicsBody = SKPhysicsBody::rectangleOf({20, 20});
    thrown->physicsBody->setVelocity({100, 0});
    scene->addChild(thrown);
    EXPECT_TRUE(view.needsFrames());
    thrown->removeFromParent();
    frame();
    EXPECT_FALSE(view.needsFrames());
    scene->physicsBody = SKPhysicsBody::circleOfRadius(5);
    frame();
    EXPECT_TRUE(view.needsFrames());
    scene->physicsBody = nullptr;
    frame();
    EXPECT_FALSE(view.needsFrames());
    ground->run(SKAction::wait(1));
    EXPECT_TRUE(view.needsFrames());
    ground->isPaused = true;
    EXPECT_FALSE(view.needsFrames());
    view.presentScene(nullptr);
}

TEST(SKViewWidget, PaintsTheSceneAndDebugOverlays) {
    SKView view;
    view.resize(100, 100);
    auto scene = std::make_shared<LogScene>(CGSize{50, 50});
    scene->scaleMode = SKSceneScaleMode::aspectFit; // scale 2
    scene->backgroundColor = SKColor::blackColor();
    auto sprite = SKSpriteNode::withColor(SKColor::greenColor(), {10, 10});
    sprite->position = {-10, 10}; // view (30, 30) at the centre
    scene->addChild(sprite);
    view.presentScene(scene);
    QImage image = view.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(30, 30)), QColor(Qt::green));
    EXPECT_EQ(QColor(image.pixel(45, 30)), QColor(Qt::black));
    EXPECT_EQ(view.lastRenderStats().nodeCount, 1);

    SKViewDebugOptions options;
    options.insert(SKViewDebugOption::showsNodeCount);
    options.insert(SKViewDebugOption::showsPhysics);
    view.setDebugOptions(options);
    EXPECT_TRUE(view.showsNodeCount);
    EXPECT_FALSE(view.showsFPS);
    EXPECT_EQ(view.debugOptions(), options);
    scene->backgroundColor = SKColor::blueColor();
    const QImage plain = view.grab().toImage();
    view.showsNodeCount = false;
    image = view.grab().toImage();
    view.showsNodeCount = true;
    const QImage withOverlay = view.grab().toImage();
    // The overlay box sits in the lower right corner.
    EXPECT_EQ(plain, withOverlay);
    EXPECT_NE(QColor(withOverlay.pixel(60, 88)), QColor(image.pixel(60, 88)));
    EXPECT_EQ(QColor(withOverlay.pixel(60, 10)), QColor(image.pixel(60, 10)));
}

TEST(SKViewWidget, MouseEventsArriveInSceneCoordinates) {
    SKView view;
    view.resize(200, 200);
    auto scene = std::make_shared<LogScene>(CGSize{100, 100});
    scene->scaleMode = SKSceneScaleMode::fill; // scale 2, scene (0, 0) in the middle
    view.presentScene(scene);
    scene->log.clear();
    send(view, QEvent::MouseButtonPress, {120, 60}, Qt::LeftButton, Qt::LeftButton);
    send(view, QEvent::MouseMove, {140, 60}, Qt::NoButton, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, {140, 80}, Qt::LeftButton, Qt::NoButton);
    send(view, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton); // no button held: no drag
    EXPECT_EQ(scene->log, (std::vector<std::string>{"down 10,20", "dragged 20,20", "up 20,10"}));
}
