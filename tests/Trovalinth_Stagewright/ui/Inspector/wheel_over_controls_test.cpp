// A wheel turned while scrolling a panel edits nothing the user did not pick: over a control without the
// keyboard focus it scrolls the panel, leaves the element as it was and the tab unchanged; a control the
// user gave the focus takes the turn as before. In the main window's inspector over the sample level,
// for every kind of control in a character's Primary list.

#include "../ui_support.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "shared_sample_level.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace stagewright;

namespace {

using Section = primaryPropertyListView::Section;

class WheelOverControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        ASSERT_TRUE(folder.isValid());
        savedCheck = WorkspaceAccessGate::check();
        WorkspaceAccessGate::check() = [](const std::string&) -> std::optional<std::string> {
            return std::nullopt;
        };
        ASSERT_NO_FATAL_FAILURE(test::openSharedSampleLevel(folder, workspace, settings, tab, scene));

        window = std::make_unique<MainMenu_Mac>(*settings);
        window->resize(1300, 760);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        test::flush();
    }

    void TearDown() override {
        if (window) {
            settings->setIsInspectorPresented(false);
            test::flush();
        }
        window.reset();
        test::closeSharedSampleLevel(settings, tab, savedCheck);
    }

    // Selects the first character as a click in the scene does, on the Primary tab.
    void selectCharacter() {
        std::shared_ptr<elementNode> character;
        for (const auto& child : scene->characterNodes->children())
            if ((character = std::dynamic_pointer_cast<elementNode>(child))) break;
        ASSERT_TRUE(character);
        scene->selectNode(character);
        settings->setSelectedInspectorTabButton(0);
        test::flush();
        QCoreApplication::processEvents();
        test::flush();
    }

    primaryPropertyListView* primaryList() const {
        InspectorView* pane = window->inspectorSlot()->findChild<InspectorView*>();
        return pane ? pane->findChild<primaryPropertyListView*>() : nullptr;
    }

    QTemporaryDir folder;
    TemporaryUserDefaults defaults;
    std::string workspace;
    SceneSettings* settings = nullptr;
    projectTabPtr tab;
    std::shared_ptr<sceneEditor> scene;
    std::unique_ptr<MainMenu_Mac> window;

private:
    WorkspaceAccessGate::Check savedCheck;
};

// One control of the list, and whether a wheel turned over it steps its value while it has the focus.
struct ControlCase {
    const char* name;
    std::function<QWidget*(primaryPropertyListView&)> find;
    bool steppedByWheel;
};

template <class W> W* inRow(primaryPropertyListView& list, Section section, const char* row) {
    QWidget* found = list.row(section, QString::fromLatin1(row));
    return found ? found->findChild<W*>() : nullptr;
}

// The direction a turn can scroll the area in from where it stands: down while it can go further.
int scrollableNotches(const QScrollArea* area) {
    return area->verticalScrollBar()->value() < area->verticalScrollBar()->maximum() ? -1 : 1;
}

