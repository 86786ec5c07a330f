#pragma once
// One open level file: its levels, the level being edited, the inspector's edit models, the tab's
// scene settings and the scene that shows the level.
//
// Observable: every field has a change signal, emitted after the field changed and only when the new
// value differs from the old, followed by the coarse changed(). The tab owns its scene; the scene
// keeps a non-owning pointer back to the tab that made it, so that its operations work on their own
// tab. Main thread only.

#include "Trovalinth/Structs/records.h"
#include "Trovalinth_Stagewright/Model/EditModels.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/EditorRecords.h"
#include "platform/foundation/uuid.h"
#include "platform/geometry/geometry.h"
#include "platform/scene/scene.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// clang-format off
// The selection state of a tab's scene; raw values 1...4.
#define STAGEWRIGHT_CASES_selectionPhase(X) X(NotSelected) X(BeingSelected) X(Selected) X(None)
STAGEWRIGHT_ENUMERATION(selectionPhase, PositionRaw, STAGEWRIGHT_CASES_selectionPhase);

// The kinds of level element countElements counts.
#define STAGEWRIGHT_CASES_elementCountKind(X) \
    X(backgrounds) X(ground) X(obstacles) X(enemies) X(friendlies) X(coins) X(shields) X(artifacts) X(checkpoints)
STAGEWRIGHT_ENUMERATION(elementCountKind, PositionRaw, STAGEWRIGHT_CASES_elementCountKind);
// clang-format on

namespace stagewright {

class sceneEditor;

// A level file as a tab last read or wrote it: its size and a hash of its bytes. A save compares it
// with the file on disk, so that what another program (or another tab) wrote there is not overwritten
// unasked.
struct FileStamp {
    uint64_t size = 0;
    std::string hash;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The name of a tab that edits the file at the location (a path or a file URL text): the file's name
// without its last extension ("Meadow" for ".../Meadow.plist", "Cave.v2" for ".../Cave.v2.plist"); a
// name whose only dot leads it is kept whole.
std::string tabNameOfFile(const std::string& location);

class projectTab : public QObject {
    Q_OBJECT
public:
    using selectionPhase = stagewright::selectionPhase;

    // init(id:name:): no levels, a clean flag, the edit models empty, and a new scene whose settings
    // are the workspace defaults.
    projectTab(const UUID& id, std::string name);
    ~projectTab() override;
    projectTab(const projectTab&) = delete;
    projectTab& operator=(const projectTab&) = delete;

    static std::shared_ptr<projectTab> make(const UUID& id, std::string name) {
        return std::make_shared<projectTab>(id, std::move(name));
    }

    // --- the file and its levels
    const UUID& id() const { return id_; }
    // The tab title ("Untitled 3", or the file's name without its extension).
    const std::string& name() const { return name_; }
    void setName(std::string name);
    // The level file's path; absent until the tab was opened from or saved to a file. A tab given a
    // file takes its name (tabNameOfFile), whatever gave it the file: an open, a first save, a
    // duplicate, a move. The name changes first, so whoever follows the path sees both.
    const std::optional<std::string>& filePath() const { return filePath_; }
    void setFilePath(std::optional<std::string> path);
    // The file as the tab last read or wrote it; absent for a tab that has done neither.
    const std::optional<FileStamp>& diskStamp() const { return diskStamp_; }
    void setDiskStamp(std::optional<FileStamp> stamp) { diskStamp_ = std::move(stamp); }
    // The file's levels in file order.
    const std::vector<Level>& levelConfig() const { return *levelConfig_; }
    // The same levels, kept for whoever holds them while the tab takes others (a level's build reads
    // them without a copy of its own).
    std::shared_ptr<const std::vector<Level>> sharedLevelConfig() const { return levelConfig_; }
    void setLevelConfig(std::vector<Level> levels);
    // The levels to change in place, while nobody but the tab holds them (nullptr otherwise): a large
    // level written back that way is never held twice. Whoever changed them says so once done.
    std::vector<Level>* levelConfigInPlace();
    void levelConfigRewritten();
    // The id of the level being edited.
    const UUID& levelSelected() const { return levelSelected_; }
    void setLevelSelected(const UUID& id);
    // The level being edited, or nullptr (a level without id is never the edited one).
    const Level* selectedLevel() const;

    // --- the inspector's edit models
    const selectedObjectModel& selectedObject() const { return selectedObject_; }
    void setSelectedObject(selectedObjectModel model);
    const selectedDeviceModel& selectedDeviceObject() const { return selectedDeviceObject_; }
    void setSelectedDeviceObject(selectedDeviceModel model);
    const selectedAnimationModel& selectedAnimationObject() const { return selectedAnimationObject_; }
    void setSelectedAnimationObject(selectedAnimationModel model);
    const selectedLevelExtendedPropertiesModel& selectedLevelExtendedProperties() const {
        return selectedLevelExtendedProperties_;
    }
    void setSelectedLevelExtendedProperties(selectedLevelExtendedPropertiesModel model);

