// The shared pieces of the command bars: the round button, the menu rows, the backdrop, the side popover
// and the bar that holds them.
#include "Trovalinth_Stagewright/Views/MainWindow/CommandBarPieces.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/DelayScheduler.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace stagewright {

namespace {

// A soft shadow around a shape: rings of falling opacity out to the radius.
void paintShadow(QPainter& p, const QPainterPath& shape, qreal radius, QColor color) {
    // A radius of zero or less draws nothing, so a caller can turn the shadow off by passing 0.
    if (radius <= 0) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    // There is one ring per pixel of radius, and never fewer than two. A radius of 8 gives 8
    // rings, and a radius of 3 gives 3.
    const int steps = std::max(2, int(std::ceil(radius)));
    const qreal base = color.alphaF();
    // The rings go from the widest to the narrowest, so the narrower and darker strokes land on
    // top of the wider, fainter ones.
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        QColor c = color;
        // Alpha falls with the square of the ring's distance. The outermost ring (t = 1) is fully
        // transparent. With radius 8 and alpha 128, the innermost ring (t = 0.125) gets about 0.50
        // × 0.77 × 0.6 ≈ 0.23.
        c.setAlphaF(base * (1 - t) * (1 - t) * 0.6);
        // The stroke is centred on the outline, so half its width lies outside the shape. The ring
        // therefore reaches radius × t beyond the edge.
        p.setPen(QPen(c, 2 * radius * t, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(shape);
    }
    p.restore();
}

} // namespace

// --- CrossPlatformRoundButton

CrossPlatformRoundButton::CrossPlatformRoundButton(const QString& systemName, double size,
                                                   ThemeColor background, double idleOpacity,
                                                   double idleDelay, std::function<void()> action,
                                                   QWidget* parent)
    : QAbstractButton(parent), systemName_(systemName), size_(size), background_(background),
      idleOpacity_(idleOpacity), idleDelay_(idleDelay), action_(std::move(action)) {
    setObjectName(QStringLiteral("roundButton"));
    setAccessibleName(systemName);
    setFocusPolicy(Qt::NoFocus);
    // The button never takes keyboard focus, so a click on it leaves focus where it was.
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    // The widget is the disc plus the shadow margin on every side. A size of 60 gives 60 + 2 × 10
    // = 80 pixels square.
    const int side = int(std::ceil(size_)) + 2 * shadowMargin;
    setFixedSize(side, side);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click only runs the action, and does nothing when the action is empty. Opacity is left
        // to enter and leave.
        if (action_) action_();
    });
}

CrossPlatformRoundButton::~CrossPlatformRoundButton() {
    // A pending fade is cancelled so the scheduler drops its entry. The callback's QPointer also
    // keeps a late call from reaching a deleted button.
    if (idleTask_) DelayScheduler::shared()->cancel(idleTask_);
}

QSize CrossPlatformRoundButton::sizeHint() const {
    const int side = int(std::ceil(size_)) + 2 * shadowMargin;
    return {side, side};
}

void CrossPlatformRoundButton::scheduleIdle() {
    auto& scheduler = DelayScheduler::shared();
    // Cancelling first keeps at most one fade pending, so each call restarts the full idleDelay
    // period. It does not stop a running fade or restore the opacity.
    if (idleTask_) scheduler->cancel(idleTask_);
    // The task holds a QPointer rather than this, so a task that fires after the button is gone
    // does nothing.
    QPointer<CrossPlatformRoundButton> self(this);
    idleTask_ = scheduler->schedule(idleDelay_, [self] {
        if (self) self->becomeIdle();
    });
}

void CrossPlatformRoundButton::wake() {
    if (idleTask_) {
        DelayScheduler::shared()->cancel(idleTask_);
        idleTask_ = 0;
    }
    // A fade half-way through is stopped before the opacity is set. Otherwise its next step would
    // pull the button back down.
    if (fade_) fade_->stop();
    isActive_ = true;
    setOpacity(1.0);
    // Waking also starts a new idle period, so the button fades again after idleDelay even if the
    // pointer stays over it.
    scheduleIdle();
}

void CrossPlatformRoundButton::becomeIdle() {
    // The task has just fired, so its id is cleared and hasPendingIdle turns false.
    idleTask_ = 0;
    isActive_ = false;
    if (!Theme::animationsEnabled()) {
        setOpacity(idleOpacity_);
        return;
    }
    // The animation is made on the first fade and reused afterwards. The connection to setOpacity
    // is made only once.
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        fade_->setEasingCurve(QEasingCurve::OutCubic);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setOpacity(v.toReal()); });
    }
    fade_->stop();
    fade_->setDuration(int(fadeSeconds * 1000));
    // The fade starts from the current opacity, not from 1, so the transition stays smooth when a
    // fade is restarted. It runs over fadeSeconds, which is 1000 ms.
    fade_->setStartValue(opacity_);
    fade_->setEndValue(idleOpacity_);
    fade_->start();
}

