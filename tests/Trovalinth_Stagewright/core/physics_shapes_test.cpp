// The physics-shape editor's edit model, loading a record into it and storing it back, per mode.

#include "Scene/scene_support.h"
#include "model_fixture.h"

#include "Trovalinth/Helpers/ObstacleCreationHelper.h"
#include "Trovalinth/Structs/recordcoding.h"
#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/PhysicsShapeEditing.h"
#include "Trovalinth_Stagewright/Model/PhysicsShapes.h"
#include "platform/plist/plist.h"
#include "platform/scene/physics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unordered_set>

namespace stagewright {
namespace {

using platform::CGPoint;
using platform::CGSize;

// Every field other than the kind keeps physicsElement's defaults.
physicsElement shapeOf(physicsType type) {
    physicsElement shape;
    shape.type = type;
    return shape;
}

// The kinds in order, for comparing orders without comparing ids or geometry.
std::vector<physicsType> kinds(const std::vector<physicsElement>& shapes) {
    std::vector<physicsType> out;
    for (const auto& s : shapes)
        out.push_back(s.type);
    return out;
}

// --- the edit model

TEST(PhysicsEditModel, RawValuesMapByMeaningAndStartAtOne) {
    // Raw values start at 1: 0 and 6 are out of range, 1 is edge and 5 is none. insertType has its
    // own numbering, in which edge is 3 and polygon 4.
    EXPECT_EQ(fromRawValue<physicsType>(0), std::nullopt);
    EXPECT_EQ(fromRawValue<physicsType>(6), std::nullopt);
    EXPECT_EQ(fromRawValue<physicsType>(1), physicsType::edge);
    EXPECT_EQ(fromRawValue<physicsType>(5), physicsType::none);
    EXPECT_EQ(fromRawValue<insertType>(3), insertType::edge);
    EXPECT_EQ(fromRawValue<insertType>(4), insertType::polygon);
    const std::vector<std::pair<insertType, physicsType>> table = {
        {insertType::rectangle, physicsType::rect},
        {insertType::radius, physicsType::radius},
        {insertType::edge, physicsType::edge},
        {insertType::polygon, physicsType::polygon},
        {insertType::none, physicsType::none}};
    // Each drawing tool makes shapes of one kind; the selection tool, insertType::none, maps to
    // physicsType::none.
    for (const auto& [tool, kind] : table)
        EXPECT_EQ(shapeKind(tool), kind) << toString(tool);

    // The insert menu lists the selection tool first and then the four drawing tools, with a name
    // and an icon each, in this order.
    const auto items = insertMenuItems();
    ASSERT_EQ(items.size(), 5u);
    const std::vector<std::string> names = {"Selection", "Rectangle", "Radius", "Edge", "Polygon"};
    const std::vector<std::string> icons = {"hand.tap", "rectangle", "circle", "line.3.horizontal.decrease",
                                            "octagon"};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].name, names[i]);
        EXPECT_EQ(items[i].icon, icons[i]);
    }
    EXPECT_EQ(items[0].type, insertType::none);
    EXPECT_EQ(items[4].type, insertType::polygon);
}

TEST(PhysicsEditModel, KindOrderIsStableAndDiffersFromLessThan) {
    auto firstEdge = shapeOf(physicsType::edge);
    auto secondEdge = shapeOf(physicsType::edge);
    std::vector<physicsElement> shapes = {
        shapeOf(physicsType::radius), firstEdge,  shapeOf(physicsType::none),
        shapeOf(physicsType::rect),   secondEdge, shapeOf(physicsType::polygon)};
    // sortByKind orders by kind, edge, polygon, radius, rect and then none last, and keeps shapes
    // of the same kind in the order they had; the two edges' ids prove the order was kept.
    sortByKind(shapes);
    EXPECT_EQ(kinds(shapes),
              (std::vector<physicsType>{physicsType::edge, physicsType::edge, physicsType::polygon,
                                        physicsType::radius, physicsType::rect, physicsType::none}));
    EXPECT_EQ(shapes[0].id, firstEdge.id);
    EXPECT_EQ(shapes[1].id, secondEdge.id);

    // "none" sorts before "polygon" as text.
    EXPECT_TRUE(shapeOf(physicsType::none) < shapeOf(physicsType::polygon));
    EXPECT_FALSE(shapeOf(physicsType::polygon) < shapeOf(physicsType::none));
    EXPECT_FALSE(shapeOf(physicsType::edge) < shapeOf(physicsType::edge));
}

