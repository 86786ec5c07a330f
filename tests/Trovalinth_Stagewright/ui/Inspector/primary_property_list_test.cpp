// The inspector's Primary list over a real scene: the sample workspace's level, which holds ground
// sections, obstacles, characters, checkpoints, coins, a shield and artifacts, opened in a tab.

#include "../opened_level_fixture.h"
#include "../workspace_fixture.h"
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Controls/customImagePickerView.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"
#include "Trovalinth_Stagewright/Views/Inspector/GroundAngleList.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <map>

using namespace stagewright;
using Section = primaryPropertyListView::Section;

namespace {

// Checks what primaryPropertyListView shows and sends for elements of the opened sample level.
// Before each test, SetUp prepares and opens the sample workspace, loads its asset lists and opens
// the level in a tab. A test then calls makeList to build a list bound to the settings and that
// tab, selects elements through the base fixture, and reads rows and the widgets inside them by
// section and row name. Edits are checked three ways: the updateSelectedElement calls captured by
// a RecordedOperations and reduced by edits(), the tab's dirty flag, and the element nodes' own
// records. TearDown drops the list before the base fixture tears down the settings and tab it was
// built from.
class PrimaryListTest : public test::OpenedLevelTest {
protected:
    void SetUp() override {
        OpenedLevelTest::SetUp();
        // The trailing slash lets sampleLevelPath be appended directly, both here and when a test
        // reopens the file.
        const std::string sample = path("Sample") + "/";
        // Each ASSERT here ends SetUp at its first failure, so no test body runs without an opened
        // level.
        ASSERT_TRUE(prepareSampleWorkspace(sample));
        ASSERT_TRUE(settings->openWorkspace(sample));
        // Asset lists are loaded only after the workspace is open, because they come from that
        // workspace.
        settings->loadAssetLists();
        // Kept so the tests that save, close and reopen the tab can open the same file again.
        levelFile = sample + std::string(sampleLevelPath);
        // ASSERT_NO_FATAL_FAILURE carries a fatal failure inside openLevelFile out to SetUp, which
        // then stops.
        ASSERT_NO_FATAL_FAILURE(openLevelFile(levelFile));
    }

    void TearDown() override {
        // The list refers to the settings and the tab, so it is destroyed first.
        list.reset();
        OpenedLevelTest::TearDown();
    }

    void makeList() {
        // Replaces any list built earlier, so a second call starts from the initial section flags
        // rather than the old list's.
        list = std::make_unique<primaryPropertyListView>(*settings, tab);
        list->resize(380, 1000);
        // Lets the new list build its sections and rows before the test inspects them.
        test::flush();
    }

    // Only the rows currently built, so a collapsed section gives an empty list.
    QStringList rows(Section section) const { return list->rowNames(section); }

    template <class W> W* control(Section section, const QString& row, const char* name = nullptr) const {
        // A null row, for a section that is collapsed or absent, makes the whole lookup null.
        QWidget* widget = list->row(section, row);
        if (!widget) return nullptr;
        // With a name the match is by objectName; without one it is the first child of type W,
        // searched recursively.
        return name ? widget->findChild<W*>(QString::fromLatin1(name)) : widget->findChild<W*>();
    }

