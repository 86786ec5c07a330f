// What a change to the tree costs a scene's index at the scale of a large level: a scene of elements
// spread over a few scrolling layers, each element a sprite with a few small children, as an editor
// builds them. One step is what a click does to the tree: the previous element's glow (a holder
// behind its element, with a child) taken away, another element given one, and the index brought up
// to date. BM_TreeChange: `elements`; the figure is the time per step, which should not grow with the
// level.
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

void BM_TreeChange(benchmark::State& state) {
    bench::app();
    const auto count = static_cast<int>(state.range(0));
    auto scene = std::make_shared<SKScene>(CGSize{1280, 720});
    std::vector<std::shared_ptr<SKNode>> layers, elements;
    for (int l = 0; l < kLayers; ++l) {
        layers.push_back(SKNode::node());
        layers.back()->zPosition = l;
        scene->addChild(layers.back());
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
        layers[static_cast<size_t>(i % kLayers)]->addChild(element);
        elements.push_back(element);
    }
    SKSceneIndex& index = scene->index();
    index.update(*scene);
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

} // namespace
