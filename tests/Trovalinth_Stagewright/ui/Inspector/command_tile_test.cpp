// The inspector's command tile (fixed frame, hover fill over the whole frame, one click acts, only
// inside its active area, the pointing-hand cursor in balanced pairs) and the floating panel coming back
// after a sheet.

#include "../ui_support.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Inspector/FloatingMenu.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace stagewright;

namespace {

void sendEnter(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &enter);
}

void sendLeave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// The tile drawn on nothing (no window background), so its own colours show as they are.
QImage drawn(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How many pixels of the image are close to the colour (alpha included).
int pixelsLike(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
                std::abs(c.blue() - colour.blue()) < 8 && std::abs(c.alpha() - colour.alpha()) < 8)
                ++n;
        }
    return n;
}

class CommandTileTest : public ::testing::Test {
protected:
    void SetUp() override { test::installTheme(); }
    void TearDown() override {
        Theme::setDark(false);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

TEST_F(CommandTileTest, ClicksHoverAndCursorInBalancedPairs) {
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* tile = new CommandTile(QStringLiteral("compass.drawing"), {QStringLiteral("Physics"), QString()},
                                 QSize(80, 80), 10, &host);
    row->addWidget(tile);
    host.show();
    EXPECT_EQ(tile->size(), QSize(80, 80));
    EXPECT_EQ(tile->accessibleName(), "Physics");

    QSignalSpy clicks(tile, &CommandTile::clicked);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(clicks.count(), 1) << "the whole frame acts, the inset too";

    // Hover: the flag at once, the cursor on the next turn; leaving pops it.
    sendEnter(tile);
    EXPECT_TRUE(tile->isHovered());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    QCoreApplication::processEvents();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    sendLeave(tile);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // An enter and a leave within one turn push nothing.
    sendEnter(tile);
    sendLeave(tile);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // Hidden while hovered: the push is undone; destroyed while hovered: likewise.
    sendEnter(tile);
    QCoreApplication::processEvents();
    tile->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tile->isHovered());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    tile->show();
    sendEnter(tile);
    QCoreApplication::processEvents();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    delete tile;
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // A tile destroyed before its posted push ran pushes nothing afterwards.
    auto* brief =
        new CommandTile(QStringLiteral("trash"), {QStringLiteral("Delete")}, QSize(80, 80), 10, &host);
    brief->show();
    sendEnter(brief);
    delete brief;
    QCoreApplication::processEvents();
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(CommandTileTest, OnlyTheActiveAreaActs) {
    CommandTile tile(QStringLiteral("rectangle.and.pencil.and.ellipsis"), {QStringLiteral("Actions")},
                     QSize(100, 100), 10);
    tile.setActiveArea(QRect(10, 10, 80, 80));
    tile.show();
    QSignalSpy clicks(&tile, &CommandTile::clicked);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(4, 50));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(CommandTileTest, ColoursFollowTheAppearanceAndTheHover) {
    CommandTile tile(QStringLiteral("dock.arrow.down.rectangle"),
                     {QStringLiteral("Base"), QStringLiteral("Properties")}, QSize(90, 80), 10);
    tile.show();
    // The same tile with empty captions: what it lacks of the content colour is the captions' part.
    CommandTile bare(QStringLiteral("dock.arrow.down.rectangle"), {QString(), QString()}, QSize(90, 80), 10);
    bare.show();
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        const QImage image = drawn(tile);
        const QColor content = dark ? QColor(Qt::white) : QColor(0, 0, 0, 128);
        // 537 pixels (light) and 517 (dark) in the content colour, 65 and 45 of them the captions': each
        // must keep at least four fifths, so a symbol or captions drawn only in part fail.
        const int contentPixels = pixelsLike(image, content);
        EXPECT_GT(contentPixels, dark ? 410 : 430) << "dark " << dark;
        EXPECT_GT(contentPixels - pixelsLike(drawn(bare), content), dark ? 36 : 52) << "dark " << dark;
        EXPECT_EQ(pixelsLike(image, dark ? QColor(0, 0, 0, 128) : QColor(Qt::white)), 0) << "dark " << dark;
        EXPECT_TRUE(test::saveScreenshot(&tile, dark ? "command-tile-dark" : "command-tile-light"));
    }
    // Hovered, the gray fills the frame up to its rounded corners.
    sendEnter(&tile);
    const QImage hovered = drawn(tile);
    const QColor fill = hovered.pixelColor(45, 5), gray = Theme::hoverFill().resolve();
    EXPECT_NEAR(fill.red(), gray.red(), 4) << "inside the inset too";
    EXPECT_NEAR(fill.alpha(), gray.alpha(), 4) << "inside the inset too";
    EXPECT_EQ(hovered.pixelColor(0, 0).alpha(), 0) << "clipped at the corner";
    sendLeave(&tile);
    QCoreApplication::processEvents();
}

// --- the floating panel after a sheet

TEST(FloatingMenu, RestoreShowsThePanelUnlessTheUserHidItByItsButton) {
    test::installTheme();
    TemporaryUserDefaults defaults;
    struct Case {
        bool hiddenByButton;
        bool withController;
        bool displayedBefore;
        bool displayedAfter;
        bool visibleAfter;
    };
    const Case cases[] = {
        {false, true, false, true, true},
        {false, true, true, false, true},
        {false, false, false, true, false},
        {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SceneSettings settings;
        auto* content = new QWidget;
        std::unique_ptr<FloatingWindowController> controller;
        if (c.withController) {
            controller = std::make_unique<FloatingWindowController>(QPoint(40, 40), content);
            controller->setIsVisible(false);
            controller->orderOut();
            settings.setFloatingWindowController(controller.get());
        } else {
            delete content;
        }
        settings.setMenuHiddenByButton(c.hiddenByButton);
        settings.setPopoutMenuDisplayed(c.displayedBefore);
        restoreFloatingMenu(settings);
        EXPECT_EQ(settings.popoutMenuDisplayed(), c.displayedAfter) << c.hiddenByButton << c.withController;
        if (controller) {
            EXPECT_EQ(controller->isVisible(), c.visibleAfter);
            EXPECT_EQ(controller->window()->isVisible(), c.visibleAfter);
        }
    }
}

} // namespace
