// The sample workspace's level with its own definitions, opened in the editor's scene and its frames run
// as the view runs them: what is added, edited and saved stands, after an open, where it was shown, and
// an element that falls out of the level lets the scene come to rest without its record changing.

#include "../model_fixture.h"
#include "scene_support.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "platform/scene/physics.h"

#include <cmath>

using namespace scenetest;
using trovalinth::sceneObjectType;

namespace {

using Pub = publishedElementList;

std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<platform::SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

// How low the sample level lets a body fall, worked out from its files: its lowest ground is the grass,
// 96 points high over the frame's bottom edge at -201 (the scene is 402 high, its anchor in its middle),
// so -105. The lowest element whose body stays where it is put is the pit saw, without gravity at y
// -130: its picture, 72 points high about it, reaches -166, and its body, the outline of the picture's
// opaque pixels (the lowest three of its 144 rows are clear; the outline is traced on a grid of 128
// cells and kept within a cell), reaches -165. The limit lies 1,000 points (more than the frame's
// height) below that.
constexpr double kSampleFallLimit = -1165;
// (the simulation keeps bodies' places in single precision)
constexpr double kPlaceTolerance = 1e-3;

std::shared_ptr<elementNode> named(const std::shared_ptr<platform::SKNode>& layer, const std::string& name) {
    for (const auto& node : elements(layer))
        if (node->property_objectName == name) return node;
    return nullptr;
}

class SampleLevel : public stagewright::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        workspace = path("Sample/");
        ASSERT_TRUE(copySampleWorkspace(workspace).ok());
        ASSERT_TRUE(createWorkspace(workspace));
        ASSERT_TRUE(settings.openWorkspace(workspace));
        settings.loadAssetLists();
        ASSERT_FALSE(workspaceCharacters.empty());
        level = workspace + std::string(stagewright::sampleLevelPath);
    }

    std::shared_ptr<projectTab> open(SceneSettings& in, const std::string& file) {
        const OpenLevelResult opened = in.openLevel(file);
        EXPECT_TRUE(opened.opened) << opened.message;
        const auto tab = in.selectedProjectTab();
        return tab && tab->currentScene() ? tab : nullptr;
    }

    // The scene's frames for `seconds` of its own time, sixty a second, as its view runs them; whether
    // its bodies are at rest after the last (nothing the view would run frames for).
    static bool runFrames(sceneEditor& scene, double seconds) {
        if (!scene.isPresented()) scene.present(nullptr, scene.size);
        for (int frame = 0; frame <= seconds * 60; ++frame) {
            now += 1.0 / 60;
            scene.tick(now);
        }
        return !scene.physicsWorld->bodiesMoving(scene).value_or(true);
    }

    // Edits of the selected element as the inspector makes them: the control writes the value into the
    // edit model, whose commit sends it to the scene.
    static void typePosition(projectTab& tab, platform::CGPoint position) {
        selectedDeviceModel model = tab.selectedDeviceObject();
        model.position = position;
        tab.setSelectedDeviceObject(std::move(model));
        tab.currentScene()->updateDeviceProperty(Pub::position, EditValue(position));
    }
    static void switchGravity(projectTab& tab, bool on) {
        selectedObjectModel model = tab.selectedObject();
        const bool before = model.useGravity;
        model.useGravity = on;
        tab.setSelectedObject(std::move(model));
        tab.currentScene()->updateSelectedElement(Pub::useGravity, EditValue(on), EditValue(before));
    }

    // The default position of the record of the character of that name in a saved level file.
    std::optional<std::string> storedPosition(const std::string& file, const std::string& name,
                                              std::optional<bool>* gravity = nullptr) {
        const auto loaded = trovalinth::loadConfiguration(file, trovalinth::configType::level);
        if (!std::holds_alternative<trovalinth::SceneConfig>(loaded)) return std::nullopt;
        for (const auto& item : *std::get<trovalinth::SceneConfig>(loaded).levels->front().characters)
            if (item.name == name && item.properties && item.properties->devices) {
                if (gravity) *gravity = item.properties->useGravity;
                return item.properties->devices->front().position;
            }
        return std::nullopt;
    }

    std::string workspace;
    std::string level;
    SceneSettings settings;
    static inline double now = 100;
};

} // namespace

