/*
 * Checks that the streaming XML property-list writer produces, byte for byte, what a reference
 * writer produces for the same data. The data comes from generated documents, deep nesting with
 * boundary numbers, and fixture files parsed both ways. The writer is driven by begin/end, key and
 * scalar calls and then finish(), which returns the bytes or an error; given a sink, it hands the
 * text over in pieces and finish() returns nothing. Further tests cover text XML cannot hold, with
 * the key path in the error, carriage-return escaping, the one-root-value rule, and how Value
 * handles set and append.
 */
#include "platform/plist/coding.h"
#include "platform/plist/xmlwriter.h"
#include "plistreference.h"

#include "platform/foundation/files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform::plist;

namespace {

// Finishes the writer and records a failure together with its error text. On failure it returns an
// empty string, so the caller's comparison fails instead of dereferencing an error.
std::string written(XMLWriter& writer) {
    auto bytes = writer.finish();
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? std::string(*bytes) : std::string();
}

} // namespace

// Each seed drives the same generator twice: once into a value builder and once straight into the
// writer. The streamed output, the reference writer's output for the built value, and toXML of
// that value must then all agree.
TEST(XMLWriter, MatchesTheReferenceWriterOnGeneratedDocuments) {
    for (uint64_t seed = 0; seed < 400; ++seed) {
        // The nesting limit cycles through 0 to 11 with the seed, e.g. seed 13 gives 1.
        const int deepest = static_cast<int>(seed % 12);
        plistreference::ValueBuilder builder;
        plistreference::Generator(seed).document(builder, deepest);
        const Value value = builder.take();
        const std::string expected = plistreference::xml(plistreference::tree(value.node()));

        XMLWriter streamed; // the same calls straight into the writer
        plistreference::Generator(seed).document(streamed, deepest);
        EXPECT_EQ(written(streamed), expected) << "seed " << seed;
        EXPECT_EQ(toXML(value), expected) << "seed " << seed;
    }
}

// A writer with a sink hands over, in pieces, exactly the document a writer without one keeps whole;
// a sink that refuses a piece fails the write, and is handed nothing more.
TEST(XMLWriter, ASinkTakesTheDocumentInPieces) {
    for (uint64_t seed : {1u, 7u, 400u}) {
        const auto write = [seed](XMLWriter& writer) {
            writer.beginArray();
            // Each of the 4000 copies is a generated document at depth 8 plus a 64-character
            // string. Together they build a document the assertion below requires to pass 200000
            // bytes, and the sink must then receive it in more than one piece.
            for (uint64_t copy = 0; copy < 4000; ++copy) {
                plistreference::Generator(seed + copy).document(writer, 8);
                // The repeated letter follows copy % 26, e.g. copy 27 gives 'b'.
                writer.string(std::string(64, static_cast<char>('a' + copy % 26)));
            }
            writer.endArray();
        };
        XMLWriter whole;
        write(whole);
        const std::string expected = written(whole);
        ASSERT_GT(expected.size(), 200000u) << "seed " << seed;

        std::string pieces;
        size_t count = 0;
        // Joins every piece in order and counts them; returning true accepts each one.
        XMLWriter streamed([&](std::string_view piece) {
            pieces += piece;
            ++count;
            return true;
        });
        write(streamed);
        const auto done = streamed.finish();
        ASSERT_TRUE(done) << done.error();
        // Everything has already gone to the sink, so finish hands back no bytes of its own.
        EXPECT_TRUE(done->empty());
        EXPECT_GT(count, 1u);
        EXPECT_EQ(pieces, expected) << "seed " << seed;

        size_t offered = 0;
        // The first offer leaves offered at 1 and is accepted; the second makes it 2 and is
        // refused. The count staying at 2 shows no piece is offered after a refusal, although the
        // document has many more.
        XMLWriter refusing([&](std::string_view) { return ++offered < 2; });
        write(refusing);
        const auto refused = refusing.finish();
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.error().find("could not be stored"), std::string::npos) << refused.error();
        EXPECT_EQ(offered, 2u);
    }
}

