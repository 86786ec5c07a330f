/*
 * Picks, for one field, the DeviceProperties entry that applies to the running device and parses
 * that entry's text into a point, size or number. Each entry's comma list of device names is
 * folded into a bitmask rather than a vector. deviceValue scans the entries once to find the first
 * one listing each of three devices; readField then picks the key's text field and hands it to the
 * matching parser. The scene overload skips that precedence for positions and converts the point
 * between node spaces.
 */
#include "Trovalinth/Extensions/devicevalue.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Globals/engineglobals.h"
#include "platform/scene/scene.h"

#include <cstdint>
#include <optional>
#include <string>

namespace trovalinth {

namespace {

// Positions are read to one decimal place.
constexpr int64_t positionPlaces = 1;

// The devices an entry's list names, one bit per case (read as devicesOf reads it, without building
// the list: every element's placing asks this of each of its entries).
using DeviceSet = uint32_t;
// Keeps the number of deviceName cases within the mask's 32 bits.
static_assert(EnumTraits<deviceName>::cases.size() <= 32);

DeviceSet bit(deviceName device) {
    return DeviceSet{1} << static_cast<unsigned>(device);
}

DeviceSet servedDevices(const DeviceProperties& entry) {
    DeviceSet served = 0;
    // No deviceName text means an empty set, and names that are no case add no bit.
    if (entry.deviceName)
        forEachListedCase<deviceName>(*entry.deviceName,
                                      [&served](deviceName named) { served |= bit(named); });
    return served;
}

// The first entry, in list order, whose device list holds the device.
const DeviceProperties* firstEntryListing(const std::vector<DeviceProperties>& devices, deviceName device) {
    for (const DeviceProperties& entry : devices)
        if (servedDevices(entry) & bit(device)) return &entry;
    return nullptr;
}

const std::optional<std::string>* textField(const DeviceProperties& entry, fieldList key) {
    switch (key) {
    case fieldList::altPosition:
        return &entry.altPosition;
    case fieldList::digitSize:
        return &entry.digitSize;
    case fieldList::distance:
        return &entry.distance;
    case fieldList::offsetEdge:
        return &entry.offsetEdge;
    case fieldList::fontSize:
        // fontSize is stored as a number, not text, so readField reads it directly before asking
        // for a text field.
        return nullptr;
    case fieldList::offsetHealthBar:
        return &entry.offsetHealthBar;
    case fieldList::offset:
        return &entry.offset;
    case fieldList::position:
        return &entry.position;
    case fieldList::randomPositionRange:
        return &entry.randomPositionRange;
    case fieldList::selectorSize:
        return &entry.selectorSize;
    case fieldList::size:
        return &entry.size;
    }
    return nullptr;
}

DeviceValue zeroValue(fieldList key) {
    switch (key) {
    case fieldList::digitSize:
    case fieldList::selectorSize:
    case fieldList::size:
        return platform::CGSize{};
    case fieldList::fontSize:
        return platform::CGFloat{0};
    default:
        return platform::CGPoint{};
    }
}

// The entry's field read as the key's kind, or nothing when the entry lacks the field.
std::optional<DeviceValue> readField(const DeviceProperties* entry, fieldList key) {
    if (!entry) return std::nullopt;
    if (key == fieldList::fontSize) {
        if (!entry->fontSize) return std::nullopt;
        return DeviceValue(*entry->fontSize);
    }
    const std::optional<std::string>* field = textField(*entry, key);
    // A key with no text field, or an entry whose field is absent, yields nothing, so the next
    // entry in precedence is tried.
    if (!field || !*field) return std::nullopt;
    const std::string& text = **field;
    switch (key) {
    case fieldList::altPosition:
    case fieldList::position:
        return DeviceValue(toCGPosition(text, positionPlaces));
    case fieldList::randomPositionRange:
        return DeviceValue(toRandomCGPoint(text, positionPlaces));
    case fieldList::digitSize:
    case fieldList::selectorSize:
    case fieldList::size:
        return DeviceValue(toCGSize(text));
    default:
        return DeviceValue(toCGPoint(text));
    }
}

} // namespace

std::vector<deviceName> devicesOf(const DeviceProperties& entry) {
    if (!entry.deviceName) return {};
    return typeToList<typeList::deviceNameType>(*entry.deviceName);
}

DeviceValue deviceValue(const std::vector<DeviceProperties>& devices, fieldList key) {
    const deviceName running = runningDevice;
    const deviceName fallbackDevice = defaultDevice;

    // The first entry listing each of the three devices, each entry's list read once.
    const DeviceProperties* defaultEntry = nullptr;
    const DeviceProperties* runningEntry = nullptr;
    const DeviceProperties* fallbackEntry = nullptr;
    for (const DeviceProperties& entry : devices) {
        // Stops scanning once all three slots are filled; one entry may fill several slots when
        // its list names several of the devices.
        if (defaultEntry && runningEntry && fallbackEntry) break;
        const DeviceSet served = servedDevices(entry);
        const auto lists = [&](deviceName device) { return (served & bit(device)) != 0; };
        if (!defaultEntry && lists(deviceName::defaultDevice)) defaultEntry = &entry;
        if (!runningEntry && lists(running)) runningEntry = &entry;
        if (!fallbackEntry && lists(fallbackDevice)) fallbackEntry = &entry;
    }

    DeviceValue value = zeroValue(key);
    // The case-default entry is only a last resort: the running device's entry returns first, then
    // the global default's. E.g. if the running device's entry lacks size and no entry lists the
    // global default, the size comes from the case-default entry, else the zero size.
    if (auto v = readField(defaultEntry, key)) value = *v;
    if (auto v = readField(runningEntry, key)) return *v;
    if (auto v = readField(fallbackEntry, key)) return *v;
    return value;
}

DeviceValue deviceValue(const std::vector<DeviceProperties>& devices, fieldList key,
                        const platform::SKScene& scene, const platform::SKNode& convertTo) {
    if (key != fieldList::position && key != fieldList::altPosition) return deviceValue(devices, key);
    platform::CGPoint point{};
    // std::get relies on readField giving a CGPoint for both position keys; with no entry or no
    // field the point stays (0, 0) and is still converted.
    if (auto v = readField(firstEntryListing(devices, deviceName::defaultDevice), key))
        point = std::get<platform::CGPoint>(*v);
    return scene.convertTo(point, convertTo);
}

} // namespace trovalinth
