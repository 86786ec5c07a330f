#pragma once
// The application menu's "Check for Updates…" item. The view model mirrors the updater's
// canCheckForUpdates from its creation on (the current value at once, then every change), so the
// item's enabled state follows the updater while the menu stays open. Choosing the item asks the
// updater for one check.

#include <QObject>
#include <QPointer>

class QAction;

namespace stagewright {

class SoftwareUpdater;

class CheckForUpdatesViewModel : public QObject {
    Q_OBJECT
public:
    explicit CheckForUpdatesViewModel(SoftwareUpdater& updater, QObject* parent = nullptr);
    bool canCheckForUpdates() const { return canCheckForUpdates_; }

signals:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void setCanCheckForUpdates(bool canCheck);
    bool canCheckForUpdates_ = false;
};

class CheckForUpdatesView : public QObject {
    Q_OBJECT
public:
    // The item's action is owned by this view; add it to the application menu.
    explicit CheckForUpdatesView(SoftwareUpdater& updater, QObject* parent = nullptr);

    QAction* action() const { return action_; }
    CheckForUpdatesViewModel& checkForUpdatesViewModel() const { return *viewModel_; }
    SoftwareUpdater* updater() const { return updater_; }

private:
    CheckForUpdatesViewModel* viewModel_;
    QPointer<SoftwareUpdater> updater_;
    QAction* action_;
};

} // namespace stagewright
