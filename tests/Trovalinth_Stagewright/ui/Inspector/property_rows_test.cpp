// The inspector's row views: what each sends to the scene and when (through the control, per bound, per
// keystroke, never the first value, never a value the scene wrote while selecting), where the edit goes
// for each model kind, and what a real scene makes of it.

#include "../ui_support.h"
#include "../workspace_fixture.h"
#include "Trovalinth_Stagewright/core/Scene/scene_support.h"

#include "Trovalinth/Structs/animation.h"
#include "Trovalinth/Structs/background.h"

#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

using namespace scenetest;
using trovalinth::sceneObjectType;
using Pub = stagewright::publishedElementList;
using stagewright::test::RecordedOperations;

namespace {

// Fixture that opens a new level and adds two obstacles, rock and crate, to its current scene;
// each test builds rows against the tab, and `rows` keeps them alive until they are cleared.
class PropertyRowsTest : public ::testing::Test {
protected:
    // The ASSERT ends setup if the new level has no tab or scene, since every test reaches the
    // scene through them; rock and crate get different positions and z values (3 and 7) so a test
    // can tell them apart and check neither was moved.
    void SetUp() override {
        test::installTheme();
        settings = std::make_unique<SceneSettings>();
        settings->newLevel();
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab && tab->currentScene());
        scene = tab->currentScene();
        rock = obstacle("rock", {100, 50}, 3);
        crate = obstacle("crate", {300, 80}, 7);
        // Lets the work queued by adding the nodes run before a test starts recording operations,
        // so none of it is counted.
        test::flush();
    }
    void TearDown() override {
        // Rows are destroyed first and the queue flushed while the tab, scene and settings they
        // were built with still exist; only then are the selection, the two obstacles and the
        // objects themselves released.
        rows.clear();
        test::flush();
        tab->clearSelection();
        for (const auto& node : {rock, crate})
            node->removeFromParent();
        scene.reset();
        tab.reset();
        settings.reset();
        test::flush();
    }

    // Builds a 40 by 40 plain obstacle, sets its name and property_objectName to the same string,
    // and adds it under the scene's obstacle nodes; the returned pointer lets a test remove the
    // node itself, as TearDown only removes rock and crate.
    std::shared_ptr<elementNode> obstacle(const std::string& name, CGPoint at, double z) {
        auto node = plainElement(sceneObjectType::obstacles, {40, 40});
        node->name = name;
        node->property_objectName = name;
        node->position = at;
        node->zPosition = z;
        scene->obstacleNodes->addChild(node);
        return node;
    }

    // Takes ownership through `rows`, sizes the row to 420 wide at its hinted height, shows it and
    // flushes, so the row's first read of its binding happens here, before the caller acts on it.
    template <class Row> Row* show(Row* row) {
        rows.emplace_back(row);
        row->resize(420, row->sizeHint().height());
        row->show();
        test::flush();
        return row;
    }

    // Members are destroyed in reverse order, so the rows go before the nodes, the scene, the tab,
    // the settings and the workspace.
    TestWorkspace ws;
    std::unique_ptr<SceneSettings> settings;
    projectTabPtr tab;
    std::shared_ptr<sceneEditor> scene;
    std::shared_ptr<elementNode> rock, crate;
    // Owns every widget a test shows; clearing it destroys them, and TearDown does this before
    // anything else.
    std::vector<std::unique_ptr<QWidget>> rows;
};

// Name of the scene operation the recorder should log for an edit from a row of this kind;
// Primary, like any value not listed, falls through to updateSelectedElement.
std::string opOf(modelType kind) {
    switch (kind) {
    case modelType::Animation:
        return "updateAnimationProperty";
    case modelType::AnimationCycleEnd:
        return "updateCycleEndProperty";
    case modelType::Devices:
        return "updateDeviceProperty";
    case modelType::Primary:
        break;
    }
    return "updateSelectedElement";
}

} // namespace