    // Null until makeList runs; TearDown resets it.
    std::unique_ptr<primaryPropertyListView> list;
    std::string levelFile;
};

QStringList names(std::initializer_list<const char*> list) {
    // Turns Latin-1 literals into a QStringList for comparing with rowNames.
    QStringList out;
    for (const char* name : list)
        out << QString::fromLatin1(name);
    return out;
}

// The updateSelectedElement calls recorded, as (property, value, previous value) texts.
std::vector<std::string> edits(const test::RecordedOperations& ops) {
    // Other recorded operations are skipped. Parts are joined by single spaces, so an empty value
    // leaves two spaces, as in "observedname  none".
    std::vector<std::string> out;
    for (const auto& call : ops.calls)
        if (call.op == "updateSelectedElement")
            out.push_back(call.text + " " + description(*call.value) + " " + description(*call.oldValue));
    return out;
}

// ---- the frame

TEST_F(PrimaryListTest, MessagesWhileNothingOrABackgroundIsSelected) {
    // A new list with nothing selected shows the no-selection message and builds no sections.
    makeList();
    EXPECT_EQ(list->message(), primaryPropertyListView::noSelectionMessage());
    EXPECT_TRUE(list->sections().empty());
    EXPECT_EQ(primaryPropertyListView::noSelectionMessage(),
              QStringLiteral("No object is currently selected."));

    // An obstacle in the Selected phase clears the message and shows the scroll area.
    select(sceneObjectType::obstacles);
    EXPECT_TRUE(list->message().isEmpty());
    EXPECT_FALSE(list->scrollArea()->isHidden());

    // Every phase but Selected counts as no selection, BeingSelected included, and hides the
    // scroll area.
    for (selectionPhase phase :
         {selectionPhase::BeingSelected, selectionPhase::None, selectionPhase::NotSelected}) {
        tab->setElementPhase(phase);
        test::flush();
        EXPECT_EQ(list->message(), primaryPropertyListView::noSelectionMessage()) << toString(phase);
        EXPECT_TRUE(list->scrollArea()->isHidden());
    }

    // A background is made by retyping a copy of the current selection, then setting the phase
    // back to Selected so that the list rebuilds for it.
    selectedObjectModel background = tab->selectedObject();
    background.type = sceneObjectType::background;
    tab->setSelectedObject(background);
    tab->setElementPhase(selectionPhase::Selected);
    test::flush();
    // A background gets a pointer to another window instead of sections.
    EXPECT_EQ(list->message(),
              QStringLiteral("Edit properties for this type in the Background Editor window."));
    EXPECT_TRUE(list->sections().empty());
}

TEST_F(PrimaryListTest, SectionsAndRowsByKind) {
    // One row per kind: the expected sections in order and the rows of the sections to check.
    struct Case {
        sceneObjectType kind;
        std::vector<Section> sections;
        QStringList common;
        QStringList physics;
        std::map<Section, QStringList> others; // expanded sections beyond the first three
    };
    // Coins, shields and checkpoints show only these four common rows; obstacles and characters
    // add class, hit-count and other rows.
    const QStringList everyKindCommon = names({"observedname", "isVisible", "image", "zPosition"});
    // A character's own section is open yet has no rows. Shields, artifacts, grounds and
    // checkpoints have no physics rows, and a coin has only useGravity.
    const std::vector<Case> cases = {
        {sceneObjectType::obstacles,
         {Section::viewOnly, Section::common, Section::physics, Section::obstacle, Section::repeatable,
          Section::rotation},
         names({"observedname", "isVisible", "image", "objectClassType", "zPosition", "allowedTimesToHit",
                "alpha"}),
         names({"usePhysics", "useGravity", "category", "collision", "contact", "isDynamic", "usePrecision"}),
         {{Section::obstacle, names({"callbackFunction", "objectActsOn", "darken"})}}},
        {sceneObjectType::character,
         {Section::viewOnly, Section::common, Section::physics, Section::character},
         names({"observedname", "isVisible", "image", "charClassType", "objectClassType", "zPosition",
                "allowedTimesToHit"}),
         names({"useGravity", "category", "collision", "contact", "isDynamic", "usePrecision"}),
         {{Section::character, {}}}},
        {sceneObjectType::coin,
         {Section::viewOnly, Section::common, Section::physics, Section::coin},
         everyKindCommon,
         names({"useGravity"}),
         {{Section::coin, names({"repeatCount", "stack"})}}},
        {sceneObjectType::shield,
         {Section::viewOnly, Section::common, Section::physics, Section::shield},
         everyKindCommon,
         {},
         {{Section::shield, names({"timed"})}}},
        {sceneObjectType::artifact,
         {Section::viewOnly, Section::common, Section::physics, Section::artifact},
         names({"observedname", "isVisible", "image", "objectClassType", "zPosition"}),
         {},
         {{Section::artifact, names({"elementName"})}}},
        {sceneObjectType::ground,
         {Section::viewOnly, Section::common, Section::physics, Section::ground},
         names({"observedname", "isVisible", "image", "objectClassType", "zPosition"}),
         {},
         {{Section::ground, names({"groundType", "stack", "repeatCount", "groundPhysicsAngleType"})}}},
        {sceneObjectType::checkpoint,
         {Section::viewOnly, Section::common, Section::physics},
         everyKindCommon,
         {},
         {}},
    };
    // One list serves every case, so each selection rebuilds its sections in the same view.
    makeList();
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.kind));
        select(c.kind);
        // The sections are compared as an ordered vector, so their order matters as much as their
        // set.
        ASSERT_EQ(list->sections(), c.sections);
        // The read-only block has the same ten rows whatever the kind.
        EXPECT_EQ(rows(Section::viewOnly),
                  names({"elementName", "objectClassType", "Category", "Contact", "Collision",
                         "Real Position", "Displayed Size", "objectType", "Displayed Name", "Image"}));
        EXPECT_EQ(rows(Section::common), c.common);
        EXPECT_EQ(rows(Section::physics), c.physics);
        for (const auto& [section, expected] : c.others)
            EXPECT_EQ(rows(section), expected) << primaryPropertyListView::caption(section).toStdString();
        // Every header but the read-only block's collapses; the repeatable and rotation sections start
        // collapsed, without rows.
        EXPECT_EQ(list->sectionHeader(Section::viewOnly), nullptr);
        for (Section section : c.sections) {
            if (section == Section::viewOnly) continue;
            // For an obstacle, this makes common, physics and obstacle open ("Hide") and
            // repeatable and rotation closed ("Show").
            const bool open = section != Section::repeatable && section != Section::rotation;
            SectionHeader* header = list->sectionHeader(section);
            ASSERT_TRUE(header);
            EXPECT_EQ(header->title(), primaryPropertyListView::caption(section));
            EXPECT_EQ(header->labelText(), open ? QStringLiteral("Hide") : QStringLiteral("Show"));
            if (!open) {
                EXPECT_TRUE(rows(section).isEmpty());
            }
        }
    }
}

