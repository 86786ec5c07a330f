/*
 * Drives PermissionManager, the gate that runs a body under access to a file or folder, against a
 * staged file system, a scripted prompt and a temporary bookmark store. StagedFileAccess makes
 * chosen paths neither readable nor writable and logs every start and stop of scoped access, and
 * bodies made by logging() write to that same log. Each test can therefore read from one list
 * whether a grant was taken, on which path, and whether the body ran inside it. The fixture builds
 * a workspace with one locked level file, gives the panel manager the scripted prompt, and turns
 * the process-wide prompt suppression off for the test, restoring it afterwards.
 */
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/output.h"

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

using namespace stagewright;
namespace fs = std::filesystem;

namespace {

// The file system as the gate sees it, with items staged as neither readable nor writable (the
// tests run as a user who may read everything) and every start and stop of scoped access logged.
class StagedFileAccess : public FileAccess {
public:
    // Holds paths as comparisonForm gives them, and both checks pass the asked path through
    // comparisonForm before looking it up, so anything inserted here must go through
    // comparisonForm too or it never matches.
    std::set<std::string> locked; // comparison forms
    // When set, replaces the answer the base start gives; when empty the base answer is returned.
    // The base start is still called either way, because value_or's argument is evaluated before
    // value_or runs.
    std::optional<bool> startAnswer;
    // One entry per start, per stop and per body made by logging(), in the order they happened.
    std::vector<std::string> log;

    // A locked path reads as unreadable whatever the disk says; any other path gets the base
    // answer, which is true for everything here because the tests run as a user who may read
    // everything.
    bool isReadable(const std::string& path) const override {
        return !locked.count(comparisonForm(path)) && FileAccess::isReadable(path);
    }
    bool isWritable(const std::string& path) const override {
        return !locked.count(comparisonForm(path)) && FileAccess::isWritable(path);
    }
    // The path is logged exactly as the manager passes it, so expectations must spell it the same
    // way, trailing slash or "Levels/../" included.
    bool startAccessingSecurityScopedResource(const std::string& path) override {
        log.push_back("start " + path);
        return startAnswer.value_or(FileAccess::startAccessingSecurityScopedResource(path));
    }
    // Only logs; the base stop is never called, so the staged file system keeps no count of open
    // scopes.
    void stopAccessingSecurityScopedResource(const std::string& path) override {
        log.push_back("stop " + path);
    }
};

// A type of its own, so a test can tell the body's error apart from ReachabilityError or
// OpenPanelFailure; its message "the body failed" is what the printed error line repeats.
struct BodyError : std::runtime_error {
    BodyError() : std::runtime_error("the body failed") {}
};

// A workspace "Work" with "Levels/one.plist" and a folder "Other" in a temporary folder; the level
// file is staged as needing a grant. The prompt is scripted and not suppressed.
class Permissions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // Every path below is built from the comparison form of the temporary folder, so the paths
        // the tests expect match the paths the manager compares and logs.
        root = comparisonForm(temp.path().toStdString());
        work = root + "/Work/";
        levels = work + "Levels/";
        level = levels + "one.plist";
        other = root + "/Other/";
        // Creates Work and Levels in one call; the level file can only be written afterwards,
        // because an ofstream does not create the folder it writes into.
        fs::create_directories(levels);
        fs::create_directories(other);
        std::ofstream(level) << "x";
        // Only the level file is locked: Work, Levels and Other stay reachable, so a grant for the
        // file has to come from a folder that holds it.
        files->locked.insert(comparisonForm(level));
        // The panel asks through this prompt; with none set it falls back to the application's
        // prompt, and without that every request is aborted.
        panel->accessPrompt = prompt;
        // The suppression flag is global to the process, so its value is saved here and put back
        // in TearDown; a test that sets it would otherwise change the next test's behaviour.
        savedSuppression = suppressPermissionPanel;
        suppressPermissionPanel = false;
    }
    void TearDown() override { suppressPermissionPanel = savedSuppression; }

    // A body that logs where it ran.
    PermissionManager::Body logging(const std::string& what = "body") {
        // Writes to the same log as the scoped-access calls, so the log shows whether the body ran
        // between a start and its stop or with no scope at all.
        return [this, what] { files->log.push_back(what); };
    }

    // Declared first: members are built in declaration order and destroyed in reverse, so these
    // defaults exist before the bookmark store and the manager are built and outlive them both.
    TemporaryUserDefaults defaults;
    QTemporaryDir temp;
    std::string root, work, levels, level, other;
    BookmarksManager bookmarks;
    std::shared_ptr<StagedFileAccess> files = std::make_shared<StagedFileAccess>();
    std::shared_ptr<ScriptedAccessPrompt> prompt = std::make_shared<ScriptedAccessPrompt>();
    std::shared_ptr<OpenPanelManager> panel = std::make_shared<OpenPanelManager>();
    // Declared after panel, bookmarks and files, so all three already exist when the manager is
    // built from them.
    PermissionManager manager{panel, bookmarks, files};
    bool savedSuppression = true;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(Permissions, NeedsPermissionOnlyForAnExistingItemNeitherReadableNorWritable) {
    // Only the locked, existing file needs a grant; the reachable folder does not, and a path that
    // does not exist throws rather than answering.
    EXPECT_TRUE(manager.needsPermission(level));
    EXPECT_FALSE(manager.needsPermission(work));
    EXPECT_THROW(manager.needsPermission(work + "missing.plist"), ReachabilityError);
    // Called a second time only to read the message, since EXPECT_THROW does not hand over the
    // exception; the message names the last path component, not the whole path.
    try {
        manager.needsPermission(work + "missing.plist");
    } catch (const ReachabilityError& error) {
        EXPECT_STREQ(error.what(),
                     "The file \"missing.plist\" couldn't be opened because there is no such file.");
    }
}

