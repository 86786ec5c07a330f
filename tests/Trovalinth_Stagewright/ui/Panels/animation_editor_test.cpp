// The inspector's Animation tab over a real scene: what it shows by selection and kind, the base
// listing, the rows' order and what they send, the twin velocity rows, the sections, the target
// distances of a character, and the cycle-end sheet with the floating panel.

#include "animation_fixture.h"

#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "Trovalinth_Stagewright/Views/Panels/animationCycleEndView.h"
#include "Trovalinth_Stagewright/Views/Panels/animationPropertyView.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPointer>

namespace stagewright::test {
namespace {

using Section = animationPropertyView::Section;

// Test fixture holding at most one animation editor over the base fixture's settings and tab. The
// editor stays null until make() is called, so every test that reads the editor calls make()
// first. The shown tests call select() before or after make(); the checks only look at the editor
// once both have run.
class AnimationEditorTest : public AnimationEditorsTest {
protected:
    // The editor is reset and pending events flushed before the base fixture's teardown runs. That
    // way the editor never outlives the settings and tab it was given in make().
    void TearDown() override {
        editor.reset();
        flush();
        AnimationEditorsTest::TearDown();
    }

    // Any earlier editor is replaced: assigning the new unique_ptr destroys the old one. That lets
    // a test call make() again with other settings, as the screenshot loop does for each
    // appearance.
    animationPropertyView& make() {
        editor = std::make_unique<animationPropertyView>(*settings, tab);
        editor->resize(380, 2400);
        editor->show();
        // Events are flushed after show so later checks see the view after its queued work has
        // run.
        flush();
        return *editor;
    }

    // Finds the row with this caption in this section and casts it to the row helper type R.
    // qobject_cast yields null both for a missing row and for a row of another helper type, so
    // callers follow with ASSERT_TRUE before using it.
    template <class R> R* rowOf(Section section, const char* caption) const {
        return qobject_cast<R*>(editor->row(section, QString::fromUtf8(caption)));
    }

    // Null until make(). Some tests reset it on purpose to check what the editor's destruction
    // does to its sheet, the floating panel and the cursor.
    std::unique_ptr<animationPropertyView> editor;
};

// Turns UTF-8 literals, kept in the order given, into the QStringList form that rowCaptions()
// returns, so expected captions can be written inline.
QStringList captions(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* caption : list)
        out << QString::fromUtf8(caption);
    return out;
}

// All nine sections, in the order an obstacle or a character shows them. Base comes first, and it
// is the only one without a closable header, so the header checks start at index 1.
const std::vector<Section> kAllSections = {Section::base,         Section::frequency,      Section::speed,
                                           Section::duration,     Section::physics,        Section::delay,
                                           Section::waitPerFrame, Section::targetDistance, Section::other};

TEST_F(AnimationEditorTest, ShowsNothingUntilSelectedThenSectionsByKind) {
    make();
    EXPECT_FALSE(editor->isShowingContent());
    EXPECT_TRUE(editor->sections().empty());

    select(sceneObjectType::obstacles);
    ASSERT_TRUE(editor->isShowingContent());
    EXPECT_FALSE(editor->cycleEndTile()->isHidden());
    ASSERT_EQ(editor->sections(), kAllSections);
    // header() returns a widget for base, but sectionHeader() returns null for it. Only the second
    // accessor gives the closable headers checked in the loop below.
    EXPECT_EQ(editor->header(Section::base)->objectName(), "sectionHeader");
    EXPECT_FALSE(editor->sectionHeader(Section::base)) << "the base listing cannot be closed";
    // Each closable section's header carries the same title as caption() and reads "Hide" while
    // open. Each open section has at least one row.
    for (size_t i = 1; i < kAllSections.size(); ++i) {
        SectionHeader* header = editor->sectionHeader(kAllSections[i]);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->title(), animationPropertyView::caption(kAllSections[i]));
        EXPECT_EQ(header->labelText(), "Hide");
        EXPECT_FALSE(editor->rowCaptions(kAllSections[i]).isEmpty());
    }

