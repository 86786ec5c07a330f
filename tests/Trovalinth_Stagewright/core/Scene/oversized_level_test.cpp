// Levels that ask for more than the editor builds: a strip far to the left of its section, a ground
// section repeated a hundred million times, a coin repeated a billion times. Each opens at once, says
// in one line which element it refuses and why, shows that element once, builds the rest of its
// level, and is saved back exactly as it was read. Also the pinned background copies, which are nodes
// only near the part of the level in view.

#include "../model_fixture.h"
#include "plist_diff.h"
#include "scene_support.h"

#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "Trovalinth_Stagewright/Model/OpenNotices.h"
#include "platform/foundation/files.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

// Checks that levels asking for more than the editor builds still open, print one diagnostic line
// and one user notice per refused element, show that element once or at its picture's own size,
// build the rest of the level, and save the refused records back unchanged. Each test writes or
// copies a plist under path(), opens it with SceneSettings::openLevel, and then compares three
// things: the captured output lines printed since a recorded start index, the returned notices and
// the nodes of the built scene. Saving goes through whichever project tab is selected, so each tab
// is reselected before it is saved. Fixture plists are read from kFixtures.
const std::string kFixtures = std::string(TROVALINTH_FIXTURES) + "/scene/oversized/";

// Keeps only the direct children of a layer that cast to elementNode, in child order, and skips
// any other node kind. The checks index this list, so ground[1] means the second element node in
// the layer.
std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

// Counts the direct children whose name starts with "stack_", which are the repeated copies an
// element adds below itself. The element node itself is not counted.
size_t stackCopies(const elementNode& node) {
    size_t n = 0;
    for (const auto& child : node.children())
        if (child->name.starts_with("stack_")) ++n;
    return n;
}

// Builds the exact diagnostic line expected for a refused element, with kMostCopies and
// kLargestPicturePixels filled in, so the expected text follows those limits. For example,
// refusal("ground \"dirt\"", "size (6000.0, 6000.0)") begins with "ground \"dirt\": size (6000.0,
// 6000.0) would build more than the editor shows (".
std::string refusal(const std::string& element, const std::string& value) {
    return element + ": " + value + " would build more than the editor shows (" +
           std::to_string(kMostCopies) + " copies, or a picture of " + std::to_string(kLargestPicturePixels) +
           " pixels); it is shown once";
}

// Fixture that gives each test a fresh TestWorkspace with three pictures registered. The expected
// node sizes in the checks depend on these picture sizes.
class OversizedLevel : public stagewright::testing::ModelTest {
protected:
    // The base setup runs before the workspace is made. The pictures are then registered as dirt
    // 20x10, lava_top 10x4 and coin 8x8.
    void SetUp() override {
        ModelTest::SetUp();
        workspace = std::make_unique<TestWorkspace>();
        workspace->addImage(sceneObjectType::ground, "dirt", 20, 10);
        workspace->addImage(sceneObjectType::ground, "lava_top", 10, 4, Qt::red);
        workspace->addImage(sceneObjectType::coin, "coin", 8, 8, Qt::yellow);
    }
    // Tears down in the reverse order of SetUp: the workspace is released while the base fixture
    // is still set up.
    void TearDown() override {
        workspace.reset();
        ModelTest::TearDown();
    }
    std::unique_ptr<TestWorkspace> workspace;
};

} // namespace

