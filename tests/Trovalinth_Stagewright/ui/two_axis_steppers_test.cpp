// The vector, size, point and point-range steppers, and the section header.
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"

#include "ui_support.h"

#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace stagewright;
using namespace stagewright::test;

namespace {

// Each test builds its control through show(), which parents it to a fresh window owned by the
// fixture. Resetting the pointer in TearDown deletes the window together with the control.
class TwoAxisTest : public ::testing::Test {
protected:
    void SetUp() override {
        installTheme();
        // Pins the default locale, so that the number texts the tests type and compare, such as
        // "2.25" and "-0.5", do not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        flush();
    }
    void TearDown() override {
        window.reset();
        flush();
    }
    // Each call replaces the previous window. Because a QWidget deletes its children, any control
    // returned by an earlier call is destroyed at that point and must not be used again.
    template <class W> W* show(W* control) {
        window = std::make_unique<QWidget>();
        control->setParent(window.get());
        // At least 520×40, so the fields and buttons are laid out wide enough to be clicked.
        window->resize(control->sizeHint().expandedTo(QSize(520, 40)));
        control->resize(window->size());
        window->show();
        return control;
    }
    std::unique_ptr<QWidget> window;
};

// ---- LabelledVectorStepper

TEST_F(TwoAxisTest, VectorStepsByOneAndItsButtonsLookAsDrawn) {
    // A value held by the binding itself, with dx = 0 and dy = 3. Each button steps by 1: minus
    // gives −1, then two pluses give 1.
    auto value = Binding<CGVector>::state({0, 3});
    auto* s = show(new LabelledVectorStepper(value, "Impulse", ""));
    click(s->dxMinus());
    EXPECT_EQ(value.get(), (CGVector{-1, 3}));
    click(s->dxPlus());
    click(s->dxPlus());
    EXPECT_EQ(value.get(), (CGVector{1, 3}));
    click(s->dyMinus());
    click(s->dyPlus());
    click(s->dyPlus());
    EXPECT_EQ(value.get(), (CGVector{1, 4}));
    EXPECT_EQ(s->dxField()->text(), "1");
    // The typed 2.25 is stored in full, but the field shows it rounded to one decimal.
    typeInto(s->dyField(), "2.25");
    EXPECT_EQ(value.get(), (CGVector{1, 2.25}));
    EXPECT_EQ(s->dyField()->text(), "2.2") << "at most one decimal";
    typeInto(s->dxField(), "x");
    EXPECT_EQ(value.get(), (CGVector{1, 2.25}));
    EXPECT_EQ(s->dxField()->message(), "Not a number.");
    // 1e309 overflows a double, so the field refuses it with its own message and dy keeps 2.25.
    typeInto(s->dyField(), "1e309");
    EXPECT_EQ(s->dyField()->message(), "Too large a number.");
    // The stepper has a single message line, and it shows what the field that spoke most recently
    // reported.
    EXPECT_EQ(s->findChild<EntryMessage*>()->text(), "Too large a number.") << "the last field to speak";

    const Style style = Style::defaultStyle();
    for (StepButton* b : {s->dxMinus(), s->dxPlus(), s->dyMinus(), s->dyPlus()}) {
        EXPECT_TRUE(b->autoRepeat()) << "repeats while held";
        EXPECT_TRUE(b->isEnabled()) << "never disabled";
    }
    // The test expects the four buttons to alternate between borderless and bordered. Only the
    // bordered dx plus button is drawn in the style's button colour; the other three use the
    // strong content colour.
    EXPECT_EQ(s->dxMinus()->look(), StepButton::Look::borderless);
    EXPECT_EQ(s->dxPlus()->look(), StepButton::Look::bordered);
    EXPECT_EQ(s->dyMinus()->look(), StepButton::Look::bordered);
    EXPECT_EQ(s->dyPlus()->look(), StepButton::Look::borderless);
    EXPECT_EQ(s->dxPlus()->drawnColor(), style.buttonColor);
    for (StepButton* b : {s->dxMinus(), s->dyMinus(), s->dyPlus()})
        EXPECT_EQ(b->drawnColor(), Theme::strongContent());
}

// ---- LabelledSizeStepper

TEST_F(TwoAxisTest, SizeLockKeepsTheRatioItWasGiven) {
    auto value = Binding<CGSize>::state({100, 50});
    // The test expects this constructor to show the lock switch already on, with a ratio of 2.
    auto* s = show(new LabelledSizeStepper(value, "Size", "", false, true, 2));
    ASSERT_NE(s->lockSwitch(), nullptr);
    EXPECT_TRUE(s->lockSwitch()->isChecked());
    click(s->widthPlus());
    // With the lock on, width 100 → 101 and the height follows as 101 / 2 = 50.5. Stepping the
    // height to 49.5 then gives a width of 49.5 × 2 = 99.
    EXPECT_EQ(value.get(), (CGSize{101, 50.5}));
    click(s->heightMinus());
    EXPECT_EQ(value.get(), (CGSize{99, 49.5}));
    typeInto(s->widthField(), "40");
    // A typed width also keeps the ratio: 40 / 2 = 20.
    EXPECT_EQ(value.get(), (CGSize{40, 20}));

    // Off: the sides step alone, and the ratio is kept unused; on again: taken from the size then.
    click(s->lockSwitch());
    EXPECT_FALSE(s->toggleIsOn());
    click(s->heightPlus());
    EXPECT_EQ(value.get(), (CGSize{40, 21}));
    EXPECT_EQ(s->aspectRatioInternal(), 2);
    click(s->lockSwitch());
    // Turning the lock back on recomputes the ratio from the current size, 40 / 21 ≈ 1.905, and
    // leaves both sides as they are.
    EXPECT_DOUBLE_EQ(s->aspectRatioInternal(), 40.0 / 21.0);
    EXPECT_EQ(value.get(), (CGSize{40, 21})) << "switching on changes no side";

    // A size the caller puts in passes untouched (another element selected).
    value.set({300, 10});
    flush();
    EXPECT_EQ(value.get(), (CGSize{300, 10}));
    EXPECT_EQ(s->widthField()->text(), "300");
}

TEST_F(TwoAxisTest, SizeRatioIsNeverZero) {
    struct Case {
        CGSize size;
        double ratio;
    };
    // Each ratio is width / height, except that a zero height gives the width itself (30 × 0 → 30)
    // and 0 × 0 gives 1. A negative width keeps its sign: −10 / 5 = −2.
    const Case cases[] = {{{0, 0}, 1}, {{0, 40}, 1.0 / 40}, {{30, 0}, 30}, {{-10, 5}, -2}};
    for (const Case& c : cases) {
        auto value = Binding<CGSize>::state(c.size);
        auto* s = show(new LabelledSizeStepper(value, "Size", "", true, true, 0));
        // A ratio of 0 given at construction is replaced by 1.
        EXPECT_EQ(s->aspectRatioInternal(), 1) << "created with 0: 1";
        // Switching the lock off and on again is what makes the stepper take the ratio from the
        // current size.
        s->setToggleIsOn(false);
        s->setToggleIsOn(true);
        EXPECT_DOUBLE_EQ(s->aspectRatioInternal(), c.ratio) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(value.get(), c.size);
    }
}

TEST_F(TwoAxisTest, SizeWithoutTheLockRowAndItsLabels) {
    auto value = Binding<CGSize>::state({10, 20});
    // With this constructor the lock row is absent: lockSwitch() is null, lockEngaged() is false,
    // and the two sides step independently.
    auto* s = show(new LabelledSizeStepper(value, "Size", "", true, false, 2));
    EXPECT_EQ(s->lockSwitch(), nullptr);
    EXPECT_FALSE(s->lockEngaged()) << "whatever the switch holds";
    click(s->widthPlus());
    click(s->heightMinus());
    EXPECT_EQ(value.get(), (CGSize{11, 19}));
    typeInto(s->heightField(), "tall");
    EXPECT_EQ(value.get(), (CGSize{11, 19}));

    // Short labels "w" and "h", 60 pixels wide, carry the full words as tooltips; so does the box
    // around the width field.
    EXPECT_EQ(s->widthLabel()->text(), "w");
    EXPECT_EQ(s->heightLabel()->text(), "h");
    EXPECT_EQ(s->widthLabel()->width(), 60);
    EXPECT_EQ(s->widthLabel()->toolTip(), "width");
    EXPECT_EQ(s->heightLabel()->toolTip(), "height");
    EXPECT_EQ(s->widthField()->parentWidget()->toolTip(), "width") << "the box carries the help text too";

    auto other = Binding<CGSize>::state({10, 20});
    // With the fourth argument false instead of true, the labels show the full words.
    auto* longLabels = show(new LabelledSizeStepper(other, "Size", "", false, false, 2));
    EXPECT_EQ(longLabels->widthLabel()->shownText(), "width");
    EXPECT_EQ(longLabels->heightLabel()->shownText(), "height");
}

// ---- LabelledPointStepper

TEST_F(TwoAxisTest, PointRangeGovernsTheButtonsOnly) {
    auto value = Binding<CGPoint>::state({10, 0});
    // Step 1, range 0…10. At x = 10 plus is off, at y = 0 minus is off, and minus for x stays on.
    auto* s = show(new LabelledPointStepper(value, "Anchor", "", 1, {0, 10}, false));
    EXPECT_FALSE(s->xPlus()->isEnabled());
    EXPECT_TRUE(s->xMinus()->isEnabled());
    EXPECT_FALSE(s->yMinus()->isEnabled());
    EXPECT_EQ(s->xPlus()->drawnColor(), Style::defaultStyle().buttonColor);

    value.set({0.5, 3});
    flush();
    // From 0.5 a press steps to −0.5, below the range; the press is taken whole rather than
    // stopped at 0, and only then is minus disabled.
    click(s->xMinus());
    EXPECT_EQ(value.get(), (CGPoint{-0.5, 3})) << "a press past the bound stays";
    EXPECT_FALSE(s->xMinus()->isEnabled());
    EXPECT_EQ(s->xField()->text(), "-0.5");
    click(s->xPlus());
    EXPECT_EQ(value.get(), (CGPoint{0.5, 3}));

    // Typed values are taken as typed, beyond the range either way, and nothing is said.
    const struct {
        const char* typed;
        double x;
        const char* shown;
    } entries[] = {{"-200", -200, "-200"},
                   {"-0.5", -0.5, "-0.5"},
                   {"123456.25", 123456.25, "123456.2"},
                   {"25", 25, "25"},
                   {"1e20", 1e20, "100000000000000000000"}};
    // Typed values bypass the range entirely and raise no message. They are shown in one decimal,
    // and 1e20 is printed in full digits rather than in exponent form.
    for (const auto& e : entries) {
        typeInto(s->xField(), e.typed);
        EXPECT_EQ(value.get(), (CGPoint{e.x, 3})) << e.typed;
        EXPECT_EQ(s->xField()->text(), e.shown) << e.typed;
        EXPECT_TRUE(s->xField()->message().isEmpty()) << e.typed;
    }
    typeInto(s->yField(), "-130");
    EXPECT_EQ(value.get().y, -130);
    // A value below the range disables minus and enables plus, so the buttons can only lead back
    // towards the range.
    EXPECT_FALSE(s->yMinus()->isEnabled()) << "below the range: minus off, plus on";
    EXPECT_TRUE(s->yPlus()->isEnabled());
    // Refusals still hold: nothing is written.
    typeInto(s->yField(), "abc");
    EXPECT_EQ(value.get().y, -130);
    EXPECT_EQ(s->yField()->message(), "Not a number.");

    auto locked = Binding<CGPoint>::state({1, 1});
    // The last argument disables both text fields, while the buttons still step by 0.5.
    auto* d = show(new LabelledPointStepper(locked, "Anchor", "", 0.5, {0, 10}, true));
    EXPECT_FALSE(d->xField()->isEnabled());
    EXPECT_FALSE(d->yField()->isEnabled());
    click(d->yPlus());
    EXPECT_EQ(locked.get(), (CGPoint{1, 1.5})) << "the buttons still step";
}

// ---- LabelledPointRangeStepper

using Bound = LabelledPointRangeStepper::Bound;

TEST_F(TwoAxisTest, PointRangeReadsOnceAndWritesTheDataModelsForm) {
    std::vector<std::string> writes;
    // The text is in the data model's form: two "<lower...upper>" pairs, one per axis, inside
    // braces.
    auto text = std::make_shared<std::string>("{<0.0...10.0>, <5.0...7.0>}");
    // The setter records every write, so the test can check exactly when and what the stepper
    // writes back.
    Binding<std::string> value([text] { return *text; },
                               [text, &writes](const std::string& v) {
                                   writes.push_back(v);
                                   *text = v;
                               });
    auto* s = show(new LabelledPointRangeStepper(value, "Random", "", 1, {0, 100}, false));
    EXPECT_EQ(s->field(Bound::xLower)->text(), "0");
    EXPECT_EQ(s->field(Bound::xUpper)->text(), "10");
    EXPECT_EQ(s->field(Bound::yLower)->text(), "5");
    EXPECT_EQ(s->field(Bound::yUpper)->text(), "7");
    EXPECT_FALSE(s->minusButton(Bound::xLower)->isEnabled());
    // Reading the text at construction must not write it back, even though the stepper would
    // format it differently.
    EXPECT_TRUE(writes.empty()) << "untouched until the first change";

    click(s->plusButton(Bound::yUpper));
    // One step takes y upper from 7 to 8, and the whole text is rewritten in one-decimal form with
    // no blank after the comma.
    EXPECT_EQ(*text, "{<0.0...10.0>,<5.0...8.0>}");
    EXPECT_EQ(writes.size(), 1u);

    // A typed bound is taken as typed below the range (positions are often negative)...
    typeInto(s->field(Bound::yLower), "-130.5");
    EXPECT_EQ(s->bound(Bound::yLower), -130.5);
    EXPECT_TRUE(s->field(Bound::yLower)->message().isEmpty());
    EXPECT_EQ(*text, "{<0.0...10.0>,<-130.5...8.0>}");
    EXPECT_FALSE(s->minusButton(Bound::yLower)->isEnabled()) << "the range still governs the buttons";
    // x lower sits at the range's minimum 0, so its minus button is disabled and the click leaves
    // it at 0.
    click(s->minusButton(Bound::xLower));
    EXPECT_EQ(s->bound(Bound::xLower), 0);
    typeInto(s->field(Bound::yUpper), "250");
    EXPECT_EQ(s->bound(Bound::yUpper), 250) << "and above it";
    EXPECT_FALSE(s->plusButton(Bound::yUpper)->isEnabled());
    typeInto(s->field(Bound::yLower), "5");
    typeInto(s->field(Bound::yUpper), "8");

    // ...but never past the other bound of its axis.
    writes.clear();
    // 12 is above x upper (10), so it is clamped to 10, the field shows 10 with a message, and
    // exactly one write follows.
    typeInto(s->field(Bound::xLower), "12");
    EXPECT_EQ(s->bound(Bound::xLower), 10) << "a lower bound stops at its upper one";
    EXPECT_EQ(s->field(Bound::xLower)->text(), "10");
    EXPECT_EQ(s->field(Bound::xLower)->message(), "The most is 10.");
    EXPECT_EQ(writes, (std::vector<std::string>{"{<10.0...10.0>,<5.0...8.0>}"}));

    // A later change of the caller's text is not read back.
    *text = "{<1...2>,<3...4>}";
    value.set(*text);
    flush();
    EXPECT_EQ(s->bound(Bound::xUpper), 10);

    // A typed bound shows as typed, in one decimal; the line says the limit in full where the field
    // rounds it.
    const struct {
        Bound into;
        const char* typed;
        double kept;
        const char* shown;
        const char* message;
    } entries[] = {
        {Bound::xLower, "-0.5", -0.5, "-0.5", ""},
        {Bound::xUpper, "-200", -0.5, "-0.5", "The least is -0.5."},
        {Bound::yUpper, "123456.25", 123456.25, "123456.2", ""},
        {Bound::yLower, "200000", 123456.25, "123456.2", "The most is 123456.25."},
    };
    for (const auto& e : entries) {
        typeInto(s->field(e.into), e.typed);
        EXPECT_EQ(s->bound(e.into), e.kept) << e.typed;
        EXPECT_EQ(s->field(e.into)->text().toStdString(), e.shown) << e.typed;
        EXPECT_EQ(s->field(e.into)->message().toStdString(), e.message) << e.typed;
    }
    EXPECT_EQ(*text, "{<-0.5...-0.5>,<123456.25...123456.25>}");
}

TEST_F(TwoAxisTest, PointRangeAcceptsStrictlyAndStopsAStepAtALimit) {
    std::vector<std::string> writes;
    auto text = std::make_shared<std::string>("{<4.5...5>,<0...100>}");
    Binding<std::string> value([text] { return *text; },
                               [text, &writes](const std::string& v) {
                                   writes.push_back(v);
                                   *text = v;
                               });
    auto* s = show(new LabelledPointRangeStepper(value, "Random", "", 1, {0, 100}, false));
    EXPECT_TRUE(s->plusButton(Bound::xLower)->isEnabled());
    // 4.5 + 1 would pass the upper bound 5, so the step stops at 5 and writes once.
    click(s->plusButton(Bound::xLower));
    EXPECT_EQ(s->bound(Bound::xLower), 5) << "the step stops at the upper bound";
    EXPECT_EQ(writes, (std::vector<std::string>{"{<5.0...5.0>,<0.0...100.0>}"}));

    // Equal values and the range's own limits pass.
    EXPECT_TRUE(s->accepts(Bound::xLower, 5));
    EXPECT_TRUE(s->accepts(Bound::yUpper, 100));
    EXPECT_TRUE(s->accepts(Bound::yLower, 0));
    EXPECT_FALSE(s->accepts(Bound::yLower, -0.5));
    EXPECT_FALSE(s->accepts(Bound::yUpper, 100.5));
    EXPECT_FALSE(s->accepts(Bound::xUpper, 4));
    // y upper at 100 and y lower at 0 sit on the range's limits, so the buttons leading further
    // out are off.
    EXPECT_FALSE(s->plusButton(Bound::yUpper)->isEnabled());
    EXPECT_FALSE(s->minusButton(Bound::yLower)->isEnabled());

    auto locked = Binding<std::string>::state("{<1...2>,<3...4>}");
    auto* d = show(new LabelledPointRangeStepper(locked, "Random", "", 0.5, {0, 100}, true));
    EXPECT_FALSE(d->field(Bound::yUpper)->isEnabled());
    click(d->plusButton(Bound::yUpper));
    // With the fields disabled, a 0.5 step on y upper turns 4 into 4.5 and rewrites the text in
    // one-decimal form.
    EXPECT_EQ(locked.get(), "{<1.0...2.0>,<3.0...4.5>}");
}

TEST_F(TwoAxisTest, PointRangeTextsThatDoNotReadGiveZeros) {
    struct Case {
        const char* text;
        std::array<double, 4> bounds;
    };
    // Blanks are ignored. An axis whose lower bound is above its upper, or that does not parse,
    // reads as 0…0, and any axis left missing is also zero. Empty pieces are skipped, and pieces
    // beyond two are ignored.
    const Case cases[] = {
        {" { < 1 ... 2 > , < 3 ... 4 > } ", {1, 2, 3, 4}}, // blanks anywhere
        {"{<5...1>,<3...4>}", {0, 0, 3, 4}},               // lower above upper: 0...0 for that axis
        {"{<a...1>,<3...4>}", {0, 0, 3, 4}},
        {"{<1...2>}", {1, 2, 0, 0}}, // only an x range
        {"", {0, 0, 0, 0}},
        {"{,,<1...2>,,<3...4>,<9...9>}", {1, 2, 3, 4}}, // empty pieces skipped, extra ones ignored
        {"{<1e-05...1e+16>,<-0.5...0>}", {1e-05, 1e16, -0.5, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelledPointRangeStepper::parsePointRange(c.text), c.bounds) << c.text;
    // Formatting keeps very small and very large values in exponent form, and writes 0 as "0.0".
    EXPECT_EQ(LabelledPointRangeStepper::pointRangeText({1e-05, 1e16, -0.5, 0}),
              "{<1e-05...1e+16>,<-0.5...0.0>}");

    auto empty = Binding<std::string>::state("");
    auto* s = show(new LabelledPointRangeStepper(empty, "Random", "", 1, {0, 10}, false));
    // Empty text reads as all zeros and is not written back until the first change. A plus on y
    // upper then writes the complete text with y upper at 1.
    EXPECT_EQ(empty.get(), "");
    click(s->plusButton(Bound::yUpper));
    EXPECT_EQ(empty.get(), "{<0.0...0.0>,<0.0...1.0>}");
}

// ---- SectionHeader

TEST_F(TwoAxisTest, SectionHeaderTogglesOnceAndHidesItsLabelAfterHover) {
    auto isOn = Binding<bool>::state(true);
    auto* h = show(new SectionHeader("Physics", isOn));
    EXPECT_EQ(h->labelText(), "Hide");
    EXPECT_TRUE(h->label()->isVisible()) << "shown at first";
    const QRect labelGeometry = h->label()->geometry();
    const QRect titleGeometry = h->titleLabel()->geometry();

    // The enter and leave events are delivered directly. The label only changes once posted events
    // are processed, so it is still visible immediately after.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(h, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h, &leave);
    EXPECT_TRUE(h->label()->isVisible()) << "the hover change waits for the next turn";
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(h->label()->isVisible());
    // Hiding the label keeps its geometry, so the title does not move when the mouse leaves.
    EXPECT_EQ(h->label()->geometry(), labelGeometry) << "the hidden label keeps its space";
    EXPECT_EQ(h->titleLabel()->geometry(), titleGeometry);
    QApplication::sendEvent(h, &enter);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(h->label()->isVisible());

    // A click on the title, on the label, or in between flips isOn exactly once.
    for (QPoint at :
         {titleGeometry.center(), labelGeometry.center(), QPoint(h->width() / 2, h->height() / 2)}) {
        const bool before = isOn.get();
        QTest::mouseClick(h, Qt::LeftButton, {}, at);
        flush();
        EXPECT_EQ(isOn.get(), !before);
        EXPECT_EQ(h->labelText(), isOn.get() ? "Hide" : "Show");
        EXPECT_EQ(h->label()->text(), h->labelText());
    }
    EXPECT_EQ(h->title(), "Physics");
    EXPECT_EQ(h->titleLabel()->text(), "Physics");

    // A toggle image sits right after the title; none: nothing between title and space.
    EXPECT_EQ(h->layout()->count(), 3);
    auto other = Binding<bool>::state(false);
    auto* image = new QLabel("i");
    // The extra arguments give the texts for the on and off states and an image, which sits at
    // layout index 1, right after the title. The binding is off, so the label reads "More".
    auto* withImage = show(new SectionHeader("Sounds", other, "Less", "More", image));
    EXPECT_EQ(withImage->layout()->indexOf(image), 1);
    EXPECT_EQ(withImage->labelText(), "More");
}

} // namespace
