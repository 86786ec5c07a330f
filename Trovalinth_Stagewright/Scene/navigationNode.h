#pragma once
// One of the four scroll arrows in the editor scene's lower left corner. Holding an arrow scrolls the
// level one step at once and, from 0.6 seconds after the press, one step every 0.1 seconds, the steps
// growing the longer it is held.

#include "platform/scene/sprite.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace stagewright {

class navigationNode : public platform::SKSpriteNode {
public:
    enum class direction { left, right, up, down };

    navigationNode() = default;
    navigationNode(std::shared_ptr<platform::SKTexture> texture, platform::SKColor color,
                   platform::CGSize size)
        : platform::SKSpriteNode(std::move(texture), color, size) {}

    std::optional<direction> moveDirection;
    bool isSelected = false;
    bool navigationMouseDown = false;
    platform::CGFloat moveXAmount = 50;
    platform::CGFloat moveYAmount = 50;
    int64_t moveCount = 0;
};

} // namespace stagewright
