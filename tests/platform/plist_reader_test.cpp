/*
 * Checks the property list reader and writers against a reference library and against hand-built
 * files. Fixtures and generated values go through Document::parse and plistreference::parse, and
 * the two trees are compared with plistreference::difference. Crafted files from plistcrafted
 * check that each refusal carries the expected message. PieceSource feeds the same bytes through
 * the streaming form of parse, and allocations::during measures what a parse allocates.
 * fromReference turns the library's tree back into a Value, so that our binary writer can be
 * checked on the same data.
 */
#include "allocations.h"
#include "platform/plist/coding.h"
#include "plistcrafted.h"
#include "plistreference.h"

#include "platform/foundation/files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform::plist;
using namespace std::string_view_literals;

namespace {

// Our tree of the bytes against the reference library's.
void expectSameTree(std::string_view bytes, const std::string& what) {
    // A failed ASSERT here returns only from this helper, so the calling test goes on to its next
    // comparison; our parse error is put in the message to show why ours refused.
    auto ours = Document::parse(bytes);
    auto reference = plistreference::parse(bytes);
    ASSERT_TRUE(ours) << what << ": " << ours.error();
    ASSERT_TRUE(reference) << what;
    EXPECT_EQ(plistreference::difference(ours->root(), reference), "") << what;
}

// Hands the bytes over a piece at a time, as much as asked for but never more than `cap` bytes at once
// (nothing from piece number `failAt` on); counts the pieces asked for.
struct PieceSource {
    // The bytes not yet handed out: each piece is cut from the front, so this view shrinks to
    // empty.
    std::string_view bytes;
    size_t cap = SIZE_MAX;
    // Compared with the count of calls before it is raised, so failAt 0 fails the very first
    // request.
    size_t failAt = SIZE_MAX;
    // Counts every call, including ones that return nullopt or an empty piece.
    size_t asked = 0;
    // The callable keeps `this`, so the PieceSource must outlive the parse that uses it. Once the
    // bytes run out it returns empty views, not nullopt. Example: 10 bytes, cap 4, and requests of
    // 100 give pieces of 4, 4 and 2, then empty ones.
    Pieces pieces() {
        return [this](size_t most) -> std::optional<std::string_view> {
            // With failAt 2, calls 0 and 1 return bytes and call 2 returns nullopt; asked is then
            // 3.
            if (asked++ >= failAt) return std::nullopt;
            const std::string_view piece = bytes.substr(0, std::min({most, cap, bytes.size()}));
            bytes.remove_prefix(piece.size());
            return piece;
        };
    }
};

// Reads a value back from the reference library's tree, for the kinds a value holds.
Value fromReference(plist_t node) {
    platform::CLocaleGuard c;
    // Only the kinds handled below are converted; any other kind, such as a date or data, becomes
    // a default Value.
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        // Read with its length rather than as a C string, so a text holding NUL bytes is kept
        // whole.
        const char* text = plist_get_string_ptr(node, &length);
        return Value::string(std::string(text, length));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return Value::real(v);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return Value::integer(static_cast<int64_t>(v));
    }
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return Value::boolean(v != 0);
    }
    case PLIST_ARRAY: {
        Value array = Value::array();
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            array.append(fromReference(plist_array_get_item(node, i)));
        return array;
    }
    case PLIST_DICT: {
        Value dict = Value::dictionary();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // The library hands back a key allocated for the caller and a null value once the
            // entries are exhausted.
            plist_dict_next_item(node, it, &key, &value);
            // Checked before set(), since the end of the dictionary is signalled by a null value,
            // not by a null key.
            if (!value) break;
            dict.set(key, fromReference(value));
            // Each key is freed on every round, after set() has taken its text.
            std::free(key);
        }
        // The iterator comes from plist_dict_new_iter and is released once, after the loop.
        std::free(it);
        return dict;
    }
    default:
        return Value();
    }
}

} // namespace

