/*
 * Builds four two-axis stepper widgets over caller bindings: a vector, a size with an optional
 * aspect-ratio lock, a point, and a point range kept as text. Each is assembled from the helpers
 * in the anonymous namespace, so every field uses the same at-most-one-decimal format and every
 * press is stored through stepped. Presses and field commits write the binding, and refresh,
 * handed to the shared update pass, reads it back into the fields and, for points and point
 * ranges, into the buttons' enabled states. Only the point range stepper keeps its own copy of the
 * values, four bounds parsed once from the text, and writes the whole text back after each change.
 */
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "platform/foundation/numbertext.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cctype>
#include <limits>

namespace stagewright {

namespace {

// Decimal style without grouping, at most one decimal: whole numbers show without a fraction.
NumberFormat twoAxisFormat() {
    return NumberFormat::coordinate();
}

StepButton* makeButton(const char* symbol, const Style& style, QWidget* parent) {
    return new StepButton(QString::fromLatin1(symbol), style, parent);
}

// A button press on a two-axis field: stored as the field shows it (steppedValue).
CGFloat stepped(CGFloat value, CGFloat delta) {
    // The fraction digits come from the same format the fields use, so a press of 1 from 2.3
    // stores a value the field shows as it is, 3.3.
    return steppedValue(value, delta, twoAxisFormat().maximumFractionDigits);
}

NumberField* makeField(const Style& style, QWidget* parent) {
    auto* field = new NumberField(NumberField::Look::roundedBorder, style.valueColor, parent);
    // The format is set here once; the point and point range steppers set it again on each
    // refresh.
    field->setFormat(twoAxisFormat());
    return field;
}

QVBoxLayout* makeColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowSpacing);
    return column;
}

// The message line under the rows, for the fields given.
void addMessageLine(QVBoxLayout* column, QWidget* owner, std::initializer_list<NumberField*> fields) {
    // One message line per control, shared by every listed field, so messages from any axis appear
    // in the same place.
    auto* message = new EntryMessage(owner);
    column->addWidget(message);
    for (NumberField* field : fields)
        field->setMessageLine(message);
}

QHBoxLayout* addRow(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    column->addLayout(row);
    return row;
}

} // namespace

// ---- LabelledVectorStepper

