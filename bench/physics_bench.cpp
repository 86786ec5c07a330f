// Frame time of a busy physics scene next to a bare Box2D world doing the same simulation, in the same
// loop (one scene frame, then one bare frame, alternately), so their ratio is measured under the same
// machine load. The scene: N dynamic bodies (boxes, circles and texture outlines) falling into a basin
// (a thick static ground between two walls) among 4,000 sprites without bodies; ground contacts are
// reported to a delegate. One scene frame is the scene's loop (update, actions, physics step,
// contacts) without painting. The bare world holds the same shapes at the same places with the same
// settings, steps once per frame, counts its ground contacts and copies every body's position and
// angle into a plain record, as a hand-written game would.
//
// Ten simulated seconds: the bodies fall, land and settle. Counters: scene_ms and bare_ms (mean
// frame), ratio (of the totals), ratio_median, ratio_p90; fallen (bodies that left the basin; must be
// 0) and resting (bodies asleep at the end) of each side.
//
// BM_TakeDown: a scene of N sprites with still bodies, shown for one frame that simulated no time (as
// an editor shows a level it opened), then emptied; the time of the emptying. With a second argument
// of 1, every other sprite is a box resting on the one before, after a frame that simulated time:
// the scene is emptied with N / 2 contacts live.
//
// BM_ScrolledLayer: N still bodies (a level's ground and obstacles) under a layer, with a few dynamic
// boxes resting on them in the same layer, as an editor shows a level and scrolls it by moving its
// layers. Counters: still_ms (a frame in which nothing moved) and scroll_ms (a frame after the layer
// moved), medians; the boxes must stay on the ground (fallen: 0).
//
// BM_FirstFrame: N still bodies sharing one traced outline (as the editor gives every element of one
// picture and size), one in ten dynamic and resting on the one below it, shown for one frame that
// simulates no time (as the editor shows a level it opened): the time of that frame, and the heap it
// leaves held (heap_MB, and bytes per body).
#include "benchsupport.h"

#include "platform/scene/physics.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>

#include <malloc.h>

#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace platform;

namespace {

constexpr double kGroundWidth = 4000, kGroundDepth = 200, kWallHeight = 3200, kWallWidth = 100;
constexpr uint32_t kBodyCategory = 0x1, kGroundCategory = 0x20;
constexpr int kSprites = 4000;
constexpr int kFrames = 600;

class ContactCounter : public SKPhysicsContactDelegate {
public:
    int begins = 0, ends = 0;
    void didBegin(const SKPhysicsContact&) override { ++begins; }
    void didEnd(const SKPhysicsContact&) override { ++ends; }
};

std::shared_ptr<SKTexture> blobTexture() {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            if (dx * dx / 225 + dy * dy / 100 <= 1 || (std::abs(dx) < 4 && dy > 0 && dy < 15))
                img.setPixel(x, y, qRgba(50, 120, 200, 255));
        }
    return SKTexture::withImage(img);
}

// What both sides build: the basin's boxes and, per falling body, its place and shape.
struct Layout {
    struct Box {
        CGPoint center;
        CGSize size;
    };
    std::vector<Box> basin;
    struct Falling {
        CGPoint position;
        std::shared_ptr<SKPhysicsBody> body; // the scene's body (the bare side copies its shapes)
    };
    std::vector<Falling> falling;
    std::vector<CGPoint> sprites;
};

