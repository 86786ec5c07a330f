// The inspector's Primary list over the sample workspace's level: refreshing it when another element
// of the same kind is selected (goal: under 2 ms), and rebuilding it when the selection moves from an
// obstacle to a ground section and back (goal: under 15 ms). The list's pass and the events it posts
// are timed, not the scene's own selection work.
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace stagewright;

namespace {

// The sample workspace opened with its level, and the Primary list shown for the level's tab.
class InspectorScene {
public:
    InspectorScene() {
        const std::string folder = dir_.path().toStdString() + "/Sample/";
        ok_ = prepareSampleWorkspace(folder) && settings_.openWorkspace(folder) &&
              settings_.openLevel(folder + std::string(sampleLevelPath)).opened;
        tab_ = settings_.selectedProjectTab();
        ok_ = ok_ && tab_ && tab_->currentScene();
        if (!ok_) return;
        list_ = std::make_unique<primaryPropertyListView>(settings_, tab_);
        list_->resize(380, 1000);
        list_->show();
        UpdatePass::shared().flush();
    }
    ~InspectorScene() {
        list_.reset();
        UpdatePass::shared().flush();
        if (tab_) tab_->clearSelection();
    }

    bool ok() const { return ok_; }
    const primaryPropertyListView& list() const { return *list_; }

    std::shared_ptr<elementNode> element(sceneObjectType kind, size_t index) const {
        const auto layer = tab_->currentScene()->elementLayer(kind);
        if (!layer || layer->children().size() <= index) return nullptr;
        return std::dynamic_pointer_cast<elementNode>(layer->children()[index]);
    }

    // Selects the element, then times the pass that brings the list up to date together with the
    // events it posts (layout requests, removal of the replaced rows), as the event loop handles them
    // before the next frame.
    double selectAndTime(const std::shared_ptr<elementNode>& node) {
        tab_->currentScene()->selectNode(node);
        const auto start = std::chrono::steady_clock::now();
        UpdatePass::shared().flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    TemporaryUserDefaults defaults_;
    QTemporaryDir dir_;
    SceneSettings settings_;
    projectTabPtr tab_;
    std::unique_ptr<primaryPropertyListView> list_;
    bool ok_ = false;
};

void runAlternating(benchmark::State& state, sceneObjectType firstKind, size_t firstIndex,
                    sceneObjectType secondKind, size_t secondIndex) {
    InspectorScene scene;
    const auto first = scene.ok() ? scene.element(firstKind, firstIndex) : nullptr;
    const auto second = scene.ok() ? scene.element(secondKind, secondIndex) : nullptr;
    if (!first || !second) {
        state.SkipWithError("the sample level could not be opened");
        return;
    }
    scene.selectAndTime(first);
    const uint64_t builtBefore = scene.list().rowsBuilt();
    bool toSecond = true;
    for (auto _ : state) {
        state.SetIterationTime(scene.selectAndTime(toSecond ? second : first));
        toSecond = !toSecond;
    }
    state.counters["rows_built/switch"] =
        benchmark::Counter(static_cast<double>(scene.list().rowsBuilt() - builtBefore) /
                           static_cast<double>(state.iterations()));
}

void BM_PrimaryListSameKindRefresh(benchmark::State& state) {
    runAlternating(state, sceneObjectType::obstacles, 0, sceneObjectType::obstacles, 1);
}
BENCHMARK(BM_PrimaryListSameKindRefresh)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrimaryListObstacleToGround(benchmark::State& state) {
    runAlternating(state, sceneObjectType::obstacles, 0, sceneObjectType::ground, 0);
}
BENCHMARK(BM_PrimaryListObstacleToGround)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Theme::install();
    Theme::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
