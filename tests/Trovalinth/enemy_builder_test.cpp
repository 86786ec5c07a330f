// The character builder: merging the level's overrides, the starting action, size, names, first
// texture, placement and the initial state.

#include "enemy_support.h"

#include "Trovalinth/Globals/engineglobals.h"
#include "Trovalinth/Helpers/CreateCharacterHelper.h"
#include "platform/foundation/output.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace enemytest;

namespace {

// Builds a device entry with only the device name, position, size and offset set, leaving every
// later argument of DeviceProperties::make empty. Positions, sizes and offsets are text in the
// "{x, y}" form that the builder parses.
DeviceProperties entry(const std::string& device, std::optional<std::string> position,
                       std::optional<std::string> size = std::nullopt,
                       std::optional<std::string> offset = std::nullopt) {
    auto e = DeviceProperties::make(device, std::move(position), std::move(size), std::move(offset),
                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt);
    return e;
}

// The element record that most tests start from. Its defaultDevice entry supplies what the builder
// reads: position (400, 120), size (60, 40) and offset (5, 7). That is why the expected node
// position is (400 + 5, 120 + 7) = (405, 127).
Character bat() {
    Character c;
    c.image = "Bat";
    c.characterType = "mystic";
    c.allowedTimesToHit = 3;
    c.anchorPoint = "{0.5, 0}";
    // The order matters to MergesTheOverrideRecord, which expects the default entry at index 0 and
    // iPad at index 1 after merging.
    c.devices = std::vector<DeviceProperties>{entry("defaultDevice", "{400, 120}", "{60, 40}", "{5, 7}"),
                                              entry("iPad", "{1, 1}", "{2, 2}")};
    (*c.devices)[0].offsetHealthBar = "{9, 9}"; // not looked up: the node's stays (0, 0)
    // Copied to the node as they are. The override test shows that only the mask fields set in the
    // level's record replace these.
    CollisionDetection masks;
    masks.category = "enemyTouch";
    masks.contact = "humanPlayer";
    masks.collision = "floor";
    c.collisionMasks = masks;
    // Merged field by field: an override that sets only attack and moveSpeed still keeps near at
    // (200, 0).
    TargetDistances distances;
    distances.near = "{200, 0}";
    distances.attack = "{50, 0}";
    distances.maximumRange = "{600, 0}";
    distances.moveSpeed = 3;
    c.targetDistances = distances;
    // "left" becomes pathDirection::left, while a text that names no direction case gives right.
    c.imageDirection = "left";
    c.soundEffects = std::vector<GameSound>{GameSound::make(std::nullopt, "die", "pop", "wav", 1.0, false)};
    return c;
}

// A level entry with no override record (properties stays empty), so the element's values are used
// unchanged. The z of 7 is copied straight to the node.
CharacterLevelItem item(const std::string& name = "Bat1") {
    CharacterLevelItem i;
    i.elementName = "Bat";
    i.name = name;
    i.zPosition = 7;
    return i;
}

// Shared setup: a three-frame "Bat_IdleBlinking" atlas of 60 by 40, which is the starting
// animation for image "Bat" when there are no actions. It also makes a scene, a layer inside it
// and a target at the origin.
struct Builder {
    Resources resources;
    std::shared_ptr<AppSharedSceneBase> scene = makeScene();
    std::shared_ptr<platform::SKNode> layer = platform::SKNode::node();
    std::shared_ptr<platform::SKSpriteNode> target = makeTarget({0, 0});
    Builder() {
        resources.atlas("Bat_IdleBlinking", 3, 60, 40);
        // The layer must be in the scene because the builder converts positions into the layer's
        // space. PlacementInTheNodesSpaceAndOnTheGround moves the layer to check that conversion.
        scene->addChild(layer);
    }
    // The layer is passed by reference for the conversion of the position. The scene is passed for
    // texture lookups, which land in its cachedNodes.
    SKSpriteNodeEnemy2dBase::Ptr build(const CharacterLevelItem& i, const Character& c) {
        return CreateCharacterHelper(i, c, target, *layer, scene);
    }
};

} // namespace

