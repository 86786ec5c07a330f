/*
 * Tests of sound actions and audio nodes, each against a recording audio backend put in place for
 * the test's scope, so nothing is heard and every request to play is listed with its file, loop
 * flag, volume and stops. SoundScene presents a scene and moves it on frame by frame. A test adds
 * nodes, runs actions, steps frames, and then looks at what the recorder was asked for. A recorded
 * playback ends only when a test calls finish on it, which is what lets a waiting action go.
 */
#include "platform/audio/audio.h"
#include "platform/audio/audionode.h"

#include "platform/scene/actions.h"
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

using namespace platform;
using audio::RecordingAudioBackend;

namespace {

struct SoundScene {
    std::shared_ptr<RecordingAudioBackend> recorder = std::make_shared<RecordingAudioBackend>();
    // Declared after recorder, so it is made from a recorder already built: members are made in
    // the order they are declared.
    audio::ScopedAudioBackend scoped{recorder};
    std::shared_ptr<SKScene> scene = std::make_shared<SKScene>(CGSize{100, 100});
    double clock = 0;
    // Presented, because sounds play only in a presented scene, as
    // NothingPlaysOutsideAPresentedScene checks.
    SoundScene() { scene->present(nullptr, scene->size); }
    // Ticks at the current clock and then moves it on, so three default frames tick at 0, 0.1 and
    // 0.2.
    void frame(double dt = 0.1) {
        scene->tick(clock);
        clock += dt;
    }
};

} // namespace

TEST(SoundActions, PlayOnceWaitsForCompletionOnlyWhenAsked) {
    SoundScene s;
    auto node = SKNode::node();
    s.scene->addChild(node);
    std::vector<std::string> log;
    node->run(SKAction::sequence({SKAction::playSoundFileNamed("hit.wav", true),
                                  SKAction::run([&] { log.push_back("after waiting"); })}));
    node->run(SKAction::sequence(
        {SKAction::playSoundFileNamed("step.mp3", false), SKAction::run([&] { log.push_back("at once"); })}));
    // On the first frame both sounds are asked for, and only the sequence that does not wait runs
    // its block.
    s.frame();
    EXPECT_EQ(s.recorder->fileNames(), (std::vector<std::string>{"hit.wav", "step.mp3"}));
    EXPECT_EQ(log, (std::vector<std::string>{"at once"}));
    s.frame();
    s.frame();
    EXPECT_EQ(log.size(), 1u) << "still playing";
    // Ends hit.wav, the first playback asked for, so its waiting action ends on the next frame.
    s.recorder->playbacks()[0]->finish();
    s.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"at once", "after waiting"}));
    EXPECT_FALSE(s.recorder->playbacks()[0]->looping());
}

// A name with a path is refused, and the sequence goes on within the same frame as if the sound
// had ended.
TEST(SoundActions, RefusedNamesPlayNothingAndDoNotWait) {
    SoundScene s;
    auto node = SKNode::node();
    s.scene->addChild(node);
    bool done = false;
    node->run(SKAction::sequence(
        {SKAction::playSoundFileNamed("../up.wav", true), SKAction::run([&] { done = true; })}));
    s.frame();
    EXPECT_TRUE(done);
    EXPECT_TRUE(s.recorder->playbacks().empty());
}

TEST(SoundActions, NothingPlaysOutsideAPresentedScene) {
    auto recorder = std::make_shared<RecordingAudioBackend>();
    audio::ScopedAudioBackend scoped(recorder);
    auto scene = std::make_shared<SKScene>(CGSize{100, 100});
    auto node = SKNode::node();
    scene->addChild(node);
    node->run(SKAction::playSoundFileNamed("hit.wav", false));
    scene->addChild(SKAudioNode::make("loop.wav"));
    scene->tick(0);
    scene->tick(1);
    EXPECT_TRUE(recorder->playbacks().empty());
}

TEST(AudioNode, LoopsWhileInAPresentedSceneAndFollowsItsVolume) {
    SoundScene s;
    auto holder = SKNode::node();
    s.scene->addChild(holder);
    auto audioNode = SKAudioNode::make("wind.wav");
    audioNode->name = "audio_constant_0";
    audioNode->isPositional = false;
    audioNode->setVolume(0.8f);
    holder->addChild(audioNode);
    s.frame();
    ASSERT_EQ(s.recorder->playbacks().size(), 1u);
    auto playback = s.recorder->playbacks()[0];
    EXPECT_TRUE(playback->looping());
    EXPECT_FLOAT_EQ(playback->volume(), 0.8f);
    EXPECT_TRUE(audioNode->isPlaying());

    audioNode->run(SKAction::changeVolume(0.2f, 1.0));
    // Two half-second frames put the change halfway: 0.8 + (0.2 − 0.8) × 0.5 = 0.5.
    s.frame(0.5);
    s.frame(0.5);
    EXPECT_NEAR(audioNode->volume(), 0.5f, 1e-5);
    EXPECT_NEAR(playback->volume(), 0.5f, 1e-5);
    s.frame();
    EXPECT_FLOAT_EQ(audioNode->volume(), 0.2f);
    // A zero-duration change applies at once; other nodes ignore volume actions.
    holder->run(SKAction::changeVolume(0.0f, 0));
    audioNode->run(SKAction::changeVolume(1.0f, 0));
    s.frame();
    EXPECT_FLOAT_EQ(playback->volume(), 1.0f);

    // Leaving the scene stops the sound; it is not restarted by later frames.
    audioNode->removeFromParent();
    // The stop comes on the frame after the removal.
    s.frame();
    EXPECT_TRUE(playback->wasStopped());
    EXPECT_FALSE(audioNode->isPlaying());
    s.frame();
    // Still one playback, so later frames did not start the sound again.
    EXPECT_EQ(s.recorder->playbacks().size(), 1u);
}

TEST(AudioNode, StopsWithItsSceneAndWhenDestroyed) {
    SoundScene s;
    auto quiet = SKAudioNode::make("quiet.wav");
    quiet->autoplayLooped = false;
    s.scene->addChild(quiet);
    auto loud = SKAudioNode::make("loud.wav");
    s.scene->addChild(loud);
    s.frame();
    ASSERT_EQ(s.recorder->fileNames(), (std::vector<std::string>{"loud.wav"}));
    quiet->play();
    EXPECT_EQ(s.recorder->fileNames(), (std::vector<std::string>{"loud.wav", "quiet.wav"}));
    auto loudPlayback = s.recorder->playbacks()[0];
    auto quietPlayback = s.recorder->playbacks()[1];

    // Another scene takes the stage: the first one's sounds stop on the next frame.
    s.scene->dismiss();
    auto next = std::make_shared<SKScene>(CGSize{100, 100});
    next->present(nullptr, next->size);
    next->tick(0);
    EXPECT_TRUE(loudPlayback->wasStopped());
    EXPECT_TRUE(quietPlayback->wasStopped());

    // A node that is destroyed while it plays stops its sound.
    auto another = SKAudioNode::make("another.wav");
    next->addChild(another);
    next->tick(0.1);
    auto anotherPlayback = s.recorder->playbacks().back();
    EXPECT_EQ(anotherPlayback->fileName(), "another.wav");
    another->removeFromParent();
    // With the test's pointer let go as well, the node is destroyed, and its playback has to be
    // stopped by then.
    another.reset();
    EXPECT_TRUE(anotherPlayback->wasStopped());
}
