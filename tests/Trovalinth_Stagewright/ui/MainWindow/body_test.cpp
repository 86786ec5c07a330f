#include "../ui_support.h"
#include "../workspace_fixture.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/MainWindow/navigationViewEdit.h"
#include "platform/foundation/output.h"
#include "tests/pipes.h"

#include "Trovalinth/Structs/recordcoding.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace stagewright;
using trovalinth::GenericObject;

namespace stagewright {
void PrintTo(const PickerRow& row, std::ostream* os) {
    *os << "{\"" << row.text.toStdString() << "\", \"" << row.tag.toStdString() << "\""
        << (row.isHeader ? ", header" : "") << "}";
}
} // namespace stagewright

namespace {

GenericObject entry(std::optional<std::string> name, std::optional<std::string> kind,
                    std::optional<std::string> image = std::nullopt) {
    GenericObject e;
    e.elementName = std::move(name);
    e.sceneObjectType = std::move(kind);
    e.image = std::move(image);
    return e;
}

std::vector<std::string> titles(const std::vector<const GenericObject*>& entries) {
    std::vector<std::string> out;
    for (const GenericObject* e : entries)
        out.push_back(e->elementName.value_or("None"));
    return out;
}

class BodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        settings = std::make_unique<SceneSettings>();
        test::flush();
    }
    void TearDown() override {
        body.reset();
        settings.reset();
        test::flush();
        Theme::setDark(false);
    }

    void makeBody() {
        body = std::make_unique<BodyContainerView>(*settings);
        body->resize(BodyContainerView::columnWidth, 600);
        body->show();
        test::flush();
    }

    // Lets the pictures load: the batched access check, the pool, then the results on this thread.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    std::vector<std::string> cellTitles() const {
        std::vector<std::string> out;
        for (auto* cell : body->cells())
            out.push_back(cell->buttonTitle().toStdString());
        return out;
    }

    TemporaryUserDefaults defaults;
    test::WorkspaceFolder workspace;
    std::unique_ptr<SceneSettings> settings;
    std::unique_ptr<BodyContainerView> body;
};

// --- the library

TEST_F(BodyTest, LibraryOrderAndFilterTable) {
    workspaceLibraryObjects = {
        entry("shield1", "shield"),   entry("art", "artifact"),     entry("nokind", std::nullopt),
        entry("crateA", "obstacles"), entry("gold", "coin"),        entry("Gold", "Coin"),
        entry("golds", "coins"),      entry("crateB", "obstacles"), entry("sky", "background"),
        entry("end", "levelEnd"),     entry("hero", "character"),
    };
    // Sorted by kind text by code points, stably; a missing text counts as "None", before "Coin".
    EXPECT_EQ(titles(libraryEntries(workspaceLibraryObjects, "all")),
              (std::vector<std::string>{"Gold", "nokind", "art", "sky", "hero", "gold", "golds", "end",
                                        "crateA", "crateB", "shield1"}));
    const struct {
        const char* tag;
        std::vector<std::string> shown;
    } filters[] = {
        {"coin", {"gold"}},
        {"obstacles", {"crateA", "crateB"}},
        {"levelEnd", {"end"}},
        {"ground", {}},
    };
    for (const auto& f : filters)
        EXPECT_EQ(titles(libraryEntries(workspaceLibraryObjects, f.tag)), f.shown) << f.tag;

    // The widget: "All" first, then the kinds in case order without none; choosing filters the cells.
    makeBody();
    QComboBox* picker = body->typePicker();
    ASSERT_EQ(picker->count(), 11);
    EXPECT_EQ(picker->itemText(0), "All");
    EXPECT_EQ(picker->itemData(0).toString(), "all");
    EXPECT_EQ(picker->itemText(1), "obstacles");
    EXPECT_EQ(picker->itemText(10), "phaseEnd");
    EXPECT_EQ(body->selectedType(), "all");
    EXPECT_EQ(cellTitles().size(), 11u);
    picker->setCurrentIndex(picker->findData("coin"));
    emit picker->activated(picker->currentIndex());
    test::flush();
    EXPECT_EQ(cellTitles(), std::vector<std::string>{"gold"});
    // The list is read afresh at every build.
    workspaceLibraryObjects.push_back(entry("silver", "coin"));
    settings->setIsDark(true);
    test::flush();
    EXPECT_EQ(cellTitles(), (std::vector<std::string>{"gold", "silver"}));
}

