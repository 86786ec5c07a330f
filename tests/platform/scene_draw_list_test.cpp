// The draw order kept between frames follows every change of the tree.
#include "platform/scene/effect.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A 10 by 10 red sprite; only its name, z and position matter to the draw order and transforms
// checked below.
SKNodePtr sprite(const std::string& name, double z, CGPoint at = {}) {
    auto s = SKSpriteNode::withColor(SKColor::redColor(), {10, 10});
    s->name = name;
    s->zPosition = z;
    s->position = at;
    return s;
}

// The kept list against a draw order worked out afresh: same nodes in the same order, same
// transforms and alphas.
void expectSameAsFresh(SKDrawList& list, const SKNode& root, const SKTransform& base,
                       const std::string& step) {
    // The list is brought up to date before it is compared, and it takes base here while drawOrder
    // below does not, so base is expected to be already folded into every kept transform.
    list.update(root, base);
    const auto fresh = drawOrder(root);
    ASSERT_EQ(list.size(), fresh.size()) << step;
    for (size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(step + " #" + std::to_string(i));
        EXPECT_EQ(list[i].node, fresh[i].node) << list[i].node->name << " vs " << fresh[i].node->name;
        // The fresh toRoot has no base in it, so base is combined with it here before it is
        // compared with the kept entry.
        const SKTransform t = base.concat(fresh[i].toRoot);
        EXPECT_DOUBLE_EQ(list[i].toRoot.tx, t.tx);
        EXPECT_DOUBLE_EQ(list[i].toRoot.ty, t.ty);
        EXPECT_DOUBLE_EQ(list[i].toRoot.a, t.a);
        EXPECT_DOUBLE_EQ(list[i].toRoot.b, t.b);
        EXPECT_DOUBLE_EQ(list[i].z, fresh[i].z);
        EXPECT_DOUBLE_EQ(list[i].alpha, fresh[i].alpha);
    }
}

} // namespace

TEST(SceneDrawList, KeptOrderFollowsZVisibilityAndTreeChanges) {
    auto scene = std::make_shared<SKScene>(CGSize{200, 200});
    auto a = sprite("a", 2), b = sprite("b", 0), c = sprite("c", 1);
    // c's children carry their own z, so the step that changes c's z checks that its whole subtree
    // moves with it in the kept order.
    auto c1 = sprite("c1", -2), c2 = sprite("c2", 0.5);
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(c);
    c->addChild(c1);
    c->addChild(c2);
    auto effect = std::make_shared<SKEffectNode>();
    effect->name = "effect";
    // The effect node's child has the highest z of all, so the filter steps check that it keeps
    // its place in the order.
    effect->addChild(sprite("inEffect", 5));
    scene->addChild(effect);
    // base is not the identity: it scales by 2, mirrors one axis and moves the origin to 100,100,
    // so a kept transform that leaves base out cannot equal the fresh one combined with it.
    const SKTransform base{2, 0, 0, -2, 100, 100};

    SKDrawList list;
    struct Step {
        std::string what;
        std::function<void()> change;
    };
    // Declared outside the steps so that the lambda that builds it can hold on to it.
    SKNodePtr replacement;
    // The steps run in order, and each starts from what the one before left: "shown again" undoes
    // "hidden leaf", and "parent shown" undoes "hidden parent".
    const Step steps[] = {
        {"first", [] {}},
        {"moved, turned, faded",
         [&] {
             b->position = {30, -20};
             c->zRotation = 0.5;
             c->setScale(1.5);
             c2->alpha = 0.25;
         }},
        {"z of a leaf", [&] { b->zPosition = 3; }},
        {"z of a parent moves its children", [&] { c->zPosition = -1; }},
        {"hidden leaf", [&] { c1->isHidden = true; }},
        {"shown again", [&] { c1->isHidden = false; }},
        {"hidden parent", [&] { c->isHidden = true; }},
        {"parent shown", [&] { c->isHidden = false; }},
        {"child order",
         [&] {
             a->removeFromParent();
             scene->insertChild(a, 1);
         }},
        {"replaced by a node of the same z",
         [&] {
             // The replacement takes b's z and b's index, so the order around it stays the same
             // and only the node in that slot differs.
             replacement = sprite("replacement", b->zPosition);
             const auto index =
                 static_cast<size_t>(std::find(scene->children().begin(), scene->children().end(), b) -
                                     scene->children().begin());
             b->removeFromParent();
             scene->insertChild(replacement, index);
         }},
        {"effect filters its subtree", [&] { effect->filter = CIFilter::named("CIGaussianBlur"); }},
        {"effect draws its children again", [&] { effect->shouldEnableEffects = false; }},
        {"nodes added and removed",
         [&] {
             c2->removeFromParent();
             scene->addChild(sprite("late", -5));
             a->addChild(sprite("under a", 0));
         }},
        {"everything removed", [&] { scene->removeAllChildren(); }},
        {"one back", [&] { scene->addChild(a); }},
    };
    for (const auto& step : steps) {
        step.change();
        expectSameAsFresh(list, *scene, base, step.what);
        // The second check follows an update with nothing changed, which must leave the kept list
        // as it is.
        expectSameAsFresh(list, *scene, base, step.what + ", unchanged");
    }
}

TEST(SceneDrawList, PaintingKeepsTheOrderAcrossFramesAndAfterZChanges) {
    auto scene = std::make_shared<SKScene>(CGSize{40, 20});
    scene->backgroundColor = SKColor{0, 0, 0, 1};
    auto left = SKSpriteNode::withColor(SKColor::redColor(), {30, 20});
    left->position = {-5, 0};
    auto right = SKSpriteNode::withColor(SKColor::blueColor(), {30, 20});
    right->position = {5, 0};
    scene->addChild(left);
    scene->addChild(right);
    // Both sprites are 30 wide and 10 apart, so both cover the middle pixel (20,10) of the 40 by
    // 20 image, and its colour tells which one is in front.
    auto middle = [&] { return renderSceneToImage(*scene, {40, 20}).pixel(20, 10); };
    EXPECT_EQ(middle(), qRgb(0, 0, 255)) << "tree order: the later sprite in front";
    // Asked a second time, the order kept from the first frame must give the same answer.
    EXPECT_EQ(middle(), qRgb(0, 0, 255));
    left->zPosition = 1;
    // z 1 puts left in front of right (z 0), against their tree order.
    EXPECT_EQ(middle(), qRgb(255, 0, 0));
    // z back to 0 would put right in front again, but right is hidden, so left shows as the only
    // sprite there.
    left->zPosition = 0;
    right->isHidden = true;
    EXPECT_EQ(middle(), qRgb(255, 0, 0));
}
