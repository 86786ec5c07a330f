// The element node: creation per kind, images, stack copies, snap marker, distance guides, the
// physics body and the definition's name.

#include "scene_support.h"

#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Scene/distanceNode.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"
#include "Trovalinth_Stagewright/Scene/shapeNode.h"

#include "platform/scene/physics.h"
#include "platform/scene/shape.h"

#include <QFile>

#include <numbers>
#include <set>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

// Tests the scene's elementNode: what elementNode::make builds for each sceneObjectType, how its
// heap-kept record and text fields behave, and how images are read through TestWorkspace and
// sceneImageCache. Other tests cover stack copies, the snap marker, distance guides and physics
// bodies. makeNode gives every node the name "node-<type>", a requested position of {300,400}, an
// anchor of {0.5,0.5} and z 7, so tests can compare against fixed values. Some tests change shared
// state (workingSpacePath, workspaceObstacles, the permission manager, suppressPermissionPanel,
// the image cache), and the ones that restore it do so at their end.
std::shared_ptr<elementNode> makeNode(sceneObjectType type, const std::string& image, CGSize size = {0, 0},
                                      bool repeated = false,
                                      std::optional<std::string> parent = std::nullopt) {
    return elementNode::make(image, "node-" + std::string(trovalinth::toString(type)), {300, 400}, size,
                             {0.5, 0.5}, 7, repeated, parent, type);
}

// Names are listed in child order, so a comparison also checks the order.
std::vector<std::string> childNames(const SKNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.children())
        names.push_back(child->name);
    return names;
}

} // namespace

TEST(ElementNode, CreationPerKind) {
    TestWorkspace ws;
    struct Case {
        sceneObjectType type;
        bool handle;
    };
    // The handle flag says whether a "nodeSizer" child is expected; only coin and background are
    // made without one.
    const Case cases[] = {
        {sceneObjectType::obstacles, true},  {sceneObjectType::character, true},
        {sceneObjectType::checkpoint, true}, {sceneObjectType::coin, false},
        {sceneObjectType::shield, true},     {sceneObjectType::artifact, true},
        {sceneObjectType::ground, true},     {sceneObjectType::background, false},
        {sceneObjectType::levelEnd, true},   {sceneObjectType::none, true},
    };
    // Every handle shows the same rectangle: the handles hold one list of its elements between them.
    const std::vector<platform::CGPath::Element>* handleElements = nullptr;
    for (const auto& c : cases) {
        // The image is 60x30 but the node asks for 40x20; the requested size is the one checked.
        ws.addImage(c.type, "pic", 60, 30);
        auto node = makeNode(c.type, "pic", {40, 20});
        SCOPED_TRACE(std::string(trovalinth::toString(c.type)));
        EXPECT_EQ(node->name, "node-" + std::string(trovalinth::toString(c.type)));
        EXPECT_EQ(node->property_sceneObjectType, c.type);
        EXPECT_EQ(node->size, (CGSize{40, 20}));
        EXPECT_EQ(node->zPosition, 7);
        EXPECT_EQ(node->repeatParentNode, "");
        auto handle = std::dynamic_pointer_cast<shapeNode>(node->childNode("nodeSizer"));
        EXPECT_EQ(bool(handle), c.handle);
        if (handle) {
            // Where a handle exists, it is the node's only child.
            EXPECT_EQ(node->children().size(), 1u);
            // The handle sits on the top edge: half of the height 20 gives y = 10.
            EXPECT_EQ(handle->position, (CGPoint{0, 10}));
            EXPECT_EQ(handle->sizeType, shapeNode::SizerType::top);
            EXPECT_TRUE(handle->isUserInteractionEnabled);
            EXPECT_EQ(handle->path, platform::CGPath::rect({{0, 0}, {10, 10}}));
            EXPECT_EQ(handle->fillColor, platform::SKColor::blackColor());
            if (!handleElements) handleElements = &handle->path->elements();
            // Comparing pointers, not values, checks that the elements list is shared rather than
            // equal.
            EXPECT_EQ(&handle->path->elements(), handleElements);
        }
        // Only a ground node stands where it was asked to; the others are placed from their records.
        if (c.type == sceneObjectType::ground)
            EXPECT_EQ(node->position, (CGPoint{300, 400}));
        else
            EXPECT_NE(node->position, (CGPoint{300, 400}));
    }

    // No size is given, so the default {0,0} is passed; each kind's override record takes the
    // image name "pic".
    auto obstacle = makeNode(sceneObjectType::obstacles, "pic");
    ASSERT_TRUE(obstacle->obstacleOverrides);
    EXPECT_EQ(obstacle->obstacleOverrides->image, "pic");
    auto character = makeNode(sceneObjectType::character, "pic");
    EXPECT_EQ(character->characterOverrides->image, "pic");
    EXPECT_EQ(character->zRotation, 0);
    EXPECT_EQ(makeNode(sceneObjectType::checkpoint, "pic")->checkPointOverrides->image, "pic");
    EXPECT_EQ(makeNode(sceneObjectType::coin, "pic")->coinOverrides->image, "pic");
    EXPECT_EQ(makeNode(sceneObjectType::shield, "pic")->shieldOverrides->image, "pic");
    EXPECT_EQ(makeNode(sceneObjectType::artifact, "pic")->artifactOverrides->image, "pic");
    auto ground = makeNode(sceneObjectType::ground, "pic");
    ASSERT_TRUE(ground->groundSection);
    // A ground node gets a section with no image set; a background keeps the name in
    // backgroundImagename instead.
    EXPECT_FALSE(ground->groundSection->image);
    EXPECT_EQ(makeNode(sceneObjectType::background, "pic")->backgroundImagename, "pic");
    EXPECT_FALSE(makeNode(sceneObjectType::none, "pic")->obstacleOverrides);

    // A repeated node with a parent name gets no handle.
    auto repeated = makeNode(sceneObjectType::obstacles, "pic", {}, true, "parent");
    EXPECT_FALSE(repeated->childNode("nodeSizer"));
    EXPECT_TRUE(repeated->repeatedNode);
    EXPECT_EQ(repeated->repeatParentNode, "parent");
}

