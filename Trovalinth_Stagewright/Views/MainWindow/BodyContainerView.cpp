/*
 * Shows the object library: a type menu over a scrolling list with one cell per workspace library
 * entry. On each update pass, rebuild compares the entries' ids and kinds with the last build and,
 * when they differ, recomputes the sorted, filtered rows and their keys. placeCells then creates
 * cells only for rows near the view, reuses them by key, and deletes the rest. Each cell's
 * AsyncImageView asks the shared LibraryImageLoader for its picture when shown. Requests are
 * batched to the next event-loop turn, grouped so each file is read once, read on the thread pool,
 * and delivered back on the main thread. A tap on a cell adds the element to the current scene.
 * The ground-order sheet is opened and closed to follow a settings flag.
 */
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"
#include "platform/foundation/qtfiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace stagewright {

namespace fs = std::filesystem;
using trovalinth::GenericObject;

// --- paths

std::optional<std::string> libraryImageFile(const std::string& workspace, const std::string& filename,
                                            const std::string& imageType, sceneObjectType objType) {
    // The workspace is joined without a separator, so it must be absolute and is expected to end
    // with one.
    if (workspace.empty() || workspace.front() != '/') return std::nullopt;
    const std::string type = imageType.empty() ? std::string("png") : imageType;
    // Both the name and the type become path components, so each must pass isPlainName or no path
    // is given.
    if (!platform::files::isPlainName(filename) || !platform::files::isPlainName(type)) return std::nullopt;
    // For workspace "/w/", filename "rock" and the default type, this gives the folder
    // "/w/Assets/Images/<plural>/rock" and the file "/w/Assets/Images/<plural>/rock.png".
    const std::string folder =
        workspace + "Assets/Images/" + std::string(pluralName(objType)) + "/" + filename;
    const std::string file = folder + "." + type;
    std::error_code ec;
    // A failed check counts as "not a folder" and falls back to the single file.
    if (fs::is_directory(folder, ec)) {
        // The frames of an animation: the first file of the folder, by name.
        std::optional<fs::path> first;
        // Iteration stops at the first error. Subfolders are skipped, and an entry whose type
        // cannot be read still counts as a file. Among frames "b.png" and "a.png", "a.png" is
        // chosen.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (it->is_directory(typeError)) continue;
            if (!first || it->path().filename() < first->filename()) first = it->path();
        }
        // A folder with no files falls through to the plain file path.
        if (first) return first->string();
    }
    return file;
}

QString libraryPictureProblem(const std::string& name, const std::optional<std::string>& file,
                              const std::error_code& error) {
    // Names are the file system's bytes, whatever their encoding.
    const auto quoted = [](const std::string& text) {
        // decodeName turns the raw bytes into text with the local file-name encoding.
        return QLatin1Char('"') + QFile::decodeName(QByteArray::fromStdString(text)) + QLatin1Char('"');
    };
    // No file means libraryImageFile turned down the name or the workspace.
    if (!file)
        return QStringLiteral("The picture name ") + quoted(name) +
               QStringLiteral(" does not name a file in the workspace's image folders.");
    const QString picture = QStringLiteral("The picture ") + quoted(*file);
    // The read reported no error but gave no image: the contents could not be decoded.
    if (!error) return picture + QStringLiteral(" holds nothing the editor can show.");
    if (error == platform::files::make_error_code(platform::files::FileError::notRegular))
        return picture +
               QStringLiteral(" cannot be read: it is not a regular file (a device, a pipe or a socket).");
    if (error == std::errc::no_such_file_or_directory) return picture + QStringLiteral(" is not there.");
    if (error == std::errc::is_a_directory)
        return picture + QStringLiteral(" cannot be read: it is a folder.");
    return picture + QStringLiteral(" cannot be read (") + QString::fromStdString(error.message()) +
           QStringLiteral(").");
}

// --- LibraryImageLoader

LibraryImageLoader::LibraryImageLoader(QObject* parent) : QObject(parent) {}

LibraryImageLoader::~LibraryImageLoader() = default;

