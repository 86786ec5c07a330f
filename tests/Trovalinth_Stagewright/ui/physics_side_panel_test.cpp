// The physics-shape sheet's side panel: dropped pictures and their thumbnails, and the shape list with
// its rows, selection, expansion, field editors and deletion, driven through the real sheet.

#include "aux_model_fixture.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/physicsListView.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/sidePhysicsView.h"
#include "platform/foundation/output.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>

namespace stagewright::test {
namespace {

// Draws a filled rounded rectangle in the given colour on a transparent ARGB canvas of w by h
// pixels, with a 3-pixel outline in a darker shade, and saves it to path in the format its suffix
// names. A failed save ends only this helper through ASSERT_TRUE; the calling test records the
// failure and goes on.
void writePicture(const std::string& path, int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(colour.darker(150), 3));
    // The 2-pixel inset keeps the 3-pixel pen inside the image, and each corner radius is a fifth
    // of its side: a 120 by 60 picture gets radii of 24 and 12.
    painter.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), w / 5.0, h / 5.0);
    painter.end();
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// Every helper-made shape acts on actionType::all. Only a polygon gets pathDirection::both, which
// its direction menu shows as index 0; every other kind gets pathDirection::none.
physicsElement shape(physicsType type) {
    physicsElement s;
    s.type = type;
    s.action = {actionType::all};
    s.direction = type == physicsType::polygon ? pathDirection::both : pathDirection::none;
    return s;
}

// Keeps the points in the given order and pairs each one with a UUID() id; an empty vector gives a
// polygon with no vertices.
physicsElement polygon(std::vector<CGPoint> points) {
    physicsElement s = shape(physicsType::polygon);
    for (CGPoint p : points)
        s.points.push_back({UUID(), p});
    return s;
}

// The caller owns the returned data, which carries only the given URLs; an empty list gives data
// with no URLs at all.
std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

// A drop on the panel's target; true when it was taken.
bool drop(sidePhysicsView* side, const QMimeData& data) {
    // flush() runs before the result is returned, so the caller checks the panel and the sheet
    // state after the drop has been handled.
    const bool taken = side->dropImage(data);
    flush();
    return taken;
}

