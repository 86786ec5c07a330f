// Stack copies, the snap marker and the distance guide of an element node.

#include "Trovalinth_Stagewright/Scene/distanceNode.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneArtwork.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "Trovalinth_Stagewright/Model/OpenNotices.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"
#include "platform/scene/shape.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace stagewright {

using namespace platform;
using trovalinth::pathDirection;
using trovalinth::sceneObjectType;

// Prints one line naming the refused value and both limits (kMostCopies and
// kLargestPicturePixels), then adds the given notice to OpenNotices.
void reportRefusedCopies(const std::string& what, const std::string& value, const std::string& notice) {
    printLine(what + ": " + value + " would build more than the editor shows (" +
              std::to_string(kMostCopies) + " copies, or a picture of " +
              std::to_string(kLargestPicturePixels) + " pixels); it is shown once");
    OpenNotices::add(notice);
}

// Only builds the notice text. Nothing is printed or recorded here; a caller passes it on, for
// example to reportRefusedCopies.
std::string tooManyCopiesNotice(const std::string& element, const std::string& count) {
    return element + ": its repeat count " + count + " asks for more copies than the editor shows (" +
           std::to_string(kMostCopies) + " at most), so it is shown once.";
}

namespace {

// A length as a user reads it: whole numbers without a fraction.
std::string lengthText(CGFloat value) {
    // Finite whole values below 1e15 in magnitude fit in a long long, so they print with no
    // fraction: 40.0 becomes "40". Fractions, infinities, NaN and larger values go to numberText.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    return numberText(value);
}

} // namespace

// For example, a size of 4000 by 2.5 reads "4000 x " followed by numberText's text for 2.5.
std::string tooLargePictureNotice(const std::string& element, CGSize size) {
    return element + ": its size " + lengthText(size.width) + " x " + lengthText(size.height) +
           " asks for a picture larger than the editor draws, so it is shown at its picture's own size.";
}

// A count of 0 or 1 asks for no copies, and a count above kMostCopies is refused here without a
// notice. The row keeps the texture, size and z the node has now, so later changes to the node do
// not reach it.
void elementNode::addStackNode(bool stack, int64_t repeatCount, CGPoint offset) {
    if (repeatCount <= 1 || repeatCount > kMostCopies) return;
    StackRow row;
    row.texture = texture;
    row.size = size;
    row.z = zPosition;
    row.upwards = stack;
    // The distance between neighbouring copies along the row's axis is the offset plus half the
    // node's size. For example, stacking with offset.y 10 and height 40 gives step 30, so copy k
    // stands at y = 30k.
    row.step = stack ? offset.y + size.height * 0.5 : offset.x + size.width * 0.5;
    row.count = repeatCount;
    if (!stack_) stack_.emplace();
    stack_->rows.push_back(std::move(row));
    // Clearing the remembered placement makes the next showStackCopiesIn rebuild instead of
    // keeping the old copies.
    stack_->shownFor.reset();
    sceneEditor* scene = editorScene();
    // Without an editor scene there is no part in view, so every copy from 1 to count-1 is built.
    if (!scene) {
        buildStackCopies(std::nullopt);
        return;
    }
    // The scene is told to watch this node only when it is owned by a shared_ptr and really is an
    // elementNode; otherwise the lock or the cast yields null.
    if (auto self = std::dynamic_pointer_cast<elementNode>(weak_from_this().lock()))
        scene->watchStackCopies(self);
    showStackCopiesIn(*scene, scene->partInView());
}

void elementNode::removeStackNodes() {
    stack_ = std::nullopt;
    // Iterates over a snapshot because removing children would change the list being walked. Any
    // child whose name starts with "stack_" is removed, including ones not built by a row.
    const auto snapshot = children();
    for (const auto& child : snapshot)
        if (std::string_view(child->name).starts_with("stack_")) child->removeFromParent();
}

elementNode::Placing elementNode::placing(const SKNode& node) {
    // Five numbers per node: x, y, rotation, x scale and y scale.
    return {node.position.x, node.position.y, node.zRotation.get(), node.xScale.get(), node.yScale.get()};
}

