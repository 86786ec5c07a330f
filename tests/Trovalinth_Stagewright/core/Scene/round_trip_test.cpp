// A level file opened in the editor, written back from its scene and saved: the saved file equals the
// original apart from the values an open renews, two saves are the same bytes, what the live scene's
// frames move is not saved, each kind of edit changes exactly its own key, the engine reads the saved
// file and builds the same nodes from it, and an element added from the object library opens again
// where and as it was shown.

#include "../model_fixture.h"
#include "plist_diff.h"
#include "scene_support.h"

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Globals/libraryversion.h"
#include "Trovalinth/Helpers/CreateCharacterHelper.h"
#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "platform/foundation/files.h"
#include "platform/scene/physics.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

const std::string kFixtures = std::string(TROVALINTH_FIXTURES) + "/scene/roundtrip/";

std::string join(const std::set<std::string>& paths) {
    std::string out;
    for (const auto& p : paths)
        out += "\n  " + p;
    return out;
}

std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

// What an open renews: every level's id and the ids of the level-wide sounds (background,
// checkpoints, coins, artifacts, shields, level end) of the levels that have them.
std::set<std::string> renewedByAnOpen() {
    std::set<std::string> paths = {"levels[0].id", "levels[1].id"};
    for (const char* sound :
         {"background.soundEffects[0]", "background.soundEffects[1]", "checkpoints.soundEffects[0]",
          "coins.soundEffects[0]", "artifacts.soundEffects[0]", "shields.soundEffects[0]",
          "levelEnd.soundEffects[0]"})
        paths.insert(std::string("levels[0].") + sound + ".id");
    return paths;
}

// What the designer sees of a selected element: its place in the scene and the gravity the inspector
// and its body show.
struct Shown {
    platform::CGPoint position;
    bool useGravity = false;
    bool inspectorGravity = false;
    bool bodyGravity = false;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << platform::description(s.position) << " gravity " << s.useGravity << " inspector "
               << s.inspectorGravity << " body " << s.bodyGravity;
}

Shown shownWhenSelected(sceneEditor& scene, const std::shared_ptr<elementNode>& node) {
    scene.selectNode(node);
    const projectTab* tab = scene.owningTab();
    return Shown{node->position.get(), node->property_useGravity, tab && tab->selectedObject().useGravity,
                 node->physicsBody && node->physicsBody->affectedByGravity};
}

class RoundTrip : public stagewright::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        workspace = std::make_unique<TestWorkspace>();
        using K = sceneObjectType;
        for (auto [kind, name] : std::vector<std::pair<K, std::string>>{{K::background, "sky"},
                                                                        {K::background, "hills"},
                                                                        {K::background, "clouds"},
                                                                        {K::ground, "dirt"},
                                                                        {K::obstacles, "saw"},
                                                                        {K::obstacles, "crate"},
                                                                        {K::character, "slime"},
                                                                        {K::character, "bee"},
                                                                        {K::coin, "coin"},
                                                                        {K::coin, "coin_gold"},
                                                                        {K::checkpoint, "flag"},
                                                                        {K::checkpoint, "flag_red"},
                                                                        {K::shield, "shield"},
                                                                        {K::shield, "shield_gold"},
                                                                        {K::artifact, "gem"},
                                                                        {K::artifact, "gem_ruby"}})
            workspace->addImage(kind, name, 32, 24);
        obstacleList = std::get<trovalinth::ObstacleConfig>(trovalinth::loadConfiguration(
            kFixtures + "ObstacleList.plist", trovalinth::configType::obstacles));
        characterList = std::get<trovalinth::CharacterConfig>(trovalinth::loadConfiguration(
            kFixtures + "CharacterList.plist", trovalinth::configType::characters));
        workspaceObstacles = *obstacleList.obstacles;
        workspaceCharacters = *characterList.characters;
        workspaceObjects = trovalinth::configurationList<trovalinth::GenericObject>(
            trovalinth::loadConfiguration(kFixtures + "ObjectList.plist", trovalinth::configType::objects));
        ASSERT_EQ(workspaceObjects.size(), 4u);

        original = read(kFixtures + "Level.plist");
        file = path("Level.plist");
        ASSERT_TRUE(platform::files::atomicWrite(file, original));
    }
    void TearDown() override {
        workspace.reset();
        ModelTest::TearDown();
    }

    static std::string read(const std::string& file) {
        const auto bytes = platform::files::readFile(file);
        EXPECT_TRUE(bytes) << file;
        return bytes.value_or("");
    }

    // The fixture opened in a new tab of `settings`, its first level shown.
    std::shared_ptr<projectTab> open(SceneSettings& settings, const std::string& level = "") {
        const OpenLevelResult opened = settings.openLevel(level.empty() ? file : level);
        EXPECT_TRUE(opened.opened) << opened.message;
        return settings.selectedProjectTab();
    }
    std::string save(SceneSettings& settings, const std::string& name) {
        const SaveResult result = settings.saveLevel(path(name));
        EXPECT_TRUE(result.saved) << description(result);
        return read(path(name));
    }

    std::unique_ptr<TestWorkspace> workspace;
    trovalinth::ObstacleConfig obstacleList;
    trovalinth::CharacterConfig characterList;
    std::string original;
    std::string file;
};

} // namespace

