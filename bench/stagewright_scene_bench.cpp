// Loading a level of 500 elements (ground sections, backgrounds, obstacles, characters, checkpoints,
// coins, artifacts, shields) into the editor scene, against the engine's own decode of the same file
// plus building its obstacle nodes with the engine's builder; and saving it from the editor (the scene
// written back into the level, the file written atomically). The workspace (images and lists) is
// generated in a temporary folder.

#include "benchsupport.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "Trovalinth/Loaders/configloader.h"
#include "platform/foundation/output.h"
#include "platform/plist/coding.h"
#include "platform/scene/texture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace stagewright;
using namespace trovalinth;
using platform::CGSize;

namespace {

// A small workspace: a few element pictures with transparent margins, per kind.
struct Workspace {
    // QTemporaryDir removes its folder when it is destroyed; because Workspace lives in a
    // function-local static, the folder stays until the program exits.
    QTemporaryDir dir;
    // The folder path with a trailing slash, so file names can be appended directly, as in root +
    // "Level.plist".
    std::string root;
    std::string levelFile;
    Level level;
    // The ten obstacle records, kept here as well so the engine benchmark can match each level
    // item to its record by elementName.
    std::vector<Obstacle> obstacles;

    // Draws a rounded rectangle inset by 10% on each side onto a transparent canvas, so every
    // picture has a transparent margin. For 96 x 96 the rectangle is 76.8 x 76.8 at (9.6, 9.6)
    // with corner radii of 19.2.
    void image(sceneObjectType kind, const std::string& name, int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8), w * 0.2, h * 0.2);
        // Painting is ended before the image is handed on, so the saved picture holds the finished
        // drawing.
        p.end();
        bench::saveWorkspaceImage(root, kind, name, image);
    }

    Workspace() {
        // bench::app() is called before any image is painted.
        bench::app();
        root = dir.path().toStdString() + "/";
        // The hues step by 30 degrees (0, 30, … 270), so each of the ten rocks gets its own
        // colour.
        for (int i = 0; i < 10; ++i)
            image(sceneObjectType::obstacles, "rock" + std::to_string(i), 96, 96,
                  QColor::fromHsv(i * 30, 200, 200));
        for (int i = 0; i < 5; ++i)
            image(sceneObjectType::character, "hero" + std::to_string(i), 96, 128,
                  QColor::fromHsv(i * 60, 255, 220));
        image(sceneObjectType::coin, "coin", 48, 48, Qt::yellow);
        image(sceneObjectType::checkpoint, "flag", 64, 128, Qt::red);
        image(sceneObjectType::artifact, "gem", 48, 48, Qt::cyan);
        image(sceneObjectType::shield, "bubble", 64, 64, Qt::blue);
        image(sceneObjectType::ground, "dirt", 256, 128, QColor(120, 80, 40));
        image(sceneObjectType::background, "sky", 400, 200, QColor(140, 190, 250));
        image(sceneObjectType::background, "hills", 400, 200, QColor(90, 160, 90));

        for (int i = 0; i < 10; ++i) {
            Obstacle o;
            o.elementName = "rock" + std::to_string(i);
            o.image = "rock" + std::to_string(i);
            // Rocks with an even index use gravity: rock0, rock2, rock4, rock6 and rock8.
            o.useGravity = i % 2 == 0;
            obstacles.push_back(o);
        }
        std::vector<Character> characters;
        for (int i = 0; i < 5; ++i) {
            Character c;
            c.elementName = "hero" + std::to_string(i);
            c.sceneObjectType = "character";
            c.image = "hero" + std::to_string(i);
            characters.push_back(c);
        }
        std::vector<GenericObject> objects;
        // Each pair gives a picture name and its kind string. The name serves as both elementName
        // and image, so "flag" is the checkpoint picture.
        for (auto [name, kind] : {std::pair{"coin", "coin"}, std::pair{"flag", "checkpoint"},
                                  std::pair{"gem", "artifact"}, std::pair{"bubble", "shield"}}) {
            GenericObject g;
            g.elementName = name;
            g.sceneObjectType = kind;
            g.image = name;
            objects.push_back(g);
        }

        // 20 ground sections + 3 backgrounds + 250 obstacles + 50 characters + 10 checkpoints + 130 coins
        // + 20 artifacts + 17 shields = 500 elements.
        level.settings.size = "{874,402}";
        // Each optional list is engaged with emplace before anything is pushed into it. Pushing
        // through -> on an empty optional would be undefined.
        level.ground.emplace();
        for (int i = 0; i < 20; ++i) {
            GroundSection g;
            g.image = "dirt";
            g.repeatCount = 2;
            level.ground->push_back(g);
        }
        level.background.emplace();
        for (auto [name, pinned] :
             {std::pair{"sky", false}, std::pair{"hills", true}, std::pair{"sky", false}}) {
            BackgroundImage b;
            b.image = name;
            b.pinned = pinned;
            level.background->backgrounds->push_back(b);
        }
        level.obstacles.emplace();
        for (int i = 0; i < 250; ++i) {
            ObstacleLevelItem item;
            // i % 10 cycles through the ten rock records, so each one is used 25 times. Item names
            // stay unique, from "rock 0" to "rock 249".
            item.elementName = "rock" + std::to_string(i % 10);
            item.name = "rock " + std::to_string(i);
            item.zPosition = 5;
            Obstacle own;
            // Position x = i * 20 and y = (i % 7) * 30; for example, i = 10 gives (200, 90).
            own.devices = std::vector{bench::defaultDeviceAt(i * 20.0, (i % 7) * 30.0)};
            item.properties = own;
            level.obstacles->push_back(item);
        }
        level.characters.emplace();
        for (int i = 0; i < 50; ++i) {
            CharacterLevelItem item;
            item.elementName = "hero" + std::to_string(i % 5);
            item.name = "hero " + std::to_string(i);
            Character own;
            own.devices = std::vector{bench::defaultDeviceAt(i * 90.0, 0)};
            item.properties = own;
            level.characters->push_back(item);
        }
        level.checkpoints.emplace();
        level.checkpoints->locations.emplace();
        for (int i = 0; i < 10; ++i) {
            CheckPointLocation c;
            c.elementName = "flag";
            c.devices = std::vector{bench::defaultDeviceAt(i * 500.0, 0)};
            level.checkpoints->locations->push_back(c);
        }
        level.coins.emplace();
        level.coins->repeatDistance = "{4,0}";
        level.coins->coins.emplace();
        for (int i = 0; i < 130; ++i) {
            Coin c;
            c.elementName = "coin";
            // Repeat counts cycle through 0, 1, 2, 3 across the 130 coins.
            c.repeatCount = i % 4;
            c.devices = std::vector{bench::defaultDeviceAt(i * 40.0, (i % 3) * 50.0)};
            level.coins->coins->push_back(c);
        }
        level.artifacts.emplace();
        level.artifacts->artifacts.emplace();
        for (int i = 0; i < 20; ++i) {
            Artifact a;
            a.elementName = "gem";
            a.devices = std::vector{bench::defaultDeviceAt(i * 250.0, 100)};
            level.artifacts->artifacts->push_back(a);
        }
        level.shields.emplace();
        level.shields->shields.emplace();
        for (int i = 0; i < 17; ++i) {
            Shield s;
            s.elementName = "bubble";
            s.devices = std::vector{bench::defaultDeviceAt(i * 300.0, 150)};
            level.shields->shields->push_back(s);
        }

        // The path returned by writeLevel is what every benchmark decodes.
        levelFile = bench::writeLevel(root + "Level.plist", level);

        // The workspace is published only after the level file exists. The texture root is set to
        // the obstacle image folder under root.
        workingSpacePath = root;
        workspaceObstacles = obstacles;
        workspaceCharacters = characters;
        workspaceObjects = objects;
        platform::SKResources::setRoot(root + "Assets/Images/Obstacles");
    }
};

