/*
 * The inspector's device panel for the selected element. sync is registered with the shared
 * UpdatePass, which reruns it when the tab's selection, device, phase or scene changes. sync picks
 * a mode: a message when nothing is selected or a background is selected, otherwise a list. The
 * list shows the element's base device record read-only, but only for the Primary model type, over
 * a collapsible "Device specific override" section. That section holds a device picker and one
 * deviceOverrideRow per overridable property visible for the element's kind. A row whose property
 * is in the device model's inherited list shows a delete button and an editor bound to that field;
 * other rows show only an add button. Edits reach the tab's current scene as device edits.
 */
#include "Trovalinth_Stagewright/Views/Panels/DevicePanel.h"
#include "Trovalinth_Stagewright/Views/Foundation/MessageOrList.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/EditRoute.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/Inspector/isPropertyVisible.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace stagewright {

namespace {

using Pub = publishedElementList;

// Layout metrics for the list frame, the spacing between sections, the spacing between rows, and
// the key column of the read-only base rows.
constexpr int kListMargin = 12;
constexpr int kSectionSpacing = 14;
constexpr int kRowGap = 8;
constexpr int kBaseKeyWidth = 150;
// The open upper bound of the float and point-range steppers below; their lower bound is 0.
constexpr CGFloat kLargest = std::numeric_limits<CGFloat>::max();

// The edit goes to the tab's scene as a device edit (nothing without a tab or a scene).
void sendDeviceEdit(const projectTabPtr& tab, publishedElementList property, const EditValue& value) {
    // Without a tab, or without a current scene on it, the edit is dropped silently. Otherwise it
    // is routed as a modelType::Devices edit for `property`.
    if (!tab) return;
    if (const std::shared_ptr<sceneEditor> scene = tab->currentScene())
        routeEdit(*scene, modelType::Devices, property, value);
}

// The add and remove styles differ only in their fill pair. Padding is zero because
// setUpOverrideButton gives both buttons a fixed 120 x 20 frame.
UnifiedButtonStyle overrideStyle(bool add) {
    UnifiedButtonStyle style;
    style.fill = add ? ThemeColor::pair(QColor(0x0A, 0x84, 0xFF), QColor(0x00, 0x7A, 0xFF))
                     : ThemeColor::pair(QColor(0xFF, 0x45, 0x3A), QColor(0xFF, 0x3B, 0x30));
    style.cornerRadius = 5;
    style.verticalPadding = 0;
    style.horizontalPadding = 0;
    return style;
}

// Shared by both buttons: the label frame and the press.
void setUpOverrideButton(UnifiedButton* button, const projectTabPtr& selectedTab,
                         publishedElementList element, bool isOn) {
    // `isOn` is true for the add button: a press then calls setDeviceOverride(element, true), and
    // the remove button passes false.
    button->setObjectName(isOn ? QStringLiteral("addOverrideButton")
                               : QStringLiteral("removeOverrideButton"));
    button->setFixedSize(120, 20);
    // The button holds only a weak pointer, so it does not keep the tab alive. A press after the
    // tab is gone does nothing.
    std::weak_ptr<projectTab> weak = selectedTab;
    QObject::connect(button, &QAbstractButton::clicked, button, [weak, element, isOn] {
        const auto tab = weak.lock();
        if (!tab) return;
        if (const std::shared_ptr<sceneEditor> scene = tab->currentScene())
            scene->setDeviceOverride(element, isOn);
        // An update pass is requested after each press, even without a scene. The rows then
        // re-sync and swap the add button for the remove one, or back, once the model's inherited
        // list changes.
        UpdatePass::shared().request();
    });
}

// Without a tab the default device is assumed, so the buttons read "Add" and "Delete".
deviceName shownDevice(const projectTabPtr& tab) {
    return tab ? tab->selectedDeviceObject().nameSelected : deviceName::defaultDevice;
}

} // namespace

// ---- override buttons

addOverrideButton::addOverrideButton(projectTabPtr selectedTab, publishedElementList element, QWidget* parent)
    : UnifiedButton(text(shownDevice(selectedTab)), overrideStyle(true), parent), element_(element) {
    setUpOverrideButton(this, selectedTab, element, true);
}

