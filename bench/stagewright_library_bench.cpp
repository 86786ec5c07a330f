// The object library: one filter keystroke in a tab of 2,000 definitions, re-filtering the row and
// laying it out again, with no picture file read (the goal is well under one 16 ms frame).
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/LibraryPictures.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/objectsTabView.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/selectObjectsView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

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

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Theme::install();
    Theme::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
