// The editor's commit engine: one pass over many watchers when one value changed (an inspector full of
// rows, one field edited).
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QCoreApplication>
#include <QObject>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using stagewright::UpdatePass;

static void BM_UpdatePassOneChange(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    UpdatePass pass;
    QObject owner;
    std::vector<double> values(count, 0.0);
    size_t commits = 0;
    for (size_t i = 0; i < count; ++i)
        pass.watch(
            &owner, "row", [&values, i] { return values[i]; }, [&commits](double, double) { ++commits; });
    pass.flush();
    size_t next = 0;
    for (auto _ : state) {
        values[next] += 1;
        next = (next + 1) % count;
        pass.request();
        pass.flush();
    }
    if (commits != static_cast<size_t>(state.iterations()))
        state.SkipWithError("a change did not commit once");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_UpdatePassOneChange)->Arg(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
