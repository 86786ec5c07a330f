#pragma once
// Outlines of textures for physics bodies: the pixels whose alpha is above a threshold are traced,
// the outline simplified and split into convex pieces small enough for the physics engine.

#include "platform/geometry/geometry.h"

#include <cstddef>
#include <vector>

class QImage;

namespace platform {

using OutlinePolygon = std::vector<CGPoint>;

// Largest number of vertices of one convex piece (the physics engine's polygon limit).
inline constexpr std::size_t kMaxOutlinePieceVertices = 8;

// Boundary loops of the cells whose alpha is above `alphaThreshold` (0...1): outer boundaries run
// counter-clockwise, holes clockwise, in cell coordinates with y up (cell (0, 0) is the image's
// bottom-left). Images larger than `maxGrid` on a side are sampled into at most that many cells;
// cells that touch only at a corner are joined so loops never touch. Loops are simplified within
// `tolerance` cells without crossing one another.
struct OutlineGrid {
    int width = 0;  // cells across
    int height = 0; // cells up
    std::vector<OutlinePolygon> loops;
};
OutlineGrid traceAlphaOutline(const QImage& image, double alphaThreshold, int maxGrid = 128,
                              double tolerance = 1.0);

// Splits simple polygons (outer loops counter-clockwise, holes clockwise, none touching) into convex
// pieces of at most `maxVertices` vertices, counter-clockwise, covering the same area.
std::vector<OutlinePolygon> convexPieces(const std::vector<OutlinePolygon>& loops,
                                         std::size_t maxVertices = kMaxOutlinePieceVertices);

// The convex pieces of a texture's outline laid out at `size`, centred on the origin, y up,
// counter-clockwise. A fully transparent or empty image, or a zero size, gives no pieces.
std::vector<OutlinePolygon> textureOutlinePieces(const QImage& image, double alphaThreshold, CGSize size);

// True when no two edges of the closed polygon meet except neighbours at their shared vertex.
bool isSimplePolygon(const OutlinePolygon& polygon);

// Signed area (positive counter-clockwise).
double polygonArea(const OutlinePolygon& polygon);

} // namespace platform
