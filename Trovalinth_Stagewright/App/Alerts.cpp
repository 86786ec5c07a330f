#include "Trovalinth_Stagewright/App/Alerts.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace stagewright {

void setAlertMinimumWidth(QMessageBox* alert, int width) {
    // QMessageBox ignores its own minimum width; a spacer across its grid holds it open.
    auto* grid = qobject_cast<QGridLayout*>(alert->layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QMessageBox* makeDestructiveQuestion(QWidget* parent, const QString& text, const QString& informative,
                                     const QString& destructive, const QString& keep, QPushButton** yes) {
    auto* box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setText(text);
    box->setInformativeText(informative);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* yesButton = box->addButton(destructive, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(keep, QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    if (yes) *yes = yesButton;
    return box;
}

QMessageBox* makeDiscardChangesAlert(QWidget* parent, QPushButton** discard) {
    QPushButton* discardButton = nullptr;
    QMessageBox* box = makeDestructiveQuestion(
        parent, QStringLiteral("Changes have been made."), QStringLiteral("Do you want to discard them?"),
        QStringLiteral("Discard"), QStringLiteral("Cancel"), &discardButton);
    box->setObjectName(QStringLiteral("unsavedChangesAlert"));
    discardButton->setObjectName(QStringLiteral("discardButton"));
    qobject_cast<QPushButton*>(box->escapeButton())->setObjectName(QStringLiteral("cancelButton"));
    if (discard) *discard = discardButton;
    return box;
}

} // namespace stagewright
