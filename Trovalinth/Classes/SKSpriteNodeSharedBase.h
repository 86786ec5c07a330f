#pragma once
// The common base of every level object the engine puts into a level scene (the obstacle node and
// the enemy node derive from it): a sprite node that also carries the configuration record it was
// built from, the level scene it belongs to, its hit and health-bar state, its sound effects, the
// name of the game callback it reports through, and the operations that give it a physics body.
//
// A node holds its scene strongly (gameScene), and the scene holds the nodes of its tree, so the two
// keep each other alive until the node leaves the tree or its gameScene is replaced.

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/character.h"
#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/gamesound.h"
#include "Trovalinth/Structs/obstacle.h"
#include "Trovalinth/Structs/projectiles.h"
#include "platform/scene/actions.h"
#include "platform/scene/sprite.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovalinth {

class SKSpriteNodeSharedBase : public platform::SKSpriteNode {
public:
    // init(texture:color:size:): every field below takes its initial value (a fresh, unpresented
    // scene of its own as gameScene), then the sprite is set up with the three arguments.
    SKSpriteNodeSharedBase(std::shared_ptr<platform::SKTexture> texture, platform::SKColor color,
                           CGSize size);
    ~SKSpriteNodeSharedBase() override;

    // The element's object classes, copied from its record by the builders.
    std::vector<trovalinth::objectClassType> objectClassType;
    std::vector<GameSound> soundEffects;
    // The direction the node faces and moves in.
    pathDirection direction = pathDirection::left;
    // The direction in which damage applies.
    pathDirection damageDirection = pathDirection::right;
    // The level scene the node belongs to (its switches, texture cache and custom delegate).
    std::shared_ptr<AppSharedSceneBase> gameScene;
    std::optional<Character> characterProperties;
    std::optional<Obstacle> obstacleProperties;
    // Kept for the game.
    std::optional<ProjectileProperties> projectile;
    // Kept for the game.
    std::optional<CGPoint> randomizePosition;
    std::optional<CollisionDetection> collisionMasks;
    std::optional<std::vector<ExtraProperties>> extraProperties;
    std::optional<std::vector<CycleEndProperties>> cycleEndProperties;
    // Kept for the game.
    bool animationCompleted = false;
    int64_t allowedTimesToHit = 1;
    std::string hidesBehindObject;
    int64_t hitsRemaining = 0;
    std::string objectActsOn;
    // The game handler's name passed with node callbacks; while empty the node sends none.
    std::string callbackFunction;
    CGPoint offsetHealthBar;
    // The element's rotation setting, in degrees.
    CGFloat rotation = 0;
    // The node's home position in the scene.
    CGPoint startingPosition;
    animationFrequency animType = animationFrequency::never;
    // Kept for the game; starts as an empty sequence.
    std::shared_ptr<platform::SKAction> sequence;
    bool useGravity = false;
    // Current volume of the node's constant audio.
    float volume = 0;
};

using SKSpriteNodeSharedBasePtr = std::shared_ptr<SKSpriteNodeSharedBase>;

} // namespace trovalinth
