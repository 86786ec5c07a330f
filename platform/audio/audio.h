#pragma once
// Sound playing behind one small interface.
//
// Sounds are files under the resource root (the folder a game's resources are read from), named with
// their extension ("hit.wav"). A backend plays them: Qt Multimedia where an audio output device
// exists, a silent one otherwise, and a recording one in tests. Names holding a path separator or
// ".." are refused and nothing is played.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio {

// One sound started by a backend: a play-once sound ends by itself, a looping one when stopped.
class SoundPlayback {
public:
    virtual ~SoundPlayback() = default;
    // False once the sound ended or was stopped (a missing or unreadable file ends at once).
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
    // 0 is silent, 1 the file's own level.
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a sound. `fileName` is the plain name asked for, `path` its file under the resource root
    // (which may not exist). Never returns null.
    virtual std::shared_ptr<SoundPlayback> play(const std::string& fileName, const std::string& path,
                                                bool looping, float volume) = 0;
};

// A backend that plays nothing: play-once sounds end at once, loops run until stopped.
std::shared_ptr<AudioBackend> makeSilentAudioBackend();
// A backend on Qt Multimedia (needs a Qt application object and an audio output device).
std::shared_ptr<AudioBackend> makeQtAudioBackend();
// True when Qt reports at least one audio output device.
bool hasAudioOutputDevice();

// The backend every sound goes through. The default is chosen on first use: Qt Multimedia when an
// audio output device exists, the silent backend otherwise.
std::shared_ptr<AudioBackend> audioBackend();
// Installs a backend (null restores the default choice) and returns the previous one.
std::shared_ptr<AudioBackend> setAudioBackend(std::shared_ptr<AudioBackend> backend);

// The folder sound files are looked up in: the scene's resource root (SKResources::root()).
std::string soundResourceRoot();

// "name" + "." + "extension"; the name alone when the extension is empty.
std::string soundFileName(std::string_view name, std::string_view extension);
// The file of a sound under the resource root, whether it exists or not; nothing for a refused name.
std::optional<std::string> soundFilePath(std::string_view fileName);
// The file "name.extension" (the name alone without an extension) in the folder sound files are
// looked up in, when a file (not a folder) of that name is there; nothing when there is none, or when the
// name is no plain file name (empty, ".", holding "..", a slash or a backslash). With no resource root set,
// the name is looked up in the current folder.
std::optional<std::string> soundResource(std::string_view name, std::string_view extension);

// Plays a sound file once at full volume. Nothing (null) for a refused name.
std::shared_ptr<SoundPlayback> playSoundFileNamed(std::string_view fileName);
// Starts a sound file looping at a volume. Nothing (null) for a refused name.
std::shared_ptr<SoundPlayback> loopSoundFileNamed(std::string_view fileName, float volume = 1.0f);

// A backend for tests that plays nothing and lists what was asked of it.
class RecordingAudioBackend : public AudioBackend {
public:
    class Playback : public SoundPlayback {
    public:
        Playback(std::string fileName, std::string path, bool looping, float volume)
            : fileName_(std::move(fileName)), path_(std::move(path)), looping_(looping), volume_(volume) {}
        bool isPlaying() const override { return playing_; }
        void stop() override {
            playing_ = false;
            stopped_ = true;
        }
        float volume() const override { return volume_; }
        void setVolume(float volume) override {
            volume_ = volume;
            volumeChanges_.push_back(volume);
        }
        // Ends a play-once sound as if the file had played to its end.
        void finish() { playing_ = false; }

        const std::string& fileName() const { return fileName_; }
        const std::string& path() const { return path_; }
        bool looping() const { return looping_; }
        bool wasStopped() const { return stopped_; }
        // Every volume set after the start, in order.
        const std::vector<float>& volumeChanges() const { return volumeChanges_; }

    private:
        std::string fileName_;
        std::string path_;
        bool looping_;
        float volume_;
        bool playing_ = true;
        bool stopped_ = false;
        std::vector<float> volumeChanges_;
    };

    std::shared_ptr<SoundPlayback> play(const std::string& fileName, const std::string& path, bool looping,
                                        float volume) override;

    // Everything asked to play, in order.
    const std::vector<std::shared_ptr<Playback>>& playbacks() const { return playbacks_; }
    // The file names asked to play, in order.
    std::vector<std::string> fileNames() const;
    // Makes play-once sounds end as soon as they start (looping ones keep playing).
    void setFinishesAtOnce(bool atOnce) { finishesAtOnce_ = atOnce; }
    void clear() { playbacks_.clear(); }

private:
    std::vector<std::shared_ptr<Playback>> playbacks_;
    bool finishesAtOnce_ = false;
};

// Installs a backend for the lifetime of the guard and puts the previous one back afterwards.
class ScopedAudioBackend {
public:
    explicit ScopedAudioBackend(std::shared_ptr<AudioBackend> backend)
        : previous_(setAudioBackend(std::move(backend))) {}
    ~ScopedAudioBackend() { setAudioBackend(previous_); }
    ScopedAudioBackend(const ScopedAudioBackend&) = delete;
    ScopedAudioBackend& operator=(const ScopedAudioBackend&) = delete;

private:
    std::shared_ptr<AudioBackend> previous_;
};

} // namespace platform::audio
