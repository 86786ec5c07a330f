/*
 * Defines the inspector's row widgets, each a caption paired with one control bound to a field of
 * the selected element. The shared base lays the caption out beside the control (wide) or above it
 * (tall), and commits an edit through the row's tab to that tab's current scene. Tab-backed rows
 * ask for an update pass whenever their tab changes. Each control writes its binding, and watch
 * ties the binding to its property. The text, switch and picker rows copy the binding back into
 * the control during update passes, with the control's signals blocked; the picker row follows the
 * settings' selected tab and refills its menu when shown, before opening and on passes while
 * visible.
 */
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"

#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/EditRoute.h"
#include "Trovalinth_Stagewright/Views/Inspector/getPickerContent.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <limits>

namespace stagewright {

namespace {

// Caption width for wide rows; wrapped captions stay inside it.
constexpr int kCaptionWidth = 150;
// Caption width passed to tall rows by the vector row.
constexpr int kVectorCaptionWidth = 100;
// Upper bound for the point and range steppers, which leaves them without a practical maximum.
constexpr CGFloat kLargest = std::numeric_limits<CGFloat>::max();

// A plain function so it can be connected as the slot for the tab's and the settings' changed
// signals.
void requestPass() {
    UpdatePass::shared().request();
}

} // namespace

// ---- the shared part

InspectorRow::InspectorRow(const QString& caption, modelType kind, QWidget* parent)
    : QWidget(parent), caption_(caption), kind_(kind) {
    // The caption is bold in the label colour, aligned left and centred vertically.
    captionLabel_ = makeBoldText(caption_, ThemeColor::of(ThemeRole::label), this);
    captionLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Combines the runtime class name with the caption, so two rows of the same class differ only by
// caption.
std::string InspectorRow::watcherName() const {
    return stagewright::watcherName(metaObject()->className(), caption_);
}

// The edit is dropped without effect when there is no tab or the tab has no current scene.
// Otherwise it is routed with this row's model kind.
void InspectorRow::commit(publishedElementList property, const EditValue& value) const {
    projectTab* tab = tabForCommit();
    if (!tab) return;
    const std::shared_ptr<sceneEditor> scene = tab->currentScene();
    if (!scene) return;
    routeEdit(*scene, kind_, property, value);
}

// The caption is fixed at 150 and wraps; the stretch pushes the control to the trailing edge.
void InspectorRow::layOutWide(QWidget* control) {
    auto* row = makeRow(this, kRowSpacing);
    captionLabel_->setFixedWidth(kCaptionWidth);
    captionLabel_->setWordWrap(true);
    row->addWidget(captionLabel_);
    row->addStretch(1);
    row->addWidget(control);
}

// The caption line sits above the control with 4 points between them. Only a positive captionWidth
// fixes the caption's width.
void InspectorRow::layOutTall(QWidget* control, int captionWidth) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    if (captionWidth > 0) captionLabel_->setFixedWidth(captionWidth);
    line->addWidget(captionLabel_);
    line->addStretch(1);
    column->addLayout(line);
    column->addWidget(control, 0, Qt::AlignVCenter);
}

namespace {

// A stepper grows downwards while its message line shows: its caption and its box stay level at the top.
void levelCaptionWithBox(QWidget* row, TextLabel* caption, QWidget* stepper) {
    // The row must already have its box layout, which layOutWide creates. Called before that, the
    // cast fails and nothing changes.
    auto* line = qobject_cast<QBoxLayout*>(row->layout());
    if (!line) return;
    // The caption is given the stepper's height at construction, and both are aligned to the top.
    // When the message line grows the stepper downwards, the caption stays level with the box.
    caption->setMinimumHeight(stepper->sizeHint().height());
    line->setAlignment(caption, Qt::AlignTop);
    line->setAlignment(stepper, Qt::AlignTop);
}

} // namespace

// A null tab connects nothing, so the row then gets no pass from tab changes.
TabRow::TabRow(projectTabPtr selectedTab, const QString& caption, modelType kind, QWidget* parent)
    : InspectorRow(caption, kind, parent), selectedTab_(std::move(selectedTab)) {
    // The bound values usually live in the tab's models: its changes redraw the row.
    if (selectedTab_) connect(selectedTab_.get(), &projectTab::changed, this, requestPass);
}

// ---- text

textfieldRowViewHelper::textfieldRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                               Binding<std::string> value, publishedElementList property,
                                               modelType kind, QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent), value_(std::move(value)) {
    field_ = new QLineEdit(this);
    // The caption text doubles as the field's placeholder.
    field_->setPlaceholderText(textFieldValue);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setFrame(true);
    field_->setTextMargins(2, 2, 2, 2);
    field_->setText(QString::fromStdString(value_.get()));
    layOutWide(field_);

    // textEdited fires only for user edits and not for setText, so refresh writing the field does
    // not feed back into the binding.
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { value_.set(text.toStdString()); });
    watch(value_, property);
    UpdatePass::shared().present(this, [this] { refresh(); });
}

