// Physics bodies of level-object nodes, the obstacle body, and a level scene whose bodies fall onto
// the ground and report their contacts through the scene's delegates.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNodeSharedBase.h"
#include "Trovalinth/Helpers/ObstacleCreationHelper.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace trovalinth;
using platform::SKPhysicsBody;
using platform::SKPhysicsContact;
using platform::SKPhysicsShape;
using platform::SKTexture;

namespace {

// Fills every pixel with opaque black in ARGB32, giving a texture of the requested size with full
// alpha everywhere.
std::shared_ptr<SKTexture> opaqueTexture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return SKTexture::withImage(image);
}

// A sprite with a white colour and an optional texture. Tests that depend on a texture's own size
// pass one in; the others leave it null.
std::shared_ptr<SKSpriteNodeSharedBase> makeNode(CGSize size, std::shared_ptr<SKTexture> texture = nullptr) {
    return std::make_shared<SKSpriteNodeSharedBase>(std::move(texture), platform::SKColor::whiteColor(),
                                                    size);
}

// Orders vertices by x, then by y, so comparisons do not depend on the order in which the body
// stores them.
std::vector<CGPoint> sorted(std::vector<CGPoint> points) {
    std::sort(points.begin(), points.end(),
              [](CGPoint a, CGPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return points;
}

// The mean of the vertices, found by dividing each term by the count. It locates a shape's offset
// whatever its winding or starting vertex.
CGPoint centroid(const SKPhysicsShape& shape) {
    CGPoint c;
    for (const auto& p : shape.points) {
        c.x += p.x / shape.points.size();
        c.y += p.y / shape.points.size();
    }
    return c;
}

// Builds a polygon entry from point strings by parsing each one with Point::make. The remaining
// fields are fixed the same way for every test here.
PolyPhysics polygon(std::vector<std::string> points) {
    std::vector<Point> list;
    for (auto& p : points)
        list.push_back(Point::make(std::move(p)));
    return PolyPhysics::make("none", std::move(list), std::nullopt, std::nullopt);
}

// A node that counts how often its buildPhysicsProperties runs (through virtual dispatch).
struct CountingNode : SKSpriteNodeSharedBase {
    // A 40 x 40 node without a texture, so every variant starts from the same size.
    CountingNode() : SKSpriteNodeSharedBase(nullptr, platform::SKColor::whiteColor(), CGSize{40, 40}) {}
    int builds = 0;
    // Counts the call and then forwards every argument unchanged, so the base still applies the
    // properties. Each addPhysics variant is expected to reach this override exactly once.
    void buildPhysicsProperties(uint32_t category, std::optional<uint32_t> collision,
                                std::optional<uint32_t> contact, bool isDynamic, bool useGravity,
                                bool allowsRotation, bool usePrecision, bool isPinned) override {
        ++builds;
        SKSpriteNodeSharedBase::buildPhysicsProperties(category, collision, contact, isDynamic, useGravity,
                                                       allowsRotation, usePrecision, isPinned);
    }
};

} // namespace

// Every variant passes category 2 and no collision or contact mask. The flags follow the order of
// buildPhysicsProperties' parameters: isDynamic false, useGravity true, allowsRotation false,
// usePrecision true, isPinned true.
TEST(RuntimeNodePhysics, EveryVariantSetsFlagsMasksAndNoBounce) {
    const auto tex = opaqueTexture(8, 8);
    const std::vector<std::pair<std::string, std::function<void(SKSpriteNodeSharedBase&)>>> variants = {
        {"texture",
         [&](auto& n) {
             n.addPhysics(tex, CGSize{30, 30}, 2, std::nullopt, std::nullopt, false, true, false, true, true);
         }},
        {"imageName",
         [](auto& n) {
             // An image name that resolves to nothing. A body is still expected, with its
             // properties set.
             n.addPhysics(std::string("missing_image"), 2, std::nullopt, std::nullopt, false, true, false,
                          true, true);
         }},
        {"size",
         [](auto& n) {
             n.addPhysics(CGSize{30, 20}, 2, std::nullopt, std::nullopt, false, true, false, true, true);
         }},
        {"edge",
         [](auto& n) {
             n.addPhysics(CGPoint{0, 0}, CGPoint{10, 0}, 2, std::nullopt, std::nullopt, false, true, false,
                          true, true);
         }},
        {"edges",
         [](auto& n) {
             n.addPhysicsEdges({SKPhysicsBody::edgeFrom({0, 0}, {1, 1})}, 2, std::nullopt, std::nullopt,
                               false, true, false, true, true);
         }},
        {"bodies",
         [](auto& n) {
             // An empty body list still yields a body that carries the properties.
             n.addPhysics(SKSpriteNodeSharedBase::BodyList{}, 2, std::nullopt, std::nullopt, false, true,
                          false, true, true);
         }},
        {"polygons",
         [](auto& n) {
             n.addPhysics(std::vector<PolyPhysics>{polygon({"{0,0}", "{10,0}", "{0,10}"})}, 2, std::nullopt,
                          std::nullopt, false, true, false, true, true);
         }},
        {"radius",
         [](auto& n) {
             n.addPhysics(CGFloat{5}, CGPoint{}, 2, std::nullopt, std::nullopt, false, true, false, true,
                          true);
         }},
        {"rectangle",
         [](auto& n) {
             n.addPhysics(CGSize{5, 5}, CGPoint{1, 1}, 2, std::nullopt, std::nullopt, false, true, false,
                          true, true);
         }},
    };
    for (const auto& [name, add] : variants) {
        SCOPED_TRACE(name);
        CountingNode node;
        // A prior body, so the check below shows that each variant replaces it rather than editing
        // it.
        node.physicsBody = SKPhysicsBody::circleOfRadius(3);
        const platform::SKPhysicsBodyPtr before = node.physicsBody;
        add(node);
        EXPECT_EQ(node.builds, 1);
        ASSERT_NE(node.physicsBody, nullptr);
        EXPECT_NE(node.physicsBody, before);
        const auto& b = *node.physicsBody;
        EXPECT_FALSE(b.isDynamic);
        EXPECT_TRUE(b.pinned);
        EXPECT_TRUE(b.affectedByGravity);
        EXPECT_EQ(b.categoryBitMask, 2u);
        EXPECT_EQ(b.contactTestBitMask, 0u); // absent masks are 0, not the platform's defaults
        EXPECT_EQ(b.collisionBitMask, 0u);
        EXPECT_FALSE(b.allowsRotation);
        EXPECT_TRUE(b.usesPreciseCollisionDetection);
        // Restitution is expected to be zero for every variant, so bodies do not bounce.
        EXPECT_EQ(b.restitution, 0);
    }
}

TEST(RuntimeNodePhysics, BuildPropertiesWithMasksAndWithoutBody) {
    auto node = makeNode({10, 10});
    node->buildPhysicsProperties(1, 2, 3, true, false, true, false, false); // no body: nothing happens
    EXPECT_EQ(node->physicsBody, nullptr);
    // Three distinct bits, so a mix-up between the mask slots shows up in the checks.
    node->addPhysics(CGSize{10, 10}, 0x20, 0x8, 0x400, true, false, true, false, false);
    EXPECT_EQ(node->physicsBody->categoryBitMask, 0x20u);
    EXPECT_EQ(node->physicsBody->collisionBitMask, 0x8u);
    EXPECT_EQ(node->physicsBody->contactTestBitMask, 0x400u);
    EXPECT_TRUE(node->physicsBody->isDynamic);
    EXPECT_FALSE(node->physicsBody->affectedByGravity);
    // Re-applied on the current body.
    node->buildPhysicsProperties(4, std::nullopt, 16, false, true, true, false, false);
    EXPECT_EQ(node->physicsBody->categoryBitMask, 4u);
    // An absent collision mask resets to 0 rather than keeping the 0x8 set earlier.
    EXPECT_EQ(node->physicsBody->collisionBitMask, 0u);
    EXPECT_EQ(node->physicsBody->contactTestBitMask, 16u);
}

// The CGPoint argument is the shape's centre in node space. A circle of radius 7 sits exactly on
// it, and a 20 x 10 rectangle centred on (0, 0) spans -10..10 by -5..5.
TEST(RuntimeNodePhysics, CentredAndOffsetCirclesAndRectangles) {
    auto node = makeNode({10, 10});
    node->addPhysics(CGFloat{7}, CGPoint{0, 0}, 1, std::nullopt, std::nullopt, true, true, true, false,
                     false);
    ASSERT_EQ(node->physicsBody->shapes().size(), 1u);
    EXPECT_EQ(node->physicsBody->shapes()[0].center, (CGPoint{0, 0}));
    EXPECT_EQ(node->physicsBody->shapes()[0].radius, 7);
    node->addPhysics(CGFloat{7}, CGPoint{0, 0.1}, 1, std::nullopt, std::nullopt, true, true, true, false,
                     false);
    EXPECT_EQ(node->physicsBody->shapes()[0].center, (CGPoint{0, 0.1}));

    node->addPhysics(CGSize{20, 10}, CGPoint{0, 0}, 1, std::nullopt, std::nullopt, true, true, true, false,
                     false);
    ASSERT_EQ(node->physicsBody->shapes().size(), 1u);
    EXPECT_EQ(sorted(node->physicsBody->shapes()[0].points),
              (std::vector<CGPoint>{{-10, -5}, {-10, 5}, {10, -5}, {10, 5}}));
    node->addPhysics(CGSize{20, 10}, CGPoint{0, 0.1}, 1, std::nullopt, std::nullopt, true, true, true, false,
                     false);
    // With the centre moved to (0, 0.1), the rectangle's vertex mean follows it. A tolerance is
    // used because the corners are floating-point values.
    const CGPoint c = centroid(node->physicsBody->shapes()[0]);
    EXPECT_NEAR(c.x, 0, 1e-9);
    EXPECT_NEAR(c.y, 0.1, 1e-9);
}

// The edge-list and body-list variants take the same three parts and must produce matching shapes
// in the same order.
TEST(RuntimeNodePhysics, EdgesAndBodiesVariantsGiveTheSameBody) {
    const SKSpriteNodeSharedBase::BodyList parts = {SKPhysicsBody::edgeFrom({0, 0}, {10, 0}),
                                                    SKPhysicsBody::circleOfRadius(4, {2, 2}),
                                                    SKPhysicsBody::rectangleOf({6, 6})};
    auto a = makeNode({10, 10});
    auto b = makeNode({10, 10});
    a->addPhysicsEdges(parts, 1, 2, 4, true, true, true, false, false);
    b->addPhysics(parts, 1, 2, 4, true, true, true, false, false);
    ASSERT_EQ(a->physicsBody->shapes().size(), 3u);
    ASSERT_EQ(b->physicsBody->shapes().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a->physicsBody->shapes()[i].kind, b->physicsBody->shapes()[i].kind);
        EXPECT_EQ(a->physicsBody->shapes()[i].points, b->physicsBody->shapes()[i].points);
        EXPECT_EQ(a->physicsBody->shapes()[i].center, b->physicsBody->shapes()[i].center);
    }
    EXPECT_EQ(a->physicsBody->shapes()[0].kind, SKPhysicsShape::Kind::edge); // in list order
    EXPECT_EQ(a->physicsBody->shapes()[1].kind, SKPhysicsShape::Kind::circle);
}

