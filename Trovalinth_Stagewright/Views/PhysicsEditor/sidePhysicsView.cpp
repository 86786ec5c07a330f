/*
 * Builds the physics sheet's side panel: an optional image column, a divider, and the scrolling
 * shape list. Images are added by dropping local files onto the drop target. The path is appended
 * to state_.imageList, and the thumbnail strip is rebuilt from that list. Each thumbnail holds its
 * position in the list. A tap stores that position as imageIdSelected, and the context menu's
 * Delete removes the image; both then call imageChanged_. rebuildThumbnails keeps a copy of the
 * list it last showed and recreates every thumbnail only when the list differs from that copy.
 */
#include "Trovalinth_Stagewright/Views/PhysicsEditor/sidePhysicsView.h"
#include "Trovalinth_Stagewright/Views/Foundation/SeparatorLine.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/physicsListView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "platform/foundation/output.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// This side is shared by the drop target and every thumbnail. The image column is 100 wide, so
// they sit inside it with room to spare.
constexpr int kThumbnailSide = 90;

} // namespace

// --- PhysicsDropTarget

PhysicsDropTarget::PhysicsDropTarget(std::function<bool(const QMimeData&)> dropped, QWidget* parent)
    : QWidget(parent), dropped_(std::move(dropped)) {
    setObjectName(QStringLiteral("imageDropTarget"));
    setFixedSize(kThumbnailSide, kThumbnailSide);
    setAcceptDrops(true);
}

// The first URL that is a local file with a non-empty path wins. Other URLs and any further files
// in the same drop are ignored.
std::optional<std::string> PhysicsDropTarget::droppedFilePath(const QMimeData& data) {
    if (!data.hasUrls()) return std::nullopt;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile().toStdString();
    return std::nullopt;
}

