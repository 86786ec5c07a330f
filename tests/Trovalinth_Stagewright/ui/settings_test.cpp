// The Settings sheet: its tabs, the dark-mode switch, the Workspace tab's writes into a temporary
// workspace, the debug options and the reset.

#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/PermissionsView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/WorkspaceSettingsView.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "aux_model_fixture.h"
#include "platform/foundation/output.h"
#include "platform/scene/view/skview.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

// Each test starts from the `AuxModelTest` fixture. It provides the bookmark and permission
// managers, `openNewWorkspace`, and `settingsRows` for reading the stored workspace row.
class SettingsTest : public test::AuxModelTest {
protected:
    // The sheet takes the test's own `SceneSettings` plus the fixture's managers. The `unique_ptr`
    // makes the test own the sheet and destroy it when the test ends.
    std::unique_ptr<appSettingsView> makeSheet(SceneSettings& settings) {
        return std::make_unique<appSettingsView>(settings, bookmarksManager(),
                                                 *permissionManager().openPanelManager);
    }
    // A choice in a pop-up picker, as the user makes it.
    static void choose(QComboBox* box, const QString& text) {
        // `findText` returns -1 when the text is not in the list. A failed `ASSERT` inside this
        // void helper only returns from `choose`, so the calling test keeps running.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // `setCurrentIndex` does not emit `activated`, which Qt emits only for user interaction.
        // The signal is emitted by hand so the picker acts as if the user chose.
        box->setCurrentIndex(index);
        emit box->activated(index);
        // Runs pending updates so the write the choice causes is visible to the next check.
        test::flush();
    }
};

TEST_F(SettingsTest, OpensOnGeneralWithThreeTabsAndTheSwitchWritesTheAppearance) {
    SceneSettings settings;
    auto sheet = makeSheet(settings);
    sheet->open();
    QTabWidget* tabs = sheet->tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Workspace");
    EXPECT_EQ(tabs->tabText(2), "Permissions");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tabs->tabIcon(i).isNull());
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The tab widget's height must be at least 400.
    EXPECT_GE(tabs->height(), 400);

    ToggleSwitch* dark = sheet->generalTab()->darkModeSwitch();
    EXPECT_FALSE(dark->isChecked());
    // The first click turns dark on and stores true under "isDark". After the second click the key
    // is still present but false, so turning dark off writes false rather than removing the key.
    test::click(dark);
    EXPECT_TRUE(settings.isDark());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("isDark"));
    test::click(dark);
    EXPECT_FALSE(settings.isDark());
    EXPECT_TRUE(UserDefaults::standard().contains("isDark"));
    EXPECT_FALSE(UserDefaults::standard().boolForKey("isDark"));
    // The switch follows the model, whoever changes it.
    settings.setIsDark(true);
    test::flush();
    EXPECT_TRUE(dark->isChecked());

    // "Done" closes the sheet and undoes nothing.
    test::click(sheet->doneButton());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(settings.isDark());
}

TEST_F(SettingsTest, WithoutAWorkspaceTheWorkspaceTabAndTheResetAreDisabled) {
    SceneSettings settings;
    auto sheet = makeSheet(settings);
    // No workspace was opened in this test, so the Workspace tab and the reset button start
    // disabled.
    EXPECT_FALSE(sheet->workspaceTab()->isEnabled());
    EXPECT_FALSE(sheet->resetButton()->isEnabled());
    // Nothing is written anywhere, not in the working directory either.
    platform::CapturedOutput output;
    sheet->resetSettings();
    EXPECT_TRUE(output.lines().empty());
    // The relative path checks the current working directory for a stray workspace file.
    EXPECT_FALSE(QFile::exists("editor.xspace"));
}

