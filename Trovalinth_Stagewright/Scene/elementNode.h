#pragma once
// The sprite with which the editor scene shows every element of the open level: obstacles,
// characters, checkpoints, coins, shields, artifacts, ground sections and background images. Besides
// the sprite's own state it carries the element's configuration while it is edited: the level's own
// record of the element (its override record), the workspace definition it was made from, its
// per-device values, sounds and physics shapes, and the state of the mouse interaction. The records
// reach the level only when the scene is written back.
//
// Children by name: "nodeSizer" (resize handle), "stack_1", "stack_2", ... (stack copies),
// "snapToImage" (snap marker), "glow" (selection glow) and an unnamed distance guide.

#include "Trovalinth_Stagewright/Model/EditModels.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/HeapOptional.h"

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/records.h"
#include "platform/scene/shape.h"
#include "platform/scene/sprite.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stagewright {

class distanceNode;
class sceneEditor;

// The most copies the editor builds of one element of a level: its stack or repeat copies, the copies
// joined into a ground section's picture. An element read with more is shown once and keeps its record
// as read (nothing of it is lost on save); its builder says so with reportRefusedCopies.
constexpr int64_t kMostCopies = 10000;

// The one printed line for an element that asks for more than the editor builds: the element (`what`)
// and the value read (`value`). While a level opens, `notice` (one of the sentences below) is also kept
// for the user (OpenNotices).
void reportRefusedCopies(const std::string& what, const std::string& value, const std::string& notice);
// The user's sentences for an element (`element`, as the user names it: its kind, name and place)
// shown once for asking for `count` copies; shown at its picture's own size for asking for a picture of
// `size`.
std::string tooManyCopiesNotice(const std::string& element, const std::string& count);
std::string tooLargePictureNotice(const std::string& element, platform::CGSize size);

class elementNode : public platform::SKSpriteNode {
public:
    // The plain initialiser: no texture, clear colour, size (0, 0).
    elementNode();
    // init(texture:color:size:): every field at its initial value; no image, no handle, no kind.
    elementNode(std::shared_ptr<platform::SKTexture> texture, platform::SKColor color, platform::CGSize size);
    ~elementNode() override;

    static std::shared_ptr<elementNode> make() { return std::make_shared<elementNode>(); }
    static std::shared_ptr<elementNode> make(std::shared_ptr<platform::SKTexture> texture,
                                             platform::SKColor color, platform::CGSize size) {
        return std::make_shared<elementNode>(std::move(texture), color, size);
    }
    // init(imageName:name:position:size:anchorPoint:zPosition:repeatedNode:repeatParentNode:type:):
    // loads the image from the workspace (a size of (0, 0) takes the image's own size), creates the
    // record of the kind and, except for repeated nodes, coins and backgrounds, the resize handle.
    // Only a ground node takes `position`; every other kind is placed by placeFromRecord().
    static std::shared_ptr<elementNode>
    make(const std::string& imageName, const std::string& name, platform::CGPoint position,
         platform::CGSize size, platform::CGPoint anchorPoint, platform::CGFloat zPosition, bool repeatedNode,
         const std::optional<std::string>& repeatParentNode, trovalinth::sceneObjectType type);

