/*
 * Builds two multi-select dropdowns, each a button that opens a popover list of options with a
 * checkmark beside each chosen one. MultiSelectDropdownBase works on option indexes through
 * optionCount, optionLabel, isChosen and toggle. Its build() must run before refresh(), which
 * writes into the summary label and button that build creates. Its SelectionView list is made the
 * first time it opens and is rebuilt from filteredOptions as the search text changes.
 * customMultiSelectCombo keeps its own list of ComboRows over every actionType case and writes the
 * chosen values through a binding. Both register refresh with the update pass as a presentation
 * step and release it when destroyed.
 */
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// A button drawn as a rounded plate, its content laid out by its own layout.
class PlateButton : public QAbstractButton {
public:
    // The fill is a function called on every paint, so it follows a theme change without the
    // button being built again.
    PlateButton(std::function<QColor()> fill, qreal radius, QWidget* parent, bool bordered = true)
        : QAbstractButton(parent), fill_(std::move(fill)), radius_(radius), bordered_(bordered) {
        // No focus by default; callers that want Tab to reach a plate set a focus policy
        // themselves.
        setFocusPolicy(Qt::NoFocus);
    }
    // Sizes come from the layout that holds the plate's content; the fixed fallbacks apply only
    // when none is set.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(40, 24); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset half a pixel so that the 1-pixel border lies inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
        QColor fill = fill_();
        // While held down, the fill is darkened by factor 115 (its value divided by 1.15).
        if (isDown()) fill = fill.darker(115);
        p.fillPath(path, fill);
        if (bordered_) {
            p.setPen(QPen(Theme::color(ThemeRole::separator), 1));
            p.drawPath(path);
        }
        if (hasFocus()) Theme::paintFocusRing(p, QRectF(rect()), radius_);
    }

private:
    std::function<QColor()> fill_;
    qreal radius_;
    bool bordered_;
};

// The list's plate: the under-page colour, rounded.
class ListPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(path, Theme::color(ThemeRole::underPageBackground));
    }
};

class SymbolBox : public QWidget {
public:
    SymbolBox(QString name, QSize size, std::function<QColor()> color, QWidget* parent,
              SymbolMode mode = SymbolMode::monochrome, std::function<QColor()> secondary = {})
        : QWidget(parent), name_(std::move(name)), color_(std::move(color)), mode_(mode),
          secondary_(std::move(secondary)) {
        setFixedSize(size);
        // Transparent to the mouse so that presses go through to the plate button it sits on.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setName(const QString& name) {
        // setName and setOpacity repaint only on a real change.
        if (name_ == name) return;
        name_ = name;
        update();
    }
    const QString& name() const { return name_; }
    void setOpacity(qreal opacity) {
        if (opacity_ == opacity) return;
        opacity_ = opacity;
        update();
    }
    qreal opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        // The secondary colour is only worked out for boxes given one; the others pass an invalid
        // QColor.
        paintSymbol(p, QRectF(rect()), name_, color_(), mode_, secondary_ ? secondary_() : QColor());
    }

private:
    QString name_;
    std::function<QColor()> color_;
    SymbolMode mode_;
    std::function<QColor()> secondary_;
    qreal opacity_ = 1.0;
};

QColor strong(bool dark) {
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

// --- SelectionView

SelectionView::SelectionView(MultiSelectDropdownBase& dropdown, bool showsSearch, QWidget* parent)
    : QWidget(parent), dropdown_(dropdown) {
    setObjectName(QStringLiteral("selectionView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (showsSearch) {
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("searchField"));
        search_->setPlaceholderText(QStringLiteral("Search"));
        search_->setClearButtonEnabled(true);
        // The stored search text is filled in before the textChanged connection, so it does not
        // call rebuild while rows_ is still null.
        search_->setText(dropdown_.searchText());
        connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
            dropdown_.setSearchText(text);
            // Each keystroke rebuilds every row from the new filter.
            rebuild();
        });
        column->addWidget(search_);
    }
    auto* scroll = new ScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is a ListPlate, which paints the rounded under-page colour; rows_ holds the rows
    // followed by one stretch.
    auto* content = new ListPlate;
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(8, 8, 8, 8);
    rows_->setSpacing(0);
    rows_->addStretch(1);
    scroll->setWidget(content);
    // Neither the viewport nor the content fills its background, so the plate's rounded corners
    // stay visible.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    rebuild();
}