// The queue keeps guarded pointers, so views deleted before the batch runs are skipped. Requests
// that arrive before the timer fires join the same batch.
void LibraryImageLoader::request(AsyncImageView* view) {
    queue_.emplace_back(view);
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { run(); });
}

void LibraryImageLoader::run() {
    // Cleared first, so requests made from here on schedule a new batch.
    scheduled_ = false;
    std::vector<QPointer<AsyncImageView>> batch;
    batch.swap(queue_);
    // Copied once, so every picture of the batch uses the same path; the pool tasks capture this
    // copy by value.
    const std::string workspace = workingSpacePath;
    if (std::string refusal; !WorkspaceAccessGate::shared().allow(workspace, &refusal)) {
        // Nothing is read: each view says why rather than turning its indicator for ever.
        const QString reason = QStringLiteral("No picture of the workspace can be read. ") +
                               QFile::decodeName(QByteArray::fromStdString(refusal));
        for (const QPointer<AsyncImageView>& view : batch)
            if (view) view->setUnreadable(reason);
        return;
    }
    // The views that show one picture share one read of its file and the decoded image: a workspace
    // whose definitions share a few pictures holds each of them once, however long its list.
    struct Picture {
        std::string filename;
        std::string type;
        sceneObjectType kind;
        std::vector<QPointer<AsyncImageView>> views;
    };
    std::vector<Picture> pictures;
    std::unordered_map<std::string, size_t> byFile;
    for (const QPointer<AsyncImageView>& view : batch) {
        if (!view) continue;
        std::string type = view->imageType();
        // The key joins the kind's number, the name and the type, for example "3/rock/png".
        // Because imageType() defaults to png, a missing type and "png" share a read.
        std::string name =
            std::to_string(static_cast<int>(view->objType())) + '/' + view->filename() + '/' + type;
        const auto [it, added] = byFile.try_emplace(std::move(name), pictures.size());
        if (added) pictures.push_back({view->filename(), std::move(type), view->objType(), {}});
        pictures[it->second].views.push_back(view);
    }
    for (Picture& picture : pictures) {
        // Each task owns its moved-in Picture and runs on a pool thread; the moved-from entries
        // are not touched again.
        QThreadPool::globalInstance()->start([workspace, picture = std::move(picture)] {
            const auto file = libraryImageFile(workspace, picture.filename, picture.type, picture.kind);
            // A device, a pipe or a socket in a picture's place is not read (the pool's thread would wait
            // on a pipe for ever, and the editor could not end): the tile shows its placeholder.
            std::error_code error;
            QImage image;
            // With no file the image stays null and the error empty, which libraryPictureProblem
            // reports as a name with no file.
            if (file) image = platform::files::readImage(QString::fromStdString(*file), error);
            if (image.isNull()) {
                // Posted to the application object with a queued connection, so the views are
                // updated on the main thread. Each guarded pointer is checked again there, since a
                // view may have gone in the meantime.
                QMetaObject::invokeMethod(
                    qApp,
                    [views = picture.views, reason = libraryPictureProblem(picture.filename, file, error)] {
                        for (const QPointer<AsyncImageView>& view : views)
                            if (view) view->setUnreadable(reason);
                    },
                    Qt::QueuedConnection);
                return;
            }
            QMetaObject::invokeMethod(
                qApp,
                [views = picture.views, image = std::move(image)] {
                    for (const QPointer<AsyncImageView>& view : views)
                        if (view) view->setLocalImage(image);
                },
                Qt::QueuedConnection);
        });
    }
}

// --- AsyncImageView

AsyncImageView::AsyncImageView(std::string filename, std::optional<std::string> imageType,
                               sceneObjectType objType, LibraryImageLoader* loader, QWidget* parent)
    : QWidget(parent), filename_(std::move(filename)), imageType_(std::move(imageType)), objType_(objType),
      loader_(loader) {
    setObjectName(QStringLiteral("asyncImage"));
    // The 50-point side matches kPictureSide in the cell layout.
    setFixedSize(50, 50);
}

AsyncImageView::~AsyncImageView() = default;

