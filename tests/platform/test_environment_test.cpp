// What every test runs in: folders of its own for what would go into the user's folders, and the helper
// that tells whether a test may act as another user, which must not quietly skip every such test.

#include "another_user.h"
#include "scratch_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (null: unsets it) for as long as it lives.
class Variable {
public:
    Variable(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name)) previous_ = was;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Variable() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

constexpr const char* requireVariable = "TROVALINTH_REQUIRE_OTHER_USERS";

} // namespace

namespace {

// Whether `path` is the folder `folder` or lies inside it, comparing whole names. Nothing lies inside an
// empty folder name.
bool within(const fs::path& path, const fs::path& folder) {
    if (folder.empty() || path.empty()) return false;
    const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// The user's own folders for a home folder given as `home`: the home folder itself, as it would be
// reached (whether it exists or not), or, where home is the root folder (a system user's), the folders
// the conventions give a program's settings, caches, data and state under it; none for no home.
std::vector<fs::path> usersFolders(const QString& home) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::absolute(home.toStdString(), error), error);
    if (error || canonical.empty()) canonical = fs::path(home.toStdString()).lexically_normal();
    if (canonical.empty()) return {};
    if (canonical != canonical.root_path()) return {canonical};
    return {canonical / ".config", canonical / ".cache", canonical / ".local"};
}

// The test process's folders as the first test below describes them, with the user's home as HOME
// names it now.
void expectTheTestsOwnFolders() {
    const std::vector<fs::path> users = usersFolders(QDir::homePath());
    const struct {
        const char* variable;
        std::optional<QStandardPaths::StandardLocation> location;
    } folders[] = {
        {"XDG_CONFIG_HOME", QStandardPaths::GenericConfigLocation},
        {"XDG_CACHE_HOME", QStandardPaths::GenericCacheLocation},
        {"XDG_DATA_HOME", QStandardPaths::GenericDataLocation},
        {"XDG_STATE_HOME", std::nullopt},
        {"XDG_RUNTIME_DIR", QStandardPaths::RuntimeLocation},
    };
    std::optional<QString> together;
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.variable);
        const QString set = qEnvironmentVariable(folder.variable);
        ASSERT_FALSE(set.isEmpty()) << "not set: the user's own is used";
        const QFileInfo info(set);
        ASSERT_TRUE(info.isDir() && info.isWritable()) << set.toStdString();
        const QString canonical = info.canonicalFilePath();
        ASSERT_FALSE(canonical.isEmpty()) << set.toStdString();
        for (const fs::path& user : users)
            EXPECT_FALSE(within(canonical.toStdString(), user))
                << canonical.toStdString() << " is in the user's " << user;
        EXPECT_EQ(info.ownerId(), ::geteuid());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ((info.permissions() & others).toInt(), 0) << "others may look into it";
        // One folder holds them all, and each is its own.
        const QString parent = QFileInfo(canonical).path();
        if (!together) together = parent;
        EXPECT_EQ(parent, *together);
        if (folder.location) {
            EXPECT_EQ(QDir(QStandardPaths::writableLocation(*folder.location)).canonicalPath(), canonical);
        }
    }
    ASSERT_TRUE(together);
    EXPECT_TRUE(QFileInfo(*together).fileName().startsWith(QStringLiteral("trovalinth_tests_")))
        << together->toStdString();
    EXPECT_EQ(QDir(qEnvironmentVariable("TROVALINTH_TEST_SETTINGS")).canonicalPath(),
              QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).canonicalPath());
}

} // namespace

