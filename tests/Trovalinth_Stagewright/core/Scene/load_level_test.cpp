// Loading a level into the scene: the order of the steps, the scene settings and their fallbacks,
// the ground, the backgrounds.

#include "scene_support.h"

#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"
#include "Trovalinth_Stagewright/Scene/shapeNode.h"

#include "platform/scene/physics.h"

#include <QFile>

#include <algorithm>
#include <set>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    if (!layer) return out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

trovalinth::Level levelWithId() {
    trovalinth::Level level;
    level.settings.size = "{1000,500}";
    level.settings.anchorPoint = "{0.25,0.75}";
    level.settings.scaleMode = "resizeFill";
    level.settings.sceneOrientation = "portrait";
    return level;
}

trovalinth::GroundSection solid(const std::string& image, std::optional<int64_t> repeat = std::nullopt,
                                std::optional<std::string> offset = std::nullopt) {
    trovalinth::GroundSection s;
    s.image = image;
    s.repeatCount = repeat;
    if (offset) s.devices = std::vector{device("defaultDevice", std::nullopt, std::nullopt, offset)};
    return s;
}

trovalinth::GroundSection strip(const std::string& kind, const std::string& distance) {
    trovalinth::GroundSection s;
    s.groundType = kind;
    s.distance = distance;
    return s;
}

} // namespace

TEST(LoadLevel, NothingHappensWithoutAMatchingLevel) {
    TestWorkspace ws;
    TabWithScene t;
    trovalinth::Level level = levelWithId();
    level.obstacles = std::vector<trovalinth::ObstacleLevelItem>(1);
    t.tab->setLevelConfig({level});
    const CGSize before = t.scene->size;
    const CGSize settingsBefore = t.scene->sceneSize;
    const CGPoint anchorBefore = t.scene->anchorPoint;

    t.scene->loadLevel(std::nullopt);
    t.scene->loadLevel(platform::UUID());
    trovalinth::Level anonymous = level;
    anonymous.id.reset();
    t.tab->setLevelConfig({anonymous});
    t.scene->loadLevel(level.id);
    t.scene->setOwningTab(nullptr);
    t.scene->loadLevel(level.id);
    t.scene->setOwningTab(t.tab.get());

    EXPECT_EQ(t.scene->size, before);
    EXPECT_EQ(t.scene->sceneSize, settingsBefore);
    EXPECT_EQ(t.scene->anchorPoint, anchorBefore);
    for (const auto& layer : t.scene->layers())
        EXPECT_TRUE(layer->children().empty()) << layer->name;
}

TEST(LoadLevel, SettingsAndTheirFallbacks) {
    TestWorkspace ws;
    {
        TabWithScene t;
        trovalinth::Level first = levelWithId();
        trovalinth::Level twin = levelWithId();
        twin.id = first.id;
        twin.settings.size = "{1,1}";
        t.tab->setLevelConfig({first, twin});
        t.scene->loadLevel(first.id);
        EXPECT_EQ(t.scene->sceneSize, (CGSize{1000, 500}));
        EXPECT_EQ(t.scene->size, (CGSize{1000, 500}));
        EXPECT_EQ(t.scene->sceneAnchorPoint, (CGPoint{0.25, 0.75}));
        EXPECT_EQ(t.scene->anchorPoint, (CGPoint{0.25, 0.75}));
        EXPECT_EQ(t.scene->sceneScaleMode, platform::SKSceneScaleMode::resizeFill);
        EXPECT_EQ(t.scene->scaleMode, platform::SKSceneScaleMode::resizeFill);
        EXPECT_EQ(t.scene->sceneOrientation, trovalinth::sceneOrientationType::portrait);
    }
    {
        TabWithScene t;
        trovalinth::Level level;
        level.settings.size.reset();
        level.settings.anchorPoint.reset();
        level.settings.scaleMode = "stretch";
        level.settings.sceneOrientation = "Portrait";
        t.tab->setLevelConfig({level});
        t.scene->loadLevel(level.id);
        EXPECT_EQ(t.scene->sceneSize, trovalinth::screenSize(trovalinth::deviceName::defaultDevice));
        EXPECT_EQ(t.scene->sceneAnchorPoint, (CGPoint{0.5, 0.5}));
        EXPECT_EQ(t.scene->sceneScaleMode, platform::SKSceneScaleMode::aspectFill);
        EXPECT_EQ(t.scene->sceneOrientation, trovalinth::sceneOrientationType::landscape);
        // No background record: no background nodes, the empty working copy stays.
        EXPECT_EQ(t.scene->backgroundList, trovalinth::Background{});
        EXPECT_TRUE(t.scene->backgroundNodes->children().empty());
    }
}

