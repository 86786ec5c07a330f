/*
 * Tests for SceneSettings on the ModelTest fixture, which covers start-up from stored defaults,
 * change signals, tab naming and closing, level moves, zoomed scroller size, scene sizes, file
 * reveal, saving and the ground order sheet. The fixture holds the stored defaults and the flags
 * and paths the constructor writes (workspacePathMissing, workingSpacePath,
 * suppressPermissionPanel, firstTimeViewDisplayed), along with the captured console output.
 * Defaults must be set before a SceneSettings is constructed, because the constructor is where
 * they are read. Each test builds its own SceneSettings, so no tabs or selection carry over
 * between tests.
 */
#include "model_fixture.h"

#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <limits>

using namespace stagewright;
using stagewright::testing::ModelTest;
using stagewright::testing::SignalCounter;

namespace {

class SceneSettingsTest : public ModelTest {
protected:
    // Gives the names in projectTabs order, so that a whole tab list can be compared with one
    // vector.
    std::vector<std::string> tabNames(const SceneSettings& s) const {
        std::vector<std::string> names;
        for (const auto& tab : s.projectTabs())
            names.push_back(tab->name());
        return names;
    }
};

} // namespace

// With stored flags but no stored workspace path, the constructor copies the flags out, marks the
// path as missing and opens one placeholder tab named "Initialization", which it selects.
TEST_F(SceneSettingsTest, StartUpWithoutAStoredWorkspace) {
    defaults.defaults().setBool("isDark", true);
    defaults.defaults().setBool("firstTimeViewDisplayed", true);
    // Cleared first so that the expectation below shows it is the constructor that sets it to
    // true.
    suppressPermissionPanel = false;
    SceneSettings settings;
    EXPECT_TRUE(workspacePathMissing);
    EXPECT_TRUE(workingSpacePath.empty());
    EXPECT_TRUE(suppressPermissionPanel);
    EXPECT_TRUE(settings.isDark());
    EXPECT_TRUE(firstTimeViewDisplayed);
    ASSERT_EQ(settings.projectTabs().size(), 1u);
    EXPECT_EQ(settings.projectTabs()[0]->name(), "Initialization");
    EXPECT_EQ(settings.selectedProjectTab(), settings.projectTabs()[0]);
    EXPECT_EQ(settings.tabSelected(), settings.projectTabs()[0]->id());
    EXPECT_EQ(settings.selectedInspectorTabButton(), -1);
    EXPECT_EQ(settings.scaledValue(), "1.00");
    EXPECT_FALSE(settings.objectToCopy());
    // The placeholder's scene has the workspace's default size.
    ASSERT_TRUE(settings.selectedProjectTab()->currentScene());
    EXPECT_EQ(settings.scrollerViewSize(), scenelink::size(*settings.selectedProjectTab()->currentScene()));
    EXPECT_EQ(settings.scrollerViewSize(), currentAppConfig.base.defaultSceneSize);
}

// An empty stored path counts as missing, the same as no path, and flags that were never stored
// read as false.
TEST_F(SceneSettingsTest, StartUpReadsAbsentFlagsAsFalseAndAnEmptyPathAsAbsent) {
    defaults.defaults().setString("workingSpacePath", "");
    SceneSettings settings;
    EXPECT_TRUE(workspacePathMissing);
    EXPECT_FALSE(settings.isDark());
    EXPECT_FALSE(firstTimeViewDisplayed);
}

// A stored path to a folder that does not exist is not reported as missing, but it is not taken as
// the workspace either, and no "Selected workspace" line is printed.
TEST_F(SceneSettingsTest, StartUpWithAWorkspaceThatIsGone) {
    defaults.defaults().setString("workingSpacePath", path("gone/"));
    SceneSettings settings;
    EXPECT_FALSE(workspacePathMissing);
    EXPECT_TRUE(workingSpacePath.empty());
    ASSERT_EQ(settings.projectTabs().size(), 1u);
    EXPECT_FALSE(printedStartingWith("Selected workspace: "));
}

