/*
 * Builds the entries of the inspector's picker menus, each a shown text and a tag, by picker kind.
 * Most lists are built in one call, but the node list goes through NodeListRows. NodeListRows
 * records where the element nodes of each layer sit, plus a shape key of the scene, and works out
 * any row from an index on demand. NodeListModel serves those rows to a Qt view and resets only
 * when the shape key changes. fill loads a row list into a combo box, and the static helpers read
 * a chosen tag back as text or as a UUID.
 */
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Foundation/NumberFormat.h"
#include "Trovalinth_Stagewright/Views/Inspector/GroundAngleList.h"

#include <QComboBox>
#include <QFont>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>
#include <memory>
#include <string_view>

namespace stagewright {

namespace {

// The item role that holds a row's tag. The model's data, fill and selectedTag all use it, so a
// tag written in one is found by the others.
constexpr int kTagRole = Qt::UserRole + 1;

// How an element row of a node-list group reads.
enum class RowLayout { plain, labelled, labelledWithoutImage };

// One section of the node list: its bold header, the scene layer holding its nodes, the kind used
// for the tag code and the image lookup, and how its rows read.
struct NodeGroup {
    const char* header;
    std::shared_ptr<platform::SKNode> sceneEditor::*layer;
    sceneObjectType kind;
    RowLayout layout;
};

// Uses the view's size, so a view that is not null-terminated converts correctly.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// The kind's code in a node-list tag.
std::string code(sceneObjectType kind) {
    // The raw enumeration value in decimal, so a node-list tag reads "<code>:<node name>".
    return std::to_string(rawValue(kind));
}

// Every case by name, in declaration order.
template <trovalinth::Enumeration E> std::vector<PickerRow> caseRows() {
    // The shown text and the tag are both the case name, so choosing an entry writes the name.
    std::vector<PickerRow> rows;
    for (E value : allCases<E>())
        rows.push_back({text(toString(value)), text(toString(value))});
    return rows;
}

// The element name part of a row ("  Element: <name>", or nothing).
std::string elementPart(const elementNode& node) {
    // An element with no name adds nothing to its row.
    const std::string name = node.defaultProperties(defaultValueType::elementName);
    return name.empty() ? std::string() : "  Element: " + name;
}

// The image part of a row: the image of the node's override record for its group.
std::string imagePart(const elementNode& node, sceneObjectType kind) {
    // Only ground, obstacle, character and artifact nodes carry an override record with an image;
    // other kinds leave this empty.
    std::optional<std::string> image;
    switch (kind) {
    case sceneObjectType::ground:
        if (node.groundSection) image = node.groundSection->image;
        break;
    case sceneObjectType::obstacles:
        if (node.obstacleOverrides) image = node.obstacleOverrides->image;
        break;
    case sceneObjectType::character:
        if (node.characterOverrides) image = node.characterOverrides->image;
        break;
    case sceneObjectType::artifact:
        if (node.artifactOverrides) image = node.artifactOverrides->image;
        break;
    default:
        break;
    }
    // An image that is absent or empty adds nothing.
    return image && !image->empty() ? "  Image: " + *image : std::string();
}

// The order here is the order of the sections in the node list. groups_ in NodeListRows and the
// shape key are indexed in step with this array.
const NodeGroup nodeGroups[] = {
    {"Ground Objects", &sceneEditor::groundNodes, sceneObjectType::ground, RowLayout::plain},
    {"Obstacles", &sceneEditor::obstacleNodes, sceneObjectType::obstacles, RowLayout::plain},
    {"Enemy Objects", &sceneEditor::characterNodes, sceneObjectType::character, RowLayout::labelled},
    {"Coin Objects", &sceneEditor::coinNodes, sceneObjectType::coin, RowLayout::labelledWithoutImage},
    {"Checkpoint Objects", &sceneEditor::checkpointNodes, sceneObjectType::checkpoint,
     RowLayout::labelledWithoutImage},
    {"Artifact Objects", &sceneEditor::artifactNodes, sceneObjectType::artifact, RowLayout::labelled},
    {"Shield Objects", &sceneEditor::shieldsNodes, sceneObjectType::shield, RowLayout::labelledWithoutImage},
};

// The row of one element node of a group.
PickerRow elementRow(const NodeGroup& group, const elementNode& node) {
    // Rounded as the inspector's point fields show a coordinate: a position that went through the physics
    // world's single precision reads 220.0, not 220.00000476837158.
    const NumberFormat shown = NumberFormat::coordinate();
    // Both coordinates are rounded before they are formatted, so the list shows a position the
    // same way the point fields do.
    const std::string position =
        trovalinth::pointText(shown.rounded(node.position.x), shown.rounded(node.position.y));
    std::string text;
    switch (group.layout) {
    case RowLayout::plain:
        text = position + "  " + elementPart(node) + "  " + imagePart(node, group.kind);
        break;
    case RowLayout::labelled:
        text = "Position: " + position + "  " + elementPart(node) + "  " + imagePart(node, group.kind);
        break;
    case RowLayout::labelledWithoutImage:
        text = "Position: " + position + "  " + elementPart(node);
        break;
    }
    // The tag is "<kind code>:<node name>". rowOf finds a row again by splitting at this prefix.
    return {QString::fromStdString(text), QString::fromStdString(code(group.kind) + ":" + node.name)};
}

} // namespace

getPickerContent::getPickerContent(const SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                   pickerType kind)
    : sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)), kind_(kind) {}

