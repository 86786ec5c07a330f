// The element builders of a level load: obstacles, characters, checkpoints, coins, artifacts, shields.

#include "scene_support.h"

#include "platform/scene/physics.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <functional>

#include <numbers>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

// Keeps only the children that are elementNode, in child order, so indices follow the order in
// which elements were added.
std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

// Stops the test when there is no body. Every body checked with this helper must also have
// rotation turned off.
void expectBody(const elementNode& node, uint32_t category, uint32_t contact, uint32_t collision,
                bool gravity, bool dynamic) {
    ASSERT_TRUE(node.physicsBody);
    EXPECT_EQ(node.physicsBody->categoryBitMask, category);
    EXPECT_EQ(node.physicsBody->contactTestBitMask, contact);
    EXPECT_EQ(node.physicsBody->collisionBitMask, collision);
    EXPECT_EQ(node.physicsBody->affectedByGravity, gravity);
    EXPECT_EQ(node.physicsBody->isDynamic, dynamic);
    EXPECT_FALSE(node.physicsBody->allowsRotation);
}

trovalinth::Obstacle obstacleDefinition(const std::string& name, const std::string& image) {
    trovalinth::Obstacle o;
    o.elementName = name;
    o.image = image;
    return o;
}

// The node records "placed <elementName>" as the object name and z position 9. The optional own
// record holds the per-placement overrides.
trovalinth::ObstacleLevelItem placedObstacle(const std::string& elementName,
                                             std::optional<trovalinth::Obstacle> own) {
    trovalinth::ObstacleLevelItem item;
    item.elementName = elementName;
    item.name = "placed " + elementName;
    item.zPosition = 9;
    item.properties = std::move(own);
    return item;
}

// A scene over a flat ground 50 high (so gravity has something to stand on).
struct Builders {
    // One ground variant from x -1000, 5000 wide, at y 50 with zero height. Expected positions of
    // grounded elements add 50 for it.
    Builders() { t.scene->groundBaseVariants = {CGRect{{-1000, 50}, {5000, 0}}}; }
    TestWorkspace ws;
    TabWithScene t;
};

} // namespace

TEST(ObstacleBuilder, DefinitionAndOverridesMerged) {
    Builders b;
    b.ws.addImage(sceneObjectType::obstacles, "rock", 80, 40);
    b.ws.addImage(sceneObjectType::obstacles, "boulder", 60, 60);
    auto rock = obstacleDefinition("rock", "rock");
    rock.devices = std::vector{device("defaultDevice", std::nullopt, "{40,20}")};
    rock.useGravity = true;
    rock.isDynamic = true;
    rock.rotationProperties = trovalinth::RotationProperties{};
    rock.rotationProperties->rotation = 45;
    rock.rotationProperties->rotateDuration = 3;
    // The first definition loses its name and "second" comes after the real one, so the match must
    // be the first named "rock" definition.
    workspaceObstacles = {obstacleDefinition("rock", "other"), rock};
    workspaceObstacles[0].elementName.reset(); // an unnamed definition never matches
    workspaceObstacles.push_back(obstacleDefinition("rock", "second"));

    trovalinth::Obstacle own;
    // The arguments are position, size and offset. Size {0,0} counts as unset, and the offset
    // {10,5} is applied to the position.
    own.devices = std::vector{device("defaultDevice", "{100,200}", "{0,0}", "{10,5}")};
    own.image = "boulder";
    own.useGravity = false;
    own.rotationProperties = trovalinth::RotationProperties{};
    own.rotationProperties->rotateForever = false;
    own.rotationProperties->rotation = 90;
    own.soundEffects = std::vector<trovalinth::GameSound>(2);
    b.t.scene->addObstacle(placedObstacle("rock", own));

    const auto nodes = elements(b.t.scene->obstacleNodes);
    ASSERT_EQ(nodes.size(), 1u);
    const auto& node = nodes[0];
    // The node name has 36 characters and is not the placed item's name, which is kept in
    // property_objectName.
    EXPECT_EQ(node->name.size(), 36u);
    EXPECT_EQ(node->size, (CGSize{40, 20})) << "an override size of (0, 0) keeps the definition's";
    EXPECT_EQ(node->zPosition, 9);
    EXPECT_EQ(node->property_objectName, "placed rock");
    EXPECT_EQ(node->imageOverride, "boulder");
    // defaultProperties reports the element name of the matched definition, while imageOverride
    // reports the record's image.
    EXPECT_EQ(node->defaultProperties(), "rock");
    ASSERT_TRUE(node->defaultViewProperties);
    EXPECT_EQ(std::get<trovalinth::Obstacle>(*node->defaultViewProperties).image, "rock");
    ASSERT_TRUE(node->obstacleOverrides);
    EXPECT_EQ(node->obstacleOverrides->image, "boulder");
    EXPECT_EQ(node->devices->size(), 1u);
    EXPECT_EQ(node->soundEffects->size(), 2u);
    // The record's useGravity false wins over the definition's true.
    EXPECT_FALSE(node->property_useGravity);
    ASSERT_TRUE(node->rotationOverrides);
    // Rotation fields are merged one by one: 90 and rotateForever come from the record, and
    // rotateDuration 3 comes from the definition.
    EXPECT_EQ(node->rotationOverrides->rotation, 90);
    EXPECT_EQ(node->rotationOverrides->rotateDuration, 3);
    EXPECT_EQ(node->rotationOverrides->rotateForever, false);
    // The 90 degrees from the record become pi / 2 radians.
    EXPECT_DOUBLE_EQ(node->zRotation, std::numbers::pi / 2);
    // Without gravity, position plus the offset counted twice.
    EXPECT_EQ(node->position, (CGPoint{120, 210}));
    // Category 2 (staticObjectBody), contact 64 (none), collision 32 (floor). The body has no
    // gravity and is dynamic because of the definition's isDynamic.
    expectBody(*node, 2, 64, 32, false, true);
}

