/*
 * Turns a texture's alpha channel into convex polygons for physics bodies. traceAlphaOutline
 * samples pixels into a grid of cells, fills diagonal-only contacts, and walks the boundary edges
 * into loops. It then simplifies each loop with Douglas-Peucker, moving a loop to a finer
 * tolerance whenever it touches itself or another loop. convexPieces cuts those loops into
 * horizontal slabs and merges stacked trapezoids into convex pieces. textureOutlinePieces keeps
 * the cell-space pieces in a mutex-guarded map keyed by image and threshold, then scales and
 * centres them for each requested size.
 */
#include "platform/scene/physicsoutline.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

// Every coordinate handled before the final layout is a whole number of cells, so the predicates
// below are exact in double arithmetic.
double cross(const CGPoint& o, const CGPoint& a, const CGPoint& b) {
    // Positive when o→a→b turns counter-clockwise, zero when the three points are collinear; for
    // example o=(0,0), a=(1,0), b=(0,1) gives 1.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Only a bounding-box test: callers use it after cross() is zero, so p is already known to lie on
// the line through a and b.
bool onSegment(const CGPoint& p, const CGPoint& a, const CGPoint& b) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

int sign(double v) {
    return (v > 0) - (v < 0);
}

// True when the closed segments ab and cd share any point.
bool segmentsTouch(const CGPoint& a, const CGPoint& b, const CGPoint& c, const CGPoint& d) {
    const int d1 = sign(cross(a, b, c)), d2 = sign(cross(a, b, d));
    const int d3 = sign(cross(c, d, a)), d4 = sign(cross(c, d, b));
    // Proper crossing: the ends of each segment lie strictly on opposite sides of the other
    // segment.
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    // Collinear and endpoint contacts count as touching, which is why loopsTouch must skip
    // neighbouring edges that share a vertex.
    if (d1 == 0 && onSegment(c, a, b)) return true;
    if (d2 == 0 && onSegment(d, a, b)) return true;
    if (d3 == 0 && onSegment(a, c, d)) return true;
    if (d4 == 0 && onSegment(b, c, d)) return true;
    return false;
}

// Drops vertices that lie on the straight line through their neighbours.
OutlinePolygon withoutStraightVertices(const OutlinePolygon& loop) {
    OutlinePolygon out = loop;
    bool changed = true;
    // Passes repeat until nothing is removed, because removing one vertex can make its neighbour
    // straight; the loop stops at fewer than 3 vertices.
    while (changed && out.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
            const CGPoint& a = out[(i + out.size() - 1) % out.size()];
            const CGPoint& c = out[(i + 1) % out.size()];
            if (cross(a, out[i], c) == 0) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // After the erase, the vertex now at i has new neighbours, so i is stepped back to
                // look at it again; for i == 0 the unsigned value wraps and ++i brings it back to
                // 0.
                --i;
            }
        }
    }
    return out;
}

