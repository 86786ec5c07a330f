#pragma once
// The editor's one scroll area, and the rule that keeps the keyboard focus in sight.
//
// Every scroll area of the editor is a ScrollArea: frameless, and of one of three kinds.
//   - A frame around controls (the default): no Tab stop of its own. Its controls are the stops; the area
//     would be one that shows nothing and whose keys do nothing the stops do not.
//   - A text to read (`Kind::reading`, the help's answer): a Tab stop whose arrow and page keys scroll it,
//     showing the theme's focus ring around its edge while it has the focus.
//   - A canvas (`Kind::canvas`, the scene and the physics shapes' picture): the pointer's place. A click
//     in it takes the keyboard (from a text field that had it, too), and then its arrow and page keys
//     scroll it; keys it does not use go on to its window's shortcuts. While it has the keyboard it shows
//     the focus ring around its edge, so the keys' place is always seen. Tab never stops on it: Tab
//     leaves it for the window's next stop.
//
// Whichever way the focus reaches a control inside a scroll area (Tab and Backtab, a window that
// gets the keyboard back, a call to setFocus), every scroll area around it scrolls so that the whole
// control shows in its viewport, the innermost first. A click gives the focus to a control already under
// the pointer, and moves nothing. This is one application-wide hook, installed by the first ScrollArea
// made; it serves any QScrollArea.
//
// A wheel turned over a control that steps its value by the wheel (a menu, a spin box, a slider) turns
// that control only while it holds the keyboard focus, which the user gave it. Over any other such
// control the turn goes to the scroll area around it, the innermost that can still scroll that way, as if
// the control were not there: scrolling a panel never edits what passes under the pointer. A wheel turn
// never gives a control the focus. This too is one application-wide hook, installed by the application
// and by the first ScrollArea made.

#include <QScrollArea>

class QWidget;

namespace stagewright {

class ScrollArea : public QScrollArea {
    Q_OBJECT
public:
    enum class Kind { controls, reading, canvas };

    explicit ScrollArea(QWidget* parent = nullptr) : ScrollArea(Kind::controls, parent) {}
    explicit ScrollArea(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    // The room kept between a control brought into view and the viewport's edge.
    static constexpr int viewMargin = 8;

protected:
    bool event(QEvent* event) override;

private:
    Kind kind_;
    QWidget* ring_ = nullptr; // a reading area's or a canvas's focus ring
};

// Scrolls every scroll area around the widget, innermost first, until the whole widget shows (as much of
// it as fits). Does nothing for a hidden widget or one outside any scroll area.
void bringIntoView(QWidget* widget);

// Brings each widget that gets the keyboard focus, other than by a click, into view (repeated calls do
// nothing). ScrollArea installs it.
void installFocusKeptInView();

// Passes a wheel turned over a value-stepping control that lacks the keyboard focus on to the scroll
// areas around it, and takes the wheel focus from every such control (repeated calls do nothing).
void installWheelPassesUnfocusedControls();

} // namespace stagewright
