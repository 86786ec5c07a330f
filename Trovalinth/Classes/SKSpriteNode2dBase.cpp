// The obstacle node: creation, the per-frame update and the choice of animation.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"

#include "platform/audio/audionode.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <any>
#include <cmath>

namespace trovalinth {

namespace {

// The first frame of the scene's list for an image name; the image of that name when a list the game
// stored itself is empty.
std::shared_ptr<platform::SKTexture> firstFrame(AppSharedSceneBase& scene, const std::string& imageName) {
    // Goes through the scene's cache, so the list is stored there while caching is on.
    // retrieveTextureList already falls back to the image when the atlas has no frames, so an
    // empty list or a null first entry comes only from a list the game stored itself.
    auto frames = scene.retrieveTextureList(imageName);
    if (!frames.empty() && frames.front()) return frames.front();
    return platform::SKTexture::named(imageName);
}

// Only an exact (0, 0) is replaced. (0, 10) stays as it is, and a null texture leaves (0, 0)
// unchanged.
CGSize sizeOrTextureSize(CGSize size, const std::shared_ptr<platform::SKTexture>& texture) {
    if (size.width == 0 && size.height == 0 && texture) return texture->size();
    return size;
}

// A node always ends up holding a scene: without one it gets a fresh default scene, with its own
// cache, that no other node shares.
std::shared_ptr<AppSharedSceneBase> sceneOrFresh(std::shared_ptr<AppSharedSceneBase> scene) {
    return scene ? std::move(scene) : std::make_shared<AppSharedSceneBase>();
}

} // namespace

// Token is private, so only the factories can name it. The constructor is public only so that
// make_shared can reach it, and every node is therefore owned by a shared_ptr, which
// shared_from_this in update relies on.
SKSpriteNode2dBase::SKSpriteNode2dBase(Token, std::shared_ptr<platform::SKTexture> texture,
                                       platform::SKColor color, CGSize size)
    : SKSpriteNodeSharedBase(std::move(texture), color, size) {}

SKSpriteNode2dBase::~SKSpriteNode2dBase() = default;

// Shared tail of the four factories. A nullopt position leaves the node's default position. The
// health bar is added only for two or more allowed hits, and after name, anchor and offset are
// already set.
std::shared_ptr<SKSpriteNode2dBase> SKSpriteNode2dBase::finish(
    std::shared_ptr<SKSpriteNode2dBase> node, std::shared_ptr<AppSharedSceneBase> gameScene,
    const std::optional<CGPoint>& position, const std::string& name, CGPoint anchorPoint, CGFloat zPosition,
    int64_t allowedTimesToHit, bool setHitsRemaining, CGPoint offsetHealthBar) {
    node->gameScene = std::move(gameScene);
    if (position) node->position = *position;
    node->zPosition = zPosition;
    node->anchorPoint = anchorPoint;
    node->name = name;
    node->isUserInteractionEnabled = true;
    node->allowedTimesToHit = allowedTimesToHit;
    // Only withImageName passes true. The other factories leave hitsRemaining at its default.
    if (setHitsRemaining) node->hitsRemaining = allowedTimesToHit;
    node->offsetHealthBar = offsetHealthBar;
    if (allowedTimesToHit >= 2) node->displayHealthBox();
    return node;
}

std::shared_ptr<SKSpriteNode2dBase>
SKSpriteNode2dBase::withImageName(const std::string& imageName, const std::string& name, CGPoint position,
                                  CGSize size, CGPoint anchorPoint, CGFloat zPosition,
                                  std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                                  CGPoint offsetHealthBar) {
    // The scene is resolved first because the texture lookup goes through its cache.
    gameScene = sceneOrFresh(std::move(gameScene));
    auto texture = firstFrame(*gameScene, imageName);
    const CGSize nodeSize = sizeOrTextureSize(size, texture);
    auto node =
        std::make_shared<SKSpriteNode2dBase>(Token{}, texture, platform::SKColor::clearColor(), nodeSize);
    return finish(std::move(node), std::move(gameScene), position, name, anchorPoint, zPosition,
                  allowedTimesToHit, true, offsetHealthBar);
}

std::shared_ptr<SKSpriteNode2dBase>
SKSpriteNode2dBase::withTexture(std::shared_ptr<platform::SKTexture> texture, const std::string& name,
                                CGPoint position, CGSize size, CGPoint anchorPoint, CGFloat zPosition,
                                std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                                CGPoint offsetHealthBar) {
    // With a null texture and a (0, 0) size, the node stays at (0, 0).
    const CGSize nodeSize = sizeOrTextureSize(size, texture);
    auto node = std::make_shared<SKSpriteNode2dBase>(Token{}, std::move(texture),
                                                     platform::SKColor::clearColor(), nodeSize);
    return finish(std::move(node), sceneOrFresh(std::move(gameScene)), position, name, anchorPoint, zPosition,
                  allowedTimesToHit, false, offsetHealthBar);
}

std::shared_ptr<SKSpriteNode2dBase>
SKSpriteNode2dBase::withImageNameUnplaced(const std::string& imageName, const std::string& name, CGSize size,
                                          CGPoint anchorPoint, CGFloat zPosition,
                                          std::shared_ptr<AppSharedSceneBase> gameScene,
                                          int64_t allowedTimesToHit, CGPoint offsetHealthBar) {
    gameScene = sceneOrFresh(std::move(gameScene));
    auto texture = firstFrame(*gameScene, imageName);
    const CGSize nodeSize = sizeOrTextureSize(size, texture);
    auto node =
        std::make_shared<SKSpriteNode2dBase>(Token{}, texture, platform::SKColor::clearColor(), nodeSize);
    return finish(std::move(node), std::move(gameScene), std::nullopt, name, anchorPoint, zPosition,
                  allowedTimesToHit, false, offsetHealthBar);
}

std::shared_ptr<SKSpriteNode2dBase>
SKSpriteNode2dBase::withColor(platform::SKColor color, CGSize size, CGPoint position, const std::string& name,
                              CGPoint anchorPoint, CGFloat zPosition,
                              std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                              CGPoint offsetHealthBar) {
    // No texture, so the size is used exactly as given.
    auto node = std::make_shared<SKSpriteNode2dBase>(Token{}, nullptr, color, size);
    return finish(std::move(node), sceneOrFresh(std::move(gameScene)), position, name, anchorPoint, zPosition,
                  allowedTimesToHit, false, offsetHealthBar);
}

// --- per frame

void SKSpriteNode2dBase::update(CGPoint targetPosition) {
    // While sound effects are off, distance, volume and the update callback all stay untouched.
    // The scene can be missing only if it was cleared after construction, since the factories
    // always set one.
    if (!gameScene || !gameScene->soundFxEnabled) return;
    // Only the horizontal gap counts. A target at x = 300 seen from x = 100 gives 200.
    distance = std::fabs(targetPosition.x - position.x);
    volume = getAudioVolume();
    // Running an action changes no child list, so the direct children can be walked in place.
    const float newVolume = volume;
    // Matches the looping sounds that addConstantAudio names "audio_constant_" plus the file name.
    // A duration of 0 applies the volume at once.
    enumerateChildNodes("audio_constant_*", [newVolume](platform::SKNode& child, bool&) {
        child.run(platform::SKAction::changeVolume(newVolume, 0));
    });
    // Sent only when the node has a callbackFunction and the scene has a custom delegate. The node
    // passes itself as std::shared_ptr<platform::SKNode>, the form the delegate contract
    // describes.
    if (!callbackFunction.empty() && gameScene->customDelegate) {
        std::shared_ptr<platform::SKNode> self = shared_from_this();
        gameScene->customDelegate->manageSceneCallbacks(callbackType::update, callbackFunction,
                                                        std::any(self));
    }
}

// The obstacle record's animation wins over the character record's when both have one.
void SKSpriteNode2dBase::animate() {
    const AnimationProperty* record = nullptr;
    if (obstacleProperties && obstacleProperties->animation)
        record = &*obstacleProperties->animation;
    else if (characterProperties && characterProperties->animation)
        record = &*characterProperties->animation;
    if (!record) return;
    // A missing frequency is read as "never". A text that does not parse also ends in the never
    // case, through value_or.
    const auto frequency = from<animationFrequency>(record->frequency.value_or("never"));
    switch (frequency.value_or(animationFrequency::never)) {
    case animationFrequency::foreverAutomatically:
        animateForever();
        break;
    case animationFrequency::once:
    // foreverResetManual starts the same one-time animation as once.
    case animationFrequency::foreverResetManual:
        animateOnce();
        break;
    case animationFrequency::never:
        // Printed whatever the scene's logDebugMessages says.
        platform::printLine("NEVER: " + name);
        break;
    case animationFrequency::custom:
    case animationFrequency::none:
        break;
    }
}

} // namespace trovalinth
