#pragma once
// Remembered locations: the files and folders the user granted the editor once, so that it reaches
// them again in later runs without asking.
//
// A location ("bookmark") is stored in the user defaults under "secureBookmarks_stagewright", a map
// from a caller-chosen key (the item's path; a folder's ends with "/") to the location's data: a
// tagged record of the item's absolute path and of the item that was there when it was granted.
// Resolving the data gives the item's path again; it fails when nothing is there any more, and
// reports the data as stale when another item has taken that place since (the entry is then
// stored anew). Each save or removal changes its own entry of the map and no other: two editors that
// allow different folders keep both, and an editor that could not read its settings at its start keeps
// the folders remembered there.
//
// Locations are file-system paths (a folder's ending with "/"); a "file://" URL text is accepted
// wherever a location is expected and read as its path.

#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace stagewright {

// The path of a location: a file URL text decoded, anything else as it stands.
std::string locationPath(const std::string& url);

// How locations are compared: the path made absolute and standardised (no "." or ".." components,
// no repeated or trailing "/"; the root stays "/").
std::string comparisonForm(const std::string& url);

// True when `item` (a comparison form) is `folder` (a comparison form) itself or lies below it:
// "/a/Work" covers "/a/Work/Levels/x.plist" but not "/a/Workshop/x.plist".
bool covers(const std::string& folder, const std::string& item);

// Creating a location's data failed (the item is not there).
class BookmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data of one remembered location.
struct RememberedLocation {
    std::string path; // absolute and standardised; a folder's ends with "/"
    bool isDirectory = false;
    // The file-system identity of the item granted.
    uint64_t device = 0;
    uint64_t inode = 0;

    // The item now at `url`; throws BookmarkError when nothing is there.
    static RememberedLocation of(const std::string& url);
    // The stored form, and back (nothing for data of another form).
    std::string data() const;
    static std::optional<RememberedLocation> fromData(std::string_view data);

    friend bool operator==(const RememberedLocation&, const RememberedLocation&) = default;
};

struct ResolvedBookmarkResult {
    std::string url;
    bool isSubpath = false;
    bool isStale = false;

    friend bool operator==(const ResolvedBookmarkResult&, const ResolvedBookmarkResult&) = default;
};

// The store of remembered locations. Main thread only.
class BookmarksManager : public QObject {
    Q_OBJECT
public:
    explicit BookmarksManager(QObject* parent = nullptr);

    // The location of each entry resolved by the last loadBookmarks(), kept up to date by every save
    // and removal; keyed like the stored entries.
    const std::map<std::string, std::string>& resolvedBookmarks() const { return resolvedBookmarks_; }
    // The user-defaults key under which the entries are stored.
    const std::string bookmarksKey = "secureBookmarks_stagewright";

    // Rebuilds resolvedBookmarks from the stored entries (storing stale ones anew) and prints one
    // "loaded bookmark:" report per entry.
    void loadBookmarks();
    // Stores the location's data under the key (an empty key stores nothing) and records the
    // location as given in resolvedBookmarks. Throws BookmarkError when the item is not there.
    void saveBookmark(const std::string& url, const std::string& key);
    // The first stored entry, in the store's order, whose location is the given one or a folder
    // above it: its key and resolved location.
    std::optional<std::pair<std::string, std::string>> findBookmark(const std::string& url);
    // The entry stored under the key, resolved and related to the requested location.
    std::optional<ResolvedBookmarkResult> resolveBookmark(const std::string& key, const std::string& url);
    // Deletes the entry (writing the store back in every case) and forgets its location.
    void removeBookmark(const std::string& key);

signals:
    void resolvedBookmarksChanged();
    void changed();

private:
    struct Resolved {
        std::string url;
        bool isStale = false;
    };
    // Resolves one entry's data; nothing when it does not resolve.
    static std::optional<Resolved> resolve(const QByteArray& data);
    // Stores a stale entry anew; a failure leaves the old data in place.
    void renew(const std::string& url, const std::string& key);
    void setResolvedBookmarks(std::map<std::string, std::string> bookmarks);

    std::map<std::string, std::string> resolvedBookmarks_;
};

} // namespace stagewright