TEST_F(WheelOverControlsTest, AWheelOverAControlWithoutTheFocusScrollsTheInspectorAndEditsNothing) {
    ASSERT_NO_FATAL_FAILURE(selectCharacter());
    primaryPropertyListView* list = primaryList();
    ASSERT_TRUE(list);
    QScrollArea* area = list->scrollArea();
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list is taller than its room";
    ASSERT_FALSE(tab->isProjectDirty());

    const std::vector<ControlCase> cases = {
        {"the Character Class Type menu",
         [](primaryPropertyListView& l) { return inRow<QComboBox>(l, Section::common, "charClassType"); },
         true},
        {"the zPosition stepper's field",
         [](primaryPropertyListView& l) { return inRow<NumberField>(l, Section::common, "zPosition"); },
         false},
        {"the zPosition stepper's plus button",
         [](primaryPropertyListView& l) -> QWidget* {
             auto* stepper = inRow<LabelledCGFloatStepper>(l, Section::common, "zPosition");
             return stepper ? stepper->plusButton() : nullptr;
         },
         false},
        {"the Is visible? switch",
         [](primaryPropertyListView& l) { return inRow<ToggleSwitch>(l, Section::common, "isVisible"); },
         false},
        {"the Name field",
         [](primaryPropertyListView& l) { return inRow<QLineEdit>(l, Section::common, "observedname"); },
         false},
        {"the Category dropdown",
         [](primaryPropertyListView& l) -> QWidget* {
             auto* dropdown = inRow<MultiSelectDropdownBase>(l, Section::physics, "category");
             return dropdown ? dropdown->button() : nullptr;
         },
         false},
    };

    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = c.find(*list);
        ASSERT_TRUE(control) << "rows: " << list->rowNames(Section::common).join(", ").toStdString();
        auto* menu = qobject_cast<QComboBox*>(control);

        // Without the focus (the Name field has it, as after a click into it, or nothing has): the
        // panel scrolls and nothing changes.
        for (const bool nameHasFocus : {false, true}) {
            SCOPED_TRACE(nameHasFocus ? "the Name field has the focus" : "nothing has the focus");
            QWidget* name = inRow<QLineEdit>(*list, Section::common, "observedname");
            if (nameHasFocus && control != name && name)
                name->setFocus(Qt::MouseFocusReason);
            else if (QWidget* focus = QApplication::focusWidget())
                focus->clearFocus();
            bringIntoView(control);
            const selectedObjectModel element = tab->selectedObject();
            const int menuIndex = menu ? menu->currentIndex() : -1;
            const int scrolled = bar->value();
            const int notches = scrollableNotches(area);
            QWidget* under = test::turnWheel(control, notches);
            EXPECT_TRUE(under == control || control->isAncestorOf(under));
            EXPECT_TRUE(tab->selectedObject() == element) << "the element was edited";
            EXPECT_FALSE(tab->isProjectDirty()) << "the tab is marked changed";
            if (menu) EXPECT_EQ(menu->currentIndex(), menuIndex);
            EXPECT_NE(bar->value(), scrolled) << "the panel did not scroll (turned by " << notches << ")";
            EXPECT_FALSE(control->hasFocus()) << "the wheel gave the control the focus";
        }

        // With the focus, which the user gave it: a control that steps by the wheel takes the turn (it
        // edits the element, and the panel stays); any other lets it scroll the panel.
        if (control->focusPolicy() == Qt::NoFocus) continue;
        bringIntoView(control);
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const selectedObjectModel element = tab->selectedObject();
        const int scrolled = bar->value();
        const int notches =
            menu ? (menu->currentIndex() + 1 < menu->count() ? -1 : 1) : scrollableNotches(area);
        const int menuIndex = menu ? menu->currentIndex() : -1;
        test::turnWheel(control, notches);
        if (c.steppedByWheel) {
            EXPECT_FALSE(tab->selectedObject() == element) << "the focused control took no turn";
            EXPECT_TRUE(tab->isProjectDirty());
            EXPECT_EQ(bar->value(), scrolled);
            if (menu) EXPECT_EQ(menu->currentIndex(), menuIndex - notches);
        } else {
            EXPECT_TRUE(tab->selectedObject() == element);
            EXPECT_FALSE(tab->isProjectDirty());
            EXPECT_NE(bar->value(), scrolled);
        }
        control->clearFocus();
        tab->setIsProjectDirty(false);
        test::flush();
    }
}

