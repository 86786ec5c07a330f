#include "../ui_support.h"
#include "../workspace_fixture.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Inspector/GroundAngleList.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QAbstractButton>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace stagewright {
namespace {

using Angle = trovalinth::groundPhysicsAngleType;

std::vector<Angle> angles(std::initializer_list<const char*> names) {
    std::vector<Angle> out;
    for (const char* name : names)
        out.push_back(*trovalinth::from<Angle>(name));
    return out;
}

class GroundAngleListTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        settings = std::make_unique<SceneSettings>();
        settings->newLevel();
        test::flush();
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab && tab->currentScene());
    }
    void TearDown() override {
        list.reset();
        tab.reset();
        settings.reset();
        test::flush();
        Theme::setDark(false);
    }

    void makeList() {
        list.reset(static_cast<GroundAngleList*>(
            getPickerContent(*settings, tab, pickerType::GroundAngleList).makeList()));
        ASSERT_TRUE(list);
        // Away from the pointer, so that hover comes only from the events a test sends.
        QCursor::setPos(QPoint(0, 0));
        list->setGeometry(QRect(QPoint(200, 200), list->sizeHint()));
        list->show();
    }
    void setModel(std::vector<Angle> values) {
        selectedObjectModel model = tab->selectedObject();
        model.groundPhysicsAngleType = std::move(values);
        tab->setSelectedObject(model);
    }
    QAbstractButton* row(const char* name) const {
        const auto rows = list->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (toString(list->rowValue(static_cast<int>(i))) == name) return rows[i];
        return nullptr;
    }
    std::vector<std::string> tickedRows() const {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(list->rows().size()); ++i)
            if (list->isTicked(i)) out.emplace_back(toString(list->rowValue(i)));
        return out;
    }
    static void enter(QWidget* widget) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget* widget) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
    static int overrideDepth() {
        int depth = 0;
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            ++depth;
        }
        for (int i = 0; i < depth; ++i)
            QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        return depth;
    }

    TemporaryUserDefaults defaults;
    test::WorkspaceFolder workspace;
    std::unique_ptr<SceneSettings> settings;
    projectTabPtr tab;
    std::unique_ptr<GroundAngleList> list;
};

// Seven rows by name, none left out even when the model holds it; the rows show what the model holds.
TEST_F(GroundAngleListTest, RowsAndTicksFollowTheModel) {
    setModel(angles({"none", "mirage"}));
    makeList();
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(list->rows().size()); ++i)
        names.emplace_back(toString(list->rowValue(i)));
    EXPECT_EQ(names,
              (std::vector<std::string>{"additionalFloorTile", "angle", "angleEndRight", "angleStartLeft",
                                        "edgeStraightDownLeft", "edgeStraightDownRight", "mirage"}));
    EXPECT_EQ(tickedRows(), std::vector<std::string>{"mirage"});
    // A change made elsewhere (another element selected) shows at once.
    setModel(angles({"angle", "angle"}));
    EXPECT_EQ(tickedRows(), std::vector<std::string>{"angle"});
}

// Each tap removes every copy of the type or appends it, then sends the whole list with "none" as the
// previous value; the list keeps the order of ticking, and a stored none stays.
TEST_F(GroundAngleListTest, TapsToggleAndSendTheWholeList) {
    const struct {
        const char* name;
        std::vector<Angle> stored;
        std::vector<const char*> taps;
        std::vector<Angle> after;
    } cases[] = {
        {"order of ticking", {}, {"mirage", "angle"}, angles({"mirage", "angle"})},
        {"duplicates go in one tap", angles({"angle", "mirage", "angle"}), {"angle"}, angles({"mirage"})},
        {"last untick sends empty", angles({"mirage"}), {"mirage"}, {}},
        {"stored none stays",
         angles({"none"}),
         {"angle", "angle", "edgeStraightDownLeft"},
         angles({"none", "edgeStraightDownLeft"})},
    };
    for (const auto& c : cases) {
        setModel(c.stored);
        makeList();
        test::RecordedOperations ops;
        std::vector<Angle> expected = c.stored;
        std::vector<std::vector<Angle>> sent;
        for (const char* tap : c.taps) {
            QAbstractButton* button = row(tap);
            ASSERT_TRUE(button) << tap;
            test::click(button);
            const Angle value = *trovalinth::from<Angle>(tap);
            if (std::find(expected.begin(), expected.end(), value) != expected.end())
                std::erase(expected, value);
            else
                expected.push_back(value);
            sent.push_back(expected);
        }
        EXPECT_EQ(tab->selectedObject().groundPhysicsAngleType, c.after) << c.name;
        ASSERT_EQ(ops.calls.size(), c.taps.size()) << c.name;
        for (size_t i = 0; i < ops.calls.size(); ++i) {
            EXPECT_EQ(ops.calls[i].op, "updateSelectedElement") << c.name;
            EXPECT_EQ(ops.calls[i].text, "groundPhysicsAngleType") << c.name;
            EXPECT_EQ(ops.calls[i].scene, tab->currentScene().get()) << c.name;
            EXPECT_EQ(editValueAs<std::vector<Angle>>(ops.calls[i].value), sent[i]) << c.name << i;
            EXPECT_EQ(editValueAs<std::string>(ops.calls[i].oldValue), "none") << c.name << i;
        }
        // The list stays open and shows the new state.
        EXPECT_TRUE(list->isVisible());
    }
}

