#include "Trovalinth/Classes/SKSpriteNodeSharedBase.h"

#include "platform/scene/texture.h"

namespace trovalinth {

SKSpriteNodeSharedBase::SKSpriteNodeSharedBase(std::shared_ptr<platform::SKTexture> texture,
                                               platform::SKColor color, CGSize size)
    : platform::SKSpriteNode(std::move(texture), color, size),
      gameScene(std::make_shared<AppSharedSceneBase>()), sequence(platform::SKAction::sequence({})) {}

SKSpriteNodeSharedBase::~SKSpriteNodeSharedBase() = default;

} // namespace trovalinth
