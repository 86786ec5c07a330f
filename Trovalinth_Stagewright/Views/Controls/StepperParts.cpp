#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace stagewright {

// ---- TextLabel

TextLabel::TextLabel(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLabel::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    updateGeometry();
    update();
}

void TextLabel::setColor(ThemeColor color) {
    color_ = color;
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TextLabel::setWordWrap(bool wrap) {
    if (wrap_ == wrap) return;
    wrap_ = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    policy.setVerticalPolicy(wrap ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QString TextLabel::shownText() const {
    if (wrap_) return text_;
    return fontMetrics().elidedText(text_, Qt::ElideRight, width());
}

namespace {

// Wrapped text breaks between words, and inside a word only where the word alone is wider than the line
// (long identifiers and ids).
QTextOption wrapOption(Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

QSize TextLabel::sizeHint() const {
    // Rounded up: a text given its rounded-down width would lose its last letters to the ellipsis.
    const QFontMetricsF fm(font());
    const int natural = static_cast<int>(std::ceil(fm.horizontalAdvance(text_))) + 1;
    if (wrap_ && maximumWidth() < natural) return {maximumWidth(), heightForWidth(maximumWidth())};
    return {natural, static_cast<int>(std::ceil(fm.height()))};
}

QSize TextLabel::minimumSizeHint() const {
    const QFontMetrics fm = fontMetrics();
    // A wrapping label may be narrowed to a few letters; it grows taller instead.
    if (wrap_)
        return {std::min(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("MMMMMM"))), fm.height()};
    return {std::min(fm.horizontalAdvance(text_), fm.horizontalAdvance(QStringLiteral("…"))), fm.height()};
}

int TextLabel::heightForWidth(int width) const {
    if (!wrap_) return QWidget::heightForWidth(width);
    QTextLayout layout(text_, font());
    layout.setTextOption(wrapOption(alignment_));
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        height += line.height();
    }
    layout.endLayout();
    return std::max(static_cast<int>(std::ceil(height)), fontMetrics().height());
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(color_.resolve());
    if (wrap_)
        p.drawText(QRectF(rect()), text_, wrapOption(alignment_));
    else
        p.drawText(rect(), static_cast<int>(alignment_), shownText());
}

// ---- StepButton

StepButton::StepButton(const QString& symbol, const Style& style, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), style_(style), enabledForeground_(style.buttonColor),
      disabledForeground_(style.inactiveButtonColor) {
    setAutoRepeat(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setAccessibleName(symbol);
}

void StepButton::setLook(Look look) {
    look_ = look;
    setFixedSize(sizeHint());
    update();
}

void StepButton::setSymbolColor(std::optional<ThemeColor> color) {
    symbolColor_ = color;
    update();
}

void StepButton::setForegrounds(ThemeColor enabled, ThemeColor disabled) {
    enabledForeground_ = enabled;
    disabledForeground_ = disabled;
    update();
}

ThemeColor StepButton::drawnColor() const {
    // A disabled button draws in its disabled foreground; otherwise the symbol's own colour wins.
    if (!isEnabled()) return disabledForeground_;
    return symbolColor_ ? *symbolColor_ : Theme::strongContent();
}

QSize StepButton::frameSize() const {
    return {static_cast<int>(std::lround(style_.buttonWidth)),
            static_cast<int>(std::lround(style_.buttonHeight))};
}

QSize StepButton::bezelSize() const {
    const QSize frame = frameSize();
    // The default button style draws its bezel around the label with insets of its own.
    return look_ == Look::bordered ? QSize(frame.width() + 12, frame.height() + 2) : frame;
}

QSize StepButton::sizeHint() const {
    const int pad = static_cast<int>(std::lround(style_.buttonPadding));
    const QSize bezel = bezelSize();
    return {bezel.width() + 2 * pad, bezel.height() + 2 * pad};
}

void StepButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::isDark();
    const QSize bezel = bezelSize();
    const QRectF bezelRect(QPointF((width() - bezel.width()) / 2.0, (height() - bezel.height()) / 2.0),
                           bezel);
    if (look_ == Look::bordered) {
        QColor fill = dark ? QColor(255, 255, 255, 64) : QColor(255, 255, 255);
        if (isDown()) fill = dark ? QColor(255, 255, 255, 100) : QColor(222, 222, 222);
        if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.6f);
        // A soft shadow under the bezel, then the bezel and its outline.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, dark ? 60 : 30));
        p.drawRoundedRect(bezelRect.translated(0, 0.5), 5, 5);
        p.setBrush(fill);
        p.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 38), 0.5));
        p.drawRoundedRect(bezelRect.adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
    }
    QColor color = drawnColor().resolve();
    if (isDown() && look_ == Look::borderless) color.setAlphaF(color.alphaF() * 0.55f);
    const QSize frame = frameSize();
    const double em = std::max(frame.width(), frame.height()) * 0.9;
    const QPointF c = bezelRect.center();
    paintSymbol(p, QRectF(c.x() - em / 2, c.y() - em / 2, em, em), symbol_, color);
}

