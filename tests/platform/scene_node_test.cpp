// Node tree, name search, conversion, hit testing, draw order and the frame loop.
#include "platform/scene/actions.h"
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Creates a fresh node and gives it a name, so search results and draw-order lists can be checked
// by name.
SKNodePtr named(const std::string& n) {
    auto node = SKNode::node();
    node->name = n;
    return node;
}

// Keeps the input order, so assertions on these strings also check the order the scene returned
// the nodes in.
std::vector<std::string> names(const std::vector<SKNodePtr>& nodes) {
    std::vector<std::string> out;
    for (auto& n : nodes)
        out.push_back(n->name);
    return out;
}

// Compares with a 1e-9 tolerance because conversions through a quarter turn use sin and cos of
// pi/2, which are not exact in floating point.
void expectNear(CGPoint a, CGPoint b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

} // namespace

TEST(SceneTree, ParentChildOwnershipAndRemoval) {
    auto root = named("root");
    auto a = named("a");
    auto b = named("b");
    root->addChild(a);
    root->addChild(b);
    // b already has root as its parent, so this call is ignored: b stays with root and a gains no
    // child.
    a->addChild(b); // already has a parent: refused
    EXPECT_EQ(b->parent(), root.get());
    EXPECT_EQ(a->children().size(), 0u);
    // a is root's child, so making root a child of a would close a loop; the call is ignored and
    // root stays parentless.
    a->addChild(root); // a cycle: refused
    EXPECT_EQ(root->parent(), nullptr);

    b->removeFromParent();
    EXPECT_EQ(b->parent(), nullptr);
    ASSERT_EQ(root->children().size(), 1u);
    a->addChild(b);
    EXPECT_EQ(b->parent(), a.get());

    // After a.reset() the only strong reference to a is root's child list, so the weak pointer
    // shows when the tree releases it.
    std::weak_ptr<SKNode> weakA = a;
    a.reset();
    EXPECT_FALSE(weakA.expired()); // owned by root
    // Dropping root's children destroys a, and b, still held by the test, must not be left
    // pointing at the freed node.
    root->removeAllChildren();
    EXPECT_TRUE(weakA.expired());
    EXPECT_EQ(b->parent(), nullptr); // the dead parent cleared its children's back-pointers
}