TEST_F(PrimaryListTest, ReadOnlyBlockShowsTheDefinitionAndTheScenesTexts) {
    makeList();
    select(sceneObjectType::obstacles);
    const selectedObjectModel& model = tab->selectedObject();
    // "<missing>" turns an absent row into a readable failed comparison instead of a null
    // dereference.
    auto value = [&](const char* row) {
        auto* text = control<primaryrows::ValueText>(Section::viewOnly, QString::fromLatin1(row));
        return text ? text->value().toStdString() : std::string("<missing>");
    };
    // The first five values come from the sample obstacle's definition; the rest come from the
    // scene's model.
    EXPECT_EQ(value("elementName"), "Crate");
    EXPECT_EQ(value("objectClassType"), "barrier");
    // The captions do not follow the definition's keys: "Category" is the category mask.
    EXPECT_EQ(value("Category"), "staticObjectBody");
    EXPECT_EQ(value("Contact"), "humanPlayer");
    EXPECT_EQ(value("Collision"), "humanPlayer");
    // The scene texts are compared with the model's own fields, not with fixed strings.
    EXPECT_EQ(value("Real Position"), model.real_Position);
    EXPECT_EQ(value("Displayed Size"), model.displayedSize);
    EXPECT_EQ(value("objectType"), "obstacles");
    EXPECT_EQ(value("Displayed Name"), model.name);
    EXPECT_EQ(value("Image"), model.image);

    // Without a definition the base values are empty.
    selectedObjectModel bare = tab->selectedObject();
    // Drops the definition while the rest of the model stays as it was.
    bare.defaultViewProperties.reset();
    {
        // The guard exists only for the setSelectedObject call; the flush runs after it has ended.
        const UpdateGuard guard;
        tab->setSelectedObject(bare);
    }
    test::flush();
    // Only the definition rows are checked; the scene rows still have model values to show.
    for (const char* row : {"elementName", "objectClassType", "Category", "Contact", "Collision"})
        EXPECT_EQ(value(row), "") << row;
}

// ---- section flags

TEST_F(PrimaryListTest, CollapsingRemovesRowsSendsNothingAndFlagsBelongToTheList) {
    // Created before the list is built, so any update sent while building or clicking would be
    // recorded.
    test::RecordedOperations ops;
    makeList();
    select(sceneObjectType::obstacles);
    // Baseline for counting rows built from here on.
    const uint64_t built = list->rowsBuilt();

    SectionHeader* common = list->sectionHeader(Section::common);
    // Clicking Common collapses only Common: its rows go and Physics keeps its rows.
    test::click(common);
    EXPECT_EQ(common->labelText(), QStringLiteral("Show"));
    EXPECT_TRUE(rows(Section::common).isEmpty());
    EXPECT_FALSE(rows(Section::physics).isEmpty());
    // Opening Rotation builds its five rows.
    test::click(list->sectionHeader(Section::rotation));
    EXPECT_EQ(rows(Section::rotation),
              names({"rotation", "rotateForever", "rotateDuration", "rotationPin", "rotateType"}));
    // The count rises by exactly 5, so collapsing Common built nothing and opening Rotation
    // rebuilt no other section.
    EXPECT_EQ(list->rowsBuilt(), built + 5);

    // A character's section only changes its label.
    select(sceneObjectType::character);
    // The character section has no rows, so collapsing it changes only its label.
    test::click(list->sectionHeader(Section::character));
    EXPECT_EQ(list->sectionHeader(Section::character)->labelText(), QStringLiteral("Show"));
    EXPECT_TRUE(rows(Section::character).isEmpty());

    // The flags stay while the list is shown, whatever is selected meanwhile.
    tab->setElementPhase(selectionPhase::NotSelected);
    test::flush();
    select(sceneObjectType::obstacles);
    EXPECT_EQ(list->sectionHeader(Section::common)->labelText(), QStringLiteral("Show"));
    EXPECT_TRUE(rows(Section::common).isEmpty());
    EXPECT_EQ(list->sectionHeader(Section::rotation)->labelText(), QStringLiteral("Hide"));
    // Reopening Common builds its rows again; no section toggle above sent an update.
    test::click(list->sectionHeader(Section::common));
    EXPECT_FALSE(rows(Section::common).isEmpty());
    EXPECT_TRUE(edits(ops).empty());

    // A new list starts from the initial flags.
    test::click(list->sectionHeader(Section::common));
    makeList();
    EXPECT_EQ(list->sectionHeader(Section::common)->labelText(), QStringLiteral("Hide"));
    EXPECT_EQ(list->sectionHeader(Section::rotation)->labelText(), QStringLiteral("Show"));
    EXPECT_TRUE(edits(ops).empty());
}

// ---- commits

