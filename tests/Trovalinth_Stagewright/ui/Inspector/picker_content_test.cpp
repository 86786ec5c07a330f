/*
 * Checks the rows that getPickerContent builds for each picker kind, against a new level made by
 * SceneSettings in the fixture. SetUp installs the theme, creates a level, flushes pending work
 * and keeps the selected project tab. TearDown empties the scene's layers before dropping the tab
 * and settings. Small helpers flatten rows to strings so whole lists compare in one assertion. The
 * tests cover the fixed enumeration lists, binding a QComboBox through row tags, the node list for
 * every group, background layers in both lists, and the workspace image list.
 */
#include "../ui_support.h"
#include "../workspace_fixture.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace stagewright {
namespace {

// Rows as readable lines: "# header" or "text | tag".
std::vector<std::string> lines(const std::vector<PickerRow>& rows) {
    // Headers and plain rows become one string each, so a row's tag and its header flag are both
    // checked by string equality.
    std::vector<std::string> out;
    for (const PickerRow& row : rows)
        out.push_back(row.isHeader ? "# " + row.text.toStdString()
                                   : row.text.toStdString() + " | " + row.tag.toStdString());
    return out;
}

// Keeps only the visible text, for lists whose tag is checked separately or equals the text.
std::vector<std::string> texts(const std::vector<PickerRow>& rows) {
    std::vector<std::string> out;
    for (const PickerRow& row : rows)
        out.push_back(row.text.toStdString());
    return out;
}

// Only elementName is set, which is all the node-list rows read from a default view definition.
trovalinth::GenericObject definition(const std::string& elementName) {
    trovalinth::GenericObject object;
    object.elementName = elementName;
    return object;
}

// Every image is typed "png"; only the name and the scene object kind vary between test images.
fileItem image(const std::string& name, sceneObjectType kind) {
    fileItem item;
    item.name = name;
    item.type = "png";
    item.sceneObjectType = kind;
    return item;
}

class PickerContentTest : public ::testing::Test {
protected:
    // The new level is flushed before the tab is read, and the ASSERT stops the test before any
    // fixture method dereferences a null tab or scene.
    void SetUp() override {
        test::installTheme();
        settings = std::make_unique<SceneSettings>();
        settings->newLevel();
        test::flush();
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab && tab->currentScene());
    }
    // Every layer except navigationNodes is cleared so nodes added by a test do not outlive it;
    // the tab is released before the settings that own it.
    void TearDown() override {
        if (tab && tab->currentScene())
            for (const auto& layer : tab->currentScene()->layers())
                if (layer != tab->currentScene()->navigationNodes) layer->removeAllChildren();
        tab.reset();
        settings.reset();
        test::flush();
    }

    // A null from stands for "no project tab" and is passed straight through to getPickerContent.
    std::vector<PickerRow> rows(pickerType kind, projectTabPtr from) const {
        return getPickerContent(*settings, std::move(from), kind).rows();
    }
    sceneEditor& scene() const { return *tab->currentScene(); }

    // Declared before settings, so both exist for the whole life of the SceneSettings created in
    // SetUp.
    TemporaryUserDefaults defaults;
    test::WorkspaceFolder workspace;
    std::unique_ptr<SceneSettings> settings;
    projectTabPtr tab;
};

