// The obstacle node's texture-frame animation (plain, or with a body per frame), its re-arm after a
// drop, stopping everything, and the cycle-end effects.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"

#include "Trovalinth/Extensions/actionbuilders.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/valuelimits.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <any>
#include <string_view>
#include <variant>

namespace trovalinth {

using platform::SKAction;
using ActionPtr = std::shared_ptr<SKAction>;

namespace {

// Category of a frame without physics: the flag of collisionTypes::none.
constexpr uint32_t noPhysicsCategory = 0x40;
// Used for the cycle-end wait when no cycleEnd delay is given, or when the computed wait comes to
// exactly 0.
constexpr CGFloat cycleEndWaitFloor = 0.01;

// Whether a framesAffected text lists the frame: a piece between commas equal to its decimal text
// (pieces are not trimmed).
bool framesAffectedLists(const std::optional<std::string>& framesAffected, size_t index) {
    // An absent text lists no frame. An empty text is one empty piece, so it lists none either.
    if (!framesAffected) return false;
    const std::string wanted = std::to_string(index);
    std::string_view rest = *framesAffected;
    while (true) {
        const size_t comma = rest.find(',');
        // For "1,3" and index 3: the piece "1" fails, the rest "3" has no comma and equals "3", so
        // the result is true. " 3" would not match.
        if (rest.substr(0, comma) == wanted) return true;
        if (comma == std::string_view::npos) return false;
        rest.remove_prefix(comma + 1);
    }
}

} // namespace

// Everything a frame-physics animation needs, taken when it is built.
struct SKSpriteNode2dBase::FrameAnimation {
    AppSharedSceneBase::TextureList frames;
    // The node's body when the animation was built. Every step copies its dynamics flags and masks
    // from it, even after earlier steps have replaced physicsBody.
    std::shared_ptr<platform::SKPhysicsBody> buildTimeBody;
    bool noPhysicsFirstFrame = false;
    bool noPhysicsLastFrame = false;
    AnimationProperty animation;
};

// Returns nullptr when there is no obstacle animation record or no devices. It returns an empty
// sequence when there is a record but nothing to step through.
ActionPtr SKSpriteNode2dBase::animateSelf() {
    if (!obstacleProperties || !obstacleProperties->animation || !obstacleProperties->devices) return nullptr;
    const AnimationProperty& animation = *obstacleProperties->animation;
    const auto& devices = *obstacleProperties->devices;
    auto empty = SKAction::sequence({});

    bool moving = false;
    const DeviceValue distanceValue = deviceValue(devices, fieldList::distance);
    // Moving when either distance component is positive. A device value that is not a point leaves
    // it idle.
    if (const auto* d = std::get_if<CGPoint>(&distanceValue)) moving = std::max(d->x, d->y) > 0;

    const auto& waits = animation.waitPerAnimationFrame;
    const CGFloat waitMove = waits ? waits->move.value_or(0) : 0;
    const CGFloat waitIdle = waits ? waits->idle.value_or(0) : 0;

    const auto& delays = animation.delays;
    // The drawn range plus cycleEnd. With neither given, the result is 0 + 0.01 = 0.01. With a
    // range of 0 and cycleEnd = 0, the sum is 0 and becomes 0.01. Only an exact zero is replaced.
    CGFloat cycleEndWait = drawFromRange(delays ? delays->cycleEndRange : std::nullopt) +
                           ((delays && delays->cycleEnd) ? *delays->cycleEnd : cycleEndWaitFloor);
    if (cycleEndWait == 0) cycleEndWait = cycleEndWaitFloor;
    const CGFloat initialWait = delays ? delays->initial.value_or(0) : 0;

    const bool flip = animation.flipImage.value_or(false);
    int64_t start = animation.animationFrameStart.value_or(0);

    AppSharedSceneBase::TextureList frames;
    // Frames come from the scene's cache under the obstacle's image name. Without an image or
    // scene, the list stays empty.
    if (obstacleProperties->image && gameScene)
        frames = gameScene->retrieveTextureList(*obstacleProperties->image);

    // Plain form. Fewer than two frames give the empty sequence. Frames advance at the move wait
    // while moving and at the idle wait otherwise, followed by the raw cycleEnd delay, with no
    // range and no floor.
    if (!animation.changePhysics.value_or(false)) {
        if (frames.size() < 2) return empty;
        xScale = flip ? -1 : 1;
        const CGFloat timePerFrame = moving ? waitMove : waitIdle;
        const CGFloat trailingWait = delays ? delays->cycleEnd.value_or(0) : 0;
        return SKAction::sequence(
            {SKAction::animate(frames, timePerFrame, false, false), SKAction::wait(trailingWait)});
    }

    // Frame-physics form. Without frames there is nothing to step through; a start outside the frame
    // list plays from frame 0.
    if (frames.empty()) return empty;
    const auto count = static_cast<int64_t>(frames.size());
    // With 4 frames, a start of 5 or -1 falls back to 0. The line is printed only while the scene
    // logs debug messages.
    if (start < 0 || start >= count) {
        if (gameScene && gameScene->logDebugMessages)
            reportOutOfRange("animationFrameStart", std::to_string(start), "0");
        start = 0;
    }
    // The frames are rotated so that playback begins at start. For start = 2 and 4 frames, the
    // order is 2, 3, 0, 1.
    std::vector<size_t> order;
    for (int64_t i = start; i < count; ++i)
        order.push_back(static_cast<size_t>(i));
    for (int64_t i = 0; i < start; ++i)
        order.push_back(static_cast<size_t>(i));

    xScale = flip ? -1 : 1;
    // One record is shared by every step closure. It holds its own copy of the frame list and of
    // the animation record.
    auto captured = std::make_shared<FrameAnimation>();
    captured->frames = frames;
    captured->buildTimeBody = physicsBody;
    captured->noPhysicsFirstFrame = animation.noPhysicsFirstFrame.value_or(false);
    captured->noPhysicsLastFrame = animation.noPhysicsLastFrame.value_or(false);
    captured->animation = animation;

    // The steps hold the node weakly. Once the node is gone, a pending step does nothing.
    std::weak_ptr<SKSpriteNode2dBase> weak = selfPointer();
    std::vector<ActionPtr> steps;
    for (size_t index : order) {
        auto step = SKAction::run([weak, captured, index] {
            if (auto node = weak.lock()) node->performFrameStep(*captured, index);
        });
        // The cycle-end wait precedes frame 0 wherever frame 0 falls in the order. Every frame is
        // then followed by the idle wait, even when the node is moving.
        steps.push_back(SKAction::sequence(
            {SKAction::wait(index == 0 ? cycleEndWait : 0), step, SKAction::wait(waitIdle)}));
    }
    // The initial delay runs once, before all steps.
    return SKAction::sequence({SKAction::wait(initialWait), SKAction::sequence(std::move(steps))});
}

void SKSpriteNode2dBase::performFrameStep(const FrameAnimation& animation, size_t index) {
    const auto& texture = animation.frames[index];
    const auto& b0 = animation.buildTimeBody;
    // A node that had no body when the animation was built keeps having none: only its texture changes.
    if (b0) {
        BodyList bodies;
        bool matched = false;
        const auto& physics = animation.animation.physics;
        const CGSize textureSize = texture ? texture->size() : CGSize{};
        if (physics && physics->rectangles) {
            for (const auto& r : *physics->rectangles) {
                if (!framesAffectedLists(r.framesAffected, index)) continue;
                bodies.push_back(
                    platform::SKPhysicsBody::rectangleOf(toCGSize(r.size), toCGPoint(r.center.value_or(""))));
                matched = true;
            }
        }
        if (physics && physics->edges) {
            for (const auto& e : *physics->edges) {
                if (!framesAffectedLists(e.framesAffected, index)) continue;
                CGPoint from = toCGPoint(e.startPoint);
                CGPoint to = toCGPoint(e.endPoint);
                // A coordinate of exactly ±9999 is replaced by the matching half of the texture
                // size. For a 64 × 32 texture, a start x of -9999 becomes -32 and an end y of 9999
                // becomes 16.
                if (from.x == -9999) from.x = -textureSize.width * 0.5;
                if (to.x == 9999) to.x = textureSize.width * 0.5;
                if (from.y == -9999) from.y = -textureSize.height * 0.5;
                if (to.y == 9999) to.y = textureSize.height * 0.5;
                bodies.push_back(platform::SKPhysicsBody::edgeFrom(from, to));
                matched = true;
            }
        }
        if (physics && physics->radiuses) {
            for (const auto& c : *physics->radiuses) {
                if (!framesAffectedLists(c.framesAffected, index)) continue;
                bodies.push_back(platform::SKPhysicsBody::circleOfRadius(c.radius));
                matched = true;
            }
        }
        // When no listed shape names this frame, the texture's outline at the node's current size
        // is used instead.
        if (!matched) {
            if (auto outline = platform::SKPhysicsBody::texture(texture, size)) bodies.push_back(outline);
        }
        // Null entries are dropped before the bodies are combined.
        std::erase(bodies, nullptr);
        auto body = platform::SKPhysicsBody::bodies(bodies);
        body->isDynamic = b0->isDynamic;
        body->affectedByGravity = b0->affectedByGravity;
        body->allowsRotation = b0->allowsRotation;
        // With 4 frames and noPhysicsLastFrame set, frame 3 gets the no-physics category.
        // Collision and contact masks still come from the build-time body.
        const bool noPhysics = (animation.noPhysicsFirstFrame && index == 0) ||
                               (animation.noPhysicsLastFrame && index + 1 == animation.frames.size());
        body->categoryBitMask = noPhysics ? noPhysicsCategory : b0->categoryBitMask;
        body->collisionBitMask = b0->collisionBitMask;
        body->contactTestBitMask = b0->contactTestBitMask;
        physicsBody = body;
    }
    // The texture changes on every step, with or without a body.
    this->texture = texture;
}

void SKSpriteNode2dBase::resetAnimationOnce() {
    if (!obstacleProperties || !obstacleProperties->animation) return;
    const auto direction =
        from<animationMoveDirection>(obstacleProperties->animation->moveDirection.value_or("none"));
    ActionPtr rearm = SKAction::sequence({});
    // Only gravityDropWithCollision gets real work: the body stops being dynamic and
    // gravity-bound, and the node returns to startingPosition. Every other direction runs an empty
    // sequence.
    if (direction == animationMoveDirection::gravityDropWithCollision) {
        std::weak_ptr<SKSpriteNode2dBase> weak = selfPointer();
        rearm = SKAction::sequence({SKAction::run([weak] {
            auto node = weak.lock();
            if (!node) return;
            if (node->physicsBody) {
                node->physicsBody->affectedByGravity = false;
                node->physicsBody->isDynamic = false;
            }
            node->position = node->startingPosition;
        })});
    }
    const std::string key = name + "_OnceReset";
    // Removing the key first means a pending re-arm is replaced, never queued behind another.
    removeAction(key);
    run(rearm, key);
}

void SKSpriteNode2dBase::removeAnimation() {
    removeAllActions();
}

// --- cycle-end effects

void SKSpriteNode2dBase::executeCycleEnd() {
    if (!cycleEndProperties || cycleEndProperties->empty()) return;
    // Copy: a callback may change the list while the entries are being applied.
    const auto entries = *cycleEndProperties;
    std::weak_ptr<SKSpriteNode2dBase> weakSelf = selfPointer();
    for (size_t i = 0; i < entries.size(); ++i) {
        const CycleEndProperties& entry = entries[i];
        // If the scene is gone, the remaining entries are skipped as well.
        if (!gameScene) return;
        const std::string targetName = entry.obstacleAffected.value_or(name);
        // The target defaults to this node's own name. The "//" prefix searches the scene's whole
        // tree.
        auto found = gameScene->childNode("//" + targetName);
        auto target = std::dynamic_pointer_cast<SKSpriteNode2dBase>(found);
        // A matching node that is not an SKSpriteNode2dBase is skipped.
        if (!target) continue;
        const std::string key = target->name + "_cycleEnd" + std::to_string(i);
        // While this entry's effect is still running on the target, it is not started a second
        // time.
        if (target->action(key)) continue;

        // The size stays (0, 0) unless the devices give a size value.
        CGSize size;
        if (entry.devices) {
            const DeviceValue sizeValue = deviceValue(*entry.devices, fieldList::size);
            if (const auto* s = std::get_if<CGSize>(&sizeValue)) size = *s;
        }
        const CollisionDetection masks = entry.collisionMasks.value_or(CollisionDetection{});
        // Without an explicit z, the effect sits one layer above the target.
        const CGFloat z = entry.zPosition ? *entry.zPosition : target->zPosition + 1;
        const CGFloat duration = entry.animationDuration.value_or(0);
        const std::string callbackText = entry.callbackFunction.value_or("");
        const std::string atlas = entry.atlasName.value_or("");
        const bool fade = entry.fadeObstacle.value_or(false);
        const bool remove = entry.removeFromParentAtEnd.value_or(false);

        // Without an atlas there is no explosion. When the entry removes the target at the end,
        // keep is passed as false.
        ActionPtr explosion = atlas.empty() ? SKAction::empty()
                                            : animateExplosion(atlas, size, target->position, masks, duration,
                                                               z, fade, !remove, target, gameScene);
        ActionPtr callback = SKAction::empty();
        if (!callbackText.empty()) {
            std::weak_ptr<AppSharedSceneBase> weakScene = gameScene;
            // The scene and this node are held weakly. If this node is gone, the callback still
            // fires, but with an empty pointer as its object.
            callback = SKAction::run([weakScene, weakSelf, callbackText] {
                auto scene = weakScene.lock();
                auto executing = weakSelf.lock();
                if (!scene || !scene->customDelegate) return;
                std::shared_ptr<platform::SKNode> object = executing;
                scene->customDelegate->manageSceneCallbacks(callbackType::cycleEnd, callbackText,
                                                            std::any(object));
            });
        }
        ActionPtr removal = remove ? SKAction::removeFromParent() : SKAction::empty();
        // The explosion, callback and removal run in that order on the target, under the entry's
        // own key.
        target->run(SKAction::sequence({explosion, callback, removal}), key);
    }
}

} // namespace trovalinth
