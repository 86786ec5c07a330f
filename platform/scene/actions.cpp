/*
 * Implements scene-node actions: an SKAction is a description shared between nodes, and
 * makeState() creates the per-node ActionState that advance() moves forward by a time step.
 * advance() returns a negative value while the action runs. Once it finishes, it returns the part
 * of dt left over, which sequences and repeats hand to their next child in the same frame. Timed
 * effects are small value types wrapped in EffectAction. Composite actions keep restartable child
 * states and start them again through startChild() rather than making new ones. reversed() builds
 * an inverse where one is known.
 */
#include "platform/scene/actions.h"

#include "platform/scene/node.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace platform {

namespace {

// Tests the node's kind rather than casting dynamically. Effects use the null result to skip nodes
// that are not sprites.
SKSpriteNode* asSprite(SKNode& node) {
    return node.kind() == SKNodeKind::sprite ? static_cast<SKSpriteNode*>(&node) : nullptr;
}

// One source is shared by every action. It stays empty until setRandomSource(), and while it is
// empty randomUnit() uses its own engine.
std::function<double()>& randomSource() {
    static std::function<double()> source;
    return source;
}

double lerp(double a, double b, double f) {
    // Floating-point rounding can leave lerp(a, b, 1) a hair off b. The absolute effects below
    // therefore set the target itself once f reaches 1.
    return a + (b - a) * f;
}

// --- timed actions

// Advances a timed state by dt and applies the eased fraction of its duration (exactly 1 at the end).
template <class Apply>
double advanceTimed(const SKAction& action, double duration, double& elapsed, double dt, Apply&& apply) {
    // Returns -1 while running, otherwise the time past the end. With duration 0.5, elapsed 0.4
    // and dt 0.3, elapsed becomes 0.7, apply(1) runs, and 0.2 is returned. A zero, negative or NaN
    // duration finishes at once and returns all the elapsed time.
    elapsed += dt;
    if (!(duration > 0) || elapsed >= duration) {
        apply(1.0);
        return duration > 0 ? elapsed - duration : elapsed;
    }
    apply(action.ease(elapsed / duration));
    return -1;
}

// A timed action that may know its reverse.
class TimedAction : public SKAction {
public:
    std::function<std::shared_ptr<SKAction>()> reverse;
    std::shared_ptr<SKAction> reversed() const override {
        // Copies the timing function and swaps easeIn with easeOut, so the reversed motion mirrors
        // the speed curve. Actions without a reverse fall back to SKAction::reversed().
        if (reverse) {
            auto r = reverse();
            r->timingMode = reversedMode(timingMode);
            r->timingFunction = timingFunction;
            return r;
        }
        return SKAction::reversed();
    }
    static SKActionTimingMode reversedMode(SKActionTimingMode m) {
        if (m == SKActionTimingMode::easeIn) return SKActionTimingMode::easeOut;
        if (m == SKActionTimingMode::easeOut) return SKActionTimingMode::easeIn;
        return m;
    }
};

// An action built from a start function (captured values live in the closures).
class LambdaAction : public TimedAction {
public:
    // Called when a state begins, with the node. The closure it returns is then called with each
    // eased fraction. An empty start lets time pass with no effect.
    TimedStart start;
    struct State : ActionState {
        const LambdaAction* act;
        double duration = 0;
        double elapsed = 0;
        TimedUpdate update;
        explicit State(const LambdaAction* a) : act(a) {}
        void begin(SKNode& node) {
            duration = act->duration;
            elapsed = 0;
            // The old closure is dropped first, so a restart never calls the update from the
            // previous run.
            update = nullptr;
            if (act->start) update = act->start(node);
        }
        double advance(SKNode& node, double dt) override {
            return advanceTimed(*act, duration, elapsed, dt, [&](double f) {
                if (update) update(node, f);
            });
        }
        bool restart(SKNode& node) override {
            begin(node);
            return true;
        }
        bool restartable() const override { return true; }
    };
    std::unique_ptr<ActionState> makeState(SKNode& node) const override {
        auto s = std::make_unique<State>(this);
        // Beginning at creation means start() reads the node as it is when the state is made.
        s->begin(node);
        return s;
    }
};

std::shared_ptr<LambdaAction> lambdaAction(CGFloat duration, SKAction::TimedStart start,
                                           std::function<std::shared_ptr<SKAction>()> reverse = {}) {
    auto a = std::make_shared<LambdaAction>();
    // Negative durations are clamped to 0, so the action finishes on its first advance.
    a->duration = std::max<CGFloat>(0, duration);
    a->start = std::move(start);
    a->reverse = std::move(reverse);
    return a;
}

// A timed action whose work is a small value type, so its states start over without allocating. The
// effect holds the action's values; its Vars what a state reads from the node when it starts.
// begin() returns false when the effect does not apply to the node (nothing is updated then).
template <class Effect> class EffectAction : public TimedAction {
public:
    Effect effect;
    struct State : ActionState {
        const EffectAction* act;
        double duration = 0;
        double elapsed = 0;
        bool active = false;
        typename Effect::Vars vars{};
        explicit State(const EffectAction* a) : act(a) {}
        void begin(SKNode& node) {
            duration = act->duration;
            elapsed = 0;
            // When begin() refuses the node, time still passes and the action still finishes, but
            // apply() is never called.
            active = act->effect.begin(vars, node);
        }
        double advance(SKNode& node, double dt) override {
            return advanceTimed(*act, duration, elapsed, dt, [&](double f) {
                if (active) act->effect.apply(vars, node, f);
            });
        }
        bool restart(SKNode& node) override {
            begin(node);
            return true;
        }
        bool restartable() const override { return true; }
    };
    std::unique_ptr<ActionState> makeState(SKNode& node) const override {
        auto s = std::make_unique<State>(this);
        s->begin(node);
        return s;
    }
};

template <class Effect>
std::shared_ptr<EffectAction<Effect>> effectAction(CGFloat duration, Effect effect,
                                                   std::function<std::shared_ptr<SKAction>()> reverse = {}) {
    auto a = std::make_shared<EffectAction<Effect>>();
    a->duration = std::max<CGFloat>(0, duration);
    a->effect = std::move(effect);
    a->reverse = std::move(reverse);
    return a;
}

// Vars type for effects that read nothing from the node.
struct NoVars {};

struct MoveTo {
    std::optional<CGFloat> x, y;
    struct Vars {
        CGPoint start;
    };
    bool begin(Vars& v, SKNode& node) const {
        v.start = node.position;
        return true;
    }
    // Only the given axes move. Each frame re-reads the position, so another action changing the
    // other axis is kept.
    void apply(Vars& v, SKNode& n, double f) const {
        CGPoint p = n.position;
        if (x) p.x = f >= 1 ? *x : lerp(v.start.x, *x, f);
        if (y) p.y = f >= 1 ? *y : lerp(v.start.y, *y, f);
        n.position = p;
    }
};

struct MoveBy {
    CGFloat dx = 0, dy = 0;
    struct Vars {
        double previous = 0;
    };
    bool begin(Vars& v, SKNode&) const {
        v.previous = 0;
        return true;
    }
    // Adds only the change in eased fraction since the last frame, so it combines with other
    // movement. With dx 100, fractions 0.3 then 0.7 add 30 then 40, and the steps total dx over
    // the run.
    void apply(Vars& v, SKNode& n, double f) const {
        const double step = f - v.previous;
        v.previous = f;
        n.position = {n.position.x + dx * step, n.position.y + dy * step};
    }
};

struct RotateBy {
    CGFloat by = 0;
    struct Vars {
        double previous = 0;
    };
    bool begin(Vars& v, SKNode&) const {
        v.previous = 0;
        return true;
    }
    // Relative like MoveBy: the added angles total `by` over the run.
    void apply(Vars& v, SKNode& n, double f) const {
        n.zRotation += by * (f - v.previous);
        v.previous = f;
    }
};

struct RotateTo {
    CGFloat toAngle = 0;
    bool shortestUnitArc = false;
    struct Vars {
        double start = 0, target = 0;
    };
    bool begin(Vars& v, SKNode& node) const {
        v.start = node.zRotation;
        v.target = toAngle;
        // remainder() brings the turn into [-pi, pi]. Start 0.1 and target 6.0 give 5.9 - 2pi,
        // about -0.38, so the node turns backwards. The final angle is then start plus that delta,
        // which can differ from toAngle by a whole turn.
        if (shortestUnitArc) {
            const double twoPi = 2 * std::numbers::pi;
            const double delta = std::remainder(toAngle - v.start, twoPi);
            v.target = v.start + delta;
        }
        return true;
    }
    void apply(Vars& v, SKNode& n, double f) const {
        n.zRotation = f >= 1 ? (shortestUnitArc ? v.target : toAngle) : lerp(v.start, v.target, f);
    }
};

struct ScaleXY {
    CGFloat x = 1, y = 1;
    struct Vars {
        double sx = 1, sy = 1;
    };
    bool begin(Vars& v, SKNode& node) const {
        v.sx = node.xScale;
        v.sy = node.yScale;
        return true;
    }
    // Absolute: each axis goes from the scale read at the start to the target and lands exactly on
    // it at f = 1.
    void apply(Vars& v, SKNode& n, double f) const {
        n.xScale = f >= 1 ? x : lerp(v.sx, x, f);
        n.yScale = f >= 1 ? y : lerp(v.sy, y, f);
    }
};

struct ScaleX {
    CGFloat to = 1;
    struct Vars {
        double sx = 1;
    };
    bool begin(Vars& v, SKNode& node) const {
        v.sx = node.xScale;
        return true;
    }
    void apply(Vars& v, SKNode& n, double f) const { n.xScale = f >= 1 ? to : lerp(v.sx, to, f); }
};

struct ScaleY {
    CGFloat to = 1;
    struct Vars {
        double sy = 1;
    };
    bool begin(Vars& v, SKNode& node) const {
        v.sy = node.yScale;
        return true;
    }
    void apply(Vars& v, SKNode& n, double f) const { n.yScale = f >= 1 ? to : lerp(v.sy, to, f); }
};

struct ScaleBy {
    CGFloat by = 1;
    struct Vars {
        double sx = 1, sy = 1;
    };
    bool begin(Vars& v, SKNode& node) const {
        v.sx = node.xScale;
        v.sy = node.yScale;
        return true;
    }
    // Multiplies the starting scale, so 2 from 1.5 ends at 3. It has no exact landing at f = 1.
    void apply(Vars& v, SKNode& n, double f) const {
        n.xScale = lerp(v.sx, v.sx * by, f);
        n.yScale = lerp(v.sy, v.sy * by, f);
    }
};

struct FadeTo {
    CGFloat to = 1;
    struct Vars {
        double start = 1;
    };
    bool begin(Vars& v, SKNode& node) const {
        v.start = node.alpha;
        return true;
    }
    // Ends exactly on `to`, whatever alpha was at the start.
    void apply(Vars& v, SKNode& n, double f) const { n.alpha = f >= 1 ? to : lerp(v.start, to, f); }
};

struct FadeBy {
    CGFloat by = 0;
    struct Vars {
        double previous = 0;
    };
    bool begin(Vars& v, SKNode&) const {
        v.previous = 0;
        return true;
    }
    void apply(Vars& v, SKNode& n, double f) const {
        // Relative, so it adds to other changes of alpha. Nothing here keeps alpha within 0 to 1.
        n.alpha += by * (f - v.previous);
        v.previous = f;
    }
};

struct SetHidden {
    bool hidden = true;
    using Vars = NoVars;
    bool begin(Vars&, SKNode&) const { return true; }
    // Built with zero duration, so advanceTimed calls apply(1) exactly once, on the first advance.
    void apply(Vars&, SKNode& n, double) const { n.isHidden = hidden; }
};

struct Colorize {
    SKColor with;
    CGFloat factor = 0;
    struct Vars {
        SKColor c0;
        double b0 = 0;
    };
    bool begin(Vars& v, SKNode& node) const {
        auto* sprite = asSprite(node);
        // Refusing non-sprites here keeps apply()'s unchecked cast to sprites, because apply()
        // runs only on active states.
        if (!sprite) return false;
        v.c0 = sprite->color;
        v.b0 = sprite->colorBlendFactor;
        return true;
    }
    void apply(Vars& v, SKNode& n, double f) const {
        auto* s = static_cast<SKSpriteNode*>(&n);
        if (f >= 1) {
            s->color = with;
            s->colorBlendFactor = factor;
            return;
        }
        // All four channels are interpolated, alpha included, together with the blend factor.
        s->color = {lerp(v.c0.red, with.red, f), lerp(v.c0.green, with.green, f),
                    lerp(v.c0.blue, with.blue, f), lerp(v.c0.alpha, with.alpha, f)};
        s->colorBlendFactor = lerp(v.b0, factor, f);
    }
};

struct ColorizeFactor {
    CGFloat factor = 0;
    struct Vars {
        double b0 = 0;
    };
    bool begin(Vars& v, SKNode& node) const {
        auto* sprite = asSprite(node);
        if (!sprite) return false;
        v.b0 = sprite->colorBlendFactor;
        return true;
    }
    void apply(Vars& v, SKNode& n, double f) const {
        // The cast relies on begin() having refused non-sprites.
        static_cast<SKSpriteNode*>(&n)->colorBlendFactor = f >= 1 ? factor : lerp(v.b0, factor, f);
    }
};

struct SetTexture {
    std::shared_ptr<SKTexture> texture;
    bool resize = false;
    using Vars = NoVars;
    bool begin(Vars&, SKNode&) const { return true; }
    void apply(Vars&, SKNode& n, double) const {
        // begin() accepts every node, so the sprite test happens here. A null texture is set
        // without resizing.
        if (auto* s = asSprite(n)) {
            s->texture = texture;
            if (resize && texture) s->size = texture->size();
        }
    }
};

struct Resize {
    CGFloat width = 0, height = 0;
    struct Vars {
        CGSize s0;
    };
    bool begin(Vars& v, SKNode& node) const {
        auto* sprite = asSprite(node);
        if (!sprite) return false;
        v.s0 = sprite->size;
        return true;
    }
    void apply(Vars& v, SKNode& n, double f) const {
        auto* s = static_cast<SKSpriteNode*>(&n);
        // The size lands exactly on the target at f = 1.
        s->size =
            f >= 1 ? CGSize{width, height} : CGSize{lerp(v.s0.width, width, f), lerp(v.s0.height, height, f)};
    }
};

// Each run calls its own copy of the block, taken when it starts.
struct RunBlock {
    std::function<void()> block;
    struct Vars {
        std::function<void()> block;
    };
    bool begin(Vars& v, SKNode&) const {
        // The block is copied per run, as the struct's comment says; an empty block does nothing.
        v.block = block;
        return true;
    }
    void apply(Vars& v, SKNode&, double) const {
        if (v.block) v.block();
    }
};

struct RemoveFromParent {
    using Vars = NoVars;
    bool begin(Vars&, SKNode&) const { return true; }
    // With zero duration this runs once, on the first advance.
    void apply(Vars&, SKNode& n, double) const { n.removeFromParent(); }
};

// A state of no duration (a repeat of nothing).
struct InstantState : ActionState {
    double elapsed = 0;
    // The first advance finishes it and returns the whole step as leftover.
    double advance(SKNode&, double dt) override { return elapsed += dt; }
    bool restart(SKNode&) override {
        elapsed = 0;
        return true;
    }
    bool restartable() const override { return true; }
};

// A child state of a sequence, group or repeat starting (again): restarted when it can, made anew
// otherwise.
void startChild(std::unique_ptr<ActionState>& state, const SKAction& action, SKNode& node) {
    if (state && state->restart(node)) return;
    // The old state is destroyed before the new one is made.
    state.reset();
    state = action.makeState(node);
}

class SequenceAction : public SKAction {
public:
    std::vector<std::shared_ptr<SKAction>> actions;
    // Each step's state is made when the step is reached; a finished one that can start over is kept
    // for the next time round.
    struct State : ActionState {
        const SequenceAction* seq;
        size_t index = 0;
        bool entered = false; // the current step's state has started
        std::vector<std::unique_ptr<ActionState>> states;
        // One slot per step, each empty until its step is first reached.
        explicit State(const SequenceAction* s) : seq(s), states(s->actions.size()) {}
        double advance(SKNode& node, double dt) override {
            // Runs as many steps as the time allows. With steps of 0.2 and 0.3 and a first dt of
            // 0.25, step 0 finishes with 0.05 left, and step 1 starts with that 0.05 in the same
            // frame.
            while (index < seq->actions.size()) {
                auto& current = states[index];
                if (!entered) {
                    startChild(current, *seq->actions[index], node);
                    entered = true;
                }
                const double left = current->advance(node, dt);
                if (left < 0) return -1;
                // A state that cannot start over is dropped, so the next round makes a fresh one.
                if (!current->restartable()) current.reset();
                entered = false;
                ++index;
                dt = left;
            }
            return dt;
        }
        bool restart(SKNode&) override {
            // Child states are restarted lazily, when each step is reached again.
            index = 0;
            entered = false;
            return true;
        }
        bool restartable() const override { return true; }
    };
    std::unique_ptr<ActionState> makeState(SKNode&) const override { return std::make_unique<State>(this); }
    std::shared_ptr<SKAction> reversed() const override {
        std::vector<std::shared_ptr<SKAction>> r;
        // Runs the reversed steps in reverse order.
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
            r.push_back((*it)->reversed());
        return SKAction::sequence(std::move(r));
    }
};

class GroupAction : public SKAction {
public:
    std::vector<std::shared_ptr<SKAction>> actions;
    struct State : ActionState {
        const GroupAction* group;
        std::vector<std::unique_ptr<ActionState>> states;
        std::vector<bool> done;
        // States are started by begin(). done marks a child that has finished, and it is not
        // advanced again.
        explicit State(const GroupAction* g) : group(g), states(g->actions.size()), done(g->actions.size()) {}
        void begin(SKNode& node) {
            for (size_t i = 0; i < states.size(); ++i) {
                startChild(states[i], *group->actions[i], node);
                done[i] = false;
            }
        }
        double advance(SKNode& node, double dt) override {
            bool all = true;
            double left = std::numeric_limits<double>::infinity();
            bool anyFinishedNow = false;
            for (size_t i = 0; i < states.size(); ++i) {
                if (done[i]) continue;
                // With children of 1.0 and 0.5 and steps of 0.6, the first frame finishes the
                // short one but returns -1. The second frame finishes the long one at 1.2 and
                // returns 0.2. The smallest leftover among children finishing in this frame is
                // passed on.
                const double l = states[i]->advance(node, dt);
                if (l < 0) {
                    all = false;
                } else {
                    done[i] = true;
                    left = std::min(left, l);
                    anyFinishedNow = true;
                }
            }
            if (!all) return -1;
            // Ends with no child finishing in this frame only when the group has no children (or
            // all finished before); then all of dt is leftover.
            return anyFinishedNow ? left : dt;
        }
        bool restart(SKNode& node) override {
            begin(node);
            return true;
        }
        // The parts' states live as long as the group's: it starts over only when they all can.
        bool restartable() const override {
            for (const auto& s : states)
                if (!s->restartable()) return false;
            return true;
        }
    };
    std::unique_ptr<ActionState> makeState(SKNode& node) const override {
        auto s = std::make_unique<State>(this);
        s->begin(node);
        return s;
    }
    std::shared_ptr<SKAction> reversed() const override {
        std::vector<std::shared_ptr<SKAction>> r;
        for (auto& a : actions)
            r.push_back(a->reversed());
        return SKAction::group(std::move(r));
    }
};

class RepeatAction : public SKAction {
public:
    std::shared_ptr<SKAction> body;
    int64_t count = 0; // < 0: forever
    struct State : ActionState {
        const RepeatAction* rep;
        // The action's count, kept here: a frame reads the state and not the action (often one per node).
        const int64_t count;
        int64_t done = 0;
        bool entered = false; // the body's state has started this time round
        std::unique_ptr<ActionState> current;
        explicit State(const RepeatAction* r) : rep(r), count(r->count) {}
        double advance(SKNode& node, double dt) override {
            const bool forever = count < 0;
            // A count of 0 returns dt at once. Repeating 0.2 three times with dt 0.5 leaves 0.3
            // after pass one and 0.1 after pass two. Pass three then starts and returns -1.
            while (forever || done < count) {
                if (!entered) {
                    startChild(current, *rep->body, node);
                    entered = true;
                }
                const double before = dt;
                const double left = current->advance(node, dt);
                if (left < 0) return -1;
                if (!current->restartable()) current.reset();
                entered = false;
                ++done;
                dt = left;
                // A body that took no time: at most one pass per frame when repeating forever.
                if (forever && left >= before) return -1;
            }
            return dt;
        }
        bool restart(SKNode&) override {
            done = 0;
            entered = false;
            return true;
        }
        bool restartable() const override { return true; }
    };
    std::unique_ptr<ActionState> makeState(SKNode&) const override {
        // A repeat of nothing takes no time.
        if (!body) return std::make_unique<InstantState>();
        return std::make_unique<State>(this);
    }
    std::shared_ptr<SKAction> reversed() const override {
        auto r = std::make_shared<RepeatAction>();
        // Keeps the count and duration, and repeats the reversed body.
        r->body = body ? body->reversed() : nullptr;
        r->count = count;
        r->duration = duration;
        return r;
    }
};

class WaitAction : public SKAction {
public:
    CGFloat range = 0;
    struct State : ActionState {
        const WaitAction* act;
        double duration = 0;
        double elapsed = 0;
        explicit State(const WaitAction* a) : act(a) {}
        // The length is drawn when the wait starts.
        void begin() {
            duration = act->duration;
            if (act->range != 0)
                duration = std::max(0.0, act->duration + (SKAction::randomUnit() - 0.5) * act->range);
            elapsed = 0;
        }
        double advance(SKNode&, double dt) override {
            // The apply is empty, so easing has no effect on a wait.
            return advanceTimed(*act, duration, elapsed, dt, [](double) {});
        }
        bool restart(SKNode&) override {
            begin();
            return true;
        }
        bool restartable() const override { return true; }
    };
    std::unique_ptr<ActionState> makeState(SKNode&) const override {
        auto s = std::make_unique<State>(this);
        s->begin();
        return s;
    }
    // Waiting has no direction, so the reverse is the same wait.
    std::shared_ptr<SKAction> reversed() const override {
        auto w = std::make_shared<WaitAction>();
        w->duration = duration;
        w->range = range;
        return w;
    }
};

class CustomAction : public SKAction {
public:
    std::function<void(SKNode&, CGFloat)> block;
    struct State : ActionState {
        const CustomAction* act;
        double elapsed = 0;
        explicit State(const CustomAction* a) : act(a) {}
        double advance(SKNode& node, double dt) override {
            elapsed += dt;
            const double d = act->duration;
            // The block gets elapsed seconds, not a fraction, and its last call gets exactly the
            // duration. A zero duration calls it once, with 0.
            if (elapsed >= d) {
                if (act->block) act->block(node, d);
                return elapsed - d;
            }
            if (act->block) act->block(node, elapsed);
            return -1;
        }
        bool restart(SKNode&) override {
            elapsed = 0;
            return true;
        }
        bool restartable() const override { return true; }
    };
    std::unique_ptr<ActionState> makeState(SKNode&) const override { return std::make_unique<State>(this); }
    std::shared_ptr<SKAction> reversed() const override {
        // The reverse runs the same block forwards.
        auto c = std::make_shared<CustomAction>();
        c->duration = duration;
        c->block = block;
        return c;
    }
};

class AnimateAction : public SKAction {
public:
    std::vector<std::shared_ptr<SKTexture>> textures;
    CGFloat timePerFrame = 0;
    bool resize = false;
    bool restore = false;
    struct State : ActionState {
        const AnimateAction* act;
        double elapsed = 0;
        std::shared_ptr<SKTexture> original;
        CGSize originalSize;
        explicit State(const AnimateAction* a) : act(a) {}
        // What the sprite shows when the animation starts (brought back at the end with restore).
        void begin(SKNode& node) {
            elapsed = 0;
            original.reset();
            originalSize = {};
            if (auto* sprite = asSprite(node)) {
                original = sprite->texture;
                originalSize = sprite->size;
            }
        }
        void show(SKNode& node, size_t i) {
            auto* sprite = asSprite(node);
            if (!sprite) return;
            // Textures compare as shared pointers, so an unchanged texture is not assigned again.
            if (sprite->texture != act->textures[i]) sprite->texture = act->textures[i];
            if (act->resize && sprite->texture) sprite->size = sprite->texture->size();
        }
        bool restart(SKNode& node) override {
            begin(node);
            return true;
        }
        bool restartable() const override { return true; }
        double advance(SKNode& node, double dt) override {
            elapsed += dt;
            const auto& tex = act->textures;
            // With no textures the animation finishes at once with all the elapsed time.
            if (tex.empty()) return elapsed;
            const double total = act->duration;
            if (elapsed >= total) {
                show(node, tex.size() - 1);
                // restore brings back what begin() recorded, and the size only when resize is set.
                if (act->restore) {
                    if (auto* sprite = asSprite(node)) {
                        sprite->texture = original;
                        if (act->resize) sprite->size = originalSize;
                    }
                }
                return elapsed - total;
            }
            // The frame is floor(elapsed / timePerFrame): at 0.1 per frame, elapsed 0.25 shows
            // texture 2. With timePerFrame 0 the last texture is shown, and min() keeps rounding
            // at the end within bounds.
            size_t i =
                act->timePerFrame > 0 ? static_cast<size_t>(elapsed / act->timePerFrame) : tex.size() - 1;
            show(node, std::min(i, tex.size() - 1));
            return -1;
        }
    };
    std::unique_ptr<ActionState> makeState(SKNode& node) const override {
        auto s = std::make_unique<State>(this);
        s->begin(node);
        return s;
    }
    std::shared_ptr<SKAction> reversed() const override {
        auto r = std::vector<std::shared_ptr<SKTexture>>(textures.rbegin(), textures.rend());
        // The same frames in reverse order, with the same timing and flags.
        return SKAction::animate(std::move(r), timePerFrame, resize, restore);
    }
};

} // namespace

