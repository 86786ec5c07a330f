// What the file write under every save costs beside other files: a level-sized file (338 KB) saved over
// itself through platform::files::atomicWrite alone, in a folder that holds nothing else and in one that
// holds `others` other files. atomicWrite reads nothing of the folder, so the figure for 20,000 others
// should be within 1.2x of the one for none (the file system's own lookups in a larger folder aside).
// That is all it measures: the editor's saves do more than the write (a level or list save also takes
// away what earlier writes of the file left behind when they were cut short, which may read the folder),
// and none of that is in these figures. stagewright_save_bench measures a level save as the editor makes it
// (writeLevelFile), beside other files on a memory file system and on the disk.
// BM_SaveBesideOtherFiles/others/0 and /others/20000; the figure is the time per save, the sync to the
// disk included, in the system's temporary folder.
#include "platform/foundation/files.h"

#include "folder_of_others.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Content the size of a large level's file.
std::string levelSized() {
    std::string bytes;
    for (int i = 0; bytes.size() < 338'000; ++i)
        bytes += "\t\t<dict><key>position</key><string>{" + std::to_string(i) + ",0}</string></dict>\n";
    bytes.resize(338'000);
    return bytes;
}

void BM_SaveBesideOtherFiles(benchmark::State& state) {
    const FolderOfOthers folder(fs::temp_directory_path(), "trovalinth_files_bench_",
                                static_cast<int>(state.range(0)));
    const std::string file = (folder.path / "Level.plist").string();
    const std::string bytes = levelSized();
    if (!platform::files::atomicWrite(file, bytes)) {
        state.SkipWithError("the file could not be saved");
        return;
    }
    for (auto _ : state) {
        if (!platform::files::atomicWrite(file, bytes)) {
            state.SkipWithError("the file could not be saved");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_SaveBesideOtherFiles)->ArgName("others")->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);
