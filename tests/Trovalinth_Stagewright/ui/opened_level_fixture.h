#pragma once
// A test over a level opened in a tab of the test's own settings: the tab, its scene, and selections
// made as a click in the scene makes them.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "aux_model_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stagewright::test {

class OpenedLevelTest : public AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        settings = std::make_unique<SceneSettings>();
    }

    // Widgets over the tab go first (in the derived fixture's TearDown, before this one).
    void TearDown() override {
        flush();
        scene.reset();
        tab.reset();
        settings.reset();
        AuxModelTest::TearDown();
    }

    // Opens the level file in a tab; its tab and scene become `tab` and `scene`. Call it under
    // ASSERT_NO_FATAL_FAILURE.
    void openLevelFile(const std::string& file) {
        const auto opened = settings->openLevel(file);
        ASSERT_TRUE(opened.opened) << opened.message;
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab && tab->currentScene());
        scene = tab->currentScene();
        flush();
    }

    std::shared_ptr<elementNode> node(sceneObjectType kind, size_t index = 0) const {
        const std::shared_ptr<platform::SKNode> layer = scene->elementLayer(kind);
        if (!layer || layer->children().size() <= index) return nullptr;
        return std::dynamic_pointer_cast<elementNode>(layer->children()[index]);
    }

    // Selects the element as a click in the scene does, then runs the passes.
    std::shared_ptr<elementNode> select(sceneObjectType kind, size_t index = 0) {
        auto element = node(kind, index);
        EXPECT_TRUE(element) << toString(kind) << " " << index;
        if (element) scene->selectNode(element);
        flush();
        return element;
    }

    std::unique_ptr<SceneSettings> settings;
    projectTabPtr tab;
    std::shared_ptr<sceneEditor> scene;
};

} // namespace stagewright::test
