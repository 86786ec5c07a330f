/*
 * Builds the inspector pane: the toolbar on top, then a tab area with a strip of five checkable
 * segments over a single content widget. SceneSettings holds the chosen tab index. refreshStrip
 * shows only the segments offered for the selected element's kind and checks the chosen one, while
 * refreshContent replaces the content through the InspectorContents makers when the index changes.
 * The toolbar reaches the two sheet flags through bindings whose setters open the sheets, and
 * sheetFinished clears a flag and brings the floating menu back.
 */
#include "Trovalinth_Stagewright/Views/Inspector/InspectorView.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/UpdatePass.h"
#include "Trovalinth_Stagewright/Views/Inspector/FloatingMenu.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorContents.h"
#include "Trovalinth_Stagewright/Views/Inspector/InspectorToolbar.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace stagewright {

namespace {

constexpr QSize kSheetSize(900, 600);

struct TabEntry {
    const char* caption;
    const char* symbol;
};

// Caption and symbol for each segment, in index order; this order must match the indices used by
// refreshContent and isTabOffered.
constexpr std::array<TabEntry, InspectorView::tabCount> kTabs{{
    {"Primary", "text.line.first.and.arrowtriangle.forward"},
    {"Background", "app.background.dotted"},
    {"Device", "macbook.and.ipad"},
    {"Animation", "video.badge.ellipsis"},
    {"Sounds", "beats.studiobuds"},
}};

// The content area: the pane's background colour, its lower corners rounded with the tab area.
class ContentArea : public QWidget {
public:
    // The colour is kept as a ThemeColor and resolved on each paint rather than stored as a fixed
    // colour.
    ContentArea(const ThemeColor& background, QWidget* parent) : QWidget(parent), background_(background) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Only the lower corners are the tab area's; the upper edge meets the strip.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, -20, 0, 0), 10, 10);
        p.fillPath(shape, background_.resolve());
    }

private:
    ThemeColor background_;
};

// The strip's frame: a rounded plate behind the segments.
class SegmentStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        // Inset by half a pixel so the 1-pixel separator outline lands on whole pixels inside the
        // widget.
        plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(plate, Theme::grayColor(0.15));
        p.setPen(QPen(Theme::color(ThemeRole::separator), 1));
        p.drawPath(plate);
    }
};

} // namespace

const InspectorTheme& InspectorTheme::standard() {
    static const InspectorTheme theme{ThemeColor::of(ThemeRole::windowBackground)};
    return theme;
}

QString InspectorView::tabCaption(int index) {
    return QString::fromLatin1(kTabs[static_cast<size_t>(index)].caption);
}

QString InspectorView::tabSymbol(int index) {
    return QString::fromLatin1(kTabs[static_cast<size_t>(index)].symbol);
}

// Which segments a kind gets: background gives only Background and Sounds; ground gives Primary
// and Device; characters and obstacles get everything but Background; none or any other kind gets
// Primary, Device and Sounds.
bool InspectorView::isTabOffered(int index, sceneObjectType kind) {
    switch (index) {
    case 0:
    case 2:
        return kind != sceneObjectType::background;
    case 1:
        return kind == sceneObjectType::background;
    case 3:
        return kind == sceneObjectType::character || kind == sceneObjectType::obstacles;
    case 4:
        return kind != sceneObjectType::ground;
    default:
        return false;
    }
}

