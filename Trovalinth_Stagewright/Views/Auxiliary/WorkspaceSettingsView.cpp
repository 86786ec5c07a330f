/*
 * Builds the Workspace tab, which edits the open workspace's defaults, and the debug-options
 * picker that the tab opens. The tab keeps local copies of the defaults, read from
 * currentAppConfig. Each control writes its copy and requests an update pass. One watcher per copy
 * then calls the matching *Changed method, which writes currentAppConfig and the workspace
 * database, and each presented pass resets the pickers from the copies. Debug options take another
 * path: the picker edits the tab's list through a reference, writes the config, the database and
 * every open scene view at once, then signals the tab to relabel its button.
 */
#include "Trovalinth_Stagewright/Views/Auxiliary/WorkspaceSettingsView.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth/Globals/engineglobals.h"
#include "Trovalinth_Stagewright/Model/DBHelper.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/WorkspaceSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Auxiliary/SettingsRows.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "platform/scene/view/skview.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace stagewright {

using trovalinth::imageScaling;
using trovalinth::imageType;
using trovalinth::sceneOrientationType;
using trovalinth::SKSceneScaleMode;

namespace {

// Uses the explicit length, so the text needs no null terminator.
QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QComboBox* picker(const QStringList& items) {
    auto* box = new QComboBox;
    box->addItems(items);
    box->setFont(Theme::font(TextStyle::body));
    box->setMinimumWidth(140);
    // The box grows to fit its longest item but never goes below 140 points.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// One row of the debug-options list.
class DebugOptionRow : public QAbstractButton {
public:
    // chosen refers to the owner's list of chosen options, which the owner edits in optionTapped;
    // the row reads it on every paint and keeps no copy.
    DebugOptionRow(getCustomPickerContent& owner, DebugOption option, const std::vector<DebugOption>& chosen)
        : QAbstractButton(&owner), owner_(owner), option_(option), chosen_(chosen) {
        setText(qtext(toString(option)));
        setFixedHeight(26);
        setFocusPolicy(Qt::NoFocus);
    }
    DebugOption option() const { return option_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Theme::isDark();
        // A row is drawn as hovered when the owner's hover text equals its own option's text.
        const bool hovered = owner_.hoverItemSelected() == std::string(toString(option_));
        if (hovered) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 5, 5);
            p.fillPath(shape, QColor(0, 122, 255));
        }
        // White on the blue hover fill and in the dark appearance, black otherwise.
        const QColor foreground = hovered || dark ? QColor(Qt::white) : QColor(Qt::black);
        const bool isChosen = std::find(chosen_.begin(), chosen_.end(), option_) != chosen_.end();
        // The checkmark slot at x 12 is painted at zero opacity for an option that is not chosen,
        // and the text starts at x 36 either way, so all labels line up; in the 26-point row the
        // 16-point mark sits at y (26 - 16) / 2 = 5.
        p.setOpacity(isChosen ? 1.0 : 0.0);
        paintSymbol(p, QRectF(12, (height() - 16) / 2.0, 16, 16), QStringLiteral("checkmark"), foreground);
        p.setOpacity(1.0);
        p.setPen(foreground);
        p.setFont(Theme::font(TextStyle::body));
        p.drawText(QRectF(36, 0, width() - 44, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void enterEvent(QEnterEvent* event) override {
        // Hover goes to the owner, which keeps a single hovered option for all rows and manages
        // the pointing-hand cursor.
        owner_.hoverChanged(true, option_);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        owner_.hoverChanged(false, option_);
        QAbstractButton::leaveEvent(event);
    }

private:
    getCustomPickerContent& owner_;
    DebugOption option_;
    const std::vector<DebugOption>& chosen_;
};

} // namespace

// --- getCustomPickerContent

getCustomPickerContent::getCustomPickerContent(SceneSettings& sceneSettings,
                                               std::vector<DebugOption>& debugOptionsList, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), debugOptionsList_(debugOptionsList) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    // One row per option, in sortedDebugOptions order; clicking a row toggles its option.
    for (DebugOption option : sortedDebugOptions()) {
        auto* row = new DebugOptionRow(*this, option, debugOptionsList_);
        connect(row, &QAbstractButton::clicked, this, [this, option] { optionTapped(option); });
        layout->addWidget(row);
        rows_.push_back(row);
    }
    layout->addStretch(1);
}

getCustomPickerContent::~getCustomPickerContent() {
    // A row that goes while hovered gives back the cursor it pushed.
    for (; cursorsPushed_ > 0; --cursorsPushed_)
        QApplication::restoreOverrideCursor();
}

void getCustomPickerContent::paintEvent(QPaintEvent*) {
    // The popover's material, then black at 0.2 (dark) or grey at 0.1 (light) over it.
    QPainter p(this);
    const bool dark = Theme::isDark();
    p.fillRect(rect(), Theme::color(ThemeRole::windowBackground));
    // 51 is the 0.2 alpha on the 0 to 255 scale.
    p.fillRect(rect(), dark ? QColor(0, 0, 0, 51) : Theme::grayColor(0.1));
}

// Every DebugOption except none, ordered by the text toString gives each one.
std::vector<DebugOption> getCustomPickerContent::sortedDebugOptions() {
    std::vector<DebugOption> options;
    for (DebugOption option : allCases<DebugOption>())
        if (option != DebugOption::none) options.push_back(option);
    std::sort(options.begin(), options.end(),
              [](DebugOption a, DebugOption b) { return toString(a) < toString(b); });
    return options;
}

QAbstractButton* getCustomPickerContent::row(DebugOption option) const {
    // Linear search. The cast holds because the constructor fills rows_ only with DebugOptionRow.
    // none has no row, so it gives nullptr.
    for (QAbstractButton* row : rows_)
        if (static_cast<DebugOptionRow*>(row)->option() == option) return row;
    return nullptr;
}

void getCustomPickerContent::optionTapped(DebugOption option) {
    // Toggles membership: an absent option is appended and a present one erased, so the list keeps
    // the order of taps. From [showsFPS], tapping showsPhysics gives [showsFPS, showsPhysics];
    // tapping showsFPS then gives [showsPhysics].
    auto found = std::find(debugOptionsList_.begin(), debugOptionsList_.end(), option);
    if (found == debugOptionsList_.end())
        debugOptionsList_.push_back(option);
    else
        std::erase(debugOptionsList_, option);
    // The new list then goes to currentAppConfig, to the workspace database as one comma-separated
    // string, and to each open tab's current scene view, before the rows repaint their checkmarks.
    currentAppConfig.debugOptions = debugOptionsList_;
    writeWorkspaceSetting(DBHelper::settingsNames::debugOptions,
                          commaSeparatedString(EditValue(debugOptionsList_)));
    for (const projectTabPtr& tab : sceneSettings_.projectTabs())
        if (tab) applyDebugOptions(*tab);
    for (QAbstractButton* row : rows_)
        row->update();
    // The workspace tab relabels its button from the same list on this signal.
    emit debugOptionsChanged();
}

void getCustomPickerContent::applyDebugOptions(projectTab& tab) const {
    // Tabs without a current scene, and scenes without a view, are skipped. Otherwise each of the
    // six view flags is set from membership in the list, so an option that is not listed is
    // switched off.
    const std::shared_ptr<sceneEditor>& scene = tab.currentScene();
    if (!scene) return;
    platform::SKView* view = scene->view();
    if (!view) return;
    auto chosen = [this](DebugOption option) {
        return std::find(debugOptionsList_.begin(), debugOptionsList_.end(), option) !=
               debugOptionsList_.end();
    };
    view->showsFPS = chosen(DebugOption::showsFPS);
    view->showsFields = chosen(DebugOption::showsFields);
    view->showsPhysics = chosen(DebugOption::showsPhysics);
    view->showsDrawCount = chosen(DebugOption::showsDrawCount);
    view->showsNodeCount = chosen(DebugOption::showsNodeCount);
    view->showsQuadCount = chosen(DebugOption::showsQuadCount);
    view->update();
}

void getCustomPickerContent::hoverChanged(bool inside, DebugOption option) {
    // The change is applied on a later turn of the event loop, with this as the context, so it is
    // dropped if the picker is gone by then. Each enter pushes one override cursor and counts it,
    // a leave pops one only while the count is above zero, and the destructor pops the rest;
    // entering row A, leaving it and entering row B leaves a count of 1.
    QTimer::singleShot(0, this, [this, inside, option] {
        if (inside) {
            hoverItemSelected_ = std::string(toString(option));
            QApplication::setOverrideCursor(Qt::PointingHandCursor);
            ++cursorsPushed_;
        } else {
            // A leave clears the hover text whichever option left, so no row stays highlighted.
            hoverItemSelected_ = std::string();
            if (cursorsPushed_ > 0) {
                QApplication::restoreOverrideCursor();
                --cursorsPushed_;
            }
        }
        for (QAbstractButton* row : rows_)
            row->update();
    });
}

// --- DebugOptionsButton

DebugOptionsButton::DebugOptionsButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // sizeHint returns the same 260 by 26.
    setFixedSize(260, 26);
}

