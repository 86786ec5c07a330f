#pragma once
// The scene graph's base node: a tree of nodes held by std::shared_ptr, each owned by its parent.
// Coordinates are y-up; rotations are counter-clockwise in radians; a node's position is the
// position of its anchor point in its parent's coordinate space.

#include "platform/geometry/geometry.h"
#include "platform/scene/color.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class SKAction;
class SKNode;
class SKPhysicsBody;
class SKScene;
struct ActionState;

// A mouse event as the scene sees it: its location in the scene's coordinates.
struct SKMouseEvent {
    CGPoint locationInScene;
    const SKScene* scene = nullptr;
    int clickCount = 1;
    int button = 0;
    uint32_t modifierFlags = 0;
    // The location in any node's coordinate space (the node must be in the event's scene).
    CGPoint location(const SKNode& in) const;
};

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct SKTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    CGPoint apply(CGPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around the transformed corners of a rectangle.
    CGRect applyToBounds(const CGRect& r) const {
        if (b == 0 && c == 0) {
            // Not turned nor sheared (most nodes): two corners are enough.
            const double x0 = a * r.minX() + tx, x1 = a * r.maxX() + tx;
            const double y0 = d * r.minY() + ty, y1 = d * r.maxY() + ty;
            return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
        }
        return turnedBounds(r);
    }
    // this after other: first other, then this.
    SKTransform concat(const SKTransform& o) const {
        return {.a = a * o.a + c * o.b,
                .b = b * o.a + d * o.b,
                .c = a * o.c + c * o.d,
                .d = b * o.c + d * o.d,
                .tx = a * o.tx + c * o.ty + tx,
                .ty = b * o.tx + d * o.ty + ty};
    }
    SKTransform inverted() const;

private:
    CGRect turnedBounds(const CGRect& r) const;
};

// What assigning a node's field makes its scene work out again before the next frame or hit test.
enum class SKNodeChange : uint8_t {
    place,   // the node's transform or alpha, and with them its descendants'
    order,   // the draw order (a z position, a visibility)
    content, // the node's drawn box in its own space
    running, // what the scene's action pass lists (a pause, a speed)
    look,    // only what the node draws (a texture): nothing to work out, the view is told
};

// The fields that tell their node when they are assigned. Such a field holds no pointer to its node:
// it finds the node from its own address, less the place it has in every node of its class.
enum class SKNodeFieldId : uint8_t {
    // every node's
    physicsBody,
    position,
    zPosition,
    zRotation,
    xScale,
    yScale,
    alpha,
    isHidden,
    isPaused,
    speed,
    // a sprite's
    size,
    anchorPoint,
    texture,
    // a shape's
    path,
    strokeColor,
    lineWidth,
    glowWidth,
    // an effect node's
    filter,
    shouldEnableEffects,
};
inline constexpr size_t kSKNodeFieldCount = static_cast<size_t>(SKNodeFieldId::shouldEnableEffects) + 1;

constexpr SKNodeChange changeOf(SKNodeFieldId id) {
    switch (id) {
    case SKNodeFieldId::zPosition:
    case SKNodeFieldId::isHidden:
    case SKNodeFieldId::filter:
    case SKNodeFieldId::shouldEnableEffects:
        return SKNodeChange::order;
    case SKNodeFieldId::size:
    case SKNodeFieldId::anchorPoint:
    case SKNodeFieldId::path:
    case SKNodeFieldId::strokeColor:
    case SKNodeFieldId::lineWidth:
    case SKNodeFieldId::glowWidth:
        return SKNodeChange::content;
    case SKNodeFieldId::isPaused:
    case SKNodeFieldId::speed:
        return SKNodeChange::running;
    case SKNodeFieldId::texture:
        return SKNodeChange::look;
    default:
        return SKNodeChange::place;
    }
}

// Where each field sits, in bytes from the start of the node (its SKNode part) that holds it. The place
// is the same in every node of a class: each node class's constructors measure their own fields, and
// the first node of the class sets the places.
class SKNodeFieldPlaces {
public:
    template <typename... Fields> static void measure(const SKNode& node, const Fields&... fields) {
        [[maybe_unused]] static const bool measured =
            ((offsets_[static_cast<size_t>(Fields::id)] = distance(node, std::addressof(fields))), ..., true);
    }
    static std::ptrdiff_t offset(SKNodeFieldId id) { return offsets_[static_cast<size_t>(id)]; }

private:
    static std::ptrdiff_t distance(const SKNode& node, const void* field) {
        return reinterpret_cast<const std::byte*>(field) - reinterpret_cast<const std::byte*>(&node);
    }
    static inline std::array<std::ptrdiff_t, kSKNodeFieldCount> offsets_{};
};

