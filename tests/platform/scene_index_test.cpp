// What a scene keeps of its tree between frames (transforms, alphas, bounds, draw order and the grid
// of bounds) follows every change, and hit tests and culled frames through it find what the full
// walk of the tree finds.
#include "platform/scene/actions.h"
#include "platform/scene/effect.h"
#include "platform/scene/label.h"
#include "platform/scene/physics.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/shape.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

using namespace platform;

// A field's value changes only through the field, which tells its node: a member of a point, size or
// colour cannot be written on its own, nor a path or filter changed in place, nor the value bound to
// a reference that could change it.
template <typename T> constexpr bool writable = std::is_assignable_v<T, double>;
// decltype with doubled parentheses gives the type of the expression, an lvalue reference when the
// member can be written, so each assertion fails to compile if that member takes a double
// directly.
static_assert(!writable<decltype((std::declval<SKNode&>().position.x))>);
static_assert(!writable<decltype((std::declval<SKNode&>().position.y))>);
static_assert(!writable<decltype((std::declval<SKSpriteNode&>().size.width))>);
static_assert(!writable<decltype((std::declval<SKSpriteNode&>().size.height))>);
static_assert(!writable<decltype((std::declval<SKSpriteNode&>().anchorPoint.x))>);
static_assert(!writable<decltype((std::declval<SKShapeNode&>().strokeColor.alpha))>);
static_assert(!writable<decltype((std::declval<SKEffectNode&>().filter->inputRadius))>);
// True when a path can be changed through the field's arrow access; SKShapeNode must not allow it.
template <typename Shape> constexpr bool pathChangesInPlace = requires(Shape& s) {
    s.path->addLine(CGPoint{});
};
static_assert(!pathChangesInPlace<SKShapeNode>);
// A field must not give a plain reference to its value, which could be kept and written later
// without its node hearing of it.
static_assert(!std::is_convertible_v<decltype((std::declval<SKNode&>().position)), CGPoint&>);
static_assert(!std::is_convertible_v<decltype((std::declval<SKNode&>().zPosition)), CGFloat&>);
static_assert(!std::is_convertible_v<decltype((std::declval<SKShapeNode&>().path)), CGPath&>);
// The field type itself cannot be copy-constructed, so no copy of it can exist apart from its
// node.
static_assert(!std::is_copy_constructible_v<decltype(SKNode::position)>);

namespace {

// Default size 10 by 10 and z 0; the colour matters only to the frames that read pixels.
SKSpriteNodePtr sprite(const std::string& name, CGPoint at, CGSize size = {10, 10}, double z = 0) {
    auto s = SKSpriteNode::withColor(SKColor::redColor(), size);
    s->name = name;
    s->position = at;
    s->zPosition = z;
    return s;
}

// All six members must be exactly equal, with no tolerance: kept and fresh transforms are expected
// to come out the same to the bit.
bool sameTransform(const SKTransform& a, const SKTransform& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// The kept state against the tree worked out afresh: the same nodes in the same order with the same
// transforms and alphas, and every sprite and shape found by a query of its own box (and not by one
// far from it).
void expectSameAsFresh(SKScene& scene, const std::string& step) {
    // index() is the scene's own kept state; update brings it up to date with the tree before the
    // comparison.
    SKSceneIndex& index = scene.index();
    index.update(scene);
    const auto fresh = drawOrder(scene);
    // nodes() lists the kept nodes in draw order, the order drawOrder gives.
    const auto kept = index.nodes();
    ASSERT_EQ(kept.size(), fresh.size()) << step;
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(step + " #" + std::to_string(i) + " " + fresh[i].node->name);
        ASSERT_EQ(kept[i], fresh[i].node) << kept[i]->name;
        EXPECT_TRUE(sameTransform(index.transformOf(*kept[i]), fresh[i].toRoot));
        EXPECT_EQ(index.alphaOf(*kept[i]), fresh[i].alpha);
        const SKNode& n = *fresh[i].node;
        // Only sprites and shapes are looked up by their box here; the other kinds are left to the
        // draw order checks above.
        if (n.kind() != SKNodeKind::sprite && n.kind() != SKNodeKind::shape) continue;
        // The node's content in root space, the box the grid is expected to file it under.
        const CGRect box = fresh[i].toRoot.applyToBounds(n.contentRect());
        auto find = [&n](std::span<const SKSceneIndex::Met> met) {
            return std::find_if(met.begin(), met.end(), [&n](const auto& m) { return m.node == &n; });
        };
        // A 1 by 1 square at the box's centre: for a box from 10 to 30 in x and 0 to 20 in y it
        // runs from 19.5 to 20.5 and 9.5 to 10.5.
        const CGRect inside{box.midX() - 0.5, box.midY() - 0.5, 1, 1};
        const auto met = index.meeting(inside, {});
        EXPECT_NE(find(met), met.end()) << "not met inside its box";
        // A rectangle around the box has it inside.
        const CGRect around{box.minX() - 1, box.minY() - 1, box.width() + 2, box.height() + 2};
        // Passed as the second argument as well, around is what the met entry's inside flag is
        // checked against below.
        const auto aroundMet = index.meeting(around, around);
        const auto it = find(aroundMet);
        ASSERT_NE(it, aroundMet.end()) << "not met around its box";
        // The inside flag is checked only when the query met fewer nodes than the scene keeps;
        // when it met every node, the flag is not checked.
        if (aroundMet.size() < index.nodes().size()) {
            EXPECT_TRUE(it->inside) << "not inside a rectangle around its box";
        }
        // A 1 by 1 square 600 beyond the box's far corner on both axes, which must not meet the
        // node.
        const CGRect far{box.maxX() + 600, box.maxY() + 600, 1, 1};
        const auto farMet = index.meeting(far, {});
        EXPECT_EQ(find(farMet), farMet.end()) << "met far from its box";
    }
}

// Hit testing as the full walk of the draw order does it: back to front reversed, each node's content
// holding the point taken into its own space.
std::vector<SKNode*> hitsByFullWalk(const SKScene& scene, CGPoint at) {
    std::vector<SKNode*> out;
    const auto entries = drawOrder(scene);
    // Walking the draw order from the back gives the frontmost node first, the order scene->nodes
    // must return.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        SKNode* n = it->node;
        // Nodes for which hasContent is false are never hit.
        if (!n->hasContent()) continue;
        // The point is taken into the node's space by the inverse of its transform to root: a node
        // at (40,30), neither turned nor scaled, maps root (45,35) to (5,5).
        const CGPoint local = it->toRoot.inverted().apply(at);
        const CGRect r = n->contentRect();
        // An empty rectangle is never hit, and edges count as inside: with r from -5 to 5 on both
        // axes, local (5,5) is hit and (5.0001,5) is not.
        if (r.width() > 0 && r.height() > 0 && local.x >= r.minX() && local.x <= r.maxX() &&
            local.y >= r.minY() && local.y <= r.maxY())
            out.push_back(n);
    }
    return out;
}

// Sprites far from the others, so that the grid (not a walk of every node) finds what is near a point.
void addFarSprites(SKNode& parent) {
    // 100 sprites in a row at y -20000, with x from 20000 in steps of 40 (the last at 23960), far
    // from every point the tests probe.
    for (int i = 0; i < 100; ++i)
        parent.addChild(sprite("far" + std::to_string(i), {20000.0 + 40 * i, -20000}));
}

// Names in the order given, so comparing two lists checks the order as well as which nodes are
// there.
std::vector<std::string> names(const std::vector<SKNode*>& nodes) {
    std::vector<std::string> out;
    for (const SKNode* n : nodes)
        out.push_back(n->name);
    return out;
}

