/*
 * Implements the image physics sheet: a modal dialog with a toolbar, a scrolling PhysicsCanvas and
 * a side panel, where collision shapes (edges, rectangles, circles and polygons) are drawn over an
 * element and saved. The canvas turns mouse positions into offsets from its centre with y up, and
 * forwards presses, drags and releases to the sheet. The sheet runs the stagewright tool functions
 * on its state_, repaints only the affected region and rebuilds the shape list. The canvas reads
 * scale, alpha, flips and selection straight from the sheet's public fields, and caches the faded,
 * mirrored background picture chosen in the side panel. Apply stores the shapes and either closes
 * or shows an alert, and the presenter functions create the sheet and keep a presented binding in
 * step.
 */
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/physicsListView.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/sidePhysicsView.h"

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Extensions/textparsers.h"
#include "platform/foundation/numbertext.h"
#include "platform/foundation/output.h"

#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

namespace stagewright {

namespace {

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// A one-point line in the separator colour.
class Divider : public QWidget {
public:
    // A fixed height of one pixel; the width comes from the layout.
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is read from the theme on every paint, which is why changeEvent only needs to
        // call update on the dividers.
        painter.fillRect(rect(), Theme::color(ThemeRole::separator));
    }
};

// The divider row with its padding (top, leading, bottom, trailing).
QWidget* paddedDivider(QList<QWidget*>& dividers, int top, int leading, int bottom, int trailing) {
    // The padding is passed to setContentsMargins in left, top, right, bottom order. The line is
    // also recorded in dividers so the sheet can repaint it when the palette changes.
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(leading, top, trailing, bottom);
    auto* line = new Divider(row);
    layout->addWidget(line);
    dividers.push_back(line);
    return row;
}

} // namespace

// --- PhysicsCanvas

PhysicsCanvas::PhysicsCanvas(imagePhysicsView& sheet, QWidget* parent) : QWidget(parent), sheet_(sheet) {
    // Move events arrive even with no button held; mouseMoveEvent discards them unless a left
    // press started on the canvas.
    setMouseTracking(true);
    // The canvas has no size until setImage gives it the element image's size times the scale.
    setFixedSize(0, 0);
}

void PhysicsCanvas::setImage(const QImage& image, QSizeF pointSize) {
    image_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Clearing the key forces the cached displayed picture to be rebuilt on the next paint.
    pictureKey_ = {};
    pointSize_ = pointSize;
    updateGeometryForScale();
}

void PhysicsCanvas::setPicture(const QImage& picture, QSizeF pointSize) {
    picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    picturePointSize_ = pointSize;
    pictureKey_ = {};
    update();
}

void PhysicsCanvas::updateGeometryForScale() {
    // The scale string is parsed with two decimals. For example, a 200×100 point image at "1.50"
    // becomes a 300×150 canvas after lround.
    const double s = toFloat(sheet_.scaleValue.toStdString(), 2);
    setFixedSize(int(std::lround(pointSize_.width() * s)), int(std::lround(pointSize_.height() * s)));
    update();
}

CGPoint PhysicsCanvas::canvasPoint(QPointF position) const {
    // The position and the canvas size are rounded to whole numbers before the origin is moved to
    // the centre and y is turned upwards.
    const auto whole = [](double v) { return trovalinth::rounded(v, 0); };
    // For example, on a 300×150 canvas a press at (200.4, 50.6) gives (200 − 150, 75 − 51) = (50,
    // 24), in canvas pixels; scale and flips are not applied here.
    return {whole(position.x()) - whole(width()) * 0.5, whole(height()) * 0.5 - whole(position.y())};
}

QPointF PhysicsCanvas::displayPoint(CGPoint point) const {
    const double s = toFloat(sheet_.scaleValue.toStdString(), 2);
    const double fx = sheet_.flipImageHorizontalValue ? -1 : 1;
    const double fy = sheet_.flipImageVerticalValue ? -1 : 1;
    // Maps shape coordinates to widget pixels. For example, at scale 2 with a horizontal flip on a
    // 300×150 canvas, the point (10, 5) lands at (150 − 20, 75 − 10) = (130, 65).
    return {width() / 2.0 + s * fx * point.x, height() / 2.0 - s * fy * point.y};
}