TEST_F(PrimaryListTest, NameCommitsEveryKeystrokeUntrimmed) {
    test::RecordedOperations ops;
    makeList();
    select(sceneObjectType::obstacles);
    // The name row's field is the first QLineEdit inside that row.
    auto* field = control<QLineEdit>(Section::common, QStringLiteral("observedname"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("objectName"));
    field->setFocus();
    // Selecting all and pressing Backspace clears the field, which already sends an empty name.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    test::flush();
    // Each key is flushed on its own, so every keystroke can send its own update.
    for (const char* key : {"a", " ", "b"}) {
        QTest::keyClicks(field, QString::fromLatin1(key));
        test::flush();
    }
    QTest::keyClick(field, Qt::Key_Return);
    test::flush();
    // Trace: Backspace sends "", then "a", "a " with its trailing space kept, then "a b"; Return
    // adds no fifth entry. The previous value is "none" each time.
    EXPECT_EQ(edits(ops), (std::vector<std::string>{"observedname  none", "observedname a none",
                                                    "observedname a  none", "observedname a b none"}));
    // The model ends with the last text, untrimmed.
    EXPECT_EQ(tab->selectedObject().property_objectName, "a b");
}

TEST_F(PrimaryListTest, DropdownsSendTheListInOptionOrder) {
    test::RecordedOperations ops;
    makeList();
    select(sceneObjectType::obstacles);
    // dynamic_cast gives null if the category row's dropdown is bound to some other type, and the
    // ASSERT catches that.
    auto* dropdown = dynamic_cast<MultiSelectDropdownArrayBinding<collisionTypes>*>(
        control<MultiSelectDropdownBase>(Section::physics, QStringLiteral("category")));
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(dropdown->title(), QStringLiteral("Category"));
    EXPECT_EQ(dropdown->placeholder(), QStringLiteral("Select\u2026"));
    EXPECT_EQ(dropdown->popoverSize(), QSize(380, 520));
    EXPECT_TRUE(dropdown->showsSearch());
    // The option count is asserted before indices into the options are used.
    ASSERT_EQ(dropdown->optionCount(), 19);
    EXPECT_EQ(dropdown->optionLabel(0), QStringLiteral("humanPlayer"));

    // Index of a value in the dropdown's option order; a value not offered gives the option count.
    auto option = [&](collisionTypes value) {
        const auto& options = dropdown->options();
        return static_cast<int>(std::find(options.begin(), options.end(), value) - options.begin());
    };
    // Start from nothing chosen.
    for (collisionTypes chosen : tab->selectedObject().category) {
        dropdown->toggle(option(chosen));
        test::flush();
    }
    // Drops the calls made while clearing, leaving only the four toggles below.
    ops.calls.clear();
    // Trace: floor gives [floor]; humanPlayer gives [humanPlayer, floor], in option order rather
    // than click order; floor off gives [humanPlayer]; humanPlayer off gives [].
    dropdown->toggle(option(collisionTypes::floor));
    test::flush();
    dropdown->toggle(option(collisionTypes::humanPlayer));
    test::flush();
    dropdown->toggle(option(collisionTypes::floor));
    test::flush();
    dropdown->toggle(option(collisionTypes::humanPlayer));
    test::flush();
    EXPECT_EQ(edits(ops),
              (std::vector<std::string>{"category [floor] none", "category [humanPlayer, floor] none",
                                        "category [humanPlayer] none", "category [] none"}));
}

TEST_F(PrimaryListTest, EditsReachTheSceneAndMarkTheTabDirty) {
    makeList();
    select(sceneObjectType::obstacles);
    // Cleared first, so the dirty flag after the click comes from that click.
    tab->setIsProjectDirty(false);
    auto* toggle = control<ToggleSwitch>(Section::physics, QStringLiteral("isDynamic"));
    ASSERT_TRUE(toggle);
    test::click(toggle);
    EXPECT_TRUE(tab->isProjectDirty());

    // Without a scene the model keeps the value and nothing is sent.
    test::RecordedOperations ops;
    // Kept so the scene can be put back before the test ends.
    const std::shared_ptr<sceneEditor> kept = tab->currentScene();
    tab->setCurrentScene(nullptr);
    test::flush();
    auto* usePhysics = control<ToggleSwitch>(Section::physics, QStringLiteral("usePhysics"));
    ASSERT_TRUE(usePhysics);
    // Read before the click, so the check covers a flip in either direction.
    const bool before = tab->selectedObject().usePhysics;
    test::click(usePhysics);
    EXPECT_EQ(tab->selectedObject().usePhysics, !before);
    // With no current scene, no update call is recorded even though the model changed.
    EXPECT_TRUE(edits(ops).empty());
    tab->setCurrentScene(kept);
    test::flush();
}

TEST_F(PrimaryListTest, HitCountAndAlphaRowsReachTheNodeAndItsRecord) {
    makeList();
    // select returns the selected node, whose record the row should write.
    auto obstacle = select(sceneObjectType::obstacles);
    ASSERT_TRUE(obstacle && obstacle->obstacleOverrides);
    tab->setIsProjectDirty(false);

    // The row widget itself is the int helper; qobject_cast gives null for any other type.
    auto* hits =
        qobject_cast<intRowViewHelper*>(list->row(Section::common, QStringLiteral("allowedTimesToHit")));
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->caption(), QStringLiteral("Allowed times to hit"));
    EXPECT_EQ(hits->kind(), modelType::Primary);
    const int64_t hitsBefore = tab->selectedObject().allowedTimesToHit;
    // One click on plus raises the obstacle record's count by exactly one and dirties the tab.
    test::click(hits->stepper()->plusButton());
    EXPECT_EQ(obstacle->obstacleOverrides->allowedTimesToHit, hitsBefore + 1);
    EXPECT_TRUE(tab->isProjectDirty());

    tab->setIsProjectDirty(false);
    auto* alpha = qobject_cast<floatRowViewHelper*>(list->row(Section::common, QStringLiteral("alpha")));
    ASSERT_TRUE(alpha);
    {
        // Presets the opacity to 0.5 through the list's field binding, inside a guard scope.
        const UpdateGuard guard;
        list->field(&selectedObjectModel::alpha).set(0.5);
    }
    test::flush();
    test::click(alpha->stepper()->minusButton());
    // 0.5 minus one step gives 0.45, so the step is 0.05; the model and the node agree.
    EXPECT_DOUBLE_EQ(tab->selectedObject().alpha, 0.45);
    EXPECT_DOUBLE_EQ(obstacle->alpha, 0.45);
    EXPECT_TRUE(tab->isProjectDirty());

    // A character keeps its count in its own overrides and has no opacity row.
    auto character = select(sceneObjectType::character);
    ASSERT_TRUE(character && character->characterOverrides);
    // A character's common rows have no alpha row.
    EXPECT_FALSE(list->row(Section::common, QStringLiteral("alpha")));
    hits = qobject_cast<intRowViewHelper*>(list->row(Section::common, QStringLiteral("allowedTimesToHit")));
    ASSERT_TRUE(hits);
    const int64_t characterHits = tab->selectedObject().allowedTimesToHit;
    test::click(hits->stepper()->plusButton());
    // The character's count goes to characterOverrides, not to an obstacle record.
    EXPECT_EQ(character->characterOverrides->allowedTimesToHit, characterHits + 1);
}

