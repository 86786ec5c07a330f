// The download window against a local HTTPS server, with a scripted save dialog.

#include "Trovalinth_Stagewright/App/ApplicationInfo.h"
#include "Trovalinth_Stagewright/App/Downloader.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/FileDownloadView.h"
#include "local_web_server.h"
#include "platform/foundation/output.h"
#include "ui_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <filesystem>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::LocalWebServer;
using Response = LocalWebServer::Response;

// Reads a whole file. A missing or unreadable file yields an empty array, so a content comparison
// fails rather than the test stopping.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The view is built in SetUp over the fixture's downloader, after that downloader trusts the test
// certificate and the download-server setting points at the local server. This way every button
// press in a test goes to the local server.
class DownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        ASSERT_TRUE(server.isListening());
        downloader.setSslConfiguration(test::trustingTestCertificate());
        UserDefaults::standard().setString(downloadServerKey, server.base().toStdString());
        view = std::make_unique<FileDownloadView>(downloader);
        // The save dialog: answers with the next scripted place (nothing = cancel).
        view->chooseSaveLocation = [this](QWidget*, const QString& name,
                                          std::function<void(std::optional<QString>)> done) {
            // Each proposed file name is recorded, so tests can check which archive the view asked
            // to save. Answers are used in order, and once none remain the dialog answers with
            // nothing, meaning cancel.
            proposed.append(name);
            std::optional<QString> answer;
            if (!answers.isEmpty()) answer = answers.takeFirst();
            done(answer);
        };
    }

    // Waits until neither the downloader nor the view reports a download. It returns false if
    // waitUntil gives up, which the callers turn into an ASSERT failure.
    bool waitIdle() {
        return test::waitUntil([&] { return !downloader.isBusy() && !view->downloadStarted(); });
    }

    // Members are built in declaration order, so the store, server and downloader exist before
    // SetUp. view is reset last in SetUp and, declared after the downloader, is destroyed before
    // it.
    TemporaryUserDefaults defaults;
    LocalWebServer server;
    NetworkDownloader downloader;
    QTemporaryDir folder;
    std::unique_ptr<FileDownloadView> view;
    QStringList proposed;
    QList<std::optional<QString>> answers;
};

TEST_F(DownloadWindowTest, DownloadsTheChosenArchiveWithProgressAndEndsIdle) {
    const QByteArray archive(2 * 1024 * 1024, 'z');
    server.route("/files/Trovalinth.SampleWorkspace.zip", Response::ok(archive));
    const QString target = folder.filePath("workspace.zip");
    // The first click receives std::nullopt, which cancels. The second receives the target path in
    // the temporary folder.
    answers = {std::nullopt, target};
    view->show();

    // Cancelling the dialog does nothing.
    platform::CapturedOutput output;
    test::click(view->sampleWorkspaceButton());
    EXPECT_EQ(proposed, QStringList{"Trovalinth.SampleWorkspace.zip"});
    EXPECT_FALSE(view->downloadStarted());
    EXPECT_FALSE(downloader.isBusy());

    // The spy is attached only after the cancelled attempt, so its expected two changes are the
    // start and the end of the real download.
    QSignalSpy started(view.get(), &FileDownloadView::downloadStartedChanged);
    QList<float> seen;
    // Progress is sampled each time the downloader reports a chunk. The last sample shows the view
    // reached 1.0 before it went back to 0 at the end.
    QObject::connect(&downloader, &Downloader::progress, view.get(),
                     [&] { seen.append(view->downloadProgress()); });
    test::click(view->sampleWorkspaceButton());
    EXPECT_TRUE(view->downloadStarted());
    EXPECT_TRUE(view->progressBar()->isVisible());
    EXPECT_EQ(view->downloadProgress(), 0.0f);
    // One download at a time: both buttons wait.
    EXPECT_FALSE(view->frameworkButton()->isEnabled());
    EXPECT_FALSE(view->sampleWorkspaceButton()->isEnabled());

    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(readFile(target), archive);
    // After completion the progress returns to 0 and the bar hides, so the next download starts
    // from an empty bar.
    EXPECT_EQ(view->downloadProgress(), 0.0f);
    EXPECT_FALSE(view->progressBar()->isVisible());
    EXPECT_TRUE(view->frameworkButton()->isEnabled());
    EXPECT_EQ(started.size(), 2);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FLOAT_EQ(seen.last(), 1.0f);
    EXPECT_EQ(view->errorAlert(), nullptr);
    // Exactly one line is printed: the move message with the destination as a file URL. The
    // cancelled first attempt prints nothing.
    ASSERT_EQ(output.lines().size(), 1u);
    EXPECT_EQ(output.lines()[0],
              "File moved to permanent location: " + QUrl::fromLocalFile(target).toString().toStdString());
    // Only one request reached the server, which shows the cancelled attempt sent nothing.
    EXPECT_EQ(server.requests(), QStringList{"/files/Trovalinth.SampleWorkspace.zip"});
}

