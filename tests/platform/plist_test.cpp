/*
 * Exercises the property-list layer from end to end. Value trees are written with toXML or
 * toBinary, Document::parse reads either format back into Node views, and decode<T> maps a
 * document onto records whose coded fields are listed by fieldList. Inner and Outer are such
 * records; they compare with fieldsEqual, and PLIST_HASHABLE gives Outer a std::hash. The tests
 * cover the exact XML layout, how strictly number texts and ranges are read, nesting and
 * decoded-size limits, independence from the locale, key-path error messages and allocation
 * failure. GermanNumbers changes the thread's locale only while it is alive, so it must outlive
 * the calls it is meant to affect.
 */
#include "platform/plist/coding.h"
#include "plistcrafted.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale.h>
#include <unordered_set>

using namespace platform;
using namespace platform::plist;

namespace {

// Puts the XML declaration and the plist element around a body, but no DOCTYPE line, so these
// tests also show that the reader accepts documents without one.
std::string xmlDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A record with one required text and one optional number: "items[1]: missing required key
// \"name\"" shows that a plain field must be present, while size may be absent.
struct Inner {
    using Self = Inner;
    std::string name;
    std::optional<double> size;
    // Ties each key to its member; both encoding and decoding walk this list, and keys match
    // case-sensitively, so "Count" does not satisfy count.
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(name), PLIST_FIELD(size)};
    }
    // Compares field by field on values: the tests expect canonically equivalent texts to be
    // equal, 0.0 to equal -0.0, NaN to be unequal to itself, and an absent number to be unequal to
    // zero.
    friend bool operator==(const Inner& a, const Inner& b) { return fieldsEqual(a, b); }
};

struct Outer {
    using Self = Outer;
    // A record built in code gets a fresh UUID, but decoding leaves id empty when the key is
    // absent, so two default-constructed Outers are unequal.
    std::optional<UUID> id = UUID();
    std::optional<std::string> title;
    // Not optional, so decoding a dictionary without "count" fails with "missing required key".
    int64_t count = 0;
    // The true default only applies to records built in code; a decoded document without "flag"
    // leaves it empty.
    std::optional<bool> flag = true;
    std::optional<std::vector<Inner>> items;
    std::optional<Inner> main;
    // Coded as an array of exactly two numbers; a one-element array is refused, and the error
    // names the count it found.
    std::optional<CGPoint> point;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),   PLIST_FIELD(title), PLIST_FIELD(count),
                                          PLIST_FIELD(flag), PLIST_FIELD(items), PLIST_FIELD(main),
                                          PLIST_FIELD(point)};
    }
    friend bool operator==(const Outer& a, const Outer& b) { return fieldsEqual(a, b); }
};

// Switches the calling thread to a comma-decimal locale for the scope.
class GermanNumbers {
public:
    // newlocale returns null when de_DE.UTF-8 is not installed; the thread's locale is then left
    // alone, and available() lets the test skip.
    GermanNumbers() : locale_(newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr))) {
        // uselocale changes only the calling thread and returns the locale that was in use, which
        // is kept for restoring.
        if (locale_) previous_ = uselocale(locale_);
    }
    // The old locale is restored before the new one is freed, because a locale must not be freed
    // while the thread is still using it.
    ~GermanNumbers() {
        if (locale_) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    bool available() const { return locale_ != nullptr; }

private:
    locale_t locale_;
    // Stays null when no locale was created; the destructor reads it only when locale_ is set.
    locale_t previous_ = nullptr;
};

} // namespace

// Gives Outer a std::hash, used both to compare hashes and as the key of an unordered_set; the
// tests expect equal records to hash alike.
PLIST_HASHABLE(Outer);

// A value whose reading always runs out of memory.
struct Exhausting {};
// Every decode throws bad_alloc, so the test can check that decoding turns the exception into an
// error carrying the key path of the element that threw.
template <> struct platform::plist::Coding<Exhausting> {
    static bool decode(Node, Exhausting&, Decoder&) { throw std::bad_alloc(); }
};

