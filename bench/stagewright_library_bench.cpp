// The object library: one filter keystroke in a tab of 2,000 definitions, re-filtering the row and
// laying it out again, with no picture file read (the goal is well under one 16 ms frame); and a
// workspace whose object list holds 500, 10,000 or 40,000 definitions opened in the application's main
// window, its library column built and shown (the goal at 40,000 is under one second); and one whose
// object list holds a million empty definitions, whose open must cost memory in proportion to the list's
// bytes (BM_WorkspaceOpenEmptyEntries, below). For the first two:
//   time         the workspace opened (its lists read) and the window caught up (the pass that builds the
//                library column, the layout and the events it posts);
//   load_ms      the part of it the open call itself takes (the lists read);
//   open_cpu_ms  the main thread's processor time for the open (less swayed by a busy machine);
//   reopen_ms    the same workspace opened again (the column keeps the cells in view);
//   switch_ms    another workspace of a few definitions opened in its place (the cells let go);
//   MB           the heap memory the open workspace holds, its lists and its library column (in use after
//                the open less before it, when a workspace of a few definitions was open);
//   peak_MB      the process's peak resident memory so far (run one size alone to read its own).
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/LibraryPictures.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/objectsTabView.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/selectObjectsView.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "platform/foundation/output.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace stagewright;

