// The device override panel over a real scene: what it shows for each selection, the base listing, the
// override switches, the device choice, edits reaching the device record and the node, the range text,
// and the screenshots.

#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"
#include "Trovalinth_Stagewright/Views/Panels/DevicePanel.h"
#include "element_panels_fixture.h"

#include <QComboBox>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::flush;
using Pub = publishedElementList;
using Rows = std::vector<RecordRow>;

// Builds on the element-panel scene; the panel lives in the base fixture's `panel` pointer, so the
// base TearDown destroys it before the level is closed.
class DevicePanelTest : public test::ElementPanelTest {
protected:
    // Destroys any earlier panel and flushes before the new view is built over the same tab, so
    // two panels never listen at once; the returned pointer is owned by `panel`.
    deviceSpecificPropertyView* makePanel() {
        panel.reset();
        flush();
        auto* view = new deviceSpecificPropertyView(*settings, tab);
        panel.reset(view);
        view->resize(420, 1100);
        view->show();
        flush();
        return view;
    }
    // An unchecked downcast: it is valid only while `panel` holds a deviceSpecificPropertyView.
    // The last test puts a wrapper there and never calls this.
    deviceSpecificPropertyView* view() const { return static_cast<deviceSpecificPropertyView*>(panel.get()); }

    // Writes the device model as the scene does (not an edit).
    void loadDeviceModel(const std::function<void(selectedDeviceModel&)>& change) {
        {
            // The guard's scope closes before flush(), so the queued updates from the model write
            // are handled once the guard is released.
            const UpdateGuard guard;
            // The whole selected device model is copied, changed by the caller and written back in
            // one piece.
            selectedDeviceModel model = tab->selectedDeviceObject();
            change(model);
            tab->setSelectedDeviceObject(model);
        }
        flush();
    }

    // Picks a device the way a user would: setCurrentIndex alone does not emit activated, so the
    // signal is emitted by hand. The ASSERTs return early if the picker or the name is missing.
    void chooseDevice(deviceName device) {
        QComboBox* picker = view()->devicePicker();
        ASSERT_TRUE(picker);
        const int index = picker->findText(QString::fromUtf8(displayName(device).data()));
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        flush();
    }

    // Gives an empty string when the row or its button is absent, so a missing row fails the
    // comparison instead of crashing.
    QString buttonText(Pub element) const {
        deviceOverrideRow* row = view()->row(element);
        return row && row->overrideButton() ? row->overrideButton()->text() : QString();
    }

    // qobject_cast yields null when the row's editor is of another type, so a check on the result
    // also checks the editor's kind.
    template <class Editor> Editor* editorOf(Pub element) const {
        deviceOverrideRow* row = view()->row(element);
        return row ? qobject_cast<Editor*>(row->editor()) : nullptr;
    }
};

// Covers the message for no selection and for a background, and the rows for each selectable kind.
TEST_F(DevicePanelTest, ShowsAMessageOrTheRowsThatApplyToTheSelectedKind) {
    makePanel();
    EXPECT_EQ(view()->message(), "No object is currently selected.");
    EXPECT_FALSE(view()->devicePicker());

    select(sceneObjectType::obstacles);
    // While the element is still being selected, the panel keeps the no-selection message and
    // builds no rows.
    tab->setElementPhase(selectionPhase::BeingSelected);
    flush();
    EXPECT_EQ(view()->message(), "No object is currently selected.");
    EXPECT_TRUE(view()->rowCaptions().isEmpty());

    struct Case {
        sceneObjectType kind;
        QStringList rows;
    };
    // Captions are listed alphabetically. Obstacles add the parts and health-bar rows, and the
    // coin has no distance row.
    const std::vector<Case> cases = {
        {sceneObjectType::ground,
         {"Distance", "Offset", "Offset edge", "Position", "Random Position Range", "Size"}},
        {sceneObjectType::obstacles,
         {"Distance", "Number of parts", "Offset", "Offset health bar", "Position", "Random Position Range",
          "Size"}},
        {sceneObjectType::coin, {"Offset", "Position", "Random Position Range", "Size"}},
    };
    for (const Case& c : cases) {
        select(c.kind);
        EXPECT_TRUE(view()->message().isEmpty()) << toString(c.kind);
        EXPECT_EQ(view()->rowCaptions(), c.rows) << toString(c.kind);
        ASSERT_TRUE(view()->devicePicker());
        // Sixteen devices, the default first and the iPad last; the default is chosen on selection.
        QComboBox* picker = view()->devicePicker();
        // The picker is rebuilt for each kind and each time starts at the default device.
        EXPECT_EQ(picker->count(), 16);
        EXPECT_EQ(picker->itemText(0), "Default Device");
        EXPECT_EQ(picker->itemText(15), "iPad");
        EXPECT_EQ(picker->currentText(), "Default Device");
    }

    // Sets the type straight on the selected object, without going through select(), to reach the
    // background message.
    selectedObjectModel background = tab->selectedObject();
    background.type = sceneObjectType::background;
    tab->setSelectedObject(background);
    flush();
    EXPECT_EQ(view()->message(), "Background editing in Custom tab.");
    EXPECT_FALSE(view()->devicePicker());
}