TEST_F(DownloadWindowTest, AFailureIsPrintedAndShownAndTheOldFileStays) {
    const QString target = folder.filePath("Trovalinth.xcframework.zip");
    {
        // The inner block closes the file, so "old" is on disk before the download targets the
        // same path.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    answers = {target};
    platform::CapturedOutput output;
    // No route is registered for the framework archive in this test, so the local server answers
    // 404.
    test::click(view->frameworkButton()); // the server has no such archive: 404
    EXPECT_EQ(proposed, QStringList{"Trovalinth.xcframework.zip"});
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(readFile(target), "old");
    ASSERT_EQ(output.lines().size(), 1u);
    // rfind starting at position 0 returns 0 only when the line begins with the prefix.
    EXPECT_EQ(output.lines()[0].rfind("Download failed with error: ", 0), 0u);
    EXPECT_NE(output.lines()[0].find("404"), std::string::npos);
    // A QPointer turns null once the message box is deleted. The wait after clicking OK relies on
    // this.
    QPointer<QMessageBox> alert = view->errorAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), "Error");
    EXPECT_TRUE(alert->informativeText().contains("404"));
    ASSERT_TRUE(view->downloadError());
    EXPECT_FALSE(view->downloadStarted());
    EXPECT_EQ(view->downloadProgress(), 0.0f);

    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(alert, dark ? "download-error-dark" : "download-error-light"));
    }
    Theme::setDark(false);
    // "OK" clears the error.
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !alert; }));
    EXPECT_FALSE(view->downloadError());

    // A refusal before sending (the server set to plain HTTP) ends the same way.
    UserDefaults::standard().setString(downloadServerKey, "http://localhost:1");
    answers = {target};
    test::click(view->frameworkButton());
    EXPECT_FALSE(view->downloadStarted());
    ASSERT_TRUE(view->errorAlert());
    EXPECT_TRUE(view->errorAlert()->informativeText().contains("HTTPS"));
    EXPECT_EQ(readFile(target), "old");
}

// A destination made read-only is refused before anything is sent, as every file the editor writes
// (QSaveFile would replace it for root): the alert says so, the file keeps its content and mode.
TEST_F(DownloadWindowTest, AReadOnlyDestinationIsRefusedAndLeftAsItIs) {
    // The route exists and would serve "new", so any request sent would show up in
    // server.requests(). An empty request list proves the refusal came before sending.
    server.route("/files/Trovalinth.xcframework.zip", Response::ok("new"));
    const QString target = folder.filePath("Trovalinth.xcframework.zip");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Mode 0444 gives read to owner, group and others, with no write bit at all.
    const std::filesystem::perms readOnly = std::filesystem::perms(0444);
    std::filesystem::permissions(target.toStdString(), readOnly);
    answers = {target};
    platform::CapturedOutput output;
    test::click(view->frameworkButton());
    EXPECT_FALSE(view->downloadStarted());
    EXPECT_FALSE(downloader.isBusy());
    ASSERT_TRUE(view->errorAlert());
    EXPECT_EQ(view->errorAlert()->informativeText(),
              QStringLiteral("Cannot write the file %1: The file is read-only.").arg(target));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(readFile(target), "old");
    // The mode is compared as well as the content, so a refusal that changed the permissions would
    // also fail.
    EXPECT_EQ(std::filesystem::status(target.toStdString()).permissions(), readOnly);
    // The listing includes hidden files, so a leftover temporary from a partial save would be
    // caught. Only the original name may remain.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Trovalinth.xcframework.zip"});
}