static void BM_ObjectLibraryFilterKeystroke(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    TemporaryUserDefaults defaults;
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString() + "/";
    QDir().mkpath(QString::fromStdString(root + "Assets/Images/Coins"));
    // A few real pictures shared by the definitions, as in a workspace.
    for (int i = 0; i < 8; ++i) {
        QImage image(96, 64, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(i * 45, 160, 220));
        image.save(QString::fromStdString(root + "Assets/Images/Coins/coin" + std::to_string(i) + ".png"));
    }
    workingSpacePath = root;
    workspaceObjects.clear();
    for (int i = 0; i < count; ++i) {
        trovalinth::GenericObject definition;
        definition.elementName = "Coin " + std::to_string(i);
        definition.sceneObjectType = "coin";
        definition.image = "coin" + std::to_string(i % 8);
        definition.imageType = "png";
        workspaceObjects.push_back(std::move(definition));
    }
    libraryPictureCache::shared().clear();

    {
        SceneSettings settings;
        selectObjectsView view(settings);
        view.resize(selectObjectsView::defaultWidth, selectObjectsView::defaultHeight);
        view.show();
        view.tabStrip().tabButton(4)->click(); // Coins
        UpdatePass::shared().flush();
        QCoreApplication::processEvents();

        QLineEdit* field = view.tabStrip().filterField();
        const uint64_t reads = libraryPictureCache::shared().fileReads();
        // Typing "Coin 1" one key at a time and taking it back again.
        const QString typed = QStringLiteral("Coin 12");
        std::vector<QString> steps;
        for (qsizetype n = 0; n <= typed.size(); ++n)
            steps.push_back(typed.left(n));
        for (qsizetype n = typed.size() - 1; n > 0; --n)
            steps.push_back(typed.left(n));
        size_t next = 0;
        for (auto _ : state) {
            field->setText(steps[next]);
            next = (next + 1) % steps.size();
            UpdatePass::shared().flush();
            // The scroll area takes the row's new size.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        if (libraryPictureCache::shared().fileReads() != reads)
            state.SkipWithError("a keystroke read a file");
        state.counters["entries"] = static_cast<double>(view.selectedTab()->buttons().size());
    }
    UpdatePass::shared().flush();
    workspaceObjects.clear();
    workingSpacePath.clear();
    libraryPictureCache::shared().clear();
}
BENCHMARK(BM_ObjectLibraryFilterKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Processor time of this thread (the main thread, where the open and the list's build run).
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Memory the heap has handed out and not had back (MB): unlike the resident size, it falls as soon as
// something is freed, so the difference across an open is what the open holds.
double heapInUseMB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double peakMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void settle() {
    UpdatePass::shared().flush();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sample workspace in `folder` with an object list of `count` definitions of every kind, named and
// pictured in turn after the sample's own, each with an id of its own.
bool workspaceWithObjects(const std::string& folder, int count) {
    if (!prepareSampleWorkspace(folder)) return false;
    static const char* const kinds[] = {"obstacles", "coin",     "background", "ground",
                                        "shield",    "artifact", "checkpoint"};
    static const char* const images[] = {"sky", "hills", "clouds", "ground_grass", "coin", "crate"};
    std::vector<trovalinth::GenericObject> objects;
    objects.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        trovalinth::GenericObject object;
        object.elementName = "Element " + std::to_string(i);
        object.image = images[i % 6];
        object.imageType = "png";
        object.sceneObjectType = kinds[i % 7];
        object.objectClassType = "none";
        object.useGravity = i % 2 == 0;
        object.isDynamic = i % 3 == 0;
        objects.push_back(std::move(object));
    }
    const auto encoded = trovalinth::encodeRecordXML(objects);
    if (!encoded) return false;
    std::ofstream(folder + "Assets/ObjectList.plist", std::ios::binary | std::ios::trunc) << encoded->view();
    return true;
}

// Shows the main window's library column (hidden at first), as the user does with its button.
void showLibrary(StagewrightApp& app, BodyContainerView* library) {
    auto* window = app.mainWindow()->findChild<MainMenu_Mac*>();
    if (!window || !library || library->isVisible()) return;
    window->toggleObjectLibrary();
    settle();
}

} // namespace

static void BM_WorkspaceOpenWithLibrary(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string large = dir.path().toStdString() + "/Large/";
    const std::string small = dir.path().toStdString() + "/Small/";
    if (!workspaceWithObjects(large, count) || !prepareSampleWorkspace(small)) {
        state.SkipWithError("the workspaces could not be made");
        return;
    }
    platform::setPrintSink([](std::string_view) {});
    TemporaryUserDefaults defaults;
    firstTimeViewDisplayed = true;
    {
        StagewrightApp app;
        SceneSettings& settings = app.settings();
        settings.openWorkspace(small);
        app.show();
        app.mainWindow()->resize(1300, 700);
        settle();
        auto* library = app.mainWindow()->findChild<BodyContainerView*>();
        showLibrary(app, library);
        std::vector<double> loads, cpu, reopens, switches;
        double memory = 0;
        for (auto _ : state) {
            const double before = heapInUseMB();
            const double cpuStart = threadCpuMs();
            double start = nowMs();
            settings.openWorkspace(large);
            loads.push_back(nowMs() - start);
            settle();
            state.SetIterationTime((nowMs() - start) / 1e3);
            cpu.push_back(threadCpuMs() - cpuStart);
            memory = std::max(memory, heapInUseMB() - before);
            if (!library || library->rowCount() != workspaceLibraryObjects.size() ||
                library->cells().empty()) {
                const std::string shown = library ? std::to_string(library->rowCount()) : "no library";
                state.SkipWithError(("the library lists " + shown + " of " +
                                     std::to_string(workspaceLibraryObjects.size()) + " entries")
                                        .c_str());
                break;
            }
            start = nowMs();
            settings.openWorkspace(large);
            settle();
            reopens.push_back(nowMs() - start);
            start = nowMs();
            settings.openWorkspace(small);
            settle();
            switches.push_back(nowMs() - start);
        }
        const auto mean = [](const std::vector<double>& v) {
            double sum = 0;
            for (double x : v)
                sum += x;
            return v.empty() ? 0 : sum / static_cast<double>(v.size());
        };
        state.counters["load_ms"] = mean(loads);
        state.counters["open_cpu_ms"] = mean(cpu);
        state.counters["reopen_ms"] = mean(reopens);
        state.counters["switch_ms"] = mean(switches);
        state.counters["MB"] = memory;
        state.counters["peak_MB"] = peakMB();
        state.counters["entries"] = count;
    }
    settle();
    platform::setPrintSink({});
}
BENCHMARK(BM_WorkspaceOpenWithLibrary)
    ->Arg(500)
    ->Arg(10000)
    ->Arg(40000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

namespace {

// The sample workspace in `folder` with an object list of `count` empty definitions ("<dict/>", seven
// bytes each); the size of that list in bytes, or 0 when the workspace could not be made.
size_t workspaceWithEmptyEntries(const std::string& folder, int count) {
    if (!prepareSampleWorkspace(folder)) return 0;
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<array>\n";
    list.reserve(list.size() + 7 * static_cast<size_t>(count) + 32);
    for (int i = 0; i < count; ++i)
        list += "<dict/>";
    list += "\n</array>\n</plist>\n";
    std::ofstream(folder + "Assets/ObjectList.plist", std::ios::binary | std::ios::trunc) << list;
    return list.size();
}

} // namespace

// A workspace whose object list holds `arg` empty definitions, opened in the application's main window
// as BM_WorkspaceOpenWithLibrary opens one: what the open costs per byte of the list. The goal is that
// the whole open (reading the list, the editor's records and the library column) stays within the
// property-list reader's own bound of 256 bytes built per byte read, so that a list of a million empty
// entries (7 MB) opens in well under 1.8 GB:
//   time                the open and the window catching up (the library column built);
//   input_MB            the object list's size;
//   peak_MB             the process's peak resident memory (run this benchmark alone to read its own);
//   peak_bytes/byte     the rise of the peak across the open, per byte of the list;
//   held_bytes/byte     the heap the open workspace holds afterwards, per byte of the list;
//   cells               the library cells made (those in and near view, not one per entry);
//   shown               whether the library column was shown (1) during the open.
static void BM_WorkspaceOpenEmptyEntries(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string large = dir.path().toStdString() + "/Large/";
    const std::string small = dir.path().toStdString() + "/Small/";
    const size_t bytes = workspaceWithEmptyEntries(large, count);
    if (bytes == 0 || !prepareSampleWorkspace(small)) {
        state.SkipWithError("the workspaces could not be made");
        return;
    }
    platform::setPrintSink([](std::string_view) {});
    TemporaryUserDefaults defaults;
    firstTimeViewDisplayed = true;
    {
        StagewrightApp app;
        SceneSettings& settings = app.settings();
        settings.openWorkspace(small);
        app.show();
        app.mainWindow()->resize(1300, 700);
        settle();
        auto* library = app.mainWindow()->findChild<BodyContainerView*>();
        showLibrary(app, library);
        double peakRise = 0, held = 0;
        size_t cells = 0;
        for (auto _ : state) {
            const double peakBefore = peakMB();
            const double heapBefore = heapInUseMB();
            const double start = nowMs();
            settings.openWorkspace(large);
            settle();
            state.SetIterationTime((nowMs() - start) / 1e3);
            peakRise = std::max(peakRise, peakMB() - peakBefore);
            held = std::max(held, heapInUseMB() - heapBefore);
            cells = library ? library->cells().size() : 0;
            if (workspaceLibraryObjects.size() < static_cast<size_t>(count)) {
                state.SkipWithError("the list was not read whole");
                break;
            }
            settings.openWorkspace(small);
            settle();
        }
        const double input = static_cast<double>(bytes);
        state.counters["input_MB"] = input / (1024.0 * 1024.0);
        state.counters["peak_MB"] = peakMB();
        state.counters["peak_bytes/byte"] = peakRise * 1024.0 * 1024.0 / input;
        state.counters["held_bytes/byte"] = held * 1024.0 * 1024.0 / input;
        state.counters["cells"] = static_cast<double>(cells);
        state.counters["shown"] = library && library->isVisible() ? 1 : 0;
        state.counters["entries"] = count;
    }
    settle();
    platform::setPrintSink({});
}
BENCHMARK(BM_WorkspaceOpenEmptyEntries)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    StagewrightApp::configureApplication();
    Theme::install();
    Theme::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
