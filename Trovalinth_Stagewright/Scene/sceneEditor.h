#pragma once
// The editor's level scene: one per open tab, holding the level being edited as element nodes in ten
// layer nodes. It scrolls by moving its layers (the scroll position is the negated position of the
// navigation layer), keeps the ground measures that the ground builder sets and the element builders
// read, and a working copy of the level's background. Every operation works on this scene's own layers
// and on the tab that owns it (never on whichever tab happens to be shown).

#include "Trovalinth_Stagewright/Model/EditValue.h"

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "platform/foundation/uuid.h"
#include "platform/scene/physics.h"
#include "platform/scene/scene.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace stagewright {

class elementNode;
class projectTab;
struct ElementDefinition;
class SKLabel;

// The common base of the editor's scenes.
class sceneBase : public platform::SKScene {
public:
    sceneBase() = default;
    explicit sceneBase(platform::CGSize size) : platform::SKScene(size) {}
};

// One item of the element context menu: the node it stands for.
struct NodeMenuItem {
    NodeMenuItem() = default;
    explicit NodeMenuItem(std::string title) : title(std::move(title)) {}
    std::string title;
    std::optional<std::string> nodeId;
    std::optional<trovalinth::sceneObjectType> nodeType;
};

class sceneEditor : public sceneBase, public platform::SKPhysicsContactDelegate {
public:
    // The plain initialiser (the one a tab uses): the ten layers, the navigation arrows and the
    // position label; the scene is its own contact delegate. Prints "Into new scene".
    sceneEditor();
    // The size initialiser: the declared defaults only (no layers, no label, no background list).
    explicit sceneEditor(platform::CGSize size);
    ~sceneEditor() override;

    static std::shared_ptr<sceneEditor> make() { return std::make_shared<sceneEditor>(); }
    static std::shared_ptr<sceneEditor> make(platform::CGSize size) {
        return std::make_shared<sceneEditor>(size);
    }

    // --- the tab that owns this scene (not owned; the tab sets it when it makes the scene and clears
    // it before it lets the scene go)
    projectTab* owningTab() const { return owningTab_; }
    void setOwningTab(projectTab* tab) { owningTab_ = tab; }

    // --- fields, in declaration order
    platform::CGSize sceneSize;
    platform::SKSceneScaleMode sceneScaleMode = platform::SKSceneScaleMode::aspectFit;
    platform::CGPoint sceneAnchorPoint{0.5, 0.5};
    trovalinth::sceneOrientationType sceneOrientation = trovalinth::sceneOrientationType::landscape;
    std::optional<trovalinth::Background> backgroundList;
    std::shared_ptr<platform::SKNode> backgroundNodes;
    std::shared_ptr<platform::SKNode> pinnedBackgroundNodes;
    std::shared_ptr<platform::SKNode> obstacleNodes;
    std::shared_ptr<platform::SKNode> characterNodes;
    std::shared_ptr<platform::SKNode> groundNodes;
    std::shared_ptr<platform::SKNode> coinNodes;
    std::shared_ptr<platform::SKNode> artifactNodes;
    std::shared_ptr<platform::SKNode> checkpointNodes;
    std::shared_ptr<platform::SKNode> shieldsNodes;
    std::shared_ptr<platform::SKNode> navigationNodes;
    std::vector<std::shared_ptr<elementNode>> nodeIntersected;
    std::optional<std::string> nodeSelectedName;
    std::shared_ptr<SKLabel> positionXCount;
    platform::CGPoint mouseStartingPosition;
    std::vector<platform::CGRect> groundBaseVariants;
    platform::CGFloat levelEndX = 0;
    platform::CGFloat levelEndY = 0;
    platform::CGFloat groundBase = 0;
    platform::CGFloat backgroundY = 0;
    std::vector<std::shared_ptr<elementNode>> otherNodes;
    std::vector<std::shared_ptr<elementNode>> touchedNodes;
    platform::UUID id;

    // --- set-up and clearing
    // Empties every layer; unless keepLayers, also detaches the layers and the position label and
    // empties nodeIntersected, and first replaces the physics world with an empty one (the bodies leave
    // the old one together). A scene cleared without keeping its layers is not refilled.
    void clearScene(bool keepLayers);
    // The four arrows and the position label, placed from the frame's lower left corner.
    void addNavigationNodes();
    // Places the arrows and the label again for the scene's current frame.
    void positionNavigationNodes();
    // The ten layers in the order every operation visits them.
    std::vector<std::shared_ptr<platform::SKNode>> layers() const;
    // The layer elements of a kind are placed in; none for backgrounds, level and phase ends.
    std::shared_ptr<platform::SKNode> elementLayer(trovalinth::sceneObjectType kind) const;

