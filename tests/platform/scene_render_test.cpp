// Rendering to images, the scale modes and mouse routing.
#include "platform/scene/effect.h"
#include "platform/scene/label.h"
#include "platform/scene/physics.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/shape.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Anchor (0, 0) puts the scene origin at the image's bottom-left corner, so scene x is pixel x and
// scene y is pixel row height - y. Pixels nothing draws on stay black.
std::shared_ptr<SKScene> blackScene(CGSize size = {64, 64}) {
    auto scene = std::make_shared<SKScene>(size);
    scene->anchorPoint = {0, 0};
    scene->backgroundColor = SKColor::blackColor();
    return scene;
}

// Anchor (0, 0) makes r.origin the sprite's bottom-left corner, so the sprite covers exactly r in
// its parent's coordinates. z orders it among its siblings.
std::shared_ptr<SKSpriteNode> block(SKColor color, CGRect r, double z = 0) {
    auto s = SKSpriteNode::withColor(color, r.size);
    s->anchorPoint = {0, 0};
    s->position = r.origin;
    s->zPosition = z;
    return s;
}

// QColor built from a QRgb ignores the alpha byte, so comparisons with colours such as Qt::red
// check only the RGB channels.
QColor at(const QImage& img, int x, int y) {
    return QColor(img.pixel(x, y));
}

// Left half red, right half blue.
SKTexturePtr halves() {
    // Columns 0 to 3 are painted red over the blue fill, giving two 4-pixel-wide halves.
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    p.fillRect(0, 0, 4, 8, Qt::red);
    return SKTexture::withImage(img);
}

} // namespace

// Overlap, z order and a child under its parent. The expected image is drawn independently with
// QPainter and compared whole.
TEST(SceneRender, SmallSpriteSceneMatchesTheExpectedImage) {
    auto scene = blackScene();
    scene->addChild(block(SKColor::redColor(), {8, 8, 16, 16}));        // bottom left
    // The green square covers the red one's top-right quarter (16..24 on both axes). z 1 makes
    // green win there.
    scene->addChild(block(SKColor::greenColor(), {16, 16, 16, 16}, 1)); // over it (higher z)
    // Nothing overlaps the blue block, so its negative z changes nothing visible.
    scene->addChild(block(SKColor::blueColor(), {40, 40, 16, 8}, -1));  // top right, behind nothing
    auto child = block(SKColor::yellowColor(), {0, 0, 8, 8}, -5);       // behind its parent
    auto parent = block(SKColor::whiteColor(), {40, 0, 16, 16});
    parent->addChild(child);
    // Set after addChild and relative to the parent. The child covers scene 44..52 by 4..12,
    // entirely inside the parent's 40..56 by 0..16, so only white may show there.
    child->position = {4, 4};
    scene->addChild(parent);
    // Both images are RGB32, so QImage equality compares colours without alpha differences.
    const QImage image = renderSceneToImage(*scene).convertToFormat(QImage::Format_RGB32);

    // The expected picture, drawn y-down: scene y maps to 64 - y.
    QImage expected(64, 64, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        // A block spanning scene y 8..24 has its top row at 64 - 24 = 40 in y-down pixels.
        p.fillRect(QRect(8, 64 - 24, 16, 16), Qt::red);
        p.fillRect(QRect(16, 64 - 32, 16, 16), Qt::green);
        p.fillRect(QRect(40, 64 - 48, 16, 8), Qt::blue);
        p.fillRect(QRect(40, 64 - 16, 16, 16), Qt::white); // the parent hides its negative-z child
    }
    EXPECT_EQ(image, expected);
    // On a mismatch the actual image is kept on disk for inspection.
    if (image != expected) image.save("/tmp/scene_render_actual.png");
}

