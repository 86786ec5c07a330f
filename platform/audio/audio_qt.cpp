// The Qt Multimedia backend: one media player per sound.
#include "platform/audio/audio.h"

#include "platform/foundation/qtfiles.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace platform::audio {

namespace {

class QtPlayback : public SoundPlayback {
public:
    QtPlayback(const std::string& path, bool looping, float volume) : volume_(volume) {
        // A sound that is missing, or is a device, a pipe or a socket, ends at once: the player is handed
        // the file as it was opened (files::openForReading), so it never waits on a pipe.
        const QString name = QString::fromStdString(path);
        std::error_code error;
        file_ = files::fileForReading(name, error);
        if (!file_) return;
        output_ = std::make_unique<QAudioOutput>();
        output_->setVolume(volume);
        player_ = std::make_unique<QMediaPlayer>();
        player_->setAudioOutput(output_.get());
        player_->setLoops(looping ? QMediaPlayer::Infinite : 1);
        QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged,
                         [this](QMediaPlayer::MediaStatus s) {
                             if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia)
                                 playing_ = false;
                         });
        QObject::connect(player_.get(), &QMediaPlayer::errorOccurred,
                         [this](QMediaPlayer::Error, const QString&) { playing_ = false; });
        // The file's name tells the player its kind.
        player_->setSourceDevice(file_.get(), QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()));
        player_->play();
        playing_ = true;
    }
    ~QtPlayback() override {
        if (player_) {
            QObject::disconnect(player_.get(), nullptr, nullptr, nullptr);
            player_->stop();
        }
    }
    bool isPlaying() const override { return playing_; }
    void stop() override {
        playing_ = false;
        if (player_) player_->stop();
    }
    float volume() const override { return volume_; }
    void setVolume(float volume) override {
        volume_ = volume;
        if (output_) output_->setVolume(volume);
    }

private:
    // Declared first, so that it goes last: the player reads it while it lives.
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    bool playing_ = false;
    float volume_;
};

class QtAudioBackend : public AudioBackend {
public:
    std::shared_ptr<SoundPlayback> play(const std::string&, const std::string& path, bool looping,
                                        float volume) override {
        // Play-once sounds are kept alive here until they end, so a caller may let go of them.
        std::erase_if(oneShots_, [](const auto& p) { return !p->isPlaying(); });
        auto playback = std::make_shared<QtPlayback>(path, looping, volume);
        if (!looping && playback->isPlaying()) oneShots_.push_back(playback);
        return playback;
    }

private:
    std::vector<std::shared_ptr<QtPlayback>> oneShots_;
};

} // namespace

std::shared_ptr<AudioBackend> makeQtAudioBackend() {
    return std::make_shared<QtAudioBackend>();
}

bool hasAudioOutputDevice() {
    if (!QCoreApplication::instance()) return false;
    return !QMediaDevices::audioOutputs().isEmpty();
}

} // namespace platform::audio