TEST(PhysicsEditModel, EqualityHashingAndCodingCoverEveryField) {
    physicsElement shape = shapeOf(physicsType::polygon);
    shape.action = {actionType::attack, actionType::move};
    shape.direction = pathDirection::both;
    shape.framesAffected = "1,2";
    shape.points = {{UUID(), {1, 2}}, {UUID(), {-3.5, 4}}};
    const physicsElement copy = shape;
    // Copies compare equal and hash alike; changing the id or a single point's y makes the shapes
    // unequal.
    EXPECT_EQ(copy, shape);
    EXPECT_EQ(std::hash<physicsElement>{}(copy), std::hash<physicsElement>{}(shape));
    physicsElement other = shape;
    other.id = UUID();
    EXPECT_FALSE(other == shape);
    other = shape;
    other.points[1].point.y = 4.5;
    EXPECT_FALSE(other == shape);

    // Keyed coding with the field names; every key required; the kind as its raw value.
    const auto bytes = platform::plist::encodeXML(shape);
    const std::string xml(bytes.view());
    for (const char* key : {"id", "type", "action", "direction", "framesAffected", "startPoint", "endPoint",
                            "size", "center", "radius", "points", "point"})
        EXPECT_NE(xml.find(std::string("<key>") + key + "</key>"), std::string::npos) << key;
    const auto decoded = platform::plist::decode<physicsElement>(bytes.view());
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, shape);

    // A record without one of the keys, or with the kind 0, does not decode.
    for (const std::string key : {"framesAffected", "points", "center"}) {
        std::string renamed = xml;
        // Renames the key by replacing the whole "<key>name</key>" element, whose length is the
        // key's length plus 11, five characters for "<key>" and six for "</key>"; for "points"
        // that is 6 + 11 = 17 characters. Because the key is renamed rather than removed, the
        // record no longer has that key and fails to decode.
        renamed.replace(renamed.find("<key>" + key + "</key>"), key.size() + 11, "<key>" + key + "X</key>");
        EXPECT_FALSE(platform::plist::decode<physicsElement>(renamed)) << key;
    }
    std::string zeroKind = xml;
    // Searches from the type key onward for the encoded kind, which the search expects to read 2,
    // and replaces that 20-character element, 9 + 1 + 10 characters, with the out-of-range 0,
    // which fails to decode.
    const size_t kindAt = zeroKind.find("<integer>2</integer>", zeroKind.find("<key>type</key>"));
    zeroKind.replace(kindAt, 20, "<integer>0</integer>");
    EXPECT_FALSE(platform::plist::decode<physicsElement>(zeroKind));
}

// --- loading and Apply

// The records of the fixture: an obstacle definition with every kind of shape, a circle with a centre,
// vertex actions, an unknown direction and an unknown action name.
PhysicsProperty everyShape() {
    // Every kind of shape once: a rectangle with no centre and one with a centre, a circle with a
    // centre, actions given by name with one unknown name, an unknown direction "sideways", and a
    // polygon vertex with an action of its own.
    PhysicsProperty p;
    p.edges = std::vector{EdgePhysics::make("{-10,0}", "{10.5,0}", "idle,move", std::nullopt)};
    p.rectangles = std::vector{RectanglePhysics::make("{40,20}", std::nullopt, "attack", "1,2"),
                               RectanglePhysics::make("{8,8}", "{3,-4}", std::nullopt, " ")};
    p.radiuses = std::vector{RadiusPhysics::make(12.5, "{5,5}", "jump,death", std::nullopt)};
    Point tagged = Point::make("{1,1}");
    tagged.action = "toss";
    p.polygons = std::vector{PolyPhysics::make(
        "sideways", {Point::make("{0,0}"), tagged, Point::make("{2,0}")}, "", std::nullopt)};
    return p;
}

class PhysicsLoadApply : public testing::ModelTest {
protected:
    // Assets is created so that base-mode saves can write list files into it. The rock holds every
    // kind of shape; its copy has the same name and no shapes, so a name lookup must stop at the
    // first match. The hero has a size but no shapes, and the coin has one circle.
    void SetUp() override {
        ModelTest::SetUp();
        workingSpacePath = path("Game/");
        QDir().mkpath(QString::fromStdString(workingSpacePath + "Assets"));

        Obstacle rock;
        rock.elementName = "rock";
        rock.physics = everyShape();
        rock.devices = std::vector{scenetest::device("defaultDevice", std::nullopt, "{64,32}")};
        Obstacle otherRock = rock;
        otherRock.physics.reset();
        workspaceObstacles = {rock, otherRock};

        Character hero;
        hero.elementName = "hero";
        hero.devices = std::vector{scenetest::device("defaultDevice", std::nullopt, "{30,50}")};
        workspaceCharacters = {hero};

        GenericObject coin;
        coin.elementName = "coin";
        PhysicsProperty coinShape;
        coinShape.radiuses = std::vector{RadiusPhysics::make(8, std::nullopt, std::nullopt, std::nullopt)};
        coin.physics = coinShape;
        workspaceObjects = {coin};

        tab = projectTab::make(UUID(), "Level");
        select(sceneObjectType::obstacles, "rock", Obstacle(rock));
    }
    void TearDown() override {
        // The selection is cleared before the base teardown runs.
        tab->clearSelection();
        ModelTest::TearDown();
    }

