// The obstacle node's texture-frame animation (plain and with a body per frame), the re-arm after a
// drop, and the cycle-end effects, on a manual clock.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "obstacle_support.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"

#include <gtest/gtest.h>

#include <limits>

using namespace trovalinth;
using namespace obstacletest;
using platform::CGPoint;
using platform::CGSize;

namespace {

// A node whose record animates the frames of atlas "anim" (n textures, frame k is (10 + k) wide).
struct Animated {
    // Scene run on the test's own clock: runUntil and tick advance it, and each test asks for
    // rising times.
    ManualScene s;
    std::shared_ptr<SKSpriteNode2dBase> node;
    // The cached frames, kept so frameAt can tell which one the node shows by comparing texture
    // pointers.
    AppSharedSceneBase::TextureList frames;

    // Caches the n frames under "anim" before the node is built, then gives the node a record with
    // a single device and the given animation. An absent distance is passed to defaultDevice as it
    // is, and the first test shows it counts as not moving, like a zero distance.
    explicit Animated(int n, const AnimationProperty& animation,
                      std::optional<std::string> distance = std::nullopt) {
        // Widths 10, 11, 12 and so on make every frame a texture of its own, with its own size;
        // frame 3 is 13 x 40, the size the edge check relies on.
        for (int k = 0; k < n; ++k)
            frames.push_back(textureOfSize(10 + k, 40));
        s.scene->cachedNodes->emplace("anim", frames);
        node = makeNode(s.scene, "anim_node", {0, 0}, {40, 40});
        Obstacle o;
        o.image = "anim";
        o.devices = std::vector<DeviceProperties>{defaultDevice(distance)};
        o.animation = animation;
        node->obstacleProperties = o;
        s.scene->addChild(node);
    }
    // The index of the frame shown at time t (-1 for another texture).
    int frameAt(double t) {
        // Moves the clock to t first, so the texture read is the one shown at that moment.
        s.runUntil(t);
        // shared_ptr == compares pointers, so only the cached texture objects match; any other
        // texture, such as the one shown before the first frame, gives -1.
        for (size_t k = 0; k < frames.size(); ++k)
            if (node->texture == frames[k]) return static_cast<int>(k);
        return -1;
    }
};

// Builds a record with only the per-frame waits: move applies while the node's distance moves it,
// idle otherwise.
AnimationProperty frameAnimation(std::optional<double> move, std::optional<double> idle) {
    AnimationProperty a;
    WaitPerAnimationFrame w;
    w.move = move;
    w.idle = idle;
    a.waitPerAnimationFrame = w;
    return a;
}

// The extent of a body's shapes (polygons and edges) in the node's space.
platform::CGRect extent(const platform::SKPhysicsBody& body) {
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& shape : body.shapes()) {
        std::vector<CGPoint> points = shape.points;
        // A circle has no point list, so the two corners of its bounding square are used instead.
        if (shape.kind == platform::SKPhysicsShape::Kind::circle)
            points = {{shape.center.x - shape.radius, shape.center.y - shape.radius},
                      {shape.center.x + shape.radius, shape.center.y + shape.radius}};
        for (const auto& p : points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

} // namespace

TEST(ObstacleFrames, PlainFormTimePerFrameByMovingFlag) {
    {
        // Moving (distance y 40): waitPerAnimationFrame.move per frame.
        Animated a(3, frameAnimation(0.2, 0.5), "{0,40}");
        a.node->animateOnce();
        EXPECT_EQ(a.frameAt(0.1), 0);
        EXPECT_EQ(a.frameAt(0.3), 1);
        EXPECT_EQ(a.frameAt(0.5), 2);
        EXPECT_EQ(a.frameAt(0.65), 0) << "loops endlessly";
    }
    // A zero distance and an absent one both count as not moving, so idle 0.5 applies: 0.3 gives
    // 0, 0.7 gives 1, 1.2 gives 2.
    for (std::optional<std::string> distance :
         {std::optional<std::string>("{0,0}"), std::optional<std::string>()}) {
        Animated a(3, frameAnimation(0.2, 0.5), distance);
        a.node->animateOnce();
        EXPECT_EQ(a.frameAt(0.3), 0);
        EXPECT_EQ(a.frameAt(0.7), 1);
        EXPECT_EQ(a.frameAt(1.2), 2);
    }
}

// Two frames at idle 0.5: frame 0 until 0.5, frame 1 until 1.0, then the 1 s cycle-end wait keeps
// frame 1 until 2.0 before frame 0 returns.
TEST(ObstacleFrames, PlainFormTrailingCycleEndWaitAndFlip) {
    auto animation = frameAnimation(std::nullopt, 0.5);
    animation.flipImage = true;
    Delays d;
    d.cycleEnd = 1.0;
    d.cycleEndRange = "<5...5>"; // the plain form ignores the range
    animation.delays = d;
    Animated a(2, animation);
    a.node->animateForever();
    // The flip is applied as soon as the animation is started, before the clock has run at all.
    EXPECT_EQ(a.node->xScale, -1);
    EXPECT_EQ(a.frameAt(0.7), 1);
    EXPECT_EQ(a.frameAt(1.9), 1) << "waits 1 s after the last frame";
    EXPECT_EQ(a.frameAt(2.1), 0);
}

// A single frame still builds an action under the usual key, but it neither flips the node nor
// changes its scale.
TEST(ObstacleFrames, PlainFormWithOneFrameOrNoImageIsEmpty) {
    Animated one(1, frameAnimation(0.2, 0.2));
    one.node->xScale = 3;
    one.node->obstacleProperties->animation->flipImage = true;
    one.node->animateOnce();
    one.s.runUntil(1.0);
    EXPECT_EQ(one.node->xScale, 3);
    EXPECT_NE(one.node->action("anim_node.animateOnce"), nullptr);

    // Without an image name the call again leaves xScale alone.
    one.node->obstacleProperties->image.reset();
    one.node->animateOnce();
    one.s.runUntil(2.0);
    EXPECT_EQ(one.node->xScale, 3);

    // No devices list: nothing is built and nothing changes.
    one.node->removeAnimation();
    one.node->obstacleProperties->devices.reset();
    one.node->animateOnce();
    EXPECT_FALSE(one.node->hasActions());
}

// Timeline of the checks: the 0.2 s initial wait shows no frame, frame 2 lasts until 0.7 and frame
// 3 until 1.2, the 1 s wait holds frame 3 until 2.2, then frame 0 lasts until 2.7 and frame 1
// follows.
TEST(ObstacleFrames, FramePhysicsOrderStartsAtAnimationFrameStart) {
    auto animation = frameAnimation(std::nullopt, 0.5);
    animation.changePhysics = true;
    animation.animationFrameStart = 2;
    Delays d;
    d.cycleEnd = 1.0;
    d.initial = 0.2;
    animation.delays = d;
    Animated a(4, animation);
    a.node->physicsBody = platform::SKPhysicsBody::rectangleOf({40, 40});
    a.node->physicsBody->isDynamic = false;
    a.node->animateOnce();
    // Initial wait 0.2, then 2, 3, then the 1 s wait before texture 0, then 1.
    EXPECT_EQ(a.frameAt(0.1), -1);
    EXPECT_EQ(a.frameAt(0.3), 2);
    EXPECT_EQ(a.frameAt(0.8), 3);
    EXPECT_EQ(a.frameAt(1.6), 3);
    EXPECT_EQ(a.frameAt(2.3), 0);
    EXPECT_EQ(a.frameAt(2.8), 1);
}

// Because the cycle-end wait comes before texture 0, a start at 0 puts that wait first. A zero
// cycleEnd and a missing delays record both still wait the 0.01 s floor.
TEST(ObstacleFrames, FramePhysicsCycleEndWaitFloor) {
    for (bool withDelays : {true, false}) {
        auto animation = frameAnimation(std::nullopt, 0.5);
        animation.changePhysics = true;
        if (withDelays) {
            Delays d;
            d.cycleEnd = 0.0;
            animation.delays = d;
        }
        Animated a(2, animation);
        a.node->physicsBody = platform::SKPhysicsBody::rectangleOf({40, 40});
        a.node->physicsBody->isDynamic = false;
        a.node->animateOnce();
        // The two ticks move the scene 0.011 s, just past the 0.01 s floor.
        a.s.scene->tick(0);
        a.s.scene->tick(0.011);
        EXPECT_EQ(a.node->texture, a.frames[0]) << "0.01 s before texture 0";
    }
}

TEST(ObstacleFrames, BodiesPerFrameFromShapesThatListTheFrame) {
    auto animation = frameAnimation(std::nullopt, 1.0);
    animation.changePhysics = true;
    animation.noPhysicsFirstFrame = true;
    PhysicsProperty physics;
    physics.rectangles =
        std::vector<RectanglePhysics>{RectanglePhysics::make("{10,6}", "{1,2}", std::nullopt, "1,2"),
                                      RectanglePhysics::make("{8,8}", std::nullopt, std::nullopt, "3, 0")};
    physics.edges =
        std::vector<EdgePhysics>{EdgePhysics::make("{-9999,-9999}", "{9999,9999}", std::nullopt, "3")};
    physics.radiuses = std::vector<RadiusPhysics>{RadiusPhysics::make(5, "{30,30}", std::nullopt, "4")};
    animation.physics = physics;
    Delays d;
    d.cycleEnd = 0.5;
    animation.delays = d;
    Animated a(5, animation);
    // Each per-frame body is checked for this body's collision and contact masks and its three
    // flags. Its category 0x2 returns on frames 1 and 2 but not on frame 0.
    auto b0 = platform::SKPhysicsBody::rectangleOf({40, 40});
    b0->isDynamic = false;
    b0->affectedByGravity = false;
    b0->allowsRotation = false;
    b0->categoryBitMask = 0x2;
    b0->collisionBitMask = 0x1;
    b0->contactTestBitMask = 0x4;
    a.node->physicsBody = b0;
    a.node->animateForever();

    // Frame 0 (after 0.5 s): no shape lists 0 exactly ("3, 0" has a blank), so the texture's outline;
    // category 0x40, the other masks those of the build-time body.
    EXPECT_EQ(a.frameAt(0.6), 0);
    platform::SKPhysicsBodyPtr body = a.node->physicsBody;
    ASSERT_NE(body, nullptr);
    // The frame replaces the body object rather than changing b0.
    EXPECT_NE(body, b0);
    EXPECT_EQ(body->categoryBitMask, 0x40u);
    EXPECT_EQ(body->collisionBitMask, 0x1u);
    EXPECT_EQ(body->contactTestBitMask, 0x4u);
    EXPECT_FALSE(body->isDynamic);
    EXPECT_FALSE(body->affectedByGravity);
    EXPECT_FALSE(body->allowsRotation);
    // Checked to within 0.6 of 40, although texture 0 is only 10 wide.
    EXPECT_NEAR(extent(*body).width(), 40, 0.6);

    // Frames 1 and 2: the rectangle around (1, 2).
    for (int frame : {1, 2}) {
        EXPECT_EQ(a.frameAt(0.6 + frame), frame);
        const auto box = extent(*a.node->physicsBody);
        // The 10 x 6 rectangle centred at (1, 2): minX = 1 - 10 / 2 = -4 and minY = 2 - 6 / 2 =
        // -1.
        EXPECT_NEAR(box.minX(), -4, 1e-6);
        EXPECT_NEAR(box.minY(), -1, 1e-6);
        EXPECT_NEAR(box.width(), 10, 1e-6);
        EXPECT_EQ(a.node->physicsBody->categoryBitMask, 0x2u);
    }
    // Frame 3: the 8x8 rectangle ("3, 0" lists 3) and the edge spanning the 13 x 40 texture diagonally.
    EXPECT_EQ(a.frameAt(3.6), 3);
    ASSERT_EQ(a.node->physicsBody->shapes().size(), 2u);
    // The shapes keep their list order: the rectangle first, the edge second.
    const auto& edge = a.node->physicsBody->shapes()[1];
    EXPECT_EQ(edge.kind, platform::SKPhysicsShape::Kind::edge);
    // The end points given as ±9999 come out as the texture's half size, 13 / 2 = 6.5 and 40 / 2 =
    // 20.
    EXPECT_EQ(edge.points.front(), (CGPoint{-6.5, -20}));
    EXPECT_EQ(edge.points.back(), (CGPoint{6.5, 20}));
    // Frame 4: the circle, centred on the node whatever its centre says.
    EXPECT_EQ(a.frameAt(4.6), 4);
    ASSERT_EQ(a.node->physicsBody->shapes().size(), 1u);
    EXPECT_EQ(a.node->physicsBody->shapes()[0].center, (CGPoint{0, 0}));
    EXPECT_EQ(a.node->physicsBody->shapes()[0].radius, 5);

    // Stopping leaves the last frame's body and texture.
    platform::SKPhysicsBodyPtr last = a.node->physicsBody;
    a.node->removeAnimation();
    a.s.runUntil(7);
    EXPECT_EQ(a.node->physicsBody, last);
    EXPECT_EQ(a.node->texture, a.frames[4]);
}

// A start outside the frames, however far, plays from frame 0, with a line while the scene logs.
TEST(ObstacleFrames, FrameStartOutsideTheFramesPlaysFromTheFirst) {
    // Covers one past the last index (3), one below the first (-1) and both int64 extremes.
    for (const int64_t start : {int64_t{3}, int64_t{-1}, std::numeric_limits<int64_t>::min(),
                                std::numeric_limits<int64_t>::max()}) {
        SCOPED_TRACE(start);
        auto animation = frameAnimation(std::nullopt, 0.1);
        animation.changePhysics = true;
        animation.animationFrameStart = start;
        Animated a(3, animation);
        a.s.scene->logDebugMessages = true;
        // CapturedOutput collects what is printed while it is alive; the line comes as soon as
        // animateForever is called, before any time passes.
        platform::CapturedOutput out;
        a.node->animateForever();
        EXPECT_EQ(out.lines(), std::vector<std::string>{"animationFrameStart: " + std::to_string(start) +
                                                        " is out of range, using 0"});
        // After the 0.01 s floor, frame 0 shows until 0.11 and frame 1 after that, so 0.05 gives 0
        // and 0.15 gives 1.
        EXPECT_EQ(a.frameAt(0.05), 0);
        EXPECT_EQ(a.frameAt(0.15), 1);
    }
}

// With no body, the frames change only the texture. With a body but no physics record, each
// frame's body comes from its texture outline. With an empty atlas, the test only checks that the
// run completes.
TEST(ObstacleFrames, FramePhysicsWithoutBodyOrPhysicsRecordNeverCrashes) {
    auto animation = frameAnimation(std::nullopt, 0.1);
    animation.changePhysics = true;
    animation.animationFrameStart = 99;
    Animated a(3, animation);
    a.s.scene->logDebugMessages = true;
    {
        platform::CapturedOutput out;
        a.node->animateForever();
        EXPECT_EQ(out.lines(), std::vector<std::string>{"animationFrameStart: 99 is out of range, using 0"});
    }
    a.s.scene->logDebugMessages = false;
    EXPECT_EQ(a.frameAt(0.05), 0) << "a start beyond the frames plays from 0";
    EXPECT_EQ(a.node->physicsBody, nullptr) << "a node without a body keeps having none";
    EXPECT_EQ(a.frameAt(0.15), 1);

    // Without a physics record every frame gets its texture's outline.
    a.node->removeAnimation();
    a.node->physicsBody = platform::SKPhysicsBody::rectangleOf({1, 1});
    a.node->animateForever();
    // The clock already stands at 0.15, so the wait is measured from now(); 0.05 s covers the 0.01
    // s floor.
    a.s.runUntil(a.s.now() + 0.05);
    ASSERT_NE(a.node->physicsBody, nullptr);
    // Every frame is 40 high, so the outline's height is about 40 whatever the frame's width.
    EXPECT_NEAR(extent(*a.node->physicsBody).height(), 40, 0.6);

    // No frames at all.
    a.node->obstacleProperties->image = "nothing_cached";
    a.s.scene->cachedNodes->emplace("nothing_cached", AppSharedSceneBase::TextureList{});
    a.node->animateOnce();
    // No assertion follows: the check is that a second of running with zero frames completes.
    a.s.runUntil(a.s.now() + 1);
}

// With no record, resetAnimationOnce adds nothing. With a gravityDropWithCollision move it queues
// "dropper_OnceReset", which by the first frame puts the node back at startingPosition with a
// static body and no gravity. For any other direction the position stays as it was.
TEST(ObstacleFrames, ResetAnimationOnceRearmsGravityDrop) {
    ManualScene s;
    auto node = makeNode(s.scene, "dropper", {10, 90});
    s.scene->addChild(node);
    node->resetAnimationOnce(); // no record: nothing
    EXPECT_FALSE(node->hasActions());

    Obstacle o;
    o.animation = AnimationProperty{};
    o.animation->moveDirection = "gravityDropWithCollision";
    node->obstacleProperties = o;
    node->startingPosition = {10, 90};
    node->physicsBody = platform::SKPhysicsBody::rectangleOf({5, 5});
    // Moved down as if the drop had run, so the return to (10, 90) can be seen.
    node->position = {10, 3};
    node->resetAnimationOnce();
    EXPECT_NE(node->action("dropper_OnceReset"), nullptr);
    s.runUntil(0);
    EXPECT_EQ(node->position, (CGPoint{10, 90}));
    EXPECT_FALSE(node->physicsBody->affectedByGravity);
    EXPECT_FALSE(node->physicsBody->isDynamic);

    node->obstacleProperties->animation->moveDirection = "left";
    node->position = {10, 3};
    node->resetAnimationOnce();
    s.runUntil(0.1);
    EXPECT_EQ(node->position, (CGPoint{10, 3}));
}

// --- cycle-end effects

namespace {

// Two nodes under one layer: A runs the entries, and B at (50, 60) with z 4 is the usual target.
// The "boom" atlas has two frames, and the delegate records callbacks.
struct CycleEndScene {
    ManualScene s;
    std::shared_ptr<CallbackRecorder> delegate = std::make_shared<CallbackRecorder>();
    std::shared_ptr<platform::SKNode> layer = platform::SKNode::node();
    std::shared_ptr<SKSpriteNode2dBase> a;
    std::shared_ptr<SKSpriteNode2dBase> b;
    CycleEndScene() {
        s.scene->customDelegate = delegate;
        s.scene->addChild(layer);
        s.scene->cachedNodes->emplace(
            "boom", AppSharedSceneBase::TextureList{textureOfSize(4, 4), textureOfSize(5, 5)});
        a = makeNode(s.scene, "A", {10, 10});
        b = makeNode(s.scene, "B", {50, 60});
        b->zPosition = 4;
        layer->addChild(a);
        layer->addChild(b);
    }
    // Counts the layer's nodes named "boom_end", the explosion built from atlas "boom" beside its
    // target.
    size_t explosions() const { return layer->nodesMatching("boom_end").size(); }
};

// Builds an entry naming its target, atlas and callback; every other field keeps its default.
CycleEndProperties entry(std::optional<std::string> target, std::optional<std::string> atlas = std::nullopt,
                         std::optional<std::string> callback = std::nullopt) {
    CycleEndProperties e;
    e.obstacleAffected = target;
    e.atlasName = atlas;
    e.callbackFunction = callback;
    return e;
}

} // namespace

// Each key is the target's name plus "_cycleEnd" plus the entry's index. "missing" matches no
// node, so index 0 yields nothing. The two "B" entries get keys 1 and 2 on B, and the untargeted
// entry 3 runs on A.
TEST(ObstacleCycleEnd, KeysPerEntryAndTarget) {
    CycleEndScene c;
    // An absent list does nothing.
    c.a->executeCycleEnd(); // no list
    c.a->cycleEndProperties =
        std::vector<CycleEndProperties>{entry("missing"), entry("B"), entry("B"), entry(std::nullopt)};
    c.a->executeCycleEnd();
    EXPECT_EQ(c.b->action("B_cycleEnd0"), nullptr);
    EXPECT_NE(c.b->action("B_cycleEnd1"), nullptr);
    EXPECT_NE(c.b->action("B_cycleEnd2"), nullptr);
    EXPECT_NE(c.a->action("A_cycleEnd3"), nullptr) << "no target name: the node itself";
    c.s.runUntil(0);
    EXPECT_EQ(c.b->action("B_cycleEnd1"), nullptr) << "three instant actions: done in one frame";
}

// Both calls before a frame share key B_cycleEnd0, so one explosion is built. After a frame has
// run, a third call builds a second one while the first still plays its 1 s.
TEST(ObstacleCycleEnd, EntryDoesNotRestartWhileRunning) {
    CycleEndScene c;
    auto e = entry("B", "boom");
    e.animationDuration = 1.0;
    c.a->cycleEndProperties = std::vector<CycleEndProperties>{e};
    c.a->executeCycleEnd();
    c.a->executeCycleEnd();
    c.s.runUntil(0);
    EXPECT_EQ(c.explosions(), 1u);
    c.a->executeCycleEnd();
    c.s.runUntil(0.1);
    EXPECT_EQ(c.explosions(), 2u);
}

// The explosion takes B's position (50, 60) and z 4 + 1 = 5, and its size comes from the entry's
// single device. "projectileThrown" and "floor" become the category 0x800 and collision 0x20 bits,
// with no contact bits.
TEST(ObstacleCycleEnd, ExplosionFadeCallbackAndRemoval) {
    CycleEndScene c;
    auto e = entry("B", "boom", "exploded");
    e.fadeObstacle = true;
    e.animationDuration = 1.0;
    e.devices = std::vector<DeviceProperties>{defaultDevice(std::nullopt, "{30,20}")};
    CollisionDetection masks;
    masks.category = "projectileThrown";
    masks.collision = "floor";
    e.collisionMasks = masks;
    c.a->cycleEndProperties = std::vector<CycleEndProperties>{e};
    c.a->executeCycleEnd();
    c.s.runUntil(0);
    auto boom = std::dynamic_pointer_cast<SKSpriteNode2dBase>(c.layer->childNode("boom_end"));
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->position, (CGPoint{50, 60}));
    EXPECT_EQ(boom->zPosition, 5) << "one above the target";
    EXPECT_EQ(boom->size, (CGSize{30, 20}));
    ASSERT_NE(boom->physicsBody, nullptr);
    EXPECT_EQ(boom->physicsBody->categoryBitMask, 0x800u);
    EXPECT_EQ(boom->physicsBody->collisionBitMask, 0x20u);
    EXPECT_EQ(boom->physicsBody->contactTestBitMask, 0u);
    // The callback goes out once, during the first frame, as "cycleEnd" plus the function name.
    ASSERT_EQ(c.delegate->calls, (std::vector<std::string>{"cycleEnd exploded"}));
    EXPECT_EQ(c.delegate->objects.front().get(), c.a.get()) << "the executing node, not the target";
    // Repeatable (not removed): fades out, waits the duration, fades back in.
    c.s.runUntil(0.05);
    EXPECT_EQ(c.b->alpha, 0);
    c.s.runUntil(1.1);
    EXPECT_EQ(c.b->alpha, 1);
    EXPECT_EQ(c.explosions(), 0u) << "the explosion leaves after its frames";
    EXPECT_NE(c.b->parent(), nullptr);

    // Removal at the end, with fade: not repeatable, the target leaves in the same frame.
    c.delegate->calls.clear();
    // The same entry, now with removal and no callback; it runs at 1.1, so by 1.2 B has left the
    // layer.
    e.removeFromParentAtEnd = true;
    e.callbackFunction.reset();
    c.a->cycleEndProperties = std::vector<CycleEndProperties>{e};
    c.a->executeCycleEnd();
    c.s.runUntil(1.2);
    EXPECT_EQ(c.b->parent(), nullptr);
    EXPECT_EQ(c.explosions(), 1u) << "the explosion plays on";
    EXPECT_TRUE(c.delegate->calls.empty());
    c.a->executeCycleEnd(); // the removed target is no longer found
    c.s.runUntil(1.3);
    // Still one: nothing new was built for the removed target.
    EXPECT_EQ(c.explosions(), 1u);
}

// Without devices the explosion is 0 x 0, and the untargeted entry explodes at A itself.
TEST(ObstacleCycleEnd, WithoutDevicesTheExplosionHasNoSize) {
    CycleEndScene c;
    c.a->cycleEndProperties = std::vector<CycleEndProperties>{entry(std::nullopt, "boom")};
    c.a->executeCycleEnd();
    c.s.runUntil(0);
    auto boom = std::dynamic_pointer_cast<SKSpriteNode2dBase>(c.layer->childNode("boom_end"));
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->size, (CGSize{0, 0}));
    EXPECT_EQ(c.a->alpha, 1) << "no fade asked";
}

// A move of "none" with an empty devices list still cycles every cycleEnd = 2 s, and each cycle
// end runs the entry's callback: none by 1.9, one by 2.05, three by 6.05 (at 2, 4 and 6).
TEST(ObstacleCycleEnd, MoveWithoutPathRunsCycleEndEveryCycle) {
    CycleEndScene c;
    Obstacle o;
    o.devices = std::vector<DeviceProperties>{};
    o.animation = AnimationProperty{};
    o.animation->moveDirection = "none";
    o.animation->delays = Delays{};
    o.animation->delays->cycleEnd = 2.0;
    c.a->obstacleProperties = o;
    c.a->cycleEndProperties = std::vector<CycleEndProperties>{entry(std::nullopt, std::nullopt, "tick")};
    c.a->animateForever();
    c.s.runUntil(1.9);
    EXPECT_TRUE(c.delegate->calls.empty());
    c.s.runUntil(2.05);
    EXPECT_EQ(c.delegate->calls.size(), 1u);
    c.s.runUntil(6.05);
    EXPECT_EQ(c.delegate->calls.size(), 3u);
}
