/*
 * Checks how projectTab behaves as a tab: its defaults come from currentAppConfig, and its current
 * scene is linked back to it through scenelink. It also checks the level list it builds, element
 * counts over the selected level or all levels, reloading and deleting levels, clearing, and
 * ordering tabs by name. Most cases go through setLevelConfig first; refreshLevelList or a
 * level-changing call then fills the dropdown rows, and countElements reads whichever level
 * setLevelSelected names. A separate test checks how scenelink::groundRow turns a GroundSection
 * into a ground-order row.
 */
#include "model_fixture.h"

#include "Trovalinth/Globals/libraryversion.h"
#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include <limits>

using namespace stagewright;
using stagewright::testing::ModelTest;
using stagewright::testing::SignalCounter;

namespace {

class ProjectTabTest : public ModelTest {};

// Each call gets a fresh UUID, so levels built with it are told apart by id in the list, count,
// reload and delete tests.
Level levelWithId() {
    Level level;
    level.id = UUID();
    return level;
}

// The name and zPosition values are only filler. Passing nullptr leaves charClassType at its
// default, which the counts below treat as neither enemy nor friendly.
CharacterLevelItem character(const char* classType) {
    CharacterLevelItem item;
    item.elementName = "c";
    item.name = "c";
    item.zPosition = 1;
    if (classType) item.charClassType = classType;
    return item;
}

} // namespace

TEST_F(ProjectTabTest, ANewTab) {
    currentAppConfig.base.defaultSceneSize = {1024, 768};
    // The mixed-case name is still expected to select aspectFit, so the scale-mode lookup must not
    // depend on letter case.
    currentAppConfig.base.defaultScaleMode = "ASPECTfit";
    currentAppConfig.base.defaultSceneOrientation = sceneOrientationType::portrait;
    currentAppConfig.base.defaultAnchorPoint = {0, 0.25};
    const UUID id;
    projectTab tab(id, "Untitled 1");
    EXPECT_EQ(tab.id(), id);
    EXPECT_EQ(tab.name(), "Untitled 1");
    EXPECT_FALSE(tab.filePath());
    EXPECT_TRUE(tab.levelConfig().empty());
    EXPECT_TRUE(tab.levelListDropdownValues().empty());
    EXPECT_FALSE(tab.isProjectDirty());
    EXPECT_EQ(tab.elementPhase(), selectionPhase::NotSelected);
    EXPECT_EQ(tab.schemaVersion(), LibraryVersion::currentVersion());
    EXPECT_EQ(tab.apiVersion(), LibraryVersion::currentVersion());
    EXPECT_EQ(tab.selectedSceneSize(), (CGSize{1024, 768}));
    EXPECT_EQ(tab.selectedScaleMode(), platform::SKSceneScaleMode::aspectFit);
    EXPECT_EQ(tab.selectedSceneOrientation(), sceneOrientationType::portrait);
    EXPECT_EQ(tab.selectedAnchorPoint(), (CGPoint{0, 0.25}));
    EXPECT_EQ(tab.selectedObject().charClassType, characterClassType::friendly);
    EXPECT_EQ(tab.selectedDeviceObject().nameSelected, deviceName::defaultDevice);
    {
        // A new tab builds its scene at once, with the same size, scale mode, orientation and
        // anchor point that the tab took from the config.
        ASSERT_TRUE(tab.currentScene());
        const sceneEditor& scene = *tab.currentScene();
        EXPECT_EQ(scenelink::owningTab(scene), &tab);
        const scenelink::SceneSetup setup = scenelink::setup(scene);
        EXPECT_EQ(setup.size, (CGSize{1024, 768}));
        EXPECT_EQ(setup.scaleMode, platform::SKSceneScaleMode::aspectFit);
        EXPECT_EQ(setup.orientation, sceneOrientationType::portrait);
        EXPECT_EQ(setup.anchorPoint, (CGPoint{0, 0.25}));
        EXPECT_EQ(scenelink::size(scene), (CGSize{1024, 768}));
    }

    currentAppConfig.base.defaultScaleMode = "stretch"; // no scale mode: aspectFill
    projectTab other(UUID(), "x");
    EXPECT_EQ(other.selectedScaleMode(), platform::SKSceneScaleMode::aspectFill);
}

