// Live edits of the selected element's own properties: the guard and changed mark, the printed line,
// what each property writes into the node and the records it carries (with the fallbacks for values
// of another kind), and the image edit.

#include "scene_support.h"

#include "platform/scene/physics.h"

#include <QFile>

#include <cmath>
#include <functional>

using namespace scenetest;
using trovalinth::sceneObjectType;
using Pub = stagewright::publishedElementList;

namespace {

// A selected element named "rock" of a kind (in the layer of its kind) carrying the record of its
// kind; the tab starts unchanged.
struct PrimaryFixture {
    // Builds the node at 40 by 40, so the image tests can tell when a picture has resized it. It
    // gives the node only the record of its kind, puts it under the ground layer for ground and
    // under the obstacle layer for every other kind, and points the tab's selection at it.
    explicit PrimaryFixture(sceneObjectType kind = sceneObjectType::obstacles) {
        node = plainElement(kind, {40, 40});
        node->name = "rock";
        // Kinds outside the listed ones fall to the default and get no record at all.
        switch (kind) {
        case sceneObjectType::obstacles:
            node->obstacleOverrides = trovalinth::Obstacle();
            break;
        case sceneObjectType::character:
            node->characterOverrides = trovalinth::Character();
            break;
        case sceneObjectType::checkpoint:
            node->checkPointOverrides = trovalinth::CheckPointLocation();
            break;
        case sceneObjectType::coin:
            node->coinOverrides = trovalinth::Coin();
            break;
        case sceneObjectType::shield:
            node->shieldOverrides = trovalinth::Shield();
            break;
        case sceneObjectType::artifact:
            node->artifactOverrides = trovalinth::Artifact();
            break;
        case sceneObjectType::ground:
            node->groundSection = trovalinth::GroundSection();
            break;
        default:
            break;
        }
        (kind == sceneObjectType::ground ? t.scene->groundNodes : t.scene->obstacleNodes)->addChild(node);
        // The selection model is read, changed and written back whole, so its other fields keep
        // whatever the tab already held.
        selectedObjectModel object = t.tab->selectedObject();
        object.type = kind;
        object.name = "rock";
        t.tab->setSelectedObject(object);
        // Without the Selected phase an edit is dropped by the guard that the first test checks.
        t.tab->setElementPhase(selectionPhase::Selected);
        // Clearing the changed mark lets each test see whether an edit sets it.
        t.tab->setIsProjectDirty(false);
    }
    // The destructor body runs before the members are destroyed, so the node leaves its layer
    // while the scene in `t` still exists.
    ~PrimaryFixture() { node->removeFromParent(); }
    // The old value defaults to "none", which is what the printed line shows as OLD VALUE in the
    // first test.
    void edit(Pub property, const EditValue& value, const EditValue& old = std::string("none")) {
        t.scene->updateSelectedElement(property, value, old);
    }
    // Counts only direct children whose names begin with "stack_", the copies that a repeat count
    // makes.
    size_t stackCopies() const {
        size_t n = 0;
        for (const auto& child : node->children())
            if (child->name.starts_with("stack_")) ++n;
        return n;
    }

    // Members are built in declaration order: the workspace before the tab and scene, and it is
    // destroyed after them.
    TestWorkspace ws;
    TabWithScene t;
    std::shared_ptr<elementNode> node;
};

using Check = std::function<bool(const elementNode&)>;

} // namespace

// For each phase other than Selected, an edit prints nothing, leaves zPosition at 0 and leaves the
// changed mark clear.
TEST(PrimaryEdits, GuardsChangedMarkAndTheLogLine) {
    PrimaryFixture f;
    for (auto phase : {selectionPhase::NotSelected, selectionPhase::BeingSelected, selectionPhase::None}) {
        platform::CapturedOutput output;
        f.t.tab->setElementPhase(phase);
        f.edit(Pub::zPosition, 12.0);
        EXPECT_TRUE(output.lines().empty());
        EXPECT_EQ(f.node->zPosition, 0);
        EXPECT_FALSE(f.t.tab->isProjectDirty());
    }
    f.t.tab->setElementPhase(selectionPhase::Selected);
    {
        // No node of that name: the mark stays, nothing is printed.
        platform::CapturedOutput output;
        // Selecting a name that matches no node shows the order of steps: the mark is set even
        // though no node is found to write into or report.
        f.t.select("nothing");
        f.edit(Pub::zPosition, 12.0);
        EXPECT_TRUE(output.lines().empty());
        EXPECT_TRUE(f.t.tab->isProjectDirty());
        f.t.select("rock");
    }
    platform::CapturedOutput output;
    f.edit(Pub::zPosition, 12.0);
    // Three edits give four lines, so the type edit prints two: the line at index 1, which is not
    // checked, and "TYPE not implemented". The selected type stays obstacles.
    f.edit(Pub::type, sceneObjectType::coin);
    f.edit(Pub::End_size, CGSize{3, 3});
    ASSERT_EQ(output.lines().size(), 4u);
    EXPECT_EQ(output.lines()[0], "Type: obstacles  NAME: zPosition  OLD VALUE: none   NEW VALUE: 12.0");
    EXPECT_EQ(output.lines()[2], "TYPE not implemented");
    // Only the start of the End_size line is checked, because its new value is a size rather than
    // a number.
    EXPECT_TRUE(output.lines()[3].starts_with("Type: obstacles  NAME: End_size  OLD VALUE: none"));
    EXPECT_EQ(f.t.tab->selectedObject().type, sceneObjectType::obstacles);
}

