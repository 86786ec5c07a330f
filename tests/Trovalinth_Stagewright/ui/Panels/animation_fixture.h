#pragma once
// The animation editors over a real scene: a workspace whose obstacle "spinner" and character "bat" have
// animation records in their definitions, and a level placing Spinner1 (its own animation with two
// cycle-end entries, the second holding nothing but its id), Bat1 (its own target distances) and a coin.
// Edits are recorded on their way to the scene and then applied by it.

#include "../opened_level_fixture.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "platform/foundation/files.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stagewright::test {

// The animation and cycle-end edits, as "identifier value" texts, each passed on to the scene.
struct ForwardedEdits {
    ForwardedEdits() {
        saved = SceneOperations::current();
        SceneOperations& ops = SceneOperations::current();
        ops.updateAnimationProperty = [this](sceneEditor& s, publishedElementList p, const EditValue& v) {
            sent.push_back(std::string(toString(p)) + " " + description(v));
            if (saved.updateAnimationProperty) saved.updateAnimationProperty(s, p, v);
        };
        ops.updateCycleEndProperty = [this](sceneEditor& s, publishedElementList p, const EditValue& v) {
            sent.push_back(std::string(toString(p)) + " " + description(v));
            if (saved.updateCycleEndProperty) saved.updateCycleEndProperty(s, p, v);
        };
    }
    ~ForwardedEdits() { SceneOperations::current() = saved; }
    ForwardedEdits(const ForwardedEdits&) = delete;
    ForwardedEdits& operator=(const ForwardedEdits&) = delete;

    // What was sent since the last call.
    std::vector<std::string> take() { return std::exchange(sent, {}); }

    SceneOperations saved;
    std::vector<std::string> sent;
};

inline const std::string kEntryA = "AAAAAAAA-1111-4111-8111-111111111111";
inline const std::string kEntryB = "BBBBBBBB-2222-4222-8222-222222222222";

class AnimationEditorsTest : public OpenedLevelTest {
protected:
    void SetUp() override {
        OpenedLevelTest::SetUp();
        const std::string workspace = path("Game") + "/";
        QDir().mkpath(QString::fromStdString(workspace));
        ASSERT_TRUE(createWorkspace(workspace));
        const std::string fixtures = std::string(TROVALINTH_FIXTURES) + "/anim/";
        for (const char* list : {"ObstacleList.plist", "CharacterList.plist"}) {
            const auto bytes = platform::files::readFile(fixtures + list);
            ASSERT_TRUE(bytes) << list;
            ASSERT_TRUE(platform::files::atomicWrite(workspace + "Assets/" + list, *bytes));
        }
        for (const char* name : {"flame", "smoke"}) {
            QImage picture(24, 24, QImage::Format_ARGB32);
            picture.fill(QColor(200, 80, 20));
            QDir().mkpath(QString::fromStdString(workspace + "Assets/Images/Obstacles"));
            ASSERT_TRUE(
                picture.save(QString::fromStdString(workspace + "Assets/Images/Obstacles/" + name + ".png")));
        }
        ASSERT_TRUE(settings->openWorkspace(workspace));
        settings->loadAssetLists();
        const std::string level = path("Animated.plist");
        const auto bytes = platform::files::readFile(fixtures + "Level.plist");
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(platform::files::atomicWrite(level, *bytes));
        ASSERT_NO_FATAL_FAILURE(openLevelFile(level));
    }

    void TearDown() override {
        settings->setFloatingWindowController(nullptr);
        OpenedLevelTest::TearDown();
    }

    const selectedAnimationModel& model() const { return tab->selectedAnimationObject(); }
};

} // namespace stagewright::test
