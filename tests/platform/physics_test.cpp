#include "platform/scene/physics.h"

#include "platform/scene/renderer.h"

#include "platform/scene/actions.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace platform;

namespace {

struct Event {
    bool begin;
    SKPhysicsContact contact;
};

class RecordingScene : public SKScene, public SKPhysicsContactDelegate {
public:
    RecordingScene() : SKScene(CGSize{2000, 2000}) {}
    std::vector<Event> events;
    std::function<void(const SKPhysicsContact&)> onBegin;
    std::function<void(double)> onUpdate;
    void didBegin(const SKPhysicsContact& c) override {
        events.push_back({true, c});
        if (onBegin) onBegin(c);
    }
    void didEnd(const SKPhysicsContact& c) override { events.push_back({false, c}); }
    void update(double t) override {
        if (onUpdate) onUpdate(t);
    }
    int count(bool begin) const {
        int n = 0;
        for (const auto& e : events)
            n += e.begin == begin;
        return n;
    }
};

std::shared_ptr<RecordingScene> presentedScene() {
    auto scene = std::make_shared<RecordingScene>();
    scene->physicsWorld->contactDelegate = scene.get();
    scene->present(nullptr, scene->size);
    return scene;
}

// Runs the scene's frame loop at 60 frames per second for `seconds`, continuing its clock.
void run(SKScene& scene, double seconds, double& clock) {
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) {
        scene.tick(clock);
        clock += 1.0 / 60;
    }
}

std::shared_ptr<SKNode> addNode(SKNode& parent, CGPoint at, std::shared_ptr<SKPhysicsBody> body) {
    auto node = SKNode::node();
    node->position = at;
    node->physicsBody = std::move(body);
    parent.addChild(node);
    return node;
}

// A row of `count` static tiles, 60 x 20, side by side from the origin to the right.
std::vector<std::shared_ptr<SKNode>> addTileRow(SKNode& parent, int count) {
    std::vector<std::shared_ptr<SKNode>> tiles;
    for (int i = 0; i < count; ++i) {
        auto tile = SKPhysicsBody::rectangleOf({60, 20});
        tile->isDynamic = false;
        tiles.push_back(addNode(parent, {i * 60.0, 0}, tile));
    }
    return tiles;
}

std::shared_ptr<SKPhysicsBody> ground() {
    auto body = SKPhysicsBody::edgeFrom({-1000, 0}, {1000, 0});
    body->isDynamic = false;
    return body;
}

} // namespace

TEST(Physics, BodiesStartWithThePlatformDefaults) {
    auto body = SKPhysicsBody::rectangleOf({10, 10});
    EXPECT_TRUE(body->isDynamic);
    EXPECT_TRUE(body->affectedByGravity);
    EXPECT_TRUE(body->allowsRotation);
    EXPECT_FALSE(body->pinned);
    EXPECT_FALSE(body->usesPreciseCollisionDetection);
    EXPECT_EQ(body->categoryBitMask, 0xFFFFFFFFu);
    EXPECT_EQ(body->collisionBitMask, 0xFFFFFFFFu);
    EXPECT_EQ(body->contactTestBitMask, 0u);
    EXPECT_DOUBLE_EQ(body->restitution, 0.2);
    EXPECT_DOUBLE_EQ(body->friction, 0.2);
    EXPECT_DOUBLE_EQ(body->linearDamping, 0.1);
    EXPECT_DOUBLE_EQ(body->angularDamping, 0.1);
    EXPECT_DOUBLE_EQ(body->density, 1);
    EXPECT_EQ(body->node(), nullptr);
    SKPhysicsWorld world;
    EXPECT_EQ(world.gravity, (CGVector{0, -9.8}));
}

TEST(Physics, MassIsDensityTimesAreaInSquareMetres) {
    EXPECT_DOUBLE_EQ(SKPhysicsBody::rectangleOf({150, 150})->mass(), 1);
    EXPECT_DOUBLE_EQ(SKPhysicsBody::rectangleOf({300, 75}, {40, 40})->mass(), 1);
    EXPECT_NEAR(SKPhysicsBody::circleOfRadius(150)->mass(), M_PI, 1e-12);
    EXPECT_DOUBLE_EQ(SKPhysicsBody::edgeFrom({0, 0}, {100, 0})->mass(), 0);
    EXPECT_DOUBLE_EQ(SKPhysicsBody::polygonFrom({{0, 0}, {150, 0}, {150, 150}})->mass(), 0.5);
    auto compound = SKPhysicsBody::bodies({SKPhysicsBody::rectangleOf({150, 150}),
                                           SKPhysicsBody::edgeFrom({0, 0}, {1, 1}),
                                           SKPhysicsBody::rectangleOf({150, 300})});
    EXPECT_DOUBLE_EQ(compound->mass(), 3);
    EXPECT_EQ(compound->shapes().size(), 3u);
    // A body of one other body's shapes shares them (and not its mass setting).
    auto heavy = SKPhysicsBody::rectangleOf({150, 300});
    heavy->setMass(50);
    auto copy = SKPhysicsBody::bodies({heavy});
    EXPECT_EQ(copy->shapes().data(), heavy->shapes().data());
    EXPECT_DOUBLE_EQ(copy->mass(), 2);
    EXPECT_DOUBLE_EQ(copy->area(), heavy->area());

    auto body = SKPhysicsBody::rectangleOf({150, 150});
    body->setMass(10000);
    EXPECT_DOUBLE_EQ(body->mass(), 10000);
    EXPECT_DOUBLE_EQ(body->density, 10000);
    auto edge = SKPhysicsBody::edgeFrom({0, 0}, {10, 0});
    edge->setMass(5);
    EXPECT_DOUBLE_EQ(edge->mass(), 5);
}