// Each case names a row of an obstacle, a value and a check on the node afterwards. Values of the
// wrong kind show the fallback each row writes in their place.
TEST(PrimaryEdits, ObstacleRowsConvertAndFallBack) {
    using Classes = std::vector<trovalinth::objectClassType>;
    using Masks = std::vector<collisionTypes>;
    struct Case {
        const char* what;
        Pub property;
        EditValue value;
        Check check;
    };
    // Rounding examples: zPosition 12.3456 becomes 12.35 and alpha 0.126 becomes 0.13, both to two
    // decimals. zPosition is written to both the node and the obstacle record.
    const std::vector<Case> cases = {
        {"zPosition rounded", Pub::zPosition, 12.3456,
         [](auto& n) { return n.zPosition == 12.35 && n.obstacleOverrides->zPosition == 12.35; }},
        {"zPosition not a number", Pub::zPosition, int64_t{3}, [](auto& n) { return n.zPosition == 1.0; }},
        {"alpha rounded", Pub::alpha, 0.126, [](auto& n) { return n.alpha == 0.13; }},
        {"alpha not a number", Pub::alpha, std::string("half"), [](auto& n) { return n.alpha == 1.0; }},
        {"observedname", Pub::observedname, std::string("boulder"),
         [](auto& n) { return n.property_objectName == "boulder"; }},
        {"observedname not a text", Pub::observedname, 4.0,
         [](auto& n) { return n.property_objectName == ""; }},
        {"usePhysics", Pub::usePhysics, true,
         [](auto& n) { return n.obstacleOverrides->usePhysics == true; }},
        {"isDynamic not a flag", Pub::isDynamic, 1.0,
         [](auto& n) { return n.obstacleOverrides->isDynamic == false; }},
        {"darken", Pub::darken, true, [](auto& n) { return n.obstacleOverrides->darken == true; }},
        {"usePrecision", Pub::usePrecision, true,
         [](auto& n) { return n.obstacleOverrides->usePrecision == true; }},
        {"objectActsOn", Pub::objectActsOn, std::string("gate"),
         [](auto& n) { return n.obstacleOverrides->objectActsOn == "gate"; }},
        {"callbackFunction", Pub::callbackFunction, std::string("open"),
         [](auto& n) { return n.obstacleOverrides->callbackFunction == "open"; }},
        {"classes", Pub::objectClassType,
         Classes{trovalinth::objectClassType::barrel, trovalinth::objectClassType::bridge},
         [](auto& n) { return n.obstacleOverrides->objectClassType == "barrel,bridge"; }},
        {"classes of another kind", Pub::objectClassType, Masks{collisionTypes::floor},
         [](auto& n) { return n.obstacleOverrides->objectClassType == ""; }},
        {"empty category makes the masks", Pub::category, Masks{},
         [](auto& n) {
             // An empty category list still makes the masks record: it has an id and an empty
             // category, and contact and collision are left unset.
             const auto& m = n.obstacleOverrides->collisionMasks;
             return m && m->id && m->category == "" && !m->contact && !m->collision;
         }},
        {"contact", Pub::contact, Masks{collisionTypes::humanPlayer, collisionTypes::floor},
         [](auto& n) { return n.obstacleOverrides->collisionMasks->contact == "humanPlayer,floor"; }},
        {"collision of another kind", Pub::collision, std::string("floor"),
         [](auto& n) { return n.obstacleOverrides->collisionMasks->collision == ""; }},
        {"isVisible", Pub::isVisible, false,
         [](auto& n) { return n.obstacleOverrides->isVisible == false && !n.isHidden; }},
        {"allowedTimesToHit", Pub::allowedTimesToHit, int64_t{4},
         [](auto& n) { return n.obstacleOverrides->allowedTimesToHit == 4; }},
        {"allowedTimesToHit not an integer", Pub::allowedTimesToHit, std::string("4"),
         [](auto& n) { return n.obstacleOverrides->allowedTimesToHit == 1; }},
        {"repeatCount not an integer", Pub::repeatCount, 2.0,
         [](auto& n) { return n.obstacleOverrides->repeatCount == 0; }},
        {"stack: nothing for an obstacle", Pub::stack, true,
         [](auto& n) { return !n.obstacleOverrides->stack; }},
        {"timed: no shield record", Pub::timed, 2.0, [](auto& n) { return !n.shieldOverrides; }},
        {"charClassType", Pub::charClassType, characterClassType::ghost,
         [](auto& n) { return n.charClassType == characterClassType::ghost; }},
        {"charClassType of another kind", Pub::charClassType, std::string("ghost"),
         [](auto& n) { return !n.charClassType; }},
    };
    // Each case gets a fresh fixture, so no case sees another's writes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrimaryFixture f;
        // Presetting alien lets the "of another kind" case show that the class is cleared, not
        // just never set.
        f.node->charClassType = characterClassType::alien;
        f.edit(c.property, c.value);
        EXPECT_TRUE(c.check(*f.node));
        // Every case marks the project changed, including those that only wrote a fallback.
        EXPECT_TRUE(f.t.tab->isProjectDirty());
    }
}

