// Meadow: a small game on the installed Trovalinth package. It runs the Meadow level of the editor's
// sample workspace: ground laid out from the level's ground sections, its obstacles and characters
// made by the engine's two builders, a player standing at the start, and checks what a game relies on.
//
//     meadow WORKSPACE                    shows the level in a window until it is closed
//     meadow WORKSPACE --frames N         shows it for N frames (as long as they take), then checks
//                                         and quits
//     meadow WORKSPACE --headless N       runs N frames without a window (1/60 s each), then checks
//
// N is a whole number of frames, 1 to 1000000, in decimal digits; anything else is refused in words.
// WORKSPACE is a Stagewright workspace folder (Levels/Meadow.plist, Assets/ObstacleList.plist,
// Assets/CharacterList.plist, Assets/Images). After the frames it checks that every placed element
// was built at its own place, that exactly N frames ran on a clock that advanced, that the characters
// who fall stand on the ground, and (from two frames on, as one frame takes no time) that an obstacle
// moved in some frame and the physics world reported contacts; it prints "meadow: ok" or one line per
// failed check and exits with 1. A window whose frames stop coming (none for ten seconds) gives up with
// a line saying so. Before it builds the level it names, a line each, the folders of the user's that its
// libraries write into ("meadow: cache folder: /home/me/.cache" and the like).
//
// It is no whole game: the window shows the level's start without scrolling, the player stands still,
// and the health bars show the platform's placeholder picture (their images, "object_HealthBar" and
// the like, are a game's own resources, which the sample workspace does not have).

#include "run_checks.h"

#include "Trovalinth/Classes/AppSharedSceneBase.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Helpers/CreateCharacterHelper.h"
#include "Trovalinth/Helpers/CreateObstacleHelper.h"
#include "Trovalinth/Loaders/configloader.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/qtfiles.h"
#include "platform/scene/physics.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"
#include "platform/scene/view/skview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace trovalinth;

namespace {

// The sample workspace's images are drawn at half their pixel size (the editor's default image scale).
constexpr double kImageScale = 2;

// The ground: the level's sections side by side from the scene's left edge, each its images repeated
// (or, stacked, its image list piled into columns), standing on the scene's bottom edge, with a body
// the characters stand on. Returns the ground's top edges, the rectangles the builders place elements
// on. Only sections of the kind "Ground" are laid out; others (water, lava...) leave their distance.
std::vector<CGRect> layOutGround(AppSharedSceneBase& scene, const Level& level,
                                 platform::SKNode& groundLayer) {
    std::vector<CGRect> tops;
    CGFloat x = scene.frame().minX();
    for (const GroundSection& section : level.ground.value_or(std::vector<GroundSection>{})) {
        const CGPoint offset =
            section.devices ? std::get<CGPoint>(deviceValue(*section.devices, fieldList::offset)) : CGPoint{};
        x += offset.x;
        if (section.groundType.value_or("Ground") != "Ground") {
            x += toCGSize(section.distance.value_or("")).width;
            continue;
        }
        // One column: the image, or for a stacked section its image list from the bottom up.
        std::vector<std::shared_ptr<platform::SKTexture>> column;
        const std::string images = section.image.value_or("");
        for (const std::string& name : toList(images))
            column.push_back(platform::SKTexture::named(name));
        if (section.stack != true) column.resize(std::min<size_t>(column.size(), 1));
        // Repeated: repeatCount copies (at least one); stacked: repeatCount + 1 columns. At most 100.
        const int64_t repeats = std::clamp<int64_t>(section.repeatCount.value_or(0), 0, 100);
        const int64_t columns = std::max<int64_t>(1, repeats + (section.stack == true ? 1 : 0));
        CGFloat width = 0, height = 0;
        for (const auto& texture : column) {
            width = std::max(width, texture->size().width / kImageScale);
            height += texture->size().height / kImageScale;
        }
        for (int64_t c = 0; c < columns; ++c) {
            CGFloat y = scene.frame().minY() + offset.y;
            for (const auto& texture : column) {
                const CGSize tile{width, texture->size().height / kImageScale};
                auto sprite = platform::SKSpriteNode::make(texture, platform::SKColor::clearColor(), tile);
                sprite->position = {x + width * (c + 0.5), y + tile.height / 2};
                sprite->zPosition = section.zPosition.value_or(50);
                groundLayer.addChild(sprite);
                y += tile.height;
            }
        }
        const CGRect box{{x, scene.frame().minY() + offset.y}, {width * columns, height}};
        auto body = platform::SKNode::node();
        body->name = "ground";
        body->position = {box.midX(), box.midY()};
        body->physicsBody = platform::SKPhysicsBody::rectangleOf(box.size);
        body->physicsBody->isDynamic = false;
        body->physicsBody->categoryBitMask = rawValue(collisionTypes::floor);
        body->physicsBody->collisionBitMask = 0;
        body->physicsBody->contactTestBitMask = rawValue(collisionTypes::enemyTouch);
        groundLayer.addChild(body);
        tops.push_back(CGRect{{box.minX(), box.maxY()}, {box.width(), 0}});
        x += box.width();
    }
    return tops;
}

// The sample workspace keeps the frames of each atlas in a folder "<name>.atlas" inside its kind's
// folder (Characters, Obstacles...), where the platform layer does not look (a game's resource root
// holds its atlases at its top): the scene's texture cache is filled from those folders instead.
void preloadAtlases(AppSharedSceneBase& scene, const std::filesystem::path& images) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& kind : fs::directory_iterator(images, error)) {
        if (!kind.is_directory()) continue;
        for (const auto& atlas : fs::directory_iterator(kind.path(), error)) {
            if (!atlas.is_directory() || atlas.path().extension() != ".atlas") continue;
            std::vector<fs::path> frames;
            for (const auto& frame : fs::directory_iterator(atlas.path(), error))
                if (frame.path().extension() == ".png") frames.push_back(frame.path());
            std::sort(frames.begin(), frames.end());
            AppSharedSceneBase::TextureList textures;
            for (const auto& frame : frames) {
                // Read as the engine reads every file: a pipe in a frame's place is not waited on.
                std::error_code readError;
                textures.push_back(std::make_shared<platform::SKTexture>(
                    platform::files::readImage(QString::fromStdString(frame.string()), readError),
                    kImageScale));
            }
            if (!textures.empty())
                scene.cachedNodes->emplace(atlas.path().stem().string(), std::move(textures));
        }
    }
}

