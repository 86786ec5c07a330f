/*
 * Builds a floating, draggable panel over the scene view, with a collapse chevron and four rows: a
 * node list, the scene position, a scaling choice and a background-hiding switch. The rows live in
 * rows_ and show one tab at a time. The pass's structure callback runs rebuildRows, which keeps or
 * remakes the rows and hands them to showTab. Its watches carry each edit on to the current scene
 * through SceneOperations, setBackgroundLayersHidden or SceneSettings, and refresh puts state back
 * into the controls. An event filter on the panel's own surfaces turns left-button drags past
 * dragThreshold into moves of the parent widget; that position and the collapsed state are kept in
 * UserDefaults.
 */
#include "Trovalinth_Stagewright/Views/MainWindow/navigationViewEdit.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/UserDefaults.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineF>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

namespace stagewright {

namespace {

// UserDefaults keys. The collapsed flag is read on each non-spontaneous show and written on each
// toggle; the position is written on every drag step.
const char* const kCollapsedKey = "menuCollapsed_navViewEdit";
const char* const kPosXKey = "menuPosX_navViewEdit";
const char* const kPosYKey = "menuPosY_navViewEdit";

// A rounded plate in the panel fill.
class RoundedPlate : public QWidget {
public:
    RoundedPlate(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

protected:
    // Only the rounded shape is filled, so with the panel's translucent background the corners
    // stay see-through.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        p.fillPath(path, Theme::color(ThemeRole::panelFill));
    }

private:
    qreal radius_;
};

QWidget* makeLabel(const QString& text, int width, QWidget* parent) {
    // The fixed width lines the rows up: 80 for Node List and Position, 140 for Scaling and Hide
    // Background?.
    auto* label = new TextLabel(text, Theme::font(TextStyle::body), ThemeColor::of(ThemeRole::label), parent);
    label->setFixedWidth(width);
    return label;
}

QComboBox* makeMenuPicker(const QString& name, QWidget* parent) {
    auto* picker = new PickerMenu(parent);
    picker->setObjectName(name);
    picker->setFont(Theme::font(TextStyle::body));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The picker never takes focus, so the focus test in rowsInUse does not count it; its open
    // popup is checked there instead.
    picker->setFocusPolicy(Qt::NoFocus);
    return picker;
}

} // namespace

navigationViewEdit::navigationViewEdit(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                       QWidget* parent)
    : QWidget(parent), settings_(sceneSettings), createdWith_(selectedTab) {
    setObjectName(QStringLiteral("navigationViewEdit"));
    // Keeps the 6-pixel margin around the plate transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    // Room for the panel's shadow around the plate.
    outer->setContentsMargins(6, 6, 6, 6);

    plate_ = new RoundedPlate(12, this);
    plate_->setObjectName(QStringLiteral("navigationPlate"));
    auto* row = new QHBoxLayout(plate_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // The plate fits its content, so hiding rowsBox_ while collapsed shrinks it down to the
    // chevron.
    row->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(plate_, 0, Qt::AlignLeft | Qt::AlignTop);

    chevron_ = new QToolButton(plate_);
    chevron_->setObjectName(QStringLiteral("collapseChevron"));
    chevron_->setAutoRaise(true);
    chevron_->setFocusPolicy(Qt::NoFocus);
    chevron_->setIconSize(QSize(13, 13));
    // A 13-pixel icon plus 6 pixels of padding on each side.
    chevron_->setFixedSize(13 + 12, 13 + 12);
    chevron_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; padding: 6px;"
                                           " background: rgba(0,0,0,38); }"
                                           "QToolButton:pressed { background: rgba(0,0,0,70); }"));
    connect(chevron_, &QToolButton::clicked, this, [this] {
        toggleCollapsed();
        UpdatePass::shared().request();
    });
    row->addWidget(chevron_, 0, Qt::AlignVCenter);

