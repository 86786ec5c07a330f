// A click in the scene: the element under the pointer is selected, several are offered in the
// element menu.

#include "Trovalinth_Stagewright/Scene/elementMenu.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Scene/sceneHelpers.h"

#include "Trovalinth_Stagewright/Model/SceneSettings.h"

#include "Trovalinth/Extensions/caselists.h"
#include "platform/foundation/output.h"

#include <algorithm>

namespace stagewright {

using namespace platform;
using trovalinth::sceneObjectType;

namespace {

ElementMenuPresenter*& installedPresenter() {
    static ElementMenuPresenter* presenter = nullptr;
    return presenter;
}

std::string describe(const std::optional<std::string>& text) {
    return text ? "Optional(\"" + *text + "\")" : "nil";
}

std::string describe(const std::optional<sceneObjectType>& kind) {
    return kind ? "Optional(" + std::string(trovalinth::toString(*kind)) + ")" : "nil";
}

// A repeated copy stands for its original: the element node of that name; the copy itself when no
// element has the name.
std::shared_ptr<elementNode> originalOf(const sceneEditor& scene, std::shared_ptr<elementNode> node) {
    if (!node || !node->repeatedNode) return node;
    if (auto original = scene.elementNamed(node->repeatParentNode)) return original;
    return node;
}

} // namespace

ElementMenuPresenter* elementMenuPresenter() {
    return installedPresenter();
}

void installElementMenuPresenter(ElementMenuPresenter* presenter) {
    installedPresenter() = presenter;
}

std::string elementMenuTitle(const std::optional<std::string>& objectName,
                             const std::optional<sceneObjectType>& kind) {
    return "Name: " + objectName.value_or("") + " (" +
           std::string(trovalinth::toString(kind.value_or(sceneObjectType::none))) + ")";
}

void sceneEditor::mouseDown(const SKMouseEvent& event) {
    if (!onMainThread("sceneEditor.mouseDown")) return;
    restoreFullOpacity();
    removeSelectionGlow();
    sceneSettings().setSelectedInspectorTabButton(-1);

    otherNodes.clear();
    std::shared_ptr<elementNode> background;
    for (const auto& hit : nodes(event.location(*this))) {
        auto node = std::dynamic_pointer_cast<elementNode>(hit);
        if (!node) continue;
        if (node->property_sceneObjectType == sceneObjectType::background) {
            if (!background) background = node;
        } else {
            otherNodes.push_back(node);
        }
    }

    const auto selectDirectly = [this](const std::shared_ptr<elementNode>& node) {
        nodeSelectedName = node->name;
        selectNode(originalOf(*this, node));
    };
    if (otherNodes.size() == 1) {
        selectDirectly(otherNodes.front());
        return;
    }
    if (otherNodes.empty()) {
        if (background) selectDirectly(background);
        return;
    }

    ElementMenu menu;
    menu.title = "Object Menu";
    menu.header = "Element";
    for (const auto& node : otherNodes) {
        NodeMenuItem item(elementMenuTitle(node->property_objectName, node->property_sceneObjectType));
        item.nodeId = node->name;
        item.nodeType = node->property_sceneObjectType;
        menu.items.push_back(std::move(item));
    }
    ElementMenuPresenter* presenter = elementMenuPresenter();
    if (!presenter || !isPresented()) return;
    // The entry keeps no node: the element is found again by its name when it is chosen.
    const std::weak_ptr<SKNode> weak = weak_from_this();
    presenter->popUp(menu, view(), event, [weak](const NodeMenuItem& chosen) {
        if (auto scene = std::dynamic_pointer_cast<sceneEditor>(weak.lock())) scene->handleMenuItem(chosen);
    });
}

void sceneEditor::handleMenuItem(const NodeMenuItem& item) {
    if (!onMainThread("handleMenuItem")) return;
    printLine("menu name clicked: " + describe(item.nodeId));
    printLine("menu type clicked: " + describe(item.nodeType));
    nodeSelectedName = item.nodeId;

    // The entry's element is among the nodes the click found, while it stays in the scene; an unnamed
    // node has the empty name: it matches an entry without a node name.
    const std::string& name = nodeSelectedName.value_or("");
    const auto hit = std::find_if(otherNodes.begin(), otherNodes.end(), [&](const auto& node) {
        return node->name == name && node->inParentHierarchy(this);
    });
    selectNode(originalOf(*this, hit != otherNodes.end() ? *hit : elementNamed(name)));
}

} // namespace stagewright