TEST(CharacterBuilder, ElementWithoutOverrides) {
    Builder b;
    const Character element = bat();
    auto enemy = b.build(item(), element);
    ASSERT_NE(enemy, nullptr);
    // The builder does not parent the node: the layer stays empty until the caller adds the node.
    EXPECT_EQ(enemy->parent(), nullptr);
    EXPECT_TRUE(b.layer->children().empty());

    // The name is "<class prefix>_<TYPE>_<item name>". No objectClassType gives ENEMY, type
    // "mystic" gives MYSTIC, and item "Bat1" ends it.
    EXPECT_EQ(enemy->name, "ENEMY_MYSTIC_Bat1");
    EXPECT_EQ(enemy->size, (CGSize{60, 40}));
    EXPECT_EQ(enemy->anchorPoint, (CGPoint{0.5, 0}));
    EXPECT_EQ(enemy->zPosition, 7);
    EXPECT_EQ(enemy->allowedTimesToHit, 3);
    // hitsRemaining starts equal to allowedTimesToHit.
    EXPECT_EQ(enemy->hitsRemaining, 3);
    EXPECT_EQ(enemy->offsetHealthBar, (CGPoint{0, 0}));
    EXPECT_FALSE(enemy->useGravity);
    // (400 + 5, 120 + 7): no gravity, converted into the layer (at the origin).
    EXPECT_EQ(enemy->position, (CGPoint{405, 127}));
    EXPECT_EQ(enemy->startingPosition, enemy->position);
    // An element without an objectClassType gets the single class enemyOneSlash.
    EXPECT_EQ(enemy->objectClassType, (std::vector<objectClassType>{objectClassType::enemyOneSlash}));
    ASSERT_TRUE(enemy->characterProperties.has_value());
    // Without an override record, the stored properties equal the element field by field.
    EXPECT_TRUE(platform::plist::fieldsEqual(*enemy->characterProperties, element));
    EXPECT_EQ(enemy->hidesBehindObject, "");
    EXPECT_EQ(enemy->soundEffects, *element.soundEffects);
    EXPECT_EQ(enemy->imageBase, "Bat");
    EXPECT_EQ(enemy->collisionMasks, element.collisionMasks);
    EXPECT_EQ(enemy->target, b.target);
    EXPECT_EQ(enemy->direction, pathDirection::left);
    EXPECT_EQ(enemy->executeState, enemyStateType::Idle);
    EXPECT_EQ(enemy->gameScene, b.scene);
    // The first frame of "Bat_IdleBlinking", asked for through the scene's cache by its frame name.
    EXPECT_EQ(b.scene->cachedNodes->count("Bat_IdleBlinking_1.png"), 1u);
}

TEST(CharacterBuilder, PlacementInTheNodesSpaceAndOnTheGround) {
    Builder b;
    b.layer->position = {100, 50};
    Character element = bat();
    element.useGravity = true;
    // Ground at y 30 with height 10. The expected 37 shows that the rect's origin y is used, not
    // its top at 40, before the offset's 7 is added.
    b.scene->groundBaseVariants = {CGRect{{0, 30}, {2000, 10}}};
    auto enemy = b.build(item(), element);
    // Anchor (0.5, 0): no lift; ground 30 + offset 7, then into the layer's space.
    EXPECT_EQ(enemy->position, (CGPoint{405 - 100, 37 - 50}));
    EXPECT_TRUE(enemy->useGravity);
}

TEST(CharacterBuilder, GravityByOverride) {
    Builder b;
    Character element = bat();
    CharacterLevelItem i = item();
    // An override record that sets nothing still changes the gravity default, as the next two
    // checks compare.
    i.properties = Character{};
    i.properties->id.reset();
    // Neither sets it: on when the position's y is 0.
    element.devices = std::vector<DeviceProperties>{entry("defaultDevice", "{400, 0}")};
    // Gravity is on here: a record is present, neither record sets useGravity, and the default
    // position's y is 0.
    EXPECT_TRUE(b.build(i, element)->useGravity);
    EXPECT_FALSE(b.build(item(), element)->useGravity) << "without an override record: off";
    element.devices = std::vector<DeviceProperties>{entry("defaultDevice", "{400, 10}")};
    // With y 10 and the same empty record, gravity is off.
    EXPECT_FALSE(b.build(i, element)->useGravity);
    i.properties->useGravity = true;
    // The record's true wins over the element's unset value.
    EXPECT_TRUE(b.build(i, element)->useGravity);
    element.useGravity = true;
    i.properties->useGravity = false;
    // The record's false also wins over the element's true.
    EXPECT_FALSE(b.build(i, element)->useGravity);
}