QRect PhysicsCanvas::shapeBounds(const physicsElement& shape) const {
    std::vector<CGPoint> corners;
    // The corners collected for each type feed pointsBounds. A none shape, or a polygon with no
    // points, gives no corners and so an empty rectangle.
    switch (shape.type) {
    case physicsType::edge:
        corners = {shape.startPoint, shape.endPoint};
        break;
    case physicsType::rect:
        corners = {{shape.center.x - shape.size.width / 2, shape.center.y - shape.size.height / 2},
                   {shape.center.x + shape.size.width / 2, shape.center.y + shape.size.height / 2}};
        break;
    case physicsType::radius:
        corners = {{shape.center.x - shape.radius, shape.center.y - shape.radius},
                   {shape.center.x + shape.radius, shape.center.y + shape.radius}};
        break;
    case physicsType::polygon:
        for (const auto& vertex : shape.points)
            corners.push_back(vertex.point);
        break;
    case physicsType::none:
        break;
    }
    return pointsBounds(corners);
}

QRect PhysicsCanvas::pointsBounds(const std::vector<CGPoint>& corners) const {
    if (corners.empty()) return {};
    // displayPoint for every corner, with the scale and flips read once.
    const double s = toFloat(sheet_.scaleValue.toStdString(), 2);
    const double fx = sheet_.flipImageHorizontalValue ? -1 : 1;
    const double fy = sheet_.flipImageVerticalValue ? -1 : 1;
    // The sentinels start inverted, so the first corner sets all four edges.
    double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
    double top = left, bottom = right;
    for (const auto& corner : corners) {
        const double x = width() / 2.0 + s * fx * corner.x, y = height() / 2.0 - s * fy * corner.y;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The outline's width and the first-vertex handle, scaled.
    const double margin = 8 * std::max(1.0, s);
    return QRectF(QPointF(left, top), QPointF(right, bottom))
        .adjusted(-margin, -margin, margin, margin)
        .toAlignedRect();
}

// Called through the side panel's callback after a shape's fields change; it finds the shape now
// and as it was last painted, and repaints only the difference.
void PhysicsCanvas::shapeEdited(const UUID& id) {
    const auto& shapes = sheet_.state().physicsElements;
    const auto shape =
        std::find_if(shapes.begin(), shapes.end(), [&](const physicsElement& s) { return s.id == id; });
    const auto shown =
        std::find_if(painted_.begin(), painted_.end(), [&](const Painted& p) { return p.id == id; });
    QRect dirty;
    // The vertex-by-vertex path applies only when the same polygon is still present with the same
    // number of vertices. Any added, removed or retyped shape, or any change in vertex count,
    // falls to the whole-bounds case below.
    if (shape != shapes.end() && shown != painted_.end() && shape->type == physicsType::polygon &&
        shape->points.size() == shown->vertices.size()) {
        // The outline is drawn vertex to vertex and closes back to the first: a vertex that moved changes
        // the two edges meeting there (the first and the last vertex are neighbours), and the joins at
        // either end of them.
        const auto& now = shape->points;
        const auto& before = shown->vertices;
        const size_t n = now.size();
        for (size_t i = 0; i < n; ++i) {
            if (now[i].point == before[i]) continue;
            std::vector<CGPoint> around;
            // The indices wrap. In a 4-vertex polygon, a move of vertex 0 takes vertices 3, 0 and
            // 1, both before and now, into the dirty area. With a single vertex, all three indices
            // are 0.
            for (const size_t j : {(i + n - 1) % n, i, (i + 1) % n}) {
                around.push_back(before[j]);
                around.push_back(now[j].point);
            }
            dirty = dirty.united(pointsBounds(around));
        }
    } else {
        // What the shape covered when last painted, and what it covers now.
        if (shown != painted_.end()) dirty = shown->bounds;
        if (shape != shapes.end()) dirty = dirty.united(shapeBounds(*shape));
    }
    // An empty dirty rectangle (for example, a shape that is neither present nor painted) requests
    // no repaint at all.
    if (!dirty.isEmpty()) update(dirty);
}

// paint is const, yet it refreshes the picture cache and painted_ as side effects of drawing.
void PhysicsCanvas::paint(QPainter& painter) const {
    // The part of the canvas being painted (all of it without a clip).
    const std::optional<QRect> painting =
        painter.hasClipping() ? std::optional<QRect>(painter.clipBoundingRect().toAlignedRect())
                              : std::nullopt;
    const double s = toFloat(sheet_.scaleValue.toStdString(), 2);
    const double a = toFloat(sheet_.alphaValue.toStdString(), 2);
    // The picture as displayed (scaled, mirrored, faded) is kept until one of those changes.
    const PictureKey key{s, a, sheet_.flipImageHorizontalValue, sheet_.flipImageVerticalValue, size()};
    // The key includes the canvas size, so a rescale, a fade change, a flip or a resize each
    // rebuild the cached picture once.
    if (!picture_.isNull() && !(key == pictureKey_)) {
        displayedPicture_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        displayedPicture_.fill(Qt::transparent);
        QPainter picture(&displayedPicture_);
        picture.translate(width() / 2.0, height() / 2.0);
        // A negative scale about the centre mirrors the picture in place.
        picture.scale(s * (key.flipH ? -1 : 1), s * (key.flipV ? -1 : 1));
        // The picture only fades; the shapes never do.
        picture.setOpacity(a);
        // At its own size, centred on the canvas.
        picture.drawImage(QRectF(-picturePointSize_.width() / 2, -picturePointSize_.height() / 2,
                                 picturePointSize_.width(), picturePointSize_.height()),
                          picture_);
        picture.end();
        pictureKey_ = key;
    }
    // The cached picture is already canvas-sized, so it is drawn unscaled at the widget's origin.
    if (!picture_.isNull()) painter.drawImage(QPointF(0, 0), displayedPicture_);
    // The shapes in shape coordinates about the centre, y up, scaled and mirrored.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(s * (sheet_.flipImageHorizontalValue ? -1 : 1),
                  s * (sheet_.flipImageVerticalValue ? -1 : 1));
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter's y axis points down, so shape y values are negated.
    const auto at = [](CGPoint p) { return QPointF(p.x, -p.y); };
    const QColor red(255, 59, 48);
    // Only the shapes that reach the part being painted are drawn; every shape shown is remembered
    // with what it covers, so an edit repaints only where the shape was and now is.
    painted_.clear();
    std::vector<const physicsElement*> drawn;
    for (const auto& shape : sheet_.state().physicsElements) {
        // With display-only-selected on, every other shape is skipped both here and in handleAt,
        // so hidden shapes have no handles either.
        if (sheet_.displayOnylSelectedPhysics && shape.id != sheet_.selectedRow) continue;
        const QRect bounds = shapeBounds(shape);
        std::vector<CGPoint> vertices;
        if (shape.type == physicsType::polygon)
            for (const auto& vertex : shape.points)
                vertices.push_back(vertex.point);
        // painted_ records every shown shape, not just those inside the clip, so shapeEdited knows
        // each shape's previous extent even if the last paint was partial.
        painted_.push_back({shape.id, bounds, std::move(vertices)});
        if (!painting || painting->intersects(bounds)) drawn.push_back(&shape);
    }
    for (const physicsElement* each : drawn) {
        const physicsElement& shape = *each;
        const bool selected = shape.id == sheet_.selectedRow;
        QColor colour = red;
        // Unselected shapes are drawn at 40% opacity; the selected one is drawn fully opaque.
        if (!selected) colour.setAlphaF(0.4);
        QPen pen(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (shape.type) {
        case physicsType::edge:
            painter.drawLine(at(shape.startPoint), at(shape.endPoint));
            break;
        case physicsType::rect: {
            const QPointF c = at(shape.center);
            painter.drawRect(QRectF(c.x() - shape.size.width / 2, c.y() - shape.size.height / 2,
                                    shape.size.width, shape.size.height));
            break;
        }
        case physicsType::radius:
            // Around the stored centre, where the engine places the circle.
            painter.drawEllipse(at(shape.center), shape.radius, shape.radius);
            break;
        case physicsType::polygon: {
            // A polygon with no points draws neither its handle nor an outline.
            if (shape.points.empty()) break;
            const QPointF first = at(shape.points.front().point);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            // This dot of radius 5 is the first-vertex handle that handleAt hit-tests, at 5 ×
            // scale display pixels.
            painter.drawEllipse(first, 5, 5);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            QPainterPath path(first);
            for (const auto& vertex : shape.points)
                path.lineTo(at(vertex.point));
            // Every polygon but the one being drawn is closed: its last side runs back to the first vertex.
            const bool beingDrawn =
                sheet_.state().pathCurrentlyOpen && shape.id == sheet_.state().activePhysicsId;
            if (!beingDrawn) path.closeSubpath();
            painter.drawPath(path);
            break;
        }
        case physicsType::none:
            break;
        }
    }
}

void PhysicsCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void PhysicsCanvas::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    QPointer<PhysicsCanvas> self(this);
    // The sheet's flag is set on the next event-loop turn. It reads hovered_ when the timer fires,
    // so an enter quickly followed by a leave ends with false. The QPointer skips the update if
    // the canvas is gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self) self->sheet_.imageViewHovered = self->hovered_;
    });
    QWidget::enterEvent(event);
}

