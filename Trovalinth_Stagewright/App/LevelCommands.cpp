/*
 * Performs the shared File steps over SceneSettings and ShellDialogs. An open reports its failure
 * or its notices in an alert. A save either finishes at once or, when the file changed on disk,
 * asks the user and then saves again or leaves the tab dirty. finishSave is the one place that
 * prints the outcome, shows a failed save's errors and calls done.
 */
#include "Trovalinth_Stagewright/App/LevelCommands.h"

#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/OpenNotices.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "platform/foundation/output.h"

#include <QFile>

namespace stagewright {

bool openLevelFile(SceneSettings& settings, ShellDialogs& dialogs, QWidget* parent, const std::string& url) {
    const OpenLevelResult result = settings.openLevel(url);
    // There are three outcomes. A declined open returns false silently, another failure shows the
    // reader's message, and an open with notices still returns true after its alert.
    if (!result.opened) {
        // An open whose access the user declined is no failure to tell of: the user stopped it.
        if (!result.declined)
            dialogs.showAlert(parent, QStringLiteral("Open Failed"), QString::fromStdString(result.message));
    } else if (!result.notices.empty())
        dialogs.showAlert(parent, QStringLiteral("Some Elements Are Shown Differently"),
                          QString::fromStdString(openNoticesMessage(locationPath(url), result.notices)));
    return result.opened;
}

QString saveErrorsMessage(const std::vector<std::string>& errors) {
    QString message = QStringLiteral("The save failed with the following errors:\n");
    // Example: errors {"a", "b"} give the heading line, then "a", a newline and "b". No errors
    // leave the heading alone with its trailing newline.
    for (size_t i = 0; i < errors.size(); ++i) {
        if (i > 0) message += QLatin1Char('\n');
        message += QString::fromStdString(errors[i]);
    }
    return message;
}

namespace {

void finishSave(ShellDialogs& dialogs, QWidget* parent, const std::optional<std::string>& to,
                const SaveResult& result, const std::function<void(const SaveResult&)>& done) {
    // The place a new file was saved to is named; a save in place is not.
    if (to)
        platform::printLine((result.saved ? "Success: " : "Failed to save: ") +
                            trovalinth::fileURLText(locationPath(*to)));
    else
        platform::printLine(result.saved ? "Success save" : "Failed to save");
    if (!result.saved)
        dialogs.showAlert(parent, QStringLiteral("Save Failed"), saveErrorsMessage(result.errors));
    // done runs last, after the printed line and any alert.
    if (done) done(result);
}

} // namespace

void saveLevelFile(SceneSettings& settings, ShellDialogs& dialogs, QWidget* parent,
                   const std::optional<std::string>& to, std::function<void(const SaveResult&)> done) {
    const SaveResult result = settings.saveLevel(to);
    // Only a file changed on disk leads to the question; any other result is finished at once.
    if (!result.changedOnDisk) {
        finishSave(dialogs, parent, to, result, done);
        return;
    }
    const projectTabPtr tab = settings.selectedProjectTab();
    // The name asked about is the target of a save to `to`, else the shown tab's file, else empty.
    const std::string file = to ? locationPath(*to) : tab && tab->filePath() ? *tab->filePath() : "";
    dialogs.askOverwriteChangedFile(
        parent, QFile::decodeName(QByteArray::fromStdString(file)),
        [&settings, &dialogs, parent, to, tab, result, done = std::move(done)](bool overwrite) {
            // The question is about this tab's file: a tab that is no longer shown is not saved.
            if (!overwrite || settings.selectedProjectTab() != tab) {
                // Keep Unsaved prints nothing and hands done the first, unwritten result.
                if (tab) tab->setIsProjectDirty(true);
                if (done) done(result);
                return;
            }
            // Saves again with true as the second argument. This second result is the one printed,
            // alerted and passed to done.
            finishSave(dialogs, parent, to, settings.saveLevel(to, true), done);
        });
}

} // namespace stagewright
