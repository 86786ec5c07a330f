#include "Trovalinth_Stagewright/Model/SettingsText.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "tests/file_calls.h"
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
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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

namespace {

// A file's whole text, or nothing when it cannot be read.
std::string textOf(const std::string& file) {
    return platform::files::readFile(file).value_or(std::string());
}

void writeText(const std::string& file, std::string_view text) {
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(text.data(), qint64(text.size())), qint64(text.size()));
}

// The values QSettings reads from a file, read afresh: each call gets a file name of its own (QSettings
// keeps what it read of a file for as long as the process lives).
std::map<QString, QVariant> readByQSettings(const QString& folder, const std::string& text) {
    static int made = 0;
    const QString file = folder + QStringLiteral("/read-%1.ini").arg(++made);
    writeText(file.toStdString(), text);
    QSettings settings(file, QSettings::IniFormat);
    std::map<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values[key] = settings.value(key);
    return values;
}

// The text QSettings writes for `values` in a new file.
std::string writtenByQSettings(const QString& folder, const std::map<QString, QVariant>& values) {
    static int made = 0;
    const QString file = folder + QStringLiteral("/written-%1.ini").arg(++made);
    {
        QSettings settings(file, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
    }
    return textOf(file.toStdString());
}

// The settings of an editor that ran before: the appearance, the workspace to reopen and the folders the
// user allowed (each folder with its grant's data), in the text QSettings wrote for them.
constexpr std::string_view storedSettings =
    "[General]\n"
    "firstTimeViewDisplayed=true\n"
    "isDark=true\n"
    "menuPosX_navViewEdit=412.5\n"
    "secureBookmarks_stagewright=@Variant(\\0\\0\\0\\b\\0\\0\\0\\x1\\0\\0\\0\\x10\\0/\\0\\x61\\0/"
    "\\0W\\0o\\0r\\0k\\0/"
    "\\0\\0\\0\\f\\0\\0\\0\\x3x\\x1y)\n"
    "workingSpacePath=/home/a/Mes Tr\xc3\xa9sors/100%/\n"
    "\n"
    "[panel]\n"
    "collapsed=false\n";

bool isDarkAndAllowed(UserDefaults& store) {
    const QVariant allowed = store.object("secureBookmarks_stagewright");
    return store.boolForKey("isDark") && allowed.metaType().id() == QMetaType::QVariantMap &&
           allowed.toMap().value("/a/Work/").toByteArray() == QByteArray("x\x01y", 3) &&
           store.stringForKey("workingSpacePath") == "/home/a/Mes Tr\xc3\xa9sors/100%/";
}

} // namespace

