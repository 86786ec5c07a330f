// The frame's action pass while blocks change the tree and start actions on other nodes.
#include "platform/scene/actions.h"
#include "platform/scene/scene.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A 100×100 scene, presented before any tick, plus a log. add makes a new child node of parent,
// and mark makes a run action that appends its name to the log, so tests read the order in which
// blocks ran.
struct Fixture {
    std::shared_ptr<SKScene> scene = std::make_shared<SKScene>(CGSize{100, 100});
    std::vector<std::string> log;
    Fixture() { scene->present(nullptr, {100, 100}); }
    SKNodePtr add(SKNode& parent) {
        auto n = SKNode::node();
        parent.addChild(n);
        return n;
    }
    std::shared_ptr<SKAction> mark(const std::string& s) {
        // Captures this, so the fixture must outlive every action made here.
        return SKAction::run([this, s] { log.push_back(s); });
    }
};

} // namespace

TEST(SceneActionPass, ActionsStartedByABlockRunWhenTheirNodesTurnIsStillAhead) {
    // Tree order: before, runner, after (with a child), paused (with a child).
    Fixture f;
    auto before = f.add(*f.scene);
    auto runner = f.add(*f.scene);
    auto after = f.add(*f.scene);
    auto afterChild = f.add(*after);
    auto paused = f.add(*f.scene);
    paused->isPaused = true;
    auto pausedChild = f.add(*paused);
    // The block starts actions on nodes before and after runner, on a paused subtree, on a node it
    // adds, and on runner itself. Only nodes whose turn in the pass is still ahead, under no
    // paused ancestor, run this frame.
    runner->run(SKAction::run([&] {
        before->run(f.mark("before"));
        afterChild->run(f.mark("afterChild"));
        after->run(f.mark("after"));
        pausedChild->run(f.mark("pausedChild"));
        auto joined = SKNode::node();
        f.scene->addChild(joined);
        joined->run(f.mark("joined"));
        runner->run(f.mark("runner again"));
    }));
    f.scene->tick(0);
    // afterChild was started before after, yet runs after it: the order follows the tree, not the
    // order of starting.
    EXPECT_EQ(f.log, (std::vector<std::string>{"after", "afterChild"})) << "in tree order, this frame";
    f.log.clear();
    f.scene->tick(0.1);
    // before's turn had passed, runner had already taken its turn, and joined was added during the
    // pass, so all three wait for this frame. joined is the scene's last child, so it comes last.
    EXPECT_EQ(f.log, (std::vector<std::string>{"before", "runner again", "joined"}));
    // A paused ancestor keeps the action waiting without dropping it.
    EXPECT_TRUE(pausedChild->hasActions());
    paused->isPaused = false;
    f.log.clear();
    f.scene->tick(0.2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"pausedChild"}));
}

TEST(SceneActionPass, TheTreeChangingBeforeAnActionStartsKeepsTheOrder) {
    // The block first removes a node, then moves one, then starts an action on an idle node ahead: the
    // moved node keeps its turn from when the pass began.
    Fixture f;
    auto runner = f.add(*f.scene);
    auto removed = f.add(*f.scene);
    auto moved = f.add(*f.scene);
    auto idle = f.add(*f.scene);
    auto target = f.add(*f.scene);
    removed->run(SKAction::repeatForever(f.mark("removed")));
    moved->run(SKAction::repeatForever(f.mark("moved")));
    runner->run(SKAction::run([&] {
        // removed is skipped because it left the scene before its turn. moved keeps the slot it
        // had when the pass began, ahead of idle, though target, its new parent, comes after idle.
        removed->removeFromParent();
        moved->moveToParent(target);
        idle->run(f.mark("idle"));
    }));
    f.scene->tick(0);
    EXPECT_EQ(f.log, (std::vector<std::string>{"moved", "idle"}));
    f.log.clear();
    f.scene->tick(0.1);
    // idle's single action is done, and removed is no longer in the scene, so only moved's loop
    // runs.
    EXPECT_EQ(f.log, (std::vector<std::string>{"moved"}));
}

