#pragma once
// The inspector's Animation tab: for the selected element, the cycle-end tile (which opens the cycle-end
// editor as a sheet) and, for obstacles and characters, the read-only listing of the base definition's
// animation record over eight collapsible sections of editable rows bound to the open tab's
// selectedAnimationObject. While the tab's selection phase is not Selected the editor shows nothing.
//
// The editor keeps view state only (which sections are open, whether the sheet is up); every row commits
// its own edits to the tab's scene through updateAnimationProperty. A section builds its rows while it is
// open and drops them when it closes, so a reopened section starts from the model's values and sends
// nothing. Selecting another element of the same kind keeps the rows and refreshes them in place.
//
// Two rows show the model's value without taking input: the callback function (the animation record has
// no field for it) and, for every kind but characters, the target distances (only a character keeps
// them).
//
// The sheet: the tile flips isCycleEndPresented and, unless the user hid the floating panel with its own
// button, flips popoutMenuDisplayed and shows or hides the panel. The sheet is a window-modal dialog of
// 500 x 600; whatever dismisses it (its Close tile, Esc), restoreFloatingMenu runs once afterwards.

#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionTable.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Panels/RecordListing.h"

#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

class QDialog;
class QScrollArea;
class QVBoxLayout;

namespace stagewright {

class CommandTile;
class SectionHeader;
class TextLabel;
class animationCycleEndView;
class AnimationSection;

class animationPropertyView : public QWidget {
    Q_OBJECT
public:
    // The sections in the order they stand in the list; `base` is the read-only listing.
    enum class Section {
        base,
        frequency,
        speed,
        duration,
        physics,
        delay,
        waitPerFrame,
        targetDistance,
        other
    };
    static constexpr size_t sectionCount = 9;
    static constexpr QSize cycleEndSheetSize{500, 600};

    animationPropertyView(SceneSettings& sceneSettings, projectTabPtr selectedTab, QWidget* parent = nullptr);
    ~animationPropertyView() override;

    static QString caption(Section section);
    static QString noPropertiesMessage();
    // The base listing of a selection: the animation record of its Obstacle or Character definition, one
    // row per present text, number, flag or identifier, keys in ascending byte order (empty: the message).
    static std::vector<RecordRow> baseAnimationRows(const selectedObjectModel& selection);

    // Whether anything is shown (the tab's selection phase is Selected).
    bool isShowingContent() const;
    // The sections shown now, in order (none for kinds other than obstacles and characters).
    std::vector<Section> sections() const;
    // The section's header: a SectionHeader, or the base listing's plain title.
    QWidget* header(Section section) const;
    SectionHeader* sectionHeader(Section section) const;
    // The section's open flag (the base listing's is always true).
    Binding<bool> showing(Section section) const;
    // The captions of the rows a section shows now, top to bottom (none while it is closed).
    QStringList rowCaptions(Section section) const;
    QWidget* row(Section section, const QString& caption) const;
    // The base listing's lines as shown, and its message (empty while lines are shown).
    std::vector<RecordRow> baseLines() const;
    QString baseMessage() const;

    // The cycle-end tile and the sheet.
    CommandTile* cycleEndTile() const { return cycleEndTile_; }
    bool hoverCycleEndButton() const;
    bool isCycleEndPresented() const { return isCycleEndPresented_; }
    void toggleCycleEndSheet();
    QDialog* cycleEndSheet() const;
    animationCycleEndView* cycleEndList() const;

    // --- what the sections use
    SceneSettings& sceneSettings() const { return sceneSettings_; }
    const projectTabPtr& selectedTab() const { return selectedTab_; }
    sceneObjectType selectedType() const;

private:
    void sync();
    void buildSections(sceneObjectType type);
    void clearSections();
    AnimationSection* sectionWidget(Section section) const { return sections_.widget(section); }
    void openCycleEndSheet();
    void setCycleEndPresented(bool presented);
    void sheetFinished(QDialog* sheet);

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    std::array<Binding<bool>, sectionCount> showing_;
    bool isCycleEndPresented_ = false;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    CommandTile* cycleEndTile_ = nullptr;
    SectionTable<Section, AnimationSection> sections_;
    bool built_ = false;
    bool shown_ = false;
    sceneObjectType type_ = sceneObjectType::none;

    QPointer<QDialog> sheet_;
    QPointer<animationCycleEndView> cycleEndList_;
};

// One section of the editor: its header and, while it is open, its rows. Internal to the editor.
class AnimationSection : public QWidget {
    Q_OBJECT
public:
    using Section = animationPropertyView::Section;

    AnimationSection(animationPropertyView& view, Section section, sceneObjectType type,
                     QWidget* parent = nullptr);
    ~AnimationSection() override;

    Section section() const { return section_; }
    QWidget* header() const { return header_; }
    void sync();
    QStringList rowCaptions() const;
    QWidget* row(const QString& caption) const;
    const std::vector<RecordRow>& baseLines() const { return baseLines_; }
    QString baseMessage() const;

private:
    void syncRows();
    void syncBase();
    void dropRows();

    animationPropertyView& view_;
    const Section section_;
    const sceneObjectType type_;
    QWidget* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<QPointer<QWidget>> built_;
    // The base listing: what is shown, and whether it was built.
    std::vector<RecordRow> baseLines_;
    bool baseBuilt_ = false;
    TextLabel* message_ = nullptr;
};

} // namespace stagewright
