// A model-based test of the editor core. Random sequences of user operations (add each kind of element,
// select, copy, cut, paste, delete, hide and show, move by the position row, scroll, rename, change the
// depth, reorder the ground, add, move, show and delete scenes, change a level property, reload, save,
// close and reopen) run both on the editor (a tab of SceneSettings opened from a level file) and on a
// plain model of the file's levels written here (records only, no scene).
//
// After every step the changed mark is checked: it is set whenever the model differs from the file last
// saved, and stays clear while no edit was made since. After every save the file, and after every reopen
// the tab's levels, must equal the model. What is compared (the documented normalisations) is listed
// once, in `project` below; ids are not compared, but every element record id in a saved file is unique.
//
// A failing sequence is shrunk to the shortest one that still fails and printed as a test case for
// `kFoundCases`. EDITOR_MODEL_SEED, EDITOR_MODEL_COUNT and EDITOR_MODEL_LENGTH choose the sequences of
// RandomSequences (EDITOR_MODEL_TRACE prints each step); scripts/editor_model_run.sh runs many in
// parallel processes.

#include "../model_fixture.h"
#include "scene_support.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/LevelProperties.h"
#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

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
    X(LevelProperty) X(Reload) X(Save) X(Reopen)
// clang-format on
#define EDITOR_MODEL_ENUM(name) name,
#define EDITOR_MODEL_NAME(name) #name,
enum class Op { EDITOR_MODEL_OPS(EDITOR_MODEL_ENUM) };
constexpr const char* kOpNames[] = {EDITOR_MODEL_OPS(EDITOR_MODEL_NAME)};
constexpr int kOpCount = sizeof(kOpNames) / sizeof(kOpNames[0]);

// One step: the operation, the kind of element it concerns (an index into kKinds), and two numbers
// whose meaning depends on the operation (which element or scene, which value).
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

std::vector<Step> generate(uint64_t seed, size_t maxLength) {
    std::mt19937_64 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    std::vector<Step> steps(1 + static_cast<size_t>(pick(static_cast<int>(maxLength))));
    for (Step& step : steps) {
        // Selections and element edits come more often than the rest.
        const int roll = pick(kOpCount + 6);
        step.op = roll < kOpCount
                      ? static_cast<Op>(roll)
                      : std::array{Op::Select, Op::Select, Op::Hide, Op::Paste, Op::Add, Op::Save}[size_t(
                            roll - kOpCount)];
        step.kind = pick(kKindCount);
        step.a = pick(4);
        step.b = pick(5);
    }
    return steps;
}

// --- the model ---------------------------------------------------------------------------------------

// What the test compares of one element.
struct Item {
    bool visible = true;
    std::string name;                       // obstacles and characters
    double depth = 0;                       // every kind but ground
    std::optional<platform::CGPoint> moved; // the default device's position, once set by the row
    friend bool operator==(const Item&, const Item&) = default;
};

struct ModelLevel {
    std::vector<Item> items[kKindCount];
    int64_t startCoinNumber = 0;
    friend bool operator==(const ModelLevel&, const ModelLevel&) = default;
};

using Levels = std::vector<ModelLevel>;

std::string describe(const Levels& levels) {
    std::ostringstream out;
    for (size_t l = 0; l < levels.size(); ++l) {
        out << "level " << l << " (start coin " << levels[l].startCoinNumber << "):";
        for (int k = 0; k < kKindCount; ++k) {
            if (levels[l].items[k].empty()) continue;
            out << " " << kDefinitions[k] << "[";
            for (const Item& item : levels[l].items[k]) {
                out << (item.visible ? "" : "hidden ") << "'" << item.name << "' " << item.depth;
                if (item.moved) out << " at " << item.moved->x << "," << item.moved->y;
                out << "; ";
            }
            out << "]";
        }
        out << "\n";
    }
    return out.str();
}

const trovalinth::DeviceProperties*
defaultEntry(const std::optional<std::vector<trovalinth::DeviceProperties>>& d) {
    return entryServingDefaultDevice(d);
}

