// The editor at scale: levels of 500, 5,000 and 50,000 elements generated in the sample workspace's
// shape (its level's ground, obstacles, characters, checkpoints, coins, artifacts and shields repeated
// along the level behind its three backgrounds), each edited in the application's main window shown
// offscreen with the inspector and the floating panel. One session per size measures, in order:
//   open_ms       the level file opened into a new tab, the window caught up (the pass and the events)
//                 and the tab's first frame run (when its timer has not run it yet) and painted;
//   load_ms       the part of it the open call itself takes: the file decoded and the tab's scene built
//                 (the work the engine's decode and build below does, and the recent-documents record);
//   open_faults   the page faults of that open (on many machines a fresh page costs far more than the
//                 work done in it), and open_cpu_ms its processor time (less swayed by a busy machine);
//   settle_ms     then frames run until the level is at rest: the bodies of a large level enter the
//                 physics world over its first frames, then its characters land (two frames without a
//                 body moving); settle_frame_ms is the longest of those frames;
//   frame_ms      one painted frame (the view's frame step, then the view repainted in its window);
//   window_ms     the whole window rendered into an image, every widget (as a screenshot takes it);
//   scroll_ms     the scene scrolled to an element and the frame that shows it painted;
//   select_ms     then a click on that element, its inspector filled, and the frame that shows it (an
//                 obstacle and an artifact near the level's middle in turn: the same kinds at each size);
//   drag_ms       one step of a drag of the selected element's resize handle, and the frame that shows it;
//   save_ms       the scene written back into its level and the file written;
//   close_ms      the tab closed and its scene let go;
//   KB/element    memory the open level holds, per element (resident memory after open less before);
//   peak_MB       the process's peak resident memory so far (run one size alone to read its own).
// BM_EngineDecodeAndBuild reads the same files as a game would: the level decoded, its obstacles and
// characters built with the engine's builders (what open_ms is held against); with the first frame,
// their physics world built as well.
// Each figure is a median of several runs where a run is cheap; the sizes run from small to large, and
// the larger ones also report each figure divided by the 500-element one ("x500" counters).
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Helpers/CreateCharacterHelper.h"
#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "Trovalinth/Loaders/configloader.h"
#include "platform/foundation/output.h"
#include "platform/plist/coding.h"
#include "platform/scene/physics.h"
#include "platform/scene/sprite.h"
#include "platform/scene/view/skview.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace stagewright;
using platform::CGPoint;

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's use so far: its page faults and its processor time.
rusage usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u;
}
double cpuMs(const rusage& u) {
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double residentMB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Moves every device position of the records by dx.
void shift(std::optional<std::vector<trovalinth::DeviceProperties>>& devices, double dx) {
    if (!devices) return;
    for (auto& device : *devices)
        if (device.position) {
            const CGPoint p = trovalinth::toCGPoint(*device.position);
            device.position = trovalinth::pointText(p.x + dx, p.y);
        }
}

// The sample level with its elements repeated along the level until it holds `count` elements (its
// three backgrounds included), with identifiers of their own. The ground's sections follow one another,
// so each copy of them begins where the one before ends: each copy of the other elements moves on by the
// sample ground's length (`width`), so that it stands on its own copy of the ground as the sample's
// elements stand on the sample's (none over a pit or past the ground's end).
trovalinth::Level scaledLevel(const trovalinth::Level& sample, size_t count, double width) {
    trovalinth::Level level = sample;
    level.ground.emplace();
    level.obstacles.emplace();
    level.characters.emplace();
    level.checkpoints->locations.emplace();
    level.coins->coins.emplace();
    level.artifacts->artifacts.emplace();
    level.shields->shields.emplace();
    size_t total =
        level.background && level.background->backgrounds ? level.background->backgrounds->size() : 0;
    for (int copy = 0; total < count; ++copy) {
        const double dx = copy * width;
        // Copies of the sample's records into the level's list, moved along, while elements are wanted.
        const auto append = [&](const auto& from, auto& into, auto&& renew) {
            for (auto record : from) {
                if (total == count) return;
                ++total;
                renew(record);
                into.push_back(std::move(record));
            }
        };
        const auto placed = [&](auto& record) { shift(record.devices, dx); };
        const auto placedItem = [&](auto& item) {
            if (!item.properties) return;
            item.properties->id = UUID();
            shift(item.properties->devices, dx);
        };
        append(*sample.ground, *level.ground, [](auto& ground) { ground.id = UUID(); });
        append(*sample.obstacles, *level.obstacles, placedItem);
        append(*sample.characters, *level.characters, placedItem);
        append(*sample.checkpoints->locations, *level.checkpoints->locations, placed);
        append(*sample.coins->coins, *level.coins->coins, placed);
        append(*sample.artifacts->artifacts, *level.artifacts->artifacts, placed);
        append(*sample.shields->shields, *level.shields->shields, placed);
    }
    return level;
}

void settle() {
    UpdatePass::shared().flush();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// How far the sample level's ground reaches in the editor, from the scene's left edge where it begins
// (points); 0 when the level does not open.
double sampleGroundLength(const std::string& root) {
    platform::setPrintSink([](std::string_view) {});
    TemporaryUserDefaults defaults;
    firstTimeViewDisplayed = true;
    double length = 0;
    {
        StagewrightApp app;
        SceneSettings& settings = app.settings();
        settings.openWorkspace(root);
        if (settings.openLevel(root + std::string(sampleLevelPath)).opened) {
            settle();
            const projectTabPtr tab = settings.selectedProjectTab();
            const sceneEditor& scene = *tab->currentScene();
            const double start = -scene.frame().width() / 2;
            for (const auto& section : scene.groundNodes->children())
                length = std::max(length, section->frame().maxX() - start);
            tab->setIsProjectDirty(false);
            settings.closeProjectTab(tab->id());
        }
    }
    settle();
    platform::setPrintSink({});
    return length;
}

// The sample workspace in a temporary folder, with one generated level file per size.
struct SampleWorkspace {
    QTemporaryDir dir;
    std::string root;
    trovalinth::Level sample;
    double groundLength = 0;

    SampleWorkspace() {
        root = dir.path().toStdString() + "/Sample/";
        if (!prepareSampleWorkspace(root)) return;
        auto loaded =
            trovalinth::loadConfiguration(root + std::string(sampleLevelPath), trovalinth::configType::level);
        if (auto* config = std::get_if<trovalinth::SceneConfig>(&loaded); config && config->levels)
            sample = config->levels->front();
        groundLength = sampleGroundLength(root);
    }
    bool ok() const { return sample.ground.has_value() && groundLength > 0; }

    std::string levelFile(size_t count) {
        const std::string path = root + "Levels/Scaled" + std::to_string(count) + ".plist";
        if (QFile::exists(QString::fromStdString(path))) return path;
        trovalinth::SceneConfig file;
        file.levels = std::vector{scaledLevel(sample, count, groundLength)};
        const auto bytes = platform::plist::encodeXML(file);
        QFile out(QString::fromStdString(path));
        out.open(QIODevice::WriteOnly);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
};

// The one sample workspace every benchmark here uses, so each level size is generated once; none (and the
// benchmark skipped with the reason) when it could not be made.
SampleWorkspace* sampleWorkspace(benchmark::State& state) {
    static SampleWorkspace workspace;
    if (workspace.ok()) return &workspace;
    state.SkipWithError("the sample workspace could not be made");
    return nullptr;
}

// The element of a layer nearest the middle of its elements that a click at its centre selects directly
// (it is the only element there but backgrounds), with its resize handle. Every size clicks elements of
// the same kinds, whose inspectors are the same, so that the figures differ by the level's size alone.
std::shared_ptr<elementNode> clickableElement(const platform::SKNodePtr& layer) {
    std::vector<std::shared_ptr<elementNode>> candidates;
    for (const auto& child : layer->children())
        if (auto node = std::dynamic_pointer_cast<elementNode>(child))
            if (node->childNode("nodeSizer") && !node->repeatedNode) candidates.push_back(node);
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a->position.x < b->position.x; });
    for (size_t i = candidates.size() / 2; i < candidates.size(); ++i) {
        const auto& node = candidates[i];
        size_t elements = 0;
        for (const auto& hit : node->parent()->nodes(node->position))
            if (auto e = std::dynamic_pointer_cast<elementNode>(hit))
                if (e->property_sceneObjectType != trovalinth::sceneObjectType::background) ++elements;
        if (elements == 1) return node;
    }
    return nullptr;
}

// Scrolls the scene so the node stands in the middle of the view; gives the view point of a point in
// the node's coordinates.
QPoint viewPoint(sceneEditor& scene, const elementNode& node, CGPoint local) {
    const CGPoint inScene = node.convertTo(local, scene);
    const CGPoint inView = scene.convertPointToView(inScene);
    return {static_cast<int>(std::lround(inView.x)), static_cast<int>(std::lround(inView.y))};
}

void mouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

std::map<std::string, double>& figuresAt500() {
    static std::map<std::string, double> figures;
    return figures;
}

void BM_EditorAtScale(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    SampleWorkspace* shared = sampleWorkspace(state);
    if (!shared) return;
    SampleWorkspace& workspace = *shared;
    const std::string file = workspace.levelFile(count);
    platform::setPrintSink([](std::string_view) {});
    TemporaryUserDefaults defaults;
    firstTimeViewDisplayed = true;
    std::map<std::string, double> figures;
    {
        StagewrightApp app;
        SceneSettings& settings = app.settings();
        settings.openWorkspace(workspace.root);
        app.show();
        app.mainWindow()->resize(1300, 700);
        settle();
        auto* main = app.mainWindow()->findChild<MainMenu_Mac*>();
        QImage frame(app.mainWindow()->size(), QImage::Format_ARGB32_Premultiplied);

        std::vector<double> opens, loads, openFaults, openCpu, settles, settleFrames, frames, windows,
            scrolls, selects, drags, saves, closes, perElement;
        for (auto _ : state) {
            const double before = residentMB();
            const rusage used = usage();
            double start = nowMs();
            const OpenLevelResult opened = settings.openLevel(file);
            loads.push_back(nowMs() - start);
            settle();
            // The first frame builds the tab's physics world: whether its timer ran it in the events
            // above depends on how long the open took, so it is run here when it did not.
            if (const projectTabPtr tab = settings.selectedProjectTab(); opened.opened && tab)
                if (platform::SKView* view = main->workspaceArea()->sceneView(tab->id())) {
                    if (view->framesRun() == 0) view->stepFrame();
                    view->repaint();
                }
            opens.push_back(nowMs() - start);
            const rusage usedAfter = usage();
            openFaults.push_back(static_cast<double>(usedAfter.ru_minflt - used.ru_minflt));
            openCpu.push_back(cpuMs(usedAfter) - cpuMs(used));
            if (!opened.opened) {
                state.SkipWithError("the level did not open");
                break;
            }
            perElement.push_back((residentMB() - before) * 1024.0 / static_cast<double>(count));
            const projectTabPtr tab = settings.selectedProjectTab();
            sceneEditor& scene = *tab->currentScene();
            platform::SKView* view = main->workspaceArea()->sceneView(tab->id());

            // The level settles: its characters come to rest on the ground, frame by frame as the view's
            // timer runs them. How long that takes and its longest frame are told apart; the frames,
            // clicks and drags below are timed on the level at rest.
            if (view) {
                start = nowMs();
                double longest = 0;
                // (The open's frame simulated no time: nothing moves before the next. A large level's
                // bodies enter the simulation over its first frames. A step that lands bodies on the
                // ground can leave them still for that step alone: at rest is two frames still.)
                for (int i = 0, still = 0; i < 2000 && still < 2; ++i) {
                    const double frameStart = nowMs();
                    view->stepFrame();
                    view->repaint();
                    longest = std::max(longest, nowMs() - frameStart);
                    still = scene.physicsWorld->bodiesMoving(scene).value_or(true) ? 0 : still + 1;
                }
                settles.push_back(nowMs() - start);
                settleFrames.push_back(longest);
            }

            // An obstacle and an artifact near the middle of the level, in view in turn.
            const auto first = clickableElement(scene.obstacleNodes),
                       second = clickableElement(scene.artifactNodes);
            if (!view || !first || !second) {
                state.SkipWithError("no element to click");
                break;
            }
            const auto scrollTo = [&](const elementNode& node) {
                scene.setScenePosition(publishedElementList::scenePosition, CGPoint{node.position.x, 0});
                settle();
            };
            // A frame as the window paints it: the view's frame step, then the view repainted through the
            // window's backing store (with whatever overlaps it), as its frame timer and update() do.
            const auto paint = [&] {
                view->stepFrame();
                view->repaint();
            };

            scrollTo(*first);
            paint();
            for (int i = 0; i < 10; ++i) {
                start = nowMs();
                paint();
                frames.push_back(nowMs() - start);
            }
            for (int i = 0; i < 3; ++i) {
                start = nowMs();
                QPainter painter(&frame);
                app.mainWindow()->render(&painter);
                windows.push_back(nowMs() - start);
            }

            for (int i = 0; i < 6; ++i) {
                const auto& node = i % 2 == 0 ? first : second;
                // The element is clicked once the view shows it: the scroll and the frame that draws it
                // are timed apart.
                start = nowMs();
                scrollTo(*node);
                paint();
                scrolls.push_back(nowMs() - start);
                const QPoint at = viewPoint(scene, *node, {0, 0});
                start = nowMs();
                mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
                mouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
                settle();
                paint();
                selects.push_back(nowMs() - start);
                if (tab->selectedObject().name != node->name)
                    state.SkipWithError("the click selected nothing");
            }

            // The resize handle of the selected element, dragged up one point a step.
            const auto& dragged = second;
            const auto handle = dragged->childNode("nodeSizer");
            QPoint at = viewPoint(scene, *dragged, handle->position);
            mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
            for (int i = 0; i < 20; ++i) {
                at.ry() -= 1;
                start = nowMs();
                mouse(view, QEvent::MouseMove, at, Qt::LeftButton);
                settle();
                paint();
                drags.push_back(nowMs() - start);
            }
            mouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
            settle();

            const auto id = tab->levelConfig().front().id;
            const std::string saved = workspace.root + "Levels/Saved.plist";
            for (int i = 0; i < 3; ++i) {
                start = nowMs();
                scene.saveToLevel(id);
                if (!writeLevelFile(tab->levelConfig(), saved).saved) state.SkipWithError("not saved");
                saves.push_back(nowMs() - start);
            }

            tab->setIsProjectDirty(false);
            start = nowMs();
            settings.closeProjectTab(tab->id());
            settle();
            closes.push_back(nowMs() - start);
            state.SetIterationTime(opens.back() / 1000.0);
        }
        figures = {
            {"open_ms", median(opens)},          {"load_ms", median(loads)},
            {"open_faults", median(openFaults)}, {"open_cpu_ms", median(openCpu)},
            {"settle_ms", median(settles)},      {"settle_frame_ms", median(settleFrames)},
            {"frame_ms", median(frames)},        {"window_ms", median(windows)},
            {"scroll_ms", median(scrolls)},      {"select_ms", median(selects)},
            {"drag_ms", median(drags)},          {"save_ms", median(saves)},
            {"close_ms", median(closes)},        {"KB/element", median(perElement)},
        };
    }
    settle();
    platform::setPrintSink({});
    for (const auto& [name, value] : figures) {
        state.counters[name] = value;
        if (count == 500)
            figuresAt500()[name] = value;
        else if (const auto at500 = figuresAt500().find(name);
                 at500 != figuresAt500().end() && at500->second > 0)
            state.counters[name + " x500"] = value / at500->second;
    }
    state.counters["elements"] = static_cast<double>(count);
    state.counters["peak_MB"] = peakMB();
}
BENCHMARK(BM_EditorAtScale)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The engine's decode and build of the same level: the file decoded, each obstacle built from its
// workspace definition with the item's name, depth and devices, each character from the item and its
// definition (as a game places them); with its first frame, also the physics world of what it built
// (what the editor's open does in the new tab's first frame).
void engineDecodeAndBuild(benchmark::State& state, bool firstFrame) {
    const auto count = static_cast<size_t>(state.range(0));
    SampleWorkspace* shared = sampleWorkspace(state);
    if (!shared) return;
    SampleWorkspace& workspace = *shared;
    const std::string file = workspace.levelFile(count);
    const auto records = [&](const char* name, trovalinth::configType type) {
        return trovalinth::loadConfiguration(workspace.root + "Assets/" + name, type);
    };
    const auto obstacleFile = records("ObstacleList.plist", trovalinth::configType::obstacles);
    const auto characterFile = records("CharacterList.plist", trovalinth::configType::characters);
    const auto* obstacleConfig = std::get_if<trovalinth::ObstacleConfig>(&obstacleFile);
    const auto* characterConfig = std::get_if<trovalinth::CharacterConfig>(&characterFile);
    if (!obstacleConfig || !obstacleConfig->obstacles || !characterConfig || !characterConfig->characters) {
        state.SkipWithError("the workspace lists could not be read");
        return;
    }
    const auto& obstacles = *obstacleConfig->obstacles;
    const auto& characters = *characterConfig->characters;
    platform::setPrintSink([](std::string_view) {});
    size_t nodes = 0;
    for (auto _ : state) {
        const auto loaded = trovalinth::loadConfiguration(file, trovalinth::configType::level);
        const auto* config = std::get_if<trovalinth::SceneConfig>(&loaded);
        if (!config || !config->levels) {
            state.SkipWithError("the level could not be read");
            break;
        }
        const trovalinth::Level& level = config->levels->front();
        auto scene = std::make_shared<trovalinth::AppSharedSceneBase>(platform::CGSize{1024, 768});
        auto layer = platform::SKNode::node();
        scene->addChild(layer);
        auto target = platform::SKSpriteNode::withColor(platform::SKColor::blueColor(), {20, 40});
        for (const auto& item : level.obstacles.value_or(std::vector<trovalinth::ObstacleLevelItem>{}))
            for (const auto& definition : obstacles)
                if (definition.elementName == item.elementName) {
                    trovalinth::Obstacle record = definition;
                    record.name = item.name;
                    record.zPosition = item.zPosition;
                    if (item.properties && item.properties->devices)
                        record.devices = item.properties->devices;
                    layer->addChild(trovalinth::CreateObstacleHelper(record, *layer, scene));
                    break;
                }
        for (const auto& item : level.characters.value_or(std::vector<trovalinth::CharacterLevelItem>{}))
            for (const auto& definition : characters)
                if (definition.elementName && *definition.elementName == item.elementName) {
                    layer->addChild(
                        trovalinth::CreateCharacterHelper(item, definition, target, *layer, scene));
                    break;
                }
        nodes = layer->children().size();
        if (firstFrame) {
            // A game's first frame builds the physics world of what it placed; the scene's teardown,
            // the world's with it, is not counted.
            if (scene->physicsWorld) scene->physicsWorld->simulate(*scene, 0);
            state.PauseTiming();
            scene->removeAllChildren();
            layer.reset();
            scene.reset();
            state.ResumeTiming();
            continue;
        }
        scene->removeAllChildren();
    }
    platform::setPrintSink({});
    state.counters["elements"] = static_cast<double>(count);
    state.counters["nodes"] = static_cast<double>(nodes);
}
void BM_EngineDecodeAndBuild(benchmark::State& state) {
    engineDecodeAndBuild(state, false);
}
void BM_EngineDecodeBuildAndFirstFrame(benchmark::State& state) {
    engineDecodeAndBuild(state, true);
}
BENCHMARK(BM_EngineDecodeAndBuild)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineDecodeBuildAndFirstFrame)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The main window's frame with the 500-element level open in each of 20 tabs (a copy of the file for
// each, as a file opens in one tab only): every view's frame step (what their timers do), then the window
// painted.
void BM_MainWindowFrameTwentyLevels(benchmark::State& state) {
    SampleWorkspace* shared = sampleWorkspace(state);
    if (!shared) return;
    SampleWorkspace& workspace = *shared;
    const std::string file = workspace.levelFile(500);
    platform::setPrintSink([](std::string_view) {});
    TemporaryUserDefaults defaults;
    firstTimeViewDisplayed = true;
    {
        StagewrightApp app;
        SceneSettings& settings = app.settings();
        settings.openWorkspace(workspace.root);
        app.show();
        app.mainWindow()->resize(1300, 700);
        settle();
        for (int i = 0; i < 20; ++i) {
            const std::string copy = workspace.root + "Levels/Tab" + std::to_string(i) + ".plist";
            QFile::remove(QString::fromStdString(copy));
            if (!QFile::copy(QString::fromStdString(file), QString::fromStdString(copy)) ||
                !settings.openLevel(copy).opened)
                state.SkipWithError("the level did not open");
        }
        settle();
        auto* main = app.mainWindow()->findChild<MainMenu_Mac*>();
        QImage frame(app.mainWindow()->size(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            for (const auto& tab : settings.projectTabs())
                if (platform::SKView* view = main->workspaceArea()->sceneView(tab->id())) view->stepFrame();
            QPainter painter(&frame);
            app.mainWindow()->render(&painter);
        }
        state.counters["tabs"] = static_cast<double>(settings.projectTabs().size());
        for (const auto& tab : settings.projectTabs())
            tab->setIsProjectDirty(false);
    }
    settle();
    platform::setPrintSink({});
}
BENCHMARK(BM_MainWindowFrameTwentyLevels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    StagewrightApp::configureApplication();
    Theme::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