// Builds a workspace on disk, selects a tab, and opens one sheet per test through open(); TearDown
// destroys whatever sheet is still alive.
class PhysicsSidePanelTest : public AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        // "Game/../Drops" names the same folder as path("Drops/"), beside the workspace rather
        // than inside it, so every dropped file comes from outside the project.
        workspace = path("Game/");
        for (const char* folder : {"Assets/Images/Obstacles", "Assets/Images/Extras", "../Drops"})
            QDir().mkpath(QString::fromStdString(workspace + folder));
        // The 200 by 160 crate picture sits in the obstacles folder, matching the object's
        // obstacles type and its image name "crate".
        writePicture(workspace + "Assets/Images/Obstacles/crate.png", 200, 160, QColor(170, 120, 70));
        const std::vector<std::pair<std::string, QColor>> drops = {{"red.png", QColor(220, 60, 60)},
                                                                   {"green.png", QColor(60, 170, 90)},
                                                                   {"blue.png", QColor(60, 110, 220)}};
        // Each dropped picture is 120 by 60 in its own colour, so a later pixel read tells which
        // picture is shown.
        for (const auto& [name, colour] : drops)
            writePicture(path("Drops/") + name, 120, 60, colour);
        // A plain text file, used to check what a drop does with a local file that is not a
        // picture.
        QFile notes(QString::fromStdString(path("Drops/notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        notes.close();
        // Set only after every file exists.
        workingSpacePath = workspace;

        // Both the selected object's image and the animation's End_atlasName are "crate"; the
        // cycle-end sheet opens with exactly one image entry, as DropsAppendTheFirstLocalFileOnly
        // asserts.
        tab = projectTab::make(UUID(), "Level");
        selectedObjectModel object;
        object.type = sceneObjectType::obstacles;
        object.image = "crate";
        object.name = "crate1";
        tab->setSelectedObject(object);
        selectedAnimationModel animation;
        animation.End_atlasName = "crate";
        tab->setSelectedAnimationObject(animation);
        settings.selectTab(tab);
    }
    void TearDown() override {
        // sheet is a QPointer, so when a test has already deleted the sheet, data() is null and
        // this delete does nothing. The sheet goes before the tab is unselected and cleared.
        delete sheet.data();
        settings.selectTab(nullptr);
        tab->clearSelection();
        AuxModelTest::TearDown();
    }

    // The sheet from the cycle-end editor (pictures may be dropped) or from the inspector.
    imagePhysicsView* open(bool allowDrops, std::vector<physicsElement> shapes = {}) {
        // With drops allowed, the cycle-end presenter gets the tab; the element presenter gets
        // none. Either one may yield no sheet, and then open returns nullptr.
        sheet = allowDrops ? presentImagePhysicsForCycleEnd(settings, tab, presented, nullptr)
                           : presentImagePhysicsForElement(settings, presented, nullptr);
        if (!sheet) return nullptr;
        // Writing the shapes straight into the state refreshes no row, so rebuild() follows.
        // EachKindShowsItsEditors relies on the same call after adding a vertex.
        sheet->state().physicsElements = std::move(shapes);
        sheet->shapeList()->rebuild();
        flush();
        return sheet;
    }
    // A local-file URL into the Drops folder, which is how a real file drop arrives.
    QUrl file(const std::string& name) {
        return QUrl::fromLocalFile(QString::fromStdString(path("Drops/") + name));
    }
    sidePhysicsView* side() { return sheet->sidePhysics(); }
    physicsListView* list() { return sheet->shapeList(); }
    PhysicsShapeRow* rowAt(size_t i) { return list()->rowAt(i); }
    // Clicks the middle of the row, 6 pixels above its bottom edge.
    void clickBody(PhysicsShapeRow* row) {
        // The row's bottom padding: outside the header and every control.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() - 6));
        flush();
    }
    // Clicks 12 pixels in from the header's right end, halfway down, which toggles the row open or
    // closed.
    void clickHeader(PhysicsShapeRow* row) {
        QTest::mouseClick(row->header(), Qt::LeftButton, {},
                          QPoint(row->header()->width() - 12, row->header()->height() / 2));
        flush();
    }

    std::string workspace;
    SceneSettings settings;
    std::shared_ptr<projectTab> tab;
    // A binding that starts false and is passed to both presenters.
    Binding<bool> presented = Binding<bool>::state(false);
    // Goes null when the sheet is destroyed, so a sheet deleted inside a test is not deleted again
    // in TearDown.
    QPointer<imagePhysicsView> sheet;
};

// The element sheet has no image column or divider. The cycle-end sheet has fixed sizes: a
// 100-wide column, a 90 by 90 drop target, a 1 by 400 divider, and a list area at most 460 wide.
TEST_F(PhysicsSidePanelTest, ImageColumnOnlyWhereDropsAreAllowed) {
    ASSERT_TRUE(open(false));
    EXPECT_EQ(side()->imageColumn(), nullptr);
    EXPECT_EQ(side()->divider(), nullptr);
    EXPECT_TRUE(list()->emptyText()->isVisible());
    EXPECT_EQ(list()->emptyText()->text(), "No physics have been defined yet.");
    delete sheet.data();

    ASSERT_TRUE(open(true));
    ASSERT_NE(side()->imageColumn(), nullptr);
    EXPECT_EQ(side()->imageColumn()->width(), 100);
    EXPECT_EQ(side()->dropTarget()->size(), QSize(90, 90));
    EXPECT_EQ(side()->divider()->size(), QSize(1, 400));
    EXPECT_LE(side()->listArea()->width(), 460);

    // A shape drawn on the canvas replaces the text with its row.
    sheet->setActiveType(insertType::rectangle);
    sheet->toolMouseDown({0, 0});
    sheet->toolMouseUp({0, 0});
    flush();
    EXPECT_FALSE(list()->emptyText()->isVisible());
    EXPECT_EQ(list()->rowCount(), 1u);
}

// Each case drops one set of URLs and checks three things: whether the drop was taken, the one log
// line printed, and the image list. Only the first local file is appended. Remote URLs are
// skipped, a text file is accepted, and a repeated file is appended again. The selected index
// stays 0 throughout.
TEST_F(PhysicsSidePanelTest, DropsAppendTheFirstLocalFileOnly) {
    ASSERT_TRUE(open(true));
    // The cycle end's picture is entry 0.
    const std::vector<std::string> start = sheet->state().imageList;
    ASSERT_EQ(start.size(), 1u);
    sidePhysicsView* target = side();

    struct Case {
        const char* what;
        QList<QUrl> dropped;
        bool taken;
        std::optional<std::string> added;
    };
    const std::vector<Case> cases = {
        {"one file", {file("red.png")}, true, path("Drops/red.png")},
        {"three files: the first",
         {file("green.png"), file("blue.png"), file("red.png")},
         true,
         path("Drops/green.png")},
        {"a remote URL before a file",
         {QUrl("https://example.com/a.png"), file("blue.png")},
         true,
         path("Drops/blue.png")},
        {"not a picture", {file("notes.txt")}, true, path("Drops/notes.txt")},
        {"the same file again", {file("red.png")}, true, path("Drops/red.png")},
        {"only a remote URL", {QUrl("https://example.com/a.png")}, false, std::nullopt},
        {"no URL at all", {}, false, std::nullopt},
    };
    std::vector<std::string> expected = start;
    for (const auto& c : cases) {
        // A fresh capture in each case, so output.lines() holds only that drop's log.
        platform::CapturedOutput output;
        auto data = urls(c.dropped);
        // With no URLs, the data still carries text, so the drop is not of empty data.
        if (c.dropped.isEmpty()) data->setText("just text");
        EXPECT_EQ(drop(target, *data), c.taken) << c.what;
        if (c.added) {
            expected.push_back(*c.added);
            EXPECT_EQ(output.lines(), std::vector<std::string>{"Dropped file URL: " + *c.added}) << c.what;
        } else {
            EXPECT_TRUE(output.lines().empty()) << c.what;
        }
        EXPECT_EQ(sheet->state().imageList, expected) << c.what;
        EXPECT_EQ(sheet->state().imageIdSelected, 0) << c.what;
    }
    // A path with blanks and non-ASCII letters stays plain, not percent-encoded.
    writePicture(path("Drops/") + "é blank.png", 40, 40, Qt::yellow);
    EXPECT_TRUE(drop(target, *urls({file("é blank.png")})));
    EXPECT_EQ(sheet->state().imageList.back(), path("Drops/") + "é blank.png");

    // One thumbnail per entry, in list order; the text file and the missing picture show none.
    const auto& thumbnails = side()->thumbnails();
    ASSERT_EQ(thumbnails.size(), sheet->state().imageList.size());
    const std::vector<bool> shown = {true, true, true, true, false, true, true};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(thumbnails[i]->position(), i);
        EXPECT_EQ(thumbnails[i]->hasImage(), shown[i]) << i;
    }
}

