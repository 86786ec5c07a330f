#include "Trovalinth_Stagewright/Model/NSImage.h"

#include "platform/foundation/qtfiles.h"

#include <QByteArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace stagewright {

NSImage::NSImage(QImage representation) : representation_(std::move(representation)) {
    if (!representation_.isNull()) {
        const QSizeF points = representation_.deviceIndependentSize();
        size_ = {points.width(), points.height()};
    }
}

NSImage::NSImage(QImage representation, CGSize size)
    : representation_(std::move(representation)), size_(size) {}

std::optional<NSImage> NSImage::fromData(std::string_view bytes) {
    QImage image;
    if (bytes.empty() ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        return std::nullopt;
    return NSImage(std::move(image));
}

std::optional<NSImage> NSImage::fromFile(const std::string& path) {
    // Only a regular file (or one of the editor's own resources): a device, a pipe or a socket reads as
    // no picture, and is never waited on.
    std::error_code error;
    const auto bytes = platform::files::fileBytes(QString::fromStdString(path), error);
    if (!bytes) return std::nullopt;
    return fromData(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())));
}

CGSize pixelSize(const NSImage& image) {
    if (!image.hasRepresentation()) return {0, 0};
    return {static_cast<CGFloat>(image.representation().width()),
            static_cast<CGFloat>(image.representation().height())};
}

namespace {

bool usable(CGFloat v) {
    return std::isfinite(v) && v > 0;
}

// Pixels per point of an image, or 0 when it has no pixels or no size.
double density(const NSImage& image) {
    const CGSize pixels = pixelSize(image);
    const CGSize points = image.size();
    if (!usable(pixels.width) || !usable(points.width) || !usable(points.height)) return 0;
    return std::min(pixels.width / points.width, pixels.height / points.height);
}

// Whether a canvas of w x h points at `scale` pixels per point would have more pixels than the editor
// draws.
bool tooLarge(CGFloat width, CGFloat height, double scale) {
    return !(std::ceil(width * scale) * std::ceil(height * scale) <=
             static_cast<double>(kLargestPicturePixels));
}

// A transparent canvas of w x h points at `scale` pixels per point, painted by `draw` in y-up point
// coordinates (the origin at the bottom left). A canvas larger than the editor draws has no pixels.
template <class Draw> NSImage canvas(CGFloat width, CGFloat height, double scale, Draw&& draw) {
    if (!usable(width) || !usable(height) || tooLarge(width, height, scale))
        return NSImage(QImage(), {std::max<CGFloat>(width, 0), std::max<CGFloat>(height, 0)});
    const int pw = std::max(1, static_cast<int>(std::ceil(width * scale - 1e-9)));
    const int ph = std::max(1, static_cast<int>(std::ceil(height * scale - 1e-9)));
    QImage pixels(pw, ph, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(pw / width, ph / height);
        // Flip so that drawing works in y-up points.
        painter.translate(0, height);
        painter.scale(1, -1);
        draw(painter);
    }
    return NSImage(std::move(pixels), {width, height});
}

// Draws the image's pixels into the y-up rectangle (upright).
void drawInto(QPainter& painter, const NSImage& image, CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    if (!image.hasRepresentation() || !usable(w) || !usable(h)) return;
    painter.save();
    painter.translate(x, y + h);
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, w, h), image.representation(),
                      QRectF(0, 0, image.representation().width(), image.representation().height()));
    painter.restore();
}

} // namespace

bool largerThanDrawn(CGSize size) {
    return tooLarge(std::abs(size.width), std::abs(size.height), 1);
}

std::optional<NSImage> resized(const NSImage& image, CGFloat width, CGFloat height) {
    if (!image.hasRepresentation() || !usable(width) || !usable(height)) return std::nullopt;
    const CGSize pixels = pixelSize(image);
    const double scale = std::max(1.0, std::min(pixels.width / width, pixels.height / height));
    if (tooLarge(width, height, scale)) return std::nullopt;
    return canvas(width, height, scale,
                  [&](QPainter& painter) { drawInto(painter, image, 0, 0, width, height); });
}

namespace {

// The picture of joinedSideBySide, also when it is larger than the editor draws (then without pixels).
NSImage sideBySide(const std::vector<NSImage>& images) {
    // Every join draws the picture so far at the new image's height in a canvas of the first image's
    // height, so each image ends up scaled by the ratios of the heights of all later ones to the first.
    const CGFloat canvasHeight = images.front().size().height;
    std::vector<CGFloat> heights(images.size());
    double factor = 1;
    for (size_t i = images.size(); i-- > 0;) {
        const CGFloat own = images[i].size().height;
        heights[i] = own * factor;
        factor = canvasHeight != 0 ? factor * own / canvasHeight : 0;
    }
    CGFloat width = 0;
    double scale = 1;
    for (const auto& image : images) {
        width += image.size().width;
        scale = std::max(scale, density(image));
    }
    return canvas(width, canvasHeight, scale, [&](QPainter& painter) {
        CGFloat x = 0;
        for (size_t i = 0; i < images.size(); ++i) {
            drawInto(painter, images[i], x, 0, images[i].size().width, heights[i]);
            x += images[i].size().width;
        }
    });
}

} // namespace

NSImage joinedHorizontally(const NSImage& receiver, const NSImage& other) {
    return sideBySide({other, receiver});
}

std::optional<NSImage> joinedSideBySide(const std::vector<NSImage>& images) {
    if (images.empty()) return std::nullopt;
    if (images.size() == 1) return images.front();
    NSImage picture = sideBySide(images);
    // Images with no size give a picture without pixels, as their joins do; a picture too large gives
    // nothing.
    if (!picture.hasRepresentation() && usable(picture.size().width) && usable(picture.size().height))
        return std::nullopt;
    return picture;
}

NSImage joinedVertically(const NSImage& receiver, const NSImage& other) {
    const CGSize r = receiver.size(), o = other.size();
    const double scale = std::max({1.0, density(receiver), density(other)});
    return canvas(o.width, o.height + r.height, scale, [&](QPainter& painter) {
        drawInto(painter, other, 0, r.height, r.width, o.height);
        drawInto(painter, receiver, 0, 0, r.width, r.height);
    });
}

} // namespace stagewright