std::string AsyncImageView::imageType() const {
    // Must match libraryImageFile's default, so that a missing type and "png" name the same file
    // and the same grouping key.
    return imageType_ && !imageType_->empty() ? *imageType_ : std::string("png");
}

void AsyncImageView::setLocalImage(QImage image) {
    localImage_ = std::move(image);
    // Clearing the problem leaves the tooltip with the title alone.
    problem_.clear();
    if (spinner_) spinner_->stop();
    updateToolTip();
    update();
}

void AsyncImageView::setUnreadable(QString reason) {
    // With no image and a problem set, painting takes the placeholder branch.
    localImage_.reset();
    problem_ = std::move(reason);
    if (spinner_) spinner_->stop();
    updateToolTip();
    update();
}

void AsyncImageView::setTitle(QString title) {
    title_ = std::move(title);
    updateToolTip();
}

void AsyncImageView::updateToolTip() {
    if (problem_.isEmpty())
        setToolTip(title_);
    else
        setToolTip(title_.isEmpty() ? problem_ : title_ + QLatin1Char('\n') + problem_);
}

bool AsyncImageView::isIndicatorTurning() const {
    return spinner_ && spinner_->isActive();
}

void AsyncImageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events that come from the window system, such as a window being restored, make no
    // request. Every other show asks again, so a cell that is hidden and then shown reloads its
    // picture.
    if (event->spontaneous()) return;
    ++loadRequests_;
    if (loader_) loader_->request(this);
}

void AsyncImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The 1-point inset keeps the 2-point outline inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(frame, 10, 10);
    p.fillPath(clip, Qt::white);
    if (localImage_ && !localImage_->isNull()) {
        p.save();
        p.setClipPath(clip);
        QSizeF size = localImage_->size();
        // Fits within the frame and keeps the proportions: a 100 x 50 image in the 48 x 48 frame
        // becomes 48 x 24, centred 12 points below the frame's top.
        size.scale(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2,
                            size.width(), size.height());
        p.drawImage(target, *localImage_);
        p.restore();
    } else if (!problem_.isEmpty()) {
        // No picture to come: the placeholder, on the well's white in both appearances.
        const double side = 26;
        paintSymbol(p, QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side),
                    QStringLiteral("photo.badge.exclamationmark"), Theme::grayColor());
    } else {
        // The indicator turns while it is painted: a view scrolled out of sight (or never in sight, in a
        // long list) stops its timer at the next turn, and starts it again when it is painted.
        spinPainted_ = true;
        // With animations off, no timer runs and the spokes stay at the current spin_.
        if (Theme::animationsEnabled()) {
            if (!spinner_) {
                spinner_ = new QTimer(this);
                spinner_->setInterval(80);
                connect(spinner_, &QTimer::timeout, this, [this] {
                    if (!spinPainted_) {
                        spinner_->stop();
                        return;
                    }
                    spinPainted_ = false;
                    spin_ = (spin_ + 1) % 8;
                    update();
                });
            }
            if (!spinner_->isActive()) spinner_->start();
        }
        // The spinning progress indicator: eight spokes, the leading one darkest.
        const QPointF c = frame.center();
        for (int i = 0; i < 8; ++i) {
            // The spoke at spin_ has age 0 and alpha 200; each step further round adds 20 to the
            // age's fade, down to 60 at age 7. With spin_ = 2, spoke 3 has alpha 180 and spoke 1
            // has alpha 60.
            const int age = (i - spin_ + 8) % 8;
            QColor spoke(0, 0, 0, 200 - age * 20);
            p.setPen(QPen(spoke, 2.2, Qt::SolidLine, Qt::RoundCap));
            // Eight spokes 45 degrees apart, each running from radius 5 to radius 9 around the
            // centre.
            const double angle = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 5 * std::cos(angle), c.y() + 5 * std::sin(angle)),
                       QPointF(c.x() + 9 * std::cos(angle), c.y() + 9 * std::sin(angle)));
        }
    }
    p.setPen(QPen(Theme::grayColor(0.5), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

// --- CustomElementVerticalCellView

namespace {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The cell's measures: padding 5, the 50-point picture, the default spacing, the 150-point info
// column of four lines.
constexpr int kCellPadding = 5;
constexpr int kPictureSide = 50;
constexpr int kInfoWidth = 150;
constexpr int kLineSpacing = 2;

} // namespace

CustomElementVerticalCellView::CustomElementVerticalCellView(SceneSettings& settings,
                                                             const GenericObject& entry,
                                                             LibraryImageLoader* loader, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("libraryCell"));
    // A missing name shows "None" and a missing kind "none".
    buttonTitle_ = QString::fromStdString(entry.elementName.value_or("None"));
    buttonClass_ = QString::fromStdString(entry.sceneObjectType.value_or("none"));
    buttonUseGravity_ = entry.useGravity.value_or(false);
    buttonIsDynamic_ = entry.isDynamic.value_or(false);
    // A kind text that does not parse becomes none, which the picture loader then uses as the
    // image kind.
    valType_ = trovalinth::from<sceneObjectType>(entry.sceneObjectType.value_or("none"))
                   .value_or(sceneObjectType::none);
    lines_ = {buttonTitle_, buttonClass_, QStringLiteral("useGravity: ") + boolText(buttonUseGravity_),
              QStringLiteral("isDynamic: ") + boolText(buttonIsDynamic_)};

    picture_ =
        new AsyncImageView(entry.image.value_or("placeholder"), entry.imageType, valType_, loader, this);
    picture_->setTitle(buttonTitle_);
    // The size is fixed to cellSize; the picture sits at the left padding, centred vertically.
    setFixedSize(sizeHint());
    picture_->move(kCellPadding, (height() - kPictureSide) / 2);
}

QSize CustomElementVerticalCellView::sizeHint() const {
    return cellSize();
}

QSize CustomElementVerticalCellView::cellSize() {
    // Static, so the line height is measured once from the theme fonts of the first call and kept
    // for every later cell.
    static const int lineHeight = std::max(QFontMetrics(Theme::font(TextStyle::headline)).height(),
                                           QFontMetrics(Theme::font(TextStyle::body)).height());
    // With a line height of 17, the info column is 4 * 17 + 3 * 2 = 74 and the cell is 10 + 74 =
    // 84 high; the width is 210 plus kRowSpacing.
    const int info = 4 * lineHeight + 3 * kLineSpacing;
    return {2 * kCellPadding + kPictureSide + kRowSpacing + kInfoWidth,
            2 * kCellPadding + std::max(kPictureSide, info)};
}

QStringList CustomElementVerticalCellView::lines() const {
    return lines_;
}

void CustomElementVerticalCellView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 10, 10);
    // In dark appearance the plate is white at alpha 26.
    p.fillPath(plate, settings_.isDark() ? QColor(255, 255, 255, 26) : Theme::grayColor(0.2));
    // The picture's shadow: radius 5, no offset, black at 0.33 at its strongest.
    const QRectF picture = QRectF(picture_->geometry());
    p.setPen(Qt::NoPen);
    for (int i = 5; i >= 1; --i) {
        QPainterPath ring;
        ring.addRoundedRect(picture.adjusted(-i, -i, i, i), 10 + i, 10 + i);
        // Rings are filled outermost first: alpha 4 for ring 5 (60 / 15) up to 20 for ring 1,
        // overlapping towards the picture.
        p.fillPath(ring, QColor(0, 0, 0, static_cast<int>(60.0 / (i * 3.0))));
    }

    // The info column: the title in the headline style, the kind after its symbol, the two flags; each
    // line elided to 150 points.
    const QFont headline = Theme::font(TextStyle::headline);
    const QFont body = Theme::font(TextStyle::body);
    // Measured again here from the current fonts, while cellSize keeps its first measure.
    const int lineHeight = std::max(QFontMetrics(headline).height(), QFontMetrics(body).height());
    const int info = 4 * lineHeight + 3 * kLineSpacing;
    const int x = kCellPadding + kPictureSide + kRowSpacing;
    // The four lines are centred vertically in the cell.
    int y = (height() - info) / 2;
    const QColor gray = Theme::grayColor();
    for (int i = 0; i < 4; ++i) {
        QRect line(x, y, kInfoWidth, lineHeight);
        p.setFont(i == 0 ? headline : body);
        p.setPen(i == 0 ? Theme::color(ThemeRole::label) : gray);
        // The second line starts after the kind symbol, which is one ascent square plus a 4-point
        // gap.
        if (i == 1) {
            const int side = QFontMetrics(body).ascent();
            paintSymbol(p, QRectF(x, y + (lineHeight - side) / 2.0, side, side),
                        QStringLiteral("shield.pattern.checkered"), gray);
            line.setLeft(x + side + 4);
        }
        // Elided to the line's own width, which is narrower on the symbol line.
        const QString text = QFontMetrics(p.font()).elidedText(lines_[i], Qt::ElideRight, line.width());
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        y += lineHeight + kLineSpacing;
    }
}

