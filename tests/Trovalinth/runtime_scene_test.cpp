// The level scene base: fields, delegate forwarding on a manual clock, texture cache, ground height.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNodeSharedBase.h"
#include "platform/scene/texture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace trovalinth;
using platform::SKPhysicsContact;
namespace SKResources = platform::SKResources;
using platform::SKTexture;

namespace {

// Records every call as a line of text.
struct RecordingDelegate : SceneBaseCustomDelegate, SceneBaseContactDelegate {
    std::vector<std::string> calls;
    std::vector<const SKPhysicsContact*> contacts;
    std::string tag;
    explicit RecordingDelegate(std::string t = "") : tag(std::move(t)) {}

    void didMoveScene(platform::SKView*) override { calls.push_back(tag + "didMoveScene"); }
    void manageSceneCallbacks(callbackType action, const std::string& function, const std::any&) override {
        calls.push_back(tag + "callback " + std::string(toString(action)) + " " + function);
    }
    void updateScene(double t) override { calls.push_back(tag + "update " + std::to_string(t)); }
    void didFinishSceneUpdate() override { calls.push_back(tag + "finish"); }
    void didBeginContact(const SKPhysicsContact& c) override {
        calls.push_back(tag + "begin");
        contacts.push_back(&c);
    }
    void didEndContact(const SKPhysicsContact& c) override {
        calls.push_back(tag + "end");
        contacts.push_back(&c);
    }
};

} // namespace

TEST(RuntimeScene, TheSizedInitialiserTakesItsSize) {
    EXPECT_EQ(AppSharedSceneBase(CGSize{800, 600}).size, (CGSize{800, 600}));
}

TEST(RuntimeScene, WithoutDelegatesTheFramesStillRun) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{100, 100});
    scene->present(nullptr, {100, 100});
    // The scene takes its world's contacts whether or not a game listens.
    EXPECT_EQ(scene->physicsWorld->contactDelegate, scene.get());
    auto mover = platform::SKNode::node();
    scene->addChild(mover);
    mover->run(platform::SKAction::moveBy(30, 0, 1));
    int ran = 0;
    scene->run(platform::SKAction::repeatForever(platform::SKAction::run([&] { ++ran; })));
    scene->tick(0);
    scene->tick(0.5);
    scene->didBegin(SKPhysicsContact{});
    scene->didEnd(SKPhysicsContact{});
    EXPECT_EQ(ran, 2);
    EXPECT_NEAR(mover->position.x, 15, 1e-9);

    // A delegate assigned afterwards hears the next frame, and nothing from before.
    auto d = std::make_shared<RecordingDelegate>();
    scene->customDelegate = d;
    scene->contactDelegate = d;
    scene->tick(1);
    scene->didBegin(SKPhysicsContact{});
    EXPECT_EQ(d->calls, (std::vector<std::string>{"update 1.000000", "finish", "begin"}));
    scene->removeAllActions();
    scene->removeAllChildren();
}

TEST(RuntimeScene, FrameOrderOnManualClock) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{100, 100});
    auto d = std::make_shared<RecordingDelegate>();
    scene->customDelegate = d;
    // An action runs between the update and the finish of each frame once presented.
    scene->run(
        platform::SKAction::repeatForever(platform::SKAction::run([&] { d->calls.push_back("action"); })));
    scene->present(nullptr, {100, 100});
    scene->tick(10.0);
    scene->tick(10.5);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"didMoveScene", "update 10.000000", "action", "finish",
                                                  "update 10.500000", "action", "finish"}));
}

TEST(RuntimeScene, DelegateAssignedAfterPresentationMissesDidMove) {
    auto scene = std::make_shared<AppSharedSceneBase>();
    scene->present(nullptr, {10, 10});
    auto d = std::make_shared<RecordingDelegate>();
    scene->customDelegate = d;
    scene->tick(1);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"update 1.000000", "finish"}));
}

TEST(RuntimeScene, ReplacingTheDelegateBetweenFrames) {
    auto scene = std::make_shared<AppSharedSceneBase>();
    auto a = std::make_shared<RecordingDelegate>("a:");
    auto b = std::make_shared<RecordingDelegate>("b:");
    scene->customDelegate = a;
    scene->present(nullptr, {10, 10});
    scene->tick(1);
    scene->customDelegate = b;
    scene->tick(2);
    EXPECT_EQ(a->calls, (std::vector<std::string>{"a:didMoveScene", "a:update 1.000000", "a:finish"}));
    EXPECT_EQ(b->calls, (std::vector<std::string>{"b:update 2.000000", "b:finish"}));
}