// The label depends only on the device. For example, on the default device the add button reads
// "Add", and on any other device it reads "Add as override".
QString addOverrideButton::text(deviceName device) {
    return device == deviceName::defaultDevice ? QStringLiteral("Add") : QStringLiteral("Add as override");
}

removeOverrideButton::removeOverrideButton(projectTabPtr selectedTab, publishedElementList element,
                                           QWidget* parent)
    : UnifiedButton(text(shownDevice(selectedTab)), overrideStyle(false), parent), element_(element) {
    setUpOverrideButton(this, selectedTab, element, false);
}

QString removeOverrideButton::text(deviceName device) {
    return device == deviceName::defaultDevice ? QStringLiteral("Delete") : QStringLiteral("Delete override");
}

// ---- a row

deviceOverrideRow::deviceOverrideRow(projectTabPtr selectedTab, const QString& labelText,
                                     publishedElementList element, QWidget* parent)
    : QWidget(parent), selectedTab_(std::move(selectedTab)), labelText_(labelText), element_(element) {
    // The row is a column. Its first line holds the bold caption, a stretch and the override
    // button at the right end; the editor, when there is one, is added below that line.
    setObjectName(QStringLiteral("deviceRow:") + labelText);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(4);
    auto* line = new QHBoxLayout;
    // The button's 2 points of padding on every side.
    line->setContentsMargins(0, 2, 2, 2);
    line->setSpacing(kRowSpacing);
    auto* caption = makeBoldText(labelText, ThemeColor::of(ThemeRole::label), this);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(caption, 0, Qt::AlignVCenter);
    line->addStretch(1);
    column_->addLayout(line);
    headerLine_ = line;
}

deviceOverrideRow::~deviceOverrideRow() = default;

// A row without a tab reads a default-constructed device model.
void deviceOverrideRow::sync(const std::string& editorKey) {
    const selectedDeviceModel model =
        selectedTab_ ? selectedTab_->selectedDeviceObject() : selectedDeviceModel{};
    // `on` is true when this row's element appears in the model's inherited list. That case gets
    // the remove button and an editor; otherwise the row gets the add button and no editor.
    const bool on =
        std::find(model.inherited.begin(), model.inherited.end(), element_) != model.inherited.end();
    const std::pair<bool, deviceName> wanted{on, model.nameSelected};
    // The button is rebuilt only when `on` or the selected device changes, because the device
    // decides its label. For example, with (false, default) shown, pressing "Add" makes the
    // element inherited; the next sync wants (true, default) and swaps in a "Delete" button.
    if (buttonShown_ != wanted) {
        if (button_) {
            // The old button is hidden and taken out of the line at once, because deleteLater
            // removes it only at a later turn of the event loop.
            button_->hide();
            headerLine_->removeWidget(button_);
            button_->deleteLater();
        }
        button_ = on ? static_cast<UnifiedButton*>(new removeOverrideButton(selectedTab_, element_, this))
                     : static_cast<UnifiedButton*>(new addOverrideButton(selectedTab_, element_, this));
        headerLine_->addWidget(button_, 0, Qt::AlignVCenter);
        buttonShown_ = wanted;
    }
    overridden_ = on;
    if (!on) {
        dropEditor();
        return;
    }
    // An existing editor is kept while the key is unchanged. The panel's key changes with the
    // selected object's name or with each device picked, and either change makes a new editor
    // bound to fresh values.
    if (editor_ && editorKey_ == editorKey) return;
    dropEditor();
    editorKey_ = editorKey;
    // makeEditor is overridden per value type and may return null. In that case the row shows only
    // its header line.
    editor_ = makeEditor();
    if (editor_) {
        editor_->setParent(this);
        editor_->setObjectName(QStringLiteral("editor"));
        column_->addWidget(editor_);
        editor_->show();
    }
}

// The editor's update-pass registrations are released first, so its watches stop before the widget
// is hidden and deleted at a later turn.
void deviceOverrideRow::dropEditor() {
    if (!editor_) return;
    UpdatePass::shared().release(editor_);
    editor_->hide();
    column_->removeWidget(editor_);
    editor_->deleteLater();
    editor_ = nullptr;
}

namespace {

// The inspector rows edit the value here; the caption is the override row's own.
template <class Row> Row* withoutCaption(Row* row) {
    // The inspector helper is built with an empty caption, and its caption label is hidden too;
    // the override row's bold caption names the value.
    row->captionLabel()->hide();
    return row;
}

} // namespace