TEST(Physics, DegenerateShapesAreSkippedNeverFatal) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::shared_ptr<SKPhysicsBody>> bodies = {
        SKPhysicsBody::rectangleOf({0, 10}),
        SKPhysicsBody::rectangleOf({10, 0}),
        SKPhysicsBody::rectangleOf({nan, 10}),
        SKPhysicsBody::circleOfRadius(0),
        SKPhysicsBody::circleOfRadius(-3),
        SKPhysicsBody::circleOfRadius(nan),
        SKPhysicsBody::edgeFrom({5, 5}, {5, 5}),
        SKPhysicsBody::polygonFrom(std::vector<CGPoint>{}),
        SKPhysicsBody::polygonFrom(CGPath()),
        SKPhysicsBody::polygonFrom({{0, 0}, {10, 0}, {0, 0}, {10, 0}}),
        SKPhysicsBody::polygonFrom({{0, 0}, {10, 10}, {20, 20}}), // collinear
        SKPhysicsBody::bodies({}),
    };
    for (const auto& body : bodies) {
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->shapes().empty());
        EXPECT_DOUBLE_EQ(body->mass(), 0);
    }
    // Shapes far too small for the simulation exist on the body but are left out of the simulation.
    const auto tinyBodies = [] {
        return std::vector<std::shared_ptr<SKPhysicsBody>>{
            SKPhysicsBody::rectangleOf({0.01, 0.01}),
            SKPhysicsBody::circleOfRadius(0.001),
            SKPhysicsBody::edgeFrom({0, 0}, {0.0001, 0}),
            SKPhysicsBody::polygonFrom({{0, 0}, {0.1, 0}, {0.05, 0.0001}}),
        };
    };
    for (auto& body : tinyBodies())
        bodies.push_back(std::move(body));
    for (size_t i = bodies.size() - 4; i < bodies.size(); ++i)
        EXPECT_EQ(bodies[i]->shapes().size(), 1u) << "body " << i;

    // In a running world they stay out of the way: every node keeps a finite place. A box falls through
    // a row of fixed tiny bodies 8 points apart that report every contact, lands on the ground and rests
    // there as it would alone, touching nothing but the ground; a small but real circle in the same place
    // meets a box of its own, and the contact is reported.
    auto scene = presentedScene();
    std::vector<std::shared_ptr<SKNode>> nodes;
    for (size_t i = 0; i < bodies.size(); ++i)
        nodes.push_back(addNode(*scene, {i * 30.0, 100}, bodies[i]));
    const auto fixedRow = [&](double x, std::vector<std::shared_ptr<SKPhysicsBody>> row) {
        std::vector<std::shared_ptr<SKNode>> placed;
        for (size_t i = 0; i < row.size(); ++i) {
            row[i]->isDynamic = false;
            row[i]->contactTestBitMask = 0xFFFFFFFF;
            placed.push_back(addNode(*scene, {x + (i - (row.size() - 1) / 2.0) * 8, 60}, row[i]));
        }
        return placed;
    };
    const auto tiny = fixedRow(-300, tinyBodies());
    const auto control = fixedRow(-600, {SKPhysicsBody::circleOfRadius(3)})[0];
    auto box = addNode(*scene, {-300, 100}, SKPhysicsBody::rectangleOf({40, 40}));
    addNode(*scene, {-600, 100}, SKPhysicsBody::rectangleOf({40, 40}));
    auto floor = addNode(*scene, {0, 0}, ground());
    double clock = 0;
    run(*scene, 2, clock);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(std::isfinite(nodes[i]->position.x) && std::isfinite(nodes[i]->position.y))
            << "node " << i;
    EXPECT_NEAR(box->position.y, 20, 2); // (the simulation keeps a thin skin around polygons)
    EXPECT_NEAR(box->position.x, -300, 1);
    EXPECT_EQ(box->physicsBody->allContactedBodies(),
              std::vector<std::shared_ptr<SKPhysicsBody>>{floor->physicsBody});
    const auto involves = [](const Event& e, const std::shared_ptr<SKPhysicsBody>& body) {
        return e.contact.bodyA == body || e.contact.bodyB == body;
    };
    for (size_t i = 0; i < tiny.size(); ++i) {
        const auto& body = tiny[i]->physicsBody;
        EXPECT_TRUE(body->allContactedBodies().empty()) << "tiny body " << i;
        EXPECT_EQ(scene->physicsWorld->body(tiny[i]->position), nullptr) << "tiny body " << i;
        EXPECT_FALSE(std::any_of(scene->events.begin(), scene->events.end(),
                                 [&](const Event& e) { return involves(e, body); }))
            << "tiny body " << i << " reported a contact";
    }
    EXPECT_TRUE(std::any_of(scene->events.begin(), scene->events.end(), [&](const Event& e) {
        return involves(e, control->physicsBody);
    })) << "the small circle reports its contact";
    EXPECT_EQ(scene->physicsWorld->body(control->position), control->physicsBody);
}

TEST(Physics, TextureOutlineBodies) {
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_EQ(SKPhysicsBody::texture(SKTexture::withImage(clear), {50, 50}), nullptr);
    EXPECT_EQ(SKPhysicsBody::texture(SKTexture::empty(), {50, 50}), nullptr);
    EXPECT_EQ(SKPhysicsBody::texture(nullptr, {50, 50}), nullptr);
    QImage solid(8, 8, QImage::Format_ARGB32);
    solid.fill(Qt::black);
    EXPECT_EQ(SKPhysicsBody::texture(SKTexture::withImage(solid), {0, 0}), nullptr);
    auto body = SKPhysicsBody::texture(SKTexture::withImage(solid), {150, 300});
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->mass(), 2, 1e-9);
}

TEST(Physics, ConcavePolygonsAreSplitAndKeepTheirArea) {
    // A "U" in either winding.
    std::vector<CGPoint> u = {{0, 0},    {150, 0}, {150, 150}, {100, 150},
                              {100, 50}, {50, 50}, {50, 150},  {0, 150}};
    auto body = SKPhysicsBody::polygonFrom(u);
    EXPECT_GE(body->shapes().size(), 2u);
    EXPECT_NEAR(body->area() * 150 * 150, 150 * 150 - 50 * 100, 1e-6);
    std::reverse(u.begin(), u.end());
    EXPECT_NEAR(SKPhysicsBody::polygonFrom(u)->area() * 150 * 150, 150 * 150 - 50 * 100, 1e-6);
    for (const auto& s : body->shapes())
        EXPECT_LE(s.points.size(), 8u);
}

