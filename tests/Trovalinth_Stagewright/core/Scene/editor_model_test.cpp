// A model-based test of the editor core. Random sequences of user operations run both on the editor
// (tabs of SceneSettings opened from level files) and on a plain model of the files' levels written
// here (records only, no scene). The operations: add each kind of element, select, copy, cut, paste,
// delete, hide and show, move, scroll, rename, change the depth, reorder the ground, add, move, show and
// delete scenes, every level property, one live edit of each kind of inspector row (a whole number
// with a range, a real, a flag, a case list, a multi-select list, a range text, a point, a size, a
// device of its own chosen and a device value added and removed), reload, save (answering the question
// about a file changed on disk either way), save as, duplicate, close and reopen, a second file opened
// in another tab and switched to, and the file changed on disk by another process.
//
// After every step the changed mark of every open tab is checked against the model's: set exactly when
// an edit was made in the tab since it last read or wrote its file (moving the last level down, or
// giving the ground the order it has, is none), and so always where the model differs from what the tab
// last read or wrote. A save refused over a file changed on disk ("Keep Unsaved") leaves the mark as it
// was.
// After every save the file, and after every open the tab's levels, must equal the model: every record
// of every element, touched or not, and every level-wide record, field by field. Every sequence ends
// with a save and a reopen of each open tab. What the model cannot know is written once as what it may
// be (`kAnyId`, `kAnyText`: any value, but not none): the ids the editor makes, the ids an open gives
// levels and sounds, where a copy pasted from a source of unknown place lands. An element the editor
// makes (Add) is known by its visibility, name and depth until its first save or open, and from then on
// by its whole record. Where a text holds a point, the point is compared.
//
// A failing sequence is shrunk (until no chunk of steps and no smaller number can go) and printed as a test
// case for `kFoundCases`. FixedSeeds runs the fixed seeds and kFoundSeeds (in parts, one for each shard of
// the test run). STAGEWRIGHT_MODEL_SEED, STAGEWRIGHT_MODEL_COUNT and STAGEWRIGHT_MODEL_LENGTH choose the
// sequences of RandomSequences, which otherwise runs a few fresh seeds (printed); STAGEWRIGHT_MODEL_TRACE
// prints each step. scripts/editor_model_run.sh runs many in parallel processes.

#include "../model_fixture.h"
#include "scene_support.h"

#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/LevelProperties.h"
#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <variant>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;
using Pub = stagewright::publishedElementList;

namespace {

// --- operations --------------------------------------------------------------------------------------

// clang-format off
#define EDITOR_MODEL_OPS(X) \
    X(Add) X(Select) X(Copy) X(Cut) X(Paste) X(Delete) X(Hide) X(Show) X(Move) X(Scroll) X(Rename) X(Depth) \
    X(ReorderGround) X(AddScene) X(MoveSceneUp) X(MoveSceneDown) X(DeleteScene) X(ShowScene) \
    X(LevelProperty) X(Reload) X(Save) X(Reopen) X(SaveAs) X(Duplicate) X(OpenOther) X(SwitchTab) \
    X(ChangeOnDisk) X(EditInteger) X(EditReal) X(EditFlag) X(EditCase) X(EditMultiple) X(EditRange) \
    X(EditSize) X(ChooseDevice) X(Override)
// clang-format on
#define EDITOR_MODEL_ENUM(name) name,
#define EDITOR_MODEL_NAME(name) #name,
enum class Op { EDITOR_MODEL_OPS(EDITOR_MODEL_ENUM) };
constexpr const char* kOpNames[] = {EDITOR_MODEL_OPS(EDITOR_MODEL_NAME)};
constexpr int kOpCount = sizeof(kOpNames) / sizeof(kOpNames[0]);

// One step: the operation, the kind of element it concerns (an index into kKinds), and two numbers
// whose meaning depends on the operation (which element, scene, field or value).
struct Step {
    Op op;
    int kind = 0;
    int a = 0;
    int b = 0;
};

constexpr sceneObjectType kKinds[] = {sceneObjectType::ground,     sceneObjectType::obstacles,
                                      sceneObjectType::character,  sceneObjectType::coin,
                                      sceneObjectType::checkpoint, sceneObjectType::shield,
                                      sceneObjectType::artifact};
constexpr int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);
constexpr const char* kDefinitions[] = {"dirt", "crate", "slime", "coin", "flag", "shield", "gem"};
constexpr int kChoices = 6; // the range of a step's `a` and `b`

// The values the steps choose from: negative, zero, boundary and large ones among them.
constexpr double kXs[kChoices] = {-1000.5, 0, 50, 100, 1e6, 37.25};
constexpr double kYs[kChoices] = {-200, 0, 7, 1e5, 0.5, 12};
constexpr double kDepths[kChoices] = {-500, 0, 1, 2.5, 100000, 37};
const std::string kNames[kChoices] = {
    "", "n1", "Crate 2", "\xc3\xbcn\xc3\xaf <&> \"q\"", std::string(300, 'w'), "a,b"};
constexpr int64_t kIntegers[kChoices] = {-5, 0, 1, 1000000, 9007199254740993, 3};
constexpr int64_t kHits[kChoices] = {0, 1, 1000, 7, 999, 2};        // the row's range is 0...1000
constexpr double kAlphas[kChoices] = {0, 0.05, 0.5, 1, 0.35, 0.95}; // 0...1
constexpr double kTimes[kChoices] = {0, 0.5, 100, 12.5, 99.9, 1};   // 0...100
constexpr double kSides[kChoices] = {0, 1, 20, 100000, 3.5, 64};
const std::string kRanges[kChoices] = {
    "{<0...0>,<0...0>}", "{<-10...10>,<0...5>}", "{<1000000...2000000>,<-3...-1>}",
    "{<1...1>,<2...2>}", "{<0...0.5>,<0...0>}",  "{<-1...0>,<-1...0>}"};
constexpr trovalinth::deviceName kDevices[kChoices] = {
    trovalinth::deviceName::defaultDevice,  trovalinth::deviceName::iPhone15,
    trovalinth::deviceName::iPhone16ProMax, trovalinth::deviceName::defaultDevice,
    trovalinth::deviceName::iPhone15,       trovalinth::deviceName::iPhoneAir};
constexpr Pub kOverridden[kChoices] = {Pub::position, Pub::size,     Pub::randomPositionRange,
                                       Pub::fontSize, Pub::distance, Pub::altPosition};

std::string describe(const Step& step) {
    return std::string("{Op::") + kOpNames[static_cast<int>(step.op)] + ", " + std::to_string(step.kind) +
           ", " + std::to_string(step.a) + ", " + std::to_string(step.b) + "}";
}

std::string describe(const std::vector<Step>& steps) {
    std::string out = "{";
    for (size_t i = 0; i < steps.size(); ++i)
        out += (i ? ", " : "") + describe(steps[i]);
    return out + "}";
}

// The operations on the selected element.
bool onSelection(Op op) {
    constexpr Op ops[] = {Op::Copy,         Op::Cut,      Op::Delete,    Op::Hide,         Op::Show,
                          Op::Move,         Op::Rename,   Op::Depth,     Op::EditInteger,  Op::EditReal,
                          Op::EditFlag,     Op::EditCase, Op::EditRange, Op::EditMultiple, Op::EditSize,
                          Op::ChooseDevice, Op::Override};
    return std::find(std::begin(ops), std::end(ops), op) != std::end(ops);
}

// The steps of a seed: 1 to maxLength of them, none when maxLength is 0.
std::vector<Step> generate(uint64_t seed, size_t maxLength) {
    std::mt19937_64 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    const size_t length = maxLength ? 1 + static_cast<size_t>(random() % maxLength) : 0;
    std::vector<Step> steps;
    while (steps.size() < length) {
        // Selections, copies and element edits come more often than the rest.
        constexpr std::array kOften{Op::Select, Op::Select, Op::Select, Op::Hide,  Op::Paste,   Op::Add,
                                    Op::Move,   Op::Save,   Op::Copy,   Op::Depth, Op::Override};
        Step step;
        const int roll = pick(kOpCount + static_cast<int>(kOften.size()));
        step.op = roll < kOpCount ? static_cast<Op>(roll) : kOften[size_t(roll - kOpCount)];
        step.kind = pick(kKindCount);
        step.a = pick(kChoices);
        step.b = pick(kChoices);
        // An operation on the selection comes right after a selection of an element of its kind half
        // the time (a selection made earlier is often gone by then).
        if (onSelection(step.op) && steps.size() + 1 < length && pick(2) == 0)
            steps.push_back({Op::Select, step.kind, pick(kChoices), 0});
        steps.push_back(step);
        // A copy or cut is pasted at once half the time.
        if ((step.op == Op::Copy || step.op == Op::Cut) && steps.size() < length && pick(2) == 0)
            steps.push_back({Op::Paste, 0, 0, 0});
    }
    return steps;
}

// The shortest sequence found that still `fails`: whole chunks removed (halves, quarters... single
// steps), then each step's numbers made smaller, over and over until a round changes nothing. A removal
// or a smaller number can let a step that was needed go, so one round is not enough.
std::vector<Step> shrinkSteps(std::vector<Step> steps,
                              const std::function<bool(const std::vector<Step>&)>& fails) {
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
            for (size_t at = 0; at + chunk <= steps.size();) {
                std::vector<Step> shorter = steps;
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(at),
                              shorter.begin() + static_cast<std::ptrdiff_t>(at + chunk));
                if (!shorter.empty() && fails(shorter)) {
                    steps = std::move(shorter);
                    changed = true;
                } else {
                    at += chunk;
                }
            }
        }
        for (Step& step : steps)
            for (int Step::*field : {&Step::a, &Step::b, &Step::kind})
                while (step.*field > 0) {
                    --(step.*field);
                    if (!fails(steps)) {
                        ++(step.*field);
                        break;
                    }
                    changed = true;
                }
    }
    return steps;
}

// --- the model ---------------------------------------------------------------------------------------

using trovalinth::DeviceProperties;
using trovalinth::Level;
using Record =
    std::variant<trovalinth::GroundSection, trovalinth::ObstacleLevelItem, trovalinth::CharacterLevelItem,
                 trovalinth::Coin, trovalinth::CheckPointLocation, trovalinth::Shield, trovalinth::Artifact>;

// An id the editor makes (the model cannot know which), and a text the model cannot know: any value, but
// a value.
const platform::UUID kAnyId = *platform::UUID::fromString("00000000-0000-0000-0000-0000000000A1");
const std::string kAnyText = "<any>";

// One element: its whole record, or (not yet `known`) a record of which only the visibility, the name
// and the depth are the model's. `listMade`: its device list was made by a device override since its
// node was built (or, for a copy, since its source's node was), from a record that had none: the editor
// writes that list absent again once it is empty, as the record its node was built from had none.
struct Item {
    Record record;
    bool known = true;
    bool listMade = false;
};

// A level: its level-wide records (`rest`, the element lists taken out) and its elements by kind.
struct ModelLevel {
    Level rest;
    std::vector<Item> items[kKindCount];
};
using Levels = std::vector<ModelLevel>;

template <class T> struct IsHeapOptional : std::false_type {};
template <class T> struct IsHeapOptional<trovalinth::HeapOptional<T>> : std::true_type {};

