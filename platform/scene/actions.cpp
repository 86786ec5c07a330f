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

std::function<double()>& randomSource() {
    static std::function<double()> source;
    return source;
}

// --- states

// A state that applies an update with the eased fraction of its duration.
struct TimedState : ActionState {
    const SKAction* action;
    double duration;
    double elapsed = 0;
    SKAction::TimedUpdate update;
    TimedState(const SKAction* a, double d, SKAction::TimedUpdate u)
        : action(a), duration(d), update(std::move(u)) {}
    double advance(SKNode& node, double dt) override {
        elapsed += dt;
        if (!(duration > 0) || elapsed >= duration) {
            if (update) update(node, 1.0);
            return duration > 0 ? elapsed - duration : elapsed;
        }
        if (update) update(node, action->ease(elapsed / duration));
        return -1;
    }
};

// An action built from a start function (captured values live in the closures).
class LambdaAction : public SKAction {
public:
    TimedStart start;
    std::function<std::shared_ptr<SKAction>()> reverse;
    std::unique_ptr<ActionState> makeState(SKNode& node) const override {
        TimedUpdate u = start ? start(node) : TimedUpdate{};
        return std::make_unique<TimedState>(this, duration, std::move(u));
    }
    std::shared_ptr<SKAction> reversed() const override {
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

std::shared_ptr<LambdaAction> lambdaAction(CGFloat duration, SKAction::TimedStart start,
                                           std::function<std::shared_ptr<SKAction>()> reverse = {}) {
    auto a = std::make_shared<LambdaAction>();
    a->duration = std::max<CGFloat>(0, duration);
    a->start = std::move(start);
    a->reverse = std::move(reverse);
    return a;
}

class SequenceAction : public SKAction {
public:
    std::vector<std::shared_ptr<SKAction>> actions;
    struct State : ActionState {
        const SequenceAction* seq;
        size_t index = 0;
        std::unique_ptr<ActionState> current;
        explicit State(const SequenceAction* s) : seq(s) {}
        double advance(SKNode& node, double dt) override {
            while (index < seq->actions.size()) {
                if (!current) current = seq->actions[index]->makeState(node);
                const double left = current->advance(node, dt);
                if (left < 0) return -1;
                current.reset();
                ++index;
                dt = left;
            }
            return dt;
        }
    };
    std::unique_ptr<ActionState> makeState(SKNode&) const override { return std::make_unique<State>(this); }
    std::shared_ptr<SKAction> reversed() const override {
        std::vector<std::shared_ptr<SKAction>> r;
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
            r.push_back((*it)->reversed());
        return SKAction::sequence(std::move(r));
    }
};

class GroupAction : public SKAction {
public:
    std::vector<std::shared_ptr<SKAction>> actions;
    struct State : ActionState {
        std::vector<std::unique_ptr<ActionState>> states;
        std::vector<bool> done;
        double advance(SKNode& node, double dt) override {
            bool all = true;
            double left = std::numeric_limits<double>::infinity();
            bool anyFinishedNow = false;
            for (size_t i = 0; i < states.size(); ++i) {
                if (done[i]) continue;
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
            return anyFinishedNow ? left : dt;
        }
    };
    std::unique_ptr<ActionState> makeState(SKNode& node) const override {
        auto s = std::make_unique<State>();
        for (auto& a : actions)
            s->states.push_back(a->makeState(node));
        s->done.assign(actions.size(), false);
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
        int64_t done = 0;
        std::unique_ptr<ActionState> current;
        explicit State(const RepeatAction* r) : rep(r) {}
        double advance(SKNode& node, double dt) override {
            const bool forever = rep->count < 0;
            while (forever || done < rep->count) {
                if (!current) current = rep->body->makeState(node);
                const double before = dt;
                const double left = current->advance(node, dt);
                if (left < 0) return -1;
                current.reset();
                ++done;
                dt = left;
                // A body that took no time: at most one pass per frame when repeating forever.
                if (forever && left >= before) return -1;
            }
            return dt;
        }
    };
    std::unique_ptr<ActionState> makeState(SKNode&) const override {
        if (!body) return std::make_unique<TimedState>(this, 0.0, TimedUpdate{});
        return std::make_unique<State>(this);
    }
    std::shared_ptr<SKAction> reversed() const override {
        auto r = std::make_shared<RepeatAction>();
        r->body = body ? body->reversed() : nullptr;
        r->count = count;
        r->duration = duration;
        return r;
    }
};

class WaitAction : public SKAction {
public:
    CGFloat range = 0;
    std::unique_ptr<ActionState> makeState(SKNode&) const override {
        double d = duration;
        if (range != 0) d = std::max(0.0, duration + (SKAction::randomUnit() - 0.5) * range);
        return std::make_unique<TimedState>(this, d, TimedUpdate{});
    }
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
            if (elapsed >= d) {
                if (act->block) act->block(node, d);
                return elapsed - d;
            }
            if (act->block) act->block(node, elapsed);
            return -1;
        }
    };
    std::unique_ptr<ActionState> makeState(SKNode&) const override { return std::make_unique<State>(this); }
    std::shared_ptr<SKAction> reversed() const override {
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
        void show(SKNode& node, size_t i) {
            auto* sprite = dynamic_cast<SKSpriteNode*>(&node);
            if (!sprite) return;
            sprite->texture = act->textures[i];
            if (act->resize && sprite->texture) sprite->size = sprite->texture->size();
        }
        double advance(SKNode& node, double dt) override {
            elapsed += dt;
            const auto& tex = act->textures;
            if (tex.empty()) return elapsed;
            const double total = act->duration;
            if (elapsed >= total) {
                show(node, tex.size() - 1);
                if (act->restore) {
                    if (auto* sprite = dynamic_cast<SKSpriteNode*>(&node)) {
                        sprite->texture = original;
                        if (act->resize) sprite->size = originalSize;
                    }
                }
                return elapsed - total;
            }
            size_t i =
                act->timePerFrame > 0 ? static_cast<size_t>(elapsed / act->timePerFrame) : tex.size() - 1;
            show(node, std::min(i, tex.size() - 1));
            return -1;
        }
    };
    std::unique_ptr<ActionState> makeState(SKNode& node) const override {
        auto s = std::make_unique<State>(this);
        if (auto* sprite = dynamic_cast<SKSpriteNode*>(&node)) {
            s->original = sprite->texture;
            s->originalSize = sprite->size;
        }
        return s;
    }
    std::shared_ptr<SKAction> reversed() const override {
        auto r = std::vector<std::shared_ptr<SKTexture>>(textures.rbegin(), textures.rend());
        return SKAction::animate(std::move(r), timePerFrame, resize, restore);
    }
};

double lerp(double a, double b, double f) {
    return a + (b - a) * f;
}

} // namespace