TEST(PropertyListReader, ReadsEveryFixtureAsTheReferenceLibraryDoesInBothFormats) {
    size_t compared = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(TROVALINTH_FIXTURES)) {
        if (file.path().extension() != ".plist") continue;
        const std::string name = file.path().filename().string();
        const auto bytes = platform::files::readFile(file.path().string());
        ASSERT_TRUE(bytes);
        auto reference = plistreference::parse(*bytes);
        // When the library refuses a fixture, ours must refuse it as well; there is then no tree
        // to compare.
        if (!reference) {
            EXPECT_FALSE(Document::parse(*bytes)) << name;
            continue;
        }
        // Three trees per fixture: the file as it stands, the library's binary of it, and our
        // binary of the value rebuilt through fromReference.
        expectSameTree(*bytes, name);
        // The library's binary form of it, and ours.
        expectSameTree(plistreference::binary(reference), name + " (the library's binary)");
        const Value value = fromReference(static_cast<plist_t>(reference.get()));
        auto binary = writeBinary(value);
        ASSERT_TRUE(binary) << binary.error();
        expectSameTree(*binary, name + " (our binary)");
        ++compared;
    }
    // Counts only the fixtures the library read, so the test fails if too few were actually
    // compared.
    EXPECT_GE(compared, 15u);
}

TEST(PropertyListReader, ReadsGeneratedDocumentsAsTheReferenceLibraryDoesInBothFormats) {
    // Seeds 1000 to 1299; seed % 10 is passed to document() as its second argument.
    for (uint64_t seed = 1000; seed < 1300; ++seed) {
        plistreference::ValueBuilder builder;
        plistreference::Generator(seed).document(builder, static_cast<int>(seed % 10));
        const Value value = builder.take();
        const std::string what = "seed " + std::to_string(seed);

        const std::string xml = toXML(value);
        expectSameTree(xml, what + " (XML)");
        const std::string ourBinary = toBinary(value);
        expectSameTree(ourBinary, what + " (our binary)");
        // The library's tree is built from our value's node, so its binary starts from the same
        // data we wrote.
        const auto reference = plistreference::tree(value.node());
        expectSameTree(plistreference::binary(reference), what + " (the library's binary)");
        // Binary keeps every bit: what we read is what was written.
        auto back = Document::parse(ourBinary);
        ASSERT_TRUE(back);
        EXPECT_EQ(plistreference::difference(back->root(), reference), "") << what;
    }
}

