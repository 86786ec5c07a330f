// The scene command bar: its rows, the sheets and popovers they present, and the scene list.
#include "Trovalinth_Stagewright/Views/MainWindow/SceneCommandBar.h"
#include "Trovalinth_Stagewright/Views/Inspector/FloatingMenu.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/ScenePopovers.h"
#include "platform/foundation/output.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

namespace {

// Both the "Add a Scene" button and each row's arrow and trash buttons use this style sheet. They
// have no frame, and on hover and press they get a half-transparent grey fill that shows over
// light and dark backgrounds alike.
QString toolButtonSheet() {
    return QStringLiteral(
        "QToolButton { border: none; border-radius: 6px; padding: 0px; background: transparent; }"
        "QToolButton:hover { background: rgba(128,128,128,51); }"
        "QToolButton:pressed { background: rgba(128,128,128,90); }");
}

} // namespace

// The static is local to the function, so every caller gets the same factory. It starts empty, and
// showAbout treats empty as "no sheet".
popoutNavigationBarCommands::SheetFactory& popoutNavigationBarCommands::aboutSheetFactory() {
    static SheetFactory factory;
    return factory;
}

// Starts empty like the about factory; showSettings then presents nothing and only logs.
popoutNavigationBarCommands::SheetFactory& popoutNavigationBarCommands::settingsSheetFactory() {
    static SheetFactory factory;
    return factory;
}

// Unlike the two sheet factories, this one starts filled with the level properties view, and tests
// or windows may replace it.
popoutNavigationBarCommands::PropertiesFactory& popoutNavigationBarCommands::propertiesContentFactory() {
    static PropertiesFactory factory = makeLevelPropertiesView;
    return factory;
}

popoutNavigationBarCommands::popoutNavigationBarCommands(SceneSettings& settings,
                                                         Binding<NavigationSplitViewVisibility> sidebar,
                                                         QWidget* host, QWidget* parent)
    : PopoutBar(settings, host, parent), sidebar_(std::move(sidebar)) {
    setObjectName(QStringLiteral("sceneCommandBar"));
    addRow(QStringLiteral("questionmark.folder"), QStringLiteral("About"), [this] { showAbout(); });
    addRow(QStringLiteral("gear"), QStringLiteral("Settings"), [this] { showSettings(); });
    // A 40-point gap splits About and Settings from the scene rows below.
    addGap(40);
    addRow(QStringLiteral("document.badge.gearshape.fill"), QStringLiteral("Scenes"),
           [this] { toggleSceneList(); });
    addRow(QStringLiteral("plus.rectangle.fill.on.rectangle.fill"), QStringLiteral("Scene Size"),
           [this] { toggleSceneSizes(); });
    addRow(QStringLiteral("document.badge.gearshape.fill"), QStringLiteral("Properties"),
           [this] { showProperties(); });
    addRow(QStringLiteral("chart.line.text.clipboard"), QStringLiteral("Statistics"),
           [this] { toggleStatistics(); });
    // Called only after the last row has been added.
    finishLayout();

    // The popovers hang off the host window when there is one, so they can extend past the bar.
    // The destructor must then delete them itself, because they are not the bar's children.
    QWidget* window = host ? host : this;
    sceneList_ = new SidePopover(true, window);
    sceneList_->setObjectName(QStringLiteral("sceneListPopover"));
    // Whatever hides the list, the flag follows it, so the next toggle opens the list again
    // instead of merely clearing a stale flag.
    sceneList_->onHidden = [this] { isNodesPresented_ = false; };
    sceneSizes_ = new SidePopover(false, window);
    sceneSizes_->setObjectName(QStringLiteral("sceneSizePopover"));
    sceneSizes_->onHidden = [this] {
        isSceneSizesPresented_ = false;
        // The content is dropped on hide, and presentPopovers makes a fresh view on each show, so
        // a reopened popover reflects the tab selected at that moment.
        sceneSizes_->setContent(nullptr);
    };
    statistics_ = new SidePopover(false, window);
    statistics_->setObjectName(QStringLiteral("statisticsPopover"));
    statistics_->onHidden = [this] {
        isStatsPresented_ = false;
        // Same pattern as the size popover: a flag reset, plus the view discarded until the next
        // show.
        statistics_->setContent(nullptr);
    };
    buildSceneList();

    auto& pass = UpdatePass::shared();
    pass.follow(&settings_, &SceneSettings::changed);
    // The list follows the selected tab's scenes.
    const auto followTab = [this] {
        // The old tab's connection is cut before the new one is made. Otherwise changes to a tab
        // that is no longer selected would keep starting update passes. With no tab selected,
        // nothing is followed.
        disconnect(tabConnection_);
        if (const projectTabPtr tab = selectedTab())
            tabConnection_ = UpdatePass::shared().follow(tab.get(), &projectTab::changed);
    };
    connect(&settings_, &SceneSettings::selectedProjectTabChanged, this, followTab);
    // Run once by hand for the tab already selected when the bar is built.
    followTab();
    // A hidden list keeps its rows as they were: it takes in the tab's scenes when it is shown, so
    // opening or switching a tab builds no rows nobody sees.
    const auto syncShownList = [this] {
        if (sceneList_ && sceneList_->isVisible()) syncSceneList();
    };
    // The same sync runs in both the structure and present phases of the pass.
    pass.structure(this, "scene list rows", syncShownList);
    pass.present(this, syncShownList);
}

