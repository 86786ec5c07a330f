// The base-element sheet over a real workspace: the definition found by kind and name, the listing of
// each section, the physics sub-sections, the sections' open state, the tiles and the screenshots.

#include "../aux_model_fixture.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Panels/BaseElementSheet.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "platform/foundation/files.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::flush;
using Rows = std::vector<RecordRow>;

// Id of the "boulder" definition in the sheets fixture; the base section must show it as its "id"
// row.
const std::string boulderId = "5B1E2C3D-4F50-4A61-8B72-9C8D7E6F5A4B";

// Each test gets its own SceneSettings over a fresh workspace holding the sheets fixture's
// obstacle list, a new level, and "boulder" selected as an obstacle. The sheet sits in a QPointer,
// so it reads null once Qt has deleted the sheet.
class BaseElementSheetTest : public test::AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        settings = std::make_unique<SceneSettings>();
        const std::string workspace = path("Game") + "/";
        QDir().mkpath(QString::fromStdString(workspace));
        ASSERT_TRUE(createWorkspace(workspace));
        const auto list =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/sheets/ObstacleList.plist");
        ASSERT_TRUE(list);
        ASSERT_TRUE(platform::files::atomicWrite(workspace + "Assets/ObstacleList.plist", *list));
        // The workspace is opened only after the list file is written, so the opening reads the
        // copied list. The size check then confirms both obstacles were loaded before any lookup
        // runs.
        ASSERT_TRUE(settings->openWorkspace(workspace));
        ASSERT_EQ(workspaceObstacles.size(), 2u);
        // newLevel is what gives settings a selected project tab; without it the tab assertion
        // fails and select would dereference null.
        settings->newLevel();
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab);
        // The selection carries an own definition with only a name; the sheet finds the full
        // workspace definition from the kind and that name.
        select(sceneObjectType::obstacles, ElementDefinition(definitionNamed("boulder")));
    }
    // The sheet is deleted first because it was built over *settings. flush then lets queued
    // events run while the tab and settings still exist. Deleting through a null QPointer is a
    // no-op, so tests that never open the sheet are covered.
    void TearDown() override {
        delete sheet.data();
        flush();
        tab.reset();
        settings.reset();
        AuxModelTest::TearDown();
    }

    // Only the name is set, since the lookups go by kind and name alone; every other field keeps
    // its default.
    static Obstacle definitionNamed(const std::string& name) {
        Obstacle own;
        own.elementName = name;
        return own;
    }

    // The selection goes to the tab, not to the sheet; an open sheet picks up the change from
    // there, as the state test shows after select and flush.
    void select(sceneObjectType type, std::optional<ElementDefinition> own) {
        selectedObjectModel model;
        model.type = type;
        model.defaultViewProperties = std::move(own);
        tab->setSelectedObject(model);
    }

    // The sheet has no parent, so TearDown or the test deletes it. The flush after open() lets the
    // sections build before any assertion reads them.
    baseElementPropertiesView* open() {
        sheet = makeBaseElementPropertiesView(*settings, nullptr);
        sheet->open();
        flush();
        return sheet;
    }

    // A null section, e.g. a mistyped title, yields no rows, so the comparison fails instead of
    // crashing.
    static std::vector<RecordRow> rows(ListingSection* section) {
        return section ? section->shownRows() : Rows{};
    }

    std::unique_ptr<SceneSettings> settings;
    projectTabPtr tab;
    QPointer<baseElementPropertiesView> sheet;
};