std::vector<PickerRow> getPickerContent::rows() const {
    // Lists that need the scene or the settings are read at call time, so each call reflects the
    // tab's current state.
    switch (kind_) {
    case pickerType::NodeList:
        return nodeList();
    case pickerType::BackgroundList:
        return backgroundList();
    case pickerType::ImageList:
        return imageList();
    case pickerType::Scaled:
        return scaled();
    case pickerType::GroundAngleList:
        return groundAngleRows();
    case pickerType::GroundType:
        return caseRows<trovalinth::groundBaseType>();
    case pickerType::RotationTypes:
        return caseRows<trovalinth::rotationType>();
    case pickerType::ScrollOrientation:
        return caseRows<trovalinth::scrollOrientationType>();
    case pickerType::CharClassType:
        return caseRows<trovalinth::characterClassType>();
    case pickerType::Direction:
        return caseRows<trovalinth::pathDirection>();
    case pickerType::AnimationFrequency:
        return caseRows<trovalinth::animationFrequency>();
    // These kinds have no list here and give an empty menu.
    case pickerType::None:
    case pickerType::SceneList:
    case pickerType::objectClassTypeList:
    case pickerType::SoundsList:
    case pickerType::soundBiteTypeList:
    case pickerType::AudioExtensionList:
    case pickerType::AudioList:
    case pickerType::DeviceList:
    case pickerType::CollisionTypes:
    case pickerType::Contact:
    case pickerType::Category:
    case pickerType::Collision:
    case pickerType::AnimationMoveDirection:
        break;
    }
    return {};
}

std::vector<PickerRow> getPickerContent::groundAngleRows() {
    std::vector<trovalinth::groundPhysicsAngleType> cases;
    for (auto value : allCases<trovalinth::groundPhysicsAngleType>())
        if (value != trovalinth::groundPhysicsAngleType::none) cases.push_back(value);
    // std::string_view compares bytes as unsigned characters: upper case before lower case.
    std::stable_sort(cases.begin(), cases.end(), [](auto a, auto b) { return toString(a) < toString(b); });
    std::vector<PickerRow> rows;
    for (auto value : cases)
        rows.push_back({text(toString(value)), text(toString(value))});
    return rows;
}

QWidget* getPickerContent::makeList(QWidget* parent) const {
    // Only the ground angle picker has a list widget of its own; every other kind returns nullptr.
    if (kind_ != pickerType::GroundAngleList) return nullptr;
    return new GroundAngleList(sceneSettings_, selectedTab_, parent);
}

