// What atomicWrite does with what is in its way and with what it keeps: a target that is not a regular
// file, a rewrite in place that fails part way (through the calls it makes, failed one by one), the
// new content's privacy while it is written, and the old file's extended attributes and access list.

#include "another_user.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/uuid.h"
#include "scratch_folder.h"
#include "tests/file_calls.h"
#include "tests/pipes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using files::FileCall;

namespace {

using file_calls::Faults;
using file_calls::LockWait;
using file_calls::OtherSave;

// A folder of the test's own, gone with it.
struct Scratch : scratch::Folder {
    explicit Scratch(const fs::path& in = fs::temp_directory_path()) : Folder("sw_files_", in) {}
};

// The hidden names in a folder: whatever a write left beside its file.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const std::string& name : files::listFolder(dir.string()))
        if (name.starts_with(".")) names.push_back(name);
    return names;
}

std::vector<std::string> pathsOf(const std::vector<files::KeptCopy>& copies) {
    std::vector<std::string> paths;
    for (const files::KeptCopy& copy : copies)
        paths.push_back(copy.path);
    return paths;
}

std::pair<uid_t, gid_t> ownerOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {uid_t(-1), gid_t(-1)};
    return {info.st_uid, info.st_gid};
}

mode_t kindOf(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return 0;
    return info.st_mode & S_IFMT;
}

using scratch::makeSocket;

// Content of `size` bytes in which every stretch differs from its neighbours, led by `tag`: a file
// written over part way shows.
std::string content(const std::string& tag, size_t size) {
    std::string bytes = tag;
    for (size_t i = 0; bytes.size() < size; ++i)
        bytes += " " + std::to_string(i);
    bytes.resize(size);
    return bytes;
}

// Whether the user, with the group as their only one, may read or write (`how`: R_OK, W_OK) the file,
// asked as them in a child process.
bool mayAccess(const fs::path& file, uid_t uid, gid_t gid, int how) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const gid_t groups[] = {gid};
        if (::setgroups(1, groups) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(2);
        ::_exit(::access(file.c_str(), how) == 0 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) {
        ADD_FAILURE() << "could not ask as user " << uid;
        return false;
    }
    return WEXITSTATUS(status) == 0;
}

} // namespace

// What is not a regular file is never replaced: a pipe, a socket and a device node (made in the
// test's folder, where the user running it may make one), directly and through a link, are refused in
// words before anything is made; each stays what it was, the link the link it was, nothing is left
// beside them and the content is never asked for.
TEST(Files, AtomicWriteRefusesWhatIsNotARegularFile) {
    const Scratch scratch;
    const std::string words =
        "The file is not a regular file (a device, a pipe or a socket): it is left as it is.";
    const struct {
        const char* name;
        std::function<bool(const fs::path&)> make;
        mode_t kind;
    } nodes[] = {
        {"a pipe", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0666) == 0; }, S_IFIFO},
        {"a socket", makeSocket, S_IFSOCK},
        // The null device's numbers: harmless should anything ever write there.
        {"a device node",
         [](const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; },
         S_IFCHR},
    };
    std::vector<std::string> notMade;
    for (size_t i = 0; i < std::size(nodes); ++i) {
        const auto& node = nodes[i];
        SCOPED_TRACE(node.name);
        const fs::path folder = scratch.dir / std::to_string(i);
        ASSERT_TRUE(files::createDirectory(folder));
        const fs::path at = folder / "Level.plist";
        if (!node.make(at)) {
            notMade.push_back(node.name);
            continue;
        }
        fs::create_symlink("Level.plist", folder / "Link.plist");
        for (const fs::path& target : {at, folder / "Link.plist"}) {
            SCOPED_TRACE(target.filename().string());
            std::error_code error;
            EXPECT_FALSE(files::atomicWrite(target.string(), "replaced", &error));
            EXPECT_EQ(error, files::FileError::notRegular);
            EXPECT_EQ(files::failureText(error), words);
            bool asked = false;
            EXPECT_FALSE(
                files::atomicWrite(target.string(), [&](const files::PieceWriter&) { return asked = true; }));
            EXPECT_FALSE(asked);
            EXPECT_EQ(files::refusalToWrite(target.string()), files::FileError::notRegular);
            EXPECT_EQ(kindOf(at), node.kind);
            EXPECT_EQ(kindOf(folder / "Link.plist"), S_IFLNK);
            EXPECT_EQ(fs::read_symlink(folder / "Link.plist"), "Level.plist");
            EXPECT_EQ(files::listFolder(folder.string()),
                      (std::vector<std::string>{"Level.plist", "Link.plist"}));
        }
    }
    if (!notMade.empty()) {
        std::string names;
        for (const std::string& name : notMade)
            names += (names.empty() ? "" : ", ") + name;
        GTEST_SKIP() << "the user running the test may not make " << names
                     << " here: those rows were not run";
    }
}

// What is not a regular file is never read either: a pipe would hold the reader until something wrote
// into it (the test would hang), a socket and a folder cannot be read. A link to a regular file is.
TEST(Files, OnlyARegularFileIsRead) {
    const Scratch scratch;
    const fs::path pipe = scratch.dir / "Pipe.plist";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const fs::path socket = scratch.dir / "Socket.plist";
    ASSERT_TRUE(makeSocket(socket));
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "level"));
    fs::create_symlink("Pipe.plist", scratch.dir / "To the pipe.plist");
    fs::create_symlink("Level.plist", scratch.dir / "To the level.plist");
    for (const fs::path& path : {pipe, socket, scratch.dir, scratch.dir / "To the pipe.plist"}) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_FALSE(files::isRegularFile(path.string()));
        std::optional<std::string> read;
        EXPECT_TRUE(pipes::endsWithin(pipes::readLimit, {pipe.string()}, [&] {
            read = files::readFile(path.string());
        })) << "the read waited on the pipe";
        EXPECT_EQ(read, std::nullopt);
    }
    EXPECT_TRUE(files::isRegularFile((scratch.dir / "To the level.plist").string()));
    EXPECT_EQ(files::readFile((scratch.dir / "To the level.plist").string()), "level");
    EXPECT_EQ(kindOf(pipe), S_IFIFO);
}

