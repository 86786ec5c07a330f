// Opening level files that ask the editor for much: a level of 10,000 elements with 500 pinned
// background pictures (its memory must not grow with the level's length times its pinned layers), a
// strip far to the left of its section, a ground section and a coin repeated very many times. Each
// benchmark opens its level file in a new tab, as the editor's Open does, once per iteration.
//
// Memory is the process's peak resident size, so run one benchmark per process to read it, e.g.
//   stagewright_open_bench --benchmark_filter=BM_OpenLongLevelWithPinnedPictures
// (or under /usr/bin/time -v).

#include "benchsupport.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "platform/foundation/output.h"
#include "platform/plist/coding.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <string>
#include <sys/resource.h>

using namespace stagewright;
using namespace trovalinth;

namespace {

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A workspace with a few pictures per kind, and its definitions.
struct Workspace {
    QTemporaryDir dir;
    std::string root;

    void image(sceneObjectType kind, const std::string& name, int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        bench::saveWorkspaceImage(root, kind, name, image);
    }

    Workspace() {
        bench::app();
        platform::setPrintSink([](std::string_view) {});
        root = dir.path().toStdString() + "/";
        for (int i = 0; i < 10; ++i)
            image(sceneObjectType::obstacles, "rock" + std::to_string(i), 64, 64,
                  QColor::fromHsv(i * 30, 200, 200));
        image(sceneObjectType::coin, "coin", 32, 32, Qt::yellow);
        image(sceneObjectType::ground, "dirt", 256, 128, QColor(120, 80, 40));
        image(sceneObjectType::ground, "lava_top", 64, 16, Qt::red);
        for (int i = 0; i < 5; ++i)
            image(sceneObjectType::background, "hills" + std::to_string(i), 400, 200,
                  QColor::fromHsv(i * 50, 90, 200));
        workingSpacePath = root;
        workspaceObstacles.clear();
        for (int i = 0; i < 10; ++i) {
            Obstacle o;
            o.elementName = "rock" + std::to_string(i);
            o.image = "rock" + std::to_string(i);
            workspaceObstacles.push_back(o);
        }
        GenericObject coin;
        coin.elementName = "coin";
        coin.sceneObjectType = "coin";
        coin.image = "coin";
        workspaceObjects = {coin};
    }

    std::string write(const std::string& name, const Level& level) {
        SceneConfig file;
        file.levels = std::vector{level};
        const auto bytes = platform::plist::encodeXML(file);
        const std::string path = root + name;
        QFile out(QString::fromStdString(path));
        out.open(QIODevice::WriteOnly);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

Level emptyLevel() {
    Level level;
    level.settings.size = "{874,402}";
    return level;
}

GroundSection solid(int64_t repeatCount) {
    GroundSection g;
    g.image = "dirt";
    g.repeatCount = repeatCount;
    return g;
}

// Opens the file in a new tab of a fresh editor model, once per iteration, and reports the nodes of
// the tab's scene and the process's peak resident size.
void open(benchmark::State& state, const std::string& file) {
    size_t nodes = 0, pinned = 0;
    for (auto _ : state) {
        SceneSettings settings;
        const OpenLevelResult opened = settings.openLevel(file);
        if (!opened.opened) {
            state.SkipWithError(opened.message.c_str());
            return;
        }
        const auto scene = settings.selectedProjectTab()->currentScene();
        nodes = 0;
        for (const auto& layer : scene->layers())
            nodes += layer->children().size();
        pinned = scene->pinnedBackgroundNodes->children().size();
        settings.selectedProjectTab()->clearSelection();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["pinnedNodes"] = static_cast<double>(pinned);
    state.counters["peakRSS_MB"] = peakResidentMB();
}

// 10,000 elements: 400 ground sections (a level about 100,000 points long), 500 pinned background
// pictures, 7,000 obstacles and 2,100 coins.
void BM_OpenLongLevelWithPinnedPictures(benchmark::State& state) {
    Level level = emptyLevel();
    level.ground.emplace();
    for (int i = 0; i < 400; ++i)
        level.ground->push_back(solid(1));
    level.background.emplace();
    level.background->backgrounds.emplace();
    for (int i = 0; i < 500; ++i) {
        BackgroundImage b;
        b.image = "hills" + std::to_string(i % 5);
        b.pinned = true;
        b.zPosition = i;
        level.background->backgrounds->push_back(b);
    }
    level.obstacles.emplace();
    for (int i = 0; i < 7000; ++i) {
        ObstacleLevelItem item;
        item.elementName = "rock" + std::to_string(i % 10);
        item.name = "rock " + std::to_string(i);
        Obstacle own;
        own.devices = std::vector{bench::defaultDeviceAt(i * 14.0, (i % 7) * 30.0)};
        item.properties = own;
        level.obstacles->push_back(item);
    }
    level.coins.emplace();
    level.coins->coins.emplace();
    for (int i = 0; i < 2100; ++i) {
        Coin c;
        c.elementName = "coin";
        c.repeatCount = i % 4;
        c.devices = std::vector{bench::defaultDeviceAt(i * 45.0, 60)};
        level.coins->coins->push_back(c);
    }
    open(state, workspace().write("Long.plist", level));
}
BENCHMARK(BM_OpenLongLevelWithPinnedPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

// A lava strip 100 long whose offset.x is -arg: it asks for (100 + 2 x arg) / 64 copies of its picture.
void BM_OpenStripFarLeft(benchmark::State& state) {
    Level level = emptyLevel();
    GroundSection strip;
    strip.groundType = "Lava";
    strip.distance = "{100,0}";
    DeviceProperties far = bench::defaultDeviceAt(0, 0);
    far.offset = "{-" + std::to_string(state.range(0)) + ",0}";
    strip.devices = std::vector{far};
    level.ground = std::vector{solid(1), strip, solid(1)};
    open(state, workspace().write("Strip.plist", level));
}
BENCHMARK(BM_OpenStripFarLeft)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(16000)->Arg(1000000);

// A ground section repeated arg times.
void BM_OpenGroundRepeat(benchmark::State& state) {
    Level level = emptyLevel();
    level.ground = std::vector{solid(state.range(0)), solid(1)};
    open(state, workspace().write("Ground.plist", level));
}
BENCHMARK(BM_OpenGroundRepeat)->Unit(benchmark::kMillisecond)->Arg(100)->Arg(1000)->Arg(100000000);

// A coin repeated arg times.
void BM_OpenCoinRepeat(benchmark::State& state) {
    Level level = emptyLevel();
    level.coins.emplace();
    Coin c;
    c.elementName = "coin";
    c.repeatCount = state.range(0);
    c.devices = std::vector{bench::defaultDeviceAt(100, 60)};
    level.coins->coins = std::vector{c};
    open(state, workspace().write("Coin.plist", level));
}
BENCHMARK(BM_OpenCoinRepeat)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(1000000000);

} // namespace

int main(int argc, char** argv) {
    bench::app();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
