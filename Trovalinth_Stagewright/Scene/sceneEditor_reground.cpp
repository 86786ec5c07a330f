// Ending a selection, and rebuilding the ground after an edit.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdateGuard.h"

#include <algorithm>

namespace stagewright {

using namespace platform;

void sceneEditor::restoreFullOpacity() {
    if (!owningTab_) return;
    const UpdateGuard guard;
    owningTab_->setElementPhase(selectionPhase::NotSelected);
    owningTab_->setSelectedObject(selectedObjectModel{});
    for (const auto& layer : {backgroundNodes, pinnedBackgroundNodes})
        if (layer)
            for (const auto& child : layer->children())
                child->alpha = 1.0;
}

namespace {

// The ground sections the ground layer shows, in their stored order: each node's section record
// (every field, those the scene does not show included) with the node's device list. A section
// hidden in the level has no node; it keeps its place in the level's list.
std::vector<trovalinth::GroundSection> groundOfLayer(const SKNode* layer, const trovalinth::Level& level) {
    std::vector<trovalinth::GroundSection> ground;
    std::vector<std::shared_ptr<elementNode>> nodes;
    if (layer)
        for (const auto& child : layer->children())
            if (auto node = std::dynamic_pointer_cast<elementNode>(child)) nodes.push_back(node);
    sortGroundNodesBySequence(nodes);
    for (const auto& node : nodes) {
        trovalinth::GroundSection section = node->groundSection.value_or(trovalinth::GroundSection{});
        section.devices = node->devices.value_or(std::vector<trovalinth::DeviceProperties>{});
        ground.push_back(std::move(section));
    }
    if (level.ground)
        for (size_t i = 0; i < level.ground->size(); ++i)
            if ((*level.ground)[i].isVisible == false)
                ground.insert(ground.begin() + static_cast<std::ptrdiff_t>(std::min(i, ground.size())),
                              (*level.ground)[i]);
    return ground;
}

// Writes the scene back into the tab's level being edited: the whole scene where the scene offers
// its write-back, otherwise at least the ground, which is about to be rebuilt from the level.
template <class Scene> void writeBack(Scene& scene, projectTab& tab) {
    if constexpr (requires { scene.saveToLevel(std::optional<UUID>(tab.levelSelected())); }) {
        scene.saveToLevel(std::optional<UUID>(tab.levelSelected()));
    } else {
        const trovalinth::Level* level = tab.selectedLevel();
        if (!level) return;
        std::vector<trovalinth::GroundSection> ground = groundOfLayer(scene.groundNodes.get(), *level);
        std::vector<trovalinth::Level> levels = tab.levelConfig();
        for (auto& candidate : levels)
            if (candidate.id && *candidate.id == tab.levelSelected()) {
                candidate.ground = std::move(ground);
                break;
            }
        tab.setLevelConfig(std::move(levels));
    }
}

} // namespace

void sceneEditor::reloadGround(bool reselect) {
    projectTab* tab = owningTab_;
    const UpdateGuard guard;

    // The place of the selected ground node: the rebuilt nodes carry new names.
    std::optional<size_t> selectedIndex;
    if (reselect && groundNodes) {
        const std::optional<std::string> selected =
            tab ? std::optional<std::string>(tab->selectedObject().name) : std::nullopt;
        const auto& children = groundNodes->children();
        for (size_t i = 0; i < children.size(); ++i) {
            // A node without a name matches only an absent selection, and no present name.
            const std::string& name = children[i]->name;
            if (selected ? !name.empty() && name == *selected : name.empty()) {
                selectedIndex = i;
                break;
            }
        }
    }

    if (tab) writeBack(*this, *tab);
    restoreFullOpacity();

    const trovalinth::Level* level = tab ? tab->selectedLevel() : nullptr;
    if (!level) return;
    if (groundNodes) groundNodes->removeAllChildren();
    if (level->ground) {
        const std::vector<trovalinth::GroundSection> sections = *level->ground;
        // The pictures are read inside one access to the workspace folder, as a level load reads them.
        const sceneImageCache images;
        bool built = false;
        withWorkspaceAccess(std::nullopt, [&] {
            built = true;
            loadGround(sections);
        });
        if (!built) loadGround(sections);
    }

    if (!selectedIndex || !groundNodes) return;
    const auto& children = groundNodes->children();
    if (*selectedIndex >= children.size()) return;
    if (auto node = std::dynamic_pointer_cast<elementNode>(children[*selectedIndex])) node->selectElement();
}

} // namespace stagewright
