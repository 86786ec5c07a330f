// The element node: creation, its record of the kind, the resize handle and the definition's name.

#include "Trovalinth_Stagewright/Scene/elementNode.h"

#include "Trovalinth_Stagewright/Scene/distanceNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"
#include "Trovalinth_Stagewright/Scene/shapeNode.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/OpenNotices.h"
#include "platform/scene/texture.h"

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

namespace {

// The placeholder at the size asked for; at its own size for none (0 x 0) or one larger than drawn.
NSImage placeholderPicture(CGSize requested) {
    const NSImage placeholder = placeholderImage();
    // A request of 0 x 0 or one above what the editor draws gets the placeholder unscaled; a
    // failed resize also falls back to it.
    if ((requested.width == 0 && requested.height == 0) || largerThanDrawn(requested)) return placeholder;
    return resized(placeholder, requested.width, requested.height).value_or(placeholder);
}

} // namespace

elementNode::elementNode() : SKSpriteNode(nullptr, SKColor::clearColor(), CGSize{}) {}

elementNode::elementNode(std::shared_ptr<SKTexture> texture, SKColor color, CGSize size)
    : SKSpriteNode(std::move(texture), color, size) {}

elementNode::~elementNode() = default;

std::shared_ptr<elementNode> elementNode::make(const std::string& imageName, const std::string& name,
                                               CGPoint position, CGSize size, CGPoint anchorPoint,
                                               CGFloat zPosition, bool repeatedNode,
                                               const std::optional<std::string>& repeatParentNode,
                                               sceneObjectType type) {
    // The kind is set before the image loads because loadElementImage reads elementType() to find
    // the picture.
    auto node = std::make_shared<elementNode>(SKTexture::empty(), SKColor::clearColor(), size);
    node->property_sceneObjectType = type;
    node->loadElementImage(imageName, size);
    // The size after loading is the picture's, not necessarily the one requested; it is kept and
    // written back after the other fields are set.
    const CGSize loadedSize = node->size;

    node->name = name;
    node->anchorPoint = anchorPoint;
    node->zPosition = zPosition;
    node->repeatedNode = repeatedNode;
    node->repeatParentNode = repeatParentNode.value_or("");
    node->property_sceneObjectType = type;
    node->size = loadedSize;

    // Every non-repeated node gets a resize handle by default; coins and backgrounds turn it off
    // below.
    bool addHandle = !repeatedNode;
    switch (type) {
    case sceneObjectType::obstacles:
        // Each kind starts with a fresh override record carrying the image name; a ground node
        // gets an empty section without it, and a background keeps the name in backgroundImagename
        // instead.
        node->obstacleOverrides = trovalinth::Obstacle{};
        node->obstacleOverrides->image = imageName;
        break;
    case sceneObjectType::character:
        node->characterOverrides = trovalinth::Character{};
        node->characterOverrides->image = imageName;
        node->zRotation = 0;
        break;
    case sceneObjectType::checkpoint:
        node->checkPointOverrides = trovalinth::CheckPointLocation{};
        node->checkPointOverrides->image = imageName;
        break;
    case sceneObjectType::coin:
        node->coinOverrides = trovalinth::Coin{};
        node->coinOverrides->image = imageName;
        addHandle = false;
        break;
    case sceneObjectType::shield:
        node->shieldOverrides = trovalinth::Shield{};
        node->shieldOverrides->image = imageName;
        break;
    case sceneObjectType::artifact:
        node->artifactOverrides = trovalinth::Artifact{};
        node->artifactOverrides->image = imageName;
        break;
    case sceneObjectType::ground:
        node->groundSection = trovalinth::GroundSection{};
        break;
    case sceneObjectType::background:
        node->backgroundImagename = imageName;
        addHandle = false;
        break;
    case sceneObjectType::levelEnd:
    case sceneObjectType::phaseEnd:
    case sceneObjectType::none:
        break;
    }

    // Placement runs after size, anchor and the override record are set, since it depends on them.
    if (type == sceneObjectType::ground)
        node->position = position;
    else
        node->placeFromRecord();
    // The handle is sized from the loaded height, not the requested one.
    if (addHandle) node->addChild(shapeNode::makeSizer(node->size.height));
    return node;
}