// The documented normalisations: what of a file's levels the model holds. Per level, in file order:
// its coins' start number, and per kind its elements in file order with their visibility (of the
// element's own record: an absent flag reads as visible), the name of an obstacle or character, the
// depth of every kind but ground (a collectible without one reads as 1), and the default device's
// position where the model set one. Ids, pictures, sizes, sounds and every other field are left out.
Levels project(const std::vector<trovalinth::Level>& levels, const Levels& model) {
    Levels out;
    for (size_t l = 0; l < levels.size(); ++l) {
        const trovalinth::Level& level = levels[l];
        ModelLevel projected;
        projected.startCoinNumber = level.coins ? level.coins->startCoinNumber.value_or(0) : 0;
        auto add = [&](int kind, bool visible, std::string name, double depth,
                       const std::optional<std::vector<trovalinth::DeviceProperties>>& devices) {
            Item item{visible, std::move(name), depth, std::nullopt};
            const size_t at = projected.items[kind].size();
            const bool wanted =
                l < model.size() && at < model[l].items[kind].size() && model[l].items[kind][at].moved;
            if (const auto* entry = defaultEntry(devices); wanted && entry && entry->position)
                item.moved = trovalinth::toCGPoint(*entry->position);
            projected.items[kind].push_back(std::move(item));
        };
        if (level.ground)
            for (const auto& s : *level.ground)
                add(0, s.isVisible != false, "", 0, std::nullopt);
        if (level.obstacles)
            for (const auto& o : *level.obstacles)
                add(1, !(o.properties && o.properties->isVisible == false), o.name, o.zPosition,
                    o.properties ? o.properties->devices : std::nullopt);
        if (level.characters)
            for (const auto& c : *level.characters)
                add(2, !(c.properties && c.properties->isVisible == false), c.name, c.zPosition,
                    c.properties ? c.properties->devices : std::nullopt);
        if (level.coins && level.coins->coins)
            for (const auto& c : *level.coins->coins)
                add(3, c.isVisible != false, "", c.zPosition.value_or(1), c.devices);
        if (level.checkpoints && level.checkpoints->locations)
            for (const auto& c : *level.checkpoints->locations)
                add(4, c.isVisible != false, "", c.zPosition, c.devices);
        if (level.shields && level.shields->shields)
            for (const auto& s : *level.shields->shields)
                add(5, s.isVisible != false, "", s.zPosition.value_or(1), s.devices);
        if (level.artifacts && level.artifacts->artifacts)
            for (const auto& a : *level.artifacts->artifacts)
                add(6, a.isVisible != false, "", a.zPosition.value_or(1), a.devices);
        out.push_back(std::move(projected));
    }
    return out;
}

