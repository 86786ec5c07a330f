#pragma once
// Alerts are QMessageBoxes opened with open(). A message box sizes itself to its title line, which
// leaves a longer message wrapped into a narrow column; this gives it a sensible width.

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

namespace stagewright {

void setAlertMinimumWidth(QMessageBox* alert, int width = 360);

// A question with a destructive answer and a keeping one (the escape and default button): `text` in bold,
// `informative` below it. Window-modal and deleted when closed; the destructive button is returned
// through `yes`; the caller connects the box and opens it.
QMessageBox* makeDestructiveQuestion(QWidget* parent, const QString& text, const QString& informative,
                                     const QString& destructive, const QString& keep, QPushButton** yes);

// The unsaved-changes question, the same wherever changes may go (closing a tab, quitting): the warning
// "Changes have been made." with "Do you want to discard them?" below it, a destructive "Discard"
// (returned through `discard`) and "Cancel", the escape and default button. Window-modal and deleted
// when closed; the caller connects it and opens it.
QMessageBox* makeDiscardChangesAlert(QWidget* parent, QPushButton** discard);

} // namespace stagewright
