// The file command bar: its rows and what they do with level files and workspaces.
#include "Trovalinth_Stagewright/Views/MainWindow/FileCommandBar.h"

#include "Trovalinth_Stagewright/App/LevelCommands.h"
#include "Trovalinth_Stagewright/App/ShellServices.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/App/TextDocument.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "platform/foundation/output.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace stagewright {

namespace {

// A location as a plain path: "file://" URL texts are decoded, paths are taken as they are.
QString plainPath(const std::string& location) {
    const QString text = QString::fromStdString(location);
    if (text.startsWith(QLatin1String("file:"))) return QUrl(text).toLocalFile();
    return text;
}

} // namespace

std::shared_ptr<ShellDialogs>& popoutBarCommands::dialogs() {
    // One object serves every bar; because a reference to the pointer is returned, assigning
    // through it replaces the dialogs for all later calls.
    static std::shared_ptr<ShellDialogs> shared = std::make_shared<QtShellDialogs>();
    return shared;
}

popoutBarCommands::popoutBarCommands(SceneSettings& settings, QWidget* host, QWidget* parent)
    : PopoutBar(settings, host, parent) {
    setObjectName(QStringLiteral("fileCommandBar"));
    // Rows are added top to bottom in this order, and finishLayout must come after the last one.
    addRow(QStringLiteral("document.badge.ellipsis"), QStringLiteral("Save Level"), [this] { saveLevel(); });
    addRow(QStringLiteral("document.badge.ellipsis"), QStringLiteral("Duplicate Level..."),
           [this] { duplicateLevel(); });
    addRow(QStringLiteral("questionmark.folder"), QStringLiteral("Open Level"), [this] { chooseLevel(); });
    addRow(QStringLiteral("square.grid.3x1.folder.badge.plus"), QStringLiteral("New Level"),
           [this] { newLevel(); });
    addRow(QStringLiteral("questionmark.folder"), QStringLiteral("Open Workspace"),
           [this] { chooseWorkspace(ImporterType::openWorkspace); });
    addRow(QStringLiteral("square.grid.3x1.folder.badge.plus"), QStringLiteral("New Workspace"),
           [this] { chooseWorkspace(ImporterType::newWorkspace); });
    finishLayout();
    // cornerPadding reads isInspectorPresented, so each change of it makes the window place the
    // bar again.
    connect(&settings_, &SceneSettings::isInspectorPresentedChanged, this, &PopoutBar::placementChanged);
}

QMargins popoutBarCommands::cornerPadding() const {
    const int m = CrossPlatformRoundButton::shadowMargin;
    // The trailing inset is 470 - 10 = 460 with the inspector shown, else 30 - 10 = 20; the bottom
    // one is 40 - 10 = 30; leading and top are 0.
    return {0, 0, (settings_.isInspectorPresented() ? 470 : 30) - m, 40 - m};
}

void popoutBarCommands::toggleMenu(bool animated) {
    toggleColumn(animated);
}

QString popoutBarCommands::saveErrorsMessage(const std::vector<std::string>& errors) {
    return stagewright::saveErrorsMessage(errors);
}

std::string popoutBarCommands::dialogFolder() {
    return StagewrightApp::defaultDialogFolder();
}

void popoutBarCommands::save(const std::optional<std::string>& to) {
    // A failed save's messages are kept for the alert, which the shared save shows.
    saveLevelFile(settings_, *dialogs(), window(), to, [this](const SaveResult& result) {
        // Errors are kept only when the save neither succeeded nor stopped because the file
        // changed on disk.
        if (!result.saved && !result.changedOnDisk) saveErrorList_ = result.errors;
    });
}

void popoutBarCommands::saveLevel() {
    // The column closes first, without animation, before any dialog opens.
    toggleMenu();
    const projectTabPtr tab = settings_.selectedProjectTab();
    // With no selected tab, or a tab that has no file yet, saving becomes a save-as proposing
    // "NewLevel".
    if (!tab || !tab->filePath()) {
        filename_ = "NewLevel";
        openExporter();
        return;
    }
    save(std::nullopt);
}

