// The command bars of the main window: the round button's timing on a manual clock, opening and closing
// the columns with and without the floating panel hidden by hand, the file rows with scripted dialogs
// on fixture levels, the scene list, the statistics and the scene size popovers, and screenshots.

#include "../ui_support.h"
#include "Trovalinth_Stagewright/App/ShellServices.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/DelayScheduler.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/MainWindow/ScenePopovers.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

using namespace stagewright;
using trovalinth::deviceName;

namespace {

// Stands in for the shell's dialogs. Every chooser pops the next queued answer, so a test scripts
// a whole sequence by filling answers before the clicks. The folder, level and export choosers
// also log a Call, so the test can check which dialog was asked and where it started.
struct ScriptedDialogs : ShellDialogs {
    struct Call {
        std::string kind; // "folder", "level", "export"
        std::string startFolder;
        std::string proposedName;
        QString title;
    };
    // Answers are used first in, first out; an empty optional queued here acts like the user
    // cancelling the chooser.
    std::deque<std::optional<std::string>> answers;
    std::vector<Call> calls;
    std::vector<QString> alerts;

    // Returns nullopt once the queue runs dry, so any chooser the test did not script behaves as a
    // cancel. The Save test relies on this when it saves a new level with no answer queued and
    // expects nothing written.
    std::optional<std::string> next() {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> chooseFolder(QWidget*, const QString& title,
                                            const std::string& start) override {
        // The title is kept only for folder choices, which is how the workspace tests tell New
        // Workspace from Open Workspace.
        calls.push_back({"folder", start, {}, title});
        return next();
    }
    std::optional<std::string> chooseLevelFile(QWidget*, const std::string& start) override {
        calls.push_back({"level", start, {}, {}});
        return next();
    }
    std::optional<std::string> chooseExportFile(QWidget*, const std::string& start, const std::string& name,
                                                const QString&) override {
        // The proposed name is what the export dialog would offer: "NewLevel" for an unsaved tab,
        // or the file's name with its extension for a duplicate.
        calls.push_back({"export", start, name, {}});
        return next();
    }
    // Consumes an answer but logs no Call, so calls.size() does not count move requests.
    std::optional<std::string> chooseMoveDestination(QWidget*, const std::string&) override { return next(); }
    // Always answers no at once, through the callback, so a flow that asks before discarding
    // continues synchronously within the same click.
    void askDiscardChanges(QWidget*, std::function<void(bool)> answer) override { answer(false); }
    void showAlert(QWidget*, const QString& title, const QString& message) override {
        // Title and message are joined with a bar so a test can match both with one startsWith, as
        // in "Save Failed|The save failed...".
        alerts.push_back(title + QLatin1Char('|') + message);
    }
    std::vector<QString> changedFiles;
    // Records the file and answers false synchronously; the File menu test reads that false as
    // Keep Unsaved and expects the file left as the other program wrote it.
    void askOverwriteChangedFile(QWidget*, const QString& file, std::function<void(bool)> answer) override {
        changedFiles.push_back(file);
        answer(false);
    }
};

// Builds a hover entry at (5, 5) for the local, window and screen positions. sendEvent delivers it
// synchronously, so the button's state can be checked right after the call without processing
// events.
void sendEnter(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &enter);
}

// A plain Leave event carries no position, which is all the round button's fade timing needs.
void sendLeave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// A main window on its own editor state with the floating panel shown, the dialogs scripted, a manual
// clock for the round buttons, and fixture level files in a temporary folder.
class CommandBarsTest : public ::testing::Test {
protected:
    // Installs the scripted dialogs and the manual clock in the shared slots, keeping the previous
    // ones so TearDown can put them back; the properties factory is saved here because one test
    // replaces it.
    void SetUp() override {
        test::installTheme();
        // QTemporaryDir creates its folder on construction; ASSERT stops the test here if that
        // failed, since levelFile and several saves write into it.
        ASSERT_TRUE(folder.isValid());
        // The workspace path is process-wide; clearing it means the dialogs start in the default
        // folder until a test sets a workspace.
        workingSpacePath.clear();
        firstTimeViewDisplayed = true;
        workspacePathMissing = false;
        prompt = std::make_shared<ScriptedAccessPrompt>();
        OpenPanelManager::setApplicationPrompt(prompt);
        suppressPermissionPanel = false;
        savedDialogs = popoutBarCommands::dialogs();
        dialogs = std::make_shared<ScriptedDialogs>();
        popoutBarCommands::dialogs() = dialogs;
        savedScheduler = DelayScheduler::shared();
        savedProperties = popoutNavigationBarCommands::propertiesContentFactory();
        // From here on, every delayed action, including the round buttons' fades, waits for
        // clock->advance instead of real time.
        DelayScheduler::shared() = clock;
        // Settings are made fresh for each test and must exist before makeWindow, which hands them
        // to the window by reference.
        settings = std::make_unique<SceneSettings>();
        firstTimeViewDisplayed = true;
        workspacePathMissing = false;
    }

    void TearDown() override {
        // The window is destroyed before the settings it refers to and before the shared slots are
        // restored, so nothing it schedules while closing reaches the real scheduler or dialogs.
        window.reset();
        settings.reset();
        test::flush();
        QCoreApplication::processEvents();
        popoutBarCommands::dialogs() = savedDialogs;
        DelayScheduler::shared() = savedScheduler;
        // These two factories are only ever set by tests and have no saved value, so they are
        // reset to empty rather than restored.
        popoutNavigationBarCommands::aboutSheetFactory() = nullptr;
        popoutNavigationBarCommands::settingsSheetFactory() = nullptr;
        popoutNavigationBarCommands::propertiesContentFactory() = savedProperties;
        OpenPanelManager::setApplicationPrompt(nullptr);
        suppressPermissionPanel = true;
        workingSpacePath.clear();
        // Theme darkness is global; the redraw test turns it on, and it would otherwise carry into
        // later tests.
        Theme::setDark(false);
    }

    // Copies the full fixture level into a subfolder of the temporary directory and returns the
    // new path; for example, levelFile("Caves") gives folder + "/My Levels/Caves.plist".
    std::string levelFile(const std::string& name, const std::string& sub = "My Levels") {
        QDir(folder.path()).mkpath(QString::fromStdString(sub));
        const std::string target = folder.path().toStdString() + "/" + sub + "/" + name + ".plist";
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/records/level_full.plist");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used
        // in a function returning a string. A missing fixture writes an empty file, and the
        // caller's own checks then fail.
        EXPECT_TRUE(bytes);
        EXPECT_TRUE(platform::files::atomicWrite(target, bytes.value_or("")));
        return target;
    }

    // Shows the window at a fixed size and drains both the event loop and test::flush, so layout
    // and queued updates are done before a test measures or clicks anything.
    void makeWindow() {
        window = std::make_unique<MainMenu_Mac>(*settings);
        window->resize(1100, 640);
        window->show();
        QCoreApplication::processEvents();
        test::flush();
    }

    popoutBarCommands* fileBar() const { return window->fileCommandBar(); }
    popoutNavigationBarCommands* sceneBar() const { return window->sceneCommandBar(); }
    FloatingWindowController* panel() const { return window->floatingController(); }
    projectTabPtr selected() const { return settings->selectedProjectTab(); }

    // Matches a whole captured output line exactly, so a message with extra text after it does not
    // count.
    bool printed(const std::string& line) const {
        return std::find(output.lines().begin(), output.lines().end(), line) != output.lines().end();
    }

