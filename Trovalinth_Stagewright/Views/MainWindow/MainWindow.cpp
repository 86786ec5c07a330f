/*
 * Builds the editor's main window: a column with a top row of buttons around the tab strip, a body
 * of library column, workspace area and inspector pane, and the footer, plus two command bars that
 * float over the bottom corners. Changes to the shared SceneSettings model reach the window
 * through the shared UpdatePass, which runs refresh to re-sync the sidebar, the inspector pane and
 * the bar layout. Showing the window sets up the first-use sheet and the floating menu; the
 * WindowAccessor's later report triggers the one-time workspace prompt. The first-use dialog,
 * floating content and folder chooser come from static, replaceable factories.
 */
#include "Trovalinth_Stagewright/Views/MainWindow/MainWindow.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/BodyContainerView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/navigationViewEdit.h"
#include "platform/foundation/output.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace stagewright {

namespace {

// The stored panel origin: a coordinate of exactly 0 (or absent) stands for 320.
double storedCoordinate(const std::string& key) {
    const double value = UserDefaults::standard().doubleForKey(key);
    // Example: a stored 412.5 comes back as 412.5, which showFloatingMenu then truncates to 412 by
    // its int conversion.
    return value == 0 ? 320 : value;
}

// The inspector pane in its column while the inspector is shown. It is built each time the inspector
// is shown, so its sheet flags start over.
void presentInspector(SceneSettings& settings, QWidget* slot) {
    const bool presented = settings.isInspectorPresented();
    // Only direct children count, so each slot holds at most one pane and this check decides alone
    // whether to build or drop it.
    auto* pane = slot->findChild<InspectorView*>(QString(), Qt::FindDirectChildrenOnly);
    if (presented && !pane) {
        slot->layout()->addWidget(new InspectorView(settings, InspectorTheme::standard(), slot));
    } else if (!presented && pane) {
        // The pane leaves the shared update pass before it is deleted, as this window itself does
        // in its destructor.
        UpdatePass::shared().release(pane);
        delete pane;
    }
    // An absent pane leaves the slot hidden, so it takes no width in the body row.
    slot->setVisible(presented);
}

// A button of the top row. The row is always in sight: its buttons are the window's Tab stops that
// never hide, so Tab always has somewhere visible to go (from the scene, too, when no panel shows a
// field). The button shows the theme's focus ring while it has the keyboard.
class TopButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        // The default look is painted first; the ring is drawn over it only while focused, with
        // the same 8px radius as the stylesheet's border-radius.
        if (!hasFocus()) return;
        QPainter p(this);
        Theme::paintFocusRing(p, QRectF(rect()), 8);
    }
};

} // namespace

std::function<QDialog*(SceneSettings&, QWidget*)>& MainMenu_Mac::firstUseFactory() {
    // Empty by default, so showEvent opens no first-use sheet until a factory is set.
    static std::function<QDialog*(SceneSettings&, QWidget*)> factory;
    return factory;
}

std::function<QWidget*(SceneSettings&, projectTabPtr)>& MainMenu_Mac::floatingContentFactory() {
    static std::function<QWidget*(SceneSettings&, projectTabPtr)> factory =
        [](SceneSettings& settings, projectTabPtr tab) -> QWidget* {
        // The default content is a navigationViewEdit for the given tab; showFloatingMenu passes
        // the selected tab.
        return new navigationViewEdit(settings, std::move(tab));
    };
    return factory;
}

std::function<void(QWidget*, const std::string&, std::function<void(const FolderChooserAnswer&)>)>&
MainMenu_Mac::folderChooser() {
    static std::function<void(QWidget*, const std::string&, std::function<void(const FolderChooserAnswer&)>)>
        chooser = [](QWidget* parent, const std::string& directory,
                     std::function<void(const FolderChooserAnswer&)> done) {
            // The dialog opens at the given directory, accepts folders only and deletes itself on
            // close.
            auto* dialog = new QFileDialog(parent, QString(), QString::fromStdString(directory));
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // The dialog is the connection's context, so the callback goes away with it; a
            // rejected dialog answers nullopt, an accepted one the list of selected paths.
            QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
                if (result != QDialog::Accepted) {
                    done(std::nullopt);
                    return;
                }
                std::vector<std::string> urls;
                for (const QString& file : dialog->selectedFiles())
                    urls.push_back(file.toStdString());
                done(FolderChooserResult(std::move(urls)));
            });
            // open() returns at once, so done runs on a later turn, after the caller has returned.
            dialog->open();
        };
    return chooser;
}

