// Where the keyboard goes in the whole editor, keys sent as the window system sends them (to the window
// that has the keyboard): a click in the scene or the physics shapes' picture gives it the arrow and
// page keys, which scroll it, and the scene shows it has them until Tab takes them to a control in
// sight; after start no text field holds the keyboard; the File menu's keys act
// from the level properties sheet; an alert takes the keyboard, so Return answers it and Quit still acts;
// the alerts at the open come one after the other, the cause first.

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/App/LevelCommands.h"
#include "Trovalinth_Stagewright/App/ShellServices.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"
#include "Trovalinth_Stagewright/Views/MainWindow/SceneCommandBar.h"
#include "Trovalinth_Stagewright/Views/MainWindow/navigationViewEdit.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "app_fixture.h"
#include "platform/foundation/files.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace stagewright {
namespace {

// A key as the window system delivers it: to the window that has the keyboard, through the shortcuts
// first, and dropped when a modal window blocks that window. The modifiers go down first and come up
// last, one event each. A key can close its own window (Close Level in the level's sheet, Return in an
// alert): every later event (the key's release, the modifiers let go) then goes to the window that took
// the keyboard, or nowhere, and never to the closed one, which may be deleted by then.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* active = QApplication::activeWindow();
    ASSERT_TRUE(active && active->windowHandle());
    QPointer<QWindow> target = active->windowHandle();
    const auto send = [&target](bool down, Qt::Key code, Qt::KeyboardModifiers held, const QString& text) {
        if (!target) target = QGuiApplication::focusWindow();
        if (target) QTest::simulateEvent(target, down, code, held, text, false);
    };
    const struct {
        Qt::KeyboardModifier modifier;
        Qt::Key key;
    } held[] = {{Qt::ShiftModifier, Qt::Key_Shift},
                {Qt::ControlModifier, Qt::Key_Control},
                {Qt::AltModifier, Qt::Key_Alt},
                {Qt::MetaModifier, Qt::Key_Meta}};
    Qt::KeyboardModifiers down;
    for (const auto& m : held)
        if (modifiers & m.modifier) {
            send(true, m.key, down, QString());
            down |= m.modifier;
        }
    const char ascii = QTest::keyToAscii(key);
    const QString text = ascii ? QString(QLatin1Char(ascii)) : QString();
    send(true, key, modifiers, text);
    send(false, key, modifiers, text);
    for (auto m = std::rbegin(held); m != std::rend(held); ++m)
        if (modifiers & m->modifier) {
            send(false, m->key, down, QString());
            down &= ~m->modifier;
        }
    test::flush();
}

