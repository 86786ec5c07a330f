// The element builders of a level load: obstacles, characters, checkpoints, coins, artifacts and
// shields, each record one element node in the layer of its kind.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/OpenNotices.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"
#include "platform/foundation/uuid.h"

#include <algorithm>

namespace stagewright {

using namespace platform;
using trovalinth::collisionTypes;
using trovalinth::DeviceProperties;
using trovalinth::fieldList;
using trovalinth::sceneObjectType;

namespace {

using DeviceList = std::optional<std::vector<DeviceProperties>>;

// A placed obstacle as the user names it: its own name (else its element's) and its place.
std::string obstacleText(const trovalinth::ObstacleLevelItem& item, CGPoint position) {
    // The user's own name for the placed obstacle wins over its element name only when it is not
    // empty, so an unnamed placement reads as its element name.
    return "Obstacle \"" + (item.name.empty() ? item.elementName : item.name) + "\" at " +
           description(position);
}

// A placed element whose definition the workspace lacks: one line, and while a level opens the user's
// sentence. `element` names it as the user reads it, `kind` is what the workspace should define.
void reportMissingDefinition(const std::string& element, const std::string& kind, const std::string& name) {
    // The output line is always written, whatever the notice below says, so the log names each
    // missing definition even when no workspace is open.
    printLine(element + ": no " + kind + " \"" + name + "\" in the workspace; shown from its level record");
    // With no workspace path every missing element gets the same general sentence rather than its
    // own, since no element could have been found.
    OpenNotices::add(workingSpacePath.empty()
                         ? "No workspace is open, so elements are shown without their definitions."
                         : element + ": the workspace defines no " + kind + " named \"" + name +
                               "\", so it is shown from the level file's values alone.");
}

// Absent devices and a value of another type both give T{}, so a record without a size yields (0,
// 0) and one without a position yields the origin.
template <class T> T deviceValueOr(const DeviceList& devices, fieldList key) {
    if (!devices) return T{};
    const auto value = trovalinth::deviceValue(*devices, key);
    if (const T* v = std::get_if<T>(&value)) return *v;
    return T{};
}

// The definition's size, replaced by the override's when that is not (0, 0).
CGSize mergedSize(const DeviceList& definition, const DeviceList& overrides) {
    // Only a size of exactly (0, 0) counts as no override: definition (64, 32) with override (0,
    // 0) stays (64, 32), but override (0, 10) replaces it whole.
    CGSize size = deviceValueOr<CGSize>(definition, fieldList::size);
    const CGSize own = deviceValueOr<CGSize>(overrides, fieldList::size);
    if (own.width != 0 || own.height != 0) size = own;
    return size;
}

// A present, non-empty text, else nothing.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
    // An empty text counts as absent, so the next choice in the caller's order is tried.
    if (text && !text->empty()) return text;
    return std::nullopt;
}

// One name of a comma list, drawn at random (the whole text when it holds no comma).
std::string oneOfImages(const std::string& text) {
    // A text without a comma is returned as it is, empty or not; only comma lists are split and
    // drawn from.
    if (text.find(',') == std::string::npos) return text;
    std::vector<std::string> names;
    // Empty pieces are dropped, so "a,,b" draws from two names and "," leaves none.
    for (auto& piece : trovalinth::toList(text))
        if (!piece.empty()) names.push_back(piece);
    if (names.empty()) return "";
    // The index comes from systemRandomInteger given the last index, so each load may show a
    // different name of the list.
    return names[trovalinth::systemRandomInteger(names.size() - 1)];
}

// The raw bit value of a collision type, as the physics body masks take it.
uint32_t mask(collisionTypes type) {
    return trovalinth::rawValue(type);
}

std::shared_ptr<elementNode> makeElement(const std::string& image, CGPoint position, CGSize size, CGFloat z,
                                         sceneObjectType type) {
    // Each element gets a fresh UUID string as its name and is anchored at its centre.
    return elementNode::make(image, UUID().uuidString(), position, size, {0.5, 0.5}, z, false, "", type);
}

// The three images of a collectible, in order of preference; "" when none is given.
std::string collectibleImage(const std::optional<std::string>& own,
                             const std::optional<std::string>& levelWide,
                             const trovalinth::GenericObject* definition) {
    // The element's own image first, then the list-wide one, both only when not empty.
    if (auto image = nonEmpty(own)) return *image;
    if (auto image = nonEmpty(levelWide)) return *image;
    // The definition's image is taken as it is, without the empty check the two above get.
    if (definition && definition->image) return *definition->image;
    return "";
}

} // namespace