// Tells the node holding the field that the field was assigned (see SKNode::fieldChanged).
inline void nodeFieldChanged(void* field, SKNodeFieldId id);

// The members of a struct that a node's field holds, each readable on its own but not writable: the
// struct is assigned whole, through the field (`node->position = {x, node->position.y}`).
template <typename T> struct SKFieldMembers;

template <> struct SKFieldMembers<CGPoint> {
    const CGFloat x, y;
    explicit SKFieldMembers(const CGPoint& p) : x(p.x), y(p.y) {}
    CGPoint value() const { return {x, y}; }
};

template <> struct SKFieldMembers<CGSize> {
    const CGFloat width, height;
    explicit SKFieldMembers(const CGSize& s) : width(s.width), height(s.height) {}
    CGSize value() const { return {width, height}; }
};

template <> struct SKFieldMembers<SKColor> {
    const double red, green, blue, alpha;
    explicit SKFieldMembers(const SKColor& c) : red(c.red), green(c.green), blue(c.blue), alpha(c.alpha) {}
    SKColor value() const { return {red, green, blue, alpha}; }
};

template <typename T>
concept SKFieldWithMembers = requires(const SKFieldMembers<T>& m) {
    { m.value() } -> std::same_as<T>;
};

// A node's field that tells its node whenever it is assigned, so that what the scene keeps of the node
// (its transform into the scene, its bounds, its place in the draw order) is worked out again only
// after a change. A field lives only in its node (it finds the node by its place, see SKNodeFieldId). It
// reads as its value; its value can only be changed by assigning the field, so no write goes unseen: a number
// is assigned (or `+=` ...), a point, size or colour assigned whole (its members are read-only), and any
// other value (a path, a filter) is read through `get()` or `->`. A field is not copied: `CGPoint p =
// node->position` takes its value.
template <typename T, SKNodeFieldId Id> class SKNodeField {
public:
    static constexpr SKNodeFieldId id = Id;
    explicit SKNodeField(T value = T{}) : value_(std::move(value)) {}
    SKNodeField(const SKNodeField&) = delete;
    SKNodeField& operator=(const SKNodeField& other) { return *this = other.value_; }
    SKNodeField& operator=(T value) {
        if constexpr (std::equality_comparable<T>)
            if (value_ == value) return *this;
        value_ = std::move(value);
        changed();
        return *this;
    }
    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    // The value's members, or what it points at when it is pointer-like (an optional).
    auto operator->() const {
        if constexpr (requires { value_.operator->(); })
            return value_.operator->();
        else
            return &value_;
    }
    explicit operator bool() const requires std::is_constructible_v<bool, const T&> {
        return static_cast<bool>(value_);
    }
    friend bool operator==(const SKNodeField& field, const T& value) requires std::equality_comparable<T> {
        return field.value_ == value;
    }

private:
    void changed() { nodeFieldChanged(this, Id); }
    T value_;
};

template <typename T, SKNodeFieldId Id>
requires std::is_arithmetic_v<T>
class SKNodeField<T, Id> {
public:
    static constexpr SKNodeFieldId id = Id;
    explicit SKNodeField(T value = T{}) : value_(value) {}
    SKNodeField(const SKNodeField&) = delete;
    SKNodeField& operator=(const SKNodeField& other) { return *this = other.value_; }
    SKNodeField& operator=(T value) {
        if (!(value_ == value)) {
            value_ = value;
            changed();
        }
        return *this;
    }
    operator T() const { return value_; }
    T get() const { return value_; }
    SKNodeField& operator+=(T v) { return *this = value_ + v; }
    SKNodeField& operator-=(T v) { return *this = value_ - v; }
    SKNodeField& operator*=(T v) { return *this = value_ * v; }
    SKNodeField& operator/=(T v) { return *this = value_ / v; }

private:
    void changed() { nodeFieldChanged(this, Id); }
    T value_;
};

