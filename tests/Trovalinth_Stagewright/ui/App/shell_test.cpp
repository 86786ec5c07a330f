// The application shell built in-process: start-up order, window title, menus and their states, the
// File commands with scripted dialogs, the unsaved-changes question, TextDocument, the sample workspace.

#include "another_user.h"

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/App/ApplicationInfo.h"
#include "Trovalinth_Stagewright/App/CheckForUpdates.h"
#include "Trovalinth_Stagewright/App/FolderAccessPrompt.h"
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/App/SoftwareUpdater.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/App/TextDocument.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/AboutView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/FileDownloadView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/FirstUseView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/HelpFAQ.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/PermissionsView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsView.h"
#include "Trovalinth_Stagewright/Views/Foundation/FocusReturn.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Shared.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/selectObjectsView.h"
#include "platform/foundation/filecalls.h"
#include "platform/foundation/files.h"
#include "tests/Trovalinth_Stagewright/ui/ui_support.h"
#include "tests/file_calls.h"
#include "tests/scratch_folder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stagewright {
namespace {

struct ScriptedDialogs : ShellDialogs {
    std::deque<std::optional<std::string>> paths; // answers of the choosers, in order
    std::vector<std::string> proposedNames;
    std::vector<QString> alerts;
    int questions = 0;
    bool discard = false;

    std::optional<std::string> next() {
        if (paths.empty()) return std::nullopt;
        auto answer = paths.front();
        paths.pop_front();
        return answer;
    }
    std::optional<std::string> chooseFolder(QWidget*, const QString&, const std::string&) override {
        return next();
    }
    std::optional<std::string> chooseLevelFile(QWidget*, const std::string&) override { return next(); }
    std::optional<std::string> chooseExportFile(QWidget*, const std::string&, const std::string& name,
                                                const QString&) override {
        proposedNames.push_back(name);
        return next();
    }
    std::optional<std::string> chooseMoveDestination(QWidget*, const std::string&) override { return next(); }
    void askDiscardChanges(QWidget*, std::function<void(bool)> answer) override {
        ++questions;
        answer(discard);
    }
    void showAlert(QWidget*, const QString& title, const QString& message) override {
        alerts.push_back(title + QLatin1Char('|') + message);
    }
    std::deque<bool> overwrite; // answers of the changed-file question, in order
    std::vector<QString> changedFiles;
    void askOverwriteChangedFile(QWidget*, const QString& file, std::function<void(bool)> answer) override {
        changedFiles.push_back(file);
        const bool yes = !overwrite.empty() && overwrite.front();
        if (!overwrite.empty()) overwrite.pop_front();
        answer(yes);
    }
};

struct RecordingOpener : UrlOpener {
    std::vector<QUrl> opened;
    bool openUrl(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        // Any access prompt is answered "cancel" without a window.
        OpenPanelManager::setApplicationPrompt(std::make_shared<ScriptedAccessPrompt>());
        dialogs = std::make_shared<ScriptedDialogs>();
        opener = std::make_shared<RecordingOpener>();
        app = std::make_unique<StagewrightApp>(dialogs, opener);
        // A returning user: the first-use sheet has been seen (its own test says otherwise) and a
        // workspace was stored, so no folder chooser opens by itself over the main window (a window-modal
        // chooser would keep the main window from being active, and its keys from acting).
        firstTimeViewDisplayed = true;
        workspacePathMissing = false;
    }
    void TearDown() override {
        app.reset();
        Theme::setDark(false);
    }
    projectTabPtr selected() { return app->settings().selectedProjectTab(); }
    // Shows the editor with the sample level open in a tab and the inspector shown.
    void openSampleLevel() {
        const std::string sample = dir.path().toStdString() + "/Sample/";
        ASSERT_TRUE(prepareSampleWorkspace(sample));
        SceneSettings& s = app->settings();
        app->show();
        test::flush();
        ASSERT_TRUE(s.openWorkspace(sample));
        s.loadAssetLists();
        const auto opened = s.openLevel(sample + std::string(sampleLevelPath));
        ASSERT_TRUE(opened.opened) << opened.message;
        // The sample shows what its file says: opening it tells of nothing shown differently.
        EXPECT_EQ(opened.notices, std::vector<std::string>{});
        s.setIsInspectorPresented(true);
        test::flush();
        ASSERT_TRUE(selected() && selected()->currentScene());
    }
    // Shows the editor on a new, empty workspace "Game" in the test's folder.
    void openEmptyWorkspace(std::string& workspace) {
        app->show();
        test::flush();
        workspace = dir.path().toStdString() + "/Game/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(workspace)));
        ASSERT_TRUE(createWorkspace(workspace));
        ASSERT_TRUE(app->settings().openWorkspace(workspace));
    }
    std::string tempFile(const std::string& name, const std::string& contents = "x") {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::ofstream(path) << contents;
        return path;
    }

    TemporaryUserDefaults defaults;
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dialogs;
    std::shared_ptr<RecordingOpener> opener;
    std::unique_ptr<StagewrightApp> app;
};

TEST_F(ShellTest, FirstAppearanceReplacesThePlaceholdersAndAllowsThePrompt) {
    SceneSettings& s = app->settings();
    std::vector<projectTabPtr> tabs = s.projectTabs();
    tabs.push_back(projectTab::make(UUID(), "Initialization"));
    tabs.push_back(projectTab::make(UUID(), "Kept"));
    s.setProjectTabs(tabs);
    suppressPermissionPanel = true;

    app->show();
    test::flush();

    for (const projectTabPtr& tab : s.projectTabs())
        EXPECT_NE(tab->name(), "Initialization");
    ASSERT_TRUE(selected());
    EXPECT_EQ(selected()->name().rfind("Untitled", 0), 0u) << selected()->name();
    EXPECT_FALSE(selected()->filePath());
    EXPECT_NE(std::find_if(s.projectTabs().begin(), s.projectTabs().end(),
                           [](const projectTabPtr& t) { return t->name() == "Kept"; }),
              s.projectTabs().end());
    EXPECT_FALSE(suppressPermissionPanel);

    QMainWindow* window = app->mainWindow();
    EXPECT_EQ(window->objectName(), "stagewright");
    EXPECT_EQ(window->minimumSize(), QSize(1300, 700));
    EXPECT_EQ(window->size(), QSize(1300, 700));
    EXPECT_EQ(window->windowTitle(), mainWindowTitle(selected()));
    // Only the main window opens at launch (beside it floats its own navigation panel).
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() != Qt::Tool) {
            EXPECT_EQ(top, window) << top->metaObject()->className();
        }

    test::saveScreenshot(window, "editor-light");
    Theme::setDark(true);
    s.setIsDark(true);
    EXPECT_TRUE(Theme::isDark());
    test::saveScreenshot(window, "editor-dark");
    s.setIsDark(false);
    EXPECT_FALSE(Theme::isDark());
}

TEST_F(ShellTest, TheFirstLaunchShowsTheFirstUseSheetOverTheMainWindow) {
    firstTimeViewDisplayed = false;
    app->show();
    test::flush();
    std::vector<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() != Qt::Tool && top != app->mainWindow())
            shown.push_back(top);
    ASSERT_EQ(shown.size(), 1u);
    auto* sheet = qobject_cast<firstUseView*>(shown.front());
    ASSERT_TRUE(sheet) << shown.front()->metaObject()->className();
    EXPECT_EQ(sheet->window()->parentWidget()->window(), app->mainWindow());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("firstTimeViewDisplayed"));
    sheet->close();
}