TEST_F(ProjectTabTest, SceneBackPointerFollowsTheScene) {
    auto tab = projectTab::make(UUID(), "t");
    const auto first = tab->currentScene();
    // Counts emissions of currentSceneChanged; makeScene must emit it exactly once when it
    // replaces the scene.
    SignalCounter sceneChanged(tab.get(), &projectTab::currentSceneChanged);
    const auto made = tab->makeScene();
    EXPECT_EQ(tab->currentScene(), made);
    EXPECT_EQ(scenelink::name(*made), "Scene");
    EXPECT_EQ(scenelink::owningTab(*made), tab.get());
    // Replacing the scene clears the old scene's back pointer, so only the current scene points at
    // the tab.
    EXPECT_EQ(scenelink::owningTab(*first), nullptr);
    EXPECT_EQ(sceneChanged.count(), 1);
    tab.reset();
    EXPECT_EQ(scenelink::owningTab(*made), nullptr); // a scene that outlives its tab points nowhere
}

TEST_F(ProjectTabTest, LevelListRows) {
    projectTab tab(UUID(), "t");
    Level a = levelWithId(), noId;
    noId.id.reset();
    tab.setLevelConfig({a, noId});
    tab.refreshLevelList();
    ASSERT_EQ(tab.levelListDropdownValues().size(), 2u);
    // A row shows "Scene: " plus the level id, and its tag is that same id.
    EXPECT_EQ(tab.levelListDropdownValues()[0].name, "Scene: " + a.id->uuidString());
    EXPECT_EQ(tab.levelListDropdownValues()[0].tag, *a.id);
    const UUID firstTag = tab.levelListDropdownValues()[1].tag;
    tab.refreshLevelList();
    EXPECT_NE(tab.levelListDropdownValues()[1].tag, firstTag); // a level without id gets a new tag each time
    const std::string text = tab.levelListDropdownValues()[1].name;
    // This is 7 characters for "Scene: " plus 36 for the hyphenated UUID string.
    EXPECT_EQ(text.size(), 7u + 36u);
    EXPECT_EQ(text, "Scene: " + tab.levelListDropdownValues()[1].tag.uuidString());
}

