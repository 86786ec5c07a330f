// Workspace images for the scene.

#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"

#include "platform/foundation/output.h"
#include "platform/scene/texture.h"

#include <exception>

namespace stagewright {

using namespace platform;

bool withWorkspaceAccess(const std::optional<std::string>& failurePrefix, const std::function<void()>& body) {
    try {
        permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, body);
        return true;
    } catch (const std::exception& error) {
        if (failurePrefix) printLine(*failurePrefix + error.what());
    } catch (...) {
        if (failurePrefix) printLine(*failurePrefix + "unknown error");
    }
    return false;
}

std::optional<NSImage> readSceneImage(const std::string& name, trovalinth::sceneObjectType type, CGSize size,
                                      bool scaleByDefault, bool usePlaceholder) {
    std::optional<NSImage> image;
    withWorkspaceAccess("loadNSImagePreview: ", [&] {
        image = loadElementImage(name, std::string("png"), type, scaleByDefault, usePlaceholder, size);
    });
    return image;
}

std::shared_ptr<SKTexture> textureFromImage(const NSImage& image) {
    const QImage& pixels = image.representation();
    if (pixels.isNull()) return SKTexture::empty();
    const CGSize points = image.size();
    const double scale = points.width > 0 ? pixels.width() / points.width : 1.0;
    return std::make_shared<SKTexture>(pixels, scale > 0 ? scale : 1.0);
}

} // namespace stagewright