// The same for shared pointers, keeping the order.
std::vector<std::string> names(const std::vector<SKNodePtr>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes)
        out.push_back(n->name);
    return out;
}

} // namespace

TEST(SceneIndex, KeptTransformsBoundsAndOrderFollowEveryChange) {
    auto scene = std::make_shared<SKScene>(CGSize{400, 300});
    auto layer = SKNode::node();
    layer->name = "layer";
    scene->addChild(layer);
    auto parent = sprite("parent", {40, 30}, {20, 20});
    layer->addChild(parent);
    auto child = sprite("child", {15, 5}, {6, 6}, -1);
    parent->addChild(child);
    auto grandchild = sprite("grandchild", {3, 3}, {2, 2}, 2);
    child->addChild(grandchild);
    auto other = sprite("other", {-100, -50});
    scene->addChild(other);
    auto shape = SKShapeNode::rectOf({30, 10});
    shape->name = "shape";
    shape->position = {100, 100};
    scene->addChild(shape);
    auto label = SKLabelNode::withText("label");
    label->name = "label";
    scene->addChild(label);
    auto effect = std::make_shared<SKEffectNode>();
    effect->name = "effect";
    auto inEffect = sprite("inEffect", {0, 0});
    effect->addChild(inEffect);
    scene->addChild(effect);
    // spare stays out of the scene until the step that adds it under parent.
    auto spare = sprite("spare", {500, 500});
    addFarSprites(*scene);
    // A 4 by 4 green image, which the "texture changed" step gives to other.
    auto texture = SKTexture::withImage([] {
        QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::green);
        return img;
    }());

    struct Step {
        std::string what;
        std::function<void()> change;
    };
    // Each step starts from the state the one before left: "moved while hidden" relies on parent
    // being hidden by the step before it, and "parent shown again" undoes it.
    const Step steps[] = {
        {"first", [] {}},
        {"leaf moved",
         [&] {
             other->position = {120, -80};
         }},
        {"ancestor moved (a layer scrolled)",
         [&] {
             // Moving layer changes the root transform of every node below it without any of them
             // being written.
             layer->position = {-1000, 35};
         }},
        {"ancestor rotated", [&] { parent->zRotation = 0.7; }},
        {"ancestor scaled", [&] { layer->setScale(2.5); }},
        {"ancestor flipped", [&] { parent->xScale = -1; }},
        {"compound assignment", [&] { child->zRotation += 0.25; }},
        {"moved by an action step",
         [&] {
             // Written as a whole point built from the old x, since x alone cannot be assigned
             // (see the static_asserts above).
             grandchild->position = {grandchild->position.x + 7, 1};
         }},
        {"z of a leaf", [&] { other->zPosition = 4; }},
        {"z of a parent moves its subtree", [&] { parent->zPosition = -3; }},
        {"parent hidden", [&] { parent->isHidden = true; }},
        {"moved while hidden",
         [&] {
             parent->position = {-60, 80};
         }},
        {"child of a hidden parent moved",
         [&] {
             child->position = {-4, -4};
         }},
        {"ancestor moved while a subtree is hidden",
         [&] {
             layer->position = {10, 10};
         }},
        {"parent shown again", [&] { parent->isHidden = false; }},
        {"alpha of an ancestor", [&] { layer->alpha = 0.5; }},
        {"alpha of a leaf", [&] { grandchild->alpha = 0.25; }},
        {"sprite resized",
         [&] {
             other->size = {300, 40};
         }},
        {"anchor moved",
         [&] {
             other->anchorPoint = {0, 1};
         }},
        {"texture changed", [&] { other->texture = texture; }},
        {"large sprite over many cells",
         [&] {
             // 5000 by 3000 spreads over many cells of the grid; the next step shrinks it, so the
             // cells it has left must no longer hold it.
             other->size = {5000, 3000};
         }},
        {"back to a small one",
         [&] {
             other->size = {12, 12};
         }},
        {"shape path changed",
         [&] {
             // An ellipse 800 wide on a shape at (100,100), neither turned nor scaled, runs from x
             // -300 to 500 in root space, across several cells.
             shape->path = CGPath::ellipse({-400, -5, 800, 10});
         }},
        {"shape line widened", [&] { shape->lineWidth = 30; }},
        {"reparented keeping its place", [&] { child->moveToParent(other); }},
        {"removed", [&] { other->removeFromParent(); }},
        {"moved while out of the scene",
         [&] {
             // other is out of the scene, so this write reaches no index; the step that adds it
             // back must pick up the new position.
             other->position = {-250, 5};
         }},
        {"added back", [&] { scene->addChild(other); }},
        {"added under a moved subtree", [&] { parent->addChild(spare); }},
        {"effect filters its subtree", [&] { effect->filter = CIFilter::named("CIGaussianBlur"); }},
        {"moved inside the effect",
         [&] {
             inEffect->position = {33, 44};
         }},
        {"effect moved",
         [&] {
             effect->position = {-20, 20};
         }},
        {"effect draws its children again", [&] { effect->shouldEnableEffects = false; }},
        {"all removed", [&] { scene->removeAllChildren(); }},
        {"one back",
         [&] {
             scene->addChild(layer);
             addFarSprites(*scene);
         }},
    };
    // Each step is checked twice: after its change, and again after an update with nothing
    // changed.
    for (const auto& step : steps) {
        step.change();
        expectSameAsFresh(*scene, step.what);
        expectSameAsFresh(*scene, step.what + ", unchanged");
    }
}

TEST(SceneIndex, NodesKeptBeyondTheirSceneJoinAnother) {
    // kept is held by the test, so it outlives the first scene, which ends at the closing brace
    // below.
    auto kept = sprite("kept", {10, 10});
    kept->addChild(sprite("child", {5, 5}, {4, 4}));
    {
        auto first = std::make_shared<SKScene>(CGSize{400, 300});
        addFarSprites(*first);
        first->addChild(kept);
        expectSameAsFresh(*first, "in the first scene");
    }
    auto second = std::make_shared<SKScene>(CGSize{400, 300});
    addFarSprites(*second);
    second->addChild(kept);
    // Moved only after it joined the second scene, so the second scene's index must see the move
    // and keep nothing from the first.
    kept->position = {-30, 40};
    expectSameAsFresh(*second, "in the second scene");
    // kept is at (-30,40) and its 4 by 4 child at (5,5) below it, so the point is the child's
    // centre and the top right corner of kept's 10 by 10 box (-35 to -25, 35 to 45); the child
    // comes first as it is in front.
    EXPECT_EQ(names(second->nodes({-25, 45})), (std::vector<std::string>{"child", "kept"}));
}

