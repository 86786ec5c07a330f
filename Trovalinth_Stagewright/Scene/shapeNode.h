#pragma once
// The resize handle of an element node: a small black square on the element's top edge that the author
// drags up or down. The element's width follows its height in the proportion it had at mouse-down, and
// on release the element's physics body is rebuilt for the new size.

#include "platform/scene/shape.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace stagewright {

class shapeNode : public platform::SKShapeNode {
public:
    // Which edge the handle drags; only a top handle resizes.
    enum class SizerType : uint8_t { top, right };

    shapeNode() = default;
    // A handle whose path is the rectangle of `size` with its lower left corner at the handle's origin.
    shapeNode(SizerType sizeType, bool userInteraction, platform::CGSize size);
    static std::shared_ptr<shapeNode> make(SizerType sizeType, bool userInteraction, platform::CGSize size) {
        return std::make_shared<shapeNode>(sizeType, userInteraction, size);
    }
    // The handle every builder gives an element: top, interactive, 10 x 10, named "nodeSizer", black,
    // standing at the middle of the parent's top edge (for the parent's height).
    static std::shared_ptr<shapeNode> makeSizer(platform::CGFloat parentHeight);

    bool isSelected = false;
    std::optional<SizerType> sizeType;
    // From the first drag step of a top handle until mouse-up.
    bool isDragging = false;

    // What the last mouse-down on the handle read: the parent's size and the handle's own position, and
    // the parent's width divided by its height (0 for a parent without height).
    struct Press {
        platform::CGSize startingSize;
        platform::CGPoint startingPosition;
        platform::CGFloat imageRatio = 0;
    };
    // None before the first mouse-down (with a sprite for parent). Every element has a handle and few
    // are ever pressed: it is held apart.
    const Press* press() const { return press_.get(); }

    void mouseDown(const platform::SKMouseEvent& event) override;
    void mouseDragged(const platform::SKMouseEvent& event) override;
    void mouseUp(const platform::SKMouseEvent& event) override;

    // The smallest height a drag gives an element, in points.
    static constexpr platform::CGFloat minimumHeight = 1;

private:
    std::unique_ptr<Press> press_;
};

} // namespace stagewright
