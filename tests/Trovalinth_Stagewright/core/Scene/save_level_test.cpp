// Writing the scene back into its level: when it writes and into which tab, each part rebuilt from
// the nodes, the values carried from the records, and the ground's order with its hidden sections.

#include "scene_support.h"

#include "Trovalinth/Extensions/numberhelpers.h"

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

// Keeps only the children that are element nodes, in the layer's own order, so a plain node added
// to a layer never shows up here. The tests index the result by position and rely on load having
// made one node per item in list order.
std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

// An absent list never matches, not even against an empty one, so a check built on this also
// proves that the list was written at all.
template <class T> bool sameList(const std::optional<std::vector<T>>& a, const std::vector<T>& b) {
    return a && platform::plist::valueEqual(*a, b);
}

// Every field but the file name is fixed, so the tests tell sounds apart by file name alone. Each
// call takes a fresh UUID, so two sounds made from the same file are still different records.
trovalinth::GameSound sound(const std::string& file) {
    return trovalinth::GameSound::make(platform::UUID(), "collect", file, "wav", 0.5, false);
}

// Only the size is set, so every other record starts absent. The tests add just the records they
// need, and the ones left out test what a save writes for a record the level lacked.
trovalinth::Level emptyLevel() {
    trovalinth::Level level;
    level.settings.size = "{640,480}";
    return level;
}

// A tab holding the level, shown in its scene.
struct Loaded : TabWithScene {
    // The config goes in before the selection and the load, because loadLevel looks the id up in
    // the tab. An id the tab does not hold leaves nothing loaded, as the first test shows.
    explicit Loaded(const trovalinth::Level& level) {
        tab->setLevelConfig({level});
        tab->setLevelSelected(*level.id);
        scene->loadLevel(level.id);
    }
    // This reads the tab's current config, not the level passed in. After a save it shows what was
    // written, and the tests compare it against the original argument as the "before" state.
    const trovalinth::Level& level() const { return tab->levelConfig().front(); }
    // Passing the loaded level's own id takes the only path that writes.
    void save() { scene->saveToLevel(level().id); }
};

} // namespace

// Only the last save here matches the loaded id while a load is in effect, and it alone changes
// anything. It rewrites just the first level and leaves the other one untouched.
TEST(SaveToLevel, WritesOnlyTheLevelItHolds) {
    TestWorkspace ws;
    trovalinth::Level level = emptyLevel();
    level.obstacles = std::vector<trovalinth::ObstacleLevelItem>(2);
    trovalinth::Level other = emptyLevel();
    other.obstacles = std::vector<trovalinth::ObstacleLevelItem>(1);
    TabWithScene t;
    t.tab->setLevelConfig({level, other});
    // This copy is the snapshot that every no-write case is checked against.
    const auto before = t.tab->levelConfig();
    // The whole list of levels is compared, so a stray write into either level makes this false.
    auto unchanged = [&] { return platform::plist::valueEqual(t.tab->levelConfig(), before); };

    // Never loaded: the scene is empty and writes nothing over the level.
    t.scene->saveToLevel(level.id);
    EXPECT_TRUE(unchanged());

    t.scene->loadLevel(level.id);
    // These checks prove the load worked, so the saves that follow write nothing only because
    // their ids do not match, not because the scene is empty.
    ASSERT_EQ(t.scene->levelLoaded, level.id);
    ASSERT_EQ(t.scene->obstacleNodes->children().size(), 2u);
    // An absent id, a fresh UUID and another level's id each differ from levelLoaded.
    t.scene->saveToLevel(std::nullopt);
    t.scene->saveToLevel(platform::UUID());
    t.scene->saveToLevel(other.id); // another level of the same tab
    EXPECT_TRUE(unchanged());

    // A level that failed to load (its id is gone) leaves the scene holding nothing to write.
    t.scene->loadLevel(platform::UUID());
    t.scene->saveToLevel(level.id);
    EXPECT_TRUE(unchanged());

    // Emptied, the scene has nothing to write back either.
    t.scene->loadLevel(level.id);
    t.scene->clearScene(true);
    t.scene->saveToLevel(level.id);
    EXPECT_TRUE(unchanged());

    t.scene->loadLevel(level.id);
    // With one of the two nodes removed, the save writes one obstacle. The list is rebuilt from
    // the layer's children, not patched in place.
    t.scene->obstacleNodes->children().front()->removeFromParent();
    t.scene->saveToLevel(level.id);
    EXPECT_EQ(t.tab->levelConfig()[0].obstacles->size(), 1u);
    EXPECT_TRUE(platform::plist::valueEqual(t.tab->levelConfig()[1], other));
}