// Checks the base section: rows from the definition, then a missing record, an empty record and a
// record with only some fields.
TEST_F(DevicePanelTest, BaseSectionListsTheDefinitionsDefaultRecord) {
    makePanel();
    select(sceneObjectType::obstacles);
    ASSERT_TRUE(view()->baseSection());
    EXPECT_EQ(view()->baseMessage(), "");
    // The rows are key/value pairs sorted by key, taken from the crate definition in the workspace
    // obstacle list.
    EXPECT_EQ(view()->baseRows(), (Rows{{"deviceName", "defaultDevice"},
                                        {"fontSize", "12.0"},
                                        {"offset", "{0,4}"},
                                        {"size", "{64,48}"}}));
    // One key label per row, found by object name, each with a fixed width of 150.
    const auto keys = view()->baseSection()->findChildren<QWidget*>("propertyKey");
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys.front()->width(), 150);

    // The coin has no definition in the workspace: no record.
    select(sceneObjectType::coin);
    EXPECT_EQ(view()->baseMessage(), "No properties defined for this element.");
    EXPECT_TRUE(view()->baseRows().empty());

    // A record whose fields are all absent lists nothing and says nothing; position sorts before size.
    loadDeviceModel([](selectedDeviceModel& m) { m.devicesDefaultBase = DeviceProperties{}; });
    EXPECT_EQ(view()->baseMessage(), "");
    EXPECT_TRUE(view()->baseRows().empty());
    loadDeviceModel([](selectedDeviceModel& m) {
        DeviceProperties base;
        base.size = "{1,2}";
        base.position = "{3,4}";
        m.devicesDefaultBase = base;
    });
    EXPECT_EQ(view()->baseRows(), (Rows{{"position", "{3,4}"}, {"size", "{1,2}"}}));

    // Only the Primary kind shows the base section.
    panel.reset(new deviceSpecificPropertyView(*settings, tab, Pub::deviceName, modelType::Devices));
    flush();
    EXPECT_FALSE(view()->baseSection());
    EXPECT_EQ(view()->rowCaptions().size(), 4);
}

// Checks the override switch on each row for the default device, and Hide and Show on the override
// header.
TEST_F(DevicePanelTest, OverrideButtonsSwitchTheDevicesOwnValue) {
    makePanel();
    const auto crate = select(sceneObjectType::obstacles);
    // The crate's own default record sets position, size and the range.
    for (Pub element : {Pub::position, Pub::size, Pub::randomPositionRange}) {
        EXPECT_EQ(buttonText(element), "Delete") << toString(element);
        EXPECT_TRUE(view()->row(element)->editor()) << toString(element);
    }
    EXPECT_EQ(buttonText(Pub::offset), "Add");
    EXPECT_FALSE(view()->row(Pub::offset)->editor());
    EXPECT_FALSE(tab->isProjectDirty());

    // Add writes a zeroed value into the default-device record, puts an editor in the row and
    // marks the project dirty.
    test::click(view()->row(Pub::offset)->overrideButton());
    EXPECT_EQ(entry(*crate, "defaultDevice")->offset, "{0,0}");
    EXPECT_EQ(buttonText(Pub::offset), "Delete");
    EXPECT_TRUE(editorOf<pointRowViewHelper>(Pub::offset));
    EXPECT_TRUE(tab->isProjectDirty());

    // The dirty flag is cleared here so the next check shows the Delete click itself marking the
    // project.
    tab->setIsProjectDirty(false);
    test::click(view()->row(Pub::position)->overrideButton());
    // Delete leaves the field absent in the record rather than set to an empty value.
    EXPECT_FALSE(entry(*crate, "defaultDevice")->position);
    EXPECT_EQ(buttonText(Pub::position), "Add");
    EXPECT_FALSE(view()->row(Pub::position)->editor());
    EXPECT_TRUE(tab->isProjectDirty());

    // The scene keeps nothing for the number of parts: its row keeps its add button.
    test::click(view()->row(Pub::numberOfParts)->overrideButton());
    EXPECT_EQ(buttonText(Pub::numberOfParts), "Add");
    EXPECT_FALSE(view()->row(Pub::numberOfParts)->editor());

    // Hide and Show: the rows go and come back with the same device.
    chooseDevice(deviceName::iPad);
    test::click(view()->overrideHeader());
    EXPECT_FALSE(view()->devicePicker());
    EXPECT_TRUE(view()->rowCaptions().isEmpty());
    test::click(view()->overrideHeader());
    EXPECT_EQ(view()->devicePicker()->currentText(), "iPad");
    EXPECT_EQ(view()->rowCaptions().size(), 7);
}