// The same rows on the other kinds. Each row writes into the record of the node's kind, some kinds
// skip a record, and no edit makes a record of a kind the node is not.
TEST(PrimaryEdits, RecordsOfTheOtherKinds) {
    struct Case {
        const char* what;
        sceneObjectType kind;
        Pub property;
        EditValue value;
        Check check;
    };
    using Classes = std::vector<trovalinth::objectClassType>;
    // Examples: a shield's timed value 2.35 is kept to one decimal as 2.4. A character's zPosition
    // changes only the node, while a ground's also goes into its section. A coin's classes create
    // no obstacle record.
    const std::vector<Case> cases = {
        {"character zPosition: the node only", sceneObjectType::character, Pub::zPosition, 3.0,
         [](auto& n) { return n.zPosition == 3.0; }},
        {"ground zPosition", sceneObjectType::ground, Pub::zPosition, 3.0,
         [](auto& n) { return n.zPosition == 3.0 && n.groundSection->zPosition == 3.0; }},
        {"character classes", sceneObjectType::character, Pub::objectClassType,
         Classes{trovalinth::objectClassType::none},
         [](auto& n) { return n.characterOverrides->objectClassType == "none"; }},
        {"artifact classes", sceneObjectType::artifact, Pub::objectClassType,
         Classes{trovalinth::objectClassType::barrel},
         [](auto& n) { return n.artifactOverrides->objectClassType == "barrel"; }},
        {"coin classes: none kept", sceneObjectType::coin, Pub::objectClassType,
         Classes{trovalinth::objectClassType::barrel}, [](auto& n) { return !n.obstacleOverrides; }},
        {"character category", sceneObjectType::character, Pub::category,
         std::vector<collisionTypes>{collisionTypes::floor},
         [](auto& n) { return n.characterOverrides->collisionMasks->category == "floor"; }},
        {"character hits", sceneObjectType::character, Pub::allowedTimesToHit, int64_t{2},
         [](auto& n) { return n.characterOverrides->allowedTimesToHit == 2; }},
        {"shield timed, one decimal", sceneObjectType::shield, Pub::timed, 2.35,
         [](auto& n) { return n.shieldOverrides->timed == 2.4; }},
        {"checkpoint visible", sceneObjectType::checkpoint, Pub::isVisible, true,
         [](auto& n) { return n.checkPointOverrides->isVisible == true; }},
        {"coin visible", sceneObjectType::coin, Pub::isVisible, true,
         [](auto& n) { return n.coinOverrides->isVisible == true; }},
        {"shield visible", sceneObjectType::shield, Pub::isVisible, true,
         [](auto& n) { return n.shieldOverrides->isVisible == true; }},
        {"artifact visible", sceneObjectType::artifact, Pub::isVisible, true,
         [](auto& n) { return n.artifactOverrides->isVisible == true; }},
        {"character visible", sceneObjectType::character, Pub::isVisible, true,
         [](auto& n) { return n.characterOverrides->isVisible == true; }},
        {"ground visible", sceneObjectType::ground, Pub::isVisible, true,
         [](auto& n) { return n.groundSection->isVisible == true; }},
        {"ground angles", sceneObjectType::ground, Pub::groundPhysicsAngleType,
         std::vector{trovalinth::groundPhysicsAngleType::angle, trovalinth::groundPhysicsAngleType::mirage},
         [](auto& n) { return n.groundSection->groundPhysicsAngleType == "angle,mirage"; }},
        {"ground stack", sceneObjectType::ground, Pub::stack, true,
         [](auto& n) { return n.groundSection->stack == true; }},
        {"physics: obstacles only", sceneObjectType::character, Pub::physics, trovalinth::PhysicsProperty(),
         [](auto& n) { return !n.characterOverrides->physics; }},
    };
    // The fixture is built with the case's kind, so only that kind's record exists before the
    // edit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrimaryFixture f(c.kind);
        f.edit(c.property, c.value);
        EXPECT_TRUE(c.check(*f.node));
    }
}