template <typename T, SKNodeFieldId Id>
requires SKFieldWithMembers<T>
class SKNodeField<T, Id> : public SKFieldMembers<T> {
public:
    static constexpr SKNodeFieldId id = Id;
    explicit SKNodeField(const T& value = T{}) : SKFieldMembers<T>(value) {}
    SKNodeField(const SKNodeField&) = delete;
    SKNodeField& operator=(const SKNodeField& other) { return *this = other.value(); }
    SKNodeField& operator=(const T& value) {
        if (this->value() == value) return *this;
        // The members are const: the field is made anew in its place, holding the new value.
        std::destroy_at(this);
        std::construct_at(this, value);
        changed();
        return *this;
    }
    operator T() const { return this->value(); }
    T get() const { return this->value(); }

private:
    void changed() { nodeFieldChanged(this, Id); }
};

// A node's physics body. Assigning it (a body given, replaced or taken away) is made known to the
// node (which it finds as a field does, see SKNodeFieldId) and the node's scene, whose physics world
// lists the scene's bodies again only after such a change or a change of the tree that takes bodies in or
// out. It reads as the shared pointer it holds; the field itself is not copied (`SKPhysicsBodyPtr body =
// node->physicsBody` takes its value).
class SKNodeBody {
public:
    static constexpr SKNodeFieldId id = SKNodeFieldId::physicsBody;
    SKNodeBody() = default;
    SKNodeBody(const SKNodeBody&) = delete;
    SKNodeBody& operator=(const SKNodeBody& other) { return *this = other.body_; }
    SKNodeBody& operator=(std::shared_ptr<SKPhysicsBody> body);
    void reset() { *this = nullptr; }
    SKPhysicsBody* get() const { return body_.get(); }
    SKPhysicsBody* operator->() const { return body_.get(); }
    SKPhysicsBody& operator*() const { return *body_; }
    explicit operator bool() const { return body_ != nullptr; }
    operator const std::shared_ptr<SKPhysicsBody>&() const { return body_; }
    friend bool operator==(const SKNodeBody& a, const std::shared_ptr<SKPhysicsBody>& b) {
        return a.body_ == b;
    }

private:
    std::shared_ptr<SKPhysicsBody> body_;
};

// What a node is, known without a cast where that is asked often (drawing, the action pass). Each
// node class sets its own; classes derived from those keep their base's kind.
enum class SKNodeKind : uint8_t { node, sprite, shape, label, effect, scene };

class SKNode : public std::enable_shared_from_this<SKNode> {
public:
    SKNode();
    virtual ~SKNode();
    SKNode(const SKNode&) = delete;
    SKNode& operator=(const SKNode&) = delete;

    static std::shared_ptr<SKNode> node() { return std::make_shared<SKNode>(); }

    std::string name;
    SKNodeField<CGPoint, SKNodeFieldId::position> position;
    SKNodeField<CGFloat, SKNodeFieldId::zPosition> zPosition{0};
    SKNodeField<CGFloat, SKNodeFieldId::zRotation> zRotation{0};
    SKNodeField<CGFloat, SKNodeFieldId::xScale> xScale{1};
    SKNodeField<CGFloat, SKNodeFieldId::yScale> yScale{1};
    SKNodeField<CGFloat, SKNodeFieldId::alpha> alpha{1};
    SKNodeField<bool, SKNodeFieldId::isHidden> isHidden{false};
    bool isUserInteractionEnabled = false;
    // Pauses this node's actions and those of its descendants.
    SKNodeField<bool, SKNodeFieldId::isPaused> isPaused{false};
    // Multiplies the time of this node's actions and those of its descendants.
    SKNodeField<CGFloat, SKNodeFieldId::speed> speed{1};
    SKNodeBody physicsBody;

    void setScale(CGFloat s) { xScale = yScale = s; }
    SKNodeKind kind() const { return kind_; }

