// Loading a level into the scene, and the background layers.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/uuid.h"
#include "platform/scene/texture.h"

#include <algorithm>

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

void sceneEditor::loadLevel(const std::optional<UUID>& levelId) {
    levelLoaded.reset();
    hiddenGround.clear();
    if (!levelId) return;
    const trovalinth::Level* found = nullptr;
    for (const auto& level : tabLevels())
        if (level.id && *level.id == *levelId) {
            found = &level;
            break;
        }
    if (!found) return;
    // The builders below may reach the tab (marking it changed); work on a copy of the level.
    const trovalinth::Level level = *found;
    // A scene cleared without keeping its layers shows nothing of what it builds, and has nothing to
    // write back into the level.
    const auto all = layers();
    if (std::all_of(all.begin(), all.end(), [](const auto& layer) { return layer != nullptr; }))
        levelLoaded = levelId;
    // Each workspace picture is read and decoded once for the whole level, inside one access to the
    // workspace folder (when that cannot be had, every read asks for its own and reports its failure).
    const sceneImageCache images;
    bool built = false;
    withWorkspaceAccess(std::nullopt, [&] {
        built = true;
        buildLevel(level);
    });
    if (!built) buildLevel(level);
}

void sceneEditor::buildLevel(const trovalinth::Level& level) {
    if (level.ground) loadGround(*level.ground);

    if (level.background) {
        backgroundList = *level.background;
        if (backgroundList->backgrounds)
            for (auto& image : *backgroundList->backgrounds)
                if (!image.id) image.id = UUID();
        loadBackgrounds();
    }

    const auto& settings = level.settings;
    sceneSize = settings.size ? trovalinth::toCGSize(*settings.size)
                              : trovalinth::screenSize(trovalinth::deviceName::defaultDevice);
    sceneScaleMode = static_cast<platform::SKSceneScaleMode>(
        static_cast<int>(trovalinth::rawValue(trovalinth::scaleModeFromString(settings.scaleMode))));
    sceneAnchorPoint =
        settings.anchorPoint ? trovalinth::toCGPoint(*settings.anchorPoint) : CGPoint{0.5, 0.5};
    sceneOrientation = trovalinth::from<trovalinth::sceneOrientationType>(settings.sceneOrientation)
                           .value_or(trovalinth::sceneOrientationType::landscape);
    size = sceneSize;
    anchorPoint = sceneAnchorPoint;
    scaleMode = sceneScaleMode;

    if (level.obstacles)
        for (const auto& item : *level.obstacles)
            addObstacle(item);
    if (level.characters)
        for (const auto& item : *level.characters)
            addCharacter(item);
    if (level.checkpoints && level.checkpoints->locations)
        for (const auto& location : *level.checkpoints->locations)
            addCheckpoint(location, *level.checkpoints);
    if (level.coins) {
        const CGPoint repeatDistance = level.coins->repeatDistance
                                           ? trovalinth::toCGPosition(*level.coins->repeatDistance, 1)
                                           : CGPoint{};
        if (level.coins->coins)
            for (const auto& coin : *level.coins->coins)
                addCoin(coin, *level.coins, repeatDistance);
    }
    if (level.artifacts && level.artifacts->artifacts)
        for (const auto& artifact : *level.artifacts->artifacts)
            addArtifact(artifact, *level.artifacts);
    if (level.shields && level.shields->shields)
        for (const auto& shield : *level.shields->shields)
            addShield(shield, *level.shields);
}

void sceneEditor::loadBackgrounds() {
    if (backgroundNodes) backgroundNodes->removeAllChildren();
    if (pinnedBackgroundNodes) pinnedBackgroundNodes->removeAllChildren();
    if (!backgroundList || !backgroundList->backgrounds) return;

    for (const auto& image : *backgroundList->backgrounds) {
        const std::string name = image.image.value_or("");
        const CGFloat z = image.zPosition.value_or(0);
        const CGFloat W = frame().width(), H = frame().height();
        if (image.isVisible == false) continue;

        if (image.pinned != true) {
            auto node = elementNode::make(name, UUID().uuidString(), {0, 0}, {W, H}, {0.5, 0.5}, z, false, "",
                                          sceneObjectType::background);
            node->backgroundAssociatedId = image.id;
            if (backgroundNodes) backgroundNodes->addChild(node);
            continue;
        }

        std::vector<trovalinth::ClosedRange<CGFloat>> ranges;
        if (image.pinnedRanges)
            for (const auto& pinned : *image.pinnedRanges)
                ranges.push_back(pinned.range ? trovalinth::toCGFloatRange(*pinned.range)
                                              : trovalinth::ClosedRange<CGFloat>{});
        if (ranges.empty()) ranges.push_back({0, 1000000});

        const CGSize previewSize = trovalinth::screenSize(trovalinth::deviceName::defaultDevice);
        std::optional<NSImage> preview =
            readSceneImage(name, sceneObjectType::background, previewSize, W == 0 && H == 0, false);

        const CGFloat end = levelEndX + 1000;
        if (!(end > 0)) continue;
        CGFloat x = 0;
        CGFloat step = W;
        while (x < end) {
            bool covered = false;
            for (const auto& range : ranges)
                if (range.lowerBound <= x && x <= range.upperBound) covered = true;
            if (covered && preview) {
                auto copy =
                    elementNode::make(textureFromImage(*preview), SKColor::clearColor(), preview->size());
                copy->name = UUID().uuidString();
                copy->anchorPoint = {0.5, 0.5};
                copy->zPosition = 1.0;
                copy->repeatedNode = false;
                copy->repeatParentNode = "";
                copy->property_sceneObjectType = sceneObjectType::background;
                copy->backgroundImagename = name;
                copy->placeFromRecord();
                copy->backgroundAssociatedId = image.id;
                copy->position = {x, frame().midY()};
                copy->zPosition = z;
                if (pinnedBackgroundNodes) pinnedBackgroundNodes->addChild(copy);
                step = copy->size.width;
            }
            // A step that does not advance would lay out copies for ever.
            if (!(step > 0)) break;
            x += step;
        }
    }
}

void sceneEditor::updateBackgroundNodes(const std::optional<UUID>& imageId) {
    if (!imageId) return;
    const trovalinth::BackgroundImage* image = nullptr;
    if (backgroundList && backgroundList->backgrounds)
        for (const auto& candidate : *backgroundList->backgrounds)
            if (candidate.id == imageId) {
                image = &candidate;
                break;
            }

    for (const auto& layer : {backgroundNodes, pinnedBackgroundNodes}) {
        if (!layer) continue;
        std::vector<elementNode*> nodes;
        bool allElements = true;
        for (const auto& child : layer->children()) {
            auto* node = dynamic_cast<elementNode*>(child.get());
            if (!node) {
                allElements = false;
                break;
            }
            nodes.push_back(node);
        }
        if (!allElements) continue;

        for (elementNode* node : nodes) {
            if (node->backgroundAssociatedId != imageId) continue;
            node->isHidden = !(image && image->isVisible == true);
            node->zPosition = image && image->zPosition ? *image->zPosition : 1.0;
            if (image && image->image && *image->image == node->backgroundImagename) continue;

            const std::string name = image && image->image ? *image->image : "placeholder";
            const CGSize sceneFrameSize = frame().size;
            auto loaded = readSceneImage(name, sceneObjectType::background, sceneFrameSize,
                                         size.width == 0 && size.height == 0, false);
            if (!loaded) continue;
            node->backgroundImagename = image && image->image ? *image->image : "";
            node->texture = textureFromImage(*loaded);
        }
    }
}

} // namespace stagewright