// --- SKAction

std::shared_ptr<SKAction> SKAction::reversed() const {
    // Actions without an inverse do the same thing again; build a fresh action that shares the body.
    auto self = std::const_pointer_cast<SKAction>(weak_from_this().lock());
    // Without an owning shared_ptr the lock fails and the reverse is an empty action. Otherwise it
    // is a one-step sequence that runs this action again.
    return self ? SKAction::sequence({self}) : SKAction::empty();
}

double SKAction::ease(double t) const {
    // Fractions are clamped first; a timing function replaces the mode. easeIn maps 0.5 to 0.25,
    // easeOut maps it to 0.75, and easeInEaseOut maps 0.25 to 0.15625.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (timingFunction) return timingFunction(t);
    switch (timingMode) {
    case SKActionTimingMode::linear:
        return t;
    case SKActionTimingMode::easeIn:
        return t * t;
    case SKActionTimingMode::easeOut:
        return 1 - (1 - t) * (1 - t);
    case SKActionTimingMode::easeInEaseOut:
        return t * t * (3 - 2 * t);
    }
    return t;
}

std::shared_ptr<SKAction> SKAction::make(CGFloat duration, TimedStart start,
                                         std::function<std::shared_ptr<SKAction>()> reverse) {
    return lambdaAction(duration, std::move(start), std::move(reverse));
}

