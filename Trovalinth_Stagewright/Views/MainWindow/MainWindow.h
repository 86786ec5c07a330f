#pragma once
// The root widget of the editor's main window: the top row (library and floating-panel toggles, the
// project tab strip, new level and inspector toggle), the editor body, the status footer, and the two
// command bars' slots raised over the bottom corners. It also creates the floating panel when it is first
// shown, shows the first-use sheet on the very first run and offers the workspace chooser once when no
// workspace is stored.

#include "Trovalinth_Stagewright/Views/MainWindow/FileCommandBar.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Shared.h"
#include "Trovalinth_Stagewright/Views/MainWindow/SceneCommandBar.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QDialog;
class QToolButton;

namespace stagewright {

// The folder chooser's result: the chosen locations, or the error's description.
using FolderChooserResult = std::variant<std::vector<std::string>, std::string>;
// What the chooser gives back: a result, or nothing when it was cancelled.
using FolderChooserAnswer = std::optional<FolderChooserResult>;

class MainMenu_Mac : public QWidget {
    Q_OBJECT
public:
    static constexpr int topRowHeight = 30;
    static constexpr int footerHeight = 20;

    explicit MainMenu_Mac(SceneSettings& settings, QWidget* parent = nullptr);
    ~MainMenu_Mac() override;

    // --- actions of the top row
    void toggleObjectLibrary();
    void toggleFloatingMenu();
    void addNewLevel();
    void toggleObjectProperties();

    // --- start-up and the floating panel
    void showFirstUseIfNeeded();
    void promptForWorkspaceIfNeeded(QWidget* window);
    void openWorkspaceChosen(const FolderChooserResult& result);
    void hideFloatingMenu();
    void reshowFloatingMenu();
    void showFloatingMenu();

    NavigationSplitViewVisibility isShowingLeftSidebar() const { return sidebar_; }
    void setIsShowingLeftSidebar(NavigationSplitViewVisibility visibility);
    bool showingFirstUse() const { return showingFirstUse_; }
    bool showOpenWorkPanel() const { return showOpenWorkPanel_; }
    // The tab the bars, body and footer act on: selectedProjectTab, re-read on every change.
    const projectTabPtr& selectedTab() const { return selectedTab_; }

    // The widgets of the window.
    QToolButton* topButton(const QString& name) const;
    SegmentedControlView* tabStrip() const { return tabStrip_; }
    projectWorkspaceArea* workspaceArea() const { return workspaceArea_; }
    FooterView* footer() const { return footer_; }
    // Slots later parts fill: the object library column, the inspector pane, the floating panel's content,
    // and the scene and file command bars over the bottom corners.
    QWidget* librarySlot() const { return librarySlot_; }
    QWidget* inspectorSlot() const { return inspectorSlot_; }
    QWidget* sceneCommandBarSlot() const { return sceneBarSlot_; }
    QWidget* fileCommandBarSlot() const { return fileBarSlot_; }
    popoutNavigationBarCommands* sceneCommandBar() const { return sceneBar_; }
    popoutBarCommands* fileCommandBar() const { return fileBar_; }
    QDialog* firstUseSheet() const { return firstUseSheet_; }
    FloatingWindowController* floatingController() const;

    // The first-use sheet (nullptr: none yet); it is opened window-modal, and its finished() dismisses it.
    static std::function<QDialog*(SceneSettings&, QWidget* parent)>& firstUseFactory();
    // The floating panel's content for the selected tab (nullptr: an empty panel).
    static std::function<QWidget*(SceneSettings&, projectTabPtr)>& floatingContentFactory();
    // Opens the workspace folder chooser and calls back with its result (tests script it).
    static std::function<void(QWidget* parent, const std::string& directory,
                              std::function<void(const FolderChooserAnswer&)>)>&
    folderChooser();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* makeTopButton(const QString& symbol, const QString& name, int leading, int trailing,
                               QLayout* into);
    void layoutBars();
    void applyTheme();
    void refresh();

    SceneSettings& settings_;
    NavigationSplitViewVisibility sidebar_ = NavigationSplitViewVisibility::detailOnly;
    bool showingFirstUse_ = false;
    bool showOpenWorkPanel_ = false;
    projectTabPtr selectedTab_;

    QWidget* column_ = nullptr;
    SegmentedControlView* tabStrip_ = nullptr;
    projectWorkspaceArea* workspaceArea_ = nullptr;
    FooterView* footer_ = nullptr;
    QWidget* librarySlot_ = nullptr;
    QWidget* inspectorSlot_ = nullptr;
    QWidget* sceneBarSlot_ = nullptr;
    QWidget* fileBarSlot_ = nullptr;
    popoutNavigationBarCommands* sceneBar_ = nullptr;
    popoutBarCommands* fileBar_ = nullptr;
    QPointer<QDialog> firstUseSheet_;
    std::vector<QToolButton*> topButtons_;
};

} // namespace stagewright
