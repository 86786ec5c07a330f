/*
 * Thin adapters that let tab-level code drive a sceneEditor without reaching into its fields, plus
 * the two steps of the ground sort-order sheet. groundRows turns the scene's ground layer into one
 * groundOrderItem per element node, in child order. After the author reorders the rows,
 * numberGroundNodes writes each row's index into the matching node's sequenceId, and reloading the
 * level orders sections by those numbers. apply writes a SceneSetup into the scene's own setting
 * fields and then copies them into the engine's size, anchor and scale mode, so the two never
 * disagree.
 */
#include "Trovalinth_Stagewright/Model/SceneLink.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Structs/records.h"

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

namespace stagewright::scenelink {

namespace {

// The image that stands for a ground section's type in the sort-order sheet.
std::string groundFilename(groundBaseType type, const std::string& image) {
    // Typed ground sections have a fixed picture; only Ground and None fall through to the
    // section's own image list.
    switch (type) {
    case groundBaseType::BrightWater:
        return "brightWater_ground";
    case groundBaseType::Lava:
        return "lava_top";
    case groundBaseType::MuddyWater:
        return "muddyWater_ground";
    case groundBaseType::Spike:
        return "spikes_1";
    case groundBaseType::ToxicGreen:
        return "toxicGreen_ground";
    case groundBaseType::Water:
        return "trough_top_one";
    case groundBaseType::Ground:
    case groundBaseType::None:
        break;
    }
    // The first non-empty name of the comma list.
    size_t start = 0;
    // Walks the comma list skipping empty names: for ",rock,grass" the first comma gives an empty
    // span, then "rock" is returned; an empty image or one of commas only returns "".
    while (start <= image.size()) {
        const size_t comma = image.find(',', start);
        const size_t end = comma == std::string::npos ? image.size() : comma;
        if (end > start) return image.substr(start, end - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return {};
}

} // namespace

groundOrderItem groundRow(const std::optional<GroundSection>& section, const std::string& name) {
    groundOrderItem row;
    // A missing section or a section without id gives a default UUID, so such rows share one id.
    row.id = section && section->id ? *section->id : UUID();
    row.image = section ? section->image.value_or("") : "";
    row.name = name;
    row.stacked = section ? section->stack.value_or(false) : false;
    row.repeatCount = section ? section->repeatCount.value_or(0) : 0;
    row.groundType = groundBaseType::Ground;
    // A groundType text that does not parse falls back to Ground, like an absent one.
    if (section && section->groundType)
        row.groundType = from<groundBaseType>(*section->groundType).value_or(groundBaseType::Ground);
    row.filename = groundFilename(row.groundType, row.image);
    // Absent distance is 0 x 0, not an absent value.
    row.distance = section && section->distance ? toCGSize(*section->distance) : CGSize{0, 0};
    return row;
}

std::shared_ptr<sceneEditor> makeScene() {
    return sceneEditor::make();
}
void setOwningTab(sceneEditor& scene, projectTab* tab) {
    scene.setOwningTab(tab);
}
projectTab* owningTab(const sceneEditor& scene) {
    return scene.owningTab();
}
void setNameAndBackground(sceneEditor& scene, const std::string& name, platform::SKColor background) {
    scene.name = name;
    scene.backgroundColor = background;
}
const std::string& name(const sceneEditor& scene) {
    return scene.name;
}
// clearScene and emptyLayers differ only in the flag passed to sceneEditor::clearScene.
void clearScene(sceneEditor& scene) {
    scene.clearScene(false);
}
void emptyLayers(sceneEditor& scene) {
    scene.clearScene(true);
}
void saveToLevel(sceneEditor& scene, const UUID& levelId) {
    scene.saveToLevel(levelId);
}
void levelSaved(sceneEditor& scene) {
    scene.levelSaved();
}
void loadLevel(sceneEditor& scene, const std::optional<UUID>& levelId) {
    scene.loadLevel(levelId);
}
void positionNavigationNodes(sceneEditor& scene) {
    scene.positionNavigationNodes();
}
SceneSetup setup(const sceneEditor& scene) {
    return {scene.sceneSize, scene.sceneScaleMode, scene.sceneOrientation, scene.sceneAnchorPoint};
}
// The setting fields are written first and the engine's fields are then read back from them, so
// size, anchor and scale mode always match the stored setup.
void apply(sceneEditor& scene, const SceneSetup& setup) {
    scene.sceneScaleMode = setup.scaleMode;
    scene.sceneSize = setup.size;
    scene.sceneOrientation = setup.orientation;
    scene.sceneAnchorPoint = setup.anchorPoint;
    scene.size = scene.sceneSize;
    scene.anchorPoint = scene.sceneAnchorPoint;
    scene.scaleMode = scene.sceneScaleMode;
}
CGSize size(const sceneEditor& scene) {
    return scene.size;
}

std::vector<groundOrderItem> groundRows(const sceneEditor& scene) {
    std::vector<groundOrderItem> rows;
    // A scene without a ground layer yields no rows.
    if (!scene.groundNodes) return rows;
    // Children that are not element nodes are skipped, so the rows can be fewer than the layer's
    // children.
    for (const auto& child : scene.groundNodes->children())
        if (auto node = std::dynamic_pointer_cast<elementNode>(child))
            rows.push_back(groundRow(node->groundSection, node->name));
    return rows;
}

// Each row's index is its number whether or not a node matches: rows [A, X, B] with no node named
// X give A 0 and B 2.
void numberGroundNodes(sceneEditor& scene, const std::vector<groundOrderItem>& rows) {
    int64_t position = 0;
    for (const groundOrderItem& row : rows) {
        if (scene.groundNodes) {
            for (const auto& child : scene.groundNodes->children()) {
                // Only the first child with the row's name is considered; an empty name never
                // matches, and a match that is not an element node ends the search unnumbered.
                if (child->name.empty() || child->name != row.name) continue;
                if (auto node = std::dynamic_pointer_cast<elementNode>(child)) node->sequenceId = position;
                break;
            }
        }
        ++position; // a row that names no node still uses its number
    }
}

void updateSelectedElement(sceneEditor& scene, publishedElementList property, const EditValue& value,
                           const EditValue& oldValue) {
    scene.updateSelectedElement(property, value, oldValue);
}

void updateCycleEndProperty(sceneEditor& scene, publishedElementList property, const EditValue& value) {
    scene.updateCycleEndProperty(property, value);
}

} // namespace stagewright::scenelink
