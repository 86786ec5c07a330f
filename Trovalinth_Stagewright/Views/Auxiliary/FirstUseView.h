#pragma once
// The welcome sheet for a new user: the application icon, a welcome, four hints (each cut to two
// lines) and two buttons. "New Workspace" asks for a folder (starting in the open workspace, else in
// Documents), remembers it, creates a workspace there, opens it and closes the sheet; a folder where
// no workspace can be made is reported and not opened, and the sheet stays. "Start Working" only
// closes the sheet. When the sheet is shown is the main window's business.

#include <QDialog>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>
#include <variant>

class QMessageBox;
class QPushButton;

namespace stagewright {

class SceneSettings;

// A text cut to at most `lines` lines, the last one ending in an ellipsis when more would follow.
class LimitedLinesLabel : public QLabel {
    Q_OBJECT
public:
    LimitedLinesLabel(const QString& text, int lines, QWidget* parent = nullptr);
    // The lines as drawn at the label's width.
    QStringList displayedLines() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList layoutLines(int width) const;
    int lines_;
};

class firstUseView : public QDialog {
    Q_OBJECT
public:
    struct ChosenFolder {
        QString path;
    };
    struct ChooserError {
        QString description;
    };
    using FolderResult = std::variant<ChosenFolder, ChooserError>;
    // Shows the folder chooser starting in `directory`; answers later, and not at all when cancelled.
    using FolderChooser = std::function<void(QWidget* parent, const QString& directory,
                                             std::function<void(FolderResult)> done)>;

    explicit firstUseView(SceneSettings& sceneSettings, QWidget* parent = nullptr);

    FolderChooser chooseFolder;
    static FolderChooser fileDialogChooser();
    // Where the chooser starts: the open workspace, else the user's Documents folder.
    static QString startDirectory();

    void newWorkspace();
    void newWorkspaceChosen(const FolderResult& result);

    QPushButton* newWorkspaceButton() const { return newWorkspace_; }
    QPushButton* startWorkingButton() const { return startWorking_; }
    QList<LimitedLinesLabel*> hints() const { return hints_; }
    QMessageBox* errorAlert() const { return alert_; }

private:
    SceneSettings& sceneSettings_;
    QPushButton* newWorkspace_ = nullptr;
    QPushButton* startWorking_ = nullptr;
    QList<LimitedLinesLabel*> hints_;
    QPointer<QMessageBox> alert_;
};

} // namespace stagewright
