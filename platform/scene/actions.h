#pragma once
// Actions: durations in seconds; values are captured when an action is built, targets of absolute
// actions (move to, fade to, rotate to...) are read when the action starts on a node; time left over
// when an action ends carries into the next action of a sequence; zero-duration steps of a sequence
// complete in the same frame, in order.
//
// An action starts on the first frame that evaluates it after it was run (with no time elapsed then),
// so an action run during a frame's update starts in that same frame's action pass.
//
// Other modules add their own kinds by deriving from SKAction (or with customAction /
// SKAction::make) and returning an ActionState from makeState().

#include "platform/geometry/geometry.h"
#include "platform/scene/color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SKNode;
class SKTexture;

enum class SKActionTimingMode { linear = 0, easeIn = 1, easeOut = 2, easeInEaseOut = 3 };

// The running state of one action on one node.
struct ActionState {
    virtual ~ActionState() = default;
    // Advances by dt seconds. Returns the time left over (>= 0) once the action has finished,
    // or a negative value while it still runs.
    virtual double advance(SKNode& node, double dt) = 0;
    // Starts over on the node as a new state of the same action would (reading the node then), so
    // repeats and sequences need not make a new one each time round. False when this state cannot,
    // and a new one is made.
    virtual bool restart(SKNode& node) {
        (void)node;
        return false;
    }
    // Whether restart() can succeed: a finished state that cannot is dropped at once.
    virtual bool restartable() const { return false; }
};

class SKAction : public std::enable_shared_from_this<SKAction> {
public:
    virtual ~SKAction() = default;

    CGFloat duration = 0;
    SKActionTimingMode timingMode = SKActionTimingMode::linear;
    // Replaces the timing mode when set; maps 0...1 to 0...1.
    std::function<double(double)> timingFunction;

    // Called when the action starts on a node: reads what it needs from the node then.
    virtual std::unique_ptr<ActionState> makeState(SKNode& node) const = 0;
    // The action that undoes this one where that makes sense; otherwise an action doing the same.
    virtual std::shared_ptr<SKAction> reversed() const;

    // The eased fraction for a linear fraction t of the duration; 0 and 1 are exact.
    double ease(double t) const;

    // --- building blocks for other modules
    // A timed action: `start` runs when the action starts and returns the per-frame update, which
    // receives the eased fraction (0...1, exactly 1 on the last call).
    using TimedUpdate = std::function<void(SKNode& node, double fraction)>;
    using TimedStart = std::function<TimedUpdate(SKNode& node)>;
    static std::shared_ptr<SKAction> make(CGFloat duration, TimedStart start,
                                          std::function<std::shared_ptr<SKAction>()> reverse = {});

    // --- composition
    static std::shared_ptr<SKAction> sequence(std::vector<std::shared_ptr<SKAction>> actions);
    static std::shared_ptr<SKAction> group(std::vector<std::shared_ptr<SKAction>> actions);
    static std::shared_ptr<SKAction> repeat(std::shared_ptr<SKAction> action, int64_t count);
    // Repeats forever; a body that takes no time advances at most once per frame.
    static std::shared_ptr<SKAction> repeatForever(std::shared_ptr<SKAction> action);

    // --- timing
    static std::shared_ptr<SKAction> wait(CGFloat forDuration);
    // A wait of forDuration +/- withRange / 2, drawn when the action starts (never below 0).
    static std::shared_ptr<SKAction> wait(CGFloat forDuration, CGFloat withRange);
    // An action that does nothing and completes at once.
    static std::shared_ptr<SKAction> empty();

    // --- movement
    static std::shared_ptr<SKAction> move(CGPoint to, CGFloat duration);
    static std::shared_ptr<SKAction> moveTo(std::optional<CGFloat> x, std::optional<CGFloat> y,
                                            CGFloat duration);
    static std::shared_ptr<SKAction> moveToX(CGFloat x, CGFloat duration) {
        return moveTo(x, std::nullopt, duration);
    }
    static std::shared_ptr<SKAction> moveToY(CGFloat y, CGFloat duration) {
        return moveTo(std::nullopt, y, duration);
    }
    static std::shared_ptr<SKAction> moveBy(CGFloat x, CGFloat y, CGFloat duration);
    static std::shared_ptr<SKAction> moveBy(CGVector by, CGFloat duration) {
        return moveBy(by.dx, by.dy, duration);
    }

    // --- rotation and scale
    static std::shared_ptr<SKAction> rotate(CGFloat byAngle, CGFloat duration);
    static std::shared_ptr<SKAction> rotateToAngle(CGFloat toAngle, CGFloat duration,
                                                   bool shortestUnitArc = false);
    static std::shared_ptr<SKAction> scale(CGFloat to, CGFloat duration);
    static std::shared_ptr<SKAction> scaleBy(CGFloat by, CGFloat duration);
    static std::shared_ptr<SKAction> scaleX(CGFloat to, CGFloat duration);
    static std::shared_ptr<SKAction> scaleY(CGFloat to, CGFloat duration);
    static std::shared_ptr<SKAction> scaleXY(CGFloat x, CGFloat y, CGFloat duration);

    // --- transparency and visibility
    static std::shared_ptr<SKAction> fadeIn(CGFloat withDuration);
    static std::shared_ptr<SKAction> fadeOut(CGFloat withDuration);
    static std::shared_ptr<SKAction> fadeAlpha(CGFloat to, CGFloat duration);
    static std::shared_ptr<SKAction> fadeAlphaBy(CGFloat by, CGFloat duration);
    static std::shared_ptr<SKAction> hide();
    static std::shared_ptr<SKAction> unhide();

    // --- sprites (other nodes are left alone)
    static std::shared_ptr<SKAction> colorize(SKColor with, CGFloat colorBlendFactor, CGFloat duration);
    static std::shared_ptr<SKAction> colorize(CGFloat withColorBlendFactor, CGFloat duration);
    // Shows the textures in turn, each for timePerFrame; an empty list plays nothing and takes no time.
    static std::shared_ptr<SKAction> animate(std::vector<std::shared_ptr<SKTexture>> with,
                                             CGFloat timePerFrame, bool resize = false, bool restore = false);
    static std::shared_ptr<SKAction> setTexture(std::shared_ptr<SKTexture> texture, bool resize = false);
    static std::shared_ptr<SKAction> resize(CGFloat toWidth, CGFloat height, CGFloat duration);

    // --- code and the tree
    static std::shared_ptr<SKAction> run(std::function<void()> block);
    static std::shared_ptr<SKAction> removeFromParent();
    // Calls the block on every frame of the duration with the elapsed time (the duration itself on
    // the last call; once with 0 for a zero duration).
    static std::shared_ptr<SKAction>
    customAction(CGFloat withDuration, std::function<void(SKNode& node, CGFloat elapsed)> actionBlock);

    // --- sound (defined with the audio module, platform/audio/audionode.cpp)
    // Plays a sound file (name with extension) once; with waitForCompletion the action lasts until it ends.
    static std::shared_ptr<SKAction> playSoundFileNamed(const std::string& fileName, bool waitForCompletion);
    // Changes the volume of an audio node (other nodes are left alone).
    static std::shared_ptr<SKAction> changeVolume(float to, CGFloat duration);
    static std::shared_ptr<SKAction> changeVolumeBy(float by, CGFloat duration);

    // Randomness for wait-with-range: a source of uniform numbers in [0, 1). Tests inject their own;
    // an empty function restores the default generator.
    static void setRandomSource(std::function<double()> source);
    static double randomUnit();
};

using SKActionPtr = std::shared_ptr<SKAction>;

} // namespace platform
