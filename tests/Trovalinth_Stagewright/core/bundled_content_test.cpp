// The bundled templates and sample workspace: found by name, decoded by the engine's loaders, every
// picture and sound they name present at the size their records expect, and copied out without ever
// replacing what is already there.

#include "Trovalinth_Stagewright/Model/BundledContent.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth/Structs/records.h"
#include "platform/foundation/files.h"
#include "platform/plist/fields.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace stagewright;
using namespace trovalinth;
using platform::CGSize;

namespace {

// Returns an empty string when the file cannot be opened, so a missing file and an empty file look
// the same; the tests treat emptiness as absent or unreadable. It reads Qt resource paths starting
// with ":/" as well as real files.
std::string readBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// Only the owner write bit counts; group and other bits are ignored. fs::status follows symbolic
// links, so this reports on the link's target.
bool ownerCanWrite(const fs::path& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Every file of the embedded sample workspace, relative to its root.
std::vector<std::string> sampleFiles() {
    // The folder name is built from an explicit pointer and length rather than from a terminated C
    // string. Each entry path is cut after the root and its separator, so an entry R/Assets/x.png
    // under root R becomes Assets/x.png.
    const QString root = QString::fromUtf8(sampleWorkspaceResourceFolder.data(),
                                           static_cast<qsizetype>(sampleWorkspaceResourceFolder.size()));
    std::vector<std::string> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next().mid(root.size() + 1).toStdString());
    return files;
}

// Absent text and text that does not parse both map to none. An unknown kind therefore shows up as
// none and makes the set comparisons against objectListKinds fail.
sceneObjectType kindOf(const std::optional<std::string>& text) {
    return text ? from<sceneObjectType>(*text).value_or(sceneObjectType::none) : sceneObjectType::none;
}

// The kinds the object list serves (the others come from the obstacle and character lists).
const std::set<sceneObjectType> objectListKinds = {sceneObjectType::background, sceneObjectType::ground,
                                                   sceneObjectType::coin,       sceneObjectType::shield,
                                                   sceneObjectType::artifact,   sceneObjectType::checkpoint};

// Every record of type T anywhere inside a record tree.
template <class T> class Collector {
public:
    // The type is dispatched at compile time, and the exact match with T is tested first. A T that
    // is itself a record is collected whole and not descended into, so a T nested inside another T
    // is not found. Optionals are unwrapped, vectors are walked item by item and records field by
    // field. Any other field type, such as a string or a number, is ignored.
    template <class V> void visit(const V& value) {
        if constexpr (std::is_same_v<V, T>) {
            found.push_back(value);
        } else if constexpr (platform::plist::isOptional<V>) {
            if (value) visit(*value);
        } else if constexpr (platform::plist::isVector<V>) {
            for (const auto& item : value)
                visit(item);
        } else if constexpr (platform::plist::Record<V>) {
            platform::plist::forEachField(value, [&](const char*, const auto& field) { visit(field); });
        }
    }
    // Filled in the order the fields and items are visited, and never cleared by visit.
    std::vector<T> found;
};

// The size of the first per-device entry that has one.
std::optional<CGSize> deviceSize(const std::optional<std::vector<DeviceProperties>>& devices) {
    // Only the first entry that has a size counts; later entries are ignored. Returns nullopt when
    // the list is absent or no entry has a size.
    if (!devices) return std::nullopt;
    for (const DeviceProperties& d : *devices)
        if (d.size) return toCGSize(*d.size);
    return std::nullopt;
}

// Splits on commas and drops empty pieces, with no trimming. For "a,,b": start 0 finds comma 1 and
// pushes "a"; start 2 finds comma 2 and skips it; start 3 gets npos, clamped to 4, and pushes "b";
// start 5 ends the loop. An empty text yields no names.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

} // namespace

// ---- templates ----------------------------------------------------------------------------------------

