/*
 * Loads configuration files into a Configuration. Each entry point (a URL or plain path, a name
 * with a folder and extension, or a name under the resource root) works out a local path and
 * passes it to load. load reads the whole file, decodes it by configType and prints any read or
 * decode failure with a location label from the caller. Decoding gives missing element ids new
 * values and reduces the app file to its first entry. Failures come back as EmptyConfiguration.
 * The resource root is process-wide state: it is empty until set and is then read as the current
 * folder.
 */
#include "Trovalinth/Loaders/configloader.h"

#include "Trovalinth/Structs/recordcoding.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <filesystem>
#include <string_view>
#include <utility>

namespace trovalinth {

namespace {

// A function-local static, so the getter, the setter and loadConfigurationResource all share one
// string that exists before first use.
std::string& resourceRoot() {
    static std::string root;
    return root;
}

void report(const std::string& location, const std::string& error) {
    platform::printLine("Configuration error (" + location + "): " + error);
}

// The whole file, or nothing with the reason in `error`.
std::optional<std::string> readWhole(const std::string& path, std::string& error) {
    // Existence and folder checks come first so that each case gets its own message before any
    // read is tried.
    if (!platform::files::exists(path)) {
        error = "no such file \"" + path + "\"";
        return std::nullopt;
    }
    if (platform::files::isDirectory(path)) {
        error = "\"" + path + "\" is a folder, not a file";
        return std::nullopt;
    }
    // A device, a pipe or a socket is refused as it is opened, and never waited on; a save of the file
    // that is going on is, a while, so that what is read is what a save wrote whole.
    std::error_code readError;
    auto bytes = platform::files::readWholeFile(path, readError);
    // Only the saving case adds the platform's failure text; any other read failure gets the
    // generic message.
    if (!bytes)
        error = readError == platform::files::FileError::notRegular
                    ? "\"" + path + "\" is not a regular file (a device, a pipe or a socket)"
                : readError == platform::files::FileError::saving
                    ? "\"" + path + "\" could not be read: " + platform::files::failureText(readError)
                    : "\"" + path + "\" could not be read";
    return bytes;
}

// Gives every element without an id a new one; elements with an id keep it.
template <class T> void completeIdentifiers(std::optional<std::vector<T>>& list) {
    if (!list) return;
    // Each missing id gets its own new UUID, so two elements without ids end up distinct.
    for (T& element : *list)
        if (!element.id) element.id = UUID();
}
template <class T> void completeIdentifiers(std::vector<T>& list) {
    // This overload is for roots that are a plain vector, such as the objects file.
    for (T& element : list)
        if (!element.id) element.id = UUID();
}

template <class Root> std::optional<Root> decodeRoot(std::string_view bytes, std::string& failure) {
    auto result = decodeRecord<Root>(bytes);
    if (!result) {
        // The decoder's error text is handed back through `failure`, which load later reports.
        failure = result.error();
        return std::nullopt;
    }
    return std::move(*result);
}

} // namespace

Configuration decodeConfiguration(std::string_view bytes, configType type, std::string& failure) {
    // Cleared first because both outcomes return a Configuration; an empty `failure` is how the
    // caller tells success.
    failure.clear();
    switch (type) {
    case configType::app: {
        auto loaded = decodeRoot<std::vector<LoadedConfig>>(bytes, failure);
        if (!loaded) return EmptyConfiguration{};
        std::vector<BaseConfig> out;
        // Only the first entry is used. An empty array decodes to an empty vector with no failure,
        // not to EmptyConfiguration.
        if (!loaded->empty()) out.push_back(baseConfig(loaded->front()));
        return out;
    }
    case configType::characters: {
        auto root = decodeRoot<CharacterConfig>(bytes, failure);
        if (!root) return EmptyConfiguration{};
        completeIdentifiers(root->characters);
        return std::move(*root);
    }
    case configType::level: {
        auto root = decodeRoot<SceneConfig>(bytes, failure);
        if (!root) return EmptyConfiguration{};
        completeIdentifiers(root->levels);
        return std::move(*root);
    }
    case configType::objects: {
        auto root = decodeRoot<std::vector<GenericObject>>(bytes, failure);
        if (!root) return EmptyConfiguration{};
        completeIdentifiers(*root);
        return std::move(*root);
    }
    case configType::obstacles: {
        auto root = decodeRoot<ObstacleConfig>(bytes, failure);
        if (!root) return EmptyConfiguration{};
        completeIdentifiers(root->obstacles);
        return std::move(*root);
    }
    }
    // Reached only for a type value outside the listed enumerators.
    return EmptyConfiguration{};
}

namespace {

Configuration load(const std::string& path, configType type, const std::string& location) {
    std::string error;
    auto bytes = readWhole(path, error);
    if (!bytes) {
        report(location, error);
        return EmptyConfiguration{};
    }
    Configuration result = decodeConfiguration(*bytes, type, error);
    // A decode failure is printed, but the EmptyConfiguration result is still returned to the
    // caller.
    if (!error.empty()) report(location, error);
    return result;
}

bool isUnreserved(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // Letters, digits and these marks pass through fileURLText unescaped, so '/' separators stay
    // readable.
    return std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two more characters. "%4" at the end gives i = 0 and size 2, and 2 >= 2
        // rejects the whole text.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        // "%00" is refused, so a decoded path never holds a NUL byte.
        if (c == '\0') return std::nullopt;
        out += c;
        // Skips the two hex digits just consumed.
        i += 2;
    }
    return out;
}

// "scheme:" at the start of the text, followed by "//" (so that a path such as "a:b" is no URL).
bool hasScheme(std::string_view text, std::string_view& scheme) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // The first character must be a letter, and later ones may also be digits, '+', '-' or
        // '.', so "1x:/a" has no scheme.
        if (!letter && !(i > 0 && other)) return false;
    }
    // The scheme is set before the slash test, so it may be filled in even when false is returned.
    scheme = text.substr(0, colon);
    return text.substr(colon + 1).starts_with("/");
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::string configurationResourceRoot() {
    return resourceRoot();
}

