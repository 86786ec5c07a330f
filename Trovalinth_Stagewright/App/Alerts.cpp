#include "Trovalinth_Stagewright/App/Alerts.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace stagewright {

namespace {

// The button Return presses: the alert's default button, else the one it makes default when it shows.
QPushButton* returnButton(QMessageBox* alert) {
    if (QPushButton* button = alert->defaultButton()) return button;
    for (QAbstractButton* button : alert->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault()) return push;
    return nullptr;
}

void takeKeyboard(QMessageBox* alert) {
    if (!alert || !alert->isVisible()) return;
    alert->raise();
    alert->activateWindow();
    if (QPushButton* button = returnButton(alert)) button->setFocus(Qt::ActiveWindowFocusReason);
}

class AlertKeyboard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* alert = qobject_cast<QMessageBox*>(watched);
        if (!alert || !alert->isWindow()) return false;
        const QList<QAction*> carried = alert->actions();
        for (const QPointer<QAction>& action : alertActions())
            if (action && !carried.contains(action.data())) alert->addAction(action);
        // On the next turn: by then the alert has chosen its default button, and a window shown in the
        // same turn (its own window, at start-up) is up under it.
        QPointer<QMessageBox> shown(alert);
        QTimer::singleShot(0, alert, [shown] { takeKeyboard(shown); });
        return false;
    }
};

// The alert opened in turn last over each window (null: alerts without one). An alert goes with its
// window, so an entry whose alert is gone is one whose window may be gone too.
std::vector<std::pair<const QWidget*, QPointer<QMessageBox>>>& lastInTurn() {
    static std::vector<std::pair<const QWidget*, QPointer<QMessageBox>>> last;
    return last;
}

// Set on an alert while it waits for its turn.
constexpr const char* kWaitsItsTurn = "stagewright.waitsItsTurn";

} // namespace

void openInTurn(QMessageBox* alert) {
    const QWidget* window = alert->parentWidget() ? alert->parentWidget()->window() : nullptr;
    auto& last = lastInTurn();
    std::erase_if(last, [](const auto& entry) { return entry.second.isNull(); });
    const auto entry =
        std::find_if(last.begin(), last.end(), [window](const auto& e) { return e.first == window; });
    QPointer<QMessageBox> before;
    if (entry != last.end())
        before = std::exchange(entry->second, alert);
    else
        last.emplace_back(window, alert);
    if (!before || !(before->isVisible() || before->property(kWaitsItsTurn).toBool())) {
        alert->open();
        return;
    }
    alert->setProperty(kWaitsItsTurn, true);
    // Its turn comes when the one before is answered (or goes unanswered, with its window).
    QPointer<QMessageBox> self(alert);
    const auto turn = [self] {
        if (!self || !self->property(kWaitsItsTurn).toBool()) return;
        self->setProperty(kWaitsItsTurn, false);
        self->open();
    };
    QObject::connect(before, &QDialog::finished, alert, turn);
    // Gone unanswered: on the next turn, so that an alert going with its window never shows.
    QObject::connect(before, &QObject::destroyed, alert, [self, turn] {
        if (self) QTimer::singleShot(0, self, turn);
    });
}

std::vector<QPointer<QAction>>& alertActions() {
    static std::vector<QPointer<QAction>> actions;
    return actions;
}

void installAlertKeyboard() {
    static QPointer<AlertKeyboard> installed;
    if (installed || !qApp) return;
    installed = new AlertKeyboard(qApp);
    qApp->installEventFilter(installed);
}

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
