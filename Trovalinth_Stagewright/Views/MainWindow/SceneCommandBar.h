#pragma once
// The scene command bar, a pop-out command bar at the main window's bottom-left corner: it opens the
// about and settings sheets, the level properties sheet, and the scene list, scene size and statistics
// popovers beside its rows. The scene list's rows live here too.

#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/KeyedRows.h"
#include "Trovalinth_Stagewright/Views/MainWindow/CommandBarPieces.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QMessageBox;
class QToolButton;

namespace stagewright {

class SceneListRow;

// The level list's rows are found by the level's name and tag.
struct levelPickerRowHash {
    size_t operator()(const levelPickerModel& level) const noexcept {
        return std::hash<std::string>()(level.name) * 31 + std::hash<UUID>()(level.tag);
    }
};

// The scene command bar, at the bottom-left corner, clear of the object library when it is shown.
class popoutNavigationBarCommands : public PopoutBar {
    Q_OBJECT
public:
    popoutNavigationBarCommands(SceneSettings& settings, Binding<NavigationSplitViewVisibility> sidebar,
                                QWidget* host, QWidget* parent = nullptr);
    ~popoutNavigationBarCommands() override;

    QMargins cornerPadding() const override;
    bool leading() const override { return true; }

    void toggleMenu(bool animated = false);
    void showAbout();
    void showSettings();
    void showProperties();
    void toggleSceneList();
    void toggleSceneSizes();
    void toggleStatistics();
    void restoreFloatingPanel();
    void propertiesDisappeared();
    void addScene();
    void selectScene(const levelPickerModel& entry);
    void requestDeleteScene(const levelPickerModel& entry);
    void deleteScene();

    // The tab the bar acts on: the selected one.
    projectTabPtr selectedTab() const { return settings_.selectedProjectTab(); }

    bool isNodesPresented() const { return isNodesPresented_; }
    bool isSceneSizesPresented() const { return isSceneSizesPresented_; }
    bool isStatsPresented() const { return isStatsPresented_; }
    bool isPropertiesPresented() const { return isPropertiesPresented_; }
    bool isDeleteAlertPresented() const { return isDeleteAlertPresented_; }
    bool showingAbout() const { return showingAbout_; }
    bool showingSettings() const { return showingSettings_; }
    const UUID& deleteLevelTag() const { return deleteLevelTag_; }

    SidePopover* sceneListPopover() const { return sceneList_; }
    SidePopover* sceneSizePopover() const { return sceneSizes_; }
    SidePopover* statisticsPopover() const { return statistics_; }
    QMessageBox* deleteAlert() const { return deleteAlert_; }
    QDialog* presentedSheet() const { return sheet_; }
    // The scene list's rows in list order, and its "Add a Scene" button.
    std::vector<SceneListRow*> sceneListRows() const;
    QToolButton* addSceneButton() const { return addSceneButton_; }

    // The sheets' contents, filled in by the windows that make them (nullptr: none yet). The about and
    // settings sheets are dialogs; the level properties content is framed to 800 x 600 in a sheet and
    // told, through its binding, when to close.
    using SheetFactory = std::function<QDialog*(SceneSettings&, QWidget* parent)>;
    using PropertiesFactory = std::function<QWidget*(SceneSettings&, projectTabPtr, Binding<bool> presented)>;
    static SheetFactory& aboutSheetFactory();
    static SheetFactory& settingsSheetFactory();
    static PropertiesFactory& propertiesContentFactory();

private:
    void presentPopovers();
    void buildSceneList();
    void syncSceneList();
    void presentSheet(QDialog* sheet, std::function<void()> dismissed);

    Binding<NavigationSplitViewVisibility> sidebar_;
    bool isNodesPresented_ = false;
    UUID deleteLevelTag_;
    bool isDeleteAlertPresented_ = false;
    bool isSceneSizesPresented_ = false;
    bool isPropertiesPresented_ = false;
    bool isStatsPresented_ = false;
    bool showingAbout_ = false;
    bool showingSettings_ = false;

    QPointer<SidePopover> sceneList_;
    QPointer<SidePopover> sceneSizes_;
    QPointer<SidePopover> statistics_;
    QWidget* sceneListContent_ = nullptr;
    QVBoxLayout* sceneListLayout_ = nullptr;
    QToolButton* addSceneButton_ = nullptr;
    std::unique_ptr<KeyedRows<levelPickerModel, levelPickerRowHash>> sceneRows_;
    QPointer<QMessageBox> deleteAlert_;
    QPointer<QDialog> sheet_;
    QMetaObject::Connection tabConnection_;
    bool closing_ = false;
};

// One scene of the scene list: the check mark of the edited scene, its name (bold when edited; a click
// shows it), the down and up arrows (absent at the ends) and the red trash.
class SceneListRow : public QWidget {
    Q_OBJECT
public:
    SceneListRow(const levelPickerModel& entry, popoutNavigationBarCommands& bar, SceneSettings& settings,
                 QWidget* parent = nullptr);

    const levelPickerModel& entry() const { return entry_; }
    QLabel* checkMark() const { return check_; }
    QLabel* nameLabel() const { return name_; }
    QToolButton* downButton() const { return down_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* trashButton() const { return trash_; }
    bool isEdited() const { return edited_; }

    void refresh(bool edited, bool first, bool last);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    levelPickerModel entry_;
    popoutNavigationBarCommands& bar_;
    bool edited_ = false;
    // What refresh last showed: edited, first, last, and whether the theme was dark.
    std::optional<std::array<bool, 4>> shown_;
    QLabel* check_ = nullptr;
    QLabel* name_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* trash_ = nullptr;
};

} // namespace stagewright
