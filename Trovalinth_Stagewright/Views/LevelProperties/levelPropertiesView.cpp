/*
 * Builds the level properties panel and shows it as a window-modal dialog: a header strip of tab
 * cells above a content area whose widget is made anew on each selection. presentLevelProperties
 * makes the dialog, fitLevelPropertiesSheet gives it the shared actions and a watch on the
 * editor's tabs, and makeLevelPropertiesView builds levelPropertiesView, which hands seven tab
 * factories to levelPropertiesTabView. The presenter's Binding<bool> is the shared state: opening
 * sets it, Close clears it on the next event-loop turn, the wrapped setter closes the dialog, and
 * finished clears it. Pending edits are flushed through UpdatePass before a tab's content goes, on
 * hide, and when the dialog finishes.
 */
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/propertiesTabs.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

namespace {

using trovalinth::sceneObjectType;

// The band behind the header row: gray at 0.4 in the dark appearance, 0.1 in the light one.
class HeaderBand : public QWidget {
public:
    explicit HeaderBand(QWidget* parent) : QWidget(parent) {
        // The band repaints when the appearance changes so its gray follows it; `this` as context
        // ends the connection with the widget.
        connect(&Theme::instance(), &Theme::darkChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Theme::grayColor(Theme::isDark() ? 0.4 : 0.1));
    }
};

// A separator line: vertical in a frame of 2 x 40, or horizontal across the panel.
class Rule : public QWidget {
public:
    Rule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
        if (orientation == Qt::Vertical)
            setFixedSize(2, 40);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor line = Theme::color(ThemeRole::separator);
        // A vertical rule paints a one-pixel line in its middle column (x = 1 of the 2 x 40
        // frame); a horizontal one fills its whole 1-high rect.
        if (orientation_ == Qt::Vertical)
            p.fillRect(QRect(width() / 2, 0, 1, height()), line);
        else
            p.fillRect(rect(), line);
    }

private:
    Qt::Orientation orientation_;
};

} // namespace

// ---- levelPropertiesTabView

