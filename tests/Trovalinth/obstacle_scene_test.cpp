// A level scene built from a fixture obstacle list and level: every obstacle made by the builder,
// the game's frame update calling the nodes, ten simulated seconds on a manual clock.

#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "Trovalinth/Loaders/configloader.h"
#include "level_items.h"
#include "obstacle_support.h"
#include "platform/scene/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace trovalinth;
using namespace obstacletest;
using platform::CGPoint;
using trovalinth::testsupport::recordFor;

namespace {

// A game's side of the scene: every frame it moves its hero and calls update(targetPosition:) on
// each obstacle node, as a game does from its frame update; it records the nodes' callbacks.
struct Game : CallbackRecorder {
    std::vector<std::shared_ptr<SKSpriteNode2dBase>> obstacles;
    CGPoint hero{0, 120};
    int frames = 0;
    void updateScene(double currentTime) override {
        ++frames;
        hero.x = 100 * currentTime;
        for (const auto& node : obstacles)
            node->update(hero);
    }
    size_t count(const std::string& call) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
};

} // namespace

TEST(ObstacleScene, FixtureLevelRunsTenSeconds) {
    const std::string folder = std::string(TROVALINTH_FIXTURES) + "/obstacle/";
    const auto list = loadConfiguration(folder + "ObstacleList.plist", configType::obstacles);
    const auto file = loadConfiguration(folder + "Level.plist", configType::level);
    ASSERT_TRUE(std::holds_alternative<ObstacleConfig>(list));
    ASSERT_TRUE(std::holds_alternative<SceneConfig>(file));
    const auto& obstacles = *std::get<ObstacleConfig>(list).obstacles;
    const Level& level = std::get<SceneConfig>(file).levels->front();

    ManualScene s({1024, 768});
    s.scene->physicsWorld->gravity = {0, -9.8};
    s.scene->groundBaseVariants = {platform::CGRect{{0, 100}, {4000, 20}}};
    s.scene->cachedNodes->emplace("spark",
                                  AppSharedSceneBase::TextureList{textureOfSize(8, 8), textureOfSize(9, 9)});
    auto game = std::make_shared<Game>();
    s.scene->customDelegate = game;
    auto layer = platform::SKNode::node();
    s.scene->addChild(layer);

    std::map<std::string, std::shared_ptr<SKSpriteNode2dBase>> byElement;
    for (const auto& item : *level.obstacles) {
        auto node = CreateObstacleHelper(recordFor(item, obstacles), *layer, s.scene);
        layer->addChild(node);
        game->obstacles.push_back(node);
        byElement[item.elementName] = node;
    }
    auto rock = byElement.at("rock");
    auto lift = byElement.at("lift");
    auto geyser = byElement.at("geyser");
    EXPECT_EQ(rock->name, "OBJECT_rock_512.0");
    EXPECT_EQ(lift->name, "OBJECT_lift_300.0");
    EXPECT_EQ(geyser->name, "OBJECT_geyser_700.0");
    const CGPoint rockHome{512, s.scene->determineGroundBaseY(512) + 16};
    EXPECT_EQ(rock->position, rockHome);
    EXPECT_EQ(rock->zPosition, 2);
    EXPECT_NE(rock->childNode("healthBox"), nullptr);
    EXPECT_EQ(lift->distanceYRange, (ClosedRange<CGFloat>{200, 260}));
    EXPECT_EQ(geyser->physicsBody, nullptr);
    for (const auto& node : {lift, geyser}) {
        EXPECT_NE(node->action(node->name + ".moveForever"), nullptr) << node->name;
        EXPECT_NE(node->action(node->name + ".animateForever"), nullptr) << node->name;
    }

    // The lift: up 60 in 1 s, wait 1 + 0.5, down in 1 s, wait 0.5: a 4-second cycle.
    s.runUntil(0.5);
    EXPECT_NEAR(lift->position.y, 230, 1e-6);
    s.runUntil(2.4);
    EXPECT_NEAR(lift->position.y, 260, 1e-6);
    EXPECT_EQ(game->count("cycleEnd erupted"), 0u);
    // The geyser's cycle ends every 2.5 s with an explosion beside it and a callback.
    s.runUntil(2.6);
    EXPECT_EQ(game->count("cycleEnd erupted"), 1u);
    auto spark = layer->childNode("spark_end");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->position, geyser->position);
    s.runUntil(3.0);
    EXPECT_NEAR(lift->position.y, 230, 1e-6);
    s.runUntil(3.7);
    EXPECT_EQ(layer->childNode("spark_end"), nullptr);
    EXPECT_NEAR(lift->position.y, 200, 1e-6);
    s.runUntil(8.5);
    EXPECT_NEAR(lift->position.y, 230, 1e-6);
    s.runUntil(9.9);
    EXPECT_EQ(game->count("cycleEnd erupted"), 3u);
    s.runUntil(10.0);
    EXPECT_NEAR(lift->position.y, 260, 1e-6);
    EXPECT_NEAR(lift->position.x, 300, 1e-6);

    // Callbacks: the lift reports every frame it is updated; the others have no callback text; each
    // cycle-end callback carries the geyser.
    // (A frame per 0.05 s, and one more at the time each check above resumed from.)
    EXPECT_GE(game->frames, 201);
    EXPECT_EQ(game->count("update liftUpdate"), static_cast<size_t>(game->frames));
    EXPECT_EQ(game->calls.size(), game->frames + game->count("cycleEnd erupted"));
    for (size_t i = 0; i < game->calls.size(); ++i) {
        if (game->calls[i] == "cycleEnd erupted") {
            EXPECT_EQ(game->objects[i].get(), geyser.get());
        } else {
            EXPECT_EQ(game->objects[i].get(), lift.get());
        }
    }
    // Distances follow the hero (x = 100 t at t = 10).
    EXPECT_NEAR(rock->distance, 1000 - 512, 1e-6);
    EXPECT_FLOAT_EQ(rock->volume, 1.0f);

    // The rock stayed where it was placed and takes its three hits.
    EXPECT_EQ(rock->position, rockHome);
    EXPECT_FALSE(rock->allowedTimesHitExceeded());
    EXPECT_FALSE(rock->allowedTimesHitExceeded());
    EXPECT_TRUE(rock->allowedTimesHitExceeded());
    EXPECT_EQ(rock->hitsRemaining, 3);
}