// A save takes away only what it made itself. Beside a file: the complete copy an earlier rewrite in
// place left when it was cut short, another user's kept copy (0600), a copy named so by hand, such a
// name on root's file that only root may read (0400), a name that only begins like a copy's, another
// file's copy, and a hard link and a symbolic link of such names. A save that replaces the file and one
// that rewrites it in place (where an attribute may not be set) both succeed and leave every one of
// them as it was. The other users' and root's files are the test's own user's where it cannot give
// files to them; the test then skips, saying why, once it has run.
TEST(Files, ASaveTakesAwayOnlyWhatItMadeItself) {
    const std::string whyNotOthers = another_user::whyNot(65534, 65534);
    const bool othersFiles = whyNotOthers.empty();
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced");
        const Scratch scratch;
        const fs::path file = scratch.dir / "Level.plist";
        ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
        // An earlier rewrite in place, cut short once it had touched the file.
        std::error_code error;
        std::string earlier;
        {
            const Faults faults([](FileCall call) {
                return call == FileCall::setAttribute ? EPERM : call == FileCall::truncate ? EIO : 0;
            });
            ASSERT_FALSE(files::atomicWrite(file.string(), "cut short", &error, &earlier));
        }
        ASSERT_NE(earlier, "");
        struct Beside {
            std::string name;
            std::string bytes;
            fs::perms mode;
            uid_t owner;
        };
        const std::vector<Beside> made = {
            {".Level.plist.saved2735707456", "another user's complete level", fs::perms(0600), 65534},
            {".Level.plist.saved2024", "named so by hand", fs::perms(0644), ::geteuid()},
            {".Level.plist.saved77", "root's, only read by it", fs::perms(0400), 0},
            {".Level.plist.saved-by-hand", "not a copy's name", fs::perms(0644), ::geteuid()},
            {".Other.plist.saved6", "another file's copy", fs::perms(0600), ::geteuid()},
            {"Notes.txt", "linked to", fs::perms(0644), ::geteuid()},
        };
        for (const Beside& beside : made) {
            const fs::path at = scratch.dir / beside.name;
            { std::ofstream(at, std::ios::binary) << beside.bytes; }
            fs::permissions(at, beside.mode);
            if (othersFiles) ASSERT_EQ(::chown(at.c_str(), beside.owner, beside.owner), 0);
        }
        fs::create_hard_link(scratch.dir / "Notes.txt", scratch.dir / ".Level.plist.saved99");
        fs::create_symlink("Notes.txt", scratch.dir / ".Level.plist.saved5");
        const std::vector<std::string> before = files::listFolder(scratch.dir.string());

        bool rewritten = false;
        {
            const Faults faults([&](FileCall call) {
                rewritten = rewritten || call == FileCall::writeOver;
                return inPlace && call == FileCall::setAttribute ? EPERM : 0;
            });
            ASSERT_TRUE(files::atomicWrite(file.string(), "new", &error)) << files::failureText(error);
        }
        EXPECT_EQ(rewritten, inPlace);
        EXPECT_EQ(files::readFile(file.string()), "new");
        EXPECT_EQ(files::listFolder(scratch.dir.string()), before);
        EXPECT_EQ(files::readFile(earlier), "cut short");
        for (const Beside& beside : made) {
            SCOPED_TRACE(beside.name);
            const fs::path at = scratch.dir / beside.name;
            EXPECT_EQ(files::readFile(at.string()), beside.bytes);
            EXPECT_EQ(fs::status(at).permissions(), beside.mode);
        }
        EXPECT_EQ(kindOf(scratch.dir / ".Level.plist.saved5"), S_IFLNK);
        EXPECT_TRUE(fs::equivalent(scratch.dir / ".Level.plist.saved99", scratch.dir / "Notes.txt"));
    }
    if (!othersFiles)
        GTEST_SKIP() << "every file beside the level was the test's own user's, none another user's or "
                        "root's, as "
                     << whyNotOthers;
}