TEST_F(SettingsTest, EachWorkspaceControlStoresItsTextOnChangeOnly) {
    SceneSettings settings;
    const std::string workspace = openNewWorkspace(settings);
    sceneSizes row;
    row.name = trovalinth::deviceName::defaultDevice;
    row.size = {10, 10};
    // A 10×10 default-device row is set before the sheet is built, so the size typed later must
    // replace it.
    settings.setSceneSizesList({row});
    const auto before = settingsRows(workspace);
    ASSERT_EQ(before.size(), 1u);

    // Output capture starts before the sheet is constructed, so any write made on construction
    // would show up as a line.
    platform::CapturedOutput output;
    auto sheet = makeSheet(settings);
    appWorkspaceView* tab = sheet->workspaceTab();
    ASSERT_TRUE(tab->isEnabled());
    test::flush();
    // Showing the starting values writes nothing.
    EXPECT_EQ(settingsRows(workspace), before);
    EXPECT_TRUE(output.lines().empty());

    // The size, through its fields.
    test::typeInto(tab->sceneSizeStepper()->widthField(), "1024");
    test::typeInto(tab->sceneSizeStepper()->heightField(), "768");
    // The typed size is stored as "{1024.0,768.0}", one decimal per side. It also reaches the
    // `currentAppConfig` default and the settings' default-device row.
    EXPECT_EQ(settingsRows(workspace)[0]["defaultSceneSize"], "{1024.0,768.0}");
    EXPECT_EQ(currentAppConfig.base.defaultSceneSize, (platform::CGSize{1024, 768}));
    bool found = false;
    for (const sceneSizes& entry : settings.sceneSizesList())
        if (entry.name == trovalinth::deviceName::defaultDevice) {
            found = true;
            EXPECT_EQ(entry.size, (platform::CGSize{1024, 768}));
        }
    EXPECT_TRUE(found);

    struct Case {
        QComboBox* picker;
        const char* choice;
        const char* column;
        const char* stored;
    };
    // Portrait and then Landscape are chosen on the same picker, so the orientation left after the
    // loop is landscape, as the check after the loop expects. Each case checks the stored text for
    // its column.
    const Case cases[] = {
        {tab->orientationPicker(), "Portrait", "defaultSceneOrientation", "portrait"},
        {tab->orientationPicker(), "Landscape", "defaultSceneOrientation", "landscape"},
        {tab->scaleModePicker(), "resizeFill", "defaultScaleMode", "resizeFill"},
        {tab->imageScalePicker(), "x3", "defaultImageScale", "x3"},
        {tab->imageTypePicker(), "jpg", "defaultImageType", "jpg"},
    };
    for (const Case& c : cases) {
        // `SCOPED_TRACE` adds the choice to any failure inside this iteration.
        SCOPED_TRACE(c.choice);
        choose(c.picker, c.choice);
        EXPECT_EQ(settingsRows(workspace)[0][c.column], c.stored);
    }
    EXPECT_EQ(currentAppConfig.base.defaultSceneOrientation, trovalinth::sceneOrientationType::landscape);
    EXPECT_EQ(currentAppConfig.base.defaultScaleMode, "resizeFill");
    EXPECT_EQ(currentAppConfig.base.defaultImageScale, trovalinth::imageScaling::x3);
    EXPECT_EQ(currentAppConfig.base.defaultImageType, trovalinth::imageType::jpg);
    // The picker lists are the cases in their order.
    EXPECT_EQ(tab->imageTypePicker()->count(), 6);
    EXPECT_EQ(tab->imageTypePicker()->itemText(0), "gif");
    EXPECT_EQ(tab->scaleModePicker()->itemText(0), "fill");

    // The anchor point: buttons only, in steps of 0.5 within 0...1.
    LabelledPointStepper* anchor = tab->anchorPointStepper();
    EXPECT_FALSE(anchor->xField()->isEnabled());
    test::click(anchor->xMinus());
    EXPECT_EQ(settingsRows(workspace)[0]["defaultAnchorPoint"], "{0.0,0.5}");
    EXPECT_FALSE(anchor->xMinus()->isEnabled());
    test::click(anchor->yPlus());
    EXPECT_EQ(settingsRows(workspace)[0]["defaultAnchorPoint"], "{0.0,1.0}");
    EXPECT_FALSE(anchor->yPlus()->isEnabled());
    EXPECT_EQ(currentAppConfig.base.defaultAnchorPoint, (platform::CGPoint{0, 1}));

    // One row still; the sound type untouched.
    const auto after = settingsRows(workspace);
    // Every change above updated the same single row rather than appending a new one.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].at("defaultSoundType"), before[0].at("defaultSoundType"));
}

