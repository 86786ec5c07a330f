/*
 * Edits the cycle-end entries of the selected tab's animation: a toolbar (Add, Delete, the physics
 * sheet, Close), a menu of the entry ids bound to the chosen id, and, while the list has entries,
 * an editor of the chosen entry's fields. Controls read and write fields of the tab's
 * selectedAnimationObject through bindings, and the shared UpdatePass drives the rest in stages.
 * In the structure stage sync() builds or drops the entry editor. Watches turn each change of the
 * chosen id, the image name or a dropdown's values into one call of its command, and refresh()
 * keeps the toolbar and menu in step. List commands and the chosen id go to this view's tab's
 * scene; the image name and the dropdown fields go to the scene of the settings' selected tab.
 */
#include "Trovalinth_Stagewright/Views/Panels/animationCycleEndView.h"

#include "Trovalinth_Stagewright/Model/EditModels.h"
#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/StepperParts.h"
#include "Trovalinth_Stagewright/Views/Controls/customImagePickerView.h"
#include "Trovalinth_Stagewright/Views/Controls/customMultiSelectCombo.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/EditRoute.h"
#include "Trovalinth_Stagewright/Views/Foundation/Popover.h"
#include "Trovalinth_Stagewright/Views/Foundation/ScrollArea.h"
#include "Trovalinth_Stagewright/Views/Foundation/Theme.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"
#include "Trovalinth_Stagewright/Views/Inspector/PropertyRows.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace stagewright {

namespace {

using P = publishedElementList;
using trovalinth::ClosedRange;

// Inset of the scrolled content on all four sides; kRowGap spaces both the outer column (toolbar,
// list line, editor) and the editor's rows.
constexpr int kMargin = 12;
constexpr int kRowGap = 6;
// Content sizes of each dropdown's popover and of the image chooser's popover.
constexpr QSize kDropdownPopover{380, 520};
constexpr QSize kImagePopover{340, 300};
constexpr int kClassTypeMaximumHeight = 400;

// Copies every case of the enumeration, in the order allCases gives, into the vector the
// multi-select dropdown takes as its choices.
template <class E> std::vector<E> casesOf() {
    const auto cases = allCases<E>();
    return std::vector<E>(cases.begin(), cases.end());
}

// Makes an unparented row named after the caption, so row() can find it, and hands back its
// horizontal layout through `line`. Adding the row to a layout later parents it.
QWidget* captionedRow(const QString& caption, QHBoxLayout** line) {
    auto* row = new QWidget;
    row->setObjectName(caption);
    *line = new QHBoxLayout(row);
    (*line)->setContentsMargins(0, 4, 0, 4);
    (*line)->setSpacing(kRowSpacing);
    return row;
}

} // namespace

