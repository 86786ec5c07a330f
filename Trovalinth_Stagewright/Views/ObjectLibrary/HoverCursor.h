#pragma once
// The pointing-hand cursor of a hovered control, pushed and popped as an override cursor in balanced
// pairs. A hover change is applied on the next event-loop turn, after the control's own hover state
// has been updated; only the state at that moment counts, so an enter and a leave within one turn
// change nothing. A control that hides or goes while hovered pops what it pushed.

#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"

#include <QObject>

namespace stagewright {

class HoverCursor {
public:
    explicit HoverCursor(QObject* owner) : owner_(owner) {}
    HoverCursor(const HoverCursor&) = delete;
    HoverCursor& operator=(const HoverCursor&) = delete;

    void setHovered(bool hovered);
    bool isPushed() const { return cursor_.isPushed(); }

private:
    void apply();

    QObject* owner_;
    bool wanted_ = false;
    PointingHandCursor cursor_;
};

} // namespace stagewright