// The file is the one QSettings would write for the same values, byte for byte, and a file QSettings
// wrote reads as QSettings reads it: files of earlier runs and of other programs that use QSettings stay
// what they were. Values of every kind the editor keeps, and texts made of the characters that are
// escaped, quoted or encoded, one value per file and many in one.
TEST(UserDefaults, TheFileIsWrittenAndReadAsQSettingsDoes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<std::map<QString, QVariant>> cases = {
        {{"isDark", true}, {"firstTimeViewDisplayed", false}},
        {{"menuPosX_navViewEdit", 412.5}, {"menuPosY_navViewEdit", -0.1}, {"count", qlonglong(-42)}},
        {{"workingSpacePath", "/home/a/My Work/100%/"},
         {"named", QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                     "e \xe6\x97\xa5\xf0\x9f\x98\x80")}},
        {{"separators", "a;b,c=d"}, {"spaces", " both ends "}, {"blank", "   "}, {"empty", ""}},
        {{"quotes", "say \"hi\" \\ back"},
         {"controls", QString::fromUtf8("a\tb\nc\x01"
                                        "1\x7f")}},
        {{"nul", QString(QChar(0)) + "5x"}, {"at", "@home"}, {"atat", "@@x"}},
        {{"list", QStringList{"a", "b c", "d,e", "@x"}},
         {"one", QStringList{"one"}},
         {"none", QStringList{}}},
        {{"mixed", QVariantList{1, true, "x"}}, {"single", QVariantList{2.5}}},
        {{"data", QByteArray("one\ntwo\0three\xff", 14)},
         {"secureBookmarks_stagewright", QVariantMap{{"/a/Work/", QByteArray("x\x01y", 3)}}}},
        // Data whose bytes go past 0x7F in the "@Variant" form: a remembered folder whose name is not
        // ASCII, with a grant of such bytes, and negative numbers in a map.
        {{"secureBookmarks_stagewright",
          QVariantMap{{QString::fromUtf8("/home/a/Mes Tr\xc3\xa9sors/\xe6\x97\xa5/"),
                       QByteArray("\x80\xc3\xa9\xff", 4)}}},
         {"offsets", QVariantMap{{"x", -1}, {"y", qlonglong(-300)}, {"z", -0.5}}}},
        // Lists of texts in "@" forms, with data blocks and none.
        {{"list", QVariantList{QStringLiteral("@ByteArray(x)"), QByteArray("y")}},
         {"withNone", QVariantList{QStringLiteral("@ByteArray(x)"), QVariant()}},
         {"texts", QStringList{"@x", "@@y", "@Invalid()"}}},
        // A group named "general" in another case is written so that it reads back as it is, where QSettings
        // would give it to "General" (settingstext_test.cpp).
        {{"panel/x", 1}, {"panel/sub/y", "2"}, {"General/z", 3}, {"a key%\xc3\xa9", 5}},
        {{QString::fromUtf8("\xe6\x97\xa5/\xc3\xa9 x"), "v"}, {"@", "w"}, {"zeta/k", "1"}, {"Alpha/k", "2"}},
    };
    // Texts of the characters that matter, in a fixed pseudo-random mix; lists of them, also begun as the
    // "@" forms are, mixed with data blocks of any bytes and with none.
    const QString pool =
        QString::fromUtf16(u"ab ;,=\"\\\t\n\r\x01\x7f\x80\xe9@%/0159afAFx\x2603\xd83d\xde00");
    const QString forms[] = {"", "", "@", "@@", "@ByteArray(", "@Invalid()", "@Variant("};
    uint32_t seed = 88;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    const auto item = [&](const QString& text) -> QVariant {
        switch ((next() >> 8) % 4) {
        case 0:
            return QByteArray::fromStdString(std::to_string(next())).append(char((next() >> 8) % 256));
        case 1:
            return QVariant();
        default:
            return forms[(next() >> 8) % std::size(forms)] + text +
                   ((next() >> 8) % 2 ? QStringLiteral(")") : QString());
        }
    };
    for (int round = 0; round < 60; ++round) {
        std::map<QString, QVariant> values;
        for (int k = 0; k < 4; ++k) {
            QString key, text;
            // Keys are the store's texts (UTF-8): no half of a surrogate pair.
            for (uint32_t n = 1 + next() % 5; n > 0; --n)
                key += pool[qsizetype(next() % uint32_t(pool.size() - 2))];
            for (uint32_t n = next() % 9; n > 0; --n)
                text += pool[qsizetype(next() % uint32_t(pool.size()))];
            key = key.split(u'/', Qt::SkipEmptyParts).join(u'/');
            if (key.isEmpty()) key = QStringLiteral("k");
            if (k == 2)
                values[key] = QVariantList{item(text), item(text.left(2)), item(text.mid(2))};
            else if (k == 3)
                values[key] = QStringList{forms[(next() >> 8) % std::size(forms)] + text, text.left(2)};
            else
                values[key] = text;
        }
        cases.push_back(values);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const std::string expected = writtenByQSettings(folder.path(), cases[i]);
        const QString file = folder.filePath(QStringLiteral("store-%1.ini").arg(i));
        {
            UserDefaults store(file);
            for (const auto& [key, value] : cases[i])
                store.setObject(key.toStdString(), value);
            ASSERT_TRUE(store.synchronize());
        }
        EXPECT_EQ(textOf(file.toStdString()), expected);
        const std::map<QString, QVariant> read = readByQSettings(folder.path(), expected);
        UserDefaults reopened(file);
        for (const auto& [key, value] : read) {
            SCOPED_TRACE(key.toStdString());
            const QVariant mine = reopened.object(key.toStdString());
            EXPECT_EQ(mine.metaType(), value.metaType());
            EXPECT_EQ(mine, value) << "read \"" << mine.toString().toStdString() << "\", QSettings reads \""
                                   << value.toString().toStdString() << '"';
        }
    }

    // A file an earlier run wrote: what it holds reads back, and a change leaves the rest of it as it was.
    const std::string earlier = (QFile::encodeName(folder.path()) + "/earlier.ini").toStdString();
    writeText(earlier, storedSettings);
    {
        UserDefaults store(QString::fromStdString(earlier));
        EXPECT_TRUE(isDarkAndAllowed(store));
        EXPECT_EQ(store.doubleForKey("menuPosX_navViewEdit"), 412.5);
        EXPECT_TRUE(store.contains("panel/collapsed"));
        store.setString("lastOpened", "Level 1");
        ASSERT_TRUE(store.synchronize());
    }
    std::string changed(storedSettings);
    changed.insert(changed.find("menuPosX"), "lastOpened=Level 1\n");
    EXPECT_EQ(textOf(earlier), changed);
}