// The enumeration kinds list every case by name in declaration order, none included; Scaled its eight
// zoom factors. They read no document, so they are the same with or without a tab.
TEST_F(PickerContentTest, FixedListsTable) {
    // Each case gives the row count, the first and last entries, and some entries that must appear
    // somewhere between them.
    const struct {
        pickerType kind;
        size_t count;
        std::string first, last;
        std::vector<std::string> alsoHas;
    } cases[] = {
        {pickerType::GroundType, 8, "BrightWater", "Water", {"None", "Spike"}},
        {pickerType::RotationTypes, 4, "clockwise", "none", {"pendulum"}},
        {pickerType::ScrollOrientation, 3, "both", "vertical", {"horizontal"}},
        {pickerType::CharClassType, 5, "alien", "none", {"ghost"}},
        {pickerType::Direction, 20, "all", "upSwipe", {"none", "jump"}},
        {pickerType::AnimationFrequency, 6, "custom", "once", {"foreverResetManual", "none"}},
        {pickerType::Scaled, 8, "50% | 0.50", "300% | 3.00", {"100% | 1.00", "175% | 1.75"}},
    };
    for (const auto& c : cases) {
        // Each kind is read with the real tab and with an empty pointer, which proves the list
        // does not depend on the document.
        for (const projectTabPtr& from : {tab, projectTabPtr()}) {
            const std::vector<std::string> got =
                c.kind == pickerType::Scaled ? lines(rows(c.kind, from)) : texts(rows(c.kind, from));
            // ASSERT rather than EXPECT, so front() and back() are never called on an empty list.
            ASSERT_EQ(got.size(), c.count) << toString(c.kind);
            EXPECT_EQ(got.front(), c.first) << toString(c.kind);
            EXPECT_EQ(got.back(), c.last) << toString(c.kind);
            for (const std::string& text : c.alsoHas)
                EXPECT_NE(std::find(got.begin(), got.end(), text), got.end()) << toString(c.kind) << text;
        }
    }
    // A case's tag is its name, so text owners and enumeration owners read the same rows.
    for (const PickerRow& row : rows(pickerType::Direction, nullptr))
        EXPECT_EQ(row.tag, row.text);
    // The kinds that no view creates give nothing, whatever the document holds.
    for (pickerType kind :
         {pickerType::None, pickerType::SceneList, pickerType::objectClassTypeList, pickerType::SoundsList,
          pickerType::soundBiteTypeList, pickerType::AudioExtensionList, pickerType::AudioList,
          pickerType::DeviceList, pickerType::CollisionTypes, pickerType::Contact, pickerType::Category,
          pickerType::Collision, pickerType::AnimationMoveDirection})
        EXPECT_TRUE(rows(kind, tab).empty()) << toString(kind);
}

// Owners bind typed selections through the tags: the chosen row is the one whose tag equals the
// selection, and a choice reads back as the owner's type.
TEST_F(PickerContentTest, OwnersSelectAndReadBackTypedValues) {
    // fill takes the rows and the tag of the selection; the row whose tag matches becomes current.
    QComboBox picker;
    getPickerContent::fill(&picker, rows(pickerType::RotationTypes, tab),
                           getPickerContent::tag(trovalinth::rotationType::pendulum));
    EXPECT_EQ(picker.currentText(), "pendulum");
    picker.setCurrentIndex(picker.findText("clockwise"));
    EXPECT_EQ(getPickerContent::selectedCase<trovalinth::rotationType>(&picker),
              trovalinth::rotationType::clockwise);

    getPickerContent::fill(&picker, rows(pickerType::AnimationFrequency, tab), "none");
    picker.setCurrentIndex(picker.findText("foreverResetManual"));
    EXPECT_EQ(getPickerContent::selectedTag(&picker), "foreverResetManual");

    // The tag "1.00" selects the row shown as "100%", because matching is done on tags, not on
    // visible text.
    getPickerContent::fill(&picker, rows(pickerType::Scaled, tab), "1.00");
    EXPECT_EQ(picker.currentText(), "100%");
    // No Scaled row has the tag "1.10", so nothing is selected and reading the choice as an
    // enumeration case gives nullopt.
    getPickerContent::fill(&picker, rows(pickerType::Scaled, tab), "1.10");
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(getPickerContent::selectedCase<trovalinth::rotationType>(&picker), std::nullopt);

    // The identifier of a default-built BackgroundImage is used as the tag, so it must exist here
    // for the row to be listed.
    trovalinth::BackgroundImage layer;
    layer.image = "hills";
    trovalinth::Background record;
    record.backgrounds = std::vector<trovalinth::BackgroundImage>{layer};
    scene().backgroundList = record;
    getPickerContent::fill(&picker, rows(pickerType::BackgroundList, tab), getPickerContent::tag(layer.id));
    // Index 0, because the record holds a single layer with an identifier.
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(getPickerContent::selectedIdentifier(&picker), layer.id);
}