TEST(RuntimeNodePhysics, PolygonPointsMarkersAndRounding) {
    // Texture 100 x 60 on a node drawn at 10 x 10: the markers use the texture's size.
    auto node = makeNode({10, 10}, opaqueTexture(100, 60));
    struct Row {
        std::vector<std::string> points;
        std::vector<CGPoint> expected;
    };
    // Worked numbers: the x marker -9999 becomes -100 / 2 = -50 and the y marker becomes -60 / 2 =
    // -30, and the 10 x 10 node size plays no part. 12.34 rounds to 12.3 and 5.06 rounds to 5.1.
    const std::vector<Row> table = {
        {{"{-9999,0}", "{10,0}", "{10,10}"}, {{-50, 0}, {10, 0}, {10, 10}}},     // x marker; y kept
        {{"{0,-9999}", "{10,0}", "{10,10}"}, {{0, -30}, {10, 0}, {10, 10}}},     // y marker
        {{"{-9999,-9999}", "{10,0}", "{0,10}"}, {{-50, -30}, {0, 10}, {10, 0}}}, // both
        {{"{9999,0}", "{0,10}", "{0,0}"}, {{0, 0}, {0, 10}, {9999, 0}}},         // 9999 is no marker
        {{"{12.34,0}", "{0,0}", "{0,5.06}"}, {{0, 0}, {0, 5.1}, {12.3, 0}}},     // nearest tenth
        {{"bad", "{10,0}", "{0,10}"}, {{0, 0}, {0, 10}, {10, 0}}},               // no pair: (0, 0)
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.points[0]);
        // The same node is reused. Each call replaces its body, so exactly one shape is expected
        // per row.
        node->addPhysics(std::vector<PolyPhysics>{polygon(row.points)}, 1, std::nullopt, std::nullopt, true,
                         true, true, false, false);
        ASSERT_EQ(node->physicsBody->shapes().size(), 1u);
        // Sorted because only the set of vertices is checked, not their order.
        const auto got = sorted(node->physicsBody->shapes()[0].points);
        ASSERT_EQ(got.size(), row.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, row.expected[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, row.expected[i].y, 1e-9);
        }
    }
}

