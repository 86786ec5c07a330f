// Selecting an element by its id, and the Edit commands: copy, cut, paste and delete.

#include "Trovalinth_Stagewright/Scene/copiedElement.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Structs/recordsupport.h"
#include "platform/foundation/uuid.h"
#include "platform/scene/physics.h"

#include <charconv>
#include <cmath>

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

// --- the copy buffer's snapshot

std::shared_ptr<copiedElement> copiedElement::of(const std::shared_ptr<elementNode>& node) {
    // A null node gives no snapshot, so a copy with nothing selected leaves the copy buffer empty.
    if (!node) return nullptr;
    // The snapshot is a new node, never added to any layer. Each record and scene property below
    // is assigned from the source node, so a later cut or delete of the source leaves the buffer's
    // values in place.
    auto copy = std::make_shared<copiedElement>();
    const elementNode& from = *node;
    copy->defaultViewProperties = from.defaultViewProperties;
    copy->obstacleOverrides = from.obstacleOverrides;
    copy->groundSection = from.groundSection;
    copy->devices = from.devices;
    copy->characterOverrides = from.characterOverrides;
    copy->animationOverrides = from.animationOverrides;
    copy->rotationOverrides = from.rotationOverrides;
    copy->artifactOverrides = from.artifactOverrides;
    copy->coinOverrides = from.coinOverrides;
    copy->shieldOverrides = from.shieldOverrides;
    copy->checkPointOverrides = from.checkPointOverrides;
    copy->backgroundAssociatedId = from.backgroundAssociatedId;
    copy->soundEffects = from.soundEffects;
    copy->imageOverride = from.imageOverride;
    copy->sequenceId = from.sequenceId;
    copy->physics = from.physics;
    copy->charClassType = from.charClassType;
    copy->repeatedNode = from.repeatedNode;
    copy->repeatParentNode = from.repeatParentNode;
    copy->property_useGravity = from.property_useGravity;
    copy->property_objectName = from.property_objectName;
    copy->property_sceneObjectType = from.property_sceneObjectType;
    copy->property_hidesBehindObject = from.property_hidesBehindObject;
    copy->backgroundImagename = from.backgroundImagename;

    // The node's own scene properties (name, place, size, depth, look, interaction) come after the
    // records, since a paste reads both.
    copy->name = from.name;
    copy->position = from.position;
    copy->isHidden = from.isHidden;
    copy->size = from.size;
    copy->zPosition = from.zPosition;
    copy->alpha = from.alpha;
    copy->texture = from.texture;
    copy->isUserInteractionEnabled = from.isUserInteractionEnabled;
    copy->anchorPoint = from.anchorPoint;
    // The body itself is not kept, only the five values a paste needs to build a new one; a node
    // without a body leaves `body` unset.
    if (const auto& source = from.physicsBody)
        copy->body = BodyParameters{source->categoryBitMask, source->contactTestBitMask,
                                    source->collisionBitMask, source->affectedByGravity, source->isDynamic};
    return copy;
}

// --- removing an element

void sceneEditor::removeElement(const std::shared_ptr<elementNode>& node) {
    // Removing nothing is a no-op.
    if (!node) return;
    // This runs first, while the node is still a child of groundNodes; after removeFromParent
    // below the parent test could no longer see that it was a ground section.
    if (groundNodes && node->parent() == groundNodes.get()) removeFromGroundOrder(*node);
    // Every record the node carries is cleared, then its body, actions and children go before the
    // node leaves its layer.
    node->physicsBody.reset();
    node->obstacleOverrides.reset();
    node->groundSection.reset();
    node->characterOverrides.reset();
    node->animationOverrides.reset();
    node->artifactOverrides.reset();
    node->coinOverrides.reset();
    node->shieldOverrides.reset();
    node->checkPointOverrides.reset();
    node->devices.reset();
    node->soundEffects.reset();
    node->removeAllActions();
    node->removeAllChildren();
    node->removeFromParent();
}

// --- copy, cut, delete

void sceneEditor::copySelectedElement() {
    // The buffer is emptied before it is set, so it ends empty when nothing is selected.
    sceneSettings().setObjectToCopy(nullptr);
    sceneSettings().setObjectToCopy(copiedElement::of(selectedElementNode()));
}

void sceneEditor::deleteSelectedElement(bool copyFirst) {
    // Without an owning tab nothing is copied or removed.
    if (!owningTab_) return;
    const std::shared_ptr<elementNode> node = selectedElementNode();
    // For a cut, the buffer is replaced before the removal clears the node's records; with nothing
    // selected the buffer is left empty.
    if (copyFirst) {
        sceneSettings().setObjectToCopy(nullptr);
        sceneSettings().setObjectToCopy(copiedElement::of(node));
    }
    // With nothing selected the tab is not marked dirty.
    if (!node) return;
    removeElement(node);
    // Only an actual removal reaches this point.
    markTabDirty();
}

