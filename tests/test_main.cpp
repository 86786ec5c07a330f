// Test entry point: a headless GUI application so fonts, images and painting work without a display.
#ifdef TROVALINTH_WIDGET_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include "platform/foundation/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform warns, for each window, of what it cannot do (raise, size hints, keyboard
// grabs); that says nothing about the code under test. Every other message goes on as usual.
void withoutPlatformLimits(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (qtHandler) qtHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Folders of the tests' own, empty at the start and gone with them, for what the user's folders would
    // get: settings (Qt's file dialog keeps its last folder and history in QtProject.conf there), caches
    // (the media framework's plugin registry, font caches), data, state and the session's runtime files.
    // What the user set changes nothing a test sees, and no test writes into the user's folders. Set
    // before anything reads one. A test process that a test started (TROVALINTH_TEST_SETTINGS is set in
    // it) keeps the folders that test gave it.
    std::optional<QTemporaryDir> own;
    if (!std::getenv("TROVALINTH_TEST_SETTINGS")) {
        own.emplace(QDir::tempPath() + QStringLiteral("/trovalinth_tests_XXXXXX"));
        if (!own->isValid()) {
            std::fprintf(stderr, "could not make a folder for the tests: %s\n",
                         qPrintable(own->errorString()));
            return 1;
        }
        // Each the user's alone, as a runtime folder must be.
        const struct {
            const char* variable;
            const char* name;
        } folders[] = {{"XDG_CONFIG_HOME", "config"},
                       {"XDG_CACHE_HOME", "cache"},
                       {"XDG_DATA_HOME", "data"},
                       {"XDG_STATE_HOME", "state"},
                       {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& folder : folders) {
            const QString path = own->filePath(QLatin1String(folder.name));
            if (!QDir().mkdir(path) ||
                !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner)) {
                std::fprintf(stderr, "could not make the tests' folder %s\n", qPrintable(path));
                return 1;
            }
            setenv(folder.variable, QFile::encodeName(path).constData(), 1);
        }
        setenv("TROVALINTH_TEST_SETTINGS",
               QFile::encodeName(own->filePath(QStringLiteral("config"))).constData(), 1);
    }
    // The media framework leaves the JACK sound server's sink and source alone in the tests: its client
    // library makes a folder of its own in /dev/shm (jack_db-<user id>) as soon as it tries to reach a
    // server, running or not, and that folder cannot be put elsewhere. A sound then goes to the machine's
    // other outputs, or to none. Set for the tests' processes alone (and the processes they start), after
    // whatever ranks were set already, so that these hold.
    QByteArray ranks = qgetenv("GST_PLUGIN_FEATURE_RANK");
    if (!ranks.isEmpty()) ranks += ',';
    ranks += "jackaudiosink:NONE,jackaudiosrc:NONE";
    setenv("GST_PLUGIN_FEATURE_RANK", ranks.constData(), 1);
    TestApplication app(argc, argv);
    // Diagnostic lines stay quiet, as in the editor; QT_LOGGING_RULES="stagewright.diagnostics.debug=true"
    // shows them. Tests that check a line capture it themselves.
    platform::setPrintSink(platform::diagnosticsSink());
    qtHandler = qInstallMessageHandler(withoutPlatformLimits);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Let the shared pool's threads end before the leak check stops the process's threads: a pool
    // thread that expires while the check suspends the others can bring the check down.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
