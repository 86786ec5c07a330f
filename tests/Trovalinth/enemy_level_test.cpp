// A whole level as a game runs it: a level file, its obstacle and character lists, a scene with
// ground, obstacles, an enemy and the player, twenty simulated seconds on a manual clock. The player
// comes near, the enemy chases it, attacks it with projectiles that hit it, is struck three times by
// contact and dies: knocked back, blinking, its death frames, a hop, a fall and gone.

#include "enemy_support.h"

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "Trovalinth/Helpers/CreateCharacterHelper.h"
#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "Trovalinth/Loaders/configloader.h"
#include "platform/scene/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using namespace enemytest;

namespace {

const std::string kFolder = std::string(TROVALINTH_FIXTURES) + "/enemy/";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The game: moves its player by a script, updates its enemies once per frame, and handles contacts
// (a projectile that reaches the player or the floor is removed; the player touching an enemy
// strikes it, and the third strike kills it).
struct LevelGame : SceneBaseCustomDelegate, SceneBaseContactDelegate {
    std::weak_ptr<AppSharedSceneBase> scene;
    std::vector<std::weak_ptr<SKSpriteNodeEnemy2dBase>> enemies;
    std::function<void(double)> script;
    double now = 0;
    double start = -1;

    // What happened.
    std::vector<std::pair<enemyStateType, double>> states;
    // Told apart by their control blocks: the next projectile may be made where a freed one was.
    std::set<std::weak_ptr<platform::SKNode>, std::owner_less<>> projectiles;
    int projectileHits = 0;
    int strikes = 0;
    bool animationAfterDeath = false;

    void didMoveScene(platform::SKView*) override {}
    void manageSceneCallbacks(callbackType, const std::string&, const std::any&) override {}
    void updateScene(double currentTime) override {
        if (start < 0) start = currentTime;
        now = currentTime - start;
        if (script) script(now);
        for (const auto& weak : enemies) {
            auto enemy = weak.lock();
            if (!enemy || !enemy->parent()) continue;
            enemy->update();
            if (states.empty() || states.back().first != enemy->executeState)
                states.emplace_back(enemy->executeState, now);
            if (enemy->executeState == enemyStateType::Die && enemy->action(enemy->animationKey()))
                animationAfterDeath = true;
        }
        if (auto s = scene.lock())
            for (const auto& projectile : s->nodesMatching("//PROJECTILE_*"))
                projectiles.insert(projectile);
    }
    void didFinishSceneUpdate() override {}

    void didBeginContact(const platform::SKPhysicsContact& contact) override {
        auto a = contact.bodyA ? contact.bodyA->node() : nullptr;
        auto b = contact.bodyB ? contact.bodyB->node() : nullptr;
        if (!a || !b) return;
        for (int pass = 0; pass < 2; ++pass, std::swap(a, b)) {
            if (startsWith(a->name, "PROJECTILE_") && (b->name == "player" || b->name == "floor")) {
                if (b->name == "player") {
                    ++projectileHits;
                    if (auto s = scene.lock()) {
                        s->damageOccurred = true;
                        s->collisionDirection = pathDirection::right;
                    }
                }
                a->removeFromParent();
                return;
            }
            if (a->name == "player")
                if (auto enemy = std::dynamic_pointer_cast<SKSpriteNodeEnemy2dBase>(b)) {
                    if (enemy->executeState == enemyStateType::Die) return;
                    ++strikes;
                    ++enemy->timeHit;
                    if (--enemy->hitsRemaining <= 0) enemy->executeState = enemyStateType::Die;
                    return;
                }
        }
    }
    void didEndContact(const platform::SKPhysicsContact&) override {}
};

double stateTime(const LevelGame& game, enemyStateType state) {
    for (const auto& [s, t] : game.states)
        if (s == state) return t;
    return -1;
}

} // namespace

