/*
 * Shows an SKScene in a Qt widget, drives it frame by frame and passes mouse input to it. A timer
 * calls stepFrame, which ticks the scene and stops itself once settleFrames frames in a row need
 * no motion; scene changes, input, resizing and unpausing start it again through requestFrames.
 * Painting hands the scene to renderScene with the debug options, scaled by the zoom through the
 * painter's mapping, while mouse positions are divided by the same zoom. The scene's render and
 * change hooks point back at the view for as long as it is presented, and are cleared on
 * replacement and destruction.
 */
#include "platform/scene/view/skview.h"

#include "platform/scene/physics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace platform {

SKView::SKView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(false);
    elapsed_.start();
    // Seconds since the view was made; a caller may replace the clock, and stepFrame uses 0 when
    // there is none.
    clock = [this] { return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9; };
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { stepFrame(); });
    // The interval is whole milliseconds: 60 gives 16 ms, a little over 60 frames a second.
    setPreferredFramesPerSecond(60);
}

SKView::~SKView() {
    timer_.stop();
    if (scene_) {
        scene_->dismiss();
        // Cleared hooks keep the scene from calling into a view that is gone.
        scene_->renderHook = nullptr;
        scene_->changeHook = nullptr;
    }
}

CGSize SKView::viewSize() const {
    // An unzoomed size set by setUnzoomedSize stands for the widget's own size.
    const QSize size = unzoomedSize_.isValid() ? unzoomedSize_ : this->size();
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

CGRect SKView::frame() const {
    const CGSize size = viewSize();
    return {0, 0, size.width, size.height};
}

void SKView::presentScene(std::shared_ptr<SKScene> scene) {
    if (scene_) {
        scene_->dismiss();
        scene_->renderHook = nullptr;
        scene_->changeHook = nullptr;
    }
    // The old scene is dismissed and detached before the new one takes its place.
    scene_ = std::move(scene);
    if (scene_) {
        scene_->renderHook = [this] { update(); };
        scene_->changeHook = [this] { sceneChanged(); };
        // The scene starts with nothing unshown, so its first change is reported through the hook.
        scene_->changesShown();
        scene_->present(this, viewSize());
    }
    update();
    requestFrames();
}

void SKView::sceneChanged() {
    // What the drawing itself sets is drawn already.
    if (painting_) return;
    ++changesHeard_;
    update();
    requestFrames();
}

void SKView::setPaused(bool paused) {
    // Only the change from paused to running resets the clock.
    if (paused_ && !paused && scene_) scene_->resetFrameClock(); // the pause takes no time off actions
    paused_ = paused;
    if (paused)
        timer_.stop();
    else
        requestFrames();
}

void SKView::requestFrames() {
    // Cleared even when the timer already runs, so an active view is not stopped by the
    // quiet-frame count.
    quietFrames_ = 0;
    if (paused_ || !scene_ || timer_.isActive()) return;
    // The time the frames stood still counts neither as action time nor in the frame rate.
    scene_->resetFrameClock();
    // The fps average then skips the gap since the last frame.
    lastFrameTime_ = -1;
    timer_.start();
}

void SKView::setDebugOptions(SKViewDebugOptions o) {
    if (o == debugOptions()) return;
    showsFPS = o.contains(SKViewDebugOption::showsFPS);
    showsDrawCount = o.contains(SKViewDebugOption::showsDrawCount);
    showsFields = o.contains(SKViewDebugOption::showsFields);
    showsNodeCount = o.contains(SKViewDebugOption::showsNodeCount);
    showsQuadCount = o.contains(SKViewDebugOption::showsQuadCount);
    showsPhysics = o.contains(SKViewDebugOption::showsPhysics);
    update(); // the overlays drawn change
}

SKViewDebugOptions SKView::debugOptions() const {
    SKViewDebugOptions o;
    if (showsFPS) o.insert(SKViewDebugOption::showsFPS);
    if (showsDrawCount) o.insert(SKViewDebugOption::showsDrawCount);
    if (showsFields) o.insert(SKViewDebugOption::showsFields);
    if (showsNodeCount) o.insert(SKViewDebugOption::showsNodeCount);
    if (showsQuadCount) o.insert(SKViewDebugOption::showsQuadCount);
    if (showsPhysics) o.insert(SKViewDebugOption::showsPhysics);
    return o;
}

void SKView::setPreferredFramesPerSecond(int fps) {
    preferredFps_ = std::clamp(fps, 1, 240);
    timer_.setInterval(1000 / preferredFps_);
    requestFrames();
}

void SKView::stepFrame() {
    if (!scene_ || paused_) {
        timer_.stop(); // nothing to step until a scene is shown or the view goes on
        return;
    }
    // The fps is an average weighted 0.9 to the old value: at 60 a frame taking 1/30 s gives 60 *
    // 0.9 + 30 * 0.1 = 57.
    const double now = clock ? clock() : 0;
    if (lastFrameTime_ >= 0 && now > lastFrameTime_) {
        const double instant = 1.0 / (now - lastFrameTime_);
        fps_ = fps_ == 0 ? instant : fps_ * 0.9 + instant * 0.1;
    }
    lastFrameTime_ = now;
    ++framesRun_;
    // The local copy keeps the scene alive while it ticks, even if the tick presents another
    // scene.
    auto keep = scene_;
    syncViewSize();
    // The simulation may take half a frame, leaving the rest for the scene's own work and the paint.
    if (keep->physicsWorld) keep->physicsWorld->stepTimeBudget = 0.5 / preferredFps_;
    keep->tick(now);
    // The timer stops only after settleFrames frames in a row needed nothing.
    if (needsFrames())
        quietFrames_ = 0;
    else if (++quietFrames_ >= settleFrames)
        timer_.stop();
}

namespace {

// Running actions in the subtree outside paused nodes (only subtrees that have some are entered).
bool hasRunningActions(const SKNode& node) {
    // A paused node keeps its whole subtree out of the answer.
    if (node.isPaused || !node.hasActionsInSubtree()) return false;
    if (node.hasActions()) return true;
    for (const auto& child : node.children())
        if (hasRunningActions(*child)) return true;
    return false;
}

// A moving dynamic body in the subtree outside paused nodes (only subtrees that have bodies are
// entered).
bool hasMovingBody(const SKNode& node) {
    if (node.isPaused || node.bodiesInSubtree() == 0) return false;
    // A body counts only while dynamic, not resting and with some linear or angular speed.
    if (const SKPhysicsBody* body = node.physicsBody.get();
        body && body->isDynamic && !body->isResting() &&
        (body->velocity().dx != 0 || body->velocity().dy != 0 || body->angularVelocity() != 0))
        return true;
    for (const auto& child : node.children())
        if (hasMovingBody(*child)) return true;
    return false;
}

} // namespace

bool SKView::needsFrames() const {
    // A held button keeps frames running even when the scene is paused.
    if (mouseHeld_) return true;
    if (!scene_ || scene_->isPaused) return false;
    if (hasRunningActions(*scene_)) return true;
    // The world knows which bodies may be moving since it last stepped the scene.
    if (scene_->physicsWorld)
        if (const auto moving = scene_->physicsWorld->bodiesMoving(*scene_)) return *moving;
    return hasMovingBody(*scene_);
}

void SKView::setZoom(double factor) {
    // A factor that is not finite or is negative becomes 0, which paints nothing and ignores the
    // mouse.
    const double z = std::isfinite(factor) ? std::max(0.0, factor) : 0.0;
    if (z == zoom_) return;
    zoom_ = z;
    update();
}

void SKView::setUnzoomedSize(QSize size) {
    // An empty size becomes invalid, so viewSize falls back to the widget's size.
    if (size.isEmpty()) size = QSize();
    if (size == unzoomedSize_) return;
    unzoomedSize_ = size;
    syncViewSize();
    update();
    requestFrames();
}

void SKView::setCornerRadius(double radius) {
    cornerRadius_ = std::max(0.0, radius);
    update();
}

QPointF SKView::unzoomed(const QPointF& p) const {
    // A zoom of 0 or below leaves the point as it is, since no events are handled then.
    if (zoom_ == 1 || zoom_ <= 0) return p;
    return p / zoom_;
}

void SKView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (zoom_ <= 0) return; // zoomed to nothing
    const CGSize size = viewSize();
    const QRectF own(0, 0, size.width, size.height);
    if (zoom_ != 1) {
        // The zoom is the painter's window-to-viewport mapping, which the scene's drawing keeps (it sets
        // the world transform of each node itself).
        painter.setWindow(own.toRect());
        // A view of 320 x 240 at zoom 2 maps onto a 640 x 480 viewport.
        painter.setViewport(0, 0, int(std::lround(size.width * zoom_)),
                            int(std::lround(size.height * zoom_)));
    }
    // The rounded clip is set before drawing, so the scene and its overlays are cut at the
    // corners.
    if (cornerRadius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(own, cornerRadius_, cornerRadius_);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    if (!scene_) {
        // Without a scene the view is black.
        painter.fillRect(own, Qt::black);
        return;
    }
    SKRenderOptions options;
    options.cullsNonVisibleNodes = shouldCullNonVisibleNodes;
    options.showsFPS = showsFPS;
    options.showsNodeCount = showsNodeCount;
    options.showsDrawCount = showsDrawCount;
    options.showsQuadCount = showsQuadCount;
    options.showsPhysics = showsPhysics;
    options.showsFields = showsFields;
    options.framesPerSecond = fps_;
    syncViewSize();
    // The flag makes sceneChanged ignore what the drawing itself changes.
    painting_ = true;
    lastStats_ = renderScene(*scene_, painter, viewSize(), options);
    painting_ = false;
    ++framesPainted_;
    // The next change is news again.
    scene_->changesShown();
}

void SKView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncViewSize();
    requestFrames();
}