void PhysicsCanvas::leaveEvent(QEvent* event) {
    hovered_ = false;
    QPointer<PhysicsCanvas> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->sheet_.imageViewHovered = self->hovered_;
    });
    QWidget::leaveEvent(event);
}

std::optional<size_t> PhysicsCanvas::handleAt(QPointF position) const {
    const auto& shapes = sheet_.state().physicsElements;
    const double s = toFloat(sheet_.scaleValue.toStdString(), 2);
    // The search runs from the last shape to the first, so where handles overlap, the one painted
    // on top wins.
    for (size_t i = shapes.size(); i-- > 0;) {
        const auto& shape = shapes[i];
        if (shape.type != physicsType::polygon || shape.points.empty()) continue;
        if (sheet_.displayOnylSelectedPhysics && shape.id != sheet_.selectedRow) continue;
        const QPointF centre = displayPoint(shape.points.front().point);
        // For example, at scale 2 a press within 10 pixels of the handle's centre counts as a hit.
        if (QLineF(centre, position).length() <= 5 * s) return i;
    }
    return std::nullopt;
}

void PhysicsCanvas::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Presses with other buttons, or outside the canvas, start nothing, and pressed_ stays false
    // for the following moves and release.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    pressed_ = true;
    pressedHandle_.reset();
    // The id of the handle under the press is remembered, so the release can check that it ended
    // on the same polygon's handle.
    if (const auto handle = handleAt(event->position()))
        pressedHandle_ = sheet_.state().physicsElements[*handle].id;
    sheet_.toolMouseDown(canvasPoint(event->position()));
}

