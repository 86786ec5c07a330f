/*
 * Implements the shell's dialogs with Qt's own widgets, and the URL opener with the desktop
 * services. The four choosers run a file dialog in a nested event loop and return a path, or
 * nothing when the user cancels or no path comes back. Each chooser holds a KeyboardBack for as
 * long as its dialog is up. The two questions and the alert build a message box, hand it to
 * openInTurn and return at once. A question's answer reaches its callback only when the box
 * finishes.
 */
#include "Trovalinth_Stagewright/App/ShellServices.h"

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/Views/Foundation/FocusReturn.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace stagewright {

namespace {
// Qt's static file dialogs return an empty string on cancel, so empty maps to nothing and any
// other text is converted to a std::string.
std::optional<std::string> pathOf(const QString& chosen) {
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

// A chooser the platform may draw itself: the keyboard goes back where it was once the chooser is done,
// however it was closed.
class KeyboardBack {
public:
    // The keyboard place is taken from `parent` on construction and restored in the destructor, so
    // every way out of a chooser runs the restore, a throw included.
    explicit KeyboardBack(QWidget* parent) : place_(parent) {}
    // Copying is deleted so that the restore runs exactly once.
    KeyboardBack(const KeyboardBack&) = delete;
    KeyboardBack& operator=(const KeyboardBack&) = delete;
    ~KeyboardBack() { place_.restore(); }

private:
    KeyboardPlace place_;
};
} // namespace

std::optional<std::string> QtShellDialogs::chooseFolder(QWidget* parent, const QString& title,
                                                        const std::string& startFolder) {
    // A named const object lives to the end of the function, so the restore comes after the dialog
    // has closed.
    const KeyboardBack keyboard(parent);
    QString folder = QFileDialog::getExistingDirectory(parent, title, QString::fromStdString(startFolder),
                                                       QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    // The trailing slash lets callers append a file name directly, for example "/levels" becomes
    // "/levels/".
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder.toStdString();
}

std::optional<std::string> QtShellDialogs::chooseLevelFile(QWidget* parent, const std::string& startFolder) {
    const KeyboardBack keyboard(parent);
    return pathOf(QFileDialog::getOpenFileName(parent, QObject::tr("Open Level"),
                                               QString::fromStdString(startFolder),
                                               QObject::tr("Property lists (*.plist)")));
}

std::optional<std::string> QtShellDialogs::chooseExportFile(QWidget* parent, const std::string& startFolder,
                                                            const std::string& defaultName,
                                                            const QString& filter) {
    const KeyboardBack keyboard(parent);
    QString start = QString::fromStdString(startFolder);
    // The proposed name is joined to the folder, for example "/levels" and "x_copy" give
    // "/levels/x_copy". With no name the dialog opens on the folder alone.
    if (!defaultName.empty())
        start = QFileInfo(start + QLatin1Char('/') + QString::fromStdString(defaultName)).filePath();
    // A dialog object is used here rather than a static call, so that the accept mode and the
    // default suffix can be set on it.
    QFileDialog dialog(parent, QObject::tr("Save Level"), start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets ".plist", so "x_copy" comes back as "x_copy.plist".
    dialog.setDefaultSuffix(QStringLiteral("plist"));
    // Rejection and an empty selection both count as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return pathOf(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtShellDialogs::chooseMoveDestination(QWidget* parent, const std::string& file) {
    const KeyboardBack keyboard(parent);
    QFileDialog dialog(parent, QObject::tr("Move To"), QString::fromStdString(file));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Move"));
    // A move never replaces a file: one chosen that is there is told by the move, not offered to replace.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The current name is preselected, so accepting without a change returns the file's own path.
    dialog.selectFile(QString::fromStdString(file));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return pathOf(dialog.selectedFiles().constFirst());
}

void QtShellDialogs::askDiscardChanges(QWidget* parent, std::function<void(bool discard)> answer) {
    QPushButton* discard = nullptr;
    QMessageBox* box = makeDiscardChangesAlert(parent, &discard);
    // The box is the context, so the connection goes away with it. Only a click on the Discard
    // button gives true; Escape, closing the box or any other button gives false.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, discard, answer] { answer(box->clickedButton() == discard); });
    // This returns before the user answers; the callback runs once the box finishes.
    openInTurn(box);
}

void QtShellDialogs::askOverwriteChangedFile(QWidget* parent, const QString& file,
                                             std::function<void(bool overwrite)> answer) {
    QPushButton* overwrite = nullptr;
    QMessageBox* box = makeDestructiveQuestion(
        parent, QStringLiteral("The level file was changed by another program."),
        QStringLiteral("\"%1\" changed on disk since this level was opened or last saved. Overwrite it with "
                       "the editor's version, or keep the editor's version unsaved?")
            .arg(file),
        QStringLiteral("Overwrite"), QStringLiteral("Keep Unsaved"), &overwrite);
    setAlertMinimumWidth(box);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, overwrite, answer] { answer(box->clickedButton() == overwrite); });
    openInTurn(box);
}

void QtShellDialogs::showAlert(QWidget* parent, const QString& title, const QString& message) {
    // The box has `parent` as its parent and deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The OK button takes the reject role and is also the escape button, so Esc and closing the
    // box both end it as OK does.
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    box->setEscapeButton(ok);
    setAlertMinimumWidth(box);
    openInTurn(box);
}

bool DesktopUrlOpener::openUrl(const QUrl& url) {
    // Returns whether the desktop accepted the URL.
    return QDesktopServices::openUrl(url);
}

} // namespace stagewright
