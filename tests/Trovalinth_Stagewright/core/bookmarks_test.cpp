/*
 * Checks how BookmarksManager remembers folders and files: each entry maps a key to
 * RememberedLocation data, all entries are kept as one map under a fixed user-defaults key, and
 * entries are resolved against the disk on load and lookup. The Bookmarks fixture builds a small
 * tree in a temporary folder and uses a temporary user-defaults store, which tests reach through
 * UserDefaults::standard(). The path tests fix how comparisonForm normalises paths and how covers
 * decides whether a remembered folder covers a requested path. Later tests follow saves, removals,
 * loads and stale entries through the stored bytes, the change signal and the printed load report,
 * and end with stores sharing one settings file.
 */
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "platform/foundation/output.h"
#include "tests/file_calls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

using namespace stagewright;
namespace fs = std::filesystem;

namespace {

// The user-defaults key holding the manager's whole map of entries; stored() and storeRaw() use it
// to inspect or plant entries without going through the manager.
const std::string key = "secureBookmarks_stagewright";

// Counts the change signals of a manager.
struct ChangeCount {
    // The lambda captures this, so the counter must not be moved and must outlive any emission it
    // could receive.
    explicit ChangeCount(BookmarksManager& manager) {
        QObject::connect(&manager, &BookmarksManager::resolvedBookmarksChanged, [this] { ++count; });
    }
    int count = 0;
};

// A folder "Work" with "Levels/one.plist", a folder "Workshop" with "one.plist", in a temporary
// folder, and a temporary user-defaults store.
class Bookmarks : public ::testing::Test {
protected:
    // root is put in comparisonForm so it matches the manager's normalised paths; Work and
    // Workshop share a prefix so coverage can be told apart from a plain string prefix.
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        root = comparisonForm(temp.path().toStdString());
        fs::create_directories(root + "/Work/Levels");
        fs::create_directories(root + "/Workshop");
        touch(root + "/Work/Levels/one.plist");
        touch(root + "/Workshop/one.plist");
    }
    // One byte is enough for the file to exist; the temporary stream is closed at the end of the
    // statement.
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }
    QVariant stored() const { return UserDefaults::standard().object(key); }
    QVariantMap storedMap() const { return stored().toMap(); }
    // Writes raw bytes under entryKey beside the other entries, bypassing saveBookmark, so tests
    // can plant junk or outdated location data.
    void storeRaw(const std::string& entryKey, const std::string& data) {
        QVariantMap map = storedMap();
        map.insert(QString::fromStdString(entryKey),
                   QByteArray(data.data(), static_cast<qsizetype>(data.size())));
        UserDefaults::standard().setObject(key, map);
    }

    // Declared before manager, so the temporary store exists when the manager is built and
    // outlives it, since members are destroyed in reverse order.
    TemporaryUserDefaults defaults;
    QTemporaryDir temp;
    std::string root;
    BookmarksManager manager;
};

} // namespace