// The workspace is built once, on the first call, and shared by all benchmarks. Each benchmark
// calls this before its timed loop, so generating the images and the file is never timed.
Workspace& workspace() {
    static Workspace w;
    return w;
}

// Returns the SceneConfig when loading produced one, and a default-constructed SceneConfig
// otherwise.
SceneConfig decodeLevelFile(const std::string& path) {
    auto loaded = loadConfiguration(path, configType::level);
    if (auto* config = std::get_if<SceneConfig>(&loaded)) return *config;
    return {};
}

// The editor: the file decoded into a new tab, the level loaded into the tab's scene.
void editorSceneLoad(benchmark::State& state, bool coldImages) {
    auto& ws = workspace();
    platform::setPrintSink([](std::string_view) {});
    size_t nodes = 0;
    for (auto _ : state) {
        // Emptied inside the loop, so each timed load starts with no cached images.
        if (coldImages) sceneImageCache::forgetImages();
        auto tab = projectTab::make(platform::UUID(), "Level");
        tab->setLevelConfig(*decodeLevelFile(ws.levelFile).levels);
        auto scene = tab->currentScene();
        scene->loadLevel(tab->levelConfig().front().id);
        // Reset every iteration, so the counter reports the nodes of one load rather than a
        // running sum.
        nodes = 0;
        for (const auto& layer : scene->layers())
            nodes += layer->children().size();
        tab->clearSelection();
    }
    platform::setPrintSink({});
    state.counters["nodes"] = static_cast<double>(nodes);
}
// Images the scene read before (their files unchanged) are not read again: the usual case of a level
// opened in a workspace the editor has shown before.
void BM_EditorSceneLoad(benchmark::State& state) {
    editorSceneLoad(state, false);
}
BENCHMARK(BM_EditorSceneLoad)->Unit(benchmark::kMillisecond);
// Every image read and decoded again: the first level shown after the editor starts.
void BM_EditorSceneLoadColdImages(benchmark::State& state) {
    editorSceneLoad(state, true);
}
BENCHMARK(BM_EditorSceneLoadColdImages)->Unit(benchmark::kMillisecond);