TEST_F(SettingsTest, DebugOptionsAreSortedToggledStoredAndCounted) {
    SceneSettings settings;
    const std::string workspace = openNewWorkspace(settings);
    auto sheet = makeSheet(settings);
    sheet->show();
    appWorkspaceView* tab = sheet->workspaceTab();
    sheet->tabs()->setCurrentWidget(tab);
    // The badge shows how many options are chosen, starting from "0.circle".
    EXPECT_EQ(tab->debugOptionsButton()->badgeSymbol(), "0.circle");

    // The sorted list holds every option except none, in alphabetical order of their names.
    // `row(none)` being null below confirms that none has no row.
    EXPECT_EQ(getCustomPickerContent::sortedDebugOptions(),
              (std::vector<DebugOption>{DebugOption::showsDrawCount, DebugOption::showsFPS,
                                        DebugOption::showsFields, DebugOption::showsNodeCount,
                                        DebugOption::showsPhysics, DebugOption::showsQuadCount}));
    test::click(tab->debugOptionsButton());
    EXPECT_TRUE(tab->showingDebugOptionsPopover());
    getCustomPickerContent* popover = tab->debugOptionsPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->size(), QSize(300, 180));
    EXPECT_EQ(popover->row(DebugOption::none), nullptr);

    // Options are stored in click order, not sorted order, joined with commas. Removing one leaves
    // the rest, and removing all stores an empty string with badge "0.circle".
    test::click(popover->row(DebugOption::showsPhysics));
    test::click(popover->row(DebugOption::showsFPS));
    EXPECT_EQ(settingsRows(workspace)[0]["debugOptions"], "showsPhysics,showsFPS");
    EXPECT_EQ(currentAppConfig.debugOptions,
              (std::vector<DebugOption>{DebugOption::showsPhysics, DebugOption::showsFPS}));
    EXPECT_EQ(tab->debugOptionsButton()->text(), "showsPhysics,showsFPS");
    EXPECT_EQ(tab->debugOptionsButton()->badgeSymbol(), "2.circle");
    test::click(popover->row(DebugOption::showsPhysics));
    EXPECT_EQ(settingsRows(workspace)[0]["debugOptions"], "showsFPS");
    test::click(popover->row(DebugOption::showsFPS));
    EXPECT_EQ(settingsRows(workspace)[0]["debugOptions"], "");
    EXPECT_EQ(tab->debugOptionsButton()->badgeSymbol(), "0.circle");

    // In each appearance one option is turned on for the screenshot and then off again, so no
    // option stays chosen.
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        test::click(popover->row(DebugOption::showsNodeCount));
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(popover, dark ? "settings-debug-options-dark"
                                                       : "settings-debug-options-light"));
        test::click(popover->row(DebugOption::showsNodeCount));
    }
    popover->hide();
    // Hiding the popover clears `showingDebugOptionsPopover`.
    EXPECT_FALSE(tab->showingDebugOptionsPopover());
}

TEST_F(SettingsTest, DebugOptionsReachEveryTabWithASceneViewAndSkipTheOthers) {
    SceneSettings settings;
    const std::string workspace = openNewWorkspace(settings);
    ASSERT_FALSE(settings.projectTabs().empty());
    std::vector<DebugOption> chosen;
    // The popover is built directly on the settings, with a vector it records choices in.
    getCustomPickerContent popover(settings, chosen);
    // The first tab's scene shown in a view; any other tab has none.
    const projectTabPtr& shown = settings.projectTabs().front();
    ASSERT_TRUE(shown->currentScene());
    platform::SKView view;
    // Only the first tab's scene is presented in a view, so the options reach this view through
    // that tab's scene.
    view.presentScene(shown->currentScene());
    // `optionTapped` toggles each option. Tapping showsPhysics a second time turns it off and
    // leaves showsFPS on.
    popover.optionTapped(DebugOption::showsPhysics);
    popover.optionTapped(DebugOption::showsFPS);
    EXPECT_TRUE(view.showsPhysics);
    EXPECT_TRUE(view.showsFPS);
    EXPECT_FALSE(view.showsNodeCount);
    popover.optionTapped(DebugOption::showsPhysics);
    EXPECT_FALSE(view.showsPhysics);
    EXPECT_TRUE(view.showsFPS);
    view.presentScene(nullptr);
    // The stored text and the config hold the one option that stayed on.
    EXPECT_EQ(settingsRows(workspace)[0]["debugOptions"], "showsFPS");
    EXPECT_EQ(currentAppConfig.debugOptions, std::vector<DebugOption>{DebugOption::showsFPS});
}