    rowsBox_ = new QWidget(plate_);
    rowsBox_->setObjectName(QStringLiteral("rowsBox"));
    auto* box = new QVBoxLayout(rowsBox_);
    box->setContentsMargins(0, 0, 10, 0);
    box->setSpacing(12);
    rowsColumn_ = new RoundedPlate(12, rowsBox_);
    rowsColumn_->setObjectName(QStringLiteral("rowsColumn"));
    // 410 x 150 of rows plus the 8-pixel margin on each side.
    rowsColumn_->setFixedSize(410 + 16, 150 + 16);
    auto* column = new QVBoxLayout(rowsColumn_);
    column->setContentsMargins(8, 8, 8, 8);
    box->addWidget(rowsColumn_, 0, Qt::AlignCenter);
    row->addWidget(rowsBox_, 0, Qt::AlignVCenter);

    // Presses on these background surfaces can start a drag; makeRows adds the rows widget and
    // each row to the filter.
    watchForDrag(this);
    watchForDrag(plate_);
    watchForDrag(rowsBox_);
    watchForDrag(rowsColumn_);

    auto& pass = UpdatePass::shared();
    pass.follow(&settings_, &SceneSettings::changed);
    // Until the pass first runs rebuildRows there are no rows, and refresh returns right after the
    // chevron.
    pass.structure(this, "navigationViewEdit rows", [this] { rebuildRows(); });
    pass.watch(
        this, "navigationViewEdit Scaling", [this] { return settings_.scaledValue(); },
        [this](const std::string&, const std::string& value) { scalingChanged(value); });
    pass.present(this, [this] { refresh(); });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyTheme(); });
    applyTheme();
    // Shows the chevron and the collapse state before any pass runs.
    refresh();
}

navigationViewEdit::~navigationViewEdit() {
    UpdatePass::shared().release(this);
}

projectTabPtr navigationViewEdit::panelTab() const {
    // The tab shown in the main window; the one the panel was made with only while none is shown.
    if (settings_.selectedProjectTab()) return settings_.selectedProjectTab();
    // createdWith_ is weak: once that tab is gone and none is selected, this gives null, and the
    // rows show no tab.
    return createdWith_.lock();
}

void navigationViewEdit::watchForDrag(QWidget* widget) {
    widget->installEventFilter(this);
}

void navigationViewEdit::rebuildRows() {
    const projectTabPtr tab = panelTab();
    const UUID id = tab ? tab->id() : UUID();
    // Nothing to do while the rows already show this tab. With no tab the id is a default UUID, so
    // "no tab" also counts as already shown after the first time.
    if (hasRows_ && rows_ && id == rowsTab_) return;
    hasRows_ = true;
    // The rows stay for the next tab while nothing in them is being used: they take that tab's values
    // as a new set of rows would. Rows in use (a field being typed in, an open menu, a button held
    // down) are made anew, so what was being done there ends with the tab it was done for.
    const bool fresh = !rows_ || rowsInUse();
    if (fresh && rows_) {
        // Hidden, a field being typed in gives its value to the tab it was typed for.
        UpdatePass::shared().release(rows_);
        rows_->hide();
        rows_->deleteLater();
    }
    // Set before makeRows, so the new rows' bindings already read this tab.
    rowsTabShown_ = tab;
    if (fresh) makeRows();
    showTab(tab);
}

bool navigationViewEdit::rowsInUse() const {
    if (!rows_) return false;
    // A focus widget inside the rows means a field is being typed in.
    if (QWidget* focus = QApplication::focusWidget(); focus && rows_->isAncestorOf(focus)) return true;
    // An open popup of either picker also counts as in use.
    for (const QComboBox* picker : {nodeList_, scaling_})
        if (picker->view()->isVisible()) return true;
    // Any button inside the rows held down, such as a stepper arrow or the switch.
    const auto buttons = rows_->findChildren<QAbstractButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
}

