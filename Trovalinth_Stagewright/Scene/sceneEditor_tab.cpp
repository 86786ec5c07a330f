// What the scene reads from and writes to the tab that owns it.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"

namespace stagewright {

// With no owning tab this returns a function-local static empty list, so the caller always gets a
// reference that stays valid after the call.
const std::vector<trovalinth::Level>& sceneEditor::tabLevels() const {
    static const std::vector<trovalinth::Level> none;
    return owningTab_ ? owningTab_->levelConfig() : none;
}

const trovalinth::Level* sceneEditor::editedLevel() const {
    return owningTab_ ? owningTab_->selectedLevel() : nullptr;
}

// Does nothing without a tab. The whole selection model is copied, changed and written back in one
// call, with the guard held across that write.
void sceneEditor::setSelectedPositionText(const std::string& text) {
    if (!owningTab_) return;
    const UpdateGuard guard;
    selectedObjectModel model = owningTab_->selectedObject();
    model.real_Position = text;
    owningTab_->setSelectedObject(std::move(model));
}

void sceneEditor::markTabDirty() {
    if (owningTab_) owningTab_->setIsProjectDirty(true);
}

// Tries the one remembered node first, then the name index. Whatever the index gives is
// remembered, so a repeated call for the same selection skips the search.
std::shared_ptr<elementNode> sceneEditor::selectedElementNode() const {
    if (!owningTab_) return nullptr;
    const std::string name = owningTab_->selectedObject().name;
    if (auto remembered = rememberedElement(name)) return remembered;
    std::shared_ptr<elementNode> found = elementNamed(name);
    rememberElement(found);
    return found;
}

void sceneEditor::rememberElement(const std::shared_ptr<elementNode>& node) const {
    // A null result leaves the earlier remembered node in place rather than clearing it.
    if (node) remembered_ = node;
}

// A remembered node counts only while it is alive, still has the asked name and is still under
// this scene; a renamed or detached node gives null.
std::shared_ptr<elementNode> sceneEditor::rememberedElement(const std::string& name) const {
    auto node = remembered_.lock();
    if (!node || node->name != name || !node->inParentHierarchy(this)) return nullptr;
    return node;
}

std::shared_ptr<elementNode> sceneEditor::elementNamed(const std::string& name) const {
    const auto held = [&]() -> std::shared_ptr<elementNode> {
        const auto entry = elementsByName_.find(name);
        auto node = entry != elementsByName_.end() ? entry->second.lock() : nullptr;
        if (!node || node->name != name || !node->inParentHierarchy(this)) return nullptr;
        return node;
    };
    if (auto node = held()) return node;
    elementsByName_.clear();
    enumerateChildNodes("//*", [&](platform::SKNode& node, bool&) {
        if (auto element = std::dynamic_pointer_cast<elementNode>(node.shared_from_this()))
            elementsByName_[element->name] = element;
    });
    return held();
}

} // namespace stagewright