// A save's own copy that will not go (an I/O error at every unlink) is never left to be taken for the
// content of a save that did not finish: after an in-place save that succeeds, and after one that gives
// up before it touches the file (a full disk as the room is taken), no kept copy is beside the file; what
// is left bears a temporary file's name. The file holds the new content, or the old.
TEST(Files, ASavesOwnCopyThatWillNotGoIsNeverTakenForAKeptCopy) {
    const struct {
        const char* name;
        bool succeeds;
    } rows[] = {{"an in-place save that succeeds", true},
                {"an in-place save that gives up before it touches the file", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Scratch scratch;
        const fs::path file = scratch.dir / "Level.plist";
        ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
        std::error_code error;
        std::string kept;
        bool written = false, removed = false;
        {
            const Faults faults([&](FileCall call) {
                if (call == FileCall::remove) {
                    removed = true;
                    return EIO;
                }
                if (call == FileCall::allocate && !row.succeeds) return ENOSPC;
                return call == FileCall::setAttribute ? EPERM : 0;
            });
            written = files::atomicWrite(file.string(), "new", &error, &kept);
        }
        EXPECT_EQ(written, row.succeeds) << files::failureText(error);
        EXPECT_TRUE(removed) << "the copy was not taken away through the file calls";
        EXPECT_EQ(kept, "");
        EXPECT_EQ(files::readFile(file.string()), row.succeeds ? "new" : "old");
        EXPECT_EQ(pathsOf(files::keptCopies(file.string())), std::vector<std::string>());
        EXPECT_EQ(files::keptCopyOf(file.string()), std::nullopt);
        for (const std::string& name : leftovers(scratch.dir))
            EXPECT_TRUE(name.starts_with(".Level.plist.tmp")) << name;
    }
}

// A file whose name is as long as a folder takes (255 bytes), or nearly, is saved: made, replaced and
// rewritten in place; a rewrite in place cut short keeps its complete copy under a name that fits,
// made of the name's first bytes, whole characters, and a digest of the whole name, and that copy is
// found. Names of plain letters
// and of two-byte characters (which a cut must not split).
TEST(Files, AFileWhoseNameIsAsLongAsAFolderTakesIsSaved) {
    std::vector<std::string> names;
    for (const size_t length : {size_t(240), size_t(247), size_t(255)})
        names.push_back(std::string(length - 6, 'L') + ".plist");
    // Two-byte characters from the first byte and from the second: whatever the number of digits, the
    // cut falls inside a character for one of them.
    for (const std::string lead : {"", "x"}) {
        std::string accented = lead;
        while (accented.size() + 2 + 6 <= 255)
            accented += "\xC3\xA9"; // é
        names.push_back(accented + std::string(255 - 6 - accented.size(), 'x') + ".plist");
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes: " + name.substr(0, 12) + "...");
        const Scratch scratch;
        const fs::path file = scratch.dir / name;
        std::error_code error;
        EXPECT_TRUE(files::atomicWrite(file.string(), "made", &error)) << files::failureText(error);
        EXPECT_TRUE(files::atomicWrite(file.string(), "replaced", &error)) << files::failureText(error);
        EXPECT_EQ(files::readFile(file.string()), "replaced");
        bool rewritten = false;
        {
            const Faults faults([&](FileCall call) {
                rewritten = rewritten || call == FileCall::writeOver;
                return call == FileCall::setAttribute ? EPERM : 0;
            });
            EXPECT_TRUE(files::atomicWrite(file.string(), "rewritten in place", &error))
                << files::failureText(error);
        }
        EXPECT_TRUE(rewritten);
        EXPECT_EQ(files::readFile(file.string()), "rewritten in place");
        EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>());

        std::string kept;
        {
            const Faults faults([](FileCall call) {
                return call == FileCall::setAttribute ? EPERM : call == FileCall::truncate ? EIO : 0;
            });
            EXPECT_FALSE(files::atomicWrite(file.string(), "complete", &error, &kept));
        }
        ASSERT_NE(kept, "");
        const std::string copy = fs::path(kept).filename().string();
        EXPECT_EQ(fs::path(kept).parent_path(), scratch.dir);
        EXPECT_LE(copy.size(), 255u);
        EXPECT_GE(copy.size(), std::min(name.size() + 8, size_t(252)));
        EXPECT_EQ(files::readFile(kept), "complete");
        EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>{copy});
        EXPECT_EQ(files::keptCopyOf(file.string()), kept);
        EXPECT_TRUE(files::isKeptCopyName(copy, name));
        // A dot, the whole name, ".saved", digits where that fits; otherwise a dot, the name's first
        // bytes that fit, not ending inside a character, a dot and the whole name's digest (16
        // hexadecimal digits), ".saved-", digits.
        const size_t saved = copy.rfind(".saved");
        ASSERT_NE(saved, std::string::npos);
        const bool cut = copy.size() > saved + 6 && copy[saved + 6] == '-';
        const size_t digits = saved + 6 + (cut ? 1 : 0);
        EXPECT_TRUE(copy.size() > digits && std::all_of(copy.begin() + std::ptrdiff_t(digits), copy.end(),
                                                        [](char c) { return c >= '0' && c <= '9'; }))
            << copy;
        std::string part = copy.substr(1, saved - 1);
        if (cut) {
            ASSERT_GT(part.size(), 17u) << copy;
            EXPECT_EQ(part[part.size() - 17], '.') << copy;
            EXPECT_TRUE(std::all_of(part.end() - 16, part.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            })) << copy;
            part.resize(part.size() - 17);
        }
        EXPECT_TRUE(cut ? part.size() < name.size() : part == name) << copy;
        EXPECT_TRUE(name.starts_with(part)) << copy;
        EXPECT_TRUE(part.size() == name.size() ||
                    (static_cast<unsigned char>(name[part.size()]) & 0xC0) != 0x80)
            << "a character cut in two: " << copy;
    }
}

// The names kept copies take, and those that are not a copy's: the name itself with digits; a name too
// long for that, cut, with a digest of the whole name (these digests are those of copies already kept);
// not another file's, not a name with something else after ".saved".
TEST(Files, AKeptCopysNameIsTheFilesNameWithSavedAndDigits) {
    EXPECT_EQ(files::keptCopyName("Level.plist", "42"), ".Level.plist.saved42");
    EXPECT_TRUE(files::isKeptCopyName(".Level.plist.saved42", "Level.plist"));
    EXPECT_TRUE(files::isKeptCopyName(".Level.plist.saved0", "Level.plist"));
    for (const char* other : {".Level.plist.saved", ".Level.plist.saved-by-hand", ".Level.plist.saved4x2",
                              ".Other.plist.saved42", ".Level.plist.saved42.tmp", "Level.plist.saved42",
                              ".Level.plis.saved42", ".Level.plist.tmp42", ".Level.plist.saved-42"})
        EXPECT_FALSE(files::isKeptCopyName(other, "Level.plist")) << other;
    // A name that fits just: whole.
    const std::string fits = std::string(233, 'L') + ".plist";
    EXPECT_EQ(files::keptCopyName(fits, "123456789"), "." + fits + ".saved123456789");
    const std::string name = std::string(249, 'L') + ".plist";
    const std::string digest = "8afc786d370f7f79";
    const std::string copy = files::keptCopyName(name, "1234567890");
    EXPECT_EQ(copy, "." + name.substr(0, 255 - 25 - 10) + "." + digest + ".saved-1234567890");
    EXPECT_EQ(copy.size(), 255u);
    EXPECT_TRUE(files::isKeptCopyName(copy, name));
    EXPECT_EQ(files::keptCopyName(name, "7"), "." + name.substr(0, 255 - 25 - 1) + "." + digest + ".saved-7");
    // The name a file named as the cut name's start and digest would have its copies take differs.
    EXPECT_FALSE(files::isKeptCopyName(copy, name.substr(0, 220) + "." + digest));
    // Another name that begins alike takes another digest.
    std::string other = name;
    other[250] = 'x';
    EXPECT_NE(files::keptCopyName(other, "1234567890"), copy);
    EXPECT_FALSE(files::isKeptCopyName(copy, other));
    // Not cut inside a character: byte 220 is the second of an é.
    std::string accented = "x";
    for (int i = 0; i < 127; ++i)
        accented += "\xC3\xA9";
    const std::string accentedCopy = "." + accented.substr(0, 219) + ".c7226ff785f2a2ff.saved-1234567890";
    EXPECT_EQ(files::keptCopyName(accented, "1234567890"), accentedCopy);
    EXPECT_TRUE(files::isKeptCopyName(accentedCopy, accented));
    EXPECT_FALSE(files::isKeptCopyName("." + accented.substr(0, 220) + ".c7226ff785f2a2ff.saved-1234567890",
                                       accented));
    // Another file whose name begins alike but fits whole is not this one's.
    EXPECT_FALSE(files::isKeptCopyName("." + name.substr(0, 100) + ".saved7", name));
    // Digits too many for any name to hold are nobody's.
    EXPECT_FALSE(files::isKeptCopyName("." + std::string(254, '9'), "Level.plist"));
    EXPECT_FALSE(files::isKeptCopyName("." + std::string(254, '9'), name));
}

