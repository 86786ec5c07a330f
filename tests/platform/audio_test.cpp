#include "platform/audio/audio.h"

#include "platform/foundation/files.h"
#include "platform/scene/texture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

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

namespace {

// A short WAV file: 16-bit mono PCM at 8 kHz, a tenth of a second of silence.
std::string silentWave() {
    const uint32_t samples = 800;
    std::string bytes;
    const auto add = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    bytes += "RIFF";
    add(36 + samples * 2, 4);
    bytes += "WAVEfmt ";
    add(16, 4);
    add(1, 2); // PCM
    add(1, 2); // one channel
    add(8000, 4);
    add(8000 * 2, 4);
    add(2, 2);
    add(16, 2);
    bytes += "data";
    add(samples * 2, 4);
    bytes.append(samples * 2, '\0');
    return bytes;
}

// The media framework's folder in the cache folder `cache`, where it keeps its registry of plugins.
QString mediaCache(const QString& cache) {
    return cache + QStringLiteral("/gstreamer-1.0");
}

// What the media framework keeps in the cache folder `cache`: the folder, and each file's name, size and
// time; nothing when there is no folder.
std::string mediaCacheFiles(const QString& cache) {
    const QString folder = mediaCache(cache);
    std::string listed = QFileInfo::exists(folder) ? "the folder\n" : "";
    QDirIterator files(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo info = files.fileInfo();
        listed += info.filePath().toStdString() + " " + std::to_string(info.size()) + " " +
                  std::to_string(info.lastModified().toMSecsSinceEpoch()) + "\n";
    }
    return listed;
}

} // namespace

// The media player plays a real sound file to its end (or gives up on it), whatever output the machine
// has; it needs the media framework's elements, without which it crashes as it is made. Run in a process
// of its own by the test below: the framework keeps what it allocates for the program's life, which
// the leak check would report.
TEST(Audio, QtBackendPlaysARealSoundInAProcessOfItsOwn) {
    const char* sound = std::getenv("TROVALINTH_SOUND_TO_PLAY");
    if (!sound) GTEST_SKIP() << "run by QtBackendPlaysARealSoundToItsEnd";
    auto backend = makeQtAudioBackend();
    auto once = backend->play("silence.wav", sound, false, 1);
    QElapsedTimer waited;
    waited.start();
    while (once->isPlaying() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(once->isPlaying()) << "the sound did not end";
}

// The player's process keeps what the media framework caches (its registry of plugins) in the cache
// folder this test process uses, the tests' own, and leaves the user's (~/.cache, where the registry goes
// when no cache folder is set) as it was.
TEST(Audio, QtBackendPlaysARealSoundToItsEnd) {
    const QString ownCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    ASSERT_FALSE(ownCache.isEmpty());
    ASSERT_EQ(QDir(ownCache).canonicalPath(), QDir(qEnvironmentVariable("XDG_CACHE_HOME")).canonicalPath())
        << "the tests' cache folder is not the one the process uses";
    const QString usersCache = QDir::homePath() + QStringLiteral("/.cache");
    ASSERT_NE(QDir(ownCache).canonicalPath(), QDir(usersCache).canonicalPath());
    const std::string usersFiles = mediaCacheFiles(usersCache);
    // Whatever an earlier test of this process left there goes, so that what is there after is the
    // player's.
    ASSERT_TRUE(QDir(mediaCache(ownCache)).removeRecursively());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("silence.wav")).toStdString();
    ASSERT_TRUE(platform::files::atomicWrite(path, silentWave()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TROVALINTH_SOUND_TO_PLAY"), QString::fromStdString(path));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("halt_on_error=1:detect_leaks=0"));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess player;
    player.setProcessEnvironment(environment);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=Audio.QtBackendPlaysARealSoundInAProcessOfItsOwn")});
    ASSERT_TRUE(player.waitForStarted());
    if (!player.waitForFinished(60000)) {
        player.kill();
        player.waitForFinished();
        FAIL() << "the player did not end\n" << player.readAll().toStdString();
    }
    const std::string printed = player.readAll().toStdString();
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << "the player crashed\n" << printed;
    EXPECT_EQ(player.exitCode(), 0) << printed;
    EXPECT_NE(printed.find("[       OK ] Audio.QtBackendPlaysARealSoundInAProcessOfItsOwn"),
              std::string::npos)
        << printed;
    const QStringList registries =
        QDir(mediaCache(ownCache)).entryList({QStringLiteral("registry.*.bin")}, QDir::Files | QDir::Hidden);
    EXPECT_FALSE(registries.isEmpty())
        << "the player kept no registry in the tests' cache folder " << ownCache.toStdString() << "\n"
        << mediaCacheFiles(ownCache);
    EXPECT_EQ(mediaCacheFiles(usersCache), usersFiles) << "the player wrote into the user's cache folder";
}

TEST(Audio, DefaultBackendIsChosenOnFirstUse) {
    auto previous = setAudioBackend(nullptr);
    EXPECT_NE(audioBackend(), nullptr);
    setAudioBackend(previous);
}
