/*
 * Builds the main window's two floating command bars. Each bar has a round button that fades
 * toward an idle opacity, and the button reveals a column of pill-shaped menu rows over a dimming
 * backdrop. PopoutBar owns the column, backdrop and button; subclasses add their rows and then
 * call finishLayout. popoutBarCommands sends save, duplicate, open and create actions through the
 * shared ShellDialogs into SceneSettings. popoutNavigationBarCommands opens About, Settings and
 * Properties sheets and three SidePopovers, and keeps the scene list in step with the selected tab
 * through UpdatePass. Toggling the column also flips the stored menu flag and the floating panel,
 * unless menuHiddenByButton is set.
 */
#include "Trovalinth_Stagewright/Views/MainWindow/CommandBars.h"
#include "Trovalinth_Stagewright/Views/Inspector/FloatingMenu.h"

#include "Trovalinth_Stagewright/App/ShellServices.h"
#include "Trovalinth_Stagewright/App/StagewrightApp.h"
#include "Trovalinth_Stagewright/App/TextDocument.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Views/Foundation/DelayScheduler.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/MainWindow/ScenePopovers.h"
#include "platform/foundation/output.h"

#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace stagewright {

namespace {

// A soft shadow around a shape: rings of falling opacity out to the radius.
void paintShadow(QPainter& p, const QPainterPath& shape, qreal radius, QColor color) {
    // A zero or negative radius draws nothing at all.
    if (radius <= 0) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    // There is one ring per pixel of radius, with at least two: radius 8 gives 8 rings and radius
    // 3 gives 3.
    const int steps = std::max(2, int(std::ceil(radius)));
    const qreal base = color.alphaF();
    // Rings go from the widest inward. Each stroke is centred on the outline, so a pen 2*radius*t
    // wide reaches radius*t outside the shape. The narrower, darker rings land on top of the wider
    // ones, so the shadow deepens toward the edge.
    for (int i = steps; i >= 1; --i) {
        const qreal t = qreal(i) / steps;
        QColor c = color;
        // Alpha falls off quadratically. With base about 0.5 and 8 steps, the outer ring (t=1)
        // gets 0, the ring at t=0.5 gets 0.5*0.25*0.6 = 0.075, and the innermost (t=0.125) gets
        // about 0.23.
        c.setAlphaF(base * (1 - t) * (1 - t) * 0.6);
        p.setPen(QPen(c, 2 * radius * t, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(shape);
    }
    p.restore();
}

// A location as a plain path: "file://" URL texts are decoded, paths are taken as they are.
QString plainPath(const std::string& location) {
    const QString text = QString::fromStdString(location);
    // Only texts starting with "file:" go through QUrl, so that their percent escapes are decoded.
    // Anything else, including a bare path containing '%', is returned unchanged.
    if (text.startsWith(QLatin1String("file:"))) return QUrl(text).toLocalFile();
    return text;
}

// How a URL describes itself: the file URL, percent-encoded.
std::string urlDescription(const std::string& location) {
    // Going through plainPath first means a bare path and a file URL for the same file give the
    // same fully encoded text in log lines.
    return QUrl::fromLocalFile(plainPath(location)).toString(QUrl::FullyEncoded).toStdString();
}

// Shared flat look for the small tool buttons: transparent until hovered or pressed, then a
// translucent grey wash.
QString toolButtonSheet() {
    return QStringLiteral(
        "QToolButton { border: none; border-radius: 6px; padding: 0px; background: transparent; }"
        "QToolButton:hover { background: rgba(128,128,128,51); }"
        "QToolButton:pressed { background: rgba(128,128,128,90); }");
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
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    // The widget is larger than the disc by shadowMargin on every side, so the shadow drawn in
    // paintEvent has room. A 60-wide button becomes 60 + 2*shadowMargin square.
    const int side = int(std::ceil(size_)) + 2 * shadowMargin;
    setFixedSize(side, side);
    // An empty std::function is skipped, so a button built without an action does nothing on
    // click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

CrossPlatformRoundButton::~CrossPlatformRoundButton() {
    // A pending idle task is cancelled here. The task also guards itself with a QPointer, so it
    // cannot reach a deleted button either way.
    if (idleTask_) DelayScheduler::shared()->cancel(idleTask_);
}

QSize CrossPlatformRoundButton::sizeHint() const {
    // Uses the same side as the constructor's fixed size, so the layout and the fixed size agree.
    const int side = int(std::ceil(size_)) + 2 * shadowMargin;
    return {side, side};
}

void CrossPlatformRoundButton::scheduleIdle() {
    auto& scheduler = DelayScheduler::shared();
    // Only one idle task exists at a time. Each call cancels the previous task, so the countdown
    // restarts from the full idleDelay_.
    if (idleTask_) scheduler->cancel(idleTask_);
    // The QPointer lets the delayed callback notice a button that was deleted before it fired.
    QPointer<CrossPlatformRoundButton> self(this);
    idleTask_ = scheduler->schedule(idleDelay_, [self] {
        if (self) self->becomeIdle();
    });
}

// Runs on hover. Any pending idle task and running fade are stopped, the button jumps to full
// opacity, and a fresh countdown begins.
void CrossPlatformRoundButton::wake() {
    if (idleTask_) {
        DelayScheduler::shared()->cancel(idleTask_);
        idleTask_ = 0;
    }
    if (fade_) fade_->stop();
    isActive_ = true;
    setOpacity(1.0);
    scheduleIdle();
}

void CrossPlatformRoundButton::becomeIdle() {
    // The task has already run, so its id is cleared first; the destructor and scheduleIdle will
    // then not try to cancel it.
    idleTask_ = 0;
    isActive_ = false;
    // With animations turned off, the idle opacity is applied at once.
    if (!Theme::animationsEnabled()) {
        setOpacity(idleOpacity_);
        return;
    }
    // The animation is created once, parented to the button, and reused for every later fade.
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        fade_->setEasingCurve(QEasingCurve::OutCubic);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setOpacity(v.toReal()); });
    }
    fade_->stop();
    fade_->setDuration(int(fadeSeconds * 1000));
    // The fade starts from the current opacity_, so a fade that begins mid-change continues
    // without a jump.
    fade_->setStartValue(opacity_);
    fade_->setEndValue(idleOpacity_);
    fade_->start();
}

void CrossPlatformRoundButton::setOpacity(qreal opacity) {
    // The button repaints only on a real change, so equal values coming from the animation cost no
    // repaint.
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
    // Leaving restarts the full idle countdown rather than fading at once.
    scheduleIdle();
}

void CrossPlatformRoundButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    // Showing starts the countdown, so a button nobody hovers fades after idleDelay_ seconds.
    scheduleIdle();
}

