#pragma once
// The engine's node for obstacles and the other static or animated level objects, and for the
// projectiles enemies throw. It adds to the shared level-object node the move and texture-frame
// animations its record asks for, cycle-end effects, sounds, hit counting and a health bar.
//
// Nodes are made through the four factories below (one per way of giving the picture); each returns
// a node without a parent. The obstacle builder (CreateObstacleHelper) fills in the records, body and
// ranges and then calls animate().
//
// Action keys run on the node: name + ".animateOnce", ".moveOnce", ".animateForever",
// ".moveForever" and "_OnceReset"; a cycle-end effect runs on its target under the target's name +
// "_cycleEnd" + the entry's position in the list.

#include "Trovalinth/Classes/SKSpriteNodeSharedBase.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Structs/gamesound.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SKPhysicsJointPin;
}

namespace trovalinth {

class SKSpriteNode2dBase : public SKSpriteNodeSharedBase {
    struct Token {};

public:
    // init(imageName:name:position:size:anchorPoint:zPosition:gameScene:allowedTimesToHit:offsetHealthBar:)
    // The first frame of the scene's texture list for imageName; a size of exactly (0, 0) becomes the
    // texture's size. hitsRemaining starts at allowedTimesToHit.
    static std::shared_ptr<SKSpriteNode2dBase>
    withImageName(const std::string& imageName, const std::string& name, CGPoint position, CGSize size,
                  CGPoint anchorPoint, CGFloat zPosition, std::shared_ptr<AppSharedSceneBase> gameScene,
                  int64_t allowedTimesToHit, CGPoint offsetHealthBar);
    // init(texture:name:position:size:anchorPoint:zPosition:gameScene:allowedTimesToHit:offsetHealthBar:)
    // hitsRemaining stays 0.
    static std::shared_ptr<SKSpriteNode2dBase>
    withTexture(std::shared_ptr<platform::SKTexture> texture, const std::string& name, CGPoint position,
                CGSize size, CGPoint anchorPoint, CGFloat zPosition,
                std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                CGPoint offsetHealthBar);
    // init(imageName:name:size:anchorPoint:zPosition:gameScene:allowedTimesToHit:offsetHealthBar:)
    // As withImageName, left at (0, 0); hitsRemaining stays 0.
    static std::shared_ptr<SKSpriteNode2dBase>
    withImageNameUnplaced(const std::string& imageName, const std::string& name, CGSize size,
                          CGPoint anchorPoint, CGFloat zPosition,
                          std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                          CGPoint offsetHealthBar);
    // init(color:size:position:name:anchorPoint:zPosition:gameScene:allowedTimesToHit:offsetHealthBar:)
    // No texture; the size as given, (0, 0) too. hitsRemaining stays 0.
    static std::shared_ptr<SKSpriteNode2dBase> withColor(platform::SKColor color, CGSize size,
                                                         CGPoint position, const std::string& name,
                                                         CGPoint anchorPoint, CGFloat zPosition,
                                                         std::shared_ptr<AppSharedSceneBase> gameScene,
                                                         int64_t allowedTimesToHit, CGPoint offsetHealthBar);

    SKSpriteNode2dBase(Token, std::shared_ptr<platform::SKTexture> texture, platform::SKColor color,
                       CGSize size);
    ~SKSpriteNode2dBase() override;

    // Kept for the game.
    CGFloat checkpointValue = 0;
    // Horizontal distance to the last target passed to update(targetPosition:).
    double distance = 0;
    // Kept for the game.
    std::string extra;
    int64_t extraNumber = 0;
    bool triggerLetterbox = false;
    std::optional<CGVector> velocity;
    std::shared_ptr<platform::SKPhysicsJointPin> jointPin;
    // The spans of the node's move (set by the obstacle builder).
    ClosedRange<CGFloat> distanceXRange;
    ClosedRange<CGFloat> distanceYRange;

    // --- per frame and start
    // Refreshes distance and the constant sounds' volume and sends the update callback (only while
    // the scene's sound effects are on).
    virtual void update(CGPoint targetPosition);
    // Starts the animation the record's frequency asks for.
    virtual void animate();

    // --- move and frame animation
    virtual void animateOnce();
    virtual void animateForever();
    // Applies every cycle-end entry once, each on its target under a key of its own.
    virtual void executeCycleEnd();
    // Re-arms a node that dropped: back to its starting position, visible, pinned again.
    virtual void resetAnimationOnce();
    // Stops every action of the node.
    virtual void removeAnimation();

    // --- sounds, hits, health bar
    // Adds looping sounds as children named "audio_constant_" + the file name (the volume update
    // finds them). A volume outside 0 to 1 is brought to the nearer end, one that is not a number leaves
    // the sound at its own; either is told with a line while the scene logs debug messages.
    virtual void addConstantAudio(const std::optional<std::vector<GameSound>>& effect);
    // Plays one-shot sounds on the node.
    virtual void soundEffectRun(const std::optional<std::vector<GameSound>>& effect);
    // The volume step of distance against the scene width: 1.0, 0.67, 0.33 or 0.0.
    virtual float getAudioVolume();
    // Counts one hit; true when it used up the last one (the count then starts over). A count at the
    // lowest 64-bit number stays there instead of wrapping round.
    virtual bool allowedTimesHitExceeded();
    // Adds the health bar ("healthBox" with "health1"...) at the node's top edge.
    virtual void displayHealthBox();

protected:
    // The move sequence of the obstacle record's animation (nullptr when there is none).
    virtual std::shared_ptr<platform::SKAction> animateMove();
    // The texture-frame animation of the obstacle record (nullptr when there is none).
    virtual std::shared_ptr<platform::SKAction> animateSelf();

private:
    struct FrameAnimation;
    // This node as the shared pointer that owns it.
    std::shared_ptr<SKSpriteNode2dBase> selfPointer();
    // A value drawn uniformly from a range text ("<0...2>"; 0 for an absent or malformed text).
    static CGFloat drawFromRange(const std::optional<std::string>& rangeText);
    // One step of the frame-physics animation: texture i and its body.
    void performFrameStep(const FrameAnimation& animation, size_t index);

    static std::shared_ptr<SKSpriteNode2dBase>
    finish(std::shared_ptr<SKSpriteNode2dBase> node, std::shared_ptr<AppSharedSceneBase> gameScene,
           const std::optional<CGPoint>& position, const std::string& name, CGPoint anchorPoint,
           CGFloat zPosition, int64_t allowedTimesToHit, bool setHitsRemaining, CGPoint offsetHealthBar);
};

using SKSpriteNode2dBasePtr = std::shared_ptr<SKSpriteNode2dBase>;

} // namespace trovalinth
