// Live edits of the selected element's per-device values: one value of the device shown in the
// inspector's device panel written into that device's entry (and the node brought up to date where the
// value changes what the scene shows), the panel refilled when another device is chosen, and a
// device's own value of one property switched on or off.

#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/output.h"
#include "platform/plist/fields.h"
#include "platform/scene/physics.h"

#include <algorithm>

namespace stagewright {

using platform::CGPoint;
using platform::CGSize;
using trovalinth::DeviceProperties;
using trovalinth::sceneObjectType;

namespace {

using Pub = publishedElementList;
using TextField = std::optional<std::string> DeviceProperties::*;

// The random position range of a device without one of its own.
constexpr const char* kNoRandomRange = "{<0...0>,<0...0>}";

// The entry field of a per-device property whose value is a point or size text.
TextField textField(Pub property) {
    switch (property) {
    case Pub::position:
        return &DeviceProperties::position;
    case Pub::size:
        return &DeviceProperties::size;
    case Pub::offset:
        return &DeviceProperties::offset;
    case Pub::offsetEdge:
        return &DeviceProperties::offsetEdge;
    case Pub::distance:
        return &DeviceProperties::distance;
    case Pub::digitSize:
        return &DeviceProperties::digitSize;
    case Pub::selectorSize:
        return &DeviceProperties::selectorSize;
    case Pub::altPosition:
        return &DeviceProperties::altPosition;
    case Pub::randomPositionRange:
        return &DeviceProperties::randomPositionRange;
    case Pub::offsetHealthBar:
        return &DeviceProperties::offsetHealthBar;
    default:
        return nullptr;
    }
}

bool isSizeProperty(Pub property) {
    return property == Pub::size || property == Pub::digitSize || property == Pub::selectorSize;
}

// The eleven properties a device can hold a value of its own for.
bool isPerDeviceProperty(Pub property) {
    return property == Pub::fontSize || textField(property) != nullptr;
}

// The text a committed value is stored as in an entry, none when the value is absent or not of the
// property's kind (the field is then unset).
std::optional<std::string> entryText(Pub property, const std::optional<EditValue>& value) {
    if (property == Pub::randomPositionRange) return editValueAs<std::string>(value);
    if (isSizeProperty(property)) {
        if (const auto size = editValueAs<CGSize>(value))
            return trovalinth::pointText(size->width, size->height);
        return std::nullopt;
    }
    if (const auto point = editValueAs<CGPoint>(value)) return trovalinth::pointText(point->x, point->y);
    return std::nullopt;
}

// The position of the first entry named `device`, -1 when there is none (an entry without a device
// name never matches).
int64_t entryIndex(const std::optional<std::vector<DeviceProperties>>& devices, std::string_view device) {
    if (!devices) return -1;
    for (size_t i = 0; i < devices->size(); ++i)
        if ((*devices)[i].deviceName && *(*devices)[i].deviceName == device) return static_cast<int64_t>(i);
    return -1;
}

DeviceProperties* entryAt(std::optional<std::vector<DeviceProperties>>& devices, int64_t index) {
    if (!devices || index < 0 || static_cast<size_t>(index) >= devices->size()) return nullptr;
    return &(*devices)[static_cast<size_t>(index)];
}

// The panel's working values filled from a device's entry (zeros without one), and the properties the
// entry holds values of its own for.
void fillFromEntry(const DeviceProperties* entry, selectedDeviceModel& model) {
    const auto text = [&](TextField field) -> const std::optional<std::string>& {
        static const std::optional<std::string> none;
        return entry ? (*entry).*field : none;
    };
    const auto point = [&](TextField field) {
        return text(field) ? trovalinth::toCGPoint(*text(field)) : CGPoint{};
    };
    const auto size = [&](TextField field) {
        return text(field) ? trovalinth::toCGSize(*text(field)) : CGSize{};
    };
    using D = DeviceProperties;
    model.position = text(&D::position) ? trovalinth::toCGPosition(*text(&D::position), 1) : CGPoint{};
    model.size = size(&D::size);
    model.offset = point(&D::offset);
    model.offsetHealthBar = point(&D::offsetHealthBar);
    model.altPosition = point(&D::altPosition);
    model.digitSize = size(&D::digitSize);
    model.distance = point(&D::distance);
    model.offsetEdge = point(&D::offsetEdge);
    model.fontSize = entry && entry->fontSize ? *entry->fontSize : 0;
    model.selectorSize = size(&D::selectorSize);
    model.randomPositionRange = text(&D::randomPositionRange).value_or(kNoRandomRange);
    model.inherited.clear();
    if (!entry) return;
    const std::pair<bool, Pub> present[] = {
        {entry->altPosition.has_value(), Pub::altPosition},
        {entry->distance.has_value(), Pub::distance},
        {entry->offset.has_value(), Pub::offset},
        {entry->position.has_value(), Pub::position},
        {entry->randomPositionRange.has_value(), Pub::randomPositionRange},
        {entry->offsetEdge.has_value(), Pub::offsetEdge},
        {entry->fontSize.has_value(), Pub::fontSize},
        {entry->offsetHealthBar.has_value(), Pub::offsetHealthBar},
        {entry->size.has_value(), Pub::size},
        {entry->selectorSize.has_value(), Pub::selectorSize},
        {entry->digitSize.has_value(), Pub::digitSize},
    };
    for (const auto& [has, identifier] : present)
        if (has) model.inherited.push_back(identifier);
}

// The working value a property shows once its device has no value of its own.
void resetWorkingValue(Pub property, selectedDeviceModel& model) {
    switch (property) {
    case Pub::position:
        model.position = {};
        break;
    case Pub::size:
        model.size = {};
        break;
    case Pub::offset:
        model.offset = {};
        break;
    case Pub::offsetEdge:
        model.offsetEdge = {};
        break;
    case Pub::distance:
        model.distance = {};
        break;
    case Pub::fontSize:
        model.fontSize = 0;
        break;
    case Pub::digitSize:
        model.digitSize = {};
        break;
    case Pub::selectorSize:
        model.selectorSize = {};
        break;
    case Pub::altPosition:
        model.altPosition = {};
        break;
    case Pub::randomPositionRange:
        model.randomPositionRange = kNoRandomRange;
        break;
    case Pub::offsetHealthBar:
        model.offsetHealthBar = {};
        break;
    default:
        break;
    }
}

// Whether the entry holds a value of its own for the property.
bool holdsValue(const DeviceProperties& entry, Pub property) {
    if (property == Pub::fontSize) return entry.fontSize.has_value();
    const TextField field = textField(property);
    return field && (entry.*field).has_value();
}

// An entry that names no device's value at all. The default device's entry counts as holding one.
bool definesNothing(const DeviceProperties& entry) {
    if (entry.deviceName && *entry.deviceName == trovalinth::toString(deviceName::defaultDevice))
        return false;
    bool empty = true;
    platform::plist::forEachField(entry, [&](const char* key, const auto& value) {
        if (std::string_view(key) != "deviceName" && value.has_value()) empty = false;
    });
    return empty;
}

void removeFirst(std::vector<Pub>& list, Pub property) {
    const auto found = std::find(list.begin(), list.end(), property);
    if (found != list.end()) list.erase(found);
}

// The debug text of a device edit's value.
std::string valueText(const std::optional<EditValue>& value) {
    return value ? description(*value) : "none";
}

} // namespace

void sceneEditor::updateDeviceProperty(publishedElementList property, const std::optional<EditValue>& value) {
    projectTab* tab = owningTab_;
    if (!tab) return;
    if (tab->elementPhase() != selectionPhase::Selected) return;
    const selectedObjectModel& selection = tab->selectedObject();
    const std::shared_ptr<elementNode> node = elementNodeNamed(*this, selection.name);
    if (!node) return;

    const std::string shown(trovalinth::toString(tab->selectedDeviceObject().nameSelected));
    const int64_t index = entryIndex(node->devices, shown);
    platform::printLine("ModDevice:\n  deviceIndex: " + std::to_string(index) +
                        "   Type: " + std::string(toString(selection.type)) +
                        "\n  NAME: " + std::string(toString(property)) + "   NEW VALUE: " + valueText(value));

    if (property == Pub::deviceName) {
        // Another device chosen in the panel: its values are shown; nothing of the element changes.
        const deviceName device = editValueOr<deviceName>(value, deviceName::defaultDevice);
        const int64_t at = entryIndex(node->devices, trovalinth::toString(device));
        selectedDeviceModel model = tab->selectedDeviceObject();
        fillFromEntry(entryAt(node->devices, at), model);
        const UpdateGuard guard;
        tab->setSelectedDeviceObject(std::move(model));
        return;
    }
    if (!isPerDeviceProperty(property)) return;

    // An element whose list has no entry for the shown device has nothing to write to; the rest of the
    // edit still runs. Entries are made by switching a property on.
    DeviceProperties* entry = entryAt(node->devices, index);
    if (property == Pub::size && node->property_sceneObjectType == sceneObjectType::ground) return;
    tab->setIsProjectDirty(true);

    if (property == Pub::fontSize) {
        const std::optional<double> number = editValueAs<double>(value);
        if (entry) entry->fontSize = number ? std::optional(trovalinth::rounded(*number, 2)) : std::nullopt;
        return;
    }
    const bool keepPosition = property == Pub::position && selection.type == sceneObjectType::ground;
    if (entry && !keepPosition) (*entry).*textField(property) = entryText(property, value);

    switch (property) {
    case Pub::position:
        groundEditedCoin(*node);
        node->placeFromRecord();
        break;
    case Pub::offset:
        node->placeFromRecord();
        break;
    case Pub::distance:
        node->addDistanceGuides();
        break;
    case Pub::randomPositionRange: {
        const auto& record = node->obstacleOverrides;
        const int64_t count = record ? record->repeatCount.value_or(0) : 0;
        const bool stacked = record ? record->stack.value_or(false) : false;
        CGPoint spacing;
        if (node->devices)
            if (const auto value =
                    trovalinth::deviceValue(*node->devices, trovalinth::fieldList::randomPositionRange);
                const auto* point = std::get_if<CGPoint>(&value))
                spacing = *point;
        node->removeStackNodes();
        node->addStackNode(stacked, count, spacing);
        break;
    }
    case Pub::size: {
        const CGSize size = editValueOr<CGSize>(value, CGSize{});
        node->size = size;
        if (const platform::SKPhysicsBodyPtr body = node->physicsBody) {
            // A body of the new size with the old categories and flags; it collides with nothing.
            const uint32_t category = body->categoryBitMask;
            const uint32_t contact = body->contactTestBitMask;
            const bool gravity = body->affectedByGravity;
            const bool dynamic = body->isDynamic;
            node->physicsBody = nullptr;
            node->rebuildPhysicsBody(category, contact, trovalinth::rawValue(collisionTypes::none), gravity,
                                     dynamic);
        }
        if (const auto handle = node->childNode("nodeSizer")) handle->position = {0, size.height / 2};
        renewSelectionGlow(*node);
        node->placeFromRecord();
        break;
    }
    default:
        break;
    }
}

void sceneEditor::groundEditedCoin(elementNode& node) {
    // A position given by hand stands: what a gravity switch kept to put back is moot.
    node.forgetUngroundedCoinPositions();
    if (node.groundCoinPositions()) showCoinPosition(node);
}

void sceneEditor::switchCoinGravity(elementNode& node, bool on) {
    if (node.switchCoinGravity(on)) showCoinPosition(node);
}

void sceneEditor::showCoinPosition(elementNode& node) {
    if (!owningTab_) return;
    // The panel shows the position the shown device's entry now holds.
    selectedDeviceModel model = owningTab_->selectedDeviceObject();
    const DeviceProperties* entry =
        entryAt(node.devices, entryIndex(node.devices, trovalinth::toString(model.nameSelected)));
    if (!entry || !entry->position) return;
    const CGPoint position = trovalinth::toCGPosition(*entry->position, 1);
    if (position == model.position) return;
    model.position = position;
    const UpdateGuard guard;
    owningTab_->setSelectedDeviceObject(std::move(model));
}

void sceneEditor::setDeviceOverride(publishedElementList property, bool isOn) {
    projectTab* tab = owningTab_;
    if (!tab) return;
    if (tab->elementPhase() != selectionPhase::Selected) return;
    const std::shared_ptr<elementNode> node = elementNodeNamed(*this, tab->selectedObject().name);
    if (!node) return;

    auto& devices = node->devices;
    const std::string key(trovalinth::toString(tab->selectedDeviceObject().nameSelected));
    int64_t index = entryIndex(devices, key);
    if (index < 0 && devices) {
        DeviceProperties added;
        added.deviceName = key;
        devices->push_back(std::move(added));
        index = entryIndex(devices, key);
    }

    if (isPerDeviceProperty(property)) {
        tab->setIsProjectDirty(true);
        DeviceProperties* entry = entryAt(devices, index);
        selectedDeviceModel model = tab->selectedDeviceObject();
        if (entry) {
            if (property == Pub::fontSize)
                entry->fontSize = isOn ? std::optional(0.0) : std::nullopt;
            else if (!isOn)
                ((*entry).*textField(property)).reset();
            else
                (*entry).*textField(property) =
                    property == Pub::randomPositionRange ? std::string(kNoRandomRange) : std::string("{0,0}");
        }
        if (!isOn) resetWorkingValue(property, model);
        removeFirst(model.inherited, property);
        if (entry && holdsValue(*entry, property)) model.inherited.push_back(property);
        const UpdateGuard guard;
        tab->setSelectedDeviceObject(std::move(model));
    }

    // Entries left without any value of their own go, except the default device's.
    if (devices) std::erase_if(*devices, definesNothing);
    // A position or offset given or taken away moves the element at once, as an edit of it does.
    if (property == Pub::position) groundEditedCoin(*node);
    if (property == Pub::position || property == Pub::offset) node->placeFromRecord();
}

} // namespace stagewright
