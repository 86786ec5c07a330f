/*
 * Tests the editor's record types: how strict plist decoding is about keys, round trips through
 * XML coding, equality and hashing, and ordering by name. plistDocument wraps a fragment into a
 * full plist document, and item builds a fileItem that varies only in name and folder. Decoding
 * requires every known key, including tag, but skips unknown keys. Equality compares every field,
 * while ordering compares only names, so two items can be unequal without either sorting before
 * the other.
 */
#include "Trovalinth_Stagewright/Model/EditorRecords.h"

#include "platform/plist/coding.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_set>

using namespace stagewright;
namespace plist = platform::plist;

namespace {

// The body supplies the top-level value, such as a <dict>, so decode sees a complete document.
std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// A UUID in text form, used as a decoded tag so it can be compared with uuidString().
const char* const kTag = "8C3E4B1A-2F5D-4E6A-9B7C-0D1E2F3A4B5C";

// The type is always "wav". Callers vary only the name and the folder, which defaults to a sounds
// path.
fileItem item(const std::string& name, const std::string& folder = "/ws/Assets/Sounds/") {
    fileItem f;
    f.folder = folder;
    f.name = name;
    f.type = "wav";
    return f;
}

} // namespace

TEST(EditorRecords, FileItemKeysAreRequiredAndUnknownKeysIgnored) {
    // Holds every fileItem key except tag, so each case below can add its own tag or leave it out.
    const std::string complete =
        "<key>folder</key><string>/a/</string><key>name</key><string>n</string>"
        "<key>type</key><string>png</string><key>sceneObjectType</key><integer>3</integer>";
    const std::string tag = std::string("<key>tag</key><string>") + kTag + "</string>";

    // With no tag the decode fails, and the error text names the missing key.
    auto missingTag = plist::decode<fileItem>(plistDocument("<dict>" + complete + "</dict>"));
    EXPECT_FALSE(missingTag.ok());
    EXPECT_NE(missingTag.error().find("tag"), std::string::npos) << missingTag.error();

    // The unknown colour key is skipped, and the integer 3 decodes as sceneObjectType::coin.
    auto extra = plist::decode<fileItem>(
        plistDocument("<dict>" + complete + tag + "<key>colour</key><string>red</string></dict>"));
    ASSERT_TRUE(extra.ok()) << extra.error();
    EXPECT_EQ(extra->name, "n");
    EXPECT_EQ(extra->sceneObjectType, sceneObjectType::coin);
    EXPECT_EQ(extra->tag.uuidString(), kTag);

    // A tag given as an integer rather than a string is rejected, not ignored.
    auto wrongType = plist::decode<fileItem>(
        plistDocument("<dict>" + complete + "<key>tag</key><integer>1</integer></dict>"));
    EXPECT_FALSE(wrongType.ok());
}

TEST(EditorRecords, CodingRoundTrips) {
    // The non-ASCII name checks that UTF-8 text comes back unchanged after coding.
    fileItem f = item("Ä-sound");
    f.sceneObjectType = sceneObjectType::ground;
    auto f2 = plist::decode<fileItem>(plist::encodeXML(f).view());
    ASSERT_TRUE(f2.ok()) << f2.error();
    EXPECT_EQ(*f2, f);

    // The fractional width 1024.5 checks that sizes keep non-integer values through coding.
    sceneSizes s{deviceName::iPad, {1024.5, 768}, UUID()};
    auto s2 = plist::decode<sceneSizes>(plist::encodeXML(s).view());
    ASSERT_TRUE(s2.ok()) << s2.error();
    EXPECT_EQ(*s2, s);

    recentDocumentItem r{"Level 1.plist", "/Users/me/Levels/", UUID()};
    auto r2 = plist::decode<recentDocumentItem>(plist::encodeXML(r).view());
    ASSERT_TRUE(r2.ok()) << r2.error();
    EXPECT_EQ(*r2, r);

    appConfig config;
    config.base.defaultImageType = imageType::jpeg;
    config.base.defaultSceneSize = {1024, 768};
    config.base.defaultScaleMode = "resizeFill";
    // The list repeats showsPhysics. The separate comparison of debugOptions shows that both order
    // and the duplicate survive, so it is kept as a sequence, not a set.
    config.debugOptions = {DebugOption::showsPhysics, DebugOption::showsFPS, DebugOption::showsPhysics};
    const auto bytes = plist::encodeXML(config);
    auto config2 = plist::decode<appConfig>(bytes.view());
    ASSERT_TRUE(config2.ok()) << config2.error();
    EXPECT_EQ(*config2, config);
    EXPECT_EQ(config2->debugOptions, config.debugOptions);
}

TEST(EditorRecords, RecentDocumentIgnoresExtraKeys) {
    auto r = plist::decode<recentDocumentItem>(plistDocument(
        std::string("<dict><key>name</key><string>a.plist</string><key>folderPath</key><string>/x/</string>"
                    "<key>createdDate</key><string>today</string><key>tag</key><string>") +
        kTag + "</string></dict>"));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->name, "a.plist");
    EXPECT_EQ(r->folderPath, "/x/");
}

