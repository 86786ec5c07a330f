/*
 * Paints the settings button by hand and drives its two animations. The pressed and released
 * signals feed animatePress, which moves press_ between 0 and 1, either at once or over 180 ms,
 * and fillOpacity turns press_ into the fill's alpha. updateSpinner runs a looping one-second
 * animation of spin_ only while the style is loading and animations are enabled. contentSize
 * serves both sizeHint and paintEvent, so the painted content is centred in the same width the
 * layout was given.
 */
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"

#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace stagewright {

namespace {
// Added only when there is text after the symbol.
constexpr int kSymbolGap = 6;
constexpr int kSpinnerSize = 16;
} // namespace

UnifiedButton::UnifiedButton(const QString& text, UnifiedButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style) {
    setText(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    // Reached by Tab (where it shows its focus ring), not taken by a click.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    // A style passed in with isLoading already set starts spinning here.
    updateSpinner();
}

UnifiedButton::~UnifiedButton() = default;

void UnifiedButton::setButtonStyle(const UnifiedButtonStyle& style) {
    // An identical style returns early, so the spinner is not restarted and no relayout is asked
    // for.
    if (style_ == style) return;
    style_ = style;
    updateSpinner();
    updateGeometry();
    update();
}

void UnifiedButton::setLoading(bool loading) {
    UnifiedButtonStyle s = style_;
    s.isLoading = loading;
    setButtonStyle(s);
}

void UnifiedButton::setSymbol(const QString& name) {
    symbol_ = name;
    updateGeometry();
    update();
}

qreal UnifiedButton::fillOpacity() const {
    // Fully pressed (1) gives 0.7; halfway through the fade (0.5) gives 0.85.
    return 1.0 - 0.3 * press_;
}

qreal UnifiedButton::contentOpacity() const {
    return isEnabled() ? 1.0 : 0.5;
}

void UnifiedButton::animatePress(bool down) {
    const qreal target = down ? 1.0 : 0.0;
    // Stopping a running animation first keeps it from overwriting press_ after the jump.
    if (!Theme::animationsEnabled()) {
        if (pressAnimation_) pressAnimation_->stop();
        press_ = target;
        update();
        return;
    }
    if (!pressAnimation_) {
        pressAnimation_ = new QVariantAnimation(this);
        pressAnimation_->setDuration(180);
        pressAnimation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            press_ = v.toReal();
            update();
        });
    }
    // Starting from the current press_ lets a quick release fade back from where the press had
    // reached, not from 1.
    pressAnimation_->stop();
    pressAnimation_->setStartValue(press_);
    pressAnimation_->setEndValue(target);
    pressAnimation_->start();
}

void UnifiedButton::updateSpinner() {
    // The animation is created on first need and kept. While not spinning it is stopped, and spin_
    // keeps its last value.
    const bool spinning = style_.isLoading && Theme::animationsEnabled();
    if (spinning && !spinAnimation_) {
        spinAnimation_ = new QVariantAnimation(this);
        spinAnimation_->setStartValue(0.0);
        spinAnimation_->setEndValue(1.0);
        spinAnimation_->setDuration(1000);
        spinAnimation_->setLoopCount(-1);
        connect(spinAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            spin_ = v.toReal();
            update();
        });
    }
    if (!spinAnimation_) return;
    if (spinning)
        spinAnimation_->start();
    else
        spinAnimation_->stop();
}

QSize UnifiedButton::contentSize() const {
    const QFontMetrics fm(font());
    // While loading, the text is ignored. The height is at least the font's, so with fonts 16 px
    // or taller the button keeps its height when loading toggles.
    if (style_.isLoading) return {kSpinnerSize, std::max(kSpinnerSize, fm.height())};
    int width = fm.horizontalAdvance(text());
    // The symbol takes a square the height of the font.
    if (!symbol_.isEmpty()) width += fm.height() + (text().isEmpty() ? 0 : kSymbolGap);
    return {width, fm.height()};
}

QSize UnifiedButton::sizeHint() const {
    const QSize content = contentSize();
    // Text 60 px wide, no symbol, font height 15, padding 16 and 8: the hint is 92 by 31.
    return {static_cast<int>(std::ceil(content.width() + 2 * style_.horizontalPadding)),
            static_cast<int>(std::ceil(content.height() + 2 * style_.verticalPadding))};
}

QSize UnifiedButton::minimumSizeHint() const {
    // Layouts can never squeeze the button below its content.
    return sizeHint();
}

void UnifiedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This opacity covers the fill too, so a disabled button draws everything at 0.5.
    p.setOpacity(contentOpacity());

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style_.cornerRadius, style_.cornerRadius);
    // The clip keeps the content inside the rounded corners; paintFocus lifts it again.
    p.setClipPath(shape);
    QColor fill = style_.fill.resolve();
    fill.setAlphaF(static_cast<float>(fill.alphaF() * fillOpacity()));
    p.fillPath(shape, fill);

    const QColor foreground = style_.foreground.resolve();
    const QRectF inner = QRectF(rect()).adjusted(style_.horizontalPadding, style_.verticalPadding,
                                                 -style_.horizontalPadding, -style_.verticalPadding);
    if (style_.isLoading) {
        // Twelve spokes fading around the circle, turning while animations run.
        const QPointF c = inner.center();
        const double r = kSpinnerSize / 2.0;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 12; ++i) {
            p.save();
            p.translate(c);
            // floor(spin_ * 12) moves the spokes in whole steps of 30 degrees, twelve ticks per
            // turn rather than a smooth turn. Spoke 0 draws at 0.25 of the foreground's alpha and
            // spoke 11 at full alpha.
            p.rotate(i * 30.0 + std::floor(spin_ * 12) * 30.0);
            QColor spoke = foreground;
            spoke.setAlphaF(static_cast<float>(foreground.alphaF() * (0.25 + 0.75 * i / 11.0)));
            p.setBrush(spoke);
            // Each spoke is 2 px wide and covers the outer half of the radius.
            p.drawRoundedRect(QRectF(-1, -r, 2, r * 0.5), 1, 1);
            p.restore();
        }
        paintFocus(p);
        return;
    }
    const QFontMetrics fm(font());
    const QSize content = contentSize();
    // This is the left edge of the content block, centred as a whole.
    double x = inner.center().x() - content.width() / 2.0;
    if (!symbol_.isEmpty()) {
        const QRectF box(x, inner.center().y() - fm.height() / 2.0, fm.height(), fm.height());
        paintSymbol(p, box, symbol_, foreground);
        x += fm.height() + (text().isEmpty() ? 0 : kSymbolGap);
    }
    p.setPen(foreground);
    p.setFont(font());
    // Text wider than the room left before the right padding ends in an ellipsis.
    p.drawText(QRectF(x, inner.top(), inner.right() - x, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text(), Qt::ElideRight, static_cast<int>(inner.right() - x)));
    paintFocus(p);
}

void UnifiedButton::paintFocus(QPainter& p) const {
    if (!hasFocus()) return;
    // The ring draws at full strength even on a disabled button and is not cut by the rounded
    // clip.
    p.setClipping(false);
    p.setOpacity(1.0);
    Theme::paintFocusRing(p, QRectF(rect()), style_.cornerRadius);
}

} // namespace stagewright