// Turning gravity on sets the flag and the body's gravity for obstacles, characters and coins, but
// not for ground. Only a character's body also becomes dynamic.
TEST(PrimaryEdits, GravityByKind) {
    struct Case {
        sceneObjectType kind;
        bool gravityAfter;
        bool dynamicAfter;
    };
    for (const Case& c :
         {Case{sceneObjectType::obstacles, true, false}, Case{sceneObjectType::character, true, true},
          Case{sceneObjectType::coin, true, false}, Case{sceneObjectType::ground, false, false}}) {
        SCOPED_TRACE(toString(c.kind));
        PrimaryFixture f(c.kind);
        // The body is made by the scene's own code, so the test checks what the edit does to an
        // existing body.
        f.node->createPhysicsBody(2, 64, 64, false, false);
        f.edit(Pub::useGravity, true);
        EXPECT_EQ(f.node->property_useGravity, c.gravityAfter);
        ASSERT_TRUE(f.node->physicsBody);
        EXPECT_EQ(f.node->physicsBody->affectedByGravity, c.gravityAfter);
        EXPECT_EQ(f.node->physicsBody->isDynamic, c.dynamicAfter);
        // Only obstacles and characters get the gravity flag written into their records; the other
        // kinds are checked on the node and body alone.
        if (c.kind == sceneObjectType::obstacles) {
            EXPECT_EQ(f.node->obstacleOverrides->useGravity, true);
        }
        if (c.kind == sceneObjectType::character) {
            EXPECT_EQ(f.node->characterOverrides->useGravity, true);
        }
    }
    // Without a body only the flags change.
    PrimaryFixture f;
    // A string is not a flag, so the value falls back to false on both the node and the record.
    f.edit(Pub::useGravity, std::string("yes"));
    EXPECT_FALSE(f.node->property_useGravity);
    EXPECT_EQ(f.node->obstacleOverrides->useGravity, false);
}

// A rotation edit goes into both the node's rotation record and the obstacle's copy, and it also
// turns the node. For example, 90.04 is kept to one decimal as 90.0, which sets zRotation to pi
// over 2 radians.
TEST(PrimaryEdits, RotationWritesBothRecords) {
    PrimaryFixture f;
    f.node->rotationOverrides = trovalinth::RotationProperties();
    f.node->obstacleOverrides->rotationProperties = trovalinth::RotationProperties();
    f.edit(Pub::rotation, 90.04);
    EXPECT_EQ(f.node->rotationOverrides->rotation, 90.0);
    EXPECT_EQ(f.node->obstacleOverrides->rotationProperties->rotation, 90.0);
    EXPECT_NEAR(f.node->zRotation, M_PI / 2, 1e-9) << "the node turns at once";
    // The enum value is stored by its name, "pendulum".
    f.edit(Pub::rotateType, rotationType::pendulum);
    EXPECT_EQ(f.node->rotationOverrides->rotateType, "pendulum");
    // The same text passed as a string is not an enum value, so "none" is written instead. Here
    // the obstacle record's copy is the one checked.
    f.edit(Pub::rotateType, std::string("pendulum"));
    EXPECT_EQ(f.node->obstacleOverrides->rotationProperties->rotateType, "none");
    f.edit(Pub::rotateForever, true);
    f.edit(Pub::rotationPin, true);
    // Kept to one decimal: 1.25 becomes 1.3 and 0.05 becomes 0.1. The count "2", being a string,
    // falls back to 1.0.
    f.edit(Pub::rotateDuration, 1.25);
    f.edit(Pub::rotateDelay, 0.05);
    f.edit(Pub::rotateCount, std::string("2"));
    const auto& r = *f.node->rotationOverrides;
    EXPECT_EQ(r.rotateForever, true);
    EXPECT_EQ(r.rotationPin, true);
    EXPECT_EQ(r.rotateDuration, 1.3);
    EXPECT_EQ(r.rotateDelay, 0.1);
    EXPECT_EQ(r.rotateCount, 1.0);
}

