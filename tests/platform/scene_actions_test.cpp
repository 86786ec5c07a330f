// Action timing on a manual clock.
#include "platform/scene/actions.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A presented 100×100 scene whose only child is a 10×10 sprite; each test drives time by calling
// tick with absolute times.
struct Fixture {
    std::shared_ptr<SKScene> scene = std::make_shared<SKScene>(CGSize{100, 100});
    std::shared_ptr<SKSpriteNode> node = SKSpriteNode::withColor(SKColor::redColor(), {10, 10});
    Fixture() {
        scene->present(nullptr, {100, 100});
        scene->addChild(node);
    }
};

} // namespace

TEST(SceneActions, SequenceCarriesLeftoverTimeIntoTheNextAction) {
    Fixture f;
    f.node->run(SKAction::sequence({SKAction::moveBy(10, 0, 1.0), SKAction::moveBy(0, 10, 1.0)}));
    struct Row {
        double t, x, y;
    } table[] = {{0, 0, 0}, {0.6, 6, 0}, {1.2, 10, 2}, {1.5, 10, 5}, {2.1, 10, 10}};
    for (const auto& r : table) {
        f.scene->tick(r.t);
        EXPECT_NEAR(f.node->position.x, r.x, 1e-9) << r.t;
        EXPECT_NEAR(f.node->position.y, r.y, 1e-9) << r.t;
    }
    EXPECT_FALSE(f.node->hasActions());
}

TEST(SceneActions, ZeroDurationStepsCompleteInTheSameFrameInOrder) {
    Fixture f;
    std::vector<std::string> log;
    auto mark = [&](std::string s) { return SKAction::run([&log, s] { log.push_back(s); }); };
    // The first frame, at 10, runs a and b, passes the zero wait and the empty sequence, and runs
    // c. The one-second wait then holds d and the completion until 11.
    f.node->run(SKAction::sequence({mark("a"), mark("b"), SKAction::wait(0), SKAction::sequence({}),
                                    mark("c"), SKAction::wait(1), mark("d")}),
                [&] { log.push_back("done"); });
    f.scene->tick(10);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    f.scene->tick(10.99);
    EXPECT_EQ(log.size(), 3u);
    f.scene->tick(11);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d", "done"}));
}

TEST(SceneActions, RepeatForeverOfAZeroLengthBodyAdvancesOncePerFrame) {
    Fixture f;
    int zeroBody = 0, timedBody = 0;
    f.node->run(SKAction::repeatForever(SKAction::run([&] { ++zeroBody; })));
    f.node->run(SKAction::repeatForever(
        SKAction::sequence({SKAction::wait(0.5), SKAction::run([&] { ++timedBody; })})));
    f.scene->tick(0);
    EXPECT_EQ(zeroBody, 1);
    EXPECT_EQ(timedBody, 0);
    f.scene->tick(0); // no time passed: still one pass
    EXPECT_EQ(zeroBody, 2);
    f.scene->tick(2.0); // a long frame: the timed body catches up, the zero body runs once
    EXPECT_EQ(zeroBody, 3);
    // The 2 s frame holds four 0.5 s waits, and nothing is left over, so 2.25 adds none and 2.5
    // adds the fifth.
    EXPECT_EQ(timedBody, 4);
    f.scene->tick(2.25);
    EXPECT_EQ(timedBody, 4);
    f.scene->tick(2.5);
    EXPECT_EQ(timedBody, 5);
}

TEST(SceneActions, KeysReplaceRunningActionsPerNode) {
    Fixture f;
    auto other = SKSpriteNode::withColor(SKColor::redColor(), {1, 1});
    f.scene->addChild(other);
    auto first = SKAction::moveBy(100, 0, 1);
    f.node->run(first, "move");
    other->run(SKAction::moveBy(100, 0, 1), "move"); // same key on another node: independent
    f.scene->tick(0);
    f.scene->tick(0.5);
    EXPECT_NEAR(f.node->position.x, 50, 1e-9);
    EXPECT_EQ(f.node->action("move"), first);

    auto second = SKAction::moveBy(0, 100, 1);
    // Running under an existing key replaces the old action at once: action("move") already
    // returns the new one, and x stays at 50.
    f.node->run(second, "move");
    EXPECT_EQ(f.node->action("move"), second);
    // The new action starts on this frame and moves y by 50 by 1.5. The other node's move, under
    // the same key, ran to completion at 1.0 and reached x = 100.
    f.scene->tick(1.0); // the new action starts here
    f.scene->tick(1.5);
    EXPECT_NEAR(f.node->position.x, 50, 1e-9);
    EXPECT_NEAR(f.node->position.y, 50, 1e-9);
    EXPECT_NEAR(other->position.x, 100, 1e-9);

    f.node->removeAction("move");
    EXPECT_EQ(f.node->action("move"), nullptr);
    // With the action removed, y stays at 50.
    f.scene->tick(2.0);
    EXPECT_NEAR(f.node->position.y, 50, 1e-9);
    EXPECT_EQ(f.node->action("missing"), nullptr);
}