TEST(ObstacleBuilder, WithoutOverrideRecord) {
    Builders b;
    b.ws.addImage(sceneObjectType::obstacles, "rock", 80, 40);
    auto rock = obstacleDefinition("rock", "rock");
    rock.useGravity = true;
    rock.usePhysics = false;
    rock.repeatCount = 3;
    workspaceObstacles = {rock};
    b.t.scene->addObstacle(placedObstacle("rock", std::nullopt));
    const auto node = elements(b.t.scene->obstacleNodes).at(0);
    // With no device size, the node is half the image: 80 by 40 becomes 40 by 20.
    EXPECT_EQ(node->size, (CGSize{40, 20}));
    EXPECT_FALSE(node->obstacleOverrides);
    // With no record, devices and sounds are empty lists rather than absent.
    EXPECT_EQ(node->devices, std::vector<trovalinth::DeviceProperties>{});
    EXPECT_EQ(node->soundEffects, std::vector<trovalinth::GameSound>{});
    EXPECT_FALSE(node->physics);
    // Gravity stays on as a property even though no physics or body is made.
    EXPECT_FALSE(node->physicsBody) << "the definition switches physics off";
    EXPECT_TRUE(node->property_useGravity);
    // Gravity sets the node on the ground: 50, plus half its height of 20, which is 10.
    EXPECT_EQ(node->position, (CGPoint{0, 50 + 10}));
    EXPECT_EQ(node->imageOverride, "rock");
    // The definition's repeatCount 3 makes no copies, since copies come only from a record.
    EXPECT_EQ(node->children().size(), 1u) << "only the handle: no stack copies without a record";
}

TEST(ObstacleBuilder, StackCopiesAndRandomImageChoice) {
    Builders b;
    for (const char* name : {"r1", "r2", "r3"})
        b.ws.addImage(sceneObjectType::obstacles, name, 20, 20);
    workspaceObstacles = {obstacleDefinition("rock", "r1")};
    trovalinth::Obstacle own;
    // The image list has an empty entry. imageOverride keeps the text exactly as given.
    own.image = "r1,,r2,r3";
    own.repeatCount = 3;
    own.stack = true;
    own.devices = std::vector{device("defaultDevice", "{0,300}", "{10,10}")};
    // The minimum equals the maximum in each range, so the random values are fixed at 2 and 4 and
    // the layout can be predicted.
    own.devices->at(0).randomPositionRange = "{<2...2>,<4...4>}";
    b.t.scene->addObstacle(placedObstacle("rock", own));
    const auto node = elements(b.t.scene->obstacleNodes).at(0);
    EXPECT_EQ(node->imageOverride, "r1,,r2,r3");
    EXPECT_TRUE(node->childNode("stack_1"));
    // Copies climb in steps of half the 10 height (5) plus the y range value (4), so 9 and then
    // 18. x stays 0 despite the x range.
    EXPECT_EQ(node->childNode("stack_1")->position, (CGPoint{0, 4 + 5}));
    EXPECT_EQ(node->childNode("stack_2")->position, (CGPoint{0, 18}));
    // repeatCount 3 counts the original, so only two copies exist.
    EXPECT_FALSE(node->childNode("stack_3"));
}

