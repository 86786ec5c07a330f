#include "platform/scene/node.h"

#include "platform/scene/actions.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace platform {

SKTransform SKTransform::concat(const SKTransform& o) const {
    SKTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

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

SKNode::SKNode() = default;

SKNode::~SKNode() {
    for (auto& c : children_)
        c->parent_ = nullptr;
}

SKScene* SKNode::scene() const {
    const SKNode* n = this;
    while (n->parent_)
        n = n->parent_;
    return dynamic_cast<SKScene*>(const_cast<SKNode*>(n));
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
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->parent_ = this;
}

void SKNode::detachChild(size_t index) {
    auto keep = children_[index];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    keep->parent_ = nullptr;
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
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old)
        c->parent_ = nullptr;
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

CGRect SKTransform::applyToBounds(const CGRect& r) const {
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
    const double c = std::cos(zRotation), s = std::sin(zRotation);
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
    if (!hasContent()) return false;
    const CGPoint local = localTransform().inverted().apply(p);
    const CGRect r = contentRect();
    return local.x >= r.minX() && local.x <= r.maxX() && local.y >= r.minY() && local.y <= r.maxY() &&
           r.width() > 0 && r.height() > 0;
}

std::vector<std::shared_ptr<SKNode>> SKNode::nodes(CGPoint at) const {
    std::vector<std::shared_ptr<SKNode>> out;
    auto entries = drawOrder(*this);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        SKNode* n = it->node;
        if (!n->hasContent()) continue;
        // drawOrder's transforms lead into this node's space; take the point into the node's own.
        const CGPoint local = it->toRoot.inverted().apply(at);
        const CGRect r = n->contentRect();
        if (r.width() > 0 && r.height() > 0 && local.x >= r.minX() && local.x <= r.maxX() &&
            local.y >= r.minY() && local.y <= r.maxY())
            out.push_back(n->shared_from_this());
    }
    return out;
}

std::shared_ptr<SKNode> SKNode::atPoint(CGPoint p) const {
    auto hits = nodes(p);
    if (!hits.empty()) return hits.front();
    return std::const_pointer_cast<SKNode>(weak_from_this().lock());
}

// --- draw order

namespace {
struct Collected {
    SKDrawEntry entry;
    size_t order;
};
void collectDraw(const SKNode& node, double z, const SKTransform& t, double alpha,
                 std::vector<Collected>& out) {
    for (const auto& c : node.children()) {
        if (c->isHidden) continue;
        Collected e;
        e.entry.node = c.get();
        e.entry.z = z + c->zPosition;
        e.entry.toRoot = t.concat(c->localTransform());
        e.entry.alpha = alpha * c->alpha;
        e.order = out.size();
        out.push_back(e);
        if (!c->rendersSubtree()) collectDraw(*c, e.entry.z, e.entry.toRoot, e.entry.alpha, out);
    }
}
} // namespace

std::vector<SKDrawEntry> drawOrder(const SKNode& root) {
    std::vector<Collected> all;
    collectDraw(root, 0, SKTransform{}, 1.0, all);
    std::stable_sort(all.begin(), all.end(),
                     [](const Collected& a, const Collected& b) { return a.entry.z < b.entry.z; });
    std::vector<SKDrawEntry> out;
    out.reserve(all.size());
    for (auto& c : all)
        out.push_back(c.entry);
    return out;
}

// --- actions

void SKNode::addRunning(const std::shared_ptr<SKAction>& action, std::string key,
                        std::function<void()> completion) {
    if (!action) return;
    auto ra = std::make_shared<RunningAction>();
    ra->action = action;
    ra->key = std::move(key);
    ra->completion = std::move(completion);
    actions_.push_back(std::move(ra));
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
        if (!ra->key.empty() && ra->key == forKey) return ra->action;
    return nullptr;
}

void SKNode::removeAction(const std::string& forKey) {
    for (size_t i = 0; i < actions_.size();) {
        if (!actions_[i]->key.empty() && actions_[i]->key == forKey) {
            actions_[i]->removed = true;
            actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void SKNode::removeAllActions() {
    for (auto& ra : actions_)
        ra->removed = true;
    actions_.clear();
}

void SKNode::evaluateActions(double dt) {
    if (actions_.empty()) return;
    auto keepAlive = weak_from_this().lock();
    // A snapshot: blocks may run, remove or replace actions (and change the tree) while we iterate.
    auto snapshot = actions_;
    for (auto& ra : snapshot) {
        if (ra->removed) continue;
        double step = dt;
        if (ra->fresh) {
            ra->fresh = false;
            step = 0;
            ra->state = ra->action->makeState(*this);
        }
        if (!ra->state) continue;
        const double left = ra->state->advance(*this, step);
        if (left < 0 || ra->removed) continue;
        ra->removed = true;
        auto it = std::find(actions_.begin(), actions_.end(), ra);
        if (it != actions_.end()) actions_.erase(it);
        if (ra->completion) ra->completion();
    }
}

} // namespace platform