    // --- platform callbacks
    void didMove(platform::SKView* to) override;
    void update(double currentTime) override;
    // After each step of the simulation: holdFallenElements().
    void didSimulatePhysics() override;
    // The snap test between two floor-category element nodes.
    void didBegin(const platform::SKPhysicsContact& contact) override;
    void mouseUp(const platform::SKMouseEvent& event) override;

    // Every frame: the position label and the snap markers of nodes that no longer touch anything.
    void updatePositionLabel();

    // --- elements that fall out of the level
    // How low an element's body may fall before the scene stops simulating it: below the lowest of the
    // level's ground (its lowest ground height, or 0, the ground where no section stands, when that is
    // lower) and of the elements whose bodies stay where they are put (not dynamic: a body falling onto
    // one lands on it), by the height of the scene's frame, the part of the level the view shows, or
    // kLeastFallDepth when that is more. A dynamic body (one falling, or held) never lowers it. The
    // elements are taken as they stood at the last step of the simulation (every frame's check follows
    // one), and the simulation is only asked about what lies below the lowest ground.
    static constexpr platform::CGFloat kLeastFallDepth = 1000;
    platform::CGFloat fallLimit() const;
    // Holds every element whose dynamic body moves below fallLimit() where it is (its body pinned to
    // its node): a level with a character that falls through a floor it does not collide with comes to
    // rest, and its view stops running frames. An element the user brought back above the limit (a
    // position typed, gravity switched off, a new body, an element put below it) is let go and simulated
    // again. Nothing of its records changes: a save writes the position its record holds, not where it
    // fell to. Only the bodies the simulation moved in its last step are looked at.
    void holdFallenElements();
    // Whether didSimulatePhysics() holds the elements that fall out of the level (on unless switched off,
    // as a benchmark does to measure the frame without the check).
    bool checksFalls = true;
    // Whether the node is held as fallen out of the level.
    bool holdsFallen(const elementNode& node) const;

    // --- the selection
    // The element node named by the owning tab's selected object (of several, the last in tree
    // order), or nullptr.
    std::shared_ptr<elementNode> selectedElementNode() const;

    // The element a name stands for, remembered: the selection's node is looked up by its name at
    // every edit, so the node last found (or selected) is kept and given again without a walk of the
    // tree while it keeps that name and stays in this scene. Element names are unique identifiers.
    void rememberElement(const std::shared_ptr<elementNode>& node) const;
    std::shared_ptr<elementNode> rememberedElement(const std::string& name) const;
    // The element node of that name in this scene, or nullptr. The scene keeps its elements by name once
    // it was asked (of several of one name, the last in tree order): a name is looked up there, and the
    // tree is walked again (the index taken anew) only when the name is missing, or its node no longer
    // carries it or left the scene. Clearing the scene empties the index.
    std::shared_ptr<elementNode> elementNamed(const std::string& name) const;

    // Makes the node the selection of the owning tab: the red glow, the inspector's three models filled
    // from the node and its records, the phase Selected. Nothing happens for no node, or for the node
    // that is already selected.
    void selectNode(const std::shared_ptr<elementNode>& node);
    // Removes the "glow" child of every element node to which the scene gave one (renewSelectionGlow
    // tells it of each): only those nodes are visited, never the whole level.
    void removeSelectionGlow();
    // The node, which now shows a selection glow, among those removeSelectionGlow visits.
    void noteSelectionGlow(elementNode& node);
    // Whether a node the scene gave a glow still shows it.
    bool showsSelectionGlow() const;
    // A "glow" node for the node (renewSelectionGlow): the one the scene made for it among the last two
    // it made, while that is in no tree and the node's texture and size are those it was made of (so
    // it keeps the picture it blurred), else a new one, kept in place of the older.
    std::shared_ptr<platform::SKNode> glowFor(elementNode& node);
    // Ends the owning tab's selection (phase NotSelected, an empty object model) and gives every node of
    // the two background layers full opacity.
    void restoreFullOpacity();

    // --- the mouse and the element context menu
    // A click: the selection ends; one element under the pointer is selected at once, several are
    // offered in the element menu (a background only when nothing else lies there).
    void mouseDown(const platform::SKMouseEvent& event) override;
    // The element menu's choice: the element of that node name (of a repeated copy, its original).
    void handleMenuItem(const NodeMenuItem& item);

