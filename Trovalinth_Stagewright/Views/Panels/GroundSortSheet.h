#pragma once
// The ground sort-order sheet: one row per ground section of the shown level (a preview and its main
// values), dragged into a new order; "Update" numbers the sections in that order and shows the level
// again, so the level's ground list and the sections' places along it follow the rows; "Cancel" drops
// the order. The sheet works on a copy of the shared rows taken when it is made, and asks the shared
// model for a fresh build of those rows exactly once; later builds never replace its copy.
//
// Previews are read once per row image while the sheet is open; the workspace folder is asked for at
// most once per opening (a refusal is printed and the rows show the placeholder).

#include "Trovalinth_Stagewright/Model/EditorRecords.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QImage>
#include <QListView>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace stagewright {

class SceneSettings;
class HoverTile;
class groundReorderView;

// Moves the entries at the offsets (out-of-range ones ignored) so that they keep their order and stand
// before the entry that stood at `destination` before the move (at the end for the entry count).
template <class T> void moveOffsets(std::vector<T>& list, const std::vector<int>& sources, int destination);

// The text lines of a row: Name, Image, Stacked and Repeat Times for the Ground type; Name, Ground Type
// and Distance for every other type.
QStringList groundRowLines(const groundOrderItem& item);

// The platform's description of a set of offsets: its count, "3 indexes".
std::string offsetSetDescription(const std::vector<int>& sources);

// The sheet's working list as a list model: the lines (display), the preview (decoration).
class GroundOrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr const char* mimeType = "application/x-stagewright-ground-rows";

    explicit GroundOrderListModel(groundReorderView& sheet);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // The rows a drag of this list carries, or nothing for any other data.
    static std::optional<std::vector<int>> rowsOf(const QMimeData* data);
    void reset();

private:
    groundReorderView& sheet_;
};

// The list: rows dragged within it move through the sheet's move handler.
class GroundOrderListView : public QListView {
    Q_OBJECT
public:
    GroundOrderListView(groundReorderView& sheet, QWidget* parent);
    // The destination offset of a drop at the point of the viewport.
    int destinationAt(const QPoint& position) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    groundReorderView& sheet_;
};

class groundReorderView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize previewSize{120, 80};

    // Takes the shared rows as its working list and asks for one fresh build of them.
    explicit groundReorderView(SceneSettings& sceneSettings, QWidget* parent = nullptr);
    ~groundReorderView() override;

    const std::vector<groundOrderItem>& sets() const { return sets_; }
    // The move handler: moves the rows and prints "sets: ...   from: ..., to: ...".
    void moveRows(const std::vector<int>& sources, int destination);
    // "Update": closes, then numbers the selected tab's ground nodes in the order of the rows and shows
    // its level again; marks the tab changed when that changed the order of its ground sections.
    void applyOrder();
    // "Cancel": closes; nothing else changes.
    void cancel();

    // The preview of a row image (read once per image while the sheet is open).
    QImage preview(const std::string& filename);
    // How often this sheet asked for the workspace folder (at most once).
    int accessRequests() const { return accessRequests_; }

    HoverTile* updateTile() const { return updateTile_; }
    HoverTile* cancelTile() const { return cancelTile_; }
    bool hoverUpdateButton() const;
    bool hoverCancelButton() const;
    // The list (null when there is nothing to sort) and the message shown instead.
    GroundOrderListView* list() const { return list_; }
    QLabel* emptyMessage() const { return emptyMessage_; }

private:
    void finish(bool apply);
    void applyTheme();

    SceneSettings& sceneSettings_;
    std::vector<groundOrderItem> sets_;
    std::map<std::string, QImage> previews_;
    std::optional<bool> accessGranted_;
    int accessRequests_ = 0;
    HoverTile* updateTile_ = nullptr;
    HoverTile* cancelTile_ = nullptr;
    GroundOrderListView* list_ = nullptr;
    GroundOrderListModel* model_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    bool closing_ = false;
};

// The sheet as the editor body presents it.
QDialog* makeGroundReorderView(SceneSettings& sceneSettings, QWidget* parent);

template <class T> void moveOffsets(std::vector<T>& list, const std::vector<int>& sources, int destination) {
    const int count = static_cast<int>(list.size());
    std::vector<bool> moving(list.size(), false);
    for (int s : sources)
        if (s >= 0 && s < count) moving[static_cast<size_t>(s)] = true;
    destination = std::clamp(destination, 0, count);
    std::vector<T> moved, kept;
    int insertAt = 0;
    for (int i = 0; i < count; ++i) {
        if (moving[static_cast<size_t>(i)]) {
            moved.push_back(std::move(list[static_cast<size_t>(i)]));
        } else {
            if (i < destination) ++insertAt;
            kept.push_back(std::move(list[static_cast<size_t>(i)]));
        }
    }
    kept.insert(kept.begin() + insertAt, std::make_move_iterator(moved.begin()),
                std::make_move_iterator(moved.end()));
    list = std::move(kept);
}

} // namespace stagewright
