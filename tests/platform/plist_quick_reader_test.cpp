// The quick XML reader against Expat: whatever the quick reader reads, Expat reads to the same tree;
// it reads the plain XML the writer writes, and gives way to Expat on the rest.
#include "platform/plist/coding.h"
#include "platform/plist/tree.h"
#include "plistcrafted.h"
#include "plistreference.h"

#include "platform/foundation/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

using namespace platform::plist;
using detail::Item;
using detail::Storage;

namespace {

using Tree = std::unique_ptr<Storage>;

// Expects that what the quick reader reads of the bytes, Expat reads to the same tree; true when the
// quick reader read them (false when it gave way).
bool readsAsExpat(std::string_view bytes, const std::string& what) {
    const Tree quick(detail::readXMLQuickly(bytes));
    if (!quick) return false;
    std::string error;
    const Tree expat(detail::readXMLWithExpat(bytes, error));
    EXPECT_TRUE(expat) << what << ": the quick reader read what Expat refuses (" << error << ")";
    if (expat) {
        EXPECT_EQ(detail::treeDifference(*quick->root, *expat->root), "") << what;
    }
    return true;
}

std::string generated(uint64_t seed) {
    plistreference::ValueBuilder builder;
    plistreference::Generator(seed).document(builder, static_cast<int>(seed % 10));
    return std::string(toXML(builder.take()));
}

} // namespace

TEST(PropertyListQuickReader, ReadsWhatTheWriterWritesAsExpatDoes) {
    for (uint64_t seed = 3000; seed < 3200; ++seed)
        EXPECT_TRUE(readsAsExpat(generated(seed), "seed " + std::to_string(seed))) << seed;
    // The fixtures: those of plain XML are read quickly, the same as by Expat.
    size_t quickly = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(TROVALINTH_FIXTURES)) {
        if (file.path().extension() != ".plist") continue;
        const auto bytes = platform::files::readFile(file.path().string());
        ASSERT_TRUE(bytes);
        if (bytes->starts_with("bplist")) continue;
        quickly += readsAsExpat(*bytes, file.path().filename().string());
    }
    EXPECT_GE(quickly, 15u);
}