TEST_F(PrimaryListTest, HitCountRowShowsTheStoredCountAfterAReopenAndSelectingWritesNothing) {
    // Store 5 on an obstacle and 5000 (beyond the row's range) on a character, save, reopen.
    auto obstacle = node(sceneObjectType::obstacles);
    auto character = node(sceneObjectType::character);
    ASSERT_TRUE(obstacle && obstacle->obstacleOverrides && character && character->characterOverrides);
    obstacle->obstacleOverrides->allowedTimesToHit = 5;
    character->characterOverrides->allowedTimesToHit = 5000;
    // The level is saved and the tab closed so that the values come back from the file.
    ASSERT_TRUE(settings->saveLevel(std::nullopt).saved);
    settings->closeProjectTab(tab->id());
    // The fixture's scene and tab pointers are dropped before the level opens again in a new tab.
    scene.reset();
    tab.reset();
    ASSERT_NO_FATAL_FAILURE(openLevelFile(levelFile));
    makeList();

    struct Case {
        sceneObjectType kind;
        int64_t stored;
        QString shown;
    };
    // 5000 is shown in full with a group separator, not clamped to the row's range for display.
    for (const Case& c : {Case{sceneObjectType::obstacles, 5, QStringLiteral("5")},
                          Case{sceneObjectType::character, 5000, QStringLiteral("5,000")}}) {
        SCOPED_TRACE(toString(c.kind));
        test::RecordedOperations ops;
        tab->setIsProjectDirty(false);
        select(c.kind);
        auto* hits =
            qobject_cast<intRowViewHelper*>(list->row(Section::common, QStringLiteral("allowedTimesToHit")));
        ASSERT_TRUE(hits);
        // Selecting reads the count stored in the record.
        EXPECT_EQ(tab->selectedObject().allowedTimesToHit, c.stored);
        EXPECT_EQ(hits->stepper()->field()->text(), c.shown);
        // A selection is no edit: nothing is sent and the tab stays unchanged.
        EXPECT_TRUE(edits(ops).empty());
        EXPECT_FALSE(tab->isProjectDirty());
    }
    // Reads the count from the record that matches the kind: obstacleOverrides for obstacles,
    // characterOverrides otherwise.
    auto record = [&](sceneObjectType kind) {
        auto element = node(kind);
        return kind == sceneObjectType::obstacles ? element->obstacleOverrides->allowedTimesToHit
                                                  : element->characterOverrides->allowedTimesToHit;
    };
    // Selecting and showing the out-of-range 5000 left the character's record unchanged.
    EXPECT_EQ(record(sceneObjectType::character), 5000);

    // + counts on from the stored value.
    select(sceneObjectType::obstacles);
    auto* hits =
        qobject_cast<intRowViewHelper*>(list->row(Section::common, QStringLiteral("allowedTimesToHit")));
    ASSERT_TRUE(hits);
    // Plus counts from the stored 5, giving 6 in the record and in the field.
    test::click(hits->stepper()->plusButton());
    EXPECT_EQ(record(sceneObjectType::obstacles), 6);
    EXPECT_EQ(hits->stepper()->field()->text(), QStringLiteral("6"));
    EXPECT_TRUE(tab->isProjectDirty());

    // Typed: a refused entry writes nothing and says why; one past the range lands on 1000.
    NumberField* field = hits->stepper()->field();
    // Cleared so the refused entry below can be shown to leave the tab clean.
    tab->setIsProjectDirty(false);
    {
        test::RecordedOperations ops;
        // A twenty-digit entry is refused: nothing is sent, the record stays 6 and the field shows
        // 6 again.
        test::typeInto(field, QStringLiteral("99999999999999999999"));
        EXPECT_TRUE(edits(ops).empty());
    }
    EXPECT_EQ(record(sceneObjectType::obstacles), 6);
    EXPECT_FALSE(tab->isProjectDirty());
    EXPECT_EQ(field->text(), QStringLiteral("6"));
    EXPECT_EQ(field->message(), QStringLiteral("Too large a number."));
    // The refusal message is captured in both themes at the inspector's ideal width. The band
    // reaches 50 pixels above and below the row, and no text in the row may be clipped.
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        test::flush();
        list->resize(InspectorView::idealWidth, 1000);
        QCoreApplication::processEvents();
        (void)list->grab(); // lays the list out at its new width
        const QRect around(0, hits->mapTo(list.get(), QPoint(0, 0)).y() - 50, list->width(),
                           hits->height() + 100);
        EXPECT_TRUE(list->grab(around).save(
            test::screenshotPath(QStringLiteral("primary-hits-refused-") + (dark ? "dark" : "light"))));
        EXPECT_TRUE(test::clippedTexts(hits).isEmpty()) << test::clippedTexts(hits).join(", ").toStdString();
    }
    // Back to the light theme before the next entry.
    settings->setIsDark(false);
    Theme::setDark(false);
    // 5000 is past the top of the range, so the record gets 1000 and the field says why.
    test::typeInto(field, QStringLiteral("5000"));
    EXPECT_EQ(record(sceneObjectType::obstacles), 1000);
    EXPECT_EQ(field->message(), QStringLiteral("The most is 1,000."));
    EXPECT_TRUE(tab->isProjectDirty());
}

