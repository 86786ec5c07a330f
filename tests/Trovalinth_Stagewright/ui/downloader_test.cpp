// The network downloader against a local HTTPS server (and a plain HTTP one for the refusals).

#include "Trovalinth_Stagewright/App/Downloader.h"
#include "local_web_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::LocalWebServer;
using Response = LocalWebServer::Response;

// Fills a buffer with a byte pattern that depends on position. For index 7: 7*131 + 7/7 = 918, and
// 918 & 0xff = 150. A shifted or reordered copy therefore does not compare equal.
QByteArray archiveBytes(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT inside a void helper returns only from the helper. The calling test records the
// failure but keeps running.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(plain.isListening());
        ASSERT_TRUE(folder.isValid());
        // Only this client is given the trusting configuration. The untrusting test below shows
        // that without it the local server's certificate is rejected.
        downloader.setSslConfiguration(test::trustingTestCertificate());
        downloader.setTransferTimeout(10000);
    }

    // Runs one transfer to its end and returns how it ended.
    DownloadResult run(const QUrl& url, const QString& destination) {
        // The spy is created before download() is called, so a finished signal emitted early is
        // still caught.
        QSignalSpy finished(&downloader, &Downloader::finished);
        const QString refused = downloader.download(url, destination);
        EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
        // A non-empty string from download() is a refusal: it is reported as a failure, and an
        // empty DownloadResult is returned without waiting.
        if (!refused.isEmpty()) return {};
        EXPECT_TRUE(test::waitUntil([&] { return finished.size() > 0; }));
        EXPECT_EQ(finished.size(), 1);
        // The result is the first argument of the first finished emission, taken out of its
        // QVariant.
        return finished.isEmpty() ? DownloadResult{} : finished.first().first().value<DownloadResult>();
    }

    QStringList folderEntries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    LocalWebServer server;
    // A second server speaking plain HTTP is the target for the refusal and redirect cases. Its
    // request list shows whether the downloader ever contacted it.
    LocalWebServer plain{LocalWebServer::Kind::http};
    QTemporaryDir folder;
    NetworkDownloader downloader;
};

TEST_F(DownloaderTest, SavesTheArchiveReportingProgressAndReplacesTheOldFileWithAPlainOne) {
    const QByteArray archive = archiveBytes(3 * 1024 * 1024);
    server.route("/files/Trovalinth.SampleWorkspace.zip", Response::ok(archive));
    const QString target = folder.filePath("Sample.zip");
    writeFile(target, "the old file");
    // The file being replaced was executable: the download must not inherit that.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QSignalSpy progress(&downloader, &Downloader::progress);
    QSignalSpy busy(&downloader, &Downloader::busyChanged);
    const DownloadResult result = run(server.url("/files/Trovalinth.SampleWorkspace.zip"), target);

    EXPECT_TRUE(result.succeeded) << result.errorString.toStdString();
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.destination, target);
    EXPECT_EQ(readFile(target), archive);
    // Only Sample.zip remains, so no temporary or backup file is left beside it.
    EXPECT_EQ(folderEntries(), QStringList{"Sample.zip"});
    const QFileDevice::Permissions permissions = QFileInfo(target).permissions();
    EXPECT_FALSE(permissions & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    EXPECT_TRUE(permissions & QFileDevice::ReadOwner);

    ASSERT_FALSE(progress.isEmpty());
    // The last progress report gives both the received count and the total as the full archive
    // size.
    EXPECT_EQ(progress.last().at(0).toLongLong(), archive.size());
    EXPECT_EQ(progress.last().at(1).toLongLong(), archive.size());
    // busyChanged fires exactly twice, true when the transfer starts and false when it ends.
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());
    EXPECT_FALSE(downloader.isBusy());
}

TEST_F(DownloaderTest, AFailedTransferLeavesTheOldFileAndNothingElse) {
    const QByteArray archive = archiveBytes(256 * 1024);
    server.route("/files/missing.zip", Response::error(404, "Not Found", "no such archive"));
    // The server drops the connection partway through the body. Its case expects an empty message
    // part, which any non-empty reason contains.
    server.route("/files/dropped.zip", Response::dropped(archive, 100 * 1024));
    server.route("/files/forbidden.zip", Response::error(403, "Forbidden", "go away"));
    // The redirect points at the plain HTTP server. The downloader must refuse to follow it and
    // give a reason that mentions HTTPS.
    server.route("/files/moved.zip", Response::redirect(302, plain.url("/files/moved.zip")));
    struct Case {
        const char* path;
        const char* message; // a part of the reason given
    };
    const Case cases[] = {
        {"/files/missing.zip", "404"},
        {"/files/forbidden.zip", "403"},
        {"/files/dropped.zip", ""},
        {"/files/moved.zip", "HTTPS"},
    };
    const QString target = folder.filePath("Trovalinth.xcframework.zip");
    writeFile(target, "the old file");
    // Every case targets the same path. After each failure the old content and the lone folder
    // entry must still be there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DownloadResult result = run(server.url(c.path), target);
        EXPECT_FALSE(result.succeeded);
        EXPECT_FALSE(result.errorString.isEmpty());
        EXPECT_TRUE(result.errorString.contains(c.message)) << result.errorString.toStdString();
        EXPECT_EQ(readFile(target), "the old file");
        EXPECT_EQ(folderEntries(), QStringList{"Trovalinth.xcframework.zip"});
        EXPECT_FALSE(downloader.isBusy());
    }
    // The redirect to plain HTTP was never followed.
    EXPECT_TRUE(plain.requests().isEmpty());
}