// A node's records read and write like optionals and copy deeply, while an empty one costs a pointer.
TEST(ElementNode, RecordsAreOptionalValuesKeptOnTheHeap) {
    // An empty record costs exactly one pointer, checked at compile time.
    static_assert(sizeof(HeapOptional<trovalinth::Obstacle>) == sizeof(void*));
    auto node = makeNode(sceneObjectType::obstacles, "crate");
    ASSERT_TRUE(node->obstacleOverrides);
    EXPECT_FALSE(node->characterOverrides);
    EXPECT_EQ(node->characterOverrides, std::nullopt);

    // Changing the copy leaves the node's record as it was, so the copy is deep.
    HeapOptional<trovalinth::Obstacle> copy = node->obstacleOverrides;
    copy->image = "other";
    EXPECT_EQ(node->obstacleOverrides->image, "crate");
    // A record converts to a plain std::optional holding the same value.
    const std::optional<trovalinth::Obstacle> plain = node->obstacleOverrides;
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->image, "crate");

    node->obstacleOverrides = std::optional<trovalinth::Obstacle>();
    EXPECT_FALSE(node->obstacleOverrides.has_value());
    node->obstacleOverrides = copy;
    EXPECT_EQ(node->obstacleOverrides.value().image, "other");
    node->obstacleOverrides.reset();
    // As with std::optional, value() on an empty record throws bad_optional_access.
    EXPECT_THROW((void)node->obstacleOverrides.value(), std::bad_optional_access);
    // A default Obstacle has no image, so value_or falls back to an unset image.
    EXPECT_EQ(node->obstacleOverrides.value_or(trovalinth::Obstacle{}).image, std::nullopt);
    // emplace returns the new value, so a nested optional can be set in the same expression.
    node->physics.emplace().edges.emplace();
    EXPECT_TRUE(node->physics->edges);
}

