#pragma once
// The engine's own label node: the platform label node with nothing added. Callers create it plainly
// and then set its font, text, colour and size.

#include "platform/scene/label.h"

#include <memory>

namespace trovalinth {

class SKLabel : public platform::SKLabelNode {
public:
    SKLabel() = default;

    static std::shared_ptr<SKLabel> make() { return std::make_shared<SKLabel>(); }
};

} // namespace trovalinth