// Every folder the system's conventions give a program for its settings, caches, data, state and
// session files is one of the test process's own, inside one temporary folder and outside the user's
// home; Qt finds each there. The media framework keeps its plugin registry in the cache folder, fonts
// their caches: without it the tests wrote into the user's ~/.cache. So whatever HOME names: the user's
// home, a folder that does not exist (a system user's) or the root folder.
TEST(TestEnvironment, TheUsersFoldersAreTheTestsOwn) {
    const struct {
        const char* name;
        const char* home; // null: as the test runs
    } homes[] = {
        {"the user's home", nullptr},
        {"a home that does not exist", "/nonexistent/trovalinth-tests-home"},
        {"a home under a file", "/dev/null/home"},
        {"the root folder as home", "/"},
    };
    for (const auto& home : homes) {
        SCOPED_TRACE(home.name);
        std::optional<Variable> set;
        if (home.home) set.emplace("HOME", home.home);
        expectTheTestsOwnFolders();
    }
}

// What lies in the user's folders, by whole names, for homes that exist or not; an empty home holds
// nothing, and the root folder as home holds only the conventional folders under it.
TEST(TestEnvironment, WhatLiesInTheUsersFolders) {
    const struct {
        const char* path;
        const char* folder;
        bool within;
    } paths[] = {
        {"/home/u/.cache", "/home/u", true},
        {"/home/u", "/home/u", true},
        {"/home/u/", "/home/u", true},
        {"/home/u/a/../b", "/home/u", true},
        {"/home/u/../v", "/home/u", false},
        {"/home/user2/.cache", "/home/u", false},
        {"/tmp/trovalinth_tests_a/cache", "/home/u", false},
        {"/tmp/trovalinth_tests_a/cache", "", false},
        {"/", "", false},
        {"/tmp/trovalinth_tests_a/cache", "/", true},
    };
    for (const auto& row : paths) {
        SCOPED_TRACE(std::string(row.path) + " in \"" + row.folder + "\"");
        EXPECT_EQ(within(row.path, row.folder), row.within);
    }
    const auto names = [](const std::vector<fs::path>& folders) {
        std::vector<std::string> named;
        for (const fs::path& folder : folders)
            named.push_back(folder.string());
        return named;
    };
    EXPECT_THAT(names(usersFolders(QStringLiteral("/nonexistent/trovalinth-tests-home"))),
                ::testing::ElementsAre("/nonexistent/trovalinth-tests-home"));
    EXPECT_THAT(names(usersFolders(QStringLiteral("/"))),
                ::testing::ElementsAre("/.config", "/.cache", "/.local"));
    EXPECT_THAT(names(usersFolders(QString())), ::testing::IsEmpty());
    // A home reached through a link is the folder it leads to.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path real = fs::canonical(folder.path().toStdString());
    fs::create_directory(real / "home");
    fs::create_directory_symlink(real / "home", real / "link");
    EXPECT_THAT(names(usersFolders(QString::fromStdString((real / "link").string()))),
                ::testing::ElementsAre((real / "home").string()));
    EXPECT_THAT(names(usersFolders(QString::fromStdString((real / "link/gone").string()))),
                ::testing::ElementsAre((real / "home/gone").string()));
}

namespace {

// Whether the mount table `table` (a /proc/<process>/mountinfo) has something mounted at `point`.
bool mountedAt(const std::string& table, const fs::path& point) {
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, at;
        if (fields >> id >> parent >> device >> root >> at && at == point.string()) return true;
    }
    return false;
}

} // namespace

// A file system a test mounts (scratch::OtherFileSystem, as root) is mounted in the tests' own mount
// namespace alone: the rest of the machine (its first process) never sees it, and it goes with the tests
// however they end. Where a test cannot mount one, its folder under /dev/shm is in the tests' own there,
// which goes with them too.
TEST(TestEnvironment, AFileSystemATestMountsIsItsOwn) {
    const scratch::OtherFileSystem other("sw_own_mount_");
    ASSERT_FALSE(other.dir.empty());
    if (!other.mounted()) {
        const char* memory = std::getenv("TROVALINTH_TEST_MEMORY_FOLDER");
        ASSERT_TRUE(memory);
        EXPECT_TRUE(within(other.dir, memory)) << other.dir;
        return;
    }
    EXPECT_TRUE(mountedAt("/proc/self/mountinfo", other.dir));
    EXPECT_FALSE(mountedAt("/proc/1/mountinfo", other.dir)) << "the rest of the machine sees it mounted";
}

