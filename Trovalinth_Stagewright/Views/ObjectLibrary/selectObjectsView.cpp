/*
 * Builds the object library window: one horizontally scrolling list per kind from
 * objectLibraryKinds(), handed as tabs to objectsTabView, with one search-text binding given to
 * the strip and to every list. Rebuild runs as a structure callback of the shared UpdatePass and
 * refreshes only the selected tab, and only when the selection, the count of showings or the
 * filter changed since the last build. Each list, objectTypeTabView, matches fresh entries to its
 * existing buttons by sourceIndex, filters them, and places them itself in one row, showing only
 * the buttons near the visible part. A click on an entry button reaches add, which goes through
 * SceneOperations to the current scene of the selected project tab.
 */
#include "Trovalinth_Stagewright/Views/ObjectLibrary/selectObjectsView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Foundation/SceneOperations.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/ObjectLibrary/objectsTabView.h"

#include <QBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <unordered_map>

namespace stagewright {

using trovalinth::sceneObjectType;

// --- one entry's button

objectLibraryEntryButton::objectLibraryEntryButton(SceneSettings& settings, objectLibraryEntry entry,
                                                   QWidget* parent)
    : QAbstractButton(parent), settings_(settings), entry_(std::move(entry)),
      card_(entry_.buttonTitle, entry_.buttonImage, entry_.buttonImageType, entry_.buttonClass,
            entry_.buttonUseGravity, entry_.buttonIsDynamic, entry_.valType) {
    // Without focus, clicking a card leaves keyboard focus where it was, such as in the filter
    // field.
    setFocusPolicy(Qt::NoFocus);
    // The row sets each button's geometry from sizeHint itself; the fixed policy keeps that hint
    // as the button's one size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Notes presence, size and picture before reloading so it can do only what the reload needs: a
// geometry update when the size or presence changed, and a repaint when a picture appeared,
// vanished or has a different cacheKey.
void objectLibraryEntryButton::refreshPicture() {
    const bool had = card_.hasPicture();
    const QSize before = card_.size();
    const auto picture = card_.picture();
    card_.loadPicture(true);
    if (card_.size() != before || had != card_.hasPicture()) updateGeometry();
    if (card_.picture().has_value() != picture.has_value() ||
        (picture && card_.picture() && picture->cacheKey() != card_.picture()->cacheKey()))
        update();
}

// Card plus padding on both sides: a 100×60 card gives a 120×76 button.
QSize objectLibraryEntryButton::sizeHint() const {
    const QSize card = card_.size();
    return {card.width() + 2 * horizontalPadding, card.height() + 2 * verticalPadding};
}

// Painting and the tooltip hit test both use this origin, so the card is drawn and hit-tested at
// the same place.
QRect objectLibraryEntryButton::cardRect() const {
    return QRect(QPoint(horizontalPadding, verticalPadding), card_.size());
}

bool objectLibraryEntryButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The picture carries the title as its tooltip; the rest of the card has none.
        auto* help = static_cast<QHelpEvent*>(event);
        // pictureFrame is in card coordinates, so it is moved by the card's offset into button
        // coordinates before testing the pointer. Passing it to showText hides the tooltip once
        // the pointer leaves it.
        const QRect picture = card_.pictureFrame().translated(cardRect().topLeft());
        if (card_.hasPicture() && picture.contains(help->pos()))
            QToolTip::showText(help->globalPos(), QString::fromStdString(card_.buttonTitle()), this, picture);
        else
            QToolTip::hideText();
        // Handled in both branches, so the base class never shows a tooltip of its own.
        return true;
    }
    return QAbstractButton::event(event);
}

void objectLibraryEntryButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is one click: it adds one element. Its second press does not press the button, so
    // its release clicks nothing (a second element would stand exactly on the first, out of sight).
    event->accept();
}

void objectLibraryEntryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = settings_.isDark();
    // The platform's plain push button: a rounded bezel, darker while pressed.
    const QRectF bezel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = dark ? QColor(255, 255, 255, 26) : QColor(255, 255, 255);
    if (isDown()) fill = dark ? QColor(255, 255, 255, 56) : QColor(0, 0, 0, 20);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 36), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(bezel, 6, 6);
    // The card paints in its own coordinates, shifted to the same origin as cardRect.
    painter.translate(cardRect().topLeft());
    card_.paint(painter, dark);
}

// --- one tab's list

