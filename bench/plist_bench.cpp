// Level file reading and writing, next to the reference property-list library's own bare parse and
// write of the same bytes. The level file is generated here: 40 levels of 500 placed obstacles each
// (about 27 MB of XML), also written as a binary property list.
//
// Decoding runs two ways. `warm`: memory freed by one pass is kept in the process for the next (the
// allocator is told to keep it), as in an editor that has been running for a while; this measures
// the work itself. `cold`: the allocator hands all free memory back to the system before each pass,
// as in the first open after start; every page a pass touches is then new to it, which on some
// (virtual) machines costs more than the work. Cold passes report `peak_MB`: how far the resident
// memory rose during one pass (the input bytes excluded), from the kernel's high-water mark.

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth/Structs/records.h"
#include "platform/plist/plist.h"
#include "platform/plist/tree.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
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

const std::string& binaryLevelBytes() {
    static const std::string bytes = platform::plist::toBinary(encodeValue(largeLevelFile()));
    return bytes;
}

// The resident-memory high-water mark, reset (Linux: /proc/self/clear_refs) and read back.
long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return 0;
}

class PeakMemory {
public:
    PeakMemory() {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        before_ = statusKilobytes("VmRSS:");
    }
    double megabytes() const { return static_cast<double>(statusKilobytes("VmHWM:") - before_) / 1024.0; }

private:
    long before_;
};

// Freed memory stays in the process (blocks up to 32 MB come from the heap, which is not trimmed)
// unless a cold pass hands it back explicitly.
const bool allocatorKeepsMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

template <class Decode>
void decodeBenchmark(benchmark::State& state, const std::string& bytes, Decode decode) {
    const bool cold = state.range(0) != 0;
    double peak = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            PeakMemory memory;
            state.ResumeTiming();
            decode(bytes);
            state.PauseTiming();
            peak = std::max(peak, memory.megabytes());
            state.ResumeTiming();
        } else {
            decode(bytes);
        }
    }
    if (cold) state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void decodeRecords(const std::string& bytes) {
    auto config = decodeRecord<SceneConfig>(bytes);
    if (!config) std::abort();
    benchmark::DoNotOptimize(config);
}

void libplistParse(const std::string& bytes) {
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) std::abort();
    plist_free(root);
}

void documentParse(const std::string& bytes) {
    auto document = platform::plist::Document::parse(bytes);
    if (!document) std::abort();
    benchmark::DoNotOptimize(document);
}

// Decoding the level file into records, and the reference library's bare parse of the same bytes
// (into its own tree, without records).
void BM_LevelFileDecode(benchmark::State& state) {
    decodeBenchmark(state, levelBytes(), decodeRecords);
}
void BM_LibplistParse(benchmark::State& state) {
    decodeBenchmark(state, levelBytes(), libplistParse);
}
void BM_LevelFileDecodeBinary(benchmark::State& state) {
    decodeBenchmark(state, binaryLevelBytes(), decodeRecords);
}
void BM_LibplistParseBinary(benchmark::State& state) {
    decodeBenchmark(state, binaryLevelBytes(), libplistParse);
}
// Our own bare parse into the document tree, for the share of the decode it takes.
void BM_DocumentParse(benchmark::State& state) {
    decodeBenchmark(state, levelBytes(), documentParse);
}
// The same parse by Expat alone, which reads what the quick XML reader gives way on.
void BM_DocumentParseExpat(benchmark::State& state) {
    decodeBenchmark(state, levelBytes(), [](const std::string& bytes) {
        std::string error;
        const std::unique_ptr<platform::plist::detail::Storage> tree(
            platform::plist::detail::readXMLWithExpat(bytes, error));
        if (!tree) std::abort();
        benchmark::DoNotOptimize(tree.get());
    });
}
void BM_DocumentParseBinary(benchmark::State& state) {
    decodeBenchmark(state, binaryLevelBytes(), documentParse);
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

// One comment of the given size in MB before a small value: the time grows linearly with the size
// (bytes per second stays level from 16 to 64 MB).
void BM_LongComment(benchmark::State& state) {
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<!--" +
                              std::string(static_cast<size_t>(state.range(0)) << 20, 'c') +
                              "-->\n<string>a</string>\n</plist>\n";
    for (auto _ : state)
        documentParse(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

} // namespace

#define PLIST_DECODE_BENCHMARK(name)                                                                         \
    BENCHMARK(name)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2)
PLIST_DECODE_BENCHMARK(BM_LevelFileDecode);
PLIST_DECODE_BENCHMARK(BM_LibplistParse);
PLIST_DECODE_BENCHMARK(BM_LevelFileDecodeBinary);
PLIST_DECODE_BENCHMARK(BM_LibplistParseBinary);
PLIST_DECODE_BENCHMARK(BM_DocumentParse);
PLIST_DECODE_BENCHMARK(BM_DocumentParseExpat);
PLIST_DECODE_BENCHMARK(BM_DocumentParseBinary);
BENCHMARK(BM_LevelFileEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibplistWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongComment)->ArgName("MB")->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