TEST(SceneRender, TextureFlipsRotationAlphaAndColourBlend) {
    auto scene = blackScene();
    // With the default anchor the 32 x 32 sprite is centred on (32, 32), covering pixels 16..48.
    // Column 20 lies in the texture's red left half and column 44 in the blue right half.
    auto sprite = SKSpriteNode::make(halves(), SKColor::whiteColor(), {32, 32});
    sprite->position = {32, 32};
    scene->addChild(sprite);
    auto img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 20, 32), QColor(Qt::red));
    EXPECT_EQ(at(img, 44, 32), QColor(Qt::blue));

    // Negative xScale mirrors about the sprite's position, so the two sample columns swap colours.
    sprite->xScale = -1; // mirrored
    img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 20, 32), QColor(Qt::blue));
    EXPECT_EQ(at(img, 44, 32), QColor(Qt::red));

    sprite->xScale = 1;
    // A quarter turn counter-clockwise in the y-up scene sends the left half downward. Scene y 20
    // is image row 44, so red appears at row 44 and blue at row 20.
    sprite->zRotation = M_PI / 2; // the left half now at the bottom (y up)
    img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 32, 44), QColor(Qt::red));
    EXPECT_EQ(at(img, 32, 20), QColor(Qt::blue));

    sprite->zRotation = 0;
    sprite->color = SKColor::greenColor();
    // Factor 1 replaces the texture colour entirely with the sprite colour, so the red half reads
    // pure green.
    sprite->colorBlendFactor = 1;
    img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 20, 32), QColor(Qt::green));

    sprite->colorBlendFactor = 0;
    // Half alpha over black gives red 255 * 0.5 ≈ 128, within 2 for rounding. Blue 0 shows nothing
    // bleeds in from the other half.
    sprite->alpha = 0.5;
    img = renderSceneToImage(*scene);
    EXPECT_NEAR(at(img, 20, 32).red(), 128, 2);
    EXPECT_EQ(at(img, 20, 32).blue(), 0);

    // A negative size draws mirrored too.
    sprite->alpha = 1;
    // Negative width mirrors the same way xScale -1 does.
    sprite->size = {-32, 32};
    img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 20, 32), QColor(Qt::blue));
}

TEST(SceneRender, ShapesWithRoundCapsAndDashes) {
    auto scene = blackScene();
    // A horizontal stroke from x 12 to 52 at height 32. With width 8 it covers rows 28..36.
    auto line = SKShapeNode::withPoints({{12, 32}, {52, 32}});
    line->strokeColor = SKColor::redColor();
    line->lineWidth = 8;
    scene->addChild(line);
    auto img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 30, 32).red(), 255);
    // Column 9 is 3 pixels before the start point, so the default butt cap leaves it black.
    EXPECT_EQ(at(img, 9, 32).red(), 0); // butt cap ends at the point
    line->lineCap = CGLineCap::round;
    img = renderSceneToImage(*scene);
    // A round cap adds half the line width (4) past each end, reaching column 8, so column 9
    // lights up.
    EXPECT_GT(at(img, 9, 32).red(), 200); // the round cap reaches past it

    // The checks expect 10-pixel dashes with 10-pixel gaps from x 12: 12..22 lit, 22..32 dark,
    // 32..42 lit. Column 27 sits mid-gap.
    line->path = CGPath::lines({{12, 32}, {52, 32}}).copy(0, {10, 10});
    // A butt cap keeps each dash end at its nominal length.
    line->lineCap = CGLineCap::butt;
    img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 16, 32).red(), 255);
    EXPECT_EQ(at(img, 27, 32).red(), 0);
    EXPECT_EQ(at(img, 36, 32).red(), 255);

    // The rectangle is centred on its position, so scene (32, 10), image row 54, is its middle.
    // The clear stroke leaves only the blue fill.
    auto box = SKShapeNode::rectOf({10, 10});
    box->position = {32, 10};
    box->fillColor = SKColor::blueColor();
    box->strokeColor = SKColor::clearColor();
    scene->addChild(box);
    img = renderSceneToImage(*scene);
    EXPECT_EQ(at(img, 32, 54), QColor(Qt::blue));
}