TEST_F(DownloaderTest, FollowsARedirectToAnotherSecureAddress) {
    // A redirect to an HTTPS address is followed, so the server sees both paths in order.
    server.route("/old.zip", Response::redirect(301, server.url("/new.zip")));
    server.route("/new.zip", Response::ok("archive"));
    const QString target = folder.filePath("a.zip");
    const DownloadResult result = run(server.url("/old.zip"), target);
    EXPECT_TRUE(result.succeeded) << result.errorString.toStdString();
    EXPECT_EQ(readFile(target), "archive");
    EXPECT_EQ(server.requests(), (QStringList{"/old.zip", "/new.zip"}));
}

TEST_F(DownloaderTest, RefusesAnythingButHTTPSBeforeSendingAndASecondTransferWhileBusy) {
    plain.route("/files/a.zip", Response::ok("archive"));
    QSignalSpy finished(&downloader, &Downloader::finished);
    const QString target = folder.filePath("a.zip");
    // Plain HTTP, other schemes, a URL with no host and an empty URL are each refused by both
    // download() and fetch(). Both return a reason, and neither becomes busy.
    for (const QUrl& url : {plain.url("/files/a.zip"), QUrl("ftp://localhost/files/a.zip"),
                            QUrl("file:///etc/hostname"), QUrl("https:///no-host"), QUrl()}) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_FALSE(downloader.download(url, target).isEmpty());
        EXPECT_FALSE(downloader.fetch(url, 1024).isEmpty());
        EXPECT_FALSE(downloader.isBusy());
    }
    // The short wait gives any stray request or queued finished signal time to arrive before the
    // checks that none did.
    QTest::qWait(50);
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());

    server.route("/files/a.zip", Response::ok(archiveBytes(64 * 1024)));
    server.route("/files/b.zip", Response::ok("second"));
    ASSERT_TRUE(downloader.download(server.url("/files/a.zip"), target).isEmpty());
    EXPECT_TRUE(downloader.isBusy());
    // While the first transfer runs, a second download is refused with this exact message, and a
    // fetch is refused too.
    EXPECT_EQ(downloader.download(server.url("/files/b.zip"), folder.filePath("b.zip")),
              "Another download is in progress.");
    EXPECT_FALSE(downloader.fetch(server.url("/files/b.zip"), 1024).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.first().first().value<DownloadResult>().succeeded);
    EXPECT_EQ(folderEntries(), QStringList{"a.zip"});
    // Only a.zip was requested, so the refused second transfer never reached the server.
    EXPECT_EQ(server.requests(), QStringList{"/files/a.zip"});
}

// fetch() keeps the body in memory, up to the given byte limit, and leaves the destination empty.
// A 64 KiB body against a 1024-byte limit fails as "too large", with no data kept.
TEST_F(DownloaderTest, FetchReadsIntoMemoryWithinItsLimit) {
    server.route("/feed", Response::ok("{\"version\": \"2.0\"}"));
    server.route("/big", Response::ok(archiveBytes(64 * 1024)));
    QSignalSpy finished(&downloader, &Downloader::finished);

    ASSERT_TRUE(downloader.fetch(server.url("/feed"), 1024).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    // takeFirst empties the spy, so the next wait can again look for a size of 1.
    DownloadResult result = finished.takeFirst().first().value<DownloadResult>();
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(result.data, "{\"version\": \"2.0\"}");
    EXPECT_TRUE(result.destination.isEmpty());

    ASSERT_TRUE(downloader.fetch(server.url("/big"), 1024).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    result = finished.takeFirst().first().value<DownloadResult>();
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.data.isEmpty());
    EXPECT_TRUE(result.errorString.contains("too large")) << result.errorString.toStdString();
}

TEST_F(DownloaderTest, OnlyTheTestClientTrustsTheTestCertificate) {
    server.route("/files/a.zip", Response::ok("archive"));
    // This downloader never receives the trusting configuration. Its transfer to the local server
    // must finish as failed and write nothing.
    NetworkDownloader untrusting;
    QSignalSpy finished(&untrusting, &Downloader::finished);
    const QString target = folder.filePath("a.zip");
    ASSERT_TRUE(untrusting.download(server.url("/files/a.zip"), target).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    EXPECT_FALSE(finished.first().first().value<DownloadResult>().succeeded);
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(DownloaderTest, CancellingEndsTheTransferAsFailedAndDestroyingARunningOneLeavesNothing) {
    server.route("/files/a.zip", Response::ok(archiveBytes(1024 * 1024)));
    const QString target = folder.filePath("a.zip");
    QSignalSpy finished(&downloader, &Downloader::finished);
    ASSERT_TRUE(downloader.download(server.url("/files/a.zip"), target).isEmpty());
    // Cancelling right after the start still emits finished once, with a failed result and the
    // cancel message, and leaves no file behind.
    downloader.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return finished.size() == 1; }));
    const DownloadResult result = finished.first().first().value<DownloadResult>();
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.errorString, "The download was cancelled.");
    EXPECT_TRUE(folderEntries().isEmpty());

    {
        NetworkDownloader doomed;
        doomed.setSslConfiguration(test::trustingTestCertificate());
        ASSERT_TRUE(doomed.download(server.url("/files/a.zip"), target).isEmpty());
        // The running downloader is destroyed when this scope ends. The wait beforehand lets the
        // transfer get under way first.
        QTest::qWait(20);
    }
    // The second wait gives any deferred cleanup time to run before the folder is checked for
    // leftovers.
    QTest::qWait(20);
    EXPECT_TRUE(folderEntries().isEmpty());
}

} // namespace
} // namespace stagewright