bool CrossPlatformRoundButton::hitButton(const QPoint& pos) const {
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    // Only points inside the disc count as hits; the shadow margin and the corners ignore clicks.
    // With size 60, a point 31 pixels from the centre misses.
    return std::hypot(d.x(), d.y()) <= size_ / 2;
}

void CrossPlatformRoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    // The disc is size_ wide and centred, leaving the shadow margin free on every side.
    const QRectF disc(QRectF(rect()).center() - QPointF(size_ / 2, size_ / 2), QSizeF(size_, size_));
    QPainterPath circle;
    circle.addEllipse(disc);
    // The shadow is drawn first, so the fill painted next covers the inner half of each ring.
    paintShadow(p, circle, 8, QColor(0, 0, 0, 128));
    const QColor fill = background_.resolve();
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
    p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    // The glyph side is about 0.45 of the disc: 60 * 0.33 * 1.35 ≈ 26.7.
    const qreal glyph = size_ * 0.33 * 1.35;
    const QRectF symbol(disc.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    paintSymbol(p, symbol, systemName_, Qt::white);
    // While the button is held down, a translucent black disc darkens the whole face.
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
    // The fixed size comes from sizeHint, which depends only on rowWidth and iconSize, so every
    // row has the same box whatever its text.
    setFixedSize(sizeHint());
    // The action is moved into the lambda, so the connection holds it for as long as the item
    // lives.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

// Every row gets the same width. The extra 8 of height leaves 4 pixels above and 4 below the icon
// disc for its shadow.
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
    // The icon is centred vertically. reverse_ puts it 4 pixels in from the left edge; otherwise
    // it sits 4 pixels in from the right edge.
    const int y = (height() - iconSize) / 2;
    return reverse_ ? QRect(4, y, iconSize, iconSize) : QRect(width() - 4 - iconSize, y, iconSize, iconSize);
}

QRect MenuItem::plateRect() const {
    const QFontMetrics metrics(font());
    const int padding = 10;
    const int plateHeight = metrics.height() + 6;
    // The room left for the plate is the row minus the icon, the 8-pixel gap beside it, its
    // 4-pixel edge inset, and 8 more on the far side.
    const int maxWidth = width() - iconSize - 8 - 8 - 4;
    // The advance is rounded down; a pixel more keeps the text whole.
    const int w = std::min(maxWidth, metrics.horizontalAdvance(text()) + 1 + 2 * padding);
    // A 100-pixel advance gives a plate 100 + 1 + 20 = 121 wide, unless maxWidth is smaller;
    // longer labels are then elided in paintEvent.
    const int y = (height() - plateHeight) / 2;
    const QRect icon = iconRect();
    // The plate sits 8 pixels from the icon, on the side away from the edge. icon.right() is
    // inclusive, so right() + 1 is the first column past the icon.
    return reverse_ ? QRect(icon.right() + 1 + 8, y, w, plateHeight)
                    : QRect(icon.left() - 8 - w, y, w, plateHeight);
}

bool MenuItem::hitButton(const QPoint& pos) const {
    // Clicks in the empty stretch of the row, outside both plate and icon, do not press the item.
    return plateRect().contains(pos) || iconRect().contains(pos);
}

// Plays the row's rise-and-fade-in. With animated false, or with animations off, the row is shown
// fully at once.
void MenuItem::appear(bool animated) {
    if (appearAnimation_) appearAnimation_->stop();
    if (!animated || !Theme::animationsEnabled()) {
        appear_ = 1.0;
        update();
        return;
    }
    if (!appearAnimation_) {
        appearAnimation_ = new QVariantAnimation(this);
        appearAnimation_->setDuration(350);
        appearAnimation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(appearAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            appear_ = v.toReal();
            update();
        });
    }
    // appear_ is reset before the animation starts, so the first frame does not paint the value
    // left from the previous run.
    appear_ = 0;
    appearAnimation_->setStartValue(0.0);
    appearAnimation_->setEndValue(1.0);
    appearAnimation_->start();
}

void MenuItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(appear_);
    // At appear_ 0 the content is invisible and one full row height lower; as appear_ reaches 1 it
    // slides up into place.
    p.translate(0, (1 - appear_) * height());
    // The two modes swap colours. Dark mode puts light text on a 40% black plate; light mode puts
    // dark text on a 70% white plate.
    const QColor plate = isDark_ ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 179);
    const QColor content = isDark_ ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 102);
    const QColor shadow(0, 0, 0, 84);

    const QRect plateBox = plateRect();
    QPainterPath platePath;
    platePath.addRoundedRect(QRectF(plateBox), 8, 8);
    paintShadow(p, platePath, 3, shadow);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawPath(platePath);
    p.setPen(content);
    p.setFont(font());
    const QRect textBox = plateBox.adjusted(10, 0, -10, 0);
    const QFontMetrics metrics(font());
    // The + 1 matches the extra pixel added in plateRect, so text that exactly fits the plate is
    // not elided.
    const QString shown = metrics.horizontalAdvance(text()) <= textBox.width() + 1
                              ? text()
                              : metrics.elidedText(text(), Qt::ElideRight, textBox.width());
    // The text box is widened by one pixel on each side, so that rounding pixel is not clipped.
    p.drawText(textBox.adjusted(-1, 0, 1, 0), Qt::AlignCenter, shown);

    const QRect iconBox = iconRect();
    QPainterPath disc;
    disc.addEllipse(QRectF(iconBox));
    paintShadow(p, disc, 5, shadow);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawPath(disc);
    // The glyph follows the title text size, plus 6.
    const int glyph = Theme::pixelSize(TextStyle::title) + 6;
    const QRectF symbol(QRectF(iconBox).center() - QPointF(glyph / 2.0, glyph / 2.0), QSizeF(glyph, glyph));
    paintSymbol(p, symbol, iconName_, content, SymbolMode::monochrome, content);
    // Pressing overlays the same dim colour on both the plate and the disc. The pen is still NoPen
    // from the disc fill, so no outline is drawn.
    if (isDown()) {
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawPath(platePath);
        p.drawPath(disc);
    }
}

// --- PopoutBackdrop

PopoutBackdrop::PopoutBackdrop(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popoutBackdrop"));
    // The backdrop starts hidden. PopoutBar shows and hides it together with the column.
    hide();
}

void PopoutBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole widget with a translucent gray over whatever is behind it.
    p.fillRect(rect(), Theme::grayColor(0.3));
}

void PopoutBackdrop::mousePressEvent(QMouseEvent* event) {
    // Presses are accepted, so widgets under the backdrop never receive them.
    event->accept();
}

void PopoutBackdrop::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Only a left-button release still inside the backdrop counts as a click, so dragging off
    // cancels. onClick may be left unset.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

// --- SidePopover

SidePopover::SidePopover(bool survivesAlerts, QWidget* parent)
    : QWidget(parent,
              survivesAlerts ? Qt::Tool | Qt::FramelessWindowHint : Qt::Popup | Qt::FramelessWindowHint),
      survivesAlerts_(survivesAlerts) {
    // A Qt::Popup window is closed by Qt on clicks outside it, while a Qt::Tool window is not. For
    // Tool popovers, the application-wide filter below does the closing instead, and it can spare
    // the popover's own alerts.
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // The one-pixel margins keep the content inside the outline drawn in paintEvent.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The filter is installed only for Tool popovers; the destructor removes it under the same
    // condition.
    if (survivesAlerts_) qApp->installEventFilter(this);
}

SidePopover::~SidePopover() {
    if (survivesAlerts_) qApp->removeEventFilter(this);
}

// The popover holds a single content widget. Passing null only removes the old one, and the
// popover is resized to whatever remains.
void SidePopover::setContent(QWidget* content) {
    if (content_) {
        // Its watchers stop now; the widget goes once the event that closed it is done.
        UpdatePass::shared().release(content_);
        // The old content is hidden and taken out of the layout at once, so it no longer shows or
        // takes space while it waits for deletion.
        content_->hide();
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content) {
        // Reparenting makes the popover the owner of the new content.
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
    // The larger of the two hints is used, so content with minimum sizes is not cut.
    const QSize box = sizeHint().expandedTo(minimumSizeHint());
    resize(box);
    // With no anchor, `at` stays at the global origin (0, 0) and no screen clamping happens.
    QPoint at;
    QRect room;
    if (anchor) {
        const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // The default place is 10 pixels right of the anchor, centred vertically on it.
        at = QPoint(a.right() + 10, a.center().y() - box.height() / 2);
        QScreen* screen = anchor->screen();
        room = screen ? screen->availableGeometry() : QRect();
        // If that would run past the right edge of the screen's available area, the popover goes
        // 10 pixels left of the anchor instead.
        if (room.isValid() && at.x() + box.width() > room.right()) at.setX(a.left() - 10 - box.width());
    }
    if (room.isValid()) {
        // Keeps the popover on screen vertically. With room top 0, bottom 999 and a height of 300,
        // y is clamped into 0..699. The max() makes a popover taller than the screen align with
        // the top.
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - box.height())));
        // After a flip to the left, the left edge is still kept on screen.
        at.setX(std::max(at.x(), room.left()));
    }
    move(at);
    show();
    raise();
    // Only Popup-type popovers are activated; Tool ones leave the active window as it was.
    if (!survivesAlerts_) activateWindow();
}

void SidePopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::isDark();
    QColor fill = Theme::color(ThemeRole::windowBackground);
    // In dark mode the window colour is lifted by 18% so the popover stands out; in light mode it
    // is used as is.
    fill = dark ? fill.lighter(118) : fill;
    p.setPen(QPen(Theme::color(ThemeRole::separator), 1));
    p.setBrush(fill);
    // The half-pixel inset puts the one-pixel outline on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void SidePopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape only hides the popover; hideEvent then runs onHidden.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SidePopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // onHidden runs on every hide, whatever caused it: Escape, an outside click, or
    // presentPopovers.
    if (onHidden) onHidden();
}

