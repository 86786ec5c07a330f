#pragma once
// The shape list of the physics-shape sheet: one row per shape of the sheet's working list, in list
// order. A row's header deletes the shape or opens and closes its field editors; a tap on the row's
// body selects the shape, which the canvas then draws in full red. Every editor writes straight into
// the shape it belongs to; the list is never re-sorted after an edit.
//
// Rows are kept by shape id and rebuilt only when the structure changes (a shape added or deleted, a
// row opened or closed, a polygon vertex added on the canvas); a value edit rebuilds nothing. A row
// whose shape is gone reads defaults and writes nothing until the next pass drops it.

#include "Trovalinth_Stagewright/Model/PhysicsShapeEditing.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/KeyedRows.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class TextLabel;
class customMultiSelectCombo;
class LabelledCGFloatStepper;
class LabelledPointStepper;
class LabelledSizeStepper;
class physicsListView;

// The display name of a kind in the list's header.
QString physicsTypeDisplayName(physicsType type);

// The shape a row edits, found by id (with the position it was last seen at as a first guess).
class PhysicsShapeRef {
public:
    PhysicsShapeRef(PhysicsSheetState* state, UUID id) : state_(state), id_(id) {}
    const UUID& id() const { return id_; }
    // The shape, or nullptr once it has left the list.
    physicsElement* get() const;
    // Its position in the list, if it is still there.
    std::optional<size_t> position() const;

private:
    PhysicsSheetState* state_;
    UUID id_;
    mutable size_t hint_ = 0;
};

// One row: the header line and, while the row is open, the field editors.
class PhysicsShapeRow : public QWidget {
    Q_OBJECT
public:
    PhysicsShapeRow(physicsListView& list, UUID id, QWidget* parent = nullptr);
    ~PhysicsShapeRow() override;

    const UUID& id() const { return shape_.id(); }
    bool isExpanded() const { return editors_ != nullptr; }
    bool isSelected() const;

    // Structure: opens or closes the editors to match `expanded`, and keeps a polygon's vertex editors
    // in step with its vertices.
    void sync(bool expanded);

    // Parts, for the tests.
    QToolButton* deleteButton() const { return deleteButton_; }
    QWidget* header() const { return header_; }
    TextLabel* kindLabel() const { return kindLabel_; }
    TextLabel* toggleLabel() const { return toggleLabel_; }
    QWidget* editors() const { return editors_; }
    // The captions of the open editors, top to bottom ("Action", "Frames affected", "Start point" ...).
    QStringList editorCaptions() const;
    customMultiSelectCombo* actionCombo() const { return actionCombo_; }
    QLineEdit* framesField() const { return framesField_; }
    QComboBox* directionMenu() const { return directionMenu_; }
    LabelledCGFloatStepper* radiusEditor() const { return radiusEditor_; }
    LabelledSizeStepper* sizeEditor() const { return sizeEditor_; }
    // The point editors in order: edge start and end, rectangle centre, or one per polygon vertex.
    std::vector<LabelledPointStepper*> pointEditors() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildEditors();
    void dropEditors();
    void syncVertices();
    QWidget* captionLine(const QString& caption, QWidget* parent);
    QWidget* pointBlock(const QString& caption, Binding<CGPoint> value, QWidget* parent);
    void refreshDirection();
    // A binding to one field of the shape; a write reaches the canvas at once.
    template <class T> Binding<T> field(T physicsElement::*member);
    Binding<CGPoint> vertex(const UUID& vertexId);

    physicsListView& list_;
    PhysicsShapeRef shape_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* header_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    TextLabel* kindLabel_ = nullptr;
    TextLabel* toggleLabel_ = nullptr;
    QWidget* editors_ = nullptr;
    customMultiSelectCombo* actionCombo_ = nullptr;
    QLineEdit* framesField_ = nullptr;
    QComboBox* directionMenu_ = nullptr;
    LabelledCGFloatStepper* radiusEditor_ = nullptr;
    LabelledSizeStepper* sizeEditor_ = nullptr;
    QVBoxLayout* vertexLayout_ = nullptr;
    std::unique_ptr<KeyedRows<UUID>> vertexRows_;
};

class physicsListView : public QWidget {
    Q_OBJECT
public:
    // `shapesEdited` runs after every write into the list (an edit or a deletion) with the shape written,
    // so the canvas redraws it at once.
    physicsListView(SceneSettings& settings, PhysicsSheetState& state, Binding<UUID> selectedRow,
                    std::function<void(const UUID&)> shapesEdited, QWidget* parent = nullptr);
    ~physicsListView() override;

    SceneSettings& settings() const { return settings_; }
    PhysicsSheetState& state() const { return state_; }
    UUID selectedRow() const { return selectedRow_.get(); }
    // The ids of the open rows, in the order they were opened.
    const std::vector<UUID>& showselectedRow() const { return showselectedRow_; }

    // A tap on a row's body.
    void selectShape(const UUID& id);
    // A tap on a row's header: opens or closes its editors.
    void toggleExpanded(const UUID& id);
    // The delete button: removes the shape at once; selection and open rows are left as they are.
    void deleteShape(const UUID& id);
    // Called by the editors after a write.
    void edited(const UUID& shape);

    // Rebuilds the rows from the list now (a pass does this too).
    void rebuild();

    // Parts, for the tests.
    size_t rowCount() const { return rows_ ? rows_->size() : 0; }
    PhysicsShapeRow* row(const UUID& id) const;
    // The row at a position of the list (nullptr past the end).
    PhysicsShapeRow* rowAt(size_t position) const;
    TextLabel* emptyText() const { return emptyText_; }

private:
    SceneSettings& settings_;
    PhysicsSheetState& state_;
    Binding<UUID> selectedRow_;
    std::function<void(const UUID&)> shapesEdited_;
    std::vector<UUID> showselectedRow_;
    UUID shownSelection_;
    QVBoxLayout* layout_ = nullptr;
    TextLabel* emptyText_ = nullptr;
    std::unique_ptr<KeyedRows<UUID>> rows_;
};

} // namespace stagewright
