#pragma once
// The sample workspace's level opened in the editor's one shared state (the scene's copy buffer, the
// tab index and the floating panel's flags live there), from a copy of the workspace in a folder of the
// test's own, with the shared flags the panels read put back to their start.

#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/WorkspaceAccess.h"
#include "tests/Trovalinth_Stagewright/ui/ui_support.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace stagewright::test {

// Call under ASSERT_NO_FATAL_FAILURE; the workspace access gate is the caller's to script first.
inline void openSharedSampleLevel(const QTemporaryDir& folder, std::string& workspace,
                                  SceneSettings*& settings, projectTabPtr& tab,
                                  std::shared_ptr<sceneEditor>& scene) {
    WorkspaceAccessGate::shared().reset();
    workspace = folder.path().toStdString() + "/Sample/";
    ASSERT_TRUE(prepareSampleWorkspace(workspace));
    workingSpacePath = workspace;
    settings = &sceneSettings();
    settings->setFloatingWindowController(nullptr);
    settings->setMenuHiddenByButton(false);
    settings->setPopoutMenuDisplayed(false);
    settings->setObjectToCopy(nullptr);
    settings->setSelectedInspectorTabButton(-1);
    const auto opened = settings->openLevel(workspace + std::string(sampleLevelPath));
    ASSERT_TRUE(opened.opened) << opened.message;
    tab = settings->selectedProjectTab();
    ASSERT_TRUE(tab && tab->currentScene());
    scene = tab->currentScene();
}

// Closes the tab and puts back what openSharedSampleLevel and the panels changed of the shared state,
// the workspace access gate's check the caller scripted among them.
inline void closeSharedSampleLevel(SceneSettings* settings, const projectTabPtr& tab,
                                   WorkspaceAccessGate::Check savedCheck) {
    settings->setFloatingWindowController(nullptr);
    settings->setObjectToCopy(nullptr);
    settings->setSelectedInspectorTabButton(-1);
    if (tab) settings->closeProjectTab(tab->id());
    flush();
    QCoreApplication::processEvents();
    workingSpacePath.clear();
    WorkspaceAccessGate::check() = std::move(savedCheck);
    WorkspaceAccessGate::shared().reset();
    Theme::setDark(false);
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace stagewright::test
