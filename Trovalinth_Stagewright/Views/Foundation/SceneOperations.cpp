/*
 * Builds the default table of scene operations, each forwarding straight to the matching
 * sceneEditor method, and keeps one process-wide table that every caller reads through
 * SceneOperations::current(). routeEdit picks one of the four live-edit operations by model kind
 * and calls it on the given scene. setBackgroundLayersHidden sets the hidden flag on whichever of
 * the two background layers exist. Replacing fields of the table changes where later routed edits
 * go.
 */
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"

#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Foundation/EditRoute.h"

namespace stagewright {

SceneOperations SceneOperations::standard() {
    SceneOperations ops;
    ops.selectElement = [](sceneEditor& scene, const std::string& uuid) { scene.selectElement(uuid); };
    ops.setScenePosition = [](sceneEditor& scene, publishedElementList property, const EditValue& value) {
        scene.setScenePosition(property, value);
    };
    ops.addBackground = [](sceneEditor& scene, const std::string& imageName) {
        scene.addBackground(imageName);
    };
    ops.addElement = [](sceneEditor& scene, const std::string& name, sceneObjectType type) {
        scene.addElement(name, type);
    };
    ops.updateSelectedElement = [](sceneEditor& scene, publishedElementList property, const EditValue& value,
                                   const EditValue& oldValue) {
        scene.updateSelectedElement(property, value, oldValue);
    };
    // The device operation has an optional old value, which the editor's call does not take, so it
    // is dropped here.
    ops.updateDeviceProperty = [](sceneEditor& scene, publishedElementList property, const EditValue& value,
                                  const std::optional<EditValue>&) {
        scene.updateDeviceProperty(property, value);
    };
    ops.updateAnimationProperty = [](sceneEditor& scene, publishedElementList property,
                                     const EditValue& value) {
        scene.updateAnimationProperty(property, value);
    };
    ops.updateCycleEndProperty = [](sceneEditor& scene, publishedElementList property,
                                    const EditValue& value) {
        scene.updateCycleEndProperty(property, value);
    };
    return ops;
}

// A function-local static, built from standard() on the first call. The reference is returned so
// that a caller can replace the whole table or single fields, and every later routeEdit sees the
// change.
SceneOperations& SceneOperations::current() {
    static SceneOperations table = standard();
    return table;
}

// Each operation is checked before the call because a replaced table may leave a field empty, and
// calling an empty std::function throws. A kind without a case here does nothing.
void routeEdit(sceneEditor& scene, modelType kind, publishedElementList property, const EditValue& value) {
    const SceneOperations& ops = SceneOperations::current();
    switch (kind) {
    case modelType::Animation:
        if (ops.updateAnimationProperty) ops.updateAnimationProperty(scene, property, value);
        break;
    case modelType::AnimationCycleEnd:
        if (ops.updateCycleEndProperty) ops.updateCycleEndProperty(scene, property, value);
        break;
    case modelType::Devices:
        // Device edits are routed with no old value.
        if (ops.updateDeviceProperty) ops.updateDeviceProperty(scene, property, value, std::nullopt);
        break;
    case modelType::Primary:
        // Primary edits are routed with the string "none" as the old value.
        if (ops.updateSelectedElement) ops.updateSelectedElement(scene, property, value, std::string("none"));
        break;
    }
}

// Each layer pointer is checked on its own, so a scene with only one of the two layers still gets
// that one set.
void setBackgroundLayersHidden(sceneEditor& scene, bool hidden) {
    if (scene.backgroundNodes) scene.backgroundNodes->isHidden = hidden;
    if (scene.pinnedBackgroundNodes) scene.pinnedBackgroundNodes->isHidden = hidden;
}

} // namespace stagewright
