// The editor scene's element menu as a pop-up menu.

#include "Trovalinth_Stagewright/Views/MainWindow/ElementMenuPopup.h"

#include "platform/scene/view/skview.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QMenu>

namespace stagewright {

// Builds a menu that deletes itself when closed. It has an optional bold, disabled header line
// followed by a separator, then one action per item in menu order. Each action calls choose with
// its own item.
QMenu* ElementMenuPopup::build(const ElementMenu& menu, QWidget* parent,
                               std::function<void(const NodeMenuItem&)> choose) {
    auto* popup = new QMenu(parent);
    popup->setTitle(QString::fromStdString(menu.title));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    if (!menu.header.empty()) {
        QAction* header = popup->addAction(QString::fromStdString(menu.header));
        header->setEnabled(false);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        popup->addSeparator();
    }
    // The lambda captures item and choose by value, so every action keeps its own copies after
    // build returns. Using popup as the connection's context ties each connection to the menu's
    // lifetime.
    for (const NodeMenuItem& item : menu.items)
        QObject::connect(popup->addAction(QString::fromStdString(item.title)), &QAction::triggered, popup,
                         [item, choose] { choose(item); });
    return popup;
}

// The mouse event is not read; QMenu::popup returns at once, and choose runs later, only if an
// entry is triggered.
void ElementMenuPopup::popUp(const ElementMenu& menu, platform::SKView* view, const platform::SKMouseEvent&,
                             std::function<void(const NodeMenuItem&)> choose) {
    // The click that opened the menu is where the pointer is.
    build(menu, view, std::move(choose))->popup(QCursor::pos());
}

void installElementMenuPopup() {
    // A function-local static lives until the program ends, so the pointer handed to the installer
    // stays valid; later calls install nothing.
    static ElementMenuPopup popup;
    if (!elementMenuPresenter()) installElementMenuPresenter(&popup);
}

} // namespace stagewright