MainMenu_Mac::MainMenu_Mac(SceneSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), selectedTab_(settings.selectedProjectTab()) {
    setObjectName(QStringLiteral("mainMenu"));

    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("mainColumn"));
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top row.
    auto* top = new QWidget(column_);
    top->setObjectName(QStringLiteral("topRow"));
    top->setFixedHeight(topRowHeight);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Spacing is in pixels on each side of a button: 6 before and 5 after here, while the add and
    // inspector buttons have none before.
    auto* library =
        makeTopButton(QStringLiteral("sidebar.left"), QStringLiteral("Toggle Object Library"), 6, 5, row);
    auto* floating = makeTopButton(QStringLiteral("filemenu.and.pointer.arrow"),
                                   QStringLiteral("Toggle Floating Menu"), 6, 10, row);
    tabStrip_ = new SegmentedControlView(settings_, top);
    // Stretch 1 gives the tab strip all spare width of the row, so the buttons stay pinned to the
    // edges.
    row->addWidget(tabStrip_, 1);
    auto* add = makeTopButton(QStringLiteral("plus"), QStringLiteral("Add new level"), 0, 6, row);
    auto* inspector = makeTopButton(QStringLiteral("sidebar.squares.right"),
                                    QStringLiteral("Toggle Object Properties"), 0, 10, row);
    connect(library, &QToolButton::clicked, this, [this] { toggleObjectLibrary(); });
    connect(floating, &QToolButton::clicked, this, [this] { toggleFloatingMenu(); });
    connect(add, &QToolButton::clicked, this, [this] { addNewLevel(); });
    connect(inspector, &QToolButton::clicked, this, [this] { toggleObjectProperties(); });
    column->addWidget(top);

    // Body: the library column, the workspace area, the inspector pane.
    auto* body = new QWidget(column_);
    body->setObjectName(QStringLiteral("body"));
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    librarySlot_ = new QWidget(body);
    librarySlot_->setObjectName(QStringLiteral("librarySlot"));
    librarySlot_->setFixedWidth(250);
    // Starts hidden; refresh decides from sidebar_ whether the library column shows.
    librarySlot_->setVisible(false);
    auto* libraryColumn = new QVBoxLayout(librarySlot_);
    libraryColumn->setContentsMargins(0, 0, 0, 0);
    libraryColumn->addWidget(new BodyContainerView(settings_, librarySlot_));
    workspaceArea_ = new projectWorkspaceArea(settings_, body);
    inspectorSlot_ = new QWidget(body);
    inspectorSlot_->setObjectName(QStringLiteral("inspectorSlot"));
    // Only the slot's visibility is set here; the pane itself is built by presentInspector at the
    // end of the constructor.
    inspectorSlot_->setVisible(settings_.isInspectorPresented());
    auto* inspectorColumn = new QVBoxLayout(inspectorSlot_);
    inspectorColumn->setContentsMargins(0, 0, 0, 0);
    bodyRow->addWidget(librarySlot_);
    // The workspace area alone stretches, so the 250px library column and the inspector keep their
    // widths when the window resizes.
    bodyRow->addWidget(workspaceArea_, 1);
    bodyRow->addWidget(inspectorSlot_);
    column->addWidget(body, 1);

    footer_ = new FooterView(settings_, column_);
    footer_->setFixedHeight(footerHeight);
    column->addWidget(footer_);

    // Parented to the column; it reports the window once, on a later event-loop turn, and only
    // then may the workspace prompt open.
    new WindowAccessor([this](QWidget* window) { promptForWorkspaceIfNeeded(window); }, column_);

    // The command bars float over the bottom corners, above the column.
    sceneBarSlot_ = new QWidget(this);
    sceneBarSlot_->setObjectName(QStringLiteral("sceneCommandBarSlot"));
    fileBarSlot_ = new QWidget(this);
    fileBarSlot_->setObjectName(QStringLiteral("fileCommandBarSlot"));
    // The binding reads sidebar_ and writes through setIsShowingLeftSidebar, so a change made from
    // the scene bar also runs refresh.
    sceneBar_ = new popoutNavigationBarCommands(
        settings_,
        Binding<NavigationSplitViewVisibility>(
            [this] { return sidebar_; },
            [this](const NavigationSplitViewVisibility& v) { setIsShowingLeftSidebar(v); }),
        this, sceneBarSlot_);
    fileBar_ = new popoutBarCommands(settings_, this, fileBarSlot_);
    using SlotAndBar = std::pair<QWidget*, PopoutBar*>;
    // Each bar fills its slot; a change of its placement re-runs layoutBars, since the corner it
    // sits in depends on it.
    for (auto [slot, bar] :
         std::initializer_list<SlotAndBar>{{sceneBarSlot_, sceneBar_}, {fileBarSlot_, fileBar_}}) {
        auto* holder = new QVBoxLayout(slot);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addWidget(bar);
        connect(bar, &PopoutBar::placementChanged, this, [this] { layoutBars(); });
    }

    auto& pass = UpdatePass::shared();
    // The pass follows the model's changed signal and runs refresh for this window.
    pass.follow(&settings_, &SceneSettings::changed);
    pass.present(this, [this] { refresh(); });
    connect(&settings_, &SceneSettings::changed, this,
            [this] { selectedTab_ = settings_.selectedProjectTab(); });
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] { Theme::setDark(settings_.isDark()); });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyTheme(); });
    // The theme is set and applied once here, since the two connections above only react to later
    // changes.
    Theme::setDark(settings_.isDark());
    applyTheme();
    presentInspector(settings_, inspectorSlot_);
    setMinimumSize(640, 360);
}

