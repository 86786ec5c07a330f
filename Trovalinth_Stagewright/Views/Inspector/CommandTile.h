#pragma once
// The command tile of the inspector and of the sheets it opens: a symbol in the large-title size over
// one or two captions, centred in a fixed frame with the content inset inside it. White in the dark
// appearance, black at 0.5 in the light one; gray at 0.2 fills the whole frame while the pointer is over
// it; everything is clipped to a rounded rectangle of radius 10. A single click acts (clicked()). A
// disabled tile is drawn faded and takes neither clicks nor the hover.
//
// The hover flag changes at once (hoverChanged); the pointing-hand cursor follows on the next turn of
// the event loop, pushed and popped in balanced pairs: a tile hidden or destroyed while hovered pops what
// it pushed.

#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"

#include <QAbstractButton>
#include <QFont>
#include <QStringList>

namespace stagewright {

class CommandTile : public QAbstractButton {
    Q_OBJECT
public:
    // `captions`: one or two lines (an empty line keeps its place). `size` is the tile's fixed size;
    // `inset` pads the content on every edge inside it.
    CommandTile(const QString& symbol, const QStringList& captions, QSize size, int inset = 10,
                QWidget* parent = nullptr);
    ~CommandTile() override;

    QString symbol() const { return symbol_; }
    QStringList captions() const { return captions_; }
    int inset() const { return inset_; }

    // The captions' font (body by default).
    void setCaptionFont(const QFont& font);
    // The symbol's own box (by default a square of the large-title line height) and how it is coloured:
    // palette mode paints the inner layers in `secondary`.
    void setSymbolSize(QSize size);
    void setSymbolMode(SymbolMode mode, const QColor& secondary = QColor());
    // Only a click inside this rectangle acts (the whole tile when empty).
    void setActiveArea(const QRect& area);
    QRect activeArea() const { return activeArea_.isEmpty() ? rect() : activeArea_; }

    bool isHovered() const { return hovered_; }
    bool cursorPushed() const { return cursor_.isPushed(); }

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void setHovered(bool hovered);
    void applyCursor();

    QString symbol_;
    QStringList captions_;
    QSize size_;
    int inset_;
    QFont captionFont_;
    QSize symbolSize_;
    SymbolMode symbolMode_ = SymbolMode::monochrome;
    QColor symbolSecondary_;
    QRect activeArea_;
    bool hovered_ = false;
    PointingHandCursor cursor_;
};

} // namespace stagewright
