#include "Trovalinth_Stagewright/App/FolderAccessPrompt.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace stagewright;

namespace {

struct Refusing : OpenPanelDelegate {
    bool validate(const std::string& url) override {
        asked.push_back(url);
        return false;
    }
    std::vector<std::string> asked;
};

// Presses the chooser's accept button, as the user does.
void pressAccept(QFileDialog* chooser) {
    auto* buttons = chooser->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* accept = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(accept->text(), "Allow");
    ASSERT_TRUE(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

struct Folders {
    Folders() {
        QDir(temp.path()).mkpath("Work/Levels");
        QDir(temp.path()).mkpath("Other");
    }
    std::string path(const char* relative) const {
        return QDir(temp.path()).filePath(relative).toStdString();
    }
    QTemporaryDir temp;
};

// The window system hands the keyboard to no window, as when a window of another program took it and went
// away without handing it on.
void keyboardToNoWindow() {
    auto other = std::make_unique<QWidget>();
    other->show();
    QApplication::setActiveWindow(other.get());
    other->activateWindow();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    other.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(FolderAccessPrompt, TheDialogShowsTheRequestAndChoosesOnlyFolders) {
    Folders folders;
    OpenPanelManager manager;
    OpenPanelSettings settings = manager.panelSettings(folders.path("Work/Levels"));
    FolderAccessDialog dialog(settings);
    EXPECT_EQ(dialog.windowTitle(), "Access permissions required");
    EXPECT_EQ(dialog.messageLabel()->text().toStdString(), *settings.message);
    // It names the folder it asks for; a request for no item in particular names none.
    EXPECT_TRUE(dialog.requestLabel()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.requestLabel()->text().toStdString(), "Access is needed to the folder \"" +
                                                               folders.path("Work/Levels") +
                                                               "\": choose it or a folder that holds it.");
    const FolderAccessDialog bare{OpenPanelSettings{}};
    EXPECT_FALSE(bare.requestLabel()->isVisibleTo(&bare));
    QFileDialog* chooser = dialog.chooser();
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(chooser->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(chooser->testOption(QFileDialog::ReadOnly)); // no new folders
    EXPECT_FALSE(chooser->filter().testFlag(QDir::Hidden));
    EXPECT_EQ(chooser->labelText(QFileDialog::Accept), "Allow");
    EXPECT_EQ(QDir(chooser->directory()).canonicalPath(),
              QDir(QString::fromStdString(folders.path("Work/Levels"))).canonicalPath());

    dialog.show();
    QDir().mkpath(STAGEWRIGHT_SCREENSHOTS);
    Theme::install();
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        dialog.grab().save(QString(STAGEWRIGHT_SCREENSHOTS) + "/folder_access_prompt_" +
                           (dark ? "dark" : "light") + ".png");
    }
    Theme::setDark(false);

    chooser->setDirectory(QString::fromStdString(folders.path("Work")));
    chooser->selectFile(QString::fromStdString(folders.path("Work")));
    pressAccept(chooser);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenURL(), folders.path("Work") + "/");
}

TEST(FolderAccessPrompt, ACancelledDialogChoosesNothing) {
    Folders folders;
    OpenPanelSettings settings = OpenPanelManager().panelSettings(folders.path("Work"));
    FolderAccessDialog dialog(settings);
    dialog.show();
    dialog.chooser()->reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.chosenURL(), std::nullopt);
}

TEST(FolderAccessPrompt, AFolderTheDelegateRefusesKeepsTheDialogOpen) {
    Folders folders;
    auto refusing = std::make_shared<Refusing>();
    OpenPanelManager manager(std::nullopt, std::nullopt, "Allow");
    manager.delegate = refusing;
    FolderAccessDialog dialog(manager.panelSettings(folders.path("Other")));
    EXPECT_FALSE(dialog.messageLabel()->isVisibleTo(&dialog)); // no message
    dialog.show();
    dialog.chooser()->selectFile(QString::fromStdString(folders.path("Other")));
    pressAccept(dialog.chooser());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(refusing->asked.size(), 1u);
    EXPECT_EQ(refusing->asked[0], folders.path("Other") + "/");
}

// Without a window manager the window system hands the keyboard to no window when a dialog goes, and
// none is active before the user clicks one. The prompt gives the keyboard, before it returns, to the
// window it opened over (the active one, else the main window) and to the control that had the focus
// there: the window's keys (here Ctrl+Q) act again without a click.
TEST(FolderAccessPrompt, TheKeyboardGoesBackToTheWindowItOpenedOverWhenItCloses) {
    Folders folders;
    QMainWindow window;
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    int quits = 0;
    auto* quit = new QAction(&window);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    window.addAction(quit);
    QObject::connect(quit, &QAction::triggered, [&quits] { ++quits; });
    window.show();

    const struct {
        const char* how;
        bool windowActive; // whether the window had the keyboard when the prompt opened
        QDialogButtonBox::StandardButton button;
    } cases[] = {
        {"Cancel", true, QDialogButtonBox::Cancel},
        {"a folder allowed", true, QDialogButtonBox::Open},
        {"Cancel, no window active before", false, QDialogButtonBox::Cancel},
        {"a folder allowed, no window active before", false, QDialogButtonBox::Open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QApplication::setActiveWindow(&window);
        field->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), field);
        if (!c.windowActive) keyboardToNoWindow();
        ASSERT_EQ(QApplication::activeWindow(), c.windowActive ? &window : nullptr);
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<FolderAccessDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->parentWidget(), &window) << "not opened over the window";
            auto* buttons = dialog->chooser()->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            if (c.button == QDialogButtonBox::Open)
                dialog->chooser()->selectFile(QString::fromStdString(folders.path("Work")));
            QPushButton* button = buttons->button(c.button);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            pressed = true;
            // What the window system does: the dialog's window went, and no window has the keyboard.
            keyboardToNoWindow();
        });
        const OpenPanelAnswer answer =
            FolderAccessPrompt().runModal(OpenPanelManager().panelSettings(folders.path("Work")));
        ASSERT_TRUE(pressed);
        EXPECT_EQ(answer.response,
                  c.button == QDialogButtonBox::Cancel ? ModalResponse::cancel : ModalResponse::OK);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), field);
        const int before = quits;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Q,
                        Qt::ControlModifier);
        EXPECT_EQ(quits, before + 1) << "Ctrl+Q did nothing";
    }
}
