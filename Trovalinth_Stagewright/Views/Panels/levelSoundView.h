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

#include "Trovalinth_Stagewright/Views/Panels/SoundEditors.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace stagewright {

class SectionHeader;

class GameSoundStagewrightView : public QWidget, public SoundListOwner {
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
    void deleteSound(size_t index) override;

    soundPropertyType type() const { return type_; }
    bool showSoundsSection() const { return showSoundsSection_.get(); }
    bool hoverAddButton() const { return hoverAddButton_; }
    // The group under the pointer.
    std::optional<size_t> selectedItem() const { return selectedItem_; }

    SectionHeader* header() const { return header_; }
    // Null while the section is collapsed.
    CommandTile* addTile() const { return addTile_; }
    // The groups shown, in list order (empty while collapsed).
    std::vector<SoundGroup*> groups() const;

    // SoundListOwner
    SceneSettings& soundSettings() const override { return sceneSettings_; }
    Binding<std::vector<GameSound>> soundList() const override { return sounds_; }
    bool highlightsHoveredGroup() const override { return true; }
    std::optional<size_t> hoveredGroup() const override { return selectedItem_; }
    void groupHovered(size_t index, bool inside) override;

private:
    void rebuild();
    void buildContent();
    void dropContent();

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
    CommandTile* addTile_ = nullptr;
    std::unique_ptr<SoundGroups> groups_;
};

} // namespace stagewright
