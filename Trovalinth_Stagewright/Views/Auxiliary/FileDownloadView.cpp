/*
 * A floating window offering two downloads, each sent through a Downloader after the user picks
 * where to save it. A button click calls downloadFile with its address; that asks
 * chooseSaveLocation for a path and, once one is given, calls start. start hands the request to
 * the downloader and, if it is accepted, records the destination in running_. The downloader's
 * progress and finished signals then move the bar and end the run, but only while running_ is set.
 * Its busyChanged signal enables or disables both buttons, and any refusal or failure goes through
 * fail, which keeps at most one alert open.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/FileDownloadView.h"

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/App/ApplicationInfo.h"
#include "Trovalinth_Stagewright/App/Downloader.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "platform/foundation/output.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// Builds one of the two accent-filled download buttons with white text; it has no parent until a
// layout takes it.
UnifiedButton* prominentButton(const QString& title) {
    UnifiedButtonStyle style;
    style.fill = ThemeColor::of(ThemeRole::accent);
    style.foreground = ThemeColor::fixed(Qt::white);
    style.cornerRadius = 6;
    style.verticalPadding = 6;
    style.horizontalPadding = 10;
    auto* button = new UnifiedButton(title, style);
    // Wide enough for the longer label in our font.
    button->setFixedSize(240, 30);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Keeps its place in the layout while hidden.
void retainSize(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

FileDownloadView::SaveLocationChooser FileDownloadView::fileDialogChooser() {
    return [](QWidget* parent, const QString& suggestedName,
              std::function<void(std::optional<QString>)> done) {
        // Each call makes a new dialog that deletes itself on closing; the handlers below use the
        // dialog as their context, so they go with it.
        auto* dialog = new QFileDialog(parent, QStringLiteral("Save"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // The user's Downloads folder, else the home folder; never the folder the editor was started in.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // A location that is reported but is not an existing folder also falls back to the home
        // folder.
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
        dialog->setDirectory(folder);
        // Preselects the proposed name inside that folder, so accepting at once saves pack.zip
        // straight into Downloads.
        dialog->selectFile(QDir(folder).filePath(suggestedName));
        // Shared by both handlers so that done is answered once: QDialog::finished also fires
        // after an accepted selection, and the flag keeps it from sending a second, empty answer.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& path) {
            *answered = true;
            // An empty selected path is reported as nothing chosen.
            done(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        });
        QObject::connect(dialog, &QDialog::finished, dialog, [done, answered](int) {
            // Reached without a selection only when the dialog is cancelled or closed, which
            // reports nothing chosen.
            if (!*answered) done(std::nullopt);
            *answered = true;
        });
        // open() shows the dialog window-modal and returns at once; the answer arrives later
        // through done.
        dialog->open();
    };
}

FileDownloadView::FileDownloadView(QWidget* parent) : FileDownloadView(applicationDownloader(), parent) {}

FileDownloadView::FileDownloadView(Downloader& downloader, QWidget* parent)
    : QWidget(parent), chooseSaveLocation(fileDialogChooser()), downloader_(&downloader) {
    setWindowTitle(QStringLiteral("Download"));
    // The window floats above the editor's windows.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(300, 280);

    auto* prompt = new QLabel(QStringLiteral("Select the file to download."));
    prompt->setFont(Theme::font(TextStyle::body));
    framework_ = prominentButton(QStringLiteral("Stagewright Framework Archive"));
    sample_ = prominentButton(QStringLiteral("Sample Workspace"));
    // Each button passes its fixed address, and the save dialog proposes that address's file name.
    connect(framework_, &QAbstractButton::clicked, this, [this] { downloadFile(frameworkArchiveAddress()); });
    connect(sample_, &QAbstractButton::clicked, this, [this] { downloadFile(sampleWorkspaceAddress()); });

    progressTitle_ = new QLabel(QStringLiteral("Downloading..."));
    progressTitle_->setFont(Theme::font(TextStyle::body));
    progress_ = new QProgressBar;
    // A range of 0 to 1000 lets setDownloadProgress turn a fraction into a bar value in
    // tenth-of-a-percent steps.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    // Both progress widgets keep their space while hidden, so showing them when a download starts
    // does not move the buttons above or the Close button below.
    retainSize(progressTitle_);
    retainSize(progress_);
    progressTitle_->hide();
    progress_->hide();

    close_ = new QPushButton(QStringLiteral("Close"));
    close_->setFixedSize(120, 30);
    // Closes the top-level window this view sits in; the downloader is not told, so a running
    // download carries on.
    connect(close_, &QPushButton::clicked, this, [this] { window()->close(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(prompt, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(framework_, 0, Qt::AlignHCenter);
    layout->addWidget(sample_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(progressTitle_);
    layout->addWidget(progress_);
    layout->addStretch(1);
    layout->addWidget(close_, 0, Qt::AlignHCenter);

    connect(downloader_, &Downloader::busyChanged, this, &FileDownloadView::busyChanged);
    connect(downloader_, &Downloader::finished, this, &FileDownloadView::finished);
    // Progress counts only while this window's download runs and the total is known, so a total of
    // 0 or less is skipped. For example, 512 of 2048 bytes gives 0.25, drawn as 250.
    connect(downloader_, &Downloader::progress, this, [this](qint64 received, qint64 total) {
        if (running_ && total > 0) setDownloadProgress(float(double(received) / double(total)));
    });
    // Matches the buttons to a download that is already running when the window is built.
    busyChanged(downloader_->isBusy());
}

FileDownloadView::~FileDownloadView() {
    // alert_ is a guarded pointer that becomes null once an alert has closed and deleted itself,
    // so only an alert that is still open is deleted here.
    delete alert_;
}

QAbstractButton* FileDownloadView::frameworkButton() const {
    return framework_;
}
QAbstractButton* FileDownloadView::sampleWorkspaceButton() const {
    return sample_;
}

void FileDownloadView::busyChanged(bool busy) {
    framework_->setEnabled(!busy);
    sample_->setEnabled(!busy);
}

void FileDownloadView::downloadFile(const QUrl& url) {
    // With no chooser set, a click does nothing.
    if (!chooseSaveLocation) return;
    const QString name = url.fileName();
    // The guard drops the answer if the window is destroyed before the user replies.
    QPointer<FileDownloadView> self(this);
    // An address whose path ends in /files/pack.zip proposes pack.zip.
    chooseSaveLocation(this, name, [self, url](std::optional<QString> destination) {
        if (!self || !destination || destination->isEmpty()) return; // cancelled: nothing happens
        self->start(url, *destination);
    });
}

void FileDownloadView::start(const QUrl& url, const QString& destination) {
    // The bar is shown and reset before the request. download returns an empty string when it
    // accepts the request and a reason when it refuses it.
    setDownloadStarted(true);
    setDownloadProgress(0);
    // A destroyed downloader leaves the guarded pointer null, which is reported as a refusal.
    const QString refused = downloader_ ? downloader_->download(url, destination)
                                        : QStringLiteral("Downloads are not available.");
    // On a refusal the alert shows the reason and the window returns to idle, emitting
    // downloadStartedChanged with true and then false.
    if (!refused.isEmpty()) {
        fail(refused);
        setDownloadStarted(false);
        setDownloadProgress(0);
        return;
    }
    // Only now is the run recorded, which lets the progress and finished signals act on this
    // window.
    running_ = destination;
}

void FileDownloadView::finished(const DownloadResult& result) {
    // A result that arrives while this window has no run recorded is ignored.
    if (!running_) return;
    running_.reset();
    // A success is only logged, with the saved file's location; a failure shows the downloader's
    // error text.
    if (result.succeeded)
        platform::printLine("File moved to permanent location: " +
                            QUrl::fromLocalFile(result.destination).toString().toStdString());
    else
        fail(result.errorString);
    setDownloadStarted(false);
    setDownloadProgress(0);
}

void FileDownloadView::fail(const QString& reason) {
    platform::printLine("Download failed with error: " + reason.toStdString());
    downloadError_ = reason;
    // At most one alert exists at a time, because any earlier one is removed before the new one is
    // made.
    delete alert_;
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Error"),
                                  QMessageBox::Ok, this);
    // Plain text keeps the reason from being read as markup; an empty reason shows Unknown error.
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(reason.isEmpty() ? QStringLiteral("Unknown error") : reason);
    setAlertMinimumWidth(alert);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // downloadError() reports the reason only until the alert is dismissed.
    connect(alert, &QDialog::finished, this, [this] { downloadError_.reset(); });
    alert_ = alert;
    alert->open();
}

void FileDownloadView::setDownloadStarted(bool started) {
    // Repeating the current value changes nothing and emits no signal.
    if (started == downloadStarted_) return;
    downloadStarted_ = started;
    progressTitle_->setVisible(started);
    progress_->setVisible(started);
    emit downloadStartedChanged(started);
}

void FileDownloadView::setDownloadProgress(float progress) {
    downloadProgress_ = progress;
    // Rounds the fraction into the bar's 0 to 1000 range: 0.4567 gives 456.7 + 0.5 = 457.2, shown
    // as 457.
    progress_->setValue(int(progress * 1000.0f + 0.5f));
}

} // namespace stagewright
