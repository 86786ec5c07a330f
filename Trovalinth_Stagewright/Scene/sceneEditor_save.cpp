// Writing the scene back into the level it was built from: every element node becomes a new record of
// its kind, and what the scene does not show (record ids, visibility, a section's anchor and extra
// values, hidden ground sections, the level's own texts for unchanged settings) is carried from the
// records the nodes and the level hold, so a load and a save change nothing the user did not edit.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"

#include <algorithm>

namespace stagewright {

using namespace platform;
using trovalinth::DeviceProperties;
using trovalinth::GameSound;

namespace {

// The element nodes among a layer's direct children, in child order (none without the layer).
std::vector<const elementNode*> elementChildren(const std::shared_ptr<SKNode>& layer) {
    std::vector<const elementNode*> nodes;
    if (!layer) return nodes;
    nodes.reserve(layer->children().size());
    for (const auto& child : layer->children())
        if (const auto* node = dynamic_cast<const elementNode*>(child.get())) nodes.push_back(node);
    return nodes;
}

// A list the node carries, as the record stores it: the node's list (an empty one when it has none),
// except that an empty list stays absent where the record it was read from had none.
template <class T>
std::optional<std::vector<T>> carriedList(const std::optional<std::vector<T>>& fromNode, bool recordHadList) {
    if (fromNode && !fromNode->empty()) return fromNode;
    if (!recordHadList) return std::nullopt;
    return std::vector<T>{};
}

// The element name of a collectible: its own record's, else the node's definition's; a record that
// has neither keeps having none, a node without a record gets the (possibly empty) definition's.
template <class Own> std::optional<std::string> collectibleName(const elementNode& node, const Own& own) {
    if (own && own->elementName) return own->elementName;
    std::string name = node.defaultProperties(defaultValueType::elementName);
    if (name.empty() && own) return std::nullopt;
    return name;
}

// A depth the loader defaulted to 1.0 stays absent when the record had none and it is unchanged.
template <class Own> std::optional<double> collectibleDepth(const elementNode& node, const Own& own) {
    if (own && !own->zPosition && node.zPosition == 1.0) return std::nullopt;
    return node.zPosition;
}

// The rotation an obstacle writes: the node's, without the values it only took over from its
// definition (values the level's own record did not give and that equal the definition's). Absent when
// nothing of its own is left and the level's record had no rotation.
std::optional<trovalinth::RotationProperties>
ownRotation(const std::optional<trovalinth::RotationProperties>& node,
            const std::optional<trovalinth::RotationProperties>& definition,
            const std::optional<trovalinth::RotationProperties>& original) {
    if (!node || !definition) return node;
    trovalinth::RotationProperties own = *node;
    bool any = false;
    auto keep = [&](auto field) {
        auto& value = own.*field;
        const bool given = original && (*original).*field;
        if (!given && value && (*definition).*field == value) value.reset();
        if (value) any = true;
    };
    keep(&trovalinth::RotationProperties::rotation);
    keep(&trovalinth::RotationProperties::rotateForever);
    keep(&trovalinth::RotationProperties::rotateDuration);
    keep(&trovalinth::RotationProperties::rotationPin);
    keep(&trovalinth::RotationProperties::rotateType);
    keep(&trovalinth::RotationProperties::rotateDelay);
    keep(&trovalinth::RotationProperties::rotateCount);
    if (!any && !original) return std::nullopt;
    return own;
}

template <class T> const T* definitionAs(const elementNode& node) {
    if (!node.defaultViewProperties) return nullptr;
    return std::get_if<T>(&static_cast<const ElementDefinition::variant&>(*node.defaultViewProperties));
}

// Writes the records made from a layer's children over `list` (made when absent), each where it stands
// and as soon as it is made; records past the last one made go. `make(child, into)` adds the records of
// one child. Whether the list changed.
template <class T, class Make>
bool writeOver(std::optional<std::vector<T>>& list, const std::shared_ptr<SKNode>& layer, Make make) {
    bool changed = !list;
    if (!list) list.emplace();
    size_t at = 0;
    std::vector<T> made;
    if (layer)
        for (const auto& child : layer->children()) {
            made.clear();
            make(*child, made);
            for (T& item : made) {
                if (at == list->size()) {
                    list->push_back(std::move(item));
                    changed = true;
                } else if (!platform::plist::valueEqual((*list)[at], item)) {
                    (*list)[at] = std::move(item);
                    changed = true;
                }
                ++at;
            }
        }
    if (at < list->size()) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(at), list->end());
        changed = true;
    }
    return changed;
}