    // The selected object's own shapes are always everyShape, whatever definition is passed, so
    // tests can tell the placed element's record apart from the definition's record.
    void select(sceneObjectType kind, const std::string& image, ElementDefinition definition) {
        selectedObjectModel object;
        object.type = kind;
        object.image = image;
        object.name = "node1";
        object.defaultViewProperties = std::move(definition);
        object.physics = everyShape();
        tab->setSelectedObject(object);
    }

    // base sets editBaseElement and cycleEnd sets editAnimationElement. The tab fills both places
    // loadPhysics takes; passing null as the second gives nothing.
    PhysicsSheetState load(bool base, bool cycleEnd) {
        PhysicsSheetState state;
        state.editBaseElement = base;
        state.editAnimationElement = cycleEnd;
        loadPhysics(state, tab.get(), tab.get());
        return state;
    }

    std::shared_ptr<projectTab> tab;
};

TEST_F(PhysicsLoadApply, PicturePathHasOneSeparatorAndExtrasForThePlaceholder) {
    // A workspace path with or without its trailing slash gives one separator. The placeholder
    // picture is looked for in Extras whatever the kind.
    EXPECT_EQ(physicsPicturePath("/w/", "rock", sceneObjectType::obstacles),
              "/w/Assets/Images/Obstacles/rock.png");
    EXPECT_EQ(physicsPicturePath("/w", "rock", sceneObjectType::obstacles),
              "/w/Assets/Images/Obstacles/rock.png");
    for (auto kind : {sceneObjectType::coin, sceneObjectType::character, sceneObjectType::obstacles})
        EXPECT_EQ(physicsPicturePath("/w/", "placeholder", kind), "/w/Assets/Images/Extras/placeholder.png");

    selectedAnimationModel animation;
    animation.End_atlasName = "burst";
    tab->setSelectedAnimationObject(animation);
    // The cycle end's picture still lives in the selection's kind folder.
    EXPECT_EQ(load(false, true).imageList,
              std::vector<std::string>{workingSpacePath + "Assets/Images/Obstacles/burst.png"});
    EXPECT_EQ(load(false, false).imageList,
              std::vector<std::string>{workingSpacePath + "Assets/Images/Obstacles/rock.png"});
}

TEST_F(PhysicsLoadApply, LoadConvertsEveryKindInKindOrderWithFreshIds) {
    const PhysicsSheetState state = load(false, false);
    const auto& shapes = state.physicsElements;
    // Five shapes come out in kind order, whatever order the record lists them in.
    ASSERT_EQ(kinds(shapes),
              (std::vector<physicsType>{physicsType::edge, physicsType::polygon, physicsType::radius,
                                        physicsType::rect, physicsType::rect}));
    const auto& edge = shapes[0];
    EXPECT_EQ(edge.startPoint, (CGPoint{-10, 0}));
    EXPECT_EQ(edge.endPoint, (CGPoint{10.5, 0}));
    EXPECT_EQ(edge.action, (std::vector{actionType::idle, actionType::move}));
    // Frames that were absent load as an empty text, and an edge given no direction loads as none.
    EXPECT_EQ(edge.framesAffected, "");
    EXPECT_EQ(edge.direction, pathDirection::none);

    const auto& polygon = shapes[1];
    EXPECT_EQ(polygon.direction, pathDirection::none); // "sideways" names no direction
    ASSERT_EQ(polygon.points.size(), 3u);
    EXPECT_EQ(polygon.points[1].point, (CGPoint{1, 1}));
    EXPECT_TRUE(polygon.action.empty());
    EXPECT_EQ(state.vertexActions.size(), 1u);
    // A vertex's action is kept in the sheet state under that vertex's id and not on the polygon,
    // whose own action is empty here.
    EXPECT_EQ(state.vertexActions.at(polygon.points[1].id), "toss");

    const auto& circle = shapes[2];
    EXPECT_EQ(circle.radius, 12.5);
    EXPECT_EQ(circle.center, (CGPoint{5, 5}));                  // the stored centre is kept
    // The circle keeps the centre it was stored with and is marked in circlesWithCenter; the
    // unknown action name "jump" is dropped and "death" remains.
    EXPECT_EQ(circle.action, (std::vector{actionType::death})); // "jump" names no action
    EXPECT_TRUE(state.circlesWithCenter.contains(circle.id));

    EXPECT_EQ(shapes[3].size, (CGSize{40, 20}));
    // A rectangle stored with no centre loads centred at {0,0}.
    EXPECT_EQ(shapes[3].center, (CGPoint{0, 0}));
    EXPECT_EQ(shapes[3].framesAffected, "1,2");
    EXPECT_EQ(shapes[4].center, (CGPoint{3, -4}));

    // Loading again mints new ids, so no id from the first load comes back.
    const PhysicsSheetState again = load(false, false);
    std::unordered_set<UUID> ids;
    for (const auto& s : shapes)
        ids.insert(s.id);
    for (const auto& s : again.physicsElements)
        EXPECT_FALSE(ids.contains(s.id));
}