// Normalising drops "." and repeated or trailing slashes, applies "..", stops ".." at the root,
// and turns a file URL into its decoded path, so "%20" becomes a space.
TEST(BookmarkPaths, ComparisonFormAndCoverage) {
    EXPECT_EQ(comparisonForm("/a/Work/"), "/a/Work");
    EXPECT_EQ(comparisonForm("/a/Work/Levels/../x.plist"), "/a/Work/x.plist");
    EXPECT_EQ(comparisonForm("/a/./Work//Levels/"), "/a/Work/Levels");
    EXPECT_EQ(comparisonForm("/"), "/");
    EXPECT_EQ(comparisonForm("/.."), "/");
    EXPECT_EQ(comparisonForm("file:///a/My%20Work/"), "/a/My Work");

    struct Case {
        const char* folder;
        const char* item;
        bool covered;
    };
    // Coverage is by whole path components: "/a/Work" covers itself and what lies under
    // "/a/Work/", but not "/a/Workshop/x.plist" or "/a/Wor", never an ancestor, and an empty
    // folder covers nothing.
    const Case cases[] = {
        {"/a/Work", "/a/Work", true},
        {"/a/Work", "/a/Work/Levels/x.plist", true},
        {"/a/Work", "/a/Workshop/x.plist", false},
        {"/a/Work", "/a/Wor", false},
        {"/a/Work", "/a", false},
        {"/a/Work/Levels", "/a/Work", false},
        {"/", "/a/Work", true},
        {"", "/a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(covers(c.folder, c.item), c.covered) << c.folder << " / " << c.item;
}

TEST(BookmarkPaths, LocationDataRoundTripsAndRefusesOtherForms) {
    // The path holds a space and a newline, which the data form must carry through unchanged.
    RememberedLocation location{"/a/My Work/\nodd name/", true, 64769, 1234567};
    EXPECT_EQ(RememberedLocation::fromData(location.data()), location);
    location.isDirectory = false;
    location.path = "/a/x.plist";
    EXPECT_EQ(RememberedLocation::fromData(location.data()), location);

    // Each string breaks one part of the layout seen here (a header line, a kind letter with two
    // numbers, then an absolute path): wrong version, unknown kind, a missing or negative number,
    // a relative path, or the path on the numbers' line.
    for (const char* bad : {"", "book\0mark", "stagewright-location 1\n", "stagewright-location 2\nd 1 2\n/a",
                            "stagewright-location 1\nx 1 2\n/a", "stagewright-location 1\nd 1\n/a",
                            "stagewright-location 1\nd 1 2\nrelative", "stagewright-location 1\nd -1 2\n/a",
                            "stagewright-location 1\nd 1 2 /a"})
        EXPECT_EQ(RememberedLocation::fromData(bad), std::nullopt) << bad;
}

TEST_F(Bookmarks, AFolderCoversItselfAndWhatLiesBelowIt) {
    // Key and location are both the Work path; every case below goes through findBookmark and
    // resolveBookmark with that key.
    manager.saveBookmark(root + "/Work/", root + "/Work/");
    struct Case {
        std::string requested;
        bool covered;
    };
    // Requests are normalised before comparing, so "../Levels" returns into Work while
    // "../Workshop" leaves it, and a file URL counts as its path.
    const Case cases[] = {
        {root + "/Work", true},
        {root + "/Work/", true},
        {root + "/Work/Levels/one.plist", true},
        {root + "/Work/Levels/../Levels/one.plist", true},
        {root + "/Work/./Levels/", true},
        {root + "/Work/Levels/missing.plist", true}, // only compared, never looked at
        {"file://" + root + "/Work/Levels/one.plist", true},
        {root + "/Workshop/one.plist", false},
        {root + "/Work/../Workshop", false},
        {root, false},
    };
    for (const Case& c : cases) {
        const auto found = manager.findBookmark(c.requested);
        EXPECT_EQ(found.has_value(), c.covered) << c.requested;
        if (found) {
            EXPECT_EQ(found->first, root + "/Work/");
            EXPECT_EQ(found->second, root + "/Work/");
        }
        // With a known key the stored location always resolves; isSubpath reports whether the
        // request lies under it, so uncovered requests still succeed here.
        const auto resolved = manager.resolveBookmark(root + "/Work/", c.requested);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->isSubpath, c.covered) << c.requested;
        EXPECT_FALSE(resolved->isStale);
        EXPECT_EQ(resolved->url, root + "/Work/");
    }
    // An unknown key, the empty one included, resolves to nothing.
    EXPECT_EQ(manager.resolveBookmark("", root + "/Work"), std::nullopt);
    EXPECT_EQ(manager.resolveBookmark("/elsewhere/", root + "/Work"), std::nullopt);
}

// Levels is saved first and lies closer to the file, yet "a-work" wins: the store is a
// QVariantMap, which keeps keys sorted, so "a-work" comes before "b-levels" and "c-file".
TEST_F(Bookmarks, TheFirstCoveringEntryInStoreOrderWins) {
    manager.saveBookmark(root + "/Work/Levels/", "b-levels");
    manager.saveBookmark(root + "/Work/", "a-work");
    manager.saveBookmark(root + "/Work/Levels/one.plist", "c-file");
    const auto found = manager.findBookmark(root + "/Work/Levels/one.plist");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, "a-work");
    // A trailing slash on a file request normalises away and finds the same entry.
    EXPECT_EQ(manager.findBookmark(root + "/Work/Levels/one.plist/")->first, "a-work");
    EXPECT_EQ(manager.findBookmark(root + "/Workshop"), std::nullopt);
}

