/*
 * A modal sheet for reordering the scene's ground items: it takes the item list from
 * SceneSettings, shows one row per item in a drag-and-drop list, and writes the new order to the
 * selected project tab only when Update is pressed. GroundOrderListModel reads every row straight
 * from the sheet's own list. GroundOrderListView turns a drop into a call to moveRows, which
 * rearranges that list and resets the model so every row is read again. Rows carry their text as
 * newline-joined lines and their image through preview, which caches one image per file name;
 * GroundRowDelegate lays both out. Update and Cancel both end in finish, which runs only once.
 */
#include "Trovalinth_Stagewright/Views/Panels/GroundSortSheet.h"
#include "Trovalinth_Stagewright/Views/Foundation/SeparatorLine.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "platform/foundation/output.h"

#include <QDataStream>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <set>

namespace stagewright {

namespace {

// Width of the text column; each line is also elided to this width.
constexpr int lineWidth = 400;
// Gap placed around the preview, the divider and the text; sizeHint counts it four times across
// and twice down.
constexpr int rowPadding = 6;

// A row: the preview stretched to 120 x 80, a 1 x 30 divider, the text lines 400 wide.
class GroundRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Width is fixed: preview width + 1 for the divider + 400 for the text + 4 × 6 padding, so a
    // preview 120 wide gives 545. Height follows the taller part: four lines of a 16 px font (64)
    // beside an 80-tall preview give 80 + 12 = 92.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
        const int textHeight =
            static_cast<int>(lines.size()) * QFontMetrics(Theme::font(TextStyle::body)).height();
        return {groundReorderView::previewSize.width() + 1 + lineWidth + 4 * rowPadding,
                std::max(groundReorderView::previewSize.height(), textHeight) + 2 * rowPadding};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect r = option.rect;
        // lighter() with 60 darkens the accent on a dark theme, and 170 brightens it on a light
        // one.
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, Theme::color(ThemeRole::accent).lighter(Theme::isDark() ? 60 : 170));
        const QSize ps = groundReorderView::previewSize;
        // The image is scaled into this box whatever its own size, and the box is centred
        // vertically on the row.
        const QRect preview(r.left() + rowPadding, r.center().y() - ps.height() / 2, ps.width(), ps.height());
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (!image.isNull()) p->drawImage(preview, image);
        // Divider 1 px wide and 30 px high, starting 6 px right of the preview and centred on the
        // row.
        const QRect line(preview.right() + 1 + rowPadding, r.center().y() - 15, 1, 30);
        p->fillRect(line, Theme::color(ThemeRole::separator));

        const QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
        const QFont font = Theme::font(TextStyle::body);
        const QFontMetrics metrics(font);
        p->setFont(font);
        p->setPen(Theme::color(ThemeRole::label));
        // The text block is centred on the row: four 16 px lines start 32 px above the centre.
        int y = r.center().y() - static_cast<int>(lines.size()) * metrics.height() / 2;
        for (const QString& text : lines) {
            const QRect box(line.right() + 1 + rowPadding, y, lineWidth, metrics.height());
            // Lines wider than 400 px are cut with a trailing ellipsis rather than wrapped.
            p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                        metrics.elidedText(text, Qt::ElideRight, lineWidth));
            y += metrics.height();
        }
        p->restore();
    }
};

QString qs(const std::string& text) {
    // The explicit length converts the whole std::string as UTF-8, without stopping at an embedded
    // null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Ground items get four lines (name, image, stacked, repeat count), and every other ground type
// gets three (name, type, distance as point text). The model joins them with newlines, and the
// delegate splits them again.
QStringList groundRowLines(const groundOrderItem& item) {
    if (item.groundType == groundBaseType::Ground)
        return {QStringLiteral("Name: ") + qs(item.name), QStringLiteral("Image: ") + qs(item.image),
                QStringLiteral("Stacked: ") +
                    (item.stacked ? QStringLiteral("true") : QStringLiteral("false")),
                QStringLiteral("Repeat Times: ") + QString::number(item.repeatCount)};
    return {QStringLiteral("Name: ") + qs(item.name),
            QStringLiteral("Ground Type: ") + qs(std::string(toString(item.groundType))),
            QStringLiteral("Distance: ") +
                qs(trovalinth::pointText(item.distance.width, item.distance.height))};
}

// Duplicates count once: {2, 2, 5} gives "2 indexes".
std::string offsetSetDescription(const std::vector<int>& sources) {
    const std::set<int> distinct(sources.begin(), sources.end());
    return std::to_string(distinct.size()) + " indexes";
}

// --- GroundOrderListModel

GroundOrderListModel::GroundOrderListModel(groundReorderView& sheet)
    : QAbstractListModel(&sheet), sheet_(sheet) {}

int GroundOrderListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has children, one per entry in the sheet's list.
    return parent.isValid() ? 0 : static_cast<int>(sheet_.sets().size());
}

