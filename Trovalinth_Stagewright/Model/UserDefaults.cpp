#include "Trovalinth_Stagewright/Model/UserDefaults.h"

#include "Trovalinth_Stagewright/Model/SettingsText.h"
#include "platform/foundation/files.h"
#include "platform/foundation/numbertext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stagewright {

namespace {

UserDefaults*& temporaryStore() {
    static UserDefaults* store = nullptr;
    return store;
}

// A key as QSettings files it: without empty parts (leading, trailing or doubled slashes).
QString keyText(const std::string& key) {
    return QString::fromStdString(key).split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Whether `key` is `removed` or one of its sub-keys (QSettings removes those with it).
bool isRemovedWith(const QString& key, const QString& removed) {
    return removed.isEmpty() || key == removed ||
           (key.startsWith(removed) && key.size() > removed.size() && key[removed.size()] == u'/');
}

// Makes one change of the run to `values`: to the values in memory when it is made, and to what the file
// holds when it is written, by the same rule. A key set takes its value, a key removed goes with the keys
// below it; an entry set or taken away changes that entry of the map under its key, and no other (the key
// holds a map afterwards, an empty one where it held none).
void applyChange(settingstext::Values& values, const UserDefaults::Change& change) {
    if (!change.entry) {
        if (change.value)
            values[change.key] = *change.value;
        else
            std::erase_if(values, [&](const auto& entry) { return isRemovedWith(entry.first, change.key); });
        return;
    }
    QVariant& stored = values[change.key];
    QVariantMap map = stored.metaType().id() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    if (change.value)
        map.insert(*change.entry, *change.value);
    else
        map.remove(*change.entry);
    stored = map;
}

bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString || value.metaType().id() == QMetaType::QByteArray;
}

// A text reads as true when, after leading blanks, signs and zeros, it starts with Y, y, T, t or a
// non-zero digit.
bool textIsTrue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    while (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size()) return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// The whole part of a number; 0 where there is none to give (non-finite or beyond 64 bits).
int64_t truncated(double d) {
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
    return static_cast<int64_t>(d);
}

} // namespace

// Writes a store's changes out a moment after the first of them: the turn of the event loop that made
// them (opening a level grants its folder) is not held up by the file's write and its syncs, and a
// burst of changes is written once. What is pending when the store goes is written then.
class UserDefaults::DeferredWrite {
public:
    static constexpr int delayMilliseconds = 500;

    explicit DeferredWrite(UserDefaults* store) {
        timer_.setSingleShot(true);
        timer_.setInterval(delayMilliseconds);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [store] { store->synchronize(); });
    }

    // A change was made: it is written a moment after the first of its burst. Without an event loop
    // to run the timer, it waits for the next explicit write or the store's end.
    void changed() {
        if (!timer_.isActive() && QCoreApplication::instance()) timer_.start();
    }

private:
    QTimer timer_;
};

UserDefaults& UserDefaults::standard() {
    if (UserDefaults* store = temporaryStore()) return *store;
    static UserDefaults user;
    return user;
}

namespace {

// The files QSettings reads for the user's own store, as it finds them: the user's file first (the one it
// writes), then its fallbacks: the organisation's file beside it, then the application's and the
// organisation's files in each of the system's configuration folders.
QStringList userStoreFiles() {
    const QString application = QString::fromLatin1(UserDefaults::organizationName) + u'/' +
                                QString::fromLatin1(UserDefaults::applicationName) + QStringLiteral(".conf");
    const QString organization =
        QString::fromLatin1(UserDefaults::organizationName) + QStringLiteral(".conf");
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/';
    QStringList files{user + application, user + organization};
    QStringList system = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!system.isEmpty()) system.takeFirst(); // the user's own
    for (const QString& folder : system)
        files << folder + u'/' + application;
    for (const QString& folder : system)
        files << folder + u'/' + organization;
    return files;
}

// Whether a read of the settings file is made by a save of it, which holds it (its HeldFileCheck).
enum class ReadBy { store, heldSave };