void SKAction::setRandomSource(std::function<double()> source) {
    randomSource() = std::move(source);
}

double SKAction::randomUnit() {
    if (randomSource()) return randomSource()();
    // The engine is seeded once, on the first call made without a source.
    static std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

std::shared_ptr<SKAction> SKAction::sequence(std::vector<std::shared_ptr<SKAction>> actions) {
    auto s = std::make_shared<SequenceAction>();
    // Null steps are removed before the total duration is summed.
    std::erase(actions, nullptr);
    for (auto& a : actions)
        s->duration += a->duration;
    s->actions = std::move(actions);
    return s;
}

std::shared_ptr<SKAction> SKAction::group(std::vector<std::shared_ptr<SKAction>> actions) {
    auto g = std::make_shared<GroupAction>();
    std::erase(actions, nullptr);
    for (auto& a : actions)
        g->duration = std::max(g->duration, a->duration);
    g->actions = std::move(actions);
    return g;
}

std::shared_ptr<SKAction> SKAction::repeat(std::shared_ptr<SKAction> action, int64_t count) {
    auto r = std::make_shared<RepeatAction>();
    // Negative counts become 0, so only repeatForever makes the -1 that means forever.
    r->count = std::max<int64_t>(0, count);
    r->duration = action ? action->duration * static_cast<double>(r->count) : 0;
    r->body = std::move(action);
    return r;
}

std::shared_ptr<SKAction> SKAction::repeatForever(std::shared_ptr<SKAction> action) {
    auto r = std::make_shared<RepeatAction>();
    r->count = -1;
    // An infinite duration makes an enclosing sequence or group infinite too.
    r->duration = std::numeric_limits<double>::infinity();
    r->body = std::move(action);
    return r;
}

std::shared_ptr<SKAction> SKAction::wait(CGFloat forDuration) {
    auto w = std::make_shared<WaitAction>();
    w->duration = std::max<CGFloat>(0, forDuration);
    return w;
}

std::shared_ptr<SKAction> SKAction::wait(CGFloat forDuration, CGFloat withRange) {
    auto w = std::make_shared<WaitAction>();
    w->duration = std::max<CGFloat>(0, forDuration);
    // The range is not clamped here; begin() clamps the drawn length at 0.
    w->range = withRange;
    return w;
}

std::shared_ptr<SKAction> SKAction::empty() {
    // Zero duration and no start: it finishes on its first advance and changes nothing.
    return lambdaAction(0, {});
}

// --- movement

std::shared_ptr<SKAction> SKAction::move(CGPoint to, CGFloat duration) {
    return moveTo(to.x, to.y, duration);
}

std::shared_ptr<SKAction> SKAction::moveTo(std::optional<CGFloat> x, std::optional<CGFloat> y,
                                           CGFloat duration) {
    // Both axes are set, so the node ends exactly on the point.
    return effectAction(duration, MoveTo{x, y});
}

std::shared_ptr<SKAction> SKAction::moveBy(CGFloat dx, CGFloat dy, CGFloat duration) {
    return effectAction(duration, MoveBy{dx, dy}, [dx, dy, duration] { return moveBy(-dx, -dy, duration); });
}

// --- rotation and scale

std::shared_ptr<SKAction> SKAction::rotate(CGFloat byAngle, CGFloat duration) {
    return effectAction(duration, RotateBy{byAngle},
                        [byAngle, duration] { return rotate(-byAngle, duration); });
}

std::shared_ptr<SKAction> SKAction::rotateToAngle(CGFloat toAngle, CGFloat duration, bool shortestUnitArc) {
    // No reverse is given, so reversing repeats the same turn.
    return effectAction(duration, RotateTo{toAngle, shortestUnitArc});
}

std::shared_ptr<SKAction> SKAction::scaleXY(CGFloat x, CGFloat y, CGFloat duration) {
    return effectAction(duration, ScaleXY{x, y});
}

std::shared_ptr<SKAction> SKAction::scale(CGFloat to, CGFloat duration) {
    return scaleXY(to, to, duration);
}

std::shared_ptr<SKAction> SKAction::scaleX(CGFloat to, CGFloat duration) {
    return effectAction(duration, ScaleX{to});
}

std::shared_ptr<SKAction> SKAction::scaleY(CGFloat to, CGFloat duration) {
    return effectAction(duration, ScaleY{to});
}

std::shared_ptr<SKAction> SKAction::scaleBy(CGFloat by, CGFloat duration) {
    return effectAction(duration, ScaleBy{by},
                        [by, duration] { return scaleBy(by != 0 ? 1 / by : 0, duration); });
}

// --- transparency and visibility

std::shared_ptr<SKAction> SKAction::fadeAlpha(CGFloat to, CGFloat duration) {
    return effectAction(duration, FadeTo{to});
}

std::shared_ptr<SKAction> SKAction::fadeIn(CGFloat withDuration) {
    // The reverse of fading in is fading out over the same time, not back to the earlier alpha.
    return effectAction(withDuration, FadeTo{1.0}, [withDuration] { return fadeOut(withDuration); });
}

std::shared_ptr<SKAction> SKAction::fadeOut(CGFloat withDuration) {
    return effectAction(withDuration, FadeTo{0.0}, [withDuration] { return fadeIn(withDuration); });
}

std::shared_ptr<SKAction> SKAction::fadeAlphaBy(CGFloat by, CGFloat duration) {
    return effectAction(duration, FadeBy{by}, [by, duration] { return fadeAlphaBy(-by, duration); });
}

std::shared_ptr<SKAction> SKAction::hide() {
    // Instant: it takes effect on the first advance.
    return effectAction(0, SetHidden{true}, [] { return unhide(); });
}

std::shared_ptr<SKAction> SKAction::unhide() {
    return effectAction(0, SetHidden{false}, [] { return hide(); });
}

// --- sprites

std::shared_ptr<SKAction> SKAction::colorize(SKColor with, CGFloat colorBlendFactor, CGFloat duration) {
    return effectAction(duration, Colorize{with, colorBlendFactor});
}

std::shared_ptr<SKAction> SKAction::colorize(CGFloat withColorBlendFactor, CGFloat duration) {
    return effectAction(duration, ColorizeFactor{withColorBlendFactor});
}

std::shared_ptr<SKAction> SKAction::animate(std::vector<std::shared_ptr<SKTexture>> with,
                                            CGFloat timePerFrame, bool resize, bool restore) {
    auto a = std::make_shared<AnimateAction>();
    // Nulls are removed before the duration is computed, so the duration counts only textures that
    // are shown.
    std::erase(with, nullptr);
    a->timePerFrame = std::max<CGFloat>(0, timePerFrame);
    a->duration = a->timePerFrame * static_cast<double>(with.size());
    a->textures = std::move(with);
    a->resize = resize;
    a->restore = restore;
    return a;
}

std::shared_ptr<SKAction> SKAction::setTexture(std::shared_ptr<SKTexture> texture, bool resize) {
    // Instant. The sprite check happens when it runs, so other node kinds are left alone.
    return effectAction(0, SetTexture{std::move(texture), resize});
}

std::shared_ptr<SKAction> SKAction::resize(CGFloat toWidth, CGFloat height, CGFloat duration) {
    return effectAction(duration, Resize{toWidth, height});
}

// --- code and the tree

std::shared_ptr<SKAction> SKAction::run(std::function<void()> block) {
    // Instant; each run calls the block once.
    return effectAction(0, RunBlock{std::move(block)});
}

std::shared_ptr<SKAction> SKAction::removeFromParent() {
    // Instant; the node leaves its parent on the first advance.
    return effectAction(0, RemoveFromParent{});
}

std::shared_ptr<SKAction>
SKAction::customAction(CGFloat withDuration, std::function<void(SKNode& node, CGFloat elapsed)> actionBlock) {
    auto c = std::make_shared<CustomAction>();
    // Negative durations are clamped to 0, so the block is then called once, with 0.
    c->duration = std::max<CGFloat>(0, withDuration);
    c->block = std::move(actionBlock);
    return c;
}

} // namespace platform
