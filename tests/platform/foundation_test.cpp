#include "platform/foundation/files.h"
#include "platform/foundation/memory.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"

#include <clocale>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using namespace platform;

TEST(NumberText, PrintsAsTheOriginal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "12.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {100000, "100000.0"},
        {1e16, "1e+16"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {512, "512.0"},
        {9007199254740991.0, "9007199254740991.0"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {1.5e300, "1.5e+300"},
        {123.456, "123.456"},
        {0.00012, "0.00012"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.value), c.text) << c.text;
}

namespace {

void expectWholeTextParsing() {
    EXPECT_EQ(parseDouble("2.25"), 2.25);
    EXPECT_EQ(formatC("%.2f", 2.5), "2.50");
    EXPECT_EQ(parseDouble("+3"), 3.0);
    EXPECT_EQ(parseDouble("-1e3"), -1000.0);
    EXPECT_FALSE(parseDouble("2,25"));
    EXPECT_FALSE(parseDouble(" 1"));
    EXPECT_FALSE(parseDouble("1 "));
    EXPECT_FALSE(parseDouble(""));
    EXPECT_FALSE(parseDouble("abc"));
    EXPECT_FALSE(parseDouble("++1"));
    EXPECT_EQ(parseDouble("0x1p3"), 8.0);
    EXPECT_TRUE(std::isinf(*parseDouble("inf")));
    EXPECT_EQ(parseInt64("42"), 42);
    EXPECT_EQ(parseInt64("-7"), -7);
    EXPECT_FALSE(parseInt64("4.2"));
    EXPECT_FALSE(parseInt64("+-3"));
    EXPECT_FALSE(parseInt64("-+3"));
    EXPECT_EQ(parseInt64("+3"), 3);
    EXPECT_FALSE(parseInt64("99999999999999999999"));
}

} // namespace

TEST(NumberText, ParsingConsumesTheWholeText) {
    expectWholeTextParsing();
}

TEST(NumberText, ParsingConsumesTheWholeTextInACommaDecimalLocale) {
    // A comma-decimal locale must not change what is read or written.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    struct Restore {
        std::string locale;
        ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore{previous ? previous : "C"};
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (Debian's locales-all has it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expectWholeTextParsing();
}

TEST(NumberText, FormatKeepsNegativeZeroAndRoundsHalfEven) {
    EXPECT_EQ(formatC("%.0f", -0.2), "-0");
    EXPECT_EQ(formatC("%.0f", 2.5), "2");
    EXPECT_EQ(formatC("%.0f", 3.5), "4");
}

TEST(UUIDTest, TextIsUpperCaseAndParsesEitherCase) {
    const UUID a;
    const std::string text = a.uuidString();
    ASSERT_EQ(text.size(), 36u);
    for (char c : text)
        EXPECT_TRUE(c == '-' || std::isdigit(c) || (c >= 'A' && c <= 'F'));
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(UUID::fromString(text), a);
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(UUID::fromString(lower), a);
    EXPECT_NE(UUID(), a);
    for (const char* bad :
         {"", "not-a-uuid", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8C36C-495A-93FC-0C247A3E6E5FF",
          "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0"})
        EXPECT_FALSE(UUID::fromString(bad)) << bad;
}

TEST(Files, AtomicWriteReplacesAndListsInOrder) {
    const auto dir = std::filesystem::temp_directory_path() / ("sw_files_" + UUID().uuidString());
    ASSERT_TRUE(files::createDirectory(dir / "sub"));
    const std::string f = files::join(dir, "b.txt");
    ASSERT_TRUE(files::atomicWrite(f, "one"));
    ASSERT_TRUE(files::atomicWrite(f, "two"));
    EXPECT_EQ(files::readFile(f), "two");
    ASSERT_TRUE(files::atomicWrite(files::join(dir, "a.txt"), ""));
    EXPECT_EQ(files::listFolder(dir), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    EXPECT_FALSE(files::copyWithoutOverwrite(files::join(dir, "a.txt"), f));
    EXPECT_EQ(files::readFile(f), "two");
    EXPECT_TRUE(files::copyWithoutOverwrite(f, files::join(dir, "c.txt")));
    EXPECT_FALSE(files::readFile(files::join(dir, "missing")));
    std::filesystem::remove_all(dir);
}

// Content made while it is written: the pieces make the file; content that is not all given (or a
// piece that cannot be written) replaces nothing and leaves nothing beside the file.
TEST(Files, AtomicWriteTakesContentInPieces) {
    const auto dir = std::filesystem::temp_directory_path() / ("sw_files_" + UUID().uuidString());
    ASSERT_TRUE(files::createDirectory(dir));
    const std::string f = files::join(dir, "b.txt");
    ASSERT_TRUE(files::atomicWrite(
        f, [](const files::PieceWriter& write) { return write("one ") && write("") && write("two"); }));
    EXPECT_EQ(files::readFile(f), "one two");

    std::error_code error;
    EXPECT_FALSE(files::atomicWrite(
        f, [](const files::PieceWriter& write) { return write("partly") && false; }, &error));
    EXPECT_EQ(error, std::make_error_code(std::errc::operation_canceled));
    EXPECT_EQ(files::readFile(f), "one two");
    EXPECT_EQ(files::listFolder(dir), (std::vector<std::string>{"b.txt"}));
    std::filesystem::remove_all(dir);
}

// A file without any write bit is refused before anything is made (also for root, which the system
// would let replace it), directly or through a link: the error says so, the content asked for is never
// made, the file keeps its bytes and mode and nothing is left beside it. A new file is still written.
TEST(Files, AtomicWriteRefusesAReadOnlyFile) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("sw_files_" + UUID().uuidString());
    ASSERT_TRUE(files::createDirectory(dir));
    const std::string f = files::join(dir, "locked.txt");
    ASSERT_TRUE(files::atomicWrite(f, "kept"));
    fs::permissions(f, fs::perms(0444));
    fs::create_symlink(f, dir / "link.txt");
    for (const std::string& target : {f, files::join(dir, "link.txt")}) {
        SCOPED_TRACE(target);
        std::error_code error;
        EXPECT_FALSE(files::atomicWrite(target, "replaced", &error));
        EXPECT_EQ(error, files::FileError::readOnly);
        EXPECT_EQ(files::failureText(error), "The file is read-only.");
        bool asked = false;
        EXPECT_FALSE(files::atomicWrite(target, [&](const files::PieceWriter&) { return asked = true; }));
        EXPECT_FALSE(asked);
        EXPECT_EQ(files::refusalToWrite(target), files::FileError::readOnly);
    }
    EXPECT_EQ(files::readFile(f), "kept");
    EXPECT_EQ(fs::status(f).permissions(), fs::perms(0444));
    EXPECT_EQ(files::listFolder(dir), (std::vector<std::string>{"link.txt", "locked.txt"}));
    EXPECT_FALSE(files::refusalToWrite(files::join(dir, "new.txt")));
    EXPECT_TRUE(files::atomicWrite(files::join(dir, "new.txt"), "new"));
    fs::permissions(f, fs::perms(0644));
    EXPECT_FALSE(files::refusalToWrite(f));
    EXPECT_TRUE(files::atomicWrite(f, "replaced"));
    EXPECT_EQ(fs::status(f).permissions(), fs::perms(0644));
    fs::remove_all(dir);
}

TEST(Files, PlainNames) {
    EXPECT_TRUE(files::isPlainName("rock.png"));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "x..y"})
        EXPECT_FALSE(files::isPlainName(bad)) << bad;
}