popoutNavigationBarCommands::~popoutNavigationBarCommands() {
    // A sheet closed by the bar's end does not touch the floating panel.
    closing_ = true;
    disconnect(tabConnection_);
    UpdatePass::shared().release(this);
    // A popover parented to the bar is deleted by Qt along with it. The others are deleted here
    // after their onHidden is cleared, so hiding during deletion cannot call back into a bar that
    // is being destroyed.
    for (SidePopover* p : {sceneList_, sceneSizes_, statistics_}) {
        if (!p || p->parent() == this) continue;
        p->onHidden = nullptr;
        UpdatePass::shared().release(p);
        delete p;
    }
    // sheet_ is a QPointer, so a sheet that was already closed and deleted on close is null here
    // and is skipped.
    if (sheet_) delete sheet_.data();
}

// The left inset clears the library column when it is shown. It is 280 points with the library and
// 30 without, and the bottom inset is 40. Each is shrunk by the button shadow margin, so for a
// margin of 5 the hidden-library padding is (25, 0, 0, 35).
QMargins popoutNavigationBarCommands::cornerPadding() const {
    const int m = CrossPlatformRoundButton::shadowMargin;
    const bool libraryHidden = sidebar_.get() == NavigationSplitViewVisibility::detailOnly;
    return {(libraryHidden ? 30 : 280) - m, 0, 0, 40 - m};
}

void popoutNavigationBarCommands::toggleMenu(bool animated) {
    toggleColumn(animated);
}

void popoutNavigationBarCommands::presentSheet(QDialog* sheet, std::function<void()> dismissed) {
    // A null sheet calls dismissed straight away. The caller's cleanup, such as restoring the
    // floating panel, then still runs as though a sheet had opened and closed.
    if (!sheet) {
        // Nothing to show yet: dismissed at once, so that the panel comes back.
        dismissed();
        return;
    }
    sheet_ = sheet;
    // The sheet deletes itself on close, which also clears the sheet_ QPointer. finished then runs
    // dismissed on every close path, whether Accept, Reject or done().
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [dismissed = std::move(dismissed)] { dismissed(); });
    sheet->open();
}

void popoutNavigationBarCommands::showAbout() {
    // About always opens; it does not toggle like Settings and Properties.
    setShowMenuItems(false, false);
    showingAbout_ = true;
    QDialog* sheet = aboutSheetFactory() ? aboutSheetFactory()(settings_, window()) : nullptr;
    if (!sheet) platform::printLine("No About sheet");
    presentSheet(sheet, [this] {
        showingAbout_ = false;
        restoreFloatingPanel();
    });
}

