#pragma once
// How the scene reads workspace images: always inside the permission manager's access to the
// workspace folder, with the loader of the editor's globals, and how an image becomes a texture.

#include "Trovalinth_Stagewright/Model/NSImage.h"

#include "Trovalinth/Globals/enumerations.h"
#include "platform/geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SKPhysicsBody;
class SKTexture;
} // namespace platform

namespace stagewright {

// Runs the body inside access to the workspace folder, asking the user when needed. When the access
// fails, prints `failurePrefix` followed by the error's description (nothing without a prefix) and
// returns false. Inside another access to the folder the body runs at once.
bool withWorkspaceAccess(const std::optional<std::string>& failurePrefix, const std::function<void()>& body);

// One element image (type "png") of the workspace, read inside its own access to the workspace folder
// ("loadNSImagePreview: " and the error when that fails). `size` (0, 0) asks for the image's own size,
// divided by the workspace's image scale when `scaleByDefault` is set. Nothing when there is no image.
std::optional<NSImage> readSceneImage(const std::string& name, trovalinth::sceneObjectType type,
                                      platform::CGSize size, bool scaleByDefault, bool usePlaceholder);

// A texture of the image whose size in points is the image's size. One image gives one texture,
// shared by every node that shows it (so the outline of a body is traced once too).
std::shared_ptr<platform::SKTexture> textureFromImage(const NSImage& image);

// The body of the texture's outline at that size (SKPhysicsBody::texture). While a sceneImageCache
// lives, the nodes of one texture at one size take copies of the body made first for it.
std::shared_ptr<platform::SKPhysicsBody> outlineBody(const std::shared_ptr<platform::SKTexture>& texture,
                                                     float alphaThreshold, platform::CGSize size);

// The scene keeps the images it read: a read of the same name, kind, size and flags (in the same
// workspace, under the same image scale) gives the image read before as long as its file is
// unchanged. While a sceneImageCache lives (on the main thread) a file is checked once, not at every
// read, and the pictures the scene assembles are found again (also by later loads). A level load opens one;
// scopes nest. Names holding a comma are never kept, so each read still draws its own name from the list.
class sceneImageCache {
public:
    sceneImageCache();
    ~sceneImageCache();
    sceneImageCache(const sceneImageCache&) = delete;
    sceneImageCache& operator=(const sceneImageCache&) = delete;

    // One read of readSceneImage (of the ground kind, without placeholder) a picture was assembled
    // from, and the image it gave.
    struct PictureSource {
        std::string name;
        platform::CGSize size;
        bool scaleByDefault = false;
        std::optional<int64_t> image; // the image's QImage::cacheKey(), nothing when it gave none
    };
    // A picture the scene assembled from workspace images (a ground section's), kept under a key that
    // names how it was built, from its sources: a later load finds it as long as every source still
    // reads as the same image (its file unchanged). Nothing when no cache is open or none was kept.
    static std::optional<std::optional<NSImage>> picture(const std::string& key);
    static void keepPicture(const std::string& key, const std::optional<NSImage>& picture,
                            std::vector<PictureSource> sources);

    // Drops every kept image (their memory goes once no node shows them).
    static void forgetImages();
};

} // namespace stagewright
