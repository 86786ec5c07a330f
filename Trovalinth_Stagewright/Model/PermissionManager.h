#pragma once
// The one gate for file access. A caller hands it an item's location and a body, the code that
// touches the item. An item the process can read or write runs the body at once; otherwise the
// body runs under a grant: a remembered location that covers the item, or a folder the user
// chooses in the access prompt. Scoped access itself has nothing to open here (there is no
// sandbox): starting it reports whether the item exists.
//
// Requests that need a grant are serialised by the manager's lock, which is held from the lookup
// of remembered locations through the prompt and the body. The lock is not re-entrant: a request
// that needs a grant while the same thread holds the lock (a body asking for an item its grant
// does not cover, an interface update during the prompt) fails at once with
// AccessInProgressError instead of waiting for itself.
//
// Locations are file-system paths or "file://" URL texts, as for remembered locations.

#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace stagewright {

// True from program start until the main window first appears: while it is, an item that needs a
// grant and has no covering remembered location is accessed through its own location instead of
// showing the access prompt. Main thread.
extern bool suppressPermissionPanel;

// Why the access prompt gave no folder.
enum class OpenPanelError { canceled, stopped, aborted };
std::string_view toString(OpenPanelError error);

// Every failure of an access request other than the body's own.
class AccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The item does not exist (or cannot be reached).
class ReachabilityError : public AccessError {
public:
    explicit ReachabilityError(const std::string& url);
};

// The prompt was cancelled (the user declined), stopped or aborted. Its text is a sentence that names
// the item asked for: "Access to the folder \"/w/Levels/\" was declined." (cancelled), "... was not
// granted: the prompt was closed without a folder chosen." (stopped), "Access to ... could not be asked
// for: there is no window to ask in." (aborted).
class OpenPanelFailure : public AccessError {
public:
    OpenPanelFailure(OpenPanelError error, const std::string& url);
    OpenPanelError error() const { return error_; }
    // The user said no: whoever asked on the user's behalf has nothing to tell.
    bool declined() const { return error_ == OpenPanelError::canceled; }

private:
    OpenPanelError error_;
};

// A request that needs a grant arrived while this thread already holds the manager's lock.
class AccessInProgressError : public AccessError {
public:
    explicit AccessInProgressError(const std::string& url);
};

// The prompt's modal responses.
namespace ModalResponse {
inline constexpr int64_t OK = 1;
inline constexpr int64_t cancel = 0;
inline constexpr int64_t stop = -1000;
inline constexpr int64_t abort = -1001;
} // namespace ModalResponse

// May refuse a folder the user picked; the prompt then stays open.
class OpenPanelDelegate {
public:
    virtual ~OpenPanelDelegate() = default;
    virtual bool validate(const std::string& url) = 0;
};

// How the access prompt is set up.
struct OpenPanelSettings {
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = true;
    bool canChooseFiles = false;
    bool canCreateDirectories = false;
    bool isExtensionHidden = false;
    bool showsHiddenFiles = false;
    std::vector<std::string> allowedContentTypes{"public.directory"};
    bool isAccessoryViewDisclosed = false;
    std::optional<std::string> title;
    std::optional<std::string> message;
    std::optional<std::string> prompt;
    // The folder it opens in; the prompt's own choice when absent.
    std::optional<std::string> directoryURL;
    std::weak_ptr<OpenPanelDelegate> delegate;
    // The item the request is for, as a path, and what it is; the prompt names it (requestText).
    std::optional<std::string> requestedItem;
    enum class ItemKind { unknown, file, folder } requestedItemKind = ItemKind::unknown;
};

// The sentence of the prompt that names the item asked for: "Access is needed to the folder \"P\":
// choose it or a folder that holds it.", "Access is needed to the file \"P\": choose the folder that
// holds it.", "Access is needed to \"P\": ..." when what it is is not known; empty without an item.
std::string requestText(const OpenPanelSettings& settings);

// What the prompt's modal run gave: its response and the locations chosen.
struct OpenPanelAnswer {
    int64_t response = ModalResponse::cancel;
    std::vector<std::string> urls;
};

// Shows the access prompt modally: a folder dialog in the application, a scripted answer in tests.
class AccessPrompt {
public:
    virtual ~AccessPrompt() = default;
    virtual OpenPanelAnswer runModal(const OpenPanelSettings& settings) = 0;
};

// Answers from a script, in order, and records every prompt shown (tests). An exhausted script
// answers cancel.
class ScriptedAccessPrompt : public AccessPrompt {
public:
    // The user chooses this folder.
    void choose(std::string url) { script_.push_back({ModalResponse::OK, {std::move(url)}}); }
    // The run ends with this response and no folder.
    void respond(int64_t response) { script_.push_back({response, {}}); }
    void answer(OpenPanelAnswer answer) { script_.push_back(std::move(answer)); }

    // Called while the prompt is "open", before it answers.
    std::function<void(const OpenPanelSettings&)> whileShown;
    std::vector<OpenPanelSettings> shown;

    OpenPanelAnswer runModal(const OpenPanelSettings& settings) override;

private:
    std::vector<OpenPanelAnswer> script_;
    size_t next_ = 0;
};

// The chosen folder, or why there is none.
using OpenPanelResult = std::variant<std::string, OpenPanelError>;

class OpenPanelManager {
public:
    static std::string defaultTitle();   // "Access permissions required"
    static std::string defaultMessage(); // "Please allow '<application name>' to access ..."
    static std::string defaultPrompt();  // "Allow"