TEST(LoadLevel, BackgroundImagesGetFreshIdsInTheWorkingCopyOnly) {
    TestWorkspace ws;
    TabWithScene t;
    trovalinth::Level level = levelWithId();
    level.background = trovalinth::Background{};
    trovalinth::BackgroundImage a, b;
    a.id.reset();
    b.id.reset();
    a.image = "sky";
    b.image = "hills";
    level.background->backgrounds = std::vector{a, b};
    t.tab->setLevelConfig({level});

    t.scene->loadLevel(level.id);
    const auto first = *t.scene->backgroundList->backgrounds;
    ASSERT_TRUE(first[0].id && first[1].id);
    EXPECT_NE(first[0].id, first[1].id);
    EXPECT_FALSE((*t.tab->levelConfig()[0].background->backgrounds)[0].id);
    const auto nodes = elements(t.scene->backgroundNodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->backgroundAssociatedId, first[0].id);

    t.scene->loadLevel(level.id);
    EXPECT_NE((*t.scene->backgroundList->backgrounds)[0].id, first[0].id);
}

TEST(LoadLevel, GroundSectionsLaidOutFromTheLeftEdge) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "dirt", 200, 100);
    ws.addImage(sceneObjectType::ground, "lava_top", 100, 20, Qt::red);
    TabWithScene t; // 874 x 402: the frame runs from -437 to 437 and from -201 to 201
    trovalinth::GroundSection hidden = solid("dirt");
    hidden.isVisible = false;
    trovalinth::Level level = levelWithId();
    level.ground =
        std::vector{solid("dirt", 3), strip("Lava", "{250,0}"), hidden, solid("dirt", 0, "{10,0}")};
    t.tab->setLevelConfig({level});
    t.tab->setIsProjectDirty(false);
    t.scene->loadLevel(level.id);

    const auto nodes = elements(t.scene->groundNodes);
    ASSERT_EQ(nodes.size(), 3u);
    const auto& repeated = nodes[0];
    EXPECT_EQ(repeated->size, (CGSize{300, 50}));
    EXPECT_EQ(repeated->position, (CGPoint{-437 + 150, -201 + 25}));
    EXPECT_EQ(repeated->zPosition, 100);
    EXPECT_EQ(repeated->property_sceneObjectType, sceneObjectType::ground);
    EXPECT_EQ(repeated->sequenceId, 0);
    ASSERT_TRUE(repeated->groundSection);
    EXPECT_TRUE(platform::plist::fieldsEqual(*repeated->groundSection, level.ground->at(0)));
    EXPECT_EQ(repeated->devices, std::vector<trovalinth::DeviceProperties>{});
    EXPECT_EQ(repeated->name.size(), 36u);
    ASSERT_TRUE(repeated->childNode("nodeSizer"));
    EXPECT_EQ(repeated->childNode("nodeSizer")->position, (CGPoint{0, 25}));
    ASSERT_TRUE(repeated->physicsBody);
    EXPECT_EQ(repeated->physicsBody->categoryBitMask, 32u);
    EXPECT_EQ(repeated->physicsBody->contactTestBitMask, 64u);
    EXPECT_EQ(repeated->physicsBody->collisionBitMask, 1026u);
    EXPECT_FALSE(repeated->physicsBody->isDynamic);
    EXPECT_FALSE(repeated->physicsBody->affectedByGravity);

    const auto& lava = nodes[1];
    EXPECT_EQ(lava->size, (CGSize{300, 20}));
    EXPECT_EQ(lava->position, (CGPoint{-137 + 150, -201}));
    EXPECT_EQ(lava->zPosition, 97);
    EXPECT_FALSE(lava->physicsBody);
    EXPECT_TRUE(lava->children().empty());
    EXPECT_EQ(lava->sequenceId, 1);
    EXPECT_FALSE(t.tab->isProjectDirty()) << "building a strip is no edit";

    const auto& single = nodes[2];
    EXPECT_EQ(single->sequenceId, 3);
    EXPECT_EQ(single->size, (CGSize{100, 50}));
    EXPECT_EQ(single->position.x, -437 + 300 + 250 + 10 + 50);
    EXPECT_EQ(single->physicsBody->collisionBitMask, 2u);

    EXPECT_EQ(t.scene->levelEndX, 300 + 250 + 100);
    EXPECT_EQ(t.scene->groundBase, -151);
    // The single section has the height of the first, so their segment is one; the strip adds none.
    ASSERT_EQ(t.scene->groundBaseVariants.size(), 1u);
    EXPECT_EQ(t.scene->groundBaseVariants[0], (CGRect{{-437, -151}, {400, 0}}));
    EXPECT_EQ(t.scene->determineGroundBaseY(-100), -151);
    EXPECT_EQ(t.scene->determineGroundBaseY(-37), 0);
}

