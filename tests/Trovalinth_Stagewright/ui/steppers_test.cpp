// The numeric steppers and the range stepper, driven with clicks and typing.
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"

#include "ui_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iomanip>
#include <limits>
#include <memory>
#include <optional>
#include <string>

using namespace stagewright;
using namespace stagewright::test;

namespace {

class SteppersTest : public ::testing::Test {
protected:
    void SetUp() override {
        installTheme();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        flush();
    }
    void TearDown() override {
        window.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        flush();
    }
    // Shows the control in a window of its own, as a panel would.
    template <class W> W* show(W* control) {
        window = std::make_unique<QWidget>();
        control->setParent(window.get());
        window->resize(control->sizeHint().expandedTo(QSize(420, 40)));
        control->resize(window->size());
        window->show();
        return control;
    }
    // Counts the commits a row would make for a value.
    template <class T> void countCommits(const Binding<T>& value) {
        UpdatePass::shared().watch(
            window.get(), "test commit", [value] { return value.get(); },
            [this](const T&, const T&) { ++commits; });
    }
    std::unique_ptr<QWidget> window;
    int commits = 0;
};

// ---- LabelledCGFloatStepper

TEST_F(SteppersTest, FloatStepperShowsExactlyItsPlacesAndTestsTheRoundedValue) {
    struct Case {
        double value;
        std::optional<int64_t> places;
        const char* shown;
        bool minusDisabled, plusDisabled;
    };
    const Case cases[] = {
        {2, std::nullopt, "2.0", false, true},    // one place when absent
        {0.96, std::nullopt, "1.0", false, true}, // rounds to 1.0: at the top
        {0.996, 2, "1.00", false, true},          // r = 1.00 although the raw value is below
        {0.98, 2, "0.98", false, false},
        {0, 2, "0.00", true, false}, // at the lower bound
        {0.004, 2, "0.00", true, false},
        {1234.5, 2, "1,234.50", false, true}, // the decimal style groups
    };
    for (const Case& c : cases) {
        auto value = Binding<double>::state(c.value);
        auto* s = show(new LabelledCGFloatStepper(value, "Alpha", "", {0, 1}, 0.05, c.places));
        EXPECT_EQ(s->field()->text().toStdString(), c.shown) << c.value;
        EXPECT_EQ(!s->minusButton()->isEnabled(), c.minusDisabled) << c.value;
        EXPECT_EQ(!s->plusButton()->isEnabled(), c.plusDisabled) << c.value;
        EXPECT_EQ(s->plusButton()->drawnColor(),
                  c.plusDisabled ? s->style().inactiveButtonColor : Theme::strongContent())
            << c.value;
    }
}

TEST_F(SteppersTest, FloatStepperBringsItsOwnEditsIntoTheRangeBeforeTheyCommit) {
    auto value = Binding<double>::state(0.98);
    auto* s = show(new LabelledCGFloatStepper(value, "Alpha", "", {0, 1}, 0.05, 2));
    countCommits(value);

    click(s->plusButton()); // 1.03 lands on the upper bound
    EXPECT_EQ(value.get(), 1);
    EXPECT_EQ(commits, 1) << "only the value in the range commits";
    EXPECT_FALSE(s->plusButton()->isEnabled());

    typeInto(s->field(), "5");
    EXPECT_EQ(value.get(), 1);
    EXPECT_EQ(s->field()->text(), "1.00");
    EXPECT_EQ(s->field()->message(), "The most is 1.00.");
    EXPECT_EQ(commits, 1);

    click(s->minusButton());
    EXPECT_DOUBLE_EQ(value.get(), 0.95);
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(s->field()->message(), "") << "another value shown ends the message";

    typeInto(s->field(), "0.5");
    EXPECT_EQ(value.get(), 0.5);
    EXPECT_EQ(s->field()->text(), "0.50");
    EXPECT_EQ(commits, 3);

    // At the lower bound the minus action does nothing at all.
    value.set(0);
    flush();
    s->decrement();
    flush();
    EXPECT_EQ(value.get(), 0);

    // A limit with more digits than the field shows: the field rounds it, the line says it in full.
    auto eighth = Binding<double>::state(0.1);
    auto* e = show(new LabelledCGFloatStepper(eighth, "Alpha", "", {0, 0.125}, 0.05, 2));
    typeInto(e->field(), "5");
    EXPECT_EQ(eighth.get(), 0.125);
    EXPECT_EQ(e->field()->text().toStdString(), "0.12");
    EXPECT_EQ(e->field()->message().toStdString(), "The most is 0.125.");
}

TEST_F(SteppersTest, FloatStepperShowsTheCallersValueAsItIs) {
    // Another element selected: its value is shown, never replaced by the one shown before.
    auto value = Binding<double>::state(0.5);
    auto* s = show(new LabelledCGFloatStepper(value, "Alpha", "", {0, 1}, 0.05, 2));
    {
        UpdateGuard selection;
        value.set(5);
    }
    flush();
    EXPECT_EQ(value.get(), 5);
    EXPECT_EQ(s->field()->text(), "5.00");
    value.set(7); // written by the caller outside the guard: still the caller's value
    flush();
    EXPECT_EQ(value.get(), 7);

    // An own edit from there is brought into the range, and commits once.
    countCommits(value);
    click(s->minusButton());
    EXPECT_EQ(value.get(), 1);
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(UpdatePass::shared().isPending());
}

TEST_F(SteppersTest, FieldsFollowTheLocaleAndRefuseWhatIsNoNumber) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto value = Binding<double>::state(1234.5);
    auto* s = show(new LabelledCGFloatStepper(value, "Breite", "", {0, 5000}, 1, 2));
    EXPECT_EQ(s->field()->text(), "1.234,50");
    typeInto(s->field(), "0,25");
    EXPECT_EQ(value.get(), 0.25);
    EXPECT_EQ(s->field()->text(), "0,25");
    for (const char* refused : {"abc", "1,2,3", "12x", ""}) {
        typeInto(s->field(), refused);
        EXPECT_EQ(value.get(), 0.25) << refused;
        EXPECT_EQ(s->field()->text(), "0,25") << refused;
        EXPECT_EQ(s->field()->message(), "Not a number.") << refused;
    }
    // Leaving the field commits too.
    s->field()->selectAll();
    QTest::keyClicks(s->field(), "2.000");
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(s->field(), &focusOut);
    flush();
    EXPECT_EQ(value.get(), 2000);
}

