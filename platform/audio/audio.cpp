/*
 * Holds one process-wide sound backend in a function-local static, made on first use and
 * replaceable through setAudioBackend. A sound name goes through soundFileName and then
 * soundFilePath, which refuses names that are not plain and puts the rest under the resource root,
 * before the current backend's play receives both the plain name and the path. The play and loop
 * helpers return null only for a refused name. The recording backend keeps every playback it
 * makes, in order, for tests to inspect.
 */
#include "platform/audio/audio.h"

#include "platform/foundation/files.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <utility>

namespace platform::audio {

namespace {

class SilentPlayback : public SoundPlayback {
public:
    // A looping silent sound counts as playing until stop(); a play-once one is never playing, so
    // it reads as ended at once.
    SilentPlayback(bool looping, float volume) : playing_(looping), volume_(volume) {}
    bool isPlaying() const override { return playing_; }
    void stop() override { playing_ = false; }
    float volume() const override { return volume_; }
    void setVolume(float volume) override { volume_ = volume; }

private:
    bool playing_;
    float volume_;
};

class SilentAudioBackend : public AudioBackend {
public:
    std::shared_ptr<SoundPlayback> play(const std::string&, const std::string&, bool looping,
                                        float volume) override {
        return std::make_shared<SilentPlayback>(looping, volume);
    }
};

struct AudioState {
    std::shared_ptr<AudioBackend> backend;
};

// A function-local static is created on its first call, whatever order the other statics are
// initialized in.
AudioState& state() {
    static AudioState s;
    return s;
}

// Null comes only from a refused name; a name that is accepted but whose file is missing still
// reaches the backend and gets a playback.
std::shared_ptr<SoundPlayback> start(std::string_view fileName, bool looping, float volume) {
    const auto path = soundFilePath(fileName);
    if (!path) return nullptr;
    return audioBackend()->play(std::string(fileName), *path, looping, volume);
}

} // namespace

std::shared_ptr<AudioBackend> makeSilentAudioBackend() {
    return std::make_shared<SilentAudioBackend>();
}

std::shared_ptr<AudioBackend> audioBackend() {
    auto& s = state();
    // The choice is made once and kept: called before a Qt application object exists,
    // hasAudioOutputDevice is false, so the silent backend stays until setAudioBackend(nullptr)
    // clears it.
    if (!s.backend) s.backend = hasAudioOutputDevice() ? makeQtAudioBackend() : makeSilentAudioBackend();
    return s.backend;
}

std::shared_ptr<AudioBackend> setAudioBackend(std::shared_ptr<AudioBackend> backend) {
    // The returned backend is null if none had been chosen yet, so putting it back restores the
    // first-use choice.
    return std::exchange(state().backend, std::move(backend));
}

std::string soundResourceRoot() {
    return SKResources::root();
}

std::string soundFileName(std::string_view name, std::string_view extension) {
    std::string fileName(name);
    // ("hit", "wav") gives "hit.wav"; ("hit", "") gives "hit", with no trailing dot.
    if (!extension.empty()) {
        fileName += '.';
        fileName += extension;
    }
    return fileName;
}

std::optional<std::string> soundFilePath(std::string_view fileName) {
    if (!files::isPlainName(fileName)) return std::nullopt;
    const std::string root = soundResourceRoot();
    // With no root, the bare name stays relative to the current folder.
    if (root.empty()) return std::string(fileName);
    return files::join(root, std::string(fileName));
}

std::optional<std::string> soundResource(std::string_view name, std::string_view extension) {
    auto path = soundFilePath(soundFileName(name, extension));
    // Only an existing file that is not a folder counts as a resource.
    if (!path || !files::exists(*path) || files::isDirectory(*path)) return std::nullopt;
    return path;
}

std::shared_ptr<SoundPlayback> playSoundFileNamed(std::string_view fileName) {
    return start(fileName, false, 1.0f);
}

std::shared_ptr<SoundPlayback> loopSoundFileNamed(std::string_view fileName, float volume) {
    return start(fileName, true, volume);
}

std::shared_ptr<SoundPlayback> RecordingAudioBackend::play(const std::string& fileName,
                                                           const std::string& path, bool looping,
                                                           float volume) {
    auto playback = std::make_shared<Playback>(fileName, path, looping, volume);
    // setFinishesAtOnce affects only play-once sounds; a looping playback stays playing until it
    // is stopped.
    if (finishesAtOnce_ && !looping) playback->finish();
    playbacks_.push_back(playback);
    return playback;
}

std::vector<std::string> RecordingAudioBackend::fileNames() const {
    std::vector<std::string> names;
    names.reserve(playbacks_.size());
    for (const auto& p : playbacks_)
        names.push_back(p->fileName());
    return names;
}

} // namespace platform::audio