// The cells are kept by the entry's id (entries without one, or sharing one, by their turn among them)
// while the list changes under them: moved by a change of kind, filtered, renamed, added and removed.
TEST_F(BodyTest, CellsAreKeptByTheEntrysIdAsTheListChanges) {
    workspaceLibraryObjects = {entry("a", "coin"), entry("b", "obstacles"), entry("c", "coin"),
                               entry("n1", std::nullopt), entry("n2", std::nullopt)};
    workspaceLibraryObjects[3].id.reset();
    workspaceLibraryObjects[4].id.reset();
    makeBody();
    const auto cellOf = [this] {
        std::map<std::string, CustomElementVerticalCellView*> cells;
        for (auto* cell : body->cells())
            cells[cell->buttonTitle().toStdString()] = cell;
        return cells;
    };
    ASSERT_EQ(cellTitles(), (std::vector<std::string>{"n1", "n2", "a", "c", "b"}));
    const auto first = cellOf();
    // A cell reads the layout's order too: the column lays the cells out top to bottom.
    const auto placedInOrder = [this] {
        const auto cells = body->cells();
        for (size_t i = 1; i < cells.size(); ++i)
            if (cells[i]->y() <= cells[i - 1]->y()) return false;
        return true;
    };

    // b becomes an artifact and sorts first; c goes; d comes; a is renamed (its cell is kept as made).
    workspaceLibraryObjects[1].sceneObjectType = "artifact";
    workspaceLibraryObjects[0].elementName = "renamed";
    workspaceLibraryObjects.erase(workspaceLibraryObjects.begin() + 2);
    workspaceLibraryObjects.push_back(entry("d", "coin"));
    settings->setIsDark(true);
    test::flush();
    EXPECT_EQ(cellTitles(), (std::vector<std::string>{"n1", "n2", "b", "a", "d"}));
    auto now = cellOf();
    EXPECT_EQ(now["b"], first.at("b"));
    EXPECT_EQ(now["a"], first.at("a"));
    EXPECT_EQ(now["n1"], first.at("n1"));
    EXPECT_EQ(now["n2"], first.at("n2"));
    EXPECT_TRUE(placedInOrder());

    // The entries without id trade places: each cell stays with its turn, not with its entry.
    std::swap(workspaceLibraryObjects[2], workspaceLibraryObjects[3]);
    settings->setIsDark(false);
    test::flush();
    EXPECT_EQ(cellTitles(), (std::vector<std::string>{"n1", "n2", "b", "a", "d"}));
    EXPECT_EQ(cellOf()["n1"], first.at("n1"));

    // Filtered and back: the cells that stay shown are kept.
    body->setSelectedType("coin");
    test::flush();
    EXPECT_EQ(cellTitles(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(cellOf()["a"], first.at("a"));
    body->setSelectedType("all");
    test::flush();
    // The cells filtered out went with their rows: theirs are made anew from the entries as they are.
    EXPECT_EQ(cellTitles(), (std::vector<std::string>{"n2", "n1", "b", "a", "d"}));
    EXPECT_EQ(cellOf()["a"], first.at("a"));
    EXPECT_NE(cellOf()["b"], first.at("b"));
    EXPECT_TRUE(placedInOrder());
}

// Opening another workspace shows its definitions in the library at once, also when nothing else of
// the model changes with it (neither workspace has recent files).
TEST_F(BodyTest, OpeningAnotherWorkspaceShowsItsDefinitions) {
    const auto savedObjects = workspaceObjects;
    const auto savedCharacters = workspaceCharacters;
    const auto savedObstacles = workspaceObstacles;
    platform::CapturedOutput output;
    makeBody();
    const auto open = [&](const std::string& name, const std::string& definition) {
        const std::string folder = workspace.dir.path().toStdString() + "/" + name + "/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "Assets")));
        std::vector<GenericObject> objects{entry(definition, "coin")};
        const auto encoded = trovalinth::encodeRecordXML(objects);
        ASSERT_TRUE(encoded);
        std::ofstream(folder + "Assets/ObjectList.plist", std::ios::trunc) << encoded->view();
        ASSERT_TRUE(settings->reopenWorkspace(folder));
        test::flush();
    };
    const auto shows = [this](const std::string& title) {
        const auto titles = cellTitles();
        return std::find(titles.begin(), titles.end(), title) != titles.end();
    };
    open("First", "first coin");
    EXPECT_TRUE(shows("first coin"));
    open("Second", "second coin");
    EXPECT_TRUE(shows("second coin"));
    EXPECT_FALSE(shows("first coin"));
    workspaceObjects = savedObjects;
    workspaceCharacters = savedCharacters;
    workspaceObstacles = savedObstacles;
}

TEST_F(BodyTest, CellsShowTheirFallbacks) {
    GenericObject full = entry("crate", "obstacles", "crate");
    full.imageType = "jpg";
    full.useGravity = true;
    full.isDynamic = false;
    workspaceLibraryObjects = {GenericObject{}, full};
    workspaceLibraryObjects[0].id.reset();
    makeBody();
    const auto cells = body->cells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->lines(), (QStringList{"None", "none", "useGravity: false", "isDynamic: false"}));
    EXPECT_EQ(cells[0]->picture()->filename(), "placeholder");
    EXPECT_EQ(cells[0]->picture()->imageType(), "png");
    EXPECT_EQ(cells[0]->valType(), sceneObjectType::none);
    EXPECT_EQ(cells[1]->lines(), (QStringList{"crate", "obstacles", "useGravity: true", "isDynamic: false"}));
    EXPECT_EQ(cells[1]->picture()->toolTip(), "crate");
    EXPECT_EQ(cells[1]->picture()->imageType(), "jpg");
    EXPECT_EQ(cells[1]->valType(), sceneObjectType::obstacles);
}

// A list of many entries makes cells only for the rows in and near view: the scroll bar spans the whole
// list, and scrolling makes the cells of the rows it brings into view and lets go of the others.
TEST_F(BodyTest, ALongListMakesCellsOnlyForTheRowsNearView) {
    constexpr size_t count = 20000;
    const auto title = [](size_t i) {
        std::string digits = std::to_string(i);
        return "e" + std::string(5 - digits.size(), '0') + digits;
    };
    workspaceLibraryObjects.clear();
    for (size_t i = 0; i < count; ++i)
        workspaceLibraryObjects.push_back(entry(title(i), "coin"));
    makeBody();
    LibraryListArea* list = body->libraryList();
    QScrollBar* bar = list->verticalScrollBar();
    const int cellHeight = CustomElementVerticalCellView::cellSize().height();
    const auto shown = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return body->cells();
    };
    const auto inOrder = [](const std::vector<CustomElementVerticalCellView*>& cells) {
        for (size_t i = 1; i < cells.size(); ++i)
            if (cells[i]->y() != cells[i - 1]->y() + cells[i - 1]->height() + BodyContainerView::rowSpacing)
                return false;
        return true;
    };
    EXPECT_EQ(body->rowCount(), count);
    auto cells = shown();
    ASSERT_FALSE(cells.empty());
    EXPECT_LT(cells.size(), 100u);
    EXPECT_EQ(cells.front()->buttonTitle(), "e00000");
    EXPECT_EQ(cells.front()->y(), BodyContainerView::listMargin);
    EXPECT_TRUE(inOrder(cells));
    EXPECT_EQ(list->findChildren<CustomElementVerticalCellView*>().size(), cells.size());
    // The scroll bar spans the rows and the margins below the first and the last.
    EXPECT_EQ(bar->maximum() + list->viewport()->height(),
              BodyContainerView::rowTop(count - 1) + cellHeight + BodyContainerView::listMargin);

    // Scrolled to the end: the last row stands at the bottom, the first rows' cells are gone.
    bar->setValue(bar->maximum());
    test::flush();
    cells = shown();
    ASSERT_FALSE(cells.empty());
    EXPECT_LT(cells.size(), 100u);
    EXPECT_EQ(cells.back()->buttonTitle(), QString::fromStdString(title(count - 1)));
    EXPECT_EQ(cells.back()->y() + cellHeight + BodyContainerView::listMargin, list->viewport()->height());
    EXPECT_TRUE(inOrder(cells));
    EXPECT_EQ(list->findChildren<CustomElementVerticalCellView*>().size(), cells.size());

    // A row in the middle scrolled to the top of the view.
    bar->setValue(BodyContainerView::rowTop(10000) - BodyContainerView::listMargin);
    test::flush();
    cells = shown();
    const auto top = std::find_if(cells.begin(), cells.end(),
                                  [](auto* c) { return c->y() == BodyContainerView::listMargin; });
    ASSERT_NE(top, cells.end());
    EXPECT_EQ((*top)->buttonTitle(), "e10000");
    EXPECT_LT(cells.size(), 100u);

    // Back at the top, the first row's cell is made again.
    bar->setValue(0);
    test::flush();
    cells = shown();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front()->buttonTitle(), "e00000");
    EXPECT_EQ(cells.front()->y(), BodyContainerView::listMargin);
}

