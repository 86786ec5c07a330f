// Selecting an element: the red glow, the tab's three inspector models filled from the node and the
// records it carries, and the phase Selected.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/output.h"
#include "platform/scene/physics.h"

#include <algorithm>

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

namespace {

// "{x, y }" with both numbers without decimals, as the inspector shows positions and sizes.
std::string wholeNumbers(double a, double b) {
    // Each number is formatted with "%.0f", so 12.6 and 3.2 give "{13, 3 }"; the space before the
    // closing brace is part of the shown text.
    return "{" + trovalinth::format(a, "%.0f") + ", " + trovalinth::format(b, "%.0f") + " }";
}

// Without the record's field the list is empty without any parsing; otherwise the text is parsed
// as an object-class list, and the empty list is the fallback handed to editValueOr.
std::vector<trovalinth::objectClassType> objectClasses(const std::optional<std::string>& text) {
    if (!text) return {};
    return editValueOr(stringList(*text, stringListKind::objectClassList),
                       std::vector<trovalinth::objectClassType>{});
}

// Unlike objectClasses, a missing field is still parsed, as the empty string, through the
// ground-angle list kind.
std::vector<trovalinth::groundPhysicsAngleType> groundAngles(const std::optional<std::string>& text) {
    return editValueOr(stringList(text.value_or(""), stringListKind::groundAngleList),
                       std::vector<trovalinth::groundPhysicsAngleType>{});
}

// The member pointer picks one of the mask strings (category, collision or contact), so one helper
// serves every mask. A missing record or a missing chosen field gives an empty list.
std::vector<trovalinth::collisionTypes>
collisions(const std::optional<trovalinth::CollisionDetection>& masks,
           std::optional<std::string> trovalinth::CollisionDetection::*field) {
    if (!masks || !((*masks).*field)) return {};
    return trovalinth::typeToList<trovalinth::typeList::collisionType>(*((*masks).*field));
}

// The hit count an obstacle or character has: its own record's, else its definition's, else 1 (what the
// game gives it). Showing anything else would let the next press write over the stored count.
template <class Record, class Own> int64_t storedHits(const elementNode& node, const Own& own) {
    if (own && own->allowedTimesToHit) return *own->allowedTimesToHit;
    if (node.defaultViewProperties)
        if (const auto* definition = std::get_if<Record>(&*node.defaultViewProperties))
            if (definition->allowedTimesToHit) return *definition->allowedTimesToHit;
    return 1;
}

// Both a missing name and a name that from<E> does not recognise give the fallback.
template <class E> E caseNamed(const std::optional<std::string>& text, E fallback) {
    if (!text) return fallback;
    return trovalinth::from<E>(*text).value_or(fallback);
}

// The base definition of the element and the device model (the node's "defaultDevice" entry).
void fillDefinitionAndDevices(const elementNode& node, bool withRandomRange, selectedObjectModel& object,
                              selectedDeviceModel& device) {
    // The element's kind decides which alternative of the held definition is read and which
    // workspace list the base definition is looked up in.
    const sceneObjectType kind = node.elementType();
    const ElementDefinition* held = node.defaultViewProperties ? &*node.defaultViewProperties : nullptr;
    std::optional<trovalinth::DeviceProperties> baseEntry;
    if (kind == sceneObjectType::obstacles) {
        const auto* own = held ? std::get_if<trovalinth::Obstacle>(held) : nullptr;
        // Without an own obstacle record the lookup runs with an empty name. The base found
        // supplies only devicesDefaultBase and usePhysics.
        const auto base = firstRecord(own ? own->elementName.value_or("") : "", workspaceObstacles);
        if (base && base->devices) baseEntry = defaultDeviceEntry(*base->devices);
        if (own) object.defaultViewProperties = ElementDefinition(*own);
        // usePhysics is set only for obstacles: the base definition's flag wins, then the node's
        // obstacle record, then true.
        if (base && base->usePhysics)
            object.usePhysics = *base->usePhysics;
        else if (node.obstacleOverrides && node.obstacleOverrides->usePhysics)
            object.usePhysics = *node.obstacleOverrides->usePhysics;
        else
            object.usePhysics = true;
    } else if (kind == sceneObjectType::character) {
        const auto* own = held ? std::get_if<trovalinth::Character>(held) : nullptr;
        const auto base = firstRecord(own ? own->elementName.value_or("") : "", workspaceCharacters);
        if (base && base->devices) baseEntry = defaultDeviceEntry(*base->devices);
        if (own) object.defaultViewProperties = ElementDefinition(*own);
    } else {
        const auto* own = held ? std::get_if<trovalinth::GenericObject>(held) : nullptr;
        const auto base = firstRecord(own ? own->elementName.value_or("") : "", workspaceObjects);
        if (base && base->devices) baseEntry = defaultDeviceEntry(*base->devices);
        if (own) object.defaultViewProperties = ElementDefinition(*own);
    }
    // The base's default-device entry is kept apart from the node's own entry, which fills all the
    // other device fields below.
    device.devicesDefaultBase = baseEntry;

    // Every device field reads the node's own default-device entry; with no device list the entry
    // is empty and all fields fall to their zero defaults.
    const std::optional<trovalinth::DeviceProperties> entry =
        node.devices ? defaultDeviceEntry(*node.devices) : std::nullopt;
    // A missing entry or a missing field yields a zero point; size below does the same for sizes.
    auto point = [&](std::optional<std::string> trovalinth::DeviceProperties::*field) {
        return entry && (*entry).*field ? trovalinth::toCGPoint(*((*entry).*field)) : CGPoint{};
    };
    auto size = [&](std::optional<std::string> trovalinth::DeviceProperties::*field) {
        return entry && (*entry).*field ? trovalinth::toCGSize(*((*entry).*field)) : CGSize{};
    };
    using D = trovalinth::DeviceProperties;
    device.altPosition = point(&D::altPosition);
    device.digitSize = size(&D::digitSize);
    device.distance = point(&D::distance);
    device.offsetEdge = point(&D::offsetEdge);
    device.fontSize = entry && entry->fontSize ? *entry->fontSize : 0;
    device.offset = point(&D::offset);
    device.offsetHealthBar = point(&D::offsetHealthBar);
    device.position = entry && entry->position ? trovalinth::toCGPosition(*entry->position, 1) : CGPoint{};
    // The random range is written only when selecting from the scene; otherwise the model keeps
    // its own default. A missing range shows "<0...0>,<0...0>".
    if (withRandomRange)
        device.randomPositionRange =
            entry && entry->randomPositionRange ? *entry->randomPositionRange : "<0...0>,<0...0>";
    device.selectorSize = size(&D::selectorSize);
    device.size = size(&D::size);
    // Each zero side counts as 1 in the ratio. A size of {200, 100} gives 2, {0, 50} gives 1/50 =
    // 0.02, and no size at all gives 1.
    const CGSize ratioSize = entry && entry->size ? trovalinth::toCGSize(*entry->size) : CGSize{};
    device.aspectRatio =
        (ratioSize.width != 0 ? ratioSize.width : 1) / (ratioSize.height != 0 ? ratioSize.height : 1);

    // Without an entry nothing counts as inherited and the list stays empty.
    if (!entry) return;
    // Each field the entry actually stores is listed in device.inherited, in the order of this
    // table; the random range counts only when withRandomRange is set.
    const std::pair<bool, publishedElementList> present[] = {
        {entry->altPosition.has_value(), publishedElementList::altPosition},
        {entry->distance.has_value(), publishedElementList::distance},
        {entry->offset.has_value(), publishedElementList::offset},
        {entry->position.has_value(), publishedElementList::position},
        {withRandomRange && entry->randomPositionRange.has_value(),
         publishedElementList::randomPositionRange},
        {entry->offsetEdge.has_value(), publishedElementList::offsetEdge},
        {entry->fontSize.has_value(), publishedElementList::fontSize},
        {entry->offsetHealthBar.has_value(), publishedElementList::offsetHealthBar},
        {entry->size.has_value(), publishedElementList::size},
        {entry->selectorSize.has_value(), publishedElementList::selectorSize},
        {entry->digitSize.has_value(), publishedElementList::digitSize},
    };
    for (const auto& [has, identifier] : present)
        if (has) device.inherited.push_back(identifier);
}

// A character's target distances, from its own record (zero where it stores none).
void fillTargetDistances(const elementNode& node, selectedAnimationModel& a) {
    // Only characters with a target-distance record write these fields; every other node leaves
    // the model's defaults.
    if (node.elementType() != sceneObjectType::character) return;
    if (!node.characterOverrides || !node.characterOverrides->targetDistances) return;
    const trovalinth::TargetDistances& t = *node.characterOverrides->targetDistances;
    // A missing distance gives a zero point; a missing move speed gives 0.
    const auto point = [](const std::optional<std::string>& text) {
        return text ? trovalinth::toCGPoint(*text) : CGPoint{};
    };
    a.target_maximumRange = point(t.maximumRange);
    a.target_near = point(t.near);
    a.target_move = point(t.move);
    a.target_attack = point(t.attack);
    a.target_toss = point(t.toss);
    a.target_moveSpeed = t.moveSpeed.value_or(0);
}

// The animation model, and a default-device entry for every cycle-end entry without a device list.
void fillAnimation(elementNode& node, selectedAnimationModel& a) {
    // With no animation record the model keeps its defaults, and cycle-end entries get no device
    // list.
    if (!node.animationOverrides) return;
    // x is a copy of the node's record, so the device lists added to the node's entries further
    // down never appear in x or in c.
    const trovalinth::AnimationProperty x = *node.animationOverrides;
    // A missing frequency shows as "none".
    a.animationFrequency = x.frequency.value_or("none");
    a.moveDirection = x.moveDirection.value_or("");
    a.changePhysics = x.changePhysics.value_or(false);
    a.noPhysicsFirstFrame = x.noPhysicsFirstFrame.value_or(false);
    a.noPhysicsLastFrame = x.noPhysicsLastFrame.value_or(false);
    a.animationFrameStart = x.animationFrameStart.value_or(0);
    a.horizontalFlip = x.horizontalFlip.value_or(false);
    a.verticalFlip = x.verticalFlip.value_or(false);
    const CGPoint velocity = x.velocity ? trovalinth::toCGPoint(*x.velocity) : CGPoint{};
    a.velocity = {velocity.x, velocity.y};
    // The wait and delay fields are written only when their sub-record exists; each missing value
    // inside one shows 0.
    if (const auto& w = x.waitPerAnimationFrame) {
        a.waitPerFrame_initial = w->initial.value_or(0);
        a.waitPerFrame_idle = w->idle.value_or(0);
        a.waitPerFrame_move = w->move.value_or(0);
        a.waitPerFrame_attack = w->attack.value_or(0);
        a.waitPerFrame_toss = w->toss.value_or(0);
        a.waitPerFrame_cycleEnd = w->cycleEnd.value_or(0);
    }
    if (const auto& d = x.delays) {
        a.delay_fade = d->fade.value_or(0);
        a.delay_initial = d->initial.value_or(0);
        a.delay_idle = d->idle.value_or(0);
        a.delay_cycleEnd = d->cycleEnd.value_or(0);
        a.delay_movement = d->movement.value_or(0);
        // A missing range text leaves both bounds as the model had them.
        auto range = [](const std::optional<std::string>& text, CGFloat& lower, CGFloat& upper) {
            if (!text) return;
            const auto r = trovalinth::toCGFloatRange(*text);
            lower = r.lowerBound;
            upper = r.upperBound;
        };
        range(d->initialRange, a.delay_initialRange_lower, a.delay_initialRange_upper);
        range(d->idleRange, a.delay_idleRange_lower, a.delay_idleRange_upper);
        range(d->cycleEndRange, a.delay_cycleEndRange_lower, a.delay_cycleEndRange_upper);
        range(d->movementRange, a.delay_movementRange_lower, a.delay_movementRange_upper);
        range(d->fadeRange, a.delay_fadeRange_lower, a.delay_fadeRange_upper);
    }
    // Without a cycle-end list no ids are appended and no End_ field is written.
    if (!x.cycleEndProperties) return;
    const auto& entries = *x.cycleEndProperties;
    // Ids are appended before the empty check, so an empty list still reaches appendCycleEndIds.
    appendCycleEndIds(entries, a);
    if (entries.empty()) return;

    // Only the first entry fills the End_ fields.
    const trovalinth::CycleEndProperties& c = entries.front();
    a.End_SelectedId = c.id ? c.id->uuidString() : "";
    a.End_atlasName = c.atlasName.value_or("");
    a.End_obstacleAffected = c.obstacleAffected.value_or("");
    a.End_fadeObstacle = c.fadeObstacle.value_or(false);
    a.End_removeFromParentAtEnd = c.removeFromParentAtEnd.value_or(false);
    a.End_animationDuration = c.animationDuration.value_or(0);
    a.End_zPosition = c.zPosition.value_or(0);
    // The class list is converted here directly with typeToList, not parsed through objectClasses
    // as in fillKind.
    a.End_objectClassType =
        c.objectClassType ? trovalinth::typeToList<trovalinth::typeList::objectClassType>(*c.objectClassType)
                          : std::vector<trovalinth::objectClassType>{};
    a.End_category = collisions(c.collisionMasks, &trovalinth::CollisionDetection::category);
    a.End_collision = collisions(c.collisionMasks, &trovalinth::CollisionDetection::collision);
    a.End_contact = collisions(c.collisionMasks, &trovalinth::CollisionDetection::contact);
    a.End_physics = c.physics.value_or(trovalinth::PhysicsProperty{});

    // Every cycle-end entry gets a device list, so the cycle-end editor finds the default device.
    auto& ownEntries = *node.animationOverrides->cycleEndProperties;
    // This loop changes the node's own entries, not the copy x, so the added device lists stay on
    // the node after selection.
    for (auto& entry : ownEntries) {
        if (entry.devices) continue;
        // A new entry gets the default device's name and a "{0,0}" size.
        trovalinth::DeviceProperties fresh;
        fresh.deviceName = std::string(trovalinth::toString(trovalinth::deviceName::defaultDevice));
        fresh.size = "{0,0}";
        entry.devices = std::vector{fresh};
    }

    // The size of the first entry as it was read (before it got a device list above).
    if (const auto first = c.devices ? defaultDeviceEntry(*c.devices) : std::nullopt) {
        // The first entry is read from the copy c. An entry that had no device list before the
        // loop leaves End_size and End_aspectRatio at the model's defaults.
        a.End_size = first->size ? trovalinth::toCGSize(*first->size) : CGSize{};
        // The same rule as the device ratio applies: zero sides count as 1.
        a.End_aspectRatio =
            (a.End_size.width != 0 ? a.End_size.width : 1) / (a.End_size.height != 0 ? a.End_size.height : 1);
    }
}

// The fields of the object model that depend on the element's kind.
void fillKind(elementNode& node, sceneEditor* scene, projectTab* tab, selectedObjectModel& o) {
    // Each kind writes only its own fields; levelEnd, phaseEnd and none keep the model's defaults.
    switch (node.elementType()) {
    case sceneObjectType::obstacles: {
        // Without an obstacle record the fields fall back to visible true, false flags, 0 counts
        // and empty text.
        const auto& r = node.obstacleOverrides;
        o.objectClassType =
            r ? objectClasses(r->objectClassType) : std::vector<trovalinth::objectClassType>{};
        // Obstacles show only the category mask; characters show all three masks.
        o.category = r ? collisions(r->collisionMasks, &trovalinth::CollisionDetection::category)
                       : std::vector<trovalinth::collisionTypes>{};
        o.soundEffects = node.soundEffects.value_or(std::vector<trovalinth::GameSound>{});
        o.physics = node.physics.value_or(trovalinth::PhysicsProperty{});
        if (r && r->rotationProperties) {
            const auto& rotation = *r->rotationProperties;
            o.rotation = rotation.rotation.value_or(0);
            o.rotateDuration = rotation.rotateDuration.value_or(0);
            o.rotateDelay = rotation.rotateDelay.value_or(0);
            o.rotateCount = rotation.rotateCount.value_or(0);
            o.rotateForever = rotation.rotateForever.value_or(false);
            o.rotationPin = rotation.rotationPin.value_or(false);
            // A missing rotate type is parsed as "none", and an unknown name also falls back to
            // none.
            o.rotateType = caseNamed(std::optional<std::string>(rotation.rotateType.value_or("none")),
                                     trovalinth::rotationType::none);
        }
        o.isVisible = r ? r->isVisible.value_or(true) : true;
        o.usePrecision = r ? r->usePrecision.value_or(false) : false;
        o.darken = r ? r->darken.value_or(false) : false;
        o.objectActsOn = r ? r->objectActsOn.value_or("") : "";
        o.callbackFunction = r ? r->callbackFunction.value_or("") : "";
        o.repeatCount = r ? r->repeatCount.value_or(0) : 0;
        o.allowedTimesToHit = storedHits<trovalinth::Obstacle>(node, r);
        break;
    }
    case sceneObjectType::character: {
        const auto& r = node.characterOverrides;
        o.objectClassType =
            r ? objectClasses(r->objectClassType) : std::vector<trovalinth::objectClassType>{};
        // A node without a character class shows friendly.
        o.charClassType = node.charClassType.value_or(trovalinth::characterClassType::friendly);
        // The masks are copied into an optional so that a missing record and missing masks both
        // reach collisions as empty.
        const std::optional<trovalinth::CollisionDetection> masks = r ? r->collisionMasks : std::nullopt;
        o.contact = collisions(masks, &trovalinth::CollisionDetection::contact);
        o.category = collisions(masks, &trovalinth::CollisionDetection::category);
        o.collision = collisions(masks, &trovalinth::CollisionDetection::collision);
        o.soundEffects = node.soundEffects.value_or(std::vector<trovalinth::GameSound>{});
        o.isVisible = r ? r->isVisible.value_or(true) : true;
        o.allowedTimesToHit = storedHits<trovalinth::Character>(node, r);
        break;
    }
    // Checkpoints fill only their visibility.
    case sceneObjectType::checkpoint:
        o.isVisible = node.checkPointOverrides ? node.checkPointOverrides->isVisible.value_or(true) : true;
        break;
    case sceneObjectType::coin: {
        const auto& r = node.coinOverrides;
        o.stacked = r ? r->stack.value_or(false) : false;
        o.repeatCount = r ? r->repeatCount.value_or(0) : 0;
        o.isVisible = r ? r->isVisible.value_or(true) : true;
        break;
    }
    case sceneObjectType::shield: {
        const auto& r = node.shieldOverrides;
        o.timed = r ? r->timed.value_or(0) : 0;
        o.isVisible = r ? r->isVisible.value_or(true) : true;
        break;
    }
    case sceneObjectType::artifact: {
        const auto& r = node.artifactOverrides;
        o.objectClassType =
            r ? objectClasses(r->objectClassType) : std::vector<trovalinth::objectClassType>{};
        o.isVisible = r ? r->isVisible.value_or(true) : true;
        break;
    }
    case sceneObjectType::ground: {
        const auto& g = node.groundSection;
        o.isVisible = g ? g->isVisible.value_or(true) : true;
        o.zPosition = g ? g->zPosition.value_or(0) : 0;
        // A missing ground type is parsed as "Ground", and an unknown name falls back to Ground
        // too.
        o.groundType = caseNamed(std::optional<std::string>(g && g->groundType ? *g->groundType : "Ground"),
                                 trovalinth::groundBaseType::Ground);
        o.distance = g && g->distance ? trovalinth::toCGSize(*g->distance) : CGSize{};
        o.image = g ? g->image.value_or("") : "";
        o.imageBottomLayer = g ? g->imageBottomLayer.value_or("") : "";
        o.repeatCount = g ? g->repeatCount.value_or(0) : 0;
        // Without a ground section the angles are parsed from an empty string.
        o.groundPhysicsAngleType = groundAngles(g ? g->groundPhysicsAngleType : std::nullopt);
        o.stacked = g ? g->stack.value_or(false) : false;
        break;
    }
    case sceneObjectType::background: {
        // Dimming and the background fields need both a tab and a scene; without them only the
        // alpha below is set.
        if (tab && scene && scene->backgroundNodes) dimNodes(scene->backgroundNodes->children());
        if (tab && scene && scene->backgroundList && scene->backgroundList->backgrounds) {
            // When no background record matches the node, the background fields stay at the
            // model's defaults.
            if (const auto b = associatedBackgroundImage(*scene->backgroundList->backgrounds, &node)) {
                o.backgroundSelectedId = node.backgroundAssociatedId.value_or(UUID());
                o.image = b->image.value_or("");
                o.pinned = b->pinned.value_or(false);
                o.backgroundScrollOrientation =
                    caseNamed(b->scrollOrientation, trovalinth::scrollOrientationType::horizontal);
                o.speed = b->speed.value_or(0);
                // A missing background z position shows 1.0, unlike the 0 used for ground.
                o.zPosition = b->zPosition.value_or(1.0);
                o.isVisible = b->isVisible.value_or(true);
                // Ranges are cleared and then rebuilt from the record, in the record's order.
                o.pinnedRanges.clear();
                if (b->pinnedRanges)
                    for (const auto& pinned : *b->pinnedRanges) {
                        pinnedRangeValue value;
                        value.id = pinned.id.value_or(UUID());
                        // A missing range text is read as "0...0", so both bounds are 0.
                        value.range = trovalinth::toCGFloatRange(pinned.range.value_or("0...0"));
                        value.lowerBound = value.range.lowerBound;
                        value.upperBound = value.range.upperBound;
                        o.pinnedRanges.push_back(value);
                    }
            }
        }
        // This is set after the dimming, so the selected background ends fully opaque even if it
        // is among the dimmed children.
        node.alpha = 1.0;
        break;
    }
    case sceneObjectType::levelEnd:
    case sceneObjectType::phaseEnd:
    case sceneObjectType::none:
        break;
    }
}

} // namespace