TEST(SceneActionPass, ANodeRemovedAndDroppedDuringThePassIsKeptUntilItEnds) {
    Fixture f;
    auto killer = f.add(*f.scene);
    auto victim = f.add(*f.scene);
    auto victimChild = f.add(*victim);
    int victimRuns = 0;
    victim->run(SKAction::repeatForever(SKAction::run([&] { ++victimRuns; })));
    victimChild->run(SKAction::repeatForever(SKAction::run([&] { ++victimRuns; })));
    std::weak_ptr<SKNode> weakVictim = victim, weakChild = victimChild;
    // After these resets only the tree holds the victim and its child, so removing the victim from
    // the scene drops the last strong references.
    victim.reset();
    victimChild.reset();
    killer->run(SKAction::run([&] {
        if (auto v = weakVictim.lock()) v->removeFromParent();
    }));
    f.scene->tick(0);
    // Neither the victim nor its child ran, though both were listed after the killer. Both still
    // expire once tick returns.
    EXPECT_EQ(victimRuns, 0);
    EXPECT_TRUE(weakVictim.expired());
    EXPECT_TRUE(weakChild.expired());
}

TEST(SceneActionPass, ANodeTakenOutAndPutBackBeforeItsTurnStillRuns) {
    Fixture f;
    auto runner = f.add(*f.scene);
    auto other = f.add(*f.scene);
    other->run(SKAction::repeatForever(f.mark("other")));
    runner->run(SKAction::run([&] {
        other->removeFromParent();
        // Re-added as the scene's last child, the node runs exactly once this frame: the log holds
        // a single entry.
        f.scene->addChild(other);
    }));
    f.scene->tick(0);
    EXPECT_EQ(f.log, (std::vector<std::string>{"other"}));
}

TEST(SceneActionPass, RemovingActionsFromABlockAndCompletionsThatRunMore) {
    Fixture f;
    auto node = f.add(*f.scene);
    auto other = f.add(*f.scene);
    other->run(SKAction::repeatForever(f.mark("other")), "loop");
    // The block in the sequence removes other's "loop" before other's turn and ends all of node's
    // actions, including "second". So "second" never runs and its completion is not called.
    node->run(SKAction::sequence({f.mark("first"), SKAction::run([&] {
                                      other->removeAction("loop");
                                      node->removeAllActions();
                                  }),
                                  SKAction::wait(0.05), f.mark("never")}));
    node->run(f.mark("second"), [&] {
        f.log.push_back("completion");
        node->run(f.mark("from completion"));
    });
    f.scene->tick(0);
    // The second action was ended by the first one's block before its turn.
    EXPECT_EQ(f.log, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(node->hasActions());
    EXPECT_FALSE(other->hasActions());
    EXPECT_EQ(other->action("loop"), nullptr);

    f.log.clear();
    // This time "second" runs and its completion starts another action. That action is not run in
    // the same frame (hasActions stays true) but in the next.
    node->run(f.mark("second"), [&] {
        f.log.push_back("completion");
        node->run(f.mark("from completion"));
    });
    f.scene->tick(0.1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"second", "completion"}));
    EXPECT_TRUE(node->hasActions());
    f.scene->tick(0.2);
    EXPECT_EQ(f.log.back(), "from completion");
    EXPECT_FALSE(node->hasActions());
}

TEST(SceneActionPass, SpeedsMultiplyDownTheTreeForNodesListedAndStartedLate) {
    Fixture f;
    auto parent = f.add(*f.scene);
    // The child's effective speed is 2 × 1.5 = 3. lateAhead is under holder at speed 0.5 and
    // starts during the first frame, from a block on runner, which precedes holder.
    parent->speed = 2;
    auto child = f.add(*parent);
    child->speed = 1.5;
    auto runner = f.add(*f.scene);
    auto lateAhead = SKNode::node();
    auto holder = f.add(*f.scene);
    holder->speed = 0.5;
    holder->addChild(lateAhead);
    child->run(SKAction::moveBy(30, 0, 3));
    runner->run(SKAction::run([&] { lateAhead->run(SKAction::moveBy(10, 0, 1)); }));
    f.scene->tick(0);
    f.scene->tick(0.25);
    // 30 over 3 s is 10 per second; 0.25 s at speed 3 gives 7.5.
    EXPECT_NEAR(child->position.x, 0.25 * 3 * 10, 1e-9);
    // 10 per second for 0.25 s at speed 0.5 gives 1.25.
    EXPECT_NEAR(lateAhead->position.x, 0.25 * 0.5 * 10, 1e-9);
}

