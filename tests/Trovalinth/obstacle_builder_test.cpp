// The obstacle builder: names, fields, children, ranges, body, animation, sounds and rotation of the
// node it builds from small records.

#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "obstacle_support.h"
#include "platform/audio/audio.h"
#include "platform/audio/audionode.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace trovalinth;
using namespace obstacletest;
using platform::CGPoint;
using platform::CGSize;

namespace {

// Fixture: a layer on a manual scene and two cached textures of different sizes (rock 40×30, stone
// 20×10), so the chosen image can be told from the built size.
struct Builder {
    ManualScene s;
    std::shared_ptr<platform::SKNode> layer = platform::SKNode::node();
    Builder() {
        s.scene->addChild(layer);
        s.scene->cachedNodes->emplace("rock", AppSharedSceneBase::TextureList{textureOfSize(40, 30)});
        s.scene->cachedNodes->emplace("stone", AppSharedSceneBase::TextureList{textureOfSize(20, 10)});
    }
    std::shared_ptr<SKSpriteNode2dBase> build(const Obstacle& record) {
        // The built node is returned without being added to the layer, as the first test checks.
        return CreateObstacleHelper(record, *layer, s.scene);
    }
};

// A record with the given name and the rock image. A position adds one device built with it as the
// third defaultDevice argument; the sibling test shows the second argument sets the size.
Obstacle named(const std::string& name, std::optional<std::string> position = std::nullopt) {
    Obstacle o;
    o.name = name;
    o.image = "rock";
    if (position)
        o.devices = std::vector<DeviceProperties>{defaultDevice(std::nullopt, std::nullopt, position)};
    return o;
}

ExtraProperties extra(std::string name, std::string value) {
    ExtraProperties e;
    e.name = std::move(name);
    e.value = std::move(value);
    return e;
}

} // namespace

TEST(ObstacleBuilder, SmallRecordNameFieldsAndGroundPlacement) {
    Builder b;
    auto node = b.build(named("rock", "{512,0}"));
    // The name joins the OBJECT_ prefix, the record name and the x position printed with one
    // decimal.
    EXPECT_EQ(node->name, "OBJECT_rock_512.0");
    EXPECT_EQ(node->parent(), nullptr);
    EXPECT_TRUE(b.layer->children().empty());
    EXPECT_EQ(node->size, (CGSize{40, 30}));
    EXPECT_EQ(node->position, (CGPoint{512, 15})) << "stands on the ground, lifted by half its height";
    EXPECT_EQ(node->startingPosition, node->position);
    EXPECT_EQ(node->anchorPoint, (CGPoint{0.5, 0.5}));
    EXPECT_EQ(node->alpha, 1);
    EXPECT_EQ(node->zPosition, 0);
    EXPECT_EQ(node->allowedTimesToHit, 1);
    EXPECT_EQ(node->hitsRemaining, 1);
    // A single allowed hit gives no health bar, unlike the counts of 4 and 7 in later tests.
    EXPECT_EQ(node->childNode("healthBox"), nullptr);
    EXPECT_EQ(node->objectClassType, std::vector<objectClassType>{objectClassType::none});
    EXPECT_EQ(node->damageDirection, pathDirection::all);
    ASSERT_TRUE(node->cycleEndProperties.has_value());
    EXPECT_TRUE(node->cycleEndProperties->empty());
    EXPECT_FALSE(node->extraProperties.has_value());
    EXPECT_TRUE(node->soundEffects.empty());
    ASSERT_TRUE(node->obstacleProperties.has_value());
    EXPECT_EQ(node->obstacleProperties->name, "rock");
    EXPECT_NE(node->physicsBody, nullptr);
    // With no distance given, both ranges collapse to the placed position.
    EXPECT_EQ(node->distanceXRange, (ClosedRange<CGFloat>{512, 512}));
    EXPECT_EQ(node->distanceYRange, (ClosedRange<CGFloat>{15, 15}));
    EXPECT_EQ(node->gameScene, b.s.scene);
    EXPECT_EQ(node->zRotation, 0);
}

