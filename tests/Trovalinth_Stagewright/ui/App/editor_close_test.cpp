// The editor quitting. The main window taken down while a sheet over it is still open: the sheet goes
// with its window, and what its closing changes in the model reaches no window that is already half taken
// down (the sanitizers stop the test if it does). The workspace database is left whole in its file.

#include "app_fixture.h"

#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>

namespace stagewright {
namespace {

using EditorCloseTest = test::SampleAppTest;

TEST_F(EditorCloseTest, TheMainWindowGoesWithThePhysicsSheetOpen) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    ASSERT_NO_FATAL_FAILURE(selectWithRows(sceneObjectType::obstacles, 0));
    inspector()->setImagePhysicsPresented(true);
    test::flush();
    QCoreApplication::processEvents();
    QPointer<QDialog> sheet = inspector()->imagePhysicsSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    app.reset();
    test::flush();
    EXPECT_FALSE(sheet);
}

// The number of the database file's Documents rows naming the file, read from the file alone (a copy of
// it in a folder of its own, as a backup would take it); -1 when it cannot be read.
int documentRowsInFileAlone(const std::string& database, const std::string& copyFolder,
                            const std::string& name) {
    const std::string copy = copyFolder + "/editor.xspace";
    std::error_code ec;
    std::filesystem::copy_file(database, copy, ec);
    if (ec) return -1;
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Documents WHERE name = ?;", -1, &count, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(count, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(count) == SQLITE_ROW) rows = sqlite3_column_int(count, 0);
        }
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

// Quitting closes the workspace database: its log is folded into the file and goes with its index, so
// the file alone holds the row of the level opened last. The run ends through the Quit command, which
// closes the main window, or through an end of the event loop that closes no window (the desktop
// session ending, an exit from elsewhere), which only QCoreApplication::aboutToQuit announces.
class EditorQuitTest : public test::SampleAppTest {
protected:
    void expectTheDatabaseWholeAfter(const std::function<void()>& quit) {
        ASSERT_NO_FATAL_FAILURE(openSampleLevel());
        const std::string database = workingSpacePath + "editor.xspace";
        const std::string level =
            std::filesystem::path(locationPath(*selected()->filePath())).filename().string();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(database + "-wal")))
            << "the open workspace keeps a log";

        quit();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(database + "-wal")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(database + "-shm")));
        QTemporaryDir copyFolder;
        EXPECT_EQ(documentRowsInFileAlone(database, copyFolder.path().toStdString(), level), 1);
    }
};

TEST_F(EditorQuitTest, TheQuitCommandLeavesTheWorkspaceDatabaseWholeInItsFile) {
    expectTheDatabaseWholeAfter([this] {
        app->quitApplication();
        test::flush();
    });
}

TEST_F(EditorQuitTest, AnEndOfTheEventLoopLeavesTheWorkspaceDatabaseWholeInItsFile) {
    expectTheDatabaseWholeAfter([this] {
        // The editor's event loop, ended as the desktop ends it: no window is asked to close.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_TRUE(app->mainWindow()->isVisible()) << "no window was closed";
    });
}

} // namespace
} // namespace stagewright
