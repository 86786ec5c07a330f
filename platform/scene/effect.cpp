/*
 * Looks up image filters by name; only Gaussian blur is known.
 */
#include "platform/scene/effect.h"

namespace platform {

std::optional<CIFilter> CIFilter::named(const std::string& name) {
    if (name == "CIGaussianBlur") return CIFilter{name, 10};
    return std::nullopt;
}

} // namespace platform
