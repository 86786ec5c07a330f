#pragma once
// The editor body's own parts: the object-library column (a type picker over the list of the open
// workspace's element definitions; one click adds an element to the level being edited) and the
// ground sort-order sheet, which follows its flag. The workspace area beside the column and the
// inspector pane are the main window's.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include "Trovalinth/Structs/genericobject.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

class QComboBox;
class QDialog;
class QTimer;

namespace stagewright {

class LibraryImageLoader;

// The picture of a library cell: a progress indicator until the image is read, then the image scaled
// to fit. It asks for its image each time it is shown; the indicator turns only while it is in sight.
// A picture that cannot be read (no file, a pipe, no picture in it, access refused...) shows a
// placeholder symbol instead, until a later request reads it, and its tooltip, under the title, says why.
class AsyncImageView : public QWidget {
    Q_OBJECT
public:
    AsyncImageView(std::string filename, std::optional<std::string> imageType, sceneObjectType objType,
                   LibraryImageLoader* loader, QWidget* parent = nullptr);
    ~AsyncImageView() override;

    const std::string& filename() const { return filename_; }
    // The extension looked for ("png" when none was given).
    std::string imageType() const;
    sceneObjectType objType() const { return objType_; }
    const std::optional<QImage>& localImage() const { return localImage_; }
    void setLocalImage(QImage image);
    // The picture cannot be read, for the reason given (a sentence): the placeholder is shown.
    void setUnreadable(QString reason);
    // Why the picture cannot be read; empty while it is loading or shown.
    const QString& problem() const { return problem_; }
    // The element's title, the first line of the tooltip.
    void setTitle(QString title);
    // Whether the progress indicator's timer runs.
    bool isIndicatorTurning() const;
    // Times this view asked for its image.
    int loadRequests() const { return loadRequests_; }

    QSize sizeHint() const override { return {50, 50}; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string filename_;
    std::optional<std::string> imageType_;
    sceneObjectType objType_;
    QPointer<LibraryImageLoader> loader_;
    void updateToolTip();

    std::optional<QImage> localImage_;
    QString problem_;
    QString title_;
    QTimer* spinner_ = nullptr;
    int spin_ = 0;
    bool spinPainted_ = false;
    int loadRequests_ = 0;
};

// Where a library picture is read from: W + "Assets/Images/" + P + "/" + F + "." + T (T "png" when
// empty), or the first file (by name) of the folder W + "Assets/Images/" + P + "/" + F when that is a
// folder. Nothing without an open workspace, or for a name or extension that holds a path separator or
// "..": such a picture is never read.
std::optional<std::string> libraryImageFile(const std::string& workspace, const std::string& filename,
                                            const std::string& imageType, sceneObjectType objType);

// Reads the pictures of the library's cells. Requests made in one event-loop turn (a build of the list)
// share one access check of the workspace folder (WorkspaceAccessGate); after a refusal no picture is
// asked for again until another workspace is open. Files are found and decoded on the thread pool, once
// per turn for all the views that show the same picture, which then share the decoded image; each
// picture is set on the main thread. Every request ends in a picture or in why there is none
// (libraryPictureProblem), so no view is left turning its indicator.
// Why the library picture `name` (the file `file`, when its name names one) could not be read, as a
// sentence for the tooltip: `error` is what the read gave, and no error means the file holds no picture
// the editor reads.
QString libraryPictureProblem(const std::string& name, const std::optional<std::string>& file,
                              const std::error_code& error);

class LibraryImageLoader : public QObject {
    Q_OBJECT
public:
    explicit LibraryImageLoader(QObject* parent = nullptr);
    ~LibraryImageLoader() override;

    void request(AsyncImageView* view);

private:
    void run();

    std::vector<QPointer<AsyncImageView>> queue_;
    bool scheduled_ = false;
};

// One library cell: the picture, then the name, the kind, the gravity and dynamic flags.
class CustomElementVerticalCellView : public QWidget {
    Q_OBJECT
public:
    CustomElementVerticalCellView(SceneSettings& settings, const trovalinth::GenericObject& entry,
                                  LibraryImageLoader* loader, QWidget* parent = nullptr);

    const QString& buttonTitle() const { return buttonTitle_; }
    const QString& buttonClass() const { return buttonClass_; }
    bool buttonUseGravity() const { return buttonUseGravity_; }
    bool buttonIsDynamic() const { return buttonIsDynamic_; }
    sceneObjectType valType() const { return valType_; }
    AsyncImageView* picture() const { return picture_; }
    // The four lines as shown.
    QStringList lines() const;