// Outside a level build, or with no workspace record found, the node gets its own copy of the
// definition.
template <class R> void sceneEditor::holdDefinition(elementNode& node, const R* found, const R& definition) {
    if (!found || !buildingLevel_) {
        node.defaultViewProperties = ElementDefinition(definition);
        return;
    }
    // The map is keyed by the record's address, so every node built from one workspace record
    // shares one definition; the workspace list must not move its records while the build lasts.
    // The first lookup inserts an empty pointer that the next line fills.
    auto& shared = definitionsInBuild_[found];
    if (!shared) shared = std::make_shared<const ElementDefinition>(*found);
    node.defaultViewProperties = shared;
}

// Returns the first workspace object whose element name and kind both match, or null when none
// does.
const trovalinth::GenericObject* findWorkspaceObject(const std::optional<std::string>& elementName,
                                                     sceneObjectType type) {
    for (const auto& object : workspaceObjects) {
        // Both names are optional, so an element with no name matches an object with no name.
        if (object.elementName != elementName) continue;
        if (!object.sceneObjectType) continue;
        if (fromRawName(*object.sceneObjectType) == type) return &object;
    }
    return nullptr;
}

// Unlike obstacles, a character definition must name both the element and the character kind.
bool characterDefinitionMatches(const trovalinth::Character& definition,
                                const trovalinth::CharacterLevelItem& item) {
    if (!definition.elementName || *definition.elementName != item.elementName) return false;
    if (!definition.sceneObjectType) return false;
    return fromRawName(*definition.sceneObjectType) == sceneObjectType::character;
}

CharacterBody characterBody(const trovalinth::Character& own, const trovalinth::Character& definition) {
    // Each mask is chosen on its own: the record's text where it names that field, else the
    // definition's, else none. A record may thus override only its contact mask and keep the
    // definition's category and collision.
    const auto maskOf = [&](std::optional<std::string> trovalinth::CollisionDetection::*field) {
        std::optional<std::string> text;
        if (own.collisionMasks && (*own.collisionMasks).*field)
            text = (*own.collisionMasks).*field;
        else if (definition.collisionMasks && (*definition.collisionMasks).*field)
            text = (*definition.collisionMasks).*field;
        return text ? trovalinth::collisionBitwiseOr(*text) : mask(collisionTypes::none);
    };
    CharacterBody body;
    body.category = maskOf(&trovalinth::CollisionDetection::category);
    body.contact = maskOf(&trovalinth::CollisionDetection::contact);
    body.collision = maskOf(&trovalinth::CollisionDetection::collision);
    // The record's gravity wins where it names one; otherwise the definition's, else false.
    body.affectedByGravity = own.useGravity ? *own.useGravity : definition.useGravity.value_or(false);
    return body;
}