TEST(PropertyListReader, ReadsWhatTheFormatAllows) {
    // Whitespace around numbers, dates and data; comments, CDATA and character references; a bare
    // root; the encodings XML declares.
    auto doc = Document::parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><!-- c --><array>"
        "<integer>\n\t1<!-- -->2\n</integer><integer>-0x10</integer><real> -1.5e3 </real><real>nan</real>"
        "<date> 2001-01-02T10:17:36Z </date><data>\n\taGVs\n\tbG8=\n</data><data></data>"
        "<string><![CDATA[<&>]]>&#x263A;&amp;&#13;</string><string/><key>x</key></array></plist>"sv);
    // The first list is the second one with a doctype and a trailing <key> added, so the only
    // thing that refuses it is the key inside the array.
    ASSERT_FALSE(doc); // a key inside an array
    EXPECT_NE(doc.error().find("<key> inside <array>"), std::string::npos) << doc.error();

    doc = Document::parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><!-- c --><array>"
        "<integer>\n\t1<!-- -->2\n</integer><integer>-0x10</integer><real> -1.5e3 </real><real>nan</real>"
        "<date> 2001-01-02T10:17:36Z </date><data>\n\taGVs\n\tbG8=\n</data><data></data>"
        "<string><![CDATA[<&>]]>&#x263A;&amp;&#13;</string><string/></array></plist>"sv);
    ASSERT_TRUE(doc) << doc.error();
    std::vector<Node> items;
    doc->root().elements(items);
    ASSERT_EQ(items.size(), 9u);
    // "1<!-- -->2" is one text split by a comment; its halves join to "12", and the surrounding
    // whitespace is dropped.
    EXPECT_EQ(items[0].integer(), 12);
    // Hexadecimal with a sign: -0x10 is -16.
    EXPECT_EQ(items[1].integer(), -16);
    EXPECT_EQ(items[2].number(), -1500.0);
    EXPECT_TRUE(std::isnan(*items[3].number()));
    EXPECT_EQ(items[4].type(), Type::Date);
    // Seconds from 2001-01-01T00:00:00Z: one day is 86400, plus 10 × 3600 + 17 × 60 + 36 = 37056,
    // giving 123456.
    EXPECT_EQ(items[4].date(), 123456.0);
    // The base64 "aGVs bG8=" is read with its newlines and tabs skipped and decodes to "hello".
    EXPECT_EQ(items[5].data(), "hello");
    EXPECT_EQ(items[6].data(), "");
    // CDATA gives "<&>" literally; &#x263A; becomes the UTF-8 bytes E2 98 BA, &amp; gives "&", and
    // &#13; a carriage return.
    EXPECT_EQ(items[7].string(), "<&>\xE2\x98\xBA&\r");
    EXPECT_EQ(items[8].string(), "");

    // A root element with no <plist> around it is accepted.
    auto bare = Document::parse("<dict><key>k</key><false/></dict>");
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(bare->root().find("k").boolean(), false);

    auto latin1 = Document::parse(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>");
    ASSERT_TRUE(latin1) << latin1.error();
    // The declared ISO-8859-1 is converted to UTF-8: the byte E9 becomes C3 A9.
    EXPECT_EQ(latin1->root().string(), "caf\xC3\xA9");

    // Dates across the calendar, as seconds from 2001.
    const std::pair<const char*, double> dates[] = {
        {"2001-01-01T00:00:00Z", 0.0},         {"1970-01-01T00:00:00Z", -978307200.0},
        {"2000-02-29T12:00:00Z", -26481600.0}, {"1600-03-01T00:00:00Z", -12649219200.0},
        {"2024-02-29T00:00:01Z", 730857601.0}, {"9999-12-31T23:59:59Z", 252423993599.0},
    };
    for (const auto& [text, seconds] : dates) {
        auto d = Document::parse(plistcrafted::xml(std::string("<date>") + text + "</date>"));
        ASSERT_TRUE(d) << text << ": " << d.error();
        EXPECT_EQ(d->root().date(), seconds) << text;
    }
    // Refused in turn: month 13, 29 February of a year that is not a leap year, hour 24, a space
    // in place of T, no Z, and a two-digit year.
    for (const char* text : {"2001-13-01T00:00:00Z", "2023-02-29T00:00:00Z", "2001-01-01T24:00:00Z",
                             "2001-01-01 00:00:00Z", "2001-01-01T00:00:00", "01-01-01T00:00:00Z"})
        EXPECT_FALSE(Document::parse(plistcrafted::xml(std::string("<date>") + text + "</date>"))) << text;
}

TEST(PropertyListReader, RefusesCraftedFilesCleanly) {
    struct Case {
        std::string bytes;
        const char* error;
    };
    std::vector<Case> cases = {
        {plistcrafted::deepXMLBehindProcessingInstruction(), "nesting too deep"},
        {plistcrafted::deepBinaryChainBeforeBadReference(), "nesting too deep"},
        {plistcrafted::referenceBomb(), "more values than the property list's size allows"},
        {plistcrafted::selfReferringArray(), "a container that contains itself"},
        {plistcrafted::mutuallyReferringContainers(), "a container that contains itself"},
        {plistcrafted::unpairedSurrogate(), "a text with an unpaired surrogate"},
        {plistcrafted::sharedOffsets(), "more values than the property list's size allows"},
        {plistcrafted::overlappingTexts(), "more values than the property list's size allows"},
    };
    // Paired by index with the files from malformedXML(), so the order of this list must follow
    // that list.
    const char* const xmlErrors[] = {
        "misformatted real \"abc\"",
        "misformatted real \"abc\"",
        "integer out of range \"18446744073709551616\"",
        "misformatted integer \"1x\"",
        "not well-formed",
        "not well-formed",
        "a declaration of the entity \"e\"",
        "an unknown entity \"unknown\"",
        "a <key> without a value",
        "<string> where <dict> expects a <key>",
        "<key> inside <array>",
        "misformatted date \"2001-02-30T00:00:00Z\"",
        "misformatted data",
        "the text \"yes\" inside <true>",
        "<true> inside <string>",
        "the text \"loose text\" inside <array>",
        "an unknown element <float>",
        "a second value inside <plist>",
        "<plist> without a value",
        "<key> outside a <dict>",
    };
    const auto malformed = plistcrafted::malformedXML();
    // Checked first, so a change in the number of malformed files fails here rather than pairing
    // messages with the wrong files.
    ASSERT_EQ(malformed.size(), std::size(xmlErrors));
    for (size_t i = 0; i < malformed.size(); ++i)
        cases.push_back({malformed[i], xmlErrors[i]});
    for (const Case& c : cases) {
        auto doc = Document::parse(c.bytes);
        ASSERT_FALSE(doc) << c.error;
        // rfind from position 0 tests for a prefix: every refusal must begin with the common
        // phrase before its particular reason.
        EXPECT_EQ(doc.error().rfind("the data is not a valid property list: ", 0), 0u) << doc.error();
        EXPECT_NE(doc.error().find(c.error), std::string::npos) << doc.error();
    }
}

