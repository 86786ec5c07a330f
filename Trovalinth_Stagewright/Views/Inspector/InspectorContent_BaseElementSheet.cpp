#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"

#include <QDialog>

namespace stagewright {

QDialog* makeBaseElementSheet(SceneSettings&, QWidget* parent) {
    return new QDialog(parent);
}

} // namespace stagewright
