/*
 * Builds the Settings dialog and its General tab. The General tab ties a toggle switch to
 * SceneSettings::isDark in both directions. A user toggle writes the model and requests an update
 * pass, whose watcher stores the user default. Model changes and presented passes move the switch
 * back with its signals blocked. The dialog stacks the General, Workspace and Permissions tabs
 * over a button bar; Reset reloads the open workspace's settings and then takes the appearance
 * from currentAppConfig.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UpdateGuard.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Model/WorkspaceSettings.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/PermissionsView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsRows.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/WorkspaceSettingsView.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

appGeneralView::appGeneralView(SceneSettings& sceneSettings, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings) {
    switch_ = new ToggleSwitch;
    // Set before toggled is connected, so taking the model's value at start writes nothing back.
    switch_->setChecked(sceneSettings_.isDark());
    switch_->setCursor(Qt::PointingHandCursor);
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        sceneSettings_.setIsDark(on);
        UpdatePass::shared().request();
    });
    UpdatePass& passes = UpdatePass::shared();
    // The watcher follows the model's isDark under this key; its handler is the only place here
    // that writes the user default.
    passes.watch(
        this, "appGeneralView.isDark", [this] { return sceneSettings_.isDark(); },
        [this](bool, bool dark) { darkModeChanged(dark); });
    passes.present(this, [this] {
        // The blocker keeps setChecked from emitting toggled, which would call setIsDark and
        // request yet another pass.
        QSignalBlocker blocker(switch_);
        switch_->setChecked(sceneSettings_.isDark());
    });
    // The switch follows the model whatever changes it.
    connect(&sceneSettings_, &SceneSettings::isDarkChanged, this, [this] {
        // Blocked for the same reason as in the present callback; a pass is then requested, as
        // after a user toggle.
        QSignalBlocker blocker(switch_);
        switch_->setChecked(sceneSettings_.isDark());
        UpdatePass::shared().request();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(settingsRow(settingsLabel(QStringLiteral("Dark mode:")), switch_));
    layout->addStretch(1);
}

void appGeneralView::darkModeChanged(bool isDark) {
    UserDefaults::standard().setBool("isDark", isDark);
}

// Delegates with the shared SceneSettings, the bookmark store and the permission manager's
// open-panel manager, which is dereferenced and so must be set.
appSettingsView::appSettingsView(QWidget* parent)
    : appSettingsView(sceneSettings(), bookmarksManager(), *permissionManager().openPanelManager, parent) {}

appSettingsView::appSettingsView(SceneSettings& sceneSettings, BookmarksManager& secureBookmarks,
                                 OpenPanelManager& openPanelManager, QWidget* parent)
    : QDialog(parent), sceneSettings_(sceneSettings) {
    setWindowTitle(QStringLiteral("Settings"));
    // Window-modal: the dialog blocks only the window it belongs to.
    setWindowModality(Qt::WindowModal);

    general_ = new appGeneralView(sceneSettings);
    workspace_ = new appWorkspaceView(sceneSettings);
    permissions_ = new securityPermissionsView(secureBookmarks, openPanelManager);
    tabs_ = new QTabWidget;
    tabs_->setDocumentMode(true);
    tabs_->setMinimumHeight(400);
    tabs_->addTab(general_, symbolIcon(QStringLiteral("gearshape")), QStringLiteral("General"));
    tabs_->addTab(workspace_, symbolIcon(QStringLiteral("folder.badge.gearshape")),
                  QStringLiteral("Workspace"));
    tabs_->addTab(permissions_, symbolIcon(QStringLiteral("lock.rectangle.stack")),
                  QStringLiteral("Permissions"));
    tabs_->setCurrentIndex(0);

    UnifiedButtonStyle resetStyle;
    resetStyle.fill = ThemeColor::fixed(Theme::grayColor(0.4));
    resetStyle.foreground = ThemeColor::fixed(Qt::white);
    resetStyle.cornerRadius = 10;
    // The 30-point frame leaves room for the label only with smaller paddings than a free button's.
    resetStyle.verticalPadding = 4;
    resetStyle.horizontalPadding = 10;
    reset_ = new UnifiedButton(QStringLiteral("Reset settings"), resetStyle);
    reset_->setSymbol(QStringLiteral("clear"));
    reset_->setFixedSize(160, 30);
    connect(reset_, &QAbstractButton::clicked, this, &appSettingsView::resetSettings);

    UnifiedButtonStyle doneStyle = resetStyle;
    // Done copies the reset style and changes only the fill, to blue at alpha int(0.9 * 255) =
    // 229.
    doneStyle.fill = ThemeColor::fixed(QColor(0, 122, 255, int(0.9 * 255)));
    done_ = new UnifiedButton(QStringLiteral("Done"), doneStyle);
    done_->setFixedSize(100, 30);
    // Done only accepts the dialog; every control has already written its value.
    connect(done_, &QAbstractButton::clicked, this, &QDialog::accept);

    // Resetting needs a workspace to reset.
    const bool workspaceOpen = !workingSpacePath.empty();
    // The check is made once, when the dialog is built; resetSettings checks again on each call.
    reset_->setEnabled(workspaceOpen);
    workspace_->setEnabled(workspaceOpen);
    if (!workspaceOpen) reset_->setToolTip(QStringLiteral("Open a workspace to reset its settings."));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 5, 20, 10);
    bar->addStretch(1);
    bar->addWidget(reset_);
    bar->addSpacing(40);
    bar->addWidget(done_);
    bar->setAlignment(Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bar);
    // At least 680 points wide, wider if the tabs and the bar need it, and 500 high.
    resize(std::max(680, sizeHint().width()), 500);
}

void appSettingsView::resetSettings() {
    // Returns at once while no workspace is open, even if called other than through the disabled
    // button.
    if (workingSpacePath.empty()) return;
    // This comes first because it reloads currentAppConfig, so the dark mode read below is the
    // reset value.
    resetOpenWorkspaceSettings();
    // The appearance follows the reloaded defaults. This is no edit of the switch: no user default is
    // written for it.
    UpdateGuard guard;
    sceneSettings_.setIsDark(currentAppConfig.base.darkMode);
}

} // namespace stagewright