TEST_F(RoundTrip, SavedEqualsTheOriginalApartFromWhatAnOpenRenews) {
    SceneSettings settings;
    const auto tab = open(settings);
    ASSERT_TRUE(tab && tab->currentScene());
    const auto& scene = *tab->currentScene();
    // Every element of the first level is a node of the scene (the hidden ground section excepted).
    EXPECT_EQ(elements(scene.groundNodes).size(), 3u);
    EXPECT_EQ(elements(scene.obstacleNodes).size(), 4u);
    EXPECT_EQ(elements(scene.characterNodes).size(), 4u);
    EXPECT_EQ(elements(scene.coinNodes).size(), 4u);
    EXPECT_EQ(elements(scene.checkpointNodes).size(), 2u);
    EXPECT_EQ(elements(scene.shieldsNodes).size(), 2u);
    EXPECT_EQ(elements(scene.artifactNodes).size(), 2u);

    const std::string saved = save(settings, "Saved.plist");
    std::set<std::string> expected = renewedByAnOpen();
    expected.insert({"schema.apiVersion", "schema.schemaVersion"}); // stamped with the library's
    EXPECT_EQ(plistDiff(original, saved), expected) << join(plistDiff(original, saved));

    // Saving again writes the same bytes.
    EXPECT_EQ(save(settings, "Again.plist"), saved);

    // Reopened and saved, only what an open renews differs.
    open(settings, path("Saved.plist"));
    const std::string resaved = save(settings, "Resaved.plist");
    EXPECT_EQ(plistDiff(saved, resaved), renewedByAnOpen()) << join(plistDiff(saved, resaved));
}

// A coin with gravity whose stored position is not the grounded form (y 0, x to one decimal) is saved as
// it was read: an open and a save move nothing nobody touched. Once its position is edited, the save
// grounds it as before, and so does one for a coin whose position was never in the file.
TEST_F(RoundTrip, ACoinWithGravityKeepsItsPositionUntilItIsEdited) {
    const std::string grounded = "<string>{200.5,0.0}</string>";
    const size_t at = original.find(grounded);
    ASSERT_NE(at, std::string::npos);
    original.replace(at, grounded.size(), "<string>{200.46,120.0}</string>");
    ASSERT_TRUE(platform::files::atomicWrite(file, original));

    SceneSettings settings;
    const auto tab = open(settings);
    ASSERT_TRUE(tab && tab->currentScene());
    const std::string saved = save(settings, "Saved.plist");
    std::set<std::string> expected = renewedByAnOpen();
    expected.insert({"schema.apiVersion", "schema.schemaVersion"});
    EXPECT_EQ(plistDiff(original, saved), expected) << join(plistDiff(original, saved));
    EXPECT_NE(saved.find("{200.46,120.0}"), std::string::npos);

    // Moved: written as a coin resting on the ground is.
    const auto coin = elements(tab->currentScene()->coinNodes).at(0);
    ASSERT_TRUE(coin->property_useGravity);
    (*coin->devices)[0].position = "{210.46,35.0}";
    const std::string moved = save(settings, "Moved.plist");
    EXPECT_EQ(plistDiff(saved, moved), std::set<std::string>{"levels[0].coins.coins[0].devices[0].position"});
    EXPECT_NE(moved.find("{210.5,0.0}"), std::string::npos);
}