    // --- tree
    // The parent is a non-owning back-pointer, cleared when the node leaves it.
    SKNode* parent() const { return parent_; }
    const std::vector<std::shared_ptr<SKNode>>& children() const { return children_; }
    // The scene at the root of this node's tree, or nullptr.
    SKScene* scene() const;
    // Adds a child at the end. A node that already has a parent is left alone (the platform refuses it).
    void addChild(const std::shared_ptr<SKNode>& child);
    void insertChild(const std::shared_ptr<SKNode>& child, size_t index);
    void removeFromParent();
    // Moves the node under another parent, keeping its position in the scene (move(toParent:)).
    void moveToParent(const std::shared_ptr<SKNode>& newParent);
    void removeAllChildren();
    void removeChildren(const std::vector<std::shared_ptr<SKNode>>& nodes);
    bool inParentHierarchy(const SKNode* ancestor) const;
    bool isDescendant(const SKNode* ancestor) const { return inParentHierarchy(ancestor); }

    // --- name search
    // "name": direct children; "//name": the whole tree from the root, depth-first pre-order;
    // "*" matches any run of characters; "/" separates levels; ".." is the parent.
    std::shared_ptr<SKNode> childNode(std::string_view withName) const;
    void enumerateChildNodes(std::string_view withName,
                             const std::function<void(SKNode& node, bool& stop)>& block) const;
    std::vector<std::shared_ptr<SKNode>> nodesMatching(std::string_view withName) const;
    // Matches a name against a pattern with "*" wildcards.
    static bool nameMatches(std::string_view pattern, std::string_view name);

    // --- geometry
    // This node's transform into its parent's space.
    SKTransform localTransform() const;
    // A sprite's or shape's box in the parent's coordinates; an empty box at the position otherwise.
    virtual CGRect frame() const;
    // The frame joined with every descendant's content, in the parent's coordinates.
    CGRect calculateAccumulatedFrame() const;
    // The node's drawn content in its own coordinates (empty for a plain node).
    virtual CGRect contentRect() const { return {}; }
    virtual bool hasContent() const { return false; }
    // Converts a point of `node`'s space into this node's space, and this node's into `node`'s.
    CGPoint convertFrom(CGPoint point, const SKNode& node) const;
    CGPoint convertTo(CGPoint point, const SKNode& node) const;
    // Transform from this node's space into the root's space.
    SKTransform transformToRoot() const;
    // Descendants whose drawn content contains the point (given in this node's space), frontmost first.
    std::vector<std::shared_ptr<SKNode>> nodes(CGPoint at) const;
    // The frontmost descendant under the point, or this node when none is.
    std::shared_ptr<SKNode> atPoint(CGPoint p) const;
    // Whether the point (in the parent's space) lies on this node's own content.
    bool contains(CGPoint p) const;
    // Whether the point lies on this node's own content, given in the space that `toSpace` takes this
    // node's space to.
    bool holds(CGPoint p, const SKTransform& toSpace) const;

    // --- actions
    void run(const std::shared_ptr<SKAction>& action);
    void run(const std::shared_ptr<SKAction>& action, std::function<void()> completion);
    // Replaces a running action of the same key (the old one stops where it is).
    void run(const std::shared_ptr<SKAction>& action, const std::string& withKey);
    std::shared_ptr<SKAction> action(const std::string& forKey) const;
    void removeAction(const std::string& forKey);
    void removeAllActions();
    bool hasActions() const { return liveActions_ > 0; }
    // Whether this node or a descendant has running actions.
    bool hasActionsInSubtree() const { return actionNodes_ > 0; }

    // Advances this node's running actions by dt seconds (the scene's frame loop calls it).
    void evaluateActions(double dt);

    // --- mouse (the scene routes events to the frontmost interactive node, or to itself)
    virtual void mouseDown(const SKMouseEvent&) {}
    virtual void mouseDragged(const SKMouseEvent&) {}
    virtual void mouseUp(const SKMouseEvent&) {}

    // True for a node that paints its whole subtree itself (an effect node with its filter on).
    virtual bool rendersSubtree() const { return false; }

    // Called by the fields when they are assigned: what the scene keeps of the node is worked out again
    // before the next frame or hit test (and the draw order too, for an order change), and the scene
    // hears of the change (see SKScene::changeHook).
    void fieldChanged(SKNodeChange change);

    // Nodes of this subtree (this one included) with a physics body.
    uint32_t bodiesInSubtree() const { return bodyNodes_; }

