#pragma once
// What a scene keeps of its tree between frames, so that a frame and a hit test cost what they meet
// rather than the whole tree:
// - each node's transform into the scene and its accumulated alpha, worked out again only for nodes
//   whose fields changed since (and their descendants);
// - the draw order (accumulated z, ties in tree order): a subtree added, or a node whose z position,
//   visibility or drawing of its own subtree changed, has its subtree's nodes taken out and put back
//   where they now belong, without going through the rest of the tree;
// - grids of the drawn boxes of sprites and shapes, which find the nodes meeting a rectangle or a
//   point. A node's box and its cell are worked out when a query next needs them, not at each move.
//   Each box is kept in the space of the node's topmost ancestor below the root (the root's children
//   keep theirs in the root's space): moving a whole layer, as a scroll does, leaves the boxes of the
//   nodes in it as they are. Labels and effect nodes, whose boxes are not kept, are met everywhere.
// A node of the tree knows only its entry's number; the entry and the grid belong to the index.

#include "platform/scene/node.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {

class SKSceneIndex {
public:
    SKSceneIndex() = default;
    SKSceneIndex(const SKSceneIndex&) = delete;
    SKSceneIndex& operator=(const SKSceneIndex&) = delete;

    // Brings the transforms, alphas and draw order up to date with the tree under `root` (the root
    // itself is not listed).
    void update(SKNode& root);
    // The subtree joined the tree, or the node's z position, visibility or drawing of its own subtree
    // changed: the next update lists the subtree's nodes again.
    void relistSubtree(SKNode& subtree);
    // A subtree leaves the tree (or the index goes): its nodes leave the index.
    void forget(SKNode& subtree);

    // The listed nodes (not hidden, not under a node that paints its own subtree), back to front.
    std::span<SKNode* const> nodes() const { return order_; }
    // Whether the last update moved so many of the listed nodes (a quarter or more) that bringing
    // their boxes up to date would cost more than culling every node by its transform.
    bool mostlyMoved() const { return 4 * placed_ >= order_.size(); }
    // The listed nodes whose drawn box may meet the rectangle (root space), with every label and
    // effect node, back to front; those whose box lies inside `inside` are marked so. Valid until the
    // next call.
    struct Met {
        SKNode* node;
        bool inside;
    };
    std::span<const Met> meeting(const CGRect& rect, const CGRect& inside);
    // The listed nodes whose content contains the point (root space), frontmost first.
    std::vector<SKNode*> nodesAt(CGPoint point);

    // What the last update worked out for a listed node.
    const SKTransform& transformOf(const SKNode& node) const { return entries_[node.entry_].world; }
    double alphaOf(const SKNode& node) const { return entries_[node.entry_].alpha; }

    // How many nodes the last update listed again (all of them after a full relist).
    size_t relistedLastUpdate() const { return relistedCount_; }

