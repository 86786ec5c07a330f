#pragma once
// One number the caller owns, in a row: bold title and description on the left and, at the right edge,
// a rounded box with a minus button, the number field and a plus button.
//
// LabelledCGFloatStepper shows exactly roundedPlaces decimals (1 when absent), with grouping. Its
// buttons test the value rounded to those places against the range; their actions test the raw value,
// strictly, and step without clamping. An edit made through it (button or typing) that leaves the range
// is put back by its validator before anything commits; values the caller puts in are shown as they are.
//
// LabelledIntStepper shows no decimals and keeps a value a press carried past a bound; value ± step
// stops at the 64-bit limits instead of overflowing.

#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include "Trovalinth/Extensions/textparsers.h"

#include <cstdint>
#include <optional>

namespace stagewright {

using platform::CGFloat;
using trovalinth::ClosedRange;

class LabelledCGFloatStepper : public QWidget {
    Q_OBJECT
public:
    LabelledCGFloatStepper(Binding<CGFloat> value, const QString& title, const QString& description,
                           ClosedRange<CGFloat> range, CGFloat step, std::optional<int64_t> roundedPlaces,
                           const Style& style = Style::defaultStyle(), QWidget* parent = nullptr);

    void decrement();
    void increment();
    // The validator: an own edit outside the range is replaced by the value before it.
    void revertOutOfRange(CGFloat oldValue, CGFloat newValue);

    // The bound tests, on the value rounded to the shown places.
    bool minusDisabled() const;
    bool plusDisabled() const;
    int places() const;
    NumberFormat numberFormat() const;

    StepButton* minusButton() const { return minus_; }
    StepButton* plusButton() const { return plus_; }
    NumberField* field() const { return field_; }
    const Style& style() const { return style_; }

private:
    void writeOwn(CGFloat value);
    void refresh();

    Binding<CGFloat> value_;
    ClosedRange<CGFloat> range_;
    CGFloat step_;
    std::optional<int64_t> roundedPlaces_;
    Style style_;
    std::optional<CGFloat> ownEdit_;
    StepButton* minus_;
    StepButton* plus_;
    NumberField* field_;
};

class LabelledIntStepper : public QWidget {
    Q_OBJECT
public:
    LabelledIntStepper(Binding<int64_t> value, const QString& title, const QString& description,
                       ClosedRange<int64_t> range, int64_t step, const Style& style = Style::defaultStyle(),
                       QWidget* parent = nullptr);

    void decrement();
    void increment();

    bool minusDisabled() const;
    bool plusDisabled() const;
    NumberFormat numberFormat() const;

    StepButton* minusButton() const { return minus_; }
    StepButton* plusButton() const { return plus_; }
    NumberField* field() const { return field_; }

private:
    void refresh();

    Binding<int64_t> value_;
    ClosedRange<int64_t> range_;
    int64_t step_;
    Style style_;
    StepButton* minus_;
    StepButton* plus_;
    NumberField* field_;
};

// A stepper row: title, description (no gap between them in this row), a flexible space and the box.
void layOutStepperRow(QWidget* owner, const QString& title, const QString& description, const Style& style,
                      QWidget* box, int titleSpacing);

} // namespace stagewright
