// The physics-shape sheet through its three presenters: mode, frame, side panel, canvas picture, Apply,
// Save with a failing list file, Cancel and Esc.

#include "aux_model_fixture.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "platform/foundation/files.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

#include <filesystem>

#include "Trovalinth_Stagewright/Views/PhysicsEditor/navBarViewType.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/physicsListView.h"

namespace stagewright::test {
namespace {

// A picture that looks like an element: a rounded stone with a darker rim on a clear background.
void writeStone(const std::string& path, int w, int h) {
    // The image starts fully transparent, so canvas pixels outside the outline stay clear. The
    // path coordinates are fractions of w and h, so the same outline fits both the 300×260 stone
    // and the 120×90 burst.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(150, 160, 170));
    fill.setColorAt(1, QColor(90, 98, 110));
    painter.setBrush(fill);
    // A 4-pixel pen darker than the gradient's lower colour draws the rim.
    painter.setPen(QPen(QColor(60, 66, 76), 4));
    QPainterPath stone;
    stone.moveTo(w * 0.1, h * 0.95);
    stone.cubicTo(w * 0.0, h * 0.5, w * 0.25, h * 0.05, w * 0.5, h * 0.08);
    stone.cubicTo(w * 0.8, h * 0.1, w * 1.0, h * 0.5, w * 0.9, h * 0.95);
    // closeSubpath joins the second curve's end back to the start at (0.1w, 0.95h).
    stone.closeSubpath();
    painter.drawPath(stone);
    // Painting is ended before the image is saved, so the file holds every stroke.
    painter.end();
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
}

// One shape of each of the four kinds, which the sheet later lists as four rows. The polygon's
// last point repeats its first, {20,20}.
PhysicsProperty stoneShapes() {
    PhysicsProperty p;
    p.edges = std::vector{EdgePhysics::make("{-120,-110}", "{120,-110}", "all", std::nullopt)};
    p.rectangles = std::vector{RectanglePhysics::make("{180,60}", "{0,-70}", "idle,move", std::nullopt)};
    p.radiuses = std::vector{RadiusPhysics::make(40, "{-50,30}", std::nullopt, std::nullopt)};
    p.polygons =
        std::vector{PolyPhysics::make("both",
                                      {Point::make("{20,20}"), Point::make("{110,0}"), Point::make("{90,90}"),
                                       Point::make("{30,95}"), Point::make("{20,20}")},
                                      "attack", std::nullopt)};
    return p;
}

// SetUp builds a workspace folder holding the two pictures, an obstacle definition named stone
// carrying stoneShapes, and a tab. The tab's selected object is that obstacle and its selected
// animation ends on the burst atlas. The three presenters read these.
class PhysicsSheetTest : public AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        // workspace ends in a slash, so the folder and file names below are appended directly.
        workspace = path("Game/");
        for (const char* folder : {"Assets/Images/Obstacles", "Assets/Images/Extras"})
            QDir().mkpath(QString::fromStdString(workspace + folder));
        // The sizes matter: the element sheet's canvas is expected at 300×260, twice that at 200%,
        // and the cycle-end canvas at 120×90.
        writeStone(workspace + "Assets/Images/Obstacles/stone.png", 300, 260);
        writeStone(workspace + "Assets/Images/Obstacles/burst.png", 120, 90);
        // The working space is set only after the pictures exist on disk.
        workingSpacePath = workspace;

        Obstacle stone;
        stone.elementName = "stone";
        stone.image = "stone";
        stone.physics = stoneShapes();
        workspaceObstacles = {stone};