    // A pass over many nodes in an order other than the heap's asks for what it reads a few nodes
    // ahead: first the part of a node that says its kind and entry, then, once that is there, the entry.
    static void prefetchKind(const SKNode& node) { __builtin_prefetch(&node.entry_); }
    void prefetchEntry(const SKNode& node) const {
        if (node.entry_ < entries_.size()) __builtin_prefetch(&entries_[node.entry_]);
    }

private:
    static constexpr uint32_t kNone = SKNode::kNoEntry;
    // A gridded node's drawn box in the root's space, with its entry.
    struct Item {
        CGRect box;
        uint32_t entry;
    };
    using Cell = std::vector<Item>;
    // What the index keeps of a node of the tree, by the node's entry number: what every update of a
    // moving node touches, in one cache line.
    struct alignas(64) Entry {
        SKTransform world; // into the root's space
        double alpha = 1;
        uint32_t pendingSlot = kNone; // place among the nodes whose box is to be worked out
        uint32_t grid = kNone;        // the grid of boxes in this node's space, in grids_
    };
    // The boxes kept in one node's space (its anchor: the root, or a child of the root). Each box sits in
    // one cell, by its corner with the least coordinates: small boxes in the fine grid, middling ones in
    // the coarse grid, the rest in `large` (met by every query that their box meets).
    struct Grid {
        uint32_t anchor;
        std::unordered_map<uint64_t, Cell> cells[2];
        Cell large;
    };
    // Where a node's box is in the grids, by the node's entry number.
    struct GridPlace {
        Cell* cell = nullptr; // nullptr when the node has no box in the grid
        uint32_t slot = 0;
    };
    struct Listed {
        SKNode* node;
        double z;
    };
    // What the draw order keeps of a listed node, by its rank: its accumulated z, its entry (kNone once
    // it left the tree) and whether it is met everywhere.
    struct Slot {
        double z;
        uint32_t entry;
        bool always;
    };
    uint32_t enter(SKNode& node);
    void relist(SKNode& root);
    // Lists again the subtrees asked for (relisted_) and closes the gaps forgotten nodes left; false
    // when that would go through so much of the tree that a full relist costs less.
    bool patch(SKNode& root);
    bool unlistSubtree(SKNode& node, size_t& budget);
    void unlist(uint32_t entry);
    void closeGaps();
    // Puts the listable nodes of the subtree back into the draw order.
    bool listSubtree(SKNode& root, SKNode& top, size_t& budget);
    void list(SKNode& node, double z);
    // Where a node of accumulated z in the subtree of chain_'s top goes in the draw order.
    size_t rankFor(double z) const;
    bool precedes(const SKNode& node) const;
    void renumberFrom(size_t rank);
    // Lists again the entries of the nodes met everywhere (after a full relist).
    void collectAlways();
    // `boxesMoved`: the boxes of the placed children moved in their anchor's space.
    void refresh(SKNode& node, bool all, double z, bool listing, bool boxesMoved);
    void place(SKNode& node, const Entry& parent, bool boxMoved);
    // Asks for what refreshing the children from the i-th on reads, a few children ahead.
    void prefetchAhead(const std::vector<std::shared_ptr<SKNode>>& children, size_t i) const;
    // Works out the boxes and cells of the nodes placed since the last query.
    void settle();
    void regrid(SKNode& node);
    Grid& gridOf(SKNode& anchor);
    void dropGrid(uint32_t entry);
    void unlink(uint32_t entry);
    void unpend(uint32_t entry);
    // Marks the listed nodes whose boxes meet the rectangle; false when the cells to look at hold half
    // the nodes or more (then going through every node costs less).
    bool mark(const CGRect& rect, const CGRect& inside);
    void setMark(std::vector<uint64_t>& marks, uint32_t rank) {
        marks[rank / 64] |= uint64_t{1} << (rank % 64);
    }

    SKNode* root_ = nullptr;
    size_t placed_ = 0; // gridded nodes whose boxes the last update moved
    size_t relistedCount_ = 0;
    std::vector<Entry> entries_;
    std::vector<GridPlace> gridPlaces_;
    std::vector<uint32_t> ranks_; // by entry: place in the draw order, kNone when not listed
    std::vector<uint32_t> freeEntries_;
    std::vector<Listed> listed_;
    std::vector<SKNode*> order_;   // back to front
    std::vector<Slot> slots_;      // by rank, beside order_
    std::vector<uint32_t> always_; // entries of the listed labels and effect nodes, in no order
    // The subtrees to list again at the next update, each marked (SKNode::relistPending_); beyond
    // kMostRelisted of them, all nodes are listed again.
    static constexpr size_t kMostRelisted = 64;
    std::vector<SKNode*> relisted_;
    bool relistAll_ = true;
    size_t gaps_ = 0;                  // slots of forgotten nodes, closed by the next update
    bool unordered_ = false;           // a listed z is not a number: only a full relist orders the nodes
    std::vector<const SKNode*> chain_; // a subtree's top and its ancestors, while it is listed again
    std::vector<size_t> insertAt_;     // where each of its nodes goes
    std::vector<SKNode*> pending_;     // nodes whose box and cell are to be worked out
    std::vector<std::unique_ptr<Grid>> grids_;
    // The cells a query looks at, each with the transform from its grid's space into the root's.
    struct Visit {
        const Cell* cell;
        const SKTransform* toRoot;
    };
    std::vector<Visit> visit_;
    std::vector<uint64_t> marks_, insideMarks_; // by rank
    std::vector<Met> met_;
};

} // namespace platform