// A point text "{x, y}" read by the test itself: none when it is no such text.
std::optional<std::pair<double, double>> pointOf(const std::string& text) {
    if (text.size() < 5 || text.front() != '{' || text.back() != '}' || text.find('<') != std::string::npos)
        return std::nullopt;
    const std::string inner = text.substr(1, text.size() - 2);
    const size_t comma = inner.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto number = [](const std::string& part) -> std::optional<double> {
        const char* start = part.c_str();
        char* end = nullptr;
        const double value = std::strtod(start, &end);
        if (end == start) return std::nullopt;
        while (*end == ' ')
            ++end;
        return *end ? std::nullopt : std::optional(value);
    };
    const auto x = number(inner.substr(0, comma));
    const auto y = number(inner.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

std::string pointText(double x, double y) {
    std::ostringstream out;
    out.precision(17);
    out << "{" << x << "," << y << "}";
    return out.str();
}

// The key paths at which the model's value and the editor's differ. The model's kAnyId and kAnyText
// stand for any value, but a value: an absent id or text does not match them. An absent visibility
// flag reads as visible; texts holding points compare as points.
struct Differences {
    std::vector<std::string> paths;

    template <class T> void operator()(const T& model, const T& actual, const std::string& path) {
        if constexpr (std::is_same_v<T, std::optional<platform::UUID>>) {
            // Any id, but an id: one the editor lost does not pass.
            if (model == kAnyId && !actual) return paths.push_back(path + " (no id)");
            if (model != kAnyId && model != actual) paths.push_back(path);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (model && *model == kAnyText && !actual) return paths.push_back(path + " (no text)");
            if (model && *model == kAnyText) return;
            if (model.has_value() != actual.has_value()) return paths.push_back(path);
            if (model) (*this)(*model, *actual, path);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (model == actual || model == kAnyText) return;
            const auto a = pointOf(model);
            const auto b = pointOf(actual);
            if (!a || !b || *a != *b) paths.push_back(path + " (" + model + " / " + actual + ")");
        } else if constexpr (platform::plist::isOptional<T> || IsHeapOptional<T>::value) {
            if (model.has_value() != actual.has_value()) return paths.push_back(path);
            if (model) (*this)(*model, *actual, path);
        } else if constexpr (platform::plist::isVector<T>) {
            if (model.size() != actual.size())
                return paths.push_back(path + " (" + std::to_string(model.size()) + " / " +
                                       std::to_string(actual.size()) + " entries)");
            for (size_t i = 0; i < model.size(); ++i)
                (*this)(model[i], actual[i], path + "[" + std::to_string(i) + "]");
        } else if constexpr (platform::plist::Record<T>) {
            const T* compared = &model;
            T adjusted;
            // A coin without a gravity flag reads as resting on the ground where its position's y is 0,
            // and may be written with the flag it reads as.
            if constexpr (std::is_same_v<T, trovalinth::Coin>) {
                auto resting = [](const trovalinth::Coin& coin) {
                    std::optional<std::pair<double, double>> at;
                    if (coin.devices)
                        for (const auto& d : *coin.devices)
                            if (d.deviceName == std::string("defaultDevice") && d.position)
                                at = pointOf(*d.position);
                    return coin.useGravity.value_or(at && at->second == 0);
                };
                if (model.useGravity != actual.useGravity && resting(model) == resting(actual)) {
                    adjusted = model;
                    adjusted.useGravity = actual.useGravity;
                    compared = &adjusted;
                }
            }
            platform::plist::forEachField(
                *compared, actual, [&](const char* key, const auto& a, const auto& b) {
                    using F = std::remove_cvref_t<decltype(a)>;
                    if constexpr (std::is_same_v<F, std::optional<bool>>)
                        if (std::string_view(key) == "isVisible") {
                            if (a.value_or(true) != b.value_or(true)) paths.push_back(path + "." + key);
                            return;
                        }
                    // A collectible without a depth reads as one of depth 1.
                    if constexpr ((std::is_same_v<T, trovalinth::Coin> ||
                                   std::is_same_v<T, trovalinth::Shield> ||
                                   std::is_same_v<
                                       T, trovalinth::Artifact>)&&std::is_same_v<F, std::optional<double>>)
                        if (std::string_view(key) == "zPosition") {
                            if (a.value_or(1) != b.value_or(1)) paths.push_back(path + "." + key);
                            return;
                        }
                    // An artifact without an opacity reads as opaque.
                    if constexpr (std::is_same_v<T, trovalinth::Artifact> &&
                                  std::is_same_v<F, std::optional<double>>)
                        if (std::string_view(key) == "alpha") {
                            if (a.value_or(1) != b.value_or(1)) paths.push_back(path + "." + key);
                            return;
                        }
                    // A shield's node reads an absent time as 60, and writes it so.
                    if constexpr (std::is_same_v<T, trovalinth::Shield> &&
                                  std::is_same_v<F, std::optional<double>>)
                        if (std::string_view(key) == "timed" && !a && b == 60.0) return;
                    (*this)(a, b, path + "." + key);
                });
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (model != actual) {
                std::ostringstream out;
                out.precision(17);
                out << path << " (" << model << " / " << actual << ")";
                paths.push_back(out.str());
            }
        } else {
            if (!(model == actual)) paths.push_back(path);
        }
    }
};

std::string joined(const std::vector<std::string>& paths) {
    std::string out;
    for (size_t i = 0; i < paths.size() && i < 12; ++i)
        out += (i ? ", " : "") + paths[i];
    if (paths.size() > 12) out += ", ...";
    return out;
}

// Every id the value holds becomes kAnyId (a copy's records are made anew).
template <class T> void forgetIds(T& value) {
    if constexpr (std::is_same_v<T, std::optional<platform::UUID>>) {
        if (value) value = kAnyId;
    } else if constexpr (platform::plist::isOptional<T> || IsHeapOptional<T>::value) {
        if (value) forgetIds(*value);
    } else if constexpr (platform::plist::isVector<T>) {
        for (auto& item : value)
            forgetIds(item);
    } else if constexpr (platform::plist::Record<T>) {
        T::fieldList().apply([&](const auto&... f) { (forgetIds(value.*(f.member)), ...); });
    }
}

// --- the fields of an element's record the operations reach

bool visibleOf(const Record& record) {
    return std::visit(
        [](const auto& r) {
            using R = std::remove_cvref_t<decltype(r)>;
            if constexpr (std::is_same_v<R, trovalinth::ObstacleLevelItem> ||
                          std::is_same_v<R, trovalinth::CharacterLevelItem>)
                return !(r.properties && r.properties->isVisible == false);
            else
                return r.isVisible.value_or(true);
        },
        record);
}

std::string nameOf(const Record& record) {
    if (const auto* o = std::get_if<trovalinth::ObstacleLevelItem>(&record)) return o->name;
    if (const auto* c = std::get_if<trovalinth::CharacterLevelItem>(&record)) return c->name;
    return "";
}

double depthOf(const Record& record) {
    return std::visit(
        [](const auto& r) -> double {
            using R = std::remove_cvref_t<decltype(r)>;
            if constexpr (std::is_same_v<R, trovalinth::GroundSection>)
                return r.zPosition.value_or(50);
            else if constexpr (std::is_same_v<R, trovalinth::Coin> || std::is_same_v<R, trovalinth::Shield> ||
                               std::is_same_v<R, trovalinth::Artifact>)
                return r.zPosition.value_or(1);
            else
                return r.zPosition;
        },
        record);
}

// The element's list of device entries: none for an obstacle or character without a record of its own.
std::optional<std::vector<DeviceProperties>>* devicesOf(Record& record) {
    return std::visit(
        [](auto& r) -> std::optional<std::vector<DeviceProperties>>* {
            using R = std::remove_cvref_t<decltype(r)>;
            if constexpr (std::is_same_v<R, trovalinth::ObstacleLevelItem> ||
                          std::is_same_v<R, trovalinth::CharacterLevelItem>)
                return r.properties ? &r.properties->devices : nullptr;
            else
                return &r.devices;
        },
        record);
}

// The entry of the device named so (an entry serves the device it names, exactly).
DeviceProperties* entryOf(std::optional<std::vector<DeviceProperties>>* devices,
                          trovalinth::deviceName device) {
    if (!devices || !*devices) return nullptr;
    for (auto& entry : **devices)
        if (entry.deviceName && *entry.deviceName == trovalinth::toString(device)) return &entry;
    return nullptr;
}

// --- levels split into level-wide records and elements, and joined again

template <class R> void takeList(std::optional<std::vector<R>>& list, std::vector<Item>& items) {
    if (list)
        for (R& record : *list)
            items.push_back({Record(std::move(record))});
    list.reset();
}

ModelLevel split(Level level) {
    ModelLevel out;
    takeList(level.ground, out.items[0]);
    takeList(level.obstacles, out.items[1]);
    takeList(level.characters, out.items[2]);
    if (level.coins) takeList(level.coins->coins, out.items[3]);
    if (level.checkpoints) takeList(level.checkpoints->locations, out.items[4]);
    if (level.shields) takeList(level.shields->shields, out.items[5]);
    if (level.artifacts) takeList(level.artifacts->artifacts, out.items[6]);
    out.rest = std::move(level);
    return out;
}

Levels split(const std::vector<Level>& levels) {
    Levels out;
    for (const Level& level : levels)
        out.push_back(split(level));
    return out;
}

template <class R> void putList(std::optional<std::vector<R>>& list, const std::vector<Item>& items) {
    list.emplace();
    for (const Item& item : items)
        list->push_back(std::get<R>(item.record));
}

Level join(const ModelLevel& level) {
    Level out = level.rest;
    putList(out.ground, level.items[0]);
    putList(out.obstacles, level.items[1]);
    putList(out.characters, level.items[2]);
    if (!out.coins) out.coins.emplace();
    putList(out.coins->coins, level.items[3]);
    if (!out.checkpoints) out.checkpoints.emplace();
    putList(out.checkpoints->locations, level.items[4]);
    if (!out.shields) out.shields.emplace();
    putList(out.shields->shields, level.items[5]);
    if (!out.artifacts) out.artifacts.emplace();
    putList(out.artifacts->artifacts, level.items[6]);
    return out;
}

std::vector<Level> join(const Levels& levels) {
    std::vector<Level> out;
    for (const ModelLevel& level : levels)
        out.push_back(join(level));
    return out;
}

// What an open gives a level anew: its id, and the ids of the sound effects of its background,
// checkpoints, coins, artifacts, shields and level end; an id to an obstacle's or character's own
// record, and its animation, that have none; and the depth 50 to a ground section without one.
void forgetOpenIds(Levels& levels) {
    for (ModelLevel& level : levels) {
        Level& rest = level.rest;
        if (rest.id) rest.id = kAnyId;
        auto sounds = [](auto& record) {
            if (record && record->soundEffects)
                for (auto& sound : *record->soundEffects)
                    if (sound.id) sound.id = kAnyId;
        };
        sounds(rest.background);
        sounds(rest.checkpoints);
        sounds(rest.coins);
        sounds(rest.artifacts);
        sounds(rest.shields);
        sounds(rest.levelEnd);
        for (Item& item : level.items[0])
            if (auto& section = std::get<trovalinth::GroundSection>(item.record); !section.zPosition)
                section.zPosition = 50;
        for (int k : {1, 2})
            for (Item& item : level.items[k])
                std::visit(
                    [](auto& r) {
                        using R = std::remove_cvref_t<decltype(r)>;
                        if constexpr (std::is_same_v<R, trovalinth::ObstacleLevelItem> ||
                                      std::is_same_v<R, trovalinth::CharacterLevelItem>)
                            if (r.properties) {
                                if (!r.properties->id) r.properties->id = kAnyId;
                                if (r.properties->animation && !r.properties->animation->id)
                                    r.properties->animation->id = kAnyId;
                            }
                    },
                    item.record);
    }
}

// The tab's levels as its level file holds them: a ground section's device entries are written without
// their positions (the sections before it give its place), and kept though nothing else is left in them.
Levels asWritten(Levels levels) {
    for (ModelLevel& level : levels)
        for (Item& item : level.items[0])
            if (auto& devices = std::get<trovalinth::GroundSection>(item.record).devices)
                for (DeviceProperties& entry : *devices)
                    entry.position.reset();
    return levels;
}

// Gives the ground sections of `levels`, as written, the device positions the tab keeps (`tab`, the
// same levels with the same sections): an entry takes the position of the tab's entry for its device.
void keepGroundPositions(Levels& levels, const Levels& tab) {
    for (size_t l = 0; l < levels.size() && l < tab.size(); ++l)
        for (size_t i = 0; i < levels[l].items[0].size() && i < tab[l].items[0].size(); ++i) {
            auto& devices = std::get<trovalinth::GroundSection>(levels[l].items[0][i].record).devices;
            const auto& kept = std::get<trovalinth::GroundSection>(tab[l].items[0][i].record).devices;
            if (!devices || !kept) continue;
            for (DeviceProperties& entry : *devices) {
                const auto found = std::find_if(kept->begin(), kept->end(), [&](const DeviceProperties& d) {
                    return d.deviceName == entry.deviceName;
                });
                if (found != kept->end()) entry.position = found->position;
            }
        }
}

// Gives the items of `levels` the `listMade` of the same items in `tab` (the same levels): a save builds
// no node anew.
void keepMadeLists(Levels& levels, const Levels& tab) {
    for (size_t l = 0; l < levels.size() && l < tab.size(); ++l)
        for (int k = 0; k < kKindCount; ++k)
            for (size_t i = 0; i < levels[l].items[k].size() && i < tab[l].items[k].size(); ++i)
                levels[l].items[k][i].listMade = tab[l].items[k][i].listMade;
}

// Compares the editor's levels (of a saved file, or of a tab) with the model's. Where they agree the
// model takes the editor's records, which fills in what it did not know.
std::optional<std::string> compare(Levels& model, const Levels& actual) {
    if (model.size() != actual.size())
        return std::to_string(actual.size()) + " levels, the model " + std::to_string(model.size());
    std::vector<std::string> paths;
    for (size_t l = 0; l < model.size(); ++l) {
        const std::string at = "level " + std::to_string(l);
        Differences rest;
        rest(model[l].rest, actual[l].rest, at);
        paths.insert(paths.end(), rest.paths.begin(), rest.paths.end());
        for (int k = 0; k < kKindCount; ++k) {
            auto& items = model[l].items[k];
            const auto& editor = actual[l].items[k];
            const std::string kind = at + " " + kDefinitions[k];
            if (items.size() != editor.size()) {
                paths.push_back(kind + ": " + std::to_string(editor.size()) + " elements, the model " +
                                std::to_string(items.size()));
                continue;
            }
            for (size_t i = 0; i < items.size(); ++i) {
                const std::string path = kind + "[" + std::to_string(i) + "]";
                if (!items[i].known) {
                    const Record& r = editor[i].record;
                    if (visibleOf(r) != visibleOf(items[i].record)) paths.push_back(path + " visibility");
                    if (nameOf(r) != nameOf(items[i].record))
                        paths.push_back(path + " name '" + nameOf(r) + "' / '" + nameOf(items[i].record) +
                                        "'");
                    if (depthOf(r) != depthOf(items[i].record)) paths.push_back(path + " depth");
                    continue;
                }
                Differences element;
                std::visit(
                    [&](const auto& m) {
                        using R = std::remove_cvref_t<decltype(m)>;
                        element(m, std::get<R>(editor[i].record), path);
                    },
                    items[i].record);
                paths.insert(paths.end(), element.paths.begin(), element.paths.end());
            }
        }
    }
    if (!paths.empty()) return "differs from the model at " + joined(paths);
    model = actual;
    return std::nullopt;
}

// Two items the model knows to be written alike (an item not yet known is like no other).
bool sameItem(const Item& a, const Item& b) {
    if (!a.known || !b.known) return &a == &b;
    Differences there, back;
    std::visit(
        [&](const auto& r) {
            using R = std::remove_cvref_t<decltype(r)>;
            if (const R* other = std::get_if<R>(&b.record)) {
                there(r, *other, "");
                back(*other, r, "");
            } else {
                there.paths.push_back("kind");
            }
        },
        a.record);
    return there.paths.empty() && back.paths.empty();
}

bool same(const Levels& a, const Levels& b) {
    Levels copy = a;
    return !compare(copy, b);
}

// The element record ids of a file's levels that more than one element carries.
std::set<std::string> sharedIds(const std::vector<Level>& levels) {
    std::multiset<std::string> ids;
    for (const auto& level : levels) {
        if (level.ground)
            for (const auto& s : *level.ground)
                if (s.id) ids.insert(s.id->uuidString());
        if (level.obstacles)
            for (const auto& o : *level.obstacles)
                if (o.properties && o.properties->id) ids.insert(o.properties->id->uuidString());
        if (level.characters)
            for (const auto& c : *level.characters)
                if (c.properties && c.properties->id) ids.insert(c.properties->id->uuidString());
    }
    std::set<std::string> shared;
    for (const auto& id : ids)
        if (ids.count(id) > 1) shared.insert(id);
    return shared;
}

trovalinth::GameSound sound(const std::string& file, const std::string& type) {
    trovalinth::GameSound s;
    s.id = platform::UUID();
    s.type = type;
    s.filename = file;
    s.fileExtension = "wav";
    return s;
}

// A level of every kind of record: ground (its middle section hidden), two obstacles (one with
// collision masks, a rotation, entries for two devices and values far from the usual), a character, a
// coin, a checkpoint, a shield and an artifact, and every level-wide record. `variant` makes the
// second file's levels differ from the first's.
Level fullLevel(int variant) {
    using namespace trovalinth;
    Level level;
    level.settings.size = "{1334,750}";
    level.settings.anchorPoint = "{0,0}";
    level.background.emplace();
    level.background->soundEffects = std::vector{sound("wind", "background")};
    level.ground.emplace();
    for (const bool visible : {true, false, true}) {
        GroundSection section;
        section.image = "dirt";
        section.zPosition = 50;
        section.groundType = "Ground";
        section.repeatCount = variant + 1;
        if (!visible) section.isVisible = false;
        level.ground->push_back(section);
    }
    ObstacleLevelItem crate;
    crate.elementName = "crate";
    crate.name = "crate";
    crate.zPosition = 10;
    crate.properties = Obstacle();
    crate.properties->elementName = "crate";
    crate.properties->devices = std::vector{device("defaultDevice", "{40,0}", "{20,20}", "{0,0}")};
    ObstacleLevelItem far = crate;
    far.name = "far crate";
    far.zPosition = -500;
    far.properties->id = UUID();
    far.properties->alpha = 0.5;
    far.properties->allowedTimesToHit = 1000;
    far.properties->usePhysics = true;
    far.properties->darken = false;
    far.properties->collisionMasks = CollisionDetection();
    far.properties->collisionMasks->category = "floor";
    far.properties->collisionMasks->contact = "humanPlayer,floor";
    far.properties->collisionMasks->collision = "";
    far.properties->rotationProperties = RotationProperties();
    far.properties->rotationProperties->rotateType = "pendulum";
    far.properties->devices = std::vector{device("defaultDevice", "{-1000.5,100000}", "{100000,1}", "{0,0}"),
                                          device("iPhone15", std::nullopt, "{3.5,64}")};
    far.properties->devices->back().randomPositionRange = "{<-10...10>,<0...5>}";
    far.properties->devices->back().fontSize = 12;
    level.obstacles = std::vector{crate, far};
    CharacterLevelItem slime;
    slime.elementName = "slime";
    slime.name = variant ? "other slime" : "slime";
    slime.zPosition = 20;
    slime.charClassType = "enemy";
    slime.properties = Character();
    slime.properties->elementName = "slime";
    slime.properties->allowedTimesToHit = 3;
    slime.properties->devices = std::vector{device("defaultDevice", "{80,0}", "{20,20}", "{0,0}")};
    level.characters = std::vector{slime};
    level.coins.emplace();
    Coin coin;
    coin.elementName = "coin";
    coin.zPosition = 30;
    coin.repeatCount = 2;
    coin.devices = std::vector{device("defaultDevice", "{120,0}", "{10,10}", "{0,0}")};
    level.coins->coins = std::vector{coin};
    level.coins->startCoinNumber = 9007199254740993;
    level.coins->repeatDistance = "{10,10}";
    level.coins->image = "coin";
    level.coins->soundEffects = std::vector{sound("ding", "touch")};
    level.checkpoints.emplace();
    CheckPointLocation flag;
    flag.elementName = "flag";
    flag.zPosition = 5;
    flag.devices = std::vector{device("defaultDevice", "{200,0}", "{10,30}", "{0,0}")};
    level.checkpoints->locations = std::vector{flag};
    level.checkpoints->image = "flag";
    level.checkpoints->animateFromImage = -1;
    level.shields.emplace();
    Shield shield;
    shield.elementName = "shield";
    shield.timed = 12.5;
    shield.zPosition = 1;
    shield.devices = std::vector{device("defaultDevice", "{240,0}", "{10,10}", "{0,0}")};
    level.shields->shields = std::vector{shield};
    level.artifacts.emplace();
    Artifact gem;
    gem.elementName = "gem";
    gem.alpha = 1;
    gem.zPosition = 2;
    gem.objectClassType = "";
    gem.devices = std::vector{device("defaultDevice", "{280,0}", "{10,10}", "{0,0}")};
    level.artifacts->artifacts = std::vector{gem};
    level.artifacts->startArtifactNumber = 0;
    level.levelEnd.emplace();
    level.levelEnd->soundEffects = std::vector<GameSound>{};
    level.phaseEnd.emplace();
    level.phaseEnd->soundEffects = std::vector{sound("end", "other")};
    return level;
}

// A level without elements, as the editor writes one.
Level emptyLevel() {
    Level level;
    level.settings.size = "{1334,750}";
    level.settings.anchorPoint = "{0,0}";
    level.background.emplace();
    level.checkpoints.emplace();
    level.coins.emplace();
    level.shields.emplace();
    level.artifacts.emplace();
    return level;
}

// The level a new scene adds, as the model knows it: a new id, the workspace's scene settings, empty
// lists of backgrounds, sounds, obstacles, checkpoints, characters and coins, coins starting at 0 ten
// points apart, and records for shields and artifacts.
ModelLevel newModelLevel() {
    const auto& base = stagewright::currentAppConfig.base;
    Level level;
    level.id = kAnyId;
    level.settings.id = kAnyId;
    level.settings.scrollOrientation = "horizontal";
    level.settings.sceneOrientation = std::string(trovalinth::toString(base.defaultSceneOrientation));
    level.settings.scaleMode = base.defaultScaleMode;
    level.settings.size = pointText(base.defaultSceneSize.width, base.defaultSceneSize.height);
    level.settings.anchorPoint = pointText(base.defaultAnchorPoint.x, base.defaultAnchorPoint.y);
    level.background.emplace();
    level.checkpoints.emplace();
    level.checkpoints->locations = std::vector<trovalinth::CheckPointLocation>{};
    level.coins.emplace();
    level.coins->startCoinNumber = 0;
    level.coins->repeatDistance = "{10,10}";
    level.coins->soundEffects = std::vector<trovalinth::GameSound>{};
    level.shields.emplace();
    level.artifacts.emplace();
    return split(level);
}

// The level-wide fields the level properties panel edits.
struct LevelEdit {
    sceneObjectType type;
    levelPropertyField field;
};
constexpr LevelEdit kLevelEdits[] = {
    {sceneObjectType::background, levelPropertyField::soundEffects},
    {sceneObjectType::checkpoint, levelPropertyField::soundEffects},
    {sceneObjectType::checkpoint, levelPropertyField::image},
    {sceneObjectType::checkpoint, levelPropertyField::animateFromImage},
    {sceneObjectType::coin, levelPropertyField::startCoinNumber},
    {sceneObjectType::coin, levelPropertyField::soundEffects},
    {sceneObjectType::coin, levelPropertyField::image},
    {sceneObjectType::coin, levelPropertyField::repeatDistance},
    {sceneObjectType::shield, levelPropertyField::soundEffects},
    {sceneObjectType::shield, levelPropertyField::image},
    {sceneObjectType::artifact, levelPropertyField::startArtifactNumber},
    {sceneObjectType::artifact, levelPropertyField::soundEffects},
    {sceneObjectType::artifact, levelPropertyField::image},
    {sceneObjectType::levelEnd, levelPropertyField::soundEffects},
    {sceneObjectType::phaseEnd, levelPropertyField::soundEffects},
};
constexpr int kLevelEditCount = sizeof(kLevelEdits) / sizeof(kLevelEdits[0]);

// The sound lists a level property edit sets (the same records, ids too, each time).
std::vector<trovalinth::GameSound> soundsFor(int choice) {
    static const std::vector<trovalinth::GameSound> lists[] = {
        {}, {sound("step", "touch")}, {sound("a", "constant"), sound("b \xc3\xa9", "die")}};
    return lists[choice % 3];
}

// Sets the field the edit names in the model's level; true when the level changed (a record the level
// lacks is not made).
bool applyLevelEdit(Level& level, const LevelEdit& edit, int choice) {
    using F = levelPropertyField;
    auto set = [](auto& record, auto member, auto value) {
        if (!record) return false;
        auto& slot = (*record).*member;
        if (slot && *slot == value) return false;
        slot = value;
        return true;
    };
    auto setSounds = [](auto& record, std::vector<trovalinth::GameSound> sounds) {
        if (!record || record->soundEffects == sounds) return false;
        record->soundEffects = std::move(sounds);
        return true;
    };
    const std::string image = kNames[static_cast<size_t>(choice)];
    const int64_t number = kIntegers[choice];
    switch (edit.type) {
    case sceneObjectType::background:
        return setSounds(level.background, soundsFor(choice));
    case sceneObjectType::checkpoint:
        if (edit.field == F::soundEffects) return setSounds(level.checkpoints, soundsFor(choice));
        if (edit.field == F::image) return set(level.checkpoints, &trovalinth::CheckPointData::image, image);
        return set(level.checkpoints, &trovalinth::CheckPointData::animateFromImage, number);
    case sceneObjectType::coin:
        if (edit.field == F::soundEffects) return setSounds(level.coins, soundsFor(choice));
        if (edit.field == F::image) return set(level.coins, &trovalinth::Coins::image, image);
        if (edit.field == F::startCoinNumber)
            return set(level.coins, &trovalinth::Coins::startCoinNumber, number);
        if (level.coins && level.coins->repeatDistance &&
            pointOf(*level.coins->repeatDistance) == std::pair{kXs[choice], kYs[choice]})
            return false;
        return set(level.coins, &trovalinth::Coins::repeatDistance, pointText(kXs[choice], kYs[choice]));
    case sceneObjectType::shield:
        if (edit.field == F::soundEffects) return setSounds(level.shields, soundsFor(choice));
        return set(level.shields, &trovalinth::Shields::image, image);
    case sceneObjectType::artifact:
        if (edit.field == F::soundEffects) return setSounds(level.artifacts, soundsFor(choice));
        if (edit.field == F::image) return set(level.artifacts, &trovalinth::Artifacts::image, image);
        return set(level.artifacts, &trovalinth::Artifacts::startArtifactNumber, number);
    case sceneObjectType::levelEnd:
        return setSounds(level.levelEnd, soundsFor(choice));
    case sceneObjectType::phaseEnd:
        return setSounds(level.phaseEnd, soundsFor(choice));
    default:
        return false;
    }
}

LevelPropertyValue levelEditValue(const LevelEdit& edit, int choice) {
    using F = levelPropertyField;
    switch (edit.field) {
    case F::soundEffects:
        return soundsFor(choice);
    case F::image:
        return kNames[static_cast<size_t>(choice)];
    case F::repeatDistance:
        return platform::CGPoint{kXs[choice], kYs[choice]};
    default:
        return kIntegers[choice];
    }
}

// The collision categories a multi-select row sends.
std::vector<collisionTypes> categoriesFor(int choice) {
    switch (choice % 4) {
    case 0:
        return {};
    case 1:
        return {collisionTypes::floor};
    case 2:
        return {collisionTypes::humanPlayer, collisionTypes::floor, collisionTypes::none};
    default: {
        const auto all = trovalinth::allCases<collisionTypes>();
        return std::vector<collisionTypes>(all.begin(), all.end());
    }
    }
}

std::string namesOf(const std::vector<collisionTypes>& list) {
    std::string out;
    for (const collisionTypes item : list)
        out += (out.empty() ? "" : ",") + std::string(trovalinth::toString(item));
    return out;
}

// --- one run -----------------------------------------------------------------------------------------

// Another process writes the file: a copy of `from` put in its place by `cp`.
bool copyByAnotherProcess(const std::string& from, const std::string& to) {
    return QProcess::execute(QStringLiteral("cp"),
                             {QString::fromStdString(from), QString::fromStdString(to)}) == 0;
}

// What the model knows of one open tab.
struct TabModel {
    platform::UUID id;
    std::string path;
    Levels levels;   // the tab's levels as they are now
    Levels baseline; // what the tab last read or wrote
    size_t shown = 0;
    std::vector<bool> groundNodes; // per ground item of the shown level: whether it has a node
    std::optional<std::pair<int, size_t>> selected;
    trovalinth::deviceName device = trovalinth::deviceName::defaultDevice;
    double scroll = 0;
    bool touched = false;       // an edit since the last save or open
    bool changedOnDisk = false; // another process wrote the file since the tab read or wrote it
};

class Sequence {
public:
    Sequence(const std::string& folder, const std::vector<Step>& steps) : folder_(folder), steps_(steps) {}

    // The first failure, or none.
    std::optional<std::string> operator()() {
        sceneSettings().setObjectToCopy(nullptr);
        const std::string first = folder_ + "Level.plist", second = folder_ + "Other.plist";
        if (auto failure = writeFile(first, {fullLevel(0), emptyLevel()})) return failure;
        if (auto failure = writeFile(second, {fullLevel(1)})) return failure;
        settings_ = std::make_unique<SceneSettings>();
        if (auto failure = open(first)) return failure;
        for (size_t i = 0; i < steps_.size(); ++i) {
            edited_ = false;
            const Step& step = steps_[i];
            std::optional<std::string> failure = apply(step);
            if (!failure) failure = checkMark();
            if (trace_) std::cerr << describe(step) << (edited_ ? " edit" : "") << "\n";
            if (failure) return "step " + std::to_string(i) + " " + describe(step) + ": " + *failure;
        }
        // Every sequence ends with each tab saved (over a file changed on disk) and opened again.
        for (size_t t = 0; t < tabs_.size(); ++t) {
            selectTab(t);
            if (auto failure = save(std::nullopt, true)) return "the final save: " + *failure;
        }
        for (size_t t = tabs_.size(); t-- > 0;) {
            selectTab(t);
            if (auto failure = reopen()) return "the final reopen: " + *failure;
        }
        return std::nullopt;
    }

private:
    // --- the editor's side
    TabModel& T() { return tabs_[current_]; }
    projectTab& tab() const { return *settings_->selectedProjectTab(); }
    sceneEditor& scene() const { return *tab().currentScene(); }
    size_t shownIndex() const {
        const auto& levels = tab().levelConfig();
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].id == tab().levelSelected()) return i;
        return 0;
    }
    std::vector<std::shared_ptr<elementNode>> nodes(int kind) const {
        std::vector<std::shared_ptr<elementNode>> out;
        if (const auto layer = scene().elementLayer(kKinds[kind]))
            for (const auto& child : layer->children())
                if (auto node = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(node);
        return out;
    }
    // The model's item of each node of a kind, in layer order: every item, except that a ground
    // section has a node only when it was shown at the last build of the ground (or made since).
    std::vector<Item*> itemsWithNodes(int kind) {
        std::vector<Item*> out;
        auto& items = T().levels[T().shown].items[kind];
        for (size_t i = 0; i < items.size(); ++i)
            if (kind != 0 || T().groundNodes[i]) out.push_back(&items[i]);
        return out;
    }
    // The ground's nodes built again, from the sections as the tab holds them.
    void groundBuilt() {
        T().groundNodes.clear();
        for (Item& item : T().levels[T().shown].items[0]) {
            T().groundNodes.push_back(visibleOf(item.record));
            item.listMade = false;
        }
    }
    // The level shown in a new scene, which stands unscrolled: every node is built from the records as
    // the tab holds them.
    void levelShown(size_t index) {
        T().shown = index;
        T().selected.reset();
        T().scroll = 0;
        for (ModelLevel& level : T().levels)
            for (auto& items : level.items)
                for (Item& item : items)
                    item.listMade = false;
        groundBuilt();
    }
    void selectTab(size_t index) {
        current_ = index;
        for (const auto& tab : settings_->projectTabs())
            if (tab->id() == tabs_[index].id) settings_->selectTab(tab);
    }

    std::optional<std::string> writeFile(const std::string& path, const std::vector<Level>& levels) {
        if (!writeLevelFile(levels, path).saved) return "the file " + path + " was not written";
        Levels model = split(levels);
        disk_[path] = model;
        return std::nullopt;
    }

    // The file's levels as the test reads them.
    std::optional<Levels> readFile(const std::string& path, std::string& failure) {
        const trovalinth::Configuration read =
            trovalinth::loadConfiguration(path, trovalinth::configType::level);
        const auto* config = std::get_if<trovalinth::SceneConfig>(&read);
        if (!config || !config->levels) {
            failure = "the file " + path + " does not read as a level file";
            return std::nullopt;
        }
        if (const auto shared = sharedIds(*config->levels); !shared.empty()) {
            failure = "elements of the file share the id " + *shared.begin();
            return std::nullopt;
        }
        return split(*config->levels);
    }

    // Opens the file in a new tab (it is open in none) and checks what the tab holds.
    std::optional<std::string> open(const std::string& path) {
        const OpenLevelResult opened = settings_->openLevel(path);
        if (!opened.opened) return "the file did not open: " + opened.message;
        TabModel model;
        model.id = tab().id();
        model.path = path;
        model.levels = disk_[path];
        forgetOpenIds(model.levels);
        tabs_.push_back(std::move(model));
        current_ = tabs_.size() - 1;
        levelShown(0);
        if (tab().isProjectDirty()) return std::string("an opened file is marked changed");
        if (auto failure = compare(T().levels, split(tab().levelConfig())))
            return "the opened tab " + *failure;
        T().baseline = T().levels;
        return std::nullopt;
    }

    std::optional<std::string> reopen() {
        const std::string path = T().path;
        settings_->closeProjectTab(tab().id());
        tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(current_));
        current_ = 0;
        // The editor shows its first tab (which may be one the model does not hold).
        if (!settings_->selectedProjectTab() ||
            settings_->selectedProjectTab() != settings_->projectTabs().front())
            return std::string("closing a tab did not show the first one");
        return open(path);
    }

    // Saves the shown tab (to `to` when given); a question about a file changed on disk is answered
    // with `overwrite`.
    std::optional<std::string> save(const std::optional<std::string>& to, bool overwrite) {
        SaveResult result = settings_->saveLevel(to);
        const bool asked = !to && T().changedOnDisk;
        if (result.changedOnDisk != asked)
            return asked ? std::string("a save overwrote a file changed on disk without asking")
                         : std::string("a save asked about a file that did not change on disk");
        if (asked && !overwrite) {
            // Keep Unsaved: the file stays as the other process wrote it, the tab keeps its changes and
            // its mark as it was (the editor's, read here; the application's question then marks the tab
            // changed, which the command bar's tests check).
            if (tab().isProjectDirty() != T().touched)
                return std::string("a save refused over a file changed on disk ") +
                       (T().touched ? "cleared the changed mark" : "marked the tab changed");
            std::string failure;
            const auto written = readFile(T().path, failure);
            if (!written) return failure;
            if (auto differs = compare(disk_[T().path], *written))
                return "the file changed on disk was overwritten: it " + *differs;
            return std::nullopt;
        }
        if (asked) result = settings_->saveLevel(to, true);
        if (!result.saved) return "the save failed: " + description(result);
        const std::string path = to.value_or(T().path);
        std::string failure;
        const auto written = readFile(path, failure);
        if (!written) return failure;
        Levels expected = asWritten(T().levels);
        if (auto differs = compare(expected, *written)) return "the saved file " + *differs;
        if (tab().isProjectDirty()) return std::string("a saved tab is still marked changed");
        if (tab().filePath() != path) return "the tab's file is not " + path;
        disk_[path] = expected;
        keepGroundPositions(expected, T().levels);
        keepMadeLists(expected, T().levels);
        T().levels = std::move(expected);
        T().path = path;
        T().baseline = T().levels;
        T().touched = false;
        T().changedOnDisk = false;
        return std::nullopt;
    }

    // The changed mark of every open tab is the model's: set exactly when an edit was made in the tab
    // since it last read or wrote its file. (Where the levels differ from what the tab last read or
    // wrote, that is so by the model's edits too; it is said first, as the plainer failure.)
    std::optional<std::string> checkMark() {
        T().touched = T().touched || edited_;
        for (size_t t = 0; t < tabs_.size(); ++t) {
            const TabModel& model = tabs_[t];
            const auto found = std::find_if(settings_->projectTabs().begin(), settings_->projectTabs().end(),
                                            [&](const projectTabPtr& p) { return p->id() == model.id; });
            if (found == settings_->projectTabs().end())
                return "the tab of " + model.path + " is no longer open";
            const bool dirty = (*found)->isProjectDirty();
            const std::string which = t == current_ ? "the tab" : "the tab of " + model.path + " (not shown)";
            if (t == current_ && !dirty && !same(model.levels, model.baseline))
                return which + "'s level differs from the file last read or written but it is not marked "
                               "changed";
            if (dirty && !model.touched) return which + " is marked changed though nothing was edited";
            if (!dirty && model.touched) return which + " is not marked changed after an edit";
        }
        return std::nullopt;
    }

    // Selects the node of that kind at that place among its kind's nodes (none when there is none).
    Item* select(int kind, int at) {
        auto shown = nodes(kind);
        auto items = itemsWithNodes(kind);
        if (shown.size() != items.size()) {
            mismatch_ = "kind " + std::string(kDefinitions[kind]) + ": " + std::to_string(shown.size()) +
                        " nodes for " + std::to_string(items.size()) + " elements";
            return nullptr;
        }
        if (shown.empty()) return nullptr;
        const size_t index = static_cast<size_t>(at) % shown.size();
        shown[index]->selectElement();
        T().selected = {kind, index};
        // The device the panel shows (a new selection shows the default device's values, selecting the
        // selected element again keeps the device chosen).
        T().device = tab().selectedDeviceObject().nameSelected;
        return items[index];
    }
    // The model's item of the selection, when the selection is still the tab's.
    Item* selectedItem() {
        if (!T().selected || tab().elementPhase() != selectionPhase::Selected) return nullptr;
        auto items = itemsWithNodes(T().selected->first);
        return T().selected->second < items.size() ? items[T().selected->second] : nullptr;
    }
    // The selected item when it is of one of the kinds (by index), known to the model.
    Item* selectedOf(std::initializer_list<int> kinds) {
        Item* item = selectedItem();
        if (!item || std::find(kinds.begin(), kinds.end(), T().selected->first) == kinds.end())
            return nullptr;
        return item;
    }
    void forgetSelection() { T().selected.reset(); }
    int selectedKind() const { return tabs_[current_].selected->first; }

    // The x at which the source of a paste stands: its default device's position, where the model
    // knows it.
    std::optional<double> standingX(int kind, Item& item) {
        if (!item.known || kind == 0 || kind == 3) return std::nullopt;
        const DeviceProperties* entry =
            entryOf(devicesOf(item.record), trovalinth::deviceName::defaultDevice);
        if (!entry || !entry->position) return std::nullopt;
        const auto point = pointOf(*entry->position);
        return point ? std::optional(point->first) : std::nullopt;
    }

    std::optional<std::string> apply(const Step& step) {
        mismatch_.clear();
        const int kind = step.kind;
        ModelLevel& level = T().levels[T().shown];
        switch (step.op) {
        case Op::Add: {
            scene().addElement(kDefinitions[kind], kKinds[kind]);
            edited_ = true;
            Item item{Record(std::in_place_index<0>), false};
            switch (kind) {
            case 0:
                item.record.emplace<0>().zPosition = 50;
                break;
            case 1:
                item.record.emplace<1>().name = kDefinitions[kind];
                std::get<1>(item.record).zPosition = 100;
                break;
            case 2:
                item.record.emplace<2>().name = kDefinitions[kind];
                std::get<2>(item.record).zPosition = 100;
                break;
            case 3:
                item.record.emplace<3>().zPosition = 50;
                break;
            case 4:
                item.record.emplace<4>().zPosition = 100;
                break;
            case 5:
                item.record.emplace<5>().zPosition = 100;
                break;
            default:
                item.record.emplace<6>().zPosition = 100;
                break;
            }
            level.items[kind].push_back(item);
            if (kind == 0) {
                groundBuilt(); // the ground is built again
                forgetSelection();
            }
            break;
        }
        case Op::Select:
            select(kind, step.a);
            break;
        case Op::Copy:
            scene().copySelectedElement();
            clipboard_.reset();
            if (Item* item = selectedItem())
                clipboard_ = Clip{selectedKind(), *item, standingX(selectedKind(), *item)};
            break;
        case Op::Cut:
        case Op::Delete: {
            Item* item = selectedItem();
            scene().deleteSelectedElement(step.op == Op::Cut);
            if (step.op == Op::Cut) clipboard_.reset();
            if (!item) break;
            edited_ = true;
            const int from = selectedKind();
            if (step.op == Op::Cut) clipboard_ = Clip{from, *item, standingX(from, *item)};
            auto& items = level.items[from];
            const auto at = item - items.data();
            if (from == 0) T().groundNodes.erase(T().groundNodes.begin() + at);
            items.erase(items.begin() + at);
            forgetSelection();
            break;
        }
        case Op::Paste: {
            scene().pasteElement();
            if (!clipboard_) break;
            edited_ = true;
            Item item = clipboard_->item;
            // The copy lands at the scroll offset, 100 points further right where that is where its
            // source stood; every device entry places it there.
            double x = T().scroll;
            const bool knownX = clipboard_->x.has_value();
            if (knownX && std::round(*clipboard_->x * 10) == std::round(x * 10)) x += 100;
            if (item.known) {
                std::visit([](auto& r) { forgetIds(r); }, item.record);
                // (A ground section's position stays the tab's: the sections before it give its place.)
                if (auto* devices = devicesOf(item.record); devices && *devices)
                    for (auto& entry : **devices)
                        entry.position = clipboard_->kind == 0 || !knownX ? std::optional(kAnyText)
                                                                          : std::optional(pointText(x, 0));
                // A character made in the scene writes its texts and lists, empty where it has none
                // (an emptied device list too).
                if (auto* c = std::get_if<trovalinth::CharacterLevelItem>(&item.record)) {
                    item.listMade = false;
                    c->hidesBehindObject = c->hidesBehindObject.value_or("");
                    if (c->properties) {
                        c->properties->soundEffects =
                            c->properties->soundEffects.value_or(std::vector<trovalinth::GameSound>{});
                        c->properties->devices =
                            c->properties->devices.value_or(std::vector<DeviceProperties>{});
                    }
                }
            }
            level.items[clipboard_->kind].push_back(item);
            if (clipboard_->kind == 0) T().groundNodes.push_back(true);
            break;
        }
        case Op::Hide:
        case Op::Show: {
            Item* item = selectedItem();
            if (!item) break;
            const bool visible = step.op == Op::Show;
            scene().updateSelectedElement(Pub::isVisible, visible, !visibleOf(item->record));
            edited_ = true;
            std::visit(
                [&](auto& r) {
                    using R = std::remove_cvref_t<decltype(r)>;
                    if constexpr (std::is_same_v<R, trovalinth::ObstacleLevelItem>) {
                        if (!r.properties) r.properties.emplace().id = kAnyId;
                        r.properties->isVisible = visible;
                    } else if constexpr (std::is_same_v<R, trovalinth::CharacterLevelItem>) {
                        if (!r.properties) r.properties.emplace().id = kAnyId;
                        r.properties->isVisible = visible;
                    } else {
                        r.isVisible = visible;
                    }
                },
                item->record);
            break;
        }
        case Op::Move:
        case Op::EditSize:
        case Op::EditRange: {
            Item* item = selectedItem();
            if (!item) break;
            const int selected = selectedKind();
            const Pub property = step.op == Op::Move       ? Pub::position
                                 : step.op == Op::EditSize ? Pub::size
                                                           : Pub::randomPositionRange;
            if (property == Pub::size && selected == 0) break; // a section's size follows its picture
            // Whether a coin rests on the ground was settled when its node was made, which the model
            // does not follow: coins are not moved.
            if (property == Pub::position && selected == 3) break;
            EditValue value;
            std::string text;
            if (property == Pub::position) {
                value = platform::CGPoint{kXs[step.b], kYs[step.a]};
                text = pointText(kXs[step.b], kYs[step.a]);
                // A coin that rests on the ground (its own flag, else its position's y being 0) is
                // written at y 0, its x to one decimal.
                if (auto* coin = std::get_if<trovalinth::Coin>(&item->record)) {
                    const DeviceProperties* entry = entryOf(devicesOf(item->record), T().device);
                    const auto at = entry && entry->position ? pointOf(*entry->position) : std::nullopt;
                    if (coin->useGravity.value_or(at && at->second == 0))
                        text = pointText(std::round(kXs[step.b] * 10) / 10, 0);
                }
            } else if (property == Pub::size) {
                value = platform::CGSize{kSides[step.b], kSides[step.a]};
                text = pointText(kSides[step.b], kSides[step.a]);
            } else {
                value = kRanges[step.b];
                text = kRanges[step.b];
            }
            scene().updateDeviceProperty(property, value);
            edited_ = true;
            // A ground section takes its place from the sections before it.
            if (property == Pub::position && selected == 0) break;
            if (DeviceProperties* entry = entryOf(devicesOf(item->record), T().device)) {
                if (property == Pub::position) entry->position = text;
                if (property == Pub::size) entry->size = text;
                if (property == Pub::randomPositionRange) entry->randomPositionRange = text;
            }
            break;
        }
        case Op::Scroll:
            scene().setScenePosition(Pub::scenePosition, platform::CGPoint{50.0 * step.a, 0});
            T().scroll = 50.0 * step.a;
            break;
        case Op::Rename: {
            Item* item = selectedItem();
            if (!item) break;
            const std::string& name = kNames[step.b];
            scene().updateSelectedElement(Pub::observedname, name, nameOf(item->record));
            edited_ = true;
            if (auto* o = std::get_if<trovalinth::ObstacleLevelItem>(&item->record)) o->name = name;
            if (auto* c = std::get_if<trovalinth::CharacterLevelItem>(&item->record)) c->name = name;
            break;
        }
        case Op::Depth: {
            Item* item = selectedItem();
            if (!item) break;
            const double depth = kDepths[step.b];
            scene().updateSelectedElement(Pub::zPosition, depth, depthOf(item->record));
            edited_ = true;
            std::visit(
                [&](auto& r) {
                    using R = std::remove_cvref_t<decltype(r)>;
                    r.zPosition = depth;
                    if constexpr (std::is_same_v<R, trovalinth::ObstacleLevelItem>)
                        if (r.properties) r.properties->zPosition = depth;
                },
                item->record);
            break;
        }
        case Op::ReorderGround: {
            std::vector<groundOrderItem> rows = scenelink::groundRows(scene());
            if (rows.size() < 2) break;
            std::rotate(rows.begin(), rows.begin() + (step.a % static_cast<int>(rows.size())), rows.end());
            if (step.b % 2) std::reverse(rows.begin(), rows.end());
            // The model: the sections with nodes in the rows' order, the others at their places.
            auto& items = level.items[0];
            std::vector<size_t> without, with; // indices into items
            for (size_t i = 0; i < items.size(); ++i)
                (T().groundNodes[i] ? with : without).push_back(i);
            const auto before = scenelink::groundRows(scene());
            std::vector<size_t> order;
            for (const auto& row : rows) {
                const auto found = std::find_if(before.begin(), before.end(),
                                                [&](const groundOrderItem& r) { return r.name == row.name; });
                order.push_back(with[static_cast<size_t>(found - before.begin())]);
            }
            for (const size_t index : without)
                order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())),
                             index);
            // An order that writes the same ground (the same order, or equal sections swapped) is no
            // edit.
            std::vector<Item> ordered;
            for (size_t i = 0; i < order.size(); ++i) {
                edited_ = edited_ || !sameItem(items[i], items[order[i]]);
                ordered.push_back(items[order[i]]);
            }
            items = ordered;
            tab().applyGroundOrder(rows);
            levelShown(T().shown);
            break;
        }
        case Op::AddScene:
            settings_->addNewLevel();
            edited_ = true;
            T().levels.push_back(newModelLevel());
            break;
        case Op::MoveSceneUp:
        case Op::MoveSceneDown: {
            auto& levels = T().levels;
            const size_t at = static_cast<size_t>(step.a) % levels.size();
            const bool up = step.op == Op::MoveSceneUp;
            const auto id = *tab().levelConfig()[at].id;
            const size_t shownBefore = shownIndex();
            up ? settings_->moveLevelUp(id) : settings_->moveLevelDown(id);
            // The first level moved up or the last one down stays where it is: no edit.
            if ((up && at == 0) || (!up && at + 1 == levels.size())) break;
            edited_ = true;
            const size_t other = up ? at - 1 : at + 1;
            std::swap(levels[at], levels[other]);
            // The shown level keeps being shown, wherever it went.
            T().shown = shownBefore == at ? other : shownBefore == other ? at : shownBefore;
            break;
        }
        case Op::DeleteScene: {
            auto& levels = T().levels;
            const size_t at = static_cast<size_t>(step.a) % levels.size();
            tab().deleteLevel(*tab().levelConfig()[at].id);
            edited_ = true;
            levels.erase(levels.begin() + static_cast<std::ptrdiff_t>(at));
            if (levels.empty()) levels.push_back(newModelLevel());
            levelShown(0);
            break;
        }
        case Op::ShowScene: {
            const size_t at = static_cast<size_t>(step.a) % T().levels.size();
            tab().reloadScene(*tab().levelConfig()[at].id);
            levelShown(at);
            break;
        }
        case Op::LevelProperty: {
            const LevelEdit& edit = kLevelEdits[(step.kind * kChoices + step.a) % kLevelEditCount];
            const bool changed =
                updateLevelProperty(tab(), edit.type, edit.field, levelEditValue(edit, step.b));
            edited_ = applyLevelEdit(level.rest, edit, step.b);
            if (changed != edited_)
                return std::string(changed ? "a level property edit changed nothing the model holds"
                                           : "a level property edit was not stored");
            break;
        }
        case Op::Reload:
            tab().reloadScene(tab().levelSelected());
            levelShown(T().shown);
            break;
        case Op::Save:
            if (auto failure = save(std::nullopt, step.b % 2 == 0)) return failure;
            break;
        case Op::SaveAs:
        case Op::Duplicate: {
            // A new file: "Saved <n>.plist", or the duplicate's "<name>_copy.plist".
            std::string to;
            if (step.op == Op::SaveAs) {
                to = folder_ + "Saved " + std::to_string(++saves_) + ".plist";
            } else {
                const std::string name = T().path.substr(T().path.rfind('/') + 1);
                to = folder_ + name.substr(0, name.rfind('.')) + "_copy.plist";
            }
            if (disk_.count(to)) break; // an existing file is another step's
            if (auto failure = save(to, true)) return failure;
            break;
        }
        case Op::Reopen:
            if (auto failure = reopen()) return failure;
            break;
        case Op::OpenOther: {
            const std::string other = folder_ + (step.a % 2 ? "Level.plist" : "Other.plist");
            const auto open =
                std::find_if(tabs_.begin(), tabs_.end(), [&](const TabModel& t) { return t.path == other; });
            if (open != tabs_.end()) {
                // Opening a file that is open shows its tab.
                settings_->openLevel(other);
                current_ = static_cast<size_t>(open - tabs_.begin());
                if (tab().id() != T().id) return std::string("opening an open file did not show its tab");
                break;
            }
            if (auto failure = this->open(other)) return failure;
            break;
        }
        case Op::SwitchTab:
            selectTab(static_cast<size_t>(step.a) % tabs_.size());
            break;
        case Op::ChangeOnDisk: {
            // Another process writes the shown tab's file: its levels as last written, with the first
            // level's font colour and, by the step, a level property and an element's name changed.
            std::vector<Level> levels = join(disk_[T().path]);
            ++diskWrites_;
            levels.front().settings.fontColor = "#" + std::to_string(diskWrites_);
            if (step.b % 2) applyLevelEdit(levels.front(), kLevelEdits[step.a % kLevelEditCount], step.b);
            if (levels.front().obstacles && !levels.front().obstacles->empty())
                levels.front().obstacles->front().name = "renamed on disk " + std::to_string(diskWrites_);
            const std::string written = folder_ + "written elsewhere.plist";
            if (!writeLevelFile(levels, written).saved) return std::string("the other file was not written");
            if (!copyByAnotherProcess(written, T().path)) return std::string("the other process failed");
            QFile::remove(QString::fromStdString(written));
            std::string failure;
            auto read = readFile(T().path, failure);
            if (!read) return failure;
            disk_[T().path] = split(levels);
            if (auto differs = compare(disk_[T().path], *read)) return "the other process's file " + *differs;
            T().changedOnDisk = true;
            break;
        }
        case Op::EditInteger: {
            Item* item = selectedOf({1, 2, 3});
            if (!item) break;
            const int selected = selectedKind();
            const int64_t value = kHits[step.b];
            scene().updateSelectedElement(selected == 3 ? Pub::repeatCount : Pub::allowedTimesToHit, value,
                                          std::string("none"));
            edited_ = true;
            if (auto* o = std::get_if<trovalinth::ObstacleLevelItem>(&item->record)) {
                if (!o->properties) o->properties.emplace().id = kAnyId;
                o->properties->allowedTimesToHit = value;
            }
            if (auto* c = std::get_if<trovalinth::CharacterLevelItem>(&item->record))
                if (c->properties) c->properties->allowedTimesToHit = value;
            if (auto* c = std::get_if<trovalinth::Coin>(&item->record)) c->repeatCount = value;
            break;
        }
        case Op::EditReal: {
            Item* item = selectedOf({1, 5, 6});
            if (!item) break;
            const int selected = selectedKind();
            if (selected == 5) {
                scene().updateSelectedElement(Pub::timed, kTimes[step.b], std::string("none"));
                std::get<trovalinth::Shield>(item->record).timed = kTimes[step.b];
            } else {
                scene().updateSelectedElement(Pub::alpha, kAlphas[step.b], std::string("none"));
                if (auto* o = std::get_if<trovalinth::ObstacleLevelItem>(&item->record)) {
                    if (!o->properties) o->properties.emplace().id = kAnyId;
                    o->properties->alpha = kAlphas[step.b];
                }
                if (auto* g = std::get_if<trovalinth::Artifact>(&item->record)) g->alpha = kAlphas[step.b];
            }
            edited_ = true;
            break;
        }
        case Op::EditFlag: {
            Item* item = selectedOf({1});
            if (!item) break;
            constexpr Pub flags[] = {Pub::usePhysics, Pub::isDynamic, Pub::darken, Pub::usePrecision};
            const Pub property = flags[step.a % 4];
            const bool on = step.b % 2;
            scene().updateSelectedElement(property, on, std::string("none"));
            edited_ = true;
            auto& o = std::get<trovalinth::ObstacleLevelItem>(item->record);
            if (!o.properties) o.properties.emplace().id = kAnyId;
            (property == Pub::usePhysics  ? o.properties->usePhysics
             : property == Pub::isDynamic ? o.properties->isDynamic
             : property == Pub::darken    ? o.properties->darken
                                          : o.properties->usePrecision) = on;
            break;
        }
        case Op::EditCase: {
            Item* item = selectedOf({1});
            if (!item) break;
            const auto cases = trovalinth::allCases<rotationType>();
            const rotationType chosen = cases[static_cast<size_t>(step.b) % cases.size()];
            scene().updateSelectedElement(Pub::rotateType, chosen, std::string("none"));
            edited_ = true;
            auto& o = std::get<trovalinth::ObstacleLevelItem>(item->record);
            if (!o.properties) o.properties.emplace().id = kAnyId;
            if (!o.properties->rotationProperties) o.properties->rotationProperties.emplace();
            o.properties->rotationProperties->rotateType = std::string(trovalinth::toString(chosen));
            break;
        }
        case Op::EditMultiple: {
            Item* item = selectedOf({1, 2});
            if (!item) break;
            constexpr Pub masks[] = {Pub::category, Pub::contact, Pub::collision};
            const Pub property = masks[step.a % 3];
            const std::vector<collisionTypes> chosen = categoriesFor(step.b);
            scene().updateSelectedElement(property, chosen, std::string("none"));
            edited_ = true;
            auto setMask = [&](auto& properties) {
                if (!properties->collisionMasks) properties->collisionMasks.emplace().id = kAnyId;
                auto& masks = *properties->collisionMasks;
                (property == Pub::category  ? masks.category
                 : property == Pub::contact ? masks.contact
                                            : masks.collision) = namesOf(chosen);
            };
            if (auto* o = std::get_if<trovalinth::ObstacleLevelItem>(&item->record)) {
                if (!o->properties) o->properties.emplace().id = kAnyId;
                setMask(o->properties);
            }
            if (auto* c = std::get_if<trovalinth::CharacterLevelItem>(&item->record))
                if (c->properties) setMask(c->properties);
            break;
        }
        case Op::ChooseDevice: {
            if (!selectedItem()) break;
            const trovalinth::deviceName device = kDevices[step.b];
            selectedDeviceModel model = tab().selectedDeviceObject();
            model.nameSelected = device;
            tab().setSelectedDeviceObject(model);
            scene().updateDeviceProperty(Pub::deviceName, EditValue(device));
            T().device = device;
            break;
        }
        case Op::Override: {
            Item* item = selectedItem();
            if (!item) break;
            const Pub property = kOverridden[step.a];
            const bool on = step.b % 2;
            scene().setDeviceOverride(property, on);
            edited_ = true;
            // The node's list, empty where the record has none, gets the entry of the device.
            auto* devices = devicesOf(item->record);
            if (!devices) break;
            if (!*devices) {
                devices->emplace();
                item->listMade = true;
            }
            DeviceProperties* entry = entryOf(devices, T().device);
            if (!entry) {
                (*devices)->emplace_back().deviceName = std::string(trovalinth::toString(T().device));
                entry = &(*devices)->back();
            }
            const std::optional<std::string> text = !on ? std::nullopt
                                                    : property == Pub::randomPositionRange
                                                        ? std::optional<std::string>("{<0...0>,<0...0>}")
                                                        : std::optional<std::string>("{0,0}");
            switch (property) {
            case Pub::position:
                // A ground section's entry keeps the position in the tab; its file holds the entry
                // without it (see asWritten).
                entry->position = text;
                break;
            case Pub::size:
                entry->size = text;
                break;
            case Pub::randomPositionRange:
                entry->randomPositionRange = text;
                break;
            case Pub::distance:
                entry->distance = text;
                break;
            case Pub::altPosition:
                entry->altPosition = text;
                break;
            default:
                entry->fontSize = on ? std::optional(0.0) : std::nullopt;
                break;
            }
            // Entries left holding nothing go, except the default device's; an empty list is written
            // absent where the record the node was built from had none.
            std::erase_if(**devices, [](const DeviceProperties& d) {
                if (d.deviceName == std::string(trovalinth::toString(trovalinth::deviceName::defaultDevice)))
                    return false;
                DeviceProperties bare;
                bare.deviceName = d.deviceName;
                return d == bare;
            });
            if (item->listMade && (*devices)->empty()) devices->reset();
            break;
        }
        }
        if (!mismatch_.empty()) return mismatch_;
        if (shownIndex() != T().shown)
            return "the tab shows level " + std::to_string(shownIndex()) + ", the model " +
                   std::to_string(T().shown);
        return std::nullopt;
    }

    struct Clip {
        int kind;
        Item item;
        std::optional<double> x; // where its source stood, when the model knows it
    };

    std::string folder_;
    const std::vector<Step>& steps_;
    std::unique_ptr<SceneSettings> settings_;
    std::map<std::string, Levels> disk_; // what each file holds
    std::vector<TabModel> tabs_;         // in the order they were opened
    size_t current_ = 0;
    std::optional<Clip> clipboard_;
    int saves_ = 0, diskWrites_ = 0;
    bool edited_ = false; // the step was an edit
    std::string mismatch_;
    // STAGEWRIGHT_MODEL_TRACE=1 prints every step.
    const bool trace_ = std::getenv("STAGEWRIGHT_MODEL_TRACE") != nullptr;
};