        tab = projectTab::make(UUID(), "Level");
        selectedObjectModel object;
        object.type = sceneObjectType::obstacles;
        object.image = "stone";
        object.name = "stone1";
        // The selected object holds its own copy of the shapes, so what Apply stores can be told
        // apart from the definition in workspaceObstacles.
        object.defaultViewProperties = ElementDefinition(stone);
        object.physics = stoneShapes();
        tab->setSelectedObject(object);
        selectedAnimationModel animation;
        // "burst" is the picture the cycle-end sheet shows.
        animation.End_atlasName = "burst";
        tab->setSelectedAnimationObject(animation);
    }
    // Open sheets are gathered under QPointer before any is deleted. If deleting one sheet
    // destroys another, that pointer reads null, and deleting null does nothing. The tab's
    // selection is cleared before the base fixture tears down.
    void TearDown() override {
        QList<QPointer<imagePhysicsView>> sheets;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<imagePhysicsView*>(window)) sheets.push_back(sheet);
        for (const auto& sheet : sheets)
            delete sheet.data();
        tab->clearSelection();
        AuxModelTest::TearDown();
    }

    // The window the sheets open over.
    QWidget* host() {
        // The host window is created once per test, on first use, and shown, so every sheet opens
        // over a visible window; the unique_ptr destroys it with the fixture.
        if (!host_) {
            host_ = std::make_unique<QWidget>();
            host_->resize(1200, 700);
            host_->show();
        }
        return host_.get();
    }

    // Both appearances, switched as the application does: the shared flag, then every window.
    void screenshots(SceneSettings& settings, imagePhysicsView* sheet, const QString& name) {
        // The settings flag is changed before the theme, and events are flushed before each
        // capture so the sheet has repainted. Both are set back to light afterwards so later
        // captures start light.
        for (bool dark : {false, true}) {
            settings.setIsDark(dark);
            Theme::setDark(dark);
            flush();
            EXPECT_TRUE(saveScreenshot(sheet, name + (dark ? "-dark" : "-light")));
        }
        settings.setIsDark(false);
        Theme::setDark(false);
    }

    std::string workspace;
    std::shared_ptr<projectTab> tab;
    // A plain state binding that the presenters set to true on opening and to false on closing;
    // the tests read it to see whether a sheet is up.
    Binding<bool> presented = Binding<bool>::state(false);
    std::unique_ptr<QWidget> host_;
};

TEST_F(PhysicsSheetTest, InspectorPresenterOpensTheElementSheet) {
    SceneSettings settings;
    settings.selectTab(nullptr);
    // With no tab selected, the presenter returns null and opens nothing.
    EXPECT_EQ(presentImagePhysicsForElement(settings, presented, host()), nullptr) << "no tab shown";
    settings.selectTab(tab);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForElement(settings, presented, host());
    ASSERT_TRUE(sheet);
    flush();
    EXPECT_TRUE(presented.get());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The element sheet is 900×600 with a 440-wide side panel; the base sheet below is 1100×600
    // with a 560-wide panel.
    EXPECT_EQ(sheet->size(), QSize(900, 600));
    EXPECT_FALSE(sheet->mode().editBaseElement);
    EXPECT_EQ(sheet->applyButton()->text(), "Apply");
    EXPECT_EQ(sheet->applyButton()->toolTip(), "Apply the changes and close the window.");
    EXPECT_EQ(sheet->sidePanel()->width(), 440);
    EXPECT_TRUE(sheet->sidePanel()->isVisible());
    // No device size: the picture at its own size.
    EXPECT_EQ(sheet->canvas()->size(), QSize(300, 260));
    EXPECT_EQ(sheet->state().imageList,
              std::vector<std::string>{workspace + "Assets/Images/Obstacles/stone.png"});
    EXPECT_EQ(sheet->state().physicsElements.size(), 4u);
    EXPECT_EQ(sheet->shapeList()->rowCount(), 4u);
    EXPECT_EQ(sheet->state().activeType, insertType::edge);
    // The alpha and scale are held as strings, with one and two decimals respectively.
    EXPECT_EQ(sheet->alphaValue, "1.0");
    EXPECT_EQ(sheet->scaleValue, "1.00");

    // The second shape is selected before the captures so the pictures include a selection.
    sheet->shapeList()->selectShape(sheet->state().physicsElements[1].id);
    flush();
    screenshots(settings, sheet, "physics-sheet-element");

    // The side-panel button toggles the panel each time it is clicked.
    click(sheet->sidePanelButton());
    EXPECT_FALSE(sheet->sidePanel()->isVisible());
    click(sheet->sidePanelButton());
    EXPECT_TRUE(sheet->sidePanel()->isVisible());

    // Apply stores the shapes into the tab's model (no scene in this tab's selection) and closes.
    click(sheet->applyButton());
    EXPECT_FALSE(presented.get());
    // The closed sheet is deleted later, so posted deferred deletions are run before checking that
    // the QPointer has gone null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    // Apply stores a new physics property rather than the original one, so its id differs.
    EXPECT_NE(tab->selectedObject().physics.id, stoneShapes().id);
    ASSERT_TRUE(tab->selectedObject().physics.radiuses);
    // The radius centre comes back written with one decimal per coordinate.
    EXPECT_EQ((*tab->selectedObject().physics.radiuses)[0].center, "{-50.0,30.0}");
    settings.selectTab(nullptr);
}

