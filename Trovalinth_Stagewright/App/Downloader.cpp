/*
 * Fetches one HTTPS resource at a time with Qt's network stack. download() streams the body into a
 * file through QSaveFile, and fetch() collects it in memory up to a byte limit. start() checks the
 * address and destination, resets the per-transfer state and connects the reply. onRedirected,
 * onMetaDataChanged and onReadyRead judge and store the answer as it arrives. onFinished settles
 * the outcome, commits or discards the file and emits one DownloadResult. fail() keeps only the
 * first reason and aborts, so every path ends in onFinished.
 */
#include "Trovalinth_Stagewright/App/Downloader.h"

#include "platform/foundation/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace stagewright {

namespace {

// The scheme is compared without regard to case, so "HTTPS" passes, and an address without a host
// fails. The same test applies to the first address and to every redirect target.
bool isHTTPS(const QUrl& url) {
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

// Status 404 with reason "Not Found" gives "404 (Not Found)"; with an empty reason it gives "404".
QString statusText(int status, const QString& reason) {
    return reason.isEmpty() ? QString::number(status) : QStringLiteral("%1 (%2)").arg(status).arg(reason);
}

// A downloaded file is data: readable and writable by its owner, readable by others, never
// executable (QSaveFile would otherwise keep the permissions of the file it replaces).
constexpr QFileDevice::Permissions plainFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                          QFileDevice::ReadGroup | QFileDevice::ReadOther;

} // namespace

// The empty text means the address may be used. User info is removed from the shown address so
// that no credentials appear in the message.
QString Downloader::refusal(const QUrl& url) {
    if (isHTTPS(url)) return {};
    return QStringLiteral("Only secure (HTTPS) addresses are allowed: %1")
        .arg(url.toDisplayString(QUrl::RemoveUserInfo));
}

NetworkDownloader::NetworkDownloader(QObject* parent)
    : Downloader(parent), manager_(new QNetworkAccessManager(this)),
      ssl_(QSslConfiguration::defaultConfiguration()) {
    // Redirects are followed only after onRedirected() has looked at them.
    manager_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    manager_->setStrictTransportSecurityEnabled(true);
}

// The reply is disconnected before the abort, so its finished() never reaches onFinished() while
// this object is being destroyed.
NetworkDownloader::~NetworkDownloader() {
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
    // An unfinished file is discarded with file_ (QSaveFile removes its temporary file).
    if (file_) file_->cancelWriting();
}

// An empty destination is refused here, because start() reads an empty destination as a fetch into
// memory; -1 means no size limit.
QString NetworkDownloader::download(const QUrl& url, const QString& destination) {
    if (destination.isEmpty()) return QStringLiteral("No file was given to save the download in.");
    return start(url, destination, -1);
}

// A negative maxBytes means no limit, because every limit check tests maxBytes_ >= 0.
QString NetworkDownloader::fetch(const QUrl& url, qint64 maxBytes) {
    return start(url, QString(), maxBytes);
}

// Every refusal returns before any member is touched, so a refused call leaves a running transfer
// and its state unchanged.
QString NetworkDownloader::start(const QUrl& url, const QString& destination, qint64 maxBytes) {
    if (QString reason = refusal(url); !reason.isEmpty()) return reason;
    if (isBusy()) return QStringLiteral("Another download is in progress.");

    std::unique_ptr<QSaveFile> file;
    if (!destination.isEmpty()) {
        // A read-only file stays as it is, here as for every file the editor writes (QSaveFile would
        // replace one without any write bit for a privileged user).
        if (const std::error_code refused =
                platform::files::refusalToWrite(QFile::encodeName(destination).toStdString()))
            return QStringLiteral("Cannot write the file %1: %2")
                .arg(destination, QString::fromStdString(platform::files::failureText(refused)));
        // QSaveFile writes to a temporary file and replaces the destination only when commit()
        // succeeds in onFinished.
        file = std::make_unique<QSaveFile>(destination);
        if (!file->open(QIODevice::WriteOnly))
            return QStringLiteral("Cannot write the file %1: %2").arg(destination, file->errorString());
    }

    file_ = std::move(file);
    data_.clear();
    maxBytes_ = maxBytes;
    received_ = 0;
    url_ = url;
    destination_ = destination;
    failure_.clear();

    // At most ten redirects are followed, each one still checked by onRedirected.
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setSslConfiguration(ssl_);
    request.setTransferTimeout(timeout_);
    // Application name "Stagewright" with version "2.1" gives the agent "Stagewright/2.1"; with no
    // version the slash is left out.
    QString agent = QCoreApplication::applicationName();
    if (agent.isEmpty()) agent = QStringLiteral("Stagewright");
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        agent += QLatin1Char('/') + version;
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);

    QNetworkReply* reply = manager_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::redirected, this, &NetworkDownloader::onRedirected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &NetworkDownloader::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &NetworkDownloader::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &Downloader::progress);
    connect(reply, &QNetworkReply::finished, this, &NetworkDownloader::onFinished);
    // reply_ is set before busyChanged(true), and the empty return tells the caller that the
    // transfer has started.
    emit busyChanged(true);
    return {};
}

void NetworkDownloader::cancel() {
    // Nothing happens when idle; otherwise the end still comes through onFinished(), carrying the
    // cancellation reason.
    if (reply_) fail(QStringLiteral("The download was cancelled."));
}

