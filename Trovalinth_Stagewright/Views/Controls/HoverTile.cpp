/*
 * Draws and runs the hover tile, a fixed-size button whose rounded gray fill follows the hovered
 * or selected state, over a symbol and elided captions centered as one block. Hover changes
 * repaint and signal at once. The pointing-hand override cursor is pushed or popped by a
 * zero-delay timer bound to the tile, and the pushes are counted so the destructor can pop any
 * still outstanding.
 */
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace stagewright {

// Qt's override cursors form a stack, so each push here needs exactly one matching
// popPointingHand.
void pushPointingHand() {
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
}

void popPointingHand() {
    QApplication::restoreOverrideCursor();
}

HoverTile::HoverTile(const QString& symbol, const QStringList& captions, const QFont& captionFont,
                     QSize frame, int padding, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), captions_(captions), captionFont_(captionFont), frame_(frame),
      padding_(padding) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The size is fixed to the frame plus padding on both sides: a 60×60 frame with padding 4
    // makes a 68×68 widget.
    setFixedSize(sizeHint());
    // Captions joined by spaces name the tile for accessibility; the symbol name is used only when
    // there are no captions.
    setAccessibleName(captions.isEmpty() ? symbol : captions.join(QLatin1Char(' ')).trimmed());
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { update(); });
}

HoverTile::~HoverTile() {
    // Pops every push whose timer has already run, so a tile removed while hovered leaves the
    // application's cursor stack balanced.
    for (; cursorsPushed_ > 0; --cursorsPushed_)
        popPointingHand();
}

QSize HoverTile::sizeHint() const {
    return frame_ + QSize(2 * padding_, 2 * padding_);
}

void HoverTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void HoverTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void HoverTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void HoverTile::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
    emit hoverChanged(hovered);
    // The cursor follows on the next turn; a tile gone by then changes nothing.
    QTimer::singleShot(0, this, [this, hovered] {
        if (hovered) {
            pushPointingHand();
            ++cursorsPushed_;
        } else if (cursorsPushed_ > 0) {
            popPointingHand();
            --cursorsPushed_;
        }
    });
}

void HoverTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(padding_, padding_, frame_.width(), frame_.height());
    QPainterPath clip;
    clip.addRoundedRect(tile, 10, 10);
    p.setClipPath(clip);
    if (isHighlighted()) p.fillPath(clip, Theme::hoverFill().resolve());

    const QColor content = Theme::tileContent().resolve();
    const QFont symbolFont = fontFor(TextStyle::largeTitle);
    const QFontMetrics captionMetrics(captionFont_);
    const int symbolSide = QFontMetrics(symbolFont).height() + 4;
    const int captionLines = static_cast<int>(captions_.size());
    // With a symbol font 40 pixels high, the symbol side is 44. Two 16-pixel captions and the
    // 4-pixel gap bring the block to 80, so in a 100-pixel tile the block starts 10 pixels down
    // and the captions start at 58.
    const int blockHeight = symbolSide + captionLines * captionMetrics.height() + (captionLines > 0 ? 4 : 0);
    double y = tile.center().y() - blockHeight / 2.0;
    paintSymbol(p, QRectF(tile.left(), y, tile.width(), symbolSide), symbol_, content);
    y += symbolSide + 4;
    p.setFont(captionFont_);
    p.setPen(content);
    for (const QString& caption : captions_) {
        // Each caption gets the tile width less 2 pixels per side and ends in an ellipsis when it
        // is longer.
        const QRectF line(tile.left() + 2, y, tile.width() - 4, captionMetrics.height());
        p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                   captionMetrics.elidedText(caption, Qt::ElideRight, static_cast<int>(line.width())));
        y += captionMetrics.height();
    }
}

} // namespace stagewright