// The folder dialog of the access prompt answered as the user answers it: once it shows, the user goes to
// the folder's parent in it, clicks the folder there once the dialog lists it, and presses "Allow". What
// the dialog showed is kept. A dialog that does not list the folder within ten seconds, or that "Allow"
// does not close, is closed, saying so (the request would wait on it for ever).
class FolderDialogAnswer {
public:
    explicit FolderDialogAnswer(QString folder) : folder_(std::move(folder)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    bool shown() const { return shown_; }
    QString title() const { return title_; }
    QString message() const { return message_; }
    // What went wrong while answering; empty when the folder was chosen and the dialog closed.
    QString problem() const { return problem_; }

private:
    void answer() {
        FolderAccessDialog* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<FolderAccessDialog*>(top); d && d->isVisible()) dialog = d;
        if (!dialog) return;
        QFileDialog* chooser = dialog->chooser();
        const QFileInfo chosen(folder_);
        if (!shown_) {
            shown_ = true;
            title_ = dialog->windowTitle();
            message_ = dialog->messageLabel()->text();
            // The name field holds the keyboard focus as the dialog shows, as it does on a screen (where
            // the dialog's window is active), so the folder chosen is the one the user clicks, not one set
            // in the dialog behind the field's back.
            QApplication::setActiveWindow(dialog);
            if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setFocus();
            chooser->setDirectory(chosen.absolutePath());
            waited_.start();
            return;
        }
        // The view the dialog shows its folder in (a list, or details where its settings say so).
        QAbstractItemView* view = nullptr;
        for (const char* name : {"listView", "treeView"})
            if (auto* found = chooser->findChild<QAbstractItemView*>(QLatin1String(name));
                found && found->isVisible())
                view = found;
        QModelIndex row;
        if (view && QDir(chooser->directory()).canonicalPath() == QDir(chosen.absolutePath()).canonicalPath())
            for (int i = 0, n = view->model()->rowCount(view->rootIndex()); i < n && !row.isValid(); ++i)
                if (const QModelIndex at = view->model()->index(i, 0, view->rootIndex());
                    at.data().toString() == chosen.fileName())
                    row = at;
        if (!row.isValid()) {
            if (waited_.elapsed() < 10'000) return;
            timer_.stop();
            problem_ = QStringLiteral("the dialog did not list ") + folder_;
            dialog->reject();
            return;
        }
        timer_.stop();
        view->scrollTo(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        auto* buttons = chooser->findChild<QDialogButtonBox*>();
        QPushButton* allow = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (allow && allow->isEnabled()) QTest::mouseClick(allow, Qt::LeftButton);
        if (dialog->isVisible()) {
            problem_ = QStringLiteral("\"Allow\" did not close the dialog with ") +
                       chooser->selectedFiles().join(QStringLiteral(", ")) + QStringLiteral(" chosen");
            dialog->reject();
        }
    }

    QString folder_;
    QTimer timer_;
    QElapsedTimer waited_;
    bool shown_ = false;
    QString title_;
    QString message_;
    QString problem_;
};

// Items of one folder that the process can neither read nor write, as another user's are; the locations
// access was asked for are kept.
class LockedFolder : public FileAccess {
public:
    explicit LockedFolder(std::string folder) : folder_(std::move(folder)) {}
    bool isReadable(const std::string& path) const override {
        return !inside(path) && FileAccess::isReadable(path);
    }
    bool isWritable(const std::string& path) const override {
        return !inside(path) && FileAccess::isWritable(path);
    }
    // The locations access was asked for, in order.
    bool startAccessingSecurityScopedResource(const std::string& path) override {
        accessed.push_back(path);
        return FileAccess::startAccessingSecurityScopedResource(path);
    }
    std::vector<std::string> accessed;

private:
    bool inside(const std::string& path) const { return path.rfind(folder_, 0) == 0; }
    std::string folder_;
};

// Started as the program starts it, the editor asks for access in its folder dialog: an access request
// shows the dialog with the request's texts and gets the folder chosen there, and "+" in Settings >
// Permissions adds the folder chosen in it. The dialog keeps its last folder and its history in Qt's
// settings, the tests' own (never the user's): with a history and a last folder that were removed
// since, and with none at all.
TEST_F(ShellTest, AccessRequestsAndThePermissionsPlusAskInTheFolderDialog) {
    // A new process: nothing installed an access prompt yet.
    app.reset();
    OpenPanelManager::setApplicationPrompt(nullptr);
    app = startEditor(false, false, dialogs, opener);
    test::flush();
    ASSERT_TRUE(app->mainWindow()->isVisible());
    ASSERT_FALSE(suppressPermissionPanel);

    const QString ownSettings = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(ownSettings.isEmpty()) << "the tests have no settings folder of their own";
    ASSERT_NE(QDir(ownSettings).canonicalPath(),
              QDir(QDir::homePath() + QStringLiteral("/.config")).canonicalPath());
    QSettings dialogSettings(QSettings::UserScope, QStringLiteral("QtProject"));
    ASSERT_EQ(QFileInfo(dialogSettings.fileName()).absolutePath(), QDir(ownSettings).absolutePath());

    const QString locked = dir.path() + QStringLiteral("/Locked");
    const QString allowed = dir.path() + QStringLiteral("/Allowed");
    const QString removed = dir.path() + QStringLiteral("/Removed");
    ASSERT_TRUE(QDir().mkpath(locked + QStringLiteral("/Levels")));
    ASSERT_TRUE(QDir().mkpath(allowed));
    const std::string item = (locked + QStringLiteral("/Levels/")).toStdString();

    for (const bool removedHistory : {true, false}) {
        SCOPED_TRACE(removedHistory ? "a history and a last folder that were removed" : "no settings");
        dialogSettings.clear();
        if (removedHistory) {
            ASSERT_TRUE(QDir().mkpath(removed));
            const QString url = QUrl::fromLocalFile(removed).toString();
            dialogSettings.setValue(QStringLiteral("FileDialog/history"), QStringList{url});
            dialogSettings.setValue(QStringLiteral("FileDialog/lastVisited"), url);
            ASSERT_TRUE(QDir(removed).removeRecursively());
        }
        dialogSettings.sync();

        // An access request for an item the process may not touch.
        const std::shared_ptr<FileAccess> files = permissionManager().fileAccess();
        const auto lockedFolder = std::make_shared<LockedFolder>(locked.toStdString());
        permissionManager().setFileAccess(lockedFolder);
        bool reached = false;
        bool granted = false;
        {
            FolderDialogAnswer answer(locked);
            try {
                granted = permissionManager().accessAndIfNeededAskUserForSecurityScope(
                    item, true, [&] { reached = true; });
            } catch (const std::exception& error) {
                ADD_FAILURE() << "the request failed: " << error.what();
            }
            EXPECT_TRUE(answer.shown()) << "the request showed no folder dialog";
            EXPECT_EQ(answer.problem().toStdString(), "");
            EXPECT_EQ(answer.title().toStdString(), "Access permissions required");
            EXPECT_EQ(answer.message().toStdString(),
                      permissionManager().openPanelManager->message.value_or(""));
        }
        permissionManager().setFileAccess(files);
        EXPECT_TRUE(reached) << "the body runs with the folder chosen";
        EXPECT_TRUE(granted);
        EXPECT_EQ(lockedFolder->accessed, std::vector<std::string>{locked.toStdString() + "/"})
            << "the body ran with another folder than the one chosen";

        // Settings > Permissions "+": the folder chosen in the dialog is remembered and listed.
        app->action("Settings...")->trigger();
        test::flush();
        appSettingsView* settings = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<appSettingsView*>(top); shown && shown->isVisible())
                settings = shown;
        ASSERT_TRUE(settings);
        settings->tabs()->setCurrentWidget(settings->permissionsTab());
        securityPermissionsView* permissions = settings->permissionsTab();
        const QString entry = allowed + QStringLiteral("/");
        QStringList rows;
        {
            FolderDialogAnswer answer(allowed);
            test::click(permissions->addButton());
            EXPECT_TRUE(answer.shown()) << "\"+\" showed no folder dialog";
            EXPECT_EQ(answer.problem().toStdString(), "");
            for (int i = 0; i < permissions->rowCount(); ++i)
                rows << permissions->rowPath(i);
        }
        EXPECT_TRUE(rows.contains(entry)) << rows.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(bookmarksManager().resolvedBookmarks().count(entry.toStdString()));
        bookmarksManager().removeBookmark(entry.toStdString());
        settings->close();
        test::flush();
    }
}

TEST_F(ShellTest, TheApplicationMenuOpensTheEditorsOwnWindowsAndSheets) {
    app->show();
    test::flush();
    // "Check for Updates…" directly below About, enabled while the updater may check.
    QMenu* appMenu = app->menuBar()->actions().front()->menu();
    ASSERT_TRUE(appMenu);
    const QList<QAction*> items = appMenu->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "About Trovalinth - Stagewright");
    EXPECT_EQ(items[1]->text(), QString::fromUtf8("Check for Updates\u2026"));
    EXPECT_EQ(items[1], app->checkForUpdatesMenuItem().action());
    EXPECT_EQ(items[1]->isEnabled(), app->updaterController().updater().canCheckForUpdates());

    const auto findShown = [](auto* type) -> QWidget* {
        using T = std::remove_pointer_t<decltype(type)>;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(top); found && found->isVisible()) return found;
        return nullptr;
    };
    app->action("About Trovalinth - Stagewright")->trigger();
    test::flush();
    QWidget* about = findShown(static_cast<AboutView*>(nullptr));
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isModal() || about->windowModality() == Qt::WindowModal);
    about->close();

    app->action("Settings...")->trigger();
    test::flush();
    QWidget* settings = findShown(static_cast<appSettingsView*>(nullptr));
    ASSERT_TRUE(settings);
    settings->close();

    app->action("Trovalinth - Stagewright (Mac) Help")->trigger();
    test::flush();
    QWidget* help = findShown(static_cast<HelpFAQ*>(nullptr));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->windowTitle(), "Stagewright Help");
    help->close();

    app->action("Download Additional Content...")->trigger();
    test::flush();
    QWidget* download = findShown(static_cast<FileDownloadView*>(nullptr));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->windowTitle(), "Download");
    download->close();
    test::flush();
}

