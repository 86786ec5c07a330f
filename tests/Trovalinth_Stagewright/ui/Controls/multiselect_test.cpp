/*
 * Tests two multi-select controls: a dropdown bound to a vector of strings, and the action combo
 * bound to a vector of actionType. The fixture helpers bind each control to a fixture member
 * (chosen or actions), show it and flush events. Each test then drives the widget with clicks,
 * keys or synthetic enter and leave events, and checks the bound vector, the summary text or the
 * override-cursor stack. The dropdown's setter also counts its calls in writes, so tests can prove
 * that opening, searching or closing stores nothing.
 */
#include "../ui_support.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace stagewright;

namespace {

// Label function for the dropdown's options: summaries show "coin" as "COIN", and search matches
// against this uppercased text.
QString label(const std::string& s) {
    return QString::fromStdString(s).toUpper();
}

class MultiSelectTest : public ::testing::Test {
protected:
    // The theme is installed before any widget is built, and each test gets fresh settings for the
    // combo to reference.
    void SetUp() override {
        test::installTheme();
        settings = std::make_unique<SceneSettings>();
    }
    // The widgets go before settings because the combo holds a reference to *settings. Any
    // override cursors still pushed are popped so a hover test that fails midway cannot leak a
    // cursor into the next test.
    void TearDown() override {
        dropdown.reset();
        combo.reset();
        settings.reset();
        test::flush();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // Assigning to dropdown destroys any earlier one, so a test can rebuild with new options or
    // another search flag. The getter reads chosen, and the setter stores into it and counts the
    // call. The 220x200 size is what ATogglesWritesTheOptionsInOptionOrder expects of
    // selectionView().
    void makeDropdown(std::vector<std::string> options, bool search = false) {
        dropdown = std::make_unique<MultiSelectDropdownArrayBinding<std::string>>(
            "Category", "None chosen", std::move(options), label,
            Binding<std::vector<std::string>>([this] { return chosen; },
                                              [this](const std::vector<std::string>& v) {
                                                  chosen = v;
                                                  ++writes;
                                              }),
            search, QSize(220, 200), false);
        dropdown->resize(360, 44);
        dropdown->show();
        test::flush();
    }

    void makeCombo() {
        combo = std::make_unique<customMultiSelectCombo>(
            *settings, "Actions",
            Binding<std::vector<actionType>>([this] { return actions; },
                                             [this](const std::vector<actionType>& v) { actions = v; }));
        combo->resize(360, 32);
        combo->show();
        test::flush();
    }

    // Declared first, so it is constructed before and destroyed after every other fixture member.
    TemporaryUserDefaults defaults;
    std::unique_ptr<SceneSettings> settings;
    std::unique_ptr<MultiSelectDropdownArrayBinding<std::string>> dropdown;
    std::unique_ptr<customMultiSelectCombo> combo;
    std::vector<std::string> chosen;
    // Number of setter calls since the fixture was built; never reset between makeDropdown calls.
    int writes = 0;
    std::vector<actionType> actions;
};

// The summary rules, one case each. Nothing chosen shows the placeholder. One or two known values
// show their labels in option order, so coin then floor reads "FLOOR, COIN". Three or more show a
// count. Repeated values count once. Unknown values are skipped, so "lava" alone gives an empty
// text rather than the placeholder.
TEST_F(MultiSelectTest, DropdownSummaryTable) {
    const std::vector<std::string> options{"floor", "enemy", "coin", "wall"};
    const struct {
        std::vector<std::string> chosen;
        QString summary;
    } cases[] = {
        {{}, "None chosen"},
        {{"coin"}, "COIN"},
        {{"coin", "floor"}, "FLOOR, COIN"}, // option order
        {{"coin", "floor", "wall"}, "3 selected"},
        {{"coin", "coin"}, "COIN"},
        {{"lava"}, ""}, // only unknown values: not empty, nothing to show
        {{"lava", "enemy"}, "ENEMY"},
    };
    for (const auto& c : cases) {
        chosen = c.chosen;
        // The dropdown is rebuilt for each case so the summary is computed from that case's
        // chosen.
        makeDropdown(options);
        EXPECT_EQ(dropdown->summary(), c.summary);
        EXPECT_EQ(dropdown->summaryLabel()->text(), c.summary);
    }
}

TEST_F(MultiSelectTest, ATogglesWritesTheOptionsInOptionOrder) {
    // Starts with an unknown value ("lava") and a repeat ("floor"), against options that list
    // floor twice.
    chosen = {"wall", "lava", "floor", "floor"};
    makeDropdown({"floor", "enemy", "floor", "wall"});
    // Opening the popover writes nothing.
    test::click(dropdown->button());
    EXPECT_TRUE(dropdown->isPresented());
    EXPECT_TRUE(dropdown->popover()->isVisible());
    EXPECT_EQ(writes, 0);
    // Above the button, centred on it.
    const QRect button(dropdown->button()->mapToGlobal(QPoint(0, 0)), dropdown->button()->size());
    const QRect pop = dropdown->popover()->geometry();
    EXPECT_LE(pop.bottom(), button.top());
    EXPECT_NEAR(pop.center().x(), button.center().x(), 1);
    EXPECT_EQ(dropdown->selectionView()->size(), QSize(220, 200));

    // The write rebuilds the selection by walking the options. Each option index whose value is
    // selected (0 floor, 1 enemy, 2 floor, 3 wall) contributes its value. This is why lava
    // vanishes and floor appears twice.
    test::click(dropdown->selectionView()->rowButton(1)); // enemy
    EXPECT_EQ(writes, 1);
    // The unknown value is dropped; floor, listed twice in the options, is written twice.
    EXPECT_EQ(chosen, (std::vector<std::string>{"floor", "enemy", "floor", "wall"}));
    test::click(dropdown->selectionView()->rowButton(3)); // wall off
    EXPECT_EQ(chosen, (std::vector<std::string>{"floor", "enemy", "floor"}));
    // The summary counts entries, duplicates included, so floor, enemy, floor gives three.
    EXPECT_EQ(dropdown->summary(), "3 selected");
    // Clicking outside closes it and the flag follows.
    dropdown->popover()->hide();
    EXPECT_FALSE(dropdown->isPresented());
}

// From the keyboard: Tab reaches the dropdown, Space opens it with its search field taking the keys,
// and Escape closes it with the focus back on the dropdown.
TEST_F(MultiSelectTest, TheKeyboardOpensTheDropdownIntoItsSearchField) {
    makeDropdown({"floor", "enemy", "Flame", "wall"}, true);
    // Makes the dropdown the active window so focus changes and key events reach it.
    QApplication::setActiveWindow(dropdown.get());
    EXPECT_EQ(dropdown->button()->focusPolicy(), Qt::TabFocus);
    dropdown->button()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), dropdown->button());
    QTest::keyClick(dropdown->button(), Qt::Key_Space);
    test::flush();
    ASSERT_TRUE(dropdown->isPresented());
    QLineEdit* search = dropdown->selectionView()->searchField();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), search);
    EXPECT_TRUE(search->hasFocus());
    // Keys go to whichever widget has focus, so the text arriving in the field proves the field
    // took focus.
    QTest::keyClicks(QApplication::focusWidget(), "fL");
    EXPECT_EQ(search->text(), "fL");
    // "fL" matches "FLOOR" and "FLAME" once case is ignored, which are indices 0 and 2.
    EXPECT_EQ(dropdown->selectionView()->shownOptions(), (std::vector<int>{0, 2}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::flush();
    EXPECT_FALSE(dropdown->isPresented());
    EXPECT_FALSE(dropdown->popover()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dropdown->button());
    EXPECT_EQ(writes, 0);
}

TEST_F(MultiSelectTest, SearchFiltersByLabelIgnoringCase) {
    makeDropdown({"floor", "enemy", "Flame", "wall"}, true);
    test::click(dropdown->button());
    QLineEdit* search = dropdown->selectionView()->searchField();
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, "fL");
    EXPECT_EQ(dropdown->selectionView()->shownOptions(), (std::vector<int>{0, 2}));
    search->clear();
    EXPECT_EQ(dropdown->selectionView()->shownOptions(), (std::vector<int>{0, 1, 2, 3}));
    // Without searching the rows are all options and there is no field.
    makeDropdown({"floor", "enemy"}, false);
    EXPECT_EQ(dropdown->selectionView()->searchField(), nullptr);
    dropdown->setSearchText("x");
    EXPECT_EQ(dropdown->filteredOptions(), (std::vector<int>{0, 1}));
}