// Opens three fixture levels, one after another, in the same SceneSettings. Each refuses a
// different element. Afterwards each level is saved from its own tab and its ground and coin
// records are compared with the fixture.
TEST_F(OversizedLevel, ThreeLevelsOpenAtOnceWithOneLineEachAndSaveAsRead) {
    SceneSettings settings;
    // file is the fixture name, line is the diagnostic expected exactly once, check inspects the
    // built scene, and notice is the single sentence expected in the returned notices.
    struct Case {
        const char* file;
        std::string line;
        std::function<void(const sceneEditor&)> check;
        std::string notice; // what the user is told
    };
    const std::vector<Case> cases = {
        {"StripOffset.plist", refusal("ground section 2 (Lava)", "distance {100,0} with offset.x -1000000.0"),
         [](const sceneEditor& scene) {
             // The refused strip is the second ground element, and the sections on either side of
             // it are still built.
             const auto ground = elements(scene.groundNodes);
             ASSERT_EQ(ground.size(), 3u);
             // The strip shows one copy, placed by its offset; the length still counts.
             EXPECT_EQ(ground[1]->size, (CGSize{10, 4}));
             // The copy's x is the sum of -437, the first section's 20, the -1000000 offset and 5,
             // which is -1000412.
             EXPECT_EQ(ground[1]->position.x, -437 + 20 - 1000000 + 5);
             // The next section follows the strip's 100 distance and ignores its offset: -437 + 20
             // + 100 + 5 = -312.
             EXPECT_EQ(ground[2]->position.x, -437 + 20 + 100 + 5);
             // Only the distance and the strip's width count toward the end: 20 + 100 + 10 = 130.
             EXPECT_EQ(scene.levelEndX, 20 + 100 + 10);
             // The coin in this level still gets its one stack copy, which shows that the refusal
             // did not stop the rest of the level from building.
             EXPECT_EQ(stackCopies(*elements(scene.coinNodes).at(0)), 1u);
         },
         "Ground section 2 (Lava): its distance {100,0} with the offset -1000000.0 asks for more copies of "
         "its "
         "picture than the editor shows (10000 at most), so it is shown once."},
        {"GroundRepeat.plist", refusal("ground section 1 (dirt)", "repeatCount 100000000"),
         [](const sceneEditor& scene) {
             const auto ground = elements(scene.groundNodes);
             ASSERT_EQ(ground.size(), 2u);
             // The section repeated 100000000 times shows one node of 10x5, while the section
             // after it keeps its 20x5.
             EXPECT_EQ(ground[0]->size, (CGSize{10, 5}));
             EXPECT_EQ(ground[1]->size, (CGSize{20, 5}));
             // Shown once, it is still a repeated section.
             EXPECT_EQ(ground[0]->physicsBody->collisionBitMask, 1026u);
         },
         "Ground section 1 (dirt): its repeat count 100000000 asks for more copies than the editor shows "
         "(10000 "
         "at most), so it is shown once."},
        {"CoinRepeat.plist", refusal("coin \"coin\" at (100.0, 40.0)", "repeatCount 1000000000"),
         [](const sceneEditor& scene) {
             const auto coins = elements(scene.coinNodes);
             ASSERT_EQ(coins.size(), 2u);
             // The coin repeated 1000000000 times keeps no stack copies, while the other coin
             // still builds its two.
             EXPECT_EQ(stackCopies(*coins[0]), 0u);
             EXPECT_EQ(stackCopies(*coins[1]), 2u);
             EXPECT_EQ(elements(scene.groundNodes).at(0)->size, (CGSize{20, 5}));
         },
         "Coin \"coin\" at (100.0, 40.0): its repeat count 1000000000 asks for more copies than the editor "
         "shows (10000 at most), so it is shown once."},
    };
    // Each open selects a new tab, which is kept here so that it can be reselected for its save
    // later.
    std::vector<std::shared_ptr<projectTab>> tabs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = path(c.file);
        // The fixture is copied into the test's own path, so neither the open nor the later save
        // touches the fixture folder.
        ASSERT_TRUE(platform::files::atomicWrite(file, *platform::files::readFile(kFixtures + c.file)));
        // Records how many output lines exist before the open, so only lines printed by this open
        // are counted, and the refusal must appear among them exactly once.
        const auto before = output.lines().size();
        const OpenLevelResult opened = settings.openLevel(file);
        ASSERT_TRUE(opened.opened) << opened.message;
        const auto& lines = output.lines();
        EXPECT_EQ(std::count(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), c.line), 1)
            << c.line;
        EXPECT_EQ(opened.notices, std::vector<std::string>{c.notice});
        tabs.push_back(settings.selectedProjectTab());
        // Asserted so that check never dereferences a missing tab or scene.
        ASSERT_TRUE(tabs.back() && tabs.back()->currentScene());
        c.check(*tabs.back()->currentScene());
    }
    // All three stay open; the ground and coins of each are saved back exactly as they were read.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        // saveLevel writes the selected tab's level, so this tab must be selected first.
        settings.setSelectedProjectTab(tabs[i]);
        const std::string saved = path(std::string("Saved") + cases[i].file);
        ASSERT_TRUE(settings.saveLevel(saved).saved);
        // plistDiff returns the paths of changed keys. Only changes under levels[0].ground and
        // levels[0].coins fail the test; other keys may differ.
        for (const auto& changed : plistDiff(*platform::files::readFile(kFixtures + cases[i].file),
                                             *platform::files::readFile(saved)))
            EXPECT_FALSE(changed.starts_with("levels[0].ground") || changed.starts_with("levels[0].coins"))
                << changed;
    }
}

