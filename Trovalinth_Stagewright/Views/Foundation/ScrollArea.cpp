#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"

#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace stagewright {

namespace {

// Room inside a reading area's edge for its focus ring, which the viewport leaves uncovered.
constexpr int kRingRoom = 4;

// The focus ring of a reading area or a canvas, drawn over its edge, the scroll bars included; clicks go
// through.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* area) : QWidget(area) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Theme::paintFocusRing(p, QRectF(rect()), 6);
    }
};

class FocusKeptInView : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        // A click lands on what the user sees: scrolling then would move the control from under the
        // pointer between the press and the release.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) return false;
        bringIntoView(static_cast<QWidget*>(watched));
        return false;
    }
};

// A control whose value a wheel turn steps: a menu, a spin box (number, date or time), a slider or a
// dial. A scroll bar is the scroll area's own.
bool stepsByWheel(const QObject* object) {
    if (qobject_cast<const QScrollBar*>(object)) return false;
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QAbstractSlider*>(object);
}

// Qt gives a control with the wheel focus policy the focus as the wheel turns over it, before any
// filter sees the turn: the turn would then count as the user's pick.
void takeWheelFocus(QWidget* widget) {
    if (widget->focusPolicy() == Qt::WheelFocus && stepsByWheel(widget))
        widget->setFocusPolicy(Qt::StrongFocus);
}

// Whether the keyboard focus is on the control or inside it (a spin box's or an editable menu's field).
bool holdsFocus(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return control->hasFocus() || (focus && control->isAncestorOf(focus));
}

class WheelPassesUnfocusedControls : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            takeWheelFocus(static_cast<QWidget*>(watched));
            return false;
        }
        if (event->type() != QEvent::Wheel || !stepsByWheel(watched)) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (holdsFocus(control)) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        wheel->setAccepted(passToScrollAreas(control, *wheel));
        // Refused by every area (none can scroll that way, or none is around): a turn the user made
        // goes on to the control's parents as from any control that takes no wheel.
        return true;
    }

private:
    // Offers the turn to each scroll area around the control, the innermost first, until one takes it
    // (a scroll area takes a turn it scrolled by).
    static bool passToScrollAreas(QWidget* control, const QWheelEvent& wheel) {
        for (QWidget* p = control->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(p);
            if (!area || !area->viewport()->isAncestorOf(control)) continue;
            QWidget* viewport = area->viewport();
            QWheelEvent passed(viewport->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(),
                               wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(), wheel.modifiers(),
                               wheel.phase(), wheel.inverted(), wheel.source(), wheel.pointingDevice());
            passed.setTimestamp(wheel.timestamp());
            QCoreApplication::sendEvent(viewport, &passed);
            if (passed.isAccepted()) return true;
        }
        return false;
    }
};

} // namespace

ScrollArea::ScrollArea(Kind kind, QWidget* parent) : QScrollArea(parent), kind_(kind) {
    installFocusKeptInView();
    installWheelPassesUnfocusedControls();
    setFrameShape(QFrame::NoFrame);
    if (kind_ == Kind::controls) {
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    if (kind_ == Kind::canvas) {
        setFocusPolicy(Qt::ClickFocus);
        // Drawn over the picture's edge: the picture keeps all its room.
        ring_ = new FocusRing(this);
        return;
    }
    setFocusPolicy(Qt::StrongFocus);
    // The margins show the area's own background, and the focus ring while it has the focus.
    setViewportMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
    setAutoFillBackground(true);
    ring_ = new FocusRing(this);
}

bool ScrollArea::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    if (!ring_) return handled;
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        ring_->setVisible(hasFocus());
        break;
    case QEvent::Resize:
        ring_->setGeometry(rect());
        break;
    case QEvent::LayoutRequest:
        break;
    default:
        return handled;
    }
    // Laying out raises the scroll bars: the ring goes back over them.
    ring_->raise();
    return handled;
}

void bringIntoView(QWidget* widget) {
    if (!widget || !widget->isVisible() || widget->isWindow()) return;
    // What is to be shown: a rectangle of `ref`, first the whole widget, then the part of it that its
    // inner scroll area shows.
    QWidget* ref = widget;
    QRect shown = widget->rect();
    for (QWidget* p = widget->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        QWidget* content = area ? area->widget() : nullptr;
        if (!content || !content->isAncestorOf(ref) || !area->isVisible()) continue;
        const QRect inContent(ref->mapTo(content, shown.topLeft()), shown.size());
        const QPoint centre = inContent.center();
        area->ensureVisible(centre.x(), centre.y(), inContent.width() / 2 + ScrollArea::viewMargin,
                            inContent.height() / 2 + ScrollArea::viewMargin);
        QWidget* viewport = area->viewport();
        shown = QRect(content->mapTo(viewport, inContent.topLeft()), inContent.size())
                    .intersected(viewport->rect());
        ref = viewport;
        if (shown.isEmpty()) return;
    }
}

void installFocusKeptInView() {
    static QPointer<FocusKeptInView> installed;
    if (installed || !qApp) return;
    installed = new FocusKeptInView(qApp);
    qApp->installEventFilter(installed);
}

void installWheelPassesUnfocusedControls() {
    static QPointer<WheelPassesUnfocusedControls> installed;
    if (installed || !qApp) return;
    installed = new WheelPassesUnfocusedControls(qApp);
    qApp->installEventFilter(installed);
    // Controls polished before now had no filter to see them.
    for (QWidget* widget : QApplication::allWidgets())
        takeWheelFocus(widget);
}

} // namespace stagewright