class EditorModel : public stagewright::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        workspace = std::make_unique<TestWorkspace>();
        for (int k = 0; k < kKindCount; ++k)
            workspace->addImage(kKinds[k], kDefinitions[k], 20, 20);
        trovalinth::Obstacle crate;
        crate.elementName = "crate";
        crate.image = "crate";
        crate.sceneObjectType = std::string(trovalinth::typeName(sceneObjectType::obstacles));
        workspaceObstacles = {crate};
        trovalinth::Character slime;
        slime.elementName = "slime";
        slime.image = "slime";
        slime.sceneObjectType = std::string(trovalinth::typeName(sceneObjectType::character));
        workspaceCharacters = {slime};
        workspaceObjects.clear();
        for (int k : {0, 3, 4, 5, 6}) {
            trovalinth::GenericObject object;
            object.elementName = kDefinitions[k];
            object.image = kDefinitions[k];
            object.sceneObjectType = std::string(trovalinth::typeName(kKinds[k]));
            workspaceObjects.push_back(object);
        }
    }
    void TearDown() override {
        sceneSettings().setObjectToCopy(nullptr);
        workspace.reset();
        ModelTest::TearDown();
    }

    // A sequence run in a folder of its own, which it leaves empty.
    std::optional<std::string> run(const std::vector<Step>& steps) {
        const std::string folder = path("run/");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return Sequence(folder, steps)();
    }

    std::vector<Step> shrink(const std::vector<Step>& steps) {
        return shrinkSteps(steps,
                           [this](const std::vector<Step>& shorter) { return run(shorter).has_value(); });
    }

    void check(uint64_t seed, size_t maxLength) {
        const std::vector<Step> steps = generate(seed, maxLength);
        if (!run(steps)) return;
        const std::vector<Step> shrunk = shrink(steps);
        FAIL() << "seed " << seed << " (" << steps.size() << " steps) fails; shrunk to " << shrunk.size()
               << " steps: " << run(shrunk).value_or("(passes after shrinking)")
               << "\nas a case for kFoundCases:\n    " << describe(shrunk) << ",";
    }

    std::unique_ptr<TestWorkspace> workspace;
};

