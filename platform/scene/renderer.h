#pragma once
// Paints a scene with QPainter: the background, then the nodes in draw order (accumulated z, ties in
// tree order), mapped to the view by the scene's scale mode. The only y-flip happens here.

#include "platform/geometry/path.h"

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class QImage;

namespace platform {

class SKScene;
class SKPhysicsBody;

// The view's debug options as a set of flags (SKView.DebugOptions).
enum class SKViewDebugOption : uint32_t {
    showsFPS = 1u << 0,
    showsDrawCount = 1u << 1,
    showsFields = 1u << 2,
    showsNodeCount = 1u << 3,
    showsQuadCount = 1u << 4,
    showsPhysics = 1u << 5,
};
struct SKViewDebugOptions {
    uint32_t rawValue = 0;
    bool contains(SKViewDebugOption o) const { return (rawValue & static_cast<uint32_t>(o)) != 0; }
    void insert(SKViewDebugOption o) { rawValue |= static_cast<uint32_t>(o); }
    void remove(SKViewDebugOption o) { rawValue &= ~static_cast<uint32_t>(o); }
    friend bool operator==(const SKViewDebugOptions&, const SKViewDebugOptions&) = default;
};

struct SKRenderOptions {
    bool cullsNonVisibleNodes = true;
    bool showsFPS = false;
    bool showsNodeCount = false;
    bool showsDrawCount = false;
    bool showsQuadCount = false;
    bool showsPhysics = false;
    bool showsFields = false;
    double framesPerSecond = 0; // shown by showsFPS
};

struct SKRenderStats {
    int nodeCount = 0; // nodes painted
    int drawCount = 0; // paint operations
    int quadCount = 0; // textured rectangles painted
};

// Paints the scene into the painter's device, a view of `viewSize` pixels.
SKRenderStats renderScene(const SKScene& scene, QPainter& painter, CGSize viewSize,
                          const SKRenderOptions& options = {});
// Paints the scene into a new image of that size; a zero size takes the scene's view size, or the
// scene's own size when it has no view size.
QImage renderSceneToImage(const SKScene& scene, CGSize size = {}, const SKRenderOptions& options = {},
                          SKRenderStats* stats = nullptr);

// Replaces how showsPhysics outlines a body (in its node's space); by default the body's shapes are drawn.
void setPhysicsOutlineProvider(std::function<std::vector<CGPath>(const SKPhysicsBody&)> provider);

// A Gaussian-like blur (three box passes) of a premultiplied ARGB image, in place; sigma in pixels.
void blurImage(QImage& image, double sigma);

} // namespace platform
