#pragma once
// The editor application: the shared state it holds for the whole run, the main window "stagewright"
// with its title and first-appearance steps, the menu bar (application menu "Stagewright", File, Edit,
// Help) and the file dialogs behind the File commands, the help and download windows opened by id, and
// the "Save Failed" alert.

#include "Trovalinth_Stagewright/App/LevelCommands.h"
#include "Trovalinth_Stagewright/App/ShellServices.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QMenuBar;

namespace stagewright {

class AccessPrompt;
class SceneSettings;
class UpdaterController;
class CheckForUpdatesView;

// "Level: " and the selected tab's decoded file path, else its name, else "Untitled".
QString mainWindowTitle(const projectTabPtr& selected);
// The exporter's default name for Duplicate...: the tab's file name without its extension, then "_copy".
std::string duplicateFileName(const projectTabPtr& selected);

// The main window: closing it asks about unsaved changes, then quits the application.
class StagewrightWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StagewrightWindow(QWidget* parent = nullptr);
    // Set by the application: asked before the window closes; calls `proceed` when it may.
    std::function<void(std::function<void()> proceed)> confirmClose;

signals:
    void firstAppearance();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool appeared_ = false;
    bool closeConfirmed_ = false;
};

class StagewrightApp : public QObject {
    Q_OBJECT
public:
    // Sets the application's names, version, style and the shared state; builds the main window (not
    // shown). Dialogs and the opener default to the desktop's own.
    explicit StagewrightApp(std::shared_ptr<ShellDialogs> dialogs = nullptr,
                            std::shared_ptr<UrlOpener> opener = nullptr, QObject* parent = nullptr);
    ~StagewrightApp() override;

    // Names, version and build number of the running QApplication.
    static void configureApplication();

    SceneSettings& settings() const { return *settings_; }
    StagewrightWindow* mainWindow() const { return window_; }
    QMenuBar* menuBar() const;
    ShellDialogs& dialogs() const { return *dialogs_; }
    // The update check, started with the application; its menu item sits below About.
    UpdaterController& updaterController() const { return *updaterController_; }
    CheckForUpdatesView& checkForUpdatesMenuItem() const { return *checkForUpdatesMenuItem_; }

    // Shows the main window; its first appearance runs onMainWindowAppear().
    void show();
    // loadAssetLists(), every "Initialization" tab removed, newLevel(), the access prompt allowed.
    void onMainWindowAppear();
    void updateTitle();

    // --- windows opened by id ("helpFAQ", "download"): each call opens a new window with fresh content
    using WindowFactory = std::function<QWidget*()>;
    void registerWindow(const std::string& id, QString title, WindowFactory factory);
    QWidget* openWindow(const std::string& id);
    // --- the About and Settings sheets (window-modal dialogs made afresh each time)
    using SheetFactory = std::function<QDialog*(QWidget* parent)>;
    // The scene command bar presents the same sheets.
    void setAboutSheet(SheetFactory factory);
    void setSettingsSheet(SheetFactory factory);

    // --- actions
    void showAbout();
    void showSettings();
    void openDownloadWindow();
    void openHelpWindow();
    // The object library's tool window (one for the application), shown and raised.
    QWidget* openObjectLibrary();
    void hideFloatingMenu();
    void toggleFloatingMenu();
    void newWorkspace();
    void openWorkspace();
    void newLevel();
    void openLevel();
    void openRecentDocument(const recentDocumentItem& item);
    void clearRecentDocuments();
    void saveLevel();
    void duplicateLevel();
    void moveLevel();
    void showLevelInFinder();
    void closeLevel();
    void deleteSelection(bool copyFirst);
    void copySelection();
    void pasteSelection();
    // Asks about the dirty tabs, then quits.
    void quitApplication();
    // Asks about unsaved changes when a tab is dirty; `proceed` runs when the changes may go.
    void confirmDiscard(const std::vector<projectTabPtr>& tabs, std::function<void()> proceed);

    // The folder the file dialogs open in: the workspace, else Documents.
    static std::string defaultDialogFolder();

    // The actions by their menu titles (tests and the menus share them).
    QAction* action(const QString& title) const;
    QMenu* recentMenu() const { return recentMenu_; }
    void refreshEditStates();
    void rebuildRecentMenu();

private:
    void buildMenus();
    // Names the workspace lists that could not be read, when a read left a message.
    void tellUnreadLists();
    void presentSheet(const SheetFactory& factory, const char* name);
    void watchSelectedTab();

    SceneSettings* settings_ = nullptr;
    std::shared_ptr<ShellDialogs> dialogs_;
    std::shared_ptr<UrlOpener> opener_;
    StagewrightWindow* window_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    std::map<QString, QAction*> actions_;
    struct WindowKind {
        QString title;
        WindowFactory factory;
    };
    std::map<std::string, WindowKind> windowKinds_;
    SheetFactory aboutSheet_;
    SheetFactory settingsSheet_;
    UpdaterController* updaterController_ = nullptr;
    CheckForUpdatesView* checkForUpdatesMenuItem_ = nullptr;
    QPointer<QObject> watchedTab_;
    QPointer<QWidget> objectLibrary_;
    // The access prompt this application installed, if it did.
    std::shared_ptr<AccessPrompt> folderPrompt_;
    bool quitting_ = false;
};

} // namespace stagewright
