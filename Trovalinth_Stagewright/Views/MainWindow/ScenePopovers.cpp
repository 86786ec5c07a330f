/*
 * Builds the two scene popovers declared alongside: a read-only statistics panel, and an editor
 * for the selected scene's orientation, scale mode, size and anchor point. Both register with the
 * shared UpdatePass: they follow change signals, present a refresh callback, and release that
 * registration in their destructors. In the settings view, pickers and steppers write the tab's
 * selected fields. Watches on those fields copy each new value into the tab's current scene, apply
 * its stored size, anchor point and scale mode, and mark the project dirty. refresh then puts the
 * tab's values back into the pickers with their signals blocked.
 */
#include "Trovalinth_Stagewright/Views/MainWindow/ScenePopovers.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdio>
#include <limits>

namespace stagewright {

using trovalinth::deviceName;

namespace {

// Formats a color for a style sheet with all four channels as 0–255 integers, so QColor(255, 255,
// 255, 18) gives "rgba(255,255,255,18)".
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The label is parented to the given widget, so Qt deletes it with that widget; only its font
// comes from the theme style and weight.
QLabel* text(const QString& value, TextStyle style, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setFont(Theme::font(style, weight));
    return label;
}

// A plain integer, no grouping.
QString integerText(int64_t value) {
    // Widened to qlonglong for QString::number: -12 gives "-12" and 1500 gives "1500".
    return QString::number(static_cast<qlonglong>(value));
}

// "%.0f" under the C locale (no decimals, halves to even on the binary value).
QString wholeNumber(double value) {
    char buffer[64];
    // snprintf does the rounding, so 392.6 gives "393" and 852.0 gives "852".
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return QString::fromLatin1(buffer);
}

// The four scale modes in their list order, with their texts.
constexpr platform::SKSceneScaleMode scaleModes[] = {
    platform::SKSceneScaleMode::fill, platform::SKSceneScaleMode::aspectFill,
    platform::SKSceneScaleMode::aspectFit, platform::SKSceneScaleMode::resizeFill};

QString scaleModeText(platform::SKSceneScaleMode mode) {
    // The platform mode is cast through int into the model's own enum to get its description, so
    // the two enumerations are read as sharing numeric values.
    return QString::fromUtf8(description(static_cast<trovalinth::SKSceneScaleMode>(int(mode))).data());
}

} // namespace

// --- statisticsView

const std::vector<std::pair<QString, elementCountKind>>& statisticsView::countRows() {
    // Built once on first call and shared by both views' loops. Its order sets the row order in
    // both groups, and its labels are the keys of selected_ and all_ and the names count()
    // accepts.
    static const std::vector<std::pair<QString, elementCountKind>> rows = {
        {QStringLiteral("Obstacles"), elementCountKind::obstacles},
        {QStringLiteral("Coins"), elementCountKind::coins},
        {QStringLiteral("Artifacts"), elementCountKind::artifacts},
        {QStringLiteral("Checkpoints"), elementCountKind::checkpoints},
        {QStringLiteral("Enemies"), elementCountKind::enemies},
        {QStringLiteral("Friendlies"), elementCountKind::friendlies},
    };
    return rows;
}

statisticsView::statisticsView(SceneSettings& settings, projectTabPtr selectedTab, QWidget* parent)
    : QWidget(parent), settings_(settings), tab_(std::move(selectedTab)) {
    setObjectName(QStringLiteral("statisticsView"));
    // Fixed at 400 x 480 by the class constants.
    setFixedSize(popoverWidth, popoverHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(6);

    // A faint fill behind each group: white at alpha 18 in dark mode, black at alpha 12 in light
    // mode.
    const QColor box = Theme::isDark() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 12);
    const QString boxSheet =
        QStringLiteral("QFrame#group { background: %1; border-radius: 8px; }").arg(rgba(box));
    // Adds a framed group to the outer column and returns the group's inner row layout. The #group
    // selector keeps the fill and radius on the frame itself instead of cascading to the labels
    // inside it.
    const auto group = [&](QVBoxLayout* into) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("group"));
        frame->setStyleSheet(boxSheet);
        auto* rows = new QVBoxLayout(frame);
        rows->setContentsMargins(12, 4, 12, 4);
        rows->setSpacing(0);
        into->addWidget(frame);
        return rows;
    };
    // Adds one name/value line to a group and returns the empty value label for refresh() to fill.
    // A one-pixel divider goes above every line but the first. With a positive labelWidth, the
    // name gets at least that width (or its own size hint if wider) and is centered. The value
    // label takes the row's text as its object name, so it can be found by that name.
    const auto row = [&](QVBoxLayout* into, const QString& label, bool first, int labelWidth) {
        if (!first) {
            auto* divider = new QFrame(this);
            divider->setFixedHeight(1);
            divider->setStyleSheet(
                QStringLiteral("background: %1;").arg(rgba(Theme::color(ThemeRole::separator))));
            into->addWidget(divider);
        }
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 5, 0, 5);
        QLabel* name = text(label, TextStyle::body, QFont::Normal, this);
        if (labelWidth > 0) {
            name->setMinimumWidth(std::max(labelWidth, name->sizeHint().width()));
            name->setAlignment(Qt::AlignCenter);
        }
        line->addWidget(name);
        line->addStretch(1);
        QLabel* value = text(QString(), TextStyle::body, QFont::Normal, this);
        value->setObjectName(label);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        into->addLayout(line);
        return value;
    };
    const auto header = [&](const QString& title) {
        QLabel* label = text(title, TextStyle::subheadline, QFont::Bold, this);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(Theme::color(ThemeRole::secondaryLabel))));
        label->setContentsMargins(4, 10, 0, 2);
        outer->addWidget(label);
    };

    // The single scenes row has no divider and a 100-pixel name; the count rows below pass 0 and
    // keep their natural width.
    scenes_ = row(group(outer), QStringLiteral("Scenes in Level"), true, 100);
    header(QStringLiteral("Currently Selected Scene"));
    QVBoxLayout* selected = group(outer);
    // first is true only for each group's first row, so dividers fall between rows and never above
    // the first one.
    bool first = true;
    for (const auto& [label, kind] : countRows()) {
        selected_[label] = row(selected, label, first, 0);
        first = false;
    }
    header(QStringLiteral("All Scenes"));
    QVBoxLayout* all = group(outer);
    first = true;
    for (const auto& [label, kind] : countRows()) {
        all_[label] = row(all, label, first, 0);
        first = false;
    }
    outer->addStretch(1);

    // Filled once before registering, so the first paint already shows numbers; later changes of
    // the tab or the settings reach refresh through the pass.
    refresh();
    auto& pass = UpdatePass::shared();
    // A null tab is allowed here: nothing is followed for it, and every number shows 0.
    if (tab_) pass.follow(tab_.get(), &projectTab::changed);
    pass.follow(&settings_, &SceneSettings::changed);
    pass.present(this, [this] { refresh(); });
}

