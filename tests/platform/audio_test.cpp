#include "platform/audio/audio.h"

#include "platform/foundation/files.h"
#include "platform/scene/texture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::audio;

namespace {

struct RootGuard {
    std::string previous = platform::SKResources::root();
    ~RootGuard() { platform::SKResources::setRoot(previous); }
};

} // namespace

TEST(Audio, RecordingBackendListsWhatWasAskedToPlay) {
    auto recorder = std::make_shared<RecordingAudioBackend>();
    ScopedAudioBackend scoped(recorder);
    RootGuard root;
    platform::SKResources::setRoot("/sounds");

    auto once = playSoundFileNamed("hit.wav");
    auto loop = loopSoundFileNamed("wind.mp3", 0.5f);
    ASSERT_TRUE(once && loop);
    EXPECT_EQ(recorder->fileNames(), (std::vector<std::string>{"hit.wav", "wind.mp3"}));
    const auto& entries = recorder->playbacks();
    EXPECT_EQ(entries[0]->path(), "/sounds/hit.wav");
    EXPECT_FALSE(entries[0]->looping());
    EXPECT_TRUE(entries[1]->looping());
    EXPECT_FLOAT_EQ(entries[1]->volume(), 0.5f);

    EXPECT_TRUE(once->isPlaying());
    entries[0]->finish();
    EXPECT_FALSE(once->isPlaying());
    loop->setVolume(0.25f);
    loop->stop();
    EXPECT_TRUE(entries[1]->wasStopped());
    EXPECT_EQ(entries[1]->volumeChanges(), (std::vector<float>{0.25f}));

    recorder->setFinishesAtOnce(true);
    EXPECT_FALSE(playSoundFileNamed("a.wav")->isPlaying());
    EXPECT_TRUE(loopSoundFileNamed("b.wav")->isPlaying()) << "loops run until stopped";
}

TEST(Audio, NamesWithPathsAreRefused) {
    auto recorder = std::make_shared<RecordingAudioBackend>();
    ScopedAudioBackend scoped(recorder);
    for (const char* name : {"../secret.wav", "a/b.wav", "a\\b.wav", "..", "", "x..wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(playSoundFileNamed(name), nullptr);
        EXPECT_EQ(loopSoundFileNamed(name), nullptr);
        EXPECT_FALSE(soundFilePath(name));
    }
    EXPECT_FALSE(soundResource("..", "wav"));
    EXPECT_FALSE(soundResource("x", "/wav"));
    EXPECT_TRUE(recorder->playbacks().empty());
}

TEST(Audio, FileNamesAndResources) {
    EXPECT_EQ(soundFileName("hit", "wav"), "hit.wav");
    EXPECT_EQ(soundFileName("hit", ""), "hit");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RootGuard root;
    platform::SKResources::setRoot(dir.path().toStdString());
    ASSERT_TRUE(platform::files::atomicWrite(dir.filePath("hit.wav").toStdString(), "RIFF"));
    ASSERT_TRUE(platform::files::createDirectory(dir.filePath("folder.wav").toStdString()));
    EXPECT_EQ(soundResource("hit", "wav"), dir.filePath("hit.wav").toStdString());
    EXPECT_FALSE(soundResource("hit", "mp3"));
    EXPECT_FALSE(soundResource("folder", "wav"));
}

TEST(Audio, SilentBackendEndsPlayOnceSoundsAtOnce) {
    ScopedAudioBackend scoped(makeSilentAudioBackend());
    auto once = playSoundFileNamed("missing.wav");
    ASSERT_TRUE(once);
    EXPECT_FALSE(once->isPlaying());
    auto loop = loopSoundFileNamed("missing.wav", 0.3f);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FLOAT_EQ(loop->volume(), 0.3f);
    loop->stop();
    EXPECT_FALSE(loop->isPlaying());
}

TEST(Audio, QtBackendEndsAMissingFileAtOnce) {
    // Needs no device: a file that does not exist never reaches the media player.
    auto backend = makeQtAudioBackend();
    auto once = backend->play("none.wav", "/nonexistent/none.wav", false, 1);
    EXPECT_FALSE(once->isPlaying());
    auto loop = backend->play("none.wav", "/nonexistent/none.wav", true, 1);
    EXPECT_FALSE(loop->isPlaying());
    loop->setVolume(0.5f);
    EXPECT_FLOAT_EQ(loop->volume(), 0.5f);
}

TEST(Audio, DefaultBackendIsChosenOnFirstUse) {
    auto previous = setAudioBackend(nullptr);
    EXPECT_NE(audioBackend(), nullptr);
    setAudioBackend(previous);
}