TEST(SceneTree, MoveToParentKeepsTheScenePositionAndScenesNeedNoSharedOwner) {
    SKScene scene(CGSize{100, 100}); // a scene held by nobody still works as a root
    auto a = named("a");
    a->position = {10, 10};
    // setScale sets both axes, so c's (1, 1) maps to 10 + 2*1 = 12 on each axis in the scene.
    a->setScale(2);
    auto b = named("b");
    b->position = {-5, 0};
    auto c = named("c");
    c->position = {1, 1};
    scene.addChild(a);
    scene.addChild(b);
    a->addChild(c); // at (12, 12) in the scene
    // moveToParent keeps the scene position: (12, 12) minus b's position (-5, 0) gives (17, 12),
    // since b is unscaled and unturned.
    c->moveToParent(b);
    EXPECT_EQ(c->parent(), b.get());
    EXPECT_EQ(c->position, (CGPoint{17, 12}));
    c->moveToParent(c); // refused
    EXPECT_EQ(c->parent(), b.get());
    // b is owned by a shared pointer here, so ".." can return it; the stack-held scene cannot be
    // returned this way.
    EXPECT_EQ(c->childNode(".."), b);
    EXPECT_EQ(a->childNode(".."), nullptr); // the root is not shared: nothing to hand out
    // Nothing has content, and the scene cannot be returned as a shared pointer either, so atPoint
    // gives null.
    EXPECT_EQ(scene.atPoint({0, 0}), nullptr);
    // The scene is presented first because actions only run on a presented scene. One tick then
    // runs both queued actions: the block increments runs and b is removed.
    scene.present(nullptr, {100, 100});
    int runs = 0;
    scene.run(SKAction::run([&] { ++runs; }));
    b->run(SKAction::removeFromParent());
    scene.tick(0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(b->parent(), nullptr);
}

TEST(SceneTree, SceneOfNodeAndScenePropertiesDefaults) {
    auto scene = std::make_shared<SKScene>(CGSize{200, 100});
    auto child = named("c");
    auto grandchild = named("g");
    child->addChild(grandchild);
    // scene() follows parent pointers upward; while the chain ends at a plain node, the result is
    // null.
    EXPECT_EQ(grandchild->scene(), nullptr);
    scene->addChild(child);
    EXPECT_EQ(grandchild->scene(), scene.get());
    EXPECT_EQ(scene->anchorPoint, (CGPoint{0.5, 0.5}));
    // The default anchor (0.5, 0.5) with size 200x100 puts the origin at (-0.5*200, -0.5*100) =
    // (-100, -50).
    EXPECT_EQ(scene->frame(), (CGRect{-100, -50, 200, 100}));
    scene->anchorPoint = {0, 0};
    EXPECT_EQ(scene->frame(), (CGRect{0, 0, 200, 100}));
    ASSERT_TRUE(scene->physicsWorld);
    EXPECT_EQ(scene->physicsWorld->gravity, (CGVector{0, -9.8}));
}

TEST(SceneNameSearch, PlainRecursiveWildcardAndPaths) {
    // root
    //  ├─ x ─ target(1) ─ target(2)
    //  ├─ target(3)
    //  └─ y ─ audio_constant_a, audio_constant_b, audio_other
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    auto x = named("x"), y = named("y");
    auto t1 = named("target"), t2 = named("target"), t3 = named("target");
    // These z values serve only as labels, so the enumeration order can be read back as numbers.
    t1->zPosition = 1;
    t2->zPosition = 2;
    t3->zPosition = 3;
    scene->addChild(x);
    x->addChild(t1);
    t1->addChild(t2);
    scene->addChild(t3);
    scene->addChild(y);
    // The children go in as a, other, b; the wildcard result a, b shows that matches keep child
    // order and drop the non-match.
    for (auto n : {"audio_constant_a", "audio_other", "audio_constant_b"})
        y->addChild(named(n));

    // Plain name: direct children only.
    EXPECT_EQ(scene->childNode("target"), t3);
    // A plain name looks only at direct children, so x finds t1, not its grandchild t2.
    EXPECT_EQ(x->childNode("target"), t1);
    EXPECT_EQ(y->childNode("target"), nullptr);
    // "//": whole tree from the root, depth-first pre-order, even when asked from a leaf.
    EXPECT_EQ(scene->childNode("//target"), t1);
    // "//" searches from the root even when called on t3, and pre-order reaches x's subtree, and
    // so t1, before t3.
    EXPECT_EQ(t3->childNode("//target"), t1);
    std::vector<double> order;
    // Pre-order visits t1, then its child t2, then t3, giving z values 1, 2, 3.
    scene->enumerateChildNodes("//target", [&](SKNode& n, bool&) { order.push_back(n.zPosition); });
    EXPECT_EQ(order, (std::vector<double>{1, 2, 3}));
    // Wildcards, in child order; stop ends the enumeration.
    EXPECT_EQ(names(y->nodesMatching("audio_constant_*")),
              (std::vector<std::string>{"audio_constant_a", "audio_constant_b"}));
    int seen = 0;
    // The callback sets stop on its second call, so the third child is never visited.
    y->enumerateChildNodes("*", [&](SKNode&, bool& stop) { stop = ++seen == 2; });
    EXPECT_EQ(seen, 2);
    // "*" matches only the scene's direct children x, t3 and y.
    EXPECT_EQ(scene->nodesMatching("*").size(), 3u);
    // Paths and the parent.
    EXPECT_EQ(scene->childNode("x/target/target"), t2);
    EXPECT_EQ(t1->childNode(".."), x);
    EXPECT_EQ(scene->childNode("missing"), nullptr);
    // An empty name finds nothing, even though nameMatches("", "") is true below.
    EXPECT_EQ(scene->childNode(""), nullptr);
}

TEST(SceneNameSearch, GlobMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"a*", "abc", true}, {"*c", "abc", true}, {"a*c", "ac", true},      {"a*c", "abd", false},
        {"*", "", true},     {"a", "ab", false},  {"*b*", "abc", true},     {"a**c", "abbc", true},
        {"ab", "ab", true},  {"", "", true},      {"x*y*z", "xayyz", true},
    };
    // '*' matches any run, including an empty one ("a*c" matches "ac"), and the whole name must
    // match ("a" rejects "ab").
    for (const auto& c : cases)
        EXPECT_EQ(SKNode::nameMatches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(SceneGeometry, ConvertThroughRotatedScaledAncestors) {
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    auto a = SKNode::node();
    a->position = {10, 20};
    // Angles are in radians, and a positive quarter turn maps (x, y) to (-y, x).
    a->zRotation = std::numbers::pi / 2; // quarter turn counter-clockwise
    auto b = SKNode::node();
    b->position = {5, 0};
    b->xScale = 2;
    b->yScale = 3;
    scene->addChild(a);
    a->addChild(b);

    // (1, 1) in b -> (2, 3) scaled -> (7, 3) in a -> rotated (-3, 7) -> (7, 27) in the scene.
    expectNear(scene->convertFrom({1, 1}, *b), {7, 27});
    // convertTo on b must agree with convertFrom on the scene for the same point.
    expectNear(b->convertTo({1, 1}, *scene), {7, 27});
    expectNear(b->convertFrom({7, 27}, *scene), {1, 1});
    // Between siblings' subtrees.
    auto c = SKNode::node();
    c->position = {-10, 0};
    scene->addChild(c);
    // c sits unturned at (-10, 0), so the scene point (7, 27) becomes (17, 27) in c.
    expectNear(c->convertFrom({1, 1}, *b), {17, 27});
    // A round trip through a sibling's subtree must return the starting point.
    expectNear(b->convertFrom(b->convertTo({4, -2}, *c), *c), {4, -2});
}

TEST(SceneGeometry, FramesAndAccumulatedFrame) {
    auto plain = SKNode::node();
    plain->position = {3, 4};
    // A node without content has a zero-size frame at its position.
    EXPECT_EQ(plain->frame(), (CGRect{3, 4, 0, 0}));

    auto sprite = SKSpriteNode::withColor(SKColor::redColor(), {10, 20});
    sprite->position = {100, 50};
    // The default centre anchor gives 100 - 10/2 = 95 and 50 - 20/2 = 40.
    EXPECT_EQ(sprite->frame(), (CGRect{95, 40, 10, 20}));
    sprite->anchorPoint = {0, 0};
    sprite->xScale = -1;
    // With anchor (0, 0) and xScale -1, the sprite spans x 90..100; the frame reports a positive
    // width.
    EXPECT_EQ(sprite->frame(), (CGRect{90, 50, 10, 20}));

    // A plain node's children count only in the accumulated frame.
    auto child = SKSpriteNode::withColor(SKColor::redColor(), {4, 4});
    child->position = {10, 0};
    plain->addChild(child);
    EXPECT_EQ(plain->frame(), (CGRect{3, 4, 0, 0}));
    // The child's frame in plain's space is (8, -2, 4, 4), shifted by (3, 4) to (11, 2). plain's
    // own empty frame does not widen the union; otherwise minX would be 3.
    EXPECT_EQ(plain->calculateAccumulatedFrame(), (CGRect{11, 2, 4, 4}));
}

TEST(SceneGeometry, BoundsOfATransformedRectangleHoldEveryCorner) {
    // Unturned transforms (flips and negative sizes too) and a turned one.
    const SKTransform transforms[] = {{2, 0, 0, 3, 5, -7},
                                      {-1, 0, 0, 1, 0, 0},
                                      {1, 0, 0, -2, 10, 10},
                                      {-0.5, 0, 0, -0.5, 1, 1},
                                      {0, 1, -1, 0, 3, 4}};
    // These include a rectangle with negative width and height and an empty one at the origin.
    const CGRect rects[] = {{1, 2, 10, 20}, {-5, -5, -10, 4}, {0, 0, 0, 0}};
    for (const auto& t : transforms)
        for (const auto& r : rects) {
            // Starting at the infinities lets the first corner set all four bounds.
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (double x : {r.minX(), r.maxX()})
                for (double y : {r.minY(), r.maxY()}) {
                    const CGPoint p = t.apply({x, y});
                    x0 = std::min(x0, p.x);
                    x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y);
                    y1 = std::max(y1, p.y);
                }
            // Exact equality is required, so applyToBounds must produce exactly the min and max of
            // the four transformed corners.
            EXPECT_EQ(t.applyToBounds(r), (CGRect{x0, y0, x1 - x0, y1 - y0}));
        }
}

