#pragma once
// What the application shell asks of the desktop, behind interfaces so that tests script them: the
// file dialogs (they choose paths only; the model writes the files), the alerts and the questions, and
// the opener of files, folders and web pages.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace stagewright {

class ShellDialogs {
public:
    virtual ~ShellDialogs() = default;
    // A folder chooser (folders only) opening in `startFolder`; the chosen folder ends with "/".
    virtual std::optional<std::string> chooseFolder(QWidget* parent, const QString& title,
                                                    const std::string& startFolder) = 0;
    // The level chooser: one property-list file.
    virtual std::optional<std::string> chooseLevelFile(QWidget* parent, const std::string& startFolder) = 0;
    // The exporter: where a level is to be saved, `defaultName` proposed; `filter` names the file type.
    virtual std::optional<std::string> chooseExportFile(QWidget* parent, const std::string& startFolder,
                                                        const std::string& defaultName,
                                                        const QString& filter) = 0;
    // The mover: the new path of `file`.
    virtual std::optional<std::string> chooseMoveDestination(QWidget* parent, const std::string& file) = 0;
    // The unsaved-changes question; `answer` gets true for "Discard", false for "Cancel".
    virtual void askDiscardChanges(QWidget* parent, std::function<void(bool discard)> answer) = 0;
    // An alert with one "OK" button (the cancel role).
    virtual void showAlert(QWidget* parent, const QString& title, const QString& message) = 0;
    // Asked before a save overwrites a level file that changed on disk since the tab read it; `answer`
    // gets true for "Overwrite", false for "Keep Unsaved".
    virtual void askOverwriteChangedFile(QWidget* parent, const QString& file,
                                         std::function<void(bool overwrite)> answer) = 0;
};

// Opens files, folders and web pages through the desktop (never a shell).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;
};

// Qt's own dialogs (nested event loops: the one place the application runs them).
class QtShellDialogs : public ShellDialogs {
public:
    std::optional<std::string> chooseFolder(QWidget* parent, const QString& title,
                                            const std::string& startFolder) override;
    std::optional<std::string> chooseLevelFile(QWidget* parent, const std::string& startFolder) override;
    std::optional<std::string> chooseExportFile(QWidget* parent, const std::string& startFolder,
                                                const std::string& defaultName,
                                                const QString& filter) override;
    std::optional<std::string> chooseMoveDestination(QWidget* parent, const std::string& file) override;
    void askDiscardChanges(QWidget* parent, std::function<void(bool discard)> answer) override;
    void showAlert(QWidget* parent, const QString& title, const QString& message) override;
    void askOverwriteChangedFile(QWidget* parent, const QString& file,
                                 std::function<void(bool overwrite)> answer) override;
};

class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace stagewright
