// Placing an element node from its record: position from its per-device values, gravity, size and
// anchor and the ground of its scene; an obstacle's rotation; a coin's stack copies.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth/Globals/engineglobals.h"

namespace stagewright {

using namespace platform;
using trovalinth::fieldList;
using trovalinth::sceneObjectType;

namespace {

// A missing device list, or a value that is not a point, gives (0, 0).
CGPoint devicePoint(const std::optional<std::vector<trovalinth::DeviceProperties>>& devices, fieldList key) {
    if (!devices) return {};
    const auto value = trovalinth::deviceValue(*devices, key);
    if (const auto* p = std::get_if<CGPoint>(&value)) return *p;
    return {};
}

} // namespace

void elementNode::placeFromRecord() {
    const sceneObjectType type = elementType();
    // Ground and background nodes are never moved here.
    if (type == sceneObjectType::ground || type == sceneObjectType::background) return;

    const sceneEditor* scene = editorScene();
    // Without an editor scene, the ground is at 0.
    auto ground = [scene](CGFloat x) { return scene ? scene->determineGroundBaseY(x) : 0.0; };

    const CGPoint O = devicePoint(devices, fieldList::offset);
    const CGPoint P = devicePoint(devices, fieldList::position);
    const bool G = property_useGravity;
    const CGFloat H = size.height;
    const CGFloat X = O.x + P.x;
    // With gravity, the record's y is ignored: the node sits on the ground found at the record's
    // x, plus the offset's y.
    const CGFloat Y = G ? O.y + ground(P.x) : O.y + P.y;

    switch (type) {
    case sceneObjectType::obstacles:
    case sceneObjectType::character: {
        CGFloat d = 0;
        // The lift puts the node's bottom on the ground and applies only with gravity. Anchor y
        // 0.5 lifts by half the height, anchor (0, 1) by the full height, and other anchors by
        // nothing. For example, height 60 with anchor (0.5, 0.5) lifts by 30.
        if ((anchorPoint.x == 0.5 && anchorPoint.y == 0.5) || (anchorPoint.x == 0.0 && anchorPoint.y == 0.5))
            d = G ? H / 2 : 0;
        else if (anchorPoint.x == 0.0 && anchorPoint.y == 1.0)
            d = G ? H : 0;
        const CGPoint E = trovalinth::levelEndPoint;
        // Each coordinate past levelEndCoordinateBound is replaced separately by the matching
        // coordinate of levelEndPoint.
        const CGFloat Xb = X > trovalinth::levelEndCoordinateBound ? E.x : X;
        const CGFloat Yb = Y > trovalinth::levelEndCoordinateBound ? E.y : Y;
        const CGFloat x = O.x + Xb;
        const CGFloat y = G ? O.y + ground(Xb) + d : O.y + Yb + d;
        if (type == sceneObjectType::obstacles) {
            // With rotateForever set, the current rotation is kept. Otherwise the override's
            // degrees are converted to radians, or 0 is used when there is none.
            if (!(rotationOverrides && rotationOverrides->rotateForever == true))
                zRotation = rotationOverrides && rotationOverrides->rotation
                                ? trovalinth::degreesToRadians(*rotationOverrides->rotation)
                                : 0.0;
        }
        position = {x, y};
        break;
    }
    case sceneObjectType::coin: {
        // A coin with a non-zero record y keeps the computed point. With y 0 it rests half its
        // height above the ground at X, or above Y when there is no scene.
        if (P.y != 0)
            position = {X, Y};
        else
            position = {X, O.y + (scene ? ground(X) : Y) + H / 2};

        // The repeat count defaults to 0 and stacking to off. The spacing comes from the edited
        // level's coin repeatDistance, and stays (0, 0) without one.
        const int64_t count = coinOverrides ? coinOverrides->repeatCount.value_or(0) : 0;
        const bool stacked = coinOverrides ? coinOverrides->stack.value_or(false) : false;
        CGPoint distance;
        if (scene)
            if (const trovalinth::Level* level = scene->editedLevel())
                if (level->coins && level->coins->repeatDistance)
                    distance = trovalinth::toCGPosition(*level->coins->repeatDistance, 1);
        // A count of 1 only clears the old copies, since addStackNode ignores it. A count of 0
        // leaves existing copies in place.
        if (count >= 1) {
            removeStackNodes();
            addStackNode(stacked, count, distance);
        }
        break;
    }
    case sceneObjectType::artifact:
        if (P.y != 0)
            position = {X, O.y + Y};
        else
            position = {X, O.y + (scene ? ground(X) : Y) + H / 2};
        break;
    default:
        // Every other type gets its half height added to Y.
        position = {X, Y + H / 2};
        break;
    }
}

std::optional<std::string> elementNode::groundedCoinPosition(const std::string& position) {
    const CGPoint read = trovalinth::toCGPoint(position);
    const CGPoint rounded = trovalinth::toCGPosition(position, 1);
    // Nothing is returned when the position is already grounded: its x equals the value
    // toCGPosition(position, 1) gives and its y is 0. Otherwise the text of that x with y 0 is
    // returned.
    if (read.x == rounded.x && read.y == 0) return std::nullopt;
    return trovalinth::pointText(rounded.x, 0);
}

bool elementNode::groundCoinPositions(std::vector<trovalinth::DeviceProperties>& devices,
                                      const std::vector<std::optional<std::string>>& asRead) {
    bool changed = false;
    for (size_t i = 0; i < devices.size(); ++i) {
        auto& position = devices[i].position;
        // Entries with no position are skipped. So are entries equal to the value read at the same
        // index, meaning unchanged since reading; with a shorter asRead list, the extra entries
        // are always considered.
        if (!position || (i < asRead.size() && asRead[i] == position)) continue;
        if (auto grounded = groundedCoinPosition(*position)) {
            position = std::move(grounded);
            changed = true;
        }
    }
    return changed;
}

bool elementNode::groundCoinPositions() {
    // Only coins that use gravity and have device entries are grounded. Without a level entry the
    // as-read list is empty, so every entry is considered.
    if (elementType() != sceneObjectType::coin || !property_useGravity || !devices) return false;
    return groundCoinPositions(*devices, levelEntry ? levelEntry->coinPositions
                                                    : std::vector<std::optional<std::string>>{});
}

bool elementNode::switchCoinGravity(bool on) {
    if (elementType() != sceneObjectType::coin || !devices) return false;
    auto& entries = *devices;
    if (on) {
        if (!property_useGravity) return false;
        // The entries as the grounding finds them, to see which it changed.
        std::vector<std::optional<std::string>> before;
        before.reserve(entries.size());
        for (const auto& entry : entries)
            before.push_back(entry.position);
        // When grounding changes nothing, false is returned and the earlier record of ungrounded
        // positions is kept.
        if (!groundCoinPositions()) return false;
        std::vector<UngroundedCoinPosition> kept;
        for (size_t i = 0; i < entries.size(); ++i)
            if (before[i] && entries[i].position && before[i] != entries[i].position)
                kept.push_back({i, entries[i].deviceName, *before[i], *entries[i].position});
        ungroundedCoinPositions = std::move(kept);
        return true;
    }
    if (!ungroundedCoinPositions) return false;
    bool changed = false;
    for (const auto& kept : *ungroundedCoinPositions) {
        if (kept.entry >= entries.size()) continue;
        auto& entry = entries[kept.entry];
        // An entry is restored only if its index is still in range and both its device name and
        // its position still match what grounding left. Positions edited since then are kept.
        if (entry.deviceName != kept.deviceName || entry.position != kept.grounded) continue;
        entry.position = kept.before;
        changed = true;
    }
    // The record is dropped even when nothing was restored, so a second call returns false.
    forgetUngroundedCoinPositions();
    return changed;
}

} // namespace stagewright
