// The Settings window's Permissions tab on a real bookmark store, with a scripted access prompt.

#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SecureAccessBookmark.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/PermissionsView.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "ui_support.h"

#include <QDir>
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

} // namespace
} // namespace stagewright
