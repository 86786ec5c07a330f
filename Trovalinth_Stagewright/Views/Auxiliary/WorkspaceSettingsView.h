#pragma once
// The Settings window's Workspace tab: the open workspace's defaults for new levels (scene size,
// orientation, scale mode, anchor point, image scale and type) and the scene views' debug overlays.
//
// The controls start from currentAppConfig each time the tab is built. A change (never the value a
// control starts with) first updates currentAppConfig (the size also the default device's scene
// size), then writes its column into the workspace database inside access to the workspace folder.
// The debug options also reach every open tab's scene view at once. While no workspace is open the
// tab is disabled: there is no database to write.

#include "Trovalinth/Globals/enumerations.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "platform/geometry/geometry.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace stagewright {

class LabelledPointStepper;
class LabelledSizeStepper;
class SceneSettings;
class projectTab;

// The popover list of the debug options: one row per option but none, sorted by case name, each with a
// checkmark while chosen. A tap adds the option at the end or removes it; the list is stored in
// currentAppConfig and the database and applied to every open tab.
class getCustomPickerContent : public QWidget {
    Q_OBJECT
public:
    getCustomPickerContent(SceneSettings& sceneSettings, std::vector<DebugOption>& debugOptionsList,
                           QWidget* parent = nullptr);
    ~getCustomPickerContent() override;

    // Every option but none, sorted by case name (code points).
    static std::vector<DebugOption> sortedDebugOptions();
    void optionTapped(DebugOption option);
    // Sets the six debug flags of the tab's scene view; a tab without a scene or view is skipped.
    void applyDebugOptions(projectTab& tab) const;
    // Deferred to the next event-loop turn: highlights the row and pushes the pointing-hand cursor
    // (entered), or clears the highlight and pops it (left).
    void hoverChanged(bool inside, DebugOption option);

    std::optional<std::string> hoverItemSelected() const { return hoverItemSelected_; }
    QAbstractButton* row(DebugOption option) const;

signals:
    void debugOptionsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SceneSettings& sceneSettings_;
    std::vector<DebugOption>& debugOptionsList_;
    std::optional<std::string> hoverItemSelected_;
    int cursorsPushed_ = 0;
    std::vector<QAbstractButton*> rows_;
};

// The debug-options button's label: the chosen names, the "<count>.circle" badge and the chevron.
class DebugOptionsButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DebugOptionsButton(QWidget* parent = nullptr);
    void setOptions(const std::vector<DebugOption>& options);
    QString badgeSymbol() const { return QStringLiteral("%1.circle").arg(count_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int count_ = 0;
    bool hovered_ = false;
};

class appWorkspaceView : public QWidget {
    Q_OBJECT
public:
    explicit appWorkspaceView(SceneSettings& sceneSettings, QWidget* parent = nullptr);
    ~appWorkspaceView() override;

    // The change handlers (run by the commit engine on a change, never for the starting value).
    void sceneSizeChanged(platform::CGSize size);
    void sceneOrientationChanged(trovalinth::sceneOrientationType orientation);
    void scaleModeChanged(const std::string& mode);
    void anchorPointChanged(platform::CGPoint point);
    void imageScaleChanged(const std::string& name);
    void imageTypeChanged(const std::string& name);
    void toggleDebugOptionsPopover();

    bool showingDebugOptionsPopover() const { return showingDebugOptionsPopover_; }
    const std::vector<DebugOption>& debugOptionsList() const { return debugOptionsList_; }

    LabelledSizeStepper* sceneSizeStepper() const { return sceneSize_; }
    QComboBox* orientationPicker() const { return orientation_; }
    QComboBox* scaleModePicker() const { return scaleMode_; }
    LabelledPointStepper* anchorPointStepper() const { return anchorPoint_; }
    QComboBox* imageScalePicker() const { return imageScale_; }
    QComboBox* imageTypePicker() const { return imageType_; }
    DebugOptionsButton* debugOptionsButton() const { return debugButton_; }
    getCustomPickerContent* debugOptionsPopover() const {
        return qobject_cast<getCustomPickerContent*>(popover_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPickers();

    SceneSettings& sceneSettings_;
    std::string defaultImageScale_;
    std::string defaultImageTypeName_;
    platform::CGSize defaultSceneSize_;
    std::string defaultScaleMode_;
    trovalinth::sceneOrientationType defaultSceneOrientation_;
    platform::CGPoint defaultAnchorPoint_;
    std::vector<DebugOption> debugOptionsList_;
    bool showingDebugOptionsPopover_ = false;

    LabelledSizeStepper* sceneSize_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QComboBox* scaleMode_ = nullptr;
    LabelledPointStepper* anchorPoint_ = nullptr;
    QComboBox* imageScale_ = nullptr;
    QComboBox* imageType_ = nullptr;
    DebugOptionsButton* debugButton_ = nullptr;
    QLabel* noWorkspace_ = nullptr;
    // The popover, held as a widget: it is compared while being destroyed.
    QPointer<QWidget> popover_;
};

} // namespace stagewright
