/*
 * Shows the workspace images of one element kind as a grid of thumbnails and acts on a click.
 * rebuild filters the settings' image list by the picker's object type and hands it to
 * ImageGridModel. The model reads each thumbnail lazily through previewImage, which asks the
 * workspace access gate once per build of the grid, and ThumbnailDelegate draws what it returns. A
 * click goes to selectImage, and layoutGrid works out the cell size again whenever the picker or
 * its viewport is resized. CustomButtonStyle is a separate proxy style over Fusion for green push
 * buttons, and one instance of it is shared.
 */
#include "Trovalinth_Stagewright/Views/Controls/customImagePickerView.h"

#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Foundation/EditRoute.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "platform/foundation/output.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <unordered_map>

namespace stagewright {

// --- CustomButtonStyle

namespace {
const QColor kGreen(52, 199, 89);
constexpr int kPadding = 6;
} // namespace

// Every element but push buttons is drawn by Fusion; QProxyStyle takes ownership of the base style
// it is given.
CustomButtonStyle::CustomButtonStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// Created on the first call and parented to the application object, so one instance serves every
// button and is deleted with the application.
CustomButtonStyle* CustomButtonStyle::shared() {
    static CustomButtonStyle* style = [] {
        auto* s = new CustomButtonStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

void CustomButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Only the three push-button elements with a button option get the green look; any other
    // element, or an option of another kind, goes to Fusion unchanged.
    if (!button ||
        (element != CE_PushButton && element != CE_PushButtonBevel && element != CE_PushButtonLabel)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (element == CE_PushButtonBevel) return; // drawn with the label
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Halving the opacity here dims the fill, border, icon and text alike while the button is held
    // down (State_Sunken).
    painter->setOpacity(option->state & State_Sunken ? 0.5 : 1.0);
    const QRectF r = QRectF(option->rect);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);
    QColor fill = kGreen;
    fill.setAlphaF(0.6);
    painter->fillPath(shape, fill);
    painter->setPen(QPen(kGreen, 1));
    // The rectangle is inset by half a pixel so that the 1-pixel pen falls wholly inside the
    // button's edge instead of being cut in half by it.
    painter->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QRect content = option->rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    int x = content.left();
    // The icon sits at the content's left edge, centred vertically; a 4-pixel gap follows it only
    // when there is text.
    if (!button->icon.isNull()) {
        const QSize is = button->iconSize;
        const QRect iconRect(x, content.center().y() - is.height() / 2, is.width(), is.height());
        button->icon.paint(painter, iconRect);
        x += is.width() + (button->text.isEmpty() ? 0 : 4);
    }
    painter->setPen(Qt::white);
    painter->setFont(widget ? widget->font() : painter->font());
    // The text is centred in what is left to the right of the icon; QRect's right edge is
    // inclusive, hence the + 1. For a 100-wide button with a 16-wide icon the content spans 6..93,
    // x = 6 + 16 + 4 = 26, and the text gets 93 - 26 + 1 = 68.
    painter->drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
                      Qt::AlignCenter | Qt::TextSingleLine, button->text);
    // The focus ring once the keyboard moved the focus here, as the application's style draws it.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        // Full opacity again so that the ring is not dimmed while the button is also pressed.
        painter->setOpacity(1.0);
        Theme::paintFocusRing(*painter, r, 6);
    }
    painter->restore();
}

QSize CustomButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                          const QWidget* widget) const {
    // No Fusion margins are added for push buttons: a 50 x 16 label gives a 62 x 28 button.
    if (type != CT_PushButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The label's own size, padded 6 on every side.
    return size + QSize(2 * kPadding, 2 * kPadding);
}

// --- the grid's model and look

class ImageGridModel : public QAbstractListModel {
public:
    // Parented to the picker, so it lives no longer than the picker_ it calls back into for
    // thumbnails.
    explicit ImageGridModel(CustomImagePickerView* picker) : QAbstractListModel(picker), picker_(picker) {}

    void setEntries(std::vector<fileItem> entries) {
        // A reset rather than row inserts: the view drops all its items, and the cleared cache
        // makes every thumbnail be read again through previewImage.
        beginResetModel();
        entries_ = std::move(entries);
        thumbnails_.clear();
        endResetModel();
    }
    const std::vector<fileItem>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Rows out of range answer an empty QVariant rather than indexing past entries_.
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const fileItem& entry = entries_[static_cast<size_t>(index.row())];
        switch (role) {
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(entry.name);
        case Qt::DecorationRole: {
            // Read when the cell is first drawn, kept for this build of the grid.
            auto it = thumbnails_.find(index.row());
            if (it == thumbnails_.end())
                it = thumbnails_.emplace(index.row(), picker_->previewImage(entry)).first;
            return it->second;
        }
        default:
            return {};
        }
    }

private:
    CustomImagePickerView* picker_;
    std::vector<fileItem> entries_;
    // Keyed by row and mutable because data() is const; it is only valid for the current entries_,
    // which is why setEntries clears it.
    mutable std::unordered_map<int, QImage> thumbnails_;
};