// A rewrite in place never leaves the file cut short with no complete copy anywhere. It happens where
// the writer cannot give the new file all of the old one's attributes: its owner (as an ordinary user
// saving another user's file cannot; made to happen as root by failing fchown with EPERM), or an
// attribute once the mode was given (the file carries a user attribute; fsetxattr fails with EPERM
// after fchmod). A table over both, over a file system that takes room beforehand and one that cannot
// (fallocate fails with EOPNOTSUPP, as on ext3), over new content longer and shorter than the old.
// A write that succeeds syncs the complete copy, then names it, then syncs the folder, and only then
// touches the file, and the copy is the writer's alone (0600) while the file is written over. Then an
// I/O error at each call the write makes in turn, and a disk that fills at each write into the file in
// turn: afterwards the file holds the old content or the complete new one, or the complete new one is
// beside it, the writer's alone (0600), under a name that says so, named in the words; the file keeps
// its owner, group, mode and hard link. A disk that fills before the room is certain (at the room's
// reservation, or while the file grows past its end) leaves the file as it was and nothing beside it.
TEST(Files, AnInPlaceRewriteLeavesTheOldContentTheNewOrACompleteCopy) {
    if (const std::string why = another_user::whyNot(1234, 4321); !why.empty()) GTEST_SKIP() << why;
    constexpr uid_t owner = 1234;
    constexpr gid_t group = 4321;
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    const fs::path hardLink = scratch.dir / "Level again.plist";
    const std::string old = content("old", 150'000);
    { std::ofstream(file, std::ios::binary) << old; }
    ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    fs::permissions(file, fs::perms(0664));
    fs::create_hard_link(file, hardLink);
    const bool attributes = ::setxattr(file.c_str(), "user.origin", "kept", 4, 0) == 0;
    // The file as it was, the same file (its hard link stays), and nothing beside it.
    const auto reset = [&] {
        for (const std::string& name : leftovers(scratch.dir))
            fs::remove(scratch.dir / name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << old;
    };
    // Where the first (or last) such call was made; -1 where none was.
    const auto indexOf = [](const std::vector<FileCall>& calls, FileCall call, bool last = false) {
        std::ptrdiff_t at = -1;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call && (at < 0 || last)) at = std::ptrdiff_t(i);
        return at;
    };

    for (const bool chownRefused : {true, false}) {
        if (!chownRefused && !attributes) continue;
        for (const bool allocates : {true, false}) {
            for (const size_t size : {size_t(300'000), size_t(70'000)}) {
                const std::string row =
                    std::string(chownRefused ? "fchown refused" : "an attribute refused after the mode") +
                    ", " + (allocates ? "fallocate" : "no fallocate") + ", new content " +
                    (size > old.size() ? "longer" : "shorter");
                SCOPED_TRACE(row);
                const std::string bytes = content("new", size);
                // The calls a write that succeeds makes, what makes it rewrite in place failing. Made
                // afresh for each write: it follows the calls made.
                const auto makeFault = [allocates, chownRefused]() -> files::FileCallFault {
                    return [allocates, chownRefused, modeGiven = false](FileCall call) mutable {
                        if (call == FileCall::chown && chownRefused) return EPERM;
                        if (call == FileCall::setAttribute && modeGiven) return EPERM;
                        modeGiven = modeGiven || (call == FileCall::chmod && !chownRefused);
                        if (call == FileCall::allocate && !allocates) return EOPNOTSUPP;
                        return 0;
                    };
                };
                std::vector<FileCall> calls;
                std::vector<std::vector<fs::perms>> copyModes;
                reset();
                {
                    const Faults recording([&, fault = makeFault()](FileCall call) mutable {
                        calls.push_back(call);
                        // Whatever is beside the file while the file is written over.
                        if (call == FileCall::writeOver) {
                            std::vector<fs::perms> modes;
                            for (const std::string& name : leftovers(scratch.dir))
                                modes.push_back(fs::status(scratch.dir / name).permissions());
                            copyModes.push_back(modes);
                        }
                        return fault(call);
                    });
                    ASSERT_TRUE(files::atomicWrite(file.string(), bytes));
                }
                ASSERT_EQ(files::readFile(file.string()), bytes);
                ASSERT_EQ(leftovers(scratch.dir), std::vector<std::string>());
                ASSERT_FALSE(copyModes.empty()) << "not in place";
                for (const auto& modes : copyModes)
                    EXPECT_EQ(modes, std::vector<fs::perms>{fs::perms(0600)});
                // The copy is synced after its content is written, then named (its only rename), then
                // the folder is synced, and only then is the file touched.
                const std::ptrdiff_t written = indexOf(calls, FileCall::write, true);
                const std::ptrdiff_t named = indexOf(calls, FileCall::rename);
                const std::ptrdiff_t touched =
                    std::min(indexOf(calls, FileCall::writeOver), indexOf(calls, FileCall::truncate));
                ASSERT_TRUE(written >= 0 && named > written && touched > named) << "calls out of order";
                EXPECT_EQ(std::count(calls.begin(), calls.end(), FileCall::rename), 1);
                EXPECT_NE(std::find(calls.begin() + written, calls.begin() + named, FileCall::sync),
                          calls.begin() + named)
                    << "the copy is not synced before it is named";
                EXPECT_NE(std::find(calls.begin() + named, calls.begin() + touched, FileCall::sync),
                          calls.begin() + touched)
                    << "the folder is not synced after the copy is named, before the file is touched";
                // Writes into the file before its room is certain: those that grow it past its old end.
                const size_t growing =
                    !allocates && size > old.size() ? (size - old.size() + 65535) / 65536 : 0;
                const size_t writesOver = size_t(std::count(calls.begin(), calls.end(), FileCall::writeOver));

                struct Failure {
                    std::string name;
                    files::FileCallFault fault;
                    bool beforeRoomIsCertain; // the file is left as it was, nothing beside it
                };
                std::vector<Failure> failures;
                for (size_t i = 0; i < calls.size(); ++i)
                    failures.push_back({"an I/O error at call " + std::to_string(i),
                                        [i, n = size_t(0), fault = makeFault()](FileCall call) mutable {
                                            return n++ == i ? EIO : fault(call);
                                        },
                                        false});
                for (size_t i = 0; i < writesOver; ++i)
                    failures.push_back({"a full disk at write " + std::to_string(i) + " into the file",
                                        [i, n = size_t(0), fault = makeFault()](FileCall call) mutable {
                                            if (call == FileCall::writeOver && n++ == i) return ENOSPC;
                                            return fault(call);
                                        },
                                        i < growing});
                if (allocates)
                    failures.push_back({"a full disk when the room is taken",
                                        [fault = makeFault()](FileCall call) mutable {
                                            return call == FileCall::allocate ? ENOSPC : fault(call);
                                        },
                                        true});
                for (const Failure& failure : failures) {
                    SCOPED_TRACE(failure.name);
                    reset();
                    std::error_code error;
                    std::string kept;
                    bool written = false;
                    {
                        const Faults faults(failure.fault);
                        written = files::atomicWrite(file.string(), bytes, &error, &kept);
                    }
                    EXPECT_EQ(ownerOf(file), std::make_pair(owner, group));
                    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0664));
                    EXPECT_TRUE(fs::equivalent(file, hardLink));
                    const auto now = files::readFile(file.string());
                    if (written) {
                        EXPECT_EQ(now, bytes);
                        EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>());
                        continue;
                    }
                    const std::string cause = files::failureText(error);
                    if (failure.beforeRoomIsCertain) {
                        EXPECT_EQ(cause, "The disk is full.");
                        EXPECT_EQ(kept, "");
                    }
                    if (kept.empty()) {
                        EXPECT_TRUE(now == old) << "the file was changed and no copy kept";
                        EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>());
                        EXPECT_EQ(files::keptCopyOf(file.string()), std::nullopt);
                        continue;
                    }
                    const std::string name = fs::path(kept).filename().string();
                    EXPECT_EQ(fs::path(kept).parent_path(), scratch.dir);
                    EXPECT_TRUE(name.starts_with(".Level.plist.saved")) << name;
                    EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>{name});
                    EXPECT_TRUE(files::readFile(kept) == bytes) << "the copy is not the complete new content";
                    EXPECT_EQ(fs::status(kept).permissions(), fs::perms(0600));
                    // The writer's, or the file's owner's where the writer could give it that.
                    const uid_t copyOwner = ownerOf(kept).first;
                    EXPECT_TRUE(copyOwner == ::geteuid() || (!chownRefused && copyOwner == owner))
                        << copyOwner;
                    EXPECT_EQ(
                        files::failureText(error, kept),
                        cause +
                            " The file may be left partly written; its complete new content is kept in \"" +
                            kept + "\".");
                    EXPECT_EQ(files::keptCopyOf(file.string()), kept);
                    EXPECT_EQ(files::keptCopyOf(hardLink.string()), std::nullopt);
                }
            }
        }
    }
    if (!attributes)
        GTEST_SKIP()
            << "the file system here keeps no user attributes: the rows where one is refused were not run";
}

