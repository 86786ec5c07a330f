/*
 * Builds the object library's top strip and its stacked tab content. Each tab gets a strip button
 * whose click selects the matching stack page. The filter field is kept in step with the shared
 * search binding in both directions, and the pin button toggles whether the window stays on top.
 * Button size follows the view's width, switching between a small square without a title and a
 * large one with a title.
 */
#include "Trovalinth_Stagewright/Views/ObjectLibrary/objectsTabView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <algorithm>

namespace stagewright {

namespace {

constexpr int cornerRadius = 10;
constexpr int columnSpacing = 4;

// A separator line painted in the appearance's separator colour.
class DividerLine : public QWidget {
public:
    DividerLine(SceneSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {}

protected:
    // The colour is read at each paint, so repainting on an appearance change is enough.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::color(ThemeRole::separator, settings_.isDark()));
    }

private:
    SceneSettings& settings_;
};

} // namespace

// --- a square of the strip

objectLibraryStripButton::objectLibraryStripButton(SceneSettings& settings, QString symbol, QString title,
                                                   int padding, QWidget* parent)
    : QAbstractButton(parent), settings_(settings), symbol_(std::move(symbol)), title_(std::move(title)),
      padding_(padding), cursor_(this) {
    // The hover attribute makes entering and leaving repaint the button; no focus means a click
    // leaves the keyboard focus where it was, for example in the filter field.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setSide(objectsTabView::smallSide, false);
}

void objectLibraryStripButton::setSide(int side, bool titleShown) {
    side_ = side;
    titleShown_ = titleShown;
    // The size is fixed to the side plus the padding on each side, so a side of 40 with padding 2
    // makes a 44 × 44 button.
    setFixedSize(sizeHint());
    update();
}

QSize objectLibraryStripButton::sizeHint() const {
    return {side_ + 2 * padding_, side_ + 2 * padding_};
}

void objectLibraryStripButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void objectLibraryStripButton::setMarked(bool marked) {
    if (marked_ == marked) return;
    marked_ = marked;
    update();
}

QColor objectLibraryStripButton::foreground() const {
    // Plain white in the dark appearance, half-transparent black in the light one.
    return settings_.isDark() ? QColor(Qt::white) : QColor(0, 0, 0, 128);
}

void objectLibraryStripButton::setHovered(bool hovered) {
    // The early return keeps repeated enter or leave events from scheduling extra cursor changes.
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
    cursor_.setHovered(hovered);
}

void objectLibraryStripButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void objectLibraryStripButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void objectLibraryStripButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    // Hiding clears the hover, so a hidden button does not keep its hover look or the
    // pointing-hand cursor.
    setHovered(false);
}

void objectLibraryStripButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The fill and the symbol are clipped to the rounded square with a corner radius of 10.
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    if (isFilled()) painter.fillRect(rect(), Theme::grayColor(0.2));

    // The column of the symbol and the title line, centred in the square; the title keeps its place
    // when hidden. The symbol is drawn at the large title size, smaller only where the square is too
    // small for the column.
    const QFont titleFont = fontFor(TextStyle::body);
    const int lineHeight = QFontMetrics(titleFont).height();
    // For example, with a side of 40 and a 16-high line, the column leaves 40 − 2 − 4 − 16 = 18
    // for the symbol whenever that is less than the large-title size plus 6.
    const int symbolSide =
        std::min(Theme::pixelSize(TextStyle::largeTitle) + 6, side_ - 2 - columnSpacing - lineHeight);
    const int columnHeight = symbolSide + columnSpacing + lineHeight;
    const QRect square(padding_, padding_, side_, side_);
    const int top = square.top() + (square.height() - columnHeight) / 2;
    const QColor colour = foreground();
    // A marked button draws its symbol in the accent colour; the title keeps the plain colour.
    const QColor symbolColour = marked_ ? Theme::color(ThemeRole::accent, settings_.isDark()) : colour;
    paintSymbol(painter,
                QRectF(square.left() + (square.width() - symbolSide) / 2.0, top, symbolSide, symbolSide),
                symbol_, symbolColour);
    if (titleShown_ && !title_.isEmpty()) {
        painter.setFont(titleFont);
        painter.setPen(colour);
        // The title line spans the whole button, padding included, so it has a little more room
        // than the square.
        const QRect line(rect().left(), top + symbolSide + columnSpacing, rect().width(), lineHeight);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetrics(titleFont).elidedText(title_, Qt::ElideRight, rect().width()));
    }
}

// --- the strip and its content