    // Whether this node's moves (its position, rotation or scale assigned, or its joining a parent) are
    // counted among the watched moves (see watchedNodeMoves()).
    bool movesWatched() const { return movesWatched_; }
    void setMovesWatched(bool watched) { movesWatched_ = watched; }

protected:
    explicit SKNode(SKNodeKind kind);

private:
    friend class SKScene;
    friend class SKNodeBody;
    friend class SKSceneIndex;
    // What each frame reads of a running action comes first, in one cache line.
    struct RunningAction {
        std::unique_ptr<ActionState> state;
        bool fresh = true;
        bool removed = false;
        std::shared_ptr<SKAction> action;
        std::string key;
        std::function<void()> completion;
    };
    void addRunning(const std::shared_ptr<SKAction>& action, std::string key,
                    std::function<void()> completion);
    // Marks a running action as ended; it leaves the list at once, or after the evaluation that is
    // going through the list.
    void endAction(size_t index);
    void compactActions();
    void advanceActions(double dt);
    void actionsStarted();
    void actionsStopped();
    void collectMatches(std::string_view pattern, std::vector<std::shared_ptr<SKNode>>& out,
                        bool stopAtFirst) const;
    // Tells the scene, if any, that a child comes or goes; gives the scene.
    SKScene* childrenWillChange();
    void attached();
    void detachChild(size_t index);
    void detached(std::shared_ptr<SKNode> child);
    // The body was given, replaced or taken away (`change`: +1, 0 or -1 nodes with a body).
    void bodyChanged(int change);
    // Tells the scene, if any, that this subtree's place in its draw order is to be found again.
    void orderChanged();
    // Tells the scene, if any, that the nodes its action pass lists, or their speeds, may have changed.
    void runningChanged();
    // Tells the scene, if any, that what the node draws changed.
    void lookChanged();

    void markStale();
    // Marks this node and its ancestors up to the first marked one: a stale node lies below them, in the
    // subtree of `child` (a child of this node).
    void markChangedBelow(SKNode* child);
    // The path through this node is brought up to date.
    void clearChangedBelow() {
        changedBelow_ = false;
        changedChild_ = nullptr;
    }

    // The fields a frame's action pass and the scene index's update read and write for every moving
    // node come first, together (with the public fields before them).
    // When what the scene's index keeps of the node is to be worked out again: stale_ for this node and
    // its subtree, staleBelow_ for its descendants only; changedBelow_ marks the path from the root to
    // every stale node.
    // changedChild_, while changedBelow_ is set, is the one child under which stale nodes lie (so that the
    // other children, of a node with very many, are not gone through), or this node itself when they lie
    // under more than one child; it is null while changedBelow_ is not set.
    bool stale_ : 1 = true;
    bool staleBelow_ : 1 = false;
    bool changedBelow_ : 1 = false;
    bool hasEnded_ : 1 = false; // actions_ holds ended entries
    // The scene's index is to list this node's subtree again (see SKSceneIndex::relistSubtree).
    bool relistPending_ : 1 = false;
    bool movesWatched_ : 1 = false;
    SKNodeKind kind_ = SKNodeKind::node;
    // Evaluations of this node's actions under way: ended actions stay in actions_ (marked removed)
    // until the last of them is over.
    uint16_t evaluating_ = 0;
    // The node's entry in its scene's index (see SKSceneIndex), kNoEntry while it has none.
    static constexpr uint32_t kNoEntry = UINT32_MAX;
    uint32_t entry_ = kNoEntry;
    // Running (not ended) actions in actions_.
    uint32_t liveActions_ = 0;
    // Nodes of this subtree (this one included) with running actions: the scene's action pass enters
    // only subtrees where this is not 0.
    uint32_t actionNodes_ = 0;
    // Nodes of this subtree (this one included) with a physics body.
    uint32_t bodyNodes_ = 0;
    // The scene's action pass that listed this node, and the node's speed in it: written with the
    // counts above when the pass lists the node, and the running actions read at its turn, nearby.
    uint32_t listedInPass_ = 0;
    double passSpeed_ = 1;
    std::vector<std::unique_ptr<RunningAction>> actions_;
    SKNode* parent_ = nullptr;
    std::vector<std::shared_ptr<SKNode>> children_;
    SKNode* changedChild_ = nullptr;
};