TEST(RuntimeScene, DelegateMayClearItselfDuringItsCall) {
    struct SelfClearing : RecordingDelegate {
        AppSharedSceneBase* scene = nullptr;
        void updateScene(double t) override {
            RecordingDelegate::updateScene(t);
            scene->customDelegate.reset(); // the scene keeps this object alive for the call
            calls.push_back("still here");
        }
    };
    auto scene = std::make_shared<AppSharedSceneBase>();
    auto d = std::make_shared<SelfClearing>();
    d->scene = scene.get();
    scene->customDelegate = d;
    scene->tick(3);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"update 3.000000", "still here"}));
    EXPECT_EQ(scene->customDelegate, nullptr);
}

TEST(RuntimeScene, ContactsForwardedOnlyAfterPresentation) {
    auto scene = std::make_shared<AppSharedSceneBase>();
    auto d = std::make_shared<RecordingDelegate>();
    scene->contactDelegate = d;
    EXPECT_EQ(scene->physicsWorld->contactDelegate, nullptr);
    scene->present(nullptr, {10, 10});
    ASSERT_EQ(scene->physicsWorld->contactDelegate, scene.get());
    SKPhysicsContact begin, end;
    scene->physicsWorld->contactDelegate->didBegin(begin);
    scene->physicsWorld->contactDelegate->didEnd(end);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(d->contacts, (std::vector<const SKPhysicsContact*>{&begin, &end})); // the same objects
}

TEST(RuntimeScene, ScenesHoldTheirDelegatesStrongly) {
    std::weak_ptr<RecordingDelegate> weak;
    {
        auto scene = std::make_shared<AppSharedSceneBase>();
        auto d = std::make_shared<RecordingDelegate>();
        weak = d;
        scene->customDelegate = d;
        scene->contactDelegate = d;
        d.reset();
        EXPECT_FALSE(weak.expired());
    }
    EXPECT_TRUE(weak.expired());
}

// --- texture cache

namespace {

// A resource root in a temporary folder with an atlas "Walk.atlas" of frames numbered 1, 2 and 10,
// an empty atlas "Empty.atlas" and an image "rock.png".
struct TempResources {
    QTemporaryDir dir;
    TempResources() {
        const QString root = dir.path();
        QDir(root).mkdir("Walk.atlas");
        QDir(root).mkdir("Empty.atlas");
        for (const auto& [name, w] : std::vector<std::pair<QString, int>>{{"Walk.atlas/walk_1.png", 11},
                                                                          {"Walk.atlas/walk_2.png", 12},
                                                                          {"Walk.atlas/walk_10.png", 20}}) {
            QImage img(w, 5, QImage::Format_ARGB32);
            img.fill(Qt::blue);
            img.save(root + "/" + name);
        }
        QImage rock(30, 7, QImage::Format_ARGB32);
        rock.fill(Qt::gray);
        rock.save(root + "/rock.png");
        QImage outside(9, 9, QImage::Format_ARGB32);
        outside.fill(Qt::red);
        QDir(root).mkdir("inner");
        outside.save(root + "/inner/secret.png");
        SKResources::setRoot(root.toStdString() + "/");
    }
    ~TempResources() { SKResources::setRoot("."); }
};

std::vector<double> widths(const AppSharedSceneBase::TextureList& list) {
    std::vector<double> out;
    for (const auto& t : list)
        out.push_back(t->size().width);
    return out;
}

} // namespace

TEST(RuntimeTextureCache, AtlasFramesInTextOrderAndCached) {
    TempResources res;
    AppSharedSceneBase scene;
    const auto first = scene.retrieveTextureList("Walk");
    // walk_1, walk_10, walk_2: ordered as text, not as numbers.
    EXPECT_EQ(widths(first), (std::vector<double>{11, 20, 12}));
    ASSERT_EQ(scene.cachedNodes->count("Walk"), 1u);
    // The second request is served by the scene's cache: the atlas is not opened again, and the same
    // objects come back even after the platform forgot its own.
    SKResources::clearCaches();
    const size_t opened = platform::SKTextureAtlas::namedCallCount();
    const auto second = scene.retrieveTextureList("Walk");
    EXPECT_EQ(first, second);
    EXPECT_EQ(scene.retrieveTexture("Walk"), first.front());
    scene.preloadCache("Walk");
    EXPECT_EQ(platform::SKTextureAtlas::namedCallCount(), opened);
}

TEST(RuntimeTextureCache, SingleImageFallbackIsCachedButNotPreloaded) {
    TempResources res;
    AppSharedSceneBase scene;
    scene.preloadCache("rock");
    EXPECT_TRUE(scene.cachedNodes->empty());
    scene.preloadCache("Empty");
    EXPECT_TRUE(scene.cachedNodes->empty());
    const auto rock = scene.retrieveTextureList("rock");
    ASSERT_EQ(rock.size(), 1u);
    EXPECT_EQ(rock[0]->size(), (CGSize{30, 7}));
    EXPECT_EQ(scene.cachedNodes->at("rock"), rock);
    // A missing name gives the platform's placeholder, also cached.
    const auto missing = scene.retrieveTexture("nothing_here");
    EXPECT_TRUE(missing->isPlaceholder());
    EXPECT_EQ(scene.cachedNodes->at("nothing_here").size(), 1u);
}