statisticsView::~statisticsView() {
    // Drops this view's registrations with the shared pass.
    UpdatePass::shared().release(this);
}

void statisticsView::refresh() {
    // With no tab, every number is 0. levelConfig().size() gives the scene count; countElements
    // gets false for the edited scene's column and true for the all-scenes column.
    scenes_->setText(integerText(tab_ ? int64_t(tab_->levelConfig().size()) : 0));
    for (const auto& [label, kind] : countRows()) {
        selected_[label]->setText(integerText(tab_ ? tab_->countElements(kind, false) : 0));
        all_[label]->setText(integerText(tab_ ? tab_->countElements(kind, true) : 0));
    }
}

QString statisticsView::scenesInLevel() const {
    return scenes_->text();
}

QString statisticsView::count(const QString& label, bool allScenes) const {
    // An unknown label gives an empty string, not "0".
    const auto& labels = allScenes ? all_ : selected_;
    const auto found = labels.find(label);
    return found == labels.end() ? QString() : found->second->text();
}

// --- sceneSizeSelectionView

CGSize sceneSizeSelectionView::deviceSize(deviceName device, sceneOrientationType orientation) {
    const CGSize screen = screenSize(device);
    // Landscape keeps the screen size as given; any other orientation swaps it, so {852, 393}
    // becomes {393, 852}.
    if (orientation == sceneOrientationType::landscape) return screen;
    return CGSize{screen.height, screen.width};
}