void DebugOptionsButton::setOptions(const std::vector<DebugOption>& options) {
    // count_ keeps the number of options; the tooltip holds the full text, since paintEvent elides
    // the label on the right to fit.
    count_ = int(options.size());
    setText(qtext(commaSeparatedString(EditValue(options))));
    setToolTip(text());
    update();
}

QSize DebugOptionsButton::sizeHint() const {
    return {260, 26};
}

void DebugOptionsButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DebugOptionsButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DebugOptionsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the 1-point border on pixel centres, so it stays sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    QColor fill = palette().color(QPalette::Button);
    // The fill is darker(115) while pressed and darker(105) while only hovered.
    if (isDown() || hovered_) fill = fill.darker(isDown() ? 115 : 105);
    p.fillPath(shape, fill);
    p.setPen(QPen(Theme::color(ThemeRole::separator), 1));
    p.drawPath(shape);
    // Set after the frame is drawn, so a disabled button dims only the chevron, the badge and the
    // text.
    if (!isEnabled()) p.setOpacity(0.5);

    const QColor label = Theme::color(ThemeRole::label);
    // The chevron: a filled square in the accent colour with a white glyph, clipped to a rounded square.
    const QRectF chevron(width() - 6 - 16, (height() - 18) / 2.0, 16, 18);
    paintSymbol(p, chevron, QStringLiteral("chevron.up.chevron.down.square.fill"),
                Theme::color(ThemeRole::accent), SymbolMode::palette, QColor(Qt::white));
    // The count badge in the title-2 size.
    const int badge = Theme::pixelSize(TextStyle::title2) + 2;
    // The badge is a square 2 pixels larger than the title-2 text, placed 6 points left of the
    // chevron; the text box runs from x 8 to 6 points short of the badge.
    const QRectF badgeBox(chevron.left() - 6 - badge, (height() - badge) / 2.0, badge, badge);
    paintSymbol(p, badgeBox, badgeSymbol(), label);
    p.setPen(label);
    p.setFont(Theme::font(TextStyle::body));
    const QRectF textBox(8, 0, badgeBox.left() - 14, height());
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// --- appWorkspaceView