std::optional<elementNode::StackPlacement> elementNode::stackPlacement(const CGRect& part) const {
    // The part's four edges come first, followed by the placing of this node and of each ancestor
    // up to the root. A node with one parent under the root fills 4 + 3 × 5 = 19 slots.
    StackPlacement placement{part.minX(), part.minY(), part.maxX(), part.maxY()};
    size_t at = 4;
    for (const SKNode* node = this; node; node = node->parent()) {
        // A chain too deep for the fixed array yields no placement. Such a node then never matches
        // its remembered placement, so it rebuilds on every call.
        if (at + 5 > placement.size()) return std::nullopt;
        for (const double value : placing(*node))
            placement[at++] = value;
    }
    return placement;
}

bool elementNode::showsStackCopies() const {
    // True only while some row has at least one built copy. Rows whose copies all fall outside the
    // part do not count.
    return stack_ && std::any_of(stack_->rows.begin(), stack_->rows.end(),
                                 [](const StackRow& row) { return !row.built.empty(); });
}

bool elementNode::showStackCopiesIn(const SKNode& scene, const CGRect& part) {
    // Returns false only when the node has no rows; every other path reports that copies are
    // handled.
    if (!stack_) return false;
    // Each frame asks every element that has copies: one that stands where it stood, with the same part
    // in view, keeps the copies it has, while none of them was taken out of it.
    const std::optional<StackPlacement> placement = stackPlacement(part);
    const auto inPlace = [&] {
        for (const StackRow& row : stack_->rows)
            for (const auto& copy : row.built)
                if (copy->parent() != this) return false;
        return true;
    };
    // An empty placement never counts as equal, so nodes with very deep ancestor chains always
    // rebuild.
    if (placement && placement == stack_->shownFor && inPlace()) return true;
    // The part in the node's own coordinates: the box around its four corners, each taken from the
    // scene's coordinates to the root's and from there to the node's (both transforms composed once).
    const SKTransform sceneToRoot = scene.transformToRoot();
    // The rotated or scaled corners can span more than the part, so the box may take in a few
    // extra copies but misses none.
    const SKTransform rootToNode = transformToRoot().inverted();
    CGPoint low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
    for (const CGPoint corner : {CGPoint{part.minX(), part.minY()}, CGPoint{part.maxX(), part.minY()},
                                 CGPoint{part.minX(), part.maxY()}, CGPoint{part.maxX(), part.maxY()}}) {
        const CGPoint at = rootToNode.apply(sceneToRoot.apply(corner));
        low = {std::min(low.x, at.x), std::min(low.y, at.y)};
        high = {std::max(high.x, at.x), std::max(high.y, at.y)};
    }
    buildStackCopies(CGRect{low, {high.x - low.x, high.y - low.y}});
    // The placement is stored even when empty, matching the rule that an empty one never allows
    // skipping.
    stack_->shownFor = placement;
    return true;
}

