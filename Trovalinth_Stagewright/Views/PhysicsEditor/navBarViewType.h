#pragma once
// The physics-shape sheet's toolbar: the insert button with its tool menu, the picture's opacity and
// scale, the two flips and "Display only selected", then Apply (Save) and Cancel. It holds no shape
// data: every control reads and writes the sheet.

#include "Trovalinth_Stagewright/Model/PhysicsShapes.h"

#include <QWidget>

class QComboBox;

namespace stagewright {

class PhysicsTileButton;
class imagePhysicsView;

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
    explicit navBarViewType(imagePhysicsView& sheet, QWidget* parent = nullptr);

    // Follows the sheet's tool on the insert button's face.
    void refresh();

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

private:
    void toggleInsertPopover();
    void scaleChanged(const QString& value);

    imagePhysicsView& sheet_;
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
