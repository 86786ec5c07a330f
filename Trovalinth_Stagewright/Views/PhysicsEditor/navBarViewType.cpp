/*
 * Builds the physics sheet's toolbar widgets: hand-painted tile buttons, a popup menu of tool
 * tiles, and the toolbar row that lays out the insert button, the alpha and scale menus, the two
 * flip menus, "Display only selected", and Apply/Cancel. Choices leave only through signals. A
 * tile in the menu emits chosen, which the toolbar forwards as toolChosen, and each combo box
 * emits the stored data of the entry the user activated. The toolbar's showInsertPopover_ flag is
 * set when toggleInsertPopover shows the menu and cleared by the menu's hidden signal. A click on
 * the insert button is only forwarded as insertClicked; opening the menu is left to the caller.
 */
#include "Trovalinth_Stagewright/Views/PhysicsEditor/navBarViewType.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// A label and its menu, side by side.
QHBoxLayout* menuRow(const QString& title, int labelWidth, Qt::Alignment alignment, QComboBox* menu,
                     int menuWidth, QWidget* parent) {
    // The returned layout has no parent, so the caller must add it to a layout that takes
    // ownership. The fixed-width label wraps long titles instead of widening the row, and the
    // stretch pushes the menu to the row's right end.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* label = new QLabel(title, parent);
    label->setFixedWidth(labelWidth);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setFont(Theme::font(TextStyle::body));
    row->addWidget(label);
    row->addStretch(1);
    menu->setFixedWidth(menuWidth);
    row->addWidget(menu);
    return row;
}

// Index 0 is "No" (data false), so a new menu shows No; readers take itemData(index).toBool().
QComboBox* yesNoMenu(QWidget* parent) {
    auto* menu = new QComboBox(parent);
    menu->addItem(QStringLiteral("No"), false);
    menu->addItem(QStringLiteral("Yes"), true);
    return menu;
}

// The Flip Vertical menu's own plate: a rounded gray fill and outline.
class PlatedMenuHolder : public QWidget {
public:
    explicit PlatedMenuHolder(QWidget* parent) : QWidget(parent) {}

protected:
    // The half-pixel inset puts the 1-pixel outline on whole pixels inside the widget, so its edge
    // is not clipped.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(plate, Theme::grayColor(Theme::isDark() ? 0.2 : 0.4));
        painter.setPen(QPen(Theme::grayColor(0.5), 1));
        painter.drawPath(plate);
    }
};

} // namespace

// --- PhysicsTileButton

PhysicsTileButton::PhysicsTileButton(const QString& symbol, const QString& label, QSize size, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size) {
    // NoFocus keeps these buttons out of keyboard focus, so clicking one leaves focus where it
    // was.
    setText(label);
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
}

void PhysicsTileButton::setLabel(const QString& label) {
    setText(label);
    update();
}

void PhysicsTileButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void PhysicsTileButton::setRestingFill(qreal grayOpacity) {
    restingFill_ = grayOpacity;
    update();
}

void PhysicsTileButton::setHovered(bool hovered) {
    // The early return means each real hover change schedules exactly one cursor update.
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
    // The cursor follows on the next turn of the event loop, pushed and popped in pairs.
    QPointer<PhysicsTileButton> self(this);
    // The QPointer drops the update if the button is gone before the timer fires. cursorPushed_
    // makes a pop happen only after this button's own push, which keeps the application's
    // override-cursor stack balanced. Example: an enter and a leave within one turn queue two
    // timers; the first pushes, the second pops.
    QTimer::singleShot(0, this, [self, hovered] {
        if (!self) return;
        if (hovered && !self->cursorPushed_) {
            QApplication::setOverrideCursor(Qt::PointingHandCursor);
            self->cursorPushed_ = true;
        } else if (!hovered && self->cursorPushed_) {
            QApplication::restoreOverrideCursor();
            self->cursorPushed_ = false;
        }
    });
}

void PhysicsTileButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void PhysicsTileButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void PhysicsTileButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath mask;
    mask.addRoundedRect(bounds, 10, 10);
    painter.setClipPath(mask);
    // A pressed button gets the hover fill even when the pointer is not over it. The resting fill
    // is drawn only when set above 0, which is not the default.
    if (hovered_ || isDown())
        painter.fillPath(mask, Theme::hoverFill().resolve());
    else if (restingFill_ > 0)
        painter.fillPath(mask, Theme::grayColor(restingFill_));
    const QColor content = Theme::tileContent().resolve();
    const bool labelled = !text().isEmpty();
    const int symbolSize = Theme::pixelSize(TextStyle::largeTitle) + 4;
    const QFont captionFont = Theme::font(TextStyle::caption);
    // The caption band is the font height plus a 5-pixel gap; with no label it is 0, and the
    // symbol is centred vertically instead.
    const int captionHeight = labelled ? QFontMetrics(captionFont).height() + 5 : 0;
    // Unlabelled, the top is height − s − (height − s)/2 = (height − s)/2, so the symbol is
    // centred; for height 60 and s = 40 that gives 10. Labelled, the symbol sits 2 pixels above
    // the caption band.
    const QRectF symbolRect(bounds.center().x() - symbolSize / 2.0,
                            bounds.bottom() - captionHeight - symbolSize -
                                (labelled ? 2 : (height() - symbolSize) / 2.0),
                            symbolSize, symbolSize);
    paintSymbol(painter, symbolRect, symbol_, content);
    if (labelled) {
        painter.setFont(captionFont);
        painter.setPen(content);
        // The caption uses the band minus its 5-pixel gap, leaving that gap below the text.
        painter.drawText(QRectF(0, bounds.bottom() - captionHeight, bounds.width(), captionHeight - 5),
                         Qt::AlignCenter, text());
    }
}

// --- insertPhysicsMenuView

insertPhysicsMenuView::insertPhysicsMenuView(QWidget* parent)
    : QWidget(parent, Qt::Popup), items_(insertMenuItems()) {
    // As a Qt::Popup, the menu hides itself on a click outside it, and that hide also runs
    // hideEvent.
    setAttribute(Qt::WA_TranslucentBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    for (const auto& item : items_) {
        auto* tile = new PhysicsTileButton(QString::fromStdString(item.icon),
                                           QString::fromStdString(item.name), QSize(80, 80), this);
        tile->setRestingFill(0.4);
        const insertType tool = item.type;
        // The tool is captured by value per tile. A click emits chosen before hiding, and the hide
        // then emits hidden.
        connect(tile, &QAbstractButton::clicked, this, [this, tool] {
            emit chosen(tool);
            hide();
        });
        row->addWidget(tile);
        tiles_.push_back(tile);
    }
}

void insertPhysicsMenuView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeRole::windowBackground));
    // The opaque window background goes first so the translucent gray lies over a solid colour,
    // not over whatever is behind the popup.
    painter.fillRect(rect(), Theme::grayColor(0.4));
}

void insertPhysicsMenuView::hideEvent(QHideEvent* event) {
    // Emitted on every hide, whether after a tile choice, an outside click or a toggle, so the
    // toolbar's flag is always cleared.
    QWidget::hideEvent(event);
    emit hidden();
}

// --- navBarViewType

QString navBarViewType::toolSymbol(insertType tool) {
    // insertType::none falls through to the selection face below.
    switch (tool) {
    case insertType::rectangle:
        return QStringLiteral("rectangle");
    case insertType::radius:
        return QStringLiteral("circle");
    case insertType::edge:
        return QStringLiteral("line.3.horizontal.decrease");
    case insertType::polygon:
        return QStringLiteral("octagon");
    case insertType::none:
        break;
    }
    return QStringLiteral("hand.tap");
}

QString navBarViewType::toolLabel(insertType tool) {
    switch (tool) {
    case insertType::rectangle:
        return QStringLiteral("Rectangle");
    case insertType::radius:
        return QStringLiteral("Radius");
    case insertType::edge:
        return QStringLiteral("Edge");
    case insertType::polygon:
        return QStringLiteral("Polygon");
    case insertType::none:
        break;
    }
    return QStringLiteral("Selection");
}