TEST_F(BodyTest, AClickAddsTheEntryToTheShownTabsScene) {
    test::RecordedOperations ops;
    workspaceLibraryObjects = {entry("sky", "background"), entry("crate", "obstacles"),
                               entry("thing", std::nullopt), entry("Coin", "Coin")};
    settings->newLevel();
    test::flush();
    const projectTabPtr tab = settings->selectedProjectTab();
    ASSERT_TRUE(tab && tab->currentScene());
    makeBody();
    for (auto* cell : body->cells())
        test::click(cell);
    ASSERT_EQ(ops.calls.size(), 4u);
    // "Coin" and the missing kind sort first; no kind adds an element of kind none.
    EXPECT_EQ(ops.calls[0].op, "addElement");
    EXPECT_EQ(ops.calls[0].text, "Coin|none");
    EXPECT_EQ(ops.calls[1].text, "thing|none");
    EXPECT_EQ(ops.calls[2].op, "addBackground");
    EXPECT_EQ(ops.calls[2].text, "sky");
    EXPECT_EQ(ops.calls[3].text, "crate|obstacles");
    for (const auto& call : ops.calls)
        EXPECT_EQ(call.scene, tab->currentScene().get());
    // No tab shown, or an entry without a name: nothing.
    body->addToScene(entry(std::nullopt, "obstacles"));
    settings->setSelectedProjectTab(nullptr);
    test::click(body->cells().back());
    EXPECT_EQ(ops.calls.size(), 4u);
    EXPECT_EQ(body->selectedType(), "all");
}

// A double click on a cell adds one element, as one click does: sent to the cell as its press, release,
// double click and release, and through its window, where the system makes the double click of two
// presses. Two clicks apart add two.
TEST_F(BodyTest, ADoubleClickOnACellAddsOneElement) {
    test::RecordedOperations ops;
    workspaceLibraryObjects = {entry("crate", "obstacles")};
    settings->newLevel();
    test::flush();
    makeBody();
    ASSERT_EQ(body->cells().size(), 1u);
    auto* cell = body->cells().front();
    const QPoint middle = cell->rect().center();
    QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseDClick(cell, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, middle);
    test::flush();
    EXPECT_EQ(ops.calls.size(), 1u);

    QWindow* window = body->windowHandle();
    ASSERT_TRUE(window);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, cell->mapTo(body.get(), middle));
    test::flush();
    EXPECT_EQ(ops.calls.size(), 2u);

    test::click(cell);
    test::click(cell);
    ASSERT_EQ(ops.calls.size(), 4u);
    for (const auto& call : ops.calls)
        EXPECT_EQ(call.text, "crate|obstacles");
}

TEST_F(BodyTest, TheStandardOperationsAddToTheScene) {
    workspaceLibraryObjects = {entry("sky", "background")};
    settings->newLevel();
    test::flush();
    const projectTabPtr tab = settings->selectedProjectTab();
    ASSERT_TRUE(tab && tab->currentScene());
    sceneEditor& scene = *tab->currentScene();
    ASSERT_TRUE(scene.backgroundList && scene.backgroundList->backgrounds);
    const size_t before = scene.backgroundList->backgrounds->size();
    makeBody();
    test::click(body->cells().front());
    EXPECT_EQ(scene.backgroundList->backgrounds->size(), before + 1);
    EXPECT_TRUE(tab->isProjectDirty());
    const SceneOperations standard = SceneOperations::standard();
    EXPECT_TRUE(standard.selectElement && standard.setScenePosition && standard.addElement &&
                standard.updateSelectedElement && standard.updateAnimationProperty &&
                standard.updateCycleEndProperty && standard.updateDeviceProperty);
}

TEST_F(BodyTest, PicturePathTable) {
    workspace.picture("Obstacles/tree.png", Qt::red);
    workspace.picture("Obstacles/tree/b_2.png", Qt::blue);
    workspace.picture("Obstacles/tree/a_1.png", Qt::green);
    workspace.picture("Obstacles/rock.png", Qt::gray);
    const std::string images = workspace.path + "Assets/Images/";
    const struct {
        std::string file, type;
        sceneObjectType kind;
        std::optional<std::string> path;
    } cases[] = {
        {"tree", "png", sceneObjectType::obstacles, images + "Obstacles/tree/a_1.png"}, // frames win
        {"rock", "", sceneObjectType::obstacles, images + "Obstacles/rock.png"},        // "png" when empty
        {"rock", "jpg", sceneObjectType::obstacles, images + "Obstacles/rock.jpg"},
        {"placeholder", "png", sceneObjectType::coin, images + "Coins/placeholder.png"}, // its kind folder
        {"../../secret", "png", sceneObjectType::coin, std::nullopt},
        {"sub/rock", "png", sceneObjectType::obstacles, std::nullopt},
        {"..", "png", sceneObjectType::obstacles, std::nullopt},
        {"rock", "../png", sceneObjectType::obstacles, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(libraryImageFile(workspace.path, c.file, c.type, c.kind), c.path)
            << c.file << "." << c.type;
    EXPECT_EQ(libraryImageFile("", "rock", "png", sceneObjectType::obstacles), std::nullopt);

    // In the list: the frame folder's first file is shown; a refused name shows the placeholder.
    workspaceLibraryObjects = {entry("tree", "obstacles", "tree"), entry("bad", "obstacles", "../tree")};
    makeBody();
    settle();
    const auto cells = body->cells();
    ASSERT_EQ(cells.size(), 2u);
    ASSERT_TRUE(cells[0]->picture()->localImage());
    EXPECT_EQ(cells[0]->picture()->localImage()->pixelColor(5, 5), QColor(Qt::green));
    EXPECT_FALSE(cells[1]->picture()->localImage());
}

// Pictures that are pipes, as many as the loader has threads and one more, are not waited on: the
// library shows its other picture and paints, its column closes, and every loader thread ends (a thread
// left waiting on a pipe would keep the editor from ending, and with all of them waiting a paint that
// scales a picture would wait too). The pipes stay pipes.
TEST_F(BodyTest, PicturesThatArePipesAreNotWaitedOn) {
    QThreadPool& pool = *QThreadPool::globalInstance();
    pool.waitForDone();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(2);
    workspace.picture("Coins/gold.png", Qt::yellow);
    workspaceLibraryObjects = {entry("gold", "coin", "gold")};
    std::vector<std::string> pipePaths;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "pipe" + std::to_string(i);
        pipePaths.push_back(workspace.path + "Assets/Images/Coins/" + name + ".png");
        ASSERT_TRUE(pipes::make(pipePaths.back()));
        workspaceLibraryObjects.push_back(entry(name, "coin", name));
    }
    bool shown = false, pictured = false, bare = true;
    const bool ended = pipes::endsWithin(pipes::readLimit, pipePaths, [&] {
        makeBody();
        settle();
        const auto cells = body->cells();
        shown = cells.size() == 4u;
        pictured = shown && cells[0]->picture()->localImage();
        for (size_t i = 1; shown && i < cells.size(); ++i)
            bare = bare && !cells[i]->picture()->localImage();
        body->grab();
        body->close();
        body.reset();
        pool.waitForDone();
    });
    pool.setMaxThreadCount(threads);
    EXPECT_TRUE(ended) << "the loader waited on the pipes";
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pictured) << "the regular picture is shown";
    EXPECT_TRUE(bare) << "a pipe shows no picture";
    EXPECT_EQ(pool.activeThreadCount(), 0);
    for (const std::string& pipe : pipePaths)
        EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << pipe;
}