TEST_F(Bookmarks, SavingStoresDataAndRecordsTheLocationAsGiven) {
    ChangeCount changed(manager);
    // The ".." is kept in the in-memory value, which records the location as given.
    const std::string given = root + "/Work/Levels/../Levels/";
    manager.saveBookmark(given, "k");
    EXPECT_EQ(manager.resolvedBookmarks(), (std::map<std::string, std::string>{{"k", given}}));
    EXPECT_EQ(changed.count, 1);
    const QVariantMap map = storedMap();
    ASSERT_EQ(map.size(), 1);
    const QByteArray data = map.value("k").toByteArray();
    const auto location = RememberedLocation::fromData(std::string_view(data.constData(), data.size()));
    ASSERT_TRUE(location);
    // The stored data has the ".." applied but keeps the directory's trailing slash.
    EXPECT_EQ(location->path, root + "/Work/Levels/");
    EXPECT_TRUE(location->isDirectory);

    // The same again is no change for observers, and writes nothing: the store's file, taken away
    // once written, is not made again.
    UserDefaults::standard().synchronize();
    // The flush above puts the file on disk so its removal can show whether the next save writes
    // anything.
    ASSERT_TRUE(QFile::remove(defaults.filePath()));
    manager.saveBookmark(given, "k");
    UserDefaults::standard().synchronize();
    EXPECT_FALSE(QFile::exists(defaults.filePath()));
    EXPECT_EQ(changed.count, 1);

    // Saving under the same key replaces the entry.
    manager.saveBookmark(root + "/Workshop/one.plist", "k");
    // Replacing keeps one entry and counts as a change.
    EXPECT_EQ(storedMap().size(), 1);
    EXPECT_EQ(manager.resolveBookmark("k", root + "/Workshop/one.plist")->url, root + "/Workshop/one.plist");
    EXPECT_EQ(changed.count, 2);
}

TEST_F(Bookmarks, AnEmptyKeyOrAMissingItemStoresNothing) {
    // An empty key stores nothing and leaves the in-memory map empty.
    manager.saveBookmark(root + "/Work/", "");
    EXPECT_FALSE(stored().isValid());
    EXPECT_TRUE(manager.resolvedBookmarks().empty());

    // A path that does not exist throws BookmarkError before anything is stored.
    EXPECT_THROW(manager.saveBookmark(root + "/Nowhere/", root + "/Nowhere/"), BookmarkError);
    EXPECT_FALSE(stored().isValid());
    EXPECT_TRUE(manager.resolvedBookmarks().empty());
}

TEST_F(Bookmarks, AStoreOfTheWrongFormReadsAsEmptyAndIsReplacedByTheFirstSave) {
    // Each value fails a different check: not a map, text where bytes are expected, and a number
    // beside one byte entry.
    const QVariant wrongForms[] = {
        QVariant(QStringLiteral("not a map")),
        QVariant(QVariantMap{{"/a/", QStringLiteral("text, not data")}}),
        QVariant(QVariantMap{{"/a/", QByteArray("x")}, {"/b/", 3}}),
    };
    for (const QVariant& wrong : wrongForms) {
        UserDefaults::standard().setObject(key, wrong);
        platform::CapturedOutput out;
        manager.loadBookmarks();
        EXPECT_TRUE(manager.resolvedBookmarks().empty());
        // A store of the wrong form prints no load lines, unlike entries that fail one by one.
        EXPECT_TRUE(out.lines().empty());
        EXPECT_EQ(manager.findBookmark(root + "/Work"), std::nullopt);
        EXPECT_EQ(manager.resolveBookmark("/a/", root + "/Work"), std::nullopt);
        // The first save replaces the wrong value with a map holding only the new entry.
        manager.saveBookmark(root + "/Work/", "w");
        EXPECT_EQ(storedMap().keys(), QStringList{"w"});
        // Removal keeps "w" from the next pass, which sets a new wrong value anyway.
        manager.removeBookmark("w");
    }
}

TEST_F(Bookmarks, RemovalWritesTheStoreBackInEveryCase) {
    // Even removing an absent key from an empty store writes an empty map, so the stored value
    // becomes a QVariantMap.
    manager.removeBookmark("absent");
    ASSERT_EQ(stored().metaType().id(), QMetaType::QVariantMap);
    EXPECT_TRUE(storedMap().isEmpty());

    manager.saveBookmark(root + "/Work/", "w");
    manager.saveBookmark(root + "/Workshop/", "s");
    manager.removeBookmark("absent");
    EXPECT_EQ(storedMap().size(), 2);
    manager.removeBookmark("w");
    EXPECT_EQ(storedMap().keys(), QStringList{"s"});
    EXPECT_EQ(manager.resolvedBookmarks(), (std::map<std::string, std::string>{{"s", root + "/Workshop/"}}));
}

