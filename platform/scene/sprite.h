#pragma once
// A node that draws a texture (or a plain colour) stretched to its size around its anchor point.

#include "platform/scene/color.h"
#include "platform/scene/node.h"

#include <memory>
#include <string>

namespace platform {

class SKTexture;

class SKSpriteNode : public SKNode {
public:
    SKSpriteNode();
    // init(texture:color:size:).
    SKSpriteNode(std::shared_ptr<SKTexture> texture, SKColor color, CGSize size);

    static std::shared_ptr<SKSpriteNode> make(std::shared_ptr<SKTexture> texture, SKColor color,
                                              CGSize size) {
        return std::make_shared<SKSpriteNode>(std::move(texture), color, size);
    }
    // init(texture:): white, at the texture's size ((0, 0) without a texture).
    static std::shared_ptr<SKSpriteNode> withTexture(std::shared_ptr<SKTexture> texture);
    // init(imageNamed:): the named texture (the placeholder when missing) at its size.
    static std::shared_ptr<SKSpriteNode> withImageNamed(const std::string& name);
    // init(color:size:).
    static std::shared_ptr<SKSpriteNode> withColor(SKColor color, CGSize size);

    // What drawing a textured sprite reads of it comes first, together.
    // Assigning another texture tells the node's scene (see SKNodeField).
    SKNodeField<std::shared_ptr<SKTexture>, SKNodeFieldId::texture> texture;
    CGFloat colorBlendFactor = 0;
    // The texture is drawn stretched to this size; zero or negative sizes are allowed (negative flips).
    SKNodeField<CGSize, SKNodeFieldId::size> size;
    SKNodeField<CGPoint, SKNodeFieldId::anchorPoint> anchorPoint{{0.5, 0.5}};
    SKColor color = SKColor::whiteColor();

    // Sets xScale/yScale so that the node's drawn size becomes `size`.
    void scale(CGSize to);

    bool hasContent() const override { return true; }
    CGRect contentRect() const override;
};

using SKSpriteNodePtr = std::shared_ptr<SKSpriteNode>;

} // namespace platform
