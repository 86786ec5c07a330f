// Frame cost of a scene of many 32 x 32 sprites at 1280 x 720, each next to a bare baseline that does
// the same work in the same loop (one scene frame, then one bare frame, alternately), so the ratio of
// the two is measured under the same machine load:
// - BM_Paint: painting a still scene, against a bare QPainter loop that issues the same draw calls
//   (the background fill, then per sprite in draw order: opacity, transform, image).
// - BM_TickAndPaint: every sprite runs a repeat-forever move and texture animation; one frame is
//   tick + paint, against a bare loop that updates plain sprite records the same way and paints them.
//   Page faults per frame are counted with getrusage.
// - BM_FrameWithoutPainting: tick alone, with allocations per frame.
// Counters: scene_ms and bare_ms (mean frame), ratio (of the totals), ratio_median, ratio_p90, page
// faults and allocations per frame. The comparisons run in several rounds (repetitions), reported as
// the median of the rounds and their spread (stddev, cv).
#include "benchsupport.h"

#include "platform/scene/actions.h"
#include "platform/scene/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr double kWidth = 1280, kHeight = 720, kSide = 32;
constexpr double kMove = 40, kMoveTime = 1.0, kFrameTime = 0.1;
const SKColor kBackground{0.15, 0.15, 0.15, 1};

struct Fixture {
    std::shared_ptr<SKScene> scene;
    std::vector<SKTexturePtr> frames;
};

CGPoint startOf(int i) {
    return {-620.0 + (i * 37) % 1240, -340.0 + (i * 53) % 680};
}

Fixture makeScene(int count, bool animated) {
    bench::app();
    Fixture f;
    f.scene = std::make_shared<SKScene>(CGSize{kWidth, kHeight});
    f.scene->backgroundColor = kBackground;
    f.scene->present(nullptr, {kWidth, kHeight});
    for (int i = 0; i < 4; ++i) {
        QImage img(static_cast<int>(kSide), static_cast<int>(kSide), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor::fromHsv(i * 80, 200, 255));
        f.frames.push_back(SKTexture::withImage(img));
    }
    auto move =
        SKAction::sequence({SKAction::moveBy(kMove, 0, kMoveTime), SKAction::moveBy(-kMove, 0, kMoveTime)});
    auto anim = SKAction::animate(f.frames, kFrameTime);
    for (int i = 0; i < count; ++i) {
        auto s = SKSpriteNode::make(f.frames[0], SKColor::whiteColor(), {kSide, kSide});
        s->position = startOf(i);
        s->zPosition = i % 7;
        f.scene->addChild(s);
        if (!animated) continue;
        s->run(SKAction::repeatForever(move));
        s->run(SKAction::repeatForever(anim));
    }
    f.scene->tick(0);
    return f;
}

// The bare side: plain sprite records kept in draw order (z, then creation order).
struct BareSprite {
    double x0, x, y;
    int z;
    double elapsed = 0;
    int frame = 0;
};

std::vector<BareSprite> bareSprites(int count) {
    std::vector<BareSprite> sprites;
    sprites.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CGPoint p = startOf(i);
        sprites.push_back({p.x, p.x, p.y, i % 7});
    }
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const BareSprite& a, const BareSprite& b) { return a.z < b.z; });
    return sprites;
}

// The same motion as the actions: 40 points right over a second, back over the next; a new frame
// every tenth of a second.
void bareUpdate(std::vector<BareSprite>& sprites, double dt) {
    for (auto& s : sprites) {
        s.elapsed += dt;
        const double phase = std::fmod(s.elapsed, 2 * kMoveTime);
        s.x = s.x0 + kMove * (phase < kMoveTime ? phase : 2 * kMoveTime - phase) / kMoveTime;
        s.frame = static_cast<int>(std::fmod(s.elapsed, 4 * kFrameTime) / kFrameTime) & 3;
    }
}

// The draw calls the renderer issues for these sprites: the background, then per sprite its opacity,
// its transform (scene to view, y flipped, image centred on the position) and the image.
void barePaint(QPainter& painter, const std::vector<BareSprite>& sprites,
               const std::vector<const QImage*>& images) {
    painter.save();
    painter.setTransform(QTransform());
    painter.setOpacity(1);
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1.0f));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const auto& s : sprites) {
        painter.setOpacity(1.0);
        painter.setTransform(
            QTransform(1, 0, 0, 1, kWidth / 2 + s.x - kSide / 2, kHeight / 2 - s.y - kSide / 2));
        painter.drawImage(QPointF(0, 0), *images[static_cast<size_t>(s.frame)]);
    }
    painter.restore();
}

std::vector<const QImage*> imagesOf(const Fixture& f) {
    std::vector<const QImage*> images;
    for (const auto& t : f.frames)
        images.push_back(&t->image());
    return images;
}

// Frames before measuring: the first round of every action (two seconds) makes the states that later
// rounds reuse.
constexpr int kWarmUpFrames = 150;

void BM_Paint(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto f = makeScene(count, false);
    auto sprites = bareSprites(count);
    const auto images = imagesOf(f);
    QImage target(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied);
    auto sceneFrame = [&] {
        QPainter painter(&target);
        renderScene(*f.scene, painter, {kWidth, kHeight});
    };
    auto bareFrame = [&] {
        QPainter painter(&target);
        barePaint(painter, sprites, images);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        sceneFrame();
        bareFrame();
    }
    // Both sides paint the same pixels.
    sceneFrame();
    const QImage scenePixels = target.copy();
    bareFrame();
    if (scenePixels != target) {
        state.SkipWithError("the scene's pixels differ from the bare loop's");
        return;
    }
    bench::Side scene, bare;
    for (auto _ : state) {
        scene.frame(sceneFrame);
        bare.frame(bareFrame);
    }
    bench::report(state, scene, bare);
    state.counters["sprites"] = count;
}
constexpr int kRounds = 5;
BENCHMARK(BM_Paint)->Arg(2500)->Arg(5000)->Arg(10000)->Repetitions(kRounds)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);

void BM_TickAndPaint(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto f = makeScene(count, true);
    auto sprites = bareSprites(count);
    const auto images = imagesOf(f);
    QImage target(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied);
    double sceneClock = 0;
    auto sceneFrame = [&] {
        sceneClock += 1.0 / 60;
        f.scene->tick(sceneClock);
        QPainter painter(&target);
        renderScene(*f.scene, painter, {kWidth, kHeight});
    };
    auto bareFrame = [&] {
        bareUpdate(sprites, 1.0 / 60);
        QPainter painter(&target);
        barePaint(painter, sprites, images);
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        sceneFrame();
        bareFrame();
    }
    bench::Side scene, bare;
    for (auto _ : state) {
        scene.frame(sceneFrame);
        bare.frame(bareFrame);
    }
    bench::report(state, scene, bare);
    state.counters["sprites"] = count;
}
BENCHMARK(BM_TickAndPaint)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Repetitions(kRounds)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_FrameWithoutPainting(benchmark::State& state) {
    auto f = makeScene(static_cast<int>(state.range(0)), true);
    double t = 0;
    for (int i = 0; i < kWarmUpFrames; ++i)
        f.scene->tick(t += 1.0 / 60);
    const long faults0 = bench::minorFaults();
    const uint64_t allocs0 = bench::allocations();
    for (auto _ : state) {
        t += 1.0 / 60;
        f.scene->tick(t);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["faults/frame"] = static_cast<double>(bench::minorFaults() - faults0) / frames;
    state.counters["allocs/frame"] = static_cast<double>(bench::allocations() - allocs0) / frames;
    state.counters["sprites"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithoutPainting)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