// The Bee of the object library is a flying enemy: it does not collide with the floor and its
// definition has no gravity. Added and given a place, it stays there, in the air, in the scene's frames;
// saved and opened again it stands in the same place and stays there too. Its record holds no gravity
// of its own (an opened level gives it its definition's).
TEST_F(SampleLevel, AnAddedBeeFliesWhereItWasPutBeforeAndAfterASaveAndAnOpen) {
    platform::CGPoint shown;
    std::string name;
    {
        const auto tab = open(settings, level);
        ASSERT_TRUE(tab);
        sceneEditor& scene = *tab->currentScene();
        scene.addElement("Bee", sceneObjectType::character);
        const auto bee = elements(scene.characterNodes).back();
        ASSERT_EQ(bee->property_objectName, "Bee");
        EXPECT_FALSE(bee->property_useGravity);
        scene.selectNode(bee);
        typePosition(*tab, {200, 120});
        shown = bee->position.get();
        EXPECT_EQ(platform::description(shown), platform::description(platform::CGPoint{200, 120}));
        EXPECT_TRUE(runFrames(scene, 3));
        EXPECT_EQ(platform::description(bee->position.get()), platform::description(shown));

        name = "Added Bee";
        bee->property_objectName = name;
        const SaveResult saved = settings.saveLevel(path("Bee.plist"));
        ASSERT_TRUE(saved.saved) << description(saved);
    }
    std::optional<bool> gravity = true;
    EXPECT_EQ(storedPosition(path("Bee.plist"), name, &gravity), "{200.0,120.0}");
    EXPECT_EQ(gravity, std::nullopt);

    SceneSettings again;
    const auto tab = open(again, path("Bee.plist"));
    ASSERT_TRUE(tab);
    sceneEditor& reopened = *tab->currentScene();
    const auto bee = named(reopened.characterNodes, name);
    ASSERT_TRUE(bee);
    EXPECT_FALSE(bee->property_useGravity);
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(shown));
    EXPECT_TRUE(runFrames(reopened, 3));
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(shown))
        << "the Bee moved in the frames after the open";
}

// The Bee added on top of the sample's crate, which it collides with: the scene's frames show it where
// the game and an open of the saved level show it, for its body is the one they give it (dynamic, with
// its definition's masks). Saved, it stands after an open and the same frames where it stood; its
// record keeps the place it was given.
TEST_F(SampleLevel, ABeeAddedOnTopOfAnotherElementStandsAfterAnOpenWhereItStood) {
    platform::CGPoint typed;
    platform::CGPoint shown;
    {
        const auto tab = open(settings, level);
        ASSERT_TRUE(tab);
        sceneEditor& scene = *tab->currentScene();
        const auto crate = named(scene.obstacleNodes, "Crate");
        ASSERT_TRUE(crate && crate->physicsBody);
        EXPECT_TRUE(runFrames(scene, 1));
        scene.addElement("Bee", sceneObjectType::character);
        const auto bee = elements(scene.characterNodes).back();
        ASSERT_EQ(bee->property_objectName, "Bee");
        scene.selectNode(bee);
        typed = {std::round(crate->position.x), std::round(crate->position.y) + 10};
        typePosition(*tab, typed);
        ASSERT_TRUE(bee->frame().intersects(crate->frame())) << "the Bee is not on top of the crate";
        runFrames(scene, 3);
        shown = bee->position.get();
        bee->property_objectName = "Added Bee";
        const SaveResult saved = settings.saveLevel(path("OnTheCrate.plist"));
        ASSERT_TRUE(saved.saved) << description(saved);
    }
    EXPECT_EQ(storedPosition(path("OnTheCrate.plist"), "Added Bee"), trovalinth::pointText(typed.x, typed.y));

    SceneSettings again;
    const auto tab = open(again, path("OnTheCrate.plist"));
    ASSERT_TRUE(tab);
    sceneEditor& reopened = *tab->currentScene();
    const auto bee = named(reopened.characterNodes, "Added Bee");
    ASSERT_TRUE(bee);
    runFrames(reopened, 3);
    EXPECT_NEAR(bee->position.x, shown.x, 1) << "after the open it stands elsewhere";
    EXPECT_NEAR(bee->position.y, shown.y, 1) << "after the open it stands elsewhere";
}

