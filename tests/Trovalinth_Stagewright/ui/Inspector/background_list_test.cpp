// The inspector's Background tab against a real scene: a level with three layers (one pinned with its
// ranges out of order, one without id, one with every field absent).

#include "../aux_model_fixture.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/Inspector/BackgroundPropertyList.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"
#include "platform/foundation/files.h"

#include <QImage>
#include <QPainter>

namespace stagewright::test {
namespace {

using trovalinth::BackgroundImage;

// Ids of the pinned layer (index 0 of the level's layers) and of the layer with every field absent
// (index 2), as the fixture level stores them.
const UUID kPinned = *UUID::fromString("11111111-2222-4333-8444-555555555555");
const UUID kAbsent = *UUID::fromString("33333333-2222-4333-8444-555555555555");

class BackgroundListTest : public AuxModelTest {
protected:
    // Writes three solid 128x96 images into the workspace before loadAssetLists runs, so the asset
    // lists include them. The fixture level is then copied in and opened. original snapshots its
    // layers, so tests can check that nothing was written to them.
    void SetUp() override {
        AuxModelTest::SetUp();
        settings = std::make_unique<SceneSettings>();
        workspace = openNewWorkspace(*settings);
        for (auto [name, colour] :
             {std::pair{"hills", QColor(0x4C, 0x9A, 0x2A)}, std::pair{"clouds", QColor(0xDD, 0xEE, 0xFF)},
              std::pair{"sky", QColor(0x87, 0xCE, 0xEB)}}) {
            QImage picture(128, 96, QImage::Format_ARGB32);
            picture.fill(colour);
            ASSERT_TRUE(picture.save(
                QString::fromStdString(workspace + "Assets/Images/Backgrounds/" + name + ".png")));
        }
        settings->loadAssetLists();
        const std::string file = path("Three Layers.plist");
        const auto bytes =
            platform::files::readFile(std::string(TROVALINTH_FIXTURES) + "/bglist/ThreeLayers.plist");
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(platform::files::atomicWrite(file, *bytes));
        ASSERT_TRUE(settings->openLevel(file).opened);
        tab = settings->selectedProjectTab();
        ASSERT_TRUE(tab && scene());
        ASSERT_EQ(layers().size(), 3u);
        original = layers();

        list = std::make_unique<BackgroundPropertyList>(*settings, tab);
        list->resize(380, 720);
        list->show();
        flush();
    }

    // The list is destroyed and its pending events flushed before the tab and settings it refers
    // to go away.
    void TearDown() override {
        list.reset();
        flush();
        tab.reset();
        settings.reset();
        AuxModelTest::TearDown();
    }

    sceneEditor* scene() const { return tab->currentScene().get(); }
    // Dereferences the scene's optional list, so it is valid only while the tab has a scene and
    // the level has backgrounds.
    const std::vector<BackgroundImage>& layers() const { return *scene()->backgroundList->backgrounds; }
    const selectedObjectModel& model() const { return tab->selectedObject(); }
    // Each pinned range's stored text, with "-" for a range without one. The result is empty when
    // the layer has no pinnedRanges.
    std::vector<std::string> rangeTexts(size_t layer) const {
        std::vector<std::string> out;
        if (const auto& ranges = layers()[layer].pinnedRanges)
            for (const auto& r : *ranges)
                out.push_back(r.range.value_or("-"));
        return out;
    }
    // The bounds the range rows show, as the model holds them.
    std::vector<std::pair<double, double>> rows() const {
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < list->rangeRowCount(); ++i)
            out.push_back({list->rangeStepper(i)->lowerField()->text().toDouble(),
                           list->rangeStepper(i)->upperField()->text().toDouble()});
        return out;
    }