void PhysicsDropTarget::dragEnterEvent(QDragEnterEvent* event) {
    // The same test is used on enter and on move, so the drag is accepted only while it carries a
    // usable local file.
    if (event->mimeData() && droppedFilePath(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PhysicsDropTarget::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() && droppedFilePath(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PhysicsDropTarget::dropEvent(QDropEvent* event) {
    // The drop is accepted only when the callback says it used the data.
    if (event->mimeData() && dropped_ && dropped_(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PhysicsDropTarget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(plate, Theme::grayColor(0.2));
    painter.setPen(Theme::grayColor());
    painter.setFont(Theme::font(TextStyle::body));
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Drop Image Here"));
}

// --- PhysicsThumbnail

PhysicsThumbnail::PhysicsThumbnail(size_t position, QImage image, QWidget* parent)
    : QWidget(parent), position_(position), image_(std::move(image)) {
    setObjectName(QStringLiteral("imageThumbnail"));
    setFixedSize(kThumbnailSide, kThumbnailSide);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString());
}

QMenu* PhysicsThumbnail::makeContextMenu() {
    auto* menu = new QMenu(this);
    QAction* remove = menu->addAction(symbolIcon(QStringLiteral("minus.square")), QStringLiteral("Delete"));
    // The position is copied when the menu is built, and it stays correct because a change to the
    // list rebuilds all thumbnails.
    const size_t position = position_;
    connect(remove, &QAction::triggered, this, [this, position] { emit deleteRequested(position); });
    return menu;
}

void PhysicsThumbnail::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        // The signal fires on release, and only when the release lands inside the thumbnail.
        emit tapped(position_);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PhysicsThumbnail::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu();
    // The menu deletes itself when it closes, and popup returns at once without blocking.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void PhysicsThumbnail::paintEvent(QPaintEvent*) {
    // A thumbnail whose image failed to load paints nothing.
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to fit inside the frame, its aspect ratio kept.
    const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // For example, a 180×90 image in the 90×90 frame scales to 90×45 and is drawn 22.5 px down
    // from the top.
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter.drawImage(target, image_);
}

// --- sidePhysicsView

sidePhysicsView::sidePhysicsView(SceneSettings& settings, PhysicsSheetState& state, Binding<UUID> selectedRow,
                                 bool allowDropImages, std::function<void(const UUID&)> shapesEdited,
                                 std::function<void()> imageChanged, QWidget* parent)
    : QWidget(parent), state_(state), allowDropImages_(allowDropImages),
      imageChanged_(std::move(imageChanged)) {
    setObjectName(QStringLiteral("sidePhysicsView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without image drops, no image column or divider is built. strip_ is set only in
    // buildImageColumn, so rebuildThumbnails returns at once.
    if (allowDropImages_) {
        buildImageColumn();
        row->addWidget(imageColumn_);
        divider_ = new SeparatorLine(QSize(1, 400), this);
        row->addWidget(divider_, 0, Qt::AlignVCenter);
    }
    listArea_ = new ScrollArea(this);
    listArea_->setObjectName(QStringLiteral("shapeListArea"));
    listArea_->setWidgetResizable(true);
    listArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listArea_->setMaximumWidth(460);
    list_ = new physicsListView(settings, state_, std::move(selectedRow), std::move(shapesEdited));
    listArea_->setWidget(list_);
    row->addWidget(listArea_, 1);

    if (allowDropImages_) {
        // The thumbnails are rebuilt through the shared UpdatePass only when images are allowed.
        UpdatePass::shared().structure(this, "sidePhysicsView", [this] { rebuildThumbnails(); });
    }
}

sidePhysicsView::~sidePhysicsView() {
    UpdatePass::shared().release(this);
}

void sidePhysicsView::buildImageColumn() {
    imageColumn_ = new QWidget(this);
    imageColumn_->setObjectName(QStringLiteral("imageColumn"));
    imageColumn_->setFixedWidth(100);
    auto* column = new QVBoxLayout(imageColumn_);
    // Flexible space on the leading side: everything sits at the trailing edge.
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    dropTarget_ =
        new PhysicsDropTarget([this](const QMimeData& data) { return dropImage(data); }, imageColumn_);
    column->addWidget(dropTarget_, 0, Qt::AlignRight);

    auto* scroll = new ScrollArea(imageColumn_);
    scroll->setObjectName(QStringLiteral("thumbnailStrip"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    strip_ = new QVBoxLayout(content);
    strip_->setContentsMargins(0, 0, 0, 0);
    strip_->setSpacing(8);
    // The stretch goes in first. Thumbnails are inserted at index i ahead of it, so they stack
    // from the top and the stretch stays last.
    strip_->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

bool sidePhysicsView::dropImage(const QMimeData& data) {
    const std::optional<std::string> path = PhysicsDropTarget::droppedFilePath(data);
    if (!path) return false;
    // The new path is added to the list before the rebuild, so the strip shows it straight away
    // instead of waiting for the pass.
    appendImage(state_, *path);
    platform::printLine("Dropped file URL: " + *path);
    rebuildThumbnails();
    UpdatePass::shared().request();
    return true;
}

void sidePhysicsView::selectImage(size_t position) {
    if (position >= state_.imageList.size()) return;
    // Out-of-range positions are ignored above, so the stored index always falls inside the list
    // at the time it is set.
    state_.imageIdSelected = static_cast<int64_t>(position);
    if (imageChanged_) imageChanged_();
}

void sidePhysicsView::deleteImage(size_t position) {
    // A removal that fails changes nothing, rebuilds nothing and reports nothing.
    if (!removeImage(state_, position)) return;
    rebuildThumbnails();
    if (imageChanged_) imageChanged_();
    UpdatePass::shared().request();
}

void sidePhysicsView::rebuildThumbnails() {
    if (!strip_) return;
    // The first call always builds, even for an empty list, because thumbnailsBuilt_ starts false.
    // After that, a list equal to the copy leaves the strip alone.
    if (thumbnailsBuilt_ && shownList_ == state_.imageList) return;
    thumbnailsBuilt_ = true;
    shownList_ = state_.imageList;
    for (PhysicsThumbnail* thumbnail : thumbnails_) {
        // Old thumbnails are hidden and taken out of the layout at once, and destroyed later by
        // the event loop.
        thumbnail->hide();
        strip_->removeWidget(thumbnail);
        thumbnail->deleteLater();
    }
    thumbnails_.clear();
    for (size_t i = 0; i < shownList_.size(); ++i) {
        QImage image;
        // A path that does not load gives a null QImage. The thumbnail is still made at index i,
        // so every later thumbnail keeps a position that matches the list.
        if (const auto picture = loadViewImage(shownList_[i])) image = picture->representation();
        auto* thumbnail = new PhysicsThumbnail(i, image, strip_->parentWidget());
        connect(thumbnail, &PhysicsThumbnail::tapped, this, [this](size_t at) { selectImage(at); });
        // The rebuild that a deletion causes deletes the thumbnails (and their menus) later, never
        // while the menu's action still runs.
        connect(thumbnail, &PhysicsThumbnail::deleteRequested, this, [this](size_t at) { deleteImage(at); });
        // An entry that is no picture keeps its place but shows nothing.
        thumbnail->setVisible(!image.isNull());
        strip_->insertWidget(static_cast<int>(i), thumbnail, 0, Qt::AlignHCenter);
        thumbnails_.push_back(thumbnail);
    }
}

} // namespace stagewright
