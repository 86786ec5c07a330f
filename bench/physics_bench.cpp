// Frame time of a busy physics scene: 1,000 dynamic bodies (boxes, circles and texture outlines)
// falling onto a ground edge among 4,000 sprites without bodies. One iteration is one frame of the
// scene's loop (update, actions, physics step, contacts) without painting; the median frame time is
// reported as the counter "median_ms".
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

using namespace platform;

namespace {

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

std::shared_ptr<SKScene> busyScene(ContactCounter& counter) {
    auto scene = std::make_shared<SKScene>(CGSize{4000, 2400});
    scene->physicsWorld->contactDelegate = &counter;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(-1900, 1900), y(50, 2300), high(100, 3000);

    auto groundNode = SKNode::node();
    groundNode->physicsBody = SKPhysicsBody::edgeFrom({-2000, 0}, {2000, 0});
    groundNode->physicsBody->isDynamic = false;
    groundNode->physicsBody->categoryBitMask = 0x20;
    groundNode->physicsBody->contactTestBitMask = 0x1;
    // Nothing falls through the ground, however fast.
    groundNode->physicsBody->usesPreciseCollisionDetection = true;
    scene->addChild(groundNode);

    for (int i = 0; i < 4000; ++i) {
        auto sprite = SKSpriteNode::withColor(SKColor{0.3, 0.3, 0.3, 1}, {30, 30});
        sprite->position = {x(rng), y(rng)};
        sprite->zPosition = -1;
        scene->addChild(sprite);
    }
    const auto texture = blobTexture();
    for (int i = 0; i < 1000; ++i) {
        auto sprite = SKSpriteNode::withColor(SKColor{0.8, 0.2, 0.2, 1}, {24, 24});
        sprite->position = {x(rng), high(rng)};
        if (i % 10 == 0)
            sprite->physicsBody = SKPhysicsBody::texture(texture, {24, 24});
        else if (i % 2 == 0)
            sprite->physicsBody = SKPhysicsBody::rectangleOf({24, 24});
        else
            sprite->physicsBody = SKPhysicsBody::circleOfRadius(12);
        sprite->physicsBody->categoryBitMask = 0x1;
        sprite->physicsBody->collisionBitMask = 0x21;
        scene->addChild(sprite);
    }
    scene->present(nullptr, scene->size);
    return scene;
}

void BM_PhysicsFrame(benchmark::State& state) {
    ContactCounter counter;
    auto scene = busyScene(counter);
    double clock = 0;
    scene->tick(clock); // bodies enter the world
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        clock += 1.0 / 60;
        const auto start = std::chrono::steady_clock::now();
        scene->tick(clock);
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["p90_ms"] = frames.empty() ? 0 : frames[frames.size() * 9 / 10];
    state.counters["contacts_begun"] = counter.begins;
}

} // namespace

// Ten simulated seconds: the bodies fall, land and pile up.
BENCHMARK(BM_PhysicsFrame)->Iterations(600)->Unit(benchmark::kMillisecond);