// A panel in a panel: a control in an inner scroll area, which stands in an outer one, each taller than
// its room. Nothing has the keyboard focus.
struct NestedPanels {
    explicit NestedPanels(const std::function<QWidget*()>& make) {
        window.resize(360, 320);
        auto* outerContent = new QWidget;
        auto* outerColumn = new QVBoxLayout(outerContent);
        outerColumn->addSpacing(60);
        inner = new ScrollArea;
        inner->setFixedHeight(160);
        inner->setWidgetResizable(true);
        auto* innerContent = new QWidget;
        auto* innerColumn = new QVBoxLayout(innerContent);
        innerColumn->addSpacing(20);
        control = make();
        innerColumn->addWidget(control);
        innerColumn->addSpacing(600);
        inner->setWidget(innerContent);
        outerColumn->addWidget(inner);
        outerColumn->addSpacing(900);
        outer = new ScrollArea(&window);
        outer->setWidgetResizable(true);
        outer->setWidget(outerContent);
        outer->setGeometry(0, 0, 360, 320);
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    }
    QWidget window;
    ScrollArea* outer = nullptr;
    ScrollArea* inner = nullptr;
    QWidget* control = nullptr;
};

// A wheel turned over a control that steps by the wheel and lacks the focus goes to the nearest scroll area
// around it that can scroll that way: the inner one while it can, and only then the outer one. The control
// keeps its value and takes no focus; an area the turn did not go to stays where it was.
TEST(WheelOverNestedPanels, TheNearestAreaThatCanScrollTakesTheTurnAndTheControlKeepsItsValue) {
    struct Kind {
        const char* name;
        std::function<QWidget*()> make;
        std::function<QString(QWidget*)> value;
    };
    const std::vector<Kind> kinds = {
        {"a spin box",
         [] {
             auto* box = new QSpinBox;
             box->setRange(0, 100);
             box->setValue(50);
             return box;
         },
         [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
        {"a decimal spin box",
         [] {
             auto* box = new QDoubleSpinBox;
             box->setRange(0, 100);
             box->setValue(50.5);
             return box;
         },
         [](QWidget* w) { return QString::number(static_cast<QDoubleSpinBox*>(w)->value()); }},
        {"a slider",
         [] {
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(50);
             return slider;
         },
         [](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); }},
        {"a menu",
         [] {
             auto* menu = new QComboBox;
             menu->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
             menu->setCurrentIndex(1);
             return menu;
         },
         [](QWidget* w) { return QString::number(static_cast<QComboBox*>(w)->currentIndex()); }},
    };
    enum class Taker { inner, outer };
    const struct {
        const char* where;
        int notches;    // negative: towards the user, down the panel
        int outerStart; // where the outer area stands beforehand (the inner one at its top)
        Taker taker;
    } places[] = {{"turned down: the inner area can scroll down", -1, 0, Taker::inner},
                  {"turned up: the inner area is at its top, the outer one is not", 1, 40, Taker::outer}};

    for (const Kind& kind : kinds)
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(kind.name) + ", " + place.where);
            NestedPanels panels(kind.make);
            QScrollBar* innerBar = panels.inner->verticalScrollBar();
            QScrollBar* outerBar = panels.outer->verticalScrollBar();
            ASSERT_GT(innerBar->maximum(), 0);
            ASSERT_GT(outerBar->maximum(), place.outerStart);
            innerBar->setValue(0);
            outerBar->setValue(place.outerStart);
            QCoreApplication::processEvents();
            ASSERT_TRUE(panels.control->isVisible());
            const QString value = kind.value(panels.control);
            const int innerBefore = innerBar->value(), outerBefore = outerBar->value();

            QWidget* under = test::turnWheel(panels.control, place.notches);

            ASSERT_TRUE(under == panels.control || panels.control->isAncestorOf(under))
                << "the pointer is not over the control";
            EXPECT_EQ(kind.value(panels.control), value) << "the control took the turn";
            EXPECT_FALSE(panels.control->hasFocus()) << "the wheel gave the control the focus";
            if (place.taker == Taker::inner) {
                EXPECT_NE(innerBar->value(), innerBefore) << "the inner area did not scroll";
                EXPECT_EQ(outerBar->value(), outerBefore) << "the outer area moved";
            } else {
                EXPECT_EQ(innerBar->value(), innerBefore) << "the inner area moved";
                EXPECT_NE(outerBar->value(), outerBefore) << "the outer area did not scroll";
            }
        }
}

} // namespace