// A picture that cannot be read (a pipe, nothing there, no picture in the file, a folder, a name that
// names no file) stops the progress indicator and shows the placeholder, and its tooltip says why under
// the title; a readable picture beside them is shown. The indicator turns here (animations are on), as
// it does in the editor, so a view left waiting would keep turning.
TEST_F(BodyTest, APictureThatCannotBeReadShowsAPlaceholderAndSaysWhy) {
    Theme::setAnimationsEnabled(true);
    const std::string coins = workspace.path + "Assets/Images/Coins/";
    workspace.picture("Coins/gold.png", Qt::yellow);
    const std::string pipe = coins + "pipe.png";
    ASSERT_TRUE(pipes::make(pipe));
    std::ofstream(coins + "text.png") << "no picture";
    std::filesystem::create_directories(coins + "folder.png");
    const struct {
        std::string image;
        std::string problem; // empty: the picture is shown
    } cases[] = {
        {"gold", ""},
        {"pipe", "The picture \"" + pipe +
                     "\" cannot be read: it is not a regular file (a device, a pipe or a socket)."},
        {"missing", "The picture \"" + coins + "missing.png\" is not there."},
        {"text", "The picture \"" + coins + "text.png\" holds nothing the editor can show."},
        {"folder", "The picture \"" + coins + "folder.png\" cannot be read: it is a folder."},
        {"../gold", "The picture name \"../gold\" does not name a file in the workspace's image folders."},
    };
    workspaceLibraryObjects.clear();
    for (const auto& c : cases)
        workspaceLibraryObjects.push_back(entry("coin " + c.image, "coin", c.image));
    // The middle of a picture's well, where the picture, the indicator or the placeholder is drawn (its
    // corners show what is behind the view).
    const auto middle = [](QWidget* picture) {
        return picture->grab().toImage().copy(10, 10, 30, 30).convertToFormat(QImage::Format_RGB32);
    };
    std::vector<QImage> shown;
    const bool ended = pipes::endsWithin(pipes::readLimit, {pipe}, [&] {
        makeBody();
        settle();
        body->grab(); // every picture painted, as in sight
        for (auto* cell : body->cells())
            shown.push_back(middle(cell->picture()));
    });
    EXPECT_TRUE(ended) << "the loader waited on the pipe";
    const auto cells = body->cells();
    ASSERT_EQ(cells.size(), std::size(cases));
    ASSERT_EQ(shown.size(), std::size(cases));
    // What a picture still loading shows: the indicator, turning; and what one that cannot be read shows.
    AsyncImageView loading("gold", std::nullopt, sceneObjectType::coin, nullptr);
    loading.show();
    const QImage turning = middle(&loading);
    EXPECT_TRUE(loading.isIndicatorTurning()) << "a picture still loading turns its indicator";
    AsyncImageView unreadable("gold", std::nullopt, sceneObjectType::coin, nullptr);
    unreadable.setUnreadable(QStringLiteral("why"));
    const QImage placeholder = middle(&unreadable);
    EXPECT_NE(placeholder, turning);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const AsyncImageView* picture = cells[i]->picture();
        const QString title = QString::fromStdString("coin " + c.image);
        EXPECT_FALSE(picture->isIndicatorTurning()) << c.image << ": the indicator still turns";
        EXPECT_EQ(picture->problem().toStdString(), c.problem) << c.image;
        EXPECT_EQ(picture->localImage().has_value(), c.problem.empty()) << c.image;
        EXPECT_EQ(picture->toolTip().toStdString(),
                  c.problem.empty() ? title.toStdString() : title.toStdString() + "\n" + c.problem);
        EXPECT_EQ(shown[i] == placeholder, !c.problem.empty()) << c.image << ": the placeholder shown";
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    body->resize(BodyContainerView::columnWidth, 440);
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        test::flush();
        EXPECT_TRUE(
            test::saveScreenshot(body.get(), dark ? "library-unreadable-dark" : "library-unreadable-light"));
    }
    Theme::setAnimationsEnabled(false);
}

TEST_F(BodyTest, OneAccessCheckPerBuildAndNoneAfterARefusalUntilTheWorkspaceChanges) {
    workspace.picture("Coins/gold.png", Qt::yellow);
    int asked = 0;
    std::optional<std::string> answer = std::string("The user cancelled.");
    WorkspaceAccessGate::check() = [&](const std::string&) {
        ++asked;
        return answer;
    };
    workspaceLibraryObjects = {entry("a", "coin", "gold"), entry("b", "coin", "gold"),
                               entry("c", "coin", "gold")};
    makeBody();
    settle();
    EXPECT_EQ(asked, 1);
    for (auto* cell : body->cells())
        EXPECT_FALSE(cell->picture()->localImage());
    // Shown again (the column toggled): the cells ask again, but the refusal stands.
    body->hide();
    body->show();
    settle();
    EXPECT_EQ(body->cells()[0]->picture()->loadRequests(), 2);
    EXPECT_EQ(asked, 1);
    // Another workspace asks again, once for the whole list.
    {
        test::WorkspaceFolder other;
        other.picture("Coins/gold.png", Qt::yellow);
        WorkspaceAccessGate::check() = [&](const std::string&) {
            ++asked;
            return std::optional<std::string>();
        };
        body->hide();
        body->show();
        settle();
        EXPECT_EQ(asked, 2);
        for (auto* cell : body->cells()) {
            ASSERT_TRUE(cell->picture()->localImage());
            EXPECT_EQ(cell->picture()->localImage()->pixelColor(1, 1), QColor(Qt::yellow));
        }
    }
}