// ---- one rule for what is typed into any number field

// A value the test owns that counts the writes made to it.
template <class T> struct CountedValue {
    explicit CountedValue(T start) : value(std::make_shared<T>(start)), writes(std::make_shared<int>(0)) {}
    Binding<T> binding() const {
        return Binding<T>([v = value] { return *v; },
                          [v = value, w = writes](const T& now) {
                              ++*w;
                              *v = now;
                          });
    }
    std::shared_ptr<T> value;
    std::shared_ptr<int> writes;
};

// Types the text over the field's own and presses Return; an empty text clears the field.
void enter(NumberField* field, const char* text) {
    field->selectAll();
    if (*text == 0)
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, QString::fromLatin1(text));
    QTest::keyClick(field, Qt::Key_Return);
    flush();
}

TEST_F(SteppersTest, TypedEntriesAreBroughtIntoTheRangeOrRefusedWithAReason) {
    // An integer stepper as "Allowed times to hit" has it (0 to 1000) and a real one as "Alpha" (0 to 1,
    // two places). Refused: nothing is written and the field shows the value again.
    struct Case {
        const char* typed;
        std::optional<int64_t> integerKept;
        const char* integerShown;
        const char* integerMessage;
        std::optional<double> realKept;
        const char* realShown;
        const char* realMessage;
    };
    const Case cases[] = {
        {"7", 7, "7", "", 1, "1.00", "The most is 1.00."},
        {"0.25", std::nullopt, "5", "Whole numbers only.", 0.25, "0.25", ""},
        {"5000", 1000, "1,000", "The most is 1,000.", 1, "1.00", "The most is 1.00."},
        {"2147483648", 1000, "1,000", "The most is 1,000.", 1, "1.00", "The most is 1.00."},
        {"99999999999999999999", std::nullopt, "5", "Too large a number.", 1, "1.00", "The most is 1.00."},
        {"1e308", std::nullopt, "5", "Too large a number.", 1, "1.00", "The most is 1.00."},
        {"1e309", std::nullopt, "5", "Too large a number.", std::nullopt, "0.50", "Too large a number."},
        {"-3", 0, "0", "The least is 0.", 0, "0.00", "The least is 0.00."},
        {"-99999999999999999999", std::nullopt, "5", "Too large a number.", 0, "0.00", "The least is 0.00."},
        {"abc", std::nullopt, "5", "Not a number.", std::nullopt, "0.50", "Not a number."},
        {"12x", std::nullopt, "5", "Not a number.", std::nullopt, "0.50", "Not a number."},
        {"", std::nullopt, "5", "Not a number.", std::nullopt, "0.50", "Not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CountedValue<int64_t> hits(5);
        auto* i = show(new LabelledIntStepper(hits.binding(), "Allowed times to hit", "", {0, 1000}, 1));
        countCommits(hits.binding());
        enter(i->field(), c.typed);
        EXPECT_EQ(*hits.value, c.integerKept.value_or(5));
        EXPECT_EQ(*hits.writes, c.integerKept && *c.integerKept != 5 ? 1 : 0);
        EXPECT_EQ(commits, *hits.writes);
        EXPECT_EQ(i->field()->text(), c.integerShown);
        EXPECT_EQ(i->field()->message(), c.integerMessage);
        auto* line = i->findChild<EntryMessage*>();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->isVisible(), *c.integerMessage != 0);
        EXPECT_EQ(line->text(), c.integerMessage);

        commits = 0;
        CountedValue<double> alpha(0.5);
        auto* r = show(new LabelledCGFloatStepper(alpha.binding(), "Alpha", "", {0, 1}, 0.05, 2));
        countCommits(alpha.binding());
        enter(r->field(), c.typed);
        EXPECT_EQ(*alpha.value, c.realKept.value_or(0.5));
        EXPECT_EQ(*alpha.writes, c.realKept ? 1 : 0);
        EXPECT_EQ(commits, *alpha.writes);
        EXPECT_EQ(r->field()->text(), c.realShown);
        EXPECT_EQ(r->field()->message(), c.realMessage);
        commits = 0;
    }
}

