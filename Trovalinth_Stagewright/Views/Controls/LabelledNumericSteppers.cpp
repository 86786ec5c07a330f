#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"

#include "Trovalinth/Extensions/numberhelpers.h"

#include <QHBoxLayout>

#include <algorithm>

namespace stagewright {

void layOutStepperRow(QWidget* owner, const QString& title, const QString& description, const Style& style,
                      QWidget* box, int titleSpacing) {
    auto* row = makeRow(owner, 0);
    row->addWidget(makeBoldText(title, style.titleColor, owner));
    if (titleSpacing > 0) row->addSpacing(titleSpacing);
    row->addWidget(makeBoldText(description, style.descriptionColor, owner));
    row->addStretch(1);
    row->addWidget(box);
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
    layOutStepperRow(this, title, description, style_, box, 0);

    connect(minus_, &QAbstractButton::clicked, this, &LabelledCGFloatStepper::decrement);
    connect(plus_, &QAbstractButton::clicked, this, &LabelledCGFloatStepper::increment);
    connect(field_, &NumberField::committed, this, [this](double v) { writeOwn(v); });

    UpdatePass& pass = UpdatePass::shared();
    pass.validate(
        this, watcherName("LabelledCGFloatStepper", title), [b = value_] { return b.get(); },
        [this](CGFloat oldValue, CGFloat newValue) { revertOutOfRange(oldValue, newValue); });
    pass.present(this, [this] { refresh(); });
    refresh();
}

int LabelledCGFloatStepper::places() const {
    return static_cast<int>(std::clamp<int64_t>(roundedPlaces_.value_or(1), 0, 40));
}

NumberFormat LabelledCGFloatStepper::numberFormat() const {
    const int p = places();
    return NumberFormat::fractionDigits(p, p, true);
}

bool LabelledCGFloatStepper::minusDisabled() const {
    return trovalinth::rounded(value_.get(), roundedPlaces_.value_or(1)) <= range_.lowerBound;
}

bool LabelledCGFloatStepper::plusDisabled() const {
    return range_.upperBound <= trovalinth::rounded(value_.get(), roundedPlaces_.value_or(1));
}

void LabelledCGFloatStepper::decrement() {
    const CGFloat v = value_.get();
    if (range_.lowerBound < v) writeOwn(v - step_);
}

void LabelledCGFloatStepper::increment() {
    const CGFloat v = value_.get();
    if (v < range_.upperBound) writeOwn(v + step_);
}

void LabelledCGFloatStepper::writeOwn(CGFloat value) {
    ownEdit_ = value;
    value_.set(value);
}

void LabelledCGFloatStepper::revertOutOfRange(CGFloat oldValue, CGFloat newValue) {
    // Only an edit made through this stepper is checked: a value the caller puts in (another element
    // selected) is shown as it is. Writing the old value back is itself no edit, so it is never checked.
    const bool own = ownEdit_ && sameValue(*ownEdit_, newValue);
    ownEdit_.reset();
    if (!own) return;
    if (range_.lowerBound <= newValue && newValue <= range_.upperBound) return;
    value_.set(oldValue);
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
    layOutStepperRow(this, title, description, style_, box, 0);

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
    return value_.get() <= range_.lowerBound;
}

bool LabelledIntStepper::plusDisabled() const {
    return range_.upperBound <= value_.get();
}

void LabelledIntStepper::decrement() {
    const int64_t v = value_.get();
    if (range_.lowerBound < v) value_.set(trovalinth::saturatingSubtract(v, step_));
}

void LabelledIntStepper::increment() {
    const int64_t v = value_.get();
    if (v < range_.upperBound) value_.set(trovalinth::saturatingAdd(v, step_));
}

void LabelledIntStepper::refresh() {
    field_->setFormat(numberFormat());
    field_->display(value_.get());
    minus_->setEnabled(!minusDisabled());
    plus_->setEnabled(!plusDisabled());
}

} // namespace stagewright