// A repeat edit of a loaded obstacle lays its copies out again with the random range its record was
// read with; a record without a range lays them out without one.
TEST(ObstacleBuilder, ARepeatEditSpacesTheCopiesByTheRangeTheRecordWasReadWith) {
    for (const bool ranged : {true, false}) {
        SCOPED_TRACE(ranged ? "with a range" : "without a range");
        Builders b;
        b.ws.addImage(sceneObjectType::obstacles, "r1", 20, 20);
        workspaceObstacles = {obstacleDefinition("rock", "r1")};
        trovalinth::Obstacle own;
        own.stack = true;
        own.devices = std::vector{device("defaultDevice", "{0,300}", "{10,10}")};
        if (ranged) own.devices->at(0).randomPositionRange = "{<2...2>,<4...4>}";
        b.t.scene->addObstacle(placedObstacle("rock", own));
        const auto node = elements(b.t.scene->obstacleNodes).at(0);
        // The node keeps the device list as read, including any random range.
        EXPECT_EQ(node->devices, own.devices);

        // The edit goes to the selected element, so the node's name and type must be selected
        // before updateSelectedElement runs.
        selectedObjectModel object = b.t.tab->selectedObject();
        object.type = sceneObjectType::obstacles;
        object.name = node->name;
        b.t.tab->setSelectedObject(object);
        b.t.tab->setElementPhase(selectionPhase::Selected);
        // A count of 4 means three copies, stack_1 to stack_3.
        b.t.scene->updateSelectedElement(publishedElementList::repeatCount, int64_t{4}, std::string("none"));
        // With the range, the step is 4 + half the height of 5, which is 9. Without it, the step
        // is just the half height, 5.
        const double step = ranged ? 4 + 5 : 5;
        for (int k = 1; k <= 3; ++k) {
            const auto copy = node->childNode("stack_" + std::to_string(k));
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->position, (CGPoint{0, k * step}));
        }
        EXPECT_FALSE(node->childNode("stack_4"));
    }
}

// An obstacle whose picture is there but cannot be read is drawn with the placeholder a missing picture
// shows, at the obstacle's size (or the placeholder's own without one), never without a picture.
TEST(ObstacleBuilder, AnUnreadablePictureShowsThePlaceholderAsAMissingOneDoes) {
    // Succeeds only when the file opens and the write reports no error.
    const auto writeFile = [](const std::string& path, const char* content) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::WriteOnly) && file.write(content) >= 0;
    };
    const struct {
        const char* what;
        // Each kind leaves something at the picture's path that exists but is no readable image.
        std::function<bool(const std::string& picture)> make; // puts it in place of "<name>.png"
    } kinds[] = {
        {"a folder",
         [](const std::string& picture) { return QDir().mkpath(QString::fromStdString(picture)); }},
        {"a pipe", [](const std::string& picture) { return ::mkfifo(picture.c_str(), 0644) == 0; }},
        {"a file that is not a picture",
         [&](const std::string& picture) { return writeFile(picture, "not a picture"); }},
        {"a folder of the name holding a file that is not a picture",
         [&](const std::string& picture) {
             // Drops the 4 characters of ".png" to put a folder under the bare name.
             const std::string folder = picture.substr(0, picture.size() - 4);
             return QDir().mkpath(QString::fromStdString(folder)) &&
                    writeFile(folder + "/a.png", "not a picture");
         }},
    };
    for (const std::optional<std::string>& size :
         {std::optional<std::string>("{70,80}"), std::optional<std::string>()}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + (size ? ", sized " + *size : ", without a size"));
            Builders b;
            // The picture path is the workspace root, then Assets/Images, then the plural folder
            // name of obstacles.
            const std::string folder = b.ws.root() + "Assets/Images/" +
                                       std::string(trovalinth::pluralName(sceneObjectType::obstacles)) + "/";
            ASSERT_TRUE(kind.make(folder + "rock.png"));
            // "gone" has no file at all, so its node shows the missing-picture placeholder that
            // the unreadable one is compared with.
            workspaceObstacles = {obstacleDefinition("rock", "rock"), obstacleDefinition("gone", "gone")};
            trovalinth::Obstacle own;
            if (size) own.devices = std::vector{device("defaultDevice", "{300,200}", *size)};
            b.t.scene->addObstacle(placedObstacle("rock", own));
            b.t.scene->addObstacle(placedObstacle("gone", own));
            const auto nodes = elements(b.t.scene->obstacleNodes);
            ASSERT_EQ(nodes.size(), 2u);
            // Nodes come back in add order, so the unreadable one is first.
            const auto &unreadable = nodes[0], &missing = nodes[1];
            ASSERT_TRUE(missing->texture && !missing->texture->image().isNull());
            ASSERT_TRUE(unreadable->texture);
            EXPECT_FALSE(unreadable->texture->image().isNull()) << "drawn without a picture";
            EXPECT_EQ(unreadable->size, missing->size);
            EXPECT_EQ(unreadable->texture->size(), missing->texture->size());
            EXPECT_TRUE(unreadable->texture->image() == missing->texture->image())
                << "another picture than the placeholder";
            // With a size, both nodes use the record's 70 by 80. Without one, they share the
            // placeholder's own size.
            if (size) EXPECT_EQ(unreadable->size, (CGSize{70, 80}));
        }
    }
}