TEST_F(PhysicsLoadApply, LoadPicksRecordAndSizeByMode) {
    // Element mode: the device model's size when inherited, else its default base, else the definition.
    selectedDeviceModel device;
    // Element mode takes the device model's size when size is among its inherited fields, {10,20}
    // here. Otherwise it takes the size of the device's default base, and with neither it takes
    // the definition's default device size, {64,32}.
    device.inherited = {publishedElementList::size};
    device.size = {10, 20};
    tab->setSelectedDeviceObject(device);
    EXPECT_EQ(load(false, false).imageSize, (CGSize{10, 20}));
    device.inherited.clear();
    device.devicesDefaultBase = scenetest::device("defaultDevice", std::nullopt, "{7,9}");
    tab->setSelectedDeviceObject(device);
    EXPECT_EQ(load(false, false).imageSize, (CGSize{7, 9}));
    device.devicesDefaultBase.reset();
    tab->setSelectedDeviceObject(device);
    EXPECT_EQ(load(false, false).imageSize, (CGSize{64, 32}));

    // Base mode: the definition's shapes (not the placed element's) and per-device size.
    workspaceObstacles[0].physics->edges.reset();
    const PhysicsSheetState base = load(true, false);
    EXPECT_EQ(base.physicsElements.size(), 4u);
    EXPECT_EQ(base.imageSize, (CGSize{64, 32}));

    // Cycle end: the model's End_physics; the size is left alone.
    selectedAnimationModel animation;
    animation.End_physics.rectangles =
        std::vector{RectanglePhysics::make("{1,2}", std::nullopt, "", std::nullopt)};
    tab->setSelectedAnimationObject(animation);
    const PhysicsSheetState cycle = load(false, true);
    EXPECT_EQ(kinds(cycle.physicsElements), std::vector{physicsType::rect});
    // The cycle end's record comes from End_physics and the image size stays {0,0}.
    EXPECT_EQ(cycle.imageSize, (CGSize{0, 0}));

    // A character in base mode; an object takes no size.
    Character hero = workspaceCharacters[0];
    select(sceneObjectType::character, "hero", hero);
    const PhysicsSheetState character = load(true, false);
    EXPECT_TRUE(character.physicsElements.empty());
    // A character definition without shapes loads no shapes but gives its size; the coin
    // definition gives its circle and no size.
    EXPECT_EQ(character.imageSize, (CGSize{30, 50}));
    select(sceneObjectType::coin, "coin", workspaceObjects[0]);
    const PhysicsSheetState object = load(true, false);
    EXPECT_EQ(kinds(object.physicsElements), std::vector{physicsType::radius});
    EXPECT_EQ(object.imageSize, (CGSize{0, 0}));

    // No shown tab: nothing.
    PhysicsSheetState none;
    // Without a shown tab the state is left as it was, empty.
    loadPhysics(none, tab.get(), nullptr);
    EXPECT_TRUE(none.physicsElements.empty());
    EXPECT_EQ(none.imageSize, (CGSize{0, 0}));
}

// What an Apply of an empty sheet is expected to give once ids are cleared: a record with no lists
// at all.
PhysicsProperty emptyRecord() {
    PhysicsProperty p;
    p.id.reset();
    return p;
}

// The record with its ids cleared, for comparing records made at different times.
PhysicsProperty withoutIds(PhysicsProperty p) {
    p.id.reset();
    auto clear = [](auto& list) {
        if (list)
            for (auto& item : *list)
                item.id.reset();
    };
    clear(p.edges);
    clear(p.rectangles);
    clear(p.radiuses);
    clear(p.polygons);
    if (p.polygons)
        for (auto& polygon : *p.polygons)
            for (auto& point : polygon.points)
                point.id.reset();
    return p;
}

TEST_F(PhysicsLoadApply, ApplyWithoutEditsGivesTheSameRecordNormalised) {
    const PhysicsSheetState state = load(false, false);
    const PhysicsProperty record = physicsRecord(state);
    // The record gets a new id of its own and does not reuse the selection's.
    EXPECT_NE(record.id, tab->selectedObject().physics.id);

    PhysicsProperty expected;
    // Points are written with one decimal and "jump" is gone. The rectangle without a centre now
    // stores "{0.0,0.0}", an action that was absent becomes an empty text, frames that were absent
    // stay absent, "sideways" becomes "none", and the vertex action goes back onto its point.
    expected.edges = std::vector{EdgePhysics::make("{-10.0,0.0}", "{10.5,0.0}", "idle,move", std::nullopt)};
    expected.rectangles = std::vector{RectanglePhysics::make("{40.0,20.0}", "{0.0,0.0}", "attack", "1,2"),
                                      RectanglePhysics::make("{8.0,8.0}", "{3.0,-4.0}", "", " ")};
    expected.radiuses = std::vector{RadiusPhysics::make(12.5, "{5.0,5.0}", "death", std::nullopt)};
    Point tagged = Point::make("{1.0,1.0}");
    tagged.action = "toss";
    expected.polygons = std::vector{PolyPhysics::make(
        "none", {Point::make("{0.0,0.0}"), tagged, Point::make("{2.0,0.0}")}, "", std::nullopt)};
    EXPECT_TRUE(platform::plist::fieldsEqual(withoutIds(record), withoutIds(expected)))
        << std::string(platform::plist::encodeXML(withoutIds(record)).view());

    // Applying twice gives different ids.
    EXPECT_NE(physicsRecord(state).id, record.id);
}

