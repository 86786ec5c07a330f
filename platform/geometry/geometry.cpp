/*
 * Formats geometry values as text, with each number passed through numberText so the output
 * ignores the locale.
 */
#include "platform/geometry/geometry.h"

#include "platform/foundation/numbertext.h"

namespace platform {

namespace {
std::string pair(CGFloat a, CGFloat b) {
    return "(" + numberText(a) + ", " + numberText(b) + ")";
}
} // namespace

std::string description(CGPoint p) {
    return pair(p.x, p.y);
}
std::string description(CGSize s) {
    return pair(s.width, s.height);
}
std::string description(CGVector v) {
    return pair(v.dx, v.dy);
}
// A rectangle nests its origin and size, for example "((0.0, 1.5), (2.0, 3.0))".
std::string description(const CGRect& r) {
    return "(" + description(r.origin) + ", " + description(r.size) + ")";
}

} // namespace platform