bool editsText(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

QLineEdit* firstShownField(QWidget* root) {
    for (QLineEdit* field : root->findChildren<QLineEdit*>())
        if (field->isVisible() && field->isEnabled()) return field;
    return nullptr;
}

class KeyboardFocusTest : public test::SampleAppTest {
protected:
    MainMenu_Mac* mainMenu() const { return qobject_cast<MainMenu_Mac*>(app->mainWindow()->centralWidget()); }
    QString levelFile() const { return QString::fromStdString(*selected()->filePath()); }
    // The scene's zoom, as the zoom field sets it (the shared state's: put back at the end).
    void zoom(const std::string& value) {
        settings().setScaledValue(value);
        settings().updateScrollerViewSize(value);
        test::flush();
    }
    void TearDown() override {
        zoom("1.00");
        SampleAppTest::TearDown();
    }
};

// A click in the scene or the physics shapes' picture takes the keyboard from the text field that had
// it; Page Down and the arrows then scroll the picture. Tab never stops there, and the Edit menu's
// scene keys still act after a click in the scene.
TEST_F(KeyboardFocusTest, AClickInACanvasGivesItTheKeysThatScrollIt) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    app->mainWindow()->resize(app->mainWindow()->minimumSize());
    ASSERT_NO_FATAL_FAILURE(selectWithRows(sceneObjectType::obstacles, 0));
    QPointer<QDialog> physicsSheet;
    const struct {
        const char* name;
        bool hasField;
        std::function<QScrollArea*()> open;
    } canvases[] = {
        {"scene", true,
         [this] {
             zoom("2.00"); // larger than its room
             return mainMenu()->workspaceArea()->scrollArea();
         }},
        {"physics shapes", false,
         [this, &physicsSheet]() -> QScrollArea* {
             inspector()->setImagePhysicsPresented(true);
             test::flush();
             QCoreApplication::processEvents();
             physicsSheet = inspector()->imagePhysicsSheet();
             auto* view = qobject_cast<imagePhysicsView*>(physicsSheet.data());
             if (!view) return nullptr;
             view->setScaleValue(QStringLiteral("3.00")); // larger than its room
             test::flush();
             return view->canvasArea();
         }},
    };
    for (const auto& canvas : canvases) {
        SCOPED_TRACE(canvas.name);
        QScrollArea* area = canvas.open();
        ASSERT_TRUE(area && area->isVisible());
        QApplication::setActiveWindow(area->window());
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), bar->singleStep()) << "the picture is taller than its room";
        bar->setValue(0);
        EXPECT_FALSE(area->focusPolicy() & Qt::TabFocus) << "Tab never stops on it";

        // A text field of the window has the keyboard (the sheet shows none until a shape is chosen).
        QLineEdit* field = firstShownField(area->window());
        if (canvas.hasField) {
            ASSERT_TRUE(field);
            field->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), field);
        }
        // A click in the middle of what shows, on the picture.
        QWidget* viewport = area->viewport();
        const QPoint middle = viewport->rect().center();
        QWidget* picture = viewport->childAt(middle);
        ASSERT_TRUE(picture);
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->mapFrom(viewport, middle));
        test::flush();
        EXPECT_EQ(QApplication::focusWidget(), area) << "the click takes the keyboard from the field";

        press(Qt::Key_PageDown);
        const int paged = bar->value();
        EXPECT_GT(paged, 0) << "Page Down scrolls";
        press(Qt::Key_Up);
        EXPECT_EQ(bar->value(), paged - bar->singleStep()) << "Up scrolls";
        press(Qt::Key_Down);
        EXPECT_EQ(bar->value(), paged) << "Down scrolls";
    }
    if (physicsSheet) QTest::keyClick(physicsSheet, Qt::Key_Escape);
    test::flush();
    QCoreApplication::processEvents();
    ASSERT_FALSE(physicsSheet && physicsSheet->isVisible());

    // Back in the scene, its Edit keys act after a click there: Copy copies the selected element.
    QScrollArea* scene = mainMenu()->workspaceArea()->scrollArea();
    QApplication::setActiveWindow(app->mainWindow());
    ASSERT_NO_FATAL_FAILURE(select(sceneObjectType::obstacles));
    scene->setFocus(Qt::MouseFocusReason);
    settings().setObjectToCopy(nullptr);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(settings().objectToCopy());
}

