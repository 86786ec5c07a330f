#pragma once
// A real scene for the element panels: a workspace whose obstacle list defines "crate" (a default-device
// record with a size, an offset and a font size), and a level with one ground section, the obstacle
// "crate" (its own records for the default device and the iPad, and two sounds, the first without
// volume and wait) and one coin. The workspace's audio list holds "jingle" and "boom".

#include "../opened_level_fixture.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "platform/foundation/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace stagewright::test {

class ElementPanelTest : public OpenedLevelTest {
protected:
    void SetUp() override {
        OpenedLevelTest::SetUp();
        const std::string workspace = path("Game") + "/";
        QDir().mkpath(QString::fromStdString(workspace));
        ASSERT_TRUE(createWorkspace(workspace));
        const std::string fixtures = std::string(TROVALINTH_FIXTURES) + "/devpanel/";
        const auto list = platform::files::readFile(fixtures + "ObstacleList.plist");
        ASSERT_TRUE(list);
        ASSERT_TRUE(platform::files::atomicWrite(workspace + "Assets/ObstacleList.plist", *list));
        ASSERT_TRUE(settings->openWorkspace(workspace));
        ASSERT_EQ(workspaceObstacles.size(), 1u);
        std::vector<fileItem> audio;
        for (const char* name : {"jingle", "boom"}) {
            fileItem item;
            item.name = name;
            item.type = "wav";
            audio.push_back(item);
        }
        settings->setAudioList(audio);

        const auto level = platform::files::readFile(fixtures + "Level.plist");
        ASSERT_TRUE(level);
        const std::string file = path("Level.plist");
        ASSERT_TRUE(platform::files::atomicWrite(file, *level));
        ASSERT_NO_FATAL_FAILURE(openLevelFile(file));
        ASSERT_FALSE(tab->isProjectDirty());
    }

    void TearDown() override {
        panel.reset();
        OpenedLevelTest::TearDown();
    }

    // The node's record for the device (none when it has none).
    static std::optional<DeviceProperties> entry(const elementNode& element, std::string_view device) {
        if (!element.devices) return std::nullopt;
        for (const DeviceProperties& d : *element.devices)
            if (d.deviceName && *d.deviceName == device) return d;
        return std::nullopt;
    }

    std::unique_ptr<QWidget> panel;
};

// Counts the edits that reach the scene's live edit operations and passes them on.
struct CountedEdits {
    CountedEdits() {
        saved = SceneOperations::current();
        SceneOperations& ops = SceneOperations::current();
        ops.updateDeviceProperty = [this](sceneEditor& s, publishedElementList p, const EditValue& v,
                                          const std::optional<EditValue>& old) {
            device.push_back(std::string(toString(p)) + " " + description(v));
            saved.updateDeviceProperty(s, p, v, old);
        };
        ops.updateSelectedElement = [this](sceneEditor& s, publishedElementList p, const EditValue& v,
                                           const EditValue& old) {
            primary.push_back(std::string(toString(p)) + " " + description(v));
            saved.updateSelectedElement(s, p, v, old);
        };
    }
    ~CountedEdits() { SceneOperations::current() = saved; }
    CountedEdits(const CountedEdits&) = delete;
    CountedEdits& operator=(const CountedEdits&) = delete;

    SceneOperations saved;
    std::vector<std::string> device;
    std::vector<std::string> primary;
};

} // namespace stagewright::test
