#include "Trovalinth_Stagewright/App/StagewrightApp.h"

#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/App/ApplicationInfo.h"
#include "Trovalinth_Stagewright/App/CheckForUpdates.h"
#include "Trovalinth_Stagewright/App/FolderAccessPrompt.h"
#include "Trovalinth_Stagewright/App/HelpTopics.h"
#include "Trovalinth_Stagewright/App/SaveWaitSign.h"
#include "Trovalinth_Stagewright/App/SoftwareUpdater.h"
#include "Trovalinth_Stagewright/App/TextDocument.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/AboutView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/FileDownloadView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/FirstUseView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/HelpFAQ.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsView.h"
#include "Trovalinth_Stagewright/Views/Foundation/FocusReturn.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/ElementMenuPopup.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/selectObjectsView.h"
#include "Trovalinth_Stagewright/Views/Panels/GroundSortSheet.h"
#include "platform/foundation/files.h"
#include "platform/foundation/memory.h"
#include "platform/foundation/output.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>

namespace stagewright {

namespace {

const char* const sourcePage = "https://trovalinth.github.io/stagewright/";
const char* const licensePage = "https://trovalinth.github.io/stagewright/license.html";
const char* const privacyPage = "https://trovalinth.github.io/stagewright/privacy.html";

// A location as a plain path: "file://" URL texts are decoded, paths are taken as they are.
QString decodedPath(const std::string& location) {
    const QString text = QString::fromStdString(location);
    if (text.startsWith(QLatin1String("file:"))) return QUrl(text).toLocalFile();
    return text;
}

// Paths are the bytes they were opened from, whatever their encoding: files are reached through them.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(locationPath(path), ec);
}

bool editsText(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

// Keys follow focus: while a text-editing widget has focus, the keys of the Edit menu's scene actions
// are the widget's own (Qt's line edit claims Ctrl+X, C and V itself, but not Ctrl+Backspace).
class TextFieldKeysFirst : public QObject {
public:
    TextFieldKeysFirst(std::vector<QAction*> actions, QObject* parent)
        : QObject(parent), actions_(std::move(actions)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride || !editsText(qobject_cast<QWidget*>(watched)))
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : actions_)
            if (action->shortcuts().contains(pressed)) {
                event->accept(); // delivered to the field as a key press
                return true;
            }
        return false;
    }

private:
    std::vector<QAction*> actions_;
};

} // namespace

QString mainWindowTitle(const projectTabPtr& selected) {
    QString subject = QStringLiteral("Untitled");
    if (selected) {
        if (selected->filePath())
            subject = decodedPath(*selected->filePath());
        else
            subject = QString::fromStdString(selected->name());
    }
    return QStringLiteral("Level: ") + subject;
}

std::string duplicateFileName(const projectTabPtr& selected) {
    std::string name;
    if (selected && selected->filePath())
        name = QFileInfo(decodedPath(*selected->filePath())).completeBaseName().toStdString();
    return name + "_copy";
}

// --- the main window

StagewrightWindow::StagewrightWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("stagewright"));
    setWindowTitle(QStringLiteral("Stagewright"));
    setMinimumSize(1300, 700);
    resize(1300, 700);
}

void StagewrightWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    // At first the keyboard rests on the window itself. Activated with no focus of its own, the window
    // would hand it to its first control, a text field whose caret would blink at rest and which a stray
    // key would edit; the first Tab goes on from the window to that control.
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
    emit firstAppearance();
}

void StagewrightWindow::closeEvent(QCloseEvent* event) {
    if (closeConfirmed_ || !confirmClose) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    confirmClose([this] {
        closeConfirmed_ = true;
        close();
    });
}

// --- the application

void StagewrightApp::configureApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Trovalinth"));
    QCoreApplication::setApplicationName(QStringLiteral("Stagewright"));
    // The version, build number and notice that About and the update check read.
    ApplicationInfo::install();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Stagewright"));
}

