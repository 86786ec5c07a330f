#pragma once
// A popover: one reusable Qt::Popup window holding a content widget, anchored at a point of its button
// (the bottom centre by default, or the top centre with the popover above the button). Clicking outside
// closes it; when it hides it writes false into the presenting flag, so the flag always tells whether
// it is open. It follows the flag: setting the flag true opens it, false closes it. It opens with the
// keyboard focus on its content's first control (a list's search field), as a window does.

#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace stagewright {

class Popover : public QWidget {
    Q_OBJECT
public:
    enum class Edge { below, above };

    // The content is owned by the popover; `anchor` is the button it points at.
    Popover(QWidget* anchor, Binding<bool> isPresented, Edge edge = Edge::below);
    ~Popover() override;

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // A fixed size for the content (an empty size: the content's own size hint).
    void setContentSize(QSize size);
    Edge edge() const { return edge_; }

    // Opens (or closes) at once, following the flag.
    void sync();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void focusFirstControl();

    QPointer<QWidget> anchor_;
    Binding<bool> isPresented_;
    Edge edge_;
    QWidget* content_ = nullptr;
    QSize contentSize_;
};

// The pointing-hand cursor, pushed and popped in balanced pairs: pop() undoes only this holder's own
// push, and a holder destroyed while it has pushed pops on its way out.
class PointingHandCursor {
public:
    PointingHandCursor() = default;
    PointingHandCursor(const PointingHandCursor&) = delete;
    PointingHandCursor& operator=(const PointingHandCursor&) = delete;
    ~PointingHandCursor() { pop(); }

    void push();
    void pop();
    bool isPushed() const { return pushed_; }

private:
    bool pushed_ = false;
};

} // namespace stagewright
