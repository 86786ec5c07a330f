/*
 * Builds the Base Properties sheet, which lists the workspace definition the selected element was
 * made from in collapsible sections. The free functions turn a selection into rows: baseDefinition
 * picks a workspace list by the selection's kind and takes its first entry with the same
 * elementName, and each section function reads one part of that definition. ListingSection builds
 * its content through a fill callback only while its showing flag is true and deletes it
 * otherwise. The sheet keeps lastSelection_, which every fill reads; syncSelection, run by the
 * shared UpdatePass, follows the selected project tab and refreshes all sections when the
 * selection's kind or own definition changes. The Physics tile opens the physics editor, whose
 * closing refreshes the sections.
 */
#include "Trovalinth_Stagewright/Views/Panels/BaseElementSheet.h"
#include "Trovalinth_Stagewright/Views/Foundation/SeparatorLine.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/GlobalDefinitions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace stagewright {

using trovalinth::AnimationProperty;
using trovalinth::Character;
using trovalinth::DeviceProperties;
using trovalinth::GenericObject;
using trovalinth::Obstacle;
using trovalinth::PhysicsProperty;
using trovalinth::RotationProperties;

namespace {

// The name sought in a list of R: the selection's own definition's elementName when it is an R.
template <class R> std::string soughtName(const std::optional<selectedObjectModel>& selection) {
    // An empty string comes back without a selection, without its own definition, when that
    // definition is not an R, or when it has no elementName.
    if (!selection || !selection->defaultViewProperties) return {};
    if (const R* own = std::get_if<R>(&*selection->defaultViewProperties))
        return own->elementName.value_or("");
    return {};
}

template <class R>
std::optional<ElementDefinition> firstNamed(const std::vector<R>& list, const std::string& name) {
    // List order decides between equal names: the first match wins; entries without an elementName
    // are skipped.
    for (const R& entry : list)
        if (entry.elementName && *entry.elementName == name) return ElementDefinition(entry);
    return std::nullopt;
}

// No selection counts as sceneObjectType::none.
sceneObjectType kindOf(const std::optional<selectedObjectModel>& selection) {
    return selection ? selection->type : sceneObjectType::none;
}

std::optional<PhysicsProperty> definitionPhysics(const std::optional<ElementDefinition>& definition) {
    if (!definition) return std::nullopt;
    // Every definition alternative has a physics member, so one generic lambda reads it.
    return std::visit([](const auto& record) -> std::optional<PhysicsProperty> { return record.physics; },
                      static_cast<const ElementDefinition::variant&>(*definition));
}

} // namespace

std::optional<ElementDefinition> baseDefinition(const std::optional<selectedObjectModel>& selection) {
    switch (kindOf(selection)) {
    case sceneObjectType::obstacles:
        return firstNamed(workspaceObstacles, soughtName<Obstacle>(selection));
    case sceneObjectType::character:
        return firstNamed(workspaceCharacters, soughtName<Character>(selection));
    // Every other kind, none included, searches workspaceObjects for a GenericObject name.
    default:
        return firstNamed(workspaceObjects, soughtName<GenericObject>(selection));
    }
}

std::vector<RecordRow> baseSectionRows(const std::optional<selectedObjectModel>& selection) {
    const std::optional<ElementDefinition> definition = baseDefinition(selection);
    // No matching definition gives an empty section.
    if (!definition) return {};
    return std::visit([](const auto& record) { return recordRows(record); },
                      static_cast<const ElementDefinition::variant&>(*definition));
}

std::vector<RecordRow> animationSectionRows(const std::optional<selectedObjectModel>& selection) {
    std::optional<AnimationProperty> animation;
    const sceneObjectType kind = kindOf(selection);
    // Only obstacles and characters carry an animation; other kinds keep the optional empty.
    if (kind == sceneObjectType::obstacles || kind == sceneObjectType::character) {
        if (const auto definition = baseDefinition(selection)) {
            if (const auto* obstacle = std::get_if<Obstacle>(&*definition)) animation = obstacle->animation;
            if (const auto* character = std::get_if<Character>(&*definition))
                animation = character->animation;
        }
    }
    // Without an animation the rows of a default-constructed AnimationProperty are listed instead
    // of nothing.
    return recordRows(animation ? *animation : AnimationProperty());
}

std::vector<RecordRow> rotationSectionRows(const std::optional<selectedObjectModel>& selection) {
    std::optional<RotationProperties> rotation;
    // Rotation is read only for obstacles; otherwise the default RotationProperties supplies the
    // rows.
    if (kindOf(selection) == sceneObjectType::obstacles)
        if (const auto definition = baseDefinition(selection))
            if (const auto* obstacle = std::get_if<Obstacle>(&*definition))
                rotation = obstacle->rotationProperties;
    return recordRows(rotation ? *rotation : RotationProperties());
}