TEST(SceneIndex, ShapeBoxIsKeptUntilItsPathOrStrokeChanges) {
    auto shape = SKShapeNode::withRect({0, 0, 10, 20});
    // The default stroke reaches half a line beyond the path on each side: with a line width of 1,
    // the 10 by 20 rectangle gives (-0.5, -0.5, 11, 21).
    EXPECT_EQ(shape->contentRect(), (CGRect{-0.5, -0.5, 11, 21}));
    // Each case builds on the one before: path (5,5,4,4) with width 1 gives (4.5,4.5,5,5); width 4
    // adds 2 on each side, giving (3,3,8,8); glow 1 adds 1 more, giving (2,2,10,10); a clear
    // stroke leaves the path's own box.
    const struct {
        std::string what;
        std::function<void()> change;
        CGRect expected;
    } cases[] = {
        {"path",
         [&] {
             shape->path = CGPath::rect({5, 5, 4, 4});
         },
         {4.5, 4.5, 5, 5}},
        {"line width", [&] { shape->lineWidth = 4; }, {3, 3, 8, 8}},
        {"glow", [&] { shape->glowWidth = 1; }, {2, 2, 10, 10}},
        {"no stroke", [&] { shape->strokeColor = SKColor::clearColor(); }, {5, 5, 4, 4}},
        {"stroke again", [&] { shape->strokeColor = SKColor::whiteColor(); }, {2, 2, 10, 10}},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(shape->contentRect(), c.expected) << c.what;
        // Asked twice, so the kept box is checked as well as the one first worked out.
        EXPECT_EQ(shape->contentRect(), c.expected) << c.what << ", asked again";
    }
}

TEST(SceneIndex, HitTestsFindTheSameNodesInTheSameOrderAsTheFullWalk) {
    auto scene = std::make_shared<SKScene>(CGSize{1000, 800});
    auto world = SKNode::node();
    // world is moved, so every sprite in it has an offset in its root transform, and moving world
    // later moves them all at once.
    world->position = {-300, 20};
    scene->addChild(world);
    auto a = sprite("a", {0, 0}, {100, 60});
    auto b = sprite("b", {30, 10}, {50, 50}, 1);
    auto turned = sprite("turned", {60, -10}, {80, 20}, -1);
    turned->zRotation = 0.9;
    auto scaled = sprite("scaled", {-20, 0}, {10, 10}, 2);
    // A scale of -6 by 3 makes the 10 by 10 sprite a 60 by 30 box, mirrored in x.
    scaled->xScale = -6;
    scaled->yScale = 3;
    world->addChild(a);
    world->addChild(b);
    world->addChild(turned);
    world->addChild(scaled);
    auto nested = sprite("nested", {5, 5}, {8, 8}, -2); // behind its parent
    b->addChild(nested);
    auto hidden = sprite("hidden", {0, 0}, {500, 500}, 9);
    hidden->isHidden = true;
    world->addChild(hidden);
    auto flat = sprite("flat", {0, 0}, {0, 40}); // no area: never hit
    world->addChild(flat);
    auto huge = sprite("huge", {0, 0}, {6000, 4000}, -5); // over many grid cells
    scene->addChild(huge);
    auto edge = sprite("edge", {256, 0}, {20, 20}); // straddles a grid line
    // Anchored at its left edge, so it runs from x 256 to 276.
    edge->anchorPoint = {0, 0.5};
    scene->addChild(edge);
    auto ring = SKShapeNode::circleOfRadius(30);
    ring->name = "ring";
    ring->position = {-280, 40};
    scene->addChild(ring);
    auto text = SKLabelNode::withText("Hi");
    text->name = "text";
    text->position = {-290, 30};
    scene->addChild(text);
    addFarSprites(*scene);

    // Points in root space; what each should hit is not written here but comes from the full walk,
    // so a case names only the place it probes.
    const struct {
        std::string what;
        CGPoint at;
    } cases[] = {
        {"overlap of four, nested behind its parent", {-265, 35}},
        {"inside the turned sprite only", {-225, 10}},
        {"mirrored, stretched sprite", {-340, 20}},
        {"a corner exactly", {-350, -10}},
        {"just outside a corner", {-350.0001, -10}},
        {"left of a grid line", {255.99, 5}},
        {"on a grid line", {256, 5}},
        {"right edge of the straddling sprite", {276, -10}},
        {"only the huge one", {2900, 1900}},
        {"nothing", {4000, 4000}},
        {"under the label and the ring", {-285, 38}},
    };
    // The expected hits are worked out afresh for each stage, so the cases stay right after the
    // changes below move things.
    auto check = [&](const std::string& stage) {
        for (const auto& c : cases) {
            const auto expected = names(hitsByFullWalk(*scene, c.at));
            EXPECT_EQ(names(scene->nodes(c.at)), expected) << stage << ": " << c.what;
            // The one case whose point must meet at least four nodes, so that it checks the order
            // among overlapping nodes rather than passing on fewer.
            if (c.what == "overlap of four, nested behind its parent") {
                EXPECT_GE(expected.size(), 4u) << "the case meets what it says";
            }
        }
    };
    check("first");
    // Between the checks world moves, b goes behind its siblings, the 500 by 500 hidden sprite at
    // z 9 is shown, and the turned sprite turns the other way.
    world->position = {-310, 25};
    b->zPosition = -4;
    hidden->isHidden = false;
    turned->zRotation = -0.4;
    check("after changes");
    // Where nothing is hit, atPoint gives the scene itself.
    EXPECT_EQ(scene->atPoint({4000, 4000}), scene);
}

TEST(SceneIndex, AFrameDrawsOnlyWhatThePainterCanChangeWithTheSamePixels) {
    auto scene = std::make_shared<SKScene>(CGSize{600, 400});
    scene->anchorPoint = {0, 0};
    scene->backgroundColor = SKColor::blackColor();
    for (int i = 0; i < 60; ++i) {
        auto s = SKSpriteNode::withColor(SKColor{(i % 3) / 2.0, (i % 5) / 4.0, 1, 1}, {40, 30});
        // Positions step by 47 and 31 modulo the scene size, so with the scene anchored at its
        // bottom left the 60 sprites spread over the whole 600 by 400.
        s->position = {static_cast<double>((i * 47) % 600), static_cast<double>((i * 31) % 400)};
        s->zRotation = i * 0.1;
        s->zPosition = i % 4;
        scene->addChild(s);
    }
    SKRenderStats whole;
    // A full frame draws all 60.
    renderSceneToImage(*scene, {600, 400}, {}, &whole);
    EXPECT_EQ(whole.nodeCount, 60);

    // Painted through a clip (as a widget's paint event clips to the part being painted), with and
    // without culling: the same pixels.
    const QRect part(200, 100, 120, 90);
    // The painter's clip alone tells renderScene which part is needed; with culling off every node
    // is drawn.
    auto paintPart = [&](bool culls, SKRenderStats& stats) {
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setClipRect(part);
        SKRenderOptions options;
        options.cullsNonVisibleNodes = culls;
        stats = renderScene(*scene, painter, {600, 400}, options);
        return image;
    };
    SKRenderStats culled, unculled;
    const QImage withCulling = paintPart(true, culled);
    const QImage withoutCulling = paintPart(false, unculled);
    EXPECT_EQ(unculled.nodeCount, 60);
    // The 120 by 90 clip is a small part of the 600 by 400 scene, so fewer than half the sprites
    // are expected to meet it.
    EXPECT_LT(culled.nodeCount, 30) << "nodes away from the clip are not drawn";
    EXPECT_GT(culled.nodeCount, 0);
    // Equal images: culling may skip only nodes that paint nothing inside the clip.
    EXPECT_EQ(withCulling, withoutCulling);
}