// Raw values 1 to 4 map to the four kinds and round-trip through rawValue; 0, 5 and -1 map to no
// kind.
TEST(InspectorModelType, RawValues) {
    const std::pair<int32_t, std::optional<modelType>> cases[] = {
        {0, std::nullopt},       {1, modelType::Animation}, {2, modelType::AnimationCycleEnd},
        {3, modelType::Devices}, {4, modelType::Primary},   {5, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [raw, kind] : cases) {
        EXPECT_EQ(fromRawValue<modelType>(raw), kind) << raw;
        if (kind) {
            EXPECT_EQ(rawValue(*kind), raw);
        }
    }
}

// Each row kind, driven through its own control, sends one edit of its own value type under its
// property, to the operation of its model kind ("none" as the previous value for Primary only).
TEST_F(PropertyRowsTest, EveryRowSendsItsTypedValueToTheOperationOfItsKind) {
    // One row kind: a label for the trace, a factory taking the model kind, one action on the
    // row's own control, and the single value that action should send.
    struct Case {
        const char* row;
        std::function<QWidget*(modelType)> make;
        std::function<void(QWidget*)> act;
        EditValue expected;
    };
    // Local values each binding reads and writes, reset before every case so each expected value
    // follows from the same start.
    std::string text = "ab";
    CGPoint point{2, 3};
    CGFloat lower = 1, upper = 4, decimal = 0.5;
    bool flag = false;
    int64_t whole = 7;
    CGVector vector{1, 1};
    CGSize size{10, 20};
    std::string choice = "1.00";
    // Makes a Binding over a local by reference; the getter reads and the setter writes that
    // variable, so the variables must outlive the rows, which they do because the rows are cleared
    // at the end of each case.
    const auto local = [](auto& variable) {
        using T = std::decay_t<decltype(variable)>;
        return Binding<T>([&variable] { return variable; }, [&variable](const T& v) { variable = v; });
    };
    const Case cases[] = {
        {"text",
         [&](modelType k) {
             // Typing C at the end of "ab" should send "abc".
             return new textfieldRowViewHelper(tab, "Name", local(text), Pub::elementName, k);
         },
         [](QWidget* w) {
             QTest::keyClick(static_cast<textfieldRowViewHelper*>(w)->field(), Qt::Key_C);
             test::flush();
         },
         std::string("abc")},
        {"point",
         [&](modelType k) { return new pointRowViewHelper(tab, "Near", local(point), Pub::target_near, k); },
         [](QWidget* w) { test::click(static_cast<pointRowViewHelper*>(w)->stepper()->yPlus()); },
         CGPoint{2, 4}},
        {"range lower",
         [&](modelType k) {
             // Lower bound starts at 1 with the upper at 4, so one press of lowerPlus sends 2
             // under the lower bound's property.
             return new rangeRowViewHelper(tab, "Delay", local(lower), local(upper),
                                           Pub::delay_idleRange_lower, Pub::delay_idleRange_upper, k);
         },
         [](QWidget* w) { test::click(static_cast<rangeRowViewHelper*>(w)->stepper()->lowerPlus()); },
         CGFloat(2)},
        {"decimal",
         [&](modelType k) {
             // Starting at 0.5, one press of plus sends 0.75, one step of 0.25 inside 0 to 10.
             return new floatRowViewHelper(tab, "Speed", local(decimal), {0, 10}, 0.25, 2, Pub::speed, k);
         },
         [](QWidget* w) { test::click(static_cast<floatRowViewHelper*>(w)->stepper()->plusButton()); },
         CGFloat(0.75)},
        {"switch",
         [&](modelType k) {
             // A toggle starting false sends true after one click.
             return new toggleRowViewHelper(tab, "Flip", local(flag), Pub::horizontalFlip, k);
         },
         [](QWidget* w) { test::click(static_cast<toggleRowViewHelper*>(w)->toggle()); }, true},
        {"whole number",
         [&](modelType k) {
             // Starting at 7 within 0 to 100, one press of minus sends 6.
             return new intRowViewHelper(tab, "Frame", local(whole), {0, 100}, Pub::animationFrameStart, k);
         },
         [](QWidget* w) { test::click(static_cast<intRowViewHelper*>(w)->stepper()->minusButton()); },
         int64_t{6}},
        {"vector",
         [&](modelType k) {
             // dxPlus moves dx from 1 to 2 and leaves dy at 1.
             return new vectorRowViewHelper(tab, "Velocity", local(vector), Pub::velocity, k);
         },
         [](QWidget* w) { test::click(static_cast<vectorRowViewHelper*>(w)->stepper()->dxPlus()); },
         CGVector{2, 1}},
        {"size",
         [&](modelType k) {
             // widthPlus moves width from 10 to 11 and leaves height at 20.
             return new sizeRowViewHelper(tab, "Size", local(size), Pub::End_size, k, false, 1);
         },
         [](QWidget* w) { test::click(static_cast<sizeRowViewHelper*>(w)->stepper()->widthPlus()); },
         CGSize{11, 20}},
        {"picker",
         [&](modelType k) {
             // Unlike the other rows, the picker takes the settings rather than a tab; the choice
             // starts at "1.00".
             return new pickerRowViewHelper(*settings, "Zoom", local(choice), Pub::scenePosition,
                                            pickerType::Scaled, k);
         },
         [](QWidget* w) {
             // Activating menu item 6 stores "2.00" in the binding and sends it.
             emit static_cast<pickerRowViewHelper*>(w)->menu()->activated(6); // "200%"
             test::flush();
         },
         std::string("2.00")},
    };
    // Every model kind is crossed with every row kind, so each row type is checked against each
    // operation name.
    for (const modelType kind : allCases<modelType>())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.row) + " / " + std::string(toString(kind)));
            text = "ab", point = {2, 3}, lower = 1, upper = 4, decimal = 0.5, flag = false, whole = 7;
            vector = {1, 1}, size = {10, 20}, choice = "1.00";
            // A fresh recorder per case, made before the row is shown, so a row that sent its
            // first value would be caught by the next check.
            RecordedOperations ops;
            QWidget* row = show(c.make(kind));
            EXPECT_TRUE(ops.calls.empty()) << "the first value is never sent";
            c.act(row);
            ASSERT_EQ(ops.calls.size(), 1u);
            const auto& call = ops.calls[0];
            EXPECT_EQ(call.op, opOf(kind));
            EXPECT_EQ(call.scene, scene.get());
            // Primary edits carry "none" as their previous value; edits for the other kinds carry
            // no previous value at all.
            EXPECT_TRUE(call.value && *call.value == c.expected) << description(*call.value);
            if (kind == modelType::Primary)
                EXPECT_EQ(editValueAs<std::string>(call.oldValue), "none");
            else
                EXPECT_FALSE(call.hasOld);
            // Destroys this case's row before the locals are reset, so the reset is not seen as an
            // edit.
            rows.clear();
        }
}