// The list is emptied before any glow is removed; nodes already freed are skipped.
void sceneEditor::removeSelectionGlow() {
    for (const auto& weak : std::exchange(glowing_, {}))
        if (const auto node = weak.lock()) removeGlow(*node);
}

// Each node is remembered at most once, and nodes are compared by locking their weak references.
// The node must already be owned by a shared pointer.
void sceneEditor::noteSelectionGlow(elementNode& node) {
    const auto shared = std::static_pointer_cast<elementNode>(node.shared_from_this());
    const bool known = std::any_of(glowing_.begin(), glowing_.end(),
                                   [&](const auto& weak) { return weak.lock() == shared; });
    if (!known) glowing_.push_back(shared);
}

// Glows are kept with the most recently used one at the front, so a node that is selected again
// gets its glow back without rebuilding it.
std::shared_ptr<SKNode> sceneEditor::glowFor(elementNode& node) {
    // A glow holds one effect node holding the red copy of the picture it was made of.
    const auto madeFor = [&](const SKNode& glow) {
        // A glow that is still attached somewhere, or that has any other shape, is not reused.
        if (glow.parent() || glow.children().size() != 1) return false;
        const auto& effect = glow.children().front();
        if (effect->children().size() != 1) return false;
        const auto* copy = dynamic_cast<const SKSpriteNode*>(effect->children().front().get());
        // A glow made before the node's picture or size changed fails this check and is built
        // anew.
        return copy && copy->texture.get() == node.texture.get() && copy->size == node.size;
    };
    const auto kept = std::find_if(keptGlows_.begin(), keptGlows_.end(), [&](const KeptGlow& k) {
        return k.glow && k.node.lock().get() == &node && madeFor(*k.glow);
    });
    if (kept != keptGlows_.end()) {
        // The found glow moves to the front while the others keep their order.
        std::rotate(keptGlows_.begin(), kept, kept + 1);
        return keptGlows_.front().glow;
    }
    // Otherwise the last, least recently used slot is rotated to the front and overwritten, so the
    // number of kept glows does not change here.
    std::rotate(keptGlows_.begin(), keptGlows_.end() - 1, keptGlows_.end());
    keptGlows_.front() = {std::static_pointer_cast<elementNode>(node.shared_from_this()),
                          makeSelectionGlow(node)};
    return keptGlows_.front().glow;
}