void CustomElementVerticalCellView::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a tap; the event is accepted either way.
    if (event->button() == Qt::LeftButton) pressed_ = true;
    event->accept();
}

void CustomElementVerticalCellView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is one tap: it adds one element. Its second press is no press, so its release taps
    // nothing (a second element would stand exactly on the first, out of sight).
    event->accept();
}

void CustomElementVerticalCellView::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Any release disarms, so a later release without a new press taps nothing.
    pressed_ = false;
    if (tap && onTap) onTap();
}

// --- list order and filter

std::vector<const GenericObject*> libraryEntries(const std::vector<GenericObject>& all,
                                                 const std::string& selectedType) {
    // Pointers into `all`, valid only while that vector is left unchanged.
    std::vector<const GenericObject*> sorted;
    sorted.reserve(all.size());
    for (const GenericObject& entry : all)
        sorted.push_back(&entry);
    // Strings compare bytes; UTF-8 byte order is code point order.
    const auto kind = [](const GenericObject* e) {
        // An entry with no kind sorts as "None". The stable sort keeps workspace order among
        // entries of the same kind.
        return e->sceneObjectType ? std::string_view(*e->sceneObjectType) : std::string_view("None");
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const GenericObject* a, const GenericObject* b) { return kind(a) < kind(b); });
    // "all" is the type menu's tag for no filter. Any other tag drops entries with no kind and
    // matches by parsed kind, so raw names that parse to the same kind are shown together.
    if (selectedType == "all") return sorted;
    const sceneObjectType wanted = fromRawName(selectedType);
    std::vector<const GenericObject*> shown;
    for (const GenericObject* entry : sorted)
        if (entry->sceneObjectType && fromRawName(*entry->sceneObjectType) == wanted) shown.push_back(entry);
    return shown;
}

// --- LibraryListArea

LibraryListArea::LibraryListArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Like every scroll area of the editor, no Tab stop of its own: its cells are the stops.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Nothing is scrolled here; placeCells moves the cells itself, using the scroll bar's value.
void LibraryListArea::scrollContentsBy(int, int) {
    if (onViewChanged) onViewChanged();
}

void LibraryListArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (onViewChanged) onViewChanged();
}

// --- BodyContainerView

std::function<QDialog*(SceneSettings&, QWidget*)>& BodyContainerView::groundOrderSheetFactory() {
    // Empty until set; while it is empty, presentGroundSheet opens nothing.
    static std::function<QDialog*(SceneSettings&, QWidget*)> factory;
    return factory;
}

