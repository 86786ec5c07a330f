// The complete copies that rewrites in place cut short left beside a file, as a failed open names them:
// which files count as such copies, their order (newest first), and the words that name them, with when
// each was made and, for one the user may not read, whose it is.

#include "another_user.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/uuid.h"
#include "scratch_folder.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A folder of the test's own, gone with it; others may look into it.
struct Scratch : scratch::Folder {
    Scratch() : Folder("sw_kept_") { fs::permissions(dir, fs::perms(0755)); }
};

// A moment in local time, and how the words give it.
struct Moment {
    int year, month, day, hour, minute, second;
    long nanoseconds = 0;
    const char* shown;

    timespec time() const {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        local.tm_isdst = -1;
        return {std::mktime(&local), nanoseconds};
    }
};

// Stamps a file (not through a link) as last written at `when`.
void stamp(const fs::path& file, const Moment& when) {
    const timespec times[2] = {when.time(), when.time()};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> pathsOf(const std::vector<files::KeptCopy>& copies) {
    std::vector<std::string> paths;
    for (const files::KeptCopy& copy : copies)
        paths.push_back(copy.path);
    return paths;
}

const Moment earlier{2024, 3, 5, 14, 7, 9, 0, "5 March 2024 at 14:07:09"};
const Moment halfASecondLater{2024, 3, 5, 14, 7, 9, 500'000'000, "5 March 2024 at 14:07:09"};
const Moment newest{2024, 11, 26, 9, 0, 0, 0, "26 November 2024 at 09:00:00"};
const Moment later{2025, 1, 1, 12, 0, 0, 0, "1 January 2025 at 12:00:00"};

} // namespace

// Only regular files named exactly ".<name>.saved" and digits beside the file count: not a link, a
// folder or a pipe of such a name, not a name that only begins like one, nor another file's copy. They
// come newest first to the fraction of a second, through a link to the file too, each with when it was
// made, its owner and that it may be read; the words name each with when it was made.
TEST(Files, TheKeptCopiesBesideAFileAreNamedNewestFirst) {
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    write(file, "cut short");
    const fs::path oldest = scratch.dir / ".Level.plist.saved12";
    const fs::path middle = scratch.dir / ".Level.plist.saved7";
    const fs::path first = scratch.dir / ".Level.plist.saved345";
    write(oldest, "oldest");
    write(middle, "middle");
    write(first, "newest");
    stamp(oldest, earlier);
    stamp(middle, halfASecondLater);
    stamp(first, newest);
    // Names like a copy's that are not one, all written later than the copies.
    for (const char* name : {".Level.plist.saved", ".Level.plist.saved-by-hand", ".Level.plist.saved12x",
                             ".Level.plist.saved 3", ".Level.plist.tmp55", ".Other.plist.saved6",
                             "Level.plist.saved5", "..Level.plist.saved4", ".Level.plist.saved12.saved3"}) {
        write(scratch.dir / name, "not a copy");
        stamp(scratch.dir / name, later);
    }
    fs::create_symlink(first, scratch.dir / ".Level.plist.saved99");
    fs::create_directory(scratch.dir / ".Level.plist.saved98");
    ASSERT_EQ(::mkfifo((scratch.dir / ".Level.plist.saved97").c_str(), 0600), 0);
    for (const char* name : {".Level.plist.saved99", ".Level.plist.saved98", ".Level.plist.saved97"})
        stamp(scratch.dir / name, later);

    const std::vector<std::string> expected = {first.string(), middle.string(), oldest.string()};
    const std::vector<files::KeptCopy> copies = files::keptCopies(file.string());
    EXPECT_EQ(pathsOf(copies), expected);
    for (const files::KeptCopy& copy : copies) {
        EXPECT_EQ(copy.owner, ::geteuid()) << copy.path;
        EXPECT_TRUE(copy.readable) << copy.path;
    }
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].made.time_since_epoch(), std::chrono::seconds(newest.time().tv_sec));
    EXPECT_EQ(copies[1].made.time_since_epoch(),
              std::chrono::seconds(earlier.time().tv_sec) + std::chrono::milliseconds(500));
    EXPECT_EQ(files::keptCopyOf(file.string()), first.string());
    EXPECT_EQ(files::keptCopiesText(copies, "\"", "\""),
              "Saves that did not finish left the complete content they were writing in 3 files, newest "
              "first: \"" +
                  first.string() + "\" (made " + newest.shown + "), \"" + middle.string() + "\" (made " +
                  halfASecondLater.shown + "), \"" + oldest.string() + "\" (made " + earlier.shown + ")");
    EXPECT_EQ(files::keptCopiesText({copies[1]}, "\u201C", "\u201D"),
              "A save that did not finish left the complete content it was writing in \u201C" +
                  middle.string() + "\u201D (made " + halfASecondLater.shown + ")");
    EXPECT_EQ(files::keptCopiesText({}, "\"", "\""), "");

    // Asked through a link from elsewhere: the copies beside the file it leads to.
    const Scratch elsewhere;
    const fs::path link = elsewhere.dir / "Link.plist";
    fs::create_symlink(file, link);
    write(elsewhere.dir / ".Link.plist.saved1", "beside the link");
    EXPECT_EQ(pathsOf(files::keptCopies(link.string())), expected);
    // A file with none beside it.
    EXPECT_EQ(pathsOf(files::keptCopies((scratch.dir / "Alone.plist").string())), std::vector<std::string>());
    EXPECT_EQ(files::keptCopyOf((scratch.dir / "Alone.plist").string()), std::nullopt);
}

