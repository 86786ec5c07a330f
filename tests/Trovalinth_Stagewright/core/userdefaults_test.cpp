#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/filecalls.h"
#include "tests/pipes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using stagewright::TemporaryUserDefaults;
using stagewright::UserDefaults;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string contentOf(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
}

// Records what the failure handler is told while it lives, and puts the previous handler back after.
class ToldFailures {
public:
    ToldFailures()
        : previous_(std::exchange(
              UserDefaults::failureHandler(),
              [this](const QString& file, const QString& reason) { told.emplace_back(file, reason); })) {}
    ~ToldFailures() { UserDefaults::failureHandler() = previous_; }
    ToldFailures(const ToldFailures&) = delete;
    ToldFailures& operator=(const ToldFailures&) = delete;

    std::vector<std::pair<QString, QString>> told;

private:
    UserDefaults::FailureHandler previous_;
};

// Runs `work`, which must end within the time a write that does not wait is given: past it, the test
// process ends, failing. A write that waited on something that is not a file (a folder, a device) would
// otherwise hold the tests for ever.
void endsInTime(const std::function<void()>& work) {
    std::mutex guard;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(guard);
        if (ended.wait_for(lock, pipes::readLimit, [&] { return done; })) return;
        std::fprintf(stderr, "A settings write has waited for more than %lld ms: it waits for ever.\n",
                     static_cast<long long>(pipes::readLimit.count()));
        std::_Exit(1);
    });
    work();
    {
        const std::lock_guard lock(guard);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
}

} // namespace

TEST(UserDefaults, TemporaryScopeReplacesTheStandardStoreAndRestoresIt) {
    UserDefaults* user = &UserDefaults::standard();
    {
        TemporaryUserDefaults outer;
        EXPECT_EQ(&UserDefaults::standard(), &outer.defaults());
        UserDefaults::standard().setBool("isDark", true);
        {
            TemporaryUserDefaults inner;
            EXPECT_EQ(&UserDefaults::standard(), &inner.defaults());
            EXPECT_FALSE(UserDefaults::standard().contains("isDark")); // a fresh, empty store
        }
        EXPECT_EQ(&UserDefaults::standard(), &outer.defaults());
        EXPECT_TRUE(UserDefaults::standard().boolForKey("isDark"));
    }
    EXPECT_EQ(&UserDefaults::standard(), user);
}

TEST(UserDefaults, AbsentKeysReadAsFalseZeroAndNothing) {
    TemporaryUserDefaults scope;
    UserDefaults& d = scope.defaults();
    EXPECT_FALSE(d.contains("workingSpacePath"));
    EXPECT_FALSE(d.object("workingSpacePath").isValid());
    EXPECT_FALSE(d.boolForKey("firstTimeViewDisplayed"));
    EXPECT_EQ(d.doubleForKey("menuPosX_navViewEdit"), 0.0);
    EXPECT_EQ(d.integerForKey("menuPosX_navViewEdit"), 0);
    EXPECT_EQ(d.stringForKey("workingSpacePath"), std::nullopt);
}

// Values are written to the file and read back by another store on it (as at the next start),
// where the INI file has turned booleans and numbers into texts.
TEST(UserDefaults, ValuesSurviveAReopenOfTheStore) {
    TemporaryUserDefaults scope;
    UserDefaults& d = scope.defaults();
    d.setBool("isDark", true);
    d.setBool("firstTimeViewDisplayed", false);
    d.setDouble("menuPosX_navViewEdit", 412.5);
    d.setDouble("menuPosY_navViewEdit", -0.1);
    d.setInteger("count", -42);
    d.setString("workingSpacePath", "/home/a/My Work/100%/");
    d.setBool("removed", true);
    d.removeObject("removed");
    d.synchronize();

    UserDefaults reopened(scope.filePath());
    EXPECT_TRUE(reopened.boolForKey("isDark"));
    EXPECT_TRUE(reopened.contains("firstTimeViewDisplayed"));
    EXPECT_FALSE(reopened.boolForKey("firstTimeViewDisplayed"));
    EXPECT_EQ(reopened.doubleForKey("menuPosX_navViewEdit"), 412.5);
    EXPECT_EQ(reopened.doubleForKey("menuPosY_navViewEdit"), -0.1);
    EXPECT_EQ(reopened.integerForKey("count"), -42);
    EXPECT_EQ(reopened.stringForKey("workingSpacePath"), "/home/a/My Work/100%/");
    EXPECT_FALSE(reopened.contains("removed"));
}