TEST_F(PhysicsSidePanelTest, ThumbnailsChooseAndDeleteTheShownPicture) {
    ASSERT_TRUE(open(true));
    // Emptying the state by hand means the three drops below land at indices 0, 1 and 2 as red,
    // green and blue.
    sheet->state().imageList.clear(); // start with three dropped pictures only
    for (const char* name : {"red.png", "green.png", "blue.png"})
        ASSERT_TRUE(drop(side(), *urls({file(name)})));
    ASSERT_EQ(side()->thumbnails().size(), 3u);
    // Reads the pixel at (60, 30), the middle of a 120 by 60 drop picture, inside the filled
    // shape, so it returns that picture's colour. With no picture it returns an invalid QColor.
    const auto shownColour = [&] {
        return sheet->canvas()->picture().isNull() ? QColor() : sheet->canvas()->picture().pixelColor(60, 30);
    };
    // Each thumbnail's context menu holds a single Delete action, and triggering it removes that
    // entry.
    const auto deleteAt = [&](size_t i) {
        QMenu* menu = side()->thumbnails()[i]->makeContextMenu();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Delete");
        menu->actions()[0]->trigger();
        flush();
    };

    QTest::mouseClick(side()->thumbnails()[2], Qt::LeftButton);
    flush();
    EXPECT_EQ(sheet->state().imageIdSelected, 2);
    EXPECT_EQ(shownColour(), QColor(60, 110, 220));

    // Deleting an entry before the shown one: the index stays, so the picture that moved up shows.
    QTest::mouseClick(side()->thumbnails()[1], Qt::LeftButton);
    flush();
    deleteAt(0);
    EXPECT_EQ(sheet->state().imageList, (std::vector{path("Drops/green.png"), path("Drops/blue.png")}));
    EXPECT_EQ(sheet->state().imageIdSelected, 1);
    EXPECT_EQ(shownColour(), QColor(60, 110, 220));

    // Deleting the shown last entry: the new last one shows; deleting everything shows no picture.
    deleteAt(1);
    EXPECT_EQ(sheet->state().imageIdSelected, 0);
    EXPECT_EQ(shownColour(), QColor(60, 170, 90));
    deleteAt(0);
    EXPECT_TRUE(sheet->state().imageList.empty());
    EXPECT_EQ(sheet->state().imageIdSelected, 0);
    EXPECT_TRUE(sheet->canvas()->picture().isNull());
    EXPECT_TRUE(side()->thumbnails().empty());
}

