#include "platform/scene/sceneindex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace platform {

namespace {

// The fine grid's cells are this many points on a side, the coarse grid's kCoarse times as many. A
// box no wider nor taller than a cell goes in the grid of those cells; a larger one is kept apart.
constexpr double kCell = 256;
constexpr double kCoarse = 8;
constexpr double cellSize(int level) {
    return level == 0 ? kCell : kCell * kCoarse;
}
// Cell numbers stay well inside 32 bits.
constexpr double kLimit = std::numeric_limits<int32_t>::max() / 2;

// Sprites and shapes keep their box in the grid; labels and effect nodes are met everywhere.
bool gridded(const SKNode& node) {
    return node.kind() == SKNodeKind::sprite || node.kind() == SKNodeKind::shape;
}
bool metEverywhere(const SKNode& node) {
    return node.kind() == SKNodeKind::label || node.kind() == SKNodeKind::effect;
}

uint64_t key(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

// Boxes meet when they touch (a line's zero-width box too).
bool meets(const CGRect& a, const CGRect& b) {
    return a.maxX() >= b.minX() && a.minX() <= b.maxX() && a.maxY() >= b.minY() && a.minY() <= b.maxY();
}

} // namespace

uint32_t SKSceneIndex::enter(SKNode& node) {
    if (node.entry_ != kNone) return node.entry_;
    if (freeEntries_.empty()) {
        node.entry_ = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
        gridPlaces_.emplace_back();
        ranks_.push_back(kNone);
    } else {
        node.entry_ = freeEntries_.back();
        freeEntries_.pop_back();
        entries_[node.entry_] = {};
        gridPlaces_[node.entry_] = {};
        ranks_[node.entry_] = kNone;
    }
    return node.entry_;
}

void SKSceneIndex::update(SKNode& root) {
    root_ = &root;
    Entry& top = entries_[enter(root)];
    top.world = {};
    top.alpha = 1;
    placed_ = 0;
    relistedCount_ = 0;
    if (!relistAll_) {
        if (root.changedBelow_ || root.staleBelow_) refresh(root, false, 0, false, false);
        root.clearChangedBelow();
        if ((relisted_.empty() && gaps_ == 0) || patch(root)) return;
    }
    relist(root);
}

void SKSceneIndex::relistSubtree(SKNode& subtree) {
    if (relistAll_ || subtree.relistPending_) return;
    // The root's own z and visibility are not the draw order's.
    if (!subtree.parent_ || relisted_.size() == kMostRelisted) {
        relistAll_ = true;
        return;
    }
    subtree.relistPending_ = true;
    relisted_.push_back(&subtree);
}

void SKSceneIndex::relist(SKNode& root) {
    relistAll_ = false;
    for (SKNode* n : relisted_)
        n->relistPending_ = false;
    relisted_.clear();
    gaps_ = 0;
    // The nodes listed before may be hidden now, or gone.
    std::fill(ranks_.begin(), ranks_.end(), kNone);
    listed_.clear();
    refresh(root, false, 0, true, false);
    root.clearChangedBelow();
    // Back to front: by accumulated z, ties in tree order.
    std::stable_sort(listed_.begin(), listed_.end(),
                     [](const Listed& a, const Listed& b) { return a.z < b.z; });
    order_.resize(listed_.size());
    slots_.resize(listed_.size());
    unordered_ = false;
    for (size_t i = 0; i < listed_.size(); ++i) {
        const auto [n, z] = listed_[i];
        order_[i] = n;
        slots_[i] = {z, n->entry_, metEverywhere(*n)};
        unordered_ = unordered_ || std::isnan(z);
    }
    renumberFrom(0);
    collectAlways();
    relistedCount_ = order_.size();
}

void SKSceneIndex::collectAlways() {
    always_.clear();
    for (const Slot& slot : slots_)
        if (slot.always) always_.push_back(slot.entry);
}

bool SKSceneIndex::patch(SKNode& root) {
    if (unordered_) return false;
    // Past this many nodes gone through, listing the whole tree again costs less.
    size_t budget = order_.size() / 4 + 64;
    // A subtree inside another one to list again goes with it.
    auto inner = [](const SKNode* n) {
        for (const SKNode* p = n->parent_; p; p = p->parent_)
            if (p->relistPending_) return true;
        return false;
    };
    const auto inners = std::partition(relisted_.begin(), relisted_.end(), std::not_fn(inner));
    for (SKNode* n : relisted_)
        n->relistPending_ = false;
    relisted_.erase(inners, relisted_.end());
    for (SKNode* n : relisted_)
        if (!unlistSubtree(*n, budget)) return false;
    closeGaps();
    for (SKNode* n : relisted_)
        if (!listSubtree(root, *n, budget)) return false;
    relisted_.clear();
    return true;
}

bool SKSceneIndex::unlistSubtree(SKNode& node, size_t& budget) {
    if (budget == 0) return false;
    --budget;
    if (node.entry_ != kNone) unlist(node.entry_);
    for (const auto& c : node.children_)
        if (!unlistSubtree(*c, budget)) return false;
    return true;
}

void SKSceneIndex::unlist(uint32_t entry) {
    uint32_t& rank = ranks_[entry];
    if (rank == kNone) return;
    if (slots_[rank].always) {
        // The last one takes its place.
        *std::find(always_.begin(), always_.end(), entry) = always_.back();
        always_.pop_back();
    }
    slots_[rank].entry = kNone;
    order_[rank] = nullptr;
    rank = kNone;
    ++gaps_;
}

void SKSceneIndex::closeGaps() {
    if (gaps_ == 0) return;
    gaps_ = 0;
    size_t from = 0;
    while (slots_[from].entry != kNone)
        ++from;
    size_t to = from;
    for (size_t i = from; i < slots_.size(); ++i) {
        if (slots_[i].entry == kNone) continue;
        slots_[to] = slots_[i];
        order_[to] = order_[i];
        ++to;
    }
    slots_.resize(to);
    order_.resize(to);
    renumberFrom(from);
}

void SKSceneIndex::renumberFrom(size_t rank) {
    for (size_t i = rank; i < slots_.size(); ++i)
        ranks_[slots_[i].entry] = static_cast<uint32_t>(i);
}

bool SKSceneIndex::listSubtree(SKNode& root, SKNode& top, size_t& budget) {
    // Listed only when drawn: no ancestor hidden nor drawing its own subtree. Its z adds its
    // ancestors' (below the root).
    double z = 0;
    chain_.clear();
    chain_.push_back(&top);
    for (SKNode* p = top.parent_; p != &root; p = p->parent_) {
        if (!p) return true; // not under the root (gone with a scene being taken down)
        if (p->isHidden || (p->kind_ == SKNodeKind::effect && p->rendersSubtree())) return true;
        z += p->zPosition;
        chain_.push_back(p);
    }
    chain_.push_back(&root);
    listed_.clear();
    list(top, z);
    if (listed_.size() > budget) return false;
    budget -= listed_.size();
    relistedCount_ += listed_.size();
    if (listed_.empty()) return true;
    std::stable_sort(listed_.begin(), listed_.end(),
                     [](const Listed& a, const Listed& b) { return a.z < b.z; });
    // Where each goes among the nodes there are now (nodes of one z go together, in tree order).
    auto& at = insertAt_;
    at.resize(listed_.size());
    for (size_t i = 0; i < listed_.size(); ++i) {
        const Listed& l = listed_[i];
        if (std::isnan(l.z) || l.node->entry_ == kNone) return false;
        at[i] = i > 0 && listed_[i - 1].z == l.z ? at[i - 1] : rankFor(l.z);
    }
    // Merged from the back: each old node moves up by the new nodes before it.
    size_t old = order_.size();
    const size_t total = old + listed_.size();
    order_.resize(total);
    slots_.resize(total);
    size_t write = total;
    for (size_t i = listed_.size(); i-- > 0;) {
        while (old > at[i]) {
            --old;
            --write;
            order_[write] = order_[old];
            slots_[write] = slots_[old];
        }
        --write;
        SKNode& n = *listed_[i].node;
        order_[write] = &n;
        slots_[write] = {listed_[i].z, n.entry_, metEverywhere(n)};
        if (slots_[write].always) always_.push_back(n.entry_);
    }
    renumberFrom(at[0]);
    return true;
}

// Lists the drawn nodes of the subtree in tree order with their accumulated z (`z` is the parent's).
void SKSceneIndex::list(SKNode& node, double z) {
    if (node.isHidden) return;
    const double nz = z + node.zPosition;
    listed_.push_back({&node, nz});
    if (node.kind_ == SKNodeKind::effect && node.rendersSubtree()) return;
    for (const auto& c : node.children_)
        list(*c, nz);
}

size_t SKSceneIndex::rankFor(double z) const {
    const auto byZ = [](const Slot& s, double v) { return s.z < v; };
    const auto first = std::lower_bound(slots_.begin(), slots_.end(), z, byZ);
    const auto last =
        std::upper_bound(first, slots_.end(), z, [](double v, const Slot& s) { return v < s.z; });
    // Among the nodes of the same z, after those before the subtree in tree order.
    const auto ties = std::partition_point(first, last, [&](const Slot& s) {
        return precedes(*order_[static_cast<size_t>(&s - slots_.data())]);
    });
    return static_cast<size_t>(ties - slots_.begin());
}

// Whether the node comes before the subtree of chain_'s top in tree order (depth-first pre-order); it is
// not in that subtree.
bool SKSceneIndex::precedes(const SKNode& node) const {
    const SKNode* below = nullptr;
    for (const SKNode* n = &node; n; below = n, n = n->parent_) {
        const auto on = std::find(chain_.begin() + 1, chain_.end(), n);
        if (on == chain_.end()) continue;
        // An ancestor comes before its descendants; of two siblings, the one first among its parent's
        // children comes first.
        if (!below) return true;
        const SKNode* topSide = *(on - 1);
        for (const auto& c : n->children_) {
            if (c.get() == below) return true;
            if (c.get() == topSide) return false;
        }
        return false;
    }
    return false;
}

// Works out again what is stale in the subtrees of `node`'s children (`all`: all of it), and, when
// listing, lists every node met in tree order with its accumulated z (`z` is `node`'s).
void SKSceneIndex::refresh(SKNode& node, bool all, double z, bool listing, bool boxesMoved) {
    const bool childrenStale = all || node.staleBelow_;
    // A subtree that waited under an effect node has its boxes worked out again.
    const bool boxesStale = boxesMoved || node.staleBelow_;
    // The boxes below a child of the root are kept in that child's space: its moves leave them.
    const bool top = &node == root_;
    node.staleBelow_ = false;
    // A copy: placing a child may add entries.
    const Entry parent = entries_[node.entry_];
    const auto refreshChild = [&](SKNode& n) {
        if (n.isHidden) {
            // Not drawn nor hit: worked out when shown again (which lists the nodes again).
            if (childrenStale) n.stale_ = true;
            return;
        }
        const bool stale = childrenStale || n.stale_;
        const bool boxMoved = stale && (boxesStale || n.stale_);
        if (stale) place(n, parent, boxMoved);
        n.stale_ = false;
        const double nz = z + n.zPosition;
        if (listing) listed_.push_back({&n, nz});
        if (n.kind_ == SKNodeKind::effect && n.rendersSubtree()) {
            // It draws its subtree itself: the descendants wait until it no longer does.
            if (stale) n.staleBelow_ = true;
            return;
        }
        if (!n.children_.empty() && (listing || stale || n.changedBelow_ || n.staleBelow_))
            refresh(n, stale, nz, listing, boxMoved && !top);
        // (a node with nothing changed below, as most are, has the line holding its changed child left
        // alone)
        if (n.changedBelow_) n.clearChangedBelow();
    };
    // Only one child has stale nodes below it: the others need nothing.
    if (!childrenStale && !listing && node.changedChild_ && node.changedChild_ != &node) {
        refreshChild(*node.changedChild_);
        return;
    }
    const auto& children = node.children_;
    for (size_t i = 0; i < children.size(); ++i) {
        prefetchAhead(children, i);
        refreshChild(*children[i]);
    }
}

void SKSceneIndex::prefetchAhead(const std::vector<std::shared_ptr<SKNode>>& children, size_t i) const {
    constexpr size_t kAhead = 8;
    if (i + kAhead < children.size()) {
        const SKNode& far = *children[i + kAhead];
        __builtin_prefetch(&far.position);
        prefetchKind(far);
    }
    // Only a node to place again has its entry written.
    if (i + kAhead / 2 < children.size()) {
        const SKNode& near = *children[i + kAhead / 2];
        if (near.stale_) prefetchEntry(near);
    }
}

void SKSceneIndex::place(SKNode& n, const Entry& parent, bool boxMoved) {
    // A node new to the index has no box yet.
    boxMoved = boxMoved || n.entry_ == kNone;
    Entry& e = entries_[enter(n)];
    e.world = parent.world.concat(n.localTransform());
    e.alpha = parent.alpha * n.alpha;
    if (!boxMoved || !gridded(n)) return;
    ++placed_;
    if (e.pendingSlot != kNone) return;
    e.pendingSlot = static_cast<uint32_t>(pending_.size());
    pending_.push_back(&n);
}

void SKSceneIndex::settle() {
    for (SKNode* n : pending_) {
        entries_[n->entry_].pendingSlot = kNone;
        if (n->hasContent())
            regrid(*n);
        else
            unlink(n->entry_);
    }
    pending_.clear();
}

void SKSceneIndex::regrid(SKNode& n) {
    // The box in the space of the node's anchor: the root for the root's children, else the ancestor
    // among them.
    const CGRect content = n.contentRect();
    SKNode* anchor = n.parent_;
    CGRect b;
    if (anchor == root_ || !anchor) {
        anchor = root_;
        b = entries_[n.entry_].world.applyToBounds(content);
    } else {
        SKTransform toAnchor = n.localTransform();
        for (; anchor->parent_ != root_ && anchor->parent_; anchor = anchor->parent_)
            toAnchor = anchor->localTransform().concat(toAnchor);
        b = toAnchor.applyToBounds(content);
    }
    Grid& grid = gridOf(*anchor);
    const double side = std::max(b.width(), b.height());
    Cell* cell = &grid.large;
    for (int level = 0; level < 2; ++level) {
        if (!(side <= cellSize(level))) continue;
        const double x = std::floor(b.minX() / cellSize(level)), y = std::floor(b.minY() / cellSize(level));
        if (x >= -kLimit && x <= kLimit && y >= -kLimit && y <= kLimit)
            cell = &grid.cells[level][key(static_cast<int32_t>(x), static_cast<int32_t>(y))];
        break;
    }
    GridPlace& place = gridPlaces_[n.entry_];
    if (place.cell == cell) {
        (*cell)[place.slot].box = b;
        return;
    }
    unlink(n.entry_);
    place = {cell, static_cast<uint32_t>(cell->size())};
    cell->push_back({b, n.entry_});
}

SKSceneIndex::Grid& SKSceneIndex::gridOf(SKNode& anchor) {
    const uint32_t entry = enter(anchor);
    uint32_t& g = entries_[entry].grid;
    if (g == kNone) {
        g = static_cast<uint32_t>(grids_.size());
        grids_.push_back(std::make_unique<Grid>());
        grids_.back()->anchor = entry;
    }
    return *grids_[g];
}

void SKSceneIndex::dropGrid(uint32_t entry) {
    const uint32_t g = std::exchange(entries_[entry].grid, kNone);
    if (g == kNone) return;
    // Its nodes left with the anchor; any left over lose their place.
    const Grid& grid = *grids_[g];
    const auto release = [&](const Cell& cell) {
        for (const Item& item : cell)
            gridPlaces_[item.entry].cell = nullptr;
    };
    release(grid.large);
    for (const auto& cells : grid.cells)
        for (const auto& [k, cell] : cells)
            release(cell);
    grids_[g] = std::move(grids_.back());
    grids_.pop_back();
    if (g < grids_.size()) entries_[grids_[g]->anchor].grid = g;
}

void SKSceneIndex::unlink(uint32_t entry) {
    GridPlace& place = gridPlaces_[entry];
    if (!place.cell) return;
    // The cell's last item takes the node's place.
    Cell& cell = *place.cell;
    cell[place.slot] = cell.back();
    gridPlaces_[cell[place.slot].entry].slot = place.slot;
    cell.pop_back();
    place.cell = nullptr;
}

void SKSceneIndex::unpend(uint32_t entry) {
    Entry& e = entries_[entry];
    if (e.pendingSlot == kNone) return;
    // The last pending node takes the node's place.
    pending_[e.pendingSlot] = pending_.back();
    entries_[pending_[e.pendingSlot]->entry_].pendingSlot = e.pendingSlot;
    pending_.pop_back();
    e.pendingSlot = kNone;
}

void SKSceneIndex::forget(SKNode& subtree) {
    // Room for every entry to be freed, taken at once: a list grown step by step while a large subtree
    // goes asks for ever larger blocks, and each large block asked for makes the allocator first sort
    // through every small block freed so far (a subtree being taken down frees very many).
    if (freeEntries_.capacity() < entries_.size()) freeEntries_.reserve(entries_.size());
    if (subtree.relistPending_) {
        subtree.relistPending_ = false;
        relisted_.erase(std::find(relisted_.begin(), relisted_.end(), &subtree));
    }
    // The descendants first: their boxes may be in the grid of this node's space.
    for (const auto& c : subtree.children_)
        forget(*c);
    if (subtree.entry_ != kNone) {
        unlink(subtree.entry_);
        unpend(subtree.entry_);
        unlist(subtree.entry_);
        dropGrid(subtree.entry_);
        freeEntries_.push_back(subtree.entry_);
        subtree.entry_ = kNone;
    }
}

bool SKSceneIndex::mark(const CGRect& rect, const CGRect& inside) {
    if (!(std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.maxX()) &&
          std::isfinite(rect.maxY())))
        return false;
    visit_.clear();
    size_t held = always_.size();
    for (const auto& grid : grids_) {
        // The root's own grid needs no transform; another's boxes are taken into the root's space.
        const SKTransform& toRoot = entries_[grid->anchor].world;
        const bool plain = toRoot.a == 1 && toRoot.b == 0 && toRoot.c == 0 && toRoot.d == 1 &&
                           toRoot.tx == 0 && toRoot.ty == 0;
        auto visit = [&](const Cell& cell) {
            if (cell.empty()) return;
            visit_.push_back({&cell, plain ? nullptr : &toRoot});
            held += cell.size();
        };
        visit(grid->large);
        // The rectangle in the grid's space, a little larger for the rounding of the boxes kept there;
        // every cell is looked at when the anchor squashes its space flat.
        CGRect r = rect;
        bool everyCell = false;
        if (!plain) {
            const double det = toRoot.a * toRoot.d - toRoot.b * toRoot.c;
            everyCell = det == 0 || !std::isfinite(det);
            const CGRect back = toRoot.inverted().applyToBounds(rect);
            const double grow = 1e-6 * std::max({1.0, std::abs(back.minX()), std::abs(back.maxX()),
                                                 std::abs(back.minY()), std::abs(back.maxY())});
            r = {back.minX() - grow, back.minY() - grow, back.width() + 2 * grow, back.height() + 2 * grow};
        }
        for (int level = 0; level < 2; ++level) {
            // A box in cell (x, y) starts in it and spans at most one cell: the cells from one before the
            // rectangle's first to its last hold the boxes that may meet it.
            const double side = cellSize(level);
            const double x0 = std::floor(r.minX() / side) - 1, y0 = std::floor(r.minY() / side) - 1;
            const double x1 = std::floor(r.maxX() / side), y1 = std::floor(r.maxY() / side);
            const auto& cells = grid->cells[level];
            if (everyCell || !(x0 >= -kLimit && x1 <= kLimit && y0 >= -kLimit && y1 <= kLimit) ||
                (x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<double>(cells.size())) {
                // Fewer cells are held than the rectangle spans: each held one is looked at.
                for (const auto& [k, cell] : cells)
                    visit(cell);
                continue;
            }
            for (auto x = static_cast<int32_t>(x0); x <= static_cast<int32_t>(x1); ++x)
                for (auto y = static_cast<int32_t>(y0); y <= static_cast<int32_t>(y1); ++y)
                    if (auto it = cells.find(key(x, y)); it != cells.end()) visit(it->second);
        }
    }
    // Looking at cells that hold half the nodes costs more than going through every node.
    if (2 * held >= order_.size()) return false;
    const size_t words = (order_.size() + 63) / 64;
    marks_.assign(words, 0);
    insideMarks_.assign(words, 0);
    auto take = [&](const CGRect& b, uint32_t entry) {
        if (!meets(b, rect)) return;
        const uint32_t rank = ranks_[entry];
        if (rank == kNone) return;
        setMark(marks_, rank);
        if (b.minX() > inside.minX() && b.maxX() < inside.maxX() && b.minY() > inside.minY() &&
            b.maxY() < inside.maxY())
            setMark(insideMarks_, rank);
    };
    for (const auto& [cell, toRoot] : visit_) {
        if (!toRoot)
            for (const Item& item : *cell)
                take(item.box, item.entry);
        else
            for (const Item& item : *cell)
                take(toRoot->applyToBounds(item.box), item.entry);
    }
    for (uint32_t entry : always_)
        setMark(marks_, ranks_[entry]);
    return true;
}

std::span<const SKSceneIndex::Met> SKSceneIndex::meeting(const CGRect& rect, const CGRect& inside) {
    settle();
    met_.clear();
    if (!mark(rect, inside)) {
        for (SKNode* n : order_)
            met_.push_back({n, false});
        return met_;
    }
    for (size_t w = 0; w < marks_.size(); ++w)
        for (uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1) {
            const size_t rank = w * 64 + static_cast<size_t>(std::countr_zero(bits));
            met_.push_back({order_[rank], (insideMarks_[w] >> (rank % 64) & 1) != 0});
        }
    return met_;
}

std::vector<SKNode*> SKSceneIndex::nodesAt(CGPoint p) {
    settle();
    std::vector<SKNode*> out;
    // A point on a box's edge may round to either side of it: the cells just around it are looked at.
    const double eps = 1e-6 * std::max({1.0, std::abs(p.x), std::abs(p.y)});
    auto test = [&](SKNode* n) {
        if (n->holds(p, transformOf(*n))) out.push_back(n);
    };
    if (!mark({p.x - eps, p.y - eps, 2 * eps, 2 * eps}, {})) {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it)
            test(*it);
        return out;
    }
    for (size_t w = marks_.size(); w-- > 0;)
        for (uint64_t bits = marks_[w]; bits != 0;) {
            const int top = 63 - std::countl_zero(bits);
            bits &= ~(uint64_t{1} << top);
            test(order_[w * 64 + static_cast<size_t>(top)]);
        }
    return out;
}

} // namespace platform
