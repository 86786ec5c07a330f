// What atomicWrite does with what is in its way and with what it keeps: a target that is not a regular
// file, a rewrite in place that fails part way (through the calls it makes, failed one by one), the
// new content's privacy while it is written, and the old file's extended attributes and access list.

#include "another_user.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "platform/foundation/uuid.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;
using files::FileCall;

namespace {

// Installs a fault on the write's calls for as long as it lives.
class Faults {
public:
    explicit Faults(files::FileCallFault fault) : previous_(files::setFileCallFault(std::move(fault))) {}
    ~Faults() { files::setFileCallFault(std::move(previous_)); }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

private:
    files::FileCallFault previous_;
};

// A folder of the test's own, gone with it.
struct Scratch {
    explicit Scratch(const fs::path& in = fs::temp_directory_path())
        : dir(in / ("sw_files_" + UUID().uuidString())) {
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    fs::path dir;
};

// The hidden names in a folder: whatever a write left beside its file.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const std::string& name : files::listFolder(dir.string()))
        if (name.starts_with(".")) names.push_back(name);
    return names;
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

// A socket's name in the folder, left there when the socket is closed.
bool makeSocket(const fs::path& at) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (at.native().size() >= sizeof address.sun_path) return false;
    std::copy(at.native().begin(), at.native().end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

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
        EXPECT_EQ(files::readFile(path.string()), std::nullopt);
    }
    EXPECT_TRUE(files::isRegularFile((scratch.dir / "To the level.plist").string()));
    EXPECT_EQ(files::readFile((scratch.dir / "To the level.plist").string()), "level");
    EXPECT_EQ(kindOf(pipe), S_IFIFO);
}

// A copy a failed rewrite left beside a file is taken away by the next write of that file that
// succeeds (the file then holds newer content), so an open that fails later never names it; the copies
// beside another file stay.
TEST(Files, AWriteThatSucceedsTakesAwayTheCopiesEarlierRewritesLeft) {
    const Scratch scratch;
    const fs::path file = scratch.dir / "Level.plist";
    ASSERT_TRUE(files::atomicWrite(file.string(), "old"));
    for (const char* name : {".Level.plist.saved12", ".Level.plist.saved345", ".Other.plist.saved6"})
        ASSERT_TRUE(files::atomicWrite((scratch.dir / name).string(), "older"));
    ASSERT_EQ(files::keptCopyOf(file.string()).has_value(), true);
    ASSERT_TRUE(files::atomicWrite(file.string(), "new"));
    EXPECT_EQ(files::keptCopyOf(file.string()), std::nullopt);
    EXPECT_EQ(leftovers(scratch.dir), std::vector<std::string>{".Other.plist.saved6"});
    EXPECT_EQ(files::readFile(file.string()), "new");
}

// A rewrite in place (where the writer cannot give the new file the old one's owner, as an ordinary
// user saving another user's file cannot; made to happen as root by failing fchown with EPERM) never
// leaves the file cut short with no complete copy anywhere. A table over a file system that takes room
// beforehand and one that cannot (fallocate fails with EOPNOTSUPP, as on ext3), over new content longer
// and shorter than the old, with an I/O error at each call the write makes in turn, and a disk that
// fills at each write into the file in turn: afterwards the file holds the old content or the complete
// new one, or the complete new one is beside it, the writer's alone (0600), under a name that says so,
// named in the words; the file keeps its owner, group, mode and hard link. A disk that fills before the
// room is certain (at the room's reservation, or while the file grows past its end) leaves the file
// as it was and nothing beside it.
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
    // The file as it was, the same file (its hard link stays), and nothing beside it.
    const auto reset = [&] {
        for (const std::string& name : leftovers(scratch.dir))
            fs::remove(scratch.dir / name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << old;
    };

    for (const bool allocates : {true, false}) {
        for (const size_t size : {size_t(300'000), size_t(70'000)}) {
            const std::string row = std::string(allocates ? "fallocate" : "no fallocate") + ", new content " +
                                    (size > old.size() ? "longer" : "shorter");
            SCOPED_TRACE(row);
            const std::string bytes = content("new", size);
            // The calls a write that succeeds makes, ordinary users' fchown failing.
            const auto fault = [allocates](FileCall call) {
                if (call == FileCall::chown) return EPERM;
                if (call == FileCall::allocate && !allocates) return EOPNOTSUPP;
                return 0;
            };
            std::vector<FileCall> calls;
            reset();
            {
                const Faults recording([&](FileCall call) {
                    calls.push_back(call);
                    return fault(call);
                });
                ASSERT_TRUE(files::atomicWrite(file.string(), bytes));
            }
            ASSERT_EQ(files::readFile(file.string()), bytes);
            ASSERT_EQ(leftovers(scratch.dir), std::vector<std::string>());
            ASSERT_NE(std::find(calls.begin(), calls.end(), FileCall::writeOver), calls.end())
                << "not in place";
            // Writes into the file before its room is certain: those that grow it past its old end.
            const size_t growing = !allocates && size > old.size() ? (size - old.size() + 65535) / 65536 : 0;
            const size_t writesOver = size_t(std::count(calls.begin(), calls.end(), FileCall::writeOver));

            struct Failure {
                std::string name;
                files::FileCallFault fault;
                bool beforeRoomIsCertain; // the file is left as it was, nothing beside it
            };
            std::vector<Failure> failures;
            for (size_t i = 0; i < calls.size(); ++i)
                failures.push_back({"an I/O error at call " + std::to_string(i),
                                    [i, n = size_t(0), fault](FileCall call) mutable {
                                        return n++ == i ? EIO : fault(call);
                                    },
                                    false});
            for (size_t i = 0; i < writesOver; ++i)
                failures.push_back({"a full disk at write " + std::to_string(i) + " into the file",
                                    [i, n = size_t(0), fault](FileCall call) mutable {
                                        if (call == FileCall::writeOver && n++ == i) return ENOSPC;
                                        return fault(call);
                                    },
                                    i < growing});
            if (allocates)
                failures.push_back(
                    {"a full disk when the room is taken",
                     [fault](FileCall call) { return call == FileCall::allocate ? ENOSPC : fault(call); },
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
                EXPECT_EQ(ownerOf(kept).first, ::geteuid());
                EXPECT_EQ(files::failureText(error, kept),
                          cause +
                              " The file may be left partly written; its complete new content is kept in \"" +
                              kept + "\".");
                EXPECT_EQ(files::keptCopyOf(file.string()), kept);
                EXPECT_EQ(files::keptCopyOf(hardLink.string()), std::nullopt);
            }
        }
    }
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
// which keeps them all); and a file without a list, 0640, in a folder whose default list would give a
// new file one that lets user 65534 read it. Access is asked as those users where the test can.
TEST(Files, AtomicWriteKeepsTheAccessListAndTheAttributes) {
    constexpr uid_t someone = 65534;
    constexpr uid_t groupMember = 1236;
    const std::string list = accessList({{userObject, 6, noId},
                                         {namedUser, 6, someone},
                                         {groupObject, 4, noId},
                                         {mask, 6, noId},
                                         {other, 4, noId}});
    // The first folder whose file system keeps a user attribute and an access list.
    std::unique_ptr<Scratch> scratch;
    std::string tried;
    for (const fs::path& place : {fs::temp_directory_path(), fs::current_path()}) {
        auto candidate = std::make_unique<Scratch>(place);
        const fs::path probe = candidate->dir / "probe";
        std::ofstream(probe) << "probe";
        if (setAttribute(probe, "user.probe", "x") && setAttribute(probe, "system.posix_acl_access", list)) {
            scratch = std::move(candidate);
            break;
        }
        tried += (tried.empty() ? "" : ", ") + place.string();
    }
    if (!scratch)
        GTEST_SKIP() << "no folder here keeps user attributes and access lists (tried " << tried << ")";
    fs::remove(scratch->dir / "probe");
    const bool asRoot = ::geteuid() == 0;
    const gid_t fileGroup = ::getegid();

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
        {
            const Faults faults([settable](FileCall call) {
                return call == FileCall::setAttribute && !settable ? EPERM : 0;
            });
            EXPECT_TRUE(files::atomicWrite(file.string(), "new", &error)) << files::failureText(error);
        }
        EXPECT_EQ(files::readFile(file.string()), "new");
        EXPECT_EQ(attribute(file, "user.origin"), "kept with the file");
        EXPECT_EQ(attribute(file, "system.posix_acl_access"), list);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0664));
        // Replaced where it could have it all, rewritten in place where not.
        EXPECT_EQ(fs::equivalent(file, hardLink), !settable);
        EXPECT_EQ(leftovers(scratch->dir), std::vector<std::string>());
        if (asRoot) {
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
    if (asRoot) {
        EXPECT_FALSE(mayAccess(file, someone, someone, R_OK));
    }
}
