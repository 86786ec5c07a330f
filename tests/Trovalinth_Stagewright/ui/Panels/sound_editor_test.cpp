// The object sound editor over a real scene: the selected obstacle's sounds, every change (Add and
// Delete included) reaching the node and marking the file, selections not sent back, the read-only list
// of kinds that keep no sounds, and the level editor beside it changing only its own list.

#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"
#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"
#include "Trovalinth_Stagewright/Views/Panels/SoundEditors.h"
#include "Trovalinth_Stagewright/Views/Panels/levelSoundView.h"
#include "element_panels_fixture.h"

#include <QComboBox>
#include <QMenu>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::flush;

// Runs on the element panel fixture's settings, tab, scene, select and panel. panel owns whichever
// editor a test builds.
class SoundEditorTest : public test::ElementPanelTest {
protected:
    // The previous panel is destroyed and flushed before the new editor is made. panel then takes
    // ownership of the raw pointer.
    GameSoundObjectEditorView* makeEditor() {
        panel.reset();
        flush();
        auto* editor = new GameSoundObjectEditorView(*settings, tab);
        panel.reset(editor);
        editor->resize(420, 900);
        editor->show();
        flush();
        return editor;
    }
    // The static_cast holds only once makeEditor has put this type into panel.
    GameSoundObjectEditorView* editor() const { return static_cast<GameSoundObjectEditorView*>(panel.get()); }

    // A failed ASSERT in this void helper returns from the helper only, not from the test; the
    // message names the missing text.
    static void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        flush();
    }

    static std::vector<std::string> filenames(const std::vector<GameSound>& sounds) {
        std::vector<std::string> names;
        for (const GameSound& sound : sounds)
            names.push_back(sound.filename);
        return names;
    }
};

// Before any selection there is only a message and no Add tile.
TEST_F(SoundEditorTest, ShowsTheObstaclesSoundsWithAbsentValuesKeptAbsent) {
    makeEditor();
    EXPECT_EQ(editor()->message(), "No object is currently selected.");
    EXPECT_FALSE(editor()->addTile());

    select(sceneObjectType::obstacles);
    EXPECT_TRUE(editor()->isEditable());
    EXPECT_TRUE(editor()->message().isEmpty());
    ASSERT_TRUE(editor()->addTile());
    EXPECT_EQ(editor()->addTile()->size(), QSize(80, 80));
    EXPECT_EQ(editor()->addTile()->captions(), (QStringList{"Add", ""}));
    ASSERT_EQ(editor()->groups().size(), 2u);
    SoundGroup* first = editor()->groups()[0];
    SoundGroup* second = editor()->groups()[1];
    // Groups in the object editor carry no delete button; deletion goes through the context menu.
    EXPECT_FALSE(first->deleteButton());
    EXPECT_EQ(first->filenamePicker()->currentText(), "jingle");
    EXPECT_EQ(first->extensionPicker()->currentText(), "wav");
    EXPECT_EQ(first->typePicker()->currentText(), "touch");
    EXPECT_EQ(first->volumeStepper()->field()->text(), "0.5");
    EXPECT_TRUE(first->waitSwitch()->isChecked());
    // The second stored sound has volume 0.8 and wait off. The first shows 0.5 and on only because
    // its values are absent.
    EXPECT_EQ(second->volumeStepper()->field()->text(), "0.8");
    EXPECT_FALSE(second->waitSwitch()->isChecked());
    const std::vector<GameSound>& model = tab->selectedObject().soundEffects;
    EXPECT_FALSE(model[0].volume);
    EXPECT_FALSE(model[0].waitForCompletion);
}

