// Textures and atlases from the resource root; paths and dashes.
#include "platform/geometry/path.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {
// Folder of fixture images built from the TROVALINTH_FIXTURES macro; each test here points the
// resource root at it through ResourceRoot.
const std::string kImages = std::string(TROVALINTH_FIXTURES) + "/scene/images";

// Points SKResources at the fixture images for one test and sets the root back to "." when it goes
// out of scope, so no later test loads from the fixtures by accident.
struct ResourceRoot {
    ResourceRoot() { SKResources::setRoot(kImages); }
    ~ResourceRoot() { SKResources::setRoot("."); }
};
} // namespace

TEST(SceneTextures, NamedImagesSizesInPointsAndIdentity) {
    ResourceRoot root;
    struct Case {
        const char* name;
        CGSize size;
    } cases[] = {
        {"hero", {4, 2}}, {"hero.png", {4, 2}}, {"big", {4, 3}}, {"big@2x", {4, 3}}, {"tri", {3, 3}}};
    for (const auto& c : cases) {
        auto t = SKTexture::named(c.name);
        EXPECT_FALSE(t->isPlaceholder()) << c.name;
        EXPECT_EQ(t->size(), c.size) << c.name;
    }
    // A second lookup of the same name gives the same texture object, so textures are cached by
    // name.
    EXPECT_EQ(SKTexture::named("hero"), SKTexture::named("hero"));
    EXPECT_EQ(SKTexture::named("big")->image().width(), 8);
    // Kept only to compare identity once the cache has been dropped.
    auto before = SKTexture::named("hero");
    SKResources::setRoot(kImages); // a new root drops the cache
    EXPECT_NE(SKTexture::named("hero"), before);

    EXPECT_EQ(SKTexture::empty()->size(), (CGSize{0, 0}));
    // A texture made straight from an image takes its pixel size as its point size: 7x5 pixels
    // give 7x5 points.
    EXPECT_EQ(SKTexture::withImage(QImage(7, 5, QImage::Format_ARGB32))->size(), (CGSize{7, 5}));
    // The sprite takes its size in points from its texture and shares the cached texture for that
    // name.
    auto sprite = SKSpriteNode::withImageNamed("big");
    EXPECT_EQ(sprite->size, (CGSize{4, 3}));
    EXPECT_EQ(sprite->texture, SKTexture::named("big"));
}

TEST(SceneTextures, MissingAndUnsafeNamesGiveThePlaceholder) {
    ResourceRoot root;
    // A missing file, an empty name, names that climb out of the root, a path into a folder such
    // as "Run/a", ".." and a backslash all give the placeholder.
    for (const char* name :
         {"missing", "", "../outside", "../outside.png", "Run/a", "Run/a.png", "..", "a\\b"}) {
        auto t = SKTexture::named(name);
        EXPECT_TRUE(t->isPlaceholder()) << name;
        EXPECT_EQ(t->size(), (CGSize{128, 128})) << name;
    }
    // The placeholder is one shared texture.
    EXPECT_EQ(SKTexture::named("missing"), SKTexture::named("missing"));
    // The placeholder is a red cross on white.
    const QImage& img = SKTexture::named("missing")->image();
    // (64, 64) is on the cross at the centre of the 128x128 image; (64, 10) is off it.
    EXPECT_EQ(QColor(img.pixel(64, 64)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(64, 10)), QColor(255, 255, 255));
}

TEST(SceneTextures, AtlasesListFramesSortedAsText) {
    ResourceRoot root;
    // The counter lives beyond one test, so only its growth during this test is checked.
    const size_t calls = SKTextureAtlas::namedCallCount();
    auto walk = SKTextureAtlas::named("Walk"); // folder "Walk.atlas"
    // Sorted as text, "walk_10.png" comes before "walk_2.png" because '1' < '2'; names keep their
    // extension.
    EXPECT_EQ(walk->textureNames(), (std::vector<std::string>{"walk_1.png", "walk_10.png", "walk_2.png"}));
    EXPECT_EQ(walk->textureNamed("walk_2")->size(), (CGSize{2, 2})); // @2x frame
    // Frames are cached within the atlas.
    EXPECT_EQ(walk->textureNamed("walk_2.png"), walk->textureNamed("walk_2.png"));
    EXPECT_FALSE(walk->textureNamed("walk_10.png")->isPlaceholder());
    EXPECT_TRUE(walk->textureNamed("walk_99")->isPlaceholder());
    EXPECT_EQ(SKTextureAtlas::named("Walk"), walk);
    // Both calls to named are counted, including the second, which gives back the cached atlas.
    EXPECT_EQ(SKTextureAtlas::namedCallCount(), calls + 2);

    auto run = SKTextureAtlas::named("Run"); // a plain folder; its sub-folders are not frames
    EXPECT_EQ(run->textureNames(), (std::vector<std::string>{"a.png", "b.png"}));

    // Each bad name still gives an atlas, one with no frames whose every lookup is the
    // placeholder.
    for (const char* name : {"Missing", "../images/Run", "Run/sub", ""}) {
        auto atlas = SKTextureAtlas::named(name);
        EXPECT_TRUE(atlas->textureNames().empty()) << name;
        EXPECT_TRUE(atlas->textureNamed("a.png")->isPlaceholder()) << name;
    }
    // A frame name cannot climb out of the atlas folder.
    EXPECT_TRUE(run->textureNamed("../b.png")->isPlaceholder());
}