// A coin stands, after a save and an open, where it was shown before the save: with gravity or without,
// its position's y 0 or not, edited (a position typed, gravity switched) or untouched. A coin with gravity
// rests on the ground, and an edit writes its position as a save does at once (y 0, x to one decimal),
// so the device panel shows what the file gets; an untouched coin's entry is saved as it was read.
// Gravity switched on and off again (or off and on) before a save changes nothing: the coin stands where
// it stood and its entry is saved as it was read. A position typed in between, or a save, makes the
// grounded position the coin's own.
TEST_F(RoundTrip, ACoinOpensAgainWhereItWasShown) {
    using Pub = publishedElementList;
    using Edits = std::vector<std::pair<Pub, EditValue>>; // as the inspector sends them
    struct Row {
        const char* what;
        size_t coin;        // in the fixture's first level: 0 gravity {200.5,0.0}, 1 without
                            // {300,150}, 2 no flag {400.5,0}, 3 no flag {500,120}
        const char* coinAt; // the coin's position text in the file, when not the fixture's
        Edits edits;
        const char* stored;     // the coin's default position as saved
        bool unchanged = false; // the coin stands where it stood and its entry is saved as read
        size_t savedAfter = 0;  // the level is saved after this many edits too, when not 0
    };
    const auto typed = [](double x, double y) { return Edits{{Pub::position, EditValue(CGPoint{x, y})}}; };
    const auto gravity = [](std::initializer_list<bool> switched) {
        Edits edits;
        for (const bool on : switched)
            edits.emplace_back(Pub::useGravity, EditValue(on));
        return edits;
    };
    const auto then = [](Edits first, const Edits& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const char* const inAir = "{200.46,120.0}";
    const std::vector<Row> rows = {
        {"with gravity, y 0, untouched", 0, nullptr, {}, "{200.5,0.0}"},
        {"with gravity, y 0, a position typed", 0, nullptr, typed(100, 120), "{100.0,0.0}"},
        {"with gravity, y not 0, untouched", 0, inAir, {}, inAir},
        {"with gravity, y not 0, a position typed", 0, inAir, typed(210.46, 35), "{210.5,0.0}"},
        {"with gravity, y not 0, gravity off and on again", 0, inAir, gravity({false, true}), inAir, true},
        {"with gravity, y 0, gravity off and on again", 0, nullptr, gravity({false, true}), "{200.5,0.0}",
         true},
        {"with gravity, y 0 not grounded, gravity off and on again", 0, "{200.46,0}", gravity({false, true}),
         "{200.46,0}", true},
        {"with gravity, y 0, gravity switched off", 0, nullptr, gravity({false}), "{200.5,0.0}"},
        {"with gravity by its y 0, untouched", 2, nullptr, {}, "{400.5,0}"},
        {"with gravity by its y 0, a position typed", 2, nullptr, typed(400.46, 120), "{400.5,0.0}"},
        {"with gravity by its y 0, gravity off and on again", 2, "{400.46,0}", gravity({false, true}),
         "{400.46,0}", true},
        {"without gravity, y not 0, untouched", 1, nullptr, {}, "{300,150}"},
        {"without gravity, y not 0, a position typed", 1, nullptr, typed(320, 80), "{320.0,80.0}"},
        {"without gravity, y 0 typed", 1, nullptr, typed(320, 0), "{320.0,0.0}"},
        {"without gravity, y not 0, gravity switched on", 1, nullptr, gravity({true}), "{300.0,0.0}"},
        {"without gravity, y not 0, gravity on and off again", 1, nullptr, gravity({true, false}),
         "{300,150}", true},
        {"without gravity, y 0, gravity on and off again", 1, "{300.25,0}", gravity({true, false}),
         "{300.25,0}", true},
        {"without gravity, y not 0, gravity on, off and on again", 1, nullptr, gravity({true, false, true}),
         "{300.0,0.0}"},
        // (the position typed is grounded to the text the switch on wrote)
        {"without gravity, y not 0, gravity on, a position typed, off", 1, nullptr,
         then(then(gravity({true}), typed(300, 80)), gravity({false})), "{300.0,0.0}"},
        {"without gravity, y not 0, gravity on, saved, off", 1, nullptr, gravity({true, false}),
         "{300.0,0.0}", false, 1},
        {"without gravity by its y, y 0 typed", 3, nullptr, typed(520, 0), "{520.0,0.0}"},
        {"without gravity by its y, gravity on and off again", 3, nullptr, gravity({true, false}),
         "{500,120}", true},
    };
    const std::vector<const char*> fixturePositions = {"{200.5,0.0}", "{300,150}", "{400.5,0}", "{500,120}"};
    const std::string fixture = original;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        original = fixture;
        if (row.coinAt) {
            const std::string before = std::string("<string>") + fixturePositions.at(row.coin) + "</string>";
            const size_t found = original.find(before);
            ASSERT_NE(found, std::string::npos);
            ASSERT_EQ(original.find(before, found + 1), std::string::npos);
            original.replace(found, before.size(), std::string("<string>") + row.coinAt + "</string>");
        }
        ASSERT_TRUE(platform::files::atomicWrite(file, original));

        Shown atOpen;
        Shown shown;
        platform::CGPoint panel;
        std::string saved;
        {
            SceneSettings settings;
            const auto tab = open(settings);
            ASSERT_TRUE(tab && tab->currentScene());
            sceneEditor& scene = *tab->currentScene();
            const auto coin = elements(scene.coinNodes).at(row.coin);
            atOpen = shownWhenSelected(scene, coin);
            // Each edit as the inspector makes it: its control writes the value into the edit model, whose
            // commit sends it to the scene.
            size_t done = 0;
            for (const auto& [property, value] : row.edits) {
                if (property == Pub::position) {
                    selectedDeviceModel model = tab->selectedDeviceObject();
                    model.position = editValueOr<platform::CGPoint>(value, {});
                    tab->setSelectedDeviceObject(std::move(model));
                    scene.updateDeviceProperty(property, value);
                } else {
                    selectedObjectModel model = tab->selectedObject();
                    const bool before = model.useGravity;
                    model.useGravity = editValueOr<bool>(value, false);
                    tab->setSelectedObject(std::move(model));
                    scene.updateSelectedElement(property, value, EditValue(before));
                }
                EXPECT_TRUE(tab->isProjectDirty()) << "after edit " << done;
                if (++done == row.savedAfter) save(settings, "Between.plist");
            }
            panel = tab->selectedDeviceObject().position;
            shown = shownWhenSelected(scene, coin);
            saved = save(settings, "Coins.plist");
        }

        const auto loaded = trovalinth::loadConfiguration(path("Coins.plist"), trovalinth::configType::level);
        ASSERT_TRUE(std::holds_alternative<trovalinth::SceneConfig>(loaded));
        const auto& coins = *std::get<trovalinth::SceneConfig>(loaded).levels->front().coins->coins;
        ASSERT_GT(coins.size(), row.coin);
        ASSERT_TRUE(coins[row.coin].devices && !coins[row.coin].devices->empty());
        EXPECT_EQ((*coins[row.coin].devices)[0].position, std::string(row.stored));
        // The device panel shows the position the file holds.
        EXPECT_EQ(platform::description(panel),
                  platform::description(trovalinth::toCGPosition(row.stored, 1)));
        // Untouched, or switched back, no value of the coin's entry differs from the file's (texts byte for
        // byte), and the coin stands where it stood.
        if (row.edits.empty() || row.unchanged) {
            const std::string entry = "levels[0].coins.coins[" + std::to_string(row.coin) + "]";
            for (const std::string& differs : plistDiff(original, saved))
                EXPECT_FALSE(differs.starts_with(entry)) << differs;
            EXPECT_EQ(shown, atOpen);
        }

        SceneSettings again;
        const auto tab = open(again, path("Coins.plist"));
        ASSERT_TRUE(tab && tab->currentScene());
        const auto coin = elements(tab->currentScene()->coinNodes).at(row.coin);
        EXPECT_EQ(shownWhenSelected(*tab->currentScene(), coin), shown);
    }
}

// The scene is live: its frames run the level's actions and physics, and elements move on the screen.
// What they do there is no edit: the tab stays unchanged and the saved file is the one a save right
// after the open writes.
TEST_F(RoundTrip, WhatTheLiveSceneMovesIsNotSaved) {
    SceneSettings settings;
    const auto tab = open(settings);
    ASSERT_TRUE(tab && tab->currentScene());
    const std::string atOpen = save(settings, "AtOpen.plist");
    sceneEditor& scene = *tab->currentScene();
    std::vector<std::pair<std::shared_ptr<elementNode>, platform::CGPoint>> placed;
    for (const auto& layer : {scene.obstacleNodes, scene.characterNodes, scene.coinNodes})
        for (const auto& node : elements(layer))
            placed.emplace_back(node, node->position.get());

    scene.present(nullptr, scene.size);
    for (int frame = 0; frame <= 180; ++frame)
        scene.tick(frame / 60.0);
    const size_t moved = std::count_if(placed.begin(), placed.end(), [](const auto& p) {
        return p.first->position.get().x != p.second.x || p.first->position.get().y != p.second.y;
    });
    ASSERT_GT(moved, 0u) << "nothing moved in three seconds of frames";

    EXPECT_FALSE(tab->isProjectDirty());
    EXPECT_EQ(save(settings, "AfterFrames.plist"), atOpen);
}

