#pragma once
// A node that draws its children into an image and applies a filter to it.

#include "platform/scene/node.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

// The image filters the layer knows: "CIGaussianBlur" (inputRadius, default 10).
struct CIFilter {
    std::string name;
    double inputRadius = 10;
    // The filter of that name, or nothing for a name the layer does not know.
    static std::optional<CIFilter> named(const std::string& name);
};

class SKEffectNode : public SKNode {
public:
    // These two decide whether the node draws its subtree itself.
    SKNodeField<std::optional<CIFilter>, SKNodeFieldId::filter> filter;
    SKNodeField<bool, SKNodeFieldId::shouldEnableEffects> shouldEnableEffects{true};
    // Keeps the filtered image between frames while the children look the same.
    bool shouldRasterize = false;

    bool rendersSubtree() const override { return filter && shouldEnableEffects; }

    SKEffectNode() : SKNode(SKNodeKind::effect) {
        SKNodeFieldPlaces::measure(*this, filter, shouldEnableEffects);
    }
    // The renderer's cached image (opaque to everyone else).
    std::shared_ptr<void> rasterCache;
    size_t rasterKey = 0;
    // The renderer's draw order of the children, kept between frames.
    SKDrawList drawList;
};

using SKEffectNodePtr = std::shared_ptr<SKEffectNode>;

} // namespace platform