TEST_F(PhysicsSheetTest, CancelAndEscStoreNothing) {
    SceneSettings settings;
    settings.selectTab(tab);
    // A copy of the shapes taken before the sheet opens.
    const PhysicsProperty before = tab->selectedObject().physics;

    QPointer<imagePhysicsView> sheet = presentImagePhysicsForElement(settings, presented, host());
    ASSERT_TRUE(sheet);
    // Emptying the sheet's shapes means any store would show up as a difference from before.
    sheet->state().physicsElements.clear();
    click(sheet->cancelButton());
    EXPECT_FALSE(presented.get());
    // fieldsEqual compares the stored fields, so an unchanged property passes even as a separate
    // object.
    EXPECT_TRUE(platform::plist::fieldsEqual(tab->selectedObject().physics, before));

    sheet = presentImagePhysicsForElement(settings, presented, host());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(presented.get());
    // Escape is sent to the sheet itself; it closes through the event loop, hence the flush before
    // checking.
    QTest::keyClick(sheet, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(presented.get());
    EXPECT_TRUE(platform::plist::fieldsEqual(tab->selectedObject().physics, before));
    settings.selectTab(nullptr);
}

TEST_F(PhysicsSheetTest, BasePresenterSavesTheListFile) {
    SceneSettings settings;
    // This binding reads and writes the settings' dark flag, so the base sheet and the settings
    // share one appearance.
    Binding<bool> dark = Binding<bool>::of(&settings, &SceneSettings::isDark, &SceneSettings::setIsDark);
    settings.selectTab(nullptr);
    EXPECT_EQ(presentImagePhysicsForBaseElement(settings, dark, presented, host()), nullptr);
    settings.selectTab(tab);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForBaseElement(settings, dark, presented, host());
    ASSERT_TRUE(sheet);
    flush();
    EXPECT_EQ(sheet->size(), QSize(1100, 600));
    EXPECT_EQ(sheet->sidePanel()->width(), 560);
    EXPECT_EQ(sheet->applyButton()->text(), "Save");
    // The tooltip is the same as on the element sheet even though the button reads Save.
    EXPECT_EQ(sheet->applyButton()->toolTip(), "Apply the changes and close the window.");
    screenshots(settings, sheet, "physics-sheet-base");

    sheet->state().physicsElements.pop_back(); // the rectangle goes
    click(sheet->applyButton());
    EXPECT_FALSE(presented.get());
    // Save writes the obstacle list under Assets in the workspace; it is decoded back as an
    // ObstacleConfig to check what was written.
    QFile file(QString::fromStdString(workspace + "Assets/ObstacleList.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto written = trovalinth::decodeRecord<ObstacleConfig>(file.readAll().toStdString());
    ASSERT_TRUE(written) << written.error();
    ASSERT_EQ(written->obstacles->size(), 1u);
    // After the rectangle is removed, the stone's rectangles are absent while its polygons remain.
    EXPECT_FALSE((*written->obstacles)[0].physics->rectangles);
    EXPECT_TRUE((*written->obstacles)[0].physics->polygons);
    settings.selectTab(nullptr);
}

TEST_F(PhysicsSheetTest, AFailedSaveShowsTheAlertAndKeepsTheSheet) {
    // A folder stands where the list file would be written, so the write fails.
    QDir().mkpath(QString::fromStdString(workspace + "Assets/ObstacleList.plist"));
    SceneSettings settings;
    settings.selectTab(tab);
    Binding<bool> dark = Binding<bool>::state(false);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForBaseElement(settings, dark, presented, host());
    ASSERT_TRUE(sheet);
    sheet->state().physicsElements.clear();
    click(sheet->applyButton());

    // The QPointer is still set, so the failed save neither closed nor destroyed the sheet.
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // presented stays true while the sheet is open with its alert.
    EXPECT_TRUE(presented.get());
    QMessageBox* alert = sheet->failureAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->text().contains("ObstacleList.plist"));
    // The in-memory definition is untouched when the write fails.
    EXPECT_TRUE(workspaceObstacles[0].physics->polygons) << "the definition keeps its shapes";
    EXPECT_TRUE(saveScreenshot(alert, "physics-sheet-save-failed"));
    // Accepting the alert and flushing returns control to the sheet, so its own Cancel can run
    // next.
    alert->accept();
    flush();

    // It can still be cancelled.
    click(sheet->cancelButton());
    EXPECT_FALSE(presented.get());
    settings.selectTab(nullptr);
}

// A list file made read-only is not replaced by Save (also for root, which the system would let write):
// the alert says so, the file keeps its content and mode, the definition keeps its shapes and the
// sheet stays open.
TEST_F(PhysicsSheetTest, AReadOnlyListFileIsRefusedWithTheReason) {
    const std::string list = workspace + "Assets/ObstacleList.plist";
    // "kept" is marker content, checked afterwards to prove the file was not replaced.
    ASSERT_TRUE(platform::files::atomicWrite(list, "kept"));
    // 0444 grants read to everyone and write to no one.
    const std::filesystem::perms readOnly = std::filesystem::perms(0444);
    std::filesystem::permissions(list, readOnly);
    SceneSettings settings;
    settings.selectTab(tab);
    Binding<bool> dark = Binding<bool>::state(false);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForBaseElement(settings, dark, presented, host());
    ASSERT_TRUE(sheet);
    sheet->state().physicsElements.clear();
    click(sheet->applyButton());

    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    QMessageBox* alert = sheet->failureAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    // The alert names the file in curly quotes, then gives the writer's message with the full path
    // and the read-only reason.
    EXPECT_EQ(alert->text(),
              QString::fromStdString("\u201CObstacleList.plist\u201D could not be written: The file \"" +
                                     list + "\" couldn't be saved: The file is read-only."));
    EXPECT_EQ(platform::files::readFile(list), "kept");
    // The mode is still exactly 0444, so the file was neither replaced nor had its permissions
    // changed.
    EXPECT_EQ(std::filesystem::status(list).permissions(), readOnly);
    EXPECT_TRUE(workspaceObstacles[0].physics->polygons) << "the definition keeps its shapes";
    alert->accept();
    flush();
    click(sheet->cancelButton());
    EXPECT_FALSE(presented.get());
    settings.selectTab(nullptr);
}

// A list file that could not be read when the workspace opened is not written over by Apply: the alert
// names the file and the reader's reason, the file stays as it was, and the sheet stays open with the
// shapes drawn in it.
TEST_F(PhysicsSheetTest, AListThatCouldNotBeReadIsNotWrittenOver) {
    const std::string list = workspace + "Assets/ObstacleList.plist";
    // The plist is opened but never closed, so reading it fails.
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>obstacles</key><array>";
    ASSERT_TRUE(platform::files::atomicWrite(list, damaged));
    std::string reason;
    // The reader's own reason is captured here and used in the expected alert text, so the test
    // follows its wording.
    readWorkspaceList(list, configType::obstacles, reason);
    ASSERT_FALSE(reason.empty());
    SceneSettings settings;
    settings.selectTab(tab);
    Binding<bool> dark = Binding<bool>::state(false);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForBaseElement(settings, dark, presented, host());
    ASSERT_TRUE(sheet);
    flush();
    // The count of shapes on the sheet before Apply, compared afterwards to show nothing was
    // dropped.
    const size_t drawn = sheet->state().physicsElements.size();
    ASSERT_GT(drawn, 0u);
    click(sheet->applyButton());

    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->state().physicsElements.size(), drawn) << "the shapes are kept";
    QMessageBox* alert = sheet->failureAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), QString::fromStdString(
                                 "\u201CObstacleList.plist\u201D could not be written: It could not be read "
                                 "when the workspace was opened: " +
                                 reason +
                                 " The editor does not write over it; mend the file and open the workspace "
                                 "again."));
    // The damaged content is still there byte for byte.
    EXPECT_EQ(platform::files::readFile(list), damaged);
    EXPECT_TRUE(saveScreenshot(alert, "physics-sheet-list-not-read"));
    alert->accept();
    flush();
    click(sheet->cancelButton());
    EXPECT_FALSE(presented.get());
    settings.selectTab(nullptr);
}