levelPropertiesTabView::levelPropertiesTabView(std::vector<levelPropertiesTab> tabs,
                                               Binding<bool> isPropertiesPresented, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), isPropertiesPresented_(std::move(isPropertiesPresented)) {
    setObjectName(QStringLiteral("levelPropertiesTabView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new HeaderBand(this);
    header_->setObjectName(QStringLiteral("levelPropertiesHeader"));
    auto* row = new QHBoxLayout(header_);
    // Top 10, leading 20, trailing 10, and 3 below. The cells sit 4 apart so that seven of them, the
    // divider and Close fit the panel's 800 points.
    row->setContentsMargins(20, 10, 10, 3);
    row->setSpacing(4);
    // Cells are pushed in tab order, so cells_[i] belongs to tabs_[i], which select() relies on
    // when marking the selected cell.
    for (size_t i = 0; i < tabs_.size(); ++i) {
        auto* cell = new HoverTile(tabs_[i].icon, {tabs_[i].title}, fontFor(TextStyle::callout),
                                   QSize(85, 80), 2, header_);
        cell->setObjectName(QStringLiteral("levelPropertiesCell%1").arg(i));
        const int index = static_cast<int>(i);
        // The index is copied as an int per cell, so each click selects its own tab.
        connect(cell, &HoverTile::clicked, this, [this, index] { select(index); });
        row->addWidget(cell, 0, Qt::AlignVCenter);
        cells_.push_back(cell);
    }
    // The stretch pushes the divider and Close to the trailing edge.
    row->addStretch(1);
    row->addWidget(new Rule(Qt::Vertical, header_), 0, Qt::AlignVCenter);
    close_ = new HoverTile(QStringLiteral("xmark.square"), {QStringLiteral("Close")},
                           fontFor(TextStyle::body), QSize(80, 80), 5, header_);
    close_->setObjectName(QStringLiteral("levelPropertiesClose"));
    connect(close_, &HoverTile::clicked, this, [this] { close(); });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    column->addWidget(header_);
    column->addWidget(new Rule(Qt::Horizontal, this));

    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("levelPropertiesContent"));
    contentLayout_ = new QVBoxLayout(holder);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 lets the content holder take all height the header and rule leave.
    column->addWidget(holder, 1);

    // With no tabs, content_ stays null and selection_ keeps 0.
    if (!tabs_.empty()) select(0);
}

void levelPropertiesTabView::select(int index) {
    // Out-of-range indexes are ignored, including every index when there are no tabs.
    if (index < 0 || index >= count()) return;
    // Edits made in the tab being left are stored before it goes.
    UpdatePass::shared().flush();
    selection_ = index;
    for (size_t i = 0; i < cells_.size(); ++i)
        cells_[i]->setSelected(static_cast<int>(i) == selection_);
    // content_ is a QPointer, so this is skipped on the first selection or once the old widget is
    // gone; the widget is released from UpdatePass before it is removed and scheduled for deletion
    // on the event loop.
    if (content_) {
        UpdatePass::shared().release(content_);
        content_->hide();
        contentLayout_->removeWidget(content_);
        content_->deleteLater();
    }
    const levelPropertiesTab& chosen = tabs_[static_cast<size_t>(index)];
    // A tab without a factory gets an empty widget; addWidget reparents the new content into the
    // holder.
    content_ = chosen.view ? chosen.view() : new QWidget;
    contentLayout_->addWidget(content_);
    content_->show();
}

void levelPropertiesTabView::close() {
    // The binding is copied into the queued call; with `this` as context, the call is dropped if
    // the strip is deleted first.
    Binding<bool> presented = isPropertiesPresented_;
    QTimer::singleShot(0, this, [presented] { presented.set(false); });
}

// One flag per cell, in tab order.
std::vector<bool> levelPropertiesTabView::hovered() const {
    std::vector<bool> flags;
    for (HoverTile* cell : cells_)
        flags.push_back(cell->isHovered());
    return flags;
}

bool levelPropertiesTabView::closeHovered() const {
    return close_->isHovered();
}

// ---- levelPropertiesView

levelPropertiesView::levelPropertiesView(Binding<bool> isPropertiesPresented, SceneSettings& sceneSettings,
                                         projectTabPtr selectedTab, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)) {
    setObjectName(QStringLiteral("levelPropertiesView"));
    // The factories capture the settings by pointer and the tab by shared pointer, so each content
    // made later edits the tab the panel was opened for.
    SceneSettings* settings = &sceneSettings_;
    const projectTabPtr tab = selectedTab_;
    // A templated lambda: View cannot be deduced, so each call spells make.template
    // operator()<View>().
    const auto make = [settings, tab]<class View>() {
        return std::function<QWidget*()>([settings, tab] { return new View(*settings, tab); });
    };
    // This order is the strip's order; index 0, Background, is selected first.
    std::vector<levelPropertiesTab> tabs{
        {QStringLiteral("Background"), QStringLiteral("app.background.dotted"),
         make.template operator()<propertiesBackgroundView>(), sceneObjectType::background},
        {QStringLiteral("Checkpoint"), QStringLiteral("flag.pattern.checkered"),
         make.template operator()<propertiesCheckpointView>(), sceneObjectType::checkpoint},
        {QStringLiteral("Coins"), QStringLiteral("bitcoinsign.circle"),
         make.template operator()<propertiesCoinsView>(), sceneObjectType::coin},
        {QStringLiteral("Shields"), QStringLiteral("shield"),
         make.template operator()<propertiesShieldsView>(), sceneObjectType::shield},
        {QStringLiteral("Artifacts"), QStringLiteral("scroll"),
         make.template operator()<propertiesArtifactsView>(), sceneObjectType::artifact},
        {QStringLiteral("Level end"), QStringLiteral("moonphase.waning.crescent"),
         make.template operator()<propertiesLevelEndView>(), sceneObjectType::levelEnd},
        {QStringLiteral("Phase end"), QStringLiteral("moonphase.full.moon"),
         make.template operator()<propertiesPhaseEndView>(), sceneObjectType::phaseEnd},
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    strip_ = new levelPropertiesTabView(std::move(tabs), std::move(isPropertiesPresented), this);
    layout->addWidget(strip_);
}

void levelPropertiesView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The flush is skipped while a pass is already running.
    if (!UpdatePass::shared().isRunning()) UpdatePass::shared().flush();
}

