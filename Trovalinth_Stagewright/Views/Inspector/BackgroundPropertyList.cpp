/*
 * Builds the inspector panel for the selected object's background layer. Its controls read and
 * write the tab's selected object model. Each write asks for an update pass, in which one watcher
 * per field sends the changed value to the current scene through updateBackgroundImage. A
 * structure entry builds or drops the content, the pinned section and the range rows as the
 * selection and the model change. A present entry puts the model's values back into the menus and
 * switches after every pass. LayerFieldMenu is a combo box that refills its items from a row
 * provider and draws its closed text elided.
 */
#include "Trovalinth_Stagewright/Views/Inspector/BackgroundPropertyList.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <limits>

namespace stagewright {

namespace {

using Pub = publishedElementList;

// This is the upper end for the speed, zPosition and range steppers, which leaves them without a
// practical ceiling.
constexpr CGFloat kLargestFinite = std::numeric_limits<CGFloat>::max();

// A horizontal separator line of a fixed size.
class LineDivider : public QWidget {
public:
    LineDivider(int width, int height, QWidget* parent) : QWidget(parent) { setFixedSize(width, height); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // This draws a one-pixel line at the vertical middle: for the 9 px pinned divider, (9 - 1)
        // / 2 = 4.
        p.fillRect(QRect(0, (height() - 1) / 2, width(), 1), Theme::color(ThemeRole::separator));
    }
};

// With an owner, the layout is installed on it; without one, the caller must add the layout to
// another layout, as buildRangeRows does with the tile row.
QHBoxLayout* plainRow(QWidget* owner = nullptr) {
    auto* row = owner ? new QHBoxLayout(owner) : new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    return row;
}

// Bold caption, spacer, control.
QWidget* captionedRow(const QString& caption, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = plainRow(row);
    layout->addWidget(new TextLabel(caption, Theme::font(TextStyle::body, QFont::Bold),
                                    ThemeColor::of(ThemeRole::label), row),
                      0, Qt::AlignVCenter);
    layout->addStretch(1);
    // The control is reparented into the row, whatever parent it was created with.
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    // The row is at least 30 px tall even when its control is smaller.
    layout->addStrut(30);
    return row;
}

// Spacer, control.
QWidget* trailingRow(QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = plainRow(row);
    layout->addStretch(1);
    control->setParent(row);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// ---- LayerFieldMenu

LayerFieldMenu::LayerFieldMenu(std::function<std::vector<PickerRow>()> rows, QWidget* parent)
    : QComboBox(parent), rows_(std::move(rows)) {
    setFocusPolicy(Qt::NoFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(8);
    connect(this, &QComboBox::activated, this, [this](int) {
        // The tag is read before the refill rebuilds the items. The signal is emitted only after
        // the refill, so the menu shows selection_ while the receiver updates the model.
        const QString tag = getPickerContent::selectedTag(this);
        // The owner shows the choice when its model takes it.
        getPickerContent::fill(this, rows_(), selection_);
        emit chosen(tag);
    });
}

void LayerFieldMenu::show(const QString& selection) {
    // Every later refill reuses the stored selection, so opening the list or choosing from it
    // keeps marking the model's value.
    selection_ = selection;
    getPickerContent::fill(this, rows_(), selection_);
}

void LayerFieldMenu::showPopup() {
    // Rows come fresh from the provider each time the list opens, so settings changed since the
    // last show are listed.
    getPickerContent::fill(this, rows_(), selection_);
    QComboBox::showPopup();
}

void LayerFieldMenu::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    // This only repaints; shownText reads the mode during painting.
    update();
}

QString LayerFieldMenu::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The text is cut to the width of the style's edit-field rectangle. With ElideLeft the start
    // is dropped and the end stays.
    return fontMetrics().elidedText(currentText(), elide_, field.width());
}

void LayerFieldMenu::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow come from the complex control. The label is drawn separately so that the
    // elided text can replace the full current text.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- BackgroundPropertyList

BackgroundPropertyList::BackgroundPropertyList(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                               QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)),
      showingPinnedRanges_(Binding<bool>::state(true)) {
    setObjectName(QStringLiteral("backgroundPropertyListView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    layout_ = new QVBoxLayout(page);
    layout_->setContentsMargins(12, 8, 12, 8);
    layout_->setSpacing(0);
    // This stretch stays last. Content is inserted above it at index 0, so the panel sits at the
    // top of the scroll page.
    layout_->addStretch(1);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    UpdatePass& pass = UpdatePass::shared();
    if (selectedTab_) {
        // Each of these signals asks for a pass, and rebuild and refresh run in that pass.
        pass.follow(selectedTab_.get(), &projectTab::selectedObjectChanged);
        pass.follow(selectedTab_.get(), &projectTab::elementPhaseChanged);
        pass.follow(selectedTab_.get(), &projectTab::currentSceneChanged);
    }
    pass.follow(&sceneSettings_, &SceneSettings::imageListChanged);
    // Registering the structure entry also runs rebuild once now, so a panel created with an
    // element already selected builds its content at once.
    pass.structure(this, "backgroundPropertyListView", [this] { rebuild(); });
    pass.present(this, [this] { refresh(); });
}

BackgroundPropertyList::~BackgroundPropertyList() {
    // This ends at once the entries of this widget and of all its descendants, without waiting for
    // each object's destroyed signal.
    UpdatePass::shared().release(this);
}

void BackgroundPropertyList::commit(publishedElementList property, const EditValue& value, int64_t index) {
    // With no tab or no current scene, the edit is dropped: the model keeps the value but nothing
    // reaches a scene.
    const std::shared_ptr<sceneEditor> scene = selectedTab_ ? selectedTab_->currentScene() : nullptr;
    if (!scene) return;
    scene->updateBackgroundImage(property, value, index);
}

// This is a read-write view of one member of the selected object. Reading takes the tab's current
// model; writing replaces the whole model through setSelectedObject.
template <class M> Binding<M> BackgroundPropertyList::field(M selectedObjectModel::*member) const {
    return Binding<selectedObjectModel>::of(selectedTab_.get(), &projectTab::selectedObject,
                                            &projectTab::setSelectedObject)
        .member(member);
}

Binding<CGFloat> BackgroundPropertyList::bound(size_t position, bool lower) const {
    // The tab is held as a QPointer, so a binding that outlives the tab reads 0 and writes
    // nothing.
    QPointer<projectTab> tab(selectedTab_.get());
    CGFloat pinnedRangeValue::*member = lower ? &pinnedRangeValue::lowerBound : &pinnedRangeValue::upperBound;
    return Binding<CGFloat>(
        [tab, position, member]() -> CGFloat {
            if (!tab) return 0;
            const auto& ranges = tab->selectedObject().pinnedRanges;
            // A position past the list reads 0, and a write to it is ignored; with two ranges,
            // position 2 reads 0.
            return position < ranges.size() ? ranges[position].*member : 0;
        },
        [tab, position, member](const CGFloat& value) {
            if (!tab) return;
            selectedObjectModel model = tab->selectedObject();
            if (position >= model.pinnedRanges.size()) return;
            model.pinnedRanges[position].*member = value;
            tab->setSelectedObject(std::move(model));
        });
}

void BackgroundPropertyList::writeObject(const std::function<void(selectedObjectModel&)>& change) const {
    if (!selectedTab_) return;
    selectedObjectModel model = selectedTab_->selectedObject();
    change(model);
    selectedTab_->setSelectedObject(std::move(model));
    // The whole model is copied, changed and written back, and then a pass is requested so that
    // the field watchers compare and commit.
    UpdatePass::shared().request();
}

template <class M>
void BackgroundPropertyList::watchField(const char* name, M selectedObjectModel::*member,
                                        publishedElementList property) {
    projectTab* tab = selectedTab_.get();
    // The watcher is owned by content_, so dropContent's release ends it together with the
    // controls. The old value is ignored, and the new one is committed with index -1 because these
    // fields are not list items.
    UpdatePass::shared().watch(
        content_.data(), std::string("backgroundPropertyListView ") + name,
        [tab, member] { return tab->selectedObject().*member; },
        [this, property](const M&, const M& now) { commit(property, EditValue(now), -1); });
}

void BackgroundPropertyList::rebuild() {
    const bool selected = selectedTab_ && selectedTab_->elementPhase() == selectionPhase::Selected;
    if (!selected) {
        // Without a selected element the whole content goes, including the pinned section and
        // every watcher under it.
        if (content_) dropContent();
        return;
    }
    if (!content_) buildContent();

    const selectedObjectModel& model = selectedTab_->selectedObject();
    if (model.pinned && !pinnedSection_) buildPinnedSection();
    if (!model.pinned && pinnedSection_) dropPinnedSection();
    if (!pinnedSection_) return;

    // Range rows are keyed by position: they are made afresh when their number changes (or the section
    // opens), so a row never sends the value a range that moved into its position brings along.
    const Signature wanted =
        showingPinnedRanges_.get() ? Signature(model.pinnedRanges.size()) : Signature(std::nullopt);
    // The signature is the range count while the section is expanded and nullopt while it is
    // collapsed. Example: two ranges shown give 2. Adding one gives 3, which differs, so all rows
    // are dropped and three are built. Collapsing gives nullopt, so the rows are dropped and none
    // are built.
    if (wanted == shownRanges_) return;
    dropRangeRows();
    if (wanted) buildRangeRows(*wanted);
}

void BackgroundPropertyList::buildContent() {
    content_ = new QWidget(layout_->parentWidget());
    content_->setObjectName(QStringLiteral("backgroundContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    column_->setAlignment(Qt::AlignRight);

    SceneSettings* settings = &sceneSettings_;
    const projectTabPtr tab = selectedTab_;
    // Each menu gets a provider that builds fresh picker rows on every call, capturing the
    // settings by pointer and the tab by shared pointer.
    auto rowsOf = [settings, tab](pickerType kind) {
        return [settings, tab, kind] { return getPickerContent(*settings, tab, kind).rows(); };
    };

    // The Background menu at the trailing edge.
    backgroundMenu_ = new LayerFieldMenu(rowsOf(pickerType::BackgroundList), content_);
    backgroundMenu_->setObjectName(QStringLiteral("backgroundMenu"));
    // A layer's text (id and image) is long: the menu takes the room left beside its title and, closed,
    // gives up the start of the id so that the layer's image name stays in view.
    backgroundMenu_->setElideMode(Qt::ElideLeft);
    backgroundMenu_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    backgroundMenu_->setMinimumContentsLength(12);
    backgroundMenu_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* menuRow = new QWidget(content_);
    auto* menuLayout = plainRow(menuRow);
    menuLayout->addStretch(1);
    auto* menuTitle = new TextLabel(tr("Background"), Theme::font(TextStyle::body),
                                    ThemeColor::of(ThemeRole::label), menuRow);
    menuTitle->setMinimumWidth(menuTitle->sizeHint().width());
    menuLayout->addWidget(menuTitle, 0, Qt::AlignVCenter);
    menuLayout->addWidget(backgroundMenu_, 1, Qt::AlignVCenter);
    backgroundMenu_->setParent(menuRow);
    column_->addWidget(menuRow);
    connect(backgroundMenu_, &LayerFieldMenu::chosen, this, [this](const QString& tag) {
        // A tag that does not parse as a UUID is ignored, and the model stays unchanged.
        const std::optional<UUID> id = UUID::fromString(tag.toStdString());
        if (!id) return;
        writeObject([&](selectedObjectModel& m) { m.backgroundSelectedId = *id; });
    });

    column_->addSpacing(10);

    imageMenu_ = new LayerFieldMenu(rowsOf(pickerType::ImageList), content_);
    imageMenu_->setObjectName(QStringLiteral("imageMenu"));
    column_->addWidget(captionedRow(tr("Image"), imageMenu_, content_));
    connect(imageMenu_, &LayerFieldMenu::chosen, this, [this](const QString& tag) {
        writeObject([&](selectedObjectModel& m) { m.image = tag.toStdString(); });
    });

    visibleSwitch_ = new ToggleSwitch(content_);
    visibleSwitch_->setObjectName(QStringLiteral("isVisibleSwitch"));
    column_->addWidget(captionedRow(tr("isVisible"), visibleSwitch_, content_));
    connect(visibleSwitch_, &QAbstractButton::toggled, this,
            [this](bool on) { writeObject([&](selectedObjectModel& m) { m.isVisible = on; }); });

    scrollMenu_ = new LayerFieldMenu(rowsOf(pickerType::ScrollOrientation), content_);
    scrollMenu_->setObjectName(QStringLiteral("scrollOrientationMenu"));
    column_->addWidget(captionedRow(tr("Scroll Orientation"), scrollMenu_, content_));
    connect(scrollMenu_, &LayerFieldMenu::chosen, this, [this](const QString& tag) {
        // An unknown orientation tag yields no value and is ignored.
        const auto value = from<scrollOrientationType>(tag.toStdString());
        if (!value) return;
        writeObject([&](selectedObjectModel& m) { m.backgroundScrollOrientation = *value; });
    });

    pinnedSwitch_ = new ToggleSwitch(content_);
    pinnedSwitch_->setObjectName(QStringLiteral("pinnedSwitch"));
    column_->addWidget(captionedRow(tr("Pinned"), pinnedSwitch_, content_));
    connect(pinnedSwitch_, &QAbstractButton::toggled, this,
            [this](bool on) { writeObject([&](selectedObjectModel& m) { m.pinned = on; }); });

    const ClosedRange<CGFloat> range{0, kLargestFinite};
    // The steppers write through their bindings straight into the model; the watchers registered
    // below commit whatever changes.
    speedStepper_ = new LabelledCGFloatStepper(field(&selectedObjectModel::speed), tr("Speed"), QString(),
                                               range, 1, 1, Style::defaultStyle(), content_);
    speedStepper_->setObjectName(QStringLiteral("speedStepper"));
    column_->addWidget(trailingRow(speedStepper_, content_));
    zStepper_ = new LabelledCGFloatStepper(field(&selectedObjectModel::zPosition), tr("zPosition"), QString(),
                                           range, 1, 1, Style::defaultStyle(), content_);
    zStepper_->setObjectName(QStringLiteral("zPositionStepper"));
    column_->addWidget(trailingRow(zStepper_, content_));

    // Commits in the order of the rows; the steppers' own validators run before any of them.
    watchField("background", &selectedObjectModel::backgroundSelectedId, Pub::background);
    watchField("image", &selectedObjectModel::image, Pub::image);
    watchField("isVisible", &selectedObjectModel::isVisible, Pub::isVisible);
    watchField("backgroundScrollOrientation", &selectedObjectModel::backgroundScrollOrientation,
               Pub::backgroundScrollOrientation);
    watchField("pinned", &selectedObjectModel::pinned, Pub::pinned);
    watchField("speed", &selectedObjectModel::speed, Pub::speed);
    watchField("zPosition", &selectedObjectModel::zPosition, Pub::zPosition);

    // The content is inserted at index 0, above the page's trailing stretch.
    layout_->insertWidget(0, content_);
    content_->show();
    // The present entry is not called at registration, so the new controls are given the model's
    // values here.
    refresh();
}

void BackgroundPropertyList::dropContent() {
    // The pinned section goes first, while column_ is still set for removing its widgets.
    dropPinnedSection();
    // Release ends the field watchers now, while deleteLater leaves the freeing of the widget to
    // the event loop.
    UpdatePass::shared().release(content_);
    content_->hide();
    layout_->removeWidget(content_);
    content_->deleteLater();
    content_ = nullptr;
    column_ = nullptr;
    backgroundMenu_ = imageMenu_ = scrollMenu_ = nullptr;
    visibleSwitch_ = pinnedSwitch_ = nullptr;
    speedStepper_ = zStepper_ = nullptr;
}

void BackgroundPropertyList::buildPinnedSection() {
    // The divider is 9 px tall, so its line sits at y = 4 with room above and below.
    pinnedDivider_ = new LineDivider(300, 9, content_);
    pinnedDivider_->setObjectName(QStringLiteral("pinnedDivider"));
    column_->addWidget(pinnedDivider_, 0, Qt::AlignRight);

    pinnedSection_ = new QWidget(content_);
    pinnedSection_->setObjectName(QStringLiteral("pinnedRangesSection"));
    sectionLayout_ = new QVBoxLayout(pinnedSection_);
    sectionLayout_->setContentsMargins(0, 0, 0, 0);
    sectionLayout_->setSpacing(6);
    // The header toggles showingPinnedRanges_, and rebuild reads that value to show or drop the
    // rows.
    pinnedHeader_ = new SectionHeader(tr("Pinned Ranges"), showingPinnedRanges_, QStringLiteral("Hide"),
                                      QStringLiteral("Show"), nullptr, false, pinnedSection_);
    sectionLayout_->addWidget(pinnedHeader_);
    column_->addWidget(pinnedSection_);
    // No rows exist yet, so whenever the section is expanded rebuild's comparison finds a
    // difference and builds them.
    shownRanges_.reset();
}

void BackgroundPropertyList::dropPinnedSection() {
    dropRangeRows();
    // When nothing was built, the null checks skip each part, so this can run repeatedly.
    for (QPointer<QWidget>* part : {&pinnedSection_, &pinnedDivider_}) {
        QWidget* w = *part;
        if (!w) continue;
        UpdatePass::shared().release(w);
        w->hide();
        column_->removeWidget(w);
        w->deleteLater();
        *part = nullptr;
    }
    sectionLayout_ = nullptr;
    pinnedHeader_ = nullptr;
}

void BackgroundPropertyList::buildRangeRows(size_t count) {
    rangesBody_ = new QWidget(pinnedSection_);
    rangesBody_->setObjectName(QStringLiteral("pinnedRangesBody"));
    auto* body = new QVBoxLayout(rangesBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);

    auto* tileRow = plainRow();
    addTile_ = new HoverTile(QStringLiteral("plus"), {tr("Add"), tr("Range")},
                             Theme::font(TextStyle::caption), QSize(60, 60), 0, rangesBody_);
    addTile_->setObjectName(QStringLiteral("addRangeTile"));
    // Add commits an addRange edit with an empty value and no index; the new row appears when
    // rebuild sees the count change.
    connect(addTile_, &HoverTile::clicked, this, [this] { commit(Pub::addRange, std::string(), -1); });
    tileRow->addWidget(addTile_);
    tileRow->addStretch(1);
    body->addLayout(tileRow);

    for (size_t i = 0; i < count; ++i) {
        body->addWidget(makeRangeRow(i, rangesBody_));
        body->addWidget(new LineDivider(200, 1, rangesBody_), 0, Qt::AlignHCenter);
    }
    sectionLayout_->addWidget(rangesBody_);
    rangesBody_->show();
    // This records what is shown so that rebuild can tell when the count or the visibility
    // changes.
    shownRanges_ = count;
}

void BackgroundPropertyList::dropRangeRows() {
    if (rangesBody_) {
        // The rows' watchers are ended here, while the widget is only scheduled for deletion, so
        // they stop reading their positions at once.
        UpdatePass::shared().release(rangesBody_);
        rangesBody_->hide();
        if (sectionLayout_) sectionLayout_->removeWidget(rangesBody_);
        rangesBody_->deleteLater();
        rangesBody_ = nullptr;
    }
    addTile_ = nullptr;
    rangeSteppers_.clear();
    deleteButtons_.clear();
    shownRanges_.reset();
}

QWidget* BackgroundPropertyList::makeRangeRow(size_t position, QWidget* parent) {
    auto* row = new QWidget(parent);
    // The object name carries the position, e.g. pinnedRange0 for the first row.
    row->setObjectName(QStringLiteral("pinnedRange%1").arg(position));
    auto* layout = plainRow(row);
    layout->addStretch(1);
    // Both ends are bound by position through bound, so the stepper edits whichever range sits at
    // that index.
    auto* stepper =
        new LabelledRangeStepper(bound(position, true), bound(position, false), QString(), QString(),
                                 ClosedRange<CGFloat>{0, kLargestFinite}, Style::defaultStyle(),
                                 LabelledRangeStepper::stepperPrecision::Int, row);
    layout->addWidget(stepper, 0, Qt::AlignVCenter);
    UnifiedButtonStyle red;
    red.fill = ThemeColor::fixed(QColor(0xFF, 0x3B, 0x30));
    red.cornerRadius = 5;
    red.verticalPadding = 3;
    red.horizontalPadding = 6;
    auto* remove = new UnifiedButton(QString(), red, row);
    remove->setSymbol(QStringLiteral("minus"));
    remove->setObjectName(QStringLiteral("deleteRange"));
    layout->addWidget(remove, 0, Qt::AlignVCenter);
    // Delete sends the row's position as the index of the range to remove.
    connect(remove, &QAbstractButton::clicked, this,
            [this, position] { commit(Pub::deleteRange, std::string(), static_cast<int64_t>(position)); });
    rangeSteppers_.push_back(stepper);
    deleteButtons_.push_back(remove);

    // Each bound commits on its own. A position no longer inside the list (the ranges changed in the same
    // pass) is neither read nor sent.
    projectTab* tab = selectedTab_.get();
    for (const bool lower : {true, false}) {
        CGFloat pinnedRangeValue::*member =
            lower ? &pinnedRangeValue::lowerBound : &pinnedRangeValue::upperBound;
        UpdatePass::shared().watch(
            row,
            "backgroundPropertyListView " + std::string(lower ? "lowerBound " : "upperBound ") +
                std::to_string(position),
            [tab, position, member]() -> std::optional<CGFloat> {
                const auto& ranges = tab->selectedObject().pinnedRanges;
                // Past the end of the list the getter yields nullopt. Example: with three ranges,
                // deleting the last turns row 2's value into nullopt, so the action sees now empty
                // and sends nothing.
                if (position >= ranges.size()) return std::nullopt;
                return ranges[position].*member;
            },
            [this, position, lower](const std::optional<CGFloat>& old, const std::optional<CGFloat>& now) {
                if (!old || !now) return;
                commit(lower ? Pub::lowerBound : Pub::upperBound, *now, static_cast<int64_t>(position));
            });
    }
    return row;
}

LabelledRangeStepper* BackgroundPropertyList::rangeStepper(size_t position) const {
    // An out-of-range position gives nullptr; positions follow the rows now built.
    return position < rangeSteppers_.size() ? rangeSteppers_[position] : nullptr;
}

UnifiedButton* BackgroundPropertyList::deleteButton(size_t position) const {
    return position < deleteButtons_.size() ? deleteButtons_[position] : nullptr;
}

void BackgroundPropertyList::refresh() {
    if (!content_ || !selectedTab_) return;
    const selectedObjectModel& model = selectedTab_->selectedObject();
    // Each menu is told the model's current choice and keeps it for later refills.
    backgroundMenu_->show(QString::fromStdString(model.backgroundSelectedId.uuidString()));
    imageMenu_->show(QString::fromStdString(model.image));
    scrollMenu_->show(caseText(model.backgroundScrollOrientation));
    {
        // Signals are blocked so that setting the switches does not emit toggled and write the
        // same value back through writeObject.
        const QSignalBlocker a(visibleSwitch_), b(pinnedSwitch_);
        visibleSwitch_->setChecked(model.isVisible);
        pinnedSwitch_->setChecked(model.pinned);
    }
}

// ---- BackgroundTabContent

BackgroundTabContent::BackgroundTabContent(SceneSettings& sceneSettings, QWidget* parent)
    : ShownTabContent(
          sceneSettings,
          [](SceneSettings& settings, const projectTabPtr& tab, QWidget* owner) -> QWidget* {
              // The factory gives ShownTabContent a new panel for the settings, the tab and the
              // owner that it passes in.
              return new BackgroundPropertyList(settings, tab, owner);
          },
          "backgroundTabContent", parent) {}

} // namespace stagewright
