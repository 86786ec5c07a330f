#pragma once
// Shared pieces of the obstacle node tests: a presented level scene on a manual clock, records in a
// few lines, textures of a given size.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "platform/scene/texture.h"

#include <QImage>

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace obstacletest {

using namespace trovalinth;

inline std::shared_ptr<platform::SKTexture> textureOfSize(int w, int h, Qt::GlobalColor colour = Qt::red) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return platform::SKTexture::withImage(image);
}

// Records every node callback.
struct CallbackRecorder : SceneBaseCustomDelegate {
    std::vector<std::string> calls;
    std::vector<std::shared_ptr<platform::SKNode>> objects;
    void didMoveScene(platform::SKView*) override {}
    void manageSceneCallbacks(callbackType action, const std::string& function,
                              const std::any& object) override {
        calls.push_back(std::string(toString(action)) + " " + function);
        const auto* node = std::any_cast<std::shared_ptr<platform::SKNode>>(&object);
        objects.push_back(node ? *node : nullptr);
    }
    void updateScene(double) override {}
    void didFinishSceneUpdate() override {}
};

// A presented scene driven in fixed steps of a twentieth of a second from time 0.
struct ManualScene {
    std::shared_ptr<AppSharedSceneBase> scene;
    int64_t frame = 0;
    static constexpr double step = 0.05;

    explicit ManualScene(platform::CGSize size = {800, 400})
        : scene(std::make_shared<AppSharedSceneBase>(size)) {
        scene->physicsWorld->gravity = {0, 0};
        scene->present(nullptr, size);
    }
    ~ManualScene() {
        scene->customDelegate.reset();
        scene->removeAllChildren();
    }
    double now() const { return static_cast<double>(frame) * step; }
    // Ticks the current time (frame 0 starts freshly run actions), then advances until `until`.
    void runUntil(double until) {
        scene->tick(now());
        while (now() + step / 2 < until) {
            ++frame;
            scene->tick(now());
        }
    }
};

inline DeviceProperties defaultDevice(std::optional<std::string> distance = std::nullopt,
                                      std::optional<std::string> size = std::nullopt,
                                      std::optional<std::string> position = std::nullopt) {
    DeviceProperties d;
    d.deviceName = "defaultDevice";
    d.distance = distance;
    d.size = size;
    d.position = position;
    return d;
}

inline std::shared_ptr<SKSpriteNode2dBase> makeNode(const std::shared_ptr<AppSharedSceneBase>& scene,
                                                    const std::string& name, platform::CGPoint position,
                                                    platform::CGSize size = {20, 20}) {
    return SKSpriteNode2dBase::withImageName("plain", name, position, size, {0.5, 0.5}, 0, scene, 1, {0, 0});
}

} // namespace obstacletest
