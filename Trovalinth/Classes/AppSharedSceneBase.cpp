#include "Trovalinth/Classes/AppSharedSceneBase.h"

#include "platform/scene/texture.h"

#include <algorithm>

namespace trovalinth {

AppSharedSceneBase::AppSharedSceneBase() = default;

AppSharedSceneBase::AppSharedSceneBase(CGSize size) : platform::SKScene(size) {}

AppSharedSceneBase::~AppSharedSceneBase() {
    // The world may outlive the scene when a game shares it; leave it no dangling delegate.
    if (physicsWorld && physicsWorld->contactDelegate == this) physicsWorld->contactDelegate = nullptr;
}

// --- texture cache

const AppSharedSceneBase::TextureList* AppSharedSceneBase::cachedFrames(const std::string& atlasName) const {
    if (!cachedNodes) return nullptr;
    const auto it = cachedNodes->find(atlasName);
    return it == cachedNodes->end() ? nullptr : &it->second;
}

namespace {

// The atlas's frames in the order of their names sorted as text (by character code, so "walk10"
// comes before "walk2"); empty for an atlas without textures or a missing one.
AppSharedSceneBase::TextureList atlasFrames(const std::string& atlasName) {
    AppSharedSceneBase::TextureList frames;
    const auto atlas = platform::SKTextureAtlas::named(atlasName);
    if (!atlas) return frames;
    std::vector<std::string> names = atlas->textureNames();
    std::sort(names.begin(), names.end());
    if (names.empty() || names.front().empty()) return frames;
    frames.reserve(names.size());
    for (const auto& name : names)
        frames.push_back(atlas->textureNamed(name));
    return frames;
}

} // namespace

AppSharedSceneBase::TextureList AppSharedSceneBase::retrieveTextureList(const std::string& atlasName) {
    if (const auto* hit = cachedFrames(atlasName)) return *hit;
    TextureList frames = atlasFrames(atlasName);
    if (frames.empty()) frames = {platform::SKTexture::named(atlasName)};
    if (cachedNodes) cachedNodes->emplace(atlasName, frames);
    return frames;
}

std::shared_ptr<platform::SKTexture> AppSharedSceneBase::retrieveTexture(const std::string& atlasName) {
    if (const auto* hit = cachedFrames(atlasName)) {
        // A game may store an empty list itself; that gives the image of the name, as a miss would.
        if (!hit->empty()) return hit->front();
        return platform::SKTexture::named(atlasName);
    }
    return retrieveTextureList(atlasName).front();
}

void AppSharedSceneBase::preloadCache(const std::string& atlasName) {
    if (cachedFrames(atlasName)) return;
    TextureList frames = atlasFrames(atlasName);
    if (!frames.empty() && cachedNodes) cachedNodes->emplace(atlasName, std::move(frames));
}

void AppSharedSceneBase::dispenseCache() {
    if (cachedNodes) cachedNodes->clear();
    cachedNodes.reset();
}

// --- ground

CGFloat AppSharedSceneBase::determineGroundBaseY(CGFloat x) {
    if (groundBaseVariants.empty()) return 0;
    CGFloat result = groundBaseVariants.back().minY();
    for (const auto& rect : groundBaseVariants) {
        const CGFloat left = rect.minX();
        if (left <= x && x < left + rect.width()) result = rect.minY();
    }
    return result;
}

// --- platform hooks

void AppSharedSceneBase::didMove(platform::SKView* to) {
    platform::SKScene::didMove(to);
    if (physicsWorld) physicsWorld->contactDelegate = this;
    // Held for the call: the delegate may replace itself.
    if (auto delegate = customDelegate) delegate->didMoveScene(to);
}

void AppSharedSceneBase::update(double currentTime) {
    if (auto delegate = customDelegate) delegate->updateScene(currentTime);
}

void AppSharedSceneBase::didFinishUpdate() {
    if (auto delegate = customDelegate) delegate->didFinishSceneUpdate();
}

void AppSharedSceneBase::didBegin(const platform::SKPhysicsContact& contact) {
    if (auto delegate = contactDelegate) delegate->didBeginContact(contact);
}

void AppSharedSceneBase::didEnd(const platform::SKPhysicsContact& contact) {
    if (auto delegate = contactDelegate) delegate->didEndContact(contact);
}

} // namespace trovalinth