// "Is dynamic" shows what the element's body is, at once after a physics switch was flipped and when the
// element is selected again: a character's gravity switches its body's dynamic flag with it. An
// obstacle's switches are stored in its record, so a level saved and opened again shows them the same.
TEST_F(PrimaryListTest, IsDynamicShowsTheBodyAtOnceAndWhenSelectedAgain) {
    // One case per switch flip.
    struct Case {
        const char* what;
        sceneObjectType kind;
        const char* row; // the switch flipped
        bool target;     // what it is flipped to
        bool reopened;   // whether a reopen is asked too (an obstacle's record holds both switches)
    };
    const Case cases[] = {
        {"a character's gravity switched off", sceneObjectType::character, "useGravity", false, false},
        {"a character's gravity switched on", sceneObjectType::character, "useGravity", true, false},
        {"an obstacle made not dynamic", sceneObjectType::obstacles, "isDynamic", false, true},
        {"an obstacle made dynamic", sceneObjectType::obstacles, "isDynamic", true, true},
        {"an obstacle's gravity switched off", sceneObjectType::obstacles, "useGravity", false, true},
    };
    // A missing switch is recorded as a failure and read as false rather than dereferenced.
    const auto dynamicShown = [&] {
        auto* shown = control<ToggleSwitch>(Section::physics, QStringLiteral("isDynamic"));
        EXPECT_TRUE(shown);
        return shown && shown->isChecked();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString row = QString::fromLatin1(c.row);
        // A new list for each case, so no section flags carry over from the case before.
        makeList();
        auto element = select(c.kind);
        ASSERT_TRUE(element && element->physicsBody);
        auto* flipped = control<ToggleSwitch>(Section::physics, row);
        ASSERT_TRUE(flipped);
        // If the switch already shows the target, one extra click moves it away, so the next click
        // is a real flip onto the target. From true to false: a single click; from false to false:
        // two clicks.
        if (flipped->isChecked() == c.target) test::click(flipped);
        test::click(flipped);
        ASSERT_EQ(flipped->isChecked(), c.target);
        const bool shown = dynamicShown();
        // The Is dynamic switch must match the body right after the flip, with no reselection.
        EXPECT_EQ(shown, element->physicsBody->isDynamic) << "at once";
        if (c.kind == sceneObjectType::character)
            EXPECT_EQ(shown, c.target) << "a character's body follows its gravity";

        // Selecting a coin and then the same kind again forces a rebuild through another kind.
        select(sceneObjectType::coin);
        select(c.kind);
        EXPECT_EQ(dynamicShown(), shown) << "selected again";
        // Characters skip the reopen; their list is dropped here because the next case makes a new
        // one.
        if (!c.reopened) {
            list.reset();
            continue;
        }

        // The list and the old element pointer are dropped before saving and closing, so nothing
        // refers to the closed tab's scene.
        list.reset();
        ASSERT_TRUE(settings->saveLevel(std::nullopt).saved);
        settings->closeProjectTab(tab->id());
        scene.reset();
        tab.reset();
        element.reset();
        ASSERT_NO_FATAL_FAILURE(openLevelFile(levelFile));
        makeList();
        select(c.kind);
        // After the reopen, both the Is dynamic switch and the flipped switch must show what was
        // saved.
        EXPECT_EQ(dynamicShown(), shown) << "after a reopen";
        auto* reopened = control<ToggleSwitch>(Section::physics, row);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->isChecked(), c.target) << "the flipped switch after a reopen";
        list.reset();
    }
}

