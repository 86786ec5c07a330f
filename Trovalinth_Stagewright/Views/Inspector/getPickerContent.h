#pragma once
// The entries of the editor's value pickers: for one list kind (pickerType), the rows a menu picker
// offers, each a text with the tag the picker's selection takes when it is chosen. The owner of the
// picker keeps the selection and decides what a choice does. Every build reads the document afresh;
// nothing is cached, and no kind sorts or removes duplicates unless it says so below.
//
// Tags are texts: a node-list tag ("<kind code>:<name>"), an image name, a zoom value ("1.00"), a
// background layer's identifier in its upper-case text form, or an enumeration case's name. An owner
// whose selection is an enumeration case or an identifier converts through tag() and selectedCase() /
// selectedIdentifier(), so both directions stay exact.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>

#include <optional>
#include <vector>

class QComboBox;
class QWidget;

namespace stagewright {

class elementNode;
class sceneEditor;

// One row of a picker: a choosable entry, or a section header (never choosable).
struct PickerRow {
    QString text;
    QString tag;
    bool isHeader = false;

    friend bool operator==(const PickerRow&, const PickerRow&) = default;
};

// The node list of a scene (getPickerContent's NodeList rows), each row made when it is asked for: it
// keeps only where each section starts and which children of each layer are elements, so a level of
// many elements costs what is read of it. A row reads the scene as it is now; when the scene's layers
// gained or lost nodes since the rows were taken (see sameShape), a row may be missing.
class NodeListRows {
public:
    NodeListRows() = default;
    explicit NodeListRows(const std::shared_ptr<const sceneEditor>& scene);

    int count() const;
    std::optional<PickerRow> row(int index) const;
    // The first choosable row whose tag is `tag` (the empty tag is "Select a Node"), or -1.
    int rowOf(const QString& tag) const;
    // Whether these are the rows of that scene with as many backgrounds and layer children as now.
    bool sameShape(const std::shared_ptr<const sceneEditor>& scene) const;

private:
    static std::vector<size_t> shapeOf(const sceneEditor* scene);

    std::weak_ptr<const sceneEditor> scene_;
    std::vector<size_t> shape_{0};
    int backgrounds_ = 0;
    // Per node group: whether it shows (its layer has children) and the places of the element children.
    struct Group {
        bool shown = false;
        std::vector<uint32_t> places;
    };
    std::vector<Group> groups_;
};

// The node list as a picker's model, rows served by NodeListRows. follow() takes in the scene shown:
// the rows anew when the scene or its shape changed, else, when `allShown` (a menu open on them), the
// note that every row's text may have changed; noteChanged() notes it for one row.
class NodeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Whether the rows were taken anew.
    bool follow(const std::shared_ptr<const sceneEditor>& scene, bool allShown);
    void noteChanged(int row);
    const NodeListRows& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    NodeListRows rows_;
};

class getPickerContent {
public:
    getPickerContent(const SceneSettings& sceneSettings, projectTabPtr selectedTab, pickerType kind);

    pickerType kind() const { return kind_; }
    // The rows of the kind, built now from the current state. Kinds that no view creates give none, and
    // so does a kind whose source is missing (no tab, no scene, no background record).
    //   NodeList: "Select a Node" (empty tag), then the scene's background layers and element nodes in
    //     sections (headers are rows with isHeader).
    //   BackgroundList: the layers of the scene's background record that have an identifier.
    //   ImageList: the workspace images of the selected element's kind, in list order.
    //   Scaled: the eight zoom factors, percent shown, two-decimal value as the tag.
    //   GroundType, RotationTypes, ScrollOrientation, CharClassType, Direction, AnimationFrequency: every
    //     case of the enumeration in declaration order, none included, by name.
    //   GroundAngleList: the ground angle types a check-mark list offers (groundAngleRows()).
    std::vector<PickerRow> rows() const;

    // The ground physics angle types but none, sorted by name in byte order (stable).
    static std::vector<PickerRow> groundAngleRows();

    // The kinds that are a list of their own rather than menu entries (GroundAngleList: the check-mark
    // list, GroundAngleList.h), made for the owner's popover; nothing for the other kinds.
    QWidget* makeList(QWidget* parent = nullptr) const;

    // Fills a menu picker with the rows (headers as disabled, bold items) and selects the row whose tag
    // equals the selection (none when no row does). Signals of the picker are blocked meanwhile.
    static void fill(QComboBox* picker, const std::vector<PickerRow>& rows, const QString& selection);
    // The tag of the picker's current row (empty when none).
    static QString selectedTag(const QComboBox* picker);

    // Tags of typed selections, and the typed value of the current row (nothing when no row is chosen or
    // its tag is of another kind).
    template <trovalinth::Enumeration E> static QString tag(E value) { return caseText(value); }
    static QString tag(const std::optional<UUID>& identifier);
    template <trovalinth::Enumeration E> static std::optional<E> selectedCase(const QComboBox* picker) {
        return trovalinth::from<E>(selectedTag(picker).toStdString());
    }
    static std::optional<UUID> selectedIdentifier(const QComboBox* picker);

private:
    std::vector<PickerRow> nodeList() const;
    std::vector<PickerRow> backgroundList() const;
    std::vector<PickerRow> imageList() const;
    static std::vector<PickerRow> scaled();

    const SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    pickerType kind_;
};

} // namespace stagewright
