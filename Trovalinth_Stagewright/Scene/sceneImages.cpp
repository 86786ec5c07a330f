// Workspace images for the scene.

#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"

#include "platform/foundation/output.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <tuple>
#include <vector>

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
        // Only a body that ran to its end inside the access counts: the manager runs none when no
        // access was given, and reports (rather than throws) a body that failed.
        bool ran = false;
        const bool accessed =
            permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, [&] {
                const AccessDepth inside;
                body();
                ran = true;
            });
        if (accessed && ran) return true;
        if (failurePrefix) printLine(*failurePrefix + "access to the workspace folder was not granted");
        return false;
    } catch (const std::exception& error) {
        if (failurePrefix) printLine(*failurePrefix + error.what());
    } catch (...) {
        if (failurePrefix) printLine(*failurePrefix + "unknown error");
    }
    return false;
}

namespace {

// An image as the loader gave it for one name, kind, size and flags, with the file it came from.
struct KeptImage {
    std::optional<NSImage> image;
    std::optional<std::string> file;
    FileVersion version;
    // The load (scope) in which the file was last found unchanged.
    uint64_t checkedIn = 0;
};

using ImageKey = std::tuple<std::string, std::string, trovalinth::sceneObjectType, double, double, bool, bool,
                            trovalinth::imageScaling>;
using TextureKey = std::tuple<qint64, double, double>;
using OutlineKey = std::tuple<const SKTexture*, float, double, double>;

constexpr size_t kKeptImages = 256;
constexpr size_t kKeptTextures = 1024;
constexpr size_t kKeptPictures = 64;

// A picture assembled from workspace images, with the reads it was made from.
struct KeptPicture {
    std::optional<NSImage> picture;
    std::vector<sceneImageCache::PictureSource> sources;
    // The workspace and image scale the reads were made in.
    std::string workspace;
    trovalinth::imageScaling scale = trovalinth::imageScaling::x2;
};

struct ImageCache {
    int depth = 0;
    uint64_t scope = 0;
    // Kept across loads: a read checks its file once per load (every time outside one).
    std::map<ImageKey, KeptImage> images;
    // Shared while some node shows them.
    std::map<TextureKey, std::weak_ptr<SKTexture>> textures;
    // Pictures assembled by loads, found again while their sources read the same.
    std::map<std::string, KeptPicture> pictures;
    // Outline bodies made during one load, with their textures (so an address names one texture).
    std::map<OutlineKey, std::pair<std::shared_ptr<SKTexture>, std::shared_ptr<SKPhysicsBody>>> outlines;
};

ImageCache& cache() {
    static ImageCache instance;
    return instance;
}

} // namespace

sceneImageCache::sceneImageCache() {
    if (cache().depth++ == 0) ++cache().scope;
}

sceneImageCache::~sceneImageCache() {
    if (--cache().depth > 0) return;
    cache().outlines.clear();
}

std::optional<std::optional<NSImage>> sceneImageCache::picture(const std::string& key) {
    ImageCache& kept = cache();
    if (kept.depth == 0) return std::nullopt;
    auto found = kept.pictures.find(key);
    if (found == kept.pictures.end()) return std::nullopt;
    const KeptPicture& picture = found->second;
    bool same =
        picture.workspace == workingSpacePath && picture.scale == currentAppConfig.base.defaultImageScale;
    for (const PictureSource& source : picture.sources) {
        if (!same) break;
        const auto image = readSceneImage(source.name, trovalinth::sceneObjectType::ground, source.size,
                                          source.scaleByDefault, false);
        same = (image ? std::optional(image->representation().cacheKey()) : std::nullopt) == source.image;
    }
    if (!same) {
        kept.pictures.erase(found);
        return std::nullopt;
    }
    return picture.picture;
}

void sceneImageCache::keepPicture(const std::string& key, const std::optional<NSImage>& picture,
                                  std::vector<PictureSource> sources) {
    ImageCache& kept = cache();
    if (kept.depth == 0) return;
    if (!kept.pictures.count(key) && kept.pictures.size() >= kKeptPictures) kept.pictures.clear();
    kept.pictures.insert_or_assign(key, KeptPicture{picture, std::move(sources), workingSpacePath,
                                                    currentAppConfig.base.defaultImageScale});
}

void sceneImageCache::forgetImages() {
    cache().images.clear();
    cache().pictures.clear();
}

std::optional<NSImage> readSceneImage(const std::string& name, trovalinth::sceneObjectType type, CGSize size,
                                      bool scaleByDefault, bool usePlaceholder) {
    const auto load = [&] {
        std::optional<NSImage> image;
        const bool accessed = withWorkspaceAccess("loadNSImagePreview: ", [&] {
            image = loadElementImage(name, std::string("png"), type, scaleByDefault, usePlaceholder, size);
        });
        return std::pair{image, accessed};
    };
    // A comma list is drawn from at every read.
    if (name.find(',') != std::string::npos) return load().first;

    ImageCache& kept = cache();
    const ImageKey key{
        workingSpacePath, name,           type,           size.width,
        size.height,      scaleByDefault, usePlaceholder, currentAppConfig.base.defaultImageScale};
    auto found = kept.images.find(key);
    if (found != kept.images.end() && kept.depth > 0 && found->second.checkedIn == kept.scope)
        return found->second.image;

    const std::optional<std::string> file = elementImageFile(name, std::string("png"), type);
    const FileVersion version = fileVersion(file);
    if (found != kept.images.end() && found->second.file == file && found->second.version == version) {
        if (kept.depth > 0) found->second.checkedIn = kept.scope;
        return found->second.image;
    }

    auto [image, accessed] = load();
    if (!accessed) return image;
    if (found == kept.images.end() && kept.images.size() >= kKeptImages) kept.images.clear();
    kept.images.insert_or_assign(key, KeptImage{image, file, version, kept.depth > 0 ? kept.scope : 0});
    return image;
}

std::shared_ptr<SKPhysicsBody> outlineBody(const std::shared_ptr<SKTexture>& texture, float alphaThreshold,
                                           CGSize size) {
    ImageCache& kept = cache();
    if (kept.depth == 0 || !texture || !std::isfinite(size.width) || !std::isfinite(size.height))
        return SKPhysicsBody::texture(texture, alphaThreshold, size);
    auto& [held, outline] = kept.outlines[{texture.get(), alphaThreshold, size.width, size.height}];
    if (!held) {
        held = texture;
        outline = SKPhysicsBody::texture(texture, alphaThreshold, size);
    }
    return outline ? SKPhysicsBody::bodies({outline}) : nullptr;
}

std::shared_ptr<SKTexture> textureFromImage(const NSImage& image) {
    const QImage& pixels = image.representation();
    if (pixels.isNull()) return SKTexture::empty();
    const CGSize points = image.size();
    ImageCache& kept = cache();
    const TextureKey key{pixels.cacheKey(), points.width, points.height};
    if (auto found = kept.textures.find(key); found != kept.textures.end())
        if (auto texture = found->second.lock()) return texture;
    const double scale = points.width > 0 ? pixels.width() / points.width : 1.0;
    auto texture = std::make_shared<SKTexture>(pixels, scale > 0 ? scale : 1.0);
    if (kept.textures.size() >= kKeptTextures)
        std::erase_if(kept.textures, [](const auto& entry) { return entry.second.expired(); });
    kept.textures.insert_or_assign(key, texture);
    return texture;
}

} // namespace stagewright