double distanceToSegment(const CGPoint& p, const CGPoint& a, const CGPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
    // t is the projection onto ab, clamped to the segment; for a=(0,0), b=(4,0), p=(5,3), t is 5/4
    // clamped to 1, giving hypot(1,3) from (4,0).
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Douglas-Peucker on the open run from index `first` to `last` of `loop` (indices wrap).
void simplifyRun(const OutlinePolygon& loop, std::size_t first, std::size_t last, double tolerance,
                 std::vector<bool>& keep) {
    const std::size_t n = loop.size();
    // Steps forward from first to last, wrapping past the end; for n=10, first=8, last=2 this
    // gives 4.
    const std::size_t span = (last + n - first) % n;
    // With fewer than two steps there is no interior vertex to test.
    if (span < 2) return;
    double best = -1;
    std::size_t bestIndex = first;
    for (std::size_t k = 1; k < span; ++k) {
        const std::size_t i = (first + k) % n;
        const double d = distanceToSegment(loop[i], loop[first], loop[last]);
        if (d > best) {
            best = d;
            bestIndex = i;
        }
    }
    // Split at the farthest vertex only when it lies beyond the tolerance; otherwise every
    // interior vertex of the run stays dropped.
    if (best > tolerance) {
        keep[bestIndex] = true;
        simplifyRun(loop, first, bestIndex, tolerance, keep);
        simplifyRun(loop, bestIndex, last, tolerance, keep);
    }
}

OutlinePolygon simplifyLoop(const OutlinePolygon& loop, double tolerance) {
    // Loops of four vertices or fewer, such as a rectangle, and a tolerance of zero or less return
    // the loop unchanged.
    if (tolerance <= 0 || loop.size() <= 4) return loop;
    // Anchor at the first vertex and the one farthest from it.
    std::size_t far = 0;
    double farDistance = -1;
    for (std::size_t i = 1; i < loop.size(); ++i) {
        const double d = std::hypot(loop[i].x - loop[0].x, loop[i].y - loop[0].y);
        if (d > farDistance) {
            farDistance = d;
            far = i;
        }
    }
    std::vector<bool> keep(loop.size(), false);
    // The two anchors split the loop into two open runs, 0→far and far→0, which together cover
    // every vertex.
    keep[0] = keep[far] = true;
    simplifyRun(loop, 0, far, tolerance, keep);
    simplifyRun(loop, far, 0, tolerance, keep);
    OutlinePolygon out;
    for (std::size_t i = 0; i < loop.size(); ++i)
        if (keep[i]) out.push_back(loop[i]);
    // Dropping vertices can leave kept ones that are collinear.
    out = withoutStraightVertices(out);
    // A loop that would collapse or turn over keeps its full shape.
    const double before = polygonArea(loop), after = out.size() >= 3 ? polygonArea(out) : 0;
    // Rejects a result with under 3 vertices, a flipped orientation, or less than half the area;
    // for example an area of 100 simplified to 40 keeps the original loop.
    if (out.size() < 3 || sign(before) != sign(after) || std::abs(after) < 0.5 * std::abs(before))
        return loop;
    return out;
}

// True when the loop touches itself (other than neighbouring edges at their shared vertex).
bool loopsTouch(const OutlinePolygon& p, const OutlinePolygon& q, bool same) {
    const std::size_t n = p.size(), m = q.size();
    for (std::size_t i = 0; i < n; ++i) {
        const CGPoint& a = p[i];
        const CGPoint& b = p[(i + 1) % n];
        // When a loop is tested against itself, only pairs with j > i are tested, so each pair of
        // edges is checked once.
        for (std::size_t j = same ? i + 1 : 0; j < m; ++j) {
            // The case i == 0 with j == n-1 covers the closing edge, which shares vertex 0 with
            // the first edge.
            if (same && (j == i + 1 || (i == 0 && j == n - 1))) continue; // neighbours share a vertex
            if (segmentsTouch(a, b, q[j], q[(j + 1) % m])) return true;
        }
    }
    return false;
}

// A cheap closed-box test before the edge-by-edge check; boxes that only touch still count as
// overlapping.
bool boxesOverlap(const OutlinePolygon& p, const OutlinePolygon& q) {
    auto box = [](const OutlinePolygon& poly) {
        double x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
        for (const auto& v : poly) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        return CGRect(x0, y0, x1 - x0, y1 - y0);
    };
    const CGRect a = box(p), b = box(q);
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// ---- Convex pieces: the region is cut into horizontal slabs at every vertex height; inside a slab
// it is a row of trapezoids between pairs of edges (even-odd, so holes need no special care), and
// trapezoids stacked on the same interval are merged while the union stays convex and small.

struct Trapezoid {
    double y0, y1; // bottom and top
    double l0, r0; // left and right x at the bottom
    double l1, r1; // left and right x at the top
};

// Both chains always grow in pairs at the same y, so top() can read it from the left chain alone.
struct Piece {
    std::vector<CGPoint> left;  // left side, bottom to top
    std::vector<CGPoint> right; // right side, bottom to top
    double top() const { return left.back().y; }
};

// Returns the exact endpoint at an endpoint's height, so shared vertices compare equal with == in
// the merge test.
double xAt(const CGPoint& a, const CGPoint& b, double y) {
    if (y == a.y) return a.x;
    if (y == b.y) return b.x;
    return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
}

// The counter-clockwise outline of a piece without repeated or straight vertices.
OutlinePolygon pieceOutline(const Piece& piece, double scale) {
    // Right chain upward, then left chain downward, gives counter-clockwise order.
    OutlinePolygon ring;
    for (const auto& p : piece.right)
        ring.push_back(p);
    for (auto it = piece.left.rbegin(); it != piece.left.rend(); ++it)
        ring.push_back(*it);
    // The merged coordinates come from interpolation, so the tolerance grows with the largest
    // coordinate magnitude.
    const double eps = 1e-9 * std::max(1.0, scale);
    bool changed = true;
    while (changed && ring.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::size_t n = ring.size();
            const CGPoint& a = ring[(i + n - 1) % n];
            const CGPoint& c = ring[(i + 1) % n];
            const CGPoint& b = ring[i];
            const bool same = std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps;
            if (same || std::abs(cross(a, b, c)) <= eps * std::max(1.0, std::hypot(c.x - a.x, c.y - a.y))) {
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // Restarts the scan after each removal, because erasing shifts the indices.
                break;
            }
        }
    }
    return ring;
}

bool isConvex(const OutlinePolygon& ring) {
    if (ring.size() < 3) return false;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const std::size_t n = ring.size();
        // Every turn must be strictly left; a collinear or reflex vertex fails.
        if (cross(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n]) <= 0) return false;
    }
    return true;
}

} // namespace

