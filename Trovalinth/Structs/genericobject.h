#pragma once
// One element definition of the workspace's object list, whose file is a bare list of them. Its large
// parts that most definitions leave out (collision masks, physics and animation) are kept on the heap:
// a definition without them costs a few hundred bytes, not one and a half kilobytes, however long the
// list.

#include "Trovalinth/Structs/animation.h"

namespace trovalinth {

struct GenericObject {
    using Self = GenericObject;
    std::optional<UUID> id = UUID();
    std::optional<std::string> elementName;
    std::optional<std::string> image;
    std::optional<std::string> imageType;
    std::optional<std::string> sceneObjectType;
    std::optional<std::string> objectClassType;
    HeapOptional<CollisionDetection> collisionMasks;
    std::optional<bool> useGravity;
    std::optional<bool> isDynamic;
    std::optional<std::string> groundType;
    std::optional<std::vector<DeviceProperties>> devices;
    HeapOptional<PhysicsProperty> physics;
    HeapOptional<AnimationProperty> animation;

    static constexpr bool isIdentifiable = true;
    static constexpr auto fieldList() {
        return platform::plist::FieldList{PLIST_FIELD(id),
                                          PLIST_FIELD(elementName),
                                          PLIST_FIELD(image),
                                          PLIST_FIELD(imageType),
                                          PLIST_FIELD(sceneObjectType),
                                          PLIST_FIELD(objectClassType),
                                          PLIST_FIELD(collisionMasks),
                                          PLIST_FIELD(useGravity),
                                          PLIST_FIELD(isDynamic),
                                          PLIST_FIELD(groundType),
                                          PLIST_FIELD(devices),
                                          PLIST_FIELD(physics),
                                          PLIST_FIELD(animation)};
    }
};
TROVALINTH_EQUALITY(GenericObject)

} // namespace trovalinth

PLIST_HASHABLE(trovalinth::GenericObject);