TEST_F(SteppersTest, AnEntrysMessageGoesWithTheNextEditOrValue) {
    auto value = Binding<int64_t>::state(5);
    auto* s = show(new LabelledIntStepper(value, "Allowed times to hit", "", {0, 1000}, 1));
    auto* line = s->findChild<EntryMessage*>();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isVisible());

    typeInto(s->field(), "lots");
    EXPECT_TRUE(line->isVisible());
    // Leaving the field keeps it; typing again ends it.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(s->field(), &focusOut);
    flush();
    EXPECT_EQ(s->field()->message(), "Not a number.");
    QTest::keyClick(s->field(), Qt::Key_4);
    EXPECT_EQ(s->field()->message(), "");
    EXPECT_FALSE(line->isVisible());

    // A press, or another value put in by the caller, ends it too.
    typeInto(s->field(), "5000");
    EXPECT_EQ(s->field()->message(), "The most is 1,000.");
    click(s->minusButton());
    EXPECT_EQ(value.get(), 999);
    EXPECT_FALSE(line->isVisible());
    typeInto(s->field(), "x");
    {
        UpdateGuard selection;
        value.set(3);
    }
    flush();
    EXPECT_EQ(s->field()->text(), "3");
    EXPECT_FALSE(line->isVisible());
}

TEST_F(SteppersTest, LargeNumbersShowWholeAndTheLevelsOwnValuesAreNotClamped) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    auto value = Binding<int64_t>::state(0);
    auto* s = show(new LabelledIntStepper(value, "Seed", "", {min, max}, 1));
    // Seen whole where the row has the room: a panel as wide as the row asks.
    const auto wholeInField = [&](NumberField* field) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window->resize(s->sizeHint().expandedTo(window->size()));
        s->resize(window->size());
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return field->fontMetrics().horizontalAdvance(field->text()) + 4 <= field->width();
    };
    for (const char* typed : {"2147483648", "-9223372036854775808", "9223372036854775807"}) {
        typeInto(s->field(), typed);
        EXPECT_EQ(value.get(), QString::fromLatin1(typed).toLongLong()) << typed;
        EXPECT_TRUE(wholeInField(s->field())) << s->field()->text().toStdString();
    }
    // The row takes the wider box where it has the room.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window->resize(s->sizeHint().expandedTo(QSize(420, 40)));
    s->resize(window->size());
    EXPECT_TRUE(saveScreenshot(window.get(), "stepper-wide-number"));
    typeInto(s->field(), "3");
    EXPECT_EQ(s->field()->width(), 64) << "back to the style's width";

    // A stored value outside the range is shown as it is and written by nobody.
    CountedValue<int64_t> stored(5000);
    auto* hits = show(new LabelledIntStepper(stored.binding(), "Allowed times to hit", "", {0, 1000}, 1));
    flush();
    EXPECT_EQ(hits->field()->text(), "5,000");
    EXPECT_EQ(*stored.writes, 0);
    EXPECT_FALSE(hits->plusButton()->isEnabled());
    click(hits->minusButton()); // the user's press lands in the range
    EXPECT_EQ(*stored.value, 1000);
}