// A row sends each net change to the model once, and a change written to the model elsewhere is
// sent like an edit.
TEST_F(PropertyRowsTest, ARowSendsEachRealChangeOnce) {
    RecordedOperations ops;
    auto* row = show(new floatRowViewHelper(tab, "Z", objectField(tab, &selectedObjectModel::zPosition),
                                            {0, 100}, 1, 1, Pub::zPosition, modelType::Primary));
    // Writes z through the tab's object model, as code other than the row would.
    const auto setZ = [&](double z) {
        selectedObjectModel m = tab->selectedObject();
        m.zPosition = z;
        tab->setSelectedObject(m);
    };
    setZ(4); // the creator's model changed: sent like an edit
    test::flush();
    setZ(5);
    // 5 then back to 4 before a flush leaves the value where the row last saw it, so nothing is
    // sent for either write.
    setZ(4); // back where it was within one pass: nothing
    test::flush();
    // Plus moves z from 4 to 5 in one step of 1; that is the second and last call, and the field
    // shows it with one decimal as "5.0".
    test::click(row->stepper()->plusButton());
    test::flush(); // nothing more to send
    ASSERT_EQ(ops.calls.size(), 2u);
    EXPECT_EQ(ops.calls[0].text, "zPosition");
    EXPECT_EQ(editValueAs<double>(*ops.calls[0].value), 4.0);
    EXPECT_EQ(editValueAs<double>(*ops.calls[1].value), 5.0);
    EXPECT_EQ(row->stepper()->field()->text(), "5.0");
}

// The text row sends the whole field after each keystroke and the toggle sends each flip, in
// order; the field's placeholder is the row's label.
TEST_F(PropertyRowsTest, TextAndSwitchRowsSendEveryStep) {
    RecordedOperations ops;
    auto* text = show(new textfieldRowViewHelper(
        tab, "Callback", animationField(tab, &selectedAnimationModel::callbackFunction),
        Pub::animationCallbackFunction, modelType::Animation));
    EXPECT_EQ(text->field()->placeholderText(), "Callback");
    for (const char key : {'r', 'u', 'n'}) {
        QTest::keyClick(text->field(), key);
        test::flush();
    }
    auto* toggle =
        show(new toggleRowViewHelper(tab, "Flip", animationField(tab, &selectedAnimationModel::verticalFlip),
                                     Pub::verticalFlip, modelType::Animation));
    test::click(toggle->toggle());
    test::click(toggle->toggle());
    std::vector<std::string> sent;
    for (const auto& call : ops.calls)
        sent.push_back(call.text + "=" + description(*call.value));
    EXPECT_EQ(sent, (std::vector<std::string>{"animationCallbackFunction=r", "animationCallbackFunction=ru",
                                              "animationCallbackFunction=run", "verticalFlip=true",
                                              "verticalFlip=false"}));
    // Each sent keystroke was also written to the animation model through the binding.
    EXPECT_EQ(tab->selectedAnimationObject().callbackFunction, "run");
    // The model written elsewhere shows in the field without being typed again.
    selectedAnimationModel m = tab->selectedAnimationObject();
    m.callbackFunction = "jump";
    tab->setSelectedAnimationObject(m);
    test::flush();
    EXPECT_EQ(text->field()->text(), "jump");
}