// The new content is the writer's alone while it is written beside a file it is to replace, whoever
// may read that file (0640 here, so others may not); the file keeps its mode.
TEST(Files, AtomicWriteKeepsTheNewContentPrivateWhileItIsWritten) {
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    fs::permissions(file, fs::perms(0640));
    std::vector<fs::perms> seen;
    ASSERT_TRUE(files::atomicWrite(file.string(), [&](const files::PieceWriter& write) {
        if (!write("new ")) return false;
        for (const std::string& name : leftovers(scratch.dir))
            seen.push_back(fs::status(scratch.dir / name).permissions());
        return write("content");
    }));
    EXPECT_EQ(seen, std::vector<fs::perms>{fs::perms(0600)});
    EXPECT_EQ(files::readFile(file.string()), "new content");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>());
}

// A file taken away by someone else while a save of it was written is made again with the mode it had
// when the save began, not with the new content's private one.
TEST(Files, AFileTakenAwayDuringItsSaveIsMadeAgainWithItsMode) {
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    fs::permissions(file, fs::perms(0640));
    ASSERT_TRUE(files::atomicWrite(file.string(), [&](const files::PieceWriter& write) {
        if (!write("new")) return false;
        std::error_code ec;
        return fs::remove(file, ec);
    }));
    EXPECT_EQ(files::readFile(file.string()), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>());
}