    // --- fields, in declaration order
    // The workspace definition the element was made from: an obstacle's Obstacle, a character's
    // Character, the GenericObject of a checkpoint, coin, artifact or shield. The nodes a level's build
    // makes from one definition share it.
    SharedOptional<ElementDefinition> defaultViewProperties;
    HeapOptional<trovalinth::Obstacle> obstacleOverrides;
    HeapOptional<trovalinth::GroundSection> groundSection;
    std::optional<std::vector<trovalinth::DeviceProperties>> devices;
    HeapOptional<trovalinth::Character> characterOverrides;
    HeapOptional<trovalinth::AnimationProperty> animationOverrides;
    HeapOptional<trovalinth::RotationProperties> rotationOverrides;
    HeapOptional<trovalinth::Artifact> artifactOverrides;
    HeapOptional<trovalinth::Coin> coinOverrides;
    HeapOptional<trovalinth::Shield> shieldOverrides;
    HeapOptional<trovalinth::CheckPointLocation> checkPointOverrides;
    // Fields that only some elements have are held on the heap (HeapOptional, HeapText).
    HeapOptional<platform::UUID> backgroundAssociatedId;
    std::optional<std::vector<trovalinth::GameSound>> soundEffects;
    std::optional<std::string> imageOverride;
    std::optional<int64_t> sequenceId;
    HeapOptional<trovalinth::PhysicsProperty> physics;
    std::optional<trovalinth::characterClassType> charClassType;
    bool isSelected = false;
    bool activelySelected = false;
    trovalinth::pathDirection snaptoLocation = trovalinth::pathDirection::none;
    bool repeatedNode = false;
    HeapText repeatParentNode;
    bool lockPosition = false;
    bool property_useGravity = false;
    std::optional<std::string> property_objectName;
    std::optional<trovalinth::sceneObjectType> property_sceneObjectType;
    HeapText property_hidesBehindObject;
    HeapText backgroundImagename;
    std::shared_ptr<distanceNode> distanceGuideNode;
    // What the scene does not show of a loaded obstacle's, character's or coin's level entry as it was
    // read, written back from here.
    struct LevelEntryAsRead {
        std::optional<bool> isVisible;
        // Whether the entry had a record of its own (the node holds that record as its override
        // record), and an obstacle's rotation in it (few have one).
        bool hadRecord = false;
        HeapOptional<trovalinth::RotationProperties> rotation;
        // A character's texts.
        std::optional<std::string> sceneObjectType;
        std::optional<std::string> charClassType;
        std::optional<std::string> hidesBehindObject;
        // A loaded coin with gravity whose positions the write-back would rewrite (groundedCoinPosition):
        // each device entry's position text as read, so that an entry nobody edited is written as it was.
        std::vector<std::optional<std::string>> coinPositions;
    };
    HeapOptional<LevelEntryAsRead> levelEntry;
    // The position text a coin resting on the ground is written with (y 0, x to one decimal), when it is
    // not already the text given.
    static std::optional<std::string> groundedCoinPosition(const std::string& position);
    // The positions of a coin with gravity as they are saved: each entry's position grounded
    // (groundedCoinPosition), but for those still as they were read (`asRead`, by entry). Whether one
    // changed.
    static bool groundCoinPositions(std::vector<trovalinth::DeviceProperties>& devices,
                                    const std::vector<std::optional<std::string>>& asRead);
    // The same on the node's own entries, when it is a coin with gravity: an edit of its position or
    // gravity (a paste, an add) stands the coin on the ground at once, where a save and an open put it.
    // Whether an entry changed.
    bool groundCoinPositions();
    // A coin's gravity switched on grounds its entries as above and keeps, for each entry it changed,
    // the position it held; switched off again, it puts back each kept position whose entry still holds
    // what the grounding wrote, so the coin stands where it stood. A position edit or a save of the
    // level forgets them (forgetUngroundedCoinPositions). Whether an entry changed.
    bool switchCoinGravity(bool on);
    void forgetUngroundedCoinPositions() { ungroundedCoinPositions = std::nullopt; }
    struct UngroundedCoinPosition {
        size_t entry = 0;
        std::optional<std::string> deviceName;
        std::string before;
        std::string grounded;
    };
    HeapOptional<std::vector<UngroundedCoinPosition>> ungroundedCoinPositions;

    // --- stack copies and snap marker
    // Adds repeatCount - 1 copies of the node's texture, side by side (stack false) or upwards (stack
    // true), each half the node's size plus the offset from the one before. Earlier copies stay. A count
    // above kMostCopies adds none. The copies are laid out whole but made into nodes only near the part
    // of the level in view (all of them for a node outside an editor scene): its scene shows those of
    // another part with showStackCopiesIn().
    void addStackNode(bool stack, int64_t repeatCount, platform::CGPoint offset);
    // Removes every direct child whose name begins with "stack_", and the layout of the copies.
    void removeStackNodes();
    // Makes the stack copies that lie in `part` (a rectangle in the coordinates of `scene`, an
    // ancestor of the node) into nodes, and takes the others out. Whether the node lays out any.
    bool showStackCopiesIn(const platform::SKNode& scene, const platform::CGRect& part);
    // Whether any stack copy is a node now.
    bool showsStackCopies() const;
    // What of a node places its stack copies: its position, rotation and scales.
    using Placing = std::array<double, 5>;
    static Placing placing(const platform::SKNode& node);
    // Puts a fresh "snapToImage" marker on the side named by snaptoLocation.
    void addSnapMarker();