TEST_F(PhysicsSidePanelTest, BodySelectsHeaderExpands) {
    physicsElement edge = shape(physicsType::edge);
    edge.startPoint = {-80, 0};
    edge.endPoint = {80, 0};
    ASSERT_TRUE(open(false, {edge, shape(physicsType::radius), shape(physicsType::none)}));
    ASSERT_EQ(list()->rowCount(), 3u);
    const auto& shapes = sheet->state().physicsElements;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rowAt(i)->toggleLabel()->text(), "Show");
        EXPECT_FALSE(rowAt(i)->isExpanded());
    }
    EXPECT_EQ(rowAt(0)->kindLabel()->text(), "Edge");
    EXPECT_EQ(rowAt(1)->kindLabel()->text(), "Radius");
    EXPECT_EQ(rowAt(2)->kindLabel()->text(), "None");

    // Samples 40 pixels right of the canvas centre, a point on the edge that runs from x -80 to x
    // 80 at y 0.
    const QColor before = sheet->canvas()->grab().toImage().pixelColor(sheet->canvas()->width() / 2 + 40,
                                                                       sheet->canvas()->height() / 2);
    clickBody(rowAt(0));
    // The sheet keeps the selection as the shape's id, not as its row index.
    EXPECT_EQ(sheet->selectedRow, shapes[0].id);
    EXPECT_TRUE(rowAt(0)->isSelected());
    EXPECT_FALSE(rowAt(0)->isExpanded()) << "a body tap only selects";
    const QColor after = sheet->canvas()->grab().toImage().pixelColor(sheet->canvas()->width() / 2 + 40,
                                                                      sheet->canvas()->height() / 2);
    EXPECT_GT(after.red(), before.red()) << "the selected edge is drawn in full red";

    // The header opens and closes; several rows may be open; the selection stays.
    clickHeader(rowAt(1));
    clickHeader(rowAt(2));
    EXPECT_EQ(sheet->selectedRow, shapes[0].id);
    EXPECT_TRUE(rowAt(1)->isExpanded());
    EXPECT_TRUE(rowAt(2)->isExpanded());
    EXPECT_EQ(rowAt(1)->toggleLabel()->text(), "Hide");
    clickHeader(rowAt(1));
    EXPECT_FALSE(rowAt(1)->isExpanded());
    EXPECT_TRUE(rowAt(2)->isExpanded());
    EXPECT_EQ(list()->showselectedRow(), std::vector<UUID>{shapes[2].id});
}

