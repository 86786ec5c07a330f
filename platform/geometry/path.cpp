/*
 * Builds paths as a list of move, line, curve and close elements held in one block that copies
 * share, and works out geometry from them. Every mutator goes through changed(), which gives the
 * path a block of its own before writing and drops the cached box, so a change to one copy never
 * shows in another. polylines() flattens curves into points and is what boundingBox(), copy() for
 * dashing and contains() all work from. The current point and subpath start kept in the block let
 * lines and curves continue from where the last element ended, and let a close return to the
 * start.
 */
#include "platform/geometry/path.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Control-point distance of a quarter ellipse drawn with one cubic curve.
constexpr double kKappa = 0.5522847498307936;
// Each curve becomes this many straight segments when flattened.
constexpr int kCurveSteps = 16;

// Straight interpolation: t = 0 gives a, t = 1 gives b. Nested calls evaluate curves by de
// Casteljau.
CGPoint lerp(CGPoint a, CGPoint b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
double distance(CGPoint a, CGPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
} // namespace

const std::vector<CGPath::Element>& CGPath::elements() const {
    // A path with no block still returns a reference, so the empty list lives here.
    static const std::vector<Element> none;
    return shared_ ? shared_->elements : none;
}

bool operator==(const CGPath& a, const CGPath& b) {
    // Paths sharing one block, or both without one, are equal without comparing elements. A
    // missing block compares as no elements with default points.
    if (a.shared_ == b.shared_) return true;
    return a.elements() == b.elements() && a.currentPoint() == b.currentPoint() &&
           (a.shared_ ? a.shared_->subpathStart : CGPoint{}) ==
               (b.shared_ ? b.shared_->subpathStart : CGPoint{});
}

CGPath::Shared& CGPath::changed() {
    // The block is copied only while another path holds it. A path that is the sole holder is
    // written in place.
    if (!shared_)
        shared_ = std::make_shared<Shared>();
    else if (shared_.use_count() > 1)
        shared_ = std::make_shared<Shared>(*shared_);
    // The copied block carries the old cached box, so it is marked stale here on every change.
    shared_->boxKnown = false;
    return *shared_;
}

CGPath CGPath::rect(const CGRect& r) {
    CGPath p;
    p.addRect(r);
    return p;
}

CGPath CGPath::ellipse(const CGRect& in) {
    CGPath p;
    p.addEllipse(in);
    return p;
}

CGPath CGPath::lines(const std::vector<CGPoint>& between, bool close) {
    CGPath p;
    p.addLines(between);
    // Closing is skipped for no points, since there would be no subpath to close.
    if (close && !between.empty()) p.closeSubpath();
    return p;
}

void CGPath::move(CGPoint to) {
    Shared& s = changed();
    s.elements.push_back({ElementType::moveToPoint, {to}});
    s.current = s.subpathStart = to;
}

void CGPath::addLine(CGPoint to) {
    // On an empty path a line only sets the start point and draws no segment.
    if (isEmpty()) {
        move(to);
        return;
    }
    Shared& s = changed();
    s.elements.push_back({ElementType::addLineToPoint, {to}});
    s.current = to;
}

void CGPath::addLines(const std::vector<CGPoint>& between) {
    if (between.empty()) return;
    move(between.front());
    for (size_t i = 1; i < between.size(); ++i)
        addLine(between[i]);
}

void CGPath::addQuadCurve(CGPoint to, CGPoint control) {
    // An empty path has no current point of its own, so the curve starts from the default point
    // after an implicit move.
    if (isEmpty()) move(currentPoint());
    Shared& s = changed();
    s.elements.push_back({ElementType::addQuadCurveToPoint, {control, to}});
    s.current = to;
}

void CGPath::addCurve(CGPoint to, CGPoint control1, CGPoint control2) {
    if (isEmpty()) move(currentPoint());
    Shared& s = changed();
    s.elements.push_back({ElementType::addCurveToPoint, {control1, control2, to}});
    s.current = to;
}

void CGPath::addRect(const CGRect& r) {
    move({r.minX(), r.minY()});
    addLine({r.maxX(), r.minY()});
    addLine({r.maxX(), r.maxY()});
    addLine({r.minX(), r.maxY()});
    closeSubpath();
}

void CGPath::addEllipse(const CGRect& in) {
    const double cx = in.midX(), cy = in.midY();
    const double rx = in.width() / 2, ry = in.height() / 2;
    const double kx = rx * kKappa, ky = ry * kKappa;
    // Counter-clockwise from the right-most point, as the platform draws it.
    move({cx + rx, cy});
    addCurve({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    addCurve({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    addCurve({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    addCurve({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    closeSubpath();
}

void CGPath::closeSubpath() {
    // Closing twice in a row, or closing an empty path, changes nothing.
    if (isEmpty() || shared_->elements.back().type == ElementType::closeSubpath) return;
    Shared& s = changed();
    s.elements.push_back({ElementType::closeSubpath, {}});
    // After a close the next line or curve continues from the subpath's start.
    s.current = s.subpathStart;
}

std::vector<CGPath::Polyline> CGPath::polylines() const {
    std::vector<Polyline> out;
    CGPoint cur;
    for (const auto& e : elements()) {
        switch (e.type) {
        case ElementType::moveToPoint:
            out.push_back({{e.points[0]}, false});
            cur = e.points[0];
            break;
        case ElementType::addLineToPoint:
            // A line after a close with no move starts a new polyline at the closed subpath's
            // start.
            if (out.empty() || out.back().closed) out.push_back({{cur}, false});
            out.back().points.push_back(e.points[0]);
            cur = e.points[0];
            break;
        case ElementType::addQuadCurveToPoint:
        case ElementType::addCurveToPoint: {
            if (out.empty() || out.back().closed) out.push_back({{cur}, false});
            const CGPoint p0 = cur;
            for (int i = 1; i <= kCurveSteps; ++i) {
                const double t = static_cast<double>(i) / kCurveSteps;
                CGPoint p;
                if (e.type == ElementType::addQuadCurveToPoint) {
                    p = lerp(lerp(p0, e.points[0], t), lerp(e.points[0], e.points[1], t), t);
                } else {
                    const CGPoint a = lerp(p0, e.points[0], t), b = lerp(e.points[0], e.points[1], t),
                                  c = lerp(e.points[1], e.points[2], t);
                    p = lerp(lerp(a, b, t), lerp(b, c, t), t);
                }
                // The last step takes the exact end point, so rounding in the interpolation cannot
                // leave a gap before the next element.
                out.back().points.push_back(i == kCurveSteps ? e.points.back() : p);
            }
            cur = e.points.back();
            break;
        }
        case ElementType::closeSubpath:
            if (!out.empty() && !out.back().closed) {
                auto& pts = out.back().points;
                // A subpath that ends on its start drops the duplicate. For example, an ellipse
                // flattens to 1 + 4 × 16 = 65 points and keeps 64.
                if (pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
                out.back().closed = true;
                cur = pts.front();
            }
            break;
        }
    }
    return out;
}

CGRect CGPath::boundingBox() const {
    if (!shared_) return {};
    // The cache lives in the shared block, so copies that share elements also share a computed
    // box.
    if (shared_->boxKnown) return shared_->box;
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& pl : polylines()) {
        for (const auto& p : pl.points) {
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    shared_->box = {x0, y0, x1 - x0, y1 - y0};
    shared_->boxKnown = true;
    return shared_->box;
}

CGPath CGPath::copy(double phase, const std::vector<double>& lengths) const {
    double total = 0;
    for (double l : lengths) {
        // A negative, NaN or infinite length returns this path unchanged. The copy shares this
        // path's block.
        if (!(l >= 0) || !std::isfinite(l)) return *this;
        total += l;
    }
    if (lengths.empty() || !(total > 0)) return *this;

    CGPath out;
    for (const auto& pl : polylines()) {
        std::vector<CGPoint> pts = pl.points;
        // Repeating the first point makes the closing edge of a closed subpath dashed too.
        if (pl.closed && !pts.empty()) pts.push_back(pts.front());
        // Each subpath starts the pattern afresh at the phase.
        double offset = std::fmod(phase, total);
        if (offset < 0) offset += total;
        size_t index = 0;
        // This finds the dash or gap the phase falls in. For lengths {3, 2} and phase 4, the loop
        // subtracts 3, stops at index 1 with offset 1, and leaves 1 unit of gap. It ends because
        // total is above zero.
        while (offset >= lengths[index]) {
            offset -= lengths[index];
            index = (index + 1) % lengths.size();
        }
        double leftInDash = lengths[index] - offset;
        // Even indices are dashes and odd indices are gaps.
        bool drawing = index % 2 == 0;
        bool open = false; // a dash is being drawn
        // A dash that runs past a corner continues with further lines in the same subpath. Each
        // new dash starts with a move.
        for (size_t i = 1; i < pts.size(); ++i) {
            CGPoint a = pts[i - 1];
            const CGPoint b = pts[i];
            double segment = distance(a, b);
            // Zero-length segments are skipped. A zero-length dash still gives a move and a line
            // to the same point.
            while (segment > 0) {
                const double step = std::min(segment, leftInDash);
                const CGPoint end = lerp(a, b, step / segment);
                if (drawing) {
                    if (!open) {
                        out.move(a);
                        open = true;
                    }
                    out.addLine(end);
                }
                a = end;
                segment -= step;
                leftInDash -= step;
                // The tolerance lets a dash end despite floating-point leftovers from the
                // subtraction.
                if (leftInDash <= 1e-12) {
                    index = (index + 1) % lengths.size();
                    leftInDash = lengths[index];
                    drawing = index % 2 == 0;
                    open = false;
                }
            }
        }
    }
    return out;
}

bool CGPath::contains(CGPoint p) const {
    bool inside = false;
    for (const auto& pl : polylines()) {
        const auto& pts = pl.points;
        // Polylines with fewer than three points enclose no area. Any other open polyline is
        // treated as closed by the wrap-around edge from the last point to the first.
        if (pts.size() < 3) continue;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const CGPoint a = pts[i], b = pts[j];
            // The edge is counted when it straddles the point's height and crosses the horizontal
            // ray to its right. Each crossing flips inside, which gives even-odd containment
            // across all subpaths.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace platform