TEST_F(PhysicsSheetTest, CycleEndSheetShowsTheCycleEndPicture) {
    SceneSettings settings;
    settings.selectTab(tab);
    // Without a tab, the cycle-end presenter returns null.
    EXPECT_EQ(presentImagePhysicsForCycleEnd(settings, nullptr, presented, host()), nullptr);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForCycleEnd(settings, tab, presented, host());
    ASSERT_TRUE(sheet);
    flush();
    EXPECT_TRUE(sheet->mode().editAnimationElement);
    EXPECT_EQ(sheet->size(), QSize(1100, 600));
    // The canvas takes the size of the burst picture named by the animation's end atlas.
    EXPECT_EQ(sheet->canvas()->size(), QSize(120, 90));
    EXPECT_TRUE(sheet->state().physicsElements.empty());
    EXPECT_EQ(sheet->applyButton()->text(), "Apply");
    click(sheet->applyButton());
    EXPECT_FALSE(presented.get());
    settings.selectTab(nullptr);
}

// --- the canvas, its tools and the toolbar

// Where a shape point is on the canvas at scale 1.
QPoint canvasPosition(imagePhysicsView* sheet, CGPoint p) {
    // The canvas centre is the shape origin and y points up. For example, on a 300×260 canvas the
    // point (40,-3) lands at (190,133).
    return QPoint(int(std::lround(sheet->canvas()->width() / 2.0 + p.x)),
                  int(std::lround(sheet->canvas()->height() / 2.0 - p.y)));
}