std::vector<PickerRow> getPickerContent::backgroundList() const {
    std::vector<PickerRow> rows;
    // With no tab, no scene or no background array, the list is empty.
    const sceneEditor* scene = selectedTab_ ? selectedTab_->currentScene().get() : nullptr;
    if (!scene || !scene->backgroundList || !scene->backgroundList->backgrounds) return rows;
    for (const auto& image : *scene->backgroundList->backgrounds) {
        // A background without an identifier has no tag to write, so it is left out.
        if (!image.id) continue;
        const std::string id = image.id->uuidString();
        rows.push_back({QString::fromStdString(id + "  (" + image.image.value_or("") + ")"),
                        QString::fromStdString(id)});
    }
    return rows;
}

std::vector<PickerRow> getPickerContent::imageList() const {
    std::vector<PickerRow> rows;
    if (!selectedTab_) return rows;
    // Only images filed for the type of the tab's selected object are offered.
    const sceneObjectType kind = selectedTab_->selectedObject().type;
    for (const fileItem& item : sceneSettings_.imageList())
        if (item.sceneObjectType == kind)
            rows.push_back({QString::fromStdString(item.name), QString::fromStdString(item.name)});
    return rows;
}

std::vector<PickerRow> getPickerContent::scaled() {
    // Built once and shared by every call. Tags are the scale factor with two decimals, e.g.
    // "125%" writes "1.25".
    static const std::vector<PickerRow> rows = {
        {"50%", "0.50"},  {"75%", "0.75"},  {"100%", "1.00"}, {"125%", "1.25"},
        {"150%", "1.50"}, {"175%", "1.75"}, {"200%", "2.00"}, {"300%", "3.00"},
    };
    return rows;
}

std::vector<PickerRow> getPickerContent::nodeList() const {
    // Turns the lazy node list into a full vector. Rows that no longer resolve are skipped, so the
    // result can be shorter than count().
    const NodeListRows list(selectedTab_ ? selectedTab_->currentScene() : nullptr);
    std::vector<PickerRow> rows;
    rows.reserve(static_cast<size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i)
        if (auto row = list.row(i)) rows.push_back(std::move(*row));
    return rows;
}

// --- the node list's rows

std::vector<size_t> NodeListRows::shapeOf(const sceneEditor* scene) {
    // With no scene the key is just {0}, so two absent scenes have the same shape.
    if (!scene) return {0};
    // The key holds the scene's address, a hash of its identifier, the background count and the
    // child count of each layer. A rename or a move keeps the shape; adding or removing nodes
    // changes it.
    std::vector<size_t> shape{reinterpret_cast<uintptr_t>(scene),
                              std::hash<std::string>()(scene->id.uuidString())};
    shape.push_back(scene->backgroundList && scene->backgroundList->backgrounds
                        ? scene->backgroundList->backgrounds->size()
                        : 0);
    for (const NodeGroup& group : nodeGroups) {
        const auto& layer = (*scene).*(group.layer);
        shape.push_back(layer ? layer->children().size() : 0);
    }
    return shape;
}

NodeListRows::NodeListRows(const std::shared_ptr<const sceneEditor>& scene)
    : scene_(scene), shape_(shapeOf(scene.get())) {
    if (!scene) return;
    if (scene->backgroundList && scene->backgroundList->backgrounds)
        backgrounds_ = static_cast<int>(scene->backgroundList->backgrounds->size());
    for (const NodeGroup& group : nodeGroups) {
        // An entry is added before the null-layer check, so groups_[g] always matches
        // nodeGroups[g] even for a missing layer.
        auto& entry = groups_.emplace_back();
        const auto& layer = (*scene).*(group.layer);
        if (!layer) continue;
        const auto& children = layer->children();
        // shown depends on all children, while places lists only element nodes. A layer whose
        // children are none of them elements still gets a header with no rows under it.
        entry.shown = !children.empty();
        // Stores child indices, not node pointers; row() reads each node through the layer again
        // when asked.
        for (size_t i = 0; i < children.size(); ++i)
            if (dynamic_cast<const elementNode*>(children[i].get()))
                entry.places.push_back(static_cast<uint32_t>(i));
    }
}

bool NodeListRows::sameShape(const std::shared_ptr<const sceneEditor>& scene) const {
    // Matches only while the weak pointer still leads to this same scene and its shape key is
    // unchanged.
    return scene_.lock() == scene && shapeOf(scene.get()) == shape_;
}