// Every row's captions start with "Action" and "Frames affected", followed by those of its kind.
// The rectangle has one point editor, for its centre; the edge has two and the polygon one per
// vertex.
TEST_F(PhysicsSidePanelTest, EachKindShowsItsEditors) {
    // A polygon whose direction is up, which is not one of the three entries in its menu.
    physicsElement wayward = polygon({{0, 0}, {10, 0}, {10, 10}});
    wayward.direction = pathDirection::up;
    ASSERT_TRUE(open(false, {shape(physicsType::edge), polygon({}), wayward, shape(physicsType::radius),
                             shape(physicsType::rect), shape(physicsType::none)}));
    struct Case {
        size_t row;
        QStringList captions;
        size_t points;
    };
    const QStringList common = {"Action", "Frames affected"};
    const std::vector<Case> cases = {
        {0, common + QStringList{"Start point", "End point"}, 2},
        {1, common + QStringList{"Direction"}, 0},
        {2, common + QStringList{"Direction", "Point", "Point", "Point"}, 3},
        {3, common + QStringList{"Radius"}, 0},
        {4, common + QStringList{"Size", "Center"}, 1},
        {5, common, 0},
    };
    for (const auto& c : cases) {
        clickHeader(rowAt(c.row));
        PhysicsShapeRow* row = rowAt(c.row);
        EXPECT_EQ(row->editorCaptions(), c.captions) << c.row;
        EXPECT_EQ(row->pointEditors().size(), c.points) << c.row;
        EXPECT_EQ(row->actionCombo()->text(), "all") << c.row;
        EXPECT_EQ(row->framesField()->placeholderText(), "Frames");
    }
    // The polygon's direction menu offers three directions; another direction shows none and is kept.
    QComboBox* menu = rowAt(2)->directionMenu();
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ((QStringList{menu->itemText(0), menu->itemText(1), menu->itemText(2)}),
              (QStringList{"both", "left", "right"}));
    // Index -1 means the menu shows no entry, while the shape keeps pathDirection::up untouched.
    EXPECT_EQ(menu->currentIndex(), -1);
    EXPECT_EQ(sheet->state().physicsElements[2].direction, pathDirection::up);
    // activated is emitted by hand because Qt sends it only for a user's choice, not for
    // setCurrentIndex. The direction is written only once the signal arrives.
    menu->setCurrentIndex(2);
    emit menu->activated(2);
    flush();
    EXPECT_EQ(sheet->state().physicsElements[2].direction, pathDirection::right);
    // The empty polygon was made with pathDirection::both, so its menu sits on index 0.
    EXPECT_EQ(rowAt(1)->directionMenu()->currentIndex(), 0);
    // The rectangle's size has no aspect switch; the circle's radius steps by 0.5 within 0...10000.
    EXPECT_EQ(rowAt(4)->sizeEditor()->lockSwitch(), nullptr);
    EXPECT_EQ(rowAt(4)->sizeEditor()->widthLabel()->text(), "width");
    // The radius starts at 0, so minus is off. One plus press gives 0.5, in both the state and the
    // field.
    LabelledCGFloatStepper* radius = rowAt(3)->radiusEditor();
    EXPECT_TRUE(radius->minusDisabled());
    click(radius->plusButton());
    EXPECT_EQ(sheet->state().physicsElements[3].radius, 0.5);
    EXPECT_EQ(radius->field()->text(), "0.5");

    // A vertex added on the canvas gets its editor; the list is never re-sorted by an edit.
    sheet->state().physicsElements[1].points.push_back({UUID(), {4, 4}});
    list()->rebuild();
    EXPECT_EQ(rowAt(1)->pointEditors().size(), 1u);
}

