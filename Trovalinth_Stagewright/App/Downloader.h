#pragma once
// Everything the editor fetches from the network goes through a Downloader: the update feed and the
// archives of the download window.
//
// The rules every transfer keeps:
// - HTTPS only. An address of another scheme is refused before anything is sent, and so is a
//   redirect to one (the transfer then fails without following it).
// - A response status other than 2xx is a failure that names the status; its body is never kept.
// - A file is written through a QSaveFile beside the target and committed only when the whole body
//   arrived: a failure leaves the old file as it was and nothing beside it. The file is written
//   with plain read-write permissions, never executable, and nothing is ever unpacked or run.
// - A target that is read-only (platform::files::refusalToWrite, as for every file the editor writes)
//   is refused before anything is sent: "Cannot write the file ...: The file is read-only.", and so is
//   a symbolic link that leads round in a loop (in its own words), which stays a link.
// - One transfer at a time: a request while one runs is refused at once.
// - Progress and the end of a transfer are signals on the thread that owns the downloader.

#include <QByteArray>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QSaveFile;

namespace stagewright {

// How one transfer ended.
struct DownloadResult {
    bool succeeded = false;
    QUrl url;            // the address asked for
    int httpStatus = 0;  // the final response's status; 0 when none arrived
    QString errorString; // why it failed; empty on success
    QByteArray data;     // the body, for a transfer read into memory
    QString destination; // the file written, for a transfer saved to a file
};

class Downloader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Saves the body at `url` as the file `destination`. Returns the reason when the request is
    // refused at once (nothing is sent then and `finished` does not follow); an empty text when
    // the transfer started, which ends with exactly one `finished`.
    virtual QString download(const QUrl& url, const QString& destination) = 0;
    // Reads the body at `url` into memory; a body larger than maxBytes fails the transfer.
    virtual QString fetch(const QUrl& url, qint64 maxBytes) = 0;
    virtual bool isBusy() const = 0;
    // Stops the running transfer, which then finishes as failed; nothing when none runs.
    virtual void cancel() = 0;

    // The reason an address is refused before anything is sent, or the empty text.
    static QString refusal(const QUrl& url);

signals:
    void busyChanged(bool busy);
    // Bytes received so far and the total expected (-1 while unknown).
    void progress(qint64 received, qint64 total);
    void finished(const stagewright::DownloadResult& result);
};

// The Downloader on Qt Network.
class NetworkDownloader : public Downloader {
    Q_OBJECT
public:
    explicit NetworkDownloader(QObject* parent = nullptr);
    ~NetworkDownloader() override;

    // The TLS set-up of every request (the system's trusted certificates by default).
    void setSslConfiguration(const QSslConfiguration& configuration) { ssl_ = configuration; }
    // How long a transfer may receive nothing before it fails, in milliseconds.
    void setTransferTimeout(int milliseconds) { timeout_ = milliseconds; }

    QString download(const QUrl& url, const QString& destination) override;
    QString fetch(const QUrl& url, qint64 maxBytes) override;
    bool isBusy() const override { return reply_ != nullptr; }
    void cancel() override;

private:
    QString start(const QUrl& url, const QString& destination, qint64 maxBytes);
    void onRedirected(const QUrl& target);
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    // Records why the transfer failed (the first reason wins) and stops it.
    void fail(const QString& reason);
    bool store(const QByteArray& bytes);

    QNetworkAccessManager* manager_ = nullptr;
    QSslConfiguration ssl_;
    int timeout_ = 30000;

    // The running transfer.
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> file_;
    QByteArray data_;
    qint64 maxBytes_ = -1;
    qint64 received_ = 0;
    QUrl url_;
    QString destination_;
    QString failure_;
};

// The downloader the download window uses, created on first use (main thread) and owned by the
// application object.
Downloader& applicationDownloader();

} // namespace stagewright

Q_DECLARE_METATYPE(stagewright::DownloadResult)
