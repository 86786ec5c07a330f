// Live edits of the background layers with their pinned ranges, of the selected element's animation
// and of its cycle-end entries. Each applies one committed inspector edit to the scene's working copy
// (the background list, or the records the selected node carries) at once; the tab's level receives
// them when the scene is written back.

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/numbertext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stagewright {

using trovalinth::AnimationProperty;
using trovalinth::BackgroundImage;
using trovalinth::CycleEndProperties;
using trovalinth::Delays;
using trovalinth::PinnedRange;
using trovalinth::sceneObjectType;
using trovalinth::WaitPerAnimationFrame;

namespace {

using Pub = publishedElementList;

// --- range texts ------------------------------------------------------------------------------------

// The bounds of a range text as they are written, each on its own: the text without "<" and ">",
// split at "..." into exactly two non-empty pieces, each read as a number once its "," are dropped. A
// bound that cannot be read is absent. Unlike the range parser, a lower bound above the upper one is
// kept, so editing one bound never loses the other.
struct WrittenBounds {
    // Each bound is absent on its own when its piece cannot be read, so the other bound is still
    // kept.
    std::optional<double> lower;
    std::optional<double> upper;
};

// Drops every occurrence of each listed character.
std::string without(std::string_view text, std::string_view characters) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (characters.find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

// For example "<1,000...5>" is stripped to "1,000...5", which gives the pieces "1,000" and "5" and
// so the bounds 1000 and 5. "3...2" keeps both bounds as 3 and 2.
WrittenBounds writtenBounds(const std::optional<std::string>& text) {
    if (!text) return {};
    const std::string stripped = without(*text, "<>");
    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty pieces are skipped. So "...5" gives one piece and no bounds, and "1...2...3" gives
    // three pieces and no bounds.
    while (start <= stripped.size()) {
        const size_t dots = stripped.find("...", start);
        const size_t end = dots == std::string::npos ? stripped.size() : dots;
        if (end > start) pieces.push_back(stripped.substr(start, end - start));
        if (dots == std::string::npos) break;
        start = dots + 3;
    }
    if (pieces.size() != 2) return {};
    const auto read = [](const std::string& piece) -> std::optional<double> {
        const auto number = platform::parseDouble(without(piece, ","));
        // An infinite or NaN reading counts as unreadable.
        if (!number || !std::isfinite(*number)) return std::nullopt;
        return number;
    };
    return {read(pieces[0]), read(pieces[1])};
}

// Both bounds are written with numberText, joined by "...".
std::string rangeText(double lower, double upper) {
    return platform::numberText(lower) + "..." + platform::numberText(upper);
}

// The range text after one bound is set: the edited bound from `value` (0 when it is no number), the
// other one kept as written (0 when there is none).
std::string withBound(const std::optional<std::string>& text, bool lower, const EditValue& value) {
    // For example, with the text "2...9", setting the lower bound to 4 gives "4...9". Setting the
    // upper bound on a text with no readable bounds to 6 gives "0...6".
    const double bound = editValueOr<double>(value, 0.0);
    const WrittenBounds written = writtenBounds(text);
    return lower ? rangeText(bound, written.upper.value_or(0)) : rangeText(written.lower.value_or(0), bound);
}

// --- backgrounds ------------------------------------------------------------------------------------

BackgroundImage* backgroundWithId(std::optional<trovalinth::Background>& list,
                                  const std::optional<platform::UUID>& id) {
    // Null when there is no list, the list has no layers, or no layer has this id.
    if (!list || !list->backgrounds) return nullptr;
    for (auto& image : *list->backgrounds)
        if (image.id == id) return &image;
    return nullptr;
}

// The inspector's entry for a record range (a range without id gets a fresh one, in the model only).
pinnedRangeValue modelRange(const PinnedRange& range) {
    // Missing range text is read as "0...0". A range without an id gets a new UUID on every call,
    // so its model id changes each time the model is rebuilt.
    pinnedRangeValue value;
    value.id = range.id.value_or(platform::UUID());
    value.range = trovalinth::toCGFloatRange(range.range.value_or("0...0"));
    value.lowerBound = value.range.lowerBound;
    value.upperBound = value.range.upperBound;
    return value;
}

std::vector<pinnedRangeValue> modelRanges(const std::optional<std::vector<PinnedRange>>& ranges) {
    std::vector<pinnedRangeValue> out;
    if (ranges)
        for (const auto& range : *ranges)
            out.push_back(modelRange(range));
    return out;
}

// A negative index is rejected before the cast to unsigned, so it cannot wrap around to a large
// value.
bool validIndex(int64_t index, size_t size) {
    return index >= 0 && static_cast<uint64_t>(index) < size;
}

// --- animations -------------------------------------------------------------------------------------

// A frame number: an integer as it is, a number truncated toward zero (clamped to the integer range, a
// value that is not a number giving 0), anything else 0.
int64_t frameNumber(const EditValue& value) {
    // For example 3.9 gives 3, −3.9 gives −3, and 1e30 gives the largest int64_t.
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* i = std::get_if<int32_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        if (std::isnan(*d)) return 0;
        // 2^63 is exact as a double. Values at or beyond the integer range are clamped here,
        // because casting them to int64_t would be undefined.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (*d >= limit) return std::numeric_limits<int64_t>::max();
        if (*d < -limit) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(std::trunc(*d));
    }
    return 0;
}

// A pointer to the timing field the property names. Null for any other property, so the caller
// tries the next table.
std::optional<double> WaitPerAnimationFrame::*waitField(Pub property) {
    switch (property) {
    case Pub::waitPerFrame_initial:
        return &WaitPerAnimationFrame::initial;
    case Pub::waitPerFrame_idle:
        return &WaitPerAnimationFrame::idle;
    case Pub::waitPerFrame_move:
        return &WaitPerAnimationFrame::move;
    case Pub::waitPerFrame_attack:
        return &WaitPerAnimationFrame::attack;
    case Pub::waitPerFrame_toss:
        return &WaitPerAnimationFrame::toss;
    case Pub::waitPerFrame_cycleEnd:
        return &WaitPerAnimationFrame::cycleEnd;
    default:
        return nullptr;
    }
}

// The same for the single delay values. The range bounds are handled by delayBound.
std::optional<double> Delays::*delayField(Pub property) {
    switch (property) {
    case Pub::delay_fade:
        return &Delays::fade;
    case Pub::delay_initial:
        return &Delays::initial;
    case Pub::delay_idle:
        return &Delays::idle;
    case Pub::delay_movement:
        return &Delays::movement;
    case Pub::delay_cycleEnd:
        return &Delays::cycleEnd;
    default:
        return nullptr;
    }
}

// The range text a delay bound edit writes, and whether the edit is of the lower bound.
struct DelayBound {
    // Both the lower and the upper edit of one range name the same text field.
    std::optional<std::string> Delays::*field;
    bool lower;
};

// Nothing when the property is not a delay range bound.
std::optional<DelayBound> delayBound(Pub property) {
    switch (property) {
    case Pub::delay_fadeRange_lower:
        return DelayBound{&Delays::fadeRange, true};
    case Pub::delay_fadeRange_upper:
        return DelayBound{&Delays::fadeRange, false};
    case Pub::delay_initialRange_lower:
        return DelayBound{&Delays::initialRange, true};
    case Pub::delay_initialRange_upper:
        return DelayBound{&Delays::initialRange, false};
    case Pub::delay_idleRange_lower:
        return DelayBound{&Delays::idleRange, true};
    case Pub::delay_idleRange_upper:
        return DelayBound{&Delays::idleRange, false};
    case Pub::delay_movementRange_lower:
        return DelayBound{&Delays::movementRange, true};
    case Pub::delay_movementRange_upper:
        return DelayBound{&Delays::movementRange, false};
    case Pub::delay_cycleEndRange_lower:
        return DelayBound{&Delays::cycleEndRange, true};
    case Pub::delay_cycleEndRange_upper:
        return DelayBound{&Delays::cycleEndRange, false};
    default:
        return std::nullopt;
    }
}

// The animation's on/off fields; null for any other property.
std::optional<bool> AnimationProperty::*flagField(Pub property) {
    switch (property) {
    case Pub::changePhysics:
        return &AnimationProperty::changePhysics;
    case Pub::noPhysicsFirstFrame:
        return &AnimationProperty::noPhysicsFirstFrame;
    case Pub::noPhysicsLastFrame:
        return &AnimationProperty::noPhysicsLastFrame;
    case Pub::horizontalFlip:
        return &AnimationProperty::horizontalFlip;
    case Pub::verticalFlip:
        return &AnimationProperty::verticalFlip;
    default:
        return nullptr;
    }
}

// The point field of a character's target distances that an edit names (none for the move speed).
struct TargetField {
    // Left null for the move speed, which is stored as a number rather than point text.
    std::optional<std::string> trovalinth::TargetDistances::*point = nullptr;
};

// An empty result means the property is not a target edit. A result with a null point means the
// move speed.
std::optional<TargetField> targetField(Pub property) {
    using trovalinth::TargetDistances;
    switch (property) {
    case Pub::target_maximumRange:
        return TargetField{&TargetDistances::maximumRange};
    case Pub::target_near:
        return TargetField{&TargetDistances::near};
    case Pub::target_move:
        return TargetField{&TargetDistances::move};
    case Pub::target_attack:
        return TargetField{&TargetDistances::attack};
    case Pub::target_toss:
        return TargetField{&TargetDistances::toss};
    case Pub::target_moveSpeed:
        return TargetField{};
    default:
        return std::nullopt;
    }
}

// --- cycle-end entries ------------------------------------------------------------------------------

CycleEndProperties* entryWithKey(std::optional<std::vector<CycleEndProperties>>& entries,
                                 const std::string& key) {
    // An entry is matched by the text of its id, so an entry without an id never matches.
    if (!entries) return nullptr;
    for (auto& entry : *entries)
        if (entry.id && entry.id->uuidString() == key) return &entry;
    return nullptr;
}

// The keys are built by appendCycleEndIds into a scratch model, and only its list is kept.
std::vector<std::string> entryKeys(const std::optional<std::vector<CycleEndProperties>>& entries) {
    selectedAnimationModel keys;
    if (entries) appendCycleEndIds(*entries, keys);
    return std::move(keys.End_List);
}

// Absent text gives no cases.
template <trovalinth::typeList K>
std::vector<trovalinth::TypeListElement<K>> casesOf(const std::optional<std::string>& text) {
    if (!text) return {};
    return trovalinth::typeToList<K>(*text);
}

// The masks record and its named text field are both optional; either one missing gives no cases.
std::vector<collisionTypes> maskCases(const std::optional<trovalinth::CollisionDetection>& masks,
                                      std::optional<std::string> trovalinth::CollisionDetection::*field) {
    if (!masks) return {};
    return casesOf<trovalinth::typeList::collisionType>((*masks).*field);
}

// The row values of the editor loaded from one entry.
void loadEntry(const CycleEndProperties& entry, selectedAnimationModel& model) {
    using trovalinth::CollisionDetection;
    // Each missing value shows as its default: empty text, false, or 0.
    model.End_atlasName = entry.atlasName.value_or("");
    model.End_obstacleAffected = entry.obstacleAffected.value_or("");
    model.End_fadeObstacle = entry.fadeObstacle.value_or(false);
    model.End_removeFromParentAtEnd = entry.removeFromParentAtEnd.value_or(false);
    model.End_animationDuration = entry.animationDuration.value_or(0);
    model.End_zPosition = entry.zPosition.value_or(0);
    model.End_objectClassType = casesOf<trovalinth::typeList::objectClassType>(entry.objectClassType);
    model.End_category = maskCases(entry.collisionMasks, &CollisionDetection::category);
    model.End_collision = maskCases(entry.collisionMasks, &CollisionDetection::collision);
    model.End_contact = maskCases(entry.collisionMasks, &CollisionDetection::contact);
    model.End_physics = entry.physics.value_or(trovalinth::PhysicsProperty());
    // The size comes only from the entry's default device, and is zero when that device or its
    // size is missing.
    const auto defaultDevice = entry.devices ? defaultDeviceEntry(*entry.devices) : std::nullopt;
    model.End_size = defaultDevice && defaultDevice->size ? trovalinth::toCGSize(*defaultDevice->size)
                                                          : platform::CGSize{};
    // A zero side counts as 1 so the ratio is always defined. For example 80×40 gives 2, 40×0
    // gives 40, and 0×0 gives 1.
    const double w = model.End_size.width != 0 ? model.End_size.width : 1;
    const double h = model.End_size.height != 0 ? model.End_size.height : 1;
    model.End_aspectRatio = w / h;
}

// The text of a list edit when the value is a list of E cases; the empty text for any other value.
template <class E> std::string listText(const EditValue& value) {
    // The cases are written as one comma-separated text.
    return std::holds_alternative<std::vector<E>>(value) ? commaSeparatedString(value) : std::string();
}

} // namespace

// --- backgrounds --------------------------------------------------------------------------------------

void sceneEditor::updateBackgroundImage(publishedElementList property, const EditValue& value,
                                        int64_t index) {
    // Without a tab or a settled selection the edit is dropped and the project stays clean.
    projectTab* tab = owningTab_;
    if (!tab) return;
    if (tab->elementPhase() != selectionPhase::Selected) return;
    // The project is marked dirty before the switch, for every property here, including the
    // choosing of a layer, which edits nothing.
    tab->setIsProjectDirty(true);

    // The layer being edited is the one whose id the selection model holds. Choosing a layer needs
    // no lookup.
    const platform::UUID selectedId = tab->selectedObject().backgroundSelectedId;
    BackgroundImage* selected = nullptr;
    if (property != Pub::background) selected = backgroundWithId(backgroundList, selectedId);

    switch (property) {
    case Pub::zPosition:
        // Rounded to two places; a value that is not a number gives 1.0.
        if (selected) selected->zPosition = trovalinth::rounded(editValueOr<double>(value, 1.0), 2);
        // The background nodes are rebuilt for depth, picture and visibility even when no layer
        // matched. Speed and pinning change only the record.
        updateBackgroundNodes(selectedId);
        break;
    case Pub::image:
        if (selected) selected->image = editValueAs<std::string>(value);
        updateBackgroundNodes(selectedId);
        break;
    case Pub::isVisible:
        if (selected) selected->isVisible = editValueOr<bool>(value, false);
        updateBackgroundNodes(selectedId);
        break;
    case Pub::speed:
        if (selected) selected->speed = trovalinth::rounded(editValueOr<double>(value, 1.0), 2);
        break;
    case Pub::pinned:
        if (selected) selected->pinned = editValueOr<bool>(value, false);
        break;
    case Pub::backgroundScrollOrientation:
        if (selected)
            selected->scrollOrientation = std::string(trovalinth::toString(
                editValueOr<scrollOrientationType>(value, scrollOrientationType::horizontal)));
        // A new scroll orientation reloads every background layer.
        loadBackgrounds();
        break;

    case Pub::background: {
        // The chosen layer's values are shown, not edited.
        const UpdateGuard guard;
        // An id that matches no layer leaves the model as it is, but the layers are still reloaded
        // and dimmed.
        const std::optional<platform::UUID> chosen = editValueAs<platform::UUID>(value);
        if (const BackgroundImage* image = backgroundWithId(backgroundList, chosen)) {
            selectedObjectModel model = tab->selectedObject();
            model.pinned = image->pinned.value_or(false);
            model.image = image->image.value_or("");
            model.zPosition = image->zPosition.value_or(1.0);
            model.speed = image->speed.value_or(0);
            model.isVisible = image->isVisible.value_or(true);
            model.backgroundScrollOrientation =
                trovalinth::from<scrollOrientationType>(image->scrollOrientation.value_or(""))
                    .value_or(scrollOrientationType::horizontal);
            model.pinnedRanges = modelRanges(image->pinnedRanges);
            tab->setSelectedObject(std::move(model));
        }
        // The reload runs before the dimming, so the dimming applies to the rebuilt nodes.
        loadBackgrounds();
        // Among the layers that scroll, the chosen one in full and the others dimmed; pinned layers keep
        // their opacity.
        if (backgroundNodes)
            for (const auto& child : backgroundNodes->children()) {
                const auto* element = dynamic_cast<const elementNode*>(child.get());
                const std::optional<platform::UUID> shown =
                    element ? element->backgroundAssociatedId : std::nullopt;
                // A pinned layer lives in another node, so it is never dimmed here.
                child->alpha = shown == chosen ? 1.0 : 0.1;
            }
        break;
    }

    case Pub::addRange: {
        if (!selected) break;
        // The model shows the ranges as stored: nothing of it is an edit.
        const UpdateGuard guard;
        // A new range starts as "0...0" with a fresh id.
        PinnedRange added;
        added.id = platform::UUID();
        added.range = "0...0";
        if (!selected->pinnedRanges) selected->pinnedRanges = std::vector<PinnedRange>{};
        auto& ranges = *selected->pinnedRanges;
        ranges.push_back(std::move(added));
        // The records are reordered by PinnedRange's ordering; stable_sort keeps equal ranges in
        // the order they were added.
        std::stable_sort(ranges.begin(), ranges.end());
        selectedObjectModel model = tab->selectedObject();
        // The model is rebuilt from the sorted records, so its positions match theirs.
        model.pinnedRanges = modelRanges(selected->pinnedRanges);
        tab->setSelectedObject(std::move(model));
        break;
    }
    case Pub::deleteRange: {
        // A position outside either list removes nothing from that list. The model shows the ranges
        // as stored: nothing of it is an edit.
        const UpdateGuard guard;
        selectedObjectModel model = tab->selectedObject();
        // The model and the records are each checked against their own size. An index valid for
        // only one of them changes only that one.
        if (validIndex(index, model.pinnedRanges.size())) {
            model.pinnedRanges.erase(model.pinnedRanges.begin() + index);
            tab->setSelectedObject(std::move(model));
        }
        // The same index removes the record at that position.
        if (selected && selected->pinnedRanges && validIndex(index, selected->pinnedRanges->size()))
            selected->pinnedRanges->erase(selected->pinnedRanges->begin() + index);
        break;
    }
    case Pub::lowerBound:
    case Pub::upperBound:
        // Only the record's text changes here; the model's ranges are not rebuilt.
        if (selected && selected->pinnedRanges && validIndex(index, selected->pinnedRanges->size())) {
            PinnedRange& range = (*selected->pinnedRanges)[static_cast<size_t>(index)];
            // The other bound is kept as written (see withBound).
            range.range = withBound(range.range, property == Pub::lowerBound, value);
        }
        break;
    default:
        break;
    }
}

// --- animations ---------------------------------------------------------------------------------------

void sceneEditor::updateAnimationProperty(publishedElementList property, const EditValue& value) {
    // Like the background edits, a missing tab or an unsettled selection drops the edit before
    // anything is marked dirty.
    projectTab* tab = owningTab_;
    if (!tab) return;
    if (tab->elementPhase() != selectionPhase::Selected) return;
    tab->setIsProjectDirty(true);
    const selectedObjectModel& selection = tab->selectedObject();
    // Only characters and obstacles carry animation edits.
    if (selection.type != sceneObjectType::character && selection.type != sceneObjectType::obstacles) return;
    // The node is found by the name in the selection model; if none is found, nothing is written.
    const std::shared_ptr<elementNode> node = elementNodeNamed(*this, selection.name);
    if (!node) return;

    // A character keeps its target distances in its own record, made (with a fresh id) on the first
    // edit: points as brace text, the speed as a number.
    if (const auto target = targetField(property); target && selection.type == sceneObjectType::character) {
        if (!node->characterOverrides) node->characterOverrides = trovalinth::Character();
        auto& distances = node->characterOverrides->targetDistances;
        if (!distances) distances = trovalinth::TargetDistances();
        if (target->point) {
            // A value that is not a point gives the origin. The point is stored as text through
            // pointText.
            const platform::CGPoint point = editValueOr<platform::CGPoint>(value, {});
            (*distances).*(target->point) = trovalinth::pointText(point.x, point.y);
        } else {
            distances->moveSpeed = editValueOr<double>(value, 0.0);
        }
        return;
    }

    // The animation record is made on the first edit that reaches this line.
    if (!node->animationOverrides) node->animationOverrides = AnimationProperty();
    AnimationProperty& animation = *node->animationOverrides;

    // The lookups run in a fixed order (flags, frame waits, delays, delay bounds, then the
    // switch), and each one returns once it finds its field.
    if (auto field = flagField(property)) {
        animation.*field = editValueOr<bool>(value, false);
        return;
    }
    // The timing sub-records are made on their first edit, so no edit is dropped.
    if (auto field = waitField(property)) {
        // A value that is not a number stores 0.
        if (!animation.waitPerAnimationFrame) animation.waitPerAnimationFrame = WaitPerAnimationFrame();
        (*animation.waitPerAnimationFrame).*field = editValueOr<double>(value, 0.0);
        return;
    }
    if (auto field = delayField(property)) {
        if (!animation.delays) animation.delays = Delays();
        (*animation.delays).*field = editValueOr<double>(value, 0.0);
        return;
    }
    // Lower and upper edits rewrite the one range text, and the bound not edited is kept.
    if (const auto bound = delayBound(property)) {
        if (!animation.delays) animation.delays = Delays();
        auto& text = (*animation.delays).*(bound->field);
        text = withBound(text, bound->lower, value);
        return;
    }
    switch (property) {
    case Pub::animationFrequency:
        // A value that is not text stores "none".
        animation.frequency = editValueOr<std::string>(value, "none");
        break;
    case Pub::moveDirection:
        animation.moveDirection = editValueOr<std::string>(value, "none");
        break;
    case Pub::animationFrameStart:
        // Truncated toward zero and clamped; see frameNumber.
        animation.animationFrameStart = frameNumber(value);
        break;
    case Pub::velocity: {
        const platform::CGVector velocity = editValueOr<platform::CGVector>(value, {});
        // The vector is stored as point text from its dx and dy.
        animation.velocity = trovalinth::pointText(velocity.dx, velocity.dy);
        break;
    }
    default:
        break;
    }
}

// --- cycle-end entries --------------------------------------------------------------------------------

void sceneEditor::applyCycleEndEdit(projectTab& tab, elementNode& node, publishedElementList property,
                                    const EditValue& value) {
    using trovalinth::CollisionDetection;
    // Requires the node to have an animation record; it is dereferenced here without a check.
    auto& entries = node.animationOverrides->cycleEndProperties;

    switch (property) {
    case Pub::End_list_add: {
        // The list and the entry now chosen are shown, not edited: the new entry's values come along.
        const UpdateGuard guard;
        CycleEndProperties added;
        // A new entry has an empty atlas name and one default device placed at "{0,0}".
        added.atlasName = "";
        added.devices = std::vector{trovalinth::DeviceProperties::make(
            std::string(trovalinth::toString(trovalinth::deviceName::defaultDevice)), std::nullopt, "{0,0}",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt)};
        // The key is read before the entry is moved into the list. It is empty when the entry has
        // no id.
        const std::string key = added.id ? added.id->uuidString() : std::string();
        if (!entries) entries = std::vector<CycleEndProperties>{};
        entries->push_back(std::move(added));
        selectedAnimationModel model = tab.selectedAnimationObject();
        // The new entry becomes the chosen one, and its values fill the rows.
        model.End_List = entryKeys(entries);
        model.End_SelectedId = key;
        loadEntry(entries->back(), model);
        tab.setSelectedAnimationObject(std::move(model));
        return;
    }
    case Pub::End_list_delete: {
        // As after adding: the entry now chosen is shown with its values, and nothing of it is an edit.
        const UpdateGuard guard;
        // The entry removed is the one the model has chosen.
        selectedAnimationModel model = tab.selectedAnimationObject();
        if (entries) {
            const auto found =
                std::find_if(entries->begin(), entries->end(), [&](const CycleEndProperties& e) {
                    return e.id && e.id->uuidString() == model.End_SelectedId;
                });
            // Only the first entry with a matching key is erased.
            if (found != entries->end()) entries->erase(found);
        }
        model.End_List = entryKeys(entries);
        // The first remaining entry becomes the chosen one. With none left, the key is empty and
        // the rows keep their previous values, since loadEntry is skipped.
        model.End_SelectedId =
            entries && !entries->empty() && entries->front().id ? entries->front().id->uuidString() : "";
        if (entries && !entries->empty()) loadEntry(entries->front(), model);
        tab.setSelectedAnimationObject(std::move(model));
        return;
    }
    case Pub::End_SelectedId: {
        // The chosen entry's values are shown, not edited.
        const UpdateGuard guard;
        // The model already holds the new key. A key that matches no entry leaves the rows as they
        // are.
        const CycleEndProperties* entry = entryWithKey(entries, tab.selectedAnimationObject().End_SelectedId);
        if (!entry) return;
        selectedAnimationModel model = tab.selectedAnimationObject();
        loadEntry(*entry, model);
        tab.setSelectedAnimationObject(std::move(model));
        return;
    }
    default:
        break;
    }

    // Every other edit goes to the chosen entry; if no entry has the chosen key, the edit is
    // dropped.
    CycleEndProperties* entry = entryWithKey(entries, tab.selectedAnimationObject().End_SelectedId);
    if (!entry) return;
    // The masks record is made on its first edit. A value that is not a list of collision types
    // writes empty text.
    const auto mask = [&](std::optional<std::string> CollisionDetection::*field) {
        if (!entry->collisionMasks) entry->collisionMasks = CollisionDetection();
        (*entry->collisionMasks).*field = listText<collisionTypes>(value);
    };
    switch (property) {
    case Pub::End_obstacleEffected:
        entry->obstacleAffected = editValueAs<std::string>(value);
        break;
    case Pub::End_fadeObstacle:
        entry->fadeObstacle = editValueAs<bool>(value);
        break;
    case Pub::End_atlasName:
        entry->atlasName = editValueAs<std::string>(value);
        break;
    case Pub::End_removeFromParentAtEnd:
        entry->removeFromParentAtEnd = editValueAs<bool>(value);
        break;
    case Pub::End_animationDuration:
        entry->animationDuration = editValueAs<double>(value);
        break;
    case Pub::End_zPosition:
        entry->zPosition = editValueAs<double>(value);
        break;
    case Pub::End_objectClassType:
        entry->objectClassType = listText<trovalinth::objectClassType>(value);
        break;
    case Pub::End_category:
        mask(&CollisionDetection::category);
        break;
    case Pub::End_contact:
        mask(&CollisionDetection::contact);
        break;
    case Pub::End_collision:
        mask(&CollisionDetection::collision);
        break;
    case Pub::End_size: {
        if (!entry->devices) break;
        // A size edit needs a default device in the entry; without one the edit is dropped.
        const auto at = defaultDeviceIndex(*entry->devices);
        if (!at) break;
        // A value that is not a size clears the size. A size of 40×20 is stored as pointText(40,
        // 20).
        const auto size = editValueAs<platform::CGSize>(value);
        (*entry->devices)[static_cast<size_t>(*at)].size =
            size ? std::optional(trovalinth::pointText(size->width, size->height)) : std::nullopt;
        break;
    }
    default:
        break;
    }
}

} // namespace stagewright
