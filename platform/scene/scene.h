#pragma once
// The scene: the root node of a tree, with the frame loop and the mapping from scene to view.
//
// One frame, in this order: update(currentTime) -> actions evaluated -> physics step -> contacts
// delivered -> didFinishUpdate() -> render. tick(currentTime) runs one frame; the view calls it from
// its timer, tests call it with a manual clock. Actions and physics run only while the scene is
// presented (in a view, or headless through present()).

#include "platform/scene/color.h"
#include "platform/scene/node.h"
#include "platform/scene/sceneindex.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class SKView;
class SKPhysicsWorld;

enum class SKSceneScaleMode { fill = 0, aspectFill = 1, aspectFit = 2, resizeFill = 3 };

class SKScene : public SKNode {
public:
    SKScene();
    explicit SKScene(CGSize size);
    ~SKScene() override;

    CGSize size;
    CGPoint anchorPoint{0.5, 0.5};
    SKSceneScaleMode scaleMode = SKSceneScaleMode::fill;
    SKColor backgroundColor{0.15, 0.15, 0.15, 1};
    std::shared_ptr<SKPhysicsWorld> physicsWorld;

    // origin = -anchorPoint x size.
    CGRect frame() const override;

    // The presenting view (nullptr when headless or not presented).
    SKView* view() const { return view_; }
    bool isPresented() const { return presented_; }
    // Presents the scene at a view size: the view calls this; tests call it with no view.
    // Calls didMove(to:) afterwards.
    void present(SKView* view, CGSize viewSize);
    // Ends the presentation (calls willMove(from:) first).
    void dismiss();
    CGSize viewSize() const { return viewSize_; }
    // The view changed size; a resize-fill scene takes the view's size.
    void setViewSize(CGSize viewSize);

    // --- overridable hooks
    virtual void didMove(SKView* to) { (void)to; }
    virtual void willMove(SKView* from) { (void)from; }
    virtual void didChangeSize(CGSize oldSize) { (void)oldSize; }
    virtual void update(double currentTime) { (void)currentTime; }
    virtual void didEvaluateActions() {}
    virtual void didSimulatePhysics() {}
    virtual void didFinishUpdate() {}

    // --- the frame loop
    void tick(double currentTime);
    // Called at the end of each frame (the view repaints there).
    std::function<void()> renderHook;
    // Called when what the scene shows or runs changes outside its frames: a node added or removed, a
    // tracked field of a node assigned (its place, size, z position, visibility, texture...), a body
    // given or taken, an action started, a pause lifted. The presenting view asks for a frame there.
    // It is called once for a run of changes, until the next frame or changesShown(); the frame's own
    // changes (actions, physics, update()) are the frame loop's to judge and call nothing.
    std::function<void()> changeHook;
    // Tells the scene of a change of what it shows (see changeHook); the nodes call it themselves.
    void noteChange();
    // What changed so far is drawn: the next change calls changeHook again.
    void changesShown() { changeNoted_ = false; }
    // The next frame counts no time since the last one (after a pause).
    void resetFrameClock() { lastTime_.reset(); }
    // Time passed between the last two frames.
    double lastFrameInterval() const { return lastDt_; }

    // --- scene <-> view mapping (view coordinates: pixels, y down, origin at the top left)
    SKTransform sceneToViewTransform() const { return sceneToViewTransform(viewSize_); }
    SKTransform sceneToViewTransform(CGSize viewSize) const;
    CGPoint convertPointToView(CGPoint scenePoint) const;
    CGPoint convertPointFromView(CGPoint viewPoint) const;

    // --- mouse routing (locations in view coordinates)
    // The frontmost visible node under the pointer with user interaction enabled receives the down and
    // its own dragged and up; otherwise the scene receives them.
    void handleMouseDown(CGPoint viewPoint, int clickCount = 1, int button = 0, uint32_t modifiers = 0);
    void handleMouseDragged(CGPoint viewPoint, int button = 0, uint32_t modifiers = 0);
    void handleMouseUp(CGPoint viewPoint, int button = 0, uint32_t modifiers = 0);
    // Same, with the location already in scene coordinates.
    void mouseDownAtScenePoint(CGPoint scenePoint, int clickCount = 1, int button = 0,
                               uint32_t modifiers = 0);
    void mouseDraggedAtScenePoint(CGPoint scenePoint, int button = 0, uint32_t modifiers = 0);
    void mouseUpAtScenePoint(CGPoint scenePoint, int button = 0, uint32_t modifiers = 0);

    // Changes whenever a physics body joins or leaves the tree or a node of the tree is given another
    // body (never the same for two scenes): the physics world looks for the scene's bodies only then.
    uint64_t bodiesVersion() const { return bodiesVersion_; }

    // What the renderer and hit tests keep of the tree between frames.
    SKSceneIndex& index() const { return index_; }

private:
    friend class SKNode;
    void evaluateAllActions(double dt);
    // Asks for what the turns a little ahead of the action pass's cursor read.
    void prefetchTurns() const;
    void listActionNodes(SKNode& node, double speed);
    void listRestOfPass();
    void listAll(SKNode& parent, double speed, size_t firstChild);
    // The tree changing, a node starting to run actions, and (actionListChanged) a node's last action
    // ending or a pause or speed changing: the action pass lists its nodes again, and a change while the
    // pass goes on keeps the pass's rules (see evaluateAllActions).
    void treeWillChange();
    void detachedDuringPass(std::shared_ptr<SKNode> node);
    void actionsStartedOn(SKNode& node);
    void actionListChanged() { passListKept_ = false; }
    void bodiesChanged();

    // The action pass: the nodes to evaluate in tree order with their speeds, the one being evaluated,
    // and the nodes that left the tree meanwhile (kept until the pass ends). passListsAll_: the rest of
    // the list holds every node after the current one, not only those with actions.
    struct PassItem {
        SKNode* node;
        double speed;
    };
    std::vector<PassItem> passItems_;
    std::vector<std::shared_ptr<SKNode>> passLeft_;
    size_t passCursor_ = 0;
    uint32_t passId_ = 0;
    bool inPass_ = false;
    bool passTreeChanged_ = false;
    bool passListsAll_ = false;
    // passItems_ holds what listing the nodes would give now (the list of the last pass, made again only
    // after one of the changes above).
    bool passListKept_ = false;

    uint64_t bodiesVersion_;
    mutable SKSceneIndex index_;
    SKView* view_ = nullptr;
    bool presented_ = false;
    CGSize viewSize_;
    std::optional<double> lastTime_;
    double lastDt_ = 0;
    bool inFrame_ = false;     // tick() runs
    bool changeNoted_ = false; // changeHook was called since the last frame or changesShown()
    std::weak_ptr<SKNode> mouseTarget_;
    bool mouseTargetIsScene_ = true;
};

using SKScenePtr = std::shared_ptr<SKScene>;

} // namespace platform
