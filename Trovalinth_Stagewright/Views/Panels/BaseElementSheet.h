#pragma once
// The base-element sheet: a read-only overview of the workspace definition that the selected element
// was made from (its entry in the obstacle, character or object list, found by element name), in five
// collapsible sections: "Base properties", "Animation properties", "Rotation properties", "Devices
// properties" and "Physics properties" (one sub-section per shape kind). Its header has two tiles:
// "Physics" opens the physics-shape editor on the definition, "Close" ends the sheet.
//
// Each section shows the listing of its record (RecordListing.h). The sections keep their open or
// closed state while the sheet is open; their rows are built again from the current selection and
// the workspace lists whenever they are opened or the selection changes. The sheet changes nothing.

#include "Trovalinth_Stagewright/Model/EditModels.h"
#include "Trovalinth_Stagewright/Views/Foundation/Binding.h"
#include "Trovalinth_Stagewright/Views/Panels/RecordListing.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace stagewright {

class SceneSettings;
class SectionHeader;
class HoverTile;

// The workspace definition of the selected element: `obstacles` looks in workspaceObstacles,
// `character` in workspaceCharacters, every other kind (and no selection) in workspaceObjects. The name
// sought is the elementName of the selection's own definition when that is a record of the list's type,
// else the empty text; the first entry whose elementName is present and equal (case-sensitive) wins.
std::optional<ElementDefinition> baseDefinition(const std::optional<selectedObjectModel>& selection);

// The rows of each section for a selection (none: no tab selected).
std::vector<RecordRow> baseSectionRows(const std::optional<selectedObjectModel>& selection);
// For obstacles and characters the definition's animation; otherwise, and when there is none, a new
// AnimationProperty (its single row "id" is new at every call).
std::vector<RecordRow> animationSectionRows(const std::optional<selectedObjectModel>& selection);
// For obstacles only the definition's rotation record; otherwise an empty one (no rows).
std::vector<RecordRow> rotationSectionRows(const std::optional<selectedObjectModel>& selection);
// Every entry of the definition's devices list, one entry's rows after the other's.
std::vector<RecordRow> devicesSectionRows(const std::optional<selectedObjectModel>& selection);

// One shape kind of the physics section: its title and the rows of all its shapes (ids left out).
struct PhysicsShapeGroup {
    QString title;
    std::vector<RecordRow> rows;
};
// The shape kinds of the definition's physics that hold at least one shape, in the order "Edges",
// "Rectangles", "Radiuses", "Polygons".
std::vector<PhysicsShapeGroup> physicsSectionGroups(const std::optional<selectedObjectModel>& selection);

// A collapsible section: a SectionHeader ("Hide" / "Show") over content that exists only while the
// section is open. The content is filled by the caller's function; `indent` moves the whole section.
class ListingSection : public QWidget {
    Q_OBJECT
public:
    using Fill = std::function<void(QVBoxLayout* layout, QWidget* content)>;

    ListingSection(const QString& title, Binding<bool> showing, Fill fill, int indent = 0,
                   QWidget* parent = nullptr);
    ~ListingSection() override;

    QString title() const;
    bool isOpen() const { return showing_.get(); }
    SectionHeader* header() const { return header_; }
    // Null while closed.
    QWidget* content() const { return content_; }
    // The rows shown directly in this section (not those of its sub-sections).
    std::vector<RecordRow> shownRows() const;
    // The sections inside this one (the physics section's shape kinds).
    std::vector<ListingSection*> subSections() const;

    // Builds the content again when open (the selection changed).
    void refresh();

private:
    void sync();
    void build();
    void drop();

    Binding<bool> showing_;
    Fill fill_;
    QVBoxLayout* layout_ = nullptr;
    SectionHeader* header_ = nullptr;
    QWidget* content_ = nullptr;
};

class baseElementPropertiesView : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{900, 600};

    // `isShowBaseElementsPresented` is the presenter's flag ("Close" clears it, and the sheet then ends);
    // `isDark` is handed on to the physics-shape editor.
    baseElementPropertiesView(SceneSettings& sceneSettings, Binding<bool> isShowBaseElementsPresented,
                              Binding<bool> isDark, QWidget* parent = nullptr);
    ~baseElementPropertiesView() override;

    HoverTile* physicsTile() const { return physicsTile_; }
    HoverTile* closeTile() const { return closeTile_; }
    bool hoverPhysicsButton() const;
    bool hoverCancelButton() const;
    bool isImagePhysicsPresented() const { return isImagePhysicsPresented_.get(); }
    // The physics-shape editor while it is shown.
    QDialog* physicsSheet() const { return physicsSheet_; }

    // The five sections in order.
    const std::vector<ListingSection*>& sections() const { return sections_; }
    ListingSection* section(const QString& title) const;

    // The selection the sections read (a copy of the shown tab's, none without a tab).
    std::optional<selectedObjectModel> selection() const;

    // Re-reads the selection and rebuilds the open sections.
    void refresh();

private:
    void openPhysics();
    void closeSheet();
    void syncSelection();
    void applyTheme();

    SceneSettings& sceneSettings_;
    Binding<bool> isShowBaseElementsPresented_;
    Binding<bool> isDark_;
    Binding<bool> isImagePhysicsPresented_ = Binding<bool>::state(false);
    HoverTile* physicsTile_ = nullptr;
    HoverTile* closeTile_ = nullptr;
    QPointer<QDialog> physicsSheet_;
    std::vector<ListingSection*> sections_;
    // The physics section's sub-section flags outlive its content.
    Binding<bool> showingEdgeSection_ = Binding<bool>::state(false);
    Binding<bool> showingRectSection_ = Binding<bool>::state(false);
    Binding<bool> showingRadSection_ = Binding<bool>::state(false);
    Binding<bool> showingPolySection_ = Binding<bool>::state(false);
    // What the sections were last built from.
    std::optional<selectedObjectModel> lastSelection_;
    bool closing_ = false;
    // The shown tab whose selection the sheet follows.
    const void* followedTab_ = nullptr;
    QMetaObject::Connection tabFollow_;
};

// The sheet as the inspector presents it: window-modal at 900 x 600, deleted when it closes, its
// presented flag its own.
baseElementPropertiesView* makeBaseElementPropertiesView(SceneSettings& sceneSettings, QWidget* parent);

} // namespace stagewright
