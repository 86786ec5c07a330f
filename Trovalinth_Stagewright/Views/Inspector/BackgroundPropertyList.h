#pragma once
// The inspector's Background tab: one background layer of the edited level, chosen in the menu at its
// head (or by selecting the layer's sprite in the scene), with its image, visibility, scroll
// orientation, pinning, speed and depth, and while it is pinned the ranges in which it shows.
//
// The values shown are fields of the tab's inspector model (selectedObject); the list keeps no level
// data. Every change of such a field made through a row goes to the tab's scene
// (updateBackgroundImage), which writes the layer, refreshes its sprites and, for the ranges, keeps the
// model's list aligned with the layer's: a range row addresses its range by position alone. Values the
// scene itself writes (a selection, the layer's values after a menu choice) are not sent back.
//
// Nothing shows unless the tab's element phase is Selected; the rows are then made afresh, so their
// watchers never send the values they first show.

#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include "Trovalinth_Stagewright/Views/Inspector/ShownTabContent.h"

#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace stagewright {

class HoverTile;
class LabelledCGFloatStepper;
class LabelledRangeStepper;
class SectionHeader;
class ToggleSwitch;
class UnifiedButton;
struct PickerRow;

// A menu picker over the rows of one picker list, read afresh whenever it refreshes and whenever its
// menu opens. The owner keeps the selection (the tag of the chosen row).
class LayerFieldMenu : public QComboBox {
    Q_OBJECT
public:
    LayerFieldMenu(std::function<std::vector<PickerRow>()> rows, QWidget* parent = nullptr);

    // Refills the entries and selects the row whose tag is the selection (none when no row has it).
    void show(const QString& selection);
    void showPopup() override;
    // Where the closed menu shortens a text too long for it (at its end unless set).
    void setElideMode(Qt::TextElideMode mode);
    // The text the closed menu shows now.
    QString shownText() const;

signals:
    // A row chosen by the user, with its tag.
    void chosen(const QString& tag);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<std::vector<PickerRow>()> rows_;
    QString selection_;
    Qt::TextElideMode elide_ = Qt::ElideRight;
};

class BackgroundPropertyList : public QWidget {
    Q_OBJECT
public:
    BackgroundPropertyList(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                           QWidget* parent = nullptr);
    ~BackgroundPropertyList() override;

    // The one commit step of every row: the edit goes to the tab's scene, when it has one.
    void commit(publishedElementList property, const EditValue& value, int64_t index);

    const projectTabPtr& selectedTab() const { return selectedTab_; }
    bool showingPinnedRanges() const { return showingPinnedRanges_.get(); }

    // The controls shown now (nullptr when not shown).
    QWidget* content() const { return content_; }
    LayerFieldMenu* backgroundMenu() const { return backgroundMenu_; }
    LayerFieldMenu* imageMenu() const { return imageMenu_; }
    ToggleSwitch* visibleSwitch() const { return visibleSwitch_; }
    LayerFieldMenu* scrollOrientationMenu() const { return scrollMenu_; }
    ToggleSwitch* pinnedSwitch() const { return pinnedSwitch_; }
    LabelledCGFloatStepper* speedStepper() const { return speedStepper_; }
    LabelledCGFloatStepper* zPositionStepper() const { return zStepper_; }
    QWidget* pinnedDivider() const { return pinnedDivider_; }
    SectionHeader* pinnedHeader() const { return pinnedHeader_; }
    HoverTile* addRangeTile() const { return addTile_; }
    size_t rangeRowCount() const { return rangeSteppers_.size(); }
    LabelledRangeStepper* rangeStepper(size_t position) const;
    UnifiedButton* deleteButton(size_t position) const;

private:
    using Signature = std::optional<size_t>; // the range rows shown: none, or that many

    void rebuild();
    void buildContent();
    void dropContent();
    void buildPinnedSection();
    void dropPinnedSection();
    void buildRangeRows(size_t count);
    void dropRangeRows();
    QWidget* makeRangeRow(size_t position, QWidget* parent);
    void refresh();

    // A field of the tab's selectedObject.
    template <class M> Binding<M> field(M selectedObjectModel::*member) const;
    // A bound of the range at the position; reads 0 and drops writes while the position is outside the
    // list.
    Binding<CGFloat> bound(size_t position, bool lower) const;
    template <class M>
    void watchField(const char* name, M selectedObjectModel::*member, publishedElementList property);
    void writeObject(const std::function<void(selectedObjectModel&)>& change) const;

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    Binding<bool> showingPinnedRanges_;

    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    QVBoxLayout* column_ = nullptr;
    LayerFieldMenu* backgroundMenu_ = nullptr;
    LayerFieldMenu* imageMenu_ = nullptr;
    ToggleSwitch* visibleSwitch_ = nullptr;
    LayerFieldMenu* scrollMenu_ = nullptr;
    ToggleSwitch* pinnedSwitch_ = nullptr;
    LabelledCGFloatStepper* speedStepper_ = nullptr;
    LabelledCGFloatStepper* zStepper_ = nullptr;

    QPointer<QWidget> pinnedDivider_;
    QPointer<QWidget> pinnedSection_;
    QVBoxLayout* sectionLayout_ = nullptr;
    SectionHeader* pinnedHeader_ = nullptr;
    QPointer<QWidget> rangesBody_;
    HoverTile* addTile_ = nullptr;
    std::vector<LabelledRangeStepper*> rangeSteppers_;
    std::vector<UnifiedButton*> deleteButtons_;
    Signature shownRanges_;
};

// The Background tab's content in the inspector pane: the list of the tab shown now, made anew when
// another tab is shown, and nothing while no tab is.
class BackgroundTabContent : public ShownTabContent {
public:
    explicit BackgroundTabContent(SceneSettings& sceneSettings, QWidget* parent = nullptr);

    BackgroundPropertyList* list() const { return qobject_cast<BackgroundPropertyList*>(content()); }
};

} // namespace stagewright
