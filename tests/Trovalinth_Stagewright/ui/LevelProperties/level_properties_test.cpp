// The level properties panel: its sheet and strip, the seven tabs loading from the level without
// writing, the user's edits stored into the panel's own tab (dirty, and carried by a save), sounds
// written back per record, the preview's one access check, and screenshots.

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/propertiesTabs.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/MainWindow/SceneCommandBar.h"
#include "Trovalinth_Stagewright/Views/Panels/levelSoundView.h"
#include "level_properties_fixture.h"
#include "platform/foundation/output.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::flush;

// Adds two helpers to the fixture's workspace and two-level tab. Each test reaches the views
// through them, and never through a main window unless it builds one itself.
class LevelPropertiesTest : public test::LevelPropertiesFixture {
protected:
    // Builds one tab view of the template type for the fixture's tab, so the type must take
    // (SceneSettings&, projectTabPtr). The view is sized and shown, and flushed before it is
    // returned, so it has loaded from the level by the time the caller asserts. The caller owns
    // it, and the tests scope each view in a block so it is destroyed before the next one is
    // built.
    template <class View> std::unique_ptr<View> showTab() {
        auto view = std::make_unique<View>(*settings, tab);
        view->resize(800, 496);
        view->show();
        flush();
        return view;
    }

    // Sends an enter event, with all three points at (5, 5), or a bare Leave event, straight to
    // the widget. The following processEvents lets queued reactions run before the caller checks
    // them, such as the highlight and the pushed cursor.
    static void hover(QWidget* widget, bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget, &leave);
        }
        QApplication::processEvents();
    }
};

// presentLevelProperties gives back the sheet, or null when there is no tab. It raises the bound
// flag only when it does give one back.
TEST_F(LevelPropertiesTest, TheSheetOpensForATabWithSevenCellsAndCloseClearsTheFlagOnTheNextTurn) {
    QMainWindow window;
    window.resize(1000, 760);
    window.show();
    auto presented = Binding<bool>::state(false);

    // Without a tab there is no sheet.
    EXPECT_EQ(presentLevelProperties(*settings, nullptr, presented, &window), nullptr);
    EXPECT_FALSE(presented.get());

    // A QPointer, so that it reads as null once the deferred delete has run; the test checks that
    // further down.
    QPointer<QDialog> sheet = presentLevelProperties(*settings, tab, presented, &window);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(presented.get());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(800, 600));
    auto* panel = sheet->findChild<levelPropertiesView*>();
    ASSERT_TRUE(panel);
    levelPropertiesTabView* strip = panel->strip();

    const QStringList titles{"Background", "Checkpoint", "Coins",    "Shields",
                             "Artifacts",  "Level end",  "Phase end"};
    ASSERT_EQ(strip->count(), 7);
    // Each of the seven cells in turn: its caption and title in strip order, its x greater than
    // the previous cell's, its right edge left of the Close tile, and a fixed size of 89 by 84.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(strip->cell(i)->captions(), QStringList{titles[i]});
        EXPECT_EQ(strip->tab(i).title, titles[i]);
        // Left to right, then the Close tile.
        if (i > 0) {
            EXPECT_GT(strip->cell(i)->x(), strip->cell(i - 1)->x());
        }
        EXPECT_TRUE(strip->cell(i)->geometry().right() < strip->closeTile()->x());
        EXPECT_EQ(strip->cell(i)->size(), QSize(89, 84));
    }
    // The third cell, Coins, stands for the coin kind of object.
    EXPECT_EQ(strip->tab(2).property, trovalinth::sceneObjectType::coin);
    EXPECT_EQ(strip->closeTile()->captions(), QStringList{"Close"});
    EXPECT_EQ(strip->closeTile()->size(), QSize(90, 90));
    // The Close tile ends inside the sheet's 800-pixel width.
    EXPECT_LE(strip->closeTile()->geometry().right(), 800);

    // Background first, nothing hovered.
    EXPECT_EQ(strip->selection(), 0);
    EXPECT_TRUE(qobject_cast<propertiesBackgroundView*>(strip->content()));
    EXPECT_EQ(strip->hovered(), std::vector<bool>(7, false));
    EXPECT_FALSE(strip->closeHovered());
    EXPECT_TRUE(strip->cell(0)->isHighlighted());
    EXPECT_FALSE(strip->cell(1)->isHighlighted());

    // A click selects at once; a hovered cell looks like a selected one, and leaving the selected cell
    // keeps its highlight.
    QTest::mouseClick(strip->cell(2), Qt::LeftButton);
    EXPECT_EQ(strip->selection(), 2);
    EXPECT_TRUE(qobject_cast<propertiesCoinsView*>(strip->content()));
    hover(strip->cell(4), true);
    EXPECT_TRUE(strip->cell(4)->isHighlighted());
    EXPECT_TRUE(strip->hovered()[4]);
    // Hovering and then leaving cell 2 keeps its highlight because it is selected. Cell 4, hovered
    // only, loses its highlight when left.
    hover(strip->cell(2), true);
    hover(strip->cell(2), false);
    EXPECT_TRUE(strip->cell(2)->isHighlighted());
    hover(strip->cell(4), false);
    EXPECT_FALSE(strip->cell(4)->isHighlighted());

    // The cursor is pushed while a tile is hovered and given back by a tile that goes while hovered.
    hover(strip->closeTile(), true);
    EXPECT_TRUE(strip->closeHovered());
    EXPECT_TRUE(QApplication::overrideCursor());

    // Close: the flag clears on the next turn and the sheet goes.
    QTest::mouseClick(strip->closeTile(), Qt::LeftButton);
    // The click alone leaves the flag raised. It clears only after processEvents, one turn of the
    // event loop later.
    EXPECT_TRUE(presented.get());
    QApplication::processEvents();
    EXPECT_FALSE(presented.get());
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // Runs the deleteLater calls that are due, so the QPointer goes null. The cursor pushed on
    // hover has been given back by now.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(QApplication::overrideCursor());

    // Each opening starts on Background again; Escape dismisses and clears the flag too.
    sheet = presentLevelProperties(*settings, tab, presented, &window);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<levelPropertiesView*>()->strip()->selection(), 0);
    // Escape clears the flag with no extra processEvents, unlike Close. The sheet still needs the
    // deferred delete before it is gone.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(presented.get());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
}