TEST_F(PhysicsLoadApply, RecordRulesForNewShapes) {
    PhysicsSheetState state;
    // An empty sheet gives a record with no lists, not empty ones.
    EXPECT_TRUE(platform::plist::fieldsEqual(withoutIds(physicsRecord(state)), emptyRecord()));

    physicsElement circle = shapeOf(physicsType::radius);
    circle.radius = 3;
    physicsElement offCentre = circle;
    offCentre.id = UUID();
    offCentre.center = {2, 0};
    physicsElement dropped = shapeOf(physicsType::none);
    physicsElement rect = shapeOf(physicsType::rect);
    rect.size = {4, 6};
    state.physicsElements = {circle, offCentre, dropped, rect};
    const PhysicsProperty record = physicsRecord(state);
    ASSERT_TRUE(record.radiuses);
    // Neither circle was loaded with a centre. The one left at the default centre stores none, the
    // one moved to {2,0} stores "{2.0,0.0}", and an empty action list is written as an empty text.
    EXPECT_EQ((*record.radiuses)[0].center, std::nullopt); // drawn here: centred on the element
    EXPECT_EQ((*record.radiuses)[1].center, "{2.0,0.0}");
    EXPECT_EQ((*record.radiuses)[0].action, "");
    ASSERT_TRUE(record.rectangles);
    // A rectangle always stores its centre. The shape of kind none is dropped, and with no edges
    // or polygons those lists stay absent.
    EXPECT_EQ((*record.rectangles)[0].center, "{0.0,0.0}");
    EXPECT_FALSE(record.edges);
    EXPECT_FALSE(record.polygons);
}

TEST_F(PhysicsLoadApply, ElementModeStoresIntoTheModelAndTheSelectedObstacle) {
    scenetest::TabWithScene scene;
    auto node = scenetest::plainElement(sceneObjectType::obstacles, {20, 20});
    node->name = "node1";
    node->obstacleOverrides = Obstacle();
    scene.scene->obstacleNodes->addChild(node);
    selectedObjectModel object = tab->selectedObject();
    scene.tab->setSelectedObject(object);
    scene.tab->setElementPhase(selectionPhase::Selected);

    PhysicsSheetState state;
    loadPhysics(state, scene.tab.get(), scene.tab.get());
    // The first shape in kind order is the edge, so removing it leaves the record with no edge
    // list.
    state.physicsElements.erase(state.physicsElements.begin()); // the edge goes
    ASSERT_TRUE(applyPhysics(state, scene.tab.get()).stored);

    const PhysicsProperty& stored = scene.tab->selectedObject().physics;
    EXPECT_FALSE(stored.edges);
    ASSERT_TRUE(node->obstacleOverrides->physics);
    EXPECT_FALSE(node->obstacleOverrides->physics->edges);
    PhysicsProperty nodeShapes = *node->obstacleOverrides->physics;
    nodeShapes.id = stored.id;
    // The selected object and the node's obstacle overrides get the same fields, but the node's
    // record has an id of its own; the project is marked changed and the change is printed.
    EXPECT_TRUE(platform::plist::fieldsEqual(nodeShapes, stored));
    EXPECT_NE(node->obstacleOverrides->physics->id, stored.id); // the record keeps its own id
    EXPECT_TRUE(scene.tab->isProjectDirty());
    EXPECT_TRUE(printedStartingWith("Type: obstacles  NAME: physics  OLD VALUE: none   NEW VALUE: "));

    // A character's node takes no shapes, and a tab without a scene only stores the model.
    auto tabOnly = projectTab::make(UUID(), "Other");
    // A tab with no scene stores only into the model: an empty sheet clears the selection's
    // rectangles and touches no node.
    tabOnly->setCurrentScene(nullptr);
    tabOnly->setSelectedObject(object);
    state.physicsElements.clear();
    applyPhysics(state, tabOnly.get());
    EXPECT_FALSE(tabOnly->selectedObject().physics.rectangles);
    tabOnly->clearSelection();
}

