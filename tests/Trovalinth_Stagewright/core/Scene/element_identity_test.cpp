// Every element its own identity: a pasted element shares no record id with its source, the write-back
// keeps a hidden ground section as its own entry (never found by an id), and a file in which items
// share an id opens, is reported once per id and is written back with every item, its ids as written.

#include "../model_fixture.h"
#include "scene_support.h"

#include "Trovalinth_Stagewright/Model/LevelFile.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <algorithm>
#include <set>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;
using Pub = stagewright::publishedElementList;

namespace {

// Checks that record ids stay distinct per element through copy, paste, hide, save and reopen, and
// that items already sharing an id in a file all survive. The ElementIdentity fixture gives each
// test a fresh TestWorkspace holding a "dirt" ground image and a "crate" obstacle image. openWith
// writes the given levels to the test's file and hands off to reopen, which opens that file
// through SceneSettings and returns the selected tab. The tests build records with the section
// helper, act on the scene, and then read nodes back with elements or nested ids with collectIds.
std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

// The image is "dirt", matching the ground image SetUp adds; the bottom layer is the label the
// last test reads to check the saved order.
trovalinth::GroundSection section(const std::string& bottom) {
    trovalinth::GroundSection s;
    s.image = "dirt";
    s.zPosition = 50;
    s.imageBottomLayer = bottom;
    return s;
}

// Every id a value holds, in the order met.
template <class T> void collectIds(const T& value, std::vector<platform::UUID>& into) {
    // Dispatch is decided at compile time: a set optional is unwrapped, a vector is walked item by
    // item, and a record is walked field by field; any other type (text, numbers) matches no
    // branch and adds nothing.
    if constexpr (platform::plist::isOptional<T>) {
        if (value) collectIds(*value, into);
    } else if constexpr (platform::plist::isVector<T>) {
        for (const auto& item : value)
            collectIds(item, into);
    } else if constexpr (platform::plist::Record<T>) {
        platform::plist::forEachField(value, [&](const char* key, const auto& field) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>,
                                         std::optional<platform::UUID>>) {
                // Only a set optional<UUID> under the key "id" is taken; an optional UUID kept
                // under any other key is skipped.
                if (field && std::string_view(key) == "id") into.push_back(*field);
            } else {
                collectIds(field, into);
            }
        });
    }
}

// SetUp creates the workspace after the base setup, and TearDown releases it before the base
// teardown, the reverse order; file names the plist every test writes and reopens.
class ElementIdentity : public stagewright::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        workspace = std::make_unique<TestWorkspace>();
        workspace->addImage(sceneObjectType::ground, "dirt", 32, 16);
        workspace->addImage(sceneObjectType::obstacles, "crate", 20, 20);
        file = path("Level.plist");
    }
    void TearDown() override {
        workspace.reset();
        ModelTest::TearDown();
    }

    // The levels written to the test's file and opened in a new tab of `settings`, the first shown.
    std::shared_ptr<projectTab> openWith(SceneSettings& settings,
                                         const std::vector<trovalinth::Level>& levels) {
        // EXPECT rather than ASSERT, since gtest's ASSERT can only be used in functions returning
        // void; a failed write still goes on to the open.
        EXPECT_TRUE(writeLevelFile(levels, file).saved);
        return reopen(settings);
    }
    std::shared_ptr<projectTab> reopen(SceneSettings& settings) {
        // The open's message is streamed only when the open fails, so it explains the failure.
        const OpenLevelResult opened = settings.openLevel(file);
        EXPECT_TRUE(opened.opened) << opened.message;
        // Opening selects the new tab, so the selected tab is the one just opened.
        return settings.selectedProjectTab();
    }

    std::unique_ptr<TestWorkspace> workspace;
    std::string file;
};

} // namespace

TEST_F(ElementIdentity, APastedElementSharesNoRecordIdWithItsSource) {
    TabWithScene t;
    auto crate = plainElement(sceneObjectType::obstacles, {20, 20});
    crate->name = "crate";
    // The crate gets obstacle overrides with collision masks, an animation with one cycle end, a
    // sound and a device, so that several nested records can each carry an id.
    crate->obstacleOverrides = trovalinth::Obstacle();
    crate->obstacleOverrides->collisionMasks = trovalinth::CollisionDetection();
    trovalinth::AnimationProperty animation;
    animation.cycleEndProperties =
        std::vector<trovalinth::CycleEndProperties>{trovalinth::CycleEndProperties()};
    crate->animationOverrides = animation;
    crate->soundEffects =
        std::vector{trovalinth::GameSound::make(platform::UUID(), "hit", "thud", "wav", 1, false)};
    crate->devices = std::vector{device("defaultDevice", "{10,0}")};
    t.scene->obstacleNodes->addChild(crate);
    auto ground = plainElement(sceneObjectType::ground, {32, 16});
    ground->name = "ground";
    ground->groundSection = section("s0");
    t.scene->groundNodes->addChild(ground);

    // The same check is run for an obstacle and a ground section, each on its own layer.
    for (const auto& [source, layer] :
         {std::pair{crate, t.scene->obstacleNodes}, std::pair{ground, t.scene->groundNodes}}) {
        SCOPED_TRACE(source->name);
        t.select(source->name);
        t.scene->copySelectedElement();
        t.scene->pasteElement();
        // The paste is taken to be the layer's last element; ASSERT_NE stops the test if that is
        // still the source.
        const auto copy = elements(layer).back();
        ASSERT_NE(copy, source);
        std::vector<platform::UUID> before, after;
        // One pass fills before from the source and after from the copy, reading the same four
        // fields in the same order.
        for (const elementNode* node : {source.get(), copy.get()}) {
            auto& ids = node == source.get() ? before : after;
            collectIds(node->obstacleOverrides, ids);
            collectIds(node->groundSection, ids);
            collectIds(node->animationOverrides, ids);
            collectIds(node->soundEffects, ids);
        }
        // Without this check, a source with no ids would pass every check below trivially.
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(after.size(), before.size()) << "every id the source has, the copy has one of its own";
        std::set<platform::UUID> all(before.begin(), before.end());
        all.insert(after.begin(), after.end());
        // The union has as many ids as the two lists together only if no id repeats anywhere, e.g.
        // 3 + 3 ids must give 6; a single shared id gives 5.
        EXPECT_EQ(all.size(), before.size() + after.size());
    }
    crate->removeFromParent();
    ground->removeFromParent();
}