// Both tabs load a level with the same id. If a scene wrote into whichever tab is shown instead of
// its own, the save order b then a would leave both tabs with the same count.
TEST(SaveToLevel, TwoTabsOnOneFileNeverWriteIntoEachOther) {
    TestWorkspace ws;
    trovalinth::Level level = emptyLevel();
    level.obstacles = std::vector<trovalinth::ObstacleLevelItem>(3);
    Loaded a(level), b(level);
    // Only tab a loses a node, so its count of 2 against b's 3 shows which scene wrote where.
    a.scene->obstacleNodes->children().back()->removeFromParent();

    // Whichever tab is shown, each scene writes into its own tab.
    b.save();
    a.save();
    EXPECT_EQ(a.level().obstacles->size(), 2u);
    EXPECT_EQ(b.level().obstacles->size(), 3u);
    // With no owning tab, b's save has no config to write into. Tab a still holds 2 afterward, so
    // the save did not fall back to any other tab.
    b.scene->setOwningTab(nullptr);
    b.save(); // a scene no tab holds writes nowhere
    b.scene->setOwningTab(b.tab.get());
    EXPECT_EQ(a.level().obstacles->size(), 2u);
}

// An unedited save leaves every settings text exactly as it was read. After scene edits, only the
// four fields the scene holds are rewritten. The id, the scroll orientation and the font colour
// are carried from the level's record.
TEST(SaveToLevel, SettingsKeepTheLevelsTextsAndCarryWhatTheSceneDoesNotHold) {
    TestWorkspace ws;
    trovalinth::Level level = emptyLevel();
    // The space in this text matters. The first save must give it back byte for byte, not reformat
    // it the way an edited size is written below.
    level.settings.size = "{640, 480}";
    level.settings.anchorPoint = "{0.5,0.5}";
    level.settings.scaleMode = "AspectFit";
    level.settings.sceneOrientation = "landscape";
    level.settings.scrollOrientation = "vertical";
    level.settings.fontColor = "#00FF00";
    Loaded t(level);
    t.save();
    EXPECT_TRUE(platform::plist::fieldsEqual(t.level().settings, level.settings));

    // The edits go straight into the scene's fields, which the save turns back into texts.
    t.scene->sceneSize = {1280, 720};
    t.scene->sceneAnchorPoint = {0, 0.25};
    t.scene->sceneScaleMode = platform::SKSceneScaleMode::resizeFill;
    t.scene->sceneOrientation = trovalinth::sceneOrientationType::portrait;
    t.save();
    const auto& written = t.level().settings;
    // An edited size is written with one decimal on each number and no space.
    EXPECT_EQ(written.size, "{1280.0,720.0}");
    EXPECT_EQ(written.anchorPoint, "{0.0,0.25}");
    EXPECT_EQ(written.scaleMode, "resizeFill");
    EXPECT_EQ(written.sceneOrientation, "portrait");
    EXPECT_EQ(written.id, level.settings.id);
    EXPECT_EQ(written.scrollOrientation, "vertical");
    EXPECT_EQ(written.fontColor, "#00FF00");
}