// Two polygons far apart in x end up in one body as two shapes, in list order. The first is
// centred below x = 10 and the second beyond x = 100.
TEST(RuntimeNodePhysics, PolygonListsMakeOneCompoundBodyInOrder) {
    auto node = makeNode({10, 10}, opaqueTexture(10, 10));
    node->addPhysics(std::vector<PolyPhysics>{polygon({"{0,0}", "{10,0}", "{0,10}"}),
                                              polygon({"{100,0}", "{110,0}", "{100,10}"})},
                     1, std::nullopt, std::nullopt, true, true, true, false, false);
    const auto& shapes = node->physicsBody->shapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_LT(centroid(shapes[0]).x, 10);
    EXPECT_GT(centroid(shapes[1]).x, 100);
    // No entries: a body without shapes, flags still set.
    node->addPhysics(std::vector<PolyPhysics>{}, 8, std::nullopt, std::nullopt, false, true, true, false,
                     false);
    ASSERT_NE(node->physicsBody, nullptr);
    EXPECT_TRUE(node->physicsBody->shapes().empty());
    // The category is applied even though the body has no shapes.
    EXPECT_EQ(node->physicsBody->categoryBitMask, 8u);
}

// Covers degenerate inputs: zero width, zero size with an offset, zero and negative radii, a
// zero-length edge, polygons with 0, 1 or 2 points or three collinear points, an empty texture and
// a zero target size. Each node gets either no body or a body without shapes. The scene must then
// step ten frames with all of them attached.
TEST(RuntimeNodePhysics, DegenerateShapesAreSkipped) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{500, 500});
    // Presenting makes ticks step the physics, so the degenerate bodies really go through the
    // simulation.
    scene->present(nullptr, {500, 500});
    std::vector<std::function<void(SKSpriteNodeSharedBase&)>> adds = {
        [](auto& n) {
            n.addPhysics(CGSize{0, 10}, 1, 1, 1, true, true, true, false, false);
        },
        [](auto& n) {
            n.addPhysics(CGSize{0, 0}, CGPoint{1, 1}, 1, 1, 1, true, true, true, false, false);
        },
        [](auto& n) { n.addPhysics(CGFloat{0}, CGPoint{}, 1, 1, 1, true, true, true, false, false); },
        [](auto& n) {
            n.addPhysics(CGFloat{-2}, CGPoint{3, 3}, 1, 1, 1, true, true, true, false, false);
        },
        [](auto& n) {
            n.addPhysics(CGPoint{4, 4}, CGPoint{4, 4}, 1, 1, 1, true, true, true, false, false);
        },
        [](auto& n) {
            n.addPhysics(std::vector<PolyPhysics>{polygon({}), polygon({"{1,1}"}),
                                                  polygon({"{0,0}", "{5,5}"}),
                                                  polygon({"{0,0}", "{5,5}", "{10,10}"})},
                         1, 1, 1, true, true, true, false, false);
        },
        [](auto& n) {
            n.addPhysics(SKTexture::empty(), CGSize{10, 10}, 1, 1, 1, true, true, true, false, false);
        },
        [](auto& n) {
            n.addPhysics(opaqueTexture(4, 4), CGSize{0, 0}, 1, 1, 1, true, true, true, false, false);
        },
    };
    for (auto& add : adds) {
        auto node = makeNode({0, 0});
        add(*node);
        // Both outcomes are accepted; only a shape built from degenerate input fails the test.
        if (node->physicsBody) {
            EXPECT_TRUE(node->physicsBody->shapes().empty());
        }
        scene->addChild(node);
    }
    double t = 0;
    // Ten frames of 1/60 s each.
    for (int i = 0; i < 10; ++i, t += 1.0 / 60)
        scene->tick(t);
}

