#pragma once
// The scene graph's base node: a tree of nodes held by std::shared_ptr, each owned by its parent.
// Coordinates are y-up; rotations are counter-clockwise in radians; a node's position is the
// position of its anchor point in its parent's coordinate space.

#include "platform/geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
    CGRect applyToBounds(const CGRect& r) const;
    // this after other: first other, then this.
    SKTransform concat(const SKTransform& other) const;
    SKTransform inverted() const;
};

// A node's physics body. Assigning it (a body given, replaced or taken away) is made known to the
// node's scene, whose physics world lists the scene's bodies again only after such a change or a
// change of the tree that takes bodies in or out. It reads as the shared pointer it holds; the field
// itself is not copied (`SKPhysicsBodyPtr body = node->physicsBody` takes its value).
class SKNodeBody {
public:
    explicit SKNodeBody(SKNode* owner) : owner_(owner) {}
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
    SKNode* owner_;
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
    CGPoint position;
    CGFloat zPosition = 0;
    CGFloat zRotation = 0;
    CGFloat xScale = 1;
    CGFloat yScale = 1;
    CGFloat alpha = 1;
    bool isHidden = false;
    bool isUserInteractionEnabled = false;
    // Pauses this node's actions and those of its descendants.
    bool isPaused = false;
    // Multiplies the time of this node's actions and those of its descendants.
    CGFloat speed = 1;
    SKNodeBody physicsBody{this};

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

    // Nodes of this subtree (this one included) with a physics body.
    uint32_t bodiesInSubtree() const { return bodyNodes_; }

protected:
    explicit SKNode(SKNodeKind kind);

private:
    friend class SKScene;
    friend class SKNodeBody;
    struct RunningAction {
        std::shared_ptr<SKAction> action;
        std::unique_ptr<ActionState> state;
        std::string key;
        std::function<void()> completion;
        bool fresh = true;
        bool removed = false;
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
    void childrenWillChange();
    void attached();
    void detachChild(size_t index);
    void detached(std::shared_ptr<SKNode> child);
    // The body was given, replaced or taken away (`change`: +1, 0 or -1 nodes with a body).
    void bodyChanged(int change);

    SKNode* parent_ = nullptr;
    std::vector<std::shared_ptr<SKNode>> children_;
    std::vector<std::unique_ptr<RunningAction>> actions_;
    // Running (not ended) actions in actions_.
    uint32_t liveActions_ = 0;
    // Nodes of this subtree (this one included) with running actions: the scene's action pass enters
    // only subtrees where this is not 0.
    uint32_t actionNodes_ = 0;
    // Nodes of this subtree (this one included) with a physics body.
    uint32_t bodyNodes_ = 0;
    // Evaluations of this node's actions under way: ended actions stay in actions_ (marked removed)
    // until the last of them is over.
    uint16_t evaluating_ = 0;
    bool hasEnded_ = false; // actions_ holds ended entries
    SKNodeKind kind_ = SKNodeKind::node;
    // The scene's action pass that listed this node, and the node's speed then.
    uint32_t listedInPass_ = 0;
    double passSpeed_ = 1;
};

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