TEST(EnemyLevel, TwentySecondsOfALevel) {
    Resources resources;
    for (const char* atlas : {"Bat_Enter", "Bat_Idle", "Bat_Walk", "Bat_Attack"})
        resources.atlas(atlas, 2, 60, 40);
    resources.atlas("Bat_Die", 2, 60, 40);
    resources.atlas("Rock", 2, 12, 12);
    resources.image_("Wall", 80, 120);
    resources.image_("Crate", 40, 40);

    // The configuration, as a game loads it.
    const auto levelFile = loadConfiguration("Level", "plist", kFolder, configType::level);
    const auto characterFile = loadConfiguration("CharacterList", "plist", kFolder, configType::characters);
    const auto obstacleFile = loadConfiguration("ObstacleList", "plist", kFolder, configType::obstacles);
    ASSERT_TRUE(std::holds_alternative<SceneConfig>(levelFile));
    ASSERT_TRUE(std::holds_alternative<CharacterConfig>(characterFile));
    ASSERT_TRUE(std::holds_alternative<ObstacleConfig>(obstacleFile));
    const trovalinth::Level& level = std::get<SceneConfig>(levelFile).levels->front();
    const auto& characters = *std::get<CharacterConfig>(characterFile).characters;
    const auto& obstacles = *std::get<ObstacleConfig>(obstacleFile).obstacles;

    // The scene, its game, its ground and layers.
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{2000, 800});
    scene->anchorPoint = {0, 0};
    auto game = std::make_shared<LevelGame>();
    game->scene = scene;
    scene->customDelegate = game;
    scene->contactDelegate = game;
    scene->groundBaseVariants = {CGRect{{0, 100}, {2000, 20}}};
    auto floor = platform::SKNode::node();
    floor->name = "floor";
    floor->physicsBody = platform::SKPhysicsBody::edgeFrom({0, 100}, {2000, 100});
    floor->physicsBody->isDynamic = false;
    floor->physicsBody->categoryBitMask = rawValue(collisionTypes::floor);
    scene->addChild(floor);
    auto obstacleLayer = platform::SKNode::node();
    auto characterLayer = platform::SKNode::node();
    scene->addChild(obstacleLayer);
    scene->addChild(characterLayer);

    auto player = makeTarget({400, 120});
    player->physicsBody = platform::SKPhysicsBody::rectangleOf({20, 40});
    player->physicsBody->isDynamic = false;
    player->physicsBody->categoryBitMask = rawValue(collisionTypes::humanPlayer);
    player->physicsBody->collisionBitMask = rawValue(collisionTypes::floor);
    player->physicsBody->contactTestBitMask =
        rawValue(collisionTypes::enemyTouch) | rawValue(collisionTypes::projectileThrown);
    scene->addChild(player);

    for (const ObstacleLevelItem& item : *level.obstacles)
        for (const Obstacle& record : obstacles)
            if (record.elementName == item.elementName)
                obstacleLayer->addChild(CreateObstacleHelper(record, *obstacleLayer, scene));

    SKSpriteNodeEnemy2dBase::Ptr bat;
    for (const CharacterLevelItem& item : *level.characters)
        for (const Character& record : characters)
            if (record.elementName == item.elementName) {
                bat = CreateCharacterHelper(item, record, player, *characterLayer, scene);
                characterLayer->addChild(bat);
                game->enemies.push_back(bat);
            }
    ASSERT_NE(bat, nullptr);
    ASSERT_NE(scene->childNode("//OBJECT_Wall_1300.0"), nullptr);
    ASSERT_NE(scene->childNode("//OBJECT_Crate_200.0"), nullptr);
    EXPECT_EQ(bat->name, "ENEMY_MYSTIC_Bat1");
    EXPECT_EQ(bat->position, (CGPoint{900, 120})) << "on the ground";
    EXPECT_EQ(bat->executeState, enemyStateType::Initial);
    EXPECT_EQ(bat->direction, pathDirection::left);

    // The player: far away, then near enough to be chased, then striking the attacking enemy three
    // times (stepping into it and out again).
    CGFloat strikeFrom = 0;
    game->script = [&](double t) {
        if (t < 2) {
            player->position = {400, 120};
        } else if (t < 6) {
            player->position = {720, 120};
        } else {
            if (strikeFrom == 0) strikeFrom = bat->position.x;
            const double phase = t - std::floor(t);
            const bool striking = t < 9 && phase < 0.3;
            player->position = {strikeFrom - (striking ? 20 : 45), 120};
        }
    };

    Clock clock(scene);
    bool hiddenAtSomePoint = false;
    double removedAt = -1;
    while (clock.now < 20) {
        clock.frame();
        if (bat->parent() == nullptr && removedAt < 0) removedAt = game->now;
        if (bat->parent() && bat->executeState != enemyStateType::Die && bat->physicsBody &&
            bat->physicsBody->categoryBitMask != rawValue(collisionTypes::enemyTouch))
            hiddenAtSomePoint = true;
    }

    // The states in order: from Initial straight to Idle, Move when the player came near, Attack
    // when it was close, Die at the third strike.
    std::vector<enemyStateType> order;
    for (const auto& [state, t] : game->states)
        order.push_back(state);
    EXPECT_EQ(order, (std::vector<enemyStateType>{enemyStateType::Idle, enemyStateType::Move,
                                                  enemyStateType::Attack, enemyStateType::Die}));
    EXPECT_NEAR(stateTime(*game, enemyStateType::Move), 2.0, 0.05);
    // Chasing at 2 points a frame from 180 away to under 50: about 65 frames.
    EXPECT_NEAR(stateTime(*game, enemyStateType::Attack), 2.0 + 66.0 / 60, 0.1);
    EXPECT_LT(strikeFrom, 900 - 120) << "the enemy walked towards the player";
    EXPECT_GT(strikeFrom, 720 + 40);

    // Projectiles flew and hit the player, one of a name at a time.
    EXPECT_GE(game->projectiles.size(), 3u);
    EXPECT_GE(game->projectileHits, 3);
    // Three strikes by contact, then death.
    EXPECT_EQ(game->strikes, 3);
    EXPECT_EQ(bat->timeHit, 3);
    EXPECT_NEAR(stateTime(*game, enemyStateType::Die), 8.0, 0.05);
    EXPECT_FALSE(game->animationAfterDeath) << "a dead enemy stays dead";
    EXPECT_FALSE(hiddenAtSomePoint) << "the wall it may hide behind is far away";

    // The death sequence: 0.5 + 0.1 + 0.5 + 2 frames of 0.1 + 0.2 + 1.0 seconds, then gone.
    EXPECT_NEAR(removedAt, 8.0 + 2.5, 0.1);
    EXPECT_EQ(bat->parent(), nullptr);
    EXPECT_EQ(bat->position.y, -1000);
    EXPECT_EQ(scene->collisionDirection, pathDirection::none);
    EXPECT_FALSE(scene->damageOccurred);
    EXPECT_TRUE(characterLayer->children().empty());

    scene->customDelegate.reset();
    scene->contactDelegate.reset();
    scene->removeAllChildren();
}