std::vector<int> SelectionView::shownOptions() const {
    return shown_;
}

QAbstractButton* SelectionView::rowButton(int option) const {
    // A linear lookup; nullptr for an option the current filter hides.
    for (const auto& [index, button] : buttons_)
        if (index == option) return button;
    return nullptr;
}

void SelectionView::rebuild() {
    for (auto& [index, button] : buttons_)
        delete button->parentWidget();
    buttons_.clear();
    shown_ = dropdown_.filteredOptions();
    int at = 0;
    // Each row is inserted at index at, ahead of the stretch, so the rows stay packed at the top
    // in filter order.
    for (int option : shown_) {
        auto* row = new QWidget;
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        // Radius 0 and no border: the rows are flat strips on the plate, separated by the
        // dividers.
        auto* button =
            new PlateButton([] { return Theme::color(ThemeRole::windowBackground); }, 0, row, false);
        button->setObjectName(QStringLiteral("selectionRow"));
        auto* h = new QHBoxLayout(button);
        h->setContentsMargins(8, 6, 8, 6);
        auto* label = new TextLabel(dropdown_.optionLabel(option), Theme::font(TextStyle::body),
                                    ThemeColor::of(ThemeRole::label), button);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(label);
        h->addStretch(1);
        auto* check = new SymbolBox(
            QStringLiteral("checkmark"), QSize(14, 14), [] { return Theme::color(ThemeRole::accent); },
            button);
        check->setObjectName(QStringLiteral("checkmark"));
        h->addWidget(check);
        // A click toggles the option in the dropdown and only updates the checkmarks; the rows are
        // not rebuilt.
        connect(button, &QAbstractButton::clicked, this, [this, option] {
            dropdown_.toggle(option);
            refresh();
        });
        v->addWidget(button);
        auto* divider = new QFrame(row);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        // A translucent gray line, indented 8 from the left.
        divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,80); margin-left: 8px;"));
        v->addWidget(divider);
        rows_->insertWidget(at++, row);
        buttons_.emplace_back(option, button);
    }
    refresh();
}

void SelectionView::refresh() {
    // Checkmarks are found by their object name and shown only for chosen options.
    for (auto& [option, button] : buttons_)
        if (auto* check = button->findChild<QWidget*>(QStringLiteral("checkmark")))
            check->setVisible(dropdown_.isChosen(option));
}

// --- MultiSelectDropdownBase

MultiSelectDropdownBase::MultiSelectDropdownBase(const QString& title, const QString& placeholder,
                                                 bool isDark, bool showsSearch, QSize popoverSize,
                                                 QWidget* parent)
    : QWidget(parent), title_(title), placeholder_(placeholder), isDark_(isDark), showsSearch_(showsSearch),
      popoverSize_(popoverSize) {
    // Building is left to build(), which must run before refresh().
    setObjectName(QStringLiteral("multiSelectDropdown"));
}

MultiSelectDropdownBase::~MultiSelectDropdownBase() {
    UpdatePass::shared().release(this);
    // The popover is deleted here, before the button it is anchored to goes with this widget's
    // children.
    delete popover_;
}