// Builds element nodes directly with sizes above the limits. Such a node falls back to a smaller
// size and prints one refusal line. A size that stays within the limits is kept and prints
// nothing.
TEST_F(OversizedLevel, ElementsLargerThanDrawnAreShownAtTheirOwnSize) {
    struct Case {
        sceneObjectType kind;
        const char* image;
        CGSize size;
        std::string line;
        CGSize shown;
    };
    // The third case, 2000x1000, stays within the limits here, so the size asked for is kept and
    // no line is expected.
    const Case cases[] = {
        {sceneObjectType::coin,
         "coin",
         {1e9, 8},
         refusal("coin \"coin\"", "size (1000000000.0, 8.0)"),
         {4, 4}},
        {sceneObjectType::ground,
         "dirt",
         {6000, 6000},
         refusal("ground \"dirt\"", "size (6000.0, 6000.0)"),
         {10, 5}},
        {sceneObjectType::coin, "coin", {2000, 1000}, "", {2000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const auto before = output.lines().size();
        // Only the image, the size and the kind vary between cases; every other argument to make
        // is fixed.
        auto node = elementNode::make(c.image, "n", {0, 0}, c.size, {0.5, 0.5}, 0, false, "", c.kind);
        EXPECT_EQ(node->size, c.shown);
        // Copies just the lines printed by make. An empty c.line means that no line at all is
        // expected.
        const std::vector<std::string> lines(output.lines().begin() + static_cast<std::ptrdiff_t>(before),
                                             output.lines().end());
        EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector{c.line});
    }
}

// What the scene shows differently from the file reaches whoever opened it: one sentence per element
// naming it and why (the diagnostic line is kept), and the file is saved back as it was read.
TEST_F(OversizedLevel, OpeningTellsWhichElementsAreShownDifferentlyAndWhy) {
    // Builds the devices fragment of a record, holding one defaultDevice entry. The size key is
    // written only when a size is given.
    const auto device = [](const char* position, const char* size = nullptr) {
        return std::string(
                   "<key>devices</key><array><dict><key>deviceName</key><string>defaultDevice</string>"
                   "<key>position</key><string>") +
               position + "</string>" +
               (size ? std::string("<key>size</key><string>") + size + "</string>" : std::string()) +
               "</dict></array>";
    };
    // A hand-written level with an obstacle and a character that the workspace does not define, a
    // coin whose size is 1000000000x8, and a coin repeated 20000 times, which is above the 10000
    // copies shown.
    const std::string level =
        std::string(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
            "<key>schema</key><dict><key>schemaVersion</key><string>1.0</string>"
            "<key>apiVersion</key><string>1.0</string></dict><key>levels</key><array><dict>"
            "<key>id</key><string>00000000-0000-4000-8000-000000000001</string>"
            "<key>settings</key><dict><key>id</key><string>00000000-0000-4000-8000-000000000002</string>"
            "<key>scrollOrientation</key><string>horizontal</string><key>fontColor</key><string>#FFFFFF</"
            "string><key>sceneOrientation</key><string>landscape</string><key>scaleMode</"
            "key><string>aspectFit</string><key>size</key><string>{874, "
            "402}</string><key>anchorPoint</key><string>{0.5, 0.5}</string></dict>"
            "<key>obstacles</key><array><dict><key>elementName</key><string>Boulder</string>"
            "<key>name</key><string></string><key>zPosition</key><real>1</real>"
            "<key>properties</key><dict>") +
        device("{10,20}") +
        "</dict></dict></array>"
        "<key>characters</key><array><dict><key>elementName</key><string>Hero</string>"
        "<key>name</key><string>Hero One</string><key>sceneObjectType</key><string>character</string>"
        "<key>zPosition</key><real>2</real><key>properties</key><dict>" +
        device("{50,0}") +
        "</dict></dict></array>"
        "<key>coins</key><dict><key>image</key><string>coin</string><key>coins</key><array>"
        "<dict><key>elementName</key><string>coin</string>" +
        device("{200,40}", "{1000000000,8}") +
        "</dict><dict><key>elementName</key><string>coin</string><key>repeatCount</key><integer>20000</"
        "integer>" +
        device("{100,40}") + "</dict></array></dict></dict></array></dict></plist>";
    const std::string file = path("Shown Differently.plist");
    ASSERT_TRUE(platform::files::atomicWrite(file, level));

    SceneSettings settings;
    const OpenLevelResult opened = settings.openLevel(file);
    ASSERT_TRUE(opened.opened) << opened.message;
    // One sentence per element, in the order of the file: obstacles, characters, then coins.
    EXPECT_EQ(
        opened.notices,
        (std::vector<std::string>{
            "Obstacle \"Boulder\" at (10.0, 20.0): the workspace defines no obstacle named \"Boulder\", so "
            "it is shown from the level file's values alone.",
            "Character \"Hero One\" at (50.0, 0.0): the workspace defines no character named \"Hero\", so "
            "it is shown from the level file's values alone.",
            "Coin with the picture \"coin\": its size 1000000000 x 8 asks for a picture larger than the "
            "editor draws, so it is shown at its picture's own size.",
            "Coin \"coin\" at (100.0, 40.0): its repeat count 20000 asks for more copies than the editor "
            "shows (10000 at most), so it is shown once.",
        }));
    const auto& lines = output.lines();
    // The notice does not replace the diagnostic line: the line is still printed exactly once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         refusal("coin \"coin\" at (100.0, 40.0)", "repeatCount 20000")),
              1);
    // Opened again (the tab that has it is shown): nothing new to tell.
    EXPECT_TRUE(settings.openLevel(file).notices.empty());

    // The elements' records are written back as they were read (a record without an id is given one).
    const std::string saved = path("Saved.plist");
    // Saved to a second path so the comparison is against the string the level was written from.
    ASSERT_TRUE(settings.saveLevel(saved).saved);
    // An id added to a record under properties.id is allowed; any other change inside obstacles,
    // characters or coins fails.
    for (const auto& changed : plistDiff(level, *platform::files::readFile(saved)))
        EXPECT_FALSE(!changed.ends_with("properties.id") &&
                     (changed.starts_with("levels[0].obstacles") ||
                      changed.starts_with("levels[0].characters") || changed.starts_with("levels[0].coins")))
            << changed;

    // Without a scope nothing is kept for the user; a workspace that is not open is told once.
    const std::string other = path("Other.plist");
    ASSERT_TRUE(platform::files::atomicWrite(other, level));
    // workingSpacePath is cleared only for this one open and restored before any assertion, so a
    // failed ASSERT cannot leave it empty.
    const std::string root = workingSpacePath;
    workingSpacePath.clear();
    const OpenLevelResult without = settings.openLevel(other);
    workingSpacePath = root;
    ASSERT_TRUE(without.opened);
    // Several elements lack definitions, yet the missing workspace is told exactly once.
    EXPECT_EQ(std::count(without.notices.begin(), without.notices.end(),
                         "No workspace is open, so elements are shown without their definitions."),
              1);
}

// With 15 notices and a limit of 12, the message starts with the file's base name, lists Element 1
// to Element 12, and ends with "and 3 more." (15 - 12). Element 13 is left out.
TEST(OpenNoticesMessage, ALongListIsCut) {
    std::vector<std::string> notices;
    for (int i = 1; i <= 15; ++i)
        notices.push_back("Element " + std::to_string(i) + ".");
    const std::string message = openNoticesMessage("/levels/One.plist", notices, 12);
    // rfind with a start position of 0 returning 0 is a starts-with check.
    EXPECT_EQ(message.rfind("Some elements of \"One.plist\" are shown differently", 0), 0u) << message;
    EXPECT_NE(message.find("\nElement 12.\nand 3 more."), std::string::npos) << message;
    EXPECT_EQ(message.find("Element 13."), std::string::npos);
    // With a single notice and no limit argument, the message ends with a line break followed by
    // that notice.
    EXPECT_EQ(
        openNoticesMessage("One.plist", {"A."}).substr(openNoticesMessage("One.plist", {"A."}).size() - 3),
        "\nA.");
}
