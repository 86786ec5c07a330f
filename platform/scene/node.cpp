#include "platform/scene/node.h"

#include "platform/scene/actions.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace platform {

SKTransform SKTransform::inverted() const {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return {1, 0, 0, 1, -tx, -ty};
    SKTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

CGPoint SKMouseEvent::location(const SKNode& in) const {
    if (!scene) return locationInScene;
    return in.convertFrom(locationInScene, *scene);
}

SKNode::SKNode() : SKNode(SKNodeKind::node) {}

SKNode::SKNode(SKNodeKind kind) : kind_(kind) {
    SKNodeFieldPlaces::measure(*this, physicsBody, position, zPosition, zRotation, xScale, yScale, alpha,
                               isHidden, isPaused, speed);
}

SKNode::~SKNode() {
    for (auto& c : children_)
        c->parent_ = nullptr;
}

SKScene* SKNode::scene() const {
    const SKNode* n = this;
    while (n->parent_)
        n = n->parent_;
    return n->kind_ == SKNodeKind::scene ? static_cast<SKScene*>(const_cast<SKNode*>(n)) : nullptr;
}

void SKNode::addChild(const std::shared_ptr<SKNode>& child) {
    insertChild(child, children_.size());
}

void SKNode::insertChild(const std::shared_ptr<SKNode>& child, size_t index) {
    if (!child || child->parent_ || child.get() == this) return;
    // Refuse to make an ancestor a child (that would form a cycle).
    for (const SKNode* n = this; n; n = n->parent_)
        if (n == child.get()) return;
    index = std::min(index, children_.size());
    SKScene* scene = childrenWillChange();
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->parent_ = this;
    child->attached();
    if (scene) scene->index().relistSubtree(*child);
}

SKScene* SKNode::childrenWillChange() {
    // The child named as the only one with stale nodes below may be the one leaving.
    if (changedBelow_) changedChild_ = this;
    const SKNode* root = this;
    while (root->parent_)
        root = root->parent_;
    if (root->kind_ != SKNodeKind::scene) return nullptr;
    auto* scene = static_cast<SKScene*>(const_cast<SKNode*>(root));
    scene->treeWillChange();
    return scene;
}

void SKNode::attached() {
    SKNode* root = this;
    for (SKNode* n = parent_; n; n = n->parent_) {
        n->actionNodes_ += actionNodes_;
        n->bodyNodes_ += bodyNodes_;
        root = n;
    }
    if (bodyNodes_ > 0 && root->kind_ == SKNodeKind::scene) static_cast<SKScene*>(root)->bodiesChanged();
    if (movesWatched_) countWatchedNodeMove(*this);
    markStale();
}

void SKNode::orderChanged() {
    SKScene* s = scene();
    if (!s) return;
    s->index().relistSubtree(*this);
    // A node hidden, or under an effect, was passed over while stale, and its path from the root
    // may have been cleared since: what is stale in it is worked out as it is listed again.
    markStale();
}

void SKNode::runningChanged() {
    if (SKScene* s = scene()) {
        s->actionListChanged();
        s->noteChange(); // a pause lifted lets actions run again
    }
}

void SKNode::lookChanged() {
    if (SKScene* s = scene()) s->noteChange();
}

void SKNode::markStale() {
    stale_ = true;
    if (parent_) parent_->markChangedBelow(this);
}

void SKNode::markChangedBelow(SKNode* child) {
    for (SKNode* n = this; n; child = n, n = n->parent_) {
        if (!n->changedBelow_) {
            n->changedBelow_ = true;
            n->changedChild_ = child;
            // The first change below the root since the scene was last drawn (or hit tested): the scene
            // hears of it once, however many follow.
            if (!n->parent_ && n->kind_ == SKNodeKind::scene) static_cast<SKScene*>(n)->noteChange();
            continue;
        }
        // The path above is marked already.
        if (n->changedChild_ != child) n->changedChild_ = n;
        return;
    }
}

void SKNode::detachChild(size_t index) {
    childrenWillChange();
    auto keep = std::move(children_[index]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    keep->parent_ = nullptr;
    detached(std::move(keep));
}

void SKNode::detached(std::shared_ptr<SKNode> child) {
    SKNode* root = this;
    for (SKNode* n = this; n; n = n->parent_) {
        n->actionNodes_ -= child->actionNodes_;
        n->bodyNodes_ -= child->bodyNodes_;
        root = n;
    }
    if (root->kind_ != SKNodeKind::scene) return;
    auto* scene = static_cast<SKScene*>(root);
    if (child->bodyNodes_ > 0) scene->bodiesChanged();
    scene->index().forget(*child);
    scene->detachedDuringPass(std::move(child));
}

namespace {
// A count of moves, with the nodes of the last ones.
struct MoveLog {
    std::atomic<uint64_t> count{0};
    std::array<std::atomic<const SKNode*>, kBodyNodeMovesKept> nodes{};

    void add(const SKNode& node) {
        const uint64_t n = count.fetch_add(1, std::memory_order_relaxed);
        nodes[n % kBodyNodeMovesKept].store(&node, std::memory_order_relaxed);
    }
    uint64_t moves() const { return count.load(std::memory_order_relaxed); }
    const SKNode* moved(uint64_t n) const {
        return nodes[n % kBodyNodeMovesKept].load(std::memory_order_relaxed);
    }
};
MoveLog bodyNodeMoveLog, watchedNodeMoveLog;
} // namespace

void countBodyNodeMove(const SKNode& node) {
    bodyNodeMoveLog.add(node);
}

uint64_t bodyNodeMoves() {
    return bodyNodeMoveLog.moves();
}

const SKNode* bodyNodeMoved(uint64_t n) {
    return bodyNodeMoveLog.moved(n);
}

void countWatchedNodeMove(const SKNode& node) {
    watchedNodeMoveLog.add(node);
}

uint64_t watchedNodeMoves() {
    return watchedNodeMoveLog.moves();
}

const SKNode* watchedNodeMoved(uint64_t n) {
    return watchedNodeMoveLog.moved(n);
}

void SKNode::bodyChanged(int change) {
    SKNode* root = this;
    for (SKNode* n = this; n; n = n->parent_) {
        n->bodyNodes_ += static_cast<uint32_t>(change);
        root = n;
    }
    if (root->kind_ == SKNodeKind::scene) static_cast<SKScene*>(root)->bodiesChanged();
}

SKNodeBody& SKNodeBody::operator=(std::shared_ptr<SKPhysicsBody> body) {
    if (body == body_) return *this;
    const int change = (body != nullptr) - (body_ != nullptr);
    body_.swap(body);
    nodeOfField(this, id).bodyChanged(change);
    return *this; // the body taken away goes last (its end reaches back into its world)
}

void SKNode::removeFromParent() {
    if (!parent_) return;
    auto keepAlive = weak_from_this().lock();
    auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            parent_->detachChild(i);
            return;
        }
    }
    parent_ = nullptr;
}

