#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"

#include "Trovalinth_Stagewright/App/Alerts.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

// --- FloatingWindowController

FloatingWindowController::FloatingWindowController(QPoint origin, QWidget* content, QObject* parent)
    : QObject(parent) {
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::WindowDoesNotAcceptFocus);
    panel->setObjectName(QStringLiteral("floatingPanel"));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(panel);
    // Room for the shadow around the content.
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        content->setParent(panel);
        auto* shadow = new QGraphicsDropShadowEffect(content);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 90));
        content->setGraphicsEffect(shadow);
        layout->addWidget(content);
    }
    panel->setGeometry(QRect(origin, QSize(panelWidth, panelHeight)));
    panel_ = panel;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &FloatingWindowController::applicationStateChanged);
}

FloatingWindowController::~FloatingWindowController() {
    delete panel_.data();
}

void FloatingWindowController::orderFront() {
    if (!panel_) return;
    hiddenWhileInactive_ = false;
    panel_->show();
    panel_->raise();
}

void FloatingWindowController::orderOut() {
    if (!panel_) return;
    hiddenWhileInactive_ = false;
    panel_->hide();
}

void FloatingWindowController::toggleVisible() {
    setIsVisible(!isVisible_);
    if (isVisible_)
        orderFront();
    else
        orderOut();
}

void FloatingWindowController::showWindow() {
    orderFront();
}

void FloatingWindowController::applicationStateChanged(Qt::ApplicationState state) {
    if (!panel_) return;
    if (state == Qt::ApplicationActive) {
        if (hiddenWhileInactive_) {
            hiddenWhileInactive_ = false;
            panel_->show();
            panel_->raise();
        }
    } else if (panel_->isVisible()) {
        panel_->hide();
        hiddenWhileInactive_ = true;
    }
}

// --- SegmentedControlView

namespace {

QString key(const UUID& id) {
    return QString::fromStdString(id.uuidString());
}

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

SegmentedControlView::SegmentedControlView(SceneSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("projectTabStrip"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    row_ = new QHBoxLayout(content_);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    row_->addStretch(1);
    row_->addStretch(1);
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false); // setWidget turned it on
    outer->addWidget(scroll_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto& pass = UpdatePass::shared();
    pass.follow(&settings_, &SceneSettings::tabSelectedChanged);
    pass.follow(&settings_, &SceneSettings::projectTabsChanged);
    pass.structure(this, "tab strip", [this] { rebuild(); });
    pass.watch(
        this, "tabSelected", [this] { return settings_.tabSelected(); },
        [this](const UUID&, const UUID& id) { selectedTabChanged(id); });
    pass.present(this, [this] { refresh(); });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { refresh(); });
}

SegmentedControlView::~SegmentedControlView() {
    for (auto& [tab, connection] : tabConnections_)
        disconnect(connection);
    UpdatePass::shared().release(this);
}

QToolButton* SegmentedControlView::tabButton(const UUID& id) const {
    auto it = rows_.find(key(id));
    return it == rows_.end() ? nullptr : it->button;
}

QToolButton* SegmentedControlView::closeBox(const UUID& id) const {
    auto it = rows_.find(key(id));
    return it == rows_.end() ? nullptr : it->close;
}

std::vector<UUID> SegmentedControlView::buttonIds() const {
    std::vector<UUID> ids;
    for (int i = 0; i < row_->count(); ++i) {
        QWidget* w = row_->itemAt(i)->widget();
        if (!w) continue;
        for (const auto& tab : settings_.projectTabs())
            if (rows_.value(key(tab->id())).box == w) ids.push_back(tab->id());
    }
    return ids;
}

void SegmentedControlView::selectTab(const UUID& id) {
    settings_.setTabSelected(id);
}

void SegmentedControlView::selectedTabChanged(const UUID& id) {
    const auto& tabs = settings_.projectTabs();
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const projectTabPtr& t) { return t->id() == id; });
    settings_.setSelectedProjectTab(it == tabs.end() ? nullptr : *it);
    settings_.setNodeListItemSelected("");
}

void SegmentedControlView::requestClose(const UUID& id) {
    const auto& tabs = settings_.projectTabs();
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const projectTabPtr& t) { return t->id() == id; });
    if (it != tabs.end() && (*it)->isProjectDirty()) {
        sceneToClose_ = id;
        if (alert_) return; // one alert at a time; it now closes this tab
        QPushButton* discard = nullptr;
        QMessageBox* box = makeDiscardChangesAlert(this, &discard);
        connect(box, &QMessageBox::buttonClicked, this, [this, discard](QAbstractButton* b) {
            if (b == discard) discardAndClose();
            UpdatePass::shared().flush();
        });
        alert_ = box;
        box->open();
        return;
    }
    settings_.closeProjectTab(it == tabs.end() ? std::nullopt : std::optional<UUID>((*it)->id()));
}

