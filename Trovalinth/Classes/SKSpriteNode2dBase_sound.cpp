// The obstacle node's sounds, hit counting and health bar.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/valuelimits.h"

#include "platform/audio/audio.h"
#include "platform/audio/audionode.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <array>
#include <string>

namespace trovalinth {

namespace {

// The most segments a health bar has (four hits or more).
constexpr int64_t kMostHealthSegments = 4;

// Plays the obstacle node's sounds and keeps its hit count and health bar in step.
// addConstantAudio attaches looping, non-positional audio nodes, and soundEffectRun queues one
// play action per sound; both do nothing without a scene or while sound effects are off.
// displayHealthBox builds a "healthBox" frame of green segments named "health1" upwards, laid out
// by healthBarLayout. allowedTimesHitExceeded counts hits down and retextures those segments by
// name through setSegmentTexture, so the two must agree on the names.
struct HealthBarLayout {
    CGFloat width;
    std::vector<CGFloat> segmentX;
};

// Only counts of exactly 4 and 3 have their own layouts; every other count gets the 25-wide
// two-segment layout. The x offsets are from the frame's centre.
HealthBarLayout healthBarLayout(int64_t allowedTimesToHit) {
    if (allowedTimesToHit == 4) return {50, {-15, -5, 5, 15}};
    if (allowedTimesToHit == 3) return {38, {-10, 0, 10}};
    return {25, {-5, 5}};
}

// A missing box, or a child that is not a sprite, is skipped, so retexturing a segment the bar
// lacks does nothing.
void setSegmentTexture(const std::shared_ptr<platform::SKNode>& healthBox, int64_t segment,
                       const std::string& imageName) {
    if (!healthBox) return;
    auto node = std::dynamic_pointer_cast<platform::SKSpriteNode>(
        healthBox->childNode("health" + std::to_string(segment)));
    if (node) node->texture = platform::SKTexture::named(imageName);
}

} // namespace

void SKSpriteNode2dBase::addConstantAudio(const std::optional<std::vector<GameSound>>& effect) {
    if (!gameScene || !gameScene->soundFxEnabled || !effect || effect->empty()) return;
    for (const auto& sound : *effect) {
        // A sound without a resource is skipped; the others are still added.
        if (!platform::audio::soundResource(sound.filename, sound.fileExtension)) continue;
        auto audio =
            platform::SKAudioNode::make(platform::audio::soundFileName(sound.filename, sound.fileExtension));
        audio->isPositional = false;
        audio->autoplayLooped = true;
        // Named so that the per-frame volume update ("audio_constant_*") reaches it.
        audio->name = "audio_constant_" + sound.filename;
        // The volume is applied only when limitedVolume accepts it.
        if (sound.volume)
            if (auto volume = limitedVolume("volume", *sound.volume, gameScene->logDebugMessages))
                audio->setVolume(*volume);
        addChild(audio);
    }
}

void SKSpriteNode2dBase::soundEffectRun(const std::optional<std::vector<GameSound>>& effect) {
    if (!gameScene || !gameScene->soundFxEnabled || !effect || effect->empty()) return;
    for (const auto& sound : *effect) {
        const bool wait = sound.waitForCompletion.value_or(true);
        // Runs without a key, so several sounds play side by side.
        run(platform::SKAction::playSoundFileNamed(sound.filename + "." + sound.fileExtension, wait));
    }
}

// Steps the volume by the stored distance in screen widths: 1 within one width, 0.67 within two,
// 0.33 within three, and 0 beyond or when negative. A distance on a boundary gets the louder step.
// Without a scene w is 0, so only a distance of 0 gives 1.
float SKSpriteNode2dBase::getAudioVolume() {
    const double w = gameScene ? gameScene->frame().width() : 0;
    const double d = distance;
    if (0 <= d && d <= w) return 1.0f;
    if (w <= d && d <= 2 * w) return 0.67f;
    if (2 * w <= d && d <= 3 * w) return 0.33f;
    return 0.0f;
}

// Returns true when this hit used up the last one, and resets the count for the next round. Trace
// with 3 allowed: 3→2 empties segment 3; 2→1 also empties segment 2 and turns segment 1 red; 1→0
// returns true.
bool SKSpriteNode2dBase::allowedTimesHitExceeded() {
    // A count already at the lowest number stays there rather than wrapping round to the highest.
    hitsRemaining = saturatingSubtract(hitsRemaining, 1);
    const int64_t h = hitsRemaining;
    if (h <= 0) hitsRemaining = allowedTimesToHit;
    auto healthBox = childNode("healthBox");
    // The bar has segments 1 to kMostHealthSegments at most: the loops stop there, so a node that takes
    // millions of hits (or a count that was never started) costs no more than a small one.
    const int64_t lastSegment = std::min(allowedTimesToHit, kMostHealthSegments);
    if (h > 0) {
        for (int64_t k = lastSegment; k >= hitsRemaining + 1; --k)
            setSegmentTexture(healthBox, k, "object_HealthEmpty");
        if (hitsRemaining == 1) setSegmentTexture(healthBox, 1, "object_HealthRed");
    } else {
        // hitsRemaining has just been reset, so the loop is bounded by lastSegment instead.
        for (int64_t k = 1; k < lastSegment; ++k)
            setSegmentTexture(healthBox, k, "object_HealthEmpty");
    }
    return h < 1;
}

// The frame is 25 tall and sits half the node's height above offsetHealthBar, one z above the
// node, with segments two above. For example, 3 hits give a 38-wide frame with segments at x -10,
// 0 and 10.
void SKSpriteNode2dBase::displayHealthBox() {
    const auto layout = healthBarLayout(allowedTimesToHit);
    auto frame = platform::SKSpriteNode::withImageNamed("object_HealthBar");
    frame->name = "healthBox";
    frame->size = CGSize{layout.width, 25};
    frame->anchorPoint = CGPoint{0.5, 0.5};
    frame->position = CGPoint{offsetHealthBar.x, offsetHealthBar.y + size.height * 0.5};
    frame->zPosition = zPosition + 1;
    size_t segments = 2;
    if (allowedTimesToHit >= 3) segments = 3;
    if (allowedTimesToHit >= 4) segments = 4;
    for (size_t k = 0; k < segments && k < layout.segmentX.size(); ++k) {
        auto segment = platform::SKSpriteNode::withImageNamed("object_HealthGreen");
        segment->name = "health" + std::to_string(k + 1);
        segment->size = CGSize{8, 18};
        segment->anchorPoint = CGPoint{0.5, 0.5};
        segment->position = CGPoint{layout.segmentX[k], 0};
        segment->zPosition = zPosition + 2;
        frame->addChild(segment);
    }
    addChild(frame);
}

} // namespace trovalinth