// The texts few nodes have read and write like strings, copy deeply, and cost a pointer while empty.
TEST(ElementNode, RareTextsAreStringsKeptOnTheHeap) {
    // Empty text costs exactly one pointer, checked at compile time.
    static_assert(sizeof(HeapText) == sizeof(void*));
    auto node = makeNode(sceneObjectType::character, "slime");
    EXPECT_TRUE(node->property_hidesBehindObject.empty());
    // Empty text reads as "" through get().
    EXPECT_EQ(node->property_hidesBehindObject.get(), "");
    node->property_hidesBehindObject = "tree";
    EXPECT_FALSE(node->property_hidesBehindObject.empty());
    EXPECT_EQ(node->property_hidesBehindObject, "tree");

    HeapText copy = node->property_hidesBehindObject;
    copy = "bush";
    EXPECT_EQ(node->property_hidesBehindObject, "tree");
    // The text binds directly to a const std::string reference.
    const std::string& read = node->property_hidesBehindObject;
    EXPECT_EQ(read, "tree");
    node->property_hidesBehindObject = copy;
    EXPECT_EQ(node->property_hidesBehindObject, "bush");
    const HeapText& same = node->property_hidesBehindObject;
    // Assigning the text to itself keeps its value.
    node->property_hidesBehindObject = same;
    EXPECT_EQ(node->property_hidesBehindObject, "bush");
    // Assigning an empty string makes the text empty again, and the earlier copy keeps "bush".
    node->property_hidesBehindObject = std::string();
    EXPECT_TRUE(node->property_hidesBehindObject.empty());
    EXPECT_EQ(copy, "bush");
}

TEST(ElementNode, ImageSizeAndMissingImages) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::obstacles, "rock", 120, 60);
    // Own size: the image's size after the workspace's image scale (x2).
    auto own = makeNode(sceneObjectType::obstacles, "rock");
    // 120x60 becomes 60x30, and the handle's y of 15 is half of that height.
    EXPECT_EQ(own->size, (CGSize{60, 30}));
    EXPECT_EQ(own->texture->size(), (CGSize{60, 30}));
    EXPECT_EQ(own->childNode("nodeSizer")->position, (CGPoint{0, 15}));
    // A requested size is kept.
    auto sized = makeNode(sceneObjectType::obstacles, "rock", {33, 44});
    EXPECT_EQ(sized->size, (CGSize{33, 44}));

    // A missing image: the node shows the placeholder picture at the requested size.
    auto missing = makeNode(sceneObjectType::obstacles, "nothing-here", {25, 35});
    EXPECT_EQ(missing->size, (CGSize{25, 35}));
    ASSERT_TRUE(missing->texture);
    // The placeholder is a real, non-null image.
    EXPECT_FALSE(missing->texture->image().isNull());
    // A name that would leave the workspace's image folders is refused like a missing file.
    ws.addImage(sceneObjectType::none, "outside", 8, 8, Qt::blue, "..");
    auto escaping = makeNode(sceneObjectType::obstacles, "../outside", {25, 35});
    EXPECT_NE(escaping->texture->image().pixelColor(0, 0), QColor(Qt::blue));
}

TEST(ElementNode, ImageAccessFailureIsPrintedAndTheNodeMadeAnyway) {
    // A workspace path that does not exist makes the image read fail; it is cleared right after
    // make so later tests do not see it.
    workingSpacePath = "/nonexistent-workspace-for-scene-tests/";
    platform::CapturedOutput output;
    auto node = makeNode(sceneObjectType::shield, "x", {10, 12});
    workingSpacePath.clear();
    EXPECT_EQ(node->size, (CGSize{10, 12}));
    ASSERT_EQ(output.lines().size(), 1u);
    // rfind with start 0 returning 0 is a starts-with check on the single printed line.
    EXPECT_EQ(output.lines()[0].rfind("Loading image error: ", 0), 0u) << output.lines()[0];
}

