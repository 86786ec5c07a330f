/*
 * Builds the level-properties tab widgets. Each tab's constructor calls finish(), which reads the
 * selected tab's level into bindings, lays out a scroll area with the tab's own content above a
 * sound editor, and only then registers write-backs that send every later binding change through
 * write() into updateLevelProperty. The record tabs add a collapsible section: syncSection runs on
 * each update pass, builds the rows when the section opens and releases them when it closes.
 * ImagePreviewCache remembers one preview per image name, loaded inside the workspace's security
 * scope, and ImagePreview paints the result.
 */
#include "Trovalinth_Stagewright/Views/LevelProperties/propertiesTabs.h"

#include "Trovalinth/Extensions/numberhelpers.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/ImageLoaders.h"
#include "Trovalinth_Stagewright/Model/PermissionManager.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Panels/levelSoundView.h"
#include "platform/foundation/output.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace stagewright {

using trovalinth::sceneObjectType;

// ---- ImagePreviewCache

std::optional<NSImage> ImagePreviewCache::preview(const std::string& name) {
    // A cached entry, including a cached empty one, is returned before the refusal check, so names
    // loaded before a refusal keep their previews.
    if (auto found = images_.find(name); found != images_.end()) return found->second;
    // Once refused, no load is tried again for this cache; names not yet cached get nothing.
    if (refused_) return std::nullopt;
    // A missing workspace counts as a refusal, so the message prints once rather than on every
    // call.
    if (workingSpacePath.empty()) {
        refused_ = true;
        platform::printLine("loadNSImagePreview: No workspace is open.");
        return std::nullopt;
    }
    std::optional<NSImage> image;
    // Counts attempted loads, including one that ends in an exception.
    ++loads_;
    try {
        // The loader runs inside the access callback and fills `image` by reference; an exception
        // from either skips the caching below.
        permissionManager().accessAndIfNeededAskUserForSecurityScope(workingSpacePath, true, [&] {
            image = loadElementImage(name, std::string("png"), kind_, false, false, CGSize{30, 30});
        });
    } catch (const std::exception& error) {
        refused_ = true;
        platform::printLine(std::string("loadNSImagePreview: ") + error.what());
        return std::nullopt;
    }
    // The result is stored even when empty, so a name whose load gave nothing is not loaded again.
    images_[name] = image;
    return image;
}

// ---- ImagePreview

ImagePreview::ImagePreview(QWidget* parent) : QWidget(parent) {
    // The 44 x 44 size leaves 7 points on each side of the 30-point frame, room for the 5 shadow
    // rings.
    setFixedSize(sizeHint());
    setObjectName(QStringLiteral("imagePreview"));
}

void ImagePreview::setImage(std::optional<NSImage> image) {
    image_ = std::move(image);
    update();
}

void ImagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame is centred; at 44 x 44 its corner is at (7, 7).
    const QRectF frame((width() - 30) / 2.0, (height() - 30) / 2.0, 30, 30);
    // The shadow: black at 0.33 fading out over 5 points around the frame.
    for (int ring = 5; ring >= 1; --ring) {
        QPainterPath halo;
        halo.addRoundedRect(frame.adjusted(-ring, -ring, ring, ring), 10 + ring, 10 + ring);
        // Rings are filled outermost first and overlap, so the darkness adds up towards the frame;
        // alpha is 2 for ring 5 (84 * 1 / 6 / 5 = 2.8, truncated) and 14 for ring 1.
        p.fillPath(halo, QColor(0, 0, 0, static_cast<int>(84.0 * (6 - ring) / 6.0 / 5.0)));
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, 10, 10);
    // The clip is saved and restored so that the outline drawn afterwards is not cut in half by
    // it.
    p.save();
    p.setClipPath(shape);
    p.fillPath(shape, Theme::color(ThemeRole::windowBackground));
    p.fillPath(shape, Theme::grayColor(0.2));
    // Without an image, or with one that has no representation, only the gray well shows.
    if (image_ && image_->hasRepresentation()) p.drawImage(frame, image_->representation());
    p.restore();
    p.setPen(QPen(Theme::grayColor(0.5), 2));
    p.drawPath(shape);
}

// ---- propertiesTabBase

propertiesTabBase::propertiesTabBase(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                     sceneObjectType kind, soundPropertyType soundKind, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)), kind_(kind),
      soundKind_(soundKind) {}

// The watch reads the binding on each pass; the change callback ignores the old value and writes
// the new one as a LevelPropertyValue.
template <class T>
void propertiesTabBase::writeBack(QObject* owner, const char* name, Binding<T> value,
                                  levelPropertyField field) {
    UpdatePass::shared().watch(
        owner, name, [value] { return value.get(); },
        [this, field](const T&, const T& now) { write(field, LevelPropertyValue(now)); });
}