// Every group of the node list with its missing pieces: no name, no element name, no image, an image the
// group never shows, a child that is no element node (the header stays, no row).
TEST_F(PickerContentTest, NodeListRowsOfEveryGroup) {
    // Each case names the scene layer to fill by member pointer, how to dress the node, and the
    // expected row.
    const struct {
        std::shared_ptr<platform::SKNode> sceneEditor::*layer;
        std::function<void(elementNode&)> setUp;
        std::string expected;
    } cases[] = {
        {&sceneEditor::groundNodes,
         [](elementNode& n) {
             n.name = "G1";
             // An empty image string adds nothing to the row, so the ground row holds only the
             // position.
             n.groundSection = trovalinth::GroundSection{};
             n.groundSection->image = "";
         },
         "{0.0,0.0}     | 6:G1"},
        {&sceneEditor::obstacleNodes,
         [](elementNode& n) {
             n.name = "OB";
             n.defaultViewProperties = ElementDefinition(definition("Crate"));
         },
         "{0.0,0.0}    Element: Crate   | 0:OB"},
        // A position with single-precision noise reads as the inspector's point fields show it.
        {&sceneEditor::obstacleNodes,
         [](elementNode& n) {
             n.name = "OB2";
             // The position is shown with one decimal, so -80.875... reads -80.9 and the
             // single-precision noise on 220 disappears.
             n.position = {220.00000476837158, -80.87502121925354};
         },
         "{220.0,-80.9}     | 0:OB2"},
        {&sceneEditor::coinNodes,
         [](elementNode& n) {
             n.name = "C2";
             // One decimal even for large values: 123456.25 reads 123456.2.
             n.position = {123456.25, -0.5};
         },
         "Position: {123456.2,-0.5}   | 3:C2"},
        {&sceneEditor::characterNodes,
         [](elementNode& n) {
             n.name = "EN";
             n.position = {-3, 4.5};
             n.defaultViewProperties = ElementDefinition(definition("Bat"));
             n.characterOverrides = trovalinth::Character{};
             n.characterOverrides->image = "bat2";
         },
         "Position: {-3.0,4.5}    Element: Bat    Image: bat2 | 1:EN"},
        {&sceneEditor::characterNodes, [](elementNode&) {}, "Position: {0.0,0.0}     | 1:"},
        {&sceneEditor::coinNodes,
         [](elementNode& n) {
             n.name = "C";
             n.coinOverrides = trovalinth::Coin{};
             // Coin rows never show an image, so "gold" is absent from the expected text.
             n.coinOverrides->image = "gold";
         },
         "Position: {0.0,0.0}   | 3:C"},
        {&sceneEditor::checkpointNodes,
         [](elementNode& n) {
             n.name = "CP";
             n.defaultViewProperties = ElementDefinition(definition("Flag"));
             n.checkPointOverrides = trovalinth::CheckPointLocation{};
             n.checkPointOverrides->image = "flag";
         },
         "Position: {0.0,0.0}    Element: Flag | 2:CP"},
        {&sceneEditor::artifactNodes,
         [](elementNode& n) {
             n.name = "AR";
             // Artifact rows do show the image override, unlike coins, shields and checkpoints.
             n.artifactOverrides = trovalinth::Artifact{};
             n.artifactOverrides->image = "gem";
         },
         "Position: {0.0,0.0}      Image: gem | 5:AR"},
        {&sceneEditor::shieldsNodes,
         [](elementNode& n) {
             n.name = "SH";
             n.shieldOverrides = trovalinth::Shield{};
             n.shieldOverrides->image = "bubble";
         },
         "Position: {0.0,0.0}   | 4:SH"},
    };
    for (const auto& c : cases) {
        // A new node for each case, so overrides from one case never carry into the next.
        auto node = elementNode::make();
        c.setUp(*node);
        (scene().*(c.layer))->addChild(node);
        // Three rows: the "Select a Node" placeholder with an empty tag, the group header (not
        // compared), then the node row, whose tag is the group number, a colon and the node name.
        const std::vector<std::string> got = lines(rows(pickerType::NodeList, tab));
        ASSERT_EQ(got.size(), 3u) << c.expected;
        EXPECT_EQ(got[0], "Select a Node | ");
        EXPECT_EQ(got[2], c.expected);
        (scene().*(c.layer))->removeAllChildren();
    }

    // A layer with children of other classes only keeps its header; sections follow the fixed order
    // whatever order the layers were filled in.
    scene().shieldsNodes->addChild(platform::SKNode::node());
    // The plain SKNode in shields gives a header without a row; checkpoints are added later yet
    // listed first, showing the fixed section order.
    scene().checkpointNodes->addChild(elementNode::make());
    EXPECT_EQ(lines(rows(pickerType::NodeList, tab)),
              (std::vector<std::string>{"Select a Node | ", "# Checkpoint Objects",
                                        "Position: {0.0,0.0}   | 2:", "# Shield Objects"}));
}