// Keys come out in the order they were set, not sorted; &, < and > are escaped; an empty array is
// self-closing; and each nesting level adds one tab.
TEST(PropertyList, WritesTheOriginalXMLLayoutWithKeysInInsertionOrder) {
    Value root = Value::dictionary();
    root.set("zeta", Value::string("a&b<c>"));
    root.set("alpha", Value::real(0.5));
    root.set("count", Value::integer(-5));
    root.set("empty", Value::array());
    Value list = Value::array();
    Value inner = Value::dictionary();
    inner.set("flag", Value::boolean(true));
    list.append(std::move(inner));
    root.set("list", std::move(list));

    EXPECT_EQ(toXML(root), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n"
                           "<dict>\n"
                           "\t<key>zeta</key>\n"
                           "\t<string>a&amp;b&lt;c&gt;</string>\n"
                           "\t<key>alpha</key>\n"
                           "\t<real>0.5</real>\n"
                           "\t<key>count</key>\n"
                           "\t<integer>-5</integer>\n"
                           "\t<key>empty</key>\n"
                           "\t<array/>\n"
                           "\t<key>list</key>\n"
                           "\t<array>\n"
                           "\t\t<dict>\n"
                           "\t\t\t<key>flag</key>\n"
                           "\t\t\t<true/>\n"
                           "\t\t</dict>\n"
                           "\t</array>\n"
                           "</dict>\n"
                           "</plist>\n");
}

// The same content arrives by two routes, XML text and binary made by toBinary from an equal
// Value, and both must give identical Node views.
TEST(PropertyList, ReadsXMLAndBinaryAlike) {
    const std::string xml =
        xmlDocument("<dict><key>s</key><string>x &amp; y</string><key>r</key><real>0.1</real>"
                    "<key>i</key><integer>-7</integer><key>b</key><false/>"
                    "<key>a</key><array><integer>1</integer><integer>2</integer></array></dict>");
    auto fromXML = Document::parse(xml);
    ASSERT_TRUE(fromXML) << fromXML.error();
    Value copy = Value::dictionary();
    copy.set("s", Value::string("x & y"));
    copy.set("r", Value::real(0.1));
    copy.set("i", Value::integer(-7));
    copy.set("b", Value::boolean(false));
    Value a = Value::array();
    a.append(Value::integer(1));
    a.append(Value::integer(2));
    copy.set("a", std::move(a));
    auto fromBinary = Document::parse(toBinary(copy));
    ASSERT_TRUE(fromBinary) << fromBinary.error();

    // Runs the same checks over both documents through pointers, so no Document is copied.
    for (const Document* doc : {&*fromXML, &*fromBinary}) {
        Node root = doc->root();
        EXPECT_EQ(root.type(), Type::Dictionary);
        EXPECT_EQ(root.count(), 5u);
        EXPECT_EQ(root.find("s").string(), "x & y");
        // An exact comparison: both readers must produce the same nearest double for 0.1.
        EXPECT_EQ(root.find("r").number(), 0.1);
        EXPECT_EQ(root.find("i").integer(), -7);
        EXPECT_EQ(root.find("b").boolean(), false);
        std::vector<Node> items;
        root.find("a").elements(items);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[1].integer(), 2);
        // Looking up an absent key gives a Node that tests false instead of failing.
        EXPECT_FALSE(root.find("missing"));
        std::vector<Entry> entries;
        root.entries(entries);
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries[0].key(), "s");
        // keyIs compares exactly, so case matters.
        EXPECT_TRUE(entries[3].keyIs("b"));
        EXPECT_FALSE(entries[3].keyIs("B"));
    }
}