    // Moving the tab's element to any of these three phases clears both the content and the
    // section list. The editor follows the phase, not just the presence of a selected element.
    for (selectionPhase phase :
         {selectionPhase::BeingSelected, selectionPhase::NotSelected, selectionPhase::None}) {
        tab->setElementPhase(phase);
        flush();
        EXPECT_FALSE(editor->isShowingContent()) << toString(phase);
        EXPECT_TRUE(editor->sections().empty());
    }

    // A coin: the cycle-end tile alone.
    select(sceneObjectType::coin);
    // For a coin, isShowingContent() is true while sections() is empty. The two checks do not
    // stand in for each other.
    EXPECT_TRUE(editor->isShowingContent());
    EXPECT_TRUE(editor->sections().empty());
    EXPECT_FALSE(editor->cycleEndTile()->isHidden());

    select(sceneObjectType::character);
    EXPECT_EQ(editor->sections(), kAllSections);
}

TEST_F(AnimationEditorTest, BaseListingOfTheDefinitionsAnimation) {
    make();
    select(sceneObjectType::obstacles);
    // Sorted keys; the identifier upper case; the delays record and the absent fields give no line.
    EXPECT_EQ(editor->baseLines(), (std::vector<RecordRow>{{"changePhysics", "false"},
                                                           {"frequency", "once"},
                                                           {"id", "9D8C7B6A-5F4E-4D3C-8B2A-1F0E9D8C7B6A"}}));
    // When a record is listed, the message is empty; the listing and the message never show
    // together in these cases.
    EXPECT_TRUE(editor->baseMessage().isEmpty());

    select(sceneObjectType::character);
    EXPECT_EQ(editor->baseLines(), (std::vector<RecordRow>{{"animationFrameStart", "3"},
                                                           {"id", "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"},
                                                           {"velocity", "{2,0}"}}));

    // No definition, one of another type, one without an animation record: the message. The
    // editable sections stay.
    trovalinth::Obstacle plain;
    plain.elementName = "plain";
    const std::vector<std::pair<const char*, std::optional<ElementDefinition>>> cases = {
        {"none", std::nullopt},
        {"object", ElementDefinition(trovalinth::GenericObject())},
        {"no animation", ElementDefinition(plain)},
    };
    // Each case copies the current selection and replaces only defaultViewProperties before
    // setting it back. The selected element and its kind stay the same, which is why all nine
    // sections remain.
    for (const auto& [what, definition] : cases) {
        SCOPED_TRACE(what);
        selectedObjectModel selection = tab->selectedObject();
        selection.defaultViewProperties = definition;
        tab->setSelectedObject(selection);
        flush();
        EXPECT_TRUE(editor->baseLines().empty());
        EXPECT_EQ(editor->baseMessage(), "No properties defined for this element.");
        EXPECT_EQ(editor->sections(), kAllSections);
    }
}

TEST_F(AnimationEditorTest, RowsInOrderAndTheRowsThatTakeNoInput) {
    make();
    select(sceneObjectType::obstacles);
    EXPECT_EQ(editor->rowCaptions(Section::frequency), captions({"Frequency"}));
    EXPECT_EQ(editor->rowCaptions(Section::speed), captions({"Velocity"}));
    EXPECT_EQ(editor->rowCaptions(Section::duration), captions({"Move direction"}));
    EXPECT_EQ(editor->rowCaptions(Section::physics),
              captions({"Animation frame start", "Change physics", "No physics first frame",
                        "No physics last frame"}));
    EXPECT_EQ(editor->rowCaptions(Section::delay),
              captions({"Fade", "Initial", "Idle", "Movement", "Cycle end", "Fade range", "Initial range",
                        "Idle range", "Movement range", "Cycle end range"}));
    EXPECT_EQ(editor->rowCaptions(Section::waitPerFrame),
              captions({"Initial", "Idle", "Movement", "Attack", "Toss", "Cycle end"}));
    EXPECT_EQ(editor->rowCaptions(Section::targetDistance),
              captions({"Maximum range", "Near", "Move", "Attack", "Toss", "Move speed"}));
    EXPECT_EQ(editor->rowCaptions(Section::other),
              captions({"Callback function", "Horizontal flip", "Vertical flip", "Velocity"}));

    // The range rows send their own identifiers, which do not follow the rows' order.
    auto* fadeRange = rowOf<rangeRowViewHelper>(Section::delay, "Fade range");
    ASSERT_TRUE(fadeRange);
    EXPECT_EQ(fadeRange->kind(), modelType::Animation);

    // For an obstacle the target distances show the model's values without taking input; the callback
    // function never takes input.
    for (const QString& caption : editor->rowCaptions(Section::targetDistance))
        EXPECT_FALSE(editor->row(Section::targetDistance, caption)->isEnabled()) << caption.toStdString();
    EXPECT_FALSE(editor->row(Section::other, "Callback function")->isEnabled());
    EXPECT_TRUE(editor->row(Section::other, "Velocity")->isEnabled());

    select(sceneObjectType::character);
    // The same rows turn enabled once a character is selected. The callback function row stays
    // disabled for both kinds.
    for (const QString& caption : editor->rowCaptions(Section::targetDistance))
        EXPECT_TRUE(editor->row(Section::targetDistance, caption)->isEnabled()) << caption.toStdString();
    EXPECT_FALSE(editor->row(Section::other, "Callback function")->isEnabled());
}