void PhysicsCanvas::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // Only while the left button is held over the picture.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || !rect().contains(event->position().toPoint()))
        return;
    sheet_.toolMouseDragged(canvasPoint(event->position()));
}

void PhysicsCanvas::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // The pressed handle is cleared even when the release falls outside the canvas and returns
    // early below.
    const std::optional<UUID> pressedHandle = std::exchange(pressedHandle_, std::nullopt);
    if (!rect().contains(event->position().toPoint())) return;
    // A tap on the first-vertex handle of the polygon being drawn closes it, and adds no vertex: the
    // outline runs back to the first one by itself. Any other release is the tool's.
    const std::optional<size_t> handle = handleAt(event->position());
    const auto& state = sheet_.state();
    // Closing needs the press and the release on the same handle, and that polygon must be the one
    // still open.
    if (handle && state.physicsElements[*handle].id == pressedHandle && state.pathCurrentlyOpen &&
        state.physicsElements[*handle].id == state.activePhysicsId) {
        sheet_.closePolygon(*handle);
        return;
    }
    sheet_.toolMouseUp(canvasPoint(event->position()));
}

// --- imagePhysicsView

imagePhysicsView::imagePhysicsView(std::shared_ptr<projectTab> selectedTab, SceneSettings& settings,
                                   Mode mode, Binding<bool> isDark, Binding<bool> isImagePhysicsPresented,
                                   QWidget* parent)
    : QDialog(parent), selectedTab_(std::move(selectedTab)), settings_(settings), mode_(mode),
      isDark_(std::move(isDark)), isImagePhysicsPresented_(std::move(isImagePhysicsPresented)) {
    // The mode's flags are copied into the shared state before anything reads it.
    state_.editBaseElement = mode_.editBaseElement;
    state_.editAnimationElement = mode_.editAnimationElement;
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Image Physics"));
    setFixedSize(frameSize(mode_));
    // The layout is built before applyAppearance and the loads, because those use sidePanel_,
    // sidePhysics_ and canvas_.
    buildLayout();
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyAppearance(); });
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] { applyAppearance(); });
    applyAppearance();
    loadPhysics();
    reloadCanvasImage();
}

