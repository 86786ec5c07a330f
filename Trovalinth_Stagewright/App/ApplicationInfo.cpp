/*
 * Supplies the application's version, build number and notice, and the network addresses it uses.
 * install() puts the build's values on the QCoreApplication object and current() reads them back,
 * so current() finds them absent until install() has run. Each address comes from the user
 * defaults, falling back to a built-in default.
 */
#include "Trovalinth_Stagewright/App/ApplicationInfo.h"

#include "Trovalinth_Stagewright/Model/UserDefaults.h"

#include <QCoreApplication>
#include <QVariant>

#ifndef STAGEWRIGHT_VERSION
#define STAGEWRIGHT_VERSION "0.0.0"
#endif
#ifndef STAGEWRIGHT_BUILD_NUMBER
#define STAGEWRIGHT_BUILD_NUMBER "0"
#endif

namespace stagewright {

namespace {

// Turns the empty text into absence, so an unset application version reads the same as a missing
// one.
std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The value is absent when there is no application object, when the property is unset or not a
// QString (nothing is converted), or when it is empty.
std::optional<QString> textProperty(const char* name) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app) return std::nullopt;
    const QVariant value = app->property(name);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return nonEmpty(value.toString());
}

// Only a missing key gives the fallback; a stored empty text is returned as empty, which is how
// the update feed can be switched off.
QString setting(const char* key, const QString& fallback) {
    const std::optional<std::string> value = UserDefaults::standard().stringForKey(key);
    return value ? QString::fromStdString(*value) : fallback;
}

} // namespace

QString ApplicationInfo::bundledVersion() {
    return QStringLiteral(STAGEWRIGHT_VERSION);
}

QString ApplicationInfo::bundledBuild() {
    return QStringLiteral(STAGEWRIGHT_BUILD_NUMBER);
}

QString ApplicationInfo::bundledCopyright() {
    return QStringLiteral("Copyright \u00A9 2026 Trovalinth. All rights reserved.");
}

ApplicationInfo ApplicationInfo::current() {
    ApplicationInfo info;
    info.shortVersion = nonEmpty(QCoreApplication::applicationVersion());
    info.buildVersion = textProperty("buildVersion");
    info.copyright = textProperty("copyright");
    return info;
}

// The two properties need the application object and are skipped when none exists yet.
void ApplicationInfo::install() {
    QCoreApplication::setApplicationVersion(bundledVersion());
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->setProperty("buildVersion", bundledBuild());
        app->setProperty("copyright", bundledCopyright());
    }
}

// Short version "2.1" with no build number gives "Version 2.1 (N/A)".
QString ApplicationInfo::versionString() const {
    const QString missing = QStringLiteral("N/A");
    return QStringLiteral("Version %1 (%2)")
        .arg(shortVersion.value_or(missing), buildVersion.value_or(missing));
}

QUrl developerWebsite() {
    return QUrl(QStringLiteral("https://trovalinth.dev/"));
}
QUrl documentationWebsite() {
    return QUrl(QStringLiteral("https://trovalinth.dev/docs/stagewright/"));
}

QString defaultUpdateFeedURL() {
    return QStringLiteral("https://trovalinth.dev/stagewright/update.json");
}
QString updateFeedURL() {
    return setting(updateFeedURLKey, defaultUpdateFeedURL());
}

QString defaultDownloadServer() {
    return QStringLiteral("https://downloads.trovalinth.dev");
}
QString downloadServer() {
    return setting(downloadServerKey, defaultDownloadServer());
}

namespace {
// Trailing slashes are stripped before the path, which begins with its own slash, is appended. A
// server value ending in "//" still gives a single slash.
QUrl archiveAddress(const char* path) {
    QString server = downloadServer();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return QUrl(server + QLatin1String(path));
}
} // namespace

QUrl frameworkArchiveAddress() {
    return archiveAddress("/files/Trovalinth.xcframework.zip");
}
QUrl sampleWorkspaceAddress() {
    return archiveAddress("/files/Trovalinth.SampleWorkspace.zip");
}

} // namespace stagewright