// The write-back changes the tab's levels where they are and says so only when the scene changed
// something; levels someone else holds (a level being built reads them) stay as they were for them.
TEST_F(RoundTrip, TheWriteBackChangesOnlyLevelsNobodyElseHolds) {
    SceneSettings settings;
    const auto tab = open(settings);
    ASSERT_TRUE(tab && tab->currentScene());
    sceneEditor& scene = *tab->currentScene();
    const UUID id = tab->levelSelected();
    const auto moved = [&](double dx) {
        const auto node = elements(scene.obstacleNodes).at(0);
        node->position = {node->position.x + dx, node->position.y};
        node->devices->front().position = trovalinth::pointText(node->position.x, node->position.y);
    };
    const auto firstObstacle = [](const std::vector<trovalinth::Level>& levels) {
        return levels.front().obstacles->front().properties->devices->front().position;
    };

    stagewright::testing::SignalCounter changes(tab.get(), &projectTab::levelConfigChanged);
    const std::vector<trovalinth::Level>* where = &tab->levelConfig();
    const std::vector<trovalinth::Level> before = tab->levelConfig();
    scene.saveToLevel(id);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(platform::plist::valueEqual(tab->levelConfig(), before));

    moved(5);
    scene.saveToLevel(id);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(&tab->levelConfig(), where);
    EXPECT_NE(firstObstacle(tab->levelConfig()), firstObstacle(before));
    EXPECT_TRUE(
        platform::plist::valueEqual(tab->levelConfig().front().characters, before.front().characters));

    const auto held = tab->sharedLevelConfig();
    const std::vector<trovalinth::Level> asHeld = *held;
    moved(7);
    scene.saveToLevel(id);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(platform::plist::valueEqual(*held, asHeld));
    EXPECT_NE(&tab->levelConfig(), held.get());
    EXPECT_NE(firstObstacle(tab->levelConfig()), firstObstacle(asHeld));
}

// The write-back goes over each element list where it stands: a node taken out of the middle of a layer
// takes its record out of the middle of the list, a node added at the end adds its record at the end,
// and every other record stays as it was read.
TEST_F(RoundTrip, ListsFollowTheirLayersWhenNodesLeaveAndCome) {
    SceneSettings settings;
    const auto tab = open(settings);
    ASSERT_TRUE(tab && tab->currentScene());
    sceneEditor& scene = *tab->currentScene();
    const UUID id = tab->levelSelected();
    const trovalinth::Level before = tab->levelConfig().front();
    ASSERT_EQ(before.obstacles->size(), 4u);
    ASSERT_EQ(before.coins->coins->size(), 4u);
    ASSERT_EQ(before.characters->size(), 4u);

    const auto secondObstacle = elements(scene.obstacleNodes).at(1);
    const auto firstCoin = elements(scene.coinNodes).at(0);
    secondObstacle->removeFromParent();
    firstCoin->removeFromParent();
    scene.saveToLevel(id);
    {
        const trovalinth::Level& level = tab->levelConfig().front();
        auto obstacles = *before.obstacles;
        obstacles.erase(obstacles.begin() + 1);
        auto coins = *before.coins;
        coins.coins->erase(coins.coins->begin());
        EXPECT_TRUE(platform::plist::valueEqual(*level.obstacles, obstacles));
        EXPECT_TRUE(platform::plist::valueEqual(*level.coins, coins));
        EXPECT_TRUE(platform::plist::valueEqual(level.characters, before.characters));
    }

    scene.obstacleNodes->addChild(secondObstacle);
    scene.coinNodes->addChild(firstCoin);
    scene.saveToLevel(id);
    const trovalinth::Level& level = tab->levelConfig().front();
    auto obstacles = *before.obstacles;
    std::rotate(obstacles.begin() + 1, obstacles.begin() + 2, obstacles.end());
    auto coins = *before.coins;
    std::rotate(coins.coins->begin(), coins.coins->begin() + 1, coins.coins->end());
    EXPECT_TRUE(platform::plist::valueEqual(*level.obstacles, obstacles));
    EXPECT_TRUE(platform::plist::valueEqual(*level.coins, coins));
    EXPECT_TRUE(platform::plist::valueEqual(level.characters, before.characters));
}