bool SidePopover::owns(QWidget* widget) const {
    // Walks up the parent chain. A widget counts as owned if it is the popover or has it as an
    // ancestor; null gives false.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

bool SidePopover::eventFilter(QObject* watched, QEvent* event) {
    // Only presses on widgets are checked; events for other objects pass straight through.
    if (isVisible() && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Alerts opened from the popover are its own children: clicks in them keep it open.
        if (!owns(widget)) hide();
    }
    // The press is never consumed here, so it still reaches its target after the popover hides.
    return QWidget::eventFilter(watched, event);
}

// --- PopoutBar

PopoutBar::PopoutBar(SceneSettings& settings, QWidget* host, QWidget* parent)
    : QWidget(parent), settings_(settings), host_(host) {
    // The backdrop is parented to the host so it can cover the host. Without a host it becomes the
    // bar's own child.
    backdrop_ = new PopoutBackdrop(host ? host : this);
    // Clicking the backdrop toggles the open column closed, without animation.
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
    // An accent-coloured plus button, 60 across, that fades to 20% opacity after 3 idle seconds.
    roundButton_ = new CrossPlatformRoundButton(
        QStringLiteral("plus"), 60, ThemeColor::of(ThemeRole::accent), 0.2, 3.0,
        [this] { toggleColumn(true); }, this);
    // A change of dark mode recolours every existing row.
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] { applyDark(); });
}

PopoutBar::~PopoutBar() {
    // Only a backdrop parented elsewhere is deleted here; one parented to the bar goes away with
    // the bar's children.
    if (backdrop_ && backdrop_->parent() != this) delete backdrop_;
}

// Subclasses call this once their rows are in. It places the round button under the column and
// aligns the rows added so far toward the bar's side.
void PopoutBar::finishLayout() {
    const Qt::Alignment side = leading() ? Qt::AlignLeft : Qt::AlignRight;
    // Rows are inset by the button's shadow margin plus 5, so they line up with the visible disc
    // rather than the widget's edge.
    const int inset = CrossPlatformRoundButton::shadowMargin + 5;
    columnLayout_->setContentsMargins(leading() ? inset : 0, 0, leading() ? 0 : inset, 0);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(roundButton_, 0, side | Qt::AlignBottom);
    for (MenuItem* item : rows_)
        columnLayout_->setAlignment(item, side);
}

MenuItem* PopoutBar::addRow(const QString& icon, const QString& text, std::function<void()> action) {
    // Rows are parented to the column. reverse_ receives leading(), so each icon sits on the same
    // side as the bar.
    auto* item = new MenuItem(icon, text, leading(), settings_.isDark(), std::move(action), column_);
    columnLayout_->addWidget(item);
    rows_.push_back(item);
    return item;
}

void PopoutBar::addGap(int height) {
    // An empty item of its own, with the column's spacing on both sides.
    auto* gap = new QWidget(column_);
    // A gap of 40 therefore separates its neighbours by 40 + 8 + 8 = 56 pixels.
    gap->setFixedSize(1, height);
    columnLayout_->addWidget(gap);
}

// Looks a row up by its visible text. The first match wins, and null is returned when none
// matches; popovers use this to find their anchor.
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
    // Gives null when settings has no controller or the controller is not a
    // FloatingWindowController.
    return qobject_cast<FloatingWindowController*>(settings_.floatingWindowController());
}

void PopoutBar::flipFloatingPanel() {
    FloatingWindowController* panel = controller();
    if (panel) panel->toggleVisible();
}

// The column and backdrop always change visibility together. Rows replay their appear animation
// only when shown, and placementChanged is emitted on every call, even when nothing changed.
void PopoutBar::setShowMenuItems(bool show, bool animated) {
    showMenuItems_ = show;
    column_->setVisible(show);
    backdrop_->setVisible(show);
    if (show) {
        for (MenuItem* item : rows_)
            item->appear(animated);
    }
    emit placementChanged();
}

// Unless menuHiddenByButton is set, the stored popoutMenuDisplayed flag and the floating panel are
// flipped too, so the panel alternates with the column.
void PopoutBar::toggleColumn(bool animated) {
    setShowMenuItems(!showMenuItems_, animated);
    if (settings_.menuHiddenByButton()) return;
    settings_.setPopoutMenuDisplayed(!settings_.popoutMenuDisplayed());
    flipFloatingPanel();
}

// --- popoutBarCommands

std::shared_ptr<ShellDialogs>& popoutBarCommands::dialogs() {
    // One dialogs object is shared by every bar and created on first use. It is returned by
    // reference, so callers can replace it.
    static std::shared_ptr<ShellDialogs> shared = std::make_shared<QtShellDialogs>();
    return shared;
}

