#pragma once
// The editor's own label node (the scene's position label). A class of its own so the editor's labels
// can be told from the engine's label class of the same name.

#include "platform/scene/label.h"

#include <memory>
#include <string>

namespace stagewright {

class SKLabel : public platform::SKLabelNode {
public:
    SKLabel() = default;
    explicit SKLabel(std::string fontNamed) : platform::SKLabelNode(std::move(fontNamed)) {}
    static std::shared_ptr<SKLabel> make() { return std::make_shared<SKLabel>(); }
    static std::shared_ptr<SKLabel> withFontNamed(std::string fontName) {
        return std::make_shared<SKLabel>(std::move(fontName));
    }
};

} // namespace stagewright