// Reading the settings never needs a temporary folder: with TMPDIR a folder on a file system that may not
// be written (whoever the user), or on a full file system, the appearance and the allowed folders read as
// stored, nothing is told, and a change is written. Each row runs in a process of its own, which mounts
// the file system it needs where nobody else sees it.
TEST(UserDefaults, TheSettingsAreReadWhateverTheTemporaryFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string root = QFile::encodeName(folder.path()).toStdString();
    const std::string file = root + "/Stagewright.conf";
    const struct {
        const char* name;
        bool full; // or read-only
    } rows[] = {{"a folder on a read-only file system", false}, {"a folder on a full file system", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeText(file, storedSettings);
        const std::string temp = root + "/temp";
        fs::create_directory(temp);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 10: no file system of its own could be mounted; 11: the temporary folder could be used;
            // 12: not read; 13: told something; 14: not written.
            const bool mounted =
                (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount("tmpfs", temp.c_str(), "tmpfs", row.full ? 0 : MS_RDONLY, "size=16k,nr_inodes=8") ==
                    0;
            if (!mounted) ::_exit(10);
            if (row.full) {
                // Its room and its names all taken.
                const int fd = ::open((temp + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                const std::string block(4096, 'x');
                while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
                }
                if (fd >= 0) ::close(fd);
                for (int n = 0; n < 100; ++n)
                    if (::mkdir((temp + "/d" + std::to_string(n)).c_str(), 0700) != 0) break;
            }
            ::setenv("TMPDIR", temp.c_str(), 1);
            if (QTemporaryDir().isValid()) ::_exit(11);
            ToldFailures failures;
            {
                UserDefaults store(QString::fromStdString(file));
                if (!isDarkAndAllowed(store)) ::_exit(12);
                if (store.takeReadFailure()) ::_exit(13);
                store.setBool("firstTimeViewDisplayed", false);
                if (!store.synchronize()) ::_exit(14);
            }
            if (!failures.told.empty()) ::_exit(13);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 10) {
            std::printf("[ SKIPPED  ] %s: this process may not mount a file system of its own\n", row.name);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "11: the temporary folder could be used; 12: the settings were "
               "not read; 13: a failure was told; 14: the change was not written";
        EXPECT_THAT(textOf(file), HasSubstr("firstTimeViewDisplayed=false"));
        fs::remove_all(temp);
    }
}

// A write killed at any of its file calls leaves the old file or the new one, nothing in the temporary
// folder, and beside the file at most the write's own temporary file, locked no more: the next start of
// the store takes that away, and reads the old values or the new.
TEST(UserDefaults, AWriteKilledAtAnyCallLeavesTheOldFileOrTheNew) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string root = QFile::encodeName(folder.path()).toStdString();
    const std::string settingsFolder = root + "/config";
    const std::string temp = root + "/temp";
    const std::string file = settingsFolder + "/Stagewright.conf";
    std::string written;
    bool ended = false;
    for (int kill = 1; !ended && kill < 200; ++kill) {
        SCOPED_TRACE("killed at call " + std::to_string(kill));
        fs::remove_all(settingsFolder);
        fs::remove_all(temp);
        fs::create_directories(settingsFolder);
        fs::create_directories(temp);
        writeText(file, storedSettings);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("TMPDIR", temp.c_str(), 1);
            int calls = 0;
            platform::files::setFileCallFault([&](platform::files::FileCall) {
                if (++calls == kill) ::raise(SIGKILL);
                return 0;
            });
            UserDefaults store(QString::fromStdString(file));
            store.setBool("isDark", false);
            store.setString("workingSpacePath", "/b/Play/");
            ::_exit(store.synchronize() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ended = WIFEXITED(status);
        if (ended) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            written = textOf(file);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        EXPECT_TRUE(platform::files::listFolder(temp).empty());
        std::vector<std::string> beside = platform::files::listFolder(settingsFolder);
        std::erase(beside, "Stagewright.conf");
        EXPECT_LE(beside.size(), 1u) << beside.front();
        for (const std::string& name : beside)
            EXPECT_EQ(name.rfind(".Stagewright.conf.tmp", 0), 0u) << name;
        const std::string left = textOf(file);
        EXPECT_TRUE(left == storedSettings || left.find("workingSpacePath=/b/Play/") != std::string::npos)
            << left;
        {
            UserDefaults next(QString::fromStdString(file));
            EXPECT_EQ(next.boolForKey("isDark"), left == storedSettings);
        }
        EXPECT_EQ(platform::files::listFolder(settingsFolder), std::vector<std::string>{"Stagewright.conf"});
    }
    ASSERT_TRUE(ended) << "the write ended at last";
    EXPECT_THAT(written, HasSubstr("isDark=false"));
}

// A temporary file beside the settings file whose write is still going on (it holds its lock) is left
// to it when a store starts; one whose writer is gone is taken away.
TEST(UserDefaults, AStartTakesAwayOnlyWhatAWriteThatIsGoneLeft) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string root = QFile::encodeName(folder.path()).toStdString();
    const std::string file = root + "/Stagewright.conf";
    writeText(file, storedSettings);
    const std::string live = root + "/.Stagewright.conf.tmp123";
    const std::string gone = root + "/.Stagewright.conf.tmp456";
    const std::string other = root + "/.Stagewright.conf.tmpx1";
    for (const std::string& made : {live, gone, other})
        writeText(made, "partial");
    file_calls::OtherSave writing(live);
    UserDefaults store(QString::fromStdString(file));
    EXPECT_TRUE(isDarkAndAllowed(store));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(other));

    // Another editor starts while the store writes (as the write takes hold of the file): the write's
    // temporary file is its own still, and the write goes in.
    store.setBool("isDark", false);
    int starts = 0;
    bool written = false;
    {
        const file_calls::Faults startMeanwhile([&](platform::files::FileCall call) {
            if (call == platform::files::FileCall::lock && starts++ == 0)
                UserDefaults started(QString::fromStdString(file));
            return 0;
        });
        written = store.synchronize();
    }
    ASSERT_EQ(starts, 1);
    EXPECT_TRUE(written);
    EXPECT_THAT(textOf(file), HasSubstr("isDark=false"));
}

// Another program takes the file's lock while the editor runs and holds it through the quit: the write
// that gives up (its read of the file waits for that save) waits one bound, and the store's end does not
// wait a second one while the lock is still held. Once the other program let
// go, the end writes what is pending.
TEST(UserDefaults, AHeldLockMakesTheQuitWaitOneBoundAtMost) {
    constexpr std::chrono::milliseconds bound{2000};
    const file_calls::LockWait wait(bound);
    for (const bool letGoBeforeTheEnd : {false, true}) {
        SCOPED_TRACE(letGoBeforeTheEnd ? "let go before the end" : "held through the end");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
        writeText(file.toStdString(), storedSettings);
        ToldFailures failures;
        std::optional<UserDefaults> store(std::in_place, file);
        file_calls::OtherSave other(QFile::encodeName(file).toStdString());
        QElapsedTimer quit;
        quit.start();
        {
            store->setBool("isDark", false);
            EXPECT_FALSE(store->synchronize());
            if (letGoBeforeTheEnd) other.letGo();
            store.reset();
        }
        const qint64 took = quit.elapsed();
        EXPECT_LT(took, bound.count() * 7 / 4) << "the quit waited " << took << " ms";
        ASSERT_EQ(failures.told.size(), 1u);
        EXPECT_EQ(failures.told[0].second,
                  "Another save of this file is still going on: the file is left as it is.");
        EXPECT_EQ(textOf(file.toStdString()).find("isDark=false") != std::string::npos, letGoBeforeTheEnd);
    }
}

// Two stores save a settings file that is not there yet at the same moment, each a key of its own, one
// slowed at the moment its new file goes in: the file keeps both keys, and each store reads both.
TEST(UserDefaults, TwoSavesOfAMissingFileKeepBothKeys) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
    UserDefaults first(file);
    UserDefaults second(file);
    first.setBool("isDark", true);
    second.setString("workingSpacePath", "/a/Work/");
    bool secondSaved = false;
    int renames = 0;
    {
        const file_calls::Faults slowed([&](platform::files::FileCall call) {
            if (call == platform::files::FileCall::rename && ++renames == 1)
                secondSaved = second.synchronize();
            return 0;
        });
        EXPECT_TRUE(first.synchronize());
    }
    ASSERT_TRUE(secondSaved);
    const std::string text = textOf(QFile::encodeName(file).toStdString());
    EXPECT_THAT(text, HasSubstr("isDark=true"));
    EXPECT_THAT(text, HasSubstr("workingSpacePath=/a/Work/"));
    EXPECT_TRUE(first.boolForKey("isDark"));
    EXPECT_EQ(first.stringForKey("workingSpacePath"), "/a/Work/");
}

