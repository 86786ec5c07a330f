#pragma once
// A node that plays a sound file in a loop while it is in a presented scene (not placed in space:
// the sound is heard the same wherever the node is), with a volume that actions can change.

#include "platform/scene/node.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

namespace audio {
class SoundPlayback;
}

class SKAudioNode : public SKNode {
public:
    // SKAudioNode(fileNamed:): a sound file under the resource root, with its extension.
    explicit SKAudioNode(std::string fileNamed);
    static std::shared_ptr<SKAudioNode> make(std::string fileNamed) {
        return std::make_shared<SKAudioNode>(std::move(fileNamed));
    }
    ~SKAudioNode() override;

    // Starts playing (looped) as soon as the node is in a presented scene.
    bool autoplayLooped = true;
    // Kept for callers; the sound is never placed in space.
    bool isPositional = true;

    const std::string& fileName() const { return fileName_; }
    // 0 is silent, 1 the file's own level.
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool isPlaying() const;
    // Plays (while in a presented scene) or stops, whatever autoplayLooped says.
    void play();
    void stop();

    // Starts the audio nodes that are in a presented scene and stops those that are not (the physics
    // world's step calls it every frame).
    static void syncAll();

private:
    void sync();
    std::string fileName_;
    float volume_ = 1.0f;
    std::optional<bool> requested_;
    std::shared_ptr<audio::SoundPlayback> playback_;
};

// Same as SKAudioNode::syncAll().
inline void syncAudioNodes() {
    SKAudioNode::syncAll();
}

} // namespace platform
