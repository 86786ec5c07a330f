// The keyboard never rests on a control the user cannot see: in the main window at a usual size, over the
// sample level, Backtab and Tab go from the Primary list's Name field all the way round, and each stop
// is a control that shows where the focus is and takes keys, whole inside the viewport of every scroll
// area around it. The same holds for the other inspector tabs, the Background list, the sheets the
// inspector opens and the level properties. Screenshots of the Primary list scrolled to the focus.

#include "../ui_support.h"
#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "shared_sample_level.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace stagewright;

namespace {

// "Class 'objectName' in Class 'objectName' in ..." up to the window, for messages.
std::string describe(const QWidget* w) {
    std::string text;
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (!text.empty()) text += " in ";
        text += std::string(p->metaObject()->className()) + " '" + p->objectName().toStdString() + "'";
    }
    return text;
}

// The editor's controls that take keys: text and number fields, buttons and switches (Space presses
// them), menus, lists, and a scroll area whose keys scroll it (one that has somewhere to scroll). A plain
// container, a label or a scroll area with nowhere to go is none. Whether a stop shows the focus is
// checked on its picture.
bool isKeyboardControl(const QWidget* w) {
    if (const auto* area = qobject_cast<const QScrollArea*>(w))
        return area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Why the user cannot see the widget where it is (empty: it shows whole). It must be shown, lie whole
// inside the viewport of every scroll area around it, and inside its window.
std::string whyUnseen(QWidget* w) {
    if (!w->isVisible()) return "hidden";
    for (QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(w)) continue;
        const QRect inViewport(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        if (!area->viewport()->rect().contains(inViewport))
            return "outside the viewport of " + describe(area) + ": at y " + std::to_string(inViewport.y()) +
                   " of " + std::to_string(area->viewport()->height()) + ", scrolled to " +
                   std::to_string(area->verticalScrollBar()->value());
    }
    const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    if (!w->window()->rect().contains(inWindow)) return "outside its window";
    return {};
}

struct Walk {
    std::vector<QPointer<QWidget>> stops;
    bool cameRound = false;
};

// Whether the widget, which has the focus, is drawn otherwise without it: a focus mark. The focus is
// taken away and given back in the same place.
bool showsFocus(QWidget* w, Qt::FocusReason reason) {
    const QImage focused = w->grab().toImage();
    w->clearFocus();
    test::flush();
    const QImage unfocused = w->grab().toImage();
    w->setFocus(reason);
    test::flush();
    return focused != unfocused;
}

// Presses the key (Tab or Backtab) from `start` until the focus comes back to it. Each stop must be a
// control that takes keys, shows a focus mark and is seen whole.
Walk walk(QWidget* start, Qt::Key key, const std::string& where) {
    Walk result;
    QApplication::setActiveWindow(start->window());
    const Qt::FocusReason reason = key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    start->setFocus(reason);
    EXPECT_EQ(QApplication::focusWidget(), start) << where;
    const char* const name = key == Qt::Key_Tab ? "Tab" : "Backtab";
    for (int i = 0; i < 300; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from) {
            ADD_FAILURE() << where << ": " << name << " " << i << " left no focus";
            break;
        }
        QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        test::flush();
        QWidget* now = QApplication::focusWidget();
        if (!now) {
            ADD_FAILURE() << where << ": " << name << " " << i + 1 << " left no focus";
            break;
        }
        if (now == start) {
            result.cameRound = true;
            break;
        }
        const std::string stop = where + ": " + name + " " + std::to_string(i + 1) + " at " + describe(now);
        const std::string unseen = whyUnseen(now);
        EXPECT_TRUE(unseen.empty()) << stop << " is not seen: " << unseen;
        EXPECT_TRUE(isKeyboardControl(now)) << stop << " is a Tab stop that takes no key";
        EXPECT_TRUE(showsFocus(now, reason)) << stop << " shows no focus mark";
        if (std::find(result.stops.begin(), result.stops.end(), now) != result.stops.end()) {
            ADD_FAILURE() << stop << " visited twice before coming round";
            break;
        }
        result.stops.emplace_back(now);
    }
    EXPECT_TRUE(result.cameRound) << where << ": " << name << " comes round to where it started";
    return result;
}

// The report's path: the focus on `start` in the window, then Backtab until `target` has it (at most 20
// presses).
void backtabFrom(QWidget* window, QWidget* start, QWidget* target) {
    QApplication::setActiveWindow(window);
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        test::flush();
    }
}