TEST_F(RoundTrip, EachEditChangesExactlyItsOwnKey) {
    using Edit = std::function<void(sceneEditor&)>;
    struct Row {
        const char* what;
        Edit edit;
        std::set<std::string> paths;
    };
    auto node = [](const std::shared_ptr<SKNode>& layer, size_t i) { return elements(layer).at(i); };
    const std::vector<Row> rows = {
        {"move an obstacle",
         [&](sceneEditor& s) { (*node(s.obstacleNodes, 0)->devices)[0].position = "{320.0,200.0}"; },
         {"levels[0].obstacles[0].properties.devices[0].position"}},
        {"resize an obstacle",
         [&](sceneEditor& s) {
             auto n = node(s.obstacleNodes, 0);
             n->size = {80, 72};
             n->storeDefaultDeviceSize();
         },
         {"levels[0].obstacles[0].properties.devices[0].size"}},
        {"obstacle depth",
         [&](sceneEditor& s) { node(s.obstacleNodes, 0)->zPosition = 8; },
         {"levels[0].obstacles[0].zPosition"}},
        {"rename an obstacle",
         [&](sceneEditor& s) { node(s.obstacleNodes, 2)->property_objectName = "crate stack"; },
         {"levels[0].obstacles[2].name"}},
        {"hide an obstacle",
         [&](sceneEditor& s) { node(s.obstacleNodes, 0)->obstacleOverrides->isVisible = false; },
         {"levels[0].obstacles[0].properties.isVisible"}},
        {"rotate an obstacle",
         [&](sceneEditor& s) { node(s.obstacleNodes, 0)->rotationOverrides->rotation = 45; },
         {"levels[0].obstacles[0].properties.rotationProperties.rotation"}},
        {"remove the last obstacle",
         [&](sceneEditor& s) { node(s.obstacleNodes, 3)->removeFromParent(); },
         {"levels[0].obstacles[3]"}},
        {"another class of character",
         [&](sceneEditor& s) {
             node(s.characterNodes, 0)->charClassType = trovalinth::characterClassType::ghost;
         },
         {"levels[0].characters[0].charClassType"}},
        {"a sound for a character",
         [&](sceneEditor& s) {
             node(s.characterNodes, 0)
                 ->soundEffects->push_back(
                     trovalinth::GameSound::make(platform::UUID(), "attack", "hiss", "wav", 1, false));
         },
         {"levels[0].characters[0].properties.soundEffects[1]"}},
        {"a coin off the ground",
         [&](sceneEditor& s) { node(s.coinNodes, 0)->property_useGravity = false; },
         {"levels[0].coins.coins[0].useGravity"}},
        {"a longer coin row",
         [&](sceneEditor& s) { node(s.coinNodes, 1)->coinOverrides->repeatCount = 5; },
         {"levels[0].coins.coins[1].repeatCount"}},
        {"a shield's time",
         [&](sceneEditor& s) { node(s.shieldsNodes, 0)->shieldOverrides->timed = 30; },
         {"levels[0].shields.shields[0].timed"}},
        {"a checkpoint's depth",
         [&](sceneEditor& s) { node(s.checkpointNodes, 1)->zPosition = 9; },
         {"levels[0].checkpoints.locations[1].zPosition"}},
        {"an artifact's opacity",
         [&](sceneEditor& s) { node(s.artifactNodes, 1)->alpha = 0.25; },
         {"levels[0].artifacts.artifacts[1].alpha"}},
        {"a ground section's kind",
         [&](sceneEditor& s) { node(s.groundNodes, 0)->groundSection->groundType = "Water"; },
         {"levels[0].ground[0].groundType"}},
        {"a background's speed",
         [&](sceneEditor& s) { (*s.backgroundList->backgrounds)[1].speed = 0.75; },
         {"levels[0].background.backgrounds[1].speed"}},
        {"a pinned range",
         [&](sceneEditor& s) { (*(*s.backgroundList->backgrounds)[1].pinnedRanges)[0].range = "0...600"; },
         {"levels[0].background.backgrounds[1].pinnedRanges[0].range"}},
        {"the scene's size",
         [&](sceneEditor& s) {
             s.sceneSize = {2048, 768};
         },
         {"levels[0].settings.size"}},
    };

    for (const Row& row : rows) {
        SceneSettings settings;
        const auto tab = open(settings);
        ASSERT_TRUE(tab && tab->currentScene()) << row.what;
        const std::string before = save(settings, "Before.plist");
        row.edit(*tab->currentScene());
        const std::string after = save(settings, "After.plist");
        const auto paths = plistDiff(before, after);
        EXPECT_EQ(paths, row.paths) << row.what << join(paths);
    }
}

namespace {

// The nodes the engine's builders make from a level: obstacles from the workspace definition with the
// item's name, depth and device positions (as a game places them), characters from the item and its
// definition. One line per node: name, position, size, depth and body masks.
std::vector<std::string> engineNodes(const trovalinth::Level& level,
                                     const std::vector<trovalinth::Obstacle>& obstacles,
                                     const std::vector<trovalinth::Character>& characters) {
    auto scene = std::make_shared<trovalinth::AppSharedSceneBase>(CGSize{1024, 768});
    scene->groundBaseVariants = {CGRect{{0, 100}, {4000, 0}}};
    auto layer = SKNode::node();
    scene->addChild(layer);
    auto target = platform::SKSpriteNode::withColor(platform::SKColor::blueColor(), {20, 40});
    std::vector<std::string> lines;
    auto describe = [&](const platform::SKSpriteNode& node) {
        std::ostringstream line;
        line << node.name << " " << platform::description(node.position) << " "
             << platform::description(node.size) << " z" << node.zPosition;
        if (node.physicsBody)
            line << " body " << node.physicsBody->categoryBitMask << "/" << node.physicsBody->collisionBitMask
                 << "/" << node.physicsBody->contactTestBitMask;
        lines.push_back(line.str());
    };
    for (const auto& item : level.obstacles.value_or(std::vector<trovalinth::ObstacleLevelItem>{})) {
        trovalinth::Obstacle record;
        for (const auto& o : obstacles)
            if (o.elementName == item.elementName) record = o;
        record.name = item.name;
        record.zPosition = item.zPosition;
        if (item.properties && item.properties->devices) record.devices = item.properties->devices;
        auto node = trovalinth::CreateObstacleHelper(record, *layer, scene);
        layer->addChild(node);
        describe(*node);
    }
    for (const auto& item : level.characters.value_or(std::vector<trovalinth::CharacterLevelItem>{}))
        for (const auto& c : characters)
            if (c.elementName && *c.elementName == item.elementName) {
                auto node = trovalinth::CreateCharacterHelper(item, c, target, *layer, scene);
                layer->addChild(node);
                describe(*node);
                break;
            }
    scene->removeAllChildren();
    return lines;
}

} // namespace