// Returns early when the text already matches, since setText would otherwise move the cursor
// during typing. The blocker keeps the write silent.
void textfieldRowViewHelper::refresh() {
    const QString shown = QString::fromStdString(value_.get());
    if (field_->text() == shown) return;
    const QSignalBlocker blocker(field_);
    field_->setText(shown);
}

// ---- point

pointRowViewHelper::pointRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                       Binding<CGPoint> value, publishedElementList property, modelType kind,
                                       QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent) {
    // A step of 1, coordinates from 0 up to the largest CGFloat, and a tall layout.
    stepper_ = new LabelledPointStepper(value, QString(), QString(), 1, {0, kLargest}, false,
                                        Style::defaultStyle(), this);
    layOutTall(stepper_);
    watch(value, property);
}

// ---- lower and upper bound

rangeRowViewHelper::rangeRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                       Binding<CGFloat> lower, Binding<CGFloat> upper,
                                       publishedElementList propertyLower, publishedElementList propertyUpper,
                                       modelType kind, QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent) {
    // Both bounds range from 0 to the largest CGFloat with whole-number precision. Each bound is
    // watched against its own property.
    stepper_ =
        new LabelledRangeStepper(lower, upper, QString(), QString(), {0, kLargest}, Style::defaultStyle(),
                                 LabelledRangeStepper::stepperPrecision::Int, this);
    layOutTall(stepper_);
    watch(lower, propertyLower);
    watch(upper, propertyUpper);
}

// ---- decimal number

floatRowViewHelper::floatRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                       Binding<CGFloat> value, trovalinth::ClosedRange<CGFloat> range,
                                       CGFloat step, int64_t roundedPlaces, publishedElementList property,
                                       modelType kind, QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent) {
    // Unlike the int row, the step and the number of rounded places come from the caller.
    stepper_ = new LabelledCGFloatStepper(value, QString(), QString(), range, step, roundedPlaces,
                                          Style::defaultStyle(), this);
    layOutWide(stepper_);
    levelCaptionWithBox(this, captionLabel(), stepper_);
    watch(value, property);
}

// ---- switch

toggleRowViewHelper::toggleRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                         Binding<bool> value, publishedElementList property, modelType kind,
                                         QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent), value_(std::move(value)) {
    // clicked fires only on user interaction, so setChecked in refresh does not write back into
    // the binding.
    toggle_ = new ToggleSwitch(this);
    toggle_->setChecked(value_.get());
    layOutWide(toggle_);
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) { value_.set(on); });
    watch(value_, property);
    UpdatePass::shared().present(this, [this] { refresh(); });
}

// Updates the switch only when the binding differs, with signals blocked.
void toggleRowViewHelper::refresh() {
    const bool on = value_.get();
    if (toggle_->isChecked() == on) return;
    const QSignalBlocker blocker(toggle_);
    toggle_->setChecked(on);
}

// ---- whole number