void NetworkDownloader::fail(const QString& reason) {
    // The first reason wins. A refused redirect is followed by the abort's cancellation error, and
    // the redirect message is kept because onFinished fills failure_ only when it is empty.
    if (failure_.isEmpty()) failure_ = reason;
    // Aborting ends the reply with finished(), handled by onFinished(). It is posted: the reply may be
    // inside its own signal emission, which must not be cut short.
    if (reply_ && reply_->isRunning())
        QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
}

void NetworkDownloader::onRedirected(const QUrl& target) {
    // Signals from any reply other than the current one are ignored.
    if (!reply_ || sender() != reply_) return;
    if (isHTTPS(target)) {
        emit reply_->redirectAllowed();
        return;
    }
    fail(QStringLiteral("Refused a redirect to an address that is not secure (HTTPS): %1")
             .arg(target.toDisplayString(QUrl::RemoveUserInfo)));
}

void NetworkDownloader::onMetaDataChanged() {
    if (!reply_ || sender() != reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    const int code = status.toInt();
    // Content-Length over the limit fails before any body arrives: with maxBytes_ 1000 and a
    // length of 5000, the transfer fails here.
    if (code >= 300 && code < 400) return; // a redirect, judged by onRedirected()
    if (code < 200 || code >= 300) {
        const QString reason = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(QStringLiteral("The server answered %1.").arg(statusText(code, reason)));
        return;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (maxBytes_ >= 0 && length.isValid() && length.toLongLong() > maxBytes_)
        fail(QStringLiteral("The answer is too large (%1 bytes).").arg(length.toLongLong()));
}

bool NetworkDownloader::store(const QByteArray& bytes) {
    // received_ counts bytes in both modes, but the size limit applies only to memory. With a
    // limit of 100, chunks of 60 then 50 reach 110, fail, and the second chunk is not appended.
    if (bytes.isEmpty()) return true;
    received_ += bytes.size();
    if (file_) {
        if (file_->write(bytes) != bytes.size()) {
            fail(QStringLiteral("Cannot write the file %1: %2").arg(destination_, file_->errorString()));
            return false;
        }
        return true;
    }
    if (maxBytes_ >= 0 && received_ > maxBytes_) {
        fail(QStringLiteral("The answer is too large (more than %1 bytes).").arg(maxBytes_));
        return false;
    }
    data_.append(bytes);
    return true;
}

void NetworkDownloader::onReadyRead() {
    // After a failure nothing more is stored, and the body of a non-2xx answer, such as an error
    // page, is never kept.
    if (!reply_ || sender() != reply_ || !failure_.isEmpty()) return;
    // Only the body of a successful answer is kept.
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() >= 300) return;
    store(reply_->readAll());
}

void NetworkDownloader::onFinished() {
    QNetworkReply* reply = qobject_cast<QNetworkReply*>(sender());
    // A finished() from a stale or foreign reply is ignored.
    if (!reply || reply != reply_) return;

    DownloadResult result;
    result.url = url_;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.httpStatus = status.isValid() ? status.toInt() : 0;

    // The reply's error counts only when no reason was recorded earlier.
    if (failure_.isEmpty() && reply->error() != QNetworkReply::NoError) {
        failure_ = reply->error() == QNetworkReply::OperationCanceledError
                       ? QStringLiteral("The download was cancelled.")
                       : reply->errorString();
    }
    if (failure_.isEmpty() && (result.httpStatus < 200 || result.httpStatus >= 300)) {
        // Status 0 means no HTTP status arrived at all.
        failure_ = result.httpStatus == 0
                       ? QStringLiteral("The server sent no answer.")
                       : QStringLiteral("The server answered %1.")
                             .arg(statusText(
                                 result.httpStatus,
                                 reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    }
    // Bytes still unread when the reply ends are stored here, and can still fail the size or write
    // checks.
    if (failure_.isEmpty()) store(reply->readAll());
    if (failure_.isEmpty()) {
        // A connection that closed early without the transport noticing still falls short of the
        // length the server announced.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // The check is skipped when the answer has a Content-Encoding, because the bytes handed
        // over then need not match the announced length.
        if (length.isValid() && length.toLongLong() != received_ &&
            !reply->rawHeader("Content-Encoding").size())
            failure_ = QStringLiteral("The connection closed before the whole file arrived (%1 of %2 bytes).")
                           .arg(received_)
                           .arg(length.toLongLong());
    }
    if (file_) {
        if (failure_.isEmpty()) {
            // Permissions are set before commit, so the replaced file gets the plain data
            // permissions. A failed commit turns the transfer into a failure.
            file_->setPermissions(plainFilePermissions);
            if (!file_->commit())
                failure_ =
                    QStringLiteral("Cannot write the file %1: %2").arg(destination_, file_->errorString());
        } else {
            file_->cancelWriting();
        }
        file_.reset();
    }

    result.succeeded = failure_.isEmpty();
    result.errorString = failure_;
    // data and destination are filled only on success.
    if (result.succeeded) {
        result.data = std::move(data_);
        result.destination = destination_;
    }
    // The transfer state is cleared and the reply detached before any signal is sent. deleteLater
    // is used because this runs inside the reply's own finished() emission.
    data_.clear();
    failure_.clear();
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    // No longer busy before anyone hears of the end, so a listener may start the next transfer.
    emit busyChanged(false);
    emit finished(result);
}

// Created on first use with the application object as parent. The QPointer creates a new one if
// the previous instance has been destroyed.
Downloader& applicationDownloader() {
    static QPointer<NetworkDownloader> downloader;
    if (!downloader) downloader = new NetworkDownloader(QCoreApplication::instance());
    return *downloader;
}

} // namespace stagewright
