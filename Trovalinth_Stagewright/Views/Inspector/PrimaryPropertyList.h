#pragma once
// The inspector's Primary tab: the selected element's read-only facts and its editable properties, in
// collapsible sections chosen by the element's kind. While nothing is selected, or a background is, it
// shows a single message instead.
//
// The list owns only view state (which sections are expanded, which popover is open); every value it
// shows is a field of the open tab's selectedObject, and every row commits its own edits to the tab's
// scene. Widgets are rebuilt in the commit engine's structure stage, and only when what they show
// changes shape: the kind, the selection phase, a section flag, the rows that apply or the ground
// group. Selecting another element of the same kind keeps every row and refreshes its value in place.

#include "Trovalinth_Stagewright/Model/EditValue.h"
#include "Trovalinth_Stagewright/Model/EditorEnumerations.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Model/projectTab.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionTable.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace stagewright {

class SectionHeader;
class PrimaryPropertySection;

class primaryPropertyListView : public QWidget {
    Q_OBJECT
public:
    // The sections in the order they stand in the list.
    enum class Section {
        viewOnly,
        common,
        physics,
        obstacle,
        repeatable,
        rotation,
        character,
        coin,
        shield,
        artifact,
        ground,
    };
    static constexpr size_t sectionCount = 11;

    // Which previous value a row passes with its edit: the text "none", or the value before the change.
    enum class PreviousValue { none, old };

    // `showinggroundAnglePopover` is the presenting flag of the ground-angle popover, which the pane
    // owns; without one the list keeps its own.
    primaryPropertyListView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                            Binding<bool> showinggroundAnglePopover = {}, QWidget* parent = nullptr);
    ~primaryPropertyListView() override;

    static QString noSelectionMessage();
    static QString backgroundMessage();
    static QString caption(Section section);
    // The sections shown for an element of that kind, in order.
    static std::vector<Section> sectionsFor(sceneObjectType type);

    // The message shown instead of the list (empty while the list is shown).
    QString message() const;
    QLabel* messageLabel() const { return message_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The sections shown now, in order.
    std::vector<Section> sections() const;
    // The section's header: a SectionHeader, or the read-only block's plain title.
    QWidget* header(Section section) const;
    SectionHeader* sectionHeader(Section section) const;
    // The section's expanded flag (the read-only block's is always true).
    Binding<bool> expanded(Section section) const;
    // The rows of a shown section by name, top to bottom (none while collapsed).
    QStringList rowNames(Section section) const;
    QWidget* row(Section section, const QString& name) const;
    // How many row widgets were built so far: rows are built only when the list changes shape.
    uint64_t rowsBuilt() const { return rowsBuilt_; }

    // --- what the rows use
    SceneSettings& sceneSettings() const { return sceneSettings_; }
    const projectTabPtr& selectedTab() const { return selectedTab_; }
    // The selected element's kind (none without a tab).
    sceneObjectType selectedType() const;
    Binding<bool> showingImagePopover() const { return showingImagePopover_; }
    Binding<bool> showinggroundAnglePopover() const { return showinggroundAnglePopover_; }

    // One field of the tab's selectedObject: reading gives the field, writing stores the changed model
    // back into the tab (a default value and no write once the tab is gone).
    template <class M> Binding<M> field(M selectedObjectModel::*member) const {
        std::weak_ptr<projectTab> weak = selectedTab_;
        return Binding<M>(
            [weak, member]() -> M {
                const auto tab = weak.lock();
                return tab ? tab->selectedObject().*member : M{};
            },
            [weak, member](const M& value) {
                const auto tab = weak.lock();
                if (!tab) return;
                selectedObjectModel model = tab->selectedObject();
                model.*member = value;
                tab->setSelectedObject(std::move(model));
            });
    }

    // Sends one edit to the tab's scene (nothing without a tab or a scene).
    void send(publishedElementList property, const EditValue& value, const EditValue& oldValue) const;

    // A row's commit rule: whenever the bound value changes while the owner lives (not for the value
    // it starts with), the property and the new value go to the scene with the chosen previous value.
    template <class T>
    void commitOnChange(QObject* owner, publishedElementList property, Binding<T> value,
                        PreviousValue previous = PreviousValue::none) {
        QPointer<primaryPropertyListView> self(this);
        UpdatePass::shared().watch(
            owner, "primaryPropertyListView " + std::string(toString(property)),
            [value] { return value.get(); },
            [self, property, previous](const T& old, const T& now) {
                if (!self) return;
                const EditValue oldValue =
                    previous == PreviousValue::old ? EditValue(old) : EditValue(std::string("none"));
                self->send(property, EditValue(now), oldValue);
            });
    }

    // Counts one built row.
    void noteRowBuilt() { ++rowsBuilt_; }

private:
    enum class Mode { noSelection, background, list };

    // The structure stage: the message or the sections for the current state, then each section's rows.
    void sync();
    void showMode(Mode mode, sceneObjectType type);
    void clearSections();
    PrimaryPropertySection* sectionWidget(Section section) const { return sections_.widget(section); }

    SceneSettings& sceneSettings_;
    projectTabPtr selectedTab_;
    Binding<bool> showinggroundAnglePopover_;
    Binding<bool> showingImagePopover_ = Binding<bool>::state(false);
    std::array<Binding<bool>, sectionCount> expanded_;

    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    SectionTable<Section, PrimaryPropertySection> sections_;
    bool built_ = false;
    Mode mode_ = Mode::noSelection;
    sceneObjectType type_ = sceneObjectType::none;
    uint64_t rowsBuilt_ = 0;
};

// The section widget: its header and, while expanded, its rows. Internal to the list.
class PrimaryPropertySection : public QWidget {
    Q_OBJECT
public:
    using Section = primaryPropertyListView::Section;

    PrimaryPropertySection(primaryPropertyListView& list, Section section, sceneObjectType type,
                           QWidget* parent = nullptr);
    ~PrimaryPropertySection() override;

    Section section() const { return section_; }
    QWidget* header() const { return header_; }
    // Rebuilds the rows whose keys changed.
    void sync();
    QStringList rowNames() const;
    QWidget* row(const QString& name) const;

private:
    // The keys of the rows the section shows now (a row's name, with a suffix where a row must be made
    // anew for another reason).
    std::vector<QString> rowKeys() const;
    QWidget* makeRow(const QString& key);

    primaryPropertyListView& list_;
    const Section section_;
    const sceneObjectType type_;
    QWidget* header_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<std::pair<QString, QPointer<QWidget>>> built_;
};

// The row builders of the sections, each returning the row widget (named after the row) or nullptr for
// a name the section does not know.
namespace primaryrows {
// "Common properties", "Physics based properties" and "Obstacle properties".
std::vector<QString> commonRowNames(sceneObjectType type);
std::vector<QString> physicsRowNames(sceneObjectType type);
std::vector<QString> obstacleRowNames(sceneObjectType type);
QWidget* makeElementRow(primaryPropertyListView& list, const QString& name);
// The other sections' rows.
std::vector<QString> behaviourRowNames(primaryPropertyListView::Section section,
                                       const selectedObjectModel& model);
QWidget* makeBehaviourRow(primaryPropertyListView& list, primaryPropertyListView::Section section,
                          const QString& name);
// The read-only block.
std::vector<QString> viewOnlyRowNames();
QWidget* makeViewOnlyRow(primaryPropertyListView& list, const QString& name);
} // namespace primaryrows

} // namespace stagewright