void propertiesTabBase::write(levelPropertyField field, const LevelPropertyValue& value) {
    // With no selected tab the edit is dropped.
    if (selectedTab_) updateLevelProperty(*selectedTab_, kind_, field, value);
}

void propertiesTabBase::loadSounds(const std::optional<std::vector<GameSound>>* soundEffects) {
    if (!soundEffects) return;
    // The whole list is replaced; an engaged but empty optional gives an empty list.
    sounds_.set(soundEffects->value_or(std::vector<GameSound>{}));
}

// Must run from the most-derived constructor: it calls the virtual load and buildAboveSounds,
// which would not reach the subclass from the base constructor.
void propertiesTabBase::finish() {
    // Loading comes first: the write-backs below take the loaded values as their starting values, so
    // showing a tab stores nothing.
    if (selectedTab_)
        if (const Level* level = levelForProperties(*selectedTab_)) load(*level);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new ScrollArea(this);
    scroll_->setObjectName(QStringLiteral("propertiesList"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget has no parent until setWidget hands it to the scroll area.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("propertiesListContent"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    buildAboveSounds(column);
    // The editor is given the settings' currently selected project tab, not the stored
    // selectedTab_.
    soundEditor_ = new GameSoundStagewrightView(sceneSettings_, sceneSettings_.selectedProjectTab(),
                                                soundKind_, sounds_, true, false, list);
    column->addWidget(soundEditor_);
    column->addStretch(1);
    scroll_->setWidget(list);
    outer->addWidget(scroll_);
    // Owned by the tab itself, so this write-back outlives any opening and closing of the
    // Properties section.
    writeBack(this, "levelProperties sounds", sounds_, levelPropertyField::soundEffects);
}

// ---- propertiesBackgroundView

propertiesBackgroundView::propertiesBackgroundView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                                   QWidget* parent)
    : propertiesTabBase(sceneSettings, std::move(selectedTab), sceneObjectType::background,
                        soundPropertyType::background, parent) {
    setObjectName(QStringLiteral("propertiesBackgroundView"));
    // Called last, after the base is fully set up, as finish() requires.
    finish();
}

void propertiesBackgroundView::load(const Level& level) {
    // Without a background record the sounds stay at their empty initial state.
    if (level.background) loadSounds(&level.background->soundEffects);
}

// ---- propertiesRecordView

propertiesRecordView::propertiesRecordView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                           sceneObjectType kind, soundPropertyType soundKind, QWidget* parent)
    : propertiesTabBase(sceneSettings, std::move(selectedTab), kind, soundKind, parent), previews_(kind) {}

std::string propertiesRecordView::imageOrPlaceholder(const std::optional<std::string>* image) {
    // A null pointer and an empty optional both give "placeholder"; an engaged empty string is
    // returned as it is.
    return image && *image ? **image : std::string("placeholder");
}

QStringList propertiesRecordView::imageChoices() const {
    QStringList names;
    // Keeps the settings' list order and compares the kind exactly.
    for (const fileItem& item : sceneSettings_.imageList())
        if (item.sceneObjectType == kind_) names << QString::fromStdString(item.name);
    return names;
}

QComboBox* propertiesRecordView::imagePicker() const {
    // findChild searches the section recursively and returns the first match; section_ is null
    // while the section is closed, so this returns null then.
    return section_ ? section_->findChild<QComboBox*>(QStringLiteral("imagePicker")) : nullptr;
}

ImagePreview* propertiesRecordView::imagePreview() const {
    return section_ ? section_->findChild<ImagePreview*>(QStringLiteral("imagePreview")) : nullptr;
}

void propertiesRecordView::buildAboveSounds(QVBoxLayout* list) {
    // The header toggles showPropertiesSection_; the layout gives it its parent.
    header_ = new SectionHeader(QStringLiteral("Properties"), showPropertiesSection_, QStringLiteral("Hide"),
                                QStringLiteral("Show"), nullptr, false);
    list->addWidget(header_);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("propertiesSectionBody"));
    // The body stays when the section closes; only section_ is added to it and removed from it.
    sectionLayout_ = new QVBoxLayout(body);
    sectionLayout_->setContentsMargins(0, 0, 0, 0);
    list->addWidget(body);
    // Image list changes start a pass, so the image row's refresh sees the new choices.
    UpdatePass::shared().follow(&sceneSettings_, &SceneSettings::imageListChanged);
    // The section's state starts as open, so the first pass builds the rows.
    UpdatePass::shared().structure(this, "levelProperties section", [this] { syncSection(); });
}