// Each shape draws with its own antialiasing, and what is drawn after a shape draws without any:
// a turned sprite and an aliased shape drawn after an antialiased shape look as they do alone,
// also in a painter clipped to a rounded rectangle drawn antialiased (as the view paints).
TEST(SceneRender, AShapesAntialiasingStaysWithTheShape) {
    // At (14, 14) with radius 10 and width 3, the ring stays left of x 30, which is where the
    // counts below split the image.
    const auto ring = [] {
        auto s = SKShapeNode::circleOfRadius(10);
        s->position = {14, 14};
        s->strokeColor = SKColor::redColor();
        s->lineWidth = 3;
        return s;
    };
    // A half-radian turn leaves the sprite's edges off the pixel grid, so any change of
    // antialiasing state would alter its edge pixels.
    const auto turnedSprite = [] {
        auto s = SKSpriteNode::withColor(SKColor::greenColor(), {20, 20});
        s->position = {44, 44};
        s->zRotation = 0.5;
        s->zPosition = 1;
        return s;
    };
    // At (44, 20) this ring stays right of x 30. With antialiasing off it must produce only fully
    // covered or untouched pixels.
    const auto aliasedRing = [&] {
        auto s = ring();
        s->position = {44, 20};
        s->isAntialiased = false;
        s->zPosition = 2;
        return s;
    };
    // Renders through a caller's painter. With roundedClip the painter already has a clip path and
    // the Antialiasing hint, so the scene must neither inherit the hint for unantialiased drawing
    // nor leave its own behind.
    const auto draw = [](const SKScene& scene, bool roundedClip) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (roundedClip) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(0, 0, 64, 64), 6, 6);
            painter.setClipPath(clip);
            painter.setRenderHint(QPainter::Antialiasing);
        }
        renderScene(scene, painter, {64, 64});
        return image;
    };
    // The reference: the sprite and aliased ring drawn without the antialiased ring and without a
    // clip.
    auto alone = blackScene();
    alone->addChild(turnedSprite());
    alone->addChild(aliasedRing());
    const QImage a = draw(*alone, false);
    for (const bool roundedClip : {false, true}) {
        SCOPED_TRACE(roundedClip);
        auto together = blackScene();
        together->addChild(ring());
        together->addChild(turnedSprite());
        together->addChild(aliasedRing());
        // Draws the same scene with the antialiased ring drawn first, so any antialiasing left on
        // would show in what follows.
        const QImage b = draw(*together, roundedClip);
        // Away from the ring, and from the clip's corners.
        for (int y = 6; y < 58; ++y)
            for (int x = 30; x < 58; ++x)
                ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
        // The antialiased ring has partly covered pixels; the aliased one none.
        int partial = 0, partialAliased = 0;
        // A partial pixel has red strictly between 0 and 255 and no green, which excludes the
        // green sprite's blended edges. Pixels left of x 30 count for the antialiased ring, the
        // rest for the aliased one.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int red = qRed(b.pixel(x, y));
                const bool isPartial = red > 0 && red < 255 && qGreen(b.pixel(x, y)) == 0;
                (x < 30 ? partial : partialAliased) += isPartial;
            }
        // A smooth 3-pixel ring of radius 10 has far more than 10 edge pixels, so this proves the
        // first ring really was antialiased.
        EXPECT_GT(partial, 10);
        EXPECT_EQ(partialAliased, 0);
    }
}