namespace {

// An access control list as the system keeps it in its attribute: (tag, permissions, id) entries in
// the order of their tags.
constexpr uint16_t userObject = 0x01, namedUser = 0x02, groupObject = 0x04, mask = 0x10, other = 0x20;
constexpr uint32_t noId = 0xFFFFFFFF;
std::string accessList(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
    std::string bytes;
    const auto add = [&bytes](uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    add(2, 4); // the format's version
    for (const auto& [tag, permissions, id] : entries) {
        add(tag, 2);
        add(permissions, 2);
        add(id, 4);
    }
    return bytes;
}

std::optional<std::string> attribute(const fs::path& file, const char* name) {
    char value[4096];
    const ssize_t size = ::getxattr(file.c_str(), name, value, sizeof value);
    if (size < 0) return std::nullopt;
    return std::string(value, size_t(size));
}

bool setAttribute(const fs::path& file, const char* name, const std::string& value) {
    return ::setxattr(file.c_str(), name, value.data(), value.size(), 0) == 0;
}

} // namespace

// A save keeps the file's extended attributes and its access control list, so that nobody may read or
// write the file after it who could not before. In a folder on a file system that keeps both (the
// system's temporary folder, else the one the test runs in): a file with a user attribute and a list
// that lets user 65534 write it and its group only read it (the mode's group bits, the list's mask,
// say rw); the same when the writer may not set an attribute (the file is then rewritten in place,
// which keeps them all, from a copy that is the writer's alone); and a file without a list, 0640, in a folder
// whose default list would give a new file one that lets user 65534 read it. Access is asked as those users
// where the test can.
TEST(Files, AtomicWriteKeepsTheAccessListAndTheAttributes) {
    constexpr uid_t someone = 65534;
    constexpr uid_t groupMember = 1236;
    const std::string list = accessList({{userObject, 6, noId},
                                         {namedUser, 6, someone},
                                         {groupObject, 4, noId},
                                         {mask, 6, noId},
                                         {other, 4, noId}});
    const gid_t fileGroup = ::getegid();
    // Access is asked as the users the list names where the test can act as them.
    std::string whyNotAsked = another_user::whyNot(someone, someone);
    if (whyNotAsked.empty()) whyNotAsked = another_user::whyNot(groupMember, fileGroup);
    const bool asked = whyNotAsked.empty();
    // The first folder whose file system keeps a user attribute and an access list (one that names no
    // user but the owner: it says only whether the file system keeps lists).
    const std::string ownersOnly =
        accessList({{userObject, 6, noId}, {groupObject, 4, noId}, {other, 4, noId}});
    std::unique_ptr<Scratch> scratch;
    std::string tried;
    for (const fs::path& place : {fs::temp_directory_path(), fs::current_path()}) {
        auto candidate = std::make_unique<Scratch>(place);
        const fs::path probe = candidate->dir / "probe";
        std::ofstream(probe) << "probe";
        if (setAttribute(probe, "user.probe", "x") &&
            setAttribute(probe, "system.posix_acl_access", ownersOnly)) {
            scratch = std::move(candidate);
            break;
        }
        tried += (tried.empty() ? "" : ", ") + place.string();
    }
    if (!scratch)
        GTEST_SKIP() << "no folder here keeps user attributes and access lists (tried " << tried << ")";
    // A system that does not know user 65534 (a user namespace that maps root alone) takes no list that
    // names them.
    if (!setAttribute(scratch->dir / "probe", "system.posix_acl_access", list)) {
        const int refused = errno;
        GTEST_SKIP() << "an access list that names user " << someone
                     << " cannot be set here: " << std::generic_category().message(refused)
                     << (asked ? std::string() : "; " + whyNotAsked);
    }
    fs::remove(scratch->dir / "probe");

    for (const bool settable : {true, false}) {
        SCOPED_TRACE(settable ? "every attribute may be set" : "an attribute may not be set");
        const fs::path file = scratch->dir / "Level.plist";
        const fs::path hardLink = scratch->dir / "Level again.plist";
        fs::remove(hardLink);
        ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
        fs::permissions(file, fs::perms(0644));
        ASSERT_TRUE(setAttribute(file, "user.origin", "kept with the file"));
        ASSERT_TRUE(setAttribute(file, "system.posix_acl_access", list));
        ASSERT_EQ(fs::status(file).permissions(), fs::perms(0664));
        fs::create_hard_link(file, hardLink);
        std::error_code error;
        // The modes of what is beside the file while it is written over: the copy, the writer's alone,
        // though it was given the file's mode before an attribute was refused.
        std::vector<fs::perms> copyModes;
        {
            const Faults faults([&](FileCall call) {
                if (call == FileCall::writeOver)
                    for (const std::string& name : leftovers(scratch->dir))
                        copyModes.push_back(fs::status(scratch->dir / name).permissions());
                return call == FileCall::setAttribute && !settable ? EPERM : 0;
            });
            EXPECT_TRUE(files::atomicWrite(file.string(), "new", &error)) << files::failureText(error);
        }
        EXPECT_EQ(copyModes, settable ? std::vector<fs::perms>() : std::vector<fs::perms>{fs::perms(0600)});
        EXPECT_EQ(files::readFile(file.string()), "new");
        EXPECT_EQ(attribute(file, "user.origin"), "kept with the file");
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), list);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0664));
        // Replaced where it could have it all, rewritten in place where not.
        EXPECT_EQ(fs::equivalent(file, hardLink), !settable);
        EXPECT_EQ(leftovers(scratch->dir), std::vector<std::string>());
        if (asked) {
            EXPECT_TRUE(mayAccess(file, someone, someone, W_OK));
            EXPECT_FALSE(mayAccess(file, groupMember, fileGroup, W_OK));
            EXPECT_TRUE(mayAccess(file, groupMember, fileGroup, R_OK));
        }
    }

    // A folder whose default list gives user 65534 read and write in what is made in it.
    const fs::path folder = scratch->dir / "Shared";
    ASSERT_TRUE(files::createDirectory(folder.string()));
    fs::permissions(folder, fs::perms(0755));
    ASSERT_TRUE(setAttribute(folder, "system.posix_acl_default", list));
    const fs::path file = folder / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    ::removexattr(file.c_str(), "system.posix_acl_access");
    fs::permissions(file, fs::perms(0640));
    ASSERT_EQ(attribute(file, "system.posix_acl_access"), std::nullopt);
    ASSERT_TRUE(files::atomicWrite(file.string(), "new"));
    EXPECT_EQ(files::readFile(file.string()), "new");
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), std::nullopt);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    if (asked) {
        EXPECT_FALSE(mayAccess(file, someone, someone, R_OK));
    } else {
        GTEST_SKIP() << "the attributes and lists were checked, but access was not asked as the users the "
                        "lists name, as "
                     << whyNotAsked;
    }
}