// Each bound of a range row is watched and sent under its own property.
TEST_F(PropertyRowsTest, TheRangeRowWatchesEachBoundOnItsOwn) {
    RecordedOperations ops;
    auto lower = animationField(tab, &selectedAnimationModel::delay_idleRange_lower);
    auto upper = animationField(tab, &selectedAnimationModel::delay_idleRange_upper);
    // Bounds set before the row exists are its first values and are never sent.
    lower.set(2);
    upper.set(5);
    test::flush();
    auto* row = show(new rangeRowViewHelper(tab, "Idle delay", lower, upper, Pub::delay_idleRange_lower,
                                            Pub::delay_idleRange_upper, modelType::Animation));
    // Upper 5 plus one step gives 6, sent under the upper property only.
    test::click(row->stepper()->upperPlus());
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0].text, "delay_idleRange_upper");
    EXPECT_EQ(editValueAs<double>(*ops.calls[0].value), 6.0);

    ops.calls.clear();
    // The upper bound is written before the lower, yet the calls arrive lower first, then upper.
    upper.set(9);
    lower.set(3);
    test::flush();
    ASSERT_EQ(ops.calls.size(), 2u);
    EXPECT_EQ(ops.calls[0].text, "delay_idleRange_lower");
    EXPECT_EQ(editValueAs<double>(*ops.calls[0].value), 3.0);
    EXPECT_EQ(ops.calls[1].text, "delay_idleRange_upper");
    EXPECT_EQ(editValueAs<double>(*ops.calls[1].value), 9.0);
}

// A stored range "a...b" with a > b reads back as 0...0: the row never lets a bound cross the other.
TEST_F(PropertyRowsTest, TheRangeRowNeverStoresCrossedBounds) {
    // Starts the distance range at 4 to 6 so each bound has room to be pushed past the other.
    selectedObjectModel start = tab->selectedObject();
    start.randomDistanceStart = 4;
    start.randomDistanceEnd = 6;
    tab->setSelectedObject(start);
    test::flush();
    RecordedOperations ops;
    auto* row = show(new rangeRowViewHelper(tab, "Distance",
                                            objectField(tab, &selectedObjectModel::randomDistanceStart),
                                            objectField(tab, &selectedObjectModel::randomDistanceEnd),
                                            Pub::lowerBound, Pub::upperBound, modelType::Primary));
    // Typed past the other bound, a bound stops at it.
    test::typeInto(row->stepper()->lowerField(), "8");
    EXPECT_EQ(tab->selectedObject().randomDistanceStart, 6);
    EXPECT_EQ(row->stepper()->lowerField()->text(), "6");
    test::typeInto(row->stepper()->lowerField(), "4");
    // With lower back at 4, typing 3 into upper stores and sends 4.
    test::typeInto(row->stepper()->upperField(), "3");
    EXPECT_EQ(tab->selectedObject().randomDistanceEnd, 4);
    EXPECT_EQ(row->stepper()->upperField()->text(), "4");
    test::typeInto(row->stepper()->upperField(), "6");
    // Pressing towards each other stops where the bounds meet.
    for (int i = 0; i < 3; ++i)
        test::click(row->stepper()->lowerPlus());
    EXPECT_EQ(tab->selectedObject().randomDistanceStart, 6);
    // Upper already equals lower at 6, so minus leaves it there and sends nothing.
    test::click(row->stepper()->upperMinus());
    EXPECT_EQ(tab->selectedObject().randomDistanceEnd, 6);
    std::vector<double> sent;
    // -1 stands in for any value that is not a double, so a wrongly typed value shows in the list.
    for (const auto& call : ops.calls)
        sent.push_back(editValueOr<double>(*call.value, -1));
    // Sent in order: 6 (clamped 8), 4 (typed), 4 (clamped 3), 6 (typed), then 5 and 6 from the
    // presses.
    EXPECT_EQ(sent, (std::vector<double>{6, 4, 4, 6, 5, 6}));
}

