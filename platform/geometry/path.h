#pragma once
// A path of straight and curved segments, for shape nodes and polygon physics bodies.
// Subpaths start with a move; a close joins back to the subpath's start.

#include "platform/geometry/geometry.h"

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

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    CGPoint currentPoint() const { return current_; }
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

    friend bool operator==(const CGPath& a, const CGPath& b) {
        return a.elements_ == b.elements_ && a.current_ == b.current_ && a.subpathStart_ == b.subpathStart_;
    }

private:
    void changed() { boxKnown_ = false; }

    std::vector<Element> elements_;
    CGPoint current_;
    CGPoint subpathStart_;
    // The bounding box, while `boxKnown_`.
    mutable CGRect box_;
    mutable bool boxKnown_ = false;
};

using CGMutablePath = CGPath;

} // namespace platform
