// The obstacle node: its initialisers, the per-frame update and the choice of animation.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "platform/foundation/output.h"
#include "platform/scene/texture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

using namespace trovalinth;
using platform::CGPoint;
using platform::CGSize;

namespace {

struct CallbackRecorder : SceneBaseCustomDelegate {
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<platform::SKNode>> objects;
    void didMoveScene(platform::SKView*) override {}
    void manageSceneCallbacks(callbackType action, const std::string& function,
                              const std::any& object) override {
        calls.push_back(std::string(toString(action)) + " " + function);
        if (auto* node = std::any_cast<std::shared_ptr<platform::SKNode>>(&object)) objects.push_back(*node);
    }
    void updateScene(double) override {}
    void didFinishSceneUpdate() override {}
};

std::shared_ptr<platform::SKTexture> textureOfSize(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return platform::SKTexture::withImage(image);
}

} // namespace

TEST(ObstacleNode, InitialisersSizePositionAndHits) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    scene->cachedNodes->emplace("rock", AppSharedSceneBase::TextureList{textureOfSize(30, 20)});

    auto a = SKSpriteNode2dBase::withImageName("rock", "OBJECT_rock", {40, 10}, {0, 0}, {0.5, 0}, 3, scene, 3,
                                               {1, 2});
    EXPECT_EQ(a->size, (CGSize{30, 20}));
    EXPECT_EQ(a->position, (CGPoint{40, 10}));
    EXPECT_EQ(a->name, "OBJECT_rock");
    EXPECT_EQ(a->anchorPoint, (CGPoint{0.5, 0}));
    EXPECT_EQ(a->zPosition, 3);
    EXPECT_TRUE(a->isUserInteractionEnabled);
    EXPECT_EQ(a->gameScene, scene);
    EXPECT_EQ(a->allowedTimesToHit, 3);
    EXPECT_EQ(a->hitsRemaining, 3);
    EXPECT_EQ(a->offsetHealthBar, (CGPoint{1, 2}));
    EXPECT_NE(a->childNode("healthBox"), nullptr);
    EXPECT_EQ(a->distance, 0);
    EXPECT_EQ(a->distanceXRange, (ClosedRange<CGFloat>{0, 0}));
    EXPECT_EQ(a->color, platform::SKColor::clearColor());

    auto b = SKSpriteNode2dBase::withImageName("rock", "b", {0, 0}, {0, 40}, {0.5, 0.5}, 0, scene, 1, {});
    EXPECT_EQ(b->size, (CGSize{0, 40}));
    EXPECT_EQ(b->childNode("healthBox"), nullptr);

    auto t = SKSpriteNode2dBase::withTexture(textureOfSize(7, 9), "t", {5, 6}, {0, 0}, {0.5, 0.5}, 0, scene,
                                             3, {});
    EXPECT_EQ(t->size, (CGSize{7, 9}));
    EXPECT_EQ(t->hitsRemaining, 0);

    auto u = SKSpriteNode2dBase::withImageNameUnplaced("rock", "u", {0, 0}, {0.5, 0.5}, 0, scene, 2, {});
    EXPECT_EQ(u->position, (CGPoint{0, 0}));
    EXPECT_EQ(u->hitsRemaining, 0);
    EXPECT_NE(u->childNode("healthBox"), nullptr);

    auto c = SKSpriteNode2dBase::withColor(platform::SKColor::redColor(), {0, 0}, {1, 1}, "c", {0.5, 0.5}, 0,
                                           scene, 1, {});
    EXPECT_EQ(c->size, (CGSize{0, 0}));
    EXPECT_EQ(c->texture, nullptr);
}

TEST(ObstacleNode, UpdateSetsDistanceAndSendsCallback) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    auto delegate = std::make_shared<CallbackRecorder>();
    scene->customDelegate = delegate;
    auto node =
        SKSpriteNode2dBase::withImageName("rock", "n", {40, 0}, {10, 10}, {0.5, 0.5}, 0, scene, 1, {});
    node->update({100, 500});
    EXPECT_EQ(node->distance, 60);
    EXPECT_EQ(node->volume, 1.0f);
    EXPECT_TRUE(delegate->calls.empty());

    node->callbackFunction = "rockMoved";
    node->update({100, 500});
    ASSERT_EQ(delegate->calls, (std::vector<std::string>{"update rockMoved"}));
    EXPECT_EQ(delegate->objects.front().get(), node.get());

    scene->soundFxEnabled = false;
    node->update({2000, 0});
    EXPECT_EQ(node->distance, 60);
    EXPECT_EQ(delegate->calls.size(), 1u);
    scene->customDelegate.reset();
}

TEST(ObstacleNode, AnimateByFrequency) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    auto node =
        SKSpriteNode2dBase::withImageName("rock", "rocky", {0, 0}, {10, 10}, {0.5, 0.5}, 0, scene, 1, {});
    {
        platform::CapturedOutput out;
        node->animate(); // no record: nothing, silently
        node->obstacleProperties = Obstacle{};
        node->obstacleProperties->animation = AnimationProperty{};
        node->animate(); // absent frequency
        node->obstacleProperties->animation->frequency = "bogus";
        node->animate();
        node->obstacleProperties->animation->frequency = "custom";
        node->animate();
        node->obstacleProperties->animation->frequency = "none";
        node->animate();
        EXPECT_EQ(out.lines(), (std::vector<std::string>{"NEVER: rocky", "NEVER: rocky"}));
    }
}