TEST(ObstacleBuilder, ValuesCopiedFromTheRecord) {
    Builder b;
    auto record = named("crate", "{100,50}");
    record.useGravity = false;
    record.maximumDistance = "{-40,10}";
    record.objectActsOn = "hero";
    record.callbackFunction = "crateUpdate";
    record.alpha = 0.25;
    record.anchorPoint = "{0,0}";
    record.zPosition = 3;
    record.allowedTimesToHit = 4;
    record.damageDirection = "left";
    record.hidesBehindObject = "tree_1";
    record.darken = true;
    record.objectClassType = "coin,barrier";
    record.devices->front().offset = "{1,2}";
    record.devices->front().offsetHealthBar = "{0,5}";
    record.devices->front().size = "{60,60}";
    auto node = b.build(record);
    // The device offset shifts x from 100 to 101, and the name takes the shifted x.
    EXPECT_EQ(node->name, "OBJECT_crate_101.0");
    // Gravity is off and the y is not lifted by half the height: 50 plus the offset of 2 gives 52.
    EXPECT_EQ(node->position, (CGPoint{101, 52}));
    // The device size takes the place of the 40×30 texture size.
    EXPECT_EQ(node->size, (CGSize{60, 60}));
    EXPECT_EQ(node->anchorPoint, (CGPoint{0, 0}));
    EXPECT_EQ(node->zPosition, 3);
    EXPECT_EQ(node->alpha, 0.25);
    EXPECT_EQ(node->objectActsOn, "hero");
    EXPECT_EQ(node->callbackFunction, "crateUpdate");
    EXPECT_EQ(node->hidesBehindObject, "tree_1");
    EXPECT_EQ(node->damageDirection, pathDirection::left);
    // The darken flag blends the sprite half-way toward black.
    EXPECT_EQ(node->color, platform::SKColor::blackColor());
    EXPECT_EQ(node->colorBlendFactor, 0.5);
    EXPECT_EQ(node->objectClassType,
              (std::vector<objectClassType>{objectClassType::coin, objectClassType::barrier}));
    // The ranges run from the placed position by the maximum distance: x from 101 − 40 = 61 to
    // 101, and y from 52 to 52 + 10 = 62.
    EXPECT_EQ(node->distanceXRange, (ClosedRange<CGFloat>{61, 101}));
    EXPECT_EQ(node->distanceYRange, (ClosedRange<CGFloat>{52, 62}));
    EXPECT_EQ(node->hitsRemaining, 4);
    auto bar = node->childNode("healthBox");
    ASSERT_NE(bar, nullptr);
    // Half the 60-point height plus the 5 of offsetHealthBar puts the bar at 30 + 5 = 35 above the
    // centre.
    EXPECT_EQ(bar->position, (CGPoint{0, 35}));
    ASSERT_NE(node->physicsBody, nullptr);
    EXPECT_EQ(node->physicsBody->categoryBitMask, 0x8u) << "a moving obstacle";
}

TEST(ObstacleBuilder, MirageAndAlternateScene) {
    Builder b;
    auto record = named("ghost", "{30,0}");
    record.objectClassType = "mirage";
    // The mirage class swaps the OBJECT_ prefix for MIRAGE_.
    EXPECT_EQ(b.build(record)->name, "MIRAGE_ghost_30.0");

    record.objectClassType = "alternateScene";
    auto alt = b.build(record);
    // A plain alternate scene takes extra "1" and leaves the scene unlocked.
    EXPECT_EQ(alt->extra, "1");
    EXPECT_FALSE(b.s.scene->alternateSceneLocked);

    record.objectClassType = "alternateSceneLock";
    record.extraProperties = std::vector<ExtraProperties>{extra("AltStepNumber", "3")};
    auto lock = b.build(record);
    // The lock takes its extra from the AltStepNumber property and locks the scene up to the
    // obstacle's x, 30.
    EXPECT_EQ(lock->extra, "3");
    EXPECT_TRUE(b.s.scene->alternateSceneLocked);
    EXPECT_EQ(b.s.scene->alternateSceneLockedEndX, 30);
    ASSERT_TRUE(lock->extraProperties.has_value());
    EXPECT_EQ(lock->extraProperties->size(), 1u);
}

TEST(ObstacleBuilder, ImageChoiceAmongCommaSeparatedNames) {
    Builder b;
    auto record = named("pick", "{0,0}");
    record.image = "rock,,stone";
    std::set<double> widths;
    for (int i = 0; i < 60; ++i)
        widths.insert(b.build(record)->size.width);
    EXPECT_EQ(widths, (std::set<double>{20, 40}));

    record.image = ",,,";
    // With no usable image name the build still succeeds and keeps the usual name.
    auto none = b.build(record);
    EXPECT_EQ(none->name, "OBJECT_pick_0.0");
}

