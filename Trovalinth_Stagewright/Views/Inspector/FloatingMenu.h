#pragma once
// The floating navigation panel around the sheets of the inspector and its editors: a sheet that hid the
// panel brings it back when it has been dismissed.

namespace stagewright {

class SceneSettings;

// Unless the user hid the panel with its own button: flips popoutMenuDisplayed and, when the panel's
// controller exists, marks it visible and brings its window to the front.
void restoreFloatingMenu(SceneSettings& sceneSettings);

} // namespace stagewright