// Checks that choosing a device only changes what is shown: it sends one device edit and leaves
// the records and the dirty flag alone.
TEST_F(DevicePanelTest, ChoosingADeviceShowsItsValuesAndWritesNothing) {
    test::CountedEdits edits;
    makePanel();
    const auto crate = select(sceneObjectType::obstacles);
    // A copy of the device records, to show that only the shown device changed.
    const std::vector<DeviceProperties> before = *crate->devices;

    chooseDevice(deviceName::iPad);
    EXPECT_EQ(edits.device, (std::vector<std::string>{"deviceName iPad"}));
    EXPECT_EQ(tab->selectedDeviceObject().nameSelected, deviceName::iPad);
    EXPECT_EQ(*crate->devices, before);
    EXPECT_FALSE(tab->isProjectDirty());
    // The iPad record sets only the position, shown in a fresh editor.
    EXPECT_EQ(buttonText(Pub::position), "Delete override");
    EXPECT_EQ(buttonText(Pub::size), "Add as override");
    EXPECT_FALSE(view()->row(Pub::size)->editor());
    auto* position = editorOf<pointRowViewHelper>(Pub::position);
    ASSERT_TRUE(position);
    // The iPad record's position {10,20} fills the point editor's fields.
    EXPECT_EQ(position->stepper()->xField()->text(), "10");
    EXPECT_EQ(position->stepper()->yField()->text(), "20");

    // A device without a record: switching a value on makes its record.
    chooseDevice(deviceName::iPhone15);
    EXPECT_EQ(buttonText(Pub::position), "Add as override");
    // iPhone15 has no record, so this click creates one holding a zero size.
    test::click(view()->row(Pub::size)->overrideButton());
    ASSERT_TRUE(entry(*crate, "iPhone15"));
    EXPECT_EQ(entry(*crate, "iPhone15")->size, "{0,0}");
    EXPECT_EQ(buttonText(Pub::size), "Delete override");
    // Only the one device choice was sent.
    EXPECT_EQ(edits.device.size(), 2u);
}

