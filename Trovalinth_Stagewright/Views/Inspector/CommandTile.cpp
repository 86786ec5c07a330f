#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace stagewright {

CommandTile::CommandTile(const QString& symbol, const QStringList& captions, QSize size, int inset,
                         QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), captions_(captions), size_(size), inset_(inset),
      captionFont_(fontFor(TextStyle::body)) {
    const int side = QFontMetrics(fontFor(TextStyle::largeTitle)).height();
    symbolSize_ = QSize(side, side);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size_);
    const QString name = captions.join(QLatin1Char(' ')).trimmed();
    setAccessibleName(name.isEmpty() ? symbol : name);
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { update(); });
}

CommandTile::~CommandTile() = default;

void CommandTile::setCaptionFont(const QFont& font) {
    captionFont_ = font;
    update();
}

void CommandTile::setSymbolSize(QSize size) {
    symbolSize_ = size;
    update();
}

void CommandTile::setSymbolMode(SymbolMode mode, const QColor& secondary) {
    symbolMode_ = mode;
    symbolSecondary_ = secondary;
    update();
}

void CommandTile::setActiveArea(const QRect& area) {
    activeArea_ = area;
}

bool CommandTile::hitButton(const QPoint& pos) const {
    return activeArea().contains(pos);
}

void CommandTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(isEnabled());
}

void CommandTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void CommandTile::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    // A hidden tile gets no leave: it lets go of the pointer here.
    setHovered(false);
}

void CommandTile::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // A tile disabled under the pointer lets go of it; enabled again, it waits for the next entry.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) setHovered(false);
}

void CommandTile::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
    emit hoverChanged(hovered);
    // The cursor follows on the next turn, as the tile stands then; a tile gone by then changes nothing,
    // and its destructor pops what it pushed.
    QTimer::singleShot(0, this, [this] { applyCursor(); });
}

void CommandTile::applyCursor() {
    if (hovered_)
        cursor_.push();
    else
        cursor_.pop();
}

void CommandTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(clip);
    if (hovered_) p.fillPath(clip, Theme::hoverFill().resolve());
    if (!isEnabled()) p.setOpacity(0.3);

    const QColor content = Theme::tileContent().resolve();
    const QRectF area = QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_);
    const QFontMetrics metrics(captionFont_);
    const int lines = static_cast<int>(captions_.size());
    const int spacing = lines > 0 ? 4 : 0;
    const double block = symbolSize_.height() + spacing + lines * metrics.height();
    double y = area.center().y() - block / 2.0;
    // A symbol box that is not square stretches the symbol to it.
    const double side = std::min(symbolSize_.width(), symbolSize_.height());
    p.save();
    p.translate(area.center().x(), y + symbolSize_.height() / 2.0);
    p.scale(symbolSize_.width() / side, symbolSize_.height() / side);
    paintSymbol(p, QRectF(-side / 2, -side / 2, side, side), symbol_, content, symbolMode_, symbolSecondary_);
    p.restore();
    y += symbolSize_.height() + spacing;
    p.setFont(captionFont_);
    p.setPen(content);
    // Captions may reach into the inset before they are cut short.
    const QRectF textColumn = QRectF(rect()).adjusted(2, 0, -2, 0);
    for (const QString& caption : captions_) {
        const QRectF line(textColumn.left(), y, textColumn.width(), metrics.height());
        p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                   metrics.elidedText(caption, Qt::ElideRight, static_cast<int>(line.width())));
        y += metrics.height();
    }
}

} // namespace stagewright
