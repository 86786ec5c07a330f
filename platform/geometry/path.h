#pragma once
// A path of straight and curved segments, for shape nodes and polygon physics bodies.
// Subpaths start with a move; a close joins back to the subpath's start.
//
// Copies share their elements until one of them changes (many shape nodes show the same small
// rectangle: they hold one list of its elements between them). An empty path holds nothing.

#include "platform/geometry/geometry.h"

#include <memory>
#include <vector>

namespace platform {

class CGPath {
public:
    enum class ElementType {
        moveToPoint,
        addLineToPoint,
        addQuadCurveToPoint,
        addCurveToPoint,
        closeSubpath
    };
    struct Element {
        ElementType type;
        // 1 point for move/line, 2 for a quadratic curve (control, end), 3 for a cubic (c1, c2, end), 0 for
        // close.
        std::vector<CGPoint> points;
        friend bool operator==(const Element&, const Element&) = default;
    };

    CGPath() = default;
    static CGPath rect(const CGRect& r);
    static CGPath ellipse(const CGRect& in);
    // A path through the points (an open polyline; closed when `close`).
    static CGPath lines(const std::vector<CGPoint>& between, bool close = false);

    void move(CGPoint to);
    // A line from the current point (a move when the path is empty).
    void addLine(CGPoint to);
    void addLines(const std::vector<CGPoint>& between);
    void addQuadCurve(CGPoint to, CGPoint control);
    void addCurve(CGPoint to, CGPoint control1, CGPoint control2);
    void addRect(const CGRect& r);
    void addEllipse(const CGRect& in);
    void closeSubpath();

    const std::vector<Element>& elements() const;
    bool isEmpty() const { return !shared_ || shared_->elements.empty(); }
    CGPoint currentPoint() const { return shared_ ? shared_->current : CGPoint{}; }
    // The smallest box holding every point on the path (curves flattened). Worked out once, when first
    // asked after a change (a shape's box is asked for on every hit test and frame).
    CGRect boundingBox() const;

    // Each subpath as a list of points, curves flattened into short lines; a closed subpath does not
    // repeat its first point and reports closed.
    struct Polyline {
        std::vector<CGPoint> points;
        bool closed = false;
        friend bool operator==(const Polyline&, const Polyline&) = default;
    };
    std::vector<Polyline> polylines() const;

    // The dashes of this path as open subpaths: `lengths` alternate drawn and gap lengths, `phase`
    // is how far into the pattern the path starts. A pattern with a negative length or summing to zero
    // gives a copy of the path.
    CGPath copy(double dashingWithPhase, const std::vector<double>& lengths) const;

    // Even-odd containment of a point in the closed area of the path.
    bool contains(CGPoint p) const;

    friend bool operator==(const CGPath& a, const CGPath& b);

private:
    struct Shared {
        std::vector<Element> elements;
        CGPoint current;
        CGPoint subpathStart;
        // The bounding box, while `boxKnown`.
        mutable CGRect box;
        mutable bool boxKnown = false;
    };
    // The elements to change: this path's own (copied first when other paths share them), with the box
    // to be worked out again.
    Shared& changed();

    std::shared_ptr<Shared> shared_;
};

using CGMutablePath = CGPath;

} // namespace platform
