#pragma once
// A node that fills and strokes a path.

#include "platform/geometry/path.h"
#include "platform/scene/color.h"
#include "platform/scene/node.h"

#include <memory>
#include <vector>

namespace platform {

enum class CGLineCap { butt = 0, round = 1, square = 2 };
enum class CGLineJoin { miter = 0, round = 1, bevel = 2 };

class SKShapeNode : public SKNode {
public:
    SKShapeNode() : SKShapeNode(CGPath{}) {}
    explicit SKShapeNode(CGPath p) : SKNode(SKNodeKind::shape), path(std::move(p)) {
        SKNodeFieldPlaces::measure(*this, path, strokeColor, lineWidth, glowWidth);
    }

    static std::shared_ptr<SKShapeNode> withPath(CGPath path) {
        return std::make_shared<SKShapeNode>(std::move(path));
    }
    // A rectangle of that size centred on the node.
    static std::shared_ptr<SKShapeNode> rectOf(CGSize size);
    static std::shared_ptr<SKShapeNode> withRect(const CGRect& rect);
    static std::shared_ptr<SKShapeNode> circleOfRadius(CGFloat radius);
    static std::shared_ptr<SKShapeNode> ellipseOf(CGSize size);
    // An open polyline through the points.
    static std::shared_ptr<SKShapeNode> withPoints(const std::vector<CGPoint>& points);

    SKNodeField<CGPath, SKNodeFieldId::path> path;
    SKColor fillColor = SKColor::clearColor();
    SKNodeField<SKColor, SKNodeFieldId::strokeColor> strokeColor{SKColor::whiteColor()};
    SKNodeField<CGFloat, SKNodeFieldId::lineWidth> lineWidth{1};
    CGLineCap lineCap = CGLineCap::butt;
    CGLineJoin lineJoin = CGLineJoin::miter;
    SKNodeField<CGFloat, SKNodeFieldId::glowWidth> glowWidth{0};
    bool isAntialiased = true;

    bool hasContent() const override { return !path->isEmpty(); }
    // The path's box, grown by half the line width when it is stroked.
    CGRect contentRect() const override;
};

using SKShapeNodePtr = std::shared_ptr<SKShapeNode>;

} // namespace platform
