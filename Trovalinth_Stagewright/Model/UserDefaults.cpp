#include "Trovalinth_Stagewright/Model/UserDefaults.h"

#include "platform/foundation/numbertext.h"

#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace stagewright {

namespace {

UserDefaults*& temporaryStore() {
    static UserDefaults* store = nullptr;
    return store;
}

QString keyText(const std::string& key) {
    return QString::fromStdString(key);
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

// Writes a store's changes out a moment after the first of them, where QSettings would write them at the
// next turn of the event loop: the turn that made them (opening a level grants its folder) is not held
// up by the file's write and its syncs, and a burst of changes is written once. What is pending when
// the store goes is written then. A child of the store.
class DeferredWrite : public QObject {
public:
    static constexpr int delayMilliseconds = 500;

    DeferredWrite(QSettings* settings, UserDefaults* store) : QObject(settings) {
        timer_.setSingleShot(true);
        timer_.setInterval(delayMilliseconds);
        QObject::connect(&timer_, &QTimer::timeout, this, [store] { store->synchronize(); });
        settings->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return false;
        if (!timer_.isActive()) timer_.start();
        return true;
    }

private:
    QTimer timer_;
};

} // namespace

UserDefaults& UserDefaults::standard() {
    if (UserDefaults* store = temporaryStore()) return *store;
    static UserDefaults user;
    return user;
}

UserDefaults::UserDefaults()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromLatin1(organizationName),
                                            QString::fromLatin1(applicationName))) {
    new DeferredWrite(settings_.get(), this);
}

UserDefaults::UserDefaults(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    new DeferredWrite(settings_.get(), this);
}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::contains(const std::string& key) const {
    return settings_->contains(keyText(key));
}

QVariant UserDefaults::object(const std::string& key) const {
    return settings_->value(keyText(key));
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
    settings_->setValue(keyText(key), value);
}

void UserDefaults::setDouble(const std::string& key, double value) {
    settings_->setValue(keyText(key), value);
}

void UserDefaults::setInteger(const std::string& key, int64_t value) {
    settings_->setValue(keyText(key), static_cast<qlonglong>(value));
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    settings_->setValue(keyText(key), QString::fromStdString(value));
}

void UserDefaults::setObject(const std::string& key, const QVariant& value) {
    settings_->setValue(keyText(key), value);
}

void UserDefaults::removeObject(const std::string& key) {
    settings_->remove(keyText(key));
}

bool UserDefaults::synchronize() {
    settings_->sync();
    const QSettings::Status status = settings_->status();
    if (status == QSettings::NoError) return true;
    if (!failureTold_ && failureHandler()) {
        failureTold_ = true;
        failureHandler()(settings_->fileName(),
                         status == QSettings::AccessError
                             ? QStringLiteral("The file could not be written.")
                             : QStringLiteral("The file is not in a form that can be read."));
    }
    return false;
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
