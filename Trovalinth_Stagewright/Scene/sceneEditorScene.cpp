// The editor scene: creation, layers, clearing, the frame hook, contacts and mouse-up.

#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth_Stagewright/Scene/SKLabel.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/navigationNode.h"
#include "Trovalinth_Stagewright/Scene/sceneArtwork.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"

#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <optional>

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

namespace {

// The arrows: image, node name, offset from the frame's lower left corner, direction.
struct ArrowLayout {
    const char* image;
    const char* name;
    CGPoint offset;
    navigationNode::direction moveDirection;
};
constexpr ArrowLayout kArrows[] = {
    {"NavLeft", "navLeft", {60, 80}, navigationNode::direction::left},
    {"NavRight", "navRight", {180, 80}, navigationNode::direction::right},
    {"NavTop", "navTop", {120, 110}, navigationNode::direction::up},
    {"NavBottom", "navBottom", {120, 50}, navigationNode::direction::down},
};
constexpr CGPoint kLabelOffset{220, 90};
constexpr CGFloat kOverlayZ = 1000000;

// A number as the label shows it: the shortest round-trip text, zero never with a minus sign.
std::string labelNumber(double value) {
    return numberText(value == 0 ? 0.0 : value);
}

std::shared_ptr<SKNode> makeLayer(const char* name) {
    auto layer = SKNode::node();
    layer->zPosition = 1.0;
    layer->name = name;
    layer->position = {0, 0};
    return layer;
}

} // namespace

sceneEditor::sceneEditor() : positionXCount(SKLabel::make()) {
    printLine("Into new scene");
    physicsWorld->contactDelegate = this;
    isUserInteractionEnabled = true;
    backgroundList = trovalinth::Background{};

    backgroundNodes = makeLayer("backgroundNodes");
    pinnedBackgroundNodes = makeLayer("pinnedBackgroundNodes");
    obstacleNodes = makeLayer("obstacleNodes");
    characterNodes = makeLayer("characterNodes");
    groundNodes = makeLayer("groundNodes");
    coinNodes = makeLayer("coinsNodes");
    artifactNodes = makeLayer("artifactsNodes");
    checkpointNodes = makeLayer("checkpointsNodes");
    navigationNodes = makeLayer("navigationNodes");
    shieldsNodes = makeLayer("shieldsNodes");
    for (const auto& layer : layers())
        addChild(layer);

    addNavigationNodes();
    backgroundNodes->isUserInteractionEnabled = false;
}

sceneEditor::sceneEditor(CGSize size) : sceneBase(size), positionXCount(SKLabel::make()) {}

sceneEditor::~sceneEditor() {
    if (physicsWorld && physicsWorld->contactDelegate == this) physicsWorld->contactDelegate = nullptr;
}

std::shared_ptr<SKNode> sceneEditor::elementLayer(sceneObjectType kind) const {
    switch (kind) {
    case sceneObjectType::obstacles:
        return obstacleNodes;
    case sceneObjectType::character:
        return characterNodes;
    case sceneObjectType::checkpoint:
        return checkpointNodes;
    case sceneObjectType::coin:
        return coinNodes;
    case sceneObjectType::shield:
        return shieldsNodes;
    case sceneObjectType::artifact:
        return artifactNodes;
    case sceneObjectType::ground:
        return groundNodes;
    case sceneObjectType::background:
    case sceneObjectType::levelEnd:
    case sceneObjectType::phaseEnd:
    case sceneObjectType::none:
        break;
    }
    return nullptr;
}

std::vector<std::shared_ptr<SKNode>> sceneEditor::layers() const {
    return {backgroundNodes, pinnedBackgroundNodes, obstacleNodes,   characterNodes,  groundNodes,
            coinNodes,       artifactNodes,         checkpointNodes, navigationNodes, shieldsNodes};
}

void sceneEditor::clearScene(bool keepLayers) {
    // A scene cleared for good lets its simulation go first, all its bodies at once, rather than
    // each body leaving it as its node goes; it keeps an empty world of its own.
    if (!keepLayers && physicsWorld) {
        if (physicsWorld->contactDelegate == this) physicsWorld->contactDelegate = nullptr;
        physicsWorld = std::make_shared<SKPhysicsWorld>();
    }
    const std::shared_ptr<SKNode> order[] = {
        backgroundNodes, pinnedBackgroundNodes, obstacleNodes,   characterNodes, groundNodes,
        coinNodes,       artifactNodes,         checkpointNodes, shieldsNodes,   navigationNodes};
    for (const auto& layer : order)
        if (layer) layer->removeAllChildren();
    pinnedCopies_.reset();
    fallen_.clear();
    levelLoaded.reset(); // an emptied scene has nothing to write back
    hiddenGround.clear();
    elementsByName_.clear();
    if (keepLayers) return;

    for (const auto& layer : order)
        if (layer) layer->removeFromParent();
    backgroundNodes.reset();
    pinnedBackgroundNodes.reset();
    obstacleNodes.reset();
    characterNodes.reset();
    groundNodes.reset();
    coinNodes.reset();
    artifactNodes.reset();
    checkpointNodes.reset();
    shieldsNodes.reset();
    navigationNodes.reset();
    if (positionXCount) positionXCount->removeFromParent();
    nodeIntersected.clear();
}