TEST_F(Permissions, AReadableItemRunsTheBodyAtOnce) {
    // A choice is queued, yet the body runs at once with no start, no stop and no prompt: a
    // reachable item needs nothing granted.
    prompt->choose(work);
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(work, true, logging()));
    EXPECT_EQ(files->log, Log{"body"}); // no scoped access
    EXPECT_TRUE(prompt->shown.empty());

    // The body's error reaches the caller as it was thrown.
    EXPECT_THROW(manager.accessAndIfNeededAskUserForSecurityScope(work, true, [] { throw BodyError(); }),
                 BodyError);
}

TEST_F(Permissions, AMissingItemFailsBeforeAnythingElse) {
    bool ran = false;
    // Reachability is checked first: the throw comes before any prompt, any scoped access or the
    // body.
    EXPECT_THROW(
        manager.accessAndIfNeededAskUserForSecurityScope(levels + "two.plist", true, [&] { ran = true; }),
        ReachabilityError);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(files->log.empty());
    EXPECT_TRUE(prompt->shown.empty());
}

TEST_F(Permissions, ACoveringRememberedLocationGrantsWithoutAPrompt) {
    // The remembered location Work holds the level file, so scoped access is started and stopped
    // on Work, not on the file, and no prompt is shown.
    bookmarks.saveBookmark(work, work);
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_EQ(files->log, (Log{"start " + work, "body", "stop " + work}));
    EXPECT_TRUE(prompt->shown.empty());
}

TEST_F(Permissions, WhileThePromptIsSuppressedTheItemItselfIsUsed) {
    suppressPermissionPanel = true;
    // With the prompt suppressed, scoped access is started on the requested item itself instead of
    // on a folder.
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_EQ(files->log, (Log{"start " + level, "body", "stop " + level}));
    EXPECT_TRUE(prompt->shown.empty());
}

TEST_F(Permissions, TheChosenFolderGrantsThisAccessOnlyAndIsNotRemembered) {
    // A remembered location that does not hold the level file, so the request still has to prompt.
    bookmarks.saveBookmark(other, other); // covers nothing asked for here
    const auto before = bookmarks.resolvedBookmarks();
    prompt->choose(levels);
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_EQ(files->log, (Log{"start " + levels, "body", "stop " + levels}));
    ASSERT_EQ(prompt->shown.size(), 1u);
    const OpenPanelSettings& shown = prompt->shown[0];
    EXPECT_EQ(shown.title, "Access permissions required");
    EXPECT_EQ(shown.message, "Please allow '" + OpenPanelManager::applicationName() +
                                 "' to access this file or folder to continue.");
    EXPECT_EQ(shown.prompt, "Allow");
    // The prompt opens in the folder holding the file, and it accepts one folder only: no files,
    // no new folders, no hidden items.
    EXPECT_EQ(shown.directoryURL, comparisonForm(levels)); // the file's folder
    EXPECT_FALSE(shown.allowsMultipleSelection);
    EXPECT_TRUE(shown.canChooseDirectories);
    EXPECT_FALSE(shown.canChooseFiles);
    EXPECT_FALSE(shown.canCreateDirectories);
    EXPECT_FALSE(shown.showsHiddenFiles);
    EXPECT_EQ(shown.allowedContentTypes, std::vector<std::string>{"public.directory"});

    EXPECT_EQ(bookmarks.resolvedBookmarks(), before);
    // The stored map still has one entry, the "Other" location saved above, so the folder chosen
    // in the prompt was not persisted.
    EXPECT_EQ(UserDefaults::standard().object(bookmarks.bookmarksKey).toMap().size(), 1);

    // The next request asks again.
    prompt->choose(work);
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_EQ(prompt->shown.size(), 2u);
}

