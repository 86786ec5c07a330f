#include "platform/scene/scene.h"

#include "platform/scene/physics.h"
#include "platform/scene/sprite.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {
uint64_t nextBodiesVersion() {
    static uint64_t counter = 0;
    return ++counter;
}
} // namespace

SKScene::SKScene()
    : SKNode(SKNodeKind::scene), physicsWorld(std::make_shared<SKPhysicsWorld>()),
      bodiesVersion_(nextBodiesVersion()) {}

SKScene::SKScene(CGSize s)
    : SKNode(SKNodeKind::scene), size(s), physicsWorld(std::make_shared<SKPhysicsWorld>()),
      bodiesVersion_(nextBodiesVersion()) {}

void SKScene::bodiesChanged() {
    bodiesVersion_ = nextBodiesVersion();
    noteChange();
}

void SKScene::noteChange() {
    if (inFrame_ || changeNoted_ || !changeHook) return;
    changeNoted_ = true;
    changeHook();
}

SKScene::~SKScene() {
    // The nodes may outlive their scene (held elsewhere): they leave its index before it goes.
    index_.forget(*this);
}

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

namespace {

const SKNode* rootOf(const SKNode& node) {
    const SKNode* n = &node;
    while (n->parent())
        n = n->parent();
    return n;
}

// Listing the nodes of the action pass asks for a child this many places ahead of the one it is at.
constexpr size_t kAhead = 16;
// The turns between the steps of asking for what a turn reads (see prefetchTurns).
constexpr size_t kTurnsAhead = 3;
// The cache lines asked for from a running action's state on (see prefetchTurns).
constexpr uintptr_t kStateLines = 4;

uint32_t nextPassId() {
    static uint32_t counter = 0;
    if (++counter == 0) ++counter; // 0 marks nodes never listed
    return counter;
}

} // namespace

// The action pass goes through the nodes in tree order (depth-first pre-order) as the tree stood
// when it began, the scene first, skipping paused subtrees; a node's actions run at its speed times its
// ancestors'. Blocks may change the tree while it goes on: a node that has left the scene at its turn
// does not run, one that joined starts next frame, and an action started on a node whose turn is still
// ahead runs in this pass.
//
// The list holds only the nodes with running actions, found through the subtrees that have some. The
// first time the tree is about to change during the pass, or an idle node starts an action, the rest
// of the list is filled with every node after the current one (the tree is still as it was then), which
// keeps those rules exact.
//
// The list is kept for the next pass: what it holds changes only with the tree, a node starting or
// ending its actions, or a pause or speed, and each of those tells the scene. A frame of many nodes
// running actions thus goes through them once, at their turns, rather than listing them first.
void SKScene::evaluateAllActions(double dt) {
    if (inPass_) return; // a block ticking its own scene again: the running pass goes on
    if (isPaused) {
        passItems_.clear();
        passListKept_ = false;
        return;
    }
    passCursor_ = 0;
    passTreeChanged_ = false;
    passListsAll_ = false;
    if (!passListKept_) {
        passItems_.clear();
        passId_ = nextPassId();
        passItems_.push_back({this, speed});
        listedInPass_ = passId_;
        passSpeed_ = speed;
        if (actionNodes_ > (liveActions_ > 0 ? 1u : 0u)) listActionNodes(*this, speed);
        // (a change during the pass drops it again)
        passListKept_ = true;
    }
    inPass_ = true;
    for (; passCursor_ < passItems_.size(); ++passCursor_) {
        prefetchTurns();
        const PassItem item = passItems_[passCursor_];
        SKNode& node = *item.node;
        if (node.liveActions_ == 0) continue;
        // A node removed from this scene earlier in the pass no longer runs its actions.
        if (passTreeChanged_ && item.node != this && rootOf(node) != this) continue;
        node.advanceActions(dt * item.speed);
    }
    inPass_ = false;
    passLeft_.clear();
}