void propertiesRecordView::syncSection() {
    const bool open = showPropertiesSection_.get();
    // Building happens only on the change from closed to open; passes while already open do
    // nothing here.
    if (open && !section_) {
        section_ = new QWidget;
        section_->setObjectName(QStringLiteral("propertiesSection"));
        auto* rows = new QVBoxLayout(section_);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        buildRows(rows, section_);
        sectionLayout_->addWidget(section_);
    } else if (!open && section_) {
        // Released first so the pass stops calling watchers owned by the rows, including their
        // write-backs, before the widgets go.
        UpdatePass::shared().release(section_);
        section_->hide();
        sectionLayout_->removeWidget(section_);
        section_->deleteLater();
        // Cleared at once, because deleteLater has not yet deleted the widget and the accessors
        // must already see the section as closed.
        section_ = nullptr;
    }
}

QWidget* propertiesRecordView::imageRow(QWidget* owner) {
    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QComboBox* picker = menuPicker(imageChoices(), controls);
    picker->setObjectName(QStringLiteral("imagePicker"));
    auto* preview = new ImagePreview(controls);
    line->addWidget(picker);
    line->addWidget(preview);
    // activated comes only from the user's choice, so the programmatic selection in
    // showPickerValue does not feed back into imageName_.
    connect(picker, &QComboBox::activated, controls,
            [this, picker](int index) { imageName_.set(picker->itemText(index).toStdString()); });

    // Shared between the immediate call and the copy held by the pass; it starts empty, so the
    // first refresh always loads a preview.
    auto shown = std::make_shared<std::optional<std::string>>();
    const auto refresh = [this, picker, preview, shown] {
        const std::string name = imageName_.get();
        // The menu is set up again on every refresh so it follows changes to the image list.
        showPickerValue(picker, imageChoices(), QString::fromStdString(name));
        // The preview is fetched only when the name has changed, so repeated passes do not repaint
        // it.
        if (*shown != name) {
            *shown = name;
            preview->setImage(previews_.preview(name));
        }
    };
    // Run once now so the row shows the loaded name before the first pass.
    refresh();
    UpdatePass::shared().present(controls, refresh);
    QWidget* row = labelledRow(QStringLiteral("Image"), controls, owner);
    // Owned by the row inside the section, so this write-back ends when the section is released.
    writeBack(row, "levelProperties image", imageName_, levelPropertyField::image);
    return row;
}

QWidget* propertiesRecordView::numberRow(const QString& caption, Binding<int64_t> value,
                                         trovalinth::ClosedRange<int64_t> range, levelPropertyField field,
                                         QWidget* owner) {
    auto* stepper = new LabelledIntStepper(value, QString(), QString(), range, 1, Style::defaultStyle());
    // The caption doubles as the stepper's object name, so the stepper can be found by it.
    stepper->setObjectName(caption);
    QWidget* row = labelledRow(caption, stepper, owner);
    writeBack(row, "levelProperties number", value, field);
    return row;
}

// ---- Checkpoint

propertiesCheckpointView::propertiesCheckpointView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                                   QWidget* parent)
    : propertiesRecordView(sceneSettings, std::move(selectedTab), sceneObjectType::checkpoint,
                           soundPropertyType::checkpoint, parent) {
    setObjectName(QStringLiteral("propertiesCheckpointView"));
    finish();
}

void propertiesCheckpointView::load(const Level& level) {
    const auto& record = level.checkpoints;
    // A missing record or a missing field both load as 0.
    animateFromImage_.set(record ? record->animateFromImage.value_or(0) : 0);
    // Passing null for a missing record gives "placeholder".
    imageName_.set(imageOrPlaceholder(record ? &record->image : nullptr));
    if (record) loadSounds(&record->soundEffects);
}

void propertiesCheckpointView::buildRows(QVBoxLayout* rows, QWidget* owner) {
    rows->addWidget(imageRow(owner));
    // Frames can be set from -200 to 200, in steps of 1.
    QWidget* row = numberRow(QStringLiteral("Animate at image"), animateFromImage_, {-200, 200},
                             levelPropertyField::animateFromImage, owner);
    // The first int stepper in the row; stepper_ goes null when the closed section's widgets are
    // deleted.
    stepper_ = row->findChild<LabelledIntStepper*>();
    rows->addWidget(row);
}

// ---- Level end and Phase end

propertiesLevelEndView::propertiesLevelEndView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                               QWidget* parent)
    : propertiesRecordView(sceneSettings, std::move(selectedTab), sceneObjectType::levelEnd,
                           soundPropertyType::levelEnd, parent) {
    setObjectName(QStringLiteral("propertiesLevelEndView"));
    finish();
}

void propertiesLevelEndView::load(const Level& level) {
    // No rows: only the sounds are loaded, and buildRows keeps its empty default.
    if (level.levelEnd) loadSounds(&level.levelEnd->soundEffects);
}