namespace {

// A thumbnail at its own size on gray at 0.2, rounded (radius 10), ringed in gray at 0.5, with a soft
// shadow.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    explicit ThumbnailDelegate(QListView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Reading DecorationRole here is what starts the model's lazy thumbnail load on first
        // paint.
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        const int side = CustomImagePickerView::thumbnailSize;
        // The image's device-independent size (pixels divided by the device pixel ratio set in
        // previewImage) is its size on screen; with no image a 60 x 60 placeholder is drawn.
        const QSize size = image.isNull() ? QSize(side, side) : image.deviceIndependentSize().toSize();
        // Centred in the cell and shifted half a pixel onto pixel centres: an 80 x 68 cell at the
        // origin has centre (39, 33), so a 60 x 60 frame starts at (9.5, 3.5).
        const QRectF frame(option.rect.center().x() - size.width() / 2.0 + 0.5,
                           option.rect.center().y() - size.height() / 2.0 + 0.5, size.width(), size.height());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->setPen(Qt::NoPen);
        // The shadow is five rounded rings from 5 pixels out down to 1, each drawn over the one
        // before; alpha is 84 / (3i), so 5 for the outermost and 28 for the innermost, darkening
        // towards the frame.
        for (int i = 5; i >= 1; --i) {
            QPainterPath ring;
            ring.addRoundedRect(frame.adjusted(-i, -i, i, i), 10 + i, 10 + i);
            p->fillPath(ring, QColor(0, 0, 0, static_cast<int>(84.0 / (i * 3.0))));
        }
        QPainterPath clip;
        clip.addRoundedRect(frame, 10, 10);
        // The window colour goes first so that nothing of the shadow shows inside the frame under
        // the gray fill.
        p->fillPath(clip, Theme::color(ThemeRole::windowBackground));
        p->fillPath(clip, Theme::grayColor(0.2));
        if (!image.isNull()) {
            // Clipping to the rounded path keeps the scaled image's corners inside the radius-10
            // frame; clipping is turned off again before the hover tint and the ring.
            p->setClipPath(clip);
            p->drawImage(frame, image);
            p->setClipping(false);
        }
        // State_MouseOver only arrives because the picker turns on mouse tracking for the grid.
        if (option.state & QStyle::State_MouseOver) p->fillPath(clip, Theme::hoverFill().resolve());
        p->setPen(QPen(Theme::grayColor(0.5), 2));
        p->setBrush(Qt::NoBrush);
        p->drawPath(clip);
        p->restore();
    }
    // A whole cell of the grid, so that the thumbnail sits in its middle.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The grid size set by layoutGrid, or 60 x 60 before one is set.
        const int side = CustomImagePickerView::thumbnailSize;
        return grid_->gridSize().isValid() ? grid_->gridSize() : QSize(side, side);
    }

private:
    QListView* grid_;
};

} // namespace

// --- CustomImagePickerView

