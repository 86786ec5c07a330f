/*
 * Builds sprite nodes and gives their box in the node's own space; both constructors pass the
 * texture, size and anchor point fields to SKNodeFieldPlaces::measure.
 */
#include "platform/scene/sprite.h"

#include "platform/scene/texture.h"

namespace platform {

SKSpriteNode::SKSpriteNode() : SKNode(SKNodeKind::sprite) {
    SKNodeFieldPlaces::measure(*this, texture, size, anchorPoint);
}

SKSpriteNode::SKSpriteNode(std::shared_ptr<SKTexture> t, SKColor c, CGSize s)
    : SKNode(SKNodeKind::sprite), texture(std::move(t)), size(s), color(c) {
    SKNodeFieldPlaces::measure(*this, texture, size, anchorPoint);
}

std::shared_ptr<SKSpriteNode> SKSpriteNode::withTexture(std::shared_ptr<SKTexture> texture) {
    // A null texture gives a sprite of size (0, 0).
    const CGSize s = texture ? texture->size() : CGSize{};
    return make(std::move(texture), SKColor::whiteColor(), s);
}

std::shared_ptr<SKSpriteNode> SKSpriteNode::withImageNamed(const std::string& name) {
    return withTexture(SKTexture::named(name));
}

std::shared_ptr<SKSpriteNode> SKSpriteNode::withColor(SKColor color, CGSize size) {
    return make(nullptr, color, size);
}

void SKSpriteNode::scale(CGSize to) {
    // A zero dimension keeps its scale at 1 instead of dividing by zero: size 32 x 0 scaled to 64
    // x 10 gives xScale 2, yScale 1.
    xScale = size.width != 0 ? to.width / size.width : 1;
    yScale = size.height != 0 ? to.height / size.height : 1;
}

CGRect SKSpriteNode::contentRect() const {
    // The anchor point is a fraction of the size: anchor (0.5, 0.5) on 40 x 20 gives the box from
    // (-20, -10).
    return {-anchorPoint.x * size.width, -anchorPoint.y * size.height, size.width, size.height};
}

} // namespace platform