    // Three scenes in the selected tab, the second one edited.
    std::vector<levelPickerModel> threeScenes() {
        projectTabPtr tab = selected();
        tab->setLevelConfig({Level(), Level(), Level()});
        tab->refreshLevelList();
        // Reloading the second scene by its id makes it the edited one, which the scene list tests
        // expect as the only row marked edited.
        tab->reloadScene(*tab->levelConfig()[1].id);
        test::flush();
        // Read after the flush, so the returned entries match what the list shows when it opens.
        return tab->levelListDropdownValues();
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so fixture
    // levels and saves never outlive the test.
    QTemporaryDir folder;
    std::shared_ptr<ScriptedAccessPrompt> prompt;
    std::shared_ptr<ScriptedDialogs> dialogs;
    // Created with the fixture so SetUp can install it as the shared scheduler; tests then drive
    // time with advance and inspect pendingCount and nextDue.
    std::shared_ptr<ManualDelayScheduler> clock = std::make_shared<ManualDelayScheduler>();
    std::unique_ptr<SceneSettings> settings;
    std::unique_ptr<MainMenu_Mac> window;
    TemporaryUserDefaults defaults;
    // Collects printed lines; printed and the line-count checks read from it.
    platform::CapturedOutput output;

private:
    // The previous occupants of the shared slots, restored by TearDown.
    std::shared_ptr<ShellDialogs> savedDialogs;
    std::shared_ptr<DelayScheduler> savedScheduler;
    popoutNavigationBarCommands::PropertiesFactory savedProperties;
};

// --- round button

TEST_F(CommandBarsTest, RoundButtonFadesAfterItsDelayAndWakesAtOnce) {
    int clicks = 0;
    QWidget host;
    // Going by this test, 0.2 is the opacity drawn when idle and 3.0 the seconds before the button
    // fades. It starts active with one fade already pending.
    auto* button = new CrossPlatformRoundButton(
        "plus", 60, ThemeColor::of(ThemeRole::accent), 0.2, 3.0, [&] { ++clicks; }, &host);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->isActive());
    EXPECT_EQ(clock->pendingCount(), 1u);
    // 2.9 seconds is still short of the 3.0 delay, so the button stays fully opaque.
    clock->advance(2.9);
    EXPECT_TRUE(button->isActive());
    EXPECT_EQ(button->drawnOpacity(), 1.0);
    // A further 0.2 brings the total to 3.1, past the delay: the fade runs, the opacity drops to
    // 0.2 and nothing stays pending.
    clock->advance(0.2);
    EXPECT_FALSE(button->isActive());
    EXPECT_DOUBLE_EQ(button->drawnOpacity(), 0.2);
    EXPECT_EQ(clock->pendingCount(), 0u);

    // Entering: active at once, a new period.
    sendEnter(button);
    EXPECT_TRUE(button->isActive());
    EXPECT_EQ(button->drawnOpacity(), 1.0);
    EXPECT_EQ(clock->pendingCount(), 1u);
    // nextDue is measured from the moment of entering, so entering restarts the full 3.0 second
    // period.
    EXPECT_DOUBLE_EQ(clock->nextDue(), clock->now() + 3.0);

    // In and out several times: one fade pending, due a delay after the last leave.
    for (int i = 0; i < 4; ++i) {
        clock->advance(0.5);
        sendLeave(button);
        clock->advance(0.5);
        sendEnter(button);
    }
    clock->advance(0.25);
    sendLeave(button);
    EXPECT_EQ(clock->pendingCount(), 1u);
    EXPECT_DOUBLE_EQ(clock->nextDue(), clock->now() + 3.0);
    EXPECT_TRUE(button->isActive());

    // Resting on it: it fades anyway.
    sendEnter(button);
    // Entering restarts the period, and the next 3.0 seconds end it even though the pointer never
    // left.
    clock->advance(3.0);
    EXPECT_FALSE(button->isActive());