TEST(ElementNode, DefaultPropertiesNameTheDefinition) {
    auto node = plainElement(sceneObjectType::obstacles, {10, 10});
    // With no definition set, the node's name is "".
    EXPECT_EQ(node->defaultProperties(), "");
    trovalinth::GenericObject object;
    object.elementName = "coinA";
    node->defaultViewProperties = ElementDefinition(object);
    EXPECT_EQ(node->defaultProperties(), "coinA");
    // Asked for the contact value, the same GenericObject definition gives "".
    EXPECT_EQ(node->defaultProperties(defaultValueType::contact), "");
    trovalinth::Character character;
    character.elementName = "hero";
    node->defaultViewProperties = ElementDefinition(character);
    EXPECT_EQ(node->defaultProperties(defaultValueType::elementName), "hero");
    trovalinth::Obstacle obstacle;
    node->defaultViewProperties = ElementDefinition(obstacle);
    // An Obstacle definition with no elementName gives "".
    EXPECT_EQ(node->defaultProperties(), "");
}

TEST(ElementNode, StackCopies) {
    struct Case {
        bool stack;
        int64_t count;
        CGPoint offset;
        std::vector<CGPoint> positions;
    };
    // A count includes the node itself, so 3 gives 2 copies. A flat copy steps half the width (20)
    // along x and a stacked one half the height (10) along y, plus the offset on that axis: 20+5
    // gives 25 and 50, 10+7 gives 17. A count of 1, 0 or a negative one adds nothing.
    const Case cases[] = {
        {false, 3, {0, 0}, {{20, 0}, {40, 0}}},
        {true, 3, {0, 0}, {{0, 10}, {0, 20}}},
        {false, 3, {5, 7}, {{25, 0}, {50, 0}}},
        {true, 2, {5, 7}, {{0, 17}}},
        {false, 1, {0, 0}, {}},
        {false, 0, {0, 0}, {}},
        {true, -4, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        auto node = plainElement(sceneObjectType::coin, {40, 20});
        node->zPosition = 12;
        node->addStackNode(c.stack, c.count, c.offset);
        ASSERT_EQ(node->children().size(), c.positions.size()) << c.count;
        for (size_t k = 0; k < c.positions.size(); ++k) {
            auto copy = std::dynamic_pointer_cast<platform::SKSpriteNode>(node->children()[k]);
            ASSERT_TRUE(copy);
            // The copies are plain sprites, not elementNodes; they are named stack_1, stack_2 and
            // so on, and share the node's texture object and z.
            EXPECT_FALSE(std::dynamic_pointer_cast<elementNode>(copy));
            EXPECT_EQ(copy->name, "stack_" + std::to_string(k + 1));
            EXPECT_EQ(copy->position, c.positions[k]);
            EXPECT_EQ(copy->size, (CGSize{40, 20}));
            EXPECT_EQ(copy->zPosition, 12);
            EXPECT_EQ(copy->texture.get(), node->texture.get());
        }
    }
}

TEST(ElementNode, RemovingStackCopiesKeepsTheOtherChildren) {
    auto node = plainElement(sceneObjectType::obstacles, {40, 20});
    // A handle, a marker and an unnamed child are added before the copies, so removing the copies
    // must leave exactly these three, in order.
    node->addChild(shapeNode::makeSizer(20));
    node->addSnapMarker();
    auto unnamed = SKNode::node();
    node->addChild(unnamed);
    node->addStackNode(false, 4, {});
    node->removeStackNodes();
    EXPECT_EQ(childNames(*node), (std::vector<std::string>{"nodeSizer", "snapToImage", ""}));
}

TEST(ElementNode, SnapMarkerSides) {
    // The node is 100x60, so the marker is at the middle of the chosen side: half the height (30)
    // up or down, or half the width (50) left or right; none puts it at the centre.
    const std::pair<trovalinth::pathDirection, CGPoint> cases[] = {
        {trovalinth::pathDirection::top, {0, 30}},   {trovalinth::pathDirection::right, {50, 0}},
        {trovalinth::pathDirection::left, {-50, 0}}, {trovalinth::pathDirection::bottom, {0, -30}},
        {trovalinth::pathDirection::none, {0, 0}},
    };
    for (const auto& [side, at] : cases) {
        auto node = plainElement(sceneObjectType::obstacles, {100, 60});
        node->snaptoLocation = side;
        node->addSnapMarker();
        // A second call must not add a second marker, as the child count shows.
        node->addSnapMarker();
        ASSERT_EQ(node->children().size(), 1u);
        auto marker = std::dynamic_pointer_cast<platform::SKSpriteNode>(node->children()[0]);
        EXPECT_EQ(marker->name, "snapToImage");
        EXPECT_EQ(marker->position, at);
        EXPECT_EQ(marker->size, (CGSize{40, 40}));
        EXPECT_EQ(marker->zPosition, 100000);
    }
}

namespace {

struct GuideLine {
    CGPoint from, to;
};

// The guide's three lines as the start and end of their dashed paths.
std::vector<GuideLine> guideLines(const elementNode& node) {
    std::vector<GuideLine> lines;
    // A node without a guide gives an empty list.
    if (!node.distanceGuideNode) return lines;
    for (const auto& child : node.distanceGuideNode->children()) {
        auto shape = std::dynamic_pointer_cast<platform::SKShapeNode>(child);
        EXPECT_TRUE(shape);
        EXPECT_EQ(shape->zPosition, -10);
        EXPECT_EQ(shape->strokeColor, platform::SKColor::redColor());
        EXPECT_EQ(shape->lineWidth, 2);
        EXPECT_EQ(shape->lineCap, platform::CGLineCap::round);
        const auto polylines = shape->path->polylines();
        // A child with no path still gives an entry, so lines[i] keeps matching the i-th child.
        if (polylines.empty()) {
            lines.push_back({});
            continue;
        }
        // A line runs from the first point of its first polyline to the last point of its last
        // one.
        lines.push_back({polylines.front().points.front(), polylines.back().points.back()});
    }
    return lines;
}

// devices holds a comma-separated list of device names, and distance holds text such as "{120,5}".
trovalinth::DeviceProperties distanceEntry(const std::string& devices, std::optional<std::string> distance) {
    trovalinth::DeviceProperties d;
    d.deviceName = devices;
    d.distance = std::move(distance);
    return d;
}

} // namespace

TEST(ElementNode, DistanceGuideDirectionAndGeometry) {
    TestWorkspace ws;
    struct Case {
        sceneObjectType type;
        double d;
    };
    // A character's guide points left (-120); the other kinds point right (+120).
    for (const auto& c : {Case{sceneObjectType::character, -120}, Case{sceneObjectType::obstacles, 120},
                          Case{sceneObjectType::coin, 120}, Case{sceneObjectType::none, 120}}) {
        auto node = plainElement(c.type, {40, 40});
        node->devices = std::vector{distanceEntry("iPad,defaultDevice", "{120,5}")};
        node->addDistanceGuides();
        // The second call must not add a second distanceNode, as counted below.
        node->addDistanceGuides();
        int guides = 0;
        for (const auto& child : node->children())
            guides += std::dynamic_pointer_cast<distanceNode>(child) != nullptr;
        EXPECT_EQ(guides, 1);
        ASSERT_TRUE(node->distanceGuideNode);
        EXPECT_EQ(node->distanceGuideNode->position, (CGPoint{0, 0}));
        const auto lines = guideLines(*node);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].from, (CGPoint{0, 0}));
        // The last dash ends within one dash of the far end (10 drawn, 5 gap: 115 of 120).
        EXPECT_EQ(lines[0].to, (CGPoint{c.d * 115 / 120, 0}));
        // The end ticks stand at x = 0 and x = d, running from 10 above to 10 below.
        EXPECT_EQ(lines[1].from, (CGPoint{0, 10}));
        EXPECT_EQ(lines[1].to, (CGPoint{0, -10}));
        EXPECT_EQ(lines[2].from, (CGPoint{c.d, 10}));
        EXPECT_EQ(lines[2].to, (CGPoint{c.d, -10}));
        // The measure line is dashed: 10 drawn, 5 gap.
        auto measure =
            std::dynamic_pointer_cast<platform::SKShapeNode>(node->distanceGuideNode->children()[0]);
        // With a period of 15 (10 drawn, 5 gap), a length of 120 holds 8 dashes; they start at 0,
        // 15, ..., 105, so the last one ends at 115.
        EXPECT_EQ(measure->path->polylines().size(), 8u);
    }
}