TEST_F(Permissions, ACancelledPromptFailsAndFreesTheLock) {
    // Cancel throws OpenPanelFailure with the canceled error; the body does not run and no scope
    // is started. The next request then succeeds, so the lock taken for the prompt was released
    // when the failure was thrown.
    prompt->respond(ModalResponse::cancel);
    bool ran = false;
    try {
        manager.accessAndIfNeededAskUserForSecurityScope(level, true, [&] { ran = true; });
        // Reached only if the call returned instead of throwing.
        ADD_FAILURE() << "no failure";
    } catch (const OpenPanelFailure& failure) {
        EXPECT_EQ(failure.error(), OpenPanelError::canceled);
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(files->log.empty());

    prompt->choose(work);
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_EQ(files->log, (Log{"start " + work, "body", "stop " + work}));
}

TEST_F(Permissions, WithoutAskingThereIsNoGrant) {
    bool ran = false;
    // When asking is not allowed, a locked item yields false without a prompt and without the
    // body, and this holds even under suppression, which otherwise falls back to using the item
    // itself.
    EXPECT_FALSE(manager.accessAndIfNeededAskUserForSecurityScope(level, false, [&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(prompt->shown.empty());
    suppressPermissionPanel = true;
    EXPECT_FALSE(manager.accessAndIfNeededAskUserForSecurityScope(level, false, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST_F(Permissions, ABodyErrorUnderAGrantIsPrintedOnceAndNotThrown) {
    bookmarks.saveBookmark(work, work);
    platform::CapturedOutput out;
    bool result = true;
    // Under a grant, the body's exception is caught and printed as one line with its what() text
    // and the call returns false, while the stop is still logged. Compare the reachable item,
    // where the same exception reaches the caller.
    EXPECT_NO_THROW(result = manager.accessAndIfNeededAskUserForSecurityScope(level, true, [this] {
        files->log.push_back("body");
        throw BodyError();
    }));
    EXPECT_FALSE(result);
    EXPECT_EQ(out.lines(), Log{"accessAndIfNeededAskUserForSecurityScope error: the body failed"});
    EXPECT_EQ(files->log, (Log{"start " + work, "body", "stop " + work}));

    // Something thrown that is no exception is printed as unknown.
    platform::CapturedOutput other;
    // A thrown value that is no std::exception has no message, so the printed line says "unknown
    // error".
    EXPECT_FALSE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, [] { throw 7; }));
    EXPECT_EQ(other.lines(), Log{"accessAndIfNeededAskUserForSecurityScope error: unknown error"});
}

TEST_F(Permissions, TheResultIsWhatStartingScopedAccessReported) {
    bookmarks.saveBookmark(work, work);
    // Starting scoped access is made to report failure: the result is false, yet the body still
    // runs and the stop is still logged.
    files->startAnswer = false;
    EXPECT_FALSE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_EQ(files->log, (Log{"start " + work, "body", "stop " + work}));
}

TEST_F(Permissions, PromptResponsesMapToResultsAndFailures) {
    struct Case {
        OpenPanelAnswer answer;
        std::optional<OpenPanelError> error;
    };
    // OK with folders gives the first one; cancel, stop and abort give their own errors; the
    // responses 2 and -1002, which are none of the named ones, and OK with no folder chosen all
    // give stopped.
    const std::vector<Case> cases = {
        {{ModalResponse::OK, {work, other}}, std::nullopt},
        {{ModalResponse::cancel, {}}, OpenPanelError::canceled},
        {{ModalResponse::stop, {}}, OpenPanelError::stopped},
        {{ModalResponse::abort, {}}, OpenPanelError::aborted},
        {{2, {work}}, OpenPanelError::stopped},
        {{-1002, {}}, OpenPanelError::stopped},
        {{ModalResponse::OK, {}}, OpenPanelError::stopped},
    };
    for (const Case& c : cases) {
        prompt->answer(c.answer);
        const OpenPanelResult result = panel->askForAccess(level);
        if (c.error) {
            // Streaming the response names the failing case in the test output.
            ASSERT_TRUE(std::holds_alternative<OpenPanelError>(result)) << c.answer.response;
            EXPECT_EQ(std::get<OpenPanelError>(result), *c.error);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(result));
            EXPECT_EQ(std::get<std::string>(result), work); // the first chosen
        }
    }
    for (OpenPanelError error :
         {OpenPanelError::canceled, OpenPanelError::stopped, OpenPanelError::aborted}) {
        // Maps each error back to the response that produces it, so each failure is driven through
        // the full manager call and must come out as an OpenPanelFailure carrying the same error.
        prompt->answer({error == OpenPanelError::canceled  ? ModalResponse::cancel
                        : error == OpenPanelError::stopped ? ModalResponse::stop
                                                           : ModalResponse::abort,
                        {}});
        try {
            manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging());
            ADD_FAILURE();
        } catch (const OpenPanelFailure& failure) {
            EXPECT_EQ(failure.error(), error);
        }
    }
    // None of the failing requests started scoped access.
    EXPECT_TRUE(files->log.empty());
}

// The prompt names the file or folder it asks for, and a request whose prompt gives no folder fails with
// a sentence that names it too: declined (cancelled), closed without a folder (stopped), or not asked for
// at all (aborted: no window to ask in).
TEST_F(Permissions, ThePromptAndItsFailuresNameTheItemAskedFor) {
    using Kind = OpenPanelSettings::ItemKind;
    const std::string missing = levels + "missing.plist";
    const struct {
        std::string item;
        Kind kind;
        std::string request;
    } items[] = {
        {level, Kind::file,
         "Access is needed to the file \"" + level + "\": choose the folder that holds it."},
        {levels, Kind::folder,
         "Access is needed to the folder \"" + levels + "\": choose it or a folder that holds it."},
        {missing, Kind::unknown, "Access is needed to \"" + missing + "\": choose the folder that holds it."},
    };
    // panelSettings records the item and whether it is a file, a folder or neither; requestText
    // words the request by that kind, and settings with no item give an empty text.
    for (const auto& c : items) {
        const OpenPanelSettings settings = panel->panelSettings(c.item);
        EXPECT_EQ(settings.requestedItem, c.item);
        EXPECT_EQ(settings.requestedItemKind, c.kind) << c.item;
        EXPECT_EQ(requestText(settings), c.request);
    }
    EXPECT_EQ(requestText(OpenPanelSettings{}), "");

    const struct {
        int64_t response;
        std::string item;
        bool declined;
        std::string text;
    } failures[] = {
        {ModalResponse::cancel, level, true, "Access to the file \"" + level + "\" was declined."},
        {ModalResponse::stop, level, false,
         "Access to the file \"" + level +
             "\" was not granted: the prompt was closed without a folder chosen."},
        {ModalResponse::abort, levels, false,
         "Access to the folder \"" + levels + "\" could not be asked for: there is no window to ask in."},
    };
    // The Levels folder is locked too, so a request for it has to prompt instead of running at
    // once.
    files->locked.insert(comparisonForm(levels));
    for (const auto& c : failures) {
        prompt->respond(c.response);
        try {
            manager.accessAndIfNeededAskUserForSecurityScope(c.item, true, logging());
            ADD_FAILURE() << c.response << ": no failure";
        } catch (const OpenPanelFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), c.text);
            // Only a cancel counts as declined; stop and abort fail without the user declining.
            EXPECT_EQ(failure.declined(), c.declined) << c.text;
        }
        ASSERT_FALSE(prompt->shown.empty());
        // Each failed prompt was shown, and the last one named the item this request was for.
        EXPECT_EQ(prompt->shown.back().requestedItem, c.item);
    }
    EXPECT_TRUE(files->log.empty());
}

TEST_F(Permissions, ThePromptOpensInTheItemsFolder) {
    // A file opens in its folder and a folder in itself, with or without a trailing slash, in
    // comparison form; an item that does not exist gives no starting folder.
    EXPECT_EQ(panel->panelSettings(level).directoryURL, comparisonForm(levels));
    EXPECT_EQ(panel->panelSettings(levels).directoryURL, comparisonForm(levels));
    EXPECT_EQ(panel->panelSettings(levels.substr(0, levels.size() - 1)).directoryURL, comparisonForm(levels));
    EXPECT_EQ(panel->panelSettings(levels + "missing.plist").directoryURL, std::nullopt);
}

TEST_F(Permissions, TextsAndApplicationName) {
    // The first name is used when given, else the second, else "Current App"; with no arguments
    // the running program's name is used.
    EXPECT_EQ(OpenPanelManager::applicationName("Stagewright Pro", "Stagewright"), "Stagewright Pro");
    EXPECT_EQ(OpenPanelManager::applicationName(std::nullopt, "Stagewright"), "Stagewright");
    EXPECT_EQ(OpenPanelManager::applicationName(std::nullopt, std::nullopt), "Current App");
    EXPECT_EQ(OpenPanelManager::applicationName(), "stagewright_core_tests"); // this program's name

    // Built with no title and no button text: the prompt shows neither, and the message is
    // "Custom" as given.
    OpenPanelManager bare(std::nullopt, "Custom", std::nullopt);
    bare.accessPrompt = prompt;
    bare.askForAccess(level);
    ASSERT_EQ(prompt->shown.size(), 1u);
    EXPECT_EQ(prompt->shown[0].title, std::nullopt);
    EXPECT_EQ(prompt->shown[0].message, "Custom");
    EXPECT_EQ(prompt->shown[0].prompt, std::nullopt);
}

TEST_F(Permissions, WithoutAnApplicationPromptEveryPromptIsAborted) {
    // With no prompt on the panel and no application prompt installed, askForAccess fails as
    // aborted.
    panel->accessPrompt = nullptr;
    const OpenPanelResult result = panel->askForAccess(level);
    ASSERT_TRUE(std::holds_alternative<OpenPanelError>(result));
    EXPECT_EQ(std::get<OpenPanelError>(result), OpenPanelError::aborted);

    // The application's prompt is used from the moment it is installed.
    OpenPanelManager::setApplicationPrompt(prompt);
    prompt->choose(work);
    EXPECT_EQ(std::get<std::string>(panel->askForAccess(level)), work);
    // Cleared again so that later tests see no application prompt.
    OpenPanelManager::setApplicationPrompt(nullptr);
    EXPECT_EQ(std::get<OpenPanelError>(panel->askForAccess(level)), OpenPanelError::aborted);
}

// A folder that does not hold the item grants nothing: the prompt asks again, saying why.
TEST_F(Permissions, AFolderThatDoesNotHoldTheItemIsAskedAgain) {
    // Two choices are queued for two prompts: "Other" does not hold the level file, so the prompt
    // is shown again, and the second choice holds it through "Levels/..". Scoped access uses the
    // chosen path exactly as given, not normalised.
    prompt->choose(other);
    prompt->choose(work + "Levels/../");
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_EQ(files->log, (Log{"start " + work + "Levels/../", "body", "stop " + work + "Levels/../"}));
    ASSERT_EQ(prompt->shown.size(), 2u);
    EXPECT_EQ(
        prompt->shown[1].message,
        "The folder \"Other\" does not contain \"one.plist\". Please choose the folder that holds it.\n\n" +
            *prompt->shown[0].message);
    EXPECT_EQ(prompt->shown[1].title, prompt->shown[0].title);

    // Choosing wrongly and then cancelling fails as a cancel.
    files->log.clear();
    // A wrong folder followed by a cancel ends as the cancel's failure, with no scope started.
    prompt->choose(other);
    prompt->respond(ModalResponse::cancel);
    EXPECT_THROW(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()), OpenPanelFailure);
    EXPECT_TRUE(files->log.empty());
}

