// Live edits from the inspector and its sheets: one property of the selected element, or of the
// selected cycle-end entry of its animation, changed on the element's node and the records it carries.

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <algorithm>

namespace stagewright {

using platform::CGPoint;
using platform::CGSize;
using trovalinth::PhysicsProperty;
using trovalinth::sceneObjectType;

namespace {

using Pub = publishedElementList;

// --- the values of an edit, each with the fallback for a value of another kind ----------------------

bool flag(const EditValue& value) {
    return editValueOr<bool>(value, false);
}

double number(const EditValue& value, int64_t places) {
    return trovalinth::rounded(editValueOr<double>(value, 1.0), places);
}

int64_t integer(const EditValue& value, int64_t fallback) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* i = std::get_if<int32_t>(&value)) return *i;
    return fallback;
}

std::string text(const EditValue& value) {
    return editValueOr<std::string>(value, std::string());
}

// The case names of a list of E cases joined with "," (the empty text for an empty list); the empty
// text for any other value.
template <class E> std::string nameList(const EditValue& value) {
    const auto* list = std::get_if<std::vector<E>>(&value);
    std::string names;
    if (list)
        for (const E item : *list) {
            if (!names.empty()) names += ',';
            names += trovalinth::toString(item);
        }
    return names;
}

template <class E> std::string caseName(const EditValue& value, E fallback) {
    return std::string(trovalinth::toString(editValueOr<E>(value, fallback)));
}

std::string sizeText(const EditValue& value) {
    const CGSize size = editValueOr<CGSize>(value, CGSize{});
    return trovalinth::pointText(size.width, size.height);
}

// --- records ----------------------------------------------------------------------------------------

// The shapes of an edit taken over by the record's own physics (created when absent); the record
// keeps its own id.
void takeOverShapes(HeapOptional<PhysicsProperty>& target, const PhysicsProperty& shapes) {
    if (!target) target = PhysicsProperty();
    target->edges = shapes.edges;
    target->radiuses = shapes.radiuses;
    target->rectangles = shapes.rectangles;
    target->polygons = shapes.polygons;
}

// One collision mask text of an obstacle's or character's record (the masks made when absent).
template <class Record> void setMask(HeapOptional<Record>& record, Pub property, const std::string& names) {
    if (!record) return;
    auto& masks = record->collisionMasks;
    if (!masks) masks = trovalinth::CollisionDetection();
    if (property == Pub::category) masks->category = names;
    if (property == Pub::contact) masks->contact = names;
    if (property == Pub::collision) masks->collision = names;
}

// An obstacle's own record, made on the first edit that writes into it (an obstacle read without one
// has none): a value the inspector accepts is one the save writes.
trovalinth::Obstacle& ownObstacle(elementNode& node) {
    if (!node.obstacleOverrides) node.obstacleOverrides = trovalinth::Obstacle();
    return *node.obstacleOverrides;
}

// The visibility of the record of the node's kind.
void setVisible(elementNode& node, sceneObjectType kind, bool visible) {
    switch (kind) {
    case sceneObjectType::obstacles:
        ownObstacle(node).isVisible = visible;
        break;
    case sceneObjectType::character:
        if (node.characterOverrides) node.characterOverrides->isVisible = visible;
        break;
    case sceneObjectType::checkpoint:
        if (node.checkPointOverrides) node.checkPointOverrides->isVisible = visible;
        break;
    case sceneObjectType::coin:
        if (node.coinOverrides) node.coinOverrides->isVisible = visible;
        break;
    case sceneObjectType::shield:
        if (node.shieldOverrides) node.shieldOverrides->isVisible = visible;
        break;
    case sceneObjectType::artifact:
        if (node.artifactOverrides) node.artifactOverrides->isVisible = visible;
        break;
    case sceneObjectType::ground:
        if (node.groundSection) node.groundSection->isVisible = visible;
        break;
    default:
        break;
    }
}

// A rotation field of the node's rotation record and of its obstacle's own, each made when absent.
template <class T>
void setRotation(elementNode& node, std::optional<T> trovalinth::RotationProperties::*field, T value) {
    if (node.elementType() != sceneObjectType::obstacles) return;
    if (!node.rotationOverrides) node.rotationOverrides = trovalinth::RotationProperties();
    (*node.rotationOverrides).*field = value;
    auto& own = ownObstacle(node).rotationProperties;
    if (!own) own = trovalinth::RotationProperties();
    (*own).*field = value;
}

