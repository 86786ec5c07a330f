#pragma once
// Helpers shared by the benchmarks: a headless Qt application, a stopwatch, page-fault and
// allocation counts, per-frame statistics for benchmarks that time a scene next to a bare baseline
// in the same loop, and the pieces of the levels and workspaces the editor's benchmarks make.

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/deviceproperties.h"
#include "Trovalinth/Structs/level.h"
#include "platform/plist/coding.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {

inline QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "trovalinth_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication instance(argc, argv);
    return instance;
}

// Writes the level as a level file (a scene configuration holding it alone) at `path`; gives the path.
inline std::string writeLevel(const std::string& path, const trovalinth::Level& level) {
    trovalinth::SceneConfig file;
    file.levels = std::vector{level};
    const auto bytes = platform::plist::encodeXML(file);
    QFile out(QString::fromStdString(path));
    out.open(QIODevice::WriteOnly);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

// A default-device entry that places an element at (x, y).
inline trovalinth::DeviceProperties defaultDeviceAt(double x, double y) {
    trovalinth::DeviceProperties d;
    d.deviceName = "defaultDevice";
    d.position = "{" + std::to_string(x) + "," + std::to_string(y) + "}";
    return d;
}

// Saves the picture as the image `name` of elements of that kind in the workspace folder `root`.
inline void saveWorkspaceImage(const std::string& root, trovalinth::sceneObjectType kind,
                               const std::string& name, const QImage& image) {
    const std::string folder = root + "Assets/Images/" + std::string(trovalinth::pluralName(kind)) + "/";
    QDir().mkpath(QString::fromStdString(folder));
    image.save(QString::fromStdString(folder + name + ".png"));
}

// Minor page faults of the process so far.
inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Calls of operator new so far (counted in benchsupport.cpp).
uint64_t allocations();

inline double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Frame times (milliseconds), page faults and allocations of one side of a comparison.
struct Side {
    std::vector<double> frames;
    long faults = 0;
    uint64_t allocs = 0;

    // Runs one frame of `work`, timing it and counting its faults and allocations.
    template <class F> void frame(F&& work) {
        const long faults0 = minorFaults();
        const uint64_t allocs0 = allocations();
        const double start = nowMs();
        work();
        frames.push_back(nowMs() - start);
        allocs += allocations() - allocs0;
        faults += minorFaults() - faults0;
    }
    double total() const {
        double sum = 0;
        for (double f : frames)
            sum += f;
        return sum;
    }
    double mean() const { return frames.empty() ? 0 : total() / static_cast<double>(frames.size()); }
    double percentile(double p) const {
        if (frames.empty()) return 0;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        const auto i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(i, sorted.size() - 1)];
    }
    double perFrame(double count) const {
        return frames.empty() ? 0 : count / static_cast<double>(frames.size());
    }
};

// Reports a scene side against its bare baseline: mean, median and 90th-percentile frame times of
// both, their ratios, and page faults and allocations per frame.
inline void report(benchmark::State& state, const Side& scene, const Side& bare) {
    auto& c = state.counters;
    c["scene_ms"] = scene.mean();
    c["bare_ms"] = bare.mean();
    c["ratio"] = bare.total() > 0 ? scene.total() / bare.total() : 0;
    const double sceneMedian = scene.percentile(0.5), bareMedian = bare.percentile(0.5);
    c["ratio_median"] = bareMedian > 0 ? sceneMedian / bareMedian : 0;
    const double sceneP90 = scene.percentile(0.9), bareP90 = bare.percentile(0.9);
    c["ratio_p90"] = bareP90 > 0 ? sceneP90 / bareP90 : 0;
    c["scene_faults/frame"] = scene.perFrame(static_cast<double>(scene.faults));
    c["bare_faults/frame"] = bare.perFrame(static_cast<double>(bare.faults));
    c["scene_allocs/frame"] = scene.perFrame(static_cast<double>(scene.allocs));
    c["bare_allocs/frame"] = bare.perFrame(static_cast<double>(bare.allocs));
}

} // namespace bench