void SKNode::moveToParent(const std::shared_ptr<SKNode>& newParent) {
    auto self = weak_from_this().lock();
    if (!self || !newParent || newParent.get() == parent_) return;
    for (const SKNode* n = newParent.get(); n; n = n->parent_)
        if (n == this) return; // not under itself
    const CGPoint inNewParent = parent_ ? newParent->convertFrom(position, *parent_) : position;
    removeFromParent();
    position = inNewParent;
    newParent->addChild(self);
}

void SKNode::removeAllChildren() {
    if (children_.empty()) return;
    childrenWillChange();
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) {
        c->parent_ = nullptr;
        detached(std::move(c));
    }
}

void SKNode::removeChildren(const std::vector<std::shared_ptr<SKNode>>& nodes) {
    for (auto& n : nodes)
        if (n && n->parent_ == this) n->removeFromParent();
}

bool SKNode::inParentHierarchy(const SKNode* ancestor) const {
    for (const SKNode* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

// --- name search

bool SKNode::nameMatches(std::string_view pattern, std::string_view name) {
    // Iterative glob with backtracking over the last "*".
    size_t p = 0, s = 0, starP = std::string_view::npos, starS = 0;
    while (s < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starS = s;
        } else if (p < pattern.size() && pattern[p] == name[s]) {
            ++p;
            ++s;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

struct SearchStep {
    bool recursive = false;
    std::string pattern;
};

std::vector<SearchStep> parsePattern(std::string_view text, bool& fromRoot) {
    std::vector<SearchStep> steps;
    fromRoot = false;
    size_t i = 0;
    bool recursive = false;
    if (text.substr(0, 2) == "//") {
        fromRoot = true;
        recursive = true;
        i = 2;
    } else if (text.substr(0, 1) == "/") {
        fromRoot = true;
        i = 1;
    }
    while (i <= text.size()) {
        size_t slash = text.find('/', i);
        if (slash == std::string_view::npos) slash = text.size();
        std::string part(text.substr(i, slash - i));
        steps.push_back({recursive, part});
        recursive = false;
        if (slash >= text.size()) break;
        i = slash + 1;
        if (i < text.size() && text[i] == '/') {
            recursive = true;
            ++i;
        }
    }
    return steps;
}

void preorder(const SKNode& node, const std::function<void(const std::shared_ptr<SKNode>&)>& visit) {
    for (const auto& c : node.children()) {
        visit(c);
        preorder(*c, visit);
    }
}

} // namespace

void SKNode::collectMatches(std::string_view pattern, std::vector<std::shared_ptr<SKNode>>& out,
                            bool stopAtFirst) const {
    bool fromRoot = false;
    auto steps = parsePattern(pattern, fromRoot);
    if (steps.empty()) return;
    const SKNode* start = this;
    if (fromRoot)
        while (start->parent_)
            start = start->parent_;

    // The current set holds raw pointers; the tree owns the nodes and nothing changes during a search.
    std::vector<const SKNode*> current{start};
    for (size_t si = 0; si < steps.size(); ++si) {
        const auto& step = steps[si];
        std::vector<const SKNode*> next;
        std::unordered_set<const SKNode*> seen;
        auto take = [&](const SKNode* n) {
            if (seen.insert(n).second) next.push_back(n);
        };
        for (const SKNode* n : current) {
            if (step.pattern == "..") {
                if (n->parent_) take(n->parent_);
                continue;
            }
            if (step.recursive) {
                preorder(*n, [&](const std::shared_ptr<SKNode>& c) {
                    if (nameMatches(step.pattern, c->name)) take(c.get());
                });
            } else {
                for (const auto& c : n->children_)
                    if (nameMatches(step.pattern, c->name)) take(c.get());
            }
        }
        current = std::move(next);
        if (current.empty()) return;
    }
    for (const SKNode* n : current) {
        auto found = const_cast<SKNode*>(n)->weak_from_this().lock();
        if (!found) continue; // a root not held by a shared pointer cannot be handed out
        out.push_back(std::move(found));
        if (stopAtFirst) return;
    }
}

std::shared_ptr<SKNode> SKNode::childNode(std::string_view withName) const {
    std::vector<std::shared_ptr<SKNode>> out;
    collectMatches(withName, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<std::shared_ptr<SKNode>> SKNode::nodesMatching(std::string_view withName) const {
    std::vector<std::shared_ptr<SKNode>> out;
    collectMatches(withName, out, false);
    return out;
}

void SKNode::enumerateChildNodes(std::string_view withName,
                                 const std::function<void(SKNode& node, bool& stop)>& block) const {
    // The matches are gathered first, so the block may change the tree.
    auto matches = nodesMatching(withName);
    bool stop = false;
    for (auto& n : matches) {
        block(*n, stop);
        if (stop) break;
    }
}

// --- geometry

CGRect SKTransform::turnedBounds(const CGRect& r) const {
    const CGPoint corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                                apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const auto& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

SKTransform SKNode::localTransform() const {
    // Most nodes are not turned: cos(+-0) is 1 and sin(+-0) is +-0, without the trigonometry.
    const bool turned = zRotation != 0;
    const double c = turned ? std::cos(zRotation) : 1.0, s = turned ? std::sin(zRotation) : zRotation;
    return {c * xScale, s * xScale, -s * yScale, c * yScale, position.x, position.y};
}

namespace {

// Accumulated content of a node's subtree in the node's own space; false when there is none.
bool subtreeContent(const SKNode& node, CGRect& out) {
    bool any = false;
    if (node.hasContent()) {
        out = node.contentRect();
        any = true;
    }
    for (const auto& c : node.children()) {
        CGRect r;
        if (!subtreeContent(*c, r)) continue;
        CGRect inParent = c->localTransform().applyToBounds(r);
        if (!any) {
            out = inParent;
            any = true;
        } else {
            const double x0 = std::min(out.minX(), inParent.minX()),
                         y0 = std::min(out.minY(), inParent.minY());
            const double x1 = std::max(out.maxX(), inParent.maxX()),
                         y1 = std::max(out.maxY(), inParent.maxY());
            out = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    return any;
}
} // namespace

CGRect SKNode::frame() const {
    if (!hasContent()) return {position, {0, 0}};
    return localTransform().applyToBounds(contentRect());
}

CGRect SKNode::calculateAccumulatedFrame() const {
    CGRect r;
    if (!subtreeContent(*this, r)) return frame();
    return localTransform().applyToBounds(r);
}

SKTransform SKNode::transformToRoot() const {
    SKTransform t;
    for (const SKNode* n = this; n->parent_; n = n->parent_)
        t = n->localTransform().concat(t);
    return t;
}

CGPoint SKNode::convertFrom(CGPoint point, const SKNode& node) const {
    const CGPoint inRoot = node.transformToRoot().apply(point);
    return transformToRoot().inverted().apply(inRoot);
}

CGPoint SKNode::convertTo(CGPoint point, const SKNode& node) const {
    return node.convertFrom(point, *this);
}

bool SKNode::contains(CGPoint p) const {
    return holds(p, localTransform());
}

bool SKNode::holds(CGPoint p, const SKTransform& toSpace) const {
    if (!hasContent()) return false;
    const CGPoint local = toSpace.inverted().apply(p);
    const CGRect r = contentRect();
    return r.width() > 0 && r.height() > 0 && local.x >= r.minX() && local.x <= r.maxX() &&
           local.y >= r.minY() && local.y <= r.maxY();
}

namespace {
// Whether the draw order goes on into a node's children: it has some, and does not paint them itself
// (only an effect node can).
bool entersSubtree(const SKNode& node) {
    return !node.children().empty() && !(node.kind() == SKNodeKind::effect && node.rendersSubtree());
}

// A node under the point, with its place in the draw order: its accumulated z, ties in tree order.
struct Hit {
    double z;
    SKNode* node;
};

// Goes through the tree as the draw order lists it (hidden subtrees skipped, a node that paints its own
// subtree not entered), keeping in tree order the nodes whose content holds the point.
void collectHits(const SKNode& node, double z, const SKTransform& t, CGPoint at, std::vector<Hit>& out) {
    for (const auto& c : node.children()) {
        if (c->isHidden) continue;
        const double cz = z + c->zPosition;
        const SKTransform toRoot = t.concat(c->localTransform());
        if (c->holds(at, toRoot)) out.push_back({cz, c.get()});
        if (entersSubtree(*c)) collectHits(*c, cz, toRoot, at, out);
    }
}
} // namespace

// The hits alone are put in draw order: the same order as the whole draw order's, without listing and
// sorting every node of the tree for each point asked.
std::vector<std::shared_ptr<SKNode>> SKNode::nodes(CGPoint at) const {
    std::vector<std::shared_ptr<SKNode>> out;
    if (!parent_ && kind_ == SKNodeKind::scene) {
        // A scene finds them through its index: only the nodes around the point are looked at.
        auto& scene = static_cast<const SKScene&>(*this);
        SKSceneIndex& index = scene.index();
        index.update(const_cast<SKScene&>(scene));
        for (SKNode* n : index.nodesAt(at))
            out.push_back(n->shared_from_this());
        return out;
    }
    std::vector<Hit> hits;
    collectHits(*this, 0, {}, at, hits);
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.z < b.z; });
    out.reserve(hits.size());
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        out.push_back(it->node->shared_from_this());
    return out;
}

std::shared_ptr<SKNode> SKNode::atPoint(CGPoint p) const {
    auto hits = nodes(p);
    if (!hits.empty()) return hits.front();
    return std::const_pointer_cast<SKNode>(weak_from_this().lock());
}

// --- draw order

// Goes through the tree in the last update's order: writes each node's transform and alpha into its
// entry, and stops (false) at the first node or z that differs from then.
bool SKDrawList::place(const SKNode& node, double z, const SKTransform& t, double alpha) {
    for (const auto& c : node.children()) {
        if (c->isHidden) continue;
        if (count_ == rank_.size()) return false;
        SKDrawEntry& e = entries_[rank_[count_++]];
        const double cz = z + c->zPosition;
        if (e.node != c.get() || !(e.z == cz)) return false;
        e.toRoot = t.concat(c->localTransform());
        e.alpha = alpha * c->alpha;
        if (entersSubtree(*c) && !place(*c, cz, e.toRoot, e.alpha)) return false;
    }
    return true;
}

// Lists the tree in tree order.
void SKDrawList::collect(const SKNode& node, double z, const SKTransform& t, double alpha) {
    for (const auto& c : node.children()) {
        if (c->isHidden) continue;
        if (count_ == entries_.size()) entries_.emplace_back();
        SKDrawEntry& e = entries_[count_++];
        e.node = c.get();
        e.z = z + c->zPosition;
        e.toRoot = t.concat(c->localTransform());
        e.alpha = alpha * c->alpha;
        // (entries_ may grow below: copies, not the entry, go down)
        const SKTransform toRoot = e.toRoot;
        const double cz = e.z, a = e.alpha;
        if (entersSubtree(*c)) collect(*c, cz, toRoot, a);
    }
}

void SKDrawList::update(const SKNode& root, const SKTransform& base) {
    count_ = 0;
    if (sorted_ && place(root, 0, base, 1.0) && count_ == entries_.size()) return;
    sorted_ = false;
    count_ = 0;
    collect(root, 0, base, 1.0);
    entries_.resize(count_);
    sort();
    sorted_ = true;
}

// Sorts the entries (in tree order) back to front: a stable merge sort by z through kept buffers, so
// ties keep tree order.
void SKDrawList::sort() {
    const size_t n = entries_.size();
    order_.resize(n);
    rank_.resize(n);
    bool ordered = true;
    for (size_t i = 0; i < n; ++i) {
        order_[i] = static_cast<uint32_t>(i);
        rank_[i] = static_cast<uint32_t>(i);
        if (i > 0 && entries_[i].z < entries_[i - 1].z) ordered = false;
    }
    if (ordered) return;
    orderScratch_.resize(n);
    uint32_t* from = order_.data();
    uint32_t* to = orderScratch_.data();
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi)
                to[k++] = entries_[from[b]].z < entries_[from[a]].z ? from[b++] : from[a++];
            while (a < mid)
                to[k++] = from[a++];
            while (b < hi)
                to[k++] = from[b++];
        }
        std::swap(from, to);
    }
    scratch_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        scratch_[k] = entries_[from[k]];
        rank_[from[k]] = static_cast<uint32_t>(k);
    }
    entries_.swap(scratch_);
}

std::vector<SKDrawEntry> drawOrder(const SKNode& root) {
    SKDrawList list;
    list.update(root);
    std::vector<SKDrawEntry> out;
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back(list[i]);
    return out;
}

// --- actions

void SKNode::addRunning(const std::shared_ptr<SKAction>& action, std::string key,
                        std::function<void()> completion) {
    if (!action) return;
    auto ra = std::make_unique<RunningAction>();
    ra->action = action;
    ra->key = std::move(key);
    ra->completion = std::move(completion);
    actions_.push_back(std::move(ra));
    if (liveActions_++ == 0) actionsStarted();
}

void SKNode::actionsStarted() {
    SKNode* root = this;
    for (SKNode* n = this; n; n = n->parent_) {
        ++n->actionNodes_;
        root = n;
    }
    if (root->kind_ == SKNodeKind::scene) static_cast<SKScene*>(root)->actionsStartedOn(*this);
}

void SKNode::actionsStopped() {
    SKNode* root = this;
    for (SKNode* n = this; n; n = n->parent_) {
        --n->actionNodes_;
        root = n;
    }
    if (root->kind_ == SKNodeKind::scene) static_cast<SKScene*>(root)->actionListChanged();
}

void SKNode::endAction(size_t index) {
    actions_[index]->removed = true;
    hasEnded_ = true;
    if (--liveActions_ == 0) actionsStopped();
}

void SKNode::compactActions() {
    if (evaluating_ > 0 || !hasEnded_) return;
    hasEnded_ = false;
    size_t live = 0;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i]->removed) continue;
        if (i != live) std::swap(actions_[live], actions_[i]);
        ++live;
    }
    // Ended entries leave the list before they are destroyed: what they hold (a completion's captures)
    // may run actions on this node as it goes.
    while (actions_.size() > live && actions_.back()->removed) {
        auto ended = std::move(actions_.back());
        actions_.pop_back();
        ended.reset();
    }
    if (actions_.size() != liveActions_) hasEnded_ = true;
}

void SKNode::run(const std::shared_ptr<SKAction>& action) {
    addRunning(action, {}, {});
}

void SKNode::run(const std::shared_ptr<SKAction>& action, std::function<void()> completion) {
    addRunning(action, {}, std::move(completion));
}

void SKNode::run(const std::shared_ptr<SKAction>& action, const std::string& withKey) {
    if (!withKey.empty()) removeAction(withKey);
    addRunning(action, withKey, {});
}

std::shared_ptr<SKAction> SKNode::action(const std::string& forKey) const {
    for (const auto& ra : actions_)
        if (!ra->removed && !ra->key.empty() && ra->key == forKey) return ra->action;
    return nullptr;
}

void SKNode::removeAction(const std::string& forKey) {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!actions_[i]->removed && !actions_[i]->key.empty() && actions_[i]->key == forKey) endAction(i);
    compactActions();
}

void SKNode::removeAllActions() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!actions_[i]->removed) endAction(i);
    compactActions();
}

void SKNode::evaluateActions(double dt) {
    if (liveActions_ == 0) return;
    auto keepAlive = weak_from_this().lock();
    advanceActions(dt);
}

void SKNode::advanceActions(double dt) {
    // Blocks may run, remove or replace actions (and change the tree) while the list is gone through:
    // only the actions there now are advanced, and ended ones stay in place until the end.
    ++evaluating_;
    const size_t count = actions_.size();
    for (size_t i = 0; i < count; ++i) {
        RunningAction& ra = *actions_[i];
        if (ra.removed) continue;
        double step = dt;
        if (ra.fresh) {
            ra.fresh = false;
            step = 0;
            ra.state = ra.action->makeState(*this);
        }
        if (!ra.state) continue;
        const double left = ra.state->advance(*this, step);
        if (left < 0 || ra.removed) continue;
        endAction(i);
        if (ra.completion) ra.completion();
    }
    if (--evaluating_ == 0 && hasEnded_) compactActions();
}

} // namespace platform
