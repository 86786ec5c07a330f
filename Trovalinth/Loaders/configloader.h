#pragma once
// Reading configuration files: one call reads one property-list file, decodes it as the root record
// of the requested kind, gives every top-level element without an `id` a new one, and returns the
// result. Three variants differ only in how the file is found: by URL, by name and extension in a
// folder, and by resource name under the resource root (the folder a game's resources are read from).
//
// Failures never reach the caller: a file that cannot be read or decoded prints one line,
//     Configuration error (<location>): <error>
// and gives the empty result.

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/baseconfig.h"
#include "Trovalinth/Structs/genericobject.h"
#include "Trovalinth/Structs/level.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace trovalinth {

// The empty result: returned after every failure; it counts as an empty list of whatever element
// kind the caller expects.
struct EmptyConfiguration {
    friend bool operator==(const EmptyConfiguration&, const EmptyConfiguration&) = default;
};

// What a load gives, by kind:
//   app        -> std::vector<BaseConfig> (empty, or one entry made from the file's first LoadedConfig)
//   characters -> CharacterConfig
//   level      -> SceneConfig
//   objects    -> std::vector<GenericObject>
//   obstacles  -> ObstacleConfig
// or EmptyConfiguration.
using Configuration = std::variant<EmptyConfiguration, std::vector<BaseConfig>, CharacterConfig, SceneConfig,
                                   std::vector<GenericObject>, ObstacleConfig>;

// By URL: a file URL text ("file:///path/Level.plist") or a plain file path. The location printed
// on failure is the URL's text (a plain path is shown as its file URL).
Configuration loadConfiguration(const std::string& url, configType type);

// By folder: the file is `path` directly followed by `name` (no separator is inserted, so the folder
// path ends with one), then "." and the extension ("plist" when absent; none when empty). The
// location printed on failure is `name` as given.
Configuration loadConfiguration(const std::string& name, const std::optional<std::string>& extension,
                                const std::string& path, configType type);

// By resource: the file `name` + "." + extension (the name alone without an extension) directly
// inside the resource root. No such resource (or a name that is not a plain file name) gives the
// empty result and prints nothing. The location printed on failure is `name` as given.
Configuration loadConfigurationResource(const std::string& name, const std::optional<std::string>& extension,
                                        configType type);

// The folder resources are looked up in (empty: the current directory).
std::string configurationResourceRoot();
void setConfigurationResourceRoot(std::string folder);

// The bytes of a file already read, decoded and completed as a load does: the kind's root, or the
// empty result with the decoder's reason in `failure` (empty after a success). Nothing is printed.
Configuration decodeConfiguration(std::string_view bytes, configType type, std::string& failure);

// The list a result holds for the caller's element kind: the list itself, or the empty list for the
// empty result and for a result of another kind.
template <class T> std::vector<T> configurationList(const Configuration& result) {
    if (const auto* list = std::get_if<std::vector<T>>(&result)) return *list;
    return {};
}

// An application defaults entry converted into the engine defaults it stands for.
BaseConfig baseConfig(const LoadedConfig& loaded);

// The text form of a file URL for a path ("/a b/x.plist" -> "file:///a%20b/x.plist"); relative
// paths are taken from the current directory.
std::string fileURLText(const std::string& path);
// The path of a file URL text, or the text itself when it is no URL; nothing for a URL that names
// no local file (another scheme, another host, a bad escape).
std::optional<std::string> filePathOfURL(const std::string& url);

} // namespace trovalinth