TEST(SceneHitTesting, NodesAtPointFrontmostFirstAndHiddenSkipped) {
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    auto back = SKSpriteNode::withColor(SKColor::redColor(), {50, 50});
    back->name = "back";
    auto front = SKSpriteNode::withColor(SKColor::redColor(), {20, 20});
    front->name = "front";
    front->zPosition = 1;
    auto rotated = SKSpriteNode::withColor(SKColor::redColor(), {40, 2});
    rotated->name = "rotated";
    rotated->zRotation = std::numbers::pi / 2; // a vertical bar
    auto hidden = SKSpriteNode::withColor(SKColor::redColor(), {100, 100});
    hidden->name = "hidden";
    // The hidden sprite covers the whole scene but must never appear in hit results.
    hidden->isHidden = true;
    scene->addChild(front); // added first but drawn in front (higher z)
    scene->addChild(back);
    scene->addChild(rotated);
    scene->addChild(hidden);

    // front (z 1) comes first; rotated and back tie at z 0, and rotated was added later, so it is
    // drawn in front of back.
    EXPECT_EQ(names(scene->nodes({0, 0})), (std::vector<std::string>{"front", "rotated", "back"}));
    // front spans -10..10 and misses y = 15; the vertical bar spans y -20..20 and back spans
    // -25..25.
    EXPECT_EQ(names(scene->nodes({0, 15})), (std::vector<std::string>{"rotated", "back"}));
    // The bar is only 2 wide (x -1..1), so only back is hit at x = 15.
    EXPECT_EQ(names(scene->nodes({15, 0})), (std::vector<std::string>{"back"}));
    EXPECT_TRUE(scene->nodes({40, 40}).empty());
    // With no node under the point, atPoint falls back to the scene itself.
    EXPECT_EQ(scene->atPoint({40, 40}), scene);
    // atPoint returns the frontmost node, the first that nodes lists.
    EXPECT_EQ(scene->atPoint({0, 0}), front);
}

