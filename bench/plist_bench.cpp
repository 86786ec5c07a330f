// Level file reading and writing, next to the property-list library's own parse and write of the
// same bytes. The level file is generated here: 40 levels of 500 placed obstacles each (about 25 MB).

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

using namespace trovalinth;

namespace {

std::string text(const char* prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

Obstacle obstacle(int n) {
    Obstacle o;
    o.elementName = text("Crate", n % 17);
    o.sceneObjectType = "obstacle";
    o.name = text("crate_", n);
    o.zPosition = 10 + n % 5;
    o.anchorPoint = "{0.5,0.5}";
    o.image = text("crate", n % 9);
    o.imageType = "png";
    o.usePhysics = true;
    o.useGravity = n % 2 == 0;
    o.isDynamic = false;
    o.isVisible = true;
    o.alpha = 0.85;
    o.allowedTimesToHit = 3;
    o.objectClassType = "obstacle,wall";
    o.devices = std::vector<DeviceProperties>{DeviceProperties::make(
        "defaultDevice", text("{", n * 40) + ",120}", "{64,64}", std::nullopt, std::nullopt, "{200,0}",
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
    return o;
}

SceneConfig largeLevelFile() {
    SceneConfig config;
    config.schema = Schema{"1.10.00", "1.10.00"};
    config.levels.emplace();
    for (int l = 0; l < 40; ++l) {
        Level level;
        level.background = Background();
        level.obstacles.emplace();
        for (int i = 0; i < 500; ++i) {
            ObstacleLevelItem item;
            item.elementName = text("Crate", i % 17);
            item.name = text("crate_", i);
            item.zPosition = 10;
            item.isVisible = true;
            item.properties = obstacle(l * 500 + i);
            level.obstacles->push_back(std::move(item));
        }
        config.levels->push_back(std::move(level));
    }
    return config;
}

const std::string& levelBytes() {
    static const std::string bytes = encodeRecord(largeLevelFile());
    return bytes;
}

void BM_LevelFileDecode(benchmark::State& state) {
    const std::string& bytes = levelBytes();
    for (auto _ : state) {
        auto config = decodeRecord<SceneConfig>(bytes);
        if (!config) std::abort();
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LibplistParse(benchmark::State& state) {
    const std::string& bytes = levelBytes();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
        if (!root) std::abort();
        plist_free(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LevelFileEncode(benchmark::State& state) {
    const std::string& bytes = levelBytes();
    auto config = decodeRecord<SceneConfig>(bytes);
    if (!config) std::abort();
    for (auto _ : state) {
        auto xml = encodeRecord(*config);
        benchmark::DoNotOptimize(xml.data());
        state.PauseTiming(); // the written bytes are released untimed, as in the library's write below
        xml = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The library writing a tree of the same level. Each pass writes a fresh copy of the tree (made
// and freed outside the timing), so that memory is in the state a one-off write finds it in.
void BM_LibplistWrite(benchmark::State& state) {
    const std::string& bytes = levelBytes();
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        plist_t copy = plist_copy(root);
        state.ResumeTiming();
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(copy, &xml, &length);
        benchmark::DoNotOptimize(xml);
        state.PauseTiming();
        plist_to_xml_free(xml);
        plist_free(copy);
        state.ResumeTiming();
    }
    plist_free(root);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(BM_LevelFileDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibplistParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFileEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibplistWrite)->Unit(benchmark::kMillisecond);
