#pragma once
// The update check: the controller starts its updater at once; the updater tells whether a check may
// begin (canCheckForUpdates, observable) and checks on request.
//
// A check reads a small JSON feed into memory through a Downloader,
//     { "version": "1.2.0", "build": "57", "page": "https://..." }
// compares it with the running version and ends with one of three answers: a newer version exists
// (with the page that offers it), the editor is up to date, or why the check failed. The user driver
// shows that answer in an alert. The updater only reports: it never downloads or runs anything else.

#include "Trovalinth_Stagewright/App/ApplicationInfo.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <variant>

namespace stagewright {

class Downloader;

// What a feed says.
struct UpdateFeed {
    QString version;
    QString build;
    QUrl page;

    friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;
};

// The largest feed read; anything longer fails the check.
inline constexpr qint64 maximumFeedSize = 64 * 1024;

// Reads a feed, or says what is wrong with it. The version must be a dotted number, the build a
// text or a whole number, the page an HTTPS address.
std::variant<UpdateFeed, QString> parseUpdateFeed(const QByteArray& bytes);

// True when the feed offers something newer than the running version and build: a higher version,
// or the same version with a higher build (numbers compared as numbers). A missing running version
// counts as 0.
bool isNewerVersion(const UpdateFeed& feed, const ApplicationInfo& running);

struct UpdateCheckResult {
    enum class Outcome { newerVersion, upToDate, failed };
    Outcome outcome = Outcome::failed;
    ApplicationInfo running;
    UpdateFeed feed;     // for newerVersion and upToDate
    QString errorString; // for failed

    // The alert's texts.
    QString title() const;
    QString message() const;
};

class SoftwareUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    // With no downloader the updater makes its own network one.
    explicit SoftwareUpdater(Downloader* downloader = nullptr, QObject* parent = nullptr);

    void startUpdater();
    bool isStarted() const { return started_; }
    // True while the updater runs, a feed address is set and no check runs.
    bool canCheckForUpdates() const { return canCheck_; }
    // Starts one check; nothing while no check may begin.
    void checkForUpdates();

    // The feed address; setting it stores the user default (the empty text turns checks off).
    QString feedURL() const;
    void setFeedURL(const QString& url);

    // The running application's version and build (the application object's by default).
    void setApplicationInfo(std::function<ApplicationInfo()> info) { info_ = std::move(info); }

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const stagewright::UpdateCheckResult& result);

private:
    void refresh();
    void finish(UpdateCheckResult result);

    QPointer<Downloader> downloader_;
    std::function<ApplicationInfo()> info_;
    bool started_ = false;
    bool checking_ = false;
    bool canCheck_ = false;
};

// Shows the answer of every check: an alert opened over the active window, whose "Open Download
// Page" opens the offered page in the browser.
class UpdateUserDriver : public QObject {
    Q_OBJECT
public:
    explicit UpdateUserDriver(SoftwareUpdater& updater, QObject* parent = nullptr);
    ~UpdateUserDriver() override;

    // Opens a web page (the desktop's browser by default; tests record).
    std::function<bool(const QUrl&)> openURL;
    // The alert on screen, if any.
    QMessageBox* alert() const { return alert_; }

    void show(const UpdateCheckResult& result);

private:
    QPointer<QMessageBox> alert_;
};

// The update check's controller: creates the updater, starts it at once and shows its answers.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    explicit UpdaterController(bool startingUpdater = true, Downloader* downloader = nullptr,
                               QObject* parent = nullptr);
    SoftwareUpdater& updater() { return *updater_; }
    UpdateUserDriver& userDriver() { return *driver_; }

private:
    SoftwareUpdater* updater_;
    UpdateUserDriver* driver_;
};

} // namespace stagewright

Q_DECLARE_METATYPE(stagewright::UpdateCheckResult)