// A settings file that is there but cannot be read is told when the store starts, not first when a change
// cannot be written: a folder in its place (which a privileged process cannot read either).
TEST(UserDefaults, AFileThatCannotBeReadIsToldAtTheStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
    ASSERT_TRUE(QDir().mkdir(file));
    ToldFailures failures;
    UserDefaults store(file);
    EXPECT_EQ(store.takeReadFailure().value_or("nothing").toStdString(),
              platform::files::failureText(std::error_code(EISDIR, std::generic_category())));
    EXPECT_FALSE(store.takeReadFailure()) << "told once";
    store.setBool("isDark", true);
    EXPECT_FALSE(store.synchronize());
    EXPECT_TRUE(failures.told.empty()) << "the user knows their changes last for the run";
    EXPECT_TRUE(store.boolForKey("isDark"));
}

// A file that another program or a person wrote is written as QSettings writes it when every line of it
// can be read: one that begins with a byte order mark (whose first section keeps its keys), one with
// comments or with lines ending in "\r\n". One with a line that cannot be read (a line that begins with
// "#" is no comment, a section without its "]") is left as it is, since a write would leave that line
// out, and the user is told which line it is; its keys are read all the same.
TEST(UserDefaults, AFileWithALineItCannotReadIsLeftAsItIsAndTheLineNamed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto refusal = [](const char* line) {
        return "The file is not in a form that can be read: " + std::string(line) +
               ", is neither a section, a key with its value nor a comment (comments begin with \";\"). "
               "Correct that line or remove it, and your settings can be saved again.";
    };
    const std::string twoUnreadable =
        "[panel]\ncollapsed=true\n# " + std::string(56, 'w') + "\xE6\x97\xA5 more\n# second\n";
    const struct {
        const char* name;
        std::string_view text;
        std::string told; // empty: written
    } rows[] = {
        {"a byte order mark before a section", "\xEF\xBB\xBF[panel]\ncollapsed=true\n", ""},
        {"a byte order mark before a key",
         "\xEF\xBB\xBF"
         "firstTimeViewDisplayed=true\n[panel]\ncollapsed=true\n",
         ""},
        {"comments", "; written by hand\n[panel]\ncollapsed=true ; folded\n", ""},
        {"CRLF lines", "[General]\r\nfirstTimeViewDisplayed=true\r\n\r\n[panel]\r\ncollapsed=true\r\n", ""},
        {"a line that begins with #", "[panel]\n# written by hand\ncollapsed=true\n",
         refusal("line 2, \"# written by hand\"")},
        {"a byte order mark and a line that begins with #", "\xEF\xBB\xBF# note\n[panel]\ncollapsed=true\n",
         refusal("line 1, \"# note\"")},
        {"a section without its ]", "firstTimeViewDisplayed=true\r\n[panel\r\ncollapsed=true\r\n",
         refusal("line 2, \"[panel\"")},
        // The first of two, cut before the character that its 60th byte is in.
        {"two lines that cannot be read, the first a long one", twoUnreadable,
         refusal(("line 3, \"# " + std::string(56, 'w') + "\xE2\x80\xA6\"").c_str())},
    };
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = folder.filePath(QStringLiteral("Stagewright-%1.conf").arg(++made));
        writeText(file.toStdString(), row.text);
        ToldFailures failures;
        {
            UserDefaults store(file);
            EXPECT_TRUE(store.boolForKey("panel/collapsed"));
            EXPECT_FALSE(store.contains("collapsed")) << "read without its section";
            store.setBool("isDark", true);
            EXPECT_EQ(store.synchronize(), row.told.empty());
            EXPECT_TRUE(store.boolForKey("isDark"));
        }
        if (row.told.empty()) {
            EXPECT_TRUE(failures.told.empty());
            std::map<QString, QVariant> expected = readByQSettings(folder.path(), std::string(row.text));
            expected["isDark"] = true;
            EXPECT_EQ(textOf(file.toStdString()), writtenByQSettings(folder.path(), expected));
        } else {
            EXPECT_EQ(textOf(file.toStdString()), row.text);
            ASSERT_EQ(failures.told.size(), 1u);
            EXPECT_EQ(failures.told[0].second.toStdString(), row.told);
        }
    }
}