    // Each text may be given; an absent one leaves the prompt's own text in place.
    explicit OpenPanelManager(std::optional<std::string> title = defaultTitle(),
                              std::optional<std::string> message = defaultMessage(),
                              std::optional<std::string> prompt = defaultPrompt());

    std::optional<std::string> title;
    std::optional<std::string> message;
    std::optional<std::string> prompt;
    std::weak_ptr<OpenPanelDelegate> delegate;
    // The prompt shown; when empty, the application's prompt at the time of asking.
    std::shared_ptr<AccessPrompt> accessPrompt;

    // Asks the user for a folder, opening in the item's folder (in the item itself when it is a
    // folder).
    OpenPanelResult askForAccess(const std::string& url) const;

    // The prompt's set-up for a request of this item.
    OpenPanelSettings panelSettings(const std::string& url) const;
    // Runs the prompt and maps its response: OK gives the first chosen location, cancel
    // `canceled`, stop `stopped`, abort `aborted`, anything else (or OK without a location)
    // `stopped`.
    OpenPanelResult run(const OpenPanelSettings& settings) const;

    // The application's display name, else its name, else "Current App".
    static std::string applicationName();
    static std::string applicationName(const std::optional<std::string>& displayName,
                                       const std::optional<std::string>& bundleName);

    // The prompt the application installed (a folder dialog), or empty when none is. While none is
    // installed there is no window to ask in, and every request is answered abort. Installing empty
    // withdraws the installed one.
    static std::shared_ptr<AccessPrompt> applicationPrompt();
    static void setApplicationPrompt(std::shared_ptr<AccessPrompt> prompt);
};

// What the gate asks of the file system; tests stage their own answers.
class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual bool exists(const std::string& path) const;
    virtual bool isReadable(const std::string& path) const;
    virtual bool isWritable(const std::string& path) const;
    // Nothing to open without a sandbox: starting reports whether the item exists.
    virtual bool startAccessingSecurityScopedResource(const std::string& path);
    virtual void stopAccessingSecurityScopedResource(const std::string& path);
};

class PermissionManager {
public:
    // A body: the code that touches the item; it fails by throwing.
    using Body = std::function<void()>;

    PermissionManager(std::shared_ptr<OpenPanelManager> openPanelManager,
                      BookmarksManager& secureBookmarksManager,
                      std::shared_ptr<FileAccess> fileAccess = std::make_shared<FileAccess>());
    // With a new OpenPanelManager with the default texts.
    explicit PermissionManager(BookmarksManager& secureBookmarksManager);
    PermissionManager(const PermissionManager&) = delete;
    PermissionManager& operator=(const PermissionManager&) = delete;

    BookmarksManager& secureBookmarksManager() const { return *secureBookmarksManager_; }
    // What the gate asks of the file system from now on (tests stage refusals on the shared gate).
    void setFileAccess(std::shared_ptr<FileAccess> fileAccess) { fileAccess_ = std::move(fileAccess); }
    std::shared_ptr<FileAccess> fileAccess() const { return fileAccess_; }
    std::shared_ptr<OpenPanelManager> openPanelManager;
    // Kept for callers that ask; nothing consults it (a folder chosen in the prompt is not remembered).
    bool persistBookmarks = true;

    // True when the item exists but the process can neither read nor write it. Throws
    // ReachabilityError when the item does not exist.
    bool needsPermission(const std::string& url) const;

    // The location to use for the item: with askAgain absent or true, the folder chosen in the
    // prompt (the item itself while the prompt is suppressed); with askAgain false, the item
    // itself when it needs no permission, else the prompt's folder. Throws ReachabilityError or
    // OpenPanelFailure.
    std::optional<std::string> askPermission(const std::string& url,
                                             std::optional<bool> askAgain = std::nullopt);

    // Runs the body between the start and the stop of scoped access on the location; the result
    // is what starting reported. A body error passes through.
    bool access(const std::string& url, const Body& body);

    // The gate (see the top of this file). The result is true when the body ran without needing a
    // grant; after a grant it tells whether scoped access could be started; it is false when the
    // body failed under a grant (its error printed once, not thrown) or did not run for lack of a
    // grant (askIfNeeded false). Throws ReachabilityError, OpenPanelFailure,
    // AccessInProgressError, or the body's own error when no grant was needed.
    bool accessAndIfNeededAskUserForSecurityScope(const std::string& url, bool askIfNeeded, const Body& body);

    // The access operation on the workspace folder with a body that writes the workspace's obstacle
    // (object) list to "Assets/ObstacleList.plist" ("Assets/ObjectList.plist"); false as well when the
    // file could not be written (a read-only one is refused), so a refused write never reads as done.
    bool writeObstacleList(const std::string& url, bool askIfNeeded);
    bool writeObjectList(const std::string& url, bool askIfNeeded);
    // The same for a caller that reports a failed write: `failure` receives the writer's reason when
    // the body ran and the file could not be written.
    bool writeObstacleList(const std::string& url, bool askIfNeeded, std::optional<std::string>& failure);
    bool writeObjectList(const std::string& url, bool askIfNeeded, std::optional<std::string>& failure);

private:
    // Asks until the user chooses a folder that holds the item, or gives up (OpenPanelFailure).
    std::string askForCoveringFolder(const std::string& url);

    BookmarksManager* secureBookmarksManager_;
    std::shared_ptr<FileAccess> fileAccess_;
    std::mutex lock_;
    std::atomic<std::thread::id> lockOwner_{};
};

// The process-wide store of remembered locations and the process-wide gate, each created on
// first use and never freed.
BookmarksManager& bookmarksManager();
PermissionManager& permissionManager();

} // namespace stagewright