TEST_F(BodyTest, GroundSheetIsMadeAnewEachTimeAndClosingResetsTheFlag) {
    auto saved = BodyContainerView::groundOrderSheetFactory();
    int made = 0;
    BodyContainerView::groundOrderSheetFactory() = [&](SceneSettings&, QWidget* parent) {
        ++made;
        return new QDialog(parent);
    };
    makeBody();
    for (int round = 1; round <= 2; ++round) {
        settings->setIsGroundInspectorPresented(true);
        test::flush();
        ASSERT_NE(body->groundOrderSheet(), nullptr);
        EXPECT_EQ(made, round);
        body->groundOrderSheet()->reject();
        test::flush();
        EXPECT_FALSE(settings->isGroundInspectorPresented());
        EXPECT_EQ(body->groundOrderSheet(), nullptr);
    }
    BodyContainerView::groundOrderSheetFactory() = saved;
}

TEST_F(BodyTest, LibraryScreenshots) {
    workspace.picture("Obstacles/crate.png", QColor(176, 120, 60), {64, 64});
    workspace.picture("Obstacles/mushroom/mushroom_1.png", QColor(220, 60, 60), {48, 64});
    workspace.picture("Coins/coin.png", QColor(250, 200, 40), {32, 32});
    workspace.picture("Backgrounds/sky.png", QColor(120, 180, 240), {160, 90});
    workspace.picture("Characters/slime.png", QColor(90, 200, 90), {60, 40});
    GenericObject crate = entry("crate", "obstacles", "crate");
    crate.useGravity = true;
    crate.isDynamic = true;
    workspaceLibraryObjects = {crate,
                               entry("mushroom", "obstacles", "mushroom"),
                               entry("coin", "coin", "coin"),
                               entry("sky", "background", "sky"),
                               entry("slime", "character", "slime"),
                               entry("A rather long element name", "character", "missing")};
    makeBody();
    body->resize(BodyContainerView::columnWidth, 480);
    settle();
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        test::flush();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(body.get(), dark ? "library-dark" : "library-light"));
    }
}

// --- the floating panel

class PanelTest : public BodyTest {
protected:
    void makePanel() {
        panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        panel->setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new navigationViewEdit(*settings, settings->selectedProjectTab(), panel.get());
        layout->addWidget(view);
        panel->setGeometry(QRect(QPoint(300, 200), QSize(510, 300)));
        panel->show();
        test::flush();
    }
    void TearDown() override {
        panel.reset();
        BodyTest::TearDown();
    }

    // Two new levels, in their order; none when they could not be made.
    std::pair<projectTabPtr, projectTabPtr> twoNewTabs() {
        settings->newLevel();
        settings->newLevel();
        test::flush();
        const auto& tabs = settings->projectTabs();
        if (tabs.size() < 2) return {};
        return {tabs[tabs.size() - 2], tabs.back()};
    }

    // A new level with the panel over it, one obstacle "R1" at {10, 20}, chosen in the node list.
    std::shared_ptr<elementNode> panelWithChosenRock() {
        settings->newLevel();
        test::flush();
        makePanel();
        sceneEditor& scene = *settings->selectedProjectTab()->currentScene();
        auto rock = elementNode::make();
        rock->name = "R1";
        rock->position = {10, 20};
        scene.obstacleNodes->addChild(rock);
        settings->setNodeListItemSelected("rows");
        test::flush();
        QComboBox* nodes = view->nodeListPicker();
        EXPECT_EQ(nodes->count(), 3);
        nodes->setCurrentIndex(2);
        emit nodes->activated(2);
        test::flush();
        return rock;
    }

    void mouse(QEvent::Type type, QWidget* target, QPoint global, Qt::MouseButtons buttons) {
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QMouseEvent event(type, local, QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    std::unique_ptr<QWidget> panel;
    navigationViewEdit* view = nullptr;
};

TEST_F(PanelTest, RowsActOnTheShownTabsScene) {
    test::RecordedOperations ops;
    const auto [first, second] = twoNewTabs();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->currentScene() && second->currentScene());
    settings->selectTab(first);
    test::flush();
    makePanel();
    // Nothing runs for the values present when the rows show.
    EXPECT_TRUE(ops.calls.empty());

    // Another tab shown: the rows act on it, not on the tab the panel was made with.
    settings->selectTab(second);
    test::flush();
    EXPECT_TRUE(ops.calls.empty());
    test::click(view->positionStepper()->xPlus());
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0].op, "setScenePosition");
    EXPECT_EQ(ops.calls[0].scene, second->currentScene().get());
    EXPECT_EQ(ops.calls[0].text, "scenePosition");
    EXPECT_EQ(editValueAs<CGPoint>(*ops.calls[0].value), (CGPoint{50, 0}));
    EXPECT_EQ(second->scenePosition(), (CGPoint{50, 0}));
    EXPECT_EQ(first->scenePosition(), (CGPoint{0, 0}));
    EXPECT_EQ(second->currentScene()->navigationNodes->position, (CGPoint{-50, 0}));
    // The stepper stays inside 0 ... max: minus is disabled at 0 on y.
    EXPECT_FALSE(view->positionStepper()->yMinus()->isEnabled());

    test::click(view->backgroundSwitch());
    EXPECT_TRUE(second->backgroundElementsHidden());
    EXPECT_TRUE(second->currentScene()->backgroundNodes->isHidden);
    EXPECT_TRUE(second->currentScene()->pinnedBackgroundNodes->isHidden);
    EXPECT_FALSE(first->currentScene()->backgroundNodes->isHidden);
    EXPECT_FALSE(second->currentScene()->obstacleNodes->isHidden);

    // Node List: the rows of the shown tab's scene; choosing one sends its tag.
    auto crate = elementNode::make();
    crate->name = "ABC";
    second->currentScene()->obstacleNodes->addChild(crate);
    settings->setNodeListItemSelected("redraw");
    test::flush();
    QComboBox* nodes = view->nodeListPicker();
    ASSERT_EQ(nodes->count(), 3);
    EXPECT_EQ(nodes->itemText(0), "Select a Node");
    EXPECT_EQ(nodes->itemText(1), "Obstacles");
    nodes->setCurrentIndex(2);
    emit nodes->activated(2);
    test::flush();
    crate->removeFromParent();
    EXPECT_EQ(view->nodeListSelected(), "0:ABC");
    ASSERT_EQ(ops.calls.size(), 2u);
    EXPECT_EQ(ops.calls[1].op, "selectElement");
    EXPECT_EQ(ops.calls[1].text, "0:ABC");
    EXPECT_EQ(ops.calls[1].scene, second->currentScene().get());

    // Scaling: "150%" passes "1.50": the scene view area becomes 1.5 times the scene.
    QComboBox* scaling = view->scalingPicker();
    ASSERT_EQ(scaling->count(), 8);
    EXPECT_EQ(scaling->currentText(), "100%");
    scaling->setCurrentIndex(scaling->findText("150%"));
    emit scaling->activated(scaling->currentIndex());
    test::flush();
    EXPECT_EQ(settings->scaledValue(), "1.50");
    const CGSize size = second->currentScene()->size;
    EXPECT_EQ(settings->scrollerViewSize(), (CGSize{size.width * 1.5, size.height * 1.5}));

    // Without a scene only the tab's value changes.
    second->setCurrentScene(nullptr);
    test::flush();
    const size_t before = ops.calls.size();
    test::click(view->positionStepper()->xPlus());
    EXPECT_EQ(second->scenePosition(), (CGPoint{100, 0}));
    EXPECT_EQ(ops.calls.size(), before);
}