    // --- selecting by id, deleting, copying and pasting
    // "kind:id" as the node list names an element (a background by its image id, any other element by
    // its node name): selects it, scrolling to it first when it lies out of sight.
    void selectElement(const std::string& uuid);
    // The copy buffer takes a detached snapshot of the selected element (is emptied when none is).
    void copySelectedElement();
    // Removes the selected element, after copying it when `copyFirst` (Cut).
    void deleteSelectedElement(bool copyFirst);
    // A new element made from the copy buffer, in the layer of its kind, at the paste location
    // moved by the scroll offset (and 100 points right of its source when they would coincide).
    void pasteElement();
    // Takes the element out of the scene: its records, lists, body, actions and children go.
    void removeElement(const std::shared_ptr<elementNode>& node);

    // --- adding from the object library
    // A new element of the kind from the workspace definition of that name, in the layer of its kind.
    void addElement(const std::string& name, trovalinth::sceneObjectType type);
    // A new background image at the top of the scene's background list; the layers are rebuilt.
    void addBackground(const std::string& imageName);

    // --- scrolling
    // The nine layers that scroll (all but the unpinned background), in the order a scroll moves them.
    std::vector<std::shared_ptr<platform::SKNode>> scrolledLayers() const;
    // scenePosition: records the point in the owning tab and puts the scrolled layers at its
    // negation (a value that is no point counts as (0, 0)). Other properties do nothing.
    void setScenePosition(publishedElementList property, const EditValue& value);

    // --- the ground after an edit
    // Writes the scene back into the owning tab's level, builds the ground layer again from it and,
    // with `reselect`, selects the ground node that now stands where the selected one stood.
    void reloadGround(bool reselect);

    // --- loading a level
    // Builds the level of that id of the owning tab: ground, backgrounds, the level's scene settings,
    // then obstacles, characters, checkpoints, coins, artifacts and shields.
    void loadLevel(const std::optional<platform::UUID>& levelId);

    // Ground: every visible section becomes one node in groundNodes, laid out from the scene's left edge;
    // the hidden ones are kept in hiddenGround.
    void loadGround(const std::vector<trovalinth::GroundSection>& ground);
    // The hidden sections of the ground last built, which have no node, each with its place in the
    // level's list. The write-back puts them back from here: a section is its own entry, never found by
    // an id that another section (a pasted copy, a hand-edited file) may share.
    std::vector<std::pair<size_t, trovalinth::GroundSection>> hiddenGround;
    // The sequence number a ground section added or pasted takes: past every ground node's and every
    // hidden section's place (and past the count of ground nodes), so the write-back puts it last.
    int64_t nextGroundSequence() const;
    // Before a ground node leaves the scene: every hidden section keeps its place among the sections
    // that remain (one after the removed node moves one place up).
    void removeFromGroundOrder(const elementNode& node);
    void addGroundSection(const trovalinth::GroundSection& section, platform::CGFloat& x,
                          int64_t& sequenceId);
    void updateGroundBaseVariants(platform::CGFloat x, const elementNode& node,
                                  const std::vector<trovalinth::groundPhysicsAngleType>& angleTypes);
    // The ground height at x: the lowest y of the last ground segment covering x (left edge included,
    // right edge excluded); 0 where none does.
    platform::CGFloat determineGroundBaseY(platform::CGFloat x) const;

    // Backgrounds: rebuilds both background layers from backgroundList, or refreshes the nodes of one
    // image after an edit. A pinned image is laid out in copies along the whole level, but only the
    // copies near the part of the level in view are nodes of pinnedBackgroundNodes.
    void loadBackgrounds();
    void updateBackgroundNodes(const std::optional<platform::UUID>& imageId);
    // The part of the level in view, in the scene's coordinates: the scene's frame and what the view
    // shows of the scene around it, half as wide and half as high again on every side.
    platform::CGRect partInView();
    // An element node whose stack copies are nodes only near the part in view (elementNode::addStackNode).
    void watchStackCopies(const std::shared_ptr<elementNode>& node);
    // Makes the pinned copies and the stack copies of the current scroll position and view into nodes,
    // and takes out those that went out of view (every frame does).
    void showCopiesInView();

    // The element builders, one per kind.
    void addObstacle(const trovalinth::ObstacleLevelItem& item);
    void addCharacter(const trovalinth::CharacterLevelItem& item);
    void addCheckpoint(const trovalinth::CheckPointLocation& location,
                       const trovalinth::CheckPointData& checkpoints);
    void addCoin(const trovalinth::Coin& coin, const trovalinth::Coins& coins,
                 platform::CGPoint repeatDistance);
    void addArtifact(const trovalinth::Artifact& artifact, const trovalinth::Artifacts& artifacts);
    void addShield(const trovalinth::Shield& shield, const trovalinth::Shields& shields);

