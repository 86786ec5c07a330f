/*
 * Reads a JSON update feed, decides whether it offers something newer than the running build, and
 * runs one check at a time. SoftwareUpdater keeps started_, checking_ and canCheck_, and refresh()
 * derives canCheck_ from the first two and the feed address, signalling only on a change.
 * checkForUpdates() marks a check as running and asks the downloader for the feed. The
 * downloader's finished signal parses and compares it, and finish() clears the running mark before
 * emitting checkFinished. UpdateUserDriver turns each result into one alert, replacing any earlier
 * one. UpdaterController creates both as its children and can start the updater at once.
 */
#include "Trovalinth_Stagewright/App/SoftwareUpdater.h"

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/App/Downloader.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMessageBox>
#include <QPushButton>
#include <QVersionNumber>

namespace stagewright {

namespace {

QString malformed(const QString& reason) {
    return QStringLiteral("The update feed is malformed: %1").arg(reason);
}

// A dotted version number with nothing after it ("1.2.0"), or nothing.
std::optional<QVersionNumber> versionNumber(const QString& text) {
    // The parser records where the number stopped; it must stop at the end of the text. "1.2.0"
    // passes, while "1.2.0-beta" stops at 5 of 10 characters and gives nothing.
    qsizetype suffix = 0;
    const QVersionNumber number = QVersionNumber::fromString(text, &suffix);
    if (number.isNull() || suffix != text.size()) return std::nullopt;
    return number;
}

// Builds compare as numbers when both are whole numbers, else as texts.
int compareBuilds(const QString& a, const QString& b) {
    // "57" against "103" compares as numbers and gives -1. If either side is not a whole number,
    // for example "57a", plain text comparison decides.
    bool aIsNumber = false;
    bool bIsNumber = false;
    const qulonglong x = a.toULongLong(&aIsNumber);
    const qulonglong y = b.toULongLong(&bIsNumber);
    if (aIsNumber && bIsNumber) return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(a, b);
}

QString described(const QString& version, const QString& build) {
    // For example "1.2.0" with build "57" gives "1.2.0 (57)"; an empty build gives the version
    // alone.
    return build.isEmpty() ? version : QStringLiteral("%1 (%2)").arg(version, build);
}

} // namespace

std::variant<UpdateFeed, QString> parseUpdateFeed(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return malformed(error.errorString());
    if (!document.isObject()) return malformed(QStringLiteral("it is not an object."));
    const QJsonObject object = document.object();

    UpdateFeed feed;
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString() || !versionNumber(version.toString()))
        return malformed(QStringLiteral("\"version\" is not a version number."));
    feed.version = version.toString();

    const QJsonValue build = object.value(QLatin1String("build"));
    // The build may be a non-empty string or a non-negative whole number: 57 becomes "57". A
    // fraction such as 57.5 fails the integer check, and a missing build is malformed too.
    if (build.isString() && !build.toString().isEmpty()) {
        feed.build = build.toString();
    } else if (build.isDouble() && build.toDouble() >= 0 && build.toDouble() == double(build.toInteger())) {
        feed.build = QString::number(build.toInteger());
    } else {
        return malformed(QStringLiteral("\"build\" is missing."));
    }

    const QJsonValue page = object.value(QLatin1String("page"));
    // The page is accepted only when Downloader::refusal has nothing against the parsed address,
    // and only if the JSON value is a string.
    feed.page = QUrl(page.toString(), QUrl::StrictMode);
    if (!page.isString() || !Downloader::refusal(feed.page).isEmpty())
        return malformed(QStringLiteral("\"page\" is not a secure (HTTPS) address."));
    return feed;
}

bool isNewerVersion(const UpdateFeed& feed, const ApplicationInfo& running) {
    const std::optional<QVersionNumber> offered = versionNumber(feed.version);
    // A feed version that does not parse is never counted as newer.
    if (!offered) return false;
    // A missing or malformed running version compares as 0, so any valid feed version is newer.
    const QVersionNumber current =
        versionNumber(running.shortVersion.value_or(QString())).value_or(QVersionNumber(0));
    // Normalizing drops trailing zeros, so "1.2" and "1.2.0" are equal and the builds decide.
    const int order = QVersionNumber::compare(offered->normalized(), current.normalized());
    if (order != 0) return order > 0;
    // A missing running build counts as "0". With equal versions, "58" against "57" is newer and
    // "57" against "57" is not.
    return compareBuilds(feed.build, running.buildVersion.value_or(QStringLiteral("0"))) > 0;
}

QString UpdateCheckResult::title() const {
    switch (outcome) {
    case Outcome::newerVersion:
        return QStringLiteral("A new version of Stagewright is available!");
    case Outcome::upToDate:
        return QStringLiteral("You\u2019re up to date!");
    case Outcome::failed:
        break;
    }
    // The failed outcome breaks out of the switch and ends here.
    return QStringLiteral("Update Error!");
}

