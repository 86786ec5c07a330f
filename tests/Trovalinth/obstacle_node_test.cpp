// The obstacle node: its initialisers, the per-frame update and the choice of animation.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "platform/audio/audio.h"
#include "platform/foundation/output.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <any>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace trovalinth;
using platform::CGPoint;
using platform::CGSize;

namespace {

// Delegate that records each callback as its type name plus function name, and keeps the node when
// the payload is a shared_ptr<SKNode>.
struct CallbackRecorder : SceneBaseCustomDelegate {
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<platform::SKNode>> objects;
    void didMoveScene(platform::SKView*) override {}
    void manageSceneCallbacks(callbackType action, const std::string& function,
                              const std::any& object) override {
        calls.push_back(std::string(toString(action)) + " " + function);
        // The pointer form of std::any_cast returns null on a type mismatch, so other payloads are
        // skipped instead of throwing.
        if (auto* node = std::any_cast<std::shared_ptr<platform::SKNode>>(&object)) objects.push_back(*node);
    }
    void updateScene(double) override {}
    void didFinishSceneUpdate() override {}
};

// Solid red ARGB32 image of w x h made into a texture, so the size checks come from the image.
std::shared_ptr<platform::SKTexture> textureOfSize(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return platform::SKTexture::withImage(image);
}

} // namespace

// With a zero size, withImageName takes the texture's 30 x 20. More than one allowed hit adds a
// health bar and starts hitsRemaining at the allowed count.
TEST(ObstacleNode, InitialisersSizePositionAndHits) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    scene->cachedNodes->emplace("rock", AppSharedSceneBase::TextureList{textureOfSize(30, 20)});

    auto a = SKSpriteNode2dBase::withImageName("rock", "OBJECT_rock", {40, 10}, {0, 0}, {0.5, 0}, 3, scene, 3,
                                               {1, 2});
    EXPECT_EQ(a->size, (CGSize{30, 20}));
    EXPECT_EQ(a->position, (CGPoint{40, 10}));
    EXPECT_EQ(a->name, "OBJECT_rock");
    EXPECT_EQ(a->anchorPoint, (CGPoint{0.5, 0}));
    EXPECT_EQ(a->zPosition, 3);
    EXPECT_TRUE(a->isUserInteractionEnabled);
    EXPECT_EQ(a->gameScene, scene);
    EXPECT_EQ(a->allowedTimesToHit, 3);
    EXPECT_EQ(a->hitsRemaining, 3);
    EXPECT_EQ(a->offsetHealthBar, (CGPoint{1, 2}));
    EXPECT_NE(a->childNode("healthBox"), nullptr);
    EXPECT_EQ(a->distance, 0);
    EXPECT_EQ(a->distanceXRange, (ClosedRange<CGFloat>{0, 0}));
    EXPECT_EQ(a->color, platform::SKColor::clearColor());

    // A size of 0 x 40 is kept as given, and a single allowed hit adds no bar.
    auto b = SKSpriteNode2dBase::withImageName("rock", "b", {0, 0}, {0, 40}, {0.5, 0.5}, 0, scene, 1, {});
    EXPECT_EQ(b->size, (CGSize{0, 40}));
    EXPECT_EQ(b->childNode("healthBox"), nullptr);

    // withTexture takes the texture's size but leaves hitsRemaining at 0 despite 3 allowed hits.
    auto t = SKSpriteNode2dBase::withTexture(textureOfSize(7, 9), "t", {5, 6}, {0, 0}, {0.5, 0.5}, 0, scene,
                                             3, {});
    EXPECT_EQ(t->size, (CGSize{7, 9}));
    EXPECT_EQ(t->hitsRemaining, 0);

    // The unplaced form puts the node at the origin and leaves the count at 0, yet still adds the
    // bar for 2 hits.
    auto u = SKSpriteNode2dBase::withImageNameUnplaced("rock", "u", {0, 0}, {0.5, 0.5}, 0, scene, 2, {});
    EXPECT_EQ(u->position, (CGPoint{0, 0}));
    EXPECT_EQ(u->hitsRemaining, 0);
    EXPECT_NE(u->childNode("healthBox"), nullptr);

    // The colour form has no texture and comes out 0 x 0.
    auto c = SKSpriteNode2dBase::withColor(platform::SKColor::redColor(), {0, 0}, {1, 1}, "c", {0.5, 0.5}, 0,
                                           scene, 1, {});
    EXPECT_EQ(c->size, (CGSize{0, 0}));
    EXPECT_EQ(c->texture, nullptr);
}

