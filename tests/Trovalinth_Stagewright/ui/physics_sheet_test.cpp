// The physics-shape sheet through its three presenters: mode, frame, side panel, canvas picture, Apply,
// Save with a failing list file, Cancel and Esc.

#include "aux_model_fixture.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"

#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace stagewright::test {
namespace {

// A picture that looks like an element: a rounded stone with a darker rim on a clear background.
void writeStone(const std::string& path, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(150, 160, 170));
    fill.setColorAt(1, QColor(90, 98, 110));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(60, 66, 76), 4));
    QPainterPath stone;
    stone.moveTo(w * 0.1, h * 0.95);
    stone.cubicTo(w * 0.0, h * 0.5, w * 0.25, h * 0.05, w * 0.5, h * 0.08);
    stone.cubicTo(w * 0.8, h * 0.1, w * 1.0, h * 0.5, w * 0.9, h * 0.95);
    stone.closeSubpath();
    painter.drawPath(stone);
    painter.end();
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
}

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

class PhysicsSheetTest : public AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        workspace = path("Game/");
        for (const char* folder : {"Assets/Images/Obstacles", "Assets/Images/Extras"})
            QDir().mkpath(QString::fromStdString(workspace + folder));
        writeStone(workspace + "Assets/Images/Obstacles/stone.png", 300, 260);
        writeStone(workspace + "Assets/Images/Obstacles/burst.png", 120, 90);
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
        object.defaultViewProperties = ElementDefinition(stone);
        object.physics = stoneShapes();
        tab->setSelectedObject(object);
        selectedAnimationModel animation;
        animation.End_atlasName = "burst";
        tab->setSelectedAnimationObject(animation);
    }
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
        if (!host_) {
            host_ = std::make_unique<QWidget>();
            host_->resize(1200, 700);
            host_->show();
        }
        return host_.get();
    }

    // Both appearances, switched as the application does: the shared flag, then every window.
    void screenshots(SceneSettings& settings, imagePhysicsView* sheet, const QString& name) {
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
    Binding<bool> presented = Binding<bool>::state(false);
    std::unique_ptr<QWidget> host_;
};

TEST_F(PhysicsSheetTest, InspectorPresenterOpensTheElementSheet) {
    SceneSettings settings;
    settings.selectTab(nullptr);
    EXPECT_EQ(presentImagePhysicsForElement(settings, presented, host()), nullptr) << "no tab shown";
    settings.selectTab(tab);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForElement(settings, presented, host());
    ASSERT_TRUE(sheet);
    flush();
    EXPECT_TRUE(presented.get());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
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
    EXPECT_EQ(sheet->shapeList()->count(), 4);
    EXPECT_EQ(sheet->activeType, insertType::edge);
    EXPECT_EQ(sheet->alphaValue, "1.0");
    EXPECT_EQ(sheet->scaleValue, "1.00");

    sheet->shapeList()->setCurrentRow(1);
    screenshots(settings, sheet, "physics-sheet-element");

    click(sheet->sidePanelButton());
    EXPECT_FALSE(sheet->sidePanel()->isVisible());
    click(sheet->sidePanelButton());
    EXPECT_TRUE(sheet->sidePanel()->isVisible());

    // Apply stores the shapes into the tab's model (no scene in this tab's selection) and closes.
    click(sheet->applyButton());
    EXPECT_FALSE(presented.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_NE(tab->selectedObject().physics.id, stoneShapes().id);
    ASSERT_TRUE(tab->selectedObject().physics.radiuses);
    EXPECT_EQ((*tab->selectedObject().physics.radiuses)[0].center, "{-50.0,30.0}");
    settings.selectTab(nullptr);
}

TEST_F(PhysicsSheetTest, CancelAndEscStoreNothing) {
    SceneSettings settings;
    settings.selectTab(tab);
    const PhysicsProperty before = tab->selectedObject().physics;

    QPointer<imagePhysicsView> sheet = presentImagePhysicsForElement(settings, presented, host());
    ASSERT_TRUE(sheet);
    sheet->state().physicsElements.clear();
    click(sheet->cancelButton());
    EXPECT_FALSE(presented.get());
    EXPECT_TRUE(platform::plist::fieldsEqual(tab->selectedObject().physics, before));

    sheet = presentImagePhysicsForElement(settings, presented, host());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(presented.get());
    QTest::keyClick(sheet, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(presented.get());
    EXPECT_TRUE(platform::plist::fieldsEqual(tab->selectedObject().physics, before));
    settings.selectTab(nullptr);
}

TEST_F(PhysicsSheetTest, BasePresenterSavesTheListFile) {
    SceneSettings settings;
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
    EXPECT_EQ(sheet->applyButton()->toolTip(), "Apply the changes and close the window.");
    screenshots(settings, sheet, "physics-sheet-base");

    sheet->state().physicsElements.pop_back(); // the rectangle goes
    click(sheet->applyButton());
    EXPECT_FALSE(presented.get());
    QFile file(QString::fromStdString(workspace + "Assets/ObstacleList.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto written = trovalinth::decodeRecord<ObstacleConfig>(file.readAll().toStdString());
    ASSERT_TRUE(written) << written.error();
    ASSERT_EQ(written->obstacles->size(), 1u);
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

    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(presented.get());
    QMessageBox* alert = sheet->failureAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->text().contains("ObstacleList.plist"));
    EXPECT_TRUE(workspaceObstacles[0].physics->polygons) << "the definition keeps its shapes";
    EXPECT_TRUE(saveScreenshot(alert, "physics-sheet-save-failed"));
    alert->accept();
    flush();

    // It can still be cancelled.
    click(sheet->cancelButton());
    EXPECT_FALSE(presented.get());
    settings.selectTab(nullptr);
}

TEST_F(PhysicsSheetTest, CycleEndSheetShowsTheCycleEndPicture) {
    SceneSettings settings;
    settings.selectTab(tab);
    EXPECT_EQ(presentImagePhysicsForCycleEnd(settings, nullptr, presented, host()), nullptr);
    QPointer<imagePhysicsView> sheet = presentImagePhysicsForCycleEnd(settings, tab, presented, host());
    ASSERT_TRUE(sheet);
    flush();
    EXPECT_TRUE(sheet->mode().editAnimationElement);
    EXPECT_EQ(sheet->size(), QSize(1100, 600));
    EXPECT_EQ(sheet->canvas()->size(), QSize(120, 90));
    EXPECT_TRUE(sheet->state().physicsElements.empty());
    EXPECT_EQ(sheet->applyButton()->text(), "Apply");
    click(sheet->applyButton());
    EXPECT_FALSE(presented.get());
    settings.selectTab(nullptr);
}

} // namespace
} // namespace stagewright::test
