// The Settings window's Permissions tab on a real bookmark store, with a scripted access prompt.

#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/PermissionsView.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsView.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "ui_support.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stagewright {
namespace {

class PermissionsTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installTheme();
        prompt = std::make_shared<ScriptedAccessPrompt>();
        panel.accessPrompt = prompt;
        for (const char* name : {"Levels", "My Levels", "Art", "Gone"})
            ASSERT_TRUE(QDir(root.path()).mkpath(name));
    }
    std::string folder(const char* name) const { return root.filePath(name).toStdString() + "/"; }
    std::vector<std::string> stored() const {
        const QVariant store = UserDefaults::standard().object(bookmarks.bookmarksKey);
        std::vector<std::string> keys;
        for (const QString& key : store.toMap().keys())
            keys.push_back(key.toStdString());
        return keys;
    }
    QStringList shown(const securityPermissionsView& view) const {
        QStringList paths;
        for (int i = 0; i < view.rowCount(); ++i)
            paths.append(view.rowPath(i));
        return paths;
    }

    TemporaryUserDefaults defaults;
    QTemporaryDir root;
    BookmarksManager bookmarks;
    OpenPanelManager panel;
    std::shared_ptr<ScriptedAccessPrompt> prompt;
};

TEST_F(PermissionsTabTest, PlusRemembersTheChosenFolderAndMinusWithdrawsItAtOnce) {
    securityPermissionsView view(bookmarks, panel);
    EXPECT_EQ(view.rowCount(), 0);

    prompt->choose(folder("My Levels"));
    prompt->respond(ModalResponse::cancel);
    prompt->choose(folder("Art"));
    prompt->choose(folder("Levels"));
    for (int i = 0; i < 4; ++i)
        test::click(view.addButton());
    // The prompt opened at the root each time; the cancelled one changed nothing.
    ASSERT_EQ(prompt->shown.size(), 4u);
    EXPECT_EQ(prompt->shown[0].directoryURL, std::optional<std::string>("/"));
    // Sorted by key; the blank shown as it is.
    const QStringList expected{QString::fromStdString(folder("Art")),
                               QString::fromStdString(folder("Levels")),
                               QString::fromStdString(folder("My Levels"))};
    EXPECT_EQ(shown(view), expected);
    EXPECT_EQ(stored(), (std::vector<std::string>{folder("Art"), folder("Levels"), folder("My Levels")}));

    // Withdrawing the middle row: gone from the list and the store, the others keep their order.
    test::click(view.removeButton(1));
    EXPECT_EQ(shown(view), (QStringList{expected[0], expected[2]}));
    EXPECT_EQ(stored(), (std::vector<std::string>{folder("Art"), folder("My Levels")}));

    // A new run (a new store read from the defaults) lists what was granted.
    BookmarksManager nextRun;
    nextRun.loadBookmarks();
    securityPermissionsView later(nextRun, panel);
    EXPECT_EQ(shown(later), (QStringList{expected[0], expected[2]}));
}

TEST_F(PermissionsTabTest, LocationsThatAreGoneAreNeitherListedNorAdded) {
    bookmarks.saveBookmark(folder("Gone"), folder("Gone"));
    bookmarks.saveBookmark(folder("Art"), folder("Art"));
    ASSERT_TRUE(QDir(root.filePath("Gone")).removeRecursively());
    BookmarksManager nextRun;
    nextRun.loadBookmarks();
    securityPermissionsView view(nextRun, panel);
    EXPECT_EQ(shown(view), QStringList{QString::fromStdString(folder("Art"))});

    // A folder that vanished before it could be remembered: silently nothing.
    prompt->choose(folder("Gone"));
    test::click(view.addButton());
    EXPECT_EQ(view.rowCount(), 1);
}

TEST_F(PermissionsTabTest, Screenshots) {
    bookmarks.saveBookmark(folder("Art"), folder("Art"));
    bookmarks.saveBookmark(folder("My Levels"), folder("My Levels"));
    securityPermissionsView view(bookmarks, panel);
    view.resize(640, 300);
    view.show();
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::saveScreenshot(&view, dark ? "permissions-tab-dark" : "permissions-tab-light"));
    }
    Theme::setDark(false);
}

// Paths too long for one line wrap, and each row is as tall as its lines, in the Settings window at
// every width it can take: the row's text width stays the same however wide the window grows, so its
// lines must not be counted for the wider window. The first path is short enough for one line of a
// wider row, the second is not.
TEST_F(PermissionsTabTest, LongLocationsKeepEveryLineAtEveryWindowWidth) {
    const QString nested = QStringLiteral("Levels/A folder with a rather long name/Another folder inside it");
    for (const QString& relative :
         {nested, nested + QStringLiteral("/And yet another level of folders below that one")}) {
        ASSERT_TRUE(QDir(root.path()).mkpath(relative));
        const std::string location = root.filePath(relative).toStdString() + "/";
        bookmarks.saveBookmark(location, location);
    }
    SceneSettings settings;
    appSettingsView sheet(settings, bookmarks, panel);
    sheet.tabs()->setCurrentIndex(2);
    sheet.show();
    securityPermissionsView* view = sheet.permissionsTab();
    ASSERT_EQ(view->rowCount(), 2);

    const int narrowest = sheet.minimumSizeHint().width();
    for (int width : {narrowest, 680, 800, 1200}) {
        sheet.resize(std::max(width, narrowest), 500);
        for (bool dark : {false, true}) {
            Theme::setDark(dark);
            QCoreApplication::processEvents();
            const QString name =
                QStringLiteral("permissions-tab-long-%1-%2")
                    .arg(width == narrowest ? QStringLiteral("narrowest") : QString::number(width))
                    .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Fails for a wrapped path shorter than its lines.
            EXPECT_TRUE(test::saveScreenshot(&sheet, name));
            QWidget* previous = nullptr;
            for (int i = 0; i < view->rowCount(); ++i) {
                QWidget* row = view->removeButton(i)->parentWidget();
                auto* path = row->findChild<TextLabel*>(QStringLiteral("path"));
                ASSERT_NE(path, nullptr);
                const std::string where = name.toStdString() + " row " + std::to_string(i);
                EXPECT_GT(path->heightForWidth(path->width()), path->fontMetrics().height())
                    << where << ": no wrap";
                // Neither cut by its row nor covered by the next one.
                EXPECT_TRUE(row->rect().contains(path->geometry())) << where;
                EXPECT_TRUE(row->parentWidget()->rect().contains(row->geometry())) << where;
                if (previous) EXPECT_LT(previous->geometry().bottom(), row->geometry().top()) << where;
                previous = row;
            }
        }
    }
    Theme::setDark(false);
}

} // namespace
} // namespace stagewright
