// A scene view larger than the scroll area showing it paints only the nodes in the part shown, with
// the pixels a full paint gives there.
#include "platform/scene/renderer.h"
#include "platform/scene/sprite.h"
#include "platform/scene/view/skview.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

TEST(SKViewCulling, AViewInAScrollAreaPaintsWhatIsShown) {
    constexpr int columns = 20, rows = 15;
    auto scene = std::make_shared<SKScene>(CGSize{2000, 1500});
    scene->anchorPoint = {0, 0};
    scene->backgroundColor = SKColor::blackColor();
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // Each sprite's colour depends on its column and row, so a sprite drawn in the wrong
            // place changes the compared pixels.
            auto s = SKSpriteNode::withColor(SKColor{i / 20.0, j / 15.0, 1, 1}, {40, 40});
            s->anchorPoint = {0, 0};
            s->position = {i * 100.0 + 30, j * 100.0 + 30};
            scene->addChild(s);
        }
    QScrollArea area;
    area.resize(260, 200);
    auto* view = new SKView;
    view->setFixedSize(2000, 1500);
    // Paused, the view runs frames only when asked, so the grab and the full render below see the
    // same scene.
    view->setPaused(true);
    view->presentScene(scene);
    area.setWidget(view);
    area.show();
    // At x 700, a 260-wide area reaches at most 960, so only the columns starting at 730, 830 and
    // 930 can show.
    area.horizontalScrollBar()->setValue(700);
    area.verticalScrollBar()->setValue(500);
    QApplication::processEvents();

    const QImage shown = area.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int painted = view->lastRenderStats().nodeCount;
    EXPECT_GT(painted, 0);
    // With 300 sprites in the scene, a count under 30 means the rest were skipped rather than
    // painted.
    EXPECT_LT(painted, 30) << "of " << columns * rows << " sprites";
    const QImage full = renderSceneToImage(*scene, {2000, 1500}).convertToFormat(QImage::Format_RGB32);
    // The scene's size equals the view's, so the shown region is the same rectangle cut from a
    // full render.
    EXPECT_EQ(shown, full.copy(700, 500, shown.width(), shown.height()));

    // Shown through the window's own paint as well.
    area.horizontalScrollBar()->setValue(1500);
    QApplication::processEvents();
    EXPECT_GT(view->lastRenderStats().nodeCount, 0);
    EXPECT_LT(view->lastRenderStats().nodeCount, 30);
}