imagePhysicsView::~imagePhysicsView() = default;

QSize imagePhysicsView::frameSize(const Mode& mode) {
    // The sheet is 1100×600 when editing a base or animation element, and 900×600 otherwise.
    return mode.editBaseElement || mode.editAnimationElement ? QSize(1100, 600) : QSize(900, 600);
}

void imagePhysicsView::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header: title, space, side-panel button.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 20, 0);
    title_ = new QLabel(QStringLiteral("Image Physics"), this);
    title_->setFont(Theme::font(TextStyle::title));
    title_->setContentsMargins(0, 10, 0, 10);
    header->addWidget(title_);
    header->addStretch(1);
    sidePanelButton_ =
        new PhysicsTileButton(QStringLiteral("sidebar.squares.right"), QString(), QSize(44, 40), this);
    sidePanelButton_->setToolTip(QStringLiteral("Show or hide the side panel"));
    connect(sidePanelButton_, &QAbstractButton::clicked, this,
            [this] { setInspectorPresented(!isInspectorPresented_); });
    header->addWidget(sidePanelButton_);
    root->addLayout(header);
    root->addWidget(paddedDivider(dividers_, 0, 0, 0, 0));

    // The toolbar is handed the active type and the alpha and scale strings of this sheet.
    toolbar_ = new navBarViewType(state_.activeType, alphaValue, scaleValue, mode_.editBaseElement, this);
    connect(toolbar_, &navBarViewType::insertClicked, this, [this] {
        // The tools draw only at the picture's own scale.
        if (scaleValue == QStringLiteral("1.00") && !allowScaledEdit) toolbar_->toggleInsertPopover();
    });
    connect(toolbar_, &navBarViewType::toolChosen, this, &imagePhysicsView::setActiveType);
    connect(toolbar_, &navBarViewType::alphaChosen, this, &imagePhysicsView::setAlphaValue);
    connect(toolbar_, &navBarViewType::scaleChosen, this, [this](const QString& value) {
        if (value == scaleValue) return;
        setScaleValue(value);
        // Leaving scale 1.00 also drops the active tool, so no drawing continues at another scale.
        if (value != QStringLiteral("1.00") && !allowScaledEdit) setActiveType(insertType::none);
    });
    connect(toolbar_, &navBarViewType::flipHorizontalChosen, this, &imagePhysicsView::setFlipHorizontal);
    connect(toolbar_, &navBarViewType::flipVerticalChosen, this, &imagePhysicsView::setFlipVertical);
    connect(toolbar_, &navBarViewType::displayOnlySelectedChosen, this,
            &imagePhysicsView::setDisplayOnlySelected);
    connect(toolbar_->applyButton(), &QAbstractButton::clicked, this, &imagePhysicsView::apply);
    connect(toolbar_->cancelButton(), &QAbstractButton::clicked, this, &imagePhysicsView::cancel);
    root->addWidget(toolbar_);
    root->addWidget(paddedDivider(dividers_, 5, 20, 10, 20));

    // Content: the canvas area (scrolling both ways) beside the side panel.
    auto* content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    canvasArea_ = new ScrollArea(ScrollArea::Kind::canvas, this);
    canvasArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    canvasArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    canvasArea_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    canvas_ = new PhysicsCanvas(*this);
    canvasArea_->setWidget(canvas_);
    content->addWidget(canvasArea_, 1);

    sidePanel_ = new QWidget(this);
    sidePanel_->setFixedWidth(sidePanelWidth(mode_));
    auto* side = new QVBoxLayout(sidePanel_);
    side->setContentsMargins(0, 8, 0, 8);
    side->setSpacing(0);
    // The selection binding writes through setSelectedRow, so the canvas repaints. Field edits
    // call shapeEdited for a partial repaint, and a picture change reloads the background.
    sidePhysics_ = new sidePhysicsView(
        settings_, state_,
        Binding<UUID>([this] { return selectedRow; }, [this](const UUID& id) { setSelectedRow(id); }),
        mode_.allowDropImages, [this](const UUID& shape) { canvas_->shapeEdited(shape); },
        [this] { reloadDisplayedPicture(); }, sidePanel_);
    side->addWidget(sidePhysics_, 1);
    content->addWidget(sidePanel_);
    root->addLayout(content, 1);
}

