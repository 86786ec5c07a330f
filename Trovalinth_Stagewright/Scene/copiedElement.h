#pragma once
// What Copy and Cut keep for Paste: a detached copy of an element, taken when the command runs. It
// holds the element's records and lists, picture, size, position and flags, and the parameters of
// its physics body (the body itself stays with the element), so that removing or editing the
// element afterwards never changes what Paste builds.

#include "Trovalinth_Stagewright/Scene/elementNode.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace stagewright {

class copiedElement : public elementNode {
public:
    struct BodyParameters {
        uint32_t categoryBitMask = 0;
        uint32_t contactTestBitMask = 0;
        uint32_t collisionBitMask = 0;
        bool affectedByGravity = false;
        bool isDynamic = false;
    };

    // The copy of the node (nullptr for none).
    static std::shared_ptr<copiedElement> of(const std::shared_ptr<elementNode>& node);

    // The element's body, when it had one.
    std::optional<BodyParameters> body;
};

} // namespace stagewright