void SKView::syncViewSize() {
    // A hidden widget gets its resize event only when shown: frames and events read the size afresh.
    if (scene_ && !(scene_->viewSize() == viewSize())) scene_->setViewSize(viewSize());
}

namespace {
uint32_t modifiers(const QMouseEvent* e) {
    // The Qt modifier flags as they are, in an integer.
    return static_cast<uint32_t>(e->modifiers().toInt());
}
int buttonOf(Qt::MouseButton b) {
    // Left and any other button give 0, right 1, middle 2.
    switch (b) {
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return 0;
    }
}
} // namespace

void SKView::mousePressEvent(QMouseEvent* event) {
    if (!scene_ || zoom_ <= 0) return;
    mouseHeld_ = true;
    requestFrames();
    auto keep = scene_;
    syncViewSize();
    const QPointF p = unzoomed(event->position());
    // A double-click is passed as a click count of 2.
    keep->handleMouseDown({p.x(), p.y()}, event->type() == QEvent::MouseButtonDblClick ? 2 : 1,
                          buttonOf(event->button()), modifiers(event));
}

void SKView::mouseMoveEvent(QMouseEvent* event) {
    if (!scene_ || zoom_ <= 0 || event->buttons() == Qt::NoButton) return;
    requestFrames();
    auto keep = scene_;
    syncViewSize();
    const QPointF p = unzoomed(event->position());
    // With several buttons held, left is reported before right and right before middle.
    const Qt::MouseButton held = event->buttons() & Qt::LeftButton    ? Qt::LeftButton
                                 : event->buttons() & Qt::RightButton ? Qt::RightButton
                                                                      : Qt::MiddleButton;
    keep->handleMouseDragged({p.x(), p.y()}, buttonOf(held), modifiers(event));
}

void SKView::mouseReleaseEvent(QMouseEvent* event) {
    // Set before the checks below, so a release with no scene or zoom still ends the hold that
    // keeps frames running.
    mouseHeld_ = event->buttons() != Qt::NoButton;
    if (!scene_ || zoom_ <= 0) return;
    requestFrames();
    auto keep = scene_;
    syncViewSize();
    const QPointF p = unzoomed(event->position());
    keep->handleMouseUp({p.x(), p.y()}, buttonOf(event->button()), modifiers(event));
}

} // namespace platform