popoutBarCommands::popoutBarCommands(SceneSettings& settings, QWidget* host, QWidget* parent)
    : PopoutBar(settings, host, parent) {
    setObjectName(QStringLiteral("fileCommandBar"));
    // Two rows share an icon, but rows are found by their text, so the labels must stay distinct.
    addRow(QStringLiteral("document.badge.ellipsis"), QStringLiteral("Save Level"), [this] { saveLevel(); });
    addRow(QStringLiteral("document.badge.ellipsis"), QStringLiteral("Duplicate Level..."),
           [this] { duplicateLevel(); });
    addRow(QStringLiteral("questionmark.folder"), QStringLiteral("Open Level"), [this] { chooseLevel(); });
    addRow(QStringLiteral("square.grid.3x1.folder.badge.plus"), QStringLiteral("New Level"),
           [this] { newLevel(); });
    addRow(QStringLiteral("questionmark.folder"), QStringLiteral("Open Workspace"),
           [this] { chooseWorkspace(ImporterType::openWorkspace); });
    addRow(QStringLiteral("square.grid.3x1.folder.badge.plus"), QStringLiteral("New Workspace"),
           [this] { chooseWorkspace(ImporterType::newWorkspace); });
    finishLayout();
    // Showing or hiding the inspector changes cornerPadding, so the bar's placement must be
    // recomputed.
    connect(&settings_, &SceneSettings::isInspectorPresentedChanged, this, &PopoutBar::placementChanged);
}

QMargins popoutBarCommands::cornerPadding() const {
    const int m = CrossPlatformRoundButton::shadowMargin;
    // The right padding clears the inspector, 470 when it is shown and 30 otherwise, and the
    // bottom padding is 40. Each has the shadow margin subtracted, so the visible disc lands at
    // that distance.
    return {0, 0, (settings_.isInspectorPresented() ? 470 : 30) - m, 40 - m};
}

void popoutBarCommands::toggleMenu(bool animated) {
    toggleColumn(animated);
}

QString popoutBarCommands::saveErrorsMessage(const std::vector<std::string>& errors) {
    return stagewright::saveErrorsMessage(errors);
}

