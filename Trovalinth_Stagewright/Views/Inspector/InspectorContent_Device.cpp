/*
 * Makes the Device tab's content: a ShownTabContent named deviceTabContent, whose factory builds a
 * deviceSpecificPropertyView for the given tab and owner.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"
#include "Trovalinth_Stagewright/Views/Panels/DevicePanel.h"

namespace stagewright {

QWidget* makeDeviceSpecificPropertyView(SceneSettings& sceneSettings, QWidget* parent) {
    return new ShownTabContent(
        sceneSettings,
        [](SceneSettings& settings, const projectTabPtr& tab, QWidget* owner) -> QWidget* {
            // The view is fixed to publishedElementList::deviceName and modelType::Primary, with
            // its flag set to true.
            return new deviceSpecificPropertyView(settings, tab, publishedElementList::deviceName,
                                                  modelType::Primary, true, owner);
        },
        "deviceTabContent", parent);
}

} // namespace stagewright