TEST_F(PhysicsLoadApply, CycleEndModeStoresIntoTheSelectedEntryOnly) {
    scenetest::TabWithScene scene;
    auto node = scenetest::plainElement(sceneObjectType::obstacles, {20, 20});
    node->name = "node1";
    node->obstacleOverrides = Obstacle();
    AnimationProperty animation;
    CycleEndProperties first, second;
    animation.cycleEndProperties = std::vector{first, second};
    node->animationOverrides = animation;
    scene.scene->obstacleNodes->addChild(node);
    scene.tab->setSelectedObject(tab->selectedObject());
    selectedAnimationModel model;
    // The selected cycle-end entry is found by the id of the second entry, which has no shapes
    // yet, so loading gives nothing.
    model.End_SelectedId = second.id->uuidString();
    scene.tab->setSelectedAnimationObject(model);
    scene.tab->setElementPhase(selectionPhase::Selected);

    PhysicsSheetState state;
    state.editAnimationElement = true;
    loadPhysics(state, scene.tab.get(), scene.tab.get());
    EXPECT_TRUE(state.physicsElements.empty());
    state.physicsElements.push_back(shapeOf(physicsType::edge));
    state.physicsElements.back().endPoint = {5, 0};
    ASSERT_TRUE(applyPhysics(state, scene.tab.get()).stored);

    const auto& entries = *node->animationOverrides->cycleEndProperties;
    // Only the selected entry gets the edge, written with one decimal, and the model's End_physics
    // matches it; the first entry stays without a record.
    EXPECT_FALSE(entries[0].physics);
    ASSERT_TRUE(entries[1].physics);
    ASSERT_TRUE(entries[1].physics->edges);
    EXPECT_EQ((*entries[1].physics->edges)[0].endPoint, "{5.0,0.0}");
    EXPECT_TRUE(
        platform::plist::fieldsEqual(*entries[1].physics, scene.tab->selectedAnimationObject().End_physics));
    // The element's own physics record is left alone (no refresh outside element mode).
    EXPECT_FALSE(node->obstacleOverrides->physics);
}

std::string fileText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened reads as an empty text, which then fails to decode.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

TEST_F(PhysicsLoadApply, BaseModeRewritesTheListFileAndOnlyTheFirstMatch) {
    // Both definitions now carry the name "rock", so the save must update only the first.
    workspaceObstacles[1].elementName = "rock";
    PhysicsSheetState state = load(true, false);
    // Keeps only the first shape in kind order, the edge.
    state.physicsElements.resize(1);
    const PhysicsApplyResult result = applyPhysics(state, tab.get());
    ASSERT_TRUE(result.stored) << result.reason;
    ASSERT_TRUE(workspaceObstacles[0].physics);
    EXPECT_EQ(workspaceObstacles[0].physics->edges->size(), 1u);
    EXPECT_FALSE(workspaceObstacles[0].physics->polygons);
    EXPECT_FALSE(workspaceObstacles[1].physics);
    const auto written =
        trovalinth::decodeRecord<ObstacleConfig>(fileText(workingSpacePath + "Assets/ObstacleList.plist"));
    ASSERT_TRUE(written) << written.error();
    // The rewritten list file still holds both obstacles, and the first one's shapes match the
    // updated definition.
    ASSERT_EQ(written->obstacles->size(), 2u);
    EXPECT_TRUE(
        platform::plist::fieldsEqual(*(*written->obstacles)[0].physics, *workspaceObstacles[0].physics));

    // A character that matches nothing writes nothing, and says so: the sheet stays open.
    select(sceneObjectType::character, "nobody", Character());
    PhysicsSheetState characterState = load(true, false);
    const PhysicsApplyResult unmatched = applyPhysics(characterState, tab.get());
    EXPECT_FALSE(unmatched.stored);
    EXPECT_EQ(unmatched.fileName, "CharacterList.plist");
    // With no definition of that name, nothing is written, no file is created, and the result
    // names the file and gives the reason, so the sheet can stay open.
    EXPECT_EQ(unmatched.reason, "It holds no character of the element's name, so nothing was written.");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(workingSpacePath + "Assets/CharacterList.plist")));
}

TEST_F(PhysicsLoadApply, FailedBaseSaveIsReportedAndTheDefinitionRestored) {
    // A folder where the list file should be: the write cannot replace it.
    QDir().mkpath(QString::fromStdString(workingSpacePath + "Assets/ObstacleList.plist"));
    const PhysicsProperty before = *workspaceObstacles[0].physics;
    PhysicsSheetState state = load(true, false);
    state.physicsElements.clear();
    const PhysicsApplyResult result = applyPhysics(state, tab.get());
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.fileName, "ObstacleList.plist");
    EXPECT_FALSE(result.reason.empty());
    ASSERT_TRUE(workspaceObstacles[0].physics);
    EXPECT_TRUE(platform::plist::fieldsEqual(*workspaceObstacles[0].physics, before));
    EXPECT_TRUE(printedStartingWith("Configuration error (ObstacleList): "));
}

// --- degenerate shapes reaching the engine's body builders