TEST_F(MultiSelectTest, ComboOrderTogglesAndDuplicates) {
    std::vector<std::string> names;
    // sortedCases must come back in alphabetical order of their names.
    for (actionType a : customMultiSelectCombo::sortedCases())
        names.emplace_back(toString(a));
    EXPECT_EQ(names, (std::vector<std::string>{"all", "attack", "death", "idle", "initial", "move", "none",
                                               "toss"}));

    makeCombo();
    EXPECT_EQ(combo->text(), "");
    EXPECT_EQ(combo->button()->findChild<QWidget*>("countBadge") != nullptr, true);
    test::click(combo->button());
    ASSERT_TRUE(combo->popover()->isVisible());
    // Unlike the dropdown, the combo appends in click order: toss and then attack.
    test::click(combo->row(actionType::toss));
    test::click(combo->row(actionType::attack));
    EXPECT_EQ(actions, (std::vector<actionType>{actionType::toss, actionType::attack}));
    EXPECT_EQ(combo->text(), "toss,attack");
    EXPECT_EQ(combo->button()->toolTip(), "toss,attack");
    test::click(combo->row(actionType::toss));
    EXPECT_EQ(actions, std::vector<actionType>{actionType::attack});

    // actions is changed behind the combo's back with idle twice. Toggling idle off then removes
    // both copies, leaving only move.
    actions = {actionType::idle, actionType::move, actionType::idle};
    test::flush();
    test::click(combo->row(actionType::idle));
    EXPECT_EQ(actions, std::vector<actionType>{actionType::move});
}