appWorkspaceView::appWorkspaceView(SceneSettings& sceneSettings, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings),
      defaultImageScale_(toString(currentAppConfig.base.defaultImageScale)),
      defaultImageTypeName_(toString(currentAppConfig.base.defaultImageType)),
      defaultSceneSize_(currentAppConfig.base.defaultSceneSize),
      defaultScaleMode_(currentAppConfig.base.defaultScaleMode),
      defaultSceneOrientation_(currentAppConfig.base.defaultSceneOrientation),
      defaultAnchorPoint_(currentAppConfig.base.defaultAnchorPoint),
      debugOptionsList_(currentAppConfig.debugOptions) {
    // The local copies start from currentAppConfig when the tab is built; after that they are what
    // the controls write and the watchers read.
    UpdatePass& passes = UpdatePass::shared();

    // 1. Scene size.
    Binding<platform::CGSize> size([this] { return defaultSceneSize_; },
                                   [this](const platform::CGSize& v) { defaultSceneSize_ = v; });
    // The stepper writes through the binding into defaultSceneSize_.
    sceneSize_ = new LabelledSizeStepper(size, QString(), QString(), false, false, 1);
    // The watched value is the local copy; its handler passes the second value it gets to
    // sceneSizeChanged, so a change reaches the configuration only through an update pass.
    passes.watch(
        this, "appWorkspaceView.defaultSceneSize", [this] { return defaultSceneSize_; },
        [this](const platform::CGSize&, const platform::CGSize& v) { sceneSizeChanged(v); });

    // 2. Orientation: every case, shown by its title.
    QStringList orientations;
    for (sceneOrientationType o : allCases<sceneOrientationType>())
        orientations << qtext(title(o));
    orientation_ = picker(orientations);
    connect(orientation_, &QComboBox::activated, this, [this](int index) {
        // The items were built from allCases in the same order, so the activated index maps
        // straight back to its case; activated fires only on a user's choice, not on
        // setCurrentIndex.
        defaultSceneOrientation_ = allCases<sceneOrientationType>()[size_t(index)];
        UpdatePass::shared().request();
    });
    passes.watch(
        this, "appWorkspaceView.defaultSceneOrientation", [this] { return defaultSceneOrientation_; },
        [this](sceneOrientationType, sceneOrientationType v) { sceneOrientationChanged(v); });

    // 3. Scale mode, shown and chosen by its text.
    QStringList modes;
    for (SKSceneScaleMode m : allCases<SKSceneScaleMode>())
        modes << qtext(description(m));
    scaleMode_ = picker(modes);
    connect(scaleMode_, &QComboBox::activated, this, [this](int index) {
        // The scale mode is kept as the chosen item's text, which is the case's description.
        defaultScaleMode_ = scaleMode_->itemText(index).toStdString();
        UpdatePass::shared().request();
    });
    passes.watch(
        this, "appWorkspaceView.defaultScaleMode", [this] { return defaultScaleMode_; },
        [this](const std::string&, const std::string& v) { scaleModeChanged(v); });

    // 4. Anchor point: steps of 0.5 within 0...1, buttons only.
    Binding<platform::CGPoint> anchor([this] { return defaultAnchorPoint_; },
                                      [this](const platform::CGPoint& v) { defaultAnchorPoint_ = v; });
    // A step of 0.5 within 0...1 allows only 0, 0.5 and 1 on each axis.
    anchorPoint_ = new LabelledPointStepper(anchor, QString(), QString(), 0.5, {0.0, 1.0}, true);
    passes.watch(
        this, "appWorkspaceView.defaultAnchorPoint", [this] { return defaultAnchorPoint_; },
        [this](const platform::CGPoint&, const platform::CGPoint& v) { anchorPointChanged(v); });

    // 5. Image scale and 6. image type, shown and chosen by case name.
    QStringList scales;
    for (imageScaling s : allCases<imageScaling>())
        scales << qtext(toString(s));
    imageScale_ = picker(scales);
    connect(imageScale_, &QComboBox::activated, this, [this](int index) {
        // Image scale and image type are kept as case names; their handlers parse them back with
        // from.
        defaultImageScale_ = imageScale_->itemText(index).toStdString();
        UpdatePass::shared().request();
    });
    passes.watch(
        this, "appWorkspaceView.defaultImageScale", [this] { return defaultImageScale_; },
        [this](const std::string&, const std::string& v) { imageScaleChanged(v); });
    QStringList types;
    for (imageType t : allCases<imageType>())
        types << qtext(toString(t));
    imageType_ = picker(types);
    connect(imageType_, &QComboBox::activated, this, [this](int index) {
        defaultImageTypeName_ = imageType_->itemText(index).toStdString();
        UpdatePass::shared().request();
    });
    passes.watch(
        this, "appWorkspaceView.defaultImageTypeName", [this] { return defaultImageTypeName_; },
        [this](const std::string&, const std::string& v) { imageTypeChanged(v); });

    // 7. Debug options.
    debugButton_ = new DebugOptionsButton;
    debugButton_->setOptions(debugOptionsList_);
    connect(debugButton_, &QAbstractButton::clicked, this, &appWorkspaceView::toggleDebugOptionsPopover);
    auto* debugCell = new QWidget;
    auto* debugLayout = new QHBoxLayout(debugCell);
    debugLayout->setContentsMargins(8, 0, 0, 0);
    debugLayout->addWidget(debugButton_);

    // Each presented pass moves the pickers and the button back to the local copies; the direct
    // call sets them at start.
    passes.present(this, [this] { refreshPickers(); });
    refreshPickers();

    noWorkspace_ = new QLabel(QStringLiteral("Open a workspace to change its defaults."));
    noWorkspace_->setFont(Theme::font(TextStyle::callout));
    noWorkspace_->setForegroundRole(QPalette::PlaceholderText);
    noWorkspace_->setAlignment(Qt::AlignCenter);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(0);
    column->addWidget(noWorkspace_, 0, Qt::AlignHCenter);
    // A height of 30 gives the two stepper rows 40 points each; the picker rows take their natural
    // height.
    column->addWidget(settingsRow(settingsLabel(QStringLiteral("Default scene size:")), sceneSize_, 30));
    column->addWidget(settingsRow(settingsLabel(QStringLiteral("Default scene orientation:")), orientation_));
    column->addWidget(settingsRow(settingsLabel(QStringLiteral("Default ScaleMode:")), scaleMode_));
    column->addWidget(settingsRow(settingsLabel(QStringLiteral("Default AnchorPoint:")), anchorPoint_, 30));
    column->addWidget(settingsRow(settingsLabel(QStringLiteral("Default image scale:")), imageScale_));
    column->addWidget(settingsRow(settingsLabel(QStringLiteral("Default image type:")), imageType_));
    column->addWidget(settingsRow(settingsLabel(QStringLiteral("Debug options:")), debugCell));
    column->addStretch(1);

    auto* scroll = new ScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // No workspace, no database: the defaults cannot be changed.
    const bool open = !workingSpacePath.empty();
    noWorkspace_->setVisible(!open);
    // Only the controls are disabled; the rows and their labels stay, with the notice shown above
    // them.
    for (QWidget* control : std::initializer_list<QWidget*>{
             sceneSize_, orientation_, scaleMode_, anchorPoint_, imageScale_, imageType_, debugButton_})
        control->setEnabled(open);
}

