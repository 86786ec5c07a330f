#pragma once
// The physics-shape sheet's toolbar: the insert button with its tool menu, the picture's opacity and
// scale, the two flips and "Display only selected", then Apply (Save) and Cancel. It holds no shape
// data and does not know the sheet: it shows what the sheet gives it and tells the sheet through its
// signals what the user chose.

#include "Trovalinth_Stagewright/Model/PhysicsShapes.h"

#include <QAbstractButton>
#include <QWidget>

class QComboBox;

namespace stagewright {

// A square-ish button face of the sheet: a symbol in the large-title size over a caption, white in the
// dark appearance and black at 50 % in the light one, gray at 20 % behind it while hovered.
class PhysicsTileButton : public QAbstractButton {
    Q_OBJECT
public:
    PhysicsTileButton(const QString& symbol, const QString& label, QSize size, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    // The fill while not hovered (gray at this opacity; none by default).
    void setRestingFill(qreal grayOpacity);
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QString symbol_;
    QSize size_;
    qreal restingFill_ = 0;
    bool hovered_ = false;
    bool cursorPushed_ = false;
};

// The tool menu: one 80 x 80 tile per tool; a tap chooses the tool and closes the menu. Shown as a
// popup anchored at the insert button; hiding it writes the toolbar's popover flag back.
class insertPhysicsMenuView : public QWidget {
    Q_OBJECT
public:
    explicit insertPhysicsMenuView(QWidget* parent = nullptr);
    const std::vector<insertItem>& items() const { return items_; }
    QList<PhysicsTileButton*> tiles() const { return tiles_; }

signals:
    void chosen(insertType tool);
    void hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<insertItem> items_;
    QList<PhysicsTileButton*> tiles_;
};

class navBarViewType : public QWidget {
    Q_OBJECT
public:
    // Starts with the sheet's tool, alpha and scale; `saves` names the Apply button Save.
    navBarViewType(insertType tool, const QString& alpha, const QString& scale, bool saves,
                   QWidget* parent = nullptr);

    // Shows the sheet's tool on the insert button's face.
    void refresh(insertType tool);
    // Opens the tool menu below the insert button, or closes it (the sheet decides when it may open).
    void toggleInsertPopover();

    PhysicsTileButton* insertButton() const { return insertButton_; }
    PhysicsTileButton* applyButton() const { return applyButton_; }
    PhysicsTileButton* cancelButton() const { return cancelButton_; }
    QComboBox* alphaMenu() const { return alpha_; }
    QComboBox* scaleMenu() const { return scale_; }
    QComboBox* flipHorizontalMenu() const { return flipHorizontal_; }
    QComboBox* flipVerticalMenu() const { return flipVertical_; }
    QComboBox* displayOnlySelectedMenu() const { return displayOnlySelected_; }
    insertPhysicsMenuView* insertMenu() const { return menu_; }
    bool showInsertPopover() const { return showInsertPopover_; }

    // The face of the insert button for a tool: symbol and label.
    static QString toolSymbol(insertType tool);
    static QString toolLabel(insertType tool);

signals:
    void insertClicked();
    void toolChosen(insertType tool);
    void alphaChosen(const QString& value);
    void scaleChosen(const QString& value);
    void flipHorizontalChosen(bool flipped);
    void flipVerticalChosen(bool flipped);
    void displayOnlySelectedChosen(bool only);

private:
    PhysicsTileButton* insertButton_ = nullptr;
    PhysicsTileButton* applyButton_ = nullptr;
    PhysicsTileButton* cancelButton_ = nullptr;
    QComboBox* alpha_ = nullptr;
    QComboBox* scale_ = nullptr;
    QComboBox* flipHorizontal_ = nullptr;
    QComboBox* flipVertical_ = nullptr;
    QComboBox* displayOnlySelected_ = nullptr;
    insertPhysicsMenuView* menu_ = nullptr;
    bool showInsertPopover_ = false;
};

} // namespace stagewright