TEST_F(LevelPropertiesTest, TheSceneCommandBarPresentsThePanelForTheSelectedTab) {
    // std::exchange sets both globals for the main window and keeps their old values. They are put
    // back after the inner block, once the window has been destroyed.
    const bool savedFirstUse = std::exchange(firstTimeViewDisplayed, true);
    const bool savedMissing = std::exchange(workspacePathMissing, false);
    {
        MainMenu_Mac window(*settings);
        window.resize(1100, 640);
        window.show();
        QApplication::processEvents();
        flush();
        // The command bar presents the panel inside the main window, for the tab the settings have
        // selected.
        popoutNavigationBarCommands* bar = window.sceneCommandBar();
        bar->showProperties();
        EXPECT_TRUE(bar->isPropertiesPresented());
        QPointer<levelPropertiesView> panel = window.findChild<levelPropertiesView*>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->selectedTab(), tab);
        EXPECT_EQ(panel->size(), QSize(800, 600));
        EXPECT_EQ(panel->strip()->selection(), 0);
        // An edit in the sheet lands in the tab; Close ends the sheet and the command bar hears of it.
        QTest::mouseClick(panel->strip()->cell(4), Qt::LeftButton);
        auto* artifacts = qobject_cast<propertiesArtifactsView*>(panel->strip()->content());
        ASSERT_TRUE(artifacts);
        // Level 0's artifact record has no start number, so it shows 0, and one plus click stores
        // 1.
        test::click(artifacts->startStepper()->plusButton());
        EXPECT_EQ(level(0).artifacts->startArtifactNumber, 1);
        QTest::mouseClick(panel->strip()->closeTile(), Qt::LeftButton);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(panel);
        EXPECT_FALSE(bar->isPropertiesPresented());
    }
    firstTimeViewDisplayed = savedFirstUse;
    workspacePathMissing = savedMissing;
}

