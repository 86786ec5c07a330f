#pragma once
// Alerts are QMessageBoxes opened with open(). A message box sizes itself to its title line, which
// leaves a longer message wrapped into a narrow column; this gives it a sensible width.
//
// An alert takes the keyboard when it shows, on its default button, so Return and Escape answer it.
// Without a window manager nobody else would hand it the keyboard: the keys would go to the window it
// blocks, and be dropped. The window under it may even be shown after it (an alert at start-up), so it
// comes up on top then too.

#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QMessageBox;
class QPushButton;
class QWidget;

namespace stagewright {

void setAlertMinimumWidth(QMessageBox* alert, int width = 360);

// The application's actions whose keys act while an alert is up, as they do without one (Quit): a
// window-modal alert keeps its window's menus from taking keys, so every alert carries these. The
// application fills the list.
std::vector<QPointer<QAction>>& alertActions();

// Makes every alert of the application, from whichever part it comes, take the keyboard when it shows
// (raised, activated, the focus on its default button) and carry alertActions(). Repeated calls do
// nothing.
void installAlertKeyboard();

// Opens the alert (open(): window-modal) once every alert opened in turn before it over the same window
// has been answered, as sheets over one window come one after the other: a cause told first is read
// first, and the keys answer the alert in sight. At once when none waits over that window.
void openInTurn(QMessageBox* alert);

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
