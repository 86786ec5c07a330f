#pragma once
// The floating navigation panel's content: a chevron that collapses it to itself, and four rows that
// act on the tab shown in the main window: "Node List" (select an element of the scene), "Position"
// (scroll the scene), "Scaling" (zoom the scene views) and "Hide Background?" (hide both background
// layers so elements behind them can be picked). Dragging the content moves the panel; its origin and
// the collapsed state are kept in the user defaults.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QToolButton;

namespace stagewright {

class LabelledPointStepper;
class NodeListModel;
class ToggleSwitch;

class navigationViewEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr int dragThreshold = 10;

    // `selectedTab` is the tab shown when the panel is made; the rows always act on the tab shown now.
    navigationViewEdit(SceneSettings& sceneSettings, projectTabPtr selectedTab, QWidget* parent = nullptr);
    ~navigationViewEdit() override;

    bool isCollapsed() const { return isCollapsed_; }
    const std::string& nodeListSelected() const { return nodeListSelected_; }
    // The tab the rows act on.
    projectTabPtr panelTab() const;

    void restoreCollapsedState();
    void toggleCollapsed();
    // One step of a drag with the mouse at this screen position, and its end.
    void dragChanged(QPoint mouseLocation);
    void dragEnded();

    // The change handlers of the four rows (the commit engine runs them).
    void nodeListSelectionChanged(const std::string& tag);
    void scenePositionChanged(CGPoint position);
    void scalingChanged(const std::string& value);
    void backgroundHiddenChanged(bool hidden);

    QToolButton* chevron() const { return chevron_; }
    QWidget* rowsBox() const { return rowsBox_; }
    QWidget* plate() const { return plate_; }
    QComboBox* nodeListPicker() const { return nodeList_; }
    QComboBox* scalingPicker() const { return scaling_; }
    LabelledPointStepper* positionStepper() const { return position_; }
    ToggleSwitch* backgroundSwitch() const { return hideBackground_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows for the tab shown: kept from the tab before when they are not in use, else made anew.
    void rebuildRows();
    // Whether the user is busy in the rows: a field has the focus, a menu is open or a button is down.
    bool rowsInUse() const;
    // The rows' widgets, acting on the tab in rowsTabShown_.
    void makeRows();
    // The rows act on the tab and show its values; their watchers start from them.
    void showTab(const projectTabPtr& tab);
    void refresh();
    // The node list follows the shown tab's scene and the choice; `menuShown`: its menu is open or opens.
    void refreshNodeList(bool menuShown);
    // The chevron's icon for the collapsed state and the appearance.
    void showChevron();
    void applyTheme();
    void watchForDrag(QWidget* widget);

    SceneSettings& settings_;
    std::weak_ptr<projectTab> createdWith_;
    bool isCollapsed_ = false;
    std::string nodeListSelected_;
    std::optional<QPoint> lastDragLocation_;
    std::optional<QPoint> pressLocation_;
    bool dragging_ = false;
    UUID rowsTab_;
    std::weak_ptr<projectTab> rowsTabShown_;
    bool hasRows_ = false;
    // The rows' watchers of the tab's values, registered again for each tab.
    std::vector<UpdatePass::WatchId> rowWatches_;

    QWidget* plate_ = nullptr;
    QToolButton* chevron_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QWidget* rowsColumn_ = nullptr;
    QPointer<QWidget> rows_;
    QComboBox* nodeList_ = nullptr;
    QComboBox* scaling_ = nullptr;
    LabelledPointStepper* position_ = nullptr;
    ToggleSwitch* hideBackground_ = nullptr;
    NodeListModel* nodeListRows_ = nullptr;
    // The choice whose row the picker last looked up (none: not yet on these rows).
    std::optional<QString> nodeListLookedUp_;
    // The text of the chosen row when the picker was last brought up to date.
    QString nodeListShownText_;
    // Whether the chevron shows the collapsed state (none: not yet drawn).
    std::optional<bool> chevronCollapsed_;
};

} // namespace stagewright
