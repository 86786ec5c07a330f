#pragma once
// Loading an element's physics shapes into the shape editor and storing them back (Apply), in each of
// the editor's three modes: the selected element of the level, its selected cycle-end effect, or its
// base definition in the workspace's obstacle, character or object list. No widgets: the sheet keeps
// a PhysicsSheetState and calls these.
//
// Numbers are never converted: the shape list holds the engine record's own coordinates.

#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Model/PhysicsShapes.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace stagewright {

class projectTab;

// The sheet's editing state that loading and Apply work on.
struct PhysicsSheetState {
    // Mode flags set by the presenter; base-element mode wins over cycle-end mode.
    bool editBaseElement = false;
    bool editAnimationElement = false;
    // Paths of the pictures that can be shown; the one shown is at imageIdSelected.
    std::vector<std::string> imageList;
    int64_t imageIdSelected = 0;
    // The size at which the picture is loaded; (0, 0) for its own size.
    CGSize imageSize;
    // The shapes being edited, in list order.
    std::vector<physicsElement> physicsElements;
    // The drawing tool, the shape being drawn (an id no shape has: none) and whether a polygon is
    // being drawn.
    insertType activeType = insertType::edge;
    UUID activePhysicsId;
    bool pathCurrentlyOpen = false;

    // Kept beside the shape list so that Apply writes back what the list has no field for:
    // the action text of each loaded polygon vertex, by vertex id,
    std::map<UUID, std::string> vertexActions;
    // and the circles whose stored record had a centre, by shape id.
    std::set<UUID> circlesWithCenter;
};

// The name of the picture the sheet shows: the cycle end's atlas in cycle-end mode, else the selected
// element's image.
std::string physicsPictureName(const projectTab* sheetTab, bool editAnimationElement);

// The picture path the load lists: the workspace folder, "Assets/Images/", "Extras" for
// "placeholder" or else the plural folder of the selection's kind, the name and ".png", joined with
// exactly one separator each.
std::string physicsPicturePath(const std::string& workspace, const std::string& name, sceneObjectType kind);

// One engine record converted into an editable shape with a fresh id (its vertex actions and whether a
// circle had a centre go into the state).
physicsElement shapeFromEdge(const EdgePhysics& edge);
physicsElement shapeFromRectangle(const RectanglePhysics& rect);
physicsElement shapeFromCircle(const RadiusPhysics& circle, PhysicsSheetState& state);
physicsElement shapeFromPolygon(const PolyPhysics& polygon, PhysicsSheetState& state);

// Appends the shapes of the record to the state (edges, rectangles, circles, polygons, each list in
// its stored order), then sorts the list into kind order.
void appendShapes(PhysicsSheetState& state, const PhysicsProperty& record);

// Run once when the sheet opens: appends the picture path, sets imageSize (not in cycle-end mode) and
// loads the shapes of the record the mode names. `sheetTab` is the tab the presenter gave the sheet,
// `openTab` the shown tab of the editor (nullptr when none); both are only read.
void loadPhysics(PhysicsSheetState& state, const projectTab* sheetTab, const projectTab* openTab);

// The record the shape list stands for: a fresh id, the shapes converted in list order (shapes of
// kind none skipped), and the lists of kinds the shape list does not hold absent.
PhysicsProperty physicsRecord(const PhysicsSheetState& state);

// What Apply did.
struct PhysicsApplyResult {
    // False only when a base definition's list file was not written (it could not be read when the
    // workspace opened, it no longer holds the definition, or the write failed): the file and the
    // definition are as they were, and the sheet stays open.
    bool stored = true;
    // The list file's name and the reason, for the alert.
    std::string fileName;
    std::string reason;
};

// Apply: builds the record and stores it where the sheet was opened for. Element mode: the open tab's
// selected object, then the tab's scene is told (physics). Cycle-end mode: the tab's cycle-end model,
// then the scene is told (End_physics). Base-element mode: the first definition of the selection's kind
// whose element name matches, in its list file ("CharacterList", "ObstacleList" or "ObjectList" in the
// workspace's "Assets" folder) and in memory (writeDefinitionPhysics: only that definition changes).
PhysicsApplyResult applyPhysics(const PhysicsSheetState& state, projectTab* openTab);

// --- drawing with the tools (p in shape coordinates: whole points from the picture's centre, y up)

// The shape a tool creates at p: action [all], direction none (polygons both), zero geometry; an
// edge starts and ends at p, a polygon has its first vertex at p. Nothing for the selection tool.
std::optional<physicsElement> newShape(insertType tool, CGPoint p);
// Changes the tool; leaving the polygon tool ends a polygon being drawn.
void setActiveType(PhysicsSheetState& state, insertType tool);
// Press: the rectangle, circle and edge tools add their new shape, re-sort and make it active.
void toolMouseDown(PhysicsSheetState& state, CGPoint p);
// Release: the polygon tool starts a polygon (added, re-sorted, active, path open) or appends a vertex
// to the open one (no re-sort; not when it lies on the last vertex); every other tool leaves no shape
// active.
void toolMouseUp(PhysicsSheetState& state, CGPoint p);
// Drag: the active shape follows the pointer in place (rectangle size, circle radius in whole points,
// edge end); nothing for the polygon and selection tools or when the active shape is gone.
void toolMouseDragged(PhysicsSheetState& state, CGPoint p);
// A tap on the first-vertex handle of the polygon at `index`: when that polygon is the one being
// drawn, the path closes and no shape is active. The outline runs back to the first vertex by itself,
// so no copy of it is added (a last vertex lying on the first is dropped). True when it closed.
bool closePolygon(PhysicsSheetState& state, size_t index);
// The polygon being drawn, or nullptr; a path whose polygon is gone is closed here.
physicsElement* openPolygon(PhysicsSheetState& state);

// --- the side panel

// Removes the shape at `index` (nothing past the end). Deleting the polygon being drawn also closes its
// path, so that the next polygon release starts a new polygon. True when a shape went.
bool removeShape(PhysicsSheetState& state, size_t index);
// Appends a picture path to the list; the shown picture stays the one it was.
void appendImage(PhysicsSheetState& state, std::string path);
// Removes the picture entry at `index` (nothing past the end). The shown position stays where it was
// unless that is now past the end: then it names the new last entry (0 once the list is empty). True
// when an entry went.
bool removeImage(PhysicsSheetState& state, size_t index);

} // namespace stagewright