// Background layers: the node list shows every one (a missing identifier leaves "7:"), the background
// list only those with an identifier; no tab, no scene or no record gives the missing-source result.
TEST_F(PickerContentTest, BackgroundLayersInBothLists) {
    // A default-built layer carries an identifier; hills and bare keep theirs, anonymous loses its
    // identifier below.
    trovalinth::BackgroundImage hills;
    hills.image = "hills";
    trovalinth::BackgroundImage bare;
    trovalinth::BackgroundImage anonymous;
    anonymous.id.reset();
    anonymous.image = "fog";
    anonymous.pinned = true;
    trovalinth::Background record;
    record.backgrounds = std::vector<trovalinth::BackgroundImage>{hills, anonymous, bare};
    scene().backgroundList = record;

    // The vector holds copies of the three layers, so the identifiers read from the locals match
    // those in the record.
    const std::string hillsId = hills.id->uuidString();
    const std::string bareId = bare.id->uuidString();
    // The background list skips anonymous; each row's text is the identifier, two spaces and the
    // image in parentheses, and its tag is the identifier, so bare shows "()".
    EXPECT_EQ(lines(rows(pickerType::BackgroundList, tab)),
              (std::vector<std::string>{hillsId + "  (hills) | " + hillsId, bareId + "  () | " + bareId}));
    // The node list keeps record order, including the layer without an identifier, whose tag ends
    // at "7:". Positions use a different format from element nodes.
    EXPECT_EQ(lines(rows(pickerType::NodeList, tab)),
              (std::vector<std::string>{"Select a Node | ", "# Background Objects",
                                        "{0, 0}    Image: hills  Pinned: false | 7:" + hillsId,
                                        "{0, 0}    Image: fog  Pinned: true | 7:",
                                        "{0, 0}    Image:   Pinned: false | 7:" + bareId}));

    // An empty record: no section, no rows.
    scene().backgroundList = trovalinth::Background{};
    EXPECT_TRUE(rows(pickerType::BackgroundList, tab).empty());
    // Size 1 is the placeholder alone, with no "Background Objects" header.
    EXPECT_EQ(rows(pickerType::NodeList, tab).size(), 1u);
    // No record, no scene, no tab.
    scene().backgroundList.reset();
    EXPECT_TRUE(rows(pickerType::BackgroundList, tab).empty());
    // The record is restored so the next empty results come only from the missing tab or the
    // missing scene.
    scene().backgroundList = record;
    EXPECT_TRUE(rows(pickerType::BackgroundList, nullptr).empty());
    EXPECT_EQ(lines(rows(pickerType::NodeList, nullptr)), (std::vector<std::string>{"Select a Node | "}));
    // The scene is saved and put back afterwards so TearDown can still clear its layers.
    const auto sceneOfTab = tab->currentScene();
    tab->setCurrentScene(nullptr);
    EXPECT_TRUE(rows(pickerType::BackgroundList, tab).empty());
    EXPECT_EQ(rows(pickerType::NodeList, tab).size(), 1u);
    tab->setCurrentScene(sceneOfTab);
}

// The workspace images of the selected element's kind, in list order, duplicates kept; read afresh.
TEST_F(PickerContentTest, ImageListFollowsTheSelectedKind) {
    // Gold appears twice among the coins, and rock is the only obstacle.
    settings->setImageList({image("gold", sceneObjectType::coin), image("rock", sceneObjectType::obstacles),
                            image("silver", sceneObjectType::coin), image("gold", sceneObjectType::coin)});
    // The selection is copied, its type changed and set back, because the image list follows the
    // selected object's kind.
    selectedObjectModel selection = tab->selectedObject();
    selection.type = sceneObjectType::coin;
    tab->setSelectedObject(selection);
    // Text and tag are both the image name; the obstacle image is left out, and the duplicate gold
    // stays in list order.
    EXPECT_EQ(lines(rows(pickerType::ImageList, tab)),
              (std::vector<std::string>{"gold | gold", "silver | silver", "gold | gold"}));
    selection.type = sceneObjectType::ground;
    tab->setSelectedObject(selection);
    // No workspace image has the ground kind, so the list is empty rather than falling back to
    // another kind.
    EXPECT_TRUE(rows(pickerType::ImageList, tab).empty());
    EXPECT_TRUE(rows(pickerType::ImageList, nullptr).empty());
}

} // namespace
} // namespace stagewright