// With no tab, with no selected tab, or with no current scene, the control still writes its
// binding but no operation is recorded.
TEST_F(PropertyRowsTest, WithoutTabOrSceneTheEditIsDroppedAndTheModelKeepsIt) {
    RecordedOperations ops;
    double speed = 1;
    const Binding<double> bound([&] { return speed; }, [&](const double& v) { speed = v; });
    auto* detached =
        show(new floatRowViewHelper(nullptr, "Speed", bound, {0, 10}, 1, 1, Pub::speed, modelType::Primary));
    test::click(detached->stepper()->plusButton());
    EXPECT_EQ(speed, 2);

    std::string zoom = "1.00";
    auto* picker = show(new pickerRowViewHelper(
        *settings, "Zoom",
        Binding<std::string>([&] { return zoom; }, [&](const std::string& v) { zoom = v; }),
        Pub::scenePosition, pickerType::Scaled, modelType::Primary));
    // Clearing the selected tab after the picker was built; activating item 0 still stores "0.50".
    settings->setSelectedProjectTab(nullptr);
    test::flush();
    emit picker->menu()->activated(0);
    test::flush();
    EXPECT_EQ(zoom, "0.50");

    auto* sceneless = show(new toggleRowViewHelper(
        tab, "Pinned", objectField(tab, &selectedObjectModel::pinned), Pub::pinned, modelType::Primary));
    // The tab stays, but its current scene is removed, so the toggle updates the model and sends
    // nothing.
    tab->setCurrentScene(nullptr);
    test::click(sceneless->toggle());
    EXPECT_TRUE(tab->selectedObject().pinned);
    EXPECT_TRUE(ops.calls.empty());
}

// A picker sends a choice only when it differs from the current one, and its menu is refreshed
// when it opens.
TEST_F(PropertyRowsTest, APickerRowSendsOnlyAnotherChoice) {
    RecordedOperations ops;
    scene->selectNode(rock);
    test::flush();
    std::string chosen = "0:crate";
    auto* row = show(new pickerRowViewHelper(
        *settings, "Node",
        Binding<std::string>([&] { return chosen; }, [&](const std::string& v) { chosen = v; }), Pub::uuid,
        pickerType::NodeList, modelType::Primary));
    PickerMenu* menu = row->menu();
    // The menu holds the node list's rows in order: a tag's row is the menu's item of that index.
    const auto indexOf = [&](const QString& tag) {
        // Recomputes the node list on each call, so it reflects nodes added after the menu was
        // built.
        const auto entries = getPickerContent(*settings, tab, pickerType::NodeList).rows();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].tag == tag) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(indexOf("0:crate"), 0);
    // The menu opens on the bound value's row; activating that same row sends nothing.
    EXPECT_EQ(menu->currentIndex(), indexOf("0:crate"));
    emit menu->activated(indexOf("0:crate"));
    test::flush();
    EXPECT_TRUE(ops.calls.empty());

    // An element added after the menu was built shows when the menu opens.
    auto stone = obstacle("stone", {500, 60}, 1);
    // Opening the menu rebuilds it, which picks up stone; the count check then matches the menu to
    // the current list.
    menu->showPopup();
    menu->hidePopup();
    ASSERT_GE(indexOf("0:stone"), 0);
    EXPECT_EQ(menu->count(),
              static_cast<int>(getPickerContent(*settings, tab, pickerType::NodeList).rows().size()));
    emit menu->activated(indexOf("0:stone"));
    test::flush();
    EXPECT_EQ(chosen, "0:stone");
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0].text, "uuid");
    EXPECT_EQ(editValueAs<std::string>(*ops.calls[0].value), "0:stone");
    // Rows go first, then stone, because TearDown only removes rock and crate.
    rows.clear();
    stone->removeFromParent();
}