// ---- EntryMessage

EntryMessage::EntryMessage(QWidget* parent)
    : TextLabel(QString(), Theme::font(TextStyle::subheadline),
                // A red that keeps 4.5:1 on the window background in either appearance.
                ThemeColor::pair(QColor(255, 105, 97), QColor(196, 40, 28)), parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWordWrap(true);
    hide();
}

void EntryMessage::say(const QObject* field, const QString& text) {
    speaker_ = field;
    setText(text);
    show();
}

void EntryMessage::unsay(const QObject* field) {
    if (speaker_ != field) return;
    speaker_ = nullptr;
    setText(QString());
    hide();
}

// ---- steppedValue

namespace {

// The fraction digits of the value's shortest round-trip decimal form: 0.1 has one, 0.25 two, 50 none.
int decimalPlaces(double value) {
    if (!std::isfinite(value) || value == 0) return 0;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    // d.ddd: the digits after the first one stand after the point, shifted by the exponent.
    const int digits = e > 1 ? static_cast<int>(e) - 2 : 0;
    return std::max(0, digits - exponent);
}

} // namespace

double steppedValue(double value, double delta, int shownPlaces) {
    const NumberFormat grid =
        NumberFormat::fractionDigits(0, std::max({shownPlaces, decimalPlaces(delta), 0}), false);
    return grid.rounded(grid.rounded(value) + delta);
}

// ---- NumberField

NumberField::NumberField(Look look, ThemeColor textColor, QWidget* parent)
    : QLineEdit(parent), look_(look), textColor_(textColor) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setTextMargins(look == Look::plain ? 0 : 3, 0, look == Look::plain ? 0 : 3, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyColors();
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyColors(); });
    connect(this, &QLineEdit::textChanged, this, [this] { fitWidth(); });
    // Typing again ends what the field said about the last entry.
    connect(this, &QLineEdit::textEdited, this, [this] { unsay(); });
    UpdatePass::shared().validate(
        this, "NumberField", [this] { return entries_; }, [this](uint64_t, uint64_t) { judgeEntry(); });
}

void NumberField::setLimits(double lower, double upper) {
    lower_ = lower;
    upper_ = upper;
}

void NumberField::setIntegerLimits(int64_t lower, int64_t upper) {
    integerLower_ = lower;
    integerUpper_ = upper;
}

void NumberField::setBaseWidth(int width) {
    baseWidth_ = width;
    setSizePolicy(QSizePolicy::Maximum, sizePolicy().verticalPolicy());
    fitWidth();
}

void NumberField::fitWidth() {
    if (baseWidth_ <= 0) return;
    const QFontMetrics metrics(font());
    // The text margins, the line edit's own 2 on each side and room for the cursor.
    const int inner = textMargins().left() + textMargins().right() + 2 * 2 + 2;
    const int widest = metrics.horizontalAdvance(QStringLiteral("-9,999,999,999,999,999,999")) + inner;
    const int wanted =
        std::clamp(metrics.horizontalAdvance(text()) + inner, baseWidth_, std::max(baseWidth_, widest));
    // The field asks for the width its text needs and takes less where its row has no more room (a
    // narrow inspector): the text then scrolls inside it, and the neighbours keep their places.
    if (wanted != wantedWidth_ || minimumWidth() != baseWidth_) {
        wantedWidth_ = wanted;
        setMinimumWidth(baseWidth_);
        setMaximumWidth(wanted);
        updateGeometry();
        // Shown alone (not in a layout), it takes the width it asks for at once.
        if (!parentWidget() || !parentWidget()->layout()) resize(wanted, height());
    }
}

