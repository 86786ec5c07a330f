/*
 * Builds the panel that edits the sound effects of a project tab's selected object, together with
 * the per-sound group widgets. GameSoundObjectEditorView picks one of three modes from the tab's
 * selection phase and the object's type, then shows either a message or scrollable content that
 * holds a SoundGroups, which keeps one SoundGroup per list position. Each SoundGroup reads and
 * writes its sound through bindings derived from the owner's soundList binding; that binding reads
 * the tab's selected object and writes by replacing it. The view watches that list and routes each
 * change to the current scene, while UpdatePass callbacks drive sync on the view and refresh on
 * each group.
 */
#include "Trovalinth_Stagewright/Views/Panels/SoundEditors.h"
#include "Trovalinth_Stagewright/Views/Foundation/MessageOrList.h"

#include "Trovalinth_Stagewright/Model/Extensions.h"
#include "Trovalinth_Stagewright/Model/SceneSettings.h"
#include "Trovalinth_Stagewright/Scene/sceneEditor.h"
#include "Trovalinth_Stagewright/Views/Controls/HoverTile.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledNumericSteppers.h"
#include "Trovalinth_Stagewright/Views/Foundation/CaseText.h"
#include "Trovalinth_Stagewright/Views/Foundation/EditRoute.h"
#include "Trovalinth_Stagewright/Views/Foundation/SeparatorLine.h"
#include "Trovalinth_Stagewright/Views/Foundation/Symbols.h"
#include "Trovalinth_Stagewright/Views/Foundation/UnifiedButton.h"
#include "Trovalinth_Stagewright/Views/Inspector/CommandTile.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace stagewright {

namespace {

// The names follow audioList order; the same list both fills the filename picker and is compared
// against it in showPickerValue.
QStringList audioNames(const SceneSettings& settings) {
    QStringList names;
    for (const fileItem& item : settings.audioList())
        names << QString::fromStdString(item.name);
    return names;
}

} // namespace

// ---- shared pieces

GameSound defaultNewSound(const SceneSettings& sceneSettings) {
    // A new sound takes the first audio file's name, or an empty name when there are no audio
    // files, with type none, wav, volume 0.5 and waiting on.
    const auto& audio = sceneSettings.audioList();
    return GameSound::make(UUID(), std::string(toString(soundBiteType::none)),
                           audio.empty() ? std::string() : audio.front().name,
                           std::string(toString(soundType::wav)), 0.5, true);
}

CommandTile* makeAddSoundTile(QWidget* parent) {
    auto* tile = new CommandTile(QStringLiteral("badge.plus.radiowaves.forward"),
                                 {QStringLiteral("Add"), QString()}, QSize(80, 80), 10, parent);
    tile->setObjectName(QStringLiteral("addSoundTile"));
    return tile;
}

QWidget* labelledRow(const QString& caption, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(kRowSpacing);
    auto* label = new TextLabel(caption, Theme::font(TextStyle::body, QFont::Bold),
                                ThemeColor::of(ThemeRole::label), row);
    // The fixed 150-wide caption column makes the controls of all rows start at the same place.
    label->setFixedWidth(150);
    // A caption longer than its column goes on over a second line rather than losing its end.
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("caption"));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (control) {
        // The control moves into the row, so it is deleted together with the row.
        control->setParent(row);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    // The strut keeps each row at least 30 tall, even beside a short control.
    layout->addStrut(30);
    return row;
}

QComboBox* menuPicker(const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setFixedWidth(200);
    box->setFocusPolicy(Qt::NoFocus);
    // Index -1 shows no item until showPickerValue selects one.
    box->setCurrentIndex(-1);
    return box;
}

void showPickerValue(QComboBox* picker, const QStringList& items, const QString& value) {
    // Signals from the picker stay blocked while it is refilled and its current item is set, so
    // listeners see no programmatic changes.
    const QSignalBlocker block(picker);
    QStringList shown;
    for (int i = 0; i < picker->count(); ++i)
        shown << picker->itemText(i);
    // The items are replaced only when they differ from those shown, such as after the audio list
    // changed.
    if (shown != items) {
        picker->clear();
        picker->addItems(items);
    }
    // A value not among the items gives index -1 and an empty picker; for example, "c" against
    // items "a", "b".
    picker->setCurrentIndex(static_cast<int>(items.indexOf(value)));
}

// ---- SoundGroup