TEST(UserDefaults, ConversionsBetweenKinds) {
    TemporaryUserDefaults scope;
    UserDefaults& d = scope.defaults();
    struct Case {
        const char* text;
        bool asBool;
        double asDouble;
        int64_t asInteger;
    };
    const Case cases[] = {
        {"true", true, 0, 0}, {"false", false, 0, 0},       {"YES", true, 0, 0}, {"no", false, 0, 0},
        {"1", true, 1, 1},    {"0", false, 0, 0},           {"007", true, 7, 7}, {"  -3.75", true, -3.75, -3},
        {"", false, 0, 0},    {"1e400", true, HUGE_VAL, 0}, // beyond a double: infinite, and no integer
    };
    for (const Case& c : cases) {
        d.setString("k", c.text);
        EXPECT_EQ(d.boolForKey("k"), c.asBool) << c.text;
        EXPECT_EQ(d.doubleForKey("k"), c.asDouble) << c.text;
        EXPECT_EQ(d.integerForKey("k"), c.asInteger) << c.text;
        EXPECT_EQ(d.stringForKey("k"), c.text);
    }
    d.setDouble("n", 2.5);
    EXPECT_TRUE(d.boolForKey("n"));
    EXPECT_EQ(d.integerForKey("n"), 2);
    EXPECT_EQ(d.stringForKey("n"), "2.5");
    d.setBool("b", true);
    EXPECT_EQ(d.doubleForKey("b"), 1.0);
    // A map is neither a flag, a number nor a text.
    d.setObject("m", QVariantMap{{"a", 1}});
    EXPECT_FALSE(d.boolForKey("m"));
    EXPECT_EQ(d.doubleForKey("m"), 0.0);
    EXPECT_EQ(d.stringForKey("m"), std::nullopt);
}

// Changes reach the file a moment after the first of a burst, not in the turn of the event loop that made
// them (opening a level stores a grant), and in one write; what is pending when the store goes is written.
TEST(UserDefaults, ChangesReachTheFileAMomentLaterOrWhenTheStoreGoes) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("UserDefaults.ini"));
    const auto written = [&] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    {
        UserDefaults d(file);
        d.setString("workingSpacePath", "/a/Work/");
        QCoreApplication::processEvents();
        d.setBool("isDark", true);
        QCoreApplication::processEvents();
        EXPECT_EQ(written(), QByteArray());
        QElapsedTimer waited;
        waited.start();
        while (written().isEmpty() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_TRUE(written().contains("workingSpacePath=/a/Work/"));
        EXPECT_TRUE(written().contains("isDark=true"));
        d.setString("workingSpacePath", "/b/Play/");
        QCoreApplication::processEvents();
        EXPECT_TRUE(written().contains("workingSpacePath=/a/Work/"));
    }
    EXPECT_TRUE(written().contains("workingSpacePath=/b/Play/"));
}

// The stored map of data blocks keeps its form through the file (remembered locations rely on it).
TEST(UserDefaults, MapsOfDataKeepTheirForm) {
    TemporaryUserDefaults scope;
    scope.defaults().setObject("secureBookmarks_stagewright",
                               QVariantMap{{"/a/Work/", QByteArray("one\ntwo\0three", 13)}});
    scope.defaults().synchronize();
    UserDefaults reopened(scope.filePath());
    const QVariant value = reopened.object("secureBookmarks_stagewright");
    ASSERT_EQ(value.metaType().id(), QMetaType::QVariantMap);
    const QVariant entry = value.toMap().value("/a/Work/");
    ASSERT_EQ(entry.metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(entry.toByteArray(), QByteArray("one\ntwo\0three", 13));
}

// A settings file its user made read-only stays as it is, also for root (who could write it): neither
// an explicit write nor the one when the store goes replaces it. The user is told once why, and what was
// set still reads back for the rest of the run. Once the file may be written again, it is.
TEST(UserDefaults, AReadOnlyFileIsLeftAsItIs) {
    for (const bool explicitWrite : {true, false}) {
        SCOPED_TRACE(explicitWrite ? "synchronize()" : "the store goes");
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("UserDefaults.ini"));
        {
            UserDefaults first(file);
            first.setString("workingSpacePath", "/a/Work/");
            ASSERT_TRUE(first.synchronize());
        }
        const std::string before = contentOf(file);
        ASSERT_THAT(before, HasSubstr("workingSpacePath=/a/Work/"));
        const fs::path target = QFile::encodeName(file).toStdString();
        fs::permissions(target, fs::perms(0444));
        const QStringList entries = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);

        ToldFailures failures;
        {
            UserDefaults d(file);
            EXPECT_EQ(d.stringForKey("workingSpacePath"), "/a/Work/");
            d.setBool("isDark", true);
            d.setString("workingSpacePath", "/b/Play/");
            if (explicitWrite) {
                EXPECT_FALSE(d.synchronize());
                d.setDouble("menuPosX_navViewEdit", 12.5);
                EXPECT_FALSE(d.synchronize());
            }
            EXPECT_TRUE(d.boolForKey("isDark"));
            EXPECT_EQ(d.stringForKey("workingSpacePath"), "/b/Play/");
            if (explicitWrite) EXPECT_EQ(d.doubleForKey("menuPosX_navViewEdit"), 12.5);
        }
        EXPECT_EQ(contentOf(file), before);
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0444));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), entries);
        ASSERT_EQ(failures.told.size(), 1u);
        EXPECT_EQ(failures.told[0].first, file);
        EXPECT_EQ(failures.told[0].second, "The file is read-only.");

        fs::permissions(target, fs::perms(0644));
        {
            UserDefaults d(file);
            d.setBool("isDark", true);
            if (explicitWrite) EXPECT_TRUE(d.synchronize());
        }
        EXPECT_THAT(contentOf(file), HasSubstr("isDark=true"));
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
        EXPECT_EQ(failures.told.size(), 1u);
    }
}