// A setter emits its own signal and the general changed signal only when the value differs, so the
// second setIsDark(true) emits nothing, and setting an empty recent list on an empty list emits
// nothing.
TEST_F(SceneSettingsTest, PublishedFieldsSignalOnlyRealChanges) {
    SceneSettings settings;
    SignalCounter dark(&settings, &SceneSettings::isDarkChanged);
    SignalCounter any(&settings, &SceneSettings::changed);
    settings.setIsDark(true);
    settings.setIsDark(true);
    EXPECT_EQ(dark.count(), 1);
    EXPECT_EQ(any.count(), 1);
    SignalCounter rows(&settings, &SceneSettings::recentDocumentItemsListChanged);
    settings.setRecentDocumentItemsList({});
    EXPECT_EQ(rows.count(), 0);
    settings.setRecentDocumentItemsList({recentDocumentItem{"a.plist", "/x/", UUID()}});
    EXPECT_EQ(rows.count(), 1);
}

// The new tab is numbered one above the highest positive number that follows "Untitled " in an
// open tab's name. For example, 2, 9 and 5 give "Untitled 10". The largest int64 has no successor,
// so that name is skipped and the result is "Untitled 1".
TEST_F(SceneSettingsTest, NewTabsAreNumberedAboveTheHighest) {
    const struct {
        std::vector<std::string> open;
        std::string expected;
    } table[] = {
        {{}, "Untitled 1"},
        {{"Untitled 1", "Untitled 3"}, "Untitled 4"},
        {{"Untitled"}, "Untitled 1"},                     // no number
        {{"Untitled 03"}, "Untitled 4"},                  // leading zero
        {{"Untitled +2"}, "Untitled 3"},                  // a sign is allowed
        {{"Untitled -5"}, "Untitled 1"},                  // below 1
        {{"Level", "Untitled 2x"}, "Untitled 1"},         // not a number
        {{"My Untitled 7"}, "Untitled 1"},                // must start with "Untitled"
        {{"Untitled 9223372036854775807"}, "Untitled 1"}, // no number can follow it
        {{"Untitled 2", "Untitled 9", "Untitled 5"}, "Untitled 10"},
    };
    // A fresh SceneSettings for each row keeps the tabs of earlier rows out of the numbering.
    for (const auto& row : table) {
        SceneSettings settings;
        std::vector<projectTabPtr> tabs;
        for (const auto& name : row.open)
            tabs.push_back(projectTab::make(UUID(), name));
        settings.setProjectTabs(tabs);
        settings.newLevel();
        const auto& tab = settings.projectTabs().back();
        EXPECT_EQ(tab->name(), row.expected);
        EXPECT_EQ(settings.selectedProjectTab(), tab);
        EXPECT_EQ(settings.tabSelected(), tab->id());
        // A tab made by newLevel starts with exactly one level, which is selected and has one
        // dropdown row, and the tab is not dirty.
        ASSERT_EQ(tab->levelConfig().size(), 1u);
        EXPECT_EQ(tab->levelSelected(), *tab->levelConfig()[0].id);
        ASSERT_EQ(tab->levelListDropdownValues().size(), 1u);
        EXPECT_FALSE(tab->isProjectDirty());
    }
}

TEST_F(SceneSettingsTest, ClosingTabs) {
    SceneSettings settings;
    const auto placeholder = settings.projectTabs()[0];
    // Closing the only tab puts a new "Untitled 1" in its place and empties the closed tab,
    // dropping its scene and its levels.
    settings.closeProjectTab(placeholder->id());
    ASSERT_EQ(tabNames(settings), std::vector<std::string>{"Untitled 1"}); // the only tab is replaced
    EXPECT_EQ(settings.selectedProjectTab(), settings.projectTabs()[0]);
    EXPECT_FALSE(placeholder->currentScene());
    EXPECT_TRUE(placeholder->levelConfig().empty());

    settings.newLevel();
    settings.newLevel();
    ASSERT_EQ(tabNames(settings), (std::vector<std::string>{"Untitled 1", "Untitled 2", "Untitled 3"}));
    EXPECT_EQ(settings.selectedProjectTab()->name(), "Untitled 3");
    // After a tab is closed, the first remaining tab is the selected one, even though the closed
    // tab was not the selected one.
    settings.closeProjectTab(settings.projectTabs()[1]->id()); // not the selected one
    EXPECT_EQ(tabNames(settings), (std::vector<std::string>{"Untitled 1", "Untitled 3"}));
    EXPECT_EQ(settings.selectedProjectTab(), settings.projectTabs()[0]);
    EXPECT_EQ(settings.tabSelected(), settings.projectTabs()[0]->id());

    // An id that matches no tab, and no id at all, are both ignored.
    settings.closeProjectTab(UUID());
    settings.closeProjectTab(std::nullopt);
    EXPECT_EQ(settings.projectTabs().size(), 2u);
}