// --- obstacle body

namespace {

// An obstacle record with only its physics set; every other field keeps its default.
Obstacle recordWith(std::optional<PhysicsProperty> physics) {
    Obstacle o;
    o.physics = std::move(physics);
    return o;
}

// An edge entry built from two point strings, with its other two fields absent.
EdgePhysics edge(std::string from, std::string to) {
    return EdgePhysics::make(std::move(from), std::move(to), std::nullopt, std::nullopt);
}

} // namespace

TEST(RuntimeObstacleBody, EdgesWithMarkersSpanTheNode) {
    PhysicsProperty physics;
    physics.edges =
        std::vector<EdgePhysics>{edge("{-9999,-9999}", "{9999,9999}"), edge("{9999,-9999}", "{-9999,9999}")};
    // On the 80 x 40 node, the first edge's -9999 start becomes (-40, -20) and its 9999 end
    // becomes (40, 20), half the node size in each direction.
    const auto bodies = obstacleShapeBodies(physics, CGSize{80, 40});
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]->shapes()[0].points, (std::vector<CGPoint>{{-40, -20}, {40, 20}}));
    // Only a start of -9999 and an end of 9999 are markers.
    EXPECT_EQ(bodies[1]->shapes()[0].points, (std::vector<CGPoint>{{9999, -20}, {-9999, 20}}));
}

