#pragma once
// The seven tabs of the level properties panel. Each edits one level-wide record of the level its tab
// is editing: the background's sounds, the checkpoints, coins, shields, artifacts, level end and phase
// end. A tab view is made each time the panel shows the tab and loads its values from the level then;
// loading writes nothing. Afterwards every change the user makes goes back into the level at once
// through updateLevelProperty, into the tab the panel was opened for.
//
// The six record tabs share one skeleton: a collapsible "Properties" section (open at first) holding the
// tab's rows, and below it the level sound editor. The rows' own write-backs exist only while the
// section is open; the sounds' always.

#include "Trovalinth_Stagewright/Model/LevelProperties.h"
#include "Trovalinth_Stagewright/Model/NSImage.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include "Trovalinth/Extensions/textparsers.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QVBoxLayout;
class QScrollArea;

namespace stagewright {

class SceneSettings;
class SectionHeader;
class GameSoundStagewrightView;

// The previews of one shown tab, by image name (a tab shows images of one kind). The workspace folder is
// asked for at most once: after a refusal (printed as "loadNSImagePreview: " and the reason) every
// preview is empty until the tab is shown anew.
class ImagePreviewCache {
public:
    explicit ImagePreviewCache(trovalinth::sceneObjectType kind) : kind_(kind) {}
    // The 30 x 30 preview of the image (the placeholder for a missing file), or nothing.
    std::optional<NSImage> preview(const std::string& name);
    bool refused() const { return refused_; }
    int loads() const { return loads_; }

private:
    trovalinth::sceneObjectType kind_;
    std::map<std::string, std::optional<NSImage>> images_;
    bool refused_ = false;
    int loads_ = 0;
};

// The 30 x 30 preview of the image row: gray at 0.2 behind the image, clipped to a rounded rectangle of
// radius 10 with a gray outline at 0.5, and a soft shadow.
class ImagePreview : public QWidget {
    Q_OBJECT
public:
    explicit ImagePreview(QWidget* parent = nullptr);
    void setImage(std::optional<NSImage> image);
    const std::optional<NSImage>& image() const { return image_; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<NSImage> image_;
};

// What the tabs share: the kinds, the sounds and their editor, the list they sit in, and the write-back.
class propertiesTabBase : public QWidget {
    Q_OBJECT
public:
    trovalinth::sceneObjectType kind() const { return kind_; }
    soundPropertyType soundKind() const { return soundKind_; }
    const projectTabPtr& selectedTab() const { return selectedTab_; }
    std::vector<GameSound> sounds() const { return sounds_.get(); }
    GameSoundStagewrightView* soundEditor() const { return soundEditor_; }

protected:
    propertiesTabBase(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                      trovalinth::sceneObjectType kind, soundPropertyType soundKind, QWidget* parent);

    // Loads, then builds: call at the end of the subclass's constructor.
    void finish();
    // The level's values into the fields (only when the tab's level is found).
    virtual void load(const Level& level) = 0;
    // Between the list's top and the sound editor (the record tabs' "Properties" section).
    virtual void buildAboveSounds(QVBoxLayout* list) { (void)list; }
    // The sounds from a record's list: its list (empty when absent); a record that is absent leaves the
    // sounds as they are.
    void loadSounds(const std::optional<std::vector<GameSound>>* soundEffects);

    // One edit, stored into the tab's level.
    void write(levelPropertyField field, const LevelPropertyValue& value);
    // Writes every later change of the value with the field, while the owner lives.
    template <class T>
    void writeBack(QObject* owner, const char* name, Binding<T> value, levelPropertyField field);

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    trovalinth::sceneObjectType kind_;
    soundPropertyType soundKind_;
    Binding<std::vector<GameSound>> sounds_ = Binding<std::vector<GameSound>>::state({});
    QScrollArea* scroll_ = nullptr;
    GameSoundStagewrightView* soundEditor_ = nullptr;
};

// The Background tab: the level sound editor over the background's sounds.
class propertiesBackgroundView : public propertiesTabBase {
    Q_OBJECT
public:
    propertiesBackgroundView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                             QWidget* parent = nullptr);

protected:
    void load(const Level& level) override;
};

// The record tabs' skeleton and rows.
class propertiesRecordView : public propertiesTabBase {
    Q_OBJECT
public:
    bool showPropertiesSection() const { return showPropertiesSection_.get(); }
    SectionHeader* propertiesHeader() const { return header_; }
    // The open section's rows (null while the section is closed).
    QWidget* propertiesSection() const { return section_; }
    std::string imageName() const { return imageName_.get(); }
    // The image row's picker and preview (null while the section is closed or the tab has none).
    QComboBox* imagePicker() const;
    ImagePreview* imagePreview() const;
    const ImagePreviewCache& previews() const { return previews_; }
    // The names the image menu offers: the workspace's images of the tab's kind, in list order.
    QStringList imageChoices() const;

protected:
    propertiesRecordView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                         trovalinth::sceneObjectType kind, soundPropertyType soundKind, QWidget* parent);