// Each edit runs twice: once on an obstacle record without rotation properties, and once with no
// obstacle record at all. Saving the node must then hold the edited value.
TEST(PrimaryEdits, AnEditOfARowWhoseRecordIsMissingMakesTheRecordAndIsSaved) {
    // An obstacle without a rotation record, and one without any record of its own (as an obstacle
    // read from a level without its own properties is): the edit makes what it writes into.
    struct Case {
        const char* what;
        Pub property;
        EditValue value;
        std::function<bool(const trovalinth::Obstacle&)> saved;
    };
    const Case cases[] = {
        {"rotation", Pub::rotation, 45.0,
         [](const trovalinth::Obstacle& o) {
             return o.rotationProperties && o.rotationProperties->rotation == 45.0;
         }},
        {"rotate forever", Pub::rotateForever, true,
         [](const trovalinth::Obstacle& o) {
             return o.rotationProperties && o.rotationProperties->rotateForever == true;
         }},
        {"hidden", Pub::isVisible, false, [](const trovalinth::Obstacle& o) { return o.isVisible == false; }},
        {"physics off", Pub::usePhysics, false,
         [](const trovalinth::Obstacle& o) { return o.usePhysics == false; }},
        {"gravity", Pub::useGravity, true,
         [](const trovalinth::Obstacle& o) { return o.useGravity == true; }},
        {"darkened", Pub::darken, true, [](const trovalinth::Obstacle& o) { return o.darken == true; }},
        {"acts on", Pub::objectActsOn, std::string("hero"),
         [](const trovalinth::Obstacle& o) { return o.objectActsOn == "hero"; }},
        {"repeated", Pub::repeatCount, int64_t{3},
         [](const trovalinth::Obstacle& o) { return o.repeatCount == 3; }},
    };
    // In the first pass the fixture's obstacle record exists but has no rotation properties. In
    // the second pass the record is removed before the edit.
    for (const bool withoutRecord : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withoutRecord ? ", no record" : ", no rotation record"));
            PrimaryFixture f;
            if (withoutRecord) f.node->obstacleOverrides.reset();
            f.edit(c.property, c.value);
            EXPECT_TRUE(f.t.tab->isProjectDirty());
            std::vector<trovalinth::ObstacleLevelItem> items;
            // saveObstacle appends what it writes for the node to items. One item with properties
            // shows the edit created whatever record it needed.
            f.t.scene->saveObstacle(*f.node, items);
            ASSERT_EQ(items.size(), 1u);
            ASSERT_TRUE(items[0].properties);
            EXPECT_TRUE(c.saved(*items[0].properties));
        }
}

// A repeat count of n leaves n - 1 stack copies: 3 gives 2. Going back to 1 removes them all.
TEST(PrimaryEdits, RepeatAndStackCopies) {
    {
        PrimaryFixture f;
        f.edit(Pub::repeatCount, int64_t{3});
        EXPECT_EQ(f.node->obstacleOverrides->repeatCount, 3);
        EXPECT_EQ(f.stackCopies(), 2u);
        f.edit(Pub::repeatCount, int64_t{1});
        EXPECT_EQ(f.stackCopies(), 0u);
    }
    {
        // A coin spaced by the level's coin distance, stacked upwards once `stack` is on.
        PrimaryFixture f(sceneObjectType::coin);
        // The coin's spacing comes from the selected level's coin repeat distance. The level must
        // therefore be both configured and selected before the edit.
        trovalinth::Level level;
        level.coins = trovalinth::Coins();
        level.coins->repeatDistance = "{4.04,6.06}";
        f.t.tab->setLevelConfig({level});
        f.t.tab->setLevelSelected(*level.id);
        f.edit(Pub::repeatCount, int64_t{2});
        ASSERT_EQ(f.stackCopies(), 1u);
        // Without stack the copy sits only along x, at {24, 0}.
        EXPECT_EQ(f.node->childNode("stack_1")->position, (CGPoint{24, 0}));
        // Stacking does not add a copy: there is still one, but it now has a y of 26.1.
        f.edit(Pub::stack, true);
        EXPECT_EQ(f.node->coinOverrides->stack, true);
        ASSERT_EQ(f.stackCopies(), 1u);
        EXPECT_DOUBLE_EQ(f.node->childNode("stack_1")->position.y, 26.1);
    }
}

