#pragma once
// Shared pieces of the editor scene tests: a workspace in a temporary folder with generated images,
// the workspace lists, a tab that owns a scene, and small record builders.

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth/Globals/enumerations.h"
#include "platform/foundation/output.h"
#include "platform/plist/fields.h"
#include "platform/scene/texture.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

using namespace stagewright;
using platform::CGPoint;
using platform::CGRect;
using platform::CGSize;

// A workspace folder with its image folders; the editor's workspace globals point at it while it
// lives and are emptied afterwards. The user defaults are a fresh temporary store meanwhile, so the
// editor's shared state, when a test first makes it, starts from nothing.
class TestWorkspace {
public:
    TestWorkspace() {
        EXPECT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString() + "/";
        for (auto kind : trovalinth::allCases<trovalinth::sceneObjectType>())
            QDir().mkpath(
                QString::fromStdString(root_ + "Assets/Images/" + std::string(trovalinth::pluralName(kind))));
        QDir().mkpath(QString::fromStdString(root_ + "Assets/Images/Extras"));
        addImage(trovalinth::sceneObjectType::none, "placeholder", 16, 16, Qt::magenta, "Extras");
        workingSpacePath = root_;
        workspaceObjects.clear();
        workspaceCharacters.clear();
        workspaceObstacles.clear();
    }
    ~TestWorkspace() {
        workingSpacePath.clear();
        workspaceObjects.clear();
        workspaceCharacters.clear();
        workspaceObstacles.clear();
    }
    TestWorkspace(const TestWorkspace&) = delete;
    TestWorkspace& operator=(const TestWorkspace&) = delete;

    const std::string& root() const { return root_; }

    // An opaque PNG of w x h pixels in the kind's image folder (or the folder given).
    void addImage(trovalinth::sceneObjectType kind, const std::string& name, int w, int h,
                  QColor colour = Qt::darkGreen, const std::string& folder = "") {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        const std::string sub = folder.empty() ? std::string(trovalinth::pluralName(kind)) : folder;
        EXPECT_TRUE(image.save(QString::fromStdString(root_ + "Assets/Images/" + sub + "/" + name + ".png")));
    }

private:
    TemporaryUserDefaults defaults_;
    QTemporaryDir dir_;
    std::string root_;
};

// A tab with the scene it made, of the given size.
struct TabWithScene {
    TabWithScene(CGSize size = {874, 402})
        : tab(projectTab::make(platform::UUID(), "Test")), scene(tab->currentScene()) {
        EXPECT_TRUE(scene);
        EXPECT_EQ(scene->owningTab(), tab.get());
        scene->size = size;
    }
    ~TabWithScene() { tab->clearSelection(); }
    // Makes the node of that name the tab's selected element.
    void select(const std::string& name) {
        selectedObjectModel model = tab->selectedObject();
        model.name = name;
        tab->setSelectedObject(model);
    }
    std::shared_ptr<projectTab> tab;
    std::shared_ptr<sceneEditor> scene;
};

// Records compared field by field (most records have no == of their own): an optional record (a
// std::optional or a node's HeapOptional) with a record, or with another optional one.
template <class A, class B> bool sameRecord(const A& a, const B& b) {
    if constexpr (requires { b.has_value(); })
        return a ? b && platform::plist::fieldsEqual(*a, *b) : !b;
    else
        return a && platform::plist::fieldsEqual(*a, b);
}

// A node's own record as the write-back reads it: its device list is the node's (the record keeps only
// whether it had one).
template <class Record> auto withNodeDevices(const Record& record, const elementNode& node) {
    std::optional<std::decay_t<decltype(*record)>> out;
    if (!record) return out;
    out = *record;
    if (out->devices) out->devices = node.devices;
    return out;
}

inline trovalinth::DeviceProperties device(const std::string& name, std::optional<std::string> position = {},
                                           std::optional<std::string> size = {},
                                           std::optional<std::string> offset = {}) {
    trovalinth::DeviceProperties d;
    d.deviceName = name;
    d.position = std::move(position);
    d.size = std::move(size);
    d.offset = std::move(offset);
    return d;
}

inline std::shared_ptr<platform::SKTexture> textureOfSize(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return platform::SKTexture::withImage(image);
}

// An element node of a kind with a texture of that size, made like the pinned-background copies.
inline std::shared_ptr<elementNode> plainElement(trovalinth::sceneObjectType type, CGSize size) {
    auto node = elementNode::make(textureOfSize(static_cast<int>(size.width), static_cast<int>(size.height)),
                                  platform::SKColor::clearColor(), size);
    node->property_sceneObjectType = type;
    return node;
}

} // namespace scenetest
