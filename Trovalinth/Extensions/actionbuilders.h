#pragma once
// Ready-made effects for level objects, each composed into one action that does nothing until a
// node runs it: an explosion played from a texture atlas, frame animations from an atlas or a list
// of textures, a blink with optional colour flashing, and two endless swings.

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/deviceproperties.h"
#include "platform/geometry/geometry.h"
#include "platform/scene/actions.h"
#include "platform/scene/color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SKNode;
class SKTexture;
} // namespace platform

namespace trovalinth {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGSize;

class AppSharedSceneBase;

// Frame indices lowerBound <= i < upperBound.
struct FrameIndexRange {
    int64_t lowerBound = 0;
    int64_t upperBound = 0;
};

// An instant action that, every time it runs, puts an explosion beside `node`: a node named
// atlasName + "_end" in node's parent, at `position` and `zPosition` with `size` and a fixed
// rectangular body carrying the masks of `collision` (0 where a text is absent), that plays the
// atlas's frames once over animationDuration and then leaves its parent. The exploding node itself
// fades out over 0.01 s when fadeExplodedObject; when repeatable it then waits animationDuration and
// (with fadeExplodedObject) fades back in over 0.01 s.
// The action holds `node` and `skScene` weakly: it does nothing once either is gone.
std::shared_ptr<platform::SKAction> animateExplosion(const std::string& atlasName, CGSize size,
                                                     CGPoint position, const CollisionDetection& collision,
                                                     CGFloat animationDuration, CGFloat zPosition,
                                                     bool fadeExplodedObject, bool repeatable,
                                                     const std::shared_ptr<platform::SKNode>& node,
                                                     const std::shared_ptr<AppSharedSceneBase>& skScene);

// The atlas's frames (those inside `frames` when given) shown timePerFrame each, neither resizing the
// node nor restoring its texture; mirrored first (xScale -1) when flipped; followed by a wait of
// `delay` when it is above 0. Forever for foreverAutomatically, once for any other frequency.
std::shared_ptr<platform::SKAction> animateAtlasFrames(const std::string& atlasName,
                                                       AppSharedSceneBase& skScene,
                                                       std::optional<FrameIndexRange> frames,
                                                       animationFrequency frequency, bool flipped,
                                                       CGFloat timePerFrame, CGFloat delay);
// The same over a given list of textures.
std::shared_ptr<platform::SKAction>
animateTextureFrames(const std::vector<std::shared_ptr<platform::SKTexture>>& textures,
                     std::optional<FrameIndexRange> frames, animationFrequency frequency, bool flipped,
                     CGFloat timePerFrame, CGFloat delay);

// `count` cycles of a fade to 0.1 and back to `alpha`, each fade duration / count / 2. With colorize
// the node is recoloured between the fades, `color` first, then `alternateColor`, in turn (sprites
// by a colourise action, shapes by their fill, labels by their font colour). A count below 1 counts
// as 1.
std::shared_ptr<platform::SKAction> animateBlink(int64_t count, bool colorize, platform::SKColor color,
                                                 platform::SKColor alternateColor, CGFloat duration,
                                                 CGFloat alpha);

// Turns by half the angle (degrees), then swings by the whole angle each way forever, linearly.
std::shared_ptr<platform::SKAction> animatePendulum(CGFloat angle, CGFloat duration);
// Turns to half the angle (absolute, degrees) in half the duration, then swings between 0 and it
// forever with ease-in-ease-out timing.
std::shared_ptr<platform::SKAction> animateEasedSwing(CGFloat angle, CGFloat duration);

} // namespace trovalinth