    // --- distance guide
    // Builds the red dashed guide to the default-device distance (to the left for characters),
    // replacing the previous one; leaves the node as it is when no distance is found.
    void addDistanceGuides();

    // --- physics body
    // The texture-outline body at the node's size (the texture's size when the node's is (0, 0)),
    // with the masks and flags given and no rotation. A node without a usable size keeps its body and
    // prints "Physics size zero for ...".
    void createPhysicsBody(uint32_t categoryBitMask, uint32_t contactTestBitMask, uint32_t collisionBitMask,
                           bool affectedByGravity, bool isDynamic);
    // The same, except that a background node is left alone.
    void rebuildPhysicsBody(uint32_t categoryBitMask, uint32_t contactTestBitMask, uint32_t collisionBitMask,
                            bool affectedByGravity, bool isDynamic);

    // --- selection
    // Makes this node the selection of its scene's tab, as sceneEditor::selectNode does, after ending
    // any other selection (its glow goes); the node is then actively selected. The device model shows
    // no random position range.
    void selectElement();

    // --- placement
    // Sets the node's position (and an obstacle's rotation, a coin's stack copies) from its
    // per-device values, its gravity flag, its size and anchor and the ground of its scene.
    void placeFromRecord();

    // Writes the node's size into its default-device entry (making that entry when the list has none),
    // as an inspector size edit does, so a resize survives a save. Ground and background nodes take
    // their size from their pictures and are left alone.
    void storeDefaultDeviceSize();

    // The element name of the workspace definition, or "" when there is none.
    std::string defaultProperties(defaultValueType as = defaultValueType::elementName) const;

    // The editor scene this node belongs to: its parent's parent or its parent, when that is one.
    sceneEditor* editorScene() const;
    // The node's element type, or none when it has none.
    trovalinth::sceneObjectType elementType() const {
        return property_sceneObjectType.value_or(trovalinth::sceneObjectType::none);
    }
    // The first entry of `devices` that lists the case defaultDevice among its devices, or nullptr.
    trovalinth::DeviceProperties* entryServingDefaultDevice();

private:
    void loadElementImage(const std::string& imageName, platform::CGSize size);

    // The copies of one addStackNode call: copy k (1 <= k < count) stands at k x step along x (along y
    // when upwards), showing what the node showed at that call.
    struct StackRow {
        std::shared_ptr<platform::SKTexture> texture;
        platform::CGSize size;
        platform::CGFloat z = 0;
        bool upwards = false;
        platform::CGFloat step = 0;
        int64_t count = 0;
        // The copies that are nodes now: copy builtFirst + i is built[i]. (A plain list: a queue would
        // hold a block of its own for every stacked element of a level, copies in view or not.)
        int64_t builtFirst = 1;
        std::vector<std::shared_ptr<platform::SKSpriteNode>> built;
    };
    // Makes the copies of each row that lie in `part` (in the node's own coordinates; every copy when
    // there is none) into nodes, in order, and takes the others out.
    void buildStackCopies(const std::optional<platform::CGRect>& part);
    // The part in view (in the scene's coordinates) and the position, rotation and scales of the node
    // and of each of its ancestors: what the copies shown depend on (none for a node too deep to tell).
    using StackPlacement = std::array<double, 24>;
    std::optional<StackPlacement> stackPlacement(const platform::CGRect& part) const;
    struct StackLayout {
        std::vector<StackRow> rows;
        // The placement the copies were last made for.
        std::optional<StackPlacement> shownFor;
    };
    HeapOptional<StackLayout> stack_;
};

using elementNodePtr = std::shared_ptr<elementNode>;

// The first entry of a device list whose deviceName text lists the case defaultDevice, or nullptr.
const trovalinth::DeviceProperties*
entryServingDefaultDevice(const std::optional<std::vector<trovalinth::DeviceProperties>>& devices);

// The red dashed guide line from one point to another (line width 2, round caps, 10 drawn, 5 gap).
std::shared_ptr<platform::SKShapeNode> dashedGuideLine(platform::CGPoint from, platform::CGPoint to);

} // namespace stagewright