TEST(ElementNode, DistanceGuideFromTheWorkspaceDefinition) {
    TestWorkspace ws;
    trovalinth::Obstacle withDistance;
    withDistance.elementName = "spikes";
    withDistance.devices = std::vector{distanceEntry("defaultDevice", "{80,0}")};
    trovalinth::Obstacle withoutEntry;
    withoutEntry.elementName = "rock";
    withoutEntry.devices = std::vector{distanceEntry("iPad", "{80,0}")};
    // Two workspace definitions: "spikes" has a default-device distance of 80, while "rock" has an
    // entry only for iPad.
    workspaceObstacles = {withDistance, withoutEntry};

    auto node = plainElement(sceneObjectType::obstacles, {40, 40});
    node->devices = std::vector{distanceEntry("defaultDevice", std::nullopt)};
    // The node's own entry has no distance, so the 80 found at the far tick below comes from the
    // definition.
    node->defaultViewProperties = ElementDefinition(withDistance);
    node->addDistanceGuides();
    ASSERT_TRUE(node->distanceGuideNode);
    EXPECT_EQ(guideLines(*node)[2].from, (CGPoint{80, 10}));

    // The definition has devices but no default-device entry: no guide, although the node's own
    // entry exists.
    auto other = plainElement(sceneObjectType::obstacles, {40, 40});
    other->devices = std::vector{distanceEntry("defaultDevice", std::nullopt)};
    other->defaultViewProperties = ElementDefinition(withoutEntry);
    other->addDistanceGuides();
    EXPECT_FALSE(other->distanceGuideNode);

    // A distance that does not read gives a guide of length 0; a later call without a distance
    // leaves the guide in place.
    auto odd = plainElement(sceneObjectType::obstacles, {40, 40});
    odd->devices = std::vector{distanceEntry("defaultDevice", "abc")};
    odd->addDistanceGuides();
    ASSERT_TRUE(odd->distanceGuideNode);
    // An unreadable distance puts the far tick at x = 0.
    EXPECT_EQ(guideLines(*odd)[2].from, (CGPoint{0, 10}));
    auto guide = odd->distanceGuideNode;
    odd->devices = std::vector{distanceEntry("defaultDevice", std::nullopt)};
    odd->addDistanceGuides();
    // The same guide object is kept and stays attached to the node.
    EXPECT_EQ(odd->distanceGuideNode, guide);
    EXPECT_EQ(guide->parent(), odd.get());
}

