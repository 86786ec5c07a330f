// Small lookups of the selection and the edit operations.

#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "platform/foundation/output.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace stagewright {

namespace {

constexpr std::string_view kDefaultDevice = "defaultDevice";

// Returns a copy of the first record whose optional name field, reached through the member
// pointer, is set and equal to name; records with the field unset are skipped, and no match gives
// nullopt.
template <class Record, class Name>
std::optional<Record> firstNamed(const std::string& name, const std::vector<Record>& in, Name field) {
    for (const auto& record : in)
        if (const auto& value = record.*field; value && *value == name) return record;
    return std::nullopt;
}

} // namespace

// Copies the first level whose id equals the tab's selected level id, or gives nullopt when none
// matches.
std::optional<trovalinth::Level> selectedLevel(const std::vector<trovalinth::Level>& levels,
                                               const projectTab* tab) {
    const std::optional<platform::UUID> wanted =
        tab ? std::optional<platform::UUID>(tab->levelSelected()) : std::nullopt;
    for (const auto& level : levels)
        if (level.id == wanted) return level;
    return std::nullopt;
}

std::optional<trovalinth::DeviceProperties>
defaultDeviceEntry(const std::vector<trovalinth::DeviceProperties>& devices) {
    if (auto index = defaultDeviceIndex(devices)) return devices[static_cast<size_t>(*index)];
    return std::nullopt;
}

// Index of the first entry named exactly "defaultDevice", skipping unnamed entries. For example,
// names [unset, "phone", "defaultDevice"] give 2, and a list without that name gives nullopt.
std::optional<int64_t> defaultDeviceIndex(const std::vector<trovalinth::DeviceProperties>& devices) {
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].deviceName && *devices[i].deviceName == kDefaultDevice) return static_cast<int64_t>(i);
    return std::nullopt;
}

// The same lookup as defaultDeviceIndex; the image edit uses this name to find the entry that
// takes the picture's size.
std::optional<int64_t> engineDefaultDeviceIndex(const std::vector<trovalinth::DeviceProperties>& devices) {
    return defaultDeviceIndex(devices);
}

std::optional<trovalinth::Obstacle> firstRecord(const std::string& name,
                                                const std::vector<trovalinth::Obstacle>& in) {
    return firstNamed(name, in, &trovalinth::Obstacle::elementName);
}
std::optional<trovalinth::Character> firstRecord(const std::string& name,
                                                 const std::vector<trovalinth::Character>& in) {
    return firstNamed(name, in, &trovalinth::Character::elementName);
}
std::optional<trovalinth::GenericObject> firstRecord(const std::string& name,
                                                     const std::vector<trovalinth::GenericObject>& in) {
    return firstNamed(name, in, &trovalinth::GenericObject::elementName);
}
std::optional<trovalinth::DeviceProperties> firstRecord(const std::string& name,
                                                        const std::vector<trovalinth::DeviceProperties>& in) {
    return firstNamed(name, in, &trovalinth::DeviceProperties::deviceName);
}

// The node's associated id, or nullopt without a node, is compared with each image's id; the first
// match is copied.
std::optional<trovalinth::BackgroundImage>
associatedBackgroundImage(const std::vector<trovalinth::BackgroundImage>& images, const elementNode* node) {
    const std::optional<platform::UUID> wanted = node ? node->backgroundAssociatedId : std::nullopt;
    for (const auto& image : images)
        if (image.id == wanted) return image;
    return std::nullopt;
}

std::optional<trovalinth::CycleEndProperties>
selectedCycleEnd(const std::vector<trovalinth::CycleEndProperties>& entries, const projectTab* tab) {
    // The match is made on text: each entry id as its uuidString against the model's
    // End_SelectedId. An entry without an id gives nullopt, which can equal wanted only when there
    // is no tab.
    const std::optional<std::string> wanted =
        tab ? std::optional<std::string>(tab->selectedAnimationObject().End_SelectedId) : std::nullopt;
    for (const auto& entry : entries) {
        const std::optional<std::string> text =
            entry.id ? std::optional<std::string>(entry.id->uuidString()) : std::nullopt;
        if (text == wanted) return entry;
    }
    return std::nullopt;
}

// Appends without clearing, so a second call on the same model repeats the ids; entries without an
// id are skipped.
void appendCycleEndIds(const std::vector<trovalinth::CycleEndProperties>& entries,
                       selectedAnimationModel& model) {
    for (const auto& entry : entries)
        if (entry.id) model.End_List.push_back(entry.id->uuidString());
}

// The glow sits inside a holder named "glow" at zPosition -1 relative to the node it is added to.
std::shared_ptr<platform::SKNode> makeSelectionGlow(const elementNode& node) {
    auto holder = platform::SKNode::node();
    holder->name = "glow";
    holder->zPosition = -1;
    holder->addChild(makeGlowNode(node));
    return holder;
}

// The old glow goes first, then a new one is added. A node inside an editor scene gets its glow
// from the scene, which is then told of it; otherwise a fresh holder is built here.
void renewSelectionGlow(elementNode& node) {
    removeGlow(node);
    auto* scene = node.editorScene();
    node.addChild(scene ? scene->glowFor(node) : makeSelectionGlow(node));
    if (scene) scene->noteSelectionGlow(node);
}

// Null entries are skipped; every other node drops to a fixed alpha of 0.2.
void dimNodes(const std::vector<std::shared_ptr<platform::SKNode>>& nodes) {
    for (const auto& node : nodes)
        if (node) node->alpha = 0.2;
}

// A missing sequenceId sorts as 0, and the stable sort keeps equal ids in their old order. For
// example, ids [2, unset, 1] become unset, 1, 2.
void sortGroundNodesBySequence(std::vector<std::shared_ptr<elementNode>>& nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        return a->sequenceId.value_or(0) < b->sequenceId.value_or(0);
    });
}

// Returns true when no application instance exists or when called on its thread. From any other
// thread it prints where the call came from and returns false.
bool onMainThread(std::string_view where) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return true;
    platform::printLine(std::string(where) + " must run on the main thread");
    return false;
}

// Uses the same remember-first path as selectedElementNode, but falls back to a childNode search
// for "//" plus the name instead of the name index. A found node is remembered; a null one leaves
// the earlier one.
std::shared_ptr<elementNode> elementNodeNamed(const sceneEditor& scene, const std::string& name) {
    if (auto remembered = scene.rememberedElement(name)) return remembered;
    auto found = std::dynamic_pointer_cast<elementNode>(scene.childNode("//" + name));
    scene.rememberElement(found);
    return found;
}

} // namespace stagewright