// The default alignment centres the frame horizontally on the position and puts the baseline at y
// 32. Part of the frame lies below it as descent.
TEST(SceneRender, LabelsDrawAndAlign) {
    auto scene = blackScene({128, 64});
    auto label = SKLabelNode::withText("HH");
    label->fontSize = 24;
    label->fontColor = SKColor::whiteColor();
    label->position = {64, 32};
    scene->addChild(label);
    const CGRect centred = label->frame();
    EXPECT_NEAR(centred.midX(), 64, 1);
    EXPECT_GT(centred.height(), 10);
    EXPECT_LT(centred.minY(), 32); // descent below the baseline
    label->horizontalAlignmentMode = SKLabelHorizontalAlignmentMode::left;
    // Each alignment mode moves the named edge or middle of the frame exactly onto the position.
    EXPECT_NEAR(label->frame().minX(), 64, 1e-9);
    label->horizontalAlignmentMode = SKLabelHorizontalAlignmentMode::right;
    EXPECT_NEAR(label->frame().maxX(), 64, 1e-9);
    label->verticalAlignmentMode = SKLabelVerticalAlignmentMode::top;
    EXPECT_NEAR(label->frame().maxY(), 32, 1e-9);
    label->verticalAlignmentMode = SKLabelVerticalAlignmentMode::center;
    EXPECT_NEAR(label->frame().midY(), 32, 1e-9);

    label->horizontalAlignmentMode = SKLabelHorizontalAlignmentMode::left;
    label->verticalAlignmentMode = SKLabelVerticalAlignmentMode::baseline;
    // Rendered left-aligned on the baseline, every pixel brighter than mid grey must be at column
    // 63 or right of it. Rows at most 34 are scene y 30 and up, leaving 2 pixels below the
    // baseline for antialiasing.
    const auto img = renderSceneToImage(*scene);
    int lit = 0;
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 64; ++y)
            if (qGray(img.pixel(x, y)) > 128) {
                ++lit;
                EXPECT_GE(x, 63);      // right of the position
                EXPECT_LE(y, 64 - 30); // above the baseline (view y down), "H" has no descender
            }
    EXPECT_GT(lit, 20);

    // A default-constructed label has no text and a zero frame at the origin.
    auto empty = std::make_shared<SKLabelNode>();
    EXPECT_FALSE(empty->hasContent());
    EXPECT_EQ(empty->frame(), (CGRect{0, 0, 0, 0}));
}

namespace {

// A white 16 x 16 sprite at `place` in front of its red copy, 8 points larger, blurred by `radius`
// (as the editor's selection glow), in a black 64 x 64 scene.
struct GlowScene {
    // The scene is made black on construction, and so is the effect node. The sprite and its copy
    // are filled in by glowScene.
    std::shared_ptr<SKScene> scene = blackScene();
    std::shared_ptr<SKSpriteNode> sprite, copy;
    std::shared_ptr<SKEffectNode> effect = std::make_shared<SKEffectNode>();
};
// Builds sprite, then holder, then effect, then copy. The holder's z -1 under the sprite makes the
// glow draw behind its parent. The copy at (-4, -4), size 24, extends 4 points past each side of
// the sprite.
GlowScene glowScene(CGPoint place, double radius) {
    GlowScene made;
    made.sprite = block(SKColor::whiteColor(), {place.x, place.y, 16, 16});
    made.scene->addChild(made.sprite);
    auto glowHolder = SKNode::node();
    glowHolder->name = "glow";
    glowHolder->zPosition = -1;
    auto blur = CIFilter::named("CIGaussianBlur");
    // named returns null for an unknown filter name, as checked below, so the radius is set only
    // when a filter exists.
    if (blur) blur->inputRadius = radius;
    made.effect->filter = blur;
    made.effect->shouldRasterize = true;
    made.copy = block(SKColor::redColor(), {-4, -4, 24, 24});
    made.copy->colorBlendFactor = 1;
    made.effect->addChild(made.copy);
    glowHolder->addChild(made.effect);
    made.sprite->addChild(glowHolder);
    return made;
}

} // namespace