QSize NumberField::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    if (baseWidth_ > 0) hint.setWidth(wantedWidth_);
    return hint;
}

void NumberField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // Narrowed by its row, an unfocused field shows the start of its text.
    if (!hasFocus() && !isModified() && baseWidth_ > 0) setCursorPosition(0);
}

void NumberField::applyColors() {
    QPalette pal = palette();
    const QColor text = textColor_.resolve();
    QColor disabled = text;
    disabled.setAlphaF(disabled.alphaF() * 0.45f);
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Text, text);
    pal.setColor(QPalette::Disabled, QPalette::Text, disabled);
    // The field draws no panel of its own: the box (or our rounded border) is behind it.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, Qt::transparent);
    setPalette(pal);
}

void NumberField::setFormat(const NumberFormat& format) {
    format_ = format;
}

void NumberField::showText(const QString& text) {
    {
        const QSignalBlocker block(this);
        if (text != this->text()) setText(text);
    }
    setModified(false);
    fitWidth();
    // A new text puts the cursor at its end. A number wider than its field shows its start, where the
    // digits matter most, whenever the field is not focused (in a focused one the cursor is the user's).
    if (!hasFocus()) setCursorPosition(0);
    shown_ = text;
    hasShown_ = true;
    dirty_ = false;
    if (!message_.isEmpty() && text != messageShownWith_) unsay();
}

void NumberField::display(double value) {
    const QString text = format_.format(value);
    if (!dirty_ && hasShown_ && text == shown_) return;
    showText(text);
}

void NumberField::display(int64_t value) {
    const QString text = format_.format(value);
    if (!dirty_ && hasShown_ && text == shown_) return;
    showText(text);
}

void NumberField::restore() {
    showText(shown_);
}

void NumberField::commit() {
    if (!isModified()) return;
    setModified(false);
    // Judged by the validator stage of a pass, before anything commits; the pass runs now, so the entry
    // belongs to what the field showed while it was typed (a selection about to change, a tab about to
    // go). Left during a pass (its row being rebuilt), the field may be gone by the next one: the entry
    // is judged at once and the pass's watchers see its value as any other write.
    entry_ = text();
    ++entries_;
    UpdatePass& pass = UpdatePass::shared();
    if (pass.isRunning()) {
        judgeEntry();
        return;
    }
    pass.request();
    pass.flush();
}

void NumberField::judgeEntry() {
    if (judged_ == entries_) return;
    judged_ = entries_;
    const QString typed = entry_;
    dirty_ = true; // the next display shows the value in its formatted form
    const auto refuse = [&](NumberRefusal why) {
        static const char* const reasons[] = {QT_TR_NOOP("Not a number."), QT_TR_NOOP("Whole numbers only."),
                                              QT_TR_NOOP("Too large a number.")};
        say(tr(reasons[static_cast<int>(why)]), shown_);
        restore();
    };
    // The limit in full: the field may show it rounded (-0.5 in a whole-number field), the line never.
    const auto mostOrLeast = [&](bool above, const QString& limit) {
        return above ? tr("The most is %1.").arg(limit) : tr("The least is %1.").arg(limit);
    };
    if (integer_) {
        const std::optional<int64_t> v = format_.parseInteger(typed);
        if (!v) return refuse(format_.refusal(typed, true));
        const int64_t kept = intoLimits(*v, integerLower_, integerUpper_);
        if (kept != *v)
            say(mostOrLeast(kept < *v, format_.formatInFull(kept)), format_.format(kept));
        else
            unsay();
        emit committedInteger(kept);
    } else {
        const std::optional<double> v = format_.parse(typed);
        if (!v) return refuse(format_.refusal(typed, false));
        const double kept = intoLimits(*v, lower_, upper_);
        if (kept != *v)
            say(mostOrLeast(kept < *v, format_.formatInFull(kept)), format_.format(kept));
        else
            unsay();
        emit committed(kept);
    }
}