TEST(SceneTextures, AtlasFramesAreImagesOfTheirOwn) {
    ResourceRoot root;
    // SKTexture::named also finds frames inside atlas folders by their bare name.
    EXPECT_EQ(SKTexture::named("walk_2")->size(), (CGSize{2, 2})); // Walk.atlas, @2x
    EXPECT_FALSE(SKTexture::named("walk_10.png")->isPlaceholder());
    EXPECT_FALSE(SKTexture::named("b")->isPlaceholder());     // a plain folder of frames
    EXPECT_TRUE(SKTexture::named("nested")->isPlaceholder()); // only one level deep
}

TEST(ScenePath, ElementsPolylinesAndBounds) {
    CGPath p;
    p.move({0, 0});
    p.addLine({10, 0});
    p.addLine({10, 5});
    p.closeSubpath();
    p.addRect({20, 20, 5, -5}); // a negative height is standardised
    const auto lines = p.polylines();
    ASSERT_EQ(lines.size(), 2u);
    // A closed subpath is marked closed rather than repeating its first point.
    EXPECT_EQ(lines[0], (CGPath::Polyline{{{0, 0}, {10, 0}, {10, 5}}, true}));
    // The rectangle {20, 20, 5, -5} becomes origin (20, 15) with height 5, giving these four
    // corners.
    EXPECT_EQ(lines[1], (CGPath::Polyline{{{20, 15}, {25, 15}, {25, 20}, {20, 20}}, true}));
    // The union of both subpaths: x from 0 to 25, y from 0 to 20.
    EXPECT_EQ(p.boundingBox(), (CGRect{0, 0, 25, 20}));
    EXPECT_TRUE(p.contains({22, 17}));
    // (15, 10) lies between the triangle and the rectangle.
    EXPECT_FALSE(p.contains({15, 10}));

    auto circle = CGPath::ellipse({-10, -10, 20, 20});
    const CGRect box = circle.boundingBox();
    // The ellipse's box is compared with a tolerance, not exactly.
    EXPECT_NEAR(box.minX(), -10, 1e-9);
    EXPECT_NEAR(box.maxY(), 10, 1e-9);
    EXPECT_TRUE(circle.contains({0, 0}));
    // (9, 9) is inside the bounding square but about 12.7 from the centre, beyond the radius of
    // 10.
    EXPECT_FALSE(circle.contains({9, 9}));
}

// The box, kept once asked, follows every later change of the path, and of a copy only the copy's.
TEST(ScenePath, BoundsFollowChanges) {
    CGPath p;
    p.move({0, 0});
    p.addLine({10, 10});
    EXPECT_EQ(p.boundingBox(), (CGRect{0, 0, 10, 10}));
    CGPath copy = p;
    p.addLine({-5, 20});
    // The new point (-5, 20) widens the box to x from -5 to 10 (width 15) and y from 0 to 20.
    EXPECT_EQ(p.boundingBox(), (CGRect{-5, 0, 15, 20}));
    EXPECT_EQ(copy.boundingBox(), (CGRect{0, 0, 10, 10}));
    copy.addQuadCurve({10, -10}, {20, 0});
    EXPECT_GT(copy.boundingBox().maxX(), 10);
    // The curve from (10, 10) through control (10, -10) to (20, 0) only gets down to about -3.3,
    // so a minimum of exactly -10 shows that the box takes in control points.
    EXPECT_EQ(copy.boundingBox().minY(), -10);
    copy.move({30, 30});
    // A move alone counts toward the box: maxY reaches 30 with nothing drawn there.
    EXPECT_EQ(copy.boundingBox().maxY(), 30);
    copy.addCurve({40, 30}, {30, 40}, {40, 40});
    EXPECT_GT(copy.boundingBox().maxY(), 30);
    // The cubic's end and control points reach x = 40.
    EXPECT_EQ(copy.boundingBox().maxX(), 40);
    p = copy;
    EXPECT_EQ(p.boundingBox(), copy.boundingBox());
    EXPECT_EQ(p, copy);
}

