/*
 * Holds the state of one editor tab: its name and file path, a shared list of levels, the selected
 * level, the selection models, the scene settings and the scene editor the tab owns. Almost every
 * setter goes through publish, which ignores an equal value and otherwise stores it, then emits
 * the field's own signal and then changed. The tab links each scene it holds back to itself
 * through scenelink::setOwningTab and unlinks it when the scene is replaced or the tab is
 * destroyed. Switching levels goes through reloadScene, which writes the current scene back into
 * the selected level before building a fresh scene and copying the new level's settings into the
 * tab's fields.
 */
#include "Trovalinth_Stagewright/Model/projectTab.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Globals/libraryversion.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"

namespace stagewright {

namespace {

// Level lists are compared with the plist value comparison; every other type uses its own ==.
template <class T> bool sameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::vector<Level>>) {
        return platform::plist::valueEqual(a, b);
    } else {
        return a == b;
    }
}

// The platform light grey.
constexpr platform::SKColor lightGray{2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1};

} // namespace

// Drops the folders and the last extension: "/a/b/Level One.plist" gives "Level One", "a.b.c"
// gives "a.b", and ".hidden" stays ".hidden" because a dot at position 0 is kept.
std::string tabNameOfFile(const std::string& location) {
    const std::string path = locationPath(location);
    const size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// An equal value emits nothing. The field is assigned before either signal, so handlers read the
// new value.
template <class T, class Signal> void projectTab::publish(T& field, T value, Signal signal) {
    if (sameValue(field, value)) return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

// Both version strings start at the library's current version. The scene gets the defaults from
// currentAppConfig: first in the tab's fields, then applied to the scene.
projectTab::projectTab(const UUID& id, std::string name)
    : id_(id), name_(std::move(name)), schemaVersion_(LibraryVersion::currentVersion()),
      apiVersion_(LibraryVersion::currentVersion()) {
    currentScene_ = scenelink::makeScene();
    if (currentScene_) scenelink::setOwningTab(*currentScene_, this);
    applyWorkspaceDefaults();
    applySettingsToScene();
}

// Unlinks the scene so it keeps no pointer to a tab that no longer exists.
projectTab::~projectTab() {
    if (currentScene_) scenelink::setOwningTab(*currentScene_, nullptr);
}

// --- fields

void projectTab::setName(std::string name) {
    publish(name_, std::move(name), &projectTab::nameChanged);
}
// A new path also renames the tab, so nameChanged fires before filePathChanged. An empty optional
// leaves the name unchanged.
void projectTab::setFilePath(std::optional<std::string> path) {
    if (path) setName(tabNameOfFile(*path));
    publish(filePath_, std::move(path), &projectTab::filePathChanged);
}
// Puts a new shared list in place instead of writing through the old pointer, so anyone still
// holding the old list keeps it unchanged.
void projectTab::setLevelConfig(std::vector<Level> levels) {
    if (sameValue(*levelConfig_, levels)) return;
    levelConfig_ = std::make_shared<std::vector<Level>>(std::move(levels));
    levelConfigRewritten();
}
// Gives in-place access only while this tab is the list's sole owner; otherwise it returns null.
// levelConfigRewritten emits the same two signals that setLevelConfig does, for a list changed
// this way.
std::vector<Level>* projectTab::levelConfigInPlace() {
    return levelConfig_.use_count() == 1 ? levelConfig_.get() : nullptr;
}
void projectTab::levelConfigRewritten() {
    emit levelConfigChanged();
    emit changed();
}
void projectTab::setLevelSelected(const UUID& id) {
    publish(levelSelected_, id, &projectTab::levelSelectedChanged);
}
void projectTab::setSelectedObject(selectedObjectModel model) {
    publish(selectedObject_, std::move(model), &projectTab::selectedObjectChanged);
}
void projectTab::setSelectedDeviceObject(selectedDeviceModel model) {
    publish(selectedDeviceObject_, std::move(model), &projectTab::selectedDeviceObjectChanged);
}
void projectTab::setSelectedAnimationObject(selectedAnimationModel model) {
    publish(selectedAnimationObject_, std::move(model), &projectTab::selectedAnimationObjectChanged);
}
void projectTab::setSelectedLevelExtendedProperties(selectedLevelExtendedPropertiesModel model) {
    publish(selectedLevelExtendedProperties_, std::move(model),
            &projectTab::selectedLevelExtendedPropertiesChanged);
}
void projectTab::setSelectedSceneSize(CGSize size) {
    publish(selectedSceneSize_, size, &projectTab::selectedSceneSizeChanged);
}
void projectTab::setSelectedScaleMode(platform::SKSceneScaleMode mode) {
    publish(selectedScaleMode_, mode, &projectTab::selectedScaleModeChanged);
}
void projectTab::setSelectedSceneOrientation(sceneOrientationType orientation) {
    publish(selectedSceneOrientation_, orientation, &projectTab::selectedSceneOrientationChanged);
}
void projectTab::setSelectedAnchorPoint(CGPoint point) {
    publish(selectedAnchorPoint_, point, &projectTab::selectedAnchorPointChanged);
}
// Passing the scene already held does nothing. The old scene is unlinked before the new one is
// linked.
void projectTab::setCurrentScene(std::shared_ptr<sceneEditor> scene) {
    if (scene == currentScene_) return;
    if (currentScene_) scenelink::setOwningTab(*currentScene_, nullptr);
    if (scene) scenelink::setOwningTab(*scene, this);
    currentScene_ = std::move(scene);
    emit currentSceneChanged();
    emit changed();
}
void projectTab::setLevelListDropdownValues(std::vector<levelPickerModel> rows) {
    publish(levelListDropdownValues_, std::move(rows), &projectTab::levelListDropdownValuesChanged);
}
void projectTab::setScenePosition(CGPoint position) {
    publish(scenePosition_, position, &projectTab::scenePositionChanged);
}
void projectTab::setIsProjectDirty(bool dirty) {
    publish(isProjectDirty_, dirty, &projectTab::isProjectDirtyChanged);
}
void projectTab::setBackgroundElementsHidden(bool hidden) {
    publish(backgroundElementsHidden_, hidden, &projectTab::backgroundElementsHiddenChanged);
}
void projectTab::setElementPhase(selectionPhase phase) {
    publish(elementPhase_, phase, &projectTab::elementPhaseChanged);
}
void projectTab::setSchemaVersion(std::string version) {
    publish(schemaVersion_, std::move(version), &projectTab::schemaVersionChanged);
}
void projectTab::setApiVersion(std::string version) {
    publish(apiVersion_, std::move(version), &projectTab::apiVersionChanged);
}

// Levels without an id never match. The pointer refers into the current list and is valid only
// until that list is replaced.
const Level* projectTab::selectedLevel() const {
    for (const Level& level : *levelConfig_)
        if (level.id && *level.id == levelSelected_) return &level;
    return nullptr;
}

// --- scene settings

void projectTab::applyWorkspaceDefaults() {
    const BaseConfig& base = currentAppConfig.base;
    setSelectedSceneSize(base.defaultSceneSize);
    // The stored scale mode is text; it is converted through scaleModeFromString and cast to the
    // platform enum.
    setSelectedScaleMode(static_cast<platform::SKSceneScaleMode>(scaleModeFromString(base.defaultScaleMode)));
    setSelectedSceneOrientation(base.defaultSceneOrientation);
    setSelectedAnchorPoint(base.defaultAnchorPoint);
}

void projectTab::applySettingsToScene() {
    if (!currentScene_) return;
    scenelink::apply(*currentScene_, {selectedSceneSize_, selectedScaleMode_, selectedSceneOrientation_,
                                      selectedAnchorPoint_});
}

void projectTab::resetEditModels() {
    // Emptied for another level or file: nothing of it is an edit.
    const UpdateGuard guard;
    setSelectedObject(selectedObjectModel());
    setSelectedDeviceObject(emptyDeviceModel());
    setSelectedAnimationObject(selectedAnimationModel());
    setSelectedLevelExtendedProperties(emptyLevelModel());
}

void projectTab::releaseScene() {
    setCurrentScene(nullptr);
}

// --- operations

std::shared_ptr<sceneEditor> projectTab::makeScene() {
    auto scene = scenelink::makeScene();
    if (scene) scenelink::setNameAndBackground(*scene, "Scene", lightGray);
    setCurrentScene(scene);
    applyWorkspaceDefaults();
    applySettingsToScene();
    return scene;
}

// Order matters here. saveToLevel runs while levelSelected_ still names the old level; setting the
// new id first would write the old scene into the new level.
void projectTab::reloadScene(const UUID& level) {
    // A copy: the id may live in the levels that the write-back below replaces.
    const UUID id = level;
    // Showing a level again is no edit: the scene settings it rewrites are the level's own.
    const UpdateGuard guard;
    resetEditModels();
    setElementPhase(selectionPhase::NotSelected);
    if (currentScene_) {
        scenelink::saveToLevel(*currentScene_, levelSelected_);
        scenelink::clearScene(*currentScene_);
    }
    setLevelSelected(id);
    releaseScene();
    // makeScene applies the workspace defaults, and the level's own setup read just below then
    // overrides them.
    makeScene();
    if (currentScene_) {
        scenelink::loadLevel(*currentScene_, levelSelected_);
        const scenelink::SceneSetup setup = scenelink::setup(*currentScene_);
        setSelectedSceneSize(setup.size);
        setSelectedScaleMode(setup.scaleMode);
        setSelectedSceneOrientation(setup.orientation);
        setSelectedAnchorPoint(setup.anchorPoint);
        scenelink::apply(*currentScene_, setup);
        scenelink::positionNavigationNodes(*currentScene_);
    } else {
        applyWorkspaceDefaults();
    }
}

void projectTab::applyGroundOrder(const std::vector<groundOrderItem>& rows) {
    // The order is saved with the file: a changed order marks the tab changed (showing the level again
    // is no edit of its own).
    if (currentScene_) scenelink::saveToLevel(*currentScene_, levelSelected_);
    // The ground is copied by value because reloadScene can replace the level list, which would
    // leave before dangling.
    const Level* before = selectedLevel();
    const std::optional<std::vector<GroundSection>> ground = before ? before->ground : std::nullopt;
    if (currentScene_) scenelink::numberGroundNodes(*currentScene_, rows);
    reloadScene(levelSelected_);
    const Level* after = selectedLevel();
    // Example: if renumbering leaves the ground sections unchanged, the tab stays clean.
    if (after && !platform::plist::valueEqual(after->ground, ground)) setIsProjectDirty(true);
}

// Clears to an empty level list and an empty dropdown; the scene settings fall back to the
// workspace defaults.
void projectTab::clearSelection() {
    applyWorkspaceDefaults();
    if (currentScene_) scenelink::clearScene(*currentScene_);
    releaseScene();
    setLevelListDropdownValues({});
    setLevelConfig({});
    resetEditModels();
}

// The tab is marked dirty only when a level was actually removed.
void projectTab::deleteLevel(const UUID& level) {
    // A copy: the id may live in the levels replaced below.
    const UUID id = level;
    std::vector<Level> levels = *levelConfig_;
    // A removed level changes what a save writes.
    if (std::erase_if(levels, [&](const Level& level) { return level.id && *level.id == id; }) > 0)
        setIsProjectDirty(true);
    setLevelConfig(std::move(levels));
    std::vector<levelPickerModel> rows = levelListDropdownValues_;
    std::erase_if(rows, [&](const levelPickerModel& row) { return row.tag == id; });
    setLevelListDropdownValues(std::move(rows));
    // Deleting the last level leaves a single fresh level with a one-row dropdown, so the tab
    // always has a level to show. Otherwise the first remaining level is shown.
    if (levelConfig_->empty()) {
        Level fresh = newLevelRecord();
        const UUID freshId = fresh.id.value_or(UUID());
        setLevelConfig({std::move(fresh)});
        refreshLevelList();
        // The fresh level is the one edited and shown.
        reloadScene(freshId);
        return;
    }
    reloadScene(levelConfig_->front().id.value_or(UUID()));
}

// Each row is labelled "Scene: " plus the level's id; a level without an id gets a default UUID as
// its tag.
void projectTab::refreshLevelList() {
    std::vector<levelPickerModel> rows;
    rows.reserve(levelConfig_->size());
    for (const Level& level : *levelConfig_) {
        const UUID tag = level.id.value_or(UUID());
        rows.push_back({"Scene: " + tag.uuidString(), tag});
    }
    setLevelListDropdownValues(std::move(rows));
}

namespace {

// A list that is absent counts as 0.
template <class T> int64_t count(const std::optional<std::vector<T>>& list) {
    return list ? static_cast<int64_t>(list->size()) : 0;
}

// Matches the stored class text against toString(kind); characters with no class are skipped.
int64_t countCharacters(const Level& level, characterClassType kind) {
    if (!level.characters) return 0;
    int64_t n = 0;
    for (const auto& c : *level.characters)
        if (c.charClassType && *c.charClassType == toString(kind)) ++n;
    return n;
}

int64_t countIn(const Level& level, elementCountKind kind) {
    switch (kind) {
    case elementCountKind::backgrounds:
        return level.background ? count(level.background->backgrounds) : 0;
    case elementCountKind::ground:
        return count(level.ground);
    case elementCountKind::obstacles:
        return count(level.obstacles);
    case elementCountKind::enemies:
        return countCharacters(level, characterClassType::enemy);
    case elementCountKind::friendlies:
        return countCharacters(level, characterClassType::friendly);
    // Each coin counts as its repeat count, or 1 if it has none. Repeat counts of 3, none and 2
    // give 6. saturatingAdd caps the sum instead of overflowing.
    case elementCountKind::coins: {
        if (!level.coins || !level.coins->coins) return 0;
        int64_t n = 0;
        for (const Coin& coin : *level.coins->coins)
            n = trovalinth::saturatingAdd(n, coin.repeatCount.value_or(1));
        return n;
    }
    case elementCountKind::shields:
        return level.shields ? count(level.shields->shields) : 0;
    case elementCountKind::artifacts:
        return level.artifacts ? count(level.artifacts->artifacts) : 0;
    case elementCountKind::checkpoints:
        return level.checkpoints ? count(level.checkpoints->locations) : 0;
    }
    return 0;
}

} // namespace

// Summing over all levels also saturates. For the selected level only, the result is 0 when no
// level is selected.
int64_t projectTab::countElements(elementCountKind of, bool inAllLevels) const {
    int64_t total = 0;
    if (inAllLevels) {
        for (const Level& level : *levelConfig_)
            total = trovalinth::saturatingAdd(total, countIn(level, of));
    } else if (const Level* level = selectedLevel()) {
        total = countIn(*level, of);
    }
    return total;
}

// Tabs are ordered and compared for equality by name alone, so two tabs with the same name compare
// equal whatever their files.
bool operator<(const projectTab& a, const projectTab& b) {
    return textLess(a.name(), b.name());
}

bool operator==(const projectTab& a, const projectTab& b) {
    return a.name() == b.name();
}

// Builds a new level whose scene settings come from currentAppConfig. Every list starts present
// but empty, so counts and edits never meet an absent list. Coins start at 0 with a repeat
// distance of "{10, 10}".
Level newLevelRecord() {
    const BaseConfig& base = currentAppConfig.base;
    Level level; // a new id and new settings
    level.settings.scrollOrientation = "horizontal";
    level.settings.fontColor.reset();
    level.settings.sceneOrientation = std::string(toString(base.defaultSceneOrientation));
    level.settings.scaleMode = base.defaultScaleMode;
    level.settings.size = pointText(base.defaultSceneSize.width, base.defaultSceneSize.height);
    level.settings.anchorPoint = pointText(base.defaultAnchorPoint.x, base.defaultAnchorPoint.y);
    level.background = Background(); // empty lists of backgrounds and sounds
    level.obstacles = std::vector<ObstacleLevelItem>{};
    CheckPointData checkpoints;
    checkpoints.locations = std::vector<CheckPointLocation>{};
    level.checkpoints = checkpoints;
    level.characters = std::vector<CharacterLevelItem>{};
    Coins coins;
    coins.coins = std::vector<Coin>{};
    coins.startCoinNumber = 0;
    coins.repeatDistance = "{10, 10}";
    coins.soundEffects = std::vector<GameSound>{};
    level.coins = coins;
    level.shields = Shields();
    level.artifacts = Artifacts();
    return level;
}

} // namespace stagewright
