#pragma once
// What the model asks of a tab's scene: making one, tying it to its tab, emptying it, writing it back
// into the tab's levels, building a level in it, its settings, its ground nodes, and the edits of the
// physics sheet. The model reaches the editor scene only through these calls; the scene implements them
// (Scene/SceneLink.cpp), so the model never includes the scene.

#include "Trovalinth/Structs/background.h"
#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/EditorRecords.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"
#include "platform/scene/scene.h"

#include <memory>
#include <optional>
#include <vector>

namespace stagewright {

class sceneEditor;
class projectTab;

using platform::CGPoint;

namespace scenelink {

// The settings a scene is shown with.
struct SceneSetup {
    CGSize size;
    platform::SKSceneScaleMode scaleMode = platform::SKSceneScaleMode::aspectFit;
    sceneOrientationType orientation = sceneOrientationType::landscape;
    CGPoint anchorPoint{0.5, 0.5};
};

// sceneEditor.init().
std::shared_ptr<sceneEditor> makeScene();
// The scene's non-owning pointer to the tab that holds it (nullptr: none).
void setOwningTab(sceneEditor& scene, projectTab* tab);
projectTab* owningTab(const sceneEditor& scene);
void setNameAndBackground(sceneEditor& scene, const std::string& name, platform::SKColor background);
const std::string& name(const sceneEditor& scene);
// clearScene(false): the layers go with their children (the scene is about to be dropped).
void clearScene(sceneEditor& scene);
// clearScene(true): the layers kept and emptied, nothing written back.
void emptyLayers(sceneEditor& scene);
// saveToLevel: the scene written back into the owning tab's level of that id (only when the scene
// holds that level).
void saveToLevel(sceneEditor& scene, const UUID& levelId);
// levelSaved: the scene's level was written to its file.
void levelSaved(sceneEditor& scene);
// loadLevel: the owning tab's level of that id built in the scene, which takes its settings from it.
void loadLevel(sceneEditor& scene, const std::optional<UUID>& levelId);
void positionNavigationNodes(sceneEditor& scene);
// The scene's own settings fields (sceneSize, sceneScaleMode, sceneOrientation, sceneAnchorPoint).
SceneSetup setup(const sceneEditor& scene);
// Sets the settings fields, then the scene's size, anchor point and scale mode from them.
void apply(sceneEditor& scene, const SceneSetup& setup);
// The scene's size as a scene (SKScene size).
CGSize size(const sceneEditor& scene);

// The sort-order row of a ground node: its section's id (a fresh one without), image, stack flag, repeat
// count, type (Ground when absent or unknown), distance, the node's name, and the image shown for the
// type (the first name of the image list for Ground and None).
groundOrderItem groundRow(const std::optional<GroundSection>& section, const std::string& nodeName);
// The rows of the ground sort-order sheet, one per element node of the ground layer, in child order.
std::vector<groundOrderItem> groundRows(const sceneEditor& scene);
// Gives the ground layer's element node named by each row (its first such child) the row's position.
void numberGroundNodes(sceneEditor& scene, const std::vector<groundOrderItem>& rows);

// sceneEditor.updateSelectedElement and sceneEditor.updateCycleEndProperty: one edit of the owning
// tab's selected element, or of its cycle-end model.
void updateSelectedElement(sceneEditor& scene, publishedElementList property, const EditValue& value,
                           const EditValue& oldValue);
void updateCycleEndProperty(sceneEditor& scene, publishedElementList property, const EditValue& value);

} // namespace scenelink
} // namespace stagewright