TEST(ElementNode, PhysicsBodyFromTheTextureOutline) {
    // The three masks are passed through unchanged: category 34, contact 1088, collision 0xF0F0.
    const uint32_t category = 2 | 32, contact = 64 | 1024, collision = 0xF0F0;
    auto node = plainElement(sceneObjectType::obstacles, {64, 32});
    node->createPhysicsBody(category, contact, collision, true, false);
    ASSERT_TRUE(node->physicsBody);
    EXPECT_EQ(node->physicsBody->categoryBitMask, category);
    EXPECT_EQ(node->physicsBody->contactTestBitMask, contact);
    EXPECT_EQ(node->physicsBody->collisionBitMask, collision);
    EXPECT_TRUE(node->physicsBody->affectedByGravity);
    EXPECT_FALSE(node->physicsBody->isDynamic);
    EXPECT_FALSE(node->physicsBody->allowsRotation);
    // The expected area is 64*32/150^2, that is 2048/22500, about 0.091.
    EXPECT_NEAR(node->physicsBody->area(), 64.0 * 32 / (150.0 * 150), 1e-6);

    // Size (0, 0): the texture's size; the node's own size stays.
    auto zero = elementNode::make(textureOfSize(64, 32), platform::SKColor::clearColor(), CGSize{});
    zero->createPhysicsBody(2, 64, 32, false, false);
    ASSERT_TRUE(zero->physicsBody);
    EXPECT_NEAR(zero->physicsBody->area(), 64.0 * 32 / (150.0 * 150), 1e-6);
    EXPECT_EQ(zero->size, (CGSize{0, 0}));
}