// The elements a level load builds stand on the ground under them, just where they stand when placed
// again afterwards: on each segment (its left edge included, its right edge not), before the first
// and past the last.
TEST(LoadLevel, ElementsStandOnTheGroundUnderThem) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "dirt", 200, 100);
    ws.addImage(sceneObjectType::ground, "tall", 200, 200);
    ws.addImage(sceneObjectType::coin, "gold", 20, 20);
    TabWithScene t;
    trovalinth::Level level = levelWithId();
    level.ground = std::vector{solid("dirt"), solid("tall"), solid("dirt"), solid("tall")};
    level.coins = trovalinth::Coins{};
    level.coins->image = "gold";
    level.coins->coins.emplace();
    // The sections are drawn at half their pictures' size: the segments start at -437, -337, -237 and
    // -137, and the ground ends at -37.
    const std::vector<std::string> xs{"-2000", "-437.5", "-437",  "-337.1", "-337", "-237",
                                      "-200",  "-137",   "-37.1", "-37",    "0",    "5000"};
    for (const std::string& x : xs) {
        trovalinth::Coin coin;
        coin.devices = std::vector{device("defaultDevice", "{" + x + ",0}")};
        level.coins->coins->push_back(coin);
    }
    t.tab->setLevelConfig({level});
    t.scene->loadLevel(level.id);
    ASSERT_EQ(t.scene->groundBaseVariants.size(), 4u);

    const auto coins = elements(t.scene->coinNodes);
    ASSERT_EQ(coins.size(), xs.size());
    std::set<CGFloat> heights;
    for (size_t i = 0; i < coins.size(); ++i) {
        const CGPoint built = coins[i]->position;
        coins[i]->placeFromRecord();
        EXPECT_EQ(coins[i]->position, built) << "x " << xs[i];
        heights.insert(built.y);
    }
    EXPECT_EQ(heights.size(), 3u) << "on the two heights of the ground, and beside it";
}

TEST(LoadLevel, GroundSegmentsOfAnEarlierBuildAreCleared) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "dirt", 200, 100);
    TabWithScene t;
    const std::vector ground{solid("dirt"), solid("dirt", std::nullopt, "{0,30}")};
    t.scene->loadGround(ground);
    const auto once = t.scene->groundBaseVariants;
    ASSERT_EQ(once.size(), 2u);
    t.scene->groundNodes->removeAllChildren();
    t.scene->loadGround(ground);
    EXPECT_EQ(t.scene->groundBaseVariants, once);
    EXPECT_EQ(t.scene->levelEndX, 200);

    // An empty list builds nothing and leaves the level end at 0.
    t.scene->groundNodes->removeAllChildren();
    t.scene->loadGround({});
    EXPECT_EQ(t.scene->levelEndX, 0);
    EXPECT_TRUE(t.scene->groundNodes->children().empty());
}

TEST(LoadLevel, AngledGroundExtendsTheSegmentBefore) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "dirt", 200, 100);
    ws.addImage(sceneObjectType::ground, "tall", 200, 200);
    TabWithScene t;
    auto angled = solid("tall");
    angled.groundPhysicsAngleType = "mirage,angle";
    t.scene->loadGround({solid("dirt"), solid("tall"), solid("dirt"), angled});
    ASSERT_EQ(t.scene->groundBaseVariants.size(), 3u);
    EXPECT_EQ(t.scene->groundBaseVariants[2], (CGRect{{-437 + 200, -151}, {200, 0}}));
}

TEST(LoadLevel, StackedGroundColumns) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "a", 40, 20, Qt::blue);
    ws.addImage(sceneObjectType::ground, "b", 40, 40, Qt::yellow);
    TabWithScene t;
    auto stacked = solid("a,,b", 2);
    stacked.stack = true;
    auto negative = solid("a,b", -5);
    negative.stack = true;
    t.scene->loadGround({stacked, negative});
    const auto nodes = elements(t.scene->groundNodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->size, (CGSize{60, 30}));
    const QImage& pixels = nodes[0]->texture->image();
    // The first name at the bottom, the second above it.
    EXPECT_EQ(pixels.pixelColor(1, pixels.height() - 1), QColor(Qt::blue));
    EXPECT_EQ(pixels.pixelColor(1, 0), QColor(Qt::yellow));
    EXPECT_EQ(nodes[0]->physicsBody->collisionBitMask, 2u);
    // A negative repeat count counts as 0: one column.
    EXPECT_EQ(nodes[1]->size, (CGSize{20, 30}));
}

TEST(LoadLevel, GroundPicturesAreJoinedAgainOnlyWhenAnImageChanged) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "a", 40, 20, Qt::blue);
    TabWithScene t;
    // One load after another, each in its own image scope as a level load is: the section's picture
    // (and its outline) is the one joined before while its image is unchanged.
    const auto load = [&](const std::vector<trovalinth::GroundSection>& ground) {
        const sceneImageCache scope;
        t.scene->groundNodes->removeAllChildren();
        t.scene->loadGround(ground);
        return elements(t.scene->groundNodes);
    };
    const auto first = load({solid("a", 3), solid("b", 2)});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->size, (CGSize{60, 10}));
    EXPECT_NE(first[1]->size, (CGSize{20, 20})); // no such image yet
    const auto again = load({solid("a", 3), solid("b", 2)});
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->texture->image().cacheKey(), first[0]->texture->image().cacheKey());

    // Another picture under the name (another size, so the change shows whatever the clock), and the
    // missing one added: both sections are joined anew.
    ws.addImage(sceneObjectType::ground, "a", 20, 20, Qt::red);
    ws.addImage(sceneObjectType::ground, "b", 20, 40, Qt::green);
    const auto changed = load({solid("a", 3), solid("b", 2)});
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0]->size, (CGSize{30, 10}));
    EXPECT_EQ(changed[0]->texture->image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(changed[1]->size, (CGSize{20, 20}));
    EXPECT_EQ(changed[1]->texture->image().pixelColor(1, 1), QColor(Qt::green));
}