TEST(BundledTemplates, AreFoundByNameAndExtensionOnly) {
    // The four templates a workspace is made from, in the order they are looked up.
    for (auto [name, ext] : {std::pair{"ObjectList", "plist"}, std::pair{"placeholder", "png"},
                             std::pair{"CharacterList", "plist"}, std::pair{"ObstacleList", "plist"}}) {
        // The URL is a Qt resource path that readBytes can open directly.
        const std::optional<std::string> url = resourceURL(name, ext);
        ASSERT_TRUE(url) << name;
        EXPECT_EQ(*url, ":/Templates/" + std::string(name) + "." + ext);
        // A non-empty read shows the resource exists and has content, not just that the name was
        // accepted.
        EXPECT_FALSE(readBytes(*url).empty()) << *url;
    }
    // Nothing else answers: unknown names, other extensions, empty or unsafe names.
    for (auto [name, ext] :
         {std::pair{"LevelList", "plist"}, std::pair{"ObjectList", "xml"}, std::pair{"ObjectList", ""},
          std::pair{"", "plist"}, std::pair{"../Templates/ObjectList", "plist"},
          std::pair{"ObjectList", "plist/x"}, std::pair{"Meadow", "plist"}})
        EXPECT_FALSE(resourceURL(name, ext)) << name << "." << ext;
}

