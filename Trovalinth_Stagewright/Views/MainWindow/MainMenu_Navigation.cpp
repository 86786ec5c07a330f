#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"

#include "Trovalinth_Stagewright/App/Alerts.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace stagewright {

// --- FloatingWindowController

namespace {

// Room around the content's plate that its shadow takes.
constexpr int shadowMargin = 6;

// The widget of the content that is drawn (its plate), else the content itself.
QWidget* plateOf(QWidget* content) {
    if (!content) return nullptr;
    if (auto* plate = content->findChild<QWidget*>(QStringLiteral("navigationPlate"))) return plate;
    return content;
}

// The panel's soft shadow.
constexpr qreal shadowBlur = 16;
constexpr QPointF shadowOffset(0, 2);
const QColor shadowColor(0, 0, 0, 90);

// The drop shadow of an image without the image: what a drop shadow effect draws under it. `origin` is
// where the shadow's top-left corner stands relative to the image's.
QImage dropShadowOf(const QPixmap& source, QPointF& origin) {
    const qreal ratio = source.devicePixelRatio();
    const QSizeF size = QSizeF(source.size()) / ratio;
    // The shadow is cast well below the image, apart from it, and taken from there.
    const qreal apart = size.height() + 4 * shadowBlur;
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(source);
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(shadowBlur);
    effect->setOffset(shadowOffset + QPointF(0, apart));
    effect->setColor(shadowColor);
    item->setGraphicsEffect(effect);
    const QRectF area(shadowOffset - QPointF(shadowBlur, shadowBlur),
                      size + QSizeF(2 * shadowBlur, 2 * shadowBlur));
    const QRectF whole = area.united(area.translated(0, apart));
    QImage both((whole.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    both.setDevicePixelRatio(ratio);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    scene.render(&painter, QRectF(QPointF(), whole.size()), whole);
    painter.end();
    const QRectF cast = area.translated(QPointF(0, apart) - whole.topLeft());
    QImage shadow = both.copy(QRectF(cast.topLeft() * ratio, cast.size() * ratio).toRect());
    shadow.setDevicePixelRatio(ratio);
    origin = area.topLeft();
    return shadow;
}

// The shadow under the floating panel's content. The panel stands over the scene view, so it is drawn
// again with every frame of the scene: the shadow is worked out once for each shape of the plate, and the
// content is drawn straight into the window (a drop shadow effect draws it into an image of its own and
// blurs that, each time).
class PanelShadow : public QGraphicsEffect {
public:
    explicit PanelShadow(QWidget* content) : QGraphicsEffect(content), content_(content) {}

    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.united(
            rect.translated(shadowOffset).adjusted(-shadowBlur, -shadowBlur, shadowBlur, shadowBlur));
    }

protected:
    void draw(QPainter* painter) override {
        QWidget* plate = plateOf(content_);
        const Shape shape{content_->size(), QRect(plate->mapTo(content_, QPoint(0, 0)), plate->size()),
                          painter->device()->devicePixelRatioF(), Theme::isDark()};
        if (shadow_.isNull() || shape != shape_) {
            QPoint at;
            const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad);
            shadow_ = dropShadowOf(source, origin_);
            origin_ += at;
            shape_ = shape;
        }
        painter->drawImage(origin_, shadow_);
        drawSource(painter);
    }

private:
    // What the shadow depends on: the content's size and the plate's place in it, at a pixel ratio, in
    // an appearance.
    struct Shape {
        QSize content;
        QRect plate;
        qreal ratio = 1;
        bool dark = false;
        bool operator==(const Shape&) const = default;
    };

    QWidget* content_;
    QImage shadow_;
    QPointF origin_;
    Shape shape_;
};

} // namespace

FloatingWindowController::FloatingWindowController(QPoint origin, QWidget* content, QObject* parent,
                                                   QWidget* host, QWidget* bounds)
    : QObject(parent), bounds_(bounds ? bounds : host), placed_(origin) {
    auto* panel = new QWidget(host);
    panel->setObjectName(QStringLiteral("floatingPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->hide();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content) {
        content->setParent(panel);
        content->setGraphicsEffect(new PanelShadow(content));
        layout->addWidget(content);
        // The plate grows and shrinks as the content collapses and expands: the mask follows it.
        if (QWidget* plate = plateOf(content); plate != content) plate->installEventFilter(this);
        content->installEventFilter(this);
        content_ = content;
    }
    panel->setGeometry(QRect(origin, QSize(panelWidth, panelHeight)));
    panel_ = panel;
    if (host) {
        panel->installEventFilter(this);
        if (bounds_) bounds_->installEventFilter(this);
    }
    layout->activate();
    updateMask();
}

FloatingWindowController::~FloatingWindowController() {
    delete panel_.data();
}

bool FloatingWindowController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == panel_) {
        // Moved by someone else (a drag): that is where the panel is placed now.
        if (type == QEvent::Move && !placing_) {
            placed_ = panel_->pos();
            place();
            placed_ = panel_->pos();
        }
    } else if (watched == bounds_) {
        if (type == QEvent::Resize || type == QEvent::Move) place();
    } else if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show ||
               type == QEvent::Hide || type == QEvent::LayoutRequest) {
        updateMask();
        place();
    }
    return QObject::eventFilter(watched, event);
}

void FloatingWindowController::updateMask() {
    if (!panel_) return;
    QWidget* plate = plateOf(content_);
    if (!plate) {
        panel_->clearMask();
        return;
    }
    const QRect visible(plate->mapTo(panel_.data(), QPoint(0, 0)), plate->size());
    panel_->setMask(QRegion(visible.adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin)));
}

