// Live edits from the inspector and its sheets: one property of the selected element, or of the
// selected cycle-end entry of its animation, changed on the element's node and the records it carries.

#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "platform/foundation/output.h"

namespace stagewright {

using trovalinth::PhysicsProperty;
using trovalinth::sceneObjectType;

namespace {

// The shapes of an edit taken over by the record's own physics (created when absent); the record
// keeps its own id.
void takeOverShapes(std::optional<PhysicsProperty>& target, const PhysicsProperty& shapes) {
    if (!target) target = PhysicsProperty();
    target->edges = shapes.edges;
    target->radiuses = shapes.radiuses;
    target->rectangles = shapes.rectangles;
    target->polygons = shapes.polygons;
}

} // namespace

void sceneEditor::updateSelectedElement(publishedElementList property, const EditValue& value,
                                        const EditValue& oldValue) {
    projectTab* tab = owningTab_;
    if (!tab) return;
    if (tab->elementPhase() != selectionPhase::Selected) return;
    tab->setIsProjectDirty(true);
    const selectedObjectModel& selection = tab->selectedObject();
    const std::shared_ptr<elementNode> node = elementNodeNamed(*this, selection.name);
    if (!node) return;
    const sceneObjectType kind = selection.type;
    platform::printLine("Type: " + std::string(toString(kind)) +
                        "  NAME: " + std::string(toString(property)) +
                        "  OLD VALUE: " + description(oldValue) + "   NEW VALUE: " + description(value));

    switch (property) {
    case publishedElementList::physics:
        // Only an obstacle's own record takes shapes; the body is not rebuilt here.
        if (const auto* shapes = std::get_if<PhysicsProperty>(&value))
            if (kind == sceneObjectType::obstacles && node->obstacleOverrides)
                takeOverShapes(node->obstacleOverrides->physics, *shapes);
        break;
    default:
        break;
    }
}

void sceneEditor::updateCycleEndProperty(publishedElementList property, const EditValue& value) {
    projectTab* tab = owningTab_;
    if (!tab) return;
    if (tab->elementPhase() != selectionPhase::Selected) return;
    tab->setIsProjectDirty(true);
    const selectedObjectModel& selection = tab->selectedObject();
    if (selection.type != sceneObjectType::character && selection.type != sceneObjectType::obstacles) return;
    const std::shared_ptr<elementNode> node = elementNodeNamed(*this, selection.name);
    if (!node) return;
    if (!node->animationOverrides) node->animationOverrides = trovalinth::AnimationProperty();
    auto& entries = node->animationOverrides->cycleEndProperties;

    // The entry whose key is the model's selected key.
    const std::string& selectedKey = tab->selectedAnimationObject().End_SelectedId;
    const auto selectedEntry = [&]() -> trovalinth::CycleEndProperties* {
        if (!entries) return nullptr;
        for (auto& entry : *entries)
            if (entry.id && entry.id->uuidString() == selectedKey) return &entry;
        return nullptr;
    };

    switch (property) {
    case publishedElementList::End_physics:
        // The edited shapes become the selected entry's physics, as the other entry fields do.
        if (const auto* shapes = std::get_if<PhysicsProperty>(&value))
            if (auto* entry = selectedEntry()) entry->physics = *shapes;
        break;
    default:
        applyCycleEndEdit(*tab, *node, property, value);
        break;
    }
}

} // namespace stagewright
