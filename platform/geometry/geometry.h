#pragma once
// Plain 2D geometry values used by the scene layer, the engine and the editor.
// Coordinates are y-up; sizes may be zero or negative.

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    static constexpr CGPoint zero() { return {}; }
    friend constexpr bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    static constexpr CGSize zero() { return {}; }
    friend constexpr bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGVector {
    CGFloat dx = 0;
    CGFloat dy = 0;
    static constexpr CGVector zero() { return {}; }
    friend constexpr bool operator==(const CGVector&, const CGVector&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr CGRect() = default;
    constexpr CGRect(CGPoint o, CGSize s) : origin(o), size(s) {}
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) : origin{x, y}, size{w, h} {}
    static constexpr CGRect zero() { return {}; }

    // Standardised edges: a negative width or height extends the other way.
    CGFloat minX() const { return std::min(origin.x, origin.x + size.width); }
    CGFloat maxX() const { return std::max(origin.x, origin.x + size.width); }
    CGFloat minY() const { return std::min(origin.y, origin.y + size.height); }
    CGFloat maxY() const { return std::max(origin.y, origin.y + size.height); }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGFloat width() const { return std::abs(size.width); }
    CGFloat height() const { return std::abs(size.height); }
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open on the maximum edges, like the platform's rectangle test.
    bool contains(CGPoint p) const {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool intersects(const CGRect& o) const {
        if (isEmpty() || o.isEmpty()) return false;
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    // Smallest rectangle holding both; an empty rectangle contributes nothing.
    CGRect unionWith(const CGRect& o) const {
        if (isEmpty() && size.width == 0 && size.height == 0 && origin == CGPoint{}) return o;
        const CGFloat x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        const CGFloat x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend constexpr bool operator==(const CGRect&, const CGRect&) = default;
};

// These values as texts: "(x, y)", "(w, h)", "(dx, dy)".
std::string description(CGPoint p);
std::string description(CGSize s);
std::string description(CGVector v);
std::string description(const CGRect& r);

} // namespace platform
