/*
 * Gives the engine's enumerations their per-case texts and screen sizes from constant tables, and
 * parses scale modes and device lists from text. A table row is found by the case's enumerator
 * number, which works because enumerators are declared in case order starting at 0. entry() checks
 * at compile time that a table has exactly one row per case, so adding a case without a row stops
 * the build. The scale mode table is read through a bounds-checked index instead.
 */
#include "Trovalinth/Globals/enumerations.h"

#include <cctype>
#include <string>

namespace trovalinth {

namespace {

// A table of per-case values indexed by the case's place in the case list; the size must match.
template <Enumeration E, class T, size_t N> constexpr const T& entry(const std::array<T, N>& table, E value) {
    static_assert(N == caseCount<E>(), "one entry per case");
    return table[static_cast<size_t>(value)];
}

// Rows follow SKSceneScaleMode case order; description() and the parser below both read them.
constexpr std::array<std::string_view, 4> scaleModeDescriptions = {"fill", "aspectFill", "aspectFit",
                                                                   "resizeFill"};

struct SceneObjectTexts {
    std::string_view typeName;
    std::string_view pluralName;
    std::string_view title;
    std::string_view caption;
    std::string_view symbolName;
};

// One row per sceneObjectType case in declaration order; each accessor below returns one column of
// the row.
constexpr std::array<SceneObjectTexts, 11> sceneObjectTexts = {{
    {"obstacles", "Obstacles", "Obstacles", "Obstacles", "square.and.arrow.up.on.square.fill"},
    {"character", "Characters", "Characters", "Character", "person.circle"},
    {"checkpoint", "Checkpoints", "Checkpoints", "Checkpoints", "flag.circle"},
    {"coin", "Coins", "Coins", "Coins", "bitcoinsign.arrow.trianglehead.counterclockwise.rotate.90"},
    {"shield", "Shields", "shield", "Shields", "checkmark.shield"},
    {"artifact", "Artifacts", "Artifacts", "Artifacts", "key.viewfinder"},
    {"ground", "Ground", "Ground", "Ground", "globe.americas"},
    {"background", "Backgrounds", "Background", "Background", "person.and.background.dotted"},
    {"levelEnd", "LevelEnd", "None", "levelEnd", "arrow.triangle.2.circlepath"},
    {"phaseEnd", "PhaseEnd", "None", "phaseEnd", "arrow.triangle.2.circlepath"},
    {"none", "none", "None", "none", ""},
}};

constexpr std::array<std::string_view, 2> orientationTitles = {"Portrait", "Landscape"};

struct DeviceInfo {
    std::string_view displayName;
    platform::CGSize screenSize;
};

// Rows follow deviceName case order, each giving the display name and the size returned by
// screenSize().
constexpr std::array<DeviceInfo, 17> deviceInfo = {{
    {"None", {874, 402}},
    {"Default Device", {874, 402}},
    {"iPhone 15", {852, 393}},
    {"iPhone 15 Pro", {852, 393}},
    {"iPhone 15 Pro Max", {932, 430}},
    {"iPhone 15 Plus", {932, 430}},
    {"iPhone 16", {852, 393}},
    {"iPhone 16e", {844, 390}},
    {"iPhone 16 Pro", {874, 402}},
    {"iPhone 16 Pro Max", {956, 440}},
    {"iPhone 16 Plus", {932, 430}},
    {"iPhone 17", {874, 402}},
    {"iPhone 17 Pro", {874, 402}},
    {"iPhone 17 Pro Max", {956, 440}},
    {"iPhone Air", {912, 420}},
    {"iPhone SE (3rd generation)", {667, 375}},
    {"iPad", {1956, 940}},
}};

} // namespace

std::string_view description(SKSceneScaleMode mode) {
    // Widening through the underlying type means an enumerator value outside the table, such as
    // one cast from an integer, returns "unknown" instead of reading past the end.
    const auto index = static_cast<int64_t>(static_cast<std::underlying_type_t<SKSceneScaleMode>>(mode));
    if (index < 0 || index >= static_cast<int64_t>(scaleModeDescriptions.size())) return "unknown";
    return scaleModeDescriptions[static_cast<size_t>(index)];
}

SKSceneScaleMode scaleModeFromString(std::string_view text) {
    // Both the text and each description are lower-cased, so "ASPECTFIT" finds aspectFit. The
    // unsigned char cast keeps std::tolower defined for bytes with the high bit set.
    std::string lower(text);
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto mode : allCases<SKSceneScaleMode>()) {
        std::string candidate(description(mode));
        for (auto& c : candidate)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (candidate == lower) return mode;
    }
    // Empty or unknown text falls back to aspectFill.
    return SKSceneScaleMode::aspectFill;
}

std::string_view typeName(sceneObjectType type) {
    return entry(sceneObjectTexts, type).typeName;
}
std::string_view pluralName(sceneObjectType type) {
    return entry(sceneObjectTexts, type).pluralName;
}
std::string_view title(sceneObjectType type) {
    return entry(sceneObjectTexts, type).title;
}
std::string_view caption(sceneObjectType type) {
    return entry(sceneObjectTexts, type).caption;
}
std::string_view symbolName(sceneObjectType type) {
    return entry(sceneObjectTexts, type).symbolName;
}

std::string_view title(sceneOrientationType type) {
    return entry(orientationTitles, type);
}

std::string_view displayName(deviceName device) {
    return entry(deviceInfo, device).displayName;
}
platform::CGSize screenSize(deviceName device) {
    return entry(deviceInfo, device).screenSize;
}

std::vector<deviceName> deviceNameList(std::string_view from) {
    std::vector<deviceName> out;
    size_t start = 0;
    while (true) {
        const size_t comma = from.find(',', start);
        // Pieces are not trimmed and must equal a case name exactly, so a space after a comma
        // makes the next name match nothing. Pieces that match nothing are skipped.
        const auto part =
            from.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // The parameter named from hides the template, hence the qualified call.
        if (auto device = trovalinth::from<deviceName>(part)) out.push_back(*device);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The result is never empty: text with no known name, the empty text included, gives the
    // single case none.
    if (out.empty()) out.push_back(deviceName::none);
    return out;
}

} // namespace trovalinth