// The nodes under a point come in the draw order's reverse (front first), as the draw order of the
// whole tree lists them: nested layers, tied and negative z, scaled, turned and hidden nodes.
TEST(SceneHitTesting, NodesAtPointFollowTheWholeDrawOrder) {
    auto scene = std::make_shared<SKScene>(CGSize{400, 400});
    std::vector<SKNodePtr> parents{scene};
    // A fixed-seed linear congruential generator builds the same random tree on every run.
    unsigned seed = 7;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of this generator repeat with short
        // periods.
        return (seed >> 16) % n;
    };
    for (int i = 0; i < 300; ++i) {
        // About a quarter of the nodes are plain nodes with no content, so they can never be hit.
        SKNodePtr node =
            next(4) == 0 ? SKNode::node()
                         : SKSpriteNode::withColor(SKColor::redColor(), {10.0 + next(60), 10.0 + next(60)});
        node->name = std::to_string(i);
        node->position = {static_cast<double>(next(200)) - 100, static_cast<double>(next(200)) - 100};
        node->zPosition = static_cast<double>(next(5)) - 2; // ties and negative z are common
        if (next(6) == 0) node->zRotation = 0.3 * next(10);
        if (next(6) == 0) node->xScale = 0.5 + 0.5 * next(3);
        node->isHidden = next(15) == 0;
        // Any earlier node, or the scene, can be chosen as the parent, which gives deep and uneven
        // nesting.
        parents[next(static_cast<unsigned>(parents.size()))]->addChild(node);
        parents.push_back(node);
    }
    // The expected hits are built independently from drawOrder, walked back to front, and must
    // match nodes exactly, including order.
    const auto entries = drawOrder(*scene);
    for (int y = -120; y <= 120; y += 12)
        for (int x = -120; x <= 120; x += 12) {
            const CGPoint at{x + 0.5, y + 0.5};
            std::vector<std::string> expected;
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                const CGRect r = it->node->contentRect();
                // The inverse of toRoot maps the scene point into the node's own space, where its
                // content rect is axis-aligned; the inclusive comparisons count edges as hits.
                const CGPoint local = it->toRoot.inverted().apply(at);
                if (it->node->hasContent() && r.width() > 0 && r.height() > 0 && local.x >= r.minX() &&
                    local.x <= r.maxX() && local.y >= r.minY() && local.y <= r.maxY())
                    expected.push_back(it->node->name);
            }
            EXPECT_EQ(names(scene->nodes(at)), expected) << "at " << at.x << ", " << at.y;
        }
}

