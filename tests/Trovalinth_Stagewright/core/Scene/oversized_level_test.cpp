// Levels that ask for more than the editor builds: a strip far to the left of its section, a ground
// section repeated a hundred million times, a coin repeated a billion times. Each opens at once, says
// in one line which element it refuses and why, shows that element once, builds the rest of its
// level, and is saved back exactly as it was read. Also the pinned background copies, which are nodes
// only near the part of the level in view.

#include "../model_fixture.h"
#include "plist_diff.h"
#include "scene_support.h"

#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "platform/foundation/files.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace scenetest;
using platform::SKNode;
using trovalinth::sceneObjectType;

namespace {

const std::string kFixtures = std::string(TROVALINTH_FIXTURES) + "/scene/oversized/";

std::vector<std::shared_ptr<elementNode>> elements(const std::shared_ptr<SKNode>& layer) {
    std::vector<std::shared_ptr<elementNode>> out;
    for (const auto& child : layer->children())
        if (auto e = std::dynamic_pointer_cast<elementNode>(child)) out.push_back(e);
    return out;
}

size_t stackCopies(const elementNode& node) {
    size_t n = 0;
    for (const auto& child : node.children())
        if (child->name.starts_with("stack_")) ++n;
    return n;
}

std::string refusal(const std::string& element, const std::string& value) {
    return element + ": " + value + " would build more than the editor shows (" +
           std::to_string(kMostCopies) + " copies, or a picture of " + std::to_string(kLargestPicturePixels) +
           " pixels); it is shown once";
}

class OversizedLevel : public stagewright::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        workspace = std::make_unique<TestWorkspace>();
        workspace->addImage(sceneObjectType::ground, "dirt", 20, 10);
        workspace->addImage(sceneObjectType::ground, "lava_top", 10, 4, Qt::red);
        workspace->addImage(sceneObjectType::coin, "coin", 8, 8, Qt::yellow);
    }
    void TearDown() override {
        workspace.reset();
        ModelTest::TearDown();
    }
    std::unique_ptr<TestWorkspace> workspace;
};

} // namespace

TEST_F(OversizedLevel, ThreeLevelsOpenAtOnceWithOneLineEachAndSaveAsRead) {
    SceneSettings settings;
    struct Case {
        const char* file;
        std::string line;
        std::function<void(const sceneEditor&)> check;
    };
    const std::vector<Case> cases = {
        {"StripOffset.plist", refusal("ground section 2 (Lava)", "distance {100,0} with offset.x -1000000.0"),
         [](const sceneEditor& scene) {
             const auto ground = elements(scene.groundNodes);
             ASSERT_EQ(ground.size(), 3u);
             // The strip shows one copy, placed by its offset; the length still counts.
             EXPECT_EQ(ground[1]->size, (CGSize{10, 4}));
             EXPECT_EQ(ground[1]->position.x, -437 + 20 - 1000000 + 5);
             EXPECT_EQ(ground[2]->position.x, -437 + 20 + 100 + 5);
             EXPECT_EQ(scene.levelEndX, 20 + 100 + 10);
             EXPECT_EQ(stackCopies(*elements(scene.coinNodes).at(0)), 1u);
         }},
        {"GroundRepeat.plist", refusal("ground section 1 (dirt)", "repeatCount 100000000"),
         [](const sceneEditor& scene) {
             const auto ground = elements(scene.groundNodes);
             ASSERT_EQ(ground.size(), 2u);
             EXPECT_EQ(ground[0]->size, (CGSize{10, 5}));
             EXPECT_EQ(ground[1]->size, (CGSize{20, 5}));
             // Shown once, it is still a repeated section.
             EXPECT_EQ(ground[0]->physicsBody->collisionBitMask, 1026u);
         }},
        {"CoinRepeat.plist", refusal("coin \"coin\" at (100.0, 40.0)", "repeatCount 1000000000"),
         [](const sceneEditor& scene) {
             const auto coins = elements(scene.coinNodes);
             ASSERT_EQ(coins.size(), 2u);
             EXPECT_EQ(stackCopies(*coins[0]), 0u);
             EXPECT_EQ(stackCopies(*coins[1]), 2u);
             EXPECT_EQ(elements(scene.groundNodes).at(0)->size, (CGSize{20, 5}));
         }},
    };
    std::vector<std::shared_ptr<projectTab>> tabs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = path(c.file);
        ASSERT_TRUE(platform::files::atomicWrite(file, *platform::files::readFile(kFixtures + c.file)));
        const auto before = output.lines().size();
        const OpenLevelResult opened = settings.openLevel(file);
        ASSERT_TRUE(opened.opened) << opened.message;
        const auto& lines = output.lines();
        EXPECT_EQ(std::count(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), c.line), 1)
            << c.line;
        tabs.push_back(settings.selectedProjectTab());
        ASSERT_TRUE(tabs.back() && tabs.back()->currentScene());
        c.check(*tabs.back()->currentScene());
    }
    // All three stay open; the ground and coins of each are saved back exactly as they were read.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        settings.setSelectedProjectTab(tabs[i]);
        const std::string saved = path(std::string("Saved") + cases[i].file);
        ASSERT_TRUE(settings.saveLevel(saved).saved);
        for (const auto& changed : plistDiff(*platform::files::readFile(kFixtures + cases[i].file),
                                             *platform::files::readFile(saved)))
            EXPECT_FALSE(changed.starts_with("levels[0].ground") || changed.starts_with("levels[0].coins"))
                << changed;
    }
}

TEST_F(OversizedLevel, ElementsLargerThanDrawnAreShownAtTheirOwnSize) {
    struct Case {
        sceneObjectType kind;
        const char* image;
        CGSize size;
        std::string line;
        CGSize shown;
    };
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
        auto node = elementNode::make(c.image, "n", {0, 0}, c.size, {0.5, 0.5}, 0, false, "", c.kind);
        EXPECT_EQ(node->size, c.shown);
        const std::vector<std::string> lines(output.lines().begin() + static_cast<std::ptrdiff_t>(before),
                                             output.lines().end());
        EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector{c.line});
    }
}