TEST_F(RoundTrip, TheEngineReadsTheSavedFileAndBuildsTheSameNodes) {
    SceneSettings settings;
    open(settings);
    save(settings, "Saved.plist");
    const size_t printedBefore = output.lines().size();
    const auto loaded = trovalinth::loadConfiguration(path("Saved.plist"), trovalinth::configType::level);
    const auto before = trovalinth::loadConfiguration(file, trovalinth::configType::level);
    ASSERT_TRUE(std::holds_alternative<trovalinth::SceneConfig>(loaded));
    ASSERT_TRUE(std::holds_alternative<trovalinth::SceneConfig>(before));
    for (size_t i = printedBefore; i < output.lines().size(); ++i)
        EXPECT_FALSE(output.lines()[i].starts_with("Configuration error")) << output.lines()[i];
    const auto& savedLevels = *std::get<trovalinth::SceneConfig>(loaded).levels;
    const auto& originalLevels = *std::get<trovalinth::SceneConfig>(before).levels;
    ASSERT_EQ(savedLevels.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto fromSaved =
            engineNodes(savedLevels[i], *obstacleList.obstacles, *characterList.characters);
        const auto fromOriginal =
            engineNodes(originalLevels[i], *obstacleList.obstacles, *characterList.characters);
        EXPECT_EQ(fromSaved, fromOriginal) << "level " << i;
        EXPECT_EQ(fromSaved.size(), i == 0 ? 8u : 1u);
    }
}