// A save of a file that another save holds waits for it: one that ends within the wait lets the save
// go on, one that does not makes it give up in words, the file untouched and nothing beside it, whether
// the file would be replaced or rewritten in place, named directly or through a link.
TEST(Files, ASaveWaitsForAnotherSaveOfTheFileAndGivesUpInWords) {
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    fs::create_symlink("Level.plist", scratch.dir / "Link.plist");
    for (const bool inPlace : {false, true}) {
        for (const fs::path& target : {file, scratch.dir / "Link.plist"}) {
            SCOPED_TRACE(std::string(inPlace ? "in place" : "replaced") + ", " + target.filename().string());
            const Faults faults(
                [inPlace](FileCall call) { return inPlace && call == FileCall::setAttribute ? EPERM : 0; });
            std::error_code error;
            std::string kept;
            {
                const LockWait wait(std::chrono::milliseconds(300));
                const OtherSave other(file);
                const auto start = std::chrono::steady_clock::now();
                EXPECT_FALSE(files::atomicWrite(target.string(), "new", &error, &kept));
                EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
            }
            EXPECT_EQ(error, files::FileError::busy);
            EXPECT_EQ(files::failureText(error, kept),
                      "Another save of this file is still going on: the file is left as it is.");
            EXPECT_EQ(files::readFile(file.string()), "old");
            EXPECT_EQ(files::listFolder(scratch.dir.string()),
                      (std::vector<std::string>{"Level.plist", "Link.plist"}));

            // Let go of within the wait (the usual one, which a busy machine cannot outlast).
            OtherSave other(file);
            std::thread letGo([&other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                other.letGo();
            });
            const bool written = files::atomicWrite(target.string(), "new", &error);
            letGo.join();
            EXPECT_TRUE(written) << files::failureText(error);
            EXPECT_EQ(files::readFile(file.string()), "new");
            EXPECT_EQ(files::listFolder(scratch.dir.string()),
                      (std::vector<std::string>{"Level.plist", "Link.plist"}));
            ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
        }
    }
}

namespace {

// What saves in child processes did, in the order they did it: each file call each of them was about to
// make, and each start and end of its wait for another save of the file (as the wait notice tells them),
// in memory the processes share. A step one save took before it let go of the file comes before a step
// another took once it held it, whatever the clocks or the machine's load.
class Steps {
public:
    enum class What : uint8_t { call, waitBegan, waitEnded };
    struct Step {
        int save;
        What what;
    };
    static constexpr uint32_t capacity = 16384;