TEST(SceneActions, TargetsAreReadWhenTheActionStarts) {
    Fixture f;
    f.node->run(SKAction::sequence({SKAction::wait(1), SKAction::move({100, 0}, 1)}));
    f.scene->tick(0);
    f.scene->tick(0.5);
    // The move's start point is read when the move begins at 1.0, after the wait, so it runs from
    // x = 50. Half time then gives 75 and the end gives exactly 100.
    f.node->position = {50, 0};
    f.scene->tick(1.0); // the move starts from x = 50
    f.scene->tick(1.5);
    EXPECT_NEAR(f.node->position.x, 75, 1e-9);
    f.scene->tick(2.0);
    EXPECT_EQ(f.node->position.x, 100);
}

TEST(SceneActions, EasingKeepsEndpointsExact) {
    Fixture f;
    auto move = SKAction::moveToX(0.3, 0.7);
    // moveToX runs from 0 to 0.3 over 0.7 s; the fade runs from alpha 1 to 0.1.
    move->timingMode = SKActionTimingMode::easeInEaseOut;
    auto fade = SKAction::fadeAlpha(0.1, 0.7);
    fade->timingMode = SKActionTimingMode::easeIn;
    f.node->run(move);
    f.node->run(fade);
    f.scene->tick(0);
    f.scene->tick(0.35);
    EXPECT_NEAR(f.node->position.x, 0.15, 1e-12); // symmetric ease: half way at half time
    // The expectation takes easeIn to give 0.25 at half time, so alpha is 1 − 0.9 × 0.25.
    EXPECT_NEAR(f.node->alpha, 1 - 0.9 * 0.25, 1e-12);
    for (double t : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}) {
        EXPECT_GE(move->ease(t / 0.7), 0);
        EXPECT_LE(move->ease(t / 0.7), 1);
    }
    f.scene->tick(0.7);
    // At the end the exact target values are set, checked with EXPECT_EQ rather than a tolerance.
    EXPECT_EQ(f.node->position.x, 0.3);
    EXPECT_EQ(f.node->alpha, 0.1);
    EXPECT_EQ(move->ease(0), 0);
    EXPECT_EQ(move->ease(1), 1);
}

TEST(SceneActions, GroupRepeatAndReversed) {
    Fixture f;
    std::vector<double> doneAt;
    double now = 0;
    // A group lasts as long as its longest member, 2 s, so the block fires once, at 2.0. The node
    // then sits at (10, 10).
    f.node->run(SKAction::sequence({SKAction::group({SKAction::moveBy(10, 0, 1), SKAction::moveBy(0, 10, 2)}),
                                    SKAction::run([&] { doneAt.push_back(now); })}));
    // Steps of 0.5 and 0.25 are exact in binary floating point, so the loop hits each frame time
    // exactly.
    for (now = 0; now <= 2.5; now += 0.5)
        f.scene->tick(now);
    EXPECT_EQ(doneAt, (std::vector<double>{2.0}));
    EXPECT_EQ(f.node->position, (CGPoint{10, 10}));

    auto seq = SKAction::sequence({SKAction::moveBy(5, 0, 1), SKAction::rotate(1, 1)});
    // Each repeat is a 2 s sequence followed by its reverse, 4 s in all, and two repeats span 3 to
    // 11. The +5 move and the rotation are undone, leaving x at 10 and rotation at 0.
    f.node->run(SKAction::repeat(SKAction::sequence({seq, seq->reversed()}), 2));
    for (now = 3; now <= 12; now += 0.25)
        f.scene->tick(now);
    EXPECT_NEAR(f.node->position.x, 10, 1e-9);
    EXPECT_NEAR(f.node->zRotation, 0, 1e-9);
    EXPECT_FALSE(f.node->hasActions());
    // Three repeats of a 2 s sequence give 6 s.
    EXPECT_DOUBLE_EQ(SKAction::repeat(seq, 3)->duration, 6);
}

