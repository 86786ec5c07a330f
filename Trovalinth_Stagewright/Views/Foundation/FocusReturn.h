#pragma once
// When a dialog, sheet or alert closes, the keyboard goes back to the window that had it when the
// dialog opened, with the control that had the focus there. Without a window manager the window system
// hands the keyboard to no window at all when the dialog goes, and the main window's keys would do
// nothing until it was clicked.

#include <QPointer>
#include <QWidget>

namespace stagewright {

// Where the keyboard is now: the active window (with none active, `owner`'s window) and its focus
// widget.
class KeyboardPlace {
public:
    explicit KeyboardPlace(QWidget* owner = nullptr);

    QWidget* window() const { return window_; }
    QWidget* focus() const { return focus_; }

    // Activates the window again and gives its control the focus back, unless the window is gone or
    // hidden, or a window other than `closing` (the dialog just closed) has the keyboard now.
    void restore(const QWidget* closing = nullptr) const;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

// Makes every dialog and sheet of the application hand the keyboard back when it closes (repeated
// calls do nothing). Dialogs that the platform draws itself are not seen: their callers restore a
// KeyboardPlace taken before they opened.
void installDialogFocusReturn();

} // namespace stagewright
