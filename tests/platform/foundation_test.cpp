#include "another_user.h"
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

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A symbolic link stays the link it was, whatever is at its end: the file at the end of its chain is
// written (each relative link read from its own folder), made there when it is not there yet. A chain
// that leads nowhere (a loop, one too long) is refused in words, and so is a destination whose folder
// is missing; the read-only check is the destination's. Each row in a folder of its own, written whole
// and in pieces: what is at each link afterwards (still a link, to the same place), what was written
// where it leads, the words, the content asked for only when it can be written, nothing left over.
TEST(Files, AtomicWriteKeepsEveryLinkAndWritesWhereItLeads) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("sw_files_" + UUID().uuidString());
    const std::string loop = "The link leads round in a loop, or through too many other links.";
    const std::string readOnly = "The file is read-only.";
    using Links = std::vector<std::pair<std::string, std::string>>; // (name in the row's folder, target)
    // `length` links one after the other, Chain0 to Chain<length>, the last to nothing.
    const auto chain = [](int length) {
        Links links;
        for (int i = 0; i < length; ++i)
            links.emplace_back("Chain" + std::to_string(i), "Chain" + std::to_string(i + 1));
        return links;
    };
    struct Row {
        std::string name;
        Links links;             // "<dir>" in a target stands for the row's folder
        std::string destination; // where the bytes go (in the row's folder); empty for nowhere
        std::string words;       // the failure's words; empty when written
    };
    const std::vector<Row> rows = {
        {"a dangling relative link", {{"Level", "sub/End"}}, "sub/End", ""},
        {"a dangling absolute link", {{"Level", "<dir>/sub/End"}}, "sub/End", ""},
        // The second link is in sub: its relative target is read from there.
        {"a link to a link", {{"Level", "sub/Hop"}, {"sub/Hop", "End"}}, "sub/End", ""},
        {"a loop", {{"Level", "Other"}, {"Other", "Level"}}, "", loop},
        {"a self loop", {{"Level", "Level"}}, "", loop},
        {"a dangling link whose folder is missing",
         {{"Level", "missing/End"}},
         "",
         "The folder does not exist."},
        {"a chain of 41 links", chain(41), "", loop},
        {"a chain of 40 links", chain(40), "Chain40", ""},
        {"a chain to a read-only file",
         {{"Level", "sub/Hop"}, {"sub/Hop", "Locked"}},
         "sub/Locked",
         readOnly},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / std::to_string(i);
        ASSERT_TRUE(files::createDirectory(folder / "sub"));
        const auto targetOf = [&](std::string to) {
            if (to.starts_with("<dir>")) to.replace(0, 5, folder.string());
            return fs::path(to);
        };
        for (const auto& [name, to] : row.links)
            fs::create_symlink(targetOf(to), folder / name);
        if (row.words == readOnly) {
            ASSERT_TRUE(files::atomicWrite((folder / row.destination).string(), "locked"));
            fs::permissions(folder / row.destination, fs::perms(0444));
        }
        const std::string link = (folder / row.links.front().first).string();
        for (const bool inPieces : {false, true}) {
            SCOPED_TRACE(inPieces ? "in pieces" : "whole");
            const std::string bytes = "written " + std::string(inPieces ? "in pieces" : "whole");
            std::error_code error;
            bool asked = false;
            const bool written = inPieces
                                     ? files::atomicWrite(
                                           link,
                                           [&](const files::PieceWriter& write) {
                                               asked = true;
                                               return write(bytes.substr(0, 5)) && write(bytes.substr(5));
                                           },
                                           &error)
                                     : files::atomicWrite(link, bytes, &error);
            EXPECT_EQ(written, row.words.empty());
            EXPECT_EQ(written ? std::string() : files::failureText(error), row.words);
            // A write that is refused, or cannot make its file, never asks for the content.
            if (inPieces) EXPECT_EQ(asked, row.words.empty());
            if (!row.destination.empty())
                EXPECT_EQ(files::readFile((folder / row.destination).string()),
                          row.words.empty() ? bytes : "locked");
            // Every link is still the link it was.
            for (const auto& [name, to] : row.links) {
                EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
                std::error_code unread;
                EXPECT_EQ(fs::read_symlink(folder / name, unread), targetOf(to)) << name;
            }
            EXPECT_EQ(files::refusalToWrite(link),
                      row.words == loop       ? make_error_code(files::FileError::linkLoop)
                      : row.words == readOnly ? make_error_code(files::FileError::readOnly)
                                              : std::error_code());
        }
        // Nothing but the links and the file written at their end.
        std::set<std::string> expected = {"sub"};
        for (const auto& link : row.links)
            expected.insert(link.first.starts_with("sub/") ? "" : link.first);
        if (!row.destination.empty() && !row.destination.starts_with("sub/"))
            expected.insert(row.destination);
        expected.erase("");
        const std::vector<std::string> entries = files::listFolder(folder);
        EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected);
        std::set<std::string> expectedInSub;
        for (const auto& link : row.links)
            if (link.first.starts_with("sub/")) expectedInSub.insert(link.first.substr(4));
        if (row.destination.starts_with("sub/")) expectedInSub.insert(row.destination.substr(4));
        const std::vector<std::string> inSub = files::listFolder((folder / "sub").string());
        EXPECT_EQ(std::set<std::string>(inSub.begin(), inSub.end()), expectedInSub);
    }
    // A folder on the way that leads round in a loop gives the same words.
    fs::create_symlink("Looped", dir / "Looped");
    std::error_code error;
    EXPECT_FALSE(files::atomicWrite((dir / "Looped/Level").string(), "x", &error));
    EXPECT_EQ(files::failureText(error), loop);
    EXPECT_EQ(files::failureText(std::make_error_code(std::errc::too_many_symbolic_link_levels)), loop);
    fs::remove_all(dir);
}

