#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include <QComboBox>
#include <QFont>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <memory>

namespace stagewright {

namespace {

constexpr int kTagRole = Qt::UserRole + 1;

// How an element row of a node-list group reads.
enum class RowLayout { plain, labelled, labelledWithoutImage };

struct NodeGroup {
    const char* header;
    std::shared_ptr<platform::SKNode> sceneEditor::*layer;
    int code;
    RowLayout layout;
};

// The element name part of a row ("  Element: <name>", or nothing).
std::string elementPart(const elementNode& node) {
    const std::string name = node.defaultProperties(defaultValueType::elementName);
    return name.empty() ? std::string() : "  Element: " + name;
}

// The image part of a row: the image of the node's override record for its group.
std::string imagePart(const elementNode& node, int code) {
    std::optional<std::string> image;
    switch (code) {
    case 6:
        if (node.groundSection) image = node.groundSection->image;
        break;
    case 0:
        if (node.obstacleOverrides) image = node.obstacleOverrides->image;
        break;
    case 1:
        if (node.characterOverrides) image = node.characterOverrides->image;
        break;
    case 5:
        if (node.artifactOverrides) image = node.artifactOverrides->image;
        break;
    default:
        break;
    }
    return image && !image->empty() ? "  Image: " + *image : std::string();
}

} // namespace

getPickerContent::getPickerContent(const SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                   pickerType kind)
    : sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)), kind_(kind) {}

std::vector<PickerRow> getPickerContent::rows() const {
    switch (kind_) {
    case pickerType::NodeList:
        return nodeList();
    case pickerType::Scaled:
        return scaled();
    default:
        return {};
    }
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
            const std::string tag = "7:" + (image.id ? image.id->uuidString() : std::string());
            rows.push_back({QString::fromStdString(text), QString::fromStdString(tag)});
        }
    }

    static const NodeGroup groups[] = {
        {"Ground Objects", &sceneEditor::groundNodes, 6, RowLayout::plain},
        {"Obstacles", &sceneEditor::obstacleNodes, 0, RowLayout::plain},
        {"Enemy Objects", &sceneEditor::characterNodes, 1, RowLayout::labelled},
        {"Coin Objects", &sceneEditor::coinNodes, 3, RowLayout::labelledWithoutImage},
        {"Checkpoint Objects", &sceneEditor::checkpointNodes, 2, RowLayout::labelledWithoutImage},
        {"Artifact Objects", &sceneEditor::artifactNodes, 5, RowLayout::labelled},
        {"Shield Objects", &sceneEditor::shieldsNodes, 4, RowLayout::labelledWithoutImage},
    };
    for (const NodeGroup& group : groups) {
        const auto& layer = scene->*(group.layer);
        if (!layer || layer->children().empty()) continue;
        rows.push_back({QString::fromUtf8(group.header), QString(), true});
        for (const auto& child : layer->children()) {
            const auto* node = dynamic_cast<const elementNode*>(child.get());
            if (!node) continue;
            const std::string position = trovalinth::pointText(node->position.x, node->position.y);
            std::string text;
            switch (group.layout) {
            case RowLayout::plain:
                text = position + "  " + elementPart(*node) + "  " + imagePart(*node, group.code);
                break;
            case RowLayout::labelled:
                text =
                    "Position: " + position + "  " + elementPart(*node) + "  " + imagePart(*node, group.code);
                break;
            case RowLayout::labelledWithoutImage:
                text = "Position: " + position + "  " + elementPart(*node);
                break;
            }
            const std::string tag = std::to_string(group.code) + ":" + node->name;
            rows.push_back({QString::fromStdString(text), QString::fromStdString(tag)});
        }
    }
    return rows;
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
        for (const PickerRow& row : rows) {
            auto* item = new QStandardItem(row.text);
            item->setData(row.tag, kTagRole);
            if (row.isHeader) {
                item->setFlags(Qt::NoItemFlags);
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            model->appendRow(item);
        }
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

} // namespace stagewright
