/*
 * Tests the editor's helper functions for scene object kinds, timestamps, sprites, images and text
 * width. The sprite tests wrap a QImage in a texture, then check how scaleToFit resizes the node
 * and how the glow helpers add, find and remove a blurred red copy. The image tests build NSImage
 * values whose size in points can differ from their pixel size. colourAt converts y-up points into
 * pixel rows, so resize and join results can be checked by where each colour lands. Joins and
 * resizes return nothing, or an image without pixels, once a picture would exceed the editor's
 * pixel limit.
 */
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/NSImage.h"

#include "platform/scene/texture.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace stagewright;
using platform::CGSize;

TEST(Extensions, SceneObjectTypeFromRawName) {
    const struct {
        const char* text;
        sceneObjectType kind;
    } table[] = {
        {"obstacles", sceneObjectType::obstacles}, // the kind's text is its case name
        {"obstacle", sceneObjectType::none},       {"coin", sceneObjectType::coin},
        {"Coin", sceneObjectType::none},           {"levelEnd", sceneObjectType::levelEnd},
        {"none", sceneObjectType::none},           {"", sceneObjectType::none},
        {"coin ", sceneObjectType::none},
    };
    // Only an exact case name maps to a kind. A singular form, a capital letter, a trailing space
    // or empty text all give none.
    for (const auto& row : table)
        EXPECT_EQ(fromRawName(row.text), row.kind) << row.text;
}

TEST(Extensions, TimestampFields) {
    const QTimeZone utc = QTimeZone::utc();
    // A fixed UTC moment with 42 milliseconds keeps the expected strings independent of the clock.
    const QDateTime moment(QDate(2024, 3, 7), QTime(14, 5, 9, 42), utc);
    const std::string us = timestamp(moment, QLocale(QLocale::English, QLocale::UnitedStates), utc);
    EXPECT_EQ(us, "03/07/2024, 2:05:09.042 PM Z");
    // German date order with a 24-hour clock. The zone UTC+02:00 moves 14:05 to 16:05 and prints
    // the offset as +0200, where UTC alone printed Z.
    const std::string de =
        timestamp(moment, QLocale(QLocale::German, QLocale::Germany), QTimeZone(QByteArray("UTC+02:00")));
    EXPECT_EQ(de, "07.03.2024, 16:05:09.042 +0200");
    // The current time in the system locale has the milliseconds and an offset.
    EXPECT_TRUE(QRegularExpression(R"(\d\d\.\d\d\d.* (Z|[+-]\d{4})$)")
                    .match(QString::fromStdString(timestamp()))
                    .hasMatch())
        << timestamp();
}

TEST(Extensions, ScaleToFitKeepsTheTextureRatio) {
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    auto sprite = platform::SKSpriteNode::withTexture(platform::SKTexture::withImage(image));
    // The 100×50 texture fits a 40×40 box at 40×20, because the limiting ratio 40/100 applies to
    // both sides. Growing works alike: 400/100 gives 400×200.
    scaleToFit(*sprite, 40, 40);
    EXPECT_EQ(sprite->size, (CGSize{40, 20}));
    scaleToFit(*sprite, 400, 400);
    EXPECT_EQ(sprite->size, (CGSize{400, 200}));

    platform::SKSpriteNode bare;
    bare.size = {7, 7};
    // A sprite without a texture keeps its own size.
    scaleToFit(bare, 40, 40);
    EXPECT_EQ(bare.size, (CGSize{7, 7}));
}

TEST(Extensions, SelectionGlow) {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    auto sprite = platform::SKSpriteNode::withTexture(platform::SKTexture::withImage(image));
    sprite->size = {40, 30};
    // The glow's single child shares the sprite's texture but takes the sprite's size, 40×30
    // rather than the texture's 20×10. It is tinted fully red, and the parent blurs it with radius
    // 30 and is rasterized.
    auto glow = makeGlowNode(*sprite);
    ASSERT_EQ(glow->children().size(), 1u);
    auto copy = std::dynamic_pointer_cast<platform::SKSpriteNode>(glow->children()[0]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->texture.get(), sprite->texture.get());
    EXPECT_EQ(copy->size, (CGSize{40, 30}));
    EXPECT_EQ(copy->color, platform::SKColor::redColor());
    EXPECT_EQ(copy->colorBlendFactor, 1.0);
    ASSERT_TRUE(glow->filter);
    EXPECT_EQ(glow->filter->name, "CIGaussianBlur");
    EXPECT_EQ(glow->filter->inputRadius, 30);
    EXPECT_TRUE(glow->shouldRasterize);

    // makeGlowNode does not attach the glow, so the sprite still has no children.
    EXPECT_FALSE(hasGlow(*sprite));
    removeGlow(*sprite); // nothing to remove
    EXPECT_TRUE(sprite->children().empty());

    auto child = platform::SKNode::node();
    child->name = "child";
    auto deepGlow = platform::SKNode::node();
    deepGlow->name = "glow";
    child->addChild(deepGlow);
    sprite->addChild(child);
    // Only direct children named "glow" count. The grandchild is neither found nor taken away from
    // its parent.
    EXPECT_FALSE(hasGlow(*sprite)); // a grandchild does not count
    removeGlow(*sprite);
    EXPECT_EQ(deepGlow->parent(), child.get());

    glow->name = "glow";
    sprite->addChild(glow);
    EXPECT_TRUE(hasGlow(*sprite));
    // Removing the named glow leaves "child" as the sprite's only child.
    removeGlow(*sprite);
    EXPECT_FALSE(hasGlow(*sprite));
    EXPECT_EQ(sprite->children().size(), 1u);
}