namespace {

// A file's owner and group.
std::pair<uid_t, gid_t> ownerOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {uid_t(-1), gid_t(-1)};
    return {info.st_uid, info.st_gid};
}

constexpr uid_t fileOwner = 1234;
constexpr gid_t fileGroup = 4321;
constexpr uid_t groupMember = 1235; // in fileGroup besides a group of their own
constexpr gid_t otherGroup = 4322;  // a group groupMember is not in

} // namespace

// Root's save of another user's file keeps its owner, group and mode, through a link too.
TEST(Files, AtomicWriteKeepsTheOwnerAndGroupForRoot) {
    if (const std::string why = another_user::whyNot(fileOwner, fileGroup); !why.empty()) GTEST_SKIP() << why;
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("sw_files_" + UUID().uuidString());
    ASSERT_TRUE(files::createDirectory(dir));
    const fs::path file = dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "theirs"));
    ASSERT_EQ(::chown(file.c_str(), fileOwner, fileGroup), 0);
    fs::permissions(file, fs::perms(0664));
    fs::create_symlink("Level.plist", dir / "Link.plist");
    for (const fs::path& target : {file, dir / "Link.plist"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(files::atomicWrite(target.string(), "saved by root through " + target.string()));
        EXPECT_EQ(files::readFile(file.string()), "saved by root through " + target.string());
        EXPECT_EQ(ownerOf(file), std::make_pair(fileOwner, fileGroup));
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0664));
    }
    EXPECT_TRUE(fs::is_symlink(dir / "Link.plist"));
    EXPECT_EQ(files::listFolder(dir), (std::vector<std::string>{"Level.plist", "Link.plist"}));
    fs::remove_all(dir);
}

