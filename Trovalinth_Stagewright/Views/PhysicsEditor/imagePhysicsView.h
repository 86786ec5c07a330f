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
#include "Trovalinth_Stagewright/Views/PhysicsEditor/navBarViewType.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class imagePhysicsView;
class physicsListView;
class projectTab;
class sidePhysicsView;

// The picture with the shapes over it, w x s by h x s points, scaled about its centre and mirrored by
// the flips. It takes the pointer itself: a left press, drag or release over the picture reaches the
// sheet's tools in shape coordinates; everything goes away with the sheet.
class PhysicsCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PhysicsCanvas(imagePhysicsView& sheet, QWidget* parent = nullptr);
    // The canvas image, whose size in points (w, h) is the canvas's size.
    void setImage(const QImage& image, QSizeF pointSize);
    // The displayed picture (the chosen entry of the picture list), drawn at its own size in points,
    // centred; a null image shows none.
    void setPicture(const QImage& picture, QSizeF pointSize);
    const QImage& picture() const { return picture_; }
    const QImage& image() const { return image_; }
    QSizeF pointSize() const { return pointSize_; }
    // Sizes the canvas for the sheet's scale.
    void updateGeometryForScale();
    bool imageViewHovered() const { return hovered_; }
    QSize sizeHint() const override { return size(); }

    // The pointer position in shape coordinates: whole window points from the canvas centre, y up.
    CGPoint canvasPoint(QPointF position) const;
    // Where a shape point shows on the canvas (scale and flips applied).
    QPointF displayPoint(CGPoint point) const;
    // The canvas area a shape covers (with its outline and handle), for repainting only that.
    QRect shapeBounds(const physicsElement& shape) const;
    // After an edit of the shape (or its removal): repaints where it was last painted and where it is now;
    // of a polygon that kept its vertex count, only the edges that meet at the vertices that moved.
    void shapeEdited(const UUID& id);
    // Paints the picture and the shapes.
    void paint(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The position in the list of the visible polygon whose first-vertex handle is under the point.
    std::optional<size_t> handleAt(QPointF position) const;
    // The canvas area around shape points (with the outline and handle margin).
    QRect pointsBounds(const std::vector<CGPoint>& points) const;

    // What the displayed picture was made for.
    struct PictureKey {
        double scale = -1;
        double alpha = -1;
        bool flipH = false;
        bool flipV = false;
        QSize size;
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };

    imagePhysicsView& sheet_;
    QImage image_;
    QSizeF pointSize_{0, 0};
    QImage picture_;
    QSizeF picturePointSize_{0, 0};
    mutable QImage displayedPicture_;
    mutable PictureKey pictureKey_;
    bool hovered_ = false;
    bool pressed_ = false;
    std::optional<UUID> pressedHandle_; // the polygon whose handle the press hit
    // The shapes shown at the last paint, with the canvas area each covered and, of a polygon, where its
    // vertices stood.
    struct Painted {
        UUID id;
        QRect bounds;
        std::vector<CGPoint> vertices;
    };
    mutable std::vector<Painted> painted_;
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
    QString alphaValue = QStringLiteral("1.0");
    QString scaleValue = QStringLiteral("1.00");
    bool allowScaledEdit = false;
    bool flipImageHorizontalValue = false;
    bool flipImageVerticalValue = false;
    bool displayOnylSelectedPhysics = false;
    UUID selectedRow;

    // The toolbar's settings; each repaints the canvas.
    void setActiveType(insertType tool);
    void setAlphaValue(const QString& value);
    void setScaleValue(const QString& value);
    void setFlipHorizontal(bool flipped);
    void setFlipVertical(bool flipped);
    void setDisplayOnlySelected(bool only);
    void setSelectedRow(const UUID& id);
    bool imageViewHovered = false;

    // The tools, with a point in shape coordinates (the canvas calls them while the pointer is over
    // the picture).
    void toolMouseDown(CGPoint p);
    void toolMouseDragged(CGPoint p);
    void toolMouseUp(CGPoint p);
    void closePolygon(size_t index);

    // Loads the picture list, the size and the shapes (once, when the sheet opens).
    void loadPhysics();
    // Loads the canvas image inside access to the workspace folder.
    void reloadCanvasImage();
    // Loads the displayed picture: the entry of the picture list at imageIdSelected.
    void reloadDisplayedPicture();
    // The Apply (Save) action: stores the shapes and closes the sheet, or keeps it open with an alert
    // when a base definition's list file could not be written.
    void apply();
    // Cancel: closes the sheet, storing nothing.
    void cancel();

    // Parts, for the tests and the screenshots.
    PhysicsCanvas* canvas() const { return canvas_; }
    PhysicsTileButton* sidePanelButton() const { return sidePanelButton_; }
    navBarViewType* toolbar() const { return toolbar_; }
    PhysicsTileButton* applyButton() const;
    PhysicsTileButton* cancelButton() const;
    QWidget* sidePanel() const { return sidePanel_; }
    sidePhysicsView* sidePhysics() const { return sidePhysics_; }
    QScrollArea* canvasArea() const { return canvasArea_; }
    physicsListView* shapeList() const;
    // The alert shown after a failed Save, while it is open.
    QMessageBox* failureAlert() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    void applyAppearance();
    void refreshShapeList();
    // After the tools changed the shapes: the list, and the canvas where `dirty` says.
    void shapesChanged(const QRect& dirty);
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
    navBarViewType* toolbar_ = nullptr;
    QList<QWidget*> dividers_;
    QScrollArea* canvasArea_ = nullptr;
    PhysicsCanvas* canvas_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    sidePhysicsView* sidePhysics_ = nullptr;
    std::optional<std::string> shownPicture_; // the path the displayed picture was loaded from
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
