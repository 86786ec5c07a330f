#include "Trovalinth_Stagewright/Model/UserDefaults.h"

#include "platform/foundation/files.h"
#include "platform/foundation/numbertext.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>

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

// Whether the file may be handed to QSettings to read: a regular file, nothing at all, or something it
// fails to read at once (a folder, a file it may not read). A device, a pipe or a socket is refused
// (FileError::notRegular): QSettings would wait on a pipe for ever.
std::error_code unreadable(const QString& file) {
    std::error_code error;
    const int fd = platform::files::openForReading(QFile::encodeName(file).toStdString(), error);
    if (fd >= 0) ::close(fd);
    return error == platform::files::FileError::notRegular ? error : std::error_code();
}

} // namespace

UserDefaults::UserDefaults()
    : UserDefaults(userStoreFiles(), [](bool withFallbacks) {
          return withFallbacks ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                             QString::fromLatin1(organizationName),
                                                             QString::fromLatin1(applicationName))
                               : nullptr;
      }) {}

UserDefaults::UserDefaults(const QString& filePath)
    : UserDefaults(QStringList{filePath}, [](bool) { return nullptr; }) {}

UserDefaults::UserDefaults(QStringList files, std::function<std::unique_ptr<QSettings>(bool)> open)
    : open_(std::move(open)), filePath_(QFileInfo(files.takeFirst()).absoluteFilePath()),
      fallbacks_(std::move(files)), deferredWrite_(std::make_unique<DeferredWrite>(this)) {
    // The handler outlives the store (the user's store goes at the program's end, and tells it then).
    failureHandler();
    std::error_code refused;
    const std::unique_ptr<QSettings> settings = openStore(refused);
    if (!settings) {
        // The store starts empty, and the user hears why (takeReadFailure).
        readFailure_ = QString::fromStdString(platform::files::failureText(refused));
        return;
    }
    readAll(*settings);
}

std::unique_ptr<QSettings> UserDefaults::openStore(std::error_code& refused) {
    refused = unreadable(filePath_);
    if (refused) return nullptr;
    // A fallback that cannot be read is as if it were not there: the store's own file is read alone.
    const bool fallbacksReadable = std::none_of(fallbacks_.begin(), fallbacks_.end(),
                                                [](const QString& file) { return bool(unreadable(file)); });
    if (std::unique_ptr<QSettings> settings = open_(fallbacksReadable)) return settings;
    return std::make_unique<QSettings>(filePath_, QSettings::IniFormat);
}

std::optional<QString> UserDefaults::takeReadFailure() {
    // Whoever tells it tells that what is set lasts for the run: a write refused for the same reason is
    // not told again.
    if (readFailure_) failureTold_ = true;
    return std::exchange(readFailure_, std::nullopt);
}

UserDefaults::~UserDefaults() {
    if (!pending_.empty()) synchronize();
}

void UserDefaults::readAll(const QSettings& settings) {
    values_.clear();
    for (const QString& key : settings.allKeys())
        values_[key] = settings.value(key);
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
    const QString name = keyText(key);
    values_[name] = value;
    std::erase_if(pending_, [&](const auto& change) { return change.first == name; });
    pending_.emplace_back(name, value);
    deferredWrite_->changed();
}

void UserDefaults::removeObject(const std::string& key) {
    const QString name = keyText(key);
    std::erase_if(values_, [&](const auto& entry) { return isRemovedWith(entry.first, name); });
    std::erase_if(pending_, [&](const auto& change) { return change.first == name; });
    pending_.emplace_back(name, std::nullopt);
    deferredWrite_->changed();
}

// The file is written by a QSettings made for the write alone: one kept open would write what it was
// given on its own (when it syncs, and when it goes), read-only file or not. It reads the file again
// first, so what another process wrote there under other keys is kept, and read from then on.
bool UserDefaults::synchronize() {
    if (!pending_.empty()) {
        if (const std::error_code refused =
                platform::files::refusalToWrite(QFile::encodeName(filePath_).toStdString())) {
            tellFailure(QString::fromStdString(platform::files::failureText(refused)));
            return false;
        }
    }
    std::error_code refused;
    const std::unique_ptr<QSettings> settings = openStore(refused);
    if (!settings) {
        tellFailure(QString::fromStdString(platform::files::failureText(refused)));
        return false;
    }
    for (const auto& [key, value] : pending_) {
        if (value)
            settings->setValue(key, *value);
        else
            settings->remove(key);
    }
    settings->sync();
    const QSettings::Status status = settings->status();
    if (status != QSettings::NoError) {
        tellFailure(status == QSettings::AccessError
                        ? QStringLiteral("The file could not be written.")
                        : QStringLiteral("The file is not in a form that can be read."));
        return false;
    }
    pending_.clear();
    readAll(*settings);
    return true;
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

TemporaryUserDefaults::~TemporaryUserDefaults() {
    temporaryStore() = previous_;
}

} // namespace stagewright