// A crate whose definition makes it dynamic, with gravity: added from the object library, it stands on
// the ground in the scene's frames, as it does after a save and an open (an opened level gives an
// obstacle's body the floor to stand on).
TEST_F(SampleLevel, AnAddedDynamicObstacleStandsOnTheGroundBeforeAndAfterASaveAndAnOpen) {
    for (auto& definition : workspaceObstacles)
        if (definition.elementName == "Crate") definition.isDynamic = true;
    platform::CGPoint shown;
    {
        const auto tab = open(settings, level);
        ASSERT_TRUE(tab);
        sceneEditor& scene = *tab->currentScene();
        scene.addElement("Crate", sceneObjectType::obstacles);
        const auto crate = elements(scene.obstacleNodes).back();
        ASSERT_TRUE(crate->property_useGravity && crate->physicsBody && crate->physicsBody->isDynamic);
        scene.selectNode(crate);
        typePosition(*tab, {300, 0});
        EXPECT_TRUE(runFrames(scene, 3));
        shown = crate->position.get();
        crate->property_objectName = "Added crate";
        const SaveResult saved = settings.saveLevel(path("Crate.plist"));
        ASSERT_TRUE(saved.saved) << description(saved);
    }
    SceneSettings again;
    const auto tab = open(again, path("Crate.plist"));
    ASSERT_TRUE(tab);
    sceneEditor& reopened = *tab->currentScene();
    std::shared_ptr<elementNode> crate;
    for (const auto& node : elements(reopened.obstacleNodes))
        if (node->property_objectName == "Added crate") crate = node;
    ASSERT_TRUE(crate);
    EXPECT_TRUE(runFrames(reopened, 3));
    // (Bodies resting on one another settle to within a point of each other.)
    EXPECT_NEAR(crate->position.x, shown.x, 1);
    EXPECT_NEAR(crate->position.y, shown.y, 1) << "after the open it stands elsewhere";
}