TEST_F(AnimationEditorTest, AnEditOfEachRowKindReachesTheAnimationRecord) {
    // edits collects the edits forwarded while it lives. Each take() returns what arrived since
    // the previous take(), which is why an empty result right after select() means a selection
    // sends nothing.
    ForwardedEdits edits;
    make();
    const auto spinner = select(sceneObjectType::obstacles);
    ASSERT_TRUE(spinner && spinner->animationOverrides);
    EXPECT_TRUE(edits.take().empty()) << "a selection sends nothing";

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> sent;
        std::function<bool(const trovalinth::AnimationProperty&)> stored;
    };
    // Each case drives one kind of row, then checks both the text sent and the field stored in the
    // element's animation overrides. For example, one plus on "Cycle end" sends "delay_cycleEnd
    // 0.5" and stores 0.5. One upper plus on "Idle range" stores "0.0...1.0", keeping the lower
    // bound at 0.0.
    const std::vector<Case> cases = {
        {"picker",
         [&] {
             auto* row = rowOf<pickerRowViewHelper>(Section::frequency, "Frequency");
             const int index = row->menu()->findText("once");
             // An ASSERT inside a void lambda returns only from the lambda, so a missing "once"
             // item fails the case without stopping the loop.
             ASSERT_GE(index, 0);
             // activated is emitted directly because it is the signal a user's choice raises;
             // setting the index in code would not raise it.
             emit row->menu()->activated(index);
             flush();
         },
         {"animationFrequency once"},
         [](const auto& a) { return a.frequency == "once"; }},
        {"whole number",
         [&] {
             click(
                 rowOf<intRowViewHelper>(Section::physics, "Animation frame start")->stepper()->plusButton());
         },
         {"animationFrameStart 1"},
         [](const auto& a) { return a.animationFrameStart == 1; }},
        {"switch",
         [&] { click(rowOf<toggleRowViewHelper>(Section::physics, "No physics last frame")->toggle()); },
         {"noPhysicsLastFrame true"},
         [](const auto& a) { return a.noPhysicsLastFrame == true; }},
        {"decimal",
         [&] { click(rowOf<floatRowViewHelper>(Section::delay, "Cycle end")->stepper()->plusButton()); },
         {"delay_cycleEnd 0.5"},
         [](const auto& a) { return a.delays && a.delays->cycleEnd == 0.5; }},
        {"range",
         [&] { click(rowOf<rangeRowViewHelper>(Section::delay, "Idle range")->stepper()->upperPlus()); },
         {"delay_idleRange_upper 1.0"},
         [](const auto& a) { return a.delays && a.delays->idleRange == "0.0...1.0"; }},
        {"wait",
         [&] { click(rowOf<floatRowViewHelper>(Section::waitPerFrame, "Toss")->stepper()->plusButton()); },
         {"waitPerFrame_toss 0.5"},
         [](const auto& a) { return a.waitPerAnimationFrame && a.waitPerAnimationFrame->toss == 0.5; }},
    };
    // Edits are taken right after each action, so the sent list belongs to that case alone. Stored
    // fields are checked on the same overrides record each time, so earlier cases' values remain
    // in it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(edits.take(), c.sent);
        EXPECT_TRUE(c.stored(*spinner->animationOverrides));
    }
    // Any of these edits leaves the tab's project marked dirty.
    EXPECT_TRUE(tab->isProjectDirty());
}

