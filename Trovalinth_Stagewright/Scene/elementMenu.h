#pragma once
// The element context menu of the editor scene: what a click over several elements offers, and the
// presenter that shows it. The application installs a presenter that pops a real menu up at the
// pointer; tests install one that picks an entry. Without a presenter no menu is shown.

#include "Trovalinth_Stagewright/Scene/sceneEditor.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class SKView;
}

namespace stagewright {

struct ElementMenu {
    // "Object Menu".
    std::string title;
    // A section header ("Element") shown above the entries, followed by a separator.
    std::string header;
    // One entry per element, in the order of the point query.
    std::vector<NodeMenuItem> items;
};

class ElementMenuPresenter {
public:
    virtual ~ElementMenuPresenter() = default;
    // Shows the menu for the click (the scene's view, nullptr for a scene presented without one).
    // `choose` is called with the chosen entry when the author picks one, not at all otherwise.
    virtual void popUp(const ElementMenu& menu, platform::SKView* view, const platform::SKMouseEvent& event,
                       std::function<void(const NodeMenuItem&)> choose) = 0;
};

// The presenter in use, or nullptr.
ElementMenuPresenter* elementMenuPresenter();
// Installs a presenter (not owned; nullptr removes it).
void installElementMenuPresenter(ElementMenuPresenter* presenter);

// The entry title for an element: "Name: ", its object name, " (", its kind's case name, ")".
std::string elementMenuTitle(const std::optional<std::string>& objectName,
                             const std::optional<trovalinth::sceneObjectType>& kind);

} // namespace stagewright