void popoutNavigationBarCommands::showSettings() {
    // This toggles. A second press while the settings sheet is shown flips showingSettings_ back
    // to false and returns without presenting anything.
    setShowMenuItems(!showMenuItems(), false);
    showingSettings_ = !showingSettings_;
    if (!showingSettings_) return;
    QDialog* sheet = settingsSheetFactory() ? settingsSheetFactory()(settings_, window()) : nullptr;
    if (!sheet) platform::printLine("No Settings sheet");
    presentSheet(sheet, [this] {
        showingSettings_ = false;
        restoreFloatingPanel();
    });
}

void popoutNavigationBarCommands::showProperties() {
    setShowMenuItems(!showMenuItems(), false);
    isPropertiesPresented_ = !isPropertiesPresented_;
    if (!isPropertiesPresented_) return;
    QPointer<popoutNavigationBarCommands> self(this);
    // The binding reaches the bar through a QPointer, so the content may keep it after the bar is
    // gone. Reading it then gives false, and writing to it does nothing. Only writing false while
    // a sheet is up closes the sheet, with Accepted.
    Binding<bool> presented([self] { return self && self->isPropertiesPresented_; },
                            [self](const bool& value) {
                                if (!self || value || !self->sheet_) return;
                                self->sheet_->done(QDialog::Accepted);
                            });
    const projectTabPtr tab = selectedTab();
    QWidget* content =
        propertiesContentFactory() ? propertiesContentFactory()(settings_, tab, presented) : nullptr;
    // Without content, no sheet is made. The flag is reset and the panel is flipped here, just as
    // a closing sheet would do.
    if (!content) {
        platform::printLine("No level properties view");
        isPropertiesPresented_ = false;
        propertiesDisappeared();
        return;
    }
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("levelPropertiesSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(sheet);
    // The content is fixed to 800 x 600 first, and fitLevelPropertiesSheet then sizes the sheet
    // around it for this tab.
    content->setFixedSize(800, 600);
    layout->addWidget(content, 0, Qt::AlignCenter);
    fitLevelPropertiesSheet(sheet, settings_, tab);
    // The content disappearing (the sheet closing, however) flips the panel.
    connect(content, &QObject::destroyed, this, [this] {
        if (!closing_) propertiesDisappeared();
    });
    // dismissed only clears the flag; flipping the panel is left to the content's destroyed
    // handler above.
    presentSheet(sheet, [this] { isPropertiesPresented_ = false; });
}

void popoutNavigationBarCommands::toggleSceneList() {
    isNodesPresented_ = !isNodesPresented_;
    presentPopovers();
}

void popoutNavigationBarCommands::toggleSceneSizes() {
    isSceneSizesPresented_ = !isSceneSizesPresented_;
    presentPopovers();
}

void popoutNavigationBarCommands::toggleStatistics() {
    isStatsPresented_ = !isStatsPresented_;
    presentPopovers();
}

void popoutNavigationBarCommands::presentPopovers() {
    // Each popover is brought in line with its flag and is only touched when the two disagree, so
    // repeated calls are harmless. The scene list is synced just before it shows because a hidden
    // list skips syncing.
    if (isNodesPresented_ && !sceneList_->isVisible()) {
        syncSceneList();
        sceneList_->showBeside(row(QStringLiteral("Scenes")));
    } else if (!isNodesPresented_ && sceneList_->isVisible()) {
        sceneList_->hide();
    }
    const projectTabPtr tab = selectedTab();
    if (isSceneSizesPresented_ && !sceneSizes_->isVisible()) {
        // The sizes and statistics views need a tab. Without one the flag is reset, so
        // toggleSceneSizes or toggleStatistics with no tab leaves it false and shows nothing.
        if (!tab) {
            isSceneSizesPresented_ = false;
        } else {
            sceneSizes_->setContent(new sceneSizeSelectionView(settings_, tab));
            sceneSizes_->showBeside(row(QStringLiteral("Scene Size")));
        }
    } else if (!isSceneSizesPresented_ && sceneSizes_->isVisible()) {
        sceneSizes_->hide();
    }
    if (isStatsPresented_ && !statistics_->isVisible()) {
        if (!tab) {
            isStatsPresented_ = false;
        } else {
            statistics_->setContent(new statisticsView(settings_, tab));
            statistics_->showBeside(row(QStringLiteral("Statistics")));
        }
    } else if (!isStatsPresented_ && statistics_->isVisible()) {
        statistics_->hide();
    }
}

void popoutNavigationBarCommands::restoreFloatingPanel() {
    restoreFloatingMenu(settings_);
}

void popoutNavigationBarCommands::propertiesDisappeared() {
    flipFloatingPanel();
}

void popoutNavigationBarCommands::addScene() {
    // The new scene is listed; the edited scene and the scene shown stay as they are.
    settings_.addNewLevel();
    // This is called from the list's own button while the list is shown, so the toggle turns the
    // flag from true to false and presentPopovers hides the list.
    isNodesPresented_ = !isNodesPresented_;
    presentPopovers();
}

void popoutNavigationBarCommands::selectScene(const levelPickerModel& entry) {
    // The list is closed the same way as in addScene before the chosen scene is reloaded.
    isNodesPresented_ = !isNodesPresented_;
    presentPopovers();
    // Nothing is reloaded when no tab is selected.
    if (const projectTabPtr tab = selectedTab()) tab->reloadScene(entry.tag);
}

void popoutNavigationBarCommands::requestDeleteScene(const levelPickerModel& entry) {
    // The tag is stored even when the toggle below ends up presenting nothing; deleteScene reads
    // whatever tag was stored last.
    deleteLevelTag_ = entry.tag;
    isDeleteAlertPresented_ = !isDeleteAlertPresented_;
    if (!isDeleteAlertPresented_) return;
    // The alert is parented to the scene list when the list is shown, so it appears over the list
    // rather than over the window.
    QWidget* parent = sceneList_->isVisible() ? static_cast<QWidget*>(sceneList_) : window();
    // The question in bold, no message under it.
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(),
                                  QStringLiteral("Are you sure you want to delete this scene?"),
                                  QMessageBox::NoButton, parent);
    alert->setObjectName(QStringLiteral("deleteSceneAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* close = alert->addButton(QStringLiteral("Close"), QMessageBox::DestructiveRole);
    close->setObjectName(QStringLiteral("closeButton"));
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Escape and Return both pick Cancel, so only an explicit click on Close deletes the scene.
    alert->setEscapeButton(cancel);
    alert->setDefaultButton(cancel);
    connect(alert, &QMessageBox::finished, this, [this, alert, close] {
        isDeleteAlertPresented_ = false;
        // finished is emitted before the alert deletes itself on close, so reading clickedButton
        // here is still valid.
        if (alert->clickedButton() == close) deleteScene();
    });
    deleteAlert_ = alert;
    alert->open();
}

void popoutNavigationBarCommands::deleteScene() {
    // The tab is read when the user answers, not when the alert opened.
    const projectTabPtr tab = settings_.selectedProjectTab();
    if (!tab) return;
    tab->deleteLevel(deleteLevelTag_);
}

// --- the scene list

void popoutNavigationBarCommands::buildSceneList() {
    // The area scrolls only vertically. Its width is set in syncSceneList from the content's size
    // hint.
    auto* scroll = new ScrollArea;
    scroll->setObjectName(QStringLiteral("sceneList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The popover's own fill shows through; the rows follow the appearance's palette.
    scroll->viewport()->setAutoFillBackground(false);
    sceneListContent_ = new QWidget;
    sceneListContent_->setAutoFillBackground(false);
    sceneListLayout_ = new QVBoxLayout(sceneListContent_);
    sceneListLayout_->setContentsMargins(16, 12, 16, 12);
    sceneListLayout_->setSpacing(6);

    auto* header = new QWidget(sceneListContent_);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    // The header's widths are 18 + 382 + 80 + 30 + 10, which is 520. The row's widths are 18 + 372
    // + 3 × 40, which is 510. In both, the name column starts 18 points in, after the check mark.
    headerRow->addSpacing(18);
    auto* title = new QLabel(QStringLiteral("Add a Scene"), header);
    title->setFont(Theme::font(TextStyle::headline));
    title->setFixedWidth(382);
    headerRow->addWidget(title);
    headerRow->addSpacing(80);
    addSceneButton_ = new QToolButton(header);
    addSceneButton_->setObjectName(QStringLiteral("addSceneButton"));
    addSceneButton_->setToolTip(QStringLiteral("Add a Scene"));
    addSceneButton_->setIcon(symbolIcon(QStringLiteral("plus.rectangle.fill.on.rectangle.fill"),
                                        SymbolMode::monochrome, ThemeColor::fixed(QColor(0, 122, 255))));
    addSceneButton_->setIconSize(QSize(22, 22));
    addSceneButton_->setFixedSize(30, 30);
    addSceneButton_->setStyleSheet(toolButtonSheet());
    connect(addSceneButton_, &QToolButton::clicked, this, [this] { addScene(); });
    headerRow->addWidget(addSceneButton_);
    headerRow->addSpacing(10);
    sceneListLayout_->addWidget(header);
    // The stretch keeps the rows packed at the top. KeyedRows inserts them between the header at
    // index 0 and this stretch.
    sceneListLayout_->addStretch(1);

    // Each row brings its own divider, so rows go in from index 1 on.
    sceneRows_ = std::make_unique<KeyedRows<levelPickerModel, levelPickerRowHash>>(
        sceneListLayout_,
        [this](const levelPickerModel& entry) -> QWidget* {
            // Each row belongs to the list content and calls back into this bar for select and
            // delete.
            return new SceneListRow(entry, *this, settings_, sceneListContent_);
        },
        1);
    scroll->setWidget(sceneListContent_);
    sceneList_->setContent(scroll);
}

std::vector<SceneListRow*> popoutNavigationBarCommands::sceneListRows() const {
    std::vector<SceneListRow*> rows;
    if (!sceneRows_) return rows;
    // Keys come back in list order. qobject_cast skips any row widget that is not a SceneListRow.
    for (const levelPickerModel& key : sceneRows_->keys())
        if (auto* r = qobject_cast<SceneListRow*>(sceneRows_->row(key))) rows.push_back(r);
    return rows;
}

void popoutNavigationBarCommands::syncSceneList() {
    if (!sceneRows_) return;
    const projectTabPtr tab = selectedTab();
    // With no tab, the list syncs to empty, which removes every row and leaves only the header.
    const std::vector<levelPickerModel> entries =
        tab ? tab->levelListDropdownValues() : std::vector<levelPickerModel>{};
    sceneRows_->sync(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* r = qobject_cast<SceneListRow*>(sceneRows_->row(entries[i]));
        if (!r) continue;
        // First and last are judged by equality with the front and back entries. A single scene is
        // both, so it shows neither arrow.
        r->refresh(tab && entries[i].tag == tab->levelSelected(), entries[i] == entries.front(),
                   entries[i] == entries.back());
    }
    // The list grows with its rows, up to a height that scrolls.
    if (auto* scroll = qobject_cast<QScrollArea*>(sceneList_->content())) {
        const int wanted = sceneListContent_->sizeHint().height();
        // Height follows the content up to 460 points, beyond which it scrolls. For example,
        // content hinting 700 gets 460, while content hinting 200 gets 200.
        scroll->setFixedHeight(std::min(wanted, 460));
        scroll->setFixedWidth(sceneListContent_->sizeHint().width() + 4);
        // adjustSize runs only on a shown popover. A hidden one is sized again when
        // presentPopovers syncs it before showing.
        if (sceneList_->isVisible()) sceneList_->adjustSize();
    }
}

// --- SceneListRow

SceneListRow::SceneListRow(const levelPickerModel& entry, popoutNavigationBarCommands& bar,
                           SceneSettings& settings, QWidget* parent)
    : QWidget(parent), entry_(entry), bar_(bar) {
    // The object name is the scene's tag, so a row can be found by its tag.
    setObjectName(QString::fromStdString(entry.tag.uuidString()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    // The divider sits at the top of every row, which is why rows go in below the header.
    divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,70); border: none;"));
    outer->addWidget(divider);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    outer->addLayout(line);

    check_ = new QLabel(this);
    check_->setFixedSize(18, 30);
    check_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(check_);
    name_ = new QLabel(QString::fromStdString(entry.name), this);
    name_->setObjectName(QStringLiteral("sceneName"));
    name_->setFixedWidth(372);
    name_->setFixedHeight(30);
    name_->setCursor(Qt::PointingHandCursor);
    name_->setTextInteractionFlags(Qt::NoTextInteraction);
    name_->installEventFilter(this);
    line->addWidget(name_);
    // Each button sits 5 points into a 40 × 30 holder, which centres it, since (40 − 30) / 2 = 5.
    // A hidden button leaves its holder in place, so the columns line up across rows.
    auto makeButton = [this, line](const QString& symbol, ThemeColor color, const QString& tip) {
        auto* holder = new QWidget(this);
        holder->setFixedSize(40, 30);
        auto* button = new QToolButton(holder);
        button->setToolTip(tip);
        button->setIcon(symbolIcon(symbol, SymbolMode::multicolor, color));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(30, 30);
        button->move(5, 0);
        button->setStyleSheet(toolButtonSheet());
        line->addWidget(holder);
        return button;
    };
    down_ = makeButton(QStringLiteral("square.and.arrow.down.fill"), ThemeColor::of(ThemeRole::label),
                       QStringLiteral("Move Down"));
    up_ = makeButton(QStringLiteral("square.and.arrow.up.fill"), ThemeColor::of(ThemeRole::label),
                     QStringLiteral("Move Up"));
    trash_ = makeButton(QStringLiteral("trash.fill"), ThemeColor::fixed(QColor(255, 59, 48)),
                        QStringLiteral("Delete"));
    const UUID tag = entry.tag;
    // The tag is copied and the settings are captured by reference, so the arrows act on this
    // scene's tag even after the row's entry changes.
    connect(down_, &QToolButton::clicked, this, [&settings, tag] { settings.moveLevelDown(tag); });
    connect(up_, &QToolButton::clicked, this, [&settings, tag] { settings.moveLevelUp(tag); });
    // Deletion only asks first; the bar shows the alert and deletes only on Close.
    connect(trash_, &QToolButton::clicked, this, [this] { bar_.requestDeleteScene(entry_); });
}

void SceneListRow::refresh(bool edited, bool first, bool last) {
    // Every update pass refreshes the rows (each step of a drag makes one): a row already showing this
    // state keeps its check mark, name and arrows as they are.
    const std::array<bool, 4> shown{edited, first, last, Theme::isDark()};
    // shown_ starts empty, so the first call always paints. Including isDark means a theme switch
    // repaints the check mark even when the edited, first and last states are unchanged.
    if (shown_ == shown) return;
    shown_ = shown;
    edited_ = edited;
    if (edited) {
        const QIcon icon = symbolIcon(QStringLiteral("checkmark.circle.fill"), SymbolMode::multicolor);
        // The pixmap is rendered at the widget's device pixel ratio so the 16-point mark stays
        // sharp on high-density screens.
        check_->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
    } else {
        check_->clear();
    }
    name_->setFont(Theme::font(TextStyle::body, edited ? QFont::Bold : QFont::Normal));
    // A name wider than its column (a scene id set in bold can be) ends in an ellipsis; the tooltip
    // keeps the whole name.
    const QString name = QString::fromStdString(entry_.name);
    // maximumWidth is the 372 set by setFixedWidth. The tooltip appears only when eliding changed
    // the text.
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideRight, name_->maximumWidth()));
    name_->setToolTip(name_->text() == name ? QString() : name);
    // The arrows keep their column when absent.
    down_->setVisible(!last);
    up_->setVisible(!first);
}

bool SceneListRow::eventFilter(QObject* watched, QEvent* event) {
    // A click counts only as a left-button release that lands inside the label, so dragging out
    // before releasing cancels it.
    if (watched == name_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && name_->rect().contains(mouse->position().toPoint())) {
            // The entry is copied before selectScene, which hides the list and reloads the scene.
            // The bar then works on its own value, not on this row's member.
            const levelPickerModel entry = entry_;
            bar_.selectScene(entry);
            // Returning true consumes the release, so the label does not process it further.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace stagewright
