#pragma once
// The two-axis labelled steppers: vectors (dx, dy), sizes (width, height, with an optional locked
// aspect ratio), points (x, y) and point ranges (a lower and an upper bound for x and for y, kept in the
// data model's text form "{<xl...xu>,<yl...yu>}"). A button press stores the value its field shows
// moved by the step, rounded as the field shows it (steppedValue).

#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "platform/geometry/geometry.h"

#include <array>
#include <string>
#include <string_view>

namespace stagewright {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGSize;
using platform::CGVector;
using trovalinth::ClosedRange;

// Steps of 1, no bounds, never a disabled button.
class LabelledVectorStepper : public QWidget {
    Q_OBJECT
public:
    LabelledVectorStepper(Binding<CGVector> value, const QString& title, const QString& description,
                          const Style& style = Style::defaultStyle(), QWidget* parent = nullptr);

    void decrementDx();
    void incrementDx();
    void decrementDy();
    void incrementDy();

    StepButton* dxMinus() const { return dxMinus_; }
    StepButton* dxPlus() const { return dxPlus_; }
    StepButton* dyMinus() const { return dyMinus_; }
    StepButton* dyPlus() const { return dyPlus_; }
    NumberField* dxField() const { return dxField_; }
    NumberField* dyField() const { return dyField_; }

private:
    void refresh();

    Binding<CGVector> value_;
    Style style_;
    StepButton* dxMinus_;
    StepButton* dxPlus_;
    StepButton* dyMinus_;
    StepButton* dyPlus_;
    NumberField* dxField_;
    NumberField* dyField_;
};

// Steps of 1, no bounds. While "Maintain aspect ratio" is shown and on, an edit of one side sets the
// other from the lock ratio, stored as its field shows it. The switch and the ratio live as long as the
// control.
class LabelledSizeStepper : public QWidget {
    Q_OBJECT
public:
    LabelledSizeStepper(Binding<CGSize> value, const QString& title, const QString& description,
                        bool shortLabel, bool showMaintainAspectRatio, CGFloat aspectRatio,
                        const Style& style = Style::defaultStyle(), QWidget* parent = nullptr);

    void decrementWidth();
    void incrementWidth();
    void decrementHeight();
    void incrementHeight();

    bool toggleIsOn() const { return toggleIsOn_; }
    // The switch: turned on, the ratio is taken from the size (never 0); turned off, it is kept.
    void setToggleIsOn(bool on);
    CGFloat aspectRatioInternal() const { return ratio_; }
    bool lockEngaged() const { return showMaintainAspectRatio_ && toggleIsOn_; }

    StepButton* widthMinus() const { return widthMinus_; }
    StepButton* widthPlus() const { return widthPlus_; }
    StepButton* heightMinus() const { return heightMinus_; }
    StepButton* heightPlus() const { return heightPlus_; }
    NumberField* widthField() const { return widthField_; }
    NumberField* heightField() const { return heightField_; }
    TextLabel* widthLabel() const { return widthLabel_; }
    TextLabel* heightLabel() const { return heightLabel_; }
    // Null when the lock row is not shown.
    ToggleSwitch* lockSwitch() const { return switch_; }

private:
    void writeWidth(CGFloat width);
    void writeHeight(CGFloat height);
    void refresh();

    Binding<CGSize> value_;
    bool toggleIsOn_ = true;
    CGFloat ratio_;
    bool showMaintainAspectRatio_;
    Style style_;
    StepButton* widthMinus_;
    StepButton* widthPlus_;
    StepButton* heightMinus_;
    StepButton* heightPlus_;
    NumberField* widthField_;
    NumberField* heightField_;
    TextLabel* widthLabel_;
    TextLabel* heightLabel_;
    ToggleSwitch* switch_ = nullptr;
};

// Steps of `step`; a button is disabled once its direction reached a bound of the range. The range
// governs the buttons only: a press that passes a bound stays, and a typed value is taken as typed
// (positions and offsets are often negative). disableEditing disables the fields only.
class LabelledPointStepper : public QWidget {
    Q_OBJECT
public:
    LabelledPointStepper(Binding<CGPoint> value, const QString& title, const QString& description,
                         CGFloat step, ClosedRange<CGFloat> range, bool disableEditing,
                         const Style& style = Style::defaultStyle(), QWidget* parent = nullptr);