// The editor's save of that level: the loaded scene written back into its tab's level, then the tab's
// levels written to the file atomically (a temporary file renamed over it).
void BM_EditorWriteBackAndSave(benchmark::State& state) {
    auto& ws = workspace();
    platform::setPrintSink([](std::string_view) {});
    auto tab = projectTab::make(platform::UUID(), "Level");
    tab->setLevelConfig(*decodeLevelFile(ws.levelFile).levels);
    auto scene = tab->currentScene();
    const auto id = tab->levelConfig().front().id;
    scene->loadLevel(id);
    const std::string saved = ws.root + "Saved.plist";
    size_t bytes = 0;
    for (auto _ : state) {
        // Each iteration writes the same loaded scene back into the level with this id, so every
        // save writes the same content.
        scene->saveToLevel(id);
        const SaveResult result = writeLevelFile(tab->levelConfig(), saved);
        if (!result.saved) state.SkipWithError("the level file was not written");
        // The file size is read after each save; the counter reports the last one.
        bytes = static_cast<size_t>(QFile(QString::fromStdString(saved)).size());
    }
    tab->clearSelection();
    platform::setPrintSink({});
    state.counters["fileBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EditorWriteBackAndSave)->Unit(benchmark::kMillisecond);

// The engine: the same file decoded and its obstacles built with the engine's obstacle builder.
void BM_EngineDecodeAndObstacles(benchmark::State& state) {
    auto& ws = workspace();
    platform::setPrintSink([](std::string_view) {});
    size_t nodes = 0;
    for (auto _ : state) {
        const SceneConfig config = decodeLevelFile(ws.levelFile);
        const Level& level = config.levels->front();
        auto scene = std::make_shared<AppSharedSceneBase>(CGSize{874, 402});
        auto layer = platform::SKNode::node();
        scene->addChild(layer);
        // For each of the 250 obstacle items, the ten records are searched in order and a node is
        // built for the first record with a matching elementName. An item with no match gets no
        // node.
        for (const auto& item : *level.obstacles)
            for (const auto& record : ws.obstacles)
                if (record.elementName == item.elementName) {
                    layer->addChild(CreateObstacleHelper(record, *layer, scene));
                    break;
                }
        nodes = layer->children().size();
        // The layer and its nodes are detached before the scene goes out of scope at the end of
        // the iteration.
        scene->removeAllChildren();
    }
    platform::setPrintSink({});
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_EngineDecodeAndObstacles)->Unit(benchmark::kMillisecond);

} // namespace