void SegmentedControlView::discardAndClose() {
    settings_.closeProjectTab(sceneToClose_);
}

void SegmentedControlView::rebuild() {
    // Tabs that went: their rows go. Tabs that came: new rows. Then the rows in list order.
    QHash<QString, Row> kept;
    for (const auto& tab : settings_.projectTabs()) {
        const QString k = key(tab->id());
        auto it = rows_.find(k);
        if (it != rows_.end()) {
            kept.insert(k, *it);
            rows_.erase(it);
            continue;
        }
        Row row;
        row.box = new QWidget(content_);
        row.box->setObjectName(QStringLiteral("tab"));
        row.box->setAttribute(Qt::WA_StyledBackground);
        row.box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* h = new QHBoxLayout(row.box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        row.close = new QToolButton(row.box);
        row.close->setObjectName(QStringLiteral("closeBox"));
        row.close->setAutoRaise(true);
        row.close->setCursor(Qt::ArrowCursor);
        const int glyph = Theme::pixelSize(TextStyle::title3);
        row.close->setIconSize(QSize(glyph, glyph));
        row.close->setFixedSize(glyph + 8, glyph + 8);
        row.button = new QToolButton(row.box);
        row.button->setObjectName(QStringLiteral("tabTitle"));
        row.button->setAutoRaise(true);
        row.button->setFont(Theme::font(TextStyle::body));
        row.button->setFocusPolicy(Qt::NoFocus);
        row.close->setFocusPolicy(Qt::NoFocus);
        h->addWidget(row.close);
        h->addWidget(row.button);
        const UUID id = tab->id();
        connect(row.button, &QToolButton::clicked, this, [this, id] {
            selectTab(id);
            UpdatePass::shared().request();
        });
        connect(row.close, &QToolButton::clicked, this, [this, id] {
            requestClose(id);
            UpdatePass::shared().request();
        });
        kept.insert(k, row);
    }
    for (auto& gone : rows_) {
        UpdatePass::shared().release(gone.box);
        gone.box->deleteLater();
        gone.box->hide();
        row_->removeWidget(gone.box);
    }
    rows_ = std::move(kept);
    // Keep the tabs' own change signals followed (name and dirty flag redraw the titles).
    for (auto& [tab, connection] : tabConnections_)
        disconnect(connection);
    tabConnections_.clear();
    for (const auto& tab : settings_.projectTabs()) {
        auto c = connect(tab.get(), &projectTab::nameChanged, this, [this] { refresh(); });
        auto d = connect(tab.get(), &projectTab::isProjectDirtyChanged, this, [this] { refresh(); });
        tabConnections_.push_back({tab, c});
        tabConnections_.push_back({tab, d});
    }
    for (const auto& tab : settings_.projectTabs()) {
        QWidget* box = rows_.value(key(tab->id())).box;
        row_->removeWidget(box);
    }
    int index = 1; // after the leading stretch
    for (const auto& tab : settings_.projectTabs())
        row_->insertWidget(index++, rows_.value(key(tab->id())).box, 0, Qt::AlignVCenter);
    refresh();
}

void SegmentedControlView::styleRow(const projectTab& tab, Row& row) {
    const bool selected = settings_.tabSelected() == tab.id();
    QColor fill = Theme::color(ThemeRole::accent);
    fill.setAlphaF(selected ? 0.5 : 0.2);
    const ThemeColor fore = selected ? ThemeColor::of(ThemeRole::label) : ThemeColor::of(ThemeRole::accent);
    const QString sheet = QStringLiteral("#tab { background: %1; border-radius: 8px; margin-left: 4px; }"
                                         "QToolButton { border: none; background: transparent; color: %2; }"
                                         "#tabTitle { padding: 3px 16px 3px 0px; }")
                              .arg(rgba(fill), rgba(fore.resolve()));
    // Restyled only when the look changed: a new style sheet repolishes the whole row.
    if (row.box->styleSheet() != sheet) {
        row.box->setStyleSheet(sheet);
        row.close->setIcon(symbolIcon(QStringLiteral("xmark"), SymbolMode::monochrome, fore));
    }
    row.box->setContentsMargins(4, 0, 0, 0);
    const QString title =
        QString::fromStdString(tab.name()) + (tab.isProjectDirty() ? QStringLiteral("*") : QString());
    if (row.button->text() != title) row.button->setText(title);
}

void SegmentedControlView::refresh() {
    for (const auto& tab : settings_.projectTabs()) {
        auto it = rows_.find(key(tab->id()));
        if (it != rows_.end()) styleRow(*tab, *it);
    }
    content_->adjustSize();
    content_->setFixedWidth(std::max(scroll_->viewport()->width(), row_->sizeHint().width()));
    content_->setFixedHeight(std::max(scroll_->viewport()->height(), row_->sizeHint().height()));
}

void SegmentedControlView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

} // namespace stagewright