// [README example]
struct MyGame : SceneBaseCustomDelegate, SceneBaseContactDelegate {
    std::vector<std::weak_ptr<SKSpriteNode2dBase>> obstacles;
    std::vector<std::weak_ptr<SKSpriteNodeEnemy2dBase>> enemies;
    std::shared_ptr<platform::SKSpriteNode> player;
    int frames = 0;
    std::vector<std::string> contacts; // "nameA / nameB", in the order they began

    void didMoveScene(platform::SKView*) override {}
    void updateScene(double) override { // first thing in every frame
        ++frames;
        for (auto& o : obstacles)
            if (auto node = o.lock()) node->update(player->position);
        for (auto& e : enemies)
            if (auto enemy = e.lock(); enemy && enemy->parent()) enemy->update();
    }
    void didFinishSceneUpdate() override {} // after actions and physics
    void manageSceneCallbacks(callbackType, const std::string& /*function*/,
                              const std::any& /*node*/) override {
        // `function` is the node's callbackFunction; `node` holds the node as shared_ptr<platform::SKNode>.
    }
    void didBeginContact(const platform::SKPhysicsContact& contact) override {
        // e.g. the player touching an enemy: count a hit, and when it is killed
        // set enemy->executeState = enemyStateType::Die (it then plays its death and leaves the scene).
        auto a = contact.bodyA ? contact.bodyA->node() : nullptr;
        auto b = contact.bodyB ? contact.bodyB->node() : nullptr;
        if (a && b) contacts.push_back(a->name + " / " + b->name);
    }
    void didEndContact(const platform::SKPhysicsContact&) override {}
};