void imagePhysicsView::applyAppearance() {
    // The sheet follows its dark binding; the binding of the shared settings moves every window.
    const bool dark = isDark_.isValid() ? isDark_.get() : Theme::isDark();
    setPalette(Theme::palette(dark));
    QPalette side = Theme::palette(dark);
    side.setColor(QPalette::Window, Theme::color(ThemeRole::underPageBackground, dark));
    side.setColor(QPalette::Base, Theme::color(ThemeRole::underPageBackground, dark));
    sidePanel_->setAutoFillBackground(true);
    sidePanel_->setPalette(side);
    sidePhysics_->setPalette(side);
    QPalette canvasPalette = Theme::palette(dark);
    canvasPalette.setColor(QPalette::Window, Theme::color(ThemeRole::windowBackground, dark));
    canvasArea_->setPalette(canvasPalette);
    update();
}

void imagePhysicsView::changeEvent(QEvent* event) {
    // Dividers take their colour from the theme at paint time, so palette and style changes only
    // need a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        for (QWidget* line : dividers_)
            line->update();
    }
    QDialog::changeEvent(event);
}

void imagePhysicsView::setInspectorPresented(bool presented) {
    // A repeated value changes nothing.
    if (isInspectorPresented_ == presented) return;
    isInspectorPresented_ = presented;
    sidePanel_->setVisible(presented);
}

QMessageBox* imagePhysicsView::failureAlert() const {
    return failureAlert_.data();
}

PhysicsTileButton* imagePhysicsView::applyButton() const {
    return toolbar_->applyButton();
}

PhysicsTileButton* imagePhysicsView::cancelButton() const {
    return toolbar_->cancelButton();
}

void imagePhysicsView::setActiveType(insertType tool) {
    // The state's active type is set first, then the toolbar is refreshed from it, so the toolbar
    // shows what the state holds.
    stagewright::setActiveType(state_, tool);
    toolbar_->refresh(state_.activeType);
}

void imagePhysicsView::setAlphaValue(const QString& value) {
    alphaValue = value;
    canvas_->update();
}

void imagePhysicsView::setScaleValue(const QString& value) {
    scaleValue = value;
    canvas_->updateGeometryForScale();
}

void imagePhysicsView::setFlipHorizontal(bool flipped) {
    flipImageHorizontalValue = flipped;
    canvas_->update();
}

void imagePhysicsView::setFlipVertical(bool flipped) {
    flipImageVerticalValue = flipped;
    canvas_->update();
}

void imagePhysicsView::setDisplayOnlySelected(bool only) {
    displayOnylSelectedPhysics = only;
    canvas_->update();
}

void imagePhysicsView::setSelectedRow(const UUID& id) {
    selectedRow = id;
    canvas_->update();
    UpdatePass::shared().request();
}