// Gravity switched on for the sample's Bee, as the inspector's switch sends it: the Bee falls through a
// floor it does not collide with. Once it is out of the level the scene holds it, and its frames come
// to rest within a few seconds; a save writes the position its record holds. Found again (it is still
// an element of the scene) and given its gravity back off, it stands where its record puts it, and the
// scene rests again.
TEST_F(SampleLevel, ACharacterFallingOutOfTheLevelLetsTheSceneRestAndKeepsItsPlace) {
    const auto tab = open(settings, level);
    ASSERT_TRUE(tab);
    sceneEditor& scene = *tab->currentScene();
    const auto bee = named(scene.characterNodes, "Bee");
    ASSERT_TRUE(bee && bee->physicsBody);
    const platform::CGPoint placed = bee->position.get();
    EXPECT_TRUE(runFrames(scene, 3));
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(placed));

    EXPECT_NEAR(scene.fallLimit(), kSampleFallLimit, kPlaceTolerance);

    scene.selectNode(bee);
    switchGravity(*tab, true);
    ASSERT_TRUE(bee->physicsBody->isDynamic && bee->physicsBody->affectedByGravity);
    EXPECT_FALSE(runFrames(scene, 0.1)) << "the Bee does not fall";
    EXPECT_TRUE(runFrames(scene, 4)) << "still moving at " << platform::description(bee->position.get());
    EXPECT_NEAR(scene.fallLimit(), kSampleFallLimit, kPlaceTolerance) << "the falling Bee moved the limit";
    // Held in the frame that took it past the limit (it falls about 30 points a frame there).
    EXPECT_LT(bee->position.y, kSampleFallLimit);
    EXPECT_GT(bee->position.y, kSampleFallLimit - 60) << "held only far below the level";
    EXPECT_TRUE(scene.holdsFallen(*bee));
    // Held, it stays where it was held, frame after frame, and while another element is moved (the
    // limit is worked out again: the held Bee, whose body is dynamic, does not lower it).
    const platform::CGPoint held = bee->position.get();
    EXPECT_TRUE(runFrames(scene, 2));
    const auto crate = named(scene.obstacleNodes, "Crate");
    ASSERT_TRUE(crate);
    crate->position = {crate->position.x + 10, crate->position.y};
    runFrames(scene, 1);
    EXPECT_NEAR(scene.fallLimit(), kSampleFallLimit, kPlaceTolerance);
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(held)) << "it moved";
    EXPECT_TRUE(scene.holdsFallen(*bee));

    const SaveResult saved = settings.saveLevel(path("Fallen.plist"));
    ASSERT_TRUE(saved.saved) << description(saved);
    EXPECT_EQ(storedPosition(path("Fallen.plist"), "Bee"), "{1680.0,60.0}");

    scene.selectElement(std::to_string(trovalinth::rawValue(sceneObjectType::character)) + ":" + bee->name);
    ASSERT_EQ(tab->selectedObject().name, bee->name);
    // The view scrolled down to it (and the user switches its gravity off in a later frame).
    const platform::CGRect inScene = scene.characterNodes->transformToRoot().applyToBounds(bee->frame());
    EXPECT_TRUE(inScene.intersects(scene.frame())) << "not shown: " << platform::description(inScene);
    EXPECT_TRUE(runFrames(scene, 0.5));
    switchGravity(*tab, false);
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(placed));
    EXPECT_TRUE(runFrames(scene, 1));
    EXPECT_FALSE(scene.holdsFallen(*bee));
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(placed));
}

// A body falling onto an element far below the ground lands on it, as the game lands it: the sample's
// crate, its gravity off, typed 2,500 points below the lowest ground (its picture's top at -2,605), lowers
// the fall limit to 1,000 points below its bottom, and lifted back up gives the limit back. The Bee, given
// gravity over it, falls through the ground it does not collide with onto the crate, which it does
// collide with, and rests there, not held.
TEST_F(SampleLevel, ACharacterFallingOntoAnElementFarBelowTheGroundLandsOnIt) {
    const auto tab = open(settings, level);
    ASSERT_TRUE(tab);
    sceneEditor& scene = *tab->currentScene();
    const auto crate = named(scene.obstacleNodes, "Crate");
    const auto bee = named(scene.characterNodes, "Bee");
    ASSERT_TRUE(crate && crate->physicsBody && !crate->physicsBody->isDynamic);
    ASSERT_TRUE(bee && bee->physicsBody);
    EXPECT_TRUE(runFrames(scene, 0.1));
    EXPECT_NEAR(scene.fallLimit(), kSampleFallLimit, kPlaceTolerance);

    scene.selectNode(crate);
    switchGravity(*tab, false);
    // The crate's picture is 64 points square about its position, and its body the outline of its
    // opaque pixels: the top and bottom rows of its 128 are clear, so it reaches half a point less far.
    constexpr double kCrateTop = -2637 + 32 - 0.5, kCrateBottom = -2637 - 32 + 0.5;
    const struct {
        platform::CGPoint typed;
        double limit;
    } moves[] = {
        {{1680, -2637}, kCrateBottom - 1000}, // 2,500 points below the ground at -105
        {{1680, -50}, kSampleFallLimit},      // lifted above the ground: the saw is the lowest again
        {{1680, -2637}, kCrateBottom - 1000},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(platform::description(move.typed));
        typePosition(*tab, move.typed);
        ASSERT_EQ(platform::description(crate->position.get()), platform::description(move.typed));
        EXPECT_TRUE(runFrames(scene, 0.1));
        EXPECT_NEAR(scene.fallLimit(), move.limit, kPlaceTolerance);
    }

    scene.selectNode(bee);
    switchGravity(*tab, true);
    EXPECT_FALSE(runFrames(scene, 0.1)) << "the Bee does not fall";
    EXPECT_TRUE(runFrames(scene, 6)) << "still moving at " << platform::description(bee->position.get());
    EXPECT_FALSE(scene.holdsFallen(*bee)) << "held at " << platform::description(bee->position.get());
    // It stands on the crate's top (the Bee is 48 points high about its position).
    EXPECT_GT(bee->position.y, kCrateTop);
    EXPECT_LT(bee->position.y, kCrateTop + 24);
    EXPECT_NEAR(bee->position.x, 1680, 2);
    EXPECT_NEAR(scene.fallLimit(), kCrateBottom - 1000, kPlaceTolerance);
    const platform::CGPoint landed = bee->position.get();
    EXPECT_TRUE(runFrames(scene, 2));
    EXPECT_EQ(platform::description(bee->position.get()), platform::description(landed));
}