TEST(SceneActions, WaitWithRangeUsesTheInjectedRandomness) {
    Fixture f;
    SKAction::setRandomSource([] { return 0.0; }); // the shortest wait: 2 - 1/2
    int fired = 0;
    // wait(2, 1) lasts between 1.5 and 2.5 s depending on the random source. A source of 0 gives
    // 1.5, so the block fires at 1.5 and not at 1.49.
    f.node->run(SKAction::sequence({SKAction::wait(2, 1), SKAction::run([&] { ++fired; })}));
    f.scene->tick(0);
    f.scene->tick(1.49);
    EXPECT_EQ(fired, 0);
    f.scene->tick(1.5);
    EXPECT_EQ(fired, 1);
    SKAction::setRandomSource([] { return 0.999999; }); // about the longest: 2 + 1/2
    // This sequence starts on the frame at 2 and waits almost 2.5 s, so it fires at 4.5 and not at
    // 4.49.
    f.node->run(SKAction::sequence({SKAction::wait(2, 1), SKAction::run([&] { ++fired; })}));
    f.scene->tick(2);
    f.scene->tick(4.49);
    EXPECT_EQ(fired, 1);
    f.scene->tick(4.5);
    EXPECT_EQ(fired, 2);
    // Clears the injected source by setting an empty function.
    SKAction::setRandomSource({});
}

TEST(SceneActions, CustomActionGetsElapsedTimeEveryFrame) {
    Fixture f;
    std::vector<double> seen;
    // Started at 1.0, the block sees elapsed times of 0, 0.2 and 0.4, then exactly 0.5 at 1.6,
    // where the action ends. The frame at 1.8 calls nothing, making four calls in all.
    f.node->run(SKAction::customAction(0.5, [&](SKNode& n, CGFloat elapsed) {
        EXPECT_EQ(&n, f.node.get());
        seen.push_back(elapsed);
    }));
    for (double t : {1.0, 1.2, 1.4, 1.6, 1.8})
        f.scene->tick(t);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[0], 0, 1e-9);
    EXPECT_NEAR(seen[1], 0.2, 1e-9);
    EXPECT_NEAR(seen[2], 0.4, 1e-9);
    EXPECT_EQ(seen[3], 0.5);
}

