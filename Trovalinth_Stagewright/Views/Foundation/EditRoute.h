#pragma once
// One inspector edit on its way to the scene: the live edit operation that receives it follows from the
// edit model it was made in (modelType).

#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"

namespace stagewright {

class sceneEditor;

// Sends the edit through the scene operations in use (SceneOperations::current()): Animation ->
// updateAnimationProperty, AnimationCycleEnd -> updateCycleEndProperty, Devices -> updateDeviceProperty
// with no previous value, Primary -> updateSelectedElement with the previous value "none".
void routeEdit(sceneEditor& scene, modelType kind, publishedElementList property, const EditValue& value);

} // namespace stagewright