    // Another element is selected: the inspector shows, the background fields keep the empty model's.
    void selectSomething() {
        {
            // The guard lives only around the phase change, so the flush below runs after it is
            // gone.
            const UpdateGuard guard;
            tab->setElementPhase(selectionPhase::Selected);
        }
        flush();
    }
    // The user's choice of a layer in the Background menu.
    void choose(const UUID& id) {
        // Emits the menu's chosen signal with the id's string, the same path a pick in the menu
        // takes.
        emit list->backgroundMenu()->chosen(QString::fromStdString(id.uuidString()));
        flush();
    }
    // Selects the layer's sprite in the scene, as a click on it does.
    void selectSprite(const UUID& id) {
        // Searches unpinned nodes first and then pinned ones, selecting the first elementNode tied
        // to the id.
        for (const auto& layer : {scene()->backgroundNodes, scene()->pinnedBackgroundNodes})
            for (const auto& child : layer->children())
                if (auto node = std::dynamic_pointer_cast<elementNode>(child);
                    node && node->backgroundAssociatedId == id) {
                    scene()->selectNode(node);
                    flush();
                    return;
                }
        // Reached only when no node in either layer carries the id.
        FAIL() << "no sprite of " << id.uuidString();
    }

    std::unique_ptr<SceneSettings> settings;
    std::string workspace;
    projectTabPtr tab;
    std::vector<BackgroundImage> original;
    std::unique_ptr<BackgroundPropertyList> list;
};

// Before any selection there is no content. Once something is selected, the menu shows no layer
// and there is no pinned section.
TEST_F(BackgroundListTest, ShowsOnlyWhileSelectedAndChangesNoLayerUntilOneIsChosen) {
    EXPECT_FALSE(list->content());
    selectSomething();
    flush();
    ASSERT_TRUE(list->content());
    EXPECT_EQ(list->backgroundMenu()->currentIndex(), -1) << "the fresh id names no layer";
    EXPECT_FALSE(list->pinnedHeader());

    // Every row commits, and no layer changes.
    click(list->visibleSwitch());
    click(list->pinnedSwitch());
    // Speed starts at 0, so one plus step makes it 1. Like the two switches, this reaches the
    // model and marks the project dirty, while every layer stays as loaded.
    click(list->speedStepper()->plusButton());
    EXPECT_TRUE(model().pinned);
    EXPECT_EQ(model().speed, 1);
    EXPECT_EQ(layers(), original);
    EXPECT_TRUE(tab->isProjectDirty());

    tab->setElementPhase(selectionPhase::NotSelected);
    flush();
    EXPECT_FALSE(list->content());
}

TEST_F(BackgroundListTest, ChoosingALayerShowsItsValuesAndDimsTheOthersWithoutWritingThem) {
    selectSomething();
    // The layer with every field absent: the model takes fallbacks (visible, horizontal, unpinned,
    // speed 0, z 1), and the layer itself is left as loaded.
    choose(kAbsent);
    // The fallbacks of the absent fields, shown and not written back.
    EXPECT_EQ(model().backgroundSelectedId, kAbsent);
    EXPECT_EQ(model().image, "");
    EXPECT_TRUE(model().isVisible);
    EXPECT_EQ(model().backgroundScrollOrientation, scrollOrientationType::horizontal);
    EXPECT_FALSE(model().pinned);
    EXPECT_EQ(model().speed, 0);
    EXPECT_EQ(model().zPosition, 1);
    EXPECT_TRUE(list->visibleSwitch()->isChecked());
    EXPECT_FALSE(list->pinnedSwitch()->isChecked());
    EXPECT_EQ(list->zPositionStepper()->field()->text(), "1.0");
    EXPECT_EQ(layers(), original);
    EXPECT_TRUE(tab->isProjectDirty()) << "the choice itself is an edit";

    // The chosen unpinned layer in full, the other dimmed; the pinned copies keep their opacity.
    ASSERT_EQ(scene()->backgroundNodes->children().size(), 2u);
    for (const auto& child : scene()->backgroundNodes->children())
        EXPECT_DOUBLE_EQ(
            child->alpha,
            std::dynamic_pointer_cast<elementNode>(child)->backgroundAssociatedId == kAbsent ? 1.0 : 0.1);
    ASSERT_FALSE(scene()->pinnedBackgroundNodes->children().empty());
    for (const auto& child : scene()->pinnedBackgroundNodes->children())
        EXPECT_DOUBLE_EQ(child->alpha, 1.0);

    // The pinned layer: its ranges in the layer's order.
    choose(kPinned);
    EXPECT_EQ(list->speedStepper()->field()->text(), "0.5");
    ASSERT_TRUE(list->pinnedHeader());
    // The ranges appear in stored order (300...400 first), not sorted.
    EXPECT_EQ(rows(), (std::vector<std::pair<double, double>>{{300, 400}, {0, 40}, {100, 200}}));
    for (const auto& child : scene()->backgroundNodes->children())
        EXPECT_DOUBLE_EQ(child->alpha, 0.1);
    EXPECT_EQ(layers(), original);
}

// Picking the sprite selects its layer like the menu does, but the project stays clean, unlike
// choose().
TEST_F(BackgroundListTest, SelectingASpriteIsNoEdit) {
    selectSprite(kPinned);
    ASSERT_TRUE(list->content());
    EXPECT_EQ(list->rangeRowCount(), 3u);
    selectSprite(kAbsent);
    EXPECT_EQ(model().backgroundSelectedId, kAbsent);
    EXPECT_FALSE(list->pinnedHeader());
    EXPECT_EQ(layers(), original) << "absent fields stay absent";
    EXPECT_FALSE(tab->isProjectDirty());
    for (const auto& child : scene()->pinnedBackgroundNodes->children())
        EXPECT_DOUBLE_EQ(child->alpha, 1.0);
}

// For each layer, the pinned switch is turned on if needed and one range is added; then the stored
// texts and the new row's position are checked.
TEST_F(BackgroundListTest, AddingARangeShowsItAtItsSortedPosition) {
    struct Case {
        const UUID* layer;
        std::vector<std::string> texts;
        size_t newRow;
    };
    for (const Case& c :
         {Case{&kAbsent, {"0...0"}, 0}, Case{&kPinned, {"0...40", "0...0", "100...200", "300...400"}, 1}}) {
        SCOPED_TRACE(c.layer->uuidString());
        selectSomething();
        choose(*c.layer);
        if (!list->pinnedSwitch()->isChecked()) click(list->pinnedSwitch());
        ASSERT_TRUE(list->addRangeTile());
        click(list->addRangeTile());
        // Maps each id to its index in layers(), matching the fixture's order.
        const size_t layer = *c.layer == kPinned ? 0 : 2;
        EXPECT_EQ(rangeTexts(layer), c.texts);
        ASSERT_EQ(list->rangeRowCount(), c.texts.size());
        EXPECT_EQ(rows()[c.newRow], (std::pair<double, double>{0, 0}));
        EXPECT_EQ(model().pinnedRanges.size(), c.texts.size());
        // Untouched texts such as "0...40" stay in their loaded form. An edited range is stored as
        // "12.0...40.0", so a row writing on first show would change them.
        EXPECT_EQ(rangeTexts(layer), c.texts) << "the rows' first show sends nothing";
    }
}

TEST_F(BackgroundListTest, DeletingARowMovesTheRowsBehindUp) {
    selectSomething();
    choose(kPinned);
    ASSERT_EQ(list->rangeRowCount(), 3u);
    // Row 1 holds 0...40. Deleting it moves 100...200 up to row 1, keeping the third range's id.
    click(list->deleteButton(1));
    EXPECT_EQ(rangeTexts(0), (std::vector<std::string>{"300...400", "100...200"}));
    EXPECT_EQ(rows(), (std::vector<std::pair<double, double>>{{300, 400}, {100, 200}}));
    EXPECT_EQ(model().pinnedRanges[1].id, (*original[0].pinnedRanges)[2].id);
}

TEST_F(BackgroundListTest, ABoundEditIsStoredAsTextAndNeverCrossesTheOther) {
    selectSomething();
    choose(kPinned);
    LabelledRangeStepper* row = list->rangeStepper(1); // 0...40
    // A typed bound is stored as text with one decimal: "12" gives "12.0...40.0".
    typeInto(row->lowerField(), "12");
    EXPECT_EQ(rangeTexts(0)[1], "12.0...40.0");
    click(row->upperPlus());
    EXPECT_EQ(rangeTexts(0)[1], "12.0...41.0");

    // Typed or stepped, a bound stops at the other one.
    typeInto(row->lowerField(), "50");
    EXPECT_EQ(row->lowerField()->text(), "41");
    EXPECT_EQ(row->lowerField()->message(), "The most is 41.");
    EXPECT_EQ(rangeTexts(0)[1], "41.0...41.0");
    typeInto(row->lowerField(), "12");
    typeInto(row->upperField(), "5");
    EXPECT_EQ(row->upperField()->text(), "12");
    EXPECT_EQ(row->upperField()->message(), "The least is 12.");
    EXPECT_EQ(rangeTexts(0)[1], "12.0...12.0");
    typeInto(row->upperField(), "41");
    typeInto(row->lowerField(), "41");
    EXPECT_EQ(rangeTexts(0)[1], "41.0...41.0");
    // With both bounds at 41, neither stepper can move its bound past the other, so the text is
    // unchanged.
    click(row->lowerPlus());
    click(row->upperMinus());
    EXPECT_EQ(rangeTexts(0)[1], "41.0...41.0");
    EXPECT_EQ(model().pinnedRanges[1].lowerBound, 41);
    EXPECT_EQ(model().pinnedRanges[1].upperBound, 41);
}

TEST_F(BackgroundListTest, ARowWhosePositionLeftTheListIsNeitherReadNorSent) {
    selectSomething();
    choose(kPinned);
    // An edit of the last row still pending while another layer is chosen.
    {
        // One model update changes row 2 and switches to kAbsent at once. The row's edit must not
        // land on the new layer, which has no ranges, so the layers stay as loaded.
        selectedObjectModel m = model();
        m.pinnedRanges[2].lowerBound = 150;
        m.backgroundSelectedId = kAbsent;
        tab->setSelectedObject(m);
    }
    flush();
    EXPECT_EQ(model().backgroundSelectedId, kAbsent);
    EXPECT_EQ(layers(), original);
    EXPECT_EQ(list->rangeRowCount(), 0u);

    // An edit of the last row still pending when a row before it is deleted lands first, at the
    // position it was made at; nothing follows the delete.
    choose(kPinned);
    {
        // Row 2 (100...200) gets upper 250. Row 0 (300...400) is then deleted, leaving 0...40 and
        // 100.0...250.0.
        selectedObjectModel m = model();
        m.pinnedRanges[2].upperBound = 250;
        tab->setSelectedObject(m);
    }
    list->commit(publishedElementList::deleteRange, std::string(), 0);
    flush();
    EXPECT_EQ(rangeTexts(0), (std::vector<std::string>{"0...40", "100.0...250.0"}));
    EXPECT_EQ(rows(), (std::vector<std::pair<double, double>>{{0, 40}, {100, 250}}));
}

TEST_F(BackgroundListTest, PinnedSectionFollowsTheSwitchAndItsHeader) {
    selectSomething();
    choose(kPinned);
    ASSERT_TRUE(list->pinnedDivider() && list->pinnedHeader());
    // With the pinned layer chosen, both the divider and the pinned header are present, and the
    // header reads Hide.
    EXPECT_EQ(list->pinnedDivider()->width(), 300);
    EXPECT_EQ(list->pinnedHeader()->labelText(), "Hide");

    // Collapsed: the header alone.
    click(list->pinnedHeader());
    EXPECT_FALSE(list->showingPinnedRanges());
    EXPECT_EQ(list->pinnedHeader()->labelText(), "Show");
    EXPECT_FALSE(list->addRangeTile());
    EXPECT_EQ(list->rangeRowCount(), 0u);
    click(list->pinnedHeader());
    EXPECT_EQ(list->rangeRowCount(), 3u);

    // Pinned off: divider and section go, the ranges stay.
    click(list->pinnedSwitch());
    EXPECT_FALSE(list->pinnedDivider());
    EXPECT_FALSE(list->pinnedHeader());
    // value_or(true) makes an absent flag fail, so pinned must be stored as false.
    EXPECT_FALSE(layers()[0].pinned.value_or(true));
    EXPECT_EQ(layers()[0].pinnedRanges, original[0].pinnedRanges);
    EXPECT_EQ(model().pinnedRanges.size(), 3u);
    click(list->pinnedSwitch());
    // Turning pinned back on shows the ranges again in stored order.
    EXPECT_EQ(rows(), (std::vector<std::pair<double, double>>{{300, 400}, {0, 40}, {100, 200}}));
}

TEST_F(BackgroundListTest, WithoutASceneTheModelKeepsTheEdit) {
    selectSomething();
    choose(kPinned);
    tab->setIsProjectDirty(false);
    const std::shared_ptr<sceneEditor> kept = tab->currentScene();
    // With the scene gone, each edit changes the model only: the project stays clean and the kept
    // scene's layers stay as loaded.
    tab->setCurrentScene(nullptr);
    flush();
    click(list->visibleSwitch());
    typeInto(list->rangeStepper(1)->lowerField(), "7");
    click(list->addRangeTile());
    click(list->deleteButton(0));
    EXPECT_FALSE(model().isVisible);
    EXPECT_EQ(model().pinnedRanges.size(), 3u);
    EXPECT_EQ(model().pinnedRanges[1].lowerBound, 7);
    EXPECT_FALSE(tab->isProjectDirty());
    EXPECT_EQ(*kept->backgroundList->backgrounds, original);
    // Restores the scene so TearDown and later steps find one.
    tab->setCurrentScene(kept);
}

TEST_F(BackgroundListTest, AddTileHoverPushesAndPopsThePointingHand) {
    selectSomething();
    choose(kPinned);
    HoverTile* tile = list->addRangeTile();
    ASSERT_TRUE(tile);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tile, &enter);
    QApplication::processEvents();
    // As with the combo rows, the push happens on the next turn, and leaving pops it back to zero.
    EXPECT_TRUE(tile->isHighlighted());
    EXPECT_EQ(tile->cursorsPushed(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    QApplication::processEvents();
    EXPECT_FALSE(tile->isHighlighted());
    EXPECT_EQ(tile->cursorsPushed(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BackgroundListTest, TheTabContentShowsTheListOfTheShownTab) {
    // The content builds a list for the selected tab, drops it while no tab is selected, and
    // rebuilds it for the tab when the tab is selected again.
    BackgroundTabContent content(*settings);
    flush();
    ASSERT_TRUE(content.list());
    EXPECT_EQ(content.list()->selectedTab(), tab);
    settings->setSelectedProjectTab(nullptr);
    flush();
    EXPECT_FALSE(content.list());
    settings->setSelectedProjectTab(tab);
    flush();
    ASSERT_TRUE(content.list());
    EXPECT_EQ(content.list()->selectedTab(), tab);
}

TEST_F(BackgroundListTest, Screenshot) {
    selectSomething();
    choose(kPinned);
    std::vector<QImage> shots;
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        settings->setIsDark(dark);
        flush();
        QApplication::processEvents();
        shots.push_back(list->grab().toImage());
    }
    // Light is restored before any assertion, so a failure cannot leave later tests dark.
    Theme::setDark(false);
    // The list follows the appearance: its background and its texts take each appearance's colours.
    const QColor lightBackground = dominantColour(shots[0]), darkBackground = dominantColour(shots[1]);
    EXPECT_GT(lightBackground.lightness(), 200) << lightBackground.name().toStdString();
    EXPECT_LT(darkBackground.lightness(), 80) << darkBackground.name().toStdString();
    // The texts in the label colour cover 0.86% of the light picture and 1.06% of the dark one: each must
    // keep at least four fifths of that, so losing a good part of them fails.
    EXPECT_GT(shareOfColour(shots[0], Theme::color(ThemeRole::label, false), 24, lightBackground), 0.0068);
    EXPECT_GT(shareOfColour(shots[1], Theme::color(ThemeRole::label, true), 24, darkBackground), 0.0084);
    // The light and dark grabs side by side, saved as one screenshot.
    QImage both(shots[0].width() * 2, shots[0].height(), QImage::Format_ARGB32);
    QPainter p(&both);
    p.drawImage(0, 0, shots[0]);
    p.drawImage(shots[0].width(), 0, shots[1]);
    p.end();
    EXPECT_TRUE(both.save(screenshotPath(QStringLiteral("background-list"))));
}

} // namespace
} // namespace stagewright::test
