/*
 * Makes the Sounds tab's content: a ShownTabContent named soundsTabContent, whose factory builds a
 * GameSoundObjectEditorView for the given tab and owner.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"
#include "Trovalinth_Stagewright/Views/Panels/SoundEditors.h"

namespace stagewright {

QWidget* makeObjectSoundView(SceneSettings& sceneSettings, QWidget* parent) {
    return new ShownTabContent(
        sceneSettings,
        [](SceneSettings& settings, const projectTabPtr& tab, QWidget* owner) -> QWidget* {
            // Edits object sounds, with the flag set to false.
            return new GameSoundObjectEditorView(settings, tab, soundPropertyType::object, false, owner);
        },
        "soundsTabContent", parent);
}

} // namespace stagewright
