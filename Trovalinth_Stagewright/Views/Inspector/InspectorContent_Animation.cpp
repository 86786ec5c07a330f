/*
 * Makes the Animation tab's content: a ShownTabContent named animationTabContent, whose factory
 * builds an animationPropertyView from the settings, tab and owner widget it is given.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"
#include "Trovalinth_Stagewright/Views/Panels/animationPropertyView.h"

namespace stagewright {

QWidget* makeAnimationPropertyView(SceneSettings& sceneSettings, QWidget* parent) {
    return new ShownTabContent(
        sceneSettings,
        [](SceneSettings& settings, const projectTabPtr& tab, QWidget* owner) -> QWidget* {
            return new animationPropertyView(settings, tab, owner);
        },
        "animationTabContent", parent);
}

} // namespace stagewright
