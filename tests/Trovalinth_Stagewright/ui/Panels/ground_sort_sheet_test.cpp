// The ground sort-order sheet over a real level with four ground sections: its rows and previews, the
// moves, Update writing the order into the level, Cancel, the single rebuild request per opening and
// the screenshots.

#include "../aux_model_fixture.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"
#include "Trovalinth_Stagewright/Views/Panels/GroundSortSheet.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::flush;

// Counts the requests for a fresh build of the ground rows.
class CountingSettings : public SceneSettings {
public:
    // Counts the request and then calls the base, so every request still rebuilds the items.
    void reloadGroundOrderItems() override {
        ++reloads;
        SceneSettings::reloadGroundOrderItems();
    }
    int reloads = 0;
};

// Runs its own CountingSettings and workspace instead of a shared scene, and opens a level with
// four ground sections.
class GroundSortSheetTest : public test::AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        // The access-gate check is saved so TearDown can restore it after a test replaces it.
        savedCheck = WorkspaceAccessGate::check();
        settings = std::make_unique<CountingSettings>();
        workspace = openNewWorkspace(*settings);
        // Plain-colour pictures let the tests identify a preview by its centre pixel.
        picture("Ground/dirt", QColor(120, 80, 40));
        picture("Ground/rock_top", Qt::darkGray);
        picture("Ground/lava_top", QColor(240, 90, 20));
        picture("Ground/trough_top_one", QColor(40, 110, 220));

        const std::string file = path("Ground.plist");
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/sheets/Ground.plist");
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(platform::files::atomicWrite(file, *bytes));
        ASSERT_TRUE(settings->openLevel(file).opened);
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab && tab->currentScene());
        ASSERT_FALSE(tab->isProjectDirty());
        // A copy of the level's sections, used later to check that reordering changes only their
        // order.
        original = *tab->selectedLevel()->ground;
        ASSERT_EQ(original.size(), 4u);
    }
    void TearDown() override {
        // QPointer is null once the sheet is gone, so this delete is then a no-op. The sheet and
        // body go before the gate is restored and the settings are released.
        delete sheet.data();
        body.reset();
        flush();
        WorkspaceAccessGate::check() = savedCheck;
        tab.reset();
        settings.reset();
        AuxModelTest::TearDown();
    }

    // Writes a 60 x 40 PNG of one colour under the workspace's Assets/Images.
    void picture(const std::string& name, const QColor& colour) {
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(workspace + "Assets/Images/" + name + ".png")));
    }

    // The toolbar's request, then the sheet made as the body makes it.
    groundReorderView* open() {
        // Deletes any earlier sheet, requests the items and runs the event loop so the four items
        // exist before the sheet is made without a parent and opened as a dialog.
        delete sheet.data();
        settings->reloadGroundOrderItems();
        QCoreApplication::processEvents();
        EXPECT_EQ(settings->groundOrderItems().size(), 4u);
        sheet = qobject_cast<groundReorderView*>(makeGroundReorderView(*settings, nullptr));
        sheet->resize(640, 560);
        sheet->open();
        flush();
        return sheet;
    }

    // The sections by the last digit of their ids: "1234" is the level's own order.
    static std::string order(const std::vector<GroundSection>& ground) {
        // Sections without an id show as '?', so a lost id shows up in the string.
        std::string out;
        for (const auto& section : ground)
            out += section.id ? section.id->uuidString().back() : '?';
        return out;
    }
    // Row ids are not optional, so no placeholder is needed here.
    static std::string order(const std::vector<groundOrderItem>& rows) {
        std::string out;
        for (const auto& row : rows)
            out += row.id.uuidString().back();
        return out;
    }
    std::string levelOrder() const { return order(*tab->selectedLevel()->ground); }

    std::unique_ptr<CountingSettings> settings;
    std::string workspace;
    projectTabPtr tab;
    std::vector<GroundSection> original;
    QPointer<groundReorderView> sheet;
    std::unique_ptr<BodyContainerView> body;
    WorkspaceAccessGate::Check savedCheck;
};