TEST_F(PrimaryListTest, SelectingAnotherElementOfTheSameKindRefreshesInPlaceAndSendsNothing) {
    makeList();
    auto first = select(sceneObjectType::obstacles);
    // The test needs a second obstacle in the sample level.
    ASSERT_TRUE(node(sceneObjectType::obstacles, 1));
    tab->setIsProjectDirty(false);
    // The row count and the name row's pointer are the baseline for a refresh in place.
    const uint64_t built = list->rowsBuilt();
    QWidget* nameRow = list->row(Section::common, QStringLiteral("observedname"));

    test::RecordedOperations ops;
    // Another obstacle keeps the same rows and the same widgets: the count is unchanged and the
    // pointer is the same, while the displayed name follows the new element.
    select(sceneObjectType::obstacles, 1);
    EXPECT_EQ(tab->selectedObject().name, node(sceneObjectType::obstacles, 1)->name);
    EXPECT_EQ(list->rowsBuilt(), built);
    EXPECT_EQ(list->row(Section::common, QStringLiteral("observedname")), nameRow);
    EXPECT_EQ(control<primaryrows::ValueText>(Section::viewOnly, QStringLiteral("Displayed Name"))->value(),
              QString::fromStdString(tab->selectedObject().name));
    EXPECT_TRUE(edits(ops).empty());
    EXPECT_FALSE(tab->isProjectDirty());

    // Ground sections and coins the same.
    select(sceneObjectType::ground, 0);
    select(sceneObjectType::ground, 1);
    select(sceneObjectType::coin, 0);
    select(sceneObjectType::coin, 1);
    EXPECT_TRUE(edits(ops).empty());
    EXPECT_FALSE(tab->isProjectDirty());
}

// ---- image

