#pragma once
// One of the four scroll arrows in the editor scene's lower left corner. Holding an arrow scrolls the
// level one step at once and, from 0.6 seconds after the press, one step every 0.1 seconds, the steps
// growing the longer it is held.

#include "platform/foundation/scheduler.h"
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
    ~navigationNode() override;

    std::optional<direction> moveDirection;
    bool isSelected = false;
    bool navigationMouseDown = false;
    // The repeat timer while the arrow is held (a job of platform::scheduler()).
    std::optional<platform::Scheduler::Token> moveTimer;
    platform::CGFloat moveXAmount = 50;
    platform::CGFloat moveYAmount = 50;
    int64_t moveCount = 0;

    // Held: one step now, the repeat from 0.6 s on.
    void mouseDown(const platform::SKMouseEvent& event) override;
    // Released: the repeat stops and the tab records the scroll position.
    void mouseUp(const platform::SKMouseEvent& event) override;
    // One scroll step of the scene's layers (nothing once the arrow is released: the timer stops).
    void nodesMoved();

private:
    void stopTimer();
};

} // namespace stagewright