void CrossPlatformRoundButton::setOpacity(qreal opacity) {
    // An unchanged value skips the repaint. Every changed value invalidates the cached pixmap,
    // because opacity is part of PaintedLook.
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
}

void CrossPlatformRoundButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    wake();
}

void CrossPlatformRoundButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    // Leaving restarts the idle period without waking the button, so a dimmed button stays dim.
    scheduleIdle();
}

void CrossPlatformRoundButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    // Showing starts the first idle period, so a new button fades on its own even if the pointer
    // never reaches it.
    scheduleIdle();
}

bool CrossPlatformRoundButton::hitButton(const QPoint& pos) const {
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    // Only the round disc takes clicks, not the square shadow margin. With size 60 in an 80
    // widget, the point (40,12) lies 28 from the centre and hits; the point (10,10) lies about 42
    // away and misses.
    return std::hypot(d.x(), d.y()) <= size_ / 2;
}

void CrossPlatformRoundButton::paintEvent(QPaintEvent*) {
    // The button sits over the scene view, so it is painted again with every frame of the scene: what it
    // drew is kept until its look changes (its shadow alone is eight wide antialiased strokes).
    const QColor fill = background_.resolve();
    // The pixmap is made in device pixels so it stays sharp. An 80-pixel button at ratio 2 gets a
    // 160×160 pixmap.
    const qreal ratio = devicePixelRatioF();
    const PaintedLook look{fill.rgba(), opacity_, isDown(), ratio};
    // The pixmap is painted again only when one of its inputs changes: the resolved theme fill,
    // the opacity (each step of a fade), the pressed state, or the screen's pixel ratio.
    if (painted_.isNull() || look != paintedLook_) {
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintButton(p, fill);
        p.end();
        painted_ = std::move(pixmap);
        paintedLook_ = look;
    }
    QPainter(this).drawPixmap(0, 0, painted_);
}

