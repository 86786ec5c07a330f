/*
 * Builds the Animation tab from a static table of row recipes, where each section maps to captions
 * paired with factories that make a row widget bound to one selectedAnimationModel field and its
 * published property. The constructor lays out the scroll column with the cycle-end tile and a
 * closing stretch, then registers sync with UpdatePass; tab and settings signals only request a
 * pass. sync rebuilds all nine AnimationSection widgets when visibility or kind changes, and
 * otherwise asks each one to sync, which builds rows when a section opens and drops them when it
 * closes. The sheet runs from toggleCycleEndSheet through setCycleEndPresented and
 * openCycleEndSheet to sheetFinished on the dialog's finished signal.
 */
#include "Trovalinth_Stagewright/Views/Panels/animationPropertyView.h"

#include "Trovalinth_Stagewright/Model/EditModels.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Inspector/FloatingMenu.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/MainWindow/MainMenu_Navigation.h"
#include "Trovalinth_Stagewright/Views/Panels/animationCycleEndView.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace stagewright {

namespace {

using Section = animationPropertyView::Section;
using P = publishedElementList;
using trovalinth::ClosedRange;

// Pixel metrics: the list's margin on all four sides, the gap between sections, the gap below a
// header and between rows, and the key column width of the base listing.
constexpr int kListMargin = 12;
constexpr int kSectionSpacing = 14;
constexpr int kRowGap = 6;
constexpr int kBaseKeyWidth = 150;

// The decimal rows' settings: 0 to 10000 in steps of 0.5, one place shown.
constexpr ClosedRange<CGFloat> kDecimalRange{0, 10000};
constexpr CGFloat kDecimalStep = 0.5;
constexpr int64_t kDecimalPlaces = 1;

// A row's caption and the factory that builds it; the factory receives the caption as a QString so
// one text both labels the row and, through setObjectName in syncRows, names it.
struct RowRecipe {
    const char* caption;
    std::function<QWidget*(animationPropertyView&, const QString& caption)> make;
};

// Shorthand that passes the view's tab and a member pointer to animationField, giving every recipe
// a binding to that one field of the tab's animation model.
template <class M> Binding<M> field(animationPropertyView& view, M selectedAnimationModel::*member) {
    return animationField(view.selectedTab(), member);
}

// Member pointer and property are captured by value, so the recipe can sit in a static table built
// once and still run for any view instance.
RowRecipe decimal(const char* caption, CGFloat selectedAnimationModel::*member, P property) {
    return {caption, [member, property](animationPropertyView& view, const QString& text) -> QWidget* {
                return new floatRowViewHelper(view.selectedTab(), text, field(view, member), kDecimalRange,
                                              kDecimalStep, kDecimalPlaces, property, modelType::Animation);
            }};
}

// A switch row for a bool field, built the same way as the decimal recipe so one table entry
// serves every editor.
RowRecipe toggle(const char* caption, bool selectedAnimationModel::*member, P property) {
    return {caption, [member, property](animationPropertyView& view, const QString& text) -> QWidget* {
                return new toggleRowViewHelper(view.selectedTab(), text, field(view, member), property,
                                               modelType::Animation);
            }};
}

// A row editing two fields as a pair, for example delay_fadeRange_lower and delay_fadeRange_upper,
// each paired with its own published property.
RowRecipe range(const char* caption, CGFloat selectedAnimationModel::*lower,
                CGFloat selectedAnimationModel::*upper, P propertyLower, P propertyUpper) {
    return {caption,
            [lower, upper, propertyLower, propertyUpper](animationPropertyView& view,
                                                         const QString& text) -> QWidget* {
                return new rangeRowViewHelper(view.selectedTab(), text, field(view, lower),
                                              field(view, upper), propertyLower, propertyUpper,
                                              modelType::Animation);
            }};
}

// A row for a CGPoint field; only the target-distance section uses it.
RowRecipe point(const char* caption, CGPoint selectedAnimationModel::*member, P property) {
    return {caption, [member, property](animationPropertyView& view, const QString& text) -> QWidget* {
                return new pointRowViewHelper(view.selectedTab(), text, field(view, member), property,
                                              modelType::Animation);
            }};
}

// The same recipe stands in both the speed and the other section, so when both are open two rows
// bind the same velocity field and property.
RowRecipe velocity() {
    return {"Velocity", [](animationPropertyView& view, const QString& text) -> QWidget* {
                return new vectorRowViewHelper(view.selectedTab(), text,
                                               field(view, &selectedAnimationModel::velocity), P::velocity,
                                               modelType::Animation);
            }};
}

// Unlike the other factories this one hands the row the shared SceneSettings instead of the tab;
// kind gives the picker type.
RowRecipe picker(const char* caption, std::string selectedAnimationModel::*member, P property,
                 pickerType kind) {
    return {caption, [member, property, kind](animationPropertyView& view, const QString& text) -> QWidget* {
                return new pickerRowViewHelper(view.sceneSettings(), text, field(view, member), property,
                                               kind, modelType::Animation);
            }};
}

// The rows of each editable section, in order. The delay section lists its decimals and its ranges
// each in the order fade, initial, idle, movement, cycle end.
const std::vector<RowRecipe>& rowsOf(Section section) {
    using M = selectedAnimationModel;
    // Returned for base and for any value the switch does not list; the base listing's rows come
    // from syncBase instead.
    static const std::vector<RowRecipe> none;
    static const std::vector<RowRecipe> frequency = {
        picker("Frequency", &M::animationFrequency, P::animationFrequency, pickerType::AnimationFrequency)};
    static const std::vector<RowRecipe> speed = {velocity()};
    static const std::vector<RowRecipe> duration = {
        picker("Move direction", &M::moveDirection, P::moveDirection, pickerType::Direction)};
    static const std::vector<RowRecipe> physics = {
        {"Animation frame start",
         [](animationPropertyView& view, const QString& text) -> QWidget* {
             // The only integer row: whole frames from 0 to 1000.
             return new intRowViewHelper(view.selectedTab(), text, field(view, &M::animationFrameStart),
                                         ClosedRange<int64_t>{0, 1000}, P::animationFrameStart,
                                         modelType::Animation);
         }},
        toggle("Change physics", &M::changePhysics, P::changePhysics),
        toggle("No physics first frame", &M::noPhysicsFirstFrame, P::noPhysicsFirstFrame),
        toggle("No physics last frame", &M::noPhysicsLastFrame, P::noPhysicsLastFrame),
    };
    static const std::vector<RowRecipe> delay = {
        decimal("Fade", &M::delay_fade, P::delay_fade),
        decimal("Initial", &M::delay_initial, P::delay_initial),
        decimal("Idle", &M::delay_idle, P::delay_idle),
        decimal("Movement", &M::delay_movement, P::delay_movement),
        decimal("Cycle end", &M::delay_cycleEnd, P::delay_cycleEnd),
        range("Fade range", &M::delay_fadeRange_lower, &M::delay_fadeRange_upper, P::delay_fadeRange_lower,
              P::delay_fadeRange_upper),
        range("Initial range", &M::delay_initialRange_lower, &M::delay_initialRange_upper,
              P::delay_initialRange_lower, P::delay_initialRange_upper),
        range("Idle range", &M::delay_idleRange_lower, &M::delay_idleRange_upper, P::delay_idleRange_lower,
              P::delay_idleRange_upper),
        range("Movement range", &M::delay_movementRange_lower, &M::delay_movementRange_upper,
              P::delay_movementRange_lower, P::delay_movementRange_upper),
        range("Cycle end range", &M::delay_cycleEndRange_lower, &M::delay_cycleEndRange_upper,
              P::delay_cycleEndRange_lower, P::delay_cycleEndRange_upper),
    };
    // Captions and member names differ here, for example Movement binds waitPerFrame_move.
    static const std::vector<RowRecipe> waitPerFrame = {
        decimal("Initial", &M::waitPerFrame_initial, P::waitPerFrame_initial),
        decimal("Idle", &M::waitPerFrame_idle, P::waitPerFrame_idle),
        decimal("Movement", &M::waitPerFrame_move, P::waitPerFrame_move),
        decimal("Attack", &M::waitPerFrame_attack, P::waitPerFrame_attack),
        decimal("Toss", &M::waitPerFrame_toss, P::waitPerFrame_toss),
        decimal("Cycle end", &M::waitPerFrame_cycleEnd, P::waitPerFrame_cycleEnd),
    };
    // Built for every editable kind but enabled only for characters, as acceptsInput decides.
    static const std::vector<RowRecipe> targetDistance = {
        point("Maximum range", &M::target_maximumRange, P::target_maximumRange),
        point("Near", &M::target_near, P::target_near),
        point("Move", &M::target_move, P::target_move),
        point("Attack", &M::target_attack, P::target_attack),
        point("Toss", &M::target_toss, P::target_toss),
        decimal("Move speed", &M::target_moveSpeed, P::target_moveSpeed),
    };
    // The callback row binds callbackFunction, publishes as animationCallbackFunction, and is
    // always disabled by acceptsInput.
    static const std::vector<RowRecipe> other = {
        {"Callback function",
         [](animationPropertyView& view, const QString& text) -> QWidget* {
             return new textfieldRowViewHelper(view.selectedTab(), text, field(view, &M::callbackFunction),
                                               P::animationCallbackFunction, modelType::Animation);
         }},
        toggle("Horizontal flip", &M::horizontalFlip, P::horizontalFlip),
        toggle("Vertical flip", &M::verticalFlip, P::verticalFlip),
        velocity(),
    };
    // Section::base breaks out to the shared empty list, as does any value outside the enum.
    switch (section) {
    case Section::frequency:
        return frequency;
    case Section::speed:
        return speed;
    case Section::duration:
        return duration;
    case Section::physics:
        return physics;
    case Section::delay:
        return delay;
    case Section::waitPerFrame:
        return waitPerFrame;
    case Section::targetDistance:
        return targetDistance;
    case Section::other:
        return other;
    case Section::base:
        break;
    }
    return none;
}

// Whether a row takes input: the callback function has nowhere to be stored, and only a character keeps
// target distances.
bool acceptsInput(Section section, const QString& caption, sceneObjectType type) {
    // Decided by kind alone, whatever the caption; an obstacle's Near row, for example, is built
    // but disabled.
    if (section == Section::targetDistance) return type == sceneObjectType::character;
    // Matched by the literal caption, so changing the recipe's caption text would leave the row
    // enabled.
    if (section == Section::other && caption == QLatin1String("Callback function")) return false;
    return true;
}

} // namespace