// The sound edit ignores its value and copies the selection model's list, dropping entries named
// "Select a sound": four entries become two.
TEST(PrimaryEdits, SoundsAndPhysicsShapes) {
    PrimaryFixture f;
    trovalinth::GameSound a, unfilled, b;
    a.filename = "boom";
    unfilled.filename = "Select a sound";
    b.filename = "clang";
    selectedObjectModel model = f.t.tab->selectedObject();
    model.soundEffects = {a, unfilled, b, unfilled};
    f.t.tab->setSelectedObject(model);
    f.edit(Pub::sound, std::string("ignored"));
    ASSERT_TRUE(f.node->soundEffects);
    ASSERT_EQ(f.node->soundEffects->size(), 2u);
    EXPECT_EQ((*f.node->soundEffects)[0].filename, "boom");
    EXPECT_EQ((*f.node->soundEffects)[1].filename, "clang");

    // The new shapes set rectangles to one entry and radiuses to an empty list, while polygons and
    // edges are left absent.
    trovalinth::PhysicsProperty shapes;
    shapes.rectangles = std::vector<trovalinth::RectanglePhysics>{trovalinth::RectanglePhysics()};
    shapes.radiuses = std::vector<trovalinth::RadiusPhysics>{};
    trovalinth::PhysicsProperty own;
    own.edges = std::vector<trovalinth::EdgePhysics>{trovalinth::EdgePhysics()};
    f.node->obstacleOverrides->physics = own;
    // The record's shape lists are replaced by the edited ones, not merged. The node's own edges
    // vanish, and an empty radiuses list stays present rather than absent. The record's id is
    // kept.
    f.edit(Pub::physics, shapes);
    const auto& p = *f.node->obstacleOverrides->physics;
    EXPECT_EQ(p.id, own.id) << "the record keeps its id";
    EXPECT_FALSE(p.edges);
    ASSERT_TRUE(p.rectangles);
    EXPECT_EQ(p.rectangles->size(), 1u);
    EXPECT_TRUE(p.radiuses && p.radiuses->empty());
    EXPECT_FALSE(p.polygons);
    // A value that is not a physics record leaves the record as it was.
    f.edit(Pub::physics, std::string("shapes"));
    EXPECT_TRUE(f.node->obstacleOverrides->physics->rectangles);
}

namespace {

// A level of two ground sections shown in the scene, the second one selected.
struct GroundLevel {
    // The ground image is 200 by 100. Loading the level builds one node per section, and the
    // second node is selected before the changed mark is cleared.
    GroundLevel() {
        ws.addImage(sceneObjectType::ground, "dirt", 200, 100);
        trovalinth::GroundSection a, b;
        a.image = b.image = "dirt";
        level.ground = std::vector{a, b};
        t.tab->setLevelConfig({level});
        t.tab->setLevelSelected(*level.id);
        t.scene->loadLevel(level.id);
        t.scene->selectNode(node(1));
        t.tab->setIsProjectDirty(false);
    }
    // Indexes the ground layer's children in order; at() throws on an index past the end.
    std::shared_ptr<elementNode> node(size_t i) const {
        return std::dynamic_pointer_cast<elementNode>(t.scene->groundNodes->children().at(i));
    }
    // Reads the section list of the tab's selected level, which is what the ground edits write
    // into.
    const trovalinth::GroundSection& saved(size_t i) const { return t.tab->selectedLevel()->ground->at(i); }
    void edit(Pub property, const EditValue& value) {
        t.scene->updateSelectedElement(property, value, std::string("none"));
    }
    TestWorkspace ws;
    TabWithScene t;
    trovalinth::Level level;
};

} // namespace

