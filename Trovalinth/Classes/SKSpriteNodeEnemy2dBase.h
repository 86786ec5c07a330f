#pragma once
// The engine's node for a character of a level: an enemy that waits near its start position, turns
// towards its target (as a rule the player's node), walks towards it within a horizontal band around
// its start position, fires projectiles at it from close range and, once the game marks it dead,
// plays its death sequence and leaves the scene.
//
// The game drives it: it calls update() once per frame (the engine never does), sets `target`, and
// sets `executeState` to Die when the enemy is killed. update() keeps the state's texture animation
// running, turns the node towards its target, runs one step of the state machine and reports the
// frame through the scene's custom delegate.
//
//   state    work each frame     leaves to   when
//   Initial  entry animation     Idle        in the same frame
//   Idle     -                   Move        the target is near
//   Move     one chase step      Attack      |x - tx| < attack distance
//                                Idle        otherwise, when the target is no longer near
//   Attack   fire projectiles    Move        attack distance < |x - tx|
//   Die      death sequence      -           the node removes itself at the end of it
//
// Behaviour comes from the Character record in `characterProperties` (distances, speed, atlases,
// frame times, polygons, projectiles). Actions run under keys made of the node's name: ".animate"
// (the state animation), ".initial" (the entry animation) and ".dying" (the death sequence).

#include "Trovalinth/Classes/SKSpriteNodeSharedBase.h"
#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/gamesound.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class SKAction;
class SKSpriteNode;
class SKTexture;
} // namespace platform

namespace trovalinth {

using platform::CGVector;

class SKSpriteNodeEnemy2dBase : public SKSpriteNodeSharedBase {
public:
    using Ptr = std::shared_ptr<SKSpriteNodeEnemy2dBase>;

    // --- creation (each returns the new node; the plain texture/colour/size form is not offered)

    // The first texture of the atlas `imageName` (through the scene's texture cache) at `size`, or at
    // the texture's own size when `size` is (0, 0). hitsRemaining starts at allowedTimesToHit.
    static Ptr withImageName(const std::string& imageName, const std::string& name, CGPoint position,
                             CGSize size, CGPoint anchorPoint, CGFloat zPosition,
                             std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                             CGPoint offsetHealthBar, bool useGravity);
    // The given texture, sized as above; hitsRemaining stays 0.
    static Ptr withTexture(std::shared_ptr<platform::SKTexture> texture, const std::string& name,
                           CGPoint position, CGSize size, CGPoint anchorPoint, CGFloat zPosition,
                           std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                           CGPoint offsetHealthBar, bool useGravity);
    // As the first form, left at (0, 0); hitsRemaining stays 0.
    static Ptr withImageNameUnplaced(const std::string& imageName, const std::string& name, CGSize size,
                                     CGPoint anchorPoint, CGFloat zPosition,
                                     std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                                     CGPoint offsetHealthBar, bool useGravity);
    // A plain coloured node without a texture, at exactly `size`; hitsRemaining stays 0.
    static Ptr withColor(platform::SKColor color, CGSize size, CGPoint position, const std::string& name,
                         CGPoint anchorPoint, CGFloat zPosition,
                         std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                         CGPoint offsetHealthBar, bool useGravity);

    ~SKSpriteNodeEnemy2dBase() override;

    // --- own fields
    // Whether the death sequence plays the death texture animation.
    bool animateDeath = true;
    // Whether leaving the scene at the end of the death sequence also resets the scene's
    // collisionDirection and damageOccurred.
    bool completeVariable = true;
    enemyStateType executeState = enemyStateType::Idle;
    // The prefix of every atlas name of the node: "<imageBase>_<action atlas>".
    std::string imageBase;
    // Kept for the game.
    int64_t timeHit = 0;
    // The node chased and attacked (held strongly). Without one, update() does nothing.
    std::shared_ptr<platform::SKSpriteNode> target;

    // --- per frame
    virtual void update();

    // --- offered to games
    // Fires the projectiles of the record, as the Attack state does.
    virtual void sendProjectile();
    // A play-sound action for the sound ("<filename>.<fileExtension>", waiting for completion unless
    // the sound says otherwise); an action that does nothing while sound effects are off or without
    // a sound.
    virtual std::shared_ptr<platform::SKAction> soundEffectAction(const std::optional<GameSound>& effect);
    // Adds a health bar (frame "healthBox" with segments "health1"...) above the node. Each call adds
    // another one.
    virtual void displayHealthBox();

    // Action keys.
    std::string animationKey() const { return name + ".animate"; }
    std::string initialKey() const { return name + ".initial"; }
    std::string dyingKey() const { return name + ".dying"; }

protected:
    SKSpriteNodeEnemy2dBase(std::shared_ptr<platform::SKTexture> texture, platform::SKColor color,
                            CGSize size);
    // The common tail of the creation forms.
    void setUp(CGPoint position, CGFloat zPosition, CGPoint anchorPoint, const std::string& name,
               std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
               bool setHitsRemaining, CGPoint offsetHealthBar, bool useGravity);

private:
    // The state animations.
    enum class animationType { idle, move, attack };

    virtual bool targetIsNear();
    virtual void initial();
    virtual void chase(CGFloat speed);
    virtual void performAttack();
    virtual void performDeath();
    virtual void setAnimation(animationType type);
    virtual void setPhysics(animationType type);
    virtual void determineContactType();

    // The configured masks as setPhysics applies them: category, collision (without the `none` bit
    // when the node ignores gravity) and contact.
    struct Masks {
        uint32_t category = 0;
        uint32_t collision = 0;
        uint32_t contact = 0;
    };
    Masks configuredMasks() const;
    // The x of the target (0 without one) and |x - tx| (0 without one).
    CGFloat targetDistance() const;
};

using SKSpriteNodeEnemy2dBasePtr = SKSpriteNodeEnemy2dBase::Ptr;

// The impulse a projectile is thrown with when its thrower stands `distance` from the target: the
// velocity of the last of its velocity ranges that holds the distance (ends included; a range that is
// absent is 0...10000, a velocity that is absent (0, 0)); (0, 0) when none does.
CGVector projectileImpulse(const ProjectileProperties& projectile, CGFloat distance);

} // namespace trovalinth