// Only edges, radiuses and rectangles reach the body. The expected shapes come out in that order,
// whatever order the lists were assigned in.
TEST(RuntimeObstacleBody, ShapeOrderCirclesCentredRectanglesOnTheirCentre) {
    PhysicsProperty physics;
    physics.rectangles = std::vector<RectanglePhysics>{
        RectanglePhysics::make("{10,10}", "{20,0}", std::nullopt, std::nullopt),
        RectanglePhysics::make("{10,10}", std::nullopt, std::nullopt, std::nullopt)};
    physics.radiuses =
        std::vector<RadiusPhysics>{RadiusPhysics::make(5, "{30,30}", std::nullopt, std::nullopt)};
    physics.edges = std::vector<EdgePhysics>{edge("{0,0}", "{1,0}")};
    physics.polygons = std::vector<PolyPhysics>{polygon({"{0,0}", "{10,0}", "{0,10}"})};
    auto node = makeNode({50, 50});
    buildObstacleBody(*node, recordWith(physics), "rock", {}, {}, {}, CGPoint{}, false, false, false, false);
    const auto& shapes = node->physicsBody->shapes();
    ASSERT_EQ(shapes.size(), 4u); // polygons are not used
    EXPECT_EQ(shapes[0].kind, SKPhysicsShape::Kind::edge);
    EXPECT_EQ(shapes[1].kind, SKPhysicsShape::Kind::circle);
    EXPECT_EQ(shapes[1].center, (CGPoint{0, 0})); // its configured centre is not used
    EXPECT_EQ(shapes[2].kind, SKPhysicsShape::Kind::polygon);
    // The rectangle given a centre is placed on it, with vertex mean x = 20; the one without a
    // centre sits on the node's origin.
    EXPECT_NEAR(centroid(shapes[2]).x, 20, 1e-9);
    EXPECT_NEAR(centroid(shapes[3]).x, 0, 1e-9);
}

