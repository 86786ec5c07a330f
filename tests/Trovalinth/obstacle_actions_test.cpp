// The action builders: explosion, frame animations, blink and the two swings, on a manual clock.

#include "Trovalinth/Extensions/actionbuilders.h"
#include "obstacle_support.h"
#include "platform/scene/physics.h"
#include "platform/scene/shape.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace trovalinth;
using namespace obstacletest;
using platform::CGPoint;
using platform::CGSize;
using platform::SKAction;

namespace {

// Fixture for the explosion tests: five textures cached under "blast", and the rock placed on a
// layer below the scene, because the explosion node is looked up on that layer as "blast_end".
struct Exploding {
    ManualScene s;
    std::shared_ptr<platform::SKNode> layer = platform::SKNode::node();
    std::shared_ptr<SKSpriteNode2dBase> rock;
    AppSharedSceneBase::TextureList frames;
    Exploding() {
        // Widths 10 to 14 give each frame its own size.
        for (int k = 0; k < 5; ++k)
            frames.push_back(textureOfSize(10 + k, 10));
        s.scene->cachedNodes->emplace("blast", frames);
        s.scene->addChild(layer);
        rock = makeNode(s.scene, "rock", {5, 5});
        layer->addChild(rock);
    }
    std::shared_ptr<SKSpriteNode2dBase> explosion() const {
        return std::dynamic_pointer_cast<SKSpriteNode2dBase>(layer->childNode("blast_end"));
    }
};

} // namespace

TEST(ObstacleActions, ExplosionRepeatableWithFade) {
    Exploding e;
    CollisionDetection masks;
    masks.category = "objectCausesDeath";
    masks.collision = "humanPlayer,floor";
    // One second long at z position 6, with both flags set: the rock is hidden while the blast
    // plays, then shown again, and the blast node is removed once the second has passed.
    e.rock->run(animateExplosion("blast", {30, 30}, {70, 80}, masks, 1.0, 6, true, true, e.rock, e.s.scene));
    // Advancing to time 0 is enough for the explosion node to exist with all its settings.
    e.s.runUntil(0);
    auto boom = e.explosion();
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->position, (CGPoint{70, 80}));
    EXPECT_EQ(boom->size, (CGSize{30, 30}));
    EXPECT_EQ(boom->zPosition, 6);
    EXPECT_EQ(boom->anchorPoint, (CGPoint{0.5, 0.5}));
    EXPECT_TRUE(boom->isUserInteractionEnabled);
    EXPECT_EQ(boom->gameScene, e.s.scene);
    ASSERT_NE(boom->physicsBody, nullptr);
    // The category and collision names set on masks above are expected to turn into these masks.
    EXPECT_EQ(boom->physicsBody->categoryBitMask, 0x100u);
    EXPECT_EQ(boom->physicsBody->collisionBitMask, 0x21u);
    EXPECT_EQ(boom->physicsBody->contactTestBitMask, 0u) << "absent contact text";
    EXPECT_FALSE(boom->physicsBody->isDynamic);
    // Five frames over one second: 0.2 s each.
    e.s.runUntil(0.1);
    EXPECT_EQ(boom->texture, e.frames[0]);
    EXPECT_EQ(e.rock->alpha, 0);
    // 0.5 s / 0.2 s = 2.5, so the third frame (index 2) shows; at 0.9 s the figure is 4.5, the
    // last frame.
    e.s.runUntil(0.5);
    EXPECT_EQ(boom->texture, e.frames[2]);
    e.s.runUntil(0.9);
    EXPECT_EQ(boom->texture, e.frames[4]);
    EXPECT_EQ(e.rock->alpha, 0);
    e.s.runUntil(1.1);
    EXPECT_EQ(e.rock->alpha, 1);
    // The blast node has been taken off the layer.
    EXPECT_EQ(e.explosion(), nullptr);
}

TEST(ObstacleActions, ExplosionWithoutFlagsLeavesTheObjectVisible) {
    Exploding e;
    e.rock->run(animateExplosion("blast", {30, 30}, {0, 0}, CollisionDetection{}, 1.0, 1, false, false,
                                 e.rock, e.s.scene));
    // With neither flag set, the rock stays visible and has no running actions, while the blast
    // node is still on the layer at 0.3 s.
    e.s.runUntil(0.3);
    EXPECT_EQ(e.rock->alpha, 1);
    EXPECT_FALSE(e.rock->hasActions());
    EXPECT_NE(e.explosion(), nullptr);

    // Fade only: stays invisible.
    e.rock->run(animateExplosion("blast", {30, 30}, {0, 0}, CollisionDetection{}, 1.0, 1, true, false, e.rock,
                                 e.s.scene));
    // Long after the one-second blast, a rock given the fade flag alone is not shown again.
    e.s.runUntil(2.0);
    EXPECT_EQ(e.rock->alpha, 0);
}