TEST(PropertyList, RefusesTextsTheLibraryWouldReadAsZero) {
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"<array>\n<real>abc</real></array>", "misformatted real \"abc\" on line 4"},
        {"<array><real></real></array>", "empty real"},
        {"<array><real>1.5x</real></array>", "misformatted real \"1.5x\""},
        {"<array><real>1,5</real></array>", "misformatted real \"1,5\""},
        {"<array><integer>12a</integer></array>", "misformatted integer \"12a\""},
        {"<array><integer> </integer></array>", "empty integer"},
        // Beyond -2^63 ... 2^64 - 1 the library keeps the nearest or the low 64 bits.
        {"<array><integer>18446744073709551616</integer></array>",
         "integer out of range \"18446744073709551616\""},
        {"<array><integer>-9223372036854775809</integer></array>", "integer out of range"},
        {"<array><integer>0x10000000000000000</integer></array>", "integer out of range"},
    };
    for (const Case& c : cases) {
        auto doc = Document::parse(xmlDocument(c.body));
        ASSERT_FALSE(doc) << c.body;
        EXPECT_NE(doc.error().find(c.message), std::string::npos) << doc.error();
    }
    // Numbers the reader accepts (blanks around a real, a sign, infinity, a hexadecimal integer), and
    // reals hidden in texts, comments and CDATA.
    auto doc = Document::parse(xmlDocument("<array><real> 1e3 </real><real>-0.5</real><real>+infinity</real>"
                                           "<integer>0x10</integer><integer>-3</integer>"
                                           "<string><![CDATA[<real>abc</real>]]></string>"
                                           "<!-- <real>abc</real> --></array>"));
    ASSERT_TRUE(doc) << doc.error();
    std::vector<Node> items;
    doc->root().elements(items);
    // Six items: three reals, two integers and the CDATA text; the comment adds none. Item 3 is
    // 0x10, which is 16.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].number(), 1000.0);
    EXPECT_EQ(items[3].integer(), 16);
    EXPECT_EQ(items[5].string(), "<real>abc</real>");

    auto bounds =
        Document::parse(xmlDocument("<array><integer>9223372036854775807</integer>"
                                    "<integer>-9223372036854775808</integer><integer>010</integer></array>"));
    ASSERT_TRUE(bounds) << bounds.error();
    bounds->root().elements(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].integer(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(items[1].integer(), std::numeric_limits<int64_t>::min());
    // -2^63 is exactly representable as a double, so number() gives it without rounding.
    EXPECT_EQ(items[1].number(), -9223372036854775808.0);
    EXPECT_EQ(items[2].integer(), 10); // decimal, as the format's other readers read it

    // A binary list holding a 16-byte integer (a value beyond the signed range), and our own binary
    // output of the signed extremes.
    const unsigned char wide[] = {
        'b',  'p',  'l',  'i',  's',  't',  '0',  '0',  0xA1, 0x01, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x0A, 0,    0,    0,    0, 0, 0, 1, 1, 0, 0, 0, 0,    0,
        0,    0,    2,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 27};
    auto wideDoc = Document::parse(std::string_view(reinterpret_cast<const char*>(wide), sizeof wide));
    ASSERT_TRUE(wideDoc) << wideDoc.error();
    wideDoc->root().elements(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].unsignedInteger(), std::numeric_limits<uint64_t>::max());
    // integer() gives nullopt, rather than a wrapped value, when the stored value does not fit
    // int64_t.
    EXPECT_EQ(items[0].integer(), std::nullopt);
    Value extremes = Value::array();
    extremes.append(Value::integer(std::numeric_limits<int64_t>::min()));
    extremes.append(Value::integer(-1));
    // Reads the signed extremes back through our own binary writer, so negative values must
    // survive it.
    auto extremesDoc = Document::parse(toBinary(extremes));
    ASSERT_TRUE(extremesDoc) << extremesDoc.error();
    extremesDoc->root().elements(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].integer(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(items[1].integer(), -1);
}

// 100000 nested arrays in XML must be refused with "nesting too deep" instead of exhausting the
// stack.
TEST(PropertyList, MalformedAndHostileDataFailsWithoutCrashing) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    for (int i = 0; i < 100000; ++i)
        deep += "</array>";

    // A binary list nested deeper than the limit: built level by level.
    Value root = Value::array();
    {
        std::vector<Value> chain;
        // Ten levels beyond maximumDepth, so the limit is surely passed.
        for (int i = 0; i < maximumDepth + 10; ++i)
            chain.push_back(Value::array());
        // Moves each array into its parent from the innermost one outward. Going forward would
        // append to elements already moved out, and chain[0] would keep only one level.
        for (size_t i = chain.size() - 1; i > 0; --i)
            chain[i - 1].append(std::move(chain[i]));
        root = std::move(chain[0]);
    }
    // The writer produces this tree without complaint; the depth limit is enforced when it is read
    // back.
    const std::string deepBinary = toBinary(root);

    // Empty input, plain text, a binary header followed by junk, an unclosed dictionary, a value
    // without a key, both over-deep lists, a truncated binary and a header followed by 0xFF bytes:
    // each must fail with a non-empty message.
    const std::string inputs[] = {"",
                                  "hello",
                                  "bplist00garbage",
                                  xmlDocument("<dict><key>a</key><string>x</string>"),
                                  xmlDocument("<dict><string>a</string></dict>"),
                                  xmlDocument(deep),
                                  deepBinary,
                                  deepBinary.substr(0, deepBinary.size() / 2),
                                  std::string("bplist00") + std::string(40, '\xff')};
    for (const std::string& bytes : inputs) {
        auto doc = Document::parse(bytes);
        EXPECT_FALSE(doc) << bytes.substr(0, 60);
        EXPECT_FALSE(doc.error().empty());
    }
    EXPECT_NE(Document::parse(deepBinary).error().find("nesting too deep"), std::string::npos);
    EXPECT_NE(Document::parse(xmlDocument(deep)).error().find("nesting too deep"), std::string::npos);
    // Three levels, well inside the limit, must still parse, so the limit does not reject ordinary
    // nesting.
    auto shallow = Document::parse(xmlDocument("<array><array><dict/></array></array>"));
    EXPECT_TRUE(shallow) << shallow.error();
}