// Checks each row's text lines and its preview picture.
TEST_F(GroundSortSheetTest, RowsShowEachSectionByItsType) {
    open();
    ASSERT_TRUE(sheet->list());
    EXPECT_EQ(sheet->emptyMessage(), nullptr);
    EXPECT_EQ(order(sheet->sets()), "1234");
    // A row's display text is split on newlines into its labelled lines.
    const auto lines = [&](int row) {
        return sheet->list()->model()->index(row, 0).data(Qt::DisplayRole).toString().split('\n');
    };
    const QString name0 = QString::fromStdString(sheet->sets()[0].name);
    // A stacked section lists its image names, its stacking and its repeat count; the water and
    // lava rows show their type and distance instead.
    EXPECT_EQ(lines(0),
              (QStringList{"Name: " + name0, "Image: dirt,grass", "Stacked: true", "Repeat Times: 3"}));
    EXPECT_EQ(lines(1), (QStringList{"Name: " + QString::fromStdString(sheet->sets()[1].name),
                                     "Ground Type: Water", "Distance: {0.0,0.0}"}));
    EXPECT_EQ(lines(2), (QStringList{"Name: " + QString::fromStdString(sheet->sets()[2].name),
                                     "Ground Type: Lava", "Distance: {120.0,0.0}"}));
    EXPECT_EQ(lines(3)[2], "Stacked: false");

    // Previews: the first name of a Ground image list, the type's own picture otherwise.
    const auto previewColour = [&](int row) {
        const QImage image = sheet->list()->model()->index(row, 0).data(Qt::DecorationRole).value<QImage>();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    // Row 0 takes "dirt", the first name of its list. Water uses trough_top_one and lava uses
    // lava_top.
    EXPECT_EQ(previewColour(0), QColor(120, 80, 40));
    EXPECT_EQ(previewColour(1), QColor(40, 110, 220));
    EXPECT_EQ(previewColour(2), QColor(240, 90, 20)) << "lava_top, whatever the record's image";
}

// Checks moveOffsets on plain strings, then a move in the sheet and where a drop lands.
TEST_F(GroundSortSheetTest, MovesKeepOrderAndLandBeforeTheDestination) {
    struct Case {
        std::vector<int> sources;
        int destination;
        std::string result;
    };
    // The sources are taken out and put back, in list order, before the original destination
    // index. For example {3,1} to 0 moves "2" and "4" to the front, giving "2413". Destination 1
    // or 2 for source 1 changes nothing.
    const std::vector<Case> cases = {
        {{0}, 3, "2314"}, {{3}, 0, "4123"},    {{1}, 1, "1234"},    {{1}, 2, "1234"},
        {{0}, 4, "2341"}, {{0, 2}, 4, "2413"}, {{3, 1}, 0, "2413"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list = {"1", "2", "3", "4"};
        moveOffsets(list, c.sources, c.destination);
        std::string joined;
        for (const auto& s : list)
            joined += s;
        EXPECT_EQ(joined, c.result) << c.destination;
    }

    open();
    platform::CapturedOutput printed;
    // A move prints exactly one log line.
    sheet->moveRows({0}, 3);
    EXPECT_EQ(order(sheet->sets()), "2314");
    ASSERT_EQ(printed.lines().size(), 1u);
    EXPECT_EQ(printed.lines()[0], "sets: 1 indexes   from: 1 indexes, to: 3");

    // A drop below the last row lands at the end, one in the upper half of a row before that row.
    GroundOrderListView* list = sheet->list();
    // A drop below the last row gives the row count (4); a drop in the upper half of row 3 gives
    // 3. Neither changes the rows.
    const QRect last = list->visualRect(list->model()->index(3, 0));
    EXPECT_EQ(list->destinationAt(QPoint(10, last.bottom() + 5)), 4);
    EXPECT_EQ(list->destinationAt(QPoint(10, last.top() + 2)), 3);
    EXPECT_EQ(list->model()->rowCount(), 4);
}

// Checks that Update closes the sheet once, writes the new order into the level, keeps every
// section's fields and marks the project dirty.
TEST_F(GroundSortSheetTest, UpdateWritesTheOrderIntoTheLevelAndMarksItChanged) {
    open();
    // The flag is raised so the test can see Update clear it.
    settings->setIsGroundInspectorPresented(true);
    sheet->moveRows({0}, 4);
    QSignalSpy finished(sheet.data(), &QDialog::finished);
    test::click(sheet->updateTile());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(settings->isGroundInspectorPresented());
    EXPECT_EQ(levelOrder(), "2341");
    // Sections are matched to the originals by id, so only their order may differ.
    for (const GroundSection& section : *tab->selectedLevel()->ground) {
        const auto was =
            std::find_if(original.begin(), original.end(), [&](const auto& s) { return s.id == section.id; });
        ASSERT_NE(was, original.end());
        EXPECT_EQ(section.image, was->image);
        EXPECT_EQ(section.repeatCount, was->repeatCount);
        EXPECT_EQ(section.distance, was->distance);
        EXPECT_EQ(section.groundType, was->groundType);
    }
    // The scene was built again from the level, in the new order.
    settings->reloadGroundOrderItems();
    QCoreApplication::processEvents();
    EXPECT_EQ(order(settings->groundOrderItems()), "2341");
    EXPECT_TRUE(tab->isProjectDirty()) << "the new order is saved with the file";
}

// Checks that Update with no move and Cancel after moves leave the level, the scene and the dirty
// flag as they were.
TEST_F(GroundSortSheetTest, UpdateWithoutMoveAndCancelLeaveTheFileAlone) {
    open();
    test::click(sheet->updateTile());
    EXPECT_EQ(levelOrder(), "1234");
    EXPECT_FALSE(tab->isProjectDirty());

    open();
    // The scene and the shared items are kept so Cancel can be shown to rebuild neither.
    const auto scene = tab->currentScene();
    const auto shared = settings->groundOrderItems();
    sheet->moveRows({3}, 0);
    sheet->moveRows({2}, 0);
    test::click(sheet->cancelTile());
    EXPECT_FALSE(settings->isGroundInspectorPresented());
    EXPECT_EQ(tab->currentScene(), scene);
    EXPECT_EQ(settings->groundOrderItems(), shared);
    EXPECT_EQ(levelOrder(), "1234");
    EXPECT_FALSE(tab->isProjectDirty());
}

// Two openings through the body's factory, each counting rebuild requests and checking the sheet's
// working list.
TEST_F(GroundSortSheetTest, OneRebuildPerOpeningAndTheWorkingListStays) {
    // The real sheet factory is put in for the body and restored at the end.
    auto saved = BodyContainerView::groundOrderSheetFactory();
    BodyContainerView::groundOrderSheetFactory() = makeGroundReorderView;
    body = std::make_unique<BodyContainerView>(*settings);
    body->show();
    for (int opening = 1; opening <= 2; ++opening) {
        settings->reloads = 0;
        settings->reloadGroundOrderItems(); // the toolbar
        // Several event rounds let queued rebuilds and the sheet's creation settle before
        // counting.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
            flush();
        }
        sheet = qobject_cast<groundReorderView*>(body->groundOrderSheet());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(settings->reloads, 2) << "the toolbar's and the sheet's own, no more";
        EXPECT_EQ(order(sheet->sets()), "1234") << "each opening starts from the shown order";
        sheet->moveRows({0}, 2);
        // Emptying the shared items after a move does not reach the sheet, which keeps its own
        // copy.
        settings->setGroundOrderItems({});
        flush();
        EXPECT_EQ(order(sheet->sets()), "2134") << "a later rebuild never replaces the working list";
        test::click(sheet->cancelTile());
        QCoreApplication::processEvents();
        flush();
        // Cancel removes the sheet from the body, so the next opening makes a new one.
        EXPECT_EQ(body->groundOrderSheet(), nullptr);
    }
    BodyContainerView::groundOrderSheetFactory() = saved;
}

TEST_F(GroundSortSheetTest, PreviewsAskForTheFolderOncePerOpening) {
    int asked = 0;
    // A check that returns a message refuses access to the folder; each call is counted.
    WorkspaceAccessGate::check() = [&](const std::string&) -> std::optional<std::string> {
        ++asked;
        return std::string("The folder could not be reached.");
    };
    platform::CapturedOutput printed;
    open();
    // Three repaints still lead to a single request and a single logged line.
    for (int i = 0; i < 3; ++i)
        sheet->grab();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sheet->accessRequests(), 1);
    EXPECT_EQ(std::count(printed.lines().begin(), printed.lines().end(),
                         "loadNSImagePreview: The folder could not be reached."),
              1);
    const QImage shown = sheet->list()->model()->index(0, 0).data(Qt::DecorationRole).value<QImage>();
    EXPECT_FALSE(shown.isNull()) << "the placeholder stands in";

    // A check that grants access, to show that the next opening asks again.
    WorkspaceAccessGate::check() = [&](const std::string&) -> std::optional<std::string> {
        ++asked;
        return std::nullopt;
    };
    open();
    EXPECT_EQ(asked, 2) << "a new opening asks again";
}

