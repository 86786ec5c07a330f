// The update check: feed parsing, the updater's answers against a local HTTPS server, the menu item's
// enabled state and the alert.

#include "Trovalinth_Stagewright/App/CheckForUpdates.h"
#include "Trovalinth_Stagewright/App/Downloader.h"
#include "Trovalinth_Stagewright/App/SoftwareUpdater.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "local_web_server.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::LocalWebServer;
using Response = LocalWebServer::Response;

// Builds the running application's version pair compared against the feed.
ApplicationInfo running(const char* version, const char* build) {
    ApplicationInfo info;
    info.shortVersion = version;
    info.buildVersion = build;
    return info;
}

TEST(UpdateFeed, ParsesTheThreeFieldsAndRefusesAnythingElse) {
    const auto feed =
        parseUpdateFeed(R"({"version": "1.2.0", "build": 57, "page": "https://x.org/s", "extra": 1})");
    ASSERT_TRUE(std::holds_alternative<UpdateFeed>(feed));
    EXPECT_EQ(std::get<UpdateFeed>(feed), (UpdateFeed{"1.2.0", "57", QUrl("https://x.org/s")}));

    // Each text below is invalid in one way: not JSON, not an object, a field missing or of the
    // wrong kind, a malformed version, or a page that is not HTTPS.
    const char* broken[] = {
        "",
        "not json",
        R"(["1.2.0"])",
        R"({"build": "57", "page": "https://x.org/s"})",
        R"({"version": "one", "build": "57", "page": "https://x.org/s"})",
        R"({"version": "1.2beta", "build": "57", "page": "https://x.org/s"})",
        R"({"version": "1.2", "page": "https://x.org/s"})",
        R"({"version": "1.2", "build": 5.5, "page": "https://x.org/s"})",
        R"({"version": "1.2", "build": "57"})",
        R"({"version": "1.2", "build": "57", "page": "http://x.org/s"})",
        R"x({"version": "1.2", "build": "57", "page": "javascript:alert(1)"})x",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        const auto parsed = parseUpdateFeed(text);
        ASSERT_TRUE(std::holds_alternative<QString>(parsed));
        EXPECT_TRUE(std::get<QString>(parsed).startsWith("The update feed is malformed: "));
    }
}

TEST(UpdateFeed, NewerMeansAHigherVersionOrTheSameVersionWithAHigherBuild) {
    struct Case {
        const char* offered;
        const char* build;
        bool newer;
    };
    // Against a running 1.2.0 (40), "1.10" beats "1.2" because parts compare as numbers, and build
    // "400" beats "40" the same way. A trailing ".0" makes no difference.
    const Case cases[] = {
        {"1.2.0", "40", false}, {"1.2", "40", false},  {"1.2.0", "41", true},  {"1.2.0", "39", false},
        {"1.10", "1", true},    {"1.3", "1", true},    {"1.1.9", "99", false}, {"2", "1", true},
        {"1.2.0", "400", true}, {"1.2.0", "9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offered) + " (" + c.build + ")");
        EXPECT_EQ(isNewerVersion({c.offered, c.build, QUrl("https://x.org")}, running("1.2.0", "40")),
                  c.newer);
    }
    // A default `ApplicationInfo` is older than any offered version.
    EXPECT_TRUE(isNewerVersion({"0.1", "1", QUrl("https://x.org")}, ApplicationInfo{}));
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        // The downloader accepts the local server's test certificate, so HTTPS requests to it
        // succeed.
        downloader.setSslConfiguration(test::trustingTestCertificate());
        // The feed address is read from the defaults, which point it at the local server before
        // each test.
        UserDefaults::standard().setString(updateFeedURLKey,
                                           server.url("/update.json").toString().toStdString());
    }
    void TearDown() override {
        // Alerts left open by a test are closed so they do not carry over into the next one.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget)) widget->close();
    }

    // Declared first, the temporary defaults are built before the server and downloader and
    // destroyed after them.
    TemporaryUserDefaults defaults;
    LocalWebServer server;
    NetworkDownloader downloader;
};

TEST_F(UpdateCheckTest, TheMenuItemFollowsTheUpdaterAndOneChoiceIsOneCheck) {
    // Only the other test, which passes true, reads alerts from the user driver.
    UpdaterController controller(false, &downloader);
    SoftwareUpdater& updater = controller.updater();
    updater.setApplicationInfo([] { return running("1.2.0", "40"); });
    // The feed offers the running version, so each check here ends up to date.
    server.route("/update.json",
                 Response::ok(R"({"version": "1.2.0", "build": "40", "page": "https://x.org/"})"));

    // Built before the updater starts: disabled, and enabled as soon as the updater may check.
    CheckForUpdatesView view(updater);
    EXPECT_EQ(view.action()->text(), QString::fromUtf8("Check for Updates\u2026"));
    EXPECT_FALSE(view.action()->isEnabled());
    // The action enables as soon as the updater starts, without the view being rebuilt.
    updater.startUpdater();
    EXPECT_TRUE(view.action()->isEnabled());
    // A view built later starts from the current value.
    CheckForUpdatesView later(updater);
    EXPECT_TRUE(later.action()->isEnabled());

    QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
    view.action()->trigger();
    EXPECT_FALSE(view.action()->isEnabled()); // while the check runs
    // Both this trigger and the direct call below must be ignored while the first check runs; the
    // request list below proves that only one request went out.
    view.action()->trigger(); // ignored: disabled items do not trigger, nor does the updater check twice
    updater.checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    // The short wait lets a stray second check finish, if one had started, before the signal is
    // counted.
    QTest::qWait(20);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(server.requests(), QStringList{"/update.json"});
    EXPECT_TRUE(view.action()->isEnabled());

    // No feed address: no check can begin.
    updater.setFeedURL(QString());
    EXPECT_FALSE(view.action()->isEnabled());
    EXPECT_FALSE(later.action()->isEnabled());
}

TEST_F(UpdateCheckTest, TheAlertSaysNewerUpToDateOrWhyItFailed) {
    UpdaterController controller(true, &downloader);
    SoftwareUpdater& updater = controller.updater();
    updater.setApplicationInfo([] { return running("1.2.0", "40"); });
    QList<QUrl> opened;
    // URLs are recorded instead of opened, and `true` reports the opening as successful.
    controller.userDriver().openURL = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    server.route("/newer.json",
                 Response::ok(R"({"version": "1.3.0", "build": "52", "page": "https://x.org/get"})"));
    server.route("/same.json",
                 Response::ok(R"({"version": "1.2.0", "build": "40", "page": "https://x.org/get"})"));
    server.route("/bad.json", Response::ok(R"({"version": "1.3.0"})"));
    // The body is one byte over the size limit, so the check must fail.
    server.route("/big.json", Response::ok(QByteArray(maximumFeedSize + 1, ' ')));

    struct Case {
        QString feed;
        UpdateCheckResult::Outcome outcome;
        const char* title;
        const char* message; // a part of the informative text
    };
    using Outcome = UpdateCheckResult::Outcome;
    const Case cases[] = {
        {server.url("/newer.json").toString(), Outcome::newerVersion,
         "A new version of Stagewright is available!",
         "Stagewright 1.3.0 (52) is now available \u2014 you have 1.2.0 (40)."},
        {server.url("/same.json").toString(), Outcome::upToDate, "You\u2019re up to date!",
         "Stagewright 1.2.0 (40) is currently the newest version available."},
        {server.url("/bad.json").toString(), Outcome::failed, "Update Error!",
         "The update feed is malformed"},
        {server.url("/missing.json").toString(), Outcome::failed, "Update Error!", "404"},
        {server.url("/big.json").toString(), Outcome::failed, "Update Error!", "too large"},
        {"http://localhost/update.json", Outcome::failed, "Update Error!", "HTTPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed.toStdString());
        updater.setFeedURL(c.feed);
        QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
        // Each check must have fully finished before the next one may start.
        ASSERT_TRUE(updater.canCheckForUpdates());
        updater.checkForUpdates();
        ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
        // The first argument of the first emission carries the result.
        const auto result = finished.first().first().value<UpdateCheckResult>();
        EXPECT_EQ(result.outcome, c.outcome);
        QMessageBox* alert = controller.userDriver().alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->text(), QString::fromUtf8(c.title));
        EXPECT_TRUE(alert->informativeText().contains(QString::fromUtf8(c.message)))
            << alert->informativeText().toStdString();
        // Only a newer version offers a second button, for opening the download page.
        EXPECT_EQ(alert->buttons().size(), c.outcome == Outcome::newerVersion ? 2 : 1);
    }

    // "Open Download Page" opens the page the feed named; "Later" opens nothing.
    updater.setFeedURL(server.url("/newer.json").toString());
    // "Later" runs first, so the final comparison shows that only "Open Download Page" opens a
    // URL.
    for (const char* choice : {"Later", "Open Download Page"}) {
        QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
        updater.checkForUpdates();
        ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
        QPointer<QMessageBox> alert = controller.userDriver().alert();
        ASSERT_TRUE(alert);
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == choice) button->click();
        // The `QPointer` clears when the alert is deleted, so this waits until the click has
        // closed and destroyed it.
        ASSERT_TRUE(test::waitUntil([&] { return !alert; }));
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://x.org/get")});
}

} // namespace
} // namespace stagewright