appWorkspaceView::~appWorkspaceView() {
    // Deleted here, while debugOptionsList_ and sceneSettings_, which the picker refers to, still
    // exist; the QWidget destructor that would otherwise delete this child runs only after the
    // members are gone.
    delete popover_;
}

void appWorkspaceView::refreshPickers() {
    const auto select = [](QComboBox* box, const QString& text) {
        QSignalBlocker blocker(box);
        // findText gives -1 for a text that is not an item, and index -1 leaves the box with no
        // current item; the blocker suppresses currentIndexChanged while the selection moves.
        box->setCurrentIndex(box->findText(text));
    };
    select(orientation_, qtext(title(defaultSceneOrientation_)));
    select(scaleMode_, QString::fromStdString(defaultScaleMode_));
    select(imageScale_, QString::fromStdString(defaultImageScale_));
    select(imageType_, QString::fromStdString(defaultImageTypeName_));
    debugButton_->setOptions(debugOptionsList_);
}

void appWorkspaceView::sceneSizeChanged(platform::CGSize size) {
    currentAppConfig.base.defaultSceneSize = size;
    // Besides the config and the database, the new size goes to SceneSettings at once.
    sceneSettings_.setSceneSize(size);
    // The size is stored as the text pointText makes from width and height.
    writeWorkspaceSetting(DBHelper::settingsNames::defaultSceneSize,
                          trovalinth::pointText(size.width, size.height));
}