namespace {

// Rows of every kind bound to the three edit models of the tab, as the inspector's panels bind them.
void showEveryKindOfRow(const projectTabPtr& tab, SceneSettings& settings,
                        const std::function<void(QWidget*)>& keep) {
    using A = selectedAnimationModel;
    // Each row is handed to `keep` right after construction, which decides where it lives and who
    // owns it.
    keep(new textfieldRowViewHelper(tab, "Callback", animationField(tab, &A::callbackFunction),
                                    Pub::animationCallbackFunction, modelType::Animation));
    keep(new pointRowViewHelper(tab, "Near", animationField(tab, &A::target_near), Pub::target_near,
                                modelType::Animation));
    keep(new rangeRowViewHelper(tab, "Idle", animationField(tab, &A::delay_idleRange_lower),
                                animationField(tab, &A::delay_idleRange_upper), Pub::delay_idleRange_lower,
                                Pub::delay_idleRange_upper, modelType::Animation));
    keep(new floatRowViewHelper(tab, "Z", objectField(tab, &selectedObjectModel::zPosition), {-100, 100}, 1,
                                1, Pub::zPosition, modelType::Primary));
    keep(new toggleRowViewHelper(tab, "Flip", animationField(tab, &A::horizontalFlip), Pub::horizontalFlip,
                                 modelType::Animation));
    keep(new intRowViewHelper(tab, "Frame", animationField(tab, &A::animationFrameStart), {0, 100},
                              Pub::animationFrameStart, modelType::Animation));
    keep(new vectorRowViewHelper(tab, "Velocity", animationField(tab, &A::velocity), Pub::velocity,
                                 modelType::Animation));
    // The one row bound to the device model, sending through updateDeviceProperty.
    keep(new sizeRowViewHelper(tab, "Size", deviceField(tab, &selectedDeviceModel::size), Pub::size,
                               modelType::Devices, false, 1));
    keep(new pickerRowViewHelper(settings, "Frequency", animationField(tab, &A::animationFrequency),
                                 Pub::animationFrequency, pickerType::AnimationFrequency,
                                 modelType::Animation));
    // The one cycle-end row, bound to End_zPosition of the animation model but sent as
    // AnimationCycleEnd.
    keep(new floatRowViewHelper(tab, "End z", animationField(tab, &A::End_zPosition), {-100, 100}, 1, 1,
                                Pub::End_zPosition, modelType::AnimationCycleEnd));
}

// Builds animation overrides that differ for every watched field: for n = 1, frequency "once",
// flip on, frame 1, velocity "{1,1}", idle "1...6", cycle-end z 10 and 11; for n = 2, "forever",
// flip off, frame 2, "{2,2}", "2...7", 20 and 21.
trovalinth::AnimationProperty animation(int n) {
    trovalinth::AnimationProperty a;
    a.frequency = n == 1 ? "once" : "forever";
    a.horizontalFlip = n == 1;
    a.animationFrameStart = n;
    a.velocity = "{" + std::to_string(n) + "," + std::to_string(n) + "}";
    trovalinth::Delays delays;
    delays.idleRange = std::to_string(n) + "..." + std::to_string(n + 5);
    a.delays = delays;
    trovalinth::CycleEndProperties first, second;
    first.zPosition = 10 * n;
    second.zPosition = 10 * n + 1;
    a.cycleEndProperties = std::vector{first, second};
    return a;
}

} // namespace