TEST(LoadLevel, StripWhosePictureDoesNotGrowEnds) {
    TestWorkspace ws;
    QFile broken(QString::fromStdString(ws.root() + "Assets/Images/Ground/spikes_1.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    TabWithScene t;
    t.scene->loadGround({strip("Spike", "{500,0}"), strip("NoSuchKind", "{100,0}")});
    const auto nodes = elements(t.scene->groundNodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->size, (CGSize{0, 0}));
    EXPECT_EQ(t.scene->levelEndX, 600);
    EXPECT_TRUE(t.scene->groundBaseVariants.empty());
}

TEST(LoadLevel, UnpinnedBackgroundsFillTheFrame) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::background, "sky", 100, 50);
    TabWithScene t;
    trovalinth::BackgroundImage visible, hidden, absentVisibility;
    visible.image = "sky";
    visible.zPosition = 3;
    hidden.image = "sky";
    hidden.isVisible = false;
    absentVisibility.image = "sky";
    visible.isVisible = true;
    t.scene->backgroundList->backgrounds = std::vector{visible, hidden, absentVisibility};
    t.scene->loadBackgrounds();
    const auto nodes = elements(t.scene->backgroundNodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->size, (CGSize{874, 402}));
    EXPECT_EQ(nodes[0]->position, (CGPoint{0, 0}));
    EXPECT_EQ(nodes[0]->zPosition, 3);
    EXPECT_EQ(nodes[0]->backgroundAssociatedId, visible.id);
    EXPECT_EQ(nodes[0]->backgroundImagename, "sky");
    EXPECT_FALSE(nodes[0]->childNode("nodeSizer"));
    EXPECT_EQ(nodes[1]->zPosition, 0);

    // A refresh hides an image whose visibility is absent, and a name unchanged keeps the texture.
    const std::shared_ptr<platform::SKTexture> texture = nodes[1]->texture;
    t.scene->updateBackgroundNodes(absentVisibility.id);
    EXPECT_TRUE(nodes[1]->isHidden);
    EXPECT_EQ(nodes[1]->zPosition, 1.0);
    EXPECT_EQ(nodes[1]->texture, texture);
    // An id no image carries: hidden, depth 1, reloaded from the placeholder.
    nodes[0]->backgroundAssociatedId = platform::UUID();
    t.scene->updateBackgroundNodes(nodes[0]->backgroundAssociatedId);
    EXPECT_TRUE(nodes[0]->isHidden);
    EXPECT_EQ(nodes[0]->backgroundImagename, "");
    EXPECT_NE(nodes[0]->texture, texture);
    // A rebuild replaces every node.
    t.scene->loadBackgrounds();
    EXPECT_EQ(elements(t.scene->backgroundNodes).size(), 2u);
    EXPECT_NE(elements(t.scene->backgroundNodes)[0], nodes[0]);
}

TEST(LoadLevel, PinnedBackgroundsLaidOutAlongTheLevel) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::background, "hills", 100, 50);
    struct Case {
        std::vector<std::optional<std::string>> ranges;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {{}, {0, 874}},                 // no ranges: 0...1000000, up to levelEndX + 1000
        {{"0...500"}, {0}},             // one copy, then x never meets the range again
        {{"0...500", "<0...10>"}, {0}}, // overlapping ranges: one copy per x
        {{std::nullopt}, {0}},          // an absent text is 0...0
        {{"1...500"}, {}},              // 0 is not covered; x goes on by the frame width
        {{"800...900"}, {874}},
    };
    for (const auto& c : cases) {
        TabWithScene t;
        trovalinth::BackgroundImage image;
        image.image = "hills";
        image.pinned = true;
        image.zPosition = 4;
        if (!c.ranges.empty()) {
            image.pinnedRanges.emplace();
            for (const auto& text : c.ranges) {
                trovalinth::PinnedRange r;
                r.range = text;
                image.pinnedRanges->push_back(r);
            }
        }
        t.scene->backgroundList->backgrounds = std::vector{image};
        t.scene->loadBackgrounds();
        const auto nodes = elements(t.scene->pinnedBackgroundNodes);
        ASSERT_EQ(nodes.size(), c.xs.size());
        for (size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i]->position, (CGPoint{c.xs[i], 0}));
            EXPECT_EQ(nodes[i]->size, (CGSize{874, 402}));
            EXPECT_EQ(nodes[i]->zPosition, 4);
            EXPECT_EQ(nodes[i]->backgroundAssociatedId, image.id);
            EXPECT_EQ(nodes[i]->backgroundImagename, "hills");
            EXPECT_EQ(nodes[i]->property_sceneObjectType, sceneObjectType::background);
        }
    }
}

