#pragma once
// The physics-shape sheet: the element's picture (or its cycle end's picture) with its collision shapes
// drawn over it, a toolbar that ends the editing with Apply (Save for a base definition) or Cancel, and
// a side panel. The sheet owns every edit until Apply stores it; Cancel discards it.
//
// Three presenters open it, each in its own mode: the property inspector (the selected element), the
// base-element sheet (the element's definition in the workspace list) and the cycle-end editor (the
// selected cycle-end entry). None opens it without a shown level tab.

#include "Trovalinth_Stagewright/Model/PhysicsShapeEditing.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <memory>

class QLabel;
class QListWidget;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class projectTab;

// A square-ish button face of the sheet: a symbol in the large-title size over a caption, white in the
// dark appearance and black at 50 % in the light one, gray at 20 % behind it while hovered.
class PhysicsTileButton : public QAbstractButton {
    Q_OBJECT
public:
    PhysicsTileButton(const QString& symbol, const QString& label, QSize size, QWidget* parent = nullptr);
    void setLabel(const QString& label);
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
    bool hovered_ = false;
    bool cursorPushed_ = false;
};

// The picture with the shapes over it, at the picture's size. Pointer input is taken here only, while
// the pointer is over the picture.
class PhysicsCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PhysicsCanvas(QWidget* parent = nullptr);
    void setImage(const QImage& image, QSize pointSize);
    const QImage& image() const { return image_; }
    void setShapes(const std::vector<physicsElement>* shapes, const UUID* selectedRow) {
        shapes_ = shapes;
        selectedRow_ = selectedRow;
        update();
    }
    bool imageViewHovered() const { return hovered_; }
    QSize sizeHint() const override { return pointSize_; }

signals:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage image_;
    QSize pointSize_{0, 0};
    const std::vector<physicsElement>* shapes_ = nullptr;
    const UUID* selectedRow_ = nullptr;
    bool hovered_ = false;
};

class imagePhysicsView : public QDialog {
    Q_OBJECT
public:
    struct Mode {
        bool editBaseElement = false;
        bool editAnimationElement = false;
        bool allowDropImages = false;
    };

    // `selectedTab` is the tab the sheet edits the selection of; `settings` gives the shown tab, which
    // loading and Apply read. `isDark` and `isImagePhysicsPresented` are the presenter's.
    imagePhysicsView(std::shared_ptr<projectTab> selectedTab, SceneSettings& settings, Mode mode,
                     Binding<bool> isDark, Binding<bool> isImagePhysicsPresented, QWidget* parent = nullptr);
    ~imagePhysicsView() override;

    // The sheet's frame: 900 x 600 from the inspector, 1100 x 600 from the other two presenters.
    static QSize frameSize(const Mode& mode);
    // The side panel's width: 560 with the picture column, 440 without.
    static int sidePanelWidth(const Mode& mode) { return mode.allowDropImages ? 560 : 440; }

    const Mode& mode() const { return mode_; }
    const PhysicsSheetState& state() const { return state_; }
    PhysicsSheetState& state() { return state_; }
    projectTab* selectedTab() const { return selectedTab_.get(); }

    // The view-local state the toolbar, canvas and side panel share.
    bool isInspectorPresented() const { return isInspectorPresented_; }
    void setInspectorPresented(bool presented);
    insertType activeType = insertType::edge;
    UUID activePhysicsId;
    bool pathCurrentlyOpen = false;
    QString alphaValue = QStringLiteral("1.0");
    QString scaleValue = QStringLiteral("1.00");
    bool allowScaledEdit = false;
    bool flipImageHorizontalValue = false;
    bool flipImageVerticalValue = false;
    bool displayOnylSelectedPhysics = false;
    UUID selectedRow;

    // Loads the picture list, the size and the shapes (once, when the sheet opens).
    void loadPhysics();
    // Loads the canvas picture inside access to the workspace folder.
    void reloadCanvasImage();
    // The Apply (Save) action: stores the shapes and closes the sheet, or keeps it open with an alert
    // when a base definition's list file could not be written.
    void apply();
    // Cancel: closes the sheet, storing nothing.
    void cancel();

    // Parts, for the tests and the screenshots.
    PhysicsCanvas* canvas() const { return canvas_; }
    PhysicsTileButton* sidePanelButton() const { return sidePanelButton_; }
    PhysicsTileButton* applyButton() const { return applyButton_; }
    PhysicsTileButton* cancelButton() const { return cancelButton_; }
    QWidget* sidePanel() const { return sidePanel_; }
    QScrollArea* canvasArea() const { return canvasArea_; }
    QListWidget* shapeList() const { return shapeList_; }
    // The alert shown after a failed Save, while it is open.
    QMessageBox* failureAlert() const { return failureAlert_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    void applyAppearance();
    void refreshShapeList();
    void close(bool stored);

    std::shared_ptr<projectTab> selectedTab_;
    SceneSettings& settings_;
    Mode mode_;
    Binding<bool> isDark_;
    Binding<bool> isImagePhysicsPresented_;
    PhysicsSheetState state_;
    bool isInspectorPresented_ = true;
    bool loaded_ = false;

    QLabel* title_ = nullptr;
    PhysicsTileButton* sidePanelButton_ = nullptr;
    PhysicsTileButton* applyButton_ = nullptr;
    PhysicsTileButton* cancelButton_ = nullptr;
    QList<QWidget*> dividers_;
    QScrollArea* canvasArea_ = nullptr;
    PhysicsCanvas* canvas_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    QLabel* sideTitle_ = nullptr;
    QListWidget* shapeList_ = nullptr;
    QPointer<QMessageBox> failureAlert_;
};

// The three presenters. Each opens the sheet window-modal over `parent` in its mode and returns it, or
// returns nullptr (and opens nothing) while no level tab is shown. The sheet deletes itself when it
// closes; `isImagePhysicsPresented` is set while it shows and cleared when it closes.
// The property inspector: the selected element, 900 x 600.
imagePhysicsView* presentImagePhysicsForElement(SceneSettings& settings,
                                                Binding<bool> isImagePhysicsPresented, QWidget* parent);
// The base-element sheet: the element's definition, 1100 x 600, with the sheet's own dark binding.
imagePhysicsView* presentImagePhysicsForBaseElement(SceneSettings& settings, Binding<bool> isDark,
                                                    Binding<bool> isImagePhysicsPresented, QWidget* parent);
// The cycle-end editor: the selected cycle-end entry of the editor's own tab, 1100 x 600.
imagePhysicsView* presentImagePhysicsForCycleEnd(SceneSettings& settings, std::shared_ptr<projectTab> tab,
                                                 Binding<bool> isImagePhysicsPresented, QWidget* parent);

} // namespace stagewright
