#pragma once
// The editor's user defaults: small per-user values that outlive a run (appearance, the first-use
// flag, the last workspace, the floating panel's place, the remembered locations), kept where and as
// QSettings keeps them (an INI file under fixed organisation and application names).
//
// Reads are forgiving: an absent key reads as false, 0 or nothing, and a
// value of another type is converted where that makes sense. Values are set at once and reach the disk
// half a second after the first change of a burst, or when the store goes.
//
// The store keeps its values in memory (what the file held, and what was set since) and answers reads
// from there. It keeps a record of what was changed in the run (each key set or removed, each entry of a
// map set or taken away), and a write makes those changes, and no others, to what the file holds when it
// is written: what another program wrote there meanwhile under other keys (or in other entries of a map)
// is kept, and so is all that a file the store could not read at its start holds. A write opens the file only
// for as long as it takes, and only when the editor may write it (platform::files::refusalToWrite, as for
// every file the editor writes): a settings file made read-only is left as it is, and what was set lasts for
// the run. A settings file that is a symbolic link stays one: the write goes where its chain of links leads,
// and a chain that leads round in a loop is refused in words. Files are read only when they are regular files
// (or not there): a device, a pipe or a socket in the store's file's place is not read, since a read would
// wait on a pipe for ever, and the store starts empty (takeReadFailure says why, as for a file that cannot be
// read otherwise); a fallback in that state is left out alone. The store's file and its fallbacks are read
// whole (platform::files::readWholeFile), as the editor's other readers read the files it saves: a save of
// one going on is waited for, and what is read is its text before that save or after it. The file's text is
// read and made in memory, in the form QSettings's IniFormat gives it (SettingsText.h), byte for byte: no
// copy of it is made anywhere, so a temporary folder that cannot be made (TMPDIR full or not writable)
// changes nothing, and nothing beside the real file (its lock file's path included) can hold the store. The
// file is written as every file the editor writes (platform::files::atomicWrite), so a write costs that
// write's syncs and no more; what writes cut short left beside it is taken away when a store on it is made.
// Something there that is not a file where QSettings programs take their lock (the file's path and ".lock": a
// folder, a device, a pipe or a socket) is left as it is, and the store is not written while it is there: the
// user is told, and what was set lasts for the run.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class QTemporaryDir;

namespace stagewright {

class UserDefaults {
public:
    static constexpr const char* organizationName = "Trovalinth";
    static constexpr const char* applicationName = "Stagewright";

    // The store every part of the editor uses (main thread). While a TemporaryUserDefaults lives,
    // this is its store.
    static UserDefaults& standard();

    // A store kept in one INI file (a TemporaryUserDefaults makes one in a temporary folder).
    explicit UserDefaults(const QString& filePath);
    // A store kept in the first of `files`, the others being its fallbacks (read, never written), in the
    // order QSettings would read them: a key takes its value from the first file that has it.
    explicit UserDefaults(QStringList files);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    bool contains(const std::string& key) const;
    // The stored value as it reads back, or an invalid QVariant when the key is absent.
    QVariant object(const std::string& key) const;

    // False when absent; true for true, a non-zero number or a text starting (after blanks, signs
    // and zeros) with Y, y, T, t or a digit 1-9.
    bool boolForKey(const std::string& key) const;
    // 0 when absent or not a number (texts are read without the locale).
    double doubleForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    // A text, or a number's text; nothing for other values and absent keys.
    std::optional<std::string> stringForKey(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setDouble(const std::string& key, double value);
    void setInteger(const std::string& key, int64_t value);
    void setString(const std::string& key, const std::string& value);
    void setObject(const std::string& key, const QVariant& value);
    void removeObject(const std::string& key);
    // Sets one entry of the map stored under `key`, or takes it away: the key holds a map afterwards (an
    // empty one when it held none, or a value that is not a map, and the entry is taken away). A write
    // makes that change to the map the file holds then and leaves its other entries as they are there:
    // two editors that each add an entry keep both.
    void setMapEntry(const std::string& key, const QString& entry, const QVariant& value);
    void removeMapEntry(const std::string& key, const QString& entry);

    // Writes pending changes to disk now (they are also written later on their own, and when the store
    // goes: then without waiting again for another program that held the file through an earlier write
    // that gave up). False when the store could not be written (or read), the changes staying pending;
    // the failure handler has been told then. A file that holds a line that cannot be read (neither a
    // section, a key with its value, a comment nor empty) is not written, as a write would leave that line
    // out: the failure names it (its number and its text).
    bool synchronize();

    // Told, once per store, when its changes could not be written: they last only until the editor
    // ends. Gets the store's file and why, as a sentence. The application shows it to the user.
    using FailureHandler = std::function<void(const QString& file, const QString& reason)>;
    static FailureHandler& failureHandler();

    // Why the store's file could not be read when the store was made (a sentence), once; nothing when it
    // was read, or was not there. A device, a pipe or a socket in its place is not read (a read would
    // wait on a pipe for ever), nor a folder, a file the user may not read or one the disk fails to give:
    // the store starts empty, what is set in it lasts for the run, and the application tells the user
    // when its window first shows. Once it is taken, a write refused later is
    // not told through the failure handler (the user knows their changes last only for the run).
    std::optional<QString> takeReadFailure();
    // The file the store is kept in.
    const QString& filePath() const { return filePath_; }

    // One change made in the run: a key set (a value) or removed (none, with the keys below it), or one
    // entry of the map under a key set or taken away.
    struct Change {
        QString key;
        std::optional<QString> entry;
        std::optional<QVariant> value;
    };

private:
    UserDefaults(); // the user's own store
    friend class TemporaryUserDefaults;
    class DeferredWrite;

    void set(const std::string& key, const QVariant& value);
    // Makes the change to the values in memory and records it for the next write (in place of an earlier
    // change it makes pointless).
    void change(Change made);
    // Takes every value the file has (`values`) and then those of its fallbacks that are not there, each
    // fallback read on its own: one that is not a regular file is left out.
    void readAll(std::map<QString, QVariant> values);
    void tellFailure(const QString& reason);

    QString filePath_;
    QStringList fallbacks_;
    std::optional<QString> readFailure_;
    std::map<QString, QVariant> values_;
    // The changes not yet written, in the order they were made: a write makes them, and only them, to
    // what the file holds then.
    std::vector<Change> pending_;
    std::unique_ptr<DeferredWrite> deferredWrite_;
    bool failureTold_ = false;
    // The last write gave up waiting for another program's save of the file (FileError::busy): the
    // store's end does not wait for it a second time while it still holds the file.
    bool gaveUpWaiting_ = false;
};

// Points UserDefaults::standard() at a fresh, empty store in a temporary folder while it lives, and
// back at the previous store afterwards (tests). Scopes nest.
class TemporaryUserDefaults {
public:
    TemporaryUserDefaults();
    // Points it at a store kept in `filePath` instead, made now (tests of two editors on one file).
    explicit TemporaryUserDefaults(const QString& filePath);
    ~TemporaryUserDefaults();
    TemporaryUserDefaults(const TemporaryUserDefaults&) = delete;
    TemporaryUserDefaults& operator=(const TemporaryUserDefaults&) = delete;

    UserDefaults& defaults() { return *defaults_; }
    // The file the store is kept in.
    QString filePath() const { return filePath_; }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString filePath_;
    std::unique_ptr<UserDefaults> defaults_;
    UserDefaults* previous_ = nullptr;
};

} // namespace stagewright