// ---- the editor

animationPropertyView::animationPropertyView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                             QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)) {
    setObjectName(QStringLiteral("animationPropertyView"));
    // Every section starts open; the array is indexed by the Section value, which showing() relies
    // on.
    for (auto& flag : showing_)
        flag = Binding<bool>::state(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The content follows the area's width and never scrolls sideways, so rows take the panel's
    // full width.
    scroll_ = new ScrollArea(this);
    scroll_->setObjectName(QStringLiteral("animationList"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("animationListContent"));
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    column_->setSpacing(kSectionSpacing);

    // The cycle-end tile's line, shown for every kind.
    auto* tileLine = new QWidget(content_);
    tileLine->setObjectName(QStringLiteral("cycleEndLine"));
    auto* tileLayout = new QHBoxLayout(tileLine);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    // An 80 x 80 tile with its caption on two lines.
    cycleEndTile_ =
        new CommandTile(QStringLiteral("autostartstop"), {QStringLiteral("Cycle"), QStringLiteral("End")},
                        QSize(80, 80), 10, tileLine);
    cycleEndTile_->setObjectName(QStringLiteral("cycleEndTile"));
    tileLayout->addWidget(cycleEndTile_, 0, Qt::AlignVCenter);
    tileLayout->addStretch(1);
    column_->addWidget(tileLine);
    // The stretch stays last, so sections inserted later sit between the tile line and it and the
    // list packs to the top.
    column_->addStretch(1);
    scroll_->setWidget(content_);
    outer->addWidget(scroll_);
    connect(cycleEndTile_, &QAbstractButton::clicked, this, [this] { toggleCycleEndSheet(); });

    // Each signal only requests a pass; the structure registered below runs sync when that pass
    // runs.
    auto request = [] { UpdatePass::shared().request(); };
    // Without a tab only the settings' change of shown tab is watched.
    if (selectedTab_) {
        connect(selectedTab_.get(), &projectTab::selectedObjectChanged, this, request);
        connect(selectedTab_.get(), &projectTab::selectedAnimationObjectChanged, this, request);
        connect(selectedTab_.get(), &projectTab::elementPhaseChanged, this, request);
        connect(selectedTab_.get(), &projectTab::currentSceneChanged, this, request);
    }
    connect(&sceneSettings_, &SceneSettings::selectedProjectTabChanged, this, request);

    // Registered after every widget sync touches exists.
    UpdatePass::shared().structure(this, "animationPropertyView", [this] { sync(); });
}

animationPropertyView::~animationPropertyView() {
    // Released first so no later pass calls sync on an editor being destroyed.
    UpdatePass::shared().release(this);
    // A sheet still open goes with the editor; the floating panel comes back as it would have.
    if (QDialog* sheet = sheet_) {
        // Disconnected before deleting so nothing from the sheet reaches this editor during its
        // destruction; restoreFloatingMenu is then called here in sheetFinished's place.
        disconnect(sheet, nullptr, this, nullptr);
        UpdatePass::shared().release(sheet);
        delete sheet;
        restoreFloatingMenu(sceneSettings_);
    }
}

// Section titles; they also form each AnimationSection's object name, as "section:" followed by
// the title.
QString animationPropertyView::caption(Section section) {
    switch (section) {
    case Section::base:
        return QStringLiteral("Element base animation properties");
    case Section::frequency:
        return QStringLiteral("Frequency properties");
    case Section::speed:
        return QStringLiteral("Speed properties");
    case Section::duration:
        return QStringLiteral("Duration properties");
    case Section::physics:
        return QStringLiteral("Physics properties");
    case Section::delay:
        return QStringLiteral("Delay properties");
    case Section::waitPerFrame:
        return QStringLiteral("Wait per frame properties");
    case Section::targetDistance:
        return QStringLiteral("Target distance properties");
    case Section::other:
        return QStringLiteral("Other properties");
    }
    // Reached only for a value outside the enum.
    return {};
}

QString animationPropertyView::noPropertiesMessage() {
    return QStringLiteral("No properties defined for this element.");
}

// Only an Obstacle or Character definition is read; a missing definition, another variant or a
// definition without an animation record gives no rows, which syncBase shows as the message.
std::vector<RecordRow> animationPropertyView::baseAnimationRows(const selectedObjectModel& selection) {
    if (!selection.defaultViewProperties) return {};
    std::optional<trovalinth::AnimationProperty> animation;
    if (const auto* obstacle = std::get_if<trovalinth::Obstacle>(&*selection.defaultViewProperties))
        animation = obstacle->animation;
    else if (const auto* character = std::get_if<trovalinth::Character>(&*selection.defaultViewProperties))
        animation = character->animation;
    if (!animation) return {};
    return recordRows(*animation);
}

sceneObjectType animationPropertyView::selectedType() const {
    // Without a tab the kind is none, which sync treats as not editable.
    return selectedTab_ ? selectedTab_->selectedObject().type : sceneObjectType::none;
}

bool animationPropertyView::isShowingContent() const {
    return shown_;
}

bool animationPropertyView::hoverCycleEndButton() const {
    return cycleEndTile_->isHovered();
}

std::vector<Section> animationPropertyView::sections() const {
    return sections_.sections();
}

QWidget* animationPropertyView::header(Section section) const {
    return sections_.header(section);
}

SectionHeader* animationPropertyView::sectionHeader(Section section) const {
    return sections_.sectionHeader(section);
}

Binding<bool> animationPropertyView::showing(Section section) const {
    // Base has no stored flag: a fresh binding that always reads true and ignores writes, so its
    // slot in showing_ is never read.
    if (section == Section::base) return Binding<bool>([] { return true; }, [](const bool&) {});
    // Indexed by the enum value; delay, for example, is slot 5.
    return showing_[static_cast<size_t>(section)];
}

QStringList animationPropertyView::rowCaptions(Section section) const {
    const AnimationSection* widget = sectionWidget(section);
    return widget ? widget->rowCaptions() : QStringList();
}

QWidget* animationPropertyView::row(Section section, const QString& caption) const {
    const AnimationSection* widget = sectionWidget(section);
    return widget ? widget->row(caption) : nullptr;
}

std::vector<RecordRow> animationPropertyView::baseLines() const {
    const AnimationSection* widget = sectionWidget(Section::base);
    return widget ? widget->baseLines() : std::vector<RecordRow>{};
}

QString animationPropertyView::baseMessage() const {
    const AnimationSection* widget = sectionWidget(Section::base);
    return widget ? widget->baseMessage() : QString();
}

void animationPropertyView::sync() {
    // Content shows only while the tab's phase is Selected; otherwise the kind is forced to none
    // so no sections are built.
    const bool selected = selectedTab_ && selectedTab_->elementPhase() == selectionPhase::Selected;
    const sceneObjectType type = selected ? selectedType() : sceneObjectType::none;
    const bool editable = type == sceneObjectType::obstacles || type == sceneObjectType::character;
    // Rebuilds on the first call and whenever visibility or kind changes; another element of the
    // same kind keeps the sections and their rows, and only the per-section sync below runs.
    if (!built_ || selected != shown_ || type != type_) {
        built_ = true;
        shown_ = selected;
        type_ = type;
        scroll_->setVisible(selected);
        // Cleared even when hiding, and rebuilt only for obstacles and characters, so other kinds
        // show just the tile line.
        clearSections();
        if (editable) buildSections(type);
    }
    // Runs on every pass so each section can build or drop its rows and refresh the base listing.
    for (const auto& [section, widget] : sections_.entries())
        widget->sync();
}

void animationPropertyView::buildSections(sceneObjectType type) {
    // After the cycle-end line, before the closing stretch.
    int index = 1;
    // Index 0 holds the tile line, so sections go in from 1 and the stretch stays after them; the
    // ninth section lands at index 9.
    for (size_t i = 0; i < sectionCount; ++i) {
        const auto section = static_cast<Section>(i);
        auto* widget = new AnimationSection(*this, section, type, content_);
        column_->insertWidget(index++, widget);
        // Shown in this pass, not at the event loop's next turn as a layout would.
        widget->show();
        sections_.add(section, widget);
    }
    // A rebuilt list starts scrolled to the top.
    scroll_->verticalScrollBar()->setValue(0);
}

void animationPropertyView::clearSections() {
    sections_.clear(column_);
}

// --- the cycle-end sheet

QDialog* animationPropertyView::cycleEndSheet() const {
    return sheet_;
}

animationCycleEndView* animationPropertyView::cycleEndList() const {
    return cycleEndList_;
}

void animationPropertyView::toggleCycleEndSheet() {
    // Without a tab there is nothing to edit: the sheet does not open and the panel stays as it is.
    if (!isCycleEndPresented_ && !selectedTab_) return;
    // Flips the flag; opening or closing the sheet itself happens in setCycleEndPresented.
    setCycleEndPresented(!isCycleEndPresented_);
    // When the user hid the floating panel with its own button, the panel and its flag are left
    // alone.
    if (sceneSettings_.menuHiddenByButton()) return;
    sceneSettings_.setPopoutMenuDisplayed(!sceneSettings_.popoutMenuDisplayed());
    // Without a FloatingWindowController only the settings flag flips.
    auto* controller = qobject_cast<FloatingWindowController*>(sceneSettings_.floatingWindowController());
    if (controller) controller->toggleVisible();
}

void animationPropertyView::setCycleEndPresented(bool presented) {
    // Writing the current value does nothing, so a repeated write of false from the sheet's
    // binding closes nothing twice.
    if (isCycleEndPresented_ == presented) return;
    isCycleEndPresented_ = presented;
    if (presented) {
        // A sheet already up is kept rather than a second one opened.
        if (!sheet_) openCycleEndSheet();
    } else if (QDialog* sheet = sheet_) {
        // The sheet goes; its dismissal runs once it has finished.
        sheet->close();
    }
}

void animationPropertyView::openCycleEndSheet() {
    // Parented to the editor so it is window-modal over it; WA_DeleteOnClose makes Qt delete it
    // once closed, and the QPointer sheet_ then reads null.
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("cycleEndSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(cycleEndSheetSize);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The cycle-end editor gets a binding back into this editor: writing false, as its Close tile
    // does, goes through setCycleEndPresented and closes the sheet.
    const Binding<bool> presented([this] { return isCycleEndPresented_; },
                                  [this](const bool& value) { setCycleEndPresented(value); });
    cycleEndList_ = new animationCycleEndView(sceneSettings_, selectedTab_, presented, sheet);
    layout->addWidget(cycleEndList_);
    sheet_ = sheet;
    // The sheet is captured so sheetFinished can tell a late signal from an older sheet apart from
    // the current one.
    connect(sheet, &QDialog::finished, this, [this, sheet] { sheetFinished(sheet); });
    // open returns at once, without a nested event loop as exec would run.
    sheet->open();
}

void animationPropertyView::sheetFinished(QDialog* sheet) {
    // Each sheet is dismissed once, whatever ended it (Close, Esc, the window).
    disconnect(sheet, &QDialog::finished, this, nullptr);
    UpdatePass::shared().release(sheet);
    // Only the current sheet clears sheet_; an older one finishing leaves a newer sheet's pointer
    // intact.
    if (sheet == sheet_) sheet_ = nullptr;
    // Set directly rather than through setCycleEndPresented, because the sheet is already closing
    // and must not be closed again.
    isCycleEndPresented_ = false;
    restoreFloatingMenu(sceneSettings_);
    // Requests a pass so the editor re-syncs after the sheet is gone.
    UpdatePass::shared().request();
}

// ---- a section

AnimationSection::AnimationSection(animationPropertyView& view, Section section, sceneObjectType type,
                                   QWidget* parent)
    : QWidget(parent), view_(view), section_(section), type_(type) {
    // For example "section:Delay properties".
    setObjectName(QStringLiteral("section:") + animationPropertyView::caption(section));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    // Base gets a plain bold title with nothing to toggle; every other section gets a
    // SectionHeader bound to its open flag.
    if (section == Section::base) {
        header_ = new TextLabel(animationPropertyView::caption(section),
                                Theme::font(TextStyle::callout, QFont::Bold),
                                ThemeColor::of(ThemeRole::label), this);
    } else {
        header_ = new SectionHeader(animationPropertyView::caption(section), view.showing(section),
                                    QStringLiteral("Hide"), QStringLiteral("Show"), nullptr, false, this);
    }
    header_->setObjectName(QStringLiteral("sectionHeader"));
    column->addWidget(header_);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("sectionRows"));
    rows_ = new QVBoxLayout(body_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(kRowGap);
    column->addWidget(body_);
}

AnimationSection::~AnimationSection() = default;

void AnimationSection::sync() {
    if (section_ == Section::base)
        syncBase();
    else
        syncRows();
}

void AnimationSection::syncRows() {
    // Read on every pass, so closing the header drops the rows in that same pass.
    const bool open = view_.showing(section_).get();
    if (!open) {
        dropRows();
        return;
    }
    // Rows are built once per opening; an open section that has rows returns here, so a pass makes
    // no new rows.
    if (!built_.empty()) return;
    for (const RowRecipe& recipe : rowsOf(section_)) {
        const QString caption = QString::fromUtf8(recipe.caption);
        QWidget* row = recipe.make(view_, caption);
        row->setObjectName(caption);
        // Enabled state is fixed at creation from the section's kind, which cannot change without
        // sync rebuilding the whole section.
        row->setEnabled(acceptsInput(section_, caption, type_));
        rows_->addWidget(row);
        row->show();
        // Held as QPointer so a row already deleted is skipped in dropRows and in the lookups.
        built_.emplace_back(row);
    }
    body_->setVisible(true);
}

void AnimationSection::dropRows() {
    for (QPointer<QWidget>& row : built_) {
        if (!row) continue;
        // Silent at once, gone with the next event-loop turn.
        UpdatePass::shared().release(row);
        row->hide();
        // Taken out of the layout now so the gap closes before deleteLater runs.
        rows_->removeWidget(row);
        row->deleteLater();
    }
    built_.clear();
    // A closed section shows its header alone.
    body_->setVisible(false);
}

void AnimationSection::syncBase() {
    const projectTabPtr& tab = view_.selectedTab();
    // Recomputed from the tab on every pass; the check below skips the rebuild when the listing is
    // unchanged.
    std::vector<RecordRow> lines =
        tab ? animationPropertyView::baseAnimationRows(tab->selectedObject()) : std::vector<RecordRow>{};
    if (baseBuilt_ && lines == baseLines_) return;
    baseBuilt_ = true;
    // Old rows and message go before the new ones are added; dropRows also hides body_, which is
    // shown again at the end.
    dropRows();
    // delete on null does nothing, so the first build needs no check.
    delete message_;
    message_ = nullptr;
    baseLines_ = std::move(lines);
    // An empty listing shows the message alone; otherwise the loop adds one row per line.
    if (baseLines_.empty()) {
        message_ = new TextLabel(animationPropertyView::noPropertiesMessage(), Theme::font(TextStyle::body),
                                 ThemeColor::of(ThemeRole::secondaryLabel), body_);
        message_->setObjectName(QStringLiteral("baseMessage"));
        rows_->addWidget(message_);
        message_->show();
    }
    for (const RecordRow& line : baseLines_) {
        auto* row =
            new PropertyRow(QString::fromStdString(line.key), QString::fromStdString(line.value), 0, body_);
        row->setObjectName(QString::fromStdString(line.key));
        // The listing's keys stand in a narrower column here.
        row->setKeyColumnWidth(kBaseKeyWidth);
        rows_->addWidget(row);
        row->show();
        // Base rows share built_ with editable rows, so rowCaptions and row find them by key.
        built_.emplace_back(row);
    }
    body_->setVisible(true);
}

QString AnimationSection::baseMessage() const {
    return message_ ? message_->text() : QString();
}

QStringList AnimationSection::rowCaptions() const {
    QStringList out;
    for (const QPointer<QWidget>& row : built_)
        if (row) out << row->objectName();
    return out;
}

QWidget* AnimationSection::row(const QString& caption) const {
    for (const QPointer<QWidget>& row : built_)
        if (row && row->objectName() == caption) return row;
    return nullptr;
}

} // namespace stagewright
