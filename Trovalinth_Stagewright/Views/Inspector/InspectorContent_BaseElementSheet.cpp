/*
 * Makes the base-element sheet by passing the settings and parent straight to
 * makeBaseElementPropertiesView.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include "Trovalinth_Stagewright/Views/Panels/BaseElementSheet.h"

namespace stagewright {

QDialog* makeBaseElementSheet(SceneSettings& sceneSettings, QWidget* parent) {
    return makeBaseElementPropertiesView(sceneSettings, parent);
}

} // namespace stagewright