TEST(PhysicsDegenerateShapes, BodiesBuildWithoutTheDegenerateShapes) {
    PhysicsProperty p;
    // Degenerate inputs: an edge of zero length and one 0.0001 long, a rectangle of zero size, one
    // 0.001 wide and one with a NaN width, and circles of radius 0 and -2, among one sound edge
    // and one sound rectangle.
    p.edges = std::vector{EdgePhysics::make("{3,3}", "{3,3}", std::nullopt, std::nullopt),
                          EdgePhysics::make("{0,0}", "{0.0001,0}", std::nullopt, std::nullopt),
                          EdgePhysics::make("{0,0}", "{40,0}", std::nullopt, std::nullopt)};
    p.rectangles = std::vector{RectanglePhysics::make("{0,0}", std::nullopt, std::nullopt, std::nullopt),
                               RectanglePhysics::make("{0.001,30}", std::nullopt, std::nullopt, std::nullopt),
                               RectanglePhysics::make("{nan,3}", std::nullopt, std::nullopt, std::nullopt)};
    p.radiuses = std::vector{RadiusPhysics::make(0, std::nullopt, std::nullopt, std::nullopt),
                             RadiusPhysics::make(-2, std::nullopt, std::nullopt, std::nullopt)};
    // Builds the bodies for an element of size {50,50}; polygons are added next, built the way the
    // scene layer builds them.
    auto bodies = trovalinth::obstacleShapeBodies(p, {50, 50});

    // Polygons as the scene layer takes them: too few points, collinear, self-crossing, concave, many.
    const std::vector<std::vector<CGPoint>> outlines = {
        {{0, 0}, {1, 1}},
        {{0, 0}, {0, 0}, {0, 0}, {5, 5}},
        {{0, 0}, {10, 0}, {20, 0}},
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
        {{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}},
        {{0, 0}, {0.0001, 0}, {0, 0.0001}},
    };
    for (const auto& outline : outlines)
        bodies.push_back(platform::SKPhysicsBody::polygonFrom(outline));
    std::vector<CGPoint> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({30 * std::cos(i * 0.157), 30 * std::sin(i * 0.157)});
    bodies.push_back(platform::SKPhysicsBody::polygonFrom(many));

    auto scene = std::make_shared<platform::SKScene>(CGSize{400, 400});
    // The scene is presented before it is stepped, and five steps run the simulation with the
    // compound body in it; the children are removed at the end.
    scene->present(nullptr, scene->size);
    auto node = platform::SKNode::node();
    node->physicsBody = platform::SKPhysicsBody::bodies(bodies);
    scene->addChild(node);
    for (int frame = 0; frame < 5; ++frame)
        scene->tick(frame / 60.0);
    EXPECT_GT(node->physicsBody->area(), 0); // the sound shapes are there
    scene->removeAllChildren();
}

} // namespace
} // namespace stagewright

// --- drawing with the tools