TEST(LoadLevel, PinnedLayoutThatCannotAdvanceIsSkipped) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::background, "hills", 100, 50);
    TabWithScene t({0, 0});
    trovalinth::BackgroundImage image;
    image.image = "hills";
    image.pinned = true;
    trovalinth::PinnedRange r;
    r.range = "100...200";
    image.pinnedRanges = std::vector{r};
    t.scene->backgroundList->backgrounds = std::vector{image};
    t.scene->loadBackgrounds();
    EXPECT_TRUE(t.scene->pinnedBackgroundNodes->children().empty());
}

TEST(LoadLevel, StripGrowsUntilTwiceTheOffsetPlusItsWidthReachesTheLength) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "lava_top", 10, 4, Qt::red);
    struct Case {
        std::string distance, offset;
        CGFloat width;
    };
    const Case cases[] = {
        {"{100,0}", "{-40,0}", 180}, // 2 x -40 + 80 is exactly 0 on the way: the strip goes on growing
        {"{100,0}", "{0,0}", 100},   {"{100,0}", "{40,0}", 20}, {"{100,0}", "{60,0}", 10},
        {"{95,0}", "{0,0}", 100},    {"{0,0}", "{-40,0}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance + " " + c.offset);
        TabWithScene t;
        auto section = strip("Lava", c.distance);
        section.devices = std::vector{device("defaultDevice", std::nullopt, std::nullopt, c.offset)};
        t.scene->loadGround({section});
        const auto nodes = elements(t.scene->groundNodes);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0]->size.width, c.width);
        if (c.width > 0) {
            EXPECT_EQ(nodes[0]->texture->image().width(), c.width);
        }
    }
}

TEST(LoadLevel, GroundPicturesBeyondTheLimitAreShownOnce) {
    TestWorkspace ws;
    ws.addImage(sceneObjectType::ground, "dirt", 20, 10);
    ws.addImage(sceneObjectType::ground, "lava_top", 10, 4, Qt::red);
    ws.addImage(sceneObjectType::ground, "wide", 4000, 10);
    auto stacked = solid("dirt", kMostCopies);
    stacked.stack = true;
    auto lava = strip("Lava", "{1e300,0}");
    // Sizes larger than the editor draws: the pictures are shown at their own size.
    auto wideSolid = solid("dirt", 3);
    wideSolid.devices = std::vector{device("defaultDevice", std::nullopt, "{1e9,10}")};
    auto wideStrip = strip("Lava", "{30,0}");
    wideStrip.devices = std::vector{device("defaultDevice", std::nullopt, "{100000,100000}")};
    auto tallStack = solid("dirt", 2);
    tallStack.stack = true;
    tallStack.devices = std::vector{device("defaultDevice", std::nullopt, "{10,1e300}")};
    struct Case {
        trovalinth::GroundSection section;
        std::string line;
        CGSize size;
    };
    const std::string end = " would build more than the editor shows (" + std::to_string(kMostCopies) +
                            " copies, or a picture of " + std::to_string(kLargestPicturePixels) +
                            " pixels); it is shown once";
    const Case cases[] = {
        {solid("dirt", kMostCopies), "", {10 * kMostCopies, 5}},
        {solid("dirt", kMostCopies + 1), "ground section 1 (dirt): repeatCount 10001" + end, {10, 5}},
        {solid("dirt", INT64_MAX), "ground section 1 (dirt): repeatCount 9223372036854775807" + end, {10, 5}},
        {stacked, "ground section 1 (dirt): stacked, repeatCount 10000" + end, {10, 5}},
        // Few copies, but a picture larger than the editor draws.
        {solid("wide", 9000), "ground section 1 (wide): repeatCount 9000" + end, {2000, 5}},
        {lava, "ground section 1 (Lava): distance {1e300,0} with offset.x 0.0" + end, {10, 4}},
        {wideSolid, "ground section 1 (dirt): size (1000000000.0, 10.0)" + end, {30, 5}},
        {wideStrip, "ground section 1 (Lava): size (100000.0, 100000.0)" + end, {30, 4}},
        {tallStack, "ground section 1 (dirt): size (10.0, 1e+300)" + end, {30, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TabWithScene t;
        platform::CapturedOutput output;
        t.scene->loadGround({c.section});
        const auto nodes = elements(t.scene->groundNodes);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0]->size, c.size);
        EXPECT_EQ(output.lines(), c.line.empty() ? std::vector<std::string>{} : std::vector{c.line});
        EXPECT_TRUE(sameRecord(withNodeDevices(nodes[0]->groundSection, *nodes[0]), c.section));
    }
}