QWidget* makeLevelPropertiesView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                 Binding<bool> isPropertiesPresented) {
    // Without a tab nothing is built.
    if (!selectedTab) return nullptr;
    return new levelPropertiesView(std::move(isPropertiesPresented), sceneSettings, std::move(selectedTab));
}

std::vector<QPointer<QAction>>& levelPropertiesSheetActions() {
    // A function-local static, made on the first call and shared by every sheet.
    static std::vector<QPointer<QAction>> actions;
    return actions;
}

void fitLevelPropertiesSheet(QDialog* sheet, SceneSettings& sceneSettings, const projectTabPtr& tab) {
    // Actions already deleted leave null pointers here and are skipped.
    for (const QPointer<QAction>& action : levelPropertiesSheetActions())
        if (action) sheet->addAction(action);
    // Its level closed (Close Level from the sheet's own keys, say), the sheet goes too: nothing edited in
    // it could reach a file any more. Closed on the next turn, off the change of the tabs.
    const std::weak_ptr<projectTab> shown = tab;
    QObject::connect(
        &sceneSettings, &SceneSettings::projectTabsChanged, sheet,
        [sheet, &sceneSettings, shown] {
            const projectTabPtr level = shown.lock();
            const std::vector<projectTabPtr>& tabs = sceneSettings.projectTabs();
            // The sheet is rejected only while shown and when its tab has expired or is absent
            // from the editor's tabs, as after that level is closed.
            if (sheet->isVisible() && (!level || std::find(tabs.begin(), tabs.end(), level) == tabs.end()))
                sheet->done(QDialog::Rejected);
        },
        Qt::QueuedConnection);
}

QDialog* presentLevelProperties(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                Binding<bool> isPropertiesPresented, QWidget* parent) {
    // No tab: a set flag is cleared and nothing opens.
    if (!selectedTab) {
        if (isPropertiesPresented.get()) isPropertiesPresented.set(false);
        return nullptr;
    }
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("levelPropertiesSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The guard becomes null once the dialog is deleted, so the setter below never touches a
    // deleted dialog.
    QPointer<QDialog> guard(sheet);
    // Clearing the flag closes the sheet.
    Binding<bool> presented([isPropertiesPresented] { return isPropertiesPresented.get(); },
                            [isPropertiesPresented, guard](const bool& value) {
                                isPropertiesPresented.set(value);
                                // Close runs this: the flag is cleared, then done(Accepted)
                                // triggers finished, which finds the flag already false.
                                if (!value && guard && guard->isVisible()) guard->done(QDialog::Accepted);
                            });
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Called before selectedTab is moved into the view, while it still holds the tab.
    fitLevelPropertiesSheet(sheet, sceneSettings, selectedTab);
    // Never null here, since a missing tab returned above.
    QWidget* content = makeLevelPropertiesView(sceneSettings, std::move(selectedTab), presented);
    content->setParent(sheet);
    content->setFixedSize(levelPropertiesView::panelWidth, levelPropertiesView::panelHeight);
    layout->addWidget(content);
    sheet->setFixedSize(levelPropertiesView::panelWidth, levelPropertiesView::panelHeight);
    // However it is dismissed, edits still pending are stored and the presenter hears of it.
    QObject::connect(sheet, &QDialog::finished, sheet, [isPropertiesPresented] {
        UpdatePass::shared().flush();
        if (isPropertiesPresented.get()) isPropertiesPresented.set(false);
    });
    // The flag is set only when not already true, so an already-set flag is not set again.
    if (!isPropertiesPresented.get()) isPropertiesPresented.set(true);
    // open() shows the window-modal dialog and returns at once; the dialog is returned still
    // showing.
    sheet->open();
    return sheet;
}

} // namespace stagewright