// The scene's selecting, filling and reloading writes the models; no row sends any of it back, the
// file stays unchanged, and an edit made afterwards through a control goes to the element now selected.
TEST_F(PropertyRowsTest, ASelectionIsNeverSentBackAsAnEdit) {
    // Rock and crate get different overrides and device positions and sizes, so selecting one
    // after the other changes what the rows show.
    rock->animationOverrides = animation(1);
    crate->animationOverrides = animation(2);
    rock->devices = std::vector{device("defaultDevice", "{100,50}", "{20,20}")};
    crate->devices = std::vector{device("defaultDevice", "{300,80}", "{40,40}")};
    // Starts clean so a path that marks the project dirty can be told apart.
    tab->setIsProjectDirty(false);

    // The column is owned by `rows`; the rows added to its layout become its children and are
    // destroyed with it.
    auto* column = new QWidget;
    rows.emplace_back(column);
    auto* layout = new QVBoxLayout(column);
    std::vector<QWidget*> shown;
    showEveryKindOfRow(tab, *settings, [&](QWidget* row) {
        layout->addWidget(row);
        shown.push_back(row);
    });
    column->show();
    test::flush();

    // Each path, and whether it is itself an edit of the user's (which marks the file changed).
    const std::vector<std::tuple<const char*, bool, std::function<void()>>> paths = {
        {"select an element", false, [&] { scene->selectNode(rock); }},
        {"select another", false, [&] { scene->selectNode(crate); }},
        {"select by node-list tag", false, [&] { scene->selectElement("0:rock"); }},
        {"load the cycle-end entry chosen", true,
         [&] {
             selectedAnimationModel m = tab->selectedAnimationObject();
             ASSERT_EQ(m.End_List.size(), 2u);
             m.End_SelectedId = m.End_List[1]; // the choice itself, which no row here watches
             tab->setSelectedAnimationObject(m);
             // The only path counted as an edit: after writing the choice into the model, it calls
             // the scene's cycle-end update itself.
             scene->updateCycleEndProperty(Pub::End_SelectedId, m.End_List[1]);
         }},
        {"end the selection", false, [&] { scene->restoreFullOpacity(); }},
        {"reload the ground", false,
         [&] {
             scene->selectNode(crate);
             scene->reloadGround(true);
         }},
    };
    // For each path: clean flag, fresh recorder, snapshot of both models, run, flush; no row may
    // have sent anything, the models must have changed so the rows really saw new values, and the
    // dirty flag must match isEdit.
    for (const auto& [what, isEdit, path] : paths) {
        SCOPED_TRACE(what);
        tab->setIsProjectDirty(false);
        RecordedOperations ops;
        const auto before = std::tuple(tab->selectedObject(), tab->selectedAnimationObject());
        path();
        test::flush();
        // The message, which reads the first call, is built only when the check fails, that is
        // when there is at least one call.
        EXPECT_TRUE(ops.calls.empty()) << ops.calls.front().op << " " << ops.calls.front().text;
        EXPECT_FALSE(std::tuple(tab->selectedObject(), tab->selectedAnimationObject()) == before)
            << "the path changed nothing the rows show";
        EXPECT_EQ(tab->isProjectDirty(), isEdit);
    }
    // No path moved either element's z away from its SetUp value.
    EXPECT_EQ(rock->zPosition, 3);
    EXPECT_EQ(crate->zPosition, 7);

    // After all that, an edit through a control is sent to the scene, which marks the file changed.
    scene->selectNode(rock);
    tab->setIsProjectDirty(false);
    test::flush();
    // shown[3] is the Z row, the fourth one showEveryKindOfRow builds; one press moves rock's z
    // from 3 to 4 and marks the project dirty.
    auto* z = static_cast<floatRowViewHelper*>(shown[3]);
    test::click(z->stepper()->plusButton());
    EXPECT_EQ(tab->selectedObject().zPosition, 4);
    EXPECT_TRUE(tab->isProjectDirty());
}

// Choosing a background layer in the inspector loads its values into the object model: taken as seen.
TEST_F(PropertyRowsTest, ChoosingABackgroundLayerIsNoEdit) {
    // Two layers with distinct z values, near at 2 and far at 9, so switching layers changes what
    // the Z row shows.
    trovalinth::BackgroundImage near, far;
    near.image = "near";
    near.zPosition = 2;
    far.image = "far";
    far.zPosition = 9;
    trovalinth::Background list;
    list.backgrounds = std::vector{near, far};
    scene->backgroundList = list;
    scene->loadBackgrounds();
    // Selects the near layer as a background object with its z, in the Selected phase, before the
    // row is built.
    selectedObjectModel model = tab->selectedObject();
    model.type = sceneObjectType::background;
    model.backgroundSelectedId = *near.id;
    model.zPosition = 2;
    tab->setSelectedObject(model);
    tab->setElementPhase(selectionPhase::Selected);
    test::flush();

    RecordedOperations ops;
    auto* row = show(new floatRowViewHelper(tab, "Z", objectField(tab, &selectedObjectModel::zPosition),
                                            {0, 100}, 1, 1, Pub::zPosition, modelType::Primary));
    // Switching to the far layer writes z 9 into the model, which the row takes without sending;
    // the next plus then sends 10.
    scene->updateBackgroundImage(Pub::background, *far.id, -1);
    test::flush();
    EXPECT_EQ(tab->selectedObject().zPosition, 9);
    EXPECT_TRUE(ops.calls.empty());
    test::click(row->stepper()->plusButton());
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(editValueAs<double>(*ops.calls[0].value), 10.0);
}