TEST_F(LevelPropertiesTest, EveryTabLoadsTheLevelAndShowingItWritesNothing) {
    // A snapshot of the levels, compared by value at the end to prove that building and showing
    // each tab wrote nothing.
    const std::vector<Level> before = tab->levelConfig();
    {
        auto view = showTab<propertiesBackgroundView>();
        EXPECT_EQ(filenames(view->sounds()), std::vector<std::string>{"theme"});
        EXPECT_EQ(view->soundEditor()->groups().size(), 1u);
    }
    {
        // A checkpoint without image shows "placeholder", which is none of the menu's entries.
        auto view = showTab<propertiesCheckpointView>();
        EXPECT_EQ(view->imageName(), "placeholder");
        EXPECT_EQ(entries(view->imagePicker()), (QStringList{"flag_green", "flag_red"}));
        EXPECT_EQ(checked(view->imagePicker()), "");
        EXPECT_TRUE(view->imagePreview()->image().has_value()); // the placeholder picture
        // 3 is the value the fixture file holds. The stepper field shows the same number as text.
        EXPECT_EQ(view->animateFromImage(), 3);
        EXPECT_EQ(view->animateStepper()->field()->text(), "3");
        EXPECT_EQ(filenames(view->sounds()), (std::vector<std::string>{"checkpoint", "bounce"}));
        EXPECT_TRUE(view->showPropertiesSection());
        EXPECT_EQ(view->propertiesHeader()->labelText(), "Hide");
    }
    {
        // A repeat distance written with blanks reads as (100, 0) and keeps its text.
        auto view = showTab<propertiesCoinsView>();
        EXPECT_EQ(view->startCoinNumber(), 5);
        // The stored text "{ 100 , 0 }" parses to (100, 0). The record keeps that text untouched,
        // as the check at the end shows.
        EXPECT_EQ(view->repeatDistance(), (platform::CGPoint{100, 0}));
        EXPECT_EQ(view->repeatStepper()->xField()->text(), "100");
        EXPECT_EQ(view->imageName(), "coin");
        EXPECT_EQ(entries(view->imagePicker()), (QStringList{"coin", "coin_silver"}));
        EXPECT_EQ(checked(view->imagePicker()), "coin");
        ASSERT_TRUE(view->imagePreview()->image());
        // The fixture's pictures are drawn at 64 by 64, so the preview holds a 30-by-30 image
        // rather than the file's own size.
        EXPECT_EQ(view->imagePreview()->image()->size(), (CGSize{30, 30}));
        EXPECT_EQ(filenames(view->sounds()), std::vector<std::string>{"coin"});
    }
    {
        auto view = showTab<propertiesShieldsView>();
        EXPECT_EQ(view->imageName(), "shield");
        EXPECT_EQ(entries(view->imagePicker()), QStringList{"shield"});
        // Only the image row in the section.
        EXPECT_EQ(view->propertiesSection()->findChildren<QComboBox*>().size(), 1);
        EXPECT_TRUE(view->propertiesSection()->findChildren<LabelledIntStepper*>().isEmpty());
    }
    {
        // An artifact record without a start number shows 0.
        auto view = showTab<propertiesArtifactsView>();
        EXPECT_EQ(view->imageName(), "gem_ruby");
        EXPECT_EQ(view->startArtifactNumber(), 0);
        EXPECT_TRUE(view->sounds().empty());
    }
    {
        // Both views live at once. Each reads its own record: fanfare for the level end, whoosh
        // for the phase end.
        auto levelEnd = showTab<propertiesLevelEndView>();
        auto phaseEnd = showTab<propertiesPhaseEndView>();
        EXPECT_EQ(filenames(levelEnd->sounds()), std::vector<std::string>{"fanfare"});
        EXPECT_EQ(filenames(phaseEnd->sounds()), std::vector<std::string>{"whoosh"});
        // Their sections are empty.
        EXPECT_TRUE(levelEnd->propertiesSection()->findChildren<QWidget*>().isEmpty());
        EXPECT_EQ(levelEnd->propertiesHeader()->title(), "Properties");
    }
    flush();
    // After a flush nothing differs, and the tab is not dirty.
    EXPECT_TRUE(platform::plist::valueEqual(tab->levelConfig(), before));
    EXPECT_EQ(level(0).coins->repeatDistance, "{ 100 , 0 }");
    EXPECT_FALSE(level(0).checkpoints->image);
    EXPECT_FALSE(tab->isProjectDirty());
}