// The lock is not re-entrant. A request that needs a grant while this thread holds it fails at once
// instead of waiting for itself; a request for an item the process can reach runs as always.
TEST_F(Permissions, ANestedRequestThatNeedsAGrantFailsAtOnce) {
    const std::string second = levels + "two.plist";
    std::ofstream(second) << "y";
    files->locked.insert(comparisonForm(second));
    // Work is remembered, so the outer request is granted through Work, and the lock is held while
    // its body runs.
    bookmarks.saveBookmark(work, work);

    // Inside a body running under a grant: the nested failure is the body's error.
    platform::CapturedOutput out;
    bool nestedReadable = false;
    EXPECT_FALSE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, [&] {
        // The nested request for the reachable Work runs its body at once. The one for the locked
        // second file throws instead, the outer grant catches that as the body's error and prints
        // it, and the outer call returns false.
        manager.accessAndIfNeededAskUserForSecurityScope(work, true, [&] { nestedReadable = true; });
        manager.accessAndIfNeededAskUserForSecurityScope(second, true, logging("nested"));
    }));
    EXPECT_TRUE(nestedReadable);
    ASSERT_EQ(out.lines().size(), 1u);
    EXPECT_EQ(out.lines()[0],
              "accessAndIfNeededAskUserForSecurityScope error: Access to \"" + second +
                  "\" needs a permission while another file access is still asking for or using "
                  "one; it cannot be granted now.");
    // The nested body that needed a grant never ran.
    EXPECT_EQ(std::count(files->log.begin(), files->log.end(), "nested"), 0);

    // While the prompt is open (an interface update asking for a file, say).
    bookmarks.removeBookmark(work);
    bool refused = false;
    prompt->whileShown = [&](const OpenPanelSettings&) {
        try {
            manager.accessAndIfNeededAskUserForSecurityScope(second, true, logging("during prompt"));
        } catch (const AccessInProgressError&) {
            refused = true;
        }
    };
    prompt->choose(work);
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(level, true, logging()));
    EXPECT_TRUE(refused);

    // Afterwards the lock is free again.
    prompt->whileShown = nullptr;
    prompt->choose(work);
    EXPECT_TRUE(manager.accessAndIfNeededAskUserForSecurityScope(second, true, logging()));
}