// Between the press and the release, the move is sent as a QMouseEvent with the left button held,
// so the canvas sees a drag rather than a hover.
void drag(imagePhysicsView* sheet, CGPoint from, CGPoint to) {
    PhysicsCanvas* canvas = sheet->canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, canvasPosition(sheet, from));
    QMouseEvent move(QEvent::MouseMove, QPointF(canvasPosition(sheet, to)),
                     canvas->mapToGlobal(QPointF(canvasPosition(sheet, to))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, canvasPosition(sheet, to));
    flush();
}

void tap(imagePhysicsView* sheet, CGPoint at) {
    QTest::mouseClick(sheet->canvas(), Qt::LeftButton, {}, canvasPosition(sheet, at));
    flush();
}

// setCurrentIndex alone does not emit activated, which reacts to the user's choice, so the signal
// is emitted by hand. A failed ASSERT here returns from this helper only.
void choose(QComboBox* menu, const QString& shown) {
    const int index = menu->findText(shown);
    ASSERT_GE(index, 0) << shown.toStdString();
    menu->setCurrentIndex(index);
    emit menu->activated(index);
    flush();
}

// openSheet empties the selected object's shapes first, so each canvas test starts on a blank
// sheet.
class PhysicsCanvasTest : public PhysicsSheetTest {
protected:
    imagePhysicsView* openSheet() {
        settings.selectTab(tab);
        selectedObjectModel object = tab->selectedObject();
        object.physics = PhysicsProperty();
        tab->setSelectedObject(object);
        imagePhysicsView* sheet = presentImagePhysicsForElement(settings, presented, host());
        flush();
        return sheet;
    }
    // The tab is deselected before the base TearDown deletes the sheets and clears the selection.
    void TearDown() override {
        settings.selectTab(nullptr);
        PhysicsSheetTest::TearDown();
    }
    SceneSettings settings;
};