// Checks that a size edit and a range edit each send exactly one device edit and reach both the
// record and the node.
TEST_F(DevicePanelTest, AnEditReachesTheDeviceRecordAndTheNodeOnce) {
    test::CountedEdits edits;
    makePanel();
    const auto crate = select(sceneObjectType::obstacles);
    // Selecting the element alone sends no device edit.
    EXPECT_TRUE(edits.device.empty());

    auto* size = editorOf<sizeRowViewHelper>(Pub::size);
    ASSERT_TRUE(size);
    ASSERT_TRUE(size->stepper()->lockSwitch()); // the aspect switch on the "Size" row
    // With the aspect switch off, a width step changes only the width: 64 becomes 65 and the
    // height stays 48.
    size->stepper()->setToggleIsOn(false);
    test::click(size->stepper()->widthPlus());
    EXPECT_EQ(edits.device, (std::vector<std::string>{"size (65.0, 48.0)"}));
    EXPECT_EQ(entry(*crate, "defaultDevice")->size, "{65.0,48.0}");
    EXPECT_EQ(crate->size, (CGSize{65, 48}));
    EXPECT_TRUE(tab->isProjectDirty());

    // The range row writes the whole text back and sends it.
    auto* range = editorOf<LabelledPointRangeStepper>(Pub::randomPositionRange);
    ASSERT_TRUE(range);
    // One step on the y upper bound rewrites the whole range text, both pieces, in the selected
    // device model and in the record, and sends it as one edit.
    test::click(range->plusButton(LabelledPointRangeStepper::yUpper));
    EXPECT_EQ(tab->selectedDeviceObject().randomPositionRange, "{<1.5...3.0>,<0.0...3.0>}");
    EXPECT_EQ(entry(*crate, "defaultDevice")->randomPositionRange, "{<1.5...3.0>,<0.0...3.0>}");
    EXPECT_EQ(edits.device.back(), "randomPositionRange {<1.5...3.0>,<0.0...3.0>}");
    // Two edits in all: the size and the range.
    EXPECT_EQ(edits.device.size(), 2u);

    // Selecting another element and coming back sends nothing.
    select(sceneObjectType::coin);
    select(sceneObjectType::obstacles);
    EXPECT_EQ(edits.device.size(), 2u);
}

// Bounds are read in the order x lower, x upper, y lower, y upper.
TEST_F(DevicePanelTest, TheRangeRowReadsItsBoundsFromTheText) {
    select(sceneObjectType::obstacles);
    struct Case {
        std::string text;
        std::array<CGFloat, 4> bounds;
    };
    // Whitespace and the outer braces are ignored. A pair whose lower bound is above its upper
    // bound, or that has no number, reads as 0,0, and only that pair is affected. Missing pieces
    // read as zero and empty pieces are skipped; for example "{,,<1...2>,,<3...4>,}" gives
    // 1,2,3,4.
    const std::vector<Case> cases = {
        {"{<1.5...3>, <0...2>}", {1.5, 3, 0, 2}},
        {"{ < 1.5 ... 3 > , < 0 ... 2 > }", {1.5, 3, 0, 2}},
        {"<4...5>,<6...7>", {4, 5, 6, 7}},
        {"{<3...1>,<0...2>}", {0, 0, 0, 2}},     // lower above upper
        {"{<a...1>,<0...2>}", {0, 0, 0, 2}},     // no number
        {"{1,2}", {0, 0, 0, 0}},                 // no ranges at all
        {"", {0, 0, 0, 0}},                      // the model's initial text
        {"{<1...2>}", {1, 2, 0, 0}},             // one piece
        {"{,,<1...2>,,<3...4>,}", {1, 2, 3, 4}}, // empty pieces dropped
    };
    for (const Case& c : cases) {
        // The text is loaded before the panel is built, so the editor is created from it.
        // makePanel replaces the panel from the previous case.
        loadDeviceModel([&](selectedDeviceModel& m) { m.randomPositionRange = c.text; });
        makePanel();
        auto* range = editorOf<LabelledPointRangeStepper>(Pub::randomPositionRange);
        ASSERT_TRUE(range) << c.text;
        EXPECT_EQ(range->bounds(), c.bounds) << c.text;
        // Showing the text changes nothing.
        EXPECT_EQ(tab->selectedDeviceObject().randomPositionRange, c.text);
    }
}

TEST_F(DevicePanelTest, TheInspectorsDeviceTabFollowsTheShownTabAndScreenshots) {
    select(sceneObjectType::obstacles);
    // The factory returns the inspector's wrapper, and the static_cast relies on that; content()
    // gives the device panel inside it.
    auto* content = static_cast<ShownTabContent*>(makeDeviceSpecificPropertyView(*settings, nullptr));
    panel.reset(content);
    flush();
    auto* shown = qobject_cast<deviceSpecificPropertyView*>(content->content());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->message().isEmpty());
    // The seven obstacle rows show that the wrapper's panel follows the selection made before it
    // was built.
    EXPECT_EQ(shown->rowCaptions().size(), 7);

    content->resize(420, 1150);
    content->show();
    flush();
    EXPECT_TRUE(test::saveScreenshot(content, "device-panel"));
    // The dark screenshot comes from the same widget after the theme switch, without rebuilding
    // it.
    Theme::setDark(true);
    flush();
    EXPECT_TRUE(test::saveScreenshot(content, "device-panel-dark"));
}

} // namespace
} // namespace stagewright