// The longest sequences a run may ask for, ten times the longest the long runs use: a bound that keeps
// a mistyped length from growing the steps without end.
constexpr uint64_t kMaxLength = 10000;

// A whole number the run is given in an environment variable: its value, or why it is not one.
struct Setting {
    uint64_t value = 0;
    std::string error; // empty when the value is good
};

// The variable `name`'s value given as `text` (`fallback` when it is unset, i.e. null), which must be
// written out in full in decimal digits and lie in [least, most].
Setting settingNumber(const char* name, const char* text, uint64_t fallback, uint64_t least, uint64_t most) {
    if (!text) return {fallback, {}};
    const std::string_view digits(text);
    const std::string given = std::string(name) + "=\"" + text + "\" ";
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.size() > 1 && digits[0] == '-' && digits[1] >= '0' && digits[1] <= '9')
        return {0, given + "is negative: a whole number of " + std::to_string(least) + " or more is needed"};
    if (error == std::errc::result_out_of_range) return {0, given + "is larger than " + std::to_string(most)};
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return {0, given + "is not a whole number (decimal digits only)"};
    if (value < least || value > most)
        return {0, given + "is out of range: " + std::to_string(least) + " to " + std::to_string(most)};
    return {value, {}};
}

// The 6 fresh seeds RandomSequences runs without STAGEWRIGHT_MODEL_SEED and STAGEWRIGHT_MODEL_COUNT.
constexpr uint64_t kFreshSeeds = 6;