void setConfigurationResourceRoot(std::string folder) {
    resourceRoot() = std::move(folder);
}

BaseConfig baseConfig(const LoadedConfig& loaded) {
    BaseConfig config;
    config.darkMode = loaded.darkMode.value_or(false);
    config.defaultImageType =
        from<imageType>(loaded.defaultImageType.value_or("png")).value_or(imageType::png);
    config.defaultSoundType =
        from<soundType>(loaded.defaultSoundType.value_or("mp4")).value_or(soundType::mp4);
    config.defaultImageScale =
        from<imageScaling>(loaded.defaultImageScale.value_or("x2")).value_or(imageScaling::x2);
    // These four defaults are fixed here and are never read from the file.
    config.defaultSceneOrientation = sceneOrientationType::landscape;
    config.defaultScaleMode = "aspectFit";
    config.defaultAnchorPoint = {0.5, 0.5};
    config.defaultSceneSize = {1024, 768};
    return config;
}

std::string fileURLText(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        std::error_code ec;
        const std::string cwd = std::filesystem::current_path(ec).string();
        // A relative path is joined to the working folder, or to "/" when that folder cannot be
        // found.
        absolute = platform::files::join(ec ? std::string("/") : cwd, path);
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char ch : absolute) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // Each escaped byte gets two uppercase hex digits; a space (0x20) becomes "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> filePathOfURL(const std::string& url) {
    std::string_view scheme;
    std::string_view text = url;
    // A plain path is returned unchanged and is not percent-decoded.
    if (!hasScheme(text, scheme)) return url;
    if (!equalsIgnoringCase(scheme, "file")) return std::nullopt;
    std::string_view rest = text.substr(scheme.size() + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equalsIgnoringCase(host, "localhost")) return std::nullopt;
        if (slash == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    return percentDecoded(rest);
}

Configuration loadConfiguration(const std::string& url, configType type) {
    std::string_view scheme;
    const bool isURL = hasScheme(url, scheme);
    // A plain path is labelled by its file URL in messages, and a URL by itself.
    const std::string location = isURL ? url : fileURLText(url);
    const auto path = filePathOfURL(url);
    if (!path) {
        report(location, "not the URL of a local file");
        return EmptyConfiguration{};
    }
    return load(*path, type, location);
}

Configuration loadConfiguration(const std::string& name, const std::optional<std::string>& extension,
                                const std::string& path, configType type) {
    // The folder and the name are joined as is, so `path` needs its own trailing separator: "cfg/"
    // with "levels" gives "cfg/levels.plist".
    std::string file = path + name;
    const std::string ext = extension.value_or("plist");
    // An empty extension, as opposed to an absent one, adds no dot, so "cfg/levels" is read.
    if (!ext.empty()) file += "." + ext;
    return load(file, type, name);
}

Configuration loadConfigurationResource(const std::string& name, const std::optional<std::string>& extension,
                                        configType type) {
    std::string fileName = name;
    // Unlike the other overload, an absent extension adds nothing here, rather than "plist".
    if (extension && !extension->empty()) fileName += "." + *extension;
    // A name refused by isPlainName, a missing file or a folder returns EmptyConfiguration
    // silently, without calling report.
    if (!platform::files::isPlainName(fileName)) return EmptyConfiguration{};
    const std::string root = resourceRoot().empty() ? std::string(".") : resourceRoot();
    const std::string file = platform::files::join(root, fileName);
    if (!platform::files::exists(file) || platform::files::isDirectory(file)) return EmptyConfiguration{};
    return load(file, type, name);
}

} // namespace trovalinth