TEST_F(PhysicsSidePanelTest, EditsReachTheShapeAndRebuildNoRow) {
    physicsElement edge = shape(physicsType::edge);
    edge.startPoint = {0.5, 3};
    ASSERT_TRUE(open(false, {edge, polygon({{0, 0}, {10, 0}, {10, 10}})}));
    clickHeader(rowAt(0));
    clickHeader(rowAt(1));
    QPointer<PhysicsShapeRow> edgeRow = rowAt(0);
    QPointer<PhysicsShapeRow> polygonRow = rowAt(1);
    QPointer<LabelledPointStepper> vertex = polygonRow->pointEditors()[1];
    auto& shapes = sheet->state().physicsElements;

    // A minus button goes off at 0, though a press from 0.5 passes it; typed coordinates are taken as
    // typed, negative ones as often as not (shapes are centred on their node).
    LabelledPointStepper* start = edgeRow->pointEditors()[0];
    click(start->xMinus());
    EXPECT_EQ(shapes[0].startPoint, (CGPoint{-0.5, 3}));
    EXPECT_FALSE(start->xMinus()->isEnabled());
    EXPECT_TRUE(start->yMinus()->isEnabled());
    for (int i = 0; i < 4; ++i)
        click(start->yMinus());
    EXPECT_EQ(shapes[0].startPoint.y, 0);
    EXPECT_FALSE(start->yMinus()->isEnabled());

    // A typed negative value is stored as typed and shows no message under the field.
    typeInto(vertex->xField(), "42");
    typeInto(vertex->yField(), "-20");
    flush();
    EXPECT_EQ(shapes[1].points[1].point, (CGPoint{42, -20}));
    EXPECT_TRUE(vertex->yField()->message().isEmpty());
    EXPECT_EQ(shapes[0].type, physicsType::edge) << "no re-sort";

    // Frames: exactly what is typed, the empty text included.
    QTest::keyClicks(edgeRow->framesField(), " 1-3, 7 ");
    flush();
    EXPECT_EQ(shapes[0].framesAffected, " 1-3, 7 ");
    edgeRow->framesField()->selectAll();
    QTest::keyClick(edgeRow->framesField(), Qt::Key_Backspace);
    flush();
    EXPECT_EQ(shapes[0].framesAffected, "");

    // Actions: the combo writes the shape's list.
    edgeRow->actionCombo()->toggle(actionType::idle);
    flush();
    EXPECT_EQ(shapes[0].action, (std::vector{actionType::all, actionType::idle}));

    // Each QPointer stays non-null only if its widget survived, so all three alive means no edit
    // rebuilt a row.
    EXPECT_TRUE(edgeRow && polygonRow && vertex) << "a value edit rebuilds no row";
}

TEST_F(PhysicsSidePanelTest, DeletionKeepsSelectionAndExpansionById) {
    ASSERT_TRUE(
        open(false, {shape(physicsType::edge), shape(physicsType::radius), shape(physicsType::rect)}));
    auto& shapes = sheet->state().physicsElements;
    const UUID circle = shapes[1].id, rect = shapes[2].id;
    // Row 2 (the rectangle) is opened and row 1 (the circle) is selected, so the deletions below
    // show both kinds of state moving with their ids.
    clickHeader(rowAt(2));
    clickBody(rowAt(1));

    // Deleting a row above: the rows move up and keep their own state.
    click(rowAt(0)->deleteButton());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(list()->rowCount(), 2u);
    EXPECT_EQ(rowAt(0)->id(), circle);
    EXPECT_TRUE(rowAt(0)->isSelected());
    EXPECT_FALSE(rowAt(0)->isExpanded());
    EXPECT_TRUE(rowAt(1)->isExpanded());

    // Deleting the selected shape leaves the selection as it was: no row is highlighted.
    click(rowAt(0)->deleteButton());
    EXPECT_EQ(sheet->selectedRow, circle);
    ASSERT_EQ(list()->rowCount(), 1u);
    EXPECT_FALSE(rowAt(0)->isSelected());
    EXPECT_EQ(rowAt(0)->id(), rect);
}

TEST_F(PhysicsSidePanelTest, DeletingTheOpenPolygonClosesItsPath) {
    ASSERT_TRUE(open(false));
    sheet->setActiveType(insertType::polygon);
    // With the polygon tool, each mouse-up adds a vertex. Two of them leave one open polygon with
    // two points.
    sheet->toolMouseUp({0, 0});
    sheet->toolMouseUp({20, 0});
    flush();
    ASSERT_TRUE(sheet->state().pathCurrentlyOpen);
    clickHeader(rowAt(0));
    ASSERT_EQ(rowAt(0)->pointEditors().size(), 2u);
    // Deleting that polygon also clears pathCurrentlyOpen, so the next mouse-up starts a new
    // polygon with one vertex instead of extending the deleted one.
    click(rowAt(0)->deleteButton());
    EXPECT_TRUE(sheet->state().physicsElements.empty());
    EXPECT_FALSE(sheet->state().pathCurrentlyOpen);
    sheet->toolMouseUp({5, 5});
    flush();
    ASSERT_EQ(sheet->state().physicsElements.size(), 1u);
    EXPECT_EQ(sheet->state().physicsElements[0].points.size(), 1u) << "a new polygon starts";
    EXPECT_FALSE(rowAt(0)->isExpanded()) << "a new shape's row starts closed";
}