deviceCGPointView::deviceCGPointView(projectTabPtr selectedTab, const QString& labelText,
                                     publishedElementList element, CGPoint selectedDeviceModel::*value,
                                     QWidget* parent)
    : deviceOverrideRow(std::move(selectedTab), labelText, element, parent), value_(value) {}

// The point editor edits the selected device model's member `value_`, through a binding from
// deviceField, and sends its edits as modelType::Devices edits for this row's element.
QWidget* deviceCGPointView::makeEditor() {
    return withoutCaption(new pointRowViewHelper(selectedTab(), QString(), deviceField(selectedTab(), value_),
                                                 element(), modelType::Devices));
}

deviceCGSizeView::deviceCGSizeView(projectTabPtr selectedTab, const QString& labelText,
                                   publishedElementList element, CGSize selectedDeviceModel::*value,
                                   bool showMaintainAspectRatio, QWidget* parent)
    : deviceOverrideRow(std::move(selectedTab), labelText, element, parent), value_(value),
      showMaintainAspectRatio_(showMaintainAspectRatio) {}

QWidget* deviceCGSizeView::makeEditor() {
    // The device model's aspect ratio is passed to the size editor, or 0 without a tab. Only the
    // "Size" row turns on the maintain-aspect-ratio control (see makeRow).
    const CGFloat ratio = selectedTab() ? selectedTab()->selectedDeviceObject().aspectRatio : 0;
    return withoutCaption(new sizeRowViewHelper(selectedTab(), QString(), deviceField(selectedTab(), value_),
                                                element(), modelType::Devices, showMaintainAspectRatio_,
                                                ratio));
}

deviceFloatView::deviceFloatView(projectTabPtr selectedTab, const QString& labelText,
                                 publishedElementList element, CGFloat selectedDeviceModel::*value,
                                 QWidget* parent)
    : deviceOverrideRow(std::move(selectedTab), labelText, element, parent), value_(value) {}

QWidget* deviceFloatView::makeEditor() {
    // The float editor's range runs from 0 to kLargest.
    return withoutCaption(new floatRowViewHelper(selectedTab(), QString(), deviceField(selectedTab(), value_),
                                                 {0, kLargest}, 1, 1, element(), modelType::Devices));
}

deviceIntView::deviceIntView(projectTabPtr selectedTab, const QString& labelText,
                             publishedElementList element, int64_t selectedDeviceModel::*value,
                             QWidget* parent)
    : deviceOverrideRow(std::move(selectedTab), labelText, element, parent), value_(value) {}

QWidget* deviceIntView::makeEditor() {
    // Integer values range from 0 up to the largest int64_t.
    return withoutCaption(new intRowViewHelper(selectedTab(), QString(), deviceField(selectedTab(), value_),
                                               {0, std::numeric_limits<int64_t>::max()}, element(),
                                               modelType::Devices));
}

deviceRandomCGPointRangeView::deviceRandomCGPointRangeView(projectTabPtr selectedTab,
                                                           const QString& labelText,
                                                           publishedElementList element,
                                                           std::string selectedDeviceModel::*value,
                                                           QWidget* parent)
    : deviceOverrideRow(std::move(selectedTab), labelText, element, parent), value_(value) {}

QWidget* deviceRandomCGPointRangeView::makeEditor() {
    // The random range is kept as text, and the stepper edits that text binding directly.
    const Binding<std::string> text = deviceField(selectedTab(), value_);
    auto* stepper = new LabelledPointRangeStepper(text, QString(), QString(), 1, {0, kLargest}, false,
                                                  Style::defaultStyle());
    std::weak_ptr<projectTab> weak = selectedTab();
    const publishedElementList property = element();
    // Every change the pass sees in the text is sent to the scene as a device edit carrying the
    // new text. The tab is looked up through a weak pointer at that moment.
    UpdatePass::shared().watch(
        stepper, "deviceRandomCGPointRangeView", [text] { return text.get(); },
        [weak, property](const std::string&, const std::string& now) {
            sendDeviceEdit(weak.lock(), property, EditValue(now));
        });
    return stepper;
}

// ---- the panel