TEST_F(PhysicsCanvasTest, EachToolDrawsItsShapeWithTheMouse) {
    imagePhysicsView* sheet = openSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->canvas()->size(), QSize(300, 260));
    // canvasPoint undoes canvasPosition and rounds: (180.4,150.6) gives x = 30.4, which rounds to
    // 30, and y = 130 - 150.6 = -20.6, which rounds to -21.
    EXPECT_EQ(sheet->canvas()->canvasPoint(QPointF(150, 130)), (CGPoint{0, 0}));
    EXPECT_EQ(sheet->canvas()->canvasPoint(QPointF(180.4, 150.6)), (CGPoint{30, -21}));

    struct Case {
        insertType tool;
        CGPoint from, to;
        physicsType kind;
    };
    const std::vector<Case> cases = {{insertType::edge, {5, 7}, {40, -3}, physicsType::edge},
                                     {insertType::rectangle, {60, 60}, {30, -20}, physicsType::rect},
                                     {insertType::radius, {0, 0}, {-45, 10}, physicsType::radius}};
    for (const auto& c : cases) {
        sheet->setActiveType(c.tool);
        drag(sheet, c.from, c.to);
    }
    const auto& shapes = sheet->state().physicsElements;
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].type, physicsType::edge);
    EXPECT_EQ(shapes[0].startPoint, (CGPoint{5, 7}));
    EXPECT_EQ(shapes[0].endPoint, (CGPoint{40, -3}));
    EXPECT_EQ(shapes[1].type, physicsType::radius);
    EXPECT_EQ(shapes[1].radius, 45);
    EXPECT_EQ(shapes[2].size, (CGSize{30, 20}));
    EXPECT_EQ(sheet->shapeList()->rowCount(), 3u);
    // Once a shape is drawn, no shape stays active.
    EXPECT_FALSE(std::any_of(shapes.begin(), shapes.end(),
                             [&](const auto& s) { return s.id == sheet->state().activePhysicsId; }));

    // A polygon by clicks, closed by a tap on its first vertex; another polygon's handle does nothing.
    sheet->setActiveType(insertType::polygon);
    // Three vertices open a polygon; the next tap, on the first vertex, closes it.
    for (CGPoint p : {CGPoint{-100, 60}, CGPoint{-40, 80}, CGPoint{-60, 20}})
        tap(sheet, p);
    EXPECT_TRUE(sheet->state().pathCurrentlyOpen);
    tap(sheet, {-100, 60});
    EXPECT_FALSE(sheet->state().pathCurrentlyOpen);
    // The first polygon is looked up again on each call and returned as a copy, because a second
    // polygon is added later.
    const auto firstPolygon = [&] {
        return *std::find_if(shapes.begin(), shapes.end(),
                             [](const auto& s) { return s.type == physicsType::polygon; });
    };
    // The closing tap adds no vertex: the outline runs back to the first one by itself.
    ASSERT_EQ(firstPolygon().points.size(), 3u);
    EXPECT_EQ(firstPolygon().points.back().point, (CGPoint{-60, 20}));

    tap(sheet, {80, 80});   // a second polygon starts here
    tap(sheet, {-100, 60}); // a vertex on the first one's handle: a vertex, not a close of the first
    EXPECT_TRUE(sheet->state().pathCurrentlyOpen);
    EXPECT_EQ(firstPolygon().points.size(), 3u);

    // The edge is selected for the captures and for the display-only-selected check below.
    sheet->shapeList()->selectShape(shapes[0].id);
    flush();
    for (bool dark : {false, true}) {
        settings.setIsDark(dark);
        Theme::setDark(dark);
        flush();
        EXPECT_TRUE(saveScreenshot(sheet, QStringLiteral("physics-canvas-") + (dark ? "dark" : "light")));
    }
    settings.setIsDark(false);
    Theme::setDark(false);

    // Flips change the display only: a mirrored edge keeps its numbers, and the picture shows mirrored.
    choose(sheet->toolbar()->flipHorizontalMenu(), "Yes");
    EXPECT_TRUE(sheet->flipImageHorizontalValue);
    EXPECT_EQ(shapes[0].endPoint, (CGPoint{40, -3}));
    // Mirrored horizontally, x flips about the centre: 150 - 40 = 110, while y stays 130 + 3 =
    // 133.
    EXPECT_EQ(sheet->canvas()->displayPoint({40, -3}), QPointF(110, 133));
    EXPECT_TRUE(saveScreenshot(sheet->canvas(), "physics-canvas-flipped"));
    choose(sheet->toolbar()->flipHorizontalMenu(), "No");

    // Display only selected: the other shapes are not drawn.
    const QImage all = sheet->canvas()->grab().toImage();
    choose(sheet->toolbar()->displayOnlySelectedMenu(), "Yes");
    const QImage only = sheet->canvas()->grab().toImage();
    const QPoint onCircle = canvasPosition(sheet, {-45, 0});
    EXPECT_NE(all.pixelColor(onCircle), only.pixelColor(onCircle));
}