namespace {

// A tab whose scene shows a pinned image along a level of that length (the frame 874 wide, the copies
// 874 wide at x = 0, 874, 1748, ...).
struct PinnedLevel {
    explicit PinnedLevel(CGFloat length, std::vector<std::string> ranges = {}) {
        ws.addImage(sceneObjectType::background, "hills", 100, 50);
        for (auto* pinned : {&image, &other}) {
            pinned->image = "hills";
            pinned->pinned = true;
            for (const auto& text : ranges) {
                if (!pinned->pinnedRanges) pinned->pinnedRanges.emplace();
                trovalinth::PinnedRange r;
                r.range = text;
                pinned->pinnedRanges->push_back(r);
            }
        }
        image.zPosition = 4;
        t.scene->levelEndX = length;
        t.scene->backgroundList->backgrounds = std::vector{image, other};
        t.scene->loadBackgrounds();
    }
    // The x of the copies that are nodes, in the layer's order, with the layer they belong to (0 or 1).
    std::vector<std::pair<int, CGFloat>> copies() const {
        std::vector<std::pair<int, CGFloat>> out;
        for (const auto& node : elements(t.scene->pinnedBackgroundNodes))
            out.emplace_back(node->backgroundAssociatedId == image.id ? 0 : 1, node->position.x);
        return out;
    }
    TestWorkspace ws;
    TabWithScene t;
    trovalinth::BackgroundImage image, other;
};

} // namespace

TEST(LoadLevel, PinnedCopiesAreNodesOnlyNearTheView) {
    // A level 100 million points long: the copies near the view (the frame and half its width on
    // either side) are nodes, one layer after the other.
    PinnedLevel level(1e8, {"0...200000000"});
    using Copies = std::vector<std::pair<int, CGFloat>>;
    EXPECT_EQ(level.copies(), (Copies{{0, 0}, {0, 874}, {1, 0}, {1, 874}}));

    // Scrolled: the copies there, still in layer order; those left behind go.
    level.t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{874 * 1000, 0});
    EXPECT_EQ(level.copies(), (Copies{{0, 874 * 999},
                                      {0, 874 * 1000},
                                      {0, 874 * 1001},
                                      {1, 874 * 999},
                                      {1, 874 * 1000},
                                      {1, 874 * 1001}}));
    for (const auto& node : elements(level.t.scene->pinnedBackgroundNodes)) {
        EXPECT_EQ(node->size, (CGSize{874, 402}));
        EXPECT_EQ(node->zPosition, node->backgroundAssociatedId == level.image.id ? 4 : 0);
        EXPECT_EQ(node->backgroundImagename, "hills");
        EXPECT_EQ(node->property_sceneObjectType, sceneObjectType::background);
    }
    // The last copies stand before the level's end (its length + 1000); past it there are none.
    level.t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{1e8, 0});
    EXPECT_EQ(level.copies(), (Copies{{0, 874 * 114415},
                                      {0, 874 * 114416},
                                      {0, 874 * 114417},
                                      {1, 874 * 114415},
                                      {1, 874 * 114416},
                                      {1, 874 * 114417}}));
    level.t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{1e8 + 5000, 0});
    EXPECT_EQ(level.copies(), Copies{});
}

TEST(LoadLevel, PinnedCopiesMadeLaterShowTheImageAsEdited) {
    PinnedLevel level(1e6, {"0...1000", "5000...1000000"});
    using Copies = std::vector<std::pair<int, CGFloat>>;
    EXPECT_EQ(level.copies(), (Copies{{0, 0}, {0, 874}, {1, 0}, {1, 874}}));

    // The image is hidden and moved in depth while most of its copies are not nodes.
    auto& images = *level.t.scene->backgroundList->backgrounds;
    images[0].isVisible = false;
    images[0].zPosition = 9;
    level.t.scene->updateBackgroundNodes(images[0].id);
    level.t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{874 * 10, 0});
    const auto nodes = elements(level.t.scene->pinnedBackgroundNodes);
    ASSERT_EQ(nodes.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(nodes[i]->isHidden);
        EXPECT_EQ(nodes[i]->zPosition, 9);
        EXPECT_FALSE(nodes[i + 3]->isHidden);
    }

    // A copy the user deleted is not made again; the selected copy stays while out of view.
    const auto deleted = nodes[0], selected = nodes[3];
    level.t.scene->removeElement(deleted);
    level.t.select(selected->name);
    level.t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{874 * 20, 0});
    level.t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{874 * 10, 0});
    const auto again = elements(level.t.scene->pinnedBackgroundNodes);
    EXPECT_EQ(level.copies(),
              (Copies{{0, 874 * 10}, {0, 874 * 11}, {1, 874 * 9}, {1, 874 * 10}, {1, 874 * 11}}));
    EXPECT_EQ(again[2], selected);
}