int NodeListRows::count() const {
    // "Select a Node", then a header plus rows for each non-empty section. For example, 2
    // backgrounds, 3 ground elements and 1 obstacle give 1 + 3 + 4 + 2 = 10 rows.
    int count = 1 + (backgrounds_ > 0 ? 1 + backgrounds_ : 0);
    for (const Group& group : groups_)
        if (group.shown) count += 1 + static_cast<int>(group.places.size());
    return count;
}

std::optional<PickerRow> NodeListRows::row(int index) const {
    // Row 0 exists even when the scene is gone, and its empty tag stands for no choice.
    if (index == 0) return PickerRow{QStringLiteral("Select a Node"), QString()};
    const auto scene = scene_.lock();
    // Once the scene has been released, every row but the first resolves to nothing.
    if (!scene || index < 0) return std::nullopt;
    int first = 1; // where the section at hand starts: its header
    if (backgrounds_ > 0) {
        if (index == first) return PickerRow{QStringLiteral("Background Objects"), QString(), true};
        // In the 10-row example, index 1 is the background header and indices 2 and 3 are
        // backgrounds 0 and 1. Index 4 then heads the ground section.
        if (index <= first + backgrounds_) {
            const auto& images = scene->backgroundList ? scene->backgroundList->backgrounds : std::nullopt;
            // The array is read again here, so a background removed since the snapshot gives
            // nullopt instead of a wrong row.
            const auto at = static_cast<size_t>(index - first - 1);
            if (!images || at >= images->size()) return std::nullopt;
            const auto& image = (*images)[at];
            const std::string text = "{0, 0}  " + std::string("  Image: ") + image.image.value_or("") + "  " +
                                     "Pinned: " + (image.pinned.value_or(false) ? "true" : "false");
            const std::string tag =
                code(sceneObjectType::background) + ":" + (image.id ? image.id->uuidString() : std::string());
            return PickerRow{QString::fromStdString(text), QString::fromStdString(tag)};
        }
        // Moves past this section's header and rows to where the next section starts.
        first += 1 + backgrounds_;
    }
    for (size_t g = 0; g < groups_.size(); ++g) {
        const auto& places = groups_[g].places;
        // Sections without children take no indices, matching count().
        if (!groups_[g].shown) continue;
        const auto size = static_cast<int>(places.size());
        // In the example, ground heads index 4 with elements at 5 to 7, and obstacles head index 8
        // with their element at 9.
        if (index == first) return PickerRow{QString::fromUtf8(nodeGroups[g].header), QString(), true};
        if (index <= first + size) {
            const auto& layer = (*scene).*(nodeGroups[g].layer);
            const uint32_t place = places[static_cast<size_t>(index - first - 1)];
            // A child index recorded earlier may be out of range if the layer shrank before follow
            // rebuilt the rows.
            if (!layer || place >= layer->children().size()) return std::nullopt;
            const auto* node = dynamic_cast<const elementNode*>(layer->children()[place].get());
            if (!node) return std::nullopt;
            return elementRow(nodeGroups[g], *node);
        }
        first += 1 + size;
    }
    return std::nullopt;
}

int NodeListRows::rowOf(const QString& tag) const {
    // An empty tag maps to row 0, the "Select a Node" row.
    if (tag.isEmpty()) return 0;
    const auto scene = scene_.lock();
    if (!scene) return -1;
    int first = 1;
    if (backgrounds_ > 0) {
        // Each background row is built and compared on its tag, since background tags carry an
        // identifier and not a node name.
        if (tag.startsWith(QString::fromStdString(code(sceneObjectType::background) + ":")))
            for (int i = 1; i <= backgrounds_; ++i)
                if (const auto found = row(first + i); found && found->tag == tag) return first + i;
        first += 1 + backgrounds_;
    }
    for (size_t g = 0; g < groups_.size(); ++g) {
        const auto& places = groups_[g].places;
        if (!groups_[g].shown) continue;
        const QString prefix = QString::fromStdString(code(nodeGroups[g].kind) + ":");
        const auto& layer = (*scene).*(nodeGroups[g].layer);
        if (tag.startsWith(prefix) && layer) {
            // The rest of the tag after the prefix is compared with the node names in this
            // section.
            const std::string name = tag.mid(prefix.size()).toStdString();
            const auto& children = layer->children();
            // The first element with that name wins, so duplicate names always select the earlier
            // one.
            for (size_t i = 0; i < places.size(); ++i)
                if (places[i] < children.size() && children[places[i]]->name == name)
                    return first + 1 + static_cast<int>(i);
        }
        first += 1 + static_cast<int>(places.size());
    }
    return -1;
}