// The element record ids of a file's levels that more than one element carries.
std::set<std::string> sharedIds(const std::vector<trovalinth::Level>& levels) {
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

// The level file every sequence starts from: a level with ground (its middle section hidden), an
// obstacle, a character and a coin, and an empty second level.
std::vector<trovalinth::Level> startingLevels(Levels& model) {
    trovalinth::Level first = newLevelRecord();
    first.ground.emplace();
    for (const bool visible : {true, false, true}) {
        trovalinth::GroundSection section;
        section.image = "dirt";
        section.zPosition = 50;
        if (!visible) section.isVisible = false;
        first.ground->push_back(section);
    }
    trovalinth::ObstacleLevelItem crate;
    crate.elementName = "crate";
    crate.name = "crate";
    crate.zPosition = 10;
    crate.properties = trovalinth::Obstacle();
    crate.properties->devices = std::vector{device("defaultDevice", "{40,0}", "{20,20}", "{0,0}")};
    first.obstacles = std::vector{crate};
    trovalinth::CharacterLevelItem slime;
    slime.elementName = "slime";
    slime.name = "slime";
    slime.zPosition = 20;
    slime.properties = trovalinth::Character();
    slime.properties->devices = std::vector{device("defaultDevice", "{80,0}", "{20,20}", "{0,0}")};
    first.characters = std::vector{slime};
    trovalinth::Coin coin;
    coin.elementName = "coin";
    coin.zPosition = 30;
    coin.devices = std::vector{device("defaultDevice", "{120,0}", "{10,10}", "{0,0}")};
    first.coins->coins = std::vector{coin};
    const std::vector<trovalinth::Level> levels{first, newLevelRecord()};
    model = project(levels, {});
    return levels;
}

// --- one run -----------------------------------------------------------------------------------------

class Sequence {
public:
    Sequence(const std::string& file, const std::vector<Step>& steps) : file_(file), steps_(steps) {}

    // The first failure, or none.
    std::optional<std::string> operator()() {
        sceneSettings().setObjectToCopy(nullptr);
        Levels start;
        if (!writeLevelFile(startingLevels(start), file_).saved) return "the starting file was not written";
        model_ = saved_ = start;
        settings_ = std::make_unique<SceneSettings>();
        if (auto failure = reopen()) return failure;
        for (size_t i = 0; i < steps_.size(); ++i) {
            edited_ = false;
            const Step& step = steps_[i];
            std::optional<std::string> failure = apply(step);
            if (!failure) failure = checkMark();
            if (trace_) std::cerr << describe(step) << (edited_ ? " edit" : "") << "\n" << describe(model_);
            if (failure) return "step " + std::to_string(i) + " " + describe(step) + ": " + *failure;
        }
        return std::nullopt;
    }

private:
    // --- the editor's side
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
        auto& items = model_[shown_].items[kind];
        for (size_t i = 0; i < items.size(); ++i)
            if (kind != 0 || groundNodes_[i]) out.push_back(&items[i]);
        return out;
    }
    void groundBuilt() {
        groundNodes_.clear();
        for (const Item& item : model_[shown_].items[0])
            groundNodes_.push_back(item.visible);
    }
    void levelShown(size_t index) {
        shown_ = index;
        selected_.reset();
        groundBuilt();
    }

    std::optional<std::string> reopen() {
        const OpenLevelResult opened = settings_->openLevel(file_);
        if (!opened.opened) return "the file did not open: " + opened.message;
        model_ = saved_;
        levelShown(0);
        if (tab().isProjectDirty()) return std::string("an opened file is marked changed");
        const Levels held = project(tab().levelConfig(), model_);
        if (held != model_)
            return "the reopened levels differ from the model:\n" + describe(held) + "model:\n" +
                   describe(model_);
        return std::nullopt;
    }

    std::optional<std::string> save() {
        const SaveResult result = settings_->saveLevel(std::nullopt);
        if (!result.saved) return "the save failed: " + description(result);
        saved_ = model_;
        const trovalinth::Configuration read =
            trovalinth::loadConfiguration(file_, trovalinth::configType::level);
        const auto* config = std::get_if<trovalinth::SceneConfig>(&read);
        if (!config || !config->levels) return std::string("the saved file does not read as a level file");
        const Levels written = project(*config->levels, model_);
        if (written != model_)
            return "the saved file differs from the model:\n" + describe(written) + "model:\n" +
                   describe(model_);
        if (const auto shared = sharedIds(*config->levels); !shared.empty())
            return "elements of the saved file share the id " + *shared.begin();
        if (tab().isProjectDirty()) return std::string("a saved tab is still marked changed");
        return std::nullopt;
    }

    std::optional<std::string> checkMark() {
        const bool dirty = tab().isProjectDirty();
        if (model_ != saved_ && !dirty)
            return "the level differs from the saved file but the tab is not marked changed:\n" +
                   describe(model_) + "saved:\n" + describe(saved_);
        touched_ = touched_ || edited_;
        if (!touched_ && dirty) return std::string("the tab is marked changed though nothing was edited");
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
        selected_ = {kind, index};
        return items[index];
    }
    // The model's item of the selection, when the selection is still the tab's.
    Item* selectedItem() {
        if (!selected_ || tab().elementPhase() != selectionPhase::Selected) return nullptr;
        auto items = itemsWithNodes(selected_->first);
        return selected_->second < items.size() ? items[selected_->second] : nullptr;
    }
    void forgetSelection() { selected_.reset(); }

    std::optional<std::string> apply(const Step& step) {
        mismatch_.clear();
        const int kind = step.kind;
        ModelLevel& level = model_[shown_];
        switch (step.op) {
        case Op::Add: {
            scene().addElement(kDefinitions[kind], kKinds[kind]);
            edited_ = true;
            Item item;
            if (kind == 1 || kind == 2) item.name = kDefinitions[kind];
            item.depth = kind == 0 ? 0 : kind == 3 ? 50 : 100;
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
            if (Item* item = selectedItem()) clipboard_ = std::pair{selected_->first, *item};
            break;
        case Op::Cut:
        case Op::Delete: {
            Item* item = selectedItem();
            scene().deleteSelectedElement(step.op == Op::Cut);
            if (step.op == Op::Cut) clipboard_.reset();
            if (!item) break;
            edited_ = true;
            if (step.op == Op::Cut) clipboard_ = std::pair{selected_->first, *item};
            auto& items = level.items[selected_->first];
            const auto at = items.begin() + (item - items.data());
            if (selected_->first == 0) groundNodes_.erase(groundNodes_.begin() + (item - items.data()));
            items.erase(at);
            forgetSelection();
            break;
        }
        case Op::Paste: {
            scene().pasteElement();
            if (!clipboard_) break;
            edited_ = true;
            Item item = clipboard_->second;
            item.moved.reset(); // the copy stands at the paste location
            level.items[clipboard_->first].push_back(item);
            if (clipboard_->first == 0) groundNodes_.push_back(true);
            break;
        }
        case Op::Hide:
        case Op::Show: {
            Item* item = selectedItem();
            if (!item) break;
            scene().updateSelectedElement(Pub::isVisible, step.op == Op::Show, !item->visible);
            edited_ = true;
            item->visible = step.op == Op::Show;
            break;
        }
        case Op::Move: {
            Item* item = selectedItem();
            // A ground section takes its place from the sections before it, a coin rests on the ground.
            if (!item || selected_->first == 0 || selected_->first == 3) break;
            const platform::CGPoint to{10.0 * step.a + 5, 7.0 * step.b};
            scene().updateDeviceProperty(Pub::position, EditValue(to));
            edited_ = true;
            item->moved = to;
            break;
        }
        case Op::Scroll:
            scene().setScenePosition(Pub::scenePosition, platform::CGPoint{50.0 * step.a, 0});
            break;
        case Op::Rename: {
            Item* item = selectedItem();
            if (!item) break;
            const std::string name = "n" + std::to_string(step.b);
            scene().updateSelectedElement(Pub::observedname, name, item->name);
            edited_ = true;
            if (selected_->first == 1 || selected_->first == 2) item->name = name;
            break;
        }
        case Op::Depth: {
            Item* item = selectedItem();
            if (!item || selected_->first == 0) break;
            const double depth = 5.0 * step.b + 1;
            scene().updateSelectedElement(Pub::zPosition, depth, item->depth);
            edited_ = true;
            item->depth = depth;
            break;
        }
        case Op::ReorderGround: {
            std::vector<groundOrderItem> rows = scenelink::groundRows(scene());
            if (rows.size() < 2) break;
            std::rotate(rows.begin(), rows.begin() + (step.a % static_cast<int>(rows.size())), rows.end());
            if (step.b % 2) std::reverse(rows.begin(), rows.end());
            // The model: the sections with nodes in the rows' order, the others at their places.
            auto& items = level.items[0];
            std::vector<std::pair<size_t, Item>> without;
            std::vector<Item> with;
            for (size_t i = 0; i < items.size(); ++i)
                if (groundNodes_[i])
                    with.push_back(items[i]);
                else
                    without.emplace_back(i, items[i]);
            const auto before = scenelink::groundRows(scene());
            std::vector<Item> ordered;
            for (const auto& row : rows) {
                const auto found = std::find_if(before.begin(), before.end(),
                                                [&](const groundOrderItem& r) { return r.name == row.name; });
                ordered.push_back(with[static_cast<size_t>(found - before.begin())]);
            }
            for (const auto& [index, item] : without)
                ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(std::min(index, ordered.size())),
                               item);
            items = ordered;
            tab().applyGroundOrder(rows);
            edited_ = true;
            levelShown(shown_);
            break;
        }
        case Op::AddScene:
            settings_->addNewLevel();
            edited_ = true;
            model_.push_back(project({newLevelRecord()}, {}).front());
            break;
        case Op::MoveSceneUp:
        case Op::MoveSceneDown: {
            const size_t at = static_cast<size_t>(step.a) % model_.size();
            const bool up = step.op == Op::MoveSceneUp;
            const auto id = *tab().levelConfig()[at].id;
            const size_t shownBefore = shownIndex();
            up ? settings_->moveLevelUp(id) : settings_->moveLevelDown(id);
            edited_ = true;
            const size_t other = up ? at - 1 : at + 1;
            if ((up && at == 0) || (!up && at + 1 == model_.size())) break;
            std::swap(model_[at], model_[other]);
            // The shown level keeps being shown, wherever it went.
            shown_ = shownBefore == at ? other : shownBefore == other ? at : shownBefore;
            break;
        }
        case Op::DeleteScene: {
            const size_t at = static_cast<size_t>(step.a) % model_.size();
            tab().deleteLevel(*tab().levelConfig()[at].id);
            edited_ = true;
            model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(at));
            if (model_.empty()) model_.push_back(project({newLevelRecord()}, {}).front());
            levelShown(0);
            break;
        }
        case Op::ShowScene: {
            const size_t at = static_cast<size_t>(step.a) % model_.size();
            tab().reloadScene(*tab().levelConfig()[at].id);
            levelShown(at);
            break;
        }
        case Op::LevelProperty:
            updateLevelProperty(tab(), sceneObjectType::coin, levelPropertyField::startCoinNumber,
                                int64_t{step.b});
            edited_ = true;
            level.startCoinNumber = step.b;
            break;
        case Op::Reload:
            tab().reloadScene(tab().levelSelected());
            levelShown(shown_);
            break;
        case Op::Save:
            if (auto failure = save()) return failure;
            touched_ = false;
            break;
        case Op::Reopen: {
            settings_->closeProjectTab(tab().id());
            touched_ = false;
            if (auto failure = reopen()) return failure;
            break;
        }
        }
        if (!mismatch_.empty()) return mismatch_;
        if (shownIndex() != shown_)
            return "the tab shows level " + std::to_string(shownIndex()) + ", the model " +
                   std::to_string(shown_);
        return std::nullopt;
    }

    std::string file_;
    const std::vector<Step>& steps_;
    std::unique_ptr<SceneSettings> settings_;
    Levels model_, saved_;
    size_t shown_ = 0;
    std::vector<bool> groundNodes_; // per ground item of the shown level: whether it has a node
    std::optional<std::pair<int, size_t>> selected_;
    std::optional<std::pair<int, Item>> clipboard_;
    bool edited_ = false;  // the step was an edit
    bool touched_ = false; // an edit since the last save or open
    std::string mismatch_;
    // EDITOR_MODEL_TRACE=1 prints every step and the model after it.
    const bool trace_ = std::getenv("EDITOR_MODEL_TRACE") != nullptr;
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
        file = path("Level.plist");
    }
    void TearDown() override {
        sceneSettings().setObjectToCopy(nullptr);
        workspace.reset();
        ModelTest::TearDown();
    }

    std::optional<std::string> run(const std::vector<Step>& steps) { return Sequence(file, steps)(); }

    // The shortest sequence found that still fails: whole chunks removed first, then single steps,
    // then each step's numbers made smaller.
    std::vector<Step> shrink(std::vector<Step> steps) {
        for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
            for (size_t at = 0; at + chunk <= steps.size();) {
                std::vector<Step> shorter = steps;
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(at),
                              shorter.begin() + static_cast<std::ptrdiff_t>(at + chunk));
                if (!shorter.empty() && run(shorter))
                    steps = std::move(shorter);
                else
                    at += chunk;
            }
        }
        for (Step& step : steps)
            for (int Step::*field : {&Step::a, &Step::b, &Step::kind})
                while (step.*field > 0) {
                    --(step.*field);
                    if (!run(steps)) {
                        ++(step.*field);
                        break;
                    }
                }
        return steps;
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
    std::string file;
};