CustomImagePickerView::CustomImagePickerView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                             Binding<std::string> value, Binding<bool> showingImagePopover,
                                             sceneObjectType objectType, publishedElementList property,
                                             modelType modelType, QWidget* parent)
    : QWidget(parent), settings_(sceneSettings), selectedTab_(std::move(selectedTab)),
      value_(std::move(value)), showingImagePopover_(std::move(showingImagePopover)), objectType_(objectType),
      property_(property), modelType_(modelType) {
    setObjectName(QStringLiteral("imagePicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    grid_ = new QListView(this);
    grid_->setObjectName(QStringLiteral("imageGrid"));
    // Icon mode wraps the items into rows; Static stops them being dragged, and Adjust lays them
    // out again on each resize.
    grid_->setViewMode(QListView::IconMode);
    grid_->setMovement(QListView::Static);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setUniformItemSizes(true);
    // No selection: a click is handled by the clicked connection below, and nothing stays
    // highlighted afterwards.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFrameShape(QFrame::NoFrame);
    // With the vertical bar always shown, the viewport's width, and so the column count, does not
    // change when the list grows past one screen.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setMouseTracking(true);
    grid_->viewport()->setAutoFillBackground(false);
    // Resizes of the viewport itself, not only of the picker, must recompute the cells; see
    // eventFilter.
    grid_->viewport()->installEventFilter(this);
    grid_->setItemDelegate(new ThumbnailDelegate(grid_));
    model_ = new ImageGridModel(this);
    grid_->setModel(model_);
    layout->addWidget(grid_);
    connect(grid_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // The entry is copied, so it stays valid even if the model's entries are replaced while
        // selectImage runs.
        const fileItem entry = model_->entries()[static_cast<size_t>(index.row())];
        selectImage(entry);
        UpdatePass::shared().request();
    });

    // The update pass follows the image list and the tab's selection, and runs rebuild as this
    // view's structure step under the given name.
    auto& pass = UpdatePass::shared();
    pass.follow(&settings_, &SceneSettings::imageListChanged);
    if (selectedTab_) pass.follow(selectedTab_.get(), &projectTab::selectedObjectChanged);
    pass.structure(this, "image picker", [this] { rebuild(); });
}

// Released so that the update pass does not call rebuild on a destroyed picker.
CustomImagePickerView::~CustomImagePickerView() {
    UpdatePass::shared().release(this);
}

const std::vector<fileItem>& CustomImagePickerView::entries() const {
    return model_->entries();
}

void CustomImagePickerView::rebuild() {
    std::vector<fileItem> entries;
    // Only entries of the picker's own object type, in the settings' order.
    for (const fileItem& item : settings_.imageList())
        if (item.sceneObjectType == objectType_) entries.push_back(item);
    // The same entries keep their thumbnails; a changed list is a new build of the grid.
    const auto& now = model_->entries();
    // Entries count as equal by name, folder and type only.
    const bool same =
        now.size() == entries.size() &&
        std::equal(now.begin(), now.end(), entries.begin(), [](const fileItem& a, const fileItem& b) {
            return a.name == b.name && a.folder == b.folder && a.type == b.type;
        });
    // An unchanged list keeps the model and its cached thumbnails only when this build has already
    // asked for access; otherwise, and for any changed list, the grid is built again.
    if (same && accessAsked_) return;
    // Cleared before the reset so that the new build's first thumbnail read asks the access gate
    // again.
    accessAsked_ = false;
    model_->setEntries(std::move(entries));
    layoutGrid();
}

QImage CustomImagePickerView::previewImage(const fileItem& entry) {
    // One access check per build of the grid, made when the first thumbnail is read.
    if (!accessAsked_) {
        accessAsked_ = true;
        refusal_.clear();
        accessGranted_ = WorkspaceAccessGate::shared().allow(workingSpacePath, &refusal_);
        // The reason for a refusal is printed once per build, not once per thumbnail.
        if (!accessGranted_) platform::printLine("loadNSImagePreview: " + refusal_);
    }
    if (!accessGranted_) return QImage();
    // Loaded as PNG and asked for at the 60 x 60 thumbnail size.
    const auto image = loadElementImage(entry.name, std::string("png"), objectType_, false, true,
                                        CGSize{double(thumbnailSize), double(thumbnailSize)});
    if (!image || !image->hasRepresentation()) return QImage();
    QImage shown = image->representation();
    // Pixel width over the image's own width gives the ratio: a 120-pixel representation of a
    // 60-wide image gets ratio 2 and is drawn 60 wide; a zero or negative result falls back to 1.
    const double ratio = image->size().width > 0 ? shown.width() / image->size().width : 1.0;
    shown.setDevicePixelRatio(ratio > 0 ? ratio : 1.0);
    return shown;
}

void CustomImagePickerView::selectImage(const fileItem& entry) {
    // Toggling the binding closes the popover the picker is open in.
    showingImagePopover_.set(!showingImagePopover_.get());
    value_.set(entry.name);
    // The edit goes to the tab selected in the settings now, not the selectedTab_ given at
    // construction; with no tab or scene the caller's value is still written, but no edit is
    // routed.
    const projectTabPtr tab = settings_.selectedProjectTab();
    if (!tab || !tab->currentScene()) return;
    routeEdit(*tab->currentScene(), modelType_, property_, EditValue(entry.name));
}

int CustomImagePickerView::columnCount() const {
    const int spacing = grid_->spacing();
    const int available = grid_->viewport()->width();
    // n columns of 60 with spacing between them need 60n + spacing(n - 1), so n = (width +
    // spacing) / (60 + spacing), at least 1: a 200-wide viewport with spacing 6 gives 206 / 66 =
    // 3.
    return std::max(1, (available + spacing) / (minimumColumnWidth + spacing));
}

void CustomImagePickerView::layoutGrid() {
    // Adaptive columns: as many as fit at least 60 wide, sharing the width; rows close together, with
    // room for the thumbnails' shadows.
    const int available = std::max(minimumColumnWidth, grid_->viewport()->width());
    const int columns = columnCount();
    // The columns share the width evenly and the remainder goes unused: 200 / 3 gives 66-wide
    // cells, 68 high.
    const int width = available / columns;
    const QSize cell(width, thumbnailSize + 8);
    // Set only when it changes, so a resize that keeps the same cell does not make the view lay
    // itself out again.
    if (grid_->gridSize() != cell) grid_->setGridSize(cell);
}

void CustomImagePickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutGrid();
}

bool CustomImagePickerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) layoutGrid();
    // The event is passed on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace stagewright