// --- paste

void sceneEditor::pasteElement() {
    // An empty buffer pastes nothing.
    const std::shared_ptr<elementNode> source = sceneSettings().objectToCopy();
    if (!source) return;
    // The buffer may hold a plain elementNode rather than a snapshot; then the snapshot pointer is
    // null and the body values are read from the source's live body further down.
    const auto* snapshot = dynamic_cast<const copiedElement*>(source.get());

    auto pasted = elementNode::make();
    // A fresh name, because other elements are looked up by name (see elementNamed in
    // selectElement).
    pasted->name = UUID().uuidString();

    // Without a paste location the copy starts at the origin. The scroll of navigationNodes is
    // added as a positive amount; for example a location x of 200 with navigationNodes at x −300
    // gives 500.
    CGPoint at = sceneSettings().objectToPasteLocation().value_or(CGPoint{});
    at.x += std::abs(navigationNodes ? navigationNodes->position.x : 0);
    // A copy that would land on its source's x (both rounded to one place) is moved 100 to the
    // right. For example, a source at 500.04 and a paste x of 500.0 both round to 500.0, so the
    // copy goes to 600.
    if (trovalinth::rounded(source->position.x, 1) == trovalinth::rounded(at.x, 1)) at.x += 100;
    pasted->position = at;

    // A source without devices gives an empty list. Every device entry is then given the paste
    // point as its position text.
    pasted->devices = source->devices.value_or(std::vector<trovalinth::DeviceProperties>{});
    for (auto& entry : *pasted->devices)
        entry.position = trovalinth::pointText(at.x, at.y);
    pasted->soundEffects = source->soundEffects.value_or(std::vector<trovalinth::GameSound>{});

    // Records taken over as they are; their ids are renewed below.
    pasted->imageOverride = source->imageOverride;
    pasted->obstacleOverrides = source->obstacleOverrides;
    pasted->groundSection = source->groundSection;
    pasted->coinOverrides = source->coinOverrides;
    pasted->shieldOverrides = source->shieldOverrides;
    pasted->checkPointOverrides = source->checkPointOverrides;
    pasted->animationOverrides = source->animationOverrides;
    pasted->artifactOverrides = source->artifactOverrides;
    pasted->characterOverrides = source->characterOverrides;
    pasted->property_objectName = source->property_objectName;
    pasted->property_sceneObjectType = source->property_sceneObjectType;
    pasted->property_useGravity = source->property_useGravity;
    pasted->defaultViewProperties = source->defaultViewProperties;
    pasted->property_hidesBehindObject = source->property_hidesBehindObject;
    pasted->backgroundAssociatedId = source->backgroundAssociatedId;
    pasted->repeatedNode = source->repeatedNode;
    pasted->sequenceId = source->sequenceId;
    // The copy turns and, as a character, acts like its source: the write-back takes an obstacle's
    // rotation and a character's class from these, not from the records copied above.
    pasted->rotationOverrides = source->rotationOverrides;
    pasted->charClassType = source->charClassType;
    // The copy is added unselected, whatever its source's state.
    pasted->activelySelected = false;
    pasted->isSelected = false;
    // The copy is an element of its own: none of its records shares an id with its source's, so the
    // write-back (and anything else that finds a record by its id) never takes one for the other.
    trovalinth::renewIds(pasted->devices);
    trovalinth::renewIds(pasted->soundEffects);
    trovalinth::renewIds(pasted->obstacleOverrides);
    trovalinth::renewIds(pasted->groundSection);
    trovalinth::renewIds(pasted->coinOverrides);
    trovalinth::renewIds(pasted->shieldOverrides);
    trovalinth::renewIds(pasted->checkPointOverrides);
    trovalinth::renewIds(pasted->animationOverrides);
    trovalinth::renewIds(pasted->artifactOverrides);
    trovalinth::renewIds(pasted->characterOverrides);

    // Look and depth follow the source; the place was set above.
    pasted->isHidden = source->isHidden;
    pasted->size = source->size;
    pasted->zPosition = source->zPosition;
    pasted->alpha = source->alpha;
    pasted->texture = source->texture;
    pasted->isUserInteractionEnabled = source->isUserInteractionEnabled;
    pasted->anchorPoint = source->anchorPoint;

    // The kind is read only after property_sceneObjectType has been copied, so it is the source's
    // kind.
    const sceneObjectType kind = pasted->elementType();
    std::optional<copiedElement::BodyParameters> body;
    // A snapshot holds the body values it took when it was made; a plain node's current body is
    // read instead.
    if (snapshot)
        body = snapshot->body;
    else if (const auto& b = source->physicsBody)
        body = copiedElement::BodyParameters{b->categoryBitMask, b->contactTestBitMask, b->collisionBitMask,
                                             b->affectedByGravity, b->isDynamic};
    // A background copy never gets a physics body, even when its source had one.
    if (body && kind != sceneObjectType::background)
        pasted->createPhysicsBody(body->categoryBitMask, body->contactTestBitMask, body->collisionBitMask,
                                  body->affectedByGravity, body->isDynamic);

    // The layer is chosen by kind.
    const std::shared_ptr<SKNode> layer = elementLayer(kind);
    // A ground copy takes the next free sequence number, past every visible and hidden section
    // (see nextGroundSequence).
    if (kind == sceneObjectType::ground) pasted->sequenceId = nextGroundSequence();
    // With no layer for the kind, the copy is dropped and the tab is not marked dirty.
    if (!layer) return;
    layer->addChild(pasted);
    // The copy takes its place from its records, whether its source was copied or cut (a coin with
    // gravity on the ground, as a save writes it).
    pasted->groundCoinPositions();
    // Placing from the records needs the copy to be in its layer already, so this follows
    // addChild.
    pasted->placeFromRecord();
    markTabDirty();
}