uint64_t environmentNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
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
    {{Op::Add, 1, 0, 0}, {Op::Select, 1, 1, 0}, {Op::Hide, 0, 0, 0}, {Op::Save, 0, 0, 0}},
};

} // namespace

TEST_F(EditorModel, FoundCases) {
    for (size_t i = 0; i < kFoundCases.size(); ++i) {
        SCOPED_TRACE(describe(kFoundCases[i]));
        const auto failure = run(kFoundCases[i]);
        EXPECT_FALSE(failure) << *failure;
    }
}

TEST_F(EditorModel, RandomSequences) {
    const uint64_t first = environmentNumber("EDITOR_MODEL_SEED", 1);
    const uint64_t count = environmentNumber("EDITOR_MODEL_COUNT", 200);
    const size_t maxLength = environmentNumber("EDITOR_MODEL_LENGTH", 30);
    size_t longest = 0;
    uint64_t ran = 0;
    for (uint64_t seed = first; seed < first + count; ++seed) {
        longest = std::max(longest, generate(seed, maxLength).size());
        ++ran;
        check(seed, maxLength);
        if (HasFailure()) break;
    }
    RecordProperty("longest", static_cast<int>(longest));
    // For the long runs' summary (scripts/editor_model_run.sh adds these lines up).
    std::cout << "editor model: ran " << ran << " sequences, longest " << longest << " steps\n";
}