void NumberField::say(const QString& message, const QString& shownWith) {
    message_ = message;
    messageShownWith_ = shownWith;
    if (line_)
        line_->say(this, message);
    else
        setToolTip(message);
}

void NumberField::unsay() {
    if (message_.isEmpty()) return;
    message_.clear();
    messageShownWith_.clear();
    if (line_)
        line_->unsay(this);
    else
        setToolTip(QString());
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && escape_) {
        escape_();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent* event) {
    commit();
    QLineEdit::focusOutEvent(event);
    // Left, the field shows the start of its number, whatever the editing left the cursor at (the
    // field's own context menu aside: its selection is what the menu acts on).
    if (event->reason() != Qt::PopupFocusReason) setCursorPosition(0);
}

void NumberField::paintEvent(QPaintEvent* event) {
    if (look_ == Look::roundedBorder) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Theme::isDark();
        QColor fill = dark ? QColor(255, 255, 255, 20) : QColor(255, 255, 255);
        if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
        QColor border = hasFocus() ? Theme::color(ThemeRole::accent)
                                   : (dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 46));
        p.setPen(QPen(border, hasFocus() ? 1.5 : 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    } else if (hasFocus()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ring = Theme::color(ThemeRole::accent);
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, -3), 4, 4);
    }
    QLineEdit::paintEvent(event);
}

// ---- Divider

Divider::Divider(int padding, QWidget* parent) : QWidget(parent), padding_(padding) {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, padding_, 1, std::max(0, height() - 2 * padding_)),
               Theme::color(ThemeRole::separator));
}

// ---- StepperBox

StepperBox::StepperBox(const Style& style, StepButton* minus, NumberField* field, StepButton* plus,
                       std::optional<int> dividerPadding, QWidget* parent)
    : QWidget(parent), background_(style.backgroundColor) {
    const int height = static_cast<int>(std::lround(style.height));
    setFixedHeight(height);
    // As wide as its field asks, narrower where its row has no more room (the field then scrolls).
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = makeRow(this, 0);
    field->setFixedHeight(height);
    field->setBaseWidth(static_cast<int>(std::lround(style.labelWidth)));
    row->addWidget(minus);
    if (dividerPadding) row->addWidget(new Divider(*dividerPadding, this));
    row->addWidget(field);
    if (dividerPadding) row->addWidget(new Divider(*dividerPadding, this));
    row->addWidget(plus);
}

void StepperBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background_.resolve());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

// ---- ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const QSizeF track(32, 18);
    const QRectF r(QPointF((width() - track.width()) / 2.0, (height() - track.height()) / 2.0), track);
    const bool dark = Theme::isDark();
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Theme::color(ThemeRole::accent)
                           : (dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 30)));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double d = r.height() - 3;
    const QPointF knob(isChecked() ? r.right() - 1.5 - d : r.left() + 1.5, r.top() + 1.5);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(knob + QPointF(0, 0.5), QSizeF(d, d)));
    p.setBrush(dark ? QColor(220, 220, 222) : Qt::white);
    p.drawEllipse(QRectF(knob, QSizeF(d, d)));
    if (hasFocus()) {
        p.setOpacity(1.0);
        Theme::paintFocusRing(p, r.adjusted(-3, -3, 3, 3), r.height() / 2 + 3);
    }
}

// ---- helpers

QHBoxLayout* makeRow(QWidget* owner, int spacing) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

TextLabel* makeBoldText(const QString& text, ThemeColor color, QWidget* parent) {
    return new TextLabel(text, Theme::font(TextStyle::body, QFont::Bold), color, parent);
}

TextLabel* makeAxisLabel(const QString& text, int width, QWidget* parent) {
    auto* label = new TextLabel(text, Theme::font(TextStyle::headline, QFont::Bold),
                                ThemeColor::of(ThemeRole::label), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(width);
    return label;
}

std::string watcherName(const char* control, const QString& title) {
    return std::string(control) + " \"" + title.toStdString() + "\"";
}

} // namespace stagewright