// The heap set up for large scenes still hands out, keeps and takes back blocks of every size, and the
// releases asked for run out on the scheduler in use.
TEST(Memory, TheHeapServesEverySizeAndReleasesRunOut) {
    platform::prepareHeap();
    platform::prepareHeap();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t size = 1; size <= (size_t(64) << 20); size *= 3) {
        blocks.push_back(std::make_unique<char[]>(size));
        blocks.back()[0] = 1;
        blocks.back()[size - 1] = 2;
    }
    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].reset();
    platform::releaseFreeMemory();
    size_t size = 1;
    for (const auto& block : blocks) {
        if (block) {
            EXPECT_EQ(block[0] + block[size - 1], size == 1 ? 4 : 3);
        }
        size *= 3;
    }

    platform::ManualScheduler clock;
    platform::releaseFreeMemorySoon();
    platform::keepFreeMemory();
    platform::releaseFreeMemorySoon();
    clock.advance(1);
    EXPECT_EQ(clock.pending(), 2u);
    clock.advance(10);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(Output, CapturedLines) {
    CapturedOutput out;
    printLine("hello");
    printLine("world");
    EXPECT_EQ(out.lines(), (std::vector<std::string>{"hello", "world"}));
}

TEST(Geometry, RectanglesAndTexts) {
    const CGRect r(0, 0, 10, -5);
    EXPECT_EQ(r.minY(), -5);
    EXPECT_TRUE(r.contains({0, -5}));
    EXPECT_FALSE(r.contains({10, -1}));
    EXPECT_TRUE(r.intersects(CGRect(9, -1, 5, 5)));
    EXPECT_FALSE(r.intersects(CGRect(10, -1, 5, 5)));
    EXPECT_EQ(description(CGPoint{1, -2.5}), "(1.0, -2.5)");
}
