// Bodies that are not dynamic: still ones and ones whose nodes start moving look the same to callers
// (contacts, velocities, what they carry).
#include "platform/scene/actions.h"
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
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
    std::vector<CGPoint> beginPoints;
    void didBegin(const SKPhysicsContact& c) override {
        events.push_back("begin " + names(c));
        beginPoints.push_back(c.contactPoint);
    }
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
    lift->position = {lift->position.x + 1000, lift->position.y};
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

TEST(PhysicsStillBodies, ALevelScrolledByItsLayerStaysWhereItIsDrawn) {
    // A level under a layer that scrolls (as an editor scrolls a level) runs as the same level left
    // still: its ground holds a box at rest and catches one falling, with the same contacts at the same
    // places in the layer; and bodies outside the layer meet the ground where it is drawn.
    struct Level {
        Scene scene;
        SKNodePtr layer = SKNode::node();
        SKNodePtr ground, resting, falling;
        Level() {
            scene.addChild(layer);
            ground = add(*layer, "ground", {0, 0}, platformBody({1600, 20}));
            resting = add(*layer, "resting", {0, 40}, SKPhysicsBody::rectangleOf({30, 30}));
            scene.run(1.5);
            falling = add(*layer, "falling", {300, 400}, SKPhysicsBody::rectangleOf({30, 30}));
        }
    };
    Level scrolled, still;
    ASSERT_EQ(scrolled.scene.events, (std::vector<std::string>{"begin ground+resting"}));
    for (int frame = 0; frame < 90; ++frame) {
        const size_t seen = still.scene.beginPoints.size();
        scrolled.layer->position = {scrolled.layer->position.x - 37, scrolled.layer->position.y};
        scrolled.scene.run(1.0 / 60);
        still.scene.run(1.0 / 60);
        ASSERT_EQ(scrolled.scene.events, still.scene.events) << "frame " << frame;
        for (size_t i = seen; i < still.scene.beginPoints.size(); ++i) {
            EXPECT_NEAR(scrolled.scene.beginPoints[i].x,
                        still.scene.beginPoints[i].x + scrolled.layer->position.x, 1e-3);
            EXPECT_NEAR(scrolled.scene.beginPoints[i].y, still.scene.beginPoints[i].y, 1e-3);
        }
        for (const auto& [a, b] :
             {std::pair{scrolled.resting, still.resting}, {scrolled.falling, still.falling}}) {
            ASSERT_NEAR(a->position.x, b->position.x, 1e-3) << "frame " << frame;
            ASSERT_NEAR(a->position.y, b->position.y, 1e-3) << "frame " << frame;
            ASSERT_NEAR(a->zRotation, b->zRotation, 1e-6) << "frame " << frame;
        }
    }
    EXPECT_GT(scrolled.scene.events.size(), 1u) << "the falling box landed";
    EXPECT_NEAR(scrolled.falling->position.y, 25, 3);

    // The ground is found, and struck, where it is drawn now.
    Scene& scene = scrolled.scene;
    const double drawnAt = scrolled.layer->position.x;
    EXPECT_EQ(scene.physicsWorld->body({drawnAt - 500, 0}), scrolled.ground->physicsBody);
    EXPECT_EQ(scene.physicsWorld->body({-500, 0}), nullptr);
    scene.events.clear();
    scene.beginPoints.clear();
    auto outside = add(scene, "outside", {drawnAt - 500, 200}, SKPhysicsBody::rectangleOf({30, 30}));
    scene.run(1.5);
    ASSERT_FALSE(scene.events.empty());
    EXPECT_EQ(scene.events[0], "begin ground+outside");
    EXPECT_NEAR(scene.beginPoints[0].x, drawnAt - 500, 16);
    EXPECT_NEAR(scene.beginPoints[0].y, 10, 2);
    EXPECT_NEAR(outside->position.y, 25, 3);

    // With a body outside the layer, the ground moves against it when it rises: it lifts all three
    // boxes with no contact ending (until it stops short and they fly on a little), and it is found
    // where it went.
    scene.run(1);
    scene.events.clear();
    scrolled.ground->run(SKAction::moveBy(0, 100, 1));
    scene.run(0.9);
    EXPECT_EQ(scene.events, std::vector<std::string>{});
    scene.run(1.5);
    for (const auto& box : {scrolled.resting, scrolled.falling, outside})
        EXPECT_NEAR(box->position.y, 125, 4);
    EXPECT_EQ(scene.physicsWorld->body({drawnAt, 100}), scrolled.ground->physicsBody);
    EXPECT_EQ(scene.physicsWorld->body({drawnAt, 0}), nullptr);
}

