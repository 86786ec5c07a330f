#pragma once
// The two popovers of the scene command bar that show one level file: its statistics (how many scenes
// and, for the edited scene and for all of them, how many obstacles, coins, artifacts, checkpoints,
// enemies and friendlies), and its scene settings (orientation, scale mode, size, a size taken from a
// device, anchor point), which reach the tab's live scene at once.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include "Trovalinth/Globals/enumerations.h"

#include <QString>
#include <QWidget>

#include <map>

class QComboBox;
class QLabel;

namespace stagewright {

class LabelledPointStepper;
class LabelledSizeStepper;

// Read-only counts, recomputed on every change of the editor's state; 400 x 480.
class statisticsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 400;
    static constexpr int popoverHeight = 480;

    statisticsView(SceneSettings& settings, projectTabPtr selectedTab, QWidget* parent = nullptr);
    ~statisticsView() override;

    // The number shown for "Scenes in Level".
    QString scenesInLevel() const;
    // The number shown in a count row ("Obstacles" ...), of the edited scene or of all scenes.
    QString count(const QString& label, bool allScenes) const;
    // The count rows' labels and kinds, in order.
    static const std::vector<std::pair<QString, elementCountKind>>& countRows();

    void refresh();

private:
    SceneSettings& settings_;
    projectTabPtr tab_;
    QLabel* scenes_ = nullptr;
    std::map<QString, QLabel*> selected_;
    std::map<QString, QLabel*> all_;
};

// The scene settings of one tab. Every control writes the tab's field at once; orientation, scale mode,
// size and anchor point then reach the tab's scene, which shows its own stored size, anchor point and
// scale mode again, and a real change marks the tab changed (a save writes the scene's settings back).
// "Predefined sizes" applies a device's screen size (long side first in landscape) and goes back to
// "Select...".
class sceneSizeSelectionView : public QWidget {
    Q_OBJECT
public:
    sceneSizeSelectionView(SceneSettings& settings, projectTabPtr selectedTab, QWidget* parent = nullptr);
    ~sceneSizeSelectionView() override;

    // "iPhone 16 {w: 852, h: 393 }": the screen size, swapped unless the orientation is landscape.
    static QString deviceEntryText(trovalinth::deviceName device, sceneOrientationType orientation);
    // The size a device gives in that orientation.
    static CGSize deviceSize(trovalinth::deviceName device, sceneOrientationType orientation);

    QComboBox* orientationPicker() const { return orientation_; }
    QComboBox* scaleModePicker() const { return scaleMode_; }
    QComboBox* devicePicker() const { return device_; }
    LabelledSizeStepper* sizeStepper() const { return size_; }
    LabelledPointStepper* anchorStepper() const { return anchor_; }
    trovalinth::deviceName selectedDevice() const { return selectedDevice_.get(); }

private:
    void refresh();
    // The scene shows its own stored size, anchor point and scale mode again, in that order.
    void refreshScene();
    void changed();

    SceneSettings& settings_;
    projectTabPtr tab_;
    Binding<trovalinth::deviceName> selectedDevice_;
    QComboBox* orientation_ = nullptr;
    QComboBox* scaleMode_ = nullptr;
    QComboBox* device_ = nullptr;
    LabelledSizeStepper* size_ = nullptr;
    LabelledPointStepper* anchor_ = nullptr;
};

} // namespace stagewright