void MultiSelectDropdownBase::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    const bool dark = isDark_;
    // The title is centred in its 120-point box; a title wider than the box wraps onto a second line
    // rather than losing its end.
    titleLabel_ = new QLabel(title_, this);
    titleLabel_->setFont(Theme::font(TextStyle::body, QFont::Bold));
    QPalette titlePalette = titleLabel_->palette();
    // The title colour is fixed by isDark_ at build time: white in the dark appearance, black
    // otherwise.
    titlePalette.setColor(QPalette::WindowText, strong(dark));
    titleLabel_->setPalette(titlePalette);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setWordWrap(true);
    titleLabel_->setFixedWidth(120);
    row->addWidget(titleLabel_);
    row->addStretch(1);

    // A white plate, at 70% in the light appearance; in the dark one at 30%, which keeps the white
    // summary at 4.5:1 on the dark panels (at 40% it fell to 4:1), and its arrow in the label colour
    // rather than the secondary one, which hardly showed on it.
    auto* button = new PlateButton(
        [dark] { return dark ? QColor(255, 255, 255, 77) : QColor(255, 255, 255, 179); }, 8, this);
    button->setObjectName(QStringLiteral("dropdownButton"));
    auto* inner = new QHBoxLayout(button);
    inner->setContentsMargins(5, 8, 5, 8);
    inner->setSpacing(kRowSpacing);
    inner->addStretch(1);
    summary_ =
        new TextLabel(QString(), Theme::font(TextStyle::body), ThemeColor::fixed(strong(dark)), button);
    summary_->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(summary_);
    inner->addWidget(new SymbolBox(
        QStringLiteral("chevron.down"), QSize(10, 10),
        [dark] { return Theme::color(dark ? ThemeRole::label : ThemeRole::secondaryLabel); }, button));
    // The plate widens with the row but keeps its layout's height.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The dropdown is a control of the row's tab order: Tab reaches it and Space opens it.
    button->setFocusPolicy(Qt::TabFocus);
    button_ = button;
    auto* holder = new QVBoxLayout;
    holder->setContentsMargins(0, 5, 0, 5);
    holder->addWidget(button);
    // Stretch factor 3 against the spacer's 1: the button gets about three parts of the spare
    // width to the spacer's one.
    row->addLayout(holder, 3);

    // The popover opens above the button; its binding reads isPresented_ and writes through
    // setIsPresented, so a close from the popover's side updates the flag by the same path as a
    // click.
    popover_ = new Popover(
        button_, Binding<bool>([this] { return isPresented_; }, [this](const bool& v) { setIsPresented(v); }),
        Popover::Edge::above);
    // The given size only when it is valid and not empty; otherwise 240 x 260.
    popover_->setContentSize(popoverSize_.isValid() && !popoverSize_.isEmpty() ? popoverSize_
                                                                               : QSize(240, 260));
    connect(button_, &QAbstractButton::clicked, this, [this] {
        setIsPresented(!isPresented_);
        UpdatePass::shared().request();
    });
    // refresh runs as a presentation step of the update pass, and once now so that the summary is
    // right before the first pass.
    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

void MultiSelectDropdownBase::setIsPresented(bool presented) {
    // A repeated value is ignored, so a binding write that echoes the current state does not sync
    // the popover again.
    if (isPresented_ == presented) return;
    isPresented_ = presented;
    // The selection list is made the first time the popover opens.
    if (presented) selectionView();
    if (popover_) popover_->sync();
}

SelectionView* MultiSelectDropdownBase::selectionView() {
    // Made once and given to the popover as its content; nullptr before build() creates the
    // popover.
    if (!selection_ && popover_) {
        selection_ = new SelectionView(*this, showsSearch_);
        popover_->setContent(selection_);
    }
    return selection_;
}

void MultiSelectDropdownBase::setSearchText(const QString& text) {
    searchText_ = text;
}

QString MultiSelectDropdownBase::summary() const {
    // The placeholder when nothing is chosen, the labels in option order for one or two, and a
    // count for more: A and C give "A, C", while four chosen give "4 selected".
    if (selectionIsEmpty()) return placeholder_;
    QStringList labels;
    for (int i = 0; i < optionCount(); ++i)
        if (isChosen(i)) labels << optionLabel(i);
    if (labels.size() > 2) return QString::number(labels.size()) + QStringLiteral(" selected");
    return labels.join(QStringLiteral(", "));
}

std::vector<int> MultiSelectDropdownBase::filteredOptions() const {
    std::vector<int> out;
    const QLocale locale;
    // Case is folded by the default locale's rules on both sides, so a search for "ju" keeps
    // "Jump"; the filter only applies when the view shows a search field and its text is not
    // empty.
    const QString needle = locale.toLower(searchText_);
    for (int i = 0; i < optionCount(); ++i)
        if (!showsSearch_ || searchText_.isEmpty() || locale.toLower(optionLabel(i)).contains(needle))
            out.push_back(i);
    return out;
}

void MultiSelectDropdownBase::refresh() {
    // The tooltip repeats the summary, which the label elides when it is narrower than the text.
    summary_->setText(summary());
    button_->setToolTip(summary());
    if (selection_) selection_->refresh();
}

// --- the combo's rows

class ComboRow : public QWidget {
public:
    // Each row shows one actionType by its caseText name, which also identifies the row for
    // hovering.
    ComboRow(customMultiSelectCombo& combo, actionType value, QWidget* parent)
        : QWidget(parent), combo_(combo), value_(value), name_(caseText(value)) {
        setObjectName(QStringLiteral("comboRow"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 4, 6, 4);
        row->setSpacing(kRowSpacing);
        check_ = new SymbolBox(
            QStringLiteral("checkmark"), QSize(14, 14), [this] { return foreground(); }, this);
        row->addWidget(check_);
        text_ =
            new TextLabel(name_, Theme::font(TextStyle::body), ThemeColor::pair(Qt::white, Qt::black), this);
        text_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text_);
        row->addStretch(1);
    }
    ~ComboRow() override = default;