TEST(LoadLevel, StackCopiesAreNodesOnlyNearTheView) {
    // An 8 x 8 element at (100, 40) repeated 10,000 times: the copies that are nodes are those whose
    // box meets the part in view (the frame and half its size again on every side), in order.
    struct Case {
        bool upwards;
        CGPoint offset, scroll;
        int64_t first, last; // 0, 0: none
    };
    const Case cases[] = {
        {false, {0, 0}, {0, 0}, 1, 194},
        {false, {0, 0}, {20000, 0}, 4756, 5194},
        {false, {-10, 0}, {-20000, 0}, 3204, 3496},
        {false, {-10, 0}, {0, 0}, 1, 163},
        {true, {0, 2}, {0, 0}, 1, 61},
        {true, {0, 2}, {0, 30000}, 4926, 5061},
        {false, {0, 0}, {20000, 5000}, 0, 0},
        {false, {0, 0}, {1e9, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.upwards) + " " + platform::description(c.offset) + " " +
                     platform::description(c.scroll));
        TabWithScene t;
        auto node = plainElement(sceneObjectType::obstacles, {8, 8});
        node->position = {100, 40};
        t.scene->obstacleNodes->addChild(node);
        node->addStackNode(c.upwards, kMostCopies, c.offset);
        t.scene->setScenePosition(publishedElementList::scenePosition, c.scroll);
        auto check = [&](int64_t first, int64_t last) {
            std::vector<std::string> names;
            const CGFloat step = c.upwards ? c.offset.y + 4 : c.offset.x + 4;
            for (const auto& child : node->children()) {
                if (!child->name.starts_with("stack_")) continue;
                const int64_t k = first + static_cast<int64_t>(names.size());
                names.push_back(child->name);
                EXPECT_EQ(child->name, "stack_" + std::to_string(k));
                EXPECT_EQ(child->position, c.upwards ? (CGPoint{0, k * step}) : (CGPoint{k * step, 0}));
                EXPECT_EQ(child->zPosition, node->zPosition);
            }
            EXPECT_EQ(static_cast<int64_t>(names.size()), first == 0 ? 0 : last - first + 1);
        };
        check(c.first, c.last);
        // Back at the start, and there again: the same copies.
        t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{0, 0});
        t.scene->setScenePosition(publishedElementList::scenePosition, c.scroll);
        check(c.first, c.last);
        // Taken out by an edit and laid out anew: the copies near the view again.
        node->removeStackNodes();
        check(0, 0);
        node->addStackNode(c.upwards, kMostCopies, c.offset);
        check(c.first, c.last);
    }
}

TEST(LoadLevel, StackCopiesOfAnElementThatShowedNoneFollowWhatChangedSince) {
    // Frames pass over elements that show no copy while nothing that places them changed: each way a
    // copy comes into view without the element itself moving is seen at the next frame.
    const auto shown = [](const elementNode& node) {
        return std::count_if(node.children().begin(), node.children().end(),
                             [](const auto& child) { return child->name.starts_with("stack_"); });
    };
    TabWithScene t;
    auto node = plainElement(sceneObjectType::coin, {8, 8});
    node->position = {-50000, 40};
    t.scene->obstacleNodes->addChild(node);
    node->addStackNode(false, 3, {0, 0});
    t.scene->update(0);
    EXPECT_EQ(shown(*node), 0);

    // Laid out again with copies reaching into view, then those copies taken out by something else.
    node->removeStackNodes();
    node->addStackNode(false, kMostCopies, {4, 0});
    const auto laidOut = shown(*node);
    EXPECT_GT(laidOut, 0);
    node->removeAllChildren();
    t.scene->update(0);
    EXPECT_EQ(shown(*node), laidOut);

    // Moved into a layer that stands elsewhere, where it stood in its own: the copies of its new place.
    node->removeStackNodes();
    node->addStackNode(false, kMostCopies, {0, 0});
    t.scene->update(0);
    EXPECT_EQ(shown(*node), 0);
    t.scene->coinNodes->position = {49900, 0};
    t.scene->update(0);
    node->removeFromParent();
    t.scene->coinNodes->addChild(node);
    t.scene->update(0);
    EXPECT_EQ(shown(*node), 244);
    // Its new layer moved away again, and the scene scrolled onto it.
    t.scene->coinNodes->position = {0, 0};
    t.scene->update(0);
    EXPECT_EQ(shown(*node), 0);
    t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{-20000, 0});
    EXPECT_GT(shown(*node), 0);
}

// While the view slides along a row of copies, back and forth by steps short and long, the element shows
// the copies a layout made anew there shows, in the same order.
TEST(LoadLevel, StackCopiesSlidingWithTheViewAreThoseOfALayoutMadeThere) {
    TabWithScene t;
    auto node = plainElement(sceneObjectType::coin, {8, 8});
    node->position = {100, 40};
    t.scene->coinNodes->addChild(node);
    node->addStackNode(false, kMostCopies, {0, 0});
    const auto shown = [&] {
        std::vector<std::pair<std::string, CGPoint>> out;
        for (const auto& child : node->children())
            out.emplace_back(child->name, child->position);
        return out;
    };
    double x = 0;
    for (const double step :
         {300.0, 300.0, -700.0, 50.0, -50.0, 2000.0, -1500.0, 5.0, -900.0, 30000.0, -30100.0}) {
        x += step;
        SCOPED_TRACE(x);
        t.scene->setScenePosition(publishedElementList::scenePosition, CGPoint{x, 0});
        t.scene->update(0);
        const auto slid = shown();
        node->removeStackNodes();
        node->addStackNode(false, kMostCopies, {0, 0});
        EXPECT_EQ(slid, shown());
    }
}

