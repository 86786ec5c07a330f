// The cycle-end effect editor over a real scene: its toolbar and list line, the choice of entry, Add and
// Delete with what is sent and stored, the rows, the dropdowns' order, the image chooser, the physics
// tile and the screenshots.

#include "animation_fixture.h"

#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/customImagePickerView.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Panels/animationCycleEndView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>

namespace stagewright::test {
namespace {

using trovalinth::CycleEndProperties;

class CycleEndEditorTest : public AnimationEditorsTest {
protected:
    void SetUp() override {
        AnimationEditorsTest::SetUp();
        spinner = select(sceneObjectType::obstacles);
        ASSERT_TRUE(spinner && spinner->animationOverrides &&
                    spinner->animationOverrides->cycleEndProperties);
    }
    void TearDown() override {
        view.reset();
        flush();
        spinner.reset();
        AnimationEditorsTest::TearDown();
    }

    animationCycleEndView& make() {
        view = std::make_unique<animationCycleEndView>(
            *settings, tab,
            Binding<bool>([this] { return presented; }, [this](const bool& v) { presented = v; }));
        view->resize(500, 900);
        view->show();
        flush();
        return *view;
    }

    std::vector<CycleEndProperties>& entries() const {
        return *spinner->animationOverrides->cycleEndProperties;
    }
    const CycleEndProperties* entry(const std::string& id) const {
        for (const auto& e : entries())
            if (e.id && e.id->uuidString() == id) return &e;
        return nullptr;
    }
    QStringList menuIds() const {
        QStringList out;
        for (int i = 0; i < view->entryMenu()->count(); ++i)
            out << view->entryMenu()->itemText(i);
        return out;
    }
    void choose(const std::string& id) {
        const int index = view->entryMenu()->findText(QString::fromStdString(id));
        ASSERT_GE(index, 0);
        view->entryMenu()->setCurrentIndex(index);
        emit view->entryMenu()->activated(index);
        flush();
    }
    template <class R> R* rowOf(const char* caption) const { return qobject_cast<R*>(view->row(caption)); }