// Only the horizontal gap counts: from x 40 to x 100 is 60, although y differs by 500. At 60 the
// volume stays 1.0.
TEST(ObstacleNode, UpdateSetsDistanceAndSendsCallback) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    auto delegate = std::make_shared<CallbackRecorder>();
    scene->customDelegate = delegate;
    auto node =
        SKSpriteNode2dBase::withImageName("rock", "n", {40, 0}, {10, 10}, {0.5, 0.5}, 0, scene, 1, {});
    node->update({100, 500});
    EXPECT_EQ(node->distance, 60);
    EXPECT_EQ(node->volume, 1.0f);
    EXPECT_TRUE(delegate->calls.empty());

    // With a callback name set, update reports "update rockMoved" and carries the node.
    node->callbackFunction = "rockMoved";
    node->update({100, 500});
    ASSERT_EQ(delegate->calls, (std::vector<std::string>{"update rockMoved"}));
    EXPECT_EQ(delegate->objects.front().get(), node.get());

    // With sound effects off, update neither recomputes the distance (still 60, not 1960) nor
    // calls back.
    scene->soundFxEnabled = false;
    node->update({2000, 0});
    EXPECT_EQ(node->distance, 60);
    EXPECT_EQ(delegate->calls.size(), 1u);
    scene->customDelegate.reset();
}

// The call without a record prints nothing; the four calls with a record (no frequency, "bogus",
// "custom", "none") print "NEVER: rocky" twice in all.
TEST(ObstacleNode, AnimateByFrequency) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    auto node =
        SKSpriteNode2dBase::withImageName("rock", "rocky", {0, 0}, {10, 10}, {0.5, 0.5}, 0, scene, 1, {});
    {
        platform::CapturedOutput out;
        node->animate(); // no record: nothing, silently
        node->obstacleProperties = Obstacle{};
        node->obstacleProperties->animation = AnimationProperty{};
        node->animate(); // absent frequency
        node->obstacleProperties->animation->frequency = "bogus";
        node->animate();
        node->obstacleProperties->animation->frequency = "custom";
        node->animate();
        node->obstacleProperties->animation->frequency = "none";
        node->animate();
        EXPECT_EQ(out.lines(), (std::vector<std::string>{"NEVER: rocky", "NEVER: rocky"}));
    }
}

// --- hits, health bar, volume, sounds

namespace {

// Separate strings tell a missing bar, a missing segment and a segment without a texture apart
// from real texture names.
std::string segmentImage(const platform::SKNode& node, int k) {
    auto bar = node.childNode("healthBox");
    if (!bar) return "no bar";
    auto segment =
        std::dynamic_pointer_cast<platform::SKSpriteNode>(bar->childNode("health" + std::to_string(k)));
    if (!segment) return "none";
    return segment->texture ? segment->texture->name() : "no texture";
}

std::vector<std::string> segmentImages(const platform::SKNode& node, int count) {
    std::vector<std::string> out;
    for (int k = 1; k <= count; ++k)
        out.push_back(segmentImage(node, k));
    return out;
}

} // namespace

// The bar sits at the offset (3, 4) above half the node's height: y = 40 / 2 + 4 = 24. It is one z
// above the node (3 over 2), and its segments one more (4). The segments are 10 apart around 0;
// four of them sit at -15, -5, 5 and 15.
TEST(ObstacleNode, HealthBarLayoutByAllowedHits) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    struct Case {
        int64_t hits;
        double width;
        std::vector<double> xs;
    };
    for (const auto& c :
         std::vector<Case>{{2, 25, {-5, 5}}, {3, 38, {-10, 0, 10}}, {4, 50, {-15, -5, 5, 15}}}) {
        SCOPED_TRACE(c.hits);
        auto node = SKSpriteNode2dBase::withImageName("rock", "n", {0, 0}, {10, 40}, {0.5, 0.5}, 2, scene,
                                                      c.hits, {3, 4});
        auto bar = std::dynamic_pointer_cast<platform::SKSpriteNode>(node->childNode("healthBox"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->size, (CGSize{c.width, 25}));
        EXPECT_EQ(bar->position, (CGPoint{3, 24}));
        EXPECT_EQ(bar->zPosition, 3);
        EXPECT_EQ(bar->texture->name(), "object_HealthBar");
        ASSERT_EQ(bar->children().size(), c.xs.size());
        for (size_t k = 0; k < c.xs.size(); ++k) {
            auto segment = std::dynamic_pointer_cast<platform::SKSpriteNode>(bar->children()[k]);
            EXPECT_EQ(segment->name, "health" + std::to_string(k + 1));
            EXPECT_EQ(segment->position, (CGPoint{c.xs[k], 0}));
            EXPECT_EQ(segment->size, (CGSize{8, 18}));
            EXPECT_EQ(segment->zPosition, 4);
            EXPECT_EQ(segment->texture->name(), "object_HealthGreen");
        }
    }
}