void elementNode::loadElementImage(const std::string& imageName, CGSize requested) {
    const sceneObjectType type = elementType();
    std::optional<NSImage> image;
    bool reached = false; // whether the workspace folder could be read at all
    // A size of 0 x 0 asks readSceneImage for the picture at its own size.
    auto read = [&](CGSize size) {
        const bool ownSize = size.width == 0 && size.height == 0;
        withWorkspaceAccess("Loading image error: ", [&] {
            // Set only when withWorkspaceAccess actually runs the closure, which separates an
            // unreadable picture from an unreachable workspace.
            reached = true;
            image = readSceneImage(imageName, type, size, ownSize, false);
        });
    };
    read(requested);
    // A size that asks for a picture larger than the editor draws shows the image at its own size.
    if (!image && largerThanDrawn(requested)) {
        // The refusal is printed and kept as a notice before the retry, so the author learns why
        // the element shows at another size.
        reportRefusedCopies(std::string(trovalinth::toString(type)) + " \"" + imageName + "\"",
                            "size " + description(requested),
                            tooLargePictureNotice(elementKindName(std::string(trovalinth::typeName(type))) +
                                                      " with the picture \"" + imageName + "\"",
                                                  requested));
        read(CGSize{});
    }
    // A picture that is there but cannot be read (a folder, a pipe, a file that holds no picture) shows
    // the placeholder a missing one shows, at the element's size: the element stays seen and can be
    // picked. Without access to the workspace the node stays without a picture.
    if (!image && reached) image = placeholderPicture(requested);
    // With no picture at all the node keeps its empty texture and the size it was created with.
    if (!image) return;
    texture = textureFromImage(*image);
    // The node takes the picture's size, so the requested size only takes effect through what
    // readSceneImage returns.
    size = image->size();
}

std::string elementNode::defaultProperties(defaultValueType as) const {
    // Only the elementName request is answered; other requests, or a node with no definition, give
    // "".
    if (as != defaultValueType::elementName || !defaultViewProperties) return "";
    // Every alternative of the definition variant has an optional elementName, so one generic
    // lambda serves them all.
    return std::visit([](const auto& definition) { return definition.elementName.value_or(""); },
                      static_cast<const ElementDefinition::variant&>(*defaultViewProperties));
}

void elementNode::storeDefaultDeviceSize() {
    const sceneObjectType type = elementType();
    // Ground and background nodes are skipped before the device list is touched, so they never
    // gain an empty list.
    if (type == sceneObjectType::ground || type == sceneObjectType::background) return;
    if (!devices) devices.emplace();
    trovalinth::DeviceProperties* entry = entryServingDefaultDevice();
    // With no entry serving the default device, one named defaultDevice is appended and written
    // to.
    if (!entry) {
        trovalinth::DeviceProperties fresh;
        fresh.deviceName = std::string(trovalinth::toString(trovalinth::deviceName::defaultDevice));
        devices->push_back(std::move(fresh));
        entry = &devices->back();
    }
    // The node's current width and height become the entry's size text, replacing any earlier one.
    entry->size = trovalinth::pointText(size.width, size.height);
}

sceneEditor* elementNode::editorScene() const {
    SKNode* p = parent();
    if (!p) return nullptr;
    // The grandparent is tried first, so a node inside a layer node reaches the scene above that
    // layer; otherwise the parent itself is tried.
    if (auto* grand = dynamic_cast<sceneEditor*>(p->parent())) return grand;
    return dynamic_cast<sceneEditor*>(p);
}

const trovalinth::DeviceProperties*
entryServingDefaultDevice(const std::optional<std::vector<trovalinth::DeviceProperties>>& devices) {
    if (!devices) return nullptr;
    for (const auto& entry : *devices) {
        // An entry's deviceName text can list several devices; the first entry in list order
        // naming defaultDevice among them wins, and an absent name is parsed as "".
        const auto listed =
            trovalinth::typeToList<trovalinth::typeList::deviceNameType>(entry.deviceName.value_or(""));
        for (auto device : listed)
            if (device == trovalinth::deviceName::defaultDevice) return &entry;
    }
    return nullptr;
}

trovalinth::DeviceProperties* elementNode::entryServingDefaultDevice() {
    // Reuses the const search over the node's own list; the returned pointer points into devices
    // and is invalidated if that list grows.
    return const_cast<trovalinth::DeviceProperties*>(stagewright::entryServingDefaultDevice(devices));
}

} // namespace stagewright
