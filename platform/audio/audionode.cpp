/*
 * Keeps a list of every live audio node, so that syncAll can start each node's looped sound when
 * the node should play and is in a presented scene, and stop it otherwise. The sound actions are
 * defined here too: one starts a play-once sound when the action starts and can hold until it
 * ends; two move an audio node's volume over a duration.
 */
#include "platform/audio/audionode.h"

#include "platform/audio/audio.h"
#include "platform/scene/actions.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Holds raw pointers that are not owned; each entry stays valid because the destructor removes it.
std::vector<SKAudioNode*>& liveAudioNodes() {
    static std::vector<SKAudioNode*> nodes;
    return nodes;
}

} // namespace

SKAudioNode::SKAudioNode(std::string fileNamed) : fileName_(std::move(fileNamed)) {
    liveAudioNodes().push_back(this);
}

SKAudioNode::~SKAudioNode() {
    auto& nodes = liveAudioNodes();
    nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
    if (playback_) playback_->stop();
}

void SKAudioNode::setVolume(float volume) {
    // Values are clamped, so 1.4 becomes 1.0; a sound that is already playing takes the new level
    // at once.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (playback_) playback_->setVolume(volume_);
}

bool SKAudioNode::isPlaying() const {
    return playback_ && playback_->isPlaying();
}

void SKAudioNode::play() {
    requested_ = true;
    sync();
}

void SKAudioNode::stop() {
    requested_ = false;
    sync();
}

void SKAudioNode::sync() {
    const SKScene* s = scene();
    // requested_ stays empty until play() or stop() is called, and after that it overrides
    // autoplayLooped.
    const bool wanted = requested_.value_or(autoplayLooped);
    const bool shouldPlay = wanted && s && s->isPresented();
    // A new sound starts only when none is held, so syncing every frame never restarts a loop that
    // is already running.
    if (shouldPlay && !playback_) {
        playback_ = audio::loopSoundFileNamed(fileName_, volume_);
    } else if (!shouldPlay && playback_) {
        playback_->stop();
        playback_.reset();
    }
}

void SKAudioNode::syncAll() {
    // By index, without a copy (this runs every frame): syncing starts or stops sounds and makes or
    // destroys no audio node, and the bound is checked again each time round all the same.
    auto& nodes = liveAudioNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->sync();
}

// --- sound actions

namespace {

class PlaySoundAction : public SKAction {
public:
    std::string fileName;
    bool waitForCompletion = false;

    struct State : ActionState {
        std::shared_ptr<audio::SoundPlayback> playback;
        bool wait = false;
        double advance(SKNode&, double dt) override {
            // A null playback (a refused name) or a false wait hands back all of dt, so the action
            // does not hold.
            if (wait && playback && playback->isPlaying()) return -1;
            return dt;
        }
    };

    std::unique_ptr<ActionState> makeState(SKNode&) const override {
        auto state = std::make_unique<State>();
        // The sound starts when the action begins on a node, not when the action is built.
        state->playback = audio::playSoundFileNamed(fileName);
        state->wait = waitForCompletion;
        return state;
    }
};

} // namespace

std::shared_ptr<SKAction> SKAction::playSoundFileNamed(const std::string& fileName, bool waitForCompletion) {
    auto action = std::make_shared<PlaySoundAction>();
    action->fileName = fileName;
    action->waitForCompletion = waitForCompletion;
    return action;
}

std::shared_ptr<SKAction> SKAction::changeVolume(float to, CGFloat duration) {
    // The start volume is read when the action begins; a node that is not an audio node gets an
    // empty update. From 0.2 to 1.0, fraction 0.5 gives 0.6.
    return SKAction::make(duration, [to](SKNode& node) -> SKAction::TimedUpdate {
        auto* audioNode = dynamic_cast<SKAudioNode*>(&node);
        if (!audioNode) return {};
        const float from = audioNode->volume();
        return [from, to](SKNode& n, double fraction) {
            if (auto* a = dynamic_cast<SKAudioNode*>(&n))
                a->setVolume(static_cast<float>(from + (to - from) * fraction));
        };
    });
}

std::shared_ptr<SKAction> SKAction::changeVolumeBy(float by, CGFloat duration) {
    return SKAction::make(duration, [by](SKNode& node) -> SKAction::TimedUpdate {
        auto* audioNode = dynamic_cast<SKAudioNode*>(&node);
        if (!audioNode) return {};
        const float from = audioNode->volume();
        // From 0.8, a change by 0.5 would reach 1.3 at the end, but setVolume clamps it to 1.0.
        return [from, by](SKNode& n, double fraction) {
            if (auto* a = dynamic_cast<SKAudioNode*>(&n))
                a->setVolume(static_cast<float>(from + by * fraction));
        };
    });
}

} // namespace platform