TEST(PhysicsStillBodies, ALevelAtRestStillAnswersChangedMasksAndPushes) {
    Scene scene;
    auto ground = add(scene, "ground", {0, 0}, platformBody({400, 20}));
    auto box = add(scene, "box", {0, 40}, SKPhysicsBody::rectangleOf({30, 30}));
    scene.run(3);
    ASSERT_TRUE(box->physicsBody->isResting());
    ASSERT_EQ(scene.events, (std::vector<std::string>{"begin box+ground"}));
    const CGPoint rest = box->position;
    scene.run(0.5);
    EXPECT_EQ(box->position, rest);

    // Masks that no longer meet end the contact in the next frame.
    box->physicsBody->categoryBitMask = 0;
    box->physicsBody->collisionBitMask = 0;
    ground->physicsBody->contactTestBitMask = 0;
    scene.run(1.0 / 60);
    EXPECT_EQ(scene.events, (std::vector<std::string>{"begin box+ground", "end box+ground"}));
    EXPECT_TRUE(box->physicsBody->allContactedBodies().empty());

    // Pushed, the box wakes and falls through the ground it no longer meets.
    box->physicsBody->applyImpulse({0, -1});
    scene.run(0.5);
    EXPECT_LT(box->position.y, -100);
}

TEST(PhysicsStillBodies, ASettingChangedOnABodyAtRestTakesEffectAtTheNextStep) {
    // However a setting is assigned (a value, bit by bit, another body's setting), the world takes it
    // from a body that has stood still for many frames.
    const auto loose = SKPhysicsBody::rectangleOf({10, 10}); // in no scene: dynamic, meets everything
    struct Case {
        const char* what;
        std::function<void(SKPhysicsBody& shelf, SKPhysicsBody& box)> change;
        std::vector<std::string> events; // from the frame after the change
        bool shelfFalls;
    };
    const std::vector<Case> cases = {
        {"the shelf made dynamic",
         [](SKPhysicsBody& shelf, SKPhysicsBody&) { shelf.isDynamic = true; },
         {"end box+shelf"},
         true},
        {"the shelf given the dynamic setting of another body",
         [&](SKPhysicsBody& shelf, SKPhysicsBody&) { shelf.isDynamic = loose->isDynamic; },
         {"end box+shelf"},
         true},
        {"the box's masks cleared bit by bit",
         [](SKPhysicsBody&, SKPhysicsBody& box) {
             box.categoryBitMask &= 0u;
             box.collisionBitMask &= 0u;
         },
         {"end box+shelf"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        auto shelf = add(scene, "shelf", {0, 0}, platformBody({400, 20}));
        auto box = add(scene, "box", {0, 40}, SKPhysicsBody::rectangleOf({30, 30}));
        scene.run(3);
        ASSERT_TRUE(box->physicsBody->isResting());
        scene.events.clear();
        c.change(*shelf->physicsBody, *box->physicsBody);
        scene.run(1.0 / 60);
        EXPECT_EQ(scene.events, c.events);
        scene.run(1);
        if (c.shelfFalls)
            EXPECT_LT(shelf->position.y, -50);
        else
            EXPECT_EQ(shelf->position.y, 0);
    }
}

TEST(PhysicsStillBodies, BodiesUnderScrolledLayersAreFoundWhereTheyAreDrawn) {
    // Layers holding every body scroll: the bodies that are not dynamic are found where they are drawn
    // after each frame, whether the layers move together or apart (a second layer scrolling at half
    // the speed), and also when one body can no longer be placed (an infinite position) and the others
    // are then moved one by one.
    struct Case {
        const char* what;
        double otherSpeed; // of the layer holding the far body, against the ground's layer
        bool unplaceable;
    };
    for (const Case& c :
         {Case{"one layer", 0, false}, Case{"two layers together", 1, false},
          Case{"two layers apart", 0.5, false}, Case{"a body at an infinite position", 0, true}}) {
        SCOPED_TRACE(c.what);
        Scene scene;
        auto layer = SKNode::node();
        scene.addChild(layer);
        auto other = c.otherSpeed > 0 ? SKNode::node() : layer;
        if (other != layer) scene.addChild(other);
        auto ground = add(*layer, "ground", {0, 0}, platformBody({400, 20}));
        auto box = add(*layer, "box", {0, 40}, SKPhysicsBody::rectangleOf({30, 30}));
        auto far = add(*other, "far", {1000, 0}, platformBody({10, 10}));
        scene.run(2);
        ASSERT_TRUE(box->physicsBody->isResting());
        const CGPoint rest = box->position;
        if (c.unplaceable) {
            far->position = {std::numeric_limits<double>::infinity(), 0};
            scene.run(1.0 / 60);
        }
        for (int i = 0; i < 30; ++i) {
            layer->position = {layer->position.x - 25, layer->position.y + 3};
            if (other != layer)
                other->position = {other->position.x - 25 * c.otherSpeed,
                                   other->position.y + 3 * c.otherSpeed};
            scene.run(1.0 / 60);
            const CGPoint at = layer->position;
            ASSERT_EQ(scene.physicsWorld->body({at.x + 150, at.y}), ground->physicsBody) << "frame " << i;
            ASSERT_EQ(scene.physicsWorld->body({at.x + 150 + 25, at.y - 3 - 9}), nullptr) << "frame " << i;
            if (c.unplaceable) continue;
            ASSERT_EQ(scene.physicsWorld->body({other->position.x + 1000, other->position.y}),
                      far->physicsBody)
                << "frame " << i;
        }
        // Moved apart from the rest, a dynamic body keeps its place in the scene; moved together, the
        // bodies stay as they were against each other.
        if (c.unplaceable || c.otherSpeed == 0.5) continue;
        EXPECT_EQ(box->position, rest);
        EXPECT_EQ(scene.events, std::vector<std::string>{"begin box+ground"});
        // Pushed, the box jumps and lands on the ground where it is drawn.
        box->physicsBody->applyImpulse({0, 2});
        scene.run(2);
        EXPECT_NEAR(box->position.y, 25, 3);
    }
}

TEST(PhysicsStillBodies, AFrameAfterFramesWithNothingMovedSeesEveryWayABodysPlaceChanges) {
    // A level at rest steps frame after frame with nothing moved; then one node between a still body
    // and the root changes, or a dynamic body carries a still one on its node: the still body is found
    // where it is drawn at the next frame, and every frame after.
    struct Case {
        const char* what;
        std::function<void(SKNode& layer, SKNode& holder)> change;
    };
    const Case cases[] = {
        {"a layer moved",
         [](SKNode& layer, SKNode&) {
             layer.position = {layer.position.x + 40, 0};
         }},
        {"a layer turned", [](SKNode& layer, SKNode&) { layer.zRotation = 0.5; }},
        {"a layer scaled", [](SKNode& layer, SKNode&) { layer.xScale = 2; }},
        {"the body's node moved",
         [](SKNode&, SKNode& holder) {
             holder.position = {300, 200};
         }},
        {"the body's node turned", [](SKNode&, SKNode& holder) { holder.zRotation = 1; }},
        {"a dynamic body carries it",
         [](SKNode&, SKNode& holder) {
             holder.parent()->physicsBody->setVelocity({0, -300});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        auto layer = add(scene, "layer", {0, 0}, nullptr);
        // A dynamic carrier, held still by nothing pulling it (no gravity), with the still body on its node.
        auto carrierBody = SKPhysicsBody::rectangleOf({20, 20});
        carrierBody->affectedByGravity = false;
        auto carrier = add(*layer, "carrier", {200, 200}, carrierBody);
        auto holder = add(*carrier, "holder", {0, 0}, nullptr);
        auto still = add(*holder, "still", {50, 0}, platformBody({30, 30}));
        add(*layer, "ground", {0, -500}, platformBody({100, 20}));
        scene.run(1);
        for (int i = 0; i < 3; ++i) // frames with nothing moved
            scene.run(1.0 / 60);
        c.change(*layer, *holder);
        for (int i = 0; i < 5; ++i) {
            scene.run(1.0 / 60);
            const CGPoint drawn = still->convertTo({0, 0}, scene);
            ASSERT_EQ(scene.physicsWorld->body(drawn), still->physicsBody) << "frame " << i;
            const CGPoint beside = still->convertTo({0, 25}, scene);
            ASSERT_EQ(scene.physicsWorld->body(beside), nullptr) << "frame " << i;
        }
    }
}

TEST(PhysicsStillBodies, OnlyMovingNodesWithBodiesBelowThemAreCounted) {
    Scene scene;
    auto layer = add(scene, "layer", {0, 0}, nullptr);
    auto body = add(*layer, "body", {0, 0}, platformBody({10, 10}));
    auto bare = add(*layer, "bare", {0, 0}, nullptr);
    auto looseParent = SKNode::node(); // in no scene
    auto loose = add(*looseParent, "loose", {0, 0}, platformBody({10, 10}));
    struct Case {
        const char* what;
        std::function<void()> change;
        uint64_t counted;
    };
    const Case cases[] = {
        {"a layer moved",
         [&] {
             layer->position = {5, 0};
         },
         1},
        {"a layer set where it stands",
         [&] {
             layer->position = {5, 0};
         },
         0},
        {"a body's node turned", [&] { body->zRotation = 1; }, 1},
        {"a body's node scaled", [&] { body->yScale = 2; }, 1},
        {"a body's node faded", [&] { body->alpha = 0.5; }, 0},
        {"a body's node raised", [&] { body->zPosition = 3; }, 0},
        {"a node without bodies moved",
         [&] {
             bare->position = {9, 9};
         },
         0},
        {"a node with a body in no scene moved",
         [&] {
             loose->position = {9, 9};
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = bodyNodeMoves();
        c.change();
        EXPECT_EQ(bodyNodeMoves() - before, c.counted);
    }
}

TEST(PhysicsStillBodies, BodiesAreFoundWhereTheyAreDrawnWhateverMovesBetweenFrames) {
    // Still bodies in nested groups under layers, and one on a node below a moving body; between frames,
    // a few or very many nodes anywhere in the tree move, turn or scale, nodes of another scene move too,
    // or nothing moves. After every frame each still body is found at its node and not just outside it.
    std::mt19937 random(53);
    Scene scene;
    Scene other;
    std::vector<SKNodePtr> nodes, bodies;
    for (int l = 0; l < 3; ++l) {
        auto layer = add(scene, "layer", {0, 0}, nullptr);
        nodes.push_back(layer);
        for (int g = 0; g < 4; ++g) {
            auto group = add(*layer, "group", {2000.0 * l, 600.0 * g}, nullptr);
            auto inner = add(*group, "inner", {0, 300}, nullptr);
            nodes.insert(nodes.end(), {group, inner});
            for (int b = 0; b < 3; ++b) {
                auto& holder = b == 2 ? *inner : *group;
                bodies.push_back(add(holder, "b", {200.0 * b, 0}, platformBody({20, 20})));
                nodes.push_back(bodies.back());
            }
        }
    }
    // (a still body below a dynamic one is placed at the next frame: a slow one keeps it within a point)
    auto fallerBody = SKPhysicsBody::rectangleOf({20, 20});
    fallerBody->affectedByGravity = false;
    fallerBody->setVelocity({0, -60});
    auto faller = add(scene, "faller", {-3000, 0}, fallerBody);
    bodies.push_back(add(*faller, "carried", {100, 0}, platformBody({20, 20})));
    auto elsewhere = add(other, "elsewhere", {0, 0}, platformBody({20, 20}));
    std::vector<CGPoint> homes; // (each node moves about its own place: no two bodies come to overlap)
    for (const auto& node : nodes)
        homes.push_back(node->position);
    std::uniform_real_distribution<double> shift(-30, 30), turn(-0.3, 0.3), scale(0.9, 1.1);
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Nothing, 1, 4, 9 or 16 changes, or a few followed by many more elsewhere.
        const int kind = static_cast<int>(random() % 6);
        const int count = kind == 0 ? 0 : kind == 5 ? 400 : kind * kind;
        for (int i = 0; i < count; ++i) {
            if (kind == 5 ? i >= 4 : random() % 4 == 0) {
                elsewhere->position = {shift(random), shift(random)};
                continue;
            }
            const size_t which = random() % nodes.size();
            auto& node = *nodes[which];
            switch (random() % 4) {
            case 0:
                node.zRotation = turn(random);
                break;
            case 1: { // (evenly: a body takes no shear)
                const double by = scale(random);
                node.xScale = by;
                node.yScale = by;
                break;
            }
            default:
                node.position = {homes[which].x + shift(random), homes[which].y + shift(random)};
            }
        }
        scene.run(1.0 / 60);
        for (const auto& body : bodies) {
            ASSERT_EQ(scene.physicsWorld->body(body->convertTo({7, -7}, scene)), body->physicsBody)
                << body->name;
            ASSERT_EQ(scene.physicsWorld->body(body->convertTo({13, 0}, scene)), nullptr) << body->name;
        }
    }
}

TEST(PhysicsStillBodies, ANodeMovedInTheFrameTheLayersScrollIsPlacedWhileTheRestScrolls) {
    // An editor scrolls its layers and, in the same frame, a node in them is put somewhere else (its
    // position typed in): the scroll moves nothing against its layer (the box resting on the ground
    // neither jumps nor takes a speed), and the node moved stands where it was put, from rest.
    struct Case {
        const char* what;
        bool movedIsDynamic;
        double turn; // given to the node moved as well
    };
    for (const Case& c : {Case{"a dynamic body moved", true, 0}, Case{"a still body moved", false, 0},
                          Case{"a still body moved and turned", false, 0.5}}) {
        SCOPED_TRACE(c.what);
        Scene scene;
        auto layer = SKNode::node();
        scene.addChild(layer);
        auto ground = add(*layer, "ground", {0, 0}, platformBody({4000, 20}));
        auto resting = add(*layer, "resting", {0, 40}, SKPhysicsBody::rectangleOf({30, 30}));
        auto movedBody = c.movedIsDynamic ? SKPhysicsBody::rectangleOf({30, 30}) : platformBody({30, 30});
        auto moved = add(*layer, "moved", {-600, 25}, movedBody);
        scene.run(2);
        ASSERT_TRUE(resting->physicsBody->isResting());
        const CGPoint rest = resting->position;
        const CGPoint movedRest = moved->position;

        layer->position = {-1500, 1100};
        moved->position = {800, 300};
        moved->zRotation = c.turn;
        for (int frame = 0; frame < 30; ++frame) {
            scene.run(1.0 / 60);
            const CGVector v = resting->physicsBody->velocity();
            ASSERT_NEAR(v.dx, 0, 1) << "frame " << frame;
            ASSERT_NEAR(v.dy, 0, 1) << "frame " << frame;
            ASSERT_NEAR(resting->position.x, rest.x, 0.5) << "frame " << frame;
            ASSERT_NEAR(resting->position.y, rest.y, 0.5) << "frame " << frame;
            ASSERT_EQ(scene.physicsWorld->body({layer->position.x + 1000, layer->position.y}),
                      ground->physicsBody)
                << "frame " << frame;
            if (!c.movedIsDynamic) {
                ASSERT_EQ(moved->position, (CGPoint{800, 300}));
                ASSERT_EQ(scene.physicsWorld->body({layer->position.x + 800, layer->position.y + 300}),
                          moved->physicsBody)
                    << "frame " << frame;
            } else if (frame == 0) {
                // Placed where it was put and falling from rest (one frame of gravity).
                EXPECT_NEAR(moved->position.x, 800, 0.5);
                EXPECT_NEAR(moved->position.y, 300, 1);
                EXPECT_NEAR(moved->physicsBody->velocity().dx, 0, 1);
                EXPECT_LT(std::abs(moved->physicsBody->velocity().dy), 30);
            }
        }
        // A dynamic body put in the air falls back onto the ground under where it was put.
        scene.run(3);
        if (c.movedIsDynamic) {
            EXPECT_NEAR(moved->position.x, 800, 1);
            EXPECT_NEAR(moved->position.y, movedRest.y, 3);
        }
        EXPECT_NEAR(resting->position.x, rest.x, 0.5);
        EXPECT_NEAR(resting->position.y, rest.y, 0.5);
    }
}

// The lowest still body below a height, the ground layer's left out (as the fall check asks it), follows
// a still body moved between the ground layer and an element layer with nothing else changed: it stays
// where it is drawn and as it is, only its parent changes, and the scene's bodies are listed again. Moved
// with moveToParent, and taken out and put in again within one frame; each answer asked twice, the
// second as it was kept.
TEST(PhysicsStillBodies, TheLowestStillBodyFollowsABodyMovedBetweenTheGroundAndALayer) {
    for (const bool moveToParent : {true, false}) {
        SCOPED_TRACE(moveToParent ? "moved with moveToParent" : "taken out and put in again");
        Scene scene;
        auto layer = SKNode::node();
        auto ground = SKNode::node();
        layer->position = {40, 30};
        ground->position = {-20, -50};
        scene.addChild(layer);
        scene.addChild(ground);
        add(*layer, "high", {0, -100}, platformBody({60, 20}));                 // bottom -80 in the scene
        add(*ground, "floor", {0, -600}, platformBody({60, 20}));               // bottom -660, left out
        auto moved = add(*layer, "moved", {300, -300}, platformBody({60, 20})); // bottom -280
        const auto expectLowest = [&](double expected, const char* what) {
            for (int asked = 0; asked < 2; ++asked) {
                const std::optional<CGFloat> lowest =
                    scene.physicsWorld->lowestStillBodyBelow(0, ground.get());
                ASSERT_TRUE(lowest) << what;
                // (to within what the simulation's single precision keeps of a few hundred points)
                EXPECT_NEAR(*lowest, expected, 1e-3) << what << (asked ? ", asked again" : "");
            }
        };
        scene.run(1.0 / 60);
        expectLowest(-280, "at the start");
        const CGPoint drawnAt = moved->convertTo({0, 0}, scene);
        for (const auto& [to, expected, what] : {std::tuple{ground, -80.0, "in the ground layer"},
                                                 std::tuple{layer, -280.0, "back in the layer"}}) {
            if (moveToParent) {
                moved->moveToParent(to);
            } else {
                const CGPoint at = to->convertFrom(moved->position, *moved->parent());
                moved->removeFromParent();
                moved->position = at;
                to->addChild(moved);
            }
            scene.run(1.0 / 60);
            ASSERT_EQ(moved->parent(), to.get());
            EXPECT_EQ(moved->convertTo({0, 0}, scene), drawnAt) << what;
            expectLowest(expected, what);
        }
    }
}