TEST_F(LevelPropertiesTest, ALevelWithoutTheRecordShowsDefaultsAndStoresNothing) {
    // The second level has no coin or checkpoint record. The coin view shows 0, (0, 0) and
    // "placeholder" instead.
    selectLevel(1);
    auto coins = showTab<propertiesCoinsView>();
    EXPECT_EQ(coins->startCoinNumber(), 0);
    EXPECT_EQ(coins->repeatDistance(), (platform::CGPoint{0, 0}));
    EXPECT_EQ(coins->imageName(), "placeholder");
    test::click(coins->startStepper()->plusButton());
    test::click(coins->repeatStepper()->xPlus());
    choose(coins->imagePicker(), "coin_silver");
    // The view takes the edit: 0 plus one is 1. Still, no record is created for the level and the
    // tab stays clean.
    EXPECT_EQ(coins->startCoinNumber(), 1);
    coins->soundEditor()->addSound();
    flush();
    EXPECT_FALSE(level(1).coins);
    EXPECT_FALSE(level(1).checkpoints);
    EXPECT_FALSE(tab->isProjectDirty());

    // A level whose records hold no sounds shows empty lists; the artifact's start number loads.
    auto artifacts = showTab<propertiesArtifactsView>();
    // The second level's artifact record holds 7.
    EXPECT_EQ(artifacts->startArtifactNumber(), 7);
    EXPECT_TRUE(artifacts->sounds().empty());
}

TEST_F(LevelPropertiesTest, UserEditsAreStoredMarkTheTabDirtyAndASaveCarriesThem) {
    {
        auto view = showTab<propertiesCheckpointView>();
        test::click(view->animateStepper()->plusButton());
        // The stored 3 plus one gives 4, and the first stored edit marks the tab dirty.
        EXPECT_EQ(level(0).checkpoints->animateFromImage, 4);
        EXPECT_TRUE(tab->isProjectDirty());
        choose(view->imagePicker(), "flag_red");
        EXPECT_EQ(level(0).checkpoints->image, "flag_red");
        EXPECT_EQ(checked(view->imagePicker()), "flag_red");
        test::typeInto(view->animateStepper()->field(), "200");
        EXPECT_EQ(level(0).checkpoints->animateFromImage, 200);
        // At the bound the plus button does nothing.
        test::click(view->animateStepper()->plusButton());
        // 200 is the stepper's upper bound, so another plus click leaves it at 200.
        EXPECT_EQ(level(0).checkpoints->animateFromImage, 200);
    }
    {
        auto view = showTab<propertiesCoinsView>();
        test::click(view->repeatStepper()->xPlus());
        // Stepping x from 100 to 101 rewrites the whole text in the editor's own format, one
        // decimal and no blanks. That replaces the file's "{ 100 , 0 }".
        EXPECT_EQ(level(0).coins->repeatDistance, "{101.0,0.0}");
        test::typeInto(view->repeatStepper()->yField(), "12.5");
        EXPECT_EQ(level(0).coins->repeatDistance, "{101.0,12.5}");
        test::click(view->startStepper()->minusButton());
        // The start number goes from 5 to 4.
        EXPECT_EQ(level(0).coins->startCoinNumber, 4);
        // The tab shown again loads what was stored.
    }
    {
        // A fresh coin view reads the stored values back, 101 and 12.5 and 4, rather than the
        // file's original ones.
        auto again = showTab<propertiesCoinsView>();
        EXPECT_EQ(again->repeatDistance(), (platform::CGPoint{101, 12.5}));
        EXPECT_EQ(again->startCoinNumber(), 4);
    }
    {
        auto view = showTab<propertiesArtifactsView>();
        // Minus at 0 leaves the optional unset rather than writing 0. The plus click after it
        // stores 1.
        test::click(view->startStepper()->minusButton()); // at 0: nothing
        EXPECT_FALSE(level(0).artifacts->startArtifactNumber);
        test::click(view->startStepper()->plusButton());
        EXPECT_EQ(level(0).artifacts->startArtifactNumber, 1);
    }

    const std::string saved = path("Saved.plist");
    // The save writes to a new path and clears the dirty flag. The file is then decoded as a
    // SceneConfig to check that level 0 carries every edit.
    ASSERT_TRUE(settings->saveLevel(saved).saved);
    EXPECT_FALSE(tab->isProjectDirty());
    const auto bytes = platform::files::readFile(saved);
    ASSERT_TRUE(bytes);
    const auto decoded = trovalinth::decodeRecord<trovalinth::SceneConfig>(*bytes);
    ASSERT_TRUE(decoded.ok());
    const Level& written = (*decoded->levels)[0];
    EXPECT_EQ(written.checkpoints->image, "flag_red");
    EXPECT_EQ(written.checkpoints->animateFromImage, 200);
    EXPECT_EQ(written.coins->repeatDistance, "{101.0,12.5}");
    EXPECT_EQ(written.coins->startCoinNumber, 4);
    EXPECT_EQ(written.artifacts->startArtifactNumber, 1);
}