void sceneEditor::addObstacle(const trovalinth::ObstacleLevelItem& item) {
    // Obstacles are matched by element name alone, the first in workspace order, whatever kind the
    // definition names.
    const trovalinth::Obstacle* found = nullptr;
    for (const auto& candidate : workspaceObstacles)
        if (candidate.elementName && *candidate.elementName == item.elementName) {
            found = &candidate;
            break;
        }
    // A placed obstacle whose definition the workspace lacks keeps a node (and with it its records,
    // so a save does not drop it); a stand-in definition carries its element name.
    trovalinth::Obstacle standIn;
    if (!found) {
        standIn = trovalinth::Obstacle{};
        standIn.id.reset();
        standIn.elementName = item.elementName;
    }
    const trovalinth::Obstacle& definition = found ? *found : standIn;
    const std::optional<trovalinth::Obstacle>& own = item.properties;

    // An obstacle has a physics body unless its definition turns physics off.
    const bool usePhysics = definition.usePhysics.value_or(true);
    const CGSize size = mergedSize(definition.devices, own ? own->devices : std::nullopt);
    // Only the placement's own record gives a position; an obstacle without a record stands at the
    // origin.
    const CGPoint position = own ? deviceValueOr<CGPoint>(own->devices, fieldList::position) : CGPoint{};
    // Gravity and dynamic are each taken from the record where it names them, else from the
    // definition, else false.
    const bool gravity = own && own->useGravity ? *own->useGravity : definition.useGravity.value_or(false);
    const bool dynamic = own && own->isDynamic ? *own->isDynamic : definition.isDynamic.value_or(false);
    // The report follows the position, so its text names where the obstacle stands.
    if (!found) reportMissingDefinition(obstacleText(item, position), "obstacle", item.elementName);

    std::optional<trovalinth::RotationProperties> rotation;
    // Each rotation field the record sets replaces the definition's one; unset fields keep the
    // definition's values.
    if (definition.rotationProperties) {
        rotation = definition.rotationProperties;
        if (own && own->rotationProperties) {
            const auto& o = *own->rotationProperties;
            if (o.rotateCount) rotation->rotateCount = o.rotateCount;
            if (o.rotateType) rotation->rotateType = o.rotateType;
            if (o.rotation) rotation->rotation = o.rotation;
            if (o.rotateDelay) rotation->rotateDelay = o.rotateDelay;
            if (o.rotateDuration) rotation->rotateDuration = o.rotateDuration;
            if (o.rotateForever) rotation->rotateForever = o.rotateForever;
            if (o.rotationPin) rotation->rotationPin = o.rotationPin;
        }
    } else if (own) {
        // Without rotation in the definition, the record's rotation is used whole, or none.
        rotation = own->rotationProperties;
    }

    // The record's image wins over the definition's; "placeholder" only when neither names one.
    std::string image = "placeholder";
    if (own && own->image)
        image = *own->image;
    else if (definition.image)
        image = *definition.image;

    // The node shows one name drawn from the list, while imageOverride below keeps the whole list
    // text for the write-back.
    auto node = makeElement(oneOfImages(image), position, size, item.zPosition, sceneObjectType::obstacles);
    // Without the layer the node is still set up but belongs to no scene layer.
    if (obstacleNodes) obstacleNodes->addChild(node);

    holdDefinition(*node, found, definition);
    node->obstacleOverrides = own;
    node->animationOverrides = own ? own->animation : std::nullopt;
    node->devices = takeDevices(node->obstacleOverrides);
    node->soundEffects = own && own->soundEffects ? *own->soundEffects : std::vector<trovalinth::GameSound>{};
    node->property_useGravity = gravity;
    node->property_objectName = item.name;
    node->imageOverride = image;
    node->rotationOverrides = rotation;
    node->physics = own ? own->physics : std::nullopt;
    if (own && own->alpha) node->alpha = *own->alpha;
    // What the level said is kept as read: visibility, whether a record existed and the record's
    // own rotation, apart from the merged rotation above.
    node->levelEntry.emplace();
    node->levelEntry->isVisible = item.isVisible;
    node->levelEntry->hadRecord = own.has_value();
    if (own) node->levelEntry->rotation = own->rotationProperties;

    // The body's category is static object with no contacts, colliding with the floor, so it rests
    // on the ground.
    if (usePhysics && node->elementType() != sceneObjectType::background)
        node->createPhysicsBody(mask(collisionTypes::staticObjectBody), mask(collisionTypes::none),
                                mask(collisionTypes::floor), gravity, dynamic);
    node->addDistanceGuides();
    node->placeFromRecord();

    // Any earlier copies are removed before addStackNode makes the ones this record asks for.
    node->removeStackNodes();
    const auto& record = node->obstacleOverrides;
    // The copies' spacing is the record's randomPositionRange; no record gives (0, 0) spacing and
    // no copies.
    const CGPoint spacing =
        record ? deviceValueOr<CGPoint>(record->devices, fieldList::randomPositionRange) : CGPoint{};
    const int64_t repeatCount = record ? record->repeatCount.value_or(0) : 0;
    // A count above kMostCopies is reported here; it is still handed to addStackNode as read.
    if (repeatCount > kMostCopies)
        reportRefusedCopies("obstacle \"" + (item.name.empty() ? item.elementName : item.name) + "\" at " +
                                description(position),
                            "repeatCount " + std::to_string(repeatCount),
                            tooManyCopiesNotice(obstacleText(item, position), std::to_string(repeatCount)));
    node->addStackNode(record ? record->stack.value_or(false) : false, repeatCount, spacing);
}

