#include "Trovalinth_Stagewright/Model/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <cmath>

#include <gtest/gtest.h>

using stagewright::TemporaryUserDefaults;
using stagewright::UserDefaults;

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

TEST(UserDefaults, TheUserStoreUsesTheFixedNames) {
    EXPECT_STREQ(UserDefaults::organizationName, "Trovalinth");
    EXPECT_STREQ(UserDefaults::applicationName, "Stagewright");
}