    void buildAboveSounds(QVBoxLayout* list) override;
    // The rows of the open section, top to bottom.
    virtual void buildRows(QVBoxLayout* rows, QWidget* owner) {
        (void)rows;
        (void)owner;
    }

    // "Image": the menu of the kind's images and the preview; writes `image`.
    QWidget* imageRow(QWidget* owner);
    // A whole-number stepper with step 1 over the range; writes the field.
    QWidget* numberRow(const QString& caption, Binding<int64_t> value, trovalinth::ClosedRange<int64_t> range,
                       levelPropertyField field, QWidget* owner);
    // The image name loaded from a record's field: "placeholder" when absent.
    static std::string imageOrPlaceholder(const std::optional<std::string>* image);

    Binding<std::string> imageName_ = Binding<std::string>::state({});
    Binding<bool> showPropertiesSection_ = Binding<bool>::state(true);

private:
    void syncSection();

    SectionHeader* header_ = nullptr;
    QVBoxLayout* sectionLayout_ = nullptr;
    QPointer<QWidget> section_;
    ImagePreviewCache previews_;
};

class propertiesCheckpointView : public propertiesRecordView {
    Q_OBJECT
public:
    propertiesCheckpointView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                             QWidget* parent = nullptr);
    int64_t animateFromImage() const { return animateFromImage_.get(); }
    LabelledIntStepper* animateStepper() const { return stepper_; }

protected:
    void load(const Level& level) override;
    void buildRows(QVBoxLayout* rows, QWidget* owner) override;

private:
    Binding<int64_t> animateFromImage_ = Binding<int64_t>::state(0);
    QPointer<LabelledIntStepper> stepper_;
};

// Level end and Phase end: an empty section and the sounds.
class propertiesLevelEndView : public propertiesRecordView {
    Q_OBJECT
public:
    propertiesLevelEndView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                           QWidget* parent = nullptr);

protected:
    void load(const Level& level) override;
};

class propertiesPhaseEndView : public propertiesRecordView {
    Q_OBJECT
public:
    propertiesPhaseEndView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                           QWidget* parent = nullptr);

protected:
    void load(const Level& level) override;
};

class propertiesCoinsView : public propertiesRecordView {
    Q_OBJECT
public:
    propertiesCoinsView(SceneSettings& sceneSettings, projectTabPtr selectedTab, QWidget* parent = nullptr);
    int64_t startCoinNumber() const { return startCoinNumber_.get(); }
    platform::CGPoint repeatDistance() const { return repeatDistance_.get(); }
    LabelledIntStepper* startStepper() const { return startStepper_; }
    LabelledPointStepper* repeatStepper() const { return repeatStepper_; }

protected:
    void load(const Level& level) override;
    void buildRows(QVBoxLayout* rows, QWidget* owner) override;

private:
    Binding<int64_t> startCoinNumber_ = Binding<int64_t>::state(0);
    Binding<platform::CGPoint> repeatDistance_ = Binding<platform::CGPoint>::state({});
    QPointer<LabelledIntStepper> startStepper_;
    QPointer<LabelledPointStepper> repeatStepper_;
};

class propertiesShieldsView : public propertiesRecordView {
    Q_OBJECT
public:
    propertiesShieldsView(SceneSettings& sceneSettings, projectTabPtr selectedTab, QWidget* parent = nullptr);

protected:
    void load(const Level& level) override;
    void buildRows(QVBoxLayout* rows, QWidget* owner) override;
};

class propertiesArtifactsView : public propertiesRecordView {
    Q_OBJECT
public:
    propertiesArtifactsView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                            QWidget* parent = nullptr);
    int64_t startArtifactNumber() const { return startArtifactNumber_.get(); }
    LabelledIntStepper* startStepper() const { return startStepper_; }

protected:
    void load(const Level& level) override;
    void buildRows(QVBoxLayout* rows, QWidget* owner) override;

private:
    Binding<int64_t> startArtifactNumber_ = Binding<int64_t>::state(0);
    QPointer<LabelledIntStepper> startStepper_;
};

} // namespace stagewright
