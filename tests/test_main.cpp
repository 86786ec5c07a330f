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

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform warns, for each window, of what it cannot do (raise, size hints, keyboard
// grabs); that says nothing about the code under test. Every other message goes on as usual.
void withoutPlatformLimits(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (qtHandler) qtHandler(type, context, message);
}

// Starts a process of its own, outside the tests' process group and session, that takes the folders away
// once the tests' process and every child it forked have ended, however they ended (killed too): it
// waits for the end of a pipe that only they hold open. Called before any thread starts. Whether it
// started.
bool takeAwayWhenTheTestsEnd(const std::vector<std::string>& folders) {
    int ended[2];
    if (::pipe2(ended, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ended[0]);
        ::close(ended[1]);
        return false;
    }
    if (child == 0) {
        // Forked once more, so that the tests' process never waits for it or reaps it as its child.
        if (::fork() != 0) ::_exit(0);
        ::setsid();
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            std::signal(signal, SIG_IGN);
        // It holds nothing else of the tests open: whoever reads their output sees its end when they end.
        const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd = 0; fd < 3; ++fd)
            ::dup2(nothing, fd);
        const int waitOn = ended[0];
        ::close_range(3, unsigned(waitOn) - 1, 0);
        ::close_range(unsigned(waitOn) + 1, ~0u, 0);
        for (char byte;;) {
            const ssize_t got = ::read(waitOn, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR)) break;
        }
        for (const std::string& folder : folders) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        ::_exit(0);
    }
    ::close(ended[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The write end stays open for as long as the process lives.
    return true;
}

// Gives the process a mount namespace of its own, where every mount it makes is unseen by the rest of the
// machine and goes with the process (and the children it started) however it ends: a test that mounts
// a file system leaves nothing mounted when it is killed. Only root may; it must be done before any
// thread starts. TROVALINTH_TEST_MOUNTS is set to the namespace, for the tests that mount
// (scratch::OtherFileSystem) to check that they mount in it; left unset where the namespace could not be
// had, with why in TROVALINTH_TEST_NO_MOUNTS.
void mountsOfTheTestsOwn() {
    ::unsetenv("TROVALINTH_TEST_MOUNTS");
    ::unsetenv("TROVALINTH_TEST_NO_MOUNTS");
    std::string why;
    if (::geteuid() != 0) {
        why = "the tests do not run as root";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        why = std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("the mounts could not be made private: ") + std::strerror(errno);
    } else {
        char name[64] = {};
        const ssize_t length = ::readlink("/proc/self/ns/mnt", name, sizeof name - 1);
        if (length > 0) {
            ::setenv("TROVALINTH_TEST_MOUNTS", name, 1);
            return;
        }
        why = std::string("its namespace could not be read: ") + std::strerror(errno);
    }
    ::setenv("TROVALINTH_TEST_NO_MOUNTS", why.c_str(), 1);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Folders of the tests' own, empty at the start and gone with them, for what the user's folders would
    // get: settings (Qt's file dialog keeps its last folder and history in QtProject.conf there), caches
    // (the media framework's plugin registry, font caches), data, state and the session's runtime files.
    // What the user set changes nothing a test sees, and no test writes into the user's folders. Set
    // before anything reads one. A test process that a test started (TROVALINTH_TEST_SETTINGS is set in
    // it) keeps the folders that test gave it, and the mount namespace.
    // The system's temporary folder (TMPDIR) is one of them too, made as the system's is (anyone may make
    // a folder there; only its owner takes it away), so that every scratch folder of a test is in it.
    // A process of its own takes them all away once the tests end, whichever way: nothing a test made
    // there is left behind when it is killed. Nor is anything it mounted: the tests have a mount
    // namespace of their own.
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
        const std::string ownPath = QFile::encodeName(own->path()).toStdString();
        const std::string temporary = ownPath + "/tmp";
        if (::chmod(ownPath.c_str(), 0711) != 0 || ::mkdir(temporary.c_str(), 0700) != 0 ||
            ::chmod(temporary.c_str(), 01777) != 0) {
            std::fprintf(stderr, "could not make the tests' temporary folder %s: %s\n", temporary.c_str(),
                         std::strerror(errno));
            return 1;
        }
        setenv("TMPDIR", temporary.c_str(), 1);
        // Where the tests that need another file system make their folders when they cannot mount one
        // (scratch::OtherFileSystem): a folder of theirs in the system's memory file system.
        const std::string memory = "/dev/shm/" + std::filesystem::path(ownPath).filename().string();
        setenv("TROVALINTH_TEST_MEMORY_FOLDER", memory.c_str(), 1);
        if (!takeAwayWhenTheTestsEnd({ownPath, memory})) {
            std::fprintf(stderr, "could not start what takes the tests' folders away: %s\n",
                         std::strerror(errno));
            return 1;
        }
        mountsOfTheTestsOwn();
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