QString sceneSizeSelectionView::deviceEntryText(deviceName device, sceneOrientationType orientation) {
    const CGSize size = deviceSize(device, orientation);
    // The device's display name followed by the rounded size, e.g. a size of {393, 852} appends "
    // {w: 393, h: 852 }".
    return QString::fromUtf8(displayName(device).data(), int(displayName(device).size())) +
           QStringLiteral(" {w: ") + wholeNumber(size.width) + QStringLiteral(", h: ") +
           wholeNumber(size.height) + QStringLiteral(" }");
}

sceneSizeSelectionView::sceneSizeSelectionView(SceneSettings& settings, projectTabPtr selectedTab,
                                               QWidget* parent)
    : QWidget(parent), settings_(settings), tab_(std::move(selectedTab)),
      selectedDevice_(Binding<deviceName>::state(deviceName::none)) {
    setObjectName(QStringLiteral("sceneSizeSelectionView"));
    // Short enough for any screen: laid out whole, without a scroll area.
    QWidget* content = this;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);

    column->addWidget(text(QStringLiteral("Set scene properties."), TextStyle::body, QFont::Bold, content));
    column->addSpacing(30);
    // Adds a line with a 120-pixel bold name and a 300-pixel combo box named after that label, and
    // returns the combo box.
    const auto pickerRow = [&](const QString& label) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        QLabel* name = text(label, TextStyle::body, QFont::Bold, content);
        name->setFixedWidth(120);
        line->addWidget(name);
        line->addSpacing(8);
        auto* picker = new QComboBox(content);
        picker->setObjectName(label);
        picker->setFixedWidth(300);
        picker->setFont(Theme::font(TextStyle::body));
        line->addWidget(picker);
        line->addStretch(1);
        column->addLayout(line);
        return picker;
    };
    orientation_ = pickerRow(QStringLiteral("Orientation"));
    // Items follow allCases order, so the handlers and refresh read a picker index straight back
    // as an index into allCases.
    for (sceneOrientationType o : allCases<sceneOrientationType>())
        orientation_->addItem(QString::fromUtf8(title(o).data(), int(title(o).size())));
    scaleMode_ = pickerRow(QStringLiteral("ScaleMode"));
    for (platform::SKSceneScaleMode mode : scaleModes)
        scaleMode_->addItem(scaleModeText(mode));
    column->addSpacing(30);
    device_ = pickerRow(QStringLiteral("Predefined sizes"));
    // The handler and refresh both treat device item i as allCases<deviceName>()[i], with the
    // device names starting at item 1.
    device_->addItem(QStringLiteral("Select..."));
    // Dereferenced without a check, so unlike statisticsView this view needs a tab.
    const sceneOrientationType orientation = tab_->selectedSceneOrientation();
    for (deviceName device : allCases<deviceName>())
        if (device != deviceName::none) device_->addItem(deviceEntryText(device, orientation));
    device_->setMaxVisibleItems(17);
    column->addSpacing(20);

    projectTab* tab = tab_.get();
    // Both steppers read and write the tab's selected size and anchor point through bindings; the
    // watches below carry those values on to the scene.
    size_ = new LabelledSizeStepper(
        Binding<CGSize>::of(tab, &projectTab::selectedSceneSize, &projectTab::setSelectedSceneSize),
        QStringLiteral("Set scene size"), QString(), true, false, 1, Style::defaultStyle(), content);
    column->addWidget(size_);
    anchor_ = new LabelledPointStepper(
        Binding<CGPoint>::of(tab, &projectTab::selectedAnchorPoint, &projectTab::setSelectedAnchorPoint),
        QStringLiteral("Set AnchorPoint"), QString(), 1, {0, std::numeric_limits<CGFloat>::max()}, false,
        Style::defaultStyle(), content);
    column->addWidget(anchor_);
    column->addStretch(1);

    // The pickers write the tab's fields (or the view's own device choice) as the user picks.
    connect(orientation_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // -1 comes when a picker has no current item; nothing is written then.
        if (index < 0) return;
        tab_->setSelectedSceneOrientation(allCases<sceneOrientationType>()[size_t(index)]);
        UpdatePass::shared().request();
    });
    connect(scaleMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        // The index is used directly, so it must stay within the four entries of scaleModes that
        // the picker holds.
        tab_->setSelectedScaleMode(scaleModes[index]);
        UpdatePass::shared().request();
    });
    connect(device_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        // Only the view's own choice changes here; the "predefined size" watch applies it.
        selectedDevice_.set(allCases<deviceName>()[size_t(index)]);
    });
    // Shows the tab's current values before the watches are registered.
    refresh();

    // What each change does, in the order of the controls; none runs for the value shown first.
    auto& pass = UpdatePass::shared();
    pass.follow(tab, &projectTab::changed);
    pass.watch(
        this, "scene orientation", [tab] { return tab->selectedSceneOrientation(); },
        [this](sceneOrientationType, sceneOrientationType o) {
            // Each handler copies the new value into the scene's stored setting when a scene is
            // open. refreshScene then applies it to the live scene, and changed marks the project
            // dirty.
            if (const auto& scene = tab_->currentScene()) scene->sceneOrientation = o;
            refreshScene();
            changed();
        });
    pass.watch(
        this, "scene scale mode", [tab] { return tab->selectedScaleMode(); },
        [this](platform::SKSceneScaleMode, platform::SKSceneScaleMode m) {
            if (const auto& scene = tab_->currentScene()) scene->sceneScaleMode = m;
            refreshScene();
            changed();
        });
    pass.watch(
        this, "predefined size", [this] { return selectedDevice_.get(); },
        [this](deviceName, deviceName d) {
            // Resetting the choice to none below also reaches this handler, and it stops here.
            if (d == deviceName::none) return;
            const CGSize size = deviceSize(d, tab_->selectedSceneOrientation());
            // Writing the tab's size moves the size stepper too; the scene gets the same size
            // directly.
            tab_->setSelectedSceneSize(size);
            if (const auto& scene = tab_->currentScene()) scene->sceneSize = size;
            refreshScene();
            changed();
            // Going back to none puts the picker on "Select..." at the next refresh. It also lets
            // the same device be picked again as a new change.
            selectedDevice_.set(deviceName::none);
        });
    pass.watch(
        this, "scene size", [tab] { return tab->selectedSceneSize(); },
        [this](CGSize, CGSize s) {
            if (const auto& scene = tab_->currentScene()) scene->sceneSize = s;
            refreshScene();
            changed();
        });
    // The anchor point reaches the scene as well, so that the next refresh or reload keeps it.
    pass.watch(
        this, "scene anchor point", [tab] { return tab->selectedAnchorPoint(); },
        [this](CGPoint, CGPoint p) {
            if (const auto& scene = tab_->currentScene()) scene->sceneAnchorPoint = p;
            refreshScene();
            changed();
        });
    pass.present(this, [this] { refresh(); });
}

