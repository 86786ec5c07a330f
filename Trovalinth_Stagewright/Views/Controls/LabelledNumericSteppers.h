#pragma once
// One number the caller owns, in a row: bold title and description on the left and, at the right edge,
// a rounded box with a minus button, the number field and a plus button.
//
// LabelledCGFloatStepper shows exactly roundedPlaces decimals (1 when absent), with grouping. Its
// buttons test the value rounded to those places against the range; their actions test the raw value,
// strictly, and a press stores the shown value moved by the step, rounded as the field shows it
// (steppedValue: 0.8 less 0.1 twice is 0.6). LabelledIntStepper shows no decimals; value ± step stops at the
// 64-bit limits instead of overflowing.
//
// Both take the user's edits by the number fields' rule (StepperParts.h): a press or a typed number that
// would leave the range lands on its nearest limit, a refused entry writes nothing and says why under
// the box. Values the caller puts in are shown as they are, also outside the range.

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
    void refresh();

    Binding<CGFloat> value_;
    ClosedRange<CGFloat> range_;
    CGFloat step_;
    std::optional<int64_t> roundedPlaces_;
    Style style_;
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

// A stepper row: title, description (no gap between them in this row), a flexible space and the box;
// under it the message line of the box's field, returned.
EntryMessage* layOutStepperRow(QWidget* owner, const QString& title, const QString& description,
                               const Style& style, QWidget* box, int titleSpacing);

} // namespace stagewright