deviceSpecificPropertyView::deviceSpecificPropertyView(SceneSettings& sceneSettings,
                                                       projectTabPtr selectedTab,
                                                       publishedElementList property, modelType kind,
                                                       bool showingDeviceProperties, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)),
      property_(property), modelType_(kind),
      showingDeviceProperties_(Binding<bool>::state(showingDeviceProperties)) {
    // The frame offers a message label and a scrolled column; showMode makes exactly one of them
    // visible.
    setObjectName(QStringLiteral("deviceSpecificPropertyView"));
    const MessageOrList frame =
        buildMessageOrList(this, QStringLiteral("device"),
                           {kListMargin, kListMargin, kListMargin, kListMargin}, kSectionSpacing);
    message_ = frame.message;
    scroll_ = frame.scroll;
    column_ = frame.column;

    UpdatePass& pass = UpdatePass::shared();
    // The pass reruns sync when any of these four tab signals fires. Without a tab nothing is
    // followed, and sync stays on the no-selection message.
    if (selectedTab_) {
        pass.follow(selectedTab_.get(), &projectTab::selectedObjectChanged);
        pass.follow(selectedTab_.get(), &projectTab::selectedDeviceObjectChanged);
        pass.follow(selectedTab_.get(), &projectTab::elementPhaseChanged);
        pass.follow(selectedTab_.get(), &projectTab::currentSceneChanged);
    }
    pass.structure(this, "deviceSpecificPropertyView", [this] { sync(); });
}

// Releasing the panel first stops the pass from calling sync, or any row's watch, while rows_ and
// its widgets are torn down.
deviceSpecificPropertyView::~deviceSpecificPropertyView() {
    // The rows go silent before their widgets go.
    UpdatePass::shared().release(this);
    rows_.reset();
}

QString deviceSpecificPropertyView::noSelectionMessage() {
    return QStringLiteral("No object is currently selected.");
}

QString deviceSpecificPropertyView::backgroundMessage() {
    return QStringLiteral("Background editing in Custom tab.");
}

QString deviceSpecificPropertyView::noPropertiesMessage() {
    return QStringLiteral("No properties defined for this element.");
}

// The overridable properties, in the order their rows appear. makeRow takes each row's caption
// from this table. An element missing from the table never gets a row.
const std::vector<deviceSpecificPropertyView::OverrideRow>& deviceSpecificPropertyView::overrideRows() {
    static const std::vector<OverrideRow> rows = {
        {"Carousel position", Pub::altPosition},
        {"Digit size", Pub::digitSize},
        {"Distance", Pub::distance},
        {"Font size", Pub::fontSize},
        {"Number of parts", Pub::numberOfParts},
        {"Offset", Pub::offset},
        {"Offset edge", Pub::offsetEdge},
        {"Offset health bar", Pub::offsetHealthBar},
        {"Position", Pub::position},
        {"Random Position Range", Pub::randomPositionRange},
        {"Selector size", Pub::selectorSize},
        {"Size", Pub::size},
    };
    return rows;
}

// The picker offers every deviceName case except none, in the order allCases yields them.
std::vector<deviceName> deviceSpecificPropertyView::pickerDevices() {
    std::vector<deviceName> devices;
    for (deviceName device : allCases<deviceName>())
        if (device != deviceName::none) devices.push_back(device);
    return devices;
}

// In list mode no message is shown, so the text is empty even though the label keeps its last
// text.
QString deviceSpecificPropertyView::message() const {
    return mode_ == Mode::list ? QString() : message_->text();
}

QString deviceSpecificPropertyView::baseMessage() const {
    return baseMessage_ ? baseMessage_->text() : QString();
}

std::vector<RecordRow> deviceSpecificPropertyView::baseRows() const {
    // Base rows exist only while the base section does, which is the list mode of a Primary panel.
    return baseSection_ ? baseRows_ : std::vector<RecordRow>{};
}

// Captions follow the order of rows_->keys(), so they match the visible rows of the override
// table. Keys whose row is not a deviceOverrideRow are skipped.
QStringList deviceSpecificPropertyView::rowCaptions() const {
    QStringList captions;
    if (!rows_) return captions;
    for (publishedElementList element : rows_->keys())
        if (auto* widget = qobject_cast<deviceOverrideRow*>(rows_->row(element)))
            captions << widget->labelText();
    return captions;
}

