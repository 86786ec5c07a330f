// The resize handle of an element node.

#include "Trovalinth_Stagewright/Scene/shapeNode.h"

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"

#include <algorithm>

namespace stagewright {

using namespace platform;

namespace {

// The rectangle of `size` from the origin. Every element has a handle of one size: that path is built
// once, and the handles' copies share its elements.
CGPath handleRect(CGSize size) {
    // Built on the first call and then reused, so every 10 by 10 handle copies one stored path.
    static const CGSize common{10, 10};
    static const CGPath commonRect = CGPath::rect({{0, 0}, common});
    // Only an exact 10 by 10 size takes the shared path; any other size, such as 6 by 6, builds a
    // new rectangle.
    return size == common ? commonRect : CGPath::rect({{0, 0}, size});
}

} // namespace

shapeNode::shapeNode(SizerType type, bool userInteraction, CGSize size)
    : SKShapeNode(handleRect(size)), sizeType(type) {
    isUserInteractionEnabled = userInteraction;
}

// The square's lower left corner stands at (0, parentHeight / 2): for a parent 80 high that is (0,
// 40), so the square reaches 10 up and 10 right from there.
std::shared_ptr<shapeNode> shapeNode::makeSizer(CGFloat parentHeight) {
    auto handle = make(SizerType::top, true, {10, 10});
    handle->name = "nodeSizer";
    handle->strokeColor = SKColor::blackColor();
    handle->lineWidth = 1.0;
    handle->fillColor = SKColor::blackColor();
    handle->position = {0, parentHeight * 0.5};
    return handle;
}

void shapeNode::mouseDown(const SKMouseEvent&) {
    auto* sprite = dynamic_cast<SKSpriteNode*>(parent());
    // Without a sprite parent nothing is recorded, so any earlier press is kept, or there is none
    // and drags do nothing.
    if (!sprite) return;
    const CGSize size = sprite->size;
    // A parent without height has no proportion to keep: its width then stays as it is.
    press_ = std::make_unique<Press>(Press{.startingSize = size,
                                           .startingPosition = position,
                                           .imageRatio = size.height != 0 ? size.width / size.height : 0});
    printLine("imageRatio: " + numberText(press_->imageRatio));
}

void shapeNode::mouseDragged(const SKMouseEvent& event) {
    // A right handle never resizes.
    if (sizeType != SizerType::top) return;
    auto* sprite = dynamic_cast<SKSpriteNode*>(parent());
    if (!sprite || !press_) return;
    // Set only once a real step is taken, so a click without a drag leaves mouseUp with nothing to
    // do.
    isDragging = true;
    const CGFloat ly = event.location(*sprite).y;
    // Example: starting height 60, handle at y 30, pointer at y 50 gives h = 60 - (30 - 50) = 80,
    // and with ratio 2 a width of 160; a pointer far below clamps h to 1.
    const CGFloat h =
        std::max(minimumHeight, press_->startingSize.height - (press_->startingPosition.y - ly));
    const CGFloat w = press_->imageRatio != 0 ? h * press_->imageRatio : press_->startingSize.width;
    sprite->size = {w, h};
    position = {0, h * 0.5};

    // Only an element node in a scene updates the position text.
    if (auto* element = dynamic_cast<elementNode*>(sprite))
        if (sceneEditor* scene = element->editorScene())
            scene->setSelectedPositionText("{" + trovalinth::format(sprite->position.x, "%.0f") + ", " +
                                           trovalinth::format(sprite->position.y, "%.0f") + " }");
}

void shapeNode::mouseUp(const SKMouseEvent&) {
    if (!isDragging) return;
    isDragging = false;
    auto* element = dynamic_cast<elementNode*>(parent());
    if (!element) return;

    // The new size is stored and the tab marked dirty before the body is rebuilt, and even when
    // there is no body.
    element->storeDefaultDeviceSize();
    if (sceneEditor* scene = element->editorScene()) scene->markTabDirty();

    if (!element->physicsBody) return;
    // The old body is kept so its masks, gravity and dynamic flags can be copied; a background
    // element is left with no body at all.
    const SKPhysicsBodyPtr old = element->physicsBody;
    element->physicsBody.reset();
    if (element->property_sceneObjectType == trovalinth::sceneObjectType::background) return;
    element->createPhysicsBody(old->categoryBitMask, old->contactTestBitMask,
                               trovalinth::rawValue(trovalinth::collisionTypes::none), old->affectedByGravity,
                               old->isDynamic);
}

} // namespace stagewright