// Ground edits write into the saved section of the selected node and then rebuild the ground
// nodes. Section 0 keeps its unset type.
TEST(PrimaryEdits, GroundEditsRebuildTheGround) {
    GroundLevel f;
    f.edit(Pub::groundType, groundBaseType::Lava);
    EXPECT_EQ(f.saved(1).groundType, "Lava");
    EXPECT_FALSE(f.saved(0).groundType);
    // Rebuilding replaces the nodes, so the selection has to move to the new node at index 1.
    EXPECT_EQ(f.t.tab->elementPhase(), selectionPhase::Selected) << "the rebuilt section is selected again";
    EXPECT_EQ(f.t.tab->selectedObject().name, f.node(1)->name);

    // Values of the wrong kind fall back: a string type writes "Ground", and a point as distance
    // writes "{0.0,0.0}". A size is written with one decimal per part, so {30, 0} becomes
    // "{30.0,0.0}".
    f.edit(Pub::groundType, std::string("Lava"));
    EXPECT_EQ(f.saved(1).groundType, "Ground");
    f.edit(Pub::distance, CGSize{30, 0});
    EXPECT_EQ(f.saved(1).distance, "{30.0,0.0}");
    f.edit(Pub::distance, CGPoint{30, 0});
    EXPECT_EQ(f.saved(1).distance, "{0.0,0.0}");
    f.edit(Pub::repeatCount, int64_t{2});
    EXPECT_EQ(f.saved(1).repeatCount, 2);
    EXPECT_TRUE(f.t.tab->isProjectDirty());

    // Another kind of element: its edit of the ground type rebuilds the ground all the same.
    auto rock = plainElement(sceneObjectType::obstacles, {10, 10});
    rock->name = "rock";
    f.t.scene->obstacleNodes->addChild(rock);
    selectedObjectModel model = f.t.tab->selectedObject();
    model.type = sceneObjectType::obstacles;
    model.name = "rock";
    f.t.tab->setSelectedObject(model);
    const std::string before = f.node(0)->name;
    // With an obstacle selected, the ground is still rebuilt: node 0 gets a new name. Section 1's
    // saved type stays "Ground".
    f.edit(Pub::groundType, groundBaseType::Water);
    EXPECT_NE(f.node(0)->name, before);
    EXPECT_EQ(f.saved(1).groundType, "Ground");
    rock->removeFromParent();
}

namespace {

// A selected element of a kind whose definition (an obstacle "Boulder" with the image "A") is in the
// workspace; the images A (30 x 20) and C (50 x 10) exist for every kind.
struct ImageFixture : PrimaryFixture {
    // The images are added both under the tested kind and under obstacles. The definition's image
    // "A" is the one an obstacle's own image is compared with.
    explicit ImageFixture(sceneObjectType kind = sceneObjectType::obstacles) : PrimaryFixture(kind) {
        for (auto k : {kind, sceneObjectType::obstacles}) {
            ws.addImage(k, "A", 30, 20);
            ws.addImage(k, "C", 50, 10);
        }
        trovalinth::Obstacle definition;
        definition.elementName = "Boulder";
        definition.image = "A";
        workspaceObstacles = {definition};
        selectedObjectModel model = t.tab->selectedObject();
        model.defaultViewProperties = ElementDefinition(definition);
        t.tab->setSelectedObject(model);
    }
    // Picking an image is an edit of the image row with the file's name.
    void pick(const std::string& image) { edit(Pub::image, image); }
};

} // namespace