TEST_F(Bookmarks, LoadingResolvesEveryEntryAndReportsEachOnce) {
    manager.saveBookmark(root + "/Work/", root + "/Work/");
    manager.saveBookmark(root + "/Workshop/one.plist", root + "/Workshop/one.plist");
    fs::create_directories(root + "/Gone");
    manager.saveBookmark(root + "/Gone/", root + "/Gone/");
    // Gone is saved while it exists, then deleted so its entry can no longer resolve.
    fs::remove(root + "/Gone");
    storeRaw("junk", "not a location");

    // A new manager knows nothing until loadBookmarks reads the store.
    BookmarksManager fresh; // a new run
    EXPECT_TRUE(fresh.resolvedBookmarks().empty());
    ChangeCount changed(fresh);
    platform::CapturedOutput out;
    fresh.loadBookmarks();
    EXPECT_EQ(fresh.resolvedBookmarks(), (std::map<std::string, std::string>{
                                             {root + "/Work/", root + "/Work/"},
                                             {root + "/Workshop/one.plist", root + "/Workshop/one.plist"},
                                         }));
    // Only that loading signals is checked, not how many times.
    EXPECT_GE(changed.count, 1);
    // One line per stored entry, in key order; entries that do not resolve print an empty value.
    EXPECT_EQ(out.lines(), (std::vector<std::string>{
                               "loaded bookmark:\n  key: " + root + "/Gone/\n  value: ",
                               "loaded bookmark:\n  key: " + root + "/Work/\n  value: " + root + "/Work/",
                               "loaded bookmark:\n  key: " + root + "/Workshop/one.plist\n  value: " + root +
                                   "/Workshop/one.plist",
                               "loaded bookmark:\n  key: junk\n  value: ",
                           }));
    // Entries that do not resolve stay stored and are skipped by lookups.
    EXPECT_EQ(storedMap().size(), 4);
    EXPECT_EQ(fresh.resolveBookmark(root + "/Gone/", root + "/Gone"), std::nullopt);
    EXPECT_EQ(fresh.findBookmark(root + "/Gone/x"), std::nullopt);

    // Loading again starts from nothing.
    fresh.removeBookmark(root + "/Work/");
    // With the store emptied, loading clears the in-memory map rather than keeping the earlier
    // entries.
    UserDefaults::standard().removeObject(key);
    fresh.loadBookmarks();
    EXPECT_TRUE(fresh.resolvedBookmarks().empty());
}

// Data made for another item at the same place (the folder was replaced since) is stale: a lookup
// stores it anew under the same key, and the lookup that found it still reports it stale.
TEST_F(Bookmarks, AStaleEntryIsStoredAnewWhenFound) {
    // Shifting the inode makes the data name another item at the same path, as a replaced folder
    // would.
    RememberedLocation old = RememberedLocation::of(root + "/Work/");
    old.inode += 1;
    storeRaw("w", old.data());

    // The lookup that finds the stale data still reports isStale, and rewrites the entry as it is
    // now.
    const auto first = manager.resolveBookmark("w", root + "/Work/Levels/one.plist");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isStale);
    EXPECT_TRUE(first->isSubpath);
    EXPECT_EQ(first->url, root + "/Work/");
    // The renewed bytes equal data freshly made for the folder.
    const QByteArray renewed = storedMap().value("w").toByteArray();
    EXPECT_EQ(std::string(renewed.constData(), renewed.size()),
              RememberedLocation::of(root + "/Work/").data());
    EXPECT_FALSE(manager.resolveBookmark("w", root + "/Work/")->isStale);

    storeRaw("w", old.data());
    // findBookmark renews a stale entry too, so the next resolve is no longer stale.
    ASSERT_TRUE(manager.findBookmark(root + "/Work/x"));
    EXPECT_FALSE(manager.resolveBookmark("w", root + "/Work/")->isStale);

    storeRaw("w", old.data());
    {
        platform::CapturedOutput quiet;
        // Loading also renews; the captured output keeps the load lines from being printed.
        manager.loadBookmarks();
    }
    EXPECT_EQ(manager.resolvedBookmarks().at("w"), root + "/Work/");
    EXPECT_FALSE(manager.resolveBookmark("w", root + "/Work/")->isStale);

    // A folder now a file at the same path is stale too, and resolves as the file.
    fs::remove_all(root + "/Workshop");
    // Zeroed numbers mark a directory whose data cannot match the file now at that path.
    RememberedLocation folder{root + "/Workshop/", true, 0, 0};
    touch(root + "/Workshop");
    storeRaw("s", folder.data());
    const auto file = manager.resolveBookmark("s", root + "/Workshop");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isStale);
    // The result is the file's path, without the folder's trailing slash.
    EXPECT_EQ(file->url, root + "/Workshop");
}