// What RandomSequences runs: `count` seeds from `first`, in sequences of up to `length` steps; `fresh`
// when the first seed is a fresh one (printed, so that the run can be repeated). Or why the settings do
// not read (`error`, naming the variable and its value): then nothing runs.
struct RunSettings {
    uint64_t first = 0;
    uint64_t count = 0;
    size_t length = 0;
    bool fresh = false;
    std::string error;
};

// The settings from the variables `variable` gives (null for one unset): STAGEWRIGHT_MODEL_SEED the first
// seed (`freshSeed` without it), STAGEWRIGHT_MODEL_COUNT how many (200 from a seed given, kFreshSeeds
// from a fresh one), STAGEWRIGHT_MODEL_LENGTH the steps (1 to kMaxLength; 30 without it). Seeds that
// would run past the largest seed are refused too.
RunSettings runSettings(const std::function<const char*(const char*)>& variable, uint64_t freshSeed) {
    constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
    RunSettings settings;
    const auto number = [&](const char* name, uint64_t fallback, uint64_t least, uint64_t most) {
        Setting setting = settingNumber(name, variable(name), fallback, least, most);
        if (settings.error.empty()) settings.error = std::move(setting.error);
        return setting.value;
    };
    settings.length = number("STAGEWRIGHT_MODEL_LENGTH", 30, 1, kMaxLength);
    settings.fresh = variable("STAGEWRIGHT_MODEL_SEED") == nullptr;
    settings.first = number("STAGEWRIGHT_MODEL_SEED", freshSeed, 0, kLargest);
    settings.count = number("STAGEWRIGHT_MODEL_COUNT", settings.fresh ? kFreshSeeds : 200, 1, kLargest);
    if (settings.error.empty() && settings.count - 1 > kLargest - settings.first)
        settings.error = "STAGEWRIGHT_MODEL_SEED=" + std::to_string(settings.first) +
                         " with STAGEWRIGHT_MODEL_COUNT=" + std::to_string(settings.count) +
                         " runs past the largest seed, " + std::to_string(kLargest);
    return settings;
}