// edits records each edit sent to the scene. Each edit is one entry in primary.
TEST_F(SoundEditorTest, EveryChangeReachesTheNodeAtOnceAndMarksTheFile) {
    test::CountedEdits edits;
    makeEditor();
    const auto crate = select(sceneObjectType::obstacles);
    EXPECT_TRUE(edits.primary.empty());
    EXPECT_FALSE(tab->isProjectDirty());

    // Add: the default sound at the end, on the node at once.
    test::click(editor()->addTile());
    ASSERT_TRUE(crate->soundEffects);
    ASSERT_EQ(crate->soundEffects->size(), 3u);
    const GameSound& added = crate->soundEffects->back();
    EXPECT_EQ(added.type, "none");
    EXPECT_EQ(added.filename, "jingle");
    EXPECT_EQ(added.fileExtension, "wav");
    EXPECT_EQ(added.volume, 0.5);
    EXPECT_EQ(added.waitForCompletion, true);
    EXPECT_TRUE(added.id);
    EXPECT_TRUE(tab->isProjectDirty());
    // Add sends one edit that describes the node's whole list of filenames after the change.
    EXPECT_EQ(edits.primary, (std::vector<std::string>{"sound [\"jingle\", \"boom\", \"jingle\"]"}));
    EXPECT_EQ(editor()->groups().size(), 3u);

    // A field: only that field of that sound changes; the absent values of the others stay absent.
    tab->setIsProjectDirty(false);
    choose(editor()->groups()[1]->filenamePicker(), "jingle");
    test::click(editor()->groups()[0]->volumeStepper()->plusButton());
    EXPECT_EQ(filenames(*crate->soundEffects), (std::vector<std::string>{"jingle", "jingle", "jingle"}));
    EXPECT_NEAR((*crate->soundEffects)[0].volume.value_or(0), 0.6, 1e-9);
    EXPECT_FALSE((*crate->soundEffects)[0].waitForCompletion);
    EXPECT_TRUE(tab->isProjectDirty());
    // The filename choice and the volume step add one edit each, bringing the count from 1 to 3.
    EXPECT_EQ(edits.primary.size(), 3u);

    // Delete from the context menu: the group past the end goes, the rest show the list as it is.
    tab->setIsProjectDirty(false);
    QMenu* menu = editor()->groups()[0]->contextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Delete");
    menu->actions()[0]->trigger();
    flush();
    ASSERT_EQ(crate->soundEffects->size(), 2u);
    // The sound that was second, whose type is "die", is now at index 0.
    EXPECT_EQ((*crate->soundEffects)[0].type, "die");
    EXPECT_TRUE(tab->isProjectDirty());
    ASSERT_EQ(editor()->groups().size(), 2u);
    EXPECT_EQ(editor()->groups()[0]->typePicker()->currentText(), "die");
    EXPECT_EQ(edits.primary.size(), 4u);

    // The level written back carries the list.
    scene->saveToLevel(scene->levelLoaded);
    const auto& obstacles = tab->selectedLevel()->obstacles;
    ASSERT_TRUE(obstacles && obstacles->size() == 1u);
    ASSERT_TRUE((*obstacles)[0].properties && (*obstacles)[0].properties->soundEffects);
    EXPECT_EQ((*obstacles)[0].properties->soundEffects->size(), 2u);

    // Selections are not edits.
    select(sceneObjectType::coin);
    select(sceneObjectType::obstacles);
    EXPECT_EQ(edits.primary.size(), 4u);
}