TEST(SceneDrawOrder, AccumulatedZTiesInTreeOrderNegativeBehindParent) {
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    auto a = named("a");
    a->zPosition = 1;
    auto behind = named("behind");
    // The accumulated z is the parent's 1 plus its own -1, which is 0.
    behind->zPosition = -1; // accumulated 0: behind its parent, tied with b (tree order decides)
    auto a2 = named("a2");  // accumulated 1: tied with a, after it in tree order
    auto b = named("b");
    auto c = named("c");
    c->zPosition = 0.5;
    auto hiddenParent = named("hidden");
    // Hiding the parent hides its whole subtree, so underHidden is absent though not hidden
    // itself.
    hiddenParent->isHidden = true;
    hiddenParent->addChild(named("underHidden"));
    scene->addChild(a);
    a->addChild(behind);
    a->addChild(a2);
    scene->addChild(b);
    scene->addChild(c);
    scene->addChild(hiddenParent);

    std::vector<std::string> order;
    for (auto& e : drawOrder(*scene))
        order.push_back(e.node->name);
    // At z 0, behind comes before b in tree order, because it sits under a, which precedes b. c
    // (0.5) is next, then a and a2 tie at 1 in tree order.
    EXPECT_EQ(order, (std::vector<std::string>{"behind", "b", "c", "a", "a2"}));
}

namespace {
class RecordingScene : public SKScene {
public:
    using SKScene::SKScene;
    std::vector<std::string> log;
    void didMove(SKView*) override { log.push_back("didMove"); }
    void update(double t) override {
        // The time in seconds is logged as whole milliseconds, so 0.5 becomes "update 500".
        log.push_back("update " + std::to_string(static_cast<int>(t * 1000)));
        // An action run from update starts in the same frame's action pass.
        run(SKAction::run([this] { log.push_back("action"); }));
    }
    void didEvaluateActions() override { log.push_back("didEvaluateActions"); }
    void didSimulatePhysics() override { log.push_back("didSimulatePhysics"); }
    void didFinishUpdate() override { log.push_back("didFinishUpdate"); }
};
} // namespace

TEST(SceneFrameLoop, OrderOfOneFrameAndActionsOnlyWhenPresented) {
    auto scene = std::make_shared<RecordingScene>(CGSize{100, 100});
    scene->renderHook = [&] { scene->log.push_back("render"); };
    // The scene is not yet presented, so this frame runs update, didFinishUpdate and render only;
    // the action queued by update does not run.
    scene->tick(0.5);
    EXPECT_EQ(scene->log, (std::vector<std::string>{"update 500", "didFinishUpdate", "render"}));
    scene->log.clear();
    // This clears the action queued in the unpresented frame, so the next frame logs "action" only
    // once.
    scene->removeAllActions();

    scene->present(nullptr, {100, 100});
    scene->tick(1.0);
    // Once presented, didMove is logged before the frame. The action queued from update runs in
    // the same frame, ahead of the evaluation and physics callbacks.
    EXPECT_EQ(scene->log, (std::vector<std::string>{"didMove", "update 1000", "action", "didEvaluateActions",
                                                    "didSimulatePhysics", "didFinishUpdate", "render"}));
}

TEST(SceneFrameLoop, NodesRemovedByABlockStopRunningActions) {
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    scene->present(nullptr, {100, 100});
    auto a = named("a"), b = named("b");
    scene->addChild(a);
    scene->addChild(b);
    int bRuns = 0;
    // This action removes b before b's own queued action is reached in the same tick, so that
    // action must not run.
    a->run(SKAction::run([&] { b->removeFromParent(); }));
    b->run(SKAction::run([&] { ++bRuns; }));
    // The block also drops the last owner of "a" while its own action runs.
    a->run(SKAction::run([&] {
        auto self = a;
        a.reset();
        self->removeFromParent();
    }));
    scene->tick(0);
    EXPECT_EQ(bRuns, 0);
    EXPECT_EQ(scene->children().size(), 0u);
    // The test's pointer to a was cleared inside the block.
    EXPECT_FALSE(a);
}