// Four allowed hits: each hit empties the last full segment, and the one left turns red. The
// fourth hit reports exceeded and resets the count to 4.
TEST(ObstacleNode, HitsCountDownTheHealthBar) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    auto node = SKSpriteNode2dBase::withImageName("rock", "n", {0, 0}, {10, 40}, {0.5, 0.5}, 0, scene, 4, {});
    const std::string G = "object_HealthGreen", E = "object_HealthEmpty", R = "object_HealthRed";
    struct Step {
        bool exceeded;
        int64_t remaining;
        std::vector<std::string> segments;
    };
    const std::vector<Step> steps = {
        {false, 3, {G, G, G, E}},
        {false, 2, {G, G, E, E}},
        {false, 1, {R, E, E, E}},
        {true, 4, {E, E, E, E}}, // the fourth hit resets the count; health4 keeps its texture
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(node->allowedTimesHitExceeded(), steps[i].exceeded);
        EXPECT_EQ(node->hitsRemaining, steps[i].remaining);
        EXPECT_EQ(segmentImages(*node, 4), steps[i].segments);
    }

    // With two allowed hits, the first hit already leaves one, shown red.
    auto two = SKSpriteNode2dBase::withImageName("rock", "n", {0, 0}, {10, 40}, {0.5, 0.5}, 0, scene, 2, {});
    EXPECT_FALSE(two->allowedTimesHitExceeded());
    EXPECT_EQ(segmentImages(*two, 2), (std::vector<std::string>{R, E}));

    // With one allowed hit, every hit is exceeded and the count stays at 1.
    auto one = SKSpriteNode2dBase::withImageName("rock", "n", {0, 0}, {10, 40}, {0.5, 0.5}, 0, scene, 1, {});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(one->allowedTimesHitExceeded());
        EXPECT_EQ(one->hitsRemaining, 1);
    }
}