TEST(ObstacleBuilder, MissingDefinitionStillGetsANodeWithItsRecords) {
    Builders b;
    workspaceObstacles = {obstacleDefinition("rock", "rock")};
    trovalinth::Obstacle own;
    own.devices = std::vector{device("defaultDevice", "{70,80}")};
    own.useGravity = false;
    // No definition is named "gone", yet a node is still built from the record alone.
    b.t.scene->addObstacle(placedObstacle("gone", own));
    b.t.scene->addObstacle(placedObstacle("rock", std::nullopt));
    const auto nodes = elements(b.t.scene->obstacleNodes);
    ASSERT_EQ(nodes.size(), 2u);
    const auto& orphan = nodes[0];
    EXPECT_EQ(orphan->defaultProperties(), "gone") << "a save keeps its element name";
    // withNodeDevices puts the node's device list back into the record, and the result must equal
    // the record that was read.
    EXPECT_TRUE(sameRecord(withNodeDevices(orphan->obstacleOverrides, *orphan), own));
    EXPECT_EQ(orphan->imageOverride, "placeholder");
    EXPECT_FALSE(orphan->texture->image().isNull()) << "shown with the placeholder picture";
    // x comes from the device position {70,80}. y is not checked.
    EXPECT_EQ(orphan->position.x, 70);
    // A body is still made without a definition.
    EXPECT_TRUE(orphan->physicsBody);
}

TEST(CharacterBuilder, DefinitionMatchAndLog) {
    Builders b;
    b.ws.addImage(sceneObjectType::character, "hero", 60, 80);
    trovalinth::Character wrongKind, hero;
    wrongKind.elementName = "hero";
    // The kind must be lowercase "character", so this first definition is skipped and hero is
    // matched.
    wrongKind.sceneObjectType = "Character";
    hero.elementName = "hero";
    hero.sceneObjectType = "character";
    hero.image = "hero";
    hero.useGravity = true;
    hero.collisionMasks = trovalinth::CollisionDetection{};
    hero.collisionMasks->contact = "enemyTouch";
    hero.collisionMasks->collision = "floor";
    workspaceCharacters = {wrongKind, hero};

    trovalinth::CharacterLevelItem item;
    item.elementName = "hero";
    item.name = "Hero 1";
    item.zPosition = 5;
    item.charClassType = "enemy";
    item.properties = trovalinth::Character{};
    item.properties->devices = std::vector{device("defaultDevice", "{100,300}", std::nullopt, "{0,7}")};
    item.properties->collisionMasks = trovalinth::CollisionDetection{};
    // The record's category "humanPlayer,floor" is 1 | 32 = 33. The definition supplies contact
    // enemyTouch (1024) and collision floor (32).
    item.properties->collisionMasks->category = "humanPlayer,floor";
    item.properties->isDynamic = false;

    // Captures output printed while it lives. Exactly one entry must be written for the character.
    platform::CapturedOutput output;
    b.t.scene->addCharacter(item);
    ASSERT_EQ(output.lines().size(), 1u);
    // The logged y 57 is the ground's 50 plus the offset 7.
    EXPECT_EQ(output.lines()[0], "character name: hero\n  position: (100.0, 300.0)\n  offset: (0.0, 7.0)\n"
                                 "  y: 57.0\n  isDynamic: false\n  useGravity: true");

    const auto node = elements(b.t.scene->characterNodes).at(0);
    EXPECT_EQ(node->charClassType, trovalinth::characterClassType::enemy);
    // The 60 by 80 image halves to 30 by 40.
    EXPECT_EQ(node->size, (CGSize{30, 40}));
    EXPECT_EQ(node->property_objectName, "Hero 1");
    EXPECT_EQ(node->imageOverride, "hero");
    EXPECT_EQ(node->defaultProperties(), "hero");
    EXPECT_TRUE(sameRecord(withNodeDevices(node->characterOverrides, *node), item.properties));
    expectBody(*node, 33, 1024, 32, true, true);
    // The offset is 7, the ground 50, and half the 40 height is 20.
    EXPECT_EQ(node->position, (CGPoint{100, 7 + 50 + 20}));
}