    const QString& name() const { return name_; }
    actionType value() const { return value_; }
    // Unticked rows keep the checkmark's room at opacity 0, so the names stay aligned.
    void setTicked(bool ticked) { check_->setOpacity(ticked ? 1.0 : 0.0); }
    bool ticked() const { return check_->opacity() > 0; }
    PointingHandCursor& cursor() { return cursor_; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Only the hovered row paints anything, a blue rounded plate behind its content; rows are
        // matched by name.
        if (combo_.hoverItemSelected() != name_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(path, QColor(0, 122, 255));
    }
    void enterEvent(QEnterEvent*) override {
        // Hover changes are deferred to the event loop; the QPointer skips the call if the row was
        // deleted by then, and combo_ as the timer's context drops it if the combo was.
        QPointer<ComboRow> self(this);
        QTimer::singleShot(0, &combo_, [self, this] {
            if (self) combo_.hoverEntered(this, name_);
        });
    }
    void leaveEvent(QEvent*) override {
        QPointer<ComboRow> self(this);
        QTimer::singleShot(0, &combo_, [self, this] {
            if (self) combo_.hoverLeft(this);
        });
    }
    // Accepting the press makes the release come to this row.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the row, after dragging off it, toggles nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            combo_.toggle(value_);
            UpdatePass::shared().request();
        }
    }

private:
    QColor foreground() const { return Theme::isDark() ? QColor(Qt::white) : QColor(Qt::black); }

    customMultiSelectCombo& combo_;
    actionType value_;
    QString name_;
    SymbolBox* check_ = nullptr;
    TextLabel* text_ = nullptr;
    PointingHandCursor cursor_;
};

// --- customMultiSelectCombo