MainMenu_Mac::~MainMenu_Mac() {
    // The children go after this body (a sheet among them, whose closing changes the model): what this
    // window heard of the model must not reach it half taken down.
    disconnect(&settings_, nullptr, this, nullptr);
    disconnect(&Theme::instance(), nullptr, this, nullptr);
    // Without this release the shared pass would still hold this window after it is gone.
    UpdatePass::shared().release(this);
    // The QPointer is null once the sheet is gone, so a sheet already deleted is not deleted
    // twice.
    if (firstUseSheet_) delete firstUseSheet_.data();
}

QToolButton* MainMenu_Mac::makeTopButton(const QString& symbol, const QString& name, int leading,
                                         int trailing, QLayout* into) {
    // Each button is made the same way; its name serves as object name, tooltip and accessible
    // name, which topButton searches by.
    auto* button = new TopButton(this);
    button->setObjectName(name);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    // Reached by Tab, never taken by a click (which leaves the keyboard where it was).
    button->setFocusPolicy(Qt::TabFocus);
    // The symbol is kept on the button so applyTheme can rebuild its icon later.
    button->setProperty("symbol", symbol);
    const int glyph = Theme::pixelSize(TextStyle::title);
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(glyph, glyph));
    // Fixed size is the glyph plus the stylesheet's 4px padding on each side: a 20px glyph gives a
    // 28 x 28 button.
    button->setFixedSize(glyph + 8, glyph + 8);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 4px; }"
                                         "QToolButton:hover { background: rgba(128,128,128,51); }"
                                         "QToolButton:pressed { background: rgba(128,128,128,90); }"));
    // Assumes the layout is a QHBoxLayout, as the row passed by the constructor is; a leading or
    // trailing of 0 adds no spacing.
    auto* box = static_cast<QHBoxLayout*>(into);
    if (leading) box->addSpacing(leading);
    box->addWidget(button);
    if (trailing) box->addSpacing(trailing);
    topButtons_.push_back(button);
    return button;
}

QToolButton* MainMenu_Mac::topButton(const QString& name) const {
    // Linear search by name, for example "Add new level"; nullptr when no button has that name.
    for (QToolButton* b : topButtons_)
        if (b->objectName() == name) return b;
    return nullptr;
}