// The text of a settings file, never waiting on what is not a regular file
// (platform::files::openForReading): nothing, and no error, when nothing is there (nor the folder it
// would be in). A device, a pipe or a socket is not read (FileError::notRegular), nor a folder (EISDIR);
// the other errors are the system's. The store reads it whole (platform::files::readWholeFile), as the
// other readers of the files the editor saves do: a save of it going on, by this program or another, is
// waited for (FileError::saving when it does not finish in time). A save's own read of the file it holds
// reads it as it is: it would wait for itself.
std::optional<std::string> settingsText(const std::string& path, std::error_code& error,
                                        ReadBy reader = ReadBy::store) {
    std::optional<std::string> text = reader == ReadBy::heldSave
                                          ? platform::files::readFile(path, error)
                                          : platform::files::readWholeFile(path, error);
    if (!text && (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory))
        error.clear();
    return text;
}

std::string localPath(const QString& file) {
    return QFile::encodeName(file).toStdString();
}

// Whether another program holds the lock that saves of the file take (platform::files::atomicWrite):
// asked without waiting.
bool heldByAnother(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    const bool held = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Why nothing may be written for the lock file beside the store's file (its path and ".lock"), where
// programs that write the file with QSettings take their turns: a folder, a device, a pipe or a socket
// there (or a link to one) would hold every one of them for ever, and the editor leaves it as it is and
// keeps its settings for the run. Nothing there, a file, or a link to one (a lock let go or left
// behind) do not stand in the way.
std::optional<QString> lockFileRefusal(const QString& file) {
    const QString lock = file + QStringLiteral(".lock");
    const std::string path = localPath(lock);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    const bool link = S_ISLNK(info.st_mode);
    if (link && (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))) return std::nullopt;
    const QString kind = S_ISDIR(info.st_mode)                            ? QStringLiteral("a folder")
                         : S_ISFIFO(info.st_mode)                         ? QStringLiteral("a pipe")
                         : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? QStringLiteral("a device")
                         : S_ISSOCK(info.st_mode)                         ? QStringLiteral("a socket")
                                                                          : QStringLiteral("not a file");
    return QStringLiteral("Its lock file \"%1\" is %2%3, not a file: it is left as it is. Remove it, and "
                          "your settings can be saved again.")
        .arg(lock, link ? QStringLiteral("a link to ") : QString(), kind);
}

// Why a file with a line that cannot be read is not written, naming that line.
QString unreadableText(const settingstext::UnreadableLine& line) {
    return QStringLiteral(
               "The file is not in a form that can be read: line %1, \"%2\", is neither a section, "
               "a key with its value nor a comment (comments begin with \";\"). Correct that line "
               "or remove it, and your settings can be saved again.")
        .arg(line.number)
        .arg(QString::fromStdString(line.text));
}

} // namespace

UserDefaults::UserDefaults() : UserDefaults(userStoreFiles()) {}

UserDefaults::UserDefaults(const QString& filePath) : UserDefaults(QStringList{filePath}) {}

UserDefaults::UserDefaults(QStringList files)
    : filePath_(QFileInfo(files.takeFirst()).absoluteFilePath()), fallbacks_(std::move(files)),
      deferredWrite_(std::make_unique<DeferredWrite>(this)) {
    // The handler outlives the store (the user's store goes at the program's end, and tells it then).
    failureHandler();
    const std::string path = localPath(filePath_);
    // What writes of it cut short (the process killed, the machine stopped) left beside it goes.
    platform::files::takeAwayAbandonedWrites(path);
    std::error_code error;
    const std::optional<std::string> text = settingsText(path, error);
    if (error) {
        // The store starts without the file's values, and the user hears why (takeReadFailure): a folder
        // in its place, a file they may not read, a disk that fails. A device, a pipe or a socket leaves
        // the fallbacks out too.
        readFailure_ = QString::fromStdString(platform::files::failureText(error));
        if (error == platform::files::FileError::notRegular) return;
    }
    std::optional<settingstext::UnreadableLine> unreadable;
    readAll(text ? settingstext::read(*text, unreadable) : settingstext::Values());
}