// Another tab shown keeps the rows: they show that tab's values as rows made for it would, nothing
// runs for the values it comes with, and the edits go to it; the node list takes its scene's rows.
TEST_F(PanelTest, RowsKeptForAnotherTabShowItsValues) {
    test::RecordedOperations ops;
    const auto [first, second] = twoNewTabs();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->currentScene() && second->currentScene());
    first->setScenePosition({100, 0});
    second->setBackgroundElementsHidden(true);
    auto crate = elementNode::make();
    crate->name = "ABC";
    second->currentScene()->obstacleNodes->addChild(crate);
    settings->selectTab(first);
    test::flush();
    makePanel();
    LabelledPointStepper* stepper = view->positionStepper();
    QComboBox* nodes = view->nodeListPicker();
    EXPECT_DOUBLE_EQ(stepper->xField()->text().toDouble(), 100);
    EXPECT_FALSE(view->backgroundSwitch()->isChecked());
    EXPECT_EQ(nodes->count(), 1);

    struct Shown {
        double x;
        bool hidden;
        int nodeRows;
    };
    const auto check = [&](const projectTabPtr& tab, Shown shown) {
        settings->selectTab(tab);
        test::flush();
        EXPECT_EQ(view->positionStepper(), stepper);
        EXPECT_DOUBLE_EQ(stepper->xField()->text().toDouble(), shown.x);
        EXPECT_EQ(stepper->xMinus()->isEnabled(), shown.x > 0);
        EXPECT_EQ(view->backgroundSwitch()->isChecked(), shown.hidden);
        EXPECT_EQ(nodes->count(), shown.nodeRows);
        EXPECT_TRUE(view->nodeListSelected().empty());
        EXPECT_TRUE(ops.calls.empty());
    };
    check(second, {0, true, 3});
    check(first, {100, false, 1});
    check(second, {0, true, 3});

    // The edits go to the tab shown.
    test::click(stepper->xPlus());
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0].op, "setScenePosition");
    EXPECT_EQ(ops.calls[0].scene, second->currentScene().get());
    EXPECT_EQ(second->scenePosition(), (CGPoint{50, 0}));
    EXPECT_EQ(first->scenePosition(), (CGPoint{100, 0}));
    test::click(view->backgroundSwitch());
    EXPECT_FALSE(second->backgroundElementsHidden());
    EXPECT_FALSE(second->currentScene()->backgroundNodes->isHidden);
    nodes->setCurrentIndex(2);
    emit nodes->activated(2);
    test::flush();
    ASSERT_EQ(ops.calls.size(), 2u);
    EXPECT_EQ(ops.calls[1].op, "selectElement");
    EXPECT_EQ(ops.calls[1].text, "0:ABC");
    EXPECT_EQ(ops.calls[1].scene, second->currentScene().get());
    crate->removeFromParent();
}

// A value being typed in the position field when another tab is shown goes to the tab it was typed
// for as the focus moves on (here to a field beside the panel), and the field then shows the other
// tab's position.
TEST_F(PanelTest, ATypedPositionStaysWithItsTab) {
    const auto [first, second] = twoNewTabs();
    ASSERT_TRUE(first && second);
    settings->selectTab(first);
    test::flush();
    makePanel();
    auto* elsewhere = new QLineEdit(panel.get());
    elsewhere->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    NumberField* x = view->positionStepper()->xField();
    x->setFocus();
    ASSERT_TRUE(x->hasFocus());
    x->selectAll();
    QTest::keyClicks(x, "150");

    settings->selectTab(second);
    test::flush();
    EXPECT_EQ(first->scenePosition(), (CGPoint{150, 0}));
    EXPECT_EQ(second->scenePosition(), (CGPoint{0, 0}));
    EXPECT_DOUBLE_EQ(view->positionStepper()->xField()->text().toDouble(), 0);
    EXPECT_TRUE(elsewhere->hasFocus());
}