    // A click on the idle button runs its action and leaves it idle.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(clock->pendingCount(), 0u);
    // A click in the corner, outside the disc, is no click.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
}

TEST_F(CommandBarsTest, RoundButtonDrawnAgainShowsItsNewLook) {
    // A button drawn once, then drawn again after each change of its look, looks like a button drawn
    // for the first time in that state.
    QWidget host;
    // Every button made here has the same arguments and parent, so the only difference between the
    // two compared buttons is the state the loop brings them to.
    const auto make = [&] {
        return new CrossPlatformRoundButton("plus", 60, ThemeColor::of(ThemeRole::label), 0.2, 3.0, {},
                                            &host);
    };
    auto* button = make();
    host.show();
    QCoreApplication::processEvents();
    QImage before = button->grab().toImage();
    // The changes apply in order and build on each other: dark runs on a released button, and idle
    // runs in the dark theme, since nothing is undone between them.
    const std::pair<const char*, std::function<void(CrossPlatformRoundButton*)>> changes[] = {
        {"pressed", [](CrossPlatformRoundButton* b) { b->setDown(true); }},
        {"released", [](CrossPlatformRoundButton* b) { b->setDown(false); }},
        {"dark", [](CrossPlatformRoundButton*) { Theme::setDark(true); }},
        {"idle", [&](CrossPlatformRoundButton*) { clock->advance(3.1); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Each change must alter the drawn image; the equality checks below then show that the
        // result matches a fresh button.
        change(button);
        const QImage now = button->grab().toImage();
        EXPECT_NE(now, before);
        auto* fresh = make();
        fresh->show();
        // The fresh button is brought to the same state: pressed if the original is down, and
        // faded by 3.1 seconds, past the 3.0 delay, if the original is idle. The dark theme is
        // global, so it already applies to the fresh one.
        if (button->isDown()) fresh->setDown(true);
        if (!button->isActive()) clock->advance(3.1);
        EXPECT_EQ(fresh->drawnOpacity(), button->drawnOpacity());
        EXPECT_EQ(fresh->grab().toImage(), now);
        // Deleted at once so it does not linger as a child of host during the next change.
        delete fresh;
        // The next change is compared with this state, not with the first image.
        before = now;
    }
}

// --- columns and the floating panel

TEST_F(CommandBarsTest, ColumnsHideAndShowThePanelUnlessTheUserHidItByHand) {
    makeWindow();
    ASSERT_NE(panel(), nullptr);
    // The pass with hiddenByHand true first toggles the floating menu off, and it stays off for
    // the rest of the loop.
    for (bool hiddenByHand : {false, true}) {
        if (hiddenByHand) {
            window->toggleFloatingMenu();
            ASSERT_TRUE(settings->menuHiddenByButton());
        }
        for (PopoutBar* bar : {static_cast<PopoutBar*>(fileBar()), static_cast<PopoutBar*>(sceneBar())}) {
            SCOPED_TRACE(bar->objectName().toStdString() + (hiddenByHand ? " hidden by hand" : ""));
            const bool displayed = settings->popoutMenuDisplayed();
            const bool panelShown = panel()->isVisible();
            EXPECT_EQ(panelShown, !hiddenByHand);
            test::click(bar->roundButton());
            EXPECT_TRUE(bar->showMenuItems());
            EXPECT_TRUE(bar->backdrop()->isVisible());
            // The backdrop covers the whole window, so a click anywhere outside the rows reaches
            // it.
            EXPECT_EQ(bar->backdrop()->geometry(), window->rect());
            EXPECT_TRUE(bar->row(bar->rows().front()->text())->isVisible());
            // Opening a column hides the panel when it was showing; when hidden by hand, the panel
            // stays as it was, and the displayed flag follows the same rule.
            EXPECT_EQ(panel()->isVisible(), hiddenByHand ? panelShown : !panelShown);
            EXPECT_EQ(panel()->window()->isVisible(), panel()->isVisible());
            EXPECT_EQ(settings->popoutMenuDisplayed(), hiddenByHand ? displayed : !displayed);

            // A click on the backdrop closes the column and brings the panel back.
            test::click(bar->backdrop());
            EXPECT_FALSE(bar->showMenuItems());
            EXPECT_FALSE(bar->backdrop()->isVisible());
            EXPECT_EQ(panel()->isVisible(), panelShown);
            EXPECT_EQ(settings->popoutMenuDisplayed(), displayed);

            // So does Escape, wherever the window's focus is; closed, the column ignores it.
            test::click(bar->roundButton());
            ASSERT_TRUE(bar->showMenuItems());
            // Escape goes to the window rather than to the bar, which needs the window active for
            // QTest to deliver it as a real key press would.
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Escape);
            test::flush();
            EXPECT_FALSE(bar->showMenuItems());
            EXPECT_FALSE(bar->backdrop()->isVisible());
            EXPECT_EQ(panel()->isVisible(), panelShown);
            EXPECT_EQ(settings->popoutMenuDisplayed(), displayed);
            // A second Escape with the column closed must leave the panel and the flag as they
            // are, not toggle them back.
            QTest::keyClick(window.get(), Qt::Key_Escape);
            test::flush();
            EXPECT_FALSE(bar->showMenuItems());
            EXPECT_EQ(panel()->isVisible(), panelShown);
            EXPECT_EQ(settings->popoutMenuDisplayed(), displayed);
        }
    }
    // A row closes the column too.
    window->toggleFloatingMenu();
    test::click(fileBar()->roundButton());
    const size_t tabs = settings->projectTabs().size();
    // New Level adds exactly one tab.
    test::click(fileBar()->row("New Level"));
    EXPECT_EQ(settings->projectTabs().size(), tabs + 1);
    EXPECT_FALSE(fileBar()->showMenuItems());
    EXPECT_TRUE(panel()->isVisible());
}

TEST_F(CommandBarsTest, ThePanelsControllerAnswersTheMenuCommandsByName) {
    // The application's menu commands read and write the panel's state by property name.
    makeWindow();
    FloatingWindowController* c = panel();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->property("isVisible").toBool());
    // QObject::setProperty returns true only for a property declared with Q_PROPERTY, so this also
    // checks that isVisible is declared and not added as a dynamic property by the call.
    EXPECT_TRUE(c->setProperty("isVisible", false));
    EXPECT_FALSE(c->isVisible());
    // The window property yields the same widget as the controller's window() accessor.
    EXPECT_EQ(c->property("window").value<QWidget*>(), c->window());
}

TEST_F(CommandBarsTest, BarsSitAtTheirCornersClearOfTheLibraryAndTheInspector) {
    makeWindow();
    // For an even diameter such as 60, the rect's center is (29, 29), so the centre minus 30 plus
    // 1 gives 0, and the disc rect is the button's own 60 by 60 square mapped into the window.
    const auto disc = [&](PopoutBar* bar) {
        CrossPlatformRoundButton* b = bar->roundButton();
        const QPoint centre = b->mapTo(window.get(), b->rect().center());
        const int r = int(b->diameter() / 2);
        return QRect(centre.x() - r + 1, centre.y() - r + 1, 2 * r, 2 * r);
    };
    // Distance from the disc's right edge to the window's last column: a disc ending at x 1069 in
    // the 1100-wide window gives 1100 - 1 - 1069 = 30.
    const auto fromRight = [&] { return window->width() - 1 - disc(fileBar()).right(); };
    const auto fromLeft = [&] { return disc(sceneBar()).left(); };
    const auto fromBottom = [&](PopoutBar* bar) { return window->height() - 1 - disc(bar).bottom(); };
    EXPECT_EQ(fromRight(), 30);
    EXPECT_EQ(fromLeft(), 30);
    EXPECT_EQ(fromBottom(fileBar()), 40);
    EXPECT_EQ(fromBottom(sceneBar()), 40);
    // With the inspector and object library showing, the file bar is expected 440 pixels further
    // from the right edge and the scene bar 250 further from the left.
    settings->setIsInspectorPresented(true);
    window->toggleObjectLibrary();
    test::flush();
    EXPECT_EQ(fromRight(), 470);
    EXPECT_EQ(fromLeft(), 280);
    // Opening a column keeps the button where it was; the rows stand above it, inside the window.
    test::click(sceneBar()->roundButton());
    test::click(fileBar()->roundButton());
    EXPECT_EQ(fromLeft(), 280);
    EXPECT_EQ(fromBottom(sceneBar()), 40);
    EXPECT_EQ(fromRight(), 470);
    for (PopoutBar* bar : {static_cast<PopoutBar*>(fileBar()), static_cast<PopoutBar*>(sceneBar())})
        for (MenuItem* item : bar->rows()) {
            const QRect r(item->mapTo(window.get(), QPoint(0, 0)), item->size());
            EXPECT_TRUE(window->rect().contains(r)) << item->text().toStdString();
            // Every row is 230 wide; the scene bar's rows are reversed and the file bar's are not.
            EXPECT_EQ(item->width(), 230);
            EXPECT_EQ(item->reverse(), bar == sceneBar());
        }
}

TEST_F(CommandBarsTest, RowsAndTheirOrder) {
    makeWindow();
    // Pairs each row's text with its icon name, in the order rows() returns them.
    const auto texts = [](PopoutBar* bar) {
        std::vector<std::pair<std::string, std::string>> r;
        for (MenuItem* item : bar->rows())
            r.emplace_back(item->text().toStdString(), item->iconName().toStdString());
        return r;
    };
    const std::vector<std::pair<std::string, std::string>> file = {
        {"Save Level", "document.badge.ellipsis"}, {"Duplicate Level...", "document.badge.ellipsis"},
        {"Open Level", "questionmark.folder"},     {"New Level", "square.grid.3x1.folder.badge.plus"},
        {"Open Workspace", "questionmark.folder"}, {"New Workspace", "square.grid.3x1.folder.badge.plus"}};
    const std::vector<std::pair<std::string, std::string>> scene = {
        {"About", "questionmark.folder"},
        {"Settings", "gear"},
        {"Scenes", "document.badge.gearshape.fill"},
        {"Scene Size", "plus.rectangle.fill.on.rectangle.fill"},
        {"Properties", "document.badge.gearshape.fill"},
        {"Statistics", "chart.line.text.clipboard"}};
    EXPECT_EQ(texts(fileBar()), file);
    EXPECT_EQ(texts(sceneBar()), scene);
    // hasSymbol checks each icon name against the available symbols, and the failure message names
    // the icon.
    for (const auto& [text, icon] : file)
        EXPECT_TRUE(hasSymbol(QString::fromStdString(icon))) << icon;
    for (const auto& [text, icon] : scene)
        EXPECT_TRUE(hasSymbol(QString::fromStdString(icon))) << icon;
    // The 40-point gap between Settings and Scenes.
    test::click(sceneBar()->roundButton());
    // Both distances run from one row's last pixel row to the next row's top; geometry().bottom()
    // is that last pixel row, hence the extra 1.
    const int gap = sceneBar()->row("Scenes")->y() - sceneBar()->row("Settings")->geometry().bottom() - 1;
    const int spacing =
        sceneBar()->row("Scene Size")->y() - sceneBar()->row("Scenes")->geometry().bottom() - 1;
    // The gap between Settings and Scenes is 40 plus the ordinary spacing on each side, so a
    // spacing of 8 would give 56.
    EXPECT_EQ(gap, 40 + 2 * spacing);
    // Colours follow the editor's appearance.
    settings->setIsDark(true);
    test::flush();
    EXPECT_TRUE(sceneBar()->row("About")->isDark());
    EXPECT_TRUE(fileBar()->row("Save Level")->isDark());
}

// --- file rows

TEST_F(CommandBarsTest, SaveLevelAsksWhereForANewFileThenSavesInPlace) {
    makeWindow();
    // A new window's selected tab has no file yet, so Save must ask where to write.
    ASSERT_FALSE(selected()->filePath());
    const std::string target = folder.path().toStdString() + "/Saved Level.plist";
    dialogs->answers = {target};
    test::click(fileBar()->roundButton());
    test::click(fileBar()->row("Save Level"));
    EXPECT_FALSE(fileBar()->showMenuItems());
    ASSERT_EQ(dialogs->calls.size(), 1u);
    EXPECT_EQ(dialogs->calls[0].kind, "export");
    // An unsaved tab proposes "NewLevel", with no extension.
    EXPECT_EQ(dialogs->calls[0].proposedName, "NewLevel");
    // No workspace: the dialogs open in Documents.
    EXPECT_EQ(dialogs->calls[0].startFolder, popoutBarCommands::dialogFolder());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(target)));
    ASSERT_TRUE(selected()->filePath());
    EXPECT_EQ(QFileInfo(QString::fromStdString(*selected()->filePath())).absoluteFilePath().toStdString(),
              QFileInfo(QString::fromStdString(target)).absoluteFilePath().toStdString());
    // The success line carries the file URL fully encoded, so the space in "Saved Level.plist"
    // appears as %20; building the expected line with QUrl matches that encoding for any temporary
    // folder path.
    EXPECT_TRUE(printed(
        "Success: " +
        QUrl::fromLocalFile(QString::fromStdString(target)).toString(QUrl::FullyEncoded).toStdString()));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"Saved Level.plist"});

    // The next save writes the same file without asking.
    QFile(QString::fromStdString(target)).remove();
    fileBar()->saveLevel();
    EXPECT_EQ(dialogs->calls.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(target)));
    EXPECT_TRUE(printed("Success save"));

    // Cancelled: nothing saved, nothing printed.
    settings->newLevel();
    const size_t lines = output.lines().size();
    fileBar()->saveLevel();
    // The cancelled save still asked, which makes the second logged call.
    EXPECT_EQ(dialogs->calls.size(), 2u);
    EXPECT_FALSE(selected()->filePath());
    EXPECT_EQ(output.lines().size(), lines);
}

