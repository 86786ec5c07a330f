#include "Trovalinth_Stagewright/App/Alerts.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace stagewright {

void setAlertMinimumWidth(QMessageBox* alert, int width) {
    // QMessageBox ignores its own minimum width; a spacer across its grid holds it open.
    auto* grid = qobject_cast<QGridLayout*>(alert->layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace stagewright