void sceneEditor::addNavigationNodes() {
    const CGRect f = frame();
    for (const auto& layout : kArrows) {
        auto arrow = std::make_shared<navigationNode>(sceneArtwork(layout.image), SKColor::clearColor(),
                                                      CGSize{50, 50});
        arrow->isUserInteractionEnabled = true;
        arrow->anchorPoint = {0.5, 0.5};
        arrow->zPosition = kOverlayZ;
        arrow->name = layout.name;
        arrow->position = {f.minX() + layout.offset.x, f.minY() + layout.offset.y};
        arrow->moveDirection = layout.moveDirection;
        addChild(arrow);
    }

    auto label = SKLabel::withFontNamed("DejaVu Sans-Bold");
    label->name = "positionXCount";
    label->fontSize = 20;
    label->fontColor = SKColor::whiteColor();
    label->horizontalAlignmentMode = SKLabelHorizontalAlignmentMode::left;
    label->verticalAlignmentMode = SKLabelVerticalAlignmentMode::top;
    label->zPosition = kOverlayZ;
    label->position = {f.minX() + kLabelOffset.x, f.minY() + kLabelOffset.y};
    label->numberOfLines = 0;
    label->isHidden = false;
    label->text = "X: 0.0  Y: 0.0";
    label->preferredMaxLayoutWidth = 0;
    positionXCount = label;
    addChild(label);
}

void sceneEditor::positionNavigationNodes() {
    const CGRect f = frame();
    for (const auto& layout : kArrows)
        if (auto arrow = childNode(layout.name))
            arrow->position = {f.minX() + layout.offset.x, f.minY() + layout.offset.y};
    if (positionXCount) positionXCount->position = {f.minX() + kLabelOffset.x, f.minY() + kLabelOffset.y};
}

void sceneEditor::didMove(SKView* to) {
    sceneBase::didMove(to);
    printLine("SCENE size: " + description(size) + "\n  View size: " + description(viewSize()));
}

void sceneEditor::update(double) {
    updatePositionLabel();
    showCopiesInView();
}

void sceneEditor::didSimulatePhysics() {
    if (groundNodes) layersYAtStep_ = groundNodes->transformToRoot().ty;
    if (checksFalls) holdFallenElements();
}

CGFloat sceneEditor::lowestGround() const {
    CGFloat lowest = 0;
    for (const CGRect& segment : groundBaseVariants)
        lowest = std::min(lowest, segment.minY());
    return lowest;
}

CGFloat sceneEditor::fallDepth() const {
    return std::max(frame().height(), kLeastFallDepth);
}

CGFloat sceneEditor::fallLimit() const {
    CGFloat lowest = lowestGround();
    // The elements reaching below the lowest ground whose bodies stay where they are put, in the layers'
    // coordinates (the ground's own bodies are the ground, already counted).
    if (physicsWorld && groundNodes)
        if (const auto still = physicsWorld->lowestStillBodyBelow(lowest + layersYAtStep_, groundNodes.get()))
            lowest = std::min(lowest, *still - layersYAtStep_);
    return lowest - fallDepth();
}

bool sceneEditor::isFallingLayer(const SKNode* node) const {
    if (!node) return false;
    for (const SKNode* layer : {obstacleNodes.get(), characterNodes.get(), coinNodes.get(),
                                artifactNodes.get(), checkpointNodes.get(), shieldsNodes.get()})
        if (node == layer) return true;
    return false;
}