// Copies share their elements until one of them changes; a change, by any means, reaches only the path
// changed.
TEST(ScenePath, CopiesShareTheirElementsUntilOneChanges) {
    const CGPath original = CGPath::lines({{0, 0}, {10, 0}, {10, 10}});
    const auto elements = original.elements();
    const CGRect box = original.boundingBox();
    const std::vector<std::pair<const char*, std::function<void(CGPath&)>>> changes = {
        {"move",
         [](CGPath& p) {
             p.move({5, 5});
         }},
        {"line",
         [](CGPath& p) {
             p.addLine({-5, 5});
         }},
        {"lines",
         [](CGPath& p) {
             p.addLines({{1, 1}, {2, 2}});
         }},
        {"quad curve",
         [](CGPath& p) {
             p.addQuadCurve({20, 20}, {15, 0});
         }},
        {"curve",
         [](CGPath& p) {
             p.addCurve({20, 20}, {15, 0}, {20, 15});
         }},
        {"rectangle",
         [](CGPath& p) {
             p.addRect({-10, -10, 5, 5});
         }},
        {"ellipse",
         [](CGPath& p) {
             p.addEllipse({-10, -10, 5, 5});
         }},
        {"close", [](CGPath& p) { p.closeSubpath(); }},
        {"assigned",
         [](CGPath& p) {
             p = CGPath::rect({0, 0, 1, 1});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        CGPath copy = original;
        // A fresh copy shares the original's element storage, down to its address.
        EXPECT_EQ(&copy.elements(), &original.elements());
        EXPECT_EQ(copy.boundingBox(), box);
        change(copy);
        EXPECT_NE(copy, original);
        // After any change the copy has storage of its own, and the checks below show the original
        // untouched.
        EXPECT_NE(&copy.elements(), &original.elements());
        EXPECT_EQ(original.elements(), elements);
        // The original's current point stays at the last point of its lines.
        EXPECT_EQ(original.currentPoint(), (CGPoint{10, 10}));
        EXPECT_EQ(original.boundingBox(), box);
        // A copy of the changed path is its own again.
        const CGPath second = copy;
        // The copy changed after `second` was taken leaves `second` as it was.
        copy.addLine({100, 100});
        EXPECT_NE(second, copy);
        EXPECT_NE(second.currentPoint(), (CGPoint{100, 100}));
    }
    // The empty path holds nothing, and a path made empty again is equal to it.
    EXPECT_TRUE(CGPath().isEmpty());
    EXPECT_TRUE(CGPath().elements().empty());
    EXPECT_EQ(CGPath().boundingBox(), (CGRect{}));
    EXPECT_EQ(CGPath().currentPoint(), (CGPoint{}));
    CGPath curveFromNothing;
    curveFromNothing.addQuadCurve({4, 4}, {2, 0});
    // A curve added to an empty path starts from an implied move to (0, 0).
    EXPECT_EQ(curveFromNothing.elements().front().points, (std::vector<CGPoint>{{0, 0}}));
}

TEST(ScenePath, DashedCopy) {
    // Gives each polyline's points only, dropping whether it is closed.
    auto segments = [](const CGPath& p) {
        std::vector<std::vector<CGPoint>> out;
        for (const auto& pl : p.polylines())
            out.push_back(pl.points);
        return out;
    };
    const CGPath line = CGPath::lines({{0, 0}, {30, 0}});
    using S = std::vector<std::vector<CGPoint>>;
    // With dashes of 10 and gaps of 5 along a length of 30: on from 0 to 10, off to 15, on to 25,
    // off to 30.
    EXPECT_EQ(segments(line.copy(0, {10, 5})), (S{{{0, 0}, {10, 0}}, {{15, 0}, {25, 0}}}));
    // Phase 12 starts 2 points into the gap.
    EXPECT_EQ(segments(line.copy(12, {10, 5})), (S{{{3, 0}, {13, 0}}, {{18, 0}, {28, 0}}}));
    // A dash running round a corner keeps the corner.
    const CGPath corner = CGPath::lines({{0, 0}, {6, 0}, {6, 6}});
    // Length 12: the first dash covers 6 along x and 2 down to (6, 2), the gap runs to (6, 4), and
    // a dash covers the last 2.
    EXPECT_EQ(segments(corner.copy(0, {8, 2})), (S{{{0, 0}, {6, 0}, {6, 2}}, {{6, 4}, {6, 6}}}));
    // A vertical tick as the guide lines use it.
    const CGPath tick = CGPath::lines({{0, 10}, {0, -10}});
    // Length 20 downward: a dash from y = 10 to 0, a gap to -5, then a dash of the last 5.
    EXPECT_EQ(segments(tick.copy(0, {10, 5})), (S{{{0, 10}, {0, 0}}, {{0, -5}, {0, -10}}}));
    // Patterns that cannot dash give the path back.
    EXPECT_EQ(line.copy(0, {}), line);
    EXPECT_EQ(line.copy(0, {0, 0}), line);
    EXPECT_EQ(line.copy(0, {-1, 5}), line);
}
