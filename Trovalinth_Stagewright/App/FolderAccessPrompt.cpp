#include "Trovalinth_Stagewright/App/FolderAccessPrompt.h"

#include "Trovalinth_Stagewright/Views/Foundation/FocusReturn.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// A folder chooser that asks the request's delegate before it accepts a folder.
class FolderChooser : public QFileDialog {
public:
    FolderChooser(std::weak_ptr<OpenPanelDelegate> delegate, QWidget* parent)
        : QFileDialog(parent), delegate_(std::move(delegate)) {}

    void accept() override {
        if (const auto delegate = delegate_.lock()) {
            const QStringList chosen = selectedFiles();
            if (chosen.isEmpty() || !delegate->validate(folderURL(chosen.front()))) return;
        }
        QFileDialog::accept();
    }

    // A folder's location ends with "/".
    static std::string folderURL(const QString& path) {
        std::string url = QDir::cleanPath(path).toStdString();
        if (QFileInfo(path).isDir() && (url.empty() || url.back() != '/')) url += '/';
        return url;
    }

private:
    std::weak_ptr<OpenPanelDelegate> delegate_;
};

// The window the prompt opens over: the active one; with none active (without a window manager no window
// is, until one is clicked) the application's main window, else another window it shows.
QWidget* promptOwner() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() != Qt::Window) continue;
        if (qobject_cast<QMainWindow*>(w)) return w;
        if (!shown) shown = w;
    }
    return shown;
}

} // namespace

FolderAccessDialog::FolderAccessDialog(const OpenPanelSettings& settings, QWidget* parent) : QDialog(parent) {
    if (settings.title) setWindowTitle(QString::fromStdString(*settings.title));
    setModal(true);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setText(QString::fromStdString(settings.message.value_or(std::string())));
    message_->setVisible(settings.message.has_value());
    // The path is taken as the file system's bytes, whatever their encoding.
    const QString request = QFile::decodeName(QByteArray::fromStdString(requestText(settings)));
    request_ = new QLabel(request, this);
    request_->setWordWrap(true);
    request_->setTextFormat(Qt::PlainText);
    request_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    request_->setVisible(!request.isEmpty());

    chooser_ = new FolderChooser(settings.delegate, this);
    chooser_->setWindowFlags(Qt::Widget); // shown inside this dialog, under the message
    chooser_->setOption(QFileDialog::DontUseNativeDialog);
    chooser_->setFileMode(settings.canChooseFiles ? QFileDialog::ExistingFile : QFileDialog::Directory);
    chooser_->setOption(QFileDialog::ShowDirsOnly, !settings.canChooseFiles);
    chooser_->setOption(QFileDialog::ReadOnly, !settings.canCreateDirectories);
    chooser_->setAcceptMode(QFileDialog::AcceptOpen);
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (settings.canChooseFiles) filters |= QDir::Files;
    if (settings.showsHiddenFiles) filters |= QDir::Hidden;
    chooser_->setFilter(filters);
    if (settings.prompt)
        chooser_->setLabelText(QFileDialog::Accept, QString::fromStdString(*settings.prompt));
    if (settings.directoryURL) chooser_->setDirectory(QString::fromStdString(*settings.directoryURL));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(request_);
    layout->addWidget(chooser_, 1);
    connect(chooser_, &QFileDialog::accepted, this, &QDialog::accept);
    connect(chooser_, &QFileDialog::rejected, this, &QDialog::reject);
    resize(720, 480);
}

std::optional<std::string> FolderAccessDialog::chosenURL() const {
    if (result() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = chooser_->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return FolderChooser::folderURL(chosen.front());
}

OpenPanelAnswer FolderAccessPrompt::runModal(const OpenPanelSettings& settings) {
    QWidget* owner = promptOwner();
    // Without a window manager the window system hands the keyboard to no window when the prompt goes:
    // it goes back, before the prompt returns, to the window it opened over (whichever way it closed), so
    // that window's keys act again without a click.
    const KeyboardPlace place(owner);
    FolderAccessDialog dialog(settings, owner);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const auto chosen = accepted ? dialog.chosenURL() : std::nullopt;
    place.restore(&dialog);
    if (!chosen) return {ModalResponse::cancel, {}};
    return {ModalResponse::OK, {*chosen}};
}

} // namespace stagewright