TEST(Physics, BodiesSharingAnOutlineAtAnyScaleActAsBodiesOfTheirOwn) {
    // A "U" of ground, a circle and an edge, at several node scales (mirrored ones among them), each with
    // a box dropped into its hollow and a ball onto its rim: the grounds of one scene share one set of
    // shapes (the simulation's shapes made for each scale in turn), those of the other have shapes of
    // their own. Both scenes move their boxes and balls to the very same places, and a ground rescaled
    // while in the world is found where it is drawn.
    const std::vector<CGPoint> u = {{-75, -75}, {75, -75},  {75, 75},  {25, 75},
                                    {25, -25},  {-25, -25}, {-25, 75}, {-75, 75}};
    const auto outline = [&] {
        return SKPhysicsBody::bodies({SKPhysicsBody::polygonFrom(u),
                                      SKPhysicsBody::circleOfRadius(10, {0, 100}),
                                      SKPhysicsBody::edgeFrom({-75, -90}, {75, -90})});
    };
    const std::vector<std::pair<double, double>> scales = {{1, 1}, {2, 1}, {-1, 1}, {1.5, -0.5}, {1, 1}};
    const auto shared = outline();
    std::vector<std::vector<CGPoint>> places(2);
    std::vector<std::shared_ptr<SKNode>> sharedGrounds;
    for (int sharing = 0; sharing < 2; ++sharing) {
        auto scene = presentedScene();
        std::vector<std::shared_ptr<SKNode>> falling;
        for (size_t i = 0; i < scales.size(); ++i) {
            auto body = sharing ? SKPhysicsBody::bodies({shared}) : outline();
            body->isDynamic = false;
            auto g = addNode(*scene, {400.0 * static_cast<double>(i), 0}, body);
            g->xScale = scales[i].first;
            g->yScale = scales[i].second;
            if (sharing) sharedGrounds.push_back(g);
            falling.push_back(
                addNode(*scene, {400.0 * static_cast<double>(i), 60}, SKPhysicsBody::rectangleOf({30, 30})));
            falling.push_back(addNode(*scene, {400.0 * static_cast<double>(i) + 45, 200},
                                      SKPhysicsBody::circleOfRadius(8)));
        }
        double clock = 0;
        run(*scene, 2, clock);
        for (const auto& node : falling)
            places[static_cast<size_t>(sharing)].push_back(node->position);
        if (!sharing) continue;
        // Rescaled in the world: the pieces follow the new scale.
        auto& g = *sharedGrounds.front();
        g.xScale = 3;
        run(*scene, 1.0 / 60, clock);
        EXPECT_EQ(scene->physicsWorld->body({-200, -60}), g.physicsBody);
        EXPECT_EQ(scene->physicsWorld->body({-40, 40}), nullptr) << "in the hollow";
        EXPECT_EQ(scene->physicsWorld->body({-200, 90}), nullptr) << "above an arm";
    }
    ASSERT_EQ(places[0].size(), places[1].size());
    for (size_t i = 0; i < places[0].size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(places[0][i], places[1][i]);
    }
    // The boxes landed in the hollows rather than falling through (the second ground is twice as wide).
    EXPECT_NEAR(places[1][0].y, -10, 3);
    EXPECT_LT(places[1][2].y, 60);
}

TEST(Physics, ABodyFallsAsGravitySays) {
    auto scene = presentedScene();
    auto body = SKPhysicsBody::rectangleOf({150, 150});
    body->linearDamping = 0;
    auto node = addNode(*scene, {0, 500}, body);
    EXPECT_DOUBLE_EQ(body->mass(), 1);
    double clock = 0;
    run(*scene, 1.0 + 1.0 / 60, clock); // the first frame only starts the clock
    // One second of free fall: v = g t, d = g t^2 / 2 (the simulation's Euler steps overshoot a little).
    EXPECT_NEAR(body->velocity().dy, -9.8 * 150, 15);
    EXPECT_NEAR(node->position.y, 500 - 0.5 * 9.8 * 150, 15);
    EXPECT_DOUBLE_EQ(node->position.x, 0);
    EXPECT_EQ(body->node(), node);
}

// A long frame is simulated in up to 8 steps; with a step budget the world stops stepping once
// another step would run past it (always stepping once), and the rest of the frame's time is lost.
TEST(Physics, AStepBudgetCutsALongFrameShortAfterOneStep) {
    for (const double budget : {0.0, 1e-12}) {
        SCOPED_TRACE(budget);
        auto scene = presentedScene();
        scene->physicsWorld->stepTimeBudget = budget;
        auto body = SKPhysicsBody::rectangleOf({150, 150});
        body->linearDamping = 0;
        addNode(*scene, {0, 500}, body);
        scene->tick(0);
        scene->tick(0.5); // the frame took half a second: 8 steps of 1/60 s, the rest lost
        const double steps = budget > 0 ? 1 : 8;
        EXPECT_NEAR(body->velocity().dy, -9.8 * 150 * steps / 60, 1);
    }
}
// Bodies entering the simulation are made within half the step budget, 512 at least a frame: the
// rest wait for the next frames, and the world does not step until every one is in (nothing falls
// through a body not made yet), asking for frames meanwhile.
TEST(Physics, ManyNewBodiesEnterOverFramesWithoutTheWorldStepping) {
    constexpr int kTiles = 1500;
    const CGPoint lastTile{(kTiles - 1) * 60.0, 0};
    for (const double budget : {0.0, 1e-12}) {
        SCOPED_TRACE(budget);
        auto scene = presentedScene();
        scene->physicsWorld->stepTimeBudget = budget;
        // A box over the last tile, made first (in tree order), the tile last.
        auto box = addNode(*scene, {lastTile.x, 100}, SKPhysicsBody::rectangleOf({20, 20}));
        addTileRow(*scene, kTiles);
        double clock = 0;
        run(*scene, 2.0 / 60, clock);
        if (budget > 0) {
            // 512 bodies a frame: the last tile waits, and the box, in the simulation, has not moved.
            EXPECT_TRUE(scene->physicsWorld->body(box->position));
            EXPECT_TRUE(scene->physicsWorld->body({0, 0}));
            EXPECT_FALSE(scene->physicsWorld->body(lastTile));
            EXPECT_EQ(scene->physicsWorld->bodiesMoving(*scene), true);
            EXPECT_EQ(box->position.y, 100);
        } else {
            EXPECT_TRUE(scene->physicsWorld->body(lastTile));
            EXPECT_LT(box->position.y, 100);
        }
        run(*scene, 2, clock);
        EXPECT_TRUE(scene->physicsWorld->body(lastTile));
        EXPECT_NEAR(box->position.y, 20, 2) << "resting on the last tile";
    }
}
// Nodes taken out or moved while their bodies wait to enter: those taken out never enter, moved ones
// enter where their nodes stand, and those already in leave with their nodes.
TEST(Physics, BodiesWaitingToEnterFollowTheTreeAsItChanges) {
    auto scene = presentedScene();
    scene->physicsWorld->stepTimeBudget = 1e-12;
    const auto tiles = addTileRow(*scene, 1500);
    double clock = 0;
    run(*scene, 1.0 / 60, clock); // the first 512 are in
    ASSERT_TRUE(scene->physicsWorld->body({0, 0}));
    ASSERT_FALSE(scene->physicsWorld->body({1499 * 60.0, 0}));
    tiles[0]->removeFromParent();    // in the simulation
    tiles[1000]->removeFromParent(); // waiting
    tiles[1499]->position = {1499 * 60.0, 500};
    run(*scene, 1, clock);
    EXPECT_FALSE(scene->physicsWorld->body({0, 0}));
    EXPECT_FALSE(scene->physicsWorld->body({1000 * 60.0, 0}));
    EXPECT_TRUE(scene->physicsWorld->body({999 * 60.0, 0}));
    EXPECT_FALSE(scene->physicsWorld->body({1499 * 60.0, 0}));
    EXPECT_TRUE(scene->physicsWorld->body({1499 * 60.0, 500}));
    EXPECT_EQ(scene->physicsWorld->bodiesMoving(*scene), false);
}
TEST(Physics, ABoxFallsOntoAStaticEdgeAndRests) {
    auto scene = presentedScene();
    addNode(*scene, {0, 0}, ground())->physicsBody->contactTestBitMask = 1;
    auto box = SKSpriteNode::withColor(SKColor::whiteColor(), {50, 50});
    box->anchorPoint = {0, 0}; // the anchor point does not move the body
    box->position = {0, 200};
    box->physicsBody = SKPhysicsBody::rectangleOf({50, 50});
    scene->addChild(box);
    double clock = 0;
    run(*scene, 3, clock);
    EXPECT_NEAR(box->position.y, 25, 3);
    EXPECT_NEAR(box->position.x, 0, 0.5);
    EXPECT_NEAR(box->physicsBody->velocity().dy, 0, 1);
    EXPECT_NEAR(box->zRotation, 0, 1e-3);
    EXPECT_TRUE(box->physicsBody->isResting());
    const auto touching = box->physicsBody->allContactedBodies();
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(touching[0], scene->children()[0]->physicsBody);
    // The landing is reported (a small bounce may end and begin the contact again), with the impulse
    // that stopped the box (about its momentum: mass 1/9 at sqrt(2 g h) points per second).
    ASSERT_GE(scene->count(true), 1);
    EXPECT_EQ(scene->count(true), scene->count(false) + 1) << "touching at the end";
    const auto& landing = scene->events[0].contact;
    EXPECT_GT(landing.collisionImpulse, 0.5 * (1.0 / 9) * std::sqrt(2 * 1470.0 * 175));
    EXPECT_NEAR(std::abs(landing.contactNormal.dy), 1, 1e-3);
    EXPECT_NEAR(landing.contactPoint.y, 0, 2);
}

