/*
 * Remembers file-system locations in the user defaults and finds them again. Each location is
 * stored as a tagged text block (kind, device, inode, path) in a map of data blocks under
 * bookmarksKey. Resolving an entry stats its stored path again, and marks it stale when any of
 * those four values now differ; a stale entry is then stored again as it now stands.
 * BookmarksManager keeps the resolved paths by key in resolvedBookmarks and signals every change.
 * findBookmark and resolveBookmark compare locations in one normalised form, so a stored folder
 * also answers for anything inside it.
 */
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"

#include "Trovalinth/Loaders/configloader.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/output.h"

#include <QVariantMap>

#include <charconv>
#include <filesystem>

#include <sys/stat.h>

namespace stagewright {

namespace {

// Every stored block starts with this header; a block without it is never read.
constexpr std::string_view locationTag = "stagewright-location 1\n";

// The stored entries, when the value under the key is a map of data blocks; nothing otherwise.
std::optional<QVariantMap> storedEntries(const std::string& key) {
    const QVariant value = UserDefaults::standard().object(key);
    if (value.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
    QVariantMap entries = value.toMap();
    // One value that is not a data block makes the whole map unread, so callers get nothing rather
    // than part of the map.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.value().metaType().id() != QMetaType::QByteArray) return std::nullopt;
    return entries;
}

// Stores one entry's data (or takes the entry away, for none). Only that entry is changed in the map the
// settings file holds when it is written: the entries another editor stored meanwhile are kept, and so
// are those of a file the store could not read when it started. A stored value of another form is
// replaced whole, by a map of that entry alone (or an empty one).
void storeEntry(const std::string& key, const QString& entry, const std::optional<QByteArray>& data) {
    UserDefaults& defaults = UserDefaults::standard();
    // A missing key is left missing here; only a value of another form is reset before the entry
    // is changed.
    if (defaults.contains(key) && !storedEntries(key)) defaults.setObject(key, QVariantMap());
    if (data)
        defaults.setMapEntry(key, entry, *data);
    else
        defaults.removeMapEntry(key, entry);
}

// Reads a decimal number off the front of the text and moves past it: "42 7" gives 42 and leaves "
// 7". It fails when no digit comes first or the number does not fit.
bool readNumber(std::string_view& text, uint64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

} // namespace

std::string locationPath(const std::string& url) {
    // A "file:" text that gives no path becomes the empty text, which comparisonForm passes on and
    // covers never matches.
    if (url.rfind("file:", 0) == 0) return trovalinth::filePathOfURL(url).value_or(std::string());
    return url;
}

// Made absolute and lexically normal, with trailing slashes dropped except for the root:
// "/a/b/../c/" gives "/a/c". When the path cannot be made absolute it is normalised as given.
std::string comparisonForm(const std::string& url) {
    const std::string path = locationPath(url);
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    std::string form = absolute.lexically_normal().string();
    while (form.size() > 1 && form.back() == '/')
        form.pop_back();
    return form;
}

// The separator is added so that "/a/bc" does not count as inside "/a"; the root is its own
// prefix.
bool covers(const std::string& folder, const std::string& item) {
    if (folder.empty()) return false;
    if (item == folder) return true;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return item.rfind(prefix, 0) == 0;
}

RememberedLocation RememberedLocation::of(const std::string& url) {
    const std::string form = comparisonForm(url);
    struct stat info {};
    // Only a location that exists now can be remembered; nothing is built when stat fails.
    if (form.empty() || ::stat(form.c_str(), &info) != 0)
        throw BookmarkError("The location \"" + locationPath(url) +
                            "\" cannot be remembered: there is no such file or folder.");
    RememberedLocation location;
    location.isDirectory = S_ISDIR(info.st_mode);
    // Folders keep one trailing slash, the root stays "/", so stored paths follow the folder form
    // the editor uses.
    location.path = location.isDirectory && form != "/" ? form + "/" : form;
    location.device = static_cast<uint64_t>(info.st_dev);
    location.inode = static_cast<uint64_t>(info.st_ino);
    return location;
}

// A folder at "/w/" on device 5 with inode 9 gives the header, then "d 5 9", a newline and "/w/",
// with no newline at the end.
std::string RememberedLocation::data() const {
    std::string out(locationTag);
    out += isDirectory ? 'd' : 'f';
    out += ' ' + std::to_string(device) + ' ' + std::to_string(inode) + '\n';
    out += path;
    return out;
}

// The reverse of data, rejecting any other layout; everything after the second line is the path,
// which must start with "/".
std::optional<RememberedLocation> RememberedLocation::fromData(std::string_view data) {
    if (data.substr(0, locationTag.size()) != locationTag) return std::nullopt;
    data.remove_prefix(locationTag.size());
    RememberedLocation location;
    if (data.size() < 2 || (data[0] != 'd' && data[0] != 'f') || data[1] != ' ') return std::nullopt;
    location.isDirectory = data[0] == 'd';
    data.remove_prefix(2);
    if (!readNumber(data, location.device) || data.empty() || data[0] != ' ') return std::nullopt;
    data.remove_prefix(1);
    if (!readNumber(data, location.inode) || data.empty() || data[0] != '\n') return std::nullopt;
    data.remove_prefix(1);
    if (data.empty() || data[0] != '/') return std::nullopt;
    location.path = std::string(data);
    return location;
}

BookmarksManager::BookmarksManager(QObject* parent) : QObject(parent) {}

// Nothing when the stored path no longer exists. A folder replaced by a new one at the same path
// has a new inode, so it resolves but is stale.
std::optional<BookmarksManager::Resolved> BookmarksManager::resolve(const QByteArray& data) {
    const auto stored = RememberedLocation::fromData(std::string_view(data.constData(), data.size()));
    if (!stored) return std::nullopt;
    RememberedLocation now;
    try {
        now = RememberedLocation::of(stored->path);
    } catch (const BookmarkError&) {
        return std::nullopt;
    }
    Resolved resolved;
    resolved.url = now.path;
    resolved.isStale = now.isDirectory != stored->isDirectory || now.device != stored->device ||
                       now.inode != stored->inode || now.path != stored->path;
    return resolved;
}

// A location that cannot be stored again keeps its old entry; the failure is not passed on.
void BookmarksManager::renew(const std::string& url, const std::string& key) {
    try {
        saveBookmark(url, key);
    } catch (const BookmarkError&) {
    }
}

// Equal maps change nothing and emit nothing, so callers may set the map freely.
void BookmarksManager::setResolvedBookmarks(std::map<std::string, std::string> bookmarks) {
    if (bookmarks == resolvedBookmarks_) return;
    resolvedBookmarks_ = std::move(bookmarks);
    emit resolvedBookmarksChanged();
    emit changed();
}

// The map is emptied first, then filled one entry at a time, emitting for each change. An entry
// that does not resolve is left out, but it is still printed, with an empty value.
void BookmarksManager::loadBookmarks() {
    setResolvedBookmarks({});
    const auto entries = storedEntries(bookmarksKey);
    if (!entries) return;
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        const std::string key = it.key().toStdString();
        if (const auto resolved = resolve(it.value().toByteArray())) {
            if (resolved->isStale) renew(resolved->url, key);
            auto bookmarks = resolvedBookmarks_;
            bookmarks[key] = resolved->url;
            setResolvedBookmarks(std::move(bookmarks));
        }
        const auto found = resolvedBookmarks_.find(key);
        const std::string value =
            found == resolvedBookmarks_.end() ? std::string() : locationPath(found->second);
        platform::printLine("loaded bookmark:\n  key: " + key + "\n  value: " + value);
    }
}

// An empty key is ignored. RememberedLocation::of throws before anything is stored when the
// location does not exist. The resolved map keeps the url as given, not its normalised form.
void BookmarksManager::saveBookmark(const std::string& url, const std::string& key) {
    if (key.empty()) return;
    const std::string data = RememberedLocation::of(url).data();
    const QByteArray stored(data.data(), static_cast<qsizetype>(data.size()));
    const QVariantMap entries = storedEntries(bookmarksKey).value_or(QVariantMap());
    // A folder granted again as it stands (each open of a level file grants its folder) leaves the
    // defaults as they are: storing the same entry would have them written out again.
    const QString name = QString::fromStdString(key);
    if (const auto kept = entries.constFind(name); kept == entries.cend() || kept->toByteArray() != stored)
        storeEntry(bookmarksKey, name, stored);
    auto bookmarks = resolvedBookmarks_;
    bookmarks[key] = url;
    setResolvedBookmarks(std::move(bookmarks));
}

// Entries are tried in key order, and the first whose location covers the requested one wins;
// stale entries met on the way are stored again.
std::optional<std::pair<std::string, std::string>> BookmarksManager::findBookmark(const std::string& url) {
    const auto entries = storedEntries(bookmarksKey);
    if (!entries) return std::nullopt;
    const std::string requested = comparisonForm(url);
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        const auto resolved = resolve(it.value().toByteArray());
        if (!resolved) continue;
        const std::string key = it.key().toStdString();
        if (resolved->isStale) renew(resolved->url, key);
        if (covers(comparisonForm(resolved->url), requested)) return std::pair{key, resolved->url};
    }
    return std::nullopt;
}

// isSubpath tells whether the url lies at or inside the stored location; nothing comes back when
// the key is absent or its location no longer resolves.
std::optional<ResolvedBookmarkResult> BookmarksManager::resolveBookmark(const std::string& key,
                                                                        const std::string& url) {
    const auto entries = storedEntries(bookmarksKey);
    if (!entries) return std::nullopt;
    const auto entry = entries->constFind(QString::fromStdString(key));
    if (entry == entries->cend()) return std::nullopt;
    const auto resolved = resolve(entry.value().toByteArray());
    if (!resolved) return std::nullopt;
    if (resolved->isStale) renew(resolved->url, key);
    ResolvedBookmarkResult result;
    result.url = resolved->url;
    result.isSubpath = covers(comparisonForm(resolved->url), comparisonForm(url));
    result.isStale = resolved->isStale;
    return result;
}

// Only this key's entry is taken out of the stored map; the other entries stay as they are.
void BookmarksManager::removeBookmark(const std::string& key) {
    storeEntry(bookmarksKey, QString::fromStdString(key), std::nullopt);
    auto bookmarks = resolvedBookmarks_;
    bookmarks.erase(key);
    setResolvedBookmarks(std::move(bookmarks));
}

} // namespace stagewright