std::vector<RecordRow> devicesSectionRows(const std::optional<selectedObjectModel>& selection) {
    const std::optional<ElementDefinition> definition = baseDefinition(selection);
    if (!definition) return {};
    const std::optional<std::vector<DeviceProperties>> devices =
        std::visit([](const auto& record) { return record.devices; },
                   static_cast<const ElementDefinition::variant&>(*definition));
    // A definition without devices gives no rows.
    return devices ? recordRows(*devices) : std::vector<RecordRow>{};
}

// A group is made only for a list that is present and non-empty, always in the order Edges,
// Rectangles, Radiuses, Polygons, with ids left out of the rows; a definition with only edges and
// polygons gives two groups.
std::vector<PhysicsShapeGroup> physicsSectionGroups(const std::optional<selectedObjectModel>& selection) {
    std::vector<PhysicsShapeGroup> groups;
    const std::optional<PhysicsProperty> physics = definitionPhysics(baseDefinition(selection));
    if (!physics) return groups;
    // Generic in the list's type, so one helper serves the four shape lists.
    auto add = [&groups](const QString& title, const auto& list) {
        if (list && !list->empty()) groups.push_back({title, recordRows(*list, RecordIds::omitted)});
    };
    add(QStringLiteral("Edges"), physics->edges);
    add(QStringLiteral("Rectangles"), physics->rectangles);
    add(QStringLiteral("Radiuses"), physics->radiuses);
    add(QStringLiteral("Polygons"), physics->polygons);
    return groups;
}

// --- ListingSection

ListingSection::ListingSection(const QString& title, Binding<bool> showing, Fill fill, int indent,
                               QWidget* parent)
    : QWidget(parent), showing_(std::move(showing)), fill_(std::move(fill)) {
    setObjectName(QStringLiteral("section:") + title);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(indent, 0, 0, 0);
    layout_->setSpacing(4);
    // The header is bound to the same showing flag that sync reads, so toggling it builds or drops
    // the content.
    header_ = new SectionHeader(title, showing_, QStringLiteral("Hide"), QStringLiteral("Show"), nullptr,
                                false, this);
    layout_->addWidget(header_);
    // The first structure call builds the content when the section starts open.
    UpdatePass::shared().structure(this, "ListingSection", [this] { sync(); });
}

ListingSection::~ListingSection() {
    // Unregisters the sync callback so the update pass never calls into a destroyed section.
    UpdatePass::shared().release(this);
}

QString ListingSection::title() const {
    return header_->title();
}

// Brings the content into line with the flag; calling it again with nothing changed does nothing.
void ListingSection::sync() {
    const bool open = showing_.get();
    if (open && !content_) build();
    if (!open && content_) drop();
}

// Dropping first forces the fill to run again with current data; a closed section stays closed and
// unbuilt.
void ListingSection::refresh() {
    if (content_) drop();
    sync();
}