TEST(ShellText, TitleFollowsFileThenNameThenUntitled) {
    auto named = projectTab::make(UUID(), "Untitled 2");
    auto withFile = projectTab::make(UUID(), "Meadow");
    withFile->setFilePath("/tmp/My Levels/Meadow.plist");
    const struct {
        projectTabPtr tab;
        QString title;
    } cases[] = {
        {nullptr, "Level: Untitled"},
        {named, "Level: Untitled 2"},
        {withFile, "Level: /tmp/My Levels/Meadow.plist"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainWindowTitle(c.tab), c.title);

    auto url = projectTab::make(UUID(), "x");
    url->setFilePath("file:///tmp/My%20Levels/A.plist");
    EXPECT_EQ(mainWindowTitle(url), "Level: /tmp/My Levels/A.plist");

    EXPECT_EQ(saveErrorsMessage({"one", "two", "three"}),
              "The save failed with the following errors:\none\ntwo\nthree");
    EXPECT_EQ(duplicateFileName(nullptr), "_copy");
    EXPECT_EQ(duplicateFileName(withFile), "Meadow_copy");
}

TEST_F(ShellTest, MenusCarryTheirShortcutsAndFollowTheModel) {
    const struct {
        const char* title;
        QKeySequence keys;
    } shortcuts[] = {
        {"New Workspace...", QKeySequence("Ctrl+Shift+W")},
        {"Open Workspace...", QKeySequence("Ctrl+Shift+K")},
        {"New Level", QKeySequence("Ctrl+Shift+N")},
        {"Open Level...", QKeySequence("Ctrl+Shift+L")},
        {"Save", QKeySequence("Ctrl+S")},
        {"Duplicate...", QKeySequence("Ctrl+Shift+D")},
        {"Move To...", QKeySequence("Ctrl+Shift+M")},
        {"Close Level", QKeySequence("Ctrl+Shift+O")},
        {"Cut", QKeySequence("Ctrl+X")},
        {"Copy", QKeySequence("Ctrl+C")},
        {"Paste", QKeySequence("Ctrl+V")},
        {"Delete", QKeySequence("Ctrl+Backspace")},
        {"Quit Stagewright", QKeySequence("Ctrl+Q")},
    };
    for (const auto& s : shortcuts) {
        QAction* action = app->action(QString::fromLatin1(s.title));
        ASSERT_TRUE(action) << s.title;
        EXPECT_EQ(action->shortcut(), s.keys) << s.title;
    }
    QStringList menus;
    for (QAction* m : app->menuBar()->actions())
        menus << m->text();
    EXPECT_EQ(menus, QStringList({"Stagewright", "File", "Edit", "Help"}));

    app->show();
    test::flush();
    const projectTabPtr tab = selected();
    ASSERT_TRUE(tab);
    EXPECT_FALSE(app->action("Cut")->isEnabled());
    EXPECT_FALSE(app->action("Paste")->isEnabled());
    EXPECT_FALSE(app->action("Move To...")->isEnabled());
    tab->setElementPhase(selectionPhase::Selected);
    for (const char* t : {"Cut", "Copy", "Delete"})
        EXPECT_TRUE(app->action(t)->isEnabled()) << t;
    tab->setElementPhase(selectionPhase::NotSelected);
    EXPECT_FALSE(app->action("Copy")->isEnabled());
    // With nothing selected in the scene the Edit actions change nothing.
    tab->setElementPhase(selectionPhase::Selected);
    app->action("Delete")->trigger();
    app->action("Copy")->trigger();
    EXPECT_FALSE(app->settings().objectToCopy());

    // They act on the selected tab's scene: Copy and Paste, then Cut of the copy and Delete.
    const auto scene = tab->currentScene();
    ASSERT_TRUE(scene);
    auto rock = elementNode::make();
    rock->name = "rock";
    rock->size = {10, 10};
    rock->property_sceneObjectType = sceneObjectType::obstacles;
    scene->obstacleNodes->addChild(rock);
    const auto selectNamed = [&](const std::string& name) {
        selectedObjectModel model;
        model.name = name;
        tab->setSelectedObject(model);
        tab->setElementPhase(selectionPhase::Selected);
    };
    selectNamed("rock");
    app->action("Copy")->trigger();
    ASSERT_TRUE(app->settings().objectToCopy());
    EXPECT_TRUE(app->action("Paste")->isEnabled());
    app->action("Paste")->trigger();
    ASSERT_EQ(scene->obstacleNodes->children().size(), 2u);
    EXPECT_TRUE(tab->isProjectDirty());
    selectNamed(scene->obstacleNodes->children()[1]->name);
    app->action("Cut")->trigger();
    EXPECT_EQ(scene->obstacleNodes->children().size(), 1u);
    selectNamed("rock");
    app->action("Delete")->trigger();
    EXPECT_TRUE(scene->obstacleNodes->children().empty());
    EXPECT_TRUE(app->settings().objectToCopy()) << "Delete leaves the copy buffer alone";
    tab->setIsProjectDirty(false);

    app->action("Github Pages")->trigger();
    app->action("Privacy Policy")->trigger();
    ASSERT_EQ(opener->opened.size(), 2u);
    EXPECT_EQ(opener->opened[0].scheme(), "https");
}

// Keys follow focus: in the selected element's Name field the Edit menu's keys edit the text, and the
// element stays; away from any text field the same keys act on the scene.
TEST_F(ShellTest, EditKeysInAFocusedNameFieldEditTheTextAndLeaveTheScene) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    SceneSettings& s = app->settings();
    const auto scene = selected()->currentScene();
    const auto layer = scene->elementLayer(sceneObjectType::obstacles);
    ASSERT_TRUE(layer && !layer->children().empty());
    const size_t elements = layer->children().size();
    const auto element = std::dynamic_pointer_cast<elementNode>(layer->children().front());
    ASSERT_TRUE(element);
    scene->selectNode(element);
    test::flush();
    ASSERT_TRUE(app->action("Delete")->isEnabled());

    // The inspector's Primary tab, with the element's Name field.
    auto* inspector = app->mainWindow()->findChild<InspectorView*>();
    ASSERT_TRUE(inspector);
    test::click(inspector->segment(0));
    QLineEdit* name = test::shownField(app->mainWindow(), QStringLiteral("objectName"));
    ASSERT_TRUE(name);
    // The main window is the active one (the window the Edit menu's keys act in). The offscreen
    // platform does not always hand activation back once an earlier test's window has gone.
    QApplication::setActiveWindow(app->mainWindow());
    ASSERT_EQ(QApplication::activeWindow(), app->mainWindow());
    name->setFocus();
    test::typeInto(name, "rock ledge", Qt::Key_End);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const struct {
        Qt::Key key;
        bool selectAll;
        QString text;
        QString clipboard;
    } cases[] = {
        {Qt::Key_Backspace, false, "rock ", ""}, // a word, not the element
        {Qt::Key_C, true, "rock ", "rock "},
        {Qt::Key_X, true, "", "rock "},
        {Qt::Key_V, false, "rock ", "rock "},
    };
    clipboard->clear();
    s.setObjectToCopy(nullptr); // the copy buffer is the shared state's, and earlier tests fill it
    for (const auto& c : cases) {
        const QString label = QKeySequence(Qt::CTRL | c.key).toString();
        if (c.selectAll) name->selectAll();
        QTest::keyClick(name, c.key, Qt::ControlModifier);
        test::flush();
        EXPECT_EQ(name->text(), c.text) << label.toStdString();
        EXPECT_EQ(clipboard->text(), c.clipboard) << label.toStdString();
        EXPECT_EQ(layer->children().size(), elements) << label.toStdString();
        EXPECT_EQ(element->parent(), layer.get()) << label.toStdString();
        EXPECT_FALSE(s.objectToCopy()) << label.toStdString();
    }
    EXPECT_EQ(selected()->selectedObject().property_objectName, "rock ");

    // Away from the field the key reaches the scene.
    name->clearFocus();
    QTest::keyClick(app->mainWindow(), Qt::Key_Backspace, Qt::ControlModifier);
    test::flush();
    EXPECT_EQ(layer->children().size(), elements - 1);
    selected()->setIsProjectDirty(false);
}

// Without a window manager no window has the keyboard once a dialog goes: the keyboard comes back to the
// main window, to the control that had it, when a sheet or an alert closes with Escape, and when a file
// chooser (drawn by the platform, so seen by no event) returns.
TEST_F(ShellTest, TheKeyboardComesBackToTheMainWindowWhenADialogCloses) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    QWidget* window = app->mainWindow();
    const auto scene = selected()->currentScene();
    const auto layer = scene->elementLayer(sceneObjectType::obstacles);
    ASSERT_TRUE(layer && !layer->children().empty());
    scene->selectNode(std::dynamic_pointer_cast<elementNode>(layer->children().front()));
    test::flush();
    auto* inspector = window->findChild<InspectorView*>();
    ASSERT_TRUE(inspector);
    test::click(inspector->segment(0));
    QLineEdit* name = test::shownField(window, QStringLiteral("objectName"));
    ASSERT_TRUE(name);
    QApplication::setActiveWindow(window);
    name->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), name);

    // The window system's part: the dialog's window goes and no other window is handed the keyboard.
    const auto closedWithNoWindowManager = [](QWidget* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        QApplication::setActiveWindow(nullptr);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        test::flush();
    };
    const std::function<QWidget*()> opens[] = {
        [this] {
            app->action("Settings...")->trigger();
            test::flush();
            return QApplication::activeModalWidget();
        },
        [window] {
            QMessageBox* alert = makeDiscardChangesAlert(window, nullptr);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->open();
            return alert;
        },
    };
    for (const auto& open : opens) {
        QPointer<QWidget> dialog = open();
        ASSERT_TRUE(dialog);
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog->isVisible());
        closedWithNoWindowManager(dialog);
        EXPECT_FALSE(dialog && dialog->isVisible()) << "Escape closes it";
        EXPECT_EQ(QApplication::activeWindow(), window);
        EXPECT_EQ(QApplication::focusWidget(), name);
    }

    // A chooser the platform draws (here a plain window): it takes the keyboard and goes without handing
    // it on; the place noted before it opened is given back after it returned.
    const KeyboardPlace before(window);
    auto chooser = std::make_unique<QWidget>();
    chooser->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), chooser.get());
    chooser.reset();
    ASSERT_NE(QApplication::activeWindow(), window);
    before.restore();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), window);
    EXPECT_EQ(QApplication::focusWidget(), name);

    // The window's keys act again: the scene's Delete from the main window.
    name->clearFocus();
    const size_t elements = layer->children().size();
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
    test::flush();
    EXPECT_EQ(layer->children().size(), elements - 1);
    selected()->setIsProjectDirty(false);
}

// The editor as the program starts it: About and the update check read the version, build number and
// notice that start-up installs on the application object, and the diagnostic lines stay quiet unless
// asked for.
TEST_F(ShellTest, StartUpGivesAboutAndTheUpdateCheckTheBuildsVersionAndNotice) {
    // Nothing left on the application object by earlier tests.
    qApp->setApplicationVersion(QString());
    qApp->setProperty("buildVersion", QVariant());
    qApp->setProperty("copyright", QVariant());
    app.reset();
    static QStringList diagnostics;
    diagnostics.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QLatin1String(context.category) == QLatin1String("stagewright.diagnostics"))
                diagnostics << text;
        });
    {
        platform::CapturedOutput output; // the sink start-up replaces comes back afterwards
        app = startEditor(false, false, dialogs, opener);
        test::flush();
        platform::printLine("a diagnostic line");
        EXPECT_TRUE(output.lines().empty());
        EXPECT_EQ(diagnostics, QStringList()) << "a normal start prints no diagnostic lines";
        routeDiagnostics(true);
        platform::printLine("a diagnostic line");
        EXPECT_EQ(diagnostics, QStringList{"a diagnostic line"}) << "--verbose shows them";
        routeDiagnostics(false);
    }
    qInstallMessageHandler(previous);

    const QString version = ApplicationInfo::bundledVersion();
    const QString build = ApplicationInfo::bundledBuild();
    ASSERT_FALSE(version.isEmpty() || build.isEmpty());
    app->action("About Trovalinth - Stagewright")->trigger();
    AboutView* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<AboutView*>(top); shown && shown->isVisible()) about = shown;
    ASSERT_TRUE(about);
    EXPECT_EQ(about->versionLabel()->text(), "Version " + version + " (" + build + ")");
    EXPECT_EQ(about->copyrightLabel()->text(), ApplicationInfo::bundledCopyright());
    EXPECT_FALSE(about->copyrightLabel()->text().isEmpty());
    about->close();

    // The update check answers with the running version it compared: a refused feed address ends the
    // check at once, with that version in its answer.
    UserDefaults::standard().setString(updateFeedURLKey, "http://localhost/update.json");
    SoftwareUpdater& updater = app->updaterController().updater();
    QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
    ASSERT_TRUE(updater.canCheckForUpdates());
    updater.checkForUpdates();
    if (finished.isEmpty()) finished.wait(5000);
    ASSERT_EQ(finished.size(), 1);
    const auto result = finished.first().first().value<UpdateCheckResult>();
    EXPECT_EQ(result.running.shortVersion, version);
    EXPECT_EQ(result.running.buildVersion, build);
    // So a feed offering this very build is no update, and the next build is one.
    EXPECT_FALSE(isNewerVersion({version, build, QUrl("https://x.org")}, result.running));
    EXPECT_TRUE(
        isNewerVersion({version, QString::number(build.toInt() + 1), QUrl("https://x.org")}, result.running));
    if (QMessageBox* alert = app->updaterController().userDriver().alert()) alert->close();
}