TEST(PropertyListReader, BinaryTextsBecomeUTF8AndKeysMayHoldNUL) {
    auto latin1 = Document::parse(plistcrafted::latin1Text());
    ASSERT_TRUE(latin1) << latin1.error();
    std::vector<Node> items;
    latin1->root().elements(items);
    ASSERT_EQ(items.size(), 1u);
    // A binary text that is not stored as UTF-8 is read as Latin-1 and returned as UTF-8.
    EXPECT_EQ(items[0].string(), "caf\xC3\xA9");

    auto nul = Document::parse(plistcrafted::nulKey());
    ASSERT_TRUE(nul) << nul.error();
    std::vector<Entry> entries;
    nul->root().entries(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key(), std::string("a\0b", 3));
    // Keys are compared in full length, so "a\0b" does not match "a", either by keyIs or by find.
    EXPECT_FALSE(entries[0].keyIs("a"));
    EXPECT_FALSE(nul->root().find("a"));
    // Written again: whole in binary, refused in XML with its place named.
    XMLWriter writer;
    writer.value(nul->root());
    // The XML writer refuses the NUL even though the binary reader accepted it.
    EXPECT_EQ(writer.finish().error(), "the text holds U+0000, which an XML property list cannot hold");

    // A text with U+0000 from the program: kept whole by the binary writer.
    Value list = Value::array();
    list.append(Value::string(std::string("before\0after", 12)));
    Value dict = Value::dictionary();
    dict.set("k", std::move(list));
    auto binary = writeBinary(dict);
    ASSERT_TRUE(binary) << binary.error();
    auto back = Document::parse(*binary);
    ASSERT_TRUE(back) << back.error();
    back->root().find("k").elements(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].string(), std::string_view("before\0after", 12));
    // The error names the place of the text as a path: key k, element 0.
    EXPECT_EQ(writeXML(dict).error(), "k[0]: the text holds U+0000, which an XML property list cannot hold");

    // Bytes that are no UTF-8 cannot be written in either form.
    Value bad = Value::dictionary();
    bad.set("name", Value::string("caf\xE9"));
    EXPECT_EQ(writeBinary(bad).error(),
              "name: the text is not valid UTF-8, which a property list cannot hold");
    // toBinary gives an empty string where writeBinary gives an error.
    EXPECT_TRUE(toBinary(bad).empty());
}