// The record of each element node among a layer's children, made by `save`.
template <class T> auto each(T (*save)(const elementNode&)) {
    return [save](const SKNode& child, std::vector<T>& into) {
        if (const auto* node = dynamic_cast<const elementNode*>(&child)) into.push_back(save(*node));
    };
}

// A collectible's record: its own record (a fresh one when it has none) with the node's element name and
// device list.
template <class T> T collectibleRecord(const elementNode& node, const HeapOptional<T>& own) {
    T record = own ? *own : T{};
    record.elementName = collectibleName(node, own);
    record.devices = carriedList(node.devices, !own || own->devices);
    return record;
}

trovalinth::Artifact saveArtifact(const elementNode& node) {
    const auto& own = node.artifactOverrides;
    trovalinth::Artifact artifact = collectibleRecord(node, own);
    artifact.zPosition = collectibleDepth(node, own);
    artifact.image = own ? own->image : std::nullopt;
    artifact.alpha =
        own && !own->alpha && node.alpha == 1.0 ? std::nullopt : std::optional<double>(node.alpha);
    return artifact;
}

trovalinth::Shield saveShield(const elementNode& node) {
    trovalinth::Shield shield = collectibleRecord(node, node.shieldOverrides);
    shield.zPosition = collectibleDepth(node, node.shieldOverrides);
    return shield;
}

trovalinth::Coin saveCoin(const elementNode& node) {
    const auto& own = node.coinOverrides;
    trovalinth::Coin coin = collectibleRecord(node, own);
    coin.zPosition = collectibleDepth(node, own);
    // A coin with gravity rests on the ground: its positions are written with y 0 and x to one decimal
    // (a text that already says so as written), but for those still as they were read: opening and
    // saving a level does not move what nobody touched. (An edit grounds the node's own at once.)
    if (node.property_useGravity && coin.devices)
        elementNode::groundCoinPositions(*coin.devices, node.levelEntry
                                                            ? node.levelEntry->coinPositions
                                                            : std::vector<std::optional<std::string>>{});
    // A coin without its own gravity flag keeps having none while the flag it reads as (on where its
    // position's y is 0) is the node's.
    bool implied = true;
    if (coin.devices) {
        const auto position = trovalinth::deviceValue(*coin.devices, trovalinth::fieldList::position);
        if (const auto* p = std::get_if<CGPoint>(&position)) implied = p->y == 0;
    }
    if (!(own && !own->useGravity && node.property_useGravity == implied))
        coin.useGravity = node.property_useGravity;
    return coin;
}

trovalinth::CheckPointLocation saveCheckpoint(const elementNode& node) {
    trovalinth::CheckPointLocation location = collectibleRecord(node, node.checkPointOverrides);
    location.zPosition = node.zPosition;
    return location;
}

} // namespace

void sceneEditor::saveToLevel(const std::optional<UUID>& levelId) {
    if (!levelId || !owningTab_) return;
    // Only the level this scene holds: a scene that never loaded it (or was emptied since) would
    // otherwise write an empty level over it.
    if (levelLoaded != levelId) return;
    const std::vector<trovalinth::Level>& levels = owningTab_->levelConfig();
    const auto found = std::find_if(levels.begin(), levels.end(), [&](const trovalinth::Level& level) {
        return level.id && *level.id == *levelId;
    });
    if (found == levels.end()) return;
    const size_t position = static_cast<size_t>(found - levels.begin());

    // The levels are changed where they are, each part of this one replaced as soon as it is made (its
    // id stays), so a large level's old and new records are never all held at once; levels someone
    // else holds as well stay as they are for them, and a copy is changed instead.
    std::vector<trovalinth::Level>* own = owningTab_->levelConfigInPlace();
    std::optional<std::vector<trovalinth::Level>> copy;
    if (!own) own = &copy.emplace(levels);
    trovalinth::Level& level = (*own)[position];
    bool changed = false;
    const auto put = [&](auto& field, auto fresh) {
        if (platform::plist::valueEqual(field, fresh)) return;
        field = std::move(fresh);
        changed = true;
    };
    put(level.settings, saveSettings(level.settings));
    put(level.background, std::optional(saveBackground(level.background)));
    put(level.ground, std::optional(saveGround()));
    // The element lists are written over one record at a time: a large level's old and new records of
    // one kind are never all held at once. A kind's record that is absent is made, without its texts.
    const auto over = [&](auto& list, const std::shared_ptr<SKNode>& layer, auto make) {
        if (writeOver(list, layer, make)) changed = true;
    };
    const auto within = [&](auto& record) -> auto& {
        if (!record) {
            record.emplace();
            changed = true;
        }
        return *record;
    };
    over(level.obstacles, obstacleNodes, [&](const SKNode& child, auto& into) { saveObstacle(child, into); });
    over(level.characters, characterNodes,
         [&](const SKNode& child, auto& into) { saveCharacter(child, into); });
    over(within(level.artifacts).artifacts, artifactNodes, each(saveArtifact));
    over(within(level.shields).shields, shieldsNodes, each(saveShield));
    over(within(level.coins).coins, coinNodes, each(saveCoin));
    over(within(level.checkpoints).locations, checkpointNodes, each(saveCheckpoint));
    if (!changed) return;
    if (copy)
        owningTab_->setLevelConfig(std::move(*copy));
    else
        owningTab_->levelConfigRewritten();
}