namespace {

// The device list and the gravity flag of the last element of a kind in a level as read from a file
// (the flag only for the kinds whose records keep one).
struct StoredElement {
    std::optional<std::vector<trovalinth::DeviceProperties>> devices;
    std::optional<bool> useGravity;
};

std::optional<StoredElement> lastStored(const trovalinth::Level& level, sceneObjectType kind) {
    const auto last = [](const auto& list) { return list && !list->empty() ? &list->back() : nullptr; };
    switch (kind) {
    case sceneObjectType::obstacles:
        if (const auto* item = last(level.obstacles); item && item->properties)
            return StoredElement{item->properties->devices, item->properties->useGravity};
        break;
    case sceneObjectType::character:
        if (const auto* item = last(level.characters); item && item->properties)
            return StoredElement{item->properties->devices, item->properties->useGravity};
        break;
    case sceneObjectType::coin:
        if (const auto* coin = level.coins ? last(level.coins->coins) : nullptr)
            return StoredElement{coin->devices, coin->useGravity};
        break;
    case sceneObjectType::checkpoint:
        if (const auto* location = level.checkpoints ? last(level.checkpoints->locations) : nullptr)
            return StoredElement{location->devices, std::nullopt};
        break;
    case sceneObjectType::artifact:
        if (const auto* artifact = level.artifacts ? last(level.artifacts->artifacts) : nullptr)
            return StoredElement{artifact->devices, std::nullopt};
        break;
    case sceneObjectType::shield:
        if (const auto* shield = level.shields ? last(level.shields->shields) : nullptr)
            return StoredElement{shield->devices, std::nullopt};
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Where and with which gravity the game builds the last character of a level: the engine's character
// builder with the workspace's definition of it, on a ground of the given height everywhere.
std::optional<Shown> builtByTheGame(const trovalinth::Level& level, platform::CGFloat ground) {
    if (!level.characters || level.characters->empty()) return std::nullopt;
    const trovalinth::CharacterLevelItem& item = level.characters->back();
    for (const auto& definition : workspaceCharacters)
        if (definition.elementName && *definition.elementName == item.elementName) {
            auto scene = std::make_shared<trovalinth::AppSharedSceneBase>(platform::CGSize{1024, 768});
            scene->groundBaseVariants = {platform::CGRect{{-100000, ground}, {200000, 0}}};
            auto layer = SKNode::node();
            scene->addChild(layer);
            auto target = platform::SKSpriteNode::withColor(platform::SKColor::blueColor(), {20, 40});
            const auto node = trovalinth::CreateCharacterHelper(item, definition, target, *layer, scene);
            const Shown built{node->position.get(), node->useGravity, node->useGravity, node->useGravity};
            scene->removeAllChildren();
            return built;
        }
    return std::nullopt;
}

} // namespace

// An element added from the object library, given a height in its Position and saved, opens again where
// it stood and with the gravity it showed; the file holds the height typed. Gravity as the add gives it:
// a checkpoint always stands on the ground, an artifact and a shield never do, a character, an obstacle
// and a coin have their definition's. A character's record holds the gravity it showed where its
// definition names none (the game would otherwise stand one at y 0 on the ground), none where the
// definition names one; the game builds it from the saved file where and as the editor showed it. A
// checkpoint, coin, artifact or shield is never dynamic, whatever its definition says, so the scene's
// frames leave it where it was put.
TEST_F(RoundTrip, AnAddedElementOpensAgainWhereAndAsItWasShown) {
    struct Row {
        const char* what;
        sceneObjectType kind;
        const char* name;
        std::optional<bool> definitionGravity; // set on the object or character list's definition when given
        double y;                              // the Position y typed
        bool gravity;                          // what the element shows
        std::optional<bool> storedGravity;     // a character's record's own
        bool definitionDynamic = false;        // isDynamic set true on the definition
    };
    using K = sceneObjectType;
    const std::vector<Row> rows = {
        {"a character whose definition has gravity off", K::character, "bee", std::nullopt, 120, false,
         std::nullopt},
        {"a character whose definition says nothing of gravity", K::character, "slime", std::nullopt, 300,
         false, false},
        {"a character whose definition says nothing of gravity, left at y 0", K::character, "slime",
         std::nullopt, 0, false, false},
        {"a character whose definition has gravity", K::character, "slime", true, 120, true, std::nullopt},
        {"a character whose definition has gravity off, left at y 0", K::character, "slime", false, 0, false,
         std::nullopt},
        {"an obstacle with gravity", K::obstacles, "crate", std::nullopt, 120, true, std::nullopt},
        {"an obstacle without gravity", K::obstacles, "saw", std::nullopt, 300, false, std::nullopt},
        {"a coin", K::coin, "coin", std::nullopt, 120, false, std::nullopt},
        {"a checkpoint", K::checkpoint, "flag", std::nullopt, 120, true, std::nullopt},
        {"an artifact whose definition has gravity", K::artifact, "gem", true, 120, false, std::nullopt},
        {"a shield whose definition has gravity", K::shield, "shield", true, 300, false, std::nullopt},
        {"a checkpoint whose definition is dynamic", K::checkpoint, "flag", std::nullopt, 120, true,
         std::nullopt, true},
        {"a coin whose definition is dynamic", K::coin, "coin", std::nullopt, 120, false, std::nullopt, true},
        {"an artifact whose definition is dynamic", K::artifact, "gem", std::nullopt, 120, false,
         std::nullopt, true},
        {"a shield whose definition is dynamic", K::shield, "shield", std::nullopt, 300, false, std::nullopt,
         true},
    };
    const std::vector<trovalinth::GenericObject> objects = workspaceObjects;
    const std::vector<trovalinth::Character> characters = workspaceCharacters;
    // The scene's frames for a second, as its view runs them.
    double now = 100;
    const auto runFrames = [&now](sceneEditor& scene) {
        if (!scene.isPresented()) scene.present(nullptr, scene.size);
        for (int frame = 0; frame <= 60; ++frame) {
            now += 1.0 / 60;
            scene.tick(now);
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        workspaceObjects = objects;
        workspaceCharacters = characters;
        for (auto& object : workspaceObjects)
            if (object.elementName == row.name) {
                if (row.definitionGravity) object.useGravity = row.definitionGravity;
                if (row.definitionDynamic) object.isDynamic = true;
            }
        for (auto& character : workspaceCharacters)
            if (character.elementName == row.name && row.definitionGravity)
                character.useGravity = row.definitionGravity;

        Shown typed;
        size_t count = 0;
        {
            SceneSettings settings;
            const auto tab = open(settings);
            ASSERT_TRUE(tab && tab->currentScene());
            sceneEditor& scene = *tab->currentScene();
            count = elements(scene.elementLayer(row.kind)).size();
            scene.addElement(row.name, row.kind);
            const auto added = elements(scene.elementLayer(row.kind));
            ASSERT_EQ(added.size(), count + 1);
            const Shown atAdd = shownWhenSelected(scene, added.back());
            EXPECT_EQ(atAdd.useGravity, row.gravity);
            const bool collectible = row.kind != K::character && row.kind != K::obstacles;
            if (collectible) {
                ASSERT_TRUE(added.back()->physicsBody);
                EXPECT_FALSE(added.back()->physicsBody->isDynamic);
            }

            const double x = tab->selectedDeviceObject().position.x;
            scene.updateDeviceProperty(publishedElementList::position, platform::CGPoint{x, row.y});
            typed = shownWhenSelected(scene, added.back());
            EXPECT_EQ(typed.useGravity, atAdd.useGravity);
            EXPECT_EQ(typed.inspectorGravity, row.gravity);
            EXPECT_EQ(typed.bodyGravity, row.gravity);
            if (collectible) {
                // The frames leave it where it was put.
                runFrames(scene);
                EXPECT_EQ(platform::description(added.back()->position.get()),
                          platform::description(typed.position));
            }
            const platform::CGFloat ground = scene.determineGroundBaseY(typed.position.x);
            save(settings, "Added.plist");

            const auto loaded =
                trovalinth::loadConfiguration(path("Added.plist"), trovalinth::configType::level);
            ASSERT_TRUE(std::holds_alternative<trovalinth::SceneConfig>(loaded));
            const trovalinth::Level& level = std::get<trovalinth::SceneConfig>(loaded).levels->front();
            const auto stored = lastStored(level, row.kind);
            ASSERT_TRUE(stored && stored->devices && !stored->devices->empty());
            EXPECT_EQ(stored->devices->front().position, trovalinth::pointText(x, row.y));
            if (row.kind == K::character) {
                EXPECT_EQ(stored->useGravity, row.storedGravity);
                // The game builds it where and as the editor showed it.
                const auto built = builtByTheGame(level, ground);
                ASSERT_TRUE(built);
                EXPECT_EQ(built->useGravity, typed.useGravity);
                EXPECT_EQ(platform::description(built->position), platform::description(typed.position));
            }
        }

        // Opened anew (the tab that saved it would only be shown again).
        SceneSettings again;
        const auto tab = open(again, path("Added.plist"));
        ASSERT_TRUE(tab && tab->currentScene());
        sceneEditor& reopened = *tab->currentScene();
        const auto read = elements(reopened.elementLayer(row.kind));
        ASSERT_EQ(read.size(), count + 1);
        EXPECT_EQ(shownWhenSelected(reopened, read.back()), typed);
        if (row.kind != K::character && row.kind != K::obstacles) {
            ASSERT_TRUE(read.back()->physicsBody);
            EXPECT_FALSE(read.back()->physicsBody->isDynamic);
        }
    }
}

namespace {

// The physics of a character as the designer sees it when it is selected: the inspector's switches and
// its body's flags and masks.
struct CharacterPhysics {
    bool inspectorDynamic = false;
    bool inspectorGravity = false;
    bool bodyDynamic = false;
    bool bodyGravity = false;
    uint32_t category = 0;
    uint32_t contact = 0;
    uint32_t collision = 0;
    bool operator==(const CharacterPhysics&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CharacterPhysics& p) {
    return out << "inspector dynamic " << p.inspectorDynamic << " gravity " << p.inspectorGravity
               << ", body dynamic " << p.bodyDynamic << " gravity " << p.bodyGravity << " masks "
               << p.category << "/" << p.contact << "/" << p.collision;
}

CharacterPhysics physicsWhenSelected(sceneEditor& scene, const std::shared_ptr<elementNode>& node) {
    scene.selectNode(node);
    const projectTab* tab = scene.owningTab();
    CharacterPhysics shown;
    if (tab) {
        shown.inspectorDynamic = tab->selectedObject().isDynamic;
        shown.inspectorGravity = tab->selectedObject().useGravity;
    }
    if (const auto& body = node->physicsBody) {
        shown.bodyDynamic = body->isDynamic;
        shown.bodyGravity = body->affectedByGravity;
        shown.category = body->categoryBitMask;
        shown.contact = body->contactTestBitMask;
        shown.collision = body->collisionBitMask;
    }
    return shown;
}

// The game's enemy node for the last character of a level: the engine's character builder with the
// workspace's definition of it, given its first frame (which gives it its body), with its target far away.
struct GameCharacter {
    bool useGravity = false;
    bool hasBody = false;
    bool isDynamic = false;
    bool affectedByGravity = false;
    uint32_t category = 0;
    uint32_t contact = 0;
};

std::optional<GameCharacter> builtAndRunByTheGame(const trovalinth::Level& level) {
    if (!level.characters || level.characters->empty()) return std::nullopt;
    const trovalinth::CharacterLevelItem& item = level.characters->back();
    for (const auto& definition : workspaceCharacters)
        if (definition.elementName && *definition.elementName == item.elementName) {
            auto scene = std::make_shared<trovalinth::AppSharedSceneBase>(platform::CGSize{1024, 768});
            auto layer = SKNode::node();
            scene->addChild(layer);
            auto target = platform::SKSpriteNode::withColor(platform::SKColor::blueColor(), {20, 40});
            target->position = {100000, 0};
            const auto node = trovalinth::CreateCharacterHelper(item, definition, target, *layer, scene);
            layer->addChild(node);
            node->update();
            GameCharacter built;
            built.useGravity = node->useGravity;
            if (const auto& body = node->physicsBody) {
                built.hasBody = true;
                built.isDynamic = body->isDynamic;
                built.affectedByGravity = body->affectedByGravity;
                built.category = body->categoryBitMask;
                built.contact = body->contactTestBitMask;
            }
            scene->removeAllChildren();
            return built;
        }
    return std::nullopt;
}

} // namespace

// A character added from the object library has the physics an open of the saved file and the game give
// its record: both give a character a dynamic body whatever its definition's isDynamic says, gravity as
// its definition says (off where it says nothing), and the definition's masks. The add stores no
// isDynamic of its own.
TEST_F(RoundTrip, AnAddedCharacterHasThePhysicsAnOpenAndTheGameGiveItsRecord) {
    struct Row {
        std::optional<bool> dynamic; // the definition's isDynamic
        std::optional<bool> gravity; // the definition's useGravity
    };
    std::vector<Row> rows;
    for (const std::optional<bool> dynamic :
         {std::optional(true), std::optional(false), std::optional<bool>()})
        for (const std::optional<bool> gravity :
             {std::optional(true), std::optional(false), std::optional<bool>()})
            rows.push_back({dynamic, gravity});
    const auto text = [](std::optional<bool> b) { return b ? (*b ? "true" : "false") : "absent"; };
    const std::vector<trovalinth::Character> characters = workspaceCharacters;

    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("definition isDynamic ") + text(row.dynamic) + ", useGravity " +
                     text(row.gravity));
        workspaceCharacters = characters;
        for (auto& character : workspaceCharacters)
            if (character.elementName == "slime") {
                character.isDynamic = row.dynamic;
                character.useGravity = row.gravity;
                trovalinth::CollisionDetection masks;
                masks.category = "enemyTouch";
                masks.contact = "humanPlayer";
                masks.collision = "floor,staticObjectBody";
                character.collisionMasks = masks;
            }

        CharacterPhysics atAdd;
        {
            SceneSettings settings;
            const auto tab = open(settings);
            ASSERT_TRUE(tab && tab->currentScene());
            sceneEditor& scene = *tab->currentScene();
            scene.addElement("slime", sceneObjectType::character);
            const auto added = elements(scene.characterNodes);
            ASSERT_FALSE(added.empty());
            atAdd = physicsWhenSelected(scene, added.back());
            EXPECT_TRUE(atAdd.inspectorDynamic) << atAdd;
            EXPECT_EQ(atAdd.inspectorGravity, row.gravity.value_or(false)) << atAdd;
            save(settings, "Added.plist");
        }

        const auto loaded = trovalinth::loadConfiguration(path("Added.plist"), trovalinth::configType::level);
        ASSERT_TRUE(std::holds_alternative<trovalinth::SceneConfig>(loaded));
        const trovalinth::Level& level = std::get<trovalinth::SceneConfig>(loaded).levels->front();
        ASSERT_TRUE(level.characters && !level.characters->empty());
        const auto& record = level.characters->back().properties;
        ASSERT_TRUE(record);
        EXPECT_EQ(record->isDynamic, std::nullopt) << "the add stores a dynamic switch of its own";

        const auto game = builtAndRunByTheGame(level);
        ASSERT_TRUE(game && game->hasBody);
        EXPECT_EQ(atAdd.inspectorDynamic, game->isDynamic) << atAdd;
        EXPECT_EQ(atAdd.bodyDynamic, game->isDynamic) << atAdd;
        EXPECT_EQ(atAdd.inspectorGravity, game->useGravity) << atAdd;
        EXPECT_EQ(atAdd.bodyGravity, game->affectedByGravity) << atAdd;
        EXPECT_EQ(atAdd.category, game->category) << atAdd;
        EXPECT_EQ(atAdd.contact, game->contact) << atAdd;

        SceneSettings again;
        const auto tab = open(again, path("Added.plist"));
        ASSERT_TRUE(tab && tab->currentScene());
        const auto read = elements(tab->currentScene()->characterNodes);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(physicsWhenSelected(*tab->currentScene(), read.back()), atAdd);
    }
}
