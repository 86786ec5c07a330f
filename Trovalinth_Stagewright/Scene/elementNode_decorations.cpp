// Stack copies, the snap marker and the distance guide of an element node.

#include "Trovalinth_Stagewright/Scene/distanceNode.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneArtwork.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "platform/foundation/output.h"
#include "platform/scene/shape.h"
#include "platform/scene/texture.h"

#include <string_view>

namespace stagewright {

using namespace platform;
using trovalinth::pathDirection;
using trovalinth::sceneObjectType;

void reportRefusedCopies(const std::string& what, const std::string& value) {
    printLine(what + ": " + value + " would build more than the editor shows (" +
              std::to_string(kMostCopies) + " copies, or a picture of " +
              std::to_string(kLargestPicturePixels) + " pixels); it is shown once");
}

void elementNode::addStackNode(bool stack, int64_t repeatCount, CGPoint offset) {
    if (repeatCount == 0 || repeatCount > kMostCopies) return;
    CGPoint at = stack ? CGPoint{0, offset.y + size.height * 0.5} : CGPoint{offset.x + size.width * 0.5, 0};
    for (int64_t k = 1; k < repeatCount; ++k) {
        auto copy = SKSpriteNode::withTexture(texture);
        copy->name = "stack_" + std::to_string(k);
        copy->size = size;
        copy->zPosition = zPosition;
        copy->position = at;
        addChild(copy);
        if (stack)
            at.y += offset.y + size.height * 0.5;
        else
            at.x += offset.x + size.width * 0.5;
    }
}

void elementNode::removeStackNodes() {
    const auto snapshot = children();
    for (const auto& child : snapshot)
        if (std::string_view(child->name).starts_with("stack_")) child->removeFromParent();
}

void elementNode::addSnapMarker() {
    if (auto old = childNode("snapToImage")) old->removeFromParent();
    auto marker = SKSpriteNode::withTexture(sceneArtwork("snapto"));
    marker->size = {40, 40};
    const CGFloat w = size.width, h = size.height;
    switch (snaptoLocation) {
    case pathDirection::top:
        marker->position = {0, h * 0.5};
        break;
    case pathDirection::right:
        marker->position = {w * 0.5, 0};
        break;
    case pathDirection::left:
        marker->position = {-w * 0.5, 0};
        break;
    case pathDirection::bottom:
        marker->position = {0, -h * 0.5};
        break;
    default:
        marker->position = {0, 0};
        break;
    }
    marker->anchorPoint = {0.5, 0.5};
    marker->name = "snapToImage";
    marker->zPosition = 100000;
    addChild(marker);
}

std::shared_ptr<SKShapeNode> dashedGuideLine(CGPoint from, CGPoint to) {
    CGPath path;
    path.move(from);
    path.addLine(to);
    auto line = SKShapeNode::withPath(path.copy(0, {10, 5}));
    line->strokeColor = SKColor::redColor();
    line->lineWidth = 2;
    line->lineCap = CGLineCap::round;
    return line;
}

void elementNode::addDistanceGuides() {
    const trovalinth::DeviceProperties* entry = stagewright::entryServingDefaultDevice(devices);
    if (!entry || !entry->distance) {
        // The workspace definition's default-device entry, for obstacles and characters.
        const ElementDefinition* definition = defaultViewProperties ? &*defaultViewProperties : nullptr;
        if (const auto* obstacle = definition ? std::get_if<trovalinth::Obstacle>(definition) : nullptr) {
            const std::string wanted = obstacle->elementName.value_or("");
            for (const auto& candidate : workspaceObstacles)
                if (candidate.elementName == wanted) {
                    entry = stagewright::entryServingDefaultDevice(candidate.devices);
                    break;
                }
        } else if (const auto* character =
                       definition ? std::get_if<trovalinth::Character>(definition) : nullptr) {
            const std::string wanted = character->elementName.value_or("");
            for (const auto& candidate : workspaceCharacters)
                if (candidate.elementName == wanted) {
                    entry = stagewright::entryServingDefaultDevice(candidate.devices);
                    break;
                }
        }
    }
    if (!entry || !entry->distance) return;

    if (distanceGuideNode) distanceGuideNode->removeFromParent();
    const CGFloat value = trovalinth::toCGPoint(*entry->distance).x;
    const CGFloat d = property_sceneObjectType == sceneObjectType::character ? -value : value;

    auto guide = distanceNode::make();
    for (auto line : {dashedGuideLine({0, 0}, {d, 0}), dashedGuideLine({0, 10}, {0, -10}),
                      dashedGuideLine({d, 10}, {d, -10})}) {
        line->zPosition = -10;
        guide->addChild(line);
    }
    guide->position = {0, 0};
    distanceGuideNode = guide;
    addChild(guide);
}

} // namespace stagewright