// Clicks without a flush between them: the pending coin edit, 5 to 6, is stored when another cell
// is selected. The pending artifact edit, 0 to 1, is stored when Escape closes the sheet.
TEST_F(LevelPropertiesTest, AnEditNotYetCommittedIsStoredWhenTheTabOrTheSheetGoes) {
    QMainWindow window;
    window.show();
    auto presented = Binding<bool>::state(false);
    QPointer<QDialog> sheet = presentLevelProperties(*settings, tab, presented, &window);
    levelPropertiesTabView* strip = sheet->findChild<levelPropertiesView*>()->strip();
    QTest::mouseClick(strip->cell(2), Qt::LeftButton);
    auto* coins = qobject_cast<propertiesCoinsView*>(strip->content());
    ASSERT_TRUE(coins);
    // No pass between the click and the switch to another tab.
    QTest::mouseClick(coins->startStepper()->plusButton(), Qt::LeftButton);
    QTest::mouseClick(strip->cell(4), Qt::LeftButton);
    EXPECT_EQ(level(0).coins->startCoinNumber, 6);
    auto* artifacts = qobject_cast<propertiesArtifactsView*>(strip->content());
    ASSERT_TRUE(artifacts);
    QTest::mouseClick(artifacts->startStepper()->plusButton(), Qt::LeftButton);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(level(0).artifacts->startArtifactNumber, 1);
    EXPECT_FALSE(presented.get());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
}