TEST(PropertyListReader, IntegersAndSharedValuesInBinary) {
    // 1-, 2- and 4-byte integers are unsigned, 8-byte ones signed, 16-byte ones in range only when
    // they fit 64 signed bits; a shared value is read once and appears wherever it is referred to.
    plistcrafted::Binary b;
    // Object 0 is the root and refers to objects 1 to 6, with 5 and 6 each referred to twice,
    // which makes 8 elements.
    b.add(plistcrafted::Binary::array({1, 2, 3, 4, 5, 5, 6, 6}));
    // The low nibble n of the marker 0x1n gives 2^n bytes of integer: 0x10 is one byte, here 255.
    b.add("\x10\xFF");
    b.add("\x11\xFF\xFF");
    b.add("\x12\xFF\xFF\xFF\xFF");
    // Eight bytes are signed: FF…FE reads as -2.
    b.add("\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE");
    // Sixteen bytes: a high half of all ones with a low half of 0x8000000000000000 is the sign
    // extension of INT64_MIN.
    b.add(std::string("\x14\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x80\x00\x00\x00\x00\x00\x00\x00", 17));
    // Object 6 refers back to object 1, so both elements 6 and 7 hold 255.
    b.add(plistcrafted::Binary::array({1}));
    auto doc = Document::parse(b.bytes());
    ASSERT_TRUE(doc) << doc.error();
    std::vector<Node> items;
    doc->root().elements(items);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].integer(), 255);
    EXPECT_EQ(items[1].integer(), 65535);
    EXPECT_EQ(items[2].integer(), 4294967295);
    EXPECT_EQ(items[3].integer(), -2);
    EXPECT_EQ(items[4].integer(), INT64_MIN);
    EXPECT_EQ(items[5].integer(), INT64_MIN);
    std::vector<Node> inner;
    items[7].elements(inner);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].integer(), 255);

    // A chain exactly at the nesting limit reads; one level more does not.
    for (int depth : {maximumDepth, maximumDepth + 1}) {
        plistcrafted::Binary chain;
        // depth − 1 arrays that each refer to the next, plus one empty array, make depth levels in
        // all.
        for (int i = 0; i < depth - 1; ++i)
            chain.add(plistcrafted::Binary::array({static_cast<uint32_t>(i + 1)}));
        chain.add(plistcrafted::Binary::array({}));
        EXPECT_EQ(Document::parse(chain.bytes()).ok(), depth == maximumDepth) << depth;
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<array>";
            close += "</array>";
        }
        // The same depth written as nested XML arrays must meet the same limit.
        EXPECT_EQ(Document::parse(plistcrafted::xml(open + close)).ok(), depth == maximumDepth) << depth;
    }

    // A list 500 levels deep, reached first from the root and then again at the end of a chain:
    // the chain's length decides whether the document nests too deep.
    for (uint32_t chainLength : {10u, 20u}) {
        plistcrafted::Binary shared;
        const uint32_t chainStart = 501;
        // Object 0 refers to object 1, the head of a 500-deep run, and to object 501, the start of
        // the chain.
        shared.add(plistcrafted::Binary::array({1, chainStart}));
        for (uint32_t i = 1; i < 500; ++i)
            shared.add(plistcrafted::Binary::array({i + 1}));
        shared.add(plistcrafted::Binary::array({}));
        for (uint32_t i = 0; i < chainLength; ++i)
            shared.add(plistcrafted::Binary::array({i + 1 < chainLength ? chainStart + i + 1 : 1}));
        auto result = Document::parse(shared.bytes());
        // By the chain the depth is 1 + chainLength + 500: 511 for 10 and 521 for 20. The limit
        // applies to this longer path, even though object 1 was already reached by a shorter one.
        EXPECT_EQ(result.ok(), chainLength == 10u) << result.error();
        if (!result) {
            EXPECT_NE(result.error().find("nesting too deep"), std::string::npos);
        }
    }
}

TEST(PropertyListReader, ValuesAreBuiltAndFreedWithoutRecursion) {
    // A value nested far deeper than any document may be: built, walked, written and freed with
    // explicit stacks (the binary form is then refused by the reader's nesting limit).
    Value root = Value::array();
    {
        std::vector<Value> chain;
        for (int i = 0; i < 100000; ++i)
            chain.push_back(Value::array());
        // Moved from the end backwards, so each array is appended to its parent only after its own
        // child is in place.
        for (size_t i = chain.size() - 1; i > 0; --i)
            chain[i - 1].append(std::move(chain[i]));
        root = std::move(chain[0]);
    }
    auto binary = writeBinary(root);
    ASSERT_TRUE(binary);
    // Writing such a value succeeds; only reading it back meets the nesting limit.
    EXPECT_NE(Document::parse(*binary).error().find("nesting too deep"), std::string::npos);
    // In XML (indented by depth, so less deep).
    Value shallower = Value::array();
    {
        std::vector<Value> chain;
        for (int i = 0; i < 2000; ++i)
            chain.push_back(Value::dictionary());
        for (size_t i = chain.size() - 1; i > 0; --i)
            chain[i - 1].set("inner", std::move(chain[i]));
        shallower = std::move(chain[0]);
    }
    auto xml = writeXML(shallower);
    ASSERT_TRUE(xml);
    // 2000 nested dictionaries are enough for the XML reader to refuse with the same reason.
    EXPECT_NE(Document::parse(*xml).error().find("nesting too deep"), std::string::npos);
}

