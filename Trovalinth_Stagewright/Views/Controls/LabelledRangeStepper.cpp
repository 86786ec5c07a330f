/*
 * Shows a lower and an upper bound held in two caller bindings, each as a minus button, a number
 * field and a plus button, with one message line below. Presses go to the four increment and
 * decrement methods, which step a bound from its binding value and hold the result between the
 * range and the other bound. Field commits go to typedLower and typedUpper, which store the value
 * as the field hands it over. Nothing is cached: every handler and refresh reads both bindings
 * afresh, and refresh pushes their values, the fields' limits and the buttons' enabled states back
 * into the widgets.
 */
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace stagewright {

std::optional<LabelledRangeStepper::stepperPrecision>
LabelledRangeStepper::precisionFromRawValue(int32_t raw) {
    // Scans allCases for a case whose raw value matches: 2 gives CGFloat, 1 gives Int, and 3 falls
    // through to nullopt.
    for (stepperPrecision p : allCases)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

LabelledRangeStepper::LabelledRangeStepper(Binding<CGFloat> lowerBound, Binding<CGFloat> upperBound,
                                           const QString& title, const QString& description,
                                           ClosedRange<CGFloat> range, stepperPrecision precision,
                                           QWidget* parent)
    : LabelledRangeStepper(std::move(lowerBound), std::move(upperBound), title, description, range,
                           Style::defaultStyle(), precision, parent) {}

LabelledRangeStepper::LabelledRangeStepper(Binding<CGFloat> lowerBound, Binding<CGFloat> upperBound,
                                           const QString& title, const QString& description,
                                           ClosedRange<CGFloat> range, const Style& style,
                                           stepperPrecision precision, QWidget* parent)
    : QWidget(parent), lower_(std::move(lowerBound)), upper_(std::move(upperBound)), range_(range),
      style_(style), precision_(precision) {
    // The pointers are taken by reference and are the member fields themselves, so they are set
    // before the layout, setMessageLine and the connections below use them.
    auto makeBox = [this](StepButton*& minus, NumberField*& field, StepButton*& plus) {
        minus = new StepButton(QStringLiteral("minus"), style_, this);
        plus = new StepButton(QStringLiteral("plus"), style_, this);
        field = new NumberField(NumberField::Look::plain, style_.valueColor, this);
        return new StepperBox(style_, minus, field, plus, 8, this);
    };
    QWidget* lowerBox = makeBox(lowerMinus_, lowerField_, lowerPlus_);
    QWidget* upperBox = makeBox(upperMinus_, upperField_, upperPlus_);
    to_ = makeBoldText(tr("to"), ThemeColor::of(ThemeRole::label), this);
    to_->setAlignment(Qt::AlignCenter);
    to_->setFixedWidth(20);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    column->addLayout(row);
    row->addWidget(makeBoldText(title, style_.titleColor, this));
    row->addWidget(makeBoldText(description, style_.descriptionColor, this));
    row->addStretch(1);
    row->addWidget(lowerBox);
    row->addWidget(to_);
    row->addWidget(upperBox);
    auto* message = new EntryMessage(this);
    column->addWidget(message);
    // Both fields report into the one message line, so an entry message from either bound appears
    // in the same place.
    lowerField_->setMessageLine(message);
    upperField_->setMessageLine(message);

    connect(lowerMinus_, &QAbstractButton::clicked, this, &LabelledRangeStepper::decrementLower);
    connect(lowerPlus_, &QAbstractButton::clicked, this, &LabelledRangeStepper::incrementLower);
    connect(upperMinus_, &QAbstractButton::clicked, this, &LabelledRangeStepper::decrementUpper);
    connect(upperPlus_, &QAbstractButton::clicked, this, &LabelledRangeStepper::incrementUpper);
    connect(lowerField_, &NumberField::committed, this, &LabelledRangeStepper::typedLower);
    connect(upperField_, &NumberField::committed, this, &LabelledRangeStepper::typedUpper);
    // Only the one-decimal precision installs the escape handler; the whole-number precision
    // installs none.
    if (precision_ == stepperPrecision::CGFloat)
        upperField_->setEscapeHandler([this] { resetUpperToLower(); });

    // refresh is handed to the shared update pass and also run once now, so the fields, limits and
    // buttons match the bindings from construction on.
    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

NumberFormat LabelledRangeStepper::numberFormat() const {
    // Whole numbers show no decimals in either precision; a bound that holds a fraction (typed, or read
    // from the file) shows it to one decimal in both, so that -0.5 never reads as "-0" or 2.6 as "3".
    return NumberFormat::fractionDigits(0, 1, false);
}

bool LabelledRangeStepper::lowerDecrementDisabled() const {
    return lower_.get() <= range_.lowerBound;
}

bool LabelledRangeStepper::lowerIncrementDisabled() const {
    const CGFloat u = upper_.get();
    return range_.upperBound <= u || lower_.get() >= u;
}

bool LabelledRangeStepper::upperDecrementDisabled() const {
    return upper_.get() <= lower_.get();
}

bool LabelledRangeStepper::upperIncrementDisabled() const {
    return range_.upperBound <= upper_.get();
}

CGFloat LabelledRangeStepper::step(CGFloat bound, CGFloat delta) const {
    // maximumFractionDigits is 1 for numberFormat, so a stepped bound is stored as a field with at
    // most one decimal shows it.
    return steppedValue(bound, delta, numberFormat().maximumFractionDigits);
}

// Each bound's limits: the range's own, and the other bound, which it never crosses.
void LabelledRangeStepper::decrementLower() {
    const CGFloat l = lower_.get(), u = upper_.get();
    // The guard skips a press once the lower bound is at or below the range's floor; otherwise the
    // result is held between that floor and the upper bound. With range 0...10 and upper bound 5,
    // a lower bound of 3 gives 2, and 0.5 steps below 0 and is held at 0.
    if (range_.lowerBound < l) lower_.set(intoLimits(step(l, -1), range_.lowerBound, u));
}

void LabelledRangeStepper::incrementLower() {
    const CGFloat l = lower_.get(), u = upper_.get();
    // The ceiling here is the upper bound, not the range: with lower 4 and upper 4.5 a press gives
    // 5, held to 4.5, and the bounds then meet so the guard stops further presses.
    if (l < u) lower_.set(intoLimits(step(l, 1), range_.lowerBound, u));
}

void LabelledRangeStepper::decrementUpper() {
    const CGFloat l = lower_.get(), u = upper_.get();
    // Held between the lower bound and the range's ceiling, so a press never takes the upper bound
    // below the lower one.
    if (l < u) upper_.set(intoLimits(step(u, -1), l, range_.upperBound));
}

void LabelledRangeStepper::incrementUpper() {
    const CGFloat l = lower_.get(), u = upper_.get();
    if (u < range_.upperBound) upper_.set(intoLimits(step(u, 1), l, range_.upperBound));
}

void LabelledRangeStepper::resetUpperToLower() {
    const CGFloat l = lower_.get(), u = upper_.get();
    // The binding is written only when the bounds differ, so an Escape with equal bounds sends no
    // change; restore runs either way.
    if (!sameValue(u, l)) upper_.set(l);
    upperField_->restore();
}

// The fields have judged the entries and brought them into their limits: the other bound only, as a
// lower bound above its upper one would no longer read as a range. The range governs the buttons; a
// typed value is otherwise taken as typed, whatever its sign.
void LabelledRangeStepper::typedLower(CGFloat value) {
    lower_.set(value);
}

void LabelledRangeStepper::typedUpper(CGFloat value) {
    upper_.set(value);
}

void LabelledRangeStepper::refresh() {
    const NumberFormat format = numberFormat();
    lowerField_->setFormat(format);
    upperField_->setFormat(format);
    // Each field's outer limit is infinite and its inner limit is the other bound, so a typed
    // value outside the range is kept, while only the buttons stay within the range.
    lowerField_->setLimits(-std::numeric_limits<CGFloat>::infinity(), upper_.get());
    upperField_->setLimits(lower_.get(), std::numeric_limits<CGFloat>::infinity());
    lowerField_->display(lower_.get());
    upperField_->display(upper_.get());
    lowerMinus_->setEnabled(!lowerDecrementDisabled());
    lowerPlus_->setEnabled(!lowerIncrementDisabled());
    upperMinus_->setEnabled(!upperDecrementDisabled());
    upperPlus_->setEnabled(!upperIncrementDisabled());
}

} // namespace stagewright
