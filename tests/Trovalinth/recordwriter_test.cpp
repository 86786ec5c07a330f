/*
 * Checks that the record writer produces exactly the bytes a reference property-list library
 * writes for the same value tree. This is tested across the fixture files and across records
 * filled with generated values, and texts that an XML property list cannot hold must fail with
 * their key path. Each check compares encodeRecordXML and encodeRecord against the reference, then
 * decodes the bytes and compares the values.
 */
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"
#include "plistreference.h"
#include "recordfill.h"

#include "platform/foundation/files.h"

#include <gtest/gtest.h>

using namespace trovalinth;
using platform::plist::valueEqual;

namespace {

// Written straight from the fields, and by the reference library from the record's value tree.
template <class T> void expectReferenceBytes(const T& record, const std::string& what) {
    // encodeRecordXML returns either the text or an error, while encodeRecord returns plain text,
    // which comes back empty when writing fails.
    auto ours = encodeRecordXML(record);
    ASSERT_TRUE(ours) << what << ": " << ours.error();
    // The reference bytes come from the reference library serialising a tree built from the
    // record's value node, independent of the record writer.
    const std::string reference = plistreference::xml(plistreference::tree(encodeValue(record).node()));
    EXPECT_EQ(std::string(*ours), reference) << what;
    EXPECT_EQ(std::string(encodeRecord(record)), reference) << what;
    auto back = decodeRecord<T>(*ours);
    ASSERT_TRUE(back) << what << ": " << back.error();
    EXPECT_TRUE(valueEqual(*back, record)) << what;
}

template <class T> void expectFixtureBytes(const std::string& file) {
    auto bytes = platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/" + file);
    ASSERT_TRUE(bytes) << file;
    auto record = decodeRecord<T>(*bytes);
    ASSERT_TRUE(record) << file << ": " << record.error();
    expectReferenceBytes(*record, file);
}

// listLength sets how many entries the Filler puts in each list, so 0 gives records whose lists
// are all empty.
template <class T> T filled(size_t listLength) {
    T record;
    recordtest::Filler filler;
    filler.listLength = listLength;
    filler.fill(record, "");
    return record;
}

} // namespace

TEST(RecordWriter, WritesTheReferenceLibrarysBytesForEveryFixture) {
    expectFixtureBytes<SceneConfig>("records/level_full.plist");
    expectFixtureBytes<SceneConfig>("loaders/Level.plist");
    expectFixtureBytes<SceneConfig>("obstacle/Level.plist");
    expectFixtureBytes<SceneConfig>("enemy/Level.plist");
    expectFixtureBytes<ObstacleConfig>("loaders/ObstacleList.plist");
    expectFixtureBytes<ObstacleConfig>("obstacle/ObstacleList.plist");
    expectFixtureBytes<ObstacleConfig>("enemy/ObstacleList.plist");
    expectFixtureBytes<CharacterConfig>("loaders/CharacterList.plist");
    expectFixtureBytes<CharacterConfig>("enemy/CharacterList.plist");
    expectFixtureBytes<std::vector<GenericObject>>("loaders/ObjectList.plist");
    expectFixtureBytes<std::vector<LoadedConfig>>("loaders/AppDefaults.plist");
}

TEST(RecordWriter, WritesTheReferenceLibrarysBytesForGeneratedRecords) {
    // Lists of zero, one and two entries cover the empty, single and multiple cases of array
    // writing.
    for (size_t length : {0u, 1u, 2u}) {
        expectReferenceBytes(filled<SceneConfig>(length), "level file, lists of " + std::to_string(length));
        expectReferenceBytes(filled<ObstacleConfig>(length), "obstacle list");
        expectReferenceBytes(filled<CharacterConfig>(length), "character list");
        expectReferenceBytes(filled<std::vector<GenericObject>>(length), "object list");
    }
    // Texts with markup and characters beyond ASCII, numbers at their limits.
    SceneConfig config = filled<SceneConfig>(1);
    Level& level = config.levels->front();
    // The text mixes characters that need XML escaping, two- and four-byte UTF-8 sequences, a tab
    // and a newline.
    level.settings.scaleMode = "<fill> & \"fit\" 'n' caf\xC3\xA9 \xF0\x9F\x8E\xAE\ttab\nline";
    ObstacleLevelItem& item = level.obstacles->front();
    item.name = "";
    // Negative zero, a tiny real and the 64-bit integer extremes test number formatting at its
    // limits.
    item.zPosition = -0.0;
    item.properties->alpha = 1e-300;
    item.properties->allowedTimesToHit = INT64_MIN;
    item.properties->repeatCount = INT64_MAX;
    expectReferenceBytes(config, "texts and limits");
}

// A NUL character cannot appear in an XML property list, so writing fails and the error names the
// path to the text. encodeRecord then returns an empty string.
TEST(RecordWriter, RefusesATextWithNULNamingItsKeyPath) {
    SceneConfig config = filled<SceneConfig>(2);
    (*config.levels)[1].obstacles->at(1).name = std::string("crate\0two", 9);
    auto written = encodeRecordXML(config);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(),
              "levels[1].obstacles[1].name: the text holds U+0000, which an XML property list "
              "cannot hold");
    EXPECT_TRUE(encodeRecord(config).empty());

    (*config.levels)[1].obstacles->at(1).name = "crate";
    (*config.levels)[0].settings.scaleMode = "fill\xFF";
    // The byte 0xFF never occurs in valid UTF-8, so writing fails here too, naming the settings
    // path.
    EXPECT_EQ(
        encodeRecordXML(config).error(),
        "levels[0].settings.scaleMode: the text is not valid UTF-8, which an XML property list cannot hold");
}
