#pragma once
// Alerts are QMessageBoxes opened with open(). A message box sizes itself to its title line, which
// leaves a longer message wrapped into a narrow column; this gives it a sensible width.

class QMessageBox;

namespace stagewright {

void setAlertMinimumWidth(QMessageBox* alert, int width = 360);

} // namespace stagewright