void appWorkspaceView::sceneOrientationChanged(sceneOrientationType orientation) {
    currentAppConfig.base.defaultSceneOrientation = orientation;
    writeWorkspaceSetting(DBHelper::settingsNames::defaultSceneOrientation,
                          std::string(toString(orientation)));
}

void appWorkspaceView::scaleModeChanged(const std::string& mode) {
    currentAppConfig.base.defaultScaleMode = mode;
    writeWorkspaceSetting(DBHelper::settingsNames::defaultScaleMode, mode);
}

void appWorkspaceView::anchorPointChanged(platform::CGPoint point) {
    currentAppConfig.base.defaultAnchorPoint = point;
    writeWorkspaceSetting(DBHelper::settingsNames::defaultAnchorPoint,
                          trovalinth::pointText(point.x, point.y));
}

void appWorkspaceView::imageScaleChanged(const std::string& name) {
    // A name that from cannot parse leaves currentAppConfig unchanged but is still written to the
    // database.
    if (auto scale = from<imageScaling>(name)) currentAppConfig.base.defaultImageScale = *scale;
    writeWorkspaceSetting(DBHelper::settingsNames::defaultImageScale, name);
}

void appWorkspaceView::imageTypeChanged(const std::string& name) {
    if (auto type = from<imageType>(name)) currentAppConfig.base.defaultImageType = *type;
    writeWorkspaceSetting(DBHelper::settingsNames::defaultImageType, name);
}

void appWorkspaceView::toggleDebugOptionsPopover() {
    if (popover_ && popover_->isVisible()) {
        popover_->hide(); // the hide writes the flag back
        return;
    }
    // Built on first use and then kept. It edits debugOptionsList_ through a reference, so the
    // tab's list and the picker's are always the same list.
    if (!popover_) {
        auto* popover = new getCustomPickerContent(sceneSettings_, debugOptionsList_, this);
        // As a Qt::Popup it is a top-level window that Qt closes on a click outside it, which is
        // why the hide is tracked in the event filter.
        popover->setWindowFlags(Qt::Popup);
        popover->setFixedSize(300, 180);
        popover->installEventFilter(this);
        connect(popover, &getCustomPickerContent::debugOptionsChanged, this,
                [this] { debugButton_->setOptions(debugOptionsList_); });
        popover_ = popover;
    }
    // Placed 4 points below the button's bottom-left corner, in global coordinates because a popup
    // is a top-level window.
    const QPoint below = debugButton_->mapToGlobal(QPoint(0, debugButton_->height() + 4));
    popover_->move(below);
    showingDebugOptionsPopover_ = true;
    popover_->show();
}

bool appWorkspaceView::eventFilter(QObject* watched, QEvent* event) {
    // Only the popover's Hide event clears the flag; every event is passed on to the base filter,
    // none consumed.
    if (watched == popover_ && event->type() == QEvent::Hide) showingDebugOptionsPopover_ = false;
    return QWidget::eventFilter(watched, event);
}

} // namespace stagewright
