// The editor scene's check for elements falling out of the level, in a level of 50,000 elements (ground
// sections, backgrounds, obstacles, characters, checkpoints, coins, artifacts, shields) with one
// character falling: frames with the check on ("scene") and with it switched off ("bare") run in turn in
// the same loop, so that both see the same level and the same fall. The check looks only at the bodies
// the simulation moved, so a frame costs what it costs without it (ratio near 1). The falling character
// falls through the air high above the level, and is put back up every ten seconds of frames; with the
// second argument it falls instead far below the ground, towards an obstacle placed there, where every
// frame also asks how low the level's elements reach.

#include "benchsupport.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth/Loaders/configloader.h"
#include "platform/foundation/output.h"
#include "platform/plist/coding.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace stagewright;
using namespace trovalinth;

namespace {

constexpr size_t kElements = 50000;

// A workspace of a few element pictures and definitions, and a level of kElements elements.
struct FallWorkspace {
    QTemporaryDir dir;
    std::string root;
    std::string levelFile;

    void image(sceneObjectType kind, const std::string& name, int w, int h, QColor colour) {
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
        p.end();
        bench::saveWorkspaceImage(root, kind, name, picture);
    }

    FallWorkspace() {
        bench::app();
        root = dir.path().toStdString() + "/";
        image(sceneObjectType::obstacles, "rock", 96, 96, Qt::darkGray);
        image(sceneObjectType::character, "hero", 96, 128, Qt::magenta);
        image(sceneObjectType::coin, "coin", 48, 48, Qt::yellow);
        image(sceneObjectType::checkpoint, "flag", 64, 128, Qt::red);
        image(sceneObjectType::artifact, "gem", 48, 48, Qt::cyan);
        image(sceneObjectType::shield, "bubble", 64, 64, Qt::blue);
        image(sceneObjectType::ground, "dirt", 256, 128, QColor(120, 80, 40));
        image(sceneObjectType::background, "sky", 400, 200, QColor(140, 190, 250));

        Obstacle rock;
        rock.elementName = "rock";
        rock.image = "rock";
        rock.useGravity = false;
        Character hero;
        hero.elementName = "hero";
        hero.sceneObjectType = "character";
        hero.image = "hero";
        hero.useGravity = true;
        CollisionDetection masks;
        masks.category = "enemyTouch";
        masks.contact = "humanPlayer";
        masks.collision = "floor,staticObjectBody";
        hero.collisionMasks = masks;
        std::vector<GenericObject> objects;
        for (auto [name, kind] : {std::pair{"coin", "coin"}, std::pair{"flag", "checkpoint"},
                                  std::pair{"gem", "artifact"}, std::pair{"bubble", "shield"}}) {
            GenericObject g;
            g.elementName = name;
            g.sceneObjectType = kind;
            g.image = name;
            objects.push_back(g);
        }

        // Per 50 elements: 2 ground sections, 25 obstacles, 5 characters, 1 checkpoint, 13 coins, 2
        // artifacts and 2 shields; 3 backgrounds in all.
        Level level;
        level.settings.size = "{874,402}";
        level.ground.emplace();
        level.background.emplace();
        level.obstacles.emplace();
        level.characters.emplace();
        level.checkpoints.emplace();
        level.checkpoints->locations.emplace();
        level.coins.emplace();
        level.coins->coins.emplace();
        level.artifacts.emplace();
        level.artifacts->artifacts.emplace();
        level.shields.emplace();
        level.shields->shields.emplace();
        for (int i = 0; i < 3; ++i) {
            BackgroundImage b;
            b.image = "sky";
            level.background->backgrounds->push_back(b);
        }
        const size_t groups = (kElements - 3) / 50;
        for (size_t group = 0; group < groups; ++group) {
            const double x = static_cast<double>(group) * 512; // two sections of two 128-point tiles
            for (int i = 0; i < 2; ++i) {
                GroundSection g;
                g.image = "dirt";
                g.repeatCount = 2;
                level.ground->push_back(g);
            }
            for (int i = 0; i < 25; ++i) {
                ObstacleLevelItem item;
                item.elementName = "rock";
                item.name = "rock " + std::to_string(group * 25 + i);
                Obstacle own;
                own.devices = std::vector{bench::defaultDeviceAt(x + i * 20.0, 40 + (i % 5) * 60.0)};
                item.properties = own;
                level.obstacles->push_back(item);
            }
            for (int i = 0; i < 5; ++i) {
                CharacterLevelItem item;
                item.elementName = "hero";
                item.name = "hero " + std::to_string(group * 5 + i);
                Character own;
                own.devices = std::vector{bench::defaultDeviceAt(x + i * 100.0, 0)};
                item.properties = own;
                level.characters->push_back(item);
            }
            CheckPointLocation flag;
            flag.elementName = "flag";
            flag.devices = std::vector{bench::defaultDeviceAt(x + 250, 0)};
            level.checkpoints->locations->push_back(flag);
            for (int i = 0; i < 13; ++i) {
                Coin c;
                c.elementName = "coin";
                c.devices = std::vector{bench::defaultDeviceAt(x + i * 38.0, 300)};
                level.coins->coins->push_back(c);
            }
            for (int i = 0; i < 2; ++i) {
                Artifact a;
                a.elementName = "gem";
                a.devices = std::vector{bench::defaultDeviceAt(x + 100 + i * 250.0, 200)};
                level.artifacts->artifacts->push_back(a);
                Shield s;
                s.elementName = "bubble";
                s.devices = std::vector{bench::defaultDeviceAt(x + 200 + i * 250.0, 250)};
                level.shields->shields->push_back(s);
            }
        }

        levelFile = bench::writeLevel(root + "Level.plist", level);

        workingSpacePath = root;
        workspaceObstacles = {rock};
        workspaceCharacters = {hero};
        workspaceObjects = objects;
        platform::SKResources::setRoot(root + "Assets/Images/Obstacles");
    }
};

// The level opened in a tab, its scene presented and run until its bodies rest.
struct OpenLevel {
    std::shared_ptr<projectTab> tab;
    sceneEditor* scene = nullptr;
    double clock = 100;
    size_t elements = 0;
    bool resting = false;