std::optional<QString> UserDefaults::takeReadFailure() {
    // Whoever tells it tells that what is set lasts for the run: a write refused for the same reason is
    // not told again.
    if (readFailure_) failureTold_ = true;
    return std::exchange(readFailure_, std::nullopt);
}

UserDefaults::~UserDefaults() {
    if (pending_.empty()) return;
    // A write of this store already waited its while for another program's hold on the file and gave up
    // (the user was told): the store's end does not wait as long again while that hold lasts. Whatever
    // the quit's way to here, it waits for the file once at most.
    if (gaveUpWaiting_ && heldByAnother(localPath(filePath_))) return;
    synchronize();
}

void UserDefaults::readAll(settingstext::Values values) {
    values_ = std::move(values);
    // Each fallback is read on its own: one that cannot be read (a device, a pipe or a socket, which are
    // never waited on) is left out, and the others are read all the same. A key takes its value from the
    // first file that has it.
    for (const QString& fallback : fallbacks_) {
        std::error_code error;
        const std::optional<std::string> text = settingsText(localPath(fallback), error);
        if (!text) continue;
        std::optional<settingstext::UnreadableLine> unreadable;
        for (auto& [key, value] : settingstext::read(*text, unreadable))
            values_.try_emplace(key, std::move(value));
    }
}

bool UserDefaults::contains(const std::string& key) const {
    return values_.contains(keyText(key));
}