TEST(RuntimeObstacleBody, MasksFlagsAndImageFallback) {
    using C = collisionTypes;
    // No physics record: the outline of the image (the placeholder for a missing one) at the node's size.
    auto node = makeNode({40, 40});
    node->objectClassType = {objectClassType::hideOnTouch};
    // With all four flags true, the body is expected to be dynamic, gravity-affected, precise and
    // pinned, while rotation stays off.
    buildObstacleBody(*node, recordWith(std::nullopt), "no_such_image", {}, {}, {}, CGPoint{}, true, true,
                      true, true);
    ASSERT_NE(node->physicsBody, nullptr);
    EXPECT_FALSE(node->physicsBody->shapes().empty());
    // With every mask list empty, the expected category is 4 and the other two masks are 0.
    EXPECT_EQ(node->physicsBody->categoryBitMask, 4u);
    EXPECT_EQ(node->physicsBody->collisionBitMask, 0u);
    EXPECT_EQ(node->physicsBody->contactTestBitMask, 0u);
    EXPECT_TRUE(node->physicsBody->isDynamic);
    EXPECT_TRUE(node->physicsBody->affectedByGravity);
    EXPECT_TRUE(node->physicsBody->usesPreciseCollisionDetection);
    EXPECT_TRUE(node->physicsBody->pinned);
    EXPECT_FALSE(node->physicsBody->allowsRotation);
    // Empty lists in a present record also fall back to the image.
    buildObstacleBody(*node, recordWith(PhysicsProperty{}), "no_such_image", {C::floor},
                      {C::humanPlayer, C::enemyTouch}, {C::humanPlayer}, CGPoint{}, false, false, false,
                      false);
    // The mask lists become bit masks. The expected values show the second list feeding the
    // contact mask and the third list feeding the collision mask.
    EXPECT_FALSE(node->physicsBody->shapes().empty());
    EXPECT_EQ(node->physicsBody->categoryBitMask, 0x20u);
    EXPECT_EQ(node->physicsBody->contactTestBitMask, 0x401u);
    EXPECT_EQ(node->physicsBody->collisionBitMask, 0x1u);
}

// A class list holding only springboardMushroom gives the 150 x 150 rectangle a mass of 10000.
// Once the list has a second entry, the mass is expected to be 1.
TEST(RuntimeObstacleBody, SpringboardMass) {
    PhysicsProperty physics;
    physics.rectangles = std::vector<RectanglePhysics>{
        RectanglePhysics::make("{150,150}", std::nullopt, std::nullopt, std::nullopt)};
    auto node = makeNode({150, 150});
    node->objectClassType = {objectClassType::springboardMushroom};
    buildObstacleBody(*node, recordWith(physics), "x", {}, {}, {}, CGPoint{}, true, true, false, false);
    EXPECT_EQ(node->physicsBody->mass(), 10000);
    node->objectClassType = {objectClassType::springboardMushroom, objectClassType::none};
    buildObstacleBody(*node, recordWith(physics), "x", {}, {}, {}, CGPoint{}, true, true, false, false);
    EXPECT_DOUBLE_EQ(node->physicsBody->mass(), 1);
}

// --- a level scene with falling bodies

namespace {

// Serves as both delegates and logs every callback in order, so the test can check where contacts
// fall within a frame.
struct LevelDelegate : SceneBaseCustomDelegate, SceneBaseContactDelegate {
    std::vector<std::string> log;
    // Name pairs of begun contacts, each ordered so that bodyA/bodyB order does not matter; "?"
    // marks a body without a node.
    std::vector<std::pair<std::string, std::string>> begun;
    int updates = 0;
    int finishes = 0;
    void didMoveScene(platform::SKView*) override { log.push_back("didMoveScene"); }
    void manageSceneCallbacks(callbackType, const std::string&, const std::any&) override {}
    void updateScene(double) override {
        ++updates;
        log.push_back("update");
    }
    void didFinishSceneUpdate() override {
        ++finishes;
        log.push_back("finish");
    }
    void didBeginContact(const SKPhysicsContact& c) override {
        log.push_back("begin");
        std::string a = c.bodyA->node() ? c.bodyA->node()->name : "?";
        std::string b = c.bodyB->node() ? c.bodyB->node()->name : "?";
        if (b < a) std::swap(a, b);
        begun.emplace_back(a, b);
    }
    void didEndContact(const SKPhysicsContact&) override { log.push_back("end"); }
};

} // namespace

