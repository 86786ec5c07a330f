/*
 * Saves each hover change and applies the latest wanted state from a zero-delay timer that does
 * not fire once the owner is gone.
 */
#include "Trovalinth_Stagewright/Views/ObjectLibrary/HoverCursor.h"

#include <QTimer>

namespace stagewright {

void HoverCursor::setHovered(bool hovered) {
    wanted_ = hovered;
    QTimer::singleShot(0, owner_, [this] { apply(); });
}

void HoverCursor::apply() {
    if (wanted_)
        cursor_.push();
    else
        cursor_.pop();
}

} // namespace stagewright