TEST_F(AnimationEditorTest, TwinVelocityRowsShareTheirField) {
    ForwardedEdits edits;
    make();
    const auto spinner = select(sceneObjectType::obstacles);
    auto* speed = rowOf<vectorRowViewHelper>(Section::speed, "Velocity");
    auto* other = rowOf<vectorRowViewHelper>(Section::other, "Velocity");
    ASSERT_TRUE(speed && other);
    EXPECT_EQ(other->stepper()->dxField()->text(), "1");

    // Both rows see the change, and each commits it.
    click(speed->stepper()->dxPlus());
    EXPECT_EQ(model().velocity, (CGVector{2, 2}));
    EXPECT_EQ(other->stepper()->dxField()->text(), "2");
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"velocity (2.0, 2.0)", "velocity (2.0, 2.0)"}));
    EXPECT_EQ(spinner->animationOverrides->velocity, "{2.0,2.0}");

    // With "Other properties" closed only the speed row commits; its rows are gone, the others stay.
    click(editor->sectionHeader(Section::other));
    EXPECT_TRUE(editor->rowCaptions(Section::other).isEmpty());
    EXPECT_EQ(editor->sectionHeader(Section::other)->labelText(), "Show");
    EXPECT_EQ(editor->rowCaptions(Section::speed), captions({"Velocity"}));
    // With the other row closed, dy goes from 2 to 3 and only one edit is sent.
    click(speed->stepper()->dyPlus());
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"velocity (2.0, 3.0)"}));

    // Reopened, the row shows the model's value and sends nothing.
    click(editor->sectionHeader(Section::other));
    auto* reopened = rowOf<vectorRowViewHelper>(Section::other, "Velocity");
    ASSERT_TRUE(reopened);
    // The reopened row reads 3 from the model, which shows the closed row missed no change.
    EXPECT_EQ(reopened->stepper()->dyField()->text(), "3");
    EXPECT_TRUE(edits.take().empty());
}

TEST_F(AnimationEditorTest, TargetDistancesStoredAndReloadedForACharacter) {
    ForwardedEdits edits;
    make();
    const auto bat = select(sceneObjectType::character);
    ASSERT_TRUE(bat && bat->characterOverrides && bat->characterOverrides->targetDistances);
    // These starting values come from the character's stored target distances. The edits below are
    // checked against them: x of near 200 goes to 201, and move speed 2.5 goes to 3.0.
    EXPECT_EQ(model().target_maximumRange, (CGPoint{800, 0}));
    EXPECT_EQ(model().target_near, (CGPoint{200, 10}));
    EXPECT_EQ(model().target_moveSpeed, 2.5);
    auto* near = rowOf<pointRowViewHelper>(Section::targetDistance, "Near");
    auto* speed = rowOf<floatRowViewHelper>(Section::targetDistance, "Move speed");
    ASSERT_TRUE(near && speed);
    EXPECT_EQ(near->stepper()->yField()->text(), "10");

    click(near->stepper()->xPlus());
    click(speed->stepper()->plusButton());
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"target_near (201.0, 10.0)", "target_moveSpeed 3.0"}));
    const trovalinth::TargetDistances& stored = *bat->characterOverrides->targetDistances;
    // The record keeps its identifier through the edit.
    EXPECT_EQ(stored.id->uuidString(), "CCCCCCCC-3333-4333-8333-333333333333");
    EXPECT_EQ(stored.near, "{201.0,10.0}");
    EXPECT_EQ(stored.moveSpeed, 3.0);
    // Only edited fields are rewritten in the "{x.0,y.0}" form. The untouched maximum range keeps
    // its original "{800,0}" text.
    EXPECT_EQ(stored.maximumRange, "{800,0}") << "the other fields stay as they were";

    // Another selection and back: the values come from the record.
    select(sceneObjectType::obstacles);
    // An obstacle has no target distances, so the model's near point falls back to the zero point.
    EXPECT_EQ(model().target_near, (CGPoint{}));
    select(sceneObjectType::character);
    EXPECT_EQ(model().target_near, (CGPoint{201, 10}));
    EXPECT_EQ(model().target_moveSpeed, 3.0);
    EXPECT_TRUE(edits.take().empty());

    // They are written back with the character.
    scene->saveToLevel(tab->levelSelected());
    const trovalinth::Level* level = nullptr;
    for (const auto& candidate : tab->levelConfig())
        if (candidate.id == tab->levelSelected()) level = &candidate;
    ASSERT_TRUE(level && level->characters && !level->characters->empty());
    const auto& written = level->characters->front().properties;
    ASSERT_TRUE(written && written->targetDistances);
    EXPECT_EQ(written->targetDistances->near, "{201.0,10.0}");
}

