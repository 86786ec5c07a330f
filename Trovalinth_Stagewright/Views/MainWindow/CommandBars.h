#pragma once
// The two pop-out command bars over the main window's bottom corners. At rest each is one round "plus"
// button; a click pops a column of commands above it and dims the window behind a backdrop that closes
// the column on a click. While a column is up the floating panel is hidden, unless the user hid it by
// hand. The file bar (bottom right) saves, duplicates and opens level files and opens or creates
// workspaces; the scene bar (bottom left) opens the about and settings sheets, the scene list, the
// scene size and statistics popovers and the level properties sheet.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/KeyedRows.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QMessageBox;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace stagewright {

class ShellDialogs;

// The round floating button: a disc of the background colour with a white symbol and a soft shadow. It
// is at full opacity while active and fades to idleOpacity once idleDelay seconds passed without the
// pointer entering or leaving it (shown, it starts its first period). Entering wakes it at once. At most
// one fade is pending; the timer runs on DelayScheduler::shared(). A click runs the action only.
class CrossPlatformRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    // Room around the disc for its shadow.
    static constexpr int shadowMargin = 10;
    static constexpr double fadeSeconds = 1.0;

    CrossPlatformRoundButton(const QString& systemName, double size, ThemeColor background,
                             double idleOpacity, double idleDelay, std::function<void()> action,
                             QWidget* parent = nullptr);
    ~CrossPlatformRoundButton() override;

    bool isActive() const { return isActive_; }
    // The opacity the next paint uses (it eases to idleOpacity over a second when animations are on).
    qreal drawnOpacity() const { return opacity_; }
    double idleOpacity() const { return idleOpacity_; }
    double diameter() const { return size_; }
    QString systemName() const { return systemName_; }
    bool hasPendingIdle() const { return idleTask_ != 0; }

    void scheduleIdle();
    void wake();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void becomeIdle();
    void setOpacity(qreal opacity);

    QString systemName_;
    double size_;
    ThemeColor background_;
    double idleOpacity_;
    double idleDelay_;
    std::function<void()> action_;
    bool isActive_ = true;
    qreal opacity_ = 1.0;
    uint64_t idleTask_ = 0;
    QVariantAnimation* fade_ = nullptr;
};

// One row of a command column: a text plate and a round icon, 230 wide. `reverse` false puts the text
// then the icon at the right end; true puts the icon then the text at the left end. Only the plate and
// the icon take clicks. Colours follow isDark: light symbols on dark plates, or dark on light.
class MenuItem : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowWidth = 230;
    static constexpr int iconSize = 50;

    MenuItem(const QString& iconName, const QString& text, bool reverse, bool isDark,
             std::function<void()> action, QWidget* parent = nullptr);

    QString iconName() const { return iconName_; }
    bool reverse() const { return reverse_; }
    bool isDark() const { return isDark_; }
    void setIsDark(bool dark);
    // Slides in from below and fades in (when animations are on), or appears at once.
    void appear(bool animated);
    // Where the plate and the icon are painted, in the row's coordinates.
    QRect plateRect() const;
    QRect iconRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString iconName_;
    bool reverse_;
    bool isDark_;
    qreal appear_ = 1.0; // 0: below and transparent ... 1: in place
    QVariantAnimation* appearAnimation_ = nullptr;
};

// The dimming layer behind an open column: gray at 0.3 over the whole window; a click runs onClick.
class PopoutBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit PopoutBackdrop(QWidget* parent = nullptr);
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A popover that opens beside a command column's row (the foundation's Popover opens below or above
// its button): a rounded panel next to the control that presents it. It hides on Escape and on a click
// outside it; onHidden then writes the presenting flag back. A popover that survives alerts is a tool
// window with its own outside-click filter, so that an alert opened from it leaves it open behind.
class SidePopover : public QWidget {
    Q_OBJECT
public:
    SidePopover(bool survivesAlerts, QWidget* parent);
    ~SidePopover() override;

    // Replaces the content (the old one is deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // Shows the popover beside the anchor (to its right, else to its left), centred on it vertically.
    void showBeside(QWidget* anchor);
    bool survivesAlerts() const { return survivesAlerts_; }