TEST_F(CommandBarsTest, AFailedSaveShowsEveryMessage) {
    makeWindow();
    // The Missing folder is never created, so writing there fails.
    const std::string nowhere = folder.path().toStdString() + "/Missing/Level.plist";
    dialogs->answers = {nowhere};
    fileBar()->saveLevel();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    ASSERT_FALSE(fileBar()->saveErrorList().empty());
    // The alert message is built by saveErrorsMessage from the same error list the bar keeps.
    EXPECT_EQ(dialogs->alerts[0], QStringLiteral("Save Failed|") +
                                      popoutBarCommands::saveErrorsMessage(fileBar()->saveErrorList()));
    EXPECT_TRUE(dialogs->alerts[0].startsWith("Save Failed|The save failed with the following errors:\n"));
    EXPECT_TRUE(std::any_of(output.lines().begin(), output.lines().end(),
                            [](const std::string& l) { return l.starts_with("Failed to save: file://"); }));
    // The heading comes first, then each error on its own line, joined by newlines with none after
    // the last.
    EXPECT_EQ(popoutBarCommands::saveErrorsMessage({"one", "two"}),
              "The save failed with the following errors:\none\ntwo");
}

TEST_F(CommandBarsTest, DuplicateProposesTheFilesOwnReadableName) {
    // The level is opened into the settings before the window exists; the window then shows it as
    // the selected tab.
    const std::string original = levelFile("Forest Path", "My Levels");
    ASSERT_TRUE(settings->openLevel(original).opened);
    // The workspace path ends in a slash, and the duplicate dialog is expected to start exactly
    // there.
    workingSpacePath = folder.path().toStdString() + "/";
    makeWindow();
    const std::string copy = folder.path().toStdString() + "/Copy.plist";
    dialogs->answers = {copy};
    test::click(fileBar()->roundButton());
    test::click(fileBar()->row("Duplicate Level..."));
    ASSERT_EQ(dialogs->calls.size(), 1u);
    // Unlike Save's "NewLevel", the duplicate proposal keeps the file's extension.
    EXPECT_EQ(dialogs->calls[0].proposedName, "Forest Path.plist");
    EXPECT_EQ(dialogs->calls[0].startFolder, workingSpacePath);
    // The copy becomes the tab's file; the original is untouched.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(copy)));
    EXPECT_EQ(QFileInfo(QString::fromStdString(*selected()->filePath())).fileName(), "Copy.plist");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(original)));
    // Without a file the proposal is "NewLevel".
    settings->newLevel();
    fileBar()->duplicateLevel();
    // No answer is queued, so the chooser cancels and only the proposal is checked.
    EXPECT_EQ(dialogs->calls.back().proposedName, "NewLevel");
}

TEST_F(CommandBarsTest, OpenRowsSetTheImporterFirstAndOpenWhatWasChosen) {
    makeWindow();
    using CT = popoutBarCommands::ContentType;
    using IT = popoutBarCommands::ImporterType;

    const std::string level = levelFile("Caves");
    dialogs->answers = {level};
    test::click(fileBar()->roundButton());
    test::click(fileBar()->row("Open Level"));
    // The row sets the importer type and allowed content types before the chooser runs, and both
    // stay readable afterwards.
    EXPECT_EQ(fileBar()->importerTypeDisplayed(), IT::openLevel);
    EXPECT_EQ(fileBar()->allowedContentTypes(), std::vector<CT>{CT::propertyList});
    EXPECT_EQ(dialogs->calls.back().kind, "level");
    EXPECT_EQ(selected()->name(), "Caves");
    EXPECT_EQ(selected()->filePath(), level);
    EXPECT_FALSE(fileBar()->showMenuItems());

    // A new workspace: remembered under its plain path, laid out, then opened.
    const std::string made = folder.path().toStdString() + "/New Game/";
    // The folder exists but is empty; New Workspace lays it out, and the ObjectList file under
    // Assets shows that it did.
    QDir().mkpath(QString::fromStdString(made));
    dialogs->answers = {made};
    test::click(fileBar()->roundButton());
    test::click(fileBar()->row("New Workspace"));
    EXPECT_EQ(fileBar()->importerTypeDisplayed(), IT::newWorkspace);
    EXPECT_EQ(fileBar()->allowedContentTypes(), (std::vector<CT>{CT::directory, CT::folder}));
    EXPECT_EQ(dialogs->calls.back().kind, "folder");
    EXPECT_EQ(dialogs->calls.back().title, "New Workspace");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(made + "Assets/ObjectList.plist")));
    EXPECT_EQ(workingSpacePath, made);
    // The bookmark may be stored with or without the trailing slash, so either key is accepted.
    EXPECT_TRUE(bookmarksManager().resolvedBookmarks().count(made) ||
                bookmarksManager().resolvedBookmarks().count(made.substr(0, made.size() - 1)));

    // Opening another one: the dialog starts in the open workspace.
    const std::string other = folder.path().toStdString() + "/Other/";
    QDir().mkpath(QString::fromStdString(other));
    // Other is made a workspace beforehand so that the plain open succeeds.
    ASSERT_TRUE(createWorkspace(other));
    dialogs->answers = {other};
    fileBar()->chooseWorkspace(IT::openWorkspace);
    // The open dialog starts in the workspace opened just before, made.
    EXPECT_EQ(dialogs->calls.back().startFolder, made);
    EXPECT_EQ(dialogs->calls.back().title, "Open Workspace");
    EXPECT_EQ(workingSpacePath, other);

    // A workspace that cannot be made is reported and not opened.
    const std::string missing = folder.path().toStdString() + "/Gone/";
    dialogs->answers = {missing};
    fileBar()->chooseWorkspace(IT::newWorkspace);
    EXPECT_EQ(workingSpacePath, other);
    ASSERT_FALSE(dialogs->alerts.empty());
    // The alert gives the reason the creation reported.
    const QString expected = "Workspace Not Created|A workspace could not be created in " +
                             QString::fromStdString(missing) + ".\n";
    EXPECT_TRUE(dialogs->alerts.back().startsWith(expected)) << dialogs->alerts.back().toStdString();
    // Longer than the fixed prefix, so the creation's own reason follows it.
    EXPECT_GT(dialogs->alerts.back().size(), expected.size());

    // Errors are printed and change nothing.
    fileBar()->importCompleted({std::nullopt, "The importer failed."});
    EXPECT_TRUE(printed("The importer failed."));
    EXPECT_EQ(workingSpacePath, other);
}