void CrossPlatformRoundButton::paintButton(QPainter& p, const QColor& fill) const {
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity is set on the painter, so the shadow, rim and symbol all fade together with the
    // disc.
    p.setOpacity(opacity_);
    const QRectF disc(QRectF(rect()).center() - QPointF(size_ / 2, size_ / 2), QSizeF(size_, size_));
    QPainterPath circle;
    circle.addEllipse(disc);
    // The shadow is drawn first, so the disc covers the inner half of its strokes.
    paintShadow(p, circle, 8, QColor(0, 0, 0, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    // A faint white sheen, then the rim in the fill colour.
    p.setBrush(QColor(255, 255, 255, 38));
    p.drawEllipse(disc.adjusted(1.5, 1.5, -1.5, -1.5));
    QColor rim = fill;
    rim.setAlphaF(0.35);
    p.setPen(QPen(rim, 1));
    p.setBrush(Qt::NoBrush);
    // The 1-pixel rim is inset by half a pixel so the stroke stays inside the disc's edge.
    p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    // The glyph is about 0.45 of the diameter. For a 60-pixel disc that is about 26.7.
    const qreal glyph = size_ * 0.33 * 1.35;
    const QRectF symbol(disc.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    paintSymbol(p, symbol, systemName_, Qt::white);
    // While the button is pressed, a translucent black disc darkens everything painted beneath it.
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(disc);
    }
}

// --- MenuItem

MenuItem::MenuItem(const QString& iconName, const QString& text, bool reverse, bool isDark,
                   std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), iconName_(iconName), reverse_(reverse), isDark_(isDark) {
    setText(text);
    setObjectName(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setFont(Theme::font(TextStyle::body));
    // The size is fixed at 230 × 58 whatever the text. Long text is elided in paintEvent.
    setFixedSize(sizeHint());
    // The action moves into the lambda, and an empty action makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize MenuItem::sizeHint() const {
    // The icon and its shadow.
    return {rowWidth, iconSize + 8};
}

void MenuItem::setIsDark(bool dark) {
    if (isDark_ == dark) return;
    isDark_ = dark;
    update();
}

QRect MenuItem::iconRect() const {
    // The icon is centred vertically: (58 − 50) / 2 = 4. Reversed, it sits at x = 4; otherwise it
    // sits at 230 − 4 − 50 = 176.
    const int y = (height() - iconSize) / 2;
    return reverse_ ? QRect(4, y, iconSize, iconSize) : QRect(width() - 4 - iconSize, y, iconSize, iconSize);
}

QRect MenuItem::plateRect() const {
    const QFontMetrics metrics(font());
    const int padding = 10;
    const int plateHeight = metrics.height() + 6;
    // The widest the plate can get is 230 − 50 − 8 − 8 − 4 = 160.
    const int maxWidth = width() - iconSize - 8 - 8 - 4;
    // The advance is rounded down; a pixel more keeps the text whole.
    const int w = std::min(maxWidth, metrics.horizontalAdvance(text()) + 1 + 2 * padding);
    const int y = (height() - plateHeight) / 2;
    const QRect icon = iconRect();
    // Continuing the example, a reversed row starts the plate at 53 + 1 + 8 = 62. Otherwise the
    // plate ends 8 short of the icon, at x = 176 − 8 − 101 = 67.
    return reverse_ ? QRect(icon.right() + 1 + 8, y, w, plateHeight)
                    : QRect(icon.left() - 8 - w, y, w, plateHeight);
}

bool MenuItem::hitButton(const QPoint& pos) const {
    // Clicks in the gap between plate and icon, or in the empty rest of the row, do not press the
    // row.
    return plateRect().contains(pos) || iconRect().contains(pos);
}

void MenuItem::appear(bool animated) {
    // A running slide is stopped first, so a second call starts over cleanly.
    if (appearAnimation_) appearAnimation_->stop();
    if (!animated || !Theme::animationsEnabled()) {
        appear_ = 1.0;
        update();
        return;
    }
    if (!appearAnimation_) {
        appearAnimation_ = new QVariantAnimation(this);
        // The slide lasts 350 ms and eases out.
        appearAnimation_->setDuration(350);
        appearAnimation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(appearAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            appear_ = v.toReal();
            update();
        });
    }
    // The row is set to hidden before the animation starts, so a paint before its first step does
    // not flash the row in place.
    appear_ = 0;
    appearAnimation_->setStartValue(0.0);
    appearAnimation_->setEndValue(1.0);
    appearAnimation_->start();
}

void MenuItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(appear_);
    // At appear 0 the row is drawn a full height (58) lower and fully transparent. At 0.5 it is 29
    // lower and half opaque.
    p.translate(0, (1 - appear_) * height());
    const QColor plate = isDark_ ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 179);
    // The plate and content colours swap between the two modes, so the text always contrasts with
    // its plate.
    const QColor content = isDark_ ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 102);
    const QColor shadow(0, 0, 0, 84);
    // The translucent fill lies on the window's own background, so that the column reads the same over
    // the scene (its arrows and elements) as over the empty window.
    const QColor ground = Theme::color(ThemeRole::settingsV1, isDark_);
    // Each shape gets the window's ground first and the translucent plate over it.
    const auto fill = [&](const QPainterPath& path) {
        p.setPen(Qt::NoPen);
        p.setBrush(ground);
        p.drawPath(path);
        p.setBrush(plate);
        p.drawPath(path);
    };

    const QRect plateBox = plateRect();
    QPainterPath platePath;
    platePath.addRoundedRect(QRectF(plateBox), 8, 8);
    paintShadow(p, platePath, 3, shadow);
    fill(platePath);
    p.setPen(content);
    p.setFont(font());
    const QRect textBox = plateBox.adjusted(10, 0, -10, 0);
    const QFontMetrics metrics(font());
    // An unclipped plate has exactly advance + 1 of room inside its 10-pixel padding, so its text
    // is drawn whole. Only at the 160 cap is text elided. For example, an advance of 200 gets a
    // 140-pixel box and is cut with an ellipsis.
    const QString shown = metrics.horizontalAdvance(text()) <= textBox.width() + 1
                              ? text()
                              : metrics.elidedText(text(), Qt::ElideRight, textBox.width());
    // The box is widened by a pixel on each side so a rounded-down advance is not clipped by
    // drawText.
    p.drawText(textBox.adjusted(-1, 0, 1, 0), Qt::AlignCenter, shown);

    const QRect iconBox = iconRect();
    QPainterPath disc;
    disc.addEllipse(QRectF(iconBox));
    paintShadow(p, disc, 5, shadow);
    fill(disc);
    // The glyph follows the theme's title size, so it scales with the text settings.
    const int glyph = Theme::pixelSize(TextStyle::title) + 6;
    const QRectF symbol(QRectF(iconBox).center() - QPointF(glyph / 2.0, glyph / 2.0), QSizeF(glyph, glyph));
    paintSymbol(p, symbol, iconName_, content, SymbolMode::monochrome, content);
    if (isDown()) {
        // A press darkens both the plate and the icon, since either of them can take the click.
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawPath(platePath);
        p.drawPath(disc);
    }
}