StagewrightApp::StagewrightApp(std::shared_ptr<ShellDialogs> dialogs, std::shared_ptr<UrlOpener> opener,
                               QObject* parent)
    : QObject(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_shared<QtShellDialogs>()),
      opener_(opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>()) {
    platform::prepareHeap();
    Theme::install();
    // Every access request asks in the folder dialog, unless a prompt is already installed (a test's).
    if (!OpenPanelManager::applicationPrompt()) {
        folderPrompt_ = std::make_shared<FolderAccessPrompt>();
        OpenPanelManager::setApplicationPrompt(folderPrompt_);
    }
    installElementMenuPopup();
    installDialogFocusReturn();
    installAlertKeyboard();
    // Before any window: no control made afterwards takes the focus or a step from a passing wheel.
    installWheelPassesUnfocusedControls();
    // The shared state, created on first use: the remembered locations, the last workspace, and the
    // placeholder tab.
    settings_ = &sceneSettings();
    (void)bookmarksManager();
    Theme::setDark(settings_->isDark());
    connect(settings_, &SceneSettings::isDarkChanged, &Theme::instance(),
            [s = settings_] { Theme::setDark(s->isDark()); });

    // The editor's own windows and sheets; tests may put others in their place.
    registerWindow("helpFAQ", QStringLiteral("Stagewright Help"),
                   [] { return new HelpFAQ(loadHelpTopics()); });
    registerWindow("download", QStringLiteral("Download"), [] { return new FileDownloadView(); });
    setAboutSheet([](QWidget* parent) { return new AboutView(ApplicationInfo::current(), parent); });
    setSettingsSheet([](QWidget* parent) { return new appSettingsView(parent); });
    if (!MainMenu_Mac::firstUseFactory())
        MainMenu_Mac::firstUseFactory() = [](SceneSettings& state, QWidget* parent) -> QDialog* {
            return new firstUseView(state, parent);
        };
    if (!BodyContainerView::groundOrderSheetFactory())
        BodyContainerView::groundOrderSheetFactory() = makeGroundReorderView;

    // The file command bar asks through the same dialogs as the File menu.
    popoutBarCommands::dialogs() = dialogs_;
    window_ = new StagewrightWindow();
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setCentralWidget(new MainMenu_Mac(*settings_, window_));
    // A save that waits for another save of its file shows so.
    new SaveWaitSign(window_, this);
    window_->confirmClose = [this](std::function<void()> proceed) {
        confirmDiscard(settings_->projectTabs(), [this, proceed = std::move(proceed)] {
            proceed();
            // Closing the main window ends the editor, with its help and download windows; the workspace
            // database is closed, whole in its file.
            settings_->closeWorkspaceDatabase();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    };
    // However the run ends, the workspace database is left whole in its file.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { settings_->closeWorkspaceDatabase(); });
    connect(window_, &StagewrightWindow::firstAppearance, this, &StagewrightApp::onMainWindowAppear);
    // The update check is running before any window shows; its item is part of the menus.
    updaterController_ = new UpdaterController(true, nullptr, this);
    buildMenus();

    connect(settings_, &SceneSettings::changed, this, &StagewrightApp::updateTitle);
    connect(settings_, &SceneSettings::selectedProjectTabChanged, this, &StagewrightApp::watchSelectedTab);
    connect(settings_, &SceneSettings::objectToCopyChanged, this, &StagewrightApp::refreshEditStates);
    connect(settings_, &SceneSettings::recentDocumentItemsListChanged, this,
            &StagewrightApp::rebuildRecentMenu);
    // A workspace list that could not be read is named with why, once for each read of the workspace
    // (a read before the window shows is told when it appears).
    connect(settings_, &SceneSettings::workspaceListsUnread, this, [this] {
        if (window_->isVisible()) tellUnreadLists();
    });
    // What went wrong with a workspace database is told, one alert per burst.
    connect(&DatabaseProblems::shared(), &DatabaseProblems::report, this,
            [this](const QString& workspace, const QStringList& problems) {
                dialogs_->showAlert(window_, QStringLiteral("Workspace Database"),
                                    DatabaseProblems::message(workspace, problems));
            });
    // Settings that cannot be written would be lost at the end of the run: the user hears of it once.
    UserDefaults::failureHandler() = [this](const QString& file, const QString& reason) {
        dialogs_->showAlert(window_, QStringLiteral("Settings Not Saved"),
                            QStringLiteral("Your settings could not be saved to \"%1\". %2 What you change "
                                           "in them (the appearance, the workspace to reopen, the folders "
                                           "you allowed) lasts only until the editor quits.")
                                .arg(file, reason));
    };
    watchSelectedTab();
    rebuildRecentMenu();
    updateTitle();
}

StagewrightApp::~StagewrightApp() {
    UserDefaults::failureHandler() = nullptr;
    // The folder dialog goes with the windows it is shown over.
    if (folderPrompt_ && OpenPanelManager::applicationPrompt() == folderPrompt_)
        OpenPanelManager::setApplicationPrompt(nullptr);
    alertActions().clear();
    levelPropertiesSheetActions().clear();
    delete window_;
    popoutNavigationBarCommands::aboutSheetFactory() = nullptr;
    popoutNavigationBarCommands::settingsSheetFactory() = nullptr;
}

void StagewrightApp::setAboutSheet(SheetFactory factory) {
    aboutSheet_ = factory;
    popoutNavigationBarCommands::aboutSheetFactory() =
        factory ? popoutNavigationBarCommands::SheetFactory(
                      [factory](SceneSettings&, QWidget* parent) { return factory(parent); })
                : nullptr;
}

void StagewrightApp::setSettingsSheet(SheetFactory factory) {
    settingsSheet_ = factory;
    popoutNavigationBarCommands::settingsSheetFactory() =
        factory ? popoutNavigationBarCommands::SheetFactory(
                      [factory](SceneSettings&, QWidget* parent) { return factory(parent); })
                : nullptr;
}

QMenuBar* StagewrightApp::menuBar() const {
    return window_->menuBar();
}

void StagewrightApp::show() {
    window_->show();
}

void StagewrightApp::onMainWindowAppear() {
    settings_->loadAssetLists();
    std::vector<projectTabPtr> tabs = settings_->projectTabs();
    std::erase_if(tabs, [](const projectTabPtr& tab) { return tab && tab->name() == "Initialization"; });
    settings_->setProjectTabs(std::move(tabs));
    settings_->newLevel();
    suppressPermissionPanel = false;
    // Settings that could not be read at the start are named, with why: the editor runs on its defaults.
    if (const auto failure = UserDefaults::standard().takeReadFailure())
        dialogs_->showAlert(window_, QStringLiteral("Settings Not Read"),
                            QStringLiteral("Your settings could not be read from \"%1\". %2 The editor "
                                           "started with its default settings, and what you change in them "
                                           "(the appearance, the workspace to reopen, the folders you "
                                           "allowed) lasts only until the editor quits.")
                                .arg(UserDefaults::standard().filePath(), *failure));
    // The workspace of the last run that could not be opened again is named, with why.
    if (const auto failure = settings_->takeWorkspaceReopenFailure())
        dialogs_->showAlert(window_, QStringLiteral("Workspace Not Reopened"),
                            QString::fromStdString(*failure));
    tellUnreadLists();
}

void StagewrightApp::tellUnreadLists() {
    if (const auto message = settings_->takeUnreadListsMessage())
        dialogs_->showAlert(window_, QStringLiteral("Workspace Lists Not Read"),
                            QString::fromStdString(*message));
}

void StagewrightApp::updateTitle() {
    window_->setWindowTitle(mainWindowTitle(settings_->selectedProjectTab()));
}

void StagewrightApp::watchSelectedTab() {
    if (watchedTab_) disconnect(watchedTab_, nullptr, this, nullptr);
    const projectTabPtr& tab = settings_->selectedProjectTab();
    watchedTab_ = tab.get();
    if (tab) {
        connect(tab.get(), &projectTab::elementPhaseChanged, this, &StagewrightApp::refreshEditStates);
        connect(tab.get(), &projectTab::filePathChanged, this, &StagewrightApp::refreshEditStates);
        connect(tab.get(), &projectTab::filePathChanged, this, &StagewrightApp::updateTitle);
        connect(tab.get(), &projectTab::nameChanged, this, &StagewrightApp::updateTitle);
    }
    refreshEditStates();
}

void StagewrightApp::refreshEditStates() {
    const projectTabPtr& tab = settings_->selectedProjectTab();
    const bool selected = tab && tab->elementPhase() == selectionPhase::Selected;
    for (const char* title : {"Cut", "Copy", "Delete"})
        action(QString::fromLatin1(title))->setEnabled(selected);
    action(QStringLiteral("Paste"))->setEnabled(settings_->objectToCopy() != nullptr);
    action(QStringLiteral("Move To..."))->setEnabled(tab && tab->filePath());
}

QAction* StagewrightApp::action(const QString& title) const {
    const auto found = actions_.find(title);
    return found == actions_.end() ? nullptr : found->second;
}

void StagewrightApp::buildMenus() {
    QMenuBar* bar = window_->menuBar();
    const auto add = [this](QMenu* menu, const QString& title, const QKeySequence& keys, auto slot,
                            const QString& symbol = {}) {
        QAction* item = menu->addAction(title);
        if (!symbol.isEmpty()) item->setIcon(symbolIcon(symbol));
        if (!keys.isEmpty()) {
            item->setShortcut(keys);
            item->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(item, &QAction::triggered, this, slot);
        actions_[title] = item;
        return item;
    };

    QMenu* app = bar->addMenu(QStringLiteral("Stagewright"));
    add(app, QStringLiteral("About Trovalinth - Stagewright"), {}, &StagewrightApp::showAbout,
        QStringLiteral("info.circle"));
    checkForUpdatesMenuItem_ = new CheckForUpdatesView(updaterController_->updater(), this);
    app->addAction(checkForUpdatesMenuItem_->action());
    actions_[checkForUpdatesMenuItem_->action()->text()] = checkForUpdatesMenuItem_->action();
    app->addSeparator();
    add(app, QStringLiteral("Download Additional Content..."), {}, &StagewrightApp::openDownloadWindow,
        QStringLiteral("chevron.down.circle"));
    add(app, QStringLiteral("Settings..."), {}, &StagewrightApp::showSettings, QStringLiteral("gear"));
    app->addSeparator();
    QAction* quit = add(app, QStringLiteral("Quit Stagewright"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                        &StagewrightApp::quitApplication);
    quit->setMenuRole(QAction::QuitRole);
    // An alert is window-modal, which keeps the menus from taking keys while it is up: Quit goes with it.
    alertActions() = {quit};

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    const auto ctrlShift = [](Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::SHIFT | key); };
    add(file, QStringLiteral("New Workspace..."), ctrlShift(Qt::Key_W), &StagewrightApp::newWorkspace);
    add(file, QStringLiteral("Open Workspace..."), ctrlShift(Qt::Key_K), &StagewrightApp::openWorkspace);
    file->addSeparator();
    add(file, QStringLiteral("New Level"), ctrlShift(Qt::Key_N), &StagewrightApp::newLevel);
    file->addSeparator();
    add(file, QStringLiteral("Open Level..."), ctrlShift(Qt::Key_L), &StagewrightApp::openLevel);
    recentMenu_ = file->addMenu(QStringLiteral("Open Recent..."));
    file->addSeparator();
    add(file, QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), &StagewrightApp::saveLevel);
    add(file, QStringLiteral("Duplicate..."), ctrlShift(Qt::Key_D), &StagewrightApp::duplicateLevel);
    add(file, QStringLiteral("Move To..."), ctrlShift(Qt::Key_M), &StagewrightApp::moveLevel);
    file->addSeparator();
    add(file, QStringLiteral("Show in File Manager"), {}, &StagewrightApp::showLevelInFinder);
    file->addSeparator();
    add(file, QStringLiteral("Close Level"), ctrlShift(Qt::Key_O), &StagewrightApp::closeLevel);
    // The level properties sheet is window-modal too: it carries the File menu's actions, so that their
    // keys act from it on the level as they do from the main window.
    auto& sheetActions = levelPropertiesSheetActions();
    sheetActions.clear();
    for (QAction* item : file->actions())
        if (!item->isSeparator() && !item->menu()) sheetActions.emplace_back(item);

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    add(
        edit, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { deleteSelection(true); },
        QStringLiteral("scissors"));
    add(edit, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &StagewrightApp::copySelection,
        QStringLiteral("document.on.document"));
    add(edit, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &StagewrightApp::pasteSelection,
        QStringLiteral("document.on.clipboard"));
    add(
        edit, QStringLiteral("Delete"), QKeySequence(Qt::CTRL | Qt::Key_Backspace),
        [this] { deleteSelection(false); }, QStringLiteral("trash"));
    edit->addSeparator();
    add(edit, QStringLiteral("Object Library"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B),
        &StagewrightApp::openObjectLibrary);
    // The scene's edit keys act in the main window only, and never from a text field.
    std::vector<QAction*> sceneEdits;
    for (const char* title : {"Cut", "Copy", "Paste", "Delete"}) {
        sceneEdits.push_back(action(QString::fromLatin1(title)));
        sceneEdits.back()->setShortcutContext(Qt::WindowShortcut);
    }
    qApp->installEventFilter(new TextFieldKeysFirst(std::move(sceneEdits), this));

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    add(help, QStringLiteral("Trovalinth - Stagewright (Mac) Help"), {}, &StagewrightApp::openHelpWindow);
    add(help, QStringLiteral("Github Pages"), {},
        [this] { opener_->openUrl(QUrl(QString::fromLatin1(sourcePage))); });
    help->addSeparator();
    add(help, QStringLiteral("View License"), {},
        [this] { opener_->openUrl(QUrl(QString::fromLatin1(licensePage))); });
    add(help, QStringLiteral("Privacy Policy"), {},
        [this] { opener_->openUrl(QUrl(QString::fromLatin1(privacyPage))); });

    // The workspace may open or close while the menu is away: Clear Menu follows it when shown.
    connect(recentMenu_, &QMenu::aboutToShow, this, &StagewrightApp::rebuildRecentMenu);
}

void StagewrightApp::rebuildRecentMenu() {
    recentMenu_->clear();
    for (const recentDocumentItem& item : settings_->recentDocumentItemsList()) {
        QAction* entry = recentMenu_->addAction(QString::fromStdString(item.name));
        entry->setEnabled(isRegularFile(item.folderPath + item.name));
        connect(entry, &QAction::triggered, this, [this, item] { openRecentDocument(item); });
    }
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(QStringLiteral("Clear Menu"));
    clear->setEnabled(!workingSpacePath.empty());
    connect(clear, &QAction::triggered, this, &StagewrightApp::clearRecentDocuments);
    actions_[QStringLiteral("Clear Menu")] = clear;
}

// --- windows and sheets

void StagewrightApp::registerWindow(const std::string& id, QString title, WindowFactory factory) {
    windowKinds_[id] = WindowKind{std::move(title), std::move(factory)};
}

QWidget* StagewrightApp::openWindow(const std::string& id) {
    const auto kind = windowKinds_.find(id);
    if (kind == windowKinds_.end() || !kind->second.factory) {
        platform::printLine("No window for " + id);
        return nullptr;
    }
    QWidget* content = kind->second.factory();
    if (!content) return nullptr;
    // Its own top-level window (closed with the application), at the size its content asks for: the
    // size it set itself, else the one its layout suggests.
    const bool sized = content->testAttribute(Qt::WA_Resized);
    content->setParent(window_, Qt::Window);
    content->setAttribute(Qt::WA_DeleteOnClose);
    content->setObjectName(QString::fromStdString(id));
    content->setWindowTitle(kind->second.title);
    if (!sized) content->adjustSize();
    content->show();
    return content;
}

void StagewrightApp::presentSheet(const SheetFactory& factory, const char* name) {
    if (!factory) {
        platform::printLine(std::string("No ") + name + " sheet");
        return;
    }
    QDialog* sheet = factory(window_);
    if (!sheet) return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, &StagewrightApp::toggleFloatingMenu);
    sheet->open();
}

void StagewrightApp::showAbout() {
    hideFloatingMenu();
    presentSheet(aboutSheet_, "About");
}

void StagewrightApp::showSettings() {
    hideFloatingMenu();
    presentSheet(settingsSheet_, "Settings");
}

void StagewrightApp::openDownloadWindow() {
    hideFloatingMenu();
    if (QWidget* window = openWindow("download"))
        connect(window, &QObject::destroyed, this, &StagewrightApp::toggleFloatingMenu);
}

void StagewrightApp::openHelpWindow() {
    openWindow("helpFAQ");
}

QWidget* StagewrightApp::openObjectLibrary() {
    if (!objectLibrary_) {
        // A tool window of the main window: it stays with it and closes with the application.
        objectLibrary_ = new selectObjectsView(*settings_, window_);
        objectLibrary_->setWindowFlags(Qt::Tool);
        objectLibrary_->resize(objectLibrary_->sizeHint());
    }
    objectLibrary_->show();
    objectLibrary_->raise();
    objectLibrary_->activateWindow();
    return objectLibrary_;
}

// The floating panel's controller publishes "isVisible" and its "window" (a QWidget).
void StagewrightApp::hideFloatingMenu() {
    QObject* controller = settings_->floatingWindowController();
    if (!controller) return;
    controller->setProperty("isVisible", false);
    if (auto* window = controller->property("window").value<QWidget*>()) window->hide();
}

void StagewrightApp::toggleFloatingMenu() {
    QObject* controller = settings_->floatingWindowController();
    if (!controller) return;
    const bool visible = !controller->property("isVisible").toBool();
    controller->setProperty("isVisible", visible);
    if (auto* window = controller->property("window").value<QWidget*>()) {
        if (visible) {
            window->show();
            window->raise();
        } else {
            window->hide();
        }
    }
}

// --- File

std::string StagewrightApp::defaultDialogFolder() {
    if (!workingSpacePath.empty()) return workingSpacePath;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

void StagewrightApp::newWorkspace() {
    const auto folder =
        dialogs_->chooseFolder(window_, QStringLiteral("New Workspace"), defaultDialogFolder());
    if (!folder) return;
    const std::string key = decodedPath(*folder).toStdString();
    try {
        bookmarksManager().saveBookmark(*folder, key);
    } catch (const std::exception&) {
        // Without a remembered location the folder is reached directly, as long as it may be.
    }
    if (!createWorkspace(*folder)) {
        dialogs_->showAlert(
            window_, QStringLiteral("Workspace Not Created"),
            QStringLiteral("A workspace could not be created in %1. Check that the folder exists "
                           "and that you may write in it.")
                .arg(decodedPath(*folder)));
        return;
    }
    settings_->openWorkspace(*folder);
}

void StagewrightApp::openWorkspace() {
    const auto folder =
        dialogs_->chooseFolder(window_, QStringLiteral("Open Workspace"), defaultDialogFolder());
    if (folder) settings_->openWorkspace(*folder);
}

void StagewrightApp::newLevel() {
    settings_->newLevel();
}

void StagewrightApp::openLevel() {
    const auto file = dialogs_->chooseLevelFile(window_, defaultDialogFolder());
    if (file) openLevelFile(*settings_, *dialogs_, window_, *file);
}

void StagewrightApp::openRecentDocument(const recentDocumentItem& item) {
    openLevelFile(*settings_, *dialogs_, window_, item.folderPath + item.name);
}

void StagewrightApp::clearRecentDocuments() {
    // With no workspace there is no database to clear.
    if (workingSpacePath.empty()) return;
    const std::string folder = workingSpacePath;
    // A database that fails tells of it itself; a folder that cannot be reached is told here.
    std::optional<std::string> reason;
    try {
        bool ran = false;
        permissionManager().accessAndIfNeededAskUserForSecurityScope(folder, true, [this, folder, &ran] {
            settings_->clearRecentDocuments(folder);
            ran = true;
        });
        if (!ran) reason = "Access to the folder \"" + locationPath(folder) + "\" was not granted.";
    } catch (const ReachabilityError&) {
        reason = "The workspace folder \"" + locationPath(folder) + "\" cannot be reached.";
    } catch (const OpenPanelFailure&) {
        reason = "Access to the folder \"" + locationPath(folder) + "\" was not granted.";
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (reason)
        dialogs_->showAlert(window_, QStringLiteral("Recent Files Not Cleared"),
                            QStringLiteral("The list of recent level files could not be cleared. ") +
                                QString::fromStdString(*reason));
}

void StagewrightApp::saveLevel() {
    const projectTabPtr tab = settings_->selectedProjectTab();
    if (!tab || !tab->filePath()) {
        // An untitled level: the exporter asks where, with no name proposed.
        const auto path =
            dialogs_->chooseExportFile(window_, defaultDialogFolder(), "", TextDocument::fileFilter());
        if (path) saveLevelFile(*settings_, *dialogs_, window_, *path, nullptr);
        return;
    }
    saveLevelFile(*settings_, *dialogs_, window_, std::nullopt, nullptr);
}

void StagewrightApp::duplicateLevel() {
    const std::string filename = duplicateFileName(settings_->selectedProjectTab());
    platform::printLine("filename: " + filename);
    const auto path =
        dialogs_->chooseExportFile(window_, defaultDialogFolder(), filename, TextDocument::fileFilter());
    if (path) saveLevelFile(*settings_, *dialogs_, window_, *path, nullptr);
}

void StagewrightApp::moveLevel() {
    const projectTabPtr tab = settings_->selectedProjectTab();
    if (!tab || !tab->filePath()) return;
    const std::string from = locationPath(*tab->filePath());
    const auto destination = dialogs_->chooseMoveDestination(window_, from);
    if (!destination) return;
    const std::string to = locationPath(*destination);
    if (comparisonForm(to) == comparisonForm(from)) return;
    // Nothing at the destination is replaced, whatever came there since the dialog looked; a save of
    // the level going on is finished first; another disk takes the file whole before it goes from here.
    std::error_code error;
    if (!platform::files::moveWithoutReplacing(from, to, error)) {
        const std::string reason = platform::files::failureText(error);
        platform::printLine("Error moving " + from + " to " + to + ": " + reason);
        dialogs_->showAlert(window_, QStringLiteral("Level Not Moved"),
                            QString::fromStdString("The level file \"" + from +
                                                   "\" could not be moved to \"" + to + "\": " + reason));
        return;
    }
    // The tab follows its file, so that a later Save writes the moved file.
    tab->setFilePath(to);
    platform::printLine("Success: " + trovalinth::fileURLText(to));
}

void StagewrightApp::showLevelInFinder() {
    settings_->showInFinder();
}

void StagewrightApp::closeLevel() {
    const projectTabPtr tab = settings_->selectedProjectTab();
    if (!tab) {
        settings_->closeProjectTab(std::nullopt);
        return;
    }
    const UUID id = tab->id();
    confirmDiscard({tab}, [this, id] { settings_->closeProjectTab(id); });
}

// --- Edit: the scene's cut, copy, paste and delete operations are called here as they come.

void StagewrightApp::deleteSelection(bool copyFirst) {
    const projectTabPtr tab = settings_->selectedProjectTab();
    if (!tab || !tab->currentScene()) return;
    tab->currentScene()->deleteSelectedElement(copyFirst);
}

void StagewrightApp::copySelection() {
    const projectTabPtr tab = settings_->selectedProjectTab();
    if (!tab || !tab->currentScene()) return;
    tab->currentScene()->copySelectedElement();
}

void StagewrightApp::pasteSelection() {
    const projectTabPtr tab = settings_->selectedProjectTab();
    if (!tab || !tab->currentScene()) return;
    tab->currentScene()->pasteElement();
}

// --- leaving

void StagewrightApp::confirmDiscard(const std::vector<projectTabPtr>& tabs, std::function<void()> proceed) {
    const bool dirty = std::any_of(tabs.begin(), tabs.end(),
                                   [](const projectTabPtr& tab) { return tab && tab->isProjectDirty(); });
    if (!dirty) {
        proceed();
        return;
    }
    dialogs_->askDiscardChanges(window_, [proceed = std::move(proceed)](bool discard) {
        if (discard) proceed();
    });
}

void StagewrightApp::quitApplication() {
    window_->close();
}

} // namespace stagewright