TEST_F(PrimaryListTest, ImageChoiceReachesTheSceneOnceAndOutsideChangesAreNotSent) {
    test::RecordedOperations ops;
    makeList();
    // Shown so that the popover can become visible.
    list->show();
    select(sceneObjectType::obstacles);
    QWidget* row = list->row(Section::common, QStringLiteral("image"));
    ASSERT_TRUE(row);
    auto* button = row->findChild<QPushButton*>(QStringLiteral("imageButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QString::fromStdString(tab->selectedObject().image));

    // Changed elsewhere while the popover is closed: not sent by the row.
    selectedObjectModel changed = tab->selectedObject();
    // An image change made outside the row, with the popover closed.
    changed.image = "saw";
    tab->setSelectedObject(changed);
    test::flush();
    // The button follows the outside change, and no update is recorded for it.
    EXPECT_EQ(button->text(), QStringLiteral("saw"));
    EXPECT_TRUE(edits(ops).empty());

    test::click(button);
    // The popover is a child of the row, found by objectName.
    auto* popover = row->findChild<Popover*>(QStringLiteral("imagePopover"));
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    auto* picker = popover->findChild<CustomImagePickerView*>();
    ASSERT_TRUE(picker);
    // The picker is set to the selected element's kind.
    EXPECT_EQ(picker->objectType(), sceneObjectType::obstacles);
    ASSERT_FALSE(picker->entries().empty());
    const fileItem chosen = picker->entries().front();
    // Choosing an image closes the popover, clears the list's showing flag and sends exactly one
    // update with the chosen name, so the earlier "saw" change is not sent.
    picker->selectImage(chosen);
    test::flush();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(list->showingImagePopover().get());
    EXPECT_EQ(tab->selectedObject().image, chosen.name);
    EXPECT_EQ(edits(ops), (std::vector<std::string>{"image " + chosen.name + " none"}));
}

// ---- ground

TEST_F(PrimaryListTest, GroundGroupFollowsTheGroundType) {
    test::RecordedOperations ops;
    makeList();
    select(sceneObjectType::ground);
    // The case depends on the sample section starting as Ground.
    ASSERT_EQ(tab->selectedObject().groundType, groundBaseType::Ground);
    auto groundType = list->field(&selectedObjectModel::groundType);
    // Set without a guard, so each change is sent; Water swaps repeatCount and the angle row for
    // distance.
    groundType.set(groundBaseType::Water);
    test::flush();
    EXPECT_EQ(rows(Section::ground), names({"groundType", "stack", "distance"}));
    groundType.set(groundBaseType::Ground);
    test::flush();
    EXPECT_EQ(rows(Section::ground), names({"groundType", "stack", "repeatCount", "groundPhysicsAngleType"}));
    // Each entry gives the new value and then the previous one: Water replaced Ground, then Ground
    // replaced Water.
    EXPECT_EQ(edits(ops), (std::vector<std::string>{"groundType Water Ground", "groundType Ground Water"}));
}

TEST_F(PrimaryListTest, GroundRepeatCountKeepsTheSectionSelected) {
    makeList();
    // The second ground section, so that keeping the selection means keeping index 1 and not
    // falling back to the first.
    auto section = select(sceneObjectType::ground, 1);
    const std::string name = section->name;
    auto* stepper = control<LabelledIntStepper>(Section::ground, QStringLiteral("repeatCount"));
    ASSERT_TRUE(stepper);
    const int64_t before = tab->selectedObject().repeatCount;
    // Plus on repeatCount leaves the phase Selected and the type ground, and raises the count by
    // one.
    test::click(stepper->plusButton());
    EXPECT_EQ(tab->elementPhase(), selectionPhase::Selected);
    EXPECT_EQ(tab->selectedObject().type, sceneObjectType::ground);
    EXPECT_EQ(tab->selectedObject().repeatCount, before + 1);
    auto reselected = node(sceneObjectType::ground, 1);
    ASSERT_TRUE(reselected);
    // The selection still names section 1 as it is found after the edit.
    EXPECT_EQ(tab->selectedObject().name, reselected->name);

    // A further edit reaches the selected section.
    tab->setIsProjectDirty(false);
    auto* stack = control<ToggleSwitch>(Section::ground, QStringLiteral("stack"));
    ASSERT_TRUE(stack);
    // The next edit also dirties the tab and the selection stays on the same section.
    test::click(stack);
    EXPECT_TRUE(tab->isProjectDirty());
    EXPECT_EQ(tab->selectedObject().name, reselected->name);
}

TEST_F(PrimaryListTest, GroundAngleSelectorNamesTheChosenTypes) {
    makeList();
    select(sceneObjectType::ground);
    auto angles = list->field(&selectedObjectModel::groundPhysicsAngleType);
    {
        // Clears the angle types inside a guard scope, so the row starts from none.
        const UpdateGuard guard;
        angles.set({});
    }
    test::flush();
    QWidget* row = list->row(Section::ground, QStringLiteral("groundPhysicsAngleType"));
    ASSERT_TRUE(row);
    auto* button = row->findChild<QPushButton*>(QStringLiteral("groundAngleButton"));
    ASSERT_TRUE(button);
    // The button's width is fixed at 180 pixels.
    EXPECT_EQ(button->width(), 180);
    auto* text = row->findChild<TextLabel*>(QStringLiteral("angleNames"));
    EXPECT_EQ(text->text(), QString());
    // A child whose name carries the count of chosen types: 0 for none, 2 once angle and mirage
    // are set.
    EXPECT_TRUE(row->findChild<QWidget*>(QStringLiteral("0.circle")));
    {
        const UpdateGuard guard;
        angles.set({groundPhysicsAngleType::angle, groundPhysicsAngleType::mirage});
    }
    test::flush();
    // The chosen names are joined by commas without spaces.
    EXPECT_EQ(text->text(), QStringLiteral("angle,mirage"));
    EXPECT_TRUE(row->findChild<QWidget*>(QStringLiteral("2.circle")));
}

TEST_F(PrimaryListTest, GroundAnglePopoverSendsItsOwnEditsAndExistsOnlyWhileOpen) {
    makeList();
    list->show();
    auto section = select(sceneObjectType::ground);
    // groundSection is the record the popover's edits should reach.
    ASSERT_TRUE(section && section->groundSection);
    {
        const UpdateGuard guard;
        // Presets one chosen type inside a guard scope.
        list->field(&selectedObjectModel::groundPhysicsAngleType).set({groundPhysicsAngleType::angle});
    }
    test::flush();
    QWidget* row = list->row(Section::ground, QStringLiteral("groundPhysicsAngleType"));
    ASSERT_TRUE(row);
    auto* popover = row->findChild<Popover*>(QStringLiteral("groundAnglePopover"));
    ASSERT_TRUE(popover);
    // The popover exists while closed but has no content.
    EXPECT_FALSE(popover->content());

    tab->setIsProjectDirty(false);
    // Opening the popover creates a GroundAngleList as its content.
    test::click(row->findChild<QPushButton*>(QStringLiteral("groundAngleButton")));
    EXPECT_TRUE(popover->isVisible());
    auto* angles = qobject_cast<GroundAngleList*>(popover->content());
    ASSERT_TRUE(angles);
    {
        // The list sends the whole list; the row adds no edit of its own.
        test::RecordedOperations ops;
        // Toggling mirage sends the whole list, [angle, mirage], as one update.
        angles->toggle(groundPhysicsAngleType::mirage);
        test::flush();
        EXPECT_EQ(edits(ops), (std::vector<std::string>{"groundPhysicsAngleType [angle, mirage] none"}));
    }
    // The record stores the types as one comma-joined string, and the row's label shows the same
    // text.
    angles->toggle(groundPhysicsAngleType::angleEndRight);
    test::flush();
    EXPECT_EQ(section->groundSection->groundPhysicsAngleType,
              std::optional<std::string>("angle,mirage,angleEndRight"));
    EXPECT_TRUE(tab->isProjectDirty());
    EXPECT_EQ(row->findChild<TextLabel*>(QStringLiteral("angleNames"))->text(),
              QStringLiteral("angle,mirage,angleEndRight"));

    // Clearing the showing flag hides the popover and destroys its content again.
    list->showinggroundAnglePopover().set(false);
    test::flush();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(popover->content());
}

// ---- screenshots

TEST_F(PrimaryListTest, Screenshots) {
    // Each kind with the base of its screenshot file name.
    const std::vector<std::pair<sceneObjectType, const char*>> shots = {
        {sceneObjectType::obstacles, "primary-obstacle"},
        {sceneObjectType::ground, "primary-ground"},
        {sceneObjectType::character, "primary-character"},
    };
    for (bool dark : {false, true}) {
        // The settings and the Theme are both switched, and the list is made new after that, so it
        // is built in the theme being shot.
        settings->setIsDark(dark);
        Theme::setDark(dark);
        makeList();
        // Taller than the usual 1000 so that more of the longer lists fits in the shot.
        list->resize(InspectorView::idealWidth, 1100);
        for (const auto& [kind, name] : shots) {
            select(kind);
            // Lets the new selection's rows lay out before the capture.
            QCoreApplication::processEvents();
            // Each kind gets one file per theme, such as "primary-ground-dark".
            const QString file =
                QString::fromLatin1(name) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            EXPECT_TRUE(test::saveScreenshot(list.get(), file));
        }
    }
}

} // namespace