    // --- the owning tab
    // Shows a position text in the owning tab's selected object (what the inspector shows as the
    // element's position).
    void setSelectedPositionText(const std::string& text);
    // Marks the owning tab's level file as changed.
    void markTabDirty();

    // --- live edits of the selection
    // One inspector edit of the owning tab's selected element, applied to its node and the records the
    // node carries. Nothing happens without a tab or while the tab's selection is not Selected; after
    // that the tab is marked changed. `oldValue` only appears in the printed line ("none" when the
    // caller does not know it).
    void updateSelectedElement(publishedElementList property, const EditValue& value,
                               const EditValue& oldValue);
    // One edit of the device panel: the value (absent, or of another kind than the property takes,
    // unsets it) written as text into the selected element's entry for the device the panel shows, and
    // the node brought up to date where the value changes what the scene shows (position, offset,
    // size, distance guides, stack copies). `deviceName` fills the panel from the chosen device's entry
    // instead (the default device's for no device) and changes nothing else. Nothing happens without a
    // tab, while its selection is not Selected, or without the element's node; a value edit marks the
    // tab changed. An element without an entry for the shown device gets none written.
    void updateDeviceProperty(publishedElementList property, const std::optional<EditValue>& value);
    // Gives the device the panel shows a value of its own for the property (its starting value, the
    // entry made when missing) or takes it away (the panel's value reset), keeps the panel's list of
    // the device's own values in step, and drops entries left holding nothing (never the default
    // device's). Same preconditions and changed mark as above.
    void setDeviceOverride(publishedElementList property, bool isOn);
    // After an edit of the position of a node (the selection): a coin with gravity stands on the ground
    // at once, its entries' positions made those a save writes (y 0, x to one decimal), and the device
    // panel shows its position so.
    void groundEditedCoin(elementNode& node);
    // After its gravity is switched: a coin switched on is grounded so; one switched off again before a
    // save or a position edit gets back the positions the switch on changed
    // (elementNode::switchCoinGravity). The device panel shows its position so.
    void switchCoinGravity(elementNode& node, bool on);
    // Forgets, on every coin, the positions a gravity switch kept to put back: after a save, the file
    // holds what the switch wrote.
    void levelSaved();
    // One edit of the cycle-end model of the selected obstacle or character, applied to its node's
    // animation record (created when the node has none). Same preconditions and changed mark as above.
    void updateCycleEndProperty(publishedElementList property, const EditValue& value);

    // One edit of the inspector's background tab, applied to the scene's working copy of the
    // background (backgroundList): a field of the background chosen in the inspector, choosing another
    // background (its values loaded into the inspector, the others dimmed), or adding, removing or
    // editing one of its pinned ranges (`index` is the range's position; out of range it is ignored).
    // Nothing happens without a tab or while its selection is not Selected; after that the tab is marked
    // changed.
    void updateBackgroundImage(publishedElementList property, const EditValue& value, int64_t index);
    // One edit of the animation of the selected obstacle or character, applied to its node's animation
    // record (created when the node has none, as are its timing sub-records). Same preconditions and
    // changed mark as above.
    void updateAnimationProperty(publishedElementList property, const EditValue& value);

    // --- writing the scene back into the level
    // The level this scene was built from (by loadLevel), until the scene is cleared. A scene writes
    // back only into that level, so a scene that never loaded it (or failed to) cannot empty it.
    std::optional<platform::UUID> levelLoaded;
    // Turns the scene into the owning tab's level of that id: settings, background, ground, obstacles,
    // characters, artifacts, shields, coins and checkpoints rebuilt from the nodes, level end and phase
    // end carried. Nothing happens without an id, a tab, that level, or when the scene holds another.
    void saveToLevel(const std::optional<platform::UUID>& levelId);
    trovalinth::LevelSettings saveSettings(const trovalinth::LevelSettings& current) const;
    trovalinth::Background saveBackground(const std::optional<trovalinth::Background>& current) const;
    // The ground nodes by sequenceId (stable), with the hidden sections (hiddenGround) at their former
    // places.
    std::vector<trovalinth::GroundSection> saveGround() const;
    // The record of one child of the obstacle (character) layer, added to `into`; none for a child that
    // is no element node (or a repeated obstacle).
    void saveObstacle(const platform::SKNode& child, std::vector<trovalinth::ObstacleLevelItem>& into) const;
    void saveCharacter(const platform::SKNode& child,
                       std::vector<trovalinth::CharacterLevelItem>& into) const;

