// Writes the editor's bundled content: the workspace templates and the sample workspace, images,
// sounds, lists and level, into a resources folder (normally Trovalinth_Stagewright/Resources):
//
//     stagewright_samplegen <resources folder>
//
// Run it through scripts/make_sample_content.sh after changing the pictures or the records, and commit
// what it writes. The output is the same on every run.

#include "art.h"
#include "content.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"
#include "platform/foundation/files.h"

#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>
#include <string>

namespace {

using namespace samplegen;

// Set by every failed write. main keeps writing after a failure, so one run reports each file it
// could not write, and exits with 1 at the end if this was set.
bool failed = false;

// Prints one line on stderr and records the failure. It never stops the run.
void fail(const std::string& what) {
    std::fprintf(stderr, "samplegen: %s\n", what.c_str());
    failed = true;
}

// Keeps everything before the last '/', so "Res/Templates/placeholder.png" gives "Res/Templates".
// Every path built in main contains a slash.
std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

// The containing folder is created first because the output tree may not exist yet. The ||
// short-circuits, so no write is tried when the folder cannot be made, and both cases report the
// same message.
void writeBytes(const std::string& path, std::string_view bytes) {
    if (!platform::files::createDirectory(folderOf(path)) || !platform::files::atomicWrite(path, bytes))
        fail("cannot write " + path);
}

// A folder failure returns straight away, before a writer is created, so each image reports at
// most one failure line.
void writeImage(const std::string& path, const QImage& image) {
    if (!platform::files::createDirectory(folderOf(path))) return fail("cannot create the folder of " + path);
    QImageWriter writer(QString::fromStdString(path), "png");
    writer.setQuality(0); // the strongest compression
    if (!writer.write(image)) fail("cannot write " + path + ": " + writer.errorString().toStdString());
}

void writeFrames(const std::string& atlasFolder, const std::string& frameName,
                 const std::vector<QImage>& frames) {
    for (size_t i = 0; i < frames.size(); ++i)
        writeImage(atlasFolder + "/" + frameName + "_" + std::to_string(i + 1) + ".png", frames[i]);
}

// Encodes with the engine's own XML record coder, so the loaders can read the file back. On an
// encode error the message carries the path and nothing is written.
template <class T> void writeRecord(const std::string& path, const T& record) {
    const auto bytes = trovalinth::encodeRecordXML(record);
    if (!bytes) return fail("cannot encode " + path + ": " + bytes.error());
    writeBytes(path, bytes->view());
}

// The same three fixed file names are used for the templates and for the sample's Assets folder.
void writeLists(const std::string& assets, const WorkspaceLists& lists) {
    writeRecord(assets + "/ObjectList.plist", lists.objects);
    writeRecord(assets + "/ObstacleList.plist", lists.obstacles);
    writeRecord(assets + "/CharacterList.plist", lists.characters);
}

// A RIFF WAVE file: PCM, mono, 16-bit little-endian.
std::string wave(const std::vector<int16_t>& samples) {
    // Each field is pushed byte by byte, low byte first, so the file is little-endian whatever the
    // host's byte order.
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes per mono 16-bit sample: one second of 22050 samples gives 44100 data bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    // The RIFF size counts what follows this field. That is 4 bytes of "WAVE", 24 of fmt chunk (8
    // header plus 16 body) and 8 of data header, which makes 36, plus the sample bytes.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    // The body length of a plain PCM fmt chunk.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(soundSampleRate);
    // Byte rate is the sample rate times 2 bytes per frame: 22050 × 2 = 44100.
    u32(soundSampleRate * 2);
    // Block align of 2 bytes per frame, then 16 bits per sample.
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (int16_t s : samples)
        u16(static_cast<uint16_t>(s));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Misuse exits with 2, kept apart from the 1 that means a write failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    // Created before any painting or image writing.
    QGuiApplication app(argc, argv);
    const std::string resources = argv[1];

    // The templates a new workspace is made from.
    const std::string templates = resources + "/Templates";
    // A new workspace gets only these lists and the placeholder image.
    writeLists(templates, templateLists());
    // Painted once and written twice: here and in the sample's Extras folder.
    const QImage placeholder = paintPlaceholder();
    writeImage(templates + "/placeholder.png", placeholder);

    // The sample workspace, in a workspace's own layout.
    const std::string sample = resources + "/SampleWorkspace";
    const std::string assets = sample + "/Assets";
    const std::string images = assets + "/Images";
    writeLists(assets, sampleLists());
    writeRecord(sample + "/Levels/Meadow.plist", sampleLevel());
    // Each sound is stored as a WAV file under the name its record uses.
    for (const Sound& sound : sampleSounds())
        writeBytes(assets + "/Sounds/" + sound.fileName, wave(sound.samples));

    writeImage(images + "/Extras/placeholder.png", placeholder);

    writeImage(images + "/Backgrounds/sky.png", paintSky());
    writeImage(images + "/Backgrounds/hills.png", paintHills());
    writeImage(images + "/Backgrounds/clouds.png", paintClouds());

    writeImage(images + "/Ground/ground_grass.png", paintGroundGrass());
    writeImage(images + "/Ground/ground_dirt.png", paintGroundDirt());

    // Obstacles: the still image the editor shows, and the atlas of frames the engine animates.
    const std::string obstacles = images + "/Obstacles";
    writeImage(obstacles + "/crate.png", paintCrate());
    // The first frame doubles as the still image the editor shows, and all frames go into the
    // atlas.
    const std::vector<QImage> mushroom = paintMushroomFrames();
    writeImage(obstacles + "/mushroom.png", mushroom.front());
    writeFrames(obstacles + "/mushroom.atlas", "mushroom", mushroom);
    writeImage(obstacles + "/saw.png", paintSawBlade());
    writeImage(obstacles + "/platform.png", paintFloatingPlatform());

    // Characters: the still image, and one atlas per action, named image + "_" + action.
    const std::string characters = images + "/Characters";
    // The Idle atlas supplies the still image, as the mushroom's first frame does.
    const std::vector<QImage> slimeIdle = paintSlimeIdle();
    writeImage(characters + "/slime.png", slimeIdle.front());
    writeFrames(characters + "/slime_Idle.atlas", "slime_Idle", slimeIdle);
    writeFrames(characters + "/slime_Move.atlas", "slime_Move", paintSlimeMove());
    writeFrames(characters + "/slime_Die.atlas", "slime_Die", paintSlimeDie());
    const std::vector<QImage> beeFly = paintBeeFly();
    writeImage(characters + "/bee.png", beeFly.front());
    writeFrames(characters + "/bee_Fly.atlas", "bee_Fly", beeFly);
    writeFrames(characters + "/bee_Die.atlas", "bee_Die", paintBeeDie());

    writeImage(images + "/Checkpoints/checkpoint_flag.png", paintCheckpointFlag());
    // Painted once, then written both as the coin and as the level-end coin.
    const QImage coin = paintCoin();
    writeImage(images + "/Coins/coin.png", coin);
    writeImage(images + "/Shields/shield.png", paintShield());
    writeImage(images + "/Artifacts/gem_ruby.png", paintGem(Gem::ruby));
    writeImage(images + "/Artifacts/gem_sapphire.png", paintGem(Gem::sapphire));
    writeImage(images + "/Artifacts/gem_emerald.png", paintGem(Gem::emerald));

    writeImage(images + "/LevelEnd/levelEnd_window.png", paintLevelEndWindow());
    writeImage(images + "/LevelEnd/levelEnd_replay.png", paintReplayButton());
    writeImage(images + "/LevelEnd/levelEnd_coin.png", coin);

    // Nonzero if any write failed, even though every other file was still written.
    return failed ? 1 : 0;
}