inline void SKNode::fieldChanged(SKNodeChange change) {
    if (change == SKNodeChange::running) {
        runningChanged();
        return;
    }
    if (change == SKNodeChange::look) {
        lookChanged();
        return;
    }
    if (change == SKNodeChange::order) orderChanged();
    if (!parent_) {
        // The root's own field: its scene, if it is one, hears of it.
        stale_ = true;
        lookChanged();
        return;
    }
    // A stale node's path from the root is marked already (and marking the root told its scene).
    if (stale_) return;
    stale_ = true;
    if (parent_->changedChild_ != this && parent_->changedChild_ != parent_) parent_->markChangedBelow(this);
}

// The node holding a field (see SKNodeFieldId).
inline SKNode& nodeOfField(void* field, SKNodeFieldId id) {
    const std::ptrdiff_t offset = SKNodeFieldPlaces::offset(id);
    assert(offset > 0 && "the node class's constructor measures its fields");
    return *std::launder(reinterpret_cast<SKNode*>(static_cast<std::byte*>(field) - offset));
}

// Counts a move, turn or scaling of a node with a physics body in its subtree (any node's), and keeps the
// node among the last ones so moved.
void countBodyNodeMove(const SKNode& node);
// How many times a node with a physics body in its subtree was moved, turned or scaled: while the count
// stays the same, no node between a scene's bodies and its root did.
uint64_t bodyNodeMoves();
// How many of the last such moves keep their node (also of the watched moves).
inline constexpr uint64_t kBodyNodeMovesKept = 256;
// The node of the move that bodyNodeMoves() counted as its `n`-th (from 0), for one of the last
// kBodyNodeMovesKept moves (a later move takes the place of an earlier one: read the count again after).
const SKNode* bodyNodeMoved(uint64_t n);
// The same for the nodes whose moves are watched (SKNode::setMovesWatched), joining a parent included:
// while the count stays the same, no such node moved.
void countWatchedNodeMove(const SKNode& node);
uint64_t watchedNodeMoves();
const SKNode* watchedNodeMoved(uint64_t n);

inline void nodeFieldChanged(void* field, SKNodeFieldId id) {
    SKNode& node = nodeOfField(field, id);
    node.fieldChanged(changeOf(id));
    const bool moves = id == SKNodeFieldId::position || id == SKNodeFieldId::zRotation ||
                       id == SKNodeFieldId::xScale || id == SKNodeFieldId::yScale;
    if (!moves) return;
    if (node.bodiesInSubtree() != 0) countBodyNodeMove(node);
    if (node.movesWatched()) countWatchedNodeMove(node);
}

using SKNodePtr = std::shared_ptr<SKNode>;

// One node in draw order: its accumulated z, its transform into the root's space and its
// accumulated alpha.
struct SKDrawEntry {
    SKNode* node = nullptr;
    double z = 0;
    SKTransform toRoot;
    double alpha = 1;
};
// The descendants of `root` (not the root itself) sorted back to front: by accumulated z, ties in
// tree order (depth-first pre-order). Hidden subtrees are skipped; the subtree of a node that paints
// its own subtree is not entered.
std::vector<SKDrawEntry> drawOrder(const SKNode& root);

// The same draw order, kept between frames for a tree drawn again and again: every update takes the
// transforms and alphas afresh and sorts again only when a z position, the visibility or the order of
// the nodes changed. Once its buffers have grown to the tree, an update allocates nothing.
class SKDrawList {
public:
    // Brings the list up to date with the tree under `root` (the root itself is not listed); the
    // entries' transforms lead into the space `base` maps the root's space to.
    void update(const SKNode& root, const SKTransform& base = {});
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The i-th entry back to front.
    const SKDrawEntry& operator[](size_t i) const { return entries_[i]; }

private:
    bool place(const SKNode& node, double z, const SKTransform& t, double alpha);
    void collect(const SKNode& node, double z, const SKTransform& t, double alpha);
    void sort();
    std::vector<SKDrawEntry> entries_; // back to front
    std::vector<uint32_t> rank_;       // an entry's place in entries_, by its place in tree order
    size_t count_ = 0;                 // entries met by this update
    bool sorted_ = false;              // entries_ and rank_ hold the last update's order
    std::vector<SKDrawEntry> scratch_;
    std::vector<uint32_t> order_, orderScratch_;
};

} // namespace platform
