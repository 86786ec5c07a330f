/*
 * Implements the file-access gate and its prompt. A request first asks FileAccess whether the item
 * needs a grant; if it does, the manager's lock is taken with the holding thread recorded, a
 * remembered location is resolved through the BookmarksManager, and failing that the item's own
 * location (while the prompt is suppressed) or a folder from the prompt is used.
 * askForCoveringFolder repeats the prompt until the chosen folder covers the item;
 * OpenPanelManager builds the prompt's settings and maps its modal response to a folder or an
 * OpenPanelError, which becomes an OpenPanelFailure. The body then runs inside ScopedAccess, and
 * its errors are printed rather than thrown. The process-wide managers are created on first use.
 */
#include "Trovalinth_Stagewright/Model/PermissionManager.h"

#include "Trovalinth_Stagewright/Model/ConfigListWriter.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "platform/foundation/output.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace stagewright {

bool suppressPermissionPanel = true;

namespace {

std::string translated(const char* text, const char* comment) {
    // The "OpenPanelManager" context groups these texts for translation; with no translation
    // loaded Qt returns the source text.
    return QCoreApplication::translate("OpenPanelManager", text, comment).toStdString();
}

std::string fileName(const std::string& url) {
    const std::string form = comparisonForm(url);
    const std::string name = std::filesystem::path(form).filename().string();
    // A form ending in a separator, such as "/w/Levels/", has an empty file name, so the whole
    // form is shown instead.
    return name.empty() ? form : name;
}

// What the item at the location is, looked at now.
OpenPanelSettings::ItemKind itemKind(const std::string& path) {
    struct stat info {};
    // A missing item or a failed stat reads as unknown; stat follows links, so a link to a folder
    // counts as a folder.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return OpenPanelSettings::ItemKind::unknown;
    return S_ISDIR(info.st_mode) ? OpenPanelSettings::ItemKind::folder : OpenPanelSettings::ItemKind::file;
}

// The item named for the user: the folder "P", the file "P", or "P" when what it is is not known.
std::string itemText(const std::string& path, OpenPanelSettings::ItemKind kind) {
    const std::string quoted = "\"" + path + "\"";
    switch (kind) {
    case OpenPanelSettings::ItemKind::folder:
        return "the folder " + quoted;
    case OpenPanelSettings::ItemKind::file:
        return "the file " + quoted;
    case OpenPanelSettings::ItemKind::unknown:
        break;
    }
    return quoted;
}

std::string failureText(OpenPanelError error, const std::string& url) {
    const std::string path = locationPath(url);
    // The item kind is looked up when the failure is built, so the sentence reflects the file
    // system at that moment.
    const std::string item = itemText(path, itemKind(path));
    switch (error) {
    case OpenPanelError::canceled:
        return "Access to " + item + " was declined.";
    case OpenPanelError::aborted:
        return "Access to " + item + " could not be asked for: there is no window to ask in.";
    case OpenPanelError::stopped:
        break;
    }
    // Reached for stopped and for any value outside the enumerators.
    return "Access to " + item + " was not granted: the prompt was closed without a folder chosen.";
}

// Answers every request with abort: asked while no prompt is installed (there is no window to ask in).
class NoWindowPrompt : public AccessPrompt {
public:
    OpenPanelAnswer runModal(const OpenPanelSettings&) override { return {ModalResponse::abort, {}}; }
};

// The prompt the application installed; empty until it installs one.
std::shared_ptr<AccessPrompt>& installedPrompt() {
    static std::shared_ptr<AccessPrompt> prompt;
    return prompt;
}

// Holds the manager's lock and marks this thread as its holder.
class LockHolder {
public:
    LockHolder(std::mutex& lock, std::atomic<std::thread::id>& owner) : lock_(lock), owner_(owner) {
        lock_.lock();
        // The owner is stored only after locking, so it names a thread that really holds the lock.
        owner_.store(std::this_thread::get_id());
    }
    ~LockHolder() {
        // Cleared before unlocking: clearing after it could erase the id of a thread that had just
        // taken the lock, and that thread's re-entry check would then wait on itself.
        owner_.store(std::thread::id());
        lock_.unlock();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    std::mutex& lock_;
    std::atomic<std::thread::id>& owner_;
};

// Stops scoped access when the body ends, however it ends.
class ScopedAccess {
public:
    ScopedAccess(FileAccess& files, std::string path) : files_(files), path_(std::move(path)) {
        // Stop is called in the destructor whether or not start succeeded.
        started_ = files_.startAccessingSecurityScopedResource(path_);
    }
    ~ScopedAccess() { files_.stopAccessingSecurityScopedResource(path_); }
    ScopedAccess(const ScopedAccess&) = delete;
    ScopedAccess& operator=(const ScopedAccess&) = delete;
    bool started() const { return started_; }

private:
    FileAccess& files_;
    std::string path_;
    bool started_ = false;
};

} // namespace

std::string_view toString(OpenPanelError error) {
    switch (error) {
    case OpenPanelError::canceled:
        return "canceled";
    case OpenPanelError::stopped:
        return "stopped";
    case OpenPanelError::aborted:
        return "aborted";
    }
    // For a value outside the enumerators.
    return "stopped";
}

ReachabilityError::ReachabilityError(const std::string& url)
    : AccessError("The file \"" + fileName(url) + "\" couldn't be opened because there is no such file.") {}

OpenPanelFailure::OpenPanelFailure(OpenPanelError error, const std::string& url)
    : AccessError(failureText(error, url)), error_(error) {}

AccessInProgressError::AccessInProgressError(const std::string& url)
    : AccessError("Access to \"" + locationPath(url) +
                  "\" needs a permission while another file access is still asking for or using one; "
                  "it cannot be granted now.") {}

// --- OpenPanelManager

std::string OpenPanelManager::defaultTitle() {
    return translated("Access permissions required", "Sandbox open panel title.");
}

std::string OpenPanelManager::defaultMessage() {
    std::string message = translated("Please allow '%@' to access this file or folder to continue.",
                                     "Sandbox open panel message.");
    const std::string name = applicationName();
    // The next search starts after the inserted name, so a name that itself contains "%@" is not
    // replaced again; with a name of 11 characters at 0, searching resumes at 11.
    for (size_t at = message.find("%@"); at != std::string::npos; at = message.find("%@", at + name.size()))
        message.replace(at, 2, name);
    return message;
}

std::string OpenPanelManager::defaultPrompt() {
    return translated("Allow", "Sandbox open panel prompt.");
}

OpenPanelManager::OpenPanelManager(std::optional<std::string> title, std::optional<std::string> message,
                                   std::optional<std::string> prompt)
    : title(std::move(title)), message(std::move(message)), prompt(std::move(prompt)) {}

OpenPanelSettings OpenPanelManager::panelSettings(const std::string& url) const {
    OpenPanelSettings settings;
    settings.title = title;
    settings.message = message;
    settings.prompt = prompt;
    settings.delegate = delegate;
    const std::string path = locationPath(url);
    // An empty path leaves requestedItem absent, so requestText gives an empty sentence.
    if (!path.empty()) settings.requestedItem = path;
    settings.requestedItemKind = itemKind(path);
    // The start folder is set only for an item that exists: a folder opens in itself, a file in
    // its parent, e.g. "/w/Levels/a.plist" opens in "/w/Levels".
    if (settings.requestedItemKind != OpenPanelSettings::ItemKind::unknown) {
        const std::string form = comparisonForm(url);
        if (settings.requestedItemKind == OpenPanelSettings::ItemKind::folder)
            settings.directoryURL = form;
        else
            settings.directoryURL = std::filesystem::path(form).parent_path().string();
    }
    return settings;
}

std::string requestText(const OpenPanelSettings& settings) {
    if (!settings.requestedItem) return {};
    const std::string item = itemText(*settings.requestedItem, settings.requestedItemKind);
    const bool folder = settings.requestedItemKind == OpenPanelSettings::ItemKind::folder;
    return "Access is needed to " + item + ": choose " +
           (folder ? "it or a folder that holds it." : "the folder that holds it.");
}

OpenPanelResult OpenPanelManager::run(const OpenPanelSettings& settings) const {
    // The manager's own prompt wins; otherwise the installed one is looked up on every run, so a
    // prompt installed later is used. With neither, NoWindowPrompt makes the result aborted.
    std::shared_ptr<AccessPrompt> shown = accessPrompt ? accessPrompt : applicationPrompt();
    if (!shown) shown = std::make_shared<NoWindowPrompt>();
    const OpenPanelAnswer answer = shown->runModal(settings);
    switch (answer.response) {
    case ModalResponse::OK:
        // Only the first chosen location is used; OK with none counts as stopped.
        if (answer.urls.empty()) return OpenPanelError::stopped;
        return answer.urls.front();
    case ModalResponse::cancel:
        return OpenPanelError::canceled;
    case ModalResponse::abort:
        return OpenPanelError::aborted;
    default:
        return OpenPanelError::stopped;
    }
}

OpenPanelResult OpenPanelManager::askForAccess(const std::string& url) const {
    return run(panelSettings(url));
}

std::string OpenPanelManager::applicationName() {
    std::optional<std::string> displayName;
    std::optional<std::string> bundleName;
    if (const QString name = QGuiApplication::applicationDisplayName(); !name.isEmpty())
        displayName = name.toStdString();
    if (const QString name = QCoreApplication::applicationName(); !name.isEmpty())
        bundleName = name.toStdString();
    return applicationName(displayName, bundleName);
}

std::string OpenPanelManager::applicationName(const std::optional<std::string>& displayName,
                                              const std::optional<std::string>& bundleName) {
    // The no-argument overload passes empty Qt names as absent, so an empty display name falls
    // through to the next one.
    if (displayName) return *displayName;
    if (bundleName) return *bundleName;
    return "Current App";
}

std::shared_ptr<AccessPrompt> OpenPanelManager::applicationPrompt() {
    return installedPrompt();
}

void OpenPanelManager::setApplicationPrompt(std::shared_ptr<AccessPrompt> prompt) {
    installedPrompt() = std::move(prompt);
}

OpenPanelAnswer ScriptedAccessPrompt::runModal(const OpenPanelSettings& settings) {
    // Each run is recorded and whileShown called even when the script is exhausted.
    shown.push_back(settings);
    if (whileShown) whileShown(settings);
    if (next_ >= script_.size()) return {ModalResponse::cancel, {}};
    return script_[next_++];
}

// --- FileAccess

bool FileAccess::exists(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool FileAccess::isReadable(const std::string& path) const {
    // For an empty path access fails, so the item is neither readable nor writable.
    return ::access(path.c_str(), R_OK) == 0;
}

bool FileAccess::isWritable(const std::string& path) const {
    return ::access(path.c_str(), W_OK) == 0;
}

bool FileAccess::startAccessingSecurityScopedResource(const std::string& path) {
    return exists(path);
}

void FileAccess::stopAccessingSecurityScopedResource(const std::string&) {}

// --- PermissionManager

PermissionManager::PermissionManager(std::shared_ptr<OpenPanelManager> openPanelManager,
                                     BookmarksManager& secureBookmarksManager,
                                     std::shared_ptr<FileAccess> fileAccess)
    : openPanelManager(std::move(openPanelManager)), secureBookmarksManager_(&secureBookmarksManager),
      fileAccess_(std::move(fileAccess)) {}

PermissionManager::PermissionManager(BookmarksManager& secureBookmarksManager)
    : PermissionManager(std::make_shared<OpenPanelManager>(), secureBookmarksManager) {}

bool PermissionManager::needsPermission(const std::string& url) const {
    const std::string path = locationPath(url);
    if (!fileAccess_->exists(path)) throw ReachabilityError(url);
    // Only an item that is neither readable nor writable needs a grant: a read-only file runs its
    // body directly.
    return !fileAccess_->isReadable(path) && !fileAccess_->isWritable(path);
}

std::string PermissionManager::askForCoveringFolder(const std::string& url) {
    const std::string item = comparisonForm(url);
    OpenPanelSettings settings = openPanelManager->panelSettings(url);
    // The original message is kept so each retry shows only the latest notice above it: after two
    // wrong folders it reads "notice2\n\noriginal", not both notices.
    const std::optional<std::string> message = settings.message;
    for (;;) {
        OpenPanelResult result = openPanelManager->run(settings);
        // Every outcome but a chosen folder ends the loop by throwing; a chosen folder is accepted
        // only when covers says it holds the item.
        if (const auto* error = std::get_if<OpenPanelError>(&result)) throw OpenPanelFailure(*error, url);
        std::string chosen = std::get<std::string>(std::move(result));
        if (covers(comparisonForm(chosen), item)) return chosen;
        // A folder that does not hold the item grants nothing: say so and ask again.
        std::string notice = "The folder \"" + fileName(chosen) + "\" does not contain \"" + fileName(url) +
                             "\". Please choose the folder that holds it.";
        settings.message = message ? notice + "\n\n" + *message : notice;
    }
}

std::optional<std::string> PermissionManager::askPermission(const std::string& url,
                                                            std::optional<bool> askAgain) {
    // With askAgain absent or true, existence and permissions are not checked, so this branch
    // never throws ReachabilityError.
    if (askAgain.value_or(true)) {
        if (suppressPermissionPanel) return url;
        return askForCoveringFolder(url);
    }
    // needsPermission throws ReachabilityError for a missing item before any prompt.
    if (needsPermission(url)) return askForCoveringFolder(url);
    return url;
}

bool PermissionManager::access(const std::string& url, const Body& body) {
    // No lock and no prompt here; a body error propagates, and ScopedAccess still stops access
    // while it unwinds.
    ScopedAccess scoped(*fileAccess_, locationPath(url));
    body();
    return scoped.started();
}

bool PermissionManager::accessAndIfNeededAskUserForSecurityScope(const std::string& url, bool askIfNeeded,
                                                                 const Body& body) {
    // A missing item throws ReachabilityError here; an item needing no grant runs its body outside
    // the lock and without scoped access, so its errors reach the caller.
    if (!needsPermission(url)) {
        body();
        return true;
    }
    // The lock is not re-entrant: waiting for it on the thread that holds it would never end.
    if (lockOwner_.load() == std::this_thread::get_id()) throw AccessInProgressError(url);
    LockHolder held(lock_, lockOwner_);

    std::optional<std::string> accessURL;
    const auto found = secureBookmarksManager_->findBookmark(url);
    if (const auto resolved =
            secureBookmarksManager_->resolveBookmark(found ? found->first : std::string(), url))
        accessURL = resolved->url;
    // Without a remembered location and with askIfNeeded false, the result is false and the body
    // never runs.
    if (!accessURL && askIfNeeded) {
        if (suppressPermissionPanel)
            accessURL = url;
        else
            accessURL = askForCoveringFolder(url);
    }
    if (!accessURL) return false;

    bool started = false;
    std::optional<std::string> failure;
    {
        ScopedAccess scoped(*fileAccess_, locationPath(*accessURL));
        started = scoped.started();
        // Only the body's errors are caught; an OpenPanelFailure from the prompt above passes
        // through.
        try {
            body();
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
    }
    if (failure) {
        platform::printLine("accessAndIfNeededAskUserForSecurityScope error: " + *failure);
        return false;
    }
    // Under the default FileAccess, true when the granted location exists.
    return started;
}

bool PermissionManager::writeObstacleList(const std::string& url, bool askIfNeeded) {
    std::optional<std::string> failure;
    // True only when the gate succeeded and the writer reported no reason: a read-only list makes
    // the gate true but the result false.
    return writeObstacleList(url, askIfNeeded, failure) && !failure;
}

bool PermissionManager::writeObjectList(const std::string& url, bool askIfNeeded) {
    std::optional<std::string> failure;
    return writeObjectList(url, askIfNeeded, failure) && !failure;
}

bool PermissionManager::writeObstacleList(const std::string& url, bool askIfNeeded,
                                          std::optional<std::string>& failure) {
    return accessAndIfNeededAskUserForSecurityScope(url, askIfNeeded, [&failure] {
        std::string reason;
        // The url only decides the grant; the list is always written under workingSpacePath +
        // "Assets/".
        if (!writeConfigPlist(workingSpacePath + "Assets/", "ObstacleList", "plist", configType::obstacles,
                              reason))
            failure = reason;
    });
}

bool PermissionManager::writeObjectList(const std::string& url, bool askIfNeeded,
                                        std::optional<std::string>& failure) {
    return accessAndIfNeededAskUserForSecurityScope(url, askIfNeeded, [&failure] {
        std::string reason;
        if (!writeConfigPlist(workingSpacePath + "Assets/", "ObjectList", "plist", configType::objects,
                              reason))
            failure = reason;
    });
}

BookmarksManager& bookmarksManager() {
    // Allocated and never destroyed, so the reference stays valid through program exit.
    static BookmarksManager* const manager = new BookmarksManager();
    return *manager;
}

PermissionManager& permissionManager() {
    // Its first call also creates the bookmarks store if nothing has yet.
    static PermissionManager* const manager = new PermissionManager(bookmarksManager());
    return *manager;
}

} // namespace stagewright