deviceOverrideRow* deviceSpecificPropertyView::row(publishedElementList element) const {
    return rows_ ? qobject_cast<deviceOverrideRow*>(rows_->row(element)) : nullptr;
}

// For example, object "door" after two device picks gives "door#2". Any new object or pick changes
// the key, and deviceOverrideRow::sync then remakes its editor.
std::string deviceSpecificPropertyView::editorKey() const {
    const std::string name = selectedTab_ ? selectedTab_->selectedObject().name : std::string();
    return name + "#" + std::to_string(deviceChoices_);
}

void deviceSpecificPropertyView::sync() {
    Mode mode = Mode::noSelection;
    sceneObjectType kind = sceneObjectType::none;
    // Only the Selected phase counts as a selection. Any other phase shows the no-selection
    // message even when an object is recorded.
    if (selectedTab_ && selectedTab_->elementPhase() == selectionPhase::Selected) {
        kind = selectedTab_->selectedObject().type;
        mode = kind == sceneObjectType::background ? Mode::background : Mode::list;
    }
    // The widgets are rebuilt on the first sync and on any change of mode. In list mode they are
    // also rebuilt when the element kind changes, because the kind decides which override rows are
    // visible.
    if (!built_ || mode != mode_ || (mode == Mode::list && kind != kind_)) showMode(mode, kind);
    // Outside list mode there are no sections to fill, so the base and override syncs below are
    // skipped.
    if (mode_ != Mode::list) return;
    syncBase();
    syncOverride();
}

