// The editor's commit engine: one pass over many watchers when one value changed (an inspector full of
// rows, one field edited). The main window: one painted frame at 1300 x 700 with one tab and with 20
// tabs open, each showing a scene of 500 sprites. The object library: its column built for 1,000
// entries, and rebuilt when the type picker narrows and widens it. The physics-shape sheet: its canvas
// and its shape list.
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/physicsListView.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using stagewright::UpdatePass;

// Registers count watchers, each reading one slot of values and counting its commits. Each timed
// iteration changes one slot in round-robin order, requests a pass and flushes it. The check after
// the loop requires exactly one commit per iteration.
static void BM_UpdatePassOneChange(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    UpdatePass pass;
    QObject owner;
    std::vector<double> values(count, 0.0);
    size_t commits = 0;
    for (size_t i = 0; i < count; ++i)
        pass.watch(
            &owner, "row", [&values, i] { return values[i]; }, [&commits](double, double) { ++commits; });
    // One untimed flush before the loop; the commit check after the loop expects every commit to
    // come from a timed iteration.
    pass.flush();
    size_t next = 0;
    for (auto _ : state) {
        values[next] += 1;
        // Round-robin over the slots: with count 2000, after slot 1999 the next change goes to
        // slot 0.
        next = (next + 1) % count;
        pass.request();
        pass.flush();
    }
    if (commits != static_cast<size_t>(state.iterations()))
        state.SkipWithError("a change did not commit once");
    // Counted as count watchers per pass, so the reported rate is watchers per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_UpdatePassOneChange)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A 500-element level's worth of sprites, spread over the scene.
static void fillScene(platform::SKScene& scene) {
    using namespace platform;
    // Six 48 x 48 solid-colour textures are shared by all 500 sprites (i % 6).
    std::vector<SKTexturePtr> textures;
    for (int i = 0; i < 6; ++i) {
        QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor::fromHsv(i * 60, 180, 230));
        textures.push_back(SKTexture::withImage(img));
    }
    const double w = scene.size.width, h = scene.size.height;
    for (int i = 0; i < 500; ++i) {
        auto s = SKSpriteNode::make(textures[size_t(i) % textures.size()], SKColor::whiteColor(), {48, 48});
        // The scene's origin is at its centre, so positions run from -w/2 to +w/2. For example,
        // with w = 874 and i = 30: fmod(1110, 874) = 236, so x = -437 + 236 = -201.
        s->position = {-w / 2 + std::fmod(i * 37.0, w), -h / 2 + std::fmod(i * 53.0, h)};
        // z positions cycle through 0 to 4.
        s->zPosition = i % 5;
        scene.addChild(s);
    }
}

static void BM_MainWindowFrame(benchmark::State& state) {
    using namespace stagewright;
    const int tabs = static_cast<int>(state.range(0));
    TemporaryUserDefaults defaults;
    // Both globals are set before the window is built.
    firstTimeViewDisplayed = true;
    workspacePathMissing = false;
    {
        SceneSettings settings;
        // newLevel is called until there are at least as many tabs as the argument asks for.
        while (static_cast<int>(settings.projectTabs().size()) < tabs)
            settings.newLevel();
        settings.setScrollerViewSize({1300, 700});
        MainMenu_Mac window(settings);
        window.resize(1300, 700);
        window.show();
        // Events are processed and the shared pass flushed before looking up scene views, so the
        // window's views are in place first.
        QCoreApplication::processEvents();
        UpdatePass::shared().flush();
        for (const auto& tab : settings.projectTabs()) {
            platform::SKView* view = window.workspaceArea()->sceneView(tab->id());
            // Only empty scenes are filled, so a scene that already holds nodes is not given
            // another 500.
            if (view && view->scene() && view->scene()->children().empty()) fillScene(*view->scene());
        }
        QImage frame(1300, 700, QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            // What the views' timers do in a frame, then the window painted.
            for (const auto& tab : settings.projectTabs())
                if (platform::SKView* view = window.workspaceArea()->sceneView(tab->id())) view->stepFrame();
            // A painter is made in each iteration and destroyed at its end, which ends painting on
            // frame before the next step.
            QPainter painter(&frame);
            window.render(&painter);
        }
        state.counters["tabs"] = tabs;
        // The sprites are removed while the window and settings still exist.
        for (const auto& tab : settings.projectTabs())
            if (platform::SKView* view = window.workspaceArea()->sceneView(tab->id())) {
                if (view->scene()) view->scene()->removeAllChildren();
            }
    }
    // Flushed once more after the window and settings in the scope above are destroyed.
    UpdatePass::shared().flush();
}
BENCHMARK(BM_MainWindowFrame)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// 1,000 library entries of every kind, in the order a workspace lists them.
static std::vector<trovalinth::GenericObject> libraryOf(int count) {
    // Kinds cycle every six entries, and image names cycle through 40.
    static const char* const kinds[] = {"obstacles", "character", "coin", "background", "ground", "shield"};
    std::vector<trovalinth::GenericObject> entries;
    for (int i = 0; i < count; ++i) {
        trovalinth::GenericObject e;
        e.elementName = "element " + std::to_string(i);
        e.image = "image" + std::to_string(i % 40);
        e.sceneObjectType = kinds[i % 6];
        e.useGravity = i % 2 == 0;
        entries.push_back(std::move(e));
    }
    return entries;
}