objectsTabView::objectsTabView(SceneSettings& settings, Binding<QString> searchText,
                               std::vector<objectLibraryTabEntry> tabs, QWidget* parent)
    : QWidget(parent), settings_(settings), searchText_(std::move(searchText)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("objectLibraryStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(stripHorizontalPadding, stripVerticalPadding, stripHorizontalPadding,
                            stripVerticalPadding);
    row->setSpacing(8);

    content_ = new QStackedWidget(this);
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto* button = new objectLibraryStripButton(settings_, tabs[i].icon, tabs[i].title, 2, strip);
        button->setToolTip(tabs[i].title);
        button->setObjectName(QStringLiteral("objectLibraryTab%1").arg(i));
        // The index is captured by value, so each button selects its own page.
        connect(button, &QAbstractButton::clicked, this, [this, i] { select(static_cast<int>(i)); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        buttons_.push_back(button);
        // A tab without a view still gets an empty page, which keeps page indices equal to button
        // indices.
        content_->addWidget(tabs[i].view ? tabs[i].view : new QWidget(content_));
    }
    row->addStretch(1);

    filter_ = new QLineEdit(strip);
    filter_->setObjectName(QStringLiteral("objectLibraryFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter"));
    filter_->setClearButtonEnabled(true);
    filter_->setMinimumWidth(100);
    filter_->setMaximumWidth(200);
    filter_->setMinimumHeight(28);
    filter_->setText(searchText_.get());
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only a real change is written to the binding; together with the blocked signal below,
        // this stops the field and the binding from feeding each other.
        if (text != searchText_.get()) searchText_.set(text);
    });
    row->addWidget(filter_, 1, Qt::AlignVCenter);
    row->addSpacing(8);

    auto* divider = new DividerLine(settings_, strip);
    divider->setFixedSize(2, 40);
    row->addWidget(divider, 0, Qt::AlignVCenter);

    pin_ = new objectLibraryStripButton(settings_, pinImage(), QString(), 5, strip);
    pin_->setObjectName(QStringLiteral("objectLibraryPin"));
    pin_->setToolTip(pinToolTip());
    connect(pin_, &QAbstractButton::clicked, this, &objectsTabView::togglePinned);
    row->addWidget(pin_, 0, Qt::AlignVCenter);
    column->addWidget(strip);

    auto* rule = new QWidget(this);
    auto* ruleLayout = new QHBoxLayout(rule);
    ruleLayout->setContentsMargins(10, 5, 10, 5);
    auto* line = new DividerLine(settings_, rule);
    line->setFixedHeight(1);
    ruleLayout->addWidget(line);
    column->addWidget(rule);

    auto* area = new QWidget(this);
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(10, 0, 10, 0);
    areaLayout->addWidget(content_);
    column->addWidget(area, 1);

    // The first button is only marked here; select() is not called, so no selectionChanged is sent
    // at start.
    if (!buttons_.empty()) buttons_.front()->setSelected(true);
    applyWidth();

    // The field shows the search text whoever changed it.
    UpdatePass::shared().present(this, [this] {
        const QString text = searchText_.get();
        if (filter_->text() != text) {
            // Signals are blocked so that setting the text does not come back through textChanged.
            const QSignalBlocker blocker(filter_);
            filter_->setText(text);
        }
    });
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] {
        // Every descendant is repainted because the painted colours read the appearance at paint
        // time.
        for (QWidget* child : findChildren<QWidget*>())
            child->update();
    });
}

int objectsTabView::availableWidth() const {
    // The strip's padding on both sides is not available to its content.
    return width() - 2 * stripHorizontalPadding;
}

QWidget* objectsTabView::selectedView() const {
    return content_->currentWidget();
}

void objectsTabView::select(int index) {
    // Out-of-range indices are ignored. The buttons and the page are set even when the index is
    // already selected, but only a change emits selectionChanged and requests an update pass.
    if (index < 0 || index >= count()) return;
    for (int i = 0; i < count(); ++i)
        buttons_[static_cast<size_t>(i)]->setSelected(i == index);
    content_->setCurrentIndex(index);
    if (selection_ == index) return;
    selection_ = index;
    emit selectionChanged(index);
    UpdatePass::shared().request();
}

void objectsTabView::applyWidth() {
    // The large size with titles needs at least largeWidth of room; below that, the buttons become
    // small and untitled.
    const bool large = availableWidth() >= largeWidth;
    const int side = large ? largeSide : smallSide;
    // Returns early when the side is unchanged, so resizes within one size class touch no buttons.
    if (side == side_) return;
    side_ = side;
    for (auto* button : buttons_)
        button->setSide(side, large);
    pin_->setSide(side, large);
}

void objectsTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

void objectsTabView::togglePinned() {
    QWidget* shown = window();
    const bool onTop = !shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const bool visible = shown->isVisible();
    // In Qt, changing a window flag hides a visible window, so the window is shown again.
    shown->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) shown->show();
    // The pin's accent colour shows the new on-top state.
    pin_->setMarked(onTop);
}

} // namespace stagewright