TEST_F(ProjectTabTest, CountingElements) {
    projectTab tab(UUID(), "t");
    Level one = levelWithId(), two = levelWithId();
    Coins coins;
    Coin c1, c2, c3;
    // With c2 counting 4 and c3 counting 0, the expected coin total of 5 means c1 contributes 1 at
    // its default repeat count.
    c2.repeatCount = 4;
    c3.repeatCount = 0;
    coins.coins = std::vector<Coin>{c1, c2, c3};
    one.coins = coins;
    one.characters = std::vector<CharacterLevelItem>{character("enemy"), character("friendly"),
                                                     character(nullptr), character("enemy")};
    // Obstacles are 2 here and 3 in level two, so the all-levels total is 5. Ground, backgrounds
    // and checkpoints exist only in level two, so they count 0 for the selected level.
    one.obstacles = std::vector<ObstacleLevelItem>(2);
    two.obstacles = std::vector<ObstacleLevelItem>(3);
    two.ground = std::vector<GroundSection>(1);
    Background background;
    background.backgrounds = std::vector<BackgroundImage>(2);
    two.background = background;
    CheckPointData checkpoints;
    checkpoints.locations = std::vector<CheckPointLocation>(1);
    two.checkpoints = checkpoints;
    tab.setLevelConfig({one, two});

    // When the selected id matches no level, the selected-level count is 0 instead of an error.
    tab.setLevelSelected(UUID()); // names no level
    EXPECT_EQ(tab.countElements(elementCountKind::obstacles, false), 0);
    tab.setLevelSelected(*one.id);
    const struct {
        elementCountKind kind;
        int64_t selected, all;
    } table[] = {
        {elementCountKind::coins, 5, 5},       {elementCountKind::enemies, 2, 2},
        {elementCountKind::friendlies, 1, 1},  {elementCountKind::obstacles, 2, 5},
        {elementCountKind::ground, 0, 1},      {elementCountKind::backgrounds, 0, 2},
        {elementCountKind::checkpoints, 0, 1}, {elementCountKind::shields, 0, 0},
        {elementCountKind::artifacts, 0, 0},
    };
    for (const auto& row : table) {
        // The second argument chooses between all levels (true) and the selected level only
        // (false).
        EXPECT_EQ(tab.countElements(row.kind, false), row.selected) << toString(row.kind);
        EXPECT_EQ(tab.countElements(row.kind, true), row.all) << toString(row.kind);
    }

    // Repeat counts read from a file add up to at most the largest count, in a level and across levels.
    constexpr int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
    // Level one now sums max + 4, which is expected to stay at max. Both levels together still
    // give max, not a wrapped negative.
    c1.repeatCount = max;
    c3.repeatCount = min;
    coins.coins = std::vector<Coin>{c1, c2};
    one.coins = coins;
    two.coins = coins;
    tab.setLevelConfig({one, two});
    EXPECT_EQ(tab.countElements(elementCountKind::coins, false), max);
    EXPECT_EQ(tab.countElements(elementCountKind::coins, true), max);
    coins.coins = std::vector<Coin>{c3, c3};
    two.coins = coins;
    tab.setLevelConfig({one, two});
    // Level two sums min + min and is expected to stay at min. Adding level one's max then gives
    // max + min, which is -1.
    EXPECT_EQ(tab.countElements(elementCountKind::coins, true), max + min);
}

TEST_F(ProjectTabTest, ReloadingShowsTheLevelInAFreshScene) {
    projectTab tab(UUID(), "t");
    const Level a = levelWithId(), b = levelWithId();
    tab.setLevelConfig({a, b});
    selectedObjectModel selected;
    selected.name = "picked";
    tab.setSelectedObject(selected);
    tab.setElementPhase(selectionPhase::Selected);
    const auto before = tab.currentScene();
    // Reloading selects the given level, drops the element selection, and shows the level in a new
    // scene. The old scene loses its back pointer.
    tab.reloadScene(*b.id);
    EXPECT_EQ(tab.levelSelected(), *b.id);
    EXPECT_EQ(tab.elementPhase(), selectionPhase::NotSelected);
    EXPECT_EQ(tab.selectedObject().name, "");
    ASSERT_TRUE(before);
    EXPECT_NE(tab.currentScene(), before);
    EXPECT_EQ(scenelink::owningTab(*before), nullptr);
    EXPECT_EQ(scenelink::owningTab(*tab.currentScene()), &tab);
    // The tab's settings are the scene's after the load.
    EXPECT_EQ(tab.selectedSceneSize(), scenelink::setup(*tab.currentScene()).size);
    EXPECT_EQ(scenelink::size(*tab.currentScene()), tab.selectedSceneSize());
}