// What a first look shows, in both appearances: the main window over the sample level with an element
// selected and each inspector tab, the application menu's sheets and windows, the object library and
// the unsaved-changes question. No visible label or button text is cut off.
TEST_F(ShellTest, AFirstLookFindsNoTextCutOff) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    SceneSettings& s = app->settings();
    const auto scene = selected()->currentScene();
    const auto layer = scene->elementLayer(sceneObjectType::obstacles);
    ASSERT_TRUE(layer && !layer->children().empty());
    scene->selectNode(std::dynamic_pointer_cast<elementNode>(layer->children().front()));
    test::flush();

    const auto findShown = [](const char* className) -> QWidget* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits(className)) return top;
        return nullptr;
    };
    for (const bool dark : {false, true}) {
        s.setIsDark(dark);
        test::flush();
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        const auto check = [&](QWidget* window, const QString& name) {
            ASSERT_TRUE(window) << name.toStdString();
            QCoreApplication::processEvents();
            test::flush();
            test::saveScreenshot(window, QStringLiteral("first-look-") + name + look); // checks the texts
        };

        auto* inspector = app->mainWindow()->findChild<InspectorView*>();
        ASSERT_TRUE(inspector);
        for (int i = 0; i < InspectorView::tabCount; ++i) {
            if (!inspector->segment(i)->isVisible()) continue;
            test::click(inspector->segment(i));
            check(app->mainWindow(), QStringLiteral("editor-tab%1").arg(i));
        }

        app->action("About Trovalinth - Stagewright")->trigger();
        QWidget* about = findShown("stagewright::AboutView");
        check(about, QStringLiteral("about"));
        about->close();

        app->action("Settings...")->trigger();
        QWidget* settings = findShown("stagewright::appSettingsView");
        ASSERT_TRUE(settings);
        auto* tabs = settings->findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            check(settings, QStringLiteral("settings-tab%1").arg(i));
        }
        settings->close();

        app->action("Trovalinth - Stagewright (Mac) Help")->trigger();
        QWidget* help = findShown("stagewright::HelpFAQ");
        check(help, QStringLiteral("help"));
        help->close();

        app->action("Download Additional Content...")->trigger();
        QWidget* download = findShown("stagewright::FileDownloadView");
        check(download, QStringLiteral("download"));
        download->close();

        check(app->openObjectLibrary(), QStringLiteral("object-library"));
        app->openObjectLibrary()->close();

        QMessageBox* question = makeDiscardChangesAlert(app->mainWindow(), nullptr);
        question->open();
        check(question, QStringLiteral("unsaved-changes"));
        question->close();
        test::flush();
    }
    s.setIsDark(false);
    selected()->setIsProjectDirty(false);
}

TEST_F(ShellTest, SaveAndDuplicateGoThroughTheExporter) {
    app->show();
    test::flush();
    // An untitled level: the exporter proposes no name; a cancelled exporter writes nothing.
    dialogs->paths = {std::nullopt};
    app->action("Save")->trigger();
    ASSERT_EQ(dialogs->proposedNames.size(), 1u);
    EXPECT_EQ(dialogs->proposedNames[0], "");
    EXPECT_FALSE(selected()->filePath());

    selected()->setFilePath(tempFile("Meadow.plist"));
    dialogs->paths = {std::nullopt};
    app->action("Duplicate...")->trigger();
    EXPECT_EQ(dialogs->proposedNames.back(), "Meadow_copy");

    // A save into a folder that is not there fails with its reasons and leaves no file behind.
    const std::string missing = dir.path().toStdString() + "/gone/Level.plist";
    dialogs->paths = {missing};
    app->action("Duplicate...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].startsWith("Save Failed|The save failed with the following errors:\n"));
    EXPECT_FALSE(dialogs->alerts[0].endsWith('\n'));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing)));
    // The tab stays with its file, so the next Save goes there; so too when a folder is in the way.
    EXPECT_EQ(selected()->filePath(), dir.path().toStdString() + "/Meadow.plist");
    ASSERT_TRUE(QDir(dir.path()).mkdir("Taken.plist"));
    dialogs->paths = {dir.path().toStdString() + "/Taken.plist"};
    app->action("Duplicate...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 2u);
    EXPECT_TRUE(dialogs->alerts[1].contains("A folder is in the way.")) << dialogs->alerts[1].toStdString();
    EXPECT_EQ(selected()->filePath(), dir.path().toStdString() + "/Meadow.plist");
    app->action("Save")->trigger();
    EXPECT_EQ(dialogs->alerts.size(), 2u);
    EXPECT_NE(QFileInfo(dir.filePath("Meadow.plist")).size(), 1);
}

TEST_F(ShellTest, ALevelThatDoesNotOpenSaysWhy) {
    app->show();
    test::flush();
    const size_t tabs = app->settings().projectTabs().size();
    const struct {
        const char* name;
        const char* contents;
        const char* reason; // part of the reader's reason shown
    } cases[] = {
        {"Wrong.plist",
         "<?xml version=\"1.0\"?><plist "
         "version=\"1.0\"><dict><key>levels</key><string>x</string></dict></plist>",
         "levels"},
        {"Broken.plist", "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>levels\n", "line"},
    };
    for (const auto& c : cases) {
        dialogs->alerts.clear();
        dialogs->paths = {tempFile(c.name, c.contents)};
        app->action("Open Level...")->trigger();
        ASSERT_EQ(dialogs->alerts.size(), 1u) << c.name;
        const QString& alert = dialogs->alerts[0];
        EXPECT_TRUE(alert.startsWith("Open Failed|The level file \"" + dir.path() + "/" + c.name))
            << alert.toStdString();
        EXPECT_TRUE(alert.contains(c.reason)) << alert.toStdString();
        EXPECT_FALSE(alert.contains("did not finish")) << alert.toStdString();
        EXPECT_EQ(app->settings().projectTabs().size(), tabs);
    }
}