TEST_F(MultiSelectTest, HoverIsDeferredAndCursorsBalance) {
    makeCombo();
    test::click(combo->button());
    QWidget* toss = combo->row(actionType::toss);
    QWidget* move = combo->row(actionType::move);
    QEvent leave(QEvent::Leave);
    QEnterEvent enterToss(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(toss, &enterToss);
    // The hover is applied on the next event-loop turn, not while the enter event is delivered.
    EXPECT_EQ(combo->hoverItemSelected(), ""); // posted to the next turn
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->hoverItemSelected(), "toss");
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // Entering the next row before the leaving of the last is handled.
    QEnterEvent enterMove(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // Move is entered before toss is left. After both are handled, no item is hovered, yet one
    // cursor push remains until move is left, so pushes and pops stay balanced.
    QApplication::sendEvent(move, &enterMove);
    QApplication::sendEvent(toss, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(combo->hoverItemSelected(), "");
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    QApplication::sendEvent(move, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A row destroyed while hovered pops what it pushed.
    QApplication::sendEvent(move, &enterMove);
    QCoreApplication::processEvents();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // Destroying the combo while a row is hovered must pop that row's cursor.
    combo.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MultiSelectTest, Screenshots) {
    chosen = {"floor", "coin"};
    actions = {actionType::toss, actionType::attack};
    // Both controls are built in each appearance. Theme and settings are switched together, and
    // the page owns the widgets, so they die with it at the end of each pass.
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        settings->setIsDark(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        auto* drop = new MultiSelectDropdownArrayBinding<std::string>(
            "Category", "None chosen", std::vector<std::string>{"floor", "enemy", "coin", "wall"}, label,
            Binding<std::vector<std::string>>([this] { return chosen; },
                                              [this](const std::vector<std::string>& v) { chosen = v; }),
            true, QSize(220, 200), dark, &page);
        column->addWidget(drop);
        auto* comboRow = new QWidget(&page);
        auto* h = new QHBoxLayout(comboRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new customMultiSelectCombo(
            *settings, "Actions",
            Binding<std::vector<actionType>>([this] { return actions; },
                                             [this](const std::vector<actionType>& v) { actions = v; }),
            comboRow));
        column->addWidget(comboRow);
        page.resize(420, 110);
        page.show();
        test::flush();
        EXPECT_TRUE(test::saveScreenshot(&page, dark ? "multiselect-dark" : "multiselect"));
        // The two popovers' contents.
        test::click(drop->button());
        EXPECT_TRUE(
            test::saveScreenshot(drop->popover(), dark ? "multiselect-popover-dark" : "multiselect-popover"));
        // The popover is closed before page goes out of scope.
        drop->setIsPresented(false);
    }
    makeCombo();
    test::click(combo->button());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(combo->row(actionType::idle), &enter);
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::saveScreenshot(combo->popover(), "multiselect-combo-popover"));
    // Restores the light theme so later tests do not start dark.
    Theme::setDark(false);
}

} // namespace