template <class T, class Get, class Set> Binding<T> SoundGroup::field(Get get, Set set) const {
    // The getter reads the whole list on every call and, past the end, applies get to a default
    // GameSound. The setter reads the list, changes the one element and writes the whole list
    // back; an index past the end writes nothing. For example, index 2 on a two-sound list reads
    // defaults and ignores sets.
    Binding<std::vector<GameSound>> list = owner_.soundList();
    const size_t i = index_;
    return Binding<T>(
        [list, i, get]() -> T {
            const std::vector<GameSound> sounds = list.get();
            return i < sounds.size() ? get(sounds[i]) : get(GameSound{});
        },
        [list, i, set](const T& value) {
            std::vector<GameSound> sounds = list.get();
            if (i >= sounds.size()) return;
            set(sounds[i], value);
            list.set(sounds);
        });
}

SoundGroup::SoundGroup(SoundListOwner& owner, size_t index, QWidget* parent)
    : QWidget(parent), owner_(owner), index_(index) {
    // The name carries the position, as in "soundGroup0".
    setObjectName(QStringLiteral("soundGroup%1").arg(index));
    const bool editable = owner_.soundsEditable();
    // Hover events are turned on only when the owner highlights hovered groups; enterEvent,
    // leaveEvent and paintEvent rely on this.
    if (owner_.highlightsHoveredGroup()) setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);

    // The delete button exists only in the highlighting form, and its enabled state is fixed here
    // from soundsEditable.
    if (owner_.highlightsHoveredGroup()) {
        // "Delete sound"
        UnifiedButtonStyle red;
        red.fill = ThemeColor::fixed(QColor(0xFF, 0x3B, 0x30));
        red.cornerRadius = 5;
        red.verticalPadding = 0;
        red.horizontalPadding = 0;
        delete_ = new UnifiedButton(QStringLiteral("Delete sound"), red, this);
        delete_->setFixedSize(120, 20);
        delete_->setEnabled(editable);
        connect(delete_, &QAbstractButton::clicked, this, [this] { owner_.deleteSound(index_); });
        auto* top = new QHBoxLayout;
        top->setContentsMargins(2, 2, 2, 2);
        top->addWidget(delete_);
        top->addStretch(1);
        column->addLayout(top);
    }

    const auto filename = field<std::string>([](const GameSound& s) { return s.filename; },
                                             [](GameSound& s, const std::string& v) { s.filename = v; });
    const auto extension =
        field<std::string>([](const GameSound& s) { return s.fileExtension; },
                           [](GameSound& s, const std::string& v) { s.fileExtension = v; });
    const auto type = field<std::string>([](const GameSound& s) { return s.type; },
                                         [](GameSound& s, const std::string& v) { s.type = v; });
    // The fallbacks 0.5 and true match the values that defaultNewSound writes, so an unset field
    // shows as a new sound would.
    const auto volume = field<CGFloat>([](const GameSound& s) { return s.volume.value_or(0.5); },
                                       [](GameSound& s, const CGFloat& v) { s.volume = v; });
    const auto wait = field<bool>([](const GameSound& s) { return s.waitForCompletion.value_or(true); },
                                  [](GameSound& s, const bool& v) { s.waitForCompletion = v; });

    // The picker is filled from the audio names once here; refresh refills it whenever those names
    // change.
    filename_ = menuPicker(audioNames(owner_.soundSettings()));
    filename_->setObjectName(QStringLiteral("filename"));
    // activated fires only on a user's choice, so the programmatic changes in refresh write
    // nothing back.
    connect(filename_, &QComboBox::activated, this,
            [this, filename](int i) { filename.set(filename_->itemText(i).toStdString()); });
    extension_ = menuPicker(caseTexts<soundType>());
    extension_->setObjectName(QStringLiteral("fileExtension"));
    connect(extension_, &QComboBox::activated, this,
            [this, extension](int i) { extension.set(extension_->itemText(i).toStdString()); });
    type_ = menuPicker(caseTexts<soundBiteType>());
    type_->setObjectName(QStringLiteral("type"));
    connect(type_, &QComboBox::activated, this,
            [this, type](int i) { type.set(type_->itemText(i).toStdString()); });
    // The stepper reads and writes through the volume binding itself; refresh does not touch it.
    volume_ =
        new LabelledCGFloatStepper(volume, QString(), QString(), {0.0, 1.0}, 0.1, 1, Style::defaultStyle());
    volume_->setObjectName(QStringLiteral("volume"));
    wait_ = new ToggleSwitch;
    wait_->setObjectName(QStringLiteral("waitForCompletion"));
    connect(wait_, &QAbstractButton::clicked, this, [wait](bool on) { wait.set(on); });
    // The enabled state is set once; a mode change destroys and rebuilds the groups, so it never
    // has to be updated in place.
    for (QWidget* control : std::initializer_list<QWidget*>{filename_, extension_, type_, volume_, wait_})
        control->setEnabled(editable);

    column->addWidget(labelledRow(QStringLiteral("Filename"), filename_, this));
    column->addWidget(labelledRow(QStringLiteral("Audio Extension"), extension_, this));
    column->addWidget(labelledRow(QStringLiteral("Audio Type"), type_, this));
    column->addWidget(labelledRow(QStringLiteral("Volume"), volume_, this));
    column->addWidget(labelledRow(QStringLiteral("Wait for Completion"), wait_, this));

    // Registers refresh for later passes; the direct call below makes the first display current.
    UpdatePass::shared().present(this, [this] { refresh(); });
    refresh();
}