// The obstacle record keeps its own image only when the pick differs from the definition's "A",
// and it is cleared when the pick equals it. The node always shows the picked image at the
// picture's size.
TEST(ImageEdits, TheObstaclesOwnImageOnlyWhereItDiffersAndThePictureAlwaysShown) {
    struct Case {
        const char* what;
        std::optional<std::string> own;
        std::string picked;
        std::optional<std::string> ownAfter;
        CGSize size;
    };
    const std::vector<Case> cases = {
        {"the definition's image", std::nullopt, "A", std::nullopt, {30, 20}},
        {"another image", std::nullopt, "C", "C", {50, 10}},
        {"back to the definition's", "C", "A", std::nullopt, {30, 20}},
        {"the own image again", "C", "C", "C", {50, 10}},
        {"own equal to the definition's", "A", "C", "C", {50, 10}},
        {"a missing file shows the placeholder", std::nullopt, "gone", "gone", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFixture f;
        // An unset image stands for "use the definition's".
        f.node->obstacleOverrides->image = c.own;
        f.pick(c.picked);
        EXPECT_EQ(f.node->obstacleOverrides->image, c.ownAfter);
        EXPECT_EQ(f.node->imageOverride, c.picked);
        ASSERT_TRUE(f.node->texture);
        // Texture and node size always match, including for the placeholder shown when a file is
        // missing.
        EXPECT_EQ(f.node->texture->size(), f.node->size);
        if (c.size.width > 0)
            EXPECT_EQ(f.node->size, c.size);
        else
            EXPECT_NE(f.node->size, (CGSize{40, 40})) << "the placeholder at its own size";
        // Every case also updates the selection model's image and leaves a "glow" child on the
        // node.
        EXPECT_EQ(f.t.tab->selectedObject().image, c.picked);
        EXPECT_TRUE(f.node->childNode("glow"));
    }
}

// A character shows the new picture without storing it in its record. A ground stores it in its
// section but neither shows it nor resizes. Coins, shields, artifacts and checkpoints do both.
TEST(ImageEdits, ByKind) {
    {
        ImageFixture f(sceneObjectType::character);
        f.node->characterOverrides->image = "old";
        f.pick("C");
        EXPECT_EQ(f.node->imageOverride, "C");
        EXPECT_EQ(f.node->size, (CGSize{50, 10}));
        EXPECT_EQ(f.node->characterOverrides->image, "old");
    }
    {
        ImageFixture f(sceneObjectType::ground);
        f.pick("C");
        EXPECT_EQ(f.node->groundSection->image, "C");
        EXPECT_FALSE(f.node->imageOverride);
        EXPECT_EQ(f.node->size, (CGSize{40, 40}));
    }
    for (auto kind : {sceneObjectType::coin, sceneObjectType::shield, sceneObjectType::artifact,
                      sceneObjectType::checkpoint}) {
        SCOPED_TRACE(toString(kind));
        ImageFixture f(kind);
        f.pick("C");
        EXPECT_EQ(f.node->imageOverride, "C");
        EXPECT_EQ(f.node->size, (CGSize{50, 10}));
        // The fixture makes only the record of the tested kind, so the first record that exists
        // belongs to that kind.
        std::optional<std::string> own = f.node->coinOverrides       ? f.node->coinOverrides->image
                                         : f.node->shieldOverrides   ? f.node->shieldOverrides->image
                                         : f.node->artifactOverrides ? f.node->artifactOverrides->image
                                                                     : f.node->checkPointOverrides->image;
        EXPECT_EQ(own, "C");
    }
    {
        // A file that is there but no picture: the choice is kept, the node left as it was.
        ImageFixture f;
        // Writes a file with the .png name that does not hold a picture, in the folder for
        // obstacle images under the workspace.
        QFile bad(QString::fromStdString(f.ws.root() + "Assets/Images/" +
                                         std::string(trovalinth::pluralName(sceneObjectType::obstacles)) +
                                         "/bad.png"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        // The default device's size is set, so the test can show that a failed picture leaves it
        // alone.
        f.node->devices = std::vector{device("defaultDevice", std::nullopt, "{40,40}")};
        f.pick("bad");
        // The name is stored even though the picture cannot be read; size and device stay
        // unchanged.
        EXPECT_EQ(f.node->obstacleOverrides->image, "bad");
        EXPECT_EQ(f.node->size, (CGSize{40, 40}));
        EXPECT_EQ((*f.node->devices)[0].size, "{40,40}");
    }
}

// After a pick, the picture's size becomes the default device's size and every other device loses
// its own size. With the default device shown, the panel's size and aspect ratio follow: 50 / 10
// gives 5.0.
TEST(ImageEdits, ThePicturesSizeBecomesTheDefaultSize) {
    ImageFixture f;
    f.node->devices =
        std::vector{device("iPad", std::nullopt, "{5,5}"), device("defaultDevice", std::nullopt, "{1,1}"),
                    device("iPhone15", "{3,3}", "{2,2}")};
    selectedDeviceModel model = f.t.tab->selectedDeviceObject();
    model.nameSelected = deviceName::defaultDevice;
    // The inherited list holds size twice. After the pick the test expects position, size, size.
    model.inherited = {Pub::size, Pub::position, Pub::size};
    f.t.tab->setSelectedDeviceObject(model);

    f.pick("C");
    const auto& devices = *f.node->devices;
    // iPad's "{5,5}" and iPhone15's "{2,2}" are removed. iPhone15 keeps its position.
    EXPECT_FALSE(devices[0].size);
    EXPECT_EQ(devices[1].size, "{50.0,10.0}");
    EXPECT_FALSE(devices[2].size);
    EXPECT_EQ(devices[2].position, "{3,3}");
    EXPECT_EQ(f.t.tab->selectedObject().displayedSize, "{50.0,10.0}");
    const selectedDeviceModel& m = f.t.tab->selectedDeviceObject();
    EXPECT_EQ(m.size, (CGSize{50, 10}));
    EXPECT_EQ(m.inherited, (std::vector{Pub::position, Pub::size, Pub::size}));
    EXPECT_DOUBLE_EQ(m.aspectRatio, 5.0);

    // The panel showing another device: its size is no longer the device's own, nothing else changes.
    model = f.t.tab->selectedDeviceObject();
    model.nameSelected = deviceName::iPad;
    model.inherited = {Pub::size, Pub::offset};
    model.size = {5, 5};
    f.t.tab->setSelectedDeviceObject(model);
    f.pick("A");
    EXPECT_EQ(f.t.tab->selectedDeviceObject().inherited, std::vector{Pub::offset});
    EXPECT_EQ(f.t.tab->selectedDeviceObject().size, (CGSize{5, 5}));
    EXPECT_EQ(devices[1].size, "{30.0,20.0}");
}