// The file bar opens and saves as the File menu does: a file already open shows its tab, a file that
// does not open says why, and a file another program changed is not overwritten unasked.
TEST_F(CommandBarsTest, TheFileBarOpensAndSavesAsTheFileMenuDoes) {
    makeWindow();
    const std::string level = levelFile("Caves");
    dialogs->answers = {level};
    // chooseLevel runs the same open path as the Open Level row, without opening the column.
    fileBar()->chooseLevel();
    const projectTabPtr caves = selected();
    ASSERT_EQ(caves->filePath(), level);
    // The fixture's elements have no definitions here: the open tells so, once.
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(dialogs->alerts[0].startsWith("Some Elements Are Shown Differently|"))
        << dialogs->alerts[0].toStdString();
    // Cleared so that later alert counts start from zero.
    dialogs->alerts.clear();
    settings->newLevel();
    const size_t tabs = settings->projectTabs().size();
    dialogs->answers = {level};
    // Reopening the file that is already open selects its tab instead of adding a new one.
    fileBar()->chooseLevel();
    EXPECT_EQ(selected(), caves);
    EXPECT_EQ(settings->projectTabs().size(), tabs);

    const std::string broken = folder.path().toStdString() + "/Broken.plist";
    // A plist cut off inside an unclosed dict, so parsing fails and the alert is expected to
    // mention the failing line.
    ASSERT_TRUE(platform::files::atomicWrite(
        broken, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>levels\n"));
    dialogs->answers = {broken};
    fileBar()->chooseLevel();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(
        dialogs->alerts[0].startsWith(QString::fromStdString("Open Failed|The level file \"" + broken)))
        << dialogs->alerts[0].toStdString();
    EXPECT_TRUE(dialogs->alerts[0].contains("line")) << dialogs->alerts[0].toStdString();
    EXPECT_EQ(settings->projectTabs().size(), tabs);
    EXPECT_TRUE(printed("Failed to open: file://" + broken));

    // Another program rewrites the file: Save asks, and the answer Keep Unsaved writes nothing.
    dialogs->answers = {level};
    fileBar()->chooseLevel();
    ASSERT_EQ(selected(), caves);
    const std::string theirs = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    // Writing different content to the open file after it was read makes the file look changed by
    // another program.
    ASSERT_TRUE(platform::files::atomicWrite(level, theirs));
    fileBar()->saveLevel();
    ASSERT_EQ(dialogs->changedFiles.size(), 1u);
    EXPECT_EQ(dialogs->changedFiles[0], QString::fromStdString(level));
    EXPECT_EQ(platform::files::readFile(level), theirs);
    // Nothing was written, so the tab keeps its unsaved changes, no new alert appears and the save
    // error list stays empty.
    EXPECT_TRUE(caves->isProjectDirty());
    EXPECT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_TRUE(fileBar()->saveErrorList().empty());
}

// --- the scene list

TEST_F(CommandBarsTest, SceneListOfOneScene) {
    // newLevel gives a tab with a single scene before the window is made.
    settings->newLevel();
    makeWindow();
    test::click(sceneBar()->roundButton());
    test::click(sceneBar()->row("Scenes"));
    // isNodesPresented is the flag for the scene list being shown.
    ASSERT_TRUE(sceneBar()->isNodesPresented());
    ASSERT_TRUE(sceneBar()->sceneListPopover()->isVisible());
    EXPECT_TRUE(sceneBar()->showMenuItems()); // the column stays open
    auto rows = sceneBar()->sceneListRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]->isEdited());
    EXPECT_FALSE(rows[0]->checkMark()->pixmap().isNull());
    EXPECT_TRUE(rows[0]->nameLabel()->font().bold());
    // The only row can move neither up nor down, but it can still be deleted.
    EXPECT_FALSE(rows[0]->upButton()->isVisibleTo(rows[0]));
    EXPECT_FALSE(rows[0]->downButton()->isVisibleTo(rows[0]));
    EXPECT_TRUE(rows[0]->trashButton()->isVisibleTo(rows[0]));

    // Deleting the only scene leaves a fresh one, which is edited and shown; the tab is changed.
    const UUID only = rows[0]->entry().tag;
    const auto scene = selected()->currentScene();
    EXPECT_FALSE(selected()->isProjectDirty()) << "showing the list is no edit";
    test::click(rows[0]->trashButton());
    // The bar keeps the confirmation box it shows, so the test can read its texts and press its
    // buttons by object name.
    QMessageBox* alert = sceneBar()->deleteAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Are you sure you want to delete this scene?");
    EXPECT_TRUE(alert->informativeText().isEmpty());
    EXPECT_TRUE(sceneBar()->sceneListPopover()->isVisible());
    auto* close = alert->findChild<QPushButton*>("closeButton");
    ASSERT_NE(close, nullptr);
    // The close button carries the destructive role, and pressing it performs the delete.
    EXPECT_EQ(alert->buttonRole(close), QMessageBox::DestructiveRole);
    QTest::mouseClick(close, Qt::LeftButton);
    test::flush();
    ASSERT_EQ(selected()->levelConfig().size(), 1u);
    EXPECT_TRUE(selected()->isProjectDirty());
    const UUID fresh = *selected()->levelConfig()[0].id;
    EXPECT_NE(fresh, only);
    EXPECT_EQ(selected()->levelSelected(), fresh);
    // The current scene may be null; the replacement check runs only when there was one.
    if (scene) {
        EXPECT_NE(selected()->currentScene(), scene);
    }
    rows = sceneBar()->sceneListRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->entry().tag, fresh);
    EXPECT_TRUE(rows[0]->isEdited());
}