// A store made while another save of its file is going on reads the file that save leaves, not what is
// there before the save is done.
TEST(UserDefaults, AStoreMadeDuringASaveOfItsFileReadsWhatTheSaveLeaves) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
    writeText(file.toStdString(), "[General]\nisDark=false\n");
    auto other = std::make_unique<file_calls::OtherSave>(file.toStdString());
    bool waited = false;
    const platform::files::SaveWaitNotice previous =
        platform::files::setSaveWaitNotice([&](const std::string&, bool waiting) {
            if (!waiting || waited) return;
            waited = true;
            writeText(file.toStdString(), "[General]\nisDark=true\nworkingSpacePath=/a/Work/\n");
            other->letGo();
        });
    {
        UserDefaults store(file);
        EXPECT_TRUE(waited) << "the store waited for the save";
        EXPECT_TRUE(store.boolForKey("isDark"));
        EXPECT_EQ(store.stringForKey("workingSpacePath"), "/a/Work/");
    }
    platform::files::setSaveWaitNotice(previous);
}

// A write of the store that cannot read the file first (here another save of it outlasts the wait) does
// not start: nothing is made or held for it, the file stays as it is, and the user hears why it could
// not be read. Once it can be read, the change is made to what it holds.
TEST(UserDefaults, AFileThatCannotBeReadIsNotWrittenOver) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
    const std::string before = "[General]\nworkingSpacePath=/a/Work/\n";
    writeText(file.toStdString(), before);
    UserDefaults store(file);
    store.setBool("isDark", true);
    ToldFailures failures;
    {
        const file_calls::LockWait shortWait(std::chrono::milliseconds(50));
        const file_calls::OtherSave other(file.toStdString());
        int saveCalls = 0;
        const file_calls::Faults counted([&](platform::files::FileCall) {
            ++saveCalls;
            return 0;
        });
        EXPECT_FALSE(store.synchronize());
        EXPECT_EQ(saveCalls, 0) << "a save was started";
    }
    EXPECT_EQ(textOf(file.toStdString()), before);
    ASSERT_EQ(failures.told.size(), 1u);
    EXPECT_EQ(failures.told[0].second.toStdString(),
              platform::files::failureText(platform::files::FileError::busy));
    EXPECT_TRUE(store.boolForKey("isDark"));
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(textOf(file.toStdString()), "[General]\nisDark=true\nworkingSpacePath=/a/Work/\n");
}