TEST_F(ElementIdentity, APastedGroundSectionHiddenAndShownAgainIsSavedBesideItsSource) {
    SceneSettings settings;
    trovalinth::Level level;
    level.settings.size = "{640,480}";
    level.ground = std::vector{section("s0")};
    auto tab = openWith(settings, {level});
    ASSERT_TRUE(tab && tab->currentScene());
    auto scene = tab->currentScene();
    ASSERT_EQ(elements(scene->groundNodes).size(), 1u);

    // Copy, Paste, hide the copy, show the level again, Save.
    elements(scene->groundNodes)[0]->selectElement();
    scene->copySelectedElement();
    scene->pasteElement();
    ASSERT_EQ(elements(scene->groundNodes).size(), 2u);
    elements(scene->groundNodes)[1]->selectElement();
    // Sets isVisible to false on the selected element, which is the pasted copy.
    scene->updateSelectedElement(Pub::isVisible, false, true);
    tab->reloadScene(tab->levelSelected());
    // After the reload the hidden copy is not drawn, so the scene shows 1 node while the save
    // below must still write 2 entries.
    EXPECT_EQ(elements(tab->currentScene()->groundNodes).size(), 1u);
    ASSERT_TRUE(settings.saveLevel(std::nullopt).saved);

    tab = reopen(settings);
    const auto& ground = *tab->levelConfig().at(0).ground;
    ASSERT_EQ(ground.size(), 2u) << "the hidden copy is kept";
    // EXPECT_NE against false accepts both an unset flag and true.
    EXPECT_NE(ground[0].isVisible, false);
    EXPECT_EQ(ground[1].isVisible, false);
    EXPECT_NE(ground[0].id, ground[1].id);
}

TEST_F(ElementIdentity, AFileWhoseItemsShareAnIdKeepsThemAllAndSaysSoOnce) {
    SceneSettings settings;
    trovalinth::Level level;
    level.settings.size = "{640,480}";
    const platform::UUID shared;
    std::vector<trovalinth::GroundSection> ground{section("shown"), section("hidden"), section("other")};
    // Two ground sections share the id, and the second is hidden, so one of the pair is not drawn.
    ground[0].id = ground[1].id = shared;
    ground[1].isVisible = false;
    level.ground = ground;
    trovalinth::ObstacleLevelItem crate;
    crate.elementName = "crate";
    crate.properties = trovalinth::Obstacle();
    crate.properties->id = shared;
    // Two copies of the crate add two more items with the same id: 4 in all, while the third
    // section keeps its own.
    level.obstacles = std::vector{crate, crate};
    auto tab = openWith(settings, {level});
    ASSERT_TRUE(tab);
    const std::string line =
        "4 items of the level file share the id " + shared.uuidString() + "; each is kept as its own.";
    // The message is counted over the captured output, so it must appear exactly once for the one
    // shared id, not once per item.
    EXPECT_EQ(std::count(output.lines().begin(), output.lines().end(), line), 1);
    // 2 of the 3 ground sections are drawn, since the hidden one is not; both obstacles are.
    EXPECT_EQ(elements(tab->currentScene()->groundNodes).size(), 2u);
    EXPECT_EQ(elements(tab->currentScene()->obstacleNodes).size(), 2u);

    // Saved (after the level was shown again) and reopened: every item, each id as written.
    tab->reloadScene(tab->levelSelected());
    ASSERT_TRUE(settings.saveLevel(std::nullopt).saved);
    tab = reopen(settings);
    const trovalinth::Level& saved = tab->levelConfig().at(0);
    ASSERT_EQ(saved.ground->size(), 3u);
    std::vector<std::string> order;
    for (const auto& s : *saved.ground)
        order.push_back(s.imageBottomLayer.value_or(""));
    // The file order is kept, with the hidden section still in the middle.
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "hidden", "other"}));
    EXPECT_EQ((*saved.ground)[0].id, shared);
    EXPECT_EQ((*saved.ground)[1].id, shared);
    // The third section keeps whatever id it was written with.
    EXPECT_EQ((*saved.ground)[2].id, ground[2].id);
    ASSERT_EQ(saved.obstacles->size(), 2u);
    for (const auto& item : *saved.obstacles)
        EXPECT_EQ(item.properties->id, shared);
}