static void BM_LibraryBuild(benchmark::State& state) {
    using namespace stagewright;
    TemporaryUserDefaults defaults;
    // The path is saved here and restored after the benchmark, so later benchmarks see the
    // original value.
    const std::string savedPath = workingSpacePath;
    workingSpacePath.clear(); // no pictures are read: the build alone is measured
    workspaceLibraryObjects = libraryOf(static_cast<int>(state.range(0)));
    {
        SceneSettings settings;
        UpdatePass::shared().flush();
        for (auto _ : state) {
            // The view is built inside the loop, so construction, show, the flush and event
            // processing are all timed. It is destroyed at the end of each iteration.
            BodyContainerView body(settings);
            body.resize(BodyContainerView::columnWidth, 700);
            body.show();
            UpdatePass::shared().flush();
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(body.cells().size());
        }
    }
    UpdatePass::shared().flush();
    workspaceLibraryObjects.clear();
    workingSpacePath = savedPath;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LibraryBuild)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_LibraryFilterSwitch(benchmark::State& state) {
    using namespace stagewright;
    TemporaryUserDefaults defaults;
    workspaceLibraryObjects = libraryOf(static_cast<int>(state.range(0)));
    {
        SceneSettings settings;
        BodyContainerView body(settings);
        body.resize(BodyContainerView::columnWidth, 700);
        body.show();
        UpdatePass::shared().flush();
        for (auto _ : state) {
            // Narrowing to "coin" keeps the entries with i % 6 == 2: indices 2, 8, … 998, which is
            // 167 of the 1,000. Widening to "all" brings back all 1,000.
            body.setSelectedType("coin");
            UpdatePass::shared().flush();
            body.setSelectedType("all");
            UpdatePass::shared().flush();
            QCoreApplication::processEvents();
        }
    }
    UpdatePass::shared().flush();
    workspaceLibraryObjects.clear();
}
BENCHMARK(BM_LibraryFilterSwitch)->Arg(1000)->Unit(benchmark::kMillisecond);

// The physics-shape canvas at about 1000 x 600 with a 200-vertex polygon and 50 other shapes: one drag
// step of an edge (the tool and the repaint of the region it changed, into an offscreen image), and a
// full repaint at the scale 3.00.
struct PhysicsCanvasFixture {
    // The tab is created in the initialiser list and then selected in settings before the sheet is
    // built from the two.
    PhysicsCanvasFixture() : tab(stagewright::projectTab::make(stagewright::UUID(), "Bench")) {
        using namespace stagewright;
        settings.selectTab(tab);
        sheet = std::make_unique<imagePhysicsView>(tab, settings, imagePhysicsView::Mode{},
                                                   Binding<bool>::state(false), Binding<bool>::state(false));
        QImage picture(1000, 600, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(120, 130, 140));
        sheet->canvas()->setImage(picture, QSizeF(1000, 600));
        sheet->canvas()->setPicture(picture, QSizeF(1000, 600));
        auto& shapes = sheet->state().physicsElements;
        physicsElement polygon;
        polygon.type = physicsType::polygon;
        for (int i = 0; i < 200; ++i)
            polygon.points.push_back({UUID(), {250 * std::cos(i * 0.0314), 250 * std::sin(i * 0.0314)}});
        shapes.push_back(polygon);
        for (int i = 0; i < 50; ++i) {
            physicsElement shape;
            // Kinds cycle rect, radius, edge. Sizes grow with i: i = 10 gives size 50 x 30, centre
            // (-240, -120) and radius 20.
            shape.type = i % 3 == 0   ? physicsType::rect
                         : i % 3 == 1 ? physicsType::radius
                                      : physicsType::edge;
            shape.size = {40.0 + i, 20.0 + i};
            shape.center = {-400.0 + 16 * i, -200.0 + 8 * i};
            shape.radius = 10.0 + i;
            shape.startPoint = {-450.0 + 18 * i, 250};
            shape.endPoint = {-420.0 + 18 * i, 200};
            shapes.push_back(shape);
        }
        sortByKind(shapes);
        sheet->setActiveType(insertType::edge);
        // With the edge tool active, a mouse-down at the origin; the drag benchmark continues from
        // this press.
        sheet->toolMouseDown({0, 0});
    }
    // The sheet is reset before the tab is deselected. After the body, members are destroyed in
    // reverse order: tab, settings, then defaults.
    ~PhysicsCanvasFixture() {
        sheet.reset();
        settings.selectTab(nullptr);
        tab->clearSelection();
    }
    // Declaration order sets construction order: defaults first, so settings is built under the
    // temporary defaults, then tab.
    stagewright::TemporaryUserDefaults defaults;
    stagewright::SceneSettings settings;
    std::shared_ptr<stagewright::projectTab> tab;
    std::unique_ptr<stagewright::imagePhysicsView> sheet;
};