// Each row keeps built as a run of copies with consecutive numbers starting at builtFirst. This
// pass trims the run to the copies visible in part and adds the missing ones at either end, so
// copies that stay are reused.
void elementNode::buildStackCopies(const std::optional<CGRect>& part) {
    for (StackRow& row : stack_->rows) {
        // The copies in the part: those whose box meets it (none where the part has no place in the
        // node's coordinates).
        double first = 1, last = static_cast<double>(row.count - 1);
        if (part) {
            const CGFloat from = row.upwards ? part->minY() : part->minX();
            const CGFloat to = row.upwards ? part->maxY() : part->maxX();
            const CGFloat acrossFrom = row.upwards ? part->minX() : part->minY();
            const CGFloat acrossTo = row.upwards ? part->maxX() : part->maxY();
            const CGFloat half = std::abs(row.upwards ? row.size.height : row.size.width) / 2;
            const CGFloat acrossHalf = std::abs(row.upwards ? row.size.width : row.size.height) / 2;
            // Infinite or NaN edges, or a part that misses the band the row occupies across its
            // axis, leave no copies. Any comparison involving NaN fails, so NaN also ends up here.
            if (!(std::isfinite(from) && std::isfinite(to) && acrossFrom <= acrossHalf &&
                  -acrossHalf <= acrossTo)) {
                last = 0;
            } else if (row.step > 0) {
                // Copy k covers k·step ± half, so it meets [from, to] when (from−half)/step ≤ k ≤
                // (to+half)/step. For example, step 30, half 20 and a part from 100 to 200 give
                // copies 3 through 7; copy 3 spans 70 to 110.
                first = std::max(first, std::ceil((from - half) / row.step));
                last = std::min(last, std::floor((to + half) / row.step));
            } else if (row.step < 0) {
                // With a negative step, dividing by it flips both inequalities, so the two bounds
                // trade places.
                first = std::max(first, std::ceil((to + half) / row.step));
                last = std::min(last, std::floor((from - half) / row.step));
            } else if (!(from - half <= 0 && 0 <= to + half)) {
                last = 0;
            }
        }
        const bool any = first <= last;
        // An empty range becomes lo 1 and hi 0, which every later loop treats as no copies.
        const int64_t lo = any ? static_cast<int64_t>(first) : 1, hi = any ? static_cast<int64_t>(last) : 0;

        // Copies something else took out of the node are made again.
        for (const auto& copy : row.built)
            if (copy->parent() != this) {
                removeChildren({row.built.begin(), row.built.end()});
                row.built.clear();
                break;
            }
        const int64_t builtLast = row.builtFirst + static_cast<int64_t>(row.built.size()) - 1;
        // When the wanted range does not overlap the built run at all, nothing can be reused; the
        // run is dropped and restarts at lo.
        if (row.built.empty() || lo > builtLast || hi < row.builtFirst) {
            removeChildren({row.built.begin(), row.built.end()});
            row.built.clear();
            row.builtFirst = lo;
        }
        size_t dropped = 0;
        // Copies numbered below lo are removed from the front, moving builtFirst past each one.
        while (dropped < row.built.size() && row.builtFirst < lo) {
            row.built[dropped++]->removeFromParent();
            ++row.builtFirst;
        }
        row.built.erase(row.built.begin(), row.built.begin() + static_cast<std::ptrdiff_t>(dropped));
        while (!row.built.empty() && row.builtFirst + static_cast<int64_t>(row.built.size()) - 1 > hi) {
            row.built.back()->removeFromParent();
            row.built.pop_back();
        }

        // Copy k is named "stack_k", so removeStackNodes can find it, and it stands k steps from
        // the node's origin along the row's axis.
        auto make = [&](int64_t k) {
            auto copy = SKSpriteNode::withTexture(row.texture);
            copy->name = "stack_" + std::to_string(k);
            copy->size = row.size;
            copy->zPosition = row.z;
            const CGFloat at = static_cast<CGFloat>(k) * row.step;
            copy->position = row.upwards ? CGPoint{0, at} : CGPoint{at, 0};
            return copy;
        };
        auto indexOf = [&](const std::shared_ptr<SKSpriteNode>& copy) {
            const auto& all = children();
            // A copy that is not found gives the size of the children list.
            return static_cast<size_t>(std::find(all.begin(), all.end(), copy) - all.begin());
        };
        // With nothing left to reuse, copies lo through hi are appended in order at the end of the
        // children.
        if (row.built.empty()) {
            row.builtFirst = lo;
            for (int64_t k = lo; k <= hi; ++k) {
                row.built.push_back(make(k));
                addChild(row.built.back());
            }
            continue;
        }
        // Copies before those there are go in front of them, copies after them behind.
        if (lo < row.builtFirst) {
            size_t at = indexOf(row.built.front());
            std::vector<std::shared_ptr<SKSpriteNode>> before;
            for (int64_t k = lo; k < row.builtFirst; ++k) {
                before.push_back(make(k));
                insertChild(before.back(), at++);
            }
            row.built.insert(row.built.begin(), before.begin(), before.end());
            row.builtFirst = lo;
        }
        size_t back = indexOf(row.built.back()) + 1;
        // Numbering continues one past the run's last copy up to hi, inserting directly after the
        // current last copy.
        for (int64_t k = row.builtFirst + static_cast<int64_t>(row.built.size()); k <= hi; ++k) {
            row.built.push_back(make(k));
            insertChild(row.built.back(), back++);
        }
    }
}