TEST_F(SceneSettingsTest, MovingLevels) {
    SceneSettings settings;
    settings.newLevel();
    const auto tab = settings.selectedProjectTab();
    EXPECT_FALSE(tab->isProjectDirty()) << "a new tab's first level is no edit";
    // Adding a level changes what a save writes.
    settings.addNewLevel();
    EXPECT_TRUE(tab->isProjectDirty());
    tab->setIsProjectDirty(false);
    settings.addNewLevel();
    EXPECT_TRUE(tab->isProjectDirty());
    // Reads the current order afresh on each call.
    auto ids = [&] {
        std::vector<UUID> out;
        for (const auto& l : tab->levelConfig())
            out.push_back(*l.id);
        return out;
    };
    // Three ids: the first level, followed by the two added ones.
    const auto start = ids();
    // A level without id shows every refresh of the level list (its row gets a new tag each time).
    auto levels = tab->levelConfig();
    levels.emplace_back().id.reset();
    tab->setLevelConfig(levels);
    auto lastTag = [&] { return tab->levelListDropdownValues().back().tag; };
    tab->refreshLevelList();
    // The last row's tag is kept so that a later refresh can be detected by a change in the tag.
    UUID tag = lastTag();

    tab->setIsProjectDirty(false);
    settings.moveLevelUp(start[0]); // the first level stays first; the list is still refreshed
    EXPECT_EQ(tab->levelConfig()[0].id, start[0]);
    EXPECT_NE(lastTag(), tag);
    EXPECT_FALSE(tab->isProjectDirty()) << "nothing moved";
    tag = lastTag();
    settings.moveLevelUp(UUID()); // no such level: nothing, not even a refresh
    EXPECT_EQ(lastTag(), tag);
    EXPECT_FALSE(tab->isProjectDirty());

    // Each move changes the order a save writes.
    settings.moveLevelUp(start[2]);
    EXPECT_TRUE(tab->isProjectDirty());
    tab->setIsProjectDirty(false);
    // The order starts as 0,1,2. Moving start[2] up gives 0,2,1, and moving start[0] down then
    // gives 2,0,1.
    settings.moveLevelDown(start[0]);
    EXPECT_TRUE(tab->isProjectDirty());
    std::vector<UUID> order;
    for (size_t i = 0; i < 3; ++i)
        order.push_back(*tab->levelConfig()[i].id);
    EXPECT_EQ(order, (std::vector<UUID>{start[2], start[0], start[1]}));
    // Dropdown rows follow the new order and are tagged with the level ids.
    EXPECT_EQ(tab->levelListDropdownValues()[0].tag, start[2]);

    // The id-less level is dropped so that start[1] becomes the last level.
    levels = tab->levelConfig();
    levels.pop_back();
    tab->setLevelConfig(levels);
    tab->setIsProjectDirty(false);
    settings.moveLevelDown(start[1]); // the last level stays last
    EXPECT_EQ(tab->levelConfig().back().id, start[1]);
    EXPECT_FALSE(tab->isProjectDirty());
}

TEST_F(SceneSettingsTest, ScrollerViewSizeFollowsTheZoom) {
    SceneSettings settings;
    // Without a scene the area is 800 x 400 at zoom 1.
    settings.selectedProjectTab()->setCurrentScene(nullptr);
    // The size is the base area times the parsed zoom. Text with blanks, text that does not parse,
    // zero, negative, not-a-number, infinite and out-of-range values all leave the zoom at 1. For
    // example, "5e-1" parses to 0.5, which gives 400 x 200.
    const struct {
        const char* text;
        CGSize size;
    } table[] = {
        {"2.00", {1600, 800}}, {"1.50", {1200, 600}}, {" 1.5", {800, 400}},  {"1.5 ", {800, 400}},
        {"abc", {800, 400}},   {"", {800, 400}},      {"0", {800, 400}},     {"-2", {800, 400}},
        {"nan", {800, 400}},   {"inf", {800, 400}},   {"1e400", {800, 400}}, {"5e-1", {400, 200}},
    };
    for (const auto& row : table) {
        settings.updateScrollerViewSize(row.text);
        EXPECT_EQ(settings.scrollerViewSize(), row.size) << row.text;
    }
    // Each update prints the parsed value and the new size, and this checks the line printed for
    // "1.50".
    EXPECT_TRUE(printed("new value: 1.50  scrollerViewSize: (1200.0, 600.0)"));
    // With no selected tab, the default area is still used as the base.
    settings.setSelectedProjectTab(nullptr);
    settings.updateScrollerViewSize("0.5");
    EXPECT_EQ(settings.scrollerViewSize(), (CGSize{400, 200}));

    // With a scene, its size.
    settings.newLevel();
    const auto& scene = settings.selectedProjectTab()->currentScene();
    ASSERT_TRUE(scene);
    // Once the scene is resized to 1000 x 500, that size is the base: 1.5 gives 1500 x 750, and
    // invalid text falls back to 1000 x 500.
    scenelink::apply(*scene, {{1000, 500}});
    settings.updateScrollerViewSize("1.50");
    EXPECT_EQ(settings.scrollerViewSize(), (CGSize{1500, 750}));
    settings.updateScrollerViewSize("x");
    EXPECT_EQ(settings.scrollerViewSize(), (CGSize{1000, 500}));
}