// A level whose folder the process may not touch asks for access, naming the folder. Declined, the open
// ends without a word (the user said no) and leaves no tab; a prompt closed without a folder chosen says
// so in a sentence that names the folder.
TEST_F(ShellTest, DecliningTheAccessAnOpenNeedsTellsNothing) {
    app->show();
    test::flush();
    ASSERT_FALSE(suppressPermissionPanel);
    const QString locked = dir.path() + QStringLiteral("/Locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    const std::string folder = locked.toStdString() + "/";
    const std::string file = tempFile("Locked/Level.plist");
    auto prompt = std::make_shared<ScriptedAccessPrompt>();
    OpenPanelManager::setApplicationPrompt(prompt);
    const size_t tabs = app->settings().projectTabs().size();
    const struct {
        int64_t response;
        QString alert; // none when empty
    } cases[] = {
        {ModalResponse::cancel, {}},
        {ModalResponse::stop,
         QString::fromStdString("Open Failed|The level file \"" + file +
                                "\" could not be opened: Access to the folder \"" + folder +
                                "\" was not granted: the prompt was closed without a "
                                "folder chosen.")},
    };
    const std::shared_ptr<FileAccess> files = permissionManager().fileAccess();
    permissionManager().setFileAccess(std::make_shared<LockedFolder>(folder));
    for (const auto& c : cases) {
        dialogs->alerts.clear();
        prompt->shown.clear();
        prompt->respond(c.response);
        dialogs->paths = {file};
        app->action("Open Level...")->trigger();
        test::flush();
        EXPECT_EQ(
            QStringList(dialogs->alerts.begin(), dialogs->alerts.end()).join(QLatin1Char('\n')).toStdString(),
            c.alert.toStdString())
            << c.response;
        EXPECT_EQ(app->settings().projectTabs().size(), tabs) << c.response;
        EXPECT_EQ(prompt->shown.size(), 1u) << c.response;
        if (!prompt->shown.empty())
            EXPECT_EQ(requestText(prompt->shown.front()), "Access is needed to the folder \"" + folder +
                                                              "\": choose it or a folder that holds it.");
    }
    permissionManager().setFileAccess(files);
}

// A level that does not open, with the complete content of saves that did not finish beside it (as
// rewrites in place cut short leave it), names every copy, newest first, with when it was made, and says
// to save the one to keep over it; with one copy beside it, that one; the copy opens.
TEST_F(ShellTest, ALevelThatDoesNotOpenNamesTheCopiesSavesLeftBesideIt) {
    app->show();
    test::flush();
    const std::string file = dir.path().toStdString() + "/Level.plist";
    dialogs->paths = {file};
    app->action("Save")->trigger();
    ASSERT_TRUE(dialogs->alerts.empty());
    const auto complete = platform::files::readFile(file);
    ASSERT_TRUE(complete);
    app->settings().closeProjectTab(selected()->id());
    // The file cut off part way, the complete content beside it; an older copy beside it too.
    const QString older = dir.path() + "/.Level.plist.saved17";
    const QString copy = dir.path() + "/.Level.plist.saved4242";
    tempFile(".Level.plist.saved17", "older");
    tempFile(".Level.plist.saved4242", *complete);
    const auto made = [](const QString& path, const QDateTime& when) {
        QFile stamped(path);
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stamped.setFileTime(when, QFileDevice::FileModificationTime));
    };
    made(older, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    made(copy, QDateTime(QDate(2024, 11, 26), QTime(9, 0, 0)));
    tempFile("Level.plist", complete->substr(0, complete->size() / 2));
    const QString opened =
        "Open Failed|The level file \"" + QString::fromStdString(file) + "\" could not be opened: ";

    dialogs->paths = {file};
    app->action("Open Level...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].startsWith(opened)) << dialogs->alerts[0].toStdString();
    EXPECT_TRUE(dialogs->alerts[0].endsWith(
        ". Saves that did not finish left the complete content they were writing in 2 files, newest first: "
        "\"" +
        copy + "\" (made 26 November 2024 at 09:00:00), \"" + older +
        "\" (made 5 March 2024 at 14:07:09). Open the one to keep and save it over this one."))
        << dialogs->alerts[0].toStdString();

    ASSERT_TRUE(QFile::remove(older));
    dialogs->alerts.clear();
    dialogs->paths = {file};
    app->action("Open Level...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].startsWith(opened)) << dialogs->alerts[0].toStdString();
    EXPECT_TRUE(dialogs->alerts[0].endsWith(". A save that did not finish left the complete content it was "
                                            "writing in \"" +
                                            copy +
                                            "\" (made 26 November 2024 at 09:00:00); open that file and save "
                                            "it over this one."))
        << dialogs->alerts[0].toStdString();

    dialogs->alerts.clear();
    dialogs->paths = {copy.toStdString()};
    app->action("Open Level...")->trigger();
    EXPECT_TRUE(dialogs->alerts.empty());
    ASSERT_TRUE(selected()->filePath());
    EXPECT_EQ(*selected()->filePath(), copy.toStdString());
}

TEST_F(ShellTest, SavingOverAFileAnotherProgramChangedAsksFirst) {
    app->show();
    test::flush();
    // A level saved by the editor, then rewritten by another program.
    const std::string file = dir.path().toStdString() + "/Level.plist";
    dialogs->paths = {file};
    app->action("Save")->trigger();
    ASSERT_EQ(selected()->filePath(), file);
    const std::string theirs = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    tempFile("Level.plist", theirs);

    // Kept unsaved: the other program's file stays, the tab is marked changed.
    dialogs->overwrite = {false};
    app->action("Save")->trigger();
    ASSERT_EQ(dialogs->changedFiles.size(), 1u);
    EXPECT_EQ(dialogs->changedFiles[0], QString::fromStdString(file));
    EXPECT_EQ(platform::files::readFile(file), theirs);
    EXPECT_TRUE(selected()->isProjectDirty());
    EXPECT_TRUE(dialogs->alerts.empty());

    // Overwritten: the editor's version is written, and the next save asks nothing.
    dialogs->overwrite = {true};
    app->action("Save")->trigger();
    EXPECT_EQ(dialogs->changedFiles.size(), 2u);
    EXPECT_NE(platform::files::readFile(file), theirs);
    EXPECT_FALSE(selected()->isProjectDirty());
    app->action("Save")->trigger();
    EXPECT_EQ(dialogs->changedFiles.size(), 2u);
    EXPECT_TRUE(dialogs->alerts.empty());
}

// A tab with a file is named after it, as an open names it (the file's name without its last
// extension): once an untitled level is saved for the first time, after File > Duplicate… (the tab edits
// the copy) and after Move To…. The tab strip, the footer and the window title name the same file. The
// commands are given with their keys, to the main window.
TEST_F(ShellTest, ATabWithAFileIsNamedAfterIt) {
    app->show();
    test::flush();
    QWidget* window = app->mainWindow();
    auto* menu = qobject_cast<MainMenu_Mac*>(app->mainWindow()->centralWidget());
    ASSERT_TRUE(menu);
    const projectTabPtr tab = selected();
    ASSERT_TRUE(tab && !tab->filePath());
    ASSERT_TRUE(tab->name().starts_with("Untitled ")) << tab->name();
    tab->setIsProjectDirty(true); // an edit
    const std::string folder = dir.path().toStdString() + "/";
    const struct {
        const char* command;
        std::string file;
        std::string name;
    } steps[] = {
        {"Save", "Meadow.plist", "Meadow"},
        {"Duplicate...", "Meadow v2.backup.plist", "Meadow v2.backup"},
        {"Move To...", "Caves.plist", "Caves"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        const std::string path = folder + step.file;
        dialogs->paths = {path};
        QAction* action = app->action(QString::fromLatin1(step.command));
        ASSERT_TRUE(action && action->shortcut().count() == 1);
        QSignalSpy ran(action, &QAction::triggered);
        QApplication::setActiveWindow(window);
        QTest::keySequence(window->windowHandle(), action->shortcut());
        test::flush();
        ASSERT_EQ(ran.size(), 1);
        ASSERT_EQ(selected(), tab);
        ASSERT_EQ(tab->filePath(), path);
        EXPECT_TRUE(dialogs->alerts.empty()) << dialogs->alerts.back().toStdString();
        EXPECT_FALSE(tab->isProjectDirty());

        const QToolButton* button = menu->tabStrip()->tabButton(tab->id());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text().toStdString(), step.name);
        const QString title = window->windowTitle();
        EXPECT_EQ(title.toStdString(), "Level: " + path);
        EXPECT_EQ(QFileInfo(title.mid(QStringLiteral("Level: ").size())).completeBaseName().toStdString(),
                  button->text().toStdString())
            << "the title and the tab name one file";
        EXPECT_EQ(menu->footer()->levelLabel()->text().toStdString(), "Level: " + step.name);
    }
    for (const bool dark : {false, true}) {
        Theme::setDark(dark);
        test::flush();
        test::saveScreenshot(menu->tabStrip(),
                             dark ? "tab-named-after-its-file-dark" : "tab-named-after-its-file-light");
    }
    Theme::setDark(false);

    // A name given as a file URL text is the file's too; a name whose only dot leads it is kept whole.
    EXPECT_EQ(tabNameOfFile("file:///tmp/My%20Levels/Hills.plist"), "Hills");
    EXPECT_EQ(tabNameOfFile("/tmp/.level"), ".level");
    EXPECT_EQ(tabNameOfFile("/tmp/v1.0/Level"), "Level");
}

// A save to another name where nothing stood when it began (a first save, a duplicate) that finds another
// file there by the time it writes, put there by another program before the save held the name or while
// the save put its file in place, leaves that file as it is and says what happened: another file now
// stands at that name, with what to do. Nothing says the level's file changed on disk, and nothing
// offers to write over a file the level never read. The tab keeps its name, its file and its changes.
TEST_F(ShellTest, ASaveToANameAnotherFileTookMeanwhileSaysSo) {
    app->show();
    test::flush();
    const projectTabPtr tab = selected();
    ASSERT_TRUE(tab && !tab->filePath());
    tab->setIsProjectDirty(true);
    using platform::files::FileCall;
    const std::string theirs = "another program's";
    const struct {
        const char* when;
        std::vector<FileCall> calls; // the file comes before the first of these
    } moments[] = {
        {"before the save holds the name", {FileCall::open}},
        {"while the save puts its file in place", {FileCall::renameExclusive, FileCall::link}},
    };
    int round = 0;
    const auto refused = [&](const char* command, const std::optional<std::string>& file) {
        for (const auto& moment : moments) {
            SCOPED_TRACE(moment.when);
            const std::string name = tab->name();
            const std::string target =
                dir.path().toStdString() + "/Taken " + std::to_string(++round) + ".plist";
            ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
            dialogs->paths = {target};
            dialogs->alerts.clear();
            std::atomic<bool> came{false};
            {
                const file_calls::Faults another([&](FileCall call) {
                    if (std::find(moment.calls.begin(), moment.calls.end(), call) != moment.calls.end() &&
                        !came.exchange(true))
                        std::ofstream(target) << theirs;
                    return 0;
                });
                app->action(QString::fromLatin1(command))->trigger();
            }
            test::flush();
            ASSERT_TRUE(came) << "the other file came";
            EXPECT_EQ(platform::files::readFile(target), theirs) << "it is left as it is";
            EXPECT_TRUE(dialogs->changedFiles.empty()) << "no question to write over it";
            ASSERT_EQ(dialogs->alerts.size(), 1u);
            const std::string alert = dialogs->alerts[0].toStdString();
            EXPECT_EQ(
                alert,
                "Save Failed|The save failed with the following errors:\nAnother file now stands at \"" +
                    target +
                    "\": it was put there after that name was chosen, and it is left as it is. "
                    "Save the level under another name, or open that file to see what it holds.");
            EXPECT_EQ(alert.find("changed"), std::string::npos) << alert;
            EXPECT_EQ(tab->filePath(), file);
            EXPECT_EQ(tab->name(), name);
            EXPECT_TRUE(tab->isProjectDirty()) << "its changes are still unsaved";
            // Nothing of the save is left beside the file.
            for (const std::string& entry : platform::files::listFolder(dir.path().toStdString()))
                EXPECT_TRUE(entry.starts_with("Taken ") || entry == "Mine.plist") << entry;
        }
    };
    {
        SCOPED_TRACE("first save");
        refused("Save", std::nullopt);
    }
    // A level with a file, duplicated to a name that another file takes meanwhile.
    const std::string mine = dir.path().toStdString() + "/Mine.plist";
    dialogs->paths = {mine};
    app->action("Save")->trigger();
    ASSERT_EQ(tab->filePath(), mine);
    tab->setIsProjectDirty(true);
    {
        SCOPED_TRACE("duplicate");
        refused("Duplicate...", mine);
    }
}

// A save that waits for another save of its file shows at once that the editor is busy, while the
// interface's thread is held in the wait: the wait cursor, and over the window a notice naming the file,
// already painted. The sign goes with the wait, whichever way it ends: the other save not ending in time
// (the save gives up in words), or ending with new content in the file's place, which the save then asks
// about rather than writing over.
TEST_F(ShellTest, ASaveThatWaitsForAnotherShowsThatItIsBusy) {
    app->show();
    // On screen, as the user has it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
    test::flush();
    const std::string file = dir.path().toStdString() + "/Level.plist";
    dialogs->paths = {file};
    app->action("Save")->trigger();
    ASSERT_EQ(selected()->filePath(), file);
    const auto ours = platform::files::readFile(file);

    // The notice's paints, counted as they are made.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (event->type() == QEvent::Paint && object->objectName() == QLatin1String("saveWaitNotice"))
                ++count;
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    // What the window shows once the save waits: seen as the save is told that it waits (its first try
    // at the lock refused), once the editor's sign is up. Then `atTheWait` runs: the other save may end
    // only after this one was refused, whatever the machine's speed.
    struct Seen {
        bool asked = false;
        std::optional<Qt::CursorShape> cursor;
        bool noticeShown = false;
        QString notice;
        int paints = 0;
    };
    const auto noticeLabel = [this] {
        return app->mainWindow()->findChild<QLabel*>(QStringLiteral("saveWaitNotice"));
    };
    const auto saveWhileHeld = [&](std::function<void()> atTheWait) {
        Seen seen;
        platform::files::SaveWaitNotice sign;
        sign = platform::files::setSaveWaitNotice([&](const std::string& path, bool waiting) {
            if (sign) sign(path, waiting);
            if (!waiting || seen.asked) return;
            seen.asked = true;
            if (const QCursor* cursor = QApplication::overrideCursor()) seen.cursor = cursor->shape();
            if (QLabel* label = noticeLabel()) {
                seen.noticeShown = label->isVisible();
                seen.notice = label->text();
            }
            seen.paints = paints.count;
            if (atTheWait) atTheWait();
        });
        app->action("Save")->trigger();
        platform::files::setSaveWaitNotice(sign);
        return seen;
    };
    const QString words =
        QStringLiteral("Waiting for another save of \u201CLevel.plist\u201D to finish\u2026");
    const auto signGone = [&] {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(!noticeLabel() || !noticeLabel()->isVisible());
    };

    // Another save holds the file and does not end in time (the save waits no more than a moment).
    int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    {
        const std::chrono::milliseconds wait = platform::files::setSaveLockWait(std::chrono::milliseconds(1));
        const Seen seen = saveWhileHeld(nullptr);
        platform::files::setSaveLockWait(wait);
        EXPECT_TRUE(seen.asked);
        EXPECT_EQ(seen.cursor, Qt::WaitCursor);
        EXPECT_TRUE(seen.noticeShown);
        EXPECT_EQ(seen.notice, words);
        EXPECT_GT(seen.paints, 0) << "the notice was not painted while the save waited";
    }
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].contains(
        QStringLiteral("Another save of this file is still going on: the file is left as it is.")))
        << dialogs->alerts[0].toStdString();
    EXPECT_EQ(platform::files::readFile(file), ours);
    signGone();

    // Another editor's save that ends while this one waits, with its own content in the file's place. The
    // save waits far longer than anything here takes: the other save ends once this one was refused.
    dialogs->alerts.clear();
    paints.count = 0;
    const std::string theirs = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    const std::chrono::milliseconds wait = platform::files::setSaveLockWait(std::chrono::minutes(2));
    const Seen seen = saveWhileHeld([&] {
        tempFile("theirs.plist", theirs);
        std::filesystem::rename(dir.path().toStdString() + "/theirs.plist", file);
        ::close(std::exchange(other, -1));
    });
    platform::files::setSaveLockWait(wait);
    if (other >= 0) ::close(other);
    EXPECT_TRUE(seen.asked);
    EXPECT_EQ(seen.cursor, Qt::WaitCursor);
    EXPECT_TRUE(seen.noticeShown);
    EXPECT_EQ(seen.notice, words);
    EXPECT_GT(seen.paints, 0);
    ASSERT_EQ(dialogs->changedFiles.size(), 1u);
    EXPECT_EQ(dialogs->changedFiles[0], QString::fromStdString(file));
    EXPECT_EQ(platform::files::readFile(file), theirs);
    EXPECT_TRUE(selected()->isProjectDirty());
    EXPECT_TRUE(dialogs->alerts.empty());
    signGone();
    qApp->removeEventFilter(&paints);
}

TEST_F(ShellTest, WorkspaceDatabaseFailuresAreToldInOneAlert) {
    app->show();
    test::flush();
    DatabaseProblems::shared().flush();
    dialogs->alerts.clear();
    const std::string workspace = dir.path().toStdString() + "/Game/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(workspace + "Levels")));
    ASSERT_TRUE(createWorkspace(workspace));
    ASSERT_TRUE(app->settings().openWorkspace(workspace));
    {
        // Another program makes every recording of an opened level fail.
        int result = 0;
        const sqlite::Connection other = sqlite::Connection::open(workspace + "editor.xspace", result);
        sqlite::Statement refuse = other.prepare(
            "CREATE TRIGGER refuse BEFORE INSERT ON Documents BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        ASSERT_EQ(refuse.step(), SQLITE_DONE);
    }
    const auto level =
        platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/records/level_full.plist");
    ASSERT_TRUE(level);
    for (const char* name : {"One.plist", "Two.plist", "Three.plist"}) {
        const std::string file = workspace + "Levels/" + name;
        ASSERT_TRUE(platform::files::atomicWrite(file, *level));
        dialogs->paths = {file};
        app->action("Open Level...")->trigger();
    }
    // Each open tells at once what it shows differently (the fixture's elements have no definitions
    // here); the database's failures come after.
    const auto shownDifferently = [&] {
        return std::erase_if(dialogs->alerts, [](const QString& alert) {
            return alert.startsWith("Some Elements Are Shown Differently|");
        });
    };
    EXPECT_EQ(shownDifferently(), 3u);
    EXPECT_TRUE(dialogs->alerts.empty()) << "told once the burst is over";
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    const QString& alert = dialogs->alerts[0];
    EXPECT_TRUE(alert.startsWith("Workspace Database|")) << alert.toStdString();
    EXPECT_TRUE(alert.contains(QString::fromStdString(workspace))) << alert.toStdString();
    EXPECT_TRUE(alert.contains("refused (3 times)")) << alert.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->alerts.size(), 1u);
}

// Alerts over one window come one after the other, each once the one before is answered (or goes
// unanswered); over another window they do not wait.
TEST(ShellQuestions, AlertsOverOneWindowComeOneAfterTheOther) {
    test::installTheme();
    QWidget window, other;
    for (QWidget* w : {&window, &other}) {
        w->resize(600, 400);
        w->show();
    }
    QtShellDialogs dialogs;
    // An alert by its title, a question by its text.
    const auto name = [](const QMessageBox* box) {
        return box->windowTitle().isEmpty() ? box->text() : box->windowTitle();
    };
    const auto shown = [&name](QWidget& over) {
        QStringList names;
        for (QMessageBox* box : over.findChildren<QMessageBox*>())
            if (box->isVisible()) names << name(box);
        return names.join(QLatin1Char('|')).toStdString();
    };
    const auto box = [&name](QWidget& over, const QString& title) {
        for (QMessageBox* b : over.findChildren<QMessageBox*>())
            if (name(b) == title) return b;
        return static_cast<QMessageBox*>(nullptr);
    };
    dialogs.showAlert(&window, "First", "Told first.");
    dialogs.showAlert(&window, "Second", "Told second.");
    dialogs.showAlert(&other, "Elsewhere", "Over another window.");
    EXPECT_EQ(shown(window), "First");
    EXPECT_EQ(shown(other), "Elsewhere");

    QTest::mouseClick(box(window, "First")->buttons().constFirst(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown(window), "Second") << "the next comes once the first is answered";

    bool answered = false;
    dialogs.askDiscardChanges(&window, [&answered](bool) { answered = true; });
    EXPECT_EQ(shown(window), "Second") << "questions wait their turn too";
    delete box(window, "Second"); // gone unanswered
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(window), "Changes have been made.");
    QTest::keyClick(box(window, "Changes have been made."), Qt::Key_Escape);
    EXPECT_TRUE(answered);
    delete box(other, "Elsewhere");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The desktop's own question is a window-modal message box opened without a nested loop; Keep Unsaved is
// its escape and default button.
TEST(ShellQuestions, TheChangedFileQuestionIsAWindowModalMessageBox) {
    test::installTheme();
    QWidget window;
    window.resize(600, 400);
    window.show();
    QtShellDialogs dialogs;
    for (const bool dark : {false, true}) {
        Theme::setDark(dark);
        std::optional<bool> answer;
        dialogs.askOverwriteChangedFile(&window, QStringLiteral("/Levels/Meadow.plist"),
                                        [&](bool overwrite) { answer = overwrite; });
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_TRUE((box->text() + box->informativeText()).contains("/Levels/Meadow.plist"));
        ASSERT_TRUE(box->escapeButton());
        EXPECT_EQ(qobject_cast<QPushButton*>(box->escapeButton())->text(), "Keep Unsaved");
        test::saveScreenshot(box, dark ? "changed-file-question-dark" : "changed-file-question-light");
        QPushButton* button = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == (dark ? "Overwrite" : "Keep Unsaved")) button = qobject_cast<QPushButton*>(b);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        test::flush();
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, dark);
        delete box;
    }
    Theme::setDark(false);
}