sceneSizeSelectionView::~sceneSizeSelectionView() {
    UpdatePass::shared().release(this);
}

void sceneSizeSelectionView::refreshScene() {
    const auto& scene = tab_->currentScene();
    // With no scene open there is nothing to apply.
    if (!scene) return;
    scene->size = scene->sceneSize;
    scene->anchorPoint = scene->sceneAnchorPoint;
    scene->scaleMode = scene->sceneScaleMode;
}

void sceneSizeSelectionView::changed() {
    // The scene's settings are written back into the level when it saves.
    tab_->setIsProjectDirty(true);
}

void sceneSizeSelectionView::refresh() {
    // The blockers stop the programmatic index changes from running the handlers, which would
    // write the shown values back into the tab.
    const QSignalBlocker a(orientation_), b(scaleMode_), c(device_);
    const auto orientations = allCases<sceneOrientationType>();
    const sceneOrientationType orientation = tab_->selectedSceneOrientation();
    for (size_t i = 0; i < orientations.size(); ++i)
        if (orientations[i] == orientation) orientation_->setCurrentIndex(int(i));
    const platform::SKSceneScaleMode mode = tab_->selectedScaleMode();
    // Cleared first, so a mode outside the four leaves no choice shown.
    scaleMode_->setCurrentIndex(-1);
    for (int i = 0; i < 4; ++i)
        if (scaleModes[i] == mode) scaleMode_->setCurrentIndex(i);
    const auto devices = allCases<deviceName>();
    // Every text is rebuilt because the orientation may have changed, which swaps each width and
    // height.
    for (size_t i = 1; i < devices.size(); ++i)
        device_->setItemText(int(i), deviceEntryText(devices[i], orientation));
    const deviceName chosen = selectedDevice_.get();
    // Shows the pending device choice, which the predefined-size handler resets to none after
    // applying it.
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i] == chosen) device_->setCurrentIndex(int(i));
}

} // namespace stagewright