Layout layout(int bodies) {
    Layout l;
    const double half = kGroundWidth / 2;
    l.basin = {{{0, -kGroundDepth / 2}, {kGroundWidth + 2 * kWallWidth, kGroundDepth}},
               {{-half - kWallWidth / 2, kWallHeight / 2}, {kWallWidth, kWallHeight}},
               {{half + kWallWidth / 2, kWallHeight / 2}, {kWallWidth, kWallHeight}}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(-1900, 1900), y(50, 2300), high(100, 3000);
    for (int i = 0; i < kSprites; ++i)
        l.sprites.push_back({x(rng), y(rng)});
    const auto texture = blobTexture();
    for (int i = 0; i < bodies; ++i) {
        Layout::Falling f;
        f.position = {x(rng), high(rng)};
        if (i % 10 == 0)
            f.body = SKPhysicsBody::texture(texture, {24, 24});
        else if (i % 2 == 0)
            f.body = SKPhysicsBody::rectangleOf({24, 24});
        else
            f.body = SKPhysicsBody::circleOfRadius(12);
        f.body->categoryBitMask = kBodyCategory;
        f.body->collisionBitMask = kBodyCategory | kGroundCategory;
        l.falling.push_back(std::move(f));
    }
    return l;
}

std::shared_ptr<SKScene> busyScene(const Layout& l, ContactCounter& counter) {
    auto scene = std::make_shared<SKScene>(CGSize{4000, 2400});
    scene->physicsWorld->contactDelegate = &counter;
    for (const auto& box : l.basin) {
        auto node = SKNode::node();
        node->position = box.center;
        node->physicsBody = SKPhysicsBody::rectangleOf(box.size);
        node->physicsBody->isDynamic = false;
        node->physicsBody->categoryBitMask = kGroundCategory;
        node->physicsBody->contactTestBitMask = kBodyCategory;
        scene->addChild(node);
    }
    for (const auto& p : l.sprites) {
        auto sprite = SKSpriteNode::withColor(SKColor{0.3, 0.3, 0.3, 1}, {30, 30});
        sprite->position = p;
        sprite->zPosition = -1;
        scene->addChild(sprite);
    }
    for (const auto& f : l.falling) {
        auto sprite = SKSpriteNode::withColor(SKColor{0.8, 0.2, 0.2, 1}, {24, 24});
        sprite->position = f.position;
        sprite->physicsBody = f.body;
        scene->addChild(sprite);
    }
    scene->present(nullptr, scene->size);
    return scene;
}

// --- the bare side: Box2D used directly, with the scene layer's units (75 points to the unit, two
// units to the metre) and the bodies' settings.

constexpr double kPointsPerUnit = 75, kUnitsPerMetre = 2;

b2Vec2 units(CGPoint p) {
    return {static_cast<float>(p.x / kPointsPerUnit), static_cast<float>(p.y / kPointsPerUnit)};
}

class BareContacts : public b2ContactListener {
public:
    int begins = 0, ends = 0;
    static bool reported(b2Contact* c) {
        const auto a = c->GetFixtureA()->GetFilterData().categoryBits;
        const auto b = c->GetFixtureB()->GetFilterData().categoryBits;
        return (a | b) == (kBodyCategory | kGroundCategory);
    }
    void BeginContact(b2Contact* c) override { begins += reported(c); }
    void EndContact(b2Contact* c) override { ends += reported(c); }
};

struct BareRecord {
    double x, y, rotation;
};

struct BareWorld {
    b2World world{b2Vec2(0, static_cast<float>(-9.8 * kUnitsPerMetre))};
    BareContacts contacts;
    std::vector<b2Body*> bodies;
    std::vector<BareRecord> records;

    explicit BareWorld(const Layout& l) {
        world.SetContactListener(&contacts);
        world.SetContinuousPhysics(false); // no body asks for precise collision detection
        for (const auto& box : l.basin) {
            b2BodyDef def;
            def.position = units(box.center);
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(static_cast<float>(box.size.width / 2 / kPointsPerUnit),
                           static_cast<float>(box.size.height / 2 / kPointsPerUnit));
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.friction = 0.2f;
            fixture.restitution = 0.2f;
            fixture.restitutionThreshold = static_cast<float>(kUnitsPerMetre);
            fixture.filter.categoryBits = kGroundCategory;
            body->CreateFixture(&fixture);
        }
        for (const auto& f : l.falling) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = units(f.position);
            def.linearDamping = 0.1f;
            def.angularDamping = 0.1f;
            b2Body* body = world.CreateBody(&def);
            b2FixtureDef fixture;
            fixture.density = static_cast<float>(1 / (kUnitsPerMetre * kUnitsPerMetre));
            fixture.friction = 0.2f;
            fixture.restitution = 0.2f;
            fixture.restitutionThreshold = static_cast<float>(kUnitsPerMetre);
            fixture.filter.categoryBits = kBodyCategory;
            fixture.filter.maskBits = kBodyCategory | kGroundCategory;
            for (const auto& s : f.body->shapes()) {
                if (s.kind == SKPhysicsShape::Kind::circle) {
                    b2CircleShape circle;
                    circle.m_p = units(s.center);
                    circle.m_radius = static_cast<float>(s.radius / kPointsPerUnit);
                    fixture.shape = &circle;
                    body->CreateFixture(&fixture);
                } else if (s.kind == SKPhysicsShape::Kind::polygon) {
                    std::vector<b2Vec2> points;
                    for (const auto& p : s.points)
                        points.push_back(units(p));
                    b2PolygonShape polygon;
                    polygon.Set(points.data(), static_cast<int32>(points.size()));
                    fixture.shape = &polygon;
                    body->CreateFixture(&fixture);
                }
            }
            bodies.push_back(body);
        }
        records.resize(bodies.size());
    }

    void frame() {
        world.Step(1.0f / 60, 8, 3);
        world.ClearForces();
        for (size_t i = 0; i < bodies.size(); ++i) {
            const b2Vec2 p = bodies[i]->GetPosition();
            records[i] = {p.x * kPointsPerUnit, p.y * kPointsPerUnit, bodies[i]->GetAngle()};
        }
    }
};

