#pragma once
// The side panel of the physics-shape sheet: when the sheet allows it, a column with a drop target for
// further pictures and a strip of their thumbnails (a tap shows that picture behind the shapes, the
// context menu removes it), then the shape list. Dropped pictures are backdrops for drawing only: the
// list of paths lives as long as the sheet, and files are neither copied nor stored anywhere.

#include "Trovalinth_Stagewright/Model/PhysicsShapeEditing.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QMimeData;
class QScrollArea;
class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class physicsListView;

// The 90 x 90 target that takes dropped files.
class PhysicsDropTarget : public QWidget {
    Q_OBJECT
public:
    PhysicsDropTarget(std::function<bool(const QMimeData&)> dropped, QWidget* parent = nullptr);

    // The plain absolute path of the first local file among the dropped URLs; nothing when the drop
    // holds no local file (a remote URL is never fetched).
    static std::optional<std::string> droppedFilePath(const QMimeData& data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<bool(const QMimeData&)> dropped_;
};

// One entry of the picture list: its picture fitted in 90 x 90, or nothing (hidden) when the file
// does not read as a picture.
class PhysicsThumbnail : public QWidget {
    Q_OBJECT
public:
    PhysicsThumbnail(size_t position, QImage image, QWidget* parent = nullptr);

    size_t position() const { return position_; }
    bool hasImage() const { return !image_.isNull(); }
    // The context menu: "Delete".
    QMenu* makeContextMenu();

signals:
    void tapped(size_t position);
    void deleteRequested(size_t position);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    size_t position_;
    QImage image_;
};

class sidePhysicsView : public QWidget {
    Q_OBJECT
public:
    // `shapesEdited` runs after the shape list wrote into the shapes, `imageChanged` after the shown
    // picture's position or the entry there changed.
    sidePhysicsView(SceneSettings& settings, PhysicsSheetState& state, Binding<UUID> selectedRow,
                    bool allowDropImages, std::function<void(const UUID&)> shapesEdited,
                    std::function<void()> imageChanged, QWidget* parent = nullptr);
    ~sidePhysicsView() override;

    bool allowDropImages() const { return allowDropImages_; }

    // A drop: the first local file's path is appended to the picture list; true when taken.
    bool dropImage(const QMimeData& data);
    // A tap on the thumbnail at the position: the canvas shows that picture.
    void selectImage(size_t position);
    // The thumbnail's "Delete".
    void deleteImage(size_t position);

    // Rebuilds the thumbnails when the picture list changed (a pass does this too).
    void rebuildThumbnails();

    // Parts, for the tests.
    physicsListView* list() const { return list_; }
    QScrollArea* listArea() const { return listArea_; }
    QWidget* imageColumn() const { return imageColumn_; }
    QWidget* divider() const { return divider_; }
    PhysicsDropTarget* dropTarget() const { return dropTarget_; }
    // One per entry of the picture list, in list order (hidden where the file is no picture).
    const std::vector<PhysicsThumbnail*>& thumbnails() const { return thumbnails_; }

private:
    void buildImageColumn();

    PhysicsSheetState& state_;
    bool allowDropImages_;
    std::function<void()> imageChanged_;
    physicsListView* list_ = nullptr;
    QScrollArea* listArea_ = nullptr;
    QWidget* imageColumn_ = nullptr;
    QWidget* divider_ = nullptr;
    PhysicsDropTarget* dropTarget_ = nullptr;
    QVBoxLayout* strip_ = nullptr;
    std::vector<PhysicsThumbnail*> thumbnails_;
    std::vector<std::string> shownList_;
    bool thumbnailsBuilt_ = false;
};

} // namespace stagewright