TEST(ObstacleBuilder, SiblingsAndFalseImage) {
    Builder b;
    auto record = named("tree", "{10,0}");
    record.useGravity = false;
    record.zPosition = 2;
    SiblingProperties child;
    child.siblingType = "child";
    child.image = "leaf";
    child.zPosition = 5;
    child.devices = std::vector<DeviceProperties>{defaultDevice(std::nullopt, "{8,9}", "{3,4}")};
    SiblingProperties parent = child;
    parent.siblingType = "parent";
    SiblingProperties untyped = child;
    untyped.siblingType.reset();
    record.siblings = std::vector<SiblingProperties>{child, parent, untyped};
    record.extraProperties =
        std::vector<ExtraProperties>{extra("falseImage", "fake"), extra("falseImageSize", "{7,6}"),
                                     extra("falseImagePosition", "{1.26,2}")};
    auto node = b.build(record);
    // Only the sibling typed "child" becomes a child node. The parent-typed and untyped copies add
    // nothing, so the two children are the leaf and the false image.
    ASSERT_EQ(node->children().size(), 2u);
    auto leaf = std::dynamic_pointer_cast<platform::SKSpriteNode>(node->children()[0]);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->name, "child_OBJECT_tree_10.0");
    // The sibling uses its own device position, size and z position, not those of the obstacle.
    EXPECT_EQ(leaf->position, (CGPoint{3, 4}));
    EXPECT_EQ(leaf->size, (CGSize{8, 9}));
    EXPECT_EQ(leaf->zPosition, 5);
    auto fake = std::dynamic_pointer_cast<platform::SKSpriteNode>(node->children()[1]);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->name, "falseImage_OBJECT_tree_10.0");
    EXPECT_EQ(fake->size, (CGSize{7, 6}));
    // The false image position is rounded to one decimal, so 1.26 becomes 1.3.
    EXPECT_EQ(fake->position, (CGPoint{1.3, 2}));
    // This is one above the obstacle's z position of 2.
    EXPECT_EQ(fake->zPosition, 3);

    record.siblings.reset();
    // An empty falseImage value adds no child.
    record.extraProperties = std::vector<ExtraProperties>{extra("falseImage", "")};
    EXPECT_TRUE(b.build(record)->children().empty());
}

TEST(ObstacleBuilder, WithoutPhysicsStillAnimatesAndRotates) {
    Builder b;
    auto record = named("fan", "{0,0}");
    record.usePhysics = false;
    record.devices->front().distance = "{0,20}";
    record.animation = AnimationProperty{};
    record.animation->frequency = "foreverAutomatically";
    record.animation->moveDirection = "upDown";
    RotationProperties rotation;
    rotation.rotation = 90;
    record.rotationProperties = rotation;
    auto node = b.build(record);
    // With physics off the node gets no body, but it still runs its move action and takes its
    // rotation.
    EXPECT_EQ(node->physicsBody, nullptr);
    // The moving action is stored under the node's name with .moveForever appended.
    EXPECT_NE(node->action(node->name + ".moveForever"), nullptr);
    EXPECT_EQ(node->animType, animationFrequency::foreverAutomatically);
    // The 90 degrees become π/2 radians of zRotation, and the degree value is kept in rotation.
    EXPECT_NEAR(node->zRotation, M_PI / 2, 1e-12);
    EXPECT_EQ(node->rotation, 90);
}

TEST(ObstacleBuilder, PinnedRotationReturnsTheParent) {
    Builder b;
    auto record = named("wheel", "{0,0}");
    RotationProperties rotation;
    rotation.rotateForever = true;
    rotation.rotationPin = true;
    rotation.rotation = 45;
    rotation.rotateDuration = 1;
    record.rotationProperties = rotation;
    // A pinned, forever rotation wraps the obstacle: the builder returns the wrapper, whose name
    // starts OBJECT_rotate_wheel_, rather than the obstacle.
    auto top = b.build(record);
    EXPECT_EQ(top->name.rfind("OBJECT_rotate_wheel_", 0), 0u);
    EXPECT_EQ(top->parent(), nullptr);
    // The // prefix searches the whole tree below the wrapper, since the obstacle need not be a
    // direct child.
    auto obstacle = top->childNode("//OBJECT_wheel_0.0");
    ASSERT_NE(obstacle, nullptr);
    // Inside the wrapper the obstacle sits at z −1.
    EXPECT_EQ(obstacle->zPosition, -1);
}