TEST(ElementNode, PhysicsSizeZeroKeepsTheOldBody) {
    struct Case {
        sceneObjectType type;
        std::string end;
    };
    // Each kind ends its message with its own text when the node has no image name.
    const Case cases[] = {{sceneObjectType::coin, "no coin image"},
                          {sceneObjectType::obstacles, "no obstacle image"},
                          {sceneObjectType::character, "no enemy/friend image"},
                          {sceneObjectType::ground, "no ground image"},
                          {sceneObjectType::checkpoint, "no defined image"},
                          {sceneObjectType::background, "no background image"}};
    for (const auto& c : cases) {
        auto node =
            elementNode::make(platform::SKTexture::empty(), platform::SKColor::clearColor(), CGSize{});
        node->name = "n1";
        node->property_sceneObjectType = c.type;
        auto old = platform::SKPhysicsBody::circleOfRadius(3);
        // The existing body is set first, so the test can check it is kept rather than replaced.
        node->physicsBody = old;
        platform::CapturedOutput output;
        node->createPhysicsBody(2, 64, 64, false, false);
        EXPECT_EQ(node->physicsBody, old);
        EXPECT_EQ(output.lines(),
                  std::vector<std::string>{"Physics size zero for n1, type: " +
                                           std::string(trovalinth::toString(c.type)) + ", image: " + c.end});
    }
    auto coin = elementNode::make(platform::SKTexture::empty(), platform::SKColor::clearColor(), CGSize{});
    coin->property_sceneObjectType = sceneObjectType::coin;
    coin->coinOverrides = trovalinth::Coin{};
    coin->coinOverrides->image = "gold";
    platform::CapturedOutput output;
    coin->createPhysicsBody(2, 64, 64, false, false);
    // With a coin image set, the message names "gold"; the node's name was never set, so it prints
    // empty.
    EXPECT_EQ(output.lines(), std::vector<std::string>{"Physics size zero for , type: coin, image: gold"});
}

TEST(ElementNode, RebuildLeavesBackgroundsAlone) {
    auto background = plainElement(sceneObjectType::background, {20, 20});
    // A background gets no body, while a node whose type is unset still gets one.
    background->rebuildPhysicsBody(2, 64, 64, false, false);
    EXPECT_FALSE(background->physicsBody);
    auto untyped = plainElement(sceneObjectType::none, {20, 20});
    untyped->property_sceneObjectType.reset();
    untyped->rebuildPhysicsBody(2, 64, 64, false, false);
    EXPECT_TRUE(untyped->physicsBody);
}