TEST(SceneRender, EffectNodeBlursItsChildrenBehindTheParent) {
    // The sprite covers 24..40 on both axes and its red copy covers 20..44.
    const GlowScene glow = glowScene({24, 24}, 4);
    const auto& effect = glow.effect;
    const auto& copy = glow.copy;
    ASSERT_TRUE(effect->filter);
    EXPECT_FALSE(CIFilter::named("CINoSuchFilter"));

    auto img = renderSceneToImage(*glow.scene);
    EXPECT_EQ(at(img, 32, 32), QColor(Qt::white)); // the sprite in front of its glow
    // Column 18 is 2 pixels outside the copy. Some red but not full red shows the blur spread, and
    // zero green shows no white reaches it.
    const QColor edge = at(img, 24 - 6, 32);       // outside the copy: only the blur reaches it
    EXPECT_GT(edge.red(), 5);
    EXPECT_LT(edge.red(), 200);
    EXPECT_EQ(edge.green(), 0);
    // 18 pixels beyond the copy, far enough that the blur leaves it black.
    const QColor far = at(img, 2, 32);
    EXPECT_EQ(far, QColor(Qt::black));
    // Rasterised: the second frame reuses the image.
    auto cached = effect->rasterCache;
    ASSERT_TRUE(cached);
    renderSceneToImage(*glow.scene);
    EXPECT_EQ(effect->rasterCache, cached);
    copy->size = {30, 30};
    renderSceneToImage(*glow.scene);
    EXPECT_NE(effect->rasterCache, cached);
}

TEST(SceneRender, AGlowMovedByWholePixelsKeepsItsImageAndLooksAsIfMadeWhereItStands) {
    // As when the view scrolls with an element selected: each frame must look as a glow made afresh
    // where the element now stands.
    const GlowScene moved = glowScene({20, 24}, 4);
    // The first frame creates the cached image that the moves below test.
    renderSceneToImage(*moved.scene);
    ASSERT_TRUE(moved.effect->rasterCache);
    struct Move {
        double x, y;
        bool keepsImage; // the image of the frame before
    };
    // Each move is from the previous position. The image is kept exactly when both offsets are
    // whole: (20, 24) to (27, 24) keeps it, and (13, 30) to (27.25, 24) is 14.25 across and does
    // not. The last step moves only y by 0.5 and still does not keep it.
    for (const Move move : {Move{27, 24, true}, Move{13, 30, true}, Move{27.25, 24, false},
                            Move{13.25, 30, true}, Move{20, 24.5, false}, Move{20, 24, false}}) {
        SCOPED_TRACE(testing::Message() << move.x << ", " << move.y);
        const auto before = moved.effect->rasterCache;
        moved.sprite->position = {move.x, move.y};
        const QImage shown = renderSceneToImage(*moved.scene);
        // Reused or not, the frame must equal a glow built from scratch at the same place.
        EXPECT_EQ(shown, renderSceneToImage(*glowScene({move.x, move.y}, 4).scene));
        EXPECT_EQ(moved.effect->rasterCache == before, move.keepsImage);
    }
}

