#pragma once
// The download window: the engine library's framework archive and a sample workspace, each saved
// where the user chooses. The window floats above the others; a progress bar shows the running
// download and an "Error" alert reports a failed one.
//
// Downloads go through the application's Downloader: HTTPS only, one at a time (both buttons wait
// while one runs), saved atomically, an existing file replaced only by a complete download. "Close"
// hides the window and leaves a running download running.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace stagewright {

class Downloader;
class UnifiedButton;
struct DownloadResult;

class FileDownloadView : public QWidget {
    Q_OBJECT
public:
    // Asks where to save: given the proposed file name, answers later with the chosen path, or with
    // nothing when the user cancels.
    using SaveLocationChooser = std::function<void(QWidget* parent, const QString& suggestedName,
                                                   std::function<void(std::optional<QString>)>)>;

    explicit FileDownloadView(Downloader& downloader, QWidget* parent = nullptr);
    // On the application's downloader.
    explicit FileDownloadView(QWidget* parent = nullptr);
    ~FileDownloadView() override;

    // The save dialog (a window-modal file dialog by default; tests script it).
    SaveLocationChooser chooseSaveLocation;
    static SaveLocationChooser fileDialogChooser();

    // Asks for a place (proposing the address's last path component), then downloads there.
    void downloadFile(const QUrl& url);

    bool downloadStarted() const { return downloadStarted_; }
    float downloadProgress() const { return downloadProgress_; }
    std::optional<QString> downloadError() const { return downloadError_; }

    QAbstractButton* frameworkButton() const;
    QAbstractButton* sampleWorkspaceButton() const;
    QPushButton* closeButton() const { return close_; }
    QProgressBar* progressBar() const { return progress_; }
    QMessageBox* errorAlert() const { return alert_; }

signals:
    void downloadStartedChanged(bool started);

private:
    void start(const QUrl& url, const QString& destination);
    void finished(const DownloadResult& result);
    void fail(const QString& reason);
    void setDownloadStarted(bool started);
    void setDownloadProgress(float progress);
    void busyChanged(bool busy);

    QPointer<Downloader> downloader_;
    bool downloadStarted_ = false;
    float downloadProgress_ = 0;
    std::optional<QString> downloadError_;
    // The destination of the download this window started, while it runs.
    std::optional<QString> running_;

    UnifiedButton* framework_ = nullptr;
    UnifiedButton* sample_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPointer<QMessageBox> alert_;
};

} // namespace stagewright
