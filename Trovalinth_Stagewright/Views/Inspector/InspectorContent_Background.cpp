/*
 * Makes the Background tab's content directly as a BackgroundTabContent, without a ShownTabContent
 * wrapper.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include "Trovalinth_Stagewright/Views/Inspector/BackgroundPropertyList.h"

namespace stagewright {

QWidget* makeBackgroundPropertyList(SceneSettings& sceneSettings, QWidget* parent) {
    return new BackgroundTabContent(sceneSettings, parent);
}

} // namespace stagewright
