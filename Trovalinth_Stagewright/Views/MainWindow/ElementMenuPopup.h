#pragma once
// The editor scene's element menu as a real pop-up menu at the pointer.

#include "Trovalinth_Stagewright/Scene/elementMenu.h"

class QMenu;
class QWidget;

namespace stagewright {

class ElementMenuPopup : public ElementMenuPresenter {
public:
    // Opens the menu at the pointer without waiting for it; a chosen entry calls `choose`.
    void popUp(const ElementMenu& menu, platform::SKView* view, const platform::SKMouseEvent& event,
               std::function<void(const NodeMenuItem&)> choose) override;

    // The menu as it is shown (parent: the view), for tests that look at it.
    static QMenu* build(const ElementMenu& menu, QWidget* parent,
                        std::function<void(const NodeMenuItem&)> choose);
};

// Makes the pop-up the scene's element menu, unless a presenter is installed already.
void installElementMenuPopup();

} // namespace stagewright