TEST_F(ShellTest, MoveToMovesTheFileAndTheTabFollows) {
    app->show();
    test::flush();
    const std::string from = tempFile("Level.plist", "level");
    const std::string to = dir.path().toStdString() + "/Moved.plist";
    selected()->setFilePath(from);
    EXPECT_TRUE(app->action("Move To...")->isEnabled());
    dialogs->paths = {to};
    app->action("Move To...")->trigger();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(from)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(to)));
    EXPECT_EQ(selected()->filePath(), to);
    EXPECT_EQ(app->mainWindow()->windowTitle(), QString::fromStdString("Level: " + to));

    // A destination that exists is never replaced, and the alert names both files and why.
    const std::string other = tempFile("Other.plist", "other");
    dialogs->paths = {other};
    app->action("Move To...")->trigger();
    EXPECT_EQ(selected()->filePath(), to);
    QFile kept(QString::fromStdString(other));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "other");
    const auto alertFor = [](const std::string& moved, const std::string& target, const std::string& why) {
        return QString::fromStdString("Level Not Moved|The level file \"" + moved +
                                      "\" could not be moved to \"" + target + "\": " + why);
    };
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts.back(),
              alertFor(to, other, "Something is already there: it is left as it is."));

    // Every failure is told: a folder that is not there.
    const std::string nowhere = dir.path().toStdString() + "/Missing/Moved.plist";
    dialogs->paths = {nowhere};
    app->action("Move To...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 2u);
    EXPECT_EQ(dialogs->alerts.back(), alertFor(to, nowhere, "The folder does not exist."));
    EXPECT_EQ(selected()->filePath(), to);

    // A level another editor is saving is not moved from under that save.
    {
        const file_calls::LockWait shortWait(std::chrono::milliseconds(50));
        file_calls::OtherSave saving(to);
        const std::string later = dir.path().toStdString() + "/Later.plist";
        dialogs->paths = {later};
        app->action("Move To...")->trigger();
        ASSERT_EQ(dialogs->alerts.size(), 3u);
        EXPECT_EQ(
            dialogs->alerts.back(),
            alertFor(to, later, "Another save of this file is still going on: the file is left as it is."));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(later)));
        EXPECT_EQ(selected()->filePath(), to);
    }

    // Another file system: a level that another program replaced while it was copied stays, nothing is
    // left there, and the alert says why.
    const scratch::OtherFileSystem elsewhere("sw_move_");
    ASSERT_FALSE(elsewhere.dir.empty());
    const std::string across = (elsewhere.dir / "Level.plist").string();
    {
        std::atomic<bool> replaced{false};
        const file_calls::Faults replacing([&](platform::files::FileCall call) {
            if (call == platform::files::FileCall::read && !replaced.exchange(true)) {
                const std::string other = dir.path().toStdString() + "/Other program.plist";
                std::ofstream(other) << "another program's";
                std::filesystem::rename(other, to);
            }
            return 0;
        });
        dialogs->paths = {across};
        app->action("Move To...")->trigger();
        EXPECT_TRUE(replaced);
    }
    ASSERT_EQ(dialogs->alerts.size(), 4u);
    EXPECT_EQ(dialogs->alerts.back(),
              alertFor(to, across,
                       "The file was changed by another program since it was read: it is left as it is."));
    EXPECT_TRUE(platform::files::listFolder(elsewhere.dir.string()).empty());
    EXPECT_EQ(platform::files::readFile(to), "another program's");
    EXPECT_EQ(selected()->filePath(), to);

    // Otherwise the level arrives whole and the tab follows it.
    dialogs->paths = {across};
    app->action("Move To...")->trigger();
    EXPECT_EQ(dialogs->alerts.size(), 4u);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(to)));
    EXPECT_EQ(platform::files::readFile(across), "another program's");
    EXPECT_EQ(selected()->filePath(), across);
}

