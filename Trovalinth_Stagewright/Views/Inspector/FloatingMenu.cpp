/*
 * Brings the floating navigation panel back after a sheet closes, unless the user hid it with its
 * own button.
 */
#include "Trovalinth_Stagewright/Views/Inspector/FloatingMenu.h"

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"

namespace stagewright {

void restoreFloatingMenu(SceneSettings& sceneSettings) {
    if (sceneSettings.menuHiddenByButton()) return;
    sceneSettings.setPopoutMenuDisplayed(!sceneSettings.popoutMenuDisplayed());
    // When no controller of this type exists, only the flag changes and no window is shown or
    // raised.
    auto* controller = qobject_cast<FloatingWindowController*>(sceneSettings.floatingWindowController());
    if (!controller) return;
    controller->setIsVisible(true);
    controller->orderFront();
}

} // namespace stagewright
