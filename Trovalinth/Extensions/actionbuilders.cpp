/*
 * Builds SKAction values for level objects, and nothing happens until a node runs one. The
 * explosion action's closure does its work at each run: it parses the collision masks, fetches the
 * atlas textures from the scene and adds a physics sprite beside the exploding node, then gives
 * both nodes their own sequences. The atlas frame builder only fetches textures and passes them to
 * the texture frame builder, which filters, optionally flips, animates and optionally repeats
 * them.
 */
#include "Trovalinth/Extensions/actionbuilders.h"

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "Trovalinth/Extensions/caselists.h"
#include "platform/scene/label.h"
#include "platform/scene/shape.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <cmath>
#include <numbers>

namespace trovalinth {

using platform::SKAction;

std::shared_ptr<SKAction> animateExplosion(const std::string& atlasName, CGSize size, CGPoint position,
                                           const CollisionDetection& collision, CGFloat animationDuration,
                                           CGFloat zPosition, bool fadeExplodedObject, bool repeatable,
                                           const std::shared_ptr<platform::SKNode>& node,
                                           const std::shared_ptr<AppSharedSceneBase>& skScene) {
    // Weak captures, because a strong copy inside the closure would keep the node and the scene
    // alive for as long as the action itself is held.
    std::weak_ptr<platform::SKNode> weakNode = node;
    std::weak_ptr<AppSharedSceneBase> weakScene = skScene;
    return SKAction::run([=] {
        auto exploding = weakNode.lock();
        auto scene = weakScene.lock();
        if (!exploding || !scene) return;
        // The masks are parsed again at every run; an absent text becomes the empty list, which
        // gives mask 0.
        const uint32_t category = collisionBitwiseOr(collision.category.value_or(""));
        const uint32_t contact = collisionBitwiseOr(collision.contact.value_or(""));
        const uint32_t collisionMask = collisionBitwiseOr(collision.collision.value_or(""));
        auto textures = scene->retrieveTextureList(atlasName);
        // With no textures for the atlas, the sprite starts from a texture looked up by the atlas
        // name itself, and the animation below has no frames to show.
        std::shared_ptr<platform::SKTexture> first =
            textures.empty() ? platform::SKTexture::named(atlasName) : textures.front();
        auto explosion = SKSpriteNode2dBase::withTexture(first, atlasName + "_end", position, size,
                                                         {0.5, 0.5}, zPosition, scene, 1, {0, 0});
        explosion->size = size;
        explosion->addPhysics(size, CGPoint{0, 0}, category, collisionMask, contact, false, true, false,
                              false, false);
        // A node without a parent gets no explosion in the scene, yet the sprite is still built
        // and told to run its sequence.
        if (auto* parent = exploding->parent()) parent->addChild(explosion);
        // The whole duration is shared evenly among the frames, e.g. 1.2 s over 6 textures is 0.2
        // s a frame; an empty list takes 0 instead of dividing by zero.
        const CGFloat timePerFrame =
            textures.empty() ? 0 : animationDuration / static_cast<CGFloat>(textures.size());

        // With neither flag the sequence is empty; repeatable alone only waits. Both flags fade
        // out, wait for the explosion's length and fade back in, while fading without repeatable
        // leaves the node faded.
        std::vector<std::shared_ptr<SKAction>> own;
        if (fadeExplodedObject) own.push_back(SKAction::fadeOut(0.01));
        if (repeatable) {
            own.push_back(SKAction::wait(animationDuration));
            if (fadeExplodedObject) own.push_back(SKAction::fadeIn(0.01));
        }
        exploding->run(SKAction::sequence(std::move(own)));
        explosion->run(SKAction::sequence(
            {SKAction::animate(textures, timePerFrame, false, false), SKAction::removeFromParent()}));
    });
}

std::shared_ptr<SKAction>
animateTextureFrames(const std::vector<std::shared_ptr<platform::SKTexture>>& textures,
                     std::optional<FrameIndexRange> frames, animationFrequency frequency, bool flipped,
                     CGFloat timePerFrame, CGFloat delay) {
    // Keeps the half-open range by position in the list, e.g. {2, 5} over 8 textures keeps indices
    // 2, 3 and 4; without a range every texture stays.
    std::vector<std::shared_ptr<platform::SKTexture>> kept;
    for (size_t i = 0; i < textures.size(); ++i) {
        const auto index = static_cast<int64_t>(i);
        if (!frames || (frames->lowerBound <= index && index < frames->upperBound))
            kept.push_back(textures[i]);
    }
    std::vector<std::shared_ptr<SKAction>> steps;
    if (flipped) steps.push_back(SKAction::scaleX(-1.0, 0));
    steps.push_back(SKAction::animate(std::move(kept), timePerFrame, false, false));
    if (delay > 0) steps.push_back(SKAction::wait(delay));
    auto sequence = SKAction::sequence(std::move(steps));
    if (frequency == animationFrequency::foreverAutomatically) return SKAction::repeatForever(sequence);
    return sequence;
}

std::shared_ptr<SKAction> animateAtlasFrames(const std::string& atlasName, AppSharedSceneBase& skScene,
                                             std::optional<FrameIndexRange> frames,
                                             animationFrequency frequency, bool flipped, CGFloat timePerFrame,
                                             CGFloat delay) {
    return animateTextureFrames(skScene.retrieveTextureList(atlasName), frames, frequency, flipped,
                                timePerFrame, delay);
}

std::shared_ptr<SKAction> animateBlink(int64_t count, bool colorize, platform::SKColor color,
                                       platform::SKColor alternateColor, CGFloat duration, CGFloat alpha) {
    // No cycles to play: an empty action that takes no time (and no division by a zero count).
    if (count < 1) return SKAction::sequence({});
    // Each cycle has two fades of half its share, e.g. 2 s over 4 cycles gives 0.25 s per fade;
    // the 0.01 s recolour step adds to this when colourising.
    const CGFloat half = duration / static_cast<CGFloat>(count) * 0.5;
    auto fadeDown = SKAction::fadeAlpha(0.1, half);
    auto fadeUp = SKAction::fadeAlpha(alpha, half);
    if (!colorize) return SKAction::repeat(SKAction::sequence({fadeDown, fadeUp}), count);

    // The flag lives on the heap and is shared by the recolour and flip closures, so the colour
    // alternates from one repeated cycle to the next.
    auto toggle = std::make_shared<bool>(false);
    auto recolour =
        SKAction::customAction(0.01, [toggle, color, alternateColor](platform::SKNode& node, CGFloat) {
            const platform::SKColor chosen = *toggle ? alternateColor : color;
            if (dynamic_cast<platform::SKSpriteNode*>(&node)) {
                node.run(SKAction::colorize(chosen, 1.0, 0.01));
            } else if (auto* shape = dynamic_cast<platform::SKShapeNode*>(&node)) {
                shape->fillColor = chosen;
            } else if (auto* label = dynamic_cast<platform::SKLabelNode*>(&node)) {
                label->fontColor = chosen;
            }
        });
    auto flip = SKAction::run([toggle] { *toggle = !*toggle; });
    return SKAction::repeat(SKAction::sequence({fadeDown, recolour, fadeUp, flip}), count);
}

std::shared_ptr<SKAction> animatePendulum(CGFloat angle, CGFloat duration) {
    // Degrees to radians, e.g. 30 becomes π/6; the first half turn of π/12 lets the endless back
    // (−π/6) and swing (+π/6) move the node between +15° and −15° of its start.
    const CGFloat a = angle * std::numbers::pi / 180.0;
    auto first = SKAction::rotate(a / 2, duration / 2);
    auto swing = SKAction::rotate(a, duration);
    auto back = swing->reversed();
    first->timingMode = swing->timingMode = back->timingMode = platform::SKActionTimingMode::linear;
    return SKAction::sequence({first, SKAction::repeatForever(SKAction::sequence({back, swing}))});
}

std::shared_ptr<SKAction> animateEasedSwing(CGFloat angle, CGFloat duration) {
    const CGFloat b = angle * std::numbers::pi / 180.0 * 0.5;
    const CGFloat t = duration * 0.5;
    // The first step targets an absolute angle whatever the node's current rotation, while back
    // and forth are relative; e.g. 60 gives b = π/6, each step taking half the duration.
    auto first = SKAction::rotateToAngle(b, t);
    auto back = SKAction::rotate(-b, t);
    auto forth = SKAction::rotate(b, t);
    for (const auto& action : {first, back, forth})
        action->timingMode = platform::SKActionTimingMode::easeInEaseOut;
    return SKAction::sequence({first, SKAction::repeatForever(SKAction::sequence({back, forth}))});
}

} // namespace trovalinth
