/*
 * Converts between an element's stored physics record and the editable shape list in
 * PhysicsSheetState, and runs the drawing tools that change that list. loadPhysics picks the
 * picture, the picture size and the record by mode (base definition, cycle end or selected
 * element), and appendShapes turns the record into shapes while keeping side data the shapes have
 * no field for (vertex actions, circles that had a centre). physicsRecord reverses this using that
 * side data, and applyPhysics stores the result in the tab, the scene or a definition list file.
 * The mouse handlers share activeType, activePhysicsId and pathCurrentlyOpen: a press adds a
 * rectangle, circle or edge and makes it active, a drag reshapes the active shape, and a release
 * either clears it or grows an open polygon until closePolygon, removeShape or a tool change ends
 * the path.
 */
#include "Trovalinth_Stagewright/Model/PhysicsShapeEditing.h"

#include "Trovalinth/Extensions/caselists.h"
#include "Trovalinth/Extensions/devicevalue.h"
#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneLink.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"

#include <cmath>
#include <exception>

namespace stagewright {

namespace {

// The folder and the relative path joined with exactly one separator.
std::string joinPath(const std::string& folder, const std::string& relative) {
    // Trailing slashes of the folder are trimmed and leading slashes of the relative part are
    // skipped, so "ws//" with "/Assets/" gives "ws/Assets/"; an empty folder gives "/" followed by
    // the relative part.
    size_t end = folder.size();
    while (end > 0 && folder[end - 1] == '/')
        --end;
    size_t start = 0;
    while (start < relative.size() && relative[start] == '/')
        ++start;
    return folder.substr(0, end) + "/" + relative.substr(start);
}

// The element name of the definition the selected element was made from, read as the kind's record.
std::string definitionName(const projectTab* tab, sceneObjectType kind) {
    if (!tab) return {};
    // The stored definition is an optional variant, and only the alternative matching the kind is
    // read: with kind obstacles but a Character stored, the name is empty.
    const auto& definition = tab->selectedObject().defaultViewProperties;
    if (!definition) return {};
    const std::optional<std::string>* name = nullptr;
    if (kind == sceneObjectType::obstacles) {
        if (const auto* obstacle = std::get_if<Obstacle>(&*definition)) name = &obstacle->elementName;
    } else if (kind == sceneObjectType::character) {
        if (const auto* character = std::get_if<Character>(&*definition)) name = &character->elementName;
    } else if (const auto* object = std::get_if<GenericObject>(&*definition)) {
        name = &object->elementName;
    }
    // An absent name and a missing definition both give an empty string.
    return name && *name ? **name : std::string();
}

// The first definition of the list whose element name is present and equal to the name.
template <class Definition>
Definition* findDefinition(std::vector<Definition>& list, const std::string& name) {
    // A linear search where the first match wins, so with duplicate names the earliest entry is
    // used; entries without a name never match.
    for (auto& definition : list)
        if (definition.elementName && *definition.elementName == name) return &definition;
    return nullptr;
}

// The definition's size for the running device, (0, 0) without one.
CGSize definitionSize(const std::optional<std::vector<DeviceProperties>>& devices) {
    if (!devices) return {};
    const trovalinth::DeviceValue value = trovalinth::deviceValue(*devices, trovalinth::fieldList::size);
    // Any other alternative of the device value gives (0, 0), which the sheet treats as the
    // picture's own size.
    if (const auto* size = std::get_if<CGSize>(&value)) return *size;
    return {};
}

bool isZero(CGSize size) {
    return size.width == 0 && size.height == 0;
}

std::vector<actionType> actionsOf(const std::optional<std::string>& text) {
    // Absent action text gives an empty action list, not [all] as a newly drawn shape gets.
    if (!text) return {};
    return trovalinth::typeToList<trovalinth::typeList::actionType>(*text);
}

std::string actionText(const std::vector<actionType>& actions) {
    return commaSeparatedString(EditValue(actions));
}

std::optional<std::string> framesText(const std::string& frames) {
    // An empty frames string is written as absent, which reverses newShape's value_or("") on a
    // load-and-apply round trip.
    if (frames.empty()) return std::nullopt;
    return frames;
}

std::string pointText(CGPoint point) {
    return trovalinth::pointText(point.x, point.y);
}

physicsElement newShape(physicsType type, const std::optional<std::string>& action,
                        const std::optional<std::string>& framesAffected) {
    physicsElement shape;
    shape.type = type;
    shape.action = actionsOf(action);
    shape.framesAffected = framesAffected.value_or("");
    return shape;
}

// The list file of a definition kind.
configType listTypeFor(sceneObjectType kind) {
    // Every kind other than obstacles and character, including none, goes to the object list.
    if (kind == sceneObjectType::obstacles) return configType::obstacles;
    if (kind == sceneObjectType::character) return configType::characters;
    return configType::objects;
}

// Changes the definition's shapes in its list file and in memory. The character list is written
// directly; the obstacle and object lists inside access to the workspace folder, which may ask the user.
// The reason when nothing was written: a refused access (the user cancelled the panel, or access could
// not be had) writes nothing and is a failure like any other, its error's words the reason.
std::optional<std::string> writeDefinitionShapes(configType type, const std::string& name,
                                                 const PhysicsProperty& record) {
    const std::string workspace = workingSpacePath;
    const std::string assets = joinPath(workspace, "Assets/");
    // The character list is written without asking for workspace access.
    if (type == configType::characters) return writeDefinitionPhysics(assets, type, name, record);
    std::optional<std::string> failure;
    try {
        // The write's own failure text comes out through the by-reference capture; an exception
        // from the access request, such as a refusal, becomes the reason through what().
        permissionManager().accessAndIfNeededAskUserForSecurityScope(
            workspace, true, [&] { failure = writeDefinitionPhysics(assets, type, name, record); });
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return failure;
}

PhysicsApplyResult applyToBaseDefinition(const PhysicsProperty& record, const projectTab* openTab) {
    // Without a tab the kind is none, so the object list is searched under an empty name.
    const sceneObjectType kind = openTab ? openTab->selectedObject().type : sceneObjectType::none;
    const configType type = listTypeFor(kind);
    // Only the one definition changes, in the file as it is now: a list that could not be read, or that
    // holds no such definition, is not written at all.
    const std::optional<std::string> failure =
        writeDefinitionShapes(type, definitionName(openTab, kind), record);
    // No failure text means the write happened; the default result has stored set to true.
    if (!failure) return {};
    return {false, workspaceListFileName(type), *failure};
}

} // namespace

std::string physicsPictureName(const projectTab* sheetTab, bool editAnimationElement) {
    if (!sheetTab) return {};
    // Without a tab the name is empty, and physicsPicturePath still builds a path ending in
    // "/.png".
    return editAnimationElement ? sheetTab->selectedAnimationObject().End_atlasName
                                : sheetTab->selectedObject().image;
}

std::string physicsPicturePath(const std::string& workspace, const std::string& name, sceneObjectType kind) {
    // "placeholder" always goes to Extras whatever the kind; "tree" of kind obstacles under "/w"
    // gives "/w/Assets/Images/" + pluralName(obstacles) + "/tree.png".
    const std::string folder = name == "placeholder" ? std::string("Extras") : std::string(pluralName(kind));
    return joinPath(workspace, "Assets/Images/" + folder + "/" + name + ".png");
}

physicsElement shapeFromEdge(const EdgePhysics& edge) {
    physicsElement shape = newShape(physicsType::edge, edge.action, edge.framesAffected);
    shape.startPoint = toCGPoint(edge.startPoint);
    shape.endPoint = toCGPoint(edge.endPoint);
    return shape;
}

physicsElement shapeFromRectangle(const RectanglePhysics& rect) {
    physicsElement shape = newShape(physicsType::rect, rect.action, rect.framesAffected);
    shape.size = toCGSize(rect.size);
    // A rectangle without a stored centre keeps the shape's default centre, which physicsRecord
    // then always writes.
    if (rect.center) shape.center = toCGPoint(*rect.center);
    return shape;
}

physicsElement shapeFromCircle(const RadiusPhysics& circle, PhysicsSheetState& state) {
    physicsElement shape = newShape(physicsType::radius, circle.action, circle.framesAffected);
    shape.radius = circle.radius;
    if (circle.center) {
        shape.center = toCGPoint(*circle.center);
        // The id is remembered so that Apply writes the centre back even when it is (0, 0);
        // otherwise a stored "0,0" centre would be dropped by physicsRecord's nonzero test.
        state.circlesWithCenter.insert(shape.id);
    }
    return shape;
}

physicsElement shapeFromPolygon(const PolyPhysics& polygon, PhysicsSheetState& state) {
    physicsElement shape = newShape(physicsType::polygon, polygon.action, polygon.framesAffected);
    // Direction text that is absent or not understood becomes none.
    shape.direction = from<pathDirection>(polygon.direction).value_or(pathDirection::none);
    shape.points.reserve(polygon.points.size());
    for (const auto& vertex : polygon.points) {
        // Each vertex gets its own id so that its action text can be kept in vertexActions, since
        // pointInternal has no field for it.
        pointInternal point{UUID(), toCGPoint(vertex.point)};
        if (vertex.action) state.vertexActions[point.id] = *vertex.action;
        shape.points.push_back(point);
    }
    return shape;
}

// Shapes already in the state are kept, and the record's shapes are added after them.
void appendShapes(PhysicsSheetState& state, const PhysicsProperty& record) {
    auto& shapes = state.physicsElements;
    if (record.edges)
        for (const auto& edge : *record.edges)
            shapes.push_back(shapeFromEdge(edge));
    if (record.rectangles)
        for (const auto& rect : *record.rectangles)
            shapes.push_back(shapeFromRectangle(rect));
    if (record.radiuses)
        for (const auto& circle : *record.radiuses)
            shapes.push_back(shapeFromCircle(circle, state));
    if (record.polygons)
        for (const auto& polygon : *record.polygons)
            shapes.push_back(shapeFromPolygon(polygon, state));
    sortByKind(shapes);
}

void loadPhysics(PhysicsSheetState& state, const projectTab* sheetTab, const projectTab* openTab) {
    // The picture.
    const std::string name = physicsPictureName(sheetTab, state.editAnimationElement);
    const sceneObjectType sheetKind = sheetTab ? sheetTab->selectedObject().type : sceneObjectType::none;
    // The path is appended to any earlier entries, and imageIdSelected is not changed.
    state.imageList.push_back(physicsPicturePath(workingSpacePath, name, sheetKind));

    // The record and the size, by mode.
    std::optional<PhysicsProperty> record;
    // Base mode is tested first, so it wins when both mode flags are set.
    if (state.editBaseElement) {
        const std::string elementName = definitionName(openTab, sheetKind);
        CGSize size;
        if (sheetKind == sceneObjectType::obstacles) {
            if (const Obstacle* definition = findDefinition(workspaceObstacles, elementName)) {
                record = definition->physics;
                // Obstacle and character definitions supply a device size; an object definition
                // leaves the size as declared.
                size = definitionSize(definition->devices);
            }
        } else if (sheetKind == sceneObjectType::character) {
            if (const Character* definition = findDefinition(workspaceCharacters, elementName)) {
                record = definition->physics;
                size = definitionSize(definition->devices);
            }
        } else if (const GenericObject* definition = findDefinition(workspaceObjects, elementName)) {
            record = definition->physics;
        }
        state.imageSize = size;
    } else if (state.editAnimationElement) {
        // Cycle-end mode leaves imageSize as it was.
        if (openTab) record = openTab->selectedAnimationObject().End_physics;
    } else {
        CGSize size;
        if (openTab) {
            record = openTab->selectedObject().physics;
            const selectedDeviceModel& device = openTab->selectedDeviceObject();
            const bool inherited = std::find(device.inherited.begin(), device.inherited.end(),
                                             publishedElementList::size) != device.inherited.end();
            // When size is among the device's inherited fields the device's own size is used,
            // otherwise the default base's size if it has one.
            if (inherited)
                size = device.size;
            else if (device.devicesDefaultBase && device.devicesDefaultBase->size)
                size = toCGSize(*device.devicesDefaultBase->size);
            // A zero size falls back to the base definition's device size, for characters and
            // obstacles only; objects keep (0, 0).
            if (isZero(size)) {
                const sceneObjectType kind = openTab->selectedObject().type;
                const std::string elementName = definitionName(openTab, kind);
                if (kind == sceneObjectType::character) {
                    const Character* definition = findDefinition(workspaceCharacters, elementName);
                    size = definition ? definitionSize(definition->devices) : CGSize{};
                } else if (kind == sceneObjectType::obstacles) {
                    const Obstacle* definition = findDefinition(workspaceObstacles, elementName);
                    size = definition ? definitionSize(definition->devices) : CGSize{};
                }
            }
        }
        state.imageSize = size;
    }

    // The shapes.
    if (record)
        appendShapes(state, *record);
    else
        sortByKind(state.physicsElements);
}

PhysicsProperty physicsRecord(const PhysicsSheetState& state) {
    PhysicsProperty record;
    // All four lists start present and empty so that the pushes below need no checks; a record
    // with only two edges ends with the other three reset to absent.
    record.edges.emplace();
    record.rectangles.emplace();
    record.radiuses.emplace();
    record.polygons.emplace();
    for (const auto& shape : state.physicsElements) {
        const std::string action = actionText(shape.action);
        const std::optional<std::string> frames = framesText(shape.framesAffected);
        switch (shape.type) {
        case physicsType::edge:
            record.edges->push_back(
                EdgePhysics::make(pointText(shape.startPoint), pointText(shape.endPoint), action, frames));
            break;
        case physicsType::rect:
            record.rectangles->push_back(
                RectanglePhysics::make(trovalinth::pointText(shape.size.width, shape.size.height),
                                       pointText(shape.center), action, frames));
            break;
        case physicsType::radius: {
            // A stored centre survives; a circle drawn here is centred on the element.
            std::optional<std::string> center;
            // A circle drawn in the editor at (0, 0) gets no centre, while a loaded circle keeps
            // its centre even at (0, 0); any other centre is written.
            if (state.circlesWithCenter.contains(shape.id) || !(shape.center == CGPoint{0, 0}))
                center = pointText(shape.center);
            record.radiuses->push_back(RadiusPhysics::make(shape.radius, center, action, frames));
            break;
        }
        case physicsType::polygon: {
            std::vector<Point> points;
            points.reserve(shape.points.size());
            for (const auto& vertex : shape.points) {
                Point point = Point::make(pointText(vertex.point));
                // Vertices placed in the editor have no entry and so get no action; loaded
                // vertices get their stored text back.
                if (const auto found = state.vertexActions.find(vertex.id);
                    found != state.vertexActions.end())
                    point.action = found->second;
                points.push_back(std::move(point));
            }
            record.polygons->push_back(
                PolyPhysics::make(std::string(toString(shape.direction)), std::move(points), action, frames));
            break;
        }
        // Shapes of kind none produce nothing.
        case physicsType::none:
            break;
        }
    }
    // Lists left empty are made absent, as the header promises.
    if (record.edges->empty()) record.edges.reset();
    if (record.rectangles->empty()) record.rectangles.reset();
    if (record.radiuses->empty()) record.radiuses.reset();
    if (record.polygons->empty()) record.polygons.reset();
    return record;
}

PhysicsApplyResult applyPhysics(const PhysicsSheetState& state, projectTab* openTab) {
    // The record is built once before the mode is chosen, so every mode stores the same
    // conversion.
    const PhysicsProperty record = physicsRecord(state);
    // The scene is taken before the object is stored, so the check below compares it with the
    // tab's scene after the store.
    sceneEditor* scene = openTab ? openTab->currentScene().get() : nullptr;
    // Base mode writes only the definition; neither the tab nor the scene is changed.
    if (state.editBaseElement) return applyToBaseDefinition(record, openTab);

    if (state.editAnimationElement) {
        if (!openTab) return {};
        // The whole cycle-end model is copied, changed and set back.
        selectedAnimationModel animation = openTab->selectedAnimationObject();
        animation.End_physics = record;
        openTab->setSelectedAnimationObject(std::move(animation));
        if (scene) scenelink::updateCycleEndProperty(*scene, publishedElementList::End_physics, record);
        return {};
    }

    if (!openTab) return {};
    selectedObjectModel object = openTab->selectedObject();
    object.physics = record;
    openTab->setSelectedObject(std::move(object));
    if (scene) {
        const EditValue none = std::string("none");
        scenelink::updateSelectedElement(*scene, publishedElementList::physics,
                                         openTab->selectedObject().physics, none);
        // The selected element refreshed from what was just stored.
        if (openTab->currentScene().get() == scene)
            scenelink::updateSelectedElement(*scene, publishedElementList::physics,
                                             openTab->selectedObject().physics, none);
    }
    return {};
}

// --- drawing with the tools

namespace {

// A linear search by id; nullptr when no shape has it, as after the active id is reset.
physicsElement* findShape(std::vector<physicsElement>& shapes, const UUID& id) {
    for (auto& shape : shapes)
        if (shape.id == id) return &shape;
    return nullptr;
}

void addShape(PhysicsSheetState& state, physicsElement shape) {
    // The shape is made active by id because sortByKind may move it within the list.
    state.activePhysicsId = shape.id;
    state.physicsElements.push_back(std::move(shape));
    sortByKind(state.physicsElements);
}

CGFloat roundedWhole(CGFloat value) {
    // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round(value);
}

} // namespace

std::optional<physicsElement> newShape(insertType tool, CGPoint p) {
    const physicsType kind = shapeKind(tool);
    // The selection tool has no shape kind, so it gets nothing.
    if (kind == physicsType::none) return std::nullopt;
    physicsElement shape;
    shape.type = kind;
    shape.action = {actionType::all};
    // Rectangles and circles start with zero size and radius, and dragging grows them.
    if (kind == physicsType::edge) shape.startPoint = shape.endPoint = p;
    if (kind == physicsType::polygon) {
        shape.direction = pathDirection::both;
        shape.points.push_back({UUID(), p});
    }
    return shape;
}

void setActiveType(PhysicsSheetState& state, insertType tool) {
    // Switching to the polygon tool keeps an open path. Any other tool ends it without going
    // through closePolygon, so a last vertex lying on the first is not trimmed.
    if (tool != insertType::polygon && state.pathCurrentlyOpen) {
        state.pathCurrentlyOpen = false;
        state.activePhysicsId = UUID();
    }
    state.activeType = tool;
}

physicsElement* openPolygon(PhysicsSheetState& state) {
    if (!state.pathCurrentlyOpen) return nullptr;
    // The open polygon is looked up by id, since sorting can move it within the list.
    for (auto shape = state.physicsElements.rbegin(); shape != state.physicsElements.rend(); ++shape)
        if (shape->id == state.activePhysicsId) return &*shape;
    // Its polygon was removed: the next release starts a new one.
    state.pathCurrentlyOpen = false;
    return nullptr;
}

void toolMouseDown(PhysicsSheetState& state, CGPoint p) {
    switch (state.activeType) {
    case insertType::rectangle:
    case insertType::radius:
    case insertType::edge:
        // Rectangle, circle and edge shapes are created on press; polygons wait for the release.
        addShape(state, *newShape(state.activeType, p));
        break;
    case insertType::polygon:
    case insertType::none:
        break;
    }
}

void toolMouseUp(PhysicsSheetState& state, CGPoint p) {
    // A release by any other tool ends the drag, so later drags change no shape.
    if (state.activeType != insertType::polygon) {
        state.activePhysicsId = UUID();
        return;
    }
    if (physicsElement* polygon = openPolygon(state)) {
        // A second click on the vertex just placed adds no edge of zero length.
        if (polygon->points.empty() || !(polygon->points.back().point == p))
            polygon->points.push_back({UUID(), p});
        return;
    }
    // With no open polygon, whether none was started or its polygon was removed, the release
    // starts a new one.
    state.pathCurrentlyOpen = true;
    addShape(state, *newShape(insertType::polygon, p));
}

void toolMouseDragged(PhysicsSheetState& state, CGPoint p) {
    physicsElement* shape = findShape(state.physicsElements, state.activePhysicsId);
    if (!shape) return;
    switch (state.activeType) {
    case insertType::rectangle:
        // The size is the distance along each axis from startPoint: from (0, 0) with p at (-30,
        // 20) it becomes (30, 20).
        shape->size = {std::abs(shape->startPoint.x - p.x), std::abs(shape->startPoint.y - p.y)};
        break;
    case insertType::radius:
        // Only the horizontal distance counts, rounded: from x 0 to x 12.6 the radius is 13.
        shape->radius = roundedWhole(std::abs(shape->startPoint.x - p.x));
        break;
    case insertType::edge:
        shape->endPoint = p;
        break;
    case insertType::polygon:
    case insertType::none:
        break;
    }
}

bool closePolygon(PhysicsSheetState& state, size_t index) {
    // An index past the end changes nothing.
    if (index >= state.physicsElements.size()) return false;
    physicsElement* open = openPolygon(state);
    // A tap on the handle of any polygon other than the one being drawn does nothing.
    if (!open || open != &state.physicsElements[index]) return false;
    // The outline closes back to the first vertex by itself: each vertex is held once, and a last one
    // lying on the first would only be an edge of zero length.
    auto& points = open->points;
    // Vertices A, B, C, A, A become A, B, C; a polygon with one vertex keeps it.
    while (points.size() > 1 && points.back().point == points.front().point)
        points.pop_back();
    state.pathCurrentlyOpen = false;
    state.activePhysicsId = UUID();
    return true;
}

bool removeShape(PhysicsSheetState& state, size_t index) {
    if (index >= state.physicsElements.size()) return false;
    // This is read before the erase, because the index no longer names the shape afterwards.
    const bool wasOpen = state.pathCurrentlyOpen && state.physicsElements[index].id == state.activePhysicsId;
    state.physicsElements.erase(state.physicsElements.begin() + static_cast<std::ptrdiff_t>(index));
    if (wasOpen) {
        // Without this the next polygon release would look for the removed polygon; openPolygon
        // would close the path then too.
        state.pathCurrentlyOpen = false;
        state.activePhysicsId = UUID();
    }
    return true;
}

void appendImage(PhysicsSheetState& state, std::string path) {
    // Duplicate paths are not checked for.
    state.imageList.push_back(std::move(path));
}

bool removeImage(PhysicsSheetState& state, size_t index) {
    if (index >= state.imageList.size()) return false;
    state.imageList.erase(state.imageList.begin() + static_cast<std::ptrdiff_t>(index));
    const auto count = static_cast<int64_t>(state.imageList.size());
    // With three entries, the third shown, removing the third leaves two entries and the second
    // shown; an empty list gives 0.
    if (state.imageIdSelected >= count) state.imageIdSelected = count == 0 ? 0 : count - 1;
    return true;
}

} // namespace stagewright
