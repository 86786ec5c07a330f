/*
 * Makes the Primary tab's content: a ShownTabContent named primaryTabContent, whose factory builds
 * a primaryPropertyListView for the given tab and owner.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include "Trovalinth_Stagewright/Views/Inspector/PrimaryPropertyList.h"
#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"

namespace stagewright {

QWidget* makePrimaryPropertyList(SceneSettings& sceneSettings, QWidget* parent) {
    return new ShownTabContent(
        sceneSettings,
        [](SceneSettings& settings, const projectTabPtr& tab, QWidget* owner) -> QWidget* {
            // The third argument is passed empty.
            return new primaryPropertyListView(settings, tab, {}, owner);
        },
        "primaryTabContent", parent);
}

} // namespace stagewright
