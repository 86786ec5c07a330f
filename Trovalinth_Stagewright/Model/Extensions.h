#pragma once
// Small helpers the whole editor shares: an element kind from its singular text, the time-stamp
// text, fitting a sprite into a box, the red selection glow, and the width of a line of text.

#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "platform/geometry/geometry.h"
#include "platform/scene/effect.h"
#include "platform/scene/node.h"
#include "platform/scene/sprite.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QTimeZone>

#include <memory>
#include <string>
#include <string_view>

namespace stagewright {

using platform::CGFloat;

// sceneObjectType.fromRawName: the first kind, in case order, whose singular text (typeName:
// "obstacle", "character", "coin" ...) equals the text exactly; none when no kind matches.
trovalinth::sceneObjectType fromRawName(std::string_view text);

// The current date and time in the user's locale and time zone: two-digit month and day, the year,
// the hour in the locale's cycle (with an abbreviated AM/PM mark where the locale uses one), minutes,
// two-digit seconds with three fractional digits, and the time zone as an ISO 8601 offset. The
// locale decides the order of the date fields and the separators.
std::string timestamp();
// The same for a given moment, locale and time zone.
std::string timestamp(const QDateTime& moment, const QLocale& locale, const QTimeZone& zone);

// Resizes the sprite to the largest size of its texture's aspect ratio that fits in w x h (a small
// texture is enlarged). Nothing happens without a texture or with a texture of no size.
void scaleToFit(platform::SKSpriteNode& sprite, CGFloat width, CGFloat height);

// A new effect node drawing a red copy of the sprite (same texture and current size), blurred with a
// Gaussian blur of radius 30 and rasterized. The scene names it "glow" before adding it to a node.
std::shared_ptr<platform::SKEffectNode> makeGlowNode(const platform::SKSpriteNode& sprite);
// True when the node has a direct child named "glow".
bool hasGlow(const platform::SKNode& node);
// Removes the node's direct child named "glow", when there is one.
void removeGlow(platform::SKNode& node);

// The editor's text styles and font weights (each style's font is given by fontFor below).
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    body,
    callout,
    footnote,
    caption,
    caption2
};
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The editor's font for a text style (DejaVu Sans at the style's pixel size: largeTitle 26, title 22,
// title2 17, title3 15, headline 13 bold, body 13, callout 12, subheadline 11, footnote, caption and
// caption2 10).
QFont fontFor(TextStyle style);
// The same with the given weight in place of the style's own.
QFont fontFor(TextStyle style, FontWeight weight);

// String.width(using:): the typographic width of the text laid out as one line in the style's font
// at the weight, rounded up to a whole number; 0 for the empty text.
CGFloat width(TextStyle style, std::string_view text, FontWeight weight);

} // namespace stagewright
