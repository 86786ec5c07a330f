#pragma once
// The editor's platform image: pixels (its representation) and a size in points, which may be
// fractional and need not match the pixel count (an image brought to 100 x 66.67 points keeps that
// size). Coordinates of the joins are y-up, as on the platform: the origin is the bottom left.
// Copies share their pixels until one is changed.

#include "platform/geometry/geometry.h"

#include <QImage>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stagewright {

using platform::CGFloat;
using platform::CGSize;

class NSImage {
public:
    // No representation, size (0, 0).
    NSImage() = default;
    // The image at its own size: one point per pixel (device pixel ratio taken into account).
    explicit NSImage(QImage representation);
    NSImage(QImage representation, CGSize size);

    // The image in the bytes or the file (PNG, JPEG, GIF, SVG ... as far as Qt reads them), at its own
    // size; nothing when the data is no image.
    static std::optional<NSImage> fromData(std::string_view bytes);
    static std::optional<NSImage> fromFile(const std::string& path);

    bool hasRepresentation() const { return !representation_.isNull(); }
    // The pixels (a null image when there is none).
    const QImage& representation() const { return representation_; }
    CGSize size() const { return size_; }
    void setSize(CGSize size) { size_ = size; }

private:
    QImage representation_;
    CGSize size_;
};

// Width and height in pixels of the image's representation; (0, 0) without one.
CGSize pixelSize(const NSImage& image);

// The most pixels a picture the editor draws (a resize or a join) may have: a larger one is not drawn,
// so that no size or count read from a file can exhaust the editor's memory.
constexpr qsizetype kLargestPicturePixels = qsizetype(1) << 25;

// Whether a picture of that size in points, drawn at one pixel per point, would have more pixels than
// the editor draws (a size that is not a number would too).
bool largerThanDrawn(CGSize size);

// A new image of size w x h points showing the whole receiver stretched to it; nothing when the
// receiver has no representation, the size is not positive and finite, or the picture would have more
// than kLargestPicturePixels pixels. The pixels are drawn at the receiver's pixel density where that is
// finer than one pixel per point (never coarser).
std::optional<NSImage> resized(const NSImage& image, CGFloat width, CGFloat height);

// The other image at the left, the receiver to its right: width other + receiver, height other's;
// both drawn from y = 0 with the receiver's height (images of equal height join exactly).
NSImage joinedHorizontally(const NSImage& receiver, const NSImage& other);
// The images from left to right, as joining each one to the right of the picture of those before it
// (joinedHorizontally(image, picture)) gives, drawn at once: work and memory linear in the picture.
// Nothing for no images, or when the picture would have more than kLargestPicturePixels pixels.
std::optional<NSImage> joinedSideBySide(const std::vector<NSImage>& images);
// The receiver at the bottom, the other image above it: width other's, height other + receiver; both
// drawn from x = 0 with the receiver's width (images of equal width join exactly).
NSImage joinedVertically(const NSImage& receiver, const NSImage& other);

} // namespace stagewright