// One row of each kind in a column, light and dark side by side, with the node-list menu of the picker
// row open beside them.
TEST_F(PropertyRowsTest, Screenshot) {
    // Selects rock and fills the animation and device models, so the rows show set values rather
    // than defaults.
    scene->selectNode(rock);
    test::flush();
    selectedAnimationModel a = tab->selectedAnimationObject();
    a.callbackFunction = "onLanding";
    a.target_near = {120, 40};
    a.delay_idleRange_lower = 2;
    a.delay_idleRange_upper = 6;
    a.velocity = {3, -1};
    a.animationFrameStart = 4;
    a.horizontalFlip = true;
    tab->setSelectedAnimationObject(a);
    selectedDeviceModel d = tab->selectedDeviceObject();
    d.size = {40, 40};
    tab->setSelectedDeviceObject(d);
    std::string node = "0:crate";

    QWidget column;
    column.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    using A = selectedAnimationModel;
    layout->addWidget(new textfieldRowViewHelper(tab, "Callback", animationField(tab, &A::callbackFunction),
                                                 Pub::animationCallbackFunction, modelType::Animation));
    layout->addWidget(new pointRowViewHelper(tab, "Target near", animationField(tab, &A::target_near),
                                             Pub::target_near, modelType::Animation));
    // Rows are children of the stack-built column and are destroyed with it when the test returns,
    // before TearDown.
    layout->addWidget(
        new rangeRowViewHelper(tab, "Idle delay", animationField(tab, &A::delay_idleRange_lower),
                               animationField(tab, &A::delay_idleRange_upper), Pub::delay_idleRange_lower,
                               Pub::delay_idleRange_upper, modelType::Animation));
    layout->addWidget(new floatRowViewHelper(tab, "Z position",
                                             objectField(tab, &selectedObjectModel::zPosition), {-100, 100},
                                             1, 1, Pub::zPosition, modelType::Primary));
    layout->addWidget(new toggleRowViewHelper(tab, "Horizontal flip", animationField(tab, &A::horizontalFlip),
                                              Pub::horizontalFlip, modelType::Animation));
    layout->addWidget(new intRowViewHelper(tab, "First frame", animationField(tab, &A::animationFrameStart),
                                           {0, 100}, Pub::animationFrameStart, modelType::Animation));
    layout->addWidget(new vectorRowViewHelper(tab, "Velocity", animationField(tab, &A::velocity),
                                              Pub::velocity, modelType::Animation));
    auto* picker = new pickerRowViewHelper(
        *settings, "Node",
        Binding<std::string>([&] { return node; }, [&](const std::string& v) { node = v; }), Pub::uuid,
        pickerType::NodeList, modelType::Primary);
    layout->addWidget(picker);
    layout->addWidget(new sizeRowViewHelper(tab, "Size", deviceField(tab, &selectedDeviceModel::size),
                                            Pub::size, modelType::Devices, true, 1));
    layout->addStretch(1);
    column.resize(440, column.sizeHint().height());
    column.show();

    // Recording starts only after the rows are built and shown, so what it covers is the redraws
    // and the popup.
    RecordedOperations ops;
    QList<QPixmap> shots;
    // Grabs the column once in the light theme and once in the dark theme, flushing and processing
    // events so the new palette is painted first.
    for (const bool dark : {false, true}) {
        Theme::setDark(dark);
        column.setPalette(Theme::palette(dark));
        test::flush();
        QCoreApplication::processEvents();
        shots.push_back(column.grab());
    }
    // Back to the light theme before the menu is grabbed and before later tests run.
    Theme::setDark(false);
    column.setPalette(Theme::palette(false));
    picker->menu()->showPopup();
    QCoreApplication::processEvents();
    // The popup is its own window, so it is grabbed separately from the column.
    QWidget* popup = picker->menu()->view()->window();
    const QPixmap menu = popup->grab();
    picker->menu()->hidePopup();
    EXPECT_TRUE(ops.calls.empty()) << "showing and redrawing sends nothing";

    // The sheet holds both shots and the menu in one row, with a gap at each edge and between
    // items; the menu is drawn 40 lower, so the height covers menu height plus 40. With 440-wide
    // shots and a 200-wide menu the width is 880 + 200 + 64 = 1144.
    const int gap = 16;
    QPixmap sheet(shots[0].width() * 2 + menu.width() + 4 * gap,
                  std::max(shots[0].height(), menu.height() + 40) + 2 * gap);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    painter.drawPixmap(gap, gap, shots[0]);
    painter.drawPixmap(2 * gap + shots[0].width(), gap, shots[1]);
    painter.drawPixmap(3 * gap + 2 * shots[0].width(), gap + 40, menu);
    painter.end();
    EXPECT_TRUE(sheet.save(test::screenshotPath("inspector-rows")));
}