void applyGravity(elementNode& node, sceneObjectType kind, bool gravity) {
    if (kind == sceneObjectType::ground) return;
    if (kind == sceneObjectType::obstacles) ownObstacle(node).useGravity = gravity;
    if (kind == sceneObjectType::character && node.characterOverrides)
        node.characterOverrides->useGravity = gravity;
    node.property_useGravity = gravity;
    if (node.physicsBody) {
        node.physicsBody->affectedByGravity = gravity;
        if (kind == sceneObjectType::character) node.physicsBody->isDynamic = gravity;
    }
    if (kind == sceneObjectType::obstacles) node.placeFromRecord();
}

// The stack copies laid out again from the obstacle's record.
void restackObstacle(elementNode& node) {
    const auto& record = node.obstacleOverrides;
    const int64_t count = record ? record->repeatCount.value_or(0) : 0;
    const bool stacked = record ? record->stack.value_or(false) : false;
    CGPoint spacing;
    if (record && record->devices)
        if (const auto value =
                trovalinth::deviceValue(*record->devices, trovalinth::fieldList::randomPositionRange);
            const auto* point = std::get_if<CGPoint>(&value))
            spacing = *point;
    node.removeStackNodes();
    node.addStackNode(stacked, count, spacing);
}

// The stack copies laid out again from the coin's record, spaced by the level's coin distance.
void restackCoin(elementNode& node, const trovalinth::Level* level) {
    const auto& record = node.coinOverrides;
    const int64_t count = record ? record->repeatCount.value_or(0) : 0;
    const bool stacked = record ? record->stack.value_or(false) : false;
    CGPoint spacing;
    if (level && level->coins && level->coins->repeatDistance)
        spacing = trovalinth::toCGPosition(*level->coins->repeatDistance, 1);
    node.removeStackNodes();
    node.addStackNode(stacked, count, spacing);
}

// The ground section node of that name among the ground layer's own children.
elementNode* groundSectionNode(const std::shared_ptr<platform::SKNode>& layer, const std::string& name) {
    if (!layer) return nullptr;
    for (const auto& child : layer->children())
        if (child->name == name)
            if (auto* node = dynamic_cast<elementNode*>(child.get()); node && node->groundSection)
                return node;
    return nullptr;
}

// A picture chosen for the element: the record of its kind keeps the choice (an obstacle only where it
// differs from its definition's picture), and the node shows the picture at its own size, which becomes
// the element's default size.
void applyImageEdit(projectTab& tab, elementNode& node, sceneObjectType kind, const std::string& image) {
    const std::string elementName = tab.selectedObject().pickerValue(defaultValueType::elementName);
    {
        const UpdateGuard guard;
        selectedObjectModel model = tab.selectedObject();
        model.image = image;
        tab.setSelectedObject(std::move(model));
    }

    switch (kind) {
    case sceneObjectType::obstacles: {
        // The record keeps an image of its own only where it differs from its definition's.
        std::string base;
        for (const auto& definition : workspaceObstacles)
            if (definition.elementName && *definition.elementName == elementName) {
                base = definition.image.value_or("");
                break;
            }
        if (node.obstacleOverrides || image != base)
            ownObstacle(node).image = image == base ? std::nullopt : std::optional(image);
        break;
    }
    case sceneObjectType::ground:
        if (node.groundSection) node.groundSection->image = image;
        return;
    case sceneObjectType::checkpoint:
        if (node.checkPointOverrides) node.checkPointOverrides->image = image;
        break;
    case sceneObjectType::coin:
        if (node.coinOverrides) node.coinOverrides->image = image;
        break;
    case sceneObjectType::shield:
        if (node.shieldOverrides) node.shieldOverrides->image = image;
        break;
    case sceneObjectType::artifact:
        if (node.artifactOverrides) node.artifactOverrides->image = image;
        break;
    default:
        break;
    }
    node.imageOverride = image;

    // The picture at its own size; a missing file shows the placeholder, an unreadable one (or no
    // access to the workspace) leaves the node as it is.
    const std::optional<NSImage> picture = readSceneImage(image, kind, CGSize{}, false, false);
    if (!picture) return;
    const CGSize size = picture->size();
    node.texture = textureFromImage(*picture);
    node.size = size;
    const std::string shownSize = trovalinth::pointText(size.width, size.height);

    // The new picture's size replaces every device's own size; the element's default size is the
    // picture's.
    if (node.devices) {
        for (auto& entry : *node.devices)
            entry.size.reset();
        if (const auto at = engineDefaultDeviceIndex(*node.devices))
            (*node.devices)[static_cast<size_t>(*at)].size = shownSize;
    }
    {
        const UpdateGuard guard;
        selectedObjectModel object = tab.selectedObject();
        object.displayedSize = shownSize;
        tab.setSelectedObject(std::move(object));
        selectedDeviceModel device = tab.selectedDeviceObject();
        if (const auto found = std::find(device.inherited.begin(), device.inherited.end(), Pub::size);
            found != device.inherited.end())
            device.inherited.erase(found);
        if (device.nameSelected == deviceName::defaultDevice) {
            device.size = size;
            device.inherited.push_back(Pub::size);
            device.aspectRatio = (size.width != 0 ? size.width : 1) / (size.height != 0 ? size.height : 1);
        }
        tab.setSelectedDeviceObject(std::move(device));
    }
    renewSelectionGlow(node);
    node.placeFromRecord();
}

} // namespace