void navigationViewEdit::makeRows() {
    // The old ids went with the old rows' release; showTab registers new ones.
    rowWatches_.clear();

    auto* rows = new QWidget(rowsColumn_);
    rows->setObjectName(QStringLiteral("navigationRows"));
    watchForDrag(rows);
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Node List.
    auto* nodeRow = new QWidget(rows);
    nodeRow->setFixedWidth(400);
    auto* h = new QHBoxLayout(nodeRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(makeLabel(QStringLiteral("Node List"), 80, nodeRow));
    h->addSpacing(20);
    nodeList_ = makeMenuPicker(QStringLiteral("nodeListPicker"), nodeRow);
    // The model is owned by the picker and is filled row by row by refreshNodeList.
    nodeListRows_ = new NodeListModel(nodeList_);
    nodeList_->setModel(nodeListRows_);
    // Rows of one height: the menu lays out what it shows, not every row of the level.
    if (auto* list = qobject_cast<QListView*>(nodeList_->view())) list->setUniformItemSizes(true);
    // Just before the menu opens, the list is refreshed as if shown, so every row's text is
    // current.
    static_cast<PickerMenu*>(nodeList_)->beforeOpening = [this] { refreshNodeList(true); };
    nodeList_->setMinimumContentsLength(20);
    nodeList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    h->addWidget(nodeList_, 1);
    // activated fires only on the user's choice, not on setCurrentIndex. The stored tag is read by
    // the Node List watch, which selects that element in the scene.
    connect(nodeList_, &QComboBox::activated, this, [this] {
        nodeListSelected_ = getPickerContent::selectedTag(nodeList_).toStdString();
        UpdatePass::shared().request();
    });
    column->addWidget(nodeRow);

    // Position.
    auto* positionRow = new QWidget(rows);
    positionRow->setFixedWidth(400);
    positionRow->setToolTip(QStringLiteral("Set the position of the x axis in the scene view."));
    h = new QHBoxLayout(positionRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(makeLabel(QStringLiteral("Position"), 80, positionRow));
    // Reads and writes whichever tab the rows show, through a weak pointer: with no tab it reads
    // the origin and drops writes.
    Binding<CGPoint> position(
        [this] {
            const auto t = rowsTabShown_.lock();
            return t ? t->scenePosition() : CGPoint{};
        },
        [this](const CGPoint& p) {
            if (const auto t = rowsTabShown_.lock()) t->setScenePosition(p);
        });
    position_ =
        new LabelledPointStepper(position, QString(), QString(), 50, {0, std::numeric_limits<double>::max()},
                                 false, Style::defaultStyle(), positionRow);
    position_->setObjectName(QStringLiteral("positionStepper"));
    h->addWidget(position_, 1);
    column->addWidget(positionRow);

    // Scaling.
    auto* scalingRow = new QWidget(rows);
    h = new QHBoxLayout(scalingRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(makeLabel(QStringLiteral("Scaling"), 140, scalingRow));
    h->addStretch(1);
    scaling_ = makeMenuPicker(QStringLiteral("scalingPicker"), scalingRow);
    scaling_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    h->addWidget(scaling_);
    connect(scaling_, &QComboBox::activated, this, [this] {
        // Writes the settings' scaled value; the constructor's Scaling watch then calls
        // scalingChanged.
        Binding<std::string>::of(&settings_, &SceneSettings::scaledValue, &SceneSettings::setScaledValue)
            .set(getPickerContent::selectedTag(scaling_).toStdString());
    });
    column->addWidget(scalingRow);

    // Hide Background?
    auto* hideRow = new QWidget(rows);
    hideRow->setToolTip(QStringLiteral(
        "When the background zOrder is set above other elements, the ability to select those elements is "
        "limited. Hiding the background allows you to select elements behind it."));
    h = new QHBoxLayout(hideRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(makeLabel(QStringLiteral("Hide Background?"), 140, hideRow));
    h->addStretch(1);
    hideBackground_ = new ToggleSwitch(hideRow);
    hideBackground_->setObjectName(QStringLiteral("hideBackgroundSwitch"));
    h->addWidget(hideBackground_);
    connect(hideBackground_, &QAbstractButton::toggled, this, [this](bool on) {
        // Writes only the tab's flag; the Hide Background? watch applies it to the scene's layers.
        if (const auto t = rowsTabShown_.lock()) t->setBackgroundElementsHidden(on);
        UpdatePass::shared().request();
    });
    column->addWidget(hideRow);
    for (QWidget* w : {nodeRow, positionRow, scalingRow, hideRow})
        watchForDrag(w);

    rowsColumn_->layout()->addWidget(rows);
    // Assigned last, so rowsInUse and refresh see the rows only once they are complete.
    rows_ = rows;
}

void navigationViewEdit::showTab(const projectTabPtr& tab) {
    rowsTab_ = tab ? tab->id() : UUID();
    rowsTabShown_ = tab;
    // Cleared so a node chosen for the previous tab is not reselected in this one, and so
    // refreshNodeList looks the choice up again.
    nodeListSelected_.clear();
    nodeListLookedUp_.reset();

    // The rows' watchers start from this tab's values: what the tab holds as it comes is no change.
    auto& pass = UpdatePass::shared();
    // The previous watches go, so this tab's values become the new starting values and are not
    // read as edits.
    for (const UpdatePass::WatchId watch : rowWatches_)
        pass.remove(watch);
    // Reads the shown tab at pass time, so a closed tab reads as defaults instead of being kept
    // alive.
    const auto shown = [this] { return rowsTabShown_.lock(); };
    rowWatches_ = {
        pass.watch(
            rows_, "navigationViewEdit Node List", [this] { return nodeListSelected_; },
            [this](const std::string&, const std::string& tag) { nodeListSelectionChanged(tag); }),
        pass.watch(
            rows_, "navigationViewEdit Position",
            [shown] {
                const auto t = shown();
                return t ? t->scenePosition() : CGPoint{};
            },
            [this](const CGPoint&, const CGPoint& p) { scenePositionChanged(p); }),
        pass.watch(
            rows_, "navigationViewEdit Hide Background?",
            [shown] {
                const auto t = shown();
                return t ? t->backgroundElementsHidden() : false;
            },
            [this](bool, bool hidden) { backgroundHiddenChanged(hidden); }),
    };
    if (tab) {
        // Changes of these tab properties start a pass, so the watches and refresh see edits made
        // outside the panel.
        pass.follow(tab.get(), &projectTab::scenePositionChanged);
        pass.follow(tab.get(), &projectTab::backgroundElementsHiddenChanged);
        pass.follow(tab.get(), &projectTab::currentSceneChanged);
    }
    refresh();
}

void navigationViewEdit::refresh() {
    rowsBox_->setVisible(!isCollapsed_);
    // Set again, the icon would draw the chevron (and the scene under the panel) again on every pass.
    if (chevronCollapsed_ != isCollapsed_) showChevron();
    // Until the first rebuild, only the collapse state is shown.
    if (!rows_) return;
    refreshNodeList(nodeList_->view()->isVisible());
    // Refilled on each pass from the settings, with the current scaled value as the choice.
    getPickerContent::fill(scaling_, getPickerContent(settings_, nullptr, pickerType::Scaled).rows(),
                           QString::fromStdString(settings_.scaledValue()));
    const projectTabPtr tab = panelTab();
    const bool hidden = tab && tab->backgroundElementsHidden();
    // Compared with the tab first and set with signals blocked, so the toggled handler does not
    // write the same value back to the tab.
    if (hideBackground_->isChecked() != hidden) {
        const QSignalBlocker blocker(hideBackground_);
        hideBackground_->setChecked(hidden);
    }
}

void navigationViewEdit::refreshNodeList(bool menuShown) {
    // The model makes each row when the picker asks for it: a pass (each step of a drag, each edit)
    // reads the chosen row only, and an open menu the rows it shows. The choice is looked up again
    // only when the rows changed or the chosen row no longer carries its tag. A row's text holds its
    // element's place: an open menu takes every text again, a closed picker draws itself again only
    // when its chosen row's text changed (the panel stands over the scene view, which is drawn again
    // under it).
    const projectTabPtr tab = settings_.selectedProjectTab();
    // follow reports whether the model's rows were renewed for this scene; with no tab it follows
    // null.
    const bool renewed = nodeListRows_->follow(tab ? tab->currentScene() : nullptr, menuShown);
    const QString chosen = QString::fromStdString(nodeListSelected_);
    // Looked up again when the rows were renewed, when the chosen tag changed since the last
    // lookup, or when the current row's tag no longer matches the choice.
    if (renewed || nodeListLookedUp_ != chosen ||
        (nodeList_->currentIndex() >= 0 && getPickerContent::selectedTag(nodeList_) != chosen)) {
        const QSignalBlocker blocker(nodeList_);
        // Signals are blocked so that setting the index is not taken as a choice.
        nodeList_->setCurrentIndex(nodeListRows_->rows().rowOf(chosen));
        nodeListLookedUp_ = chosen;
    }
    const QString shown = nodeList_->currentText();
    if (shown == nodeListShownText_) return;
    // A closed picker has the model report its one changed row so it repaints. A renewed model or
    // an open menu already takes every text again.
    if (!menuShown && !renewed) nodeListRows_->noteChanged(nodeList_->currentIndex());
    nodeListShownText_ = shown;
}

void navigationViewEdit::showChevron() {
    chevron_->setIcon(
        symbolIcon(isCollapsed_ ? QStringLiteral("chevron.right") : QStringLiteral("chevron.left")));
    // Recorded so refresh resets the icon only when the state changes.
    chevronCollapsed_ = isCollapsed_;
}

void navigationViewEdit::applyTheme() {
    // The icon is built again for the new theme, and the panel is repainted.
    showChevron();
    update();
}

void navigationViewEdit::restoreCollapsedState() {
    // Runs on each programmatic show, so the saved state applies every time the panel appears.
    isCollapsed_ = UserDefaults::standard().boolForKey(kCollapsedKey);
    refresh();
}

void navigationViewEdit::toggleCollapsed() {
    isCollapsed_ = !isCollapsed_;
    // Saved at once, so the next show restores it.
    UserDefaults::standard().setBool(kCollapsedKey, isCollapsed_);
    refresh();
}

void navigationViewEdit::nodeListSelectionChanged(const std::string& tag) {
    const projectTabPtr tab = panelTab();
    if (!tab || !tab->currentScene()) return;
    // Skipped when there is no scene or the operation is unset.
    if (const auto& op = SceneOperations::current().selectElement) op(*tab->currentScene(), tag);
}

void navigationViewEdit::scenePositionChanged(CGPoint position) {
    const projectTabPtr tab = panelTab();
    if (!tab || !tab->currentScene()) return;
    // Same pattern, with scenePosition as the published element.
    if (const auto& op = SceneOperations::current().setScenePosition)
        op(*tab->currentScene(), publishedElementList::scenePosition, position);
}

void navigationViewEdit::scalingChanged(const std::string& value) {
    settings_.updateScrollerViewSize(value);
}

void navigationViewEdit::backgroundHiddenChanged(bool hidden) {
    const projectTabPtr tab = panelTab();
    if (!tab || !tab->currentScene()) return;
    setBackgroundLayersHidden(*tab->currentScene(), hidden);
}

void navigationViewEdit::dragChanged(QPoint mouseLocation) {
    // The panel this content sits in moves (an overlay of the main window, whose controller keeps it over
    // the scene host); its origin is kept in the panel's parent's coordinates.
    QWidget* panel = parentWidget();
    if (!panel) return;
    // The first step only seeds the last location, so the panel does not jump. If the threshold is
    // crossed at (104, 100), the panel moves by (0, 0); a next move to (110, 100) moves it by (6,
    // 0).
    if (!lastDragLocation_) lastDragLocation_ = mouseLocation;
    const QPoint delta = mouseLocation - *lastDragLocation_;
    panel->move(panel->pos() + delta);
    // Saved on every step, in the parent's coordinates.
    UserDefaults::standard().setDouble(kPosXKey, panel->x());
    UserDefaults::standard().setDouble(kPosYKey, panel->y());
    lastDragLocation_ = mouseLocation;
}

void navigationViewEdit::dragEnded() {
    // The next drag seeds its start afresh.
    lastDragLocation_.reset();
}

void navigationViewEdit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system; only a show made by the program restores the
    // saved collapsed state.
    if (!event->spontaneous()) restoreCollapsedState();
}

bool navigationViewEdit::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Global coordinates, so distances stay right while the panel moves under the cursor.
            pressLocation_ = mouse->globalPosition().toPoint();
            dragging_ = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Acts only while the left button is down after a press seen here.
        if (!pressLocation_ || !(mouse->buttons() & Qt::LeftButton)) break;
        const QPoint at = mouse->globalPosition().toPoint();
        // Moves shorter than dragThreshold pass on to the watched widget, so a small jitter during
        // a click does not drag.
        if (!dragging_ && QLineF(at, *pressLocation_).length() < dragThreshold) break;
        dragging_ = true;
        dragChanged(at);
        // Consumed, so the watched widget sees no moves once dragging has started.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The release always passes on; a press that never crossed the threshold ends without
        // dragEnded.
        if (pressLocation_) {
            pressLocation_.reset();
            if (dragging_) {
                dragging_ = false;
                dragEnded();
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace stagewright
