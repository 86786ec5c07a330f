#pragma once
// The scene operations the main window's panels and the form controls send edits through: selecting an
// element by its node-list tag, scrolling, adding library entries, and the four live edit operations.
// Each goes to the tab's own scene. The table is replaceable as a whole (tests record the calls).

#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"

#include <functional>
#include <optional>
#include <string>

namespace stagewright {

class sceneEditor;

struct SceneOperations {
    // selectElement(uuid:): the node-list tag "<kind code>:<id>".
    std::function<void(sceneEditor&, const std::string& uuid)> selectElement;
    // setScenePosition(property:value:).
    std::function<void(sceneEditor&, publishedElementList, const EditValue&)> setScenePosition;
    // addBackground(imageName:) with the library entry's element name.
    std::function<void(sceneEditor&, const std::string& imageName)> addBackground;
    // addElement(name:type:).
    std::function<void(sceneEditor&, const std::string& name, sceneObjectType type)> addElement;
    // The live edits, one per model kind.
    std::function<void(sceneEditor&, publishedElementList, const EditValue& value, const EditValue& oldValue)>
        updateSelectedElement;
    std::function<void(sceneEditor&, publishedElementList, const EditValue& value,
                       const std::optional<EditValue>& oldValue)>
        updateDeviceProperty;
    std::function<void(sceneEditor&, publishedElementList, const EditValue&)> updateAnimationProperty;
    std::function<void(sceneEditor&, publishedElementList, const EditValue&)> updateCycleEndProperty;

    // The operations of the editor scene.
    static SceneOperations standard();
    // The table in use (standard() until replaced).
    static SceneOperations& current();
};

// Hides (or shows) the scene's background layer, then its pinned background layer.
void setBackgroundLayersHidden(sceneEditor& scene, bool hidden);

} // namespace stagewright