// Counts at the ends of the 64-bit range, from a file or set by the game: each hit takes no time, the
// count never wraps round, and the bar's segments change as for the small counts.
TEST(ObstacleNode, HitCountsAtTheLimitsNeitherWrapNorStall) {
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t highest = std::numeric_limits<int64_t>::max();
    constexpr int64_t trillion = 1'000'000'000'000;
    const std::string G = "object_HealthGreen", E = "object_HealthEmpty";
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    struct Case {
        const char* what;
        int64_t allowed;
        bool placed;                       // the first initialiser: the count starts at the allowed hits
        std::optional<int64_t> setByGame;  // a count the game wrote itself
        std::vector<bool> exceeded;        // one hit each
        int64_t remaining;                 // after the hits
        std::vector<std::string> segments; // health1...health4
    };
    // More than four hits show the bar of two segments.
    const std::vector<std::string> noBar(4, "no bar"), twoGreen{G, G, "none", "none"},
        twoEmpty{E, E, "none", "none"};
    // Placed, the highest count takes two plain hits. Unplaced, it starts at 0: the first hit
    // exceeds and resets it to the maximum, and the second brings it to the maximum minus 1
    // without wrapping. Counts of 1 or less, negative ones included, report every hit as exceeded
    // and stay put. A game-written lowest count under 3 allowed resets to 3, then drops to 2.
    const std::vector<Case> cases = {
        {"lowest count, placed", lowest, true, std::nullopt, {true, true}, lowest, noBar},
        {"lowest count, unplaced", lowest, false, std::nullopt, {true, true}, lowest, noBar},
        {"highest count, placed", highest, true, std::nullopt, {false, false}, highest - 2, twoGreen},
        {"highest count, unplaced", highest, false, std::nullopt, {true, false}, highest - 1, twoEmpty},
        {"a trillion, unplaced", trillion, false, std::nullopt, {true}, trillion, twoEmpty},
        {"the game's lowest count", 3, true, lowest, {true, false}, 2, {E, E, E, "none"}},
        {"negative count", -5, true, std::nullopt, {true, true}, -5, noBar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // withImageName starts the count at the allowed hits; withTexture with a null texture
        // starts it at 0.
        auto node = c.placed ? SKSpriteNode2dBase::withImageName("rock", "n", {0, 0}, {10, 40}, {0.5, 0.5}, 0,
                                                                 scene, c.allowed, {})
                             : SKSpriteNode2dBase::withTexture(nullptr, "n", {0, 0}, {10, 40}, {0.5, 0.5}, 0,
                                                               scene, c.allowed, {});
        // Written after construction, as the game would do, replacing the starting count.
        if (c.setByGame) node->hitsRemaining = *c.setByGame;
        for (size_t i = 0; i < c.exceeded.size(); ++i)
            EXPECT_EQ(node->allowedTimesHitExceeded(), c.exceeded[i]) << "hit " << i + 1;
        EXPECT_EQ(node->hitsRemaining, c.remaining);
        EXPECT_EQ(segmentImages(*node, 4), c.segments);
    }
}

// Volume steps by multiples of the scene's 800 width: up to w gives 1.0, up to 2w 0.67, up to 3w
// 0.33, and past 3w or negative gives 0.
TEST(ObstacleNode, VolumeStepsByDistance) {
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    auto node = SKSpriteNode2dBase::withImageName("rock", "n", {0, 0}, {10, 10}, {0.5, 0.5}, 0, scene, 1, {});
    const double w = 800;
    for (const auto& [d, v] : std::vector<std::pair<double, float>>{{0, 1.0f},
                                                                    {w, 1.0f},
                                                                    {1.5 * w, 0.67f},
                                                                    {2 * w, 0.67f},
                                                                    {3 * w, 0.33f},
                                                                    {3.01 * w, 0.0f},
                                                                    {-1, 0.0f}}) {
        node->distance = d;
        EXPECT_FLOAT_EQ(node->getAudioVolume(), v) << d;
    }
}

TEST(ObstacleNode, SoundEffectsWaitUnlessToldNot) {
    // The recording backend is in place for this scope, so each play is captured as a file name
    // and can be finished by hand.
    auto recorder = std::make_shared<platform::audio::RecordingAudioBackend>();
    platform::audio::ScopedAudioBackend scoped(recorder);
    auto scene = std::make_shared<AppSharedSceneBase>(CGSize{800, 400});
    scene->present(nullptr, scene->size);
    auto node = SKSpriteNode2dBase::withImageName("rock", "n", {0, 0}, {10, 10}, {0.5, 0.5}, 0, scene, 1, {});
    scene->addChild(node);
    // An absent list and an empty one queue nothing.
    node->soundEffectRun(std::nullopt);
    node->soundEffectRun(std::vector<GameSound>{});
    EXPECT_FALSE(node->hasActions());

    auto hit = GameSound::make(std::nullopt, "touch", "hit", "wav", 0.1, std::nullopt);
    node->soundEffectRun(std::vector<GameSound>{hit});
    // Two ticks 0.1 apart make the sound play; with waitForCompletion absent, the action lasts
    // until the playback is finished.
    scene->tick(0);
    scene->tick(0.1);
    EXPECT_EQ(recorder->fileNames(), (std::vector<std::string>{"hit.wav"}));
    EXPECT_TRUE(node->hasActions()) << "an absent waitForCompletion waits";
    // Ending the playback lets the next tick finish the action.
    recorder->playbacks()[0]->finish();
    scene->tick(0.2);
    EXPECT_FALSE(node->hasActions());

    // Without waiting, both sounds play within one tick and no action remains, bringing the total
    // to three.
    hit.waitForCompletion = false;
    node->soundEffectRun(std::vector<GameSound>{hit, hit});
    scene->tick(0.3);
    EXPECT_EQ(recorder->fileNames().size(), 3u);
    EXPECT_FALSE(node->hasActions());

    // With sound effects off, nothing more plays.
    scene->soundFxEnabled = false;
    node->soundEffectRun(std::vector<GameSound>{hit});
    scene->tick(0.4);
    EXPECT_EQ(recorder->fileNames().size(), 3u);
    scene->removeAllChildren();
}