TEST_F(ShellTest, RecentMenuAndWorkspaceCommandsFailSafely) {
    workingSpacePath.clear();
    const std::string present = tempFile("Here.plist");
    app->settings().setRecentDocumentItemsList({{"Here.plist", dir.path().toStdString() + "/", UUID()},
                                                {"Gone.plist", dir.path().toStdString() + "/", UUID()}});
    QList<QAction*> entries = app->recentMenu()->actions();
    ASSERT_EQ(entries.size(), 4); // two entries, a separator, Clear Menu
    EXPECT_EQ(entries[0]->text(), "Here.plist");
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_FALSE(entries[1]->isEnabled());
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(entries[3]->text(), "Clear Menu");
    EXPECT_FALSE(entries[3]->isEnabled());
    // Triggered anyway, with no workspace it touches nothing (and makes no database here).
    entries[3]->trigger();
    EXPECT_EQ(app->settings().recentDocumentItemsList().size(), 2u);
    EXPECT_FALSE(QFileInfo::exists("editor.xspace"));
    // A file that goes while the menu is open opens no tab and says so.
    const std::string gone = tempFile("Gone.plist");
    emit app->recentMenu()->aboutToShow();
    entries = app->recentMenu()->actions();
    ASSERT_TRUE(entries[1]->isEnabled());
    std::filesystem::remove(gone);
    const auto tabsBefore = app->settings().projectTabs().size();
    entries[1]->trigger();
    EXPECT_EQ(app->settings().projectTabs().size(), tabsBefore);
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].startsWith("Open Failed|")) << dialogs->alerts[0].toStdString();
    EXPECT_TRUE(dialogs->alerts[0].contains(dir.path() + "/Gone.plist")) << dialogs->alerts[0].toStdString();
    dialogs->alerts.clear();

    // A workspace that cannot be made is reported and not opened.
    const std::string blocked = tempFile("plainfile") + "/Workspace/";
    dialogs->paths = {blocked};
    app->action("New Workspace...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].startsWith("Workspace Not Created|"));
    EXPECT_TRUE(workingSpacePath.empty());
}

TEST_F(ShellTest, UnsavedChangesAreAskedAboutBeforeTheyGo) {
    app->show();
    test::flush();
    const projectTabPtr tab = selected();
    tab->setIsProjectDirty(true);

    dialogs->discard = false;
    app->action("Close Level")->trigger();
    EXPECT_EQ(dialogs->questions, 1);
    EXPECT_EQ(selected(), tab);
    app->quitApplication();
    EXPECT_EQ(dialogs->questions, 2);
    EXPECT_TRUE(app->mainWindow()->isVisible());

    dialogs->discard = true;
    app->action("Close Level")->trigger();
    EXPECT_EQ(dialogs->questions, 3);
    const auto& tabs = app->settings().projectTabs();
    EXPECT_EQ(std::find(tabs.begin(), tabs.end(), tab), tabs.end());
}

TEST(TextDocumentTest, ReadsRegularFilesAndWritesPlainUtf8) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<std::string> text;
    } cases[] = {
        {"plain.plist", "<plist/>", "<plist/>"},
        {"empty.plist", "", ""},
        {"accents.plist", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"broken.plist",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) {
        QFile file(QString::fromStdString(root + "/" + c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const auto read = TextDocument::read(root + "/" + c.name);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->text, *c.text) << c.name;
    }
    for (const std::string& bad : {root, root + "/missing.plist"}) {
        TextDocumentError error{};
        EXPECT_FALSE(TextDocument::read(bad, &error)) << bad;
        EXPECT_EQ(error, TextDocumentError::fileReadCorruptFile);
    }
    EXPECT_EQ(TextDocument{"caf\xC3\xA9"}.fileContents(), QByteArray("caf\xC3\xA9"));
    EXPECT_TRUE(TextDocument::fileFilter().contains("*.plist"));
}

TEST(SampleWorkspaceTest, MadeTwiceKeepsTheUsersEdits) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/Sample/";
    ASSERT_TRUE(prepareSampleWorkspace(folder));
    const QString level = QString::fromStdString(folder + std::string(sampleLevelPath));
    ASSERT_TRUE(QFileInfo(level).isFile());
    EXPECT_TRUE(QFileInfo(level).isWritable());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "editor.xspace")));
    {
        QFile edit(level);
        ASSERT_TRUE(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
        edit.write("edited");
    }
    ASSERT_TRUE(prepareSampleWorkspace(folder));
    QFile kept(level);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "edited");
}

// The object library is one tool window of the main window, opened (and brought back) from the Edit menu.
TEST_F(ShellTest, TheObjectLibraryOpensAsOneToolWindowFromTheEditMenu) {
    QAction* item = app->action(QStringLiteral("Object Library"));
    ASSERT_TRUE(item);
    const auto menus = app->menuBar()->findChildren<QMenu*>();
    const auto edit = std::find_if(menus.begin(), menus.end(), [](QMenu* m) { return m->title() == "Edit"; });
    ASSERT_NE(edit, menus.end());
    EXPECT_TRUE((*edit)->actions().contains(item));

    item->trigger();
    test::flush();
    const auto libraries = app->mainWindow()->findChildren<selectObjectsView*>();
    ASSERT_EQ(libraries.size(), 1);
    selectObjectsView* library = libraries.front();
    EXPECT_TRUE(library->isVisible());
    EXPECT_TRUE(library->isWindow());
    EXPECT_EQ(library->windowType(), Qt::Tool);
    EXPECT_EQ(library->windowTitle(), "Object Library");

    library->close();
    item->trigger();
    EXPECT_EQ(app->mainWindow()->findChildren<selectObjectsView*>().size(), 1);
    EXPECT_TRUE(library->isVisible());
}

// A level file made read-only is not replaced through Save, Save As (an untitled level's first save) or
// Duplicate: the alert says the file is read-only, the file keeps its content and mode, nothing is left
// beside it and the tab stays changed. A file that may be written keeps its mode when saved over.
TEST_F(ShellTest, AReadOnlyLevelFileIsLeftAsItIs) {
    app->show();
    test::flush();
    const std::string locked = dir.path().toStdString() + "/Locked.plist";
    dialogs->paths = {locked};
    app->action("Save")->trigger();
    ASSERT_TRUE(dialogs->alerts.empty());
    const auto content = platform::files::readFile(locked);
    using std::filesystem::perms;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    std::filesystem::permissions(locked, readOnly);

    const std::string other = dir.path().toStdString() + "/Other.plist";
    const struct {
        const char* name;
        std::function<void()> prepare; // the tab to save
        std::function<void()> save;
        std::optional<std::string> tabFile; // the tab's file afterwards
    } cases[] = {
        {"Save", [] {}, [&] { app->action("Save")->trigger(); }, locked},
        {"Save As", [&] { app->settings().newLevel(); },
         [&] {
             dialogs->paths = {locked};
             app->action("Save")->trigger();
         },
         std::nullopt},
        {"Duplicate",
         [&] {
             dialogs->paths = {other};
             app->action("Save")->trigger();
         },
         [&] {
             dialogs->paths = {locked};
             app->action("Duplicate...")->trigger();
         },
         other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        selected()->setIsProjectDirty(true);
        dialogs->alerts.clear();
        c.save();
        ASSERT_EQ(dialogs->alerts.size(), 1u);
        EXPECT_EQ(dialogs->alerts[0],
                  "Save Failed|The save failed with the following errors:\nThe level file \"" +
                      QString::fromStdString(locked) + "\" could not be written: The file is read-only.");
        EXPECT_EQ(platform::files::readFile(locked), content);
        EXPECT_EQ(std::filesystem::status(locked).permissions(), readOnly);
        EXPECT_TRUE(selected()->isProjectDirty());
        EXPECT_EQ(selected()->filePath(), c.tabFile);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
    }

    // Made writable for its owner alone, it is saved over and keeps that mode.
    const perms own = perms::owner_read | perms::owner_write;
    std::filesystem::permissions(locked, own);
    dialogs->alerts.clear();
    dialogs->paths = {locked};
    app->action("Duplicate...")->trigger();
    EXPECT_TRUE(dialogs->alerts.empty());
    EXPECT_FALSE(selected()->isProjectDirty());
    EXPECT_EQ(std::filesystem::status(locked).permissions(), own);
}

// A level is never saved over a pipe, nor through a link to one: Save As (an untitled level's first
// save), Duplicate, and Save of a tab whose file became a pipe (after the question, answered
// "Overwrite") show the refusal in "Save Failed"; the pipe and the link stay as they are, nothing is
// left beside them and the tab stays changed.
TEST_F(ShellTest, ALevelIsNeverSavedOverAPipe) {
    app->show();
    test::flush();
    const std::string folder = dir.path().toStdString();
    const std::string pipe = folder + "/Pipe.plist";
    const std::string link = folder + "/Link.plist";
    const std::string own = folder + "/Own.plist";
    const std::string other = folder + "/Other.plist";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    std::filesystem::create_symlink("Pipe.plist", link);
    const struct {
        const char* name;
        std::function<void()> prepare; // the tab to save
        std::function<void()> save;
        std::string file;                   // the file the refusal names
        std::optional<std::string> tabFile; // the tab's file afterwards
    } cases[] = {
        {"Save As onto the pipe", [&] { app->settings().newLevel(); },
         [&] {
             dialogs->paths = {pipe};
             app->action("Save")->trigger();
         },
         pipe, std::nullopt},
        {"Save As onto a link to the pipe", [&] { app->settings().newLevel(); },
         [&] {
             dialogs->paths = {link};
             app->action("Save")->trigger();
         },
         link, std::nullopt},
        {"Duplicate onto the pipe",
         [&] {
             dialogs->paths = {other};
             app->action("Save")->trigger();
         },
         [&] {
             dialogs->paths = {pipe};
             app->action("Duplicate...")->trigger();
         },
         pipe, other},
        {"Save of a tab whose file became a pipe",
         [&] {
             app->settings().newLevel();
             dialogs->paths = {own};
             app->action("Save")->trigger();
             std::filesystem::remove(own);
             ASSERT_EQ(::mkfifo(own.c_str(), 0666), 0);
         },
         [&] {
             dialogs->overwrite = {true};
             app->action("Save")->trigger();
         },
         own, own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        selected()->setIsProjectDirty(true);
        dialogs->alerts.clear();
        c.save();
        ASSERT_EQ(dialogs->alerts.size(), 1u);
        EXPECT_EQ(dialogs->alerts[0],
                  "Save Failed|The save failed with the following errors:\nThe level file \"" +
                      QString::fromStdString(c.file) +
                      "\" could not be written: The file is not a regular file (a device, a "
                      "pipe or a socket): it is left as it is.");
        EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(pipe)));
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
        EXPECT_TRUE(selected()->isProjectDirty());
        EXPECT_EQ(selected()->filePath(), c.tabFile);
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden))
            EXPECT_FALSE(name.startsWith('.') && name != "." && name != "..") << name.toStdString();
    }
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(own)));
}