// The pass keeps its list of nodes from frame to frame: every change between two frames that bears on
// which nodes run, or how fast, shows in the next frame.
TEST(SceneActionPass, TheListKeptBetweenFramesFollowsEveryChangeToWhatRuns) {
    struct Case {
        const char* name;
        std::function<void(Fixture&, SKNode& layer, SKNode& a, SKNode& idle, SKNode& pausedHolder)> change;
        // Positions after frames at 0.3 and 0.4. a has reached 2 at 0.2 (10 per second), and an
        // unchanged node gains 2 more, ending at 4.
        double a, b, idle; // x after two more frames of 0.1 s
    };
    // Moves 10 per second without end.
    auto forever = [] { return SKAction::repeatForever(SKAction::moveBy(10, 0, 1)); };
    const Case cases[] = {
        {"a node's speed", [](auto&, auto&, auto& a, auto&, auto&) { a.speed = 3; }, 8, 4, 0},
        {"an ancestor's speed", [](auto&, auto& layer, auto&, auto&, auto&) { layer.speed = 0.5; }, 3, 3, 0},
        {"the scene's speed", [](auto& f, auto&, auto&, auto&, auto&) { f.scene->speed = 2; }, 6, 6, 0},
        {"an ancestor paused", [](auto&, auto& layer, auto&, auto&, auto&) { layer.isPaused = true; }, 2, 2,
         0},
        {"a node's last action removed", [](auto&, auto&, auto& a, auto&, auto&) { a.removeAllActions(); }, 2,
         4, 0},
        {"an idle node starting", [&](auto&, auto&, auto&, auto& idle, auto&) { idle.run(forever()); }, 4, 4,
         1},
        {"a node taken out", [](auto&, auto&, auto& a, auto&, auto&) { a.removeFromParent(); }, 2, 4, 0},
        {"a node moved under a paused one",
         [](auto&, auto&, auto& a, auto&, auto& pausedHolder) {
             // moveToParent takes a shared pointer, so the holder reference is turned back into
             // one.
             a.moveToParent(pausedHolder.shared_from_this());
         },
         2, 4, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        auto layer = f.add(*f.scene);
        auto a = f.add(*layer);
        auto b = f.add(*layer);
        auto idle = f.add(*layer);
        auto pausedHolder = f.add(*f.scene);
        pausedHolder->isPaused = true;
        a->run(forever());
        b->run(forever());
        for (double t : {0.0, 0.1, 0.2})
            f.scene->tick(t);
        ASSERT_NEAR(a->position.x, 2, 1e-9) << c.name;
        // The change is made between frames. E.g. a.speed = 3 gives a 2 + 0.2 × 3 × 10 = 8. A
        // newly started idle node is started by the 0.3 frame and moves for 0.1 s, reaching 1.
        c.change(f, *layer, *a, *idle, *pausedHolder);
        for (double t : {0.3, 0.4})
            f.scene->tick(t);
        EXPECT_NEAR(a->position.x, c.a, 1e-9) << c.name;
        EXPECT_NEAR(b->position.x, c.b, 1e-9) << c.name;
        EXPECT_NEAR(idle->position.x, c.idle, 1e-9) << c.name;
    }
}

TEST(SceneActionPass, ASpeedChangedByABlockCountsFromTheNextFrame) {
    Fixture f;
    auto runner = f.add(*f.scene);
    auto later = f.add(*f.scene);
    later->run(SKAction::repeatForever(SKAction::moveBy(10, 0, 1)));
    f.scene->tick(0);
    f.scene->tick(0.1);
    // later was listed at speed 1 when the 0.2 pass began, so it gains 1 to reach 2. At speed 3 it
    // then gains 3 by 0.3, giving 5.
    runner->run(SKAction::run([&] { later->speed = 3; }));
    f.scene->tick(0.2);
    EXPECT_NEAR(later->position.x, 2, 1e-9) << "listed at its old speed when the pass began";
    f.scene->tick(0.3);
    EXPECT_NEAR(later->position.x, 5, 1e-9);
}
