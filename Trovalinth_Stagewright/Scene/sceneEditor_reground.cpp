// Ending a selection, and rebuilding the ground after an edit.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"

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

    // The whole scene goes back into the level first: the ground is rebuilt from the level's list.
    if (tab) saveToLevel(tab->levelSelected());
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
