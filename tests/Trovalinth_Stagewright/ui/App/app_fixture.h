#pragma once
// The editor's whole application over a copy of the sample workspace, as the user has it: its main
// window, the sample level open with the inspector shown, dialogs that answer without asking, and
// selections made as a click in the scene makes them. What a test opens and copies goes again at its end.

#include "Trovalinth_Stagewright/App/Launch.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/elementNode.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "tests/Trovalinth_Stagewright/ui/ui_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stagewright::test {

struct QuietDialogs : ShellDialogs {
    std::optional<std::string> exportFile;
    std::optional<std::string> chooseFolder(QWidget*, const QString&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseLevelFile(QWidget*, const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseExportFile(QWidget*, const std::string&, const std::string&,
                                                const QString&) override {
        return exportFile;
    }
    std::optional<std::string> chooseMoveDestination(QWidget*, const std::string&) override {
        return std::nullopt;
    }
    void askDiscardChanges(QWidget*, std::function<void(bool)> answer) override { answer(true); }
    void showAlert(QWidget*, const QString&, const QString&) override {}
    void askOverwriteChangedFile(QWidget*, const QString&, std::function<void(bool)> answer) override {
        answer(true);
    }
};

class SampleAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        // The editor's state is the process's: what this test opens and copies goes again at its end.
        tabsBefore = sceneSettings().projectTabs();
        copiedBefore = sceneSettings().objectToCopy();
        OpenPanelManager::setApplicationPrompt(std::make_shared<ScriptedAccessPrompt>());
        dialogs = std::make_shared<QuietDialogs>();
        app = std::make_unique<StagewrightApp>(dialogs, nullptr);
        firstTimeViewDisplayed = true;
        workspacePathMissing = false;
    }
    void TearDown() override {
        SceneSettings& s = sceneSettings();
        s.setObjectToCopy(copiedBefore);
        std::vector<UUID> opened;
        for (const projectTabPtr& tab : s.projectTabs())
            if (std::find(tabsBefore.begin(), tabsBefore.end(), tab) == tabsBefore.end())
                opened.push_back(tab->id());
        for (const UUID& id : opened)
            s.closeProjectTab(id);
        test::flush();
        app.reset();
        Theme::setDark(false);
    }

    SceneSettings& settings() const { return app->settings(); }
    projectTabPtr selected() const { return settings().selectedProjectTab(); }
    sceneEditor& scene() const { return *selected()->currentScene(); }

    // The editor shown large enough for the whole sample level, with the inspector (and without the
    // floating panel over the scene, unless asked).
    void openSampleLevel(bool hidePanel = true) {
        const std::string sample = dir.path().toStdString() + "/Sample/";
        ASSERT_TRUE(prepareSampleWorkspace(sample));
        SceneSettings& s = settings();
        app->show();
        test::flush();
        ASSERT_TRUE(s.openWorkspace(sample));
        s.loadAssetLists();
        const auto opened = s.openLevel(sample + std::string(sampleLevelPath));
        ASSERT_TRUE(opened.opened) << opened.message;
        s.setIsInspectorPresented(true);
        app->mainWindow()->resize(1800, 1000);
        test::flush();
        if (hidePanel) app->hideFloatingMenu();
        test::flush();
        QCoreApplication::processEvents();
        ASSERT_TRUE(selected() && selected()->currentScene());
    }

    std::shared_ptr<elementNode> element(sceneObjectType kind, size_t index = 0) const {
        const auto layer = scene().elementLayer(kind);
        if (!layer || layer->children().size() <= index) return nullptr;
        return std::dynamic_pointer_cast<elementNode>(layer->children()[index]);
    }
    // Selects the first element of the kind that the view shows whole, as a click on it does.
    void select(sceneObjectType kind) {
        const auto layer = scene().elementLayer(kind);
        ASSERT_TRUE(layer);
        std::shared_ptr<elementNode> shown;
        for (const auto& child : layer->children()) {
            auto node = std::dynamic_pointer_cast<elementNode>(child);
            if (!node || node->isHidden) continue;
            const platform::CGRect box = layer->transformToRoot().applyToBounds(node->frame());
            const platform::CGRect view = scene().frame();
            if (box.minX() >= view.minX() && box.maxX() <= view.maxX() && box.minY() >= view.minY() &&
                box.maxY() <= view.maxY()) {
                shown = node;
                break;
            }
        }
        ASSERT_TRUE(shown) << "no " << toString(kind) << " in view";
        scene().selectNode(shown);
        test::flush();
    }
    InspectorView* inspector() const { return app->mainWindow()->findChild<InspectorView*>(); }
    // Selects an element of the kind in view and shows the inspector's tab with the row.
    void selectWithRows(sceneObjectType kind, int inspectorTab) {
        ASSERT_NO_FATAL_FAILURE(select(kind));
        ASSERT_TRUE(inspector());
        test::click(inspector()->segment(inspectorTab));
        ASSERT_EQ(inspector()->contentIndex(), inspectorTab);
    }
    // A field of the selected element's edit model written as its inspector row's control writes it.
    template <class F> void editSelected(F change) {
        selectedObjectModel model = selected()->selectedObject();
        change(model);
        selected()->setSelectedObject(std::move(model));
        test::flush();
    }
    template <class F> void editDevice(F change) {
        selectedDeviceModel model = selected()->selectedDeviceObject();
        change(model);
        selected()->setSelectedDeviceObject(std::move(model));
        test::flush();
    }

    std::vector<projectTabPtr> tabsBefore;
    std::shared_ptr<elementNode> copiedBefore;
    TemporaryUserDefaults defaults;
    QTemporaryDir dir;
    std::shared_ptr<QuietDialogs> dialogs;
    std::unique_ptr<StagewrightApp> app;
};

} // namespace stagewright::test