namespace {

// Filled with one colour. Its size in points equals its pixel size, as the joins below show with
// 40×20 both ways.
NSImage solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return NSImage(image);
}

// The colour at a point given in y-up points of the image.
QColor colourAt(const NSImage& image, double x, double y) {
    // The scale is pixels per point on each axis. y is flipped because QImage rows run top-down:
    // in a 20-point image with 20 pixel rows, y = 5 reads row 15. Clamping keeps edge points such
    // as y = 0 on the last row.
    const QImage& pixels = image.representation();
    const double sx = pixels.width() / image.size().width, sy = pixels.height() / image.size().height;
    const int px = static_cast<int>(x * sx), py = static_cast<int>((image.size().height - y) * sy);
    return pixels.pixelColor(std::clamp(px, 0, pixels.width() - 1), std::clamp(py, 0, pixels.height() - 1));
}

} // namespace

TEST(Extensions, PixelSize) {
    EXPECT_EQ(pixelSize(NSImage()), (CGSize{0, 0}));
    // Pixel size comes from the QImage, while the point size is given separately, here at 4 pixels
    // per point.
    NSImage image(QImage(200, 100, QImage::Format_ARGB32), {50, 25}); // size in points differs
    EXPECT_EQ(pixelSize(image), (CGSize{200, 100}));
    EXPECT_EQ(image.size(), (CGSize{50, 25}));
}

TEST(Extensions, ResizeKeepsTheRequestedPointSize) {
    // An empty source, or any target side that is zero or negative, gives no image.
    EXPECT_FALSE(resized(NSImage(), 10, 10));
    const NSImage image = solid(300, 200, Qt::green);
    EXPECT_FALSE(resized(image, 0, 10));
    EXPECT_FALSE(resized(image, 10, -1));

    // Resizing the 300×200-pixel source to 100×66.67 points keeps all 300×200 pixels, at 3 per
    // point, while growing to 600×400 points gives 600×400 pixels.
    auto third = resized(image, 100, 200.0 / 3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->size(), (CGSize{100, 200.0 / 3}));
    EXPECT_EQ(pixelSize(*third), (CGSize{300, 200})); // drawn at the source's density
    EXPECT_EQ(colourAt(*third, 50, 30), QColor(Qt::green));

    auto larger = resized(image, 600, 400);
    ASSERT_TRUE(larger);
    EXPECT_EQ(pixelSize(*larger), (CGSize{600, 400}));

    // A size read from a file can ask for more pixels than the editor draws: nothing is drawn.
    EXPECT_FALSE(resized(image, 100000, 100000));
    // 100000×100000 and a 1e300-wide request both exceed the limit, while 8192×4096, about 33.5
    // million pixels, is still drawn.
    EXPECT_FALSE(resized(image, 1e300, 10));
    EXPECT_TRUE(resized(image, 8192, 4096));
}

TEST(Extensions, SideBySideIsTheJoinsDrawnAtOnce) {
    // An empty list joins to nothing.
    EXPECT_FALSE(joinedSideBySide({}));
    // Images of several heights and densities: the same picture as joining one by one.
    const std::vector<NSImage> images = {solid(10, 20, Qt::red),
                                         NSImage(solid(30, 40, Qt::blue).representation(), {15, 20}),
                                         solid(5, 10, Qt::green), solid(20, 30, Qt::yellow)};
    // The reference folds joinedHorizontally with each next image as the receiver. Because the
    // other image goes at the left, the images lie left to right in list order.
    NSImage joined = images[0];
    for (size_t i = 1; i < images.size(); ++i)
        joined = joinedHorizontally(images[i], joined);
    const auto atOnce = joinedSideBySide(images);
    ASSERT_TRUE(atOnce);
    EXPECT_EQ(atOnce->size(), joined.size());
    EXPECT_EQ(pixelSize(*atOnce), pixelSize(joined));
    // Drawn once, the edges of the copies are resampled less often than when joined one by one.
    auto near = [](QColor a, QColor b) {
        // Colours are compared premultiplied, and each of the four bytes may differ by up to 48,
        // which tolerates resampling at the edges of the copies.
        const QRgb pa = qPremultiply(a.rgba()), pb = qPremultiply(b.rgba());
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF)) > 48) return false;
        return true;
    };
    // Sampling at point centres, x + 0.5, covers every point of the joined picture.
    for (double x = 0.5; x < joined.size().width; x += 1)
        for (double y = 0.5; y < joined.size().height; y += 1)
            EXPECT_TRUE(near(colourAt(*atOnce, x, y), colourAt(joined, x, y))) << x << ", " << y;
    // One image is itself.
    EXPECT_EQ(joinedSideBySide({images[1]})->representation().cacheKey(),
              images[1].representation().cacheKey());
    // A picture larger than the editor draws is nothing, and its joins have no pixels.
    const std::vector<NSImage> many(kLargestPicturePixels / (10 * 20) + 1, images[0]);
    EXPECT_FALSE(joinedSideBySide(many));
    const NSImage wide = solid(1, 20, Qt::red);
    // It has only 1×20 pixels, but it claims kLargestPicturePixels points of width, so the join's
    // size exceeds the limit. The result is an image without pixels rather than an empty optional.
    const NSImage tooWide(wide.representation(), {double(kLargestPicturePixels), 20});
    EXPECT_FALSE(joinedHorizontally(images[0], tooWide).hasRepresentation());
}