TEST(PropertyListReader, MemoryStaysWithinAMultipleOfTheFileSize) {
    // Object numbers sharing one offset are one object, read once; objects that overlap in the file
    // are counted as they are read, before the whole of them is built.
    struct Case {
        std::string bytes;
        size_t before; // what the file took when each object number was read on its own
    };
    const Case cases[] = {
        {plistcrafted::sharedOffsets(), size_t{16} << 20},
        {plistcrafted::overlappingTexts(2000), size_t{8} << 20},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto used = allocations::during([&] {
            auto doc = Document::parse(c.bytes);
            if (!doc) error = doc.error();
        });
        EXPECT_NE(error.find("more values than the property list's size allows"), std::string::npos) << error;
        // The limits are checked only when during() returns a count.
        if (used) {
            // Two bounds: under 160 times the file size, and under half of what these files cost
            // when each object number was read on its own.
            EXPECT_LT(*used, 160 * c.bytes.size()) << c.bytes.size() << " bytes";
            EXPECT_LT(*used, c.before / 2);
        }
    }

    // The same object under many numbers is still read wherever it is referred to.
    plistcrafted::Binary b;
    b.add(plistcrafted::Binary::array({1, 2, 3}));
    const size_t inner = b.add(plistcrafted::Binary::array({4}));
    // Two more object numbers for the inner array, which are objects 2 and 3, so the root's
    // references 1, 2 and 3 all lead to it.
    b.alias(inner);
    b.alias(inner);
    // Object 4, the integer 7, to which the inner array refers.
    b.add("\x10\x07");
    auto doc = Document::parse(b.bytes());
    ASSERT_TRUE(doc) << doc.error();
    std::vector<Node> items;
    doc->root().elements(items);
    ASSERT_EQ(items.size(), 3u);
    for (Node item : items) {
        std::vector<Node> values;
        item.elements(values);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].integer(), 7);
    }
}

TEST(PropertyListReader, ReadsAVeryLongCommentWhole) {
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<!--" +
                              std::string(size_t{32} << 20, 'c') + "-->\n<string>a</string>\n</plist>\n";
    auto doc = Document::parse(bytes);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->root().string(), "a");
}

TEST(PropertyListReader, ReadsPiecesAsItReadsTheWholeList) {
    // Generated lists in both forms and every crafted one refused, cut anywhere: the same tree, or the
    // same failure.
    std::vector<std::string> lists;
    for (uint64_t seed = 2000; seed < 2040; ++seed) {
        plistreference::ValueBuilder builder;
        plistreference::Generator(seed).document(builder, static_cast<int>(seed % 10));
        const Value value = builder.take();
        lists.push_back(toXML(value));
        lists.push_back(toBinary(value));
    }
    for (auto& bytes : plistcrafted::malformedXML())
        lists.push_back(std::move(bytes));
    lists.push_back(plistcrafted::deepXMLBehindProcessingInstruction());
    lists.push_back(plistcrafted::referenceBomb());
    lists.push_back(plistcrafted::unpairedSurrogate());
    lists.push_back("");
    lists.push_back("<tru");
    for (const std::string& bytes : lists) {
        const auto whole = Document::parse(bytes);
        // (The reference library reads deep nesting by recursion: it is asked only about lists read.)
        const auto reference = whole ? plistreference::parse(bytes) : plistreference::Tree();
        for (const size_t cap : {size_t{1}, size_t{5}, size_t{4093}, SIZE_MAX}) {
            // Pieces of one byte are skipped for lists over 64 KiB.
            if (cap == 1 && bytes.size() > 65536) continue;
            PieceSource source{bytes, cap};
            // The total size is passed along with the pieces.
            const auto pieces = Document::parse(source.pieces(), bytes.size());
            ASSERT_EQ(pieces.ok(), whole.ok())
                << bytes.size() << " bytes in pieces of " << cap << ": " << pieces.error() << whole.error();
            if (whole && reference) {
                EXPECT_EQ(plistreference::difference(pieces->root(), reference), "") << cap;
            } else if (!whole) {
                // A refusal must give the same message whether the list was read whole or in
                // pieces.
                EXPECT_EQ(pieces.error(), whole.error()) << cap;
            }
        }
    }
}