TEST_F(ProjectTabTest, DeletingLevels) {
    projectTab tab(UUID(), "t");
    const Level a = levelWithId(), b = levelWithId(), c = levelWithId();
    tab.setLevelConfig({a, b, c});
    tab.refreshLevelList();
    tab.setLevelSelected(*b.id);
    // Here b stays selected but the shown level still becomes a. The dropdown is rebuilt to match
    // the two remaining levels.
    tab.deleteLevel(*c.id); // not the shown level: the first remaining is shown
    ASSERT_EQ(tab.levelConfig().size(), 2u);
    EXPECT_EQ(tab.levelSelected(), *a.id);
    EXPECT_EQ(tab.levelListDropdownValues().size(), 2u);
    EXPECT_TRUE(tab.isProjectDirty()) << "a deleted level changes what a save writes";

    tab.setIsProjectDirty(false);
    // An unknown id removes nothing and leaves the dirty flag unset.
    tab.deleteLevel(UUID()); // no such level: the first is shown again
    EXPECT_EQ(tab.levelConfig().size(), 2u);
    EXPECT_FALSE(tab.isProjectDirty());

    tab.deleteLevel(*a.id);
    EXPECT_TRUE(tab.isProjectDirty());
    const auto scene = tab.currentScene();
    tab.setIsProjectDirty(false);
    // The level list is never left empty. The replacement has a new id and becomes both the
    // selected level and the only dropdown row.
    tab.deleteLevel(*b.id); // the last one: a new default level, edited and shown in a fresh scene
    EXPECT_TRUE(tab.isProjectDirty());
    ASSERT_EQ(tab.levelConfig().size(), 1u);
    EXPECT_NE(*tab.levelConfig()[0].id, *b.id);
    EXPECT_EQ(tab.levelSelected(), *tab.levelConfig()[0].id);
    // Deleting a may have left no scene, so the scene comparison runs only when one existed.
    if (scene) {
        EXPECT_NE(tab.currentScene(), scene);
    }
    ASSERT_EQ(tab.levelListDropdownValues().size(), 1u);
    EXPECT_EQ(tab.levelListDropdownValues()[0].tag, *tab.levelConfig()[0].id);
}

TEST_F(ProjectTabTest, ClearingTheTab) {
    projectTab tab(UUID(), "t");
    tab.setLevelConfig({levelWithId()});
    tab.refreshLevelList();
    tab.setFilePath(path("x.plist"));
    tab.setIsProjectDirty(true);
    tab.setSelectedSceneSize({1, 1});
    selectedDeviceModel device;
    device.fontSize = 3;
    tab.setSelectedDeviceObject(device);
    // clearSelection drops the scene, the levels, the dropdown rows and the device object, and
    // restores the default scene size. It keeps the file path and the dirty flag.
    tab.clearSelection();
    EXPECT_FALSE(tab.currentScene());
    EXPECT_TRUE(tab.levelConfig().empty());
    EXPECT_TRUE(tab.levelListDropdownValues().empty());
    EXPECT_EQ(tab.selectedDeviceObject(), selectedDeviceModel());
    EXPECT_EQ(tab.selectedSceneSize(), currentAppConfig.base.defaultSceneSize);
    EXPECT_EQ(tab.filePath(), path("x.plist"));
    EXPECT_TRUE(tab.isProjectDirty());
}

// Names compare by byte value, so "Level" sorts before "level" because 'L' comes before 'l'.
TEST_F(ProjectTabTest, OrderByName) {
    const struct {
        const char* a;
        const char* b;
        bool less;
    } table[] = {
        {"Level 1", "Level 2", true}, {"Level 2", "Level 1", false}, {"Level", "level", true},
        {"level", "Level", false},    {"same", "same", false},
    };
    for (const auto& row : table) {
        projectTab a(UUID(), row.a), b(UUID(), row.b);
        EXPECT_EQ(a < b, row.less) << row.a << " < " << row.b;
    }
    projectTab x(UUID(), "same"), y(UUID(), "same");
    // Equality also goes by name alone: two tabs with different ids but the same name are equal.
    EXPECT_TRUE(x == y);
    EXPECT_FALSE(x < y || y < x);
}