// Without a scene the model changes and nothing is sent, not even later; the next tap with a scene sends
// the whole list. Through the scene's own operation the tab becomes dirty.
TEST_F(GroundAngleListTest, WithoutASceneOnlyTheModelChanges) {
    setModel({});
    makeList();
    const auto scene = tab->currentScene();
    {
        test::RecordedOperations ops;
        tab->setCurrentScene(nullptr);
        test::click(row("angle"));
        EXPECT_EQ(tickedRows(), std::vector<std::string>{"angle"});
        EXPECT_EQ(tab->selectedObject().groundPhysicsAngleType, angles({"angle"}));
        EXPECT_TRUE(ops.calls.empty());
        tab->setCurrentScene(scene);
        test::flush();
        EXPECT_TRUE(ops.calls.empty());
    }
    tab->setElementPhase(selectionPhase::Selected);
    tab->setIsProjectDirty(false);
    test::click(row("mirage"));
    EXPECT_EQ(tab->selectedObject().groundPhysicsAngleType, angles({"angle", "mirage"}));
    EXPECT_TRUE(tab->isProjectDirty());

    // No tab at all: rows without ticks, taps change nothing.
    list.reset(new GroundAngleList(*settings, nullptr));
    EXPECT_EQ(list->rows().size(), 7u);
    EXPECT_TRUE(tickedRows().empty());
    list->toggle(Angle::angle);
    EXPECT_TRUE(tickedRows().empty());
}

// Hover is handled on the next turn: the row under the pointer is blue and has pushed the pointing hand;
// a leave handled after the next row's enter clears the highlight; every push is popped, also by a row
// that goes while hovered.
TEST_F(GroundAngleListTest, HoverHighlightsAndBalancesTheCursor) {
    makeList();
    ASSERT_EQ(overrideDepth(), 0);
    EXPECT_EQ(list->hoverGroundItemSelected(), std::nullopt);
    QAbstractButton* first = row("angle");
    QAbstractButton* second = row("mirage");

    enter(first);
    EXPECT_EQ(list->hoverGroundItemSelected(), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->hoverGroundItemSelected(), "angle");
    EXPECT_EQ(overrideDepth(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    const QImage hovered = first->grab().toImage();
    EXPECT_EQ(hovered.pixelColor(2, hovered.height() / 2), QColor(0, 122, 255));

    // The pointer moves on, the leave handled after the enter.
    enter(second);
    leave(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->hoverGroundItemSelected(), "");
    EXPECT_EQ(overrideDepth(), 1);
    const QImage cleared = second->grab().toImage();
    EXPECT_NE(cleared.pixelColor(2, cleared.height() / 2), QColor(0, 122, 255));

    // The list goes while a row is hovered: its push goes too.
    list.reset();
    EXPECT_EQ(overrideDepth(), 0);
}

// Colours follow the dark flag; a screenshot of both appearances with a hovered row and two ticks.
TEST_F(GroundAngleListTest, Screenshots) {
    setModel(angles({"mirage", "angle"}));
    makeList();
    list->resize(240, list->sizeHint().height());
    enter(row("angleStartLeft"));
    QCoreApplication::processEvents();
    const QImage light = list->grab().toImage();
    EXPECT_TRUE(test::saveScreenshot(list.get(), QStringLiteral("ground-angle-list-light")));
    Theme::setDark(true);
    settings->setIsDark(true);
    const QImage dark = list->grab().toImage();
    EXPECT_TRUE(test::saveScreenshot(list.get(), QStringLiteral("ground-angle-list-dark")));
    const QPoint corner(list->width() - 3, 3);
    EXPECT_GT(light.pixelColor(corner).lightness(), dark.pixelColor(corner).lightness());
    leave(row("angleStartLeft"));
    QCoreApplication::processEvents();
}

} // namespace
} // namespace stagewright
