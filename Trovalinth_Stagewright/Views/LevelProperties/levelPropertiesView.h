#pragma once
// The level properties panel: a sheet of 800 x 600 points over the main window that edits, one tab per
// record, the level-wide properties of the level its tab is editing. Its strip shows seven large icon
// cells (Background, Checkpoint, Coins, Shields, Artifacts, Level end, Phase end) and a Close tile over
// the selected tab's content. Each opening makes a new strip, so the Background tab comes first; each
// choice of a tab makes its content anew, so it loads from the level again.
//
// The panel works on the tab it was opened for, whichever tab is shown later, and never opens without
// one. Close clears the presenter's flag on the next turn of the event loop.

#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class HoverTile;

// One tab of the strip: its title and symbol, how its content is made, and the record kind it edits.
struct levelPropertiesTab {
    QString title;
    QString icon;
    std::function<QWidget*()> view;
    trovalinth::sceneObjectType property = trovalinth::sceneObjectType::none;
};

// The strip: the header row of cells, a spacer, a divider and the Close tile on a gray band, a divider,
// and the selected tab's content filling the rest.
class levelPropertiesTabView : public QWidget {
    Q_OBJECT
public:
    levelPropertiesTabView(std::vector<levelPropertiesTab> tabs, Binding<bool> isPropertiesPresented,
                           QWidget* parent = nullptr);

    int selection() const { return selection_; }
    // Shows the tab's content at once (a new content widget, loaded afresh).
    void select(int index);
    // Clears the presenter's flag on the next turn.
    void close();

    int count() const { return static_cast<int>(tabs_.size()); }
    const levelPropertiesTab& tab(int index) const { return tabs_[static_cast<size_t>(index)]; }
    std::vector<bool> hovered() const;
    bool closeHovered() const;
    HoverTile* cell(int index) const { return cells_[static_cast<size_t>(index)]; }
    HoverTile* closeTile() const { return close_; }
    QWidget* header() const { return header_; }
    QWidget* content() const { return content_; }

private:
    std::vector<levelPropertiesTab> tabs_;
    Binding<bool> isPropertiesPresented_;
    int selection_ = 0;
    std::vector<HoverTile*> cells_;
    HoverTile* close_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QPointer<QWidget> content_;
};

// The panel: the seven tab definitions in their order, shown in one strip.
class levelPropertiesView : public QWidget {
    Q_OBJECT
public:
    levelPropertiesView(Binding<bool> isPropertiesPresented, SceneSettings& sceneSettings,
                        projectTabPtr selectedTab, QWidget* parent = nullptr);

    static constexpr int panelWidth = 800;
    static constexpr int panelHeight = 600;

    const projectTabPtr& selectedTab() const { return selectedTab_; }
    levelPropertiesTabView* strip() const { return strip_; }

protected:
    // However the sheet goes, edits still waiting for their pass are stored first.
    void hideEvent(QHideEvent* event) override;

private:
    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    levelPropertiesTabView* strip_ = nullptr;
};

// The panel's content for the presenter's tab, or nullptr without a tab (the panel never opens then).
QWidget* makeLevelPropertiesView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                 Binding<bool> isPropertiesPresented);

// The application's actions whose keys act from the panel's sheet as from the main window (the File
// menu's): the sheet is window-modal, so while it is up the main window's menus take no key, and the
// sheet carries the same actions instead. The application fills the list; the sheet takes what is in it
// when it is made.
std::vector<QPointer<QAction>>& levelPropertiesSheetActions();
// Fits a sheet that shows the panel for `tab`: it carries those actions, and closes once the tab has left
// the editor's tabs.
void fitLevelPropertiesSheet(QDialog* sheet, SceneSettings& sceneSettings, const projectTabPtr& tab);

// Presents the panel as a window-modal sheet of 800 x 600 over the parent, opened with open(): clearing
// the flag through the binding closes it, and its dismissal (Close, Escape) clears the flag. Without a
// tab nothing opens, the flag is cleared and nullptr comes back. The sheet deletes itself when closed.
QDialog* presentLevelProperties(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                Binding<bool> isPropertiesPresented, QWidget* parent);

} // namespace stagewright