TEST(LoadLevel, StackCopiesFollowEveryMoveBetweenFrames) {
    // Elements far apart, each repeated 10,000 times 4 points apart: a frame shows the copies of the one
    // moved into view, however many other moves came before it, and whatever else looked at the scene
    // in between.
    TabWithScene t;
    std::vector<std::shared_ptr<elementNode>> nodes;
    for (int i = 0; i < 20; ++i) {
        nodes.push_back(plainElement(sceneObjectType::coin, {8, 8}));
        nodes.back()->position = {100000 + 50000.0 * i, 40};
        t.scene->coinNodes->addChild(nodes.back());
        nodes.back()->addStackNode(false, kMostCopies, {0, 0});
    }
    t.scene->update(0);
    const auto shown = [&](size_t i) {
        return std::count_if(nodes[i]->children().begin(), nodes[i]->children().end(),
                             [](const auto& child) { return child->name.starts_with("stack_"); });
    };
    const auto noneShown = [&] {
        for (size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(shown(i), 0) << i;
    };
    noneShown();
    const struct {
        std::string what;
        std::function<void(elementNode&)> moveIn;
    } steps[] = {
        {"moved in",
         [](elementNode& node) {
             node.position = {-100, 40};
         }},
        {"moved in after a hit test",
         [&](elementNode& node) {
             node.position = {-100, 40};
             t.scene->nodes({0, 0});
         }},
        {"moved in among many moves of others out of view",
         [&](elementNode& node) {
             for (int round = 0; round < 20; ++round)
                 for (const auto& other : nodes)
                     if (other.get() != &node) other->position = {other->position.x + 1, 40};
             node.position = {-100, 40};
         }},
        {"moved in, away and in again",
         [](elementNode& node) {
             node.position = {-100, 40};
             node.position = {300000, 40};
             node.position = {-100, 40};
         }},
        {"turned into view",
         [](elementNode& node) {
             node.position = {-100, 40};
             node.zRotation = M_PI;
             node.position = {40000, 40};
         }},
    };
    for (size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE(steps[s].what);
        elementNode& node = *nodes[s];
        const CGPoint away = node.position;
        steps[s].moveIn(node);
        t.scene->update(0);
        EXPECT_GT(shown(s), 0);
        // Back where it stood, out of view: its copies go at the next frame.
        node.zRotation = 0;
        node.position = away;
        t.scene->update(0);
        noneShown();
    }
}

TEST(LoadLevel, StackCopiesFollowTheirElementAndTheLevelOfManyStaysSmall) {
    TabWithScene t;
    // A hundred elements 50,000 apart, each repeated 10,000 times 4 points apart: a million copies laid
    // out, the 194 of the first element near the view are nodes.
    std::vector<std::shared_ptr<elementNode>> nodes;
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(plainElement(sceneObjectType::coin, {8, 8}));
        nodes.back()->position = {100 + 50000.0 * i, 40};
        t.scene->coinNodes->addChild(nodes.back());
        nodes.back()->addStackNode(false, kMostCopies, {0, 0});
    }
    auto copies = [&] {
        std::vector<size_t> out;
        for (const auto& node : nodes)
            out.push_back(static_cast<size_t>(
                std::count_if(node->children().begin(), node->children().end(),
                              [](const auto& child) { return child->name.starts_with("stack_"); })));
        return out;
    };
    std::vector<size_t> expected(100, 0);
    expected[0] = 194;
    EXPECT_EQ(copies(), expected);
    // The first element moved next to the second: the next frame shows its copies there, and none of
    // those it had.
    nodes[0]->position = {50000 - 30000, 40};
    t.scene->update(0);
    EXPECT_EQ(copies(), std::vector<size_t>(100, 0));
    nodes[0]->position = {-100, 40};
    t.scene->update(0);
    expected[0] = 244;
    EXPECT_EQ(copies(), expected);
    EXPECT_EQ(nodes[0]->children().front()->name, "stack_1");
    // Copies something else took out come back at the next frame; a node scaled or turned, or in a
    // layer that moved, shows at the next frame the copies its row laid out anew shows.
    const auto laidOutAnew = [&] {
        const size_t shown = copies()[0];
        nodes[0]->removeStackNodes();
        nodes[0]->addStackNode(false, kMostCopies, {0, 0});
        EXPECT_EQ(copies()[0], shown);
        return shown;
    };
    nodes[0]->removeAllChildren();
    t.scene->update(0);
    EXPECT_EQ(copies(), expected);
    nodes[0]->xScale = 0.5;
    t.scene->update(0);
    EXPECT_EQ(copies()[0], 488u);
    nodes[0]->zRotation = M_PI / 2;
    t.scene->update(0);
    EXPECT_NE(laidOutAnew(), 488u);
    nodes[0]->zRotation = 0;
    nodes[0]->xScale = 1;
    t.scene->coinNodes->position = {-20000, 0};
    t.scene->update(0);
    EXPECT_NE(laidOutAnew(), 244u);
    t.scene->coinNodes->position = {0, 0};
    t.scene->update(0);
    expected[0] = 244;
    EXPECT_EQ(copies(), expected);
    // An element taken out of the scene keeps its copies; its node's end leaves the scene nothing.
    nodes[0]->removeFromParent();
    t.scene->update(0);
    EXPECT_EQ(copies(), expected);
    nodes.clear();
    t.scene->update(0);
}