// Started as the program starts it, the editor's window holds the keyboard itself: no text field has
// it (no caret blinks at rest, no stray key edits a value). The first Tab reaches the window's first
// control.
TEST_F(KeyboardFocusTest, AfterStartNoTextFieldHoldsTheKeyboard) {
    app.reset();
    app = startEditor(false, false, dialogs, nullptr);
    test::flush();
    QCoreApplication::processEvents();
    test::flush();
    QWidget* window = app->mainWindow();
    ASSERT_TRUE(window->isVisible());
    // The window system hands the shown window the keyboard.
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(editsText(focus)) << "the keyboard rests in " << focus->metaObject()->className() << " '"
                                   << focus->objectName().toStdString() << "'";

    QWidget* first = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window && !first; w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            first = w;
    ASSERT_TRUE(first);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// From the level properties sheet (window-modal over the main window) Ctrl+S saves the level, and every
// other key of the File menu runs its command, as from the main window.
TEST_F(KeyboardFocusTest, TheFileKeysActFromTheLevelPropertiesSheet) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel(false));
    ASSERT_NO_FATAL_FAILURE(selectWithRows(sceneObjectType::obstacles, 0));
    editSelected([](selectedObjectModel& model) { model.property_objectName = "keyboard saved rock"; });
    ASSERT_TRUE(selected()->isProjectDirty());

    popoutNavigationBarCommands* bar = mainMenu()->sceneCommandBar();
    ASSERT_TRUE(bar);
    test::click(bar->roundButton());
    test::click(bar->row(QStringLiteral("Properties")));
    QPointer<QDialog> sheet = bar->presentedSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    QApplication::setActiveWindow(sheet);
    ASSERT_EQ(QApplication::activeWindow(), sheet.data());
    // In a field of the sheet, as the user would be.
    if (QLineEdit* field = firstShownField(sheet)) field->setFocus(Qt::MouseFocusReason);

    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(selected()->isProjectDirty()) << "the changed mark is cleared";
    QFile file(levelFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("keyboard saved rock")) << "the file is written";
    file.close();

    // Every other File key runs its command (the scripted dialogs choose nothing); New Level and Close
    // Level last, on a new untitled level.
    for (const char* title : {"New Workspace...", "Open Workspace...", "Open Level...", "Duplicate...",
                              "Move To...", "New Level", "Close Level"}) {
        SCOPED_TRACE(title);
        QAction* action = app->action(QString::fromLatin1(title));
        ASSERT_TRUE(action);
        const QKeySequence keys = action->shortcut();
        ASSERT_EQ(keys.count(), 1);
        QSignalSpy ran(action, &QAction::triggered);
        ASSERT_TRUE(sheet && sheet->isVisible());
        QApplication::setActiveWindow(sheet);
        press(keys[0].key(), keys[0].keyboardModifiers());
        EXPECT_EQ(ran.size(), 1);
    }
    if (sheet) QTest::keyClick(sheet, Qt::Key_Escape);
    test::flush();
}

// Close Level pressed in the level properties sheet closes the sheet's own level, and the sheet goes with
// it: nothing typed into it afterwards could reach a file. Both ways the sheet is presented.
TEST_F(KeyboardFocusTest, ClosingTheLevelFromItsPropertiesSheetClosesTheSheet) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel(false));
    popoutNavigationBarCommands* bar = mainMenu()->sceneCommandBar();
    ASSERT_TRUE(bar);
    auto presented = Binding<bool>::state(false);
    const struct {
        const char* name;
        std::function<QDialog*()> present;
    } presenters[] = {
        {"scene command bar",
         [&]() -> QDialog* {
             test::click(bar->roundButton());
             test::click(bar->row(QStringLiteral("Properties")));
             return bar->presentedSheet();
         }},
        {"presentLevelProperties",
         [&] { return presentLevelProperties(settings(), selected(), presented, app->mainWindow()); }},
    };
    for (const auto& presenter : presenters) {
        SCOPED_TRACE(presenter.name);
        const projectTabPtr level = selected();
        ASSERT_TRUE(level);
        QPointer<QDialog> sheet = presenter.present();
        ASSERT_TRUE(sheet && sheet->isVisible());
        QApplication::setActiveWindow(sheet);
        QAction* close = app->action(QStringLiteral("Close Level"));
        ASSERT_TRUE(close);
        press(close->shortcut()[0].key(), close->shortcut()[0].keyboardModifiers());
        QCoreApplication::processEvents();
        test::flush();
        const auto& tabs = settings().projectTabs();
        ASSERT_EQ(std::find(tabs.begin(), tabs.end(), level), tabs.end()) << "the level is closed";
        EXPECT_FALSE(sheet && sheet->isVisible()) << "its sheet went with it";
        EXPECT_FALSE(presented.get());
        // The next presenter shows the level the editor moved to.
        ASSERT_NO_FATAL_FAILURE(openSampleLevel(false));
    }
}