std::string popoutBarCommands::dialogFolder() {
    // Dialogs open in the workspace folder when one is set, and otherwise in the user's Documents
    // folder.
    if (!workingSpacePath.empty()) return workingSpacePath;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

void popoutBarCommands::showSaveErrors(std::vector<std::string> errors) {
    // The errors are kept in a member, so the list outlives the alert call.
    saveErrorList_ = std::move(errors);
    dialogs()->showAlert(window(), QStringLiteral("Save Failed"), saveErrorsMessage(saveErrorList_));
}

void popoutBarCommands::saveLevel() {
    // Rows are clicked while the column is open, so this toggle closes it before any dialog
    // appears.
    toggleMenu();
    const projectTabPtr tab = settings_.selectedProjectTab();
    // A tab with no file path yet goes through the export dialog under the name NewLevel, as a
    // save-as would.
    if (!tab || !tab->filePath()) {
        filename_ = "NewLevel";
        openExporter();
        return;
    }
    // No location is passed here; exportCompleted passes the place chosen in the dialog instead.
    SaveResult result = settings_.saveLevel(std::nullopt);
    if (result.saved) {
        platform::printLine("Success save");
        return;
    }
    showSaveErrors(std::move(result.errors));
    platform::printLine("Failed to save");
}

void popoutBarCommands::duplicateLevel() {
    toggleMenu();
    const projectTabPtr tab = settings_.selectedProjectTab();
    // The file's own name, readable (the escapes of a URL text decoded).
    filename_ = tab && tab->filePath() ? QFileInfo(plainPath(*tab->filePath())).fileName().toStdString()
                                       : std::string("NewLevel");
    openExporter();
}

void popoutBarCommands::openExporter() {
    // The exporter only picks the place; the level is then written there atomically by the save.
    const auto path =
        dialogs()->chooseExportFile(window(), dialogFolder(), filename_, TextDocument::fileFilter());
    // A cancelled dialog returns nothing, and then nothing is saved.
    if (path) exportCompleted({*path, {}});
}

void popoutBarCommands::chooseLevel() {
    // The importer kind and the allowed types are set before openImporter, which reads both.
    importerTypeDisplayed_ = ImporterType::openLevel;
    allowedContentTypes_ = {ContentType::propertyList};
    toggleMenu();
    openImporter();
}

void popoutBarCommands::chooseWorkspace(ImporterType kind) {
    importerTypeDisplayed_ = kind;
    allowedContentTypes_ = {ContentType::directory, ContentType::folder};
    toggleMenu();
    openImporter();
}

void popoutBarCommands::openImporter() {
    std::optional<std::string> chosen;
    // Whether propertyList is among the allowed types decides between a file dialog and a folder
    // dialog.
    const bool folders = std::find(allowedContentTypes_.begin(), allowedContentTypes_.end(),
                                   ContentType::propertyList) == allowedContentTypes_.end();
    if (folders) {
        const QString title = importerTypeDisplayed_ == ImporterType::newWorkspace
                                  ? QStringLiteral("New Workspace")
                                  : QStringLiteral("Open Workspace");
        chosen = dialogs()->chooseFolder(window(), title, dialogFolder());
    } else {
        chosen = dialogs()->chooseLevelFile(window(), dialogFolder());
    }
    // A cancelled dialog leaves everything unchanged.
    if (chosen) importCompleted({*chosen, {}});
}

void popoutBarCommands::newLevel() {
    // The level is created first, and the column is closed afterwards.
    settings_.newLevel();
    toggleMenu();
}

void popoutBarCommands::exportCompleted(const DialogResult& result) {
    // Without a location, only the error text is logged and nothing is saved.
    if (!result.url) {
        platform::printLine(result.error);
        return;
    }
    const std::string& url = *result.url;
    SaveResult saved = settings_.saveLevel(url);
    if (saved.saved) {
        platform::printLine("Success: " + urlDescription(url));
        return;
    }
    showSaveErrors(std::move(saved.errors));
    platform::printLine("Failed to save: " + urlDescription(url));
}

void popoutBarCommands::importCompleted(const DialogResult& result) {
    if (!result.url) {
        platform::printLine(result.error);
        return;
    }
    const std::string& url = *result.url;
    // If no importer kind is recorded, the result is ignored.
    if (!importerTypeDisplayed_) return;
    switch (*importerTypeDisplayed_) {
    case ImporterType::newWorkspace: {
        // The bookmark is keyed by the decoded path. An empty key skips the bookmark, and a thrown
        // error is ignored.
        const std::string key = plainPath(url).toStdString();
        if (!key.empty()) {
            try {
                bookmarksManager().saveBookmark(url, key);
            } catch (const std::exception&) {
                // Without a remembered location the folder is reached directly, as long as it may be.
            }
        }
        // What the creation reports on the way is the reason shown when it fails.
        std::vector<std::string> reasons;
        // The print sink is swapped so that createWorkspace's output is captured, then restored.
        // The captured lines are replayed afterwards, so the log still receives them.
        const platform::PrintSink previous =
            platform::setPrintSink([&reasons](std::string_view line) { reasons.emplace_back(line); });
        const bool created = createWorkspace(url);
        platform::setPrintSink(previous);
        for (const std::string& line : reasons)
            platform::printLine(line);
        if (!created) {
            // The failure alert names the folder and lists each captured line beneath it.
            QString message = QStringLiteral("A workspace could not be created in %1.").arg(plainPath(url));
            for (const std::string& line : reasons)
                message += QLatin1Char('\n') + QString::fromStdString(line);
            dialogs()->showAlert(window(), QStringLiteral("Workspace Not Created"), message);
            return;
        }
        // The workspace is opened only after it has been created successfully.
        settings_.openWorkspace(url);
        break;
    }
    case ImporterType::openWorkspace:
        settings_.openWorkspace(url);
        break;
    case ImporterType::openLevel: {
        const OpenLevelResult opened = settings_.openLevel(url);
        // The result of opening a level is only logged; a failure shows no alert.
        platform::printLine((opened.opened ? "Success: " : "Failed to open: ") + urlDescription(url));
        break;
    }
    }
}

// --- popoutNavigationBarCommands

popoutNavigationBarCommands::SheetFactory& popoutNavigationBarCommands::aboutSheetFactory() {
    // The sheet factories are static and empty until set. An empty factory leads presentSheet down
    // its dismissed-at-once path.
    static SheetFactory factory;
    return factory;
}

popoutNavigationBarCommands::SheetFactory& popoutNavigationBarCommands::settingsSheetFactory() {
    static SheetFactory factory;
    return factory;
}

popoutNavigationBarCommands::PropertiesFactory& popoutNavigationBarCommands::propertiesContentFactory() {
    // The properties view defaults to makeLevelPropertiesView but can be replaced.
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
    // A 40-pixel gap separates About and Settings from the scene commands.
    addGap(40);
    addRow(QStringLiteral("document.badge.gearshape.fill"), QStringLiteral("Scenes"),
           [this] { toggleSceneList(); });
    addRow(QStringLiteral("plus.rectangle.fill.on.rectangle.fill"), QStringLiteral("Scene Size"),
           [this] { toggleSceneSizes(); });
    addRow(QStringLiteral("document.badge.gearshape.fill"), QStringLiteral("Properties"),
           [this] { showProperties(); });
    addRow(QStringLiteral("chart.line.text.clipboard"), QStringLiteral("Statistics"),
           [this] { toggleStatistics(); });
    finishLayout();

    // The popovers are parented to the host rather than to the bar, so they stay with the host's
    // window.
    QWidget* window = host ? host : this;
    sceneList_ = new SidePopover(true, window);
    sceneList_->setObjectName(QStringLiteral("sceneListPopover"));
    // Hiding the scene list only clears its flag; its content is built once and kept.
    sceneList_->onHidden = [this] { isNodesPresented_ = false; };
    sceneSizes_ = new SidePopover(false, window);
    sceneSizes_->setObjectName(QStringLiteral("sceneSizePopover"));
    // The sizes and statistics popovers drop their content on hide and build new content on the
    // next show, so each opening reflects the current tab.
    sceneSizes_->onHidden = [this] {
        isSceneSizesPresented_ = false;
        sceneSizes_->setContent(nullptr);
    };
    statistics_ = new SidePopover(false, window);
    statistics_->setObjectName(QStringLiteral("statisticsPopover"));
    statistics_->onHidden = [this] {
        isStatsPresented_ = false;
        statistics_->setContent(nullptr);
    };
    buildSceneList();

    auto& pass = UpdatePass::shared();
    // Any change to the settings triggers an update pass.
    pass.follow(&settings_, &SceneSettings::changed);
    // The list follows the selected tab's scenes.
    const auto followTab = [this] {
        // Only one tab is followed at a time: the previous connection is dropped first, and with
        // no selected tab none is made.
        disconnect(tabConnection_);
        if (const projectTabPtr tab = selectedTab())
            tabConnection_ = UpdatePass::shared().follow(tab.get(), &projectTab::changed);
    };
    connect(&settings_, &SceneSettings::selectedProjectTabChanged, this, followTab);
    followTab();
    // The scene rows are rebuilt both in the structure pass and when the pass presents.
    pass.structure(this, "scene list rows", [this] { syncSceneList(); });
    pass.present(this, [this] { syncSceneList(); });
}

popoutNavigationBarCommands::~popoutNavigationBarCommands() {
    // A sheet closed by the bar's end does not touch the floating panel.
    closing_ = true;
    // The tab connection and this bar's registrations are dropped before the popovers are deleted.
    disconnect(tabConnection_);
    UpdatePass::shared().release(this);
    // Popovers parented to the host are not deleted with the bar, so they are deleted here.
    // onHidden is cleared first, because its lambdas capture this.
    for (SidePopover* p : {sceneList_, sceneSizes_, statistics_}) {
        if (!p || p->parent() == this) continue;
        p->onHidden = nullptr;
        UpdatePass::shared().release(p);
        delete p;
    }
    // A sheet that is still open is deleted together with the bar.
    if (sheet_) delete sheet_.data();
}

QMargins popoutNavigationBarCommands::cornerPadding() const {
    const int m = CrossPlatformRoundButton::shadowMargin;
    const bool libraryHidden = sidebar_.get() == NavigationSplitViewVisibility::detailOnly;
    // The left padding clears the library sidebar: 280 while it shows, 30 when only the detail
    // view is visible.
    return {(libraryHidden ? 30 : 280) - m, 0, 0, 40 - m};
}

void popoutNavigationBarCommands::toggleMenu(bool animated) {
    toggleColumn(animated);
}

// The sheet is shown window-modal and deleted when it closes, and dismissed runs when it finishes.
// A null sheet is dismissed immediately.
void popoutNavigationBarCommands::presentSheet(QDialog* sheet, std::function<void()> dismissed) {
    if (!sheet) {
        // Nothing to show yet: dismissed at once, so that the panel comes back.
        dismissed();
        return;
    }
    sheet_ = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [dismissed = std::move(dismissed)] { dismissed(); });
    sheet->open();
}