BodyContainerView::BodyContainerView(SceneSettings& sceneSettings, QWidget* parent)
    : QWidget(parent), settings_(sceneSettings) {
    setObjectName(QStringLiteral("objectLibrary"));
    loader_ = new LibraryImageLoader(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(6);

    typePicker_ = new QComboBox(this);
    typePicker_->setObjectName(QStringLiteral("typePicker"));
    typePicker_->setFixedWidth(200);
    typePicker_->setFont(Theme::font(TextStyle::body));
    typePicker_->setFocusPolicy(Qt::NoFocus);
    // The "all" data is the tag that libraryEntries treats as no filter.
    typePicker_->addItem(QStringLiteral("All"), QStringLiteral("all"));
    for (const auto kind : trovalinth::allCases<sceneObjectType>()) {
        if (kind == sceneObjectType::none) continue;
        // The type name is both the shown text and the tag, and libraryEntries parses it back with
        // fromRawName.
        const QString name =
            QString::fromUtf8(typeName(kind).data(), static_cast<int>(typeName(kind).size()));
        typePicker_->addItem(name, name);
    }
    // activated fires only on the user's choice, so setSelectedType's own index change does not
    // come back here.
    connect(typePicker_, &QComboBox::activated, this,
            [this] { setSelectedType(typePicker_->currentData().toString().toStdString()); });
    column->addWidget(typePicker_, 0, Qt::AlignHCenter);

    list_ = new LibraryListArea(this);
    list_->setObjectName(QStringLiteral("libraryList"));
    list_->onViewChanged = [this] { placeCells(); };
    column->addWidget(list_, 1);

    auto& pass = UpdatePass::shared();
    // Every settings change starts a pass, and the structure callback then runs rebuild.
    pass.follow(&settings_, &SceneSettings::changed);
    pass.structure(this, "object library", [this] { rebuild(); });
    // Opens or closes the sheet whenever the settings' presented flag changes.
    pass.watch(
        this, "ground sort-order sheet", [this] { return settings_.isGroundInspectorPresented(); },
        [this](bool, bool presented) { presentGroundSheet(presented); });
    // The cells read the appearance when they paint: they are painted again when it changes.
    pass.present(this, [this] {
        // Each pass compares the appearance last applied with the current one and reapplies only
        // on a difference.
        if (shownDark_ != settings_.isDark()) applyTheme();
    });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyTheme(); });
    applyTheme();
}

BodyContainerView::~BodyContainerView() {
    // Released first, so the pass stops calling the callbacks that capture this view.
    UpdatePass::shared().release(this);
    // The sheet is made with the window as its parent rather than this view, so it is deleted here
    // explicitly.
    if (groundSheet_) delete groundSheet_.data();
}

void BodyContainerView::setSelectedType(const std::string& tag) {
    selectedType_ = tag;
    // An unknown tag gives index -1, which leaves the menu with no current item.
    const int index = typePicker_->findData(QString::fromStdString(tag));
    if (index != typePicker_->currentIndex()) {
        const QSignalBlocker blocker(typePicker_);
        typePicker_->setCurrentIndex(index);
    }
    // The new type takes effect at the next pass, when rebuild sees it.
    UpdatePass::shared().request();
}

void BodyContainerView::rebuild() {
    // The global list is read afresh at every build, but the rows depend only on the entries' ids and
    // kind texts and on the picker's tag: most passes find those as they were and change nothing.
    const std::vector<GenericObject>& all = workspaceLibraryObjects;
    // Only ids, kind texts and the tag are compared, so renaming an entry or changing its picture
    // does not rebuild the rows.
    const bool same =
        hasBuilt_ && builtType_ == selectedType_ && built_.size() == all.size() &&
        std::equal(all.begin(), all.end(), built_.begin(), [](const GenericObject& e, const BuiltEntry& b) {
            return e.id == b.id && e.sceneObjectType == b.kind;
        });
    if (same) return;
    built_.clear();
    built_.reserve(all.size());
    for (const GenericObject& entry : all)
        built_.push_back({entry.id, entry.sceneObjectType});
    builtType_ = selectedType_;
    hasBuilt_ = true;

    // Rows are kept by the entry's id.
    const std::vector<const GenericObject*> entries = libraryEntries(all, selectedType_);
    // Keys pair an id with its number of earlier occurrences, so repeated or missing ids still get
    // distinct keys: two entries with no id become (none, 0) and (none, 1).
    std::unordered_map<std::optional<platform::UUID>, size_t> seen;
    keys_.clear();
    keys_.reserve(entries.size());
    sources_.clear();
    sources_.reserve(entries.size());
    for (const GenericObject* entry : entries) {
        const auto [it, added] = seen.try_emplace(entry->id, 0);
        keys_.push_back({entry->id, it->second++});
        // The entry's index in `all`, found by pointer difference; makeCell checks it against the
        // key before using it.
        sources_.push_back(static_cast<size_t>(entry - all.data()));
    }
    placeCells();
}