TEST(ElementNode, ImagesAreReadAgainOnlyWhenTheirFileChanged) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::obstacles, "rock", 40, 40, Qt::red);
    auto first = makeNode(sceneObjectType::obstacles, "rock");
    auto second = makeNode(sceneObjectType::obstacles, "rock");
    // Both nodes read the same file and get one shared texture object.
    EXPECT_EQ(first->texture.get(), second->texture.get()) << "one image, one texture";

    // Another picture under the same name (another size, so the change shows whatever the clock).
    ws.addImage(sceneObjectType::obstacles, "rock", 60, 20, Qt::blue);
    auto changed = makeNode(sceneObjectType::obstacles, "rock");
    // 60x20 after the x2 scale is 30x10, and the blue pixel shows the new file was read.
    EXPECT_EQ(changed->size, (CGSize{30, 10}));
    EXPECT_EQ(changed->texture->image().pixelColor(0, 0), QColor(Qt::blue));

    // Inside one load the file is looked at once; the next load sees the change.
    auto inLoad = [&] {
        // For as long as this object lives, a file is looked at once; the next call of inLoad
        // makes a new one and sees the 80x80 file, giving 40x40.
        const sceneImageCache load;
        return makeNode(sceneObjectType::obstacles, "rock");
    };
    EXPECT_EQ(inLoad()->size, (CGSize{30, 10}));
    ws.addImage(sceneObjectType::obstacles, "rock", 80, 80, Qt::green);
    EXPECT_EQ(inLoad()->size, (CGSize{40, 40}));

    // A file that goes missing shows the placeholder; a name list draws a name at every read.
    QFile::remove(QString::fromStdString(ws.root() + "Assets/Images/Obstacles/rock.png"));
    EXPECT_NE(makeNode(sceneObjectType::obstacles, "rock")->texture->image().pixelColor(0, 0),
              QColor(Qt::green));
    ws.addImage(sceneObjectType::obstacles, "a", 10, 10, Qt::red);
    ws.addImage(sceneObjectType::obstacles, "b", 10, 10, Qt::blue);
    std::set<QRgb> seen;
    for (int i = 0; i < 40; ++i)
        seen.insert(makeNode(sceneObjectType::obstacles, "a,b")->texture->image().pixel(0, 0));
    EXPECT_EQ(seen.size(), 2u);
}

// A read made without the workspace access it needed is no answer: it is not kept, so the next read,
// with access, reads the file again (and that one is kept).
TEST(ElementNode, AReadWithoutAccessIsNotKept) {
    // Reports nothing readable or writable and counts each start of scoped access; access succeeds
    // only once grant is set.
    struct StagedAccess : FileAccess {
        bool grant = false;
        int starts = 0;
        bool isReadable(const std::string&) const override { return false; }
        bool isWritable(const std::string&) const override { return false; }
        bool startAccessingSecurityScopedResource(const std::string& path) override {
            ++starts;
            return grant && FileAccess::startAccessingSecurityScopedResource(path);
        }
    };
    TestWorkspace ws;
    ws.addImage(sceneObjectType::obstacles, "rock", 40, 40, Qt::red);
    // Clearing the cache first means the first read cannot be served from an earlier test; it is
    // cleared again at the end.
    sceneImageCache::forgetImages();
    const auto access = std::make_shared<StagedAccess>();
    // The previous file access and panel flag are saved here and put back at the end.
    const auto before = permissionManager().fileAccess();
    permissionManager().setFileAccess(access);
    const bool suppressed = suppressPermissionPanel;
    suppressPermissionPanel = true; // the folder itself is used, without a prompt
    platform::CapturedOutput output;

    const auto read = [] { return readSceneImage("rock", sceneObjectType::obstacles, {0, 0}, true, false); };
    read();
    // The refused read started access once and printed that access was not granted.
    EXPECT_EQ(access->starts, 1);
    EXPECT_NE(std::find(output.lines().begin(), output.lines().end(),
                        "loadNSImagePreview: access to the workspace folder was not granted"),
              output.lines().end());
    access->grant = true;
    const auto granted = read();
    EXPECT_EQ(access->starts, 2) << "the refused read was kept";
    ASSERT_TRUE(granted);
    // The 40x40 image is read at 20x20 after the x2 scale.
    EXPECT_EQ(granted->size(), (CGSize{20, 20}));
    read();
    // The third read starts no access, since it is served from the kept granted read.
    EXPECT_EQ(access->starts, 2) << "the granted read is kept";

    suppressPermissionPanel = suppressed;
    permissionManager().setFileAccess(before);
    sceneImageCache::forgetImages();
}
