#pragma once
// The animation editors over a real scene: a workspace whose obstacle "spinner" and character "bat" have
// animation records in their definitions, and a level placing Spinner1 (its own animation with two
// cycle-end entries, the second holding nothing but its id), Bat1 (its own target distances) and a coin.
// Edits are recorded on their way to the scene and then applied by it.

#include "../aux_model_fixture.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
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

class AnimationEditorsTest : public AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        settings = std::make_unique<SceneSettings>();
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
        const auto opened = settings->openLevel(level);
        ASSERT_TRUE(opened.opened) << opened.message;
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab && tab->currentScene());
        scene = tab->currentScene();
        flush();
    }

    void TearDown() override {
        settings->setFloatingWindowController(nullptr);
        flush();
        scene.reset();
        tab.reset();
        settings.reset();
        AuxModelTest::TearDown();
    }

    std::shared_ptr<elementNode> node(sceneObjectType kind) const {
        const std::shared_ptr<platform::SKNode> layer = scene->elementLayer(kind);
        if (!layer || layer->children().empty()) return nullptr;
        return std::dynamic_pointer_cast<elementNode>(layer->children().front());
    }

    // Selects the first element of the kind as a click in the scene does, then runs the passes.
    std::shared_ptr<elementNode> select(sceneObjectType kind) {
        auto element = node(kind);
        EXPECT_TRUE(element) << toString(kind);
        if (element) scene->selectNode(element);
        flush();
        return element;
    }

    const selectedAnimationModel& model() const { return tab->selectedAnimationObject(); }

    std::unique_ptr<SceneSettings> settings;
    projectTabPtr tab;
    std::shared_ptr<sceneEditor> scene;
};

} // namespace stagewright::test