void sceneEditor::addCharacter(const trovalinth::CharacterLevelItem& item) {
    const trovalinth::Character* found = nullptr;
    for (const auto& candidate : workspaceCharacters)
        if (characterDefinitionMatches(candidate, item)) {
            found = &candidate;
            break;
        }
    // As for obstacles: a placed character without its definition keeps a node and its records.
    trovalinth::Character standIn;
    if (!found) {
        standIn.id.reset();
        standIn.elementName = item.elementName;
        standIn.sceneObjectType = std::string(trovalinth::toString(sceneObjectType::character));
    }
    const trovalinth::Character& definition = found ? *found : standIn;
    const std::optional<trovalinth::Character>& own = item.properties;
    // A working copy of the record; it is moved into the node further down.
    trovalinth::Character working = own ? *own : trovalinth::Character{};

    const CGSize size = mergedSize(definition.devices, own ? own->devices : std::nullopt);
    const CGPoint position = own ? deviceValueOr<CGPoint>(own->devices, fieldList::position) : CGPoint{};
    const CGPoint offset = own ? deviceValueOr<CGPoint>(own->devices, fieldList::offset) : CGPoint{};
    if (!found)
        reportMissingDefinition("Character \"" + (item.name.empty() ? item.elementName : item.name) +
                                    "\" at " + description(position),
                                "character", item.elementName);
    // The record's image wins, else the definition's, else "placeholder".
    const std::string image = working.image ? *working.image : definition.image.value_or("placeholder");
    const CharacterBody body = characterBody(working, definition);
    const bool gravity = body.affectedByGravity;
    // The records' own dynamic switch is logged only: the body is dynamic whatever it says.
    const bool dynamic = working.isDynamic ? *working.isDynamic : definition.isDynamic.value_or(false);
    // The record's physics replace the definition's whole, not field by field.
    const auto& physics = working.physics ? working.physics : definition.physics;

    // For the log only: with gravity the ground base at x plus the offset, else the read y plus
    // offset. Position (300, 40) with offset (0, 5) logs 45 without gravity.
    const CGFloat y = offset.y + (gravity ? determineGroundBaseY(position.x) : position.y);
    printLine("character name: " + item.elementName + "\n  position: " + description(position) +
              "\n  offset: " + description(offset) + "\n  y: " + numberText(y) + "\n  isDynamic: " +
              (dynamic ? "true" : "false") + "\n  useGravity: " + (gravity ? "true" : "false"));

    auto node = makeElement(image, position, size, item.zPosition, sceneObjectType::character);
    if (characterNodes) characterNodes->addChild(node);

    // A placement that names no class is read as friendly.
    node->charClassType =
        trovalinth::from<trovalinth::characterClassType>(item.charClassType.value_or("friendly"));
    holdDefinition(*node, found, definition);
    // The animation is read from working before the move on the next line leaves working
    // unspecified; swapping these two lines would lose it.
    node->animationOverrides = working.animation;
    node->characterOverrides = std::move(working);
    node->devices = takeDevices(node->characterOverrides);
    node->soundEffects = own && own->soundEffects ? *own->soundEffects : std::vector<trovalinth::GameSound>{};
    node->property_useGravity = gravity;
    node->property_objectName = item.name;
    node->imageOverride = image;
    node->physics = physics;
    // The record's fields as read, so the write-back can restore visibility, kind, class and
    // hiding exactly; rotation is not kept for characters.
    node->levelEntry = elementNode::LevelEntryAsRead{item.isVisible,
                                                     own.has_value(),
                                                     std::nullopt,
                                                     item.sceneObjectType,
                                                     item.charClassType,
                                                     item.hidesBehindObject,
                                                     {}};

    // The body takes characterBody's dynamic flag, not the logged one.
    if (node->elementType() != sceneObjectType::background)
        node->createPhysicsBody(body.category, body.contact, body.collision, gravity, body.isDynamic);
    node->addDistanceGuides();
    node->placeFromRecord();
}

