#include "Trovalinth_Stagewright/Views/Foundation/FocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QTimer>

namespace stagewright {

namespace {

bool isDialog(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return qobject_cast<const QDialog*>(w) || type == Qt::Dialog || type == Qt::Sheet;
}

// Notes the keyboard's place when a dialog shows, and hands it back on the next event-loop turn after
// the dialog hid (by then the window system has told whether some other window took the keyboard).
class DialogFocusReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !isDialog(w)) return false;
        if (type == QEvent::Show) {
            if (places_.contains(w)) return false;
            places_.insert(w, KeyboardPlace(w->parentWidget()));
            connect(w, &QObject::destroyed, this, [this, w] { places_.remove(w); });
            return false;
        }
        const auto it = places_.find(w);
        if (it == places_.end()) return false;
        const KeyboardPlace place = it.value();
        places_.erase(it);
        QPointer<QWidget> closing(w);
        QTimer::singleShot(0, this, [place, closing] { place.restore(closing); });
        return false;
    }

private:
    QHash<const QWidget*, KeyboardPlace> places_;
};

} // namespace

KeyboardPlace::KeyboardPlace(QWidget* owner) {
    QWidget* active = QApplication::activeWindow();
    if (!active && owner) active = owner->window();
    window_ = active;
    if (active) focus_ = active->focusWidget();
}

void KeyboardPlace::restore(const QWidget* closing) const {
    if (!window_ || !window_->isVisible()) return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != closing && active != window_ && active->isVisible()) return;
    if (active != window_) window_->activateWindow();
    // The window keeps its focus widget while inactive; give it back if it was lost meanwhile.
    if (focus_ && !window_->focusWidget() && focus_->window() == window_ && focus_->isVisible() &&
        focus_->isEnabled())
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

void installDialogFocusReturn() {
    static QPointer<DialogFocusReturn> installed;
    if (installed || !qApp) return;
    installed = new DialogFocusReturn(qApp);
    qApp->installEventFilter(installed);
}

} // namespace stagewright