TEST(RuntimeLevelScene, BodiesFallOntoTheGroundAndReportThroughTheDelegates) {
    using C = collisionTypes;
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{1000, 600});
    auto delegate = std::make_shared<LevelDelegate>();
    scene->customDelegate = delegate;
    scene->contactDelegate = delegate;
    scene->groundBaseVariants = {CGRect{{-500, -300}, {1000, 100}}};

    const uint32_t floor = rawValue(C::floor), player = rawValue(C::humanPlayer),
                   box = rawValue(C::staticObjectMovable);
    auto ground = makeNode({1000, 20});
    ground->name = "ground";
    // The edge sits 10 above the node at -210, so the ground surface is at -200.
    ground->position = {0, -210};
    // Category floor, no masks and every flag false: a static edge.
    ground->addPhysics(CGPoint{-500, 10}, CGPoint{500, 10}, floor, std::nullopt, std::nullopt, false, false,
                       false, false, false);
    scene->addChild(ground);

    // A hero that reports touching the floor, and a crate that only lands on it (no report).
    auto hero = makeNode({40, 40});
    hero->name = "hero";
    hero->position = getConvertedPosition(CGPoint{-100, 0}, hero->size, CGPoint{0.5, 0.5}, true,
                                          CGPoint{0, 150}, *scene, *scene);
    // The hero has category player, collides with the floor and boxes, and asks for contact
    // reports with the floor only. It is dynamic and under gravity.
    hero->addPhysics(CGSize{40, 40}, player, floor | box, floor, true, true, false, false, false);
    scene->addChild(hero);
    auto crate = makeNode({40, 40});
    crate->name = "crate";
    crate->position = {200, 0};
    // The crate has category box, collides with the floor and has no contact mask, so its landing
    // is never reported.
    crate->addPhysics(CGSize{40, 40}, CGPoint{0, 0}, box, floor, std::nullopt, true, true, false, false,
                      false);
    scene->addChild(crate);
    // The expected y is -300 + 20 + 150 = -130. This matches the ground rectangle's y of -300,
    // half the hero's 40-point height and the 150 offset passed in.
    EXPECT_EQ(hero->position, (CGPoint{-100, -300 + 20 + 150}));

    // Not presented: frames reach the delegate, but nothing moves and no contact is reported.
    scene->tick(0);
    scene->tick(0.5);
    EXPECT_EQ(hero->position.y, -130);
    EXPECT_TRUE(delegate->begun.empty());

    // Presenting ends with didMoveScene. The log and counters are then reset so that the counts
    // below cover only the simulated frames.
    scene->present(nullptr, scene->size);
    EXPECT_EQ(delegate->log.back(), "didMoveScene");
    delegate->log.clear();
    delegate->updates = delegate->finishes = 0;
    double t = 1;
    // 180 frames of 1/60 s make three seconds starting from t = 1, long enough for both bodies to
    // land.
    for (int i = 0; i < 180; ++i, t += 1.0 / 60)
        scene->tick(t);
    EXPECT_EQ(delegate->updates, 180);
    EXPECT_EQ(delegate->finishes, 180);
    // Both rest on the ground's edge at -200, their centres half their height above.
    EXPECT_NEAR(hero->position.y, -180, 3);
    EXPECT_NEAR(crate->position.y, -180, 3);
    // Exactly one begin, between hero and ground, because the crate has no contact mask.
    ASSERT_EQ(delegate->begun.size(), 1u);
    EXPECT_EQ(delegate->begun[0], (std::pair<std::string, std::string>{"ground", "hero"}));
    // Every contact arrived between a frame's update and its finish.
    const auto begin = std::find(delegate->log.begin(), delegate->log.end(), "begin");
    ASSERT_NE(begin, delegate->log.end());
    EXPECT_EQ(*(begin - 1), "update");
    EXPECT_EQ(*(begin + 1), "finish");

    // Lifting the hero off the ground ends the contact.
    hero->position = {hero->position.x, 200};
    // The velocity is zeroed so the lifted hero does not carry its old speed into the next five
    // frames.
    hero->physicsBody->setVelocity({0, 0});
    for (int i = 0; i < 5; ++i, t += 1.0 / 60)
        scene->tick(t);
    // At least one end is logged within those five frames.
    EXPECT_NE(std::find(delegate->log.begin(), delegate->log.end(), "end"), delegate->log.end());
    scene->customDelegate.reset(); // the game breaks the cycle when the level ends
    scene->contactDelegate.reset();
}