void sceneEditor::levelSaved() {
    if (!coinNodes) return;
    for (const auto& child : coinNodes->children())
        if (auto* node = dynamic_cast<elementNode*>(child.get())) node->forgetUngroundedCoinPositions();
}

trovalinth::LevelSettings sceneEditor::saveSettings(const trovalinth::LevelSettings& current) const {
    // The level's own record carries its id, scroll orientation and font colour; each of the four
    // values the scene holds keeps the level's text when that text still reads as the scene's value.
    trovalinth::LevelSettings settings = current;
    if (!(current.anchorPoint && trovalinth::toCGPoint(*current.anchorPoint) == sceneAnchorPoint))
        settings.anchorPoint = trovalinth::pointText(sceneAnchorPoint.x, sceneAnchorPoint.y);
    const auto mode = static_cast<trovalinth::SKSceneScaleMode>(static_cast<int>(sceneScaleMode));
    if (!(trovalinth::scaleModeFromString(current.scaleMode) == mode && !current.scaleMode.empty()))
        settings.scaleMode = std::string(trovalinth::description(mode));
    if (!(current.size && trovalinth::toCGSize(*current.size) == sceneSize))
        settings.size = trovalinth::pointText(sceneSize.width, sceneSize.height);
    if (trovalinth::from<trovalinth::sceneOrientationType>(current.sceneOrientation) != sceneOrientation)
        settings.sceneOrientation = std::string(trovalinth::toString(sceneOrientation));
    return settings;
}

trovalinth::Background
sceneEditor::saveBackground(const std::optional<trovalinth::Background>& current) const {
    trovalinth::Background background;
    // The images are edited in the scene's working copy, the sounds in the level's own record.
    background.backgrounds =
        backgroundList ? backgroundList->backgrounds : std::vector<trovalinth::BackgroundImage>{};
    background.soundEffects = current ? current->soundEffects : std::vector<GameSound>{};
    return background;
}

std::vector<std::pair<const elementNode*, size_t>> sceneEditor::groundOrder() const {
    std::vector<const elementNode*> nodes = elementChildren(groundNodes);
    std::stable_sort(nodes.begin(), nodes.end(), [](const elementNode* a, const elementNode* b) {
        return a->sequenceId.value_or(0) < b->sequenceId.value_or(0);
    });
    std::vector<std::pair<const elementNode*, size_t>> order;
    order.reserve(nodes.size() + hiddenGround.size());
    for (const elementNode* node : nodes)
        order.emplace_back(node, 0);
    // A hidden section has no node: it goes back to its place in the level's list. (A section hidden
    // by an edit still has its node until the ground is rebuilt, and is written from that.)
    for (size_t hidden = 0; hidden < hiddenGround.size(); ++hidden)
        order.insert(order.begin() +
                         static_cast<std::ptrdiff_t>(std::min(hiddenGround[hidden].first, order.size())),
                     {nullptr, hidden});
    return order;
}

void sceneEditor::removeFromGroundOrder(const elementNode& node) {
    std::vector<std::pair<const elementNode*, size_t>> order = groundOrder();
    std::erase_if(order, [&](const auto& entry) { return entry.first == &node; });
    for (size_t place = 0; place < order.size(); ++place)
        if (!order[place].first) hiddenGround[order[place].second].first = place;
}