// Each named ground type maps to a fixed filename. Ground, None and unrecognised or missing types
// take the first non-empty comma-separated entry of image, keeping spaces; the type lookup is
// case-sensitive.
TEST(GroundOrderRows, FromTheGroundSection) {
    const UUID id;
    GroundSection section;
    section.id = id;
    section.image = "rock_a,rock_b";
    section.stack = true;
    section.repeatCount = 3;
    section.distance = "{120, 0.5}";
    const struct {
        std::optional<std::string> type;
        std::string image;
        groundBaseType expectedType;
        const char* filename;
    } table[] = {
        {"Lava", "rock_a,rock_b", groundBaseType::Lava, "lava_top"},
        {"Water", "x", groundBaseType::Water, "trough_top_one"},
        {"BrightWater", "x", groundBaseType::BrightWater, "brightWater_ground"},
        {"MuddyWater", "x", groundBaseType::MuddyWater, "muddyWater_ground"},
        {"Spike", "x", groundBaseType::Spike, "spikes_1"},
        {"ToxicGreen", "x", groundBaseType::ToxicGreen, "toxicGreen_ground"},
        {"Ground", "rock_a,rock_b", groundBaseType::Ground, "rock_a"},
        {"None", ",,rock_b", groundBaseType::None, "rock_b"},
        {"Ground", " a", groundBaseType::Ground, " a"}, // blanks kept
        {"Ground", "", groundBaseType::Ground, ""},
        {"lava", "rock", groundBaseType::Ground, "rock"}, // names no type
        {std::nullopt, "rock", groundBaseType::Ground, "rock"},
    };
    for (const auto& row : table) {
        section.groundType = row.type;
        section.image = row.image;
        // Only groundType and image change between rows; the other section fields are checked once
        // after the loop.
        const groundOrderItem item = scenelink::groundRow(section, "ground_7");
        EXPECT_EQ(item.groundType, row.expectedType) << row.type.value_or("-");
        EXPECT_EQ(item.filename, row.filename) << row.type.value_or("-") << " " << row.image;
    }
    const groundOrderItem item = scenelink::groundRow(section, "ground_7");
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(item.name, "ground_7");
    EXPECT_TRUE(item.stacked);
    EXPECT_EQ(item.repeatCount, 3);
    // The distance string "{120, 0.5}" is parsed into width 120 and height 0.5.
    EXPECT_EQ(item.distance, (CGSize{120, 0.5}));

    // With no section, groundRow falls back to Ground, an empty filename, zero distance and no
    // stacking, and makes a new id on every call.
    const groundOrderItem bare = scenelink::groundRow(std::nullopt, "");
    EXPECT_EQ(bare.groundType, groundBaseType::Ground);
    EXPECT_EQ(bare.filename, "");
    EXPECT_EQ(bare.distance, (CGSize{0, 0}));
    EXPECT_FALSE(bare.stacked);
    EXPECT_NE(bare.id, scenelink::groundRow(std::nullopt, "").id); // a fresh id each time
}

// Switching levels copies the scene's current nodes back into the level being left, so edits made
// in the scene survive.
TEST_F(ProjectTabTest, LeavingALevelWritesItsSceneBack) {
    auto tab = projectTab::make(UUID(), "Level");
    Level first = newLevelRecord();
    first.obstacles = std::vector<trovalinth::ObstacleLevelItem>(2);
    const Level second = newLevelRecord();
    tab->setLevelConfig({first, second});
    tab->reloadScene(*first.id);
    ASSERT_EQ(tab->currentScene()->obstacleNodes->children().size(), 2u);
    // Removing one of the two obstacle nodes directly in the scene stands in for an edit made in
    // the editor.
    tab->currentScene()->obstacleNodes->children().front()->removeFromParent();

    tab->reloadScene(*second.id);
    // After the switch, the first level records the one remaining obstacle, while the second level
    // stays empty.
    EXPECT_EQ(tab->levelConfig()[0].obstacles->size(), 1u);
    EXPECT_TRUE(tab->levelConfig()[1].obstacles->empty());
    tab->clearSelection();
}