TEST(CharacterBuilder, ClassesAndMissingOverride) {
    Builders b;
    trovalinth::Character hero;
    hero.elementName = "hero";
    hero.sceneObjectType = "character";
    workspaceCharacters = {hero};
    // An absent class gives friendly, and a capitalised "Enemy" parses to no class.
    const std::pair<std::optional<std::string>, std::optional<trovalinth::characterClassType>> cases[] = {
        {std::nullopt, trovalinth::characterClassType::friendly},
        {"ghost", trovalinth::characterClassType::ghost},
        {"Enemy", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        trovalinth::CharacterLevelItem item;
        item.elementName = "hero";
        item.charClassType = text;
        b.t.scene->addCharacter(item);
        const auto node = elements(b.t.scene->characterNodes).back();
        EXPECT_EQ(node->charClassType, expected);
        ASSERT_TRUE(node->characterOverrides);
        // Without a record, the node still gets an empty record with its own id.
        EXPECT_TRUE(node->characterOverrides->id) << "an empty record with its own id";
        EXPECT_EQ(node->imageOverride, "placeholder");
        // With no masks anywhere, all three masks are 64 (none), with no gravity and a dynamic
        // body.
        expectBody(*node, 64, 64, 64, false, true);
    }
}

TEST(CharacterBuilder, MissingDefinitionStillGetsANode) {
    Builders b;
    trovalinth::Character obstacleKind;
    obstacleKind.elementName = "hero";
    // This definition's kind is "obstacle", so it does not match and the node is built from the
    // item's record.
    obstacleKind.sceneObjectType = "obstacle";
    workspaceCharacters = {obstacleKind};
    trovalinth::CharacterLevelItem item;
    item.elementName = "hero";
    item.name = "lost";
    item.properties = trovalinth::Character{};
    item.properties->image = "heroImage";
    b.t.scene->addCharacter(item);
    const auto nodes = elements(b.t.scene->characterNodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->defaultProperties(), "hero");
    EXPECT_TRUE(sameRecord(withNodeDevices(nodes[0]->characterOverrides, *nodes[0]), item.properties));
    EXPECT_EQ(nodes[0]->property_objectName, "lost");
}

TEST(CharacterBuilder, DefinitionMatchTable) {
    trovalinth::CharacterLevelItem item;
    item.elementName = "hero";
    struct Case {
        std::optional<std::string> name, kind;
        bool matches;
    };
    // Both name and kind must be present and equal exactly. Kind matching is case-sensitive on
    // "character", and name matching on "hero".
    const Case cases[] = {{"hero", "character", true},        {"hero", "Character", false},
                          {"hero", std::nullopt, false},      {"hero", "obstacle", false},
                          {std::nullopt, "character", false}, {"Hero", "character", false}};
    for (const auto& c : cases) {
        trovalinth::Character d;
        d.elementName = c.name;
        d.sceneObjectType = c.kind;
        EXPECT_EQ(characterDefinitionMatches(d, item), c.matches)
            << c.name.value_or("-") << c.kind.value_or("-");
    }
}

TEST(WorkspaceObjects, LookupByNameAndKind) {
    TestWorkspace ws;
    auto object = [](std::optional<std::string> name, std::optional<std::string> kind) {
        trovalinth::GenericObject o;
        o.elementName = std::move(name);
        o.sceneObjectType = std::move(kind);
        return o;
    };
    workspaceObjects = {object("gold", "shield"), object("gold", std::nullopt), object("gold", "coin"),
                        object("gold", "coin"),   object(std::nullopt, "coin"), object("x", "nonsense")};
    // The first entry named gold with kind coin wins: index 1 has no kind, and index 3 repeats
    // index 2.
    EXPECT_EQ(findWorkspaceObject("gold", sceneObjectType::coin), &workspaceObjects[2]);
    EXPECT_EQ(findWorkspaceObject("gold", sceneObjectType::shield), &workspaceObjects[0]);
    // An absent name finds the entry that is also unnamed.
    EXPECT_EQ(findWorkspaceObject(std::nullopt, sceneObjectType::coin), &workspaceObjects[4]);
    EXPECT_EQ(findWorkspaceObject("gold", sceneObjectType::artifact), nullptr);
    // A kind text that names no scene object type counts as none.
    EXPECT_EQ(findWorkspaceObject("x", sceneObjectType::none), &workspaceObjects[5]);
}

TEST(CheckpointBuilder, AlwaysOnTheGround) {
    Builders b;
    b.ws.addImage(sceneObjectType::checkpoint, "flag", 40, 100);
    b.ws.addImage(sceneObjectType::checkpoint, "levelFlag", 20, 20);
    trovalinth::GenericObject definition;
    definition.elementName = "cp";
    definition.sceneObjectType = "checkpoint";
    definition.image = "flag";
    workspaceObjects = {definition};

    trovalinth::CheckPointData data;
    data.image = "levelFlag";
    trovalinth::CheckPointLocation location;
    location.elementName = "cp";
    // The location's empty image counts as none, so the level data's image supplies the size.
    location.image = "";
    location.zPosition = 12;
    // The y of 999 is dropped, because checkpoints always sit on the ground.
    location.devices = std::vector{device("defaultDevice", "{300,999}")};
    b.t.scene->addCheckpoint(location, data);
    trovalinth::CheckPointLocation bare;
    bare.elementName = "unknown";
    b.t.scene->addCheckpoint(bare, trovalinth::CheckPointData{});

    const auto nodes = elements(b.t.scene->checkpointNodes);
    ASSERT_EQ(nodes.size(), 2u);
    // levelFlag's 20 by 20 halves to 10 by 10, while imageOverride reports the definition's image.
    EXPECT_EQ(nodes[0]->size, (CGSize{10, 10})) << "the level's image, the location's own being empty";
    EXPECT_EQ(nodes[0]->imageOverride, "flag");
    // The node's record is the location as read (its own empty image, not the one shown; its device
    // list held by the node), so that a save writes it back unchanged.
    EXPECT_TRUE(sameRecord(withNodeDevices(nodes[0]->checkPointOverrides, *nodes[0]), location));
    EXPECT_EQ(nodes[0]->zPosition, 12);
    EXPECT_TRUE(nodes[0]->property_useGravity);
    // The ground's 50 plus half the 10 height.
    EXPECT_EQ(nodes[0]->position, (CGPoint{300, 50 + 5}));
    // The body has gravity but is not dynamic. Category 2, with contact and collision both 64
    // (none).
    expectBody(*nodes[0], 2, 64, 64, true, false);

    // An unknown element name leaves no definition, no image, an empty device list and x 0.
    EXPECT_FALSE(nodes[1]->defaultViewProperties);
    EXPECT_FALSE(nodes[1]->imageOverride);
    EXPECT_EQ(nodes[1]->devices, std::vector<trovalinth::DeviceProperties>{});
    EXPECT_EQ(nodes[1]->position.x, 0);
}

TEST(CoinBuilder, ImagesGravityAndCopies) {
    Builders b;
    b.ws.addImage(sceneObjectType::coin, "gold", 20, 20);
    trovalinth::Level level;
    level.coins = trovalinth::Coins{};
    level.coins->image = "gold";
    // The distance used for copies is the one passed to addCoin. It holds the same {4,0} as this
    // field.
    level.coins->repeatDistance = "{4,0}";
    trovalinth::Coin resting, floating, noGravity, stackedOnly;
    resting.repeatCount = 3;
    resting.devices = std::vector{device("defaultDevice", "{100,0}")};
    floating.devices = std::vector{device("defaultDevice", "{100,10}", "{30,30}")};
    noGravity.useGravity = false;
    noGravity.image = "";
    stackedOnly.stack = true;
    stackedOnly.zPosition = 3;
    level.coins->coins = std::vector{resting, floating, noGravity, stackedOnly};
    // The level goes into the tab and is selected before any coin is added.
    b.t.tab->setLevelConfig({level});
    b.t.tab->setLevelSelected(*level.id);
    const CGPoint distance{4, 0};
    for (const auto& coin : *level.coins->coins)
        b.t.scene->addCoin(coin, *level.coins, distance);

    const auto nodes = elements(b.t.scene->coinNodes);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_TRUE(nodes[0]->property_useGravity);
    EXPECT_EQ(nodes[0]->size, (CGSize{10, 10}));
    // Coins use gravity by default, so they rest at the ground's 50 plus half the 10 height.
    EXPECT_EQ(nodes[0]->position, (CGPoint{100, 50 + 5}));
    EXPECT_EQ(nodes[0]->imageOverride, "gold");
    EXPECT_TRUE(sameRecord(withNodeDevices(nodes[0]->coinOverrides, *nodes[0]), resting));
    // Without its own zPosition, a coin is placed at 1.
    EXPECT_EQ(nodes[0]->zPosition, 1.0);
    // Copies run along x in steps of the distance 4 plus half the width 5, so the second copy is
    // at 18.
    EXPECT_EQ(nodes[0]->childNode("stack_2")->position, (CGPoint{18, 0}));
    expectBody(*nodes[0], 2, 64, 64, true, false);

    // floating sets no useGravity yet has gravity off, and its given position is kept.
    EXPECT_FALSE(nodes[1]->property_useGravity);
    EXPECT_EQ(nodes[1]->position, (CGPoint{100, 10}));
    EXPECT_FALSE(nodes[2]->property_useGravity);
    EXPECT_EQ(nodes[2]->imageOverride, "gold") << "an empty coin image counts as absent";
    EXPECT_EQ(nodes[3]->children().size(), 0u) << "stacked without a count shows no copies";
    EXPECT_EQ(nodes[3]->zPosition, 3);
    for (const auto& node : nodes)
        EXPECT_FALSE(node->childNode("nodeSizer"));
}

TEST(CoinBuilder, NoImageAnywhereGivesTheEmptyName) {
    Builders b;
    trovalinth::GenericObject shieldNamedLikeTheCoin;
    shieldNamedLikeTheCoin.elementName = "gold";
    shieldNamedLikeTheCoin.sceneObjectType = "shield";
    shieldNamedLikeTheCoin.image = "shieldImage";
    // The only workspace object named gold is a shield, and a coin lookup does not take it.
    workspaceObjects = {shieldNamedLikeTheCoin};
    trovalinth::Coin coin;
    coin.elementName = "gold";
    b.t.scene->addCoin(coin, trovalinth::Coins{}, {});
    const auto node = elements(b.t.scene->coinNodes).at(0);
    // With no image on the coin, the level coins or any coin definition, imageOverride is the
    // empty string.
    EXPECT_EQ(node->imageOverride, "");
    EXPECT_FALSE(node->defaultViewProperties);
}

TEST(CollectibleBuilders, ArtifactsAndShields) {
    Builders b;
    b.ws.addImage(sceneObjectType::artifact, "gem", 30, 30);
    b.ws.addImage(sceneObjectType::shield, "bubble", 50, 50);
    trovalinth::GenericObject gem;
    gem.elementName = "gem";
    gem.sceneObjectType = "artifact";
    gem.image = "gem";
    workspaceObjects = {gem};

    trovalinth::Artifact artifact;
    artifact.elementName = "gem";
    // An objectClassType text that names no class still yields a node.
    artifact.objectClassType = "notAClass";
    artifact.devices = std::vector{device("defaultDevice", "{200,0}", std::nullopt, "{0,2}")};
    b.t.scene->addArtifact(artifact, trovalinth::Artifacts{});
    trovalinth::Shields shields;
    shields.image = "bubble";
    trovalinth::Shield timed, untimed;
    timed.timed = 15;
    timed.zPosition = 6;
    b.t.scene->addShield(timed, shields);
    b.t.scene->addShield(untimed, shields);

    const auto gems = elements(b.t.scene->artifactNodes);
    ASSERT_EQ(gems.size(), 1u);
    EXPECT_TRUE(sameRecord(withNodeDevices(gems[0]->artifactOverrides, *gems[0]), artifact));
    EXPECT_EQ(gems[0]->imageOverride, "gem");
    EXPECT_EQ(gems[0]->defaultProperties(), "gem");
    // The 30 by 30 gem halves to 15, so half its height is 7.5, added to the offset 2 and the
    // ground's 50.
    EXPECT_EQ(gems[0]->position, (CGPoint{200, 2 + 50 + 7.5}));
    EXPECT_FALSE(gems[0]->property_useGravity);
    expectBody(*gems[0], 2, 64, 64, false, false);

    const auto bubbles = elements(b.t.scene->shieldsNodes);
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0]->shieldOverrides->timed, 15);
    // The record is the shield as read (no image of its own: the level's is only shown).
    EXPECT_FALSE(bubbles[0]->shieldOverrides->image);
    EXPECT_EQ(bubbles[0]->shieldOverrides->zPosition, 6);
    EXPECT_EQ(bubbles[0]->zPosition, 6);
    // A shield with no timed value records 60.
    EXPECT_EQ(bubbles[1]->shieldOverrides->timed, 60);
    EXPECT_EQ(bubbles[1]->zPosition, 1.0);
    // Without gravity, the ground is not added. The y is half of the halved 50 picture, which is
    // 12.5.
    EXPECT_EQ(bubbles[1]->position, (CGPoint{0, 12.5}));
    expectBody(*bubbles[1], 2, 64, 64, false, false);
}