TEST(PropertyList, RealsSurviveACommaDecimalLocale) {
    GermanNumbers german;
    if (!german.available()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char probe[16];
    // Shows that formatting on this thread really uses a comma, so the reader and writer checks
    // below test something.
    std::snprintf(probe, sizeof probe, "%.2f", 2.25);
    ASSERT_STREQ(probe, "2,25"); // the thread really uses a comma now

    auto doc = Document::parse(xmlDocument("<array><real>2.25</real><real>-0.125</real></array>"));
    ASSERT_TRUE(doc) << doc.error();
    std::vector<Node> items;
    doc->root().elements(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].number(), 2.25);
    EXPECT_EQ(items[1].number(), -0.125);

    Value v = Value::array();
    v.append(Value::real(2.25));
    v.append(Value::real(0.1));
    // The writer must still use a point, so its output does not depend on the locale.
    const std::string xml = toXML(v);
    EXPECT_NE(xml.find("<real>2.25</real>"), std::string::npos) << xml;
    auto back = Document::parse(xml);
    ASSERT_TRUE(back);
    back->root().elements(items);
    // Writing 0.1 must produce enough digits for the reader to restore exactly the same double.
    EXPECT_EQ(items[1].number(), 0.1);

    // The process-wide locale too (the application object sets it from the environment).
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        auto again = decode<Outer>(xmlDocument("<dict><key>count</key><integer>1</integer><key>main</key>"
                                               "<dict><key>name</key><string>n</string><key>size</key>"
                                               "<real>7.75</real></dict></dict>"));
        // Restored before any assertion, since a failing ASSERT returns from the test and would
        // leave the whole process in the new locale.
        std::setlocale(LC_ALL, saved.c_str());
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->main->size, 7.75);
    }
}

