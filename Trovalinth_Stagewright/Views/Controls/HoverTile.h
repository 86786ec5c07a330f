#pragma once
// A header tile of sheets and panels: a symbol in the large-title size over one or two captions, in a
// fixed frame with padding around it. White in the dark appearance, black at 0.5 in the light one; gray
// at 0.2 behind it while the pointer is over it or while it is marked selected, clipped to a rounded
// rectangle of radius 10. A single click acts (clicked()).
//
// The hover flag changes at once; the pointing-hand cursor is pushed and popped on the next turn of the
// event loop, in balanced pairs: a tile that goes while hovered pops what it pushed.

#include <QAbstractButton>
#include <QFont>
#include <QStringList>

namespace stagewright {

class HoverTile : public QAbstractButton {
    Q_OBJECT
public:
    // `frame` is the tile's own size; `padding` is added on every side outside it.
    HoverTile(const QString& symbol, const QStringList& captions, const QFont& captionFont, QSize frame,
              int padding, QWidget* parent = nullptr);
    ~HoverTile() override;

    QString symbol() const { return symbol_; }
    QStringList captions() const { return captions_; }
    bool isHovered() const { return hovered_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // Whether the gray fill is drawn now (hovered or selected).
    bool isHighlighted() const { return hovered_ || selected_; }
    // Cursors this tile has pushed and not popped yet.
    int cursorsPushed() const { return cursorsPushed_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QString symbol_;
    QStringList captions_;
    QFont captionFont_;
    QSize frame_;
    int padding_;
    bool hovered_ = false;
    bool selected_ = false;
    int cursorsPushed_ = 0;
};

// The pointing-hand cursor pushed now (returns true) or the last push popped; for hover handlers that
// keep their own count.
void pushPointingHand();
void popPointingHand();

} // namespace stagewright
