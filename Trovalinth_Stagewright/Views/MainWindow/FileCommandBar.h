#pragma once
// The file command bar, a pop-out command bar at the main window's bottom-right corner: it saves,
// duplicates and opens level files and opens or creates workspaces, through the file dialogs and alerts
// of ShellDialogs.

#include "Trovalinth_Stagewright/Views/MainWindow/CommandBarPieces.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stagewright {

class ShellDialogs;

// The file command bar, at the bottom-right corner, clear of the inspector pane when it is shown.
class popoutBarCommands : public PopoutBar {
    Q_OBJECT
public:
    enum class ImporterType { newWorkspace, openWorkspace, openLevel };
    enum class ContentType { propertyList, directory, folder };

    // What a file dialog gave back: the chosen location, or the error's description.
    struct DialogResult {
        std::optional<std::string> url;
        std::string error;
    };

    popoutBarCommands(SceneSettings& settings, QWidget* host, QWidget* parent = nullptr);

    QMargins cornerPadding() const override;
    bool leading() const override { return false; }

    void toggleMenu(bool animated = false);
    void saveLevel();
    void duplicateLevel();
    void chooseLevel();
    void newLevel();
    void chooseWorkspace(ImporterType kind);
    void exportCompleted(const DialogResult& result);
    void importCompleted(const DialogResult& result);
    // "The save failed with the following errors:" and one message per line.
    static QString saveErrorsMessage(const std::vector<std::string>& errors);

    const std::string& filename() const { return filename_; }
    const std::optional<ImporterType>& importerTypeDisplayed() const { return importerTypeDisplayed_; }
    const std::vector<ContentType>& allowedContentTypes() const { return allowedContentTypes_; }
    const std::vector<std::string>& saveErrorList() const { return saveErrorList_; }
    // The folder both dialogs open in: the workspace, else Documents.
    static std::string dialogFolder();

    // The file dialogs and alerts (the desktop's own until the application or a test sets them).
    static std::shared_ptr<ShellDialogs>& dialogs();

private:
    void openExporter();
    void openImporter();
    // Saves the shown tab in place, or to `to`, through the File commands' shared save.
    void save(const std::optional<std::string>& to);

    std::string filename_;
    std::optional<ImporterType> importerTypeDisplayed_;
    std::vector<ContentType> allowedContentTypes_;
    std::vector<std::string> saveErrorList_;
};

} // namespace stagewright