TEST_F(PhysicsCanvasTest, APolygonClosedByMouseIsAppliedWithEachCornerOnce) {
    imagePhysicsView* sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->setActiveType(insertType::polygon);
    const std::vector<CGPoint> corners = {{-60, 40}, {60, 40}, {60, -40}, {-60, -40}};
    for (CGPoint p : corners)
        tap(sheet, p);
    tap(sheet, corners.back()); // a second click on the corner just placed adds nothing
    EXPECT_TRUE(sheet->state().pathCurrentlyOpen);
    tap(sheet, {-58, 41}); // on the first corner's handle, a little off its centre: closes
    EXPECT_FALSE(sheet->state().pathCurrentlyOpen);

    // The closed outline is drawn with its last side, back to the first corner.
    const QImage drawn = sheet->canvas()->grab().toImage();
    // (-60,0) lies halfway along the closing side, from (-60,-40) up to (-60,40); a clearly red
    // pixel there shows that side is drawn.
    const QColor onClosingSide = drawn.pixelColor(canvasPosition(sheet, {-60, 0}));
    EXPECT_GT(onClosingSide.red(), onClosingSide.green() + 40)
        << "the side from the last corner to the first";

    click(sheet->applyButton());
    const auto& stored = tab->selectedObject().physics.polygons;
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    const auto& points = (*stored)[0].points;
    // The stored polygon has four points: neither the repeated click nor the closing tap added a
    // corner.
    ASSERT_EQ(points.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(trovalinth::toCGPoint(points[i].point), corners[i]) << i;
        // No side of zero length, the closing one (last to first) included.
        EXPECT_NE(points[i].point, points[(i + 1) % points.size()].point) << i;
    }
}

TEST_F(PhysicsCanvasTest, ScaleDecidesWhetherTheToolMenuOpens) {
    imagePhysicsView* sheet = openSheet();
    ASSERT_TRUE(sheet);
    navBarViewType* bar = sheet->toolbar();
    bar->show();
    EXPECT_EQ(bar->insertButton()->text(), "Edge");
    sheet->setActiveType(insertType::rectangle);
    EXPECT_EQ(bar->insertButton()->text(), "Rectangle");

    // At 200% the canvas doubles to 600×520, the active tool is reset to none, and the insert
    // button shows Selection.
    choose(bar->scaleMenu(), "200%");
    EXPECT_EQ(sheet->scaleValue, "2.00");
    EXPECT_EQ(sheet->state().activeType, insertType::none);
    EXPECT_EQ(bar->insertButton()->text(), "Selection");
    EXPECT_EQ(bar->insertButton()->symbol(), "hand.tap");
    EXPECT_EQ(sheet->canvas()->size(), QSize(600, 520));
    // At this scale, clicking the insert button does not open the tool menu.
    click(bar->insertButton());
    EXPECT_FALSE(bar->insertMenu()->isVisible());

    // Back at 100% the tool stays at none, and the menu opens again.
    choose(bar->scaleMenu(), "100%");
    EXPECT_EQ(sheet->state().activeType, insertType::none) << "the old tool is not restored";
    click(bar->insertButton());
    ASSERT_TRUE(bar->insertMenu()->isVisible());
    EXPECT_TRUE(bar->showInsertPopover());
    // The menu has five tiles; the third one picks the radius tool.
    ASSERT_EQ(bar->insertMenu()->tiles().size(), 5);
    EXPECT_EQ(bar->insertMenu()->tiles()[2]->text(), "Radius");
    EXPECT_TRUE(saveScreenshot(bar->insertMenu(), "physics-insert-menu"));
    // Choosing a tile sets the tool, closes the menu and relabels the insert button.
    click(bar->insertMenu()->tiles()[2]);
    EXPECT_EQ(sheet->state().activeType, insertType::radius);
    EXPECT_FALSE(bar->insertMenu()->isVisible());
    EXPECT_FALSE(bar->showInsertPopover());
    EXPECT_EQ(bar->insertButton()->text(), "Radius");

    // Alpha fades the picture only.
    choose(bar->alphaMenu(), "0.5");
    EXPECT_EQ(sheet->alphaValue, "0.5");
}

} // namespace
} // namespace stagewright::test
