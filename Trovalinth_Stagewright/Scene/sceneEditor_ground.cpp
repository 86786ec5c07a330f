// The level's ground in the scene: every visible section one node in groundNodes, laid out from the
// scene's left edge, and the ground-height segments the element builders stand elements on.

#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"
#include "Trovalinth_Stagewright/Scene/sceneImages.h"
#include "Trovalinth_Stagewright/Scene/shapeNode.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/uuid.h"
#include "platform/scene/texture.h"

#include <algorithm>
#include <cmath>

namespace stagewright {

using namespace platform;
using trovalinth::collisionTypes;
using trovalinth::groundBaseType;
using trovalinth::sceneObjectType;

namespace {

// The picture of a strip section, by kind.
const char* stripImageName(std::optional<groundBaseType> kind) {
    switch (kind.value_or(groundBaseType::None)) {
    case groundBaseType::BrightWater:
        return "brightWater_ground";
    case groundBaseType::Lava:
        return "lava_top";
    case groundBaseType::MuddyWater:
        return "muddyWater_ground";
    case groundBaseType::Spike:
        return "spikes_1";
    case groundBaseType::ToxicGreen:
        return "toxicGreen_ground";
    case groundBaseType::Water:
        return "crest_top_one";
    default:
        return "transparent_ground";
    }
}

// One ground image read for a section (the outer access of the ground builder around the read's own).
std::optional<NSImage> readGroundImage(const std::string& name, CGSize size, bool scaleByDefault) {
    std::optional<NSImage> image;
    withWorkspaceAccess(std::nullopt, [&] {
        image = readSceneImage(name, sceneObjectType::ground, size, scaleByDefault, false);
    });
    return image;
}

// The copies of a ground picture side by side, or nothing when there is no copy. A picture larger than
// the editor draws gives the first copy alone, and `refused` is set.
std::optional<NSImage> copiesSideBySide(const std::vector<NSImage>& copies, bool& refused) {
    if (copies.empty()) return std::nullopt;
    if (auto picture = joinedSideBySide(copies)) return picture;
    refused = true;
    return copies.front();
}

// How many copies of a strip picture `width` wide the strip is built from: the fewest (at least one)
// for which 2 x offset + their width reaches the length; one when the picture has no width. Nothing
// when that is more than the editor builds.
std::optional<int64_t> stripCopies(CGFloat length, CGFloat offset, CGFloat width) {
    if (!(width > 0)) return 1;
    const double needed = (length - 2 * offset) / width;
    if (!(needed <= static_cast<double>(kMostCopies))) return std::nullopt;
    auto reaches = [&](int64_t n) { return 2 * offset + static_cast<double>(n) * width >= length; };
    int64_t n = needed <= 1 ? 1 : static_cast<int64_t>(std::ceil(needed));
    while (n > 1 && reaches(n - 1))
        --n;
    while (!reaches(n) && n < kMostCopies + 1)
        ++n;
    if (n > kMostCopies) return std::nullopt;
    return n;
}

// How a printed line names a section: its place in the level's ground list (from 1) and its kind or
// picture.
std::string groundSectionText(const trovalinth::GroundSection& section, int64_t sequence) {
    std::string text = "ground section " + std::to_string(sequence + 1);
    if (const auto& what = section.groundType ? section.groundType : section.image)
        text += " (" + *what + ")";
    return text;
}

// The same, as the user reads it.
std::string sectionNotice(const trovalinth::GroundSection& section, int64_t sequence) {
    std::string text = groundSectionText(section, sequence);
    text[0] = 'G';
    return text;
}

template <class T>
T deviceValueOr(const std::optional<std::vector<trovalinth::DeviceProperties>>& devices,
                trovalinth::fieldList key) {
    if (!devices) return T{};
    const auto value = trovalinth::deviceValue(*devices, key);
    if (const T* v = std::get_if<T>(&value)) return *v;
    return T{};
}

} // namespace

void sceneEditor::loadGround(const std::vector<trovalinth::GroundSection>& ground) {
    CGFloat x = -frame().width() / 2;
    int64_t sequence = 0;
    levelEndX = 0;
    // Ground heights of an earlier build would answer where the new ground has none.
    groundBaseVariants.clear();
    hiddenGround.clear();
    for (const auto& section : ground)
        addGroundSection(section, x, sequence);
}

int64_t sceneEditor::nextGroundSequence() const {
    int64_t next = groundNodes ? static_cast<int64_t>(groundNodes->children().size()) + 1 : 1;
    if (groundNodes)
        for (const auto& child : groundNodes->children())
            if (const auto* node = dynamic_cast<const elementNode*>(child.get()); node && node->sequenceId)
                next = std::max(next, *node->sequenceId + 1);
    for (const auto& hidden : hiddenGround)
        next = std::max(next, static_cast<int64_t>(hidden.first) + 1);
    return next;
}

void sceneEditor::addGroundSection(const trovalinth::GroundSection& section, CGFloat& x,
                                   int64_t& sequenceId) {
    const int64_t sequence = sequenceId;
    ++sequenceId;
    if (section.isVisible == false) {
        hiddenGround.emplace_back(static_cast<size_t>(sequence), section);
        return;
    }

    const CGFloat z = section.zPosition.value_or(50);
    const CGPoint offset = deviceValueOr<CGPoint>(section.devices, trovalinth::fieldList::offset);
    const CGSize sectionSize = deviceValueOr<CGSize>(section.devices, trovalinth::fieldList::size);
    const std::optional<groundBaseType> kind =
        section.groundType ? trovalinth::from<groundBaseType>(*section.groundType) : groundBaseType::Ground;
    const CGFloat floor = frame().minY();

    // The section's pictures are read at its size. A size that asks for a picture larger than the editor
    // draws is refused once for the section (one line): its pictures are read at their own size.
    // What the section's picture is made from (for a later load to tell whether it is still the same).
    bool sizeRefused = false;
    std::vector<sceneImageCache::PictureSource> sources;
    auto readAtSectionSize = [&](const std::string& name, bool scaleByDefault) -> std::optional<NSImage> {
        if (!sizeRefused) {
            auto read = readGroundImage(name, sectionSize, scaleByDefault);
            sources.push_back({name, sectionSize, scaleByDefault,
                               read ? std::optional(read->representation().cacheKey()) : std::nullopt});
            if (read) return read;
            if (!largerThanDrawn(sectionSize)) return std::nullopt;
            sizeRefused = true;
            reportRefusedCopies(groundSectionText(section, sequence), "size " + description(sectionSize),
                                tooLargePictureNotice(sectionNotice(section, sequence), sectionSize));
        }
        return readGroundImage(name, CGSize{}, scaleByDefault);
    };

    auto makeNode = [&](const std::optional<NSImage>& picture) {
        auto node =
            picture ? elementNode::make(textureFromImage(*picture), SKColor::clearColor(), picture->size())
                    : elementNode::make(SKTexture::empty(), SKColor::clearColor(), CGSize{});
        node->name = UUID().uuidString();
        node->anchorPoint = {0.5, 0.5};
        node->property_sceneObjectType = sceneObjectType::ground;
        node->groundSection = section;
        node->sequenceId = sequence;
        node->devices = takeDevices(node->groundSection);
        return node;
    };

    if (kind == groundBaseType::Ground) {
        const std::string image = section.image.value_or("");
        const int64_t repeatCount = std::max<int64_t>(0, section.repeatCount.value_or(0));
        const bool stacked = section.stack == true;
        // The same picture is built for every section of the same images, count and size; a name
        // list read whole is drawn from at every read, so such a picture is not kept.
        const bool keepable = stacked || image.find(',') == std::string::npos;
        const std::string key = "solid|" + image + "|" + std::to_string(repeatCount) + "|" +
                                (stacked ? "1" : "0") + "|" + numberText(sectionSize.width) + "|" +
                                numberText(sectionSize.height);
        std::optional<NSImage> picture;
        if (auto kept = keepable ? sceneImageCache::picture(key) : std::nullopt) {
            picture = *kept;
        } else {
            // Stacked: repeatCount + 1 columns; repeated: repeatCount copies; more than the editor builds
            // gives one.
            const int64_t copies = stacked ? std::min(repeatCount, kMostCopies) + 1 : repeatCount;
            bool refused = copies > kMostCopies;
            std::vector<NSImage> reads;
            if (stacked) {
                std::optional<NSImage> column;
                for (auto& piece : trovalinth::toList(image)) {
                    if (piece.empty()) continue;
                    auto read = readAtSectionSize(piece, true);
                    if (!read) continue;
                    column = column ? joinedVertically(*column, *read) : std::move(*read);
                }
                // Every column reads the same names: one column, repeated.
                if (column) reads.assign(refused ? 1 : static_cast<size_t>(copies), *column);
            } else if (repeatCount >= 1 && !refused && image.find(',') != std::string::npos) {
                // A name list is drawn from at every read.
                for (int64_t k = 0; k < copies; ++k)
                    if (auto read = readAtSectionSize(image, true)) reads.push_back(std::move(*read));
            } else if (auto read = readAtSectionSize(image, true)) {
                reads.assign(repeatCount >= 1 && !refused ? static_cast<size_t>(copies) : 1, *read);
            }
            picture = copiesSideBySide(reads, refused);
            // A refused picture is not kept, so that every section refused says so.
            if (refused)
                reportRefusedCopies(
                    groundSectionText(section, sequence),
                    std::string(stacked ? "stacked, " : "") + "repeatCount " + std::to_string(repeatCount),
                    tooManyCopiesNotice(sectionNotice(section, sequence), std::to_string(repeatCount)));
            else if (keepable && !sizeRefused)
                sceneImageCache::keepPicture(key, picture, std::move(sources));
        }

        std::vector<trovalinth::groundPhysicsAngleType> angleTypes;
        if (section.groundPhysicsAngleType)
            angleTypes =
                trovalinth::caseList<trovalinth::groundPhysicsAngleType>(*section.groundPhysicsAngleType);

        x += offset.x;
        auto node = makeNode(picture);
        node->zPosition = z + 50;
        node->position = {x + node->size.width / 2, offset.y + node->size.height / 2 + floor};
        node->addChild(shapeNode::makeSizer(node->size.height));
        if (groundNodes) groundNodes->addChild(node);

        const bool repeated = !stacked && repeatCount >= 1;
        const uint32_t collision = repeated ? trovalinth::rawValue(collisionTypes::staticObjectBody) |
                                                  trovalinth::rawValue(collisionTypes::enemyTouch)
                                            : trovalinth::rawValue(collisionTypes::staticObjectBody);
        node->createPhysicsBody(trovalinth::rawValue(collisionTypes::floor),
                                trovalinth::rawValue(collisionTypes::none), collision, false, false);

        groundBase = node->position.y + node->size.height / 2;
        updateGroundBaseVariants(x, *node, angleTypes);
        x += node->size.width;
        levelEndX += node->size.width;
        return;
    }

    // A strip: its kind's picture repeated along the section's distance.
    const CGFloat length = section.distance ? trovalinth::toCGSize(*section.distance).width : 0;
    const CGFloat y = floor;
    const std::string name = stripImageName(kind);
    const std::string key = "strip|" + name + "|" + numberText(length) + "|" + numberText(offset.x) + "|" +
                            numberText(sectionSize.width) + "|" + numberText(sectionSize.height);
    std::optional<NSImage> picture;
    if (auto kept = sceneImageCache::picture(key)) {
        picture = *kept;
    } else if (length > 0) {
        // Every copy is the same picture, joined until 2 x offset.x plus the strip's width reaches the
        // length.
        bool refused = false;
        if (auto tile = readAtSectionSize(name, false)) {
            const std::optional<int64_t> copies = stripCopies(length, offset.x, tile->size().width);
            refused = !copies;
            picture = copiesSideBySide(std::vector<NSImage>(copies.value_or(1), *tile), refused);
            if (refused)
                reportRefusedCopies(
                    groundSectionText(section, sequence),
                    "distance " + section.distance.value_or("") + " with offset.x " + numberText(offset.x),
                    sectionNotice(section, sequence) + ": its distance " + section.distance.value_or("") +
                        " with the offset " + numberText(offset.x) +
                        " asks for more copies of its picture than the editor shows (" +
                        std::to_string(kMostCopies) + " at most), so it is shown once.");
        }
        if (!refused && !sizeRefused) sceneImageCache::keepPicture(key, picture, std::move(sources));
    }
    auto node = makeNode(picture);
    node->position = {x + offset.x + node->size.width / 2, y};
    node->zPosition = z + 47;
    if (groundNodes) groundNodes->addChild(node);
    groundBase = node->position.y + node->size.height / 2;
    x += length;
    levelEndX += length;
}

void sceneEditor::updateGroundBaseVariants(
    CGFloat x, const elementNode& node, const std::vector<trovalinth::groundPhysicsAngleType>& angleTypes) {
    const bool angled = std::find(angleTypes.begin(), angleTypes.end(),
                                  trovalinth::groundPhysicsAngleType::angle) != angleTypes.end();
    if (!groundBaseVariants.empty() && (groundBaseVariants.back().maxY() == groundBase || angled)) {
        CGRect& last = groundBaseVariants.back();
        last = CGRect{{last.minX(), last.minY()}, {last.width() + node.size.width, 0}};
        return;
    }
    groundBaseVariants.push_back(CGRect{{x, groundBase}, {node.size.width, 0}});
}

} // namespace stagewright