void BM_PhysicsFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Layout l = layout(count);
    ContactCounter counter;
    auto scene = busyScene(l, counter);
    BareWorld bare(l);
    double clock = 0;
    scene->tick(clock); // bodies enter the world
    bench::Side sceneSide, bareSide;
    sceneSide.frames.reserve(kFrames);
    bareSide.frames.reserve(kFrames);
    for (auto _ : state) {
        clock += 1.0 / 60;
        sceneSide.frame([&] { scene->tick(clock); });
        bareSide.frame([&] { bare.frame(); });
    }
    bench::report(state, sceneSide, bareSide);
    const double bottom = -kGroundDepth;
    int sceneFallen = 0, sceneResting = 0, bareFallen = 0, bareResting = 0;
    for (const auto& f : l.falling) {
        const auto node = f.body->node();
        sceneFallen += !node || node->position.y < bottom;
        sceneResting += f.body->isResting();
    }
    for (size_t i = 0; i < bare.bodies.size(); ++i) {
        bareFallen += bare.records[i].y < bottom;
        bareResting += !bare.bodies[i]->IsAwake();
    }
    state.counters["scene_fallen"] = sceneFallen;
    state.counters["bare_fallen"] = bareFallen;
    state.counters["scene_resting"] = sceneResting;
    state.counters["bare_resting"] = bareResting;
    state.counters["scene_contacts"] = counter.begins;
    state.counters["bare_contacts"] = bare.contacts.begins;
    state.counters["bodies"] = count;
}

void BM_TakeDown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool touching = state.range(1) != 0;
    size_t contacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_shared<SKScene>(CGSize{1280, 720});
        ContactCounter counter;
        scene->physicsWorld->contactDelegate = &counter;
        for (int i = 0; i < count; ++i) {
            auto sprite = SKSpriteNode::withColor(SKColor{0.3, 0.3, 0.3, 1}, {30, 30});
            const int slot = touching ? i / 2 : i;
            sprite->position = {(slot % 1000) * 40.0, (slot / 1000) * 80.0 + (touching && i % 2 ? 30 : 0)};
            sprite->physicsBody = SKPhysicsBody::rectangleOf({30, 30});
            sprite->physicsBody->isDynamic = touching && i % 2;
            sprite->physicsBody->contactTestBitMask = 1;
            scene->addChild(sprite);
        }
        scene->present(nullptr, scene->size);
        scene->tick(0);
        if (touching) scene->tick(1.0 / 60);
        contacts = static_cast<size_t>(counter.begins - counter.ends);
        state.ResumeTiming();
        scene->removeAllChildren();
        scene->physicsWorld->contactDelegate = nullptr;
    }
    state.counters["bodies"] = count;
    state.counters["contacts"] = static_cast<double>(contacts);
}

