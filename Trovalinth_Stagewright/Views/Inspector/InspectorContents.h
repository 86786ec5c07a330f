#pragma once
// The contents the inspector pane shows and the base-element sheet it opens, one maker each. The pane
// makes a content anew whenever its tab index changes to that content's index and deletes it when the
// index moves on; every content reads the shown tab through SceneSettings.selectedProjectTab().

class QDialog;
class QWidget;

namespace stagewright {

class SceneSettings;

// Index 0: the selected element's own properties.
QWidget* makePrimaryPropertyList(SceneSettings& sceneSettings, QWidget* parent);
// Index 1: the chosen background layer and its pinned ranges.
QWidget* makeBackgroundPropertyList(SceneSettings& sceneSettings, QWidget* parent);
// Index 2: the per-device overrides of the selected element.
QWidget* makeDeviceSpecificPropertyView(SceneSettings& sceneSettings, QWidget* parent);
// Index 3: the selected element's animation.
QWidget* makeAnimationPropertyView(SceneSettings& sceneSettings, QWidget* parent);
// Index 4: the selected element's sounds.
QWidget* makeObjectSoundView(SceneSettings& sceneSettings, QWidget* parent);

// The overview of the selected element's base definition, as a sheet. The pane sizes it, opens it
// window-modal with open() and deletes it when it has finished; the sheet ends itself with
// accept()/reject() (its own buttons) and Esc.
QDialog* makeBaseElementSheet(SceneSettings& sceneSettings, QWidget* parent);

} // namespace stagewright