// The save keeps each level-wide record's own fields but rebuilds its element list from the
// matching layer. A record the level lacked is created, except the phase end, which stays absent.
TEST(SaveToLevel, LevelWideRecordsKeepTheirFieldsAndTakeTheirElementsFromTheLayers) {
    TestWorkspace ws;
    trovalinth::Level level = emptyLevel();
    level.coins.emplace();
    level.coins->image = "coin";
    level.coins->startCoinNumber = 3;
    level.coins->repeatDistance = "{12,0}";
    level.coins->soundEffects = std::vector{sound("ding")};
    level.coins->coins = std::vector<trovalinth::Coin>(2);
    level.checkpoints.emplace();
    level.checkpoints->image = "flag";
    level.checkpoints->animateFromImage = 4;
    level.levelEnd.emplace();
    level.levelEnd->windowOffset = "{1,2}";
    level.levelEnd->soundEffects = std::vector{sound("tada")};
    Loaded t(level);
    // The layer is both detached and dropped, so the save finds no coin layer at all. The coin
    // list is still written, as an empty list rather than an absent one.
    t.scene->coinNodes->removeFromParent();
    t.scene->coinNodes.reset(); // no coin layer
    t.save();

    const trovalinth::Level& written = t.level();
    ASSERT_TRUE(written.coins);
    // The image, start number, repeat distance and sounds below survive even though the coin list
    // was replaced.
    EXPECT_TRUE(written.coins->coins && written.coins->coins->empty());
    EXPECT_EQ(written.coins->image, "coin");
    EXPECT_EQ(written.coins->startCoinNumber, 3);
    EXPECT_EQ(written.coins->repeatDistance, "{12,0}");
    EXPECT_TRUE(platform::plist::valueEqual(written.coins->soundEffects, level.coins->soundEffects));
    EXPECT_EQ(written.checkpoints->image, "flag");
    EXPECT_EQ(written.checkpoints->animateFromImage, 4);
    // The level had checkpoints but no checkpoint nodes, so the locations come back empty while
    // image and animateFromImage are kept.
    EXPECT_TRUE(written.checkpoints->locations && written.checkpoints->locations->empty());
    // Records the level lacked are written with only their (empty) element lists.
    ASSERT_TRUE(written.artifacts && written.shields);
    // The element list is the first argument for Artifacts but the second for Shields. The
    // comparison checks every field, so nothing else may be set on the created records.
    EXPECT_TRUE(platform::plist::fieldsEqual(
        *written.artifacts, trovalinth::Artifacts::make(std::vector<trovalinth::Artifact>{}, {}, {})));
    EXPECT_TRUE(platform::plist::fieldsEqual(
        *written.shields, trovalinth::Shields::make({}, std::vector<trovalinth::Shield>{}, {})));
    // A level without a background gets one with no images and no sounds.
    ASSERT_TRUE(written.background);
    // Both lists are dereferenced because the save writes them present and empty, not absent.
    EXPECT_TRUE(written.background->backgrounds->empty());
    EXPECT_TRUE(written.background->soundEffects->empty());
    // Level end carried, phase end still absent.
    EXPECT_TRUE(sameRecord(written.levelEnd, level.levelEnd));
    EXPECT_FALSE(written.phaseEnd);
    // These three lists are written even though emptyLevel never set them.
    EXPECT_TRUE(written.ground && written.obstacles && written.characters);
}

// Background images come from the scene's own list. Sounds are read from the tab's level record at
// save time, so a sound added to the config after the load still gets written.
TEST(SaveToLevel, BackgroundImagesFromTheSceneSoundsFromTheLevel) {
    TestWorkspace ws;
    trovalinth::Level level = emptyLevel();
    level.background.emplace();
    level.background->soundEffects = std::vector{sound("wind")};
    trovalinth::BackgroundImage image;
    image.image = "sky";
    level.background->backgrounds->push_back(image);
    Loaded t(level);

    // An edit of the images lives in the scene's copy; a sound edit in the level's record.
    t.scene->backgroundList->backgrounds->front().speed = 0.25;
    trovalinth::Level edited = t.level();
    edited.background->soundEffects->push_back(sound("rain"));
    // Replacing the whole config with an edited copy keeps the same level id, so the save below
    // still targets it.
    t.tab->setLevelConfig({edited});
    t.save();
    const auto& background = *t.level().background;
    ASSERT_EQ(background.backgrounds->size(), 1u);
    EXPECT_EQ(background.backgrounds->front().speed, 0.25);
    // The image keeps its id, so the edit updates the loaded entry rather than adding a new one.
    EXPECT_EQ(background.backgrounds->front().id, image.id);
    ASSERT_EQ(background.soundEffects->size(), 2u);
    EXPECT_EQ(background.soundEffects->back().filename, "rain");
}