bool NodeListModel::follow(const std::shared_ptr<const sceneEditor>& scene, bool allShown) {
    if (rows_.sameShape(scene)) {
        // The shape is the same, so no reset is needed. When allShown is set, every row is redrawn
        // instead, because texts such as positions or names can change without changing the shape.
        if (allShown && rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
        return false;
    }
    // A changed shape replaces the whole snapshot; the reset tells views that every index is
    // invalid. The return value says a reset happened.
    beginResetModel();
    rows_ = NodeListRows(scene);
    endResetModel();
    return true;
}

void NodeListModel::noteChanged(int row) {
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}

int NodeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.count();
}

QVariant NodeListModel::data(const QModelIndex& index, int role) const {
    // The display and edit roles give the text, kTagRole gives the tag and the font role bolds
    // headers; other roles are empty.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != kTagRole && role != Qt::FontRole)
        return {};
    const auto row = rows_.row(index.row());
    if (!row) return {};
    switch (role) {
    case kTagRole:
        return row->tag;
    case Qt::FontRole: {
        // Only header rows get a font of their own.
        if (!row->isHeader) return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return row->text;
    }
}

Qt::ItemFlags NodeListModel::flags(const QModelIndex& index) const {
    const auto row = rows_.row(index.row());
    // Headers and rows that no longer resolve cannot be chosen.
    if (!row || row->isHeader) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void getPickerContent::fill(QComboBox* picker, const std::vector<PickerRow>& rows, const QString& selection) {
    // Signals of the picker stay blocked through clearing, refilling and setting the index, so
    // none of these steps emits a change of selection.
    const QSignalBlocker blocker(picker);
    auto* model = qobject_cast<QStandardItemModel*>(picker->model());
    // Unchanged rows keep the menu as it is (an open menu is not disturbed).
    bool same = model && model->rowCount() == static_cast<int>(rows.size());
    // Rows match when text, tag and header state are all equal. A header is stored as a disabled
    // item, so the enabled state stands for it.
    for (int i = 0; same && i < model->rowCount(); ++i) {
        const QStandardItem* item = model->item(i);
        same = item->text() == rows[i].text && item->data(kTagRole).toString() == rows[i].tag &&
               item->isEnabled() == !rows[i].isHeader;
    }
    if (!same) {
        picker->clear();
        model = qobject_cast<QStandardItemModel*>(picker->model());
        QList<QStandardItem*> items;
        items.reserve(static_cast<qsizetype>(rows.size()));
        for (const PickerRow& row : rows) {
            auto* item = new QStandardItem(row.text);
            item->setData(row.tag, kTagRole);
            if (row.isHeader) {
                item->setFlags(Qt::NoItemFlags);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            items.push_back(item);
        }
        // All rows in one insertion: the picker and its list take them in at once, not row by row.
        model->invisibleRootItem()->appendRows(items);
    }
    // Picks the first non-header row whose tag equals the selection. An empty selection matches
    // "Select a Node", and no match leaves the picker with no current entry (-1).
    int index = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].isHeader && rows[i].tag == selection) {
            index = static_cast<int>(i);
            break;
        }
    picker->setCurrentIndex(index);
}

QString getPickerContent::selectedTag(const QComboBox* picker) {
    // With no current entry the tag is empty, the same as the empty tag of row 0.
    return picker->currentIndex() < 0 ? QString() : picker->currentData(kTagRole).toString();
}

QString getPickerContent::tag(const std::optional<UUID>& identifier) {
    return identifier ? QString::fromStdString(identifier->uuidString()) : QString();
}

std::optional<UUID> getPickerContent::selectedIdentifier(const QComboBox* picker) {
    return UUID::fromString(selectedTag(picker).toStdString());
}

} // namespace stagewright