navBarViewType::navBarViewType(insertType tool, const QString& alpha, const QString& scale, bool saves,
                               QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(16);
    row->addStretch(1);

    // The insert button and its tool menu.
    insertButton_ = new PhysicsTileButton(toolSymbol(tool), toolLabel(tool), QSize(70, 60), this);
    connect(insertButton_, &QAbstractButton::clicked, this, &navBarViewType::insertClicked);
    row->addWidget(insertButton_);
    menu_ = new insertPhysicsMenuView(this);
    connect(menu_, &insertPhysicsMenuView::chosen, this, &navBarViewType::toolChosen);
    connect(menu_, &insertPhysicsMenuView::hidden, this, [this] { showInsertPopover_ = false; });

    // Alpha and Scale.
    alpha_ = new QComboBox(this);
    // Text and data are the same string. If the sheet's alpha matches no entry, findData gives -1
    // and the menu shows no selection.
    for (const char* value : {"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"})
        alpha_->addItem(QString::fromLatin1(value), QString::fromLatin1(value));
    alpha_->setCurrentIndex(alpha_->findData(alpha));
    // activated fires only on a user choice, not on setCurrentIndex, so the initial selection
    // emits nothing.
    connect(alpha_, &QComboBox::activated, this,
            [this](int index) { emit alphaChosen(alpha_->itemData(index).toString()); });
    scale_ = new QComboBox(this);
    // The shown text is a percentage and the data is the string the sheet stores; for example
    // "125%" stores "1.25", and the sheet's "1.00" selects "100%".
    const std::pair<const char*, const char*> scales[] = {
        {"50%", "0.50"},  {"75%", "0.75"},  {"100%", "1.00"}, {"125%", "1.25"},
        {"150%", "1.50"}, {"175%", "1.75"}, {"200%", "2.00"}, {"300%", "3.00"}};
    for (const auto& [shown, stored] : scales)
        scale_->addItem(QString::fromLatin1(shown), QString::fromLatin1(stored));
    scale_->setCurrentIndex(scale_->findData(scale));
    connect(scale_, &QComboBox::activated, this,
            [this](int index) { emit scaleChosen(scale_->itemData(index).toString()); });
    auto* display = new QVBoxLayout;
    display->setSpacing(6);
    display->addLayout(menuRow(QStringLiteral("Alpha"), 50, Qt::AlignHCenter, alpha_, 90, this));
    display->addLayout(menuRow(QStringLiteral("Scale"), 50, Qt::AlignHCenter, scale_, 90, this));
    row->addLayout(display);

    // The flips.
    flipHorizontal_ = yesNoMenu(this);
    connect(flipHorizontal_, &QComboBox::activated, this,
            [this](int index) { emit flipHorizontalChosen(flipHorizontal_->itemData(index).toBool()); });
    // Only Flip Vertical sits on the plate. The horizontal row gets the same 4,2 margins so both
    // rows line up.
    auto* plate = new PlatedMenuHolder(this);
    auto* plateLayout = new QHBoxLayout(plate);
    plateLayout->setContentsMargins(4, 2, 4, 2);
    flipVertical_ = yesNoMenu(plate);
    connect(flipVertical_, &QComboBox::activated, this,
            [this](int index) { emit flipVerticalChosen(flipVertical_->itemData(index).toBool()); });
    plateLayout->addLayout(
        menuRow(QStringLiteral("Flip Vertical"), 110, Qt::AlignLeft, flipVertical_, 80, plate));
    auto* flips = new QVBoxLayout;
    flips->setSpacing(6);
    auto* horizontal = new QHBoxLayout;
    horizontal->setContentsMargins(4, 2, 4, 2);
    horizontal->addLayout(
        menuRow(QStringLiteral("Flip Horizontal"), 110, Qt::AlignLeft, flipHorizontal_, 80, this));
    flips->addLayout(horizontal);
    flips->addWidget(plate);
    row->addLayout(flips);

    // Display only selected.
    displayOnlySelected_ = yesNoMenu(this);
    connect(displayOnlySelected_, &QComboBox::activated, this, [this](int index) {
        emit displayOnlySelectedChosen(displayOnlySelected_->itemData(index).toBool());
    });
    auto* only = new QVBoxLayout;
    only->setContentsMargins(10, 10, 10, 10);
    only->addLayout(menuRow(QStringLiteral("Display only selected"), 110, Qt::AlignHCenter,
                            displayOnlySelected_, 80, this));
    row->addLayout(only);
    row->addStretch(1);

    // Apply (Save) and Cancel.
    applyButton_ =
        new PhysicsTileButton(QStringLiteral("square.and.arrow.down"),
                              saves ? QStringLiteral("Save") : QStringLiteral("Apply"), QSize(70, 60), this);
    applyButton_->setToolTip(QStringLiteral("Apply the changes and close the window."));
    cancelButton_ =
        new PhysicsTileButton(QStringLiteral("xmark.square"), QStringLiteral("Cancel"), QSize(70, 60), this);
    cancelButton_->setToolTip(QStringLiteral("Cancel the changes and close the window."));
    row->addWidget(applyButton_);
    row->addWidget(cancelButton_);
    row->addStretch(1);
}

void navBarViewType::refresh(insertType tool) {
    insertButton_->setSymbol(toolSymbol(tool));
    insertButton_->setLabel(toolLabel(tool));
}

void navBarViewType::toggleInsertPopover() {
    // While the menu is open, a toggle hides it, and the menu's hidden signal then clears the
    // flag; it is not cleared here.
    if (showInsertPopover_) {
        menu_->hide();
        return;
    }
    showInsertPopover_ = true;
    // adjustSize runs first so the menu's width is known before it is centred under the button, 4
    // pixels below its bottom edge.
    menu_->adjustSize();
    const QPoint below =
        insertButton_->mapToGlobal(QPoint(insertButton_->width() / 2, insertButton_->height()));
    menu_->move(below.x() - menu_->width() / 2, below.y() + 4);
    menu_->show();
}

} // namespace stagewright