// Visible sections are written in the order of their nodes' sequence numbers. Each hidden section,
// which gets no node, keeps its index in the list. The save keeps ids, anchors and extra
// properties of every section.
TEST(SaveToLevel, GroundInSequenceOrderWithItsHiddenSectionsInPlace) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "dirt", 32, 16);
    trovalinth::Level level = emptyLevel();
    level.ground.emplace();
    for (int i = 0; i < 5; ++i) {
        trovalinth::GroundSection s;
        s.image = "dirt";
        s.zPosition = 50;
        // The bottom-layer name is only a tag that lets the order checks below tell the five
        // sections apart.
        s.imageBottomLayer = "s" + std::to_string(i);
        s.anchorPoint = "{0.5,0}";
        s.extraProperties = std::vector<trovalinth::ExtraProperties>{{"k", std::to_string(i)}};
        // Sections 1 and 4 are hidden, so they get no nodes but must still be written.
        if (i == 1 || i == 4) s.isVisible = false;
        level.ground->push_back(s);
    }
    Loaded t(level);
    auto nodes = elements(t.scene->groundNodes);
    ASSERT_EQ(nodes.size(), 3u); // sections 0, 2, 3
    t.save();
    EXPECT_TRUE(platform::plist::valueEqual(*t.level().ground, *level.ground)) << "ids, anchors, extras kept";

    // Numbers 2, absent, 1 are written absent, 1, 2; equal numbers keep the layer's order.
    nodes[0]->sequenceId = 2;
    nodes[1]->sequenceId.reset();
    nodes[2]->sequenceId = 1;
    t.save();
    std::vector<std::string> order;
    for (const auto& s : *t.level().ground)
        order.push_back(*s.imageBottomLayer);
    EXPECT_EQ(order, (std::vector<std::string>{"s2", "s1", "s3", "s0", "s4"}));
    // With equal numbers the sort is stable, so layer order s0, s2, s3 fills the free slots and
    // the list comes back in its first order.
    nodes[0]->sequenceId = 0;
    nodes[1]->sequenceId = 0;
    nodes[2]->sequenceId = 0;
    t.save();
    order.clear();
    for (const auto& s : *t.level().ground)
        order.push_back(*s.imageBottomLayer);
    EXPECT_EQ(order, (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4"}));

    // A section hidden by an edit keeps its node until the ground is rebuilt: written once.
    nodes[2]->groundSection->isVisible = false;
    t.save();
    t.save();
    EXPECT_EQ(t.level().ground->size(), 5u);
    EXPECT_EQ((*t.level().ground)[3].isVisible, false);
    // A removed section is gone.
    nodes[0]->removeFromParent();
    t.save();
    EXPECT_EQ(t.level().ground->size(), 4u);
}

// Items are written from the obstacle layer, skipping repeated copies and non-element nodes. Each
// loaded item keeps its own record, or its lack of one. The definition's rotation is never merged
// into the level, so item and bare come back exactly as they were.
TEST(SaveToLevel, ObstaclesSkipRepeatedCopiesAndCarryTheirRecords) {
    TestWorkspace ws;
    trovalinth::Obstacle saw;
    saw.elementName = "saw";
    saw.image = "saw";
    trovalinth::RotationProperties turning;
    turning.rotation = 0;
    turning.rotateForever = true;
    turning.rotateDuration = 2;
    saw.rotationProperties = turning;
    workspaceObstacles = {saw};
    trovalinth::Level level = emptyLevel();
    trovalinth::ObstacleLevelItem item;
    item.elementName = "saw";
    item.name = "first";
    item.zPosition = 4;
    item.isVisible = false;
    trovalinth::Obstacle own;
    own.devices = std::vector{device("defaultDevice", "{10,20}")};
    trovalinth::RotationProperties faster;
    faster.rotateDuration = 1;
    own.rotationProperties = faster;
    item.properties = own;
    trovalinth::ObstacleLevelItem bare;
    bare.elementName = "saw";
    bare.name = "second";
    level.obstacles = std::vector{item, bare};
    Loaded t(level);
    t.save();
    EXPECT_TRUE(platform::plist::valueEqual(*t.level().obstacles, *level.obstacles))
        << "the definition's rotation is not copied into the level; the item's visibility is kept";

    // A repeated copy of an element is not written; a node without a record writes a new one carrying
    // what it has; a node without a definition writes an empty element name.
    auto copy = plainElement(sceneObjectType::obstacles, {8, 8});
    copy->repeatedNode = true;
    t.scene->obstacleNodes->addChild(copy);
    auto added = plainElement(sceneObjectType::obstacles, {8, 8});
    added->devices = std::vector{device("defaultDevice", "{5,5}")};
    added->soundEffects = std::vector{sound("clank")};
    trovalinth::AnimationProperty animation;
    animation.frequency = "once";
    added->animationOverrides = animation;
    added->rotationOverrides = faster;
    added->zPosition = 9;
    t.scene->obstacleNodes->addChild(added);
    t.scene->obstacleNodes->addChild(platform::SKNode::node()); // not an element: skipped
    // After load, index 1 of the raw children is bare's node. Its new depth is written, and bare
    // still gets no record, because a depth alone does not create one.
    t.scene->obstacleNodes->children()[1]->zPosition = 12;
    t.save();
    const auto& obstacles = *t.level().obstacles;
    ASSERT_EQ(obstacles.size(), 3u);
    EXPECT_EQ(obstacles[1].zPosition, 12);
    EXPECT_FALSE(obstacles[1].properties);
    // The added node has no definition or record, so its names are empty strings. Its devices,
    // sounds, animation and rotation overrides are gathered into a new properties record.
    const auto& made = obstacles[2];
    EXPECT_EQ(made.elementName, "");
    EXPECT_EQ(made.name, "");
    EXPECT_EQ(made.zPosition, 9);
    ASSERT_TRUE(made.properties);
    EXPECT_TRUE(sameList(made.properties->devices, *added->devices));
    EXPECT_TRUE(sameList(made.properties->soundEffects, *added->soundEffects));
    EXPECT_TRUE(sameRecord(made.properties->animation, animation));
    EXPECT_TRUE(sameRecord(made.properties->rotationProperties, faster));
    // The written list is a copy: the node keeps its own.
    EXPECT_EQ(added->devices->size(), 1u);
}

// Characters write their class, visibility and hiding place. An unedited save gives back all three
// items unchanged: the one with a record, the one with neither class nor record, and the one whose
// class "boss" is carried as it was read.
TEST(SaveToLevel, CharactersCarryTheirKindVisibilityAndHidingPlace) {
    TestWorkspace ws;
    trovalinth::Character slime;
    slime.elementName = "slime";
    slime.sceneObjectType = "character";
    workspaceCharacters = {slime};
    trovalinth::Level level = emptyLevel();
    trovalinth::CharacterLevelItem enemy;
    enemy.elementName = "slime";
    enemy.name = "enemy";
    enemy.charClassType = "enemy";
    enemy.sceneObjectType = "character";
    enemy.isVisible = false;
    enemy.hidesBehindObject = "rock";
    enemy.zPosition = 3;
    trovalinth::Character own;
    own.useGravity = true;
    own.devices = std::vector{device("defaultDevice", "{50,0}")};
    own.soundEffects = std::vector{sound("squish")};
    enemy.properties = own;
    trovalinth::CharacterLevelItem plain; // no class, no record of its own
    plain.elementName = "slime";
    plain.name = "plain";
    // Copying plain keeps its element name and name, so the only difference is the class text.
    trovalinth::CharacterLevelItem odd = plain; // a class no case names
    odd.charClassType = "boss";
    level.characters = std::vector{enemy, plain, odd};
    Loaded t(level);
    t.save();
    EXPECT_TRUE(platform::plist::valueEqual(*t.level().characters, *level.characters));

    // Edited: the class and the node's own values are written; a character given something of its
    // own gets a record.
    auto nodes = elements(t.scene->characterNodes);
    // Setting the class alone does not touch the hiding place, so "rock" is still carried from the
    // record.
    nodes[0]->charClassType = trovalinth::characterClassType::ghost;
    // The plain character had no record. Giving it a sound makes the save create one that holds
    // only the sound, with devices absent.
    nodes[1]->soundEffects = std::vector{sound("hop")};
    nodes[2]->charClassType = trovalinth::characterClassType::alien;
    // The node's hiding place replaces the record's, so "tree" is written instead of the loaded
    // value.
    nodes[2]->property_hidesBehindObject = "tree";
    t.save();
    const auto& written = *t.level().characters;
    EXPECT_EQ(written[0].charClassType, "ghost");
    EXPECT_EQ(written[0].hidesBehindObject, "rock");
    ASSERT_TRUE(written[1].properties);
    EXPECT_EQ(written[1].properties->soundEffects->size(), 1u);
    EXPECT_FALSE(written[1].properties->devices);
    EXPECT_EQ(written[2].charClassType, "alien");
    EXPECT_EQ(written[2].hidesBehindObject, "tree");

    // A node made in the scene: its class, an empty hiding place, no record when it has none.
    auto added = plainElement(sceneObjectType::character, {8, 8});
    added->charClassType = trovalinth::characterClassType::friendly;
    t.scene->characterNodes->addChild(added);
    auto withRecord = plainElement(sceneObjectType::character, {8, 8});
    // An empty character record is enough to make the save write one. It fills in the node's
    // devices, and its sounds come back as an empty list, unlike the plain character above whose
    // record left devices absent.
    withRecord->characterOverrides = trovalinth::Character{};
    withRecord->devices = std::vector{device("defaultDevice", "{1,2}")};
    t.scene->characterNodes->addChild(withRecord);
    t.save();
    const auto& made = t.level().characters->at(3);
    EXPECT_EQ(made.elementName, "");
    EXPECT_EQ(made.charClassType, "friendly");
    EXPECT_EQ(made.hidesBehindObject, "");
    EXPECT_FALSE(made.properties);
    EXPECT_FALSE(made.sceneObjectType);
    const auto& recorded = t.level().characters->at(4);
    ASSERT_TRUE(recorded.properties);
    EXPECT_TRUE(sameList(recorded.properties->devices, *withRecord->devices));
    EXPECT_TRUE(recorded.properties->soundEffects && recorded.properties->soundEffects->empty());
}

// The gravity rule applies only to positions that were edited, or to every entry once gravity is
// switched on. The saved position then gets y 0 and x rounded to one decimal. Unedited positions
// come back as read, even a y of 200 on a coin with gravity.
TEST(SaveToLevel, CoinsFollowTheGravityRuleAndKeepTheirNames) {
    TestWorkspace ws;
    trovalinth::GenericObject coinObject;
    coinObject.elementName = "coin";
    coinObject.sceneObjectType = "coin";
    workspaceObjects = {coinObject};
    trovalinth::Level level = emptyLevel();
    level.coins.emplace();
    trovalinth::Coin grounded;
    grounded.elementName = "coin";
    grounded.useGravity = true;
    grounded.devices = std::vector{device("defaultDevice", "{10.04,200.0}"), device("iPad", "{55.0,90.0}"),
                                   device("iPhone15")};
    trovalinth::Coin floating = grounded;
    floating.useGravity = false;
    // With no element name and no definition, this coin tests that the save adds no name and no
    // other field.
    trovalinth::Coin unnamed;
    unnamed.devices = std::vector{device("defaultDevice", "{7,0}")};
    unnamed.zPosition = 4;
    level.coins->coins = std::vector{grounded, floating, unnamed};
    Loaded t(level);
    t.save();
    const auto& coins = *t.level().coins->coins;
    ASSERT_EQ(coins.size(), 3u);
    // Positions nobody edited are written as they were read, with gravity or without.
    EXPECT_TRUE(sameList(coins[0].devices, *grounded.devices)) << "with gravity, unedited: as they were";
    EXPECT_EQ(coins[0].useGravity, true);
    EXPECT_TRUE(sameList(coins[1].devices, *floating.devices)) << "without gravity, as they were";
    EXPECT_EQ(coins[1].useGravity, false);
    // Without a name of its own or a definition's, none is written; nothing else is added.
    EXPECT_TRUE(platform::plist::fieldsEqual(coins[2], unnamed));
    // A position edited on a coin with gravity is written resting on the ground: y 0, x to one decimal;
    // the entries not edited stay as they were.
    (*elements(t.scene->coinNodes)[0]->devices)[0].position = "{10.04,180.0}";
    (*elements(t.scene->coinNodes)[0]->devices)[2].size = "{40,40}";
    t.save();
    const auto& edited = *t.level().coins->coins->at(0).devices;
    // 10.04 rounds to 10.0 and y becomes 0.0. The iPad entry was not edited, so it keeps its y of
    // 90.
    EXPECT_EQ(edited[0].position, "{10.0,0.0}");
    EXPECT_EQ(edited[1].position, "{55.0,90.0}");
    EXPECT_FALSE(edited[2].position);
    // The node's own list is not changed by the rule.
    EXPECT_EQ((*elements(t.scene->coinNodes)[0]->devices)[0].position, "{10.04,180.0}");
    // Switched on by the user, gravity grounds the coin's positions.
    elements(t.scene->coinNodes)[1]->property_useGravity = true;
    t.save();
    EXPECT_EQ((*t.level().coins->coins->at(1).devices)[0].position, "{10.0,0.0}");
    EXPECT_EQ((*t.level().coins->coins->at(1).devices)[1].position, "{55.0,0.0}");

    // A coin whose record has no element name keeps its definition's.
    auto nodes = elements(t.scene->coinNodes);
    // With the record's name cleared, the save falls back to the definition's name "coin".
    nodes[0]->coinOverrides->elementName.reset();
    nodes[2]->coinOverrides.reset(); // a node without a record: the (empty) definition name
    nodes[2]->property_useGravity = false;
    t.save();
    EXPECT_EQ(t.level().coins->coins->at(0).elementName, "coin");
    EXPECT_EQ(t.level().coins->coins->at(2).elementName, "");
    EXPECT_EQ(t.level().coins->coins->at(2).useGravity, false);
    // The image stays absent because nothing in the scene gave this coin one.
    EXPECT_FALSE(t.level().coins->coins->at(2).image);
}

// Checkpoints, shields and artifacts each keep their records. An unedited save gives back all
// three exactly, including the hidden flag, the unknown class text "noSuchClass" and the timed
// value. Edits to the node's record, opacity and depth are then written.
TEST(SaveToLevel, CheckpointsShieldsAndArtifactsCarryTheirRecords) {
    TestWorkspace ws;
    trovalinth::Level level = emptyLevel();
    level.checkpoints.emplace();
    trovalinth::CheckPointLocation flag;
    flag.elementName = "flag";
    flag.image = "flag_red";
    flag.isVisible = false;
    flag.zPosition = 6;
    flag.devices = std::vector{device("defaultDevice", "{100,0}")};
    trovalinth::CheckPointLocation plainFlag;
    plainFlag.zPosition = 2;
    level.checkpoints->locations = std::vector{flag, plainFlag};
    level.checkpoints->image = "flag";
    level.shields.emplace();
    trovalinth::Shield shield;
    shield.elementName = "bubble";
    shield.isVisible = true;
    shield.timed = 15;
    level.shields->shields = std::vector{shield};
    level.shields->image = "bubble";
    level.artifacts.emplace();
    trovalinth::Artifact gem;
    gem.elementName = "gem";
    gem.alpha = 0.5;
    // The class text matches no known class, and the first save must still write it back as it
    // was.
    gem.objectClassType = "noSuchClass";
    gem.isVisible = false;
    gem.zPosition = 7;
    level.artifacts->artifacts = std::vector{gem};
    Loaded t(level);
    // Load applies the record's opacity to the node, and the save reads it back from there.
    EXPECT_EQ(elements(t.scene->artifactNodes)[0]->alpha, 0.5) << "shown with its opacity";
    t.save();
    EXPECT_TRUE(platform::plist::valueEqual(*t.level().checkpoints, *level.checkpoints));
    EXPECT_TRUE(platform::plist::valueEqual(*t.level().artifacts, *level.artifacts));
    EXPECT_TRUE(platform::plist::valueEqual(*t.level().shields, *level.shields));

    // Each kind's depth is the node's (a shield's and an artifact's too, though their records have one).
    elements(t.scene->artifactNodes)[0]->alpha = 1;
    elements(t.scene->artifactNodes)[0]->zPosition = 8;
    // The node's own record is edited in place, and the save writes the 30 from it rather than the
    // 15 the level held.
    elements(t.scene->shieldsNodes)[0]->shieldOverrides->timed = 30;
    elements(t.scene->shieldsNodes)[0]->zPosition = 4;
    elements(t.scene->checkpointNodes)[1]->zPosition = 3;
    t.save();
    EXPECT_EQ(t.level().artifacts->artifacts->at(0).alpha, 1.0);
    EXPECT_EQ(t.level().artifacts->artifacts->at(0).zPosition, 8);
    EXPECT_EQ(t.level().shields->shields->at(0).timed, 30);
    EXPECT_EQ(t.level().shields->shields->at(0).zPosition, 4);
    EXPECT_EQ(t.level().checkpoints->locations->at(1).zPosition, 3);
}

// A depth given in the inspector to an element of each kind is what the save writes.
TEST(SaveToLevel, EveryKindWritesTheDepthItWasGiven) {
    TestWorkspace ws;
    // Each of the seven kinds gets a 20 by 20 image named "pic", and every item uses that name or
    // image, so each kind loads exactly one node.
    constexpr sceneObjectType kinds[] = {sceneObjectType::ground,     sceneObjectType::obstacles,
                                         sceneObjectType::character,  sceneObjectType::coin,
                                         sceneObjectType::checkpoint, sceneObjectType::shield,
                                         sceneObjectType::artifact};
    for (const sceneObjectType kind : kinds)
        ws.addImage(kind, "pic", 20, 20);
    trovalinth::Level level = emptyLevel();
    trovalinth::GroundSection section;
    section.image = "pic";
    section.zPosition = 50;
    level.ground = std::vector{section};
    trovalinth::ObstacleLevelItem obstacle;
    obstacle.elementName = "pic";
    obstacle.zPosition = 10;
    obstacle.properties = trovalinth::Obstacle();
    obstacle.properties->devices = std::vector{device("defaultDevice", "{40,0}", "{20,20}")};
    level.obstacles = std::vector{obstacle};
    trovalinth::CharacterLevelItem character;
    character.elementName = "pic";
    character.zPosition = 20;
    level.characters = std::vector{character};
    level.coins.emplace();
    trovalinth::Coin coin;
    coin.zPosition = 30;
    coin.devices = std::vector{device("defaultDevice", "{120,0}", "{10,10}")};
    level.coins->coins = std::vector{coin};
    level.checkpoints.emplace();
    trovalinth::CheckPointLocation flag;
    flag.zPosition = 5;
    flag.devices = std::vector{device("defaultDevice", "{200,0}", "{10,30}")};
    level.checkpoints->locations = std::vector{flag};
    level.shields.emplace();
    trovalinth::Shield shield;
    shield.zPosition = 1;
    shield.devices = std::vector{device("defaultDevice", "{240,0}", "{10,10}")};
    level.shields->shields = std::vector{shield};
    level.artifacts.emplace();
    trovalinth::Artifact gem;
    gem.zPosition = 2;
    gem.devices = std::vector{device("defaultDevice", "{280,0}", "{10,10}")};
    level.artifacts->artifacts = std::vector{gem};
    Loaded t(level);

    // Depths are handed out in the array's order: ground gets 100, obstacle 101, and so on up to
    // artifact 106, as the checks below expect.
    double depth = 100;
    for (const sceneObjectType kind : kinds) {
        const auto layer = t.scene->elementLayer(kind);
        ASSERT_TRUE(layer) << trovalinth::toString(kind);
        const auto nodes = elements(layer);
        ASSERT_EQ(nodes.size(), 1u) << trovalinth::toString(kind);
        // updateSelectedElement acts on the selected element, so each node is selected first. The
        // assert stops the loop if the selection did not take.
        nodes[0]->selectElement();
        ASSERT_EQ(t.tab->elementPhase(), selectionPhase::Selected) << trovalinth::toString(kind);
        // Each update passes the new depth and, last, the node's current one.
        t.scene->updateSelectedElement(publishedElementList::zPosition, depth++, nodes[0]->zPosition);
    }
    t.save();
    const trovalinth::Level& saved = t.level();
    EXPECT_EQ(saved.ground->at(0).zPosition, 100);
    EXPECT_EQ(saved.obstacles->at(0).zPosition, 101);
    // This obstacle was loaded with its own record, so the depth is written into that record as
    // well as into the item.
    EXPECT_EQ(saved.obstacles->at(0).properties->zPosition, 101) << "its own record's depth too";
    EXPECT_EQ(saved.characters->at(0).zPosition, 102);
    EXPECT_EQ(saved.coins->coins->at(0).zPosition, 103);
    EXPECT_EQ(saved.checkpoints->locations->at(0).zPosition, 104);
    EXPECT_EQ(saved.shields->shields->at(0).zPosition, 105);
    // Shield and artifact records carry their own depth fields, yet the saved values are the ones
    // set through the inspector on the nodes.
    EXPECT_EQ(saved.artifacts->artifacts->at(0).zPosition, 106);
}