TEST(LoadLevelOrder, KindsInTheirLayersInRecordOrder) {
    Builders b;
    b.ws.addImage(sceneObjectType::ground, "dirt", 200, 100);
    workspaceObstacles = {obstacleDefinition("rock", "rock")};
    trovalinth::Character hero;
    hero.elementName = "hero";
    hero.sceneObjectType = "character";
    workspaceCharacters = {hero};

    trovalinth::Level level;
    trovalinth::GroundSection ground;
    ground.image = "dirt";
    // Two sections of the 200 by 100 dirt image are built before the elements.
    level.ground = std::vector{ground, ground};
    std::vector<trovalinth::ObstacleLevelItem> obstacles;
    for (int i = 0; i < 3; ++i)
        obstacles.push_back(placedObstacle("rock", std::nullopt));
    obstacles[1].name = "second";
    level.obstacles = obstacles;
    trovalinth::CharacterLevelItem item;
    item.elementName = "hero";
    level.characters = std::vector{item};
    level.checkpoints = trovalinth::CheckPointData{};
    level.checkpoints->locations = std::vector<trovalinth::CheckPointLocation>(2);
    level.checkpoints->locations->at(0).devices = std::vector{device("defaultDevice", "{-300,0}")};
    level.coins = trovalinth::Coins{};
    level.coins->coins = std::vector<trovalinth::Coin>(4);
    level.artifacts = trovalinth::Artifacts{};
    level.artifacts->artifacts = std::vector<trovalinth::Artifact>(1);
    level.shields = trovalinth::Shields{};
    level.shields->shields = std::vector<trovalinth::Shield>(2);
    level.levelEnd = trovalinth::LevelEndData{};
    level.phaseEnd = trovalinth::LevelEndData{};
    b.t.tab->setLevelConfig({level});
    // The level is loaded by id from the tab's config, not from the object passed here.
    b.t.scene->loadLevel(level.id);

    EXPECT_EQ(elements(b.t.scene->groundNodes).size(), 2u);
    const auto rocks = elements(b.t.scene->obstacleNodes);
    ASSERT_EQ(rocks.size(), 3u);
    EXPECT_EQ(rocks[1]->property_objectName, "second");
    EXPECT_EQ(elements(b.t.scene->characterNodes).size(), 1u);
    EXPECT_EQ(elements(b.t.scene->checkpointNodes).size(), 2u);
    EXPECT_EQ(elements(b.t.scene->coinNodes).size(), 4u);
    EXPECT_EQ(elements(b.t.scene->artifactNodes).size(), 1u);
    EXPECT_EQ(elements(b.t.scene->shieldsNodes).size(), 2u);
    // The navigation layer stays empty even though levelEnd and phaseEnd are set.
    EXPECT_TRUE(b.t.scene->navigationNodes->children().empty());
    EXPECT_EQ(b.t.scene->levelEndX, 200);
    // Elements were placed on the ground the load built first.
    EXPECT_EQ(elements(b.t.scene->checkpointNodes)[0]->position.y -
                  elements(b.t.scene->checkpointNodes)[0]->size.height / 2,
              -151);
}

