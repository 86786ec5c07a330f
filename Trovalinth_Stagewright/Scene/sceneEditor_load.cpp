// Loading a level into the scene, and the background layers.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"

#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/uuid.h"
#include "platform/scene/texture.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

void sceneEditor::loadLevel(const std::optional<UUID>& levelId) {
    levelLoaded.reset();
    hiddenGround.clear();
    if (!levelId || !owningTab_) return;
    // The builders below may reach the tab (marking it changed): the levels are held here, so they stay
    // as they are for the build even should the tab take others meanwhile.
    const auto levels = owningTab_->sharedLevelConfig();
    const auto found = std::find_if(levels->begin(), levels->end(),
                                    [&](const auto& level) { return level.id && *level.id == *levelId; });
    if (found == levels->end()) return;
    const trovalinth::Level& level = *found;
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

namespace {

// The scene whose level this thread is building, while its ground lies left to right without overlaps
// (as loadGround lays it): the elements are placed on a ground that stays as it is until the build
// ends, so the segment under a point is found by bisection rather than a walk of the whole ground.
thread_local const sceneEditor* groundInOrder = nullptr;

bool liesInOrder(const std::vector<CGRect>& segments) {
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!(segments[i].size.width >= 0)) return false;
        if (i > 0 && !(segments[i].minX() >= segments[i - 1].minX() + segments[i - 1].width())) return false;
    }
    return true;
}

} // namespace

CGFloat sceneEditor::determineGroundBaseY(CGFloat x) const {
    if (groundInOrder == this) {
        // Only the last segment starting at or before x can cover it: every earlier one ends before that
        // one starts.
        const auto after =
            std::upper_bound(groundBaseVariants.begin(), groundBaseVariants.end(), x,
                             [](CGFloat at, const CGRect& segment) { return at < segment.minX(); });
        if (after == groundBaseVariants.begin()) return 0;
        const CGRect& segment = *std::prev(after);
        return x < segment.minX() + segment.width() ? segment.minY() : 0;
    }
    CGFloat result = 0;
    for (const auto& segment : groundBaseVariants)
        if (segment.minX() <= x && x < segment.minX() + segment.width()) result = segment.minY();
    return result;
}