TEST_F(Permissions, AskPermissionGivesTheLocationToUse) {
    prompt->choose(work);
    // Gives the folder chosen in the prompt. Two prompts were counted after the first two calls,
    // so both asked.
    EXPECT_EQ(manager.askPermission(level), work);
    prompt->choose(work);
    EXPECT_EQ(manager.askPermission(level, true), work);
    EXPECT_EQ(prompt->shown.size(), 2u);

    // askAgain false asks only when the item needs it, whatever the suppression.
    EXPECT_EQ(manager.askPermission(work, false), work);
    EXPECT_EQ(prompt->shown.size(), 2u);
    suppressPermissionPanel = true;
    prompt->choose(levels);
    // With askAgain false a locked item is still prompted for while suppression is on, and the
    // chosen folder is returned. Without the false, suppression returns the item itself and shows
    // no prompt.
    EXPECT_EQ(manager.askPermission(level, false), levels);
    EXPECT_EQ(prompt->shown.size(), 3u);
    EXPECT_EQ(manager.askPermission(level), level);
    EXPECT_EQ(prompt->shown.size(), 3u);

    // An item that does not exist throws before any prompt, and a stopped prompt throws
    // OpenPanelFailure.
    EXPECT_THROW(manager.askPermission(work + "missing", false), ReachabilityError);
    suppressPermissionPanel = false;
    prompt->respond(ModalResponse::stop);
    EXPECT_THROW(manager.askPermission(level), OpenPanelFailure);
}