    std::shared_ptr<elementNode> spinner;
    std::unique_ptr<animationCycleEndView> view;
    bool presented = true;
};

TEST_F(CycleEndEditorTest, ToolbarListLineAndTheItemEditor) {
    make();
    struct Tile {
        CommandTile* tile;
        const char* symbol;
        QStringList captions;
        QSize size;
        int inset;
    };
    const std::vector<Tile> tiles = {
        {view->addTile(), "plus.square", {"Add", ""}, {80, 80}, 5},
        {view->deleteTile(), "minus.square", {"Delete", ""}, {80, 80}, 5},
        {view->physicsTile(), "compass.drawing", {"Animation", "Physics"}, {90, 80}, 10},
        {view->closeTile(), "xmark.square", {"Close", ""}, {80, 80}, 10},
    };
    for (const Tile& t : tiles) {
        SCOPED_TRACE(t.symbol);
        EXPECT_EQ(t.tile->symbol(), t.symbol);
        EXPECT_EQ(t.tile->captions(), t.captions);
        EXPECT_EQ(t.tile->size(), t.size);
        EXPECT_EQ(t.tile->inset(), t.inset);
    }
    EXPECT_EQ(menuIds(), (QStringList{QString::fromStdString(kEntryA), QString::fromStdString(kEntryB)}));
    EXPECT_EQ(view->entryMenu()->currentText().toStdString(), kEntryA);
    ASSERT_TRUE(view->itemEditor());
    EXPECT_EQ(view->rowCaptions(),
              (QStringList{"Animation duration", "Image", "Size", "Category", "Collision", "Contact",
                           "Fade obstacle", "Class Type", "Obstacle effected", "Remove from parent at end",
                           "zPosition"}));
    // The first entry's values, the size row with its aspect switch at the entry's ratio.
    EXPECT_EQ(view->imageButton()->text(), "flame");
    auto* size = rowOf<sizeRowViewHelper>("Size");
    ASSERT_TRUE(size && size->stepper()->lockSwitch());
    EXPECT_DOUBLE_EQ(size->stepper()->aspectRatioInternal(), 2.0);
    EXPECT_EQ(view->dropdown("Category")->summary(), "humanPlayer, floor");
    EXPECT_EQ(view->dropdown("Class Type")->summary(), "enemyOneSlash");
    EXPECT_LE(view->row("Class Type")->maximumHeight(), 400);
    EXPECT_EQ(rowOf<textfieldRowViewHelper>("Obstacle effected")->field()->text(), "door");
    EXPECT_TRUE(view->physicsTile()->isVisibleTo(view.get()));
}

TEST_F(CycleEndEditorTest, ChoosingAnEntryShowsItsValuesAndWritesNothingBack) {
    ForwardedEdits edits;
    make();
    const QPoint closeAt = view->closeTile()->mapTo(view.get(), QPoint(0, 0));
    const CycleEndProperties before = *entry(kEntryB);

    // The entry with absent fields: shown with the defaults, which are not written into it.
    choose(kEntryB);
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_SelectedId " + kEntryB}));
    EXPECT_EQ(model().End_atlasName, "");
    EXPECT_EQ(model().End_zPosition, 0.0);
    EXPECT_TRUE(model().End_category.empty());
    EXPECT_EQ(view->imageButton()->text(), "");
    EXPECT_EQ(rowOf<textfieldRowViewHelper>("Obstacle effected")->field()->text(), "");
    EXPECT_EQ(entry(kEntryB)->atlasName, before.atlasName);
    EXPECT_EQ(entry(kEntryB)->zPosition, before.zPosition);
    EXPECT_EQ(entry(kEntryB)->collisionMasks, before.collisionMasks);
    // Without an image the physics tile is hidden and keeps its place: Close does not move.
    EXPECT_FALSE(view->physicsTile()->isVisibleTo(view.get()));
    EXPECT_EQ(view->closeTile()->mapTo(view.get(), QPoint(0, 0)), closeAt);

    // The entry already chosen sends nothing; the other one its id only.
    choose(kEntryB);
    EXPECT_TRUE(edits.take().empty());
    choose(kEntryA);
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_SelectedId " + kEntryA}));
    EXPECT_EQ(model().End_atlasName, "flame");
    EXPECT_EQ(entry(kEntryA)->atlasName, "flame");
}

TEST_F(CycleEndEditorTest, AddAndDeleteSendTheCommandThenTheChosenId) {
    ForwardedEdits edits;
    make();
    click(view->addTile());
    ASSERT_EQ(entries().size(), 3u);
    const std::string added = entries().back().id->uuidString();
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_list_add ", "End_SelectedId " + added}));
    EXPECT_EQ(model().End_List, (std::vector<std::string>{kEntryA, kEntryB, added}));
    EXPECT_EQ(view->entryMenu()->currentText().toStdString(), added);
    // The new entry is shown with its empty values; nothing of it was sent back or written.
    EXPECT_EQ(view->imageButton()->text(), "");
    EXPECT_EQ(model().End_size, (CGSize{0, 0}));
    EXPECT_FALSE(rowOf<toggleRowViewHelper>("Fade obstacle")->toggle()->isChecked());
    EXPECT_FALSE(entries().back().zPosition);
    EXPECT_EQ(entries().back().atlasName, "");

    // Delete takes the chosen entry; the first remaining one is chosen and sent.
    click(view->deleteTile());
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_list_delete ", "End_SelectedId " + kEntryA}));
    EXPECT_EQ(model().End_List, (std::vector<std::string>{kEntryA, kEntryB}));
    EXPECT_EQ(view->imageButton()->text(), "flame");
    click(view->deleteTile());
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_list_delete ", "End_SelectedId " + kEntryB}));
    EXPECT_EQ(view->imageButton()->text(), "");
    // The last one: the empty id, and the item editor goes.
    click(view->deleteTile());
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_list_delete ", "End_SelectedId "}));
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(model().End_List.empty());
    EXPECT_FALSE(view->itemEditor());
    EXPECT_EQ(view->entryMenu()->count(), 0);

    // Without a scene Add sends nothing.
    tab->setCurrentScene(nullptr);
    flush();
    click(view->addTile());
    EXPECT_TRUE(edits.take().empty());
    tab->setCurrentScene(scene);
}

TEST_F(CycleEndEditorTest, AddAndDeleteAreOffForOtherKinds) {
    ForwardedEdits edits;
    select(sceneObjectType::coin);
    make();
    EXPECT_FALSE(view->addTile()->isEnabled());
    EXPECT_FALSE(view->deleteTile()->isEnabled());
    // A disabled tile takes no hover either.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view->addTile(), &enter);
    EXPECT_FALSE(view->addTile()->isHovered());
    click(view->addTile());
    click(view->deleteTile());
    view->sendListCommand(publishedElementList::End_list_add);
    EXPECT_TRUE(edits.take().empty());
    EXPECT_FALSE(tab->isProjectDirty());
    select(sceneObjectType::character);
    EXPECT_TRUE(view->addTile()->isEnabled());
}

TEST_F(CycleEndEditorTest, RowsAndDropdownsSendWhatTheEntryStores) {
    ForwardedEdits edits;
    make();
    choose(kEntryB);
    edits.take();

    // Two categories, the later click on the earlier case: each change sends the whole list in
    // declaration order.
    MultiSelectDropdownBase* category = view->dropdown("Category");
    ASSERT_TRUE(category);
    click(category->button());
    ASSERT_TRUE(category->isPresented());
    EXPECT_EQ(category->popoverSize(), QSize(380, 520));
    EXPECT_TRUE(category->selectionView()->searchField());
    click(category->selectionView()->rowButton(5)); // floor
    click(category->selectionView()->rowButton(0)); // humanPlayer
    EXPECT_EQ(edits.take(),
              (std::vector<std::string>{"End_category [floor]", "End_category [humanPlayer, floor]"}));
    ASSERT_TRUE(entry(kEntryB)->collisionMasks);
    EXPECT_EQ(entry(kEntryB)->collisionMasks->category, "humanPlayer,floor");
    category->popover()->hide();
    flush();

    // The text row sends "effected" once per change of the "affected" field.
    QLineEdit* affected = rowOf<textfieldRowViewHelper>("Obstacle effected")->field();
    QTest::keyClicks(affected, "ga");
    flush();
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_obstacleEffected ga"}));
    QTest::keyClicks(affected, "p");
    flush();
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_obstacleEffected gap"}));
    EXPECT_EQ(entry(kEntryB)->obstacleAffected, "gap");

    // The size row keeps the ratio of the entry shown when the item editor was built (2, the first
    // entry's), with its switch on.
    click(rowOf<floatRowViewHelper>("zPosition")->stepper()->plusButton());
    click(rowOf<toggleRowViewHelper>("Remove from parent at end")->toggle());
    click(rowOf<sizeRowViewHelper>("Size")->stepper()->widthPlus());
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_zPosition 1.0", "End_removeFromParentAtEnd true",
                                                      "End_size (1.0, 0.5)"}));
    EXPECT_EQ(entry(kEntryB)->zPosition, 1.0);
    EXPECT_EQ(entry(kEntryB)->removeFromParentAtEnd, true);
    EXPECT_EQ((*entry(kEntryB)->devices)[0].size, "{1.0,0.5}");
    EXPECT_EQ(entry(kEntryA)->zPosition, 5.0) << "the other entry is untouched";
}