TEST(CharacterBuilder, MergesTheOverrideRecord) {
    Builder b;
    Character element = bat();
    AnimationProperty animation;
    animation.moveDirection = "left";
    animation.frequency = "once";
    element.animation = animation;

    Character overrides;
    AnimationProperty overrideAnimation;
    overrideAnimation.moveDirection = "upDown";
    overrideAnimation.frequency = "never";
    overrides.animation = overrideAnimation;
    // Its altPosition is set to show that only the position is taken from an override's default
    // entry.
    DeviceProperties defaultOverride = entry("defaultDevice", "{900, 300}");
    defaultOverride.altPosition = "{1, 2}";
    // Four override entries: a named one, a first defaultDevice, a second defaultDevice at (5, 5)
    // and an unnamed one. Only the first default entry feeds the merge; the second is neither used
    // nor appended. So the merged list has four entries, not five, and the node sits at (900 + 5,
    // 300 + 7) = (905, 307).
    overrides.devices = std::vector<DeviceProperties>{entry("iPhone16", "{3, 3}"), defaultOverride,
                                                      entry("defaultDevice", "{5, 5}"), DeviceProperties{}};
    overrides.allowedTimesToHit = 4;
    // A class of "mirage" changes both the class list and the name's prefix, giving
    // "MIRAGE_MYSTIC_Bat1".
    overrides.objectClassType = "mirage";
    CollisionDetection masks;
    // Only contact is set, so category and collision stay as the element has them.
    masks.contact = "floor";
    overrides.collisionMasks = masks;
    overrides.imageDirection = "sideways";
    TargetDistances distances;
    distances.attack = "{80, 0}";
    distances.moveSpeed = 9;
    overrides.targetDistances = distances;
    CharacterLevelItem i = item();
    i.properties = overrides;
    // hidesBehindObject comes from the level item itself, not from its properties record.
    i.hidesBehindObject = "Tree_400";

    auto enemy = b.build(i, element);
    const Character& merged = *enemy->characterProperties;
    EXPECT_EQ(merged.animation->moveDirection, "upDown");
    EXPECT_EQ(merged.animation->frequency, "once") << "only the move direction is merged";
    // Named (and unnamed) override entries are appended; only the default entry's position changes.
    ASSERT_EQ(merged.devices->size(), 4u);
    EXPECT_EQ((*merged.devices)[0].position, "{900, 300}");
    EXPECT_EQ((*merged.devices)[0].size, "{60, 40}");
    EXPECT_EQ((*merged.devices)[0].offset, "{5, 7}");
    EXPECT_FALSE((*merged.devices)[0].altPosition.has_value());
    EXPECT_EQ((*merged.devices)[1].deviceName, "iPad");
    EXPECT_EQ((*merged.devices)[2].deviceName, "iPhone16");
    EXPECT_FALSE((*merged.devices)[3].deviceName.has_value());
    EXPECT_EQ(enemy->position, (CGPoint{905, 307}));

    EXPECT_EQ(enemy->allowedTimesToHit, 4);
    EXPECT_EQ(enemy->objectClassType, (std::vector<objectClassType>{objectClassType::mirage}));
    EXPECT_EQ(enemy->name, "MIRAGE_MYSTIC_Bat1");
    EXPECT_EQ(merged.collisionMasks->category, "enemyTouch");
    EXPECT_EQ(merged.collisionMasks->contact, "floor");
    EXPECT_EQ(merged.collisionMasks->collision, "floor");
    EXPECT_EQ(enemy->collisionMasks, merged.collisionMasks);
    EXPECT_EQ(merged.imageDirection, "sideways");
    EXPECT_EQ(enemy->direction, pathDirection::right) << "a direction that names no case";
    EXPECT_EQ(merged.targetDistances->attack, "{80, 0}");
    EXPECT_EQ(merged.targetDistances->near, "{200, 0}");
    EXPECT_EQ(merged.targetDistances->moveSpeed, 9);
    EXPECT_EQ(enemy->hidesBehindObject, "Tree_400");
    // The caller's records are unchanged.
    EXPECT_EQ(element.devices->size(), 2u);
    EXPECT_EQ(*element.animation->moveDirection, "left");
}

// The element has no defaultDevice entry, so the override's default entry is appended after iPad.
// That entry carries no size or offset: the position is (300, 100) as written, and the size falls
// back to 96 by 96.
TEST(CharacterBuilder, OverrideDefaultEntryAppendedWhenTheElementHasNone) {
    Builder b;
    Character element = bat();
    element.devices = std::vector<DeviceProperties>{entry("iPad", "{1, 1}")};
    Character overrides;
    overrides.devices = std::vector<DeviceProperties>{entry("defaultDevice", "{300, 100}")};
    CharacterLevelItem i = item();
    i.properties = overrides;
    auto enemy = b.build(i, element);
    ASSERT_EQ(enemy->characterProperties->devices->size(), 2u);
    EXPECT_EQ(enemy->position, (CGPoint{300, 100}));
    EXPECT_EQ(enemy->size, (CGSize{96, 96}));
}