TEST_F(LevelPropertiesTest, SoundsAreWrittenBackIntoTheirOwnRecord) {
    auto levelEnd = showTab<propertiesLevelEndView>();
    // addSound appends a group for the first audio file, so the level end's list grows from one
    // sound (fanfare) to two.
    levelEnd->soundEditor()->addSound();
    flush();
    ASSERT_EQ(level(0).levelEnd->soundEffects->size(), 2u);
    EXPECT_EQ(level(0).levelEnd->soundEffects->back().filename, "checkpoint"); // the first audio file
    EXPECT_EQ(filenames(*level(0).phaseEnd->soundEffects), std::vector<std::string>{"whoosh"});
    EXPECT_TRUE(tab->isProjectDirty());

    auto phaseEnd = showTab<propertiesPhaseEndView>();
    ASSERT_EQ(phaseEnd->soundEditor()->groups().size(), 1u);
    // Deleting the phase end's only group empties its list. The level end's two sounds stay as
    // they were, so each view writes only into its own record.
    test::click(phaseEnd->soundEditor()->groups()[0]->deleteButton());
    EXPECT_TRUE(level(0).phaseEnd->soundEffects->empty());
    EXPECT_EQ(level(0).levelEnd->soundEffects->size(), 2u);

    // With "Properties" hidden the rows and their write-backs go; the sounds are still stored.
    auto checkpoint = showTab<propertiesCheckpointView>();
    // Clicking the header hides the section. Its label flips to Show, and the section pointer
    // becomes null.
    test::click(checkpoint->propertiesHeader());
    EXPECT_FALSE(checkpoint->showPropertiesSection());
    EXPECT_FALSE(checkpoint->propertiesSection());
    EXPECT_EQ(checkpoint->propertiesHeader()->labelText(), "Show");
    // The second group is the fixture's bounce. Choosing theme for it gives checkpoint and theme,
    // stored even while the properties rows are hidden.
    SoundGroup* group = checkpoint->soundEditor()->groups()[1];
    choose(group->filenamePicker(), "theme");
    EXPECT_EQ(filenames(*level(0).checkpoints->soundEffects),
              (std::vector<std::string>{"checkpoint", "theme"}));
    // Showing the section again rebuilds the rows, and they load 3 from the record.
    test::click(checkpoint->propertiesHeader());
    ASSERT_TRUE(checkpoint->propertiesSection());
    EXPECT_EQ(checkpoint->animateStepper()->field()->text(), "3");
}

TEST_F(LevelPropertiesTest, WithoutAMatchingLevelNothingLoadsAndEditsGoToTheFirstLevel) {
    // A null UUID matches no level, so nothing loads and the background's sound list starts empty.
    tab->setLevelSelected(UUID());
    auto background = showTab<propertiesBackgroundView>();
    EXPECT_TRUE(background->sounds().empty());
    background->soundEditor()->addSound();
    flush();
    // The edit goes to level 0. The view's empty list plus one new sound ("checkpoint") replaces
    // that record's earlier list of "theme".
    EXPECT_EQ(filenames(*level(0).background->soundEffects), (std::vector<std::string>{"checkpoint"}));
    auto checkpoint = showTab<propertiesCheckpointView>();
    // With no matching level the checkpoint shows an empty name and 0, not the "placeholder" shown
    // for a missing record.
    EXPECT_EQ(checkpoint->imageName(), "");
    EXPECT_EQ(checkpoint->animateFromImage(), 0);
}

TEST_F(LevelPropertiesTest, EditsGoToTheTabThePanelWasOpenedFor) {
    auto view = showTab<propertiesShieldsView>();
    const projectTabPtr opened = tab;
    // A new level opens in another tab and becomes the selected one. The view still writes to the
    // tab it was built for.
    settings->newLevel(); // another tab is selected now
    ASSERT_NE(settings->selectedProjectTab(), opened);
    choose(view->imagePicker(), "shield");
    EXPECT_EQ(opened->levelConfig()[0].shields->image, "shield"); // unchanged value: nothing stored
    view->soundEditor()->addSound();
    flush();
    // The added sound lands in the opened tab's shield record, and only that tab turns dirty.
    EXPECT_EQ(opened->levelConfig()[0].shields->soundEffects->size(), 2u);
    EXPECT_TRUE(opened->isProjectDirty());
    EXPECT_FALSE(settings->selectedProjectTab()->isProjectDirty());
}

TEST_F(LevelPropertiesTest, PreviewsAreReadOnceAndARefusedFolderIsAskedOnce) {
    {
        auto view = showTab<propertiesCoinsView>();
        choose(view->imagePicker(), "coin_silver");
        choose(view->imagePicker(), "coin");
        view->repaint();
        // Two reads: "coin" when the view loads and "coin_silver" when it is chosen. Choosing
        // "coin" again and the repaint read nothing more.
        EXPECT_EQ(view->previews().loads(), 2);
    }
    // A workspace folder that cannot be reached: one message, no further asking in this tab.
    workingSpacePath = path("Gone") + "/";
    platform::CapturedOutput output;
    auto view = showTab<propertiesCoinsView>();
    choose(view->imagePicker(), "coin_silver");
    choose(view->imagePicker(), "coin");
    view->repaint();
    EXPECT_TRUE(view->previews().refused());
    // Only the first read is tried. Once it is refused, the next choice and the repaint do not ask
    // again.
    EXPECT_EQ(view->previews().loads(), 1);
    int messages = 0;
    for (const std::string& line : output.lines())
        if (line.starts_with("loadNSImagePreview: ")) ++messages;
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(view->imagePreview()->image());
    // The fixture's prompt has recorded nothing shown.
    EXPECT_TRUE(prompt->shown.empty());
}