// The list takes in what changed while it was hidden (other scenes, another tab) when it shows again.
TEST_F(CommandBarsTest, SceneListShowsWhatChangedWhileHidden) {
    settings->newLevel();
    makeWindow();
    // Two toggles open the list and close it again, so the list was built once before the changes
    // below.
    sceneBar()->toggleSceneList();
    ASSERT_EQ(sceneBar()->sceneListRows().size(), 1u);
    sceneBar()->toggleSceneList();
    ASSERT_FALSE(sceneBar()->sceneListPopover()->isVisible());

    const auto entries = threeScenes();
    sceneBar()->toggleSceneList();
    auto rows = sceneBar()->sceneListRows();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->entry(), entries[i]);
        EXPECT_EQ(rows[i]->isEdited(), i == 1);
        EXPECT_EQ(rows[i]->upButton()->isVisibleTo(rows[i]), i > 0);
        EXPECT_EQ(rows[i]->downButton()->isVisibleTo(rows[i]), i < 2);
    }
    sceneBar()->toggleSceneList();

    // newLevel switches to another tab while the list is hidden; reopening must show that tab's
    // single scene.
    settings->newLevel();
    test::flush();
    sceneBar()->toggleSceneList();
    rows = sceneBar()->sceneListRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->entry().tag, selected()->levelSelected());
    EXPECT_TRUE(rows[0]->isEdited());
}

TEST_F(CommandBarsTest, SceneListOfThreeScenes) {
    makeWindow();
    auto entries = threeScenes();
    sceneBar()->toggleSceneList();
    auto rows = sceneBar()->sceneListRows();
    ASSERT_EQ(rows.size(), 3u);
    // The first row has no up arrow and the last has no down arrow; only the second, reloaded by
    // threeScenes, is edited, shown bold with a check mark.
    const bool up[] = {false, true, true}, down[] = {true, true, false}, edited[] = {false, true, false};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->entry(), entries[i]);
        EXPECT_EQ(rows[i]->upButton()->isVisibleTo(rows[i]), up[i]);
        EXPECT_EQ(rows[i]->downButton()->isVisibleTo(rows[i]), down[i]);
        EXPECT_EQ(rows[i]->isEdited(), edited[i]);
        EXPECT_EQ(rows[i]->nameLabel()->font().bold(), edited[i]);
        EXPECT_EQ(rows[i]->checkMark()->pixmap().isNull(), !edited[i]);
    }

    // A name wider than its column ends in an ellipsis and shows whole in the tooltip.
    const QLabel* name = rows[1]->nameLabel();
    const QString whole = QString::fromStdString(entries[1].name);
    // The label shows the right-elided form of the full name at its maximum width; when the name
    // fits, elidedText returns it unchanged and the tooltip stays empty.
    EXPECT_EQ(name->text(), name->fontMetrics().elidedText(whole, Qt::ElideRight, name->maximumWidth()));
    EXPECT_EQ(name->toolTip(), name->text() == whole ? QString() : whole);
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->maximumWidth());

    // Move the first scene down: the order follows at once, and the tab is changed.
    EXPECT_FALSE(selected()->isProjectDirty()) << "showing the list is no edit";
    test::click(rows[0]->downButton());
    EXPECT_TRUE(selected()->isProjectDirty());
    // The dirty flag is reset after each edit so the next check measures only that step.
    selected()->setIsProjectDirty(false);
    entries = selected()->levelListDropdownValues();
    rows = sceneBar()->sceneListRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->entry(), entries[0]);
    EXPECT_FALSE(rows[0]->upButton()->isVisibleTo(rows[0]));
    EXPECT_TRUE(rows[1]->upButton()->isVisibleTo(rows[1]));
    // Moving the second row up puts its scene first in the tab's order.
    test::click(rows[1]->upButton());
    EXPECT_EQ(selected()->levelListDropdownValues()[0].tag, rows[1]->entry().tag);
    EXPECT_TRUE(selected()->isProjectDirty());
    selected()->setIsProjectDirty(false);

    // Cancel deletes nothing and keeps the list open.
    rows = sceneBar()->sceneListRows();
    // These rows are still current for the Close below, since the cancel changes nothing.
    const UUID doomed = rows[2]->entry().tag;
    test::click(rows[2]->trashButton());
    ASSERT_NE(sceneBar()->deleteAlert(), nullptr);
    // The bar records which scene the open confirmation is about.
    EXPECT_EQ(sceneBar()->deleteLevelTag(), doomed);
    QTest::mouseClick(sceneBar()->deleteAlert()->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    test::flush();
    EXPECT_EQ(selected()->levelConfig().size(), 3u);
    EXPECT_TRUE(sceneBar()->sceneListPopover()->isVisible());
    EXPECT_FALSE(sceneBar()->isDeleteAlertPresented());
    EXPECT_FALSE(selected()->isProjectDirty());

    // Close deletes it.
    test::click(rows[2]->trashButton());
    QTest::mouseClick(sceneBar()->deleteAlert()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    test::flush();
    EXPECT_EQ(selected()->levelConfig().size(), 2u);
    EXPECT_EQ(sceneBar()->sceneListRows().size(), 2u);
    EXPECT_TRUE(selected()->isProjectDirty());
    selected()->setIsProjectDirty(false);

    // A click on a name closes the list and shows that scene.
    rows = sceneBar()->sceneListRows();
    const UUID chosen = rows[1]->entry().tag;
    // Clicking a name is a selection, not an edit.
    test::click(rows[1]->nameLabel());
    EXPECT_FALSE(sceneBar()->isNodesPresented());
    EXPECT_FALSE(sceneBar()->sceneListPopover()->isVisible());
    EXPECT_EQ(selected()->levelSelected(), chosen);
    EXPECT_FALSE(selected()->isProjectDirty()) << "showing another scene is no edit";
    // Reopened so the check mark can be read: it has moved to the chosen scene.
    sceneBar()->toggleSceneList();
    rows = sceneBar()->sceneListRows();
    EXPECT_TRUE(rows[1]->isEdited());
    EXPECT_FALSE(rows[0]->isEdited());

    // "Add a Scene" lists a new scene and closes the list; the edited scene stays; the tab is changed.
    test::click(sceneBar()->addSceneButton());
    EXPECT_FALSE(sceneBar()->isNodesPresented());
    EXPECT_EQ(selected()->levelConfig().size(), 3u);
    EXPECT_EQ(selected()->levelSelected(), chosen);
    EXPECT_TRUE(selected()->isProjectDirty());
}

// --- sheets

TEST_F(CommandBarsTest, SheetsCloseTheColumnAndBringThePanelBackWhenDismissed) {
    QPointer<QDialog> about;
    // Replaces the About sheet with a bare dialog; the QPointer becomes null if the dialog is
    // deleted.
    popoutNavigationBarCommands::aboutSheetFactory() = [&](SceneSettings&, QWidget* parent) {
        about = new QDialog(parent);
        return about.data();
    };
    makeWindow();
    test::click(sceneBar()->roundButton());
    // Opening the column hid the panel, as in the columns test.
    EXPECT_FALSE(panel()->isVisible());
    test::click(sceneBar()->row("About"));
    EXPECT_FALSE(sceneBar()->showMenuItems());
    EXPECT_TRUE(sceneBar()->showingAbout());
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(panel()->isVisible()); // hidden while the sheet is up
    // Escape rejects the dialog, which ends showingAbout and brings the panel back.
    QTest::keyClick(about, Qt::Key_Escape);
    EXPECT_FALSE(sceneBar()->showingAbout());
    EXPECT_TRUE(panel()->isVisible());

    // Settings has no sheet yet: it is dismissed at once, the panel back.
    test::click(sceneBar()->roundButton());
    test::click(sceneBar()->row("Settings"));
    EXPECT_FALSE(sceneBar()->showingSettings());
    EXPECT_TRUE(panel()->isVisible());

    // Properties shows the level properties panel of the selected tab.
    test::click(sceneBar()->roundButton());
    // The properties factory is still the default one saved in SetUp, which puts a
    // levelPropertiesView in the sheet.
    test::click(sceneBar()->row("Properties"));
    ASSERT_TRUE(sceneBar()->presentedSheet());
    auto* panelView = sceneBar()->presentedSheet()->findChild<levelPropertiesView*>();
    ASSERT_NE(panelView, nullptr);
    EXPECT_EQ(panelView->selectedTab(), selected());
    EXPECT_EQ(panelView->size(), QSize(800, 600));
    QTest::keyClick(sceneBar()->presentedSheet(), Qt::Key_Escape);
    // Runs posted deferred deletes so a sheet closed with deleteLater is gone before the flags are
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sceneBar()->isPropertiesPresented());
    EXPECT_TRUE(panel()->isVisible());

    // Properties: an 800 x 600 sheet; its content going flips the panel whatever the flags say.
    QPointer<QWidget> content;
    Binding<bool> presented;
    // The replacement factory keeps the flag binding and builds a bare widget, so the test can
    // close the sheet from the content's side.
    popoutNavigationBarCommands::propertiesContentFactory() = [&](SceneSettings&, projectTabPtr tab,
                                                                  Binding<bool> flag) {
        EXPECT_EQ(tab, selected());
        presented = flag;
        content = new QWidget;
        return content.data();
    };
    // The panel is hidden by hand before the sheet opens, yet it is expected back when the content
    // closes its sheet.
    window->toggleFloatingMenu(); // hidden by hand
    ASSERT_FALSE(panel()->isVisible());
    test::click(sceneBar()->roundButton());
    test::click(sceneBar()->row("Properties"));
    EXPECT_TRUE(sceneBar()->isPropertiesPresented());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), QSize(800, 600));
    EXPECT_TRUE(presented.get());
    // Setting the binding to false is how the content closes its sheet.
    presented.set(false); // the content closes its own sheet
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The QPointer being null shows the content widget was deleted along with its sheet.
    EXPECT_FALSE(content);
    EXPECT_FALSE(sceneBar()->isPropertiesPresented());
    EXPECT_TRUE(panel()->isVisible());
}