// --- PopoutBackdrop

PopoutBackdrop::PopoutBackdrop(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popoutBackdrop"));
    // The backdrop starts hidden, and setShowMenuItems shows it together with the column.
    hide();
}

void PopoutBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::grayColor(0.3));
}

void PopoutBackdrop::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from going up to the parent, so the release comes back to the
    // backdrop.
    event->accept();
}

void PopoutBackdrop::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Only a left-button release inside the backdrop closes the column. A press dragged out of it
    // and released elsewhere does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

// --- SidePopover

SidePopover::SidePopover(bool survivesAlerts, QWidget* parent)
    : QWidget(parent,
              survivesAlerts ? Qt::Tool | Qt::FramelessWindowHint : Qt::Popup | Qt::FramelessWindowHint),
      survivesAlerts_(survivesAlerts) {
    setObjectName(QStringLiteral("popover"));
    // The background is left translucent so the corners outside the rounded panel in paintEvent
    // stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The one-pixel margin keeps the content off the separator border painted in paintEvent.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // A Popup closes itself on an outside click, but a Tool window does not. Only the tool variant
    // watches the whole application's mouse presses.
    if (survivesAlerts_) qApp->installEventFilter(this);
}

SidePopover::~SidePopover() {
    // The filter is removed so the application stops calling a deleted object.
    if (survivesAlerts_) qApp->removeEventFilter(this);
}

void SidePopover::setContent(QWidget* content) {
    if (content_) {
        // Its watchers stop now; the widget goes once the event that closed it is done.
        UpdatePass::shared().release(content_);
        content_->hide();
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    // A null content leaves the popover empty, sized by adjustSize to its margins only.
    if (content) {
        content->setParent(this);
        layout()->addWidget(content);
    }
    adjustSize();
}

void SidePopover::showBeside(QWidget* anchor) {
    // Sizes are right once the content has its style.
    ensurePolished();
    if (content_) content_->ensurePolished();
    if (layout()) layout()->activate();
    adjustSize();
    // The size is taken from the hints rather than from the current size, and is never smaller
    // than the minimum hint.
    const QSize box = sizeHint().expandedTo(minimumSizeHint());
    resize(box);
    QPoint at;
    QRect room;
    if (anchor) {
        const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        at = QPoint(a.right() + 10, a.center().y() - box.height() / 2);
        QScreen* screen = anchor->screen();
        room = screen ? screen->availableGeometry() : QRect();
        // If the popover would run off the screen's right edge, it flips to the anchor's left. For
        // example, with an anchor spanning x 100–329, a box 300 wide and a screen right edge at
        // 600, x = 339 would end at 639. The box moves to 100 − 10 − 300 = −210, and the check
        // below then raises that to the screen's left edge.
        if (room.isValid() && at.x() + box.width() > room.right()) at.setX(a.left() - 10 - box.width());
    }
    if (room.isValid()) {
        // The max keeps the range valid when the box is taller than the screen: the popover then
        // sits at the top.
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - box.height())));
        at.setX(std::max(at.x(), room.left()));
    }
    move(at);
    show();
    raise();
    // Only the popup variant takes activation, which it needs to receive Escape. The tool variant
    // leaves the active window as it was.
    if (!survivesAlerts_) activateWindow();
}

void SidePopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::isDark();
    QColor fill = Theme::color(ThemeRole::windowBackground);
    // In dark mode the panel is lightened by 18%, so it stands out from the window behind it.
    fill = dark ? fill.lighter(118) : fill;
    p.setPen(QPen(Theme::color(ThemeRole::separator), 1));
    p.setBrush(fill);
    // The half-pixel inset puts the 1-pixel border on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void SidePopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Other keys go to the base class, which passes them up the chain.
    QWidget::keyPressEvent(event);
}

void SidePopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // onHidden runs on every hide: on Escape, on an outside click in the filter, and on the
    // popup's own closing.
    if (onHidden) onHidden();
}

bool SidePopover::owns(QWidget* widget) const {
    // The widget counts as owned when it is this popover or any descendant of it.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

bool SidePopover::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on qApp and so sees every object's events. Objects that are not widgets are
    // skipped before the cast.
    if (isVisible() && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Alerts opened from the popover are its own children: clicks in them keep it open.
        if (!owns(widget)) hide();
    }
    // The press is never consumed here, so the outside click still reaches the widget it was aimed
    // at.
    return QWidget::eventFilter(watched, event);
}

// --- PopoutBar