// The obstacle list's entry for a placed obstacle, with the level item written over it as the
// engine's scene does: the item's name and depth, and what the item's own record sets (per device:
// its position, offset, size and distance; its image, gravity, dynamics and rotation). Without this,
// every placed copy of an element would get the entry's default name, depth and position.
Obstacle placedObstacle(const Obstacle& entry, const ObstacleLevelItem& item) {
    Obstacle record = entry;
    record.name = item.name;
    record.zPosition = item.zPosition;
    if (!item.properties) return record;
    const Obstacle& own = *item.properties;
    for (const DeviceProperties& device : own.devices.value_or(std::vector<DeviceProperties>{})) {
        if (!record.devices) record.devices.emplace();
        auto same =
            std::find_if(record.devices->begin(), record.devices->end(),
                         [&](const DeviceProperties& d) { return d.deviceName == device.deviceName; });
        if (same == record.devices->end()) {
            record.devices->push_back(device);
            continue;
        }
        if (device.position) same->position = device.position;
        if (device.offset) same->offset = device.offset;
        if (device.size) same->size = device.size;
        if (device.distance) same->distance = device.distance;
    }
    if (own.image) record.image = own.image;
    if (own.useGravity) record.useGravity = own.useGravity;
    if (own.isDynamic) record.isDynamic = own.isDynamic;
    if (own.rotationProperties) record.rotationProperties = own.rotationProperties;
    return record;
}

// The level: the scene with its ground, obstacles and characters; nullptr (the line printed says why)
// when a file does not load.
std::shared_ptr<AppSharedSceneBase> buildLevel(const std::string& workspace,
                                               const std::shared_ptr<MyGame>& game) {
    // 1. The configuration files (a failure prints one line and gives the empty result, so check the kind).
    const Configuration levelFile = loadConfiguration(workspace + "/Levels/Meadow.plist", configType::level);
    const Configuration characterFile =
        loadConfiguration(workspace + "/Assets/CharacterList.plist", configType::characters);
    const Configuration obstacleFile =
        loadConfiguration(workspace + "/Assets/ObstacleList.plist", configType::obstacles);
    const auto* sceneConfig = std::get_if<SceneConfig>(&levelFile);
    const auto* characters = std::get_if<CharacterConfig>(&characterFile);
    const auto* obstacleList = std::get_if<ObstacleConfig>(&obstacleFile);
    if (!sceneConfig || !sceneConfig->levels || sceneConfig->levels->empty() || !characters ||
        !characters->characters || !obstacleList || !obstacleList->obstacles)
        return nullptr;
    const Level& level = sceneConfig->levels->front();

    // 2. The scene and its delegates (the scene holds them strongly; clear them when the level ends),
    //    its ground, the frames of its atlases and the player.
    const CGSize size = toCGSize(level.settings.size.value_or("{874,402}"));
    auto scene = std::make_shared<AppSharedSceneBase>(size);
    scene->scaleMode = platform::SKSceneScaleMode::aspectFit;
    scene->customDelegate = game;
    scene->contactDelegate = game;
    auto groundLayer = platform::SKNode::node(), obstacleLayer = platform::SKNode::node(),
         characterLayer = platform::SKNode::node();
    scene->addChild(groundLayer);
    scene->addChild(obstacleLayer);
    scene->addChild(characterLayer);
    scene->groundBaseVariants = layOutGround(*scene, level, *groundLayer);
    preloadAtlases(*scene, workspace + "/Assets/Images");
    game->player = platform::SKSpriteNode::withColor(platform::SKColor::blueColor(), {32, 64});
    game->player->name = "player";
    game->player->position = {-400, scene->determineGroundBaseY(-400) + 32};
    game->player->physicsBody = platform::SKPhysicsBody::rectangleOf({32, 64});
    game->player->physicsBody->isDynamic = false;
    game->player->physicsBody->categoryBitMask = rawValue(collisionTypes::humanPlayer);
    game->player->physicsBody->contactTestBitMask = rawValue(collisionTypes::enemyTouch);
    characterLayer->addChild(game->player);

    // 3. Nodes from the two builders; they come back without a parent: add them to your layers.
    for (const ObstacleLevelItem& item : level.obstacles.value_or(std::vector<ObstacleLevelItem>{}))
        for (const Obstacle& entry : *obstacleList->obstacles)
            if (entry.elementName == item.elementName) {
                auto obstacle = CreateObstacleHelper(placedObstacle(entry, item), *obstacleLayer, scene);
                obstacleLayer->addChild(obstacle);
                game->obstacles.push_back(obstacle);
                break;
            }
    for (const CharacterLevelItem& item : level.characters.value_or(std::vector<CharacterLevelItem>{}))
        for (const Character& element : *characters->characters)
            if (element.elementName == item.elementName) {
                auto enemy = CreateCharacterHelper(item, element, game->player, *characterLayer, scene);
                characterLayer->addChild(enemy);
                game->enemies.push_back(enemy);
                break;
            }
    return scene;
}