// A wheel turned over the list's controls while scrolling it, none of which has the keyboard focus (the
// image menu never takes it), scrolls the list and stores nothing: the image menu, the sounds' menus and
// the steppers' fields and buttons.
TEST_F(LevelPropertiesTest, AWheelOverTheControlsScrollsTheListAndStoresNothing) {
    // The height of 240 makes the properties list taller than its room. Activating the window lets
    // the wheel events reach it.
    auto view = showTab<propertiesCoinsView>();
    view->resize(800, 240);
    QApplication::setActiveWindow(view.get());
    flush();
    QApplication::processEvents();
    auto* list = view->findChild<QScrollArea*>(QStringLiteral("propertiesList"));
    ASSERT_TRUE(list);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list is taller than its room";
    const std::vector<Level> before = tab->levelConfig();

    // The fixed controls first. Every sound menu is appended below them, and the check after that
    // requires at least one.
    std::vector<std::pair<std::string, QWidget*>> controls = {
        {"the image menu", view->imagePicker()},
        {"the start stepper's field", view->startStepper()->field()},
        {"the start stepper's minus button", view->startStepper()->minusButton()},
        {"the repeat stepper's x field", view->repeatStepper()->xField()},
    };
    for (QComboBox* menu : view->soundEditor()->findChildren<QComboBox*>())
        controls.emplace_back("the sound menu " + menu->currentText().toStdString(), menu);
    ASSERT_GT(controls.size(), 4u) << "a sound menu";
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(control);
        // Focus is cleared before each turn, so every control is turned without the keyboard
        // focus.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        bringIntoView(control);
        const int scrolled = bar->value();
        // Turns down (-1) while the bar is short of its maximum, otherwise up, so that a scroll
        // always moves the bar.
        const int notches = scrolled < bar->maximum() ? -1 : 1;
        auto* menu = qobject_cast<QComboBox*>(control);
        const int menuIndex = menu ? menu->currentIndex() : -1;
        test::turnWheel(control, notches);
        EXPECT_NE(bar->value(), scrolled) << "the list did not scroll";
        if (menu) EXPECT_EQ(menu->currentIndex(), menuIndex);
        EXPECT_TRUE(platform::plist::valueEqual(tab->levelConfig(), before)) << "the level was edited";
        EXPECT_FALSE(tab->isProjectDirty());
    }
}

// For the light and then the dark theme, set in both Theme and the settings, the panel is built
// directly with the flag already raised. Coins and then Checkpoint are shot, to names such as
// level-properties-coins-dark.
TEST_F(LevelPropertiesTest, Screenshots) {
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        settings->setIsDark(dark);
        auto presented = Binding<bool>::state(true);
        auto panel = std::unique_ptr<QWidget>(makeLevelPropertiesView(*settings, tab, presented));
        panel->setFixedSize(800, 600);
        panel->show();
        auto* strip = static_cast<levelPropertiesView*>(panel.get())->strip();
        for (auto [index, name] : {std::pair{2, "coins"}, std::pair{1, "checkpoint"}}) {
            strip->select(index);
            flush();
            QApplication::processEvents();
            const QString file = QStringLiteral("level-properties-%1%2").arg(name, dark ? "-dark" : "");
            EXPECT_TRUE(test::saveScreenshot(panel.get(), file));
        }
    }
    // Puts the light theme back for the tests that follow.
    Theme::setDark(false);
}

} // namespace
} // namespace stagewright
