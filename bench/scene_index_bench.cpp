// What a change to the tree costs a scene's index at the scale of a large level: a scene of elements
// spread over a few scrolling layers, each element a sprite with a few small children, as an editor
// builds them. One step is what a click does to the tree: the previous element's glow (a holder
// behind its element, with a child) taken away, another element given one, and the index brought up
// to date. BM_TreeChange: `elements`; the figure is the time per step, which should not grow with the
// level. BM_LayerScroll: the same scene scrolled.
#include "benchsupport.h"

#include "platform/scene/scene.h"
#include "platform/scene/sprite.h"

#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr int kLayers = 4;

std::shared_ptr<SKNode> glow() {
    auto holder = SKNode::node();
    holder->zPosition = -1;
    holder->addChild(SKSpriteNode::withColor(SKColor::whiteColor(), {40, 40}));
    return holder;
}

// The scene of `count` elements, with its layers and elements, and its index brought up to date.
struct SpreadScene {
    std::shared_ptr<SKScene> scene = std::make_shared<SKScene>(CGSize{1280, 720});
    std::vector<std::shared_ptr<SKNode>> layers, elements;
};
SpreadScene spreadScene(int count) {
    SpreadScene made;
    for (int l = 0; l < kLayers; ++l) {
        made.layers.push_back(SKNode::node());
        made.layers.back()->zPosition = l;
        made.scene->addChild(made.layers.back());
    }
    for (int i = 0; i < count; ++i) {
        auto element = SKSpriteNode::withColor(SKColor::redColor(), {32, 32});
        element->position = {40.0 * i, static_cast<double>((i * 53) % 600)};
        for (int c = 0; c < 3; ++c) {
            auto handle = SKSpriteNode::withColor(SKColor::blueColor(), {6, 6});
            handle->position = {16.0 * (c - 1), 16};
            handle->zPosition = 1;
            element->addChild(handle);
        }
        made.layers[static_cast<size_t>(i % kLayers)]->addChild(element);
        made.elements.push_back(element);
    }
    made.scene->index().update(*made.scene);
    return made;
}

void BM_TreeChange(benchmark::State& state) {
    bench::app();
    SpreadScene spread = spreadScene(static_cast<int>(state.range(0)));
    const auto& elements = spread.elements;
    auto& scene = spread.scene;
    SKSceneIndex& index = scene->index();
    std::shared_ptr<SKNode> shown;
    size_t next = 0;
    for (auto _ : state) {
        if (shown) shown->removeFromParent();
        shown = glow();
        elements[next]->addChild(shown);
        next = (next + 7919) % elements.size();
        index.update(*scene);
    }
    state.counters["nodes"] = static_cast<double>(index.nodes().size());
}
BENCHMARK(BM_TreeChange)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// What a scroll costs the index: every layer moved 280 points (as the editor scrolls from one
// element to another), the index brought up to date and asked for what meets the view, as the next
// frame or hit test does.
void BM_LayerScroll(benchmark::State& state) {
    bench::app();
    const int count = static_cast<int>(state.range(0));
    SpreadScene spread = spreadScene(count);
    SKSceneIndex& index = spread.scene->index();
    const double middle = 40.0 * count / 2;
    const CGRect view{middle, 0, 1280, 720};
    bool there = false;
    for (auto _ : state) {
        there = !there;
        for (const auto& layer : spread.layers)
            layer->position = {there ? -280.0 : 0.0, 0};
        index.update(*spread.scene);
        benchmark::DoNotOptimize(index.meeting(view, view).size());
    }
}
BENCHMARK(BM_LayerScroll)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace
