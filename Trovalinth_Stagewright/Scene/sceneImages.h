#pragma once
// How the scene reads workspace images: always inside the permission manager's access to the
// workspace folder, with the loader of the editor's globals, and how an image becomes a texture.

#include "Trovalinth_Stagewright/Model/NSImage.h"

#include "Trovalinth/Globals/enumerations.h"
#include "platform/geometry/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class SKTexture;
}

namespace stagewright {

// Runs the body inside access to the workspace folder, asking the user when needed. When the access
// fails, prints `failurePrefix` followed by the error's description (nothing without a prefix) and
// returns false.
bool withWorkspaceAccess(const std::optional<std::string>& failurePrefix, const std::function<void()>& body);

// One element image (type "png") of the workspace, read inside its own access to the workspace folder
// ("loadNSImagePreview: " and the error when that fails). `size` (0, 0) asks for the image's own size,
// divided by the workspace's image scale when `scaleByDefault` is set. Nothing when there is no image.
std::optional<NSImage> readSceneImage(const std::string& name, trovalinth::sceneObjectType type,
                                      platform::CGSize size, bool scaleByDefault, bool usePlaceholder);

// A texture of the image whose size in points is the image's size.
std::shared_ptr<platform::SKTexture> textureFromImage(const NSImage& image);

} // namespace stagewright