TEST_F(GroundSortSheetTest, EmptyListShowsTheMessageAndUpdateStillReloads) {
    // A new level has no ground sections, so the sheet shows its message instead of a list.
    settings->closeProjectTab(tab->id());
    settings->newLevel();
    tab = settings->selectedProjectTab();
    settings->reloadGroundOrderItems();
    QCoreApplication::processEvents();
    delete sheet.data();
    sheet = qobject_cast<groundReorderView*>(makeGroundReorderView(*settings, nullptr));
    sheet->resize(500, 500);
    sheet->open();
    flush();
    EXPECT_EQ(sheet->list(), nullptr);
    ASSERT_TRUE(sheet->emptyMessage());
    EXPECT_EQ(sheet->emptyMessage()->text(), "No ground elements to be sorted.");
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        EXPECT_TRUE(test::saveScreenshot(sheet, QStringLiteral("ground-sort-sheet-empty") +
                                                    (dark ? "-dark" : "-light")));
    }
    Theme::setDark(false);
    const auto scene = tab->currentScene();
    // Even with nothing to sort, Update replaces the current scene but does not mark the project
    // dirty.
    test::click(sheet->updateTile());
    EXPECT_NE(tab->currentScene(), scene);
    EXPECT_FALSE(tab->isProjectDirty());
}

TEST_F(GroundSortSheetTest, Screenshots) {
    open();
    // Row 1 is selected so the screenshots include the selection highlight.
    sheet->list()->setCurrentIndex(sheet->list()->model()->index(1, 0));
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        flush();
        EXPECT_TRUE(
            test::saveScreenshot(sheet, QStringLiteral("ground-sort-sheet") + (dark ? "-dark" : "-light")));
    }
    // The light theme is restored for the tests that follow.
    Theme::setDark(false);
}

} // namespace
} // namespace stagewright
