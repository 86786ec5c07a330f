#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

namespace stagewright {

SceneOperations SceneOperations::standard() {
    SceneOperations ops;
    // Scrolling: the point goes into the scene's tab, and every layer moves to the negated point.
    ops.setScenePosition = [](sceneEditor& scene, publishedElementList property, const EditValue& value) {
        if (property != publishedElementList::scenePosition) return;
        const auto point = editValueAs<CGPoint>(value);
        if (!point) return;
        if (projectTab* tab = scene.owningTab()) tab->setScenePosition(*point);
        for (const auto& layer : scene.layers())
            if (layer) layer->position = CGPoint{-point->x, -point->y};
    };
    return ops;
}

SceneOperations& SceneOperations::current() {
    static SceneOperations table = standard();
    return table;
}

void setBackgroundLayersHidden(sceneEditor& scene, bool hidden) {
    if (scene.backgroundNodes) scene.backgroundNodes->isHidden = hidden;
    if (scene.pinnedBackgroundNodes) scene.pinnedBackgroundNodes->isHidden = hidden;
}

} // namespace stagewright