// Where the element has no devices, masks or distances, the override's pieces are dropped rather
// than adopted. The merged record stays without them, the size falls back to 96 by 96, and the
// position falls back to the origin.
TEST(CharacterBuilder, MergesNeedingARecordTheElementLacks) {
    Builder b;
    Character element = bat();
    element.devices.reset();
    element.collisionMasks.reset();
    element.targetDistances.reset();
    Character overrides;
    overrides.devices = std::vector<DeviceProperties>{entry("defaultDevice", "{300, 100}")};
    CollisionDetection masks;
    masks.category = "floor";
    overrides.collisionMasks = masks;
    TargetDistances distances;
    distances.near = "{10, 0}";
    overrides.targetDistances = distances;
    CharacterLevelItem i = item();
    i.properties = overrides;
    auto enemy = b.build(i, element);
    const Character& merged = *enemy->characterProperties;
    EXPECT_FALSE(merged.devices.has_value());
    EXPECT_FALSE(merged.collisionMasks.has_value());
    EXPECT_FALSE(enemy->collisionMasks.has_value());
    EXPECT_FALSE(merged.targetDistances.has_value());
    EXPECT_EQ(enemy->size, (CGSize{96, 96}));
    EXPECT_EQ(enemy->position, (CGPoint{0, 0}));
}

