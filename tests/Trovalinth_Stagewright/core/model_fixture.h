#pragma once
// A clean editor model for one test: a temporary user-defaults store and folder, the workspace
// globals back at their start values, the access prompt scripted, printed lines captured.

#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/output.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stagewright::testing {

// Another editor: this test executable started again to run the one test `test` (which skips itself
// unless its environment names its work), with the variables given added. The program runs `program`
// first when given (a wrapper that ends by running the arguments after its own). The shards of the run
// that started it are not its own.
inline void startEditorProcess(QProcess& process, const QString& test,
                               const std::vector<std::pair<QString, QString>>& variables,
                               const QStringList& program = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments = program;
    arguments << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + test;
    process.start(arguments.takeFirst(), arguments);
}

// Counts the emissions of one signal while it lives.
class SignalCounter {
public:
    template <class Sender, class Signal> SignalCounter(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &context_, [this] { ++count_; });
    }
    int count() const { return count_; }

private:
    QObject context_;
    int count_ = 0;
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        savedConfig_ = currentAppConfig;
        savedTemplateRoot_ = workspaceTemplateRoot();
        resetWorkspaceGlobals();
        prompt = std::make_shared<ScriptedAccessPrompt>();
        OpenPanelManager::setApplicationPrompt(prompt);
        suppressPermissionPanel = false;
        bookmarksManager().loadBookmarks(); // from the empty temporary store
    }

    void TearDown() override {
        // The process-wide store forgets what this test remembered.
        std::vector<std::string> keys;
        for (const auto& entry : bookmarksManager().resolvedBookmarks())
            keys.push_back(entry.first);
        for (const auto& key : keys)
            bookmarksManager().removeBookmark(key);
        OpenPanelManager::setApplicationPrompt(nullptr);
        suppressPermissionPanel = true;
        currentAppConfig = savedConfig_;
        setWorkspaceTemplateRoot(savedTemplateRoot_);
        resetWorkspaceGlobals();
        // Removed by bytes: Qt's own removal reads names as text and leaves behind a file whose name
        // is not UTF-8, and with it the folder.
        std::error_code ignored;
        std::filesystem::remove_all(path(), ignored);
    }

    static void resetWorkspaceGlobals() {
        workingSpacePath.clear();
        workspaceObjects.clear();
        workspaceCharacters.clear();
        workspaceObstacles.clear();
        forgetWorkspaceLists();
        workspaceLibraryObjects.clear();
    }

    // A path inside the test's temporary folder (a folder's with a final "/").
    std::string path(const std::string& relative = "") const {
        return folder_.path().toStdString() + "/" + relative;
    }

    bool printed(const std::string& line) const {
        const auto& lines = output.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool printedStartingWith(const std::string& start) const {
        const auto& lines = output.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(start); });
    }

    TemporaryUserDefaults defaults;
    platform::CapturedOutput output;
    std::shared_ptr<ScriptedAccessPrompt> prompt;

private:
    QTemporaryDir folder_;
    appConfig savedConfig_;
    std::string savedTemplateRoot_;
};

} // namespace stagewright::testing
