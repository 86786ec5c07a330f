#pragma once
// The container of an element's distance guide: a plain node that only marks what it holds.

#include "platform/scene/node.h"

#include <memory>

namespace stagewright {

class distanceNode : public platform::SKNode {
public:
    static std::shared_ptr<distanceNode> make() { return std::make_shared<distanceNode>(); }
};

} // namespace stagewright