TEST_F(SettingsTest, HoverIsDeferredAndItsCursorBalanced) {
    SceneSettings settings;
    openNewWorkspace(settings);
    std::vector<DebugOption> chosen;
    auto popover = std::make_unique<getCustomPickerContent>(settings, chosen);
    // `hoverChanged` acts later, not at once. Until events are processed, both the hovered item
    // and the override cursor stay unset.
    popover->hoverChanged(true, DebugOption::showsFPS);
    EXPECT_FALSE(popover->hoverItemSelected().has_value());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QCoreApplication::processEvents();
    // After the events run, the hovered item holds the option's name and a pointing-hand cursor
    // has been pushed.
    EXPECT_EQ(popover->hoverItemSelected(), "showsFPS");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // Ending the hover clears the item to an empty string, not to nullopt, and pops the cursor.
    popover->hoverChanged(false, DebugOption::showsFPS);
    QCoreApplication::processEvents();
    EXPECT_EQ(popover->hoverItemSelected(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Gone while hovered: what it pushed is popped.
    popover->hoverChanged(true, DebugOption::showsPhysics);
    QCoreApplication::processEvents();
    // Destroying the popover while it is hovered must pop the cursor it pushed. Otherwise the
    // application's override-cursor stack keeps that cursor.
    popover.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SettingsTest, ResetRestoresOneDefaultRowAndTurnsDarkOffWithoutWritingADefault) {
    SceneSettings settings;
    const std::string workspace = openNewWorkspace(settings);
    // The defaults are read right after the workspace is created, before any edit.
    const auto defaults = settingsRows(workspace);
    auto sheet = makeSheet(settings);
    sheet->open();
    test::click(sheet->generalTab()->darkModeSwitch()); // dark on, stored
    ASSERT_TRUE(UserDefaults::standard().boolForKey("isDark"));
    // x1 differs from the default x2, so the stored row differs from the defaults before the
    // reset.
    choose(sheet->workspaceTab()->imageScalePicker(), "x1");
    ASSERT_NE(settingsRows(workspace), defaults);

    // The reset rewrites the row to its defaults, puts the image scale back to x2, and turns dark
    // off in both the model and the switch. It does not rewrite the stored "isDark".
    test::click(sheet->resetButton());
    EXPECT_EQ(settingsRows(workspace), defaults);
    EXPECT_EQ(currentAppConfig.base.defaultImageScale, trovalinth::imageScaling::x2);
    EXPECT_FALSE(settings.isDark());
    EXPECT_FALSE(sheet->generalTab()->darkModeSwitch()->isChecked());
    // The reset is no edit of the switch: the stored appearance stays.
    EXPECT_TRUE(UserDefaults::standard().boolForKey("isDark"));
    EXPECT_TRUE(sheet->isVisible()); // the sheet stays open
}

// From the keyboard: Tab reaches the dark-mode switch, "Reset settings" and "Done", each drawn with a
// focus mark while it has the focus; Space works the one focused. Screenshots with "Reset settings"
// focused.
TEST_F(SettingsTest, TabReachesTheSwitchAndTheButtonsAndEachShowsTheFocus) {
    SceneSettings settings;
    openNewWorkspace(settings);
    auto sheet = makeSheet(settings);
    sheet->show();
    // The sheet is made the active window so key presses and focus changes reach it.
    QApplication::setActiveWindow(sheet.get());
    QCoreApplication::processEvents();
    ToggleSwitch* dark = sheet->generalTab()->darkModeSwitch();
    QWidget* const controls[] = {dark, sheet->resetButton(), sheet->doneButton()};
    for (QWidget* control : controls) {
        // Each control's image is grabbed before it has the focus. Comparing it with the image
        // taken after shows that a focus mark was drawn.
        const QImage before = control->grab().toImage();
        bool reached = false;
        // Up to 20 Tab presses are allowed. Each goes to the focused widget, or to the sheet when
        // no widget has the focus.
        for (int i = 0; i < 20 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.get(),
                            Qt::Key_Tab);
            reached = QApplication::focusWidget() == control;
        }
        // On failure, the message names the class of the control Tab never reached.
        ASSERT_TRUE(reached) << control->metaObject()->className();
        EXPECT_NE(control->grab().toImage(), before) << control->metaObject()->className();
        if (control == sheet->resetButton()) {
            for (bool appearance : {false, true}) {
                // The model and the `Theme` are both set so the sheet's state and colours agree.
                // The flush and event processing let it repaint before the screenshot.
                settings.setIsDark(appearance);
                Theme::setDark(appearance);
                test::flush();
                QCoreApplication::processEvents();
                EXPECT_TRUE(test::saveScreenshot(sheet.get(), appearance ? "settings-focus-dark"
                                                                         : "settings-focus-light"));
            }
            // The appearance goes back to light before Tab moves on to Done.
            settings.setIsDark(false);
            Theme::setDark(false);
            test::flush();
        }
    }
    // Space on the focused switch turns the dark appearance on.
    dark->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dark, Qt::Key_Space);
    test::flush();
    EXPECT_TRUE(settings.isDark());
    settings.setIsDark(false);
    test::flush();
    Theme::setDark(false);
}

TEST_F(SettingsTest, Screenshots) {
    SceneSettings settings;
    openNewWorkspace(settings);
    // A bookmark for the Game folder is saved before the sheet is built, so the screenshots are
    // taken with it in place.
    bookmarksManager().saveBookmark(path("Game") + "/", path("Game") + "/");
    auto sheet = makeSheet(settings);
    sheet->show();
    const char* names[] = {"settings-general", "settings-workspace", "settings-permissions"};
    // The three tabs are visited in the order of the names, each in light and dark. Each
    // screenshot name gets the "-light" or "-dark" suffix.
    for (int i = 0; i < 3; ++i) {
        sheet->tabs()->setCurrentIndex(i);
        for (bool dark : {false, true}) {
            settings.setIsDark(dark);
            Theme::setDark(dark);
            test::flush();
            QCoreApplication::processEvents();
            EXPECT_TRUE(test::saveScreenshot(sheet.get(), QString(names[i]) + (dark ? "-dark" : "-light")));
        }
    }
}

} // namespace
} // namespace stagewright