PopoutBar::PopoutBar(SceneSettings& settings, QWidget* host, QWidget* parent)
    : QWidget(parent), settings_(settings), host_(host) {
    // When there is a host, the backdrop is the host's child so it can lie over the window, not
    // just over the bar. A click on it closes the column without animation.
    backdrop_ = new PopoutBackdrop(host ? host : this);
    backdrop_->onClick = [this] { toggleColumn(false); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("commandColumn"));
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setSpacing(8);
    column_->hide();
    layout->addWidget(column_);
    roundButton_ = new CrossPlatformRoundButton(
        QStringLiteral("plus"), 60, ThemeColor::of(ThemeRole::accent), 0.2, 3.0,
        [this] { toggleColumn(true); }, this);
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] { applyDark(); });
    // Escape closes an open column, as a click on the backdrop does, wherever the window's focus is.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WindowShortcut);
    // The shortcut stays off while the column is closed, so Escape reaches the rest of the window.
    escape_->setEnabled(false);
    const auto close = [this] {
        if (showMenuItems_) toggleColumn(false);
    };
    connect(escape_, &QShortcut::activated, this, close);
    // Both signals run close, so a second Escape shortcut in the same window does not leave the
    // column open.
    connect(escape_, &QShortcut::activatedAmbiguously, this, close);
}

PopoutBar::~PopoutBar() {
    // A backdrop parented to the host would outlive the bar, so it is deleted here. The QPointer
    // is null if the host has already deleted it.
    if (backdrop_ && backdrop_->parent() != this) delete backdrop_;
}

// This is called after the subclass has added its rows, because leading() is pure virtual and
// cannot be called from the base constructor. Rows added after this call get no alignment.
void PopoutBar::finishLayout() {
    const Qt::Alignment side = leading() ? Qt::AlignLeft : Qt::AlignRight;
    // The inset is 10 + 5 = 15, which places the rows inward of the button's shadow margin.
    const int inset = CrossPlatformRoundButton::shadowMargin + 5;
    columnLayout_->setContentsMargins(leading() ? inset : 0, 0, leading() ? 0 : inset, 0);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(roundButton_, 0, side | Qt::AlignBottom);
    for (MenuItem* item : rows_)
        columnLayout_->setAlignment(item, side);
}

MenuItem* PopoutBar::addRow(const QString& icon, const QString& text, std::function<void()> action) {
    // Rows on a leading bar are reversed, so their icons face the window's edge. Each row starts
    // in the current dark setting.
    auto* item = new MenuItem(icon, text, leading(), settings_.isDark(), std::move(action), column_);
    columnLayout_->addWidget(item);
    rows_.push_back(item);
    return item;
}

void PopoutBar::addGap(int height) {
    // An empty item of its own, with the column's spacing on both sides.
    auto* gap = new QWidget(column_);
    // The gap is 1 pixel wide, so it adds height only. A gap of 10 puts 8 + 10 + 8 = 26 between
    // the rows around it.
    gap->setFixedSize(1, height);
    columnLayout_->addWidget(gap);
}

MenuItem* PopoutBar::row(const QString& text) const {
    for (MenuItem* item : rows_)
        if (item->text() == text) return item;
    return nullptr;
}

void PopoutBar::applyDark() {
    for (MenuItem* item : rows_)
        item->setIsDark(settings_.isDark());
}

FloatingWindowController* PopoutBar::controller() const {
    // The result is nullptr when no controller is set, or when it is of another type.
    return qobject_cast<FloatingWindowController*>(settings_.floatingWindowController());
}

void PopoutBar::flipFloatingPanel() {
    FloatingWindowController* panel = controller();
    if (panel) panel->toggleVisible();
}

void PopoutBar::setShowMenuItems(bool show, bool animated) {
    showMenuItems_ = show;
    // The column, backdrop and Escape shortcut always change together, so none of them is left
    // open or active alone.
    column_->setVisible(show);
    backdrop_->setVisible(show);
    escape_->setEnabled(show);
    // Only opening animates the rows. Closing hides the column at once.
    if (show) {
        for (MenuItem* item : rows_)
            item->appear(animated);
    }
    // Opening or closing changes the bar's height, so the window places the bar again.
    emit placementChanged();
}

void PopoutBar::toggleColumn(bool animated) {
    setShowMenuItems(!showMenuItems_, animated);
    // If the user hid the panel by hand, only the column changes.
    if (settings_.menuHiddenByButton()) return;
    // The panel is flipped rather than set, so it stays in step only while opening and closing
    // alternate through this method.
    settings_.setPopoutMenuDisplayed(!settings_.popoutMenuDisplayed());
    flipFloatingPanel();
}

} // namespace stagewright