int BodyContainerView::rowTop(size_t row) {
    // Computed in 64 bits and clamped to the largest int, so a very long list cannot overflow.
    const int64_t top = listMargin + static_cast<int64_t>(row) *
                                         (CustomElementVerticalCellView::cellSize().height() + rowSpacing);
    return static_cast<int>(std::min<int64_t>(top, std::numeric_limits<int>::max()));
}

CustomElementVerticalCellView* BodyContainerView::makeCell(size_t row) {
    // The list may have changed since the rows were built (the next pass builds them again): a row whose
    // entry is no longer where it was gets no cell until then.
    const std::vector<GenericObject>& all = workspaceLibraryObjects;
    const size_t source = sources_[row];
    if (source >= all.size() || all[source].id != keys_[row].id) {
        UpdatePass::shared().request();
        return nullptr;
    }
    const GenericObject& entry = all[source];
    // Parented to the viewport, so scrolling is done by moving the cell.
    auto* cell = new CustomElementVerticalCellView(settings_, entry, loader_, list_->viewport());
    // A click adds by name and kind: the cell keeps those, not the whole definition.
    cell->onTap = [this, id = entry.id, name = entry.elementName, kind = entry.sceneObjectType] {
        GenericObject tapped;
        tapped.id = id;
        tapped.elementName = name;
        tapped.sceneObjectType = kind;
        addToScene(tapped);
        UpdatePass::shared().request();
    };
    return cell;
}

void BodyContainerView::placeCells() {
    // Setting the scroll bar's range can call scrollContentsBy and so onViewChanged; this guard
    // keeps that from re-entering.
    if (placing_) return;
    placing_ = true;
    const QSize cell = CustomElementVerticalCellView::cellSize();
    const int64_t pitch = cell.height() + rowSpacing;
    const auto rows = static_cast<int64_t>(keys_.size());
    // For 3 rows this is 2 * listMargin + 3 * pitch - rowSpacing: no spacing after the last row.
    const int64_t content = rows == 0 ? 0 : 2 * listMargin + rows * pitch - rowSpacing;
    const QSize viewport = list_->viewport()->size();
    const int height = viewport.height();
    QScrollBar* bar = list_->verticalScrollBar();
    bar->setPageStep(std::max(height, 1));
    bar->setSingleStep(20);
    bar->setRange(
        0, static_cast<int>(std::clamp<int64_t>(content - height, 0, std::numeric_limits<int>::max())));
    const int64_t scrolled = bar->value();

    // The rows in view, and about a screen (at least nearRows rows) above and below.
    const int64_t near = std::max<int64_t>(height, nearRows * pitch);
    // With pitch 100, listMargin 10, scroll value 1000, height 400 and near 400: first = (1000 -
    // 400 - 10) / 100 = 5 and last = 1790 / 100 + 1 = 18, so rows 5 to 17 get cells. A negative
    // numerator truncates towards zero and the clamp makes it 0.
    const int64_t first = std::clamp<int64_t>((scrolled - near - listMargin) / pitch, 0, rows);
    const int64_t last =
        std::clamp<int64_t>((scrolled + height + near - listMargin) / pitch + 1, first, rows);
    // The cell is centred across the viewport's width, never left of 0.
    const int x = std::max(0, (list_->viewport()->width() - cell.width()) / 2);
    // Sizing the scroll bar may have shown or hidden it, and so resized the viewport: placed again.
    if (list_->viewport()->size() != viewport) {
        placing_ = false;
        placeCells();
        return;
    }

    std::unordered_map<RowKey, MadeCell, RowKeyHash> kept;
    kept.reserve(static_cast<size_t>(last - first));
    for (int64_t i = first; i < last; ++i) {
        const auto row = static_cast<size_t>(i);
        CustomElementVerticalCellView* c = nullptr;
        // An existing cell is taken out of made_, so whatever remains in made_ afterwards is what
        // gets dropped.
        if (const auto found = made_.find(keys_[row]); found != made_.end()) {
            c = found->second.cell;
            made_.erase(found);
        } else {
            c = makeCell(row);
        }
        // A row whose entry has moved gets no cell; makeCell has already asked for a new pass.
        if (!c) continue;
        // Each cell's position is listMargin + row * pitch minus the scroll value, so its y can be
        // negative or beyond the viewport.
        c->move(x, static_cast<int>(listMargin + i * pitch - scrolled));
        if (c->isHidden()) c->show();
        kept.emplace(keys_[row], MadeCell{row, c});
    }
    // The cells of rows that went, or that are far from view now, leave the pass and the screen at once
    // and are deleted in the next turn.
    for (auto& [key, gone] : made_) {
        // Released, hidden and then deleted later, so no pass or paint reaches a cell that is
        // about to go.
        UpdatePass::shared().release(gone.cell);
        gone.cell->hide();
        gone.cell->deleteLater();
    }
    made_ = std::move(kept);
    placing_ = false;
}