void deviceSpecificPropertyView::showMode(Mode mode, sceneObjectType kind) {
    built_ = true;
    mode_ = mode;
    kind_ = kind;
    // Every rebuild starts from an empty column, so the sections of the previous mode or kind
    // never linger.
    clearList();
    message_->setText(mode == Mode::noSelection  ? noSelectionMessage()
                      : mode == Mode::background ? backgroundMessage()
                                                 : QString());
    message_->setVisible(mode != Mode::list);
    scroll_->setVisible(mode == Mode::list);
    if (mode != Mode::list) return;

    QWidget* content = scroll_->widget();
    int index = 0;
    // Only the Primary model type gets the read-only base section. `index` places it above the
    // override section.
    if (modelType_ == modelType::Primary) {
        baseSection_ = new QWidget(content);
        baseSection_->setObjectName(QStringLiteral("baseSection"));
        auto* column = new QVBoxLayout(baseSection_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* header = new TextLabel(QStringLiteral("Element base device properties"),
                                     Theme::font(TextStyle::callout, QFont::Bold),
                                     ThemeColor::of(ThemeRole::label), baseSection_);
        header->setObjectName(QStringLiteral("sectionHeader"));
        column->addWidget(header);
        auto* body = new QWidget(baseSection_);
        baseBody_ = new QVBoxLayout(body);
        baseBody_->setContentsMargins(0, 0, 0, 0);
        baseBody_->setSpacing(0);
        column->addWidget(body);
        column_->insertWidget(index++, baseSection_);
        // Shown in this pass, not at the event loop's next turn as a layout would.
        baseSection_->show();
    }

    overrideSection_ = new QWidget(content);
    overrideSection_->setObjectName(QStringLiteral("overrideSection"));
    overrideLayout_ = new QVBoxLayout(overrideSection_);
    overrideLayout_->setContentsMargins(0, 0, 0, 0);
    overrideLayout_->setSpacing(kRowGap);
    overrideHeader_ =
        new SectionHeader(QStringLiteral("Device specific override"), showingDeviceProperties_,
                          QStringLiteral("Hide"), QStringLiteral("Show"), nullptr, false, overrideSection_);
    overrideLayout_->addWidget(overrideHeader_);
    column_->insertWidget(index, overrideSection_);
    overrideSection_->show();
    // A rebuilt list starts scrolled to the top.
    scroll_->verticalScrollBar()->setValue(0);
}

void deviceSpecificPropertyView::clearList() {
    // The rows are reset before their section widgets are released and deleted. Every pointer is
    // cleared afterwards, so later syncs see no section.
    rows_.reset();
    for (QWidget* section : {baseSection_.data(), overrideSection_.data()}) {
        if (!section) continue;
        UpdatePass::shared().release(section);
        section->hide();
        column_->removeWidget(section);
        section->deleteLater();
    }
    baseSection_ = nullptr;
    baseBody_ = nullptr;
    baseShown_.reset();
    baseMessage_ = nullptr;
    baseRows_.clear();
    overrideSection_ = nullptr;
    overrideHeader_ = nullptr;
    overrideLayout_ = nullptr;
    overrideContent_ = nullptr;
    picker_ = nullptr;
}

void deviceSpecificPropertyView::syncBase() {
    if (!baseSection_) return;
    // Here the tab is known to exist, because list mode requires a selected tab. The base is
    // compared with the one last shown, and equal values leave the rows untouched.
    const std::optional<DeviceProperties>& base = selectedTab_->selectedDeviceObject().devicesDefaultBase;
    if (baseShown_ && *baseShown_ == base) return;
    baseShown_ = base;

    // Each old widget is hidden at once and deleted at a later turn; the layout items themselves
    // are deleted now.
    while (QLayoutItem* item = baseBody_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    baseMessage_ = nullptr;
    baseRows_.clear();
    // Absent, or a record without a single field: the message. A record whose fields are all absent
    // lists nothing, and shows nothing.
    const bool none = !base || trovalinth::properties(*base, trovalinth::deepestLimit).empty();
    if (none) {
        baseMessage_ = new QLabel(noPropertiesMessage(), baseBody_->parentWidget());
        baseMessage_->setObjectName(QStringLiteral("baseMessage"));
        baseMessage_->setTextFormat(Qt::PlainText);
        baseBody_->addWidget(baseMessage_);
        return;
    }
    // Each row is keyed and valued as recordRows lists it, with a fixed key column so the values
    // line up.
    baseRows_ = recordRows(*base);
    for (const RecordRow& row : baseRows_) {
        auto* widget = new PropertyRow(QString::fromStdString(row.key), QString::fromStdString(row.value), 0,
                                       baseBody_->parentWidget());
        widget->setKeyColumnWidth(kBaseKeyWidth);
        baseBody_->addWidget(widget);
    }
}

void deviceSpecificPropertyView::syncOverride() {
    if (!overrideSection_) return;
    const bool open = showingDeviceProperties_.get();
    // Closing the section drops the picker and all rows; only the header stays. Reopening builds
    // them again.
    if (!open) {
        dropOverrideContent();
        return;
    }
    // The picker and the rows holder are built lazily, on the first sync while the section is
    // open.
    if (!overrideContent_) buildOverrideContent();

    // Only the properties visible for the current element kind get rows, in the table's order.
    std::vector<publishedElementList> keys;
    for (const OverrideRow& entry : overrideRows())
        if (isPropertyVisible(entry.element, kind_)) keys.push_back(entry.element);
    rows_->sync(keys);
    const std::string key = editorKey();
    // Every visible row re-syncs its button and editor against the same key.
    for (publishedElementList element : keys)
        if (deviceOverrideRow* widget = row(element)) widget->sync(key);
}

void deviceSpecificPropertyView::buildOverrideContent() {
    overrideContent_ = new QWidget(overrideSection_);
    overrideContent_->setObjectName(QStringLiteral("overrideContent"));
    auto* column = new QVBoxLayout(overrideContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);

    // The device line.
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kRowSpacing);
    auto* caption =
        makeBoldText(QStringLiteral("Devices"), ThemeColor::of(ThemeRole::label), overrideContent_);
    line->addWidget(caption, 0, Qt::AlignVCenter);
    picker_ = new QComboBox(overrideContent_);
    picker_->setObjectName(QStringLiteral("devicePicker"));
    picker_->setFocusPolicy(Qt::NoFocus);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (deviceName device : pickerDevices())
        picker_->addItem(qText(displayName(device)), QVariant::fromValue(static_cast<int>(device)));
    line->addWidget(picker_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    column->addLayout(line);

    // The picker reflects the selected device model's nameSelected, and writes to it, through this
    // binding.
    const Binding<deviceName> chosen = deviceField(selectedTab_, &selectedDeviceModel::nameSelected);
    const auto showChosen = [this, chosen] {
        if (!picker_) return;
        // The signal blocker keeps setCurrentIndex from emitting while the model's choice is
        // shown. Only user activation writes the binding back.
        const QSignalBlocker block(picker_);
        picker_->setCurrentIndex(picker_->findData(static_cast<int>(chosen.get())));
    };
    showChosen();
    connect(picker_, &QComboBox::activated, picker_, [this, chosen](int index) {
        chosen.set(static_cast<deviceName>(picker_->itemData(index).toInt()));
    });
    // The pass calls showChosen again whenever it presents, so the picker follows device changes
    // made elsewhere.
    UpdatePass::shared().present(picker_, showChosen);
    // A device chosen here: the scene loads its values into the model (they are shown, not sent back),
    // and the editors are made anew from them.
    QPointer<deviceSpecificPropertyView> self(this);
    UpdatePass::shared().watch(
        picker_, "deviceSpecificPropertyView nameSelected", [chosen] { return chosen.get(); },
        [self](const deviceName&, const deviceName& now) {
            // The panel may already be gone when the watch fires, which is why a guarded pointer
            // is used.
            if (!self) return;
            sendDeviceEdit(self->selectedTab_, Pub::deviceName, EditValue(now));
            // Counting the choice changes editorKey, and the requested pass then remakes every
            // row's editor.
            ++self->deviceChoices_;
            UpdatePass::shared().request();
        });

    auto* rowsHolder = new QVBoxLayout;
    rowsHolder->setContentsMargins(0, 0, 0, 0);
    rowsHolder->setSpacing(kRowGap);
    column->addLayout(rowsHolder);
    QWidget* owner = overrideContent_;
    // rows_ makes a row per element through makeRow and parents it to the override content.
    // dropOverrideContent and clearList reset rows_ before that content is deleted.
    rows_ = std::make_unique<KeyedRows<publishedElementList>>(
        rowsHolder, [this, owner](const publishedElementList& element) { return makeRow(element, owner); });
    overrideLayout_->addWidget(overrideContent_);
    overrideContent_->show();
}

void deviceSpecificPropertyView::dropOverrideContent() {
    if (!overrideContent_) return;
    // The rows are reset and the content released before it is hidden and deleted, so no watch
    // runs against a dying picker or editor.
    rows_.reset();
    UpdatePass::shared().release(overrideContent_);
    overrideContent_->hide();
    overrideLayout_->removeWidget(overrideContent_);
    overrideContent_->deleteLater();
    overrideContent_ = nullptr;
    picker_ = nullptr;
}

deviceOverrideRow* deviceSpecificPropertyView::makeRow(publishedElementList element, QWidget* parent) {
    QString caption;
    // The caption is the table entry whose element matches. An element absent from the table
    // leaves it empty.
    for (const OverrideRow& entry : overrideRows())
        if (entry.element == element) caption = QString::fromLatin1(entry.caption);
    using M = selectedDeviceModel;
    switch (element) {
    case Pub::altPosition:
        return new deviceCGPointView(selectedTab_, caption, element, &M::altPosition, parent);
    case Pub::digitSize:
        // Of the three size rows, only "Size" offers the maintain-aspect-ratio control.
        return new deviceCGSizeView(selectedTab_, caption, element, &M::digitSize, false, parent);
    case Pub::distance:
        return new deviceCGPointView(selectedTab_, caption, element, &M::distance, parent);
    case Pub::fontSize:
        return new deviceFloatView(selectedTab_, caption, element, &M::fontSize, parent);
    case Pub::numberOfParts:
        return new deviceIntView(selectedTab_, caption, element, &M::numberOfParts, parent);
    case Pub::offset:
        return new deviceCGPointView(selectedTab_, caption, element, &M::offset, parent);
    case Pub::offsetEdge:
        return new deviceCGPointView(selectedTab_, caption, element, &M::offsetEdge, parent);
    case Pub::offsetHealthBar:
        return new deviceCGPointView(selectedTab_, caption, element, &M::offsetHealthBar, parent);
    case Pub::position:
        return new deviceCGPointView(selectedTab_, caption, element, &M::position, parent);
    case Pub::randomPositionRange:
        return new deviceRandomCGPointRangeView(selectedTab_, caption, element, &M::randomPositionRange,
                                                parent);
    case Pub::selectorSize:
        return new deviceCGSizeView(selectedTab_, caption, element, &M::selectorSize, false, parent);
    case Pub::size:
        return new deviceCGSizeView(selectedTab_, caption, element, &M::size, true, parent);
    // Elements with no case here get no row widget.
    default:
        return nullptr;
    }
}

} // namespace stagewright