LabelledVectorStepper::LabelledVectorStepper(Binding<CGVector> value, const QString& title,
                                             const QString& description, const Style& style, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), style_(style) {
    dxMinus_ = makeButton("minus", style_, this);
    dxPlus_ = makeButton("plus", style_, this);
    dyMinus_ = makeButton("minus", style_, this);
    dyPlus_ = makeButton("plus", style_, this);
    // The four buttons look different from one another on purpose: this is the control as it was drawn.
    dxPlus_->setLook(StepButton::Look::bordered);
    dxPlus_->setSymbolColor(style_.buttonColor);
    dyMinus_->setLook(StepButton::Look::bordered);
    for (StepButton* b : {dxMinus_, dxPlus_, dyMinus_, dyPlus_})
        b->setForegrounds(style_.buttonColor, style_.buttonColor);
    dxField_ = makeField(style_, this);
    dyField_ = makeField(style_, this);

    auto* column = makeColumn(this);
    auto* row = addRow(column);
    row->addWidget(makeBoldText(title, style_.titleColor, this));
    row->addWidget(makeBoldText(description, style_.descriptionColor, this));
    row->addStretch(1);
    row->addWidget(makeAxisLabel(QStringLiteral("dx"), 40, this));
    row->addWidget(new StepperBox(style_, dxMinus_, dxField_, dxPlus_, 3, this));
    row->addWidget(makeAxisLabel(QStringLiteral("dy"), 40, this));
    row->addWidget(new StepperBox(style_, dyMinus_, dyField_, dyPlus_, 3, this));
    addMessageLine(column, this, {dxField_, dyField_});

    connect(dxMinus_, &QAbstractButton::clicked, this, &LabelledVectorStepper::decrementDx);
    connect(dxPlus_, &QAbstractButton::clicked, this, &LabelledVectorStepper::incrementDx);
    connect(dyMinus_, &QAbstractButton::clicked, this, &LabelledVectorStepper::decrementDy);
    connect(dyPlus_, &QAbstractButton::clicked, this, &LabelledVectorStepper::incrementDy);
    // Each commit rebuilds the vector from the current binding and replaces only its own axis, so
    // the other component stays as the binding holds it.
    connect(dxField_, &NumberField::committed, this, [this](double v) { value_.set({v, value_.get().dy}); });
    connect(dyField_, &NumberField::committed, this, [this](double v) { value_.set({value_.get().dx, v}); });

    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

void LabelledVectorStepper::decrementDx() {
    const CGVector v = value_.get();
    // Steps of 1 with no limits, so there is no guard and no button is ever disabled.
    value_.set({stepped(v.dx, -1), v.dy});
}
void LabelledVectorStepper::incrementDx() {
    const CGVector v = value_.get();
    value_.set({stepped(v.dx, 1), v.dy});
}
void LabelledVectorStepper::decrementDy() {
    const CGVector v = value_.get();
    value_.set({v.dx, stepped(v.dy, -1)});
}
void LabelledVectorStepper::incrementDy() {
    const CGVector v = value_.get();
    value_.set({v.dx, stepped(v.dy, 1)});
}

void LabelledVectorStepper::refresh() {
    const CGVector v = value_.get();
    dxField_->display(v.dx);
    dyField_->display(v.dy);
}

// ---- LabelledSizeStepper

namespace {

// The lock: the side the control changed keeps the value it was given, and the other side becomes the
// value its field shows for that side divided by the ratio (a height) or multiplied by it (a width), so
// that what is stored is what is shown. The side set is not worked back into the side given: from a
// rounded side it would move the value the user pressed or typed.
CGSize lockedFromWidth(CGSize s, CGFloat r) {
    // With ratio 3, a width of 7 gives 7 / 3 = 2.333…, stored as 2.3, the value the height field
    // shows; the width stays 7.
    s.height = twoAxisFormat().rounded(s.width / r);
    return s;
}

CGSize lockedFromHeight(CGSize s, CGFloat r) {
    // With ratio 1.5, a height of 3 gives a width of 4.5, which one decimal shows exactly.
    s.width = twoAxisFormat().rounded(s.height * r);
    return s;
}

} // namespace

// A zero aspectRatio is taken as 1, so the starting ratio never makes lockedFromWidth divide by
// zero.
LabelledSizeStepper::LabelledSizeStepper(Binding<CGSize> value, const QString& title,
                                         const QString& description, bool shortLabel,
                                         bool showMaintainAspectRatio, CGFloat aspectRatio,
                                         const Style& style, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), ratio_(aspectRatio == 0 ? 1 : aspectRatio),
      showMaintainAspectRatio_(showMaintainAspectRatio), style_(style) {
    widthMinus_ = makeButton("minus", style_, this);
    widthPlus_ = makeButton("plus", style_, this);
    heightMinus_ = makeButton("minus", style_, this);
    heightPlus_ = makeButton("plus", style_, this);
    for (StepButton* b : {widthMinus_, widthPlus_, heightMinus_, heightPlus_})
        b->setForegrounds(style_.buttonColor, style_.buttonColor);
    widthField_ = makeField(style_, this);
    heightField_ = makeField(style_, this);
    widthLabel_ = makeAxisLabel(shortLabel ? QStringLiteral("w") : QStringLiteral("width"), 60, this);
    heightLabel_ = makeAxisLabel(shortLabel ? QStringLiteral("h") : QStringLiteral("height"), 60, this);
    auto* widthBox = new StepperBox(style_, widthMinus_, widthField_, widthPlus_, 3, this);
    auto* heightBox = new StepperBox(style_, heightMinus_, heightField_, heightPlus_, 3, this);
    for (QWidget* w : {static_cast<QWidget*>(widthLabel_), static_cast<QWidget*>(widthBox)})
        w->setToolTip(QStringLiteral("width"));
    for (QWidget* w : {static_cast<QWidget*>(heightLabel_), static_cast<QWidget*>(heightBox)})
        w->setToolTip(QStringLiteral("height"));

    auto* column = makeColumn(this);
    auto* row = addRow(column);
    row->addWidget(makeBoldText(title, style_.titleColor, this));
    row->addWidget(makeBoldText(description, style_.descriptionColor, this));
    row->addStretch(1);
    row->addWidget(widthLabel_);
    row->addWidget(widthBox);
    row->addStretch(1);
    row->addWidget(heightLabel_);
    row->addWidget(heightBox);
    // The lock row and switch exist only when showMaintainAspectRatio is set; otherwise switch_
    // stays null and lockEngaged is false whatever toggleIsOn_ holds.
    if (showMaintainAspectRatio_) {
        auto* lock = addRow(column);
        lock->setContentsMargins(0, 0, 12, 0);
        lock->addStretch(1);
        lock->addWidget(new TextLabel(tr("Maintain aspect ratio"), Theme::font(TextStyle::body),
                                      ThemeColor::of(ThemeRole::label), this));
        switch_ = new ToggleSwitch(this);
        // toggleIsOn_ starts true, so a shown lock starts on and uses the ratio given at
        // construction until the switch is turned off and on again.
        switch_->setChecked(toggleIsOn_);
        auto* frame = new QWidget(this);
        frame->setFixedWidth(60);
        auto* inFrame = makeRow(frame, 0);
        inFrame->addWidget(switch_, 0, Qt::AlignCenter);
        lock->addWidget(frame);
        connect(switch_, &QAbstractButton::toggled, this, &LabelledSizeStepper::setToggleIsOn);
    }
    addMessageLine(column, this, {widthField_, heightField_});

    connect(widthMinus_, &QAbstractButton::clicked, this, &LabelledSizeStepper::decrementWidth);
    connect(widthPlus_, &QAbstractButton::clicked, this, &LabelledSizeStepper::incrementWidth);
    connect(heightMinus_, &QAbstractButton::clicked, this, &LabelledSizeStepper::decrementHeight);
    connect(heightPlus_, &QAbstractButton::clicked, this, &LabelledSizeStepper::incrementHeight);
    connect(widthField_, &NumberField::committed, this, &LabelledSizeStepper::writeWidth);
    connect(heightField_, &NumberField::committed, this, &LabelledSizeStepper::writeHeight);

    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

void LabelledSizeStepper::setToggleIsOn(bool on) {
    // When called from code, the switch is moved to match with its signals blocked, so toggled
    // does not call back into this method.
    if (switch_ && switch_->isChecked() != on) {
        const QSignalBlocker block(switch_);
        switch_->setChecked(on);
    }
    // A repeated value changes nothing, so the ratio is recomputed only on a change to on.
    if (toggleIsOn_ == on) return;
    toggleIsOn_ = on;
    if (!on) return; // the ratio is kept, unused, until the switch is on again
    const CGSize s = value_.get();
    // Width over height at the moment the lock turns on, a zero side counted as 1: 16 by 9 gives
    // 1.777…, 0 by 5 gives 1 / 5 = 0.2, 4 by 0 gives 4.
    const CGFloat r = (s.width == 0 ? 1 : s.width) / (s.height == 0 ? 1 : s.height);
    // Keeps the ratio nonzero, as lockedFromWidth divides by it.
    ratio_ = r == 0 ? 1 : r;
}

// A change of one side made through the control; the size caller puts in passes untouched.
void LabelledSizeStepper::writeWidth(CGFloat width) {
    CGSize s = value_.get();
    s.width = width;
    // Only the width of the current size is replaced; with the lock engaged the height is then
    // derived from it, otherwise the height passes as the binding holds it.
    value_.set(lockEngaged() ? lockedFromWidth(s, ratio_) : s);
}

void LabelledSizeStepper::writeHeight(CGFloat height) {
    CGSize s = value_.get();
    s.height = height;
    value_.set(lockEngaged() ? lockedFromHeight(s, ratio_) : s);
}

void LabelledSizeStepper::decrementWidth() {
    // The press goes through writeWidth, so the lock applies to presses as well as typed widths;
    // the height buttons do the same through writeHeight.
    writeWidth(stepped(value_.get().width, -1));
}
void LabelledSizeStepper::incrementWidth() {
    writeWidth(stepped(value_.get().width, 1));
}
void LabelledSizeStepper::decrementHeight() {
    writeHeight(stepped(value_.get().height, -1));
}
void LabelledSizeStepper::incrementHeight() {
    writeHeight(stepped(value_.get().height, 1));
}

void LabelledSizeStepper::refresh() {
    const CGSize s = value_.get();
    widthField_->display(s.width);
    heightField_->display(s.height);
}

// ---- LabelledPointStepper

LabelledPointStepper::LabelledPointStepper(Binding<CGPoint> value, const QString& title,
                                           const QString& description, CGFloat step,
                                           ClosedRange<CGFloat> range, bool disableEditing,
                                           const Style& style, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), step_(step), range_(range), style_(style) {
    xMinus_ = makeButton("minus", style_, this);
    xPlus_ = makeButton("plus", style_, this);
    yMinus_ = makeButton("minus", style_, this);
    yPlus_ = makeButton("plus", style_, this);
    for (StepButton* b : {xMinus_, xPlus_, yMinus_, yPlus_})
        b->setForegrounds(style_.buttonColor, style_.buttonColor);
    xField_ = makeField(style_, this);
    yField_ = makeField(style_, this);
    // disableEditing reaches the fields only; the four buttons still step the point.
    xField_->setEnabled(!disableEditing);
    yField_->setEnabled(!disableEditing);

    auto* column = makeColumn(this);
    auto* row = addRow(column);
    row->addWidget(makeBoldText(title, style_.titleColor, this));
    row->addWidget(makeBoldText(description, style_.descriptionColor, this));
    row->addStretch(1);
    row->addWidget(makeAxisLabel(QStringLiteral("x"), 40, this));
    row->addWidget(new StepperBox(style_, xMinus_, xField_, xPlus_, std::nullopt, this));
    row->addStretch(1);
    row->addWidget(makeAxisLabel(QStringLiteral("y"), 40, this));
    row->addWidget(new StepperBox(style_, yMinus_, yField_, yPlus_, std::nullopt, this));
    // The range governs the buttons only: a typed coordinate is taken as typed, whatever its sign.
    addMessageLine(column, this, {xField_, yField_});

    connect(xMinus_, &QAbstractButton::clicked, this, &LabelledPointStepper::decrementX);
    connect(xPlus_, &QAbstractButton::clicked, this, &LabelledPointStepper::incrementX);
    connect(yMinus_, &QAbstractButton::clicked, this, &LabelledPointStepper::decrementY);
    connect(yPlus_, &QAbstractButton::clicked, this, &LabelledPointStepper::incrementY);
    connect(xField_, &NumberField::committed, this, [this](double v) { value_.set({v, value_.get().y}); });
    connect(yField_, &NumberField::committed, this, [this](double v) { value_.set({value_.get().x, v}); });

    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

// A step is taken as it comes: one that passes a bound stays (0.5 with a lower bound of 0 and a step
// of 1 becomes -0.5), and the button of that direction is then disabled.
void LabelledPointStepper::decrementX() {
    const CGPoint p = value_.get();
    // The minus buttons negate step_; the result is not held to range_, which only sets the
    // enabled states in refresh.
    value_.set({stepped(p.x, -step_), p.y});
}
void LabelledPointStepper::incrementX() {
    const CGPoint p = value_.get();
    value_.set({stepped(p.x, step_), p.y});
}
void LabelledPointStepper::decrementY() {
    const CGPoint p = value_.get();
    value_.set({p.x, stepped(p.y, -step_)});
}
void LabelledPointStepper::incrementY() {
    const CGPoint p = value_.get();
    value_.set({p.x, stepped(p.y, step_)});
}

void LabelledPointStepper::refresh() {
    const CGPoint p = value_.get();
    const NumberFormat format = twoAxisFormat();
    xField_->setFormat(format);
    yField_->setFormat(format);
    xField_->display(p.x);
    yField_->display(p.y);
    // A button is disabled once its coordinate is at or past the range's bound in that direction:
    // with range 0...10, x at 10 disables x plus and x at -0.5 disables x minus.
    xMinus_->setEnabled(!(p.x <= range_.lowerBound));
    xPlus_->setEnabled(!(range_.upperBound <= p.x));
    yMinus_->setEnabled(!(p.y <= range_.lowerBound));
    yPlus_->setEnabled(!(range_.upperBound <= p.y));
}

// ---- LabelledPointRangeStepper

std::string LabelledPointRangeStepper::pointRangeText(const std::array<CGFloat, 4>& b) {
    using platform::numberText;
    // The bounds are read by enum index, so the text order is xLower, xUpper, yLower, yUpper, the
    // same order parsePointRange fills.
    return "{<" + numberText(b[xLower]) + "..." + numberText(b[xUpper]) + ">,<" + numberText(b[yLower]) +
           "..." + numberText(b[yUpper]) + ">}";
}

std::array<CGFloat, 4> LabelledPointRangeStepper::parsePointRange(std::string_view text) {
    std::string rest;
    for (char c : text)
        if (c != '{' && c != '}' && !std::isspace(static_cast<unsigned char>(c))) rest += c;
    std::vector<std::string> pieces;
    size_t start = 0;
    // A comma not found reads as the end of the text through the min with rest.size(), and the
    // loop ends once start passes it. Empty pieces are skipped, so ",," splits like one comma and
    // an empty text gives no pieces.
    while (start <= rest.size()) {
        const size_t comma = std::min(rest.find(',', start), rest.size());
        if (comma > start) pieces.push_back(rest.substr(start, comma - start));
        start = comma + 1;
    }
    // A missing piece (an empty text, or only an x range) gives 0...0 for its axis.
    std::array<CGFloat, 4> bounds{0, 0, 0, 0};
    // Only the first two pieces are read, the first as x and the second as y; any further piece is
    // ignored.
    for (size_t axis = 0; axis < 2 && axis < pieces.size(); ++axis) {
        const ClosedRange<CGFloat> r = trovalinth::toCGFloatRange(pieces[axis]);
        bounds[2 * axis] = r.lowerBound;
        bounds[2 * axis + 1] = r.upperBound;
    }
    return bounds;
}

// bounds_ is parsed from value_ in the initializer list, which relies on value_ being declared,
// and so initialized, before bounds_.
LabelledPointRangeStepper::LabelledPointRangeStepper(Binding<std::string> value, const QString& title,
                                                     const QString& description, CGFloat step,
                                                     ClosedRange<CGFloat> range, bool disableEditing,
                                                     const Style& style, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), bounds_(parsePointRange(value_.get())), title_(title),
      description_(description), step_(step), range_(range), style_(style) {
    // bound is captured by value, so each of the four sets of lambdas keeps its own index.
    for (int b = 0; b < 4; ++b) {
        minus_[b] = makeButton("minus", style_, this);
        plus_[b] = makeButton("plus", style_, this);
        minus_[b]->setForegrounds(style_.buttonColor, style_.buttonColor);
        plus_[b]->setForegrounds(style_.buttonColor, style_.buttonColor);
        fields_[b] = makeField(style_, this);
        fields_[b]->setEnabled(!disableEditing);
        const auto bound = static_cast<Bound>(b);
        connect(minus_[b], &QAbstractButton::clicked, this, [this, bound] { decrement(bound); });
        connect(plus_[b], &QAbstractButton::clicked, this, [this, bound] { increment(bound); });
        // Typed values reach change with typed set, so they are held to the partner bound only,
        // not to the range.
        connect(fields_[b], &NumberField::committed, this,
                [this, bound](double v) { change(bound, v, true); });
    }

    auto* column = makeColumn(this);
    for (int axis = 0; axis < 2; ++axis) {
        auto* row = addRow(column);
        // Even indices are lower bounds and the next odd index is the upper bound of the same
        // axis, matching the Bound enum.
        const int lower = 2 * axis, upper = 2 * axis + 1;
        row->addStretch(1);
        row->addWidget(makeAxisLabel(axis == 0 ? QStringLiteral("x") : QStringLiteral("y"), 40, this));
        row->addWidget(
            new StepperBox(style_, minus_[lower], fields_[lower], plus_[lower], std::nullopt, this));
        row->addStretch(1);
        row->addWidget(makeBoldText(QString(), ThemeColor::of(ThemeRole::label), this));
        row->addWidget(
            new StepperBox(style_, minus_[upper], fields_[upper], plus_[upper], std::nullopt, this));
    }
    addMessageLine(column, this, {fields_[0], fields_[1], fields_[2], fields_[3]});

    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

bool LabelledPointRangeStepper::decrementDisabled(Bound b) const {
    const bool lower = b == xLower || b == yLower;
    // A lower bound's partner is at b + 1 and an upper bound's at b - 1, so l and u are the axis
    // pair whichever bound is asked. A lower minus stops at the range's floor, an upper minus
    // where it meets the lower bound.
    const CGFloat l = bounds_[lower ? b : b - 1], u = bounds_[lower ? b + 1 : b];
    return lower ? l <= range_.lowerBound : u <= l;
}

bool LabelledPointRangeStepper::incrementDisabled(Bound b) const {
    const bool lower = b == xLower || b == yLower;
    const CGFloat l = bounds_[lower ? b : b - 1], u = bounds_[lower ? b + 1 : b];
    // A lower plus stops where it meets the upper bound, an upper plus at the range's ceiling.
    return lower ? u <= l : range_.upperBound <= u;
}

bool LabelledPointRangeStepper::accepts(Bound b, CGFloat value) const {
    const bool lower = b == xLower || b == yLower;
    // With x at 0...5 and range 0...10, xLower accepts 0 and 5 but not -1 or 5.5, and xUpper
    // accepts 5 and 10 but not 4.9 or 11.
    if (lower) return !(value > bounds_[b + 1] || value < range_.lowerBound);
    return !(value < bounds_[b - 1] || value > range_.upperBound);
}

CGFloat LabelledPointRangeStepper::lowestFor(Bound b, bool typed) const {
    // A typed lower bound has no floor; a pressed one stops at the range's floor. An upper bound's
    // floor is its lower bound either way.
    if (b == xLower || b == yLower)
        return typed ? -std::numeric_limits<CGFloat>::infinity() : range_.lowerBound;
    return bounds_[b - 1];
}

CGFloat LabelledPointRangeStepper::highestFor(Bound b, bool typed) const {
    // A lower bound's ceiling is its upper bound, typed or pressed; an upper bound's is the
    // range's ceiling only for a press.
    if (b == xLower || b == yLower) return bounds_[b + 1];
    return typed ? std::numeric_limits<CGFloat>::infinity() : range_.upperBound;
}

void LabelledPointRangeStepper::decrement(Bound b) {
    // With step 1 and range 0...10, yLower at 0.5 steps to -0.5 and change holds it at 0.
    change(b, stepped(bounds_[b], -step_));
}

void LabelledPointRangeStepper::increment(Bound b) {
    change(b, stepped(bounds_[b], step_));
}

void LabelledPointRangeStepper::change(Bound b, CGFloat value, bool typed) {
    // Into the bound's limits: the other bound of its axis, and for a button press the range's own.
    value = intoLimits(value, lowestFor(b, typed), highestFor(b, typed));
    // An unchanged bound still refreshes, so a field showing another entry is redrawn with the
    // stored value, and no text is written, so the caller's text stays as it was. A typed xLower
    // of 7 with xUpper at 5 lands on 5, and writes nothing if xLower already is 5.
    if (sameValue(bounds_[b], value)) {
        refresh();
        return;
    }
    // The bound is stored first, then the text is rebuilt from all four bounds and written, then
    // the widgets are refreshed.
    bounds_[b] = value;
    writeText();
    refresh();
}

void LabelledPointRangeStepper::writeText() {
    value_.set(pointRangeText(bounds_));
}

void LabelledPointRangeStepper::refresh() {
    const NumberFormat format = twoAxisFormat();
    for (int b = 0; b < 4; ++b) {
        const auto bound = static_cast<Bound>(b);
        fields_[b]->setFormat(format);
        // The field limits are always the typed ones, so a field holds an entry only against its
        // partner bound.
        fields_[b]->setLimits(lowestFor(bound, true), highestFor(bound, true));
        fields_[b]->display(bounds_[b]);
        minus_[b]->setEnabled(!decrementDisabled(bound));
        plus_[b]->setEnabled(!incrementDisabled(bound));
    }
}

} // namespace stagewright