std::vector<OutlinePolygon> convexPieces(const std::vector<OutlinePolygon>& loops, std::size_t maxVertices) {
    // At least 4, so a single trapezoid always fits in one piece.
    maxVertices = std::max<std::size_t>(4, maxVertices);
    struct Edge {
        CGPoint lo, hi; // lower and upper end
    };
    std::vector<Edge> edges;
    std::vector<double> ys;
    // The largest coordinate magnitude, at least 1, sets the epsilon used by pieceOutline.
    double scale = 1;
    for (const auto& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const CGPoint& a = loop[i];
            const CGPoint& b = loop[(i + 1) % loop.size()];
            ys.push_back(a.y);
            scale = std::max({scale, std::abs(a.x), std::abs(a.y)});
            // Horizontal edges never cross a slab's interior, but their height is still recorded
            // as a cut.
            if (a.y == b.y) continue;
            edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Sorted by lower end, so nextEdge can activate edges in order as the slabs rise.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo.y < b.lo.y; });

    std::vector<Piece> done;
    std::vector<Piece> open; // pieces whose top is the current slab's bottom
    std::vector<const Edge*> active;
    std::size_t nextEdge = 0;
    // Each slab lies between consecutive distinct vertex heights, so no edge starts or ends inside
    // it and, for non-touching input, the order of edges found at the midpoint holds across the
    // whole slab.
    for (std::size_t s = 0; s + 1 < ys.size(); ++s) {
        const double y0 = ys[s], y1 = ys[s + 1];
        // Edges that end at the slab's bottom leave before new ones join.
        std::erase_if(active, [&](const Edge* e) { return e->hi.y <= y0; });
        while (nextEdge < edges.size() && edges[nextEdge].lo.y <= y0) {
            if (edges[nextEdge].hi.y > y0) active.push_back(&edges[nextEdge]);
            ++nextEdge;
        }
        // Sorting at the midpoint avoids ties between edges that meet at y0.
        const double ym = (y0 + y1) / 2;
        std::vector<const Edge*> row = active;
        std::sort(row.begin(), row.end(), [&](const Edge* a, const Edge* b) {
            return xAt(a->lo, a->hi, ym) < xAt(b->lo, b->hi, ym);
        });
        std::vector<Trapezoid> traps;
        // Even-odd pairing: the region between the 1st and 2nd edges is inside, as is that between
        // the 3rd and 4th; a square with a square hole gives four edges and two trapezoids in the
        // middle slabs.
        for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
            const Edge* l = row[i];
            const Edge* r = row[i + 1];
            traps.push_back({y0, y1, xAt(l->lo, l->hi, y0), xAt(r->lo, r->hi, y0), xAt(l->lo, l->hi, y1),
                             xAt(r->lo, r->hi, y1)});
        }
        std::vector<Piece> nextOpen;
        for (const Trapezoid& t : traps) {
            bool merged = false;
            for (auto it = open.begin(); it != open.end(); ++it) {
                // A trapezoid can extend a piece only when its bottom edge matches the piece's top
                // exactly.
                if (it->top() != t.y0 || it->left.back().x != t.l0 || it->right.back().x != t.r0) continue;
                Piece candidate = *it;
                candidate.left.push_back({t.l1, t.y1});
                candidate.right.push_back({t.r1, t.y1});
                const OutlinePolygon ring = pieceOutline(candidate, scale);
                // The extension is kept only while the piece stays convex and within the vertex
                // limit; otherwise the old piece stays in open, is finished below, and the
                // trapezoid starts a piece of its own.
                if (ring.size() <= maxVertices && isConvex(ring)) {
                    nextOpen.push_back(std::move(candidate));
                    open.erase(it);
                    merged = true;
                }
                // Only the first piece whose top matches is tried, merged or not.
                break;
            }
            if (!merged)
                nextOpen.push_back(Piece{{{t.l0, t.y0}, {t.l1, t.y1}}, {{t.r0, t.y0}, {t.r1, t.y1}}});
        }
        // Pieces not extended in this slab are finished.
        for (auto& p : open)
            done.push_back(std::move(p));
        open = std::move(nextOpen);
    }
    for (auto& p : open)
        done.push_back(std::move(p));

    std::vector<OutlinePolygon> pieces;
    for (const auto& p : done) {
        OutlinePolygon ring = pieceOutline(p, scale);
        // Drops degenerate or clockwise rings left after removing straight vertices.
        if (ring.size() >= 3 && polygonArea(ring) > 0) pieces.push_back(std::move(ring));
    }
    return pieces;
}