void imagePhysicsView::toolMouseDown(CGPoint p) {
    // A press repaints the whole canvas and the list only when the tool added a shape.
    const size_t before = state_.physicsElements.size();
    stagewright::toolMouseDown(state_, p);
    if (state_.physicsElements.size() != before) shapesChanged(canvas_->rect());
}

void imagePhysicsView::toolMouseDragged(CGPoint p) {
    const auto active = std::find_if(state_.physicsElements.begin(), state_.physicsElements.end(),
                                     [&](const physicsElement& s) { return s.id == state_.activePhysicsId; });
    // With no active shape, a drag does nothing.
    if (active == state_.physicsElements.end()) return;
    // The bounds are taken before the tool moves the shape, so the region it leaves is repainted
    // too.
    const QRect before = canvas_->shapeBounds(*active);
    stagewright::toolMouseDragged(state_, p);
    // Only the region the shape left and the one it now covers are painted again.
    canvas_->update(before.united(canvas_->shapeBounds(*active)));
}

void imagePhysicsView::toolMouseUp(CGPoint p) {
    stagewright::toolMouseUp(state_, p);
    // A release always rebuilds the list and repaints the whole canvas.
    shapesChanged(canvas_->rect());
}

void imagePhysicsView::closePolygon(size_t index) {
    // Nothing is repainted if the state refused to close the polygon.
    if (stagewright::closePolygon(state_, index)) shapesChanged(canvas_->rect());
}

void imagePhysicsView::shapesChanged(const QRect& dirty) {
    refreshShapeList();
    canvas_->update(dirty);
}

physicsListView* imagePhysicsView::shapeList() const {
    return sidePhysics_->list();
}

void imagePhysicsView::loadPhysics() {
    // The shapes are loaded at most once per sheet.
    if (loaded_) return;
    loaded_ = true;
    // The shapes come from the sheet's own tab and from the settings' currently selected tab.
    stagewright::loadPhysics(state_, selectedTab_.get(), settings_.selectedProjectTab().get());
    refreshShapeList();
    sidePhysics_->rebuildThumbnails();
    reloadDisplayedPicture();
}

void imagePhysicsView::refreshShapeList() {
    // The rows follow the list in the next pass (and now, so the list never lags behind the canvas).
    sidePhysics_->list()->rebuild();
    UpdatePass::shared().request();
}

void imagePhysicsView::reloadDisplayedPicture() {
    // The picture at the chosen position of the list, at the size the sheet loads pictures at; none
    // while the list is empty.
    const auto& list = state_.imageList;
    const int64_t at = state_.imageIdSelected;
    // For example, an imageIdSelected of −1, or one past the end of the list, clears the picture.
    if (list.empty() || at < 0 || at >= static_cast<int64_t>(list.size())) {
        shownPicture_.reset();
        canvas_->setPicture(QImage(), QSizeF(0, 0));
        return;
    }
    const std::string& path = list[size_t(at)];
    // Choosing the path already shown loads nothing. shownPicture_ is reset whenever the picture
    // is cleared, so choosing the same path again afterwards reloads it.
    if (shownPicture_ && *shownPicture_ == path) return;
    shownPicture_ = path;
    const std::optional<NSImage> picture = loadNSImagePreview(path, false, state_.imageSize);
    if (!picture || !picture->hasRepresentation()) {
        canvas_->setPicture(QImage(), QSizeF(0, 0));
        return;
    }
    canvas_->setPicture(picture->representation(), QSizeF(picture->size().width, picture->size().height));
}

void imagePhysicsView::reloadCanvasImage() {
    const std::string name = physicsPictureName(selectedTab_.get(), mode_.editAnimationElement);
    const sceneObjectType kind = selectedTab_ ? selectedTab_->selectedObject().type : sceneObjectType::none;
    std::optional<NSImage> picture;
    try {
        // The load runs inside the workspace's security scope. Any exception is printed and leaves
        // picture empty, which is handled below.
        permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, [&] {
            picture = loadElementImage(name, std::string("png"), kind, false, false, state_.imageSize);
        });
    } catch (const std::exception& error) {
        platform::printLine(std::string("loadNSImagePreview: ") + error.what());
    }
    // A missing or empty image leaves the canvas at zero size.
    if (!picture || picture->representation().isNull()) {
        canvas_->setImage(QImage(), QSizeF(0, 0));
        return;
    }
    canvas_->setImage(picture->representation(), QSizeF(picture->size().width, picture->size().height));
}