void popoutNavigationBarCommands::showAbout() {
    // About always closes the column without animation, while Settings and Properties toggle the
    // column together with their own flag.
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
    setShowMenuItems(!showMenuItems(), false);
    // A click that turns the flag off only toggles the column; a sheet opens only when the flag
    // turns on.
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
    // The Binding lets the properties view read and close its sheet. Setting it to false finishes
    // the sheet as Accepted; true, a gone bar, or no sheet does nothing.
    Binding<bool> presented([self] { return self && self->isPropertiesPresented_; },
                            [self](const bool& value) {
                                if (!self || value || !self->sheet_) return;
                                self->sheet_->done(QDialog::Accepted);
                            });
    QWidget* content = propertiesContentFactory()
                           ? propertiesContentFactory()(settings_, selectedTab(), presented)
                           : nullptr;
    if (!content) {
        platform::printLine("No level properties view");
        isPropertiesPresented_ = false;
        // With no view to show, the flag is reset and the panel is flipped, as if the sheet had
        // closed.
        propertiesDisappeared();
        return;
    }
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("levelPropertiesSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(sheet);
    // The properties content is fixed at 800 by 600.
    content->setFixedSize(800, 600);
    layout->addWidget(content, 0, Qt::AlignCenter);
    // The content disappearing (the sheet closing, however) flips the panel.
    connect(content, &QObject::destroyed, this, [this] {
        if (!closing_) propertiesDisappeared();
    });
    // The dismissal here only clears the flag; the panel flip comes from the destroyed signal
    // above.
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

// Matches each popover's visibility to its flag, acting only when the two differ. The sizes and
// statistics popovers need a selected tab; without one their flag is reset and nothing shows.
void popoutNavigationBarCommands::presentPopovers() {
    if (isNodesPresented_ && !sceneList_->isVisible()) {
        syncSceneList();
        sceneList_->showBeside(row(QStringLiteral("Scenes")));
    } else if (!isNodesPresented_ && sceneList_->isVisible()) {
        sceneList_->hide();
    }
    const projectTabPtr tab = selectedTab();
    if (isSceneSizesPresented_ && !sceneSizes_->isVisible()) {
        if (!tab) {
            isSceneSizesPresented_ = false;
        } else {
            // setContent puts a fresh view in place of the content cleared on the last hide.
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
    // The list is showing when this runs, so the toggle hides it.
    isNodesPresented_ = !isNodesPresented_;
    presentPopovers();
}

void popoutNavigationBarCommands::selectScene(const levelPickerModel& entry) {
    isNodesPresented_ = !isNodesPresented_;
    presentPopovers();
    // The list is hidden first, and then the chosen scene is reloaded in the current tab.
    if (const projectTabPtr tab = selectedTab()) tab->reloadScene(entry.tag);
}

void popoutNavigationBarCommands::requestDeleteScene(const levelPickerModel& entry) {
    // The tag is stored so that deleteScene can use it after the user confirms.
    deleteLevelTag_ = entry.tag;
    isDeleteAlertPresented_ = !isDeleteAlertPresented_;
    if (!isDeleteAlertPresented_) return;
    // While the scene list is visible the alert becomes its child, so owns() keeps the list open
    // when the alert is clicked.
    QWidget* parent = sceneList_->isVisible() ? static_cast<QWidget*>(sceneList_) : window();
    // The question in bold, no message under it.
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(),
                                  QStringLiteral("Are you sure you want to delete this scene?"),
                                  QMessageBox::NoButton, parent);
    alert->setObjectName(QStringLiteral("deleteSceneAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The button labelled "Close" takes the destructive role and is the one that confirms
    // deletion.
    QPushButton* close = alert->addButton(QStringLiteral("Close"), QMessageBox::DestructiveRole);
    close->setObjectName(QStringLiteral("closeButton"));
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Both Escape and the default button choose Cancel, so only an explicit click on Close
    // deletes.
    alert->setEscapeButton(cancel);
    alert->setDefaultButton(cancel);
    connect(alert, &QMessageBox::finished, this, [this, alert, close] {
        isDeleteAlertPresented_ = false;
        // Any other way of finishing the alert only clears the flag.
        if (alert->clickedButton() == close) deleteScene();
    });
    deleteAlert_ = alert;
    alert->open();
}

void popoutNavigationBarCommands::deleteScene() {
    const projectTabPtr tab = settings_.selectedProjectTab();
    // The tag used is the one stored when the deletion was requested.
    if (!tab) return;
    tab->deleteLevel(deleteLevelTag_);
}

// --- the scene list

void popoutNavigationBarCommands::buildSceneList() {
    // The scroll area has no parent until setContent hands it to the popover.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sceneList"));
    scroll->setFrameShape(QFrame::NoFrame);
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
    // The 18-pixel space matches each row's check column, so the title lines up with the scene
    // names.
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
    sceneListLayout_->addStretch(1);

    // Each row brings its own divider, so rows go in from index 1 on.
    sceneRows_ = std::make_unique<KeyedRows<levelPickerModel>>(
        sceneListLayout_,
        [this](const levelPickerModel& entry) -> QWidget* {
            return new SceneListRow(entry, *this, settings_, sceneListContent_);
        },
        1);
    scroll->setWidget(sceneListContent_);
    sceneList_->setContent(scroll);
}

std::vector<SceneListRow*> popoutNavigationBarCommands::sceneListRows() const {
    std::vector<SceneListRow*> rows;
    // Before the list is built, there are no rows to return.
    if (!sceneRows_) return rows;
    for (const levelPickerModel& key : sceneRows_->keys())
        if (auto* r = qobject_cast<SceneListRow*>(sceneRows_->row(key))) rows.push_back(r);
    return rows;
}

void popoutNavigationBarCommands::syncSceneList() {
    if (!sceneRows_) return;
    const projectTabPtr tab = selectedTab();
    // With no selected tab the entries are empty, and syncing clears every row.
    const std::vector<levelPickerModel> entries =
        tab ? tab->levelListDropdownValues() : std::vector<levelPickerModel>{};
    sceneRows_->sync(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* r = qobject_cast<SceneListRow*>(sceneRows_->row(entries[i]));
        if (!r) continue;
        // A row is marked as edited when its tag is the tab's selected level. The first and last
        // rows are found by comparing with the front and back entries.
        r->refresh(tab && entries[i].tag == tab->levelSelected(), entries[i] == entries.front(),
                   entries[i] == entries.back());
    }
    // The list grows with its rows, up to a height that scrolls.
    if (auto* scroll = qobject_cast<QScrollArea*>(sceneList_->content())) {
        const int wanted = sceneListContent_->sizeHint().height();
        // The list grows with its content up to 460 pixels and scrolls beyond that. The width is
        // the content's width plus 4.
        scroll->setFixedHeight(std::min(wanted, 460));
        scroll->setFixedWidth(sceneListContent_->sizeHint().width() + 4);
        // Only a visible popover is resized here; showBeside sizes it when it opens.
        if (sceneList_->isVisible()) sceneList_->adjustSize();
    }
}

// --- SceneListRow

SceneListRow::SceneListRow(const levelPickerModel& entry, popoutNavigationBarCommands& bar,
                           SceneSettings& settings, QWidget* parent)
    : QWidget(parent), entry_(entry), bar_(bar) {
    // The row's object name is the scene's UUID text, so each row can be found by its scene.
    setObjectName(QString::fromStdString(entry.tag.uuidString()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Each row starts with its own one-pixel divider, drawn above its content.
    outer->setSpacing(6);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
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
    // Clicks on the name are handled in eventFilter, because a QLabel has no clicked signal.
    name_->installEventFilter(this);
    line->addWidget(name_);
    // Each button sits at x 5 inside a 40 by 30 holder. The holder keeps its column even when the
    // button inside it is hidden.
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
    // The tag is copied for the lambdas, and settings is captured by reference, so settings must
    // outlive the row.
    const UUID tag = entry.tag;
    connect(down_, &QToolButton::clicked, this, [&settings, tag] { settings.moveLevelDown(tag); });
    connect(up_, &QToolButton::clicked, this, [&settings, tag] { settings.moveLevelUp(tag); });
    // Deletion goes through the bar's confirmation alert rather than happening at once.
    connect(trash_, &QToolButton::clicked, this, [this] { bar_.requestDeleteScene(entry_); });
}

void SceneListRow::refresh(bool edited, bool first, bool last) {
    edited_ = edited;
    if (edited) {
        const QIcon icon = symbolIcon(QStringLiteral("checkmark.circle.fill"), SymbolMode::multicolor);
        // The pixmap is rendered at the device pixel ratio, so the check mark stays sharp.
        check_->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
    } else {
        check_->clear();
    }
    name_->setFont(Theme::font(TextStyle::body, edited ? QFont::Bold : QFont::Normal));
    // The arrows keep their column when absent.
    down_->setVisible(!last);
    // The first row hides Move Up and the last row hides Move Down; a single row hides both.
    up_->setVisible(!first);
}

bool SceneListRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == name_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && name_->rect().contains(mouse->position().toPoint())) {
            // A local copy of the entry is passed, so the call does not depend on this row's own
            // member.
            const levelPickerModel entry = entry_;
            bar_.selectScene(entry);
            // The release is consumed here and goes no further.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace stagewright