// Each iteration finds the active shape, takes its bounds, drags the tool and renders only the
// union of the old and new bounds into an offscreen image.
static void BM_PhysicsCanvasDragStep(benchmark::State& state) {
    PhysicsCanvasFixture fixture;
    auto* canvas = fixture.sheet->canvas();
    QImage frame(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    int step = 0;
    for (auto _ : state) {
        const auto& shapes = fixture.sheet->state().physicsElements;
        const auto edge = std::find_if(shapes.begin(), shapes.end(), [&](const auto& s) {
            return s.id == fixture.sheet->state().activePhysicsId;
        });
        const QRect before = canvas->shapeBounds(*edge);
        // 0.01745 rad is about one degree, and step % 360 cycles a full turn. Step 90 gives 1.5705
        // rad, and the drag point rounds to (0, 280).
        const double angle = (step++ % 360) * 0.01745;
        fixture.sheet->toolMouseDragged(
            {std::round(280 * std::cos(angle)), std::round(280 * std::sin(angle))});
        // The dirty region covers both the old and the new place of the shape, so the area it left
        // is repainted too.
        const QRect dirty = before.united(canvas->shapeBounds(*edge));
        canvas->render(&frame, dirty.topLeft(), QRegion(dirty), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PhysicsCanvasDragStep)->Unit(benchmark::kMillisecond);

// At 3.00 the canvas is three times the picture (about 3000 x 1800): the whole canvas repainted.
static void BM_PhysicsCanvasRepaintAtScale3(benchmark::State& state) {
    PhysicsCanvasFixture fixture;
    // The scale is given as the string "3.00".
    fixture.sheet->setScaleValue(QStringLiteral("3.00"));
    auto* canvas = fixture.sheet->canvas();
    QImage frame(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Filled in every iteration, so each paint starts from white.
        frame.fill(Qt::white);
        QPainter painter(&frame);
        canvas->paint(painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["pixels"] = static_cast<double>(canvas->width()) * canvas->height();
}
BENCHMARK(BM_PhysicsCanvasRepaintAtScale3)->Unit(benchmark::kMillisecond);

// The shape list beside that canvas: with the 200-vertex polygon's row open, one edit of a vertex's x
// through its point editor, the pass that follows and the sheet's window painted again (what the event
// loop does before the next frame: the canvas repaints what the edit changed), which must rebuild no
// row; and opening that row, which builds its 200 point editors.
static stagewright::PhysicsShapeRow* polygonRow(PhysicsCanvasFixture& fixture) {
    auto& shapes = fixture.sheet->state().physicsElements;
    const auto polygon = std::find_if(shapes.begin(), shapes.end(), [](const auto& s) {
        return s.type == stagewright::physicsType::polygon;
    });
    return fixture.sheet->shapeList()->row(polygon->id);
}

static void BM_PhysicsListVertexEdit(benchmark::State& state) {
    PhysicsCanvasFixture fixture;
    fixture.sheet->resize(1400, 800);
    fixture.sheet->show();
    auto* list = fixture.sheet->shapeList();
    // The list is rebuilt and the polygon row expanded before the loop, so the timed edits run
    // against rows that already exist.
    list->rebuild();
    stagewright::PhysicsShapeRow* row = polygonRow(fixture);
    list->toggleExpanded(row->id());
    UpdatePass::shared().flush();
    QCoreApplication::processEvents();
    const auto editors = row->pointEditors();
    if (editors.size() != 200) state.SkipWithError("the polygon's editors were not built");
    // QPointer becomes null when its object is deleted, so the check after the loop shows whether
    // the editor or its row was rebuilt during the edits.
    QPointer<stagewright::LabelledPointStepper> editor = editors[100];
    QPointer<stagewright::PhysicsShapeRow> sameRow = row;
    int step = 0;
    for (auto _ : state) {
        // Increments and decrements alternate, so the vertex x moves back and forth between two
        // values.
        if (step++ % 2 == 0)
            editor->incrementX();
        else
            editor->decrementX();
        UpdatePass::shared().flush();
        QCoreApplication::processEvents();
    }
    if (!sameRow || !editor) state.SkipWithError("an edit rebuilt a row");
}
BENCHMARK(BM_PhysicsListVertexEdit)->Unit(benchmark::kMillisecond);

static void BM_PhysicsListExpandPolygon(benchmark::State& state) {
    PhysicsCanvasFixture fixture;
    auto* list = fixture.sheet->shapeList();
    list->rebuild();
    const stagewright::UUID id = polygonRow(fixture)->id();
    // Only expanding the row and its flush are timed. The check, the collapse and the deletion of
    // posted objects run while timing is paused.
    for (auto _ : state) {
        list->toggleExpanded(id);
        UpdatePass::shared().flush();
        state.PauseTiming();
        if (list->row(id)->pointEditors().size() != 200) state.SkipWithError("the editors were not built");
        list->toggleExpanded(id);
        UpdatePass::shared().flush();
        // Objects queued with deleteLater are deleted here, so the collapsed row's editors are
        // freed before the next expand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PhysicsListExpandPolygon)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt uses the offscreen platform unless the environment already names one.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The QApplication is created before the benchmarks run, because they create widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Returns 1 when a command-line argument was not recognised.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
