#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <optional>

namespace stagewright {

namespace {

// Replaces the file's contents atomically; the reason when that failed.
std::optional<std::string> writeAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.front() != '/')
        return "The file \"" + path + "\" couldn't be saved: its folder is not an absolute path.";
    std::error_code error;
    if (!platform::files::atomicWrite(path, bytes, &error))
        return "The file \"" + path + "\" couldn't be saved: " + platform::files::failureText(error);
    return std::nullopt;
}

} // namespace

bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      configType type) {
    std::string failure;
    return writeConfigPlist(folder, name, ext, type, failure);
}

bool writeConfigPlist(const std::string& folder, const std::string& name, const std::string& ext,
                      configType type, std::string& failure) {
    const std::string path = folder + name + "." + ext;
    platform::plist::Result<platform::plist::Bytes> encoded =
        platform::plist::Result<platform::plist::Bytes>::failure("");
    switch (type) {
    case configType::characters: {
        CharacterConfig list;
        list.characters = workspaceCharacters;
        encoded = trovalinth::encodeRecordXML(list);
        break;
    }
    case configType::obstacles: {
        ObstacleConfig list;
        list.obstacles = workspaceObstacles;
        encoded = trovalinth::encodeRecordXML(list);
        break;
    }
    case configType::objects:
        encoded = trovalinth::encodeRecordXML(workspaceObjects);
        break;
    default:
        return true;
    }
    // A list that cannot be encoded leaves the file on disk untouched.
    if (!encoded) {
        failure = encoded.error();
        platform::printLine("Configuration error (" + name + "): " + failure);
        return false;
    }
    const std::string_view bytes = encoded->view();
    if (const auto reason = writeAtomically(path, bytes)) {
        failure = *reason;
        platform::printLine("Configuration error (" + name + "): " + failure);
        return false;
    }
    return true;
}

} // namespace stagewright