void ListingSection::build() {
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("sectionContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(2);
    // The fill adds its rows to the column with content_ as parent, so they all go when the
    // content is dropped.
    if (fill_) fill_(column, content_);
    layout_->addWidget(content_);
}

void ListingSection::drop() {
    // Callbacks registered on the content widget are released before it is deleted.
    UpdatePass::shared().release(content_);
    content_->hide();
    // Removed from the layout before deletion so the layout keeps no entry for it.
    layout_->removeWidget(content_);
    // The sub-sections' own entries go with them now, not at the next turn.
    delete content_;
    content_ = nullptr;
}

std::vector<RecordRow> ListingSection::shownRows() const {
    std::vector<RecordRow> rows;
    if (!content_) return rows;
    // Direct children only: rows of nested sections are not counted; a closed section gives none.
    for (const PropertyRow* row : content_->findChildren<PropertyRow*>(Qt::FindDirectChildrenOnly))
        rows.push_back({row->key().toStdString(), row->value().toStdString()});
    return rows;
}

std::vector<ListingSection*> ListingSection::subSections() const {
    if (!content_) return {};
    // Direct children only, and none while closed.
    const QList<ListingSection*> found = content_->findChildren<ListingSection*>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

// --- baseElementPropertiesView

baseElementPropertiesView::baseElementPropertiesView(SceneSettings& sceneSettings,
                                                     Binding<bool> isShowBaseElementsPresented,
                                                     Binding<bool> isDark, QWidget* parent)
    : QDialog(parent), sceneSettings_(sceneSettings),
      isShowBaseElementsPresented_(std::move(isShowBaseElementsPresented)), isDark_(std::move(isDark)) {
    setObjectName(QStringLiteral("baseElementSheet"));
    setWindowTitle(QStringLiteral("Base Properties"));
    // The initial size; the factory below also fixes the sheet at this size.
    resize(sheetSize);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header: Physics | Close, centred.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    header->setSpacing(8);
    header->addStretch(1);
    physicsTile_ = new HoverTile(QStringLiteral("compass.drawing"), {QStringLiteral("Physics")},
                                 Theme::font(TextStyle::body), QSize(90, 80), 0, this);
    physicsTile_->setObjectName(QStringLiteral("physicsTile"));
    connect(physicsTile_, &HoverTile::clicked, this,
            [this] { isImagePhysicsPresented_.set(!isImagePhysicsPresented_.get()); });
    header->addWidget(physicsTile_, 0, Qt::AlignVCenter);
    header->addWidget(new SeparatorLine(QSize(2, 40), this), 0, Qt::AlignVCenter);
    closeTile_ = new HoverTile(QStringLiteral("xmark.square"), {QStringLiteral("Close")},
                               Theme::font(TextStyle::body), QSize(90, 80), 0, this);
    closeTile_->setObjectName(QStringLiteral("closeTile"));
    connect(closeTile_, &HoverTile::clicked, this, [this] {
        // The watcher would also call closeSheet on the flag's change; closeSheet's guard keeps
        // the sheet from ending twice.
        isShowBaseElementsPresented_.set(!isShowBaseElementsPresented_.get());
        closeSheet();
    });
    header->addWidget(closeTile_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    root->addLayout(header);

    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(20, 5, 20, 10);
    dividerRow->addWidget(new SeparatorLine(QSize(0, 1), this));
    root->addLayout(dividerRow);

    // The list of sections.
    auto* scroll = new ScrollArea(this);
    scroll->setObjectName(QStringLiteral("sectionList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("sectionListContent"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(10);
    scroll->setWidget(list);
    root->addWidget(scroll, 1);

    // Set before the sections are created, so their first build reads a current selection.
    lastSelection_ = selection();
    // Adapts a row function into a fill that reads lastSelection_ at build time, not at
    // construction, so refresh picks up a new selection.
    auto rowsOf = [this](std::vector<RecordRow> (*rows)(const std::optional<selectedObjectModel>&)) {
        return [this, rows](QVBoxLayout* layout, QWidget* content) {
            addPropertyRows(layout, rows(lastSelection_), content);
        };
    };
    // Each top-level section gets its own flag, starting open.
    auto open = [] { return Binding<bool>::state(true); };
    sections_.push_back(
        new ListingSection(QStringLiteral("Base properties"), open(), rowsOf(&baseSectionRows), 0, list));
    sections_.push_back(new ListingSection(QStringLiteral("Animation properties"), open(),
                                           rowsOf(&animationSectionRows), 0, list));
    sections_.push_back(new ListingSection(QStringLiteral("Rotation properties"), open(),
                                           rowsOf(&rotationSectionRows), 0, list));
    sections_.push_back(new ListingSection(QStringLiteral("Devices properties"), open(),
                                           rowsOf(&devicesSectionRows), 0, list));
    sections_.push_back(new ListingSection(
        QStringLiteral("Physics properties"), open(),
        [this](QVBoxLayout* layout, QWidget* content) {
            // The nested flags are members, so a shape group's open or closed state survives
            // rebuilding the physics section.
            const Binding<bool> flags[] = {showingEdgeSection_, showingRectSection_, showingRadSection_,
                                           showingPolySection_};
            const QString titles[] = {QStringLiteral("Edges"), QStringLiteral("Rectangles"),
                                      QStringLiteral("Radiuses"), QStringLiteral("Polygons")};
            for (const PhysicsShapeGroup& group : physicsSectionGroups(lastSelection_)) {
                // physicsSectionGroups uses exactly these four titles, so the index always lands
                // inside flags.
                const auto at =
                    std::find(std::begin(titles), std::end(titles), group.title) - std::begin(titles);
                // A copy, so the nested fill owns its rows whenever it runs again.
                std::vector<RecordRow> rows = group.rows;
                layout->addWidget(new ListingSection(
                    group.title, flags[at],
                    [rows](QVBoxLayout* inner, QWidget* shapes) { addPropertyRows(inner, rows, shapes, 20); },
                    10, content));
            }
        },
        0, list));
    for (ListingSection* section : sections_)
        column->addWidget(section);
    column->addStretch(1);

    auto& pass = UpdatePass::shared();
    // Any SceneSettings change runs the pass, which calls syncSelection through the structure
    // callback.
    pass.follow(&sceneSettings_, &SceneSettings::changed);
    pass.structure(this, "baseElementPropertiesView", [this] { syncSelection(); });
    pass.watch(
        this, "physics-shape editor", [this] { return isImagePhysicsPresented_.get(); },
        [this](bool, bool presented) {
            // Opens only on the flag becoming true; the editor's own flag handling ends it.
            if (presented) openPhysics();
        });
    pass.watch(
        this, "base-element sheet", [this] { return isShowBaseElementsPresented_.get(); },
        [this](bool, bool presented) {
            // The flag turning false from anywhere closes the sheet.
            if (!presented) closeSheet();
        });
    connect(&Theme::instance(), &Theme::darkChanged, this, [this] { applyTheme(); });
    applyTheme();
}

baseElementPropertiesView::~baseElementPropertiesView() {
    // Stops following the tab before the callbacks this sheet registered are released.
    QObject::disconnect(tabFollow_);
    UpdatePass::shared().release(this);
    // The physics editor is deleted with the sheet if it still exists.
    if (physicsSheet_) delete physicsSheet_.data();
}

bool baseElementPropertiesView::hoverPhysicsButton() const {
    return physicsTile_->isHovered();
}

bool baseElementPropertiesView::hoverCancelButton() const {
    return closeTile_->isHovered();
}

// First section with that title, or nullptr.
ListingSection* baseElementPropertiesView::section(const QString& title) const {
    for (ListingSection* s : sections_)
        if (s->title() == title) return s;
    return nullptr;
}

std::optional<selectedObjectModel> baseElementPropertiesView::selection() const {
    const projectTabPtr& tab = sceneSettings_.selectedProjectTab();
    // No selected project tab gives no selection.
    if (!tab) return std::nullopt;
    return tab->selectedObject();
}

void baseElementPropertiesView::refresh() {
    // Updated before the sections rebuild, since their fills read it.
    lastSelection_ = selection();
    for (ListingSection* s : sections_)
        s->refresh();
}

void baseElementPropertiesView::syncSelection() {
    // The shown tab's selection changes without a change of the shared state: follow that tab.
    const projectTabPtr& tab = sceneSettings_.selectedProjectTab();
    // A different tab, or none, replaces the connection so only the shown tab's selection changes
    // wake the pass.
    if (tab.get() != followedTab_) {
        QObject::disconnect(tabFollow_);
        followedTab_ = tab.get();
        if (tab) tabFollow_ = UpdatePass::shared().follow(tab.get(), &projectTab::selectedObjectChanged);
    }
    // The sections depend on the selection's kind and its own definition only.
    const std::optional<selectedObjectModel> now = selection();
    // Only kind and own definition are compared; other changes to the selection leave the sections
    // as they are.
    const bool same = now.has_value() == lastSelection_.has_value() &&
                      (!now || (now->type == lastSelection_->type &&
                                now->defaultViewProperties == lastSelection_->defaultViewProperties));
    if (!same) refresh();
}

void baseElementPropertiesView::openPhysics() {
    // A second request while the editor is open does nothing.
    if (physicsSheet_) return;
    // The editor works on the shown tab's selection: without a tab there is nothing to edit.
    imagePhysicsView* sheet =
        presentImagePhysicsForBaseElement(sceneSettings_, isDark_, isImagePhysicsPresented_, this);
    if (!sheet) {
        // Resetting the flag lets the next Physics click set it true again, which the watcher
        // needs to see as a change.
        isImagePhysicsPresented_.set(false);
        return;
    }
    physicsSheet_ = sheet;
    // A saved definition changes the workspace list the sections read.
    connect(sheet, &QDialog::finished, this, [this] { refresh(); });
}

void baseElementPropertiesView::closeSheet() {
    // Once: the flag's watcher and the tile both end the sheet.
    if (closing_) return;
    closing_ = true;
    // Cleared only when set, so no change is reported for a flag already false.
    if (isShowBaseElementsPresented_.get()) isShowBaseElementsPresented_.set(false);
    // Closes the dialog; with WA_DeleteOnClose from the factory, this also deletes the sheet.
    reject();
}

void baseElementPropertiesView::applyTheme() {
    QPalette p = palette();
    p.setColor(QPalette::Window, Theme::color(ThemeRole::windowBackground));
    setPalette(p);
    // Without auto-fill the Window colour would not be painted behind the widgets.
    setAutoFillBackground(true);
    update();
}

baseElementPropertiesView* makeBaseElementPropertiesView(SceneSettings& sceneSettings, QWidget* parent) {
    // The presented flag starts true; the dark flag reads and writes SceneSettings.
    auto* sheet = new baseElementPropertiesView(
        sceneSettings, Binding<bool>::state(true),
        Binding<bool>::of(&sceneSettings, &SceneSettings::isDark, &SceneSettings::setIsDark), parent);
    // Blocks input to its parent window while open, and is deleted when closed.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setFixedSize(baseElementPropertiesView::sheetSize);
    return sheet;
}

} // namespace stagewright
