// The About sheet: its version line, its growth to fit, its links and its closing on deactivation.

#include "Trovalinth_Stagewright/App/ApplicationInfo.h"
#include "Trovalinth_Stagewright/App/Branding.h"
#include "Trovalinth_Stagewright/App/SoftwareUpdater.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/AboutView.h"
#include "ui_support.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

ApplicationInfo info(std::optional<QString> version, std::optional<QString> build,
                     std::optional<QString> copyright = std::nullopt) {
    ApplicationInfo i;
    i.shortVersion = std::move(version);
    i.buildVersion = std::move(build);
    i.copyright = std::move(copyright);
    return i;
}

// Installs the test theme before each test, so sizes and screenshots are always measured under the
// same styling.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { test::installTheme(); }
};

TEST_F(AboutTest, TheVersionLineNamesVersionAndBuildOrTheirPlaceholder) {
    struct Case {
        ApplicationInfo info;
        const char* line;
    };
    const Case cases[] = {
        {info("2.1", "40"), "Version 2.1 (40)"},
        {info(std::nullopt, std::nullopt), "Version N/A (N/A)"},
        {info("2.1", std::nullopt), "Version 2.1 (N/A)"},
        {info(std::nullopt, "40"), "Version N/A (40)"},
    };
    for (const Case& c : cases) {
        AboutView about(c.info);
        EXPECT_EQ(about.versionLabel()->text(), c.line);
        EXPECT_TRUE(about.copyrightLabel()->text().isEmpty());
    }

    // The application object's own entries, as the application's start-up sets them.
    StagewrightApp::configureApplication();
    // This read comes after configureApplication(), so current() reflects the entries start-up
    // puts on the application object and not whatever was there before.
    const ApplicationInfo installed = ApplicationInfo::current();
    ASSERT_TRUE(installed.shortVersion && installed.buildVersion);
    EXPECT_EQ(*installed.shortVersion, ApplicationInfo::bundledVersion());
    EXPECT_EQ(*installed.buildVersion, ApplicationInfo::bundledBuild());
    EXPECT_FALSE(installed.versionString().contains("N/A")) << installed.versionString().toStdString();
    EXPECT_EQ(installed.copyrightString(), ApplicationInfo::bundledCopyright());
    EXPECT_FALSE(installed.copyrightString().isEmpty());
    // The update check compares the feed with that same running version: the same one is not newer.
    EXPECT_FALSE(isNewerVersion(
        {installed.shortVersion.value(), installed.buildVersion.value(), QUrl("https://x.org")}, installed));
    // Branding images are looked up by name at a requested size. Known names give a non-null
    // image, and an unknown name gives a null image instead of failing.
    EXPECT_FALSE(brandingImage("product_logo", {200, 49}).isNull());
    EXPECT_FALSE(brandingImage("appicon", {50, 49}).isNull());
    EXPECT_TRUE(brandingImage("nothing", {50, 49}).isNull());
}

TEST_F(AboutTest, ALongNoticeMakesTheSheetTallerWithNothingClipped) {
    AboutView small(info("1.0", "1", "Short."));
    small.show();
    // processEvents lets the shown dialog finish its pending layout before any size is read.
    QCoreApplication::processEvents();
    EXPECT_GE(small.width(), 400);
    EXPECT_GE(small.height(), 300);

    QString notice;
    for (int i = 0; i < 12; ++i)
        notice += "This notice goes on for a while so that it wraps over several lines. ";
    AboutView tall(info("1.0", "1", notice));
    tall.show();
    QCoreApplication::processEvents();
    EXPECT_GT(tall.height(), 300);
    QLabel* label = tall.copyrightLabel();
    // heightForWidth gives the height the wrapped notice needs at the label's real width. A
    // smaller actual height would mean the last lines are cut off.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_LE(tall.doneButton()->geometry().bottom(), tall.height());
}

TEST_F(AboutTest, LinksOpenOurPagesAndDoneOrDeactivationCloses) {
    AboutView about(info("1.0", "1"));
    QList<QUrl> opened;
    // Replaces the URL opener, so each click records its address instead of opening a browser.
    // Returning true reports each open as done.
    about.openURL = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    about.open();
    test::click(about.developerLink());
    test::click(about.documentationLink());
    EXPECT_EQ(opened, (QList<QUrl>{developerWebsite(), documentationWebsite()}));
    for (const QUrl& url : opened)
        EXPECT_EQ(url.scheme(), "https");

    // Becoming active again does nothing; going inactive closes the sheet.
    QSignalSpy finished(&about, &QDialog::finished);
    // Emitting the application's own state signal drives the sheet's handler directly. An Active
    // state must leave the sheet open.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(about.isVisible());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(about.isVisible());
    // One finished emission shows that the inactive state closed the sheet exactly once. The
    // second inactive emit below must not add another.
    EXPECT_EQ(finished.size(), 1);
    // Once closed, another change does nothing.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(finished.size(), 1);

    // The same sheet is reopened to check that Done also closes it, which brings the finished
    // count to 2.
    about.open();
    test::click(about.doneButton());
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(finished.size(), 2);
}

TEST_F(AboutTest, Screenshots) {
    AboutView about(info("1.0.0", "1", ApplicationInfo::bundledCopyright()));
    about.show();
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(&about, dark ? "about-dark" : "about-light"));
    }
    Theme::setDark(false);
}

} // namespace
} // namespace stagewright