// Sequences that once failed, shrunk: each fault the random runs found stays tested.
const std::vector<std::vector<Step>> kFoundCases = {
    // Showing or deleting a level by an id read from the tab's levels used it after the write-back
    // had replaced them.
    {{Op::ShowScene, 0, 1, 0}},
    {{Op::DeleteScene, 0, 0, 0}},
    // Scene-list edits and a changed ground order were not marked.
    {{Op::AddScene, 0, 0, 0}},
    {{Op::MoveSceneDown, 0, 0, 0}},
    {{Op::ReorderGround, 0, 1, 0}},
    // A pasted section, hidden and shown again, was dropped by the write-back (it shared its id).
    {{Op::Select, 0, 0, 0},
     {Op::Copy, 0, 0, 0},
     {Op::Paste, 0, 0, 0},
     {Op::Select, 0, 2, 0},
     {Op::Hide, 0, 0, 0},
     {Op::Reload, 0, 0, 0},
     {Op::Save, 0, 0, 0}},
    // Deleting a section before a hidden one moved the hidden one behind the next section.
    {{Op::Select, 0, 0, 0}, {Op::Delete, 0, 0, 0}, {Op::Save, 0, 0, 0}},
    // A hidden obstacle without a record of its own (made by an edit) was saved shown.
    {{Op::Add, 1, 0, 0}, {Op::Select, 1, 2, 0}, {Op::Hide, 0, 0, 0}, {Op::Save, 0, 0, 0}},
    // A pasted obstacle lost its rotation, and a pasted character its class.
    {{Op::Select, 1, 1, 0}, {Op::Copy, 0, 0, 0}, {Op::Paste, 0, 0, 0}},
    {{Op::Select, 2, 0, 0}, {Op::Copy, 0, 0, 0}, {Op::Paste, 0, 0, 0}},
    // An obstacle's opacity edit changed only its node, and the save lost it.
    {{Op::Select, 1, 0, 0}, {Op::EditReal, 0, 0, 0}},
    // A position given to the shown device did not move the element, so a copy pasted where it now
    // stands landed on it.
    {{Op::Select, 1, 0, 0}, {Op::Override, 0, 0, 1}, {Op::Copy, 0, 0, 0}, {Op::Paste, 0, 0, 0}},
    // Where the model was wrong (found when the changed mark and the wildcards became exact): moving the
    // last level down, or giving the ground its own order, changes nothing and is no edit; a ground
    // section's position, given to a device of its own, is not written.
    {{Op::MoveSceneDown, 0, 1, 0}},
    {{Op::ReorderGround, 0, 0, 0}},
    {{Op::Select, 0, 0, 0}, {Op::Override, 0, 0, 1}},
    // ... and the entry of a device other than the default, left holding only that position, is
    // written (without it), not dropped.
    {{Op::Select, 0, 0, 0}, {Op::ChooseDevice, 0, 0, 1}, {Op::Override, 0, 0, 1}},
    // Where the model was wrong: a section read without a device list, given a device's position and
    // then not, is written without a list (it kept an empty one), also after a save in between; once
    // the level is shown again (its nodes built from a record with the list), the emptied list is
    // written empty.
    {{Op::Select, 0, 0, 0}, {Op::ChooseDevice, 0, 0, 4}, {Op::Override, 0, 0, 3}, {Op::Override, 0, 0, 4}},
    {{Op::Select, 0, 0, 0},
     {Op::ChooseDevice, 0, 0, 4},
     {Op::Override, 0, 0, 3},
     {Op::Save, 0, 0, 0},
     {Op::Override, 0, 0, 4}},
    {{Op::Select, 0, 0, 0},
     {Op::ChooseDevice, 0, 0, 4},
     {Op::Override, 0, 0, 3},
     {Op::Reload, 0, 0, 0},
     {Op::Select, 0, 0, 0},
     {Op::ChooseDevice, 0, 0, 4},
     {Op::Override, 0, 0, 4}},
};

