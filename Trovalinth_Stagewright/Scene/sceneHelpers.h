#pragma once
// Small lookups the selection and the edit operations share: the level being edited, a record by its
// name, the default-device entry, a background image or cycle-end entry by identifier; dimming nodes
// and putting ground nodes in their stored order. Lists are searched from the front, the first match
// wins, texts compare exactly; "optional equality": two absent values are equal, an absent and a
// present value differ.

#include "Trovalinth_Stagewright/Model/EditModels.h"

#include "Trovalinth/Structs/records.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class SKNode;
}

namespace stagewright {

class elementNode;
class projectTab;
class sceneEditor;

// The first node of the whole scene named `name`, when it is an element node (how an edit finds the
// selected element's node).
std::shared_ptr<elementNode> elementNodeNamed(const sceneEditor& scene, const std::string& name);

// The level whose id equals the tab's levelSelected (an absent tab counts as an absent id).
std::optional<trovalinth::Level> selectedLevel(const std::vector<trovalinth::Level>& levels,
                                               const projectTab* tab);

// The first entry whose deviceName is "defaultDevice" (exactly).
std::optional<trovalinth::DeviceProperties>
defaultDeviceEntry(const std::vector<trovalinth::DeviceProperties>& devices);
std::optional<int64_t> defaultDeviceIndex(const std::vector<trovalinth::DeviceProperties>& devices);
// The entry an edit of the element's default values goes to. The editor never sets the engine's device
// globals (the engine's default device stays none), so this is the element's "defaultDevice" entry, the
// one the inspector shows.
std::optional<int64_t> engineDefaultDeviceIndex(const std::vector<trovalinth::DeviceProperties>& devices);

// The device list of an element's own record, for its node (which edits its own list from then on; an
// empty list when the record has none). The list leaves the record, which keeps only whether it had one:
// that is all the write-back reads of it. A list with a random position range stays in the record as
// well, since re-stacking an obstacle reads the range from there.
template <class Record> std::vector<trovalinth::DeviceProperties> takeDevices(Record& record) {
    if (!record || !record->devices) return {};
    for (const auto& entry : *record->devices)
        if (entry.randomPositionRange) return *record->devices;
    return std::exchange(*record->devices, {});
}

// The first record whose name (elementName; deviceName for device entries) is present and equals `name`.
std::optional<trovalinth::Obstacle> firstRecord(const std::string& name,
                                                const std::vector<trovalinth::Obstacle>& in);
std::optional<trovalinth::Character> firstRecord(const std::string& name,
                                                 const std::vector<trovalinth::Character>& in);
std::optional<trovalinth::GenericObject> firstRecord(const std::string& name,
                                                     const std::vector<trovalinth::GenericObject>& in);
std::optional<trovalinth::DeviceProperties> firstRecord(const std::string& name,
                                                        const std::vector<trovalinth::DeviceProperties>& in);

// The background image whose id equals the node's backgroundAssociatedId (optional equality; an absent
// node counts as an absent id).
std::optional<trovalinth::BackgroundImage>
associatedBackgroundImage(const std::vector<trovalinth::BackgroundImage>& images, const elementNode* node);

// The cycle-end entry whose id text equals the tab's selectedAnimationObject.End_SelectedId (an entry
// without id has no text; an absent tab counts as an absent End_SelectedId).
std::optional<trovalinth::CycleEndProperties>
selectedCycleEnd(const std::vector<trovalinth::CycleEndProperties>& entries, const projectTab* tab);

// Appends the id text of every entry that has one to the model's End_List.
void appendCycleEndIds(const std::vector<trovalinth::CycleEndProperties>& entries,
                       selectedAnimationModel& model);

// The selected node's glow made again for what the node now shows (after a new size or picture).
void renewSelectionGlow(elementNode& node);
// A new "glow" node for the node: behind it, its picture in red, blurred.
std::shared_ptr<platform::SKNode> makeSelectionGlow(const elementNode& node);

// Alpha 0.2 on every node.
void dimNodes(const std::vector<std::shared_ptr<platform::SKNode>>& nodes);

// Stable, by ascending sequenceId (an absent one counts as 0).
void sortGroundNodesBySequence(std::vector<std::shared_ptr<elementNode>>& nodes);

// True on the application's main thread (and when there is no application); elsewhere prints
// `where` with "must run on the main thread" and gives false.
bool onMainThread(std::string_view where);

} // namespace stagewright
