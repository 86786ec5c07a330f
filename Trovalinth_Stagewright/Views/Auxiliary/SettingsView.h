#pragma once
// The Settings sheet: the tabs "General" (the dark appearance), "Workspace" (the open workspace's
// defaults) and "Permissions" (the remembered locations), opening on General, and a button bar with
// "Reset settings" and "Done". There is no Apply step: every control writes through at once.
//
// "Reset settings" puts the workspace's Settings row back to the defaults inside access to the
// workspace folder, reloads currentAppConfig and then takes the dark appearance from it (which the
// database does not hold: it turns dark mode off) without writing any user default. While no workspace
// is open the reset, like the Workspace tab, is disabled.

#include <QDialog>
#include <QWidget>

class QTabWidget;

namespace stagewright {

class BookmarksManager;
class OpenPanelManager;
class SceneSettings;
class ToggleSwitch;
class UnifiedButton;
class appWorkspaceView;
class securityPermissionsView;

class appGeneralView : public QWidget {
    Q_OBJECT
public:
    explicit appGeneralView(SceneSettings& sceneSettings, QWidget* parent = nullptr);

    // Stores the new appearance under the user default "isDark" (a change only, never the start).
    void darkModeChanged(bool isDark);
    ToggleSwitch* darkModeSwitch() const { return switch_; }

private:
    SceneSettings& sceneSettings_;
    ToggleSwitch* switch_ = nullptr;
};

class appSettingsView : public QDialog {
    Q_OBJECT
public:
    appSettingsView(SceneSettings& sceneSettings, BookmarksManager& secureBookmarks,
                    OpenPanelManager& openPanelManager, QWidget* parent = nullptr);
    // On the shared state, store and prompt.
    explicit appSettingsView(QWidget* parent = nullptr);

    void resetSettings();

    QTabWidget* tabs() const { return tabs_; }
    appGeneralView* generalTab() const { return general_; }
    appWorkspaceView* workspaceTab() const { return workspace_; }
    securityPermissionsView* permissionsTab() const { return permissions_; }
    UnifiedButton* resetButton() const { return reset_; }
    UnifiedButton* doneButton() const { return done_; }

private:
    SceneSettings& sceneSettings_;
    QTabWidget* tabs_ = nullptr;
    appGeneralView* general_ = nullptr;
    appWorkspaceView* workspace_ = nullptr;
    securityPermissionsView* permissions_ = nullptr;
    UnifiedButton* reset_ = nullptr;
    UnifiedButton* done_ = nullptr;
};

} // namespace stagewright
