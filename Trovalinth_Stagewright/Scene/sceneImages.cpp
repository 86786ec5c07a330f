// Workspace images for the scene.

#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"

#include "platform/foundation/output.h"
#include "platform/scene/texture.h"

#include <exception>
#include <map>
#include <tuple>

namespace stagewright {

using namespace platform;

namespace {
// How many accesses to the workspace folder are running on this (the main) thread.
int accessDepth = 0;
struct AccessDepth {
    AccessDepth() { ++accessDepth; }
    ~AccessDepth() { --accessDepth; }
};
} // namespace

bool withWorkspaceAccess(const std::optional<std::string>& failurePrefix, const std::function<void()>& body) {
    // Inside an access to the workspace folder, a nested one for the same folder grants nothing more.
    if (accessDepth > 0) {
        body();
        return true;
    }
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, [&] {
            const AccessDepth inside;
            body();
        });
        return true;
    } catch (const std::exception& error) {
        if (failurePrefix) printLine(*failurePrefix + error.what());
    } catch (...) {
        if (failurePrefix) printLine(*failurePrefix + "unknown error");
    }
    return false;
}

namespace {

using ImageKey = std::tuple<std::string, trovalinth::sceneObjectType, double, double, bool, bool>;

struct ImageCache {
    int depth = 0;
    std::map<ImageKey, std::optional<NSImage>> images;
    std::map<std::tuple<qint64, double, double>, std::shared_ptr<SKTexture>> textures;
    std::map<std::string, std::optional<NSImage>> pictures;
};

ImageCache& cache() {
    static ImageCache instance;
    return instance;
}

} // namespace

sceneImageCache::sceneImageCache() {
    ++cache().depth;
}

sceneImageCache::~sceneImageCache() {
    if (--cache().depth > 0) return;
    cache().images.clear();
    cache().textures.clear();
    cache().pictures.clear();
}

std::optional<std::optional<NSImage>> sceneImageCache::picture(const std::string& key) {
    const ImageCache& kept = cache();
    if (kept.depth == 0) return std::nullopt;
    auto found = kept.pictures.find(key);
    if (found == kept.pictures.end()) return std::nullopt;
    return found->second;
}

void sceneImageCache::keepPicture(const std::string& key, const std::optional<NSImage>& picture) {
    ImageCache& kept = cache();
    if (kept.depth > 0) kept.pictures.insert_or_assign(key, picture);
}

std::optional<NSImage> readSceneImage(const std::string& name, trovalinth::sceneObjectType type, CGSize size,
                                      bool scaleByDefault, bool usePlaceholder) {
    ImageCache& kept = cache();
    const bool keep = kept.depth > 0 && name.find(',') == std::string::npos;
    const ImageKey key{name, type, size.width, size.height, scaleByDefault, usePlaceholder};
    if (keep)
        if (auto found = kept.images.find(key); found != kept.images.end()) return found->second;

    std::optional<NSImage> image;
    const bool accessed = withWorkspaceAccess("loadNSImagePreview: ", [&] {
        image = loadElementImage(name, std::string("png"), type, scaleByDefault, usePlaceholder, size);
    });
    if (keep && accessed) kept.images.emplace(key, image);
    return image;
}

std::shared_ptr<SKTexture> textureFromImage(const NSImage& image) {
    const QImage& pixels = image.representation();
    if (pixels.isNull()) return SKTexture::empty();
    const CGSize points = image.size();
    ImageCache& kept = cache();
    const std::tuple<qint64, double, double> key{pixels.cacheKey(), points.width, points.height};
    if (kept.depth > 0)
        if (auto found = kept.textures.find(key); found != kept.textures.end()) return found->second;
    const double scale = points.width > 0 ? pixels.width() / points.width : 1.0;
    auto texture = std::make_shared<SKTexture>(pixels, scale > 0 ? scale : 1.0);
    if (kept.depth > 0) kept.textures.emplace(key, texture);
    return texture;
}

} // namespace stagewright