// An ordinary user who may write a file through its group: another user's file is not handed to them
// (it is rewritten in place, so it keeps owner, group, mode and hard links, and is cut to the new
// length); their own file keeps its group, also one they are not a member of (rewritten in place too,
// so that the group bits do not go to a group of theirs). Run in a child process that becomes that
// user.
TEST(Files, AtomicWriteByAGroupMemberLeavesTheFileItsOwner) {
    if (const std::string why = another_user::whyNot(groupMember, fileGroup); !why.empty())
        GTEST_SKIP() << why;
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("sw_files_" + UUID().uuidString());
    ASSERT_TRUE(files::createDirectory(dir));
    // A shared folder of the group's, where its members may make files.
    ASSERT_EQ(::chown(dir.c_str(), fileOwner, fileGroup), 0);
    fs::permissions(dir, fs::perms(0775));
    const fs::path theirs = dir / "Theirs.plist";
    const fs::path mine = dir / "Mine.plist";
    const fs::path hardLink = dir / "Theirs again.plist";
    const fs::path foreign = dir / "Mine in another group.plist";
    const fs::path foreignLink = dir / "Mine in another group again.plist";
    ASSERT_TRUE(files::atomicWrite(theirs.string(), "their level, longer than the one saved over it"));
    ASSERT_TRUE(files::atomicWrite(mine.string(), "my level"));
    ASSERT_TRUE(files::atomicWrite(foreign.string(), "my level in another group"));
    ASSERT_EQ(::chown(foreign.c_str(), groupMember, otherGroup), 0);
    fs::permissions(foreign, fs::perms(0640));
    fs::create_hard_link(foreign, foreignLink);
    ASSERT_EQ(::chown(theirs.c_str(), fileOwner, fileGroup), 0);
    ASSERT_EQ(::chown(mine.c_str(), groupMember, fileGroup), 0);
    fs::permissions(theirs, fs::perms(0664));
    fs::permissions(mine, fs::perms(0664));
    fs::create_hard_link(theirs, hardLink);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only becomes the member and writes, then ends without running anything of the
        // parent's.
        const gid_t groups[] = {fileGroup};
        if (::setgroups(1, groups) != 0 || ::setresgid(groupMember, groupMember, groupMember) != 0 ||
            ::setresuid(groupMember, groupMember, groupMember) != 0)
            ::_exit(10);
        if (files::atomicWrite(theirs.string(),
                               [](const files::PieceWriter& write) { return write("not all") && false; }))
            ::_exit(11);
        if (!files::atomicWrite(theirs.string(), "saved by the member")) ::_exit(12);
        if (!files::atomicWrite(mine.string(), "my level, saved")) ::_exit(13);
        if (!files::atomicWrite(foreign.string(), "saved in its group")) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not change user, 11: content not all given was written, "
                                         "12: their file not written, 13: own file not written, "
                                         "14: own file in another group not written";
    EXPECT_EQ(files::readFile(theirs.string()), "saved by the member");
    EXPECT_EQ(ownerOf(theirs), std::make_pair(fileOwner, fileGroup));
    EXPECT_EQ(fs::status(theirs).permissions(), fs::perms(0664));
    EXPECT_TRUE(fs::equivalent(theirs, hardLink));
    EXPECT_EQ(files::readFile(mine.string()), "my level, saved");
    EXPECT_EQ(ownerOf(mine), std::make_pair(groupMember, fileGroup));
    EXPECT_EQ(fs::status(mine).permissions(), fs::perms(0664));
    EXPECT_EQ(files::readFile(foreign.string()), "saved in its group");
    EXPECT_EQ(ownerOf(foreign), std::make_pair(groupMember, otherGroup));
    EXPECT_EQ(fs::status(foreign).permissions(), fs::perms(0640));
    EXPECT_TRUE(fs::equivalent(foreign, foreignLink));
    EXPECT_EQ(files::listFolder(dir),
              (std::vector<std::string>{"Mine in another group again.plist", "Mine in another group.plist",
                                        "Mine.plist", "Theirs again.plist", "Theirs.plist"}));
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
