// Frame cost of a scene of many sprites, each running a repeat-forever move and texture animation:
// one frame without painting, and one frame painted at 1280 x 720.
#include "platform/scene/actions.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "scene_frame_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication instance(argc, argv);
    return instance;
}

std::shared_ptr<SKScene> makeScene(int count) {
    app();
    auto scene = std::make_shared<SKScene>(CGSize{1280, 720});
    scene->present(nullptr, {1280, 720});
    std::vector<SKTexturePtr> frames;
    for (int i = 0; i < 4; ++i) {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor::fromHsv(i * 80, 200, 255));
        frames.push_back(SKTexture::withImage(img));
    }
    auto move = SKAction::sequence({SKAction::moveBy(40, 0, 1.0), SKAction::moveBy(-40, 0, 1.0)});
    auto anim = SKAction::animate(frames, 0.1);
    for (int i = 0; i < count; ++i) {
        auto s = SKSpriteNode::make(frames[0], SKColor::whiteColor(), {32, 32});
        s->position = {-620.0 + (i * 37) % 1240, -340.0 + (i * 53) % 680};
        s->zPosition = i % 7;
        scene->addChild(s);
        s->run(SKAction::repeatForever(move));
        s->run(SKAction::repeatForever(anim));
    }
    scene->tick(0);
    return scene;
}

void BM_FrameWithoutPainting(benchmark::State& state) {
    auto scene = makeScene(static_cast<int>(state.range(0)));
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        scene->tick(t);
    }
    state.counters["nodes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithoutPainting)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_FramePaintedAt720p(benchmark::State& state) {
    auto scene = makeScene(static_cast<int>(state.range(0)));
    QImage target(1280, 720, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        scene->tick(t);
        QPainter painter(&target);
        renderScene(*scene, painter, {1280, 720});
    }
    state.counters["nodes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FramePaintedAt720p)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(15000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

} // namespace
