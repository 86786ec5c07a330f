// The frame's action pass while blocks change the tree and start actions on other nodes.
#include "platform/scene/actions.h"
#include "platform/scene/scene.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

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
    EXPECT_EQ(f.log, (std::vector<std::string>{"after", "afterChild"})) << "in tree order, this frame";
    f.log.clear();
    f.scene->tick(0.1);
    EXPECT_EQ(f.log, (std::vector<std::string>{"before", "runner again", "joined"}));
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
        removed->removeFromParent();
        moved->moveToParent(target);
        idle->run(f.mark("idle"));
    }));
    f.scene->tick(0);
    EXPECT_EQ(f.log, (std::vector<std::string>{"moved", "idle"}));
    f.log.clear();
    f.scene->tick(0.1);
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
    victim.reset();
    victimChild.reset();
    killer->run(SKAction::run([&] {
        if (auto v = weakVictim.lock()) v->removeFromParent();
    }));
    f.scene->tick(0);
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
    EXPECT_NEAR(child->position.x, 0.25 * 3 * 10, 1e-9);
    EXPECT_NEAR(lateAhead->position.x, 0.25 * 0.5 * 10, 1e-9);
}