TEST(SceneActions, AnimateTexturesRestoreAndEmptyList) {
    Fixture f;
    std::vector<SKTexturePtr> frames;
    for (int i = 0; i < 3; ++i) {
        QImage img(4 + i, 4, QImage::Format_ARGB32);
        img.fill(Qt::blue);
        frames.push_back(SKTexture::withImage(img));
    }
    auto original = SKTexture::withImage(QImage(2, 2, QImage::Format_ARGB32));
    f.node->texture = original;
    // Each frame shows for 0.25 s, and the sprite is resized to the texture on show (4×4, then
    // 6×4). After the last frame the original texture comes back.
    f.node->run(SKAction::animate(frames, 0.25, true, true));
    f.scene->tick(0);
    EXPECT_EQ(f.node->texture, frames[0]);
    EXPECT_EQ(f.node->size, (CGSize{4, 4}));
    // 0.3 s falls in the second quarter second, so frame 1 shows; 0.5 s starts frame 2.
    f.scene->tick(0.3);
    EXPECT_EQ(f.node->texture, frames[1]);
    f.scene->tick(0.5);
    EXPECT_EQ(f.node->texture, frames[2]);
    EXPECT_EQ(f.node->size, (CGSize{6, 4}));
    f.scene->tick(0.75);
    EXPECT_EQ(f.node->texture, original); // restored
    // The size returns to 10×10, the sprite's size before the animation, not the 2×2 of the
    // restored texture.
    EXPECT_EQ(f.node->size, (CGSize{10, 10}));

    // An empty list plays nothing and takes no time.
    int after = 0;
    // An animation of an empty list takes no time, so the block after it runs on the same first
    // frame.
    f.node->run(SKAction::sequence({SKAction::animate({}, 0.25), SKAction::run([&] { ++after; })}));
    f.scene->tick(1.0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(f.node->texture, original);
}

TEST(SceneActions, BlocksMayChangeTheTreeAndRemoveTheirNode) {
    Fixture f;
    auto added = SKNode::node();
    int addedRuns = 0;
    added->run(SKAction::repeatForever(SKAction::run([&] { ++addedRuns; })));
    // The sequence adds a node during the pass, removes its own node from the tree, and then
    // removes all of its own node's actions, all in one frame.
    f.node->run(
        SKAction::sequence({SKAction::run([&] { f.scene->addChild(added); }), SKAction::removeFromParent(),
                            SKAction::run([&] { f.node->removeAllActions(); })}));
    f.scene->tick(0);
    EXPECT_EQ(f.node->parent(), nullptr);
    EXPECT_EQ(added->parent(), f.scene.get());
    EXPECT_EQ(addedRuns, 0); // joined during the pass: starts next frame
    f.scene->tick(0.1);
    EXPECT_EQ(addedRuns, 1);
}

// A subtree taken out of the scene during the pass no longer tells the scene of its own changes: a
// node a block then takes out of it, listed for its turn, must neither run nor be read once freed.
TEST(SceneActions, NodesLeavingARemovedSubtreeDuringThePassDoNotRun) {
    Fixture f;
    auto group = SKNode::node();
    int innerRuns = 0;
    // Lives as long as the inner node's action (no weak reference to the node itself, which would keep
    // its memory).
    auto token = std::make_shared<int>();
    std::weak_ptr<int> innerAlive = token;
    {
        auto node = SKNode::node();
        // The token is captured by the action's block, so innerAlive expires exactly when that
        // action is freed.
        node->run(SKAction::repeatForever(SKAction::run([&innerRuns, token] { ++innerRuns; })));
        group->addChild(node);
    }
    token.reset();
    f.scene->addChild(group);
    // The group was added after f.node, so its child's turn is still ahead when this block takes
    // the group out and drops the child.
    f.node->run(SKAction::run([&] {
        group->removeFromParent();
        group->removeAllChildren(); // the group held the last reference to its child
    }));
    f.scene->tick(0);
    EXPECT_EQ(innerRuns, 0);
    EXPECT_TRUE(innerAlive.expired()); // let go once the pass ended
}

TEST(SceneActions, PausedNodesAndSpeed) {
    Fixture f;
    auto parent = SKNode::node();
    auto child = SKNode::node();
    f.scene->addChild(parent);
    parent->addChild(child);
    child->run(SKAction::moveBy(10, 0, 1));
    parent->speed = 2;
    f.scene->tick(0);
    f.scene->tick(0.25);
    // A speed of 2 doubles 10 per second: 0.25 s gives 5.
    EXPECT_NEAR(child->position.x, 5, 1e-9);
    parent->isPaused = true;
    f.scene->tick(0.4);
    EXPECT_NEAR(child->position.x, 5, 1e-9);
    parent->isPaused = false;
    f.scene->tick(0.5);
    // The paused frame's time is not made up: 0.1 s at speed 2 adds 2, giving 7.
    EXPECT_NEAR(child->position.x, 7, 1e-9);
}

TEST(SceneActions, ColorizeAndSpriteOnlyActionsOnOtherNodes) {
    Fixture f;
    f.node->run(SKAction::colorize(SKColor::blueColor(), 1.0, 1.0));
    f.scene->tick(0);
    f.scene->tick(0.5);
    // Halfway from red to blue, the red component is 0.5 and the blend factor 0.5.
    EXPECT_NEAR(f.node->color.red, 0.5, 1e-9);
    EXPECT_NEAR(f.node->colorBlendFactor, 0.5, 1e-9);
    f.scene->tick(1);
    EXPECT_EQ(f.node->color, SKColor::blueColor());
    EXPECT_EQ(f.node->colorBlendFactor, 1.0);

    auto plain = SKNode::node();
    f.scene->addChild(plain);
    // On a plain node the sprite-only actions change nothing, yet colorize still takes its 0.1 s
    // and the empty animate takes none. Started at 2, the fade runs from 2.1 to 2.2, leaving alpha
    // at 0.
    plain->run(SKAction::sequence({SKAction::colorize(SKColor::blueColor(), 1, 0.1), SKAction::animate({}, 1),
                                   SKAction::setTexture(nullptr), SKAction::fadeOut(0.1)}));
    f.scene->tick(2);
    f.scene->tick(2.2);
    EXPECT_EQ(plain->alpha, 0);
}