// The closed node list follows the scene: its chosen row's text follows the element (a pass walks no
// layer for it), a node added or removed brings every row anew, and opening the menu does too.
TEST_F(PanelTest, NodeListFollowsTheSceneWhileClosed) {
    test::RecordedOperations ops;
    const auto rock = panelWithChosenRock();
    ASSERT_FALSE(HasFailure());
    sceneEditor& scene = *settings->selectedProjectTab()->currentScene();
    QComboBox* nodes = view->nodeListPicker();
    EXPECT_EQ(view->nodeListSelected(), "0:R1");
    EXPECT_EQ(nodes->currentText(), "{10.0,20.0}    ");

    // The element moves: the chosen row shows where it is now.
    rock->position = {30, 40};
    settings->setNodeListItemSelected("moved");
    test::flush();
    EXPECT_EQ(nodes->currentIndex(), 2);
    EXPECT_EQ(nodes->currentText(), "{30.0,40.0}    ");

    // Another element: every row anew, the choice kept.
    auto stone = elementNode::make();
    stone->name = "S1";
    scene.obstacleNodes->addChild(stone);
    settings->setNodeListItemSelected("added");
    test::flush();
    ASSERT_EQ(nodes->count(), 4);
    EXPECT_EQ(nodes->currentText(), "{30.0,40.0}    ");

    // Moved while another row's text is stale: opening the menu shows every row as it is.
    stone->position = {5, 5};
    static_cast<PickerMenu*>(nodes)->showPopup();
    static_cast<PickerMenu*>(nodes)->hidePopup();
    EXPECT_EQ(nodes->itemText(3), "{5.0,5.0}    ");
    EXPECT_EQ(nodes->currentIndex(), 2);

    // One element goes and another comes in its place within one pass: the rows are as many as
    // before, but the chosen row no longer shows the chosen element, and the choice is found again.
    auto crate = elementNode::make();
    crate->name = "C1";
    stone->removeFromParent();
    scene.obstacleNodes->addChild(crate);
    scene.obstacleNodes->children().front()->removeFromParent();
    scene.obstacleNodes->addChild(rock);
    settings->setNodeListItemSelected("swapped");
    test::flush();
    ASSERT_EQ(nodes->count(), 4);
    EXPECT_EQ(nodes->currentIndex(), 3);
    EXPECT_EQ(nodes->currentText(), "{30.0,40.0}    ");
    EXPECT_EQ(nodes->itemText(2), "{0.0,0.0}    ");

    rock->removeFromParent();
    crate->removeFromParent();
    settings->setNodeListItemSelected("gone");
    test::flush();
    EXPECT_EQ(nodes->count(), 1);
    EXPECT_EQ(nodes->currentIndex(), -1);
}

// The panel stands over the scene view, which is drawn again under whatever of the panel is drawn: a
// pass that changes nothing the panel shows draws none of it again, and the chosen row's text changing
// draws the node list again with the new text.
TEST_F(PanelTest, APassDrawsAgainOnlyWhatChanged) {
    const auto rock = panelWithChosenRock();
    QComboBox* nodes = view->nodeListPicker();
    QCoreApplication::processEvents();

    struct PaintCounter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints[watched];
            return false;
        }
    } counter;
    for (QWidget* widget : {static_cast<QWidget*>(nodes), static_cast<QWidget*>(view->chevron())})
        widget->installEventFilter(&counter);
    const auto pass = [] {
        UpdatePass::shared().request();
        test::flush();
        QCoreApplication::processEvents();
    };
    pass();
    EXPECT_EQ(counter.paints[nodes], 0);
    EXPECT_EQ(counter.paints[view->chevron()], 0);

    rock->position = {30, 40};
    pass();
    EXPECT_GE(counter.paints[nodes], 1);
    EXPECT_EQ(counter.paints[view->chevron()], 0);
    EXPECT_EQ(nodes->currentText(), "{30.0,40.0}    ");

    // Collapsed: the chevron turns.
    test::click(view->chevron());
    pass();
    EXPECT_GE(counter.paints[view->chevron()], 1);
    test::click(view->chevron());
    test::flush();
}

TEST_F(PanelTest, NodeListRows) {
    settings->newLevel();
    test::flush();
    const projectTabPtr tab = settings->selectedProjectTab();
    EXPECT_EQ(getPickerContent(*settings, nullptr, pickerType::NodeList).rows(),
              (std::vector<PickerRow>{{"Select a Node", ""}}));
    sceneEditor& scene = *tab->currentScene();
    trovalinth::Background background;
    trovalinth::BackgroundImage sky;
    sky.image = "sky";
    sky.pinned = true;
    trovalinth::BackgroundImage bare;
    bare.id.reset();
    background.backgrounds = std::vector<trovalinth::BackgroundImage>{sky, bare};
    scene.backgroundList = background;
    auto ground = elementNode::make();
    ground->position = {1.5, 2};
    auto obstacle = elementNode::make();
    obstacle->name = "OB1";
    obstacle->position = {10, 20};
    obstacle->obstacleOverrides = trovalinth::Obstacle{};
    obstacle->obstacleOverrides->image = "crate";
    auto coin = elementNode::make();
    coin->name = "C1";
    coin->coinOverrides = trovalinth::Coin{};
    auto plain = platform::SKNode::node();
    scene.groundNodes->addChild(ground);
    scene.obstacleNodes->addChild(obstacle);
    scene.coinNodes->addChild(coin);
    scene.characterNodes->addChild(plain);
    const std::vector<PickerRow> expected{
        {"Select a Node", ""},
        {"Background Objects", "", true},
        {"{0, 0}    Image: sky  Pinned: true", QString::fromStdString("7:" + sky.id->uuidString())},
        {"{0, 0}    Image:   Pinned: false", "7:"},
        {"Ground Objects", "", true},
        {"{1.5,2.0}    ", "6:"},
        {"Obstacles", "", true},
        {"{10.0,20.0}      Image: crate", "0:OB1"},
        {"Enemy Objects", "", true},
        {"Coin Objects", "", true},
        {"Position: {0.0,0.0}  ", "3:C1"},
    };
    EXPECT_EQ(getPickerContent(*settings, tab, pickerType::NodeList).rows(), expected);
    const auto scaled = getPickerContent(*settings, tab, pickerType::Scaled).rows();
    ASSERT_EQ(scaled.size(), 8u);
    EXPECT_EQ(scaled[4], (PickerRow{"150%", "1.50"}));
    EXPECT_EQ(scaled[7], (PickerRow{"300%", "3.00"}));
    for (const auto& layer : scene.layers())
        if (layer != scene.navigationNodes) layer->removeAllChildren();
}

TEST_F(PanelTest, CollapsedStateIsStoredAtOnceAndRestoredByANewPanel) {
    makePanel();
    EXPECT_FALSE(view->isCollapsed());
    EXPECT_TRUE(view->rowsBox()->isVisibleTo(view));
    test::click(view->chevron());
    EXPECT_TRUE(view->isCollapsed());
    EXPECT_FALSE(view->rowsBox()->isVisibleTo(view));
    EXPECT_TRUE(UserDefaults::standard().boolForKey("menuCollapsed_navViewEdit"));
    makePanel();
    EXPECT_TRUE(view->isCollapsed());
    EXPECT_FALSE(view->rowsBox()->isVisibleTo(view));
    test::click(view->chevron());
    EXPECT_FALSE(UserDefaults::standard().boolForKey("menuCollapsed_navViewEdit"));
}