TEST(ObstacleBuilder, ConstantSoundsAreStartedAndFollowTheVolume) {
    QTemporaryDir dir;
    // A four-byte file named hum.wav is enough for the sound to count as present; no file named
    // missing is written.
    QFile f(dir.path() + "/hum.wav");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    // Resource lookups go to the temporary directory until the root is set back at the end of the
    // test.
    platform::SKResources::setRoot(dir.path().toStdString() + "/");
    auto recorder = std::make_shared<platform::audio::RecordingAudioBackend>();
    // Audio goes to the recording backend for as long as this object lives.
    platform::audio::ScopedAudioBackend scoped(recorder);
    {
        Builder b;
        auto record = named("engine", "{0,0}");
        auto sound = [](std::string type, std::string file, std::optional<double> volume) {
            return GameSound::make(std::nullopt, type, file, "wav", volume, std::nullopt);
        };
        record.soundEffects =
            std::vector<GameSound>{sound("constant", "hum", 0.8), sound("touch", "hum", 0.5),
                                   sound("constant", "missing", 0.5), sound("constant", "hum", std::nullopt)};
        auto node = b.build(record);
        // All four sounds stay on the node, but only two get audio nodes: the touch sound is not
        // constant and the missing one has no file.
        EXPECT_EQ(node->soundEffects.size(), 4u);
        auto audio = node->nodesMatching("audio_constant_*");
        ASSERT_EQ(audio.size(), 2u) << "constant sounds only; missing files skipped";
        auto first = std::dynamic_pointer_cast<platform::SKAudioNode>(audio[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_FLOAT_EQ(first->volume(), 0.8f);
        // Constant sounds are not positional; their loudness follows the node's distance instead,
        // as checked below.
        EXPECT_FALSE(first->isPositional);

        b.layer->addChild(node);
        // The node is 1.5 × 800 = 1200 points away. Both audio nodes end at the same 0.67, so the
        // distance volume takes the place of the first sound's 0.8 and the second sound's unset
        // volume.
        node->update({800 * 1.5, 0}); // 1.5 scene widths away
        b.s.runUntil(0.1);
        EXPECT_FLOAT_EQ(node->volume, 0.67f);
        EXPECT_FLOAT_EQ(first->volume(), 0.67f);
        EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<platform::SKAudioNode>(audio[1])->volume(), 0.67f);

        // Volumes the audio node cannot take: brought to its range (0 to 1), with a line while the
        // scene logs; not a number leaves the sound at its own volume.
        b.s.scene->logDebugMessages = true;
        struct Volume {
            double fromFile;
            float used;
            std::string line;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        for (const auto& v : std::vector<Volume>{
                 {0.0, 0.0f, ""},
                 {1.0, 1.0f, ""},
                 {1.5, 1.0f, "volume: 1.5 is out of range, using 1.0"},
                 {-0.25, 0.0f, "volume: -0.25 is out of range, using 0.0"},
                 {1e300, 1.0f, "volume: 1e+300 is out of range, using 1.0"},
                 {-inf, 0.0f, "volume: -inf is out of range, using 0.0"},
                 {inf, 1.0f, "volume: inf is out of range, using 1.0"},
                 {nan, 1.0f, "volume: nan is out of range, using nothing"},
             }) {
            SCOPED_TRACE(v.fromFile);
            auto loud = named("engine", "{0,0}");
            loud.soundEffects = std::vector<GameSound>{sound("constant", "hum", v.fromFile)};
            // Output is captured from here on, so only this build's lines are checked.
            platform::CapturedOutput out;
            auto built = b.build(loud);
            auto audioNodes = built->nodesMatching("audio_constant_*");
            ASSERT_EQ(audioNodes.size(), 1u);
            EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<platform::SKAudioNode>(audioNodes[0])->volume(),
                            v.used);
            std::vector<std::string> mine;
            for (const auto& line : out.lines())
                if (line.rfind("volume: ", 0) == 0) mine.push_back(line);
            EXPECT_EQ(mine, v.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{v.line});
        }
        b.s.scene->logDebugMessages = false;

        // Sound effects off: nothing is attached.
        b.s.scene->soundFxEnabled = false;
        // The same record that gave two audio nodes above now gives none.
        EXPECT_TRUE(b.build(record)->nodesMatching("audio_constant_*").empty());
    }
    // The resource root is set back for later tests.
    platform::SKResources::setRoot(".");
}

// Numbers from the file that their use cannot take are brought into range, with a line while the
// scene logs debug messages; every other value is used as it is, without a line.
TEST(ObstacleBuilder, HitCountsBelowZeroAreRaisedToZero) {
    // At the extremes, the lowest int64 is raised to 0 and printed in full, and the highest is
    // used as it is.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t highest = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t fromFile;
        int64_t used;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {lowest, 0, {"allowedTimesToHit: -9223372036854775808 is out of range, using 0"}},
        {-1, 0, {"allowedTimesToHit: -1 is out of range, using 0"}},
        {0, 0, {}},
        {1, 1, {}},
        {7, 7, {}},
        {highest, highest, {}},
    };
    // Each case runs with logging off and then on: the count used is the same either way, and
    // lines appear only with logging on.
    for (const bool logging : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.fromFile) + (logging ? " logging" : ""));
            // A fresh builder for each run keeps the logging setting and the captured output apart
            // between runs.
            Builder b;
            b.s.scene->logDebugMessages = logging;
            auto record = named("rock", "{12,0}");
            record.allowedTimesToHit = c.fromFile;
            platform::CapturedOutput out;
            auto node = b.build(record);
            EXPECT_EQ(node->allowedTimesToHit, c.used);
            // The remaining hits start at the count that is used, not the count from the file.
            EXPECT_EQ(node->hitsRemaining, c.used);
            std::vector<std::string> mine;
            for (const auto& line : out.lines())
                if (line.find("out of range") != std::string::npos) mine.push_back(line);
            EXPECT_EQ(mine, logging ? c.lines : std::vector<std::string>{});
            // The first hit ends a count of 0 as it ends a count of 1.
            if (c.used <= 1) {
                EXPECT_TRUE(node->allowedTimesHitExceeded());
            }
        }
    }
}

