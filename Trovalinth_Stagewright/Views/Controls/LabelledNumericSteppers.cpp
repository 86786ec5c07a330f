/*
 * Builds the two stepper rows and keeps them in step with their bindings. Each constructor makes
 * the minus and plus buttons and the number field, gives the field the range as its limits, and
 * lays the row out with layOutStepperRow. It wires the buttons to decrement or increment and the
 * field's commit straight into the binding. refresh reformats the field, shows the bound value and
 * sets the buttons' enabled state; it runs once at construction and again whenever the shared
 * UpdatePass calls it for this widget.
 */
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"

#include "Trovalinth/Extensions/numberhelpers.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

EntryMessage* layOutStepperRow(QWidget* owner, const QString& title, const QString& description,
                               const Style& style, QWidget* box, int titleSpacing) {
    // The column becomes the owner's layout, and its spacing of 2 keeps the message line just
    // under the row.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row);
    row->addWidget(makeBoldText(title, style.titleColor, owner));
    if (titleSpacing > 0) row->addSpacing(titleSpacing);
    row->addWidget(makeBoldText(description, style.descriptionColor, owner));
    // The stretch pushes the box to the right edge however long the texts are.
    row->addStretch(1);
    row->addWidget(box);
    auto* message = new EntryMessage(owner);
    column->addWidget(message);
    return message;
}

// ---- LabelledCGFloatStepper

LabelledCGFloatStepper::LabelledCGFloatStepper(Binding<CGFloat> value, const QString& title,
                                               const QString& description, ClosedRange<CGFloat> range,
                                               CGFloat step, std::optional<int64_t> roundedPlaces,
                                               const Style& style, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), range_(range), step_(step), roundedPlaces_(roundedPlaces),
      style_(style) {
    minus_ = new StepButton(QStringLiteral("minus"), style_, this);
    plus_ = new StepButton(QStringLiteral("plus"), style_, this);
    field_ = new NumberField(NumberField::Look::plain, style_.valueColor, this);
    auto* box = new StepperBox(style_, minus_, field_, plus_, 8, this);
    field_->setLimits(range_.lowerBound, range_.upperBound);
    field_->setMessageLine(layOutStepperRow(this, title, description, style_, box, 0));

    connect(minus_, &QAbstractButton::clicked, this, &LabelledCGFloatStepper::decrement);
    connect(plus_, &QAbstractButton::clicked, this, &LabelledCGFloatStepper::increment);
    // The field has judged the entry and brought it into the range.
    connect(field_, &NumberField::committed, this, [this](double v) { value_.set(v); });

    // Registered for later passes and also run now, so the first paint already shows the bound
    // value and the button states.
    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

int LabelledCGFloatStepper::places() const {
    // No places given means 1, and the count is clamped to 0…40: a value of -3 shows whole numbers
    // and 60 shows 40 decimals.
    return static_cast<int>(std::clamp<int64_t>(roundedPlaces_.value_or(1), 0, 40));
}

NumberFormat LabelledCGFloatStepper::numberFormat() const {
    const int p = places();
    return NumberFormat::fractionDigits(p, p, true);
}

bool LabelledCGFloatStepper::minusDisabled() const {
    // Tests the rounded value. With 1 place, range 0…1 and a stored 0.04, the field shows 0.0 and
    // minus is disabled even though the raw value is above the bound.
    return trovalinth::rounded(value_.get(), roundedPlaces_.value_or(1)) <= range_.lowerBound;
}

bool LabelledCGFloatStepper::plusDisabled() const {
    return range_.upperBound <= trovalinth::rounded(value_.get(), roundedPlaces_.value_or(1));
}

void LabelledCGFloatStepper::decrement() {
    const CGFloat v = value_.get();
    // Tests the raw value strictly, so a call at or below the lower bound changes nothing. The
    // stepped result is then clamped, so 0.1 less a step of 0.25 in range 0…1 lands on 0.
    if (range_.lowerBound < v)
        value_.set(intoLimits(steppedValue(v, -step_, places()), range_.lowerBound, range_.upperBound));
}

void LabelledCGFloatStepper::increment() {
    const CGFloat v = value_.get();
    if (v < range_.upperBound)
        value_.set(intoLimits(steppedValue(v, step_, places()), range_.lowerBound, range_.upperBound));
}

void LabelledCGFloatStepper::refresh() {
    field_->setFormat(numberFormat());
    field_->display(value_.get());
    minus_->setEnabled(!minusDisabled());
    plus_->setEnabled(!plusDisabled());
}

// ---- LabelledIntStepper

LabelledIntStepper::LabelledIntStepper(Binding<int64_t> value, const QString& title,
                                       const QString& description, ClosedRange<int64_t> range, int64_t step,
                                       const Style& style, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), range_(range), step_(step), style_(style) {
    minus_ = new StepButton(QStringLiteral("minus"), style_, this);
    plus_ = new StepButton(QStringLiteral("plus"), style_, this);
    field_ = new NumberField(NumberField::Look::plain, style_.valueColor, this);
    field_->setInteger(true);
    auto* box = new StepperBox(style_, minus_, field_, plus_, 8, this);
    field_->setIntegerLimits(range_.lowerBound, range_.upperBound);
    field_->setMessageLine(layOutStepperRow(this, title, description, style_, box, 0));

    connect(minus_, &QAbstractButton::clicked, this, &LabelledIntStepper::decrement);
    connect(plus_, &QAbstractButton::clicked, this, &LabelledIntStepper::increment);
    connect(field_, &NumberField::committedInteger, this, [this](int64_t v) { value_.set(v); });

    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

NumberFormat LabelledIntStepper::numberFormat() const {
    return NumberFormat::fractionDigits(0, 0, true);
}

bool LabelledIntStepper::minusDisabled() const {
    // Compares the raw value, the same value the field shows and the actions test, so the buttons
    // and the actions agree.
    return value_.get() <= range_.lowerBound;
}

bool LabelledIntStepper::plusDisabled() const {
    return range_.upperBound <= value_.get();
}

void LabelledIntStepper::decrement() {
    const int64_t v = value_.get();
    if (range_.lowerBound < v)
        value_.set(
            intoLimits(trovalinth::saturatingSubtract(v, step_), range_.lowerBound, range_.upperBound));
}

void LabelledIntStepper::increment() {
    const int64_t v = value_.get();
    // saturatingAdd stops at the 64-bit limit before the clamp: one below INT64_MAX plus a step of
    // 5 gives INT64_MAX instead of wrapping to a negative number.
    if (v < range_.upperBound)
        value_.set(intoLimits(trovalinth::saturatingAdd(v, step_), range_.lowerBound, range_.upperBound));
}

void LabelledIntStepper::refresh() {
    field_->setFormat(numberFormat());
    field_->display(value_.get());
    minus_->setEnabled(!minusDisabled());
    plus_->setEnabled(!plusDisabled());
}

} // namespace stagewright
