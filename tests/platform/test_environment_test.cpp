// What every test runs in: folders of its own for what would go into the user's folders, and the helper
// that tells whether a test may act as another user, which must not quietly skip every such test.

#include "another_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// Every folder the system's conventions give a program for its settings, caches, data, state and
// session files is one of the test process's own, inside one temporary folder and outside the user's
// home; Qt finds each there. The media framework keeps its plugin registry in the cache folder, fonts
// their caches: without it the tests wrote into the user's ~/.cache.
TEST(TestEnvironment, TheUsersFoldersAreTheTestsOwn) {
    const QString home = QDir(QDir::homePath()).canonicalPath();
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
        EXPECT_FALSE(canonical == home || canonical.startsWith(home + u'/')) << canonical.toStdString();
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

// The machine's own answer agrees with the helper's decision: without the variable it is whether root
// could act as another user (and nothing fails); with it, a process that cannot, root or not, fails the
// calling test. From root the process that cannot is a child that gave up root.
TEST(AnotherUser, TheMachinesAnswerAgreesWithTheDecision) {
    {
        const Variable unset(requireVariable, nullptr);
        ::testing::TestPartResultArray failures;
        std::string why;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            why = another_user::whyNot(65534, 65534);
        }
        EXPECT_EQ(failures.size(), 0) << "a failure without the variable";
        if (::geteuid() != 0) {
            EXPECT_NE(why.find("not root"), std::string::npos) << why;
        } else {
            const std::pair<int, int> trial = another_user::detail::trial(65534, 65534);
            EXPECT_EQ(why.empty(), trial.first == 0) << why;
        }
    }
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
