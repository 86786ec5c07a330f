// A level played from any three files: a level, its obstacle list and its character list, packed into
// one input (see levelpack.h). The first level's placed obstacles and characters are built with the
// engine's two builders, each level item merged into its list entry as a game's level scene does, in
// a presented scene without a view; then frames run on a manual clock while a hero walks through the
// level, every body touching everything. The bytes after the three files are the game's moves, one a
// frame: hits on obstacles (allowedTimesHitExceeded), enemies attacked, put into their other states and
// killed, cycle ends, re-arms and restarts of the animations.
//
// Counts are capped so that one input stays quick whatever it holds: at most kMostObstacles and
// kMostCharacters placed items, kMostFrames frames.

#include "fuzzsupport.h"
#include "levelpack.h"

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "Trovalinth/Classes/SKSpriteNodeEnemy2dBase.h"
#include "Trovalinth/Helpers/CreateCharacterHelper.h"
#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"
#include "tests/Trovalinth/level_items.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace trovalinth;
using platform::CGPoint;
using platform::CGSize;

namespace {

constexpr size_t kMostObstacles = 24;
constexpr size_t kMostCharacters = 12;
constexpr size_t kMostFrames = 160;
constexpr size_t kLeastFrames = 40;
constexpr double kFrameStep = 1.0 / 20;

template <class T> std::optional<T> decoded(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    auto record = decodeRecord<T>(bytes);
    if (!record) {
        if (record.error().empty()) fuzzsupport::fail("a refusal without a reason");
        return std::nullopt;
    }
    return std::move(*record);
}

std::shared_ptr<platform::SKTexture> frameTexture(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return platform::SKTexture::withImage(image);
}

// A few frames for every atlas the records name, so that the frame animations have something to step
// through (an unknown atlas gives one placeholder frame).
void stockFrames(AppSharedSceneBase& scene, const std::vector<std::string>& atlases, size_t frames) {
    if (!scene.cachedNodes) return;
    for (const auto& atlas : atlases) {
        AppSharedSceneBase::TextureList list;
        for (size_t i = 0; i < frames; ++i)
            list.push_back(frameTexture(6 + static_cast<int>(i)));
        scene.cachedNodes->emplace(atlas, std::move(list));
    }
}

// The game's side: the hero walks, every obstacle and enemy is updated each frame, and a contact with
// an obstacle counts as a hit on it.
struct Game : SceneBaseCustomDelegate, SceneBaseContactDelegate {
    std::vector<std::shared_ptr<SKSpriteNode2dBase>> obstacles;
    std::vector<SKSpriteNodeEnemy2dBase::Ptr> enemies;
    std::shared_ptr<platform::SKSpriteNode> hero;
    size_t callbacks = 0;
    size_t contacts = 0;

    void didMoveScene(platform::SKView*) override {}
    void manageSceneCallbacks(callbackType, const std::string&, const std::any&) override { ++callbacks; }
    // The hero crosses the level from x -500 to 2500 over the run's frames.
    double heroSpeed = 0;
    void updateScene(double currentTime) override {
        hero->position = CGPoint{-500 + heroSpeed * currentTime, hero->position.y};
        for (const auto& node : obstacles)
            node->update(hero->position);
        for (const auto& enemy : enemies)
            enemy->update();
    }
    void didFinishSceneUpdate() override {}

    void hit(const std::shared_ptr<platform::SKPhysicsBody>& body) {
        if (!body) return;
        auto node = body->node();
        if (auto obstacle = std::dynamic_pointer_cast<SKSpriteNode2dBase>(node)) {
            if (obstacle->allowedTimesHitExceeded()) obstacle->executeCycleEnd();
        } else if (auto enemy = std::dynamic_pointer_cast<SKSpriteNodeEnemy2dBase>(node)) {
            // The game's own count of the enemy's hits (it may start anywhere).
            if (enemy->hitsRemaining <= 1)
                enemy->executeState = enemyStateType::Die;
            else
                --enemy->hitsRemaining;
        }
    }
    void didBeginContact(const platform::SKPhysicsContact& contact) override {
        ++contacts;
        hit(contact.bodyA);
        hit(contact.bodyB);
    }
    void didEndContact(const platform::SKPhysicsContact&) override { ++contacts; }

