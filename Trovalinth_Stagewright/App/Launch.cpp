/*
 * Runs the editor as a program. The command line is read before Qt starts and the display is
 * checked, then a QApplication is made. startEditor configures the application, routes
 * diagnostics, prepares the sample workspace when asked, and shows the editor before the event
 * loop runs. With --screenshot, a one-shot timer grabs the main window, writes it, and ends the
 * loop with the write's outcome as the exit status.
 */
#include "Trovalinth_Stagewright/App/Launch.h"

#include "Trovalinth_Stagewright/App/LevelCommands.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/Model/BundledContent.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "platform/foundation/diagnostics.h"
#include "platform/foundation/files.h"
#include "platform/foundation/output.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string_view>

namespace stagewright {

std::string sampleWorkspaceFolder() {
    // With no writable application data location the folder falls back to one under the home
    // directory. Either way the result ends in "/", e.g.
    // "/home/u/.local/share/Trovalinth/Stagewright/SampleWorkspace/".
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share/Trovalinth/Stagewright");
    return (base + QStringLiteral("/SampleWorkspace/")).toStdString();
}

bool prepareSampleWorkspace(const std::string& folder) {
    const SampleCopyResult copied = copySampleWorkspace(folder);
    // Every reported error is printed before the outcome is checked, and the workspace is created
    // only after the copy succeeded.
    for (const std::string& error : copied.errors)
        platform::printLine("Sample workspace: " + error);
    if (!copied.ok()) return false;
    return createWorkspace(folder);
}

namespace {

bool hasDisplay() {
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    // Example: QT_QPA_PLATFORM=offscreen answers true with no display variables, while an unset
    // value, "xcb" or "wayland-egl" needs DISPLAY or WAYLAND_DISPLAY to be non-empty.
    if (!platformName.isEmpty() && !platformName.startsWith("xcb") && !platformName.startsWith("wayland"))
        return true; // offscreen, vnc, ...: the chosen platform needs no display server
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

struct Options {
    bool sampleWorkspace = false;
    bool verbose = false;
    std::optional<QString> screenshot;
    bool valid = true;
};

Options parse(int argc, char** argv) {
    Options options;
    // Only the editor's own flags are read and argv is left untouched for QApplication. A flag
    // given twice counts once, and the last --screenshot file wins.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--sample-workspace") {
            options.sampleWorkspace = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--screenshot") {
            // A trailing --screenshot with no file makes the whole command line invalid, which
            // runStagewright turns into exit status 2.
            if (i + 1 >= argc) {
                std::fprintf(stderr, "stagewright: --screenshot needs a file name\n");
                options.valid = false;
                return options;
            }
            options.screenshot = QString::fromLocal8Bit(argv[++i]);
        }
        // Anything else is Qt's (-platform, -style, ...) or ignored.
    }
    return options;
}

} // namespace

platform::PrintSink routeDiagnostics(bool verbose) {
    // The environment's rules (QT_LOGGING_RULES) still win over these.
    QLoggingCategory::setFilterRules(verbose ? QStringLiteral("stagewright.*.debug=true") : QString());
    return platform::setPrintSink(platform::diagnosticsSink());
}

std::unique_ptr<StagewrightApp> startEditor(bool sampleWorkspace, bool verbose,
                                            std::shared_ptr<ShellDialogs> dialogs,
                                            std::shared_ptr<UrlOpener> opener) {
    StagewrightApp::configureApplication();
    // Routed before the sample workspace is made, so its printed errors already go through the
    // diagnostics sink.
    routeDiagnostics(verbose);

    std::optional<std::string> sample;
    if (sampleWorkspace) {
        const std::string folder = sampleWorkspaceFolder();
        // A failed sample workspace is only reported: the editor still starts, on its untitled
        // level.
        if (prepareSampleWorkspace(folder))
            sample = folder;
        else
            platform::printLine("The sample workspace could not be made in " + folder);
    }

    auto app = std::make_unique<StagewrightApp>(std::move(dialogs), std::move(opener));
    // The workspace is opened before the window first appears.
    if (sample) app->settings().openWorkspace(*sample);
    app->show();
    // The first appearance has opened an untitled level; the sample level takes its place.
    if (sample) {
        // The folder ends with "/", so the level's path is joined to it as it stands.
        openLevelFile(app->settings(), app->dialogs(), app->mainWindow(),
                      *sample + std::string(sampleLevelPath));
    }
    return app;
}

int runStagewright(int argc, char** argv) {
    const Options options = parse(argc, argv);
    // Exit status 2 for a bad command line and 1 for no display, both before any Qt object exists.
    if (!options.valid) return 2;
    if (!hasDisplay()) {
        std::fprintf(stderr, "stagewright: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                             "Run it in a desktop session, or without one under a virtual display:\n"
                             "  xvfb-run -a ./run.sh\n");
        return 1;
    }

    QApplication application(argc, argv);
    // Declared after the QApplication, so the editor is destroyed first when this function
    // returns, while the application still exists.
    const std::unique_ptr<StagewrightApp> editor = startEditor(options.sampleWorkspace, options.verbose);
    StagewrightApp& app = *editor;

    if (options.screenshot) {
        const QString file = *options.screenshot;
        // After the first paint and the update pass that follows it.
        QTimer::singleShot(300, &application, [&app, file] {
            UpdatePass::shared().flush();
            QApplication::processEvents();
            const QFileInfo info(file);
            QDir().mkpath(info.absolutePath());
            // Encoded in the form the file's suffix names, then written as every file the editor writes
            // (a read-only file is left as it is).
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            // The image format comes from the suffix, e.g. "shot.png" gives "png". A suffix no
            // image writer knows makes save fail, and then nothing is written.
            bool saved = app.mainWindow()->grab().save(&buffer, info.suffix().toLatin1().constData());
            std::error_code error;
            std::string keptCopy;
            // atomicWrite runs only when encoding succeeded, so a failed encoding leaves error
            // empty and the message names no reason.
            saved = saved &&
                    platform::files::atomicWrite(
                        QFile::encodeName(file).toStdString(),
                        std::string_view(encoded.constData(), size_t(encoded.size())), &error, &keptCopy);
            if (!saved)
                std::fprintf(stderr, "stagewright: could not write %s%s\n", qPrintable(file),
                             error ? (": " + platform::files::failureText(error, keptCopy)).c_str() : "");
            // Ends the event loop, so exec returns 0 after a written screenshot and 1 otherwise.
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}

} // namespace stagewright