namespace stagewright {
namespace {

// One drawing tool's press and drag, and the shape expected after the release.
struct ToolCase {
    insertType tool;
    CGPoint press, drag;
    physicsType kind;
    CGPoint start, end;
    CGSize size;
    CGFloat radius;
};

TEST(PhysicsTools, PressDragReleaseGiveTheToolsShapes) {
    // The expected rectangle size {30,20} is the drag (30,-20) with its sign dropped, not the
    // distance from the press at (50,50). The expected radius is the whole number 13 for a drag
    // whose x is 12.6. An edge runs from the press to the drag.
    const std::vector<ToolCase> cases = {
        {insertType::rectangle, {50, 50}, {30, -20}, physicsType::rect, {0, 0}, {0, 0}, {30, 20}, 0},
        {insertType::radius, {0, 0}, {12.6, 40}, physicsType::radius, {0, 0}, {0, 0}, {0, 0}, 13},
        {insertType::edge, {5, 7}, {40, -3}, physicsType::edge, {5, 7}, {40, -3}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        PhysicsSheetState state;
        setActiveType(state, c.tool);
        toolMouseDown(state, c.press);
        ASSERT_EQ(state.physicsElements.size(), 1u) << toString(c.tool);
        const physicsElement& shape = state.physicsElements[0];
        EXPECT_EQ(state.activePhysicsId, shape.id);
        // A new shape starts with every action and no direction, and it is the active shape until
        // the release.
        EXPECT_EQ(shape.action, std::vector{actionType::all});
        EXPECT_EQ(shape.direction, pathDirection::none);
        toolMouseDragged(state, c.drag);
        toolMouseUp(state, c.drag);
        EXPECT_NE(state.activePhysicsId, shape.id) << "no shape active after the release";
        EXPECT_EQ(shape.type, c.kind);
        EXPECT_EQ(shape.startPoint, c.start) << toString(c.tool);
        EXPECT_EQ(shape.endPoint, c.end) << toString(c.tool);
        EXPECT_EQ(shape.size, c.size) << toString(c.tool);
        EXPECT_EQ(shape.radius, c.radius) << toString(c.tool);
    }

    // A new shape goes after its own kind, before later kinds; the polygon and selection tools neither
    // create on a press nor change anything on a drag.
    PhysicsSheetState state;
    state.physicsElements = {shapeOf(physicsType::edge), shapeOf(physicsType::polygon)};
    // With the state's default tool this press draws an edge, which goes after the existing edge
    // and before the polygon, and becomes active.
    toolMouseDown(state, {10, -4});
    ASSERT_EQ(kinds(state.physicsElements),
              (std::vector{physicsType::edge, physicsType::edge, physicsType::polygon}));
    EXPECT_EQ(state.physicsElements[1].id, state.activePhysicsId);
    EXPECT_EQ(state.physicsElements[1].startPoint, (CGPoint{10, -4}));
    const auto before = state.physicsElements;
    // Pressing and dragging with the polygon tool or the selection tool leaves the shapes exactly
    // as they were.
    for (auto tool : {insertType::polygon, insertType::none}) {
        state.activeType = tool;
        toolMouseDown(state, {1, 1});
        toolMouseDragged(state, {9, 9});
    }
    EXPECT_EQ(state.physicsElements, before);
}

TEST(PhysicsTools, PolygonsOpenAndCloseOnlyOnTheirOwnHandle) {
    PhysicsSheetState state;
    state.physicsElements = {shapeOf(physicsType::rect)};
    setActiveType(state, insertType::polygon);
    // With the polygon tool a release opens a path and starts a polygon, put before the rectangle
    // by kind order. Each later release adds a vertex, the polygon gets the direction both, and it
    // stays active.
    toolMouseUp(state, {0, 0});
    EXPECT_TRUE(state.pathCurrentlyOpen);
    ASSERT_EQ(kinds(state.physicsElements), (std::vector{physicsType::polygon, physicsType::rect}));
    const UUID drawn = state.physicsElements[0].id;
    toolMouseUp(state, {10, 0});
    toolMouseUp(state, {10, 10});
    const physicsElement& polygon = state.physicsElements[0];
    EXPECT_EQ(polygon.direction, pathDirection::both);
    ASSERT_EQ(polygon.points.size(), 3u);
    EXPECT_EQ(polygon.points[2].point, (CGPoint{10, 10}));
    EXPECT_EQ(state.activePhysicsId, drawn);

    // A release on the vertex just placed adds no edge of zero length.
    toolMouseUp(state, {10, 10});
    EXPECT_EQ(state.physicsElements[0].points.size(), 3u);

    // Another polygon's handle does nothing; its own closes it, each vertex held once (the outline runs
    // back to the first by itself).
    state.physicsElements.push_back(shapeOf(physicsType::polygon));
    state.physicsElements.back().points = {{UUID(), {50, 50}}};
    // Closing another polygon, at index 2, returns false and changes nothing, and the path stays
    // open.
    EXPECT_FALSE(closePolygon(state, 2));
    EXPECT_EQ(state.physicsElements[2].points.size(), 1u);
    EXPECT_TRUE(state.pathCurrentlyOpen);
    // The release on the first vertex is dropped when the path closes, leaving three vertices and
    // nothing active.
    toolMouseUp(state, {0, 0}); // a last vertex on the first one is dropped by the close
    EXPECT_TRUE(closePolygon(state, 0));
    EXPECT_FALSE(state.pathCurrentlyOpen);
    ASSERT_EQ(state.physicsElements[0].points.size(), 3u);
    EXPECT_EQ(state.physicsElements[0].points[2].point, (CGPoint{10, 10}));
    EXPECT_NE(state.activePhysicsId, drawn);

    // A path whose polygon was deleted ends: the next release starts a new polygon.
    toolMouseUp(state, {1, 1});
    ASSERT_TRUE(state.pathCurrentlyOpen);
    // Deleting the active polygon while its path is open makes the next release start a new
    // polygon, giving three polygons in all.
    std::erase_if(state.physicsElements, [&](const auto& s) { return s.id == state.activePhysicsId; });
    toolMouseUp(state, {2, 2});
    EXPECT_TRUE(state.pathCurrentlyOpen);
    const auto polygons = std::count_if(state.physicsElements.begin(), state.physicsElements.end(),
                                        [](const auto& s) { return s.type == physicsType::polygon; });
    EXPECT_EQ(polygons, 3); // the closed one, the other one and the new one

    // Leaving the polygon tool ends the path; a release with another tool leaves nothing active.
    setActiveType(state, insertType::edge);
    EXPECT_FALSE(state.pathCurrentlyOpen);
    toolMouseUp(state, {0, 0});
    EXPECT_EQ(std::count_if(state.physicsElements.begin(), state.physicsElements.end(),
                            [&](const auto& s) { return s.id == state.activePhysicsId; }),
              0);
}

} // namespace
} // namespace stagewright