// setSceneSize changes only the first defaultDevice row and leaves other devices and later
// duplicates alone. On an empty list it does nothing and adds no row.
TEST_F(SceneSettingsTest, SceneSizeOfTheDefaultDevice) {
    SceneSettings settings;
    settings.setSceneSize({1, 2}); // no rows: nothing
    EXPECT_TRUE(settings.sceneSizesList().empty());
    settings.setSceneSizesList({{deviceName::iPad, {10, 10}, UUID()},
                                {deviceName::defaultDevice, {20, 20}, UUID()},
                                {deviceName::defaultDevice, {30, 30}, UUID()}});
    settings.setSceneSize({874, 402});
    EXPECT_EQ(settings.sceneSizesList()[0].size, (CGSize{10, 10}));
    EXPECT_EQ(settings.sceneSizesList()[1].size, (CGSize{874, 402}));
    EXPECT_EQ(settings.sceneSizesList()[2].size, (CGSize{30, 30}));
}

TEST_F(SceneSettingsTest, ShowInFinderRevealsTheTabsFile) {
    std::vector<std::string> revealed;
    auto previous = SceneSettings::fileRevealer();
    // The revealer is a static, replaceable hook. It is swapped here for a recorder and restored
    // afterwards so that later tests get the previous one back.
    SceneSettings::fileRevealer() = [&](const std::string& p) { revealed.push_back(p); };
    SceneSettings settings;
    // A tab with no file path calls the revealer not at all, so only one path is recorded.
    settings.showInFinder(); // no file: nothing to reveal
    settings.selectedProjectTab()->setFilePath(path("Level 1.plist"));
    settings.showInFinder();
    SceneSettings::fileRevealer() = previous;
    EXPECT_EQ(revealed, std::vector<std::string>{path("Level 1.plist")});
}

TEST_F(SceneSettingsTest, SavingReportsWhyItFailed) {
    SceneSettings settings;
    settings.newLevel();
    const auto tab = settings.selectedProjectTab();
    tab->setIsProjectDirty(true);

    // Without a path nothing is written, and the single error names the missing file name.
    SaveResult noFile = settings.saveLevel(std::nullopt);
    EXPECT_FALSE(noFile.saved);
    EXPECT_EQ(noFile.errors, std::vector<std::string>{"File name not specified."});

    // A location where the save fails does not become the tab's file.
    const std::string unreachable = path("missing folder/Level.plist");
    SaveResult missing = settings.saveLevel(unreachable);
    EXPECT_FALSE(missing.saved);
    ASSERT_FALSE(missing.errors.empty());
    EXPECT_NE(missing.errors[0].find("cannot be reached"), std::string::npos) << missing.errors[0];
    EXPECT_FALSE(tab->filePath());
    EXPECT_TRUE(tab->isProjectDirty());

    // A successful save makes the path the tab's file, clears the dirty flag and prints the result
    // in its description form.
    SaveResult ok = settings.saveLevel(path("Level.plist"));
    EXPECT_TRUE(ok.saved) << (ok.errors.empty() ? "" : ok.errors[0]);
    EXPECT_TRUE(ok.errors.empty());
    EXPECT_EQ(tab->filePath(), path("Level.plist"));
    EXPECT_FALSE(tab->isProjectDirty());
    EXPECT_TRUE(printed("Save project result: (saved: true, errors: [])"));
}

