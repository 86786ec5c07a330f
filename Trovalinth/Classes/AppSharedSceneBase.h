#pragma once
// The scene on which a game runs one level. A game uses it as it is or derives its level scene from
// it, attaches a custom delegate (presentation, frame loop, node callbacks) and a contact delegate
// (physics contacts), gives it the level's ground rectangles, and from then on hears about the scene
// only through those delegates.
//
// One frame: update -> the custom delegate's updateScene(t); actions; physics, whose contacts go to
// the contact delegate's didBeginContact / didEndContact in the order the world reports them;
// didFinishUpdate -> the custom delegate's didFinishSceneUpdate(). Contacts are forwarded only once
// the scene has been presented (didMove makes the scene its physics world's contact delegate).
//
// The scene keeps both delegates alive (strong references). A delegate that also holds the scene
// strongly forms a cycle that the game breaks, e.g. by clearing the delegates when the level ends.

#include "Trovalinth/Globals/enumerations.h"
#include "platform/geometry/geometry.h"
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SKTexture;
class SKView;
} // namespace platform

namespace trovalinth {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::CGSize;

// Receives the scene's presentation, its frames and the callbacks of the engine's nodes.
class SceneBaseCustomDelegate {
public:
    virtual ~SceneBaseCustomDelegate() = default;
    // The scene is now presented by `to` (nullptr when presented without a view).
    virtual void didMoveScene(platform::SKView* to) = 0;
    // A node reports an event: `action` is its kind, `function` the name of the game's handler (the
    // node's callbackFunction), `object` the node concerned, or empty. The engine's nodes pass
    // themselves as std::shared_ptr<platform::SKNode>.
    virtual void manageSceneCallbacks(callbackType action, const std::string& function,
                                      const std::any& object) = 0;
    // Once per frame, first thing, with the frame's current time in seconds.
    virtual void updateScene(double currentTime) = 0;
    // Once per frame, after actions and physics.
    virtual void didFinishSceneUpdate() = 0;
};

// Receives the physics contacts of the scene's world.
class SceneBaseContactDelegate {
public:
    virtual ~SceneBaseContactDelegate() = default;
    virtual void didBeginContact(const platform::SKPhysicsContact& contact) = 0;
    virtual void didEndContact(const platform::SKPhysicsContact& contact) = 0;
};

class AppSharedSceneBase : public platform::SKScene, public platform::SKPhysicsContactDelegate {
public:
    using TextureList = std::vector<std::shared_ptr<platform::SKTexture>>;
    using TextureCache = std::map<std::string, TextureList>;

    AppSharedSceneBase();
    explicit AppSharedSceneBase(CGSize size);
    ~AppSharedSceneBase() override;

    // Frames by atlas (or image) name as requested; absent switches caching off.
    std::optional<TextureCache> cachedNodes = TextureCache{};
    // The level's ground rectangles, supplied by the game; see determineGroundBaseY.
    std::vector<CGRect> groundBaseVariants;
    // The side the last damaging collision came from (set by the game).
    pathDirection collisionDirection = pathDirection::none;
    bool alternateSceneLocked = false;
    CGFloat alternateSceneLockedEndX = 0;
    // Nodes start no sound effect while this is false.
    bool soundFxEnabled = true;
    bool damageOccurred = false;
    bool deathOccurred = false;
    // When true the builders print diagnostic lines.
    bool logDebugMessages = false;
    std::shared_ptr<SceneBaseCustomDelegate> customDelegate;
    std::shared_ptr<SceneBaseContactDelegate> contactDelegate;

    // --- texture cache
    // The first frame of the atlas (see the list form).
    virtual std::shared_ptr<platform::SKTexture> retrieveTexture(const std::string& atlasName);
    // All frames of the atlas, its texture names sorted as text; an atlas without textures (or none
    // at all) gives the one texture of the image of that name. Stored while the cache is present.
    virtual TextureList retrieveTextureList(const std::string& atlasName);
    // Loads the atlas's frames into the cache ahead of use; an atlas without textures stores nothing.
    virtual void preloadCache(const std::string& atlasName);
    // Empties the cache and switches caching off.
    virtual void dispenseCache();

    // --- ground
    // The bottom edge of the last ground rectangle whose [minX, minX + width) holds x; the last
    // rectangle's bottom edge when none does; 0 without rectangles.
    virtual CGFloat determineGroundBaseY(CGFloat x);

    // --- platform hooks
    void didMove(platform::SKView* to) override;
    void update(double currentTime) override;
    void didFinishUpdate() override;
    void didBegin(const platform::SKPhysicsContact& contact) override;
    void didEnd(const platform::SKPhysicsContact& contact) override;

private:
    const TextureList* cachedFrames(const std::string& atlasName) const;
};

using AppSharedSceneBasePtr = std::shared_ptr<AppSharedSceneBase>;

} // namespace trovalinth
