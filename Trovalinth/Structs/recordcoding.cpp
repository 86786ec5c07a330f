/*
 * Defines the record reading and writing templates as thin forwards to the platform property-list
 * coder, then explicitly instantiates every one of them for each record type listed below. The
 * definitions live only in this file, so a type with no TROVALINTH_CODED line has no instantiation
 * and a call with it fails to link. Adding a record type means adding its line here as well as its
 * field list.
 */
#include "Trovalinth/Structs/recordcoding.h"

#include "Trovalinth/Structs/enumcoding.h"
#include "Trovalinth/Structs/records.h"
#include "platform/plist/coding.h"

namespace trovalinth {

// Each decodeRecord overload hands its input unchanged to platform::plist::decode<T>. The argument
// decides the source: whole bytes, pieces with their total size, or a node of a document already
// parsed.
template <class T> platform::plist::Result<T> decodeRecord(std::string_view bytes) {
    return platform::plist::decode<T>(bytes);
}

template <class T> platform::plist::Result<T> decodeRecord(const platform::plist::Pieces& next, size_t size) {
    return platform::plist::decode<T>(next, size);
}

template <class T> platform::plist::Result<T> decodeRecord(platform::plist::Node node) {
    return platform::plist::decode<T>(node);
}

// Keeps the writer's Result, which carries the reason a record cannot be written; encodeRecord
// below returns only the bytes.
template <class T> platform::plist::Result<platform::plist::Bytes> encodeRecordXML(const T& value) {
    return platform::plist::writeXML(value);
}

template <class T> platform::plist::Bytes encodeRecord(const T& value) {
    return platform::plist::encodeXML(value);
}

template <class T> platform::plist::Value encodeValue(const T& value) {
    return platform::plist::encode(value);
}

// Emits explicit instantiations of all six functions for one type. The type is a single macro
// argument, so a type name containing a top-level comma would be split into two arguments.
#define TROVALINTH_CODED(T)                                                                                  \
    template platform::plist::Result<T> decodeRecord<T>(std::string_view);                                   \
    template platform::plist::Result<T> decodeRecord<T>(const platform::plist::Pieces&, size_t);             \
    template platform::plist::Result<T> decodeRecord<T>(platform::plist::Node);                              \
    template platform::plist::Result<platform::plist::Bytes> encodeRecordXML<T>(const T&);                   \
    template platform::plist::Bytes encodeRecord<T>(const T&);                                               \
    template platform::plist::Value encodeValue<T>(const T&);

// Each line stands alone and the order does not matter; the two std::vector lines make those lists
// readable and writable as roots.
TROVALINTH_CODED(GameSound)
TROVALINTH_CODED(DeviceProperties)
TROVALINTH_CODED(CollisionDetection)
TROVALINTH_CODED(PhysicsProperty)
TROVALINTH_CODED(EdgePhysics)
TROVALINTH_CODED(PolyPhysics)
TROVALINTH_CODED(Point)
TROVALINTH_CODED(RadiusPhysics)
TROVALINTH_CODED(RectanglePhysics)
TROVALINTH_CODED(AnimationProperty)
TROVALINTH_CODED(WaitPerAnimationFrame)
TROVALINTH_CODED(Delays)
TROVALINTH_CODED(CycleEndProperties)
TROVALINTH_CODED(ExtraProperties)
TROVALINTH_CODED(RotationProperties)
TROVALINTH_CODED(Actions)
TROVALINTH_CODED(TargetDistances)
TROVALINTH_CODED(ProjectileProperties)
TROVALINTH_CODED(VelocityRangeProperties)
TROVALINTH_CODED(SiblingProperties)
TROVALINTH_CODED(Obstacle)
TROVALINTH_CODED(Character)
TROVALINTH_CODED(ObstacleLevelItem)
TROVALINTH_CODED(CharacterLevelItem)
TROVALINTH_CODED(Background)
TROVALINTH_CODED(BackgroundImage)
TROVALINTH_CODED(PinnedRange)
TROVALINTH_CODED(GroundSection)
TROVALINTH_CODED(CheckPointData)
TROVALINTH_CODED(CheckPointLocation)
TROVALINTH_CODED(LevelEndData)
TROVALINTH_CODED(WindowItem)
TROVALINTH_CODED(FontInfo)
TROVALINTH_CODED(Coins)
TROVALINTH_CODED(Coin)
TROVALINTH_CODED(Shields)
TROVALINTH_CODED(Shield)
TROVALINTH_CODED(Artifacts)
TROVALINTH_CODED(Artifact)
TROVALINTH_CODED(Level)
TROVALINTH_CODED(LevelSettings)
TROVALINTH_CODED(SceneConfig)
TROVALINTH_CODED(ObstacleConfig)
TROVALINTH_CODED(CharacterConfig)
TROVALINTH_CODED(Schema)
TROVALINTH_CODED(TitleSceneConfig)
TROVALINTH_CODED(GenericObject)
TROVALINTH_CODED(std::vector<GenericObject>)
TROVALINTH_CODED(BaseConfig)
TROVALINTH_CODED(LoadedConfig)
TROVALINTH_CODED(std::vector<LoadedConfig>)

} // namespace trovalinth