TEST_F(BaseElementSheetTest, SectionsListTheFirstDefinitionOfTheName) {
    open();
    // Five top sections in a fixed order, each open at first with the header offering "Hide".
    ASSERT_EQ(sheet->sections().size(), 5u);
    QStringList titles;
    for (ListingSection* s : sheet->sections()) {
        titles << s->title();
        EXPECT_TRUE(s->isOpen());
        EXPECT_EQ(s->header()->labelText(), "Hide");
    }
    EXPECT_EQ(titles, (QStringList{"Base properties", "Animation properties", "Rotation properties",
                                   "Devices properties", "Physics properties"}));

    // The first "boulder" of the list; no name, damage direction or "Not defined" text; nested records
    // and lists give no row.
    EXPECT_EQ(rows(sheet->section("Base properties")), (Rows{{"allowHeroAttach", "true"},
                                                             {"allowedTimesToHit", "2"},
                                                             {"alpha", "0.25"},
                                                             {"elementName", "boulder"},
                                                             {"id", boulderId},
                                                             {"image", "boulder"},
                                                             {"isVisible", "true"},
                                                             {"sceneObjectType", "obstacles"},
                                                             {"usePhysics", "true"},
                                                             {"zPosition", "10.0"}}));
    // Four rows come from the definition's own animation record. Compare the lookup test, where a
    // missing definition gives a single fresh "id" row.
    EXPECT_EQ(rows(sheet->section("Animation properties")),
              (Rows{{"animationFrameStart", "1"},
                    {"flipImage", "false"},
                    {"frequency", "foreverAutomatically"},
                    {"id", "6C7D8E9F-A0B1-4C2D-9E3F-405162738495"}}));
    EXPECT_EQ(rows(sheet->section("Rotation properties")),
              (Rows{{"rotateForever", "true"}, {"rotation", "45.0"}}));
    // Devices are listed one after another, default device first, each with its own sorted keys,
    // so keys like "size" repeat.
    EXPECT_EQ(rows(sheet->section("Devices properties")), (Rows{{"deviceName", "defaultDevice"},
                                                                {"fontSize", "12.0"},
                                                                {"size", "{64,48}"},
                                                                {"deviceName", "iPad"},
                                                                {"position", "{10,20}"},
                                                                {"size", "{96,72}"}}));

    // Physics: one closed sub-section per kind with shapes, in order; no ids, no polygon points.
    ListingSection* physics = sheet->section("Physics properties");
    // The physics section has no rows of its own; all of its content sits in the per-kind
    // sub-sections below.
    ASSERT_TRUE(physics);
    EXPECT_TRUE(rows(physics).empty());
    std::vector<ListingSection*> kinds = physics->subSections();
    ASSERT_EQ(kinds.size(), 4u);
    // Within a kind, shapes follow one another and each shape's keys are sorted. "Edges" therefore
    // holds two edges, the second adding "action" and "framesAffected".
    const std::vector<std::pair<QString, Rows>> expected = {
        {"Edges",
         {{"endPoint", "{40,-30}"},
          {"startPoint", "{-40,-30}"},
          {"action", "all"},
          {"endPoint", "{40,30}"},
          {"framesAffected", "1,2"},
          {"startPoint", "{-40,30}"}}},
        {"Rectangles", {{"center", "{0,-5}"}, {"size", "{60,40}"}}},
        {"Radiuses", {{"radius", "10.0"}}},
        {"Polygons", {{"action", "attack"}, {"direction", "both"}}},
    };
    // A sub-section starts closed, offers "Show" and has no content widget. Its rows exist only
    // after the header click, so they are read afterwards.
    for (size_t i = 0; i < kinds.size(); ++i) {
        ListingSection* kind = kinds[i];
        EXPECT_EQ(kind->title(), expected[i].first);
        EXPECT_FALSE(kind->isOpen());
        EXPECT_EQ(kind->header()->labelText(), "Show");
        EXPECT_EQ(kind->content(), nullptr);
        test::click(kind->header());
        EXPECT_EQ(rows(kind), expected[i].second) << kind->title().toStdString();
        // Sub-sections sit 10 in, their rows a further 20.
        EXPECT_EQ(kind->layout()->contentsMargins().left(), 10);
        const auto shown = kind->content()->findChildren<PropertyRow*>();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.front()->layout()->contentsMargins().left(), 20);
    }
}