// Another program holds the file through the whole wait of the store's start: the store starts without
// the file's values and says why. What is changed in the run (a key set, one removed, an entry of a map
// added) is not written while the file still cannot be read, nor told again; at the store's end, once the
// file can be read, those changes are made to what it holds, and every other value of it is kept.
TEST(UserDefaults, AStoreStartedWhileTheFileIsHeldSaysWhyAndWritesOnlyItsChanges) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
    const std::string path = QFile::encodeName(file).toStdString();
    writeText(path, storedSettings);
    ToldFailures failures;
    std::optional<UserDefaults> store;
    {
        const file_calls::LockWait shortWait(std::chrono::milliseconds(50));
        const file_calls::OtherSave other(path);
        store.emplace(file);
        EXPECT_EQ(store->takeReadFailure().value_or("nothing").toStdString(),
                  platform::files::failureText(platform::files::FileError::saving));
        EXPECT_FALSE(store->contains("isDark"));
        EXPECT_FALSE(store->contains("secureBookmarks_stagewright"));
        store->setBool("isDark", false);
        store->removeObject("menuPosX_navViewEdit");
        store->setMapEntry("secureBookmarks_stagewright", QStringLiteral("/b/Play/"), QByteArray("p"));
        EXPECT_EQ(store->object("secureBookmarks_stagewright").toMap().keys(), QStringList{"/b/Play/"});
        EXPECT_FALSE(store->synchronize());
        EXPECT_EQ(textOf(path), storedSettings);
    }
    store.reset(); // the quit
    EXPECT_TRUE(failures.told.empty()) << failures.told[0].second.toStdString();
    UserDefaults next(file);
    EXPECT_FALSE(next.boolForKey("isDark"));
    EXPECT_FALSE(next.contains("menuPosX_navViewEdit"));
    EXPECT_TRUE(next.boolForKey("firstTimeViewDisplayed"));
    EXPECT_EQ(next.stringForKey("workingSpacePath"), "/home/a/Mes Tr\xc3\xa9sors/100%/");
    EXPECT_TRUE(next.contains("panel/collapsed"));
    const QVariantMap allowed = next.object("secureBookmarks_stagewright").toMap();
    EXPECT_EQ(allowed.keys(), (QStringList{"/a/Work/", "/b/Play/"}));
    EXPECT_EQ(allowed.value("/a/Work/").toByteArray(), QByteArray("x\x01y", 3));
}