TEST_F(Permissions, PlainAccessStartsAndStopsAroundTheBody) {
    // access starts and stops around the body even for a reachable folder, returns false for an
    // item that does not exist, and lets the body's error through, with the stop still logged.
    EXPECT_TRUE(manager.access(work, logging()));
    EXPECT_EQ(files->log, (Log{"start " + work, "body", "stop " + work}));
    files->log.clear();
    EXPECT_FALSE(manager.access(work + "missing", logging()));
    files->log.clear();
    EXPECT_THROW(manager.access(work, [] { throw BodyError(); }), BodyError);
    EXPECT_EQ(files->log, (Log{"start " + work, "stop " + work}));
}

TEST(PermissionGlobals, OneStoreAndOneGateForTheProcess) {
    // Each accessor returns the same instance on every call, and the global gate uses the global
    // bookmark store, persists bookmarks and has a panel with the standard title and button text.
    EXPECT_EQ(&bookmarksManager(), &bookmarksManager());
    EXPECT_EQ(&permissionManager(), &permissionManager());
    EXPECT_EQ(&permissionManager().secureBookmarksManager(), &bookmarksManager());
    EXPECT_TRUE(permissionManager().persistBookmarks);
    ASSERT_TRUE(permissionManager().openPanelManager);
    EXPECT_EQ(permissionManager().openPanelManager->title, "Access permissions required");
    EXPECT_EQ(permissionManager().openPanelManager->prompt, "Allow");
    EXPECT_TRUE(bookmarksManager().resolvedBookmarks().empty());
    EXPECT_EQ(bookmarksManager().bookmarksKey, "secureBookmarks_stagewright");
}