TEST_F(BaseElementSheetTest, LookupByKindAndOwnDefinition) {
    GenericObject coinOwn;
    coinOwn.elementName = "Coin";
    // baseFound says whether baseDefinition finds a workspace definition. animationRows is 4 for
    // boulder's own record and 1 for a fresh default. rotationEmpty follows baseFound except for
    // the coin, whose definition has no rotation rows.
    struct Case {
        const char* name;
        std::optional<selectedObjectModel> selection;
        bool baseFound;
        size_t animationRows;
        bool rotationEmpty;
    };
    auto model = [](sceneObjectType type, std::optional<ElementDefinition> own) {
        selectedObjectModel m;
        m.type = type;
        m.defaultViewProperties = std::move(own);
        return std::optional<selectedObjectModel>(m);
    };
    // An obstacle selection carrying a GenericObject is read with an empty name, so it finds
    // nothing. A coin looks among the objects, where an obstacle's name does not match.
    const std::vector<Case> cases = {
        {"obstacle by name", model(sceneObjectType::obstacles, ElementDefinition(definitionNamed("boulder"))),
         true, 4, false},
        {"names are case-sensitive",
         model(sceneObjectType::obstacles, ElementDefinition(definitionNamed("Boulder"))), false, 1, true},
        {"own definition of another type: the empty name",
         model(sceneObjectType::obstacles, ElementDefinition(coinOwn)), false, 1, true},
        {"a coin looks among the objects", model(sceneObjectType::coin, ElementDefinition(coinOwn)), true, 1,
         true},
        {"a coin named like an obstacle finds nothing",
         model(sceneObjectType::coin, ElementDefinition(definitionNamed("boulder"))), false, 1, true},
        {"no tab", std::nullopt, false, 1, true},
    };
    for (const Case& c : cases) {
        const auto found = baseDefinition(c.selection);
        EXPECT_EQ(found.has_value(), c.baseFound) << c.name;
        EXPECT_EQ(baseSectionRows(c.selection).empty(), !c.baseFound) << c.name;
        const Rows animation = animationSectionRows(c.selection);
        EXPECT_EQ(animation.size(), c.animationRows) << c.name;
        // With a single row, the animation is a default built anew on each call, so a second call
        // must give a different id.
        if (c.animationRows == 1) {
            // A fresh default animation: only its id, new at every build.
            EXPECT_EQ(animation[0].key, "id") << c.name;
            EXPECT_NE(animationSectionRows(c.selection)[0].value, animation[0].value) << c.name;
        }
        EXPECT_EQ(rotationSectionRows(c.selection).empty(), c.rotationEmpty) << c.name;
    }

    // A character's rotation section stays empty even with a definition.
    Character hero;
    // The hero is placed straight into workspaceCharacters, so baseDefinition finds it by kind and
    // name. The character's rotation and physics sections still stay empty.
    hero.elementName = "hero";
    hero.animation = trovalinth::AnimationProperty{};
    workspaceCharacters = {hero};
    const auto character = model(sceneObjectType::character, ElementDefinition(hero));
    ASSERT_TRUE(baseDefinition(character));
    EXPECT_TRUE(rotationSectionRows(character).empty());
    EXPECT_TRUE(physicsSectionGroups(character).empty());
}