// This is true only when some remembered node is still alive and still has its glow.
bool sceneEditor::showsSelectionGlow() const {
    return std::any_of(glowing_.begin(), glowing_.end(), [](const auto& weak) {
        const auto node = weak.lock();
        return node && hasGlow(*node);
    });
}

// The selection of one node into the inspector of the tab that owns the node's scene.
static void selectIntoInspector(elementNode& node, sceneEditor* scene, bool fromScene) {
    projectTab* tab = scene ? scene->owningTab() : nullptr;
    // Selecting the same name again while the tab is already Selected does nothing. Nodes are
    // compared by name only.
    if (tab && tab->selectedObject().name == node.name && tab->elementPhase() == selectionPhase::Selected)
        return;
    // Filling the models is no edit: the inspector takes the new values as seen.
    const UpdateGuard guard;
    printLine(timestamp() + ": Start");

    // This path serves a call from the element itself. A scene call already handles its own glow
    // state, so this step is skipped for it.
    if (!fromScene) {
        // Another element that still shows the glow loses it, and with it the selection.
        if (scene && scene->showsSelectionGlow()) {
            // The tab's phase drops to NotSelected before the old glows go.
            if (tab) tab->setElementPhase(selectionPhase::NotSelected);
            scene->removeSelectionGlow();
        }
        node.activelySelected = true;
    }

    sceneSettings().setIsInspectorPresented(true);

    // Before a node gets a glow, the glows of the scene holding it are removed; that scene is
    // looked for two levels up. If that ancestor is not a scene editor, nothing is removed first.
    if (!hasGlow(node)) {
        if (auto* glowScene = node.parent() ? dynamic_cast<sceneEditor*>(node.parent()->parent()) : nullptr)
            glowScene->removeSelectionGlow();
        renewSelectionGlow(node);
    }

    if (scene) scene->rememberElement(std::static_pointer_cast<elementNode>(node.weak_from_this().lock()));

    // The models are built fresh on every selection, so a field that no fill step writes shows the
    // model's default.
    selectedObjectModel object;
    selectedDeviceModel device;
    selectedAnimationModel animation;
    object.type = node.elementType();
    object.property_objectName = node.property_objectName.value_or("");
    object.name = node.name;
    object.real_Position = wholeNumbers(node.position.x, node.position.y);
    object.displayedSize = wholeNumbers(node.size.width, node.size.height);
    object.zPosition = node.zPosition;
    object.alpha = node.alpha;
    // A node without a physics body counts as not dynamic.
    object.isDynamic = node.physicsBody ? node.physicsBody->isDynamic : false;
    object.useGravity = node.property_useGravity;
    object.image = node.imageOverride.value_or("");

    // The fill steps run in this order. The scene-or-element flag doubles as the switch for the
    // random position range.
    fillDefinitionAndDevices(node, fromScene, object, device);
    fillAnimation(node, animation);
    fillTargetDistances(node, animation);
    // The sound list is emptied here; fillKind sets it again only for obstacles and characters.
    object.soundEffects.clear();
    object.effectSelected = UUID().uuidString();
    fillKind(node, scene, tab, object);

    // Without a tab the filled models are dropped. The phase is set last, after all three models
    // are in place.
    if (tab) {
        tab->setSelectedObject(std::move(object));
        tab->setSelectedDeviceObject(std::move(device));
        tab->setSelectedAnimationObject(std::move(animation));
        tab->setElementPhase(selectionPhase::Selected);
    }
    printLine(timestamp() + ": END");
}

void sceneEditor::selectNode(const std::shared_ptr<elementNode>& node) {
    // A null node is ignored. A scene call passes fromScene true, so other glows and
    // activelySelected are left alone.
    if (!node) return;
    selectIntoInspector(*node, this, true);
}

void elementNode::selectElement() {
    // editorScene may give no scene; then there is no tab, and only the glow and the inspector
    // flag change.
    selectIntoInspector(*this, editorScene(), false);
}

} // namespace stagewright