TEST_F(AnimationEditorTest, CycleEndSheetHidesAndRestoresTheFloatingPanel) {
    struct Case {
        const char* what;
        bool hiddenByButton;
        bool withController;
        bool visibleBefore;
        bool displayedWhileOpen; // popoutMenuDisplayed while the sheet is up (starting from true)
        bool visibleWhileOpen;
        bool displayedAfter;
        bool visibleAfter;
    };
    // Columns: whether the panel was hidden by its button, whether a controller exists, and its
    // visibility before. Then the displayed flag and visibility while the sheet is up, and both
    // again after Close. For example, in "shown panel" the flag drops to false and the panel hides
    // while the sheet is open, then both come back to true.
    const std::vector<Case> cases = {
        {"shown panel", false, true, true, false, false, true, true},
        {"panel already hidden", false, true, false, false, true, true, true},
        {"hidden by its button", true, true, true, true, true, true, true},
        {"no controller", false, false, false, false, false, true, false},
    };
    make();
    select(sceneObjectType::obstacles);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<FloatingWindowController> controller;
        if (c.withController) {
            controller = std::make_unique<FloatingWindowController>(QPoint(40, 40), new QWidget);
            controller->setIsVisible(c.visibleBefore);
            if (c.visibleBefore) controller->orderFront();
        }
        // The controller is handed to settings for this case only. It is cleared at the end of the
        // iteration, before the unique_ptr destroys it, so settings never points at a destroyed
        // controller.
        settings->setFloatingWindowController(controller.get());
        settings->setMenuHiddenByButton(c.hiddenByButton);
        settings->setPopoutMenuDisplayed(true);

        click(editor->cycleEndTile());
        ASSERT_TRUE(editor->isCycleEndPresented());
        QPointer<QDialog> sheet = editor->cycleEndSheet();
        ASSERT_TRUE(sheet && sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->size(), QSize(500, 600));
        ASSERT_TRUE(editor->cycleEndList());
        EXPECT_EQ(settings->popoutMenuDisplayed(), c.displayedWhileOpen);
        if (controller) {
            EXPECT_EQ(controller->isVisible(), c.visibleWhileOpen);
            EXPECT_EQ(controller->window()->isVisible(), c.visibleWhileOpen);
        }

        // Close clears the flag; the sheet goes and the panel comes back once.
        click(editor->cycleEndList()->closeTile());
        EXPECT_FALSE(editor->isCycleEndPresented());
        // The sheet is deleted later rather than at once. Posted deferred deletions are sent here
        // so the QPointer can be checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(sheet);
        EXPECT_EQ(settings->popoutMenuDisplayed(), c.displayedAfter);
        if (controller) {
            EXPECT_EQ(controller->isVisible(), c.visibleAfter);
            EXPECT_EQ(controller->window()->isVisible(), c.visibleAfter);
        }
        settings->setFloatingWindowController(nullptr);
    }

    // Esc dismisses the sheet the same way.
    settings->setMenuHiddenByButton(false);
    settings->setPopoutMenuDisplayed(true);
    click(editor->cycleEndTile());
    QPointer<QDialog> sheet = editor->cycleEndSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(settings->popoutMenuDisplayed());
    // Escape goes to the sheet itself. It ends with the same state as Close: not presented, flag
    // back to true, no sheet.
    QTest::keyClick(sheet, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(editor->isCycleEndPresented());
    EXPECT_TRUE(settings->popoutMenuDisplayed());
    EXPECT_FALSE(editor->cycleEndSheet());

    // An editor that goes while its sheet is up takes the sheet with it and brings the panel back.
    click(editor->cycleEndTile());
    sheet = editor->cycleEndSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(settings->popoutMenuDisplayed());
    // Resetting the editor while the sheet is up destroys the sheet with it, and the displayed
    // flag is set back to true.
    editor.reset();
    flush();
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(settings->popoutMenuDisplayed());

    // Without a tab the sheet never opens and the panel is left alone.
    animationPropertyView tabless(*settings, nullptr);
    flush();
    EXPECT_FALSE(tabless.isShowingContent());
    tabless.toggleCycleEndSheet();
    EXPECT_FALSE(tabless.isCycleEndPresented());
    EXPECT_FALSE(tabless.cycleEndSheet());
    EXPECT_TRUE(settings->popoutMenuDisplayed());
}

