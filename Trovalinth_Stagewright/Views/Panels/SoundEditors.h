#pragma once
// The sound editors: the inspector's "Sounds" tab (GameSoundObjectEditorView, the selected element's
// sounds) and the parts it shares with the level sound editor (levelSoundView.h): one group of five rows
// per sound, the Add tile and the default new sound.
//
// A group addresses its sound by index into the live list of the editor that owns it. The owner removes
// a group whose index fell off the end of the list in the structure stage of the commit engine, before
// anything reads it; until then the group reads a default sound and writes nothing.
//
// The object editor edits the tab's selectedObject.soundEffects. Every change of that list made here
// (a field, Add, Delete) goes to the tab's scene at once as the `sound` edit, which gives the element's
// node the list and marks the file changed. Lists the scene writes while selecting are not sent back.
// Only obstacles and characters keep sounds of their own: for any other kind the list is shown read
// only (controls disabled, no Add tile, no Delete).

#include "Trovalinth/Structs/gamesound.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/KeyedRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class LabelledCGFloatStepper;
class ToggleSwitch;
class UnifiedButton;

using trovalinth::GameSound;

// The default new sound: a fresh id, type "none", the first audio file's name ("" without one), "wav",
// volume 0.5, waiting for completion.
GameSound defaultNewSound(const SceneSettings& sceneSettings);

// The Add tile of both editors: the symbol over "Add" and an empty line, 80 by 80 with the content
// inset by 10.
CommandTile* makeAddSoundTile(QWidget* parent);

// What a group of sound rows needs of the editor that shows it.
class SoundListOwner {
public:
    virtual SceneSettings& soundSettings() const = 0;
    // The edited list.
    virtual Binding<std::vector<GameSound>> soundList() const = 0;
    // Removes the sound at the index (an index past the end changes nothing).
    virtual void deleteSound(size_t index) = 0;
    // False: the controls are disabled and the group offers no Delete.
    virtual bool soundsEditable() const { return true; }
    // The level editor highlights the group under the pointer and shows a "Delete sound" button.
    virtual bool highlightsHoveredGroup() const { return false; }
    virtual std::optional<size_t> hoveredGroup() const { return std::nullopt; }
    virtual void groupHovered(size_t, bool) {}

protected:
    ~SoundListOwner() = default;
};

// One sound of the list: in the level editor a "Delete sound" button, then "Filename", "Audio Extension",
// "Audio Type", "Volume" and "Wait for Completion", each bound to the field of the sound at the group's
// index. An absent volume shows 0.5 and an absent wait shows on; both stay absent until changed.
class SoundGroup : public QWidget {
    Q_OBJECT
public:
    SoundGroup(SoundListOwner& owner, size_t index, QWidget* parent = nullptr);
    ~SoundGroup() override;

    size_t index() const { return index_; }
    bool isHighlighted() const;

    // Null in the object editor.
    UnifiedButton* deleteButton() const { return delete_; }
    QComboBox* filenamePicker() const { return filename_; }
    QComboBox* extensionPicker() const { return extension_; }
    QComboBox* typePicker() const { return type_; }
    LabelledCGFloatStepper* volumeStepper() const { return volume_; }
    ToggleSwitch* waitSwitch() const { return wait_; }
    // The context menu ("Delete"), made anew each time it is asked for; null while the list is read only.
    QMenu* contextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    template <class T, class Get, class Set> Binding<T> field(Get get, Set set) const;
    void refresh();

    SoundListOwner& owner_;
    size_t index_;
    UnifiedButton* delete_ = nullptr;
    QComboBox* filename_ = nullptr;
    QComboBox* extension_ = nullptr;
    QComboBox* type_ = nullptr;
    LabelledCGFloatStepper* volume_ = nullptr;
    ToggleSwitch* wait_ = nullptr;
    QPointer<QMenu> menu_;
    int cursorsPushed_ = 0;
};

// The groups of a list, keyed by index, in a box layout: sync() makes one group per sound and drops the
// groups past the end.
class SoundGroups {
public:
    SoundGroups(SoundListOwner& owner, QVBoxLayout* layout, QWidget* parent);
    void sync(size_t count);
    std::vector<SoundGroup*> groups() const;

private:
    KeyedRows<size_t> rows_;
};

// A labelled row of the sound and level property editors: the caption in bold in a column 150 points
// wide at the leading edge, a flexible space, then the control.
QWidget* labelledRow(const QString& caption, QWidget* control, QWidget* parent = nullptr);
// A menu-style picker with an empty title over the texts.
QComboBox* menuPicker(const QStringList& items, QWidget* parent = nullptr);
// Shows the text's entry checked, or no entry when the text is not among them; keeps the entries in step
// with `items` first.
void showPickerValue(QComboBox* picker, const QStringList& items, const QString& value);

// The inspector's "Sounds" tab: the selected element's sounds.
class GameSoundObjectEditorView : public QWidget, public SoundListOwner {
    Q_OBJECT
public:
    GameSoundObjectEditorView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                              soundPropertyType type = soundPropertyType::object, bool hoverAddButton = false,
                              QWidget* parent = nullptr);
    ~GameSoundObjectEditorView() override;

    static QString noSelectionMessage();
    static QString readOnlyMessage();

    // Appends the default new sound to the selected element's list (only while it is editable).
    void addSound();
    void deleteSound(size_t index) override;

    soundPropertyType type() const { return type_; }
    bool hoverAddButton() const { return hoverAddButton_; }
    // Whether the list takes edits now: an obstacle or a character is selected.
    bool isEditable() const;

    // The message shown instead of the list, or above the read-only list (empty otherwise).
    QString message() const;
    // Null while the list is read only or nothing is selected.
    CommandTile* addTile() const { return addTile_; }
    std::vector<SoundGroup*> groups() const;

    // SoundListOwner
    SceneSettings& soundSettings() const override { return sceneSettings_; }
    Binding<std::vector<GameSound>> soundList() const override;
    bool soundsEditable() const override { return isEditable(); }

private:
    enum class Mode { noSelection, readOnly, editable };

    Mode currentMode() const;
    void sync();
    void showMode(Mode mode);
    // The commit: the list as it is now goes to the scene as the `sound` edit.
    void updateSounds();

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    soundPropertyType type_;
    bool hoverAddButton_;

    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> content_;
    CommandTile* addTile_ = nullptr;
    std::unique_ptr<SoundGroups> groups_;
    std::optional<Mode> mode_;
};

} // namespace stagewright