QString UpdateCheckResult::message() const {
    // The running version shows as "N/A" when it is unknown.
    const QString runningText = described(running.shortVersion.value_or(QStringLiteral("N/A")),
                                          running.buildVersion.value_or(QString()));
    switch (outcome) {
    case Outcome::newerVersion:
        return QStringLiteral(
                   "Stagewright %1 is now available \u2014 you have %2. Its download page offers it.")
            .arg(described(feed.version, feed.build), runningText);
    case Outcome::upToDate:
        return QStringLiteral("Stagewright %1 is currently the newest version available.").arg(runningText);
    case Outcome::failed:
        break;
    }
    return QStringLiteral("The update check failed. %1").arg(errorString);
}

SoftwareUpdater::SoftwareUpdater(Downloader* downloader, QObject* parent)
    : QObject(parent), downloader_(downloader), info_(&ApplicationInfo::current) {
    // A downloader made here has the updater as its parent.
    if (!downloader_) downloader_ = new NetworkDownloader(this);
    connect(downloader_, &Downloader::finished, this, [this](const DownloadResult& download) {
        // Only a result that arrives while this updater's check runs is taken.
        if (!checking_) return; // a transfer of someone else's on a shared downloader
        UpdateCheckResult result;
        // The running version is read when the result is built, not when the check started.
        result.running = info_();
        if (!download.succeeded) {
            result.errorString = download.errorString;
        } else {
            auto parsed = parseUpdateFeed(download.data);
            if (auto* reason = std::get_if<QString>(&parsed)) {
                result.errorString = *reason;
            } else {
                result.feed = std::get<UpdateFeed>(parsed);
                result.outcome = isNewerVersion(result.feed, result.running)
                                     ? UpdateCheckResult::Outcome::newerVersion
                                     : UpdateCheckResult::Outcome::upToDate;
            }
        }
        finish(std::move(result));
    });
}

void SoftwareUpdater::startUpdater() {
    started_ = true;
    refresh();
}

QString SoftwareUpdater::feedURL() const {
    return updateFeedURL();
}

void SoftwareUpdater::setFeedURL(const QString& url) {
    // The address is stored before refresh(), so an empty address turns checking off at once.
    UserDefaults::standard().setString(updateFeedURLKey, url.toStdString());
    refresh();
}

void SoftwareUpdater::refresh() {
    const bool canCheck = started_ && !checking_ && !feedURL().isEmpty() && downloader_;
    // The signal fires only when the derived value changes.
    if (canCheck == canCheck_) return;
    canCheck_ = canCheck;
    emit canCheckForUpdatesChanged(canCheck_);
}

void SoftwareUpdater::checkForUpdates() {
    if (!canCheck_) return;
    // checking_ is set before refresh(), so canCheck_ is already false during the fetch and a
    // second call returns early.
    checking_ = true;
    refresh();
    const QString refused = downloader_->fetch(QUrl(feedURL()), maximumFeedSize);
    // A refusal text means the fetch did not start; the check ends here as failed.
    if (!refused.isEmpty()) {
        UpdateCheckResult result;
        result.running = info_();
        result.errorString = refused;
        finish(std::move(result));
    }
}

void SoftwareUpdater::finish(UpdateCheckResult result) {
    // The running mark is cleared before the emit, so listeners to checkFinished can start another
    // check.
    checking_ = false;
    refresh();
    emit checkFinished(result);
}

UpdateUserDriver::UpdateUserDriver(SoftwareUpdater& updater, QObject* parent)
    : QObject(parent), openURL([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    connect(&updater, &SoftwareUpdater::checkFinished, this, &UpdateUserDriver::show);
}

UpdateUserDriver::~UpdateUserDriver() {
    // alert_ is a QPointer, so it is null once the alert has closed and deleted itself, and
    // deleting it then does nothing.
    delete alert_;
}

void UpdateUserDriver::show(const UpdateCheckResult& result) {
    // An alert still open from an earlier check is deleted before the new one is shown.
    delete alert_;
    const bool newer = result.outcome == UpdateCheckResult::Outcome::newerVersion;
    // Only a failed check uses the warning icon; the other outcomes use the information icon.
    auto* alert = new QMessageBox(
        newer ? QMessageBox::Information
              : (result.outcome == UpdateCheckResult::Outcome::failed ? QMessageBox::Warning
                                                                      : QMessageBox::Information),
        result.title(), result.title(), QMessageBox::NoButton, QApplication::activeWindow());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text format keeps feed-derived text from being read as markup.
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(result.message());
    setAlertMinimumWidth(alert);
    if (newer) {
        QPushButton* open = alert->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        QPushButton* later = alert->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        alert->setDefaultButton(open);
        alert->setEscapeButton(later);
        const QUrl page = result.feed.page;
        // The page is captured by value; openURL is checked because it can be cleared.
        connect(open, &QPushButton::clicked, this, [this, page] {
            if (openURL) openURL(page);
        });
    } else {
        alert->setStandardButtons(QMessageBox::Ok);
    }
    alert_ = alert;
    // open() shows the alert without blocking, and it deletes itself when closed.
    alert->open();
}

UpdaterController::UpdaterController(bool startingUpdater, Downloader* downloader, QObject* parent)
    : QObject(parent), updater_(new SoftwareUpdater(downloader, this)),
      driver_(new UpdateUserDriver(*updater_, this)) {
    // With startingUpdater false, checks stay off until startUpdater() is called.
    if (startingUpdater) updater_->startUpdater();
}

} // namespace stagewright