// An alert takes the keyboard when it shows: Return closes it, and Ctrl+Q still asks to quit while it is
// up. So for the settings alert at start-up, shown before the main window, which the window system then
// shows over it and hands the keyboard (as it does without a window manager), and for the unsaved-changes
// question over the shown window.
TEST_F(KeyboardFocusTest, AnAlertTakesTheKeyboardAndLetsQuitThrough) {
    const QString store = QFileInfo(defaults.filePath()).absolutePath();
    const struct {
        const char* name;
        std::function<void(StagewrightApp&)> open;
    } alerts[] = {
        {"settings not saved at start-up",
         [&store](StagewrightApp& editor) {
             // The store's folder is replaced by a file: nothing can be written there.
             ASSERT_TRUE(QDir(store).removeRecursively());
             QFile blocker(store);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
             blocker.close();
             UserDefaults::standard().setBool("isDark", false);
             EXPECT_FALSE(UserDefaults::standard().synchronize());
             editor.show();
         }},
        {"unsaved changes",
         [](StagewrightApp& editor) {
             editor.show();
             test::flush();
             QApplication::setActiveWindow(editor.mainWindow());
             makeDiscardChangesAlert(editor.mainWindow(), nullptr)->open();
         }},
    };
    for (const auto& alert : alerts) {
        SCOPED_TRACE(alert.name);
        // The editor with the desktop's own dialogs, so that its alerts are message boxes.
        app.reset();
        app = std::make_unique<StagewrightApp>(nullptr, nullptr);
        StagewrightWindow* window = app->mainWindow();
        int quitAsked = 0;
        window->confirmClose = [&quitAsked](std::function<void()>) { ++quitAsked; }; // the window stays
        ASSERT_NO_FATAL_FAILURE(alert.open(*app));
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(shown);
        QPointer<QMessageBox> box(shown);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        test::flush();
        EXPECT_EQ(QApplication::activeWindow(), box.data());

        QSignalSpy quit(app->action(QStringLiteral("Quit Stagewright")), &QAction::triggered);
        press(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quit.size(), 1) << "Ctrl+Q acts";
        EXPECT_EQ(quitAsked, 1);

        ASSERT_TRUE(box);
        press(Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(box && box->isVisible()) << "Return closes it";
        if (box) delete box.data();
        window->confirmClose = nullptr;
        QFile::remove(store);
    }
}

// The editor started as the program starts it, on the sample workspace, whose obstacle list cannot be
// read, so the sample level's obstacles are shown from the level file alone. Two alerts come at the open:
// the unread list (the cause) first, and what the level shows differently once that one is answered,
// never both at once (the later one would block the earlier, which could then not be answered). Each
// takes the keyboard as it shows, before the main window ever had it: Return answers it.
TEST_F(KeyboardFocusTest, TheAlertsAtTheOpenComeCauseFirstAndTakeReturn) {
    // The sample workspace is made in the user's data folder: here, the test's own, until the test ends,
    // when the folders the editor was allowed into there go from its list too.
    struct DataHome {
        std::string folder;
        QByteArray before = qgetenv("XDG_DATA_HOME");
        bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        ~DataHome() {
            wasSet ? qputenv("XDG_DATA_HOME", before) : qunsetenv("XDG_DATA_HOME");
            std::vector<std::string> allowed;
            for (const auto& [key, url] : bookmarksManager().resolvedBookmarks())
                if (key.rfind(folder, 0) == 0) allowed.push_back(key);
            for (const std::string& key : allowed)
                bookmarksManager().removeBookmark(key);
        }
    } dataHome{dir.path().toStdString() + "/data/"};
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
    StagewrightApp::configureApplication(); // the folder's names, as the program has them
    const std::string sample = sampleWorkspaceFolder();
    ASSERT_EQ(sample.rfind(dir.path().toStdString(), 0), 0u) << sample;
    ASSERT_TRUE(prepareSampleWorkspace(sample));
    const std::string list = sample + "Assets/ObstacleList.plist";
    std::string bytes = platform::files::readFile(list).value_or("");
    ASSERT_GT(bytes.size(), 40u);
    bytes.resize(bytes.size() - 40);
    ASSERT_TRUE(platform::files::atomicWrite(list, bytes));

    // With the desktop's own dialogs, so that the alerts are message boxes.
    app.reset();
    app = startEditor(true, false, nullptr, nullptr);
    QWidget* window = app->mainWindow();
    const auto shownAlerts = [window] {
        std::vector<QMessageBox*> shown;
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) shown.push_back(box);
        return shown;
    };
    for (const char* title : {"Workspace Lists Not Read", "Some Elements Are Shown Differently"}) {
        SCOPED_TRACE(title);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        test::flush();
        const std::vector<QMessageBox*> shown = shownAlerts();
        EXPECT_EQ(shown.size(), 1u) << "one alert at a time";
        const auto titled = std::find_if(shown.begin(), shown.end(), [title](const QMessageBox* box) {
            return box->windowTitle() == QLatin1String(title);
        });
        ASSERT_NE(titled, shown.end()) << "it shows";
        QPointer<QMessageBox> box(*titled);
        EXPECT_EQ(QApplication::activeWindow(), box.data()) << "it has the keyboard";
        press(Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(box && box->isVisible()) << "Return answers it";
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownAlerts().empty());
}

// Whether the picture holds the theme's focus ring colour (somewhere in its edge).
bool showsFocusRing(const QImage& picture) {
    const QColor accent = Theme::color(ThemeRole::accent);
    const auto near = [&accent](QColor c) {
        return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                   std::abs(c.blue() - accent.blue()) <
               40;
    };
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((x < 3 || y < 3 || x >= picture.width() - 3 || y >= picture.height() - 3) &&
                near(picture.pixelColor(x, y)))
                return true;
    return false;
}

// After a click in the scene the keyboard is never where nothing shows it: the scene shows the focus ring
// while its keys scroll it, and Tab leaves it for a control in sight that shows the focus in its turn,
// however often it is pressed. So with the floating panel collapsed and the inspector empty, when no
// field shows anywhere in the window.
TEST_F(KeyboardFocusTest, AfterAClickInTheSceneTheKeyboardsPlaceShows) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel(false));
    auto* panel = app->mainWindow()->findChild<navigationViewEdit*>();
    ASSERT_TRUE(panel);
    if (!panel->isCollapsed()) panel->toggleCollapsed();
    app->mainWindow()->resize(app->mainWindow()->minimumSize());
    zoom("2.00"); // larger than its room
    QCoreApplication::processEvents();
    QWidget* window = app->mainWindow();
    ASSERT_FALSE(firstShownField(window)) << "no field shows";
    QApplication::setActiveWindow(window);
    QScrollArea* scene = mainMenu()->workspaceArea()->scrollArea();
    QScrollBar* bar = scene->verticalScrollBar();
    bar->setValue(0);

    // Near the top of what shows, in the sky where nothing lies: the click selects nothing, and the
    // inspector stays empty.
    QWidget* viewport = scene->viewport();
    const QPoint sky(viewport->width() / 2, 10);
    QWidget* picture = viewport->childAt(sky);
    ASSERT_TRUE(picture);
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->mapFrom(viewport, sky));
    test::flush();
    ASSERT_EQ(QApplication::focusWidget(), scene);
    ASSERT_FALSE(firstShownField(window));
    EXPECT_TRUE(showsFocusRing(scene->grab().toImage())) << "the scene shows it has the keys";
    for (const bool dark : {false, true}) {
        Theme::setDark(dark);
        test::saveScreenshot(window, dark ? "scene-keyboard-focus-dark" : "scene-keyboard-focus-light");
    }
    Theme::setDark(false);
    press(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0) << "its keys scroll it";
    const int scrolled = bar->value();

    for (int tab = 1; tab <= 12; ++tab) {
        SCOPED_TRACE(tab);
        press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_NE(focus, scene) << "Tab leaves the scene";
        EXPECT_TRUE(
            focus->isVisible() &&
            QRect(QPoint(), window->size()).contains(QRect(focus->mapTo(window, QPoint()), focus->size())))
            << focus->objectName().toStdString() << " is in sight";
        EXPECT_TRUE(showsFocusRing(focus->grab().toImage())) << focus->objectName().toStdString();
        if (tab == 1) {
            const QRect top(QPoint(), QSize(window->width(), MainMenu_Mac::topRowHeight + 30));
            for (const bool dark : {false, true}) {
                Theme::setDark(dark);
                const QImage row = window->grab(top).toImage();
                row.save(test::screenshotPath(dark ? "top-row-keyboard-focus-dark"
                                                   : "top-row-keyboard-focus-light"));
            }
            Theme::setDark(false);
        }
    }
    EXPECT_FALSE(showsFocusRing(scene->grab().toImage())) << "the scene's ring went with the keys";
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), scrolled) << "the scene has no keys now";
}

} // namespace
} // namespace stagewright