// --- selecting by id

void sceneEditor::selectElement(const std::string& uuid) {
    // While the tab is in the middle of a selection, a further request is ignored.
    if (owningTab_ && owningTab_->elementPhase() == selectionPhase::BeingSelected) return;

    // The text is split at each ":", with empty pieces dropped. For example "7:AB" and "7::AB"
    // both give "7" and "AB", while "7:AB:C" gives three pieces and is ignored.
    std::vector<std::string> pieces;
    for (size_t start = 0; start <= uuid.size();) {
        // find gives npos for the last piece; clamping it to the size ends that piece at the end
        // of the text, and start then passes the size, which ends the loop. An empty text gives no
        // pieces.
        const size_t colon = std::min(uuid.find(':', start), uuid.size());
        if (colon > start) pieces.push_back(uuid.substr(start, colon - start));
        start = colon + 1;
    }
    if (pieces.size() != 2) return;

    using Raw = trovalinth::RawValueType<sceneObjectType>;
    // The first piece is the kind's raw number. Text that is not wholly a number, such as "7x",
    // reads as 0.
    Raw raw = 0;
    const std::string& number = pieces[0];
    if (const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), raw);
        error != std::errc() || end != number.data() + number.size())
        raw = 0;
    // Either value may be absent. An unknown raw number gives no kind, and an unreadable id gives
    // no identifier.
    const std::optional<sceneObjectType> kind = trovalinth::fromRawValue<sceneObjectType>(raw);
    const std::optional<UUID> identifier = UUID::fromString(pieces[1]);

    // The shared work once a node is found: clear the current selection, scroll to the node if it
    // is out of sight, then select it.
    const auto select = [this](const std::shared_ptr<elementNode>& node) {
        {
            // The selection resets happen within the guard's scope, which closes before the scroll
            // and the node's own selection.
            const UpdateGuard guard;
            if (owningTab_) {
                owningTab_->setSelectedObject(selectedObjectModel{});
                owningTab_->setElementPhase(selectionPhase::NotSelected);
            }
            sceneSettings().setIsInspectorPresented(false);
            restoreFullOpacity();
            removeSelectionGlow();
        }
        // Out of sight: the node's frame in the scene's coordinates (its layer's scroll included)
        // misses the visible frame.
        const SKNode* layer = node->parent();
        // A node without a parent is tested by its own frame.
        const CGRect inScene = layer ? layer->transformToRoot().applyToBounds(node->frame()) : node->frame();
        // The scene scrolls only when the node is wholly out of view, to the node's position
        // rounded to one place.
        if (!inScene.intersects(frame()))
            setScenePosition(
                publishedElementList::scenePosition,
                CGPoint{trovalinth::rounded(node->position.x, 1), trovalinth::rounded(node->position.y, 1)});
        node->selectElement();
    };

    // A background is found by its associated id in the scrolling layer and then in the pinned
    // one, not by name.
    if (kind == sceneObjectType::background) {
        std::optional<std::shared_ptr<elementNode>> match;
        for (const auto& layer : {backgroundNodes, pinnedBackgroundNodes}) {
            // A non-empty match from the scrolling layer stops the search before the pinned layer.
            if (match && *match) break;
            match.reset();
            if (!layer) continue;
            for (const auto& child : layer->children()) {
                auto element = std::dynamic_pointer_cast<elementNode>(child);
                const std::optional<UUID> id = element ? element->backgroundAssociatedId : std::nullopt;
                // Within one layer, the last child with an equal id is taken.
                if (id == identifier) match = element;
            }
        }
        // The match must hold an actual node; a child that is not an elementNode gives an empty
        // pointer.
        if (match && *match) select(*match);
        return;
    }

    // Every other kind, including an unknown one, is found by the second piece as the node's name.
    if (const auto node = elementNamed(pieces[1])) select(node);
}

} // namespace stagewright