// reloadGroundOrderItems queues the rebuild on the event loop instead of rebuilding at once.
TEST_F(SceneSettingsTest, GroundOrderRowsAreRebuiltOnTheNextTurn) {
    SceneSettings settings;
    groundOrderItem stale;
    stale.name = "old";
    settings.setGroundOrderItems({stale});
    settings.setSelectedProjectTab(nullptr);
    settings.reloadGroundOrderItems();
    // Deferred: a reader right after the call still sees the old rows.
    EXPECT_EQ(settings.groundOrderItems().size(), 1u);
    EXPECT_FALSE(settings.isGroundInspectorPresented());
    // Runs the queued rebuild. With no selected tab, this leaves no rows but still presents the
    // inspector.
    QCoreApplication::processEvents();
    EXPECT_TRUE(settings.groundOrderItems().empty());
    EXPECT_TRUE(settings.isGroundInspectorPresented()); // also without rows
}

TEST(SaveResults, PrintedForm) {
    // The description lists errors quoted and comma-separated inside brackets.
    EXPECT_EQ(description(SaveResult{true, {}}), "(saved: true, errors: [])");
    EXPECT_EQ(description(SaveResult{false, {"a", "b"}}), "(saved: false, errors: [\"a\", \"b\"])");
}

TEST_F(SceneSettingsTest, GroundOrderFromTheShownScene) {
    const std::string ws = path("Game/");
    // The workspace folder is made and filled before it is opened, and the image is saved into
    // Assets/Images/Ground so that sections naming "dirt" can find it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ws)));
    ASSERT_TRUE(createWorkspace(ws));
    SceneSettings settings;
    ASSERT_TRUE(settings.openWorkspace(ws));
    QImage dirt(100, 40, QImage::Format_ARGB32);
    dirt.fill(Qt::darkGreen);
    ASSERT_TRUE(dirt.save(QString::fromStdString(ws + "Assets/Images/Ground/dirt.png")));

    settings.newLevel();
    const auto tab = settings.selectedProjectTab();
    std::vector<Level> levels = tab->levelConfig();
    // Three sections with repeat counts 1, 2 and 3. The middle one is Lava, offset by "{120,0}".
    std::vector<GroundSection> ground(3);
    for (size_t i = 0; i < ground.size(); ++i) {
        ground[i].image = "dirt";
        ground[i].repeatCount = static_cast<int64_t>(i + 1);
    }
    ground[1].groundType = "Lava";
    ground[1].distance = "{120,0}";
    levels[0].ground = ground;
    // A level of its own: showing it writes the scene of the blank level back into that level, not
    // over this one.
    levels[0].id = UUID();
    tab->setLevelConfig(levels);
    tab->reloadScene(*levels[0].id);

    settings.reloadGroundOrderItems();
    QCoreApplication::processEvents();
    const auto rows = settings.groundOrderItems();
    ASSERT_EQ(rows.size(), 3u);
    const auto& nodes = tab->currentScene()->groundNodes->children();
    ASSERT_EQ(nodes.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, nodes[i]->name); // the sheet finds the node again by its name
        EXPECT_EQ(rows[i].id, *ground[i].id);
        EXPECT_EQ(rows[i].repeatCount, static_cast<int64_t>(i + 1));
    }
    EXPECT_EQ(rows[0].filename, "dirt");
    // A Lava section's row shows "lava_top" as its file instead of the section's own image, and
    // its distance text is parsed into a size.
    EXPECT_EQ(rows[1].filename, "lava_top");
    EXPECT_EQ(rows[1].distance, (CGSize{120, 0}));
    EXPECT_TRUE(settings.isGroundInspectorPresented());

    // The sheet's order numbers the nodes and shows the level again.
    const auto before = tab->currentScene();
    // Applying an order rewrites the selected level's ground in the row order and rebuilds the
    // scene, which is why the scene pointer changes.
    tab->applyGroundOrder({rows[2], rows[0], rows[1]});
    EXPECT_NE(tab->currentScene(), before);
    const auto& reordered = *tab->selectedLevel()->ground;
    ASSERT_EQ(reordered.size(), 3u);
    EXPECT_EQ(reordered[0].id, ground[2].id);
    EXPECT_EQ(reordered[1].id, ground[0].id);
    EXPECT_EQ(reordered[2].id, ground[1].id);
}
