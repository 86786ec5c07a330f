// Opening level files that ask the editor for much: a level of 10,000 elements with 500 pinned
// background pictures (its memory must not grow with the level's length times its pinned layers), a
// strip far to the left of its section, a ground section and a coin repeated very many times, and the
// sample workspace's level with tens of thousands of coins, each of which the open tells the user about
// (or not). Each benchmark opens its level file in a new tab, as the editor's Open does, once per
// iteration.
//
// Memory is the process's peak resident size, so run one benchmark per process to read it, e.g.
//   stagewright_open_bench --benchmark_filter=BM_OpenLongLevelWithPinnedPictures
// (or under /usr/bin/time -v).

#include "benchsupport.h"

#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth/Loaders/configloader.h"
#include "platform/foundation/output.h"
#include "platform/plist/coding.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

using namespace stagewright;
using namespace trovalinth;

namespace {

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

using bench::writeLevel;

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

    std::string write(const std::string& name, const Level& level) { return writeLevel(root + name, level); }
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
// the tab's scene, the sentences the open told, the page faults of the last open (the editor model let
// go of too) and the process's peak resident size.
void open(benchmark::State& state, const std::string& file) {
    size_t nodes = 0, pinned = 0, notices = 0;
    long faults = 0;
    for (auto _ : state) {
        const long faultsBefore = bench::minorFaults();
        {
            SceneSettings settings;
            const OpenLevelResult opened = settings.openLevel(file);
            if (!opened.opened) {
                state.SkipWithError(opened.message.c_str());
                return;
            }
            notices = opened.notices.size();
            const auto scene = settings.selectedProjectTab()->currentScene();
            nodes = 0;
            for (const auto& layer : scene->layers())
                nodes += layer->children().size();
            pinned = scene->pinnedBackgroundNodes->children().size();
            settings.selectedProjectTab()->clearSelection();
        }
        faults = bench::minorFaults() - faultsBefore;
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["pinnedNodes"] = static_cast<double>(pinned);
    state.counters["notices"] = static_cast<double>(notices);
    state.counters["faults"] = static_cast<double>(faults);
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

// The sample workspace copied into a temporary folder, and its level.
struct Sample {
    QTemporaryDir dir;
    std::string root;
    Level level;

    Sample() {
        root = dir.path().toStdString() + "/Sample/";
        if (!copySampleWorkspace(root).ok()) return;
        auto loaded = loadConfiguration(root + std::string(sampleLevelPath), configType::level);
        if (auto* config = std::get_if<SceneConfig>(&loaded);
            config && config->levels && !config->levels->empty())
            level = config->levels->front();
    }
    bool ok() const { return level.coins && level.coins->coins && !level.coins->coins->empty(); }
};

// The open workspace's state, put back as it was when it goes: the other benchmarks here set it once.
struct KeptWorkspaceState {
    std::string path = workingSpacePath;
    std::vector<GenericObject> objects = workspaceObjects;
    std::vector<Character> characters = workspaceCharacters;
    std::vector<Obstacle> obstacles = workspaceObstacles;
    std::vector<GenericObject> library = workspaceLibraryObjects;
    appConfig config = currentAppConfig;
    ~KeptWorkspaceState() {
        workingSpacePath = std::move(path);
        workspaceObjects = std::move(objects);
        workspaceCharacters = std::move(characters);
        workspaceObstacles = std::move(obstacles);
        workspaceLibraryObjects = std::move(library);
        currentAppConfig = std::move(config);
    }
};

// While it lives, the sample workspace is open (with user defaults of its own), and its level has been
// opened once, so that what the first open of a process does once is not counted against the first
// benchmark.
struct SampleOpen {
    const KeptWorkspaceState kept;
    const TemporaryUserDefaults defaults;
    bool ok = false;

    explicit SampleOpen(const Sample& sample) {
        platform::setPrintSink([](std::string_view) {});
        if (!sample.ok()) return;
        SceneSettings settings;
        ok = settings.openWorkspace(sample.root) &&
             SceneSettings().openLevel(sample.root + std::string(sampleLevelPath)).opened;
    }
};

// One open per run, three runs, told by their median and their least: on a busy machine the least is
// the steadier figure to compare two benchmarks by.
void repeatedOpens(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& runs) {
        return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
    });
}

Sample& sample() {
    static Sample s;
    return s;
}

// The sample workspace's level with its coins replaced by range(0) coins along it, each a copy of its
// first coin, opened in the sample workspace. With range(1) 0 the coins' repeat count is 1 and the open
// has nothing to tell; with 1 it is 1e9, beyond what the editor shows, and the open tells one sentence
// for each coin. Both build the same nodes (a coin beyond the limit is shown once): the notices must
// cost little next to the rest of the open (less than half as much again).
void BM_OpenSampleCoins(benchmark::State& state) {
    const SampleOpen opened(sample());
    if (!opened.ok) {
        state.SkipWithError("the sample workspace could not be made or opened");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    const bool notices = state.range(1) != 0;
    Level level = sample().level;
    const Coin first = level.coins->coins->front();
    std::vector<Coin> coins;
    coins.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Coin c = first;
        c.repeatCount = notices ? 1000000000 : 1;
        c.devices = std::vector{
            bench::defaultDeviceAt(static_cast<double>(i) * 40.0, static_cast<double>(i % 5) * 40.0)};
        coins.push_back(std::move(c));
    }
    level.coins->coins = std::move(coins);
    state.SetLabel(notices ? "repeat count 1e9" : "repeat count 1");
    open(state, writeLevel(sample().root + "Levels/Coins" + std::to_string(count) +
                               (notices ? "_beyond" : "_once") + ".plist",
                           level));
}
BENCHMARK(BM_OpenSampleCoins)
    ->Apply(repeatedOpens)
    ->ArgNames({"coins", "notices"})
    ->ArgsProduct({{20000, 80000}, {0, 1}});

// The same with the sample level's obstacles replaced by range(0) copies of its first one along it:
// with range(1) 0 the workspace defines them; with 1 it defines none of their name (as when a level is
// opened in another workspace), and the open tells one sentence for each.
void BM_OpenSampleObstacles(benchmark::State& state) {
    const SampleOpen opened(sample());
    if (!opened.ok) {
        state.SkipWithError("the sample workspace could not be made or opened");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    const bool notices = state.range(1) != 0;
    Level level = sample().level;
    if (!level.obstacles || level.obstacles->empty()) {
        state.SkipWithError("the sample level has no obstacles");
        return;
    }
    const ObstacleLevelItem first = level.obstacles->front();
    std::vector<ObstacleLevelItem> obstacles;
    obstacles.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        ObstacleLevelItem item = first;
        if (notices) item.elementName = "Missing " + first.elementName;
        Obstacle own;
        own.devices = std::vector{
            bench::defaultDeviceAt(static_cast<double>(i) * 80.0, static_cast<double>(i % 5) * 60.0)};
        item.properties = own;
        obstacles.push_back(std::move(item));
    }
    level.obstacles = std::move(obstacles);
    state.SetLabel(notices ? "definitions missing" : "definitions present");
    open(state, writeLevel(sample().root + "Levels/Obstacles" + std::to_string(count) +
                               (notices ? "_missing" : "_defined") + ".plist",
                           level));
}
BENCHMARK(BM_OpenSampleObstacles)
    ->Apply(repeatedOpens)
    ->ArgNames({"obstacles", "notices"})
    ->ArgsProduct({{20000, 80000}, {0, 1}});

} // namespace

int main(int argc, char** argv) {
    bench::app();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
