/*
 * Defines the workspace-wide globals, starting from the built-in settings, along with the helpers
 * built on them. The debug options are mapped one by one onto the scene view's options. Inspector
 * lists are joined into comma text, and comma text is split back into enumeration cases. The file
 * queries accept only paths starting with "/". The asset lister keeps files whose last extension
 * names an image or sound type, then sorts the rows with the stable name sort from EditorRecords.
 */
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace stagewright {

appConfig defaultAppConfig() {
    appConfig config;
    BaseConfig& base = config.base;
    base.darkMode = false;
    base.defaultImageType = imageType::png;
    base.defaultSoundType = soundType::wav;
    base.defaultImageScale = imageScaling::x2;
    base.defaultSceneOrientation = sceneOrientationType::landscape;
    // The scale mode is stored as its description text, not as the enumeration value.
    base.defaultScaleMode = std::string(description(SKSceneScaleMode::aspectFill));
    base.defaultAnchorPoint = {0.5, 0.5};
    base.defaultSceneSize = {874, 402};
    config.debugOptions.clear();
    return config;
}

// The globals are filled during static initialization, before any workspace is opened.
appConfig currentAppConfig = defaultAppConfig();
std::string workingSpacePath;
std::vector<GenericObject> workspaceObjects;
std::vector<Character> workspaceCharacters;
std::vector<Obstacle> workspaceObstacles;
std::vector<GenericObject> workspaceLibraryObjects;

namespace {

bool isAbsolute(const std::string& path) {
    // Only a leading "/" counts as absolute. The empty check comes first, so front() is never
    // called on an empty path.
    return !path.empty() && path.front() == '/';
}

// Joins in list order, so {"a", "b"} gives "a,b" and an empty list gives "". Texts are appended
// unchanged, and other values go through toString.
template <class T> std::string joined(const std::vector<T>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        if constexpr (std::is_same_v<T, std::string>)
            out += list[i];
        else
            out += toString(list[i]);
    }
    return out;
}

template <class E> std::vector<E> namedCases(const std::string& text) {
    std::vector<E> out;
    // The empty text returns an empty list without being split.
    if (text.empty()) return out;
    for (const std::string& piece : trovalinth::toList(text))
        if (auto value = from<E>(piece)) out.push_back(*value);
    return out;
}

// True when the extension names a case of E other than none.
template <class E> bool namesType(const std::string& extension) {
    const auto value = from<E>(extension);
    // A case read as none does not count, so such a file is not listed.
    return value && *value != E::none;
}

} // namespace

platform::SKViewDebugOptions spriteViewDebugOptions() {
    using platform::SKViewDebugOption;
    platform::SKViewDebugOptions options;
    for (DebugOption option : currentAppConfig.debugOptions) {
        switch (option) {
        // none and any repeated option add nothing new to the options.
        case DebugOption::none:
            break;
        case DebugOption::showsFPS:
            options.insert(SKViewDebugOption::showsFPS);
            break;
        case DebugOption::showsDrawCount:
            options.insert(SKViewDebugOption::showsDrawCount);
            break;
        case DebugOption::showsFields:
            options.insert(SKViewDebugOption::showsFields);
            break;
        case DebugOption::showsNodeCount:
            options.insert(SKViewDebugOption::showsNodeCount);
            break;
        case DebugOption::showsQuadCount:
            options.insert(SKViewDebugOption::showsQuadCount);
            break;
        case DebugOption::showsPhysics:
            options.insert(SKViewDebugOption::showsPhysics);
            break;
        }
    }
    return options;
}

std::string commaSeparatedString(const EditValue& from) {
    // The alternatives are tried in turn. Any other kind held by the EditValue falls through to
    // the empty text.
    if (const auto* list = std::get_if<std::vector<objectClassType>>(&from)) return joined(*list);
    if (const auto* list = std::get_if<std::vector<DebugOption>>(&from)) return joined(*list);
    if (const auto* list = std::get_if<std::vector<collisionTypes>>(&from)) return joined(*list);
    if (const auto* list = std::get_if<std::vector<actionType>>(&from)) return joined(*list);
    if (const auto* list = std::get_if<std::vector<std::string>>(&from)) return joined(*list);
    return {};
}

bool directoryExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return isAbsolute(path) && fs::is_directory(path, ec);
}

std::optional<std::string> getFirstFileInDirectory(const std::string& path) {
    if (!isAbsolute(path)) {
        platform::printLine("Error getFirstFileInDirectory: The folder \"" + path +
                            "\" is not an absolute path.");
        return std::nullopt;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code overloads end the loop at the first error. The check after the loop then
    // discards any partial listing.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read reports not being a folder, so it is counted as a
        // file.
        if (!it->is_directory(typeError)) files.push_back(it->path());
    }
    if (ec) {
        platform::printLine("Error getFirstFileInDirectory: The folder \"" + path +
                            "\" couldn't be listed: " + ec.message());
        return std::nullopt;
    }
    if (files.empty()) return std::nullopt;
    // The smallest file name is chosen using fs::path comparison, with no Unicode composition as
    // in textLess. The full path is returned.
    return std::min_element(files.begin(), files.end(),
                            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); })
        ->string();
}

EditValue stringList(const std::string& from, stringListKind kind) {
    // Every kind other than groundAngleList reads objectClassType.
    if (kind == stringListKind::groundAngleList) return namedCases<groundPhysicsAngleType>(from);
    return namedCases<objectClassType>(from);
}

std::vector<fileItem> listFileItems(const std::string& folder, fileListKind kind,
                                    sceneObjectType objectType) {
    std::vector<fileItem> items;
    if (!isAbsolute(folder)) return items;
    for (const std::string& fileName : platform::files::listFolder(folder)) {
        // The last dot splits the name, so "a.b.png" gives name "a.b" and type "png", and ".png"
        // gives an empty name. A name without a dot has an empty extension.
        const size_t dot = fileName.rfind('.');
        const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
        const std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
        const bool keep =
            kind == fileListKind::images ? namesType<imageType>(extension) : namesType<soundType>(extension);
        if (!keep) continue;
        fileItem item;
        item.folder = folder;
        item.name = base;
        item.type = extension;
        // The tag is left as the default UUID that fileItem is constructed with.
        item.sceneObjectType = objectType;
        items.push_back(std::move(item));
    }
    // The sort is stable, so equal names keep the order that listFolder returned them in.
    sortFileItems(items);
    return items;
}

} // namespace stagewright
