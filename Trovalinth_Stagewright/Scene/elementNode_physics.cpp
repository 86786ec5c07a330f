// The physics body of an element node: the outline of its texture, with the caller's masks and flags.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "platform/foundation/output.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

namespace {

// The alpha cut-off handed to outlineBody when it traces the texture outline.
constexpr float kAlphaThreshold = 0.6f;

// An absent image name is replaced by the fallback text.
std::string imageText(const std::optional<std::string>& image, const char* fallback) {
    return image ? *image : std::string(fallback);
}

// The image named in the zero-size message, by the node's element type.
std::string zeroSizeImage(const elementNode& node) {
    // Each element type reads the image from its own overrides. Missing overrides or a missing
    // image give that type's fallback text.
    switch (node.elementType()) {
    case sceneObjectType::obstacles:
        return imageText(node.obstacleOverrides ? node.obstacleOverrides->image : std::nullopt,
                         "no obstacle image");
    case sceneObjectType::character:
        return imageText(node.characterOverrides ? node.characterOverrides->image : std::nullopt,
                         "no enemy/friend image");
    case sceneObjectType::coin:
        return imageText(node.coinOverrides ? node.coinOverrides->image : std::nullopt, "no coin image");
    case sceneObjectType::shield:
        return imageText(node.shieldOverrides ? node.shieldOverrides->image : std::nullopt,
                         "no shield image");
    case sceneObjectType::artifact:
        return imageText(node.artifactOverrides ? node.artifactOverrides->image : std::nullopt,
                         "no artifact image");
    case sceneObjectType::ground:
        return imageText(node.groundSection ? node.groundSection->image : std::nullopt, "no ground image");
    case sceneObjectType::background: {
        const sceneEditor* scene = node.editorScene();
        // A background looks for its backgroundAssociatedId in the editor scene's list and uses
        // the first match. Having no scene, no list or no match gives the fallback.
        if (scene && scene->backgroundList && scene->backgroundList->backgrounds)
            for (const auto& image : *scene->backgroundList->backgrounds)
                if (image.id == node.backgroundAssociatedId)
                    return imageText(image.image, "no background image");
        return "no background image";
    }
    default:
        return "no defined image";
    }
}

} // namespace

void elementNode::createPhysicsBody(uint32_t categoryBitMask, uint32_t contactTestBitMask,
                                    uint32_t collisionBitMask, bool affectedByGravity, bool isDynamic) {
    // The texture's size is used only when both sides of the node's size are zero. A size like 0
    // by 10 goes straight on.
    CGSize bodySize = size;
    if (bodySize.width == 0 && bodySize.height == 0 && texture) bodySize = texture->size();
    // Returning here leaves any existing physicsBody unchanged.
    if (bodySize.width == 0 && bodySize.height == 0) {
        printLine("Physics size zero for " + name + ", type: " +
                  std::string(trovalinth::toString(elementType())) + ", image: " + zeroSizeImage(*this));
        return;
    }
    // The body is cut from the texture outline at bodySize. If outlineBody gives null, the null is
    // still stored, which removes any earlier body.
    auto body = outlineBody(texture, kAlphaThreshold, bodySize);
    if (body) {
        body->affectedByGravity = affectedByGravity;
        body->isDynamic = isDynamic;
        // Rotation is always locked, whatever the caller passes.
        body->allowsRotation = false;
        body->categoryBitMask = categoryBitMask;
        body->contactTestBitMask = contactTestBitMask;
        body->collisionBitMask = collisionBitMask;
    }
    physicsBody = body;
}

void elementNode::rebuildPhysicsBody(uint32_t categoryBitMask, uint32_t contactTestBitMask,
                                     uint32_t collisionBitMask, bool affectedByGravity, bool isDynamic) {
    // Background nodes never receive a body. For all other types this is the same as
    // createPhysicsBody.
    if (property_sceneObjectType == sceneObjectType::background) return;
    createPhysicsBody(categoryBitMask, contactTestBitMask, collisionBitMask, affectedByGravity, isDynamic);
}

} // namespace stagewright