// --- statistics

TEST_F(CommandBarsTest, StatisticsOfATwoLevelFile) {
    // Builds two levels whose counts differ for each kind, so the selected and all figures of each
    // row can be told apart.
    Level first, second;
    first.obstacles = std::vector<ObstacleLevelItem>(2);
    Coins coins;
    Coin three, plain, none;
    three.repeatCount = 3;
    none.repeatCount = 0;
    // Repeat counts of 3, the default and 0; the expected total of 4 counts the coin left at its
    // default as one.
    coins.coins = std::vector<Coin>{three, plain, none};
    first.coins = coins;
    CharacterLevelItem enemy, friendly, alien, unnamed;
    enemy.charClassType = "enemy";
    friendly.charClassType = "friendly";
    alien.charClassType = "alien";
    // Two enemies and one friendly, plus two characters of another class or none that count as
    // neither.
    first.characters = std::vector<CharacterLevelItem>{enemy, enemy, friendly, alien, unnamed};
    second.obstacles = std::vector<ObstacleLevelItem>(3);
    CheckPointData checkpoints;
    checkpoints.locations = std::vector<CheckPointLocation>(2);
    second.checkpoints = checkpoints;
    Artifacts artifacts;
    artifacts.artifacts = std::vector<Artifact>(4);
    second.artifacts = artifacts;
    second.characters = std::vector<CharacterLevelItem>{friendly};
    makeWindow();
    projectTabPtr tab = selected();
    tab->setLevelConfig({first, second});
    tab->refreshLevelList();
    // The first level is selected, so the selected figures come from it and the all figures from
    // both levels.
    tab->setLevelSelected(*first.id);
    test::flush();

    test::click(sceneBar()->roundButton());
    test::click(sceneBar()->row("Statistics"));
    ASSERT_TRUE(sceneBar()->statisticsPopover()->isVisible());
    auto* view = qobject_cast<statisticsView*>(sceneBar()->statisticsPopover()->content());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(400, 480));
    // Counts come back as strings, the form in which the view shows them.
    EXPECT_EQ(view->scenesInLevel(), "2");
    const struct {
        const char* label;
        const char* selected;
        const char* all;
    } cases[] = {{"Obstacles", "2", "5"},   {"Coins", "4", "4"},   {"Artifacts", "0", "4"},
                 {"Checkpoints", "0", "2"}, {"Enemies", "2", "2"}, {"Friendlies", "1", "2"}};
    for (const auto& c : cases) {
        EXPECT_EQ(view->count(c.label, false), c.selected) << c.label;
        EXPECT_EQ(view->count(c.label, true), c.all) << c.label;
    }
    // Recomputed on a change; an id that names no level shows 0 for the selected scene.
    tab->setLevelSelected(UUID());
    test::flush();
    EXPECT_EQ(view->count("Obstacles", false), "0");
    EXPECT_EQ(view->count("Obstacles", true), "5");
    // The statistics view holds no buttons.
    EXPECT_TRUE(view->findChildren<QAbstractButton*>().empty());
    sceneBar()->statisticsPopover()->hide();
    EXPECT_FALSE(sceneBar()->isStatsPresented());
}

// --- scene size