SoundGroup::~SoundGroup() {
    // Pops each pointing-hand cursor this group pushed, so a group deleted while hovered leaves
    // none of its pushes behind.
    for (; cursorsPushed_ > 0; --cursorsPushed_)
        popPointingHand();
}

bool SoundGroup::isHighlighted() const {
    return owner_.highlightsHoveredGroup() && owner_.hoveredGroup() == index_;
}

void SoundGroup::refresh() {
    const std::vector<GameSound> sounds = owner_.soundList().get();
    // An index past the end shows a default GameSound.
    const GameSound sound = index_ < sounds.size() ? sounds[index_] : GameSound{};
    showPickerValue(filename_, audioNames(owner_.soundSettings()), QString::fromStdString(sound.filename));
    showPickerValue(extension_, caseTexts<soundType>(), QString::fromStdString(sound.fileExtension));
    showPickerValue(type_, caseTexts<soundBiteType>(), QString::fromStdString(sound.type));
    const QSignalBlocker block(wait_);
    wait_->setChecked(sound.waitForCompletion.value_or(true));
}

// Each call schedules the previous menu for deletion and builds a fresh one; it returns no menu
// when sounds are not editable.
QMenu* SoundGroup::contextMenu() {
    if (menu_) menu_->deleteLater();
    if (!owner_.soundsEditable()) return nullptr;
    menu_ = new QMenu(this);
    QAction* remove = menu_->addAction(symbolIcon(QStringLiteral("minus.square")), QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, [this] { owner_.deleteSound(index_); });
    return menu_;
}

void SoundGroup::contextMenuEvent(QContextMenuEvent* event) {
    if (QMenu* menu = contextMenu()) menu->popup(event->globalPos());
    // The event is accepted even without a menu, so it goes no further.
    event->accept();
}

void SoundGroup::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!owner_.highlightsHoveredGroup()) return;
    // The notification and push run on a later event-loop pass; because `this` is the context, the
    // call is dropped if the group is deleted first. cursorsPushed_ counts each push made.
    QTimer::singleShot(0, this, [this] {
        owner_.groupHovered(index_, true);
        pushPointingHand();
        ++cursorsPushed_;
    });
}

void SoundGroup::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!owner_.highlightsHoveredGroup()) return;
    QTimer::singleShot(0, this, [this] {
        owner_.groupHovered(index_, false);
        // Only a counted push is popped, so a leave whose push never happened pops nothing.
        if (cursorsPushed_ > 0) {
            popPointingHand();
            --cursorsPushed_;
        }
    });
}

void SoundGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // In a plain list, each group draws a one-pixel rule along its bottom edge.
    if (!owner_.highlightsHoveredGroup()) {
        // The rows of a plain list: a rule under each group.
        p.fillRect(QRect(0, height() - 1, width(), 1), Theme::color(ThemeRole::separator));
        return;
    }
    // In the highlighting form, only the hovered group paints: a rounded rectangle of radius 10 in
    // the hover fill.
    if (!isHighlighted()) return;
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(shape, Theme::hoverFill().resolve());
}

// ---- SoundGroups

SoundGroups::SoundGroups(SoundListOwner& owner, QVBoxLayout* layout, QWidget* parent)
    : rows_(layout, [&owner, parent](const size_t& index) -> QWidget* {
          // The factory makes each row for a position key; owner is captured by reference and must
          // outlive the rows.
          return new SoundGroup(owner, index, parent);
      }) {}

void SoundGroups::sync(size_t count) {
    // Groups are keyed by position, not by sound: for a count of 3 the keys are 0, 1, 2. After
    // index 1 is deleted, the group at 1 reads the sound that was at 2.
    std::vector<size_t> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = i;
    rows_.sync(keys);
}