// 4. Headless: present the scene without a view, then give tick the running clock time, in seconds
//    (not the frame's length: passing 1/60 every frame gives zero elapsed time and nothing moves).
void runHeadless(AppSharedSceneBase& scene, int frames) {
    scene.present(nullptr, scene.size);
    for (int frame = 0; frame < frames; ++frame)
        scene.tick(frame / 60.0);
}
// [README example end]

// --- the checks

// The game as the checks watch it: the clock times its frames were given, and whether an obstacle stood
// elsewhere or turned otherwise than it was built at the end of some frame (a lift that comes back to
// where it started by the last frame still moved). `lastFrame`, when set, is called at the end of the
// frame numbered `wanted`: a window run stops its frames there.
struct WatchedGame : MyGame {
    int wanted = 0;
    std::function<void()> lastFrame;
    std::optional<double> firstTime, lastTime;
    std::vector<std::pair<CGPoint, CGFloat>> built; // each obstacle's place and turn before the frames
    int firstMoved = 0; // the first frame at whose end an obstacle stood or turned otherwise (0: none)

    // Notes where each obstacle stands before the frames.
    void noteBuilt() {
        built.clear();
        for (const auto& weak : obstacles) {
            auto node = weak.lock();
            built.emplace_back(node ? node->position.get() : CGPoint{}, node ? node->zRotation.get() : 0);
        }
    }
    void updateScene(double time) override {
        if (!firstTime) firstTime = time;
        lastTime = time;
        MyGame::updateScene(time);
    }
    void didFinishSceneUpdate() override {
        MyGame::didFinishSceneUpdate();
        for (size_t i = 0; i < std::min(obstacles.size(), built.size()) && firstMoved == 0; ++i) {
            auto node = obstacles[i].lock();
            if (node && (node->position != built[i].first || node->zRotation != built[i].second))
                firstMoved = frames;
        }
        if (frames == wanted && lastFrame) lastFrame();
    }
};

struct Checks {
    int failed = 0;
    void expect(bool ok, const std::string& what) {
        if (ok) return;
        ++failed;
        std::cout << "meadow: FAILED: " << what << std::endl;
    }
};

std::string text(CGPoint p) {
    return "(" + platform::numberText(p.x) + ", " + platform::numberText(p.y) + ")";
}

using meadow::near;

// The files again, as the checks read them: the level's items and the lists they name.
struct LevelFiles {
    Configuration level, characters, obstacles;
    explicit LevelFiles(const std::string& workspace)
        : level(loadConfiguration(workspace + "/Levels/Meadow.plist", configType::level)),
          characters(loadConfiguration(workspace + "/Assets/CharacterList.plist", configType::characters)),
          obstacles(loadConfiguration(workspace + "/Assets/ObstacleList.plist", configType::obstacles)) {}
    const Level& meadow() const { return std::get<SceneConfig>(level).levels->front(); }
};

CGPoint placedAt(const std::optional<std::vector<DeviceProperties>>& devices) {
    return devices ? std::get<CGPoint>(deviceValue(*devices, fieldList::position)) : CGPoint{};
}

// A node built for a level item stands where the item places it: at the item's x, and at its y or,
// for an element that falls, with its bottom edge on the ground there.
void expectPlaced(Checks& checks, AppSharedSceneBase& scene, const platform::SKSpriteNode& node,
                  const std::string& what, CGPoint placed, bool falls) {
    const CGFloat bottom = node.position.y - node.size.height * node.anchorPoint.y;
    const bool placedY =
        falls ? near(bottom, scene.determineGroundBaseY(placed.x)) : near(node.position.y, placed.y);
    checks.expect(near(node.position.x, placed.x) && placedY, what + " built at " + text(node.position) +
                                                                  ", placed at " + text(placed) +
                                                                  (falls ? " on the ground" : ""));
}