TEST(SceneRender, BlurIsThreeBoxAveragesWithClearBeyondTheEdges) {
    // Against the plain definition: each pass averages every channel over 2r + 1 pixels along rows, then
    // along columns, pixels beyond the edge counting as clear, rounded to nearest; three pass sizes whose
    // variance sums to sigma's square.
    const auto reference = [](const QImage& image, double sigma) {
        const int w = image.width(), h = image.height();
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(y) * w + x] = image.pixel(x, y);
        // The ideal box width for three passes is sqrt(4 * sigma² + 1), taken down to an odd
        // integer. For sigma 2, sqrt(17) ≈ 4.12 gives 4, then 3.
        int wl = static_cast<int>(std::floor(std::sqrt(4 * sigma * sigma + 1)));
        if (wl % 2 == 0) --wl;
        // The number of passes that use wl, the rest using wl + 2. For sigma 2, lround(-24 / -16)
        // = 2, giving widths 3, 3 and 5, which are radii 1, 1 and 2.
        const int m =
            static_cast<int>(std::lround((12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4 * wl - 4)));
        for (int pass = 0; pass < 3; ++pass) {
            const int r = ((pass < m ? wl : wl + 2) - 1) / 2;
            // A width-1 pass changes nothing. For sigma 0.8 the widths come out 1, 1 and 3, so
            // only the last pass runs, with radius 1.
            if (r <= 0) continue;
            for (const bool alongRows : {true, false}) {
                std::vector<uint32_t> out(px.size());
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint32_t value = 0;
                        for (int c = 0; c < 4; ++c) {
                            int64_t sum = 0;
                            for (int d = -r; d <= r; ++d) {
                                const int sx = alongRows ? x + d : x, sy = alongRows ? y : y + d;
                                // Out-of-range pixels add nothing while the divisor stays 2r + 1,
                                // so edges fade toward clear.
                                if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                                    sum += (px[static_cast<size_t>(sy) * w + sx] >> (8 * c)) & 0xFF;
                            }
                            // Adding r, half the odd divisor rounded down, before dividing rounds
                            // to nearest. Shifting by 8c covers all four bytes of the QRgb, alpha
                            // included.
                            value |= static_cast<uint32_t>(std::min<int64_t>(255, (sum + r) / (2 * r + 1)))
                                     << (8 * c);
                        }
                        out[static_cast<size_t>(y) * w + x] = value;
                    }
                // The rows result feeds the columns step, and each pass feeds the next.
                px = out;
            }
        }
        return px;
    };
    // Random pixels everywhere; then only in a few places, the rest clear (as a glow's picture with its
    // margin), where a pass that left out the clear part would show.
    QImage random(37, 23, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed makes the pseudo-random pixels the same on every run. The unsigned arithmetic
    // wraps modulo 2^32.
    uint32_t seed = 12345;
    const auto randomPixel = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top byte becomes alpha, and each colour byte is scaled by it so no channel exceeds
        // alpha, as premultiplied pixels require.
        const uint32_t a = seed >> 24;
        return qRgba((seed >> 16 & 0xFF) * a / 255, (seed >> 8 & 0xFF) * a / 255, (seed & 0xFF) * a / 255,
                     static_cast<int>(a));
    };
    for (int y = 0; y < random.height(); ++y)
        for (int x = 0; x < random.width(); ++x)
            random.setPixel(x, y, randomPixel());
    // Mostly transparent with one opaque block and one lone red pixel. OR-ing in 0xFF000000 makes
    // the block opaque, and its channels still cannot exceed 255.
    QImage sparse(41, 29, QImage::Format_ARGB32_Premultiplied);
    sparse.fill(Qt::transparent);
    for (int y = 6; y < 11; ++y)
        for (int x = 19; x < 27; ++x)
            sparse.setPixel(x, y, randomPixel() | 0xFF000000);
    sparse.setPixel(31, 15, qRgba(200, 0, 0, 255));
    for (const QImage& image : {random, sparse})
        for (const double sigma : {0.8, 2.0, 4.5, 30.0}) {
            SCOPED_TRACE(testing::Message() << image.width() << " x " << image.height() << ", " << sigma);
            QImage blurred = image;
            // Blurs in place. Every pixel must match the reference exactly.
            blurImage(blurred, sigma);
            const auto expected = reference(image, sigma);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_EQ(blurred.pixel(x, y), expected[static_cast<size_t>(y) * image.width() + x])
                        << x << "," << y;
        }
    // An all-clear image must come back unchanged from the blur.
    QImage clear(9, 5, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    QImage blurredClear = clear;
    blurImage(blurredClear, 3);
    EXPECT_EQ(blurredClear, clear);
}