customMultiSelectCombo::customMultiSelectCombo(SceneSettings& sceneSettings, const QString& label,
                                               Binding<std::vector<actionType>> values, QWidget* parent)
    : QWidget(parent), settings_(sceneSettings), values_(std::move(values)) {
    setObjectName(QStringLiteral("multiSelectCombo"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    row->addWidget(new TextLabel(label, Theme::font(TextStyle::body, QFont::Bold),
                                 ThemeColor::of(ThemeRole::label), this));
    row->addStretch(1);

    auto* button = new PlateButton([] { return Theme::color(ThemeRole::windowBackground); }, 6, this);
    button->setObjectName(QStringLiteral("comboButton"));
    // Fixed at 250, the same width buildList gives the popover's list.
    button->setFixedWidth(250);
    button->setFocusPolicy(Qt::TabFocus);
    auto* inner = new QHBoxLayout(button);
    inner->setContentsMargins(8, 3, 4, 3);
    inner->setSpacing(6);
    buttonText_ =
        new TextLabel(QString(), Theme::font(TextStyle::body), ThemeColor::of(ThemeRole::label), button);
    buttonText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(buttonText_, 1);
    // The count badge is sized from the title2 text size plus 3; refresh renames its symbol after
    // the current count.
    const int badge = Theme::pixelSize(TextStyle::title2);
    badge_ = new SymbolBox(
        QStringLiteral("0.circle"), QSize(badge + 3, badge + 3),
        [] { return Theme::color(ThemeRole::label); }, button);
    badge_->setObjectName(QStringLiteral("countBadge"));
    inner->addWidget(badge_);
    // Palette mode: white as the primary colour, accent as the secondary one.
    auto* chevrons = new SymbolBox(
        QStringLiteral("chevron.up.chevron.down.square.fill"), QSize(16, 18),
        [] { return QColor(Qt::white); }, button, SymbolMode::palette,
        [] { return Theme::color(ThemeRole::accent); });
    inner->addWidget(chevrons);
    button_ = button;
    row->addWidget(button);

    // Its binding reads showing_ and writes through setShowingItemPopover, so a close from the
    // popover's side goes the same way as a click.
    popover_ = new Popover(button_, Binding<bool>([this] { return showing_; },
                                                  [this](const bool& v) { setShowingItemPopover(v); }));
    connect(button_, &QAbstractButton::clicked, this, [this] {
        setShowingItemPopover(!showing_);
        UpdatePass::shared().request();
    });
    UpdatePass::shared().present(this, [this] { refresh(); });
    // A change of appearance refreshes too, since refresh picks the list's background by
    // settings_.isDark().
    connect(&settings_, &SceneSettings::isDarkChanged, this, [this] { refresh(); });
    refresh();
}

customMultiSelectCombo::~customMultiSelectCombo() {
    UpdatePass::shared().release(this);
    // Deleted before the button it is anchored to goes with this widget's children.
    delete popover_;
}

std::vector<actionType> customMultiSelectCombo::sortedCases() {
    std::vector<actionType> cases;
    for (const auto c : trovalinth::allCases<actionType>())
        cases.push_back(c);
    // Sorted by toString; the sort is stable, so cases with equal strings keep the order allCases
    // gives.
    std::stable_sort(cases.begin(), cases.end(),
                     [](actionType a, actionType b) { return toString(a) < toString(b); });
    return cases;
}

void customMultiSelectCombo::toggle(actionType value) {
    std::vector<actionType> values = values_.get();
    // std::remove drops every copy of the value: if any was there the value is taken out (a, b, a
    // toggled by a gives b), otherwise it is appended at the end.
    const auto end = std::remove(values.begin(), values.end(), value);
    if (end != values.end())
        values.erase(end, values.end());
    else
        values.push_back(value);
    // Written back whole through the binding, then the button text, badge and ticks are refreshed.
    values_.set(values);
    refresh();
}

QString customMultiSelectCombo::text() const {
    return QString::fromStdString(commaSeparatedString(EditValue(values_.get())));
}

void customMultiSelectCombo::setShowingItemPopover(bool showing) {
    if (showing_ == showing) return;
    showing_ = showing;
    // The list is built the first time the popover shows and kept afterwards.
    if (showing_ && !list_) buildList();
    // refresh runs before sync, so the rows' ticks and the background are set before the popover
    // shows them.
    refresh();
    popover_->sync();
}

QWidget* customMultiSelectCombo::row(actionType value) const {
    // nullptr before the list is built.
    for (const auto& [c, r] : rows_)
        if (c == value) return r;
    return nullptr;
}

void customMultiSelectCombo::buildList() {
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("comboList"));
    list_->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    // One row per case in sorted order, each recorded in rows_ for ticking and hover repaints.
    for (const actionType c : sortedCases()) {
        auto* r = new ComboRow(*this, c, list_);
        column->addWidget(r);
        rows_.emplace_back(c, r);
    }
    auto* scroll = new ScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list_);
    scroll->viewport()->setAutoFillBackground(false);
    popover_->setContent(scroll);
    // 250 wide and as tall as the list plus 4, up to 320; a longer list scrolls.
    popover_->setContentSize(QSize(250, std::min(320, list_->sizeHint().height() + 4)));
}

void customMultiSelectCombo::hoverEntered(ComboRow* row, const QString& name) {
    // Rows compare their name against this in paintEvent, so every row is repainted: the new one
    // gains the highlight and the old one loses it.
    hoverItemSelected_ = name;
    // The row's cursor is pushed here and popped in hoverLeft.
    row->cursor().push();
    if (list_) list_->update();
    for (auto& [c, r] : rows_)
        r->update();
}

void customMultiSelectCombo::hoverLeft(ComboRow* row) {
    hoverItemSelected_.clear();
    row->cursor().pop();
    for (auto& [c, r] : rows_)
        r->update();
}

void customMultiSelectCombo::refresh() {
    const std::vector<actionType> values = values_.get();
    const QString joined = text();
    buttonText_->setText(joined);
    button_->setToolTip(joined);
    // The badge's symbol name carries the count: three values give "3.circle".
    static_cast<SymbolBox*>(badge_)->setName(QString::number(values.size()) + QStringLiteral(".circle"));
    for (auto& [c, r] : rows_)
        r->setTicked(std::find(values.begin(), values.end(), c) != values.end());
    if (list_) {
        const bool dark = settings_.isDark();
        // The list's background is black at alpha 51 of 255 (20%) when dark, and gray at 26 (about
        // 10%) when light.
        list_->setStyleSheet(dark ? QStringLiteral("#comboList { background: rgba(0,0,0,51); }")
                                  : QStringLiteral("#comboList { background: rgba(128,128,128,26); }"));
    }
}

} // namespace stagewright