void sceneEditor::buildLevel(const trovalinth::Level& level) {
    if (level.ground) loadGround(*level.ground);
    struct GroundInOrder {
        sceneEditor& scene;
        const sceneEditor* before;
        ~GroundInOrder() {
            groundInOrder = before;
            scene.buildingLevel_ = false;
            scene.definitionsInBuild_.clear();
        }
    } const untilBuilt{*this, groundInOrder};
    buildingLevel_ = true;
    groundInOrder = liesInOrder(groundBaseVariants) ? this : nullptr;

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

// The pinned copies of the level: laid out as the copies of each pinned image would stand along the
// whole level, but made into nodes only near the view.
struct sceneEditor::PinnedCopies {
    // Copies of one image standing one after another: copy j (first <= j <= last) at x = firstX + j * step.
    struct Run {
        std::optional<UUID> layerId;
        // What every copy shows; an edit of the image changes it for the copies still to be made too.
        std::string imageName;
        std::shared_ptr<SKTexture> texture;
        CGSize size;
        CGFloat z = 0;
        bool hidden = false;
        CGFloat firstX = 0, step = 0, y = 0;
        double first = 0, last = -1;
        // The copies that are nodes now, and those an edit took out of the scene (not made again).
        std::map<double, std::weak_ptr<elementNode>> built;
        std::set<double> removed;
    };
    std::vector<Run> runs;
};

namespace {

// The largest copy index laid out (beyond it a double no longer counts copies one by one).
constexpr double kLastCopyIndex = 9007199254740992.0; // 2^53

// Copy indices of the pinned layout, as closed intervals.
struct IndexRange {
    double first, last;
};

// The x of the first pinned copy of an image: x goes from 0 in steps of the frame width until a range
// covers it (only 0 when the frame has no width); nothing when no range covers an x before `end`.
std::optional<CGFloat> firstPinnedX(const std::vector<trovalinth::ClosedRange<CGFloat>>& ranges,
                                    CGFloat frameWidth, CGFloat end) {
    std::optional<CGFloat> first;
    for (const auto& range : ranges) {
        CGFloat x = 0;
        if (frameWidth > 0 && range.lowerBound > 0) {
            double k = std::ceil(range.lowerBound / frameWidth);
            if (k * frameWidth < range.lowerBound) ++k;
            x = k * frameWidth;
        }
        if (range.lowerBound <= x && x <= range.upperBound && x < end && (!first || x < *first)) first = x;
    }
    return first;
}

// The copy indices j whose x = start + j * step lies in a range and before `end`, as sorted disjoint
// intervals (one copy, at start, when the step does not advance).
std::vector<IndexRange> pinnedIndices(const std::vector<trovalinth::ClosedRange<CGFloat>>& ranges,
                                      CGFloat start, CGFloat step, CGFloat end) {
    if (!(step > 0)) return {{0, 0}};
    const double beforeEnd = std::min(kLastCopyIndex, std::ceil((end - start) / step) - 1);
    std::vector<IndexRange> found;
    for (const auto& range : ranges) {
        double first = range.lowerBound <= start ? 0 : std::ceil((range.lowerBound - start) / step);
        double last = std::min(beforeEnd, std::floor((range.upperBound - start) / step));
        if (!(first <= last)) continue;
        found.push_back({first, last});
    }
    std::sort(found.begin(), found.end(),
              [](const IndexRange& a, const IndexRange& b) { return a.first < b.first; });
    std::vector<IndexRange> merged;
    for (const auto& r : found)
        if (!merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    return merged;
}

} // namespace

void sceneEditor::loadBackgrounds() {
    if (backgroundNodes) backgroundNodes->removeAllChildren();
    if (pinnedBackgroundNodes) pinnedBackgroundNodes->removeAllChildren();
    pinnedCopies_ = std::make_shared<PinnedCopies>();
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

        // A copy stands at every x, from 0 up to the level's end, that a range covers: x advances by the
        // frame's width until the first copy, then by the picture's width.
        const CGFloat end = levelEndX + 1000;
        if (!(end > 0) || !preview) continue;
        const std::optional<CGFloat> start = firstPinnedX(ranges, W, end);
        if (!start) continue;
        for (const auto& indices : pinnedIndices(ranges, *start, preview->size().width, end)) {
            PinnedCopies::Run run;
            run.layerId = image.id;
            run.imageName = name;
            run.texture = textureFromImage(*preview);
            run.size = preview->size();
            run.z = z;
            run.firstX = *start;
            run.step = preview->size().width;
            run.y = frame().midY();
            run.first = indices.first;
            run.last = indices.last;
            pinnedCopies_->runs.push_back(std::move(run));
        }
    }
    showCopiesInView();
}

CGRect sceneEditor::partInView() {
    CGRect shown = frame();
    const CGSize view = viewSize();
    if (view.width > 0 && view.height > 0)
        for (const CGPoint corner : {CGPoint{0, 0}, CGPoint{view.width, view.height}}) {
            const CGPoint at = convertPointFromView(corner);
            shown = shown.unionWith(CGRect{at, {0, 0}});
        }
    const CGFloat dx = shown.width() / 2, dy = shown.height() / 2;
    return {shown.minX() - dx, shown.minY() - dy, shown.width() + 2 * dx, shown.height() + 2 * dy};
}

// What a frame needs to know of the stacked nodes: each is looked at in full (elementNode::
// showStackCopiesIn) unless it shows no copy and stands as it stood when last looked at, with its parent,
// its ancestors and the part in view as they were. Looking at every node of a large level in full each
// frame costs more than the frame's drawing. The watched nodes and their ancestors count their moves
// (SKNode::setMovesWatched): while the part in view stays and no ancestor moved, a frame looks only at
// the nodes that moved, were laid out again or show copies, not at every watched node.
struct sceneEditor::StackWatches {
    struct Watch {
        std::weak_ptr<elementNode> node;
        // The node, while `node` has not expired.
        elementNode* at = nullptr;
        // What the node was last looked at in full for: the chain of its parent (each chain's number
        // is its own) and its own placing.
        uint64_t chain = 0;
        elementNode::Placing placing{};
        bool showsCopies = false;
        // Laid out again since: looked at in full at the next frame.
        bool fresh = true;
    };
    std::vector<Watch> watches;
    // The place of each node's watch in `watches`, by the node's address (a node made where a gone one
    // was takes its watch over).
    std::unordered_map<const SKNode*, size_t> places;
    // What the next frame looks at when it need not go over every watch: the watches laid out again or
    // showing copies, and those of the nodes moved since the count of watched moves `movesSeen`, while
    // the part in view is `part`.
    std::vector<size_t> toLook;
    uint64_t movesSeen = 0;
    CGRect part;
    bool everyWatch = true;
    // The parents of the watched nodes and their ancestors, as the chains last found them.
    std::unordered_set<const SKNode*> chained;

    // The parents of the watched nodes: their ancestors (the parent first) with the placing of each, and
    // the part in view, numbered anew whenever any of them changes.
    struct Chain {
        const SKNode* parent = nullptr;
        std::vector<const SKNode*> nodes;
        std::vector<elementNode::Placing> placings;
        CGRect part;
        uint64_t number = 0;
        uint64_t frame = 0;
    };
    std::vector<Chain> chains;
    uint64_t frame = 0, numbers = 0;

    // The chain of `parent` as it is in this frame.
    const Chain& chainOf(SKNode* parent, const CGRect& part) {
        auto found = std::find_if(chains.begin(), chains.end(),
                                  [&](const Chain& chain) { return chain.parent == parent; });
        if (found == chains.end()) {
            found = chains.insert(chains.end(), Chain{});
            found->parent = parent;
        }
        Chain& chain = *found;
        if (chain.frame == frame) return chain;
        chain.frame = frame;
        bool same = chain.number != 0 && chain.part == part;
        size_t depth = 0;
        for (SKNode* node = parent; node; node = node->parent(), ++depth) {
            node->setMovesWatched(true);
            chained.insert(node);
            const elementNode::Placing placing = elementNode::placing(*node);
            if (depth < chain.nodes.size()) {
                same = same && chain.nodes[depth] == node && chain.placings[depth] == placing;
                chain.nodes[depth] = node;
                chain.placings[depth] = placing;
            } else {
                same = false;
                chain.nodes.push_back(node);
                chain.placings.push_back(placing);
            }
        }
        same = same && depth == chain.nodes.size();
        chain.nodes.resize(depth);
        chain.placings.resize(depth);
        chain.part = part;
        if (!same) chain.number = ++numbers;
        return chain;
    }
};

void sceneEditor::watchStackCopies(const std::shared_ptr<elementNode>& node) {
    if (!stackWatches_) stackWatches_ = std::make_shared<StackWatches>();
    StackWatches& w = *stackWatches_;
    const auto [place, added] = w.places.emplace(node.get(), w.watches.size());
    if (added)
        w.watches.push_back({node, node.get()});
    else if (w.watches[place->second].node.expired())
        w.watches[place->second] = {node, node.get()};
    w.watches[place->second].fresh = true;
    w.toLook.push_back(place->second);
    node->setMovesWatched(true);
}

void sceneEditor::showCopiesInView() {
    const CGRect part = partInView();
    // Nodes that went, or lay out no copies any more, are no longer watched; nodes out of this scene
    // keep their copies until they come back.
    if (stackWatches_) {
        StackWatches& w = *stackWatches_;
        ++w.frame;
        // A node under more than three ancestors is looked at in full at every frame.
        bool untraced = false;
        // Whether each node stays watched. The nodes are read a few ahead of their turn: most are
        // passed over after reading where they stand.
        constexpr size_t kAhead = 8;
        const auto keep = [&](StackWatches::Watch& watch) {
            if (watch.node.expired()) return false;
            elementNode& node = *watch.at;
            const StackWatches::Chain& chain = w.chainOf(node.parent(), part);
            const elementNode::Placing placing = elementNode::placing(node);
            // The placement a node's copies were made for has room for the node and three ancestors.
            const bool traced = chain.nodes.size() <= 3;
            untraced = untraced || !traced;
            if (traced && !watch.fresh && !watch.showsCopies && watch.chain == chain.number &&
                watch.placing == placing)
                return true;
            const auto held = watch.node.lock();
            if (node.editorScene() == this && !node.showStackCopiesIn(*this, part)) return false;
            watch.chain = chain.number;
            watch.placing = placing;
            watch.showsCopies = node.showsStackCopies();
            watch.fresh = false;
            return true;
        };
        // Every watch is looked at when the part in view changed, or too many moves went by to know
        // which; a move of an ancestor, or of a node no longer watched, goes over every watch too.
        const uint64_t moves = watchedNodeMoves();
        bool every = w.everyWatch || !(w.part == part) || moves - w.movesSeen > kBodyNodeMovesKept;
        for (uint64_t n = w.movesSeen; n < moves && !every; ++n) {
            const SKNode* moved = watchedNodeMoved(n);
            const auto found = w.places.find(moved);
            every = w.chained.contains(moved) || found == w.places.end();
            if (!every) w.toLook.push_back(found->second);
        }
        bool dropped = false;
        if (every) {
            w.chained.clear();
            size_t kept = 0;
            for (size_t i = 0; i < w.watches.size(); ++i) {
                if (i + kAhead < w.watches.size()) __builtin_prefetch(w.watches[i + kAhead].at);
                if (!keep(w.watches[i])) {
                    // A node that lays out no copies any more counts no moves as such.
                    if (const auto node = w.watches[i].node.lock(); node && !w.chained.contains(node.get()))
                        node->setMovesWatched(false);
                    w.places.erase(w.watches[i].at);
                    continue;
                }
                if (kept != i) {
                    w.watches[kept] = std::move(w.watches[i]);
                    w.places[w.watches[kept].at] = kept;
                }
                ++kept;
            }
            w.watches.resize(kept);
            std::erase_if(w.chains, [&](const StackWatches::Chain& chain) { return chain.frame != w.frame; });
            w.toLook.clear();
            for (size_t i = 0; i < kept; ++i)
                if (w.watches[i].showsCopies) w.toLook.push_back(i);
        } else {
            std::vector<size_t> looking = std::exchange(w.toLook, {});
            std::sort(looking.begin(), looking.end());
            looking.erase(std::unique(looking.begin(), looking.end()), looking.end());
            for (const size_t i : looking) {
                // One that goes leaves with the next frame's look at every watch.
                if (!keep(w.watches[i])) {
                    dropped = true;
                    continue;
                }
                if (w.watches[i].showsCopies) w.toLook.push_back(i);
            }
        }
        w.movesSeen = moves;
        w.part = part;
        w.everyWatch = untraced || dropped;
    }

    if (!pinnedCopies_ || !pinnedBackgroundNodes) return;
    SKNode& layer = *pinnedBackgroundNodes;
    const CGFloat from = layer.convertFrom({part.minX(), 0}, *this).x;
    const CGFloat to = layer.convertFrom({part.maxX(), 0}, *this).x;

    const std::string selected = owningTab_ ? owningTab_->selectedObject().name : std::string();
    auto successorIndex = [&](size_t runIndex, double copy) -> std::optional<size_t> {
        // Where a new copy goes among the layer's children: before the next copy in layout order.
        for (size_t r = runIndex; r < pinnedCopies_->runs.size(); ++r) {
            const auto& built = pinnedCopies_->runs[r].built;
            for (auto it = r == runIndex ? built.upper_bound(copy) : built.begin(); it != built.end(); ++it)
                if (auto node = it->second.lock(); node && node->parent() == &layer) {
                    const auto& children = layer.children();
                    for (size_t i = 0; i < children.size(); ++i)
                        if (children[i] == node) return i;
                }
        }
        return std::nullopt;
    };

    for (size_t r = 0; r < pinnedCopies_->runs.size(); ++r) {
        auto& run = pinnedCopies_->runs[r];
        const CGFloat half = std::abs(run.size.width) / 2;
        double first = run.first, last = run.last;
        if (run.step > 0) {
            first = std::max(first, std::ceil((from - half - run.firstX) / run.step));
            last = std::min(last, std::floor((to + half - run.firstX) / run.step));
        } else if (!(run.firstX + half >= from && run.firstX - half <= to)) {
            last = first - 1;
        }

        // Copies out of view go (the selected one stays); copies an edit took out are not made again.
        for (auto it = run.built.begin(); it != run.built.end();) {
            auto node = it->second.lock();
            if (!node || node->parent() != &layer) {
                run.removed.insert(it->first);
                it = run.built.erase(it);
            } else if ((it->first < first || it->first > last) && node->name != selected) {
                node->removeFromParent();
                it = run.built.erase(it);
            } else {
                ++it;
            }
        }
        if (!(first <= last)) continue;
        // Pictures narrower than a point would put very many copies in view.
        last = std::min(last, first + static_cast<double>(kMostCopies) - 1);
        for (double j = first; j <= last; ++j) {
            if (run.built.count(j) || run.removed.count(j)) continue;
            auto copy = elementNode::make(run.texture, SKColor::clearColor(), run.size);
            copy->name = UUID().uuidString();
            copy->anchorPoint = {0.5, 0.5};
            copy->repeatedNode = false;
            copy->repeatParentNode = "";
            copy->property_sceneObjectType = sceneObjectType::background;
            copy->backgroundImagename = run.imageName;
            copy->placeFromRecord();
            copy->backgroundAssociatedId = run.layerId;
            copy->position = {run.firstX + j * run.step, run.y};
            copy->zPosition = run.z;
            copy->isHidden = run.hidden;
            if (const auto index = successorIndex(r, j))
                layer.insertChild(copy, *index);
            else
                layer.addChild(copy);
            run.built.emplace(j, copy);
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

    // What the image's nodes show now: visibility, depth and, when the image changed, its picture (read
    // once, at the scene's size). A node's visibility and depth are its fields, a pinned copy's plain values.
    std::optional<std::optional<NSImage>> loaded;
    auto refresh = [&](auto& hidden, auto& z, auto& imageName, auto& texture) {
        hidden = !(image && image->isVisible == true);
        z = image && image->zPosition ? *image->zPosition : 1.0;
        if (image && image->image && *image->image == imageName) return;
        if (!loaded) {
            const std::string name = image && image->image ? *image->image : "placeholder";
            loaded.emplace(readSceneImage(name, sceneObjectType::background, frame().size,
                                          size.width == 0 && size.height == 0, false));
        }
        if (!*loaded) return;
        imageName = image && image->image ? *image->image : "";
        texture = textureFromImage(**loaded);
    };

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

        for (elementNode* node : nodes)
            if (node->backgroundAssociatedId == imageId)
                refresh(node->isHidden, node->zPosition, node->backgroundImagename, node->texture);
        // The pinned copies still to be made show the same.
        if (layer == pinnedBackgroundNodes && pinnedCopies_)
            for (auto& run : pinnedCopies_->runs)
                if (run.layerId == imageId) refresh(run.hidden, run.z, run.imageName, run.texture);
    }
}

} // namespace stagewright