TEST_F(BaseElementSheetTest, SectionsKeepTheirStateWhileOpen) {
    open();
    ListingSection* base = sheet->section("Base properties");
    ListingSection* animation = sheet->section("Animation properties");
    ListingSection* physics = sheet->section("Physics properties");

    // Clicking an open header closes only that section: its label turns to "Show" and its content
    // widget goes, while "Animation properties" stays open with rows.
    test::click(base->header());
    EXPECT_FALSE(base->isOpen());
    EXPECT_EQ(base->header()->labelText(), "Show");
    EXPECT_EQ(base->content(), nullptr);
    EXPECT_TRUE(animation->isOpen());
    EXPECT_FALSE(rows(animation).empty());

    // Closing "Physics properties" keeps the sub-sections' own flags.
    test::click(physics->subSections()[0]->header());
    EXPECT_TRUE(physics->subSections()[0]->isOpen());
    test::click(physics->header());
    EXPECT_TRUE(physics->subSections().empty());
    test::click(physics->header());
    ASSERT_EQ(physics->subSections().size(), 4u);
    EXPECT_TRUE(physics->subSections()[0]->isOpen());
    EXPECT_FALSE(physics->subSections()[1]->isOpen());

    // Another selection rebuilds the open sections, the closed one stays closed.
    GenericObject coinOwn;
    coinOwn.elementName = "Coin";
    select(sceneObjectType::coin, ElementDefinition(coinOwn));
    flush();
    EXPECT_FALSE(base->isOpen());
    ASSERT_EQ(rows(animation).size(), 1u);
    EXPECT_EQ(rows(animation)[0].key, "id");
    EXPECT_TRUE(rows(sheet->section("Rotation properties")).empty());
    EXPECT_TRUE(physics->subSections().empty());
    test::click(base->header());
    const Rows coin = rows(base);
    EXPECT_NE(std::find(coin.begin(), coin.end(), RecordRow{"elementName", "Coin"}), coin.end());
}

TEST_F(BaseElementSheetTest, TilesOpenThePhysicsEditorAndClose) {
    open();
    // The sheet is window-modal at 900×600. The close tile is a fixed 90×80.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(900, 600));
    EXPECT_EQ(sheet->physicsTile()->symbol(), "compass.drawing");
    EXPECT_EQ(sheet->physicsTile()->captions(), QStringList{"Physics"});
    EXPECT_EQ(sheet->closeTile()->symbol(), "xmark.square");
    EXPECT_EQ(sheet->closeTile()->size(), QSize(90, 80));

    // Hover: the flag at once, the cursor on the next turn, popped again when the tile goes.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(sheet->physicsTile(), &enter);
    EXPECT_TRUE(sheet->hoverPhysicsButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->physicsTile()->cursorsPushed(), 1);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    // The physics tile presents an imagePhysicsView at 1100×600, in base-element mode that accepts
    // dropped images, not in animation mode. cancel plus a flush ends the presentation.
    test::click(sheet->physicsTile());
    ASSERT_TRUE(sheet->physicsSheet());
    EXPECT_TRUE(sheet->isImagePhysicsPresented());
    auto* physics = qobject_cast<imagePhysicsView*>(sheet->physicsSheet());
    ASSERT_TRUE(physics);
    EXPECT_TRUE(physics->mode().editBaseElement);
    EXPECT_TRUE(physics->mode().allowDropImages);
    EXPECT_FALSE(physics->mode().editAnimationElement);
    EXPECT_EQ(physics->size(), QSize(1100, 600));
    physics->cancel();
    flush();
    EXPECT_FALSE(sheet->isImagePhysicsPresented());

    // The close tile finishes the dialog exactly once and hides it. Deleting the sheet afterwards
    // must leave no override cursor from the earlier hover.
    QSignalSpy finished(sheet.data(), &QDialog::finished);
    test::click(sheet->closeTile());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(sheet->isVisible());
    delete sheet.data();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hovered tile popped its cursor";
}

TEST_F(BaseElementSheetTest, Screenshots) {
    open();
    // The first physics sub-section is opened so the screenshots include shown shape rows.
    test::click(sheet->section("Physics properties")->subSections()[0]->header());
    for (bool dark : {false, true}) {
        settings->setIsDark(dark);
        Theme::setDark(dark);
        flush();
        EXPECT_TRUE(
            test::saveScreenshot(sheet, QStringLiteral("base-element-sheet") + (dark ? "-dark" : "-light")));
    }
    // The light theme is restored after the dark capture, so the theme does not stay dark after
    // this test.
    Theme::setDark(false);
}

} // namespace
} // namespace stagewright
