#pragma once
// A lower and an upper bound the caller owns, each through its own binding: title, description, the
// lower bound's box, "to", the upper bound's box. Whole numbers or one decimal (stepperPrecision), no
// grouping; every press moves a bound by 1 from the value its field shows (steppedValue); the button
// tests look at the raw values.
//
// The two bounds are never stored crossed (a crossed pair reads back as 0...0 and loses both): a value
// beyond the other bound lands on it, by the number fields' rule (StepperParts.h). The range governs
// the buttons, whose presses land within it; a typed value is otherwise taken as typed, negative ones
// included.

#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include "Trovalinth/Extensions/textparsers.h"

#include <array>
#include <cstdint>
#include <optional>

namespace stagewright {

using platform::CGFloat;
using trovalinth::ClosedRange;

class LabelledRangeStepper : public QWidget {
    Q_OBJECT
public:
    enum class stepperPrecision : int32_t { Int = 1, CGFloat = 2 };
    static constexpr std::array<stepperPrecision, 2> allCases{stepperPrecision::Int,
                                                              stepperPrecision::CGFloat};
    // Any other raw value gives no case.
    static std::optional<stepperPrecision> precisionFromRawValue(int32_t raw);
    static int32_t rawValue(stepperPrecision precision) { return static_cast<int32_t>(precision); }

    LabelledRangeStepper(Binding<CGFloat> lowerBound, Binding<CGFloat> upperBound, const QString& title,
                         const QString& description, ClosedRange<CGFloat> range, const Style& style,
                         stepperPrecision precision, QWidget* parent = nullptr);
    LabelledRangeStepper(Binding<CGFloat> lowerBound, Binding<CGFloat> upperBound, const QString& title,
                         const QString& description, ClosedRange<CGFloat> range, stepperPrecision precision,
                         QWidget* parent = nullptr);

    void decrementLower();
    void incrementLower();
    void decrementUpper();
    void incrementUpper();
    // Escape in the upper field, one-decimal precision only: the upper bound takes the lower one.
    void resetUpperToLower();

    bool lowerDecrementDisabled() const;
    bool lowerIncrementDisabled() const;
    bool upperDecrementDisabled() const;
    bool upperIncrementDisabled() const;

    NumberFormat numberFormat() const;
    stepperPrecision precision() const { return precision_; }
    const Style& style() const { return style_; }

    StepButton* lowerMinus() const { return lowerMinus_; }
    StepButton* lowerPlus() const { return lowerPlus_; }
    StepButton* upperMinus() const { return upperMinus_; }
    StepButton* upperPlus() const { return upperPlus_; }
    NumberField* lowerField() const { return lowerField_; }
    NumberField* upperField() const { return upperField_; }
    TextLabel* toLabel() const { return to_; }

private:
    // A bound moved by a press, stored as its field shows it.
    CGFloat step(CGFloat bound, CGFloat delta) const;
    void typedLower(CGFloat value);
    void typedUpper(CGFloat value);
    void refresh();

    Binding<CGFloat> lower_;
    Binding<CGFloat> upper_;
    ClosedRange<CGFloat> range_;
    Style style_;
    stepperPrecision precision_;
    StepButton* lowerMinus_;
    StepButton* lowerPlus_;
    StepButton* upperMinus_;
    StepButton* upperPlus_;
    NumberField* lowerField_;
    NumberField* upperField_;
    TextLabel* to_;
};

} // namespace stagewright