// The editor's shared state with the sample workspace's level open, and the main window over it at a
// usual size, where the Primary list of an obstacle is taller than its room.
class FocusInViewTest : public ::testing::Test {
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

    std::shared_ptr<elementNode> first(const std::shared_ptr<platform::SKNode>& layer) const {
        if (!layer) return nullptr;
        for (const auto& child : layer->children())
            if (auto node = std::dynamic_pointer_cast<elementNode>(child)) return node;
        return nullptr;
    }

    // Selects the element as a click in the scene does, on the inspector tab of that index.
    void select(const std::shared_ptr<elementNode>& node, int inspectorTab = 0) {
        ASSERT_TRUE(node);
        scene->selectNode(node);
        settings->setSelectedInspectorTabButton(inspectorTab);
        test::flush();
        QCoreApplication::processEvents();
        test::flush();
    }

    InspectorView* pane() const { return window->inspectorSlot()->findChild<InspectorView*>(); }
    primaryPropertyListView* primaryList() const {
        InspectorView* shown = pane();
        return shown ? shown->findChild<primaryPropertyListView*>() : nullptr;
    }
    QLineEdit* nameField() const { return test::shownField(window.get(), QStringLiteral("objectName")); }

    // The first control of the widget that Tab reaches (nullptr: none).
    static QWidget* firstStop(QWidget* root) {
        for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
            if (root->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus))
                return w;
        return nullptr;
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

// Backtab from the Name field reaches the obstacle's "Darken?" switch at the list's foot: the list
// scrolls to it before Space could switch it. Every stop on the way round, both ways, is a control seen
// whole, with a focus mark, and every control of the list is among them.
TEST_F(FocusInViewTest, TabAndBacktabThroughThePrimaryListRestOnlyOnControlsInView) {
    select(first(scene->obstacleNodes));
    primaryPropertyListView* list = primaryList();
    ASSERT_TRUE(list);
    QScrollArea* area = list->scrollArea();
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the list is taller than its room";
    QLineEdit* name = nameField();
    ASSERT_TRUE(name);
    QWidget* darkenRow = list->row(primaryPropertyListView::Section::obstacle, QStringLiteral("darken"));
    ASSERT_TRUE(darkenRow);
    auto* darken = darkenRow->findChild<ToggleSwitch*>();
    ASSERT_TRUE(darken);

    std::vector<QWidget*> listControls{name};
    for (QWidget* w : list->findChildren<QWidget*>())
        if (w != name && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            listControls.push_back(w);

    for (const Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        area->verticalScrollBar()->setValue(0);
        const std::string where = key == Qt::Key_Tab ? "main window, Tab" : "main window, Backtab";
        const Walk walked = walk(name, key, where);
        for (QWidget* control : listControls)
            if (control != name)
                EXPECT_NE(std::find(walked.stops.begin(), walked.stops.end(), control), walked.stops.end())
                    << where << " never reaches " << describe(control);
    }

    // The report's path: Backtab from the Name field until the switch has the focus; it shows whole.
    area->verticalScrollBar()->setValue(0);
    backtabFrom(window.get(), name, darken);
    ASSERT_EQ(QApplication::focusWidget(), darken);
    EXPECT_EQ(whyUnseen(darken), "");
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

// A click gives the focus to what is under the pointer and scrolls nothing; setting the focus from
// code brings the control into view like the keys do.
TEST_F(FocusInViewTest, AClickScrollsNothingAndFocusFromCodeBringsTheControlIntoView) {
    select(first(scene->obstacleNodes));
    primaryPropertyListView* list = primaryList();
    ASSERT_TRUE(list);
    QScrollArea* area = list->scrollArea();
    QLineEdit* name = nameField();
    ASSERT_TRUE(name);
    QApplication::setActiveWindow(window.get());

    QWidget* actsOn = list->row(primaryPropertyListView::Section::obstacle, QStringLiteral("objectActsOn"));
    ASSERT_TRUE(actsOn);
    auto* field = actsOn->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    area->verticalScrollBar()->setValue(0);
    ASSERT_NE(whyUnseen(field), "");
    field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(whyUnseen(field), "");

    // Scrolled so that the Name field shows in part: a click on it leaves the list where it is.
    area->verticalScrollBar()->setValue(name->mapTo(area->widget(), QPoint(0, 0)).y() + name->height() / 2);
    const int scrolled = area->verticalScrollBar()->value();
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, QPoint(name->width() / 2, name->height() - 3));
    test::flush();
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
}

// The same rule on every inspector tab offered for an element of each kind in the sample level (a
// background's list among them): Tab goes round from the tab's first control.
TEST_F(FocusInViewTest, EveryInspectorTabRestsOnlyOnControlsInView) {
    const std::vector<std::pair<std::shared_ptr<platform::SKNode>, std::string>> layers = {
        {scene->obstacleNodes, "obstacle"},     {scene->characterNodes, "character"},
        {scene->groundNodes, "ground"},         {scene->coinNodes, "coin"},
        {scene->shieldsNodes, "shield"},        {scene->artifactNodes, "artifact"},
        {scene->checkpointNodes, "checkpoint"}, {scene->backgroundNodes, "background"},
    };
    int walked = 0;
    for (const auto& [layer, kindName] : layers) {
        const std::shared_ptr<elementNode> node = first(layer);
        if (!node) continue;
        select(node);
        const sceneObjectType kind = tab->selectedObject().type;
        for (int index = 0; index < InspectorView::tabCount; ++index) {
            if (!InspectorView::isTabOffered(index, kind)) continue;
            select(node, index);
            const std::string where = kindName + ", " + InspectorView::tabCaption(index).toStdString();
            InspectorView* shown = pane();
            ASSERT_TRUE(shown) << where;
            ASSERT_TRUE(shown->content()) << where;
            QWidget* start = firstStop(shown->content());
            if (!start) continue; // a tab without controls for this element
            (void)walk(start, Qt::Key_Tab, where);
            ++walked;
        }
    }
    EXPECT_GE(walked, 8);
}

// The sheets of the inspector's toolbar and the level properties, on each of its tabs.
TEST_F(FocusInViewTest, TheSheetsRestOnlyOnControlsInView) {
    select(first(scene->obstacleNodes));
    InspectorView* shown = pane();
    ASSERT_TRUE(shown);
    for (const bool physics : {true, false}) {
        const std::string where = physics ? "physics shapes sheet" : "base elements sheet";
        if (physics)
            shown->setImagePhysicsPresented(true);
        else
            shown->setShowBaseElementsPresented(true);
        test::flush();
        QCoreApplication::processEvents();
        QDialog* sheet = physics ? shown->imagePhysicsSheet() : shown->baseElementsSheet();
        ASSERT_TRUE(sheet) << where;
        if (QWidget* start = firstStop(sheet)) (void)walk(start, Qt::Key_Tab, where);
        if (physics)
            shown->setImagePhysicsPresented(false);
        else
            shown->setShowBaseElementsPresented(false);
        test::flush();
        QCoreApplication::processEvents();
    }

    auto presented = Binding<bool>::state(false);
    QPointer<QDialog> sheet = presentLevelProperties(*settings, tab, presented, window.get());
    ASSERT_TRUE(sheet);
    test::flush();
    auto* panel = sheet->findChild<levelPropertiesView*>();
    ASSERT_TRUE(panel);
    for (int i = 0; i < panel->strip()->count(); ++i) {
        panel->strip()->select(i);
        test::flush();
        QCoreApplication::processEvents();
        const std::string where = "level properties, " + panel->strip()->tab(i).title.toStdString();
        if (QWidget* start = firstStop(sheet)) (void)walk(start, Qt::Key_Tab, where);
    }
    presented.set(false);
    test::flush();
    QCoreApplication::processEvents();
    delete sheet.data();
}

// The Primary list with the focus on "Darken?", reached by Backtab, in both appearances.
TEST_F(FocusInViewTest, Screenshots) {
    select(first(scene->obstacleNodes));
    for (const bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        test::flush();
        QCoreApplication::processEvents();
        primaryPropertyListView* list = primaryList();
        ASSERT_TRUE(list);
        QLineEdit* name = nameField();
        ASSERT_TRUE(name);
        QWidget* darkenRow = list->row(primaryPropertyListView::Section::obstacle, QStringLiteral("darken"));
        ASSERT_TRUE(darkenRow);
        QWidget* darken = darkenRow->findChild<ToggleSwitch*>();
        list->scrollArea()->verticalScrollBar()->setValue(0);
        backtabFrom(window.get(), name, darken);
        ASSERT_EQ(QApplication::focusWidget(), darken);
        EXPECT_EQ(whyUnseen(darken), "");
        EXPECT_TRUE(test::saveScreenshot(pane(), dark ? QStringLiteral("inspector-focus-in-view-dark")
                                                      : QStringLiteral("inspector-focus-in-view")));
    }
}

} // namespace