// Entries of one map changed in two stores on one file, each started before the other wrote: each write
// changes its own entries of the map the file holds then (a removal too), and the rest of it stays.
TEST(UserDefaults, TwoStoresChangingEntriesOfOneMapKeepEachOthers) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
    writeText(QFile::encodeName(file).toStdString(), storedSettings);
    const std::string key = "secureBookmarks_stagewright";
    UserDefaults first(file);
    UserDefaults second(file);
    first.removeMapEntry(key, QStringLiteral("/a/Work/"));
    first.setMapEntry(key, QStringLiteral("/b/Play/"), QByteArray("p"));
    ASSERT_TRUE(first.synchronize());
    second.setMapEntry(key, QStringLiteral("/c/Sea/"), QByteArray("s"));
    second.setMapEntry(key, QStringLiteral("/b/Play/"), QByteArray("q"));
    ASSERT_TRUE(second.synchronize());
    const QVariantMap expected{{"/b/Play/", QByteArray("q")}, {"/c/Sea/", QByteArray("s")}};
    EXPECT_EQ(second.object(key).toMap(), expected);
    EXPECT_EQ(UserDefaults(file).object(key).toMap(), expected);
    // A map set whole afterwards replaces the entries changed before it in the same run.
    first.setMapEntry(key, QStringLiteral("/d/"), QByteArray("d"));
    first.setObject(key, QVariantMap{{"/e/", QByteArray("e")}});
    ASSERT_TRUE(first.synchronize());
    EXPECT_EQ(UserDefaults(file).object(key).toMap(), (QVariantMap{{"/e/", QByteArray("e")}}));
}