// A copy the user may not read (another user's save left it, the writer's alone) is named with whose it
// is: the owner's name, or their number when the system knows no name. One they may read is not.
// Asked as user 65534 in a child process, of copies of root's and of user 1234's.
TEST(Files, AKeptCopyTheUserMayNotReadIsNamedWithWhoseItIs) {
    if (const std::string why = another_user::whyNot(65534, 65534); !why.empty()) GTEST_SKIP() << why;
    if (const std::string why = another_user::whyNot(1234, 4321); !why.empty()) GTEST_SKIP() << why;
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    write(file, "cut short");
    const fs::path roots = scratch.dir / ".Level.plist.saved1";
    const fs::path theirs = scratch.dir / ".Level.plist.saved2";
    const fs::path open = scratch.dir / ".Level.plist.saved3";
    for (const fs::path& copy : {roots, theirs, open})
        write(copy, "complete");
    fs::permissions(roots, fs::perms(0600));
    fs::permissions(theirs, fs::perms(0600));
    fs::permissions(open, fs::perms(0644));
    ASSERT_EQ(::chown(theirs.c_str(), 1234, 4321), 0);
    stamp(roots, earlier);
    stamp(theirs, newest);
    stamp(open, later);
    const passwd* named = ::getpwuid(1234);
    const std::string theirName = named ? named->pw_name : "user 1234";

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only looks and writes the words into the pipe, then ends without running anything
        // of the parent's.
        ::close(report[0]);
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(10);
        const std::string text = files::keptCopiesText(files::keptCopies(file.string()), "\"", "\"");
        ::_exit(::write(report[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 11);
    }
    ::close(report[1]);
    std::string told;
    char chunk[4096];
    for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) > 0;)
        told.append(chunk, size_t(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: could not change user, 11: could not tell";
    EXPECT_EQ(told,
              "Saves that did not finish left the complete content they were writing in 3 files, newest "
              "first: \"" +
                  open.string() + "\" (made " + later.shown + "), \"" + theirs.string() + "\" (made " +
                  newest.shown + " by " + theirName + "; you cannot read it), \"" + roots.string() +
                  "\" (made " + earlier.shown + " by root; you cannot read it)");
}

// Two files whose names are too long for a copy's name to hold them whole (246 bytes) and share their
// first 238 bytes, of plain letters and of two-byte characters, each with the complete copy a rewrite in
// place cut short left beside it: each file's copies are its own alone, and the words of a failed open
// of one never name the other's. Beside them, a name of nothing but digits (as many as a name may have),
// which is nobody's copy.
TEST(Files, TwoLongNamesThatBeginAlikeHaveCopiesOfTheirOwn) {
    std::string accented;
    while (accented.size() < 238)
        accented += "\xC3\xA9"; // é
    const struct {
        const char* name;
        std::string shared; // the first 238 bytes both names share
    } rows[] = {{"plain letters", std::string(238, 'L')}, {"two-byte characters", accented}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.shared.size(), 238u);
        const Scratch scratch;
        const std::vector<fs::path> files = {scratch.dir / (row.shared + "A1.plist"),
                                             scratch.dir / (row.shared + "B1.plist")};
        std::vector<std::string> kept;
        for (const fs::path& file : files) {
            ASSERT_EQ(file.filename().string().size(), 246u);
            write(file, "cut short");
            // A rewrite in place (an attribute may not be set) cut short once it touched the file.
            const files::FileCallFault previous = files::setFileCallFault([](files::FileCall call) {
                return call == files::FileCall::setAttribute ? EPERM
                       : call == files::FileCall::truncate   ? EIO
                                                             : 0;
            });
            std::error_code error;
            std::string copy;
            EXPECT_FALSE(
                files::atomicWrite(file.string(), "complete " + file.filename().string(), &error, &copy));
            files::setFileCallFault(previous);
            ASSERT_NE(copy, "") << files::failureText(error);
            kept.push_back(copy);
        }
        EXPECT_NE(kept[0], kept[1]);
        write(scratch.dir / ("." + std::string(254, '9')), "nobody's copy");
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].filename().string().substr(238));
            const std::vector<files::KeptCopy> copies = files::keptCopies(files[i].string());
            EXPECT_EQ(pathsOf(copies), std::vector<std::string>{kept[i]});
            EXPECT_EQ(files::readFile(kept[i]), "complete " + files[i].filename().string());
            EXPECT_EQ(files::keptCopiesText(copies, "\"", "\"").find(kept[1 - i]), std::string::npos);
            const std::string own = fs::path(kept[i]).filename().string();
            const std::string other = fs::path(kept[1 - i]).filename().string();
            EXPECT_TRUE(files::isKeptCopyName(own, files[i].filename().string()));
            EXPECT_FALSE(files::isKeptCopyName(other, files[i].filename().string()));
        }
    }
}