// A save of another user's level in a shared folder is written over in place; one cut short there (an
// I/O error as the file is cut to its new length, which ordinary users meet as root does here when
// fchown fails) says in "Save Failed" where the complete level is, the writer's alone; the level
// left damaged then does not open, and "Open Failed" names the same copy, which opens.
TEST_F(ShellTest, ASaveCutShortKeepsTheCompleteLevelBesideItAndSaysWhere) {
    if (const std::string why = another_user::whyNot(1234, 4321); !why.empty()) GTEST_SKIP() << why;
    app->show();
    test::flush();
    const std::string file = dir.path().toStdString() + "/Shared.plist";
    app->settings().newLevel();
    for (int i = 0; i < 5; ++i)
        app->settings().addNewLevel();
    dialogs->paths = {file};
    app->action("Save")->trigger();
    ASSERT_TRUE(dialogs->alerts.empty());
    ASSERT_EQ(::chown(file.c_str(), 1234, 4321), 0);
    std::filesystem::permissions(file, std::filesystem::perms(0664));
    const auto before = platform::files::readFile(file);

    // Fewer levels: the file is cut to a shorter length.
    std::vector<Level> levels = selected()->levelConfig();
    levels.resize(1);
    selected()->setLevelConfig(levels);
    selected()->setIsProjectDirty(true);
    {
        const platform::files::FileCallFault previous =
            platform::files::setFileCallFault([](platform::files::FileCall call) {
                using platform::files::FileCall;
                return call == FileCall::chown ? EPERM : call == FileCall::truncate ? EIO : 0;
            });
        app->action("Save")->trigger();
        platform::files::setFileCallFault(previous);
    }
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    const std::optional<std::string> copy = platform::files::keptCopyOf(file);
    ASSERT_TRUE(copy);
    EXPECT_EQ(dialogs->alerts[0],
              "Save Failed|The save failed with the following errors:\nThe level file \"" +
                  QString::fromStdString(file) +
                  "\" could not be written: Input/output error. The file may be left partly "
                  "written; its complete new content is kept in \"" +
                  QString::fromStdString(*copy) + "\".");
    EXPECT_EQ(std::filesystem::status(*copy).permissions(), std::filesystem::perms(0600));
    EXPECT_NE(platform::files::readFile(file), before);
    EXPECT_TRUE(selected()->isProjectDirty());

    app->settings().closeProjectTab(selected()->id());
    dialogs->alerts.clear();
    dialogs->paths = {file};
    app->action("Open Level...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].startsWith("Open Failed|")) << dialogs->alerts[0].toStdString();
    EXPECT_TRUE(dialogs->alerts[0].contains(
        "A save that did not finish left the complete content it was writing in \"" +
        QString::fromStdString(*copy) + "\""))
        << dialogs->alerts[0].toStdString();
    dialogs->alerts.clear();
    dialogs->paths = {*copy};
    app->action("Open Level...")->trigger();
    EXPECT_TRUE(dialogs->alerts.empty());
    EXPECT_EQ(selected()->levelConfig().size(), 1u);
}

// Elements shown differently from their records are told after the open in one alert, a long list cut
// short; the same file opened again (its tab shown) tells nothing new.
TEST_F(ShellTest, AnOpenTellsInOneAlertWhichElementsAreShownDifferently) {
    std::string workspace;
    ASSERT_NO_FATAL_FAILURE(openEmptyWorkspace(workspace));
    std::string obstacles;
    for (int i = 1; i <= 15; ++i)
        obstacles += "<dict><key>elementName</key><string>Rock " + std::to_string(i) +
                     "</string><key>name</key><string></string><key>zPosition</key><real>1</real>"
                     "<key>properties</key><dict><key>devices</key><array><dict><key>deviceName</key>"
                     "<string>defaultDevice</string><key>position</key><string>{" +
                     std::to_string(i * 40) + ",20}</string></dict></array></dict></dict>";
    const std::string file = tempFile(
        "Quarry.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>schema</key><dict>"
        "<key>schemaVersion</key><string>1.0</string><key>apiVersion</key><string>1.0</string></dict>"
        "<key>levels</key><array><dict><key>id</key><string>00000000-0000-4000-8000-000000000001</string>"
        "<key>settings</key><dict><key>id</key><string>00000000-0000-4000-8000-000000000002</string>"
        "<key>scrollOrientation</key><string>horizontal</string><key>fontColor</key><string>#FFFFFF</"
        "string><key>sceneOrientation</key><string>landscape</string><key>scaleMode</key><string>aspectFit</"
        "string><key>size</key><string>{874, 402}</string><key>anchorPoint</key><string>{0.5, "
        "0.5}</string></dict>"
        "<key>obstacles</key><array>" +
            obstacles + "</array></dict></array></dict></plist>");
    dialogs->alerts.clear();
    dialogs->paths = {file};
    app->action("Open Level...")->trigger();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    const QString& alert = dialogs->alerts[0];
    const QString title = QStringLiteral("Some Elements Are Shown Differently");
    EXPECT_TRUE(alert.startsWith(title + "|Some elements of \"Quarry.plist\" are shown differently"))
        << alert.toStdString();
    EXPECT_TRUE(
        alert.contains("\nObstacle \"Rock 1\" at (40.0, 20.0): the workspace defines no obstacle named "
                       "\"Rock 1\", so it is shown from the level file's values alone.\n"))
        << alert.toStdString();
    EXPECT_TRUE(alert.contains("\"Rock 12\""));
    EXPECT_FALSE(alert.contains("\"Rock 13\""));
    EXPECT_TRUE(alert.endsWith("\nand 3 more.")) << alert.toStdString();
    EXPECT_EQ(selected()->filePath(), file);
    EXPECT_FALSE(selected()->isProjectDirty());
    app->action("Open Level...")->trigger(); // no path: cancelled
    dialogs->paths = {file};
    app->action("Open Level...")->trigger();
    EXPECT_EQ(dialogs->alerts.size(), 1u);

    // The alert as the desktop shows it, in both appearances.
    QtShellDialogs shown;
    const QString message = alert.mid(title.size() + 1);
    for (const bool dark : {false, true}) {
        Theme::setDark(dark);
        shown.showAlert(app->mainWindow(), title, message);
        auto* box = app->mainWindow()->findChild<QMessageBox*>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        test::flush();
        test::saveScreenshot(box, dark ? "shown-differently-alert-dark" : "shown-differently-alert-light");
        delete box;
    }
    Theme::setDark(false);
}

// Clear Menu that cannot reach the workspace folder says so and leaves the list as it was.
TEST_F(ShellTest, ClearRecentThatCannotReachTheWorkspaceSaysWhy) {
    std::string workspace;
    ASSERT_NO_FATAL_FAILURE(openEmptyWorkspace(workspace));
    const std::vector<recentDocumentItem> recent{{"Here.plist", dir.path().toStdString() + "/", UUID()}};
    app->settings().setRecentDocumentItemsList(recent);
    ASSERT_TRUE(QDir(QString::fromStdString(workspace)).removeRecursively());
    dialogs->alerts.clear();
    emit app->recentMenu()->aboutToShow();
    QAction* clear = app->recentMenu()->actions().back();
    ASSERT_EQ(clear->text(), "Clear Menu");
    clear->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0],
              "Recent Files Not Cleared|The list of recent level files could not be cleared. "
              "The workspace folder \"" +
                  QString::fromStdString(workspace) + "\" cannot be reached.");
    EXPECT_EQ(app->settings().recentDocumentItemsList().size(), 1u);
    workingSpacePath.clear();
}

// A workspace of the last run that cannot be opened again is named at start-up, with why.
TEST_F(ShellTest, AWorkspaceThatCannotBeReopenedSaysWhy) {
    const std::string gone = dir.path().toStdString() + "/Gone";
    EXPECT_FALSE(app->settings().reopenWorkspace(gone));
    const std::string file = tempFile("NotAFolder");
    EXPECT_FALSE(app->settings().reopenWorkspace(file));
    app->show();
    test::flush();
    ASSERT_EQ(dialogs->alerts.size(), 1u) << "the last one tried is told";
    EXPECT_EQ(dialogs->alerts[0], "Workspace Not Reopened|The workspace \"" + QString::fromStdString(file) +
                                      "/\" could not be reopened. It is not a folder. Choose it again with "
                                      "Open Workspace in the File menu.");
    EXPECT_FALSE(app->settings().takeWorkspaceReopenFailure());
    EXPECT_FALSE(app->settings().reopenWorkspace(gone));
    EXPECT_EQ(
        app->settings().takeWorkspaceReopenFailure(),
        "The workspace \"" + gone +
            "/\" could not be reopened. The folder does not exist (it may have been moved, renamed or "
            "deleted, or its disk is not connected). Choose it again with Open Workspace in the File menu.");
}

// A workspace list that cannot be read is named at the open, once, with the reader's reason: whether
// the workspace opens while the window shows or before it first appears.
TEST_F(ShellTest, AWorkspaceListThatCannotBeReadIsToldOnceAtTheOpen) {
    const std::string sample = dir.path().toStdString() + "/Sample/";
    ASSERT_TRUE(prepareSampleWorkspace(sample));
    const std::string list = sample + "Assets/ObstacleList.plist";
    std::string bytes = platform::files::readFile(list).value_or("");
    bytes.resize(bytes.size() - 40);
    ASSERT_TRUE(platform::files::atomicWrite(list, bytes));
    const QString told =
        "Workspace Lists Not Read|\u201CObstacleList.plist\u201D could not be read: The data is not a valid "
        "property list: unclosed token on line 364.\nIts definitions are not shown, and the editor does not "
        "write over the file. Mend it (or put back a copy) and open the workspace again.";

    // Before the window appears: told when it does.
    ASSERT_TRUE(app->settings().openWorkspace(sample));
    EXPECT_TRUE(dialogs->alerts.empty());
    app->show();
    test::flush();
    EXPECT_EQ(std::count(dialogs->alerts.begin(), dialogs->alerts.end(), told), 1);
    dialogs->alerts.clear();

    // While it shows: told at once, and again at the next open.
    ASSERT_TRUE(app->settings().openWorkspace(sample));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0], told);
    test::flush();
    EXPECT_EQ(dialogs->alerts.size(), 1u);
    ASSERT_TRUE(app->settings().openWorkspace(sample));
    EXPECT_EQ(dialogs->alerts.size(), 2u);
}

// Settings that cannot be written are told once: what the user changes lasts only for this run.
TEST_F(ShellTest, SettingsThatCannotBeSavedAreToldOnce) {
    app->show();
    test::flush();
    dialogs->alerts.clear();
    // The store's folder is replaced by a file: nothing can be written there.
    const QString folder = QFileInfo(defaults.filePath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    UserDefaults::standard().setBool("isDark", true);
    EXPECT_FALSE(UserDefaults::standard().synchronize());
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0],
              "Settings Not Saved|Your settings could not be saved to \"" + defaults.filePath() +
                  "\". The file could not be written. What you change in them (the "
                  "appearance, the workspace to reopen, the folders you allowed) lasts only "
                  "until the editor quits.");
    UserDefaults::standard().setBool("isDark", false);
    EXPECT_FALSE(UserDefaults::standard().synchronize());
    EXPECT_EQ(dialogs->alerts.size(), 1u);
    QFile::remove(folder);
}

} // namespace
} // namespace stagewright
