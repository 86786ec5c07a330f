/*
 * Gives each auxiliary-window test a fresh editor model and puts the shared global state back when
 * the test ends. SetUp saves the current app config and template root before clearing the
 * workspace globals, then installs a scripted access prompt and loads bookmarks. TearDown calls
 * flush() first, then removes every resolved bookmark, detaches the prompt and restores what SetUp
 * saved. Each test gets its own temporary user-defaults store and folder, which path() and
 * openNewWorkspace() build on. settingsRows() reads back what a workspace stored in its database.
 */
#pragma once
// A clean editor model for the auxiliary windows' tests: a temporary user-defaults store and folder,
// the workspace globals back at their start values afterwards, the access prompt scripted, the
// remembered locations emptied, the commit engine flushed.

#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SQLite.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "ui_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace stagewright::test {

class AuxModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        installTheme();
        ASSERT_TRUE(folder.isValid());
        // The config and template root are saved before resetWorkspaceGlobals runs, so TearDown
        // restores the values the test found and not cleared ones.
        savedConfig = currentAppConfig;
        savedTemplateRoot = workspaceTemplateRoot();
        resetWorkspaceGlobals();
        prompt = std::make_shared<ScriptedAccessPrompt>();
        OpenPanelManager::setApplicationPrompt(prompt);
        // The permission panel is enabled for the test's duration, and TearDown sets
        // suppressPermissionPanel back to true.
        suppressPermissionPanel = false;
        bookmarksManager().loadBookmarks();
    }

    void TearDown() override {
        // flush() runs before anything is restored, so work still pending from the test completes
        // against the test's own globals and prompt.
        flush();
        // The keys are copied out first, so removing bookmarks does not alter the collection while
        // it is being walked.
        std::vector<std::string> keys;
        for (const auto& entry : bookmarksManager().resolvedBookmarks())
            keys.push_back(entry.first);
        for (const auto& key : keys)
            bookmarksManager().removeBookmark(key);
        OpenPanelManager::setApplicationPrompt(nullptr);
        suppressPermissionPanel = true;
        currentAppConfig = savedConfig;
        setWorkspaceTemplateRoot(savedTemplateRoot);
        resetWorkspaceGlobals();
        Theme::setDark(false);
    }

    // Clears every workspace global listed here. SetUp and TearDown both call it, so a test
    // neither sees nor leaves behind another test's workspace.
    static void resetWorkspaceGlobals() {
        workingSpacePath.clear();
        workspaceObjects.clear();
        workspaceCharacters.clear();
        workspaceObstacles.clear();
        forgetWorkspaceLists();
        workspaceLibraryObjects.clear();
    }

    // Joins the temporary folder with a relative path. With the default empty argument the result
    // is the folder path followed by "/".
    std::string path(const std::string& relative = "") const {
        return folder.path().toStdString() + "/" + relative;
    }

    // Makes a workspace in the temporary folder and opens it.
    std::string openNewWorkspace(SceneSettings& settings, const std::string& name = "Game") {
        // The trailing slash matters because settingsRows forms the database path by appending
        // "editor.xspace" directly to the workspace string.
        const std::string workspace = path(name) + "/";
        QDir().mkpath(QString::fromStdString(workspace));
        // Failures here are recorded with EXPECT, not ASSERT, so the test continues and the path
        // is returned either way.
        EXPECT_TRUE(createWorkspace(workspace));
        EXPECT_TRUE(settings.openWorkspace(workspace));
        return workspace;
    }

    // The Settings rows of the workspace's database, each a map from column to text.
    static std::vector<std::map<std::string, std::string>> settingsRows(const std::string& workspace) {
        std::vector<std::map<std::string, std::string>> rows;
        int result = 0;
        sqlite::Connection db = sqlite::Connection::open(workspace + "editor.xspace", result);
        // A database that cannot be opened yields an empty list, so a caller's comparison with
        // expected rows fails instead of the helper aborting.
        if (!db) return rows;
        sqlite::Statement statement = db.prepare(
            "SELECT defaultImageType, defaultSoundType, defaultImageScale, defaultSceneOrientation, "
            "defaultScaleMode, defaultAnchorPoint, defaultSceneSize, debugOptions FROM Settings;");
        const char* names[] = {"defaultImageType",        "defaultSoundType", "defaultImageScale",
                               "defaultSceneOrientation", "defaultScaleMode", "defaultAnchorPoint",
                               "defaultSceneSize",        "debugOptions"};
        // A statement that failed to prepare yields no rows. Otherwise each row maps the eight
        // column names, in SELECT order, to that column's text.
        while (statement && statement.step() == SQLITE_ROW) {
            std::map<std::string, std::string> row;
            for (int i = 0; i < 8; ++i)
                row[names[i]] = statement.columnText(i);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // defaults and folder are declared first, so they exist before SetUp uses them and outlive the
    // other members on destruction.
    TemporaryUserDefaults defaults;
    QTemporaryDir folder;
    std::shared_ptr<ScriptedAccessPrompt> prompt;
    appConfig savedConfig;
    std::string savedTemplateRoot;
};

} // namespace stagewright::test
