#include "platform/scene/scene.h"

#include "platform/scene/physics.h"

#include <algorithm>

namespace platform {

SKScene::SKScene() : physicsWorld(std::make_shared<SKPhysicsWorld>()) {}

SKScene::SKScene(CGSize s) : size(s), physicsWorld(std::make_shared<SKPhysicsWorld>()) {}

SKScene::~SKScene() = default;

CGRect SKScene::frame() const {
    return {{-anchorPoint.x * size.width, -anchorPoint.y * size.height}, size};
}

void SKScene::present(SKView* view, CGSize viewSize) {
    view_ = view;
    presented_ = true;
    lastTime_.reset();
    setViewSize(viewSize);
    didMove(view);
}

void SKScene::dismiss() {
    if (!presented_) return;
    willMove(view_);
    view_ = nullptr;
    presented_ = false;
}

void SKScene::setViewSize(CGSize viewSize) {
    viewSize_ = viewSize;
    if (scaleMode == SKSceneScaleMode::resizeFill && !(size == viewSize)) {
        const CGSize old = size;
        size = viewSize;
        didChangeSize(old);
    }
}

void SKScene::evaluateAllActions(double dt) {
    // A snapshot of the tree: blocks may add, remove or move nodes while actions run.
    struct Item {
        std::shared_ptr<SKNode> node;
        double speed;
    };
    std::vector<Item> items;
    std::function<void(const SKNode&, double)> walk = [&](const SKNode& n, double speed) {
        for (const auto& c : n.children()) {
            if (c->isPaused) continue;
            const double s = speed * c->speed;
            items.push_back({c, s});
            walk(*c, s);
        }
    };
    if (!isPaused) {
        items.push_back({nullptr, speed});
        walk(*this, speed);
    }
    for (auto& it : items) {
        if (!it.node) {
            evaluateActions(dt * it.speed);
            continue;
        }
        // A node removed from this scene earlier in the pass no longer runs its actions.
        if (it.node->scene() != this) continue;
        it.node->evaluateActions(dt * it.speed);
    }
}

void SKScene::tick(double currentTime) {
    const double dt = lastTime_ ? std::max(0.0, currentTime - *lastTime_) : 0.0;
    lastTime_ = currentTime;
    lastDt_ = dt;

    update(currentTime);
    if (presented_) {
        evaluateAllActions(dt);
        didEvaluateActions();
        if (physicsWorld && !isPaused) {
            // The world may be replaced during a callback: keep this one alive for the frame.
            auto world = physicsWorld;
            world->simulate(*this, dt * world->speed);
            world->deliverContacts(*this);
        }
        didSimulatePhysics();
    }
    didFinishUpdate();
    if (renderHook) renderHook();
}

// --- mapping

SKTransform SKScene::sceneToViewTransform(CGSize viewSize) const {
    const double vw = viewSize.width, vh = viewSize.height;
    const double sw = size.width, sh = size.height;
    double sx = 1, sy = 1;
    if (sw != 0 && sh != 0) {
        switch (scaleMode) {
        case SKSceneScaleMode::fill:
            sx = vw / sw;
            sy = vh / sh;
            break;
        case SKSceneScaleMode::aspectFill:
            sx = sy = std::max(vw / sw, vh / sh);
            break;
        case SKSceneScaleMode::aspectFit:
            sx = sy = std::min(vw / sw, vh / sh);
            break;
        case SKSceneScaleMode::resizeFill:
            sx = sy = 1;
            break;
        }
    }
    const CGRect f = frame();
    // View x = vw/2 + (x - midX) * sx; view y = vh/2 - (y - midY) * sy (the only y-flip).
    SKTransform t;
    t.a = sx;
    t.d = -sy;
    t.tx = vw / 2 - f.midX() * sx;
    t.ty = vh / 2 + f.midY() * sy;
    return t;
}

CGPoint SKScene::convertPointToView(CGPoint p) const {
    return sceneToViewTransform().apply(p);
}

CGPoint SKScene::convertPointFromView(CGPoint p) const {
    return sceneToViewTransform().inverted().apply(p);
}

// --- mouse routing

void SKScene::handleMouseDown(CGPoint viewPoint, int clickCount, int button, uint32_t modifiers) {
    mouseDownAtScenePoint(convertPointFromView(viewPoint), clickCount, button, modifiers);
}
void SKScene::handleMouseDragged(CGPoint viewPoint, int button, uint32_t modifiers) {
    mouseDraggedAtScenePoint(convertPointFromView(viewPoint), button, modifiers);
}
void SKScene::handleMouseUp(CGPoint viewPoint, int button, uint32_t modifiers) {
    mouseUpAtScenePoint(convertPointFromView(viewPoint), button, modifiers);
}

void SKScene::mouseDownAtScenePoint(CGPoint p, int clickCount, int button, uint32_t modifiers) {
    SKMouseEvent e{p, this, clickCount, button, modifiers};
    mouseTarget_.reset();
    mouseTargetIsScene_ = true;
    for (auto& n : nodes(p)) {
        if (n->isUserInteractionEnabled) {
            mouseTarget_ = n;
            mouseTargetIsScene_ = false;
            n->mouseDown(e);
            return;
        }
    }
    mouseDown(e);
}

void SKScene::mouseDraggedAtScenePoint(CGPoint p, int button, uint32_t modifiers) {
    SKMouseEvent e{p, this, 1, button, modifiers};
    if (!mouseTargetIsScene_) {
        if (auto t = mouseTarget_.lock()) t->mouseDragged(e);
        return;
    }
    mouseDragged(e);
}

void SKScene::mouseUpAtScenePoint(CGPoint p, int button, uint32_t modifiers) {
    SKMouseEvent e{p, this, 1, button, modifiers};
    if (!mouseTargetIsScene_) {
        auto t = mouseTarget_.lock();
        mouseTarget_.reset();
        mouseTargetIsScene_ = true;
        if (t) t->mouseUp(e);
        return;
    }
    mouseUp(e);
}

} // namespace platform