// Every element built at its own place, with its own name and depth (before any frame runs).
void checkBuilt(Checks& checks, AppSharedSceneBase& scene, const MyGame& game, const LevelFiles& files) {
    const Level& level = files.meadow();
    const auto items = level.obstacles.value_or(std::vector<ObstacleLevelItem>{});
    checks.expect(!items.empty() && game.obstacles.size() == items.size(),
                  std::to_string(game.obstacles.size()) + " obstacles built for " +
                      std::to_string(items.size()) + " placed");
    const auto& obstacleList = *std::get<ObstacleConfig>(files.obstacles).obstacles;
    for (size_t i = 0; i < std::min(items.size(), game.obstacles.size()); ++i) {
        const ObstacleLevelItem& item = items[i];
        auto node = game.obstacles[i].lock();
        const std::string what = "obstacle \"" + item.name + "\"";
        Obstacle record;
        for (const Obstacle& entry : obstacleList)
            if (entry.elementName == item.elementName) record = placedObstacle(entry, item);
        const CGPoint placed = placedAt(item.properties ? item.properties->devices : std::nullopt);
        expectPlaced(checks, scene, *node, what, placed, record.useGravity.value_or(true));
        checks.expect(node->name == "OBJECT_" + item.name + "_" + platform::numberText(placed.x),
                      what + " named \"" + node->name + "\"");
        checks.expect(node->zPosition == item.zPosition,
                      what + " at depth " + platform::numberText(node->zPosition.get()) + ", placed at " +
                          platform::numberText(item.zPosition));
    }

    const auto characters = level.characters.value_or(std::vector<CharacterLevelItem>{});
    checks.expect(!characters.empty() && game.enemies.size() == characters.size(),
                  std::to_string(game.enemies.size()) + " characters built for " +
                      std::to_string(characters.size()) + " placed");
    const auto& characterList = *std::get<CharacterConfig>(files.characters).characters;
    for (size_t i = 0; i < std::min(characters.size(), game.enemies.size()); ++i) {
        const CharacterLevelItem& item = characters[i];
        auto enemy = game.enemies[i].lock();
        const std::string what = "character \"" + item.name + "\"";
        bool falls = false;
        for (const Character& element : characterList)
            if (element.elementName == item.elementName) falls = element.useGravity.value_or(false);
        if (item.properties && item.properties->useGravity) falls = *item.properties->useGravity;
        expectPlaced(checks, scene, *enemy, what,
                     placedAt(item.properties ? item.properties->devices : std::nullopt), falls);
        checks.expect(enemy->name.ends_with("_" + item.name), what + " named \"" + enemy->name + "\"");
        checks.expect(enemy->zPosition == item.zPosition,
                      what + " at depth " + platform::numberText(enemy->zPosition.get()));
    }
}

// After the frames: what the game noted of them, and each character that falls as it stands now, for
// the checks of meadow::runFailures.
void checkRan(Checks& checks, AppSharedSceneBase& scene, const WatchedGame& game, int frames, bool headless) {
    meadow::RunRecord run;
    run.asked = frames;
    run.headless = headless;
    run.frames = game.frames;
    run.firstTime = game.firstTime;
    run.lastTime = game.lastTime;
    run.firstMoved = game.firstMoved;
    run.contacts = game.contacts;
    for (const auto& weak : game.enemies) {
        auto enemy = weak.lock();
        if (!enemy || !enemy->physicsBody || !enemy->physicsBody->affectedByGravity) continue;
        run.falling.push_back({enemy->name, enemy->parent() != nullptr,
                               enemy->position.y - enemy->size.height * enemy->anchorPoint.y,
                               scene.determineGroundBaseY(enemy->position.x),
                               enemy->physicsBody->velocity().dy});
    }
    for (const std::string& failure : meadow::runFailures(run))
        checks.expect(false, failure);
}

// The most frames a run may ask for: over four and a half hours of play at 60 frames a second.
constexpr int kMostFrames = 1000000;

// The frame count given as `text`: a whole number from 1 to kMostFrames in decimal digits (no sign, no
// blanks), or none with `why` saying what is wrong with it.
std::optional<int> frameCount(const std::string& text, std::string& why) {
    const std::string wanted = "a whole number from 1 to " + std::to_string(kMostFrames);
    const bool digits =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        why = "the frame count \"" + text + "\" is not " + wanted + " (decimal digits only)";
        return std::nullopt;
    }
    int count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMostFrames) {
        why = "the frame count \"" + text + "\" is out of range: it must be " + wanted;
        return std::nullopt;
    }
    return count;
}

