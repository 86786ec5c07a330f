// The engine's label node is the platform label node with nothing changed.
#include "Trovalinth/Classes/SKLabel.h"

#include <gtest/gtest.h>
#include <type_traits>

// Checks at compile time that SKLabel derives from the platform label node, then compares a made
// label field by field with a default-constructed platform label.
TEST(SKLabel, KeepsThePlatformLabelDefaults) {
    static_assert(std::is_base_of_v<platform::SKLabelNode, trovalinth::SKLabel>);
    auto label = trovalinth::SKLabel::make();
    const platform::SKLabelNode plain;
    EXPECT_EQ(label->fontName, plain.fontName);
    EXPECT_EQ(label->fontSize, plain.fontSize);
    EXPECT_EQ(label->fontColor, plain.fontColor);
    EXPECT_FALSE(label->text.has_value());
    EXPECT_EQ(label->horizontalAlignmentMode, plain.horizontalAlignmentMode);
    // Only after text is also set is hasContent asserted; the font change alone is never checked
    // against it.
    label->fontName = "Helvetica-Bold";
    label->text = "Score";
    EXPECT_TRUE(label->hasContent());
}
