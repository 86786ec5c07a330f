#pragma once
// The view that presents a scene in a Qt widget: runs the frame loop on a timer, paints the scene,
// converts mouse events into scene coordinates and draws the debug overlays.
//
// Frames on demand: the timer runs while something changes and stops when nothing does. Presenting,
// unpausing, resizing, the mouse and any change of the presented scene made outside its frames start
// it: the scene tells the view (SKScene::changeHook) when a node is added or removed, a node's tracked
// field (place, size, z position, visibility, texture...) is assigned, a body is given or taken, an
// action starts or a pause is lifted, so an edit needs no call of its own. requestFrames() remains for
// what the scene cannot see (a plain member such as a label's text or the scene's size). Frames go on
// while a mouse button is held in the view (a drag, a held arrow), an action runs or a body moves, and
// stop once none of that has been so for settleFrames frames in a row. Painting the window between
// frames draws the scene as it stands.

#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class SKView : public QWidget {
public:
    explicit SKView(QWidget* parent = nullptr);
    ~SKView() override;

    // Presents a scene (the previous one is dismissed); nullptr shows nothing.
    void presentScene(std::shared_ptr<SKScene> scene);
    const std::shared_ptr<SKScene>& scene() const { return scene_; }

    // The view's frame in its own points: origin (0, 0) and the size the scene sees (below).
    CGRect frame() const;

    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    int preferredFramesPerSecond() const { return preferredFps_; }
    void setPreferredFramesPerSecond(int fps);

    // Zoom: the view, of its own size in points, is drawn scaled by this factor from the widget's
    // top-left corner (0 draws nothing), and mouse positions get the inverse before they reach the
    // scene; the owner frames the widget to the scaled size. The scene never sees the zoom.
    double zoom() const { return zoom_; }
    void setZoom(double factor);
    // The view's own size in points, what the scene sees and the zoom scales. Until one is set (or
    // after an empty one), the widget's size.
    void setUnzoomedSize(QSize size);
    // Radius of the rounded clip of the drawn scene (0: square corners).
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    // A widget position in the view's own, unzoomed points.
    QPointF unzoomed(const QPointF& position) const;

    // Sets the six debug flags below from an option set.
    void setDebugOptions(SKViewDebugOptions options);
    SKViewDebugOptions debugOptions() const;

    // Debug options, drawn over the scene.
    bool showsFPS = false;
    bool showsNodeCount = false;
    bool showsDrawCount = false;
    bool showsQuadCount = false;
    bool showsPhysics = false;
    bool showsFields = false;
    bool ignoresSiblingOrder = false;
    bool shouldCullNonVisibleNodes = true;

    // The clock the frame loop reads, in seconds (tests may replace it).
    std::function<double()> clock;
    // Runs one frame now (what the timer does).
    void stepFrame();
    // The frames run since the view was made.
    uint64_t framesRun() const { return framesRun_; }
    // The scene drawn into the widget since the view was made (paint events with a scene).
    uint64_t framesPainted() const { return framesPainted_; }
    // The runs of changes the presented scenes told the view of since it was made.
    uint64_t changesHeard() const { return changesHeard_; }
    // Starts the frames again when they stopped (nothing happens while paused).
    void requestFrames();
    // Whether the coming frames have work: a mouse button held in the view, a running action or a
    // body the simulation moves.
    bool needsFrames() const;
    // Whether the frame timer is running.
    bool isRunningFrames() const { return timer_.isActive(); }
    // Quiet frames run after the last change before the timer stops (what a change outside the frame
    // loop may still set off, such as contacts, settles in them).
    static constexpr int settleFrames = 15;
    const SKRenderStats& lastRenderStats() const { return lastStats_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CGSize viewSize() const;
    void syncViewSize();
    // The presented scene changed outside its frames: it is drawn, and frames run while they have work.
    void sceneChanged();

    std::shared_ptr<SKScene> scene_;
    QTimer timer_;
    QElapsedTimer elapsed_;
    bool paused_ = false;
    int preferredFps_ = 60;
    double zoom_ = 1;
    QSize unzoomedSize_;
    double cornerRadius_ = 0;
    double fps_ = 0;
    double lastFrameTime_ = -1;
    int quietFrames_ = 0;
    uint64_t framesRun_ = 0;
    uint64_t framesPainted_ = 0;
    uint64_t changesHeard_ = 0;
    bool mouseHeld_ = false;
    bool painting_ = false;
    SKRenderStats lastStats_;
};

} // namespace platform
