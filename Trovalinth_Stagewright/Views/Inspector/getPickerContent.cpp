#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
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

constexpr int kTagRole = Qt::UserRole + 1;

// How an element row of a node-list group reads.
enum class RowLayout { plain, labelled, labelledWithoutImage };

struct NodeGroup {
    const char* header;
    std::shared_ptr<platform::SKNode> sceneEditor::*layer;
    sceneObjectType kind;
    RowLayout layout;
};

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// The kind's code in a node-list tag.
std::string code(sceneObjectType kind) {
    return std::to_string(rawValue(kind));
}

// Every case by name, in declaration order.
template <trovalinth::Enumeration E> std::vector<PickerRow> caseRows() {
    std::vector<PickerRow> rows;
    for (E value : allCases<E>())
        rows.push_back({text(toString(value)), text(toString(value))});
    return rows;
}

// The element name part of a row ("  Element: <name>", or nothing).
std::string elementPart(const elementNode& node) {
    const std::string name = node.defaultProperties(defaultValueType::elementName);
    return name.empty() ? std::string() : "  Element: " + name;
}

// The image part of a row: the image of the node's override record for its group.
std::string imagePart(const elementNode& node, sceneObjectType kind) {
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
    return image && !image->empty() ? "  Image: " + *image : std::string();
}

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
    const std::string position = trovalinth::pointText(node.position.x, node.position.y);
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
    return {QString::fromStdString(text), QString::fromStdString(code(group.kind) + ":" + node.name)};
}

} // namespace

getPickerContent::getPickerContent(const SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                   pickerType kind)
    : sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)), kind_(kind) {}

std::vector<PickerRow> getPickerContent::rows() const {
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
    if (kind_ != pickerType::GroundAngleList) return nullptr;
    return new GroundAngleList(sceneSettings_, selectedTab_, parent);
}

std::vector<PickerRow> getPickerContent::backgroundList() const {
    std::vector<PickerRow> rows;
    const sceneEditor* scene = selectedTab_ ? selectedTab_->currentScene().get() : nullptr;
    if (!scene || !scene->backgroundList || !scene->backgroundList->backgrounds) return rows;
    for (const auto& image : *scene->backgroundList->backgrounds) {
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
    const sceneObjectType kind = selectedTab_->selectedObject().type;
    for (const fileItem& item : sceneSettings_.imageList())
        if (item.sceneObjectType == kind)
            rows.push_back({QString::fromStdString(item.name), QString::fromStdString(item.name)});
    return rows;
}

std::vector<PickerRow> getPickerContent::scaled() {
    static const std::vector<PickerRow> rows = {
        {"50%", "0.50"},  {"75%", "0.75"},  {"100%", "1.00"}, {"125%", "1.25"},
        {"150%", "1.50"}, {"175%", "1.75"}, {"200%", "2.00"}, {"300%", "3.00"},
    };
    return rows;
}

std::vector<PickerRow> getPickerContent::nodeList() const {
    std::vector<PickerRow> rows;
    rows.push_back({QStringLiteral("Select a Node"), QString()});
    const sceneEditor* scene = selectedTab_ ? selectedTab_->currentScene().get() : nullptr;
    if (!scene) return rows;

    // Background images of the scene's background record.
    if (scene->backgroundList && scene->backgroundList->backgrounds &&
        !scene->backgroundList->backgrounds->empty()) {
        rows.push_back({QStringLiteral("Background Objects"), QString(), true});
        for (const auto& image : *scene->backgroundList->backgrounds) {
            const std::string text = "{0, 0}  " + std::string("  Image: ") + image.image.value_or("") + "  " +
                                     "Pinned: " + (image.pinned.value_or(false) ? "true" : "false");
            const std::string tag =
                code(sceneObjectType::background) + ":" + (image.id ? image.id->uuidString() : std::string());
            rows.push_back({QString::fromStdString(text), QString::fromStdString(tag)});
        }
    }

    for (const NodeGroup& group : nodeGroups) {
        const auto& layer = scene->*(group.layer);
        if (!layer || layer->children().empty()) continue;
        rows.push_back({QString::fromUtf8(group.header), QString(), true});
        for (const auto& child : layer->children())
            if (const auto* node = dynamic_cast<const elementNode*>(child.get()))
                rows.push_back(elementRow(group, *node));
    }
    return rows;
}

std::optional<PickerRow> getPickerContent::nodeListRow(const sceneEditor& scene, const elementNode& node) {
    for (const NodeGroup& group : nodeGroups)
        if (const auto& layer = scene.*(group.layer); layer && node.parent() == layer.get())
            return elementRow(group, node);
    return std::nullopt;
}

std::shared_ptr<elementNode> getPickerContent::nodeListElement(const sceneEditor& scene, const QString& tag) {
    for (const NodeGroup& group : nodeGroups) {
        const QString prefix = QString::fromStdString(code(group.kind) + ":");
        if (!tag.startsWith(prefix)) continue;
        const auto& layer = scene.*(group.layer);
        if (!layer) return nullptr;
        const std::string name = tag.mid(prefix.size()).toStdString();
        for (const auto& child : layer->children())
            if (child->name == name)
                if (auto node = std::dynamic_pointer_cast<elementNode>(child)) return node;
        return nullptr;
    }
    return nullptr;
}

void getPickerContent::fill(QComboBox* picker, const std::vector<PickerRow>& rows, const QString& selection) {
    const QSignalBlocker blocker(picker);
    auto* model = qobject_cast<QStandardItemModel*>(picker->model());
    // Unchanged rows keep the menu as it is (an open menu is not disturbed).
    bool same = model && model->rowCount() == static_cast<int>(rows.size());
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
    int index = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].isHeader && rows[i].tag == selection) {
            index = static_cast<int>(i);
            break;
        }
    picker->setCurrentIndex(index);
}

QString getPickerContent::selectedTag(const QComboBox* picker) {
    return picker->currentIndex() < 0 ? QString() : picker->currentData(kTagRole).toString();
}

QString getPickerContent::tag(const std::optional<UUID>& identifier) {
    return identifier ? QString::fromStdString(identifier->uuidString()) : QString();
}

std::optional<UUID> getPickerContent::selectedIdentifier(const QComboBox* picker) {
    return UUID::fromString(selectedTag(picker).toStdString());
}

} // namespace stagewright
