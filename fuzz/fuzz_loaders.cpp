// The configuration loader on any file: every kind is loaded from the same bytes; a failure prints
// one line and gives the empty result, anything else is a record of the kind asked for.

#include "fuzzsupport.h"

#include "Trovalinth/Loaders/configloader.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <unistd.h>

using namespace trovalinth;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One file per process, removed when the process ends (a replay in the test suite leaves nothing behind).
    struct ScratchFile {
        std::string path = "/tmp/trovalinth-fuzz-loader-" + std::to_string(getpid()) + ".plist";
        ~ScratchFile() { ::unlink(path.c_str()); }
    };
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    if (!platform::files::atomicWrite(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    for (configType type : {configType::app, configType::characters, configType::level, configType::objects,
                            configType::obstacles}) {
        platform::CapturedOutput out;
        const Configuration loaded = loadConfiguration(path, type);
        const bool empty = std::holds_alternative<EmptyConfiguration>(loaded);
        if (empty && out.lines().size() != 1) fuzzsupport::fail("a failure that did not print one line");
        if (!empty && !out.lines().empty()) fuzzsupport::fail("a success that printed");
    }
    return 0;
}
