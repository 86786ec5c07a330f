#pragma once
// What the application tells about itself (its information dictionary): its version, its
// build number and its legal notice, plus the addresses it reaches on the network. The addresses are
// settings in the user defaults, defaulting to ours; each must be HTTPS to be used.

#include <QString>
#include <QUrl>

#include <optional>

namespace stagewright {

struct ApplicationInfo {
    // The product's own values (the build's version and build number), which the application's
    // start-up installs on the application object.
    static QString bundledVersion();
    static QString bundledBuild();
    static QString bundledCopyright();

    std::optional<QString> shortVersion; // e.g. "2.1"
    std::optional<QString> buildVersion; // e.g. "40"
    std::optional<QString> copyright;

    // Read from the application object: its version, and its "buildVersion" and "copyright"
    // properties. An empty or missing value stays absent.
    static ApplicationInfo current();
    // Sets the product's version, build number and notice on the application object.
    static void install();

    // "Version " + short version + " (" + build + ")", "N/A" standing for a missing entry.
    QString versionString() const;
    // The notice, or the empty text.
    QString copyrightString() const { return copyright.value_or(QString()); }
};

// The developer's pages that the About sheet links to.
QUrl developerWebsite();
QUrl documentationWebsite();

// The update feed: the user default "updateFeedURL", else our HTTPS address. The empty text
// switches the update check off.
inline constexpr const char* updateFeedURLKey = "updateFeedURL";
QString defaultUpdateFeedURL();
QString updateFeedURL();

// The download server: the user default "downloadServer" (scheme, host and port, as
// "https://downloads.example.org"), else ours. The archives are paths on it.
inline constexpr const char* downloadServerKey = "downloadServer";
QString defaultDownloadServer();
QString downloadServer();
QUrl frameworkArchiveAddress();
QUrl sampleWorkspaceAddress();

} // namespace stagewright