    std::function<void()> onHidden;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool owns(QWidget* widget) const;

    bool survivesAlerts_;
    QPointer<QWidget> content_;
};

// What the two bars share: the column above the round button, the backdrop, and the panel's steps.
class PopoutBar : public QWidget {
    Q_OBJECT
public:
    // Distance of the bar's box from the window's leading, bottom and trailing edges (the round button's
    // shadow margin already taken off).
    virtual QMargins cornerPadding() const = 0;
    // True: the bar hugs the bottom-leading corner; false: the bottom-trailing one.
    virtual bool leading() const = 0;

    bool showMenuItems() const { return showMenuItems_; }
    CrossPlatformRoundButton* roundButton() const { return roundButton_; }
    PopoutBackdrop* backdrop() const { return backdrop_; }
    // The row with that text (nullptr: none).
    MenuItem* row(const QString& text) const;
    std::vector<MenuItem*> rows() const { return rows_; }

signals:
    // The bar's size or corner changed: the window places it again.
    void placementChanged();

protected:
    PopoutBar(SceneSettings& settings, QWidget* host, QWidget* parent);
    ~PopoutBar() override;

    // Opens or closes the column; `animated` when the round button does it. Keeps the floating panel in
    // step unless the user hid it by hand.
    void toggleColumn(bool animated);
    void setShowMenuItems(bool show, bool animated);
    MenuItem* addRow(const QString& icon, const QString& text, std::function<void()> action);
    void addGap(int height);
    void finishLayout();
    FloatingWindowController* controller() const;
    // Shows the floating panel when it is hidden, hides it when it is shown.
    void flipFloatingPanel();

    SceneSettings& settings_;
    QPointer<QWidget> host_;

private:
    void applyDark();

    bool showMenuItems_ = false;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    CrossPlatformRoundButton* roundButton_ = nullptr;
    QPointer<PopoutBackdrop> backdrop_;
    std::vector<MenuItem*> rows_;
};

// The file command bar, at the bottom-right corner, clear of the inspector pane when it is shown.
class popoutBarCommands : public PopoutBar {
    Q_OBJECT
public:
    enum class ImporterType { newWorkspace, openWorkspace, openLevel };
    enum class ContentType { propertyList, directory, folder };

    // What a file dialog gave back: the chosen location, or the error's description.
    struct DialogResult {
        std::optional<std::string> url;
        std::string error;
    };

    popoutBarCommands(SceneSettings& settings, QWidget* host, QWidget* parent = nullptr);

    QMargins cornerPadding() const override;
    bool leading() const override { return false; }

    void toggleMenu(bool animated = false);
    void saveLevel();
    void duplicateLevel();
    void chooseLevel();
    void newLevel();
    void chooseWorkspace(ImporterType kind);
    void exportCompleted(const DialogResult& result);
    void importCompleted(const DialogResult& result);
    // "The save failed with the following errors:" and one message per line.
    static QString saveErrorsMessage(const std::vector<std::string>& errors);

    const std::string& filename() const { return filename_; }
    const std::optional<ImporterType>& importerTypeDisplayed() const { return importerTypeDisplayed_; }
    const std::vector<ContentType>& allowedContentTypes() const { return allowedContentTypes_; }
    const std::vector<std::string>& saveErrorList() const { return saveErrorList_; }
    // The folder both dialogs open in: the workspace, else Documents.
    static std::string dialogFolder();

    // The file dialogs and alerts (the desktop's own until the application or a test sets them).
    static std::shared_ptr<ShellDialogs>& dialogs();

private:
    void openExporter();
    void openImporter();
    void showSaveErrors(std::vector<std::string> errors);

    std::string filename_;
    std::optional<ImporterType> importerTypeDisplayed_;
    std::vector<ContentType> allowedContentTypes_;
    std::vector<std::string> saveErrorList_;
};

class SceneListRow;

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
    std::unique_ptr<KeyedRows<levelPickerModel>> sceneRows_;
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
    QLabel* check_ = nullptr;
    QLabel* name_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* trash_ = nullptr;
};

} // namespace stagewright
