// The obstacle node's move animation and the one-shot and endless starts.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <cmath>
#include <variant>

namespace trovalinth {

using platform::SKAction;
using ActionPtr = std::shared_ptr<SKAction>;

// Builds the obstacle node's movement as one action sequence and starts it alongside its frame
// animation, either once or looped. animateOnce and animateForever record the frequency in
// animType. For each action that animateSelf or animateMove returns non-null, they first remove
// any action under the same key, so calling them again replaces the running actions instead of
// stacking them. animateMove reads the record's animation and device values, draws its random
// delays through drawFromRange, and picks the steps by move direction. Its run blocks hold the
// node only weakly, through selfPointer, and skip their work once the node is gone.
std::shared_ptr<SKSpriteNode2dBase> SKSpriteNode2dBase::selfPointer() {
    return std::static_pointer_cast<SKSpriteNode2dBase>(shared_from_this());
}

// Returns lower + u * (upper - lower), where u comes from SKAction::randomUnit. Missing text, or a
// non-finite lower end or width, gives 0; an empty or reversed range gives its lower end. For
// example, a range from 1 to 3 with u = 0.25 gives 1.5.
CGFloat SKSpriteNode2dBase::drawFromRange(const std::optional<std::string>& rangeText) {
    if (!rangeText) return 0;
    const auto range = toCGFloatRange(*rangeText);
    const CGFloat width = range.upperBound - range.lowerBound;
    // An infinite upper end is caught here too, because the width is then infinite.
    if (!std::isfinite(range.lowerBound) || !std::isfinite(width)) return 0;
    if (width <= 0) return range.lowerBound;
    return range.lowerBound + SKAction::randomUnit() * width;
}

void SKSpriteNode2dBase::animateOnce() {
    animType = animationFrequency::once;
    // Even the one-shot start loops the frame animation forever; only the move runs once.
    if (auto frames = animateSelf()) {
        removeAction(name + ".animateOnce");
        run(SKAction::repeatForever(frames), name + ".animateOnce");
    }
    if (auto move = animateMove()) {
        removeAction(name + ".moveOnce");
        run(move, name + ".moveOnce");
    }
}

void SKSpriteNode2dBase::animateForever() {
    animType = animationFrequency::foreverAutomatically;
    if (auto frames = animateSelf()) {
        removeAction(name + ".animateForever");
        run(SKAction::repeatForever(frames), name + ".animateForever");
    }
    if (auto move = animateMove()) {
        removeAction(name + ".moveForever");
        // The whole move sequence repeats, so each cycle starts from wherever the previous one
        // left the node.
        run(SKAction::repeatForever(move), name + ".moveForever");
    }
}

// Returns null without animation or device values. Move targets are absolute, taken from the
// position at build time (x0, y0), so repeated cycles aim at the same spots.
ActionPtr SKSpriteNode2dBase::animateMove() {
    if (!obstacleProperties || !obstacleProperties->animation || !obstacleProperties->devices) return nullptr;
    const AnimationProperty& animation = *obstacleProperties->animation;
    const auto& devices = *obstacleProperties->devices;

    const CGFloat x0 = position.x;
    const CGFloat y0 = position.y;
    const auto direction = from<animationMoveDirection>(animation.moveDirection.value_or("none"));
    CGPoint distance;
    const DeviceValue distanceValue = deviceValue(devices, fieldList::distance);
    // Only a CGPoint device value is used; any other kind leaves the distance at (0, 0), so the
    // moves stay in place.
    if (const auto* p = std::get_if<CGPoint>(&distanceValue)) distance = *p;
    const CGFloat dx = distance.x;
    const CGFloat dy = distance.y;
    const auto& delays = animation.delays;
    const CGFloat moveTime = delays ? delays->movement.value_or(0) : 0;
    // The fade range is drawn first, then the cycle-end range.
    const CGFloat fadeTime =
        drawFromRange(delays ? delays->fadeRange : std::nullopt) + (delays ? delays->fade.value_or(0) : 0);
    const CGFloat cycleWait = drawFromRange(delays ? delays->cycleEndRange : std::nullopt) +
                              (delays ? delays->cycleEnd.value_or(0) : 0);
    // The idle wait defaults to 0.1 s and is used only by upDown.
    const CGFloat idleWait =
        animation.waitPerAnimationFrame ? animation.waitPerAnimationFrame->idle.value_or(0.1) : 0.1;
    const bool flip = animation.flipImage.value_or(false);

    // Every block captures this weak pointer, so a block queued on a node that is gone does
    // nothing.
    std::weak_ptr<SKSpriteNode2dBase> weak = selfPointer();
    auto block = [weak](auto work) {
        return SKAction::run([weak, work] {
            if (auto node = weak.lock()) work(*node);
        });
    };
    auto wait = [](CGFloat seconds) { return SKAction::wait(seconds); };
    // Sets yScale rather than toggling it: -1 with flipImage, otherwise 1.
    auto setYScaleByFlip = block([flip](SKSpriteNode2dBase& node) { node.yScale = flip ? -1 : 1; });

    // up / down: restore the alpha of build time (only when the record lists cycle-end entries), the
    // end-of-cycle effect of the first entry, and the snap back to y0.
    const bool hasCycleEndList = animation.cycleEndProperties.has_value();
    // Holds alpha as it is when the move is built. endEffect sets alpha to 0, and restoreAlpha
    // brings it back at the start of the next cycle.
    const CGFloat builtAlpha = alpha;
    auto restoreAlpha = block([hasCycleEndList, builtAlpha](SKSpriteNode2dBase& node) {
        if (hasCycleEndList) node.alpha = builtAlpha;
    });
    auto returnToY0 = block([y0](SKSpriteNode2dBase& node) { node.position = CGPoint{node.position.x, y0}; });
    // Copies the first cycle-end entry's size, frame time, z and frames, plus the node's current
    // physics masks, into the block once, when the steps are built. Each run hides the node and
    // adds a sibling sprite "<name>_end" at the node's position, with a body of that size and
    // those masks; the sprite plays the frames once and removes itself.
    auto endEffect = [&]() -> ActionPtr {
        if (!animation.cycleEndProperties || animation.cycleEndProperties->empty()) return SKAction::empty();
        const CycleEndProperties& entry = animation.cycleEndProperties->front();
        CGSize endSize;
        if (entry.devices) {
            const DeviceValue sizeValue = deviceValue(*entry.devices, fieldList::size);
            if (const auto* s = std::get_if<CGSize>(&sizeValue)) endSize = *s;
        }
        const CGFloat frameTime = entry.animationDuration.value_or(0);
        const CGFloat endZ = entry.zPosition.value_or(1);
        auto frames = gameScene ? gameScene->retrieveTextureList(entry.atlasName.value_or(""))
                                : AppSharedSceneBase::TextureList{};
        uint32_t category = 0, collision = 0, contact = 0;
        if (physicsBody) {
            category = physicsBody->categoryBitMask;
            collision = physicsBody->collisionBitMask;
            contact = physicsBody->contactTestBitMask;
        }
        return block([=](SKSpriteNode2dBase& node) {
            node.alpha = 0;
            auto first = frames.empty() ? nullptr : frames.front();
            auto end =
                SKSpriteNode2dBase::withTexture(first, node.name + "_end", node.position, CGSize{0, 0},
                                                CGPoint{0.5, 0.5}, endZ, node.gameScene, 1, CGPoint{0, 0});
            end->size = endSize;
            end->addPhysics(endSize, CGPoint{0, 0}, category, collision, contact, false, true, false, false,
                            false);
            if (auto* parent = node.parent()) parent->addChild(end);
            end->run(
                SKAction::sequence({SKAction::animate(frames, frameTime), SKAction::removeFromParent()}));
        });
    };

    std::vector<ActionPtr> steps;
    switch (direction.value_or(animationMoveDirection::none)) {
    // Each extra wait(moveTime) adds a pause after the move. For example, moveTime 1, idle 0.1 and
    // cycle wait 2 give a cycle of 1 + 1 + 0.1 + 1 + 2 = 5.1 s.
    case animationMoveDirection::upDown:
        steps = {SKAction::moveToY(y0 + dy, moveTime), wait(moveTime), wait(idleWait),
                 SKAction::moveToY(y0, moveTime), wait(cycleWait)};
        break;
    case animationMoveDirection::up:
    case animationMoveDirection::down: {
        // up moves by +dy and down by -dy. After the end effect the node jumps back to y0.
        const bool up = direction == animationMoveDirection::up;
        steps = {wait(cycleWait), setYScaleByFlip,
                 restoreAlpha,    SKAction::moveToY(up ? y0 + dy : y0 - dy, moveTime),
                 endEffect(),     returnToY0};
        break;
    }
    case animationMoveDirection::left:
        // One-way move: once the node is at x0 - dx, later repeats only wait. right behaves the
        // same way.
        steps = {setYScaleByFlip, SKAction::moveToX(x0 - dx, moveTime), wait(cycleWait)};
        break;
    case animationMoveDirection::right:
        steps = {setYScaleByFlip, SKAction::moveToX(x0 + dx, moveTime), wait(cycleWait)};
        break;
    case animationMoveDirection::leftRight: {
        // fadeTime is drawn once at build time, so every cycle fades for the same length; a value
        // of 0 or less skips the fades.
        auto fadeIn = fadeTime > 0 ? SKAction::fadeIn(fadeTime) : SKAction::empty();
        auto fadeOut = fadeTime > 0 ? SKAction::fadeOut(fadeTime) : SKAction::empty();
        // Swings to x0 + dx, then to x0 - dx. For example, x0 100 and dx 30 give 130, then 70.
        steps = {fadeIn, SKAction::moveToX(x0 + dx, moveTime), fadeOut, wait(cycleWait),
                 fadeIn, SKAction::moveToX(x0 - dx, moveTime), fadeOut, wait(cycleWait)};
        break;
    }
    case animationMoveDirection::bothWithHorizontalFlip:
        steps = {block([](SKSpriteNode2dBase& node) { node.xScale = 1; }),
                 SKAction::moveToX(x0 + dx, moveTime),
                 wait(cycleWait),
                 block([](SKSpriteNode2dBase& node) { node.xScale = -1; }),
                 SKAction::moveToX(x0 - dx, moveTime),
                 wait(cycleWait)};
        break;
    case animationMoveDirection::gravityDrop:
    case animationMoveDirection::gravityDropWithCollision: {
        auto drop = block([](SKSpriteNode2dBase& node) {
            if (!node.physicsBody) return;
            node.physicsBody->affectedByGravity = true;
            node.physicsBody->isDynamic = true;
        });
        // No reset here: the node stays where the physics engine leaves it, and each repeat only
        // waits and sets the same flags again.
        if (direction == animationMoveDirection::gravityDropWithCollision) {
            steps = {wait(cycleWait), drop};
            break;
        }
        auto resetDrop = block([x0, y0](SKSpriteNode2dBase& node) {
            if (node.physicsBody) {
                node.physicsBody->affectedByGravity = false;
                node.physicsBody->isDynamic = false;
            }
            node.position = CGPoint{x0, y0};
        });
        // The body falls freely for cycleWait seconds, is then frozen, and the node is put back at
        // (x0, y0).
        steps = {wait(cycleWait), drop, wait(cycleWait), resetDrop};
        break;
    }
    case animationMoveDirection::all:
    case animationMoveDirection::custom:
    case animationMoveDirection::downLeft:
    case animationMoveDirection::downRight:
    case animationMoveDirection::none:
    case animationMoveDirection::upLeft:
    case animationMoveDirection::upRight:
        steps = {wait(cycleWait), block([](SKSpriteNode2dBase& node) { node.executeCycleEnd(); })};
        break;
    }
    return SKAction::sequence(std::move(steps));
}

} // namespace trovalinth