TEST_F(CommandBarsTest, SceneSizeHandlersReachTheSceneAndMarkTheTabChanged) {
    makeWindow();
    projectTabPtr tab = selected();
    auto scene = tab->currentScene();
    ASSERT_NE(scene, nullptr);
    // Cleared before the popover opens, so any write the view makes for its first values would
    // show as dirty.
    tab->setIsProjectDirty(false);
    tab->setSelectedSceneOrientation(sceneOrientationType::landscape);
    test::flush();
    sceneBar()->toggleSceneSizes();
    ASSERT_TRUE(sceneBar()->sceneSizePopover()->isVisible());
    auto* view = qobject_cast<sceneSizeSelectionView*>(sceneBar()->sceneSizePopover()->content());
    ASSERT_NE(view, nullptr);
    test::flush();
    EXPECT_FALSE(tab->isProjectDirty()); // nothing runs for the values shown first
    // 17 entries: "Select..." followed by the devices, each with its width and height for the
    // current orientation.
    EXPECT_EQ(view->devicePicker()->count(), 17);
    EXPECT_EQ(view->devicePicker()->itemText(0), "Select...");
    EXPECT_EQ(view->devicePicker()->itemText(1), "Default Device {w: 874, h: 402 }");

    // Scale mode.
    view->scaleModePicker()->setCurrentIndex(0);
    test::flush();
    EXPECT_EQ(tab->selectedScaleMode(), platform::SKSceneScaleMode::fill);
    EXPECT_EQ(scene->sceneScaleMode, platform::SKSceneScaleMode::fill);
    EXPECT_EQ(scene->scaleMode, platform::SKSceneScaleMode::fill);
    EXPECT_TRUE(tab->isProjectDirty());

    // Size from the stepper, at every step.
    tab->setIsProjectDirty(false);
    const CGSize before = tab->selectedSceneSize();
    // One press raises the width by exactly 1, and the tab and the scene both take it before the
    // flush.
    test::click(view->sizeStepper()->widthPlus());
    EXPECT_EQ(tab->selectedSceneSize().width, before.width + 1);
    EXPECT_EQ(scene->sceneSize.width, before.width + 1);
    EXPECT_EQ(scene->size.width, before.width + 1);
    test::flush();
    EXPECT_TRUE(tab->isProjectDirty());

    // Orientation: the scene's orientation only, the size stays; the entries swap.
    tab->setIsProjectDirty(false);
    // Index 0 of the orientation picker is portrait; only the orientation changes, while the
    // device entries swap from 874 by 402 to 402 by 874.
    view->orientationPicker()->setCurrentIndex(0);
    test::flush();
    EXPECT_TRUE(tab->isProjectDirty());
    EXPECT_EQ(tab->selectedSceneOrientation(), sceneOrientationType::portrait);
    EXPECT_EQ(scene->sceneOrientation, sceneOrientationType::portrait);
    EXPECT_EQ(tab->selectedSceneSize().width, before.width + 1);
    EXPECT_EQ(view->devicePicker()->itemText(1), "Default Device {w: 402, h: 874 }");

    // A device in portrait: swapped, written to the tab and the scene, then "Select..." again.
    tab->setIsProjectDirty(false);
    // With the tab in portrait, the device is applied as 402 by 874, and the picker returns to its
    // "Select..." entry at index 0 afterwards.
    view->devicePicker()->setCurrentIndex(1);
    test::flush();
    EXPECT_TRUE(tab->isProjectDirty());
    EXPECT_EQ(tab->selectedSceneSize(), (CGSize{402, 874}));
    EXPECT_EQ(scene->sceneSize, (CGSize{402, 874}));
    EXPECT_EQ(scene->size, (CGSize{402, 874}));
    EXPECT_EQ(view->selectedDevice(), deviceName::none);
    EXPECT_EQ(view->devicePicker()->currentIndex(), 0);
    // The same device twice applies it twice.
    tab->setSelectedSceneSize({10, 10});
    test::flush();
    view->devicePicker()->setCurrentIndex(1);
    test::flush();
    EXPECT_EQ(tab->selectedSceneSize(), (CGSize{402, 874}));

    // The anchor point reaches the scene and survives a refresh.
    tab->setIsProjectDirty(false);
    // One press of the x plus is expected to give 1.5 for the anchor's x in the tab and in the
    // scene.
    test::click(view->anchorStepper()->xPlus());
    test::flush();
    EXPECT_TRUE(tab->isProjectDirty());
    EXPECT_EQ(tab->selectedAnchorPoint().x, 1.5);
    EXPECT_EQ(scene->sceneAnchorPoint.x, 1.5);
    EXPECT_EQ(scene->anchorPoint.x, 1.5);
    // Changing the scale mode afterwards must not reset the scene's anchor point.
    view->scaleModePicker()->setCurrentIndex(2);
    test::flush();
    EXPECT_EQ(scene->anchorPoint.x, 1.5);

    // Choosing "Select..." changes nothing (the picker shows another entry first, so the choice is sent).
    tab->setIsProjectDirty(false);
    const CGSize shown = tab->selectedSceneSize();
    {
        // Signals are blocked only inside this block, so index 3 is shown without applying that
        // device. QComboBox signals only a change of index, so the move to 0 below does emit.
        const QSignalBlocker quiet(view->devicePicker());
        view->devicePicker()->setCurrentIndex(3);
    }
    view->devicePicker()->setCurrentIndex(0);
    test::flush();
    EXPECT_FALSE(tab->isProjectDirty());
    EXPECT_EQ(tab->selectedSceneSize(), shown);

    // Showing a level again (its own settings written into the tab) is no edit.
    Level other;
    // The new level's own settings give a 300 by 200 size in portrait.
    other.settings.size = "{300,200}";
    other.settings.scaleMode = "resizeFill";
    other.settings.anchorPoint = "{0,0}";
    other.settings.sceneOrientation = "portrait";
    std::vector<Level> levels = tab->levelConfig();
    levels.push_back(other);
    tab->setLevelConfig(levels);
    test::flush();
    tab->setIsProjectDirty(false);
    // reloadScene writes the level's own settings into the tab, which must not count as an edit.
    tab->reloadScene(*other.id);
    test::flush();
    EXPECT_EQ(tab->selectedSceneSize(), (CGSize{300, 200}));
    EXPECT_FALSE(tab->isProjectDirty());
}

TEST_F(CommandBarsTest, SceneSizeWithoutASceneStillWritesTheTab) {
    makeWindow();
    projectTabPtr tab = selected();
    // With no current scene, the view has only the tab to write to.
    tab->setCurrentScene(nullptr);
    tab->setSelectedSceneOrientation(sceneOrientationType::landscape);
    test::flush();
    // The view is built directly on the stack rather than inside a popover.
    sceneSizeSelectionView view(*settings, tab);
    view.orientationPicker()->setCurrentIndex(0);
    view.scaleModePicker()->setCurrentIndex(3);
    // Chosen after the orientation change, so the size lands in portrait as 940 by 1956.
    view.devicePicker()->setCurrentIndex(16); // iPad
    test::flush();
    // Going by these checks, orientation index 0 is portrait and scale mode index 3 is resizeFill.
    EXPECT_EQ(tab->selectedSceneOrientation(), sceneOrientationType::portrait);
    EXPECT_EQ(tab->selectedScaleMode(), platform::SKSceneScaleMode::resizeFill);
    EXPECT_EQ(tab->selectedSceneSize(), (CGSize{940, 1956}));
    EXPECT_TRUE(tab->isProjectDirty());
    // Entry texts: the display name and the screen size, "%.0f", swapped unless landscape.
    EXPECT_EQ(
        sceneSizeSelectionView::deviceEntryText(deviceName::iPhoneSE3rdGen, sceneOrientationType::landscape),
        "iPhone SE (3rd generation) {w: 667, h: 375 }");
    EXPECT_EQ(sceneSizeSelectionView::deviceEntryText(deviceName::iPhone16, sceneOrientationType::portrait),
              "iPhone 16 {w: 393, h: 852 }");
}

// --- screenshots

TEST_F(CommandBarsTest, Screenshots) {
    const std::string level = levelFile("Meadow");
    // Opened before the window exists so it shows as the selected tab; threeScenes then gives the
    // list three rows.
    ASSERT_TRUE(settings->openLevel(level).opened);
    makeWindow();
    threeScenes();
    for (bool dark : {false, true}) {
        // Each pass renders in one appearance, light first.
        settings->setIsDark(dark);
        test::flush();
        test::click(sceneBar()->roundButton());
        test::click(fileBar()->roundButton());
        QCoreApplication::processEvents();
        // Both columns are open for the window shot.
        EXPECT_TRUE(test::saveScreenshot(window.get(), dark ? "command-bars-dark" : "command-bars-light"));
        const QString suffix = dark ? QStringLiteral("-dark") : QString();
        sceneBar()->toggleSceneList();
        EXPECT_TRUE(test::saveScreenshot(sceneBar()->sceneListPopover(), "scene-list" + suffix));
        // Each popover is hidden before the next opens, so each shot shows exactly one popover.
        sceneBar()->sceneListPopover()->hide();
        sceneBar()->toggleSceneSizes();
        EXPECT_TRUE(test::saveScreenshot(sceneBar()->sceneSizePopover(), "scene-size" + suffix));
        sceneBar()->sceneSizePopover()->hide();
        sceneBar()->toggleStatistics();
        EXPECT_TRUE(test::saveScreenshot(sceneBar()->statisticsPopover(), "statistics" + suffix));
        sceneBar()->statisticsPopover()->hide();
        // Closing both columns through their backdrops means the next pass's clicks open them
        // again.
        test::click(fileBar()->backdrop());
        test::click(sceneBar()->backdrop());
    }
}

} // namespace