    void decrementX();
    void incrementX();
    void decrementY();
    void incrementY();

    StepButton* xMinus() const { return xMinus_; }
    StepButton* xPlus() const { return xPlus_; }
    StepButton* yMinus() const { return yMinus_; }
    StepButton* yPlus() const { return yPlus_; }
    NumberField* xField() const { return xField_; }
    NumberField* yField() const { return yField_; }

private:
    void refresh();

    Binding<CGPoint> value_;
    CGFloat step_;
    ClosedRange<CGFloat> range_;
    Style style_;
    StepButton* xMinus_;
    StepButton* xPlus_;
    StepButton* yMinus_;
    StepButton* yPlus_;
    NumberField* xField_;
    NumberField* yField_;
};

// A point range in the caller's text, read once at creation into four bounds of the control's own; after
// every change of a bound the whole text is written back. A lower bound never passes its upper one
// (the text would no longer read as a range): a value beyond the other bound of its axis lands on it,
// with the number fields' message (StepperParts.h). The range governs the buttons: a press lands
// within it. A typed value is otherwise taken as typed, negative ones included, as positions are. Until
// the first change the caller's text is left as it was.
class LabelledPointRangeStepper : public QWidget {
    Q_OBJECT
public:
    enum Bound { xLower, xUpper, yLower, yUpper };

    LabelledPointRangeStepper(Binding<std::string> value, const QString& title, const QString& description,
                              CGFloat step, ClosedRange<CGFloat> range, bool disableEditing,
                              const Style& style = Style::defaultStyle(), QWidget* parent = nullptr);

    // "{<xl...xu>,<yl...yu>}" with every bound in its shortest round-trip text.
    static std::string pointRangeText(const std::array<CGFloat, 4>& bounds);
    // The four bounds of a text: braces and blanks removed, split at ",", each piece a range; a missing
    // or unreadable piece gives 0...0 for its axis.
    static std::array<CGFloat, 4> parsePointRange(std::string_view text);

    CGFloat bound(Bound b) const { return bounds_[b]; }
    const std::array<CGFloat, 4>& bounds() const { return bounds_; }
    void decrement(Bound b);
    void increment(Bound b);
    bool decrementDisabled(Bound b) const;
    bool incrementDisabled(Bound b) const;
    // Whether a bound may take the value by a button press: within the range and not past the other bound
    // of its axis (strict comparisons: equal values and the range's own limits pass). A typed value is
    // held to the other bound only.
    bool accepts(Bound b, CGFloat value) const;

    QString title() const { return title_; }
    QString description() const { return description_; }
    StepButton* minusButton(Bound b) const { return minus_[b]; }
    StepButton* plusButton(Bound b) const { return plus_[b]; }
    NumberField* field(Bound b) const { return fields_[b]; }

private:
    // A bound's limits, for a typed value or a button press.
    CGFloat lowestFor(Bound b, bool typed) const;
    CGFloat highestFor(Bound b, bool typed) const;
    void change(Bound b, CGFloat value, bool typed = false);
    void writeText();
    void refresh();

    Binding<std::string> value_;
    std::array<CGFloat, 4> bounds_;
    QString title_;
    QString description_;
    CGFloat step_;
    ClosedRange<CGFloat> range_;
    Style style_;
    std::array<StepButton*, 4> minus_{};
    std::array<StepButton*, 4> plus_{};
    std::array<NumberField*, 4> fields_{};
};

} // namespace stagewright