TEST(XMLWriter, MatchesTheReferenceWriterOnDeepNestingAndLimits) {
    plistreference::ValueBuilder builder;
    XMLWriter streamed;
    // Runs the same generic call on the reference builder and on the writer, so both receive
    // identical call sequences.
    auto both = [&](auto&& call) {
        call(builder);
        call(streamed);
    };
    const int depth = 700;
    for (int i = 0; i < depth; ++i) {
        // Odd levels open a dictionary and give the key for the next level. Even levels open an
        // array of boundary values, and the next level is nested as its last element.
        if (i % 2) {
            both([](auto& out) { out.beginDictionary(); });
            both([&](auto& out) { out.key("level" + std::to_string(i)); });
        } else {
            both([](auto& out) { out.beginArray(); });
            both([](auto& out) { out.integer(INT64_MIN); });
            both([](auto& out) { out.integer(INT64_MAX); });
            both([](auto& out) { out.beginArray(); });
            both([](auto& out) { out.endArray(); });
            both([](auto& out) { out.beginDictionary(); });
            both([](auto& out) { out.endDictionary(); });
            both([](auto& out) { out.real(-0.0); });
            both([](auto& out) { out.real(1e300); });
            both([](auto& out) { out.string(""); });
            both([](auto& out) { out.string("caf\xC3\xA9 <&> \xF0\x9F\x98\x80"); });
        }
    }
    // The innermost value: level 699 is odd, so its dictionary holds the key "level699", which
    // needs this value.
    both([](auto& out) { out.boolean(false); });
    // Closes the levels in the reverse of the order they were opened.
    for (int i = depth - 1; i >= 0; --i) {
        if (i % 2)
            both([](auto& out) { out.endDictionary(); });
        else
            both([](auto& out) { out.endArray(); });
    }
    const Value value = builder.take();
    const std::string expected = plistreference::xml(plistreference::tree(value.node()));
    EXPECT_EQ(written(streamed), expected);
    EXPECT_EQ(toXML(value), expected);
}

TEST(XMLWriter, WritesEveryFixtureAsTheReferenceWriterDoes) {
    size_t compared = 0;
    // Both parsers must agree on whether each .plist parses. For each file that parses, our
    // writer, given our parsed root, must match the reference writer given its own parse.
    for (const auto& file : std::filesystem::recursive_directory_iterator(TROVALINTH_FIXTURES)) {
        if (file.path().extension() != ".plist") continue;
        const auto bytes = platform::files::readFile(file.path().string());
        ASSERT_TRUE(bytes);
        auto ours = Document::parse(*bytes);
        auto reference = plistreference::parse(*bytes);
        ASSERT_EQ(ours.ok(), reference != nullptr) << file.path();
        if (!ours) continue;
        XMLWriter writer;
        writer.value(ours->root());
        EXPECT_EQ(written(writer), plistreference::xml(reference)) << file.path();
        ++compared;
    }
    // Requiring at least 15 comparisons keeps the test from passing on a nearly empty fixtures
    // directory.
    EXPECT_GE(compared, 15u);
}

