/*
 * Tests the tracing of a texture's alpha into convex physics pieces. traceAlphaOutline turns an
 * image into loops on a pixel grid, convexPieces splits those loops into convex polygons, and
 * textureOutlinePieces does both and lays the result out at a given size centred on the origin.
 * The helpers check each result two ways: every piece must be a small, strictly convex,
 * counter-clockwise polygon, and the pieces together must cover exactly the inside of the loops,
 * checked both by total area and by sampling points.
 */
#include "platform/scene/physicsoutline.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace platform;

namespace {

// Pixels left transparent stay outside the outline even at threshold 0, because an all-transparent
// image gives no pieces.
QImage transparentImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// A pixel is opaque when the distance from its centre (x + 0.5, y + 0.5) to the image centre lies
// in [inner, outer]. With inner 0 this draws a filled disk; otherwise it draws a ring. For size
// 64, pixel (31, 31) is about 0.71 from the centre.
QImage diskImage(int size, double outer, double inner = 0) {
    QImage img = transparentImage(size, size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d <= outer && d >= inner) img.setPixel(x, y, qRgba(200, 0, 0, 255));
        }
    return img;
}

// The z part of (a - o) × (b - o). It is positive when o, a, b turn left, that is
// counter-clockwise with y up.
double cross(CGPoint o, CGPoint a, CGPoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Strictly inside a counter-clockwise convex polygon.
bool insideConvex(CGPoint p, const OutlinePolygon& poly) {
    // A point on an edge gives a cross product of 0 and counts as outside, which is why the
    // samples are kept off edges.
    for (std::size_t i = 0; i < poly.size(); ++i)
        if (cross(poly[i], poly[(i + 1) % poly.size()], p) <= 0) return false;
    return true;
}

bool insideLoops(CGPoint p, const std::vector<OutlinePolygon>& loops) {
    bool inside = false;
    for (const auto& poly : loops)
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const CGPoint a = poly[i], b = poly[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    return inside;
}

// Requiring every consecutive triple to turn strictly left rules out clockwise order, collinear
// vertices and reflex corners in one check.
void expectValidPieces(const std::vector<OutlinePolygon>& pieces) {
    for (const auto& piece : pieces) {
        ASSERT_GE(piece.size(), 3u);
        ASSERT_LE(piece.size(), kMaxOutlinePieceVertices);
        for (std::size_t i = 0; i < piece.size(); ++i)
            ASSERT_GT(cross(piece[i], piece[(i + 1) % piece.size()], piece[(i + 2) % piece.size()]), 0)
                << "piece not strictly convex and counter-clockwise";
    }
}

double totalArea(const std::vector<OutlinePolygon>& polys) {
    double a = 0;
    for (const auto& p : polys)
        a += polygonArea(p);
    return a;
}

// The pieces cover exactly the inside of the loops, without overlapping.
void expectPiecesTileLoops(const std::vector<OutlinePolygon>& loops,
                           const std::vector<OutlinePolygon>& pieces, int w, int h) {
    // Matching areas catch gaps or overlaps in total; the sampling below finds where they are.
    // Four samples per unit on each axis.
    EXPECT_NEAR(totalArea(pieces), totalArea(loops), 1e-6);
    // Sample at odd offsets so no sample lies on an edge.
    for (double y = 0.1373; y < h; y += 0.25)
        for (double x = 0.2137; x < w; x += 0.25) {
            int covering = 0;
            for (const auto& piece : pieces)
                covering += insideConvex({x, y}, piece);
            // ASSERT ends this helper at the first bad sample rather than reporting every
            // following one.
            ASSERT_LE(covering, 1) << "pieces overlap at " << x << "," << y;
            ASSERT_EQ(covering == 1, insideLoops({x, y}, loops)) << "coverage differs at " << x << "," << y;
        }
}

} // namespace

TEST(PhysicsOutline, NothingToTraceGivesNoPieces) {
    // An empty image, a null image and a zero width or height all give nothing; the same opaque
    // image at a nonzero size does give pieces.
    EXPECT_TRUE(textureOutlinePieces(transparentImage(16, 16), 0, {32, 32}).empty());
    EXPECT_TRUE(textureOutlinePieces(QImage(), 0, {32, 32}).empty());
    QImage opaque(8, 8, QImage::Format_ARGB32);
    opaque.fill(Qt::red);
    EXPECT_TRUE(textureOutlinePieces(opaque, 0, {0, 32}).empty());
    EXPECT_TRUE(textureOutlinePieces(opaque, 0, {32, 0}).empty());
    EXPECT_FALSE(textureOutlinePieces(opaque, 0, {32, 32}).empty());
}

TEST(PhysicsOutline, OpaqueImageFillsTheSizeCentredOnTheOrigin) {
    QImage img(10, 20, QImage::Format_RGB32); // no alpha channel: every pixel counts
    img.fill(Qt::blue);
    const auto pieces = textureOutlinePieces(img, 0, {100, 50});
    expectValidPieces(pieces);
    ASSERT_EQ(pieces.size(), 1u);
    // The 10 by 20 image is stretched to 100 by 50, giving a single rectangle with corners at
    // (±50, ±25).
    EXPECT_DOUBLE_EQ(totalArea(pieces), 5000);
    for (const auto& v : pieces[0]) {
        EXPECT_DOUBLE_EQ(std::abs(v.x), 50);
        EXPECT_DOUBLE_EQ(std::abs(v.y), 25);
    }
    // A negative size mirrors the outline and keeps the pieces counter-clockwise.
    const auto mirrored = textureOutlinePieces(img, 0, {-100, 50});
    expectValidPieces(mirrored);
    EXPECT_DOUBLE_EQ(totalArea(mirrored), 5000);
}

TEST(PhysicsOutline, RowsAreLaidOutWithYUp) {
    // Opaque top half only: the body lies above the origin.
    QImage img = transparentImage(4, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, qRgba(0, 0, 0, 255));
    // Image rows 0 and 1 are the top, so they land at y ≥ 0. Their area is 40 by 20 = 800.
    const auto pieces = textureOutlinePieces(img, 0, {40, 40});
    ASSERT_EQ(pieces.size(), 1u);
    for (const auto& v : pieces[0])
        EXPECT_GE(v.y, 0);
    EXPECT_DOUBLE_EQ(totalArea(pieces), 800);
}

TEST(PhysicsOutline, AlphaThresholdSelectsPixels) {
    QImage img = transparentImage(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            img.setPixel(x, y, qRgba(0, 0, 0, x < 5 ? 100 : 255));
    // An alpha of 100 out of 255 (about 0.39) passes threshold 0 but not 0.6. At 0.6 only columns
    // x ≥ 5 remain, half of the 100 units, and after centring they lie at x ≥ 0.
    EXPECT_DOUBLE_EQ(totalArea(textureOutlinePieces(img, 0, {10, 10})), 100);
    EXPECT_DOUBLE_EQ(totalArea(textureOutlinePieces(img, 0.6, {10, 10})), 50);
    const auto right = textureOutlinePieces(img, 0.6, {10, 10});
    for (const auto& piece : right)
        for (const auto& v : piece)
            EXPECT_GE(v.x, 0);
}

TEST(PhysicsOutline, ConcaveShapeSplitsIntoConvexPieces) {
    // An L: the bottom three rows and the left three columns of 8 by 8.
    QImage img = transparentImage(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x < 3 || y >= 5) img.setPixel(x, y, qRgba(0, 0, 0, 255));
    // The L covers 3 columns × 8 rows = 24 pixels plus 3 rows × the other 5 columns = 15, for 39
    // pixels in all.
    const auto grid = traceAlphaOutline(img, 0);
    ASSERT_EQ(grid.loops.size(), 1u);
    EXPECT_DOUBLE_EQ(polygonArea(grid.loops[0]), 39);
    const auto pieces = convexPieces(grid.loops);
    expectValidPieces(pieces);
    EXPECT_GE(pieces.size(), 2u);
    expectPiecesTileLoops(grid.loops, pieces, 8, 8);
}

TEST(PhysicsOutline, DiskIsSimplifiedIntoFewConvexPieces) {
    const QImage img = diskImage(64, 30);
    const auto grid = traceAlphaOutline(img, 0);
    ASSERT_EQ(grid.loops.size(), 1u);
    // A traced radius-30 disk has far more staircase corners than this, so fewer than 60 vertices
    // shows the loop was simplified. The area may differ from π·30² by up to 3%.
    EXPECT_LT(grid.loops[0].size(), 60u) << "the staircase is simplified";
    const auto pieces = convexPieces(grid.loops);
    expectValidPieces(pieces);
    EXPECT_NEAR(totalArea(pieces), M_PI * 30 * 30, 0.03 * M_PI * 30 * 30);
    EXPECT_LT(pieces.size(), 12u);
    expectPiecesTileLoops(grid.loops, pieces, 64, 64);
}

TEST(PhysicsOutline, RingKeepsItsHole) {
    const QImage img = diskImage(64, 30, 14);
    const auto grid = traceAlphaOutline(img, 0);
    // The outer edge and the edge of the hole make two loops.
    ASSERT_EQ(grid.loops.size(), 2u);
    const auto pieces = convexPieces(grid.loops);
    expectValidPieces(pieces);
    expectPiecesTileLoops(grid.loops, pieces, 64, 64);

    // Laid out at 64 by 64, one pixel is one unit, centred. (0.3, 0.2) and (8.1, -5.2) are under
    // 14 from the centre, inside the hole. (22.1, 0.3) and (-0.2, -22.3) are about 22 away, inside
    // the ring. (31.5, 31.5) is about 44.5 away, beyond the disk.
    const auto laidOut = textureOutlinePieces(img, 0, {64, 64});
    EXPECT_NEAR(totalArea(laidOut), M_PI * (30 * 30 - 14 * 14), 0.05 * M_PI * (30 * 30 - 14 * 14));
    auto covered = [&](CGPoint p) {
        for (const auto& piece : laidOut)
            if (insideConvex(p, piece)) return true;
        return false;
    };
    EXPECT_FALSE(covered({0.3, 0.2})) << "the centre of the ring is empty";
    EXPECT_FALSE(covered({8.1, -5.2}));
    EXPECT_TRUE(covered({22.1, 0.3}));
    EXPECT_TRUE(covered({-0.2, -22.3}));
    EXPECT_FALSE(covered({31.5, 31.5}));
}

TEST(PhysicsOutline, CornerTouchingPixelsNeverGiveTouchingLoops) {
    // These pixels touch each other only at corners: (0,0), (1,1) and (2,2) in a diagonal, and
    // (3,1) against (2,2).
    QImage img = transparentImage(4, 4);
    img.setPixel(0, 0, qRgba(0, 0, 0, 255));
    img.setPixel(1, 1, qRgba(0, 0, 0, 255));
    img.setPixel(2, 2, qRgba(0, 0, 0, 255));
    img.setPixel(3, 1, qRgba(0, 0, 0, 255));
    const auto grid = traceAlphaOutline(img, 0);
    const auto pieces = convexPieces(grid.loops);
    expectValidPieces(pieces);
    expectPiecesTileLoops(grid.loops, pieces, 4, 4);
}

TEST(PhysicsOutline, RandomImagesTileExactly) {
    // The fixed seed makes every round repeat exactly, so a failure can be reproduced. Each image
    // is 6 to 23 pixels wide and high.
    std::mt19937 rng(20240613);
    for (int round = 0; round < 30; ++round) {
        const int w = 6 + static_cast<int>(rng() % 18), h = 6 + static_cast<int>(rng() % 18);
        QImage img = transparentImage(w, h);
        // Blobs rather than pure noise, so holes and concave outlines appear.
        const int blobs = 1 + static_cast<int>(rng() % 5);
        for (int b = 0; b < blobs; ++b) {
            const double cx = rng() % w, cy = rng() % h, r = 1 + rng() % 6;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (std::hypot(x - cx, y - cy) <= r && rng() % 7 != 0)
                        img.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
        const auto grid = traceAlphaOutline(img, 0);
        const auto pieces = convexPieces(grid.loops);
        SCOPED_TRACE(round);
        expectValidPieces(pieces);
        expectPiecesTileLoops(grid.loops, pieces, w, h);
    }
}

TEST(PhysicsOutline, LargeImagesAreSampledDown) {
    const QImage img = diskImage(600, 290);
    // The third argument caps the traced grid at 128 in each direction.
    const auto grid = traceAlphaOutline(img, 0, 128);
    EXPECT_LE(grid.width, 128);
    EXPECT_LE(grid.height, 128);
    // The image is 600 wide and laid out at 150, a scale of 0.25, so the radius of 290 becomes
    // 72.5.
    const auto pieces = textureOutlinePieces(img, 0, {150, 150});
    expectValidPieces(pieces);
    EXPECT_NEAR(totalArea(pieces), M_PI * 72.5 * 72.5, 0.05 * M_PI * 72.5 * 72.5);
}