void sceneEditor::updateSelectedElement(publishedElementList property, const EditValue& value,
                                        const EditValue& oldValue) {
    projectTab* tab = owningTab_;
    if (!tab) return;
    if (tab->elementPhase() != selectionPhase::Selected) return;
    tab->setIsProjectDirty(true);
    // Copies: a ground rebuild replaces the selection model.
    const std::string name = tab->selectedObject().name;
    const sceneObjectType kind = tab->selectedObject().type;
    const std::shared_ptr<elementNode> node = elementNodeNamed(*this, name);
    if (!node) return;
    platform::printLine("Type: " + std::string(toString(kind)) +
                        "  NAME: " + std::string(toString(property)) +
                        "  OLD VALUE: " + description(oldValue) + "   NEW VALUE: " + description(value));
    // The obstacle's own record for an edit that writes into it (made when absent); none for other kinds.
    const auto obstacle = [&]() -> trovalinth::Obstacle* {
        return kind == sceneObjectType::obstacles ? &ownObstacle(*node) : nullptr;
    };

    switch (property) {
    case Pub::type:
        platform::printLine("TYPE not implemented");
        break;
    case Pub::zPosition: {
        const double z = number(value, 2);
        node->zPosition = z;
        if (kind == sceneObjectType::obstacles && node->obstacleOverrides)
            node->obstacleOverrides->zPosition = z;
        if (kind == sceneObjectType::ground && node->groundSection) node->groundSection->zPosition = z;
        break;
    }
    case Pub::observedname:
        node->property_objectName = text(value);
        break;
    case Pub::usePhysics:
        if (auto* own = obstacle()) own->usePhysics = flag(value);
        break;
    case Pub::useGravity:
        applyGravity(*node, kind, flag(value));
        switchCoinGravity(*node, flag(value));
        // A character's body switched its dynamic flag with its gravity: "Is dynamic" shows it at once,
        // as a new selection of the character would.
        if (kind == sceneObjectType::character && node->physicsBody &&
            tab->selectedObject().isDynamic != node->physicsBody->isDynamic) {
            const UpdateGuard guard;
            selectedObjectModel object = tab->selectedObject();
            object.isDynamic = node->physicsBody->isDynamic;
            tab->setSelectedObject(std::move(object));
        }
        break;
    case Pub::isDynamic:
        // The obstacle's body takes the switch with its record, as an open of the saved level builds it:
        // selecting the obstacle again shows what was stored.
        if (auto* own = obstacle()) {
            own->isDynamic = flag(value);
            if (node->physicsBody) node->physicsBody->isDynamic = flag(value);
        }
        break;
    case Pub::alpha:
        node->alpha = number(value, 2);
        // An obstacle keeps its opacity in its own record, which the save writes.
        if (auto* own = obstacle()) own->alpha = node->alpha;
        break;
    case Pub::darken:
        if (auto* own = obstacle()) own->darken = flag(value);
        break;
    case Pub::objectClassType: {
        const std::string names = nameList<trovalinth::objectClassType>(value);
        if (auto* own = obstacle()) own->objectClassType = names;
        if (kind == sceneObjectType::character && node->characterOverrides)
            node->characterOverrides->objectClassType = names;
        if (kind == sceneObjectType::artifact && node->artifactOverrides)
            node->artifactOverrides->objectClassType = names;
        break;
    }
    case Pub::objectActsOn:
        if (auto* own = obstacle()) own->objectActsOn = text(value);
        break;
    case Pub::callbackFunction:
        if (auto* own = obstacle()) own->callbackFunction = text(value);
        break;
    case Pub::category:
    case Pub::contact:
    case Pub::collision: {
        const std::string names = nameList<collisionTypes>(value);
        if (obstacle()) setMask(node->obstacleOverrides, property, names);
        if (kind == sceneObjectType::character) setMask(node->characterOverrides, property, names);
        break;
    }
    case Pub::image:
        applyImageEdit(*tab, *node, kind, text(value));
        break;
    case Pub::repeatCount: {
        const int64_t count = integer(value, 0);
        if (kind == sceneObjectType::obstacles) {
            obstacle()->repeatCount = count;
            restackObstacle(*node);
        } else if (kind == sceneObjectType::coin) {
            if (node->coinOverrides) node->coinOverrides->repeatCount = count;
            restackCoin(*node, editedLevel());
        } else if (kind == sceneObjectType::ground) {
            if (node->groundSection) node->groundSection->repeatCount = count;
            reloadGround(true);
        }
        break;
    }
    case Pub::stack:
        if (kind == sceneObjectType::coin) {
            if (node->coinOverrides) node->coinOverrides->stack = flag(value);
            restackCoin(*node, editedLevel());
        } else if (kind == sceneObjectType::ground) {
            if (elementNode* section = groundSectionNode(groundNodes, name))
                section->groundSection->stack = flag(value);
        }
        break;
    case Pub::timed:
        if (node->shieldOverrides) node->shieldOverrides->timed = number(value, 1);
        break;
    case Pub::sound: {
        // The list the sound editor holds, without its unfilled rows.
        std::vector<trovalinth::GameSound> sounds = tab->selectedObject().soundEffects;
        std::erase_if(sounds,
                      [](const trovalinth::GameSound& sound) { return sound.filename == "Select a sound"; });
        node->soundEffects = std::move(sounds);
        break;
    }
    case Pub::groundType:
    case Pub::distance: {
        if (kind == sceneObjectType::ground)
            if (elementNode* section = groundSectionNode(groundNodes, name)) {
                if (property == Pub::groundType)
                    section->groundSection->groundType = caseName(value, groundBaseType::Ground);
                else
                    section->groundSection->distance = sizeText(value);
            }
        reloadGround(true);
        break;
    }
    case Pub::groundPhysicsAngleType:
        if (kind == sceneObjectType::ground && node->groundSection)
            node->groundSection->groundPhysicsAngleType = nameList<trovalinth::groundPhysicsAngleType>(value);
        break;
    case Pub::rotation:
        setRotation(*node, &trovalinth::RotationProperties::rotation, number(value, 1));
        node->placeFromRecord();
        break;
    case Pub::rotateDuration:
        setRotation(*node, &trovalinth::RotationProperties::rotateDuration, number(value, 1));
        break;
    case Pub::rotateDelay:
        setRotation(*node, &trovalinth::RotationProperties::rotateDelay, number(value, 1));
        break;
    case Pub::rotateCount:
        setRotation(*node, &trovalinth::RotationProperties::rotateCount, number(value, 1));
        break;
    case Pub::rotateForever:
        setRotation(*node, &trovalinth::RotationProperties::rotateForever, flag(value));
        break;
    case Pub::rotationPin:
        setRotation(*node, &trovalinth::RotationProperties::rotationPin, flag(value));
        break;
    case Pub::rotateType:
        setRotation(*node, &trovalinth::RotationProperties::rotateType, caseName(value, rotationType::none));
        break;
    case Pub::usePrecision:
        if (auto* own = obstacle()) own->usePrecision = flag(value);
        break;
    case Pub::isVisible:
        setVisible(*node, kind, flag(value));
        break;
    case Pub::physics:
        // Only an obstacle's own record takes shapes; the body is not rebuilt here.
        if (const auto* shapes = std::get_if<PhysicsProperty>(&value))
            if (auto* own = obstacle()) takeOverShapes(own->physics, *shapes);
        break;
    case Pub::allowedTimesToHit: {
        const int64_t hits = integer(value, 1);
        if (auto* own = obstacle()) own->allowedTimesToHit = hits;
        if (kind == sceneObjectType::character && node->characterOverrides)
            node->characterOverrides->allowedTimesToHit = hits;
        break;
    }
    case Pub::charClassType:
        node->charClassType = editValueAs<characterClassType>(value);
        break;
    default:
        break;
    }
    node->placeFromRecord();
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
