#pragma once
// The floating panel's controller and the project tab strip of the main window's top row.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace stagewright {

// Owns the floating panel: an overlay of the main window (a child widget over the scene host, so it
// never covers sheets or other applications' windows and needs no compositor), 510 x 300 with the
// content in its top-left corner. Only the content's visible plate takes the mouse: a click anywhere
// else in the panel's rectangle, collapsed or expanded, reaches what lies under it. The plate stays
// inside the bounds widget (the scene host): when the main window shrinks it is pushed in, and when the
// window grows again it goes back to where it was placed. isVisible is the editor's own record (true
// after the editor last showed the panel, false after it last hid it). The panel is never destroyed
// while the controller lives.
class FloatingWindowController : public QObject {
    Q_OBJECT
    // What the application's menu commands read and write by name.
    Q_PROPERTY(bool isVisible READ isVisible WRITE setIsVisible)
    Q_PROPERTY(QWidget* window READ window)
public:
    static constexpr int panelWidth = 510;
    static constexpr int panelHeight = 300;

    // Builds the panel at the origin (top-left, in the host's coordinates) with the content in its slot,
    // as a child of the host (the main window), its plate kept inside `bounds` (a widget inside the host;
    // the host itself when none). Without a host the panel is a window of its own.
    FloatingWindowController(QPoint origin, QWidget* content, QObject* parent = nullptr,
                             QWidget* host = nullptr, QWidget* bounds = nullptr);
    ~FloatingWindowController() override;

    bool isVisible() const { return isVisible_; }
    void setIsVisible(bool visible) { isVisible_ = visible; }

    QWidget* window() const { return panel_; }
    // Orders the panel to the front / out.
    void orderFront();
    void orderOut();
    // Hides a visible panel, else marks it visible and brings it to the front.
    void toggleVisible();
    // showWindow: shows the panel.
    void showWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The part of the panel that takes the mouse and is drawn: the content's plate and its shadow.
    void updateMask();
    // Moves the panel to where it was placed, as near as its plate stays inside the bounds.
    void place();

    QPointer<QWidget> panel_;
    QPointer<QWidget> content_;
    QPointer<QWidget> bounds_;
    // Where the panel was placed (created or last dragged to), in its parent's coordinates.
    QPoint placed_;
    bool placing_ = false;
    bool isVisible_ = false;
};

// Sidebar visibility of the editor body's split view.
enum class NavigationSplitViewVisibility { automatic, all, doubleColumn, detailOnly };

// The project tab strip: one button per open tab, keyed by the tab's id, centred in exactly the width
// the window gives it, scrolling sideways without indicators. A tab's close box closes it, after the
// unsaved-changes alert when the tab is dirty. Every change of tabSelected, whoever makes it, selects the
// tab with that id (or none) and empties nodeListItemSelected.
class SegmentedControlView : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControlView(SceneSettings& settings, QWidget* parent = nullptr);
    ~SegmentedControlView() override;

    // The tab button of the id (nullptr: none); its close box is closeBox(id).
    QToolButton* tabButton(const UUID& id) const;
    QToolButton* closeBox(const UUID& id) const;
    // The ids of the buttons, left to right.
    std::vector<UUID> buttonIds() const;
    // The unsaved-changes alert while it is open.
    QMessageBox* alert() const { return alert_; }
    const std::optional<UUID>& sceneToClose() const { return sceneToClose_; }

    void selectTab(const UUID& id);
    void requestClose(const UUID& id);
    void discardAndClose();
    void selectedTabChanged(const UUID& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        QWidget* box = nullptr;
        QToolButton* button = nullptr;
        QToolButton* close = nullptr;
    };
    // A tab's row, without its clicks.
    Row makeRow();
    void rebuild();
    void refresh();
    void styleRow(const projectTab& tab, Row& row);

    SceneSettings& settings_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QHash<QString, Row> rows_;
    std::vector<std::pair<projectTabPtr, QMetaObject::Connection>> tabConnections_;
    QPointer<QMessageBox> alert_;
    std::optional<UUID> sceneToClose_;
    // The selection and strip width the view was last scrolled for.
    std::optional<UUID> shownSelection_;
    int shownWidth_ = -1;
};

} // namespace stagewright
