// The level sound editor over a list its caller owns: adding the default sound, deleting from the
// button and the context menu, editing each field in place, collapsing, hover and the cursor.

#include "../aux_model_fixture.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Panels/levelSoundView.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QMenu>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

using test::flush;

// Each test starts from settings whose audio list holds two wav files, "jingle" then "boom". The
// tests expect a newly added sound to take the first of them, so "jingle" with extension "wav".
class LevelSoundTest : public test::AuxModelTest {
protected:
    void SetUp() override {
        AuxModelTest::SetUp();
        settings = std::make_unique<SceneSettings>();
        std::vector<fileItem> audio;
        for (const char* name : {"jingle", "boom"}) {
            fileItem item;
            item.name = name;
            item.type = "wav";
            audio.push_back(item);
        }
        settings->setAudioList(audio);
    }
    // The editor is built over *settings, so it is destroyed before settings. The last test also
    // relies on its destruction to clear the override cursor.
    void TearDown() override {
        editor.reset();
        settings.reset();
        AuxModelTest::TearDown();
    }

    // Builds a stored sound with type "touch" and extension "mp3", and leaves volume and wait for
    // completion absent. The tests use this to check that absent values are shown with defaults
    // but never written back.
    static GameSound sound(const std::string& file) {
        GameSound s = GameSound::make(UUID(), std::string("touch"), file, std::string("mp3"), std::nullopt,
                                      std::nullopt);
        return s;
    }

    // Each call replaces the shared list and builds a new editor; assigning the unique_ptr
    // destroys the previous one. Both binding lambdas capture the shared_ptr, so the editor reads
    // and writes the same vector the test inspects.
    void show(std::vector<GameSound> initial) {
        *list = std::move(initial);
        Binding<std::vector<GameSound>> bound([l = list] { return *l; },
                                              [l = list](const std::vector<GameSound>& v) { *l = v; });
        editor = std::make_unique<GameSoundStagewrightView>(*settings, settings->selectedProjectTab(),
                                                            soundPropertyType::coin, bound, true, false);
        editor->resize(700, 600);
        editor->show();
        flush();
    }

    // Turns sounds into their filenames so whole lists can be compared against QStringList
    // literals.
    static QStringList names(const std::vector<GameSound>& sounds) {
        QStringList n;
        for (const GameSound& s : sounds)
            n << QString::fromStdString(s.filename);
        return n;
    }

    std::unique_ptr<SceneSettings> settings;
    std::shared_ptr<std::vector<GameSound>> list = std::make_shared<std::vector<GameSound>>();
    std::unique_ptr<GameSoundStagewrightView> editor;
};

// Two clicks on Add give two sounds with distinct ids. Unlike sound(), the default fills every
// field: type "none", the first audio file and its extension, volume 0.5, and wait on.
TEST_F(LevelSoundTest, AddAppendsTheDefaultSoundAndBothDeletesRemoveTheSameSound) {
    show({});
    EXPECT_TRUE(editor->groups().empty());
    ASSERT_TRUE(editor->addTile());
    EXPECT_EQ(editor->addTile()->captions(), (QStringList{"Add", ""}));
    EXPECT_EQ(editor->header()->title(), "Sounds");

    test::click(editor->addTile());
    test::click(editor->addTile());
    ASSERT_EQ(list->size(), 2u);
    const GameSound& added = list->back();
    EXPECT_TRUE(added.id);
    EXPECT_NE(added.id, list->front().id);
    EXPECT_EQ(added.type, "none");
    EXPECT_EQ(added.filename, "jingle");
    EXPECT_EQ(added.fileExtension, "wav");
    EXPECT_EQ(added.volume, 0.5);
    EXPECT_EQ(added.waitForCompletion, true);
    EXPECT_EQ(editor->groups().size(), 2u);

    // Without audio files the new sound names none.
    settings->setAudioList({});
    EXPECT_EQ(GameSoundStagewrightView::defaultNewSound(*settings).filename, "");

    // None of "a", "b" or "c" is an audio file, so each filename picker has no current item.
    show({sound("a"), sound("b"), sound("c")});
    // Deleting group 1 removes "b", the sound at the same index.
    test::click(editor->groups()[1]->deleteButton());
    EXPECT_EQ(names(*list), (QStringList{"a", "c"}));
    // The group at that index now shows the next sound.
    EXPECT_EQ(editor->groups().size(), 2u);
    EXPECT_EQ(editor->groups()[1]->filenamePicker()->currentIndex(), -1); // "c" is no audio file
    // The context menu of group 0 carries a single Delete action. Triggering it removes "a",
    // leaving only "c".
    QMenu* menu = editor->groups()[0]->contextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Delete");
    menu->actions()[0]->trigger();
    flush();
    EXPECT_EQ(names(*list), QStringList{"c"});
    EXPECT_EQ(editor->groups().size(), 1u);
}