TEST(SceneRender, CullingCountsOnlyVisibleNodes) {
    auto scene = blackScene();
    // Only this block lies inside the 64 x 64 view. The others sit at x 200 and at (-50, -50).
    scene->addChild(block(SKColor::redColor(), {0, 0, 8, 8}));
    scene->addChild(block(SKColor::redColor(), {200, 0, 8, 8}));
    scene->addChild(block(SKColor::redColor(), {-50, -50, 8, 8}));
    SKRenderStats stats;
    // With the default options nodes outside the view are culled and not counted.
    renderSceneToImage(*scene, {}, {}, &stats);
    EXPECT_EQ(stats.nodeCount, 1);
    SKRenderOptions all;
    // With culling off all three sprites count, while the overlay flags are on as well.
    all.cullsNonVisibleNodes = false;
    all.showsNodeCount = all.showsDrawCount = all.showsFPS = true;
    renderSceneToImage(*scene, {}, all, &stats);
    EXPECT_EQ(stats.nodeCount, 3);
}

TEST(SceneRender, ShowsPhysicsOutlinesBodies) {
    auto scene = blackScene();
    auto node = SKNode::node();
    node->position = {32, 32};
    // A 40 x 20 body centred on (32, 32) has its left edge at x 12 and its top at scene y 42,
    // image row 22.
    node->physicsBody = SKPhysicsBody::rectangleOf({40, 20});
    scene->addChild(node);
    // Without showsPhysics the body draws nothing.
    EXPECT_EQ(renderSceneToImage(*scene).pixel(12, 32), QColor(Qt::black).rgb());
    SKRenderOptions options;
    options.showsPhysics = true;
    const QImage img = renderSceneToImage(*scene, {}, options);
    EXPECT_NE(QColor(img.pixel(12, 32)), QColor(Qt::black)); // the left edge at x 12
    EXPECT_EQ(QColor(img.pixel(32, 32)), QColor(Qt::black)); // only the outline
    EXPECT_NE(QColor(img.pixel(32, 22)), QColor(Qt::black)); // the top edge (y 42 in the scene)
}

// Scene 100 x 50 in a 200 x 200 view, with the y-down view. fill scales x by 2 and y by 4.
// aspectFit uses min(2, 4) = 2 and centres the 200 x 100 result, so (-50, -25) lands at y 100 + 25
// * 2 = 150. aspectFill uses 4, so (10, 10) lands at (100 + 40, 100 - 40).
TEST(SceneViewMapping, ScaleModesMapSceneToView) {
    struct Case {
        SKSceneScaleMode mode;
        CGPoint scenePoint;
        CGPoint viewPoint;
    } cases[] = {
        // Scene 100 x 50 with anchor (0.5, 0.5) in a 200 x 200 view.
        {SKSceneScaleMode::fill, {-50, -25}, {0, 200}},
        {SKSceneScaleMode::fill, {50, 25}, {200, 0}},
        {SKSceneScaleMode::aspectFit, {-50, -25}, {0, 150}}, // letterboxed: scale 2
        {SKSceneScaleMode::aspectFit, {0, 0}, {100, 100}},
        {SKSceneScaleMode::aspectFill, {-50, -25}, {-100, 200}}, // cropped: scale 4
        {SKSceneScaleMode::aspectFill, {10, 10}, {140, 60}},
        {SKSceneScaleMode::resizeFill, {0, 0}, {100, 100}}, // the scene takes the view's size
        {SKSceneScaleMode::resizeFill, {-100, -100}, {0, 200}},
    };
    for (const auto& c : cases) {
        auto scene = std::make_shared<SKScene>(CGSize{100, 50});
        scene->scaleMode = c.mode;
        // Presenting with the view size computes the mapping and, for resizeFill, resizes the
        // scene.
        scene->present(nullptr, {200, 200});
        const CGPoint v = scene->convertPointToView(c.scenePoint);
        EXPECT_NEAR(v.x, c.viewPoint.x, 1e-9) << static_cast<int>(c.mode);
        EXPECT_NEAR(v.y, c.viewPoint.y, 1e-9) << static_cast<int>(c.mode);
        // The reverse mapping must take each view point back to its scene point.
        const CGPoint back = scene->convertPointFromView(c.viewPoint);
        EXPECT_NEAR(back.x, c.scenePoint.x, 1e-9);
        EXPECT_NEAR(back.y, c.scenePoint.y, 1e-9);
        if (c.mode == SKSceneScaleMode::resizeFill) {
            EXPECT_EQ(scene->size, (CGSize{200, 200}));
        }
    }
}

