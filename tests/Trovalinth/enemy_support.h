#pragma once
// Shared pieces of the enemy tests: a resource folder with the atlases they use, a presented level
// scene on a manual clock, a target node and a character record.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNodeEnemy2dBase.h"
#include "Trovalinth/Structs/character.h"
#include "platform/scene/physics.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace enemytest {

using namespace trovalinth;

// A resource root holding atlases "<name>.atlas/<frame>.png" of plain coloured frames, and the
// health-bar images. Restores the default root when it goes.
class Resources {
public:
    Resources() {
        root_ = dir_.path();
        for (const char* image :
             {"object_HealthBar", "object_HealthGreen", "object_HealthRed", "object_HealthEmpty"})
            image_(image, 8, 8);
    }
    ~Resources() { platform::SKResources::setRoot("."); }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // An atlas of `frames` frames "<prefix>_1.png"... of the given size.
    void atlas(const std::string& name, int frames, int width = 60, int height = 40) {
        QDir().mkpath(root_ + "/" + QString::fromStdString(name) + ".atlas");
        for (int i = 1; i <= frames; ++i) {
            QImage img(width, height, QImage::Format_ARGB32);
            img.fill(QColor(40 * i % 255, 100, 160));
            img.save(root_ + "/" + QString::fromStdString(name) + ".atlas/" + QString::fromStdString(name) +
                     "_" + QString::number(i) + ".png");
        }
        activate();
    }
    void image_(const std::string& name, int width, int height) {
        QImage img(width, height, QImage::Format_ARGB32);
        img.fill(QColor(200, 50, 50));
        img.save(root_ + "/" + QString::fromStdString(name) + ".png");
        activate();
    }
    void activate() { platform::SKResources::setRoot(root_.toStdString() + "/"); }
    std::string root() const { return root_.toStdString(); }

private:
    QTemporaryDir dir_;
    QString root_;
};

// A presented scene on a manual clock at 60 frames per second.
struct Clock {
    std::shared_ptr<AppSharedSceneBase> scene;
    double now = 0;
    explicit Clock(std::shared_ptr<AppSharedSceneBase> s) : scene(std::move(s)) {
        scene->present(nullptr, scene->size);
        scene->tick(now);
    }
    void frame() {
        now += 1.0 / 60;
        scene->tick(now);
    }
    void run(double seconds) {
        const double end = now + seconds - 1e-9;
        while (now < end)
            frame();
    }
};

inline std::shared_ptr<AppSharedSceneBase> makeScene() {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{2000, 800});
    scene->anchorPoint = {0, 0};
    return scene;
}

inline std::shared_ptr<platform::SKSpriteNode> makeTarget(CGPoint at) {
    auto target = platform::SKSpriteNode::withColor(platform::SKColor::blueColor(), {20, 40});
    target->name = "player";
    target->position = at;
    return target;
}

// A character whose distances are near 200 and attack 50 within a band of 1000 around its start.
inline Character chaser() {
    Character c;
    c.image = "Bat";
    TargetDistances d;
    d.near = "{200, 0}";
    d.attack = "{50, 0}";
    d.maximumRange = "{1000, 0}";
    d.moveSpeed = 2.0;
    c.targetDistances = d;
    return c;
}

// An enemy of 60 x 40 named "Bat" at `at`, with imageBase "Bat" and the record `record`.
inline SKSpriteNodeEnemy2dBase::Ptr makeEnemy(const std::shared_ptr<AppSharedSceneBase>& scene, CGPoint at,
                                              const Character& record, int64_t hits = 1) {
    auto enemy = SKSpriteNodeEnemy2dBase::withColor(platform::SKColor::redColor(), {60, 40}, at, "Bat",
                                                    {0.5, 0.5}, 1, scene, hits, {0, 0}, false);
    enemy->imageBase = "Bat";
    enemy->startingPosition = at;
    enemy->characterProperties = record;
    enemy->direction = pathDirection::right;
    return enemy;
}

// A game as far as the tests need one: updates its enemies at the start of every frame, as a game
// does from updateScene, and records the node callbacks it receives.
struct Game : SceneBaseCustomDelegate {
    std::vector<std::weak_ptr<SKSpriteNodeEnemy2dBase>> enemies;
    std::vector<std::string> calls;
    std::vector<std::any> objects;
    void didMoveScene(platform::SKView*) override {}
    void manageSceneCallbacks(callbackType action, const std::string& function,
                              const std::any& object) override {
        calls.push_back(std::string(toString(action)) + " " + function);
        objects.push_back(object);
    }
    void updateScene(double) override {
        for (const auto& weak : enemies)
            if (auto enemy = weak.lock()) enemy->update();
    }
    void didFinishSceneUpdate() override {}
};

// A presented scene with its game, and one enemy in it.
struct Stage {
    Resources& resources;
    std::shared_ptr<AppSharedSceneBase> scene = makeScene();
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::unique_ptr<Clock> clock;
    SKSpriteNodeEnemy2dBase::Ptr enemy;
    std::shared_ptr<platform::SKSpriteNode> target;

    Stage(Resources& r, const Character& record, CGPoint enemyAt = {500, 300}, CGPoint targetAt = {900, 300},
          int64_t hits = 1)
        : resources(r) {
        resources.activate();
        scene->customDelegate = game;
        // No gravity, so that positions change only by the enemy's own actions.
        scene->physicsWorld->gravity = {0, 0};
        enemy = makeEnemy(scene, enemyAt, record, hits);
        target = makeTarget(targetAt);
        enemy->target = target;
        scene->addChild(enemy);
        scene->addChild(target);
        // Presented (and its first frame run) before the game starts updating the enemy, so that the
        // tests can finish setting it up.
        clock = std::make_unique<Clock>(scene);
        game->enemies.push_back(enemy);
    }
    ~Stage() {
        scene->customDelegate.reset();
        scene->removeAllChildren();
    }
    void frame() { clock->frame(); }
    void run(double seconds) { clock->run(seconds); }
    // Puts the target at a horizontal distance from the enemy (negative: on its left).
    void targetAt(CGFloat dx) { target->position = {enemy->position.x + dx, enemy->position.y}; }
};

} // namespace enemytest