// A destination that is a pipe, or a link to one, is refused before anything is sent (QSaveFile would
// put a plain file in its place): the alert says so, and the pipe and the link stay as they are.
TEST_F(DownloadWindowTest, ADestinationThatIsNotARegularFileIsRefusedAndLeftAsItIs) {
    server.route("/files/Trovalinth.xcframework.zip", Response::ok("new"));
    const QString pipe = folder.filePath("Trovalinth.xcframework.zip");
    const QString link = folder.filePath("link.zip");
    // mkfifo creates a named pipe under the name the framework button proposes. The symlink is
    // relative, so it resolves to that pipe inside the same folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    std::filesystem::create_symlink("Trovalinth.xcframework.zip", link.toStdString());
    // Both targets expect the same message with their own path. Each alert is dismissed and waited
    // out before the next try, so errorAlert() returns the new alert.
    for (const QString& target : {pipe, link}) {
        SCOPED_TRACE(target.toStdString());
        answers = {target};
        test::click(view->frameworkButton());
        EXPECT_FALSE(view->downloadStarted());
        EXPECT_FALSE(downloader.isBusy());
        QPointer<QMessageBox> alert = view->errorAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(
            alert->informativeText(),
            QStringLiteral("Cannot write the file %1: The file is not a regular file (a device, a pipe or a "
                           "socket): it is left as it is.")
                .arg(target));
        alert->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(test::waitUntil([&] { return !alert; }));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(std::filesystem::is_fifo(pipe.toStdString()));
    EXPECT_TRUE(std::filesystem::is_symlink(link.toStdString()));
    // AllEntries together with System lists the pipe and the link as well as regular files, sorted
    // by name. Any added or replaced entry therefore changes the list.
    EXPECT_EQ(
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{"Trovalinth.xcframework.zip", "link.zip"}));
}

// Pressing Close only hides the window. The transfer still runs to the end and writes the whole 1
// MiB archive.
TEST_F(DownloadWindowTest, CloseLeavesARunningDownloadRunning) {
    const QByteArray archive(1024 * 1024, 'x');
    server.route("/files/Trovalinth.xcframework.zip", Response::ok(archive));
    const QString target = folder.filePath("framework.zip");
    answers = {target};
    view->show();
    test::click(view->frameworkButton());
    // This is an ASSERT because the rest of the test is only meaningful if the download is in
    // flight when Close is pressed.
    ASSERT_TRUE(downloader.isBusy());
    test::click(view->closeButton());
    EXPECT_FALSE(view->isVisible());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(readFile(target), archive);
}

TEST_F(DownloadWindowTest, Screenshots) {
    // The 64 MiB body keeps the transfer running while the running-state screenshots are taken. At
    // the end it is cancelled and waited out, so the view and downloader are idle before the
    // fixture is torn down.
    server.route("/files/Trovalinth.xcframework.zip", Response::ok(QByteArray(64 * 1024 * 1024, 'x')));
    answers = {folder.filePath("framework.zip")};
    view->show();
    // The window is expected at a fixed 300 by 280 and kept above other windows.
    EXPECT_EQ(view->size(), QSize(300, 280));
    EXPECT_TRUE(view->windowFlags() & Qt::WindowStaysOnTopHint);
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(view.get(), dark ? "download-dark" : "download-light"));
    }
    // While a download runs.
    test::click(view->frameworkButton());
    ASSERT_TRUE(view->downloadStarted());
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            test::saveScreenshot(view.get(), dark ? "download-running-dark" : "download-running-light"));
    }
    Theme::setDark(false);
    downloader.cancel();
    ASSERT_TRUE(waitIdle());
}

} // namespace
} // namespace stagewright