TEST_F(CycleEndEditorTest, AnImagePickReachesTheSceneTwiceAndOpensThePhysicsTile) {
    ForwardedEdits edits;
    make();
    choose(kEntryB);
    edits.take();
    EXPECT_FALSE(view->physicsTile()->isVisibleTo(view.get()));

    click(view->imageButton());
    ASSERT_TRUE(view->showingImagePopover());
    auto* picker = view->imagePopover()->findChild<CustomImagePickerView*>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->objectType(), sceneObjectType::obstacles);
    EXPECT_EQ(picker->property(), publishedElementList::End_atlasName);
    EXPECT_EQ(picker->editKind(), modelType::AnimationCycleEnd);
    const fileItem* smoke = nullptr;
    for (const fileItem& e : picker->entries())
        if (e.name == "smoke") smoke = &e;
    ASSERT_TRUE(smoke);
    picker->selectImage(*smoke);
    flush();
    EXPECT_FALSE(view->showingImagePopover());
    EXPECT_EQ(edits.take(), (std::vector<std::string>{"End_atlasName smoke", "End_atlasName smoke"}));
    EXPECT_EQ(entry(kEntryB)->atlasName, "smoke");
    EXPECT_EQ(view->imageButton()->text(), "smoke");
    EXPECT_TRUE(view->physicsTile()->isVisibleTo(view.get()));

    // The physics tile opens the shape editor for the entry as a sheet of 1100 x 600.
    click(view->physicsTile());
    QPointer<QDialog> sheet = view->physicsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(view->isImagePhysicsPresented());
    EXPECT_EQ(sheet->size(), QSize(1100, 600));
    sheet->reject();
    flush();
    EXPECT_FALSE(view->isImagePhysicsPresented());
}

TEST_F(CycleEndEditorTest, CloseClearsThePresentersFlag) {
    make();
    click(view->closeTile());
    EXPECT_FALSE(presented);
}

TEST_F(CycleEndEditorTest, Screenshots) {
    for (const bool dark : {false, true}) {
        Theme::setDark(dark);
        settings->setIsDark(dark);
        make();
        // Shown at the sheet's size, as the sheet shows it: the list scrolls, with its scroll bar.
        view->resize(500, 600);
        view->show();
        QCoreApplication::processEvents();
        flush();
        EXPECT_TRUE(saveScreenshot(view.get(), dark ? "cycle-end-editor-dark" : "cycle-end-editor"));
        view.reset();
        flush();
    }
}

} // namespace
} // namespace stagewright::test
