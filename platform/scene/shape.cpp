/*
 * Builds shape nodes from common paths, each through withPath, and gives a shape's box in the
 * node's own space, grown for a visible stroke.
 */
#include "platform/scene/shape.h"

namespace platform {

std::shared_ptr<SKShapeNode> SKShapeNode::rectOf(CGSize size) {
    // Centred on the node: a size of 10 x 4 gives the rectangle from (-5, -2), 10 wide and 4 high.
    return withPath(CGPath::rect({-size.width / 2, -size.height / 2, size.width, size.height}));
}

std::shared_ptr<SKShapeNode> SKShapeNode::withRect(const CGRect& rect) {
    return withPath(CGPath::rect(rect));
}

std::shared_ptr<SKShapeNode> SKShapeNode::circleOfRadius(CGFloat radius) {
    return withPath(CGPath::ellipse({-radius, -radius, 2 * radius, 2 * radius}));
}

std::shared_ptr<SKShapeNode> SKShapeNode::ellipseOf(CGSize size) {
    return withPath(CGPath::ellipse({-size.width / 2, -size.height / 2, size.width, size.height}));
}

std::shared_ptr<SKShapeNode> SKShapeNode::withPoints(const std::vector<CGPoint>& points) {
    return withPath(CGPath::lines(points));
}

CGRect SKShapeNode::contentRect() const {
    const CGRect r = path->boundingBox();
    // The box grows only when the stroke shows: a line width of 4 with a glow of 2 grows each side
    // by 4.
    const double grow = strokeColor.alpha > 0 && lineWidth > 0 ? lineWidth / 2 + glowWidth : 0;
    return {r.minX() - grow, r.minY() - grow, r.width() + 2 * grow, r.height() + 2 * grow};
}

} // namespace platform
