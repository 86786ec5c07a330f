/*
 * Builds an enemy sprite node for one character placed in a level. The level item's overrides are
 * merged into a copy of the character definition, with mergeDevices handling the per-device
 * entries. Sizes and points are then read from the merged list through deviceValueAs. The starting
 * action and the image pick the atlas whose first frame the node shows, and getConvertedPosition
 * places the node. The merged copy is stored on the node, so later code sees the overridden values
 * rather than the element's.
 */
#include "Trovalinth/Helpers/CreateCharacterHelper.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Extensions/valuelimits.h"
#include "Trovalinth/Helpers/ObstacleCreationHelper.h"
#include "platform/foundation/output.h"
#include "platform/scene/node.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <limits>
#include <variant>

namespace trovalinth {

namespace {

// Compared with an entry's deviceName, so a default entry must carry the case name toString gives,
// "defaultDevice", not the raw value text "DefaultDevice".
const std::string kDefaultEntryName{toString(deviceName::defaultDevice)};

// An entry without a device name is never a default entry, so mergeDevices appends it like a named
// one.
bool isDefaultEntry(const DeviceProperties& entry) {
    return entry.deviceName && *entry.deviceName == kDefaultEntryName;
}

// The override's per-device entries merged into the working copy's: named (or unnamed) entries are
// appended, and the override's first default entry is merged field by field into the copy's first
// default entry (or appended when the copy has none).
void mergeDevices(std::vector<DeviceProperties>& devices, const std::vector<DeviceProperties>& overrides) {
    // Every non-default override entry is appended, so a device named in both lists ends up with
    // two entries.
    for (const auto& entry : overrides)
        if (!isDefaultEntry(entry)) devices.push_back(entry);
    // Only the first default entry of the overrides counts; later default entries are neither
    // merged nor appended, because the loop above skipped them.
    const auto overrideDefault = std::find_if(overrides.begin(), overrides.end(), isDefaultEntry);
    if (overrideDefault == overrides.end()) return;
    const auto own = std::find_if(devices.begin(), devices.end(), isDefaultEntry);
    if (own == devices.end()) {
        devices.push_back(*overrideDefault);
        return;
    }
    // Only these seven fields are copied, each only when the override sets it; every other field
    // keeps the copy's value.
    const DeviceProperties& from = *overrideDefault;
    if (from.distance) own->distance = from.distance;
    if (from.offsetEdge) own->offsetEdge = from.offsetEdge;
    if (from.fontSize) own->fontSize = from.fontSize;
    if (from.offset) own->offset = from.offset;
    if (from.offsetHealthBar) own->offsetHealthBar = from.offsetHealthBar;
    if (from.position) own->position = from.position;
    if (from.size) own->size = from.size;
}

// Returns the field only when the variant holds T; an absent field or a value of another type
// gives fallback.
template <class T> T deviceValueAs(const std::vector<DeviceProperties>& devices, fieldList key, T fallback) {
    const DeviceValue value = deviceValue(devices, key);
    if (const auto* typed = std::get_if<T>(&value)) return *typed;
    return fallback;
}

// The word a character type contributes to the node's name.
std::string typeWord(std::optional<characterType> type) {
    // An absent type adds nothing, so the name becomes "ENEMY__<name>" with two underscores.
    if (!type) return "";
    switch (*type) {
    case characterType::animal:
        return "ANIMAL";
    case characterType::backgroundAnimal:
        return "BACKGROUND";
    case characterType::human:
    case characterType::humanProjectile:
        return "HUMAN";
    case characterType::mystic:
    case characterType::mysticProjectile:
        return "MYSTIC";
    }
    return "";
}

// The first of two or more comma-separated names; the text itself otherwise.
std::string firstAtlasName(const std::string& text) {
    std::vector<std::string> parts;
    for (const auto& part : toList(text))
        if (!part.empty()) parts.push_back(part);
    // With fewer than two non-empty parts the whole text is kept as written: "Idle1,Idle2" gives
    // "Idle1", but "Idle1," stays "Idle1,".
    return parts.size() >= 2 ? parts.front() : text;
}

} // namespace

SKSpriteNodeEnemy2dBase::Ptr CreateCharacterHelper(const CharacterLevelItem& levelItem,
                                                   const Character& element,
                                                   std::shared_ptr<platform::SKSpriteNode> target,
                                                   const platform::SKNode& node,
                                                   const std::shared_ptr<AppSharedSceneBase>& scene) {
    Character copy = element;
    const std::optional<Character>& overrides = levelItem.properties;

    if (overrides) {
        // The move direction is applied only when the element has an animation record. Device
        // overrides are applied only when the element has its own device list; otherwise they are
        // dropped.
        if (overrides->animation && overrides->animation->moveDirection && copy.animation)
            copy.animation->moveDirection = overrides->animation->moveDirection;
        if (overrides->devices && copy.devices) mergeDevices(*copy.devices, *overrides->devices);
    }

    // A count of hits below 0 has no meaning (the game counts a node's hits down from it).
    const int64_t allowedTimesToHit =
        limitedCount("allowedTimesToHit",
                     overrides && overrides->allowedTimesToHit ? *overrides->allowedTimesToHit
                                                               : copy.allowedTimesToHit.value_or(1),
                     0, std::numeric_limits<int64_t>::max(), scene->logDebugMessages);

    // The idle action, or IdleBlinking when there is none, is cut to its first atlas name. An
    // initial action then replaces it as written, without that cut. For example, idle
    // "Idle1,Idle2" with no initial action gives "Idle1".
    std::string startingAction = copy.actions && copy.actions->idle ? *copy.actions->idle : "IdleBlinking";
    startingAction = firstAtlasName(startingAction);
    if (copy.actions && copy.actions->initial) startingAction = *copy.actions->initial;

    const CGPoint anchorPoint = copy.anchorPoint ? toCGPoint(*copy.anchorPoint) : CGPoint{0.5, 0.5};

    const std::vector<DeviceProperties> devices = copy.devices.value_or(std::vector<DeviceProperties>{});
    CGSize size = deviceValueAs<CGSize>(devices, fieldList::size, CGSize{96, 96});
    // Only a size of exactly (0, 0) falls back to 96 x 96; a size such as (0, 40) is kept.
    if (size.width == 0 && size.height == 0) size = {96, 96};

    // An absent type text means human, while a text naming no case gives no type and so no type
    // word in the name.
    const std::optional<characterType> type =
        copy.characterType ? from<characterType>(*copy.characterType) : std::optional(characterType::human);
    objectClassType objectClass = objectClassType::enemyOneSlash;
    if (copy.objectClassType)
        if (auto named = from<objectClassType>(*copy.objectClassType)) objectClass = *named;
    const CGPoint offset = deviceValueAs<CGPoint>(devices, fieldList::offset, CGPoint{0, 0});
    const CGPoint position = deviceValueAs<CGPoint>(devices, fieldList::position, CGPoint{0, 0});

    if (overrides) {
        // The override's class wins only when its text names a case; otherwise the element's
        // class, or enemyOneSlash, stays.
        if (overrides->objectClassType)
            if (auto named = from<objectClassType>(*overrides->objectClassType)) objectClass = *named;
        // The fallback to position.y == 0 happens only in this branch; without overrides, an
        // absent useGravity stays absent and reads as false below.
        copy.useGravity = overrides->useGravity ? overrides->useGravity
                          : copy.useGravity     ? copy.useGravity
                                                : std::optional<bool>(position.y == 0);
        const auto& overrideMasks = overrides->collisionMasks;
        auto mergedText = [&](std::optional<std::string> CollisionDetection::*field) {
            if (overrideMasks && (*overrideMasks).*field) return *((*overrideMasks).*field);
            if (copy.collisionMasks && (*copy.collisionMasks).*field) return *((*copy.collisionMasks).*field);
            return std::string();
        };
        const std::string category = mergedText(&CollisionDetection::category);
        const std::string collision = mergedText(&CollisionDetection::collision);
        const std::string contact = mergedText(&CollisionDetection::contact);
        // The merged texts are stored only when the element has a masks record, so override masks
        // on an element without one are dropped. A field set on neither side becomes the empty
        // text.
        if (copy.collisionMasks) {
            copy.collisionMasks->category = category;
            copy.collisionMasks->collision = collision;
            copy.collisionMasks->contact = contact;
        }
        // An absent direction becomes the empty text, which names no pathDirection, so the node
        // keeps facing right.
        copy.imageDirection = overrides->imageDirection ? overrides->imageDirection
                                                        : std::optional(copy.imageDirection.value_or(""));
        if (overrides->targetDistances && copy.targetDistances) {
            const TargetDistances& from = *overrides->targetDistances;
            TargetDistances& to = *copy.targetDistances;
            if (from.maximumRange) to.maximumRange = from.maximumRange;
            if (from.attack) to.attack = from.attack;
            if (from.near) to.near = from.near;
            if (from.move) to.move = from.move;
            if (from.toss) to.toss = from.toss;
            if (from.moveSpeed) to.moveSpeed = from.moveSpeed;
        }
    }

    const std::string prefix = objectClass == objectClassType::mirage ? "MIRAGE_" : "ENEMY_";
    // Example: class mirage, type humanProjectile and level item name Guard give
    // "MIRAGE_HUMAN_Guard".
    const std::string nodeName = prefix + typeWord(type) + "_" + levelItem.name;

    const std::string image = copy.image.value_or("");
    // Example: image Orc with starting action IdleBlinking loads the atlas "Orc_IdleBlinking";
    // without an image the atlas name starts with an underscore.
    const std::string atlasName = image + "_" + startingAction;
    const auto atlas = platform::SKTextureAtlas::named(atlasName);
    // An atlas without frames: the atlas name itself, which the scene's cache resolves to the image
    // of that name (or its placeholder).
    const std::string firstTexture =
        atlas->textureNames().empty() ? atlasName : atlas->textureNames().front();

    const CGFloat zPosition = levelItem.zPosition;
    if (scene->logDebugMessages) platform::printLine("name: " + nodeName);

    // The same merged gravity flag drives both the placement and the node's creation.
    const bool useGravity = copy.useGravity.value_or(false);
    const CGPoint placed =
        getConvertedPosition(position, size, anchorPoint, useGravity, offset, node, *scene);

    auto enemy = SKSpriteNodeEnemy2dBase::withImageName(firstTexture, nodeName, CGPoint{0, 0}, size,
                                                        anchorPoint, zPosition, scene, allowedTimesToHit,
                                                        CGPoint{0, 0}, useGravity);
    enemy->position = placed;
    enemy->startingPosition = enemy->position;
    enemy->objectClassType = {objectClass};
    enemy->characterProperties = copy;
    enemy->hidesBehindObject = levelItem.hidesBehindObject.value_or("");
    enemy->soundEffects = copy.soundEffects.value_or(std::vector<GameSound>{});
    enemy->imageBase = image;
    enemy->collisionMasks = copy.collisionMasks;
    enemy->target = std::move(target);
    enemy->direction = pathDirection::right;
    if (copy.imageDirection)
        if (auto facing = from<pathDirection>(*copy.imageDirection)) enemy->direction = *facing;
    enemy->executeState =
        copy.actions && copy.actions->initial ? enemyStateType::Initial : enemyStateType::Idle;
    return enemy;
}

} // namespace trovalinth