    Steps()
        : shared_(static_cast<Shared*>(
              ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
        if (shared_ == MAP_FAILED) shared_ = nullptr;
        if (shared_) new (shared_) Shared;
    }
    ~Steps() {
        if (shared_) ::munmap(shared_, sizeof(Shared));
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    bool usable() const { return shared_ != nullptr; }

    // Called in the child processes.
    void add(int save, What what) {
        const uint32_t at = shared_->count.fetch_add(1);
        if (at < capacity) shared_->steps[at] = {save, what};
    }
    // Read once the children have ended; empty when there were more steps than kept.
    std::vector<Step> taken() const {
        const uint32_t count = shared_->count.load();
        if (count > capacity) return {};
        return {shared_->steps, shared_->steps + count};
    }

private:
    struct Shared {
        std::atomic<uint32_t> count{0};
        Step steps[capacity];
    };
    Shared* shared_;
};

// What a save in another process gave.
struct SaveResult {
    pid_t by = 0;
    bool written = false;
    int error = 0;
};

// A save of `bytes` over `file` in a child process that becomes the user `uid` (with its own group
// and the group `shared`), as the save numbered `save` in `steps`. With `slowAt`, the save stops at the
// `nth` such call (counted from 0) for a second, saying so first through `ready`. Its result comes through
// `results`.
pid_t saveAsAnotherUser(const fs::path& file, const std::string& bytes, uid_t uid, gid_t gid, gid_t shared,
                        std::optional<FileCall> slowAt, int nth, int ready, int results, Steps& steps,
                        int save) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    const gid_t groups[] = {shared};
    if (::setgroups(1, groups) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
        ::_exit(2);
    files::setFileCallFault([&steps, save, slowAt, nth, ready, n = 0](FileCall made) mutable {
        steps.add(save, Steps::What::call);
        if (slowAt && made == *slowAt && n++ == nth) {
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1) ::_exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        return 0;
    });
    files::setSaveWaitNotice([&steps, save](const std::string&, bool waiting) {
        steps.add(save, waiting ? Steps::What::waitBegan : Steps::What::waitEnded);
    });
    std::error_code error;
    SaveResult result;
    result.by = ::getpid();
    result.written = files::atomicWrite(file.string(), bytes, &error);
    result.error = error.value();
    if (::write(results, &result, sizeof result) != sizeof result) ::_exit(4);
    ::_exit(0);
}

// Whether, in `steps`, the save numbered `later` waited for the save numbered `earlier`: it began to wait
// for another save of the file, and its wait ended (it held the file) after every call the earlier one
// made, the last ones it made while it held the file among them.
bool waitedFor(const std::vector<Steps::Step>& steps, int later, int earlier) {
    std::optional<size_t> began, ended, earliersLast;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Steps::Step& step = steps[i];
        if (step.save == earlier && step.what == Steps::What::call) earliersLast = i;
        if (step.save == later && step.what == Steps::What::waitBegan && !began) began = i;
        if (step.save == later && step.what == Steps::What::waitEnded && began && !ended) ended = i;
    }
    return began && ended && earliersLast && *earliersLast < *ended;
}

} // namespace

// Two saves of one file at once, in two processes, never mix it: the first, slowed inside its rewrite
// (after its first 64 KiB written over the file, or, replacing the file, before it syncs the new one,
// and at its rename itself), holds the file; the second waits for it, then writes the file that is there.
// Both succeed, the second holds the file only once the first is done with it (decided by the order of
// what the two did, not by when each ended), and the file holds its complete content: in place against in
// place (two members of the file's group, neither its owner), in place against a replace (the owner, in the
// group), and a replace against in place. The file keeps its owner, group and mode, and nothing is left
// beside it.
TEST(Files, TwoSavesOfOneFileAtOnceLeaveTheLaterOnesCompleteContent) {
    if (const std::string why = another_user::whyNot(1235, 4321); !why.empty()) GTEST_SKIP() << why;
    constexpr uid_t owner = 1234;
    constexpr gid_t group = 4321;
    constexpr uid_t member = 1235, otherMember = 1236;
    const struct {
        const char* name;
        uid_t first, second;
        FileCall slowAt;
        int nth;
    } rows[] = {
        {"in place against in place", member, otherMember, FileCall::writeOver, 1},
        {"in place against a replace", member, owner, FileCall::writeOver, 1},
        {"a replace against in place", owner, member, FileCall::sync, 0},
        {"a replace against in place, slowed at its rename", owner, member, FileCall::rename, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Scratch scratch;
        // A shared folder of the group's, where its members may make files.
        ASSERT_EQ(::chown(scratch.dir.c_str(), owner, group), 0);
        fs::permissions(scratch.dir, fs::perms(0775));
        const fs::path file = scratch.dir / "Level.plist";
        ASSERT_TRUE(files::atomicWrite(file.string(), content("old", 200'000)));
        ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
        fs::permissions(file, fs::perms(0664));
        const std::string first = content("first", 256 * 1024);
        const std::string second = content("second", 256 * 1024);

        int ready[2], results[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(results), 0);
        Steps steps;
        ASSERT_TRUE(steps.usable());
        const pid_t one = saveAsAnotherUser(file, first, row.first, row.first, group, row.slowAt, row.nth,
                                            ready[1], results[1], steps, 1);
        ASSERT_GT(one, 0);
        // The second starts once the first is inside its rewrite.
        pollfd waitFor{ready[0], POLLIN, 0};
        char byte = 0;
        const bool inside = ::poll(&waitFor, 1, 10'000) == 1 && ::read(ready[0], &byte, 1) == 1;
        EXPECT_TRUE(inside) << "the first save did not get to where it is slowed";
        const pid_t two = saveAsAnotherUser(file, second, row.second, row.second, group, std::nullopt, 0,
                                            ready[1], results[1], steps, 2);
        ASSERT_GT(two, 0);
        std::map<pid_t, SaveResult> ended;
        for (const pid_t child : {one, two}) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "2: could not change user, 3 and 4: could not report";
            SaveResult result;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                ::read(results[0], &result, sizeof result) == sizeof result)
                ended[result.by] = result;
        }
        for (const int fd : {ready[0], ready[1], results[0], results[1]})
            ::close(fd);
        ASSERT_EQ(ended.size(), 2u);
        EXPECT_TRUE(ended[one].written) << std::generic_category().message(ended[one].error);
        EXPECT_TRUE(ended[two].written) << std::generic_category().message(ended[two].error);
        const std::vector<Steps::Step> taken = steps.taken();
        ASSERT_FALSE(taken.empty()) << "the saves took more steps than are kept";
        EXPECT_TRUE(waitedFor(taken, 2, 1)) << "the second save did not wait for the first";
        const auto now = files::readFile(file.string());
        EXPECT_TRUE(now == second) << "the file holds "
                                   << (now == first ? "the first save's content" : "a mix");
        EXPECT_EQ(ownerOf(file), std::make_pair(owner, group));
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0664));
        EXPECT_EQ(files::listFolder(scratch.dir.string()), std::vector<std::string>{"Level.plist"});
    }
}

// A file something else puts in the file's place while a rewrite in place is about to write it over (a
// program that takes no lock) is left as it is, and so is the file it replaced: the rewrite gives up
// before it touches either, saying that another program changed the file, and leaves nothing beside
// them.
TEST(Files, ARewriteInPlaceLeavesAFilePutInItsPlaceMeanwhileAsItIs) {
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    const fs::path theirs = scratch.dir / "Theirs.plist";
    const fs::path hardLink = scratch.dir / "Level again.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    fs::create_hard_link(file, hardLink);
    ASSERT_TRUE(files::atomicWrite(theirs.string(), "theirs"));
    std::error_code error;
    std::string kept;
    {
        // Put in place once the copy is named and the folder synced, just before the file is opened.
        const Faults faults([&, named = false, swapped = false](FileCall call) mutable {
            if (call == FileCall::rename) named = true;
            if (call == FileCall::sync && named && !swapped) {
                swapped = true;
                fs::rename(theirs, file);
            }
            return call == FileCall::setAttribute ? EPERM : 0;
        });
        EXPECT_FALSE(files::atomicWrite(file.string(), "new", &error, &kept));
    }
    EXPECT_EQ(error, files::FileError::changed);
    EXPECT_EQ(files::failureText(error, kept),
              "The file was changed by another program since it was read: it is left as it is.");
    EXPECT_EQ(files::readFile(file.string()), "theirs");
    EXPECT_EQ(files::readFile(hardLink.string()), "old");
    EXPECT_EQ(files::listFolder(scratch.dir.string()),
              (std::vector<std::string>{"Level again.plist", "Level.plist"}));
}