TEST(RuntimeTextureCache, PreloadStoresAtlasAndKeepsExistingEntries) {
    TempResources res;
    AppSharedSceneBase scene;
    scene.preloadCache("Walk");
    ASSERT_EQ(scene.cachedNodes->at("Walk").size(), 3u);
    // A game's own entry is never replaced by the cache's operations.
    auto mine = std::make_shared<SKTexture>();
    (*scene.cachedNodes)["rock"] = {mine};
    scene.preloadCache("rock");
    scene.retrieveTextureList("rock");
    EXPECT_EQ(scene.cachedNodes->at("rock"), (AppSharedSceneBase::TextureList{mine}));
    EXPECT_EQ(scene.retrieveTexture("rock"), mine);
}

TEST(RuntimeTextureCache, DispenseSwitchesCachingOff) {
    TempResources res;
    AppSharedSceneBase scene;
    scene.retrieveTextureList("Walk");
    scene.dispenseCache();
    EXPECT_FALSE(scene.cachedNodes.has_value());
    EXPECT_EQ(scene.retrieveTextureList("Walk").size(), 3u);
    scene.preloadCache("Walk");
    EXPECT_NE(scene.retrieveTexture("rock"), nullptr);
    EXPECT_FALSE(scene.cachedNodes.has_value());
    // Assigning a dictionary switches it back on.
    scene.cachedNodes.emplace();
    scene.retrieveTextureList("rock");
    EXPECT_EQ(scene.cachedNodes->size(), 1u);
}

TEST(RuntimeTextureCache, EmptyListStoredByAGameGivesTheImage) {
    TempResources res;
    AppSharedSceneBase scene;
    (*scene.cachedNodes)["rock"] = {};
    const auto t = scene.retrieveTexture("rock");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), (CGSize{30, 7}));
}

TEST(RuntimeTextureCache, NamesReachingOutsideTheRootAreMissing) {
    TempResources res;
    AppSharedSceneBase scene;
    // The image exists below the root, but a configured name may not walk folders.
    for (const std::string name : {"inner/secret", "../inner/secret", "inner/../rock", "/etc/passwd", ".."}) {
        SCOPED_TRACE(name);
        const auto frames = scene.retrieveTextureList(name);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(frames[0]->isPlaceholder());
        scene.preloadCache(name + "_pre");
        EXPECT_EQ(scene.cachedNodes->count(name + "_pre"), 0u);
    }
}

// --- ground height

TEST(RuntimeGround, DetermineGroundBaseYTable) {
    AppSharedSceneBase scene;
    EXPECT_EQ(scene.determineGroundBaseY(5), 0);
    scene.groundBaseVariants = {
        CGRect{{0, 10}, {100, 50}},    // [0, 100)
        CGRect{{100, 20}, {100, 50}},  // [100, 200)
        CGRect{{150, 30}, {100, 50}},  // [150, 250), overlaps the second
        CGRect{{400, 40}, {-100, 50}}, // normalised: [300, 400)
        CGRect{{500, 60}, {50, -20}},  // normalised: bottom 40, [500, 550)
    };
    const std::vector<std::pair<double, double>> table = {
        {0, 10},     // a left edge belongs to its rectangle
        {99.99, 10}, //
        {100, 20},   // a right edge belongs to the next rectangle
        {150, 30},   // both overlapping rectangles hold x: the later wins
        {199, 30},   //
        {250, 40},   // none holds x: the last rectangle's bottom edge
        {-5, 40},    //
        {300, 40},   // negative width read from its smaller x
        {399.5, 40}, //
        {520, 40},   // negative height: the smaller y is the bottom
        {550, 40},   //
    };
    for (const auto& [x, y] : table)
        EXPECT_EQ(scene.determineGroundBaseY(x), y) << "x = " << x;
}

// --- shared node

// A node made outside a level has a game scene of its own, not yet presented and not shared with
// another node, and an empty sequence to run.
TEST(RuntimeSharedNode, ANewNodeHasAGameSceneOfItsOwn) {
    auto tex = std::make_shared<SKTexture>();
    SKSpriteNodeSharedBase node(tex, platform::SKColor::whiteColor(), CGSize{20, 30});
    EXPECT_EQ(node.texture, tex);
    EXPECT_EQ(node.size, (CGSize{20, 30}));
    ASSERT_NE(node.gameScene, nullptr);
    EXPECT_FALSE(node.gameScene->isPresented());
    ASSERT_NE(node.sequence, nullptr);
    EXPECT_EQ(node.sequence->duration, 0);
    EXPECT_EQ(node.physicsBody, nullptr);
    SKSpriteNodeSharedBase other(nullptr, platform::SKColor::whiteColor(), CGSize{});
    EXPECT_NE(other.gameScene, node.gameScene);
}