TEST(PropertyListReader, APieceThatCannotBeReadFailsTheList) {
    plistreference::ValueBuilder builder;
    plistreference::Generator(7).document(builder, 9);
    const Value value = builder.take();
    for (const std::string& bytes : {std::string(toXML(value)), std::string(toBinary(value))})
        for (const size_t failAt : {0, 1, 2}) {
            // More than three pieces of 8 bytes, so each failAt of 0, 1 or 2 falls before the list
            // is complete.
            ASSERT_GT(bytes.size(), 3 * 8u);
            PieceSource source{bytes, 8, failAt};
            const auto doc = Document::parse(source.pieces(), bytes.size());
            ASSERT_FALSE(doc) << failAt;
            // A source that stops early gives this one message, whichever piece failed.
            EXPECT_EQ(doc.error(), "the property list could not be read");
        }
}

TEST(PropertyListReader, ReadsAVeryLongCommentInPiecesInAFewSteps) {
    // A token Expat has to scan again with each piece that does not end it is given longer pieces.
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<!--" +
                              std::string(size_t{32} << 20, 'c') + "-->\n<string>a</string>\n</plist>\n";
    // No cap, so the size of each piece is what the reader asks for; fewer than 16 requests for 32
    // MiB shows the requests growing while the comment stays open.
    PieceSource source{bytes};
    auto doc = Document::parse(source.pieces(), bytes.size());
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->root().string(), "a");
    EXPECT_LT(source.asked, 16u);
}

TEST(PropertyListReader, IntegersCoverTheFullRange) {
    // XML: decimal and hexadecimal up to 2^64 - 1, kept as unsigned above 2^63 - 1; leading zeros
    // are decimal.
    struct Case {
        const char* text;
        std::optional<int64_t> integer;
        std::optional<uint64_t> unsignedValue;
    };
    // integer() is empty above INT64_MAX and unsignedInteger() is empty below zero; values in both
    // ranges appear in both.
    const Case cases[] = {
        {"18446744073709551615", std::nullopt, UINT64_MAX},
        {"0xFFFFFFFFFFFFFFFF", std::nullopt, UINT64_MAX},
        {"9223372036854775808", std::nullopt, uint64_t{1} << 63},
        {"9223372036854775807", INT64_MAX, INT64_MAX},
        {"-0x8000000000000000", INT64_MIN, std::nullopt},
        {"010", 10, 10},
        {"08", 8, 8},
        {"-007", -7, std::nullopt},
    };
    for (const Case& c : cases) {
        auto doc = Document::parse(plistcrafted::xml(std::string("<integer>") + c.text + "</integer>"));
        ASSERT_TRUE(doc) << c.text << ": " << doc.error();
        EXPECT_EQ(doc->root().type(), Type::Integer) << c.text;
        EXPECT_EQ(doc->root().integer(), c.integer) << c.text;
        EXPECT_EQ(doc->root().unsignedInteger(), c.unsignedValue) << c.text;
    }
    auto largest = Document::parse(plistcrafted::xml("<integer>18446744073709551615</integer>"));
    // The largest unsigned value still gives a number() as a double.
    EXPECT_EQ(largest->root().number(), 18446744073709551615.0);
    // One past each end: 2^64, INT64_MIN − 1, and 2^64 in hexadecimal.
    for (const char* text : {"18446744073709551616", "-9223372036854775809", "0x10000000000000000"}) {
        auto doc = Document::parse(plistcrafted::xml(std::string("<integer>") + text + "</integer>"));
        ASSERT_FALSE(doc) << text;
        EXPECT_NE(doc.error().find("integer out of range"), std::string::npos) << doc.error();
    }

    // Binary 16-byte integers: a high half of zero holds an unsigned value; one that extends the sign
    // of a negative low half a signed one; anything else is out of range.
    auto wide = [](uint64_t high, uint64_t low) {
        // Builds a 16-byte integer object: marker 0x14, then the high half and then the low half,
        // each big-endian.
        std::string object = "\x14";
        for (uint64_t half : {high, low})
            for (int shift = 56; shift >= 0; shift -= 8)
                object += static_cast<char>((half >> shift) & 0xFF);
        plistcrafted::Binary b;
        b.add(object);
        return Document::parse(b.bytes());
    };
    EXPECT_EQ(wide(0, uint64_t{1} << 63)->root().unsignedInteger(), uint64_t{1} << 63);
    // 2^63 with a zero high half is unsigned only, so it has no signed reading.
    EXPECT_EQ(wide(0, uint64_t{1} << 63)->root().integer(), std::nullopt);
    EXPECT_EQ(wide(0, 5)->root().integer(), 5);
    // The low half …FE is -2 as signed, and a high half of all ones extends its sign.
    EXPECT_EQ(wide(~uint64_t{0}, ~uint64_t{1})->root().integer(), -2);
    EXPECT_FALSE(wide(1, 0));
    // A high half of all ones over a low half that is not negative extends no sign, so it is out
    // of range.
    EXPECT_FALSE(wide(~uint64_t{0}, 5));
}

