// Scrolling the scene: the scroll position set directly, and the four arrows that scroll while held.

#include "Trovalinth_Stagewright/Scene/navigationNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"

namespace stagewright {

using namespace platform;

// The layers that one scroll moves together; a layer that is absent comes back null, and both
// users below skip it.
std::vector<std::shared_ptr<SKNode>> sceneEditor::scrolledLayers() const {
    return {pinnedBackgroundNodes, obstacleNodes,   characterNodes, groundNodes,    coinNodes,
            artifactNodes,         checkpointNodes, shieldsNodes,   navigationNodes};
}

// Only scenePosition is handled: the tab records the point, and each layer is placed at its
// negation, so scrolling to (100, 50) puts every layer at (-100, -50).
void sceneEditor::setScenePosition(publishedElementList property, const EditValue& value) {
    if (property != publishedElementList::scenePosition) return;
    const CGPoint point = editValueOr(value, CGPoint{});
    if (owningTab_) owningTab_->setScenePosition(point);
    for (const auto& layer : scrolledLayers())
        if (layer) layer->position = {-point.x, -point.y};
    showCopiesInView();
}

namespace {

// Both values are in seconds: the wait before a held arrow starts repeating, and the time between
// repeated steps.
constexpr double kRepeatDelay = 0.6;
constexpr double kRepeatInterval = 0.1;

// The step factor after that many repeated steps: the longer an arrow is held, the faster it goes.
CGFloat stepFactor(int64_t count) {
    // Counts 0 to 10 give the base step, 11 to 20 give twice it, 21 to 30 give ten times it, and
    // any later count gives fifty times it.
    if (count <= 10) return 1;
    if (count <= 20) return 2;
    if (count <= 30) return 10;
    return 50;
}

} // namespace

navigationNode::~navigationNode() {
    // A pending repeat timer is cancelled so it stops firing once the arrow is gone.
    if (moveTimer) scheduler().cancel(*moveTimer);
}

void navigationNode::stopTimer() {
    if (moveTimer) scheduler().cancel(*moveTimer);
    moveTimer.reset();
}

void navigationNode::mouseDown(const SKMouseEvent&) {
    if (!onMainThread("navigationNode.mouseDown")) return;
    // The flag tells later steps that the arrow is still held; the press itself moves one step at
    // once.
    navigationMouseDown = true;
    nodesMoved();
    // The repeat starts 0.6 s after the press, also when the arrow was released meanwhile (its first
    // step then finds the arrow released and stops it).
    const std::weak_ptr<SKNode> weak = weak_from_this();
    scheduler().after(kRepeatDelay, [weak] {
        auto arrow = std::dynamic_pointer_cast<navigationNode>(weak.lock());
        if (!arrow || !onMainThread("navigationNode.startRepeat")) return;
        arrow->moveCount = 0;
        // An arrow already repeating keeps its single timer, but its count was still reset, so its
        // speed starts over.
        if (arrow->moveTimer) return;
        const std::weak_ptr<SKNode> again = arrow->weak_from_this();
        arrow->moveTimer = scheduler().every(kRepeatInterval, [again] {
            if (auto held = std::dynamic_pointer_cast<navigationNode>(again.lock())) held->nodesMoved();
        });
    });
}

void navigationNode::nodesMoved() {
    if (!onMainThread("nodesMoved")) return;
    // After a release the flag is cleared, so the next timed step stops the timer instead of
    // moving.
    if (!navigationMouseDown) {
        stopTimer();
        return;
    }
    const CGFloat factor = stepFactor(moveCount);
    const CGFloat dx = moveXAmount * factor;
    const CGFloat dy = moveYAmount * factor;
    ++moveCount;

    auto* editor = dynamic_cast<sceneEditor*>(scene());
    // Without an editor or a tab nothing moves, though moveCount has already advanced.
    if (!editor || !editor->owningTab()) return;
    for (const auto& layer : editor->scrolledLayers()) {
        if (!layer) continue;
        CGPoint p = layer->position;
        // An arrow with no direction moves as down; left adds dx to each layer's x, which shifts
        // the content right.
        switch (moveDirection.value_or(direction::down)) {
        case direction::left:
            p.x += dx;
            break;
        case direction::right:
            p.x -= dx;
            break;
        case direction::up:
            p.y -= dy;
            break;
        case direction::down:
            p.y += dy;
            break;
        }
        layer->position = p;
    }
}

void navigationNode::mouseUp(const SKMouseEvent&) {
    if (!onMainThread("navigationNode.mouseUp")) return;
    stopTimer();
    navigationMouseDown = false;
    moveCount = 0;

    auto* editor = dynamic_cast<sceneEditor*>(scene());
    // The obstacle layer's position stands for all scrolled layers; storing its negation through
    // setScenePosition records it and places every layer there again.
    if (!editor || !editor->owningTab() || !editor->obstacleNodes) return;
    const CGPoint at = editor->obstacleNodes->position;
    // No negative zero: an unscrolled axis records 0.
    const CGPoint point{at.x == 0 ? 0.0 : -at.x, at.y == 0 ? 0.0 : -at.y};
    editor->setScenePosition(publishedElementList::scenePosition, point);
}

} // namespace stagewright