std::vector<SoundGroup*> SoundGroups::groups() const {
    std::vector<SoundGroup*> shown;
    for (size_t key : rows_.keys())
        if (auto* group = qobject_cast<SoundGroup*>(rows_.row(key))) shown.push_back(group);
    return shown;
}

// ---- GameSoundObjectEditorView

GameSoundObjectEditorView::GameSoundObjectEditorView(SceneSettings& sceneSettings, projectTabPtr selectedTab,
                                                     soundPropertyType type, bool hoverAddButton,
                                                     QWidget* parent)
    : QWidget(parent), sceneSettings_(sceneSettings), selectedTab_(std::move(selectedTab)), type_(type),
      hoverAddButton_(hoverAddButton) {
    setObjectName(QStringLiteral("GameSoundObjectEditorView"));
    const MessageOrList frame = buildMessageOrList(this, QStringLiteral("sounds"), {}, 0);
    message_ = frame.message;
    message_->setContentsMargins(12, 8, 12, 8);
    scroll_ = frame.scroll;
    column_ = frame.column;

    UpdatePass& pass = UpdatePass::shared();
    // The tab's signals are followed only when there is a tab; audio list changes are always
    // followed, so the filename pickers can refresh.
    if (selectedTab_) {
        pass.follow(selectedTab_.get(), &projectTab::selectedObjectChanged);
        pass.follow(selectedTab_.get(), &projectTab::elementPhaseChanged);
        pass.follow(selectedTab_.get(), &projectTab::currentSceneChanged);
    }
    pass.follow(&sceneSettings_, &SceneSettings::audioListChanged);
    pass.structure(this, "GameSoundObjectEditorView", [this] { sync(); });
    // Each change of the list made here reaches the element's node; the lists the scene writes while
    // selecting are taken as seen.
    const Binding<std::vector<GameSound>> list = soundList();
    // The callback ignores both lists it receives; updateSounds reads the current list from the
    // tab itself.
    pass.watch(
        this, "GameSoundObjectEditorView soundEffects", [list] { return list.get(); },
        [this](const std::vector<GameSound>&, const std::vector<GameSound>&) { updateSounds(); });
}

GameSoundObjectEditorView::~GameSoundObjectEditorView() {
    // The groups go while the editor they read is still whole.
    UpdatePass::shared().release(this);
    groups_.reset();
    delete content_;
}

QString GameSoundObjectEditorView::noSelectionMessage() {
    return QStringLiteral("No object is currently selected.");
}

QString GameSoundObjectEditorView::readOnlyMessage() {
    return QStringLiteral("Only obstacles and characters keep sounds of their own.");
}

Binding<std::vector<GameSound>> GameSoundObjectEditorView::soundList() const {
    // The weak pointer keeps the binding from holding the tab alive; once the tab is gone, reads
    // give an empty list and writes do nothing.
    std::weak_ptr<projectTab> weak = selectedTab_;
    return Binding<std::vector<GameSound>>(
        [weak]() -> std::vector<GameSound> {
            const auto tab = weak.lock();
            return tab ? tab->selectedObject().soundEffects : std::vector<GameSound>{};
        },
        [weak](const std::vector<GameSound>& sounds) {
            const auto tab = weak.lock();
            if (!tab) return;
            // A write replaces the whole selected object with a copy that carries the new list.
            selectedObjectModel model = tab->selectedObject();
            model.soundEffects = sounds;
            tab->setSelectedObject(std::move(model));
        });
}

bool GameSoundObjectEditorView::isEditable() const {
    return currentMode() == Mode::editable;
}

GameSoundObjectEditorView::Mode GameSoundObjectEditorView::currentMode() const {
    // Without a tab, or outside the Selected phase, the mode is noSelection; otherwise obstacles
    // and characters are editable and every other type is readOnly.
    if (!selectedTab_ || selectedTab_->elementPhase() != selectionPhase::Selected) return Mode::noSelection;
    const sceneObjectType kind = selectedTab_->selectedObject().type;
    return kind == sceneObjectType::obstacles || kind == sceneObjectType::character ? Mode::editable
                                                                                    : Mode::readOnly;
}

QString GameSoundObjectEditorView::message() const {
    // The result is empty whenever the message is hidden, which showMode does only in editable
    // mode.
    return message_->isHidden() ? QString() : message_->text();
}