FloatingWindowController* MainMenu_Mac::floatingController() const {
    // nullptr when the model holds no controller or one of another type.
    return qobject_cast<FloatingWindowController*>(settings_.floatingWindowController());
}

void MainMenu_Mac::applyTheme() {
    QPalette p = palette();
    p.setColor(QPalette::Window, Theme::color(ThemeRole::settingsV1));
    // The palette goes on the column with auto-fill, so the column paints the background behind
    // the whole window.
    column_->setPalette(p);
    column_->setAutoFillBackground(true);
    for (QToolButton* b : topButtons_)
        b->setIcon(symbolIcon(b->property("symbol").toString()));
    update();
}

void MainMenu_Mac::refresh() {
    selectedTab_ = settings_.selectedProjectTab();
    // The library column shows for any visibility but detailOnly.
    librarySlot_->setVisible(sidebar_ != NavigationSplitViewVisibility::detailOnly);
    presentInspector(settings_, inspectorSlot_);
    layoutBars();
}

void MainMenu_Mac::setIsShowingLeftSidebar(NavigationSplitViewVisibility visibility) {
    sidebar_ = visibility;
    refresh();
}

void MainMenu_Mac::toggleObjectLibrary() {
    // detailOnly becomes automatic, and any other value becomes detailOnly.
    setIsShowingLeftSidebar(sidebar_ == NavigationSplitViewVisibility::detailOnly
                                ? NavigationSplitViewVisibility::automatic
                                : NavigationSplitViewVisibility::detailOnly);
}

void MainMenu_Mac::toggleFloatingMenu() {
    settings_.setPopoutMenuDisplayed(!settings_.popoutMenuDisplayed());
    FloatingWindowController* controller = floatingController();
    // Hiding the panel here is remembered, so that sheets closing later do not bring it back.
    const bool hiding = controller && controller->isVisible();
    if (controller) controller->toggleVisible();
    settings_.setMenuHiddenByButton(hiding);
}

void MainMenu_Mac::addNewLevel() {
    settings_.newLevel();
}

void MainMenu_Mac::toggleObjectProperties() {
    settings_.setIsInspectorPresented(!settings_.isInspectorPresented());
}

void MainMenu_Mac::hideFloatingMenu() {
    // Without a controller nothing happens.
    if (FloatingWindowController* controller = floatingController()) {
        controller->setIsVisible(false);
        controller->orderOut();
    }
}

void MainMenu_Mac::reshowFloatingMenu() {
    settings_.setPopoutMenuDisplayed(!settings_.popoutMenuDisplayed());
    // Without a controller only the model's flag changes.
    if (FloatingWindowController* controller = floatingController()) {
        controller->setIsVisible(true);
        controller->orderFront();
    }
}

void MainMenu_Mac::showFloatingMenu() {
    const QPoint origin(int(storedCoordinate("menuPosX_navViewEdit")),
                        int(storedCoordinate("menuPosY_navViewEdit")));
    FloatingWindowController* controller = floatingController();
    // A controller whose window is gone is dropped from the model before deletion, so the model
    // never points at a deleted controller.
    if (controller && !controller->window()) {
        // The panel went with the window it was shown in: this window makes its own.
        settings_.setFloatingWindowController(nullptr);
        delete controller;
        controller = nullptr;
    }
    if (controller) {
        controller->setIsVisible(true);
        controller->orderFront();
    } else {
        // With no content factory set, the panel is made with no content.
        QWidget* content = floatingContentFactory()
                               ? floatingContentFactory()(settings_, settings_.selectedProjectTab())
                               : nullptr;
        // Owned by the shared model, so the panel lives as long as the editor's state; an overlay of
        // this window, kept over the scene host.
        controller = new FloatingWindowController(origin, content, &settings_, this, workspaceArea_);
        controller->showWindow();
        controller->setIsVisible(true);
        controller->orderFront();
    }
    // Stored in both branches, so the model always holds the controller that is now showing.
    settings_.setFloatingWindowController(controller);
}