TEST(PropertyListQuickReader, ReadsPlainXMLAndGivesWayOnTheRest) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    const auto in = [&](const std::string& body) {
        return decl + "<plist version=\"1.0\">" + body + "</plist>";
    };
    struct Case {
        std::string bytes;
        bool quick; // read by the quick reader (else it gives way)
    };
    const Case cases[] = {
        // The forms of the prolog.
        {decl + doctype + "<plist version=\"1.0\"><true/></plist>\n", true},
        {"\xEF\xBB\xBF" + decl + "<plist><true/></plist>", true},
        {"<?xml version='1.0' encoding='utf-8' standalone='yes' ?><plist><true/></plist>", true},
        {"<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"x.dtd\"><plist><true/></plist>", true},
        {"<!-- a --><!DOCTYPE plist><!-- b --><plist><true/></plist><!-- c -->\n", true},
        {"<dict><key>k</key><string>v</string></dict>", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>", false},
        {"<?xml version=\"1.1\"?><plist><true/></plist>", false},
        {"<?xml encoding=\"UTF-8\" version=\"1.0\"?><plist><true/></plist>", false},
        {"<?xml version=\"1.0\" standalone=\"maybe\"?><plist><true/></plist>", false},
        {" <?xml version=\"1.0\"?><plist><true/></plist>", false},
        {"<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>", false},
        {"<!DOCTYPE plist PUBLIC \"a{b\" \"x.dtd\"><plist><true/></plist>", false},
        {"<?style x?><plist><true/></plist>", false},
        // Texts: references, line ends, characters beyond ASCII, comments inside.
        {in("<string>a&lt;b&gt;c&amp;d&quot;e&apos;f&#65;&#x263a;&#13;</string>"), true},
        {in("<string>a\r\nb\rc\nd\te</string>"), true},
        {in("<string>\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBD\x7F]]</string>"), true},
        {in("<string>a<!-- x -- y? no -->b</string>"), false},
        {in("<string>a<!-- x -->b</string>"), true},
        {in("<array>\r\n\t<integer>1</integer >\n</array>"), true},
        {in("<string>a]]>b</string>"), false},
        {in("<string><![CDATA[x]]></string>"), false},
        {in("<string>&unknown;</string>"), false},
        {in("<string>&#0;</string>"), false},
        {in("<string>&#xD800;</string>"), false},
        {in("<string>\xEF\xBF\xBF</string>"), false},
        {in("<string>caf\xE9</string>"), false},
        {in("<string>\xC0\xAF</string>"), false},
        {in("<string>\xED\xA0\x80</string>"), false},
        {in("<string>a\x01</string>"), false},
        {in("<string>a<?pi?></string>"), false},
        // Markup.
        {in("<array/>"), true},
        {in("<dict ><key\t>k</key><false /></dict>"), true},
        {in("<array><true/></array >"), true},
        {in("<array><true/></dict>"), false},
        {in("<array a=\"1\" a=\"2\"/>"), false},
        {in("<array a=\"&amp;\"/>"), false},
        {in("<array a=\"1\"b=\"2\"/>"), false},
        {in("< array/>"), false},
        {in("<array/ >"), false},
        {in("<array>"), false},
        {decl + "<plist><true/></plist>x", false},
        {decl + "<plist><true/></plist><plist/>", false},
        // What the tree refuses is refused by Expat, which says where.
        {in("<array><float>1</float></array>"), false},
        {in("<array>loose</array>"), false},
        {in("<real>abc</real>"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readsAsExpat(c.bytes, c.bytes), c.quick) << c.bytes;
        // Either way the list reads as Expat reads it, or fails as Expat fails.
        std::string error;
        const Tree expat(detail::readXMLWithExpat(c.bytes, error));
        auto doc = Document::parse(c.bytes);
        ASSERT_EQ(bool(doc), bool(expat)) << c.bytes << ": " << error;
        if (!doc) {
            EXPECT_EQ(doc.error(), "the data is not a valid property list: " + error);
        }
    }
}

TEST(PropertyListQuickReader, NeverReadsWhatExpatRefusesOrReadsOtherwise) {
    // Lists cut, spliced and sprinkled with the bytes that matter to XML.
    const std::string alphabet[] = {"<",         ">",     "/",      "&",    ";",
                                    "#",         "x",     "\r",     "\n",   " ",
                                    "\"",        "'",     "=",      "]",    "]]>",
                                    "<!--",      "-->",   "--",     "?",    "!",
                                    "\x01",      "\x7F",  "\xC3",   "\xA9", "\xEF\xBF\xBF",
                                    "\xF0\x9F",  "&amp;", "&#x41;", "&#65", "<true/>",
                                    "</string>", "<key>", "a"};
    std::vector<std::string> bases = {generated(11), generated(12), generated(13)};
    bases.push_back("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                    "\"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">\n<plist version=\"1.0\"><!-- c -->"
                    "<dict><key>a&amp;b</key><string>x&#13;\r\ny</string><key>n</key><integer>1</integer>"
                    "</dict></plist>\n");
    std::mt19937_64 random(5);
    size_t quickly = 0, tried = 0;
    for (const std::string& base : bases)
        for (int i = 0; i < 2500; ++i) {
            std::string bytes = base;
            for (int edits = 1 + static_cast<int>(random() % 3); edits > 0 && !bytes.empty(); --edits) {
                const size_t at = random() % bytes.size();
                const std::string& piece = alphabet[random() % std::size(alphabet)];
                switch (random() % 3) {
                case 0:
                    bytes.insert(at, piece);
                    break;
                case 1:
                    bytes.erase(at, 1 + random() % 4);
                    break;
                default:
                    bytes.replace(at, 1, piece);
                }
            }
            ++tried;
            quickly += readsAsExpat(bytes, bytes);
            if (testing::Test::HasFailure()) return;
        }
    // (most edits break the list; enough of them leave it plain XML to read)
    EXPECT_GT(quickly, tried / 20);
}