    // --- the scene
    CGSize selectedSceneSize() const { return selectedSceneSize_; }
    void setSelectedSceneSize(CGSize size);
    platform::SKSceneScaleMode selectedScaleMode() const { return selectedScaleMode_; }
    void setSelectedScaleMode(platform::SKSceneScaleMode mode);
    sceneOrientationType selectedSceneOrientation() const { return selectedSceneOrientation_; }
    void setSelectedSceneOrientation(sceneOrientationType orientation);
    CGPoint selectedAnchorPoint() const { return selectedAnchorPoint_; }
    void setSelectedAnchorPoint(CGPoint point);
    // The scene that shows the edited level; replaced (never reused) when the tab switches levels, so a
    // view presenting it follows currentSceneChanged.
    const std::shared_ptr<sceneEditor>& currentScene() const { return currentScene_; }
    void setCurrentScene(std::shared_ptr<sceneEditor> scene);
    // One row per level for the level picker.
    const std::vector<levelPickerModel>& levelListDropdownValues() const { return levelListDropdownValues_; }
    void setLevelListDropdownValues(std::vector<levelPickerModel> rows);
    // Scroll offset of the scene's layers (written by the scene).
    CGPoint scenePosition() const { return scenePosition_; }
    void setScenePosition(CGPoint position);
    bool isProjectDirty() const { return isProjectDirty_; }
    void setIsProjectDirty(bool dirty);
    bool backgroundElementsHidden() const { return backgroundElementsHidden_; }
    void setBackgroundElementsHidden(bool hidden);
    // The selection state of the scene's element (written by the scene).
    selectionPhase elementPhase() const { return elementPhase_; }
    void setElementPhase(selectionPhase phase);
    // The versions the open file was written with (the library's own for a new file).
    const std::string& schemaVersion() const { return schemaVersion_; }
    void setSchemaVersion(std::string version);
    const std::string& apiVersion() const { return apiVersion_; }
    void setApiVersion(std::string version);

    // --- operations
    // A fresh scene (named "Scene", light grey) with the workspace's default settings, stored in
    // currentScene and returned.
    std::shared_ptr<sceneEditor> makeScene();
    // Shows the level with that id in a fresh scene, after writing the current scene back into the
    // level being left. With the current levelSelected it refreshes the shown level.
    void reloadScene(const UUID& id);
    // Numbers the ground nodes in the order of the rows (a row naming no node still uses a number) and
    // shows the level again, which orders its ground sections by those numbers; marks the tab changed
    // when the order of its sections changed.
    void applyGroundOrder(const std::vector<groundOrderItem>& rows);
    // Empties the tab before it is dropped: scene settings back to the workspace defaults, the scene
    // cleared and dropped, levels and level rows removed, the edit models empty.
    void clearSelection();
    // Removes every level with that id and its picker row; shows the first remaining level, or adds a
    // new level and shows it when none is left.
    void deleteLevel(const UUID& id);
    // Rebuilds levelListDropdownValues: "Scene: " and the level's id for each level (a level without id
    // gets a fresh tag at every refresh).
    void refreshLevelList();
    // The number of elements of the kind in the edited level, or in all levels.
    int64_t countElements(elementCountKind of, bool inAllLevels) const;

    // The empty device and level models.
    static selectedDeviceModel emptyDeviceModel() { return {}; }
    static selectedLevelExtendedPropertiesModel emptyLevelModel() { return {}; }

signals:
    void nameChanged();
    void filePathChanged();
    void levelConfigChanged();
    void levelSelectedChanged();
    void selectedObjectChanged();
    void selectedDeviceObjectChanged();
    void selectedAnimationObjectChanged();
    void selectedLevelExtendedPropertiesChanged();
    void selectedSceneSizeChanged();
    void selectedScaleModeChanged();
    void selectedSceneOrientationChanged();
    void selectedAnchorPointChanged();
    void currentSceneChanged();
    void levelListDropdownValuesChanged();
    void scenePositionChanged();
    void isProjectDirtyChanged();
    void backgroundElementsHiddenChanged();
    void elementPhaseChanged();
    void schemaVersionChanged();
    void apiVersionChanged();
    // After any of the above.
    void changed();

private:
    // Scene settings from the workspace defaults (currentAppConfig).
    void applyWorkspaceDefaults();
    // Copies the tab's scene settings into the scene, and the scene's fields into the scene itself.
    void applySettingsToScene();
    // Resets the four edit models to their empty values.
    void resetEditModels();
    // Drops the scene, first detaching it from this tab.
    void releaseScene();

    template <class T, class Signal> void publish(T& field, T value, Signal signal);

    UUID id_;
    std::string name_;
    std::optional<std::string> filePath_;
    std::optional<FileStamp> diskStamp_;
    std::shared_ptr<std::vector<Level>> levelConfig_ = std::make_shared<std::vector<Level>>();
    UUID levelSelected_;
    selectedObjectModel selectedObject_;
    selectedDeviceModel selectedDeviceObject_;
    selectedAnimationModel selectedAnimationObject_;
    selectedLevelExtendedPropertiesModel selectedLevelExtendedProperties_;
    CGSize selectedSceneSize_;
    platform::SKSceneScaleMode selectedScaleMode_ = platform::SKSceneScaleMode::aspectFit;
    sceneOrientationType selectedSceneOrientation_ = sceneOrientationType::landscape;
    CGPoint selectedAnchorPoint_{0.5, 0.5};
    std::shared_ptr<sceneEditor> currentScene_;
    std::vector<levelPickerModel> levelListDropdownValues_;
    CGPoint scenePosition_;
    bool isProjectDirty_ = false;
    bool backgroundElementsHidden_ = false;
    selectionPhase elementPhase_ = selectionPhase::NotSelected;
    std::string schemaVersion_;
    std::string apiVersion_;
};

using projectTabPtr = std::shared_ptr<projectTab>;

// Tabs order by name (Unicode scalar order, case-sensitive); two tabs with the same name are equal.
bool operator<(const projectTab& a, const projectTab& b);
bool operator==(const projectTab& a, const projectTab& b);

// A new level with the workspace's defaults (currentAppConfig): horizontal scrolling, the default
// orientation, scale mode, size and anchor point, an empty background, checkpoint list, coin, shield
// and artifact records, and no ground, level end or phase end.
Level newLevelRecord();

} // namespace stagewright