TEST(RecordCoding, AbsentEmptyAndUnknownKeys) {
    auto r =
        decode<Outer>(xmlDocument("<dict><key>count</key><integer>3</integer><key>items</key><array/>"
                                  "<key>comment</key><string>ignored</string><key>ID</key><string>x</string>"
                                  "</dict>"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->id);   // the default of a new record is not applied
    EXPECT_FALSE(r->flag); // nor this one
    EXPECT_FALSE(r->title);
    ASSERT_TRUE(r->items);
    EXPECT_TRUE(r->items->empty());
    EXPECT_FALSE(r->main);
    EXPECT_EQ(r->count, 3);

    const std::string xml = encodeXML(*r);
    // A present but empty vector is written as <array/>, unlike an absent optional, which is left
    // out entirely.
    EXPECT_NE(xml.find("<key>items</key>\n\t<array/>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<key>id</key>"), std::string::npos);
    // Unknown keys are not kept, so they do not come back when the record is written.
    EXPECT_EQ(xml.find("comment"), std::string::npos);
}

TEST(RecordCoding, RoundTripsEveryKind) {
    Outer o;
    o.title = "Tïtle";
    o.count = -42;
    o.flag = false;
    // The second Inner has no size, so an absent optional inside a nested record must also survive
    // the round trip.
    o.items = std::vector<Inner>{{"a", 1.5}, {"b", std::nullopt}};
    o.main = Inner{"m", 0.1};
    o.point = CGPoint{0.5, -2};
    auto back = decode<Outer>(encodeXML(o));
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(*back == o);
    EXPECT_EQ(std::hash<Outer>{}(*back), std::hash<Outer>{}(o));
    // encode gives a Value tree, and toBinary writes it, so the binary path is checked alongside
    // the XML one.
    auto binary = decode<Outer>(toBinary(encode(o)));
    ASSERT_TRUE(binary) << binary.error();
    EXPECT_TRUE(*binary == o);
}

TEST(RecordCoding, FailuresNameTheKeyPath) {
    struct Case {
        const char* body;
        const char* error;
    };
    // Errors are prefixed by the key path: a dot joins nested fields, [n] marks array elements,
    // and errors at the root have no prefix. The last case parses as a document because it fits 64
    // unsigned bits, but it does not fit count's int64_t.
    const Case cases[] = {
        {"<dict/>", "missing required key \"count\""},
        {"<array/>", "expected a dictionary, found an array"},
        {"<dict><key>count</key><string>1</string></dict>", "count: expected an integer, found a string"},
        {"<dict><key>count</key><real>1.5</real></dict>", "count: expected an integer, found a real"},
        {"<dict><key>count</key><integer>1</integer><key>items</key><array><dict><key>name</key>"
         "<string>a</string></dict><dict/></array></dict>",
         "items[1]: missing required key \"name\""},
        {"<dict><key>count</key><integer>1</integer><key>main</key><dict><key>name</key><string>a</string>"
         "<key>size</key><string>big</string></dict></dict>",
         "main.size: expected a number, found a string"},
        {"<dict><key>count</key><integer>1</integer><key>id</key><string>not-a-uuid</string></dict>",
         "id: invalid UUID text \"not-a-uuid\""},
        {"<dict><key>count</key><integer>1</integer><key>items</key><dict/></dict>",
         "items: expected an array, found a dictionary"},
        {"<dict><key>count</key><integer>1</integer><key>point</key><array><real>1</real></array></dict>",
         "point: expected an array of two numbers, found 1"},
        {"<dict><key>Count</key><integer>1</integer></dict>", "missing required key \"count\""},
        {"<dict><key>count</key><integer>18446744073709551615</integer></dict>",
         "count: integer out of range 18446744073709551615"},
    };
    for (const Case& c : cases) {
        auto r = decode<Outer>(xmlDocument(c.body));
        ASSERT_FALSE(r) << c.body;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(RecordCoding, IntegersServeAsNumbersAndIntegralRealsAsIntegers) {
    // count takes the integral real 4, size takes the integer 12, and point mixes the two kinds.
    auto r = decode<Outer>(
        xmlDocument("<dict><key>count</key><real>4</real><key>main</key><dict>"
                    "<key>name</key><string/><key>size</key><integer>12</integer></dict>"
                    "<key>point</key><array><integer>1</integer><real>2.5</real></array></dict>"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->count, 4);
    EXPECT_EQ(r->main->size, 12.0);
    EXPECT_EQ(r->point, (CGPoint{1, 2.5}));
}

TEST(RecordCoding, IntegersWiderThan32BitsDecodeWholeInBothFormats) {
    const std::vector<int64_t> values = {
        int64_t{1} << 31,
        -(int64_t{1} << 31) - 1,
        (int64_t{1} << 32) + 1,
        (int64_t{1} << 53) + 1, // the first integer a double cannot hold
        -(int64_t{1} << 40),
        std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::min(),
    };
    using plistcrafted::Binary;
    // A binary integer of eight bytes, big-endian, as the format stores one.
    const auto binaryInteger = [](int64_t v) {
        std::string out = Binary::marker(0x1, 3);
        // Writes the most significant byte first: for 2^31 the eight bytes are 00 00 00 00 80 00
        // 00 00.
        for (int shift = 56; shift >= 0; shift -= 8)
            out += static_cast<char>((static_cast<uint64_t>(v) >> shift) & 0xFF);
        return out;
    };
    std::string xmlList = "<array>";
    Binary binaryList;
    binaryList.add(Binary::arrayOfNext(static_cast<uint32_t>(values.size())));
    for (int64_t v : values) {
        const std::string text = std::to_string(v);
        xmlList += "<integer>" + text + "</integer>";
        binaryList.add(binaryInteger(v));
        // Written by hand, in each format: a record whose integer field holds the value.
        auto fromXML =
            decode<Outer>(xmlDocument("<dict><key>count</key><integer>" + text + "</integer></dict>"));
        ASSERT_TRUE(fromXML) << text << ": " << fromXML.error();
        EXPECT_EQ(fromXML->count, v) << "XML " << text;
        Binary binary;
        binary.add(Binary::marker(0xD, 1) + Binary::ref(1) + Binary::ref(2));
        binary.add(Binary::marker(0x5, 5) + "count");
        binary.add(binaryInteger(v));
        auto fromBinary = decode<Outer>(binary.bytes());
        ASSERT_TRUE(fromBinary) << text << ": " << fromBinary.error();
        EXPECT_EQ(fromBinary->count, v) << "binary " << text;
        // And written here, read back.
        Outer o;
        o.count = v;
        auto xmlBack = decode<Outer>(encodeXML(o));
        ASSERT_TRUE(xmlBack) << text << ": " << xmlBack.error();
        EXPECT_EQ(xmlBack->count, v) << "written XML " << text;
        auto binaryBack = decode<Outer>(toBinary(encode(o)));
        ASSERT_TRUE(binaryBack) << text << ": " << binaryBack.error();
        EXPECT_EQ(binaryBack->count, v) << "written binary " << text;
    }
    xmlList += "</array>";
    // All of them in a list, in each format.
    auto list = decode<std::vector<int64_t>>(xmlDocument(xmlList));
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(*list, values);
    auto binaryListBack = decode<std::vector<int64_t>>(binaryList.bytes());
    ASSERT_TRUE(binaryListBack) << binaryListBack.error();
    EXPECT_EQ(*binaryListBack, values);
    auto writtenXML = decode<std::vector<int64_t>>(encodeXML(values));
    ASSERT_TRUE(writtenXML) << writtenXML.error();
    EXPECT_EQ(*writtenXML, values);
    auto writtenBinary = decode<std::vector<int64_t>>(toBinary(encode(values)));
    ASSERT_TRUE(writtenBinary) << writtenBinary.error();
    EXPECT_EQ(*writtenBinary, values);
}

TEST(RecordCoding, EqualityFollowsValuesNotBytes) {
    Inner a{"caf\xC3\xA9", 0.0}, b{"cafe\xCC\x81", -0.0}; // precomposed and combining accent
    EXPECT_TRUE(a == b);
    Outer x, y;
    // The id is copied, because fresh identifiers always differ and would hide what is being
    // compared.
    y.id = x.id;
    x.main = a;
    y.main = b;
    EXPECT_TRUE(x == y);
    EXPECT_EQ(std::hash<Outer>{}(x), std::hash<Outer>{}(y));
    Inner n{"n", std::nan("")};
    EXPECT_FALSE(n == n);
    Inner absent{"n", std::nullopt}, zero{"n", 0.0};
    EXPECT_FALSE(absent == zero);
    Outer o1, o2;
    EXPECT_FALSE(o1 == o2); // fresh identifiers differ
    // x and y are equal and hash alike, so the set keeps one of them.
    std::unordered_set<Outer> set{x, y};
    EXPECT_EQ(set.size(), 1u);
}

TEST(RecordCoding, DecodingBuildsAtMostAMultipleOfTheDocumentSize) {
    // One long text referred to from many places: each place decodes into a copy of its own.
    plistcrafted::Binary b;
    // 4000 references to one 4000-byte text: the document is small, but copying every reference
    // would build 4000 × 4000 = 16,000,000 bytes.
    b.add(plistcrafted::Binary::array(std::vector<uint32_t>(4000, 1)));
    b.add(plistcrafted::Binary::marker(0x5, 4000) + std::string(4000, 't'));
    const std::string bytes = b.bytes();
    // Parsing accepts it; the size budget applies only when decoding from bytes.
    ASSERT_TRUE(Document::parse(bytes));
    auto texts = decode<std::vector<std::string>>(bytes);
    ASSERT_FALSE(texts);
    // The list is counted first, then each text as it is copied.
    const size_t room = maximumDecodedBytesPerByte * bytes.size() - 4000 * sizeof(std::string);
    EXPECT_EQ(texts.error(),
              "[" + std::to_string(room / 4000) + "]: the document decodes to more than its size allows");

    // A short list of them decodes; a value built by the program has no such bound.
    plistcrafted::Binary few;
    // Twenty copies come to about 80,000 bytes, which fits inside the budget.
    few.add(plistcrafted::Binary::array(std::vector<uint32_t>(20, 1)));
    few.add(plistcrafted::Binary::marker(0x5, 4000) + std::string(4000, 't'));
    auto decoded = decode<std::vector<std::string>>(few.bytes());
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->size(), 20u);
    auto document = Document::parse(bytes);
    // Decoding from a Node instead of bytes has no size budget, so all 4000 copies are built.
    auto unbounded = decode<std::vector<std::string>>(document->root());
    ASSERT_TRUE(unbounded) << unbounded.error();
    EXPECT_EQ(unbounded->size(), 4000u);
}

TEST(RecordCoding, AFailedAllocationRefusesTheDocumentWithItsKeyPath) {
    // Fails at the first element, so the error names [0], and bad_alloc becomes an error value
    // instead of escaping decode.
    auto r = decode<std::vector<Exhausting>>(xmlDocument("<array><true/><true/></array>"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "[0]: out of memory");
}
