// The enemy node in each state: its looping texture animation, its body from the polygons of the
// state and facing, its contact masks (hidden behind an obstacle or not), its sound action and its
// health bar.

#include "Trovalinth/Classes/SKSpriteNode2dBase.h"
#include "Trovalinth/Classes/SKSpriteNodeEnemy2dBase.h"
#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/scene/actions.h"
#include "platform/scene/physics.h"
#include "platform/scene/sprite.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace trovalinth {

using platform::SKAction;

namespace {

// Switches an enemy node between its idle, move and attack states. setAnimation first rebuilds the
// body through setPhysics, which keeps the polygons tagged for the state and the current facing
// and then lets determineContactType choose the masks. Only after that does it start the looping
// texture action under animationKey(). The masks come from configuredMasks unless the enemy stands
// within the horizontal span of the obstacle named by hidesBehindObject, in which case it touches
// only floors. soundEffectAction and displayHealthBox each build their piece on their own: a sound
// action and a segmented health bar.
constexpr uint32_t kFloor = rawValue(collisionTypes::floor);
constexpr uint32_t kNone = rawValue(collisionTypes::none);
constexpr uint32_t kFloorAboveGround = rawValue(collisionTypes::floorAboveGround);

// The comma-separated names of an atlas text without the empty ones (not trimmed).
std::vector<std::string> atlasChoices(std::string_view text) {
    // Walks the text one piece at a time. The test start <= size lets a piece after the last comma
    // still be examined, and end > start drops empty pieces. For example, "A,,B," gives "A" and
    // "B".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string_view::npos ? text.size() : comma;
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

void SKSpriteNodeEnemy2dBase::setAnimation(animationType type) {
    const std::string key = animationKey();
    // Removing the running loop first means the new state replaces the old animation instead of
    // adding a second one under the same key.
    if (action(key)) removeAction(key);

    // The body is rebuilt before any texture lookup, so it follows the new state even when the
    // atlas below is empty and no animation starts.
    setPhysics(type);

    const Actions* actions =
        characterProperties && characterProperties->actions ? &*characterProperties->actions : nullptr;
    const WaitPerAnimationFrame* waits = characterProperties && characterProperties->animation &&
                                                 characterProperties->animation->waitPerAnimationFrame
                                             ? &*characterProperties->animation->waitPerAnimationFrame
                                             : nullptr;
    std::optional<std::string> idleText = actions ? actions->idle : std::nullopt;
    std::string atlasText;
    std::optional<double> frameTime;
    switch (type) {
    case animationType::idle:
        atlasText = idleText.value_or("IdleBlinking");
        if (waits) frameTime = waits->idle;
        break;
    case animationType::move:
        // Move and attack fall back to the idle text, and then to "IdleBlinking", when their own
        // name is missing.
        atlasText = actions && actions->move ? *actions->move : idleText.value_or("IdleBlinking");
        if (waits) frameTime = waits->move;
        break;
    case animationType::attack:
        atlasText = actions && actions->attack ? *actions->attack : idleText.value_or("IdleBlinking");
        if (waits) frameTime = waits->attack;
        break;
    }

    // Several names: one of them, uniformly at random, anew each time the state is entered. A single
    // name (a trailing comma included) is used as written.
    const auto choices = atlasChoices(atlasText);
    if (choices.size() >= 2) atlasText = choices[systemRandomInteger(choices.size() - 1)];

    // Each frame lasts 0.05 s when the state has no wait configured. A cycleEnd delay adds a pause
    // after each full pass.
    const CGFloat timePerFrame = frameTime.value_or(0.05);
    CGFloat pause = 0;
    if (characterProperties && characterProperties->animation && characterProperties->animation->delays &&
        characterProperties->animation->delays->cycleEnd)
        pause = *characterProperties->animation->delays->cycleEnd;

    // The atlas is looked up as imageBase, an underscore, then the name: imageBase "bat" with
    // "Fly" gives "bat_Fly". With no frames the node keeps its new body but runs no animation.
    const auto frames = gameScene->retrieveTextureList(imageBase + "_" + atlasText);
    if (frames.empty()) return;
    std::vector<std::shared_ptr<SKAction>> cycle{SKAction::animate(frames, timePerFrame, false, false)};
    // The wait is appended only for a positive pause, so each repeated cycle is the frames
    // followed by that pause.
    if (pause > 0) cycle.push_back(SKAction::wait(pause));
    run(SKAction::repeatForever(SKAction::sequence(std::move(cycle))), key);
}

SKSpriteNodeEnemy2dBase::Masks SKSpriteNodeEnemy2dBase::configuredMasks() const {
    Masks masks;
    if (collisionMasks) {
        // Each configured list of collision types is ORed into one mask. A missing list leaves
        // that member of Masks at its default.
        if (collisionMasks->category) masks.category = collisionBitwiseOr(*collisionMasks->category);
        if (collisionMasks->contact) masks.contact = collisionBitwiseOr(*collisionMasks->contact);
        if (collisionMasks->collision) masks.collision = collisionBitwiseOr(*collisionMasks->collision);
    }
    // Without gravity the none bit is cleared from the collision mask.
    if (!useGravity) masks.collision &= ~kNone;
    return masks;
}

void SKSpriteNodeEnemy2dBase::setPhysics(animationType type) {
    std::vector<PolyPhysics> polygons;
    if (characterProperties && characterProperties->physics && characterProperties->physics->polygons)
        polygons = *characterProperties->physics->polygons;

    // Maps the animation state to the action tag the polygons carry.
    const actionType wanted = type == animationType::idle   ? actionType::idle
                              : type == animationType::move ? actionType::move
                                                            : actionType::attack;
    // Only an xScale of exactly 1 counts as facing right. Any other value selects the left
    // polygons.
    const pathDirection facing = xScale == 1 ? pathDirection::right : pathDirection::left;

    std::vector<PolyPhysics> kept;
    for (const auto& polygon : polygons) {
        const auto actions = typeToList<typeList::actionType>(polygon.action.value_or(""));
        // A polygon is kept only if its action list names the wanted state and its direction
        // parses to the current facing or to both.
        if (std::find(actions.begin(), actions.end(), wanted) == actions.end()) continue;
        const auto side = from<pathDirection>(polygon.direction);
        if (!side || (*side != facing && *side != pathDirection::both)) continue;
        kept.push_back(polygon);
    }

    const Masks masks = configuredMasks();
    // The body is dynamic, follows useGravity, may not rotate, uses no precise detection and is
    // not pinned.
    addPhysics(kept, masks.category, masks.collision, masks.contact, true, useGravity, false, false, false);
    // Called last so that a hidden enemy's masks override the configured ones just passed to
    // addPhysics.
    determineContactType();
}

void SKSpriteNodeEnemy2dBase::determineContactType() {
    // With no obstacle name, the masks set by setPhysics stay as they are.
    if (hidesBehindObject.empty()) return;
    if (physicsBody && gameScene) {
        auto found = gameScene->childNode("//OBJECT_" + hidesBehindObject);
        if (auto obstacle = std::dynamic_pointer_cast<SKSpriteNode2dBase>(found)) {
            // A negatively sized obstacle covers the same span as its mirror image.
            const CGFloat half = std::abs(obstacle->size.width) * 0.5;
            // Only the horizontal span counts. An obstacle at x 100 with width 40 covers 80
            // through 120, so an enemy at x 90 is hidden whatever its height.
            if (obstacle->position.x - half <= position.x && position.x <= obstacle->position.x + half) {
                // A hidden enemy keeps standing on floors but belongs to no category and reports
                // no contacts.
                physicsBody->categoryBitMask = kNone;
                physicsBody->collisionBitMask = kFloor | kFloorAboveGround;
                physicsBody->contactTestBitMask = kNone;
                return;
            }
        }
    }
    // Otherwise, including when no obstacle of that name is found, the configured masks are
    // restored.
    if (!physicsBody) return;
    const Masks masks = configuredMasks();
    physicsBody->categoryBitMask = masks.category;
    physicsBody->collisionBitMask = masks.collision;
    physicsBody->contactTestBitMask = masks.contact;
}

std::shared_ptr<SKAction> SKSpriteNodeEnemy2dBase::soundEffectAction(const std::optional<GameSound>& effect) {
    // The file name joins the name and the extension with a dot: "roar" and "wav" become
    // "roar.wav". The action waits for the sound to finish unless the record says otherwise.
    if (gameScene && gameScene->soundFxEnabled && effect)
        return SKAction::playSoundFileNamed(effect->filename + "." + effect->fileExtension,
                                            effect->waitForCompletion.value_or(true));
    // An empty action is returned when sound is off or no effect is given, so callers can put the
    // result into a sequence either way.
    return SKAction::empty();
}

void SKSpriteNodeEnemy2dBase::displayHealthBox() {
    // Layouts for two, three and four hits; more hits than four show the four-segment bar.
    CGFloat width = 25;
    std::vector<CGFloat> xs{-5, 5};
    if (allowedTimesToHit == 3) {
        width = 38;
        xs = {-10, 0, 10};
    } else if (allowedTimesToHit >= 4) {
        width = 50;
        xs = {-15, -5, 5, 15};
    }
    auto frame = platform::SKSpriteNode::withImageNamed("object_HealthBar");
    frame->name = "healthBox";
    frame->size = {width, 25};
    frame->anchorPoint = {0.5, 0.5};
    // The bar sits above the sprite's centre by half the sprite's height, shifted by
    // offsetHealthBar.
    frame->position = {offsetHealthBar.x, offsetHealthBar.y + size.height * 0.5};
    frame->zPosition = zPosition + 1;
    // Segments sit 10 points apart, centred on the frame, and are named health1, health2 and so
    // on. They are layered one level above the frame, which is one level above the enemy.
    for (size_t k = 0; k < xs.size(); ++k) {
        auto segment = platform::SKSpriteNode::withImageNamed("object_HealthGreen");
        segment->name = "health" + std::to_string(k + 1);
        segment->size = {8, 18};
        segment->anchorPoint = {0.5, 0.5};
        segment->position = {xs[k], 0};
        segment->zPosition = zPosition + 2;
        frame->addChild(segment);
    }
    addChild(frame);
}

} // namespace trovalinth