// Not run with the others: the test below runs it alone in a test process of its own, and kills that
// while it waits here, having made a scratch folder and a folder on another file system (mounted, as
// root), each with a file in it. It tells that test where they are through the descriptor that
// TROVALINTH_TEST_KILLED_REPORT names: the tests' own folder, their folder in /dev/shm, the scratch
// folder, the other file system's folder, and "mounted" or not.
TEST(TestEnvironment, DISABLED_WaitsToBeKilledWithWhatItMade) {
    const char* report = std::getenv("TROVALINTH_TEST_KILLED_REPORT");
    ASSERT_TRUE(report);
    const scratch::Folder scratchFolder("sw_killed_");
    std::ofstream(scratchFolder.dir / "Level.plist") << "level";
    const scratch::OtherFileSystem other("sw_killed_");
    ASSERT_FALSE(other.dir.empty());
    std::ofstream(other.dir / "Level.plist") << "level";
    const char* memory = std::getenv("TROVALINTH_TEST_MEMORY_FOLDER");
    const std::string told = fs::temp_directory_path().parent_path().string() + "\n" +
                             (memory ? memory : "") + "\n" + scratchFolder.dir.string() + "\n" +
                             other.dir.string() + "\n" + (other.mounted() ? "mounted" : "not mounted") + "\n";
    const int fd = std::atoi(report);
    ASSERT_EQ(::write(fd, told.data(), told.size()), ssize_t(told.size()));
    ::close(fd);
    for (;;)
        ::pause();
}