TEST_F(AnimationEditorTest, ATileThatGoesWhileHoveredLetsGoOfTheCursor) {
    make();
    select(sceneObjectType::obstacles);
    EXPECT_FALSE(QApplication::overrideCursor());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The enter event goes straight to the tile. The hover flag is read before processEvents() and
    // the pushed cursor after, showing that the two take effect on different turns.
    QApplication::sendEvent(editor->cycleEndTile(), &enter);
    EXPECT_TRUE(editor->hoverCycleEndButton()) << "the hover flag changes at once";
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->cycleEndTile()->cursorPushed()) << "the cursor follows on the next turn";

    // The sheet's Close tile, hovered when it is clicked, goes with the sheet.
    click(editor->cycleEndTile());
    CommandTile* close = editor->cycleEndList()->closeTile();
    QApplication::sendEvent(close, &enter);
    QCoreApplication::processEvents();
    EXPECT_TRUE(close->cursorPushed());
    // Clicking the hovered Close tile closes the sheet. Posted deferred deletions are then sent,
    // so the sheet, with its tile, is gone before the check.
    click(close);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor->cycleEndSheet());

    // The editor goes with its hovered tile.
    editor.reset();
    QCoreApplication::processEvents();
    // No override cursor is left once the editor and its hovered tile are destroyed, so the tile's
    // pushed cursor was popped on the way out.
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(AnimationEditorTest, TheInspectorTabFollowsTheShownDocumentTab) {
    // The factory is given no tab, yet the view inside it reports the fixture's tab, so its tab
    // comes from the shown document tab. The static_cast relies on the factory returning a
    // ShownTabContent wrapper.
    std::unique_ptr<QWidget> content(makeAnimationPropertyView(*settings, nullptr));
    flush();
    auto* shown = static_cast<ShownTabContent*>(content.get());
    auto* view = qobject_cast<animationPropertyView*>(shown->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->selectedTab(), tab);
    // Selecting a character after the view exists fills its sections, so the view follows later
    // selections in that tab.
    select(sceneObjectType::character);
    EXPECT_EQ(view->sections(), kAllSections);
}

TEST_F(AnimationEditorTest, Screenshots) {
    // The selection is made once, before any editor exists, so each editor built in the loop
    // starts with the character selected.
    select(sceneObjectType::character);
    for (const bool dark : {false, true}) {
        // The theme and the settings' appearance are both set before make(), so each pass's new
        // editor is built in that appearance.
        Theme::setDark(dark);
        settings->setIsDark(dark);
        make();
        editor->resize(450, 1500);
        flush();
        EXPECT_TRUE(saveScreenshot(editor.get(), dark ? "animation-editor-dark" : "animation-editor"));
        editor.reset();
        flush();
    }
}

} // namespace
} // namespace stagewright::test
