#pragma once
// Textures and texture atlases, read from the resource root (the folder a game's resources are read from).
//
// SKTexture::named(name) looks for an image file of that name under the root, then among the frames of
// the root's atlas folders (with or without an extension; "@2x" / "@3x" variants divide their pixel
// size into points). A name that cannot be
// found, or that holds a path separator or "..", gives a defined placeholder texture (128 x 128 points,
// a red cross on white) and never an error. The same name gives the same texture object until the
// root changes.

#include "platform/geometry/geometry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace platform {

class SKTexture {
public:
    // An empty texture of size (0, 0).
    SKTexture();
    // A texture of an image; `scale` pixels per point.
    explicit SKTexture(const QImage& image, double scale = 1.0);
    ~SKTexture();
    SKTexture(const SKTexture&) = delete;
    SKTexture& operator=(const SKTexture&) = delete;

    // SKTexture(imageNamed:) through the cache.
    static std::shared_ptr<SKTexture> named(const std::string& imageNamed);
    // SKTexture(image:).
    static std::shared_ptr<SKTexture> withImage(const QImage& image);
    static std::shared_ptr<SKTexture> empty();
    // The placeholder for a missing name (a new object; the cache keeps one per name).
    static std::shared_ptr<SKTexture> placeholder(const std::string& forName);

    // Size in points.
    CGSize size() const;
    // The pixels (a null image for the empty texture).
    const QImage& image() const { return *image_; }
    // The image's size in pixels (0 x 0 for a null image), read without a call into the image.
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    double scale() const { return scale_; }
    // The name it was loaded by ("" for an image texture).
    const std::string& name() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }

private:
    friend class SKTextureAtlas;
    std::unique_ptr<QImage> image_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    double scale_ = 1;
    std::string name_;
    bool placeholder_ = false;
};

using SKTexturePtr = std::shared_ptr<SKTexture>;

class SKTextureAtlas {
public:
    // SKTextureAtlas(named:): a folder "Name.atlas" (or "Name") of frames under the resource root.
    // Cached: the same name gives the same atlas until the root changes.
    static std::shared_ptr<SKTextureAtlas> named(const std::string& name);
    // How often named() has been asked (for tests of callers that must not open an atlas twice).
    static size_t namedCallCount();

    // Image names of the frames (extension kept, scale suffix dropped), sorted as text; empty when
    // the atlas is missing.
    const std::vector<std::string>& textureNames() const { return names_; }
    // The frame of that name (with or without its extension); the placeholder when there is none.
    std::shared_ptr<SKTexture> textureNamed(const std::string& name);
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::string folder_;
    std::vector<std::string> names_;
    std::map<std::string, std::shared_ptr<SKTexture>> cache_;
};

using SKTextureAtlasPtr = std::shared_ptr<SKTextureAtlas>;

// The resource root: the folder a game's images and sounds are read from.
namespace SKResources {
void setRoot(const std::string& folder);
const std::string& root();
// The file for an image name inside `folder` (absolute), "" when none: tries the name as given, then
// with ".png", ".jpg", ".jpeg" and their "@2x" / "@3x" variants. Refuses unsafe names.
std::string findImage(const std::string& folder, const std::string& name);
// "@2x" -> 2, "@3x" -> 3, else 1, from a file name.
double scaleOfFileName(const std::string& fileName);
// Drops all cached textures and atlases.
void clearCaches();
} // namespace SKResources

} // namespace platform
