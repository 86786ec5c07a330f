#pragma once
// The pieces every labelled stepper is built from: a one-line text, the minus and plus buttons, the
// number field, the thin divider and the rounded box that holds them.

#include "Trovalinth_Stagewright/Views/Foundation/NumberFormat.h"
#include "Trovalinth_Stagewright/Views/Foundation/Style.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

class QHBoxLayout;

namespace stagewright {

// Default spacing between the items of a row.
inline constexpr int kRowSpacing = 8;

// One line of text in a theme colour; elided at its end when given less room than it needs.
class TextLabel : public QWidget {
    Q_OBJECT
public:
    TextLabel(const QString& text, const QFont& font, ThemeColor color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    ThemeColor color() const { return color_; }
    void setColor(ThemeColor color);
    void setAlignment(Qt::Alignment alignment);
    // A wrapping label breaks a text wider than itself onto further lines instead of eliding it, and
    // grows as tall as they need.
    void setWordWrap(bool wrap);
    // The text as painted now (elided when narrower than the text, unless it wraps).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    ThemeColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap_ = false;
};

// A minus or plus button: a symbol in a buttonWidth x buttonHeight frame, padded by buttonPadding on
// every side, the whole rectangle taking clicks; repeats while held.
class StepButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { borderless, bordered };

    StepButton(const QString& symbol, const Style& style, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    Look look() const { return look_; }
    void setLook(Look look);
    // The symbol's own colour, which wins over the foreground colour; by default the strong content
    // colour (black, and white in the dark appearance so that it stays legible).
    void setSymbolColor(std::optional<ThemeColor> color);
    // The foreground colour while enabled and while disabled.
    void setForegrounds(ThemeColor enabled, ThemeColor disabled);
    // The colour the symbol is painted in now.
    ThemeColor drawnColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize frameSize() const;
    QSize bezelSize() const;

    QString symbol_;
    Style style_;
    Look look_ = Look::borderless;
    std::optional<ThemeColor> symbolColor_;
    ThemeColor enabledForeground_;
    ThemeColor disabledForeground_;
};

// The line under a stepper where its number fields say what became of an entry; hidden while none
// has anything to say. Several fields may share one line: the last one to speak has it.
class EntryMessage : public TextLabel {
    Q_OBJECT
public:
    explicit EntryMessage(QWidget* parent = nullptr);
    void say(const QObject* field, const QString& text);
    // Hides the line if that field's message is the one shown.
    void unsay(const QObject* field);

private:
    const QObject* speaker_ = nullptr;
};

// A user's entry brought into the limits: below the lower one it is the lower one, above the upper one
// the upper one (which wins when the two cross). Not a number stays as it is.
template <class T> T intoLimits(T value, T lower, T upper) {
    if (value < lower) value = lower;
    if (value > upper) value = upper;
    return value;
}

// A button press: the value as its field shows it (rounded to `shownPlaces`), moved by `delta`, and the
// sum rounded to the shown places or to the step's own, whichever are more. Most decimals have no exact
// binary form, and each press would add the error of its sum to the last (0.8 less 0.1 twice would be
// 0.6000000000000001): a stepped value is stored as the field shows it. Infinities and not a number
// stay as they are; a typed value never comes here.
double steppedValue(double value, double delta, int shownPlaces);

// A number field. It shows the value given to display(); the width it asks for follows the text shown,
// from the style's label width up to what the widest 64-bit whole number needs, so a number is seen
// whole where the row has room. Where it has not, the field is narrower and its text scrolls in it; while
// the field is not focused (left, or showing a new value) the number's start is shown.
//
// Every number field of the editor takes what the user types by one rule. An entry (Return, or leaving
// the field after typing) goes to the commit engine, whose validator stage judges it before any watcher
// commits:
//   - a text that is no number in the locale, a fraction in a whole-number field, or a number beyond
//     what the field's type holds (a 64-bit whole number, a finite double) is refused: nothing is
//     written, the field shows its value again and its message line says why ("Not a number.",
//     "Whole numbers only.", "Too large a number.");
//   - a number outside the field's limits is brought to the nearest limit and the line says so, naming
//     the limit in full even where the field shows it rounded ("The most is 1,000.", "The least is
//     -0.5."); the steppers bring their button presses into the same limits;
//   - anything else is taken as typed.
// Values the caller puts in (a level's stored numbers, a selection) are shown as they are: only entries
// are judged. The message goes when the user edits the field again or the field shows another value.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    enum class Look { plain, roundedBorder };