// A held element is let go once it is brought back above the limit, and is simulated again: with its
// gravity still on, a position typed for it makes it fall once more (and be held again).
TEST_F(SampleLevel, AFallenElementMovedBackIsSimulatedAgain) {
    const auto tab = open(settings, level);
    ASSERT_TRUE(tab);
    sceneEditor& scene = *tab->currentScene();
    const auto bee = named(scene.characterNodes, "Bee");
    ASSERT_TRUE(bee);
    scene.selectNode(bee);
    switchGravity(*tab, true);
    ASSERT_TRUE(runFrames(scene, 4));
    ASSERT_TRUE(scene.holdsFallen(*bee));

    typePosition(*tab, {1600, 60});
    EXPECT_GT(bee->position.y, scene.fallLimit());
    EXPECT_FALSE(runFrames(scene, 0.1)) << "not simulated again";
    EXPECT_FALSE(scene.holdsFallen(*bee));
    EXPECT_TRUE(runFrames(scene, 4));
    EXPECT_TRUE(scene.holdsFallen(*bee));
}

// The sample level's gravity coin, its position typed as the device panel sends it: it rests on the
// ground at once, the panel shows the position the file gets, and it stands there after a save and an
// open.
TEST_F(SampleLevel, ItsGravityCoinStandsAfterAnEditASaveAndAnOpenWhereItWasShown) {
    platform::CGPoint shown;
    {
        const auto tab = open(settings, level);
        ASSERT_TRUE(tab);
        sceneEditor& scene = *tab->currentScene();
        const auto coins = elements(scene.coinNodes);
        ASSERT_EQ(coins.size(), 3u);
        const auto coin = coins[2];
        ASSERT_TRUE(coin->property_useGravity);
        scene.selectNode(coin);
        typePosition(*tab, {1500.46, 120});
        EXPECT_EQ(platform::description(tab->selectedDeviceObject().position),
                  platform::description(platform::CGPoint{1500.5, 0}));
        shown = coin->position.get();
        const SaveResult saved = settings.saveLevel(path("Coin.plist"));
        ASSERT_TRUE(saved.saved) << description(saved);
    }
    SceneSettings again;
    const auto tab = open(again, path("Coin.plist"));
    ASSERT_TRUE(tab);
    const auto coins = elements(tab->currentScene()->coinNodes);
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_EQ((*coins[2]->devices)[0].position, "{1500.5,0.0}");
    EXPECT_EQ(platform::description(coins[2]->position.get()), platform::description(shown));
}

