/*
 * Builds the update menu item. The view model copies the updater's availability once and then
 * follows its change signal. The view enables its action from the view model and asks the updater
 * for a check when the action is triggered.
 */
#include "Trovalinth_Stagewright/App/CheckForUpdates.h"

#include "Trovalinth_Stagewright/App/SoftwareUpdater.h"

#include <QAction>

namespace stagewright {

CheckForUpdatesViewModel::CheckForUpdatesViewModel(SoftwareUpdater& updater, QObject* parent)
    : QObject(parent) {
    setCanCheckForUpdates(updater.canCheckForUpdates());
    connect(&updater, &SoftwareUpdater::canCheckForUpdatesChanged, this,
            &CheckForUpdatesViewModel::setCanCheckForUpdates);
}

void CheckForUpdatesViewModel::setCanCheckForUpdates(bool canCheck) {
    // Repeated values are dropped, so listeners hear only real changes.
    if (canCheck == canCheckForUpdates_) return;
    canCheckForUpdates_ = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

CheckForUpdatesView::CheckForUpdatesView(SoftwareUpdater& updater, QObject* parent)
    : QObject(parent), viewModel_(new CheckForUpdatesViewModel(updater, this)), updater_(&updater),
      action_(new QAction(QStringLiteral("Check for Updates\u2026"), this)) {
    action_->setMenuRole(QAction::ApplicationSpecificRole);
    action_->setEnabled(viewModel_->canCheckForUpdates());
    connect(viewModel_, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, action_, &QAction::setEnabled);
    // updater_ is a QPointer: once the updater is destroyed, triggering the item does nothing.
    connect(action_, &QAction::triggered, this, [this] {
        if (updater_) updater_->checkForUpdates();
    });
}

} // namespace stagewright