// The fixed seeds, 1...kFixedSeeds, every run checks (with sequences of up to kFixedLength steps), in
// kFixedParts tests so that the shards of the test run share them; the fresh ones differ from run to
// run. The fixed seeds are many because a fault a sequence meets only by a rare run of steps (a copied
// obstacle pasted and saved beside its source) is met by only a few percent of them.
constexpr uint64_t kFixedSeeds = 200;
constexpr int kFixedParts = 4;
constexpr size_t kFixedLength = 30;
// Fresh seeds that once failed where the fixed ones above passed, run with them (at kFixedLength): a
// ground section's entry for a device of its own holding only its position.
constexpr uint64_t kFoundSeeds[] = {6161000347};

class EditorModelSeeds : public EditorModel, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_F(EditorModel, FoundCases) {
    for (size_t i = 0; i < kFoundCases.size(); ++i) {
        SCOPED_TRACE(describe(kFoundCases[i]));
        const auto failure = run(kFoundCases[i]);
        EXPECT_FALSE(failure) << *failure;
    }
}

// Part n of the fixed seeds: every kFixedParts-th seed from n + 1 on, and every kFixedParts-th of the
// found seeds from the n-th on.
TEST_P(EditorModelSeeds, FixedSeeds) {
    const auto part = static_cast<size_t>(GetParam());
    for (uint64_t seed = part + 1; seed <= kFixedSeeds && !HasFailure(); seed += kFixedParts)
        check(seed, kFixedLength);
    for (size_t i = part; i < std::size(kFoundSeeds) && !HasFailure(); i += kFixedParts)
        check(kFoundSeeds[i], kFixedLength);
}
INSTANTIATE_TEST_SUITE_P(Part, EditorModelSeeds, ::testing::Range(0, kFixedParts));