void sceneEditor::holdFallenElements() {
    // The limit asks the simulation about what lies below the ground: only when some body is below the
    // ground's own limit, above which nothing is held.
    std::optional<CGFloat> limit;
    const auto limitNow = [&] {
        if (!limit) limit = fallLimit();
        return *limit;
    };
    // Let go of what was brought back above the limit, stopped being dynamic or got another body, or
    // stands above it now that an element was put lower: its body moves as the simulation moves it again
    // (a new body was never held).
    if (!fallen_.empty())
        std::erase_if(fallen_, [&](const Fallen& held) {
            const auto node = held.node.lock();
            const auto body = held.body.lock();
            if (!body) return true;
            const bool keep = node && node->parent() && node->physicsBody == body && body->isDynamic &&
                              node->position.y < limitNow();
            if (!keep) body->pinned = false;
            return !keep;
        });
    if (!physicsWorld) return;
    const CGFloat groundLimit = lowestGround() - fallDepth();
    const auto holdIfFallen = [&](const SKNodePtr& child) {
        const SKPhysicsBodyPtr& body = child->physicsBody;
        if (!body || !body->isDynamic || body->pinned || child->position.y >= groundLimit) return;
        const CGVector v = body->velocity();
        if ((v.dx == 0 && v.dy == 0) || child->position.y >= limitNow()) return;
        auto node = std::dynamic_pointer_cast<elementNode>(child);
        if (!node) return;
        body->setVelocity({0, 0});
        body->pinned = true;
        fallen_.push_back({node, body});
    };
    // Only the bodies the simulation moved are asked about: a body at rest there (an element placed low
    // without gravity) costs nothing and stays as it is, and while nothing moves (most frames of a scroll)
    // nothing is gone through at all.
    if (physicsWorld->movingBodies(*this, moved_)) {
        for (SKPhysicsBody* body : moved_) {
            if (!body->isDynamic || body->pinned) continue;
            const auto node = body->node();
            if (node && node->physicsBody.get() == body && isFallingLayer(node->parent())) holdIfFallen(node);
        }
        moved_.clear();
        return;
    }
    // When the simulation cannot tell (bodies still entering it, the scene's bodies changed since its
    // step), every element is looked at.
    if (physicsWorld->bodiesMoving(*this) == false) return;
    for (const auto& layer :
         {obstacleNodes, characterNodes, coinNodes, artifactNodes, checkpointNodes, shieldsNodes}) {
        if (!layer || layer->bodiesInSubtree() == 0) continue;
        for (const auto& child : layer->children())
            holdIfFallen(child);
    }
}

bool sceneEditor::holdsFallen(const elementNode& node) const {
    return std::any_of(fallen_.begin(), fallen_.end(),
                       [&](const Fallen& held) { return held.node.lock().get() == &node; });
}

void sceneEditor::updatePositionLabel() {
    const CGPoint p = navigationNodes ? navigationNodes->position : CGPoint{};
    if (positionXCount) positionXCount->text = "X: " + labelNumber(-p.x) + "  Y: " + labelNumber(-p.y);
    // A node stays in the list while it shows its marker and touches something: a marker that goes
    // takes its node out, so a frame asks only the nodes that show one.
    std::erase_if(nodeIntersected, [](const std::shared_ptr<elementNode>& node) {
        const auto marker = node && node->physicsBody ? node->childNode("snapToImage") : nullptr;
        if (!marker) return true;
        if (!node->physicsBody->allContactedBodies().empty()) return false;
        marker->removeFromParent();
        return true;
    });
}

void sceneEditor::didBegin(const SKPhysicsContact& contact) {
    if (!contact.bodyA || !contact.bodyB) return;
    auto nodeA = contact.bodyA->node();
    auto nodeB = contact.bodyB->node();
    if (!nodeA || !nodeB || !nodeA->parent() || !nodeB->parent()) return;

    const uint32_t floor = trovalinth::rawValue(trovalinth::collisionTypes::floor);
    if (contact.bodyA->categoryBitMask != floor || contact.bodyB->categoryBitMask != floor) return;

    auto first = std::dynamic_pointer_cast<elementNode>(nodeA);
    auto second = std::dynamic_pointer_cast<elementNode>(nodeB);
    if (!first || !second) return;

    auto reference = first;
    auto target = second;
    if (second->activelySelected) std::swap(reference, target);
    if (std::find(nodeIntersected.begin(), nodeIntersected.end(), target) == nodeIntersected.end())
        nodeIntersected.push_back(target);

    const CGFloat targetMiddle = target->position.x + 0.5 * target->size.width;
    const CGFloat referenceMiddle = reference->position.x + 0.5 * reference->size.width;
    target->snaptoLocation =
        targetMiddle < referenceMiddle ? trovalinth::pathDirection::right : trovalinth::pathDirection::top;
    target->addSnapMarker();
}

void sceneEditor::mouseUp(const SKMouseEvent&) {
    // Nothing selected (a click beside every element, or one that offered the element menu): no element
    // is looked for, since a name no element has would be searched for through the whole level.
    if (!owningTab_ || owningTab_->selectedObject().name.empty()) return;
    auto node = selectedElementNode();
    if (!node) return;
    if (node->repeatedNode) return;
    if (node->property_sceneObjectType == sceneObjectType::background) return;
    node->activelySelected = false;
}

} // namespace stagewright