// The loaders take file paths, so the three list templates are first copied into a fresh empty
// folder. Each copy must therefore report copied, never kept.
TEST(BundledTemplates, DecodeAsTheWorkspaceListsAndOfferOneStarterOfEveryKind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trailing slash lets file names be appended directly.
    const std::string folder = dir.path().toStdString() + "/";
    for (const char* name : {"ObjectList", "CharacterList", "ObstacleList"})
        ASSERT_EQ(copyBundledFile(*resourceURL(name, "plist"), folder + name + ".plist"),
                  CopyOutcome::copied);

    const auto objects =
        configurationList<GenericObject>(loadConfiguration(folder + "ObjectList.plist", configType::objects));
    // Set equality with objectListKinds requires every served kind at least once. It also rules
    // out any other kind, including none from text that does not parse.
    std::set<sceneObjectType> kinds;
    for (const GenericObject& o : objects) {
        EXPECT_TRUE(o.elementName && !o.elementName->empty());
        kinds.insert(kindOf(o.sceneObjectType));
        // A new workspace has only the placeholder image.
        EXPECT_EQ(o.image, "placeholder") << *o.elementName;
    }
    EXPECT_EQ(kinds, objectListKinds);

    const Configuration obstacles = loadConfiguration(folder + "ObstacleList.plist", configType::obstacles);
    // Asserting the alternative first stops std::get from throwing bad_variant_access on a wrong
    // configuration type.
    ASSERT_TRUE(std::holds_alternative<ObstacleConfig>(obstacles));
    const auto& obstacleList = std::get<ObstacleConfig>(obstacles).obstacles;
    ASSERT_TRUE(obstacleList && !obstacleList->empty());
    for (const Obstacle& o : *obstacleList) {
        EXPECT_EQ(kindOf(o.sceneObjectType), sceneObjectType::obstacles);
        EXPECT_EQ(o.image, "placeholder");
    }

    const Configuration characters =
        loadConfiguration(folder + "CharacterList.plist", configType::characters);
    ASSERT_TRUE(std::holds_alternative<CharacterConfig>(characters));
    const auto& characterList = std::get<CharacterConfig>(characters).characters;
    ASSERT_TRUE(characterList && !characterList->empty());
    for (const Character& c : *characterList) {
        EXPECT_EQ(c.sceneObjectType, "character"); // the editor matches this text exactly
        EXPECT_EQ(c.image, "placeholder");
    }

    // Checks the standard eight-byte PNG signature, then decodes the whole file to make sure it is
    // a usable image.
    const std::string png = readBytes(*resourceURL("placeholder", "png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(png), "PNG").isNull());
}

// ---- the sample workspace -------------------------------------------------------------------------------

class SampleWorkspace : public ::testing::Test {
protected:
    // A failed ASSERT here ends the test before its body runs. The target is a subfolder that does
    // not exist yet, so copySampleWorkspace has to create it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/SampleWorkspace/";
        const SampleCopyResult result = copySampleWorkspace(folder);
        ASSERT_TRUE(result.ok()) << result.errors.front();
        // The target started empty, so every embedded file must be copied and none kept.
        ASSERT_EQ(result.copied, static_cast<int>(sampleFiles().size()));
        ASSERT_EQ(result.kept, 0);

        // This overload takes a name, an extension and a folder rather than one full path.
        objects = configurationList<GenericObject>(
            loadConfiguration("ObjectList", "plist", folder + "Assets/", configType::objects));
        const Configuration o =
            loadConfiguration(folder + "Assets/ObstacleList.plist", configType::obstacles);
        ASSERT_TRUE(std::holds_alternative<ObstacleConfig>(o));
        // An absent list becomes an empty vector here; the test
        // HoldsEveryKindOfElementAndItsDefinitions then rejects emptiness.
        obstacles = std::get<ObstacleConfig>(o).obstacles.value_or(std::vector<Obstacle>{});
        const Configuration c =
            loadConfiguration(folder + "Assets/CharacterList.plist", configType::characters);
        ASSERT_TRUE(std::holds_alternative<CharacterConfig>(c));
        characters = std::get<CharacterConfig>(c).characters.value_or(std::vector<Character>{});
        const Configuration l = loadConfiguration(folder + std::string(sampleLevelPath), configType::level);
        ASSERT_TRUE(std::holds_alternative<SceneConfig>(l));
        level = std::get<SceneConfig>(l);
        // Exactly one level is required; theLevel depends on this.
        ASSERT_TRUE(level.levels && level.levels->size() == 1u);
    }

    // Valid only after SetUp has asserted there is one level.
    const Level& theLevel() const { return level.levels->front(); }

    // The picture `name` of an element kind, as the editor finds it: Extras for the placeholder,
    // else the kind's own folder; "png" is the workspace's default image type.
    std::string imagePath(sceneObjectType kind, const std::string& name) const {
        // The placeholder always lives in Extras, whatever the kind. For example, kind coin with
        // the name gold gives Assets/Images/ plus pluralName(coin) plus /gold.png.
        const std::string sub = name == "placeholder" ? "Extras" : std::string(pluralName(kind));
        return folder + "Assets/Images/" + sub + "/" + name + ".png";
    }

    // Owned by the fixture, so the copied workspace is removed when the fixture is destroyed.
    QTemporaryDir dir;
    std::string folder;
    std::vector<GenericObject> objects;
    std::vector<Obstacle> obstacles;
    std::vector<Character> characters;
    SceneConfig level;
};

TEST_F(SampleWorkspace, HoldsEveryKindOfElementAndItsDefinitions) {
    // The object list defines every kind it serves; the other lists are not empty.
    std::set<sceneObjectType> kinds;
    for (const GenericObject& o : objects)
        kinds.insert(kindOf(o.sceneObjectType));
    EXPECT_EQ(kinds, objectListKinds);
    EXPECT_FALSE(obstacles.empty());
    EXPECT_FALSE(characters.empty());

    const Level& l = theLevel();
    ASSERT_TRUE(l.background && l.background->backgrounds);
    // Absent pinned counts as unpinned.
    bool pinned = false, unpinned = false;
    for (const BackgroundImage& b : *l.background->backgrounds)
        (b.pinned.value_or(false) ? pinned : unpinned) = true;
    EXPECT_TRUE(pinned && unpinned);
    // At least two ground sections, and at least one of them marked as stacked.
    ASSERT_TRUE(l.ground && l.ground->size() >= 2u);
    EXPECT_TRUE(
        std::any_of(l.ground->begin(), l.ground->end(), [](auto& g) { return g.stack.value_or(false); }));
    ASSERT_TRUE(l.obstacles && !l.obstacles->empty());
    ASSERT_TRUE(l.characters && !l.characters->empty());
    ASSERT_TRUE(l.checkpoints && l.checkpoints->locations && !l.checkpoints->locations->empty());
    ASSERT_TRUE(l.coins && l.coins->coins && !l.coins->coins->empty());
    ASSERT_TRUE(l.shields && l.shields->shields && !l.shields->shields->empty());
    ASSERT_TRUE(l.artifacts && l.artifacts->artifacts && !l.artifacts->artifacts->empty());
    ASSERT_TRUE(l.levelEnd && l.levelEnd->windowItems && !l.levelEnd->windowItems->empty());

    // Every placed element finds the definition the editor looks for: the same name, and for
    // characters and the object list's kinds the same kind text.
    for (const ObstacleLevelItem& item : *l.obstacles)
        EXPECT_TRUE(std::any_of(obstacles.begin(), obstacles.end(), [&](const Obstacle& o) {
            // Obstacles are matched by name only.
            return o.elementName == item.elementName;
        })) << item.elementName;
    for (const CharacterLevelItem& item : *l.characters)
        EXPECT_TRUE(std::any_of(characters.begin(), characters.end(), [&](const Character& c) {
            // Characters must also carry the exact kind text "character", not just a matching
            // name.
            return c.elementName == item.elementName && c.sceneObjectType == "character";
        })) << item.elementName;
    // Compares optional names, so an item without a name would match a definition without a name
    // of the same kind. Kinds are compared as parsed values through kindOf.
    auto defined = [&](const std::optional<std::string>& name, sceneObjectType kind) {
        return std::any_of(objects.begin(), objects.end(), [&](const GenericObject& o) {
            return o.elementName == name && kindOf(o.sceneObjectType) == kind;
        });
    };
    for (const Coin& c : *l.coins->coins)
        EXPECT_TRUE(defined(c.elementName, sceneObjectType::coin));
    for (const Shield& s : *l.shields->shields)
        EXPECT_TRUE(defined(s.elementName, sceneObjectType::shield));
    for (const Artifact& a : *l.artifacts->artifacts)
        EXPECT_TRUE(defined(a.elementName, sceneObjectType::artifact));
    for (const CheckPointLocation& c : *l.checkpoints->locations)
        EXPECT_TRUE(defined(c.elementName, sceneObjectType::checkpoint));
}

TEST_F(SampleWorkspace, EveryNamedPictureExistsAtTheSizeItsRecordsExpect) {
    struct Use {
        sceneObjectType kind;
        std::string name;
        // A field with no size means only the picture's existence is checked.
        std::optional<CGSize> size; // in points; the pictures are drawn at the default scale x2
    };
    std::vector<Use> uses;
    // An image field may hold several names separated by commas. Each name becomes its own Use
    // with the same size, and an absent field adds nothing.
    auto use = [&](sceneObjectType kind, const std::optional<std::string>& names,
                   std::optional<CGSize> size) {
        if (names)
            for (const std::string& name : splitNames(*names))
                uses.push_back({kind, name, size});
    };
    for (const GenericObject& o : objects)
        use(kindOf(o.sceneObjectType), o.image, deviceSize(o.devices));
    for (const Obstacle& o : obstacles)
        use(sceneObjectType::obstacles, o.image, deviceSize(o.devices));
    for (const Character& c : characters)
        use(sceneObjectType::character, c.image, deviceSize(c.devices));
    const Level& l = theLevel();
    // Backgrounds carry no size, so only their pictures' existence is checked.
    for (const BackgroundImage& b : *l.background->backgrounds)
        use(sceneObjectType::background, b.image, std::nullopt);
    for (const GroundSection& g : *l.ground)
        use(sceneObjectType::ground, g.image, deviceSize(g.devices));
    // Placed obstacles add a picture only when they carry properties with their own image.
    for (const ObstacleLevelItem& item : *l.obstacles)
        if (item.properties) use(sceneObjectType::obstacles, item.properties->image, std::nullopt);
    // The level-wide image fields of checkpoints, coins, shields and artifacts have no size.
    use(sceneObjectType::checkpoint, l.checkpoints->image, std::nullopt);
    for (const CheckPointLocation& c : *l.checkpoints->locations)
        use(sceneObjectType::checkpoint, c.image, deviceSize(c.devices));
    use(sceneObjectType::coin, l.coins->image, std::nullopt);
    for (const Coin& c : *l.coins->coins)
        use(sceneObjectType::coin, c.image, deviceSize(c.devices));
    use(sceneObjectType::shield, l.shields->image, std::nullopt);
    for (const Shield& s : *l.shields->shields)
        use(sceneObjectType::shield, s.image, deviceSize(s.devices));
    use(sceneObjectType::artifact, l.artifacts->image, std::nullopt);
    for (const Artifact& a : *l.artifacts->artifacts)
        use(sceneObjectType::artifact, a.image, deviceSize(a.devices));
    for (const WindowItem& w : *l.levelEnd->windowItems)
        use(sceneObjectType::levelEnd, w.image, deviceSize(w.devices));

    // Guards against the gathering above quietly coming up nearly empty, which would make the loop
    // prove little.
    ASSERT_GT(uses.size(), 20u);
    for (const Use& u : uses) {
        const std::string path = imagePath(u.kind, u.name);
        const QImage image(QString::fromStdString(path), "PNG");
        ASSERT_FALSE(image.isNull()) << path;
        if (u.size) {
            // The record size in points is doubled and rounded; a 32 by 48 point record expects a
            // 64 by 96 pixel picture.
            EXPECT_EQ(image.width(), qRound(u.size->width * 2)) << path;
            EXPECT_EQ(image.height(), qRound(u.size->height * 2)) << path;
        }
    }

    // Obstacles animate the frames of the atlas their image names (a folder "<image>.atlas" beside the
    // picture the editor shows) or, without one, the picture alone. The sample has animated ones.
    auto frames = [&](const std::string& atlas) {
        // Every entry in the folder is decoded as a PNG. An entry that does not decode gives a
        // null image of size 0 by 0, which fails the size comparisons below.
        std::vector<QImage> found;
        for (const std::string& name : platform::files::listFolder(atlas))
            found.emplace_back(QString::fromStdString(atlas + "/" + name), "PNG");
        return found;
    };
    int animated = 0;
    for (const Obstacle& o : obstacles) {
        const std::string still = imagePath(sceneObjectType::obstacles, *o.image);
        // Drops the four characters of ".png" and appends ".atlas", so .../crate.png becomes
        // .../crate.atlas.
        const std::string atlas = still.substr(0, still.size() - 4) + ".atlas";
        // An obstacle without an atlas folder is a still picture and is skipped.
        if (!platform::files::isDirectory(atlas)) continue;
        ++animated;
        EXPECT_TRUE(o.animation) << *o.image;
        const std::vector<QImage> atlasFrames = frames(atlas);
        // An atlas must hold at least two frames, each the same size as the still picture.
        EXPECT_GE(atlasFrames.size(), 2u) << *o.image;
        for (const QImage& frame : atlasFrames)
            EXPECT_EQ(frame.size(), QImage(QString::fromStdString(still)).size()) << *o.image;
    }
    // At least one obstacle in the sample must animate, so the loop above is exercised.
    EXPECT_GT(animated, 0);

    // Characters: one atlas per action, named after the image, "_" and the action's text (the engine's
    // defaults "IdleBlinking" and "Die" where a text is absent).
    for (const Character& c : characters) {
        // Every character must define its actions.
        ASSERT_TRUE(c.actions) << *c.elementName;
        const Actions& a = *c.actions;
        // Idle and death are always checked, falling back to the defaults; initial, move, attack
        // and toss are checked only when present.
        std::vector<std::string> names = {a.idle.value_or("IdleBlinking"), a.death.value_or("Die")};
        for (const auto& optional : {a.initial, a.move, a.attack, a.toss})
            if (optional) names.push_back(*optional);
        const std::string still = imagePath(sceneObjectType::character, *c.image);
        for (const std::string& action : names) {
            const std::vector<QImage> atlas =
                frames(still.substr(0, still.size() - 4) + "_" + action + ".atlas");
            EXPECT_FALSE(atlas.empty()) << *c.image << "_" << action;
            for (const QImage& frame : atlas)
                EXPECT_EQ(frame.size(), QImage(QString::fromStdString(still)).size())
                    << *c.image << "_" << action;
        }
    }

    // Every sound effect of the lists and the level is in the sounds folder.
    Collector<GameSound> sounds;
    // The obstacle list, the character list and the level are walked; the object list is not
    // searched for sounds.
    sounds.visit(obstacles);
    sounds.visit(characters);
    sounds.visit(level);
    ASSERT_FALSE(sounds.found.empty());
    for (const GameSound& s : sounds.found) {
        const std::string path = folder + "Assets/Sounds/" + s.filename + "." + s.fileExtension;
        // A missing file reads as empty and fails the check, since substr on a short string
        // returns the whole string.
        EXPECT_EQ(readBytes(path).substr(0, 4), "RIFF") << path;
    }
}

TEST_F(SampleWorkspace, CopyingAgainKeepsTheUsersFilesAndRestoresOnlyWhatIsMissing) {
    // The file list comes from the embedded resources, so the expected counts follow whatever the
    // sample holds.
    const std::vector<std::string> files = sampleFiles();
    for (const std::string& f : files)
        EXPECT_TRUE(ownerCanWrite(folder + f)) << f; // resources are read-only; their copies are not

    // The user's changes: the level file is rewritten, a picture is rewritten and made
    // owner-read-only, and one sound is deleted.
    const std::string levelFile = folder + std::string(sampleLevelPath);
    ASSERT_TRUE(platform::files::atomicWrite(levelFile, "the user's own level"));
    const std::string crate = folder + "Assets/Images/Obstacles/crate.png";
    ASSERT_TRUE(platform::files::atomicWrite(crate, "a picture of the user's"));
    // A read-only target also checks that the second copy neither overwrites existing files nor
    // changes their permissions.
    fs::permissions(crate, fs::perms::owner_read, fs::perm_options::replace);
    const std::string coin = folder + "Assets/Sounds/coin.wav";
    fs::remove(coin);

    const SampleCopyResult again = copySampleWorkspace(folder);
    EXPECT_TRUE(again.ok());
    // Only the deleted sound is restored; every other file, changed or not, is kept. With N files
    // that gives copied 1 and kept N minus 1.
    EXPECT_EQ(again.copied, 1);
    EXPECT_EQ(again.kept, static_cast<int>(files.size()) - 1);
    EXPECT_EQ(readBytes(levelFile), "the user's own level");
    EXPECT_EQ(readBytes(crate), "a picture of the user's");
    // Masking with perms::all compares only the permission bits.
    EXPECT_EQ(fs::status(crate).permissions() & fs::perms::all, fs::perms::owner_read);
    EXPECT_EQ(readBytes(coin),
              readBytes(std::string(sampleWorkspaceResourceFolder) + "/Assets/Sounds/coin.wav"));
    // The restored copy is writable, like the first copies.
    EXPECT_TRUE(ownerCanWrite(coin));
}

TEST(SampleWorkspaceCopy, NeverReplacesOrFollowsWhatIsInTheWayAndGoesOnPastFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The Sample folder does not exist yet; only Levels and Assets are created below it.
    const fs::path folder = dir.path().toStdString() + "/Sample";
    const fs::path outside = dir.path().toStdString() + "/outside.plist";
    fs::create_directories(folder / "Levels");
    // A dangling link where the level goes, and a plain file where the sounds folder goes.
    fs::create_symlink(outside, folder / "Levels" / "Meadow.plist");
    fs::create_directories(folder / "Assets");
    // With a plain file in place of the Sounds folder, every sound file under it fails, each with
    // its own error.
    platform::files::atomicWrite((folder / "Assets" / "Sounds").string(), "not a folder");

    const SampleCopyResult result = copySampleWorkspace(folder.string());
    const std::vector<std::string> files = sampleFiles();
    const auto sounds = std::count_if(files.begin(), files.end(),
                                      [](const std::string& f) { return f.starts_with("Assets/Sounds/"); });
    ASSERT_GT(sounds, 0);
    EXPECT_EQ(result.errors.size(), static_cast<size_t>(sounds));
    EXPECT_EQ(result.kept, 1);
    // Copying goes on past the failures. For example, with 20 files of which 3 are sounds: 3
    // errors, 1 kept and 16 copied.
    EXPECT_EQ(result.copied, static_cast<int>(files.size() - static_cast<size_t>(sounds)) - 1);
    EXPECT_TRUE(fs::is_symlink(folder / "Levels" / "Meadow.plist"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(readBytes((folder / "Assets" / "Sounds").string()), "not a folder");
    // A file copied after the failures shows that the work carried on.
    EXPECT_TRUE(fs::is_regular_file(folder / "Assets" / "ObjectList.plist"));

    // The resources themselves can go missing only in a broken build; an empty target is refused.
    EXPECT_FALSE(copySampleWorkspace("").ok());
}

TEST(BundledFileCopy, WritesNewFilesWritableAndReportsFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string source = *resourceURL("ObjectList", "plist");

    // Owner read and write even under a mask that would withhold them.
    const mode_t mask = ::umask(0277);
    // A umask of 0277 would leave a plain new file at most owner-readable, yet copyBundledFile
    // must still leave owner write set. The old mask is restored straight after so it cannot
    // affect later steps or other tests in the same process.
    const CopyOutcome masked = copyBundledFile(source, folder + "masked.plist");
    ::umask(mask);
    EXPECT_EQ(masked, CopyOutcome::copied);
    EXPECT_TRUE(ownerCanWrite(folder + "masked.plist"));
    // The copy must match the resource byte for byte.
    EXPECT_EQ(readBytes(folder + "masked.plist"), readBytes(source));

    std::string error;
    // An existing target is kept even when its content is identical, with no overwrite.
    EXPECT_EQ(copyBundledFile(source, folder + "masked.plist", &error), CopyOutcome::kept);
    // A missing resource fails, the error names the source path, and no destination file is
    // created.
    EXPECT_EQ(copyBundledFile(":/Templates/Missing.plist", folder + "missing.plist", &error),
              CopyOutcome::failed);
    EXPECT_NE(error.find(":/Templates/Missing.plist"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder + "missing.plist"));
    // Cleared so the next check proves this new failure wrote its own message.
    error.clear();
    // The parent folder is not created, so the copy fails.
    EXPECT_EQ(copyBundledFile(source, folder + "no-such-folder/x.plist", &error), CopyOutcome::failed);
    EXPECT_FALSE(error.empty());
    // No temporary file is left behind.
    EXPECT_EQ(platform::files::listFolder(folder), std::vector<std::string>{"masked.plist"});
}
