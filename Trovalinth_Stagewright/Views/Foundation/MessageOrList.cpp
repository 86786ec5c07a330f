/*
 * Builds an inspector panel's frame in `owner`: a centred, word-wrapped plain-text label above a
 * scroll area that holds a column layout, with the column ending in a stretch. The pointers come
 * back in a MessageOrList so the caller can fill the column and choose which of the two to show.
 */
#include "Trovalinth_Stagewright/Views/Foundation/MessageOrList.h"

#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace stagewright {

MessageOrList buildMessageOrList(QWidget* owner, const QString& name, QMargins listMargins, int spacing) {
    MessageOrList frame;
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    frame.message = new QLabel(owner);
    frame.message->setObjectName(name + QStringLiteral("Message"));
    frame.message->setAlignment(Qt::AlignCenter);
    frame.message->setWordWrap(true);
    frame.message->setTextFormat(Qt::PlainText);
    outer->addWidget(frame.message);

    frame.scroll = new ScrollArea(owner);
    frame.scroll->setObjectName(name + QStringLiteral("List"));
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Made without a parent; setWidget() below gives the scroll area ownership of it.
    frame.content = new QWidget;
    frame.content->setObjectName(name + QStringLiteral("ListContent"));
    frame.column = new QVBoxLayout(frame.content);
    frame.column->setContentsMargins(listMargins);
    frame.column->setSpacing(spacing);
    frame.column->addStretch(1);
    frame.scroll->setWidget(frame.content);
    // Stretch factor 1 gives the scroll area all spare height, while the label keeps only the
    // height it needs.
    outer->addWidget(frame.scroll, 1);
    return frame;
}

} // namespace stagewright