InspectorView::InspectorView(SceneSettings& sceneSettings, const InspectorTheme& theme, QWidget* parent)
    : QWidget(parent), settings_(sceneSettings), theme_(theme) {
    setObjectName(QStringLiteral("inspectorView"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(idealWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Each binding reads the pane's flag and writes through the matching setter, so a toolbar tap
    // that sets the flag to true opens that sheet.
    toolbar_ = new InspectorToolbar(settings_,
                                    Binding<bool>([this] { return isImagePhysicsPresented_; },
                                                  [this](const bool& v) { setImagePhysicsPresented(v); }),
                                    Binding<bool>([this] { return isShowBaseElementsPresented_; },
                                                  [this](const bool& v) { setShowBaseElementsPresented(v); }),
                                    this);
    column->addWidget(toolbar_);

    // The tab area, inset by 4: the strip (inset by 8) over the content.
    tabArea_ = new QWidget(this);
    tabArea_->setObjectName(QStringLiteral("inspectorTabArea"));
    auto* area = new QVBoxLayout(tabArea_);
    area->setContentsMargins(4, 4, 4, 4);
    area->setSpacing(8);
    strip_ = new SegmentStrip(tabArea_);
    strip_->setObjectName(QStringLiteral("inspectorTabStrip"));
    auto* segments = new QHBoxLayout(strip_);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(2);
    // One checkable segment per tab, named by its caption. The symbol is stored as a property
    // because icons are set later, in applyTheme.
    for (int i = 0; i < tabCount; ++i) {
        auto* button = new QToolButton(strip_);
        button->setObjectName(tabCaption(i));
        button->setText(tabCaption(i));
        button->setAccessibleName(tabCaption(i));
        button->setProperty("symbol", tabSymbol(i));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setFont(fontFor(TextStyle::body));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click goes to choose, which stores the index; the setting's change signal then
        // refreshes both the strip and the content.
        connect(button, &QToolButton::clicked, this, [this, i] { choose(i); });
        segments->addWidget(button);
        segments_[static_cast<size_t>(i)] = button;
    }
    auto* stripRow = new QVBoxLayout;
    // The strip sits 8 in from the tab area's inner edge at the top and sides; below it, the
    // area's spacing of 8 separates it from the content.
    stripRow->setContentsMargins(8, 8, 8, 0);
    stripRow->addWidget(strip_);
    area->addLayout(stripRow);

    contentArea_ = new ContentArea(theme_.background, tabArea_);
    contentArea_->setObjectName(QStringLiteral("inspectorContent"));
    contentArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contentLayout_ = new QVBoxLayout(contentArea_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    area->addWidget(contentArea_, 1);
    column->addWidget(tabArea_, 1);

    connect(&settings_, &SceneSettings::selectedProjectTabChanged, this, [this] { followTab(); });
    // A new index reaches both the strip and the content, while a new tab or selection only
    // updates the strip and keeps the content.
    connect(&settings_, &SceneSettings::selectedInspectorTabButtonChanged, this, [this] {
        refreshStrip();
        refreshContent();
    });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyTheme(); });
    // The initial sync runs in this order: strip for the current tab, content for the stored
    // index, then icons and colours, which the segments lack until applyTheme.
    followTab();
    refreshContent();
    applyTheme();
}

InspectorView::~InspectorView() {
    // A sheet still open goes with the pane; the floating panel comes back as it would have.
    for (QDialog* sheet : {imagePhysicsSheet_.data(), baseElementsSheet_.data()}) {
        if (!sheet) continue;
        disconnect(sheet, nullptr, this, nullptr);
        delete sheet;
        restoreFloatingMenu(settings_);
    }
    // The current content is released from the shared update pass; Qt deletes it with the pane,
    // since it is a descendant.
    if (content_) UpdatePass::shared().release(content_);
}

QSize InspectorView::sizeHint() const {
    return {idealWidth, QWidget::sizeHint().height()};
}

void InspectorView::followTab() {
    // Unhooks the previous tab so only the shown tab's selection changes reach refreshStrip.
    disconnect(tabConnection_);
    selectedTab_ = settings_.selectedProjectTab();
    if (selectedTab_)
        tabConnection_ =
            connect(selectedTab_.get(), &projectTab::selectedObjectChanged, this, [this] { refreshStrip(); });
    refreshStrip();
}

void InspectorView::refreshStrip() {
    const sceneObjectType kind = selectedTab_ ? selectedTab_->selectedObject().type : sceneObjectType::none;
    const int64_t index = settings_.selectedInspectorTabButton();
    for (int i = 0; i < tabCount; ++i) {
        QToolButton* button = segments_[static_cast<size_t>(i)];
        const bool offered = isTabOffered(i, kind);
        button->setVisible(offered);
        // Blocks the button's signals so setChecked emits no toggled while the strip is being
        // synced.
        const QSignalBlocker quiet(button);
        // An index that names no offered segment checks none.
        button->setChecked(offered && index == i);
    }
}

void InspectorView::choose(int index) {
    settings_.setSelectedInspectorTabButton(index);
    // Clicking the chosen segment changes nothing, but its button toggled itself.
    refreshStrip();
}

void InspectorView::refreshContent() {
    const int64_t index = settings_.selectedInspectorTabButton();
    // Returns early when the index is unchanged and either content exists or the index names no
    // tab. An unchanged valid index with no content, as after a maker returned null, makes the
    // content again. For example, 7 then 7 does nothing.
    if (index == contentIndex_ && (content_ || index < 0 || index >= tabCount)) return;
    contentIndex_ = index;
    if (content_) {
        QWidget* old = content_;
        // The old content is released from the shared update pass before it is deleted, the same
        // order the destructor keeps.
        UpdatePass::shared().release(old);
        delete old;
    }
    QWidget* made = nullptr;
    switch (index) {
    case 0:
        made = makePrimaryPropertyList(settings_, contentArea_);
        break;
    case 1:
        made = makeBackgroundPropertyList(settings_, contentArea_);
        break;
    case 2:
        made = makeDeviceSpecificPropertyView(settings_, contentArea_);
        break;
    case 3:
        made = makeAnimationPropertyView(settings_, contentArea_);
        break;
    case 4:
        made = makeObjectSoundView(settings_, contentArea_);
        break;
    default:
        break;
    }
    content_ = made;
    if (!made) return;
    // Added to the layout so it fills the content area, and shown explicitly because it was
    // created after the area may already be visible.
    made->setParent(contentArea_);
    contentLayout_->addWidget(made);
    made->show();
    if (Theme::animationsEnabled()) {
        // Cosmetic: the new content fades in.
        auto* fade = new QGraphicsOpacityEffect(made);
        made->setGraphicsEffect(fade);
        auto* animation = new QPropertyAnimation(fade, "opacity", made);
        animation->setDuration(250);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Once the fade ends the opacity effect is removed, so later paints skip it; the animation
        // deletes itself when stopped.
        connect(animation, &QPropertyAnimation::finished, made, [made] { made->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void InspectorView::applyTheme() {
    // Icons are rebuilt from each segment's symbol property. The stylesheet uses the label colour
    // for text and the window background for the checked segment, both read from the current
    // theme.
    const QColor label = Theme::color(ThemeRole::label);
    const QColor checked = Theme::color(ThemeRole::windowBackground);
    for (QToolButton* button : segments_) {
        button->setIcon(symbolIcon(button->property("symbol").toString()));
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 5px; padding: 3px 6px;"
                           " color: %1; }"
                           "QToolButton:checked { background: %2; }"
                           "QToolButton:hover:!checked { background: rgba(128,128,128,40); }")
                .arg(label.name(QColor::HexArgb), checked.name(QColor::HexArgb)));
    }
    update();
}

// --- sheets

void InspectorView::setImagePhysicsPresented(bool presented) {
    // The same value does nothing. False only drops the flag and never closes an open sheet; true
    // with a sheet already open changes only the flag.
    if (isImagePhysicsPresented_ == presented) return;
    isImagePhysicsPresented_ = presented;
    if (!presented || imagePhysicsSheet_) return;
    // The physics sheet gets its own binding to the same flag, so anything that sets it back to
    // false goes through this setter.
    imagePhysicsView* sheet =
        presentImagePhysicsForElement(settings_,
                                      Binding<bool>([this] { return isImagePhysicsPresented_; },
                                                    [this](const bool& v) { setImagePhysicsPresented(v); }),
                                      this);
    if (!sheet) {
        // Nothing to edit without a shown tab: the flag drops and the panel comes back.
        isImagePhysicsPresented_ = false;
        restoreFloatingMenu(settings_);
        return;
    }
    imagePhysicsSheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] { sheetFinished(sheet); });
}

void InspectorView::setShowBaseElementsPresented(bool presented) {
    if (isShowBaseElementsPresented_ == presented) return;
    isShowBaseElementsPresented_ = presented;
    if (!presented || baseElementsSheet_) return;
    QDialog* sheet = makeBaseElementSheet(settings_, this);
    // A null sheet drops the flag at once and brings the floating menu back, as for the physics
    // sheet.
    if (!sheet) {
        isShowBaseElementsPresented_ = false;
        restoreFloatingMenu(settings_);
        return;
    }
    // Window-modal, fixed at 900 by 600 and deleted on close; open() returns at once instead of
    // running a nested loop as exec() would.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(kSheetSize);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    baseElementsSheet_ = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] { sheetFinished(sheet); });
    sheet->open();
}

void InspectorView::sheetFinished(QDialog* sheet) {
    // Each sheet is dismissed once, whatever ended it (its own buttons, Esc, the window).
    disconnect(sheet, &QDialog::finished, this, nullptr);
    if (sheet == imagePhysicsSheet_) {
        imagePhysicsSheet_ = nullptr;
        isImagePhysicsPresented_ = false;
    } else if (sheet == baseElementsSheet_) {
        baseElementsSheet_ = nullptr;
        isShowBaseElementsPresented_ = false;
    } else {
        return;
    }
    restoreFloatingMenu(settings_);
}

} // namespace stagewright