// --- SKAction

std::shared_ptr<SKAction> SKAction::reversed() const {
    // Actions without an inverse do the same thing again; build a fresh action that shares the body.
    auto self = std::const_pointer_cast<SKAction>(weak_from_this().lock());
    return self ? SKAction::sequence({self}) : SKAction::empty();
}

double SKAction::ease(double t) const {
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
    static std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

std::shared_ptr<SKAction> SKAction::sequence(std::vector<std::shared_ptr<SKAction>> actions) {
    auto s = std::make_shared<SequenceAction>();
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
    r->count = std::max<int64_t>(0, count);
    r->duration = action ? action->duration * static_cast<double>(r->count) : 0;
    r->body = std::move(action);
    return r;
}

std::shared_ptr<SKAction> SKAction::repeatForever(std::shared_ptr<SKAction> action) {
    auto r = std::make_shared<RepeatAction>();
    r->count = -1;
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
    w->range = withRange;
    return w;
}

std::shared_ptr<SKAction> SKAction::empty() {
    return lambdaAction(0, {});
}

// --- movement

std::shared_ptr<SKAction> SKAction::move(CGPoint to, CGFloat duration) {
    return moveTo(to.x, to.y, duration);
}

std::shared_ptr<SKAction> SKAction::moveTo(std::optional<CGFloat> x, std::optional<CGFloat> y,
                                           CGFloat duration) {
    return lambdaAction(duration, [x, y](SKNode& node) -> TimedUpdate {
        const CGPoint start = node.position;
        return [x, y, start](SKNode& n, double f) {
            if (x) n.position.x = f >= 1 ? *x : lerp(start.x, *x, f);
            if (y) n.position.y = f >= 1 ? *y : lerp(start.y, *y, f);
        };
    });
}

std::shared_ptr<SKAction> SKAction::moveBy(CGFloat dx, CGFloat dy, CGFloat duration) {
    return lambdaAction(
        duration,
        [dx, dy](SKNode&) -> TimedUpdate {
            auto previous = std::make_shared<double>(0);
            return [dx, dy, previous](SKNode& n, double f) {
                const double step = f - *previous;
                *previous = f;
                n.position.x += dx * step;
                n.position.y += dy * step;
            };
        },
        [dx, dy, duration] { return moveBy(-dx, -dy, duration); });
}

// --- rotation and scale

std::shared_ptr<SKAction> SKAction::rotate(CGFloat byAngle, CGFloat duration) {
    return lambdaAction(
        duration,
        [byAngle](SKNode&) -> TimedUpdate {
            auto previous = std::make_shared<double>(0);
            return [byAngle, previous](SKNode& n, double f) {
                n.zRotation += byAngle * (f - *previous);
                *previous = f;
            };
        },
        [byAngle, duration] { return rotate(-byAngle, duration); });
}

std::shared_ptr<SKAction> SKAction::rotateToAngle(CGFloat toAngle, CGFloat duration, bool shortestUnitArc) {
    return lambdaAction(duration, [toAngle, shortestUnitArc](SKNode& node) -> TimedUpdate {
        const double start = node.zRotation;
        double target = toAngle;
        if (shortestUnitArc) {
            const double twoPi = 2 * std::numbers::pi;
            double delta = std::remainder(toAngle - start, twoPi);
            target = start + delta;
        }
        return [start, target, toAngle, shortestUnitArc](SKNode& n, double f) {
            n.zRotation = f >= 1 ? (shortestUnitArc ? target : toAngle) : lerp(start, target, f);
        };
    });
}

std::shared_ptr<SKAction> SKAction::scaleXY(CGFloat x, CGFloat y, CGFloat duration) {
    return lambdaAction(duration, [x, y](SKNode& node) -> TimedUpdate {
        const double sx = node.xScale, sy = node.yScale;
        return [x, y, sx, sy](SKNode& n, double f) {
            n.xScale = f >= 1 ? x : lerp(sx, x, f);
            n.yScale = f >= 1 ? y : lerp(sy, y, f);
        };
    });
}

std::shared_ptr<SKAction> SKAction::scale(CGFloat to, CGFloat duration) {
    return scaleXY(to, to, duration);
}

std::shared_ptr<SKAction> SKAction::scaleX(CGFloat to, CGFloat duration) {
    return lambdaAction(duration, [to](SKNode& node) -> TimedUpdate {
        const double sx = node.xScale;
        return [to, sx](SKNode& n, double f) { n.xScale = f >= 1 ? to : lerp(sx, to, f); };
    });
}

std::shared_ptr<SKAction> SKAction::scaleY(CGFloat to, CGFloat duration) {
    return lambdaAction(duration, [to](SKNode& node) -> TimedUpdate {
        const double sy = node.yScale;
        return [to, sy](SKNode& n, double f) { n.yScale = f >= 1 ? to : lerp(sy, to, f); };
    });
}

std::shared_ptr<SKAction> SKAction::scaleBy(CGFloat by, CGFloat duration) {
    return lambdaAction(
        duration,
        [by](SKNode& node) -> TimedUpdate {
            const double sx = node.xScale, sy = node.yScale;
            return [by, sx, sy](SKNode& n, double f) {
                n.xScale = lerp(sx, sx * by, f);
                n.yScale = lerp(sy, sy * by, f);
            };
        },
        [by, duration] { return scaleBy(by != 0 ? 1 / by : 0, duration); });
}

// --- transparency and visibility

std::shared_ptr<SKAction> SKAction::fadeAlpha(CGFloat to, CGFloat duration) {
    return lambdaAction(duration, [to](SKNode& node) -> TimedUpdate {
        const double start = node.alpha;
        return [to, start](SKNode& n, double f) { n.alpha = f >= 1 ? to : lerp(start, to, f); };
    });
}

std::shared_ptr<SKAction> SKAction::fadeIn(CGFloat withDuration) {
    auto a = lambdaAction(withDuration, [](SKNode& node) -> TimedUpdate {
        const double start = node.alpha;
        return [start](SKNode& n, double f) { n.alpha = f >= 1 ? 1.0 : lerp(start, 1.0, f); };
    });
    a->reverse = [withDuration] { return fadeOut(withDuration); };
    return a;
}

std::shared_ptr<SKAction> SKAction::fadeOut(CGFloat withDuration) {
    auto a = lambdaAction(withDuration, [](SKNode& node) -> TimedUpdate {
        const double start = node.alpha;
        return [start](SKNode& n, double f) { n.alpha = f >= 1 ? 0.0 : lerp(start, 0.0, f); };
    });
    a->reverse = [withDuration] { return fadeIn(withDuration); };
    return a;
}

std::shared_ptr<SKAction> SKAction::fadeAlphaBy(CGFloat by, CGFloat duration) {
    return lambdaAction(
        duration,
        [by](SKNode&) -> TimedUpdate {
            auto previous = std::make_shared<double>(0);
            return [by, previous](SKNode& n, double f) {
                n.alpha += by * (f - *previous);
                *previous = f;
            };
        },
        [by, duration] { return fadeAlphaBy(-by, duration); });
}

std::shared_ptr<SKAction> SKAction::hide() {
    auto a =
        lambdaAction(0, [](SKNode&) -> TimedUpdate { return [](SKNode& n, double) { n.isHidden = true; }; });
    a->reverse = [] { return unhide(); };
    return a;
}

std::shared_ptr<SKAction> SKAction::unhide() {
    auto a =
        lambdaAction(0, [](SKNode&) -> TimedUpdate { return [](SKNode& n, double) { n.isHidden = false; }; });
    a->reverse = [] { return hide(); };
    return a;
}

// --- sprites

std::shared_ptr<SKAction> SKAction::colorize(SKColor with, CGFloat colorBlendFactor, CGFloat duration) {
    return lambdaAction(duration, [with, colorBlendFactor](SKNode& node) -> TimedUpdate {
        auto* sprite = dynamic_cast<SKSpriteNode*>(&node);
        if (!sprite) return {};
        const SKColor c0 = sprite->color;
        const double b0 = sprite->colorBlendFactor;
        return [with, colorBlendFactor, c0, b0](SKNode& n, double f) {
            auto* s = static_cast<SKSpriteNode*>(&n);
            if (f >= 1) {
                s->color = with;
                s->colorBlendFactor = colorBlendFactor;
                return;
            }
            s->color = {lerp(c0.red, with.red, f), lerp(c0.green, with.green, f), lerp(c0.blue, with.blue, f),
                        lerp(c0.alpha, with.alpha, f)};
            s->colorBlendFactor = lerp(b0, colorBlendFactor, f);
        };
    });
}

std::shared_ptr<SKAction> SKAction::colorize(CGFloat withColorBlendFactor, CGFloat duration) {
    return lambdaAction(duration, [withColorBlendFactor](SKNode& node) -> TimedUpdate {
        auto* sprite = dynamic_cast<SKSpriteNode*>(&node);
        if (!sprite) return {};
        const double b0 = sprite->colorBlendFactor;
        return [withColorBlendFactor, b0](SKNode& n, double f) {
            static_cast<SKSpriteNode*>(&n)->colorBlendFactor =
                f >= 1 ? withColorBlendFactor : lerp(b0, withColorBlendFactor, f);
        };
    });
}

std::shared_ptr<SKAction> SKAction::animate(std::vector<std::shared_ptr<SKTexture>> with,
                                            CGFloat timePerFrame, bool resize, bool restore) {
    auto a = std::make_shared<AnimateAction>();
    std::erase(with, nullptr);
    a->timePerFrame = std::max<CGFloat>(0, timePerFrame);
    a->duration = a->timePerFrame * static_cast<double>(with.size());
    a->textures = std::move(with);
    a->resize = resize;
    a->restore = restore;
    return a;
}

std::shared_ptr<SKAction> SKAction::setTexture(std::shared_ptr<SKTexture> texture, bool resize) {
    return lambdaAction(0, [texture, resize](SKNode&) -> TimedUpdate {
        return [texture, resize](SKNode& n, double) {
            if (auto* s = dynamic_cast<SKSpriteNode*>(&n)) {
                s->texture = texture;
                if (resize && texture) s->size = texture->size();
            }
        };
    });
}

std::shared_ptr<SKAction> SKAction::resize(CGFloat toWidth, CGFloat height, CGFloat duration) {
    return lambdaAction(duration, [toWidth, height](SKNode& node) -> TimedUpdate {
        auto* sprite = dynamic_cast<SKSpriteNode*>(&node);
        if (!sprite) return {};
        const CGSize s0 = sprite->size;
        return [toWidth, height, s0](SKNode& n, double f) {
            auto* s = static_cast<SKSpriteNode*>(&n);
            s->size = f >= 1 ? CGSize{toWidth, height}
                             : CGSize{lerp(s0.width, toWidth, f), lerp(s0.height, height, f)};
        };
    });
}

// --- code and the tree

std::shared_ptr<SKAction> SKAction::run(std::function<void()> block) {
    return lambdaAction(0, [block](SKNode&) -> TimedUpdate {
        return [block](SKNode&, double) {
            if (block) block();
        };
    });
}

std::shared_ptr<SKAction> SKAction::removeFromParent() {
    return lambdaAction(
        0, [](SKNode&) -> TimedUpdate { return [](SKNode& n, double) { n.removeFromParent(); }; });
}

std::shared_ptr<SKAction>
SKAction::customAction(CGFloat withDuration, std::function<void(SKNode& node, CGFloat elapsed)> actionBlock) {
    auto c = std::make_shared<CustomAction>();
    c->duration = std::max<CGFloat>(0, withDuration);
    c->block = std::move(actionBlock);
    return c;
}

} // namespace platform
