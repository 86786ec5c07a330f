#pragma once
// The pieces every labelled stepper is built from: a one-line text, the minus and plus buttons, the
// number field, the thin divider and the rounded box that holds them.

#include "Trovalinth_Stagewright/Views/Foundation/NumberFormat.h"
#include "Trovalinth_Stagewright/Views/Foundation/Style.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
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

// A number field. It shows the value given to display() and reports a committed text (Return or leaving
// the field) that parses; text that does not parse is refused: the field shows the value again.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    enum class Look { plain, roundedBorder };

    explicit NumberField(Look look, ThemeColor textColor, QWidget* parent = nullptr);

    void setFormat(const NumberFormat& format);
    const NumberFormat& format() const { return format_; }
    // Integer fields parse whole numbers only.
    void setInteger(bool integer) { integer_ = integer; }

    // Shows the value unless the text already shows it (typing in progress is left alone then).
    void display(double value);
    void display(int64_t value);
    // Puts back the text of the value shown last.
    void restore();
    // Runs instead of the default handling of Escape while the field has focus.
    void setEscapeHandler(std::function<void()> handler) { escape_ = std::move(handler); }

signals:
    void committed(double value);
    void committedInteger(int64_t value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void commit();
    void showText(const QString& text);
    void applyColors();

    Look look_;
    ThemeColor textColor_;
    NumberFormat format_;
    bool integer_ = false;
    QString shown_;
    bool hasShown_ = false;
    bool dirty_ = false;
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