objectTypeTabView::objectTypeTabView(SceneSettings& settings, Binding<QString> searchText,
                                     sceneObjectType valType, QWidget* parent)
    : QWidget(parent), settings_(settings), searchText_(std::move(searchText)), valType_(valType) {
    // Each list is named after its kind, so lists of different kinds can be told apart by name.
    setObjectName(QStringLiteral("objectTypeTab_") + QString::fromUtf8(trovalinth::typeName(valType).data()));
}

// passes_ is index-aligned with buttons_; refresh keeps both the same length.
std::vector<objectLibraryEntryButton*> objectTypeTabView::shownButtons() const {
    std::vector<objectLibraryEntryButton*> shown;
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (passes_[i]) shown.push_back(buttons_[i]);
    return shown;
}

// Linear search; a button not in this list, or one the filter hides, gives an empty rectangle.
QRect objectTypeTabView::placeOf(const objectLibraryEntryButton* button) const {
    const auto found = std::find(buttons_.begin(), buttons_.end(), button);
    if (found == buttons_.end()) return {};
    const auto index = static_cast<size_t>(found - buttons_.begin());
    return passes_[index] ? places_[index] : QRect();
}

// Equal entry lists keep every button untouched; otherwise the buttons are matched to the new
// entries by sourceIndex.
void objectTypeTabView::refresh(bool checkPictures) {
    std::vector<objectLibraryEntry> entries = objectLibraryEntries(valType_);
    if (entries != entries_) {
        // Buttons of entries that stayed as they were are kept with their pictures.
        std::unordered_map<size_t, objectLibraryEntryButton*> old;
        for (auto* button : buttons_)
            old.emplace(button->entry().sourceIndex, button);
        std::vector<objectLibraryEntryButton*> next;
        next.reserve(entries.size());
        for (const objectLibraryEntry& entry : entries) {
            const auto kept = old.find(entry.sourceIndex);
            // A button is reused only when its entry is unchanged; a changed entry at the same
            // sourceIndex gets a new button and the old one is deleted below.
            if (kept != old.end() && kept->second->entry() == entry) {
                if (checkPictures) kept->second->refreshPicture();
                next.push_back(kept->second);
                old.erase(kept);
                continue;
            }
            auto* button = new objectLibraryEntryButton(settings_, entry, this);
            // New buttons start hidden; showInView alone decides which ones appear.
            button->hide();
            // A new card loads its picture at once, whatever checkPictures says.
            button->refreshPicture();
            // The connection belongs to the button as sender, so it ends when the button is
            // deleted.
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { emit entryClicked(button->entry()); });
            next.push_back(button);
        }
        // What is left in the map is every old button whose entry is gone or changed.
        for (auto& gone : old)
            delete gone.second;
        buttons_ = std::move(next);
        entries_ = std::move(entries);
    } else if (checkPictures) {
        for (auto* button : buttons_)
            button->refreshPicture();
    }

    // The filter is applied on every refresh, even with an unchanged list, because only the filter
    // may have changed.
    const QString filter = canonicalFilter(searchText_.get());
    passes_.assign(buttons_.size(), false);
    for (size_t i = 0; i < buttons_.size(); ++i)
        passes_[i] = objectLibraryShows(buttons_[i]->entry(), filter);
    placeRow();
}

// Shown buttons are laid left to right with spacing between them; hidden ones keep an empty place.
// Two 120×76 buttons stand at x 0 and 128, so x ends at 256.
void objectTypeTabView::placeRow() {
    places_.assign(buttons_.size(), QRect());
    int x = 0;
    int tallest = 0;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!passes_[i]) continue;
        const QSize size = buttons_[i]->sizeHint();
        places_[i] = QRect(QPoint(x, 0), size);
        x += size.width() + spacing;
        tallest = std::max(tallest, size.height());
    }
    // The row's children are centred on each other, and the row in the height it is given.
    const int rowHeight = std::max(tallest + 2 * verticalPadding, height());
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (passes_[i]) places_[i].moveTop((rowHeight - places_[i].height()) / 2);
    // With no shown button x is 0, and the clamp keeps the width at 0 rather than −8.
    const QSize needed(std::max(0, x - spacing), tallest + 2 * verticalPadding);
    // The scroll area resizes the row to its view but not below this minimum, so a wider row
    // scrolls; setting it only on change avoids needless layout passes.
    if (minimumSize() != needed) setMinimumSize(needed);
    showInView();
}

