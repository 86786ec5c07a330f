#pragma once
// The access prompt of the application: a modal folder dialog with the request's title, message and
// button text, naming the item asked for (requestText) and opening in its folder. Only folders can be
// chosen.

#include "Trovalinth_Stagewright/Model/PermissionManager.h"

#include <QDialog>

#include <optional>
#include <string>

class QFileDialog;
class QLabel;

namespace stagewright {

// The dialog itself, built for one request. Accepting it with a folder that the request's delegate
// refuses keeps it open.
class FolderAccessDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderAccessDialog(const OpenPanelSettings& settings, QWidget* parent = nullptr);

    QFileDialog* chooser() const { return chooser_; }
    QLabel* messageLabel() const { return message_; }
    // The line that names the file or folder asked for.
    QLabel* requestLabel() const { return request_; }
    // The folder chosen (ending with "/"), once the dialog was accepted.
    std::optional<std::string> chosenURL() const;

private:
    QFileDialog* chooser_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* request_ = nullptr;
};

// Runs a FolderAccessDialog modally over the active window. Install it with
// OpenPanelManager::setApplicationPrompt() when the application starts.
class FolderAccessPrompt : public AccessPrompt {
public:
    OpenPanelAnswer runModal(const OpenPanelSettings& settings) override;
};

} // namespace stagewright