// A test process killed while its tests have made folders and mounted a file system leaves none of it
// behind: its folders (the temporary folder with every scratch folder in it, and its folder in
// /dev/shm) are taken away once it has ended, and what it mounted was never seen outside it.
TEST(TestEnvironment, AKilledTestProcessLeavesNothingBehind) {
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    // The test process as it is started by hand or by ctest: with none of the variables that it sets
    // for itself, or that choose a shard.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("TROVALINTH_TEST_", 0) == 0 || name.rfind("GTEST_", 0) == 0 ||
            name.rfind("XDG_", 0) == 0)
            continue;
        variables.push_back(entry);
    }
    constexpr int reportAt = 100;
    variables.push_back("TROVALINTH_TEST_KILLED_REPORT=" + std::to_string(reportAt));
    std::vector<char*> environment;
    for (std::string& entry : variables)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TestEnvironment.DISABLED_WaitsToBeKilledWithWhatItMade";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(nothing, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe between a fork and an exec.
        if (::dup2(report[1], reportAt) < 0 || ::dup2(nothing, 0) < 0 || ::dup2(nothing, 1) < 0 ||
            ::dup2(nothing, 2) < 0)
            ::_exit(120);
        ::execve(program.c_str(), arguments, environment.data());
        ::_exit(121);
    }
    ::close(report[1]);
    ::close(nothing);
    // What it made, once it has made it all (started under the sanitizers, it may take a while).
    std::string told;
    pollfd readable{report[0], POLLIN, 0};
    char buffer[512];
    while (::poll(&readable, 1, 120'000) == 1) {
        const ssize_t got = ::read(report[0], buffer, sizeof buffer);
        if (got <= 0) break;
        told.append(buffer, size_t(got));
    }
    ::close(report[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "it ended before it was killed";
    std::istringstream lines(told);
    std::string own, memory, scratchFolder, other, mounted;
    ASSERT_TRUE(std::getline(lines, own) && std::getline(lines, memory) &&
                std::getline(lines, scratchFolder) && std::getline(lines, other) &&
                std::getline(lines, mounted))
        << "it did not tell what it made: \"" << told << "\"";
    EXPECT_TRUE(within(scratchFolder, own)) << scratchFolder << " is not in the tests' own folder " << own;
    EXPECT_TRUE(within(other, mounted == "mounted" ? own : memory)) << other;
    EXPECT_FALSE(mountedAt("/proc/self/mountinfo", other)) << "its mount is seen outside it";
    // Its folders go once it has ended; the process that takes them away is told so by the system.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto left = [&] {
        return fs::exists(fs::symlink_status(own)) || fs::exists(fs::symlink_status(memory));
    };
    while (left() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(fs::symlink_status(own))) << own << " was left behind";
    EXPECT_FALSE(fs::exists(fs::symlink_status(memory))) << memory << " was left behind";
    EXPECT_FALSE(mountedAt("/proc/self/mountinfo", other)) << other << " is left mounted";
}

// The helper's answer, for root and for anyone else, with TROVALINTH_REQUIRE_OTHER_USERS set and not:
// a process that cannot act as another user skips where the variable is not set and fails where it is,
// also when the reason is that it is not root (CI running as another user, or a wrong answer to "is
// this root"). Root's own reason is asked only of root.
TEST(AnotherUser, TheRequireVariableIsHonouredWhateverTheUser) {
    const std::string rootCannot = "the test runs as root, but setresuid failed";
    const std::string notRoot = "the test runs as user 1000, not root: only root can act as another user";
    const struct {
        const char* name;
        uid_t euid;
        bool required;
        std::string whyRootCannot; // root's answer, when asked
        std::string why;
        bool failure;
    } rows[] = {
        {"root that can", 0, false, "", "", false},
        {"root that can, required", 0, true, "", "", false},
        {"root that cannot", 0, false, rootCannot, rootCannot, false},
        {"root that cannot, required", 0, true, rootCannot, rootCannot, true},
        {"another user", 1000, false, "", notRoot, false},
        {"another user, required", 1000, true, "", notRoot, true},
        // Root's reason is not asked of anyone else.
        {"another user, root's reason not asked", 1000, true, rootCannot, notRoot, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int asked = 0;
        const another_user::Answer answer = another_user::answer(row.euid, row.required, [&] {
            ++asked;
            return row.whyRootCannot;
        });
        EXPECT_EQ(answer.why, row.why);
        EXPECT_EQ(answer.failure, row.failure);
        EXPECT_EQ(asked, row.euid == 0 ? 1 : 0);
    }
    // What counts as set.
    const struct {
        const char* value;
        bool required;
    } values[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& value : values) {
        SCOPED_TRACE(value.value ? std::string("\"") + value.value + "\"" : std::string("not set"));
        EXPECT_EQ(another_user::required(value.value), value.required);
        const Variable set(requireVariable, value.value);
        EXPECT_EQ(another_user::required(std::getenv(requireVariable)), value.required);
    }
}

namespace {

// whyNot(65534, 65534) with the variable set, as this process's user is (or, from root, as user 65534 in
// a child process): whether it answered that it cannot and failed the calling test, saying why, exactly
// once. As user 65534 nobody can act as another user.
bool failsWhereItCannot() {
    const Variable set(requireVariable, "1");
    ::testing::TestPartResultArray failures;
    std::string why;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        why = another_user::whyNot(65534, 65534);
    }
    if (why.empty() || failures.size() != 1) return false;
    const std::string said = failures.GetTestPartResult(0).message();
    return said.find(requireVariable) != std::string::npos && said.find(why) != std::string::npos;
}

} // namespace

namespace {

// Runs `run` in a child process and gives what it returned; nothing when the child did not end by
// itself. The child ends without running anything of the parent's.
std::optional<std::string> inChild(const std::function<std::string()>& run) {
    int report[2];
    if (::pipe(report) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(report[0]);
        const std::string told = run();
        ::_exit(::write(report[1], told.data(), told.size()) == ssize_t(told.size()) ? 0 : 1);
    }
    ::close(report[1]);
    std::string told;
    char buffer[256];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, size_t(got));
    ::close(report[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return told;
}

// The ids the process has, as the system tells them: its real, effective and saved user and group ids
// and its supplementary groups.
std::string ownIds() {
    uid_t users[3] = {};
    gid_t groups[3] = {};
    if (::getresuid(&users[0], &users[1], &users[2]) != 0 ||
        ::getresgid(&groups[0], &groups[1], &groups[2]) != 0)
        return "no ids";
    gid_t supplementary[64] = {};
    const int count = ::getgroups(int(std::size(supplementary)), supplementary);
    if (count < 0) return "no supplementary groups";
    std::string ids = "users";
    for (const uid_t user : users)
        ids += " " + std::to_string(user);
    ids += "; groups";
    for (const gid_t group : groups)
        ids += " " + std::to_string(group);
    ids += "; supplementary";
    for (int i = 0; i < count; ++i)
        ids += " " + std::to_string(supplementary[i]);
    return ids;
}

} // namespace

// A child that took another user's ids through the helper has every one of them: its real, effective
// and saved user ids are the user's, its real, effective and saved group ids the group's, and the group
// is its only supplementary one, whatever groups the child had before.
TEST(AnotherUser, BecomingTakesEveryIdOfTheUser) {
    const struct {
        uid_t uid;
        gid_t gid;
    } users[] = {{65534, 65534}, {1234, 4321}};
    for (const auto& user : users) {
        const std::string uid = std::to_string(user.uid), gid = std::to_string(user.gid);
        SCOPED_TRACE("user " + uid + " with group " + gid);
        if (const std::string why = another_user::whyNot(user.uid, user.gid); !why.empty())
            GTEST_SKIP() << why;
        const std::optional<std::string> ids = inChild([&]() -> std::string {
            // Groups of its own first, so that any left over show.
            const gid_t before[] = {0, 7, 100};
            if (::setgroups(std::size(before), before) != 0) return "could not set the groups before";
            if (!another_user::become(user.uid, user.gid)) return "could not become the user";
            return ownIds();
        });
        ASSERT_TRUE(ids) << "the child did not end by itself";
        EXPECT_EQ(*ids, "users " + uid + " " + uid + " " + uid + "; groups " + gid + " " + gid + " " + gid +
                            "; supplementary " + gid);
    }
}

namespace {

// Takes the capabilities `bits` (each a bit at its number) from the process for good: from those in
// effect, those it may take up and those it passes on. Whether the system took them.
bool dropCapabilities(uint64_t bits) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        const uint32_t kept = ~uint32_t(bits >> (32 * i));
        data[i].effective &= kept;
        data[i].permitted &= kept;
        data[i].inheritable &= kept;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// What the machine does when this process tries to act as the user `uid` with the group `gid`, seen
// without the helper: the process gives them a file of their own beside one of its own, each readable
// by its owner alone, and a child that took their ids must be able to write their file, be refused the
// other and be unable to take root's ids back. Empty when all of that held; otherwise what did not.
std::string actAs(uid_t uid, gid_t gid) {
    std::string folder = (fs::temp_directory_path() / "trovalinth_another_user_XXXXXX").string();
    if (!::mkdtemp(folder.data())) return std::string("making a folder: ") + std::strerror(errno);
    std::string what;
    const auto made = [&](const char* name) {
        const int file = ::open((folder + "/" + name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (file < 0 && what.empty()) what = std::string("making a file: ") + std::strerror(errno);
        return file;
    };
    const int theirs = made("theirs"), own = made("own");
    if (what.empty() && ::fchown(theirs, uid, gid) != 0)
        what = std::string("giving them a file: ") + std::strerror(errno);
    const int in = ::open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (what.empty() && (in < 0 || ::chmod(folder.c_str(), 0711) != 0))
        what = std::string("opening the folder to them: ") + std::strerror(errno);
    if (what.empty()) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child makes only these calls and ends without running anything of the parent's.
            const gid_t groups[] = {gid};
            if (::setgroups(1, groups) != 0) ::_exit(10);
            if (::setresgid(gid, gid, gid) != 0) ::_exit(11);
            if (::setresuid(uid, uid, uid) != 0) ::_exit(12);
            if (::openat(in, "theirs", O_WRONLY | O_CLOEXEC) < 0) ::_exit(13);
            if (::openat(in, "own", O_RDONLY | O_CLOEXEC) >= 0 || errno != EACCES) ::_exit(14);
            if (::setresuid(0, 0, 0) == 0 || errno != EPERM) ::_exit(15);
            ::_exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            what = "the child did not end by itself";
        } else {
            const char* steps[] = {"setgroups failed",
                                   "setresgid failed",
                                   "setresuid failed",
                                   "their file could not be written",
                                   "the other file was not refused",
                                   "root's ids could be taken back"};
            const int step = WEXITSTATUS(status);
            if (step != 0) what = step >= 10 && step <= 15 ? steps[step - 10] : "the child failed";
        }
    }
    for (const int file : {theirs, own, in})
        if (file >= 0) ::close(file);
    ::unlink((folder + "/theirs").c_str());
    ::unlink((folder + "/own").c_str());
    ::rmdir(folder.c_str());
    return what;
}

} // namespace

// The helper's decision agrees with what the machine does when a process tries to act as another user,
// as the tests run and for root without each capability it needs: without the variable nothing fails,
// with it a process that cannot fails the calling test exactly once. Each case runs in a child process
// of its own, which gives up what the case takes away for good.
TEST(AnotherUser, TheMachinesAnswerAgreesWithTheDecision) {
    const struct {
        const char* name;
        uint64_t dropped; // capabilities taken away, each a bit at its number
    } cases[] = {
        {"as the test runs", 0},
        {"without CAP_SETUID", uint64_t(1) << CAP_SETUID},
        {"without CAP_SETGID", uint64_t(1) << CAP_SETGID},
        {"without CAP_CHOWN", uint64_t(1) << CAP_CHOWN},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<std::string> told = inChild([&]() -> std::string {
            if (row.dropped && !dropCapabilities(row.dropped)) return "could not drop the capabilities";
            std::string why;
            size_t failures[2] = {};
            for (const bool required : {false, true}) {
                const Variable set(requireVariable, required ? "1" : nullptr);
                ::testing::TestPartResultArray failed;
                const ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failed);
                why = another_user::whyNot(65534, 65534);
                failures[required] = size_t(failed.size());
            }
            const std::string observed = actAs(65534, 65534);
            return std::to_string(failures[0]) + " " + std::to_string(failures[1]) + "\n" +
                   (observed.empty() ? "could" : "could not: " + observed) + "\n" + why;
        });
        ASSERT_TRUE(told) << "the child did not end by itself";
        std::istringstream lines(*told);
        size_t withoutVariable = 0, withVariable = 0;
        std::string observed, why;
        lines >> withoutVariable >> withVariable;
        lines.ignore();
        ASSERT_TRUE(std::getline(lines, observed)) << *told;
        std::getline(lines, why);
        EXPECT_EQ(why.empty(), observed == "could")
            << "the helper: \"" << why << "\"; the machine: " << observed;
        EXPECT_EQ(withoutVariable, 0u) << "a failure without the variable";
        EXPECT_EQ(withVariable, why.empty() ? 0u : 1u) << "with the variable set: " << why;
        if (::geteuid() != 0) {
            EXPECT_NE(why.find("not root"), std::string::npos) << why;
        } else if (row.dropped) {
            EXPECT_NE(observed, "could") << "the machine let root act as another user " << row.name;
        }
    }
}

// A process that is not root, with the variable set, fails the calling test: from root, a child that gave
// up root through the helper.
TEST(AnotherUser, AProcessThatIsNotRootFailsWithTheVariableSet) {
    if (::geteuid() != 0) {
        EXPECT_TRUE(failsWhereItCannot()) << "a user that is not root did not fail with the variable set";
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child gives up root, asks and ends without running anything of the parent's.
        if (!another_user::become(65534, 65534)) ::_exit(2);
        ::_exit(failsWhereItCannot() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        // Root that may not give up its ids: its own answer says so, and fails with the variable set.
        EXPECT_TRUE(failsWhereItCannot()) << "root that cannot act as another user did not fail";
        return;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a process that is not root did not fail with the variable set";
}