// A number longer than its field scrolls in it while the user types; once the field is left, and after
// every value the caller puts in while it is not focused, the field shows the number's start. The same
// in every kind of number field.
TEST_F(SteppersTest, AnUnfocusedLongNumberShowsItsStart) {
    constexpr double most = std::numeric_limits<double>::max();
    constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    auto real = Binding<double>::state(1);
    auto whole = Binding<int64_t>::state(1);
    auto lower = Binding<double>::state(0), upper = Binding<double>::state(1);
    auto vector = Binding<CGVector>::state({1, 1});
    auto size = Binding<CGSize>::state({1, 1});
    auto point = Binding<CGPoint>::state({1, 1});
    auto pointRange = Binding<std::string>::state("{<0.0...1.0>,<0.0...1.0>}");
    using Bound = LabelledPointRangeStepper::Bound;
    using Precision = LabelledRangeStepper::stepperPrecision;
    const struct {
        const char* kind;
        std::function<NumberField*()> show; // shows the control; the field typed into
        const char* typed;
        std::function<void()> callerPutsIn; // another long number from the caller (none: reads once)
    } rows[] = {
        {"real",
         [&] {
             return show(new LabelledCGFloatStepper(real, "Speed", "", {-most, most}, 1, 1))->field();
         },
         "1e308", [&] { real.set(-1e307); }},
        {"whole",
         [&] {
             return show(new LabelledIntStepper(whole, "Seed", "", {min, max}, 1))->field();
         },
         "-9223372036854775808", [&] { whole.set(max); }},
        {"range, whole",
         [&] {
             return show(new LabelledRangeStepper(lower, upper, "Range", "", {0, 10}, Precision::Int))
                 ->upperField();
         },
         "1e308", [&] { upper.set(1e307); }},
        {"range, tenths",
         [&] {
             return show(new LabelledRangeStepper(lower, upper, "Range", "", {0, 10}, Precision::CGFloat))
                 ->lowerField();
         },
         "-1e308", [&] { lower.set(-1e307); }},
        {"vector", [&] { return show(new LabelledVectorStepper(vector, "Gravity", ""))->dxField(); }, "1e308",
         [&] {
             vector.set({-1e307, 1});
         }},
        {"size",
         [&] { return show(new LabelledSizeStepper(size, "Size", "", false, false, 1))->heightField(); },
         "1e308",
         [&] {
             size.set({1, 1e307});
         }},
        {"point",
         [&] {
             return show(new LabelledPointStepper(point, "At", "", 1, {0, 10}, false))->yField();
         },
         "1e308",
         [&] {
             point.set({1, -1e307});
         }},
        {"point range",
         [&] {
             return show(new LabelledPointRangeStepper(pointRange, "", "", 1, {0, 10}, false))
                 ->field(Bound::yUpper);
         },
         "1e308", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        NumberField* field = row.show();
        QWidget* control = window->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(control);
        // Narrower than any of these numbers, with another field to move the focus to.
        auto* elsewhere = new QLineEdit(window.get());
        window->resize(260, 140);
        control->setGeometry(0, 0, 260, 100);
        elsewhere->setGeometry(0, 110, 100, 24);
        elsewhere->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        typeInto(field, row.typed);
        ASSERT_TRUE(field->hasFocus());
        ASSERT_GT(field->fontMetrics().horizontalAdvance(field->text()), field->width()) << "a long number";
        EXPECT_EQ(field->cursorPosition(), field->text().size()) << "typing: the cursor is the user's";
        elsewhere->setFocus(Qt::TabFocusReason);
        flush();
        EXPECT_EQ(field->cursorPosition(), 0) << "left after an entry";

        // Visited without an edit: Tab selects the whole number, which puts the cursor at its end.
        field->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(field->cursorPosition(), field->text().size());
        elsewhere->setFocus(Qt::TabFocusReason);
        flush();
        EXPECT_EQ(field->cursorPosition(), 0) << "left without an edit";

        if (row.callerPutsIn) {
            const QString before = field->text();
            row.callerPutsIn();
            flush();
            EXPECT_NE(field->text(), before);
            EXPECT_EQ(field->cursorPosition(), 0) << "a value from the caller";
        }
    }
}

TEST_F(SteppersTest, ScreenshotsOfARefusedEntry) {
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        auto hits = Binding<int64_t>::state(5);
        auto* s = show(new LabelledIntStepper(hits, "Allowed times to hit", "", {0, 1000}, 1));
        window->resize(320, s->sizeHint().height() + 40);
        s->setGeometry(10, 10, 300, window->height() - 20);
        typeInto(s->field(), "99999999999999999999");
        EXPECT_EQ(s->field()->message(), "Too large a number.");
        window->resize(320, s->sizeHint().height() + 20);
        s->setGeometry(10, 10, 300, s->sizeHint().height());
        EXPECT_TRUE(
            saveScreenshot(window.get(), QStringLiteral("stepper-refused-") + (dark ? "dark" : "light")));
    }
    Theme::setDark(false);
}

TEST_F(SteppersTest, TheDefaultStyleSizesTheBox) {
    auto value = Binding<double>::state(0.5);
    auto* s = show(new LabelledCGFloatStepper(value, "Alpha", "opacity", {0, 1}, 0.1, std::nullopt));
    QWidget* box = s->field()->parentWidget();
    EXPECT_EQ(box->height(), 32);
    EXPECT_EQ(s->field()->size(), QSize(64, 32));
    for (StepButton* b : {s->minusButton(), s->plusButton()}) {
        EXPECT_EQ(b->size(), QSize(16 + 2 * 4, 20 + 2 * 4)) << "the symbol frame and its padding";
        EXPECT_TRUE(b->autoRepeat()) << "repeats while held";
    }
    EXPECT_EQ(box->geometry().right(), s->width() - 1) << "the box sits at the right edge";
    // Minus, divider, field, divider, plus.
    EXPECT_EQ(box->width(), 2 * 24 + 2 * 1 + 64);
}

// ---- a press stores what its field shows