std::vector<trovalinth::GroundSection> sceneEditor::saveGround() const {
    std::vector<trovalinth::GroundSection> ground;
    for (const auto& [node, hidden] : groundOrder()) {
        if (!node) {
            ground.push_back(hiddenGround[hidden].second);
            continue;
        }
        // The node's section carries everything the scene does not show (its id, anchor point, extra
        // values); the per-device values are the node's.
        trovalinth::GroundSection section =
            node->groundSection ? *node->groundSection : trovalinth::GroundSection{};
        section.devices = carriedList(node->devices, !node->groundSection || node->groundSection->devices);
        ground.push_back(std::move(section));
    }
    return ground;
}

void sceneEditor::saveObstacle(const SKNode& child, std::vector<trovalinth::ObstacleLevelItem>& into) const {
    const auto* node = dynamic_cast<const elementNode*>(&child);
    if (!node || node->repeatedNode) return;
    const auto& original = node->levelEntry;

    trovalinth::ObstacleLevelItem item;
    item.elementName = node->defaultProperties(defaultValueType::elementName);
    item.name = node->property_objectName.value_or("");
    item.zPosition = node->zPosition;
    item.isVisible = original ? original->isVisible : std::nullopt;

    const trovalinth::Obstacle* definition = definitionAs<trovalinth::Obstacle>(*node);
    const auto rotation =
        ownRotation(node->rotationOverrides, definition ? definition->rotationProperties : std::nullopt,
                    original ? original->rotation : std::nullopt);
    const bool hadRecord = node->obstacleOverrides.has_value();
    const bool hasDevices = node->devices && !node->devices->empty();
    const bool hasSounds = node->soundEffects && !node->soundEffects->empty();
    if (hadRecord || hasDevices || hasSounds || node->animationOverrides || rotation) {
        trovalinth::Obstacle properties = hadRecord ? *node->obstacleOverrides : trovalinth::Obstacle{};
        // A record made here has no id: the next open gives it one, and two saves stay the same.
        if (!hadRecord) properties.id.reset();
        properties.animation = node->animationOverrides;
        properties.devices = carriedList(node->devices, !hadRecord || properties.devices);
        properties.soundEffects = carriedList(node->soundEffects, !hadRecord || properties.soundEffects);
        properties.rotationProperties = rotation;
        item.properties = std::move(properties);
    }
    into.push_back(std::move(item));
}

void sceneEditor::saveCharacter(const SKNode& child,
                                std::vector<trovalinth::CharacterLevelItem>& into) const {
    const auto* node = dynamic_cast<const elementNode*>(&child);
    if (!node) return;
    const auto& original = node->levelEntry;

    trovalinth::CharacterLevelItem item;
    item.elementName = node->defaultProperties(defaultValueType::elementName);
    item.name = node->property_objectName.value_or("");
    // The level's own text while the node shows the class it reads as (an absent class shows as
    // friendly, a text naming no class as none).
    if (original && node->charClassType == trovalinth::from<trovalinth::characterClassType>(
                                               original->charClassType.value_or("friendly")))
        item.charClassType = original->charClassType;
    else if (node->charClassType)
        item.charClassType = std::string(trovalinth::toString(*node->charClassType));
    item.zPosition = node->zPosition;
    if (!node->property_hidesBehindObject.empty())
        item.hidesBehindObject = node->property_hidesBehindObject;
    else
        item.hidesBehindObject = original ? original->hidesBehindObject : std::string();
    item.sceneObjectType = original ? original->sceneObjectType : std::nullopt;
    item.isVisible = original ? original->isVisible : std::nullopt;

    if (node->characterOverrides) {
        // A character read from the level keeps its record's absent lists absent (and without a record
        // has none); one made in the scene writes empty ones.
        const bool hadRecord = !original || original->hadRecord;
        trovalinth::Character properties = *node->characterOverrides;
        properties.animation = node->animationOverrides;
        properties.devices = carriedList(node->devices, !original || (hadRecord && properties.devices));
        properties.soundEffects =
            carriedList(node->soundEffects, !original || (hadRecord && properties.soundEffects));
        // A character read without a record of its own writes none while nothing was given to it.
        trovalinth::Character untouched;
        untouched.id = properties.id;
        if (hadRecord || !platform::plist::fieldsEqual(properties, untouched))
            item.properties = std::move(properties);
    }
    into.push_back(std::move(item));
}

} // namespace stagewright
