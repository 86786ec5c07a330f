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
#include "Trovalinth/Structs/physics.h"
#include "Trovalinth/Structs/projectiles.h"
#include "platform/scene/actions.h"
#include "platform/scene/physics.h"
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

    using BodyList = std::vector<std::shared_ptr<platform::SKPhysicsBody>>;

    // --- physics bodies
    // Each variant makes a new body, makes it the node's physics body (replacing any earlier one) and
    // then runs buildPhysicsProperties with its trailing arguments unchanged. A subclass overriding
    // one variant brings the others back into scope with `using SKSpriteNodeSharedBase::addPhysics;`.
    //
    // Trailing arguments: the category mask; the collision and contact test masks (absent means 0);
    // whether the simulation moves the body, gravity acts on it, forces may turn it, collisions are
    // detected precisely, and whether it is pinned to its parent.

    // The opaque outline of a texture at a size (no body for a fully transparent texture).
    virtual void addPhysics(std::shared_ptr<platform::SKTexture> texture, CGSize size,
                            uint32_t categoryBitMask, std::optional<uint32_t> collisionBitMask,
                            std::optional<uint32_t> contactBitMask, bool isDynamic, bool useGravity,
                            bool allowsRotation, bool usePrecision, bool isPinned);
    // The opaque outline of the named image at the node's current size.
    virtual void addPhysics(const std::string& imageName, uint32_t categoryBitMask,
                            std::optional<uint32_t> collisionBitMask, std::optional<uint32_t> contactBitMask,
                            bool isDynamic, bool useGravity, bool allowsRotation, bool usePrecision,
                            bool isPinned);
    // A rectangle of that size centred on the node's origin.
    virtual void addPhysics(CGSize size, uint32_t categoryBitMask, std::optional<uint32_t> collisionBitMask,
                            std::optional<uint32_t> contactBitMask, bool isDynamic, bool useGravity,
                            bool allowsRotation, bool usePrecision, bool isPinned);
    // An edge from one point to the other.
    virtual void addPhysics(CGPoint edgeFrom, CGPoint edgeTo, uint32_t categoryBitMask,
                            std::optional<uint32_t> collisionBitMask, std::optional<uint32_t> contactBitMask,
                            bool isDynamic, bool useGravity, bool allowsRotation, bool usePrecision,
                            bool isPinned);
    // One compound body of all the given bodies, in order (also of none). The same as the `bodies`
    // form, under its own name because the two take the same arguments.
    virtual void addPhysicsEdges(const BodyList& edges, uint32_t categoryBitMask,
                                 std::optional<uint32_t> collisionBitMask,
                                 std::optional<uint32_t> contactBitMask, bool isDynamic, bool useGravity,
                                 bool allowsRotation, bool usePrecision, bool isPinned);
    virtual void addPhysics(const BodyList& bodies, uint32_t categoryBitMask,
                            std::optional<uint32_t> collisionBitMask, std::optional<uint32_t> contactBitMask,
                            bool isDynamic, bool useGravity, bool allowsRotation, bool usePrecision,
                            bool isPinned);
    // One polygon body per entry, in order, combined into one compound body. Point texts are read to
    // the nearest tenth; a coordinate of exactly -9999 stands for the texture's left (x) or bottom (y)
    // edge, i.e. minus half the texture's width or height.
    virtual void addPhysics(const std::vector<PolyPhysics>& polygons, uint32_t categoryBitMask,
                            std::optional<uint32_t> collisionBitMask, std::optional<uint32_t> contactBitMask,
                            bool isDynamic, bool useGravity, bool allowsRotation, bool usePrecision,
                            bool isPinned);
    // A circle centred on the node's origin, or on `center` when that is not (0, 0).
    virtual void addPhysics(CGFloat radius, CGPoint center, uint32_t categoryBitMask,
                            std::optional<uint32_t> collisionBitMask, std::optional<uint32_t> contactBitMask,
                            bool isDynamic, bool useGravity, bool allowsRotation, bool usePrecision,
                            bool isPinned);
    // A rectangle centred on the node's origin, or on `center` when that is not (0, 0).
    virtual void addPhysics(CGSize rectangle, CGPoint center, uint32_t categoryBitMask,
                            std::optional<uint32_t> collisionBitMask, std::optional<uint32_t> contactBitMask,
                            bool isDynamic, bool useGravity, bool allowsRotation, bool usePrecision,
                            bool isPinned);
    // Sets the current body's flags and masks, in this order: dynamic, pinned, gravity, category,
    // contact test (0 when absent), collision (0 when absent), rotation, precision, and restitution 0.
    // Does nothing without a body.
    virtual void buildPhysicsProperties(uint32_t categoryBitMask, std::optional<uint32_t> collisionBitMask,
                                        std::optional<uint32_t> contactBitMask, bool isDynamic,
                                        bool useGravity, bool allowsRotation, bool usePrecision,
                                        bool isPinned);

    // The element's object classes, copied from its record by the builders.
    std::vector<trovalinth::objectClassType> objectClassType;
    std::vector<GameSound> soundEffects;
    // The direction the node faces and moves in.
    pathDirection direction = pathDirection::left;
    // The direction in which damage applies.
    pathDirection damageDirection = pathDirection::right;
    // The level scene the node belongs to (its switches, texture cache and custom delegate).
    std::shared_ptr<AppSharedSceneBase> gameScene;
    // The record the node was built from: a character's or an obstacle's, never both.
    HeapOptional<Character> characterProperties;
    HeapOptional<Obstacle> obstacleProperties;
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