// Most decimals have no exact binary form: a press that stored value + step as it came would keep the
// sum's error (0.8 less 0.1 twice was 0.6000000000000001), and each press would add its own. Every
// stepper stores a pressed value as its field shows it, however many presses it took.
TEST_F(SteppersTest, APressStoresTheValueAsItsFieldShowsIt) {
    // The stepper under test: the button pressed, the field that shows the value, and the value stored.
    struct Made {
        StepButton* button;
        NumberField* field;
        std::function<double()> stored;
    };
    struct Case {
        const char* name;
        std::function<Made()> make;
        int presses;
        double stored;
        const char* shown;
    };
    const auto number = [this](double start, CGFloat step, int64_t places, bool plus) {
        auto value = Binding<double>::state(start);
        auto* s = show(new LabelledCGFloatStepper(value, "Volume", "", {0, 1}, step, places));
        return Made{plus ? s->plusButton() : s->minusButton(), s->field(), [value] { return value.get(); }};
    };
    const Case cases[] = {
        {"a sound's volume, minus twice", [&] { return number(0.8, 0.1, 1, false); }, 2, 0.6, "0.6"},
        {"a sound's volume, plus ten times", [&] { return number(0, 0.1, 1, true); }, 10, 1, "1.0"},
        {"a step finer than the field", [&] { return number(0.1, 0.05, 1, true); }, 3, 0.25, "0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Made made = c.make();
        for (int i = 0; i < c.presses; ++i)
            click(made.button);
        EXPECT_EQ(made.stored(), c.stored) << std::setprecision(17) << made.stored();
        EXPECT_EQ(made.field->text().toStdString(), c.shown);
    }

    // A typed value keeps every digit typed; the next press goes on from the value the field shows.
    auto volume = Binding<double>::state(0.5);
    auto* s = show(new LabelledCGFloatStepper(volume, "Volume", "", {0, 1}, 0.1, 1));
    typeInto(s->field(), "0.35");
    EXPECT_EQ(volume.get(), 0.35);
    EXPECT_EQ(s->field()->text().toStdString(), "0.4");
    click(s->plusButton());
    EXPECT_EQ(volume.get(), 0.5);
    EXPECT_EQ(s->field()->text().toStdString(), "0.5");
}

// Every value of the steppers that show two or more (a range's bounds, a vector's, a size's and a
// point's two axes, a point range's four bounds), pressed each way: 2.3 less 1 twice is 0.3 (as it
// came, 0.2999999999999998) and -1.7 plus 1 twice is 0.3 (as it came, 0.30000000000000004).
TEST_F(SteppersTest, APressOnEveryAxisStoresTheValueAsItsFieldShowsIt) {
    struct Made {
        StepButton* minus;
        StepButton* plus;
        NumberField* field;
        std::function<double()> stored;
    };
    struct Axis {
        const char* name;
        std::function<Made(double start)> make;
    };
    using Bound = LabelledPointRangeStepper::Bound;
    using Precision = LabelledRangeStepper::stepperPrecision;
    const auto range = [this](bool lowerAxis, double start) {
        auto lower = Binding<double>::state(lowerAxis ? start : -5);
        auto upper = Binding<double>::state(lowerAxis ? 5 : start);
        auto* s = show(new LabelledRangeStepper(lower, upper, "Range", "", {-100, 100}, Precision::CGFloat));
        if (lowerAxis)
            return Made{s->lowerMinus(), s->lowerPlus(), s->lowerField(), [lower] { return lower.get(); }};
        return Made{s->upperMinus(), s->upperPlus(), s->upperField(), [upper] { return upper.get(); }};
    };
    const auto vector = [this](bool dx, double start) {
        auto value = Binding<CGVector>::state(dx ? CGVector{start, 7} : CGVector{7, start});
        auto* s = show(new LabelledVectorStepper(value, "Impulse", ""));
        if (dx) return Made{s->dxMinus(), s->dxPlus(), s->dxField(), [value] { return value.get().dx; }};
        return Made{s->dyMinus(), s->dyPlus(), s->dyField(), [value] { return value.get().dy; }};
    };
    const auto size = [this](bool width, double start) {
        auto value = Binding<CGSize>::state(width ? CGSize{start, 7} : CGSize{7, start});
        auto* s = show(new LabelledSizeStepper(value, "Size", "", false, false, 1));
        if (width)
            return Made{s->widthMinus(), s->widthPlus(), s->widthField(),
                        [value] { return value.get().width; }};
        return Made{s->heightMinus(), s->heightPlus(), s->heightField(),
                    [value] { return value.get().height; }};
    };
    const auto point = [this](bool x, double start) {
        auto value = Binding<CGPoint>::state(x ? CGPoint{start, 7} : CGPoint{7, start});
        auto* s = show(new LabelledPointStepper(value, "Position", "", 1, {-100, 100}, false));
        if (x) return Made{s->xMinus(), s->xPlus(), s->xField(), [value] { return value.get().x; }};
        return Made{s->yMinus(), s->yPlus(), s->yField(), [value] { return value.get().y; }};
    };
    const auto pointRange = [this](Bound b, double start) {
        std::array<CGFloat, 4> bounds{-5, 5, -5, 5};
        bounds[b] = start;
        auto value = Binding<std::string>::state(LabelledPointRangeStepper::pointRangeText(bounds));
        auto* s = show(new LabelledPointRangeStepper(value, "Area", "", 1, {-100, 100}, false));
        return Made{s->minusButton(b), s->plusButton(b), s->field(b),
                    [value, b] { return LabelledPointRangeStepper::parsePointRange(value.get())[b]; }};
    };
    const Axis axes[] = {
        {"a range's lower bound", [&](double v) { return range(true, v); }},
        {"a range's upper bound", [&](double v) { return range(false, v); }},
        {"a vector's dx", [&](double v) { return vector(true, v); }},
        {"a vector's dy", [&](double v) { return vector(false, v); }},
        {"a size's width", [&](double v) { return size(true, v); }},
        {"a size's height", [&](double v) { return size(false, v); }},
        {"a point's x", [&](double v) { return point(true, v); }},
        {"a point's y", [&](double v) { return point(false, v); }},
        {"a point range's lower x", [&](double v) { return pointRange(Bound::xLower, v); }},
        {"a point range's upper x", [&](double v) { return pointRange(Bound::xUpper, v); }},
        {"a point range's lower y", [&](double v) { return pointRange(Bound::yLower, v); }},
        {"a point range's upper y", [&](double v) { return pointRange(Bound::yUpper, v); }},
    };
    for (const Axis& axis : axes)
        for (const bool plus : {false, true}) {
            SCOPED_TRACE(std::string(axis.name) + (plus ? ", plus twice" : ", minus twice"));
            const Made made = axis.make(plus ? -1.7 : 2.3);
            for (int i = 0; i < 2; ++i)
                click(plus ? made.plus : made.minus);
            EXPECT_EQ(made.stored(), 0.3) << std::setprecision(17) << made.stored();
            EXPECT_EQ(made.field->text().toStdString(), "0.3");
        }
}

// A size kept in ratio: the side the lock sets is stored as its field shows it, whichever side was
// pressed or typed; the side the user set keeps its value.
TEST_F(SteppersTest, ASizeKeptInRatioStoresTheSideItSetsAsItsFieldShowsIt) {
    enum class Edit { widthMinus, heightMinus, typedWidth, typedHeight };
    struct Case {
        const char* name;
        CGSize start;
        Edit edit;
        const char* typed;
        CGSize stored;
        const char* shownWidth;
        const char* shownHeight;
    };
    // Ratio 3.5: 0.9 wide is 0.2571428571428571 high, shown 0.3; 0.3 high is 1.05 wide, shown 1.
    const Case cases[] = {
        {"width minus", {1.9, 0.5}, Edit::widthMinus, "", {0.9, 0.3}, "0.9", "0.3"},
        {"height minus", {4.55, 1.3}, Edit::heightMinus, "", {1, 0.3}, "1", "0.3"},
        {"a typed width", {7, 2}, Edit::typedWidth, "2", {2, 0.6}, "2", "0.6"},
        {"a typed height", {7, 2}, Edit::typedHeight, "0.7", {2.4, 0.7}, "2.4", "0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = Binding<CGSize>::state(c.start);
        auto* s = show(new LabelledSizeStepper(value, "Size", "", false, true, 3.5));
        ASSERT_TRUE(s->lockEngaged());
        switch (c.edit) {
        case Edit::widthMinus:
            click(s->widthMinus());
            break;
        case Edit::heightMinus:
            click(s->heightMinus());
            break;
        case Edit::typedWidth:
            typeInto(s->widthField(), c.typed);
            break;
        case Edit::typedHeight:
            typeInto(s->heightField(), c.typed);
            break;
        }
        EXPECT_EQ(value.get().width, c.stored.width) << std::setprecision(17) << value.get().width;
        EXPECT_EQ(value.get().height, c.stored.height) << std::setprecision(17) << value.get().height;
        EXPECT_EQ(s->widthField()->text().toStdString(), c.shownWidth);
        EXPECT_EQ(s->heightField()->text().toStdString(), c.shownHeight);
    }
}

// ---- LabelledIntStepper

TEST_F(SteppersTest, IntStepperLandsOnItsRangeAndStopsAtThe64BitLimits) {
    auto value = Binding<int64_t>::state(9);
    auto* s = show(new LabelledIntStepper(value, "Count", "", {0, 10}, 5));
    EXPECT_TRUE(s->plusButton()->isEnabled());
    click(s->plusButton());
    EXPECT_EQ(value.get(), 10) << "a press past the bound lands on it";
    EXPECT_FALSE(s->plusButton()->isEnabled());
    click(s->minusButton());
    EXPECT_EQ(value.get(), 5);

    typeInto(s->field(), "50");
    EXPECT_EQ(value.get(), 10);
    EXPECT_EQ(s->field()->text(), "10");
    typeInto(s->field(), "2.5");
    EXPECT_EQ(value.get(), 10) << "an integer field takes whole numbers only";

    constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    auto big = Binding<int64_t>::state(max - 2);
    auto* b = show(new LabelledIntStepper(big, "Big", "", {min, max}, 5));
    typeInto(b->field(), "12,345");
    EXPECT_EQ(big.get(), 12345);
    EXPECT_EQ(b->field()->text(), "12,345");
    big.set(max - 2);
    flush();
    click(b->plusButton());
    EXPECT_EQ(big.get(), max);
    EXPECT_FALSE(b->plusButton()->isEnabled());
    big.set(min + 1);
    flush();
    click(b->minusButton());
    EXPECT_EQ(big.get(), min);
    b->decrement();
    EXPECT_EQ(big.get(), min);
    EXPECT_EQ(trovalinth::saturatingAdd(max, max), max);
    EXPECT_EQ(trovalinth::saturatingSubtract(min, 1), min);
    EXPECT_EQ(trovalinth::saturatingSubtract(0, min), max);
}

// ---- LabelledRangeStepper

using Precision = LabelledRangeStepper::stepperPrecision;

TEST_F(SteppersTest, RangeStepperButtonTestsOnRawValues) {
    struct Case {
        double lower, upper;
        bool lowerMinus, lowerPlus, upperMinus, upperPlus; // enabled?
    };
    const Case cases[] = {
        {2, 10, true, false, true, false}, // upper at the top: lower plus is off too
        {3, 3, true, false, false, true},  {0, 5, false, true, true, true},
        {-5, 5, false, true, true, true},  {2.5, 3, true, true, true, true},
    };
    for (const Case& c : cases) {
        auto lower = Binding<double>::state(c.lower), upper = Binding<double>::state(c.upper);
        auto* s = show(new LabelledRangeStepper(lower, upper, "Range", "", {0, 10}, Precision::CGFloat));
        EXPECT_EQ(s->lowerMinus()->isEnabled(), c.lowerMinus) << c.lower << " " << c.upper;
        EXPECT_EQ(s->lowerPlus()->isEnabled(), c.lowerPlus) << c.lower << " " << c.upper;
        EXPECT_EQ(s->upperMinus()->isEnabled(), c.upperMinus) << c.lower << " " << c.upper;
        EXPECT_EQ(s->upperPlus()->isEnabled(), c.upperPlus) << c.lower << " " << c.upper;
        EXPECT_EQ(s->lowerIncrementDisabled(), !c.lowerPlus);
    }
}

TEST_F(SteppersTest, RangeStepperStepsByOneIntoItsLimitsAndNeverCrossesTheBounds) {
    struct Case {
        double lower, upper;
        void (LabelledRangeStepper::*action)();
        double lowerAfter, upperAfter;
    };
    const Case cases[] = {
        {0.4, 5, &LabelledRangeStepper::decrementLower, 0, 5},     // lands on the range's lower limit
        {2, 9.5, &LabelledRangeStepper::incrementUpper, 2, 10},    // and on its upper one
        {2.5, 3, &LabelledRangeStepper::decrementUpper, 2.5, 2.5}, // stops at the lower bound
        {2, 2.5, &LabelledRangeStepper::incrementLower, 2.5, 2.5}, // stops at the upper bound
        {3, 3, &LabelledRangeStepper::incrementLower, 3, 3},
        {3, 3, &LabelledRangeStepper::decrementUpper, 3, 3},
        {4, 8, &LabelledRangeStepper::incrementLower, 5, 8},
        {4, 8, &LabelledRangeStepper::decrementUpper, 4, 7},
    };
    for (const Case& c : cases) {
        auto lower = Binding<double>::state(c.lower), upper = Binding<double>::state(c.upper);
        auto* s = show(new LabelledRangeStepper(lower, upper, "Range", "", {0, 10}, Precision::CGFloat));
        (s->*c.action)();
        flush();
        EXPECT_DOUBLE_EQ(lower.get(), c.lowerAfter) << c.lower << " " << c.upper;
        EXPECT_DOUBLE_EQ(upper.get(), c.upperAfter) << c.lower << " " << c.upper;
    }

    // Through the buttons: 2.5...3, upper minus, then both inner buttons are off.
    auto lower = Binding<double>::state(2.5), upper = Binding<double>::state(3);
    auto* s = show(new LabelledRangeStepper(lower, upper, "Range", "", {0, 10}, Precision::CGFloat));
    click(s->upperMinus());
    EXPECT_EQ(upper.get(), 2.5);
    EXPECT_FALSE(s->upperMinus()->isEnabled());
    EXPECT_FALSE(s->lowerPlus()->isEnabled());
    EXPECT_EQ(s->upperField()->text(), "2.5");
}

TEST_F(SteppersTest, RangeStepperTypingEscapeAndFormats) {
    auto lower = Binding<double>::state(2), upper = Binding<double>::state(7.5);
    auto* s = show(new LabelledRangeStepper(lower, upper, "Range", "", {0, 10}, Precision::CGFloat));
    typeInto(s->lowerField(), "-5");
    EXPECT_EQ(lower.get(), -5) << "a typed value outside the range is taken as typed";
    EXPECT_TRUE(s->lowerField()->message().isEmpty());
    EXPECT_FALSE(s->lowerMinus()->isEnabled()) << "the range governs the buttons";
    typeInto(s->upperField(), "12.5");
    EXPECT_EQ(upper.get(), 12.5);
    EXPECT_FALSE(s->upperPlus()->isEnabled());
    typeInto(s->upperField(), "7.5");
    typeInto(s->lowerField(), "8");
    EXPECT_EQ(lower.get(), 7.5) << "a typed lower bound never passes the upper one";
    EXPECT_EQ(s->lowerField()->text(), "7.5");
    EXPECT_EQ(s->lowerField()->message(), "The most is 7.5.");
    typeInto(s->upperField(), "-6");
    EXPECT_EQ(upper.get(), 7.5) << "nor an upper bound the lower one";
    EXPECT_EQ(s->upperField()->message(), "The least is 7.5.");
    typeInto(s->lowerField(), "2");

    // Escape in the upper field: the upper bound takes the lower one; equal bounds stay.
    typeInto(s->upperField(), "9", Qt::Key_Escape);
    EXPECT_EQ(upper.get(), 2);
    EXPECT_EQ(s->upperField()->text(), "2");
    typeInto(s->upperField(), "", Qt::Key_Escape);
    EXPECT_EQ(upper.get(), 2);

    auto l2 = Binding<double>::state(2.6), u2 = Binding<double>::state(12000);
    auto* whole = show(new LabelledRangeStepper(l2, u2, "Range", "", {0, 20000}, Precision::Int));
    EXPECT_EQ(whole->lowerField()->text(), "2.6") << "its fraction shown, kept as it is";
    EXPECT_EQ(l2.get(), 2.6);
    EXPECT_EQ(whole->upperField()->text(), "12000") << "no grouping";
    QTest::keyClick(whole->upperField(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(u2.get(), 12000) << "no Escape handler in whole-number precision";

    // A typed value is kept as typed and shown in the precision's digits; the line says the limit an
    // entry was brought to in full, even where the field shows it rounded.
    const struct {
        Precision precision;
        double lower, upper;
        bool intoLower;
        const char* typed;
        double kept;
        const char* shown;
        const char* message;
    } entries[] = {
        {Precision::CGFloat, -200, 7.5, true, "-0.5", -0.5, "-0.5", ""},
        {Precision::CGFloat, -0.5, 7.5, false, "-200", -0.5, "-0.5", "The least is -0.5."},
        {Precision::CGFloat, 2, 123456.25, true, "200000", 123456.25, "123456.2", "The most is 123456.25."},
        {Precision::Int, -200, 7.5, true, "-0.5", -0.5, "-0.5", ""}, // a fraction is shown, not "-0"
        {Precision::Int, -200, -0.5, true, "3", -0.5, "-0.5", "The most is -0.5."},
        {Precision::Int, -200, 7.5, true, "-3", -3, "-3", ""}, // whole numbers: no decimals shown
        {Precision::Int, 123456.25, 200000, false, "5", 123456.25, "123456.2", "The least is 123456.25."},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(std::string(e.typed) + (e.precision == Precision::Int ? ", whole" : ", tenths"));
        auto l = Binding<double>::state(e.lower), u = Binding<double>::state(e.upper);
        auto* r = show(new LabelledRangeStepper(l, u, "Range", "", {0, 10}, e.precision));
        NumberField* field = e.intoLower ? r->lowerField() : r->upperField();
        typeInto(field, e.typed);
        EXPECT_EQ((e.intoLower ? l : u).get(), e.kept);
        EXPECT_EQ(field->text().toStdString(), e.shown);
        EXPECT_EQ(field->message().toStdString(), e.message);
    }
    // The last entry's line under its rounded field, in both appearances.
    QWidget* last = window->findChild<LabelledRangeStepper*>();
    ASSERT_TRUE(last);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window->resize(last->sizeHint().expandedTo(QSize(420, 40)));
    last->resize(window->size());
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        flush();
        EXPECT_TRUE(
            saveScreenshot(window.get(), dark ? "range-limit-in-full-dark" : "range-limit-in-full-light"));
    }
    Theme::setDark(false);

    auto l3 = Binding<double>::state(2), u3 = Binding<double>::state(2.25);
    auto* tenths = show(new LabelledRangeStepper(l3, u3, "Range", "", {0, 10}, Precision::CGFloat));
    EXPECT_EQ(tenths->lowerField()->text(), "2");
    EXPECT_EQ(tenths->upperField()->text(), "2.2");
    EXPECT_EQ(tenths->toLabel()->text(), "to");
    EXPECT_EQ(tenths->toLabel()->width(), 20);
    EXPECT_EQ(tenths->toLabel()->shownText(), "to");

    EXPECT_EQ(LabelledRangeStepper::precisionFromRawValue(1), Precision::Int);
    EXPECT_EQ(LabelledRangeStepper::precisionFromRawValue(2), Precision::CGFloat);
    EXPECT_EQ(LabelledRangeStepper::precisionFromRawValue(0), std::nullopt);
    EXPECT_EQ(LabelledRangeStepper::precisionFromRawValue(3), std::nullopt);
    EXPECT_EQ(LabelledRangeStepper::allCases[0], Precision::Int);
}

} // namespace

namespace {

// A wrapping label in a narrow frame shows its whole text on as many lines as it needs, breaking inside
// a word only when the word alone is wider than the frame; a plain label elides.
TEST(TextLabelTest, WrappingLabelsGrowTallerInsteadOfEliding) {
    QFont font;
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    struct Case {
        const char* text;
        bool fits;
    };
    for (const Case& c : {Case{"Allowed times to hit", true}, Case{"No physics first frame", false},
                          Case{"animationFrameStartAndMoreOfIt", false}}) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const int width = c.fits ? metrics.horizontalAdvance(text) + 10 : metrics.horizontalAdvance(text) / 2;
        TextLabel label(text, font, ThemeColor::of(ThemeRole::label));
        label.setWordWrap(true);
        label.setFixedWidth(width);
        EXPECT_EQ(label.shownText(), text);
        EXPECT_TRUE(label.hasHeightForWidth());
        // One line, whatever rounding the line's own height takes.
        if (c.fits)
            EXPECT_LE(label.heightForWidth(width), lineHeight + 1);
        else
            EXPECT_GE(label.heightForWidth(width), 2 * lineHeight - 1);
    }
    TextLabel plain(QStringLiteral("No physics first frame"), font, ThemeColor::of(ThemeRole::label));
    plain.setFixedWidth(metrics.horizontalAdvance(QStringLiteral("No physics")));
    EXPECT_TRUE(plain.shownText().endsWith(QStringLiteral("…")));
}

} // namespace