void BM_ScrolledLayer(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int kBoxes = 20;
    auto scene = std::make_shared<SKScene>(CGSize{1280, 720});
    ContactCounter counter;
    scene->physicsWorld->contactDelegate = &counter;
    auto layer = SKNode::node();
    scene->addChild(layer);
    for (int i = 0; i < count; ++i) {
        auto sprite = SKSpriteNode::withColor(SKColor{0.3, 0.3, 0.3, 1}, {40, 40});
        sprite->position = {(i % 5000) * 40.0, (i / 5000) * -40.0};
        sprite->physicsBody = SKPhysicsBody::rectangleOf({40, 40});
        sprite->physicsBody->isDynamic = false;
        sprite->physicsBody->categoryBitMask = 2;
        layer->addChild(sprite);
    }
    std::vector<std::shared_ptr<SKSpriteNode>> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        auto box = SKSpriteNode::withColor(SKColor{0.8, 0.2, 0.2, 1}, {30, 30});
        box->position = {200.0 + i * 400, 35};
        box->physicsBody = SKPhysicsBody::rectangleOf({30, 30});
        box->physicsBody->contactTestBitMask = 2;
        layer->addChild(box);
        boxes.push_back(box);
    }
    scene->present(nullptr, scene->size);
    double clock = 0;
    for (int i = 0; i < 120; ++i) // the boxes settle
        scene->tick(clock += 1.0 / 60);
    std::vector<double> still, scrolled;
    for (auto _ : state) {
        layer->position = {layer->position.x - 40, layer->position.y};
        double start = bench::nowMs();
        scene->tick(clock += 1.0 / 60);
        scrolled.push_back(bench::nowMs() - start);
        for (int i = 0; i < 3; ++i) {
            start = bench::nowMs();
            scene->tick(clock += 1.0 / 60);
            still.push_back(bench::nowMs() - start);
        }
        state.SetIterationTime((bench::nowMs() - start) / 1000.0);
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    int fallen = 0;
    for (const auto& box : boxes)
        fallen += box->position.y < 0;
    state.counters["still_ms"] = median(still);
    state.counters["scroll_ms"] = median(scrolled);
    state.counters["fallen"] = fallen;
    state.counters["bodies"] = count;
    scene->physicsWorld->contactDelegate = nullptr;
}

void BM_FirstFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto outline = SKPhysicsBody::texture(blobTexture(), {40, 40});
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_shared<SKScene>(CGSize{1280, 720});
        auto layer = SKNode::node();
        scene->addChild(layer);
        for (int i = 0; i < count; ++i) {
            auto sprite = SKSpriteNode::withColor(SKColor{0.3, 0.3, 0.3, 1}, {40, 40});
            const bool dynamic = i % 10 == 9;
            sprite->position = {(i % 5000) * 45.0, (i / 5000) * -60.0 + (dynamic ? 27 : 0)};
            sprite->physicsBody = SKPhysicsBody::bodies({outline});
            sprite->physicsBody->isDynamic = dynamic;
            sprite->physicsBody->allowsRotation = false;
            sprite->physicsBody->contactTestBitMask = dynamic ? 1 : 0;
            layer->addChild(sprite);
        }
        scene->present(nullptr, scene->size);
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        scene->tick(0);
        state.PauseTiming();
        heap = static_cast<double>(mallinfo2().uordblks - before);
        scene.reset();
        layer.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heap / (1024.0 * 1024.0);
    state.counters["bytes/body"] = heap / count;
    state.counters["bodies"] = count;
    state.counters["pieces"] = static_cast<double>(outline->shapes().size());
}

} // namespace

BENCHMARK(BM_FirstFrame)->Arg(5000)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrolledLayer)
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TakeDown)
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Args({5000, 1})
    ->Args({50000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsFrame)->Arg(250)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
