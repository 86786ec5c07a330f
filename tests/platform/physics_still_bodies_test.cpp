// Bodies that are not dynamic: still ones and ones whose nodes start moving look the same to callers
// (contacts, velocities, what they carry).
#include "platform/scene/actions.h"
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class Scene : public SKScene, public SKPhysicsContactDelegate {
public:
    Scene() : SKScene(CGSize{2000, 2000}) {
        physicsWorld->contactDelegate = this;
        present(nullptr, size);
    }
    std::vector<std::string> events;
    void didBegin(const SKPhysicsContact& c) override { events.push_back("begin " + names(c)); }
    void didEnd(const SKPhysicsContact& c) override { events.push_back("end " + names(c)); }
    static std::string names(const SKPhysicsContact& c) {
        auto a = c.bodyA->node(), b = c.bodyB->node();
        std::string x = a ? a->name : "?", y = b ? b->name : "?";
        return x < y ? x + "+" + y : y + "+" + x;
    }
    double clock = 0;
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) {
            tick(clock);
            clock += 1.0 / 60;
        }
    }
};

SKNodePtr add(SKNode& parent, const std::string& name, CGPoint at, std::shared_ptr<SKPhysicsBody> body) {
    auto node = SKNode::node();
    node->name = name;
    node->position = at;
    node->physicsBody = std::move(body);
    parent.addChild(node);
    return node;
}

std::shared_ptr<SKPhysicsBody> platformBody(CGSize size) {
    auto body = SKPhysicsBody::rectangleOf(size);
    body->isDynamic = false;
    body->contactTestBitMask = 0xFFFFFFFF;
    return body;
}

} // namespace

TEST(PhysicsStillBodies, APlatformThatStartsMovingKeepsItsContactsAndCarriesItsLoad) {
    Scene scene;
    auto lift = add(scene, "lift", {0, 0}, platformBody({400, 20}));
    std::vector<SKNodePtr> boxes;
    for (int i = 0; i < 3; ++i)
        boxes.push_back(add(scene, "box" + std::to_string(i), {-100.0 + 100 * i, 40},
                            SKPhysicsBody::rectangleOf({30, 30})));
    scene.run(1.5);
    ASSERT_EQ(scene.events.size(), 3u) << "each box landed once";
    for (const auto& box : boxes) {
        EXPECT_NEAR(box->position.y, 25, 3);
        ASSERT_EQ(box->physicsBody->allContactedBodies().size(), 1u);
        EXPECT_EQ(box->physicsBody->allContactedBodies()[0], lift->physicsBody);
    }
    EXPECT_EQ(lift->physicsBody->allContactedBodies().size(), 3u);

    // The lift rises: nothing ends or begins, and every box rides along without dropping (until the
    // lift stops short and they fly on a little).
    lift->run(SKAction::moveBy(0, 200, 2));
    for (int frame = 0; frame < 115; ++frame) {
        scene.run(1.0 / 60);
        for (const auto& box : boxes)
            ASSERT_NEAR(box->position.y - lift->position.y, 25, 3) << "frame " << frame;
    }
    EXPECT_EQ(scene.events.size(), 3u);
    EXPECT_EQ(lift->physicsBody->allContactedBodies().size(), 3u);

    // Pulled away sideways faster than the boxes can follow once they rest again: each contact ends.
    scene.run(2);
    scene.events.clear();
    lift->position.x += 1000;
    scene.run(0.5);
    std::sort(scene.events.begin(), scene.events.end());
    EXPECT_EQ(scene.events, (std::vector<std::string>{"end box0+lift", "end box1+lift", "end box2+lift"}));
}

TEST(PhysicsStillBodies, AStillBodyTakesAVelocityAndReportsItUntilTheNextFrame) {
    Scene scene;
    auto wall = add(scene, "wall", {0, 0}, platformBody({20, 200}));
    scene.run(0.5);
    EXPECT_EQ(wall->physicsBody->velocity(), (CGVector{0, 0}));
    wall->physicsBody->setVelocity({30, 0});
    wall->physicsBody->setAngularVelocity(0.5);
    EXPECT_NEAR(wall->physicsBody->velocity().dx, 30, 1e-3);
    EXPECT_NEAR(wall->physicsBody->angularVelocity(), 0.5, 1e-6);
    // A body that is not dynamic follows its node, which did not move.
    scene.run(0.1);
    EXPECT_EQ(wall->position, (CGPoint{0, 0}));
    EXPECT_EQ(wall->physicsBody->velocity(), (CGVector{0, 0}));
}

TEST(PhysicsStillBodies, ATurnedPlatformAndAStillGroundStopWhatFallsOnThem) {
    // A still ground under a platform whose parent turns and moves it: both hold their boxes, and the
    // box on the ground sees no contact change when the platform starts to move.
    Scene scene;
    add(scene, "ground", {0, 0}, platformBody({1600, 20}));
    auto holder = SKNode::node();
    holder->position = {400, 300};
    scene.addChild(holder);
    auto shelf = add(*holder, "shelf", {0, 0}, platformBody({200, 20}));
    auto onGround = add(scene, "onGround", {-300, 40}, SKPhysicsBody::rectangleOf({30, 30}));
    auto onShelf = add(scene, "onShelf", {400, 340}, SKPhysicsBody::rectangleOf({30, 30}));
    scene.run(1.5);
    auto landings = scene.events;
    std::sort(landings.begin(), landings.end());
    ASSERT_EQ(landings, (std::vector<std::string>{"begin ground+onGround", "begin onShelf+shelf"}));
    holder->run(SKAction::moveBy(-200, 0, 4));
    scene.run(2);
    EXPECT_EQ(scene.events.size(), 2u);
    EXPECT_NEAR(onShelf->position.x, 300, 15) << "carried along by friction";
    EXPECT_NEAR(onShelf->position.y, 325, 3);
    EXPECT_NEAR(onGround->position.y, 25, 3);
    // Tilted until the box slides off and falls onto the ground.
    holder->run(SKAction::rotateToAngle(-1.2, 0.5));
    scene.run(3);
    EXPECT_NEAR(onShelf->position.y, 25, 3);
    EXPECT_EQ(scene.events.back(), "begin ground+onShelf");
}