// The sample level's coin in the air, without gravity: its gravity switched on grounds it at once, and
// switched off again before a save puts it back where it stood, with its entry as the file had it; the
// tab is changed, the saved file holds the coin's position as it was, and it opens again there.
TEST_F(SampleLevel, ItsCoinInTheAirStaysWhereItWasWhenItsGravityIsSwitchedOnAndOffAgain) {
    const auto inAir = [](const std::shared_ptr<elementNode>& coin) {
        return coin->devices && !coin->devices->empty() && (*coin->devices)[0].position == "{611.0,-10.0}";
    };
    platform::CGPoint atOpen;
    {
        const auto tab = open(settings, level);
        ASSERT_TRUE(tab);
        sceneEditor& scene = *tab->currentScene();
        const auto coins = elements(scene.coinNodes);
        const auto found = std::find_if(coins.begin(), coins.end(), inAir);
        ASSERT_NE(found, coins.end());
        const auto coin = *found;
        ASSERT_FALSE(coin->property_useGravity);
        atOpen = coin->position.get();
        scene.selectNode(coin);
        switchGravity(*tab, true);
        EXPECT_EQ((*coin->devices)[0].position, "{611.0,0.0}");
        EXPECT_NE(platform::description(coin->position.get()), platform::description(atOpen));
        switchGravity(*tab, false);
        EXPECT_EQ((*coin->devices)[0].position, "{611.0,-10.0}");
        EXPECT_EQ(platform::description(coin->position.get()), platform::description(atOpen));
        EXPECT_EQ(platform::description(tab->selectedDeviceObject().position),
                  platform::description(platform::CGPoint{611, -10}));
        EXPECT_TRUE(tab->isProjectDirty());
        const SaveResult saved = settings.saveLevel(path("Coin.plist"));
        ASSERT_TRUE(saved.saved) << description(saved);
    }
    SceneSettings again;
    const auto tab = open(again, path("Coin.plist"));
    ASSERT_TRUE(tab);
    const auto coins = elements(tab->currentScene()->coinNodes);
    const auto found = std::find_if(coins.begin(), coins.end(), inAir);
    ASSERT_NE(found, coins.end()) << "the file holds the coin where it was";
    EXPECT_FALSE((*found)->property_useGravity);
    EXPECT_EQ(platform::description((*found)->position.get()), platform::description(atOpen));
}

// The view scrolled and, in the same frame, a position typed for the Bee: the scroll moves nothing
// against its layer (the ground stands, the Slime resting on it is not thrown), and the Bee stands where
// it was put.
TEST_F(SampleLevel, AScrollAndAPositionTypedInOneFrameMoveOnlyTheElementEdited) {
    const auto tab = open(settings, level);
    ASSERT_TRUE(tab);
    sceneEditor& scene = *tab->currentScene();
    const auto bee = named(scene.characterNodes, "Bee");
    const auto slime = named(scene.characterNodes, "Slime");
    ASSERT_TRUE(bee && slime && slime->physicsBody);
    std::vector<std::pair<std::shared_ptr<platform::SKNode>, platform::CGPoint>> ground;
    for (const auto& node : scene.groundNodes->children())
        if (node->physicsBody) ground.emplace_back(node, node->position.get());
    ASSERT_FALSE(ground.empty());
    runFrames(scene, 3);
    const platform::CGPoint rest = slime->position.get();

    scene.setScenePosition(Pub::scenePosition, platform::CGPoint{1500, -1100});
    scene.selectNode(bee);
    typePosition(*tab, {1600, 200});
    const platform::CGPoint put = bee->position.get();
    for (int frame = 0; frame < 30; ++frame) {
        runFrames(scene, 0);
        const platform::CGVector v = slime->physicsBody->velocity();
        ASSERT_LT(std::hypot(v.dx, v.dy), 10) << "frame " << frame;
        ASSERT_NEAR(slime->position.x, rest.x, 0.5) << "frame " << frame;
        ASSERT_NEAR(slime->position.y, rest.y, 0.5) << "frame " << frame;
        for (const auto& [node, at] : ground)
            ASSERT_EQ(platform::description(node->position.get()), platform::description(at)) << node->name;
        ASSERT_EQ(platform::description(bee->position.get()), platform::description(put))
            << "frame " << frame;
    }
}