// Builds the fixed parts (toolbar and list line) once; the entry editor comes and goes with
// sync(). isCycleEndPresented is only ever flipped, by Close.
animationCycleEndView::animationCycleEndView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                             Binding<bool> isCycleEndPresented, QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)),
      isCycleEndPresented_(std::move(isCycleEndPresented)) {
    setObjectName(QStringLiteral("animationCycleEndView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new ScrollArea(this);
    scroll->setObjectName(QStringLiteral("cycleEndList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Unparented until scroll->setWidget takes it at the end of the layout work.
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column_->setSpacing(kRowGap);

    // The toolbar: Add, Delete, the physics tile in a box of its own, flexible space, Close.
    auto* toolbar = new QWidget(content);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    // The second caption line of the Add, Delete and Close tiles is left empty.
    const QString blank;
    addTile_ = new CommandTile(QStringLiteral("plus.square"), {QStringLiteral("Add"), blank}, QSize(80, 80),
                               5, toolbar);
    addTile_->setObjectName(QStringLiteral("addTile"));
    deleteTile_ = new CommandTile(QStringLiteral("minus.square"), {QStringLiteral("Delete"), blank},
                                  QSize(80, 80), 5, toolbar);
    deleteTile_->setObjectName(QStringLiteral("deleteTile"));
    physicsBox_ = new QWidget(toolbar);
    physicsBox_->setObjectName(QStringLiteral("physicsBox"));
    auto* physicsLine = new QHBoxLayout(physicsBox_);
    physicsLine->setContentsMargins(0, 0, 0, 0);
    physicsTile_ = new CommandTile(QStringLiteral("compass.drawing"),
                                   {QStringLiteral("Animation"), QStringLiteral("Physics")}, QSize(90, 80),
                                   10, physicsBox_);
    physicsTile_->setObjectName(QStringLiteral("physicsTile"));
    physicsLine->addWidget(physicsTile_);
    physicsLine->addStretch(1);
    // Hidden, the box keeps its place: Close stays where it is.
    QSizePolicy keep = physicsBox_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    physicsBox_->setSizePolicy(keep);
    closeTile_ = new CommandTile(QStringLiteral("xmark.square"), {QStringLiteral("Close"), blank},
                                 QSize(80, 80), 10, toolbar);
    closeTile_->setObjectName(QStringLiteral("closeTile"));
    tools->addWidget(addTile_, 0, Qt::AlignVCenter);
    tools->addWidget(deleteTile_, 0, Qt::AlignVCenter);
    // The box takes stretch 1 beside the stretch that follows, so the two share the free width and
    // Close sits at the trailing edge.
    tools->addWidget(physicsBox_, 1, Qt::AlignVCenter);
    tools->addStretch(1);
    tools->addWidget(closeTile_, 0, Qt::AlignVCenter);
    column_->addWidget(toolbar);

    // The list line: the ids of the entries in a menu bound to the chosen id.
    auto* listLine = new QWidget(content);
    listLine->setObjectName(QStringLiteral("listLine"));
    auto* list = new QHBoxLayout(listLine);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(kRowSpacing);
    auto* listCaption =
        new TextLabel(QStringLiteral("Cycle end list"), Theme::font(TextStyle::body, QFont::Bold),
                      ThemeColor::of(ThemeRole::label), listLine);
    list->addWidget(listCaption, 0, Qt::AlignVCenter);
    entryMenu_ = new QComboBox(listLine);
    entryMenu_->setObjectName(QStringLiteral("entryMenu"));
    entryMenu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->addWidget(entryMenu_, 0, Qt::AlignVCenter);
    list->addStretch(1);
    column_->addWidget(listLine);
    column_->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The chosen id is read and written through the tab's selected animation model; the watch
    // registered below turns each write into the scene edit.
    const Binding<std::string> selectedId =
        animationField(selectedTab_, &selectedAnimationModel::End_SelectedId);
    // activated fires only for a user's choice. Each item's data holds its id, and the binding is
    // set only when the id differs, so choosing the entry already chosen writes nothing and runs
    // no command.
    connect(entryMenu_, &QComboBox::activated, this, [this, selectedId](int index) {
        const QString id = entryMenu_->itemData(index).toString();
        if (id.toStdString() != selectedId.get()) selectedId.set(id.toStdString());
    });
    connect(addTile_, &QAbstractButton::clicked, this, [this] { sendListCommand(P::End_list_add); });
    connect(deleteTile_, &QAbstractButton::clicked, this, [this] { sendListCommand(P::End_list_delete); });
    connect(physicsTile_, &QAbstractButton::clicked, this, [this] { openPhysicsSheet(); });
    // Close only flips the flag it was given; the view itself stays built.
    connect(closeTile_, &QAbstractButton::clicked, this,
            [this] { isCycleEndPresented_.set(!isCycleEndPresented_.get()); });

    // Selection changes on the tab only ask for a pass; the stages registered below do the work.
    // Without a tab nothing here asks for one.
    auto request = [] { UpdatePass::shared().request(); };
    if (selectedTab_) {
        connect(selectedTab_.get(), &projectTab::selectedAnimationObjectChanged, this, request);
        connect(selectedTab_.get(), &projectTab::selectedObjectChanged, this, request);
    }

    UpdatePass& pass = UpdatePass::shared();
    // sync() adds or removes the entry editor as the list turns non-empty or empty.
    pass.structure(this, "animationCycleEndView", [this] { sync(); });
    // The chosen id and the image are watched like the rows' fields: each change, whoever made it, runs
    // its command once (values the scene writes while showing an entry count as seen).
    pass.watch(
        this, "animationCycleEndView End_SelectedId", [selectedId] { return selectedId.get(); },
        [this](const std::string&, const std::string& now) { selectItem(now); });
    const Binding<std::string> atlasName =
        animationField(selectedTab_, &selectedAnimationModel::End_atlasName);
    pass.watch(
        this, "animationCycleEndView End_atlasName", [atlasName] { return atlasName.get(); },
        [this](const std::string&, const std::string& now) { setAtlasName(now); });
    pass.present(this, [this] { refresh(); });
    // Run once now so the toolbar and the menu are right before the first pass.
    refresh();
}

animationCycleEndView::~animationCycleEndView() {
    // Unregisters every stage and watch keyed to this view before its members go; a physics sheet
    // still held is deleted with the view.
    UpdatePass::shared().release(this);
    if (QDialog* sheet = physicsSheet_) delete sheet;
}

// --- commands

std::shared_ptr<sceneEditor> animationCycleEndView::settingsScene() const {
    // The scene of the tab the settings have selected, which need not be this view's tab; null
    // without a selected tab.
    const projectTabPtr& tab = sceneSettings_.selectedProjectTab();
    return tab ? tab->currentScene() : nullptr;
}

std::shared_ptr<sceneEditor> animationCycleEndView::tabScene() const {
    // The scene of this view's own tab; null without a tab.
    return selectedTab_ ? selectedTab_->currentScene() : nullptr;
}

void animationCycleEndView::send(sceneEditor& scene, publishedElementList property,
                                 const EditValue& value) const {
    // Every edit of this view is routed as an AnimationCycleEnd edit.
    routeEdit(scene, modelType::AnimationCycleEnd, property, value);
}

bool animationCycleEndView::entriesEditable() const {
    // With no tab the type counts as none, so nothing is editable.
    const sceneObjectType type = selectedTab_ ? selectedTab_->selectedObject().type : sceneObjectType::none;
    return type == sceneObjectType::obstacles || type == sceneObjectType::character;
}

// Add and Delete carry no value of their own: the command goes with an empty string.
void animationCycleEndView::sendListCommand(publishedElementList command) {
    if (!entriesEditable()) return;
    const std::shared_ptr<sceneEditor> scene = tabScene();
    if (!scene) return;
    send(*scene, command, std::string());
    // The scene chose the entry now shown (and shows its values itself); the choice is sent as a choice.
    if (!selectedTab_) return;
    send(*scene, P::End_SelectedId, selectedTab_->selectedAnimationObject().End_SelectedId);
}

void animationCycleEndView::selectItem(const std::string& id) {
    // Runs from the watch on End_SelectedId, once per change of the chosen id.
    if (const std::shared_ptr<sceneEditor> scene = tabScene()) send(*scene, P::End_SelectedId, id);
}

void animationCycleEndView::setAtlasName(const std::string& name) {
    // Runs from the watch on End_atlasName and sends through the settings' tab's scene.
    if (const std::shared_ptr<sceneEditor> scene = settingsScene()) send(*scene, P::End_atlasName, name);
}

// The dropdown commits read the whole current vector from the tab and send it; they run from the
// watches dropdownRow registers, and send nothing without a scene or a tab.
void animationCycleEndView::setCategory() {
    const std::shared_ptr<sceneEditor> scene = settingsScene();
    if (scene && selectedTab_)
        send(*scene, P::End_category, selectedTab_->selectedAnimationObject().End_category);
}

void animationCycleEndView::setCollision() {
    const std::shared_ptr<sceneEditor> scene = settingsScene();
    if (scene && selectedTab_)
        send(*scene, P::End_collision, selectedTab_->selectedAnimationObject().End_collision);
}

void animationCycleEndView::setContact() {
    const std::shared_ptr<sceneEditor> scene = settingsScene();
    if (scene && selectedTab_)
        send(*scene, P::End_contact, selectedTab_->selectedAnimationObject().End_contact);
}

void animationCycleEndView::setObjectClassType() {
    const std::shared_ptr<sceneEditor> scene = settingsScene();
    if (scene && selectedTab_)
        send(*scene, P::End_objectClassType, selectedTab_->selectedAnimationObject().End_objectClassType);
}

void animationCycleEndView::openPhysicsSheet() {
    // At most one sheet at a time: while one is held the tile does nothing.
    if (physicsSheet_) return;
    physicsSheet_ =
        presentImagePhysicsForCycleEnd(sceneSettings_, selectedTab_, isImagePhysicsPresented_, this);
}

// --- structure and refresh

void animationCycleEndView::sync() {
    // Only the transitions act: a list that stays non-empty keeps the editor it has, and an
    // emptied list drops it.
    const bool hasEntries = selectedTab_ && !selectedTab_->selectedAnimationObject().End_List.empty();
    if (hasEntries && !itemEditor_)
        buildItemEditor();
    else if (!hasEntries && itemEditor_)
        dropItemEditor();
}

void animationCycleEndView::refresh() {
    // Without a tab a default-constructed model is read.
    const selectedAnimationModel model =
        selectedTab_ ? selectedTab_->selectedAnimationObject() : selectedAnimationModel();
    // The physics tile shows only once the entry has an image name.
    physicsBox_->setVisible(!model.End_atlasName.empty());
    const bool editable = entriesEditable();
    addTile_->setEnabled(editable);
    deleteTile_->setEnabled(editable);

    // The menu's signals stay blocked while its items and current index are set from the model.
    const QSignalBlocker quiet(entryMenu_);
    // Items are rebuilt only when the ids differ in count or order: menu [a, b] against list [a,
    // b, c] fails on count, [b, a] against [a, b] fails at index 0; an equal list leaves the items
    // as they are.
    bool same = entryMenu_->count() == static_cast<int>(model.End_List.size());
    for (int i = 0; same && i < entryMenu_->count(); ++i)
        same = entryMenu_->itemData(i).toString().toStdString() == model.End_List[static_cast<size_t>(i)];
    if (!same) {
        entryMenu_->clear();
        for (const std::string& id : model.End_List) {
            const QString text = QString::fromStdString(id);
            entryMenu_->addItem(text, text);
        }
    }
    // An id that names no entry (none chosen) shows no entry.
    entryMenu_->setCurrentIndex(entryMenu_->findData(QString::fromStdString(model.End_SelectedId)));
}

// Builds the chosen entry's rows in a fixed order, each named after its caption so rowCaptions()
// and row() find it, and each bound through animationField to the tab's selected animation fields.
void animationCycleEndView::buildItemEditor() {
    const projectTabPtr& tab = selectedTab_;
    using M = selectedAnimationModel;
    auto* editor = new QWidget;
    editor->setObjectName(QStringLiteral("itemEditor"));
    auto* rows = new QVBoxLayout(editor);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowGap);
    // The caption replaces any name the row helper gave the row.
    const auto add = [rows](QWidget* row, const QString& caption) {
        row->setObjectName(caption);
        rows->addWidget(row);
    };
    const auto kind = modelType::AnimationCycleEnd;
    add(new floatRowViewHelper(tab, QStringLiteral("Animation duration"),
                               animationField(tab, &M::End_animationDuration), ClosedRange<CGFloat>{0, 10000},
                               0.5, 1, P::End_animationDuration, kind),
        QStringLiteral("Animation duration"));
    add(imageLine(), QStringLiteral("Image"));
    // The size row keeps the ratio the entry had when the editor was built.
    const CGFloat ratio = tab ? tab->selectedAnimationObject().End_aspectRatio : 0;
    add(new sizeRowViewHelper(tab, QStringLiteral("Size"), animationField(tab, &M::End_size), P::End_size,
                              kind, true, ratio),
        QStringLiteral("Size"));
    add(dropdownRow(QStringLiteral("Category"), &M::End_category, &animationCycleEndView::setCategory),
        QStringLiteral("Category"));
    add(dropdownRow(QStringLiteral("Collision"), &M::End_collision, &animationCycleEndView::setCollision),
        QStringLiteral("Collision"));
    add(dropdownRow(QStringLiteral("Contact"), &M::End_contact, &animationCycleEndView::setContact),
        QStringLiteral("Contact"));
    add(new toggleRowViewHelper(tab, QStringLiteral("Fade obstacle"),
                                animationField(tab, &M::End_fadeObstacle), P::End_fadeObstacle, kind),
        QStringLiteral("Fade obstacle"));
    QWidget* classType = dropdownRow(QStringLiteral("Class Type"), &M::End_objectClassType,
                                     &animationCycleEndView::setObjectClassType);
    // The Class Type row is capped at 400 in height.
    classType->setMaximumHeight(kClassTypeMaximumHeight);
    add(classType, QStringLiteral("Class Type"));
    // The field is "affected"; the identifier it is sent with is "effected".
    add(new textfieldRowViewHelper(tab, QStringLiteral("Obstacle effected"),
                                   animationField(tab, &M::End_obstacleAffected), P::End_obstacleEffected,
                                   kind),
        QStringLiteral("Obstacle effected"));
    add(new toggleRowViewHelper(tab, QStringLiteral("Remove from parent at end"),
                                animationField(tab, &M::End_removeFromParentAtEnd),
                                P::End_removeFromParentAtEnd, kind),
        QStringLiteral("Remove from parent at end"));
    add(new floatRowViewHelper(tab, QStringLiteral("zPosition"), animationField(tab, &M::End_zPosition),
                               ClosedRange<CGFloat>{-1000000, 10000000}, 1, 1, P::End_zPosition, kind),
        QStringLiteral("zPosition"));
    // After the list line, before the closing stretch.
    column_->insertWidget(2, editor);
    // Set only after insertion; sync() tests this pointer to know whether the editor exists.
    itemEditor_ = editor;
}

void animationCycleEndView::dropItemEditor() {
    // Cleared first, so rowCaptions(), row() and sync() see no editor from here on, though the
    // widget lives until deleteLater runs.
    QWidget* editor = itemEditor_;
    itemEditor_ = nullptr;
    // Silent at once, gone with the next event-loop turn; an open image popover closes with it.
    UpdatePass::shared().release(editor);
    if (Popover* popover = editor->findChild<Popover*>()) popover->hide();
    editor->hide();
    column_->removeWidget(editor);
    editor->deleteLater();
    // The flag outlives the editor: left true, the next editor's image line would open its chooser
    // on its first structure pass.
    if (showingImagePopover_.get()) showingImagePopover_.set(false);
}

// Builds a multi-select row for a vector field of the model, with every case of E as a choice
// shown by its case text, and wires its changes to the given commit member.
template <class E>
QWidget* animationCycleEndView::dropdownRow(const QString& caption,
                                            std::vector<E> selectedAnimationModel::*member,
                                            void (animationCycleEndView::*commit)()) {
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    const Binding<std::vector<E>> value = animationField(selectedTab_, member);
    auto* dropdown = new MultiSelectDropdownArrayBinding<E>(
        caption, QStringLiteral("Select\u2026"), casesOf<E>(), [](const E& e) { return caseText(e); }, value,
        true, kDropdownPopover, sceneSettings_.isDark(), row);
    dropdown->setObjectName(QStringLiteral("dropdown"));
    layout->addWidget(dropdown);
    // The watch lives with the row; the guarded pointer keeps a late callback from calling into a
    // destroyed view.
    QPointer<animationCycleEndView> self(this);
    // Keyed by the caption, so each dropdown has a watch of its own; any change of the vector,
    // whoever made it, runs the commit once.
    UpdatePass::shared().watch(
        row, "animationCycleEndView " + caption.toStdString(), [value] { return value.get(); },
        [self, commit](const std::vector<E>&, const std::vector<E>&) {
            if (self) (self->*commit)();
        });
    return row;
}

QWidget* animationCycleEndView::imageLine() {
    QHBoxLayout* line = nullptr;
    QWidget* row = captionedRow(QStringLiteral("Image"), &line);
    auto* caption = new TextLabel(QStringLiteral("Image"), Theme::font(TextStyle::body, QFont::Bold),
                                  ThemeColor::of(ThemeRole::label), row);
    caption->setObjectName(QStringLiteral("caption"));
    // The caption column is fixed at 100 wide.
    caption->setFixedWidth(100);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(caption, 0, Qt::AlignVCenter);
    line->addStretch(1);
    auto* button = new QPushButton(row);
    button->setObjectName(QStringLiteral("imageButton"));
    button->setStyle(CustomButtonStyle::shared());
    line->addWidget(button, 0, Qt::AlignVCenter);

    const Binding<std::string> atlasName =
        animationField(selectedTab_, &selectedAnimationModel::End_atlasName);
    // The button, the popover, the structure callback and the chooser all share this one flag.
    const Binding<bool> showing = showingImagePopover_;
    auto* popover = new Popover(button, showing);
    popover->setObjectName(QStringLiteral("imagePopover"));
    popover->setContentSize(kImagePopover);

    const auto refreshTitle = [button, atlasName] {
        const QString title = QString::fromStdString(atlasName.get());
        // Sets the title only when it differs, since this runs on every present pass.
        if (button->text() != title) button->setText(title);
    };
    refreshTitle();
    UpdatePass::shared().present(button, refreshTitle);
    connect(button, &QPushButton::clicked, button, [showing] { showing.set(!showing.get()); });

    // The chooser exists only while the popover is open.
    QPointer<animationCycleEndView> self(this);
    // Runs on each structure pass: an open flag with no content builds the chooser, a closed flag
    // with content releases the chooser's watches before the popover drops it; popover->sync()
    // follows in every case.
    UpdatePass::shared().structure(row, "animationCycleEndView image popover", [self, popover, showing] {
        if (!self) return;
        const bool open = showing.get();
        QWidget* content = popover->content();
        if (open && !content) {
            popover->setContent(self->imagePickerPopover());
        } else if (!open && content) {
            UpdatePass::shared().release(content);
            popover->setContent(nullptr);
        }
        popover->sync();
    });
    return row;
}

QWidget* animationCycleEndView::imagePickerPopover() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("imagePickerPopover"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // The selected element's kind goes to the chooser; none without a tab.
    const sceneObjectType kind = selectedTab_ ? selectedTab_->selectedObject().type : sceneObjectType::none;
    auto* picker = new CustomImagePickerView(
        sceneSettings_, selectedTab_, animationField(selectedTab_, &selectedAnimationModel::End_atlasName),
        showingImagePopover_, kind, P::End_atlasName, modelType::AnimationCycleEnd, content);
    QPalette palette = picker->palette();
    // White text when dark, black at alpha 128 otherwise, for window, plain and button text alike.
    const QColor foreground = sceneSettings_.isDark() ? QColor(Qt::white) : QColor(0, 0, 0, 128);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, foreground);
    picker->setPalette(palette);
    layout->addWidget(picker);
    return content;
}

// --- what tests and the presenter read

QDialog* animationCycleEndView::physicsSheet() const {
    return physicsSheet_;
}

// The names of the editor's rows in layout order, which is the build order; empty without an
// editor.
QStringList animationCycleEndView::rowCaptions() const {
    QStringList out;
    if (!itemEditor_) return out;
    auto* layout = qobject_cast<QVBoxLayout*>(itemEditor_->layout());
    for (int i = 0; layout && i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget()) out << w->objectName();
    return out;
}

QWidget* animationCycleEndView::row(const QString& caption) const {
    if (!itemEditor_) return nullptr;
    // Only direct children of the editor are searched, so a nested widget sharing a caption's name
    // is never returned.
    return itemEditor_->findChild<QWidget*>(caption, Qt::FindDirectChildrenOnly);
}

QPushButton* animationCycleEndView::imageButton() const {
    // Null when there is no editor, no Image row or no button in it.
    QWidget* line = row(QStringLiteral("Image"));
    return line ? line->findChild<QPushButton*>(QStringLiteral("imageButton")) : nullptr;
}

Popover* animationCycleEndView::imagePopover() const {
    QWidget* line = row(QStringLiteral("Image"));
    return line ? line->findChild<Popover*>(QStringLiteral("imagePopover")) : nullptr;
}

// Null when there is no editor or no row of that caption; a row without a dropdown, such as Size,
// also gives null.
MultiSelectDropdownBase* animationCycleEndView::dropdown(const QString& caption) const {
    QWidget* line = row(caption);
    return line ? line->findChild<MultiSelectDropdownBase*>(QStringLiteral("dropdown")) : nullptr;
}

} // namespace stagewright