    // One of the game's moves: the byte picks what and on which node.
    void move(uint8_t byte) {
        const size_t which = byte >> 3;
        if (!obstacles.empty()) {
            const auto& obstacle = obstacles[which % obstacles.size()];
            switch (byte & 7) {
            case 0:
                if (obstacle->allowedTimesHitExceeded()) obstacle->executeCycleEnd();
                break;
            case 1:
                obstacle->executeCycleEnd();
                break;
            case 2:
                obstacle->resetAnimationOnce();
                obstacle->animateOnce();
                break;
            case 3:
                obstacle->removeAnimation();
                obstacle->animateForever();
                break;
            default:
                break;
            }
        }
        if (!enemies.empty()) {
            const auto& enemy = enemies[which % enemies.size()];
            switch (byte & 7) {
            case 4:
                enemy->sendProjectile();
                break;
            case 5:
                enemy->executeState = enemyStateType::Die;
                break;
            case 6:
                enemy->executeState = static_cast<enemyStateType>(which % 7);
                break;
            case 7:
                enemy->timeHit += 1;
                enemy->damageDirection = which & 1 ? pathDirection::left : pathDirection::right;
                break;
            default:
                break;
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const levelpack::Pack pack =
        levelpack::unpack(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto file = decoded<SceneConfig>(pack.level);
    if (!file || !file->levels || file->levels->empty()) return 0;
    const Level& level = file->levels->front();
    const auto obstacleFile = decoded<ObstacleConfig>(pack.obstacles);
    const auto characterFile = decoded<CharacterConfig>(pack.characters);
    const std::vector<Obstacle> noObstacles;
    const std::vector<Character> noCharacters;
    const auto& obstacleList =
        obstacleFile && obstacleFile->obstacles ? *obstacleFile->obstacles : noObstacles;
    const auto& characterList =
        characterFile && characterFile->characters ? *characterFile->characters : noCharacters;
    const std::string_view moves = pack.rest;
    const uint8_t flags = moves.empty() ? 0 : static_cast<uint8_t>(moves.front());

    // Diagnostic lines (when the moves ask for them) go nowhere.
    const platform::PrintSink previousSink = platform::setPrintSink([](std::string_view) {});
    {
        auto scene = std::make_shared<AppSharedSceneBase>(CGSize{1024, 768});
        scene->physicsWorld->gravity = {0, -9.8};
        scene->groundBaseVariants = {platform::CGRect{{-2000, 100}, {8000, 20}}};
        scene->logDebugMessages = flags & 1;
        scene->soundFxEnabled = flags & 2;
        auto game = std::make_shared<Game>();
        scene->customDelegate = game;
        scene->contactDelegate = game;
        scene->present(nullptr, CGSize{1024, 768});

        std::vector<std::string> atlases;
        for (const auto& o : obstacleList) {
            if (o.image) atlases.push_back(*o.image);
            if (o.animation && o.animation->cycleEndProperties)
                for (const auto& entry : *o.animation->cycleEndProperties)
                    if (entry.atlasName) atlases.push_back(*entry.atlasName);
        }
        for (const auto& c : characterList) {
            const std::string image = c.image.value_or("");
            if (!c.actions) continue;
            for (const auto& action :
                 {c.actions->idle, c.actions->move, c.actions->attack, c.actions->death, c.actions->initial})
                if (action) atlases.push_back(image + "_" + *action);
        }
        stockFrames(*scene, atlases, 1 + (flags >> 2) % 4);

        auto layer = platform::SKNode::node();
        scene->addChild(layer);
        auto hero = platform::SKSpriteNode::withColor(platform::SKColor::blackColor(), CGSize{40, 60});
        hero->name = "hero";
        hero->position = {-500, 160};
        hero->physicsBody = platform::SKPhysicsBody::rectangleOf(hero->size);
        hero->physicsBody->categoryBitMask = 0xFFFFFFFF;
        hero->physicsBody->contactTestBitMask = 0xFFFFFFFF;
        hero->physicsBody->collisionBitMask = 0xFFFFFFFF;
        layer->addChild(hero);
        game->hero = hero;
        // The ground the level stands on, as a body that everything collides with and touches.
        auto ground = platform::SKSpriteNode::withColor(platform::SKColor::blackColor(), CGSize{8000, 20});
        ground->name = "ground";
        ground->position = {2000, 110};
        ground->physicsBody = platform::SKPhysicsBody::rectangleOf(ground->size);
        ground->physicsBody->isDynamic = false;
        ground->physicsBody->categoryBitMask = rawValue(collisionTypes::floor);
        ground->physicsBody->contactTestBitMask = 0xFFFFFFFF;
        ground->physicsBody->collisionBitMask = 0xFFFFFFFF;
        layer->addChild(ground);

        if (level.obstacles) {
            const size_t count = std::min(level.obstacles->size(), kMostObstacles);
            for (size_t i = 0; i < count; ++i) {
                auto node = CreateObstacleHelper(
                    trovalinth::testsupport::recordFor((*level.obstacles)[i], obstacleList), *layer, scene);
                layer->addChild(node);
                // The node the builder returns may be a holder around the obstacle (a pinned rotation).
                if (auto obstacle = std::dynamic_pointer_cast<SKSpriteNode2dBase>(node))
                    game->obstacles.push_back(obstacle);
            }
        }
        if (level.characters) {
            const size_t count = std::min(level.characters->size(), kMostCharacters);
            for (size_t i = 0; i < count; ++i) {
                const CharacterLevelItem& item = (*level.characters)[i];
                Character element;
                for (const auto& c : characterList)
                    if (c.elementName == item.elementName) {
                        element = c;
                        break;
                    }
                auto enemy = CreateCharacterHelper(item, element, hero, *layer, scene);
                layer->addChild(enemy);
                game->enemies.push_back(enemy);
            }
        }

        const size_t frames = std::clamp(moves.size(), kLeastFrames, kMostFrames);
        game->heroSpeed = 3000 / (static_cast<double>(frames) * kFrameStep);
        for (size_t frame = 0; frame < frames; ++frame) {
            if (frame < moves.size()) game->move(static_cast<uint8_t>(moves[frame]));
            scene->tick(static_cast<double>(frame) * kFrameStep);
        }

        // FUZZ_LEVEL_SCENE_VERBOSE=1 tells what an input built and did (to check seeds by hand).
        if (std::getenv("FUZZ_LEVEL_SCENE_VERBOSE"))
            std::fprintf(
                stderr, "%zu obstacle(s), %zu enemies, %zu frames, %zu contact(s), %zu callback(s)\n",
                game->obstacles.size(), game->enemies.size(), frames, game->contacts, game->callbacks);

        // The scene and its nodes hold each other until the nodes leave the tree.
        scene->customDelegate.reset();
        scene->contactDelegate.reset();
        game->obstacles.clear();
        game->enemies.clear();
        game->hero.reset();
        scene->removeAllChildren();
    }
    platform::setPrintSink(previousSink);
    platform::SKResources::clearCaches();
    return 0;
}