// A frame in which most nodes moved culls each by its transform and leaves their boxes for later; what
// the boxes then miss (nodes removed and released meanwhile, nodes moved again) is not met afterwards.
TEST(SceneIndex, NodesMovedTogetherAreSeenByLaterFramesAndHitTests) {
    auto scene = std::make_shared<SKScene>(CGSize{600, 400});
    scene->anchorPoint = {0, 0};
    std::vector<SKSpriteNodePtr> sprites;
    for (int i = 0; i < 40; ++i) {
        // Forty 10 by 10 sprites in a row at y 200, 15 apart, from x 0 to 585, so about half lie
        // in the clip's x range of 0 to 300.
        sprites.push_back(sprite("s" + std::to_string(i), {15.0 * i, 200}, {10, 10}, i % 3));
        scene->addChild(sprites.back());
    }
    // Clipped to the left half of the scene; gives the image and the number of nodes drawn.
    auto paint = [&](bool culls) {
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 300, 400));
        SKRenderOptions options;
        options.cullsNonVisibleNodes = culls;
        const SKRenderStats stats = renderScene(*scene, painter, {600, 400}, options);
        return std::pair{image, stats.nodeCount};
    };
    auto expectHits = [&](const std::string& step) {
        for (const auto& s : sprites)
            for (const CGPoint at : {CGPoint{s->position.x, s->position.y}, CGPoint{s->position.x + 4, 50}})
                EXPECT_EQ(names(scene->nodes(at)), names(hitsByFullWalk(*scene, at))) << step;
    };
    paint(true);
    expectHits("first");
    const struct {
        std::string what;
        std::function<void()> change;
    } steps[] = {
        {"all moved",
         [&] {
             // Every sprite moves by the same (3, -150), to y 50.
             for (auto& s : sprites)
                 s->position = {s->position.x + 3, s->position.y - 150};
         }},
        {"all moved, then half removed and released",
         [&] {
             for (auto& s : sprites)
                 s->position = {s->position.x - 1, s->position.y + 20};
             // A culled frame with the moves still to be filed in the boxes; the sprites removed
             // next are then released, and later frames and hit tests must not meet them.
             paint(true);
             for (size_t i = 0; i < sprites.size(); i += 2)
                 sprites[i]->removeFromParent();
             // Dropping the removed sprites from the vector releases the test's hold on them.
             std::erase_if(sprites, [](const SKSpriteNodePtr& s) { return !s->parent(); });
         }},
        {"all moved, then one moved again on its own",
         [&] {
             for (auto& s : sprites)
                 s->position = {s->position.x + 2, s->position.y + 90};
             paint(true);
             // After a frame that saw everything move, one sprite moves again on its own, to
             // (500,300), right of the clip.
             sprites.front()->position = {500, 300};
         }},
        {"all moved across the clip",
         [&] {
             // Mirrored about x 300: sprites left of the clip's edge go right of it and those
             // right of it come in.
             for (auto& s : sprites)
                 s->position = {600 - s->position.x, s->position.y};
         }},
    };
    for (const auto& step : steps) {
        step.change();
        const auto [culled, drawn] = paint(true);
        const auto [whole, all] = paint(false);
        // Culled and unculled frames must be equal, while fewer nodes are drawn with culling.
        EXPECT_EQ(culled, whole) << step.what;
        EXPECT_LT(drawn, all) << step.what << ": nodes outside the clip are culled";
        expectHits(step.what);
    }
}

// A layer (a child of the scene) scrolled, turned, flipped or squashed flat leaves the boxes of the nodes
// in it where they are in its space: the frame after it still finds what is in view through the grid,
// and frames and hit tests find what the full walk finds, also after changes inside the layer.
TEST(SceneIndex, LayersMovedWholeKeepTheirNodesBoxes) {
    auto scene = std::make_shared<SKScene>(CGSize{600, 400});
    scene->anchorPoint = {0, 0};
    SKNodePtr layers[2] = {SKNode::node(), SKNode::node()};
    std::vector<SKNodePtr> nodes;
    for (int l = 0; l < 2; ++l) {
        layers[l]->name = "layer" + std::to_string(l);
        scene->addChild(layers[l]);
        for (int i = 0; i < 24; ++i) {
            const std::string name = layers[l]->name + "." + std::to_string(i);
            // 24 sprites per layer, 50 apart in x from 0 to 1150, in rows at y 100 and 190, so the
            // right half of each row lies past the 600 wide view.
            auto s = sprite(name, {50.0 * i, 100.0 + 90 * l}, {12, 12}, i % 3);
            // Every third one carries a node with a sprite in it, and a shape.
            if (i % 3 == 0) {
                auto group = SKNode::node();
                group->position = {5, 5};
                group->addChild(sprite(name + ".inner", {3, 3}, {4, 4}));
                s->addChild(group);
                auto ring = SKShapeNode::circleOfRadius(6);
                ring->name = name + ".ring";
                s->addChild(ring);
            }
            layers[l]->addChild(s);
            nodes.push_back(s);
        }
    }
    addFarSprites(*scene);
    SKSceneIndex& index = scene->index();
    auto paint = [&](bool culls) {
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SKRenderOptions options;
        options.cullsNonVisibleNodes = culls;
        renderScene(*scene, painter, {600, 400}, options);
        return image;
    };
    // Compares the kept state, hit tests at three points near each sprite still in the scene, and
    // culled against unculled frames.
    auto expectSame = [&](const std::string& step) {
        expectSameAsFresh(*scene, step);
        for (const auto& n : nodes) {
            if (!n->scene()) continue;
            // The sprite's origin in root space, from which the probe points are taken.
            const CGPoint origin = n->transformToRoot().apply({0, 0});
            for (const CGPoint at :
                 {origin, CGPoint{origin.x + 7, origin.y + 7}, CGPoint{origin.x + 9, origin.y}})
                ASSERT_EQ(names(scene->nodes(at)), names(hitsByFullWalk(*scene, at))) << step;
        }
        EXPECT_EQ(paint(true), paint(false)) << step;
    };
    expectSame("built");
    const struct {
        std::string what;
        std::function<void()> change;
        bool wholeLayer; // only layers moved: no box is worked out again
    } steps[] = {
        {"scrolled",
         [&] {
             layers[0]->position = {-300, 0};
         },
         true},
        {"both scrolled",
         [&] {
             for (auto& l : layers)
                 l->position = {-1200, 20};
         },
         true},
        {"scrolled, and a node in it moved",
         [&] {
             layers[1]->position = {-100, 0};
             // nodes[30] is the seventh sprite of the second layer, one that carries a group and a
             // ring, sent to x 3000, far past the view.
             nodes[30]->position = {3000, 40};
         },
         false},
        {"turned", [&] { layers[0]->zRotation = 0.6; }, true},
        {"flipped", [&] { layers[1]->xScale = -1; }, true},
        {"squashed flat", [&] { layers[0]->setScale(0); }, true},
        {"scaled back", [&] { layers[0]->setScale(1.5); }, true},
        {"turned back", [&] { layers[0]->zRotation = 0; }, true},
        {"a group in it turned", [&] { nodes[3]->children().front()->zRotation = 1; }, false},
        {"hidden, scrolled and shown",
         [&] {
             layers[1]->isHidden = true;
             // Painted while hidden and again after the move, so the move happens while the layer
             // is in no frame.
             paint(true);
             layers[1]->position = {50, -30};
             paint(true);
             layers[1]->isHidden = false;
         },
         false},
        {"a node moved to the other layer", [&] { nodes[6]->moveToParent(layers[1]); }, false},
        {"taken out, scrolled and put back",
         [&] {
             // Scrolled while out of the scene, then added back as the scene's last child.
             layers[0]->removeFromParent();
             layers[0]->position = {-40, 10};
             scene->addChild(layers[0]);
         },
         false},
        {"scrolled after coming back",
         [&] {
             // Only a move of the returned layer, so it counts as a whole-layer step again.
             layers[0]->position = {-500, 10};
         },
         true},
    };
    for (const auto& step : steps) {
        step.change();
        index.update(*scene);
        // When only layers moved, the update must keep the nodes' boxes in their layer's space, so
        // mostlyMoved stays false although every node in the layer moved on screen.
        if (step.wholeLayer) {
            EXPECT_FALSE(index.mostlyMoved()) << step.what;
        }
        expectSame(step.what);
    }
}