// The nodes a load makes from one workspace definition hold it once between them; what the workspace
// holds afterwards (an edited definition) is not what they were built from, and a later build takes
// the definition as it is then.
TEST(LoadLevelOrder, NodesOfOneDefinitionShareIt) {
    Builders b;
    workspaceObstacles = {obstacleDefinition("rock", "rock"), obstacleDefinition("crate", "crate")};
    trovalinth::Level level;
    level.obstacles = std::vector{placedObstacle("rock", std::nullopt), placedObstacle("crate", std::nullopt),
                                  placedObstacle("rock", std::nullopt), placedObstacle("gone", std::nullopt),
                                  placedObstacle("gone", std::nullopt)};
    b.t.tab->setLevelConfig({level});
    b.t.scene->loadLevel(level.id);
    const auto definitionOf = [](const std::shared_ptr<elementNode>& node) {
        return &std::get<trovalinth::Obstacle>(*node->defaultViewProperties);
    };
    auto nodes = elements(b.t.scene->obstacleNodes);
    ASSERT_EQ(nodes.size(), 5u);
    // Nodes of the same definition point to one shared object.
    EXPECT_EQ(definitionOf(nodes[0]), definitionOf(nodes[2]));
    EXPECT_NE(definitionOf(nodes[0]), definitionOf(nodes[1]));
    // Each node whose definition is missing gets its own object, named after the element.
    EXPECT_NE(definitionOf(nodes[3]), definitionOf(nodes[4])) << "a stand-in is each node's own";
    EXPECT_EQ(definitionOf(nodes[4])->elementName, "gone");

    // Editing the workspace after the load leaves what the nodes hold unchanged.
    workspaceObstacles[0].image = "boulder";
    EXPECT_EQ(definitionOf(nodes[0])->image, "rock");
    // Clearing the scene and loading again picks up the edited definition.
    b.t.scene->clearScene(true);
    b.t.scene->loadLevel(level.id);
    nodes = elements(b.t.scene->obstacleNodes);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(definitionOf(nodes[0])->image, "boulder");
    EXPECT_EQ(definitionOf(nodes[0]), definitionOf(nodes[2]));
}

