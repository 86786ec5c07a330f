// What a level save costs beside other files, as the editor saves a level: a level of 338 KB saved over
// itself through writeLevelFile (Model/LevelFile.cpp), the editor's own level save, which writes the file
// through platform::files::atomicWrite and then does what a level save does after it, in a folder that
// holds nothing else and, in the same loop, in one that holds `others` other files. Whatever the save
// reads of its folder shows in the ratio of the two: the goal is at most 1.2x at 20,000 others.
//
// On a memory file system (tmpfs: /dev/shm) and on the build machine's disk (the system's temporary
// folder, or a folder in the build folder where that is a memory file system too). Each save syncs to
// the disk. BM_LevelSaveBesideOtherFiles saves the same file again and again, as a user saves a level
// while they edit it; BM_FirstLevelSaveOfARunBesideOtherFiles makes each save the first of the file in
// the run (what a save does once per file and run, such as taking away what writes that were cut short
// in an earlier run left, is done by each of these). Each benchmark's time is that of one save beside the
// others; the counters give
//   alone_ms      the mean time of a save in the empty folder
//   beside_ms     the mean time of a save beside the others
//   ratio         beside_ms / alone_ms
//   ratio_median  the same of the medians, which a few slow syncs move less
//   level_kb      the size of the level file saved
// Run (Release): build/release/bench/stagewright_save_bench
// (--benchmark_filter=tmpfs or =disk for one place).

#include "Trovalinth_Stagewright/Model/LevelFile.h"

#include "platform/foundation/filecalls.h"
#include "platform/foundation/output.h"

#include "folder_of_others.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

using namespace stagewright;
using namespace trovalinth;

namespace {

namespace fs = std::filesystem;

enum class Place { memory, disk };

bool onMemoryFileSystem(const fs::path& path) {
    struct statfs info {};
    return ::statfs(path.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// Where the folders of a place are made.
fs::path placeFolder(Place place) {
    if (place == Place::memory) return "/dev/shm";
    const fs::path temporary = fs::temp_directory_path();
    if (!onMemoryFileSystem(temporary)) return temporary;
    return fs::path(STAGEWRIGHT_BENCH_BUILD_DIR);
}

// A folder of the benchmark's own in its place, with `others` empty level files in it, gone with it.
struct Folder : FolderOfOthers {
    Folder(Place place, int others) : FolderOfOthers(placeFolder(place), "stagewright_save_bench_", others) {}
};

// The folders, made once for every run of a benchmark (making 20,000 files on the disk takes a while).
Folder& folder(Place place, int others) {
    static std::map<std::pair<Place, int>, std::unique_ptr<Folder>> made;
    auto& one = made[{place, others}];
    if (!one) one = std::make_unique<Folder>(place, others);
    return *one;
}

Level levelOf(int obstacles) {
    Level level;
    level.settings.size = "{874,402}";
    level.obstacles.emplace();
    for (int i = 0; i < obstacles; ++i) {
        ObstacleLevelItem item;
        item.elementName = "Rock";
        item.name = "Rock " + std::to_string(i);
        item.zPosition = i;
        Obstacle own;
        own.devices = std::vector{DeviceProperties::make(
            "defaultDevice", "{" + std::to_string(i * 64) + ", 10}", "{64, 64}", std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)};
        item.properties = own;
        level.obstacles->push_back(std::move(item));
    }
    return level;
}

// A level whose file is about 338 KB, as a large level's is.
const std::vector<Level>& largeLevel() {
    static const std::vector<Level> levels = [] {
        const Folder sizing(Place::memory, 0);
        const std::string file = (sizing.path / "Level.plist").string();
        // Sized from a smaller one, then once more from the first guess (an element's text grows with
        // its number).
        int obstacles = 200;
        for (int round = 0; round < 2; ++round) {
            if (!writeLevelFile({levelOf(obstacles)}, file).saved) return std::vector<Level>{};
            const auto bytes = static_cast<double>(fs::file_size(file));
            obstacles = static_cast<int>(std::ceil(338'000.0 * obstacles / bytes));
        }
        return std::vector{levelOf(obstacles)};
    }();
    return levels;
}

double median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double mean(const std::vector<double>& times) {
    double sum = 0;
    for (const double t : times)
        sum += t;
    return times.empty() ? 0 : sum / static_cast<double>(times.size());
}

// One save of the levels at `file`, in milliseconds; negative when it failed. With `firstOfRun`, as the
// first save of the file in the run.
double timedSave(const std::vector<Level>& levels, const std::string& file, bool firstOfRun) {
    if (firstOfRun) platform::files::forgetTidiedFiles();
    const auto start = std::chrono::steady_clock::now();
    const bool saved = writeLevelFile(levels, file).saved;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return saved ? took.count() : -1;
}

void saveBesideOtherFiles(benchmark::State& state, Place place, bool firstOfRun) {
    platform::setPrintSink([](std::string_view) {});
    const int others = static_cast<int>(state.range(0));
    const std::vector<Level>& levels = largeLevel();
    const std::string alone = (folder(place, 0).path / "Level.plist").string();
    const std::string beside = (folder(place, others).path / "Level.plist").string();
    if (levels.empty() || !writeLevelFile(levels, alone).saved || !writeLevelFile(levels, beside).saved) {
        state.SkipWithError("the level could not be saved");
        return;
    }
    std::vector<double> aloneTimes, besideTimes;
    for (auto _ : state) {
        const double one = timedSave(levels, alone, firstOfRun);
        const double other = timedSave(levels, beside, firstOfRun);
        if (one < 0 || other < 0) {
            state.SkipWithError("the level could not be saved");
            break;
        }
        aloneTimes.push_back(one);
        besideTimes.push_back(other);
        state.SetIterationTime(other / 1000.0);
    }
    auto& c = state.counters;
    c["alone_ms"] = mean(aloneTimes);
    c["beside_ms"] = mean(besideTimes);
    c["ratio"] = mean(aloneTimes) > 0 ? mean(besideTimes) / mean(aloneTimes) : 0;
    c["ratio_median"] = median(aloneTimes) > 0 ? median(besideTimes) / median(aloneTimes) : 0;
    c["level_kb"] = static_cast<double>(fs::file_size(alone)) / 1000.0;
}

void BM_LevelSaveBesideOtherFiles(benchmark::State& state, Place place) {
    saveBesideOtherFiles(state, place, false);
}

void BM_FirstLevelSaveOfARunBesideOtherFiles(benchmark::State& state, Place place) {
    saveBesideOtherFiles(state, place, true);
}

} // namespace

BENCHMARK_CAPTURE(BM_LevelSaveBesideOtherFiles, tmpfs, Place::memory)
    ->ArgName("others")
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelSaveBesideOtherFiles, disk, Place::disk)
    ->ArgName("others")
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLevelSaveOfARunBesideOtherFiles, tmpfs, Place::memory)
    ->ArgName("others")
    ->Arg(20000)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLevelSaveOfARunBesideOtherFiles, disk, Place::disk)
    ->ArgName("others")
    ->Arg(20000)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
