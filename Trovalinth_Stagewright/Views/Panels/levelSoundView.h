#pragma once
// The level sound editor: the sound list of one level-wide part (background, checkpoints, coins,
// shields, artifacts, level end, phase end) in a collapsible "Sounds" section. The list belongs to the
// embedding tab, which hands it in as a binding and stores it back into its level part whenever it
// changes; this editor only changes the bound list: it adds the default new sound, deletes sounds and
// edits each sound's five fields in place.
//
// One group per sound, keyed by its index in the list: a "Delete sound" button, then "Filename"
// (the workspace's audio files), "Audio Extension", "Audio Type", "Volume" and "Wait for Completion".
// The group under the pointer is highlighted; its context menu offers "Delete" as well.

#include "Trovalinth/Structs/gamesound.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/KeyedRows.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QMenu;
class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class SectionHeader;
class HoverTile;
class LabelledCGFloatStepper;
class ToggleSwitch;
class UnifiedButton;
class SoundGroup;

using trovalinth::GameSound;

class GameSoundStagewrightView : public QWidget {
    Q_OBJECT
public:
    GameSoundStagewrightView(SceneSettings& sceneSettings, projectTabPtr selectedTab, soundPropertyType type,
                             Binding<std::vector<GameSound>> sounds, bool showSoundsSection = true,
                             bool hoverAddButton = false, QWidget* parent = nullptr);
    ~GameSoundStagewrightView() override;

    // The default new sound: a fresh id, type "none", the first audio file's name ("" without one),
    // "wav", volume 0.5, waiting for completion.
    static GameSound defaultNewSound(const SceneSettings& sceneSettings);

    // Appends the default new sound to the bound list.
    void addSound();
    // Removes the sound at the index from the bound list (an index past its end changes nothing).
    void deleteSound(size_t index);

    soundPropertyType type() const { return type_; }
    bool showSoundsSection() const { return showSoundsSection_.get(); }
    bool hoverAddButton() const { return hoverAddButton_; }
    // The group under the pointer.
    std::optional<size_t> selectedItem() const { return selectedItem_; }

    SectionHeader* header() const { return header_; }
    // Null while the section is collapsed.
    HoverTile* addTile() const { return addTile_; }
    // The groups shown, in list order (empty while collapsed).
    std::vector<SoundGroup*> groups() const;

private:
    friend class SoundGroup;
    void rebuild();
    void buildContent();
    void dropContent();
    void groupHovered(size_t index, bool inside);

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    soundPropertyType type_;
    Binding<std::vector<GameSound>> sounds_;
    Binding<bool> showSoundsSection_;
    bool hoverAddButton_;
    std::optional<size_t> selectedItem_;

    SectionHeader* header_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    HoverTile* addTile_ = nullptr;
    QVBoxLayout* groupLayout_ = nullptr;
    std::unique_ptr<KeyedRows<size_t>> groups_;
};

// One sound of the list: the "Delete sound" button over the five rows, each bound to the field of the
// sound at the group's index. A group whose index fell off the end of the list reads defaults and
// writes nothing.
class SoundGroup : public QWidget {
    Q_OBJECT
public:
    SoundGroup(GameSoundStagewrightView& editor, size_t index, QWidget* parent = nullptr);
    ~SoundGroup() override;

    size_t index() const { return index_; }
    bool isHighlighted() const;

    UnifiedButton* deleteButton() const { return delete_; }
    QComboBox* filenamePicker() const { return filename_; }
    QComboBox* extensionPicker() const { return extension_; }
    QComboBox* typePicker() const { return type_; }
    LabelledCGFloatStepper* volumeStepper() const { return volume_; }
    ToggleSwitch* waitSwitch() const { return wait_; }
    // The context menu ("Delete"), made anew each time it is asked for.
    QMenu* contextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    template <class T, class Get, class Set> Binding<T> field(Get get, Set set) const;
    void refresh();

    GameSoundStagewrightView& editor_;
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

// A labelled row of the sound and level property editors: the caption in bold in a column 150 points
// wide at the leading edge, a flexible space, then the control.
QWidget* labelledRow(const QString& caption, QWidget* control, QWidget* parent = nullptr);
// A menu-style picker with an empty title over the texts.
QComboBox* menuPicker(const QStringList& items, QWidget* parent = nullptr);
// Shows the text's entry checked, or no entry when the text is not among them; keeps the entries in step
// with `items` first.
void showPickerValue(QComboBox* picker, const QStringList& items, const QString& value);

} // namespace stagewright