void objectTypeTabView::showInView() {
    // The part of the row in view, widened by a view's width on either side for smooth scrolling.
    const int viewWidth = parentWidget() ? parentWidget()->width() : width();
    // With a 1000-wide view scrolled by 3000, x() is −3000, so buttons overlapping 2000 to 5000
    // are shown: the visible 3000 to 4000 plus one view on each side.
    const int left = -x() - viewWidth;
    const int right = -x() + 2 * viewWidth;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        objectLibraryEntryButton* button = buttons_[i];
        const bool near = passes_[i] && places_[i].right() >= left && places_[i].left() <= right;
        if (near) {
            // Calls are made only on change, so scrolling does not reposition or re-show buttons
            // already in place.
            if (button->geometry() != places_[i]) button->setGeometry(places_[i]);
            if (button->isHidden()) button->show();
        } else if (!button->isHidden()) {
            button->hide();
        }
    }
}

void objectTypeTabView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A height change moves the row's vertical centre, so the places are worked out again, not
    // just their visibility.
    placeRow();
}

void objectTypeTabView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Scrolling moves the row, which leaves the places valid; only which buttons are near needs
    // checking.
    showInView();
}

// --- the library

selectObjectsView::selectObjectsView(SceneSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("objectLibrary"));
    setWindowTitle(QStringLiteral("Object Library"));
    setAutoFillBackground(true);

    // tabs_, areas_ and the tab entries are filled in the same order, so the strip's selection
    // index picks the matching list.
    std::vector<objectLibraryTabEntry> entries;
    for (const sceneObjectType kind : objectLibraryKinds()) {
        auto* area = new ScrollArea();
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The row scrolls sideways only.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->setBackgroundRole(QPalette::Window);
        auto* list = new objectTypeTabView(settings_, searchText_, kind);
        list->setBackgroundRole(QPalette::Window);
        area->setWidget(list);
        // Clicks from any list end in add.
        connect(list, &objectTypeTabView::entryClicked, this,
                [this](const objectLibraryEntry& entry) { add(entry); });
        tabs_.push_back(list);
        areas_.push_back(area);
        entries.push_back({QString::fromUtf8(trovalinth::title(kind).data()),
                           QString::fromUtf8(trovalinth::symbolName(kind).data()), area});
    }
    strip_ = new objectsTabView(settings_, searchText_, std::move(entries), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip_);

    // Applied once now, then again on each dark-mode change.
    applyAppearance();
    connect(&settings_, &SceneSettings::isDarkChanged, this, &selectObjectsView::applyAppearance);
    UpdatePass::shared().structure(this, "objectLibrary", [this] { rebuild(); });
}

QSize selectObjectsView::sizeHint() const {
    return {defaultWidth, defaultHeight};
}

// The strip's selection indexes tabs_, built in the same order as its tabs.
objectTypeTabView* selectObjectsView::selectedTab() const {
    return tabs_.at(static_cast<size_t>(strip_->selection()));
}

void selectObjectsView::applyAppearance() {
    setPalette(Theme::palette(settings_.isDark()));
    update();
}

void selectObjectsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Counting showings lets rebuild treat every showing as new and check the pictures again, even
    // with the same tab and filter.
    ++shownCount_;
    UpdatePass::shared().request();
}

// Only the selected tab is refreshed. The first call finds builtSelection_ at −1 and refreshes
// with picture checks; a changed filter alone refreshes without them; nothing changed returns at
// once.
void selectObjectsView::rebuild() {
    const int selection = strip_->selection();
    const QString filter = searchText_.get();
    const bool shown = selection != builtSelection_ || shownCount_ != builtShownCount_;
    if (!shown && filter == builtFilter_) return;
    tabs_.at(static_cast<size_t>(selection))->refresh(shown);
    builtSelection_ = selection;
    builtShownCount_ = shownCount_;
    builtFilter_ = filter;
}

void selectObjectsView::add(const objectLibraryEntry& entry) const {
    // The add operations find the definition by its name; an unnamed one has nothing to find.
    if (!entry.elementName) return;
    const projectTabPtr& tab = settings_.selectedProjectTab();
    if (!tab) return;
    const std::shared_ptr<sceneEditor>& scene = tab->currentScene();
    if (!scene) return;
    const SceneOperations& operations = SceneOperations::current();
    // A background is added by name only; other kinds also pass the type read from
    // sceneObjectTypeText, with "" given to fromRawName when it is missing.
    if (entry.valType == sceneObjectType::background) {
        // The operation hooks may be unset, in which case the click does nothing.
        if (operations.addBackground) operations.addBackground(*scene, *entry.elementName);
    } else if (operations.addElement) {
        operations.addElement(*scene, *entry.elementName,
                              fromRawName(entry.sceneObjectTypeText.value_or("")));
    }
}

} // namespace stagewright