    explicit NumberField(Look look, ThemeColor textColor, QWidget* parent = nullptr);

    void setFormat(const NumberFormat& format);
    const NumberFormat& format() const { return format_; }
    // Integer fields parse whole numbers only.
    void setInteger(bool integer) { integer_ = integer; }
    bool isInteger() const { return integer_; }
    // The limits an entry is brought into (none by default); the integer ones for integer fields.
    void setLimits(double lower, double upper);
    void setIntegerLimits(int64_t lower, int64_t upper);
    // The narrowest the field gets (the style's label width).
    void setBaseWidth(int width);
    // Where the field says what became of an entry; without one the field's tooltip says it.
    void setMessageLine(EntryMessage* line) { line_ = line; }
    // What the field says now about its last entry; empty when nothing.
    QString message() const { return message_; }

    // Shows the value unless the text already shows it (typing in progress is left alone then).
    void display(double value);
    void display(int64_t value);
    // Puts back the text of the value shown last.
    void restore();
    // Runs instead of the default handling of Escape while the field has focus.
    void setEscapeHandler(std::function<void()> handler) { escape_ = std::move(handler); }

    QSize sizeHint() const override;

signals:
    void committed(double value);
    void committedInteger(int64_t value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commit();
    // The validator: what becomes of the last entry.
    void judgeEntry();
    void say(const QString& message, const QString& shownWith);
    void unsay();
    void fitWidth();
    void showText(const QString& text);
    void applyColors();

    Look look_;
    ThemeColor textColor_;
    NumberFormat format_;
    bool integer_ = false;
    double lower_ = -std::numeric_limits<double>::infinity();
    double upper_ = std::numeric_limits<double>::infinity();
    int64_t integerLower_ = std::numeric_limits<int64_t>::min();
    int64_t integerUpper_ = std::numeric_limits<int64_t>::max();
    int baseWidth_ = 0;
    int wantedWidth_ = 0;
    QString shown_;
    bool hasShown_ = false;
    bool dirty_ = false;
    // Entries made so far (the validator watches the count) and the text of the last one.
    uint64_t entries_ = 0;
    uint64_t judged_ = 0;
    QString entry_;
    QString message_;
    // The text shown with the message; showing another one ends the message.
    QString messageShownWith_;
    QPointer<EntryMessage> line_;
    std::function<void()> escape_;
};

// The platform's thin separator, vertical, with padding above and below.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(int padding, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 2 * padding_ + 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int padding_;
};

// The rounded box of a stepper: minus, (divider,) field, (divider,) plus, filled with the style's
// background, corner radius 8, the style's height.
class StepperBox : public QWidget {
    Q_OBJECT
public:
    StepperBox(const Style& style, StepButton* minus, NumberField* field, StepButton* plus,
               std::optional<int> dividerPadding, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor background_;
};

// A switch-style toggle: a rounded track, accent-filled while on, with a round knob. Around the track
// is room for the focus ring it shows while it has the keyboard focus.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row that lays its items out centred vertically with the given spacing and no margins.
QHBoxLayout* makeRow(QWidget* owner, int spacing);
// A bold text for titles and descriptions.
TextLabel* makeBoldText(const QString& text, ThemeColor color, QWidget* parent = nullptr);
// An axis label: headline bold, at the trailing edge of a frame of that width.
TextLabel* makeAxisLabel(const QString& text, int width, QWidget* parent = nullptr);
// The name a control's watchers print under ("LabelledCGFloatStepper \"Speed\"").
std::string watcherName(const char* control, const QString& title);

} // namespace stagewright