TEST_F(SoundEditorTest, KindsThatKeepNoSoundsShowTheListReadOnly) {
    test::CountedEdits edits;
    makeEditor();
    // Coins and ground are the kinds checked here; neither may edit its sounds.
    for (sceneObjectType kind : {sceneObjectType::coin, sceneObjectType::ground}) {
        select(kind);
        EXPECT_FALSE(editor()->isEditable());
        EXPECT_EQ(editor()->message(), "Only obstacles and characters keep sounds of their own.");
        EXPECT_FALSE(editor()->addTile());
        {
            // The list is replaced on the tab's model inside an UpdateGuard scope. The test still
            // ends expecting no recorded edit and a clean file.
            const UpdateGuard guard;
            selectedObjectModel model = tab->selectedObject();
            model.soundEffects = {GameSound::make(UUID(), std::string("other"), std::string("boom"),
                                                  std::string("caf"), std::nullopt, std::nullopt)};
            tab->setSelectedObject(model);
        }
        flush();
        ASSERT_EQ(editor()->groups().size(), 1u);
        SoundGroup* group = editor()->groups()[0];
        EXPECT_EQ(group->filenamePicker()->currentText(), "boom");
        // All five controls are disabled, and the group has no context menu.
        for (QWidget* control : std::initializer_list<QWidget*>{group->filenamePicker(),
                                                                group->extensionPicker(), group->typePicker(),
                                                                group->volumeStepper(), group->waitSwitch()})
            EXPECT_FALSE(control->isEnabled());
        EXPECT_FALSE(group->contextMenu());
        // addSound and deleteSound are called directly, yet the list keeps its one sound. The
        // read-only state holds in those methods too, not only in the disabled controls.
        editor()->addSound();
        editor()->deleteSound(0);
        flush();
        EXPECT_EQ(tab->selectedObject().soundEffects.size(), 1u);
    }
    EXPECT_TRUE(edits.primary.empty());
    EXPECT_FALSE(tab->isProjectDirty());
}

// The level editor works on its own bound list. Adding and editing there must leave the node, the
// selected object, the edit record and the dirty flag untouched.
TEST_F(SoundEditorTest, TheLevelEditorChangesOnlyItsBoundList) {
    test::CountedEdits edits;
    const auto crate = select(sceneObjectType::obstacles);
    // The node's sounds are copied before the level editor exists, to compare against afterwards.
    const std::vector<GameSound> nodeSounds = *crate->soundEffects;
    auto list = std::make_shared<std::vector<GameSound>>();
    Binding<std::vector<GameSound>> bound([list] { return *list; },
                                          [list](const std::vector<GameSound>& v) { *list = v; });
    auto* level = new GameSoundStagewrightView(*settings, tab, soundPropertyType::coin, bound);
    panel.reset(level);
    level->show();
    flush();
    ASSERT_TRUE(level->addTile());
    EXPECT_EQ(level->addTile()->size(), QSize(80, 80));

    test::click(level->addTile());
    ASSERT_EQ(level->groups().size(), 1u);
    // Unlike object editor groups, level editor groups carry a delete button.
    ASSERT_TRUE(level->groups()[0]->deleteButton());
    choose(level->groups()[0]->typePicker(), "attack");
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].type, "attack");
    EXPECT_EQ(*crate->soundEffects, nodeSounds);
    EXPECT_EQ(tab->selectedObject().soundEffects, nodeSounds);
    EXPECT_TRUE(edits.primary.empty());
    EXPECT_FALSE(tab->isProjectDirty());
}

TEST_F(SoundEditorTest, TheInspectorsSoundsTabFollowsTheShownTabAndScreenshots) {
    select(sceneObjectType::obstacles);
    // Made with no parent, the wrapper is owned by panel. The static_cast assumes
    // makeObjectSoundView returns a ShownTabContent.
    auto* content = static_cast<ShownTabContent*>(makeObjectSoundView(*settings, nullptr));
    panel.reset(content);
    flush();
    // qobject_cast gives null if the shown content is some other widget, which the ASSERT then
    // catches.
    auto* shown = qobject_cast<GameSoundObjectEditorView*>(content->content());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->type(), soundPropertyType::object);
    EXPECT_EQ(shown->groups().size(), 2u);

    content->resize(420, 560);
    content->show();
    flush();
    // One screenshot is taken in the light theme. After Theme::setDark(true) and a flush, another
    // is taken in the dark theme.
    EXPECT_TRUE(test::saveScreenshot(content, "sound-editor"));
    Theme::setDark(true);
    flush();
    EXPECT_TRUE(test::saveScreenshot(content, "sound-editor-dark"));
}

} // namespace
} // namespace stagewright