TEST(XMLWriter, RefusesTextsXMLCannotHoldNamingTheKeyPath) {
    struct Case {
        std::string_view text;
        const char* error;
    };
    using namespace std::string_view_literals;
    // The sv literals keep an embedded NUL: a string_view made from a plain literal stops at the
    // first \0, so the first case would shrink to "before".
    const Case cases[] = {
        {"before\0after"sv, "the text holds U+0000, which an XML property list cannot hold"},
        {"\x01"sv, "the text holds U+0001"},
        {"bell\x07"sv, "the text holds U+0007"},
        {"\x1F"sv, "the text holds U+001F"},
        {"\xEF\xBF\xBE"sv, "the text holds U+FFFE"},
        {"\xEF\xBF\xBF"sv, "the text holds U+FFFF"},
        {"caf\xE9"sv, "the text is not valid UTF-8"},          // Latin-1
        {"\xC3"sv, "the text is not valid UTF-8"},             // cut short
        {"\xC0\xAF"sv, "the text is not valid UTF-8"},         // overlong
        {"\xED\xA0\x80"sv, "the text is not valid UTF-8"},     // a surrogate
        {"\xF4\x90\x80\x80"sv, "the text is not valid UTF-8"}, // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        XMLWriter writer;
        writer.beginDictionary();
        writer.key("levels");
        writer.beginArray();
        writer.string("fine");
        writer.beginDictionary();
        writer.key("id");
        writer.string("x");
        writer.key("name");
        // The bad text sits at key "name" of the dictionary at index 1 of the "levels" array,
        // since "fine" takes index 0. That gives the path levels[1].name.
        writer.string(c.text);
        writer.endDictionary();
        writer.endArray();
        writer.endDictionary();
        auto bytes = writer.finish();
        ASSERT_FALSE(bytes) << c.error;
        // rfind at position 0 is a prefix test, so a message may go on after the listed part, e.g.
        // the U+0001 case.
        EXPECT_EQ(bytes.error().rfind(std::string("levels[1].name: ") + c.error, 0), 0u) << bytes.error();
    }

    // A key and a text at the root.
    XMLWriter keyWriter;
    // A bad key in the root dictionary, and a bad text that is itself the root, both give the
    // message with no path in front.
    keyWriter.beginDictionary();
    keyWriter.key("a\0b"sv);
    keyWriter.string("x");
    keyWriter.endDictionary();
    auto keyBytes = keyWriter.finish();
    ASSERT_FALSE(keyBytes);
    EXPECT_EQ(keyBytes.error(), "the text holds U+0000, which an XML property list cannot hold");
    XMLWriter rootWriter;
    rootWriter.string("\x02"sv);
    EXPECT_EQ(rootWriter.finish().error(), "the text holds U+0002, which an XML property list cannot hold");

    // Through the values' own writer: nothing is written.
    Value list = Value::array();
    list.append(Value::string("\x03"));
    // For a Value, the first element of a root array is reported as [0]. toXML returns an empty
    // string on the same failure.
    EXPECT_FALSE(writeXML(list));
    EXPECT_EQ(writeXML(list).error(), "[0]: the text holds U+0003, which an XML property list cannot hold");
    EXPECT_TRUE(toXML(list).empty());
}

TEST(XMLWriter, KeepsWhatXMLReadersWouldChange) {
    // A carriage return becomes a character reference (read back as itself, where a raw one would
    // come back as a line feed); tabs, line feeds and DEL stay as they are.
    XMLWriter writer;
    // Mixes a CR, an LF, a tab and DEL; only the CR may be rewritten.
    writer.string("a\r\nb\tc\x7F");
    const std::string xml = written(writer);
    EXPECT_NE(xml.find("<string>a&#13;\nb\tc\x7F</string>\n"), std::string::npos) << xml;
}

// finish fails when nothing was written, when a container is left open, and when two root values
// were written. Only a single complete value yields the full document: XML declaration, DOCTYPE,
// plist element, the value on its own line, and the closing tag.
TEST(XMLWriter, WritesOneCompleteValue) {
    XMLWriter empty;
    EXPECT_FALSE(empty.finish());
    XMLWriter open;
    open.beginArray();
    EXPECT_FALSE(open.finish());
    XMLWriter two;
    two.integer(1);
    two.integer(2);
    EXPECT_FALSE(two.finish());
    XMLWriter one;
    one.integer(7);
    EXPECT_EQ(written(one), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n<integer>7</integer>\n</plist>\n");
}

TEST(PropertyListValue, SettingAKeyAgainReplacesItsValueInPlace) {
    Value dict = Value::dictionary();
    dict.set("a", Value::integer(1));
    dict.set("b", Value::integer(2));
    // The key "a" keeps its first position though it was set last, so entries lists it first with
    // its new value.
    dict.set("a", Value::string("again"));
    std::vector<Entry> entries;
    dict.node().entries(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key(), "a");
    EXPECT_EQ(entries[0].value().string(), "again");
    EXPECT_EQ(entries[1].value().integer(), 2);
    // Appending a container to itself, or to a value of another kind, changes nothing.
    Value list = Value::array();
    // list is both the target and the argument here, and its count must stay 0.
    list.append(std::move(list));
    EXPECT_EQ(list.node().count(), 0u);
    Value number = Value::integer(3);
    // Appending to an integer is ignored and leaves its value at 3.
    number.append(Value::integer(4));
    EXPECT_EQ(number.node().integer(), 3);
}