void imagePhysicsView::apply() {
    const PhysicsApplyResult result = applyPhysics(state_, settings_.selectedProjectTab().get());
    // Only a stored result closes the sheet, with accept.
    if (result.stored) {
        close(true);
        return;
    }
    // The sheet stays open, so Save can be tried again or cancelled.
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("The shapes could not be saved"),
                                  QStringLiteral("\u201C%1\u201D could not be written: %2")
                                      .arg(qtext(result.fileName), qtext(result.reason)),
                                  QMessageBox::Ok, this);
    alert->setInformativeText(
        QStringLiteral("The file and the definition are as they were, and your shapes are still here. Try "
                       "again, or cancel."));
    // The alert deletes itself when closed. failureAlert() returns it while it is open.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    setAlertMinimumWidth(alert, 420);
    failureAlert_ = alert;
    alert->open();
}

void imagePhysicsView::cancel() {
    close(false);
}

void imagePhysicsView::close(bool stored) {
    // The presented binding is cleared before accept or reject, so the presenter's finished
    // handler finds it already false.
    if (isImagePhysicsPresented_.isValid()) isImagePhysicsPresented_.set(false);
    if (stored)
        accept();
    else
        reject();
}

// --- presenters

namespace {

imagePhysicsView* present(std::shared_ptr<projectTab> tab, SceneSettings& settings,
                          imagePhysicsView::Mode mode, Binding<bool> isDark, Binding<bool> presented,
                          QWidget* parent) {
    // Without a tab, no sheet is created and the caller gets null.
    if (!tab) return nullptr;
    auto* sheet = new imagePhysicsView(std::move(tab), settings, mode, std::move(isDark), presented, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Esc and every other dismissal clear the presenter's flag too.
    QObject::connect(sheet, &QDialog::finished, sheet, [presented] {
        if (presented.isValid() && presented.get()) presented.set(false);
    });
    // The flag is raised before the window-modal sheet is opened.
    if (presented.isValid()) presented.set(true);
    sheet->open();
    return sheet;
}

Binding<bool> settingsDark(SceneSettings& settings) {
    // Reads and writes the settings' own dark flag, so every sheet bound this way follows one
    // shared value.
    return Binding<bool>::of(&settings, &SceneSettings::isDark, &SceneSettings::setIsDark);
}

} // namespace

imagePhysicsView* presentImagePhysicsForElement(SceneSettings& settings,
                                                Binding<bool> isImagePhysicsPresented, QWidget* parent) {
    // Uses the settings' selected tab, with the dark state bound to the settings.
    return present(settings.selectedProjectTab(), settings, {false, false, false}, settingsDark(settings),
                   std::move(isImagePhysicsPresented), parent);
}

imagePhysicsView* presentImagePhysicsForBaseElement(SceneSettings& settings, Binding<bool> isDark,
                                                    Binding<bool> isImagePhysicsPresented, QWidget* parent) {
    // The base-element sheet takes its dark state from the caller's binding instead of the
    // settings.
    return present(settings.selectedProjectTab(), settings, {true, false, true}, std::move(isDark),
                   std::move(isImagePhysicsPresented), parent);
}

imagePhysicsView* presentImagePhysicsForCycleEnd(SceneSettings& settings, std::shared_ptr<projectTab> tab,
                                                 Binding<bool> isImagePhysicsPresented, QWidget* parent) {
    // The cycle-end sheet is given its tab directly, not the settings' selected one.
    return present(std::move(tab), settings, {false, true, true}, settingsDark(settings),
                   std::move(isImagePhysicsPresented), parent);
}

} // namespace stagewright