std::vector<SoundGroup*> GameSoundObjectEditorView::groups() const {
    return groups_ ? groups_->groups() : std::vector<SoundGroup*>{};
}

void GameSoundObjectEditorView::addSound() {
    // Appends a default sound and writes the whole list back; the list watch then routes the
    // change to the scene.
    if (!isEditable()) return;
    const Binding<std::vector<GameSound>> list = soundList();
    std::vector<GameSound> sounds = list.get();
    sounds.push_back(defaultNewSound(sceneSettings_));
    list.set(sounds);
}

void GameSoundObjectEditorView::deleteSound(size_t index) {
    if (!isEditable()) return;
    const Binding<std::vector<GameSound>> list = soundList();
    std::vector<GameSound> sounds = list.get();
    // An index past the end is ignored.
    if (index >= sounds.size()) return;
    sounds.erase(sounds.begin() + static_cast<std::ptrdiff_t>(index));
    list.set(sounds);
}

void GameSoundObjectEditorView::updateSounds() {
    // Edits are routed only in editable mode and only while the tab has a current scene.
    if (!isEditable()) return;
    const std::shared_ptr<sceneEditor> scene = selectedTab_->currentScene();
    if (!scene) return;
    // The scene reads the list from the tab's model; the names only tell the log what went.
    std::vector<std::string> names;
    for (const GameSound& sound : selectedTab_->selectedObject().soundEffects)
        names.push_back(sound.filename);
    routeEdit(*scene, modelType::Primary, publishedElementList::sound, EditValue(std::move(names)));
}

void GameSoundObjectEditorView::sync() {
    const Mode mode = currentMode();
    // showMode rebuilds the content, so it runs only on a mode change; group counts follow the
    // list size on every pass.
    if (mode != mode_) showMode(mode);
    if (groups_) groups_->sync(soundList().get().size());
}

void GameSoundObjectEditorView::showMode(Mode mode) {
    mode_ = mode;
    // The groups are destroyed before content_, the widget they live in.
    groups_.reset();
    if (content_) {
        // The content leaves the update pass and the column before its deferred deletion; addTile_
        // goes with it, and hoverAddButton_ is cleared because the tile is gone.
        UpdatePass::shared().release(content_);
        content_->hide();
        column_->removeWidget(content_);
        content_->deleteLater();
        content_ = nullptr;
        addTile_ = nullptr;
        hoverAddButton_ = false;
    }
    message_->setText(mode == Mode::noSelection ? noSelectionMessage()
                      : mode == Mode::readOnly  ? readOnlyMessage()
                                                : QString());
    // The message shows in noSelection, centred and expanding, and in readOnly, left-aligned and
    // fixed-height above the list.
    message_->setVisible(mode != Mode::editable);
    message_->setAlignment(mode == Mode::noSelection ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    message_->setSizePolicy(QSizePolicy::Preferred,
                            mode == Mode::noSelection ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    {
        QPalette p = message_->palette();
        p.setColor(QPalette::WindowText,
                   Theme::color(mode == Mode::noSelection ? ThemeRole::label : ThemeRole::secondaryLabel));
        message_->setPalette(p);
    }
    // The scroll area is hidden only in noSelection; readOnly still lists the groups.
    scroll_->setVisible(mode != Mode::noSelection);
    if (mode == Mode::noSelection) return;

    QWidget* holder = scroll_->widget();
    content_ = new QWidget(holder);
    content_->setObjectName(QStringLiteral("soundsContent"));
    auto* list = new QVBoxLayout(content_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // The add tile and its separator exist only in editable mode.
    if (mode == Mode::editable) {
        auto* tileRow = new QHBoxLayout;
        tileRow->setContentsMargins(0, 0, 0, 6);
        addTile_ = makeAddSoundTile(content_);
        connect(addTile_, &QAbstractButton::clicked, this, [this] { addSound(); });
        connect(addTile_, &CommandTile::hoverChanged, this,
                [this](bool inside) { hoverAddButton_ = inside; });
        tileRow->addWidget(addTile_);
        tileRow->addStretch(1);
        list->addLayout(tileRow);
        list->addWidget(new SeparatorLine(QSize(0, 1), content_));
    }
    auto* groupLayout = new QVBoxLayout;
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(0);
    list->addLayout(groupLayout);
    // The content goes at the top of the column, ahead of anything else in it.
    column_->insertWidget(0, content_);
    // The groups start empty; sync fills them right after showMode returns.
    groups_ = std::make_unique<SoundGroups>(*this, groupLayout, content_);
}

} // namespace stagewright