namespace {

// Reads the frame at a point of a scene whose origin is the view's bottom left corner.
QRgb pixelAt(const QImage& frame, CGPoint scenePoint) {
    // Scene y grows upwards and image rows downwards, so y is flipped: in a 300 high frame, scene
    // y 100 reads row 199.
    return frame.pixel(static_cast<int>(scenePoint.x), frame.height() - 1 - static_cast<int>(scenePoint.y));
}

// Opaque colours in QRgb form, as QImage::pixel returns them.
constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00,
               kBlack = 0xFF000000;

// A red bar in a layer over a blue square behind it, a green square shape, and a shelf to move
// things onto, with sprites far away so that the grid (not a walk of every node) answers.
struct WriteFixture {
    std::shared_ptr<SKScene> scene = std::make_shared<SKScene>(CGSize{400, 300});
    SKNodePtr layer = SKNode::node();
    SKNodePtr shelf = SKNode::node();
    // 40 by 10 at (100,100) with the centred default anchor: x 80 to 120 and y 95 to 105.
    SKSpriteNodePtr target = sprite("target", {100, 100}, {40, 10});
    // Blue, 20 by 20 at (100,100) and z -1, behind target, so (100,100) shows red and hits target,
    // then other.
    SKSpriteNodePtr other = SKSpriteNode::withColor(SKColor::blueColor(), {20, 20});
    std::shared_ptr<SKShapeNode> shape = SKShapeNode::rectOf({20, 20});

    WriteFixture() {
        scene->anchorPoint = {0, 0};
        scene->backgroundColor = SKColor::blackColor();
        scene->addChild(layer);
        layer->addChild(target);
        other->name = "other";
        other->position = {100, 100};
        other->zPosition = -1;
        scene->addChild(other);
        shape->name = "shape";
        shape->position = {300, 100};
        shape->fillColor = SKColor::greenColor();
        // A clear stroke leaves only the 20 by 20 green fill, from x 290 to 310.
        shape->strokeColor = SKColor::clearColor();
        scene->addChild(shape);
        shelf->position = {0, 100};
        scene->addChild(shelf);
        addFarSprites(*scene);
        // Presented at the 400 by 300 size that every frame below is rendered at.
        scene->present(nullptr, {400, 300});
    }
};

} // namespace

