/*
 * Orders pinned ranges by the lower bound of their range text; a range with no text orders as 0.
 */
#include "Trovalinth/Structs/background.h"

#include "Trovalinth/Extensions/textparsers.h"

namespace trovalinth {

namespace {
CGFloat orderKey(const PinnedRange& r) {
    return r.range ? toCGFloatRange(*r.range).lowerBound : 0;
}
} // namespace

bool operator<(const PinnedRange& a, const PinnedRange& b) {
    return orderKey(a) < orderKey(b);
}

} // namespace trovalinth