TEST_F(PanelTest, ADragMovesThePanelByTheMouseAfterTenPixels) {
    makePanel();
    QWidget* plate = view->plate();
    const QPoint start = plate->mapToGlobal(QPoint(4, 4));
    const QPoint origin = panel->pos();
    mouse(QEvent::MouseButtonPress, plate, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, plate, start + QPoint(6, 6), Qt::LeftButton); // under 10: no drag yet
    EXPECT_EQ(panel->pos(), origin);
    mouse(QEvent::MouseMove, plate, start + QPoint(12, 0), Qt::LeftButton); // first step: moves nothing
    EXPECT_EQ(panel->pos(), origin);
    EXPECT_EQ(UserDefaults::standard().doubleForKey("menuPosX_navViewEdit"), origin.x());
    mouse(QEvent::MouseMove, plate, start + QPoint(40, 25), Qt::LeftButton);
    EXPECT_EQ(panel->pos(), origin + QPoint(28, 25));
    mouse(QEvent::MouseMove, plate, start + QPoint(30, 30), Qt::LeftButton);
    EXPECT_EQ(panel->pos(), origin + QPoint(18, 30));
    EXPECT_EQ(UserDefaults::standard().doubleForKey("menuPosX_navViewEdit"), panel->x());
    EXPECT_EQ(UserDefaults::standard().doubleForKey("menuPosY_navViewEdit"), panel->y());
    mouse(QEvent::MouseButtonRelease, plate, start + QPoint(30, 30), Qt::NoButton);
    // A new drag starts over: its first step moves nothing.
    const QPoint moved = panel->pos();
    mouse(QEvent::MouseButtonPress, plate, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, plate, start + QPoint(0, 20), Qt::LeftButton);
    EXPECT_EQ(panel->pos(), moved);
    mouse(QEvent::MouseButtonRelease, plate, start + QPoint(0, 20), Qt::NoButton);
}

TEST_F(PanelTest, TheMainWindowFillsThePanelAndTheLibraryColumn) {
    MainMenu_Mac main(*settings);
    main.resize(1100, 620);
    main.show();
    test::flush();
    auto* controller = main.floatingController();
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(controller->window()->findChild<navigationViewEdit*>(), nullptr);
    EXPECT_NE(main.librarySlot()->findChild<BodyContainerView*>(), nullptr);
    main.toggleObjectLibrary();
    test::flush();
    EXPECT_TRUE(main.librarySlot()->isVisible());
    EXPECT_EQ(main.librarySlot()->width(), BodyContainerView::columnWidth);

    workspace.picture("Obstacles/crate.png", QColor(176, 120, 60), {64, 64});
    workspace.picture("Coins/coin.png", QColor(250, 200, 40), {32, 32});
    workspaceLibraryObjects = {entry("crate", "obstacles", "crate"), entry("coin", "coin", "coin")};
    settings->setIsDark(true);
    test::flush();
    settle();
    EXPECT_EQ(main.librarySlot()->findChild<BodyContainerView*>()->cells().size(), 2u);
    EXPECT_TRUE(test::saveScreenshot(&main, "main-window-library-dark"));
    settings->setIsDark(false);
    test::flush();
}

TEST_F(PanelTest, PanelScreenshots) {
    settings->newLevel();
    test::flush();
    // The panel as the main window makes it, over a backdrop of the window's colour.
    QWidget backdrop;
    backdrop.resize(530, 320);
    backdrop.setAutoFillBackground(true);
    auto* content = new navigationViewEdit(*settings, settings->selectedProjectTab());
    FloatingWindowController controller(QPoint(100, 100), content);
    controller.showWindow();
    test::flush();
    // Each shot returns the panel's own picture, for the checks below.
    auto shoot = [&](const QString& name) {
        QCoreApplication::processEvents();
        if (QWidget* focus = controller.window()->focusWidget()) focus->clearFocus();
        backdrop.setPalette(Theme::palette(Theme::isDark()));
        QPixmap shot = backdrop.grab();
        const QPixmap panelShot = controller.window()->grab();
        QPainter p(&shot);
        p.drawPixmap(10, 10, panelShot);
        p.end();
        EXPECT_TRUE(shot.save(test::screenshotPath(name)));
        EXPECT_EQ(test::clippedTexts(controller.window()), QStringList()) << name.toStdString();
        return panelShot.toImage();
    };
    QImage shots[2];
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        test::flush();
        shots[dark] = shoot(dark ? "floating-panel-dark" : "floating-panel");
    }
    // The panel's fill and texts follow the appearance.
    const QColor lightFill = test::dominantColour(shots[0]), darkFill = test::dominantColour(shots[1]);
    EXPECT_GT(lightFill.lightness(), 180) << lightFill.name(QColor::HexArgb).toStdString();
    EXPECT_LT(darkFill.lightness(), 90) << darkFill.name(QColor::HexArgb).toStdString();
    // The texts in the label colour cover 0.30% of the light panel and 0.52% of the dark one (0.17% of the
    // light panel's lower half): each must keep at least four fifths of that.
    EXPECT_GT(test::shareOfColour(shots[0], Theme::color(ThemeRole::label, false), 24, lightFill), 0.0024);
    EXPECT_GT(test::shareOfColour(shots[1], Theme::color(ThemeRole::label, true), 24, darkFill), 0.0041);
    Theme::setDark(false);
    settings->setIsDark(false);
    test::click(content->chevron());
    const QImage collapsed = shoot("floating-panel-collapsed");
    // Collapsed, the panel folds to its button: nothing of its content is drawn below it any more.
    EXPECT_TRUE(content->isCollapsed());
    const auto lowerHalf = [](const QImage& image) {
        return image.copy(0, image.height() / 2, image.width(), image.height() - image.height() / 2);
    };
    const QColor text = Theme::color(ThemeRole::label, false);
    EXPECT_GT(test::shareOfColour(lowerHalf(shots[0]), text, 24, lightFill), 0.0013);
    EXPECT_EQ(test::shareOfColour(lowerHalf(collapsed), text, 24, lightFill), 0);
}

} // namespace