TEST(PropertyListReader, ReadsAndWritesUnsignedIntegersAsTheReferenceLibraryDoes) {
    // Documents in the manner of the reference library's own tests of unsigned values: XML in decimal
    // and hexadecimal, a binary list of 16-byte integers, and the library's own binary form of the
    // first. Each reads to the library's tree and is written again as the library writes it.
    const std::string decimal =
        plistcrafted::xml("<dict><key>max</key><integer>18446744073709551615</integer>"
                          "<key>above signed</key><integer>9223372036854775808</integer>"
                          "<key>signed max</key><integer>9223372036854775807</integer>"
                          "<key>minus one</key><integer>-1</integer>"
                          "<key>signed min</key><integer>-9223372036854775808</integer></dict>");
    const std::string hexadecimal = plistcrafted::xml(
        "<array><integer>0xFFFFFFFFFFFFFFFF</integer><integer>0x8000000000000000</integer>"
        "<integer>0x7FFFFFFFFFFFFFFF</integer><integer>0x0</integer><integer>-0x1</integer></array>");
    plistcrafted::Binary wide;
    // Object 0 refers to four integers: 2^64 − 1, 2^63, -1 in 8 bytes, and 42 in 16 bytes.
    wide.add(plistcrafted::Binary::array({1, 2, 3, 4}));
    wide.add(std::string("\x14\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 17));
    wide.add(std::string("\x14\0\0\0\0\0\0\0\0\x80\0\0\0\0\0\0\0", 17));
    wide.add(std::string("\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9));
    wide.add(std::string("\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x2A", 17));
    // The library's binary form of the decimal list, read by both readers like the others.
    const std::string libraryBinary = plistreference::binary(plistreference::parse(decimal));
    for (const std::string& bytes : {decimal, hexadecimal, wide.bytes(), libraryBinary}) {
        expectSameTree(bytes, "unsigned integers");
        auto ours = Document::parse(bytes);
        ASSERT_TRUE(ours) << ours.error();
        XMLWriter writer;
        writer.value(ours->root());
        auto xml = writer.finish();
        ASSERT_TRUE(xml) << xml.error();
        // Our XML writer's text must match the library's, byte for byte, for each of the four
        // lists.
        EXPECT_EQ(xml->view(), plistreference::xml(plistreference::parse(bytes)));
    }
}