propertiesPhaseEndView::propertiesPhaseEndView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                               QWidget* parent)
    : propertiesRecordView(sceneSettings, std::move(selectedTab), sceneObjectType::phaseEnd,
                           soundPropertyType::phaseEnd, parent) {
    setObjectName(QStringLiteral("propertiesPhaseEndView"));
    finish();
}

void propertiesPhaseEndView::load(const Level& level) {
    if (level.phaseEnd) loadSounds(&level.phaseEnd->soundEffects);
}

// ---- Coins

propertiesCoinsView::propertiesCoinsView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                         QWidget* parent)
    : propertiesRecordView(sceneSettings, std::move(selectedTab), sceneObjectType::coin,
                           soundPropertyType::coin, parent) {
    setObjectName(QStringLiteral("propertiesCoinsView"));
    finish();
}

void propertiesCoinsView::load(const Level& level) {
    const auto& record = level.coins;
    startCoinNumber_.set(record ? record->startCoinNumber.value_or(0) : 0);
    // A missing record or a missing distance loads as the point (0, 0).
    repeatDistance_.set(record && record->repeatDistance ? trovalinth::toCGPoint(*record->repeatDistance)
                                                         : platform::CGPoint{0, 0});
    imageName_.set(imageOrPlaceholder(record ? &record->image : nullptr));
    if (record) loadSounds(&record->soundEffects);
}

void propertiesCoinsView::buildRows(QVBoxLayout* rows, QWidget* owner) {
    rows->addWidget(imageRow(owner));

    auto* frame = new QWidget;
    // The fixed 400-point frame with stretches on both sides centres the point stepper.
    frame->setFixedWidth(400);
    auto* centred = new QHBoxLayout(frame);
    centred->setContentsMargins(0, 0, 0, 0);
    // Both coordinates range from 0 to the largest double, in steps of 1.
    repeatStepper_ = new LabelledPointStepper(repeatDistance_, QString(), QString(), 1,
                                              {0.0, std::numeric_limits<double>::max()}, false,
                                              Style::defaultStyle(), frame);
    centred->addStretch(1);
    centred->addWidget(repeatStepper_);
    centred->addStretch(1);
    QWidget* repeat = labelledRow(QStringLiteral("Repeat distance"), frame, owner);
    // Owned by the row, so it ends with the section like the other row write-backs.
    writeBack(repeat, "levelProperties repeatDistance", repeatDistance_, levelPropertyField::repeatDistance);
    rows->addWidget(repeat);

    // Start numbers range from 0 to 1000.
    QWidget* start = numberRow(QStringLiteral("Start coin number"), startCoinNumber_, {0, 1000},
                               levelPropertyField::startCoinNumber, owner);
    startStepper_ = start->findChild<LabelledIntStepper*>();
    rows->addWidget(start);
}

// ---- Shields

propertiesShieldsView::propertiesShieldsView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                             QWidget* parent)
    : propertiesRecordView(sceneSettings, std::move(selectedTab), sceneObjectType::shield,
                           soundPropertyType::shield, parent) {
    setObjectName(QStringLiteral("propertiesShieldsView"));
    finish();
}

void propertiesShieldsView::load(const Level& level) {
    const auto& record = level.shields;
    imageName_.set(imageOrPlaceholder(record ? &record->image : nullptr));
    if (record) loadSounds(&record->soundEffects);
}

// Shields have only the image row.
void propertiesShieldsView::buildRows(QVBoxLayout* rows, QWidget* owner) {
    rows->addWidget(imageRow(owner));
}

// ---- Artifacts

propertiesArtifactsView::propertiesArtifactsView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                                 QWidget* parent)
    : propertiesRecordView(sceneSettings, std::move(selectedTab), sceneObjectType::artifact,
                           soundPropertyType::artifact, parent) {
    setObjectName(QStringLiteral("propertiesArtifactsView"));
    finish();
}

void propertiesArtifactsView::load(const Level& level) {
    const auto& record = level.artifacts;
    imageName_.set(imageOrPlaceholder(record ? &record->image : nullptr));
    // A missing record or a missing number loads as 0.
    startArtifactNumber_.set(record ? record->startArtifactNumber.value_or(0) : 0);
    if (record) loadSounds(&record->soundEffects);
}

void propertiesArtifactsView::buildRows(QVBoxLayout* rows, QWidget* owner) {
    rows->addWidget(imageRow(owner));
    QWidget* start = numberRow(QStringLiteral("Start artifact number"), startArtifactNumber_, {0, 1000},
                               levelPropertyField::startArtifactNumber, owner);
    startStepper_ = start->findChild<LabelledIntStepper*>();
    rows->addWidget(start);
}

} // namespace stagewright