// Each build asks the scene's cache for the first frame of its starting atlas, so the cache keys
// show which atlas was chosen.
TEST(CharacterBuilder, StartingActionAndState) {
    Builder b;
    b.resources.atlas("Bat_Walk", 2);
    b.resources.atlas("Bat_Enter", 2);
    Character element = bat();

    // No actions: "<image>_IdleBlinking", Idle.
    auto plain = b.build(item(), element);
    EXPECT_EQ(plain->executeState, enemyStateType::Idle);
    EXPECT_EQ(b.scene->cachedNodes->count("Bat_IdleBlinking_1.png"), 1u);

    // Two idle names: the first.
    element.actions =
        Actions::make(std::nullopt, "Walk,Fly", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    b.build(item(), element);
    EXPECT_EQ(b.scene->cachedNodes->count("Bat_Walk_1.png"), 1u);

    // An initial action wins and the node starts in Initial.
    element.actions->initial = "Enter";
    auto entering = b.build(item(), element);
    EXPECT_EQ(entering->executeState, enemyStateType::Initial);
    EXPECT_EQ(b.scene->cachedNodes->count("Bat_Enter_1.png"), 1u);
}

TEST(CharacterBuilder, NamesAndClasses) {
    Builder b;
    struct Case {
        std::optional<std::string> type;
        std::optional<std::string> objectClass;
        std::string name;
        objectClassType cls;
    };
    // The type sets the middle word: unset and humanProjectile give HUMAN, backgroundAnimal gives
    // BACKGROUND, mysticProjectile gives MYSTIC, and an unknown type ("dragon") leaves it empty.
    // Of the classes, only "mirage" changes the ENEMY prefix. "barrier" changes the class alone,
    // and an unknown class ("nonsense") falls back to enemyOneSlash.
    for (const Case& c : std::vector<Case>{
             {std::nullopt, std::nullopt, "ENEMY_HUMAN_Bat1", objectClassType::enemyOneSlash},
             {"animal", "barrier", "ENEMY_ANIMAL_Bat1", objectClassType::barrier},
             {"backgroundAnimal", std::nullopt, "ENEMY_BACKGROUND_Bat1", objectClassType::enemyOneSlash},
             {"humanProjectile", std::nullopt, "ENEMY_HUMAN_Bat1", objectClassType::enemyOneSlash},
             {"mysticProjectile", "mirage", "MIRAGE_MYSTIC_Bat1", objectClassType::mirage},
             {"dragon", std::nullopt, "ENEMY__Bat1", objectClassType::enemyOneSlash},
             {"mystic", "nonsense", "ENEMY_MYSTIC_Bat1", objectClassType::enemyOneSlash},
         }) {
        Character element = bat();
        element.characterType = c.type;
        element.objectClassType = c.objectClass;
        auto enemy = b.build(item(), element);
        EXPECT_EQ(enemy->name, c.name);
        EXPECT_EQ(enemy->objectClassType, std::vector<objectClassType>{c.cls}) << c.name;
    }
}

// A size of (0, 0) falls back to 96 by 96. The size (0, 30), which is zero in one dimension only,
// is kept as written.
TEST(CharacterBuilder, SizeFallbacks) {
    Builder b;
    Character element = bat();
    element.devices = std::vector<DeviceProperties>{entry("defaultDevice", "{10, 10}", "{0, 0}")};
    EXPECT_EQ(b.build(item(), element)->size, (CGSize{96, 96}));
    element.devices = std::vector<DeviceProperties>{entry("defaultDevice", "{10, 10}", "{0, 30}")};
    EXPECT_EQ(b.build(item(), element)->size, (CGSize{0, 30}));
    // With no device list at all, both the fallback size and the origin position are used.
    element.devices.reset();
    auto enemy = b.build(item(), element);
    EXPECT_EQ(enemy->size, (CGSize{96, 96}));
    EXPECT_EQ(enemy->position, (CGPoint{0, 0}));
}

// An empty record: every piece the builder reads takes its default.
TEST(CharacterBuilder, FacingAndMissingPieces) {
    Builder b;
    Character element;
    auto enemy = b.build(item(), element);
    EXPECT_EQ(enemy->direction, pathDirection::right);
    EXPECT_EQ(enemy->imageBase, "");
    // No characterType gives HUMAN, as in NamesAndClasses.
    EXPECT_EQ(enemy->name, "ENEMY_HUMAN_Bat1");
    // An unset hit count becomes 1, and an unset anchor becomes the centre.
    EXPECT_EQ(enemy->allowedTimesToHit, 1);
    EXPECT_EQ(enemy->anchorPoint, (CGPoint{0.5, 0.5}));
    EXPECT_TRUE(enemy->soundEffects.empty());
    // An empty atlas: its own name through the scene's cache (an image of that name, or the placeholder).
    EXPECT_EQ(b.scene->cachedNodes->count("_IdleBlinking"), 1u);
    ASSERT_NE(enemy->texture, nullptr);
}

// A count of hits below 0, from the element or from the level's override, is raised to 0 with a line
// while the scene logs debug messages; other counts are used as they are.
TEST(CharacterBuilder, HitCountsBelowZeroAreRaisedToZero) {
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t highest = std::numeric_limits<int64_t>::max();
    struct Case {
        std::optional<int64_t> element;
        std::optional<int64_t> level;
        int64_t used;
        std::string line;
    };
    // In the third case the level's 3 replaces the element's -2 before the range check, so no line
    // is printed for -2. The lowest int64 is printed in full and raised to 0. The int64 maximum
    // and 0 pass through unchanged.
    const std::vector<Case> cases = {
        {lowest, std::nullopt, 0, "allowedTimesToHit: -9223372036854775808 is out of range, using 0"},
        {3, -2, 0, "allowedTimesToHit: -2 is out of range, using 0"},
        {-2, 3, 3, ""},
        {highest, std::nullopt, highest, ""},
        {0, std::nullopt, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used);
        Builder b;
        b.scene->logDebugMessages = true;
        Character element = bat();
        element.allowedTimesToHit = c.element;
        CharacterLevelItem placed = item();
        if (c.level) {
            // The override record is made only for cases that carry a level value, so the other
            // cases build without one.
            if (!placed.properties) placed.properties = Character{};
            placed.properties->allowedTimesToHit = c.level;
        }
        // Collects the lines printed while it exists. A fresh capture for each case keeps earlier
        // cases' lines out.
        platform::CapturedOutput out;
        auto enemy = b.build(placed, element);
        EXPECT_EQ(enemy->allowedTimesToHit, c.used);
        EXPECT_EQ(enemy->hitsRemaining, c.used);
        // Only "out of range" lines are compared, because debug logging also prints the name and
        // position lines seen in DebugLines.
        std::vector<std::string> mine;
        for (const auto& line : out.lines())
            if (line.find("out of range") != std::string::npos) mine.push_back(line);
        EXPECT_EQ(mine, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

// With debug logging on, a build prints exactly two lines. The first is the name. The second gives
// the default entry's position as written, (400, 120), before the (5, 7) offset is added.
TEST(CharacterBuilder, DebugLines) {
    Builder b;
    b.scene->logDebugMessages = true;
    platform::CapturedOutput output;
    b.build(item(), bat());
    ASSERT_EQ(output.lines().size(), 2u);
    EXPECT_EQ(output.lines()[0], "name: ENEMY_MYSTIC_Bat1");
    // A prefix check only: rfind from 0 returns 0 just when the line starts with the text.
    EXPECT_EQ(output.lines()[1].rfind("originalPosition: (400.0, 120.0) \n", 0), 0u) << output.lines()[1];
    // After logging is switched off, a second build prints nothing.
    b.scene->logDebugMessages = false;
    platform::CapturedOutput quiet;
    b.build(item(), bat());
    EXPECT_TRUE(quiet.lines().empty());
}