TEST(SceneIndex, EveryKindOfWriteIsSeenByTheNextFrameAndHitTest) {
    struct Probe {
        CGPoint at;
        QRgb color;
        std::vector<std::string> hits; // frontmost first
    };
    // Checked before each change, so every case starts from a frame and a hit test that agree on
    // red and on target in front of other.
    const Probe unchanged{{100, 100}, kRed, {"target", "other"}};
    const struct {
        std::string what;
        std::function<void(WriteFixture&)> change;
        std::vector<Probe> probes;
    } cases[] = {
        {"position",
         [](WriteFixture& f) {
             f.target->position = {160, 60};
         },
         {{{160, 60}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"position, x alone",
         [](WriteFixture& f) {
             f.target->position = {160, f.target->position.y};
         },
         {{{160, 100}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"position, y alone",
         [](WriteFixture& f) {
             f.target->position = {f.target->position.x, 40};
         },
         {{{100, 40}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"position by a compound step",
         [](WriteFixture& f) {
             f.target->position = {f.target->position.x + 60, f.target->position.y};
         },
         {{{160, 100}, kRed, {"target"}}}},
        {"rotation",
         [](WriteFixture& f) { f.target->zRotation = M_PI / 2; },
         {{{100, 116}, kRed, {"target"}}, {{116, 100}, kBlack, {}}}},
        {"rotation by +=",
         [](WriteFixture& f) { f.target->zRotation += M_PI / 2; },
         {{{100, 116}, kRed, {"target"}}}},
        {"x scale", [](WriteFixture& f) { f.target->xScale = 3; }, {{{150, 100}, kRed, {"target"}}}},
        {"y scale", [](WriteFixture& f) { f.target->yScale = 4; }, {{{100, 118}, kRed, {"target"}}}},
        {"both scales", [](WriteFixture& f) { f.target->setScale(3); }, {{{100, 112}, kRed, {"target"}}}},
        {"z position",
         [](WriteFixture& f) { f.target->zPosition = -2; },
         {{{100, 100}, kBlue, {"other", "target"}}}},
        {"alpha (still hit, not drawn)",
         [](WriteFixture& f) { f.target->alpha = 0; },
         {{{100, 100}, kBlue, {"target", "other"}}}},
        {"hidden", [](WriteFixture& f) { f.target->isHidden = true; }, {{{100, 100}, kBlue, {"other"}}}},
        {"hidden and shown again",
         [](WriteFixture& f) {
             // Hidden, moved and shown within one change, so no frame or hit test sees it hidden.
             f.target->isHidden = true;
             f.target->position = {160, 100};
             f.target->isHidden = false;
         },
         {{{160, 100}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"ancestor moved",
         [](WriteFixture& f) {
             f.layer->position = {50, 0};
         },
         {{{150, 100}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"ancestor scaled",
         [](WriteFixture& f) { f.layer->setScale(2); },
         {{{200, 200}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"ancestor hidden",
         [](WriteFixture& f) { f.layer->isHidden = true; },
         {{{100, 100}, kBlue, {"other"}}}},
        {"ancestor faded",
         [](WriteFixture& f) { f.layer->alpha = 0; },
         {{{100, 100}, kBlue, {"target", "other"}}}},
        {"reparented",
         [](WriteFixture& f) {
             // shelf sits at (0,100), so target's (100,100) lands at (100,200).
             f.target->removeFromParent();
             f.shelf->addChild(f.target);
         },
         {{{100, 200}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"moved to a parent keeping its place, which then moves",
         [](WriteFixture& f) {
             // Kept at (100,100) in root space, target's position under shelf becomes (100,0);
             // shelf then moves to (0,150), taking it to (100,150).
             f.target->moveToParent(f.shelf);
             f.shelf->position = {0, 150};
         },
         {{{100, 150}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"removed", [](WriteFixture& f) { f.target->removeFromParent(); }, {{{100, 100}, kBlue, {"other"}}}},
        {"removed, moved and added back",
         [](WriteFixture& f) {
             f.target->removeFromParent();
             f.target->position = {200, 250};
             f.scene->addChild(f.target);
         },
         {{{200, 250}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"sprite size",
         [](WriteFixture& f) {
             // 80 by 40, centred, runs from 60 to 140 in x and 80 to 120 in y, so (135,115) is
             // red.
             f.target->size = {80, 40};
         },
         {{{135, 115}, kRed, {"target"}}}},
        {"sprite size, width alone",
         [](WriteFixture& f) {
             // 100 wide runs from 50 to 150, so (145,100) is red.
             f.target->size = {100, f.target->size.height};
         },
         {{{145, 100}, kRed, {"target"}}}},
        {"sprite anchor",
         [](WriteFixture& f) {
             // Anchored at its bottom left, target runs from 100 to 140 and 100 to 110; (95,95),
             // on its old box's edge, now shows only other.
             f.target->anchorPoint = {0, 0};
         },
         {{{135, 105}, kRed, {"target"}}, {{95, 95}, kBlue, {"other"}}}},
        {"sprite texture",
         [](WriteFixture& f) {
             QImage green(4, 4, QImage::Format_ARGB32_Premultiplied);
             green.fill(Qt::green);
             // The texture replaces the colour, so (100,100) turns green.
             f.target->texture = SKTexture::withImage(green);
         },
         {{{100, 100}, kGreen, {"target", "other"}}}},
        {"shape path",
         [](WriteFixture& f) {
             // The new rect, in the shape's space, runs from -50 to -30, which is root x 250 to
             // 270, so (260,100) is green and the old centre (300,100) is black.
             f.shape->path = CGPath::rect({-50, -10, 20, 20});
         },
         {{{260, 100}, kGreen, {"shape"}}, {{300, 100}, kBlack, {}}}},
        {"shape stroke",
         [](WriteFixture& f) {
             // A 10 wide stroke reaches 5 beyond the 20 by 20 box, to x 315, so (313,100) lies in
             // the yellow stroke.
             f.shape->strokeColor = SKColor{1, 1, 0, 1};
             f.shape->lineWidth = 10;
         },
         {{{313, 100}, kYellow, {"shape"}}}},
        {"moved by an action",
         [](WriteFixture& f) {
             // moveBy 60 over 0.5 s, ticked through 0.75, ends at (160,100).
             f.target->run(SKAction::moveBy(60, 0, 0.5));
             for (double t : {0.0, 0.25, 0.5, 0.75})
                 f.scene->tick(t);
         },
         {{{160, 100}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
        {"ancestor moved by an action",
         [](WriteFixture& f) {
             // moveTo with no x and y 80 takes layer to y 80, and target with it to y 180.
             f.layer->run(SKAction::moveTo(std::nullopt, 80, 0.5));
             for (double t : {0.0, 0.25, 0.5, 0.75})
                 f.scene->tick(t);
         },
         {{{100, 180}, kRed, {"target"}}, {{100, 100}, kBlue, {"other"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so no case sees another's changes.
        WriteFixture f;
        // A frame and a hit test before the change, so that what they keep is up to date.
        const QImage before = renderSceneToImage(*f.scene, {400, 300});
        ASSERT_EQ(pixelAt(before, unchanged.at), unchanged.color);
        ASSERT_EQ(names(f.scene->nodes(unchanged.at)), unchanged.hits);
        c.change(f);
        const QImage after = renderSceneToImage(*f.scene, {400, 300});
        for (const auto& probe : c.probes) {
            SCOPED_TRACE("at " + std::to_string(probe.at.x) + ", " + std::to_string(probe.at.y));
            EXPECT_EQ(pixelAt(after, probe.at), probe.color);
            EXPECT_EQ(names(f.scene->nodes(probe.at)), probe.hits);
            // The full walk must agree as well, so a wrong probe shows up as a failure of the case
            // itself.
            EXPECT_EQ(names(hitsByFullWalk(*f.scene, probe.at)), probe.hits) << "the case says what is there";
        }
    }
}

TEST(SceneIndex, ABodyMovingItsNodeIsSeenByTheNextFrameAndHitTest) {
    WriteFixture f;
    // other is removed, so only target lies under the points probed.
    f.other->removeFromParent();
    // A body the size of the sprite; with it, ticks move target.
    f.target->physicsBody = SKPhysicsBody::rectangleOf({40, 10});
    double t = 0;
    // Three ticks of 1/60 s, then a frame and a hit test, so the kept state is current before the
    // fall checked below.
    for (int frame = 0; frame < 3; ++frame, t += 1.0 / 60)
        f.scene->tick(t);
    renderSceneToImage(*f.scene, {400, 300});
    ASSERT_EQ(names(f.scene->nodes(f.target->position)), (std::vector<std::string>{"target"}));
    const CGPoint start = f.target->position;
    for (int frame = 0; frame < 15; ++frame, t += 1.0 / 60)
        f.scene->tick(t);
    const CGPoint now = f.target->position;
    // It must have fallen more than 12, more than its own height of 10, so its old and new boxes
    // do not overlap, and it must still be above y 10.
    ASSERT_LT(now.y, start.y - 12) << "it fell";
    ASSERT_GT(now.y, 10);
    const QImage frame = renderSceneToImage(*f.scene, {400, 300});
    EXPECT_EQ(pixelAt(frame, now), kRed);
    EXPECT_EQ(names(f.scene->nodes(now)), (std::vector<std::string>{"target"}));
    // The old place meets nothing, since the bar moved more than its own height.
    EXPECT_EQ(names(f.scene->nodes(start)), std::vector<std::string>{});
}

TEST(SceneIndex, RandomTreesGiveTheSameHitsAsTheFullWalk) {
    // Fixed seeds, so a failing tree can be built again.
    for (const unsigned seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto uniform = [&](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(random);
        };
        auto chance = [&](double p) { return uniform(0, 1) < p; };
        auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };

        auto scene = std::make_shared<SKScene>(CGSize{800, 600});
        std::vector<SKNodePtr> nodes;
        auto place = [&](SKNode& n, bool nested) {
            // Nodes under the scene spread over ±3000; those under another node stay within ±150
            // of it.
            const double spread = nested ? 150 : 3000;
            n.position = {uniform(-spread, spread), uniform(-spread, spread)};
            // pick(5) gives 0 to 4, so z is a whole number from -2 to 2.
            n.zPosition = static_cast<double>(pick(5)) - 2;
            n.zRotation = chance(0.3) ? uniform(-3, 3) : 0;
            // Half of the entries are 1; -1 flips.
            const double scales[] = {1, 1, 1, -1, 0.5, 2.5};
            n.xScale = scales[pick(6)];
            n.yScale = scales[pick(6)];
            n.isHidden = chance(0.08);
        };
        auto make = [&](size_t i) -> SKNodePtr {
            const double kind = uniform(0, 1);
            SKNodePtr n;
            // About 55% sprites, 25% shapes, 5% labels and 15% plain nodes; sprite sizes from 0 to
            // 120 can come out nearly flat.
            if (kind < 0.55) {
                auto s = SKSpriteNode::withColor(SKColor::redColor(), {uniform(0, 120), uniform(0, 120)});
                if (chance(0.3)) s->anchorPoint = {uniform(0, 1), uniform(0, 1)};
                n = s;
            } else if (kind < 0.8) {
                auto s = chance(0.5) ? SKShapeNode::circleOfRadius(uniform(1, 60))
                                     : SKShapeNode::withRect({uniform(-50, 0), uniform(-50, 0),
                                                              uniform(0, 80), uniform(0, 80)});
                s->lineWidth = uniform(0, 6);
                n = s;
            } else if (kind < 0.85) {
                n = SKLabelNode::withText("label " + std::to_string(i));
            } else {
                n = SKNode::node();
            }
            n->name = "n" + std::to_string(i);
            return n;
        };
        auto addSomewhere = [&](const SKNodePtr& n) {
            // Under the scene or under a node in it.
            std::vector<SKNodePtr> inScene;
            // Candidates are nodes in the scene, other than n, for which inParentHierarchy(n) is
            // false, keeping n out of its own subtree.
            for (const auto& m : nodes)
                if (m != n && m->scene() && !m->inParentHierarchy(n.get())) inScene.push_back(m);
            SKNodePtr parent =
                inScene.empty() || chance(0.4) ? SKNodePtr(scene) : inScene[pick(inScene.size())];
            place(*n, parent != scene);
            parent->addChild(n);
        };
        for (size_t i = 0; i < 160; ++i) {
            nodes.push_back(make(i));
            addSomewhere(nodes.back());
        }

        // 80 points per check; three in four are taken within 40 of a random node's origin when
        // that node is in the scene.
        auto check = [&](const std::string& round) {
            for (int i = 0; i < 80; ++i) {
                CGPoint at{uniform(-3500, 3500), uniform(-3500, 3500)};
                // Most points near a node, where the hits are.
                const SKNodePtr& near = nodes[pick(nodes.size())];
                if (near->scene() && i % 4 != 0) {
                    const CGPoint origin = near->transformToRoot().apply({0, 0});
                    at = {origin.x + uniform(-40, 40), origin.y + uniform(-40, 40)};
                }
                const auto expected = names(hitsByFullWalk(*scene, at));
                ASSERT_EQ(names(scene->nodes(at)), expected) << round << " at " << at.x << ", " << at.y;
            }
        };
        check("built");
        for (int round = 0; round < 5; ++round) {
            for (int step = 0; step < 25; ++step) {
                const SKNodePtr n = nodes[pick(nodes.size())];
                // Eight kinds of change, each to a random node: move in x, turn, flip and stretch,
                // a new z, hide or show, remove (added again 70% of the time), resize, or add back
                // if out of the scene.
                switch (pick(8)) {
                case 0:
                    n->position = {n->position.x + uniform(-300, 300), n->position.y};
                    break;
                case 1:
                    n->zRotation += uniform(-1, 1);
                    break;
                case 2:
                    // The flip and the stretch together, so the node's box changes size and side.
                    n->xScale = -n->xScale;
                    n->yScale *= 1.5;
                    break;
                case 3:
                    n->zPosition = static_cast<double>(pick(5)) - 2;
                    break;
                case 4:
                    n->isHidden = !n->isHidden;
                    break;
                case 5:
                    n->removeFromParent();
                    if (chance(0.7)) addSomewhere(n);
                    break;
                case 6:
                    // Only sprites and shapes are resized; other kinds are left as they are.
                    if (auto* s = dynamic_cast<SKSpriteNode*>(n.get()))
                        s->size = {s->size.width * 2, s->size.height / 2 + 3};
                    else if (auto* shape = dynamic_cast<SKShapeNode*>(n.get()))
                        shape->path = CGPath::rect({0, 0, uniform(1, 90), uniform(1, 90)});
                    break;
                default:
                    if (!n->scene()) addSomewhere(n);
                    break;
                }
            }
            // Now and then a frame between the changes, as an editor paints while things move.
            if (round % 2 == 0) renderSceneToImage(*scene, {200, 150});
            check("round " + std::to_string(round));
        }
    }
}

// The draw order kept through changes (each subtree added, removed, hidden, shown, given another z or
// filter, or moved, put back in place alone) is the order a full relist of the tree gives, and changes
// that touch a few nodes are patched in rather than listed afresh.
TEST(SceneIndex, PatchedDrawOrderMatchesAFullRelist) {
    for (const unsigned seed : {3u, 11u, 29u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
        auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
        // Few z values, so that many nodes tie and tree order decides.
        auto someZ = [&] {
            // -0.0 compares equal to 0, so it ties with them as well.
            const double zs[] = {0, 0, 0, 1, -1, 2.5, -0.0};
            return zs[pick(7)];
        };

        auto scene = std::make_shared<SKScene>(CGSize{800, 600});
        addFarSprites(*scene);
        std::vector<SKNodePtr> nodes;
        auto make = [&](size_t i) -> SKNodePtr {
            SKNodePtr n;
            // Two in six nodes are sprites (pick gives 4 or 5); the rest are shapes, labels,
            // effect nodes or plain nodes.
            switch (pick(6)) {
            case 0:
                n = SKShapeNode::circleOfRadius(5);
                break;
            case 1:
                n = SKLabelNode::withText("label");
                break;
            case 2:
                n = std::make_shared<SKEffectNode>();
                break;
            case 3:
                n = SKNode::node();
                break;
            default:
                n = SKSpriteNode::withColor(SKColor::redColor(), {8, 8});
                break;
            }
            n->name = "n" + std::to_string(i);
            n->position = {static_cast<double>(pick(400)), static_cast<double>(pick(300))};
            n->zPosition = someZ();
            return n;
        };
        auto inScene = [&](const SKNodePtr& outside) {
            // The scene itself is always a candidate parent.
            std::vector<SKNodePtr> found{scene};
            for (const auto& n : nodes)
                if (n->scene() && !n->inParentHierarchy(outside.get())) found.push_back(n);
            return found;
        };
        // Added at any place among the parent's children.
        auto addSomewhere = [&](const SKNodePtr& n) {
            const auto parents = inScene(n);
            const SKNodePtr& parent = parents[pick(parents.size())];
            // The index runs from 0 to the number of children, so the node may go first, last or
            // between any two.
            parent->insertChild(n, pick(parent->children().size() + 1));
        };
        for (size_t i = 0; i < 120; ++i) {
            nodes.push_back(make(i));
            addSomewhere(nodes.back());
        }

        SKSceneIndex& index = scene->index();
        size_t patched = 0, updates = 0;
        for (int step = 0; step < 300; ++step) {
            // Mostly one change between updates, now and then several.
            const int changes = chance(0.2) ? 1 + static_cast<int>(pick(5)) : 1;
            std::string what;
            for (int c = 0; c < changes; ++c) {
                const SKNodePtr n = nodes[pick(nodes.size())];
                switch (pick(9)) {
                case 0:
                    what += " z";
                    n->zPosition = someZ();
                    break;
                case 1:
                    what += " hidden";
                    n->isHidden = !n->isHidden;
                    break;
                case 2:
                    what += " removed";
                    n->removeFromParent();
                    break;
                case 3:
                    what += " added";
                    // Added only if it has no parent.
                    if (!n->parent()) addSomewhere(n);
                    break;
                case 4: {
                    what += " reparented";
                    const auto parents = inScene(n);
                    // Only a node in the scene moves, and inScene(n) leaves out n's own subtree as
                    // a new parent.
                    if (n->scene()) n->moveToParent(parents[pick(parents.size())]);
                    break;
                }
                case 5:
                    what += " filter";
                    if (auto* effect = dynamic_cast<SKEffectNode*>(n.get()))
                        effect->filter = effect->filter ? std::nullopt : CIFilter::named("CIGaussianBlur");
                    break;
                case 6:
                    what += " new node";
                    nodes.push_back(make(nodes.size()));
                    addSomewhere(nodes.back());
                    break;
                case 7:
                    if (chance(0.1)) {
                        what += " all children removed";
                        n->removeAllChildren();
                    }
                    break;
                default:
                    what += " moved";
                    n->position = {n->position.x + 5, n->position.y};
                    break;
                }
            }
            index.update(*scene);
            ++updates;
            // An update that relisted fewer nodes than it keeps counts as patched.
            if (index.relistedLastUpdate() < index.nodes().size()) ++patched;
            const auto fresh = drawOrder(*scene);
            std::vector<SKNode*> expected;
            for (const auto& e : fresh)
                expected.push_back(e.node);
            const std::vector<SKNode*> kept(index.nodes().begin(), index.nodes().end());
            // Names first, for a readable failure; then the pointers, which tell apart nodes whose
            // names match.
            ASSERT_EQ(names(kept), names(expected)) << "step " << step << ":" << what;
            ASSERT_EQ(kept, expected) << "step " << step << ":" << what;
            // Every 25 steps, a full comparison of transforms, alphas and boxes as well.
            if (step % 25 == 0) expectSameAsFresh(*scene, "step " + std::to_string(step) + ":" + what);
        }
        // More than three quarters of the updates must be patches: with 300 updates, more than
        // 225.
        EXPECT_GT(patched, updates * 3 / 4) << "most changes are patched in";
    }
}

// A node with many children, of which only one has changed nodes below it, has only that child gone
// through: each change below one child, alone or followed by another under a sibling, by the child's
// leaving, hiding or moving elsewhere, or by the children changing, is still seen by the next update.
TEST(SceneIndex, AChangeBelowOneOfManyChildrenIsSeenWhateverFollowsIt) {
    struct Fixture {
        std::shared_ptr<SKScene> scene = std::make_shared<SKScene>(CGSize{800, 600});
        SKNodePtr layer = SKNode::node(), other = SKNode::node();
        std::vector<SKNodePtr> children;
        // The sprite inside child i, its only child as built.
        SKNode& inner(size_t i) const { return *children[i]->children().front(); }
    };
    auto build = [] {
        Fixture f;
        f.scene->addChild(f.layer);
        f.scene->addChild(f.other);
        f.other->position = {300, -200};
        // 40 children, 30 apart in x, each with one 6 by 6 sprite inside.
        for (int i = 0; i < 40; ++i) {
            auto child = sprite("c" + std::to_string(i), {i * 30.0, i % 5 * 20.0}, {12, 12}, i % 3);
            child->addChild(sprite("in" + std::to_string(i), {4, 4}, {6, 6}));
            f.layer->addChild(child);
            f.children.push_back(child);
        }
        return f;
    };
    using Step = std::function<void(Fixture&)>;
    // Each call moves inner sprite i 7 further right and to y -3: the first call takes it from
    // (4,4) to (11,-3).
    const auto moveInner = [](size_t i) {
        return Step([i](Fixture& f) { f.inner(i).position = {f.inner(i).position.x + 7, -3}; });
    };
    // An update with nothing changed, for the case that puts empty updates between changes.
    const Step update = [](Fixture& f) { f.scene->index().update(*f.scene); };
    const struct {
        const char* name;
        std::vector<Step> steps; // the state is checked after each
    } cases[] = {
        {"one child, then the same child again", {moveInner(3), moveInner(3), moveInner(3)}},
        {"one child, then another", {moveInner(3), moveInner(30)}},
        {"two children before an update", {[&](Fixture& f) {
             moveInner(3)(f);
             moveInner(30)(f);
         }}},
        {"a grandchild and its parent's sibling itself", {[&](Fixture& f) {
             moveInner(5)(f);
             f.children[6]->zRotation = 0.5;
         }}},
        {"the changed child leaves, a sibling changes", {[&](Fixture& f) {
             moveInner(8)(f);
             f.children[8]->removeFromParent();
             moveInner(9)(f);
         }}},
        {"the changed child leaves alone and goes", {[&](Fixture& f) {
             moveInner(8)(f);
             f.children[8]->removeFromParent();
             // Drops the fixture's hold on child 8; the hit test loop below skips the null entry.
             f.children[8] = nullptr;
         }}},
        {"the changed child moves to another layer",
         {[&](Fixture& f) {
              moveInner(10)(f);
              f.children[10]->moveToParent(f.other);
              moveInner(11)(f);
          },
          moveInner(10)}},
        {"a child comes before the changed one", {[&](Fixture& f) {
             moveInner(12)(f);
             f.layer->insertChild(sprite("new", {-40, 0}), 0);
         }}},
        {"the changed child is hidden, changed again and shown",
         {[&](Fixture& f) {
              moveInner(14)(f);
              f.children[14]->isHidden = true;
          },
          moveInner(14), [](Fixture& f) { f.children[14]->isHidden = false; }}},
        {"the changed child's own children all go", {[&](Fixture& f) {
             moveInner(15)(f);
             f.children[15]->removeAllChildren();
             moveInner(16)(f);
         }}},
        {"the layer's children all go after a change", {[&](Fixture& f) {
             moveInner(17)(f);
             f.layer->removeAllChildren();
         }}},
        {"the layer moves after a change below one child",
         {[&](Fixture& f) {
              moveInner(18)(f);
              f.layer->position = {-50, 25};
          },
          moveInner(19)}},
        {"updates with nothing changed between changes", {moveInner(20), update, update, moveInner(21)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = build();
        expectSameAsFresh(*f.scene, "built");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i](f);
            expectSameAsFresh(*f.scene, "step " + std::to_string(i));
            // Hit tests follow as well.
            for (const auto& child : f.children) {
                if (!child || !child->scene()) continue;
                // Probed at the inner sprite's origin, or at the child's own when it has no
                // children left.
                const CGPoint at = child->children().empty()
                                       ? child->transformToRoot().apply({0, 0})
                                       : child->children().front()->transformToRoot().apply({0, 0});
                ASSERT_EQ(names(f.scene->nodes(at)), names(hitsByFullWalk(*f.scene, at))) << child->name;
            }
        }
    }
}

// Labels and effect nodes are met by every query, through patches of the draw order that add, hide,
// show, reorder and remove them among other nodes, and no longer once they leave or are hidden.
TEST(SceneIndex, LabelsAndEffectNodesAreMetEverywhereThroughPatches) {
    auto scene = std::make_shared<SKScene>(CGSize{800, 600});
    addFarSprites(*scene);
    std::vector<SKNodePtr> always;
    for (int i = 0; i < 12; ++i) {
        // Labels and effect nodes alternate, at x 0 to 550 and z 0 to 2.
        SKNodePtr n =
            i % 2 == 0 ? SKNodePtr(SKLabelNode::withText("label")) : std::make_shared<SKEffectNode>();
        n->name = "always" + std::to_string(i);
        n->position = {i * 50.0, 0};
        n->zPosition = i % 3;
        always.push_back(n);
    }
    SKSceneIndex& index = scene->index();
    auto expectMet = [&](const std::string& step) {
        index.update(*scene);
        // Each update here must patch the kept order, not relist every node.
        ASSERT_LT(index.relistedLastUpdate(), index.nodes().size()) << step << ": patched, not relisted";
        std::vector<std::string> expected;
        for (const SKNode* n : index.nodes())
            if (n->name.rfind("always", 0) == 0) expected.push_back(n->name);
        std::vector<std::string> met;
        // A query at (-30000, 30000), far from all of them, must still meet every one in the
        // scene, in draw order.
        for (const auto& m : index.meeting({-30000, 30000, 1, 1}, {}))
            if (m.node->name.rfind("always", 0) == 0) met.push_back(m.node->name);
        EXPECT_EQ(met, expected) << step;
    };
    // An update before any is added, so the additions below are patched into an existing order.
    index.update(*scene);
    for (size_t i = 0; i < always.size(); ++i) {
        scene->addChild(always[i]);
        expectMet("added " + std::to_string(i));
    }
    always[3]->isHidden = true;
    expectMet("hidden");
    always[5]->zPosition = -4;
    always[0]->removeFromParent();
    expectMet("reordered and removed");
    always[3]->isHidden = false;
    // always[7] goes under always[1], so removing always[1] next takes it along.
    always[7]->moveToParent(always[1]);
    expectMet("shown and moved under another");
    always[1]->removeFromParent();
    // always[0] is already out of the scene; this drops the test's pointer to it.
    always[0] = nullptr;
    expectMet("removed with a child");
    // always[1] comes back with always[7] still under it.
    scene->addChild(always[1]);
    expectMet("put back");
}