void sceneEditor::addCheckpoint(const trovalinth::CheckPointLocation& location,
                                const trovalinth::CheckPointData& checkpoints) {
    // Position and size come from the location's devices alone; a missing one is the origin or (0,
    // 0).
    const CGPoint position = deviceValueOr<CGPoint>(location.devices, fieldList::position);
    const CGSize size = deviceValueOr<CGSize>(location.devices, fieldList::size);
    const trovalinth::GenericObject* definition =
        findWorkspaceObject(location.elementName, sceneObjectType::checkpoint);
    const std::string image = collectibleImage(location.image, checkpoints.image, definition);

    auto node = makeElement(image, position, size, location.zPosition, sceneObjectType::checkpoint);
    if (checkpointNodes) checkpointNodes->addChild(node);

    // Without a workspace definition the node is given no default properties at all.
    if (definition) holdDefinition(*node, definition, *definition);
    // Every checkpoint is shown with gravity and a static, non-dynamic body, standing on the
    // ground.
    node->property_useGravity = true;
    // imageOverride holds the definition's image, not the image chosen above, and is empty when no
    // definition was found.
    node->imageOverride = definition ? definition->image : std::nullopt;
    // The location itself is the node's record, so that what the scene does not show of it (its own
    // image or none, its visibility) is written back as it was.
    node->checkPointOverrides = location;
    node->devices = takeDevices(node->checkPointOverrides);

    node->createPhysicsBody(mask(collisionTypes::staticObjectBody), mask(collisionTypes::none),
                            mask(collisionTypes::none), true, false);
    node->placeFromRecord();
}

void sceneEditor::addCoin(const trovalinth::Coin& coin, const trovalinth::Coins& coins,
                          CGPoint repeatDistance) {
    const trovalinth::GenericObject* definition =
        findWorkspaceObject(coin.elementName, sceneObjectType::coin);
    const std::string image = collectibleImage(coin.image, coins.image, definition);
    const CGPoint position = deviceValueOr<CGPoint>(coin.devices, fieldList::position);
    const CGSize size = deviceValueOr<CGSize>(coin.devices, fieldList::size);
    // A coin that names no depth is drawn at z 1.
    const CGFloat z = coin.zPosition.value_or(1.0);
    const int64_t repeatCount = coin.repeatCount.value_or(0);
    const bool stacked = coin.stack.value_or(false);
    // A coin whose record names no gravity gets it only when its y is exactly 0: y 0 is grounded,
    // y 12 is not.
    const bool gravity = coin.useGravity ? *coin.useGravity : position.y == 0;

    auto node = makeElement(image, position, size, z, sceneObjectType::coin);
    if (coinNodes) coinNodes->addChild(node);

    if (definition) holdDefinition(*node, definition, *definition);
    node->imageOverride = image;
    node->property_useGravity = gravity;
    node->coinOverrides = coin;
    node->devices = takeDevices(node->coinOverrides);
    // Positions the write-back would ground are remembered as read, so that they are saved unchanged
    // until edited (few coins have any: one resting on the ground is mostly stored grounded).
    if (gravity && node->devices &&
        std::any_of(node->devices->begin(), node->devices->end(), [](const auto& entry) {
            // Only a position the write-back would ground triggers keeping the read list; one
            // entry per device, absent positions included.
            return entry.position && elementNode::groundedCoinPosition(*entry.position);
        })) {
        node->levelEntry.emplace();
        for (const auto& entry : *node->devices)
            node->levelEntry->coinPositions.push_back(entry.position);
    }

    if (repeatCount > kMostCopies)
        reportRefusedCopies(
            "coin \"" + coin.elementName.value_or("") + "\" at " + description(position),
            "repeatCount " + std::to_string(repeatCount),
            tooManyCopiesNotice("Coin \"" + coin.elementName.value_or("") + "\" at " + description(position),
                                std::to_string(repeatCount)));
    // Copies are made only when the coin is stacked or repeats at least once; a count of 0
    // unstacked adds none.
    if (stacked || repeatCount >= 1) node->addStackNode(stacked, repeatCount, repeatDistance);
    // The body is made after the copies and is never dynamic.
    node->createPhysicsBody(mask(collisionTypes::staticObjectBody), mask(collisionTypes::none),
                            mask(collisionTypes::none), gravity, false);
    node->placeFromRecord();
}