namespace {

// ---- The cache of traced textures (the same image is often outlined again at another size)

struct CacheKey {
    qint64 image;
    double threshold;
    // Orders keys by image first, then threshold, as std::map requires.
    bool operator<(const CacheKey& o) const {
        return image < o.image || (image == o.image && threshold < o.threshold);
    }
};

// A width of 0 marks a cache miss in textureOutlinePieces.
struct NormalisedPieces {
    std::vector<OutlinePolygon> pieces; // in cells
    int width = 0;
    int height = 0;
};

} // namespace

bool isSimplePolygon(const OutlinePolygon& polygon) {
    return polygon.size() >= 3 && !loopsTouch(polygon, polygon, true);
}

double polygonArea(const OutlinePolygon& polygon) {
    double a = 0;
    // Shoelace sum; for the unit square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1 and 0, so
    // the area is 2/2 = 1.
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const CGPoint& p = polygon[i];
        const CGPoint& q = polygon[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

OutlineGrid traceAlphaOutline(const QImage& image, double alphaThreshold, int maxGrid, double tolerance) {
    OutlineGrid grid;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return grid;
    // After conversion, each scanline can be read as an array of QRgb.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    maxGrid = std::max(1, maxGrid);
    // factor is the ceiling of the longest side over maxGrid; 300×200 pixels with maxGrid 128
    // gives factor 3 and a 100×67 grid.
    const int factor = std::max(1, (std::max(w, h) + maxGrid - 1) / maxGrid);
    const int gw = (w + factor - 1) / factor, gh = (h + factor - 1) / factor;
    // Alpha must be strictly above threshold×255: a threshold of 0 takes any nonzero alpha, and a
    // threshold of 1 takes none.
    const double limit = std::clamp(alphaThreshold, 0.0, 1.0) * 255.0;

    // cells[y * gw + x], y counted up from the bottom row.
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
    bool any = false;
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(row));
        // Rows are flipped so y counts up: image row 0 lands in the top cell row, gh-1.
        const int cy = gh - 1 - row / factor;
        for (int col = 0; col < w; ++col) {
            // A cell is filled when any one of its pixels passes.
            if (qAlpha(line[col]) > limit) {
                cells[static_cast<std::size_t>(cy) * static_cast<std::size_t>(gw) +
                      static_cast<std::size_t>(col / factor)] = 1;
                any = true;
            }
        }
    }
    grid.width = gw;
    grid.height = gh;
    // A fully transparent image keeps its grid size but has no loops.
    if (!any) return grid;
    auto at = [&](int x, int y) -> std::uint8_t& {
        return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(gw) +
                     static_cast<std::size_t>(x)];
    };
    // Cells outside the grid count as empty, so filled cells on the border get boundary edges.
    auto filled = [&](int x, int y) { return x >= 0 && y >= 0 && x < gw && y < gh && at(x, y) != 0; };

    // Cells meeting only at a corner would make loops touch: fill one of the two empty cells.
    bool saddles = true;
    // Repeats until stable, since a filled cell can create a new diagonal pair; the loop ends
    // because cells are only ever filled.
    while (saddles) {
        saddles = false;
        for (int y = 0; y + 1 < gh; ++y) {
            for (int x = 0; x + 1 < gw; ++x) {
                const bool a = filled(x, y), b = filled(x + 1, y), c = filled(x, y + 1),
                           d = filled(x + 1, y + 1);
                if (a && d && !b && !c) {
                    at(x + 1, y) = 1;
                    saddles = true;
                } else if (b && c && !a && !d) {
                    at(x, y) = 1;
                    saddles = true;
                }
            }
        }
    }

    // Boundary edges with the filled side on the left; each lattice vertex has at most one out-edge.
    const int vw = gw + 1;
    // Lattice vertices number (gw+1) per row, one more than the cells.
    auto key = [&](int x, int y) { return y * vw + x; };
    std::unordered_map<int, int> next;
    for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
            if (!filled(x, y)) continue;
            // Bottom edges run right, right edges run up, top edges run left and left edges run
            // down, so outer loops run counter-clockwise and holes clockwise; with no saddles
            // left, each vertex has at most one out-edge.
            if (!filled(x, y - 1)) next[key(x, y)] = key(x + 1, y);
            if (!filled(x + 1, y)) next[key(x + 1, y)] = key(x + 1, y + 1);
            if (!filled(x, y + 1)) next[key(x + 1, y + 1)] = key(x, y + 1);
            if (!filled(x - 1, y)) next[key(x, y + 1)] = key(x, y);
        }
    }
    std::vector<OutlinePolygon> raw;
    std::vector<int> starts;
    starts.reserve(next.size());
    for (const auto& [from, to] : next)
        starts.push_back(from);
    std::sort(starts.begin(), starts.end()); // a stable order regardless of hashing
    std::unordered_map<int, bool> visited;
    for (int start : starts) {
        if (visited[start]) continue;
        OutlinePolygon loop;
        int v = start;
        // Follows out-edges until the walk comes back to a visited vertex, or stops when a vertex
        // has no out-edge.
        while (!visited[v]) {
            visited[v] = true;
            // Decodes the key back into lattice x and y.
            loop.push_back({static_cast<double>(v % vw), static_cast<double>(v / vw)});
            auto it = next.find(v);
            if (it == next.end()) break;
            v = it->second;
        }
        // Removes the many collinear lattice points along straight runs.
        loop = withoutStraightVertices(loop);
        if (loop.size() >= 3) raw.push_back(std::move(loop));
    }

    // Simplify, backing off per loop wherever simplified loops would touch.
    const double levels[] = {tolerance, tolerance / 2, tolerance / 4, 0.0};
    std::vector<int> level(raw.size(), 0);
    std::vector<OutlinePolygon> loops(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
        loops[i] = simplifyLoop(raw[i], levels[0]);
    bool clash = true;
    while (clash) {
        clash = false;
        std::vector<bool> bad(raw.size(), false);
        for (std::size_t i = 0; i < loops.size(); ++i) {
            // Only simplified loops are tested against themselves, since the raw loops do not
            // touch.
            if (level[i] < 3 && loopsTouch(loops[i], loops[i], true)) bad[i] = true;
            for (std::size_t j = i + 1; j < loops.size(); ++j) {
                // Two raw loops need no test.
                if (level[i] == 3 && level[j] == 3) continue;
                if (!boxesOverlap(loops[i], loops[j])) continue;
                if (loopsTouch(loops[i], loops[j], false)) bad[i] = bad[j] = true;
            }
        }
        for (std::size_t i = 0; i < loops.size(); ++i) {
            // Each loop in a clashing pair moves one level finer; levels only rise, so the outer
            // loop ends after at most three rounds per loop.
            if (!bad[i] || level[i] == 3) continue;
            ++level[i];
            loops[i] = simplifyLoop(raw[i], levels[level[i]]);
            clash = true;
        }
    }
    grid.loops = std::move(loops);
    return grid;
}