TEST(Physics, PhysicsRunsOnlyInAPresentedScene) {
    auto scene = std::make_shared<SKScene>(CGSize{500, 500});
    auto node = addNode(*scene, {0, 100}, SKPhysicsBody::rectangleOf({20, 20}));
    double clock = 0;
    run(*scene, 1, clock);
    EXPECT_DOUBLE_EQ(node->position.y, 100);
    scene->present(nullptr, scene->size);
    run(*scene, 0.5, clock);
    EXPECT_LT(node->position.y, 50);
}

TEST(Physics, DynamicBodiesWriteBackInTheirParentsSpace) {
    auto scene = presentedScene();
    auto parent = SKNode::node();
    parent->position = {300, 100};
    parent->setScale(2);
    scene->addChild(parent);
    auto child = addNode(*parent, {10, 20}, SKPhysicsBody::rectangleOf({10, 10}));
    addNode(*scene, {0, 0}, ground());
    double clock = 0;
    run(*scene, 3, clock);
    // At rest on the ground: the body is 20 x 20 in the scene (the parent doubles it), so its centre is at
    // scene y 10, which is (10 - 100) / 2 in the parent.
    EXPECT_NEAR(child->position.y, (10 - 100) / 2.0, 2);
    EXPECT_NEAR(child->position.x, 10, 0.5);
}

TEST(Physics, NonDynamicBodiesFollowTheirNodes) {
    auto scene = presentedScene();
    auto platformBody = SKPhysicsBody::rectangleOf({400, 20});
    platformBody->isDynamic = false;
    auto lift = addNode(*scene, {0, 0}, platformBody);
    auto box = addNode(*scene, {0, 40}, SKPhysicsBody::rectangleOf({30, 30}));
    double clock = 0;
    run(*scene, 1, clock);
    const double restingOffset = box->position.y - lift->position.y;
    EXPECT_NEAR(restingOffset, 25, 3);
    lift->run(SKAction::moveBy(0, 300, 2));
    run(*scene, 2.5, clock);
    EXPECT_NEAR(lift->position.y, 300, 1e-9);
    EXPECT_NEAR(box->position.y - lift->position.y, restingOffset, 4) << "carried up by the platform";
    EXPECT_EQ(scene->physicsWorld->body({0, 300}), platformBody);
    EXPECT_EQ(scene->physicsWorld->body({0, 0}), nullptr);
}