intRowViewHelper::intRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                   Binding<int64_t> value, trovalinth::ClosedRange<int64_t> range,
                                   publishedElementList property, modelType kind, QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent) {
    // Whole numbers in steps of 1 within the caller's range; the caption is then levelled with the
    // stepper box.
    stepper_ = new LabelledIntStepper(value, QString(), QString(), range, 1, Style::defaultStyle(), this);
    layOutWide(stepper_);
    levelCaptionWithBox(this, captionLabel(), stepper_);
    watch(value, property);
}

// ---- vector

vectorRowViewHelper::vectorRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                         Binding<CGVector> value, publishedElementList property,
                                         modelType kind, QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent) {
    // The tall layout with a 100-point caption.
    stepper_ = new LabelledVectorStepper(value, QString(), QString(), Style::defaultStyle(), this);
    layOutTall(stepper_, kVectorCaptionWidth);
    watch(value, property);
}

// ---- size

sizeRowViewHelper::sizeRowViewHelper(projectTabPtr selectedTab, const QString& textFieldValue,
                                     Binding<CGSize> value, publishedElementList property, modelType kind,
                                     bool showMaintainAspectRatio, CGFloat aspectRatio, QWidget* parent)
    : TabRow(std::move(selectedTab), textFieldValue, kind, parent) {
    // The first boolean is always false here; the aspect-ratio switch and ratio come from the
    // caller.
    stepper_ = new LabelledSizeStepper(value, QString(), QString(), false, showMaintainAspectRatio,
                                       aspectRatio, Style::defaultStyle(), this);
    layOutTall(stepper_);
    watch(value, property);
}

// ---- choice from a list

void PickerMenu::showPopup() {
    // A set hook runs first, so the menu is refilled just before the list appears; an empty hook
    // is skipped.
    if (beforeOpening) beforeOpening();
    QComboBox::showPopup();
}

// This row derives from the shared base rather than the tab-backed row: it reads the tab from the
// scene settings each time it needs one.
pickerRowViewHelper::pickerRowViewHelper(SceneSettings& sceneSettings, const QString& textFieldValue,
                                         Binding<std::string> value, publishedElementList property,
                                         pickerType picker, modelType kind, QWidget* parent)
    : InspectorRow(textFieldValue, kind, parent), sceneSettings_(&sceneSettings), value_(std::move(value)),
      picker_(picker) {
    menu_ = new PickerMenu(this);
    menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    menu_->beforeOpening = [this] { fillMenu(); };
    fillMenu();
    layOutWide(menu_);

    // The current index is first brought in line with the activated entry under a signal blocker.
    // Then the selected entry's tag is written into the binding.
    connect(menu_, &QComboBox::activated, this, [this](int index) {
        if (menu_->currentIndex() != index) {
            const QSignalBlocker blocker(menu_);
            menu_->setCurrentIndex(index);
        }
        value_.set(getPickerContent::selectedTag(menu_).toStdString());
    });
    // A change in the settings, such as a different selected tab, requests an update pass.
    connect(&sceneSettings, &SceneSettings::changed, this, requestPass);
    watch(value_, property);
    // A closed menu shows only the chosen entry: it follows the state while the row is shown.
    UpdatePass::shared().present(this, [this] {
        // Refilling is skipped while the row is hidden; showEvent refills it on showing.
        if (isVisible()) fillMenu();
    });
}

// Commits go to whichever tab the settings select at commit time, not to a tab fixed at
// construction.
projectTab* pickerRowViewHelper::tabForCommit() const {
    return sceneSettings_ ? sceneSettings_->selectedProjectTab().get() : nullptr;
}

void pickerRowViewHelper::showEvent(QShowEvent* event) {
    fillMenu();
    InspectorRow::showEvent(event);
}

// Rebuilds the entries from the selected tab's picker content of this kind, and marks the one
// whose tag equals the bound value.
void pickerRowViewHelper::fillMenu() {
    if (!sceneSettings_) return;
    const getPickerContent content(*sceneSettings_, sceneSettings_->selectedProjectTab(), picker_);
    getPickerContent::fill(menu_, content.rows(), QString::fromStdString(value_.get()));
}

} // namespace stagewright