void FloatingWindowController::place() {
    if (!panel_ || panel_->isWindow() || !panel_->isVisible() || !bounds_ || placing_) return;
    QWidget* parent = panel_->parentWidget();
    // Not laid out yet: the panel stays where it is.
    if (bounds_->size().isEmpty() || (bounds_ != parent && !parent->isAncestorOf(bounds_))) return;
    const QRect area(bounds_->mapTo(parent, QPoint(0, 0)), bounds_->size());
    const QRect visible = panel_->mask().boundingRect();
    QPoint at = placed_;
    if (!visible.isEmpty()) {
        // The origin along one axis that keeps [origin + offset, + length) inside [low, high], the low
        // edge winning when it does not fit.
        const auto keep = [](int origin, int offset, int length, int low, int high) {
            return std::max(low, std::min(origin + offset + length - 1, high) - length + 1) - offset;
        };
        at.setX(keep(at.x(), visible.x(), visible.width(), area.left(), area.right()));
        at.setY(keep(at.y(), visible.y(), visible.height(), area.top(), area.bottom()));
    }
    if (at == panel_->pos()) return;
    placing_ = true;
    panel_->move(at);
    placing_ = false;
}

void FloatingWindowController::orderFront() {
    if (!panel_) return;
    panel_->show();
    panel_->raise();
    panel_->layout()->activate();
    updateMask();
    place();
}

void FloatingWindowController::orderOut() {
    if (!panel_) return;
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
    scroll_ = new ScrollArea(this);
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
    scroll_->viewport()->installEventFilter(this);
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

SegmentedControlView::Row SegmentedControlView::makeRow() {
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
    return row;
}

void SegmentedControlView::rebuild() {
    // Tabs that went: their rows go, or serve the tabs that came (a level opened in place of the
    // untitled tab takes that tab's row rather than a row made, styled and laid out anew). Tabs that
    // came and found no such row: new rows. Then the rows in list order.
    QHash<QString, Row> kept;
    std::vector<projectTabPtr> came;
    for (const auto& tab : settings_.projectTabs()) {
        const QString k = key(tab->id());
        auto it = rows_.find(k);
        if (it != rows_.end()) {
            kept.insert(k, *it);
            rows_.erase(it);
            continue;
        }
        came.push_back(tab);
    }
    for (const projectTabPtr& tab : came) {
        Row row;
        if (!rows_.isEmpty()) {
            row = *rows_.begin();
            rows_.erase(rows_.begin());
            // The row's clicks go to the tab that takes it.
            disconnect(row.button, &QToolButton::clicked, this, nullptr);
            disconnect(row.close, &QToolButton::clicked, this, nullptr);
        } else {
            row = makeRow();
        }
        const UUID id = tab->id();
        connect(row.button, &QToolButton::clicked, this, [this, id] {
            selectTab(id);
            UpdatePass::shared().request();
        });
        connect(row.close, &QToolButton::clicked, this, [this, id] {
            requestClose(id);
            UpdatePass::shared().request();
        });
        kept.insert(key(id), row);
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
    for (const auto& tab : settings_.projectTabs()) {
        QWidget* box = rows_.value(key(tab->id())).box;
        row_->insertWidget(index++, box, 0, Qt::AlignVCenter);
        // Shown now, not at the event loop's next turn: a row still hidden takes no room in the width
        // measured below, and would be squeezed into what the others left.
        box->show();
    }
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
    bool resized = false;
    // Restyled only when the look changed: a new style sheet repolishes the whole row.
    if (row.box->styleSheet() != sheet) {
        row.box->setStyleSheet(sheet);
        row.close->setIcon(symbolIcon(QStringLiteral("xmark"), SymbolMode::monochrome, fore));
        resized = true;
    }
    row.box->setContentsMargins(4, 0, 0, 0);
    const QString title =
        QString::fromStdString(tab.name()) + (tab.isProjectDirty() ? QStringLiteral("*") : QString());
    if (row.button->text() != title) {
        row.button->setText(title);
        resized = true;
    }
    // The strip measures the rows at once: a row whose title or style changed has its size taken
    // afresh, not from what its layout last reported.
    if (resized) row.box->updateGeometry();
}

void SegmentedControlView::refresh() {
    for (const auto& tab : settings_.projectTabs()) {
        auto it = rows_.find(key(tab->id()));
        if (it != rows_.end()) styleRow(*tab, *it);
    }
    content_->adjustSize();
    content_->setFixedWidth(std::max(scroll_->viewport()->width(), row_->sizeHint().width()));
    content_->setFixedHeight(std::max(scroll_->viewport()->height(), row_->sizeHint().height()));
    // The selected tab is in view: one chosen, opened or made while the tabs overflow the strip is
    // scrolled to, and kept there as titles change width. A strip the user scrolled stays where it is
    // until then.
    const auto selected = rows_.find(key(settings_.tabSelected()));
    if (selected == rows_.end()) return;
    if (shownSelection_ == settings_.tabSelected() && shownWidth_ == content_->width()) return;
    shownSelection_ = settings_.tabSelected();
    shownWidth_ = content_->width();
    row_->activate();
    scroll_->ensureWidgetVisible(selected->box, 8, 0);
}

bool SegmentedControlView::eventFilter(QObject* watched, QEvent* event) {
    // The strip shows no scroll bar: a wheel turned over it scrolls the tabs sideways.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 2 : wheel->pixelDelta();
        QScrollBar* bar = scroll_->horizontalScrollBar();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SegmentedControlView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

} // namespace stagewright