void elementNode::addSnapMarker() {
    // An earlier marker is replaced, so repeated calls leave a single marker.
    if (auto old = childNode("snapToImage")) old->removeFromParent();
    auto marker = SKSpriteNode::withTexture(sceneArtwork("snapto"));
    marker->size = {40, 40};
    const CGFloat w = size.width, h = size.height;
    // The 40×40 marker sits at the middle of the edge named by snaptoLocation, using half the
    // node's size; any other value puts it at the origin. For example, width 80 with right gives
    // (40, 0).
    switch (snaptoLocation) {
    case pathDirection::top:
        marker->position = {0, h * 0.5};
        break;
    case pathDirection::right:
        marker->position = {w * 0.5, 0};
        break;
    case pathDirection::left:
        marker->position = {-w * 0.5, 0};
        break;
    case pathDirection::bottom:
        marker->position = {0, -h * 0.5};
        break;
    default:
        marker->position = {0, 0};
        break;
    }
    marker->anchorPoint = {0.5, 0.5};
    marker->name = "snapToImage";
    // A z of 100000 draws the marker above siblings that have a lower z.
    marker->zPosition = 100000;
    addChild(marker);
}

std::shared_ptr<SKShapeNode> dashedGuideLine(CGPoint from, CGPoint to) {
    CGPath path;
    path.move(from);
    path.addLine(to);
    // A red stroke, 2 wide with round caps, along the two-point path. The path is first passed
    // through copy with 0 and {10, 5}.
    auto line = SKShapeNode::withPath(path.copy(0, {10, 5}));
    line->strokeColor = SKColor::redColor();
    line->lineWidth = 2;
    line->lineCap = CGLineCap::round;
    return line;
}

void elementNode::addDistanceGuides() {
    // The distance comes first from the node's own default-device entry.
    const trovalinth::DeviceProperties* entry = stagewright::entryServingDefaultDevice(devices);
    // Without a distance there, the node's default view properties are checked: an obstacle or
    // character is matched by element name against the workspace lists, and the first match's
    // default-device entry is used.
    if (!entry || !entry->distance) {
        // The workspace definition's default-device entry, for obstacles and characters.
        const ElementDefinition* definition = defaultViewProperties ? &*defaultViewProperties : nullptr;
        if (const auto* obstacle = definition ? std::get_if<trovalinth::Obstacle>(definition) : nullptr) {
            const std::string wanted = obstacle->elementName.value_or("");
            for (const auto& candidate : workspaceObstacles)
                if (candidate.elementName == wanted) {
                    entry = stagewright::entryServingDefaultDevice(candidate.devices);
                    break;
                }
        } else if (const auto* character =
                       definition ? std::get_if<trovalinth::Character>(definition) : nullptr) {
            const std::string wanted = character->elementName.value_or("");
            for (const auto& candidate : workspaceCharacters)
                if (candidate.elementName == wanted) {
                    entry = stagewright::entryServingDefaultDevice(candidate.devices);
                    break;
                }
        }
    }
    // Returning here leaves any earlier guide in place. An old guide is removed only once a new
    // one is about to be built.
    if (!entry || !entry->distance) return;

    if (distanceGuideNode) distanceGuideNode->removeFromParent();
    const CGFloat value = trovalinth::toCGPoint(*entry->distance).x;
    // Characters measure the other way. For example, a distance of 120 draws the line from 0 to
    // −120, with 20-tall ticks at both ends.
    const CGFloat d = property_sceneObjectType == sceneObjectType::character ? -value : value;

    auto guide = distanceNode::make();
    for (auto line : {dashedGuideLine({0, 0}, {d, 0}), dashedGuideLine({0, 10}, {0, -10}),
                      dashedGuideLine({d, 10}, {d, -10})}) {
        // A z of −10 puts the lines behind the node's other children within the guide.
        line->zPosition = -10;
        guide->addChild(line);
    }
    guide->position = {0, 0};
    distanceGuideNode = guide;
    addChild(guide);
}

} // namespace stagewright