TEST(EditorRecords, EqualityTakesEveryFieldAndHashAgrees) {
    fileItem a = item("beep"), b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<fileItem>{}(a), std::hash<fileItem>{}(b));
    // A fresh UUID changes only the tag, so a and b become unequal. Neither is less than the other
    // because ordering looks only at names.
    b.tag = UUID();
    EXPECT_NE(a, b); // same file, another listing
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);

    // Canonically equivalent names are equal and hash alike.
    fileItem composed = item("caf\xC3\xA9"), decomposed = composed;
    // Here é is written as e followed by a combining accent, where composed holds it as one code
    // point.
    decomposed.name = "cafe\xCC\x81";
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<fileItem>{}(composed), std::hash<fileItem>{}(decomposed));

    groundOrderItem g1;
    g1.distance = {10, 20};
    groundOrderItem g2 = g1;
    EXPECT_EQ(g1, g2);
    g2.distance.height = 21;
    EXPECT_NE(g1, g2);
    // g3 differs from g1 only by the sign of a zero width. They must still be equal and hash
    // alike, so the hash treats -0.0 like 0.0, as == on doubles does.
    groundOrderItem g3 = g1;
    g3.distance.width = -0.0;
    g1.distance.width = 0.0;
    g3.distance.height = g1.distance.height;
    EXPECT_EQ(g1, g3);
    EXPECT_EQ(std::hash<groundOrderItem>{}(g1), std::hash<groundOrderItem>{}(g3));

    std::unordered_set<levelPickerModel> rows;
    const UUID tag;
    // Inserting the same name and tag twice leaves a single row, so levelPickerModel's hash and
    // equality agree.
    rows.insert({"Scene: " + tag.uuidString(), tag});
    rows.insert({"Scene: " + tag.uuidString(), tag});
    EXPECT_EQ(rows.size(), 1u);
}

TEST(EditorRecords, OrderingByName) {
    const struct {
        const char* a;
        const char* b;
        bool less;
    } table[] = {
        {"Zebra", "apple", true},  // upper case before lower case
        {"Banana", "apple", true}, // a capital B precedes a small a
        {"apple", "Zebra", false},  {"tile1", "tile2", true},
        {"tile2", "tile10", false}, // text order, not numeric
        {"same", "same", false},    {"", "a", true},
        {"\xC3\xA9", "z", false},  // é (U+00E9) after z
        {"e\xCC\x81", "z", false}, // decomposed é compares as composed
    };
    // Each pair goes through both fileItem's < and textLess, so the two must give the same order
    // for every row in the table.
    for (const auto& row : table) {
        EXPECT_EQ(item(row.a) < item(row.b), row.less) << row.a << " < " << row.b;
        EXPECT_EQ(textLess(row.a, row.b), row.less) << row.a << " < " << row.b;
    }
    fileItem x = item("x"), y = item("y");
    // All the relational operators follow the same name order, including reflexive <= and >= on x.
    EXPECT_TRUE(x <= y && !(x >= y) && y > x && y >= x && x <= x && x >= x);

    recentDocumentItem r1{"B.plist", "/", UUID()}, r2{"a.plist", "/", UUID()};
    // recentDocumentItem orders by name as well, so "B.plist" comes before "a.plist".
    EXPECT_TRUE(r1 < r2);
}

TEST(EditorRecords, SortIsStableByName) {
    std::vector<fileItem> rows{item("b", "1"), item("a", "1"), item("b", "2"),
                               item("B", "1"), item("a", "2"), item("b", "3")};
    // Names repeat across folders "1", "2" and "3". Equal names must keep their input order, so
    // b1, b2 and b3 stay in sequence while the capital B moves to the front.
    sortFileItems(rows);
    std::vector<std::string> got;
    for (const auto& r : rows)
        got.push_back(r.name + r.folder);
    EXPECT_EQ(got, (std::vector<std::string>{"B1", "a1", "a2", "b1", "b2", "b3"}));
}

TEST(EditorRecords, SceneSizesSortByDeviceCaseName) {
    std::vector<sceneSizes> rows;
    for (auto d : {deviceName::none, deviceName::iPhone15Pro, deviceName::iPad, deviceName::iPhone15,
                   deviceName::defaultDevice, deviceName::iPhoneSE3rdGen})
        rows.push_back({d, {1, 1}, UUID()});
    // sceneSizes compare by the text of the device case name, so iPhone15 precedes iPhone15Pro as
    // its prefix, and none sorts last.
    std::stable_sort(rows.begin(), rows.end());
    std::vector<deviceName> got;
    for (const auto& r : rows)
        got.push_back(r.name);
    EXPECT_EQ(got, (std::vector<deviceName>{deviceName::defaultDevice, deviceName::iPad, deviceName::iPhone15,
                                            deviceName::iPhone15Pro, deviceName::iPhoneSE3rdGen,
                                            deviceName::none}));
}