// A node's turn reads the node, its list of running actions, the actions and their states (with the
// states those made), each found through the one before: each is asked for a few turns ahead, once the
// one before it is there.
void SKScene::prefetchTurns() const {
    const size_t at = passCursor_, count = passItems_.size();
    if (at + 4 * kTurnsAhead < count) {
        const SKNode& node = *passItems_[at + 4 * kTurnsAhead].node;
        __builtin_prefetch(&node.liveActions_);
        __builtin_prefetch(&node.actions_);
        // Most actions move their node.
        __builtin_prefetch(&node.position);
    }
    if (at + 3 * kTurnsAhead < count) {
        const SKNode& node = *passItems_[at + 3 * kTurnsAhead].node;
        __builtin_prefetch(node.actions_.data());
        // A sprite's actions often show another texture.
        if (node.kind_ == SKNodeKind::sprite)
            __builtin_prefetch(&static_cast<const SKSpriteNode&>(node).texture);
    }
    if (at + 2 * kTurnsAhead < count)
        for (const auto& ra : passItems_[at + 2 * kTurnsAhead].node->actions_)
            __builtin_prefetch(ra.get());
    if (at + kTurnsAhead < count)
        for (const auto& ra : passItems_[at + kTurnsAhead].node->actions_) {
            // The states an action makes as it starts (a repeat's body, a sequence's first step...) are
            // made one after another, mostly on the lines just after its own.
            // (Addresses past the state are worked out as numbers: they may lie outside it.)
            const auto state = reinterpret_cast<uintptr_t>(ra->state.get());
            if (!state) continue;
            for (uintptr_t line = 0; line < kStateLines; ++line)
                __builtin_prefetch(reinterpret_cast<const void*>(state + 64 * line));
        }
}

void SKScene::listActionNodes(SKNode& node, double parentSpeed) {
    const auto& children = node.children_;
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + kAhead < children.size()) {
            // What is read here may lie on two cache lines.
            const SKNode& ahead = *children[i + kAhead];
            __builtin_prefetch(&ahead.isPaused);
            __builtin_prefetch(&ahead.actionNodes_);
        }
        SKNode& n = *children[i];
        if (n.actionNodes_ == 0 || n.isPaused) continue;
        const double s = parentSpeed * n.speed;
        const bool runs = n.liveActions_ > 0;
        if (runs) {
            passItems_.push_back({&n, s});
            n.listedInPass_ = passId_;
            n.passSpeed_ = s;
        }
        if (n.actionNodes_ > (runs ? 1u : 0u)) listActionNodes(n, s);
    }
}

void SKScene::treeWillChange() {
    noteChange();
    passListKept_ = false;
    if (!inPass_) return;
    if (!passListsAll_) listRestOfPass();
    passTreeChanged_ = true;
}

void SKScene::detachedDuringPass(std::shared_ptr<SKNode> node) {
    if (!inPass_) return;
    // The pass may still come to any node of the subtree, and a block may take one out of it, which no
    // longer tells this scene: every node of the subtree is kept until the pass ends.
    const size_t first = passLeft_.size();
    passLeft_.push_back(std::move(node));
    for (size_t i = first; i < passLeft_.size(); ++i)
        for (const auto& child : passLeft_[i]->children_)
            passLeft_.push_back(child);
}

void SKScene::actionsStartedOn(SKNode& node) {
    noteChange();
    passListKept_ = false;
    if (inPass_ && !passListsAll_ && node.listedInPass_ != passId_) listRestOfPass();
}

// Replaces the rest of the list with every node after the one being evaluated, in tree order, with
// the speeds they run at (those listed at the start keep theirs).
void SKScene::listRestOfPass() {
    passListsAll_ = true;
    SKNode* current = passItems_[passCursor_].node;
    passItems_.resize(passCursor_ + 1);
    auto speedOf = [this](const SKNode& n) {
        if (n.listedInPass_ == passId_) return n.passSpeed_;
        double s = 1;
        for (const SKNode* a = &n; a; a = a->parent_)
            s *= a->speed;
        return s;
    };
    listAll(*current, speedOf(*current), 0);
    for (SKNode* n = current; n != this && n->parent_; n = n->parent_) {
        SKNode& parent = *n->parent_;
        const auto& siblings = parent.children_;
        size_t index = 0;
        while (index < siblings.size() && siblings[index].get() != n)
            ++index;
        listAll(parent, speedOf(parent), index + 1);
    }
}

void SKScene::listAll(SKNode& parent, double parentSpeed, size_t firstChild) {
    for (size_t i = firstChild; i < parent.children_.size(); ++i) {
        SKNode& n = *parent.children_[i];
        if (n.isPaused) continue;
        const double s = n.listedInPass_ == passId_ ? n.passSpeed_ : parentSpeed * n.speed;
        passItems_.push_back({&n, s});
        listAll(n, s, 0);
    }
}

void SKScene::tick(double currentTime) {
    const double dt = lastTime_ ? std::max(0.0, currentTime - *lastTime_) : 0.0;
    lastTime_ = currentTime;
    lastDt_ = dt;

    // What the frame changes is no news to the view: it judges after the frame whether more are needed.
    // (A block that ticks its own scene again leaves the flag to the outer frame.)
    const bool outer = !inFrame_;
    inFrame_ = true;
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
    if (outer) {
        inFrame_ = false;
        changeNoted_ = false;
    }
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