// The nodes a load makes of one picture at one size have bodies of their own, each the picture's
// outline as tracing it gives.
TEST(LoadLevelOrder, NodesOfOnePictureHaveItsOutline) {
    Builders b;
    b.ws.addImage(sceneObjectType::obstacles, "rock", 80, 40);
    workspaceObstacles = {obstacleDefinition("rock", "rock")};
    trovalinth::Level level;
    // Three identical placements of one picture at one size.
    level.obstacles = std::vector(3, placedObstacle("rock", std::nullopt));
    b.t.tab->setLevelConfig({level});
    b.t.scene->loadLevel(level.id);
    const auto nodes = elements(b.t.scene->obstacleNodes);
    ASSERT_EQ(nodes.size(), 3u);
    // Traced once from the first node's texture and size. Every node's body is compared shape by
    // shape against this trace.
    const auto traced = platform::SKPhysicsBody::texture(nodes[0]->texture, 0.6f, nodes[0]->size);
    ASSERT_TRUE(traced);
    for (const auto& node : nodes) {
        ASSERT_TRUE(node->physicsBody);
        const auto& shapes = node->physicsBody->shapes();
        ASSERT_EQ(shapes.size(), traced->shapes().size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_EQ(shapes[i].kind, traced->shapes()[i].kind);
            EXPECT_EQ(shapes[i].points, traced->shapes()[i].points);
        }
        EXPECT_DOUBLE_EQ(node->physicsBody->area(), traced->area());
    }
    // Equal outlines come from separate body objects, one per node.
    EXPECT_NE(nodes[0]->physicsBody, nodes[1]->physicsBody);
}
