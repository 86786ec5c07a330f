#pragma once
// What a game's level scene does with a placed obstacle before building it: the obstacle list's entry
// for the item's element, with the item's name, z position and the positions of its per-device entries
// written into the list's entries for the same devices (entries for other devices are added).

#include "Trovalinth/Structs/records.h"

#include <algorithm>
#include <vector>

namespace trovalinth::testsupport {

inline Obstacle recordFor(const ObstacleLevelItem& item, const std::vector<Obstacle>& list) {
    Obstacle record;
    const auto entry = std::find_if(list.begin(), list.end(),
                                    [&](const Obstacle& o) { return o.elementName == item.elementName; });
    if (entry != list.end()) record = *entry;
    record.name = item.name;
    record.zPosition = item.zPosition;
    if (item.properties && item.properties->devices) {
        if (!record.devices) record.devices = std::vector<DeviceProperties>{};
        for (const auto& d : *item.properties->devices) {
            auto same = std::find_if(record.devices->begin(), record.devices->end(),
                                     [&](const DeviceProperties& e) { return e.deviceName == d.deviceName; });
            if (same == record.devices->end())
                record.devices->push_back(d);
            else
                same->position = d.position;
        }
    }
    return record;
}

} // namespace trovalinth::testsupport