std::vector<CustomElementVerticalCellView*> BodyContainerView::cells() const {
    std::vector<MadeCell> rows;
    rows.reserve(made_.size());
    for (const auto& [key, made] : made_)
        rows.push_back(made);
    // made_ is a hash map, so the cells are sorted by row to come out top to bottom.
    std::sort(rows.begin(), rows.end(), [](const MadeCell& a, const MadeCell& b) { return a.row < b.row; });
    std::vector<CustomElementVerticalCellView*> out;
    out.reserve(rows.size());
    for (const MadeCell& made : rows)
        out.push_back(made.cell);
    return out;
}

void BodyContainerView::addToScene(const GenericObject& entry) {
    const projectTabPtr tab = settings_.selectedProjectTab();
    // With no selected tab or no current scene the tap does nothing.
    if (!tab || !tab->currentScene()) return;
    // An entry without a name names no definition: there is nothing to build.
    if (!entry.elementName) return;
    sceneEditor& scene = *tab->currentScene();
    const sceneObjectType kind =
        entry.sceneObjectType ? fromRawName(*entry.sceneObjectType) : sceneObjectType::none;
    const SceneOperations& ops = SceneOperations::current();
    // Backgrounds use their own operation; every other kind, including none, goes to addElement. A
    // missing operation means nothing is added.
    if (kind == sceneObjectType::background) {
        if (ops.addBackground) ops.addBackground(scene, *entry.elementName);
    } else if (ops.addElement) {
        ops.addElement(scene, *entry.elementName, kind);
    }
}

void BodyContainerView::presentGroundSheet(bool presented) {
    if (!presented) {
        if (groundSheet_) groundSheet_->close();
        return;
    }
    // At most one sheet at a time: a second request while one is open is ignored.
    if (groundSheet_ || !groundOrderSheetFactory()) return;
    QDialog* sheet = groundOrderSheetFactory()(settings_, window());
    if (!sheet) return;
    groundSheet_ = sheet;
    sheet->setObjectName(QStringLiteral("groundOrderSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself when closed, and the guarded groundSheet_ is cleared in finished.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMinimumSize(500, 500);
    sheet->resize(500, 500);
    // The flag is cleared when the sheet ends, so the watch sees false. presentGroundSheet(false)
    // then finds no sheet and does nothing.
    connect(sheet, &QDialog::finished, this, [this] {
        groundSheet_ = nullptr;
        Binding<bool>::of(&settings_, &SceneSettings::isGroundInspectorPresented,
                          &SceneSettings::setIsGroundInspectorPresented)
            .set(false);
    });
    sheet->open();
}

void BodyContainerView::applyTheme() {
    QPalette p = palette();
    p.setColor(QPalette::Window, Theme::color(ThemeRole::windowBackground));
    setPalette(p);
    setAutoFillBackground(true);
    // The viewport does not fill its own background, so the window colour set above shows behind
    // the cells.
    list_->viewport()->setAutoFillBackground(false);
    shownDark_ = settings_.isDark();
    // The cells in view are painted again with the list.
    list_->viewport()->update();
}

} // namespace stagewright