    QSize sizeHint() const override;
    // Every cell's size (the same for all: the texts are elided, not wrapped).
    static QSize cellSize();

    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The second press of a double click: the first press and release already tapped.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    SceneSettings& settings_;
    QString buttonTitle_;
    QString buttonClass_;
    bool buttonUseGravity_ = false;
    bool buttonIsDynamic_ = false;
    sceneObjectType valType_ = sceneObjectType::none;
    AsyncImageView* picture_ = nullptr;
    QStringList lines_;
    bool pressed_ = false;
};

// The library entries in the list's order for the picker's tag: sorted stably by kind text (a missing
// text counting as "None"), by code points; under a tag other than "all", only the entries whose kind
// (fromRawName of the text) is the tag's kind, so an entry without a kind text shows under "All" only.
std::vector<const trovalinth::GenericObject*>
libraryEntries(const std::vector<trovalinth::GenericObject>& all, const std::string& selectedType);

// The scrolling list of the library's cells. It holds no widget as tall as the list: the scroll bar
// spans the list's height, and the column places the cells of the rows in and near view on its viewport
// (see BodyContainerView::placeCells), told by `onViewChanged` of every scroll and resize.
class LibraryListArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LibraryListArea(QWidget* parent = nullptr);
    std::function<void()> onViewChanged;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
};

class BodyContainerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 250;

    BodyContainerView(SceneSettings& sceneSettings, QWidget* parent = nullptr);
    ~BodyContainerView() override;

    const std::string& selectedType() const { return selectedType_; }
    void setSelectedType(const std::string& tag);

    // Adds the entry to the level being edited: a background for the kind background, else an element of
    // its kind (none without kind text). Nothing without a shown tab with a scene, or without a name.
    void addToScene(const trovalinth::GenericObject& entry);

    QComboBox* typePicker() const { return typePicker_; }
    LibraryListArea* libraryList() const { return list_; }
    // The cells made, top to bottom: those of the rows in view and of about a screen above and below
    // it (at least `nearRows` rows each way), never one per entry of a long list. Scrolling makes the
    // cells of the rows it brings near and lets go of those it leaves behind.
    std::vector<CustomElementVerticalCellView*> cells() const;
    // The rows the list has (one per entry shown under the picker's tag), and where a row stands in the
    // list's content (its top, from the top of the list, scrolled or not).
    size_t rowCount() const { return keys_.size(); }
    static int rowTop(size_t row);
    // The empty space above the first row and below the last, and between two rows.
    static constexpr int listMargin = 10;
    static constexpr int rowSpacing = 8;
    static constexpr int nearRows = 12;
    LibraryImageLoader* imageLoader() const { return loader_; }
    QDialog* groundOrderSheet() const { return groundSheet_; }

    // The ground sort-order view shown in the sheet, made anew each time it is presented (nullptr: none).
    static std::function<QDialog*(SceneSettings&, QWidget* parent)>& groundOrderSheetFactory();

private:
    // A row of the list: the entry's id (entries without one share the absent id) and how many entries
    // of that id come before it in the list's order.
    struct RowKey {
        std::optional<platform::UUID> id;
        size_t occurrence = 0;
        friend bool operator==(const RowKey&, const RowKey&) = default;
    };
    struct RowKeyHash {
        size_t operator()(const RowKey& key) const noexcept {
            return std::hash<std::optional<platform::UUID>>()(key.id) * 31 + key.occurrence;
        }
    };
    // What the rows are built from: each entry's id and kind text, in the list's order.
    struct BuiltEntry {
        std::optional<platform::UUID> id;
        std::optional<std::string> kind;
        friend bool operator==(const BuiltEntry&, const BuiltEntry&) = default;
    };

    void rebuild();
    // Makes the cells of the rows in and near view (keeping those it had), places them, lets go of the
    // others, and sizes the scroll bar to the list.
    void placeCells();
    CustomElementVerticalCellView* makeCell(size_t row);
    void presentGroundSheet(bool presented);
    void applyTheme();

    SceneSettings& settings_;
    std::string selectedType_ = "all";
    QComboBox* typePicker_ = nullptr;
    LibraryListArea* list_ = nullptr;
    // Every row's key, and the index of its entry in the library list as it was at the last build.
    std::vector<RowKey> keys_;
    std::vector<size_t> sources_;
    // The cells made, by their row's key (unique: the occurrence tells rows of one id apart).
    struct MadeCell {
        size_t row = 0;
        CustomElementVerticalCellView* cell = nullptr;
    };
    std::unordered_map<RowKey, MadeCell, RowKeyHash> made_;
    bool placing_ = false;
    std::vector<BuiltEntry> built_;
    std::string builtType_;
    bool hasBuilt_ = false;
    std::optional<bool> shownDark_;
    LibraryImageLoader* loader_ = nullptr;
    QPointer<QDialog> groundSheet_;
};

} // namespace stagewright