// The folders of the user's that a run's libraries write into (the caches of fonts and of the media
// framework, settings, data, state, the session's runtime files), one line each, as they find them: the
// folder the XDG variable names, or the user's default one. A run given folders of its own is seen to use
// them.
void reportFolders() {
    const auto named = [](const char* variable, const QString& otherwise) {
        const QString set = qEnvironmentVariable(variable);
        return set.isEmpty() ? otherwise : set;
    };
    const struct {
        const char* kind;
        QString folder;
    } folders[] = {
        {"config", QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)},
        {"cache", QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)},
        {"data", QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)},
        {"state", named("XDG_STATE_HOME", QDir::homePath() + "/.local/state")},
        {"runtime", QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)},
    };
    for (const auto& [kind, folder] : folders)
        std::cout << "meadow: " << kind << " folder: " << folder.toStdString() << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int frames = 0;
    bool headless = false;
    if (args.size() == 3 && (args[1] == "--headless" || args[1] == "--frames")) {
        headless = args[1] == "--headless";
        std::string why;
        const std::optional<int> count = frameCount(args[2], why);
        if (!count) {
            std::cerr << "meadow: " << why << "\n";
            return 2;
        }
        frames = *count;
    }
    if (args.empty() || (args.size() != 1 && frames <= 0)) {
        std::cerr << "usage: meadow WORKSPACE [--headless FRAMES | --frames FRAMES]\n";
        return 2;
    }
    const std::string workspace = args[0];
    // The view needs an application, and so do the fonts of labels; headless, it needs no display.
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportFolders();
    platform::SKResources::setRoot(workspace + "/Assets/Images");

    auto game = std::make_shared<WatchedGame>();
    auto scene = buildLevel(workspace, game);
    if (!scene) {
        std::cout << "meadow: FAILED: the level or its lists did not load from " << workspace << std::endl;
        return 1;
    }
    Checks checks;
    const LevelFiles files(workspace);
    checkBuilt(checks, *scene, *game, files);
    game->noteBuilt();

    if (headless) {
        runHeadless(*scene, frames);
    } else {
        platform::SKView view;
        view.setWindowTitle("Meadow");
        view.resize(static_cast<int>(scene->size.width), static_cast<int>(scene->size.height));
        view.presentScene(scene);
        view.show();
        QTimer poll;
        QElapsedTimer still; // since the last new frame
        still.start();
        int seen = 0;
        if (frames > 0) {
            // The view runs frames while something moves (the lift goes up and down for ever), at most 60
            // a second: the window stays until all of them ran, however long that takes. The last frame
            // pauses the view, so that no frame runs after it. The window gives up only when the frames
            // stop coming (none for ten seconds), and says so; the checks then say how many ran.
            game->wanted = frames;
            game->lastFrame = [&view] { view.setPaused(true); };
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (game->frames >= frames) {
                    app.quit();
                } else if (game->frames != seen) {
                    seen = game->frames;
                    still.restart();
                } else if (still.elapsed() > 10000) {
                    checks.expect(false, "no new frame for 10 s after frame " + std::to_string(seen) +
                                             " of " + std::to_string(frames) + ": the window gave up");
                    app.quit();
                }
            });
            poll.start(10);
        }
        app.exec();
        game->lastFrame = nullptr;
        view.presentScene(nullptr);
    }
    // Until the window is closed: at least one frame, as many as ran.
    checkRan(checks, *scene, *game, frames > 0 ? frames : std::max(game->frames, 1), headless);

    scene->customDelegate.reset();
    scene->contactDelegate.reset();
    scene->removeAllChildren();
    if (checks.failed > 0) {
        std::cout << "meadow: " << checks.failed << " checks failed" << std::endl;
        return 1;
    }
    std::cout << "meadow: ok: " << game->obstacles.size() << " obstacles and " << game->enemies.size()
              << " characters at their places, " << game->frames << " frames, " << game->contacts.size()
              << " contacts" << std::endl;
    return 0;
}