TEST(ObstacleBuilder, DebugLines) {
    Builder b;
    b.s.scene->logDebugMessages = true;
    platform::CapturedOutput out;
    auto record = named("rock", "{12,0}");
    record.useGravity = false;
    b.build(record);
    // Without a name, the debug line reads "no name" and the node name has nothing between its two
    // underscores.
    record.name.reset();
    b.build(record);
    std::vector<std::string> mine;
    for (const auto& line : out.lines())
        if (line.rfind("name: ", 0) == 0 || line.rfind("position: ", 0) == 0 ||
            line.rfind("OBJECT: ", 0) == 0)
            mine.push_back(line);
    // Each build prints three lines in this order: the name, the position with its range position,
    // and the final node name with its position.
    EXPECT_EQ(mine,
              (std::vector<std::string>{"name: rock", "position: (12.0, 0.0) - rangePosition: (0.0, 0.0)",
                                        "OBJECT: OBJECT_rock_12.0  position: (12.0, 0.0)", "name: no name",
                                        "position: (12.0, 0.0) - rangePosition: (0.0, 0.0)",
                                        "OBJECT: OBJECT__12.0  position: (12.0, 0.0)"}));
}

TEST(ObstacleBuilder, EmptyRecordNeverFails) {
    Builder b;
    // A default record builds; with an empty name and an x of 0, its name is OBJECT__0.0.
    auto node = b.build(Obstacle{});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "OBJECT__0.0");
    Obstacle odd;
    // An unknown direction falls back to all, as the end of the test checks.
    odd.damageDirection = "sideways";
    odd.allowedTimesToHit = 7;
    odd.animation = AnimationProperty{};
    odd.animation->frequency = "once";
    odd.animation->changePhysics = true;
    odd.soundEffects = std::vector<GameSound>{};
    // The empty sibling and device, the once animation that asks for a physics change, and the
    // empty lists must not stop the build.
    odd.siblings = std::vector<SiblingProperties>{SiblingProperties{}};
    odd.devices = std::vector<DeviceProperties>{DeviceProperties{}};
    odd.extraProperties = std::vector<ExtraProperties>{};
    RotationProperties pin;
    pin.rotateForever = true;
    pin.rotationPin = true;
    odd.rotationProperties = pin;
    // A pinned forever rotation returns a wrapper, so the obstacle is looked up below it.
    auto top = b.build(odd);
    ASSERT_NE(top, nullptr);
    b.layer->addChild(top);
    // Two seconds of running let the once animation and the rotation act on the built nodes.
    b.s.runUntil(2.0);
    auto obstacle = std::dynamic_pointer_cast<SKSpriteNode2dBase>(top->childNode("//OBJECT__0.0"));
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->damageDirection, pathDirection::all);
    // Seven allowed hits give the obstacle a health bar.
    EXPECT_NE(obstacle->childNode("healthBox"), nullptr);
    // No hit has been taken, so seven allowed hits are not yet exceeded.
    EXPECT_FALSE(obstacle->allowedTimesHitExceeded());
}
