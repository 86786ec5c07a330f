#pragma once
// A node that draws text around its position.

#include "platform/scene/color.h"
#include "platform/scene/node.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class SKLabelHorizontalAlignmentMode { center = 0, left = 1, right = 2 };
enum class SKLabelVerticalAlignmentMode { baseline = 0, center = 1, top = 2, bottom = 3 };

class SKLabelNode : public SKNode {
public:
    SKLabelNode() : SKNode(SKNodeKind::label) {}
    // init(fontNamed:).
    explicit SKLabelNode(std::string fontNamed) : SKNode(SKNodeKind::label), fontName(std::move(fontNamed)) {}
    static std::shared_ptr<SKLabelNode> withText(std::string text);
    static std::shared_ptr<SKLabelNode> withFontNamed(std::string fontName) {
        return std::make_shared<SKLabelNode>(std::move(fontName));
    }

    std::optional<std::string> text;
    std::optional<std::string> fontName = std::string("HelveticaNeue-UltraLight");
    CGFloat fontSize = 32;
    SKColor fontColor = SKColor::whiteColor();
    SKLabelHorizontalAlignmentMode horizontalAlignmentMode = SKLabelHorizontalAlignmentMode::center;
    SKLabelVerticalAlignmentMode verticalAlignmentMode = SKLabelVerticalAlignmentMode::baseline;
    // 1: a single line; 0: as many lines as the text and the preferred width need.
    int64_t numberOfLines = 1;
    // Wraps at this width when numberOfLines is not 1 (0: only at line breaks).
    CGFloat preferredMaxLayoutWidth = 0;

    bool hasContent() const override { return text && !text->empty(); }
    // The laid-out text's box around the position (fonts measured through Qt).
    CGRect contentRect() const override;
};

using SKLabelNodePtr = std::shared_ptr<SKLabelNode>;

} // namespace platform