TEST(Physics, BodiesLeaveAndRejoinTheWorldInAnyOrder) {
    // Static squares in a row; some leave (first, middle, last, neighbours), then come back: the world
    // finds exactly the bodies in the tree at each point.
    const std::vector<std::vector<int>> leaving = {
        {0}, {9}, {4}, {0, 9}, {3, 4, 5}, {9, 0, 5, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (const auto& gone : leaving) {
        auto scene = presentedScene();
        std::vector<std::shared_ptr<SKNode>> nodes;
        std::vector<std::shared_ptr<SKPhysicsBody>> bodies;
        for (int i = 0; i < 10; ++i) {
            bodies.push_back(SKPhysicsBody::rectangleOf({20, 20}));
            bodies.back()->isDynamic = false;
            nodes.push_back(addNode(*scene, {i * 50.0, 0}, bodies.back()));
        }
        double clock = 0;
        run(*scene, 0.1, clock);
        for (int i : gone)
            nodes[static_cast<size_t>(i)]->removeFromParent();
        run(*scene, 0.1, clock);
        for (int i = 0; i < 10; ++i) {
            const bool left = std::find(gone.begin(), gone.end(), i) != gone.end();
            EXPECT_EQ(scene->physicsWorld->body({i * 50.0, 0}),
                      left ? nullptr : bodies[static_cast<size_t>(i)])
                << i;
        }
        for (int i : gone)
            scene->addChild(nodes[static_cast<size_t>(i)]);
        run(*scene, 0.1, clock);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(scene->physicsWorld->body({i * 50.0, 0}), nodes[static_cast<size_t>(i)]->physicsBody)
                << i;
    }
}

TEST(Physics, ABodyMovingWhenItsWorldWentJoinsAnotherWorld) {
    // A falling box whose scene is let go of while it falls, taken into another scene: that scene's
    // world lists it as moving, and lets go of it when it leaves.
    const auto box = SKPhysicsBody::rectangleOf({20, 20});
    std::shared_ptr<SKNode> node;
    double clock = 0;
    {
        auto first = presentedScene();
        node = addNode(*first, {0, 200}, box);
        run(*first, 0.2, clock);
        ASSERT_EQ(first->physicsWorld->bodiesMoving(*first), true);
        first->removeAllChildren();
    }
    auto second = presentedScene();
    second->addChild(node);
    run(*second, 0.1, clock);
    EXPECT_EQ(second->physicsWorld->bodiesMoving(*second), true) << "listed as moving in its new world";
    node->removeFromParent();
    run(*second, 0.1, clock);
    EXPECT_EQ(second->physicsWorld->bodiesMoving(*second), false);
}

TEST(Physics, MovingADynamicNodeMovesItsBody) {
    auto scene = presentedScene();
    auto body = SKPhysicsBody::rectangleOf({20, 20});
    body->affectedByGravity = false;
    auto node = addNode(*scene, {0, 0}, body);
    double clock = 0;
    run(*scene, 0.1, clock);
    node->position = {500, 500};
    run(*scene, 0.1, clock);
    EXPECT_NEAR(node->position.x, 500, 1e-3);
    EXPECT_EQ(scene->physicsWorld->body({500, 500}), body);
}

TEST(Physics, ImpulsesAndVelocitiesInPoints) {
    auto scene = presentedScene();
    auto body = SKPhysicsBody::rectangleOf({150, 150}); // mass 1
    body->affectedByGravity = false;
    body->linearDamping = 0;
    body->applyImpulse({300, 0}); // before the body is in a world
    auto node = addNode(*scene, {0, 0}, body);
    double clock = 0;
    run(*scene, 1.0 + 1.0 / 60, clock);
    EXPECT_NEAR(body->velocity().dx, 300, 1e-3);
    EXPECT_NEAR(node->position.x, 300, 1);
    body->setVelocity({0, -60});
    body->applyImpulse({0, 120});
    EXPECT_NEAR(body->velocity().dy, 60, 1e-3);
}

// Two bodies meet without gravity: A moves right into B. Which of them is pushed, and whether the
// contact is reported, follows from their masks.
TEST(Physics, MaskRulesDecidePushesAndReports) {
    struct Row {
        uint32_t catA, colA, ctA, catB, colB, ctB;
        bool aPushed, bPushed, reported;
    };
    const Row rows[] = {
        {1, 2, 0, 2, 1, 0, true, true, false},
        {1, 2, 0, 2, 0, 0, true, false, false},
        {1, 0, 0, 2, 1, 0, false, true, false},
        {1, 0, 2, 2, 0, 0, false, false, true},
        {1, 0, 0, 2, 0, 1, false, false, true},
        {1, 0, 0, 2, 0, 0, false, false, false},
        {0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, true, true, false},
        {4, 2, 2, 2, 4, 0, true, true, true},
        {0x80000000, 0x40000000, 0, 0x40000000, 0, 0x80000000, true, false, true},
    };
    int index = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(index++);
        auto scene = presentedScene();
        scene->physicsWorld->gravity = {0, 0};
        auto a = SKPhysicsBody::rectangleOf({50, 50});
        auto b = SKPhysicsBody::rectangleOf({50, 50});
        for (auto* body : {a.get(), b.get()}) {
            body->linearDamping = 0;
            body->allowsRotation = false;
        }
        a->categoryBitMask = r.catA, a->collisionBitMask = r.colA, a->contactTestBitMask = r.ctA;
        b->categoryBitMask = r.catB, b->collisionBitMask = r.colB, b->contactTestBitMask = r.ctB;
        a->setVelocity({300, 0});
        addNode(*scene, {-100, 0}, a);
        auto nodeB = addNode(*scene, {100, 0}, b);
        double clock = 0;
        run(*scene, 1.5, clock);
        if (r.aPushed)
            EXPECT_LT(a->velocity().dx, 200);
        else
            EXPECT_NEAR(a->velocity().dx, 300, 1e-3);
        if (r.bPushed)
            EXPECT_GT(nodeB->position.x, 110);
        else
            EXPECT_DOUBLE_EQ(nodeB->position.x, 100);
        EXPECT_EQ(scene->count(true), r.reported ? 1 : 0);
        if (r.reported && !scene->events.empty()) {
            const auto& c = scene->events[0].contact;
            EXPECT_TRUE((c.bodyA == a && c.bodyB == b) || (c.bodyA == b && c.bodyB == a));
            EXPECT_NEAR(c.contactPoint.x, 75, 3); // A's right side meets B's left side
            EXPECT_NEAR(std::hypot(c.contactNormal.dx, c.contactNormal.dy), 1, 1e-6);
        }
    }
}

TEST(Physics, ContactsBeginAndEndOnceAfterTheStep) {
    auto scene = presentedScene();
    // A sensor-like compound of three boxes that pushes nothing; the ball reports touching it.
    auto zone = SKPhysicsBody::bodies({SKPhysicsBody::rectangleOf({200, 40}, {0, 0}),
                                       SKPhysicsBody::rectangleOf({200, 40}, {0, 30}),
                                       SKPhysicsBody::circleOfRadius(30)});
    zone->isDynamic = false;
    zone->categoryBitMask = 2;
    zone->collisionBitMask = 0;
    auto ball = SKPhysicsBody::circleOfRadius(10);
    ball->categoryBitMask = 1;
    ball->collisionBitMask = 0;
    ball->contactTestBitMask = 2;
    addNode(*scene, {0, 0}, zone);
    auto ballNode = addNode(*scene, {0, 150}, ball);
    std::vector<double> positionsAtBegin;
    scene->onBegin = [&](const SKPhysicsContact& c) {
        positionsAtBegin.push_back(ballNode->position.y);
        EXPECT_GT(c.contactPoint.y, -40);
    };
    double clock = 0;
    run(*scene, 1.5, clock);
    EXPECT_LT(ballNode->position.y, -100) << "fell through";
    ASSERT_EQ(scene->count(true), 1);
    ASSERT_EQ(scene->count(false), 1);
    EXPECT_TRUE(scene->events[0].begin);
    // Delivered after the step: the node already stands where the step put it.
    ASSERT_EQ(positionsAtBegin.size(), 1u);
    EXPECT_LT(positionsAtBegin[0], 70);
}

TEST(Physics, ReplacingBodiesInsideContactCallbacksIsSafe) {
    auto scene = presentedScene();
    auto groundNode = addNode(*scene, {0, 0}, ground());
    groundNode->physicsBody->contactTestBitMask = 0xFFFFFFFF;
    std::vector<std::shared_ptr<SKNode>> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(addNode(*scene, {i * 60.0, 50.0 + i * 10}, SKPhysicsBody::rectangleOf({20, 20})));
    int replaced = 0;
    scene->onBegin = [&](const SKPhysicsContact& c) {
        for (const auto& body : {c.bodyA, c.bodyB}) {
            auto node = body->node();
            if (!node || node == groundNode) continue;
            // A new body of another size, and the old one dropped while the contact still holds it.
            node->physicsBody = SKPhysicsBody::rectangleOf({24, 24});
            ++replaced;
        }
        // Removing a node and giving the ground a fresh body inside the callback is fine too.
        if (replaced == 3) boxes[4]->removeFromParent();
    };
    // Another box gets a new body every frame while it rests on the ground.
    auto restless = addNode(*scene, {-200, 12}, SKPhysicsBody::rectangleOf({20, 20}));
    scene->onUpdate = [&](double) { restless->physicsBody = SKPhysicsBody::rectangleOf({20, 20}); };
    double clock = 0;
    run(*scene, 2, clock);
    EXPECT_GE(replaced, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(boxes[i]->position.y, 12, 3) << i;
    EXPECT_NEAR(restless->position.y, 10, 3);
}

TEST(Physics, BodiesMayMoveBetweenNodesAndScenes) {
    auto first = presentedScene();
    auto second = presentedScene();
    auto body = SKPhysicsBody::rectangleOf({20, 20});
    auto a = addNode(*first, {0, 500}, body);
    double clock = 0;
    first->tick(clock);
    second->tick(clock);
    clock += 1.0 / 60;
    a->physicsBody = nullptr;
    auto b = addNode(*second, {0, 500}, body);
    for (int i = 0; i < 30; ++i, clock += 1.0 / 60) {
        first->tick(clock);
        second->tick(clock);
    }
    EXPECT_DOUBLE_EQ(a->position.y, 500);
    EXPECT_LT(b->position.y, 450);
    EXPECT_EQ(body->node(), b);
    first.reset(); // the world goes first; the body lives on
    EXPECT_LT(body->velocity().dy, 0);
}

TEST(Physics, EveryWayABodyJoinsOrLeavesTheTreeIsSeenAtTheNextStep) {
    // The world looks for a scene's bodies only when one joined or left its tree: after still frames,
    // each change below is seen by the next step (a body found where its node stands, or none there).
    const auto box = [] {
        auto body = SKPhysicsBody::rectangleOf({20, 20});
        body->isDynamic = false;
        return body;
    };
    struct Case {
        const char* what;
        CGPoint at; // where the change leaves the body it returns (null: none)
        std::function<SKPhysicsBodyPtr(SKScene&, SKNode& holder, SKNode& layer)> change;
    };
    const auto above = [&](SKNode& parent) {
        auto node = SKNode::node();
        node->position = {0, 100};
        parent.addChild(node);
        return node;
    };
    const std::vector<Case> cases = {
        {"a body given to a node deep in the tree",
         {0, 100},
         [&](SKScene&, SKNode& holder, SKNode&) {
             auto inner = above(holder);
             inner->physicsBody = box();
             return SKPhysicsBodyPtr(inner->physicsBody);
         }},
        {"a subtree with a body on a grandchild added",
         {0, 100},
         [&](SKScene&, SKNode&, SKNode& layer) {
             auto top = SKNode::node();
             auto inner = above(*top);
             inner->physicsBody = box();
             layer.addChild(top);
             return SKPhysicsBodyPtr(inner->physicsBody);
         }},
        {"a body given to a node of a subtree out of the tree, the subtree then added",
         {0, 100},
         [&](SKScene&, SKNode&, SKNode& layer) {
             auto top = SKNode::node();
             auto inner = above(*top);
             layer.addChild(top);
             top->removeFromParent();
             inner->physicsBody = box();
             layer.addChild(top);
             return SKPhysicsBodyPtr(inner->physicsBody);
         }},
        {"the body taken away",
         {0, 0},
         [&](SKScene&, SKNode& holder, SKNode&) {
             holder.physicsBody.reset();
             return SKPhysicsBodyPtr();
         }},
        {"the body replaced",
         {0, 0},
         [&](SKScene&, SKNode& holder, SKNode&) {
             holder.physicsBody = box();
             return SKPhysicsBodyPtr(holder.physicsBody);
         }},
        {"the body moved to another node",
         {500, 0},
         [&](SKScene& scene, SKNode& holder, SKNode&) {
             auto other = SKNode::node();
             other->position = {500, 0};
             scene.addChild(other);
             other->physicsBody = holder.physicsBody;
             holder.physicsBody = nullptr;
             return SKPhysicsBodyPtr(other->physicsBody);
         }},
        {"the node's layer taken out of the tree",
         {0, 0},
         [&](SKScene&, SKNode&, SKNode& layer) {
             layer.removeFromParent();
             return SKPhysicsBodyPtr();
         }},
        {"the node moved under another parent, where it stood",
         {0, 0},
         [&](SKScene& scene, SKNode& holder, SKNode&) {
             auto other = SKNode::node();
             other->position = {300, 0};
             scene.addChild(other);
             holder.moveToParent(other);
             return SKPhysicsBodyPtr(holder.physicsBody);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = presentedScene();
        auto layer = SKNode::node();
        scene->addChild(layer);
        auto holder = addNode(*layer, {0, 0}, box());
        double clock = 0;
        run(*scene, 0.1, clock);
        ASSERT_EQ(scene->physicsWorld->body({0, 0}), holder->physicsBody);
        const auto expected = c.change(*scene, *holder, *layer);
        run(*scene, 1.0 / 60, clock);
        EXPECT_EQ(scene->physicsWorld->body(c.at), expected);
        if (c.at.x != 0 || c.at.y != 0) {
            EXPECT_EQ(scene->physicsWorld->body({0, 0}), holder->physicsBody);
        }
    }
}

TEST(Physics, AnEmptiedSceneLetsGoOfItsBodiesAndFillsAgain) {
    // Bodies that go with their nodes (nothing else holds them: the recorded contacts are let go of
    // first) end their contacts silently.
    auto scene = presentedScene();
    std::shared_ptr<SKPhysicsBody> groundBody;
    const auto fill = [&] {
        groundBody = ground();
        groundBody->contactTestBitMask = 0xFFFFFFFF;
        addNode(*scene, {0, 0}, groundBody);
        auto box = addNode(*scene, {0, 30}, SKPhysicsBody::rectangleOf({20, 20}));
        box->name = "box";
    };
    fill();
    double clock = 0;
    run(*scene, 1.5, clock);
    ASSERT_EQ(scene->count(true), 1);
    ASSERT_EQ(groundBody->allContactedBodies().size(), 1u);
    scene->events.clear();

    // Every body goes, and the scene fills again.
    scene->removeAllChildren();
    groundBody.reset();
    run(*scene, 0.1, clock);
    fill();
    run(*scene, 1.5, clock);
    ASSERT_EQ(scene->events.size(), 1u);
    EXPECT_TRUE(scene->events[0].begin);
    scene->events.clear();
    auto box = scene->childNode("box");
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->position.y, 10, 3);
    EXPECT_EQ(scene->physicsWorld->body({0, 10}), box->physicsBody);

    // One body goes: the ground touches nothing from then on, and holds the next box.
    box->removeFromParent();
    box.reset();
    EXPECT_TRUE(groundBody->allContactedBodies().empty());
    EXPECT_EQ(scene->physicsWorld->body({0, 10}), nullptr);
    run(*scene, 0.1, clock);
    auto next = addNode(*scene, {0, 30}, SKPhysicsBody::rectangleOf({20, 20}));
    run(*scene, 1.5, clock);
    ASSERT_EQ(scene->events.size(), 1u);
    EXPECT_TRUE(scene->events[0].begin);
    EXPECT_NEAR(next->position.y, 10, 3);
    ASSERT_EQ(groundBody->allContactedBodies().size(), 1u);
    EXPECT_EQ(groundBody->allContactedBodies()[0], next->physicsBody);
}

TEST(Physics, RingOutlineKeepsABallInItsHole) {
    QImage ring(64, 64, QImage::Format_ARGB32);
    ring.fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
            if (d <= 31 && d >= 20) ring.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    auto body = SKPhysicsBody::texture(SKTexture::withImage(ring), 0.5f, {128, 128});
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->area() * 150 * 150, M_PI * (62 * 62 - 40 * 40), 0.06 * M_PI * (62 * 62 - 40 * 40));
    body->isDynamic = false;
    auto scene = presentedScene();
    addNode(*scene, {0, 0}, body);
    auto ball = addNode(*scene, {0, 0}, SKPhysicsBody::circleOfRadius(10));
    double clock = 0;
    run(*scene, 2, clock);
    // The hole's radius is 40 points: the ball rests on its rim, inside.
    EXPECT_NEAR(ball->position.y, -30, 4);
    EXPECT_NEAR(ball->position.x, 0, 4);
}

TEST(Physics, PinnedBodiesStayAndPinJointsHold) {
    auto scene = presentedScene();
    auto wheel = SKPhysicsBody::rectangleOf({100, 10});
    wheel->pinned = true;
    auto wheelNode = addNode(*scene, {0, 200}, wheel);
    auto weight = addNode(*scene, {40, 220}, SKPhysicsBody::rectangleOf({10, 10}));
    // A pendulum: a bar pinned to a static anchor.
    auto anchor = SKPhysicsBody::circleOfRadius(2);
    anchor->isDynamic = false;
    anchor->collisionBitMask = 0;
    addNode(*scene, {-400, 400}, anchor);
    auto bob = SKPhysicsBody::circleOfRadius(10);
    bob->collisionBitMask = 0;
    auto bobNode = addNode(*scene, {-300, 400}, bob);
    auto pin = SKPhysicsJointPin::joint(anchor, bob, {-400, 400});
    scene->physicsWorld->add(pin);
    double clock = 0;
    run(*scene, 1.5, clock);
    EXPECT_NEAR(wheelNode->position.x, 0, 1e-6);
    EXPECT_NEAR(wheelNode->position.y, 200, 1e-6);
    EXPECT_LT(weight->position.y, 210);
    EXPECT_NE(wheelNode->zRotation, 0) << "the weight tips the pinned bar";
    EXPECT_NEAR(std::hypot(bobNode->position.x + 400, bobNode->position.y - 400), 100, 2);
    EXPECT_LT(bobNode->position.y, 390);
    scene->physicsWorld->remove(pin);
    run(*scene, 0.5, clock);
    EXPECT_LT(bobNode->position.y, 300) << "falls once unpinned";
}

TEST(Physics, PolygonsFromPaths) {
    auto square = SKPhysicsBody::polygonFrom(CGPath::rect({-75, -75, 150, 150}));
    EXPECT_DOUBLE_EQ(square->mass(), 1);
    // A path that starts away from its first corner (as a marker coordinate left unreplaced does): the
    // outline keeps that point.
    CGPath spike;
    spike.move({-9999, 0});
    for (CGPoint p : {CGPoint{-30, 0}, CGPoint{30, 0}, CGPoint{30, 30}})
        spike.addLine(p);
    spike.closeSubpath();
    auto body = SKPhysicsBody::polygonFrom(spike);
    double minX = 0;
    for (const auto& s : body->shapes())
        for (const auto& p : s.points)
            minX = std::min(minX, p.x);
    EXPECT_DOUBLE_EQ(minX, -9999);
    // Two subpaths give two pieces.
    CGPath two = CGPath::rect({0, 0, 10, 10});
    two.addRect({20, 0, 10, 10});
    EXPECT_EQ(SKPhysicsBody::polygonFrom(two)->shapes().size(), 2u);
}

TEST(Physics, OutlinesAreDrawnInThePhysicsOverlay) {
    auto scene = std::make_shared<SKScene>(CGSize{200, 200});
    scene->backgroundColor = SKColor{0, 0, 0, 1};
    auto node = SKNode::node();
    node->position = {0, 0};
    node->physicsBody =
        SKPhysicsBody::bodies({SKPhysicsBody::rectangleOf({100, 100}), SKPhysicsBody::circleOfRadius(20),
                               SKPhysicsBody::edgeFrom({-90, -90}, {90, -90})});
    scene->addChild(node);
    EXPECT_EQ(node->physicsBody->outlinePaths().size(), 3u);
    SKRenderOptions options;
    options.showsPhysics = true;
    const QImage with = renderSceneToImage(*scene, {200, 200}, options);
    const QImage without = renderSceneToImage(*scene, {200, 200});
    auto lit = [](const QImage& img, int x, int y) { return qBlue(img.pixel(x, y)) > 100; };
    // The rectangle's left side runs through view x 50; the edge along view y 190.
    EXPECT_TRUE(lit(with, 50, 100) || lit(with, 49, 100) || lit(with, 51, 100));
    EXPECT_TRUE(lit(with, 100, 190) || lit(with, 100, 189) || lit(with, 100, 191));
    EXPECT_FALSE(lit(without, 50, 100));
}

TEST(Physics, PreciseCollisionDetectionStopsFastBodiesAtThinEdges) {
    for (bool precise : {false, true}) {
        SCOPED_TRACE(precise);
        auto scene = presentedScene();
        addNode(*scene, {0, 0}, ground())->physicsBody->restitution = 0;
        auto bullet = SKPhysicsBody::rectangleOf({10, 10});
        bullet->usesPreciseCollisionDetection = precise;
        bullet->restitution = 0;
        bullet->setVelocity({0, -6000}); // 100 points a frame
        auto node = addNode(*scene, {0, 150}, bullet);
        double clock = 0;
        run(*scene, 0.5, clock);
        if (precise)
            EXPECT_NEAR(node->position.y, 5, 3);
        else
            EXPECT_LT(node->position.y, -100) << "checked only where it stands after each step";
    }
}

TEST(Physics, AOneSidedPushLetsABodyRestOnAnotherThatDoesNotGiveWay) {
    auto scene = presentedScene();
    auto shelf = SKPhysicsBody::rectangleOf({200, 20});
    shelf->affectedByGravity = false;
    shelf->categoryBitMask = 2;
    shelf->collisionBitMask = 0; // pushed by nothing
    auto shelfNode = addNode(*scene, {0, 0}, shelf);
    auto box = SKPhysicsBody::rectangleOf({30, 30});
    box->categoryBitMask = 1;
    box->collisionBitMask = 2;
    auto boxNode = addNode(*scene, {0, 100}, box);
    double clock = 0;
    run(*scene, 3, clock);
    EXPECT_NEAR(boxNode->position.y, 25, 3);
    EXPECT_NEAR(box->velocity().dy, 0, 5);
    EXPECT_DOUBLE_EQ(shelfNode->position.y, 0);
    EXPECT_EQ(shelf->velocity(), (CGVector{0, 0}));
}

TEST(Physics, GroundThatPushesNothingStillHoldsWhatItPushes) {
    // A ground whose own collision mask is 0 (as bodies built without one get) still stops a box whose
    // collision mask names the ground's category.
    auto scene = presentedScene();
    auto floor = ground();
    floor->categoryBitMask = 0x20;
    floor->collisionBitMask = 0;
    addNode(*scene, {0, 0}, floor);
    auto box = SKPhysicsBody::rectangleOf({30, 30});
    box->categoryBitMask = 1;
    box->collisionBitMask = 0x20;
    auto node = addNode(*scene, {0, 60}, box);
    double clock = 0;
    run(*scene, 3, clock);
    EXPECT_NEAR(node->position.y, 15, 3);
    EXPECT_TRUE(box->isResting());
}

TEST(Physics, FastBodiesKeepTheirSpeed) {
    auto scene = presentedScene();
    auto body = SKPhysicsBody::circleOfRadius(5);
    body->affectedByGravity = false;
    body->linearDamping = 0;
    body->setVelocity({6000, 0});
    auto node = addNode(*scene, {-1000, 0}, body);
    double clock = 0;
    run(*scene, 0.5 + 1.0 / 60, clock);
    EXPECT_NEAR(body->velocity().dx, 6000, 1e-3);
    EXPECT_NEAR(node->position.x, 2000, 1);
}

// The bodies the world lists as moved by its last step: a falling one, not a sleeping one nor the tiles
// it rests on; none for a scene at rest. Told only while the list holds for the scene: not once a body
// joined it since the step, nor for another scene.
TEST(Physics, TheMovingBodiesAreThoseTheLastStepMoved) {
    auto scene = presentedScene();
    addTileRow(*scene, 3);
    auto resting = addNode(*scene, {60, 30}, SKPhysicsBody::rectangleOf({20, 20}));
    double clock = 0;
    run(*scene, 3, clock);
    ASSERT_TRUE(resting->physicsBody->isResting());
    std::vector<SKPhysicsBody*> moved{nullptr};
    ASSERT_TRUE(scene->physicsWorld->movingBodies(*scene, moved));
    EXPECT_TRUE(moved.empty()) << "a scene at rest moved " << moved.size() << " bodies";

    auto falling = addNode(*scene, {0, 1000}, SKPhysicsBody::rectangleOf({20, 20}));
    EXPECT_FALSE(scene->physicsWorld->movingBodies(*scene, moved)) << "a body joined since the step";
    EXPECT_TRUE(moved.empty());
    run(*scene, 2.0 / 60, clock);
    ASSERT_TRUE(scene->physicsWorld->movingBodies(*scene, moved));
    EXPECT_EQ(moved, std::vector<SKPhysicsBody*>{falling->physicsBody.get()});
    const auto other = presentedScene();
    EXPECT_FALSE(scene->physicsWorld->movingBodies(*other, moved)) << "another scene's bodies";
}

// The lowest point of the bodies that are not dynamic, below a height: the bodies of dynamic nodes (one
// falling far below them) and those under the node left out do not count. It follows the bodies as the
// steps take them in (one moved lower, one taken out, all of them scrolled together), and is the same
// when asked again.
TEST(Physics, TheLowestStillBodyFollowsTheBodiesThatStay) {
    // (to within what the simulation's single precision keeps of a few hundred points)
    const auto lowestAt = [](std::optional<CGFloat> lowest, CGFloat y) {
        return lowest && std::abs(*lowest - y) < 1e-3;
    };
    auto scene = presentedScene();
    auto layer = SKNode::node();
    auto ground = SKNode::node();
    scene->addChild(layer);
    scene->addChild(ground);
    const auto tile = [](bool dynamic) {
        auto body = SKPhysicsBody::rectangleOf({60, 20});
        body->isDynamic = dynamic;
        return body;
    };
    addNode(*layer, {0, -100}, tile(false));                // bottom -110
    auto lower = addNode(*layer, {300, -300}, tile(false)); // bottom -310
    addNode(*ground, {600, -500}, tile(false));             // bottom -510, left out
    auto falling = addNode(*layer, {900, -2000}, tile(true));
    auto& world = *scene->physicsWorld;
    EXPECT_EQ(world.lowestStillBodyBelow(0), std::nullopt) << "before the first step";
    double clock = 0;
    run(*scene, 1.0 / 60, clock);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(0), -510);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(0, ground.get()), -310);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(0, ground.get()), -310);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(-200, ground.get()), -310);
    EXPECT_EQ(world.lowestStillBodyBelow(-400, ground.get()), std::nullopt);
    run(*scene, 1, clock);
    ASSERT_LT(falling->position.y, -2500);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(0, ground.get()), -310);

    lower->position = {300, -800};
    run(*scene, 1.0 / 60, clock);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(0, ground.get()), -810) << "moved lower";
    lower->removeFromParent();
    run(*scene, 1.0 / 60, clock);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(0, ground.get()), -110) << "taken out";
    for (const auto& node : {layer, ground})
        node->position = {50, 1000};
    run(*scene, 1.0 / 60, clock);
    EXPECT_PRED2(lowestAt, world.lowestStillBodyBelow(1000, ground.get()), 890) << "scrolled";
}