// A wheel turned while scrolling the shape list edits no shape: over a direction menu or a point's field
// without the keyboard focus it scrolls the list; a menu the user gave the focus takes the turn.
TEST_F(PhysicsSidePanelTest, AWheelScrollsTheListAndStepsOnlyTheMenuWithTheFocus) {
    ASSERT_TRUE(open(false, {polygon({{0, 0}, {10, 0}, {10, 10}}), polygon({{0, 0}, {5, 0}, {5, 5}}),
                             polygon({{0, 0}, {2, 0}, {2, 2}})}));
    // All three rows are opened so the list grows taller than its scroll area.
    for (size_t i = 0; i < 3; ++i)
        clickHeader(rowAt(i));
    // Runs the pending layouts and makes the sheet the active window, so the scroll range is known
    // and setFocus can take effect.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    QApplication::setActiveWindow(sheet);
    QScrollBar* bar = side()->listArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list is taller than its room";
    QComboBox* menu = rowAt(1)->directionMenu();
    ASSERT_TRUE(menu);
    const std::vector<physicsElement> shapes = sheet->state().physicsElements;

    // Checks the direction menu first, then a vertex's x field. Each time, focus is cleared, the
    // control is scrolled into view, and the wheel is turned in whichever direction the bar still
    // has room for: the other way once it is at its maximum.
    for (QWidget* control : std::vector<QWidget*>{menu, rowAt(1)->pointEditors()[1]->xField()}) {
        SCOPED_TRACE(control->metaObject()->className());
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        bringIntoView(control);
        const int scrolled = bar->value();
        test::turnWheel(control, scrolled < bar->maximum() ? -1 : 1);
        EXPECT_NE(bar->value(), scrolled) << "the list did not scroll";
        EXPECT_FALSE(control->hasFocus());
        EXPECT_TRUE(sheet->state().physicsElements == shapes) << "a shape was edited";
        // The menu stays on index 0 (both), so the polygon's direction was not stepped.
        EXPECT_EQ(menu->currentIndex(), 0);
    }

    // Once the menu has focus, the same wheel turn stays in the menu: the bar does not move, the
    // index goes from 0 to 1 ("left"), and only the second shape changes.
    bringIntoView(menu);
    menu->setFocus(Qt::MouseFocusReason);
    const int scrolled = bar->value();
    test::turnWheel(menu, -1);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(menu->currentIndex(), 1);
    EXPECT_EQ(sheet->state().physicsElements[1].direction, pathDirection::left);
    EXPECT_TRUE(sheet->state().physicsElements[0] == shapes[0]);
}

// Saves the side panel in light and dark themes, with three dropped thumbnails, rows 1 and 2 open
// and row 2 selected.
TEST_F(PhysicsSidePanelTest, Screenshot) {
    physicsElement rect = shape(physicsType::rect);
    rect.size = {120, 60};
    rect.center = {0, -20};
    physicsElement edge = shape(physicsType::edge);
    edge.startPoint = {-90, -70};
    edge.endPoint = {90, -70};
    ASSERT_TRUE(open(true, {edge, polygon({{-60, 20}, {0, 70}, {60, 20}, {-60, 20}}), rect}));
    sheet->state().imageList.clear();
    for (const char* name : {"red.png", "green.png", "blue.png"})
        ASSERT_TRUE(drop(side(), *urls({file(name)})));
    clickHeader(rowAt(1));
    clickHeader(rowAt(2));
    clickBody(rowAt(2));
    for (bool dark : {false, true}) {
        // Both the scene settings and the global Theme are switched, and the screenshot is taken
        // after each switch.
        settings.setIsDark(dark);
        Theme::setDark(dark);
        flush();
        // Lay the new rows and thumbnails out, as the event loop does before a window is drawn.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        EXPECT_TRUE(
            saveScreenshot(sheet->sidePanel(), dark ? "physics-side-panel-dark" : "physics-side-panel"));
    }
}

} // namespace
} // namespace stagewright::test