// The settings file may be a symbolic link: like every file the editor writes, it stays the link it
// was. A dangling one (relative, read from its own folder) is written where it leads; one that leads
// round in a loop is refused in words (platform::files::refusalToWrite) and left a link.
TEST(UserDefaults, ALinkedFileStaysALink) {
    QTemporaryDir folder;
    const fs::path root = QFile::encodeName(folder.path()).toStdString();
    fs::create_directory(root / "Kept");
    fs::create_symlink("Kept/Settings.ini", root / "UserDefaults.ini");
    fs::create_symlink("Loop.ini", root / "Loop.ini");
    ToldFailures failures;
    {
        UserDefaults d(QString::fromStdString((root / "UserDefaults.ini").string()));
        d.setString("workingSpacePath", "/a/Work/");
        EXPECT_TRUE(d.synchronize());
    }
    EXPECT_TRUE(fs::is_symlink(root / "UserDefaults.ini"));
    EXPECT_EQ(fs::read_symlink(root / "UserDefaults.ini"), "Kept/Settings.ini");
    EXPECT_THAT(contentOf(QString::fromStdString((root / "Kept/Settings.ini").string())),
                HasSubstr("workingSpacePath=/a/Work/"));
    EXPECT_TRUE(failures.told.empty());

    const QString loop = QString::fromStdString((root / "Loop.ini").string());
    {
        UserDefaults d(loop);
        d.setBool("isDark", true);
        EXPECT_FALSE(d.synchronize());
        EXPECT_TRUE(d.boolForKey("isDark"));
    }
    EXPECT_TRUE(fs::is_symlink(root / "Loop.ini"));
    EXPECT_EQ(fs::read_symlink(root / "Loop.ini"), "Loop.ini");
    ASSERT_EQ(failures.told.size(), 1u);
    EXPECT_EQ(failures.told[0].first, loop);
    EXPECT_EQ(failures.told[0].second, "The link leads round in a loop, or through too many other links.");
}

// A write keeps what another process wrote to the file meanwhile under other keys, and the store reads
// those keys from then on; a key removed here is removed from the file.
TEST(UserDefaults, AWriteKeepsOtherKeysWrittenMeanwhile) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("UserDefaults.ini"));
    UserDefaults d(file);
    d.setString("workingSpacePath", "/a/Work/");
    d.setBool("removed", true);
    ASSERT_TRUE(d.synchronize());
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("[General]\nworkingSpacePath=/a/Work/\nremoved=true\nelsewhere=7\n");
    }
    d.setBool("isDark", true);
    d.removeObject("removed");
    ASSERT_TRUE(d.synchronize());
    const std::string written = contentOf(file);
    EXPECT_THAT(written, HasSubstr("elsewhere=7"));
    EXPECT_THAT(written, HasSubstr("isDark=true"));
    EXPECT_THAT(written, Not(HasSubstr("removed")));
    EXPECT_EQ(d.integerForKey("elsewhere"), 7);
    EXPECT_TRUE(d.boolForKey("isDark"));
    EXPECT_FALSE(d.contains("removed"));
}

// A key with slashes names a value in a group, as in the file: empty parts do not count, and removing
// the group removes what is in it, before the write and after it.
TEST(UserDefaults, SlashesInKeysNameGroups) {
    TemporaryUserDefaults scope;
    UserDefaults& d = scope.defaults();
    d.setString("/panel//x/", "1");
    d.setString("panel/y", "2");
    d.setString("panelled", "3");
    EXPECT_EQ(d.stringForKey("panel/x"), "1");
    EXPECT_FALSE(d.contains("panel"));
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(d.stringForKey("panel//y"), "2");
    d.removeObject("panel");
    for (const char* key : {"panel/x", "panel/y"})
        EXPECT_FALSE(d.contains(key)) << key;
    EXPECT_EQ(d.stringForKey("panelled"), "3");
    ASSERT_TRUE(d.synchronize());
    UserDefaults reopened(scope.filePath());
    EXPECT_FALSE(reopened.contains("panel/x"));
    EXPECT_FALSE(reopened.contains("panel/y"));
    EXPECT_EQ(reopened.stringForKey("panelled"), "3");
}