// "boom" is one of the audio files, so its picker finds it, while "x" is not one.
TEST_F(LevelSoundTest, EachControlEditsItsFieldInTheBoundList) {
    show({sound("boom"), sound("x")});
    SoundGroup* first = editor->groups()[0];
    SoundGroup* second = editor->groups()[1];
    EXPECT_EQ(first->filenamePicker()->currentText(), "boom");
    EXPECT_EQ(first->extensionPicker()->currentText(), "mp3");
    EXPECT_EQ(first->typePicker()->currentText(), "touch");
    QStringList extensions;
    for (int i = 0; i < first->extensionPicker()->count(); ++i)
        extensions << first->extensionPicker()->itemText(i);
    // Extensions come in this fixed order, with "none" last.
    EXPECT_EQ(extensions, (QStringList{"aac", "ac3", "adts", "aiff", "au", "avi", "caf", "mp3", "mp4", "m4a",
                                       "sd2", "snd", "wav", "none"}));
    EXPECT_EQ(first->typePicker()->count(), 11);
    // Absent volume and wait show 0.5 and on, and stay absent.
    EXPECT_EQ(first->volumeStepper()->field()->text(), "0.5");
    EXPECT_TRUE(first->waitSwitch()->isChecked());
    // Even after a flush, the default 0.5 and the shown switch state stay out of the model.
    flush();
    EXPECT_FALSE((*list)[0].volume);
    EXPECT_FALSE((*list)[0].waitForCompletion);

    // QComboBox::setCurrentIndex does not emit activated, which Qt sends only for user picks. The
    // helper therefore emits it itself to stand in for a user choice.
    const auto choose = [](QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
        flush();
    };
    choose(second->filenamePicker(), "jingle");
    choose(second->extensionPicker(), "caf");
    choose(second->typePicker(), "background");
    // One step up from the shown 0.5 gives 0.6. It is compared with EXPECT_NEAR because 0.5 + 0.1
    // need not be exact in a double.
    test::click(second->volumeStepper()->plusButton());
    // The switch was shown on, for an absent value, so one click stores false.
    test::click(second->waitSwitch());
    const GameSound& edited = (*list)[1];
    EXPECT_EQ(edited.filename, "jingle");
    EXPECT_EQ(edited.fileExtension, "caf");
    EXPECT_EQ(edited.type, "background");
    EXPECT_NEAR(edited.volume.value_or(0), 0.6, 1e-9);
    EXPECT_EQ(edited.waitForCompletion, false);
    // The other sound is untouched.
    EXPECT_EQ((*list)[0].filename, "boom");
    EXPECT_FALSE((*list)[0].volume);
    // A volume outside 0...1 typed in lands on the nearest bound.
    test::typeInto(second->volumeStepper()->field(), "3");
    EXPECT_NEAR((*list)[1].volume.value_or(0), 1, 1e-9);
    EXPECT_EQ(second->volumeStepper()->field()->message(), "The most is 1.0.");
}

// Collapsing through the header hides the Add tile and every group but leaves the bound list as it
// was. A second click brings back one group per sound.
TEST_F(LevelSoundTest, CollapsingKeepsTheListAndHoverHighlightsOneGroupWithABalancedCursor) {
    show({sound("a"), sound("b")});
    test::click(editor->header());
    EXPECT_FALSE(editor->showSoundsSection());
    EXPECT_FALSE(editor->addTile());
    EXPECT_TRUE(editor->groups().empty());
    EXPECT_EQ(names(*list), (QStringList{"a", "b"}));
    test::click(editor->header());
    ASSERT_EQ(editor->groups().size(), 2u);
    EXPECT_EQ(editor->groups()[1]->filenamePicker()->currentIndex(), -1);

    // The highlight and the cursor follow on the next turn.
    SoundGroup* second = editor->groups()[1];
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(second, &enter);
    // The enter event alone has not yet set the selection.
    EXPECT_FALSE(editor->selectedItem());
    QApplication::processEvents();
    // selectedItem holds the index of the hovered group, here 1.
    EXPECT_EQ(editor->selectedItem(), 1u);
    EXPECT_TRUE(second->isHighlighted());
    EXPECT_FALSE(editor->groups()[0]->isHighlighted());
    EXPECT_TRUE(QApplication::overrideCursor());
    // The hovered group goes with its sound: its cursor goes with it.
    test::click(second->deleteButton());
    // Pending deferred deletions are run so the removed group is really gone before the cursor is
    // checked. Its going must give the override cursor back.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor->groups().size(), 1u);
    EXPECT_FALSE(editor->selectedItem());
    EXPECT_FALSE(QApplication::overrideCursor());

    // The Add tile: the flag at once.
    QApplication::sendEvent(editor->addTile(), &enter);
    EXPECT_TRUE(editor->hoverAddButton());
    QApplication::processEvents();
    EXPECT_TRUE(QApplication::overrideCursor());
    // Destroying the editor while the tile is hovered must also restore the cursor.
    editor.reset();
    EXPECT_FALSE(QApplication::overrideCursor());
}

} // namespace
} // namespace stagewright