// 6 fresh seeds from a seed printed (run them again with STAGEWRIGHT_MODEL_SEED=<seed>
// STAGEWRIGHT_MODEL_COUNT=6), or the seeds, their count and length the environment chooses (runSettings).
// A setting that is no such number, or seeds that would run past the largest seed, fail the test before
// any sequence runs; so does a run that ends without having run every sequence it was given.
TEST_F(EditorModel, RandomSequences) {
    const uint64_t freshSeed =
        1000 + std::random_device()() % 1000000000ull * 1000 +
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000;
    const RunSettings settings = runSettings([](const char* name) { return std::getenv(name); }, freshSeed);
    ASSERT_TRUE(settings.error.empty()) << settings.error;
    const size_t maxLength = settings.length;
    if (settings.fresh)
        std::cout << "editor model: fresh seeds from " << settings.first
                  << " (STAGEWRIGHT_MODEL_SEED=" << settings.first
                  << " STAGEWRIGHT_MODEL_COUNT=" << settings.count << ")\n";
    size_t longest = 0;
    uint64_t ran = 0;
    // Counted from the first seed, so that a range ending at the largest seed does not wrap.
    for (uint64_t i = 0; i < settings.count && !HasFailure(); ++i) {
        const uint64_t seed = settings.first + i;
        longest = std::max(longest, generate(seed, maxLength).size());
        ++ran;
        check(seed, maxLength);
    }
    if (!HasFailure())
        EXPECT_EQ(ran, settings.count) << "only " << ran << " of " << settings.count << " sequences ran";
    RecordProperty("longest", static_cast<int>(longest));
    // For the long runs' summary (scripts/editor_model_run.sh adds these lines up).
    std::cout << "editor model: ran " << ran << " sequences, longest " << longest << " steps\n";
}

// A failing sequence shrinks until no chunk and no smaller number can go: where a step could go only
// after a later one went, or after a number was made smaller, it goes too.
TEST(EditorModelShrink, ShrinksUntilNothingMoreCanGo) {
    using Steps = std::vector<Step>;
    const auto has = [](const Steps& steps, Op op) {
        return std::any_of(steps.begin(), steps.end(), [&](const Step& step) { return step.op == op; });
    };
    struct Case {
        const char* name;
        Steps steps;
        std::function<bool(const Steps&)> fails;
        Steps expected;
    };
    const std::vector<Case> cases = {
        // A Hide without a Show passes: the Show can go only after the Hide went.
        {"a step needed until a later one goes",
         {{Op::Show, 0, 0, 0}, {Op::Hide, 0, 0, 0}, {Op::Save, 0, 0, 0}},
         [&](const Steps& steps) {
             return has(steps, Op::Save) && !(has(steps, Op::Hide) && !has(steps, Op::Show));
         },
         {{Op::Save, 0, 0, 0}}},
        // Without the Hide, a step with a of 0 is needed: the Hide can go only after the Save's a went
        // down to 0.
        {"a step needed until a number is smaller",
         {{Op::Hide, 0, 0, 0}, {Op::Save, 0, 1, 0}},
         [&](const Steps& steps) {
             return has(steps, Op::Save) &&
                    (has(steps, Op::Hide) ||
                     std::any_of(steps.begin(), steps.end(), [](const Step& step) { return step.a == 0; }));
         },
         {{Op::Save, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.fails(c.steps));
        EXPECT_EQ(describe(shrinkSteps(c.steps, c.fails)), describe(c.expected));
    }
}

// The settings of RandomSequences: each read as given, or refused in words before anything runs;
// STAGEWRIGHT_MODEL_COUNT is read with a fresh seed as well as with one given.
TEST(EditorModelSettings, EachSettingIsReadOrRefusedInWords) {
    using Variables = std::map<std::string, std::string>;
    constexpr uint64_t kFresh = 7000;
    const std::string largest = std::to_string(std::numeric_limits<uint64_t>::max());
    struct Case {
        Variables given;
        RunSettings expected; // first, count, length, fresh, error
    };
    const auto refused = [](std::string error) { return RunSettings{0, 0, 0, false, std::move(error)}; };
    const std::vector<Case> cases = {
        {{}, {kFresh, kFreshSeeds, 30, true, {}}},
        {{{"STAGEWRIGHT_MODEL_SEED", "5"}}, {5, 200, 30, false, {}}},
        {{{"STAGEWRIGHT_MODEL_SEED", "0"},
          {"STAGEWRIGHT_MODEL_COUNT", "10"},
          {"STAGEWRIGHT_MODEL_LENGTH", "7"}},
         {0, 10, 7, false, {}}},
        {{{"STAGEWRIGHT_MODEL_SEED", "007"}, {"STAGEWRIGHT_MODEL_LENGTH", "10000"}},
         {7, 200, 10000, false, {}}},
        {{{"STAGEWRIGHT_MODEL_COUNT", "12"}}, {kFresh, 12, 30, true, {}}},
        {{{"STAGEWRIGHT_MODEL_SEED", largest}, {"STAGEWRIGHT_MODEL_COUNT", "1"}},
         {std::numeric_limits<uint64_t>::max(), 1, 30, false, {}}},
        // Refused.
        {{{"STAGEWRIGHT_MODEL_SEED", "abc"}},
         refused("STAGEWRIGHT_MODEL_SEED=\"abc\" is not a whole number (decimal digits only)")},
        {{{"STAGEWRIGHT_MODEL_SEED", ""}},
         refused("STAGEWRIGHT_MODEL_SEED=\"\" is not a whole number (decimal digits only)")},
        {{{"STAGEWRIGHT_MODEL_SEED", "5x"}},
         refused("STAGEWRIGHT_MODEL_SEED=\"5x\" is not a whole number (decimal digits only)")},
        {{{"STAGEWRIGHT_MODEL_SEED", "+5"}},
         refused("STAGEWRIGHT_MODEL_SEED=\"+5\" is not a whole number (decimal digits only)")},
        {{{"STAGEWRIGHT_MODEL_SEED", " 5"}},
         refused("STAGEWRIGHT_MODEL_SEED=\" 5\" is not a whole number (decimal digits only)")},
        {{{"STAGEWRIGHT_MODEL_SEED", "18446744073709551616"}},
         refused("STAGEWRIGHT_MODEL_SEED=\"18446744073709551616\" is larger than " + largest)},
        {{{"STAGEWRIGHT_MODEL_SEED", "1"}, {"STAGEWRIGHT_MODEL_COUNT", "0"}},
         refused("STAGEWRIGHT_MODEL_COUNT=\"0\" is out of range: 1 to " + largest)},
        {{{"STAGEWRIGHT_MODEL_SEED", "1"}, {"STAGEWRIGHT_MODEL_COUNT", "-3"}},
         refused("STAGEWRIGHT_MODEL_COUNT=\"-3\" is negative: a whole number of 1 or more is needed")},
        {{{"STAGEWRIGHT_MODEL_COUNT", "0"}},
         refused("STAGEWRIGHT_MODEL_COUNT=\"0\" is out of range: 1 to " + largest)},
        {{{"STAGEWRIGHT_MODEL_COUNT", "abc"}},
         refused("STAGEWRIGHT_MODEL_COUNT=\"abc\" is not a whole number (decimal digits only)")},
        {{{"STAGEWRIGHT_MODEL_LENGTH", "0"}},
         refused("STAGEWRIGHT_MODEL_LENGTH=\"0\" is out of range: 1 to 10000")},
        {{{"STAGEWRIGHT_MODEL_LENGTH", "10001"}},
         refused("STAGEWRIGHT_MODEL_LENGTH=\"10001\" is out of range: 1 to 10000")},
        {{{"STAGEWRIGHT_MODEL_SEED", largest}, {"STAGEWRIGHT_MODEL_COUNT", "2"}},
         refused("STAGEWRIGHT_MODEL_SEED=" + largest +
                 " with STAGEWRIGHT_MODEL_COUNT=2 runs past the largest seed, " + largest)},
        // The first refusal is told: the length's before the seed's.
        {{{"STAGEWRIGHT_MODEL_SEED", "abc"}, {"STAGEWRIGHT_MODEL_LENGTH", "x"}},
         refused("STAGEWRIGHT_MODEL_LENGTH=\"x\" is not a whole number (decimal digits only)")},
    };
    for (const Case& c : cases) {
        std::string named;
        for (const auto& [name, value] : c.given)
            named += name + "=\"" + value + "\" ";
        SCOPED_TRACE(named);
        const RunSettings got = runSettings(
            [&](const char* name) {
                const auto found = c.given.find(name);
                return found == c.given.end() ? nullptr : found->second.c_str();
            },
            kFresh);
        EXPECT_EQ(got.error, c.expected.error);
        if (!c.expected.error.empty()) continue;
        EXPECT_EQ(got.first, c.expected.first);
        EXPECT_EQ(got.count, c.expected.count);
        EXPECT_EQ(got.length, c.expected.length);
        EXPECT_EQ(got.fresh, c.expected.fresh);
    }
}