TEST(ObstacleActions, FrameAnimationsFromAtlasAndTextures) {
    ManualScene s;
    AppSharedSceneBase::TextureList frames;
    for (int k = 0; k < 6; ++k)
        frames.push_back(textureOfSize(10 + k, 10));
    s.scene->cachedNodes->emplace("walk", frames);
    auto node = makeNode(s.scene, "walker", {0, 0});
    s.scene->addChild(node);
    node->run(
        animateAtlasFrames("walk", *s.scene, FrameIndexRange{2, 4}, animationFrequency::once, true, 0.5, 0));
    s.runUntil(0.1);
    EXPECT_EQ(node->xScale, -1);
    EXPECT_EQ(node->texture, frames[2]);
    s.runUntil(0.6);
    EXPECT_EQ(node->texture, frames[3]);
    s.runUntil(1.1);
    EXPECT_FALSE(node->hasActions()) << "once, with no delay";

    // Started at 1.1 s: at 0.1 s a frame the six frames end at 1.7 s, and the 1 s delay lasts to
    // 2.7 s. So 1.75 s and 2.6 s show the last frame, and 2.75 s shows the first frame of the next
    // pass.
    node->run(animateTextureFrames(frames, std::nullopt, animationFrequency::foreverAutomatically, false, 0.1,
                                   1.0));
    s.runUntil(1.75);
    EXPECT_EQ(node->texture, frames[5]);
    s.runUntil(2.6);
    EXPECT_EQ(node->texture, frames[5]) << "waiting the delay";
    s.runUntil(2.75);
    EXPECT_EQ(node->texture, frames[0]);
    EXPECT_TRUE(node->hasActions());
}

TEST(ObstacleActions, BlinkFadesAndRecoloursInTurn) {
    ManualScene s;
    auto shape = std::make_shared<platform::SKShapeNode>();
    s.scene->addChild(shape);
    const platform::SKColor red = platform::SKColor::redColor(), blue = platform::SKColor::blueColor();
    // Three blinks over 1.5 s take 0.5 s each; the fill is red, blue, red in turn (checked at 0.3,
    // 0.8 and 1.3 s), and the alpha ends at the last argument, 0.8.
    shape->run(animateBlink(3, true, red, blue, 1.5, 0.8));
    s.runUntil(0.25);
    EXPECT_NEAR(shape->alpha, 0.1, 1e-9);
    s.runUntil(0.3);
    EXPECT_EQ(shape->fillColor, red);
    s.runUntil(0.8);
    EXPECT_EQ(shape->fillColor, blue);
    s.runUntil(1.3);
    EXPECT_EQ(shape->fillColor, red);
    s.runUntil(2.0);
    EXPECT_NEAR(shape->alpha, 0.8, 1e-9);
    EXPECT_FALSE(shape->hasActions());

    auto plain = platform::SKNode::node();
    s.scene->addChild(plain);
    // A plain node with recolouring off still blinks its alpha: two blinks over 1 s starting at
    // 2.0 s put 2.25 s a quarter of the way into the first one.
    plain->run(animateBlink(2, false, red, blue, 1.0, 1.0));
    s.runUntil(2.25);
    EXPECT_NEAR(plain->alpha, 0.1, 1e-9);

    // A count of zero or less blinks nothing and takes no time.
    for (int64_t count : {0, -3}) {
        auto none = platform::SKNode::node();
        s.scene->addChild(none);
        const auto blink = animateBlink(count, true, red, blue, 1.0, 0.5);
        EXPECT_EQ(blink->duration, 0.0);
        none->run(blink);
        s.runUntil(s.now() + ManualScene::step);
        // The alpha stays at 1 and does not take the final alpha of 0.5 passed in.
        EXPECT_EQ(none->alpha, 1.0);
        EXPECT_FALSE(none->hasActions());
    }
}

TEST(ObstacleActions, PendulumAndEasedSwing) {
    ManualScene s;
    auto node = platform::SKNode::node();
    s.scene->addChild(node);
    // The node reaches ±π/12 (15°, half of 30°) every 2 s: the positive end at 1 s, the negative
    // end at 3 s and the positive end again at 5 s.
    node->run(animatePendulum(30, 2));
    s.runUntil(1.0);
    EXPECT_NEAR(node->zRotation, std::numbers::pi / 12, 1e-9);
    s.runUntil(3.0);
    EXPECT_NEAR(node->zRotation, -std::numbers::pi / 12, 1e-9);
    s.runUntil(5.0);
    EXPECT_NEAR(node->zRotation, std::numbers::pi / 12, 1e-9);

    auto swing = platform::SKNode::node();
    s.scene->addChild(swing);
    // This starting rotation of 1 radian is not kept: a second after the swing starts at 5 s the
    // node reads π/6 (half of 60°), and a second later it reads 0.
    swing->zRotation = 1;
    swing->run(animateEasedSwing(60, 2));
    s.runUntil(6.0);
    EXPECT_NEAR(swing->zRotation, std::numbers::pi / 6, 1e-9);
    s.runUntil(7.0);
    EXPECT_NEAR(swing->zRotation, 0, 1e-9);
}