QVariant UserDefaults::object(const std::string& key) const {
    const auto found = values_.find(keyText(key));
    return found == values_.end() ? QVariant() : found->second;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() == QMetaType::Bool) return value.toBool();
    if (isNumber(value)) return value.toDouble() != 0;
    if (isText(value)) return textIsTrue(value.toString());
    return false;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    const QVariant value = object(key);
    if (value.metaType().id() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (isNumber(value)) return value.toDouble();
    if (isText(value)) return platform::parseDouble(value.toString().trimmed().toStdString()).value_or(0);
    return 0;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    const QVariant value = object(key);
    const int id = value.metaType().id();
    if (isText(value)) {
        if (auto integer = platform::parseInt64(value.toString().trimmed().toStdString())) return *integer;
        return truncated(doubleForKey(key));
    }
    if (id == QMetaType::Double || id == QMetaType::Float) return truncated(value.toDouble());
    if (id == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (isNumber(value)) return value.toLongLong();
    return 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    const QVariant value = object(key);
    if (isText(value)) return value.toString().toStdString();
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return platform::numberText(value.toDouble());
    if (isNumber(value)) return std::to_string(value.toLongLong());
    return std::nullopt;
}

void UserDefaults::setBool(const std::string& key, bool value) {
    set(key, value);
}

void UserDefaults::setDouble(const std::string& key, double value) {
    set(key, value);
}

void UserDefaults::setInteger(const std::string& key, int64_t value) {
    set(key, static_cast<qlonglong>(value));
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    set(key, QString::fromStdString(value));
}

void UserDefaults::setObject(const std::string& key, const QVariant& value) {
    set(key, value);
}

void UserDefaults::set(const std::string& key, const QVariant& value) {
    change({keyText(key), std::nullopt, value});
}

void UserDefaults::removeObject(const std::string& key) {
    change({keyText(key), std::nullopt, std::nullopt});
}

void UserDefaults::setMapEntry(const std::string& key, const QString& entry, const QVariant& value) {
    change({keyText(key), entry, value});
}

void UserDefaults::removeMapEntry(const std::string& key, const QString& entry) {
    change({keyText(key), entry, std::nullopt});
}

void UserDefaults::change(Change made) {
    applyChange(values_, made);
    // A change of the whole key makes the earlier changes of it pointless, one of an entry those of the
    // same entry; the others stay, in their order.
    std::erase_if(pending_, [&](const Change& earlier) {
        return earlier.key == made.key && (!made.entry || earlier.entry == made.entry);
    });
    pending_.push_back(std::move(made));
    deferredWrite_->changed();
}

// The one way the store writes its file. The file's text is read, the changes of the run not yet written
// (pending_, each key set or removed and each entry of a map set or taken away) are made to what it holds
// (applyChange), and the result is written as every file the editor writes (atomicWrite), which waits for
// another save of the file a while at most. Nothing else the store holds in memory is written: what
// another process wrote there under other keys or entries is kept, and read from then on, and so is what
// a file the store could not read at its start holds. The write goes on only when, with the file held, it
// is still the text the changes were made to, and is made again from the new text otherwise (also when a
// file was put where there was none). A file that cannot be read is not written at all, and the changes
// wait for the next write.
bool UserDefaults::synchronize() {
    const std::string path = localPath(filePath_);
    if (!pending_.empty()) {
        if (const std::error_code refused = platform::files::refusalToWrite(path)) {
            tellFailure(QString::fromStdString(platform::files::failureText(refused)));
            return false;
        }
        if (const std::optional<QString> refused = lockFileRefusal(filePath_)) {
            tellFailure(*refused);
            return false;
        }
    }
    // Another process that writes the file between each read and the write it was held for: after a few
    // rounds this write gives up, and says so.
    constexpr int rounds = 3;
    for (int round = 1;; ++round) {
        std::error_code error;
        const std::optional<std::string> before = settingsText(path, error);
        if (error) {
            // Nothing is written over a file that could not be read. A read that gave up waiting for
            // another save of the file is told as a write that gave up (and the store's end does not
            // wait for it a second time).
            if (error == platform::files::FileError::saving) error = platform::files::FileError::busy;
            gaveUpWaiting_ = error == platform::files::FileError::busy;
            tellFailure(QString::fromStdString(platform::files::failureText(error)));
            return false;
        }
        std::optional<settingstext::UnreadableLine> unreadable;
        settingstext::Values values =
            before ? settingstext::read(*before, unreadable) : settingstext::Values();
        if (unreadable) {
            // A write would leave out the line it cannot read (QSettings's would): the file is left as
            // it is, and the user is told which line stands in the way.
            tellFailure(unreadableText(*unreadable));
            return false;
        }
        for (const Change& change : pending_)
            applyChange(values, change);
        const std::string after = settingstext::write(values);
        if (!pending_.empty() && (before ? after != *before : !values.empty())) {
            // The folder is made as QSettings would make it.
            if (!QDir().mkpath(QFileInfo(filePath_).absolutePath())) {
                tellFailure(QStringLiteral("The file could not be written."));
                return false;
            }
            std::string keptCopy;
            const bool written = platform::files::atomicWrite(
                path, after, &error, &keptCopy, [&before](const std::string& held) -> std::error_code {
                    std::error_code unread;
                    const std::optional<std::string> now = settingsText(held, unread, ReadBy::heldSave);
                    if (unread) return unread;
                    return now == before ? std::error_code() : platform::files::FileError::changed;
                });
            if (!written) {
                if (error == platform::files::FileError::changed && round < rounds) continue;
                gaveUpWaiting_ = error == platform::files::FileError::busy;
                tellFailure(QString::fromStdString(platform::files::failureText(error, keptCopy)));
                return false;
            }
        }
        gaveUpWaiting_ = false;
        pending_.clear();
        readAll(std::move(values));
        return true;
    }
}

void UserDefaults::tellFailure(const QString& reason) {
    if (failureTold_ || !failureHandler()) return;
    failureTold_ = true;
    failureHandler()(filePath_, reason);
}

UserDefaults::FailureHandler& UserDefaults::failureHandler() {
    static FailureHandler handler;
    return handler;
}

TemporaryUserDefaults::TemporaryUserDefaults()
    : folder_(std::make_unique<QTemporaryDir>()),
      filePath_(folder_->filePath(QStringLiteral("UserDefaults.ini"))),
      defaults_(std::make_unique<UserDefaults>(filePath_)), previous_(temporaryStore()) {
    temporaryStore() = defaults_.get();
}

TemporaryUserDefaults::TemporaryUserDefaults(const QString& filePath)
    : filePath_(filePath), defaults_(std::make_unique<UserDefaults>(filePath_)), previous_(temporaryStore()) {
    temporaryStore() = defaults_.get();
}

TemporaryUserDefaults::~TemporaryUserDefaults() {
    temporaryStore() = previous_;
}

} // namespace stagewright