QVariant GroundOrderListModel::data(const QModelIndex& index, int role) const {
    // An index beyond the sheet's list gives an empty value instead of reading past its end.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const groundOrderItem& item = sheet_.sets()[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return groundRowLines(item).join(QLatin1Char('\n'));
    case Qt::DecorationRole:
        // Served from the sheet's preview cache, which the constructor fills for every item.
        return QVariant::fromValue(sheet_.preview(item.filename));
    case Qt::UserRole:
        return qs(item.name);
    default:
        return {};
    }
}

Qt::ItemFlags GroundOrderListModel::flags(const QModelIndex& index) const {
    // Rows are dropped between rows, never onto one.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList GroundOrderListModel::mimeTypes() const {
    return {QString::fromLatin1(mimeType)};
}

// The payload is the dragged rows' numbers as qint32, in the order of `indexes`; invalid indexes
// are skipped.
QMimeData* GroundOrderListModel::mimeData(const QModelIndexList& indexes) const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex& index : indexes)
        if (index.isValid()) out << static_cast<qint32>(index.row());
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), bytes);
    return data;
}

// Null data, or a payload without this format, gives nullopt, and the view uses that to refuse the
// drag. A present but empty payload gives an empty list, not nullopt.
std::optional<std::vector<int>> GroundOrderListModel::rowsOf(const QMimeData* data) {
    if (!data || !data->hasFormat(QString::fromLatin1(mimeType))) return std::nullopt;
    QByteArray bytes = data->data(QString::fromLatin1(mimeType));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    std::vector<int> rows;
    while (!in.atEnd()) {
        qint32 row = -1;
        in >> row;
        // A truncated last value fails to read and ends the loop; the rows read before it are
        // kept.
        if (in.status() != QDataStream::Ok) break;
        rows.push_back(row);
    }
    return rows;
}

// The sheet has already changed its list before calling this, so nothing happens between begin and
// end; attached views then re-read every row.
void GroundOrderListModel::reset() {
    beginResetModel();
    endResetModel();
}

// --- GroundOrderListView

GroundOrderListView::GroundOrderListView(groundReorderView& sheet, QWidget* parent)
    : QListView(parent), sheet_(sheet) {
    setObjectName(QStringLiteral("groundRows"));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Only moves started in this view are accepted; the drop itself is handled in dropEvent below.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // All rows take one size hint, so the delegate's sizeHint is not asked row by row.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new GroundRowDelegate(this));
}

// Maps a drop point to an insertion index. Empty space below the rows (or no model) gives the end;
// the upper half of a row gives that row, and the lower half gives the row after it. With five
// rows, a point in the lower half of row 2 gives 3, and a point below row 4 gives 5.
int GroundOrderListView::destinationAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return model() ? model()->rowCount() : 0;
    const QRect r = visualRect(index);
    return position.y() < r.center().y() ? index.row() : index.row() + 1;
}

void GroundOrderListView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying this format are taken; the base class then handles the drop indicator
    // and auto-scroll.
    if (!GroundOrderListModel::rowsOf(event->mimeData())) {
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
}

void GroundOrderListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!GroundOrderListModel::rowsOf(event->mimeData())) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
}

void GroundOrderListView::dropEvent(QDropEvent* event) {
    const std::optional<std::vector<int>> rows = GroundOrderListModel::rowsOf(event->mimeData());
    if (!rows) {
        event->ignore();
        return;
    }
    // The sheet's list is rearranged directly; the model's own drop handling is not used.
    sheet_.moveRows(*rows, destinationAt(event->position().toPoint()));
    // The move is done: reported as a copy, so that the drag does not remove the source rows as well.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base dropEvent is skipped, so its end-of-drag work is done here: auto-scroll stops, the
    // view leaves its dragging state, and the viewport repaints without the drop indicator.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

// --- groundReorderView

groundReorderView::groundReorderView(SceneSettings& sceneSettings, QWidget* parent)
    : QDialog(parent), sceneSettings_(sceneSettings), sets_(sceneSettings.groundOrderItems()) {
    setObjectName(QStringLiteral("groundReorderView"));
    setWindowTitle(QStringLiteral("Sort Order"));
    setMinimumSize(500, 500);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 10, 10, 10);
    header->setSpacing(8);
    updateTile_ = new HoverTile(QStringLiteral("checklist.checked"),
                                {QStringLiteral("Update"), QStringLiteral("Sort order")},
                                Theme::font(TextStyle::body), QSize(90, 80), 0, this);
    updateTile_->setObjectName(QStringLiteral("updateTile"));
    connect(updateTile_, &HoverTile::clicked, this, [this] { applyOrder(); });
    header->addWidget(updateTile_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(new SeparatorLine(QSize(2, 40), this), 0, Qt::AlignVCenter);
    cancelTile_ = new HoverTile(QStringLiteral("xmark.square"), {QStringLiteral("Cancel"), QString()},
                                Theme::font(TextStyle::body), QSize(90, 80), 0, this);
    cancelTile_->setObjectName(QStringLiteral("cancelTile"));
    connect(cancelTile_, &HoverTile::clicked, this, [this] { cancel(); });
    header->addWidget(cancelTile_, 0, Qt::AlignVCenter);
    root->addLayout(header);

    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(20, 5, 20, 10);
    dividerRow->addWidget(new SeparatorLine(QSize(0, 1), this));
    root->addLayout(dividerRow);

    // With nothing to sort, only a centred message between two stretches is shown; model_ and
    // list_ stay null, which moveRows checks.
    if (sets_.empty()) {
        root->addStretch(1);
        emptyMessage_ = new QLabel(QStringLiteral("No ground elements to be sorted."), this);
        emptyMessage_->setObjectName(QStringLiteral("nothingToSort"));
        emptyMessage_->setFont(Theme::font(TextStyle::body));
        emptyMessage_->setAlignment(Qt::AlignCenter);
        root->addWidget(emptyMessage_);
        root->addStretch(1);
    } else {
        model_ = new GroundOrderListModel(*this);
        list_ = new GroundOrderListView(*this, this);
        list_->setModel(model_);
        root->addWidget(list_, 1);
    }

    // The palette follows the dark/light switch for as long as the sheet lives.
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyTheme(); });
    applyTheme();

    // The previews are read here, once, rather than while the rows paint (reading may ask the user for
    // the workspace folder).
    for (const groundOrderItem& item : sets_)
        preview(item.filename);

    // One fresh build of the shared rows per opening; it never reaches this sheet's working list.
    sceneSettings_.reloadGroundOrderItems();
}