    // The owning tab's levels (none without a tab).
    const std::vector<trovalinth::Level>& tabLevels() const;
    // The level of the owning tab's levelConfig whose id is the tab's levelSelected, or nullptr.
    const trovalinth::Level* editedLevel() const;

private:
    // The device panel shows the coin's position as the shown device's entry holds it.
    void showCoinPosition(elementNode& node);
    // The order in which the ground is written back: the nodes by sequenceId (stable), with the hidden
    // sections (their places in hiddenGround) at their places. Each entry is a node, or none and the
    // hidden section's place in hiddenGround.
    std::vector<std::pair<const elementNode*, size_t>> groundOrder() const;
    // The steps of loadLevel for the level found.
    void buildLevel(const trovalinth::Level& level);
    // Gives the node its workspace definition (`found`, or the stand-in for one the workspace lacks).
    // While a level is built, the nodes made from one definition of the workspace share one value:
    // its lists do not change during the build.
    template <class R> void holdDefinition(elementNode& node, const R* found, const R& definition);
    bool buildingLevel_ = false;
    std::map<const void*, std::shared_ptr<const ElementDefinition>> definitionsInBuild_;
    // The cycle-end commands and entry fields other than the physics shapes, on the node found for the
    // tab's selection (whose animation record exists).
    void applyCycleEndEdit(projectTab& tab, elementNode& node, publishedElementList property,
                           const EditValue& value);

    projectTab* owningTab_ = nullptr;
    // The layout of the pinned copies (sceneEditor_load.cpp).
    struct PinnedCopies;
    std::shared_ptr<PinnedCopies> pinnedCopies_;
    // The element nodes that lay out stack copies (watchStackCopies), each once (sceneEditor_load.cpp).
    struct StackWatches;
    std::shared_ptr<StackWatches> stackWatches_;
    mutable std::weak_ptr<elementNode> remembered_;
    mutable std::unordered_map<std::string, std::weak_ptr<elementNode>> elementsByName_;
    // The nodes given a selection glow since removeSelectionGlow last ran (noteSelectionGlow).
    std::vector<std::weak_ptr<elementNode>> glowing_;
    // The last glows glowFor made, the latest first, with the node each was made for.
    struct KeptGlow {
        std::weak_ptr<elementNode> node;
        std::shared_ptr<platform::SKNode> glow;
    };
    std::array<KeptGlow, 2> keptGlows_;
    // The elements held by holdFallenElements(), each with the body pinned.
    struct Fallen {
        std::weak_ptr<elementNode> node;
        std::weak_ptr<platform::SKPhysicsBody> body;
    };
    std::vector<Fallen> fallen_;
    // The bodies the simulation moved in its last step (kept between frames), and where the element
    // layers stood in the scene then (fallLimit() takes the simulation's bodies as they stood then).
    std::vector<platform::SKPhysicsBody*> moved_;
    platform::CGFloat layersYAtStep_ = 0;
    // The lowest ground height (or 0), and that less the depth: no element is held above it.
    platform::CGFloat lowestGround() const;
    platform::CGFloat fallDepth() const;
    // Whether the node is one of the six layers whose elements can fall.
    bool isFallingLayer(const platform::SKNode* node) const;
};

using sceneEditorPtr = std::shared_ptr<sceneEditor>;

// The first workspace object whose element name equals `elementName` (two absent names are equal) and
// whose sceneObjectType text names `type`.
const trovalinth::GenericObject* findWorkspaceObject(const std::optional<std::string>& elementName,
                                                     trovalinth::sceneObjectType type);
// Whether a workspace character definition is the one a placed character names: the same element
// name and the sceneObjectType text "character".
bool characterDefinitionMatches(const trovalinth::Character& definition,
                                const trovalinth::CharacterLevelItem& item);

// The physics body of a character's node, as an opened level gives it and as the game gives its enemy
// node: each mask from the character's own record, else from its definition, else none; affected by
// gravity as the record says, else as the definition says, else not; and always dynamic, whatever
// either record's isDynamic says (the game never reads it).
struct CharacterBody {
    uint32_t category = 0;
    uint32_t contact = 0;
    uint32_t collision = 0;
    bool affectedByGravity = false;
    bool isDynamic = true;
};
CharacterBody characterBody(const trovalinth::Character& own, const trovalinth::Character& definition);

} // namespace stagewright
