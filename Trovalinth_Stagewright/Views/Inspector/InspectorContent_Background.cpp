#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include <QWidget>

namespace stagewright {

QWidget* makeBackgroundPropertyList(SceneSettings&, QWidget* parent) {
    return new QWidget(parent);
}

} // namespace stagewright
