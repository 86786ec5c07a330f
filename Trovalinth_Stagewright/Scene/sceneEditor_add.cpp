// Adding elements and background images from the object library.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "platform/foundation/uuid.h"
#include "platform/scene/texture.h"

#include <cmath>

namespace stagewright {

using namespace platform;
using trovalinth::collisionTypes;
using trovalinth::sceneObjectType;

namespace {

// What an added element takes from its workspace definition.
struct DefinitionValues {
    std::optional<ElementDefinition> definition;
    // A character's definition, which its body is made from as an opened level makes it.
    const trovalinth::Character* character = nullptr;
    std::string image = "placeholder";
    bool useGravity = false;
    // Whether the definition names the gravity itself (an opened level then gives it that one).
    bool definitionGravity = false;
    bool isDynamic = false;
    std::string classText;
    std::string groundTypeText;
    std::vector<trovalinth::DeviceProperties> devices;
};

// The first definition of the list with that name whose kind is the one wanted.
template <class Record>
const Record* definitionNamed(const std::vector<Record>& list, const std::string& name,
                              sceneObjectType type) {
    for (const auto& record : list)
        if (record.elementName && *record.elementName == name && record.sceneObjectType &&
            fromRawName(*record.sceneObjectType) == type)
            return &record;
    return nullptr;
}

DefinitionValues definitionValues(const std::string& name, sceneObjectType type) {
    DefinitionValues v;
    const auto common = [&v](const auto& record) {
        v.image = record.image.value_or("placeholder");
        v.classText = record.objectClassType.value_or("none");
        v.devices = record.devices.value_or(std::vector<trovalinth::DeviceProperties>{});
    };
    if (type == sceneObjectType::obstacles) {
        if (const auto* found = definitionNamed(workspaceObstacles, name, type)) {
            v.definition = ElementDefinition(*found);
            common(*found);
            v.useGravity = found->useGravity.value_or(false);
            v.isDynamic = found->isDynamic.value_or(false);
        }
    } else if (type == sceneObjectType::character) {
        if (const auto* found = definitionNamed(workspaceCharacters, name, type)) {
            v.definition = ElementDefinition(*found);
            v.character = found;
            common(*found);
            // The definition's gravity, none where it names none. A flying enemy (a bee) stays in the
            // air where it is put, now and after an open.
            v.useGravity = found->useGravity.value_or(false);
            v.definitionGravity = found->useGravity.has_value();
        }
    } else if (const auto* found = definitionNamed(workspaceObjects, name, type)) {
        v.definition = ElementDefinition(*found);
        common(*found);
        v.useGravity = found->useGravity.value_or(false);
        v.isDynamic = found->isDynamic.value_or(false);
        v.groundTypeText = found->groundType.value_or("");
    }
    // Checkpoints, artifacts and shields keep no gravity of their own in a level: an opened level stands
    // every checkpoint on the ground and leaves artifacts and shields where they are placed, whatever
    // their definitions say. They are added with that gravity, so they stand where they will stand.
    if (type == sceneObjectType::checkpoint)
        v.useGravity = true;
    else if (type == sceneObjectType::artifact || type == sceneObjectType::shield)
        v.useGravity = false;
    // Nor is any of them or a coin ever dynamic in an opened level, whatever its definition says: a
    // dynamic body would fall out of view while the level is edited.
    if (type == sceneObjectType::checkpoint || type == sceneObjectType::coin ||
        type == sceneObjectType::artifact || type == sceneObjectType::shield)
        v.isDynamic = false;
    return v;
}

// The size of the element's picture in the workspace, fitted into 100 x 100.
CGSize fittedPictureSize(const std::string& image, sceneObjectType type) {
    SKSpriteNode sprite(nullptr, SKColor::clearColor(), CGSize{});
    std::optional<NSImage> picture;
    withWorkspaceAccess("Loading image error: ",
                        [&] { picture = readSceneImage(image, type, CGSize{}, true, true); });
    if (picture) {
        sprite.texture = textureFromImage(*picture);
        sprite.size = picture->size();
    }
    scaleToFit(sprite, 100, 100);
    return sprite.size;
}

} // namespace

void sceneEditor::addElement(const std::string& name, sceneObjectType type) {
    const DefinitionValues values = definitionValues(name, type);

    std::vector<trovalinth::objectClassType> classes =
        editValueOr(stringList(values.classText, stringListKind::objectClassList),
                    std::vector<trovalinth::objectClassType>{trovalinth::objectClassType::none});

    CGFloat x = navigationNodes ? std::abs(navigationNodes->position.x) : 0;
    CGFloat y = 0;
    collisionTypes category = collisionTypes::staticObjectBody;
    collisionTypes contact = collisionTypes::none;
    collisionTypes collision = collisionTypes::none;

    CGSize size{};
    const trovalinth::DeviceValue deviceSize =
        trovalinth::deviceValue(values.devices, trovalinth::fieldList::size);
    if (const auto* found = std::get_if<CGSize>(&deviceSize)) size = *found;

    CGFloat zPosition = 100;
    int64_t sequence = 0;
    switch (type) {
    case sceneObjectType::coin:
        zPosition = 50;
        break;
    case sceneObjectType::obstacles:
        // An obstacle stands on the floor, as an opened level has it: a dynamic one with gravity would
        // otherwise fall through the ground until the level is opened again.
        collision = collisionTypes::floor;
        if (size.width == 0 && size.height == 0) size = fittedPictureSize(values.image, type);
        break;
    case sceneObjectType::ground: {
        if (size.width == 0 && size.height == 0) size = {128, 64};
        x = 0;
        if (groundNodes && !groundNodes->children().empty())
            if (auto last = std::dynamic_pointer_cast<elementNode>(groundNodes->children().back()))
                x = last->position.x + last->frame().width();
        sequence = nextGroundSequence();
        y = frame().minY() + size.height * 0.5;
        category = collisionTypes::floor;
        contact = collisionTypes::floor;
        collision = collisionTypes::staticObjectBody;
        break;
    }
    default:
        if (size.width == 0 && size.height == 0) size = fittedPictureSize(values.image, type);
        break;
    }

    const std::string image = values.image.empty() ? "placeholder" : values.image;
    auto node = elementNode::make(image, UUID().uuidString(), CGPoint{x, y}, size, CGPoint{0.5, 0.5},
                                  zPosition, false, std::string(), type);

    const std::string classText = commaSeparatedString(EditValue(classes));
    switch (type) {
    case sceneObjectType::obstacles:
        if (node->obstacleOverrides) node->obstacleOverrides->objectClassType = classText;
        break;
    case sceneObjectType::character:
        if (node->characterOverrides) {
            node->characterOverrides->objectClassType = classText;
            // A definition that names no gravity leaves the game to stand a character whose record names
            // none on the ground where its y is 0: the record keeps the gravity it is shown with. One
            // the definition names is the definition's, and the record needs none of its own.
            if (!values.definitionGravity) node->characterOverrides->useGravity = values.useGravity;
        }
        break;
    case sceneObjectType::artifact:
        if (node->artifactOverrides) node->artifactOverrides->objectClassType = classText;
        break;
    default:
        break;
    }
    const std::shared_ptr<SKNode> layer = elementLayer(type);
    if (layer) layer->addChild(node);

    node->defaultViewProperties = values.definition;
    node->devices = std::vector<trovalinth::DeviceProperties>{};
    node->soundEffects = std::vector<trovalinth::GameSound>{};
    trovalinth::DeviceProperties entry;
    entry.deviceName = std::string(trovalinth::toString(trovalinth::deviceName::defaultDevice));
    entry.size = trovalinth::pointText(size.width, size.height);
    entry.position = trovalinth::pointText(x, y);
    entry.offset = "{0,0}";
    node->devices->push_back(std::move(entry));

    node->size = size;
    node->imageOverride = image;
    node->property_objectName = name;
    node->property_sceneObjectType = type;
    node->property_useGravity = values.useGravity;
    node->sequenceId = sequence;

    if (type == sceneObjectType::character) node->charClassType = trovalinth::characterClassType::friendly;
    if (type == sceneObjectType::ground && node->groundSection) {
        const auto kind = trovalinth::from<trovalinth::groundBaseType>(values.groundTypeText);
        node->groundSection->groundType = std::string(kind ? trovalinth::toString(*kind) : "Ground");
        node->groundSection->distance.reset();
        node->groundSection->image = image;
    }

    if (type == sceneObjectType::character && node->characterOverrides) {
        // The body an opened level and the game give the record as it is saved: the definition's masks,
        // its gravity and a dynamic body, so the character is shown where and as they show it (on top of
        // another element it is pushed aside now, not only after an open).
        const CharacterBody body = characterBody(
            *node->characterOverrides, values.character ? *values.character : trovalinth::Character{});
        node->property_useGravity = body.affectedByGravity;
        node->createPhysicsBody(body.category, body.contact, body.collision, body.affectedByGravity,
                                body.isDynamic);
    } else {
        node->createPhysicsBody(trovalinth::rawValue(category), trovalinth::rawValue(contact),
                                trovalinth::rawValue(collision), values.useGravity, values.isDynamic);
    }
    // A coin with gravity stands where a save and an open put it: x to one decimal.
    node->groundCoinPositions();
    node->placeFromRecord();

    if (!layer) return;
    markTabDirty();
    if (type == sceneObjectType::ground) reloadGround(false);
}

void sceneEditor::addBackground(const std::string& imageName) {
    const bool listed = backgroundList && backgroundList->backgrounds;
    const double zPosition = listed ? static_cast<double>(backgroundList->backgrounds->size()) + 1 : 1;

    trovalinth::BackgroundImage added;
    std::string image = "placeholder";
    if (const auto* found = definitionNamed(workspaceObjects, imageName, sceneObjectType::background))
        if (found->image && !found->image->empty()) image = *found->image;
    added.image = image;
    added.zPosition = zPosition;
    added.pinned = false;
    added.pinnedRanges = std::vector<trovalinth::PinnedRange>{};
    added.speed = 0;
    added.isVisible = true;
    added.id = UUID();

    if (listed) backgroundList->backgrounds->push_back(std::move(added));
    loadBackgrounds();
    if (listed) markTabDirty();
}

} // namespace stagewright
