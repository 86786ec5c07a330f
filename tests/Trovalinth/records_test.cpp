/*
 * Tests how the game's record types are read from and written to property lists, and how the
 * records behave as values: their defaults, equality, hashing and ordering. Small helpers wrap a
 * dict or array body in a plist document, decode it expecting success or failure, and list the
 * top-level keys a record encodes. The level-file tests decode one complete fixture, check that
 * decode, encode and decode again reproduce equal fields and identical bytes, and check that
 * edited or damaged copies fail with a message naming the key path. The remaining tests pin down
 * which keys defaults write, that decoding never supplies defaults, which records compare and hash
 * by value, and how parts held on the heap keep value semantics.
 */
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"
#include "recordfill.h"

#include "platform/foundation/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <unordered_set>

using namespace trovalinth;
using platform::plist::Entry;
using platform::plist::fieldsEqual;

namespace {

// Adds only the XML header and the plist element around the body, with no DOCTYPE line, so each
// test states just the dict or array it means; the decoder accepts this shorter form even though
// encodeRecord writes a DOCTYPE.
std::string plistOf(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Encodes the record to a value tree and returns the keys of its top node in the order they come
// out, so a test sees exactly which fields were written. An absent optional adds no key, so a
// default Level gives just {"id", "settings"}.
template <class T> std::vector<std::string> keysOf(const T& record) {
    auto value = encodeValue(record);
    std::vector<Entry> entries;
    value.node().entries(entries);
    std::vector<std::string> keys;
    for (const Entry& e : entries)
        keys.push_back(e.key());
    return keys;
}

// On failure this records a test failure that carries the decoder's message, then returns a
// default-constructed T so the calling test can keep going rather than crash on an empty result.
template <class T> T decoded(const std::string& body) {
    auto r = decodeRecord<T>(plistOf(body));
    EXPECT_TRUE(r) << r.error();
    return r ? std::move(*r) : T{};
}

// Returns the decoder's error text so callers can compare it exactly. If decoding unexpectedly
// succeeds, it returns an empty string, so that comparison fails as well as the EXPECT_FALSE.
template <class T> std::string decodeError(const std::string& body) {
    auto r = decodeRecord<T>(plistOf(body));
    EXPECT_FALSE(r) << body;
    return r ? std::string() : r.error();
}

using Keys = std::vector<std::string>;

} // namespace

// ---- the full level file ---------------------------------------------------------------------------

TEST(LevelFile, EveryFieldRoundTripsToEqualRecordsAndIdenticalBytes) {
    auto bytes = platform::files::readFile(TROVALINTH_FIXTURES "/records/level_full.plist");
    ASSERT_TRUE(bytes);
    // Every later check in this test compares against this first decode of the untouched fixture.
    auto first = decodeRecord<SceneConfig>(*bytes);
    ASSERT_TRUE(first) << first.error();
    const SceneConfig& config = *first;

    // Every optional field of the first level is present and every list has entries; the second
    // level has an empty ground list next to absent ones.
    recordtest::Gaps gaps;
    // Gaps collects the path of each optional field left absent and of each list that is present
    // but empty. Such a list is marked with a trailing "[]", as for levels[1].ground, so the test
    // can tell "present and empty" apart from "absent".
    gaps.walk(config, "");
    const Keys expectedGaps = {"levels[1].id",        "levels[1].background",  "levels[1].ground[]",
                               "levels[1].obstacles", "levels[1].checkpoints", "levels[1].levelEnd",
                               "levels[1].phaseEnd",  "levels[1].characters",  "levels[1].coins",
                               "levels[1].shields",   "levels[1].artifacts"};
    EXPECT_EQ(gaps.paths, expectedGaps);

    const Level& level = config.levels->at(0);
    // The field is a double, so the integer from the file is widened when read. It comes back out
    // as <real>42</real>, which is why the expected bytes further down swap that one tag.
    EXPECT_EQ(level.background->backgrounds->at(0).zPosition, 42.0); // an integer in the file
    // The file's text 622.10000000000002 parses to the same double as the literal 622.1, so exact
    // equality holds.
    EXPECT_EQ(level.obstacles->at(0).properties->rotationProperties->rotation, 622.1);
    // The UUID is rendered in upper-case hex with hyphens, matching the text stored in the file.
    EXPECT_EQ(level.settings.id->uuidString(), "00000000-0000-4000-8000-00000000000F");
    ASSERT_TRUE(config.levels->at(1).ground);
    EXPECT_TRUE(config.levels->at(1).ground->empty());

    const std::string written = encodeRecord(config);
    // rfind with start position 0 can only match at offset 0, so this checks a prefix: the DOCTYPE
    // line, then the schema dict as the first top-level key, with schemaVersion as its first
    // entry.
    EXPECT_EQ(
        written.rfind(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n<dict>\n\t<key>schema</key>\n\t<dict>\n\t\t<key>schemaVersion</key>",
            0),
        0u);
    // 17 is the length of "</dict>\n</plist>\n" (8 + 9 characters), so this checks the closing
    // tags and the final newline exactly.
    EXPECT_EQ(written.substr(written.size() - 17), "</dict>\n</plist>\n");
    // Keys the decoder does not know are dropped and are not carried into the output. These are a
    // hand-written top-level comment, rotationSpeed and a nested notes dict, and "ID", which
    // differs from "id" only in case.
    for (const char* unknown : {"comment", "rotationSpeed", "notes", "<key>ID</key>"})
        EXPECT_EQ(written.find(unknown), std::string::npos) << unknown;
    // A present but empty list is written as a self-closing <array/> at its nesting depth, not
    // left out. That is how the empty ground list stays different from an absent one.
    EXPECT_NE(written.find("\t\t\t<key>ground</key>\n\t\t\t<array/>\n"), std::string::npos);

    // The written text is decoded again. fieldsEqual stands in for == because SceneConfig has none
    // (see the static_asserts below). Encoding that result must give the same bytes, so writing is
    // a fixed point after one pass.
    auto second = decodeRecord<SceneConfig>(written);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(fieldsEqual(config, *second));
    EXPECT_EQ(encodeRecord(*second), written);

    // The unchanged fixture apart from the hand-made lines is exactly what the writer produces.
    std::string expected = *bytes;
    // Each hand-made snippet must be in the fixture, otherwise the ASSERT stops the test. Only its
    // first occurrence is erased, leaving what the writer alone would have produced.
    for (const char* line :
         {"\t<key>comment</key>\n\t<string>written by hand; readers ignore this key</string>\n",
          "\t\t\t<key>ID</key>\n\t\t\t<string>not an identifier</string>\n",
          "\t\t\t\t\t\t\t<key>rotationSpeed</key>\n\t\t\t\t\t\t\t<real>3</real>\n\t\t\t\t\t\t\t<key>notes</"
          "key>\n"
          "\t\t\t\t\t\t\t<dict>\n\t\t\t\t\t\t\t\t<key>a</key>\n\t\t\t\t\t\t\t\t<array/>\n\t\t\t\t\t\t\t</"
          "dict>\n"}) {
        const size_t at = expected.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        expected.erase(at, std::string(line).size());
    }
    const std::string integer = "<integer>42</integer>";
    // Doubles are always written as <real>, even when the value is whole, so the file's integer
    // form of 42 is replaced by the real form before the byte comparison.
    expected.replace(expected.find(integer), integer.size(), "<real>42</real>");
    EXPECT_EQ(written, expected);
}

// Each case edits the first match of one snippet in the fixture and expects the decode to fail as
// a whole, with no partial SceneConfig. The error must contain the given text, which for
// field-level problems begins with the dotted and indexed key path.
TEST(LevelFile, FailsAsAWholeNamingTheKeyPath) {
    auto bytes = platform::files::readFile(TROVALINTH_FIXTURES "/records/level_full.plist");
    ASSERT_TRUE(bytes);
    struct Case {
        std::string from, to, error;
    };
    // The cases are: scaleMode removed; scrollOrientation re-keyed with a capital S, which counts
    // as missing because keys match case-sensitively; a real that cannot be parsed, whose expected
    // text has no path; a string where a number belongs; and a UUID with the non-hex digit G.
    const Case cases[] = {
        {"\t\t\t\t<key>scaleMode</key>\n\t\t\t\t<string>scaleMode-3744</string>\n", "",
         "levels[1].settings: missing required key \"scaleMode\""},
        {"<key>scrollOrientation</key>\n\t\t\t\t<string>scrollOrientation-3740",
         "<key>ScrollOrientation</key>\n\t\t\t\t<string>scrollOrientation-3740",
         "levels[1].settings: missing required key \"scrollOrientation\""},
        {"<real>622.10000000000002</real>", "<real>abc</real>", "misformatted real \"abc\""},
        {"<real>622.10000000000002</real>", "<string>622.1</string>",
         "levels[0].obstacles[0].properties.rotationProperties.rotation: expected a number, found a string"},
        {"00000000-0000-4000-8000-00000000000F", "00000000-0000-4000-8000-00000000000G",
         "levels[0].settings.id: invalid UUID text \"00000000-0000-4000-8000-00000000000G\""},
    };
    for (const Case& c : cases) {
        std::string broken = *bytes;
        const size_t at = broken.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        broken.replace(at, c.from.size(), c.to);
        auto r = decodeRecord<SceneConfig>(broken);
        ASSERT_FALSE(r) << c.error;
        // The check is a substring search, so only the given text has to appear somewhere in the
        // decoder's message.
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

// Damage is tried on both the XML fixture and a binary encoding of the same record. At evenly
// spaced offsets the input is truncated there, which must always fail, and one byte is flipped,
// which may still decode; if the flipped input fails, the error must not be empty.
TEST(LevelFile, DamagedFilesFailCleanly) {
    auto bytes = platform::files::readFile(TROVALINTH_FIXTURES "/records/level_full.plist");
    ASSERT_TRUE(bytes);
    // The binary form is produced by re-encoding the decoded fixture's value tree, so the same
    // content is damaged in both formats.
    const std::string binary = platform::plist::toBinary(encodeValue(*decodeRecord<SceneConfig>(*bytes)));
    for (const std::string* original : {static_cast<const std::string*>(&*bytes), &binary}) {
        // The +1 keeps the step at least 1 for inputs under 40 bytes. For a 4000-byte input the
        // step is 101, giving 40 offsets: 0, 101, …, 3939.
        const size_t step = original->size() / 40 + 1;
        for (size_t at = 0; at < original->size(); at += step) {
            // The cut at offset 0 is an empty input, which must fail too.
            auto cut = decodeRecord<SceneConfig>(std::string_view(*original).substr(0, at));
            EXPECT_FALSE(cut) << "cut at " << at;
            std::string flipped = *original;
            // XOR with a non-zero constant always changes the byte, so every flipped copy really
            // differs from the original.
            flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
            auto damaged = decodeRecord<SceneConfig>(flipped);
            if (!damaged) {
                EXPECT_FALSE(damaged.error().empty());
            }
        }
    }
}

// ---- keys written by the defaults -------------------------------------------------------------------

TEST(RecordDefaults, EncodeExactlyTheirKeys) {
    // A default record writes only the fields its constructor sets. Level sets a fresh id and its
    // settings, and LevelSettings adds three text fields to its own id. The keys come out in the
    // fixed order listed.
    EXPECT_EQ(keysOf(Level()), (Keys{"id", "settings"}));
    EXPECT_EQ(keysOf(LevelSettings()), (Keys{"id", "scrollOrientation", "sceneOrientation", "scaleMode"}));
    EXPECT_EQ(keysOf(GameSound()),
              (Keys{"type", "filename", "fileExtension", "volume", "waitForCompletion"}));
    EXPECT_EQ(keysOf(Background()), (Keys{"backgrounds", "soundEffects"}));
    EXPECT_EQ(keysOf(ObstacleLevelItem()), (Keys{"elementName", "name", "zPosition"}));
    EXPECT_EQ(keysOf(CharacterLevelItem()), (Keys{"elementName", "name", "zPosition"}));
    EXPECT_EQ(keysOf(WindowItem()), (Keys{"type", "zPosition"}));
    EXPECT_EQ(keysOf(CheckPointLocation()), (Keys{"zPosition"}));
    EXPECT_EQ(keysOf(ExtraProperties()), (Keys{"name", "value"}));
    EXPECT_EQ(keysOf(PolyPhysics()), (Keys{"id", "direction", "points"}));
    EXPECT_EQ(keysOf(RadiusPhysics()), (Keys{"id", "radius"}));
    // Each of these records writes only the id it draws when constructed.
    for (const Keys& keys :
         {keysOf(Obstacle()), keysOf(Character()), keysOf(GenericObject()), keysOf(CollisionDetection()),
          keysOf(PhysicsProperty()), keysOf(AnimationProperty()), keysOf(WaitPerAnimationFrame()),
          keysOf(Delays()), keysOf(CycleEndProperties()), keysOf(TargetDistances()),
          keysOf(BackgroundImage()), keysOf(PinnedRange()), keysOf(GroundSection())})
        EXPECT_EQ(keys, Keys{"id"});
    // Each of these writes no keys at all when default-constructed: every field is an absent
    // optional or otherwise encodes nothing.
    for (const Keys& keys : {keysOf(SceneConfig()),
                             keysOf(ObstacleConfig()),
                             keysOf(CharacterConfig()),
                             keysOf(Schema()),
                             keysOf(TitleSceneConfig()),
                             keysOf(CheckPointData()),
                             keysOf(LevelEndData()),
                             keysOf(FontInfo()),
                             keysOf(Coins()),
                             keysOf(Coin()),
                             keysOf(Shields()),
                             keysOf(Shield()),
                             keysOf(Artifacts()),
                             keysOf(Artifact()),
                             keysOf(DeviceProperties()),
                             keysOf(RotationProperties()),
                             keysOf(Actions()),
                             keysOf(ProjectileProperties()),
                             keysOf(VelocityRangeProperties()),
                             keysOf(SiblingProperties())})
        EXPECT_TRUE(keys.empty());

    // The default LevelSettings texts are "horizontal", "landscape" and "aspectFill". They sit
    // inside the Level's settings dict, hence two tabs of indentation.
    const std::string level = encodeRecord(Level());
    EXPECT_NE(level.find("<key>scrollOrientation</key>\n\t\t<string>horizontal</string>\n\t\t"
                         "<key>sceneOrientation</key>\n\t\t<string>landscape</string>\n\t\t"
                         "<key>scaleMode</key>\n\t\t<string>aspectFill</string>"),
              std::string::npos)
        << level;
    // The GameSound defaults are volume 0.5 and waitForCompletion true, written one tab deep as
    // top-level keys.
    const std::string sound = encodeRecord(GameSound());
    EXPECT_NE(sound.find("<key>volume</key>\n\t<real>0.5</real>\n\t<key>waitForCompletion</key>\n\t<true/>"),
              std::string::npos);

    // Fresh identifiers for each new record; GameSound has none.
    EXPECT_NE(Obstacle().id, Obstacle().id);
    // Each construction of a record with an id draws a new UUID, so two default Obstacles, or two
    // default LevelSettings, never share one. GameSound starts without an id.
    EXPECT_FALSE(GameSound().id);
    EXPECT_NE(Level().settings.id, Level().settings.id);
    // Both TotalCoins counters start at zero.
    TotalCoins coins;
    EXPECT_EQ(coins.coinsUsed, 0);
    EXPECT_EQ(coins.totalCollected, 0);
}

// fieldNames lists a record's keys in field order, and fieldIndex looks a name up
// case-sensitively, returning an empty result for unknown names such as "ID" or "ScaleMode".
// Obstacle has 36 fields and soundEffects is its last; scaleMode sits at index 4 of LevelSettings.
TEST(RecordKeys, AreTheFieldNamesExactly) {
    using platform::plist::fieldIndex;
    using platform::plist::fieldNames;
    EXPECT_EQ(fieldNames<Obstacle>().size(), 36u);
    EXPECT_EQ(fieldNames<Character>().size(), 24u);
    EXPECT_EQ(fieldNames<GenericObject>().size(), 13u);
    EXPECT_STREQ(fieldNames<Obstacle>()[35], "soundEffects");
    EXPECT_EQ(fieldIndex<LevelSettings>("scaleMode"), 4u);
    EXPECT_FALSE(fieldIndex<LevelSettings>("ScaleMode"));
    EXPECT_FALSE(fieldIndex<Level>("ID"));
    EXPECT_EQ(fieldIndex<Level>("id"), 0u);
}

// Decoding sets only what the input holds. Constructor defaults such as a fresh id, volume 0.5 or
// waitForCompletion true are never filled in. A record that was written with an id still reads it
// back unchanged.
TEST(RecordDecoding, NeverAppliesDefaults) {
    auto obstacle = Obstacle();
    auto back = decodeRecord<Obstacle>(encodeRecord(obstacle));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, obstacle.id);
    EXPECT_FALSE(decoded<Obstacle>("<dict/>").id);
    EXPECT_FALSE(decoded<GenericObject>("<dict/>").id);
    EXPECT_FALSE(decoded<Character>("<dict/>").id);

    // Only type, filename and fileExtension are given, so every other field stays absent after
    // decoding.
    const auto sound =
        decoded<GameSound>("<dict><key>type</key><string>die</string><key>filename</key>"
                           "<string>boom</string><key>fileExtension</key><string>wav</string></dict>");
    EXPECT_FALSE(sound.id);
    EXPECT_FALSE(sound.volume);
    EXPECT_FALSE(sound.waitForCompletion);
    EXPECT_EQ(sound.filename, "boom");

    const auto background = decoded<Background>("<dict/>");
    EXPECT_FALSE(background.backgrounds);
    EXPECT_FALSE(background.soundEffects);
    // A default Background holds both lists present and empty, while one decoded from an empty
    // dict has both absent, so the two compare unequal. Decoding two empty arrays gives back a
    // record equal to the default.
    EXPECT_FALSE(background == Background());
    const auto empty =
        decoded<Background>("<dict><key>backgrounds</key><array/><key>soundEffects</key><array/></dict>");
    EXPECT_TRUE(empty == Background());

    const auto level =
        decoded<Level>("<dict><key>settings</key><dict><key>scrollOrientation</key><string>h</string>"
                       "<key>sceneOrientation</key><string>p</string><key>scaleMode</key>"
                       "<string>stretch</string></dict></dict>");
    // Neither the Level nor its settings get an id, and ground stays absent because the input does
    // not hold it.
    EXPECT_FALSE(level.id);
    EXPECT_FALSE(level.settings.id);
    EXPECT_FALSE(level.ground);
    // The orientation texts "h" and "p" are accepted the same way: these fields are raw text, not
    // checked against a set of values.
    EXPECT_EQ(level.settings.scaleMode, "stretch"); // kept as written

    const auto item = decoded<ObstacleLevelItem>(
        "<dict><key>elementName</key><string>e</string><key>name</key><string>n</string>"
        "<key>zPosition</key><integer>3</integer></dict>");
    EXPECT_FALSE(item.properties);
    // The integer 3 is widened to the double zPosition, and properties stays absent.
    EXPECT_EQ(item.zPosition, 3.0);

    const auto window = decoded<WindowItem>(
        "<dict><key>type</key><string>notAType</string><key>zPosition</key><real>1</real></dict>");
    // WindowItem.type is raw text as well, so any string decodes.
    EXPECT_EQ(window.type, "notAType");

    // A top-level array decodes to a vector with one element per dict. The empty dict gives an
    // element with every field absent, including its id.
    auto objects = decodeRecord<std::vector<GenericObject>>(
        plistOf("<array><dict><key>elementName</key><string>a</string></dict><dict/></array>"));
    ASSERT_TRUE(objects) << objects.error();
    ASSERT_EQ(objects->size(), 2u);
    EXPECT_EQ(objects->at(0).elementName, "a");
    EXPECT_FALSE(objects->at(1).id);
    // The error has no path prefix because the mismatch is at the root itself.
    EXPECT_EQ(decodeError<std::vector<GenericObject>>("<dict/>"), "expected an array, found a dictionary");

    const CharacterLevelItem defaults;
    // A default CharacterLevelItem written and read back has fields equal to the original.
    auto character = decodeRecord<CharacterLevelItem>(encodeRecord(defaults));
    ASSERT_TRUE(character);
    EXPECT_TRUE(fieldsEqual(*character, defaults));
}

TEST(RecordDecoding, RequiredKeysAndFormsFailWithTheirPaths) {
    // An error on the decoded type's own keys has no path prefix. Empty <string/> values still
    // count as present, so only the missing fileExtension is reported.
    EXPECT_EQ(decodeError<GameSound>("<dict><key>type</key><string/><key>filename</key><string/></dict>"),
              "missing required key \"fileExtension\"");
    EXPECT_EQ(decodeError<Level>("<dict><key>ground</key><array/></dict>"),
              "missing required key \"settings\"");
    // A zPosition inside the nested properties dict does not satisfy the item's own required
    // zPosition.
    EXPECT_EQ(decodeError<ObstacleLevelItem>(
                  "<dict><key>elementName</key><string/><key>name</key><string/><key>properties</key>"
                  "<dict><key>zPosition</key><real>1</real></dict></dict>"),
              "missing required key \"zPosition\"");
    EXPECT_EQ(decodeError<ObstacleLevelItem>("<dict><key>elementName</key><string/><key>name</key><string/>"
                                             "<key>zPosition</key><string>1</string></dict>"),
              "zPosition: expected a number, found a string");
    EXPECT_EQ(decodeError<EdgePhysics>("<dict><key>startPoint</key><string>{0,0}</string></dict>"),
              "missing required key \"endPoint\"");
    EXPECT_EQ(decodeError<PolyPhysics>("<dict><key>direction</key><string>left</string></dict>"),
              "missing required key \"points\"");
    // Indexes in paths count from zero, so points[1] names the second dict, the one without a
    // point key.
    EXPECT_EQ(decodeError<PolyPhysics>(
                  "<dict><key>direction</key><string>left</string><key>points</key>"
                  "<array><dict><key>point</key><string>{1,1}</string></dict><dict/></array></dict>"),
              "points[1]: missing required key \"point\"");
    EXPECT_EQ(decodeError<RadiusPhysics>("<dict/>"), "missing required key \"radius\"");
    EXPECT_EQ(decodeError<RectanglePhysics>("<dict/>"), "missing required key \"size\"");
    EXPECT_EQ(decodeError<CheckPointLocation>("<dict/>"), "missing required key \"zPosition\"");
    EXPECT_EQ(decodeError<WindowItem>("<dict><key>zPosition</key><real>0</real></dict>"),
              "missing required key \"type\"");
    // extraProperties itself is optional on an Obstacle, but each entry in it requires both name
    // and value.
    EXPECT_EQ(decodeError<Obstacle>("<dict><key>extraProperties</key><array><dict><key>name</key>"
                                    "<string>falseImage</string></dict></array></dict>"),
              "extraProperties[0]: missing required key \"value\"");
    // Paths join dict keys with dots and array indexes with brackets through every level down to
    // the failing field.
    EXPECT_EQ(
        decodeError<Obstacle>("<dict><key>animation</key><dict><key>cycleEndProperties</key><array><dict>"
                              "<key>collisionMasks</key><dict><key>id</key><string>x</string></dict>"
                              "</dict></array></dict></dict>"),
        "animation.cycleEndProperties[0].collisionMasks.id: invalid UUID text \"x\"");
    EXPECT_EQ(decodeError<Obstacle>("<dict><key>devices</key><dict/></dict>"),
              "devices: expected an array, found a dictionary");
    EXPECT_EQ(decodeError<Obstacle>("<dict><key>physics</key><string>box</string></dict>"),
              "physics: expected a dictionary, found a string");
    // A real with a fractional part is refused where an integer is expected. A whole-valued real
    // is accepted, as the last check in this test shows.
    EXPECT_EQ(decodeError<Obstacle>("<dict><key>repeatCount</key><real>2.5</real></dict>"),
              "repeatCount: expected an integer, found a real");
    // Integers are never converted to booleans.
    EXPECT_EQ(decodeError<Obstacle>("<dict><key>stack</key><integer>1</integer></dict>"),
              "stack: expected a boolean, found an integer");
    EXPECT_EQ(decodeError<CheckPointData>("<dict><key>locations</key><array><dict/></array></dict>"),
              "locations[0]: missing required key \"zPosition\"");

    // Integers where numbers are expected, integral reals where integers are.
    const auto obstacle = decoded<Obstacle>("<dict><key>alpha</key><integer>1</integer><key>repeatCount</key>"
                                            "<real>3</real></dict>");
    // The integer 1 widens to the double alpha, and <real>3</real> narrows to the integer
    // repeatCount 3 because it has no fraction.
    EXPECT_EQ(obstacle.alpha, 1.0);
    EXPECT_EQ(obstacle.repeatCount, 3);
}

// ---- equality, hashing, identity, order -------------------------------------------------------------

static_assert(std::equality_comparable<GameSound> && std::equality_comparable<DeviceProperties> &&
              std::equality_comparable<CollisionDetection> && std::equality_comparable<PhysicsProperty> &&
              std::equality_comparable<Point> && std::equality_comparable<AnimationProperty> &&
              std::equality_comparable<TargetDistances> && std::equality_comparable<Background> &&
              std::equality_comparable<BackgroundImage> && std::equality_comparable<PinnedRange> &&
              std::equality_comparable<LevelSettings> && std::equality_comparable<GenericObject>);
// These records have no usable ==, so tests compare them with fieldsEqual instead.
static_assert(!std::equality_comparable<Obstacle> && !std::equality_comparable<Character> &&
              !std::equality_comparable<Level> && !std::equality_comparable<GroundSection> &&
              !std::equality_comparable<ExtraProperties> && !std::equality_comparable<RotationProperties> &&
              !std::equality_comparable<ObstacleLevelItem> && !std::equality_comparable<Coins> &&
              !std::equality_comparable<SceneConfig>);
// Identifiable does not follow from having an id field: Level and LevelSettings both carry an id,
// yet are listed below as not Identifiable.
static_assert(Identifiable<GameSound> && Identifiable<CollisionDetection> && Identifiable<Point> &&
              Identifiable<Obstacle> && Identifiable<Character> && Identifiable<GenericObject> &&
              Identifiable<WaitPerAnimationFrame>);
static_assert(!Identifiable<Level> && !Identifiable<LevelSettings> && !Identifiable<BackgroundImage> &&
              !Identifiable<PinnedRange> && !Identifiable<GroundSection> && !Identifiable<DeviceProperties>);

// Equality compares each field's value and whether each optional is present, and it includes the
// id. Two records that each drew a fresh id therefore differ.
TEST(RecordEquality, FollowsValuesAndPresence) {
    RadiusPhysics a = RadiusPhysics::make(0.0, std::nullopt, std::string("idle"), std::nullopt);
    RadiusPhysics b = a;
    // 0.0 and -0.0 compare equal and must hash alike, so equal records stay consistent with their
    // hashes, for example in an unordered_set.
    b.radius = -0.0;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(std::hash<RadiusPhysics>{}(a), std::hash<RadiusPhysics>{}(b));
    // A NaN radius makes the record unequal even to itself, just as NaN is with double ==.
    b.radius = std::nan("");
    EXPECT_FALSE(b == b);

    BackgroundImage withoutSpeed, withSpeed;
    withSpeed.id = withoutSpeed.id;
    // The copy shares the id, so the only difference is the speed: an absent speed differs from a
    // speed of 0.
    withSpeed.speed = 0.0;
    EXPECT_FALSE(withoutSpeed == withSpeed);

    DeviceProperties noFont, zeroFont;
    zeroFont.fontSize = 0.0;
    EXPECT_FALSE(noFont == zeroFont);
    EXPECT_TRUE(noFont == DeviceProperties());

    // Each default CollisionDetection draws its own id, so setting equal categories is not enough
    // for them to compare equal. A copy shares the id and does compare equal.
    CollisionDetection c1, c2;
    c1.category = c2.category = "humanPlayer,floor";
    EXPECT_FALSE(c1 == c2);
    const CollisionDetection copy = c1;
    EXPECT_TRUE(copy == c1);

    // s2 starts as a copy and then gets another id. Once both ids are cleared, all remaining
    // fields match.
    GameSound s1 = GameSound::make(UUID(), "die", "boom", "wav", 0.5, true), s2 = s1;
    s2.id = UUID();
    EXPECT_FALSE(s1 == s2);
    s1.id.reset();
    s2.id.reset();
    EXPECT_TRUE(s1 == s2);

    // LevelSettings is not Identifiable, yet its id still takes part in equality.
    LevelSettings l1, l2 = l1;
    EXPECT_TRUE(l1 == l2);
    l2.id = UUID();
    EXPECT_FALSE(l1 == l2);

    // Two default PinnedRanges differ only by their drawn ids. Clearing both makes them equal.
    PinnedRange p1, p2;
    p1.range = p2.range = "0...10";
    EXPECT_FALSE(p1 == p2);
    p1.id.reset();
    p2.id.reset();
    EXPECT_TRUE(p1 == p2);
    BackgroundImage i1;
    i1.pinnedRanges = std::vector<PinnedRange>{p1, PinnedRange()};
    BackgroundImage i2 = i1;
    // List order matters: swapping two entries makes otherwise identical images, which share one
    // id through the copy, compare unequal.
    std::swap(i2.pinnedRanges->at(0), i2.pinnedRanges->at(1));
    EXPECT_FALSE(i1 == i2);

    // w2 is an exact copy until it gets a new id, and then the two differ.
    WaitPerAnimationFrame w1, w2 = w1;
    w2.id = UUID();
    EXPECT_FALSE(w1 == w2);

    const std::string entry =
        "<dict><key>elementName</key><string>coin</string><key>devices</key><array><dict>"
        "<key>deviceName</key><string>iPhone15,iPhone15Pro</string></dict></array></dict>";
    // Both decodes of the same text have no id, so they compare equal, while two default
    // GenericObjects each draw an id and differ. The set therefore keeps g1 and the default only:
    // size 2.
    const auto g1 = decoded<GenericObject>(entry), g2 = decoded<GenericObject>(entry);
    EXPECT_TRUE(g1 == g2);
    EXPECT_FALSE(GenericObject() == GenericObject());
    std::unordered_set<GenericObject> set{g1, g2, GenericObject()};
    EXPECT_EQ(set.size(), 2u);
}

// An obstacle's and a character's large parts (animation, physics, rotation, masks, ...) are held on
// the heap: a record without them is small, and one with them copies deeply, compares, hashes and
// writes exactly as it did with the parts inline.
namespace {

// Fills every field of R, including the heap-held parts, and records its bytes and hash. For each
// key and member-pointer pair, it checks that changing a copy's part leaves the original
// untouched, and that a copy with the part reset writes no key for it and reads back without it.
// Last, the full record must read back with equal fields, the same hash and the same bytes.
template <class R, class... Part> void checkPartsHeldApart(std::pair<const char*, Part R::*>... parts) {
    R record;
    recordtest::Filler{}.fill(record, "");
    const std::string bytes = encodeRecord(record);
    const size_t hash = platform::plist::recordHash(record);
    const auto check = [&](const char* key, auto part) {
        SCOPED_TRACE(key);
        // Filler must have set every listed part; otherwise the part is absent and this check
        // fails at once.
        ASSERT_TRUE(record.*part);
        // A changed copy leaves the record as it was.
        R changed = record;
        EXPECT_TRUE(fieldsEqual(changed, record));
        // A second, differently built Filler overwrites the copy's part. If the copy still shared
        // that part with the original, the original's bytes would no longer match.
        recordtest::Filler{1000}.fill(*(changed.*part), "other");
        EXPECT_FALSE(fieldsEqual(changed, record));
        // The hash covers the part's contents, so changing them must change the hash.
        EXPECT_NE(platform::plist::recordHash(changed), hash);
        EXPECT_EQ(encodeRecord(record), bytes);
        // A copy without the part writes nothing for it, and reads back without it.
        R without = record;
        (without.*part).reset();
        // Resetting the copy's part must leave the original's part in place.
        EXPECT_TRUE(record.*part);
        EXPECT_FALSE(fieldsEqual(without, record));
        Keys keys = keysOf(record);
        // The expected keys are the full record's keys minus this one, in the same order.
        keys.erase(std::find(keys.begin(), keys.end(), key));
        EXPECT_EQ(keysOf(without), keys);
        const std::string written = encodeRecord(without);
        const auto back = decodeRecord<R>(written);
        ASSERT_TRUE(back) << back.error();
        EXPECT_TRUE(fieldsEqual(*back, without));
        EXPECT_FALSE((*back).*part);
    };
    (check(parts.first, parts.second), ...);
    // The whole record, parts and all, reads back equal and writes the same bytes again.
    const auto back = decodeRecord<R>(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(fieldsEqual(*back, record));
    EXPECT_EQ(platform::plist::recordHash(*back), hash);
    EXPECT_EQ(encodeRecord(*back), bytes);
}

} // namespace

TEST(RecordParts, LargePartsAreHeldApartWithValueSemantics) {
    // HeapOptional takes the space of one pointer, so a record without the part pays only that.
    static_assert(sizeof(HeapOptional<AnimationProperty>) == sizeof(void*));
    static_assert(sizeof(Obstacle) < 1024 && sizeof(Character) < 1024);
    // The four Obstacle parts checked here; each pair gives the plist key and the member it is
    // written from.
    checkPartsHeldApart(std::pair{"physics", &Obstacle::physics},
                        std::pair{"collisionMasks", &Obstacle::collisionMasks},
                        std::pair{"animation", &Obstacle::animation},
                        std::pair{"rotationProperties", &Obstacle::rotationProperties});
    checkPartsHeldApart(
        std::pair{"collisionMasks", &Character::collisionMasks},
        std::pair{"targetDistances", &Character::targetDistances}, std::pair{"actions", &Character::actions},
        std::pair{"animation", &Character::animation}, std::pair{"physics", &Character::physics});
}

// Order uses only the lower bound parsed from text like "low...high". Ranges with equal lower
// bounds are neither < nor > each other, so <= and >= both hold. An absent range counts as lower
// bound 0, placing it above "-1...0" and below "1...2".
TEST(PinnedRangeOrder, ByLowerBoundOnly) {
    const auto range = [](std::optional<std::string> text) {
        PinnedRange r;
        r.range = std::move(text);
        return r;
    };
    EXPECT_TRUE(range("2...5") < range("3...4"));
    EXPECT_FALSE(range("3...4") < range("2...5"));
    EXPECT_FALSE(range("3...9") < range("3...4"));
    EXPECT_FALSE(range("3...4") < range("3...9"));
    EXPECT_TRUE(range("3...9") <= range("3...4"));
    EXPECT_TRUE(range("3...9") >= range("3...4"));
    EXPECT_TRUE(range(std::nullopt) < range("1...2"));
    EXPECT_TRUE(range(std::nullopt) > range("-1...0"));
    EXPECT_FALSE(range("5...2") < range(std::nullopt)); // unreadable: lower bound 0
    EXPECT_FALSE(range(std::nullopt) < range("5...2"));
    // The form wrapped in angle brackets still orders above "0...0".
    EXPECT_TRUE(range("<0.5...1>") > range("0...0"));

    std::vector<PinnedRange> ranges{range("7...8"), range("-2...0"), range(std::nullopt), range("1...1")};
    // Sorting by lower bound gives "-2...0", then the absent range at 0, then "1...1", then
    // "7...8".
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges[0].range, "-2...0");
    EXPECT_FALSE(ranges[1].range);
    EXPECT_EQ(ranges[3].range, "7...8");
}

// ---- labelled initialisers ------------------------------------------------------------------------------

TEST(RecordFactories, SetExactlyTheirArguments) {
    // With every argument nullopt, the three text fields are still written, while the id, volume
    // and waitForCompletion are left absent instead of being defaulted.
    const auto sound =
        GameSound::make(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(keysOf(sound), (Keys{"type", "filename", "fileExtension"}));

    // All eleven arguments become eleven written keys; randomPositionRange is not among them and
    // stays absent.
    const auto device = DeviceProperties::make("iPhone15", "{1,2}", "{3,4}", "{0,0}", "{0,0}", "{5,0}", 12.0,
                                               "{1,1}", "{2,2}", "{9,9}", "{0,10}");
    EXPECT_FALSE(device.randomPositionRange);
    EXPECT_EQ(device.fontSize, 12.0);
    EXPECT_EQ(device.altPosition, "{9,9}");
    EXPECT_EQ(keysOf(device).size(), 11u);

    // A nullopt image becomes an empty string and is the only key written; the other arguments
    // stay absent.
    const auto checkpoints = CheckPointData::make(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(checkpoints.image, "");
    EXPECT_EQ(keysOf(checkpoints), Keys{"image"});

    // An empty soundEffects list is still written. The keys come out in a fixed order that differs
    // from the argument order.
    const auto artifacts = Artifacts::make(std::vector<Artifact>(1), 3, std::vector<GameSound>{});
    EXPECT_EQ(keysOf(artifacts), (Keys{"artifacts", "soundEffects", "startArtifactNumber"}));
    const auto shields = Shields::make("shield", std::nullopt, std::vector<GameSound>{});
    EXPECT_EQ(keysOf(shields), (Keys{"image", "soundEffects"}));
    // Each nullopt argument leaves its key out, so only three keys remain.
    EXPECT_EQ(keysOf(Actions::make("in", "Stand", std::nullopt, std::nullopt, std::nullopt, "Die")),
              (Keys{"initial", "idle", "death"}));

    // make draws a fresh id for the edge, and the nullopt third argument leaves its key out.
    const auto edge = EdgePhysics::make("{-9999,0}", "{9999,0}", std::nullopt, "0,1");
    EXPECT_TRUE(edge.id);
    EXPECT_EQ(keysOf(edge), (Keys{"id", "startPoint", "endPoint", "framesAffected"}));
    const auto point = Point::make("{1.0,2.0}");
    EXPECT_FALSE(point.action);
    const auto poly = PolyPhysics::make("both", {point, Point::make("{3,4}")}, "idle,move", std::nullopt);
    EXPECT_EQ(poly.points.size(), 2u);
    // An empty action string is written as a key, unlike a nullopt one.
    const auto radius = RadiusPhysics::make(5, std::nullopt, "", std::nullopt);
    EXPECT_EQ(keysOf(radius), (Keys{"id", "action", "radius"}));
    const auto rect = RectanglePhysics::make("{40.0,20.0}", "{0.0,5.0}", "", std::nullopt);
    EXPECT_EQ(rect.center, "{0.0,5.0}");
}

// ---- engine defaults -------------------------------------------------------------------------------------

TEST(BaseConfigCoding, EnumerationsByRawValueAndEveryKeyRequired) {
    // BaseConfig writes its enumerations as the integer raw value, defaultScaleMode as text, and
    // the anchor point and scene size as two-element arrays of reals. Every key is required on
    // reading, and an unknown extra key is ignored.
    const BaseConfig defaults;
    const std::string xml = encodeRecord(defaults);
    EXPECT_NE(
        xml.find(
            "<dict>\n\t<key>darkMode</key>\n\t<false/>\n\t<key>defaultImageType</key>\n\t<integer>4</"
            "integer>\n"
            "\t<key>defaultSoundType</key>\n\t<integer>13</integer>\n\t<key>defaultImageScale</key>\n"
            "\t<integer>3</integer>\n\t<key>defaultSceneOrientation</key>\n\t<integer>2</integer>\n"
            "\t<key>defaultScaleMode</key>\n\t<string>aspectFit</string>\n\t<key>defaultAnchorPoint</key>\n"
            "\t<array>\n\t\t<real>0.5</real>\n\t\t<real>0.5</real>\n\t</array>\n"
            "\t<key>defaultSceneSize</key>\n\t<array>\n\t\t<real>1024</real>\n\t\t<real>768</real>\n"
            "\t</array>\n</dict>"),
        std::string::npos)
        << xml;
    auto back = decodeRecord<BaseConfig>(xml);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(fieldsEqual(*back, defaults));

    // Changing every enumeration must change the integers written, and the record must still read
    // back field for field.
    BaseConfig custom;
    custom.darkMode = true;
    custom.defaultImageType = imageType::svg;
    custom.defaultSoundType = soundType::mp3;
    custom.defaultImageScale = imageScaling::x3;
    custom.defaultSceneOrientation = sceneOrientationType::portrait;
    custom.defaultAnchorPoint = {0, 1};
    custom.defaultSceneSize = {2732, 2048};
    const std::string customXML = encodeRecord(custom);
    EXPECT_NE(customXML.find("<key>defaultImageType</key>\n\t<integer>5</integer>\n"
                             "\t<key>defaultSoundType</key>\n\t<integer>8</integer>\n"
                             "\t<key>defaultImageScale</key>\n\t<integer>4</integer>\n"
                             "\t<key>defaultSceneOrientation</key>\n\t<integer>1</integer>"),
              std::string::npos)
        << customXML;
    auto customBack = decodeRecord<BaseConfig>(customXML);
    ASSERT_TRUE(customBack);
    EXPECT_TRUE(fieldsEqual(*customBack, custom));

    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = xml;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Failures are compared exactly: a missing key, raw values 7 and 0 that match no case, a
    // string where the raw integer belongs, and a scene size array holding only one number.
    const std::pair<std::string, std::string> failures[] = {
        {replace("\t<key>darkMode</key>\n\t<false/>\n", ""), "missing required key \"darkMode\""},
        {replace("<integer>4</integer>", "<integer>7</integer>"),
         "defaultImageType: no case has the raw value 7"},
        {replace("<integer>4</integer>", "<integer>0</integer>"),
         "defaultImageType: no case has the raw value 0"},
        {replace("<integer>4</integer>", "<string>png</string>"),
         "defaultImageType: expected an integer, found a string"},
        {replace("\t\t<real>768</real>\n", ""),
         "defaultSceneSize: expected an array of two numbers, found 1"},
    };
    for (const auto& [bytes, error] : failures) {
        auto r = decodeRecord<BaseConfig>(bytes);
        ASSERT_FALSE(r) << error;
        EXPECT_EQ(r.error(), error);
    }
    // An unknown extra key at the top is accepted and ignored.
    auto extra = decodeRecord<BaseConfig>(replace("<dict>\n", "<dict>\n\t<key>extra</key>\n\t<true/>\n"));
    EXPECT_TRUE(extra) << extra.error();
}

// LoadedConfig holds the same settings as optionals and raw text. An empty dict decodes with all
// of them absent and writes no keys, and defaultImageType keeps "jpg" as text instead of mapping
// it to a case.
TEST(BaseConfigCoding, LoadedConfigKeepsAbsenceAndTexts) {
    const auto empty = decoded<LoadedConfig>("<dict/>");
    EXPECT_FALSE(empty.darkMode || empty.defaultImageType || empty.defaultSoundType ||
                 empty.defaultImageScale);
    EXPECT_TRUE(keysOf(empty).empty());
    auto list = decodeRecord<std::vector<LoadedConfig>>(
        plistOf("<array><dict><key>darkMode</key><true/><key>defaultImageType</key><string>jpg</string></"
                "dict></array>"));
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(list->at(0).darkMode, true);
    EXPECT_EQ(list->at(0).defaultImageType, "jpg");
    EXPECT_FALSE(list->at(0).defaultSoundType);
}