// A hand-written key whose last part is empty ("last\ " in a section) reads without complaint; each save
// writes it so that it reads back as the same key (QSettings's own form for it, "last\=", cannot be read
// by either). Two stores one after the other both save, and the file then reads, here and in QSettings,
// as the same values with both changes.
TEST(UserDefaults, AKeyWithAnEmptyLastPartIsSavedSoThatItReadsBack) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Stagewright.conf"));
    const std::string path = QFile::encodeName(file).toStdString();
    writeText(path, "[General]\nisDark=true\n\n[Tools]\nlast\\ = x\n");
    ToldFailures failures;
    {
        UserDefaults first(file);
        first.setString("workingSpacePath", "/a/Work/");
        EXPECT_TRUE(first.synchronize());
    }
    {
        UserDefaults second(file);
        EXPECT_TRUE(second.boolForKey("isDark"));
        second.setBool("firstTimeViewDisplayed", true);
        EXPECT_TRUE(second.synchronize());
    }
    EXPECT_TRUE(failures.told.empty()) << failures.told[0].second.toStdString();
    const std::string text = textOf(path);
    std::optional<stagewright::settingstext::UnreadableLine> unreadable;
    const std::map<QString, QVariant> read = stagewright::settingstext::read(text, unreadable);
    EXPECT_FALSE(unreadable) << unreadable->text;
    const std::map<QString, QVariant> expected{{"Tools/last/", QStringLiteral("x")},
                                               {"firstTimeViewDisplayed", QStringLiteral("true")},
                                               {"isDark", QStringLiteral("true")},
                                               {"workingSpacePath", QStringLiteral("/a/Work/")}};
    EXPECT_EQ(read, expected) << text;
    writeText(path + ".copy", text);
    QSettings theirs(file + QStringLiteral(".copy"), QSettings::IniFormat);
    EXPECT_EQ(theirs.status(), QSettings::NoError);
    QStringList keys = theirs.allKeys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Tools/last/", "firstTimeViewDisplayed", "isDark", "workingSpacePath"}));
}

// The fallbacks (the files read along with the store's own, never written) are read whole, as the store's
// own file is: a save of one going on is waited for, and what is read is what that save leaves, not its
// text half written; one held past the wait is left out, not read as it stands.
TEST(UserDefaults, TheFallbacksAreReadAsTheirSavesLeaveThem) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString own = folder.filePath(QStringLiteral("Stagewright.conf"));
    const QString fallback = folder.filePath(QStringLiteral("Trovalinth.conf"));
    const std::string fallbackPath = QFile::encodeName(fallback).toStdString();
    writeText(QFile::encodeName(own).toStdString(), "[General]\nisDark=true\n");
    writeText(fallbackPath, "[General]\nfromFallback=hal");
    {
        auto other = std::make_unique<file_calls::OtherSave>(fallbackPath);
        bool waited = false;
        const platform::files::SaveWaitNotice previous =
            platform::files::setSaveWaitNotice([&](const std::string& held, bool waiting) {
                if (!waiting || waited || held != fallbackPath) return;
                waited = true;
                writeText(fallbackPath, "[General]\nfromFallback=whole\n");
                other->letGo();
            });
        {
            UserDefaults store(QStringList{own, fallback});
            EXPECT_TRUE(waited) << "the fallback's save was not waited for";
            EXPECT_TRUE(store.boolForKey("isDark"));
            EXPECT_EQ(store.stringForKey("fromFallback"), "whole");
            EXPECT_FALSE(store.takeReadFailure());
        }
        platform::files::setSaveWaitNotice(previous);
    }
    writeText(fallbackPath, "[General]\nfromFallback=hal");
    const file_calls::LockWait shortWait(std::chrono::milliseconds(50));
    const file_calls::OtherSave other(fallbackPath);
    UserDefaults store(QStringList{own, fallback});
    EXPECT_TRUE(store.boolForKey("isDark"));
    EXPECT_FALSE(store.contains("fromFallback")) << "read half written";
}