// Another program holds the settings file through the wait of the editor's start: the editor starts
// without the folders the file remembers. A level opened in another folder then remembers that folder,
// which is not written while the file still cannot be read; at the quit, once the file can be read, the
// folders remembered before are all there, with the new one.
TEST_F(Bookmarks, AStoreStartedWithoutItsFileKeepsTheFoldersRememberedThere) {
    const QString file = temp.filePath(QStringLiteral("Stagewright.conf"));
    // The path as file bytes, for reading and holding the settings file.
    const std::string path = QFile::encodeName(file).toStdString();
    {
        // Writes two entries to the file that the later run cannot read.
        TemporaryUserDefaults earlier(file);
        manager.saveBookmark(root + "/Work/", root + "/Work/");
        manager.saveBookmark(root + "/Work/Levels/one.plist", root + "/Work/Levels/one.plist");
        ASSERT_TRUE(earlier.defaults().synchronize());
    }
    const std::string before = file_calls::contentOf(path);
    std::optional<TemporaryUserDefaults> run;
    {
        const file_calls::LockWait shortWait(std::chrono::milliseconds(50));
        const file_calls::OtherSave other(path);
        // The store started while the file is held reports the read failure once and starts empty.
        run.emplace(file);
        EXPECT_TRUE(run->defaults().takeReadFailure()) << "the user is told why the folders are not known";
        EXPECT_FALSE(stored().isValid());
        BookmarksManager opened;
        opened.saveBookmark(root + "/Workshop/", root + "/Workshop/");
        // Saving while the file cannot be read fails to flush and leaves the file's bytes as they
        // were.
        EXPECT_FALSE(UserDefaults::standard().synchronize());
        EXPECT_EQ(file_calls::contentOf(path), before) << "written while it could not be read";
    }
    // The hold ended with its scope, so ending the run writes the file, keeping the entries it
    // never read.
    run.reset(); // the quit
    TemporaryUserDefaults next(file);
    EXPECT_EQ(storedMap().keys(), (QStringList{QString::fromStdString(root + "/Work/"),
                                               QString::fromStdString(root + "/Work/Levels/one.plist"),
                                               QString::fromStdString(root + "/Workshop/")}));
}

// Two editors on one settings file, both started before either changed the folders it remembers: each
// forgets one and allows another, one after the other. The file keeps what each did: the forgotten
// folders stay forgotten, and both new ones are remembered.
TEST_F(Bookmarks, TwoEditorsThatAllowDifferentFoldersKeepBoth) {
    const QString file = temp.filePath(QStringLiteral("Stagewright.conf"));
    {
        TemporaryUserDefaults earlier(file);
        manager.saveBookmark(root + "/Work/", "w");
        manager.saveBookmark(root + "/Work/Levels/", "l");
        manager.saveBookmark(root + "/Work/Levels/one.plist", "x");
        ASSERT_TRUE(earlier.defaults().synchronize());
    }
    // Opened before first changes anything, so it starts from the same three entries.
    TemporaryUserDefaults second(file);
    {
        TemporaryUserDefaults first(file);
        BookmarksManager one;
        one.removeBookmark("x");
        one.saveBookmark(root + "/Workshop/", "s");
        // first writes its removal of "x" and its new "s".
        ASSERT_TRUE(first.defaults().synchronize());
    }
    BookmarksManager two;
    two.removeBookmark("l");
    two.saveBookmark(root + "/Workshop/one.plist", "o");
    // second's write keeps first's changes: "x" stays removed, "l" goes, "s" and "o" are both
    // kept.
    ASSERT_TRUE(second.defaults().synchronize());
    EXPECT_EQ(storedMap().keys(), (QStringList{"o", "s", "w"})) << "the store reads what the file holds";
    TemporaryUserDefaults third(file);
    ASSERT_EQ(storedMap().keys(), (QStringList{"o", "s", "w"}));
    BookmarksManager later;
    // "s" names the Workshop folder, which covers the file, so the folder is returned.
    EXPECT_EQ(later.resolveBookmark("s", root + "/Workshop/one.plist")->url, root + "/Workshop/");
    EXPECT_EQ(later.resolveBookmark("o", root + "/Workshop/one.plist")->url, root + "/Workshop/one.plist");
}