namespace {
// One log shared by every node and the scene, so the expected list fixes who received each event
// and in what order.
struct Recorder {
    std::vector<std::string> log;
};

// A 20 x 20 sprite, centred by the default anchor, that logs each event's location in its own
// coordinates, truncated to ints.
class ClickNode : public SKSpriteNode {
public:
    ClickNode(Recorder& r, std::string tag) : rec(r), tag(std::move(tag)) {
        size = {20, 20};
        color = SKColor::redColor();
    }
    Recorder& rec;
    std::string tag;
    void mouseDown(const SKMouseEvent& e) override { record("down", e); }
    void mouseDragged(const SKMouseEvent& e) override { record("dragged", e); }
    void mouseUp(const SKMouseEvent& e) override { record("up", e); }
    void record(const char* what, const SKMouseEvent& e) {
        const CGPoint p = e.location(*this);
        rec.log.push_back(tag + " " + what + " " + std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)));
    }
};

// A 100 x 100 scene that logs events it receives itself, in scene coordinates.
class ClickScene : public SKScene {
public:
    explicit ClickScene(Recorder& r) : SKScene(CGSize{100, 100}), rec(r) {}
    Recorder& rec;
    void mouseDown(const SKMouseEvent& e) override { record("down", e); }
    void mouseDragged(const SKMouseEvent& e) override { record("dragged", e); }
    void mouseUp(const SKMouseEvent& e) override { record("up", e); }
    void record(const char* what, const SKMouseEvent& e) {
        rec.log.push_back(std::string("scene ") + what + " " +
                          std::to_string(static_cast<int>(e.locationInScene.x)) + "," +
                          std::to_string(static_cast<int>(e.locationInScene.y)));
    }
};
} // namespace

TEST(SceneMouse, FrontmostInteractiveNodeGetsTheWholeClickOtherwiseTheScene) {
    Recorder rec;
    auto scene = std::make_shared<ClickScene>(rec);
    scene->scaleMode = SKSceneScaleMode::aspectFit;
    // Scale 2 with the scene centred in the view: view (120, 100) is scene ((120 - 100) / 2, (100
    // - 100) / 2) = (10, 0).
    scene->present(nullptr, {200, 200}); // scale 2, scene (0, 0) at view (100, 100)
    auto back = std::make_shared<ClickNode>(rec, "back");
    back->isUserInteractionEnabled = true;
    back->position = {10, 0};
    // Both nodes cover the same spot. front is drawn above but has no user interaction, so the
    // click passes to back.
    auto front = std::make_shared<ClickNode>(rec, "front"); // in front but not interactive
    front->zPosition = 1;
    front->position = {10, 0};
    scene->addChild(back);
    scene->addChild(front);

    scene->handleMouseDown({120, 100});   // scene (10, 0): back's centre
    // View (180, 40) is scene (40, 30), which is (30, 30) in back's coordinates. The drag still
    // goes to the node that took the down.
    scene->handleMouseDragged({180, 40}); // far outside the node: still its drag
    scene->handleMouseUp({180, 40});
    // View (20, 20) is scene (-40, 40), where no node is, so the scene receives the event.
    scene->handleMouseDown({20, 20}); // scene (-40, 40): nothing there
    scene->handleMouseUp({20, 20});
    back->isHidden = true; // hidden nodes take no clicks
    // With back hidden and front not interactive, the scene takes the down at (10, 0).
    scene->handleMouseDown({120, 100});
    EXPECT_EQ(rec.log, (std::vector<std::string>{"back down 0,0", "back dragged 30,30", "back up 30,30",
                                                 "scene down -40,40", "scene up -40,40", "scene down 10,0"}));
}