TEST(Extensions, JoinsAreYUp) {
    // Horizontal: the other image at the left.
    const NSImage receiver = solid(10, 20, Qt::red), other = solid(30, 20, Qt::blue);
    // The red receiver is 10 wide and the blue other is 30. Blue covers x from 0 to 30 and red
    // from 30 to 40, so x = 29 and x = 31 fall on either side of the seam.
    const NSImage row = joinedHorizontally(receiver, other);
    EXPECT_EQ(row.size(), (CGSize{40, 20}));
    EXPECT_EQ(pixelSize(row), (CGSize{40, 20}));
    EXPECT_EQ(colourAt(row, 1, 10), QColor(Qt::blue));
    EXPECT_EQ(colourAt(row, 29, 10), QColor(Qt::blue));
    EXPECT_EQ(colourAt(row, 31, 10), QColor(Qt::red));

    // Heights differ: both are drawn from y = 0 with the receiver's height, the canvas has the other's.
    const NSImage tall = solid(10, 40, Qt::blue), low = solid(10, 10, Qt::red);
    // The canvas is 20×40 from tall's height, but tall is drawn only 10 high. At x = 5, y = 5 is
    // blue and y = 30 is transparent.
    const NSImage mixed = joinedHorizontally(low, tall);
    EXPECT_EQ(mixed.size(), (CGSize{20, 40}));
    EXPECT_EQ(colourAt(mixed, 5, 5), QColor(Qt::blue));
    EXPECT_EQ(colourAt(mixed, 5, 30).alpha(), 0);
    EXPECT_EQ(colourAt(mixed, 15, 5), QColor(Qt::red));

    // Vertical: the receiver at the bottom.
    const NSImage bottom = solid(20, 10, Qt::red), top = solid(20, 30, Qt::blue);
    // The 20×40 column is red up to y = 10 and blue above. In raw QImage pixels, row 0 is the top,
    // so it is blue.
    const NSImage column = joinedVertically(bottom, top);
    EXPECT_EQ(column.size(), (CGSize{20, 40}));
    EXPECT_EQ(colourAt(column, 10, 5), QColor(Qt::red));
    EXPECT_EQ(colourAt(column, 10, 35), QColor(Qt::blue));
    const QImage& pixels = column.representation();
    EXPECT_EQ(pixels.pixelColor(10, 0), QColor(Qt::blue)); // top row of the pixels is the other image
    EXPECT_EQ(pixels.pixelColor(10, pixels.height() - 1), QColor(Qt::red));
}

TEST(Extensions, ImagesFromData) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The 3×2 PNG is encoded in memory through QBuffer, so fromData receives real image bytes.
    auto loaded = NSImage::fromData(std::string_view(png.constData(), static_cast<size_t>(png.size())));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), (CGSize{3, 2}));
    // Bytes that are not an image, empty data and a missing file each give an empty result.
    EXPECT_FALSE(NSImage::fromData("not an image"));
    EXPECT_FALSE(NSImage::fromData(""));
    EXPECT_FALSE(NSImage::fromFile("/nonexistent/file.png"));
}

TEST(Extensions, TextWidth) {
    // Empty text measures 0. Widths are whole numbers, because body equals its ceiling. A larger
    // style and longer text measure wider, and a heavier weight is never narrower.
    EXPECT_EQ(width(TextStyle::body, "", FontWeight::regular), 0);
    const CGFloat body = width(TextStyle::body, "Stagewright", FontWeight::regular);
    EXPECT_GT(body, 0);
    EXPECT_EQ(body, std::ceil(body));
    EXPECT_GT(width(TextStyle::largeTitle, "Stagewright", FontWeight::regular), body);
    EXPECT_GE(width(TextStyle::body, "Stagewright", FontWeight::black), body);
    EXPECT_GT(width(TextStyle::body, "Stagewright Stagewright", FontWeight::regular), body);
    // headline maps to a bold font and title2 to 17 pixels.
    EXPECT_EQ(fontFor(TextStyle::headline).weight(), QFont::Bold);
    EXPECT_EQ(fontFor(TextStyle::title2).pixelSize(), 17);
}
