// The enemy node: creation, the per-frame update and the state machine's own steps (targeting,
// chasing, the entry animation). Animation, bodies and masks live in SKSpriteNodeEnemy2dBase_animation,
// attacking and dying in SKSpriteNodeEnemy2dBase_attack.

#include "Trovalinth/Classes/SKSpriteNodeEnemy2dBase.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "platform/scene/actions.h"
#include "platform/scene/texture.h"

#include <cmath>

namespace trovalinth {

using platform::SKAction;

// Creates enemy nodes and steps their state machine once per frame. Each creation form builds the
// node, sizes it through sizeFor and finishes in setUp, which also adds a health bar for two hits
// or more. update() restores a missing state animation, faces the target and runs one state step.
// The Idle and Move states test targetIsNear and targetDistance against the record's distances.
// targetIsNear and chase both limit the enemy to the same band around startingPosition.x, built by
// bandAround from the maximum range.
SKSpriteNodeEnemy2dBase::SKSpriteNodeEnemy2dBase(std::shared_ptr<platform::SKTexture> texture,
                                                 platform::SKColor color, CGSize size)
    : SKSpriteNodeSharedBase(std::move(texture), color, size) {}

SKSpriteNodeEnemy2dBase::~SKSpriteNodeEnemy2dBase() = default;

namespace {

// A size of exactly (0, 0) stands for the texture's own size.
CGSize sizeFor(CGSize size, const std::shared_ptr<platform::SKTexture>& texture) {
    // Without a texture, a (0, 0) size is kept as it is.
    if (size.width == 0 && size.height == 0 && texture) return texture->size();
    return size;
}

} // namespace

// gameScene is replaced only when a scene is given, and hitsRemaining only when setHitsRemaining
// is true; otherwise both keep their current values.
void SKSpriteNodeEnemy2dBase::setUp(CGPoint nodePosition, CGFloat nodeZPosition, CGPoint nodeAnchorPoint,
                                    const std::string& nodeName, std::shared_ptr<AppSharedSceneBase> scene,
                                    int64_t hits, bool setHitsRemaining, CGPoint healthBarOffset,
                                    bool gravity) {
    useGravity = gravity;
    position = nodePosition;
    zPosition = nodeZPosition;
    anchorPoint = nodeAnchorPoint;
    name = nodeName;
    isUserInteractionEnabled = true;
    if (scene) gameScene = std::move(scene);
    allowedTimesToHit = hits;
    if (setHitsRemaining) hitsRemaining = hits;
    offsetHealthBar = healthBarOffset;
    if (allowedTimesToHit >= 2) displayHealthBox();
}

SKSpriteNodeEnemy2dBase::Ptr
SKSpriteNodeEnemy2dBase::withImageName(const std::string& imageName, const std::string& name,
                                       CGPoint position, CGSize size, CGPoint anchorPoint, CGFloat zPosition,
                                       std::shared_ptr<AppSharedSceneBase> gameScene,
                                       int64_t allowedTimesToHit, CGPoint offsetHealthBar, bool useGravity) {
    // Without a scene the texture is loaded by name, bypassing the scene's cache.
    auto texture = gameScene ? gameScene->retrieveTexture(imageName) : platform::SKTexture::named(imageName);
    const CGSize nodeSize = sizeFor(size, texture);
    // Built with new because the constructor is protected, which std::make_shared cannot reach.
    Ptr node(new SKSpriteNodeEnemy2dBase(std::move(texture), platform::SKColor::clearColor(), nodeSize));
    node->setUp(position, zPosition, anchorPoint, name, std::move(gameScene), allowedTimesToHit, true,
                offsetHealthBar, useGravity);
    return node;
}

SKSpriteNodeEnemy2dBase::Ptr
SKSpriteNodeEnemy2dBase::withTexture(std::shared_ptr<platform::SKTexture> texture, const std::string& name,
                                     CGPoint position, CGSize size, CGPoint anchorPoint, CGFloat zPosition,
                                     std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
                                     CGPoint offsetHealthBar, bool useGravity) {
    const CGSize nodeSize = sizeFor(size, texture);
    Ptr node(new SKSpriteNodeEnemy2dBase(std::move(texture), platform::SKColor::clearColor(), nodeSize));
    node->setUp(position, zPosition, anchorPoint, name, std::move(gameScene), allowedTimesToHit, false,
                offsetHealthBar, useGravity);
    return node;
}

SKSpriteNodeEnemy2dBase::Ptr SKSpriteNodeEnemy2dBase::withImageNameUnplaced(
    const std::string& imageName, const std::string& name, CGSize size, CGPoint anchorPoint,
    CGFloat zPosition, std::shared_ptr<AppSharedSceneBase> gameScene, int64_t allowedTimesToHit,
    CGPoint offsetHealthBar, bool useGravity) {
    auto texture = gameScene ? gameScene->retrieveTexture(imageName) : platform::SKTexture::named(imageName);
    const CGSize nodeSize = sizeFor(size, texture);
    Ptr node(new SKSpriteNodeEnemy2dBase(std::move(texture), platform::SKColor::clearColor(), nodeSize));
    // The position is fixed at (0, 0) for the caller to set later.
    node->setUp(CGPoint{0, 0}, zPosition, anchorPoint, name, std::move(gameScene), allowedTimesToHit, false,
                offsetHealthBar, useGravity);
    return node;
}

SKSpriteNodeEnemy2dBase::Ptr SKSpriteNodeEnemy2dBase::withColor(platform::SKColor color, CGSize size,
                                                                CGPoint position, const std::string& name,
                                                                CGPoint anchorPoint, CGFloat zPosition,
                                                                std::shared_ptr<AppSharedSceneBase> gameScene,
                                                                int64_t allowedTimesToHit,
                                                                CGPoint offsetHealthBar, bool useGravity) {
    // There is no texture, so the size is used exactly as given.
    Ptr node(new SKSpriteNodeEnemy2dBase(nullptr, color, size));
    node->setUp(position, zPosition, anchorPoint, name, std::move(gameScene), allowedTimesToHit, false,
                offsetHealthBar, useGravity);
    return node;
}

// --- per frame

CGFloat SKSpriteNodeEnemy2dBase::targetDistance() const {
    // Only the horizontal distance counts; any difference in height is ignored.
    if (!target) return 0;
    return std::abs(position.x - target->position.x);
}

void SKSpriteNodeEnemy2dBase::update() {
    // Without a target nothing runs, not even the delegate callback.
    if (!target) return;

    // Watchdog: a node without its state animation gets the idle one back. A dying or dead enemy is
    // left alone: restarting the idle animation would also give it back its idle body and masks.
    const bool dying = executeState == enemyStateType::Die || action(dyingKey()) != nullptr;
    // Checking the key catches a state animation that has ended or been removed.
    if (!dying && !action(animationKey())) setAnimation(animationType::idle);

    // Facing: towards the target's side (right when level with it).
    const pathDirection side = target->position.x < position.x ? pathDirection::left : pathDirection::right;
    xScale = direction == side ? 1 : -1;

    // With the defaults the attack distance is 0, so Move never turns into Attack (d < 0 cannot
    // hold), and each chase step is 2.
    CGFloat attackDistance = 0;
    CGFloat speed = 2.0;
    if (characterProperties && characterProperties->targetDistances) {
        const TargetDistances& distances = *characterProperties->targetDistances;
        // Only the x of the attack value is used.
        if (distances.attack) attackDistance = toCGPoint(*distances.attack).x;
        if (distances.moveSpeed) speed = *distances.moveSpeed;
    }

    switch (executeState) {
    case enemyStateType::Initial:
        initial();
        // The entry animation is started once, because the state moves to Idle in the same frame.
        executeState = enemyStateType::Idle;
        break;
    case enemyStateType::Die:
        // This switch never leaves Die.
        performDeath();
        break;
    case enemyStateType::Idle:
        if (targetIsNear()) {
            executeState = enemyStateType::Move;
            setAnimation(animationType::move);
        }
        break;
    case enemyStateType::Move: {
        chase(speed);
        const CGFloat d = targetDistance();
        // Attack is tested first, so a target within attack distance goes to Attack even if it is
        // no longer near.
        if (d < attackDistance) {
            executeState = enemyStateType::Attack;
            setAnimation(animationType::attack);
        } else if (!targetIsNear()) {
            executeState = enemyStateType::Idle;
            setAnimation(animationType::idle);
        }
        break;
    }
    case enemyStateType::Attack:
        performAttack();
        // The test is strict in both directions: at exactly the attack distance, Move does not
        // enter Attack and Attack does not leave, so the enemy stays in whichever state it is in.
        if (attackDistance < targetDistance()) {
            executeState = enemyStateType::Move;
            setAnimation(animationType::move);
        }
        break;
    case enemyStateType::Jump:
    case enemyStateType::None:
        break;
    }

    // The node is passed wrapped in std::any, so a handler must any_cast to the exact pointer type
    // that shared_from_this returns.
    if (!callbackFunction.empty() && gameScene && gameScene->customDelegate)
        gameScene->customDelegate->manageSceneCallbacks(callbackType::update, callbackFunction,
                                                        std::any(shared_from_this()));
}

namespace {

// The band [s - h, s + h] around the start x, h being half the range's x.
struct Band {
    CGFloat lower = 0;
    CGFloat upper = 0;
    // A negative range gives a lower end above the upper one: such a band holds nothing.
    bool contains(CGFloat x) const { return lower <= x && x <= upper; }
};

// For example, a start x of 200 and a range x of 100 give the band 150 to 250.
Band bandAround(CGFloat startX, CGPoint range) {
    const CGFloat h = range.x / 2;
    return {startX - h, startX + h};
}

} // namespace

// With no maximum range only the near distance counts; otherwise the target's x must also lie in
// the band around the start x. nearDistance defaults to 0, so without a near value the target is
// never near.
bool SKSpriteNodeEnemy2dBase::targetIsNear() {
    if (!target) return false;
    CGPoint range;
    CGFloat nearDistance = 0;
    if (characterProperties && characterProperties->targetDistances) {
        const TargetDistances& distances = *characterProperties->targetDistances;
        if (distances.maximumRange) range = toCGPoint(*distances.maximumRange);
        if (distances.near) nearDistance = toCGPoint(*distances.near).x;
    }
    const CGFloat d = targetDistance();
    if (range == CGPoint{0, 0}) return d < nearDistance;
    return bandAround(startingPosition.x, range).contains(target->position.x) && d < nearDistance;
}

// Moves along x only, by cos(angle to the target) * speed. For example, a target 3 to the right
// and 4 up at speed 2 gives a cosine of 0.6 and a step of 1.2. A step that would leave the band
// becomes 0, so the enemy stops short rather than clamping to the edge. With no maximum range the
// band is the single point start x, so nearly every step is dropped.
void SKSpriteNodeEnemy2dBase::chase(CGFloat speed) {
    if (!target) return;
    CGPoint range;
    if (characterProperties && characterProperties->targetDistances &&
        characterProperties->targetDistances->maximumRange)
        range = toCGPoint(*characterProperties->targetDistances->maximumRange);
    const Band band = bandAround(startingPosition.x, range);
    const CGFloat dx = target->position.x - position.x;
    const CGFloat dy = target->position.y - position.y;
    CGFloat step = std::cos(std::atan2(dy, dx)) * speed;
    if (!band.contains(position.x + step)) step = 0;
    // Runs without a key, so one short moveBy is added each frame.
    run(SKAction::moveBy(step, 0, 0.01));
}

void SKSpriteNodeEnemy2dBase::initial() {
    if (!characterProperties || !characterProperties->actions || !characterProperties->actions->initial)
        return;
    // Needs an initial atlas name in the record; otherwise there is no entry animation.
    const std::string atlasName = imageBase + "_" + *characterProperties->actions->initial;
    CGFloat timePerFrame = 0.05;
    if (characterProperties->animation && characterProperties->animation->waitPerAnimationFrame &&
        characterProperties->animation->waitPerAnimationFrame->initial)
        timePerFrame = *characterProperties->animation->waitPerAnimationFrame->initial;
    const auto frameCount =
        static_cast<CGFloat>(platform::SKTextureAtlas::named(atlasName)->textureNames().size());
    // For example, 10 frames at 0.05 s give 0.45 s; an empty atlas gives 0 instead of a negative
    // value.
    const CGFloat wait = std::max<CGFloat>(0, timePerFrame * (frameCount - 1));
    const auto frames = gameScene->retrieveTextureList(atlasName);

    // The block holds the node weakly, so the queued action does not keep it alive.
    std::weak_ptr<platform::SKNode> weakSelf = weak_from_this();
    auto face = SKAction::run([weakSelf] {
        auto self = std::static_pointer_cast<SKSpriteNodeEnemy2dBase>(weakSelf.lock());
        // Faces by the node's own direction field, not towards the target.
        if (self) self->xScale = self->direction == pathDirection::right ? 1 : -1;
    });
    auto loop =
        SKAction::repeatForever(SKAction::sequence({SKAction::animate(frames, timePerFrame, false, false)}));
    // The wait is never reached: the loop before it does not end.
    run(SKAction::sequence({face, loop, SKAction::wait(wait)}), initialKey());
}

} // namespace trovalinth