void MainMenu_Mac::showFirstUseIfNeeded() {
    // Runs once: after the flag is set, later shows leave showingFirstUse_ alone; the stored
    // default is written so later launches skip it too.
    if (firstTimeViewDisplayed) return;
    showingFirstUse_ = !showingFirstUse_;
    UserDefaults::standard().setBool("firstTimeViewDisplayed", true);
}

void MainMenu_Mac::promptForWorkspaceIfNeeded(QWidget*) {
    // The prompt opens only when the workspace is missing and the first-use view has already been
    // shown; the floating menu is hidden while it is open.
    if (workspacePathMissing && firstTimeViewDisplayed) {
        showOpenWorkPanel_ = !showOpenWorkPanel_;
        hideFloatingMenu();
        if (showOpenWorkPanel_ && folderChooser()) {
            const std::string directory =
                !workingSpacePath.empty()
                    ? workingSpacePath
                    : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
            QPointer<MainMenu_Mac> self(this);
            folderChooser()(this, directory, [self](const FolderChooserAnswer& answer) {
                // The window may be gone when the chooser answers; a cancel shows the floating
                // menu again, an answer opens the workspace.
                if (!self) return;
                self->showOpenWorkPanel_ = false;
                if (answer)
                    self->openWorkspaceChosen(*answer);
                else
                    self->reshowFloatingMenu();
            });
        }
    }
    // Both flags are cleared after each report, so the prompt can open at most once per window.
    workspacePathMissing = false;
    firstTimeViewDisplayed = true;
}

void MainMenu_Mac::openWorkspaceChosen(const FolderChooserResult& result) {
    // The floating menu is restored first, whatever the answer.
    reshowFloatingMenu();
    // An error text is only printed; otherwise the first chosen path opens as the workspace, and
    // an empty list does nothing.
    if (const auto* error = std::get_if<std::string>(&result)) {
        platform::printLine(*error);
        return;
    }
    const auto& urls = std::get<std::vector<std::string>>(result);
    if (urls.empty()) return;
    settings_.openWorkspace(urls.front());
}

void MainMenu_Mac::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show from the window system skips setup; only a show requested by the application sets up
    // the sheet and floating menu.
    if (event->spontaneous()) return;
    showFirstUseIfNeeded();
    showFloatingMenu();
    // The existing-sheet check keeps a second show from opening another sheet while one is up.
    if (showingFirstUse_ && !firstUseSheet_ && firstUseFactory()) {
        QDialog* sheet = firstUseFactory()(settings_, this);
        if (sheet) {
            firstUseSheet_ = sheet;
            sheet->setWindowModality(Qt::WindowModal);
            connect(sheet, &QDialog::finished, this, [this] {
                showingFirstUse_ = false;
                reshowFloatingMenu();
            });
            // The floating menu is hidden right after the sheet opens, and the sheet's finished
            // handler brings it back.
            sheet->open();
            hideFloatingMenu();
        }
    }
    layoutBars();
}

void MainMenu_Mac::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bars and column are placed by hand, so every resize must place them again.
    layoutBars();
}

void MainMenu_Mac::layoutBars() {
    // The column fills the window; the bars then lie above it because they are raised after it.
    column_->setGeometry(rect());
    // Each bar floats over its bottom corner, its backdrop over the whole window just below it; the file
    // bar and its backdrop lie above the scene bar's.
    for (PopoutBar* bar : {static_cast<PopoutBar*>(sceneBar_), static_cast<PopoutBar*>(fileBar_)}) {
        QWidget* slot = bar->parentWidget();
        bar->backdrop()->setGeometry(rect());
        bar->backdrop()->raise();
        const QSize hint = slot->sizeHint();
        const QMargins pad = bar->cornerPadding();
        // Example: in a 1000 x 700 window with a 200 x 40 slot hint and padding 16 right, 12
        // bottom, a trailing bar lands at x 784, y 648.
        const int x = bar->leading() ? pad.left() : width() - pad.right() - hint.width();
        slot->setGeometry(x, height() - pad.bottom() - hint.height(), hint.width(), hint.height());
        // Raising in loop order puts the file bar's backdrop and slot above the scene bar's.
        slot->raise();
    }
}

} // namespace stagewright