groundReorderView::~groundReorderView() = default;

bool groundReorderView::hoverUpdateButton() const {
    return updateTile_->isHovered();
}

bool groundReorderView::hoverCancelButton() const {
    return cancelTile_->isHovered();
}

// Moves the rows at `sources` to `destination` in the working list and resets the model so the
// view shows the new order; the order reaches the tab only in finish.
void groundReorderView::moveRows(const std::vector<int>& sources, int destination) {
    moveOffsets(sets_, sources, destination);
    if (model_) model_->reset();
    // The log shows the count of distinct source indexes both as "sets" and as "from".
    const std::string offsets = offsetSetDescription(sources);
    platform::printLine("sets: " + offsets + "   from: " + offsets + ", to: " + std::to_string(destination));
}

// Keeps one image per file name after the first request, placeholder included, so a file that
// failed to load is not tried again while the sheet is open.
QImage groundReorderView::preview(const std::string& filename) {
    if (const auto found = previews_.find(filename); found != previews_.end()) return found->second;
    // Access is decided on the first uncached request and the answer is kept. With no open
    // workspace, access is refused; a registered gate refuses when it returns a message; with no
    // gate, access is granted.
    if (!accessGranted_) {
        ++accessRequests_;
        std::optional<std::string> refusal;
        if (workingSpacePath.empty())
            refusal = "No workspace is open.";
        else if (WorkspaceAccessGate::check())
            refusal = WorkspaceAccessGate::check()(workingSpacePath);
        accessGranted_ = !refusal;
        if (refusal) platform::printLine("loadNSImagePreview: " + *refusal);
    }
    std::optional<NSImage> image;
    // Loaded as a png of the ground type, at 50 by 50.
    if (*accessGranted_)
        image = loadElementImage(filename, std::string("png"), sceneObjectType::ground, false, false,
                                 CGSize{50, 50});
    // Without an image (no access, or a file that is no image) the row shows the placeholder.
    if (!image || !image->hasRepresentation()) image = placeholderImage();
    QImage shown = image->representation();
    previews_.emplace(filename, shown);
    return shown;
}

void groundReorderView::applyOrder() {
    finish(true);
}

void groundReorderView::cancel() {
    finish(false);
}

// closing_ makes this run once, so a second press or a re-entry while the dialog ends does
// nothing. In both cases the inspector flag is cleared and an update pass requested. Only apply
// hands the working list to the selected tab, and with no tab selected the dialog still ends as
// Accepted.
void groundReorderView::finish(bool apply) {
    if (closing_) return;
    closing_ = true;
    sceneSettings_.setIsGroundInspectorPresented(false);
    UpdatePass::shared().request();
    if (apply) {
        if (const projectTabPtr tab = sceneSettings_.selectedProjectTab()) tab->applyGroundOrder(sets_);
    }
    done(apply ? QDialog::Accepted : QDialog::Rejected);
}

void groundReorderView::applyTheme() {
    // Window and Base both take the window background, so the list's area matches the dialog.
    QPalette p = palette();
    p.setColor(QPalette::Window, Theme::color(ThemeRole::windowBackground));
    p.setColor(QPalette::Base, Theme::color(ThemeRole::windowBackground));
    p.setColor(QPalette::WindowText, Theme::color(ThemeRole::label));
    setPalette(p);
    setAutoFillBackground(true);
    // The message label is given the same palette explicitly.
    if (emptyMessage_) emptyMessage_->setPalette(p);
    update();
}

// The dialog is parented to `parent`, which then owns it.
QDialog* makeGroundReorderView(SceneSettings& sceneSettings, QWidget* parent) {
    return new groundReorderView(sceneSettings, parent);
}

} // namespace stagewright