void popoutBarCommands::duplicateLevel() {
    toggleMenu();
    const projectTabPtr tab = settings_.selectedProjectTab();
    // The file's own name, readable (the escapes of a URL text decoded).
    filename_ = tab && tab->filePath() ? QFileInfo(plainPath(*tab->filePath())).fileName().toStdString()
                                       : std::string("NewLevel");
    // Duplicating always asks for a new place, even for a tab that has a file.
    openExporter();
}

void popoutBarCommands::openExporter() {
    // The exporter only picks the place; the level is then written there atomically by the save.
    const auto path =
        dialogs()->chooseExportFile(window(), dialogFolder(), filename_, TextDocument::fileFilter());
    // A cancelled dialog gives nullopt and nothing happens; a chosen path goes on as a result with
    // an empty error.
    if (path) exportCompleted({*path, {}});
}

void popoutBarCommands::chooseLevel() {
    // The type and content types are set before openImporter, which reads both to pick the dialog
    // and its title.
    importerTypeDisplayed_ = ImporterType::openLevel;
    allowedContentTypes_ = {ContentType::propertyList};
    toggleMenu();
    openImporter();
}

void popoutBarCommands::chooseWorkspace(ImporterType kind) {
    importerTypeDisplayed_ = kind;
    allowedContentTypes_ = {ContentType::directory, ContentType::folder};
    toggleMenu();
    openImporter();
}

void popoutBarCommands::openImporter() {
    std::optional<std::string> chosen;
    // Without propertyList among the allowed types, the choice is a workspace folder rather than a
    // level file.
    const bool folders = std::find(allowedContentTypes_.begin(), allowedContentTypes_.end(),
                                   ContentType::propertyList) == allowedContentTypes_.end();
    if (folders) {
        const QString title = importerTypeDisplayed_ == ImporterType::newWorkspace
                                  ? QStringLiteral("New Workspace")
                                  : QStringLiteral("Open Workspace");
        chosen = dialogs()->chooseFolder(window(), title, dialogFolder());
    } else {
        chosen = dialogs()->chooseLevelFile(window(), dialogFolder());
    }
    if (chosen) importCompleted({*chosen, {}});
}

void popoutBarCommands::newLevel() {
    settings_.newLevel();
    toggleMenu();
}

void popoutBarCommands::exportCompleted(const DialogResult& result) {
    if (!result.url) {
        platform::printLine(result.error);
        return;
    }
    save(*result.url);
}

void popoutBarCommands::importCompleted(const DialogResult& result) {
    if (!result.url) {
        platform::printLine(result.error);
        return;
    }
    const std::string& url = *result.url;
    // A result arriving with no importer type recorded is dropped.
    if (!importerTypeDisplayed_) return;
    switch (*importerTypeDisplayed_) {
    case ImporterType::newWorkspace: {
        // The plain path is the bookmark's key; an empty one skips the bookmark.
        const std::string key = plainPath(url).toStdString();
        if (!key.empty()) {
            try {
                bookmarksManager().saveBookmark(url, key);
            } catch (const std::exception&) {
                // Without a remembered location the folder is reached directly, as long as it may be.
            }
        }
        // What the creation reports on the way is the reason shown when it fails.
        std::vector<std::string> reasons;
        // The print sink is swapped only around createWorkspace to collect its lines. It is
        // restored before the lines are printed again, so they reach the previous output and are
        // not appended to reasons while it is being read.
        const platform::PrintSink previous =
            platform::setPrintSink([&reasons](std::string_view line) { reasons.emplace_back(line); });
        const bool created = createWorkspace(url);
        platform::setPrintSink(previous);
        for (const std::string& line : reasons)
            platform::printLine(line);
        // On failure the alert lists every collected line after the headline, and no workspace is
        // opened.
        if (!created) {
            QString message = QStringLiteral("A workspace could not be created in %1.").arg(plainPath(url));
            for (const std::string& line : reasons)
                message += QLatin1Char('\n') + QString::fromStdString(line);
            dialogs()->showAlert(window(), QStringLiteral("Workspace Not Created"), message);
            return;
        }
        settings_.openWorkspace(url);
        break;
    }
    // An existing workspace is opened directly, with no bookmark and no creation step.
    case ImporterType::openWorkspace:
        settings_.openWorkspace(url);
        break;
    case ImporterType::openLevel:
        // Level files go through the shared opening step with the same dialogs and window as
        // saving.
        openLevelFile(settings_, *dialogs(), window(), url);
        break;
    }
}

} // namespace stagewright