    OpenLevel() {
        static FallWorkspace workspace;
        platform::setPrintSink([](std::string_view) {});
        auto loaded = loadConfiguration(workspace.levelFile, configType::level);
        auto* config = std::get_if<SceneConfig>(&loaded);
        if (!config || !config->levels) return;
        tab = projectTab::make(platform::UUID(), "Level");
        tab->setLevelConfig(*config->levels);
        scene = tab->currentScene().get();
        scene->loadLevel(tab->levelConfig().front().id);
        for (const auto& layer : scene->layers())
            elements += layer->children().size();
        scene->present(nullptr, scene->size);
        // The characters land on the ground and come to rest.
        for (int frame = 0, still = 0; frame < 1200 && still < 2; ++frame) {
            tick();
            still = frame > 60 && scene->physicsWorld->bodiesMoving(*scene) == false ? still + 1 : 0;
        }
        resting = scene->physicsWorld->bodiesMoving(*scene) == false;
        platform::setPrintSink({});
    }
    void tick() {
        clock += 1.0 / 60;
        scene->tick(clock);
    }
};

OpenLevel& openLevel() {
    static OpenLevel level;
    return level;
}

// Arguments: 0, one character falls high above the level; 1, one falls far below the ground, towards an
// obstacle there; 2, every character (a tenth of the level's elements) falls high above the level.
void BM_EditorFrameBodiesFalling(benchmark::State& state) {
    OpenLevel& level = openLevel();
    if (!level.scene) {
        state.SkipWithError("the level could not be opened");
        return;
    }
    if (!level.resting) {
        state.SkipWithError("the level does not come to rest");
        return;
    }
    sceneEditor& scene = *level.scene;
    const int64_t kind = state.range(0);
    std::vector<std::shared_ptr<elementNode>> characters, fallers;
    std::shared_ptr<elementNode> floor;
    for (const auto& child : scene.characterNodes->children())
        if (auto node = std::dynamic_pointer_cast<elementNode>(child); node && node->physicsBody)
            characters.push_back(node);
    for (const auto& child : scene.obstacleNodes->children())
        if (auto node = std::dynamic_pointer_cast<elementNode>(child); node && node->physicsBody)
            floor = node;
    if (characters.empty() || !floor) {
        state.SkipWithError("no character or obstacle to fall onto");
        return;
    }
    if (kind == 2)
        fallers = characters;
    else
        fallers = {characters.back()};
    // Below the ground: an obstacle 200,000 points down, which the character falls towards for longer
    // than it is put back after.
    const platform::CGPoint floorPlaced = floor->position.get();
    if (kind == 1) floor->position = {fallers.front()->position.x, -200000};
    std::vector<platform::CGPoint> placed, tops;
    for (const auto& node : fallers) {
        placed.push_back(node->position.get());
        tops.push_back({node->position.x, kind == 1 ? -2000.0 : 100000.0});
    }
    const auto putUp = [&] {
        for (size_t i = 0; i < fallers.size(); ++i) {
            fallers[i]->position = tops[i];
            fallers[i]->physicsBody->setVelocity({0, 0});
        }
        level.tick(); // (the frame that takes the bodies in where they were put is not timed)
    };
    putUp();

    bench::Side checked, unchecked;
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 300 == 0) putUp();
        scene.checksFalls = true;
        checked.frame([&] { level.tick(); });
        scene.checksFalls = false;
        unchecked.frame([&] { level.tick(); });
    }
    scene.checksFalls = true;
    bench::report(state, checked, unchecked);
    std::vector<platform::SKPhysicsBody*> moved;
    scene.physicsWorld->movingBodies(scene, moved);
    state.counters["elements"] = static_cast<double>(level.elements);
    state.counters["moving"] = static_cast<double>(moved.size());
    size_t held = 0;
    for (const auto& node : fallers)
        held += scene.holdsFallen(*node);
    state.counters["held"] = static_cast<double>(held);

    // The level at rest again for the next run.
    floor->position = floorPlaced;
    for (size_t i = 0; i < fallers.size(); ++i) {
        fallers[i]->position = placed[i];
        fallers[i]->physicsBody->setVelocity({0, 0});
    }
    for (int i = 0, still = 0; i < 1200 && still < 2; ++i) {
        level.tick();
        still = scene.physicsWorld->bodiesMoving(scene) == false ? still + 1 : 0;
    }
}
BENCHMARK(BM_EditorFrameBodiesFalling)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