TEST(UserDefaults, TheUserStoreUsesTheFixedNames) {
    EXPECT_STREQ(UserDefaults::organizationName, "Trovalinth");
    EXPECT_STREQ(UserDefaults::applicationName, "Stagewright");
}

// Something that is not a file where programs that write the settings with QSettings take their lock
// (the file's path and ".lock") would hold such a write for ever: a pipe is waited on, a folder or a
// device is taken for a stale lock that cannot be removed. The store never waits on it. It leaves the
// lock path as it is, writes nothing while it is there and says why once, naming it; what was set reads
// back for the run, and is written once the lock path is cleared. Each write runs under a time limit.
TEST(UserDefaults, ALockFileThatIsNotAFileIsLeftAsItIs) {
    for (const pipes::NotAFile& row : pipes::notAFileKinds()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("UserDefaults.ini"));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("[General]\nworkingSpacePath=/a/Work/\n");
        }
        const QString lock = file + QStringLiteral(".lock");
        const std::string lockPath = QFile::encodeName(lock).toStdString();
        if (!row.make(lockPath)) {
            // Only a privileged process may make a device node.
            ASSERT_EQ(errno, EPERM) << std::strerror(errno);
            std::printf("[ SKIPPED  ] %s: this process may not make a device node (%s)\n", row.name,
                        std::strerror(errno));
            continue;
        }
        const auto lockState = [&] {
            struct stat info {};
            return ::lstat(lockPath.c_str(), &info) == 0
                       ? std::tuple(info.st_mode, info.st_ino, info.st_mtim.tv_sec, info.st_rdev)
                       : std::tuple(mode_t(0), ino_t(0), time_t(0), dev_t(0));
        };
        const auto lockBefore = lockState();
        const std::string before = contentOf(file);

        ToldFailures failures;
        {
            UserDefaults d(file);
            EXPECT_EQ(d.stringForKey("workingSpacePath"), "/a/Work/");
            d.setBool("isDark", true);
            bool written = true;
            endsInTime([&] { written = d.synchronize(); });
            EXPECT_FALSE(written);
            d.setDouble("menuPosX_navViewEdit", 12.5);
            endsInTime([&] { written = d.synchronize(); });
            EXPECT_FALSE(written);
            EXPECT_TRUE(d.boolForKey("isDark"));
            EXPECT_EQ(d.doubleForKey("menuPosX_navViewEdit"), 12.5);
            EXPECT_EQ(contentOf(file), before);
            EXPECT_EQ(lockState(), lockBefore) << "the lock path is left as it was";
            ASSERT_EQ(failures.told.size(), 1u);
            EXPECT_EQ(failures.told[0].first, file);
            EXPECT_EQ(failures.told[0].second.toStdString(),
                      "Its lock file \"" + lock.toStdString() + "\" is " + row.kind +
                          ", not a file: it is left as it is. Remove it, and your settings can be saved "
                          "again.");

            // Once the user took it away, the changes made meanwhile are written.
            std::error_code error;
            fs::remove(lockPath, error);
            ASSERT_FALSE(error) << error.message();
            endsInTime([&] { written = d.synchronize(); });
            EXPECT_TRUE(written);
        }
        EXPECT_THAT(contentOf(file), HasSubstr("isDark=true"));
        EXPECT_THAT(contentOf(file), HasSubstr("menuPosX_navViewEdit=12.5"));
        EXPECT_EQ(failures.told.size(), 1u);
    }
}

// Another program that writes the file between the store's read of it and its write (at the moment the
// write takes hold of the file): its key is kept, the store's changes are made to what it wrote, and the
// store reads its key from then on.
TEST(UserDefaults, AWriteMadeWhileTheStoreWritesIsKept) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("UserDefaults.ini"));
    UserDefaults d(file);
    d.setString("workingSpacePath", "/a/Work/");
    ASSERT_TRUE(d.synchronize());
    int locks = 0;
    const platform::files::FileCallFault previous =
        platform::files::setFileCallFault([&](platform::files::FileCall call) {
            if (call == platform::files::FileCall::lock && ++locks == 1) {
                QFile out(file);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write("[General]\nworkingSpacePath=/a/Work/\nelsewhere=7\n");
            }
            return 0;
        });
    d.setBool("isDark", true);
    const bool written = d.synchronize();
    platform::files::setFileCallFault(previous);
    ASSERT_GE(locks, 1) << "the write held the file";
    EXPECT_TRUE(written);
    const std::string content = contentOf(file);
    EXPECT_THAT(content, HasSubstr("elsewhere=7"));
    EXPECT_THAT(content, HasSubstr("isDark=true"));
    EXPECT_EQ(d.integerForKey("elsewhere"), 7);
}
