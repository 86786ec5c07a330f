#pragma once
// The frame of an inspector panel: a centred message in place of the content, or the content as a
// vertically scrolling list (never a horizontal scroll bar). The owner shows one of the two.

#include <QMargins>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace stagewright {

struct MessageOrList {
    QLabel* message = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    // The list's column, which ends in a stretch: rows go in before it.
    QVBoxLayout* column = nullptr;
};

// Lays the frame out in `owner`, top to bottom. The widgets are named `name` followed by "Message",
// "List" and "ListContent".
MessageOrList buildMessageOrList(QWidget* owner, const QString& name, QMargins listMargins, int spacing);

} // namespace stagewright