void sceneEditor::addArtifact(const trovalinth::Artifact& artifact, const trovalinth::Artifacts& artifacts) {
    const trovalinth::GenericObject* definition =
        findWorkspaceObject(artifact.elementName, sceneObjectType::artifact);
    const std::string image = collectibleImage(artifact.image, artifacts.image, definition);
    const CGPoint position = deviceValueOr<CGPoint>(artifact.devices, fieldList::position);
    const CGSize size = deviceValueOr<CGSize>(artifact.devices, fieldList::size);

    auto node =
        makeElement(image, position, size, artifact.zPosition.value_or(1.0), sceneObjectType::artifact);
    if (artifactNodes) artifactNodes->addChild(node);

    if (definition) holdDefinition(*node, definition, *definition);
    node->imageOverride = image;
    node->artifactOverrides = artifact;
    node->devices = takeDevices(node->artifactOverrides);
    // The scene shows the artifact's own opacity; the write-back takes it from the node.
    if (artifact.alpha) node->alpha = *artifact.alpha;

    // An artifact's body never has gravity and is never dynamic, so it stays where it is placed.
    node->createPhysicsBody(mask(collisionTypes::staticObjectBody), mask(collisionTypes::none),
                            mask(collisionTypes::none), false, false);
    node->placeFromRecord();
}

void sceneEditor::addShield(const trovalinth::Shield& shield, const trovalinth::Shields& shields) {
    const trovalinth::GenericObject* definition =
        findWorkspaceObject(shield.elementName, sceneObjectType::shield);
    const std::string image = collectibleImage(shield.image, shields.image, definition);
    const CGPoint position = deviceValueOr<CGPoint>(shield.devices, fieldList::position);
    const CGSize size = deviceValueOr<CGSize>(shield.devices, fieldList::size);

    // A shield that names no depth is drawn at z 1, like coins and artifacts.
    auto node = makeElement(image, position, size, shield.zPosition.value_or(1.0), sceneObjectType::shield);
    if (shieldsNodes) shieldsNodes->addChild(node);

    if (definition) holdDefinition(*node, definition, *definition);
    node->imageOverride = image;
    // The shield itself is the node's record (with the time the editor shows when it has none), so that
    // what the scene does not show of it is written back as it was.
    node->shieldOverrides = shield;
    // Only the node's record gets the 60 default; the shield given to this method is left
    // unchanged.
    node->shieldOverrides->timed = shield.timed.value_or(60);
    node->devices = takeDevices(node->shieldOverrides);

    // Like artifacts, a shield's body has no gravity and does not move.
    node->createPhysicsBody(mask(collisionTypes::staticObjectBody), mask(collisionTypes::none),
                            mask(collisionTypes::none), false, false);
    node->placeFromRecord();
}

} // namespace stagewright
