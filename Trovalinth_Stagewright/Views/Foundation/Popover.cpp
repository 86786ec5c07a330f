/*
 * A frameless popup window, owned by the anchor's window, that follows a Binding<bool>. When the
 * binding is true, sync() places it over or under the anchor, shows it and focuses its first
 * tabbable control; when the binding is false, sync() hides it. Any hide, including the popup
 * closing on its own, writes false back to the binding. The popover paints a themed rounded plate
 * with an arrow aimed at the anchor's centre. PointingHandCursor keeps at most one application
 * override cursor pushed.
 */
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace stagewright {

namespace {
constexpr int kMargin = 6; // room around the plate
constexpr int kArrow = 8;  // the arrow's height
} // namespace

Popover::Popover(QWidget* anchor, Binding<bool> isPresented, Edge edge)
    : QWidget(anchor ? anchor->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor),
      isPresented_(std::move(isPresented)), edge_(edge) {
    setObjectName(QStringLiteral("popover"));
    // Leaves everything outside the painted plate and arrow see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The arrow's height is added on the side that faces the anchor, so a popover shown below its
    // anchor has its arrow on top.
    const int top = kMargin + (edge_ == Edge::below ? kArrow : 0);
    const int bottom = kMargin + (edge_ == Edge::above ? kArrow : 0);
    layout->setContentsMargins(kMargin, top, kMargin, bottom);
    layout->setSpacing(0);
    // Colours are read from Theme at paint time, so a dark-mode switch needs only a repaint.
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { update(); });
}

Popover::~Popover() = default;

void Popover::setContent(QWidget* content) {
    if (content_) {
        layout()->removeWidget(content_);
        // The old content leaves the layout at once and is deleted on a later event-loop turn.
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        content_->setParent(this);
        layout()->addWidget(content_);
        // A size set before the content arrived is applied now, so setContentSize and setContent
        // work in either order.
        if (contentSize_.isValid()) content_->setFixedSize(contentSize_);
    }
}

void Popover::setContentSize(QSize size) {
    contentSize_ = size;
    if (content_ && size.isValid()) content_->setFixedSize(size);
}

void Popover::sync() {
    const bool want = isPresented_.get();
    if (want && !isVisible()) {
        // Positioned before show() so that the window appears at its place.
        place();
        show();
        raise();
        focusFirstControl();
    } else if (!want && isVisible()) {
        hide();
    }
}

void Popover::focusFirstControl() {
    if (!content_) return;
    // The first control of the content in the focus chain that the Tab key can reach.
    for (QWidget* w = content_->nextInFocusChain(); w && w != content_; w = w->nextInFocusChain()) {
        if (content_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) &&
            w->isEnabled()) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
}

void Popover::place() {
    adjustSize();
    if (!anchor_) return;
    const QRect button(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    // Centred on the anchor. QRect's bottom() is the last row inside the anchor, hence the +1: an
    // anchor at y 200 with height 20 has bottom 219, so the popover starts at y 220.
    const int x = button.center().x() - width() / 2;
    const int y = edge_ == Edge::below ? button.bottom() + 1 : button.top() - height();
    QRect frame(QPoint(x, y), size());
    if (const QScreen* screen = anchor_->screen()) {
        const QRect room = screen->availableGeometry();
        // Only the horizontal position is held on the screen. The left edge is checked last, so a
        // popover wider than the screen lines up with the screen's left edge.
        if (frame.right() > room.right()) frame.moveRight(room.right());
        if (frame.left() < room.left()) frame.moveLeft(room.left());
    }
    move(frame.topLeft());
}

void Popover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Checked first so the binding is written only while it still says the popover is presented.
    if (isPresented_.get()) isPresented_.set(false);
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate =
        QRectF(rect()).adjusted(kMargin / 2.0, (edge_ == Edge::below ? kArrow : 0) + kMargin / 2.0,
                                -kMargin / 2.0, -(edge_ == Edge::above ? kArrow : 0) - kMargin / 2.0);
    QPainterPath path;
    path.addRoundedRect(plate, 10, 10);
    // The arrow points at the anchor's centre.
    qreal cx = width() / 2.0;
    // The anchor's centre is mapped into this widget, so the arrow still points at the anchor
    // after place() has pushed the popover sideways.
    if (anchor_) cx = mapFromGlobal(anchor_->mapToGlobal(anchor_->rect().center())).x();
    QPainterPath arrow;
    if (edge_ == Edge::below) {
        // The arrow's base lies one pixel inside the plate, so united() joins the two shapes into
        // a single outline.
        arrow.moveTo(cx - kArrow, plate.top() + 1);
        arrow.lineTo(cx, plate.top() - kArrow + 1);
        arrow.lineTo(cx + kArrow, plate.top() + 1);
    } else {
        arrow.moveTo(cx - kArrow, plate.bottom() - 1);
        arrow.lineTo(cx, plate.bottom() + kArrow - 1);
        arrow.lineTo(cx + kArrow, plate.bottom() - 1);
    }
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QPen(Theme::color(ThemeRole::separator), 1));
    p.setBrush(Theme::color(ThemeRole::windowBackground));
    p.drawPath(path);
}

void PointingHandCursor::push() {
    // The flag keeps the application's override-cursor stack balanced: a second push does nothing,
    // and pop() restores only what this object pushed.
    if (pushed_) return;
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    pushed_ = true;
}

void PointingHandCursor::pop() {
    if (!pushed_) return;
    pushed_ = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace stagewright
