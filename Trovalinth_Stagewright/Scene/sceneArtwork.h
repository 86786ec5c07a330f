#pragma once
// The scene's own pictures: the four navigation arrows ("NavLeft", "NavRight", "NavTop", "NavBottom")
// and the snap marker ("snapto"). An image of that name among the application's resources wins;
// otherwise the scene draws its own.

#include <memory>
#include <string>

namespace platform {
class SKTexture;
}

namespace stagewright {

std::shared_ptr<platform::SKTexture> sceneArtwork(const std::string& name);

} // namespace stagewright