std::vector<OutlinePolygon> textureOutlinePieces(const QImage& image, double alphaThreshold, CGSize size) {
    // A zero or non-finite size gives nothing; a negative size is allowed and mirrors the pieces.
    if (size.width == 0 || size.height == 0 || !std::isfinite(size.width) || !std::isfinite(size.height))
        return {};
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};

    static std::mutex cacheMutex;
    static std::map<CacheKey, NormalisedPieces> cache;
    // Qt's cacheKey changes when the image's pixels change, so a modified image is traced again.
    const CacheKey cacheKey{image.cacheKey(), alphaThreshold};
    NormalisedPieces traced;
    {
        std::lock_guard lock(cacheMutex);
        auto it = cache.find(cacheKey);
        // The entry is copied out under the lock, so tracing runs without holding it; misses for
        // the same key at the same time each trace and store equal results.
        if (it != cache.end()) traced = it->second;
    }
    if (traced.width == 0) {
        OutlineGrid grid = traceAlphaOutline(image, alphaThreshold);
        traced.width = grid.width;
        traced.height = grid.height;
        traced.pieces = convexPieces(grid.loops);
        std::lock_guard lock(cacheMutex);
        // At 512 entries the whole cache is dropped, rather than evicting a single entry.
        if (cache.size() >= 512) cache.clear();
        cache[cacheKey] = traced;
    }
    if (traced.width <= 0 || traced.height <= 0) return {};

    // Converts cells to points and centres the result; a 100×67 grid laid out at 200×134 gives sx
    // = sy = 2, so vertex (50,30) becomes (0,-7).
    const double sx = size.width / traced.width, sy = size.height / traced.height;
    // A negative scale on exactly one axis reverses the winding; reversing the vertex order
    // restores counter-clockwise.
    const bool mirrored = (sx < 0) != (sy < 0);
    std::vector<OutlinePolygon> out;
    out.reserve(traced.pieces.size());
    for (const auto& piece : traced.pieces) {
        OutlinePolygon p;
        p.reserve(piece.size());
        for (const auto& v : piece)
            p.push_back({v.x * sx - size.width / 2, v.y * sy - size.height / 2});
        if (mirrored) std::reverse(p.begin(), p.end());
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace platform
